// The arithmetic of a Gantt row: the margins its shapes are placed with,
// lanes for bars that overlap in time, the height a row needs and the
// visible extent of a presenter's rows. Pure: the knob applies it to shapes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The nine HIMETRIC values of a time-location chart's rows.
namespace gantt_margin {
inline constexpr int bar_top = 0, bar_height = 1, bar_bottom = 2;
inline constexpr int baseline_top = 3, baseline_height = 4, baseline_bottom = 5;
inline constexpr int headline_top = 6, headline_height = 7, headline_bottom = 8;
}  // namespace gantt_margin
using Gantt_row_margins = std::array<std::int32_t, 9>;

// One band of a row: top margin, height, bottom margin.
struct Gantt_band {
  std::int32_t top = 0;
  std::int32_t height = 0;
  std::int32_t bottom = 0;
  [[nodiscard]] std::int32_t total() const noexcept { return top + height + bottom; }
};
[[nodiscard]] Gantt_band bar_band(const Gantt_row_margins& m) noexcept;
[[nodiscard]] Gantt_band baseline_band(const Gantt_row_margins& m) noexcept;
[[nodiscard]] Gantt_band headline_band(const Gantt_row_margins& m) noexcept;

// A bar as the lanes see it: its start and end along time and a tie-breaker.
struct Lane_bar {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t order = 0;
};

// Bars by start ascending, then end descending (the longer first), then the
// tie-breaker ascending. A strict weak order: two bars equal in all three
// compare equal, and a stable sort keeps them as they came.
[[nodiscard]] bool lane_bar_before(const Lane_bar& a, const Lane_bar& b) noexcept;

struct Lane_placement {
  std::vector<std::size_t> order;  // the bars' indexes in placing order
  std::vector<int> lane;           // lane of each bar, by its index
  int lanes = 0;
};
// Sorts the bars and gives each the first lane whose end, less one, is not
// after its start (a bar starting one unit before another ends shares its
// lane); a bar that finds none opens a lane. With overlapping allowed every
// bar takes lane 0 and a non-empty list takes one lane.
[[nodiscard]] Lane_placement place_in_lanes(const std::vector<Lane_bar>& bars, bool overlapping);

// The top of lane i from y: y + i x (height + bottom) + (i + 1) x top.
[[nodiscard]] std::int32_t lane_top(std::int32_t y, int lane, const Gantt_band& band) noexcept;
// The height of n lanes.
[[nodiscard]] std::int32_t lanes_height(int lanes, const Gantt_band& band) noexcept;

// The height of a laid-out row: at least 450, and at least the headline (a
// group row) or the bar band, else what its lanes took.
[[nodiscard]] std::int32_t gantt_row_height(std::int32_t stacked, bool group_row, const Gantt_row_margins& m) noexcept;

// The y that a row placed at a window position starts at: y plus the stored
// heights of the window's first `position` rows, up to the first unfilled one.
[[nodiscard]] std::int32_t window_position_y(std::int32_t y, int position, const std::vector<std::int32_t>& stored,
                                             const std::vector<bool>& filled) noexcept;
