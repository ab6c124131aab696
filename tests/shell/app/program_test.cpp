// Drives the real kavra.exe: starts it, reads its trace and its windows, sends it
// commands and closes it. Every wait is bounded.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "support/kavra_process.h"
#include "support/list_view_text.h"
#include "support/program_queue.h"
#include "support/screen_input.h"
#include "support/status_bar_text.h"
#include "support/tree_view.h"

#include "shell/resources/resource.h"

namespace {

using namespace kavra_test;
using status_bar_test::remote_pane_text;

// The program on the sample: `code` run with /e must end it with status 0 and
// never stop (each check of the code names an unknown item when it fails).
class KavraProgram : public Kavra_program {
protected:
  void expect_sample_runs(const std::string& code) {
    Kavra_process p(exe, "\"" + sample + "\" /e \"" + code + "\" /q", trace, errors);
    ASSERT_TRUE(p.started());
    EXPECT_EQ(p.wait_exit(20s), 0) << trace_text() << error_text();
    EXPECT_EQ(trace_text().find("the code stopped"), std::string::npos) << trace_text();
  }
  // File > Print Preview once the table is painted: the preview's window.
  void open_preview(Kavra_process& p, HWND& preview) {
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(wait_trace("table painted")) << trace_text();
    HWND main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    ::PostMessageA(main, WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    // shown, its bar made and the first page's number on it
    preview = p.wait_window_if("KavraPrintPreview", [](HWND w) {
      char page[64] = {};
      const HWND label = ::FindWindowExA(w, nullptr, "Static", nullptr);
      return ::IsWindowVisible(w) && ::FindWindowExA(w, nullptr, "Button", "&Close") && label &&
             ::GetWindowTextA(label, page, sizeof page) > 0;
    });
    ASSERT_NE(preview, nullptr) << trace_text();
  }
};

// True when the trace shows that start-up step ran, whatever its number.
bool traced_step(const std::string& trace, const std::string& step) {
  return std::regex_search(trace, std::regex("(^|\\n)step [0-9]+ " + step + "(\\n|$)"));
}

TEST_F(KavraProgram, StartsWithNoFile) {
  Kavra_process p(exe, "", trace);
  ASSERT_TRUE(p.started());
  cancel_start_sheet(p);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  const std::string t = trace_text();
  EXPECT_NE(t.find("Kavra20.vsr result 100"), std::string::npos) << t;
  EXPECT_NE(t.find("start sheet: shown"), std::string::npos) << t;
  EXPECT_TRUE(traced_step(t, "exception_filter")) << t;  // the last step ran
  EXPECT_NE(p.find_window("ruDiruzMainWndClass"), nullptr);
  // the idle order, as the program recorded its first pass
  ASSERT_TRUE(wait_trace("idle:")) << trace_text();
  const std::string idle = trace_text().substr(trace_text().find("idle:"));
  const std::string first = idle.substr(0, idle.find('\n'));
  EXPECT_EQ(first, "idle: assistance tooltips mfc_idle platform_doc_idle") << first;
  close_and_wait(p);
}

TEST_F(KavraProgram, StartsWithSampleProject) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  const std::string t = trace_text();
  EXPECT_NE(t.find("document initialised: sample.vsp"), std::string::npos) << t;
  EXPECT_NE(t.find("sample.vsp ok"), std::string::npos) << t;
  EXPECT_EQ(t.find("start sheet: shown"), std::string::npos) << t;
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  char title[256] = {};
  ::GetWindowTextA(main, title, sizeof title);
  // the project's application name is the product's, named once
  EXPECT_STREQ(title, "Kavra 10.1 ");
  ASSERT_TRUE(wait_trace("idle:")) << trace_text();
  const std::string idle = trace_text().substr(trace_text().find("idle:"));
  EXPECT_EQ(idle.substr(0, idle.find('\n')),
            "idle: assistance draw_areas tooltips frame_idle focus doc_idle timers sensors late_idle mfc_idle "
            "platform_doc_idle");
  close_and_wait(p);
}

// With nothing to do the message loop waits: a few idle seconds with the sample
// open cost the program next to no processor time (a loop that polled for work
// used about 40 % of a core).
TEST_F(KavraProgram, IdleWithAProjectOpenUsesNoProcessorTime) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(wait_trace("table painted")) << trace_text();
  ASSERT_TRUE(wait_trace("idle:")) << trace_text();
  std::this_thread::sleep_for(1s);  // the start-up's last messages
  const auto before = p.cpu_time();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(3s);
  const auto used = p.cpu_time() - before;
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_GE(before.count(), 0);
  EXPECT_LT(used.count() * 100, took.count() * 3)
      << used.count() << " ms of processor time in " << took.count() << " ms idle";
  close_and_wait(p);
}

