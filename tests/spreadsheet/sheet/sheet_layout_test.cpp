/*
 * Checks where the sheet layout puts columns, rows, header and summary on the device for the four
 * sheet kinds, and how zoom, offsets and mirroring change those places. Most tests build a View,
 * whose layout can be read at once, edit its settings, columns or rows, and call build() before
 * reading the layout again. Spans come back in layout units together with a band code, and
 * to_device_rect needs both to reach pixels. The expected numbers rest on ten layout units per
 * pixel at full zoom. The Sheet_zoom tests cover the conversion itself, including the screen
 * ratios that are shared by the whole program.
 */
#include "spreadsheet/sheet/sheet_layout.h"

#include <gtest/gtest.h>

#include "support/sheet_fixture.h"

namespace {

using sheet_test::View;

// A run of device pixels along one axis. In the table below start is the smaller edge even where
// the kind mirrors the axis, and neighbouring columns share an edge.
struct Span {
  std::int32_t start, end;
};

// Device intervals of the five columns and of rows 0 and 2 per kind.
struct Kind_case {
  std::int16_t kind;
  Span columns[5];
  // Rows are 45 pixels high, so row 2 lies 90 pixels from row 0: 50 + 90 = 140 where rows run
  // forward, 295 - 90 = 205 where they are mirrored.
  Span row0, row2;
};

// Column 1 covers layout units 0 to 2000, which is 200 pixels. Running forward it follows the 100
// pixel frozen column and takes 100 to 300. Mirrored, it is measured back from 600 + 100 = 700 and
// takes 500 to 700.
const Kind_case kind_cases[] = {
    {sheet_kind::normal, {{0, 100}, {100, 300}, {300, 600}, {600, 700}, {700, 800}}, {50, 95}, {140, 185}},
    {sheet_kind::half_turn, {{700, 800}, {500, 700}, {200, 500}, {100, 200}, {0, 100}}, {295, 340}, {205, 250}},
    {sheet_kind::quarter_turn, {{0, 100}, {100, 300}, {300, 600}, {600, 700}, {700, 800}}, {295, 340}, {205, 250}},
    {sheet_kind::three_quarter_turn, {{700, 800}, {500, 700}, {200, 500}, {100, 200}, {0, 100}}, {50, 95}, {140, 185}},
};

// In a transposed kind the columns run down the device and the rows across it, so the two spans
// trade axes. Column 1 of row 0 in a quarter turn is {295, 100, 340, 300}.
Vu_rect expected_cell(const Kind_case& k, int column, const Span& row) {
  const Span c = k.columns[column];
  return (k.kind & sheet_kind::transposed_bit) ? Vu_rect{row.start, c.start, row.end, c.end}
                                               : Vu_rect{c.start, row.start, c.end, row.end};
}

TEST(SheetLayout, CellsReachTheirDevicePlaceInEveryKind) {
  for (const auto& k : kind_cases) {
    View v(k.kind);
    for (int c = 0; c < 5; ++c) {
      EXPECT_EQ(v.cell_rect(c, 0), expected_cell(k, c, k.row0)) << "kind " << k.kind << " column " << c;
      EXPECT_EQ(v.cell_rect(c, 2), expected_cell(k, c, k.row2)) << "kind " << k.kind << " column " << c;
    }
  }
}

// At 200 % every place doubles; the device origin is added last, after any
// mirroring, so it moves the cells without turning them.
TEST(SheetLayout, CellsFollowZoomAndTheDeviceOriginInEveryKind) {
  for (const auto& k : kind_cases) {
    View v(k.kind);
    v.settings.zoom = 20000;
    v.settings.device_origin_x = 13;
    v.settings.device_origin_y = 7;
    v.build();
    for (int c = 0; c < 5; ++c) {
      for (const int row : {0, 2}) {
        // The origin is added after doubling, so it is not scaled itself: a left edge of 100
        // becomes 2 * 100 + 13 = 213, not 226.
        const Vu_rect e = expected_cell(k, c, row == 0 ? k.row0 : k.row2);
        EXPECT_EQ(v.cell_rect(c, row), (Vu_rect{2 * e.left + 13, 2 * e.top + 7, 2 * e.right + 13, 2 * e.bottom + 7}))
            << "kind " << k.kind << " column " << c << " row " << row;
      }
    }
  }
}

TEST(SheetLayout, AxesDirectionsAndMirroringPerKind) {
  struct Case {
    std::int16_t kind;
    Vu_point column_axis, row_axis, column_direction, row_direction;
    // Bit 1 mirrors device x and bit 2 mirrors device y, whichever of columns or rows lies on that
    // axis.
    std::uint32_t mirror;
    Vu_point mirror_extent, device_offset;
  };
  // A mirrored axis gets the scrolling area's length as its extent, 6000 / 10 = 600 for columns
  // and 3000 / 10 = 300 for rows; an unmirrored one keeps 0. The offset is the band that comes
  // first on the device: the frozen column (100) or header (50) when running forward, the right
  // band (100) or summary (40) when mirrored.
  const Case cases[] = {
      {2, {1, 0}, {0, 1}, {1, 0}, {0, 1}, 0, {0, 0}, {100, 50}},
      {3, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, 3, {600, 300}, {100, 40}},
      {4, {0, 1}, {1, 0}, {0, 1}, {-1, 0}, 1, {300, 0}, {40, 100}},
      {5, {0, 1}, {1, 0}, {0, -1}, {1, 0}, 2, {0, 600}, {50, 100}},
  };
  for (const auto& k : cases) {
    View v(k.kind);
    const auto& l = v.layout;
    EXPECT_EQ(l.column_axis, k.column_axis) << k.kind;
    EXPECT_EQ(l.row_axis, k.row_axis) << k.kind;
    EXPECT_EQ(l.column_direction, k.column_direction) << k.kind;
    EXPECT_EQ(l.row_direction, k.row_direction) << k.kind;
    EXPECT_EQ(l.mirror_flags & 3u, k.mirror) << k.kind;
    EXPECT_EQ(l.mirror_extent, k.mirror_extent) << k.kind;
    EXPECT_EQ(l.device_offset, k.device_offset) << k.kind;
  }
}

TEST(SheetLayout, AreasPerKind) {
  struct Case {
    std::int16_t kind;
    Vu_rect frame, data;
    std::int32_t stretch_end;
  };
  // C = 100, R = 200 to tell the offsets apart.
  const Case cases[] = {
      {2, {-1100, -700, 6900, 3200}, {-100, -200, 5900, 2800}, 5900},
      {3, {6900, 3200, -1100, -700}, {5900, 2800, -100, -200}, 5900},
      {4, {3200, -1100, -700, 6900}, {2800, -100, -200, 5900}, 5900},
      {5, {-700, 6900, 3200, -1100}, {-200, 5900, 2800, -100}, 5900},
  };
  for (const auto& k : cases) {
    View v(k.kind);
    v.settings.column_offset = 100;
    v.settings.row_offset = 200;
    v.build();
    EXPECT_EQ(v.layout.frame_area, k.frame) << k.kind;
    EXPECT_EQ(v.layout.data_area, k.data) << k.kind;
    EXPECT_EQ(v.layout.stretch_end, k.stretch_end) << k.kind;
    if (k.kind == sheet_kind::half_turn) {
      EXPECT_GT(v.layout.data_area.left, v.layout.data_area.right);
      EXPECT_GT(v.layout.data_area.top, v.layout.data_area.bottom);
    }
  }
}

TEST(SheetLayout, RectCornersPerKind) {
  const Vu_rect r{1, 2, 3, 4};
  struct Case {
    std::int16_t kind;
    Vu_point start, end;
  };
  // The start corner is where the first column and first row meet. In kind 4 rows run leftwards
  // and columns downwards, so it is the right top corner, {3, 2}.
  const Case cases[] = {{2, {1, 2}, {3, 4}}, {3, {3, 4}, {1, 2}}, {4, {3, 2}, {1, 4}}, {5, {1, 4}, {3, 2}}};
  for (const auto& k : cases) {
    View v(k.kind);
    Vu_point p;
    v.layout.get_rect_corner(p, r);
    EXPECT_EQ(p, k.start) << k.kind;
    Vu_rect built{};
    // Each call fills the two sides that meet in its corner, so it takes both, start and then end,
    // to complete the rectangle.
    v.layout.set_rect_corner(k.start, built);
    v.layout.orient_rect(k.end, built);
    EXPECT_EQ(built, r) << k.kind;
  }
}

TEST(SheetLayout, FirstScrollingColumnFollowsOriginPixelsOfTheColumnOffset) {
  View v;
  v.settings.column_offset = 3000;
  v.build();
  std::int32_t s = 0, e = 0;
  const auto code = v.layout.get_column_span(1, 1, s, e);
  Vu_rect r{s, 0, e, 0};
  // The span alone does not say which band it belongs to. The returned code tells to_device_rect
  // to add the frozen column's 100 pixels and the 300 origin pixels of the offset.
  v.layout.to_device_rect(r, code);
  EXPECT_EQ(r.left, 100 + 300);
}

TEST(SheetLayout, OriginPixelsIgnoreZoom) {
  View v;
  v.settings.zoom = 20000;
  v.settings.column_offset = 1000;
  v.build();
  EXPECT_EQ(v.layout.origin_pixels.x, 100);  // not 200
  // The frozen column does follow the zoom: its 1000 units are 200 pixels here, while the offset's
  // 1000 units stay at 100.
  EXPECT_EQ(v.layout.device_x(0), 100 + 200);
  EXPECT_EQ(v.layout.device_x(2000), 400 + 100 + 200);
}

TEST(SheetLayout, ZeroOrNegativeZoomReadsAsFullSize) {
  for (const std::int32_t zoom : {0, -5000}) {
    View v;
    v.settings.zoom = zoom;
    v.build();
    // Zoom counts hundredths of a percent, so 10000 is 100 %. The replacement is stored in the
    // layout, so later conversions never multiply by zero or flip the sign.
    EXPECT_EQ(v.layout.zoom, 10000);
  }
}

TEST(SheetZoom, ConversionsAtScreenRatios) {
  const Screen_ratios dpi96{himetric_ratio_for_dpi(96), himetric_ratio_for_dpi(96)};
  // A ratio is HIMETRIC per pixel times 10000: 2540 / 96 = 26.4583, cut to 264583. Cutting
  // matters, since 25400000 / 264583 is just above 96, while a ratio rounded up to 264584 would
  // turn an inch into 95 pixels.
  EXPECT_EQ(dpi96.x, 264583);
  struct Case {
    std::int32_t zoom, value, pixels;
  };
  const Case cases[] = {
      {10000, 2540, 96}, {10000, 1000, 37},  {10000, -1000, -37},  // truncated toward zero
      {15000, 449, 25},  {20000, 2540, 192}, {5000, 2540, 48},
  };
  for (const auto& k : cases) {
    Sheet_zoom z(dpi96);
    z.zoom = k.zoom;
    EXPECT_EQ(z.pixels_x(k.value), k.pixels) << k.zoom << " " << k.value;
    std::int32_t inout = k.value;
    // The to_ form overwrites its argument as well as returning the result, so the unscaled value
    // is gone afterwards.
    EXPECT_EQ(z.to_pixels_y(inout), k.pixels);
    EXPECT_EQ(inout, k.pixels);
  }
}

// Zoom rounds to nearest with halves away from zero; the ratio then
// truncates toward zero.
TEST(SheetZoom, ZoomRoundsHalvesAwayFromZeroAndTheRatioTruncates) {
  struct Case {
    std::int32_t ratio, zoom, value, pixels;
  };
  // Two steps are at work. With ratio 30000 and zoom 15000, 3 becomes 4.5, rounds to 5, and 5 / 3
  // truncates to 1. At zoom 1 the value 4999 gives 0.4999 and vanishes, while 5000 gives exactly
  // one half and rounds up to 1.
  const Case cases[] = {
      {10000, 15000, 1, 2},      {10000, 15000, -1, -2},  {10000, 5000, 3, 2},    {10000, 5000, -3, -2},
      {10000, 12500, 2, 3},      {10000, 1, 4999, 0},     {10000, 1, 5000, 1},    {10000, 1, -5000, -1},
      {30000, 10000, 10, 3},     {30000, 10000, -10, -3}, {30000, 15000, 3, 1},   {30000, 15000, -3, -1},
      {264583, 10000, 2540, 96}, {264583, 10000, 26, 0},  {264583, 10000, 27, 1}, {264583, 30000, 2540, 288},
  };
  for (const auto& k : cases) {
    Sheet_zoom z(Screen_ratios{k.ratio, k.ratio});
    z.zoom = k.zoom;
    EXPECT_EQ(z.pixels_x(k.value), k.pixels) << k.ratio << " " << k.zoom << " " << k.value;
    EXPECT_EQ(z.pixels_y(k.value), k.pixels) << k.ratio << " " << k.zoom << " " << k.value;
  }
  // scale_pair applies the zoom alone
  Sheet_zoom z(sheet_test::ten_per_pixel);
  z.zoom = 15000;
  std::int32_t a = 3, b = -3;
  z.scale_pair(a, b);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, -5);
}

