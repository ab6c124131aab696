// Two tables of one presentation over the project's one presentation
// library: a column width dragged or a side locked in one
// shows in the other once its update commands are delivered, and the saved
// project keeps what the user did last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/sheet/update_commands.h"
#include "spreadsheet/window/spreadsheet_frame.h"
#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

struct Host : Spreadsheet_frame::iHost {
  void invalidate() override {}
  void scrollbars_changed() override {}
};

class Two_tables : public sample_test::Sample_project {
protected:
  static constexpr const char* presentation = "Activities by location";
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Sample_project::SetUp());
    for (Spreadsheet_frame* f : {&first, &second}) {
      f->set_view_rect({0, 0, 600, 120});
      ASSERT_TRUE(f->open_presentation(library, *store, presentation, store->GetQItem("Road")));
    }
    thread_update_queue().deliver_pending();
  }
  void TearDown() override {
    first.close_presentation();
    second.close_presentation();
    thread_update_queue().deliver_pending();
  }
  static void drag(Spreadsheet_frame& f, Vu_point from, Vu_point to) {
    f.on_l_button_down(from, 0);
    f.on_mouse_move({(from.x + to.x) / 2, (from.y + to.y) / 2}, 0, true);
    f.on_mouse_move(to, 0, true);
    f.on_l_button_up(to, 0);
  }
  // The right border of a column's header in the frame.
  static Vu_point border(Spreadsheet_frame& f, int column) { return {f.cell_client_rect(column, 0).right - 1, 5}; }
  // The bands of locked columns and the width of the data as the table's
  // layout has them.
  static std::vector<std::int32_t> bands(Spreadsheet_frame& f) {
    const Presenter_layout& l = f.table().presenter()->sheet().layout;
    return {l.column_header_band, l.column_footer_band, l.data_width};
  }
  static std::vector<std::int32_t> widths(Spreadsheet_frame& f) {
    std::vector<std::int32_t> out;
    for (int c = 0; c < 3; ++c) out.push_back(f.table().column_width(c));
    return out;
  }
  // The width the saved project keeps for the Name column, -1 none.
  std::int32_t saved_name_width() {
    std::string error;
    EXPECT_TRUE(library.save_state_to_store(*store, error)) << error;
    std::unique_ptr<qStore> reopened = kernel_test::saved_and_reopened(*store, error);
    EXPECT_TRUE(reopened) << error;
    if (!reopened) return -2;
    Presentation_library again;
    again.load_from_store(*reopened, nullptr);
    const Presentation_header* h = again.get_presentation(Presentation_signature_string(presentation));
    const auto* kept = h ? h->find_as<Column_width_component>(component_kind::column_width) : nullptr;
    if (kept)
      for (const auto& [name, width] : kept->columns)
        if (name == first.table().contract()->preset->columns[0].name) return width;
    return -1;
  }

  Host first_host, second_host;
  Spreadsheet_frame first{first_host}, second{second_host};
};

// The Name column locked at the left: its width is also the band's.
TEST_F(Two_tables, AWidthDraggedInOneTableShowsInTheOtherAndIsSaved) {
  const Vu_rect name = first.cell_client_rect(0, 0);
  (void)first.context_menu_at({(name.left + name.right) / 2, 5});
  ASSERT_TRUE(first.lock_columns(column_lock_mode::lock_left));
  thread_update_queue().deliver_pending();
  ASSERT_EQ(second.column_bands().first_scrolling, 1);
  ASSERT_EQ(bands(second), bands(first));
  const std::int32_t before = first.table().column_width(0);
  const Vu_point grip = border(first, 0);
  ASSERT_EQ(first.cursor_at(grip), frame_cursor::size_we);
  drag(first, grip, {grip.x + 40, grip.y});
  ASSERT_GT(first.table().column_width(0), before);
  thread_update_queue().deliver_pending();
  EXPECT_EQ(widths(second), widths(first));
  EXPECT_EQ(bands(second), bands(first));
  // the other table's border is where the drag left it: a drag there widens it again
  const Vu_point moved = border(second, 0);
  EXPECT_EQ(moved.x, border(first, 0).x);
  ASSERT_EQ(second.cursor_at(moved), frame_cursor::size_we);
  drag(second, moved, {moved.x + 20, moved.y});
  thread_update_queue().deliver_pending();
  EXPECT_EQ(widths(first), widths(second));
  EXPECT_EQ(saved_name_width(), first.table().column_width(0));
}

TEST_F(Two_tables, ColumnsLockedAtTheLeftInOneTableAreLockedInTheOther) {
  ASSERT_EQ(second.column_bands().first_scrolling, 0);
  const Vu_rect header = first.cell_client_rect(1, 0);
  (void)first.context_menu_at({(header.left + header.right) / 2, 5});
  ASSERT_TRUE(first.lock_columns(column_lock_mode::lock_left));
  thread_update_queue().deliver_pending();
  ASSERT_EQ(first.column_bands().first_scrolling, 2);
  EXPECT_EQ(second.column_bands().first_scrolling, 2);
  EXPECT_EQ(second.column_bands().first_right_band, first.column_bands().first_right_band);
  EXPECT_EQ(bands(second), bands(first));
  EXPECT_GT(bands(second)[0], 0);
}

// A table that is closed tells nobody and is told nothing.
TEST_F(Two_tables, AClosedTableIsNotTold) {
  second.close_presentation();
  const Vu_point grip = border(first, 0);
  drag(first, grip, {grip.x + 30, grip.y});
  for (const Update_content_commands* b : thread_update_queue().pending()) EXPECT_NE(b->target, &second);
  thread_update_queue().deliver_pending();
  EXPECT_FALSE(second.is_open());
}

}  // namespace