TEST_F(KavraProgram, SaveFromTheMenuAndReopen) {
  const std::string project = dir + "\\plan.vsp";
  ASSERT_TRUE(::CopyFileA(sample.c_str(), project.c_str(), FALSE));
  {
    Kavra_process p(exe, "\"" + project + "\"", trace);
    ASSERT_TRUE(wait_trace("started")) << trace_text();
    HWND main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    ::PostMessageA(main, WM_COMMAND, ID_FILE_SAVE, 0);
    EXPECT_TRUE(wait_trace("save: " + project + " ok")) << trace_text();
    close_and_wait(p);
  }
  EXPECT_NE(::GetFileAttributesA((dir + "\\plan.vsw").c_str()), INVALID_FILE_ATTRIBUTES);
  ::DeleteFileA(trace.c_str());
  Kavra_process again(exe, "\"" + project + "\" /q", trace);
  EXPECT_EQ(again.wait_exit(20s), 0) << trace_text();
  EXPECT_NE(trace_text().find("plan.vsp ok"), std::string::npos) << trace_text();
}

// File > Print Preview lays the project window's activity table out in pages
// and shows them; Escape closes the preview and the program goes on.
TEST_F(KavraProgram, PrintPreviewFromTheMenuShowsTheTablesPages) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND preview = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_preview(p, preview));
  char title[256] = {};
  ::GetWindowTextA(preview, title, sizeof title);
  EXPECT_TRUE(std::regex_search(title, std::regex(" - Print Preview - Page 1 of [1-9][0-9]*$"))) << title;
  ::PostMessageA(preview, WM_KEYDOWN, VK_ESCAPE, 0);
  for (int i = 0; i < 100 && ::IsWindow(preview); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindow(preview));
  EXPECT_EQ(p.find_window("KavraPrintPreview"), nullptr);
  close_and_wait(p);
}