// The screen's ratios are set once and never change while the program runs;
// a printer's layouts carry the printer's ratios themselves.
TEST(SheetZoom, ScreenRatiosStayWhileAnotherDeviceIsPainted) {
  const std::int32_t r96 = himetric_ratio_for_dpi(96), r600 = himetric_ratio_for_dpi(600);
  EXPECT_FALSE(setup_screen_density(0, r96));  // no ratio
  // The density outlives this test, so any other test in the same program that sets it has to use
  // 96 dots per inch too, or one of the two calls returns false.
  EXPECT_TRUE(setup_screen_density(r96, r96));
  EXPECT_TRUE(screen_density_set());
  const Screen_ratios screen = screen_ratios();
  EXPECT_EQ(screen.x, r96);
  EXPECT_TRUE(setup_screen_density(r96, r96));     // the same density again
  EXPECT_FALSE(setup_screen_density(r600, r600));  // another device does not replace it
  EXPECT_EQ(screen_ratios().x, screen.x);
  EXPECT_EQ(screen_ratios().y, screen.y);

  const Screen_ratios printer{himetric_ratio_for_dpi(600), himetric_ratio_for_dpi(600)};
  Sheet_column_set columns;
  columns.columns = {{2540}};
  Sheet_layout_settings s;
  s.view_width = s.data_width = 2540;
  Sheet_layout page(printer);
  page.setup(s, &columns, nullptr, true);  // a reset keeps the device's ratios
  EXPECT_EQ(page.ratio.x, printer.x);
  EXPECT_EQ(page.pixels_x(2540), 600);
  // A layout built without ratios picks up the screen's, so the same 2540 units give 96 pixels
  // here and 600 on the page.
  Sheet_layout on_screen;
  on_screen.setup(s, &columns, nullptr, true);
  EXPECT_EQ(on_screen.pixels_x(2540), 96);
}

