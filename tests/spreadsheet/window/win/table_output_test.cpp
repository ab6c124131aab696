#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/paint/paint_rules.h"
#include "platform/afx/afx_preview.h"
#include "spreadsheet/window/win/table_print.h"
#include "spreadsheet/window/win/win_clipboard.h"
#include "support/sample_control.h"
#include "support/clipboard_text.h"

namespace {

using pixel_test::count_dark;

constexpr int page_w = 520, page_h = 260;
constexpr RECT page_area{20, 16, 500, 244};

// Pages drawn into memory bitmaps of the screen's resolution, black where
// the print must not draw.
class Bitmap_pages final : public iPrint_target {
public:
  Bitmap_pages() : m_screen(::CreateICA("DISPLAY", nullptr, nullptr, nullptr)) {}
  ~Bitmap_pages() override { ::DeleteDC(m_screen); }
  [[nodiscard]] HDC reference_dc() const override { return m_screen; }
  [[nodiscard]] RECT page_rect() const override { return page_area; }
  bool begin_document(const std::string& title) override {
    this->title = title;
    return true;
  }
  HDC begin_page() override {
    if (fail_at_page == static_cast<int>(pages.size())) return nullptr;
    pages.push_back(std::make_unique<Memory_dc>(page_w, page_h));
    const RECT all{0, 0, page_w, page_h};
    ::FillRect(pages.back()->dc(), &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    return pages.back()->dc();
  }
  bool end_page() override { return true; }
  bool end_document() override {
    ended = true;
    return true;
  }
  void abort_document() override { aborted = true; }

  std::vector<std::unique_ptr<Memory_dc>> pages;
  std::string title;
  int fail_at_page = -1;
  bool ended = false, aborted = false;

private:
  HDC m_screen;
};

class Table_print : public control_test::Sample_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Sample_control::SetUp());
    ASSERT_TRUE(control->frame().open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  }
  Spreadsheet_table& table() { return control->frame().table(); }
  // Pixels of a band of a page, row by row.
  static std::vector<COLORREF> band(const Memory_dc& page, int top, int bottom) {
    std::vector<COLORREF> out;
    for (int y = top; y < bottom; ++y)
      for (int x = page_area.left; x < page_area.right; ++x) out.push_back(page.pixel(x, y));
    return out;
  }
};

TEST_F(Table_print, EveryRowPrintsOnceInPagesThatRepeatTheHeader) {
  table().scroll_to(5);
  table().set_current_row(6);
  const long top = table().top_row(), current = table().current_row();
  paint();

  Bitmap_pages target;
  const Table_print_result result = print_table(*control, target, "Road");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(target.ended);
  EXPECT_EQ(target.title, "Road");
  ASSERT_EQ(result.pages.size(), target.pages.size());
  ASSERT_GE(result.pages.size(), 3u);
  long next = 0;
  for (const Table_print_page& page : result.pages) {
    if (page.across > 0) continue;  // the same rows, further right
    EXPECT_EQ(page.first_row, next);
    EXPECT_GT(page.rows, 0);
    next = page.first_row + page.rows;
  }
  EXPECT_EQ(next, table().total_rows());

  const int header = ::MulDiv(control->frame().header_height(), 96, 2540);  // pixels at 100 %
  ASSERT_GT(header, 5);
  const std::vector<COLORREF> first_header = band(*target.pages[0], page_area.top, page_area.top + header - 1);
  const COLORREF selection = selection_colour(0xFFFFFF);
  for (std::size_t p = 0; p < target.pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    if (result.pages[p].across > 0) continue;
    const Memory_dc& page = *target.pages[p];
    // nothing outside the page's area
    EXPECT_EQ(page.pixel(5, 5), RGB(0, 0, 0));
    EXPECT_EQ(page.pixel(page_w - 5, page_h - 5), RGB(0, 0, 0));
    EXPECT_EQ(page.pixel(page_area.right + 2, page_area.top + 40), RGB(0, 0, 0));
    // the same header with its captions on every page, and rows under it
    EXPECT_EQ(band(page, page_area.top, page_area.top + header - 1), first_header);
    const Vu_rect captions{page_area.left, page_area.top, page_area.right, page_area.top + header};
    EXPECT_GT(count_dark(page, captions), 10);
    const Vu_rect data{page_area.left, page_area.top + header, page_area.right, page_area.bottom};
    EXPECT_GT(count_dark(page, data), 30);
    // paper shows no current row
    EXPECT_EQ(pixel_test::count(page, data, selection), 0);
  }
  // the pages differ in their rows
  EXPECT_NE(band(*target.pages[0], page_area.top + header, page_area.bottom),
            band(*target.pages[1], page_area.top + header, page_area.bottom));

  // the screen has its rows back and repaints them in full
  EXPECT_EQ(table().top_row(), top);
  EXPECT_EQ(table().current_row(), current);
  EXPECT_FALSE(control->back_buffer_valid());
  paint();
  EXPECT_GT(count(cell_rect(1, 1), selection), 0);
}