// The mouse over the table's Gantt column shows the date and time under it and
// the point in the status bar's second pane; over a text column the position
// goes from the pane again.
TEST_F(KavraProgram, TheMouseOverTheGanttColumnShowsItsPositionInTheStatusBar) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(wait_trace("table painted")) << trace_text();
  ASSERT_TRUE(wait_trace("idle:")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  HWND bar = tree_view_test::find_descendant(main, "msctls_statusbar32");
  HWND table = tree_view_test::find_descendant(main, "SpreadsheetWndClass");
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(table, nullptr);
  // the pane may hold the message line, which the flat status bar moves there
  const std::regex position(R"([0-9]{2}\.[0-9]{2}\.[0-9]{2} [0-9]{2}:[0-9]{2},    \(-?[0-9]+,-?[0-9]+\))");
  EXPECT_FALSE(std::regex_match(remote_pane_text(bar, p.id(), 1), position));
  RECT client{};
  ::GetClientRect(table, &client);
  const int y = (client.top + client.bottom) / 2;
  const auto key = [&](WPARAM vk) {
    ::SendMessageA(table, WM_KEYDOWN, vk, 0);
    ::SendMessageA(table, WM_KEYUP, vk, 0);
  };
  // the chart, the last column, may lie past a narrow window's right edge:
  // End brings it into view
  key(VK_END);
  // from the right edge leftwards until the pointer is over the chart
  std::string shown;
  for (int x = client.right - 30; x > 0 && !std::regex_match(shown, position); x -= 20) {
    ::SendMessageA(table, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    shown = remote_pane_text(bar, p.id(), 1);
  }
  EXPECT_TRUE(std::regex_match(shown, position)) << "'" << shown << "'";
  key(VK_HOME);  // the first, a text column, back in view (the columns may glide there)
  std::string after;
  EXPECT_TRUE(wait_until([&] {
    ::SendMessageA(table, WM_MOUSEMOVE, 0, MAKELPARAM(3, y));
    after = remote_pane_text(bar, p.id(), 1);
    return !std::regex_match(after, position);
  })) << "'" << after << "'";
  close_and_wait(p);
}

// The project's window opens inside the MDI client, beside the docked panel:
// its caption and its caption buttons are in view.
TEST_F(KavraProgram, TheDocumentWindowOpensInsideTheClientAreaBesideThePanel) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(wait_trace("table painted")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  HWND client = tree_view_test::find_descendant(main, "MDIClient");
  ASSERT_NE(client, nullptr);
  HWND child = ::GetWindow(client, GW_CHILD);
  ASSERT_NE(child, nullptr);
  RECT room{}, placed{};
  ASSERT_TRUE(::GetClientRect(client, &room));
  ASSERT_TRUE(::GetWindowRect(child, &placed));
  ::MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_GE(placed.left, room.left);
  EXPECT_GE(placed.top, room.top);
  EXPECT_LE(placed.right, room.right);
  EXPECT_LE(placed.bottom, room.bottom);
  EXPECT_GT(placed.right - placed.left, (room.right - room.left) / 2);
  close_and_wait(p);
}

// The shown window of the process, other than `main`, that holds `child`.
HWND top_window_holding(DWORD pid, HWND main, HWND child) {
  struct Search {
    DWORD pid;
    HWND main, child, found;
  } s{pid, main, child, nullptr};
  ::EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(w, &owner);
        if (owner != s->pid || w == s->main || !::IsWindowVisible(w) || !::IsChild(w, s->child)) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

bool holds_within(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::string value_in(const std::vector<std::pair<std::string, std::string>>& rows, const std::string& name) {
  for (const auto& [property, value] : rows)
    if (property == name) return value;
  return "(none)";
}

// View > Planning panel hides the docked panel and shows it again as a floating
// window as wide as it was docked, its page laid out inside it with the project's
// values; its close box hides it and the menu brings it back alike. When the
// project's window closes the panel lets the project go, and a project opened
// after fills it again.
TEST_F(KavraProgram, ThePlanningPanelShownAgainComesBackAtItsDockedWidthAndLetsAClosedProjectGo) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
  // the docked panel's page
  const auto docked_list = [main] {
    HWND panel = nullptr;
    for (HWND bar = ::FindWindowExA(main, nullptr, nullptr, nullptr); bar && !panel;
         bar = ::FindWindowExA(main, bar, nullptr, nullptr))
      panel = ::FindWindowExA(bar, nullptr, nullptr, "Planning");
    return panel ? tree_view_test::find_descendant(panel, "SysListView32") : nullptr;
  };
  HWND list = docked_list();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(holds_within([&] { return ::IsWindowVisible(list) != FALSE; }));
  RECT docked{};
  ::GetWindowRect(list, &docked);
  const auto rows = [&] { return list_view_test::remote_rows(list, p.id()); };
  ASSERT_EQ(value_in(rows(), "Type"), "Project");
  const std::string project_name = value_in(rows(), "Name");

  ::PostMessageA(main, WM_COMMAND, ID_USER_BAR_FIRST, 0);
  ASSERT_TRUE(holds_within([&] { return !::IsWindowVisible(list); })) << "the first command hides the panel";
  const auto shown_again = [&](HWND& window) {
    ::PostMessageA(main, WM_COMMAND, ID_USER_BAR_FIRST, 0);
    ASSERT_TRUE(holds_within([&] { return (window = top_window_holding(p.id(), main, list)) != nullptr; }));
    ASSERT_TRUE(holds_within([&] { return ::IsWindowVisible(list) != FALSE; }));
    RECT inside{}, shown{};
    ::GetClientRect(window, &inside);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&inside), 2);
    ::GetWindowRect(list, &shown);
    EXPECT_GE(shown.left, inside.left);
    EXPECT_GE(shown.top, inside.top);
    EXPECT_LE(shown.right, inside.right) << "the page runs past the window's edge";
    EXPECT_LE(shown.bottom, inside.bottom) << "the page runs past the window's edge";
    EXPECT_EQ(shown.right - shown.left, docked.right - docked.left);
    EXPECT_GT(shown.bottom - shown.top, (docked.bottom - docked.top) / 2);
    EXPECT_EQ(value_in(rows(), "Name"), project_name);
  };
  HWND floating = nullptr;
  ASSERT_NO_FATAL_FAILURE(shown_again(floating));
  ::PostMessageA(floating, WM_SYSCOMMAND, SC_CLOSE, 0);  // its close box
  ASSERT_TRUE(holds_within([&] { return !::IsWindowVisible(floating); })) << "the close box does nothing";
  HWND again = nullptr;
  ASSERT_NO_FATAL_FAILURE(shown_again(again));

  ::PostMessageA(::GetWindow(client, GW_CHILD), WM_CLOSE, 0, 0);
  ASSERT_TRUE(wait_trace("document closed: no frame left")) << trace_text();
  EXPECT_TRUE(holds_within([&] { return !::IsWindowVisible(list); }));
  EXPECT_TRUE(rows().empty()) << "the closed project's values stay: " << ::testing::PrintToString(rows());
  ::PostMessageA(main, WM_COMMAND, ID_FILE_MRU_FILE1, 0);
  ASSERT_TRUE(wait_trace("open: " + sample + " ok")) << trace_text();
  // the project's bars are made again; the panel takes its item at an idle pass
  EXPECT_TRUE(holds_within([&] {
    ::PostMessageA(main, WM_NULL, 0, 0);
    list = docked_list();
    return list && ::IsWindowVisible(list) && value_in(rows(), "Name") == project_name;
  })) << ::testing::PrintToString(rows());
  close_and_wait(p);
}