TEST(SheetZoom, InverseTransformReturnsToLayoutUnits) {
  for (const auto& k : kind_cases) {
    View v(k.kind);
    v.settings.zoom = 20000;
    v.settings.column_offset = 700;
    v.settings.row_offset = 300;
    v.settings.device_origin_x = 13;
    v.settings.device_origin_y = 7;
    v.build();
    // The round trip is exact because these values divide evenly: at 200 % a pixel is 5 units, and
    // the offsets are whole pixels. A point such as 1003 would lose its remainder in
    // point_to_pixels.
    for (const Vu_point p : {Vu_point{0, 0}, Vu_point{1000, 2000}, Vu_point{-500, 4500}}) {
      Vu_point d;
      v.layout.point_to_pixels(d, p);
      v.layout.device_to_logical_point(d);
      EXPECT_EQ(d, p) << "kind " << k.kind;
    }
  }
}

TEST(SheetZoom, SetMirrorKeepsTheOtherFlagBits) {
  Sheet_zoom z(sheet_test::ten_per_pixel);
  z.mirror_flags = 0x10 | 1;
  // Just the two mirror bits are replaced. The old 1 goes, 0x10 stays, and the 8 passed in is
  // dropped because it is not a mirror bit.
  z.set_mirror({5, 6}, 2 | 8);
  EXPECT_EQ(z.mirror_flags, 0x10u | 2u);
  EXPECT_EQ(z.mirror_extent, (Vu_point{5, 6}));
}

