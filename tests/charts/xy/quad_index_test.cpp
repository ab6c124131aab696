#include "charts/xy/quad_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr std::int32_t big = 1 << 30;

struct Elements {
  std::vector<std::unique_ptr<Quad_element_info>> all;
  Quad_element_info& add(Vu_rect r) {
    all.push_back(std::make_unique<Quad_element_info>());
    all.back()->rect = r;
    return *all.back();
  }
  std::vector<const Quad_element_info*> view() const {
    std::vector<const Quad_element_info*> v;
    for (const auto& e : all) v.push_back(e.get());
    return v;
  }
};

std::size_t ring_size(const Quad_element_info& e) {
  if (!e.links) return 0;
  std::size_t n = 0;
  const Quad_entry* l = e.links;
  do {
    ++n;
    l = l->next;
  } while (l != e.links);
  return n;
}

std::set<const Quad_element_info*> found_in(Quad_index& index, const Vu_rect& r) {
  std::set<const Quad_element_info*> s;
  index.find_in_rect(r, [&](Quad_element_info& e) { EXPECT_TRUE(s.insert(&e).second) << "reported twice"; });
  return s;
}

TEST(QuadIndexGeometry, QuadrantBitsTreatFarEdgesAsExclusive) {
  struct Case {
    Vu_rect r;
    std::uint8_t bits;
  } cases[] = {
      {{1, 1, 5, 5}, 1},     {{-5, 1, 0, 5}, 2},   // right = 0 lies wholly on the negative side
      {{0, 1, 5, 5}, 1},                           // left = 0 is on the positive side
      {{-5, -5, -1, -1}, 8}, {{1, -5, 5, 0}, 4},   // bottom = 0 is negative too
      {{-5, -5, 5, 5}, 15},  {{-5, 3, -5, 3}, 2},  // a point
      {{-5, 3, 5, 3}, 3},                          // zero height: only the top-left's row of quadrants
      {{-5, -3, -5, 3}, 10},                       // zero width
      {{-1, -1, 1, 1}, 15},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Quad_index::quadrant_bits(c.r), c.bits)
        << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
}

TEST(QuadIndexGeometry, ClipAndMirrorGivesEachQuadrantsPartAsNonNegative) {
  const Vu_rect r{-10, -20, 30, 40};
  EXPECT_EQ(quad_clip_and_mirror(r, 1), (Vu_rect{0, 0, 30, 40}));
  EXPECT_EQ(quad_clip_and_mirror(r, 2), (Vu_rect{0, 0, 10, 40}));
  EXPECT_EQ(quad_clip_and_mirror(r, 4), (Vu_rect{0, 0, 30, 20}));
  EXPECT_EQ(quad_clip_and_mirror(r, 8), (Vu_rect{0, 0, 10, 20}));
  // The one value without a positive twin stays inside 32 bits.
  const Vu_rect m = quad_clip_and_mirror({INT32_MIN, 0, -1, 1}, 2);
  EXPECT_EQ(m.right, INT32_MAX);
}

TEST(QuadIndexGeometry, LevelsFollowTheExtentAgainstTheCell) {
  const Vu_rect cell{0, 0, 1024, 1024};  // level 20
  EXPECT_EQ(quad_level_in_cell({0, 0, 1, 1}, cell), 29);
  EXPECT_EQ(quad_level_in_cell({0, 0, 0, 0}, cell), 29);  // zero extents count as 1
  EXPECT_EQ(quad_level_in_cell({0, 0, 511, 3}, cell), 21);
  EXPECT_EQ(quad_level_in_cell({0, 0, 512, 3}, cell), 20);
  EXPECT_EQ(quad_level_in_cell({0, 0, 3000, 3}, cell), 18);  // larger than the cell: the top must grow
  // A cell wider than high: the shorter side sets the base level.
  EXPECT_EQ(quad_level_in_cell({0, 0, 1, 1}, {0, 0, 4096, 1024}), 29);
  EXPECT_EQ(quad_level_in_cell({0, 0, 2048, 1}, {0, 0, 4096, 1024}), 20);
}

