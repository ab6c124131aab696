/*
 * Checks the centre that runs the assistant and animator threads, carries messages between them
 * and the main thread, and has workers' message boxes shown by the main thread. The threads
 * register in kernel::store_services, which the tests use to see them come and go. Messages for
 * the main thread wait until it calls on_idle, so the tests call that themselves, directly or
 * through Main_window_fake. Launcher, window poster, informer, message box and animator work are
 * replaced by functions that record or fail. The enable flag, the service list, the informer and
 * assistance_center() are shared between tests, so what a test changes there has to be put back.
 */
#include "assistance/centre/user_assistance_center.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "assistance/asr_tray_message.h"
#include "assistance/user_informer.h"
#include "platform/kernel/transactions/store_services.h"

using namespace std::chrono_literals;
using namespace User_assistance;

namespace {

bool has_service(const char* name) {
  const auto names = kernel::store_services.names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

class Centre : public ::testing::Test {
protected:
  // The test body's own centre is already destroyed when this runs. The flag is set back for tests
  // that switched it off, and the wait keeps a leftover thread from being counted as a service in
  // the next test.
  void TearDown() override {
    g_bAssistanceThreadsEnabled = true;
    EXPECT_TRUE(kernel::store_services.wait_until_stopped(5s));
  }
};

}  // namespace

TEST_F(Centre, StartsBothThreadsAsStoreServices) {
  User_assistance_center centre;
  ASSERT_TRUE(start_assistance_threads(centre));
  EXPECT_TRUE(centre.has_assistant_thread());
  EXPECT_TRUE(centre.has_animator_thread());
  EXPECT_TRUE(has_service(assistant_service_name));
  EXPECT_TRUE(has_service(animator_service_name));
  // A second start finds them running and starts nothing.
  ASSERT_TRUE(start_assistance_threads(centre));
  // Still two services, so the second start has not registered the threads again.
  EXPECT_EQ(kernel::store_services.count(), 2u);
  EXPECT_TRUE(centre.stop_threads(5s));
  EXPECT_EQ(kernel::store_services.count(), 0u);
}

TEST_F(Centre, CloseMessageEndsThreadsWithinTheBound) {
  User_assistance_center centre;
  ASSERT_TRUE(start_assistance_threads(centre));
  centre.request_services_close();
  EXPECT_TRUE(kernel::store_services.wait_until_stopped(5s));
  // Their end messages reach the main thread's idle work.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // The services are already gone, yet the centre counts its threads as running until on_idle has
  // handled their end messages. The deadline keeps a lost message from looping forever.
  while ((centre.has_assistant_thread() || centre.has_animator_thread()) && std::chrono::steady_clock::now() < deadline)
    centre.on_idle();
  EXPECT_FALSE(centre.has_assistant_thread());
  EXPECT_FALSE(centre.has_animator_thread());
}

TEST_F(Centre, ThreadsAnswerAResetAndKeepRunning) {
  User_assistance_center centre;
  ASSERT_TRUE(start_assistance_threads(centre));
  // A project closes while the program runs: stop bits, then the reset.
  kernel::store_services.request_stop_all();
  kernel::store_services.request_services_reset();
  // This has to be checked before the centre passes the reset to its threads, because from then on
  // they may answer at any moment.
  EXPECT_FALSE(kernel::store_services.has_services_responded());
  centre.request_services_reset();
  EXPECT_TRUE(kernel::store_services.wait_until_responded(5s));
  // Answering a reset must not end a thread, unlike the close message: both services are still
  // registered.
  EXPECT_EQ(kernel::store_services.count(), 2u);
  EXPECT_TRUE(centre.has_assistant_thread());
  EXPECT_TRUE(centre.has_animator_thread());
  EXPECT_TRUE(centre.stop_threads(5s));
}

TEST_F(Centre, ThreadsStartAgainAfterAStop) {
  User_assistance_center centre;
  ASSERT_TRUE(start_assistance_threads(centre));
  ASSERT_TRUE(centre.stop_threads(5s));
  EXPECT_FALSE(centre.has_assistant_thread());
  ASSERT_TRUE(start_assistance_threads(centre));
  // The threads are left running here; the centre's destructor ends them before TearDown waits for
  // the services.
  EXPECT_EQ(kernel::store_services.count(), 2u);
}

TEST_F(Centre, DestructionStopsRunningThreads) {
  {
    User_assistance_center centre;
    ASSERT_TRUE(start_assistance_threads(centre));
  }
  // Checked without any wait: the destructor must not return before both threads have left the
  // service list.
  EXPECT_EQ(kernel::store_services.count(), 0u);
}

TEST_F(Centre, StartFailures) {
  struct Case {
    const char* name;
    bool enabled;
    int failing_launch;  // 1: the first thread cannot be made, 2: the second, 0: none
    bool started;
    int launches;
    bool assistant_runs;
  };
  // The assistant is launched first. When the animator then fails, the start as a whole reports
  // failure but the assistant is left running; when the assistant fails, the animator is not
  // attempted, so there is one launch.
  const Case cases[] = {
      {"disabled", false, 0, false, 0, false},
      {"assistant fails", true, 1, false, 1, false},
      {"animator fails", true, 2, false, 2, true},
      {"both start", true, 0, true, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_bAssistanceThreadsEnabled = c.enabled;
    User_assistance_center centre;
    int launches = 0;
    centre.set_thread_launcher([&](std::function<void()> body, std::thread& thread) {
      // Launches are counted from 1, so a failing_launch of 0 matches none. With 2, the first call
      // makes a real thread and the second reports that it could not.
      if (++launches == c.failing_launch) return false;
      thread = std::thread(std::move(body));
      return true;
    });
    EXPECT_EQ(start_assistance_threads(centre), c.started);
    EXPECT_EQ(launches, c.launches);
    EXPECT_EQ(centre.has_assistant_thread(), c.assistant_runs);
    // Matters for the failed animator launch alone: no animator service may stay registered
    // without a thread behind it.
    EXPECT_FALSE(has_service(animator_service_name) && c.failing_launch == 2);
    // Stopping also succeeds when nothing was started, as in the disabled case.
    EXPECT_TRUE(centre.stop_threads(5s));
  }
}

// At the program's start a failure is shown through the informer as " FAILED";
// a start that succeeds shows nothing.
TEST_F(Centre, StartUpShowsFailedThroughTheInformerWhenTheThreadsCannotRun) {
  struct Case {
    const char* name;
    bool enabled;
    int failing_launch;
    bool started;
  };
  const Case cases[] = {
      {"disabled", false, 0, false},
      {"assistant fails", true, 1, false},
      {"animator fails", true, 2, false},
      {"both start", true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_bAssistanceThreadsEnabled = c.enabled;
    User_assistance_center centre;
    std::vector<std::string> shown;
    centre.set_informer([&](const std::string& text) { shown.push_back(text); });
    int launches = 0;
    centre.set_thread_launcher([&](std::function<void()> body, std::thread& thread) {
      if (++launches == c.failing_launch) return false;
      thread = std::thread(std::move(body));
      return true;
    });
    EXPECT_EQ(start_assistance_threads_or_inform(centre), c.started);
    // Comparing the whole list also catches a failure shown twice. The leading space belongs to
    // the text.
    EXPECT_EQ(shown, c.started ? std::vector<std::string>{} : std::vector<std::string>{" FAILED"});
    EXPECT_TRUE(centre.stop_threads(5s));
  }
}

TEST_F(Centre, StartMessageThatNeverComesEndsTheWait) {
  User_assistance_center centre;
  centre.set_start_timeout(100ms);
  // The launcher reports success but drops the body, so the thread ends at once and no start
  // message is ever posted. The start then has to give up after its 100 ms timeout.
  centre.set_thread_launcher([&](std::function<void()>, std::thread& thread) {
    thread = std::thread([] {});
    return true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(centre.start_assistant_thread());
  // The bound is far above the 100 ms timeout, so a slow machine does not fail the test while an
  // endless wait still would.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(Centre, WakeReceiverWindow) {
  struct Case {
    int receiver;
    bool tray;
    std::vector<std::pair<void*, unsigned>> posted;
  };
  // These integers serve as windows: their addresses are compared and nothing is ever sent to
  // them.
  int main_window = 0, tray_window = 0;
  // The main receiver is woken at the main window and the animator at the tray window, each with
  // its own message. The assistant has no window, so nothing is posted for it even with a tray
  // window set, and the same holds for an animator without one.
  const Case cases[] = {
      {receiver_main, false, {{&main_window, wm_kick_idle}}},
      {receiver_assistant, true, {}},
      {receiver_animator, false, {}},
      {receiver_animator, true, {{&tray_window, wm_tray_wake}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.receiver);
    User_assistance_center centre;
    std::vector<std::pair<void*, unsigned>> posted;
    centre.set_window_poster([&](void* w, unsigned m) { posted.emplace_back(w, m); });
    centre.set_main_window(&main_window);
    if (c.tray) centre.set_tray_window(&tray_window);
    centre.wake_receiver_window(c.receiver);
    EXPECT_EQ(posted, c.posted);
  }
}

TEST_F(Centre, StartedThreadWakesTheMainWindow) {
  User_assistance_center centre;
  int main_window = 0;
  // Atomic because the poster is called from the started thread while the test polls the count.
  std::atomic<int> kicks{0};
  centre.set_window_poster([&](void* w, unsigned m) {
    if (w == &main_window && m == wm_kick_idle) ++kicks;
  });
  centre.set_main_window(&main_window);
  ASSERT_TRUE(centre.start_assistant_thread());
  // The thread wakes the window after it has posted its start message.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (kicks.load() < 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_GE(kicks.load(), 1);
  // Stops the thread while kicks and main_window still exist. Both are declared after the centre
  // and would otherwise be gone before its destructor runs, while the poster refers to them.
  EXPECT_TRUE(centre.stop_threads(5s));
}

// --- the animator thread's work and the informer's tray requests ---

namespace {

// The fields are copied because carry_out gets a mere reference to a request that it does not own.
struct Tray_fields {
  std::uint32_t code;
  std::string first_text, second_text, third_text;
  long first_long, second_long, third_long;
};

// Records what the animator thread hands its work, and where it ran.
struct Work_record {
  // Guards all the fields below, which the animator thread writes and the test reads.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Tray_fields> requests;
  std::vector<std::uint32_t> other_codes;
  std::thread::id made_in, destroyed_in;
  bool destroyed = false;

  // Waits up to five seconds and returns whether done holds. The predicate runs with the lock
  // held, so it must not take the lock itself.
  template <class Done>
  bool wait(Done done) {
    std::unique_lock g(lock);
    return changed.wait_for(g, 5s, done);
  }
};

// Stands in for the animator's real work. The centre builds it through the factory inside the
// animator thread, so constructor and destructor note the thread they run in.
class Recording_work : public Animator_work {
public:
  Recording_work(Work_record& record, std::function<void(void*)> set_wake_window) : m_record(record) {
    std::lock_guard g(record.lock);
    record.made_in = std::this_thread::get_id();
    // Names the window at which the animator is to be woken. The address of a member is enough,
    // since the test's poster merely records it.
    set_wake_window(&m_window);
  }
  ~Recording_work() override {
    std::lock_guard g(m_record.lock);
    m_record.destroyed_in = std::this_thread::get_id();
    m_record.destroyed = true;
    m_record.changed.notify_all();
  }
  // The wait is bounded, so the thread gets control back every 100 ms even when no request comes.
  Asr_message_ptr next_request(Asr_mailbox& queue, bool&) override { return queue.wait(100ms); }
  void carry_out(Asr_message& request) override {
    std::lock_guard g(m_record.lock);
    // Tray requests are told from the rest by their type; of any other message just the code is
    // kept.
    if (auto* tray = dynamic_cast<Asr_tray_notification_message*>(&request))
      m_record.requests.push_back({tray->code, tray->first_text, tray->second_text, tray->third_text, tray->first_long,
                                   tray->second_long, tray->third_long});
    else
      m_record.other_codes.push_back(request.code);
    m_record.changed.notify_all();
  }

private:
  Work_record& m_record;
  int m_window = 0;
};

// The factory keeps a reference to the record and is called later, in the animator thread, so the
// record must outlive the threads.
Animator_work_factory recording(Work_record& record) {
  return [&record](Asr_mailbox&, std::function<void(void*)> set_wake_window) {
    return std::make_unique<Recording_work>(record, std::move(set_wake_window));
  };
}

// One informer operation with the fields its request should carry and the text shown when it
// cannot be posted.
struct Tray_call {
  const char* name;
  std::function<bool()> call;
  std::uint32_t code;
  std::string first, second, third;
  long first_long, second_long, third_long;
  const char* failure_text;
};

// The strings are static because the calls run after this function has returned; being static,
// they also need no capture. A number that an operation does not use is expected as -1. Where a
// used one lands differs: show puts its 7 in the second number, remove its 3 in the first. The
// failure texts are compared letter by letter, and the one for removing all differs from the
// operation's name.
std::vector<Tray_call> tray_calls() {
  static std::string title = "Build", text = "done\nall", action = "self.Open()", expr = "Quit()";
  return {
      {"show", [] { return informer.show_tray_notifications(7); }, 0xff100, "", "", "", -1, 7, -1,
       "show_tray_notifications FAILED"},
      {"hide", [] { return informer.hide_tray_notifications(); }, 0xff200, "", "", "", -1, -1, -1,
       "hide_tray_notifications FAILED"},
      {"add", [] { return informer.add_tray_notification(title, text, action, -1, 5, 40); }, 0xff300, "Build",
       "done\nall", "self.Open()", -1, 5, 40, "add_tray_notification FAILED"},
      {"temporary", [] { return informer.set_temporary_tray_notification(title, text, action, 0, 2, -1); }, 0xff400,
       "Build", "done\nall", "self.Open()", 0, 2, -1, "set_temporary_tray_notification FAILED"},
      {"close action", [] { return informer.set_tray_close_action_expr(expr); }, 0xff500, "Quit()", "", "", -1, -1, -1,
       "set_tray_close_action_expr FAILED"},
      {"menu action", [] { return informer.set_tray_menu_action_expr(expr); }, 0xff600, "Quit()", "", "", -1, -1, -1,
       "set_tray_menu_action_expr FAILED"},
      {"remove all", [] { return informer.remove_all_tray_notifications(); }, 0xff700, "", "", "", -1, -1, -1,
       "remove_all_tray_messages FAILED"},
      {"remove", [] { return informer.remove_tray_notification(3); }, 0xff800, "", "", "", 3, -1, -1,
       "remove_tray_notification FAILED"},
  };
}

}  // namespace

TEST_F(Centre, AnimatorWorkLivesInTheThreadTakesItsRequestsAndGetsTheWakeUps) {
  // Declared before the centre so that it is destroyed after it; the work writes to the record
  // until the animator thread has ended.
  Work_record record;
  User_assistance_center centre;
  std::vector<std::pair<void*, unsigned>> posted;
  std::mutex posted_lock;
  centre.set_window_poster([&](void* w, unsigned m) {
    std::lock_guard g(posted_lock);
    posted.emplace_back(w, m);
  });
  // Must come before the start, because the animator thread builds its work from this factory.
  centre.set_animator_work(recording(record));
  ASSERT_TRUE(start_assistance_threads(centre));
  ASSERT_TRUE(
      centre.post_to_animator(make_asr_message<Asr_tray_notification_message>(0xff300, "t", "x", "a", 1, 2, 3), "no"));
  ASSERT_TRUE(centre.post_to_animator(make_asr_message<Asr_message>(34, 1), "no"));
  ASSERT_TRUE(record.wait([&] { return record.requests.size() == 1 && record.other_codes.size() == 1; }));
  {
    // The animator thread is still running, so the record is read under its lock.
    std::lock_guard g(record.lock);
    EXPECT_NE(record.made_in, std::this_thread::get_id());
    EXPECT_EQ(record.requests[0].third_text, "a");
    EXPECT_EQ(record.other_codes[0], 34u);
  }
  {
    // Each post woke receiver 3 at the window the work named.
    std::lock_guard g(posted_lock);
    ASSERT_GE(posted.size(), 2u);
    EXPECT_EQ(posted.back().second, wm_tray_wake);
    EXPECT_NE(posted.back().first, nullptr);
  }
  // A reset is answered by the thread, not handed to the work.
  centre.request_services_reset();
  EXPECT_TRUE(centre.stop_threads(5s));
  std::lock_guard g(record.lock);
  EXPECT_TRUE(record.destroyed);
  // Work that owns a window has to be destroyed by the thread that made it, since a window belongs
  // to its thread.
  EXPECT_EQ(record.destroyed_in, record.made_in);
  // Still one, message 34: the reset has not reached carry_out.
  EXPECT_EQ(record.other_codes.size(), 1u);
}

TEST_F(Centre, InformerTrayOperationsPostTheirRequestsToTheAnimator) {
  Work_record record;
  // The informer posts through this shared centre, so a local one would see none of the requests.
  User_assistance_center& centre = assistance_center();
  centre.set_animator_work(recording(record));
  const std::vector<Tray_call> calls = tray_calls();
  // The threads are not started beforehand, so the first call has to bring the animator up itself.
  for (const Tray_call& c : calls) EXPECT_TRUE(c.call()) << c.name;
  ASSERT_TRUE(record.wait([&] { return record.requests.size() == calls.size(); }));
  // The thread has to end before the record goes out of scope. The factory is then cleared because
  // the shared centre outlives this test and would keep a reference to a dead record.
  EXPECT_TRUE(centre.stop_threads(5s));
  centre.set_animator_work({});
  std::lock_guard g(record.lock);
  // Comparing by index also checks that requests are carried out in the order they were posted.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Tray_call& c = calls[i];
    const Tray_fields& r = record.requests[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.first_text, c.first);
    EXPECT_EQ(r.second_text, c.second);
    EXPECT_EQ(r.third_text, c.third);
    EXPECT_EQ(r.first_long, c.first_long);
    EXPECT_EQ(r.second_long, c.second_long);
    EXPECT_EQ(r.third_long, c.third_long);
  }
}

TEST_F(Centre, InformerTrayOperationsWithoutAssistanceShowTheirFailureAndPostNothing) {
  Work_record record;
  User_assistance_center& centre = assistance_center();
  std::vector<std::string> shown;
  centre.set_informer([&](const std::string& text) { shown.push_back(text); });
  centre.set_animator_work(recording(record));
  g_bAssistanceThreadsEnabled = false;
  const std::vector<Tray_call> calls = tray_calls();
  for (const Tray_call& c : calls) EXPECT_FALSE(c.call()) << c.name;
  // The shared state is put back before the first ASSERT, which could leave the test early.
  g_bAssistanceThreadsEnabled = true;
  centre.set_informer({});
  centre.set_animator_work({});
  ASSERT_EQ(shown.size(), calls.size());
  // One text per call and in call order: a failed operation tells the user once.
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(shown[i], calls[i].failure_text);
  EXPECT_FALSE(centre.has_animator_thread());
  std::lock_guard g(record.lock);
  EXPECT_TRUE(record.requests.empty());
}

TEST_F(Centre, InformerProgressStartsOnceStepsAndStopsAndOffStopsARunningOne) {
  Work_record record;
  User_assistance_center& centre = assistance_center();
  centre.set_animator_work(recording(record));
  informer.StartProgress("Opening", "sample.vsp", 0, 10, 0, 0xFF, 0, 0);
  informer.StartProgress("Again", "", 0, 10, 0, 0, 0, 0);  // refused: one runs
  EXPECT_TRUE(informer.progress_running());
  informer.StepProgress(1, "step");
  informer.StopProgress();
  informer.StopProgress();  // nothing runs: nothing posted
  // Switching progress off while one runs stops it, so the next start after
  // it is switched on again is not refused.
  informer.StartProgress("Saving", "", -1, -1, 300, 0, 0, 0);
  informer.deactivate_progress();
  EXPECT_FALSE(informer.progress_running());
  informer.StartProgress("off", "", 0, 1, 0, 0, 0, 0);
  informer.StepProgress(1, "off");
  EXPECT_FALSE(informer.progress_running());
  informer.activate_progress();
  informer.StartProgress("Collecting", "", -1, -1, 0, 0, 0, 0);
  EXPECT_TRUE(informer.progress_running());
  informer.StopProgress();
  // Code 34 is a start, 35 a step and 36 a stop. Opening gives 34, 35, 36; Saving gives 34 and,
  // through deactivate_progress, 36; Collecting gives 34, 36. The refused start, the second stop
  // and the calls made while progress is off leave no trace.
  const std::vector<std::uint32_t> want{34, 35, 36, 34, 36, 34, 36};
  ASSERT_TRUE(record.wait([&] { return record.other_codes.size() == want.size(); }));
  EXPECT_TRUE(centre.stop_threads(5s));
  centre.set_animator_work({});
  std::lock_guard g(record.lock);
  // Read after the threads have stopped, when the list can no longer grow, so an extra request
  // would show as well.
  EXPECT_EQ(record.other_codes, want);
}

namespace {

// The main thread's window as the centre sees it: a wake-up it can wait for.
struct Main_window_fake {
  // Guards kicks, which worker threads raise and pump takes back to zero.
  std::mutex mutex;
  std::condition_variable woken;
  int kicks = 0;
  // The object's own address stands for the main window, and a kick-idle message posted by any
  // thread becomes a kick.
  void attach(User_assistance_center& centre) {
    centre.set_window_poster([this](void*, unsigned m) {
      if (m == wm_kick_idle) kick();
    });
    centre.set_main_window(this);
  }
  // Also called by a worker when it has its answer.
  void kick() {
    std::lock_guard lock(mutex);
    ++kicks;
    woken.notify_all();
  }
  // Runs the idle work each time the window is woken, until `done` holds.
  void pump(User_assistance_center& centre, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      {
        std::unique_lock lock(mutex);
        // Kicks are counted, so one that came before this wait is not lost. They are cleared
        // before the idle work runs, so a kick during that work leads to another round.
        woken.wait_until(lock, deadline, [&] { return kicks > 0; });
        kicks = 0;
      }
      // One wake-up may stand for several messages and on_idle handles one per call, so it is
      // repeated until it finds nothing. The mutex is already released here, since anything that
      // kicks meanwhile needs it.
      while (centre.on_idle()) {}
    }
  }
};

}  // namespace

TEST_F(Centre, BoxesFromWorkersAreShownByTheMainThreadAndAnswered) {
  User_assistance_center centre;
  Main_window_fake window;
  window.attach(centre);
  const auto main_id = std::this_thread::get_id();
  std::vector<std::pair<std::string, long>> shown;
  std::vector<std::string> informed;
  bool off_main = false;
  centre.set_message_box([&](const std::string& text, long type) {
    off_main |= std::this_thread::get_id() != main_id;
    shown.emplace_back(text, type);
    // The answer depends on the type, so the worker's 7 shows that it got the reply to its own
    // question and not the 1 given to the plain text before it.
    return type == 4 ? 7L : 1L;  // MB_YESNO: IDNO
  });
  // -1 means no answer yet; the box above returns 7 or 1, so the two cannot be confused.
  std::atomic<long> answer{-1};
  std::atomic<bool> informed_returned{false};
  std::thread worker([&] {
    centre.inform("add_tray_notification FAILED");
    informed_returned = true;
    answer = centre.message_box("Save the project?", 4);
    // The pump may be asleep when the answer is stored. Without this kick it would look at its
    // condition again only at the deadline.
    window.kick();
  });
  window.pump(centre, [&] { return answer.load() != -1; });
  worker.join();
  EXPECT_TRUE(informed_returned.load());
  EXPECT_EQ(answer.load(), 7);
  EXPECT_FALSE(off_main);
  ASSERT_EQ(shown.size(), 2u);
  // A text passed to inform goes through the same box as a question, with type 0.
  EXPECT_EQ(shown[0], std::make_pair(std::string("add_tray_notification FAILED"), 0L));
  EXPECT_EQ(shown[1], std::make_pair(std::string("Save the project?"), 4L));
  // In the main thread the box is shown at once.
  EXPECT_EQ(centre.message_box("Here", 0), 1);
  EXPECT_EQ(shown.size(), 3u);
}

TEST_F(Centre, WithoutABoxTheInformerShowsTheTextInTheMainThread) {
  User_assistance_center centre;
  Main_window_fake window;
  window.attach(centre);
  std::vector<std::string> shown;
  centre.set_informer([&](const std::string& text) { shown.push_back(text); });
  std::atomic<long> answer{-1};
  std::thread worker([&] {
    answer = centre.message_box("Logged only", 0);
    window.kick();
  });
  window.pump(centre, [&] { return answer.load() != -1; });
  worker.join();
  // With no box set there is nobody to ask, so the text goes to the informer and the caller gets
  // 1.
  EXPECT_EQ(answer.load(), 1);
  EXPECT_EQ(shown, std::vector<std::string>{"Logged only"});
}

TEST_F(Centre, AWaitingBoxEndsWhenTheCentreGoesAway) {
  std::atomic<long> answer{-1};
  // Declared outside the scope so that it can be joined after the centre has gone.
  std::thread worker;
  {
    User_assistance_center centre;
    Main_window_fake window;
    window.attach(centre);
    worker = std::thread([&] { answer = centre.message_box("Nobody answers", 4); });
    std::unique_lock lock(window.mutex);
    // The kick shows that the worker's request has been posted. The test never calls on_idle, so
    // nothing but the end of the centre can release the worker.
    window.woken.wait_for(lock, 5s, [&] { return window.kicks > 0; });
  }
  worker.join();
  // 0 is the answer of a box that was never shown, distinct from the -1 that stands for no return
  // at all.
  EXPECT_EQ(answer.load(), 0);
}

namespace {

// A message that counts its deletion.
struct Counted_message : Asr_message {
  explicit Counted_message(int* deleted) : Asr_message(64, 1), deleted(deleted) {}
  ~Counted_message() override { ++*deleted; }
  int* deleted;
};

}  // namespace

// Every way a request can go ends with it freed once: dropped because its
// thread does not run, queued and carried out, and carried out by a handler
// that throws.
TEST_F(Centre, RequestsAreFreedOnceWhetherDroppedOrCarriedOut) {
  User_assistance_center centre;
  int deleted = 0;
  std::vector<std::string> told;
  centre.set_informer([&](const std::string& text) { told.push_back(text); });
  // Neither of these two calls starts a thread: with none running they drop the message and tell
  // the user nothing.
  EXPECT_FALSE(centre.post_to_assistant(make_asr_message<Counted_message>(&deleted)));
  EXPECT_FALSE(centre.post_to_running_animator(make_asr_message<Counted_message>(&deleted)));
  g_bAssistanceThreadsEnabled = false;
  // This call would start the animator if it were allowed to. With the threads disabled it drops
  // the message and shows the given text, the one entry expected in told.
  EXPECT_FALSE(centre.post_to_animator(make_asr_message<Counted_message>(&deleted), "x FAILED"));
  g_bAssistanceThreadsEnabled = true;
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(told, std::vector<std::string>{"x FAILED"});

  int handled = 0;
  // The handler counts before it throws, so the failing second message is included in handled.
  centre.set_main_handler([&](Asr_message& m) {
    ++handled;
    if (handled == 2) throw std::runtime_error("handler fails");
  });
  ASSERT_TRUE(centre.post_to_main(make_asr_message<Counted_message>(&deleted)));
  ASSERT_TRUE(centre.post_to_main(make_asr_message<Counted_message>(&deleted)));
  // Carries out one message and leaves the other queued, so the count goes from 3 to 4.
  EXPECT_TRUE(centre.on_idle());
  EXPECT_EQ(deleted, 4);
  // The exception passes through on_idle to the caller, yet the message is off the queue and freed
  // on the way out: the next call finds nothing, and handled stays at 2.
  EXPECT_THROW(centre.on_idle(), std::runtime_error);
  EXPECT_EQ(deleted, 5);
  EXPECT_FALSE(centre.on_idle());
  EXPECT_EQ(handled, 2);
}
