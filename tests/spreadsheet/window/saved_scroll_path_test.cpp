// The activity table keeps its top row over closing, refreshing and saving
// the project when its presentation saves the scroll position.
#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/window/spreadsheet_frame.h"
#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

struct Host : Spreadsheet_frame::iHost {
  void invalidate() override {}
  void scrollbars_changed() override {}
};

class Scroll_saving_frame : public sample_test::Sample_project {
protected:
  static constexpr const char* presentation = "Activities by location";
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Sample_project::SetUp());
    save_scroll_position(library, *store);
    frame.set_view_rect({0, 0, 400, 80});  // a few rows only
    ASSERT_TRUE(frame.open_presentation(library, *store, presentation, store->GetQItem("Road")));
    ASSERT_GE(frame.table().total_rows(), 8) << "the sample has too few rows for this test";
  }
  // The sample's presentation does not keep its scroll position; these tests make it.
  void save_scroll_position(Presentation_library& lib, qStore& s) {
    Contract_ptr c(new Presentation_contract);
    c->presentation_name = presentation;
    Presentation_resolver r(*c.get(), lib, s, evaluator);
    ASSERT_NE(r.get_settings(), nullptr);
    r.get_settings()->save_scroll_position = true;
  }
  // The frame closed, the view state saved with the project, the project
  // read back and its presentations loaded.
  void close_save_and_reopen(std::unique_ptr<qStore>& reopened, Presentation_library& again) {
    frame.close_presentation();
    std::string error;
    ASSERT_TRUE(library.save_state_to_store(*store, error)) << error;
    reopened = kernel_test::saved_and_reopened(*store, error);
    ASSERT_TRUE(reopened) << error;
    ASSERT_GE(again.load_from_store(*reopened, nullptr), 1u);
  }
  // The saved project opened in another frame, `other`.
  void open_saved_project() {
    ASSERT_NO_FATAL_FAILURE(close_save_and_reopen(reopened, again));
    other.set_view_rect({0, 0, 400, 80});
    reopen(other, again, *reopened);
  }
  std::string top_text(Spreadsheet_frame& f) { return f.table().cell_text(0, 0); }
  void reopen(Spreadsheet_frame& f, Presentation_library& lib, qStore& s) {
    ASSERT_TRUE(f.open_presentation(lib, s, presentation, s.GetQItem("Road")));
  }

  Property_path_evaluator evaluator;
  Host host;
  Spreadsheet_frame frame{host};
  std::unique_ptr<qStore> reopened;
  Presentation_library again;
  Host other_host;
  Spreadsheet_frame other{other_host};
};

TEST_F(Scroll_saving_frame, ClosingAndOpeningAgainStartsAtTheSameRow) {
  ASSERT_NE(frame.table().contract(), nullptr);
  EXPECT_EQ(frame.table().contract()->get_mode_flags(), contract_option::restore_scroll_path);
  for (long top : {3L, 4L}) {  // an activity, then the next location group or activity
    SCOPED_TRACE(top);
    frame.table().scroll_to(top);
    ASSERT_EQ(frame.table().top_row(), top);
    const std::string text = top_text(frame);
    frame.close_presentation();
    reopen(frame, library, *store);
    EXPECT_EQ(frame.table().top_row(), top);
    EXPECT_EQ(top_text(frame), text);
  }
  // back at the top, nothing is restored the next time
  frame.table().scroll_to(0);
  frame.close_presentation();
  frame.set_view_rect({0, 0, 400, 80});
  reopen(frame, library, *store);
  EXPECT_EQ(frame.table().top_row(), 0);
}

TEST_F(Scroll_saving_frame, ARefreshKeepsTheRowScrolledToSinceTheLastSave) {
  frame.table().scroll_to(3);
  frame.close_presentation();
  reopen(frame, library, *store);
  ASSERT_EQ(frame.table().top_row(), 3);
  // the saved path is brought up to date before the presentation opens again
  frame.table().scroll_to(5);
  const std::string text = top_text(frame);
  const Presentation_contract* before = frame.table().contract();
  EXPECT_GT(frame.refresh(), 0);
  EXPECT_NE(frame.table().contract(), before);
  EXPECT_EQ(frame.table().top_row(), 5);
  EXPECT_EQ(top_text(frame), text);
}

TEST_F(Scroll_saving_frame, TheSavedProjectOpensAtTheSameRow) {
  frame.table().scroll_to(5);
  const std::string text = top_text(frame);
  std::unique_ptr<qStore> reopened;
  Presentation_library again;
  ASSERT_NO_FATAL_FAILURE(close_save_and_reopen(reopened, again));
  save_scroll_position(again, *reopened);
  Host other_host;
  Spreadsheet_frame other{other_host};
  other.set_view_rect({0, 0, 400, 80});
  reopen(other, again, *reopened);
  EXPECT_EQ(other.table().top_row(), 5);
  EXPECT_EQ(top_text(other), text);
  other.close_presentation();
}

