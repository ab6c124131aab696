// A spreadsheet in a cell of an XY grid under Wine: the sample's tables in a
// grid view, clicked, typed into and painted, and placeholder cells with
// their link arrows.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/sensors.h"
#include "platform/vudure/win/xy_grid_print.h"
#include "spreadsheet/window/win/spreadsheet_xy_cell.h"
#include "spreadsheet/window/win/table_print.h"
#include "spreadsheet/window/win/update_queue_window.h"
#include "support/answered_boxes.h"
#include "support/clipboard_text.h"
#include "support/sample_control.h"
#include "support/window_pixels.h"
#include "support/message_pump.h"

namespace {

using win_test::pump;

LPARAM at(Vu_point p) { return MAKELPARAM(p.x, p.y); }

constexpr COLORREF placeholder_red = RGB(0xFF, 0x00, 0x00);
constexpr COLORREF placeholder_blue = RGB(0x00, 0x00, 0xFF);

// A grid of two columns (500 and 200 pixels) and two rows (300 and 150) in
// a view; the spreadsheet cell fills the first column's upper cell.
class Xy_grid : public sample_test::Served_sample {
protected:
  Xy_grid() : parent(760, 520) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    viz_sensor_controller.set_evaluator(basic.get());
    viz_sensor_controller.attach(&server);
    grid.set_columns({500, 200});
    grid.set_rows({300, 150});
    view = std::make_unique<CVQXYGridView>(grid);
    ASSERT_TRUE(view->create(parent.hwnd, RECT{0, 0, 700, 450}, 200));
  }
  void TearDown() override {
    view.reset();
    grid.clear_items();  // the cells close their tables while the store is served
    viz_sensor_controller.attach(nullptr);
    viz_sensor_controller.set_evaluator(nullptr);
    set_thread_interpreter(nullptr);
    Served_sample::TearDown();
  }
  Spreadsheet_xy_cell* add_cell(int column, int row, int column_span = 1) {
    return add_cell_to(grid, column, row, column_span);
  }
  Spreadsheet_xy_cell* add_cell_to(CVQGrid& to, int column, int row, int column_span = 1) {
    auto cell = std::make_unique<Spreadsheet_xy_cell>();
    Xy_cell_source source;
    source.library = &library;
    source.store = store.get();
    source.root = store->GetQItem("Road");
    source.interpreter = &basic->interpreter();
    source.controller = &viz_sensor_controller;
    source.server = &server;
    cell->set_source(source);
    cell->track_menus = false;
    Spreadsheet_xy_cell* raw = cell.get();
    if (!to.add_item(std::move(cell), column, row, column_span, 1)) return nullptr;
    return raw;
  }
  Spreadsheet_xy_cell* add_table(const char* presentation = "Activities by location", int column = 0) {
    return add_table_to(grid, presentation, column);
  }
  Spreadsheet_xy_cell* add_table_to(CVQGrid& to, const char* presentation, int column = 0) {
    Spreadsheet_xy_cell* cell = add_cell_to(to, column, 0);
    if (cell) cell->set_sensor(xy_cell_sensor::presentation, std::string("\"") + presentation + "\"");
    return cell;
  }
  // A print-layout grid of two columns and two rows, its first cell showing
  // the presentation; `sensor` and `value`, when given, set one more sensor
  // of the cell before the grid starts.
  Spreadsheet_xy_cell* print_layout_table(const char* presentation, int sensor = -1, const char* value = "") {
    grid.set_columns({400, 200});
    grid.set_rows({120, 60});
    grid.factory().set_print_layout(true);
    Spreadsheet_xy_cell* cell = add_table(presentation);
    if (cell && sensor >= 0) cell->set_sensor(sensor, value);
    grid.init_items();
    return cell;
  }
  void init_and_paint() {
    grid.init_items();
    pump();
    paint();
  }
  void paint() {
    ::InvalidateRect(view->hwnd(), nullptr, FALSE);
    ::UpdateWindow(view->hwnd());
    ASSERT_NE(view->back_buffer(), nullptr);
  }
  // A cell of the table in grid pixels.
  Vu_rect grid_cell_rect(Spreadsheet_xy_cell& cell, int column, int row) {
    const Vu_rect local = cell.frame().cell_client_rect(column, row);
    const Vu_rect g = cell.get_grabbed_rect();
    return {local.left + g.left, local.top + g.top, local.right + g.left, local.bottom + g.top};
  }
  void click(Vu_point p) {
    ::SendMessageA(view->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at(p));
    ::SendMessageA(view->hwnd(), WM_LBUTTONUP, 0, at(p));
    pump();
  }
  int count(const Vu_rect& r, COLORREF c) const { return pixel_test::count(view->back_buffer(), r, c); }

  control_test::Parent parent;
  std::unique_ptr<Basic_sensor_evaluator> basic;
  CVQGrid grid;
  std::unique_ptr<CVQXYGridView> view;
};

