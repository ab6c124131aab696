/*
 * Converts points between logical, time-location and high-precision coordinates, and keeps a
 * shape's points in one chosen layer. The manager holds the axis origins and scales, and
 * conversion between two different layers passes through the integer logical point. The object
 * stores converted points and caches their logical positions lazily. Changing an axis raises the
 * manager's generation, and a cache whose generation differs is rebuilt at the next logical read.
 */
#include "platform/vudure/multi_layer.h"

#include <cmath>
#include <limits>

namespace {

// Rounds to the nearest integer with halves going up, so 2.5 gives 3 and -2.5 gives -2. NaN
// becomes 0, and the limits are tested before the cast because converting an out-of-range double
// is undefined.
std::int32_t to_int(double v) noexcept {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(std::floor(v + 0.5));
}

}  // namespace

int layer_of(const CGAnyPoint& p) noexcept {
  switch (p.index()) {
    case 1:
      return calc_layer::time_location;
    case 2:
      return calc_layer::high_precision;
    default:
      return calc_layer::logical;
  }
}

// A zero scale is replaced by 1, since the inverse transform divides by it; a negative one is kept
// and reverses the axis.
void CMultiLayerCalcManager::set_time_axis(vq_date time_origin, double logical_per_minute, bool horizontal,
                                           std::int32_t origin) {
  m_time_origin = time_origin;
  m_per_minute = logical_per_minute != 0.0 ? logical_per_minute : 1.0;
  m_time_horizontal = horizontal;
  m_time_origin_logical = origin;
  OnInvalidateLayer(calc_layer::time_location);
}

void CMultiLayerCalcManager::set_location_axis(double location_origin, double logical_per_location,
                                               std::int32_t origin) {
  m_location_origin = location_origin;
  m_per_location = logical_per_location != 0.0 ? logical_per_location : 1.0;
  m_location_origin_logical = origin;
  OnInvalidateLayer(calc_layer::time_location);
}

void CMultiLayerCalcManager::set_high_precision(double x0, double x_scale, double y0, double y_scale) {
  m_x0 = x0;
  m_xs = x_scale != 0.0 ? x_scale : 1.0;
  m_y0 = y0;
  m_ys = y_scale != 0.0 ? y_scale : 1.0;
  OnInvalidateLayer(calc_layer::high_precision);
}

std::int32_t CMultiLayerCalcManager::time_to_logical(vq_date d) const noexcept {
  if (d.IsNull()) return m_time_origin_logical;
  // Both values become doubles before the subtraction, so a date before the origin gives a
  // negative distance. With origin 10 and scale 0.5, a date 90 minutes later lands on 55.
  const double minutes = static_cast<double>(d.GetData()) - static_cast<double>(m_time_origin.GetData());
  return to_int(m_time_origin_logical + minutes * m_per_minute);
}

// Rounds to a whole minute and answers a null date when the result falls below zero or reaches the
// null value.
vq_date CMultiLayerCalcManager::logical_to_time(std::int32_t v) const noexcept {
  const double minutes = (static_cast<double>(v) - m_time_origin_logical) / m_per_minute;
  const double data = static_cast<double>(m_time_origin.GetData()) + std::floor(minutes + 0.5);
  if (data < 0 || data >= static_cast<double>(vq_date::null_data)) return vq_date{};
  return vq_date::FromData(static_cast<std::uint32_t>(data));
}

Vu_point CMultiLayerCalcManager::TimeLoc2Draw(const CTimeLocPoint& p) const noexcept {
  const std::int32_t t = time_to_logical(p.GetTime());
  const std::int32_t l = to_int(m_location_origin_logical + (p.GetLocation() - m_location_origin) * m_per_location);
  return m_time_horizontal ? Vu_point{t, l} : Vu_point{l, t};
}

CTimeLocPoint CMultiLayerCalcManager::Draw2TimeLoc(Vu_point p) const noexcept {
  const std::int32_t t = m_time_horizontal ? p.x : p.y;
  const std::int32_t l = m_time_horizontal ? p.y : p.x;
  return {logical_to_time(t), m_location_origin + (l - m_location_origin_logical) / m_per_location};
}

CGHighPrecPoint CMultiLayerCalcManager::Draw2LL(Vu_point p) const noexcept {
  return {m_x0 + p.x / m_xs, m_y0 + p.y / m_ys};
}