// The preview's keys and wheel turn its pages within the first and the last;
// its close box closes it and the program goes on.
TEST_F(KavraProgram, PrintPreviewPagesTurnByKeysAndWheelAndItsCloseBoxClosesIt) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND preview = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_preview(p, preview));
  const auto title = [&] {
    char text[256] = {};
    ::GetWindowTextA(preview, text, sizeof text);
    return std::string(text);
  };
  std::smatch m;
  const std::string first = title();
  ASSERT_TRUE(std::regex_search(first, m, std::regex(" - Print Preview - Page 1 of ([1-9][0-9]*)$"))) << first;
  const int pages = std::stoi(m[1].str());
  const auto page_is = [&](int page) {
    return title().ends_with(" - Print Preview - Page " + std::to_string(page) + " of " + std::to_string(pages));
  };
  const auto key = [&](WPARAM vk) { ::SendMessageA(preview, WM_KEYDOWN, vk, 0); };
  const auto wheel = [&](int delta) {
    ::SendMessageA(preview, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0);
  };
  key(VK_PRIOR);
  EXPECT_TRUE(page_is(1)) << title();
  key(VK_END);
  EXPECT_TRUE(page_is(pages)) << title();
  key(VK_NEXT);
  wheel(-WHEEL_DELTA);
  EXPECT_TRUE(page_is(pages)) << title();
  key(VK_HOME);
  EXPECT_TRUE(page_is(1)) << title();
  if (pages > 1) {
    wheel(-WHEEL_DELTA);
    EXPECT_TRUE(page_is(2)) << title();
    wheel(WHEEL_DELTA);
    EXPECT_TRUE(page_is(1)) << title();
  }
  ::PostMessageA(preview, WM_SYSCOMMAND, SC_CLOSE, 0);
  for (int i = 0; i < 100 && ::IsWindow(preview); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindow(preview));
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