TEST_F(Xy_grid, TheTablePaintsInsideItsCellAndNowhereElse) {
  // the table in the second column, from x 200 on
  grid.set_columns({200, 500});
  Spreadsheet_xy_cell* cell = add_table("Activities by location", 1);
  ASSERT_NE(cell, nullptr);
  init_and_paint();
  ASSERT_TRUE(cell->frame().is_open());
  EXPECT_EQ(cell->flags() & (xy_cell_flag::initialised | xy_cell_flag::opened | xy_cell_flag::activated),
            xy_cell_flag::initialised | xy_cell_flag::opened | xy_cell_flag::activated);
  ASSERT_GT(cell->frame().table().total_rows(), 2);
  // the rows' text is inked inside the cell
  const Vu_rect first_row = grid_cell_rect(*cell, 0, 0);
  EXPECT_GE(first_row.left, 200);
  EXPECT_LE(first_row.right, 700);
  EXPECT_GT(pixel_test::count_where(view->back_buffer(), first_row,
                                    [](COLORREF c) { return GetRValue(c) < 0x60 && GetGValue(c) < 0x60; }),
            0);
  // the empty cells keep the grid's background, untouched by the table
  const COLORREF ground = ::GetSysColor(COLOR_APPWORKSPACE);
  EXPECT_EQ(count({0, 0, 200, 300}, ground), 200 * 300);
  EXPECT_EQ(count({0, 300, 700, 450}, ground), 700 * 150);
  EXPECT_LT(count({200, 0, 700, 300}, ground), 500 * 300 / 2);
}

TEST_F(Xy_grid, AClickSelectsTheRowAndKeysMoveOnFromIt) {
  grid.set_columns({150, 550});
  Spreadsheet_xy_cell* cell = add_table("Activities by location", 1);
  ASSERT_NE(cell, nullptr);
  init_and_paint();
  const Vu_rect row2 = grid_cell_rect(*cell, 0, 2);
  click({row2.left + 5, (row2.top + row2.bottom) / 2});
  EXPECT_EQ(cell->frame().current_window_row(), 2);
  EXPECT_EQ(view->focused_item(), cell);
  ::SendMessageA(view->hwnd(), WM_KEYDOWN, VK_DOWN, 1);
  pump();
  EXPECT_EQ(cell->frame().current_window_row(), 3);
  // the wheel scrolls the rows of the focused cell
  const long top = cell->frame().table().top_row();
  ::SendMessageA(view->hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), at({300, 100}));
  pump();
  EXPECT_GT(cell->frame().table().top_row(), top);
  // a click outside every item changes nothing of the table
  const int row = cell->frame().current_window_row();
  click({100, 100});
  EXPECT_EQ(cell->frame().current_window_row(), row);
}

TEST_F(Xy_grid, TheContextMenuIsTheTablesAndItsCommandsReachTheFrame) {
  Spreadsheet_xy_cell* cell = add_table();
  ASSERT_NE(cell, nullptr);
  init_and_paint();
  const Vu_rect row1 = grid_cell_rect(*cell, 0, 1);
  ::SendMessageA(view->hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, at({row1.left + 5, row1.top + 2}));
  EXPECT_EQ(view->context_item(), cell);
  bool expand = false, clipboard = false;
  for (const Sheet_menu_entry& e : cell->last_menu()) {
    expand |= e.id == sheet_command::collapse_all;
    clipboard |= e.id == sheet_command::copy || e.id == sheet_command::paste;
  }
  EXPECT_TRUE(expand);
  EXPECT_FALSE(clipboard);  // the grid's own commands, not the cell's
  const long before = cell->frame().table().total_rows();
  ::SendMessageA(view->hwnd(), WM_COMMAND, sheet_command::collapse_all, 0);
  pump();
  EXPECT_LT(cell->frame().table().total_rows(), before);
  EXPECT_EQ(cell->OnUpdateCursor(), 1);
  EXPECT_EQ(cell->BuildContextMenu(), 0);
}

// "Copy data to clipboard" of a cell puts its table's text there; a clipboard
// another program holds is reported and keeps what it held.
TEST_F(Xy_grid, CopyDataPutsTheCellsTableOnTheClipboardOrSaysItCannot) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Spreadsheet_xy_cell* cell = add_table();
  ASSERT_NE(cell, nullptr);
  init_and_paint();
  const Vu_rect row1 = grid_cell_rect(*cell, 0, 1);
  ::SendMessageA(view->hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, at({row1.left + 5, row1.top + 2}));
  ASSERT_EQ(view->context_item(), cell);
  ASSERT_TRUE(kavra_test::put_clipboard_text("kept"));
  {
    kavra_test::Clipboard_holder holder;
    ASSERT_TRUE(holder.holding());
    kavra_test::Answered_boxes boxes;
    ::SendMessageA(view->hwnd(), WM_COMMAND, sheet_command::copy_as_text, 0);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Cannot open clipboard"});
  }
  EXPECT_EQ(kavra_test::clipboard_text(), "kept");
  ::SendMessageA(view->hwnd(), WM_COMMAND, sheet_command::copy_as_text, 0);
  const std::string text = kavra_test::clipboard_text();
  EXPECT_EQ(text.rfind("Name\t", 0), 0u) << text;
  EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

