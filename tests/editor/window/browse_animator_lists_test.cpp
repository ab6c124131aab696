// The names list in the animator thread under Wine: it shows in a window of
// that thread without taking the keys, is refilled in place, takes the keys
// when asked and hands the row chosen with real keys back to the main thread
// as an update of its job; a job closed meanwhile drops the choice, and a
// close request hides it. The browse levels of F12 show there too, and the
// keys typed right after F12 reach them however late the animator comes.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "assistance/centre/user_assistance_center.h"
#include "editor/text/basic_editor.h"
#include "editor/text/browse_names_job.h"
#include "editor/window/edit_text_window.h"
#include "platform/kernel/basic/edit_workspace.h"
#include "platform/kernel/basic/store_vm.h"
#include "assistance/tray/win/animator_windows.h"
#include "editor/window/browse_animator_lists.h"
#include "support/screen_input.h"

namespace {

using namespace std::chrono_literals;
using User_assistance::assistance_center;

// A job the list belongs to; nothing to animate.
class List_job final : public Animation_job {
public:
  List_job() : Animation_job(false) {}
  [[nodiscard]] bool is_animation_reasonable() override { return false; }
  void request_update() override {}
  void step(float) override {}
};

class AnimatorNames : public ::testing::Test {
protected:
  void SetUp() override {
    auto& centre = assistance_center();
    centre.set_window_poster(
        [](void* window, unsigned message) { ::PostMessageA(static_cast<HWND>(window), message, 0, 0); });
    centre.set_informer([](const std::string&) {});
    centre.set_animator_work(make_animator_windows);
    install_browse_lists_on_animator();
    ASSERT_TRUE(User_assistance::start_assistance_threads(centre));
    text = ::CreateWindowExA(0, "EDIT", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 50, 50, 300, 120, nullptr, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(text, nullptr);
    ::SetForegroundWindow(text);
    ::SetFocus(text);
    pump_until([&] { return ::GetFocus() == text; });
  }
  void TearDown() override {
    auto& centre = assistance_center();
    EXPECT_TRUE(centre.stop_threads(5s));
    centre.set_animator_work({});
    centre.set_informer({});
    ::DestroyWindow(text);
  }

  // The main thread's messages and the jobs' updates while it waits.
  template <class Done>
  bool pump_until(Done done, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
      (void)main_thread_updates().run_pending();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(10ms);
    }
  }

  bool show(std::vector<std::string> names, POINT at, std::uint32_t serial) {
    auto m = std::make_unique<Asr_browse_names_message>(job);
    m->names = std::move(names);
    m->at = at;
    m->text = text;
    m->serial = serial;
    m->on_result = [this](std::uint32_t s, int row) { results.emplace_back(s, row); };
    return post_browse_names(std::move(m));
  }

