// The time scale over a Gantt column: the header cell shows the months and,
// below them, the days (or weeks, when days are too narrow) of the visible
// time range at the column's scale, weekends shaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vudure/draw_area.h"
#include "platform/vudure/draw_canvas.h"
#include "platform/vudure/multi_layer.h"

// The shade of days off: weekends in the scale, non-working days in the rows.
inline constexpr std::uint32_t gantt_weekend_fill = 0xDCDCDC;

struct Time_scale_tick {
  std::int32_t x = 0;      // device pixels
  std::int32_t width = 0;  // to the next tick
  std::string label;
  bool weekend = false;
};

struct Time_scale {
  std::vector<Time_scale_tick> months;
  std::vector<Time_scale_tick> days;  // days, or weeks (Mondays) when days are narrow
  bool weeks = false;
};

// The ticks of the time axis between two device x of an area (the column's
// left and right edges).
[[nodiscard]] Time_scale gantt_time_scale(const CMultiLayerCalcManager& calc, const CDrawArea& area, std::int32_t left,
                                          std::int32_t right);

// Draws the scale into the header rectangle (device pixels).
void draw_gantt_time_scale(Vu_canvas& dc, const CMultiLayerCalcManager& calc, const CDrawArea& area,
                           const Vu_rect& header);
