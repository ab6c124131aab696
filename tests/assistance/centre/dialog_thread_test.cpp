/*
 * Checks a thread that runs dialogs on behalf of other threads: run hands it a function, blocks
 * the asker and returns the function's long. The tests cover many askers at once, dialogs that
 * fail, and a stop while askers are waiting. Failure is reported through the return value
 * Dialog_thread::failed, so an exception in a dialog does not reach the asker.
 */
#include "assistance/centre/dialog_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace User_assistance;

TEST(DialogThread, EachAskerGetsItsOwnAnswerFromTheOneDialogThread) {
  Dialog_thread dialogs;
  constexpr int askers = 8;
  std::mutex mutex;
  std::set<std::thread::id> shown_in;
  int inside = 0, most_inside = 0;
  std::vector<long> answers(askers, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < askers; ++i)
    threads.emplace_back([&, i] {
      answers[i] = dialogs.run([&, i] {
        std::lock_guard lock(mutex);
        shown_in.insert(std::this_thread::get_id());
        most_inside = std::max(most_inside, ++inside);
        --inside;
        return 100L + i;
      });
    });
  for (auto& t : threads) t.join();
  // Answers are distinct per asker, 100 to 107, so a mix-up between askers would show.
  for (int i = 0; i < askers; ++i) EXPECT_EQ(answers[i], 100 + i);
  EXPECT_EQ(shown_in.size(), 1u);
  EXPECT_EQ(*shown_in.begin(), dialogs.thread_id());
  EXPECT_EQ(most_inside, 1);
  EXPECT_EQ(dialogs.run([] { return 2L; }), 2);
}

TEST(DialogThread, AThrowingDialogFailsOnlyItsAsker) {
  Dialog_thread dialogs;
  EXPECT_EQ(dialogs.run([]() -> long { throw std::runtime_error("no template"); }), Dialog_thread::failed);
  EXPECT_EQ(dialogs.run([] { return 1L; }), 1);
  // An empty function counts as a failed dialog too, and the thread survives both failures.
  EXPECT_EQ(dialogs.run(nullptr), Dialog_thread::failed);
}

TEST(DialogThread, StoppingWakesTheAskersStillWaiting) {
  auto dialogs = std::make_unique<Dialog_thread>();
  std::mutex mutex;
  std::condition_variable changed;
  bool showing = false, release = false;
  std::atomic<long> first{0}, second{0};
  std::thread a([&] {
    first = dialogs->run([&] {
      std::unique_lock lock(mutex);
      showing = true;
      changed.notify_all();
      changed.wait(lock, [&] { return release; });
      return 1L;
    });
  });
  {
    std::unique_lock lock(mutex);
    // The first dialog must be on screen before the second asker and the stop come in; it then
    // occupies the dialog thread until release is set.
    changed.wait(lock, [&] { return showing; });
  }
  std::thread b([&] { second = dialogs->run([] { return 5L; }); });
  std::thread stopper([&] { dialogs->stop(); });
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  stopper.join();
  a.join();
  b.join();
  EXPECT_EQ(first.load(), 1);
  // The second request races with the stop, so it may still be shown or be given up. Either way
  // its asker has to return, or the join above would hang.
  EXPECT_TRUE(second.load() == 5 || second.load() == Dialog_thread::failed);
  EXPECT_EQ(dialogs->run([] { return 3L; }), 3);  // starts again after a stop
}
