// Pixels of group headlines and ribbons painted into a memory DC.
#include <gtest/gtest.h>

#include <map>

#include "spreadsheet/paint/win/sheet_painter.h"
#include "support/window_pixels.h"

namespace {

// Paints a table of two groups, each with a headline row and a ribbon beside its rows, into a
// memory DC and checks the colours that result. Grouped_cells answers the painter's questions
// about grouping, attributes, texts and pictures from maps, and Grouped_table combines it with the
// columns, rows and settings of the layout. A test alters these members, calls paint_all and
// probes pixels inside the cell rectangles of the painter it gets back. The row flags in
// Grouped_table and the keys in Grouped_cells describe the same five rows and have to agree.
constexpr std::int32_t px = 2646;         // HIMETRIC of 100 pixels at 96 dpi
// One inch is 2540 units, so 20 * 2540 / 96 = 529.2 is rounded to 529, and 100 pixels give 2645.8,
// rounded to 2646.
constexpr std::int32_t row_extent = 529;  // 20 pixels

// Rows: 0 headline A, 1-2 data of A, 3 headline B, 4 data of B.
class Grouped_cells : public iSheet_cell_source {
public:
  std::map<int, Row_grouping> grouping;
  std::map<int, Group_attributes> attributes;
  std::map<std::pair<int, int>, std::string> texts;
  // Keyed by column, unlike the grouping and the attributes, which are keyed by row.
  std::map<int, std::int32_t> ribbon_level;
  Sheet_grouping_settings settings;

  Grouped_cells() {
    settings.grouping_active = true;
    settings.show_headlines = true;
    settings.levels = 1;
    // Each row has a key of one value. Rows with equal keys form a group, and a headline carries
    // the same key as the data rows below it.
    const auto key = [](const char* k) { return Row_grouping{{Cell_value::of_string(k)}, {1}}; };
    grouping = {{0, key("A")}, {1, key("A")}, {2, key("A")}, {3, key("B")}, {4, key("B")}};
  }
  void cell(std::int32_t c, std::int32_t r, Sheet_cell_content& out) override {
    auto it = texts.find({c, r});
    if (it != texts.end()) out.value = Cell_value::of_string(it->second);
  }
  bool grouping_settings(Sheet_grouping_settings& out) override {
    out = settings;
    return true;
  }
  // Returns false and leaves out alone for a row that has no key.
  bool row_grouping(std::int32_t r, Row_grouping& out) override {
    auto it = grouping.find(r);
    if (it == grouping.end()) return false;
    out = it->second;
    return true;
  }
  // Only id 63, the ribbon level, has an answer; other ids and columns without a level give 0.
  // count is asked first so that the lookup with [] does not add an entry.
  std::int32_t column_long(std::int32_t c, std::int32_t id) override {
    return id == 63 && ribbon_level.count(c) ? ribbon_level[c] : 0;
  }
  // Hands out a pointer into the map, or null for a row without attributes. Adding other entries
  // does not move it; erasing this one would end it.
  const Group_attributes* group_attributes(std::int32_t r) override {
    auto it = attributes.find(r);
    return it == attributes.end() ? nullptr : &it->second;
  }
  std::map<std::int64_t, Cell_bitmap> pictures;
  const Cell_bitmap* picture(std::int64_t n) override {
    auto it = pictures.find(n);
    return it == pictures.end() ? nullptr : &it->second;
  }
};

struct Grouped_table {
  Sheet_column_set columns;
  Sheet_row_list rows;
  Sheet_layout_settings settings;
  Sheet_layout layout;
  Grouped_cells cells;
  std::vector<CLogFont> fonts;
  Sheet_paint_settings paint;
  Memory_dc dc{400, 400};
  // As the last member it is destroyed first, before the DC, layout and cells it was built from.
  std::unique_ptr<Sheet_painter> painter;

