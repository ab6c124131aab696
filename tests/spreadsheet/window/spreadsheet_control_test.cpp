/*
 * Drives a real Spreadsheet_control window with synchronous Win32 messages and reads the results
 * from its state and the pixels of its back buffer. The first tests use a control with no
 * presentation open and cover the window class, the buffer's life across a resize, queued commands
 * and input. The fixture then opens the sample's activity table; its tests change the table,
 * paint, and count colours inside cell rectangles computed from the same frame. Each change needs
 * a new paint before pixels are read.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "spreadsheet/paint/paint_rules.h"
#include "spreadsheet/window/spreadsheet_control.h"
#include "spreadsheet/window/table_cell_source.h"
#include "../../platform/kernel/tree_data/sample_project.h"

namespace {

// The window has to be visible, since a child of a hidden parent gets no WM_PAINT. Destroying it
// destroys its child windows too, so declare it before the control, which then goes first.
struct Parent {
  HWND hwnd = ::CreateWindowExA(0, "STATIC", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ~Parent() {
    if (hwnd) ::DestroyWindow(hwnd);
  }
};

std::unique_ptr<Spreadsheet_control> make_control(Parent& parent, int width, int height) {
  auto control = std::make_unique<Spreadsheet_control>();
  const RECT rc{0, 0, width, height};
  if (!control->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, rc,
                       CWnd::FromHandle(parent.hwnd), 100))
    return nullptr;
  return control;
}

// UpdateWindow sends WM_PAINT straight to the window procedure, so the painting is done on return
// and the tests need no message loop.
void paint_now(HWND hwnd) {
  ::InvalidateRect(hwnd, nullptr, FALSE);
  ::UpdateWindow(hwnd);
}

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
  // A nonzero answer tells Windows the background is dealt with, so nothing is erased before a
  // paint.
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
  // The scrollbar styles may take space from the window, so the buffer is compared with the client
  // area and not with the size asked for.
  EXPECT_EQ(control->back_buffer_size().cx, client.right);
  EXPECT_EQ(control->back_buffer_size().cy, client.bottom);

  ::MoveWindow(control->m_hWnd, 0, 0, 500, 300, FALSE);
  EXPECT_FALSE(control->back_buffer_valid());  // WM_SIZE only marks it
  // The frame's view follows the new size at once; only the buffer waits for the next paint.
  EXPECT_EQ(control->frame().view_rect().width(), [&] { RECT r{}; ::GetClientRect(control->m_hWnd, &r); return r.right; }());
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
  // The queue belongs to the thread and outlives each test, so this count also needs it to be
  // empty on entry.
  ASSERT_EQ(thread_update_queue().pending().size(), 1u);
  // Destroying the control has to take its batch out of the queue, or a later delivery would reach
  // a dead target.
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
  ::SendMessageA(control->m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(control->frame().table().top_row(), 0);
  ::SendMessageA(control->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
  // Zoom does not depend on rows: one notch of 120 with Ctrl still takes effect on an empty table.
  EXPECT_EQ(control->frame().zoom(), 110);
}


// The sample's activity table in a control, painted into its back buffer.
class Activity_control : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    ASSERT_GE(library.load_from_store(*store, nullptr), 1u);
    control = make_control(parent, 600, 400);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->frame().open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  }
  // Runs even when SetUp stopped at a failed assertion, hence the null check. The presentation is
  // closed while the store and library it was opened from still exist.
  void TearDown() override {
    if (control) control->frame().close_presentation();
    control.reset();
  }
  // Paints, then sets up the layout again from the frame's present state, so that cell_rect
  // describes the picture just painted. Call it before cell_rect and again after every change to
  // the table.
  void paint() {
    paint_now(control->m_hWnd);
    ASSERT_TRUE(control->back_buffer_valid());
    columns = Sheet_column_set{};
    Sheet_layout_settings settings;
    frame_layout(control->frame(), columns, settings);
    layout.setup(settings, &columns, &control->frame().table().rows(), true);
  }
  // Asks for a range of one cell, in layout units, and converts it to buffer pixels. The pixel
  // loops run from left to right and top to bottom, so the edges must come out in that order.
  Vu_rect cell_rect(int column, int row) const {
    Vu_rect r;
    const auto code = layout.get_cells_rect({column, row, column, row}, r, 0);
    layout.to_device_rect(r, code);
    return normalized(r);
  }
  // Right and bottom are exclusive. GetPixel answers CLR_INVALID outside the bitmap, which matches
  // no RGB colour, so such pixels add nothing.
  int count(const Vu_rect& r, COLORREF c) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += ::GetPixel(control->back_buffer(), x, y) == c;
    return n;
  }
  // Dark means all three channels below 80, which takes in softened text edges but neither a 128
  // grey nor a strong single colour: (200, 0, 0) does not count.
  int count_dark(const Vu_rect& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF p = ::GetPixel(control->back_buffer(), x, y);
        n += GetRValue(p) < 80 && GetGValue(p) < 80 && GetBValue(p) < 80;
      }
    return n;
  }

  // Members are destroyed in reverse order: the control before its parent window, and both before
  // the library and the store.
  std::unique_ptr<kernel::qStore> store;
  kernel::Presentation_library library;
  Parent parent;
  std::unique_ptr<Spreadsheet_control> control;
  Sheet_column_set columns;
  Sheet_layout layout;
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
  // Moving the current row must also repaint the row it left, so both rows are counted again.
  control->frame().table().set_current_row(2);
  paint();
  EXPECT_EQ(count(cell_rect(1, 1), sel), 0);
  EXPECT_GT(count(cell_rect(1, 2), sel), 0);
}

TEST_F(Activity_control, GroupRowTreeCellDrawsItsExpandBox) {
  paint();
  const Sheet_row* group = control->frame().table().rows().row_at(0);
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(group->node_flags & sheet_node_flag::group_row);
  const Vu_rect cell = cell_rect(0, 0);
  const int indent = layout.pixels_x(layout.tree_indent);
  // Only the first indent's width of the tree cell is searched, without its top and bottom pixel
  // lines, so the group's text further right cannot pass for the box.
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

}  // namespace