// The preview's bar as the user meets it: the page count beside the buttons,
// Next Page and Prev Page turn the pages by mouse clicks within the first and
// the last, Zoom In and Zoom Out, Two Page and One Page, and Close closes it
// with the program going on.
TEST_F(KavraProgram, PrintPreviewBarTurnsPagesZoomsAndClosesByClicks) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND preview = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_preview(p, preview));
  const auto button = [&](const char* text) { return ::FindWindowExA(preview, nullptr, "Button", text); };
  HWND next = button("&Next Page"), prev = button("Pre&v Page"), zoom_in = button("Zoom &In"),
       zoom_out = button("Zoom &Out"), close = button("&Close");
  ASSERT_NE(button("&Print..."), nullptr);
  ASSERT_TRUE(next && prev && zoom_in && zoom_out && close);
  HWND label = ::FindWindowExA(preview, nullptr, "Static", nullptr);
  ASSERT_NE(label, nullptr);
  const auto text_of = [](HWND w) {
    char text[128] = {};
    ::GetWindowTextA(w, text, sizeof text);
    return std::string(text);
  };
  std::smatch m;
  const std::string first = text_of(label);
  ASSERT_TRUE(std::regex_match(first, m, std::regex("Page 1 of ([1-9][0-9]*)"))) << "'" << first << "'";
  const int pages = std::stoi(m[1].str());
  // the whole table across its Gantt column takes more than one page
  ASSERT_GE(pages, 2);
  const auto click = [&](HWND w) {
    ::SetForegroundWindow(preview);
    RECT r{};
    ::GetWindowRect(w, &r);
    click_screen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  };
  const auto wait_until = [](auto done) {
    for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(25ms);
    return done();
  };
  const auto on_page = [&](int page) {
    return wait_until(
        [&] { return text_of(label) == "Page " + std::to_string(page) + " of " + std::to_string(pages); });
  };
  EXPECT_FALSE(::IsWindowEnabled(prev));
  EXPECT_FALSE(::IsWindowEnabled(zoom_out));
  click(next);
  EXPECT_TRUE(on_page(2)) << text_of(label);
  EXPECT_TRUE(::IsWindowEnabled(prev));
  EXPECT_TRUE(text_of(preview).ends_with(" - Print Preview - Page 2 of " + std::to_string(pages))) << text_of(preview);
  for (int page = 3; page <= pages; ++page) {
    click(next);
    ASSERT_TRUE(on_page(page)) << text_of(label);
  }
  EXPECT_TRUE(wait_until([&] { return !::IsWindowEnabled(next); }));
  click(prev);
  EXPECT_TRUE(on_page(pages - 1)) << text_of(label);
  click(zoom_in);
  EXPECT_TRUE(wait_until([&] { return ::IsWindowEnabled(zoom_out) != FALSE; }));
  click(zoom_out);
  EXPECT_TRUE(wait_until([&] { return !::IsWindowEnabled(zoom_out); }));
  EXPECT_TRUE(on_page(pages - 1)) << text_of(label);
  // two pages side by side, and back to one
  HWND two = button("&Two Page");
  ASSERT_NE(two, nullptr);
  click(two);
  const std::string both =
      "Pages " + std::to_string(pages - 1) + "-" + std::to_string(pages) + " of " + std::to_string(pages);
  EXPECT_TRUE(wait_until([&] { return text_of(label) == both; })) << text_of(label);
  EXPECT_EQ(text_of(two), "&One Page");
  click(two);
  EXPECT_TRUE(on_page(pages - 1)) << text_of(label);
  EXPECT_EQ(text_of(two), "&Two Page");
  click(close);
  EXPECT_TRUE(wait_until([&] { return !::IsWindow(preview); }));
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