// A cell whose "_ppComboFilter" gives a value other than 0 marks its chart
// with the funnel where its frame places the mark, in the grid's pixels over
// the painted chart; one whose text gives 0 marks nothing.
TEST_F(Xy_grid, AFilteringCellMarksItsChartWithTheFunnel) {
  const COLORREF funnel = RGB(0x1E, 0x5A, 0xB4);
  const auto funnel_pixels = [&](const Vu_rect& r) {
    return pixel_test::count_where(view->back_buffer(), r, [&](COLORREF p) {
      return std::abs(GetRValue(p) - GetRValue(funnel)) < 12 && std::abs(GetGValue(p) - GetGValue(funnel)) < 12 &&
             std::abs(GetBValue(p) - GetBValue(funnel)) < 12;
    });
  };
  Spreadsheet_xy_cell* marked = add_table("Activities Gantt", 0);
  Spreadsheet_xy_cell* plain = add_table("Activities Gantt", 1);
  ASSERT_NE(marked, nullptr);
  ASSERT_NE(plain, nullptr);
  marked->set_sensor(xy_cell_sensor::combo_filter, "1");
  plain->set_sensor(xy_cell_sensor::combo_filter, "0");
  init_and_paint();
  const auto drawing = [](Spreadsheet_xy_cell* cell) {
    const Table_graphics& graphics = cell->frame().table().graphics();
    return graphics.empty()
               ? Vu_rect{}
               : graphics.container_of_column(graphics.columns().front())->get_draw_area().GetPhysicalVisibleRect();
  };
  ASSERT_FALSE(drawing(marked).is_empty());
  ASSERT_FALSE(drawing(plain).is_empty());
  const std::vector<Vu_point> corners = marked->frame().filter_mark_corners();
  ASSERT_EQ(corners.size(), 1u);
  EXPECT_TRUE(contains(drawing(marked), corners[0]));
  EXPECT_GT(funnel_pixels({corners[0].x, corners[0].y, corners[0].x + 16, corners[0].y + 16}), 50);
  EXPECT_TRUE(plain->frame().filter_mark_corners().empty());
  const Vu_rect corner = drawing(plain);
  EXPECT_EQ(funnel_pixels({corner.left, corner.top, corner.left + 40, corner.top + 40}), 0);
}

TEST_F(Xy_grid, TheGanttColumnFillsWhatTheTablePartLeaves) {
  Spreadsheet_xy_cell* cell = add_table("Activities Gantt");
  ASSERT_NE(cell, nullptr);
  cell->set_sensor(xy_cell_sensor::table_centimetres, "8");
  init_and_paint();
  ASSERT_TRUE(cell->frame().is_open());
  const std::vector<Sheet_column> before = [&] {
    Sheet_column_set columns;
    Sheet_layout_settings settings;
    frame_layout(cell->frame(), columns, settings);
    return columns.columns;
  }();
  const int chart = first_graphics_column(before);
  ASSERT_GE(chart, 0);
  // 500 pixels at the screen's density, less the 8 cm of the table part
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(cell->frame().table().column_width(chart), 500 * 2540 / dpi - 8000);
  EXPECT_EQ(cell->cell_extent(), 500 * 2540 / dpi);
  // no print clip without "spans the grabbed cells"
  EXPECT_EQ(cell->frame().table().print_clip(), Vu_rect{});
  // a change of the columns that the frame acts on fits the chart again
  Data_set_spreadsheet_presenter_with_sensors* presenter = cell->frame().table().presenter();
  ASSERT_NE(presenter, nullptr);
  presenter->set_column_width(chart, 3000, false);
  ASSERT_EQ(cell->frame().table().column_width(chart), 3000);
  cell->frame().on_update_commands(
      std::make_unique<Update_content_commands>(frame_update::columns_changed, &cell->frame()), 0);
  EXPECT_EQ(cell->frame().table().column_width(chart), 500 * 2540 / dpi - 8000);
}

TEST_F(Xy_grid, APlaceholderIsItsColourAndArrowsLeadToLinkedCells) {
  Spreadsheet_xy_cell* source = add_cell(1, 0);
  Spreadsheet_xy_cell* target = add_cell(0, 1, 2);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  source->set_sensor(xy_cell_sensor::placeholder, "1");
  source->set_sensor(xy_cell_sensor::placeholder_colour, std::to_string(placeholder_red));
  source->set_sensor(xy_cell_sensor::graphics_id, "5");
  source->set_sensor(xy_cell_sensor::first_link, "7");
  source->set_sensor(xy_cell_sensor::second_link, "99");  // no cell carries it: no arrow
  target->set_sensor(xy_cell_sensor::placeholder, "1");
  target->set_sensor(xy_cell_sensor::placeholder_colour, std::to_string(placeholder_blue));
  target->set_sensor(xy_cell_sensor::placeholder_caption, "\"Footer\"");
  target->set_sensor(xy_cell_sensor::graphics_id, "7");
  init_and_paint();
  EXPECT_EQ(target->get_graphics_id(), 7);
  // the empty caption leaves the whole rectangle in the colour, arrow aside
  const Vu_rect red{500, 0, 700, 300};
  EXPECT_GT(count(red, placeholder_red), 200 * 300 * 9 / 10);
  // the caption is inked at the corner of the blue cell
  EXPECT_LT(count({6, 306, 60, 320}, placeholder_blue), 54 * 14);
  // the arrow runs from the red cell's centre toward the blue one's
  EXPECT_GT(count({0, 0, 700, 450}, xy_first_link_colour), 50);
  EXPECT_EQ(count({0, 0, 700, 450}, xy_second_link_colour), 0);
  // out of layout-design mode the cell shows no placeholder and no arrow
  source->set_sensor(xy_cell_sensor::placeholder, "0");
  paint();
  EXPECT_EQ(count(red, placeholder_red), 0);
  EXPECT_EQ(count({0, 0, 700, 450}, xy_first_link_colour), 0);
}

