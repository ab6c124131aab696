#include "dialogs/splitter_moves.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/vqprp/controls_manager.h"

TEST(Splitter_position, FromThePointerInEachMode) {
  using namespace splitter_flags;
  const struct {
    const char* name;
    int at, size;
    std::uint32_t flags;
    int position;
  } cases[] = {
      {"percent: the middle of 400", 200, 400, 0, 50},
      {"percent: beyond the right edge", 450, 400, 0, 100},
      {"percent: before the left edge", -20, 400, 0, 0},
      {"percent: no size", 10, 0, 0, 50},
      {"pixels", 123, 400, pixels, 123},
      {"pixels from the right edge", 300, 400, pixels | from_far_edge, -100},
      {"pixels from the right edge, beyond it", 500, 400, pixels | from_far_edge, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitter_position_at(c.at, c.size, c.flags), c.position);
  }
  EXPECT_EQ(splitter_position_of(nullptr, 0, true), 50);
}

namespace {

struct Placed {
  int left = 0, top = 0, right = 0, bottom = 0;
};

SRPCtrlInfo record(long id, SRPEdge top, SRPEdge left, SRPEdge bottom, SRPEdge right) {
  SRPCtrlInfo r;
  r.id = id;
  r.edges = {top, left, bottom, right};
  return r;
}

}  // namespace

// A vertical bar (id 9) between a list on its left (id 1, right edge 8
// pixels before the bar) and a view on its right (id 2, left edge 6 after).
TEST(Splitter_move, AnchoredEdgesFollowAndKeepTheirDistance) {
  for (const bool pixels : {true, false}) {
    SCOPED_TRACE(pixels ? "pixel bar" : "percentage bar");
    const std::uint32_t flags = pixels ? splitter_flags::pixels : 0;
    CControlsManager m;
    m.SetClientSize(400, 300);
    std::map<long, Placed> placed;
    m.SetPlacer([&](long id, int l, int t, int r, int b) { placed[id] = {l, t, r, b}; });
    const int offset = pixels ? 100 : 0, percent = pixels ? 0 : 25;
    m.AddRelPosCtrl(record(9, {0, 0, 0}, {percent, offset - 2, 0}, {100, 0, 0}, {percent, offset + 2, 0}));
    m.AddRelPosCtrl(record(1, {0, 10, 0}, {0, 10, 0}, {100, -10, 0}, {percent, offset - 10, 9}));
    m.AddRelPosCtrl(record(2, {0, 10, 0}, {percent, offset + 8, 9}, {100, -10, 0}, {100, -10, 0}));
    m.AddRelPosCtrl(record(3, {0, 0, 0}, {0, 0, 0}, {0, 20, 0}, {0, 20, 0}));  // anchored to nothing
    ASSERT_TRUE(move_splitter(m, 9, pixels ? 250 : 50, flags, true));
    // the bar: both edges at the position, the far one its thickness further
    EXPECT_EQ(placed[9].left, pixels ? 250 : 200);
    EXPECT_EQ(placed[9].right - placed[9].left, 4);
    // a pixel bar's anchored edges keep the distances first laid out (8 and
    // 10); a percentage bar's keep their offsets from its line
    EXPECT_EQ(placed[9].left - placed[1].right, pixels ? 8 : 10);
    EXPECT_EQ(placed[2].left - placed[9].left, pixels ? 10 : 8);
    EXPECT_EQ(placed[1].left, 10);
    EXPECT_EQ(placed[2].right, 390);
    EXPECT_EQ(placed[3].right, 20);
    SRPCtrlInfo bar;
    ASSERT_TRUE(m.GetRelCtrlInfo(9, bar));
    EXPECT_EQ(splitter_position_of(&bar, flags, true), pixels ? 250 : 50);
  }
  CControlsManager none;
  EXPECT_FALSE(move_splitter(none, 9, 50, 0, true));
}

// Bars anchored to one another in a ring (a vertical bar 7 whose top
// follows the horizontal bar 8, whose left follows 7) and a bar anchored to
// itself: each move ends, moves only the edges anchored to the bar dragged,
// and every control is placed once per move.
TEST(Splitter_move, BarsAnchoredInARingOrToThemselvesMoveOnceAndEnd) {
  CControlsManager m;
  m.SetClientSize(400, 300);
  std::map<long, int> placings;
  std::map<long, Placed> placed;
  m.SetPlacer([&](long id, int l, int t, int r, int b) {
    ++placings[id];
    placed[id] = {l, t, r, b};
  });
  const std::uint32_t flags = splitter_flags::pixels;
  m.AddRelPosCtrl(record(7, {0, 100, 8}, {0, 198, 0}, {100, 0, 0}, {0, 202, 0}));
  m.AddRelPosCtrl(record(8, {0, 98, 0}, {0, 202, 7}, {0, 102, 0}, {100, 0, 0}));
  m.AddRelPosCtrl(record(9, {0, 0, 9}, {0, 48, 9}, {100, 0, 9}, {0, 52, 9}));
  ASSERT_TRUE(move_splitter(m, 7, 250, flags, true));
  EXPECT_EQ(placed[7].left, 250);
  EXPECT_EQ(placed[8].left, 254) << "the edge anchored to the bar keeps its distance";
  EXPECT_EQ(placed[8].top, 98) << "the bar anchored back is not moved along its own axis";
  ASSERT_TRUE(move_splitter(m, 8, 150, flags, false));
  EXPECT_EQ(placed[8].top, 150);
  EXPECT_EQ(placed[7].top, 152);
  EXPECT_EQ(placed[7].left, 250) << "moving the other bar of the ring leaves this one's position";
  ASSERT_TRUE(move_splitter(m, 9, 60, flags, true));
  EXPECT_EQ(placed[9].left, 60);
  EXPECT_EQ(placed[9].right, 64);
  for (const long id : {7L, 8L, 9L}) EXPECT_EQ(placings[id], 3) << id;
}