// Print on the preview's bar closes the preview and goes on as File > Print:
// the print dialog, or without a printer the message that there is none.
TEST_F(KavraProgram, PrintOnThePreviewsBarClosesItAndPrintsAsTheMenuDoes) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND preview = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_preview(p, preview));
  HWND print = ::FindWindowExA(preview, nullptr, "Button", "&Print...");
  ASSERT_NE(print, nullptr);
  ASSERT_TRUE(::IsWindowEnabled(print));
  ::SetForegroundWindow(preview);
  RECT r{};
  ::GetWindowRect(print, &r);
  click_screen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  HWND dialog = p.wait_window_if("#32770", [](HWND w) { return ::IsWindowVisible(w) != FALSE; });
  ASSERT_NE(dialog, nullptr) << trace_text();
  EXPECT_FALSE(::IsWindow(preview));
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  for (int i = 0; i < 200 && ::IsWindow(dialog); ++i) std::this_thread::sleep_for(25ms);
  EXPECT_FALSE(::IsWindow(dialog));
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

TEST_F(KavraProgram, HeadlessSaveAsAndQuit) {
  const std::string out = dir + "\\copy.vsp";
  Kavra_process p(exe, "/password hush-123 \"" + sample + "\" /sa \"" + out + "\" /q", trace);
  ASSERT_TRUE(p.started());
  EXPECT_EQ(p.wait_exit(20s), 0) << trace_text();
  EXPECT_NE(::GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES) << trace_text();
  const std::string t = trace_text();
  EXPECT_NE(t.find("save as: " + out + " ok"), std::string::npos) << t;
  EXPECT_EQ(t.find("hush-123"), std::string::npos) << "the password reached the trace";
  ::DeleteFileA(trace.c_str());
  Kavra_process reopen(exe, "\"" + out + "\" /q", trace);
  EXPECT_EQ(reopen.wait_exit(20s), 0) << trace_text();
  EXPECT_NE(trace_text().find("copy.vsp ok"), std::string::npos) << trace_text();
}

TEST_F(KavraProgram, DamagedProjectIsReportedAndTheProgramStays) {
  const std::string broken = dir + "\\broken.vsp";
  {
    std::ofstream f(broken, std::ios::binary);
    f << "this is not a store file at all";
  }
  Kavra_process p(exe, "\"" + broken + "\"", trace);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(wait_trace("message: broken.vsp could not be opened")) << trace_text();
  HWND box = nullptr;
  for (int i = 0; i < 200 && !box; ++i) {
    box = p.find_window("#32770");
    if (!box) std::this_thread::sleep_for(50ms);
  }
  ASSERT_NE(box, nullptr);
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  // nothing was opened: the start sheet offers what to do instead
  cancel_start_sheet(p);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

}  // namespace

