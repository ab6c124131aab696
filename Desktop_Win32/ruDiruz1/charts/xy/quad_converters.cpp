/*
 * Converts between a chart's logical points, HIMETRIC pairs, device pixels and integer quad units.
 * Device points are first made HIMETRIC and then take the himetric_to_quad path;
 * quad_to_device_point divides by the same factors and undoes the same axis swap, so the two must
 * be changed together. The base class supplies rectangles, differences and the way back to logical
 * points on top of the per-kind methods. A shape manager has to be set before any point is
 * converted, since factors, modes and layers are all read from it.
 */
#include "charts/xy/quad_converters.h"

#include <cmath>
#include <limits>

#include "platform/zoZE010/vq_date.h"

std::int32_t quad_trunc(double v) {
  // Truncating before the range test lets 2147483647.9 pass as 2147483647. The finite test is
  // needed for NaN, which would slip through both comparisons.
  const double t = std::trunc(v);
  if (!std::isfinite(t) || t < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
      t > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    throw Quad_scale_error("a chart coordinate does not fit the quad index");
  return static_cast<std::int32_t>(t);
}

void Xy_quad_converter::set_shape_manager(CEntityShapeManager* manager) noexcept {
  // The manager is kept as a plain pointer and not owned. One of the wrong kind causes no error
  // here; it surfaces when manager() is next called.
  m_manager = dynamic_cast<CTimeLocShapeManager*>(manager);
}

const CTimeLocShapeManager& Xy_quad_converter::manager() const {
  if (!m_manager) throw Quad_scale_error("the chart has no time-location shape manager");
  return *m_manager;
}

double Xy_quad_converter::checked(double factor, const char* what) {
  // Negative factors pass; zero is refused because the quad_to_device_point methods divide by
  // these values.
  if (factor == 0.0 || !std::isfinite(factor)) throw Quad_scale_error(std::string("the chart's ") + what + " is zero");
  return factor;
}

std::string Xy_quad_converter::factors_error() const {
  // The getters are called only for the exception they may raise, so the first unusable factor is
  // the one reported. A missing manager is reported the same way, through sx().
  try {
    (void)sx();
    (void)sy();
    if (m_kind == Xy_chart_kind::time_location) {
      (void)time_scale();
      (void)density();
    }
  } catch (const Quad_scale_error& e) {
    return e.what();
  }
  return {};
}

std::int32_t Xy_quad_converter::device(double himetric) const {
  // Stops a NaN or infinite quotient before it reaches the pixel conversion.
  if (!std::isfinite(himetric)) throw Quad_scale_error("a chart coordinate does not fit the screen");
  return manager().convHimetric2DP(himetric);
}

CGHighPrecPoint Xy_quad_converter::high_precision(const Vu_point& logical) const {
  return std::get<CGHighPrecPoint>(manager().convert(CGPoint{logical}, calc_layer::high_precision));
}

void Xy_quad_converter::chart_rect_to_quad(Vu_rect& out, const Vu_rect& logical) const {
  Vu_point a;
  Vu_point b;
  chart_point_to_quad(a, {logical.left, logical.top});
  chart_point_to_quad(b, {logical.right, logical.bottom});
  // A reversed or swapped axis can put the first corner beyond the second, so the corners are put
  // in order again.
  out = normalized({a.x, a.y, b.x, b.y});
}

Vu_point Xy_quad_converter::quad_to_logical(const Vu_point& q) const {
  const CTimeLocShapeManager& m = manager();
  const auto ll = [&m](double x, double y) { return m.LL2Draw(CGHighPrecPoint{x, y}); };
  switch (m_kind) {
    case Xy_chart_kind::time_location: {
      vq_date date;
      // Quad x already is the packed date without its top bit, so it goes straight back into a
      // date.
      date.SetData(static_cast<std::uint32_t>(q.x));
      return m.TimeLoc2Draw(CTimeLocPoint(date, q.y));
    }
    case Xy_chart_kind::length_length:
      return ll(q.x, q.y);
    case Xy_chart_kind::time_length:
      // With vertical time, a chart point (3, 7) is stored as quad (7, 3); passing y before x
      // restores it.
      return horizontal_time() ? ll(q.x, q.y) : ll(q.y, q.x);
    case Xy_chart_kind::location_length:
      return vertical_location() ? ll(q.x, q.y) : ll(q.y, q.x);
  }
  return {};
}

std::int32_t Xy_quad_converter::quad_delta_x(std::int32_t a, std::int32_t b) const {
  // For these kinds x is a plain number. The subtraction is done in 64 bits so it cannot overflow,
  // and only the result is narrowed.
  if (m_kind == Xy_chart_kind::length_length || m_kind == Xy_chart_kind::location_length)
    return static_cast<std::int32_t>(static_cast<std::int64_t>(b) - a);
  // For time kinds the packed values are made dates again, so that the difference comes out in
  // minutes and not in packed units.
  vq_date da;
  vq_date db;
  da.SetData(static_cast<std::uint32_t>(a));
  db.SetData(static_cast<std::uint32_t>(b));
  return static_cast<std::int32_t>((db - da).GetTotalMinutes());
}

std::int32_t Xy_quad_converter::quad_delta_y(std::int32_t a, std::int32_t b) const {
  // No kind keeps a date on quad y, so a plain difference serves them all.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(b) - a);
}

// --- time by location ---

void Time_loc_quad_unit_converter::chart_point_to_quad(Vu_point& out, const Vu_point& logical) const {
  const CTimeLocPoint p = std::get<CGTLPoint>(manager().convert(CGPoint{logical}, calc_layer::time_location)).GetPoint();
  out = {quad_date_x(p.GetTime().GetData()), quad_trunc(p.GetLocation())};
}

void Time_loc_quad_unit_converter::himetric_to_quad(Vu_point& out, const Quad_pair& v) const {
  // Time lands on quad x whichever way the chart runs. With time scale 2 and density 3, the pair
  // (10, 20) gives (20, 60) for horizontal time and (40, 30) for vertical.
  if (horizontal_time())
    out = {quad_trunc(v.x * time_scale()), quad_trunc(v.y * density())};
  else
    out = {quad_trunc(v.y * time_scale()), quad_trunc(v.x * density())};
}

void Time_loc_quad_unit_converter::device_point_to_quad(Vu_point& out, const Vu_point& d) const {
  himetric_to_quad(out, {himetric(d.x), himetric(d.y)});
}

void Time_loc_quad_unit_converter::quad_to_device_point(Vu_point& out, const Vu_point& q) const {
  // Reverses himetric_to_quad: in the vertical case above, quad (40, 30) gives 30 / 3 = 10 across
  // and 40 / 2 = 20 down, in HIMETRIC, before the step to pixels.
  if (horizontal_time())
    out = {device(q.x / time_scale()), device(q.y / density())};
  else
    out = {device(q.y / density()), device(q.x / time_scale())};
}

// --- length by length ---

void Hi_hi_quad_unit_converter::chart_point_to_quad(Vu_point& out, const Vu_point& logical) const {
  const CGHighPrecPoint p = high_precision(logical);
  // Both axes are lengths, so this kind never swaps them and needs no axis mode.
  out = {quad_trunc(p.x), quad_trunc(p.y)};
}

void Hi_hi_quad_unit_converter::himetric_to_quad(Vu_point& out, const Quad_pair& v) const {
  out = {quad_trunc(v.x * sx()), quad_trunc(v.y * sy())};
}

void Hi_hi_quad_unit_converter::device_point_to_quad(Vu_point& out, const Vu_point& d) const {
  himetric_to_quad(out, {himetric(d.x), himetric(d.y)});
}

void Hi_hi_quad_unit_converter::quad_to_device_point(Vu_point& out, const Vu_point& q) const {
  out = {device(q.x / sx()), device(q.y / sy())};
}

// --- time by length ---

void Time_hi_quad_unit_converter::chart_point_to_quad(Vu_point& out, const Vu_point& logical) const {
  const CGHighPrecPoint p = high_precision(logical);
  // The mask is applied after quad_trunc, so a time above 2147483647 raises an error instead of
  // being masked; the mask changes only negative values.
  if (horizontal_time())
    out = {quad_trunc(p.x) & 0x7fffffff, quad_trunc(p.y)};
  else
    out = {quad_trunc(p.y) & 0x7fffffff, quad_trunc(p.x)};
}

void Time_hi_quad_unit_converter::himetric_to_quad(Vu_point& out, const Quad_pair& v) const {
  // Each factor belongs to a chart axis, not a quad axis: sx always scales the horizontal value,
  // and the swap only decides where the product is stored.
  if (horizontal_time())
    out = {quad_trunc(v.x * sx()), quad_trunc(v.y * sy())};
  else
    out = {quad_trunc(v.y * sy()), quad_trunc(v.x * sx())};
}

void Time_hi_quad_unit_converter::device_point_to_quad(Vu_point& out, const Vu_point& d) const {
  himetric_to_quad(out, {himetric(d.x), himetric(d.y)});
}

void Time_hi_quad_unit_converter::quad_to_device_point(Vu_point& out, const Vu_point& q) const {
  // With vertical time the horizontal length sits in quad y, hence y divided by sx. With sx 2 and
  // sy 5, the pair (10, 20) became quad (100, 20), and 20 / 2 and 100 / 5 bring it back.
  if (horizontal_time())
    out = {device(q.x / sx()), device(q.y / sy())};
  else
    out = {device(q.y / sx()), device(q.x / sy())};
}

// --- location by length ---

void Loc_hi_quad_unit_converter::chart_point_to_quad(Vu_point& out, const Vu_point& logical) const {
  const CGHighPrecPoint p = high_precision(logical);
  // Location ends up on quad y in both cases: the axes are kept when location is vertical and
  // swapped otherwise.
  if (vertical_location())
    out = {quad_trunc(p.x), quad_trunc(p.y)};
  else
    out = {quad_trunc(p.y), quad_trunc(p.x)};
}

void Loc_hi_quad_unit_converter::himetric_to_quad(Vu_point& out, const Quad_pair& v) const {
  // Scaling comes before the swap, so each factor stays with its own chart axis.
  const std::int32_t along_x = quad_trunc(v.x * sx());
  const std::int32_t along_y = quad_trunc(v.y * sy());
  out = vertical_location() ? Vu_point{along_x, along_y} : Vu_point{along_y, along_x};
}

void Loc_hi_quad_unit_converter::device_point_to_quad(Vu_point& out, const Vu_point& d) const {
  himetric_to_quad(out, {himetric(d.x), himetric(d.y)});
}

void Loc_hi_quad_unit_converter::quad_to_device_point(Vu_point& out, const Vu_point& q) const {
  // Uses the same test as himetric_to_quad; a different one would exchange the axes on the way
  // back.
  if (vertical_location())
    out = {device(q.x / sx()), device(q.y / sy())};
  else
    out = {device(q.y / sx()), device(q.x / sy())};
}

// The result is never null: time by location, and any value outside the enumeration, reaches the
// last return. The new converter has no manager yet.
std::unique_ptr<Xy_quad_converter> make_xy_quad_converter(Xy_chart_kind kind) {
  switch (kind) {
    case Xy_chart_kind::length_length:
      return std::make_unique<Hi_hi_quad_unit_converter>();
    case Xy_chart_kind::time_length:
      return std::make_unique<Time_hi_quad_unit_converter>();
    case Xy_chart_kind::location_length:
      return std::make_unique<Loc_hi_quad_unit_converter>();
    case Xy_chart_kind::time_location:
      break;
  }
  return std::make_unique<Time_loc_quad_unit_converter>();
}