TEST_F(Xy_grid, ATallNarrowPlaceholderTurnsItsCaption) {
  grid.set_columns({40, 660});
  Spreadsheet_xy_cell* cell = add_cell(0, 0);
  ASSERT_NE(cell, nullptr);
  cell->set_sensor(xy_cell_sensor::placeholder, "1");
  cell->set_sensor(xy_cell_sensor::placeholder_colour, std::to_string(placeholder_red));
  cell->set_sensor(xy_cell_sensor::placeholder_caption, "\"A caption wider than the cell\"");
  init_and_paint();
  // turned up and ending at (6, 6): the text is inked down the cell, where
  // an unturned caption would never reach
  const Vu_rect below{0, 40, 40, 300};
  EXPECT_LT(count(below, placeholder_red), 40 * 260);
  cell->set_sensor(xy_cell_sensor::placeholder_caption, "\"Wide\"");
  paint();
  EXPECT_EQ(count(below, placeholder_red), 40 * 260);
}

TEST_F(Xy_grid, ACloneIsAFreshCellOfItsKind) {
  Spreadsheet_xy_cell* cell = add_table();
  ASSERT_NE(cell, nullptr);
  init_and_paint();
  std::unique_ptr<CGridItemFace> copy(cell->Clone());
  auto* fresh = dynamic_cast<Spreadsheet_xy_cell*>(copy.get());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->flags(), 0);
  EXPECT_EQ(fresh->GetGrid(), nullptr);
  EXPECT_FALSE(fresh->frame().is_open());
  // a re-initialisation asked for refreshes what is open
  cell->invalidate_graphic();
  EXPECT_EQ(cell->flags() & xy_cell_flag::initialised, 0);
  grid.init_items();
  EXPECT_TRUE(cell->frame().is_open());
  EXPECT_EQ(cell->flags() & (xy_cell_flag::initialised | xy_cell_flag::reinit_requested), xy_cell_flag::initialised);
}

}  // namespace

// A second window of the page (another grid view) shows the same
// presentation. When one cell's frame takes a new preset (as after the column
// editor), the grid has the cell tell every view of that presentation, and
// each takes its columns anew; a view of another presentation is left alone.
// Two grid views side by side showing the same table, as the panes of a
// split grid do: a row dragged from one and let go on a row of the other
// moves before it, as one undo step; with Ctrl it is copied there; a row of
// a table of other rows is copied too.
TEST_F(Xy_grid, ARowDraggedIntoAnotherPaneMovesThereAndWithCtrlIsCopied) {
  grid.set_columns({360});
  grid.set_rows({440});
  ::MoveWindow(view->hwnd(), 0, 0, 370, 450, TRUE);
  CVQGrid second_grid;
  second_grid.set_columns({360});
  second_grid.set_rows({440});
  CVQXYGridView second_view(second_grid);
  ASSERT_TRUE(second_view.create(parent.hwnd, RECT{380, 0, 750, 450}, 201));
  Spreadsheet_xy_cell* left = add_table();
  Spreadsheet_xy_cell* right = add_table_to(second_grid, "Activities by location");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  init_and_paint();
  second_grid.init_items();
  pump();
  ASSERT_TRUE(left->frame().is_open());
  ASSERT_TRUE(right->frame().is_open());
  kernel::qCollection& activities = *store->GetQItem("Road")->get_collection("Activities");
  const auto item_of = [](Spreadsheet_xy_cell& cell, int row) -> kernel::qItem* {
    auto* p = cell.frame().table().presenter();
    if (!p || row < 0 || row >= p->visible_rows() || p->row(row).item.is_group_entry()) return nullptr;
    return p->row(row).item.item;
  };
  // two activities of one group, one after the other
  int first = -1;
  for (int r = 0; r + 1 < left->frame().table().presenter()->visible_rows() && first < 0; ++r)
    if (item_of(*left, r) && item_of(*left, r + 1)) first = r;
  ASSERT_GE(first, 0);
  kernel::qItem* a = item_of(*left, first);
  kernel::qItem* b = item_of(*left, first + 1);
  const auto pos = [&](kernel::qItem* item) { return activities.GetItemPos(*item); };
  ASSERT_LT(pos(a), pos(b));
  // b pressed in the left pane, let go on a's row of the right pane (in the
  // left view's pixels, as the capture sends them)
  const auto drag = [&](kernel::qItem* dragged, int row, WPARAM keys) {
    int from_row = -1;
    for (int r = 0; r < left->frame().table().presenter()->visible_rows(); ++r)
      if (item_of(*left, r) == dragged) from_row = r;
    ASSERT_GE(from_row, 0);
    const Vu_rect from = grid_cell_rect(*left, 1, from_row);
    const Vu_rect on = grid_cell_rect(*right, 1, row);
    // the right view shows its grid from its origin
    const Vu_point origin = second_view.origin();
    POINT to{(on.left + on.right) / 2 - origin.x, (on.top + on.bottom) / 2 - origin.y};
    ::MapWindowPoints(second_view.hwnd(), view->hwnd(), &to, 1);
    const Vu_point press{(from.left + from.right) / 2, (from.top + from.bottom) / 2};
    ::PostMessageA(view->hwnd(), WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(to.x, to.y + 1));
    ::PostMessageA(view->hwnd(), WM_LBUTTONUP, keys, MAKELPARAM(to.x, to.y));
    ::SendMessageA(view->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON | keys, at(press));
    ::SendMessageA(view->hwnd(), WM_MOUSEMOVE, MK_LBUTTON | keys, at({press.x, press.y - 6}));
    pump();
  };
  const std::int32_t count = activities.GetItemsNo();
  const std::size_t undos_before = thread->store_state->undo_count();
  ASSERT_NO_FATAL_FAILURE(drag(b, first, 0));
  EXPECT_EQ(activities.GetItemsNo(), count) << "a move makes nothing";
  EXPECT_EQ(pos(b) + 1, pos(a)) << "b moved before a";
  EXPECT_EQ(thread->store_state->undo_count(), undos_before + 1);
  thread->undo();
  pump();
  EXPECT_LT(pos(a), pos(b)) << "one undo puts it back";

  // with Ctrl: a copy of b after a's row, b where it was
  ASSERT_NO_FATAL_FAILURE(drag(b, first, MK_CONTROL));
  EXPECT_EQ(activities.GetItemsNo(), count + 1);
  EXPECT_LT(pos(a), pos(b));
  thread->undo();
  pump();
  EXPECT_EQ(activities.GetItemsNo(), count);

  // the right pane scrolled down by a row: the row under the pointer is still a's
  second_view.set_origin({0, grid_cell_rect(*right, 1, first).height()});
  pump();
  ASSERT_NO_FATAL_FAILURE(drag(b, first, 0));
  EXPECT_EQ(pos(b) + 1, pos(a)) << "dropped on the row shown under the pointer";
  thread->undo();
  pump();
  EXPECT_LT(pos(a), pos(b));
}

