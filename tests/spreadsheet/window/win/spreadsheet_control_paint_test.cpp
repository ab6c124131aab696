// The sample's activity table painted by the control as in the program: the
// cells are Basic sensors of the binding, followed by the sensor controller,
// and the table evaluates its icon and format expressions with Basic. Pixels
// are read from the control's back buffer.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <optional>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/vudure/win/menu_manager.h"
#include "spreadsheet/paint/paint_rules.h"
#include "spreadsheet/sheet/update_commands.h"
#include "support/sample_control.h"
#include "support/window_pixels.h"
#include "support/message_pump.h"

namespace {

using control_test::Parent;

constexpr COLORREF task_blue = RGB(70, 130, 220);
constexpr COLORREF milestone_gold = RGB(230, 160, 20);
constexpr COLORREF folder_yellow = RGB(250, 210, 90);
constexpr COLORREF marker = RGB(255, 0, 255);

using win_test::pump;

// The columns from the left where ink (dark pixels) shows in a rectangle.
struct Ink {
  int first = -1, last = -1;
};
template <class Surface>
Ink ink_columns(const Surface& s, const Vu_rect& r) {
  Ink ink;
  for (int x = r.left; x < r.right; ++x)
    for (int y = r.top; y < r.bottom; ++y)
      if (pixel_test::dark(pixel_test::pixel_at(s, x, y))) {
        if (ink.first < 0) ink.first = x;
        ink.last = x;
        break;
      }
  return ink;
}

class Served_control : public sample_test::Served_sample {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    viz_sensor_controller.set_evaluator(basic.get());
    viz_sensor_controller.attach(&server);
    control = control_test::make_control(parent, 600, 400);
    ASSERT_NE(control, nullptr);
    table().set_store_server(&server, &viz_sensor_controller);
    table().set_interpreter(&basic->interpreter());
  }
  void TearDown() override {
    if (control) control->frame().close_presentation();
    control.reset();
    viz_sensor_controller.attach(nullptr);
    viz_sensor_controller.set_evaluator(nullptr);
    Served_sample::TearDown();
  }
  void open(const char* presentation = "Activities by location") {
    ASSERT_TRUE(control->frame().open_presentation(library, *store, presentation, store->GetQItem("Road")));
    pump();
  }
  // A presentation of the test, stored beside the sample's.
  void open_text(const std::string& text) {
    std::string error;
    ASSERT_TRUE(library.add_stored("t", text, error)) << error;
    open("t");
  }
  Spreadsheet_table& table() { return control->frame().table(); }
  // Opened at the top with the current row below the view, where it stays: a
  // focus change (windows of other processes take the activation) repaints the
  // current cell only, and so nothing in the view.
  void open_with_the_current_row_below() {
    ASSERT_NO_FATAL_FAILURE(open());
    table().set_current_row(table().total_rows() - 1);
    table().scroll_to(0);
    ::SetFocus(control->m_hWnd);
    pump();
    ASSERT_NO_FATAL_FAILURE(paint());
    ASSERT_GT(table().total_rows(), table().rows().row_count() + 2);
  }
  void paint() {
    control_test::paint_now(control->m_hWnd);
    ASSERT_TRUE(control->back_buffer_valid());
    relayout();
  }
  void relayout() {
    columns = Sheet_column_set{};
    Sheet_layout_settings settings;
    frame_layout(control->frame(), columns, settings);
    layout.setup(settings, &columns, &table().rows(), true);
  }
  Vu_rect cell_rect(int column, int row) const { return sheet_test::device_cell_rect(layout, column, row); }
  int count(const Vu_rect& r, COLORREF c) const { return pixel_test::count(control->back_buffer(), r, c); }
  HDC buffer() const { return control->back_buffer(); }
  // The first visible row of an activity of the kind (-1 none); any activity for -1.
  int activity_row(int kind = -1) {
    for (int r = 0; r < table().rows().row_count(); ++r) {
      const auto& item = table().presenter()->row(r).item;
      if (!item.is_group_entry() && item.item && (kind < 0 || item.item->get_property_i32("Kind") == kind)) return r;
    }
    return -1;
  }
  // The second visible activity becomes a milestone (the sample's are tasks).
  void make_a_milestone() {
    int seen = 0;
    for (int r = 0; r < table().rows().row_count(); ++r) {
      const auto& item = table().presenter()->row(r).item;
      if (item.is_group_entry() || !item.item || ++seen < 2) continue;
      kernel::qItem* activity = item.item;
      edit([&] { store->set_property(*activity, "Kind", kernel::Property_value(std::int32_t{1})); });
      viz_sensor_controller.on_idle();
      pump();
      return;
    }
  }
  int group_row() {
    for (int r = 0; r < table().rows().row_count(); ++r)
      if (table().presenter()->row(r).item.is_group_entry()) return r;
    return -1;
  }
  // The back buffer as it is, and as a full paint of the same table draws it.
  void snapshots(Memory_dc& shown, Memory_dc& fresh) {
    RECT client{};
    ::GetClientRect(control->m_hWnd, &client);
    ::BitBlt(shown.dc(), 0, 0, client.right, client.bottom, buffer(), 0, 0, SRCCOPY);
    control->paint_table(fresh.dc(), client);
  }
  static int differences(const Memory_dc& a, const Memory_dc& b, const Vu_rect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
  }
  void put_marker(const Vu_rect& at) {
    RECT r{at.left, at.top, at.right, at.bottom};
    HBRUSH brush = ::CreateSolidBrush(marker);
    ::FillRect(buffer(), &r, brush);
    ::DeleteObject(brush);
  }

