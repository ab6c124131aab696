// The grid model scrolled sideways: fixed columns stay at the left, the
// focus brings its column into view, and hit tests and painting follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <string>
#include <vector>

#include "platform/vqgrd/vq_grid.h"

namespace {

// Five columns 100 wide (the fixed ones 50), ten rows.
class Wide_factory : public vqgrd::CVQItemFactory {
public:
  int fixed = 0;
  [[nodiscard]] int GetColNumber() const override { return 5; }
  [[nodiscard]] int GetRowNumber() const override { return 10; }
  [[nodiscard]] std::string GetColumnTitle(int col) override { return "T" + std::to_string(col); }
  [[nodiscard]] int GetColumnSize(int col) override { return col < fixed ? 50 : 100; }
  [[nodiscard]] int GetFixedColNumber() const override { return fixed; }
  [[nodiscard]] std::unique_ptr<vqgrd::CVQGridItem> CreateCellItem(int col, int row) override {
    auto item = std::make_unique<vqgrd::CVQGridItem>();
    item->SetText(std::to_string(col) + "," + std::to_string(row));
    return item;
  }
};

class Recording_canvas : public vqgrd::iGrid_canvas {
public:
  std::vector<std::string> texts;
  void fill(const Vu_rect&, std::uint32_t) override {}
  void frame(const Vu_rect&, std::uint32_t) override {}
  void line(Vu_point, Vu_point, std::uint32_t) override {}
  void text(const Vu_rect&, std::string_view t, std::uint32_t, int) override { texts.emplace_back(t); }
};

TEST(Vq_grid, FixedColumnsStayWhileTheOthersScrollSideways) {
  Wide_factory f;
  f.fixed = 2;
  vqgrd::CVQGrid grid;
  grid.SetFactory(&f);
  grid.SetClientSize(300, 200);
  EXPECT_EQ(grid.fixed_columns(), 2);
  EXPECT_EQ(grid.left_col(), 2);
  EXPECT_EQ(grid.header_rect(3).left, 200);
  // the focus on the last column scrolls the scrolling columns only
  grid.SetFocusCell(4, 0);
  EXPECT_EQ(grid.left_col(), 3);
  EXPECT_EQ(grid.header_rect(0).left, 0);
  EXPECT_EQ(grid.header_rect(1).left, 50);
  const Vu_rect gone = grid.header_rect(2);
  EXPECT_EQ(gone.left, gone.right) << "a column scrolled away has no width";
  EXPECT_EQ(grid.header_rect(3).left, 100);
  EXPECT_EQ(grid.header_rect(4).left, 200);
  EXPECT_EQ(grid.HitTest({120, 30}).col, 3);
  EXPECT_EQ(grid.HitTest({60, 30}).col, 1);
  EXPECT_EQ(grid.column_drop_at({120, 5}), 3);
  Recording_canvas canvas;
  grid.Paint(canvas);
  EXPECT_EQ(std::find(canvas.texts.begin(), canvas.texts.end(), "T2"), canvas.texts.end());
  EXPECT_NE(std::find(canvas.texts.begin(), canvas.texts.end(), "T1"), canvas.texts.end());
  EXPECT_NE(std::find(canvas.texts.begin(), canvas.texts.end(), "4,0"), canvas.texts.end());
  // back to a scrolled-away column; a fixed one scrolls nothing
  grid.SetFocusCell(2, 0);
  EXPECT_EQ(grid.left_col(), 2);
  grid.SetFocusCell(0, 0);
  EXPECT_EQ(grid.left_col(), 2);
  grid.ScrollHTo(0);
  EXPECT_EQ(grid.left_col(), 2) << "never before the fixed columns";
  grid.ScrollHTo(99);
  EXPECT_EQ(grid.left_col(), 4);
}

TEST(Vq_grid, WithoutFixedColumnsTheFirstColumnsScrollAway) {
  Wide_factory f;
  vqgrd::CVQGrid grid;
  grid.SetFactory(&f);
  grid.SetClientSize(250, 200);
  EXPECT_EQ(grid.header_rect(2).left, 200);
  grid.SetFocusCell(3, 0);
  EXPECT_EQ(grid.left_col(), 2);
  EXPECT_EQ(grid.header_rect(3).left, 100);
  EXPECT_EQ(grid.HitTest({10, 30}).col, 2);
  // more fixed columns than the grid has: every column fixed, none scrolled away
  f.fixed = 9;
  grid.UpdateLayout();
  EXPECT_EQ(grid.fixed_columns(), 5);
  EXPECT_EQ(grid.header_rect(4).left, 200);
}

}  // namespace

