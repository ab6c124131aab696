#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <winspool.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "assistance/asr_assistance_messages.h"
#include "assistance/centre/user_assistance_center.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/win/printer_commander.h"
#include "reports/print_file_wait.h"
#include "reports/report_graphics.h"
#include "reports/win/mfc_printer_commander.h"
#include "reports/win/page_no_select_dialog.h"
#include "reports/win/raport_preview_ctrl.h"
#include "reports/win/report_cell_dialog.h"
#include "reports/win/layout_sizes_store.h"
#include "reports/kept_layout.h"
#include "reports/win/report_layout_dialog.h"
#include "reports/win/report_preview_dialog.h"
#include "reports/win/report_print.h"
#include "platform/rp_engine/rp_text_paper.h"
#include "support/screen_input.h"
#include "support/screen_shot.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/clipboard_text.h"

namespace {

using namespace std::chrono_literals;

const char* const twelve_pages =
    "KVREPORT 1\ntitle \"Test plan\"\npaper 21000 29700\n"
    "page\n frame 1000 1000 19000 27700 width 40\n text 2000 3000 17000 2000 size 1200 bold center \"Test plan\"\n"
    " graphic 2000 8000 17000 8000 number 4242\nend page\n"
    "page repeat 11\n text 2000 2000 17000 1000 size 800 \"Page {page} of {pages}\"\n"
    " frame 2000 4000 17000 20000 width 100\nend page\nend report\n";

// Waits for a condition, pumping nothing (the dialog runs in another thread).
bool wait_for(const std::function<bool()>& ready, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Waits for a condition that input to `window` brings about, then for the
// window's thread to finish the message it met it in (a message sent from
// here waits for that): what the test reads next is what the input left, not
// the thread halfway through it.
bool wait_handled(HWND window, const std::function<bool()>& ready) {
  if (!wait_for(ready)) return false;
  DWORD_PTR answer = 0;
  return ::SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer) != 0;
}

std::string window_text(HWND w) {
  char text[256] = {};
  ::GetWindowTextA(w, text, sizeof text);
  return text;
}

POINT centre_of(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// What a window's client area shows, through its window DC.
screen_shot::Shot window_shot(HWND w) {
  RECT r{};
  ::GetClientRect(w, &r);
  screen_shot::Shot s;
  s.w = r.right;
  s.h = r.bottom;
  HDC dc = ::GetDC(w);
  HDC memory = ::CreateCompatibleDC(dc);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = s.w;
  bi.bmiHeader.biHeight = -s.h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, s.w, s.h, dc, 0, 0, SRCCOPY);
  ::GdiFlush();
  const auto* bgra = static_cast<const unsigned char*>(bits);
  s.rgb.resize(static_cast<std::size_t>(s.w) * s.h * 3);
  for (std::size_t i = 0, n = static_cast<std::size_t>(s.w) * s.h; i < n; ++i) {
    s.rgb[i * 3] = bgra[i * 4 + 2];
    s.rgb[i * 3 + 1] = bgra[i * 4 + 1];
    s.rgb[i * 3 + 2] = bgra[i * 4];
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(w, dc);
  return s;
}

// A dialog over a report file in a thread of its own; the test drives it
// with the mouse and the keys as a user does.
template <class Dialog>
class Running_dialog {
public:
  explicit Running_dialog(std::string file) : m_file(std::move(file)) {
    m_thread = std::thread([this] {
      m_thread_id = ::GetCurrentThreadId();
      Dialog dialog;
      std::string error;
      m_opened = dialog.OpenReport(m_file, error);
      m_error = error;
      m_dialog.store(&dialog);
      if (m_opened) dialog.DoModal();
      m_dialog.store(nullptr);
      m_done = true;
    });
    wait_for([this] { return m_done || (m_dialog.load() && m_dialog.load()->m_hWnd &&
                                        ::IsWindowVisible(m_dialog.load()->m_hWnd)); });
  }
  // Every window the dialog's thread shows is cancelled, inner ones first.
  ~Running_dialog() {
    while (!m_done) {
      ::EnumThreadWindows(
          m_thread_id,
          [](HWND w, LPARAM) {
            if (::IsWindowVisible(w) && ::IsWindowEnabled(w)) ::PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
            return TRUE;
          },
          0);
      std::this_thread::sleep_for(50ms);
    }
    m_thread.join();
  }
  [[nodiscard]] HWND hwnd() const {
    Dialog* d = m_dialog.load();
    return d ? d->m_hWnd : nullptr;
  }
  [[nodiscard]] HWND item(int id) const { return ::GetDlgItem(hwnd(), id); }
  [[nodiscard]] std::string page_label() const { return window_text(item(CReportPreviewDialog::page_label_id)); }
  [[nodiscard]] std::string zoom_label() const { return window_text(item(CReportPreviewDialog::zoom_label_id)); }
  [[nodiscard]] Dialog* dialog() const { return m_dialog.load(); }
  std::atomic<bool> m_done{false};
  bool m_opened = false;
  std::string m_error;

private:
  std::string m_file;
  std::atomic<Dialog*> m_dialog{nullptr};
  std::atomic<DWORD> m_thread_id{0};
  std::thread m_thread;
};

TEST(ReportPreviewWin, TurnsPagesAndZoomsWithTheMouseAndKeys) {
  Temp_folder folder("report_preview_win");
  const std::string file = folder.file("plan.kvr");
  write_file(file, twelve_pages);
  Running_dialog<CReportPreviewDialog> preview(file);
  ASSERT_TRUE(preview.m_opened) << preview.m_error;
  ASSERT_TRUE(preview.hwnd());
  EXPECT_EQ(window_text(preview.hwnd()), "Report Preview - Test plan");
  HWND control = preview.item(CReportPreviewDialog::preview_id);
  char cls[64] = {};
  ::GetClassNameA(control, cls, sizeof cls);
  EXPECT_STREQ(cls, "VQRaportPreviewCtrl");
  EXPECT_EQ(preview.page_label(), "Page 1 of 12");
  EXPECT_EQ(preview.zoom_label(), "100%");
  // Previous is off on the first page
  EXPECT_FALSE(::IsWindowEnabled(preview.item(CReportPreviewDialog::previous_id)));

  kavra_test::click_screen(centre_of(preview.item(CReportPreviewDialog::next_id)));
  EXPECT_TRUE(wait_for([&] { return preview.page_label() == "Page 2 of 12"; })) << preview.page_label();
  // a left click on the page zooms in, a right click out
  const auto t0 = std::chrono::steady_clock::now();
  kavra_test::click_screen(centre_of(control));
  EXPECT_TRUE(wait_for([&] { return preview.zoom_label() == "110%"; })) << preview.zoom_label();
  kavra_test::right_click_screen(centre_of(control));
  EXPECT_TRUE(wait_for([&] { return preview.zoom_label() == "100%"; })) << preview.zoom_label();
  (void)t0;
  // Page Down on the focused page turns it; Z sets the zoom back to 100
  ::SetForegroundWindow(preview.hwnd());
  kavra_test::click_screen(centre_of(control));
  EXPECT_TRUE(wait_for([&] { return preview.zoom_label() == "110%"; }));
  kavra_test::press({VK_NEXT});
  EXPECT_TRUE(wait_for([&] { return preview.page_label() == "Page 3 of 12"; })) << preview.page_label();
  kavra_test::press({'Z'});
  EXPECT_TRUE(wait_for([&] { return preview.zoom_label() == "100%"; })) << preview.zoom_label();

  // the last page: Next is off and stays on page 12
  for (int i = 0; i < 12; ++i) ::PostMessageA(preview.hwnd(), WM_COMMAND, CReportPreviewDialog::next_id, 0);
  EXPECT_TRUE(wait_for([&] { return preview.page_label() == "Page 12 of 12"; })) << preview.page_label();
  EXPECT_TRUE(wait_for([&] { return !::IsWindowEnabled(preview.item(CReportPreviewDialog::next_id)); }));
}

// Go to...: the page number asked for, typed, and OK.
TEST(ReportPreviewWin, GoesToThePageTypedInTheGoToDialog) {
  Temp_folder folder("report_preview_go_to");
  const std::string file = folder.file("plan.kvr");
  write_file(file, twelve_pages);
  Running_dialog<CReportPreviewDialog> preview(file);
  ASSERT_TRUE(preview.m_opened) << preview.m_error;
  ::PostMessageA(preview.hwnd(), WM_COMMAND, CReportPreviewDialog::go_to_id, 0);
  HWND ask = nullptr;
  ASSERT_TRUE(wait_for([&] { return (ask = ::FindWindowA(nullptr, "Go to Page")) && ::IsWindowVisible(ask); }));
  HWND edit = ::GetDlgItem(ask, CPageNoSelectDlg::number_id);
  EXPECT_EQ(window_text(edit), "1");  // the page shown
  ::SetForegroundWindow(ask);
  kavra_test::type_characters(L"7");
  EXPECT_TRUE(wait_for([&] { return window_text(edit) == "7"; })) << window_text(edit);
  kavra_test::click_screen(centre_of(::GetDlgItem(ask, IDOK)));
  EXPECT_TRUE(wait_for([&] { return preview.page_label() == "Page 7 of 12"; })) << preview.page_label();
  EXPECT_TRUE(wait_for([&] { return !::IsWindow(ask); }));
}

TEST(ReportPreviewWin, ThePageIsWhiteWithItsCellsOnTheShadow) {
  Temp_folder folder("report_preview_shot");
  const std::string file = folder.file("plan.kvr");
  write_file(file, twelve_pages);
  Running_dialog<CReportPreviewDialog> preview(file);
  ASSERT_TRUE(preview.m_opened) << preview.m_error;
  HWND control = preview.item(CReportPreviewDialog::preview_id);
  ::RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  std::this_thread::sleep_for(300ms);  // the dialog's thread paints
  RECT client{};
  ::GetClientRect(control, &client);
  const screen_shot::Shot shot = window_shot(control);
  const std::string artifacts = kavra_test::build_dir() + "/artifacts";
  std::error_code ec;
  std::filesystem::create_directories(artifacts, ec);
  screen_shot::save(shot, artifacts + "/report-preview.png");
  // the page's rectangle: mostly white, with dark frame and text
  const RECT page = preview.dialog()->preview().page_rect();
  const RECT on_page{std::max<LONG>(page.left, 0), std::max<LONG>(page.top, 0), std::min(page.right, client.right),
                     std::min(page.bottom, client.bottom)};
  ASSERT_LT(on_page.left, on_page.right);
  const int white = screen_shot::share(shot, on_page, [](COLORREF c) { return c == RGB(255, 255, 255); });
  const int dark = screen_shot::share(shot, on_page, screen_shot::dark);
  EXPECT_GT(white, 60);
  EXPECT_GT(dark, 0);
  // beside the page the shadow colour shows
  if (page.left > 4) {
    const COLORREF outside = shot.at(2, client.bottom / 2);
    EXPECT_EQ(outside, ::GetSysColor(COLOR_BTNSHADOW));
  }
}

TEST(ReportPreviewWin, ADamagedOrNewerFileIsRefusedWithItsReason) {
  Temp_folder folder("report_preview_bad");
  struct Case {
    const char* text;
    const char* part;
  } cases[] = {{"KVREPORT 7\nend report\n", "newer version"},
               {"KVREPORT 1\npage\n text 0 0 10 10 \"cut", "damaged"},
               {"not a report", "not a report file"}};
  for (const Case& c : cases) {
    write_file(folder.file("bad.kvr"), c.text);
    CRaportPreviewCtrl control;
    std::string error;
    EXPECT_FALSE(control.OpenReport(folder.file("bad.kvr"), error));
    EXPECT_NE(error.find(c.part), std::string::npos) << error;
    EXPECT_EQ(control.GetReportHelper().GetPageCount(), 0);
  }
}

// Reports of 1,000 and 10,000 pages show their first page within a second
// and turn a page within 100 ms.
TEST(ReportPreviewWin, ALargeReportShowsItsFirstPageAndTurnsQuickly) {
  Temp_folder folder("report_preview_big");
  for (const int pages : {1000, 10000}) {
    SCOPED_TRACE(pages);
    const std::string file = folder.file("big.kvr");
    write_file(file, "KVREPORT 1\npage repeat " + std::to_string(pages) +
                         "\n text 1000 1000 10000 1000 \"Page {page} of {pages}\"\n"
                         " frame 1000 3000 19000 20000\nend page\nend report\n");
    const auto start = std::chrono::steady_clock::now();
    Running_dialog<CReportPreviewDialog> preview(file);
    ASSERT_TRUE(preview.m_opened) << preview.m_error;
    HWND control = preview.item(CReportPreviewDialog::preview_id);
    ::RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const auto shown = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(preview.page_label(), "Page 1 of " + std::to_string(pages));
    EXPECT_LT(shown, 1s);
    const auto turn = std::chrono::steady_clock::now();
    ::SendMessageA(preview.hwnd(), WM_COMMAND, CReportPreviewDialog::next_id, 0);
    ::RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_LT(std::chrono::steady_clock::now() - turn, 100ms);
    EXPECT_EQ(preview.page_label(), "Page 2 of " + std::to_string(pages));
    std::printf("%d pages: first page %lld ms\n", pages,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(shown).count()));
  }
}

// A graphic of ten pages that notes each page it is asked to draw.
class Noted_pages final : public Report_graphic_source {
public:
  std::int32_t page_count(const rp::Rect&) override { return 10; }
  void draw(rp::Page_canvas&, const rp::Rect&, std::int32_t page) override { drawn.push_back(page); }
  std::vector<std::int32_t> drawn;
};

// Once a page is shown, the next pages are drawn off-screen while the thread
// is idle, two ahead of the page shown and no further, so that the graphics
// make their pictures before the user turns to them.
TEST(ReportPreviewWin, ThePagesAfterTheOneShownAreDrawnAheadWhileTheThreadIsIdle) {
  constexpr std::int32_t number = 4243;
  Noted_pages graphic;
  CReportGraphicInfo entry;
  entry.source = &graphic;
  CReportGraphicInterface::instance().RegisterGraphic(number, entry);
  Temp_folder folder("report_preview_ahead");
  const std::string file = folder.file("ahead.kvr");
  write_file(file, "KVREPORT 1\npage graphic 4243\n graphic 1000 1000 19000 20000 number 4243\nend page\nend report\n");
  const auto pump = [] {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  };
  {
    CRaportPreviewCtrl preview;
    ASSERT_TRUE(preview.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 500, 400}, nullptr, 0));
    std::string error;
    ASSERT_TRUE(preview.OpenReport(file, error)) << error;
    ASSERT_EQ(preview.GetReportHelper().GetPageCount(), 10);
    pump();
    graphic.drawn.clear();
    ::RedrawWindow(preview.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(graphic.drawn, (std::vector<std::int32_t>{0}));
    pump();
    EXPECT_EQ(graphic.drawn, (std::vector<std::int32_t>{0, 1, 2}));
    preview.NextPage();
    ::RedrawWindow(preview.m_hWnd, nullptr, nullptr, RDW_UPDATENOW);
    pump();
    EXPECT_EQ(graphic.drawn, (std::vector<std::int32_t>{0, 1, 2, 1, 2, 3}));
    // nothing past the last page
    preview.GetReportHelper().GoToPage(9);
    graphic.drawn.clear();
    ::RedrawWindow(preview.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pump();
    EXPECT_EQ(graphic.drawn, (std::vector<std::int32_t>{9}));
    preview.DestroyWindow();
  }
  CReportGraphicInterface::instance().UnregisterGraphic(number);
}

TEST(ReportPreviewWin, PrintingWithoutAPrinterOrPagesSaysSo) {
  CReportHelper helper;
  Report_print_result r = print_report(helper, nullptr, {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "No printer is available.");
  HDC screen = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  r = print_report(helper, screen, {});
  EXPECT_EQ(r.error, "The report has no pages to print.");
  ::DeleteDC(screen);
  std::string error;
  Printer_commander* before = set_printer_commander(nullptr);
  EXPECT_FALSE(print_report_with_dialog(helper, nullptr, error));
  EXPECT_EQ(error, "Printing is not available.");
  // the program's commander is custom tool 201 of the graphics manager
  install_printer_commander();
  Custom_tool* tool = Graph_resources::get_instance().GetGraphicsManager().get_custom_tool(printer_commander_tool);
  EXPECT_NE(dynamic_cast<Mfc_printer_commnader*>(tool), nullptr);
  EXPECT_EQ(printer_commander(), tool);
  set_printer_commander(before);
}

}  // namespace

namespace {

const char* const three_pages =
    "KVREPORT 1\npaper 21000 29700\n"
    "page\n text 2000 2000 17000 2000 size 1000 \"First page\"\nend page\n"
    "page repeat 2\n frame 1000 1000 8000 8000 width 4000\n text 2000 20000 17000 2000 \"Page {page}\"\n"
    "end page\nend report\n";

// The three pages loaded and laid out into the paper.
void lay_out(const Temp_folder& folder, CReportHelper& helper, rp::CWmfPaper& paper) {
  const std::string file = folder.file("print.kvr");
  write_file(file, three_pages);
  rp::CReport report;
  std::string error;
  ASSERT_EQ(report.LoadReport(file, error), 1) << error;
  helper.AssignReport(report);
  helper.AttachPaper(&paper);
  ASSERT_TRUE(helper.RunReport(error)) << error;
}

// Printing to a real printer that the test's CUPS server offers
// (tests/reports/win/cups_print.sh names it in KAVRA_CUPS_PRINTER): pages 2
// and 3 of a three-page report, two copies, make four pages of PDF there.
TEST(ReportPrintCups, PrintsARangeAndCopiesToThePrinter) {
  const char* printer = std::getenv("KAVRA_CUPS_PRINTER");
  if (!printer || !*printer) GTEST_SKIP() << "no printer of the test's CUPS server";
  DWORD needed = 0, count = 0;
  ::EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1);
  ASSERT_TRUE(::EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count));
  bool seen = false;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) seen = seen || std::string(info[i].pPrinterName) == printer;
  ASSERT_TRUE(seen) << "the printer is not listed";

  Temp_folder folder("report_print_cups");
  CReportHelper helper;
  rp::CWmfPaper paper;
  ASSERT_NO_FATAL_FAILURE(lay_out(folder, helper, paper));
  HDC dc = ::CreateDCA("WINSPOOL", printer, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  Report_print_job job;
  job.from = 2;
  job.to = 3;
  job.copies = 2;
  const Report_print_result printed = print_report(helper, dc, job);
  ::DeleteDC(dc);
  EXPECT_TRUE(printed.ok) << printed.error;
  EXPECT_EQ(printed.pages_printed, 4);
}