TEST(QuadIndexGeometry, AspectCapStretchesTheShorterSide) {
  EXPECT_FALSE(Quad_index::aspect_exceeds({0, 0, 1000, 1}));
  EXPECT_TRUE(Quad_index::aspect_exceeds({0, 0, 1001, 1}));
  EXPECT_FALSE(Quad_index::aspect_exceeds({0, 0, 5000, 0}));
  Vu_rect r{0, 0, 4000000, 2};
  ASSERT_TRUE(Quad_index::aspect_exceeds(r));
  Quad_index::adjust_aspect(r);
  EXPECT_EQ(r.height(), mul_div(2, 2000000, 1000));
  Vu_rect t{5, 7, 6, 3007};
  Quad_index::adjust_aspect(t);
  EXPECT_EQ(t.width(), 3);
}

TEST(QuadIndexRange, ZeroAreaMakesQuadrantOneMain) {
  Quad_index index;
  ASSERT_TRUE(index.init_range({-100, 5, -100, 5}));
  EXPECT_EQ(index.get_main_quadrant(), 1);
  Quad_index wide;
  ASSERT_TRUE(wide.init_range({-3000, -10, 100, 500}));
  EXPECT_EQ(wide.get_main_quadrant(), 2);
  ASSERT_NE(wide.quadrant_top(8), nullptr);
  ASSERT_NE(wide.quadrant_top(1), nullptr);
  // Every quadrant of the range has a top of the same level and cell.
  EXPECT_EQ(wide.quadrant_top(1)->cell, wide.quadrant_top(2)->cell);
  EXPECT_EQ(wide.quadrant_top(8)->level(), wide.quadrant_top(2)->level());
  EXPECT_EQ(wide.get_orientation(), 2);  // the y side is the shorter one
  EXPECT_EQ(wide.check({}), "");
}

TEST(QuadIndexInsert, AnElementSpanningAllQuadrantsIsLinkedInEachAndLeavesCleanly) {
  Quad_index index;
  ASSERT_TRUE(index.init_range({-4000, -4000, 4000, 4000}));
  Elements els;
  // At its own level each quadrant's part fits one cell (it starts on the axes).
  Quad_element_info& e = els.add({-1500, -1500, 1500, 1500});
  const std::size_t nodes_before = index.node_count();
  ASSERT_GE(index.insert(e), 0);
  EXPECT_EQ(ring_size(e), 4u);
  EXPECT_EQ(index.check(els.view()), "");
  // Registered four levels deeper, every part crosses cell borders: four
  // corner cells in each quadrant, sixteen links in quadrant order 8, 4, 2, 1.
  index.remove(e);
  ASSERT_EQ(index.insert_at_level(e, e.level + 4), e.level);
  EXPECT_EQ(ring_size(e), 16u);
  EXPECT_EQ(e.flags & quad_flag::position_mask, 0x0F);
  EXPECT_EQ(index.check(els.view()), "");
  index.remove(e);
  EXPECT_EQ(e.links, nullptr);
  EXPECT_EQ(e.flags & quad_flag::position_mask, 0);
  EXPECT_EQ(index.node_count(), nodes_before);  // every node below the tops pruned
  EXPECT_EQ(index.check(els.view()), "");
}

// The check each insert and removal makes in checked builds: quiet on a
// well-formed element, and it names what a broken one lacks.
TEST(QuadIndexInsert, TheElementCheckFindsABrokenRing) {
  Quad_index index;
  ASSERT_TRUE(index.init_range({-4000, -4000, 4000, 4000}));
  Elements els;
  Quad_element_info& e = els.add({-1500, -1500, 1500, 1500});
  ASSERT_GE(index.insert(e), 0);
  EXPECT_EQ(index.check_element(e), "");
  const std::uint8_t flags = e.flags;
  e.flags = static_cast<std::uint8_t>(e.flags & ~quad_flag::position_mask);
  EXPECT_EQ(index.check_element(e), "position bits that differ from the linking nodes");
  EXPECT_NE(index.check(els.view()), "");
  e.flags = flags;
  Quad_entry* const links = e.links;
  e.links = links->next;  // a ring entered at another link: a corner's node lacks it
  EXPECT_NE(index.check_element(e), "");
  e.links = links;
  Quad_element_info stray;
  stray.flags = quad_flag::unplaced;
  EXPECT_EQ(index.check_element(stray), "an unplaced element without its link");
  index.remove(e);
  EXPECT_EQ(index.check_element(e), "");
  EXPECT_EQ(index.check(els.view()), "");
}

