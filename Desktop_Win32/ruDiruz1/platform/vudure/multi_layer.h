// Multi-layer coordinates: a shape keeps its points in one coordinate layer
// and reads them in any other through its manager's transforms. Layer 10 is
// the area's logical point, layer 20 the time-location point (a date and a
// location), layer 30 the high-precision point (two doubles).
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "platform/vudure/vudure_geometry.h"
#include "platform/zoZE010/vq_date.h"

namespace calc_layer {
inline constexpr int logical = 10;
inline constexpr int time_location = 20;
inline constexpr int high_precision = 30;
}  // namespace calc_layer

class CTimeLocPoint {
public:
  CTimeLocPoint() = default;
  CTimeLocPoint(vq_date time, double location) noexcept : m_time(time), m_location(location) {}
  [[nodiscard]] vq_date GetTime() const noexcept { return m_time; }
  [[nodiscard]] double GetLocation() const noexcept { return m_location; }
  friend bool operator==(const CTimeLocPoint&, const CTimeLocPoint&) = default;

private:
  vq_date m_time;
  double m_location = 0.0;
};

struct CGPoint {
  Vu_point p;
  friend bool operator==(const CGPoint&, const CGPoint&) = default;
};
struct CGTLPoint {
  CTimeLocPoint tl;
  [[nodiscard]] const CTimeLocPoint& GetPoint() const noexcept { return tl; }
  friend bool operator==(const CGTLPoint&, const CGTLPoint&) = default;
};
struct CGHighPrecPoint {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const CGHighPrecPoint&, const CGHighPrecPoint&) = default;
};
using CGAnyPoint = std::variant<CGPoint, CGTLPoint, CGHighPrecPoint>;

[[nodiscard]] int layer_of(const CGAnyPoint& p) noexcept;

// The transforms between the layers. Time runs along x when the time axis is
// horizontal, else along y; the location runs along the other axis.
class CMultiLayerCalcManager {
public:
  CMultiLayerCalcManager() = default;
  virtual ~CMultiLayerCalcManager() = default;

  // logical = origin + minutes from `time_origin` x `logical_per_minute`.
  void set_time_axis(vq_date time_origin, double logical_per_minute, bool horizontal, std::int32_t origin = 0);
  // logical = origin + (location - location_origin) x logical_per_location.
  void set_location_axis(double location_origin, double logical_per_location, std::int32_t origin = 0);
  // logical = (v - v0) x scale, per axis.
  void set_high_precision(double x0, double x_scale, double y0, double y_scale);

  [[nodiscard]] bool time_is_horizontal() const noexcept { return m_time_horizontal; }
  [[nodiscard]] double logical_per_minute() const noexcept { return m_per_minute; }
  [[nodiscard]] double logical_per_location() const noexcept { return m_per_location; }
  [[nodiscard]] vq_date time_origin() const noexcept { return m_time_origin; }

  [[nodiscard]] Vu_point TimeLoc2Draw(const CTimeLocPoint& p) const noexcept;
  [[nodiscard]] CTimeLocPoint Draw2TimeLoc(Vu_point p) const noexcept;
  [[nodiscard]] CGHighPrecPoint Draw2LL(Vu_point p) const noexcept;
  [[nodiscard]] Vu_point LL2Draw(const CGHighPrecPoint& p) const noexcept;
  // The logical position of a date along the time axis.
  [[nodiscard]] std::int32_t time_to_logical(vq_date d) const noexcept;
  [[nodiscard]] vq_date logical_to_time(std::int32_t v) const noexcept;

  [[nodiscard]] CGAnyPoint convert(const CGAnyPoint& p, int layer) const;

  // Every point cached from `layer` is stale; the objects read them again.
  virtual void OnInvalidateLayer(int layer);
  [[nodiscard]] std::uint32_t generation() const noexcept { return m_generation; }

  // v mapped from [from0, from1] onto [to0, to1]; to0 when the source range is empty.
  [[nodiscard]] static double Linear2Linear(double v, double from0, double from1, double to0, double to1) noexcept;

private:
  vq_date m_time_origin = vq_date(2000, 1, 1);
  double m_per_minute = 1.0;
  bool m_time_horizontal = true;
  std::int32_t m_time_origin_logical = 0;
  double m_location_origin = 0.0;
  double m_per_location = 1.0;
  std::int32_t m_location_origin_logical = 0;
  double m_x0 = 0.0, m_xs = 1.0, m_y0 = 0.0, m_ys = 1.0;
  std::uint32_t m_generation = 1;
};

// The points of a shape, kept in its data layer.
class CMultiLayerCalcObject {
public:
  explicit CMultiLayerCalcObject(int data_layer = calc_layer::logical) noexcept : m_data_layer(data_layer) {}
  virtual ~CMultiLayerCalcObject() = default;

  void SetCalcManager(CMultiLayerCalcManager* manager) noexcept;
  [[nodiscard]] CMultiLayerCalcManager* GetCalcManager() const noexcept { return m_calc; }
  [[nodiscard]] int GetDataLayer() const noexcept { return m_data_layer; }
  void SetDataLayer(int layer) noexcept;
  // Appends a point; it is converted into the data layer.
  void Add(const CGAnyPoint& p);
  void SetPoint(std::size_t index, const CGAnyPoint& p);
  [[nodiscard]] std::size_t point_count() const noexcept { return m_points.size(); }
  void ClearPoints() noexcept;
  // A point in any layer; the logical ones are cached until the layer is invalidated.
  [[nodiscard]] CGAnyPoint GetGP(int layer, std::size_t index) const;
  [[nodiscard]] Vu_point logical_point(std::size_t index) const;
  // Forgets the cached logical points when `layer` is the data layer.
  void InvalidateLayer(int layer) noexcept;

private:
  CMultiLayerCalcManager* m_calc = nullptr;
  int m_data_layer;
  std::vector<CGAnyPoint> m_points;
  mutable std::vector<Vu_point> m_cache;
  mutable std::uint32_t m_cache_generation = 0;
};

// A rectangle given by its top-left point and size (logical units).
class CGRectArea {
public:
  [[nodiscard]] Vu_point GetTopLeft() const noexcept { return m_top_left; }
  void SetTopLeft(Vu_point p) noexcept { m_top_left = p; }
  void SetTop(std::int32_t y) noexcept { m_top_left.y = y; }
  [[nodiscard]] Vu_point GetSize() const noexcept { return m_size; }
  void SetSize(Vu_point size) noexcept { m_size = size; }
  [[nodiscard]] Vu_rect GetRect() const noexcept {
    return {m_top_left.x, m_top_left.y, m_top_left.x + m_size.x, m_top_left.y + m_size.y};
  }

private:
  Vu_point m_top_left;
  Vu_point m_size;
};
