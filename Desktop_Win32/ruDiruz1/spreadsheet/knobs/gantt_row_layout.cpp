/*
 * Computes positions and heights for the rows of a Gantt chart from margins and bar times, keeping
 * no state between calls. place_in_lanes stacks bars that overlap in time, and lane_top and
 * lanes_height turn lane numbers and counts into coordinates. gantt_row_height then raises a
 * stacked height to the row's minimum.
 */
#include "spreadsheet/knobs/gantt_row_layout.h"

#include <algorithm>
#include <numeric>

namespace gm = gantt_margin;

Gantt_band bar_band(const Gantt_row_margins& m) noexcept {
  return {m[gm::bar_top], m[gm::bar_height], m[gm::bar_bottom]};
}

Gantt_band baseline_band(const Gantt_row_margins& m) noexcept {
  return {m[gm::baseline_top], m[gm::baseline_height], m[gm::baseline_bottom]};
}

Gantt_band headline_band(const Gantt_row_margins& m) noexcept {
  return {m[gm::headline_top], m[gm::headline_height], m[gm::headline_bottom]};
}

bool lane_bar_before(const Lane_bar& a, const Lane_bar& b) noexcept {
  if (a.start != b.start) return a.start < b.start;
  if (a.end != b.end) return a.end > b.end;
  return a.order < b.order;
}

Lane_placement place_in_lanes(const std::vector<Lane_bar>& bars, bool overlapping) {
  Lane_placement out;
  out.order.resize(bars.size());
  std::iota(out.order.begin(), out.order.end(), std::size_t{0});
  out.lane.assign(bars.size(), 0);
  if (bars.empty()) return out;
  if (overlapping) {
    out.lanes = 1;
    return out;
  }
  std::stable_sort(out.order.begin(), out.order.end(),
                   [&](std::size_t a, std::size_t b) { return lane_bar_before(bars[a], bars[b]); });
  std::vector<std::int64_t> ends;
  for (const std::size_t i : out.order) {
    // ends[lane] is the end of the last bar put in that lane. Bars 0-10, 5-8 and 9-12 are placed
    // in this order: the first opens lane 0, the second finds 10 - 1 > 5 and opens lane 1, the
    // third finds 9 > 9 false and shares lane 0, so two lanes result.
    const Lane_bar& bar = bars[i];
    std::size_t lane = 0;
    while (lane < ends.size() && ends[lane] - 1 > bar.start) ++lane;
    if (lane == ends.size())
      ends.push_back(bar.end);
    else
      ends[lane] = bar.end;
    out.lane[i] = static_cast<int>(lane);
  }
  out.lanes = static_cast<int>(ends.size());
  return out;
}

// With y 100 and a band of 20, 200 and 30, lane 0 starts at 120 and lane 1 at 100 + 230 + 40 =
// 370, one full band of 250 lower.
std::int32_t lane_top(std::int32_t y, int lane, const Gantt_band& band) noexcept {
  return y + lane * (band.height + band.bottom) + (lane + 1) * band.top;
}

std::int32_t lanes_height(int lanes, const Gantt_band& band) noexcept { return lanes * band.total(); }

std::int32_t gantt_row_height(std::int32_t stacked, bool group_row, const Gantt_row_margins& m) noexcept {
  const std::int32_t least = std::max<std::int32_t>(450, group_row ? headline_band(m).total() : bar_band(m).total());
  return std::max(least, stacked);
}

std::int32_t window_position_y(std::int32_t y, int position, const std::vector<std::int32_t>& stored,
                               const std::vector<bool>& filled) noexcept {
  // With stored heights 300 and 400, of which only the first is filled, position 2 gives y + 300.
  for (int i = 0; i < position && static_cast<std::size_t>(i) < stored.size(); ++i) {
    if (static_cast<std::size_t>(i) >= filled.size() || !filled[static_cast<std::size_t>(i)]) break;
    y += stored[static_cast<std::size_t>(i)];
  }
  return y;
}