// The file named first is opened although a switch's value ends the line; the
// Basic code of /e runs in the project before the save, and the saved copy
// carries its change.
TEST_F(KavraProgram, BasicCodeFromTheCommandLineChangesTheSavedProject) {
  const std::string out = dir + "\\renamed.vsp";
  Kavra_process p(exe, "\"" + sample + "\" /e \"WorkWeek.Name = \\\"Renamed week\\\"\" /q /sa \"" + out + "\"", trace);
  ASSERT_TRUE(p.started());
  EXPECT_EQ(p.wait_exit(20s), 0) << trace_text();
  EXPECT_NE(trace_text().find("sample.vsp ok"), std::string::npos) << trace_text();
  EXPECT_EQ(trace_text().find("the code stopped"), std::string::npos) << trace_text();
  EXPECT_NE(trace_text().find("save as: " + out + " ok"), std::string::npos) << trace_text();
  ::DeleteFileA(trace.c_str());
  // the check fails on purpose, naming an unknown item, only when the name was kept
  Kavra_process reopen(
      exe, "\"" + out + "\" /e \"If WorkWeek.Name = \\\"Renamed week\\\" Then x = RenameSeen.Name\" /q", trace);
  EXPECT_EQ(reopen.wait_exit(20s), 3) << trace_text();
  EXPECT_NE(trace_text().find("application name: Kavra 10.1"), std::string::npos) << trace_text();
  const std::string t = trace_text();
  EXPECT_NE(t.find("the code stopped"), std::string::npos) << t;
  EXPECT_NE(t.find("RenameSeen"), std::string::npos) << t;
}

// The code that fails stops, the later steps still run, and the exit status says
// the batch failed, with one last line naming why.
TEST_F(KavraProgram, BasicErrorFromTheCommandLineStopsOnlyThatCode) {
  const std::string out = dir + "\\after-error.vsp";
  Kavra_process p(exe, "\"" + sample + "\" /e \"x = NoSuchItem.Name\" /sa \"" + out + "\" /q", trace, errors);
  ASSERT_TRUE(p.started());
  EXPECT_EQ(p.wait_exit(20s), 3) << trace_text();
  EXPECT_NE(trace_text().find("batch: the code stopped:"), std::string::npos) << trace_text();
  EXPECT_NE(trace_text().find("save as: " + out + " ok"), std::string::npos) << trace_text();
  const std::string e = error_text();
  ASSERT_FALSE(e.empty());
  const std::string last = e.substr(e.rfind('\n', e.size() - 2) + 1);
  EXPECT_NE(last.find("failed: the Basic code stopped"), std::string::npos) << e;
  EXPECT_NE(last.find("NoSuchItem"), std::string::npos) << e;
}

// Basic's "gui" measures the explorer's active page of the open project (its
// activity table) and finds the table's presentation on screen; each check
// fails on purpose, naming an unknown item, when it does not hold.
TEST_F(KavraProgram, GuiReachesThePageAndThePresentationOnScreen) {
  const std::string code =
      "If gui.GetMainPageWidth() <= 0 Then x = NoPageWidth.Name\n"
      "If gui.GetMainPageHeight() <= 0 Then x = NoPageHeight.Name\n"
      "Set p = gui.GetActivePresentation()\n"
      "If p Is Nothing Then x = NoPresentation.Name\n"
      "If InStr(gui.DescribeActivePresentations(), p.GetSignatureString()) = 0 Then x = NotDescribed.Name\n"
      "If gui.FindActivePresentation(p.GetSignature()) Is Nothing Then x = NotFound.Name\n"
      "If Len(p.ExportToString()) = 0 Then x = NoText.Name";
  expect_sample_runs(code);
}

// Basic opens and closes the rows of the table on screen, keeps single
// items' expand state, reads its tree definition and takes its own contents
// out; each check fails on purpose, naming an unknown item, when it does not hold.
TEST_F(KavraProgram, BasicExpandsCollapsesAndEmptiesThePresentationOnScreen) {
  const std::string code =
      "Set p = gui.GetActivePresentation()\n"
      "If p Is Nothing Then x = NoPresentation.Name\n"
      "n = Len(p.ExportToString())\n"
      "p.CollapseAll\n"
      "If Len(p.ExportToString()) >= n Then x = NotCollapsed.Name\n"
      "p.ExpandAll\n"
      "If Len(p.ExportToString()) <> n Then x = NotExpanded.Name\n"
      "p.SetItemExpanded A11, True\n"
      "If p.IsItemExpanded(A11) <> 1 Then x = NotRecorded.Name\n"
      "Set t = p.GetTreeDefinition()\n"
      "If t Is Nothing Then x = NoTreeDefinition.Name\n"
      "If t.LevelCount < 1 Then x = NoGroupLevel.Name\n"
      "p.RemoveCurrentContents\n"
      "p.RefreshAndSelect A11";
  expect_sample_runs(code);
}