// A printer that fails mid-job: the spooler's output is a device that
// takes nothing (a full disk), so the print ends with its reason and the
// paper forgets the output.
TEST(ReportPrintCups, APrinterFailingMidJobEndsThePrintWithItsReason) {
  const char* printer = std::getenv("KAVRA_CUPS_PRINTER");
  if (!printer || !*printer) GTEST_SKIP() << "no printer of the test's CUPS server";
  Temp_folder folder("report_print_fails");
  CReportHelper helper;
  rp::CWmfPaper paper;
  ASSERT_NO_FATAL_FAILURE(lay_out(folder, helper, paper));
  HDC dc = ::CreateDCA("WINSPOOL", printer, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  Report_print_job job;
  job.output_file = "Z:\\dev\\full";
  const Report_print_result failed = print_report(helper, dc, job);
  ::DeleteDC(dc);
  EXPECT_FALSE(failed.ok);
  // Wine's spooler hands the output over at the job's end; a driver that
  // writes as it goes fails at a page
  EXPECT_TRUE(failed.error == "The printer did not finish the print." ||
              failed.error.rfind("The printer stopped at page ", 0) == 0)
      << failed.error;
  EXPECT_FALSE(paper.file_printing());
  // the report is laid out as it was: the next print takes every page again
  EXPECT_EQ(helper.GetPageCount(), 3);
  EXPECT_EQ(paper.BeginPrinting(1.0, 1.0, ""), 1);
  paper.EndPrinting();
}

}  // namespace