TEST(QuadIndexSearch, ReachingSearchesFindAnchorsWithinACellOfTheirLevel) {
  Quad_index index;
  ASSERT_TRUE(index.init_range({0, 0, 1 << 20, 1 << 20}));
  Elements els;
  // An anchor point registered at the level of a nominal extent of 2000.
  const std::int8_t level = index.level_for({50000, 50000, 52000, 52000}, 1);
  Quad_element_info& anchor = els.add({50000, 50000, 50000, 50000});
  anchor.flags |= quad_flag::anchor_placed;
  ASSERT_GE(index.insert_at_level(anchor, level), 0);
  // The same point at the same level, but its shape is its rect.
  Quad_element_info& point = els.add({50000, 50000, 50000, 50000});
  ASSERT_GE(index.insert_at_level(point, level), 0);
  Quad_element_info& other = els.add({900000, 900000, 900010, 900010});
  ASSERT_GE(index.insert(other), 0);
  const Vu_rect beside{51500, 51500, 51600, 51600};
  EXPECT_EQ(found_in(index, beside).count(&anchor), 0u);
  std::set<const Quad_element_info*> reached;
  index.find_reaching(beside, [&](Quad_element_info& e) { reached.insert(&e); });
  EXPECT_EQ(reached, (std::set<const Quad_element_info*>{&anchor}));
  EXPECT_EQ(index.check(els.view()), "");
  // Taken out, the anchor no longer widens the search.
  index.remove(anchor);
  reached.clear();
  index.find_reaching(beside, [&](Quad_element_info& e) { reached.insert(&e); });
  EXPECT_TRUE(reached.empty());
  EXPECT_EQ(index.check(els.view()), "");
}

// Long, flat rectangles (a day's line is hundreds of times wider than high in
// minutes and metres) sit in cells far wider than a view: a reaching search
// still returns only what meets the view, and finds lines that cross the whole
// view or end on its edges.
TEST(QuadIndexSearch, AReachingSearchReturnsOnlyWhatMeetsTheViewWhereThereAreNoAnchors) {
  Quad_index index;
  ASSERT_TRUE(index.init_range({0, 0, 2600000, 3600}));
  Elements els;
  for (int i = 0; i < 2000; ++i) {
    const std::int32_t x = (i * 1297) % 2590000, y = (i * 37) % 3400;
    ASSERT_GE(index.insert(els.add({x, y, x + 1440 + (i % 10) * 1440, y + 20 + (i % 20) * 10})), 0);
  }
  const Vu_rect view{1300000, 1700, 1310000, 1720};
  struct Case {
    const char* what;
    Vu_rect rect;
  } cases[] = {
      {"crossing the whole view", {1200000, 1000, 1400000, 2500}},
      {"ending on the left edge", {1290000, 1710, 1300000, 1710}},
      {"starting on the right edge", {1310000, 1705, 1320000, 1800}},
      {"touching the bottom from below", {1305000, 1720, 1306000, 1900}},
      {"a point on the top-left corner", {1300000, 1700, 1300000, 1700}},
  };
  std::vector<const Quad_element_info*> edge;
  for (const Case& c : cases) {
    Quad_element_info& e = els.add(c.rect);
    ASSERT_GE(index.insert(e), 0) << c.what;
    edge.push_back(&e);
  }
  Quad_element_info& beside = els.add({1310001, 1700, 1320000, 1720});
  ASSERT_GE(index.insert(beside), 0);
  std::set<const Quad_element_info*> expected;
  for (const auto& e : els.all)
    if (e->rect.left <= view.right && view.left <= e->rect.right && e->rect.top <= view.bottom &&
        view.top <= e->rect.bottom)
      expected.insert(e.get());
  std::set<const Quad_element_info*> reached;
  index.find_reaching(view, [&](Quad_element_info& e) { reached.insert(&e); });
  EXPECT_EQ(reached, expected);
  for (std::size_t i = 0; i < edge.size(); ++i) EXPECT_EQ(reached.count(edge[i]), 1u) << cases[i].what;
  EXPECT_EQ(reached.count(&beside), 0u);
  EXPECT_EQ(index.check(els.view()), "");
}

TEST(QuadIndexInsert, AnEdgeOnTheTopCellsRightEdgeMakesTheTopGrow) {
  Quad_index index;
  ASSERT_TRUE(index.init_range({0, 0, 1000, 1000}));
  const Quad_node* top = index.quadrant_top(1);
  ASSERT_NE(top, nullptr);
  const Vu_rect cell = top->cell;
  const int top_level = top->level();
  Elements els;
  index.insert(els.add({10, 10, 20, 20}));  // keeps the first top in use
  Quad_element_info& e = els.add({cell.right - 8, 10, cell.right, 20});
  ASSERT_GE(index.insert(e), 0);
  EXPECT_EQ(index.quadrant_top(1)->level(), top_level - 1);
  EXPECT_TRUE(quad_point_in_cell({cell.right, 20}, index.quadrant_top(1)->cell));
  EXPECT_EQ(index.check(els.view()), "");
}