  std::unique_ptr<Basic_sensor_evaluator> basic;
  Parent parent;
  std::unique_ptr<Spreadsheet_control> control;
  Sheet_column_set columns;
  Sheet_layout layout;
};

TEST_F(Served_control, NumbersStandRightAndTextsLeftByTheirValues) {
  open();
  paint();
  const int activity = activity_row(), group = group_row();
  ASSERT_GE(activity, 0);
  ASSERT_GE(group, 0);
  // the sensor hands over the duration as a number
  Table_cell_source cells(table(), store.get());
  Sheet_cell_content duration;
  cells.cell(3, activity, duration);
  EXPECT_EQ(duration.value.kind, Cell_value::Kind::number);
  for (const int row : {activity, group}) {
    SCOPED_TRACE(row);
    const Vu_rect number = cell_rect(3, row);
    const Ink ink = ink_columns(buffer(), {number.left + 1, number.top + 1, number.right - 2, number.bottom - 1});
    ASSERT_GE(ink.first, 0);
    // right-aligned: the text ends at the inner margin, far from the start
    EXPECT_GE(ink.last, number.right - 8);
    EXPECT_GT(ink.first, number.left + number.width() / 2);
  }
  // a date is no number: it starts at the left
  const Vu_rect start = cell_rect(1, activity);
  const Ink date = ink_columns(buffer(), {start.left + 1, start.top + 1, start.right - 2, start.bottom - 1});
  ASSERT_GE(date.first, 0);
  EXPECT_LE(date.first, start.left + 6);
}

TEST_F(Served_control, TreeCellsDrawTheirRowsPicturesFromTheProject) {
  open();
  make_a_milestone();
  paint();
  const int task = activity_row(0), milestone = activity_row(1), group = group_row();
  ASSERT_GE(task, 0);
  ASSERT_GE(milestone, 0);
  ASSERT_GE(group, 0);
  const struct {
    int row;
    COLORREF own, other;
  } cases[] = {
      {task, task_blue, milestone_gold}, {milestone, milestone_gold, task_blue}, {group, folder_yellow, task_blue}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const Vu_rect cell = cell_rect(0, c.row);
    // the picture's own colour, a good part of its 17 x 17 pixels
    EXPECT_GT(count(cell, c.own), 20);
    EXPECT_EQ(count(cell, c.other), 0);
  }
  // the icon of an activity stands after the level's expand box, before the text
  const Vu_rect cell = cell_rect(0, task);
  const int s = layout.pixels_x(layout.tree_indent);
  const int depth = table().rows().row_at(task)->level;
  EXPECT_EQ(count({cell.left, cell.top, cell.left + s * depth, cell.bottom}, task_blue), 0);
  EXPECT_GT(count({cell.left + s * depth, cell.top, cell.left + s * (depth + 1), cell.bottom}, task_blue), 20);
  // each picture is decoded once and kept across paints
  const std::size_t decoded = control->pictures().decoded();
  paint();
  EXPECT_EQ(control->pictures().decoded(), decoded);
}

