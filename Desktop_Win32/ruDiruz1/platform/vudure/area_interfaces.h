// The interfaces through which a draw area calls the program: custom tools
// (selectors, tool action observers, ruler observers), a chart's collection
// tool and its quad unit converter, and the observers of an area.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vudure/quad_structure.h"
#include "platform/vudure/vudure_geometry.h"

namespace kernel {
class qItem;
}
class CDrawArea;
class CShape;
class CShapeManager;
class CEntityShapeManager;

// An object a graphics manager makes once from a number and keeps.
class Custom_tool {
public:
  virtual ~Custom_tool() = default;
};

// Maps a chart's coordinates to quad units and back.
struct Quad_pair {
  double x = 0.0;
  double y = 0.0;
};

class Quad_unit_converter {
public:
  virtual ~Quad_unit_converter() = default;
  virtual void chart_point_to_quad(Vu_point& out, const Vu_point& logical) const = 0;
  virtual void device_point_to_quad(Vu_point& out, const Vu_point& device) const = 0;
  virtual void chart_rect_to_quad(Vu_rect& out, const Vu_rect& logical) const = 0;
  virtual void himetric_to_quad(Vu_point& out, const Quad_pair& himetric) const = 0;
  virtual void quad_to_device_point(Vu_point& out, const Vu_point& quad) const = 0;
  // b measured from a.
  [[nodiscard]] virtual std::int32_t quad_delta_x(std::int32_t a, std::int32_t b) const = 0;
  [[nodiscard]] virtual std::int32_t quad_delta_y(std::int32_t a, std::int32_t b) const = 0;
};

// Selection flags.
namespace select_flag {
inline constexpr std::uint32_t activate = 0x01;
inline constexpr std::uint32_t extend = 0x02;
inline constexpr std::uint32_t multi = 0x10;
inline constexpr std::uint32_t add_directly = 0x20;
}  // namespace select_flag

// The selection strategy of an area.
class Area_shapes_selector : public Custom_tool {
public:
  virtual bool select_shape(CDrawArea* area, CShape* shape, std::uint32_t flags) = 0;
  virtual bool select_single(CDrawArea* area, kernel::qItem* item, std::uint32_t flags) = 0;
  virtual bool unselect_shape(CDrawArea* area, CShape* shape) = 0;
  virtual bool select_all(CDrawArea* area) = 0;
  virtual bool clear_selection(CDrawArea* area) = 0;
  virtual bool select_area_item(CDrawArea* area) = 0;
  virtual void clear_marks(CDrawArea* area) = 0;
  virtual bool delete_selected(CDrawArea* area) = 0;
  virtual void show_marks(CDrawArea* area, bool on) = 0;
};

// Told of a tracking tool's steps and asked about rows.
class Tool_action_observer : public Custom_tool {
public:
  virtual void on_begin_tracking(std::int32_t x, std::int32_t y, CDrawArea* area) {}
  virtual void on_end_tracking() {}
  virtual void close_tooltip() {}
  virtual void show_tooltip(std::int32_t x, std::int32_t y, CDrawArea* area) {}
  virtual bool get_row_top_bottom(CShape* shape, std::int32_t& top, std::int32_t& bottom) { return false; }
  virtual std::int32_t get_data_window_pos_range(CShapeManager* manager) { return 0; }
  virtual std::int32_t get_header_height(CShapeManager* manager) { return 0; }
};

// Told when a ruler (a column header) changes its height.
class Ruler_observer : public Custom_tool {
public:
  virtual void on_ruler_changed(CShape* shape, std::int32_t height) = 0;
};

// The chart-side tool that fills an area: it keeps the area's quad index.
class Shapes_collection_tool {
public:
  virtual ~Shapes_collection_tool() = default;
  virtual int reload() { return 0; }
  virtual void open_simple_column_editor() {}
  virtual void open_column_editor() {}
  virtual void post_refresh() {}
  virtual void edit_columns() {}
  virtual void refresh_collector_instructions() {}
  virtual void set_shape_manager(CEntityShapeManager* manager) = 0;
  virtual void set_draw_area(CDrawArea* area) = 0;
  virtual void add_shape(CShape* shape) = 0;
  virtual void register_open_presentation() {}
  virtual void unregister_open_presentation() {}
  virtual void rebuild_quad_index(int reason) {}
  virtual CShape* find_shape(kernel::qItem* item) { return nullptr; }
  virtual Quad_element_info* new_element(const Vu_rect& rect, const Shape_info& info) = 0;
};

// Events of an area for its observers.
namespace area_event {
inline constexpr int selection_changed = 3;
inline constexpr int focus_changed = 4;
inline constexpr int quad_index_changed = 200;
// A request from outside: restore the selection after the next refresh.
inline constexpr int restore_selection_after_refresh = 3006;
}  // namespace area_event

class IDrawAreaObserver {
public:
  virtual ~IDrawAreaObserver() = default;
  virtual void OnEvent(CDrawArea* area, int code, std::intptr_t data) = 0;
};

// A weak reference to an area: empty once the area is gone.
using Area_ref = std::weak_ptr<CDrawArea*>;