TEST(SheetLayout, ScalePointFollowsTheSignedColumnDirection) {
  struct Case {
    std::int16_t kind;
    Vu_point scaled;
  };
  const Case cases[] = {{2, {250, 0}}, {3, {-250, 0}}, {4, {0, 250}}, {5, {0, -250}}};
  for (const auto& k : cases) {
    View v(k.kind);
    // Starts non-zero to show that both coordinates are overwritten, the one across the column
    // direction with 0.
    Vu_point p{9, 9};
    v.layout.scale_point(p, 250);
    EXPECT_EQ(p, k.scaled) << k.kind;
  }
  Vu_point out;
  offset_point({10, -20}, out, 3, 4);
  EXPECT_EQ(out, (Vu_point{13, -16}));
}

TEST(SheetLayout, LastScrollingColumnStretchesToTheDataEnd) {
  View v;
  // The second argument is the column's start. The column reaches to the data end at 6000, so from
  // 5000 it is 1000 wide; from 5800 just 200 remain and its own 500 wins.
  EXPECT_EQ(v.layout.column_extent(3, 5000), 1000);
  EXPECT_EQ(v.layout.column_extent(3, 5800), 500);  // wider than needed already
  v.columns.columns[2].visible = false;
  v.build();
  EXPECT_EQ(v.layout.column_extent(2, 0), 0);
  std::int32_t s = 0, e = 0;
  v.layout.get_column_span(3, 3, s, e);
  EXPECT_EQ(s, 2000);
  EXPECT_EQ(e, 6000);
}

