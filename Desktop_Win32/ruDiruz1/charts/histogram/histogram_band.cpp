#include "charts/histogram/histogram_band.h"

#include <cmath>

bool band_time_axis(const CMultiLayerCalcManager& chart, const std::function<Vu_point(Vu_point)>& to_device,
                    CMultiLayerCalcManager& axis) {
  if (!chart.time_is_horizontal() || !to_device) return false;
  // the device scale over a long logical stretch, so that rounding does not add up along the axis
  constexpr std::int32_t stretch = 1000000;
  const vq_date origin = chart.time_origin();
  const std::int32_t at = chart.time_to_logical(origin);
  const std::int32_t x0 = to_device({at, 0}).x;
  const double scale = static_cast<double>(to_device({at + stretch, 0}).x - x0) / stretch;
  const double per_minute = chart.logical_per_minute() * scale;
  if (!std::isfinite(per_minute) || per_minute == 0.0) return false;
  axis.set_time_axis(origin, per_minute, true, x0);
  return true;
}
