#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/text/basic_editor.h"
#include "editor/text/browse_names_job.h"
#include "editor_fixture.h"
#include "platform/kernel/basic/store_vm.h"

namespace {

using namespace std::chrono_literals;

class Names_viewer : public Test_viewer {
public:
  std::vector<std::string> listed;
  bool open = false;
  int shown = 0;
  bool IsSyntaxColouring() const override { return true; }
  void ShowNameList(const std::vector<std::string>& names, int, int) override {
    listed = names;
    open = true;
    ++shown;
  }
  void CloseNameList() override { open = false; }
};

// A stand-in for the animator thread: it passes over the jobs it was given
// as the program's does, once the test lets it run.
class Animator {
public:
  Animator() {
    set_browse_job_starter([this](const Animation_job_ref& job) {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_jobs.push_back(job);
      ++m_started;
      return true;
    });
    m_thread = std::thread([this] { loop(); });
  }
  ~Animator() {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
      m_held = false;
    }
    m_wake.notify_all();
    m_thread.join();
    set_browse_job_starter(nullptr);
  }
  // Returns once no pass runs.
  void hold() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_held = true;
    m_wake.wait(lock, [this] { return !m_passing; });
  }
  void release() {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_held = false;
    }
    m_wake.notify_all();
  }
  int started() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_started;
  }

private:
  void loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
      m_wake.wait_for(lock, 1ms, [this] { return m_stop || !m_held; });
      if (m_stop) break;
      if (m_held) continue;
      std::vector<Animation_job_ref> jobs = m_jobs;
      m_passing = true;
      lock.unlock();
      for (const Animation_job_ref& job : jobs)
        if (!job->is_closed() && job->pending_updates() < 2 && job->is_animation_reasonable()) job->request_update();
      lock.lock();
      m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), [](const Animation_job_ref& j) { return j->is_closed(); }),
                   m_jobs.end());
      m_passing = false;
      m_wake.notify_all();
    }
  }
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::vector<Animation_job_ref> m_jobs;
  bool m_held = false, m_stop = false, m_passing = false;
  int m_started = 0;
  std::thread m_thread;
};

struct Browse_names_threads : ::testing::Test {
  CEditWorkspace workspace;
  Names_viewer viewer;
  Viz_interpreter interpreter;
  CBasicEditor editor;
  Animator animator;