namespace {

class Focus_canvas : public vqgrd::iGrid_canvas {
public:
  std::vector<Vu_rect> focus_fills;
  void fill(const Vu_rect& r, std::uint32_t colour) override {
    if (colour == vqgrd::grid_colour::focus) focus_fills.push_back(r);
  }
  void frame(const Vu_rect&, std::uint32_t) override {}
  void line(Vu_point, Vu_point, std::uint32_t) override {}
  void text(const Vu_rect&, std::string_view, std::uint32_t, int) override {}
};

}  // namespace

// A header or footer cell takes the focus and gives it back to the data row
// focused before; the focus is painted on it alone.
TEST(Vq_grid, AHeaderOrFooterCellHoldsTheFocusAndGivesItBackToTheDataRow) {
  Wide_factory factory;
  vqgrd::CVQGrid grid;
  grid.SetFactory(&factory);
  grid.SetClientSize(400, 200);
  grid.SetFixedRows(4, 1);  // two extra header rows, one footer row
  grid.SetFocusCell(1, 5);
  EXPECT_EQ(grid.focus_grid_row(), 8);
  EXPECT_FALSE(grid.SetFocusFixedCell(1, 4)) << "the grid has three fixed rows";
  EXPECT_FALSE(grid.SetFocusFixedCell(1, 0));
  ASSERT_TRUE(grid.SetFocusFixedCell(2, 3));
  EXPECT_EQ(grid.focus_fixed_row(), 3);
  EXPECT_EQ(grid.focus_col(), 2);
  EXPECT_EQ(grid.focus_row(), 5) << "the data row stays for the way back";
  EXPECT_EQ(grid.focus_grid_row(), 3 + 10) << "the footer row is the grid's last";
  EXPECT_EQ(grid.focus_rect().top, grid.footer_top());
  Focus_canvas canvas;
  grid.Paint(canvas);
  ASSERT_EQ(canvas.focus_fills.size(), 1u);
  EXPECT_EQ(canvas.focus_fills[0].top, grid.fixed_rect(2, 3).top);
  EXPECT_TRUE(grid.SetFocusFixedCell(0, 1));
  EXPECT_EQ(grid.focus_grid_row(), 1);
  // back on the same data row: only the fixed focus goes
  grid.SetFocusCell(2, 5);
  EXPECT_EQ(grid.focus_fixed_row(), 0);
  EXPECT_EQ(grid.focus_row(), 5);
  // fewer fixed rows: a focus on a row that went comes back to the data rows
  ASSERT_TRUE(grid.SetFocusFixedCell(0, 3));
  grid.SetFixedRows(2, 0);
  EXPECT_EQ(grid.focus_fixed_row(), 0);
}

namespace {

class Named_factory : public vqgrd::CVQItemFactory {
public:
  std::vector<std::string> names{"Alpha", "beta", "Bravo", "alder", ""};
  [[nodiscard]] int GetColNumber() const override { return 1; }
  [[nodiscard]] int GetRowNumber() const override { return static_cast<int>(names.size()); }
  [[nodiscard]] std::string GetColumnTitle(int) override { return "Name"; }
  [[nodiscard]] std::unique_ptr<vqgrd::CVQGridItem> CreateCellItem(int, int row) override {
    auto item = std::make_unique<vqgrd::CVQGridItem>();
    item->SetText(names[static_cast<std::size_t>(row)]);
    return item;
  }
};

}  // namespace

// The rows' typed search: from the focused row on, going round, ASCII
// letters in any case; nothing for an empty text or one no row begins with.
TEST(Vq_grid, TheTypedSearchFindsTheFirstRowFromTheFocusWhoseTextBeginsWithIt) {
  Named_factory f;
  struct Case {
    int from;
    const char* text;
    int row;
  };
  for (const Case c : {Case{0, "a", 0}, Case{1, "a", 3}, Case{4, "al", 0}, Case{0, "B", 1}, Case{2, "b", 2},
                       Case{3, "br", 2}, Case{0, "bx", -1}, Case{0, "", -1}, Case{0, "alphabet", -1}, Case{9, "be", 1}})
    EXPECT_EQ(f.FindTypedRow(0, c.from, c.text), c.row) << c.from << " \"" << c.text << "\"";
  EXPECT_EQ(f.FindTypedRow(1, 0, "a"), -1) << "no such column";
}