// A row's height the user gave it stays with the presentation: the saved
// project shows the row as high again, the other rows as before.
TEST_F(Scroll_saving_frame, ARowKeepsTheHeightTheUserGaveItInTheSavedProject) {
  Spreadsheet_table& table = frame.table();
  int row = -1;
  for (int r = 0; r < table.presenter()->visible_rows() && row < 0; ++r)
    if (table.presenter()->row(r).item.item && !table.presenter()->row(r).item.is_group_entry()) row = r;
  ASSERT_GE(row, 0);
  const Item_id id = table.presenter()->row(row).item.item->GetId();
  table.presenter()->set_row_height_at(row, 905);
  table.remember_row_height(row);
  // a group row is keyed by its group values
  ASSERT_TRUE(table.presenter()->row(0).item.is_group_entry());
  table.presenter()->set_row_height_at(0, 700);
  table.remember_row_height(0);
  ASSERT_NO_FATAL_FAILURE(open_saved_project());
  const Data_set_spreadsheet_presenter_with_sensors* p = other.table().presenter();
  ASSERT_NE(p, nullptr);
  int found = 0;
  for (int r = 0; r < p->visible_rows(); ++r) {
    const Tree_data_item& item = p->row(r).item;
    const int expected = r == 0 ? 700 : item.item && item.item->GetId() == id ? 900 : 450;
    if (expected != 450) ++found;
    EXPECT_EQ(p->row(r).height, expected) << "row " << r;
  }
  EXPECT_EQ(found, 2);
  other.close_presentation();
}

// Widths and heights dragged with the mouse stay with the presentation:
// another table of it shows them at once, and the saved project opens with
// them.
TEST_F(Scroll_saving_frame, DraggedWidthsAndHeightsStayInTheSavedProject) {
  Spreadsheet_table& table = frame.table();
  const auto drag = [&](Vu_point from, Vu_point to) {
    frame.on_l_button_down(from, 0);
    frame.on_mouse_move({(from.x + to.x) / 2, (from.y + to.y) / 2}, 0, true);
    frame.on_mouse_move(to, 0, true);
    frame.on_l_button_up(to, 0);
  };
  int row = -1;
  for (int r = 0; r < table.presenter()->visible_rows() && row < 0; ++r)
    if (table.presenter()->row(r).item.item && !table.presenter()->row(r).item.is_group_entry()) row = r;
  ASSERT_GE(row, 0);
  const Item_id id = table.presenter()->row(row).item.item->GetId();
  const std::int32_t name_before = table.column_width(0), finish_before = table.column_width(2);
  // the Name header's right border, then the corner of the row's Finish cell
  const Vu_point grip{frame.cell_client_rect(0, row).right - 1, 5};
  ASSERT_EQ(frame.cursor_at(grip), frame_cursor::size_we);
  drag(grip, {grip.x + 40, 5});
  const Vu_rect finish = frame.cell_client_rect(2, row);
  const Vu_point corner{finish.right - 1, finish.bottom - 1};
  ASSERT_EQ(frame.cursor_at(corner), frame_cursor::size_nwse);
  drag(corner, {corner.x + 30, corner.y + 12});
  const std::int32_t name_width = table.column_width(0), finish_width = table.column_width(2);
  const std::int32_t height = table.presenter()->row(row).height;
  EXPECT_GT(name_width, name_before);
  EXPECT_GT(finish_width, finish_before);
  EXPECT_GT(height, 450);

  const auto widths = [](Spreadsheet_frame& f) {
    return std::vector<std::int32_t>{f.table().column_width(0), f.table().column_width(1), f.table().column_width(2)};
  };
  const std::vector<std::int32_t> dragged = widths(frame);
  Host second_host;
  Spreadsheet_frame second{second_host};
  second.set_view_rect({0, 0, 400, 80});
  reopen(second, library, *store);
  EXPECT_EQ(widths(second), dragged);
  second.close_presentation();

  ASSERT_NO_FATAL_FAILURE(open_saved_project());
  EXPECT_EQ(widths(other), dragged);
  const Data_set_spreadsheet_presenter_with_sensors* p = other.table().presenter();
  ASSERT_NE(p, nullptr);
  int found = 0;
  for (int r = 0; r < p->visible_rows(); ++r)
    if (p->row(r).item.item && p->row(r).item.item->GetId() == id) {
      ++found;
      EXPECT_EQ(p->row(r).height, height / 10 * 10);
    }
  EXPECT_EQ(found, 1);
  other.close_presentation();
}

}  // namespace