TEST(QuadIndexInsert, AnEmptyTopThatHadToGrowIsReplacedByTheGrownOne) {
  Quad_index index;
  ASSERT_TRUE(index.init_range({0, 0, 64, 64}));
  const int top_level = index.quadrant_top(1)->level();
  Elements els;
  Quad_element_info& e = els.add({10, 10, 5000, 6000});
  ASSERT_GE(index.insert(e), 0);
  const Quad_node* top = index.quadrant_top(1);
  EXPECT_LT(top->level(), top_level);
  EXPECT_EQ(top->parent, nullptr);
  EXPECT_EQ(index.check(els.view()), "");
  index.remove(e);
  // Only the grown top is left: the empty first top and the chain above it went.
  EXPECT_EQ(index.node_count(), 2u);  // root and the one top
  EXPECT_EQ(index.check(els.view()), "");
}

TEST(QuadIndexInsert, LevelsAboveTwentySevenAreStoredAsTwentyEight) {
  Quad_index index;
  ASSERT_TRUE(index.init_range({0, 0, 1 << 20, 1 << 20}));
  Elements els;
  Quad_element_info& e = els.add({100, 100, 101, 101});
  EXPECT_EQ(index.insert_at_level(e, 30), 28);
  EXPECT_EQ(e.level, 28);
  Quad_element_info& f = els.add({200, 200, 201, 201});
  EXPECT_EQ(index.insert(f), 28);  // never deeper than 28
  EXPECT_EQ(index.get_max_level(), 28);
  EXPECT_EQ(index.check(els.view()), "");
}

TEST(QuadIndexInsert, UnplacedElementsLiveInTheRootListAndAreAlwaysFound) {
  Quad_index index;
  ASSERT_TRUE(index.init_range({0, 0, 1000, 1000}));
  Elements els;
  Quad_element_info& u = els.add({900000, 900000, 900001, 900001});
  index.add_unplaced(u);
  EXPECT_EQ(u.level, -1);
  EXPECT_TRUE(u.flags & quad_flag::unplaced);
  EXPECT_EQ(index.root_node()->links.count, 1u);
  EXPECT_EQ(found_in(index, {0, 0, 1, 1}).count(&u), 1u);
  EXPECT_EQ(index.check(els.view()), "");
  index.remove(u);
  EXPECT_FALSE(u.flags & quad_flag::unplaced);
  EXPECT_EQ(index.root_node()->links.count, 0u);
  EXPECT_EQ(index.check(els.view()), "");
}

// A failing element is registered nowhere: with a given level, quadrant 2
// registers first (order 8, 4, 2, 1) and quadrant 1, whose top cannot grow,
// fails; the quadrants already registered are taken back.
TEST(QuadIndexInsert, AFailureInALaterQuadrantTakesBackTheEarlierOnes) {
  for (bool at_level : {false, true}) {
    SCOPED_TRACE(at_level ? "insert_at_level" : "insert");
    // A small element far out keeps quadrant 1's top at a cell that cannot
    // double towards the origin within 32 bits.
    const Vu_rect far_rect{big + big / 2, 10, big + big / 2 + 8, 14};
    Quad_index index;
    ASSERT_TRUE(index.init_range(far_rect));
    Elements els;
    Quad_element_info& far = els.add(far_rect);
    ASSERT_GE(index.insert(far), 0);
    Quad_element_info& wide = els.add({-5, 1, big + big / 2 + 4, 3});
    const std::size_t nodes_before = index.node_count();
    const int r = at_level ? index.insert_at_level(wide, 20) : index.insert(wide);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(wide.links, nullptr);
    EXPECT_EQ(wide.flags & quad_flag::position_mask, 0);
    EXPECT_EQ(index.node_count(), nodes_before + 1);  // only quadrant 2's top stays
    EXPECT_EQ(index.check(els.view()), "");
    EXPECT_EQ(found_in(index, {-5, 1, -4, 2}).count(&wide), 0u);
    EXPECT_EQ(found_in(index, far_rect).count(&far), 1u);
  }
}