// A chooser draws only the pages it keeps: the others are walked and listed
// as a whole print lists them, a kept page is drawn as a whole print draws
// it, and the walk ends at the first page that stops it.
TEST_F(Table_print, AChooserDrawsOnlyThePagesItKeeps) {
  table().scroll_to(4);
  const long top = table().top_row();
  Bitmap_pages all;
  const Table_print_result whole = print_table(*control, all, "Road");
  ASSERT_TRUE(whole.ok) << whole.error;
  ASSERT_GE(whole.pages.size(), 3u);

  Bitmap_pages none;
  const Table_print_result counted = print_table(*control, none, "Road", [](int) { return Page_choice::skip; });
  ASSERT_TRUE(counted.ok) << counted.error;
  EXPECT_EQ(counted.pages, whole.pages);
  EXPECT_TRUE(none.pages.empty());
  EXPECT_TRUE(none.ended);

  Bitmap_pages second;
  const Table_print_result one = print_table(*control, second, "Road", [](int at) {
    return at < 1 ? Page_choice::skip : at < 2 ? Page_choice::draw : Page_choice::stop;
  });
  ASSERT_TRUE(one.ok) << one.error;
  EXPECT_EQ(one.pages, std::vector<Table_print_page>(whole.pages.begin(), whole.pages.begin() + 2));
  ASSERT_EQ(second.pages.size(), 1u);
  EXPECT_EQ(band(*second.pages[0], page_area.top, page_area.bottom), band(*all.pages[1], page_area.top, page_area.bottom));
  EXPECT_NE(band(*second.pages[0], page_area.top, page_area.bottom), band(*all.pages[0], page_area.top, page_area.bottom));
  EXPECT_EQ(table().top_row(), top);
}

// A print started at the rows of a page a whole print listed goes on as the
// whole print does from that page: the chooser is asked from its number on,
// the pages listed and drawn are the whole print's from there, and the
// screen keeps its rows.
TEST_F(Table_print, APrintStartedAtAListedPagesRowsGoesOnAsTheWholePrintDoes) {
  table().scroll_to(2);
  const long top = table().top_row();
  Bitmap_pages all;
  const Table_print_result whole = print_table(*control, all, "Road");
  ASSERT_TRUE(whole.ok) << whole.error;
  ASSERT_GE(whole.pages.size(), 3u);
  const int last = static_cast<int>(whole.pages.size()) - 1;
  for (const int from : {1, last, last / 2 + 1, 0}) {
    SCOPED_TRACE("from page " + std::to_string(from + 1));
    const Table_print_page& listed = whole.pages[static_cast<std::size_t>(from)];
    Bitmap_pages rest;
    std::vector<int> asked;
    const Table_print_result printed = print_table(
        *control, rest, "Road",
        [&](int at) {
          asked.push_back(at);
          return Page_choice::draw;
        },
        {listed.first_row, from - listed.across});
    ASSERT_TRUE(printed.ok) << printed.error;
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), from - listed.across);
    EXPECT_EQ(printed.pages, std::vector<Table_print_page>(whole.pages.begin() + from, whole.pages.end()));
    ASSERT_EQ(rest.pages.size(), whole.pages.size() - static_cast<std::size_t>(from));
    for (std::size_t i = 0; i < rest.pages.size(); ++i)
      EXPECT_EQ(band(*rest.pages[i], page_area.top, page_area.bottom),
                band(*all.pages[static_cast<std::size_t>(from) + i], page_area.top, page_area.bottom))
          << "page " << from + 1 + static_cast<int>(i);
    EXPECT_EQ(table().top_row(), top);
  }
}