TEST(SheetLayout, ColumnSpanBandCodes) {
  struct Case {
    std::int32_t first, last;
    std::uint32_t code;
  };
  // The code joins the bands of the first and last column and leaves out what lies between: 0 to 4
  // gives 0x10010 without the scrolling bit 0x1000. A first column of -1 stands for the full
  // width, and indexes beyond the ends are clamped.
  const Case cases[] = {
      {0, 0, 0x10000}, {1, 3, 0x1000},  {4, 4, 0x10},      {0, 4, 0x10010},
      {2, 4, 0x1010},  {0, 2, 0x11000}, {-1, -1, 0x10010}, {-3, 99, 0x10010},
  };
  View v;
  for (const auto& k : cases)
    EXPECT_EQ(v.layout.column_span_bands(k.first, k.last), k.code) << k.first << ".." << k.last;
}

TEST(SheetLayout, NoFrozenAndNoDockedColumns) {
  View v;
  v.columns.first_scrolling = 0;
  // Zero means that there is no right band, not that the band starts at column 0.
  v.columns.first_right_band = 0;
  v.build();
  EXPECT_EQ(v.layout.column_span_bands(0, 0), sheet_band::data);
  EXPECT_EQ(v.layout.column_span_bands(4, 4), sheet_band::data);
  v.columns.first_right_band = 5;  // not below the count
  v.build();
  EXPECT_EQ(v.layout.column_span_bands(4, 4), sheet_band::data);
  v.columns.columns.clear();
  v.build();
  std::int32_t s = 7, e = 7;
  EXPECT_EQ(v.layout.get_column_span(0, 0, s, e), 0u);
}

TEST(SheetLayout, ColumnSpanReportsTheProbeColumn) {
  View v;
  std::int32_t s = 0, e = 0, ps = -1, pe = -1;
  v.layout.get_column_span(1, 3, s, e, 2, &ps, &pe);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 6000);
  EXPECT_EQ(ps, 2000);
  EXPECT_EQ(pe, 5000);
  ps = pe = -1;
  // A probe outside the run leaves its outputs untouched, so callers must preset them to recognise
  // this case.
  v.layout.get_column_span(1, 2, s, e, 4, &ps, &pe);  // outside the run
  EXPECT_EQ(ps, -1);
}