  HWND text = nullptr;
  std::shared_ptr<List_job> job = std::make_shared<List_job>();
  std::vector<std::pair<std::uint32_t, int>> results;
};

TEST_F(AnimatorNames, TheListShowsInTheAnimatorsThreadWithoutTheKeysAndIsRefilledWhereItStands) {
  ASSERT_TRUE(show({"fromKm", "fromPlace"}, POINT{100, 200}, 1));
  HWND list = nullptr;
  ASSERT_TRUE(pump_until([&] { return (list = animator_names_list()) != nullptr; }));
  EXPECT_NE(::GetWindowThreadProcessId(list, nullptr), ::GetCurrentThreadId());
  EXPECT_EQ(::GetFocus(), text) << "the keys stay the text's";
  RECT first{};
  ::GetWindowRect(list, &first);
  EXPECT_EQ(first.left, 100);
  EXPECT_EQ(first.top, 200);
  ASSERT_TRUE(show({"fromKm"}, POINT{300, 300}, 2));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(pump_until([&] { return animator_names_list() == list; }));
  RECT again{};
  ::GetWindowRect(list, &again);
  EXPECT_EQ(again.left, first.left);
  EXPECT_EQ(again.top, first.top);
  EXPECT_TRUE(results.empty());
  post_browse_close();
  EXPECT_TRUE(pump_until([&] { return animator_names_list() == nullptr; }));
  EXPECT_FALSE(::IsWindowVisible(list));
  EXPECT_TRUE(results.empty()) << "a close asked for is not answered";
}

// Show (39) gives the list the keys on its second row; the key pressed there
// ends it and its answer reaches the main thread with the list's number, the
// keys going back to the text.
TEST_F(AnimatorNames, TakingTheKeysTheListAnswersEnterWithItsRowAndEscapeWithNone) {
  const struct {
    WORD key;
    int row;
  } cases[] = {{VK_RETURN, 1}, {VK_ESCAPE, -1}};
  std::uint32_t serial = 10;
  for (const auto& c : cases) {
    results.clear();
    ASSERT_TRUE(show({"a", "b", "c"}, POINT{100, 200}, ++serial));
    HWND list = nullptr;
    ASSERT_TRUE(pump_until([&] { return (list = animator_names_list()) != nullptr; }));
    post_browse_show();
    ASSERT_TRUE(pump_until([&] { return ::GetFocus() && ::IsChild(list, ::GetFocus()); })) << c.key;
    kavra_test::press({c.key});
    ASSERT_TRUE(pump_until([&] { return !results.empty(); })) << c.key;
    EXPECT_EQ(results, (std::vector<std::pair<std::uint32_t, int>>{{serial, c.row}})) << c.key;
    EXPECT_FALSE(::IsWindowVisible(list));
    EXPECT_TRUE(pump_until([&] { return ::GetFocus() == text; })) << c.key;
  }
}

// The editor ended its browse before the choice arrived: nothing of it is called.
TEST_F(AnimatorNames, AChoiceForAJobClosedMeanwhileIsDroppedAndAClosedJobShowsNoList) {
  ASSERT_TRUE(show({"a", "b"}, POINT{100, 200}, 1));
  HWND list = nullptr;
  ASSERT_TRUE(pump_until([&] { return (list = animator_names_list()) != nullptr; }));
  post_browse_show();
  ASSERT_TRUE(pump_until([&] { return ::GetFocus() && ::IsChild(list, ::GetFocus()); }));
  job->close();
  kavra_test::press({VK_RETURN});
  ASSERT_TRUE(pump_until([&] { return !::IsWindowVisible(list); }));
  std::this_thread::sleep_for(200ms);
  (void)pump_until([] { return false; }, 200ms);
  EXPECT_TRUE(results.empty());
  ASSERT_TRUE(show({"a"}, POINT{100, 200}, 2));
  std::this_thread::sleep_for(200ms);
  (void)pump_until([] { return false; }, 200ms);
  EXPECT_EQ(animator_names_list(), nullptr);
}

// Holds the animator thread once, for a while, as a long query would.
class Busy_job final : public Animation_job {
public:
  explicit Busy_job(std::chrono::milliseconds hold) : Animation_job(false), m_hold(hold) {}
  [[nodiscard]] bool is_animation_reasonable() override { return !started.load(); }
  void request_update() override {
    started.store(true);
    std::this_thread::sleep_for(m_hold);
  }
  void step(float) override {}
  std::atomic<bool> started{false};

private:
  std::chrono::milliseconds m_hold;
};

HWND shown_level() {
  struct Search {
    HWND found = nullptr;
  } search;
  ::EnumWindows(
      [](HWND w, LPARAM data) -> BOOL {
        char name[64] = {};
        ::GetClassNameA(w, name, sizeof name);
        DWORD process = 0;
        ::GetWindowThreadProcessId(w, &process);
        if (process != ::GetCurrentProcessId() || std::string(name) != "BrowseInfoWndClass" || !::IsWindowVisible(w))
          return TRUE;
        reinterpret_cast<Search*>(data)->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// F12 in a module editor with the animator thread busy (a query, a loaded
// machine): Down and Enter typed right after it still go to the levels,
// which show in the animator's thread, so Enter goes to Leaf's definition;
// none of the keys moves the caret or edits the text.
TEST_F(AnimatorNames, TheKeysTypedRightAfterF12ReachTheLevelsWhileTheAnimatorIsBusy) {
  const char* const module = "Sub Run()\n\tTwice\n\tLeaf\nEnd Sub\nSub Twice()\nEnd Sub\nSub Leaf()\nEnd Sub";
  CEditWorkspace workspace;
  Viz_interpreter interpreter;
  interpreter.runtime().load_module("Tools", module);
  auto owned = std::make_unique<CBasicEditor>();
  owned->set_edit_workspace(&workspace);
  owned->set_workspace_name("Tools");
  owned->set_editor_kind(1);
  owned->set_interpreter(&interpreter);
  owned->set_module_name("Tools");
  Edit_text_window window(std::move(owned));
  ASSERT_TRUE(window.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{40, 40, 440, 300}, nullptr, 0, "Tools"));
  window.load_text(module);
  set_browse_job_starter([](const Animation_job_ref& job) {
    return assistance_center().post_to_animator(make_asr_message<Asr_animation_job_message>(asr_code::browse_info, job),
                                                "no animator");
  });
  window.editor().go_to_row(1);  // in Run, before "Twice"
  ::SetForegroundWindow(window.m_hWnd);
  ::SetFocus(window.m_hWnd);
  ASSERT_TRUE(pump_until([&] { return ::GetFocus() == window.m_hWnd; }));

  auto busy = std::make_shared<Busy_job>(600ms);
  ASSERT_TRUE(assistance_center().post_to_running_animator(
      make_asr_message<Asr_animation_job_message>(asr_code::start_job, busy)));
  ASSERT_TRUE(pump_until([&] { return busy->started.load(); }));
  kavra_test::press({VK_F12});
  kavra_test::press({VK_DOWN});
  kavra_test::press({VK_RETURN});
  // the levels took the keys and closed on Enter: the caret is on Leaf's header
  EXPECT_TRUE(pump_until([&] { return window.editor().get_caret().row() == 6 && !shown_level(); }, 10000ms))
      << "caret row " << window.editor().get_caret().row() << ", levels " << (shown_level() ? "shown" : "gone");
  EXPECT_EQ(window.editor().get_text_bytes(), module);
  EXPECT_TRUE(pump_until([&] { return ::GetFocus() == window.m_hWnd; })) << "the keys are the text's again";
  busy->close();
  set_browse_job_starter({});
  window.DestroyWindow();
}

}  // namespace
