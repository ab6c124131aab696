// The histogram band under a time-location chart: a histogram whose periods
// lie where the chart shows their dates, read again from the chart's time
// axis and its area's zoom and scroll position at every drawing, so that the
// band keeps in step with the chart.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/vudure/multi_layer.h"

namespace histogram_band {
// The draw objects a band is made as, its tracker and the tool of the tracker's "Refresh" button.
inline constexpr std::int32_t draw_object = 29;
inline constexpr std::int32_t draw_object_alt = 22;
inline constexpr std::int32_t tracker = 1;
inline constexpr std::int32_t refresh_tool = 60241;
// The hit code of the tracker's "Refresh" button.
inline constexpr int refresh_hit = 0x180;
// The button's size and the colour of the band's selection corners.
inline constexpr std::int32_t button_width = 80;
inline constexpr std::int32_t button_height = 20;
inline constexpr std::uint32_t corner_colour = 0xFF6464;
}  // namespace histogram_band

// Sets `axis` so that a date lies where the chart draws it: the chart's time
// axis (its logical units) seen through `to_device`, the area's linear map of
// logical points to device pixels. False, leaving `axis` as it was, when the
// chart's time does not run across or the map shrinks the axis to nothing.
bool band_time_axis(const CMultiLayerCalcManager& chart, const std::function<Vu_point(Vu_point)>& to_device,
                    CMultiLayerCalcManager& axis);
