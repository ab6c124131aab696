/*
 * Checks GDI objects by what they draw: a CGDIObjectManager makes a brush, pen or font and selects
 * it into an in-memory Memory_dc, plain GDI calls draw with it, and single pixels are read back.
 * The handle that each Set call gives back is kept and selected again at the end, so that none of
 * the manager's objects is still in the context when the manager, declared later, is destroyed
 * first. Further tests cover reuse of equal objects, the conversion to LOGFONTA and pixel reads
 * out of range.
 */
#include "platform/vudure/win/gdi_objects.h"

#include <gtest/gtest.h>

namespace {

TEST(GdiObjects, CachedObjectsAreMadeOnce) {
  CGDIObjectManager m;
  EXPECT_EQ(m.brush(RGB(1, 2, 3)), m.brush(RGB(1, 2, 3)));
  EXPECT_NE(m.brush(RGB(1, 2, 3)), m.brush(RGB(1, 2, 4)));
  EXPECT_EQ(m.pen(PS_SOLID, 1, 0), m.pen(PS_SOLID, 1, 0));
  CLogFont a, b;
  b.weight = 700;
  EXPECT_EQ(m.font(a), m.font(a));
  EXPECT_NE(m.font(a), m.font(b));
  // Two brushes, one pen and two fonts: asking again with equal values adds nothing to the count.
  EXPECT_EQ(m.object_count(), 2u + 1u + 2u);
}

TEST(GdiObjects, SetBrushFillsWithTheColourAndReturnsThePrevious) {
  Memory_dc mem(40, 20);
  mem.fill(RGB(255, 255, 255));
  CGDIObjectManager m;
  HGDIOBJ before = GetCurrentObject(mem.dc(), OBJ_BRUSH);
  EXPECT_EQ(m.SetBrush(mem.dc(), RGB(0, 128, 255)), before);
  SelectObject(mem.dc(), GetStockObject(NULL_PEN));
  Rectangle(mem.dc(), 10, 5, 31, 16);  // the null pen leaves the interior to right - 1, bottom - 1
  // The three probes at x 15, 35 and 5 lie well inside, right and left of the rectangle, so they
  // do not depend on its exact edges.
  EXPECT_EQ(mem.pixel(15, 10), RGB(0, 128, 255));
  EXPECT_EQ(mem.pixel(5, 10), RGB(255, 255, 255));
  EXPECT_EQ(mem.pixel(35, 10), RGB(255, 255, 255));
  SelectObject(mem.dc(), before);
}

TEST(GdiObjects, SetPenDrawsLinesInItsColour) {
  Memory_dc mem(20, 20);
  mem.fill(RGB(255, 255, 255));
  CGDIObjectManager m;
  HGDIOBJ old = m.SetPen(mem.dc(), PS_SOLID, 1, RGB(200, 0, 0));
  MoveToEx(mem.dc(), 2, 10, nullptr);
  // LineTo leaves out its end point, so the line covers x 2 to 17 on row 10; the clean row below
  // shows that it is one pixel thick.
  LineTo(mem.dc(), 18, 10);
  EXPECT_EQ(mem.pixel(10, 10), RGB(200, 0, 0));
  EXPECT_EQ(mem.pixel(10, 11), RGB(255, 255, 255));
  SelectObject(mem.dc(), old);
}

TEST(GdiObjects, SetFontDrawsTextInTheFontsColour) {
  Memory_dc mem(80, 30);
  mem.fill(RGB(255, 255, 255));
  CGDIObjectManager m;
  CLogFont f;
  f.height = -20;
  f.weight = 700;
  f.text_color = RGB(0, 0, 255);
  HGDIOBJ old = m.SetFont(mem.dc(), f);
  SetBkMode(mem.dc(), TRANSPARENT);
  TextOutA(mem.dc(), 2, 2, "WWW", 3);
  // Only pixels of exactly the text colour count, so blended glyph edges are left out.
  int ink = 0;
  for (int y = 0; y < mem.height(); ++y)
    for (int x = 0; x < mem.width(); ++x)
      if (mem.pixel(x, y) == RGB(0, 0, 255)) ++ink;
  EXPECT_GT(ink, 20);
  SelectObject(mem.dc(), old);
}

TEST(GdiObjects, LogFontKeepsEveryField) {
  CLogFont f;
  f.height = -13;
  f.italic = 1;
  f.underline = 1;
  f.set_face("Tahoma");
  const LOGFONTA lf = to_logfont(f);
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_STREQ(lf.lfFaceName, "Tahoma");
  CLogFont long_name;
  // The name has 40 characters, but lfFaceName holds 32 including the closing null, so 31 are
  // kept.
  long_name.set_face("0123456789012345678901234567890123456789");
  EXPECT_EQ(long_name.face().size(), 31u);
}

TEST(MemoryDc, PixelsOutsideAreNone) {
  Memory_dc mem(4, 4);
  // No colour made by RGB can equal this value, because RGB leaves the top byte zero.
  EXPECT_EQ(mem.pixel(-1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(mem.pixel(4, 0), 0xFFFFFFFFu);
}

}  // namespace
