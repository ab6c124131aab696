// Messages per second through an assistance mailbox between two threads.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "assistance/centre/asr_mailbox.h"

namespace {

// One thread posts, the other takes: messages per second through one mailbox.
void BM_asr_mailbox_messages(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    User_assistance::Asr_mailbox mailbox(1);
    std::thread poster([&] {
      for (int i = 0; i < count; ++i) mailbox.post(make_asr_message<Asr_message>(64, 0));
    });
    for (int taken = 0; taken < count;) {
      if (Asr_message_ptr m = mailbox.wait(std::chrono::milliseconds(1000))) ++taken;
    }
    poster.join();
  }
  state.counters["messages/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_asr_mailbox_messages)->Arg(100000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
