// Where the insert tool puts a new bar across its row: in the lane of the row
// under the point, never above the row's top.
#pragma once

#include <cstdint>
#include <vector>

#include "charts/gantt/gantt_tool_rules.h"

// The place event's values: the bar's position along the row axis and its height.
struct Gantt_shape_place {
  std::int32_t position = 0;
  std::int32_t height = 0;
  friend bool operator==(const Gantt_shape_place&, const Gantt_shape_place&) = default;
};

// The lane under `point` of the row that starts at `row_top`, offset by the
// header's extent (where the data rows begin). A row of length `row_length`
// (0: not known) whose point lies past its end takes the bar in its first lane.
[[nodiscard]] Gantt_shape_place gantt_place_in_lane(const Gantt_band_layout& band, std::int32_t row_top,
                                                    std::int32_t row_length, std::int32_t point,
                                                    std::int32_t header_extent) noexcept;

// The row `point` lies in, over rows of these heights from the first row's
// top: below the last row the last, above the first the first; -1 without rows.
[[nodiscard]] int gantt_row_at_point(const std::vector<int>& heights, std::int32_t point);

// The lane under `point` of the row it lies in, over rows of these heights
// from the first row's top (the rows as they lie once the insertion changed
// them): below the last row the last row's, above the first the first row's.
// Without rows the data area's top is the row's top.
[[nodiscard]] Gantt_shape_place gantt_place_at_point(const Gantt_band_layout& band, const std::vector<int>& heights,
                                                     std::int32_t point, std::int32_t header_extent);