namespace {

// Text printing into a file: the character paper writes its characters
// there itself, the spooler and the printer untouched; the ending codes
// "1310" and "12" end its lines and pages.
TEST(ReportPrintText, TheCharacterPaperWritesThePagesIntoTheFile) {
  Temp_folder folder("report_print_text");
  write_file(folder.file("print.kvr"), three_pages);
  rp::CReport report;
  std::string error;
  ASSERT_EQ(report.LoadReport(folder.file("print.kvr"), error), 1) << error;
  CReportHelper helper;
  helper.AssignReport(report);
  rp::CCrtPaper paper(300, 300, 10);
  helper.AttachPaper(&paper);
  ASSERT_TRUE(helper.RunReport(error)) << error;
  HDC printer = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  Report_print_job job;
  job.from = 2;
  job.to = 3;
  job.output_file = folder.file("report.txt");
  job.end_line_chars = "13,10";
  job.end_page_chars = "12";
  const Report_print_result printed = print_report(helper, printer, job);
  ::DeleteDC(printer);
  ASSERT_TRUE(printed.ok) << printed.error;
  EXPECT_EQ(printed.pages_printed, 2);
  EXPECT_FALSE(paper.file_printing());
  const std::string text = read_file(job.output_file);
  EXPECT_EQ(text.find("First page"), std::string::npos);
  const std::size_t second = text.find("Page 2"), third = text.find("Page 3");
  ASSERT_NE(second, std::string::npos) << text;
  ASSERT_NE(third, std::string::npos);
  EXPECT_NE(text.find('\f', second), std::string::npos);
  EXPECT_LT(text.find('\f', second), third) << "a page ends before the next";
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  EXPECT_EQ(text.back(), '\f');

  // a file that cannot be made: a clear error
  job.output_file = folder.file("no such folder/report.txt");
  HDC again = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  const Report_print_result refused = print_report(helper, again, job);
  ::DeleteDC(again);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("could not be written"), std::string::npos) << refused.error;
}

// Printing into a file: the spooler writes it, the printer commander's
// monitor job on the animator thread moves it where the user asked.
TEST(ReportPrintCups, PrintsToAFileThatTheCommanderMoves) {
  const char* printer = std::getenv("KAVRA_CUPS_PRINTER");
  if (!printer || !*printer) GTEST_SKIP() << "no printer of the test's CUPS server";
  Temp_folder folder("report_print_file");
  CReportHelper helper;
  rp::CWmfPaper paper;
  ASSERT_NO_FATAL_FAILURE(lay_out(folder, helper, paper));
  HDC dc = ::CreateDCA("WINSPOOL", printer, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  Report_print_job job;
  job.output_file = folder.file("report.spool");
  const Report_print_result printed = print_report(helper, dc, job);
  ::DeleteDC(dc);
  ASSERT_TRUE(printed.ok) << printed.error;
  EXPECT_EQ(printed.pages_printed, 3);
  EXPECT_FALSE(paper.file_printing());
  Mfc_printer_commnader commander;
  EXPECT_EQ(commander.wait_for_print_file(folder.file("report.ps"), job.output_file, 10000), 0);
  EXPECT_EQ(read_file(folder.file("report.ps")).rfind("%!PS", 0), 0u);
  EXPECT_FALSE(file_exists(job.output_file));

  // codes the paper cannot take stop the print before the printer is touched
  job.end_line_chars = "123456789";
  HDC again = ::CreateDCA("WINSPOOL", printer, nullptr, nullptr);
  const Report_print_result refused = print_report(helper, again, job);
  ::DeleteDC(again);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "The characters that end lines and pages are not valid.");
}

}  // namespace

namespace {

// A print file on its way: the monitor job on the animator thread tells the
// main thread through the commander, and the main thread's idle work shows
// the stage and the outcome (the status texts the user reads).
TEST(ReportPrintFile, TheMainThreadHearsOfTheCopyAndItsOutcome) {
  struct Case {
    const char* name;
    bool folder_exists;
    std::vector<std::string> told;
  };
  Temp_folder folder("report_print_outcome");
  const std::string moved = folder.file("out.pdf"), lost = folder.file("missing\\out.pdf");
  const std::string spool = folder.file("report.spool");
  const Case cases[] = {
      {"moved", true, {"Moving the print to " + moved + "...", "The print was saved as " + moved + "."}},
      {"the destination cannot be made",
       false,
       {"Moving the print to " + lost + "...",
        "The print file could not be moved to " + lost + "; it is kept as " + spool + "."}},
  };
  User_assistance::User_assistance_center& centre = User_assistance::assistance_center();
  centre.set_main_handler([](Asr_message& m) {
    if (auto* c = dynamic_cast<Asr_call_message*>(&m); c && c->call) c->call();
  });
  Mfc_printer_commnader commander;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(spool, "%PDF-1.4");
    const std::string destination = c.folder_exists ? moved : lost;
    auto outcome = std::make_shared<Print_file_outcome>(nullptr, destination, spool);
    std::vector<std::string> told;
    std::vector<DWORD> threads;
    outcome->on_told = [&](int, int, const std::string& text) {
      told.push_back(text);
      threads.push_back(::GetCurrentThreadId());
    };
    auto job = watch_print_file(destination, spool, 5000, [&commander, outcome](Printout_monitor_job::Stage stage, int result) {
      EXPECT_EQ(commander.call_in_main_thread(outcome, stage, result), 0);
    });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (told.size() < 2 && std::chrono::steady_clock::now() < deadline) {
      centre.on_idle();
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(told, c.told);
    for (DWORD t : threads) EXPECT_EQ(t, ::GetCurrentThreadId());
    EXPECT_EQ(outcome->last_stage(), Printout_monitor_job::done);
    EXPECT_EQ(file_exists(spool), !c.folder_exists) << "the print file goes only once it is safe";
  }
  centre.set_main_handler(nullptr);
}

}  // namespace