TEST_F(Xy_grid, ANewPresetInOneCellRefreshesEveryViewOfItsPresentation) {
  // the thread's queue window, as the main frame has it: posted batches go out with message 874
  struct Queue_window {
    Queue_window() { window = install_update_queue_window(); }
    ~Queue_window() { remove_update_queue_window(); }
    HWND window;
  } queue_window;
  ASSERT_NE(queue_window.window, nullptr);
  Spreadsheet_xy_cell* mine = add_table("Activities by location");
  Spreadsheet_xy_cell* gantt = add_table("Activities Gantt", 1);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(gantt, nullptr);
  CVQGrid second_grid;
  second_grid.set_columns({500});
  second_grid.set_rows({300});
  CVQXYGridView second_view(second_grid);
  ASSERT_TRUE(second_view.create(parent.hwnd, RECT{0, 0, 500, 300}, 201));
  Spreadsheet_xy_cell* theirs = add_table_to(second_grid, "Activities by location");
  ASSERT_NE(theirs, nullptr);
  init_and_paint();
  second_grid.init_items();
  pump();
  ASSERT_TRUE(mine->frame().is_open());
  ASSERT_TRUE(theirs->frame().is_open());
  ASSERT_TRUE(gantt->frame().is_open());
  // held, so that a refreshed contract cannot take an old one's place
  const auto held = [](Spreadsheet_xy_cell* cell) {
    return Contract_ptr(const_cast<Presentation_contract*>(cell->frame().table().contract()));
  };
  const Contract_ptr their_contract = held(theirs);
  const Contract_ptr gantt_contract = held(gantt);
  const long their_rows = theirs->frame().table().total_rows();
  ASSERT_GT(their_rows, 0);

  post_update_command(&mine->frame(), frame_update::presets_changed);
  pump();
  ASSERT_NE(theirs->frame().table().contract(), nullptr);
  EXPECT_NE(theirs->frame().table().contract(), their_contract.get()) << "the other window's table was not refreshed";
  EXPECT_EQ(theirs->frame().table().contract()->presentation_name, "Activities by location");
  EXPECT_EQ(theirs->frame().table().total_rows(), their_rows);
  EXPECT_EQ(theirs->frame().table().column_count(), mine->frame().table().column_count());
  EXPECT_EQ(gantt->frame().table().contract(), gantt_contract.get()) << "another presentation was refreshed";
  EXPECT_EQ(thread_update_queue().take_for_target(&theirs->frame()), nullptr) << "the refresh was left queued";

  // the name is compared as text: the broadcast reaches the views of that name only
  const Contract_ptr again = held(theirs);
  EXPECT_EQ(gantt->broadcast_presentation_key(), 1) << "the Gantt view is the only one of its name";
  pump();
  EXPECT_EQ(theirs->frame().table().contract(), again.get());
  // a grid passes the message only to its own items
  EXPECT_EQ(second_grid.preset_changed(*mine), 0);
}