// Icon patterns: the main icon with its size class, then the icons drawn
// over it at their places; a text that is no pattern takes nothing.
TEST(Vq_grid, AnIconPatternGivesTheMainIconItsClassAndTheIconsOverIt) {
  struct Case {
    const char* text;
    bool parsed;
    std::int64_t icon;
    int size_class;
    std::vector<std::tuple<std::int64_t, int, int, int>> over;  // id, class, x, y
  };
  const Case cases[] = {
      {"7", true, 7, 2, {}},
      {" 12 : 1", true, 12, 1, {}},
      {"3;5@8,8", true, 3, 2, {{5, 2, 8, 8}}},
      {"3:0;5:3@-2,4;6", true, 3, 0, {{5, 3, -2, 4}, {6, 0, 0, 0}}},
      {"", false, 0, 0, {}},
      {"icon", false, 0, 0, {}},
      {"3;", true, 3, 2, {}},
      {"3;;5", false, 0, 0, {}},
      {"3@8", false, 0, 0, {}},
      {"3:999", false, 0, 0, {}},
      {"3;5@9999,0", false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    vqgrd::Icon_pattern p;
    p.icon_id = -1;
    ASSERT_EQ(vqgrd::PrepareIcons(c.text, 2, p), c.parsed);
    if (!c.parsed) {
      EXPECT_EQ(p.icon_id, -1) << "nothing taken";
      continue;
    }
    EXPECT_EQ(p.icon_id, c.icon);
    EXPECT_EQ(p.size_class, c.size_class);
    std::vector<std::tuple<std::int64_t, int, int, int>> over;
    for (const vqgrd::SIconDescr& d : p.list) over.emplace_back(d.icon_id, d.size_class, d.x, d.y);
    EXPECT_EQ(over, c.over);
  }
  EXPECT_EQ(vqgrd::GetIconDimension(0), 16);
  EXPECT_EQ(vqgrd::GetIconDimension(2), 32);
  EXPECT_EQ(vqgrd::GetIconDimension(77), 16);
}

namespace {

// A cell that can lose its server, telling when it is deleted.
class Served_cell final : public vqgrd::CVQGridItem {
public:
  explicit Served_cell(bool& deleted) : m_deleted(deleted) { SetText("served"); }
  ~Served_cell() override { m_deleted = true; }
  [[nodiscard]] bool HasLostServer() const override { return lost; }
  bool lost = false;

private:
  bool& m_deleted;
};

}  // namespace

// A one-item grid always shows a cell: the one given, else a blank default
// one in the header's colour that takes no input; a held cell whose server
// went is deleted at the next request and the default shows in its place.
TEST(Vq_grid, AOneItemGridShowsADefaultCellWithoutACellOrOnceItsCellLostItsServer) {
  vqgrd::CVQOneItemFactory factory;
  vqgrd::CVQGrid grid;
  grid.SetFactory(&factory);
  grid.SetClientSize(120, 20);
  grid.SetTitleRow(false);
  grid.UpdateLayout();
  const auto shows_default = [&] {
    vqgrd::CVQGridItem* shown = grid.GetItem(0, 0);
    return shown && shown != factory.GetItem() && shown->GetText().empty() && !shown->IsEditable() &&
           shown->uniform_colour() == vqgrd::grid_colour::header;
  };
  EXPECT_EQ(grid.GetRowNumber(), 1);
  EXPECT_TRUE(shows_default()) << "no cell given";

  bool deleted = false;
  auto made = std::make_unique<Served_cell>(deleted);
  Served_cell* cell = made.get();
  factory.SetItem(std::move(made));
  EXPECT_EQ(grid.GetItem(0, 0), cell);
  EXPECT_EQ(grid.GetItem(0, 1), nullptr) << "one row only";
  cell->lost = true;
  grid.RefreshContents();
  EXPECT_TRUE(shows_default()) << "the cell's server went";
  EXPECT_TRUE(deleted);
  EXPECT_EQ(factory.GetItem(), nullptr);

  bool second_deleted = false;
  factory.SetItem(std::make_unique<Served_cell>(second_deleted));
  EXPECT_EQ(grid.GetItem(0, 0)->GetText(), "served");
  factory.SetItem(nullptr);
  EXPECT_TRUE(second_deleted);
  EXPECT_TRUE(shows_default()) << "a cell taken away";
  grid.SetFactory(nullptr);
}