namespace {

// What the layout window keeps for a report's file is forgotten when the
// test ends, after the window has gone (a window going keeps where its panes
// were scrolled).
struct Kept_layout_forgotten {
  std::string file;
  ~Kept_layout_forgotten() { (void)store_layout_sizes(file, ""); }
};

// The layout editor with the real mouse and keys: a drag moves the title, a
// drag on its corner square sizes it, Ctrl+Z takes each back, Save writes
// the file that the preview then reads.
TEST(ReportLayoutWin, MovesAndSizesACellWithTheMouseWithUndo) {
  Temp_folder folder("report_layout_win");
  const std::string file = folder.file("plan.kvr");
  write_file(file, twelve_pages);
  Running_dialog<CReportLayoutDialog> layout(file);
  ASSERT_TRUE(layout.m_opened) << layout.m_error;
  ASSERT_TRUE(layout.hwnd());
  EXPECT_EQ(window_text(layout.hwnd()), "Report Layout - Test plan");
  CReportLayoutDialog& dialog = *layout.dialog();
  CReportLayoutCtrl& control = dialog.layout();
  HWND status = layout.item(CReportLayoutDialog::status_id);
  EXPECT_EQ(window_text(status), "Page 1 of 2, 0 selected");
  const auto title = [&] { return dialog.report().pages[0].cells[1].rect; };
  const rp::Rect start = title();
  // the title's centre on the screen; a drag further right than the paper
  // lets stops at its edge
  POINT centre = control.to_window(start.left + start.width / 2, start.top + start.height / 2);
  ::ClientToScreen(control.m_hWnd, &centre);
  ::SetForegroundWindow(layout.hwnd());
  kavra_test::drag_screen(centre, {{centre.x + 10, centre.y + 10}}, {centre.x + 20, centre.y + 30});
  ASSERT_TRUE(wait_for([&] { return title().left != start.left; })) << window_text(status);
  const rp::Rect moved = title();
  const double scale = control.scale();
  EXPECT_NEAR(moved.left - start.left, 20 / scale, 2 / scale);
  EXPECT_NEAR(moved.top - start.top, 30 / scale, 2 / scale);
  EXPECT_EQ(moved.width, start.width);
  EXPECT_TRUE(wait_for([&] { return window_text(status) == "Page 1 of 2, 1 selected, changed"; })) << window_text(status);

  // the selected title's corner square sizes it
  POINT corner = control.to_window(moved.left + moved.width, moved.top + moved.height);
  ::ClientToScreen(control.m_hWnd, &corner);
  kavra_test::drag_screen(corner, {{corner.x - 10, corner.y + 10}}, {corner.x - 30, corner.y + 20});
  ASSERT_TRUE(wait_for([&] { return title().width != moved.width; }));
  EXPECT_EQ(title().left, moved.left);
  EXPECT_NEAR(title().width - moved.width, -30 / scale, 2 / scale);
  EXPECT_NEAR(title().height - moved.height, 20 / scale, 2 / scale);

  // Ctrl+Z twice: the size, then the place and the selection back
  kavra_test::press({VK_CONTROL, 'Z'});
  EXPECT_TRUE(wait_for([&] { return title() == moved; }));
  kavra_test::press({VK_CONTROL, 'Z'});
  EXPECT_TRUE(wait_for([&] { return title() == start; }));
  EXPECT_TRUE(wait_for([&] { return window_text(status) == "Page 1 of 2, 0 selected"; })) << window_text(status);
  // and Redo on the bar puts the move back; Save writes it
  kavra_test::click_screen(centre_of(layout.item(CReportLayoutDialog::redo_id)));
  EXPECT_TRUE(wait_for([&] { return title() == moved; }));
  ::RedrawWindow(control.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  std::this_thread::sleep_for(200ms);
  const std::string artifacts = kavra_test::build_dir() + "/artifacts";
  std::error_code ec;
  std::filesystem::create_directories(artifacts, ec);
  screen_shot::save(window_shot(control.m_hWnd), artifacts + "/report-layout.png");
  kavra_test::click_screen(centre_of(layout.item(CReportLayoutDialog::save_id)));
  EXPECT_TRUE(wait_for([&] { return dialog.saved(); }));
  rp::CReport saved;
  std::string error;
  ASSERT_EQ(saved.LoadReport(file, error), 1) << error;
  EXPECT_EQ(saved.pages[0].cells[1].rect, moved);
}

// A cell's properties in the layout editor with the real keys: Tab selects
// the title, Enter opens its dialog, a new text and a refused height (the
// note, the dialog stays) then OK change it in one step that Ctrl+Z takes
// back.
TEST(ReportLayoutWin, EnterEditsTheSelectedCellsPropertiesWithUndo) {
  Temp_folder folder("report_layout_cell");
  const std::string file = folder.file("plan.kvr");
  write_file(file, twelve_pages);
  Running_dialog<CReportLayoutDialog> layout(file);
  ASSERT_TRUE(layout.m_opened) << layout.m_error;
  CReportLayoutDialog& dialog = *layout.dialog();
  const auto title = [&] { return dialog.report().pages[0].cells[1]; };
  const rp::Cell before = title();
  ::SetForegroundWindow(layout.hwnd());
  ::SetFocus(dialog.layout().m_hWnd);
  kavra_test::press({VK_TAB});
  kavra_test::press({VK_TAB});
  ASSERT_TRUE(wait_for([&] { return dialog.layout().editor().selection() == std::vector<int>{1}; }));
  kavra_test::press({VK_RETURN});
  HWND cell = nullptr;
  ASSERT_TRUE(wait_for([&] { return (cell = ::FindWindowA(nullptr, "Text cell Properties")) != nullptr; }));
  // its fields are filled once it is initialised
  char text[64] = {};
  EXPECT_TRUE(wait_for([&] {
    ::GetDlgItemTextA(cell, CReportCellDialog::text_id, text, sizeof text);
    return std::string(text) == "Test plan";
  })) << text;
  ::SetDlgItemTextA(cell, CReportCellDialog::text_id, "Road plan");
  ::SetDlgItemTextA(cell, CReportCellDialog::size_id, "tall");
  ::PostMessageA(cell, WM_COMMAND, IDOK, 0);
  HWND note = nullptr;
  ASSERT_TRUE(wait_for([&] { return (note = ::FindWindowA(nullptr, "Cell Properties")) != nullptr; }));
  ::PostMessageA(note, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_for([&] { return !::IsWindow(note); }));
  EXPECT_TRUE(::IsWindow(cell));
  EXPECT_EQ(title(), before);
  ::SetDlgItemTextA(cell, CReportCellDialog::size_id, "900");
  ::PostMessageA(cell, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_for([&] { return title().text == "Road plan"; }));
  EXPECT_EQ(title().size, 900);
  EXPECT_EQ(title().rect, before.rect);
  EXPECT_TRUE(wait_for([&] { return window_text(layout.item(CReportLayoutDialog::status_id)) == "Page 1 of 2, 1 selected, changed"; }));
  ::SetForegroundWindow(layout.hwnd());
  kavra_test::press({VK_CONTROL, 'Z'});
  EXPECT_TRUE(wait_for([&] { return title() == before; }));
}

// What the clipboard holds in the layout editor's format; empty without it.
std::string clipboard_cells() {
  const UINT format = ::RegisterClipboardFormatA(CReportLayoutCtrl::clipboard_format);
  std::string text;
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE block = ::GetClipboardData(format)) {
    if (const auto* bytes = static_cast<const char*>(::GlobalLock(block))) {
      text = std::string(bytes, ::strnlen(bytes, ::GlobalSize(block)));
      ::GlobalUnlock(block);
    }
  }
  ::CloseClipboard();
  return text;
}

void put_clipboard_cells(const std::string& text) {
  const UINT format = ::RegisterClipboardFormatA(CReportLayoutCtrl::clipboard_format);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(::GlobalLock(block), text.c_str(), text.size() + 1);
  ::GlobalUnlock(block);
  ::SetClipboardData(format, block);
  ::CloseClipboard();
}

// The clipboard in the layout editor with the real mouse and keys: the
// title copied with Ctrl+C pastes onto the second page with Ctrl+V, Ctrl+Z
// takes it back; Shift+Delete cuts; damaged cells on the clipboard are
// refused in a message and change nothing.
TEST(ReportLayoutWin, CopiesCutsAndPastesCellsThroughTheClipboard) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Temp_folder folder("report_layout_clipboard");
  const std::string file = folder.file("plan.kvr");
  write_file(file, twelve_pages);
  Running_dialog<CReportLayoutDialog> layout(file);
  ASSERT_TRUE(layout.m_opened) << layout.m_error;
  CReportLayoutDialog& dialog = *layout.dialog();
  CReportLayoutCtrl& control = dialog.layout();
  HWND status = layout.item(CReportLayoutDialog::status_id);
  const rp::CReport before = dialog.report();
  const rp::Cell title = before.pages[0].cells[1];
  const auto cells_on = [&](int page) { return dialog.report().pages[static_cast<std::size_t>(page)].cells; };
  POINT centre = control.to_window(title.rect.left + title.rect.width / 2, title.rect.top + title.rect.height / 2);
  ::ClientToScreen(control.m_hWnd, &centre);
  ::SetForegroundWindow(layout.hwnd());
  kavra_test::click_screen(centre);
  ASSERT_TRUE(wait_for([&] { return window_text(status) == "Page 1 of 2, 1 selected"; })) << window_text(status);
  // over the selected title the pointer moves it
  const auto pointer = [] {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    return ::GetCursorInfo(&info) ? info.hCursor : nullptr;
  };
  ::SetCursorPos(centre.x + 1, centre.y);
  EXPECT_TRUE(wait_for([&] { return pointer() == ::LoadCursor(nullptr, IDC_SIZEALL); }));
  kavra_test::press({VK_CONTROL, 'C'});
  ASSERT_TRUE(wait_for([&] { return clipboard_cells().find("\"Test plan\"") != std::string::npos; }))
      << clipboard_cells();

  // another page is current; the first page's title stays selected
  kavra_test::press({VK_NEXT});
  ASSERT_TRUE(wait_for([&] { return window_text(status) == "Page 2 of 2, 1 selected"; })) << window_text(status);
  kavra_test::press({VK_CONTROL, 'V'});
  ASSERT_TRUE(wait_for([&] { return cells_on(1).size() == 3; }));
  EXPECT_EQ(cells_on(1).back(), title);
  EXPECT_TRUE(wait_for([&] { return window_text(status) == "Page 2 of 2, 1 selected, changed"; })) << window_text(status);
  kavra_test::press({VK_CONTROL, 'Z'});
  EXPECT_TRUE(wait_for([&] { return cells_on(1) == before.pages[1].cells; }));

  // Shift+Delete on the first page cuts the title; Shift+Insert puts it back
  kavra_test::press({VK_PRIOR});
  ASSERT_TRUE(wait_for([&] { return window_text(status).rfind("Page 1 of 2", 0) == 0; })) << window_text(status);
  kavra_test::click_screen(centre);
  ASSERT_TRUE(wait_for([&] { return window_text(status).find("1 selected") != std::string::npos; }));
  put_clipboard_cells("");
  kavra_test::press({VK_SHIFT, VK_DELETE});
  ASSERT_TRUE(wait_for([&] { return cells_on(0).size() == 2; }));
  EXPECT_NE(clipboard_cells().find("\"Test plan\""), std::string::npos);
  kavra_test::press({VK_SHIFT, VK_INSERT});
  ASSERT_TRUE(wait_for([&] { return cells_on(0).size() == 3; }));
  EXPECT_EQ(cells_on(0).back(), title);
  kavra_test::press({VK_CONTROL, 'Z'});
  kavra_test::press({VK_CONTROL, 'Z'});
  ASSERT_TRUE(wait_for([&] { return dialog.report() == before; }));

  // cells of a newer format: a message, and the page as it was
  put_clipboard_cells("KVREPORT 7\npaper 100 100\npage\n frame 0 0 10 10\nend page\nend report\n");
  kavra_test::press({VK_CONTROL, 'V'});
  HWND box = nullptr;
  ASSERT_TRUE(wait_for([&] { return (box = ::FindWindowA(nullptr, "Paste")) != nullptr; }));
  EXPECT_EQ(window_text(::GetDlgItem(box, 0xFFFF)), "The clipboard holds no report cells that can be pasted.");
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(wait_for([&] { return !::IsWindow(box); }));
  EXPECT_EQ(dialog.report(), before);
  EXPECT_FALSE(dialog.layout().editor().changed());
}

// Four tall pages, two to a row: a frame and a text on the first, a frame
// on each of the others.
const char* const four_pages =
    "KVREPORT 1\ntitle \"Grid\"\npaper 10000 20000\n"
    "page\n frame 1000 1000 3000 3000\n text 1000 6000 6000 2000 \"First\"\nend page\n"
    "page\n frame 5000 1000 3000 3000\nend page\n"
    "page\n frame 2000 2000 3000 3000\nend page\n"
    "page\n frame 6000 6000 3000 3000\nend page\nend report\n";

