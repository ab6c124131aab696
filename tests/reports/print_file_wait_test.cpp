#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "assistance/asr_assistance_messages.h"
#include "assistance/centre/user_assistance_center.h"
#include "platform/vudure/main_thread_call.h"

#include "assistance/printout_monitor_job.h"
#include "reports/print_file_wait.h"
#include "support/temp_folder.h"

namespace {

TEST(PrintFileWait, MovesTheFileThroughTheAnimator) {
  Temp_folder folder("print_wait");
  write_file(folder.file("spool.prn"), "%PDF-1.4 pages");
  EXPECT_EQ(wait_for_print_file(folder.file("out.pdf"), folder.file("spool.prn"), 5000), 0);
  EXPECT_EQ(read_file(folder.file("out.pdf")), "%PDF-1.4 pages");
  EXPECT_FALSE(file_exists(folder.file("spool.prn")));
}

TEST(PrintFileWait, AFileNeverWrittenTimesOut) {
  Temp_folder folder("print_wait_none");
  EXPECT_EQ(wait_for_print_file(folder.file("out.pdf"), folder.file("never.prn"), 600), 3);
  EXPECT_FALSE(file_exists(folder.file("out.pdf")));
}

TEST(PrintFileWait, NoAnimatorToRunTheJobStillEnds) {
  Temp_folder folder("print_wait_lost");
  write_file(folder.file("spool.prn"), "data");
  std::shared_ptr<Printout_monitor_job> dropped;
  const auto start = std::chrono::steady_clock::now();
  const int result = wait_for_print_file(
      folder.file("out.pdf"), folder.file("spool.prn"), 100, [&](auto job) { dropped = std::move(job); }, 300);
  EXPECT_EQ(result, 3);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(dropped->is_closed());
  EXPECT_TRUE(file_exists(folder.file("spool.prn")));
}

// What the main thread is told, with the thread that told it.
class Recorded_calls final : public Main_thread_call {
public:
  void call(std::int32_t first, std::int32_t second) override {
    calls.emplace_back(first, second);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<std::pair<int, int>> calls;
  std::vector<std::thread::id> threads;
};

// The program's main handler for calls: the message's call is made.
void take_calls(User_assistance::User_assistance_center& centre) {
  centre.set_main_handler([](Asr_message& m) {
    if (auto* c = dynamic_cast<Asr_call_message*>(&m); c && c->call) c->call();
  });
}

TEST(MainThreadCall, AnotherThreadsCallWaitsForTheMainThreadAndKeepsItsTarget) {
  User_assistance::User_assistance_center centre;
  take_calls(centre);
  auto target = std::make_shared<Recorded_calls>();
  std::weak_ptr<Recorded_calls> watch = target;
  bool posted = false;
  std::thread printing([&centre, &posted, t = std::shared_ptr<Main_thread_call>(target)]() mutable {
    posted = post_main_thread_call(centre, std::move(t), 1, 7);
  });
  printing.join();
  EXPECT_TRUE(posted);
  EXPECT_TRUE(target->calls.empty()) << "the call waits for the main thread";
  Recorded_calls* raw = target.get();
  target.reset();
  ASSERT_FALSE(watch.expired()) << "the message keeps its target";
  centre.set_main_handler([raw](Asr_message& m) {
    auto* c = dynamic_cast<Asr_call_message*>(&m);
    ASSERT_NE(c, nullptr);
    c->call();
    EXPECT_EQ(raw->calls, (std::vector<std::pair<int, int>>{{1, 7}}));
  });
  EXPECT_TRUE(centre.on_idle());
  EXPECT_TRUE(watch.expired()) << "the target goes with the message";
}

TEST(MainThreadCall, TheNumbersReachTheTargetInTheMainThreadAndADroppedCallLeavesNothing) {
  User_assistance::User_assistance_center centre;
  take_calls(centre);
  auto target = std::make_shared<Recorded_calls>();
  std::thread([&] { post_main_thread_call(centre, target, 2, -3); }).join();
  std::thread([&] { post_main_thread_call(centre, target, 5, 0); }).join();
  while (centre.on_idle()) {}
  EXPECT_EQ(target->calls, (std::vector<std::pair<int, int>>{{2, -3}, {5, 0}}));
  for (auto id : target->threads) EXPECT_EQ(id, std::this_thread::get_id());

  // no target: nothing is posted; a centre whose main thread takes no calls drops it
  EXPECT_FALSE(post_main_thread_call(centre, nullptr, 1, 1));
  User_assistance::User_assistance_center deaf;
  auto unheard = std::make_shared<Recorded_calls>();
  std::weak_ptr<Recorded_calls> watch = unheard;
  post_main_thread_call(deaf, unheard, 1, 1);
  deaf.on_idle();
  EXPECT_TRUE(unheard->calls.empty());
  unheard.reset();
  EXPECT_TRUE(watch.expired());
}

// The job tells the main thread when the copy starts and how it ended.
TEST(PrintFileWait, TheJobsStagesReachTheMainThread) {
  struct Case {
    const char* name;
    bool destination_folder_exists;
    std::vector<std::pair<int, int>> told;
    bool spool_kept;
  };
  const Case cases[] = {
      {"moved", true, {{1, 0}, {2, 0}}, false},
      {"destination cannot be made", false, {{1, 0}, {2, 2}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Temp_folder folder("print_watch");
    write_file(folder.file("spool.prn"), "%PDF-1.4 pages");
    const std::string destination =
        c.destination_folder_exists ? folder.file("out.pdf") : folder.file("missing/out.pdf");
    User_assistance::User_assistance_center centre;
    take_calls(centre);
    auto target = std::make_shared<Recorded_calls>();
    auto job = watch_print_file(destination, folder.file("spool.prn"), 5000,
                                [&centre, target](Printout_monitor_job::Stage stage, int result) {
                                  post_main_thread_call(centre, target, stage, result);
                                });
    // the caller does not wait: the main thread goes on with its idle work
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (target->calls.size() < 2 && std::chrono::steady_clock::now() < deadline) {
      centre.on_idle();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(target->calls, c.told);
    for (auto id : target->threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(job->is_closed());
    EXPECT_EQ(file_exists(folder.file("spool.prn")), c.spool_kept);
    if (c.destination_folder_exists) {
      EXPECT_EQ(read_file(destination), "%PDF-1.4 pages");
    }
  }
}

}  // namespace