TEST(SheetLayout, RowSpans) {
  struct Case {
    std::int32_t first, last, start, end;
  };
  // With -1 for both ends the span runs from header to summary, but -1 with a real last row starts
  // at the data top, 0. A last row past the end is clamped: five rows of 450 end at 2250.
  const Case cases[] = {
      {-1, -1, -500, 3400}, {1, 2, 450, 1350}, {-1, 2, 0, 1350}, {3, 99, 1350, 2250}, {0, 0, 0, 450},
  };
  View v;
  for (const auto& k : cases) {
    std::int32_t s = 0, e = 0;
    EXPECT_EQ(v.layout.get_row_span(k.first, k.last, s, e), 0);
    EXPECT_EQ(s, k.start) << k.first << ".." << k.last;
    EXPECT_EQ(e, k.end) << k.first << ".." << k.last;
  }
}

TEST(SheetLayout, RowSpanOfAnEmptySlotAndAnEmptyWindow) {
  View v;
  // The flags may be fewer than the rows; rows without a flag count as filled. The empty slot
  // takes no height, so rows 0 to 2 measure 900 instead of 1350.
  v.rows.empty = {false, true};
  v.settings.first_row_position = -100;  // a gap before the first row
  v.build();
  std::int32_t s = 0, e = 0, ps = 0, pe = 0;
  v.layout.get_row_span(0, 2, s, e, 1, &ps, &pe);
  EXPECT_EQ(s, 100);
  EXPECT_EQ(e, 100 + 900);
  EXPECT_EQ(ps, pe);
  View empty(sheet_kind::normal, 0);
  // s and e still hold 100 and 1000 from the call above, so zeros here show that a window without
  // rows writes its outputs.
  empty.layout.get_row_span(3, 5, s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 0);
}

TEST(SheetLayout, Bands) {
  struct Case {
    std::uint32_t bits;
    std::int32_t start, end;
  };
  // A band is a single interval, so header with summary also covers the data rows between them. No
  // bits at all means everything.
  const Case cases[] = {
      {0, -500, 3400},
      {sheet_zone::header, -500, 0},
      {sheet_zone::data_rows, 0, 3000},
      {sheet_zone::summary, 3000, 3400},
      {sheet_zone::data_rows | sheet_zone::summary, 0, 3400},
      {sheet_zone::header | sheet_zone::data_rows, -500, 3000},
      {sheet_zone::header | sheet_zone::summary, -500, 3400},
  };
  View v;
  for (const auto& k : cases) {
    std::int32_t s = 0, e = 0;
    v.layout.get_band(k.bits, s, e);
    EXPECT_EQ(s, k.start) << std::hex << k.bits;
    EXPECT_EQ(e, k.end) << std::hex << k.bits;
  }
}

TEST(SheetLayout, CellsRectOverTheHeaderBand) {
  View v;
  Vu_rect r;
  // Row -1 alone would cover the full height; the header zone narrows it to -500 to 0, which lands
  // on pixels 0 to 50.
  const auto code = v.layout.get_cells_rect({2, -1, 2, -1}, r, sheet_zone::header);
  EXPECT_EQ(code, sheet_band::data);
  v.layout.to_device_rect(r, code);
  EXPECT_EQ(r, (Vu_rect{300, 0, 600, 50}));
}

TEST(SheetLayout, TreeSizesAndTolerancesFollowZoom) {
  View v;
  v.settings.zoom = 20000;
  v.build();
  // Pixel sizes are cut, not rounded: 89.8 gives 89 and 47.6 gives 47.
  EXPECT_EQ(v.layout.scaled_width(), 89);     // 898 / 10
  EXPECT_EQ(v.layout.box_size_pixels(), 47);  // 476 / 10
  EXPECT_EQ(v.layout.row_start_tolerance, 2);
  EXPECT_EQ(v.layout.row_end_tolerance, 6);
}

}  // namespace
