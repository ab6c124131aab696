// The sample's histograms in the real kavra.exe: the crew page chosen in the
// explorer, the table cell's menu opened with a right click on its header and
// "Copy data to clipboard" chosen there with the keyboard put the crews' bars on
// the clipboard, dated as the program writes dates; the crew page and the page
// of cost histograms show their histogram cells, on screen and in the print
// preview's pages.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <regex>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/afx/afx_res.h"
#include "support/clipboard_text.h"
#include "support/kavra_process.h"
#include "support/program_queue.h"
#include "support/screen_input.h"
#include "support/screen_shot.h"
#include "support/tree_view.h"

namespace {

using namespace kavra_test;

// The date as the user's locale writes it in its short pattern, the
// program's date format.
std::string windows_short_date(WORD year, WORD month, WORD day) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  char text[64] = {};
  ::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, text, sizeof text);
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
    std::string line = text.substr(from, at - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  if (from < text.size()) out.push_back(text.substr(from));
  return out;
}

class KavraHistogram : public Kavra_program {
protected:
  // The sample opened, its crew page chosen in the explorer: the page's grid view.
  void open_crew_plan_page(Kavra_process& p, HWND& main, HWND& grid) {
    open_page(p, "CrewPlanPage", "page layout opened: 2 cells, 1 tables, 1 histograms", main, grid);
  }
  // The sample opened, a page layout chosen in the explorer: the page's grid view.
  void open_page(Kavra_process& p, const char* name, const char* opened, HWND& main, HWND& grid) {
    HWND client = nullptr;
    ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
    HWND frame = ::GetWindow(client, GW_CHILD);
    ASSERT_NE(frame, nullptr);
    HWND tree = tree_view_test::find_descendant(frame, "SysTreeView32");
    ASSERT_NE(tree, nullptr);
    HTREEITEM page = nullptr;
    for (const auto& [text, node] : tree_view_test::remote_nodes_below(tree, p.id(), nullptr))
      if (text == name) page = node;
    ASSERT_NE(page, nullptr) << "not listed in the explorer";
    ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(page));
    ASSERT_TRUE(wait_trace(opened)) << trace_text();
    for (int i = 0; i < 200 && !(grid = tree_view_test::find_descendant(frame, "VQXYGridView")); ++i)
      std::this_thread::sleep_for(50ms);
    ASSERT_NE(grid, nullptr);
    for (int i = 0; i < 200 && !::IsWindowVisible(grid); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(::IsWindowVisible(grid));
  }
};

// A right click on the header of the page's table opens its menu; the
// keyboard walks up to "Copy data to clipboard" and takes it: the clipboard
// holds the crews by week, a title line and a bar per run of weeks with the
// same count, the first from Monday 4 March 2024 with four crews (three at
// work and the set-up crew the sample's Basic feeds).
TEST_F(KavraHistogram, CopyDataOfTheCrewPagesTablePutsTheCrewsBarsOnTheClipboard) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, grid = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_crew_plan_page(p, main, grid));
  ::SetForegroundWindow(main);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
  const Joined_input input(main);
  ASSERT_TRUE(input.joined());
  ASSERT_TRUE(put_clipboard_text("before"));

  POINT header{60, 168};  // on the Name column's caption, under the page's histogram of 160 pixels
  ::ClientToScreen(grid, &header);
  right_click_screen(header);
  HWND menu = p.wait_window_if("#32768", [](HWND w) { return ::IsWindowVisible(w) != FALSE; }, 10s);
  ASSERT_NE(menu, nullptr) << "no menu opened\n" << trace_text();
  ASSERT_TRUE(input.taken());  // the menu's loop takes the keys
  // A table's header menu ends with "Copy data to clipboard", a separator and
  // "Setup"; from nothing chosen the up arrow starts at the last item and
  // steps over separators. (The items cannot be read from here: under Wine
  // another process's menu window answers MN_GETHMENU with nothing.)
  for (int k = 0; k < 2; ++k) press({VK_UP});
  press({VK_RETURN});

  std::string text;
  for (int i = 0; i < 200 && (text = clipboard_text()) == "before"; ++i) std::this_thread::sleep_for(50ms);
  const std::vector<std::string> l = lines_of(text);
  ASSERT_GE(l.size(), 2u) << text;
  EXPECT_EQ(l[0], "Date\tCrews");
  // three crews at work and the set-up crew the sample's Basic feeds
  EXPECT_EQ(l[1], windows_short_date(2024, 3, 4) + "\t4") << text;
  for (std::size_t i = 1; i < l.size(); ++i)
    EXPECT_EQ(std::count(l[i].begin(), l[i].end(), '\t'), 1) << "a bar: its first day and its count: " << l[i];
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

// The grid view as the display shows it, once what was drawn stopped changing.
screen_shot::Shot settled_shot(HWND window) {
  RECT shown{};
  ::GetWindowRect(window, &shown);
  screen_shot::Shot shot = screen_shot::take(shown);
  for (int i = 0; i < 20; ++i) {
    ::Sleep(200);
    screen_shot::Shot next = screen_shot::take(shown);
    const bool same = next.rgb == shot.rgb;
    shot = std::move(next);
    if (same) break;
  }
  return shot;
}