// The root item goes into the settings of the presentation on screen, and
// the rows' attributes are read through Basic.
TEST_F(KavraProgram, BasicSetsTheRootItemAndReadsTheRowAttributesOnScreen) {
  const std::string code =
      "Set p = gui.GetActivePresentation()\n"
      "If p Is Nothing Then x = NoPresentation.Name\n"
      "p.SetRootItem Road\n"
      "Set s = p.GetGeneralSettings()\n"
      "If Len(s.GetExpression(14)) = 0 Then x = NoRootItemId.Name\n"
      "If Len(s.GetExpression(15)) = 0 Then x = NoRootItemTypeId.Name\n"
      "If p.SetGeneralSettings(s) <> 1 Then x = SettingsNotTaken.Name\n"
      "Set a = p.GetGridRowAttributesSet()\n"
      "If a Is Nothing Then x = NoRowAttributes.Name\n"
      "If a.GetRowHeight(A11) <> 0 Then x = UnexpectedRowHeight.Name";
  expect_sample_runs(code);
}

// A script makes and fills a path of items and asks the table on screen to
// open it; the sample's top rows are the groups of its locations, so an
// activity alone is not found there and the rows stay as they were.
TEST_F(KavraProgram, BasicMakesAnItemsPathAndTheTableOnScreenLooksForIt) {
  const std::string code =
      "Set p = gui.GetActivePresentation()\n"
      "If p Is Nothing Then x = NoPresentation.Name\n"
      "Set path = New ItemsPath\n"
      "path.Add A11\n"
      "If path.Count <> 1 Then x = NotAdded.Name\n"
      "If Not (path(1) Is A11) Then x = WrongElement.Name\n"
      "p.CollapseAll\n"
      "n = Len(p.ExportToString())\n"
      "p.ExpandAndSelect path\n"
      "If Len(p.ExportToString()) <> n Then x = RowsChanged.Name";
  expect_sample_runs(code);
}

// A path of a location and one of its activities is found on screen: the
// location's closed group opens and shows the activity.
TEST_F(KavraProgram, BasicOpensTheGroupOfALocationOnScreenToTheActivityOfAPath) {
  const std::string code =
      "Set p = gui.GetActivePresentation()\n"
      "If p Is Nothing Then x = NoPresentation.Name\n"
      "p.CollapseAll\n"
      "n = Len(p.ExportToString())\n"
      "If InStr(p.ExportToString(), A22.Name) > 0 Then x = NotCollapsed.Name\n"
      "Set path = New ItemsPath\n"
      "path.Add L2\n"
      "path.Add A22\n"
      "p.ExpandAndSelect path\n"
      "If Len(p.ExportToString()) <= n Then x = GroupNotOpened.Name\n"
      "If InStr(p.ExportToString(), A22.Name) = 0 Then x = ActivityNotShown.Name\n"
      "If InStr(p.ExportToString(), A12.Name) > 0 Then x = OtherGroupOpened.Name";
  expect_sample_runs(code);
}

TEST_F(KavraProgram, NamedFileBeforeThePasswordAsLastArgumentIsOpened) {
  Kavra_process p(exe, "\"" + sample + "\" /password hush-456", trace);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  const std::string t = trace_text();
  EXPECT_NE(t.find("sample.vsp ok"), std::string::npos) << t;
  EXPECT_EQ(t.find("start sheet: shown"), std::string::npos) << t;
  EXPECT_EQ(t.find("hush-456"), std::string::npos) << "the password reached the trace";
  close_and_wait(p);
  EXPECT_NE(trace_text().find("document close: shut-down"), std::string::npos) << trace_text();
}
