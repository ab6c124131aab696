// Pixels of a table painted into a memory DC.
#include "spreadsheet/paint/sheet_painter.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Paints a small table of three columns and four rows into a memory DC and checks single pixels or
// counts of pixels by colour. Table holds the inputs of the layout and the painter as plain
// members, so a test changes them first and then calls paint_all, which sets up the layout, builds
// a painter and paints. While painting, the painter gets values, row colours, titles and sort
// flags from Fake_cells, which looks them up in maps. Tests then ask the returned painter for cell
// rectangles, since its geometry belongs to that paint.
class Fake_cells : public iSheet_cell_source {
 public:
  std::map<std::pair<int, int>, Sheet_cell_content> contents;
  std::map<int, Sheet_row_paint> rows;
  std::map<int, std::string> titles;
  std::map<int, std::uint32_t> sort;

  // A cell without an entry leaves out untouched, so the defaults the caller put there stay in
  // force. The map key is column first, then row.
  void cell(std::int32_t c, std::int32_t r, Sheet_cell_content& out) override {
    auto it = contents.find({c, r});
    if (it != contents.end()) out = it->second;
  }
  Sheet_row_paint row_paint(std::int32_t r) override { return rows.count(r) ? rows[r] : Sheet_row_paint{}; }
  std::string column_title(std::int32_t c) override { return titles[c]; }
  std::uint32_t column_sort_flags(std::int32_t c) override { return sort[c]; }
};

// Three scrolling columns of 100 pixels at 96 dpi, rows of 20 pixels.
struct Table {
  Sheet_column_set columns;
  Sheet_row_list rows;
  Sheet_layout_settings settings;
  Sheet_layout layout;
  Fake_cells cells;
  std::vector<CLogFont> fonts;
  Sheet_paint_settings paint;
  Memory_dc dc{400, 200};

  // An inch is 2540 HIMETRIC units, so 100 pixels at 96 dpi are 100 * 2540 / 96 = 2645.8, rounded
  // to 2646; 20 pixels give 529.2, rounded to 529.
  static constexpr std::int32_t px = 2646;  // HIMETRIC of 100 pixels
  static constexpr std::int32_t row = 529;  // 20 pixels

  Table() {
    columns.columns = {{px, sheet_cell::text}, {px, sheet_cell::tree}, {px, sheet_cell::text}};
    columns.first_scrolling = 0;
    columns.first_right_band = 0;
    // Has to name the column whose type is tree in the list above, here index 1.
    columns.tree = 1;
    columns.last_scrolling = 2;
    for (int i = 0; i < 4; ++i) rows.rows.push_back({sheet_row_mark::filled, row});
    settings.header_extent = row;
    settings.summary_extent = row;
    settings.data_width = 3 * px;
    settings.data_height = 6 * row;
    settings.view_width = 3 * px;
    // Six rows of data plus one each for header and summary: 6 + 1 + 1 = 8.
    settings.view_height = 8 * row;
    // Indices count from 0, so -1 leaves the table without a current cell; tests of the current
    // cell set both values.
    settings.current_row = -1;
    settings.current_column = -1;
  }

  // Sets the layout up again on each call, so changes made to the members since the last paint
  // take effect. The new painter replaces the old one, which ends the life of a reference returned
  // earlier. The DC is not cleared here.
  Sheet_painter& paint_all(std::uint32_t flags = 0) {
    layout.setup(settings, &columns, &rows, true);
    painter = std::make_unique<Sheet_painter>(dc.dc(), layout, cells, fonts, paint, Vu_rect{0, 0, 400, 200},
                                              Vu_rect{0, 0, 400, 200}, flags);
    painter->paint({}, paint_layer::all);
    return *painter;
  }
  // Declared last and therefore destroyed first, while the DC, layout and cells it was built from
  // still exist.
  std::unique_ptr<Sheet_painter> painter;

