// Socket stream throughput on loopback against plain socket writes of the same
// bytes.

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>

#include "assistance/store_sock_stream.h"
#include "support/bench_anchor.h"

namespace {

constexpr int block = 64 * 1024;

// Accepts connections on 127.0.0.1 and reads each one to its end.
class Sink {
public:
  // Port 0 lets the system pick a free port, which port() then reads back for the writer.
  Sink() : m_acceptor(m_context, {asio::ip::make_address("127.0.0.1"), 0}) {}
  [[nodiscard]] unsigned short port() const { return m_acceptor.local_endpoint().port(); }
  // The thread serves one connection and ends when a read reports an error, which includes the end
  // of the stream. The writer must therefore close its socket before the thread is joined, and the
  // sink must outlive the thread, which uses its acceptor.
  std::thread drain() {
    return std::thread([this] {
      asio::ip::tcp::socket s(m_context);
      m_acceptor.accept(s);
      std::vector<char> buffer(256 * 1024);
      std::error_code ec;
      while (!ec) s.read_some(asio::buffer(buffer), ec);
    });
  }

private:
  asio::io_context m_context;
  asio::ip::tcp::acceptor m_acceptor;
};

void BM_sock_stream_write(benchmark::State& state, int type) {
  const auto total = static_cast<std::size_t>(state.range(0));
  const std::vector<char> data(block, 'x');
  // The acceptor already listens here, so a writer can connect before the reader thread has
  // reached accept.
  Sink sink;
  for (auto _ : state) {
    std::thread reader = sink.drain();
    {
      // The stream lives in its own scope so that it is gone before the join below; the reader
      // waits for the connection to end.
      Store_sock_stream s;
      s.create_stream({"127.0.0.1", sink.port()});
      s.open();
      s.set_mode(Store_sock_stream::mode_write);
      s.set_transmission_type(type);
      if (type == Store_sock_stream::packaged) s.set_package_size(block);
      // Whole blocks are sent, so the total should be a multiple of the block size or the reported
      // bytes fall short of those sent. With 64 MiB and 64 KiB blocks this makes 1024 writes.
      for (std::size_t sent = 0; sent < total; sent += block) s.write(data.data(), block);
      if (type == Store_sock_stream::packaged) s.finish_write_transmission();
    }
    reader.join();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

void BM_sock_stream_raw(benchmark::State& state) { BM_sock_stream_write(state, Store_sock_stream::raw); }
void BM_sock_stream_packaged(benchmark::State& state) { BM_sock_stream_write(state, Store_sock_stream::packaged); }

void BM_plain_asio_write(benchmark::State& state) {
  const auto total = static_cast<std::size_t>(state.range(0));
  const std::vector<char> data(block, 'x');
  Sink sink;
  for (auto _ : state) {
    std::thread reader = sink.drain();
    {
      asio::io_context context;
      asio::ip::tcp::socket s(context);
      s.connect({asio::ip::make_address("127.0.0.1"), sink.port()});
      // Turns off the delaying of small segments, so the baseline does not wait for
      // acknowledgements.
      s.set_option(asio::ip::tcp::no_delay(true));
      for (std::size_t sent = 0; sent < total; sent += block) asio::write(s, asio::buffer(data));
    }
    reader.join();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

constexpr std::int64_t bytes_per_run = 64 << 20;
// Wall-clock time is used because part of the work happens in the reader thread, which the main
// thread's CPU time leaves out.
BENCHMARK(BM_sock_stream_raw)->Arg(bytes_per_run)->UseRealTime();
BENCHMARK(BM_sock_stream_packaged)->Arg(bytes_per_run)->UseRealTime();
BENCHMARK(BM_plain_asio_write)->Arg(bytes_per_run)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_with_anchors(
      argc, argv, {{"BM_sock_stream_raw", "BM_plain_asio_write", "loopback write", "plain socket"}}, 0.2);
}