// ---- printing ----

namespace {

// Metafile pages with a short printable area, so that a table runs over pages.
class Short_pages final : public Print_page_target {
public:
  explicit Short_pages(int height) : m_height(height) {}
  [[nodiscard]] HDC reference_dc() const override { return m_pages.reference_dc(); }
  [[nodiscard]] RECT page_rect() const override {
    const RECT r = m_pages.page_rect();
    return {r.left, r.top, r.right, r.top + m_height};
  }
  bool begin_document(const std::string& title) override { return m_pages.begin_document(title); }
  HDC begin_page() override { return m_pages.begin_page(); }
  bool end_page() override { return m_pages.end_page(); }
  bool end_document() override { return m_pages.end_document(); }
  void abort_document() override { m_pages.abort_document(); }
  [[nodiscard]] const std::vector<HENHMETAFILE>& pages() const { return m_pages.pages(); }

private:
  Metafile_pages_target m_pages;
  int m_height;
};

// Pages drawn into a bitmap at the screen's density and kept as pixels.
class Bitmap_pages final : public Print_page_target {
public:
  Bitmap_pages(int width, int height) : m_dc(width, height) {}
  [[nodiscard]] HDC reference_dc() const override { return m_dc.dc(); }
  [[nodiscard]] RECT page_rect() const override { return {0, 0, m_dc.width(), m_dc.height()}; }
  bool begin_document(const std::string&) override { return m_dc.valid(); }
  HDC begin_page() override {
    const RECT all = page_rect();
    ::FillRect(m_dc.dc(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    return m_dc.dc();
  }
  bool end_page() override {
    ::GdiFlush();
    std::vector<COLORREF> pixels;
    for (int y = 0; y < m_dc.height(); ++y)
      for (int x = 0; x < m_dc.width(); ++x) pixels.push_back(m_dc.pixel(x, y));
    pages.push_back(std::move(pixels));
    return true;
  }
  bool end_document() override { return true; }
  void abort_document() override {}
  // The pixels of a band of rows of a page.
  [[nodiscard]] std::vector<COLORREF> band(std::size_t page, int top, int bottom, int right) const {
    std::vector<COLORREF> out;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < right; ++x) out.push_back(pages[page][static_cast<std::size_t>(y * m_dc.width() + x)]);
    return out;
  }
  std::vector<std::vector<COLORREF>> pages;

private:
  Memory_dc m_dc;
};

// The texts a metafile page draws.
std::vector<std::string> page_texts(HENHMETAFILE page) {
  std::vector<std::string> texts;
  ::EnumEnhMetaFile(
      nullptr, page,
      [](HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) -> int {
        if (record->iType == EMR_EXTTEXTOUTW) {
          const auto* text = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
          const auto* chars =
              reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) + text->emrtext.offString);
          std::string narrow;
          for (DWORD i = 0; i < text->emrtext.nChars; ++i) narrow.push_back(static_cast<char>(chars[i]));
          if (!narrow.empty()) reinterpret_cast<std::vector<std::string>*>(data)->push_back(narrow);
        }
        return 1;
      },
      &texts, nullptr);
  return texts;
}

// A DC's mapping, to see that a print gave it back as it was.
// The map mode, then the window and viewport origins and extents.
using Dc_mapping = std::vector<long>;
Dc_mapping mapping_of(HDC dc) {
  POINT window_origin{}, viewport_origin{};
  SIZE window_extent{}, viewport_extent{};
  ::GetWindowOrgEx(dc, &window_origin);
  ::GetViewportOrgEx(dc, &viewport_origin);
  ::GetWindowExtEx(dc, &window_extent);
  ::GetViewportExtEx(dc, &viewport_extent);
  return {::GetMapMode(dc), window_origin.x,  window_origin.y,    viewport_origin.x, viewport_origin.y,
          window_extent.cx, window_extent.cy, viewport_extent.cx, viewport_extent.cy};
}

}  // namespace

