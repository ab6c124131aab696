/*
 * Turns a pixel span of a Gantt column into month ticks and day or week ticks, and paints them as
 * a two-row header. An x goes through the area's transform to a logical position, which the calc
 * manager turns into a date; `device_x` takes the way back, so ticks and span share one mapping.
 * `draw_gantt_time_scale` computes the ticks anew on each call and keeps nothing between calls.
 */
#include "spreadsheet/knobs/gantt_time_scale.h"

#include <algorithm>

namespace {

constexpr const char* month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Below this many pixels a day gets no label of its own: the scale shows weeks.
constexpr std::int32_t min_day_pixels = 14;
// A bound on the days walked, whatever the scale.
constexpr int max_days = 4000;

std::int32_t device_x(const CMultiLayerCalcManager& calc, const CDrawArea& area, vq_date d) {
  return area.AreaLP2Medium(Vu_point{calc.time_to_logical(d), 0}).x;
}

}  // namespace

Time_scale gantt_time_scale(const CMultiLayerCalcManager& calc, const CDrawArea& area, std::int32_t left,
                            std::int32_t right) {
  Time_scale scale;
  if (right <= left) return scale;
  vq_date day = calc.logical_to_time(area.Medium2AreaLP(Vu_point{left, 0}).x);
  if (day.IsNull()) return scale;
  // The time of day is dropped so that ticks fall on day boundaries. The first tick may therefore
  // lie left of `left`.
  day = vq_date(day.GetYear(), day.GetMonth(), day.GetDay());
  vq_date next = day;
  next.AddDay(1);
  // The width of the first day decides for the whole span: 13 pixels give weeks, 14 give days.
  scale.weeks = device_x(calc, area, next) - device_x(calc, area, day) < min_day_pixels;
  int month = -1;
  for (int n = 0; n < max_days && !day.IsNull(); ++n) {
    const std::int32_t x = device_x(calc, area, day);
    if (x >= right) break;
    next = day;
    next.AddDay(1);
    // Past the last date the platform can hold, `next` is null: that day reaches to the right edge
    // and ends the loop.
    const std::int32_t x1 = next.IsNull() ? right : device_x(calc, area, next);
    const int dow = day.GetDayOfWeek();
    if (day.GetMonth() != month) {
      month = day.GetMonth();
      if (!scale.months.empty()) scale.months.back().width = x - scale.months.back().x;
      scale.months.push_back(
          {x, 0, std::string(month_names[(month - 1) % 12]) + " " + std::to_string(day.GetYear()), false});
    }
    // In week mode only Mondays make a tick, with width 0 until the pass after the loop; days
    // before the first Monday get none.
    if (!scale.weeks)
      scale.days.push_back({x, x1 - x, std::to_string(day.GetDay()), dow == 0 || dow == 6});
    else if (dow == 1)
      scale.days.push_back({x, 0, std::to_string(day.GetDay()), false});
    day = next;
  }
  if (!scale.months.empty()) scale.months.back().width = right - scale.months.back().x;
  if (scale.weeks)
    for (std::size_t i = 0; i < scale.days.size(); ++i)
      scale.days[i].width = (i + 1 < scale.days.size() ? scale.days[i + 1].x : right) - scale.days[i].x;
  return scale;
}

void draw_gantt_time_scale(Vu_canvas& dc, const CMultiLayerCalcManager& calc, const CDrawArea& area,
                           const Vu_rect& header) {
  if (header.width() <= 0 || header.height() <= 0) return;
  const Time_scale scale = gantt_time_scale(calc, area, header.left, header.right);
  const std::int32_t middle = header.top + header.height() / 2;
  const Vu_pen line{0, 1, 0xA0A0A0};
  dc.push_clip(header);
  dc.fill_rect(header, 0xF4F0EC);
  for (const Time_scale_tick& m : scale.months) {
    // A month that began left of the header keeps its label at the header's left edge.
    const Vu_rect r{std::max(m.x, header.left), header.top, m.x + m.width, middle};
    dc.line({m.x, header.top}, {m.x, header.bottom}, line);
    dc.text({r.left + 3, r.top, r.right, r.bottom}, m.label, CLogFont{}, vu_text_align::left | vu_text_align::vcenter);
  }
  for (const Time_scale_tick& d : scale.days) {
    const Vu_rect r{d.x, middle, d.x + d.width, header.bottom};
    if (d.weekend) dc.fill_rect({r.left + 1, r.top + 1, r.right, r.bottom}, gantt_weekend_fill);
    dc.line({d.x, middle}, {d.x, header.bottom}, line);
    dc.text(r, d.label, CLogFont{}, vu_text_align::center | vu_text_align::vcenter);
  }
  dc.line({header.left, middle}, {header.right, middle}, line);
  dc.line({header.left, header.bottom - 1}, {header.right, header.bottom - 1}, line);
  dc.pop_clip();
}