TEST(QuadIndexInsert, AnExtentOfTwoToTheThirtyFirstDoesNotFit) {
  Quad_index index;
  ASSERT_TRUE(index.init_range({0, 0, 1000, 1000}));
  Elements els;
  Quad_element_info& e = els.add({0, 0, INT32_MAX, 10});
  EXPECT_EQ(index.insert(e), -1);
  EXPECT_EQ(e.links, nullptr);
  EXPECT_EQ(index.check(els.view()), "");
}

TEST(QuadIndexRemove, PruningKeepsTheQuadrantTopsAndTheNodePoolDense) {
  Quad_index index;
  ASSERT_TRUE(index.init_range({0, 0, 1 << 16, 1 << 16}));
  Elements els;
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::int32_t> pos(0, (1 << 16) - 50);
  for (int i = 0; i < 300; ++i) {
    const std::int32_t x = pos(rng), y = pos(rng);
    ASSERT_GE(index.insert(els.add({x, y, x + 1 + i % 40, y + 1 + i % 7})), 0);
  }
  ASSERT_EQ(index.check(els.view()), "");
  // Remove in an order unlike insertion so that slots move.
  for (std::size_t i = 0; i < els.all.size(); i += 2) index.remove(*els.all[i]);
  ASSERT_EQ(index.check(els.view()), "");
  for (std::size_t i = 1; i < els.all.size(); i += 2) index.remove(*els.all[i]);
  EXPECT_EQ(index.check(els.view()), "");
  EXPECT_EQ(index.node_count(), 2u);
}

TEST(QuadIndexRemove, RepeatedMovesReuseTheLinkChunksOfFreedNodes) {
  Quad_index index;
  ASSERT_TRUE(index.init_range({0, 0, 1 << 20, 1 << 20}));
  Elements els;
  Quad_element_info& e = els.add({1000, 1000, 1010, 1010});
  ASSERT_GE(index.insert(e), 0);
  index.remove(e);
  const std::size_t chunks = index.chunk_count();
  for (int i = 0; i < 5000; ++i) {
    const std::int32_t x = 1000 + (i * 7919) % 500000;
    e.rect = {x, x, x + 10, x + 10};
    ASSERT_GE(index.insert(e), 0);
    index.remove(e);
  }
  EXPECT_LE(index.chunk_count(), chunks + 40);
  EXPECT_EQ(index.check(els.view()), "");
}

TEST(QuadIndexReset, ResetKeepsTheBlocksAndRefillsCleanly) {
  Quad_index index;
  ASSERT_TRUE(index.init_range({0, 0, 5000, 5000}));
  Elements els;
  for (int i = 0; i < 2000; ++i) index.insert(els.add({i * 2, i, i * 2 + 5, i + 5}));
  ASSERT_EQ(index.check(els.view()), "");
  ASSERT_TRUE(index.reset({-5000, -5000, 5000, 5000}));
  EXPECT_EQ(index.node_count(), 5u);  // root and four tops
  for (auto& e : els.all) {
    e->links = nullptr;
    e->flags &= static_cast<std::uint8_t>(~quad_flag::position_mask);
    ASSERT_GE(index.insert(*e), 0);
  }
  EXPECT_EQ(index.check(els.view()), "");
}

TEST(BlockPool, SlotsStayDenseAcrossBlocks) {
  Block_pool<int> pool(4);
  std::vector<int*> slots;
  for (int i = 0; i < 10; ++i) {
    slots.push_back(pool.push());
    *slots.back() = i;
  }
  EXPECT_EQ(pool.count(), 10u);
  EXPECT_EQ(pool.block_count(), 3u);
  EXPECT_EQ(*pool.at(9), 9);
  EXPECT_EQ(pool.last(), slots[9]);
  EXPECT_EQ(pool.pop_last(), slots[9]);
  EXPECT_EQ(pool.pop_last(), slots[8]);
  EXPECT_EQ(pool.last(), slots[7]);  // the previous block's last slot
  EXPECT_EQ(pool.push(), slots[8]);
  int sum = 0;
  pool.for_each([&](int& v) { sum += v; });
  EXPECT_EQ(sum, 0 + 1 + 2 + 3 + 4 + 5 + 6 + 7 + 0);  // the reused slot is value-initialised
  pool.reset();
  EXPECT_EQ(pool.count(), 0u);
  EXPECT_EQ(pool.block_count(), 3u);
  EXPECT_EQ(pool.push(), slots[0]);
  EXPECT_FALSE(pool.holds(slots[1]));
}