TEST_F(Table_print, AFailedPageAbortsThePrintAndKeepsTheScreen) {
  table().scroll_to(3);
  const long top = table().top_row();
  Bitmap_pages target;
  target.fail_at_page = 1;
  const Table_print_result result = print_table(*control, target, "Road");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "A page could not be started.");
  EXPECT_TRUE(result.pages.empty());
  EXPECT_TRUE(target.aborted);
  EXPECT_FALSE(target.ended);
  EXPECT_EQ(table().top_row(), top);

  // a DC that is no printer cannot start a print job
  Memory_dc memory(200, 200);
  Printer_target printer(memory.dc());
  const Table_print_result refused = print_table(*control, printer, "Road");
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(refused.error.empty());
  EXPECT_EQ(table().top_row(), top);
}

TEST_F(Table_print, MetafilePagesPlayBackTheTableOnWhitePaper) {
  Metafile_pages_target target;  // A4 at the screen's resolution
  const SIZE paper = target.paper_size();
  ASSERT_GT(paper.cx, 700);
  ASSERT_GT(paper.cy, paper.cx);
  const Table_print_result result = print_table(*control, target, "Road");
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(target.pages().size(), result.pages.size());
  ASSERT_GE(result.pages.size(), 1u);
  ENHMETAHEADER header{};
  ASSERT_NE(::GetEnhMetaFileHeader(target.pages()[0], sizeof header, &header), 0u);
  EXPECT_GT(header.nRecords, 20u);

  Memory_dc played(paper.cx, paper.cy);
  const RECT all{0, 0, paper.cx, paper.cy};
  ::FillRect(played.dc(), &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ASSERT_TRUE(::PlayEnhMetaFile(played.dc(), target.pages()[0], &all));
  const RECT page = target.page_rect();
  // white paper in the margins, the table's ink inside them
  EXPECT_EQ(played.pixel(page.left / 2, page.top / 2), RGB(255, 255, 255));
  EXPECT_EQ(played.pixel(paper.cx - page.left / 2, paper.cy - 4), RGB(255, 255, 255));
  EXPECT_GT(count_dark(played, Vu_rect{page.left, page.top, page.right, page.top + 200}), 100);

  // the preview shows the pages, turned by the keys; Escape closes it
  std::vector<HENHMETAFILE> pages = target.take_pages();
  EXPECT_TRUE(target.pages().empty());
  pages.push_back(::CopyEnhMetaFileA(pages[0], nullptr));
  const int count = static_cast<int>(pages.size());
  Print_preview_window* preview = Print_preview_window::open(parent.hwnd, std::move(pages), paper, "Road");
  ASSERT_NE(preview, nullptr);
  HWND window = preview->hwnd();
  EXPECT_EQ(Print_preview_window::from(window), preview);
  EXPECT_EQ(Print_preview_window::from(parent.hwnd), nullptr);
  EXPECT_EQ(preview->page_count(), count);
  char caption[128] = {};
  ::GetWindowTextA(window, caption, sizeof caption);
  EXPECT_EQ(std::string(caption), "Road - Print Preview - Page 1 of " + std::to_string(count));
  const RECT shown = preview->paper_rect();
  EXPECT_NEAR(static_cast<double>(shown.bottom - shown.top) / (shown.right - shown.left),
              static_cast<double>(paper.cy) / paper.cx, 0.02);
  ::SendMessageA(window, WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_EQ(preview->current_page(), 1);
  ::SendMessageA(window, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(preview->current_page(), count - 1);
  ::SendMessageA(window, WM_KEYDOWN, VK_NEXT, 0);  // stays on the last page
  EXPECT_EQ(preview->current_page(), count - 1);
  ::SendMessageA(window, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(preview->current_page(), 0);
  ::GetWindowTextA(window, caption, sizeof caption);
  EXPECT_EQ(std::string(caption), "Road - Print Preview - Page 1 of " + std::to_string(count));
  ::SendMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(::IsWindow(window));
}

// The preview plays a page smaller than it was recorded: its text keeps the
// ink it has on paper, about as many dark pixels for its smaller area.
TEST_F(Table_print, APagePlayedSmallerKeepsItsTextDark) {
  Metafile_pages_target target;
  const Table_print_result result = print_table(*control, target, "Road");
  ASSERT_TRUE(result.ok) << result.error;
  const SIZE paper = target.paper_size();
  const RECT page = target.page_rect();
  int whole = 0;
  for (const int percent : {100, 70, 55}) {
    SCOPED_TRACE(std::to_string(percent) + " %");
    const int w = ::MulDiv(paper.cx, percent, 100), h = ::MulDiv(paper.cy, percent, 100);
    Memory_dc played(w, h);
    const RECT all{0, 0, w, h};
    ::FillRect(played.dc(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(::PlayEnhMetaFile(played.dc(), target.pages()[0], &all));
    const Vu_rect inside{::MulDiv(page.left, percent, 100), ::MulDiv(page.top, percent, 100),
                         ::MulDiv(page.right, percent, 100), ::MulDiv(page.bottom, percent, 100)};
    const int dark = count_dark(played, inside, 64);
    if (percent == 100) {
      whole = dark;
      ASSERT_GT(whole, 500);
      continue;
    }
    // ink scales with the area, less what strokes merge
    EXPECT_GT(dark, whole * percent * percent / 10000 / 3);
  }
}

// --- the copy as text ---

using kavra_test::clipboard_text;

TEST_F(Table_print, CopyDataPutsTheWholePresentationOnTheClipboardAsText) {
  const kavra_test::Clipboard_turn clipboard_turn;
  table().scroll_to(10);  // the rows off screen are copied too
  ::SendMessageA(control->m_hWnd, WM_COMMAND, Spreadsheet_control::copy_data_command, 0);
  const std::string text = clipboard_text();
  EXPECT_EQ(text, table().export_text());
  ASSERT_TRUE(text.starts_with("Name\tStart\tFinish\tDuration\t\n")) << text.substr(0, 80);
  // a line per row after the header, every cell followed by a tab
  long lines = 0;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1, ++lines) {
    ASSERT_GT(end, at);
    EXPECT_EQ(text[end - 1], '\t') << "line " << lines;
  }
  EXPECT_EQ(lines, table().total_rows() + 1);
  EXPECT_EQ(text.back(), '\n');
  // the first group row's name is in the first data line
  const std::size_t second_line = text.find('\n') + 1;
  table().scroll_to(0);
  EXPECT_EQ(text.substr(second_line, text.find('\t', second_line) - second_line), table().cell_text(0, 0));
}

// The clipboard read back as text, also after the window that last owned
// what the program put there is gone: a window destroyed since does not
// keep the clipboard shut.
TEST(Clipboard_medium, TextIsReadBackAfterItsOwnerWindowIsGone) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Win_clipboard_medium& medium = Win_clipboard_medium::instance();
  HWND owner = ::CreateWindowExA(0, "STATIC", "owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  medium.set_owner(owner);
  ASSERT_TRUE(medium.set_text("first\tline\r\n"));
  std::string text;
  ASSERT_TRUE(medium.get_text(text));
  EXPECT_EQ(text, "first\tline\r\n");
  ::DestroyWindow(owner);
  ASSERT_TRUE(kavra_test::put_clipboard_text("another program's"));
  ASSERT_TRUE(medium.get_text(text)) << medium.refusal();
  EXPECT_EQ(text, "another program's");
  EXPECT_FALSE(medium.has_data("Velor Store Data"));
  medium.forget_owner(owner);
}

}  // namespace