  // Both band colours have a channel well above 100 (green 180, red 200), so dark_pixels does not
  // count the fill as text.
  static constexpr COLORREF a_colour = RGB(40, 180, 60);
  static constexpr COLORREF b_colour = RGB(200, 60, 40);

  // Columns: a ribbon of 50 pixels, then two text columns of 100.
  Grouped_table() {
    columns.columns = {{px / 2, Cell_type::ribbon}, {px, Cell_type::text}, {px, Cell_type::text}};
    // Marks the column in which the headline's label is written; a test clears it to show that the
    // label then disappears.
    columns.columns[1].group_name_displayed = true;
    columns.first_scrolling = 0;
    columns.first_right_band = 0;
    columns.tree = -1;
    columns.last_scrolling = 2;
    cells.ribbon_level[0] = 1;
    for (int i = 0; i < 5; ++i) {
      Sheet_row r{sheet_row_mark::filled, row_extent};
      // The headline flags sit on rows 0 and 3, the rows where the keys in Grouped_cells change
      // from one group to the next.
      if (i == 0 || i == 3) r.node_flags = sheet_node_flag::group_row;
      rows.rows.push_back(r);
    }
    settings.header_extent = row_extent;
    // Half a column plus two whole ones: 1323 + 2 * 2646 = 6615, which is 5 * 2646 / 2.
    settings.data_width = 5 * px / 2;
    settings.data_height = 7 * row_extent;
    settings.view_width = 5 * px / 2;
    settings.view_height = 8 * row_extent;
    // Attributes are stored at the headline rows only. The data rows have none of their own, and
    // the ribbon beside them still shows the colour of their headline.
    cells.attributes[0].back_color = a_colour;
    cells.attributes[0].label = "A";
    cells.attributes[3].back_color = b_colour;
    cells.attributes[3].label = "B";
  }

  // Sets up the layout from the current members and puts a new painter in place of the old, so
  // references from an earlier call must not be used afterwards. What is already in the DC stays
  // until it is painted over.
  Sheet_painter& paint_all(Painter_flag flags = Painter_flag::none) {
    layout.setup(settings, &columns, &rows, true);
    painter = std::make_unique<Sheet_painter>(dc.dc(), layout, cells, fonts, paint, Vu_rect{0, 0, 400, 400},
                                              Vu_rect{0, 0, 400, 400}, flags);
    painter->paint({}, Paint_layer::all);
    return *painter;
  }