// Random inserts, moves, removals and searches against a plain list, with the
// invariants checked after every step.
TEST(QuadIndexOracle, RandomSequencesAgreeWithABruteForceSearch) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const std::int32_t span = seed == 4 ? big : 1 << 14;
    std::uniform_int_distribution<std::int32_t> coord(-span, span);
    std::uniform_int_distribution<std::int32_t> size(0, seed == 3 ? span : span / 16);
    std::uniform_int_distribution<int> op(0, 99);
    Quad_index index;
    ASSERT_TRUE(index.init_range({-span / 4, -span / 8, span / 2, span / 3}));
    Elements els;
    std::vector<bool> live;
    auto random_rect = [&] {
      std::int32_t x = coord(rng), y = coord(rng);
      const int kind = op(rng);
      if (kind < 5) x = 0;  // edges on the axes
      if (kind >= 5 && kind < 10) y = 0;
      const std::int32_t w = kind % 11 == 0 ? 0 : size(rng), h = kind % 13 == 0 ? 0 : size(rng);
      const std::int64_t r = std::min<std::int64_t>(std::int64_t{x} + w, INT32_MAX);
      const std::int64_t b = std::min<std::int64_t>(std::int64_t{y} + h, INT32_MAX);
      return Vu_rect{x, y, static_cast<std::int32_t>(r), static_cast<std::int32_t>(b)};
    };
    // Levels are given as the chart gives them: for anchor points at any
    // level, for rectangles at their own level or coarser.
    auto insert = [&](Quad_element_info& e) {
      const int how = op(rng);
      e.flags &= static_cast<std::uint8_t>(~quad_flag::anchor_placed);
      int r;
      if (how < 10) {
        index.add_unplaced(e);
        r = -1;
      } else if (how < 18) {
        e.rect = {e.rect.left, e.rect.top, e.rect.left, e.rect.top};
        e.flags |= quad_flag::anchor_placed;
        r = index.insert_at_level(e, std::uniform_int_distribution<int>(10, 30)(rng));
      } else if (how < 25) {
        const std::uint8_t bits = Quad_index::quadrant_bits(e.rect);
        const int own = index.ensure_quadrant_tops(e, bits) ? index.level_for(e.rect, bits) : -1;
        r = own < 0 ? index.insert(e) : index.insert_at_level(e, std::uniform_int_distribution<int>(0, own)(rng));
      } else {
        r = index.insert(e);
      }
      return r >= 0 || (e.flags & quad_flag::unplaced);
    };
    for (int step = 0; step < 1500; ++step) {
      const int o = op(rng);
      if (o < 40 || els.all.empty()) {
        Quad_element_info& e = els.add(random_rect());
        live.push_back(insert(e));
      } else if (o < 60) {
        const std::size_t i = std::uniform_int_distribution<std::size_t>(0, els.all.size() - 1)(rng);
        index.remove(*els.all[i]);
        live[i] = false;
      } else if (o < 80) {
        const std::size_t i = std::uniform_int_distribution<std::size_t>(0, els.all.size() - 1)(rng);
        index.remove(*els.all[i]);
        els.all[i]->rect = random_rect();
        live[i] = insert(*els.all[i]);
      } else {
        Vu_rect q = random_rect();
        if (o >= 95) q = {q.left, q.top, q.left, q.top};
        std::set<const Quad_element_info*> expected;
        for (std::size_t i = 0; i < els.all.size(); ++i) {
          const Quad_element_info& e = *els.all[i];
          if (!live[i]) continue;
          const bool meets =
              e.rect.left <= q.right && q.left <= e.rect.right && e.rect.top <= q.bottom && q.top <= e.rect.bottom;
          if (meets || (e.flags & quad_flag::unplaced)) expected.insert(&e);
        }
        ASSERT_EQ(found_in(index, q), expected) << "step " << step;
        std::set<const Quad_element_info*> reached;
        index.find_reaching(q, [&](Quad_element_info& e) { reached.insert(&e); });
        ASSERT_TRUE(std::includes(reached.begin(), reached.end(), expected.begin(), expected.end()));
        // beyond what meets the search, only anchors' shapes may reach it
        for (const Quad_element_info* e : reached)
          ASSERT_TRUE(expected.count(e) || (e->flags & quad_flag::anchor_placed)) << "step " << step;
      }
      ASSERT_EQ(index.check(els.view()), "") << "step " << step;
      ASSERT_EQ(index.get_removal_cursor(), nullptr);
    }
  }
}

}  // namespace
