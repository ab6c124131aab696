// The quad unit converters of the four XY chart kinds: a chart's points and
// rectangles, device points and HIMETRIC pairs to the quad index's integer
// units, and quad points back to device pixels. Time kinds keep the packed
// date (top bit cleared) on their quad x, so differences along it are date
// differences; the other axes are truncated toward zero.
//
// Every factor and mode is read from the chart's time-location shape manager
// at each call. A zero or non-finite factor, a value that is not a number or
// does not fit 32 bits, or a missing manager raises Quad_scale_error: a chart
// checks `factors_error` before it places shapes and reports it instead.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/vudure/area_interfaces.h"
#include "platform/vudure/shape_manager.h"

class Quad_index;

enum class Xy_chart_kind : std::uint8_t { time_location, length_length, time_length, location_length };

class Quad_scale_error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// v truncated toward zero; Quad_scale_error when v is not finite or outside 32 bits.
[[nodiscard]] std::int32_t quad_trunc(double v);
// The packed date's quad x: its value with the top bit cleared.
[[nodiscard]] constexpr std::int32_t quad_date_x(std::uint32_t packed) noexcept {
  return static_cast<std::int32_t>(packed & 0x7fffffffu);
}

class Xy_quad_converter : public Quad_unit_converter {
public:
  explicit Xy_quad_converter(Xy_chart_kind kind) noexcept : m_kind(kind) {}

  [[nodiscard]] Xy_chart_kind kind() const noexcept { return m_kind; }
  // A manager of another kind than the time-location one is kept as none.
  void set_shape_manager(CEntityShapeManager* manager) noexcept;
  [[nodiscard]] CTimeLocShapeManager* shape_manager() const noexcept { return m_manager; }
  void set_quad_index(Quad_index* index) noexcept { m_index = index; }
  [[nodiscard]] Quad_index* quad_index() const noexcept { return m_index; }

  // Empty when every factor this kind divides or multiplies by is usable;
  // else what is wrong, for the user.
  [[nodiscard]] std::string factors_error() const;

  void chart_rect_to_quad(Vu_rect& out, const Vu_rect& logical) const override;
  // Time kinds: b measured from a as the date difference (minutes); others b - a.
  [[nodiscard]] std::int32_t quad_delta_x(std::int32_t a, std::int32_t b) const override;
  [[nodiscard]] std::int32_t quad_delta_y(std::int32_t a, std::int32_t b) const override;
  // A quad point back to the chart's logical point (what chart_point_to_quad
  // undoes, to the unit truncated): time by location through its date and
  // location, the other kinds through the high-precision layer, their axes
  // swapped as chart_point_to_quad swaps them.
  [[nodiscard]] Vu_point quad_to_logical(const Vu_point& quad) const;

  // The factors shape extents use (Quad_scale_error when one is unusable).
  [[nodiscard]] double sx() const { return checked(manager().quad_scale_x(), "horizontal quad scale"); }
  [[nodiscard]] double sy() const { return checked(manager().quad_scale_y(), "vertical quad scale"); }
  [[nodiscard]] double time_scale() const { return checked(manager().time_quad_scale(), "time scale"); }
  [[nodiscard]] double density() const { return checked(manager().GetLocPerHimetricDensity(), "location density"); }
  [[nodiscard]] bool horizontal_time() const { return manager().GetHorzAxeMode() == axis_mode::time_horizontal; }
  [[nodiscard]] bool vertical_location() const { return manager().GetVertAxeMode() == axis_mode::location_vertical; }
  // The manager, or Quad_scale_error when there is none.
  [[nodiscard]] const CTimeLocShapeManager& manager() const;

protected:
  // A factor read from the manager, checked non-zero and finite.
  [[nodiscard]] static double checked(double factor, const char* what);
  [[nodiscard]] double himetric(std::int32_t device) const { return manager().convDP2Himetric(device); }
  [[nodiscard]] std::int32_t device(double himetric) const;
  [[nodiscard]] CGHighPrecPoint high_precision(const Vu_point& logical) const;

private:
  Xy_chart_kind m_kind;
  CTimeLocShapeManager* m_manager = nullptr;
  Quad_index* m_index = nullptr;
};

class Time_loc_quad_unit_converter final : public Xy_quad_converter {
public:
  Time_loc_quad_unit_converter() noexcept : Xy_quad_converter(Xy_chart_kind::time_location) {}
  void chart_point_to_quad(Vu_point& out, const Vu_point& logical) const override;
  void device_point_to_quad(Vu_point& out, const Vu_point& device) const override;
  void himetric_to_quad(Vu_point& out, const Quad_pair& himetric) const override;
  void quad_to_device_point(Vu_point& out, const Vu_point& quad) const override;
};

class Hi_hi_quad_unit_converter final : public Xy_quad_converter {
public:
  Hi_hi_quad_unit_converter() noexcept : Xy_quad_converter(Xy_chart_kind::length_length) {}
  void chart_point_to_quad(Vu_point& out, const Vu_point& logical) const override;
  void device_point_to_quad(Vu_point& out, const Vu_point& device) const override;
  void himetric_to_quad(Vu_point& out, const Quad_pair& himetric) const override;
  void quad_to_device_point(Vu_point& out, const Vu_point& quad) const override;
};

class Time_hi_quad_unit_converter final : public Xy_quad_converter {
public:
  Time_hi_quad_unit_converter() noexcept : Xy_quad_converter(Xy_chart_kind::time_length) {}
  void chart_point_to_quad(Vu_point& out, const Vu_point& logical) const override;
  void device_point_to_quad(Vu_point& out, const Vu_point& device) const override;
  void himetric_to_quad(Vu_point& out, const Quad_pair& himetric) const override;
  void quad_to_device_point(Vu_point& out, const Vu_point& quad) const override;
};

// Location by length: the quad axes follow the chart's axes unless the
// vertical axis mode is 2; device points and HIMETRIC pairs are swapped the
// same way, so that quad_to_device_point undoes device_point_to_quad.
class Loc_hi_quad_unit_converter final : public Xy_quad_converter {
public:
  Loc_hi_quad_unit_converter() noexcept : Xy_quad_converter(Xy_chart_kind::location_length) {}
  void chart_point_to_quad(Vu_point& out, const Vu_point& logical) const override;
  void device_point_to_quad(Vu_point& out, const Vu_point& device) const override;
  void himetric_to_quad(Vu_point& out, const Quad_pair& himetric) const override;
  void quad_to_device_point(Vu_point& out, const Vu_point& quad) const override;
};

// The converter of a chart kind.
[[nodiscard]] std::unique_ptr<Xy_quad_converter> make_xy_quad_converter(Xy_chart_kind kind);
