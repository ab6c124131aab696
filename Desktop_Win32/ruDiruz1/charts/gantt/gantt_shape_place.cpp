/*
 * Finds where a new bar lies across its row by counting the whole lanes between the row's top and
 * the point. The point's row is found first, the heights of the rows above it are summed into its
 * top, and the lane arithmetic gives the position. Sums run in 64 bits and are clamped when
 * narrowed.
 */
#include "charts/gantt/gantt_shape_place.h"

#include <algorithm>
#include <limits>

Gantt_shape_place gantt_place_in_lane(const Gantt_band_layout& band, std::int32_t row_top, std::int32_t row_length,
                                      std::int32_t point, std::int32_t header_extent) noexcept {
  const std::int64_t lane = static_cast<std::int64_t>(band.margin) + band.height + band.gap;
  std::int64_t d = std::max<std::int64_t>(0, static_cast<std::int64_t>(point) - row_top);
  if (row_length > 0 && row_length < d) d = 0;
  // a band without extent has one lane only
  const std::int64_t lanes_above = lane > 0 ? d / lane : 0;
  // With margin 10, height 50 and gap 20 a lane is 80: row top 100 and point 200 give one lane
  // above, so 10 + 80 + 100 = 190 plus the header.
  const std::int64_t at = band.margin + lane * lanes_above + row_top + header_extent;
  return {static_cast<std::int32_t>(std::clamp<std::int64_t>(at, std::numeric_limits<std::int32_t>::min(),
                                                                       std::numeric_limits<std::int32_t>::max())), band.height};
}

int gantt_row_at_point(const std::vector<int>& heights, std::int32_t point) {
  const int hit = gantt_row_at(heights, point);
  if (hit >= 0 || heights.empty()) return hit;
  return point < 0 ? 0 : static_cast<int>(heights.size()) - 1;
}

Gantt_shape_place gantt_place_at_point(const Gantt_band_layout& band, const std::vector<int>& heights,
                                       std::int32_t point, std::int32_t header_extent) {
  const int hit = gantt_row_at_point(heights, point);
  std::int64_t row_top = 0;
  for (int r = 0; r < hit; ++r) row_top += std::max(heights[static_cast<std::size_t>(r)], 0);
  const auto top = static_cast<std::int32_t>(std::clamp<std::int64_t>(row_top, std::numeric_limits<std::int32_t>::min(),
                                                                        std::numeric_limits<std::int32_t>::max()));
  // Length 0 switches the past-the-end test off, so a point below the last row counts lanes on
  // from that row's top.
  return gantt_place_in_lane(band, top, 0, point, header_extent);
}
