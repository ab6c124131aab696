/*
 * Runs Basic code that posts statements and lessons to the assistance centre, with the test's own
 * thread acting as the main thread and fakes in place of the screen controls and the pointer
 * animation. The work passes between the assistant, the animator and the main thread as messages,
 * so a test starts it with run and then calls idle_until, which does the main thread's share until
 * the result shows. What the callbacks see is collected in fields of the fixture under one mutex.
 * The callbacks point into the fixture, so the threads have to stop before it goes.
 */
#include "script/system_objects/user_assistant.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assistance/asr_assistance_messages.h"
#include "platform/kernel/basic/basic_quote.h"
#include "platform/kernel/basic/store_vm.h"

using namespace std::chrono_literals;
using namespace User_assistance;

namespace {

// Moves nothing. The tests only look at whether the job has been closed.
class Fake_pointer final : public Animation_job {
public:
  Fake_pointer() : Animation_job(false) {}
  void request_update() override {}
  void step(float) override {}
};

// The animator's share: a started pointer job arrives at once unless the
// test holds it back.
class Fake_animator final : public Animator_work {
public:
  explicit Fake_animator(std::atomic<bool>& arrive) : m_arrive(arrive) {}
  // Waits 50 ms at most, so the animator's loop gets control back even when no request comes.
  Asr_message_ptr next_request(Asr_mailbox& queue, bool&) override { return queue.wait(50ms); }
  // Reports the arrival to the assistant as soon as a job starts. With m_arrive off the request is
  // swallowed, and the guide goes on waiting until something else ends the wait.
  void carry_out(Asr_message& request) override {
    if (request.code == asr_code::start_job && m_arrive)
      assistance_center().post_to_assistant(make_asr_message<Asr_message>(asr_code::pointer_arrived, 0xffff));
  }

private:
  std::atomic<bool>& m_arrive;
};

class Assistant : public ::testing::Test {
protected:
  void SetUp() override {
    register_assistance_script_types();
    User_assistance_center& centre = assistance_center();
    // Work meant for the main thread is done in on_idle, which idle_until calls from this thread.
    centre.set_main_thread(std::this_thread::get_id());
    centre.set_informer([this](const std::string& text) {
      std::lock_guard g(lock);
      shown.push_back(text);
    });
    centre.set_assistant_work(make_assistant_work);
    centre.set_animator_work(
        [this](Asr_mailbox&, std::function<void(void*)>) { return std::make_unique<Fake_animator>(arrive); });
    // The statement is written down instead of run, along with the time, which the delay test
    // needs.
    centre.set_main_handler(make_main_assistance_handler([this](const std::string& s, const basic_value& self) {
      std::lock_guard g(lock);
      statements.push_back(s);
      statement_ran = std::chrono::steady_clock::now();
      self_was_object = self.is_object();
    }));
    // Button 7 is the only one with a position. The false for other ids is how a lesson learns
    // that its button does not exist.
    set_lesson_controls({[](std::int32_t id, std::int32_t& x, std::int32_t& y) {
                           if (id != 7) return false;
                           x = 10;
                           y = 20;
                           return true;
                         },
                         [this](std::int32_t id) {
                           std::lock_guard g(lock);
                           pressed.push_back(id);
                         },
                         [this](std::int32_t, std::int32_t) {
                           // The fixture and the centre share this job, so a test can see it being
                           // closed from outside.
                           auto job = std::make_shared<Fake_pointer>();
                           std::lock_guard g(lock);
                           pointer = job;
                           return job;
                         }});
  }
  void TearDown() override {
    User_assistance_center& centre = assistance_center();
    // Comes first because the threads may still use the callbacks cleared below.
    EXPECT_TRUE(centre.stop_threads(5s));
    centre.set_assistant_work({});
    centre.set_animator_work({});
    centre.set_main_handler({});
    centre.set_informer({});
    set_lesson_controls({});
    // The watch is shared by all tests, so a target or job left in it would reach the next one.
    lesson_watch() = {};
  }
  // The main thread's idle work until `done` or the time is up.
  template <class Done>
  bool idle_until(Done done, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      {
        // The condition runs under the lock and may read the shared fields, but must not take the
        // lock itself. The block ends before on_idle, whose handlers lock the same mutex and would
        // otherwise hang.
        std::lock_guard g(lock);
        if (done()) return true;
      }
      if (std::chrono::steady_clock::now() > end) return false;
      // Sleeps only when there was nothing to do, so queued messages are handled without a pause.
      if (!assistance_center().on_idle()) std::this_thread::sleep_for(5ms);
    }
  }
  void run(const std::string& code) { basic.EvaluateCode(code); }

  Viz_interpreter basic;
  std::mutex lock;
  std::vector<std::string> shown, statements;
  std::vector<std::int32_t> pressed;
  std::shared_ptr<Fake_pointer> pointer;
  std::chrono::steady_clock::time_point statement_ran;
  bool self_was_object = false;
  std::atomic<bool> arrive{true};
};

}  // namespace

