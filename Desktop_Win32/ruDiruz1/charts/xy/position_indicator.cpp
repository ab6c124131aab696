/*
 * Turns mouse moves over an observed area into one line of text and hands it to the publisher. A
 * move goes through the base class to UpdateText, then PositionText, which reads the point in two
 * coordinate layers, lets each axis mode choose the value and its format, and joins the parts. The
 * cleared flag ties moves and mouse-outs together, so that leaving the area blanks the text once.
 */
#include "charts/xy/position_indicator.h"

#include <cmath>
#include <cstdio>

#include "platform/vudure/draw_area.h"
#include "platform/vudure/shape_manager.h"
#include "platform/zoZE010/vq_date.h"

namespace {

// Axis modes whose value is a percentage, a location or a time.
constexpr int percent_mode = 1, location_mode = 2, time_mode = 4, percent_mode2 = 8;
// Date formats of the position text: the short date and the time of day.
constexpr int short_date_format = 2, time_of_day_format = 8;

// Text longer than 63 characters is cut, never written past the buffer.
std::string printed(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The value along one axis of the given mode: the time as a date's packed value,
// the location, or the high-precision coordinate.
double axis_value(int mode, const CTimeLocPoint& time_location, double high_precision) {
  if (mode == time_mode) {
    const vq_date t = time_location.GetTime();
    // The -1 stands for no time; FormatDate turns it into an empty text.
    return t.IsNull() ? -1.0 : static_cast<double>(t.GetData());
  }
  if (mode == location_mode) return time_location.GetLocation();
  return high_precision;
}

std::string axis_text(const CTimeLocShapeManager& manager, int mode, double value) {
  // Modes are matched as whole values, not as bits, so a combination such as 3 gives an empty
  // text.
  switch (mode) {
    case percent_mode:
    case percent_mode2:
      return CPositionIndicator::FormatPercent(value);
    case location_mode:
      return CPositionIndicator::FormatLocation(manager, value);
    case time_mode:
      return CPositionIndicator::FormatDate(static_cast<std::int64_t>(std::trunc(value)));
    default:
      return {};
  }
}

}  // namespace

void CPositionIndicator::OnMouseMove(std::int32_t x, std::int32_t y, CDrawArea* area) {
  m_cleared = false;
  // The base class goes first because UpdateText reads the observed area and the logical position
  // from it.
  CMouseObserver::OnMouseMove(x, y, area);
  UpdateText();
}

void CPositionIndicator::OnMouseOut() {
  // The flag starts true, so a mouse-out before the first move publishes nothing, and neither does
  // a second one in a row.
  if (m_cleared) return;
  Publish({});
  m_cleared = true;
}

void CPositionIndicator::UpdateText() {
  const CDrawArea* area = observed_area();
  if (!area) return;
  // The cast gives null for a manager of another kind; PositionText then leaves both axis values
  // empty and still shows the point.
  Publish(PositionText(dynamic_cast<const CTimeLocShapeManager*>(area->GetShapeManager()), logical_position()));
}

std::string CPositionIndicator::PositionText(const CTimeLocShapeManager* manager, Vu_point logical) {
  std::string h, v;
  if (manager) {
    const CTimeLocPoint time_location = manager->Draw2TimeLoc(logical);
    const CGHighPrecPoint high = manager->Draw2LL(logical);
    const int horizontal = manager->GetHorzAxeMode(), vertical = manager->GetVertAxeMode();
    h = axis_text(*manager, horizontal, axis_value(horizontal, time_location, high.x));
    v = axis_text(*manager, vertical, axis_value(vertical, time_location, high.y));
  }
  return JoinText(h, v, FormatPoint(logical));
}

std::string CPositionIndicator::FormatPoint(Vu_point p) {
  return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

std::string CPositionIndicator::FormatPercent(double value) {
  // The value counts hundredths of a percent, and fractions of those are dropped before printing:
  // 1234.9 becomes 1234 and prints as 12.34%.
  const double n = std::trunc(value);
  return printed("%2.2f", n * 0.01) + "%";
}

std::string CPositionIndicator::FormatLocation(const CTimeLocShapeManager& manager, double value) {
  // The unit name follows the number with no space added here: 1500 with a factor of 1000 prints
  // 1.50 and then the name.
  return printed("%.2f", value / manager.location_unit_factor()) + manager.location_unit_name();
}

// The range is checked on the 64-bit value, before the cast to 32 unsigned bits could wrap a
// negative or large number into a valid-looking date.
std::string CPositionIndicator::FormatDate(std::int64_t data) {
  // A time outside the dates names no day.
  if (data < 0 || data >= static_cast<std::int64_t>(vq_date::null_data)) return {};
  vq_date date;
  date.SetData(static_cast<std::uint32_t>(data));
  const std::string day = date.GetFormattedDate(vq_date::GetFormatString(short_date_format)).c_str();
  const std::string time = date.GetFormattedDate(vq_date::GetFormatString(time_of_day_format)).c_str();
  // A four-character time such as 9:05 gets a second space, so it takes the same width as 10:05.
  return day + (time.size() < 5 ? "  " : " ") + time;
}

std::string CPositionIndicator::JoinText(const std::string& h, const std::string& v, const std::string& point) {
  // The separators stay even when both axis texts are empty, so the result then begins with the
  // comma.
  return h + ", " + v + "   " + point;
}
