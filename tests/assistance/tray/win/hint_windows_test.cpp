// The hint balloon and the progress popup over real windows in the animator
// thread: a tooltip opens after its delay with its tail on the point and
// closes at a click or at close_all, a lesson hint with its close button is
// shown and closed by requests, the progress popup shows, steps and hides,
// and a progress stopped before its delay never shows. Their pictures are
// kept in the build's artifacts.
#include <windows.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION

#include "assistance/asr_assistance_messages.h"
#include "assistance/centre/user_assistance_center.h"
#include "assistance/tooltip_manager.h"
#include "assistance/tray/win/animator_windows.h"
#include "assistance/tray/win/hint_windows.h"
#include "assistance/user_informer.h"
#include "support/window_png.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using namespace User_assistance;

namespace {

template <class Done>
bool wait_until(Done done, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// A window of this process by its title as the system keeps it (no message
// to the animator thread, which may be between its loops).
HWND own_window(const wchar_t* title) {
  struct Search {
    const wchar_t* title;
    HWND found;
  } s{title, nullptr};
  ::EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        wchar_t text[64] = {};
        ::InternalGetWindowText(w, text, 64);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid == ::GetCurrentProcessId() && std::wstring(text) == s->title) {
          s->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND balloon() { return own_window(L"lesson_hint_frame"); }
HWND progress() { return own_window(L"progress_bar_frame"); }
bool shown(HWND w) { return w && ::IsWindowVisible(w); }

RECT window_rect(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return r;
}

// The window's client painted into a bitmap, kept as a PNG; the count of
// dark (text) pixels.
int picture(HWND w, const std::string& name) {
  const RECT r = window_rect(w);
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  BITMAPINFO bi = top_down_dib_info(width, height);
  std::uint32_t* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  ::SendMessageA(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  ::GdiFlush();
  int dark = 0;
  for (int i = 0; i < width * height; ++i) {
    const std::uint32_t c = bits[i];
    if (((c >> 16) & 0xff) < 90 && ((c >> 8) & 0xff) < 90 && (c & 0xff) < 90) ++dark;
  }
  const char* build = std::getenv("KAVRA_BUILD_DIR");
  const std::string folder = std::string(build && *build ? build : ".") + "/artifacts";
  EXPECT_TRUE(png_test::save_png(dc, width, height, folder + "/" + name)) << folder;
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return dark;
}

class Hints : public ::testing::Test {
protected:
  void SetUp() override {
    User_assistance_center& centre = assistance_center();
    centre.set_window_poster(
        [](void* window, unsigned message) { ::PostMessageA(static_cast<HWND>(window), message, 0, 0); });
    centre.set_informer([this](const std::string& text) { failures.push_back(text); });
    centre.set_animator_work(make_animator_windows);
    tooltip_manager().set_opener(open_tooltip_balloon);
    ASSERT_TRUE(start_assistance_threads(centre));
  }
  void TearDown() override {
    tooltip_manager().close_all_tooltips();
    tooltip_manager().set_opener({});
    User_assistance_center& centre = assistance_center();
    EXPECT_TRUE(centre.stop_threads(5s));
    centre.set_animator_work({});
    centre.set_informer({});
    EXPECT_TRUE(failures.empty());
  }
  std::vector<std::string> failures;
};

}  // namespace

TEST_F(Hints, ATooltipOpensAfterItsDelayAtThePointAndAClickOrAMoveClosesIt) {
  const POINT at{400, 300};
  tooltip_manager().show_tooltip(9102, 300, at.x, at.y, "Excavation: 12 days, from 03.01.26");
  tooltip_manager().show_due_tooltips();
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(shown(balloon()));  // not due yet
  ASSERT_TRUE(wait_until([] {
    tooltip_manager().show_due_tooltips();
    return shown(balloon());
  }));
  const HWND w = balloon();
  EXPECT_TRUE(::GetWindowLongPtrA(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_NE(::GetForegroundWindow(), w);  // never activated
  // The tail's tip is on the point: room left and above, so it is the bottom right one.
  ASSERT_TRUE(wait_until([&] { return window_rect(w).bottom == at.y; }));
  const RECT r = window_rect(w);
  EXPECT_EQ(r.right - 15, at.x);
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(w, region), ERROR);
  EXPECT_FALSE(::PtInRegion(region, 2, r.bottom - r.top - 2));  // beside the tail: outside
  EXPECT_TRUE(::PtInRegion(region, (r.right - r.left) / 2, (r.bottom - r.top) / 3));
  ::DeleteObject(region);
  EXPECT_GT(picture(w, "tooltip-balloon.png"), 20) << "no title drawn";

  // A click in the body closes the job: the animator hides the balloon.
  ::PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 15));
  ASSERT_TRUE(wait_until([] { return !shown(balloon()); }));
  // Asked again: shown, and a mouse move (close_all) hides it.
  tooltip_manager().close_tooltip(9102);
  tooltip_manager().show_tooltip(9102, 0, 30, 30, "near the corner");
  tooltip_manager().show_due_tooltips();
  ASSERT_TRUE(wait_until([] { return shown(balloon()); }));
  EXPECT_TRUE(wait_until([&] { return window_rect(balloon()).left == 30 - 15 && window_rect(balloon()).top == 30; }))
      << "near the top left corner it hangs below and to the right";
  tooltip_manager().close_all_tooltips();
  EXPECT_TRUE(wait_until([] { return !shown(balloon()); }));
}

TEST_F(Hints, ALessonHintShowsWithItsCloseButtonUntilItIsClosed) {
  auto job = std::make_shared<Lesson_hint_frame_job>(
      Tray_point{600, 400}, "Step 2: the Gantt column",
      "Drag the bar to move the activity; drag its end to change how long it lasts.",
      hint_flag::close_button | hint_flag::body_highlight | hint_flag::icon, -1);
  ASSERT_TRUE(assistance_center().post_to_animator(
      make_asr_message<Asr_animation_job_message>(asr_code::show_hint, job), "no"));
  ASSERT_TRUE(wait_until([] { return shown(balloon()); }));
  ASSERT_TRUE(wait_until([] { return window_rect(balloon()).bottom == 400; }));
  EXPECT_GT(picture(balloon(), "lesson-balloon.png"), 40);
  ASSERT_TRUE(assistance_center().post_to_animator(
      make_asr_message<Asr_animation_job_message>(asr_code::close_hint, job), "no"));
  ASSERT_TRUE(wait_until([] { return !shown(balloon()); }));
  EXPECT_TRUE(job->is_closed());
}

TEST_F(Hints, TheProgressPopupShowsStepsAndHidesAndAStopBeforeItsDelayKeepsItHidden) {
  informer.StartProgress("Opening", "sample.vsp", 0, 4, 0, RGB(74, 144, 217), 100, 500);
  ASSERT_TRUE(wait_until([] { return shown(progress()); }));
  const HWND w = progress();
  ASSERT_TRUE(wait_until([&] { return window_rect(w).left == 100 && window_rect(w).top == 500; }));
  EXPECT_EQ(window_rect(w).right - window_rect(w).left, 400);
  EXPECT_EQ(window_rect(w).bottom - window_rect(w).top, 52);
  informer.StepProgress(2, "half of it");
  ::Sleep(200);
  EXPECT_GT(picture(w, "progress-popup.png"), 20);
  informer.StopProgress();
  ASSERT_TRUE(wait_until([] { return !shown(progress()); }));

  // The work ends before the popup's delay: it is never shown, and the next start is taken.
  informer.StartProgress("Saving", "sample.vsp", -1, -1, 1500, 0, 0, 0);
  std::this_thread::sleep_for(100ms);
  informer.StopProgress();
  const auto until = std::chrono::steady_clock::now() + 2000ms;
  while (std::chrono::steady_clock::now() < until) {
    EXPECT_FALSE(shown(progress()));
    std::this_thread::sleep_for(50ms);
  }
  informer.StartProgress("", "again", 0, 1, 0, 0, 0, 0);
  EXPECT_TRUE(wait_until([] { return shown(progress()); }));
  informer.StopProgress();
  EXPECT_TRUE(wait_until([] { return !shown(progress()); }));
}
