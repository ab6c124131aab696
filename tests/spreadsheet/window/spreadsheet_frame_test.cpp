#include <gtest/gtest.h>

#include "spreadsheet/window/spreadsheet_frame.h"
#include "../../platform/kernel/tree_data/sample_project.h"

using namespace kernel;

namespace {

struct Host : Spreadsheet_frame::iHost {
  int invalidated = 0;
  int scrollbars = 0;
  void invalidate() override { ++invalidated; }
  void scrollbars_changed() override { ++scrollbars; }
};

// The sample project's stored activity table over the road's activities.
class Activity_frame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    std::vector<std::string> errors;
    ASSERT_GE(library.load_from_store(*store, &errors), 1u);
    frame.set_view_rect({0, 0, 800, 600});
    ASSERT_TRUE(frame.open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  }
  // rows: one per activity plus one per location group
  long expected_rows() const {
    const long activities = store->GetQItem("Road")->get_collection("Activities")->GetItemsNo();
    return activities;
  }

  std::unique_ptr<qStore> store;
  Presentation_library library;
  Host host;
  Spreadsheet_frame frame{host};
};

TEST_F(Activity_frame, ShowsTheStoredColumnsAndRows) {
  Spreadsheet_table& t = frame.table();
  ASSERT_EQ(t.column_count(), 4);
  const char* titles[] = {"Name", "Start", "Finish", "Duration"};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(t.column_title(c), titles[c]);
  EXPECT_EQ(t.column_width(0), 4000);
  EXPECT_GT(t.total_rows(), expected_rows());  // groups as well
  ASSERT_GT(t.rows().row_count(), 1);
  // the first row is a location group, and its activities follow it
  const Sheet_row* first = t.rows().row_at(0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->node_flags & sheet_node_flag::group_row);
  EXPECT_FALSE(t.cell_text(0, 0).empty());
  const Sheet_row* second = t.rows().row_at(1);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->node_flags & sheet_node_flag::group_row);
  EXPECT_FALSE(t.cell_text(0, 1).empty());
  // the data sheet holds what the presenter put in, addressed from 0 here
  EXPECT_EQ(t.data_sheet().value(0, 1), t.cell_text(0, 1));
  EXPECT_EQ(t.rows().row_at(t.rows().row_count()), nullptr);

  Sheet_paint_list list;
  frame.build_paint_list(list);
  EXPECT_EQ(list.captions.size(), 4u);
  EXPECT_EQ(static_cast<int>(list.rows.size()), t.rows().row_count());
  EXPECT_GT(host.invalidated, 0);
  EXPECT_GT(host.scrollbars, 0);
}

TEST_F(Activity_frame, KeysWheelAndScrollbarsMoveWithinTheRows) {
  Spreadsheet_table& t = frame.table();
  frame.set_view_rect({0, 0, 400, 80});  // a few rows only
  const long total = t.total_rows();
  const Frame_scrollbar v = frame.vertical_scrollbar();
  ASSERT_GE(total, 6) << "the sample has too few rows for this test";
  EXPECT_EQ(v.max, total - 1);
  ASSERT_GE(v.page, 1);
  ASSERT_LT(v.page, total);

  struct Step {
    const char* name;
    int kind;  // 0 key, 1 wheel, 2 vscroll
    unsigned code;
    int amount;
    bool control;
    long top, current;  // -2: anything
  } steps[] = {
      {"down", 0, frame_key::down, 0, false, 0, 0},
      {"down again", 0, frame_key::down, 0, false, 0, 1},
      {"up", 0, frame_key::up, 0, false, 0, 0},
      {"up at the top", 0, frame_key::up, 0, false, 0, 0},
      {"wheel back", 1, 0, -120, false, 3, -2},
      {"wheel forward", 1, 0, 120, false, 0, -2},
      {"wheel forward at the top", 1, 0, 120, false, 0, -2},
      {"line down", 2, frame_scroll::line_down, 0, false, 1, -2},
      {"top", 2, frame_scroll::top, 0, false, 0, -2},
      {"bottom", 2, frame_scroll::bottom, 0, false, total - v.page, -2},
      {"line down at the end", 2, frame_scroll::line_down, 0, false, total - v.page, -2},
      {"thumb", 2, frame_scroll::thumb_track, 2, false, 2, -2},
      {"control end", 0, frame_key::end, 0, true, -2, total - 1},
      {"control home", 0, frame_key::home, 0, true, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.kind == 0) frame.on_key_down(s.code, s.control);
    else if (s.kind == 1) frame.on_wheel(s.amount, s.control, false);
    else frame.on_vscroll(s.code, s.amount);
    if (s.top != -2) EXPECT_EQ(t.top_row(), s.top);
    if (s.current != -2) EXPECT_EQ(t.current_row(), s.current);
    // the current row, when set, is always among the rows shown
    if (s.current != -2) {
      EXPECT_GE(t.current_row(), t.top_row());
      EXPECT_LT(t.current_row(), t.top_row() + t.rows().row_count());
    }
    std::string why;
    EXPECT_TRUE(t.presenter()->check(&why)) << why;
  }
}

