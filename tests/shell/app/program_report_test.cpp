// The sample's report in the real kavra.exe: File > Report Preview opens the
// report beside the project, its title page and the activity table with its
// Gantt column over the pages it takes; the pages are turned and zoomed with
// the mouse and the keys.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>
#include <string>
#include <thread>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "support/kavra_process.h"
#include "support/program_queue.h"
#include "support/screen_input.h"
#include "support/screen_shot.h"

namespace {

using namespace kavra_test;

constexpr WPARAM report_preview_command = 33210;  // File > Report Preview
constexpr int next_id = 1103, zoom_out_id = 1105, page_label_id = 1106, zoom_label_id = 1107, preview_id = 1120;

std::string text_of(HWND w) {
  char text[256] = {};
  ::GetWindowTextA(w, text, sizeof text);
  return text;
}

POINT centre_of(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool wait_text(HWND w, const std::string& text) {
  for (int i = 0; i < 200; ++i) {
    if (text_of(w) == text) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

bool coloured(COLORREF c) {
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  return std::max({r, g, b}) - std::min({r, g, b}) > 60;
}

class KavraReport : public Kavra_program {};

TEST_F(KavraReport, TheSamplesReportShowsTheTitlePageAndTheTableOverItsPages) {
  const std::string report = build_folder() + "/samples/sample.kvr";
  ASSERT_TRUE(copy_file(windows_path(report), dir + "\\sample.kvr"));
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
  ::PostMessageA(main, WM_COMMAND, report_preview_command, 0);
  HWND dialog = p.wait_window_if("#32770", [](HWND w) {
    return ::IsWindowVisible(w) && text_of(w) == "Report Preview - Ring road: activity plan";
  });
  ASSERT_NE(dialog, nullptr) << trace_text();
  HWND label = ::GetDlgItem(dialog, page_label_id);
  HWND preview = ::GetDlgItem(dialog, preview_id);
  const std::string first = text_of(label);
  ASSERT_EQ(first.rfind("Page 1 of ", 0), 0u) << first;
  const int pages = std::stoi(first.substr(10));
  // the title page and at least one page of the table
  EXPECT_GE(pages, 2);

  // the clicks go to the dialog only once it is in front; on a loaded virtual
  // display the first click after the dialog opens can be lost, so a click that
  // changed nothing within a few seconds is given again (a page turn takes
  // well under a second)
  ::SetForegroundWindow(dialog);
  ASSERT_TRUE(kavra_test::wait_until([&] { return ::GetForegroundWindow() == dialog; }));
  const auto click_until = [&](bool right, POINT at, const std::function<bool()>& done) {
    for (int i = 0; i < 3; ++i) {
      if (right)
        right_click_screen(at);
      else
        click_screen(at);
      if (kavra_test::wait_until(done, 3s)) return true;
    }
    return false;
  };
  const std::string second = "Page 2 of " + std::to_string(pages);
  EXPECT_TRUE(click_until(false, centre_of(::GetDlgItem(dialog, next_id)), [&] { return text_of(label) == second; }))
      << text_of(label);
  // four right clicks on the page, each 10 percent out: 60 percent, the whole page in view
  HWND zoom = ::GetDlgItem(dialog, zoom_label_id);
  for (const char* step : {"90%", "80%", "70%", "60%"})
    EXPECT_TRUE(click_until(true, centre_of(preview), [&] { return text_of(zoom) == step; })) << text_of(zoom);
  // on a display (KAVRA_SHOT_OUT names the file) the page is kept as a picture
  // and checked: white paper, dark text and the Gantt column's coloured bars
  if (const char* out = std::getenv("KAVRA_SHOT_OUT"); out && *out) {
    RECT shown{};
    ::GetWindowRect(preview, &shown);
    screen_shot::Shot shot = screen_shot::take(shown);
    for (int i = 0; i < 20; ++i) {
      ::Sleep(200);
      screen_shot::Shot next = screen_shot::take(shown);
      const bool same = next.rgb == shot.rgb;
      shot = std::move(next);
      if (same) break;
    }
    ASSERT_TRUE(screen_shot::save(shot, out)) << out;
    const RECT all{0, 0, shot.w, shot.h};
    EXPECT_GT(screen_shot::share(shot, all, [](COLORREF c) { return c == RGB(255, 255, 255); }), 20);
    EXPECT_GT(screen_shot::share(shot, all, screen_shot::dark), 0);
    int bars = 0;
    for (int y = 0; y < shot.h; ++y)
      for (int x = 0; x < shot.w; ++x) bars += coloured(shot.at(x, y)) ? 1 : 0;
    EXPECT_GT(bars, 50) << "no Gantt bars on the table's page";
  }

  // Page Down on the page turns on while there are pages
  if (pages > 2) {
    ::SetFocus(preview);
    click_screen(centre_of(preview));  // the focus; zooms in to 70
    press({VK_NEXT});
    EXPECT_TRUE(wait_text(label, "Page 3 of " + std::to_string(pages))) << text_of(label);
  }
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  for (int i = 0; i < 100 && ::IsWindow(dialog); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindow(dialog));
  close_and_wait(p);
}

}  // namespace