// A print-layout grid registers its table cell for printing; the print asks
// the table how tall it is, grows its row to it and prints the pages, the
// table's rows going on from page to page.
TEST_F(Xy_grid, APrintLayoutGridPrintsTheTableOverItsPages) {
  Spreadsheet_xy_cell* cell = print_layout_table("Activities by location");
  ASSERT_NE(cell, nullptr);
  EXPECT_NE(cell->flags() & xy_cell_flag::print_registered, 0);
  EXPECT_EQ(cell->flags() & xy_cell_flag::opened, 0) << "a page to print opens its table when printed";
  const auto& registered = Printer_info::instance().print_grid().spreadsheet_cells();
  EXPECT_EQ(std::count(registered.begin(), registered.end(), cell), 1);

  Short_pages target(150);
  const Grid_print_result result = print_xy_grid(grid, target, "Road plan");
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_TRUE(cell->frame().is_open());
  ASSERT_GT(cell->frame().table().total_rows(), 8);
  EXPECT_EQ(grid.row_heights(), (std::vector<int>{120, 60})) << "the rows come back after the print";
  // the table needed more than its 120 pixels: more pages than the grid's own 180 pixels take
  ASSERT_GE(result.pages.size(), 3u);
  ASSERT_EQ(target.pages().size(), result.pages.size());
  EXPECT_EQ(cell->print_state().last_printed_page(), static_cast<int>(result.pages.size()));
  std::vector<std::vector<std::string>> texts;
  for (HENHMETAFILE page : target.pages()) texts.push_back(page_texts(page));
  for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
    EXPECT_FALSE(texts[i].empty()) << "page " << i + 1 << " shows no rows";
    EXPECT_NE(texts[i], texts[i + 1]) << "page " << i + 2 << " repeats the rows of the page before";
  }
  // every row of the table is on some page, the last one on the last page
  const auto printed = [&](const std::string& text, std::size_t page) {
    return std::count(texts[page].begin(), texts[page].end(), text) > 0;
  };
  EXPECT_TRUE(printed("Site clearing, section 1", 0));
  EXPECT_TRUE(printed("Road open", texts.size() - 1));

  // a second print gives the same pages again
  Short_pages again(150);
  const Grid_print_result second = print_xy_grid(grid, again, "Road plan");
  ASSERT_TRUE(second.ok);
  ASSERT_EQ(again.pages().size(), target.pages().size());
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(page_texts(again.pages()[i]), texts[i]) << i;

  // on paper: the header heads the first page only, the rows go on at the
  // top of the next, and nothing is drawn beside the cell
  Bitmap_pages paper(600, 150);
  const Grid_print_result drawn = print_xy_grid(grid, paper, "Road plan");
  ASSERT_TRUE(drawn.ok) << drawn.error;
  ASSERT_EQ(paper.pages.size(), result.pages.size());
  const int header = cell->frame().header_height() * 96 / 2540;
  ASSERT_GT(header, 4);
  const std::vector<COLORREF> first_header = paper.band(0, 0, header - 1, 400);
  EXPECT_NE(std::count(first_header.begin(), first_header.end(), RGB(255, 255, 255)),
            static_cast<std::ptrdiff_t>(first_header.size()));
  for (std::size_t i = 1; i < paper.pages.size(); ++i) {
    EXPECT_NE(paper.band(i, 0, header - 1, 400), first_header) << "page " << i + 1 << " repeats the header";
    const std::vector<COLORREF> beside = paper.band(i, 0, 150, 600);
    for (int y = 0; y < 150; ++y)
      for (int x = 400; x < 600; ++x)
        ASSERT_EQ(beside[static_cast<std::size_t>(y * 600 + x)], RGB(255, 255, 255)) << "page " << i + 1;
  }

  grid.clear_items();
  EXPECT_EQ(std::count(registered.begin(), registered.end(), cell), 0) << "a cell that goes leaves the list";
}

// One page straight into a DC: it is painted once, a page beside the cell
// leaves the DC untouched, and every page gives the DC's state back.
TEST_F(Xy_grid, APrintedPageRestoresTheDcAndPrintsOnce) {
  grid.factory().set_print_layout(true);
  Spreadsheet_xy_cell* cell = add_table("Activities by location");
  ASSERT_NE(cell, nullptr);
  grid.init_items();
  Memory_dc paper(800, 600);
  ASSERT_TRUE(paper.valid());
  HDC dc = paper.dc();
  const RECT all{0, 0, 800, 600};
  const auto blank = [&] { ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))); };
  // the grid's mapping of a page: its pixels at the device's, from the page's corner
  ::SetMapMode(dc, MM_ANISOTROPIC);
  ::SetWindowExtEx(dc, 96, 96, nullptr);
  ::SetViewportExtEx(dc, 96, 96, nullptr);
  ::SetWindowOrgEx(dc, 0, 0, nullptr);
  const Dc_mapping before = mapping_of(dc);
  const int level = ::SaveDC(dc);
  ::RestoreDC(dc, level);
  const auto white = [&] { return pixel_test::count(paper, {0, 0, 800, 600}, RGB(255, 255, 255)); };

  Grid_print_request page;
  page.job = Printer_info::instance().next_job();
  page.dc = dc;
  // beside the cell (x from 600 grid pixels on, in HIMETRIC): nothing is painted
  page.page_number = 1;
  page.page_rect = {600 * 2540 / 96, 0, 1200 * 2540 / 96, 600 * 2540 / 96};
  blank();
  cell->Print(page);
  EXPECT_EQ(white(), 800 * 600);
  EXPECT_EQ(mapping_of(dc), before);
  EXPECT_EQ(::SaveDC(dc), level);
  ::RestoreDC(dc, level);

  // over the cell: the table is painted inside the cell only
  page.page_number = 2;
  page.page_rect = {0, 0, 800 * 2540 / 96, 600 * 2540 / 96};
  blank();
  cell->Print(page);
  EXPECT_LT(pixel_test::count(paper, {0, 0, 500, 300}, RGB(255, 255, 255)), 500 * 300);
  EXPECT_EQ(pixel_test::count(paper, {500, 0, 800, 600}, RGB(255, 255, 255)), 300 * 600);
  EXPECT_EQ(pixel_test::count(paper, {0, 300, 500, 600}, RGB(255, 255, 255)), 500 * 300);
  EXPECT_EQ(mapping_of(dc), before);
  EXPECT_EQ(::SaveDC(dc), level);
  ::RestoreDC(dc, level);

  // the same page number again paints nothing
  blank();
  cell->Print(page);
  EXPECT_EQ(white(), 800 * 600);
  EXPECT_EQ(mapping_of(dc), before);
}