TEST_F(Activity_frame, ZoomIsClampedAndChangesTheRowsShown) {
  frame.set_view_rect({0, 0, 400, 200});
  const int rows_100 = frame.table().rows().row_count();
  EXPECT_TRUE(frame.on_wheel(120, true, false));
  EXPECT_EQ(frame.zoom(), 110);
  frame.set_zoom(1000);
  EXPECT_EQ(frame.zoom(), Spreadsheet_frame::max_zoom);
  EXPECT_LT(frame.table().rows().row_count(), rows_100);
  frame.set_zoom(1);
  EXPECT_EQ(frame.zoom(), Spreadsheet_frame::min_zoom);
  EXPECT_FALSE(frame.on_wheel(-120, true, false));  // already at the least
}

TEST_F(Activity_frame, HorizontalScrollStopsAtTheColumnsEnd) {
  frame.set_view_rect({0, 0, 200, 200});
  const Frame_scrollbar h = frame.horizontal_scrollbar();
  ASSERT_GT(h.max, 200);
  EXPECT_TRUE(frame.on_key_down(frame_key::end, false));
  EXPECT_EQ(frame.scroll_x(), h.max - h.page + 1);
  EXPECT_FALSE(frame.on_hscroll(frame_scroll::line_down, 0));
  EXPECT_TRUE(frame.on_wheel(120, false, true));  // shift + wheel: to the left
  EXPECT_LT(frame.scroll_x(), h.max - h.page + 1);
  frame.on_key_down(frame_key::home, false);
  EXPECT_EQ(frame.scroll_x(), 0);
  Sheet_paint_list list;
  frame.build_paint_list(list);
  EXPECT_EQ(list.first_column, 0);
}

TEST_F(Activity_frame, AnUnknownPresentationLeavesTheFrameEmpty) {
  EXPECT_FALSE(frame.open_presentation(library, *store, "No such presentation", store->GetQItem("Road")));
  EXPECT_EQ(frame.table().rows().row_count(), 0);
  EXPECT_EQ(frame.table().total_rows(), 0);
  EXPECT_EQ(frame.vertical_scrollbar(), Frame_scrollbar{});
  EXPECT_FALSE(frame.on_key_down(frame_key::down, false));
  EXPECT_FALSE(frame.on_wheel(-120, false, false));
}

TEST(TableDataSheet, CellsOutsideTheSheetAreIgnored) {
  struct Holder : Spreadsheet_holder {
    int invalidated = 0;
    void invalidate_view() override { ++invalidated; }
    int data_height() const override { return 1000; }
  } holder;
  Table_data_sheet sheet(holder);
  sheet.set_data_cell_value(0, 1, "no column 0");
  sheet.set_data_cell_value(1, 0, "no row 0");
  EXPECT_EQ(sheet.stored_rows(), 0);
  sheet.set_data_cell_value(2, 3, "b3");
  EXPECT_EQ(sheet.value(1, 2), "b3");
  EXPECT_EQ(sheet.value(0, 2), "");
  EXPECT_EQ(sheet.value(5, 9), "");
  sheet.remove_data_rows_at(3, 100);  // more rows than there are
  EXPECT_EQ(sheet.stored_rows(), 2);
  sheet.remove_data_rows_at(7, 1);
  sheet.remove_data_rows_at(0, 1);
  EXPECT_EQ(sheet.stored_rows(), 2);
  sheet.apply_update_commands({});
  EXPECT_EQ(holder.invalidated, 0);
  sheet.apply_update_commands({{update_code::layout, 0, 0, 0}});
  EXPECT_EQ(holder.invalidated, 1);
  EXPECT_EQ(sheet.view_height(), 1000);
}

}  // namespace