TEST_F(Served_control, ARowScrollMovesTheDrawnPixelsAndPaintsTheNewRowOnly) {
  ASSERT_NO_FATAL_FAILURE(open_with_the_current_row_below());
  ASSERT_EQ(control->frame().current_window_row(), -1);
  const Vu_rect third = cell_rect(1, 3);
  const Vu_rect second = cell_rect(1, 2);
  ASSERT_GT(third.height(), 5);
  // a mark that only moving pixels can carry along
  put_marker({third.left + 4, third.top + 4, third.left + 8, third.top + 8});
  const int paints = control->paints(), command_paints = control->command_paints();
  const Scrollbar* bar = control->frame().find_scrollbar(101010);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->is_shown());
  const Vu_rect thumb_before = bar->thumb_rect();
  control_test::click_at(control->m_hWnd,
                         control_test::scrollbar_point(*control, 101010, scrollbar_part::arrow_forward));
  pump();
  EXPECT_EQ(table().top_row(), 1);
  EXPECT_GT(bar->thumb_rect().top, thumb_before.top);
  // one paint, of the scroll's commands
  EXPECT_EQ(control->paints(), paints + 1);
  EXPECT_EQ(control->command_paints(), command_paints + 1);
  EXPECT_EQ(control->pending_commands(), nullptr);
  const int dy = third.top - second.top;
  const Vu_rect moved{third.left + 4, third.top + 4 - dy, third.left + 8, third.top + 8 - dy};
  EXPECT_EQ(count(moved, marker), 16);
  // everything else is what a full paint of the scrolled table draws
  relayout();
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  Memory_dc shown(client.right, client.bottom), fresh(client.right, client.bottom);
  snapshots(shown, fresh);
  EXPECT_EQ(differences(shown, fresh, {0, 0, client.right, client.bottom}), 16);
  EXPECT_EQ(differences(shown, fresh, moved), 16);
  // and back up: the mark goes down again
  control_test::click_at(control->m_hWnd, control_test::scrollbar_point(*control, 101010, scrollbar_part::arrow_back));
  pump();
  EXPECT_EQ(table().top_row(), 0);
  EXPECT_EQ(bar->thumb_rect(), thumb_before);
  EXPECT_EQ(count({third.left + 4, third.top + 4, third.left + 8, third.top + 8}, marker), 16);
}

// A repaint that still waits when the rows scroll names pixels the scroll
// moves: what they showed is painted away where they went, too.
TEST_F(Served_control, ARowScrollPaintsAWaitingRectangleWhereItsPixelsWent) {
  ASSERT_NO_FATAL_FAILURE(open_with_the_current_row_below());
  const Vu_rect third = cell_rect(1, 3), second = cell_rect(1, 2);
  const int dy = third.top - second.top;
  ASSERT_GT(dy, 5);
  // a stale picture in the buffer, and the repaint asked for it before the scroll
  const Vu_rect stale{third.left + 4, third.top + 4, third.left + 8, third.top + 8};
  put_marker(stale);
  User_assistance_interface* frame = &control->frame();
  thread_update_queue().post(
      std::make_unique<Update_content_commands>(std::make_unique<Invalidate_command>(stale, Paint_layer::all), frame));
  control_test::click_at(control->m_hWnd,
                         control_test::scrollbar_point(*control, 101010, scrollbar_part::arrow_forward));
  pump();
  ASSERT_EQ(table().top_row(), 1);
  EXPECT_EQ(control->pending_commands(), nullptr);
  relayout();
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  Memory_dc shown(client.right, client.bottom), fresh(client.right, client.bottom);
  snapshots(shown, fresh);
  EXPECT_EQ(count({stale.left, stale.top - dy, stale.right, stale.bottom - dy}, marker), 0);
  EXPECT_EQ(differences(shown, fresh, {0, 0, client.right, client.bottom}), 0);
}

// Gaining or losing the focus repaints the current cell in its new look and
// leaves the rest of the drawn table alone.
TEST_F(Served_control, AFocusChangeRepaintsTheCurrentCellOnly) {
  open();
  table().set_current_row(1);
  pump();
  paint();
  const Vu_rect other = cell_rect(1, 4);
  const Vu_rect mark{other.left + 4, other.top + 4, other.left + 8, other.top + 8};
  put_marker(mark);
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  // the messages themselves: the foreground is shared with other processes
  for (const bool focused : {true, false}) {
    SCOPED_TRACE(focused);
    const int paints = control->paints();
    ::SendMessageA(control->m_hWnd, focused ? WM_SETFOCUS : WM_KILLFOCUS, reinterpret_cast<WPARAM>(parent.hwnd), 0);
    EXPECT_FALSE(control->full_repaint_pending());
    pump();
    EXPECT_EQ(table().has_focus(), focused);
    EXPECT_EQ(control->paints(), paints + 1);
    EXPECT_EQ(count(mark, marker), 16);
    relayout();
    Memory_dc shown(client.right, client.bottom), fresh(client.right, client.bottom);
    snapshots(shown, fresh);
    EXPECT_EQ(differences(shown, fresh, {0, 0, client.right, client.bottom}), 16);
  }
}