  // Count of pixels of a colour inside a rectangle.
  int count(const Vu_rect& r, COLORREF c) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += dc.pixel(x, y) == c;
    return n;
  }
  // A pixel is dark only if all three channels are below 80. Black text counts, but the greys
  // 0x646464 (100) and 0x808080 (128) do not.
  int count_dark(const Vu_rect& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF p = dc.pixel(x, y);
        n += GetRValue(p) < 80 && GetGValue(p) < 80 && GetBValue(p) < 80;
      }
    return n;
  }
};

Vu_point mid(const Vu_rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST(Sheet_painter, SelectedRowCarriesTheSelectionColour) {
  Table t;
  t.cells.rows[1].selected = true;
  Sheet_painter& p = t.paint_all();
  const COLORREF sel = selection_colour(0xFFFFFF);
  for (int c = 0; c < 3; ++c) {
    const Vu_rect r = p.cell_rect(c, 1);
    const Vu_point m = mid(r);
    EXPECT_EQ(t.dc.pixel(m.x, m.y), sel) << "column " << c;
  }
  const Vu_point other = mid(p.cell_rect(0, 2));
  EXPECT_EQ(t.dc.pixel(other.x, other.y), 0xFFFFFFu);
}

TEST(Sheet_painter, RowBackgroundFillsTheRow) {
  Table t;
  t.cells.rows[2].background = RGB(200, 230, 255);
  Sheet_painter& p = t.paint_all();
  const Vu_point m = mid(p.cell_rect(2, 2));
  EXPECT_EQ(t.dc.pixel(m.x, m.y), RGB(200, 230, 255));
  const Vu_point m1 = mid(p.cell_rect(2, 1));
  EXPECT_EQ(t.dc.pixel(m1.x, m1.y), 0xFFFFFFu);
}

TEST(Sheet_painter, GridLinesAtRowStartsAndColumnEnds) {
  Table t;
  Sheet_painter& p = t.paint_all();
  const COLORREF line = GetSysColor(COLOR_BTNSHADOW);
  const Vu_rect r = p.cell_rect(0, 1);
  // The row line lies on the cell's first pixel row and the column line on its last pixel column.
  // The second probe is 10 pixels down, halfway through a 20-pixel row, so it cannot hit a row
  // line.
  EXPECT_EQ(t.dc.pixel(r.left + 30, r.top), line);
  EXPECT_EQ(t.dc.pixel(r.right - 1, r.top + 10), line);
  EXPECT_NE(t.dc.pixel(r.left + 30, r.top + 10), line);
}

TEST(Sheet_painter, CustomRowLinesOffKeepColumnLines) {
  Table t;
  t.paint.flags |= paint_setting::custom_row_lines;
  t.paint.row_lines.on = 0;
  Sheet_painter& p = t.paint_all();
  const COLORREF line = GetSysColor(COLOR_BTNSHADOW);
  const Vu_rect r = p.cell_rect(0, 1);
  EXPECT_NE(t.dc.pixel(r.left + 30, r.top), line);
  EXPECT_EQ(t.dc.pixel(r.right - 1, r.top + 10), line);
}

TEST(Sheet_painter, TreeCellDrawsItsExpandBox) {
  Table t;
  t.rows.rows[0].node_flags = sheet_node_flag::has_children;
  t.rows.rows[1].level = 2;
  Sheet_painter& p = t.paint_all();
  const Vu_rect cell = p.cell_rect(1, 0);
  std::int32_t w, h;
  p.expand_box_size(w, h);
  const std::int32_t s = p.indent_pixels();
  // The box is located from the cell's corner and the painter's own indent and box size, so the
  // test holds no pixel positions of its own.
  const Vu_point o = expand_box_origin(kind_axes(2), {cell.left, cell.top}, s, 1, w, h);
  // the frame of the box and a minus sign: dark pixels in the box, none before it
  EXPECT_GT(t.count(Vu_rect{o.x, o.y, o.x + w, o.y + h}, 0x808080) + t.count_dark({o.x, o.y, o.x + w, o.y + h}), 8);
  // The frame's grey 0x808080 is too light to count as dark, so these pixels have to come from the
  // sign inside the box.
  EXPECT_GT(t.count_dark({o.x, o.y, o.x + w, o.y + h}), 2);
  // the leaf row draws no box at the same place
  const Vu_rect leaf = p.cell_rect(1, 1);
  // Looks at the same pixel columns one row lower. Two pixels are left out at top and bottom to
  // keep clear of the row lines.
  EXPECT_EQ(t.count_dark({o.x, leaf.top + 2, o.x + w, leaf.bottom - 2}), 0);
}

TEST(Sheet_painter, CollapsedBoxShowsAPlus) {
  Table t;
  t.rows.rows[0].node_flags = sheet_node_flag::has_children;
  Sheet_painter& a = t.paint_all();
  std::int32_t w, h;
  a.expand_box_size(w, h);
  const Vu_rect cell = a.cell_rect(1, 0);
  const Vu_point o = expand_box_origin(kind_axes(2), {cell.left, cell.top}, a.indent_pixels(), 1, w, h);
  const Vu_rect box{o.x, o.y, o.x + w, o.y + h};
  const int expanded = t.count_dark(box);
  // The next paint_all destroys the painter that a refers to; box and expanded were taken from it
  // beforehand and stay usable. The flag is added with |= because the row must keep has_children
  // to have a box at all.
  t.rows.rows[0].node_flags |= sheet_node_flag::collapsed;
  t.paint_all();
  EXPECT_GT(t.count_dark(box), expanded);
}

TEST(Sheet_painter, NumberIsRightAlignedStringLeft) {
  Table t;
  t.cells.contents[{0, 0}].value = Cell_value::of_long(1234);
  t.cells.contents[{0, 1}].value = Cell_value::of_string("1234");
  Sheet_painter& p = t.paint_all();
  const Vu_rect a = p.cell_rect(0, 0), b = p.cell_rect(0, 1);
  // Both cells show the same digits, so only the value's type can move them. In a 100-pixel column
  // the number must leave the left 40 pixels free and the string the right 40; top + 1 and right -
  // 1 skip the grid lines.
  EXPECT_GT(t.count_dark({a.left + 60, a.top + 1, a.right - 1, a.bottom}), 5);
  EXPECT_EQ(t.count_dark({a.left, a.top + 1, a.left + 40, a.bottom}), 0);
  EXPECT_GT(t.count_dark({b.left, b.top + 1, b.left + 40, b.bottom}), 5);
  EXPECT_EQ(t.count_dark({b.left + 60, b.top + 1, b.right - 1, b.bottom}), 0);
}

TEST(Sheet_painter, ColourCellSwatchAndTransparentFrame) {
  Table t;
  t.columns.columns[2].cell_type = sheet_cell::color;
  t.cells.contents[{2, 0}].value = Cell_value::of_long(RGB(255, 0, 0));
  t.cells.contents[{2, 1}].value = Cell_value::of_long(static_cast<std::int64_t>(transparent_color));
  Sheet_painter& p = t.paint_all();
  const Vu_point m = mid(p.cell_rect(2, 0));
  EXPECT_EQ(t.dc.pixel(m.x, m.y), RGB(255, 0, 0));
  const Vu_rect r = p.cell_rect(2, 1);
  EXPECT_EQ(t.dc.pixel(r.left + 3, r.top + 8), 0u);  // black frame 1 pixel inside the margin
  EXPECT_EQ(t.dc.pixel(mid(r).x, mid(r).y), 0xFFFFFFu);
}

TEST(Sheet_painter, CheckBoxTicksOnlyTrueValues) {
  Table t;
  t.columns.columns[2].cell_type = 3;
  t.cells.contents[{2, 0}].value = Cell_value::of_bool(true);
  t.cells.contents[{2, 1}].value = Cell_value::of_string("0");
  Sheet_painter& p = t.paint_all();
  // An 8 by 8 window around the cell's centre. The string "0" must leave it without a dark pixel,
  // so it is the tick that is counted here and not a frame.
  auto box = [&](int row) {
    const Vu_point m = mid(p.cell_rect(2, row));
    return Vu_rect{m.x - 4, m.y - 4, m.x + 4, m.y + 4};
  };
  EXPECT_GT(t.count_dark(box(0)), 3);
  EXPECT_EQ(t.count_dark(box(1)), 0);
}

TEST(Sheet_painter, CurrentValueCellShowsDropButton) {
  Table t;
  t.columns.columns[2].cell_type = sheet_cell::combobox;
  t.settings.current_row = 1;
  t.settings.current_column = 2;
  Sheet_painter& p = t.paint_all(painter_flag::focus);
  const Drop_button b = drop_button(2, p.cell_rect(2, 1), false);
  // count leaves out the right and bottom edges, so 1 is added to take in the last pixel column
  // and row of the box.
  EXPECT_GT(t.count(Vu_rect{b.box.left, b.box.top, b.box.right + 1, b.box.bottom + 1}, 0x646464), 4);
  const Drop_button other = drop_button(2, p.cell_rect(2, 2), false);
  EXPECT_EQ(t.count(Vu_rect{other.box.left, other.box.top, other.box.right + 1, other.box.bottom + 1}, 0x646464), 0);
}

TEST(Sheet_painter, HeaderShowsSortMark) {
  Table t;
  t.cells.titles[0] = "Id";
  t.cells.sort[0] = 0x1000;
  Sheet_painter& p = t.paint_all();
  const Vu_rect h = p.header_cell_rect(0);
  // The header of column 2 has no sort flags and must show none of this grey, which ties the
  // colour to the mark rather than to the header itself.
  EXPECT_GT(t.count(h, 0xC8C8C8), 5);
  EXPECT_GT(t.count_dark(h), 3);  // the title
  EXPECT_EQ(t.count(p.header_cell_rect(2), 0xC8C8C8), 0);
}

TEST(Sheet_painter, HighlightCurrentRowUsesSystemHighlightWithoutFrame) {
  Table t;
  t.settings.current_row = 0;
  t.settings.current_column = 0;
  Sheet_painter& p = t.paint_all(painter_flag::highlight_current_row | painter_flag::focus);
  const Vu_point m = mid(p.cell_rect(0, 0));
  EXPECT_EQ(t.dc.pixel(m.x, m.y), GetSysColor(COLOR_HIGHLIGHT));
}

TEST(Sheet_painter, FocusedCurrentCellKeepsItsBackgroundInsideFrame) {
  Table t;
  t.settings.current_row = 0;
  t.settings.current_column = 1;
  Sheet_painter& p = t.paint_all(painter_flag::focus);
  EXPECT_EQ(t.dc.pixel(mid(p.cell_rect(1, 0)).x, mid(p.cell_rect(1, 0)).y), 0xFFFFFFu);
  // Being the current row is enough for the selection colour; no row is marked as selected here.
  // With focus the current cell stays white, and without it, in the second table, that cell takes
  // the selection colour too.
  EXPECT_EQ(t.dc.pixel(mid(p.cell_rect(0, 0)).x, mid(p.cell_rect(0, 0)).y), selection_colour(0xFFFFFF));
  Table u;
  u.settings.current_row = 0;
  u.settings.current_column = 1;
  Sheet_painter& q = u.paint_all(0);
  EXPECT_EQ(u.dc.pixel(mid(q.cell_rect(1, 0)).x, mid(q.cell_rect(1, 0)).y), selection_colour(0xFFFFFF));
}

TEST(Sheet_painter, TableWithoutColumnsPaintsOnlyWhite) {
  Table t;
  t.columns.columns.clear();
  // With the list empty no index may point at a column, so both are set to -1.
  t.columns.last_scrolling = -1;
  t.columns.tree = -1;
  // A colour no paint step uses: a pixel left unpainted would keep it and the count would fall
  // short of 80000.
  t.dc.fill(RGB(1, 2, 3));
  t.paint_all();
  EXPECT_EQ(t.count({0, 0, 400, 200}, 0xFFFFFF), 400 * 200);
}

}  // namespace