  Browse_names_threads() {
    editor.set_viewer(&viewer);
    editor.set_edit_workspace(&workspace);
    editor.set_workspace_name("Main");
    // a repository's worth of procedures to search
    std::string tools;
    for (int i = 0; i < 2000; ++i) tools += "Function Step" + std::to_string(i) + "(x)\nEnd Function\n";
    tools += "Function Section(a)\nEnd Function\nSub Sequence\nEnd Sub\n";
    interpreter.runtime().load_module("Tools", tools);
    interpreter.runtime().load_module("Main", "x = 1\n");
    editor.set_interpreter(&interpreter);
    editor.set_module_name("Main");
    const std::string text = "x = ";
    editor.insert_text(text.data(), 0, static_cast<int>(text.size()));
    editor.ensure_line_layout();
    editor.get_caret().set_position(4, 0, 0);
  }
  ~Browse_names_threads() override {
    editor.on_key_down(editor_key::escape, 1, 0);
    editor.on_key_down(editor_key::escape, 1, 0);  // Ctrl+Space forgotten
  }
  void type(const std::string& chars) {
    for (const char c : chars) editor.on_char(c, 0);
  }
  std::string line() { return editor.get_text_bytes(); }
  // The main thread's share, until the list shows the answer to the latest request.
  bool wait_for_latest() {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      main_thread_updates().run_pending();
      const auto& job = editor.names_job();
      if (!job || job->shown() == job->requested()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
};

// While the animator is busy the keys go on into the text: each is one
// request more on the open job, none waits for an answer, and the list then
// shows the answer to the last one.
TEST_F(Browse_names_threads, TypingGoesOnWhileTheAnimatorIsBusyAndTheListFollowsTheLastRequest) {
  animator.hold();
  editor.on_key_down(editor_key::space, 1, caret_mask::ctrl);
  type("s");
  ASSERT_TRUE(editor.names_job());
  EXPECT_EQ(animator.started(), 1);
  const auto job = editor.names_job();
  const auto before = std::chrono::steady_clock::now();
  type("ec");
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  EXPECT_EQ(line(), "x = sec");
  EXPECT_EQ(job->handled(), 0u);
  EXPECT_EQ(job->requested(), 4u);  // Ctrl+Space and three letters, one job
  EXPECT_EQ(animator.started(), 1);
  EXPECT_FALSE(viewer.open);
  animator.release();
  ASSERT_TRUE(wait_for_latest());
  EXPECT_TRUE(viewer.open);
  EXPECT_EQ(viewer.listed, std::vector<std::string>{"Section"});
  EXPECT_EQ(job->handled(), job->requested());
  // "(" writes the first name of an answer that is the latest one
  type("(");
  EXPECT_EQ(line(), "x = Section(");
  EXPECT_FALSE(viewer.open);
  EXPECT_FALSE(editor.names_job());
  EXPECT_TRUE(job->is_closed());
}

// An answer that is not the latest is shown but not written: "(" typed
// before the animator caught up closes the list and leaves the word.
TEST_F(Browse_names_threads, AParenthesisTypedBeforeTheLatestAnswerWritesNoName) {
  editor.on_key_down(editor_key::space, 1, caret_mask::ctrl);
  type("se");
  ASSERT_TRUE(wait_for_latest());
  EXPECT_EQ(viewer.listed, (std::vector<std::string>{"Section", "Sequence"}));
  animator.hold();
  type("q");
  type("(");
  EXPECT_EQ(line(), "x = seq(");
  EXPECT_FALSE(viewer.open);
  animator.release();
  main_thread_updates().run_pending();
  EXPECT_FALSE(viewer.open);
}

// Many keys while the animator runs freely: every request is caught, the
// last answer shown is the one for the whole word, and an answer finding
// nothing ends the job so that the next key starts a new one.
TEST_F(Browse_names_threads, ManyKeysWhileTheAnimatorRunsEndOnTheAnswerForTheWholeWord) {
  editor.on_key_down(editor_key::space, 1, caret_mask::ctrl);
  for (int round = 0; round < 30; ++round) {
    type("Step1");
    main_thread_updates().run_pending();
    for (int i = 0; i < 5; ++i) editor.on_key_down(editor_key::back, 1, 0);
    main_thread_updates().run_pending();
  }
  type("Step1999");
  ASSERT_TRUE(wait_for_latest());
  EXPECT_EQ(viewer.listed, std::vector<std::string>{"Step1999"});
  type("9");
  ASSERT_TRUE(wait_for_latest());
  EXPECT_FALSE(viewer.open);
  EXPECT_FALSE(editor.names_job());
  const int started = animator.started();
  editor.on_key_down(editor_key::back, 1, 0);
  type("9");
  EXPECT_EQ(animator.started(), started + 1);
  ASSERT_TRUE(wait_for_latest());
  EXPECT_EQ(viewer.listed, std::vector<std::string>{"Step1999"});
}

// While Basic is held at a stop the debugger's loop holds the main thread's
// other messages: the names are answered at once, with no job.
TEST_F(Browse_names_threads, WhileBasicIsHeldAtAStopTheNamesAreAnsweredAtOnce) {
  animator.hold();
  interpreter.set_debug_locked(true);
  editor.on_key_down(editor_key::space, 1, caret_mask::ctrl);
  type("seq");
  EXPECT_TRUE(viewer.open);
  EXPECT_EQ(viewer.listed, std::vector<std::string>{"Sequence"});
  EXPECT_FALSE(editor.names_job());
  EXPECT_EQ(animator.started(), 0);
  interpreter.set_debug_locked(false);
  animator.release();
}

// An editor that goes while its request is answered is not called.
TEST(BrowseNamesJob, AnAnswerForAnEditorThatWentIsDropped) {
  Animator animator;
  Names_viewer viewer;
  auto editor = std::make_unique<CBasicEditor>();
  editor->set_viewer(&viewer);
  const std::string text = "Sub Sample\nEnd Sub\nx = s";
  editor->insert_text(text.data(), 0, static_cast<int>(text.size()));
  editor->ensure_line_layout();
  editor->get_caret().set_position(static_cast<int>(text.size()), 2, 0);
  animator.hold();
  editor->on_key_down(editor_key::space, 1, caret_mask::ctrl);
  const auto job = editor->names_job();
  ASSERT_TRUE(job);
  editor->on_key_down(editor_key::escape, 1, 0);
  editor.reset();
  EXPECT_TRUE(job->is_closed());
  animator.release();
  std::this_thread::sleep_for(20ms);
  main_thread_updates().run_pending();
  EXPECT_EQ(viewer.shown, 0);
}

}  // namespace
