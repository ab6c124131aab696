#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "assistance/animation_jobs.h"
#include "platform/afx/afx_wnd.h"
#include "spreadsheet/paint/paint_rules.h"
#include "spreadsheet/window/win/update_queue_window.h"
#include "support/sample_control.h"
#include "support/message_pump.h"

namespace {

using control_test::make_control;
using control_test::paint_now;
using control_test::Parent;

// Runs the thread's messages until none is left (the queue window's 874s too).
using win_test::pump;

TEST(SpreadsheetControl, ClassNeverErasesAndAsksForAllKeys) {
  ASSERT_TRUE(Spreadsheet_control::register_window_class());
  WNDCLASSA wc{};
  ASSERT_TRUE(::GetClassInfoA(nullptr, Spreadsheet_control::window_class, &wc));
  EXPECT_EQ(wc.style & (CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW), static_cast<UINT>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
  Parent parent;
  ASSERT_NE(parent.hwnd, nullptr);
  auto control = make_control(parent, 300, 200);
  ASSERT_NE(control, nullptr);
  EXPECT_NE(::GetWindowLongA(control->m_hWnd, GWL_EXSTYLE) & WS_EX_COMPOSITED, 0);
  EXPECT_EQ(::SendMessageA(control->m_hWnd, WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ(::SendMessageA(control->m_hWnd, WM_GETDLGCODE, 0, 0), Spreadsheet_control::dialog_code);
}

TEST(SpreadsheetControl, BackBufferIsMadeByThePaintAfterAResize) {
  Parent parent;
  auto control = make_control(parent, 300, 200);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->back_buffer(), nullptr);
  paint_now(control->m_hWnd);
  ASSERT_GE(control->paints(), 1);
  ASSERT_TRUE(control->back_buffer_valid());
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  EXPECT_EQ(control->back_buffer_size().cx, client.right);
  EXPECT_EQ(control->back_buffer_size().cy, client.bottom);

  ::MoveWindow(control->m_hWnd, 0, 0, 500, 300, FALSE);
  EXPECT_FALSE(control->back_buffer_valid());  // WM_SIZE only marks it
  EXPECT_EQ(control->frame().view_rect().width(), [&] {
    RECT r{};
    ::GetClientRect(control->m_hWnd, &r);
    return r.right;
  }());
  paint_now(control->m_hWnd);
  ASSERT_TRUE(control->back_buffer_valid());
  ::GetClientRect(control->m_hWnd, &client);
  EXPECT_EQ(control->back_buffer_size().cx, client.right);
  EXPECT_EQ(control->back_buffer_size().cy, client.bottom);
  // an empty table paints white
  EXPECT_EQ(::GetPixel(control->back_buffer(), 5, 5), RGB(255, 255, 255));
}

TEST(SpreadsheetControl, QueuedCommandsForAControlThatWentAwayAreDropped) {
  Parent parent;
  auto control = make_control(parent, 300, 200);
  ASSERT_NE(control, nullptr);
  post_update_command(control.get(), update_command_kind::repaint_now);
  ASSERT_EQ(thread_update_queue().pending().size(), 1u);
  control.reset();
  EXPECT_TRUE(thread_update_queue().pending().empty());
  EXPECT_EQ(thread_update_queue().deliver_pending(), 0u);
}

TEST(SpreadsheetControl, KeysAndWheelOnAnEmptyTableChangeNothing) {
  Parent parent;
  auto control = make_control(parent, 300, 200);
  ASSERT_NE(control, nullptr);
  ::SendMessageA(control->m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
  ::SendMessageA(control->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  control_test::click_at(control->m_hWnd, {295, 150});  // where a scrollbar's track would be
  EXPECT_EQ(control->frame().table().top_row(), 0);
  for (const auto& bar : control->frame().get_scrollbars()) EXPECT_FALSE(bar->is_shown());
  // the control has no window scrollbars of its own, even when asked for them
  Spreadsheet_control asked;
  const RECT rc{0, 0, 100, 100};
  ASSERT_TRUE(asked.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, rc,
                           CWnd::FromHandle(parent.hwnd), 101));
  EXPECT_EQ(::GetWindowLongA(asked.m_hWnd, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
  ::SendMessageA(control->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
  EXPECT_EQ(control->frame().zoom(), 110);
}

// The sample's activity table in a control, painted into its back buffer.
class Activity_control : public control_test::Sample_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Sample_control::SetUp());
    ASSERT_TRUE(control->frame().open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  }
  int count_red(const Vu_rect& r) const {
    return count_where(r, [](COLORREF p) { return GetRValue(p) > 180 && GetGValue(p) < 90 && GetBValue(p) < 90; });
  }
  int count_blue(const Vu_rect& r) const {
    return count_where(r, [](COLORREF p) { return GetBValue(p) > 180 && GetRValue(p) < 90 && GetGValue(p) < 90; });
  }
  kernel::Column_definition_record& column(int c) {
    return control->frame().table().contract()->preset->columns[static_cast<std::size_t>(c)];
  }
  int first_group_row() {
    iSheet_rows& rows = control->frame().table().rows();
    for (int r = 0; r < rows.row_count(); ++r)
      if (rows.row_at(r) && (rows.row_at(r)->node_flags & sheet_node_flag::group_row)) return r;
    return -1;
  }
  // Any saved change of the store gives the fonts a new ticket.
  void touch_store() {
    static int n = 0;
    store->set_property(*store->GetQItem("Road"), "Name", kernel::Property_value("Road " + std::to_string(++n)));
  }
  int count_dark(const Vu_rect& r) const { return pixel_test::count_dark(control->back_buffer(), r); }
};

TEST_F(Activity_control, TheCurrentRowCarriesTheSelectionColour) {
  control->frame().table().set_current_row(1);
  paint();
  const COLORREF sel = selection_colour(0xFFFFFF);
  const Vu_rect selected = cell_rect(1, 1);
  ASSERT_GT(selected.width(), 10);
  // most of the row's cells is the selection colour; the next row has none
  EXPECT_GT(count(selected, sel), selected.width() * selected.height() / 2);
  EXPECT_EQ(count(cell_rect(1, 2), sel), 0);
  control->frame().table().set_current_row(2);
  paint();
  EXPECT_EQ(count(cell_rect(1, 1), sel), 0);
  EXPECT_GT(count(cell_rect(1, 2), sel), 0);
}

// A click on a row makes it current; one on the header or below the last row
// changes nothing.
TEST_F(Activity_control, AClickOnARowMakesItCurrent) {
  Spreadsheet_table& table = control->frame().table();
  Sheet_paint_list list;
  control->frame().build_paint_list(list);
  ASSERT_GE(list.rows.size(), 3u);
  auto click = [&](int x, int y) {
    ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageA(control->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  };
  for (const std::size_t k : {std::size_t{2}, std::size_t{0}, list.rows.size() - 1}) {
    const Vu_rect r = list.rows[k].rect;
    click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(table.current_row(), table.top_row() + list.rows[k].row) << "row " << k;
  }
  const long current = table.current_row();
  const Vu_rect first = list.rows.front().rect;
  click((first.left + first.right) / 2, first.top / 2);  // the header
  EXPECT_EQ(table.current_row(), current);
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  const Vu_rect last = list.rows.back().rect;
  if (last.bottom + 4 < client.bottom) {
    click((last.left + last.right) / 2, last.bottom + 3);  // below the last row
    EXPECT_EQ(table.current_row(), current);
  }
}

TEST_F(Activity_control, GroupRowTreeCellDrawsItsExpandBox) {
  paint();
  const Sheet_row* group = control->frame().table().rows().row_at(0);
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(group->node_flags & sheet_node_flag::group_row);
  const Vu_rect cell = cell_rect(0, 0);
  const int indent = layout.pixels_x(layout.tree_indent);
  const Vu_rect box{cell.left, cell.top + 1, cell.left + indent, cell.bottom - 1};
  // the grey frame and the dark minus of the box
  EXPECT_GT(count(box, RGB(128, 128, 128)), 8);
  EXPECT_GT(count_dark(box), 2);
}

TEST_F(Activity_control, CellsShowTheTableTexts) {
  paint();
  // the text of a filled cell leaves dark pixels; a cell past the last row none
  EXPECT_FALSE(control->frame().table().cell_text(0, 1).empty());
  EXPECT_GT(count_dark(cell_rect(0, 1)), 10);
  EXPECT_GT(count_dark(cell_rect(1, 1)), 10);
}

TEST(SpreadsheetControl, TheQueueWindowDeliversPostedBatchesWithMessage874) {
  Parent parent;
  auto control = make_control(parent, 300, 200);
  ASSERT_NE(control, nullptr);
  HWND queue_window = update_queue_window();
  ASSERT_NE(queue_window, nullptr);
  EXPECT_EQ(install_update_queue_window(), queue_window);  // one per thread
  pump();
  paint_now(control->m_hWnd);
  const int paints = control->paints();
  // a repaint for the frame waits in the queue until 874 is handled
  post_update_command(control->frame().update_target(), frame_update::repaint);
  post_update_command(control->frame().update_target(), frame_update::repaint);
  EXPECT_EQ(thread_update_queue().pending().size(), 1u);
  MSG msg;
  ASSERT_TRUE(::PeekMessageA(&msg, queue_window, update_queue_message, update_queue_message, PM_NOREMOVE));
  pump();
  EXPECT_TRUE(thread_update_queue().pending().empty());
  EXPECT_GT(control->paints(), paints);
  // with nothing queued, no 874 is left waiting
  EXPECT_FALSE(::PeekMessageA(&msg, queue_window, update_queue_message, update_queue_message, PM_NOREMOVE));
}

// An update that throws stops at the queue window's procedure: the message
// is answered, the exception counted, and later updates still run.
TEST(SpreadsheetControl, AThrowingUpdateStopsAtTheQueueWindow) {
  struct Still_job final : Animation_job {
    Still_job() : Animation_job(false) {}
    void request_update() override {}
    void step(float) override {}
  };
  HWND queue_window = install_update_queue_window();
  ASSERT_NE(queue_window, nullptr);
  auto job = std::make_shared<Still_job>();
  int ran = 0;
  main_thread_updates().post(job, [](Animation_job&) { throw std::runtime_error("update failed"); });
  const int caught = AfxGetThreadState()->m_nExceptionsCaught;
  EXPECT_EQ(::SendMessageA(queue_window, animation_update_message, 0, 0), 0);
  EXPECT_EQ(AfxGetThreadState()->m_nExceptionsCaught, caught + 1);
  EXPECT_TRUE(::IsWindow(queue_window));
  main_thread_updates().post(job, [&ran](Animation_job&) { ++ran; });
  EXPECT_EQ(::SendMessageA(queue_window, animation_update_message, 0, 0), 0);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(AfxGetThreadState()->m_nExceptionsCaught, caught + 1);
  pump();
}

TEST(SpreadsheetControl, OnlyAControlWithADropProcedureAcceptsFilesAndAdmitsOnlyTheDrop) {
  Parent parent;
  auto plain = make_control(parent, 100, 100);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(::GetWindowLongA(plain->m_hWnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  EXPECT_EQ(plain->admitted_message_count(), 0);

  auto dropping = std::make_unique<Spreadsheet_control>();
  dropping->set_drop_files_procedure("ImportFile");
  const RECT rc{0, 0, 100, 100};
  ASSERT_TRUE(dropping->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, CWnd::FromHandle(parent.hwnd), 101));
  EXPECT_NE(::GetWindowLongA(dropping->m_hWnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  // the drop and its global data; never WM_COPYDATA
  std::vector<UINT> admitted(std::begin(Spreadsheet_control::admitted_drop_messages),
                             std::end(Spreadsheet_control::admitted_drop_messages));
  EXPECT_EQ(admitted, (std::vector<UINT>{WM_DROPFILES, 0x49}));
  EXPECT_LE(dropping->admitted_message_count(), 2);
}

TEST_F(Activity_control, ScrollbarsWheelKeysAndZoomMoveTheTable) {
  ::MoveWindow(control->m_hWnd, 0, 0, 400, 120, TRUE);  // a few rows only
  pump();
  Spreadsheet_frame& f = control->frame();
  Spreadsheet_table& t = f.table();
  ASSERT_GE(t.total_rows(), 8);
  const HWND w = control->m_hWnd;
  const Scrollbar* bar = f.find_scrollbar(101010);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->is_shown());
  using control_test::scrollbar_point;
  const auto on_bar = [&](int part) { control_test::click_at(w, scrollbar_point(*control, 101010, part)); };
  const auto to_the_top = [&] {
    const Vu_point thumb = scrollbar_point(*control, 101010, scrollbar_part::thumb);
    control_test::drag_from_to(w, thumb, {thumb.x + 40, -200});  // off the bar, past its start
  };
  const auto send = [&](UINT m, WPARAM wp) { return [=] { ::SendMessageA(w, m, wp, 0); }; };
  // where the thumb is drawn: its first pixel down the bar's middle, below the arrow
  const auto painted_thumb_top = [&] {
    const std::unique_ptr<Memory_dc> look = control_test::print_client(w);
    const Vu_rect r = bar->get_rect();
    const int x = (r.left + r.right) / 2;
    const COLORREF thumb = Scrollbar::thumb_colour(bar->shade(), false);
    for (int y = r.top + r.width(); y < r.bottom; ++y)
      if (look->pixel(x, y) == thumb) return y;
    return -1;
  };
  const int thumb_at_top = bar->get_rect().top + bar->get_rect().width();
  // the wheel glides: its scroll goes on after the message, in steps the
  // animation threads ask this thread to take
  const auto wheel = [&](int delta) {
    return [&, delta] {
      ::SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(10, 10));
      EXPECT_TRUE(f.scroll_animating());
      for (int i = 0; i < 300 && (f.scroll_animating() || main_thread_updates().waiting() > 0); ++i) {
        pump();
        ::Sleep(10);
      }
      EXPECT_FALSE(f.scroll_animating());
      // the glide's last step, which ends it, comes with the next update
      for (int i = 0; i < 20; ++i) {
        pump();
        ::Sleep(10);
      }
    };
  };
  struct Step {
    const char* name;
    std::function<void()> input;
    long top;  // -1: not checked
    long current;
    int moves = 0;  // 1 down, -1 up: the top row goes that way
  } steps[] = {
      {"line down", [&] { on_bar(scrollbar_part::arrow_forward); }, 1, -1},
      {"line up", [&] { on_bar(scrollbar_part::arrow_back); }, 0, -1},
      {"line up at the top", [&] { on_bar(scrollbar_part::arrow_back); }, 0, -1},
      {"wheel back", wheel(-120), -1, -1, 1},
      {"wheel forward", wheel(120), -1, -1, -1},
      {"to the top after the wheel", to_the_top, 0, -1},
      {"key down", send(WM_KEYDOWN, VK_DOWN), 0, 0},
      {"key down again", send(WM_KEYDOWN, VK_DOWN), 0, 1},
      {"page down", send(WM_KEYDOWN, VK_NEXT), -1, -1},
      {"page down on the track", [&] { on_bar(scrollbar_part::page_forward); }, -1, -1},
      {"to the top", to_the_top, 0, -1},
  };
  long last_top = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.input();
    pump();
    if (s.moves > 0) {
      EXPECT_GT(t.top_row(), last_top);
    }
    if (s.moves < 0) {
      EXPECT_LT(t.top_row(), last_top);
    }
    if (s.top >= 0) {
      EXPECT_EQ(t.top_row(), s.top);
    }
    if (s.current >= 0) {
      EXPECT_EQ(t.current_row(), s.current);
    }
    // the scrollbar follows: its thumb at the start only at the top, lower for a lower row
    const int y = painted_thumb_top();
    EXPECT_EQ(y, bar->thumb_rect().top);
    if (t.top_row() == 0) {
      EXPECT_EQ(y, thumb_at_top);
    } else {
      EXPECT_GT(y, thumb_at_top);
    }
    EXPECT_FALSE(bar->is_pressed());
    last_top = t.top_row();
  }
  EXPECT_EQ(last_top, 0);
  // the painted rows follow the scroll: the first row's text moves up
  paint();
  const Vu_rect second = cell_rect(0, 1);
  const int dark_before = count_dark(second);
  on_bar(scrollbar_part::arrow_forward);
  pump();
  EXPECT_EQ(t.top_row(), 1);
  paint();
  EXPECT_NE(count_dark(second), dark_before);

  // columns: scrollbar and Shift + wheel, in a view narrower than the columns
  ::MoveWindow(control->m_hWnd, 0, 0, 150, 120, TRUE);
  pump();
  ASSERT_GT(f.horizontal_scrollbar().max, f.view_rect().width());
  const Scrollbar* across = f.find_scrollbar(202020);
  ASSERT_NE(across, nullptr);
  ASSERT_TRUE(across->is_shown());
  const Vu_rect thumb_before = across->thumb_rect();
  control_test::click_at(w, scrollbar_point(*control, 202020, scrollbar_part::arrow_forward));
  const std::int32_t x = f.scroll_x();
  EXPECT_GT(x, 0);
  EXPECT_GT(across->thumb_rect().left, thumb_before.left);
  ::SendMessageA(control->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, 120), 0);
  EXPECT_LT(f.scroll_x(), x);
  const Vu_point thumb = scrollbar_point(*control, 202020, scrollbar_part::thumb);
  control_test::drag_from_to(w, thumb, {-300, thumb.y});
  EXPECT_EQ(f.scroll_x(), 0);

  // zoom: Ctrl + wheel
  const int rows = t.rows().row_count();
  ::SendMessageA(control->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
  ::SendMessageA(control->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
  EXPECT_EQ(f.zoom(), 120);
  EXPECT_LE(t.rows().row_count(), rows);
  ::SendMessageA(control->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-240)), 0);
  EXPECT_EQ(f.zoom(), 100);
}

TEST_F(Activity_control, PrintingDrawsOnAPageAndLeavesTheScreenRatiosAlone) {
  const Screen_ratios before = screen_ratios();
  // a memory page
  HDC screen = ::GetDC(nullptr);
  HDC page_dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 700, 500);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(page_dc, bitmap);
  const RECT all{0, 0, 700, 500};
  ::FillRect(page_dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  EXPECT_FALSE(control->print(page_dc, RECT{10, 10, 10, 300}));  // an empty page
  ASSERT_TRUE(control->print(page_dc, RECT{50, 40, 650, 460}));
  // outside the page nothing was drawn; inside, the white sheet and its texts
  EXPECT_EQ(::GetPixel(page_dc, 20, 20), RGB(0, 0, 0));
  EXPECT_EQ(::GetPixel(page_dc, 660, 470), RGB(0, 0, 0));
  int white = 0, dark = 0;
  for (int y = 40; y < 460; y += 2)
    for (int x = 50; x < 650; x += 2) {
      const COLORREF p = ::GetPixel(page_dc, x, y);
      white += p == RGB(255, 255, 255);
      dark += GetRValue(p) < 80 && GetGValue(p) < 80 && GetBValue(p) < 80;
    }
  EXPECT_GT(white, 1000);
  EXPECT_GT(dark, 20);
  ::SelectObject(page_dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(page_dc);

  // a metafile page records the drawing
  HDC meta = ::CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(meta, nullptr);
  ASSERT_TRUE(control->print(meta, RECT{0, 0, 800, 600}));
  HENHMETAFILE file = ::CloseEnhMetaFile(meta);
  ASSERT_NE(file, nullptr);
  ENHMETAHEADER header{};
  ASSERT_NE(::GetEnhMetaFileHeader(file, sizeof header, &header), 0u);
  EXPECT_GT(header.nRecords, 20u);
  ::DeleteEnhMetaFile(file);

  EXPECT_EQ(screen_ratios().x, before.x);
  EXPECT_EQ(screen_ratios().y, before.y);
  // the screen's table still paints as before
  paint();
  EXPECT_GT(count_dark(cell_rect(0, 1)), 10);
}

TEST(SpreadsheetControl, FocusIsPaintedAndRepeatedMouseMovesAreDroppedAfterTheFirstRepeat) {
  Parent parent;
  auto control = make_control(parent, 200, 100);
  ASSERT_NE(control, nullptr);
  // the focus messages themselves: parallel test processes share Wine's
  // foreground window, so a real SetFocus can be taken away meanwhile
  ::SendMessageA(control->m_hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(parent.hwnd), 0);
  EXPECT_TRUE(control->frame().table().has_focus());
  EXPECT_TRUE(any(control->frame().table().painter_flags() & Painter_flag::focus));
  ::SendMessageA(control->m_hWnd, WM_KILLFOCUS, reinterpret_cast<WPARAM>(parent.hwnd), 0);
  EXPECT_FALSE(control->frame().table().has_focus());
  EXPECT_EQ(control->frame().table().painter_flags(), Painter_flag::none);

  auto other = make_control(parent, 100, 100);  // the filter is shared by all controls
  ASSERT_NE(other, nullptr);
  MSG move{control->m_hWnd, WM_MOUSEMOVE, 0, 0, 0, {123, 45}};
  MSG key{control->m_hWnd, WM_KEYDOWN, VK_DOWN, 0, 0, {123, 45}};
  EXPECT_FALSE(control->PreTranslateMessage(&move));  // a new point
  EXPECT_FALSE(control->PreTranslateMessage(&move));  // the first repeat passes
  EXPECT_TRUE(other->PreTranslateMessage(&move));     // further repeats do not
  EXPECT_TRUE(control->PreTranslateMessage(&move));
  EXPECT_FALSE(control->PreTranslateMessage(&key));
  move.pt = {124, 45};
  EXPECT_FALSE(control->PreTranslateMessage(&move));
  EXPECT_FALSE(control->PreTranslateMessage(&move));
}

TEST_F(Activity_control, CellFontsAreKeptAcrossPaintsAndFollowTheStoresTicket) {
  paint();
  const Cell_font_table& fonts = control->cell_fonts();
  ASSERT_FALSE(fonts.fonts.empty());
  const CLogFont default_font = fonts.fonts.front();
  const std::size_t made = fonts.fonts.size();
  paint();
  EXPECT_EQ(fonts.fonts.size(), made);
  EXPECT_TRUE(fonts.fonts.front() == default_font);

  const int activity = first_group_row() + 1;
  ASSERT_GT(activity, 0);
  const Vu_rect cell = cell_rect(1, activity);
  ASSERT_GT(count_dark(cell), 10);
  EXPECT_EQ(count_red(cell), 0);
  // a level's text colour set in the preset: the kept indices serve until
  // the store's ticket moves, then the new font shows
  column(1).expressions[{1, 12}] = "255";
  paint();
  EXPECT_EQ(count_red(cell), 0);
  touch_store();
  paint();
  EXPECT_GT(count_red(cell), 5);
  EXPECT_EQ(count_dark(cell), 0);

  // many changes of the store keep the table small
  for (int i = 0; i < 40; ++i) {
    column(1).expressions[{1, 12}] = i % 2 ? "255" : "16711680";
    touch_store();
    paint();
  }
  EXPECT_LE(fonts.fonts.size(), made + 3);
  EXPECT_GT(count_red(cell), 5);

  // another zoom starts the table anew with the default at that zoom
  control->frame().set_zoom(200);
  paint();
  ASSERT_FALSE(fonts.fonts.empty());
  EXPECT_EQ(fonts.fonts.front().height, 2 * default_font.height);
  EXPECT_GT(count_red(cell_rect(1, activity)), 5);
}

TEST_F(Activity_control, GroupRowsAndActivityRowsUseTheirOwnLevelsFonts) {
  const int group = first_group_row();
  ASSERT_GE(group, 0);
  const int activity = group + 1;
  ASSERT_FALSE(control->frame().table().rows().row_at(activity)->node_flags & sheet_node_flag::group_row);
  column(0).expressions[{0, 12}] = "255";       // groups: red
  column(0).expressions[{1, 12}] = "16711680";  // activities: blue
  touch_store();
  paint();
  const Vu_rect group_cell = cell_rect(0, group), activity_cell = cell_rect(0, activity);
  EXPECT_GT(count_red(group_cell), 5);
  EXPECT_EQ(count_blue(group_cell), 0);
  EXPECT_GT(count_blue(activity_cell), 5);
  EXPECT_EQ(count_red(activity_cell), 0);

  // a set's own cell type: check boxes in the activities' cells of column 1,
  // the group row's cell as it was
  const Vu_rect group_one = cell_rect(1, group), activity_one = cell_rect(1, activity);
  const auto pixels = [&](const Vu_rect& r) {
    std::vector<COLORREF> out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(::GetPixel(control->back_buffer(), x, y));
    return out;
  };
  const auto group_before = pixels(group_one), activity_before = pixels(activity_one);
  column(1).set_cell_types[1] = Cell_type::check_box;
  paint();
  EXPECT_EQ(pixels(activity_one), activity_before);  // the column does not allow it
  column(1).flags |= column_flag_per_row_types;
  paint();
  EXPECT_EQ(pixels(group_one), group_before);
  EXPECT_NE(pixels(activity_one), activity_before);
}

TEST_F(Activity_control, TheFoundRowShowsTheMatchedTextHighlighted) {
  Spreadsheet_table& table = control->frame().table();
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  ASSERT_NE(highlight, selection_colour(0xFFFFFF));
  const int activity = first_group_row() + 1;
  const std::string wanted = table.cell_text(0, activity);
  ASSERT_GE(wanted.size(), 3u);
  ::SendMessageA(control->m_hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(parent.hwnd), 0);
  paint();
  const int before = count(Vu_rect{0, 0, 600, 400}, highlight);

  ASSERT_TRUE(table.type_to_search(wanted.substr(0, 1), 0));
  const int found = static_cast<int>(table.current_row() - table.top_row());
  const std::string text = table.cell_text(0, found);
  ASSERT_GT(text.size(), 2u);
  paint();
  Sheet_column_set columns;
  Sheet_layout_settings settings;
  frame_layout(control->frame(), columns, settings);
  EXPECT_EQ(settings.current_column, 0);  // the searched column is the current cell's
  EXPECT_EQ(settings.current_row, found);
  const Vu_rect cell = cell_rect(0, found);
  const int one = count(cell, highlight);
  EXPECT_GT(one, 5);
  EXPECT_EQ(count(cell_rect(1, found), highlight), 0);  // only the searched cell

  // typing the row's next character through the control widens the match
  ::SendMessageA(control->m_hWnd, WM_CHAR, static_cast<unsigned char>(text[1]), 0);
  pump();
  EXPECT_EQ(table.current_search_text().size(), 2u);
  paint();
  EXPECT_GT(count(cell, highlight), one);

  // losing the focus ends the search: no highlight is left
  ::SendMessageA(control->m_hWnd, WM_KILLFOCUS, reinterpret_cast<WPARAM>(parent.hwnd), 0);
  EXPECT_FALSE(table.searching());
  paint();
  EXPECT_EQ(count(Vu_rect{0, 0, 600, 400}, highlight), before);
  frame_layout(control->frame(), columns, settings);
  EXPECT_EQ(settings.current_column, -1);
}

}  // namespace