int pixels_of(const screen_shot::Shot& shot, COLORREF colour) {
  int n = 0;
  for (int y = 0; y < shot.h; ++y)
    for (int x = 0; x < shot.w; ++x) n += shot.at(x, y) == colour ? 1 : 0;
  return n;
}

// The crew page shows the crews' histogram under their table, its bars in
// the colours of their intervals; on a display (KAVRA_SHOT_OUT names the
// file) the page is kept as a picture.
TEST_F(KavraHistogram, TheCrewPageShowsTheCrewsHistogramUnderItsTable) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, grid = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_crew_plan_page(p, main, grid));
  const char* out = std::getenv("KAVRA_SHOT_OUT");
  if (out && *out) {
    const screen_shot::Shot shot = settled_shot(grid);
    ASSERT_TRUE(screen_shot::save(shot, out)) << out;
    EXPECT_GT(pixels_of(shot, 0x00C0C0), 2000) << "the bars of three and four crews show";
    EXPECT_GT(pixels_of(shot, 0x0000FF), 2000) << "the bars of seven and eight crews show";
  }
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

// The page of cost histograms: the working days by week and by location,
// each a histogram cell, the first fed its set-up day by the sample's Basic;
// kept as a picture on a display.
TEST_F(KavraHistogram, TheCostHistogramPageShowsItsTwoHistograms) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, grid = nullptr;
  ASSERT_NO_FATAL_FAILURE(
      open_page(p, "CostHistogramPage", "page layout opened: 2 cells, 0 tables, 2 histograms", main, grid));
  const char* out = std::getenv("KAVRA_SHOT_OUT");
  if (out && *out) {
    const screen_shot::Shot shot = settled_shot(grid);
    ASSERT_TRUE(screen_shot::save(shot, out)) << out;
    EXPECT_GT(pixels_of(shot, 9127187), 5000) << "the weeks' bars show";
    EXPECT_GT(pixels_of(shot, 2263842), 5000) << "the stretches' bars show";
  }
  // the sample's feed of the working days ran through the system object without a failure
  EXPECT_EQ(error_text().find("[histogram]"), std::string::npos) << error_text();
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

// File > Print Preview of each page of histograms: the preview opens on the
// first of the pages its print made, and on a display (KAVRA_SHOT_OUT names
// the crew page's picture, the cost page's is kept beside it) its paper
// shows the histograms' bars in their colours.
TEST_F(KavraHistogram, ThePrintPreviewOfAPageOfHistogramsShowsTheirBarsOnItsPages) {
  const struct Case {
    const char* page;
    const char* opened;
    COLORREF first, second;
    const char* kept;  // what is put before ".png" of the picture's name
  } cases[] = {
      {"CrewPlanPage", "page layout opened: 2 cells, 1 tables, 1 histograms", 0x00C0C0, 0x0000FF, ""},
      {"CostHistogramPage", "page layout opened: 2 cells, 0 tables, 2 histograms", 9127187, 2263842, "-cost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // each case's program writes its own trace
    ::DeleteFileA(trace.c_str());
    ::DeleteFileA(errors.c_str());
    Kavra_process p(exe, "\"" + sample + "\"", trace);
    HWND main = nullptr, grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_page(p, c.page, c.opened, main, grid));
    ::PostMessageA(main, WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    HWND preview = p.wait_window("KavraPrintPreview");
    ASSERT_NE(preview, nullptr) << trace_text();
    ASSERT_TRUE(wait_trace("page layout printed: ")) << trace_text();
    std::smatch pages;
    const std::string t = trace_text();
    ASSERT_TRUE(std::regex_search(t, pages, std::regex("page layout printed: ([0-9]+) pages\r?\n"))) << t;
    EXPECT_GE(std::stoi(pages[1].str()), 1);
    char title[256] = {};
    ::GetWindowTextA(preview, title, sizeof title);
    EXPECT_TRUE(std::string(title).ends_with(" - Print Preview - Page 1 of " + pages[1].str())) << title;
    const char* out = std::getenv("KAVRA_SHOT_OUT");
    if (out && *out) {
      const screen_shot::Shot shot = settled_shot(preview);
      std::string file = out;
      if (file.size() > 4) file.insert(file.size() - 4, c.kept);
      ASSERT_TRUE(screen_shot::save(shot, file)) << file;
      // the paper is the page scaled to the window: the bars keep their colours
      EXPECT_GT(pixels_of(shot, c.first), 200) << "the first histogram's bars on the paper";
      EXPECT_GT(pixels_of(shot, c.second), 200) << "the second colour's bars on the paper";
    }
    ::PostMessageA(preview, WM_KEYDOWN, VK_ESCAPE, 0);
    for (int i = 0; i < 100 && ::IsWindow(preview); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(::IsWindow(preview));
    EXPECT_TRUE(::IsWindowVisible(grid));
    EXPECT_EQ(error_text().find("[histogram]"), std::string::npos) << error_text();
    close_and_wait(p);
  }
}

}  // namespace