  int count(const Vu_rect& r, COLORREF c) const { return pixel_test::count(dc, r, c); }
};

Vu_point mid(const Vu_rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Pixels of texts and lines: every channel below 100.
int dark_pixels(const Grouped_table& t, const Vu_rect& r) { return pixel_test::count_dark(t.dc, r, 100); }

TEST(Group_painting, HeadlineRowShowsItsBandColourAcrossTheRow) {
  Grouped_table t;
  t.cells.texts[{1, 0}] = "must not show";
  Sheet_painter& p = t.paint_all();
  for (int c = 1; c < 3; ++c) {
    const Vu_rect r = p.cell_rect(c, 0);
    // Probes 5 pixels in from the corners, away from the lines at the cell's edges.
    EXPECT_EQ(t.dc.pixel(r.left + 5, r.top + 5), Grouped_table::a_colour) << "column " << c;
    EXPECT_EQ(t.dc.pixel(r.right - 5, r.bottom - 5), Grouped_table::a_colour) << "column " << c;
    const Vu_rect b = p.cell_rect(c, 3);
    EXPECT_EQ(t.dc.pixel(b.left + 5, b.top + 5), Grouped_table::b_colour) << "column " << c;
  }
  // data rows keep their own background
  const Vu_point d = mid(p.cell_rect(2, 1));
  EXPECT_EQ(t.dc.pixel(d.x, d.y), 0xFFFFFFu);
  // the fill reaches 5 pixels back into the group's own ribbon
  const Vu_rect rib = p.cell_rect(0, 0);
  EXPECT_EQ(t.dc.pixel(rib.right - 3, rib.top + 10), Grouped_table::a_colour);
}

TEST(Group_painting, HeadlineLabelDrawnInTheNameColumn) {
  Grouped_table t;
  // Four wide letters leave plenty of dark pixels, so the limit of 10 does not hang on the font.
  t.cells.attributes[0].label = "MMMM";
  Sheet_painter& p = t.paint_all();
  // the label sits in the name column, after the label offset
  const Vu_rect name = p.cell_rect(1, 0);
  const int dark = dark_pixels(t, name);
  EXPECT_GT(dark, 10);
}

TEST(Group_painting, NoLabelWithoutGroupNameColumn) {
  Grouped_table t;
  t.columns.columns[1].group_name_displayed = false;
  t.cells.attributes[0].label = "MMMM";
  Sheet_painter& p = t.paint_all();
  const Vu_rect name = p.cell_rect(1, 0);
  const int dark = dark_pixels(t, name);
  EXPECT_EQ(dark, 0);
  // Without a name column only the label goes; the band is still filled.
  EXPECT_EQ(t.dc.pixel(name.left + 5, name.top + 5), Grouped_table::a_colour);
}

TEST(Group_painting, RibbonDrawsItsGroupsColourInTheRibbonColumn) {
  Grouped_table t;
  Sheet_painter& p = t.paint_all();
  // The ribbon covers the headline row as well, so group A runs over rows 0 to 2 and group B over
  // rows 3 and 4.
  for (int r = 0; r < 3; ++r) {
    const Vu_point m = mid(p.cell_rect(0, r));
    EXPECT_EQ(t.dc.pixel(m.x, m.y), Grouped_table::a_colour) << "row " << r;
  }
  for (int r = 3; r < 5; ++r) {
    const Vu_point m = mid(p.cell_rect(0, r));
    EXPECT_EQ(t.dc.pixel(m.x, m.y), Grouped_table::b_colour) << "row " << r;
  }
}

TEST(Group_painting, WithoutGroupingTheRowsDrawNormally) {
  Grouped_table t;
  // Row flags, keys and attributes all stay in place, so this one setting decides whether
  // headlines and ribbons are drawn.
  t.cells.settings.grouping_active = false;
  Sheet_painter& p = t.paint_all();
  const Vu_point h = mid(p.cell_rect(2, 0));
  EXPECT_EQ(t.dc.pixel(h.x, h.y), 0xFFFFFFu);
  const Vu_point r = mid(p.cell_rect(0, 1));
  EXPECT_EQ(t.dc.pixel(r.x, r.y), 0xFFFFFFu);
}

// The parameter holds option bits that are added to label_shown: none for the turned label,
// label_horizontal for the other.
class Ribbon_label : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(Ribbon_label, DrawnWhenHeadlinesAreOff) {
  Grouped_table t;
  // The ribbon shows a label of its own only while headlines are off.
  t.cells.settings.show_headlines = false;
  t.cells.attributes[0].options = group_option::label_shown | GetParam();
  t.cells.attributes[0].label = "WWWWWW";
  Sheet_painter& p = t.paint_all();
  // headline rows are drawn as rows; the ribbon carries a turned label
  const Vu_point h = mid(p.cell_rect(2, 0));
  EXPECT_EQ(t.dc.pixel(h.x, h.y), 0xFFFFFFu);
  // Joins the ribbon cells of rows 0 to 2 into one rectangle of about 50 by 60 pixels, because the
  // label is laid out over the group and not in a single cell.
  Vu_rect band = p.cell_rect(0, 0);
  band.bottom = p.cell_rect(0, 2).bottom;
  const int dark = pixel_test::count_dark(t.dc, band, 30);
  EXPECT_GT(dark, 10);
  // The letters may cover part of the band, but more than half of it must keep the group's colour.
  EXPECT_GT(t.count(band, Grouped_table::a_colour), band.width() * band.height() / 2);
}
// turned (the default) and horizontal
INSTANTIATE_TEST_SUITE_P(Group_painting, Ribbon_label, ::testing::Values(0u, group_option::label_horizontal));

TEST(Group_painting, HeadlineCellsAfterTheLabelAreDrawnOverTheBand) {
  Grouped_table t;
  // With the label gone, the text of column 2 is the only thing that can leave dark pixels in the
  // headline row.
  t.cells.attributes[0].label.clear();
  t.cells.texts[{2, 0}] = "MMMM";
  Sheet_painter& p = t.paint_all();
  const Vu_rect r = p.cell_rect(2, 0);
  EXPECT_GT(dark_pixels(t, r), 10);
  EXPECT_EQ(t.dc.pixel(r.right - 5, r.top + 5), Grouped_table::a_colour);
  EXPECT_EQ(dark_pixels(t, p.cell_rect(1, 0)), 0);
}

TEST(Group_painting, RibbonClosesItsGroupWithItsBorderPen) {
  Grouped_table t;
  constexpr COLORREF blue = RGB(0, 0, 255);
  t.cells.attributes[0].border_line_color = blue;
  Sheet_painter& p = t.paint_all();
  const Vu_rect last = p.cell_rect(0, 2);
  const int x = (last.left + last.right) / 2;
  // The line lies on the last pixel row of row 2, the last row of group A.
  EXPECT_EQ(t.dc.pixel(x, last.bottom - 1), blue);
  // group B has no visible border: its end is not drawn blue
  const Vu_rect b = p.cell_rect(0, 4);
  EXPECT_NE(t.dc.pixel(x, b.bottom - 1), blue);
}

TEST(Group_painting, TreeOnHeadlinesWritesTheLabelAsATreeCell) {
  Grouped_table t;
  t.cells.settings.show_tree_on_headlines = true;
  // the text label would need a group-name column; the tree cell does not
  t.columns.columns[1].group_name_displayed = false;
  t.cells.attributes[0].label = "MMMM";
  Sheet_painter& p = t.paint_all();
  EXPECT_GT(dark_pixels(t, p.cell_rect(1, 0)), 10);
  // The fill still runs on into the next column, so the tree cell replaces the label and not the
  // band.
  EXPECT_EQ(t.dc.pixel(p.cell_rect(2, 0).right - 5, p.cell_rect(2, 0).top + 5), Grouped_table::a_colour);
}

// The label's tree cell shows the default group icon and the expand icon on
// screen, also outside a group-name column, and neither on paper.
TEST(Group_painting, TreeOnHeadlinesShowsIconsOnScreenOnly) {
  constexpr COLORREF blue = RGB(0, 0, 255);
  // Each pass builds a new table, so the paper pass cannot find pixels left over from the screen
  // pass.
  for (const bool paper : {false, true}) {
    Grouped_table t;
    t.cells.settings.show_tree_on_headlines = true;
    t.columns.columns[1].group_name_displayed = false;
    Cell_bitmap icon;
    icon.width = icon.height = 4;
    // Bitmap pixels put red in the high byte, while a COLORREF keeps red in the low one. 0x0000FF
    // is therefore blue here and equals RGB(0, 0, 255), which as a number is 0xFF0000.
    icon.pixels.assign(16, 0x0000FF);  // 0x00RRGGBB
    t.cells.pictures[default_group_icon] = icon;
    t.rows.rows[3].node_flags |= sheet_node_flag::has_children | sheet_node_flag::collapsed;
    t.cells.attributes[3].label.clear();  // only the icon draws in that cell
    Sheet_painter& p = t.paint_all(paper ? Painter_flag::paper : Painter_flag::none);
    // row 0 has no children: the group icon; row 3 has: the expand icon's frame
    EXPECT_EQ(t.count(p.cell_rect(1, 0), blue) > 0, !paper) << paper;
    EXPECT_EQ(t.count(p.cell_rect(1, 3), 0x808080) > 3, !paper) << paper;
    // Where a row has children the expand icon takes the place of the group icon, so no blue
    // appears on either medium.
    EXPECT_EQ(t.count(p.cell_rect(1, 3), blue), 0) << paper;
  }
}

class Group_painting_kinds : public ::testing::TestWithParam<std::int16_t> {};

TEST_P(Group_painting_kinds, HeadlineAndRibbonColoursInEveryOrientation) {
  Grouped_table t;
  // In the quarter turns rows run across the DC and columns down it, so the probes rely on
  // cell_rect and never on fixed positions.
  t.settings.kind = GetParam();
  // room for the columns and the rows along either axis
  t.settings.data_width = t.settings.data_height = 3 * px;
  t.settings.view_width = t.settings.view_height = 3 * px + row_extent;
  Sheet_painter& p = t.paint_all();
  for (int r = 0; r < 5; ++r) {
    const Vu_rect cell = p.cell_rect(0, r);
    // A cell with an empty rectangle has no centre pixel to test.
    if (cell.is_empty()) continue;
    const Vu_point m = mid(cell);
    EXPECT_EQ(t.dc.pixel(m.x, m.y), r < 3 ? Grouped_table::a_colour : Grouped_table::b_colour) << "row " << r;
  }
  for (int c = 1; c < 3; ++c) {
    const Vu_point m = mid(p.cell_rect(c, 3));
    EXPECT_EQ(t.dc.pixel(m.x, m.y), Grouped_table::b_colour) << "column " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(Group_painting, Group_painting_kinds,
                         ::testing::Values(sheet_kind::normal, sheet_kind::half_turn, sheet_kind::quarter_turn,
                                           sheet_kind::three_quarter_turn));

TEST(Group_painting, HeadlineWithoutAttributesIsNotFilled) {
  Grouped_table t;
  // Without the entry at row 3 the whole group B loses its colour: the headline stays white, and
  // so does the ribbon beside data row 4.
  t.cells.attributes.erase(3);
  Sheet_painter& p = t.paint_all();
  const Vu_point m = mid(p.cell_rect(2, 3));
  EXPECT_EQ(t.dc.pixel(m.x, m.y), 0xFFFFFFu);
  const Vu_point rib = mid(p.cell_rect(0, 4));
  EXPECT_EQ(t.dc.pixel(rib.x, rib.y), 0xFFFFFFu);
}

}  // namespace

namespace {

TEST(Group_painting, ARibbonShowsItsGroupsPictureFromTheProject) {
  Grouped_table t;
  t.cells.settings.show_headlines = false;
  Cell_bitmap blue;
  blue.width = blue.height = 4;
  blue.pixels.assign(16, 0x0000FF);  // 0x00RRGGBB
  t.cells.pictures[9] = blue;
  // The reference stays bound to the map's entry, so the number changed through it further down
  // reaches the next paint.
  Group_attributes& a = t.cells.attributes[0];
  a.picture_id = 9;
  a.options |= group_option::picture_shown | group_option::picture_in_band | 0x30000;  // at the top, filling the band
  Sheet_painter& p = t.paint_all();
  const Vu_rect ribbon = p.cell_rect(0, 1);
  // The picture is only 4 by 4 pixels, so covering more than half of a cell of about 50 by 20
  // shows that it was stretched.
  EXPECT_GT(t.count(ribbon, RGB(0, 0, 255)), ribbon.width() * ribbon.height() / 2);
  // the other group has no picture
  EXPECT_EQ(t.count(p.cell_rect(0, 4), RGB(0, 0, 255)), 0);
  // a number the project has no picture of draws none
  a.picture_id = 10;
  // Clears the blue of the first paint, so that blue found afterwards could only come from the
  // second one.
  t.dc.fill(0xFFFFFF);
  t.paint_all();
  EXPECT_EQ(t.count(ribbon, RGB(0, 0, 255)), 0);
}

}  // namespace