// An arrow key that moves the current row repaints the rows whose mark
// changed; past the last whole row the view scrolls by moving its pixels.
TEST_F(Served_control, ArrowKeysRepaintOnlyTheRowsTheyChange) {
  open();
  paint();
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  table().set_current_row(1);
  pump();
  paint();
  const long shown = table().rows().row_count();
  ASSERT_GT(shown, 6);
  struct Case {
    const char* name;
    WPARAM key;
    long from;  // the current row before, from the top
    bool scrolls;
  } cases[] = {{"down inside the view", VK_DOWN, 1, false},
               {"up inside the view", VK_UP, 3, false},
               {"down from the last whole row", VK_DOWN, -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table().scroll_to(0);
    long from = c.from;
    if (from < 0) {
      // the last row that lies whole in the view
      from = 0;
      for (int r = 0; r < table().rows().row_count(); ++r)
        if (cell_rect(0, r).bottom <= client.bottom) from = r;
    }
    table().set_current_row(from);
    pump();
    paint();
    const long current = table().current_row();
    ASSERT_EQ(current, from);
    // a mark on a row the key leaves alone
    const int untouched = c.scrolls ? 1 : 6;
    const Vu_rect other = cell_rect(0, untouched);
    put_marker({other.left + 4, other.top + 4, other.left + 8, other.top + 8});
    const int paints = control->paints();
    ::SendMessageA(control->m_hWnd, WM_KEYDOWN, c.key, 0);
    pump();
    EXPECT_EQ(table().current_row(), c.key == VK_DOWN ? current + 1 : current - 1);
    EXPECT_EQ(table().top_row(), c.scrolls ? 1 : 0);
    EXPECT_FALSE(control->full_repaint_pending());
    EXPECT_GE(control->paints(), paints + 1);
    // the mark survived (moved up a row with a scroll); all else is what a full paint draws
    relayout();
    const Vu_rect moved = c.scrolls ? cell_rect(0, untouched - 1) : cell_rect(0, untouched);
    EXPECT_EQ(count({moved.left + 4, moved.top + 4, moved.left + 8, moved.top + 8}, marker), 16);
    Memory_dc shown_dc(client.right, client.bottom), fresh(client.right, client.bottom);
    snapshots(shown_dc, fresh);
    EXPECT_EQ(differences(shown_dc, fresh, {0, 0, client.right, client.bottom}), 16);
  }
}

TEST_F(Served_control, AHorizontalScrollMovesTheColumnsPixels) {
  ::MoveWindow(control->m_hWnd, 0, 0, 300, 300, TRUE);
  open();
  paint();
  ASSERT_GT(control->frame().horizontal_scrollbar().max, 300);
  const Vu_rect cell = cell_rect(2, 1);
  put_marker({cell.left + 10, cell.top + 4, cell.left + 14, cell.top + 8});
  ASSERT_TRUE(control->frame().scroll_x_to(40));
  pump();
  relayout();
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  Memory_dc shown(client.right, client.bottom), fresh(client.right, client.bottom);
  snapshots(shown, fresh);
  // the mark moved with its column, to the left; the rest is what a full paint draws
  const int dx = cell_rect(2, 1).left - cell.left;
  EXPECT_LT(dx, 0);
  EXPECT_EQ(count({0, 0, client.right, client.bottom}, marker), 16);
  EXPECT_EQ(count({cell.left + 10 + dx, cell.top + 4, cell.left + 14 + dx, cell.top + 8}, marker), 16);
  EXPECT_EQ(differences(shown, fresh, {0, 0, client.right, client.bottom}), 16);
}

TEST_F(Served_control, AChangedCellRepaintsItselfAlone) {
  open();
  paint();
  const int row = activity_row();
  ASSERT_GE(row, 0);
  kernel::qItem* item = table().presenter()->row(row).item.item;
  const Vu_rect other = cell_rect(1, row + 1);
  put_marker({other.left + 4, other.top + 4, other.left + 8, other.top + 8});
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  Memory_dc before(client.right, client.bottom), unused(client.right, client.bottom);
  snapshots(before, unused);
  edit([&] { store->set_property(*item, "Name", kernel::Property_value(std::string("A much longer name, edited"))); });
  EXPECT_EQ(viz_sensor_controller.on_idle(), 1u);
  pump();  // message 874 delivers the cell's rectangle; the paint takes it
  EXPECT_EQ(control->pending_commands(), nullptr);
  EXPECT_FALSE(control->full_repaint_pending());
  // the cell shows the new text; the mark elsewhere was not painted over
  EXPECT_EQ(count(other, marker), 16);
  Memory_dc shown(client.right, client.bottom), fresh(client.right, client.bottom);
  snapshots(shown, fresh);
  EXPECT_EQ(differences(shown, fresh, cell_rect(0, row)), 0);
  EXPECT_GT(differences(shown, before, cell_rect(0, row)), 10);
  EXPECT_EQ(differences(shown, fresh, {0, 0, client.right, client.bottom}), 16);
}

TEST_F(Served_control, ADurationChangeRepaintsTheActivitysCellAndItsGroupsTotal) {
  open();
  paint();
  const int row = activity_row(), group = group_row();
  ASSERT_GE(row, 0);
  ASSERT_LT(group, row);
  kernel::qItem* item = table().presenter()->row(row).item.item;
  const double before = item->get_property_num("Duration");
  edit([&] { store->set_property(*item, "Duration", kernel::Property_value(before + 40)); });
  viz_sensor_controller.on_idle();
  pump();
  // both show what a full paint of the changed table shows
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  Memory_dc shown(client.right, client.bottom), fresh(client.right, client.bottom);
  snapshots(shown, fresh);
  EXPECT_EQ(differences(shown, fresh, cell_rect(3, row)), 0);
  EXPECT_EQ(differences(shown, fresh, cell_rect(3, group)), 0);
  EXPECT_EQ(differences(shown, fresh, {0, 0, client.right, client.bottom}), 0);
  Table_cell_source cells(table(), store.get());
  Sheet_cell_content now;
  cells.cell(3, row, now);
  EXPECT_DOUBLE_EQ(now.value.number, before + 40);
}

// Presentations of the test, over the road's activities.
constexpr const char* ungrouped_header = "columns\ncolumn TREE \"Name\" 4000\nexpr 1 \"self.Name\"\n";

TEST_F(Served_control, StoredCellTypesPerExpressionSetAndColumnSwitches) {
  // "Kind": a check box on activity rows (set 1), text on group rows; "Zero":
  // the kind with zeros and summaries hidden
  open_text(
      "columns\ncolumn TREE \"Name\" 4000\nexpr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\n"
      "column TEXT \"Kind\" 1500\nexpr 0 1 \"=acc 0\"\nexpr 1 1 \"self.Kind\"\ncelltype 1 CHECKBOX\n"
      "column TEXT \"Zero\" 1500\nexpr 0 1 \"=acc 0\"\nexpr 1 1 \"self.Kind\"\nsuppress_zero\nhide_on_summary\n"
      "collect Activity Activities\ngroup \"self.Location.Name\"\nsum \"Kind\"\n");
  make_a_milestone();
  paint();
  const int task = activity_row(0), milestone = activity_row(1), group = group_row();
  ASSERT_GE(task, 0);
  ASSERT_GE(milestone, 0);
  ASSERT_GE(group, 0);
  const COLORREF box = GetSysColor(COLOR_BTNSHADOW);
  // inside the cell's grid lines
  const auto inside = [&](int column, int row) {
    Vu_rect r = cell_rect(column, row);
    inflate(r, -2, -2);
    return r;
  };
  // check boxes on activity rows: a tick only for a kind that is not 0
  EXPECT_GT(count(inside(1, task), box), 6);
  EXPECT_GT(count(inside(1, milestone), box), 6);
  const auto inner = [&](int row) {
    const Vu_rect c = cell_rect(1, row);
    const int cx = c.left + c.width() / 2, cy = c.top + c.height() / 2;
    return pixel_test::count_dark(buffer(), {cx - 3, cy - 3, cx + 4, cy + 4});
  };
  EXPECT_EQ(inner(task), 0);
  EXPECT_GT(inner(milestone), 3);
  // the group row's sum is text, with no box
  EXPECT_EQ(count(inside(1, group), box), 0);
  EXPECT_GT(pixel_test::count_dark(buffer(), cell_rect(1, group)), 3);
  // suppressed zero and a hidden summary show nothing; a kind of 1 shows
  EXPECT_EQ(pixel_test::count_dark(buffer(), cell_rect(2, task)), 0);
  EXPECT_EQ(pixel_test::count_dark(buffer(), cell_rect(2, group)), 0);
  EXPECT_GT(pixel_test::count_dark(buffer(), cell_rect(2, milestone)), 3);
}

TEST_F(Served_control, TheAutomaticCellTypeFollowsTheFirstValueForGood) {
  open_text(std::string(ungrouped_header) +
            "column 0 \"Start\" 2000\nexpr 1 \"self.Start\"\ncolumn 0 \"Name again\" 2000\nexpr 1 \"self.Name\"\n"
            "collect Activity Activities\n");
  paint();
  const auto& preset = *table().contract()->preset;
  EXPECT_EQ(preset.columns[1].type, Cell_type::date);  // a date
  EXPECT_EQ(preset.columns[2].type, Cell_type::text);
  // the current DATE cell shows its drop-down button
  table().set_current_row(0);
  control->frame().table().type_to_search("", 1);
  paint();
  const Vu_rect date = cell_rect(1, 0);
  EXPECT_GT(count({date.right - 20, date.top, date.right, date.bottom}, RGB(0x64, 0x64, 0x64)), 3);
}

TEST_F(Served_control, RowStylesGiveGroupRowsTheirBackgroundAndFont) {
  open_text(
      "columns\ncolumn TREE \"Name\" 4000\nexpr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\n"
      "column TEXT \"Start\" 2000\nexpr 1 1 \"self.Start\"\n"
      "settings\nsetting 101 \"1\"\n"
      "collect Activity Activities\ngroup \"self.Location.Name\"\n"
      "rowstyle 1 0 back 13166310 font \"Arial\" 10 1 128\n");
  paint();
  const int group = group_row(), activity = activity_row();
  ASSERT_GE(group, 0);
  ASSERT_GE(activity, 0);
  const COLORREF back = 13166310;
  const Vu_rect g = cell_rect(1, group);
  EXPECT_GT(count(g, back), g.width() * g.height() / 2);
  EXPECT_EQ(count(cell_rect(1, activity), back), 0);
  // the group's text is written in the style's colour (dark red)
  const Vu_rect name = cell_rect(0, group);
  EXPECT_GT(pixel_test::count_where(buffer(), name, [](COLORREF p) { return p == RGB(128, 0, 0); }), 5);
}

TEST_F(Served_control, ACollapsedGroupShowsAPlusAndNoLineToItsChildren) {
  // the second group level starts collapsed
  open_text(
      "columns\ncolumn TREE \"Name\" 5000\nexpr 0 1 \"=group\"\nexpr 1 1 \"=group\"\nexpr 2 1 \"self.Name\"\n"
      "collect Activity Activities\ngroup \"self.Location.Name\"\ngroup \"self.Kind\"\nexpand 1\n");
  paint();
  int open_row = -1, closed_row = -1;
  for (int r = 0; r < table().rows().row_count(); ++r) {
    const Sheet_row* row = table().rows().row_at(r);
    if (!(row->node_flags & sheet_node_flag::group_row)) continue;
    if (row->node_flags & sheet_node_flag::collapsed) {
      if (closed_row < 0) closed_row = r;
    } else if (open_row < 0) {
      open_row = r;
    }
  }
  ASSERT_GE(open_row, 0);
  ASSERT_GE(closed_row, 0);
  EXPECT_EQ(table().rows().row_at(closed_row)->level, 2);
  // the box's middle column: a plus has a vertical bar, a minus none
  const auto bar = [&](int row) {
    const Vu_rect cell = cell_rect(0, row);
    const int s = layout.pixels_x(layout.tree_indent), depth = table().rows().row_at(row)->level;
    const int x = cell.left + static_cast<int>(s * depth + s / 2 - 1.4 * s) + layout.pixels_x(530) / 2;
    return pixel_test::count_dark(buffer(), {x - 1, cell.top + 2, x + 2, cell.bottom - 2});
  };
  EXPECT_GT(bar(closed_row), bar(open_row) + 2);
}

// A Gantt spreadsheet gives icons only to columns that show them and keeps
// the widest text of its tree column; other spreadsheets do neither.
TEST_F(Served_control, AGanttTableLimitsIconsAndKeepsItsWidestTreeText) {
  const auto text = [](bool gantt, bool show_icon) {
    return std::string("columns\ncolumn TREE \"Name\" 4000\n") + (show_icon ? "show_icon\n" : "") +
           "expr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\ncolumn TEXT \"Code\" 2000\nexpr 1 1 \"self.Code\"\n" +
           (gantt ? "settings\nsetting 0 \"KavraGantt\"\n" : "") +
           "collect Activity Activities\ngroup \"self.Location.Name\"\n";
  };
  const struct {
    const char* name;
    bool gantt, show_icon, icons;
  } cases[] = {{"plain", false, false, true}, {"gantt", true, false, false}, {"gantt icons", true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ASSERT_TRUE(library.add_stored(c.name, text(c.gantt, c.show_icon), error)) << error;
    open(c.name);
    paint();
    const int task = activity_row(0);
    ASSERT_GE(task, 0);
    EXPECT_EQ(count(cell_rect(0, task), task_blue) > 20, c.icons);
    const Data_set_spreadsheet& sheet = table().data_set_sheet();
    EXPECT_EQ(sheet.tracked_column, c.gantt ? 0 : -1);
    EXPECT_EQ(sheet.tree_text_width > 0, c.gantt);
  }
  // a long code in the other column leaves the widest alone; names of W's in
  // two rows of one level give widths whose text parts are 30 and 60 W's
  std::vector<int> open_rows;  // activities whose text is not the widest yet
  for (int r = 0; r < table().rows().row_count(); ++r)
    if (!table().presenter()->row(r).item.is_group_entry() && table().presenter()->wants_tree_text_width(r) &&
        (open_rows.empty() || table().rows().row_at(r)->level == table().rows().row_at(open_rows[0])->level))
      open_rows.push_back(r);
  ASSERT_GE(open_rows.size(), 2u);
  const int widest = table().data_set_sheet().tree_text_width;
  const auto set_text = [&](int row, const char* property, std::size_t ws) {
    kernel::qItem* item = table().presenter()->row(row).item.item;
    edit([&] { store->set_property(*item, property, kernel::Property_value(std::string(ws, 'W'))); });
    viz_sensor_controller.on_idle();
    pump();
    paint();
  };
  set_text(open_rows[0], "Code", 60);
  EXPECT_EQ(table().data_set_sheet().tree_text_width, widest);
  set_text(open_rows[0], "Name", 30);
  const int w30 = table().data_set_sheet().tree_text_width;
  EXPECT_GT(w30, widest);
  EXPECT_FALSE(table().presenter()->wants_tree_text_width(open_rows[0]));
  set_text(open_rows[1], "Name", 60);
  const int w60 = table().data_set_sheet().tree_text_width;
  const int indent = layout.pixels_x(layout.tree_indent) * (table().rows().row_at(open_rows[0])->level - 1);
  EXPECT_EQ(w60 - indent, 2 * (w30 - indent));
}

// A presentation whose settings hide the header paints no header band: the
// first row starts at the window's top, where the header's shaded band was.
TEST_F(Served_control, AHiddenHeaderIsNotPaintedAndTheRowsTakeItsPlace) {
  open();
  ASSERT_GE(group_row(), 0);
  ASSERT_EQ(group_row(), 0);  // a location: no start date of its own
  table().set_current_row(table().top_row() + activity_row());
  pump();
  paint();
  const Vu_rect first = cell_rect(1, 0);
  ASSERT_GT(first.top, 8);  // below the header
  // the header over the start column: its shaded band and title
  const Vu_rect strip{first.left + 3, 2, first.right - 3, first.top - 3};
  ASSERT_GT(strip.width(), 20);
  const int area = strip.width() * strip.height();
  const COLORREF white = RGB(255, 255, 255);
  EXPECT_LT(count(strip, white), area / 2);

  table().contract()->settings->header_hidden = true;
  control->frame().refresh();
  pump();
  paint();
  EXPECT_EQ(control->frame().header_height(), 0);
  EXPECT_EQ(layout.settings.header_extent, 0);
  EXPECT_EQ(cell_rect(1, 0).top, 0);
  ASSERT_EQ(group_row(), 0);
  // the group row's empty start cell is there now
  EXPECT_EQ(count(strip, white), area);
  // and is hit there
  Sheet_cell_ref cell;
  Vu_rect rect;
  EXPECT_TRUE(is_sheet_cell_area(control->frame().hit_test({first.left + 5, 3}, cell, rect)));
  EXPECT_EQ(cell.column, 1);
}

// With "Bold summary lines" the rows with children (the groups here) are
// written bold: more ink in the same texts.
TEST_F(Served_control, BoldSummaryLinesWriteTheGroupRowsBold) {
  open();
  paint();
  const int group = group_row();
  ASSERT_GE(group, 0);
  const int plain = pixel_test::count_dark(buffer(), cell_rect(0, group));
  const int activity = activity_row();
  ASSERT_GE(activity, 0);
  const int plain_activity = pixel_test::count_dark(buffer(), cell_rect(0, activity));
  ASSERT_GT(plain, 10);

  table().contract()->settings->summary_lines_bold = true;
  control->frame().refresh();
  pump();
  paint();
  ASSERT_EQ(group_row(), group);
  EXPECT_GT(pixel_test::count_dark(buffer(), cell_rect(0, group)), plain + plain / 8);
  EXPECT_EQ(pixel_test::count_dark(buffer(), cell_rect(0, activity)), plain_activity);  // no children
}

// The host's preset expression is evaluated with the owner item as self on
// opening and on every refresh; a failing one leaves the name empty.
TEST_F(Served_control, ThePresetExpressionNamesThePreset) {
  Sheet_expression_set set;
  set.preset = "self.Name";
  control->frame().set_expression_set(&set);
  open();
  const std::string name = "Ring road, sections 1 to 6";  // the owner's
  EXPECT_EQ(control->frame().preset_name(), name);
  EXPECT_EQ(table().contract()->preset_name, name);
  control->frame().refresh();
  EXPECT_EQ(table().contract()->preset_name, name);
  set.preset = "1 +";
  control->frame().set_expression_set(&set);
  control->frame().refresh();
  EXPECT_EQ(table().contract()->preset_name, "");
}

// A scrollbar drawn again repaints its strip alone: the table's picture on
// the screen stays as it was around it, and the strip shows the bar's new
// shade over the back buffer's picture.
TEST_F(Served_control, AScrollbarRedrawRepaintsItsStripAlone) {
  open();
  paint();
  Spreadsheet_frame& frame = control->frame();
  const Scrollbar* bar = frame.find_scrollbar(Spreadsheet_frame::vertical_scrollbar_key);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->is_shown());
  const Vu_rect strip = bar->get_rect();
  const Vu_rect thumb = bar->thumb_rect();
  ASSERT_FALSE(thumb.is_empty());
  const COLORREF faint = Scrollbar::thumb_colour(bar->shade(), false) & 0xFFFFFF;
  const COLORREF full = Scrollbar::thumb_colour(0, false) & 0xFFFFFF;
  ASSERT_NE(faint, full);
  ::ValidateRect(control->m_hWnd, nullptr);
  // the screen left of the strip marked: a repaint there would cover it
  const Vu_rect beside{strip.left - 40, strip.top + 10, strip.left - 10, strip.top + 40};
  HDC screen = ::GetDC(control->m_hWnd);
  const RECT rc{beside.left, beside.top, beside.right, beside.bottom};
  HBRUSH brush = ::CreateSolidBrush(marker);
  ::FillRect(screen, &rc, brush);
  ::DeleteObject(brush);
  ::ReleaseDC(control->m_hWnd, screen);

  frame.set_scrollbar_shade(0, false);
  frame.redraw_scrollbar(Spreadsheet_frame::vertical_scrollbar_key, true);
  RECT update{};
  ASSERT_TRUE(::GetUpdateRect(control->m_hWnd, &update, FALSE));
  EXPECT_EQ((Vu_rect{update.left, update.top, update.right, update.bottom}), strip);
  ::UpdateWindow(control->m_hWnd);
  const std::unique_ptr<Memory_dc> shown = pixel_test::screen_pixels(control->m_hWnd);
  EXPECT_EQ(pixel_test::count(*shown, beside, marker), beside.width() * beside.height());
  EXPECT_GT(pixel_test::count(*shown, thumb, full), thumb.width() * thumb.height() / 4);
  EXPECT_EQ(pixel_test::count(*shown, thumb, faint), 0);
}

// Opening a presentation sets the screen's density up from the window's device.
TEST_F(Served_control, OpeningMeasuresTheScreensDensity) {
  open();
  EXPECT_TRUE(screen_density_set());
  HDC dc = ::GetDC(control->m_hWnd);
  const int dpi_x = ::GetDeviceCaps(dc, LOGPIXELSX), dpi_y = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(control->m_hWnd, dc);
  EXPECT_EQ(screen_ratios().x, ::MulDiv(10000, 2540, dpi_x));
  EXPECT_EQ(screen_ratios().y, ::MulDiv(10000, 2540, dpi_y));
}

// Owner-drawn menu items of the menu manager are measured and drawn through
// the control; others go to the default handling.
TEST_F(Served_control, OwnerDrawnMenuItemsGoToTheMenuManager) {
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, MF_STRING, sheet_command::copy, "Copy");
  menu_manager.onInitSubMenu(menu, 0);
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_DATA;
  ASSERT_TRUE(::GetMenuItemInfoA(menu, 0, TRUE, &info));
  ASSERT_TRUE(info.fType & MFT_OWNERDRAW);
  MEASUREITEMSTRUCT item{};
  item.CtlType = ODT_MENU;
  item.itemID = sheet_command::copy;
  item.itemData = info.dwItemData;
  EXPECT_EQ(::SendMessageA(control->m_hWnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&item)), TRUE);
  EXPECT_GT(item.itemHeight, 0u);
  EXPECT_GT(item.itemWidth, 0u);
  MEASUREITEMSTRUCT other{};
  other.CtlType = ODT_MENU;
  other.itemData = 12345;  // no record of the manager
  EXPECT_EQ(::SendMessageA(control->m_hWnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&other)), 0);
  ::DestroyMenu(menu);

  menu_manager.OnEnterMenuLoop(true);
  ::SendMessageA(control->m_hWnd, WM_EXITMENULOOP, TRUE, 0);
  EXPECT_FALSE(menu_manager.in_menu_loop());
}

}  // namespace