void key_event(WORD key, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = key;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  ::SendInput(1, &in, sizeof in);
}

// The layout editor's grid of pages with the real mouse and keys: a click
// and a Ctrl+click select cells of two pages, which one drag moves
// together; Tab goes on from the first page's last cell to the page below
// (scrolled into view), Shift+Tab back; the panel's fields follow the
// selection and a value typed into one with Enter moves the cell, which
// Ctrl+Z takes back.
TEST(ReportLayoutWin, TheGridOfPagesSelectsMovesAndStepsAcrossPages) {
  Temp_folder folder("report_layout_grid");
  const std::string file = folder.file("grid.kvr");
  write_file(file, four_pages);
  const Kept_layout_forgotten forgotten{file};
  Running_dialog<CReportLayoutDialog> layout(file);
  ASSERT_TRUE(layout.m_opened) << layout.m_error;
  CReportLayoutDialog& dialog = *layout.dialog();
  CReportLayoutCtrl& control = dialog.layout();
  HWND status = layout.item(CReportLayoutDialog::status_id);
  const auto rect_on = [&](int page, int cell) {
    return dialog.report().pages[static_cast<std::size_t>(page)].cells[static_cast<std::size_t>(cell)].rect;
  };
  const auto centre_on = [&](int page, int cell) {
    const rp::Rect r = rect_on(page, cell);
    POINT p = control.to_window_on(page, r.left + r.width / 2, r.top + r.height / 2);
    ::ClientToScreen(control.m_hWnd, &p);
    return p;
  };
  EXPECT_EQ(control.editor().columns(), 2);
  EXPECT_EQ(window_text(status), "Page 1 of 4, 0 selected");
  ::SetForegroundWindow(layout.hwnd());
  // the first page's frame, then with Ctrl the second page's
  kavra_test::click_screen(centre_on(0, 0));
  ASSERT_TRUE(wait_for([&] { return window_text(status) == "Page 1 of 4, 1 selected"; })) << window_text(status);
  EXPECT_TRUE(wait_for([&] { return dialog.field(Layout_selection_server::left).WindowText() == "1000"; }))
      << dialog.field(Layout_selection_server::left).WindowText();
  EXPECT_FALSE(::IsWindowEnabled(dialog.field(Layout_selection_server::text).m_hWnd));  // a frame has no text
  key_event(VK_CONTROL, false);
  kavra_test::click_screen(centre_on(1, 0));
  key_event(VK_CONTROL, true);
  ASSERT_TRUE(wait_for([&] { return window_text(status) == "Page 2 of 4, 2 selected on 2 pages"; }))
      << window_text(status);
  // the shared top shows, the differing left does not
  EXPECT_TRUE(wait_for([&] { return dialog.field(Layout_selection_server::left).WindowText().empty(); }));
  EXPECT_EQ(dialog.field(Layout_selection_server::top).WindowText(), "1000");
  // one drag moves both
  const rp::Rect first = rect_on(0, 0), second = rect_on(1, 0);
  const POINT from = centre_on(1, 0);
  kavra_test::drag_screen(from, {{from.x + 5, from.y + 5}}, {from.x + 10, from.y + 20});
  ASSERT_TRUE(wait_for([&] { return rect_on(1, 0).top != second.top; }));
  const int dx = rect_on(1, 0).left - second.left, dy = rect_on(1, 0).top - second.top;
  EXPECT_GT(dx, 0);
  EXPECT_GT(dy, 0);
  EXPECT_EQ(rect_on(0, 0).left - first.left, dx);
  EXPECT_EQ(rect_on(0, 0).top - first.top, dy);
  kavra_test::press({VK_CONTROL, 'Z'});
  ASSERT_TRUE(wait_for([&] { return rect_on(0, 0) == first && rect_on(1, 0) == second; }));

  // Tab: the first page's frame, its text, then the page below's frame
  kavra_test::press({VK_ESCAPE});
  kavra_test::press({VK_PRIOR});
  ASSERT_TRUE(wait_for([&] { return window_text(status) == "Page 1 of 4, 0 selected"; })) << window_text(status);
  EXPECT_EQ(control.scroll_position(), 0);
  for (int i = 0; i < 3; ++i) kavra_test::press({VK_TAB});
  ASSERT_TRUE(wait_for([&] { return window_text(status) == "Page 3 of 4, 1 selected"; })) << window_text(status);
  EXPECT_EQ(control.editor().selection(), std::vector<int>{0});
  EXPECT_GT(control.scroll_position(), 0);  // the row below came into view
  ::RedrawWindow(control.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  std::this_thread::sleep_for(200ms);
  const std::string artifacts = kavra_test::build_dir() + "/artifacts";
  std::error_code ec;
  std::filesystem::create_directories(artifacts, ec);
  screen_shot::save(window_shot(layout.hwnd()), artifacts + "/report-layout-grid.png");
  kavra_test::press({VK_SHIFT, VK_TAB});
  ASSERT_TRUE(wait_for([&] { return window_text(status) == "Page 1 of 4, 1 selected"; })) << window_text(status);
  EXPECT_EQ(control.editor().selection(), std::vector<int>{1});
  EXPECT_TRUE(wait_for([&] { return dialog.field(Layout_selection_server::text).WindowText() == "First"; }));

  // a left typed into the panel with Enter moves the text; Ctrl+Z back
  const rp::Rect text = rect_on(0, 1);
  HWND left = dialog.field(Layout_selection_server::left).m_hWnd;
  RECT box{};
  ::GetWindowRect(left, &box);
  kavra_test::click_screen({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
  const auto focused = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(::GetWindowThreadProcessId(layout.hwnd(), nullptr), &info) ? info.hwndFocus : nullptr;
  };
  ASSERT_TRUE(wait_for([&] { return focused() == left; }));
  // a value that is no number is refused in a message and moves nothing;
  // the field shows the cell's again
  kavra_test::type_characters(L"east");
  kavra_test::press({VK_RETURN});
  HWND note = nullptr;
  ASSERT_TRUE(wait_for([&] { return (note = ::FindWindowA(nullptr, "Report Layout")) != nullptr; }));
  EXPECT_EQ(window_text(::GetDlgItem(note, 0xFFFF)), "Enter a whole number from 0 to 1000000.");
  ::PostMessageA(note, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_for([&] { return !::IsWindow(note); }));
  EXPECT_EQ(rect_on(0, 1), text);
  EXPECT_FALSE(control.editor().changed());
  EXPECT_TRUE(wait_for([&] { return dialog.field(Layout_selection_server::left).WindowText() == "1000"; }));
  ASSERT_TRUE(wait_for([&] { return focused() == left; }));
  kavra_test::press({VK_HOME});
  kavra_test::press({VK_SHIFT, VK_END});
  kavra_test::type_characters(L"2500");
  kavra_test::press({VK_RETURN});
  ASSERT_TRUE(wait_for([&] { return rect_on(0, 1).left == 2500; }))
      << rect_on(0, 1).left << " " << dialog.field(Layout_selection_server::left).WindowText() << " "
      << ::IsWindow(layout.hwnd()) << " " << (focused() == left);
  EXPECT_EQ(rect_on(0, 1).top, text.top);
  EXPECT_TRUE(wait_for([&] { return window_text(status) == "Page 1 of 4, 1 selected, changed"; })) << window_text(status);
  kavra_test::click_screen(centre_on(0, 1));
  kavra_test::press({VK_CONTROL, 'Z'});
  ASSERT_TRUE(wait_for([&] { return rect_on(0, 1) == text; }));
  EXPECT_TRUE(wait_for([&] { return dialog.field(Layout_selection_server::left).WindowText() == "1000"; }));
  // Redo on the bar: the field follows too
  kavra_test::click_screen(centre_of(layout.item(CReportLayoutDialog::redo_id)));
  ASSERT_TRUE(wait_for([&] { return rect_on(0, 1).left == 2500; }));
  EXPECT_TRUE(wait_for([&] { return dialog.field(Layout_selection_server::left).WindowText() == "2500"; }))
      << dialog.field(Layout_selection_server::left).WindowText();
  // and Undo on the bar leaves nothing to save
  kavra_test::click_screen(centre_of(layout.item(CReportLayoutDialog::undo_id)));
  ASSERT_TRUE(wait_for([&] { return rect_on(0, 1) == text; }));
  EXPECT_TRUE(wait_for([&] { return dialog.field(Layout_selection_server::left).WindowText() == "1000"; }));
  EXPECT_FALSE(control.editor().changed());
}


// The grid of pages with the real mouse: the border between the first two
// columns dragged right widens the first column (the second moves along and
// its pages keep their size); a band from the first page's corner into the
// second page selects the cells inside it on both, each in its own scale;
// the split box dragged down shows the grid in two panes scrolled apart, and
// the split bar dragged back to the top makes one pane again.
TEST(ReportLayoutWin, ABorderSizesItsColumnABandSpansPagesAndTheSplitMakesTwoPanes) {
  Temp_folder folder("report_layout_split");
  const std::string file = folder.file("grid.kvr");
  write_file(file, four_pages);
  const Kept_layout_forgotten forgotten{file};
  Running_dialog<CReportLayoutDialog> layout(file);
  ASSERT_TRUE(layout.m_opened) << layout.m_error;
  CReportLayoutDialog& dialog = *layout.dialog();
  CReportLayoutCtrl& control = dialog.layout();
  ASSERT_EQ(control.pane_count(), 1);
  const Report_page_grid& grid = control.grid();
  ASSERT_EQ(grid.columns(), 2);
  // a grid point on the screen, through the first pane
  const auto on_screen = [&](int pane, int x, int y) {
    CReportGrid* p = control.pane(pane);
    const POINT o = p->grid_origin();
    POINT s{x + o.x, y + o.y};
    ::ClientToScreen(p->m_hWnd, &s);
    return s;
  };
  ::SetForegroundWindow(layout.hwnd());
  const int width = grid.column_width(0), second_left = grid.cell(1).left, second_width = grid.column_width(1);
  const double second_scale = grid.area(1).scale;
  const POINT border = on_screen(0, grid.column_left(1), grid.row_height(0) / 2);
  kavra_test::drag_screen(border, {{border.x + 20, border.y}}, {border.x + 40, border.y});
  ASSERT_TRUE(wait_for([&] { return grid.column_width(0) != width; })) << grid.column_width(0);
  EXPECT_NEAR(grid.column_width(0), width + 40, 1);
  EXPECT_EQ(grid.cell(1).left, second_left + grid.column_width(0) - width);
  EXPECT_EQ(grid.column_width(1), second_width);
  EXPECT_DOUBLE_EQ(grid.area(1).scale, second_scale);
  EXPECT_GE(grid.area(0).scale, second_scale);
  EXPECT_EQ(control.editor().selected_count(), 0) << "a border's drag selects nothing";

  // a band from the first cell's corner to (9500, 5000) of the second page:
  // the first page's frame inside, its text below
  const Report_page_grid::Area second = grid.area(1);
  const POINT from = on_screen(0, 4, 4);
  const POINT to = on_screen(0, static_cast<int>(second.x_of(9500)), static_cast<int>(second.y_of(5000)));
  kavra_test::drag_screen(from, {{(from.x + to.x) / 2, (from.y + to.y) / 2}}, to);
  ASSERT_TRUE(wait_handled(control.m_hWnd, [&] { return control.editor().selected_count() == 2; }))
      << control.editor().selected_count();
  EXPECT_EQ(control.editor().selection_on(0), std::vector<int>{0});
  EXPECT_EQ(control.editor().selection_on(1), std::vector<int>{0});
  EXPECT_EQ(control.editor().page(), 0);

  // the split box at the top dragged down: two panes
  RECT client{};
  ::GetClientRect(control.m_hWnd, &client);
  POINT box{client.right / 2, CReportLayoutCtrl::split_box / 2};
  ::ClientToScreen(control.m_hWnd, &box);
  kavra_test::drag_screen(box, {{box.x, box.y + 60}}, {box.x, box.y + 150});
  ASSERT_TRUE(wait_handled(control.m_hWnd, [&] { return control.pane_count() == 2; }));
  EXPECT_NEAR(control.split_position(), 150 + CReportLayoutCtrl::split_box / 2, 2);
  CReportGrid* lower = control.pane(1);
  ASSERT_TRUE(lower && ::IsWindow(lower->m_hWnd));
  // each pane scrolls on its own
  ::PostMessageA(lower->m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  ASSERT_TRUE(wait_for([&] { return lower->scroll().y > 0; }));
  EXPECT_EQ(control.pane(0)->scroll().y, 0);
  // a click on the first page's text in the lower pane selects it alone
  const Report_page_grid::Area page0 = grid.area(0);
  const rp::Rect frame = dialog.report().pages[0].cells[1].rect;
  const int fx = static_cast<int>(page0.x_of(frame.left + frame.width / 2));
  const int fy = static_cast<int>(page0.y_of(frame.top + frame.height / 2));
  ::PostMessageA(lower->m_hWnd, WM_VSCROLL, SB_TOP, 0);
  ASSERT_TRUE(wait_for([&] { return lower->scroll().y == 0; }));
  kavra_test::click_screen(on_screen(1, fx, fy));
  ASSERT_TRUE(wait_handled(control.m_hWnd, [&] { return control.editor().selected_count() == 1; }))
      << control.editor().selected_count();
  EXPECT_EQ(control.editor().selection_on(0), std::vector<int>{1});
  EXPECT_EQ(control.active_pane(), lower);
  // the split bar back to the top: one pane
  POINT bar{client.right / 2, control.split_position() + CReportLayoutCtrl::split_box / 2};
  ::ClientToScreen(control.m_hWnd, &bar);
  POINT top{client.right / 2, 2};
  ::ClientToScreen(control.m_hWnd, &top);
  kavra_test::drag_screen(bar, {{bar.x, (bar.y + top.y) / 2}}, top);
  ASSERT_TRUE(wait_handled(control.m_hWnd, [&] { return control.pane_count() == 1; }));
  EXPECT_EQ(control.split_position(), 0);
  EXPECT_EQ(control.active_pane(), control.pane(0));
  EXPECT_TRUE(store_layout_sizes(file, ""));
}


// The split box at the left dragged right, with the real mouse, shows the
// grid in two panes side by side, which scroll apart; the bar dragged back
// to the left edge makes one pane again. A column's border dragged wider is
// kept for the report: the report opened again shows the column that wide,
// another report its fitted columns.
TEST(ReportLayoutWin, TheLeftSplitBoxMakesPanesSideBySideAndGivenSizesComeBackWithTheReport) {
  Temp_folder folder("report_layout_side");
  const std::string file = folder.file("grid.kvr"), other = folder.file("other.kvr");
  write_file(file, four_pages);
  const Kept_layout_forgotten forgotten{file};
  write_file(other, four_pages);
  int fitted = 0, given = 0;
  {
    Running_dialog<CReportLayoutDialog> layout(file);
    ASSERT_TRUE(layout.m_opened) << layout.m_error;
    CReportLayoutCtrl& control = layout.dialog()->layout();
    const Report_page_grid& grid = control.grid();
    ::SetForegroundWindow(layout.hwnd());
    RECT client{};
    ::GetClientRect(control.m_hWnd, &client);
    POINT box{CReportLayoutCtrl::split_box / 2, client.bottom / 2};
    ::ClientToScreen(control.m_hWnd, &box);
    kavra_test::drag_screen(box, {{box.x + 60, box.y}}, {box.x + 150, box.y});
    ASSERT_TRUE(wait_handled(control.m_hWnd, [&] { return control.pane_count() == 2; }));
    EXPECT_TRUE(control.split_side_by_side());
    EXPECT_NEAR(control.split_position(), 150 + CReportLayoutCtrl::split_box / 2, 2);
    CReportGrid* right = control.pane(1);
    ASSERT_TRUE(right && ::IsWindow(right->m_hWnd));
    RECT left_rect{}, right_rect{};
    ::GetWindowRect(control.pane(0)->m_hWnd, &left_rect);
    ::GetWindowRect(right->m_hWnd, &right_rect);
    EXPECT_EQ(left_rect.top, right_rect.top) << "side by side";
    EXPECT_EQ(right_rect.left - left_rect.right, CReportLayoutCtrl::split_box);
    ::PostMessageA(right->m_hWnd, WM_HSCROLL, SB_PAGERIGHT, 0);
    ASSERT_TRUE(wait_for([&] { return right->scroll().x > 0; }));
    EXPECT_EQ(control.pane(0)->scroll().x, 0);
    POINT bar{control.split_position() + CReportLayoutCtrl::split_box / 2, client.bottom / 2};
    ::ClientToScreen(control.m_hWnd, &bar);
    POINT edge{2, client.bottom / 2};
    ::ClientToScreen(control.m_hWnd, &edge);
    kavra_test::drag_screen(bar, {{(bar.x + edge.x) / 2, bar.y}}, edge);
    ASSERT_TRUE(wait_handled(control.m_hWnd, [&] { return control.pane_count() == 1; }));
    EXPECT_FALSE(control.split_side_by_side());

    // the first column's border dragged 40 pixels right
    fitted = grid.column_width(0);
    CReportGrid* pane = control.pane(0);
    const POINT o = pane->grid_origin();
    POINT border{grid.column_left(1) + o.x, grid.row_height(0) / 2 + o.y};
    ::ClientToScreen(pane->m_hWnd, &border);
    kavra_test::drag_screen(border, {{border.x + 20, border.y}}, {border.x + 40, border.y});
    ASSERT_TRUE(wait_for([&] { return !stored_layout_sizes(file).empty(); }));
    given = grid.column_width(0);
    EXPECT_NEAR(given, fitted + 40, 1);
    EXPECT_EQ(stored_layout_sizes(file), grid.sizes_text());
  }
  // what is kept for a third report is damaged: its columns are fitted
  const std::string damaged = folder.file("damaged.kvr");
  write_file(damaged, four_pages);
  ASSERT_TRUE(store_layout_sizes(damaged, "columns 90x; rows"));
  const struct Case {
    const char* what;
    const std::string* report;
    int first_column;
  } cases[] = {{"the report opened again", &file, given},
               {"another report", &other, fitted},
               {"a report whose kept sizes are damaged", &damaged, fitted}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Running_dialog<CReportLayoutDialog> again(*c.report);
    ASSERT_TRUE(again.m_opened) << again.m_error;
    EXPECT_EQ(again.dialog()->layout().grid().column_width(0), c.first_column);
  }
  // forgotten: nothing of the test stays in the user's registry
  EXPECT_TRUE(store_layout_sizes(file, ""));
  EXPECT_TRUE(store_layout_sizes(damaged, ""));
  EXPECT_EQ(stored_layout_sizes(file), "");
}

// Pixels of two pictures of a pane that differ, and the box round them.
struct Picture_change {
  int pixels = 0;
  RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};
Picture_change picture_change(const screen_shot::Shot& a, const screen_shot::Shot& b) {
  Picture_change change;
  if (a.w != b.w || a.h != b.h) return {-1, {}};
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      if (a.at(x, y) != b.at(x, y)) {
        ++change.pixels;
        change.box = {std::min<LONG>(change.box.left, x), std::min<LONG>(change.box.top, y),
                      std::max<LONG>(change.box.right, x), std::max<LONG>(change.box.bottom, y)};
      }
  return change;
}

// The pointer tool's rubber band, dragged with the real mouse from a page's
// margin: while the button is held its dotted outline shows over the pane,
// and nothing else changes; once released it selects the cells inside and
// the pane shows no trace of it (what it shows is what a fresh paint
// shows). A band of no height draws nothing and selects nothing.
TEST(ReportLayoutWin, TheRubberBandShowsWhileDraggedAndLeavesNoTrace) {
  Temp_folder folder("report_layout_band");
  const std::string file = folder.file("band.kvr");
  write_file(file, four_pages);
  Running_dialog<CReportLayoutDialog> layout(file);
  ASSERT_TRUE(layout.m_opened) << layout.m_error;
  CReportLayoutCtrl& control = layout.dialog()->layout();
  CReportGrid* pane = control.pane(0);
  ASSERT_TRUE(pane && pane->m_hWnd);
  const Report_page_grid& grid = control.grid();
  const POINT o = pane->grid_origin();
  const Report_page_grid::Area second = grid.area(1);
  // from the first cell's corner to (9500, 5000) of the second page, in the pane
  const POINT from{o.x + 4, o.y + 4};
  const POINT to{o.x + static_cast<int>(second.x_of(9500)), o.y + static_cast<int>(second.y_of(5000))};
  const auto screen = [&](POINT client) {
    ::ClientToScreen(pane->m_hWnd, &client);
    return client;
  };
  const auto settle = [&] { return wait_handled(pane->m_hWnd, [] { return true; }); };
  const auto send = [](POINT at, DWORD flags) {
    INPUT in = kavra_test::mouse_input(at, flags);
    ::SendInput(1, &in, sizeof in);
    std::this_thread::sleep_for(120ms);
  };
  ::SetForegroundWindow(layout.hwnd());
  send(screen(from), MOUSEEVENTF_MOVE);
  ASSERT_TRUE(settle());
  const screen_shot::Shot before = window_shot(pane->m_hWnd);
  send(screen(from), MOUSEEVENTF_LEFTDOWN);
  send(screen({(from.x + to.x) / 2, (from.y + to.y) / 2}), MOUSEEVENTF_MOVE);
  send(screen(to), MOUSEEVENTF_MOVE);
  ASSERT_TRUE(settle());
  const Picture_change during = picture_change(before, window_shot(pane->m_hWnd));
  EXPECT_GT(during.pixels, (to.x - from.x) / 2) << "the band's outline shows";
  EXPECT_GE(during.box.left, from.x - 1);
  EXPECT_GE(during.box.top, from.y - 1);
  EXPECT_LE(during.box.right, to.x + 1);
  EXPECT_LE(during.box.bottom, to.y + 1);
  EXPECT_EQ(control.editor().selected_count(), 0) << "nothing is selected before the release";
  send(screen(to), MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(wait_handled(pane->m_hWnd, [&] { return control.editor().selected_count() == 2; }))
      << control.editor().selected_count();
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(settle());
  const screen_shot::Shot released = window_shot(pane->m_hWnd);
  ::RedrawWindow(pane->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_TRUE(settle());
  EXPECT_EQ(picture_change(released, window_shot(pane->m_hWnd)).pixels, 0) << "no trace of the band";

  // a band along the margin's row: no height
  kavra_test::press({VK_ESCAPE});
  ASSERT_TRUE(wait_handled(pane->m_hWnd, [&] { return control.editor().selected_count() == 0; }));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(settle());
  send(screen(from), MOUSEEVENTF_MOVE);
  ASSERT_TRUE(settle());
  const screen_shot::Shot flat_before = window_shot(pane->m_hWnd);
  send(screen(from), MOUSEEVENTF_LEFTDOWN);
  send(screen({from.x + 40, from.y}), MOUSEEVENTF_MOVE);
  send(screen({to.x, from.y}), MOUSEEVENTF_MOVE);
  ASSERT_TRUE(settle());
  EXPECT_EQ(picture_change(flat_before, window_shot(pane->m_hWnd)).pixels, 0) << "a band of no height is not drawn";
  send(screen({to.x, from.y}), MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(settle());
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(settle());
  EXPECT_EQ(control.editor().selected_count(), 0);
  EXPECT_EQ(picture_change(flat_before, window_shot(pane->m_hWnd)).pixels, 0);
}

// The split left with the real mouse, over each other or side by side, is
// kept with the report's sizes: the report opened again comes back split at
// the same place, and the bar dragged to the edge forgets it.
TEST(ReportLayoutWin, TheSplitLeftComesBackWhenTheReportIsOpenedAgain) {
  Temp_folder folder("report_layout_split_kept");
  const std::string file = folder.file("split.kvr");
  write_file(file, four_pages);
  const struct Case {
    const char* what;
    bool side;
  } cases[] = {{"over each other", false}, {"side by side", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int left_at = 0;
    {
      Running_dialog<CReportLayoutDialog> layout(file);
      ASSERT_TRUE(layout.m_opened) << layout.m_error;
      CReportLayoutCtrl& control = layout.dialog()->layout();
      ASSERT_EQ(control.pane_count(), 1);
      ::SetForegroundWindow(layout.hwnd());
      RECT client{};
      ::GetClientRect(control.m_hWnd, &client);
      POINT box = c.side ? POINT{CReportLayoutCtrl::split_box / 2, client.bottom / 2}
                         : POINT{client.right / 2, CReportLayoutCtrl::split_box / 2};
      ::ClientToScreen(control.m_hWnd, &box);
      const POINT to = c.side ? POINT{box.x + 140, box.y} : POINT{box.x, box.y + 130};
      kavra_test::drag_screen(box, {{(box.x + to.x) / 2, (box.y + to.y) / 2}}, to);
      ASSERT_TRUE(wait_handled(control.m_hWnd, [&] { return control.pane_count() == 2; }));
      left_at = control.split_position();
      EXPECT_EQ(control.split_side_by_side(), c.side);
      EXPECT_EQ(stored_layout_sizes(file), kept_layout_text(control.grid().sizes_text(),
                                                        Layout_split{c.side ? 0 : left_at, c.side ? left_at : 0, {}}));
    }
    Running_dialog<CReportLayoutDialog> again(file);
    ASSERT_TRUE(again.m_opened) << again.m_error;
    CReportLayoutCtrl& control = again.dialog()->layout();
    ASSERT_EQ(control.pane_count(), 2);
    EXPECT_EQ(control.split_side_by_side(), c.side);
    EXPECT_EQ(control.split_position(), left_at);
    RECT first{}, second{};
    ::GetWindowRect(control.pane(0)->m_hWnd, &first);
    ::GetWindowRect(control.pane(1)->m_hWnd, &second);
    EXPECT_EQ(c.side ? second.left - first.right : second.top - first.bottom, CReportLayoutCtrl::split_box);
    EXPECT_EQ(c.side ? first.right - first.left : first.bottom - first.top, left_at);
    // the bar dragged to the edge: one pane, and nothing kept for the report
    ::SetForegroundWindow(again.hwnd());
    RECT client{};
    ::GetClientRect(control.m_hWnd, &client);
    const int middle = left_at + CReportLayoutCtrl::split_box / 2;
    POINT bar = c.side ? POINT{middle, client.bottom / 2} : POINT{client.right / 2, middle};
    POINT edge = c.side ? POINT{2, client.bottom / 2} : POINT{client.right / 2, 2};
    ::ClientToScreen(control.m_hWnd, &bar);
    ::ClientToScreen(control.m_hWnd, &edge);
    kavra_test::drag_screen(bar, {{(bar.x + edge.x) / 2, (bar.y + edge.y) / 2}}, edge);
    ASSERT_TRUE(wait_handled(control.m_hWnd, [&] { return control.pane_count() == 1; }));
    EXPECT_TRUE(wait_for([&] { return stored_layout_sizes(file).empty(); }));
  }
  EXPECT_TRUE(store_layout_sizes(file, ""));
}

// Both split boxes dragged with the real mouse make four panes, each
// scrolled on its own; the report opened again comes back in four panes
// scrolled where they were left, and a bar dragged to the edge takes its
// split away and keeps the panes that stay scrolled as they were.
TEST(ReportLayoutWin, FourPanesAndWhereEachWasScrolledComeBackWithTheReport) {
  Temp_folder folder("report_layout_four_panes");
  const std::string file = folder.file("four.kvr");
  write_file(file, four_pages);
  const Kept_layout_forgotten forgotten{file};
  int over = 0, side = 0;
  std::vector<POINT> scrolled;
  const auto scrolls_of = [](const CReportLayoutCtrl& control) {
    std::vector<Pane_scroll> kept;
    for (int i = 0; i < control.pane_count(); ++i)
      kept.push_back({static_cast<int>(control.pane(i)->scroll().x), static_cast<int>(control.pane(i)->scroll().y)});
    return kept;
  };
  {
    Running_dialog<CReportLayoutDialog> layout(file);
    ASSERT_TRUE(layout.m_opened) << layout.m_error;
    CReportLayoutCtrl& control = layout.dialog()->layout();
    ::SetForegroundWindow(layout.hwnd());
    RECT client{};
    ::GetClientRect(control.m_hWnd, &client);
    POINT top_box{client.right / 2, CReportLayoutCtrl::split_box / 2};
    ::ClientToScreen(control.m_hWnd, &top_box);
    kavra_test::drag_screen(top_box, {{top_box.x, top_box.y + 60}}, {top_box.x, top_box.y + 130});
    ASSERT_TRUE(wait_handled(control.m_hWnd, [&] { return control.pane_count() == 2; }));
    // the box along the left stays beside the lower pane
    POINT left_box{CReportLayoutCtrl::split_box / 2, client.bottom * 3 / 4};
    ::ClientToScreen(control.m_hWnd, &left_box);
    kavra_test::drag_screen(left_box, {{left_box.x + 70, left_box.y}}, {left_box.x + 140, left_box.y});
    ASSERT_TRUE(wait_handled(control.m_hWnd, [&] { return control.pane_count() == 4; }));
    over = control.split_over();
    side = control.split_side();
    EXPECT_NEAR(over, 130 + CReportLayoutCtrl::split_box / 2, 2);
    EXPECT_NEAR(side, 140 + CReportLayoutCtrl::split_box / 2, 2);
    EXPECT_FALSE(control.split_side_by_side());
    std::array<RECT, 4> r{};
    for (int i = 0; i < 4; ++i) ::GetWindowRect(control.pane(i)->m_hWnd, &r[static_cast<std::size_t>(i)]);
    EXPECT_EQ(r[1].left - r[0].right, CReportLayoutCtrl::split_box) << "top-right beside top-left";
    EXPECT_EQ(r[2].top - r[0].bottom, CReportLayoutCtrl::split_box) << "bottom-left below top-left";
    EXPECT_EQ(r[3].left, r[1].left);
    EXPECT_EQ(r[3].top, r[2].top);
    EXPECT_EQ(r[0].right - r[0].left, side);
    EXPECT_EQ(r[0].bottom - r[0].top, over);
    // each pane scrolled on its own: the top-right across, the bottom ones down
    ::PostMessageA(control.pane(1)->m_hWnd, WM_HSCROLL, SB_PAGERIGHT, 0);
    ::PostMessageA(control.pane(2)->m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
    ::PostMessageA(control.pane(3)->m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    ::PostMessageA(control.pane(3)->m_hWnd, WM_HSCROLL, SB_LINEDOWN, 0);
    ASSERT_TRUE(wait_handled(control.m_hWnd, [&] {
      return control.pane(1)->scroll().x > 0 && control.pane(2)->scroll().y > 0 && control.pane(3)->scroll().x > 0 &&
             control.pane(3)->scroll().y > 0;
    }));
    EXPECT_EQ(control.pane(0)->scroll().x, 0);
    EXPECT_EQ(control.pane(0)->scroll().y, 0);
    EXPECT_NE(control.pane(2)->scroll().y, control.pane(3)->scroll().y);
    for (int i = 0; i < 4; ++i) scrolled.push_back(control.pane(i)->scroll());
    ::RedrawWindow(control.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::this_thread::sleep_for(200ms);
    const std::string artifacts = kavra_test::build_dir() + "/artifacts";
    std::error_code ec;
    std::filesystem::create_directories(artifacts, ec);
    screen_shot::save(window_shot(layout.hwnd()), artifacts + "/report-layout-four-panes.png");
    EXPECT_EQ(stored_layout_sizes(file), kept_layout_text(control.grid().sizes_text(), Layout_split{over, side, {}}))
        << "the scroll positions are kept when the window goes";
  }
  ASSERT_EQ(scrolled.size(), 4U);
  std::vector<Pane_scroll> kept;
  for (const POINT p : scrolled) kept.push_back({static_cast<int>(p.x), static_cast<int>(p.y)});
  EXPECT_EQ(stored_layout_sizes(file), kept_layout_text("columns; rows", Layout_split{over, side, kept}));

  Running_dialog<CReportLayoutDialog> again(file);
  ASSERT_TRUE(again.m_opened) << again.m_error;
  CReportLayoutCtrl& control = again.dialog()->layout();
  ASSERT_TRUE(wait_handled(control.m_hWnd, [&] { return control.pane_count() == 4; }));
  EXPECT_EQ(control.split_over(), over);
  EXPECT_EQ(control.split_side(), side);
  EXPECT_EQ(scrolls_of(control), kept);
  // the side bar dragged to the left edge: the two left panes stay, scrolled as they were
  ::SetForegroundWindow(again.hwnd());
  RECT client{};
  ::GetClientRect(control.m_hWnd, &client);
  POINT bar{side + CReportLayoutCtrl::split_box / 2, client.bottom * 3 / 4};
  POINT edge{2, bar.y};
  ::ClientToScreen(control.m_hWnd, &bar);
  ::ClientToScreen(control.m_hWnd, &edge);
  kavra_test::drag_screen(bar, {{(bar.x + edge.x) / 2, bar.y}}, edge);
  ASSERT_TRUE(wait_handled(control.m_hWnd, [&] { return control.pane_count() == 2; }));
  EXPECT_EQ(control.split_over(), over);
  EXPECT_EQ(control.split_side(), 0);
  const std::vector<Pane_scroll> left_ones{kept[0], kept[2]};
  EXPECT_EQ(scrolls_of(control), left_ones);
  EXPECT_EQ(stored_layout_sizes(file), kept_layout_text("columns; rows", Layout_split{over, 0, left_ones}));
  EXPECT_TRUE(store_layout_sizes(file, ""));
}

// Texts kept for a report as the user's registry may hold them: ones kept
// before splits were (sizes alone), ones with a split, a split with no room
// in the window, and damaged ones, which are ignored: fitted sizes, one pane.
TEST(ReportLayoutWin, KeptTextsWithAndWithoutASplitReadAndDamagedOnesAreIgnored) {
  Temp_folder folder("report_layout_split_texts");
  const std::string file = folder.file("texts.kvr");
  write_file(file, four_pages);
  int fitted = 0;
  {
    Running_dialog<CReportLayoutDialog> plain(file);
    ASSERT_TRUE(plain.m_opened) << plain.m_error;
    fitted = plain.dialog()->layout().grid().column_width(0);
  }
  ASSERT_NE(fitted, 150);
  const struct Case {
    const char* kept;
    int panes;
    bool side;
    int at;
    int first_column;
  } cases[] = {
      {"columns 150; rows", 1, false, 0, 150},
      {"columns 150; rows; split over 120", 2, false, 120, 150},
      {"columns 150; rows; split side 130", 2, true, 130, 150},
      {"columns; rows; split side 90", 2, true, 90, -1},
      {"columns 150; rows; split over 99999", 1, false, 0, 150},  // no room for it
      {"columns 150; rows; split over 12x", 1, false, 0, -1},
      {"columns 150; rows; split upward 120", 1, false, 0, -1},
      {"columns 15x; rows; split over 120", 1, false, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    ASSERT_TRUE(store_layout_sizes(file, c.kept));
    Running_dialog<CReportLayoutDialog> layout(file);
    ASSERT_TRUE(layout.m_opened) << layout.m_error;
    CReportLayoutCtrl& control = layout.dialog()->layout();
    EXPECT_EQ(control.pane_count(), c.panes);
    EXPECT_EQ(control.split_side_by_side(), c.side);
    EXPECT_EQ(control.split_position(), c.at);
    EXPECT_EQ(control.grid().column_width(0), c.first_column < 0 ? fitted : c.first_column);
    EXPECT_EQ(stored_layout_sizes(file), c.kept) << "opening changes nothing kept";
  }
  EXPECT_TRUE(store_layout_sizes(file, ""));
}

std::atomic<HWND> properties_asked_by{nullptr};
std::atomic<bool> sheet_shown{true};
bool record_report_properties(HWND window) {
  properties_asked_by = window;
  return sheet_shown.load();
}

bool menu_open() {
  HWND menu = ::FindWindowA("#32768", nullptr);
  return menu && ::IsWindowVisible(menu);
}

// "Properties" in the context menu of a cell, chosen with the real mouse and
// keys, asks the program for its property sheet; where the program shows
// none, the cell's own dialog opens instead.
TEST(ReportLayoutWin, PropertiesInTheMenuShowsTheProgramsSheetElseTheCellsDialog) {
  Temp_folder folder("report_layout_properties");
  const std::string file = folder.file("grid.kvr");
  write_file(file, four_pages);
  Running_dialog<CReportLayoutDialog> layout(file);
  ASSERT_TRUE(layout.m_opened) << layout.m_error;
  CReportLayoutDialog& dialog = *layout.dialog();
  CReportLayoutCtrl& control = dialog.layout();
  CReportLayoutCtrl::SetPropertiesHandler(&record_report_properties);
  const rp::Rect text = dialog.report().pages[0].cells[1].rect;
  POINT at = control.to_window_on(0, text.left + text.width / 2, text.top + text.height / 2);
  ::ClientToScreen(control.m_hWnd, &at);
  ::SetForegroundWindow(layout.hwnd());
  struct Case {
    const char* what;
    bool sheet;
  } cases[] = {{"the program shows its sheet", true}, {"the program has no sheet", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sheet_shown = c.sheet;
    properties_asked_by = nullptr;
    kavra_test::right_click_screen(at);
    ASSERT_TRUE(wait_for(menu_open));
    kavra_test::press({VK_DOWN});
    kavra_test::press({VK_RETURN});
    ASSERT_TRUE(wait_for([&] { return properties_asked_by.load() == control.m_hWnd; }));
    EXPECT_EQ(control.editor().selection_on(0), std::vector<int>{1}) << "the cell under the mouse is the selection";
    HWND cell = nullptr;
    if (c.sheet) {
      std::this_thread::sleep_for(300ms);
      EXPECT_EQ(::FindWindowA(nullptr, "Text cell Properties"), nullptr);
      continue;
    }
    ASSERT_TRUE(wait_for([&] { return (cell = ::FindWindowA(nullptr, "Text cell Properties")) != nullptr; }));
    ::PostMessageA(cell, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(wait_for([&] { return !::IsWindow(cell); }));
  }
  CReportLayoutCtrl::SetPropertiesHandler(nullptr);
  EXPECT_FALSE(control.editor().changed());
}

}  // namespace
