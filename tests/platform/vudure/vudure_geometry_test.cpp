/*
 * Pins down the arithmetic that coordinates rest on: scaling with rounding, rectangle operations
 * and the test for no colour.
 */
#include "platform/vudure/vudure_geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Mul_div_case {
  std::int32_t a, b, c, expected;
};

TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero) {
  const Mul_div_case cases[] = {
      {1, 10000, 10000, 1},
      {449, 20000, 10000, 898},
      {3, 5000, 10000, 2},    // 1.5 -> 2
      {-3, 5000, 10000, -2},  // -1.5 -> -2
      {1, 4999, 10000, 0},
      {1, 5000, 10000, 1},
      {7, 1, 2, 4},
      {-7, 1, 2, -4},
      {7, -1, 2, -4},
      {7, 1, -2, -4},
      {-7, -1, -2, -4},
      {0, 123, 7, 0},
      {2000000000, 3, 3, 2000000000},  // the product does not fit 32 bits
  };
  for (const auto& k : cases) EXPECT_EQ(mul_div(k.a, k.b, k.c), k.expected) << k.a << "*" << k.b << "/" << k.c;
}

TEST(MulDiv, AnswersMinusOneForZeroDivisorAndOverflow) {
  // A result of -1 can also be a true quotient, so it does not by itself prove an error. The
  // smallest 32-bit value still fits and is returned as it is.
  EXPECT_EQ(mul_div(5, 5, 0), -1);
  EXPECT_EQ(mul_div(std::numeric_limits<std::int32_t>::max(), 2, 1), -1);
  EXPECT_EQ(mul_div(std::numeric_limits<std::int32_t>::min(), 1, 1), std::numeric_limits<std::int32_t>::min());
}

TEST(Rect, NormaliseInflateIntersectContain) {
  EXPECT_EQ(normalized({10, 20, 0, 5}), (Vu_rect{0, 5, 10, 20}));
  Vu_rect r{0, 0, 10, 10};
  inflate(r, 2, 2);
  EXPECT_EQ(r, (Vu_rect{-2, -2, 12, 12}));
  Vu_rect out;
  // Right and bottom edges lie outside a rectangle, so 0..10 and 10..20 share nothing; the output
  // is then emptied, not left with its earlier value.
  EXPECT_TRUE(intersect(out, {0, 0, 10, 10}, {5, 5, 20, 20}));
  EXPECT_EQ(out, (Vu_rect{5, 5, 10, 10}));
  EXPECT_FALSE(intersect(out, {0, 0, 10, 10}, {10, 0, 20, 10}));  // touching edges do not overlap
  EXPECT_TRUE(out.is_empty());
  EXPECT_TRUE(contains({0, 0, 10, 10}, {0, 0}));
  EXPECT_FALSE(contains({0, 0, 10, 10}, {10, 5}));
}

TEST(Color, TransparentMeansNoColour) {
  EXPECT_TRUE(IsTransparent(transparent_color));
  // One bit above the 24 colour bits already means no colour, while black and white are real
  // colours.
  EXPECT_TRUE(IsTransparent(0x1000000));
  EXPECT_FALSE(IsTransparent(0x000000));
  EXPECT_FALSE(IsTransparent(0xFFFFFF));
}

}  // namespace
