// The activity table keeps its top row over closing, refreshing and saving
// the project when its presentation saves the scroll position.
#include <gtest/gtest.h>

#include "platform/kernel/store/repository_source.h"
#include "platform/kernel/store/store_file.h"
#include "spreadsheet/window/spreadsheet_frame.h"
#include "../../platform/kernel/tree_data/sample_project.h"

using namespace kernel;

namespace {

struct Host : Spreadsheet_frame::iHost {
  void invalidate() override {}
  void scrollbars_changed() override {}
};

std::unique_ptr<qStore> saved_and_reopened(const qStore& project, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!store::write_store_layer(project, 0, store::Store_file_kind::project, bytes, error)) return nullptr;
  auto reopened = std::make_unique<qStore>();
  for (const char* base : {"system", "Kavra20"}) {
    Store_layer layer;
    layer.name = std::string(base) + ".vsr";
    const std::uint32_t origin = reopened->add_layer(layer);
    if (!store::compile_source(*reopened, origin, kernel_test::read_repository_source(std::string(base) + ".kvs"),
                               std::string(base) + ".kvs", error))
      return nullptr;
    reopened->layer(origin).read_only = true;
  }
  const auto kind = store::Store_file_kind::project;
  const store::Read_result read = store::read_store_file(*reopened, bytes, "sample.vsp", &kind, 0);
  if (!read.ok()) {
    error = read.error;
    return nullptr;
  }
  return reopened;
}

class Scroll_saving_frame : public ::testing::Test {
 protected:
  static constexpr const char* presentation = "Activities by location";
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    ASSERT_GE(library.load_from_store(*store, nullptr), 1u);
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
  std::string top_text(Spreadsheet_frame& f) { return f.table().cell_text(0, 0); }
  void reopen(Spreadsheet_frame& f, Presentation_library& lib, qStore& s) {
    ASSERT_TRUE(f.open_presentation(lib, s, presentation, s.GetQItem("Road")));
  }

  std::unique_ptr<qStore> store;
  Presentation_library library;
  Property_path_evaluator evaluator;
  Host host;
  Spreadsheet_frame frame{host};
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
  frame.close_presentation();
  std::string error;
  ASSERT_TRUE(library.save_state_to_store(*store, error)) << error;
  auto reopened = saved_and_reopened(*store, error);
  ASSERT_TRUE(reopened) << error;

  Presentation_library again;
  ASSERT_GE(again.load_from_store(*reopened, nullptr), 1u);
  save_scroll_position(again, *reopened);
  Host other_host;
  Spreadsheet_frame other{other_host};
  other.set_view_rect({0, 0, 400, 80});
  reopen(other, again, *reopened);
  EXPECT_EQ(other.table().top_row(), 5);
  EXPECT_EQ(top_text(other), text);
  other.close_presentation();
}

}  // namespace