// Scene printing: the grid keeps its size and is printed once per scene page,
// the cell showing the next rows of its table in its own rectangle each time,
// until the table's last row; a second scene print gives the same scenes.
TEST_F(Xy_grid, AScenePrintPagesTheTableThroughItsCell) {
  Spreadsheet_xy_cell* cell = print_layout_table("Activities by location");
  ASSERT_NE(cell, nullptr);

  Short_pages target(300);  // the whole grid on one sheet
  const Grid_print_result result = print_xy_grid(grid, target, "Road plan", Grid_print_mode::scenes);
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_TRUE(cell->frame().is_open());
  ASSERT_GT(cell->frame().table().total_rows(), 8);
  EXPECT_EQ(grid.row_heights(), (std::vector<int>{120, 60})) << "a scene print keeps the grid's size";
  // 120 pixels hold a few rows: the table needs several scenes, one sheet each
  ASSERT_GE(result.scenes, 3);
  ASSERT_EQ(result.pages.size(), static_cast<std::size_t>(result.scenes));
  ASSERT_EQ(target.pages().size(), result.pages.size());
  for (std::size_t i = 0; i < result.pages.size(); ++i) EXPECT_EQ(result.pages[i].scene, static_cast<int>(i));
  std::vector<std::vector<std::string>> texts;
  for (HENHMETAFILE page : target.pages()) texts.push_back(page_texts(page));
  const auto printed = [&](const std::string& text, std::size_t scene) {
    return std::count(texts[scene].begin(), texts[scene].end(), text) > 0;
  };
  for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
    EXPECT_FALSE(texts[i].empty()) << "scene " << i + 1 << " shows no rows";
    EXPECT_NE(texts[i], texts[i + 1]) << "scene " << i + 2 << " repeats the rows of the scene before";
  }
  EXPECT_TRUE(printed("Site clearing, section 1", 0));
  for (std::size_t i = 1; i < texts.size(); ++i) EXPECT_FALSE(printed("Site clearing, section 1", i)) << i + 1;
  EXPECT_TRUE(printed("Road open", texts.size() - 1));
  EXPECT_FALSE(printed("Road open", 0));

  Short_pages again(300);
  const Grid_print_result second = print_xy_grid(grid, again, "Road plan", Grid_print_mode::scenes);
  ASSERT_TRUE(second.ok) << second.error;
  ASSERT_EQ(second.scenes, result.scenes);
  ASSERT_EQ(again.pages().size(), target.pages().size());
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(page_texts(again.pages()[i]), texts[i]) << i;

  // a scene wider than the sheet goes onto sheets side by side, each scene
  // after the one before
  Bitmap_pages narrow(300, 200);
  const Grid_print_result split = print_xy_grid(grid, narrow, "Road plan", Grid_print_mode::scenes);
  ASSERT_TRUE(split.ok) << split.error;
  EXPECT_EQ(split.scenes, result.scenes);
  ASSERT_EQ(split.pages.size(), 2u * static_cast<std::size_t>(split.scenes));
  EXPECT_EQ(split.pages[1].scene, 0);
  EXPECT_EQ(split.pages[1].column, 1);
  EXPECT_EQ(split.pages[2].scene, 1);
  EXPECT_EQ(split.pages[2].column, 0);
}

// A chart cell printed, then printed again after its grid column was made
// wider: each print fits the graphics column to the cell as it lies then.
TEST_F(Xy_grid, EachPrintFitsTheChartToTheCellAsItLiesThen) {
  Spreadsheet_xy_cell* cell = print_layout_table("Activities Gantt", xy_cell_sensor::table_centimetres, "8");
  ASSERT_NE(cell, nullptr);
  const auto chart_width = [&] {
    Sheet_column_set columns;
    Sheet_layout_settings settings;
    frame_layout(cell->frame(), columns, settings);
    const int chart = first_graphics_column(columns.columns);
    return chart >= 0 ? cell->frame().table().column_width(chart) : -1;
  };

  Short_pages first(600);
  ASSERT_TRUE(print_xy_grid(grid, first, "Road plan").ok);
  // the print-layout grid's pixels are 96 an inch
  EXPECT_EQ(chart_width(), 400 * 2540 / 96 - 8000);

  grid.set_columns({500, 200});
  Short_pages wider(600);
  ASSERT_TRUE(print_xy_grid(grid, wider, "Road plan").ok);
  EXPECT_EQ(chart_width(), 500 * 2540 / 96 - 8000);

  grid.set_columns({450, 200});
  Short_pages scenes(600);
  ASSERT_TRUE(print_xy_grid(grid, scenes, "Road plan", Grid_print_mode::scenes).ok);
  EXPECT_EQ(chart_width(), 450 * 2540 / 96 - 8000);
}
