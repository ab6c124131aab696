// A control showing the sample's activities with a group headline per
// location paints each headline row as one band of its group's colour.
#include <gtest/gtest.h>

#include <windows.h>

#include "spreadsheet/window/spreadsheet_control.h"
#include "spreadsheet/window/table_cell_source.h"
#include "../../platform/kernel/tree_data/sample_project.h"

namespace {

struct Parent {
  HWND hwnd = ::CreateWindowExA(0, "STATIC", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 500, nullptr,
                                nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ~Parent() {
    if (hwnd) ::DestroyWindow(hwnd);
  }
};

class Headline_control : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    ASSERT_GE(library.load_from_store(*store, nullptr), 1u);
    control = std::make_unique<Spreadsheet_control>();
    const RECT rc{0, 0, 600, 400};
    ASSERT_TRUE(control->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, rc,
                                CWnd::FromHandle(parent.hwnd), 100));
  }
  void TearDown() override {
    if (control) control->frame().close_presentation();
    control.reset();
  }
  void open(const char* presentation) {
    ASSERT_TRUE(control->frame().open_presentation(library, *store, presentation, store->GetQItem("Road")));
    ::InvalidateRect(control->m_hWnd, nullptr, FALSE);
    ::UpdateWindow(control->m_hWnd);
    ASSERT_TRUE(control->back_buffer_valid());
    columns = Sheet_column_set{};
    Sheet_layout_settings settings;
    frame_layout(control->frame(), columns, settings);
    layout.setup(settings, &columns, &control->frame().table().rows(), true);
  }
  Vu_rect cell_rect(int column, int row) const {
    Vu_rect r;
    const auto code = layout.get_cells_rect({column, row, column, row}, r, 0);
    layout.to_device_rect(r, code);
    return normalized(r);
  }
  int count(const Vu_rect& r, COLORREF c) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += ::GetPixel(control->back_buffer(), x, y) == c;
    return n;
  }
  std::vector<int> group_rows() {
    std::vector<int> out;
    iSheet_rows& rows = control->frame().table().rows();
    for (int r = 0; r < rows.row_count(); ++r)
      if (rows.row_at(r) && (rows.row_at(r)->node_flags & sheet_node_flag::group_row)) out.push_back(r);
    return out;
  }
  // The colour the paint's cell source gives the group of a row.
  COLORREF band_colour(int row) {
    Table_cell_source cells(control->frame().table(), control->frame().store());
    const Group_attributes* a = cells.group_attributes(row);
    return a ? a->back_color : CLR_INVALID;
  }

  std::unique_ptr<kernel::qStore> store;
  kernel::Presentation_library library;
  Parent parent;
  std::unique_ptr<Spreadsheet_control> control;
  Sheet_column_set columns;
  Sheet_layout layout;
};

TEST_F(Headline_control, HeadlineRowsAreBandsOfTheirGroupColour) {
  open("Activities with location headlines");
  const std::vector<int> headlines = group_rows();
  ASSERT_GE(headlines.size(), 2u);
  for (int row : {headlines[0], headlines[1]}) {
    const COLORREF colour = band_colour(row);
    ASSERT_NE(colour, CLR_INVALID) << row;
    ASSERT_NE(colour, RGB(255, 255, 255)) << row;
    // every column of the row, the tree column's box and the texts included,
    // is mostly the band
    for (int c = 0; c < static_cast<int>(columns.columns.size()); ++c) {
      const Vu_rect cell = cell_rect(c, row);
      ASSERT_GT(cell.width(), 10) << c;
      EXPECT_GT(count(cell, colour), cell.width() * (cell.height() - 1) / 2) << "row " << row << " column " << c;
    }
    // the activity below it is not part of the band
    const Vu_rect below = cell_rect(1, row + 1);
    EXPECT_EQ(count(below, colour), 0) << row;
  }
  EXPECT_NE(band_colour(headlines[0]), band_colour(headlines[1]));
}

TEST_F(Headline_control, WithoutHeadlinesTheGroupRowsKeepTheirCells) {
  open("Activities by location");
  const std::vector<int> headlines = group_rows();
  ASSERT_FALSE(headlines.empty());
  const COLORREF colour = band_colour(headlines[0]);
  const Vu_rect cell = cell_rect(1, headlines[0]);
  EXPECT_LT(count(cell, colour), cell.width());
  EXPECT_GT(count(cell, RGB(255, 255, 255)), cell.width() * cell.height() / 2);
}

}  // namespace
