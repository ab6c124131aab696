// Pixels of a table painted into a memory DC.
#include "spreadsheet/paint/win/sheet_painter.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/vudure/super_lines.h"
#include "spreadsheet/paint/cell_bitmap_fixtures.h"
#include "support/window_pixels.h"

namespace {

// A cell source answered from plain maps: a test fills the entries it needs before painting, and
// what it leaves out comes back as a default or as "nothing there". The text width methods also
// record what the painter offers, so that a test can look at the calls as well as the pixels.
class Fake_cells : public iSheet_cell_source {
public:
  std::map<std::pair<int, int>, Sheet_cell_content> contents;
  std::map<int, Sheet_row_paint> rows;
  std::map<int, std::string> titles;
  std::map<int, std::uint32_t> sort;

  // Leaves out as the caller handed it in when the cell has no entry, so an unfilled cell paints
  // as whatever content the caller starts from.
  void cell(std::int32_t c, std::int32_t r, Sheet_cell_content& out) override {
    auto it = contents.find({c, r});
    if (it != contents.end()) out = it->second;
  }
  Sheet_row_paint row_paint(std::int32_t r) override { return rows.count(r) ? rows[r] : Sheet_row_paint{}; }
  // The lookup by operator[] adds a missing column to the map as an empty title; in the same way
  // column_sort_flags adds 0, which means unsorted.
  std::string column_title(std::int32_t c) override { return titles[c]; }
  std::uint32_t column_sort_flags(std::int32_t c) override { return sort[c]; }
  std::map<int, std::string> summaries;
  std::optional<std::string> summary_value(std::int32_t c) override {
    auto it = summaries.find(c);
    return it == summaries.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::map<int, Column_font_settings> fonts;  // level 0, normal rows
  // Answers for normal rows at level 0 alone. Any other level, a group row or a column without an
  // entry gives false and leaves out unchanged.
  bool column_font(std::int32_t c, std::int32_t level, bool group, Column_font_settings& out) override {
    auto it = fonts.find(c);
    if (it == fonts.end() || level != 0 || group) return false;
    out = it->second;
    return true;
  }
  std::int32_t ticket = 1;
  std::int32_t store_ticket() override { return ticket; }
  // the project's pictures by number, as stored bytes
  std::map<std::int64_t, std::vector<std::uint8_t>> bitmaps;
  std::map<std::int64_t, Cell_bitmap> decoded;
  // Decodes again on each call, into the map entry of that id. Map entries keep their address when
  // others are added, so the pointer stays valid, but a second call for the same id writes over
  // the picture it points to. An unknown id, or bytes that do not decode, gives nullptr.
  const Cell_bitmap* picture(std::int64_t id) override {
    auto it = bitmaps.find(id);
    if (it == bitmaps.end()) return nullptr;
    Cell_bitmap& out = decoded[id];
    return decode_cell_bitmap(it->second, out) ? &out : nullptr;
  }
  // row backgrounds as row font records
  std::map<int, Row_font_record> row_fonts;
  // The pointer leads into row_fonts and holds as long as the entry does. Without a record the
  // result is nullptr, and the row keeps its white background.
  const Row_font_record* row_font(std::int32_t r, std::uint32_t, std::int32_t, std::int32_t) override {
    auto it = row_fonts.find(r);
    return it == row_fonts.end() ? nullptr : &it->second;
  }
  std::map<int, Cell_type> written_types;
  void set_column_cell_type(std::int32_t c, Cell_type type) override { written_types[c] = type; }
  std::string search;
  std::int32_t search_row = -1;
  // A negative search_row stands for no search: the result is false, and text and row are not
  // written.
  bool search_state(std::string& text, std::int32_t& row) override {
    if (search_row < 0) return false;
    text = search;
    row = search_row;
    return true;
  }
  std::map<std::pair<int, int>, std::vector<std::string>> samples;
  std::vector<std::string> sample_values(std::int32_t c, std::int32_t r) override { return samples[{c, r}]; }
  // widths of the tracked column, the widest kept as the presenter keeps it
  std::map<int, int> offers;
  std::set<int> marked;
  int widest = 0;
  // A row is no longer asked for once its text has set a new widest; offer_text_width does the
  // marking.
  bool wants_text_width(std::int32_t r) override { return !marked.count(r); }
  void offer_text_width(std::int32_t r, std::int32_t w) override {
    offers[r] = w;
    // Strictly wider: a row that just equals the widest so far is not marked and will be measured
    // again. Offers of 30, 40 and 40 mark the first two rows and leave the third open.
    if (w > widest) {
      widest = w;
      marked.insert(r);
    }
  }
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
  // Larger than the table, which takes 300 x 160 pixels of it, so there is also an area to the
  // right and below that belongs to no cell.
  Memory_dc dc{400, 200};

  // HIMETRIC counts 2540 units to the inch, so 100 pixels at 96 dpi are 100 * 2540 / 96 = 2645.8,
  // rounded to 2646. The row height follows the same way: 20 pixels give 529.2, rounded to 529.
  static constexpr std::int32_t px = 2646;  // HIMETRIC of 100 pixels
  static constexpr std::int32_t row = 529;  // 20 pixels

  Table() {
    columns.columns = {{px, Cell_type::text}, {px, Cell_type::tree}, {px, Cell_type::text}};
    // The indices below refer to the three columns just set. A test that removes columns has to
    // reset them too, as TableWithoutColumnsPaintsOnlyWhite does.
    columns.first_scrolling = 0;
    columns.first_right_band = 0;
    columns.tree = 1;
    columns.last_scrolling = 2;
    for (int i = 0; i < 4; ++i) rows.rows.push_back({sheet_row_mark::filled, row});
    settings.header_extent = row;
    settings.summary_extent = row;
    settings.data_width = 3 * px;
    // Six rows of data height plus one for the header and one for the summary make the eight of
    // the view. With four rows filled, two row heights stay empty under the last one.
    settings.data_height = 6 * row;
    settings.view_width = 3 * px;
    settings.view_height = 8 * row;
    // -1 means no current cell, so neither selection colour nor frame nor drop-down button comes
    // in unless a test asks for it.
    settings.current_row = -1;
    settings.current_column = -1;
  }

  // Sets up the layout from the present settings and paints all layers without a batch. Call it
  // again after changing a member. The reference returned ends with the next call, which replaces
  // the painter; rectangles taken from it are values and may be kept.
  Sheet_painter& paint_all(Painter_flag flags = Painter_flag::none) {
    layout.setup(settings, &columns, &rows, true);
    painter = std::make_unique<Sheet_painter>(dc.dc(), layout, cells, fonts, paint, Vu_rect{0, 0, 400, 200},
                                              Vu_rect{0, 0, 400, 200}, flags);
    painter->paint({}, Paint_layer::all);
    return *painter;
  }
  // As the last member it is destroyed first, while the DC, the layout and the cells it was given
  // still exist.
  std::unique_ptr<Sheet_painter> painter;

  // Count of pixels of a colour inside a rectangle.
  int count(const Vu_rect& r, COLORREF c) const { return pixel_test::count(dc, r, c); }
  int count_dark(const Vu_rect& r) const { return pixel_test::count_dark(dc, r); }
};

// The middle of a cell is clear of the grid lines, which lie on its first pixel row and its last
// pixel column, so in an empty cell it shows the background.
Vu_point mid(const Vu_rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST(Sheet_painter, SelectedRowCarriesTheSelectionColour) {
  Table t;
  t.cells.rows[1].selected = true;
  Sheet_painter& p = t.paint_all();
  // The selection colour is worked out from the background it covers, here the white of an
  // ordinary cell.
  const COLORREF sel = selection_colour(0xFFFFFF);
  for (int c = 0; c < 3; ++c) {
    const Vu_rect r = p.cell_rect(c, 1);
    const Vu_point m = mid(r);
    EXPECT_EQ(t.dc.pixel(m.x, m.y), sel) << "column " << c;
  }
  // Row 2 is not selected and serves as the control: a painter that tinted the whole table would
  // pass the loop above.
  const Vu_point other = mid(p.cell_rect(0, 2));
  EXPECT_EQ(t.dc.pixel(other.x, other.y), 0xFFFFFFu);
}

TEST(Sheet_painter, RowBackgroundFillsTheRow) {
  Table t;
  // Row 1 gets no record, so row_font returns nullptr for it and it has to stay white.
  t.cells.row_fonts[2].background = RGB(200, 230, 255);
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
  // The row line is the cell's first pixel row and the column line its last pixel column. The
  // third point, 30 pixels in and 10 down, lies between them and must not have the line colour.
  EXPECT_EQ(t.dc.pixel(r.left + 30, r.top), line);
  EXPECT_EQ(t.dc.pixel(r.right - 1, r.top + 10), line);
  EXPECT_NE(t.dc.pixel(r.left + 30, r.top + 10), line);
  // after the last row one more line, at its end: not a second one above it
  const Vu_rect last = p.cell_rect(0, 3);
  EXPECT_EQ(t.dc.pixel(last.left + 30, last.top), line);
  EXPECT_EQ(t.dc.pixel(last.left + 30, last.bottom), line);
  EXPECT_NE(t.dc.pixel(last.left + 30, last.top - 1), line);
  EXPECT_NE(t.dc.pixel(last.left + 30, last.bottom + 1), line);
}

TEST(Sheet_painter, CustomRowLinesOffKeepColumnLines) {
  Table t;
  t.paint.flags |= paint_setting::custom_row_lines;
  // The flag makes the row_lines settings count, and on = 0 then switches the lines off. The
  // column line is checked as well, to show that the grid as a whole is still drawn.
  t.paint.row_lines.on = 0;
  Sheet_painter& p = t.paint_all();
  const COLORREF line = GetSysColor(COLOR_BTNSHADOW);
  const Vu_rect r = p.cell_rect(0, 1);
  EXPECT_NE(t.dc.pixel(r.left + 30, r.top), line);
  EXPECT_EQ(t.dc.pixel(r.right - 1, r.top + 10), line);
}

TEST(Sheet_painter, TreeCellDrawsItsExpandBox) {
  Table t;
  // Row 0 gets a box because it has children. Row 1 has none and is the leaf compared with it at
  // the end.
  t.rows.rows[0].node_flags = sheet_node_flag::has_children;
  t.rows.rows[1].level = 2;
  Sheet_painter& p = t.paint_all();
  const Vu_rect cell = p.cell_rect(1, 0);
  std::int32_t w, h;
  p.expand_box_size(w, h);
  const std::int32_t s = p.indent_pixels();
  // The place of the box is computed from the cell's corner, the indent and the box size, so the
  // test follows the font and dpi in use instead of fixed pixels.
  const Vu_point o = expand_box_origin(kind_axes(2), {cell.left, cell.top}, s, 1, w, h);
  // the frame of the box and a minus sign: dark pixels in the box, none before it
  EXPECT_GT(t.count(Vu_rect{o.x, o.y, o.x + w, o.y + h}, 0x808080) + t.count_dark({o.x, o.y, o.x + w, o.y + h}), 8);
  EXPECT_GT(t.count_dark({o.x, o.y, o.x + w, o.y + h}), 2);
  // the leaf row draws no box at the same place
  const Vu_rect leaf = p.cell_rect(1, 1);
  // The same columns of pixels one row further down. Two pixels are left off at the top and bottom
  // to keep the row lines out of the count.
  EXPECT_EQ(t.count_dark({o.x, leaf.top + 2, o.x + w, leaf.bottom - 2}), 0);
}

// The tracked column's texts are offered with the indent of their levels
// beyond the first; a row that set the widest is not measured again.
TEST(Sheet_painter, TrackedTreeColumnOffersItsTextWidths) {
  Table t;
  // With a text width w and an indent s the rows offer w, w + s, w + 2s and w. Rows 0 to 2 each
  // raise the widest and are marked; row 3 falls short of it and stays open.
  const int levels[] = {1, 2, 3, 1};
  for (int r = 0; r < 4; ++r) {
    t.rows.rows[static_cast<std::size_t>(r)].level = levels[r];
    t.cells.contents[{1, r}].value = Cell_value::of_string("Abc");
    // These texts are wider than the tracked column's. Had they been offered too, the widest would
    // not equal the offer of row 2.
    t.cells.contents[{0, r}].value = Cell_value::of_string("WWWWWWWWWW");
    t.cells.contents[{2, r}].value = Cell_value::of_string("WWWWWWWWWW");
  }
  t.paint.limit_icons = true;
  t.paint.tracked_column = 1;
  Sheet_painter& p = t.paint_all();
  const int s = p.indent_pixels();
  // An assertion, because the map lookups below would add missing rows as 0 and hide that nothing
  // was offered.
  ASSERT_EQ(t.cells.offers.size(), 4u);
  EXPECT_GT(t.cells.offers[0], 10);
  EXPECT_EQ(t.cells.offers[1], t.cells.offers[0] + s);
  EXPECT_EQ(t.cells.offers[2], t.cells.offers[0] + 2 * s);
  EXPECT_EQ(t.cells.offers[3], t.cells.offers[0]);
  EXPECT_EQ(t.cells.widest, t.cells.offers[2]);  // not the wider texts of the other columns
  // the rows that set the widest one after the other are done; the last is asked again
  t.cells.offers.clear();
  // The marks and the widest are kept from the first paint and just the offers were cleared, so
  // what arrives now comes from the rows still open.
  t.paint_all();
  EXPECT_EQ(t.cells.offers.size(), 1u);
  EXPECT_EQ(t.cells.offers.count(3), 1u);
}

TEST(Sheet_painter, TextWidthsAreOfferedOnlyWithLimitedIconsOnScreen) {
  // Each case breaks one of the three conditions and keeps the other two: icons not limited, no
  // tracked column, painting for paper.
  const struct {
    bool limit;
    std::int32_t tracked;
    Painter_flag flags;
  } cases[] = {{false, 1, Painter_flag::none}, {true, -1, Painter_flag::none}, {true, 1, Painter_flag::paper}};
  for (const auto& c : cases) {
    Table t;
    for (int r = 0; r < 4; ++r) t.cells.contents[{1, r}].value = Cell_value::of_string("Abc");
    t.paint.limit_icons = c.limit;
    t.paint.tracked_column = c.tracked;
    t.paint_all(c.flags);
    EXPECT_TRUE(t.cells.offers.empty()) << c.limit << " " << c.tracked;
  }
}

// With icons limited to flagged columns a tree cell without an icon keeps no
// room for one, unless its column asks for the room.
TEST(Sheet_painter, LimitedIconsMoveTheTreeTextToTheLevel) {
  // Paints one tree cell and returns the distance from the cell's left edge to its first dark
  // pixel, together with the indent. The row has no children, so no expand box comes before the
  // text. A cell without dark pixels gives -1.
  const auto text_start = [](bool limit, std::uint32_t column_flags) {
    Table t;
    t.paint.flags = paint_setting::tree_icons;
    t.paint.limit_icons = limit;
    t.columns.columns[1].flags = column_flags;
    t.cells.contents[{1, 1}].value = Cell_value::of_string("Abc");
    Sheet_painter& p = t.paint_all();
    const Vu_rect cell = p.cell_rect(1, 1);
    // Goes column by column from the left, so the first hit is the leftmost ink. The outermost
    // pixels are skipped to keep the grid lines out.
    for (int x = cell.left + 1; x < cell.right - 1; ++x)
      for (int y = cell.top + 1; y < cell.bottom - 1; ++y)
        if (pixel_test::dark(t.dc.pixel(x, y))) return std::pair{x - cell.left, p.indent_pixels()};
    return std::pair{-1, p.indent_pixels()};
  };
  const auto [room, s] = text_start(false, 0);
  // Rules out the -1 of an empty cell, with which the differences below would mean nothing.
  ASSERT_GT(room, 0);
  // What the icon's room takes up: the two calls differ in the last argument alone. If the offset
  // were 40 with an icon and 22 without, the limited column's text would have to start 18 pixels
  // further left.
  const int saved = tree_text_offset(s, 1, true, false, true) - tree_text_offset(s, 1, true, false, false);
  EXPECT_GT(saved, 0);
  EXPECT_EQ(text_start(true, 0).first, room - saved);
  // The column flag brings the room back although icons are limited, so the text starts where it
  // did at first.
  EXPECT_EQ(text_start(true, column_flag_icon_room).first, room);
}

TEST(Sheet_painter, CollapsedBoxShowsAPlus) {
  Table t;
  t.rows.rows[0].node_flags = sheet_node_flag::has_children;
  Sheet_painter& a = t.paint_all();
  std::int32_t w, h;
  a.expand_box_size(w, h);
  const Vu_rect cell = a.cell_rect(1, 0);
  const Vu_point o = expand_box_origin(kind_axes(2), {cell.left, cell.top}, a.indent_pixels(), 1, w, h);
  // Kept as a value, since the second paint_all destroys the painter behind a. Both counts then
  // look at the same pixels.
  const Vu_rect box{o.x, o.y, o.x + w, o.y + h};
  const int expanded = t.count_dark(box);
  t.rows.rows[0].node_flags |= sheet_node_flag::collapsed;
  t.paint_all();
  // The plus has the minus's stroke and an upright one as well, so the same box must hold more
  // dark pixels.
  EXPECT_GT(t.count_dark(box), expanded);
}

TEST(Sheet_painter, NumberIsRightAlignedStringLeft) {
  Table t;
  // The same digits in the same kind of column, so the side they stand on can come from the kind
  // of value alone.
  t.cells.contents[{0, 0}].value = Cell_value::of_long(1234);
  t.cells.contents[{0, 1}].value = Cell_value::of_string("1234");
  Sheet_painter& p = t.paint_all();
  const Vu_rect a = p.cell_rect(0, 0), b = p.cell_rect(0, 1);
  // The cell is 100 pixels wide. The number must leave ink in about the last 40 and none in the
  // first 40, the string the other way round. The last pixel is left out for the column line.
  EXPECT_GT(t.count_dark({a.left + 60, a.top + 1, a.right - 1, a.bottom}), 5);
  EXPECT_EQ(t.count_dark({a.left, a.top + 1, a.left + 40, a.bottom}), 0);
  EXPECT_GT(t.count_dark({b.left, b.top + 1, b.left + 40, b.bottom}), 5);
  EXPECT_EQ(t.count_dark({b.left + 60, b.top + 1, b.right - 1, b.bottom}), 0);
}

TEST(Sheet_painter, ColourCellSwatchAndTransparentFrame) {
  Table t;
  t.columns.columns[2].cell_type = Cell_type::color;
  t.cells.contents[{2, 0}].value = Cell_value::of_long(RGB(255, 0, 0));
  t.cells.contents[{2, 1}].value = Cell_value::of_long(static_cast<std::int64_t>(transparent_color));
  Sheet_painter& p = t.paint_all();
  const Vu_point m = mid(p.cell_rect(2, 0));
  EXPECT_EQ(t.dc.pixel(m.x, m.y), RGB(255, 0, 0));
  const Vu_rect r = p.cell_rect(2, 1);
  EXPECT_EQ(t.dc.pixel(r.left + 3, r.top + 8), 0u);  // black frame 1 pixel inside the margin
  // The middle stays white: a transparent colour gets a frame without a filling.
  EXPECT_EQ(t.dc.pixel(mid(r).x, mid(r).y), 0xFFFFFFu);
}

TEST(Sheet_painter, CheckBoxTicksOnlyTrueValues) {
  Table t;
  t.columns.columns[2].cell_type = Cell_type::check_box;
  t.cells.contents[{2, 0}].value = Cell_value::of_bool(true);
  // The text "0" counts as false, so a string is read for its value and is not true just for being
  // there.
  t.cells.contents[{2, 1}].value = Cell_value::of_string("0");
  Sheet_painter& p = t.paint_all();
  auto box = [&](int row) {
    const Vu_point m = mid(p.cell_rect(2, row));
    // The 8 x 8 pixels round the middle of the cell, where the tick goes. An unticked box must
    // leave no dark pixel here.
    return Vu_rect{m.x - 4, m.y - 4, m.x + 4, m.y + 4};
  };
  EXPECT_GT(t.count_dark(box(0)), 3);
  EXPECT_EQ(t.count_dark(box(1)), 0);
}

TEST(Sheet_painter, CurrentValueCellShowsDropButton) {
  Table t;
  t.columns.columns[2].cell_type = Cell_type::combobox;
  t.settings.current_row = 1;
  t.settings.current_column = 2;
  // The focus flag belongs to the setup: the button is looked for in the current cell of a focused
  // table.
  Sheet_painter& p = t.paint_all(Painter_flag::focus);
  const Drop_button b = drop_button(2, p.cell_rect(2, 1), false);
  // The box's right and bottom are counted in, hence the + 1 on a rectangle that ends before them.
  EXPECT_GT(t.count(Vu_rect{b.box.left, b.box.top, b.box.right + 1, b.box.bottom + 1}, 0x646464), 4);
  // The same column one row below, which is not current: a combobox column alone does not bring
  // the button.
  const Drop_button other = drop_button(2, p.cell_rect(2, 2), false);
  EXPECT_EQ(t.count(Vu_rect{other.box.left, other.box.top, other.box.right + 1, other.box.bottom + 1}, 0x646464), 0);
}

TEST(Sheet_painter, HeaderShowsSortMark) {
  Table t;
  t.cells.titles[0] = "Id";
  // 0x1000 gives the mark pointing up; with 0x2000 set as well it points down, as
  // DescendingSortMarkPointsDown shows. Column 2 has flags 0 and must show no mark.
  t.cells.sort[0] = 0x1000;
  Sheet_painter& p = t.paint_all();
  const Vu_rect h = p.header_cell_rect(0);
  EXPECT_GT(t.count(h, 0xC8C8C8), 5);
  EXPECT_GT(t.count_dark(h), 3);  // the title
  EXPECT_EQ(t.count(p.header_cell_rect(2), 0xC8C8C8), 0);
}

TEST(Sheet_painter, HighlightCurrentRowUsesSystemHighlightWithoutFrame) {
  Table t;
  t.settings.current_row = 0;
  t.settings.current_column = 0;
  Sheet_painter& p = t.paint_all(Painter_flag::highlight_current_row | Painter_flag::focus);
  const Vu_point m = mid(p.cell_rect(0, 0));
  // The current cell itself takes the system highlight here. Without highlight_current_row a
  // focused current cell keeps its own background, as the next test checks.
  EXPECT_EQ(t.dc.pixel(m.x, m.y), GetSysColor(COLOR_HIGHLIGHT));
}

TEST(Sheet_painter, FocusedCurrentCellKeepsItsBackgroundInsideFrame) {
  Table t;
  t.settings.current_row = 0;
  t.settings.current_column = 1;
  Sheet_painter& p = t.paint_all(Painter_flag::focus);
  EXPECT_EQ(t.dc.pixel(mid(p.cell_rect(1, 0)).x, mid(p.cell_rect(1, 0)).y), 0xFFFFFFu);
  // The other cells of the current row are tinted; the current cell stands out by staying white.
  EXPECT_EQ(t.dc.pixel(mid(p.cell_rect(0, 0)).x, mid(p.cell_rect(0, 0)).y), selection_colour(0xFFFFFF));
  Table u;
  u.settings.current_row = 0;
  u.settings.current_column = 1;
  // Without the focus the exception ends, and the current cell is tinted like the rest of its row.
  Sheet_painter& q = u.paint_all(Painter_flag::none);
  EXPECT_EQ(u.dc.pixel(mid(q.cell_rect(1, 0)).x, mid(q.cell_rect(1, 0)).y), selection_colour(0xFFFFFF));
}

TEST(Sheet_painter, TableWithoutColumnsPaintsOnlyWhite) {
  Table t;
  t.columns.columns.clear();
  // With no columns left, indices 2 and 1 would point past the end of the list, so both are set to
  // -1.
  t.columns.last_scrolling = -1;
  t.columns.tree = -1;
  // A colour that is neither white nor likely in a paint, so that white pixels prove painting. All
  // 80000 must change, including those outside the table's own extent.
  t.dc.fill(RGB(1, 2, 3));
  t.paint_all();
  EXPECT_EQ(t.count({0, 0, 400, 200}, 0xFFFFFF), 400 * 200);
}

TEST(Sheet_painter, BitmapCellStretchesItsPicture) {
  Table t;
  t.columns.columns[2].cell_type = Cell_type::bitmap;
  // 2 x 2: red, green / blue, white
  t.cells.bitmaps[7] = cell_bitmap_fixtures::packed_dib(2, 2, 24, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
  t.cells.contents[{2, 0}].value = Cell_value::of_long(7);
  t.cells.contents[{2, 1}].value = Cell_value::of_string("7");  // the number as text reads the same
  t.cells.contents[{2, 2}].value = Cell_value::of_long(8);      // the project has no bitmap 8
  Sheet_painter& p = t.paint_all();
  for (int row = 0; row < 2; ++row) {
    const Vu_rect c = p.cell_rect(2, row);
    // the picture fills the cell less 1 pixel at the start and 2 at the end
    const Vu_rect r{c.left + 1, c.top + 1, c.right - 2, c.bottom - 2};
    // A quarter in from each side is the middle of each of the four stretched pixels, away from
    // the seams where stretching may mix colours. The fourth is white like the background and
    // would prove nothing.
    const int qx = r.width() / 4, qy = r.height() / 4;
    EXPECT_EQ(t.dc.pixel(r.left + qx, r.top + qy), RGB(255, 0, 0)) << row;
    EXPECT_EQ(t.dc.pixel(r.right - 1 - qx, r.top + qy), RGB(0, 255, 0)) << row;
    EXPECT_EQ(t.dc.pixel(r.left + qx, r.bottom - 1 - qy), RGB(0, 0, 255)) << row;
  }
  const Vu_rect none = p.cell_rect(2, 2);
  // The rectangle starts 2 pixels in and ends 3 before the far side, so it is 5 smaller both ways.
  // Every pixel of it must be white: a missing picture draws no substitute.
  EXPECT_EQ(t.count({none.left + 2, none.top + 2, none.right - 3, none.bottom - 3}, 0xFFFFFF),
            (none.width() - 5) * (none.height() - 5));
}

TEST(Sheet_painter, NoneBitmapAndSuperLineAreTextWithoutButton) {
  for (Cell_type type : {Cell_type::bitmap, Cell_type::sline}) {
    Table t;
    t.columns.columns[2].cell_type = type;
    t.cells.contents[{2, 1}].value = Cell_value::of_string("<none>");
    t.settings.current_row = 1;
    t.settings.current_column = 2;
    // Current and focused, which gives a combobox cell its button, so the missing button is due to
    // the value.
    Sheet_painter& p = t.paint_all(Painter_flag::focus);
    const Vu_rect c = p.cell_rect(2, 1);
    EXPECT_GT(t.count_dark({c.left, c.top + 1, c.left + 50, c.bottom - 1}), 5) << static_cast<int>(type);
    const Drop_button b = drop_button(2, c, false);
    EXPECT_EQ(t.count(Vu_rect{b.box.left, b.box.top, b.box.right + 1, b.box.bottom + 1}, 0x646464), 0)
        << static_cast<int>(type);
  }
}

// The parts of the document's super-line manager by their ids: a line, and
// an end with a disc.
TEST(Sheet_painter, SuperLineDrawsTheDocumentsPartsAcrossTheMiddle) {
  constexpr COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  FigPartDef line;
  line.pattern_a = red;
  line.pattern_b = 2;  // 2 pixels wide, solid
  FigPartDef end;
  CFigDef disc;
  disc.set_word(fig_data::kind, fig_kind::disc);
  disc.set_word(fig_data::color, blue);
  disc.set_word(fig_data::size, 8);
  end.figures.push_back(disc);
  line.id = 40;
  end.id = 41;
  // The ids differ from the places in this list, so a lookup by place could not find the parts and
  // pass by accident.
  superlines.set_parts({line, end});
  Table t;
  t.columns.columns[2].cell_type = Cell_type::sline;
  t.cells.contents[{2, 0}].value = Cell_value::of_string("0;40;0");  // the line alone
  t.cells.contents[{2, 1}].value = Cell_value::of_string("0;40;41");  // with the disc at its end
  t.cells.contents[{2, 2}].value = Cell_value::of_string("0;1;2");   // places, not ids: no parts
  t.settings.current_row = 2;
  t.settings.current_column = 2;
  Sheet_painter& p = t.paint_all(Painter_flag::focus);
  // The manager is a global shared with other tests, so its parts are taken out as soon as the
  // painting is done; the checks below read just the DC.
  superlines.clear();
  const Vu_rect plain = p.cell_rect(2, 0);
  const int y = plain.top + (plain.bottom - plain.top) / 2;
  // The strip is width - 10 pixels long and four rows high. A line of one pixel could at most
  // equal that length, so exceeding it takes the second pixel of the pattern's width.
  EXPECT_GT(t.count({plain.left + 5, y - 2, plain.right - 5, y + 2}, red), plain.width() - 10);
  EXPECT_EQ(t.count({plain.left, plain.top, plain.right, y - 3}, red), 0);
  EXPECT_EQ(t.count(plain, blue), 0);
  const Vu_rect with_end = p.cell_rect(2, 1);
  // The disc belongs to the line's end, so its blue is looked for in the last 10 pixels of the
  // cell.
  EXPECT_GT(t.count({with_end.right - 10, with_end.top, with_end.right, with_end.bottom}, blue), 10);
  // no parts: a line of the framework's default pattern, no figures
  const Vu_rect none = p.cell_rect(2, 2);
  EXPECT_EQ(t.count(none, red), 0);
  EXPECT_EQ(t.count(none, blue), 0);
  // the current cell carries the drop-down button
  const Drop_button b = drop_button(2, none, false);
  EXPECT_GT(t.count(Vu_rect{b.box.left, b.box.top, b.box.right + 1, b.box.bottom + 1}, 0x646464), 4);
}

TEST(Sheet_painter, SampleCellWritesTheChildrensValues) {
  Table t;
  t.columns.columns[2].cell_type = Cell_type::sample;
  t.rows.rows[0].node_flags = sheet_node_flag::has_children;
  // The values come from sample_values and not from the cell's own content, which stays unset. Row
  // 1 gets an empty list there and must stay blank.
  t.cells.samples[{2, 0}] = {"Alpha", "Beta"};
  Sheet_painter& p = t.paint_all();
  const Vu_rect c = p.cell_rect(2, 0);
  EXPECT_GT(t.count_dark({c.left + 2, c.top + 2, c.left + 60, c.bottom - 2}), 20);
  const Vu_rect empty = p.cell_rect(2, 1);
  EXPECT_EQ(t.count_dark({empty.left + 1, empty.top + 1, empty.right - 1, empty.bottom - 1}), 0);
}

TEST(Sheet_painter, BoldColumnFontWritesWider) {
  Table t;
  t.cells.contents[{0, 0}].value = Cell_value::of_string("filliterr");
  t.cells.contents[{2, 0}].value = Cell_value::of_string("filliterr");
  // The setting is text, and "1" switches bold on. Columns 0 and 2 hold the same string, so the
  // font is the one difference between them.
  t.cells.fonts[2].bold = "1";
  Sheet_painter& p = t.paint_all();
  // columns of the cell with ink: wider glyphs or wider strokes (a
  // fixed-pitch face keeps its advances in bold)
  const auto inked_columns = [&](const Vu_rect& c) {
    int n = 0;
    for (int x = c.left; x < c.right - 1; ++x) {
      bool ink = false;
      for (int y = c.top + 1; y < c.bottom - 1 && !ink; ++y) {
        ink = pixel_test::dark(t.dc.pixel(x, y));
      }
      // Adds 1 for a column of pixels with any ink; the inner loop stops at the first dark pixel,
      // so the amount of ink does not count here.
      n += ink;
    }
    return n;
  };
  const int normal = inked_columns(p.cell_rect(0, 0)), bold = inked_columns(p.cell_rect(2, 0));
  EXPECT_GT(normal, 10);
  EXPECT_GT(bold, normal);
  EXPECT_GT(t.count_dark(p.cell_rect(2, 0)), t.count_dark(p.cell_rect(0, 0)));
}

TEST(Sheet_painter, TableFontTableOutlivesPaintsAndNewTickets) {
  Table t;
  t.cells.contents[{0, 0}].value = Cell_value::of_string("x");
  t.cells.fonts[0].bold = "1";
  // Lives outside the loop and is handed to each painter in turn, which paint_all could not show,
  // as it passes the table's own font list.
  Cell_font_table fonts;
  for (int paint = 0; paint < 50; ++paint) {
    t.cells.ticket = paint;
    t.layout.setup(t.settings, &t.columns, &t.rows, true);
    Sheet_painter p(t.dc.dc(), t.layout, t.cells, fonts, t.paint, Vu_rect{0, 0, 400, 200}, Vu_rect{0, 0, 400, 200},
                    Painter_flag::none);
    p.paint({}, Paint_layer::all);
    // The base font and the bold one. A painter that added its fonts anew on each paint would have
    // 4 entries at the second round and 100 at the last.
    ASSERT_EQ(fonts.fonts.size(), 2u) << paint;
  }
  EXPECT_EQ(fonts.fonts[1].weight, 700);
  // another zoom starts the table anew
  t.settings.zoom = 20000;
  t.layout.setup(t.settings, &t.columns, &t.rows, true);
  Sheet_painter p(t.dc.dc(), t.layout, t.cells, fonts, t.paint, Vu_rect{0, 0, 400, 200}, Vu_rect{0, 0, 400, 200},
                  Painter_flag::none);
  p.paint({}, Paint_layer::all);
  // Still two: appending the fonts of the new zoom to the old ones would have made four.
  ASSERT_EQ(fonts.fonts.size(), 2u);
  EXPECT_EQ(fonts.fonts[0].height, -22);
}

TEST(Sheet_painter, TypeToSearchHighlightsTheMatchedPartOfTheCurrentCell) {
  const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
  // One case with everything in place and two that each take away one condition: the flag, or the
  // found row being the current one.
  struct Case {
    Painter_flag flags;
    std::int32_t search_row;
    bool highlighted;
  };
  const Case cases[] = {
      {Painter_flag::type_to_search, 1, true},
      {Painter_flag::none, 1, false},            // no search going on
      {Painter_flag::type_to_search, 2, false},  // the found entry is not the current row
  };
  for (const Case& c : cases) {
    Table t;
    t.cells.contents[{0, 1}].value = Cell_value::of_string("Xabc");
    // The text is "Xabc". Of "ABx" the part "ab" is found from the second letter on, whatever its
    // case; the x does not follow there, so the c stays outside the highlight.
    t.cells.search = "ABx";
    t.cells.search_row = c.search_row;
    t.settings.current_row = 1;
    t.settings.current_column = 0;
    Sheet_painter& p = t.paint_all(c.flags);
    const Vu_rect r = p.cell_rect(0, 1);
    // The current row's own tint is another colour than the system highlight, so this counts the
    // matched part alone. The two pixels left off at the sides keep out the grid lines.
    const int n = t.count({r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, hl);
    if (c.highlighted) {
      EXPECT_GT(n, 20);
      // "ab" only: the highlight ends well before the end of the text
      int last = -1;
      for (int x = r.left; x < r.right; ++x)
        if (t.count({x, r.top + 2, x + 1, r.bottom - 2}, hl) > 0) last = x;
      EXPECT_LT(last - r.left, 40);
      EXPECT_GT(t.count_dark({r.left + 2, r.top + 2, r.left + 40, r.bottom - 2}), 5);  // X and c as usual
    } else {
      EXPECT_EQ(n, 0) << bits(c.flags) << " " << c.search_row;
    }
  }
}

TEST(Sheet_painter, NotEditableMarkOnlyWithTheLayoutSwitch) {
  for (bool shown : {true, false}) {
    Table t;
    t.cells.contents[{2, 1}].value = Cell_value::of_string("locked");
    t.cells.contents[{2, 1}].marks = cell_content_mark::not_editable;
    if (shown) t.paint.flags |= paint_setting::not_editable_marks;
    Sheet_painter& p = t.paint_all();
    const Vu_rect r = p.cell_rect(2, 1);
    // Compares the finding with the switch, so one line checks both rounds: more than 3 mark
    // pixels in the top right corner with it, not more than 3 without.
    EXPECT_EQ(t.count({r.right - 6, r.top, r.right, r.top + 6}, 0x646464) > 3, shown);
    EXPECT_EQ(t.count(p.cell_rect(2, 2), 0x646464), 0);
  }
}

TEST(Sheet_painter, ConditionalCirclesAndTextsInTheirIntervalColour) {
  Table t;
  t.columns.columns[2].cell_type = Cell_type::conditional_circle;
  t.columns.columns[0].cell_type = Cell_type::conditional_text;
  t.cells.contents[{2, 0}].value = Cell_value::of_long(5);
  t.cells.contents[{2, 0}].text_color = RGB(255, 0, 0);
  t.cells.contents[{2, 1}].value = Cell_value::of_long(50);  // in no interval: the text colour
  t.cells.contents[{0, 0}].value = Cell_value::of_string("Late");
  t.cells.contents[{0, 0}].text_color = RGB(0, 0, 255);
  Sheet_painter& p = t.paint_all();
  const Vu_rect red = p.cell_rect(2, 0), black = p.cell_rect(2, 1);
  const int d = p.indent_pixels();
  // The inner half of the circle's square, which starts 2 pixels into the cell. With d = 16 it
  // runs from 4 to 12 both ways; its corners are under 6 pixels from the centre and so inside the
  // radius of 8.
  const Vu_rect disc{red.left + 2 + d / 4, red.top + 2 + d / 4, red.left + 2 + 3 * d / 4, red.top + 2 + 3 * d / 4};
  EXPECT_GT(t.count(disc, RGB(255, 0, 0)), 4);
  const Vu_rect disc2{black.left + 2 + d / 4, black.top + 2 + d / 4, black.left + 2 + 3 * d / 4,
                      black.top + 2 + 3 * d / 4};
  EXPECT_GT(t.count(disc2, RGB(0, 0, 0)), 4);
  EXPECT_GT(t.count(p.cell_rect(0, 0), RGB(0, 0, 255)), 5);
}

TEST(Sheet_painter, SummaryBandShowsTheAccumulatedValue) {
  Table t;
  t.cells.summaries[1] = "12345";
  Sheet_painter& p = t.paint_all();
  const Vu_rect s = p.summary_cell_rect(1);
  // Stops when the summary band has no height, since the zero counts for the other columns would
  // then hold without showing anything.
  ASSERT_GT(s.height(), 5);
  EXPECT_GT(t.count_dark(s), 10);
  EXPECT_EQ(t.count_dark(p.summary_cell_rect(0)), 0);
  EXPECT_EQ(t.count_dark(p.summary_cell_rect(2)), 0);
}

TEST(Sheet_painter, DescendingSortMarkPointsDown) {
  Table t;
  t.cells.titles[0] = "Id";
  t.cells.titles[1] = "Id";
  t.cells.sort[0] = 0x1000;
  t.cells.sort[1] = 0x3000;
  Sheet_painter& p = t.paint_all();
  // grey pixels in the top and bottom halves of each mark's rows
  const auto halves = [&](const Vu_rect& h, int& top, int& bottom) {
    int first = -1, last = -1;
    for (int y = h.top; y < h.bottom; ++y)
      if (t.count({h.left, y, h.right, y + 1}, 0xC8C8C8) > 0) {
        if (first < 0) first = y;
        last = y;
      }
    ASSERT_GE(first, 0);
    // Rows 10 to 13 split at 12 into two and two. With an odd number the bottom half gets the
    // extra row: 10 to 14 also split at 12, into two and three.
    const int m = (first + last + 1) / 2;
    top = t.count({h.left, first, h.right, m}, 0xC8C8C8);
    bottom = t.count({h.left, m, h.right, last + 1}, 0xC8C8C8);
  };
  int up_top = 0, up_bottom = 0, down_top = 0, down_bottom = 0;
  halves(p.header_cell_rect(0), up_top, up_bottom);
  halves(p.header_cell_rect(1), down_top, down_bottom);
  EXPECT_LT(up_top, up_bottom);      // apex at the top
  EXPECT_GT(down_top, down_bottom);  // apex at the bottom
}

}  // namespace

namespace {

// A full paint leaves none of this colour, so after filling the DC with it the remaining pixels
// are those a batch did not touch.
constexpr COLORREF magenta = RGB(255, 0, 255);

void fill(Memory_dc& dc, const Vu_rect& r, COLORREF c) {
  // FillRect leaves out the right and bottom edge, as count does with its rectangles, so {10, 60,
  // 20, 70} gives exactly 100 pixels. The brush is made for this call and has to be deleted, or it
  // would stay allocated.
  RECT rc{r.left, r.top, r.right, r.bottom};
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc.dc(), &rc, b);
  DeleteObject(b);
}

// A painter over the table for a batch, its update rectangle the whole DC.
void paint_batch(Table& t, Update_content_commands* batch) {
  // The layout is set up again, as in paint_all, but the painter is a local one: t.painter and
  // references to it stay valid. The batch remains the caller's and is changed in place.
  t.layout.setup(t.settings, &t.columns, &t.rows, true);
  Sheet_painter p(t.dc.dc(), t.layout, t.cells, t.fonts, t.paint, Vu_rect{0, 0, 400, 200}, Vu_rect{0, 0, 400, 200},
                  Painter_flag::none);
  p.paint(batch, Paint_layer::all);
}

// A batch whose first command has the given code; the tests find that code again at the head of
// the list after painting.
std::unique_ptr<Update_content_commands> batch_of(std::uint32_t first_code) {
  return std::make_unique<Update_content_commands>(first_code, nullptr);
}

}  // namespace

TEST(Sheet_painter, ABatchsInvalidatesArePaintedAloneAndOtherCommandsStayInOrder) {
  Table t;
  t.cells.contents[{0, 1}].value = Cell_value::of_string("repainted");
  // A first full paint just to learn where the cell lies. The fill after it wipes out the result,
  // so any ink found later comes from the batch.
  const Vu_rect cell = t.paint_all().cell_rect(0, 1);
  t.dc.fill(magenta);
  auto batch = batch_of(4112);
  batch->add(std::make_unique<Invalidate_command>(cell, Paint_layer::all));
  batch->add(std::make_unique<Update_content_command>(0x10100005));  // the painter's family: dropped
  batch->add(std::make_unique<Update_content_command>(4101));
  batch->add(std::make_unique<Scrollbar_redraw_command>(101010, 1));  // another family: kept
  paint_batch(t, batch.get());
  // The painter takes out the commands it has carried out or owns. The others must keep their
  // order, because the batch is still to be used after painting.
  EXPECT_EQ(update_command_codes(*batch),
            (std::vector<std::uint32_t>{4112, 4101, update_command_kind::scrollbar_redraw}));
  // the cell is painted; nothing outside it
  EXPECT_EQ(t.count(cell, magenta), 0);
  EXPECT_GT(t.count_dark(cell), 5);
  // An exact count: a cell of 100 x 20 pixels would leave 80000 - 2000 = 78000 in magenta. One
  // pixel painted beyond the cell, or missed inside it, breaks it.
  EXPECT_EQ(t.count({0, 0, 400, 200}, magenta), 400 * 200 - cell.width() * cell.height());
}

TEST(Sheet_painter, SixRectanglesOfOneBatchBecomeOneWithAllLayers) {
  Table t;
  t.paint_all();
  t.dc.fill(magenta);
  auto batch = batch_of(4097);
  // Six squares of 2 x 2 pixels along the diagonal, all within the top left 7 x 7 and asking for
  // the background alone. Painted one by one they would leave nearly the whole DC magenta and draw
  // no grid lines.
  for (int i = 0; i < 6; ++i)
    batch->add(std::make_unique<Invalidate_command>(Vu_rect{i, i, i + 2, i + 2}, Paint_layer::background));
  paint_batch(t, batch.get());
  // the update rectangle, every layer: no magenta left, the grid lines drawn
  EXPECT_EQ(t.count({0, 0, 400, 200}, magenta), 0);
  EXPECT_GT(t.count({0, 0, 400, 200}, GetSysColor(COLOR_BTNSHADOW)), 100);
}

TEST(Sheet_painter, AScrollCommandMovesThePixelsAndPaintsNothingElse) {
  Table t;
  t.paint_all();
  // A marker of 10 x 10 pixels on the finished table, well below the header, to follow through the
  // scrolling.
  fill(t.dc, {10, 60, 20, 70}, magenta);
  auto batch = batch_of(4097);
  // Moves by 20 upwards, clipped at y = 20, where the header ends: what stood at y = 40 lands on
  // 20, and what stood at y = 21 would land on 1 and is cut off.
  batch->add(std::make_unique<Scroll_command>(0, -20, Vu_rect{0, 21, 400, 200}, Vu_rect{0, 20, 400, 200}));
  paint_batch(t, batch.get());
  EXPECT_EQ(t.count({10, 40, 20, 50}, magenta), 100);  // moved up by 20
  EXPECT_EQ(t.count({10, 60, 20, 70}, magenta), 0);
  // The marker exists once in the whole DC, so it was moved and not copied, and no repainting went
  // over it.
  EXPECT_EQ(t.count({0, 0, 400, 200}, magenta), 100);
  // the header above the clip did not move
  EXPECT_EQ(update_command_codes(*batch), (std::vector<std::uint32_t>{4097}));
}