TEST_F(Assistant, PostCommandRunsTheStatementInTheMainThreadAfterItsDelay) {
  const auto asked = std::chrono::steady_clock::now();
  // Unexpected names nothing, so reaching that statement raises an error. A false from PostCommand
  // would show up that way.
  run("a = New UserAssistant\nr = a.PostCommand(a, \"x = 1\", 300)\nIf Not r Then x = Unexpected.Name");
  ASSERT_TRUE(idle_until([&] { return !statements.empty(); }));
  EXPECT_EQ(statements[0], "x = 1");
  EXPECT_TRUE(self_was_object);
  // The clock was read before the command was posted, so a slow machine can only lengthen the time
  // measured.
  EXPECT_GE(statement_ran - asked, 300ms);
}

TEST_F(Assistant, ALessonRunsInTheAssistantThreadAndTheGuidePushesTheButtonWhenThePointerArrives) {
  const std::string lesson = "g = New UserGuide\nIf g.PushButton(7, \"\", \"\") Then x = 1";
  // The lesson contains quotes and a line break, so it has to be turned into a Basic literal
  // before it can stand inside other code.
  run("a = New UserAssistant\nr = a.RunLesson(" + basic_quote_string_literal(lesson) + ")");
  ASSERT_TRUE(idle_until([&] { return !pressed.empty(); })) << (shown.empty() ? "" : shown[0]);
  EXPECT_EQ(pressed, std::vector<std::int32_t>{7});
  // the guided input ends with the lesson step
  EXPECT_TRUE(idle_until([&] { return !assistance_center().guided_button; }));
  EXPECT_TRUE(pointer && pointer->is_closed());
  EXPECT_TRUE(shown.empty());
}

TEST_F(Assistant, AUserWhoPushesFirstEndsTheGuidesWaitAndNothingIsPushedForHim) {
  // Set before the lesson starts, or the animator could report the arrival first and the guide
  // would push the button.
  arrive = false;
  const std::string lesson = "g = New UserGuide\nIf g.PushButton(7, \"\", \"\") Then x = Unexpected.Name";
  run("a = New UserAssistant\nr = a.RunLesson(" + basic_quote_string_literal(lesson) + ")");
  // the main thread knows the target and the pointer's job, then the user releases the button
  ASSERT_TRUE(idle_until([&] { return lesson_watch().pointer_job != nullptr; }));
  EXPECT_EQ(lesson_watch().target_id, 7);
  lesson_watch().input(0x0202, 8);  // another control: nothing
  EXPECT_FALSE(pointer->is_closed());
  // The same input with the target's id closes the job, which ends the guide's wait. PushButton
  // must then give false, since true would run the failing statement and put a message in shown.
  lesson_watch().input(0x0202, 7);
  EXPECT_TRUE(pointer->is_closed());
  // The list of presses is checked only after the guided input has ended, so a late press would
  // still be caught.
  ASSERT_TRUE(idle_until([&] { return !assistance_center().guided_button; }));
  EXPECT_TRUE(pressed.empty());
  EXPECT_TRUE(shown.empty()) << shown[0];
}

TEST_F(Assistant, ALessonNamingNoButtonIsToldAndTheThreadGoesOn) {
  const std::string lesson = "g = New UserGuide\nr = g.PushButton(99, \"\", \"\")";
  run("a = New UserAssistant\nr = a.RunLesson(" + basic_quote_string_literal(lesson) + ")");
  ASSERT_TRUE(idle_until([&] { return !shown.empty(); }));
  EXPECT_NE(shown[0].find("no button 99"), std::string::npos) << shown[0];
  // A second command has to get through, which shows that the failed lesson did not end the
  // assistant's thread.
  run("a = New UserAssistant\nr = a.PostCommand(a, \"y = 2\", 0)");
  EXPECT_TRUE(idle_until([&] { return !statements.empty(); }));
}

TEST_F(Assistant, TheGuideWorksOnlyInALessonAndWithoutThreadsTheMembersAnswerFalse) {
  // The guide is used here directly from the main thread's Basic, not from a lesson, and that is
  // an error.
  EXPECT_THROW(run("g = New UserGuide\nr = g.PushButton(7, \"\", \"\")"), basic_exeption);
  g_bAssistanceThreadsEnabled = false;
  run("a = New UserAssistant\nIf a.RunLesson(\"x = 1\") Or a.PostCommand(a, \"x = 1\", 0) Then x = Unexpected.Name");
  // The flag is global and has to be back on for the tests that follow.
  g_bAssistanceThreadsEnabled = true;
  std::lock_guard g(lock);
  // Exactly two messages in the order of the calls: the error raised above went to the caller and
  // not to the informer.
  EXPECT_EQ(shown,
            (std::vector<std::string>{"iUser_assistant::run_lesson FAILED", "iUser_assistant::post_command FAILED"}));
}