Vu_point CMultiLayerCalcManager::LL2Draw(const CGHighPrecPoint& p) const noexcept {
  return {to_int((p.x - m_x0) * m_xs), to_int((p.y - m_y0) * m_ys)};
}

// The stored alternative, not a layer argument, decides how the point is read. High-precision x
// 1.26 at scale 10 and origin 0 becomes logical 13, so going on to another layer carries that
// rounding.
CGAnyPoint CMultiLayerCalcManager::convert(const CGAnyPoint& p, int layer) const {
  Vu_point logical;
  switch (p.index()) {
    case 0:
      logical = std::get<CGPoint>(p).p;
      break;
    case 1:
      logical = TimeLoc2Draw(std::get<CGTLPoint>(p).tl);
      break;
    default:
      logical = LL2Draw(std::get<CGHighPrecPoint>(p));
      break;
  }
  // Returning the original here spares a same-layer request the loss through integers.
  if (layer == layer_of(p)) return p;
  if (layer == calc_layer::time_location) return CGTLPoint{Draw2TimeLoc(logical)};
  if (layer == calc_layer::high_precision) return Draw2LL(logical);
  return CGPoint{logical};
}

// The layer is ignored: one counter serves them all, so any change makes every dependent cache
// stale.
void CMultiLayerCalcManager::OnInvalidateLayer(int) { ++m_generation; }

// Values outside the source range extrapolate: 15 from [0, 10] onto [100, 200] gives 250.
double CMultiLayerCalcManager::Linear2Linear(double v, double from0, double from1, double to0, double to1) noexcept {
  if (from1 == from0) return to0;
  return to0 + (v - from0) * (to1 - to0) / (from1 - from0);
}

void CMultiLayerCalcObject::SetCalcManager(CMultiLayerCalcManager* manager) noexcept {
  m_calc = manager;
  // Two managers can share a generation number, so the cache is reset to 0 explicitly.
  m_cache_generation = 0;
}

void CMultiLayerCalcObject::SetDataLayer(int layer) noexcept {
  if (layer == m_data_layer) return;
  // Without a manager the points stay as they are and only the layer for later additions changes.
  if (m_calc)
    for (CGAnyPoint& p : m_points) p = m_calc->convert(p, layer);
  m_data_layer = layer;
  m_cache_generation = 0;
}

void CMultiLayerCalcObject::Add(const CGAnyPoint& p) {
  m_points.push_back(m_calc ? m_calc->convert(p, m_data_layer) : p);
  m_cache_generation = 0;
}

void CMultiLayerCalcObject::SetPoint(std::size_t index, const CGAnyPoint& p) {
  // Indexes skipped by the growth hold default logical points, whatever the data layer.
  if (index >= m_points.size()) m_points.resize(index + 1);
  m_points[index] = m_calc ? m_calc->convert(p, m_data_layer) : p;
  m_cache_generation = 0;
}

void CMultiLayerCalcObject::ClearPoints() noexcept {
  m_points.clear();
  m_cache.clear();
  m_cache_generation = 0;
}

CGAnyPoint CMultiLayerCalcObject::GetGP(int layer, std::size_t index) const {
  if (index >= m_points.size()) return CGPoint{};
  if (layer == calc_layer::logical) return CGPoint{logical_point(index)};
  return m_calc ? m_calc->convert(m_points[index], layer) : m_points[index];
}

Vu_point CMultiLayerCalcObject::logical_point(std::size_t index) const {
  if (index >= m_points.size()) return {};
  const std::uint32_t generation = m_calc ? m_calc->generation() : 1;
  // The size test also catches a point list that grew or shrank. One stale read rebuilds the whole
  // cache, so later reads are plain lookups.
  if (m_cache_generation != generation || m_cache.size() != m_points.size()) {
    m_cache.resize(m_points.size());
    for (std::size_t i = 0; i < m_points.size(); ++i) {
      const CGAnyPoint& p = m_points[i];
      if (m_calc) {
        m_cache[i] = std::get<CGPoint>(m_calc->convert(p, calc_layer::logical)).p;
      } else {
        m_cache[i] = p.index() == 0 ? std::get<CGPoint>(p).p : Vu_point{};
      }
    }
    m_cache_generation = generation;
  }
  return m_cache[index];
}

void CMultiLayerCalcObject::InvalidateLayer(int layer) noexcept {
  // Cached positions derive from the data layer, so invalidating an unrelated layer leaves them in
  // place.
  if (layer == m_data_layer || layer == calc_layer::logical) m_cache_generation = 0;
}
