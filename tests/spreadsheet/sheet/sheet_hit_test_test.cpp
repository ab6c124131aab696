#include <gtest/gtest.h>

#include "support/sheet_fixture.h"
#include "spreadsheet/sheet/sheet_layout.h"

namespace {

using sheet_test::View;

struct Hit {
  Vu_point device;
  std::uint32_t code;
  Sheet_cell_ref cell;
  std::uint32_t zone;
  std::uint32_t flags;
};

void check(const View& v, const Hit& h, std::uint32_t options = 0) {
  std::uint32_t zone = 0xDEAD, flags = 0;
  Sheet_cell_ref cell{7, 7};
  Vu_rect rect;
  const auto code = v.layout.hit_test(h.device, zone, cell, rect, options, &flags);
  EXPECT_EQ(code, h.code) << "at " << h.device.x << "," << h.device.y;
  EXPECT_EQ(cell, h.cell) << "at " << h.device.x << "," << h.device.y;
  EXPECT_EQ(zone, h.zone) << "at " << h.device.x << "," << h.device.y;
  EXPECT_EQ(flags, h.flags) << "at " << h.device.x << "," << h.device.y;
}

// Kind 2: header y 0..50, rows of 45 px from 50, data rows to 350, summary
// to 390; columns x 0..100 (frozen), 100..300, 300..600 (grip), 600..700
// (stretched), 700..800 (docked).
TEST(SheetHitTest, ZonesCellsHeadersAndGrips) {
  const Hit cases[] = {
      // cells
      {{200, 72}, 1, {1, 0}, 0x1100, 0},
      {{450, 160}, 1, {2, 2}, 0x1100, 0},
      {{297, 93}, 48, {1, 0}, 0x1100, 0},  // corner of a column end and a row end
      {{200, 93}, 1, {1, 0}, 0x1100, 0},   // row end alone in the data columns
      // header over the data columns
      {{200, 25}, 2, {1, 0}, 0x101000, 0},
      {{295, 25}, 32, {1, 0}, 0x101000, 0},
      {{595, 25}, 32, {2, 0}, 0x101000, 0},
      {{585, 25}, 2, {2, 0}, 0x101000, 0},   // the wide grip does not count as the column's own end
      {{695, 25}, 64, {4, 0}, 0x101000, 0},  // last scrolling column: the docked column's grip
      {{105, 25}, 32, {0, 0}, 0x101000, 0},  // at the data start: the last frozen column
      // header over the bands
      {{50, 25}, 2, {0, 0}, 0x110000, 0},
      {{95, 25}, 32, {0, 0}, 0x110000, 0},
      {{750, 25}, 2, {4, 0}, 0x100010, 0},
      {{705, 25}, 64, {4, 0}, 0x100010, 0},
      {{795, 25}, 0, {4, 0}, 0x100010, 0},  // no column after the last
      // frozen and docked cells
      {{50, 72}, 1, {0, 0}, 0x10100, 0},
      {{5, 93}, 48, {0, 0}, 0x10100, 0},
      {{750, 72}, 1, {4, 0}, 0x110, 0},
      {{795, 93}, 48, {4, 0}, 0x110, 0},
      // summary band
      {{200, 370}, 0, {1, -1}, 0x1001, 4},
      {{50, 370}, 0, {0, -1}, 0x10001, 4},
      {{750, 370}, 0, {-1, -1}, 0x11, 4},
      // below the last stored row: the last row
      {{200, 320}, 1, {1, 4}, 0x1100, 1},
      // boundaries belong to the earlier band
      {{200, 50}, 2, {1, 0}, 0x101000, 0},
      {{200, 51}, 1, {1, 0}, 0x1100, 0},
      {{200, 350}, 1, {1, 4}, 0x1100, 1},
      {{200, 351}, 0, {1, -1}, 0x1001, 4},
      // outside
      {{850, 100}, 0, {-1, -1}, 0x100, 0},
      {{200, 395}, 0, {-1, -1}, 0x1000, 0},
  };
  View v;
  for (const auto& h : cases) check(v, h);
}

TEST(SheetHitTest, RowGripOnTheTreeColumnOfTheFrozenBand) {
  View v;
  v.columns.tree = 0;
  v.build();
  check(v, {{5, 93}, 16, {0, 0}, 0x10100, 0});
}

TEST(SheetHitTest, LockedColumnsAnswerHeader) {
  View v;
  v.columns.columns[1].resizing_locked = true;
  v.columns.columns[4].resizing_locked = true;
  v.build();
  check(v, {{295, 25}, 2, {1, 0}, 0x101000, 0});
  check(v, {{695, 25}, 2, {4, 0}, 0x101000, 0});
  check(v, {{705, 25}, 2, {4, 0}, 0x100010, 0});
}

TEST(SheetHitTest, CurrentCellButtonsByCellType) {
  struct Case {
    Cell_type type;
    std::uint32_t code;
  };
  const Case cases[] = {
      {Cell_type::combobox, 4096},        {Cell_type::date, 8192},       {Cell_type::dictionary_box, 0x4000},
      {Cell_type::color, 0x800000},       {Cell_type::pattern, 0x20000}, {Cell_type::sline, 0x40000},
      {Cell_type::windows_line, 0x80000}, {Cell_type::bitmap, 0x100000}, {Cell_type::font, 0x200000},
      {Cell_type::text, 0x400000},        {Cell_type::icon, 0x400000},   {Cell_type::graphics, 1},
  };
  for (const auto& k : cases) {
    View v;
    v.columns.columns[2].cell_type = k.type;
    v.settings.current_column = 2;
    v.settings.current_row = 1;
    v.build();
    check(v, {{450, 117}, k.code, {2, 1}, 0x1100, 0});
    check(v, {{305, 117}, k.code, {2, 1}, 0x1100, 0});  // anywhere in the cell
    check(v, {{450, 162}, 1u, {2, 2}, 0x1100, 0});      // not the current row
  }
}

// 0x10000 is the table's code for a graphics container: no point of the
// sheet itself may answer it, whatever the type of the current cell.
TEST(SheetHitTest, NoCellAnswersTheGraphicsContainerCode) {
  EXPECT_NE(sheet_hit::color_button, sheet_hit::graphics_container);
  // near the end of a frozen cell, inside a data cell, near the end of a docked cell
  const struct {
    std::int32_t column;
    Vu_point point;
  } places[] = {{0, {88, 117}}, {2, {450, 117}}, {4, {788, 117}}};
  for (std::int32_t type = 0; type <= 22; ++type) {
    for (const auto& place : places) {
      View v;
      v.columns.columns[place.column].cell_type = static_cast<Cell_type>(type);
      v.settings.current_column = place.column;
      v.settings.current_row = 1;
      v.build();
      std::uint32_t zone = 0;
      Sheet_cell_ref cell;
      Vu_rect rect;
      const auto code = v.layout.hit_test(place.point, zone, cell, rect, 0, nullptr);
      EXPECT_NE(code, sheet_hit::graphics_container) << "type " << type << " column " << place.column;
      EXPECT_EQ(code == sheet_hit::color_button, static_cast<Cell_type>(type) == Cell_type::color) << "type " << type;
    }
  }
}

// Docked cells: the button only near the cell's end, and there a type
// without a button answers nothing.
TEST(SheetHitTest, ButtonsOfDockedCellsOnlyNearTheirEnd) {
  struct Case {
    Cell_type type;
    std::int32_t x;
    std::uint32_t code;
  };
  const Case cases[] = {
      {Cell_type::combobox, 788, 4096}, {Cell_type::combobox, 750, 1}, {Cell_type::date, 788, 8192},
      {Cell_type::date, 750, 1},        {Cell_type::graphics, 788, 0}, {Cell_type::graphics, 750, 1},
  };
  for (const auto& k : cases) {
    View v;
    v.columns.columns[4].cell_type = k.type;
    v.settings.current_column = 4;
    v.settings.current_row = 1;
    v.build();
    check(v, {{k.x, 117}, k.code, {4, 1}, 0x110, 0});
  }
}

// The band boundaries in the turned kinds: a point exactly on the end of the
// header belongs to the header, one on the end of the data rows to the rows.
TEST(SheetHitTest, BandBoundariesInTheTurnedKinds) {
  struct Case {
    std::int16_t kind;
    Hit hit;
  };
  const Case cases[] = {
      // half turn: rows run upward from y 340, columns leftward from x 700
      {3, {{600, 340}, 2, {1, 0}, 0x101000, 0}},
      {3, {{600, 339}, 1, {1, 0}, 0x1100, 0}},
      {3, {{600, 40}, 1, {1, 4}, 0x1100, 1}},
      {3, {{600, 39}, 0, {1, -1}, 0x1001, 4}},
      // quarter turn: rows run leftward from x 340, columns downward from y 100
      {4, {{340, 200}, 2, {1, 0}, 0x101000, 0}},
      {4, {{339, 200}, 1, {1, 0}, 0x1100, 0}},
      {4, {{40, 200}, 1, {1, 4}, 0x1100, 1}},
      {4, {{39, 200}, 0, {1, -1}, 0x1001, 4}},
      // three-quarter turn: rows run rightward from x 50, columns upward from y 700
      {5, {{50, 600}, 2, {1, 0}, 0x101000, 0}},
      {5, {{51, 600}, 1, {1, 0}, 0x1100, 0}},
      {5, {{350, 600}, 1, {1, 4}, 0x1100, 1}},
      {5, {{351, 600}, 0, {1, -1}, 0x1001, 4}},
  };
  for (const auto& k : cases) {
    View v(k.kind);
    check(v, k.hit);
  }
}

// Grips are measured in device pixels, so they keep their width at any zoom
// and in every kind.
TEST(SheetHitTest, ColumnGripsInEveryKind) {
  struct Case {
    std::int16_t kind;
    Vu_point header_near_column_1_end, header_in_column_1;
  };
  const Case cases[] = {
      {2, {295, 25}, {200, 25}},
      {3, {505, 365}, {600, 365}},
      {4, {365, 295}, {365, 200}},
      {5, {25, 505}, {25, 600}},
  };
  for (const auto& k : cases) {
    View v(k.kind);
    check(v, {k.header_near_column_1_end, 32, {1, 0}, 0x101000, 0});
    check(v, {k.header_in_column_1, 2, {1, 0}, 0x101000, 0});
  }
}

TEST(SheetHitTest, ButtonsOfFrozenCellsOnlyNearTheirEnd) {
  View v;
  v.columns.columns[0].cell_type = Cell_type::combobox;
  v.settings.current_column = 0;
  v.settings.current_row = 1;
  v.build();
  check(v, {{50, 117}, 1, {0, 1}, 0x10100, 0});
  check(v, {{88, 117}, 4096, {0, 1}, 0x10100, 0});
}

TEST(SheetHitTest, NumberingCellsAndPerRowCellTypes) {
  View v;
  v.columns.columns[2].cell_type = Cell_type::numbering;
  v.build();
  check(v, {{450, 117}, 1, {2, 1}, 0x1100, 0});
  v.settings.numbering_cells_active = 1;
  v.build();
  check(v, {{450, 117}, 0x8000, {2, 1}, 0x1100, 0});

  View p;
  p.columns.columns[2].flags = column_flag_per_row_types;
  p.rows.cell_types = {{}, {Cell_type::automatic, Cell_type::automatic, Cell_type::combobox}};
  p.settings.current_column = 2;
  p.settings.current_row = 1;
  p.build();
  EXPECT_EQ(p.layout.cell_type_at(2, 1), Cell_type::combobox);
  EXPECT_EQ(p.layout.cell_type_at(2, 0), Cell_type::text);
  check(p, {{450, 117}, 4096, {2, 1}, 0x1100, 0});
  p.columns.columns[2].flags = 0;  // without the flag the column's type holds
  p.build();
  check(p, {{450, 117}, 0x400000, {2, 1}, 0x1100, 0});
}

// Column 1 is a TREE column; at 10 HIMETRIC per pixel the indent is 44 px,
// the box 23 px, so a level-1 box starts 8 px in and is hit from 2 to 37 px.
TEST(SheetHitTest, ExpandBoxesOfTreeNodes) {
  struct Case {
    std::uint32_t node_flags;
    std::int32_t level;
    std::int32_t distance;  // from the cell's start edge
    std::uint32_t options;
    std::uint32_t code;
  };
  const Case cases[] = {
      {0x20 | 0x100, 1, 20, 0, 256},
      {0x20, 1, 20, 0, 512},
      {0x20 | 0x100, 1, 2, 0, 256},
      {0x20 | 0x100, 1, 1, 0, 1},
      {0x20 | 0x100, 1, 37, 0, 256},
      {0x20 | 0x100, 1, 38, 0, 1},
      {0x100, 1, 20, 0, 1},  // no children: no box
      {0x20 | 0x100, 2, 60, 0, 256},
      {0x20 | 0x100, 2, 20, 0, 1},
      {0x20 | 0x100, 2, 60, sheet_hit_option::level_one_boxes, 1},
      {0x20 | 0x100, 2, 20, sheet_hit_option::level_one_boxes, 256},
  };
  for (const auto& k : cases) {
    for (const std::int16_t kind : {sheet_kind::normal, sheet_kind::half_turn}) {
      View v(kind);
      v.rows.rows[0].node_flags = k.node_flags;
      v.rows.rows[0].level = k.level;
      v.build();
      const Vu_rect cell = v.cell_rect(1, 0);
      const std::int32_t y = (cell.top + cell.bottom) / 2;
      // In the half turn the column starts at its right edge.
      const std::int32_t x = kind == sheet_kind::normal ? cell.left + k.distance : cell.right - k.distance;
      std::uint32_t zone = 0;
      Sheet_cell_ref ref;
      Vu_rect rect;
      EXPECT_EQ(v.layout.hit_test({x, y}, zone, ref, rect, k.options, nullptr), k.code)
          << "kind " << kind << " flags " << k.node_flags << " level " << k.level << " distance " << k.distance;
    }
  }
}

TEST(SheetHitTest, CellMarks) {
  View v;
  v.rows.rows[2].node_flags = 0x20 | 0x100;
  v.rows.rows[2].level = 3;
  v.rows.rows[3].node_flags = 0x20 | 0x800;
  v.columns.columns[2].group_name_displayed = true;
  v.build();
  std::int32_t level = 0;
  // tree column, collapsed node below level 1, after no tree column, before the grip
  EXPECT_EQ(v.layout.cell_marks(1, 2, level, 0), 4u | 0x1000 | 0x4000 | 0x400 | 0x800 | 0x200);
  EXPECT_EQ(level, 3);
  EXPECT_EQ(v.layout.cell_marks(0, 0, level, 0), 1u | 0x800 | 0x200);
  EXPECT_EQ(v.layout.cell_marks(3, 1, level, 0), 1u | 0x400 | 0x800 | 0x100);
  // group rows show tree marks in group-name columns only with the option
  EXPECT_EQ(v.layout.cell_marks(2, 3, level, 0), 1u | 0x400 | 0x800 | 0x100);
  EXPECT_EQ(v.layout.cell_marks(2, 3, level, sheet_hit_option::group_name_tree), 1u | 0x2000 | 0x400 | 0x800 | 0x100);
  EXPECT_EQ(v.layout.cell_marks(2, 9, level, 0), 1u | 0x1000000);
  EXPECT_EQ(v.layout.cell_marks(2, -1, level, 0), 1u | 0x1000000);
}

TEST(SheetHitTest, TheFourKindsFindTheSameCells) {
  for (const std::int16_t kind :
       {sheet_kind::normal, sheet_kind::half_turn, sheet_kind::quarter_turn, sheet_kind::three_quarter_turn}) {
    View v(kind);
    for (int c = 0; c < 5; ++c) {
      for (int r = 0; r < 5; ++r) {
        const Vu_point p = sheet_test::centre(v.cell_rect(c, r));
        std::uint32_t zone = 0;
        Sheet_cell_ref ref;
        Vu_rect rect;
        EXPECT_EQ(v.layout.hit_test(p, zone, ref, rect, 0, nullptr), 1u) << "kind " << kind << " " << c << "," << r;
        EXPECT_EQ(ref, (Sheet_cell_ref{c, r})) << "kind " << kind;
      }
    }
  }
}

TEST(SheetHitTest, TheFourKindsFindTheSameCellsAtZoomAndADeviceOrigin) {
  for (const std::int16_t kind :
       {sheet_kind::normal, sheet_kind::half_turn, sheet_kind::quarter_turn, sheet_kind::three_quarter_turn}) {
    for (const std::int32_t zoom : {5000, 20000}) {
      View v(kind);
      v.settings.zoom = zoom;
      v.settings.device_origin_x = 13;
      v.settings.device_origin_y = 7;
      v.build();
      for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < 5; ++r) {
          const Vu_rect device = v.cell_rect(c, r);
          std::uint32_t zone = 0;
          Sheet_cell_ref ref;
          Vu_rect rect;
          v.layout.hit_test(sheet_test::centre(device), zone, ref, rect, 0, nullptr);
          EXPECT_EQ(ref, (Sheet_cell_ref{c, r})) << "kind " << kind << " zoom " << zoom;
          // the cell rectangle comes in content coordinates
          v.layout.rect_to_pixels(rect);
          EXPECT_EQ(normalized(rect), device) << "kind " << kind << " zoom " << zoom << " cell " << c << "," << r;
        }
      }
    }
  }
}

// Without columns the bands still count: the rows answer a plain cell of no
// column, the header the header, the summary nothing.
TEST(SheetHitTest, ViewWithoutColumnsFindsRowsButNoColumn) {
  View v;
  v.columns.columns.clear();
  v.build();
  const Hit cases[] = {
      {{200, 72}, 1, {-1, 0}, 0x1100, 0},   {{200, 160}, 1, {-1, 2}, 0x1100, 0},
      {{200, 320}, 1, {-1, 4}, 0x1100, 1},  // below the last row: the last row
      {{50, 72}, 1, {-1, 0}, 0x10100, 0},   // the frozen band, empty
      {{200, 25}, 2, {-1, 0}, 0x101000, 0}, {{200, 370}, 0, {-1, -1}, 0x1001, 4},
  };
  for (const auto& h : cases) check(v, h);
}

}  // namespace
