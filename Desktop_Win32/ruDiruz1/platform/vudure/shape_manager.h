// Shape managers: the shapes of one drawing, in layers and z-order, and the
// draw areas that show them. The entity manager binds shapes to store items
// and converts device units; the time-location manager adds the time and
// location axes, the chart factors and the Gantt row layout values.
//
// A shape manager keeps its shapes in drawing order and the areas that show them; it owns only the
// shapes given to it with `AddOwnedShape`. `CEntityShapeManager` maps item types to templates and
// draw objects and converts device units; `CTimeLocShapeManager` adds the axes, the chart factors
// and the Gantt row margins and bar layout. The tool a hit proposes comes from the manager: per
// template a mover and a sizer, and per (template, handle) a tool of its own ahead of the sizer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/vudure/multi_layer.h"
#include "platform/vudure/shape.h"
#include "platform/zoZE010/variant.h"

class CTool;
class Quad_structure;
class Viz_sensor_controller;

// Drawing order: layers upwards, in a layer higher z-orders first, then the
// order of insertion.
struct Shape_order {
  bool operator()(const CShape* a, const CShape* b) const noexcept;
};

namespace shape_manager_mode {
inline constexpr std::uint32_t inserting = 0x03;  // a tool is making a figure
// The manager keeps shapes of some items itself (its notes): a chart's rows
// of those items get no elements of their own.
inline constexpr std::uint32_t directly_managed = 0x04;
// The shapes the next scan of a chart's rows adds are selected (one scan).
inline constexpr std::uint32_t select_added = 0x80;
}  // namespace shape_manager_mode

class CShapeManager {
public:
  CShapeManager() = default;
  // Detaches every shape without deleting it and leaves every area.
  virtual ~CShapeManager();
  CShapeManager(const CShapeManager&) = delete;
  CShapeManager& operator=(const CShapeManager&) = delete;

  // Attaches a shape at a layer (the manager does not own it); false when it
  // is attached already.
  bool AddShape(CShape* shape, std::int32_t layer);
  // Attaches a shape that the manager owns from now on: it deletes it when
  // it goes, unless someone detached it first (who then owns it).
  bool AddOwnedShape(CShape* shape, std::int32_t layer);
  // Detaches a shape, deleting it when asked; false when it is not attached here.
  bool RemoveShape(CShape* shape, bool delete_shape);
  // Owned shapes are deleted in any case.
  void RemoveAllShapes(bool delete_shapes, bool update);
  [[nodiscard]] std::int32_t BottomLayerId() const noexcept { return m_bottom_layer; }
  void SetBottomLayerId(std::int32_t layer) noexcept { m_bottom_layer = layer; }
  void DispatchEvent2Shapes(std::int32_t code, std::intptr_t first, std::intptr_t second);
  [[nodiscard]] bool holds(const CShape* shape) const noexcept { return m_all.count(const_cast<CShape*>(shape)) != 0; }

  // The shapes in drawing order; null past either end.
  [[nodiscard]] CShape* get_first() const noexcept;
  [[nodiscard]] CShape* get_next(const CShape* shape) const noexcept;
  [[nodiscard]] CShape* get_last() const noexcept;
  [[nodiscard]] CShape* get_prev(const CShape* shape) const noexcept;
  [[nodiscard]] std::size_t shape_count() const noexcept { return m_all.size(); }
  // The shapes no chart index holds (no Shape_info), in drawing order.
  [[nodiscard]] const std::set<CShape*, Shape_order>& free_shapes() const noexcept { return m_free; }

  // --- areas ---
  void AddArea(CDrawArea* area);
  void RemoveArea(CDrawArea* area);
  // n = -1: the first area; null when there is none.
  [[nodiscard]] CDrawArea* GetArea(int n) const noexcept;
  [[nodiscard]] std::size_t area_count() const noexcept { return m_areas.size(); }
  void UpdateAllAreas();
  virtual void OnIdle() {}

  // --- tools ---
  void set_tool_replacement(bool on) noexcept { m_replace_tools = on; }
  [[nodiscard]] bool tool_replacement() const noexcept { return m_replace_tools; }
  // The tool to run in place of `tool` when replacement is on; the base keeps it.
  virtual CTool* replace_tool(CTool* tool, CDrawArea* area) { return tool; }
  // The tool creator a hit of a shape asks for.
  [[nodiscard]] virtual std::int32_t tool_for_hit(const CShape& shape, int code) const;
  // Tools per template key: the mover and the sizer of its shapes.
  void set_template_tools(std::uint32_t template_key, std::int32_t mover, std::int32_t sizer);
  // The tool a handle (hit code) of the template's shapes asks for, ahead of its sizer.
  void set_handle_tool(std::uint32_t template_key, int code, std::int32_t tool);
  // A tracking tool changed these shapes.
  virtual void on_shapes_tracked(CDrawArea& area, const std::vector<CShape*>& shapes) {}

  [[nodiscard]] std::uint32_t GetMode() const noexcept { return m_mode; }
  void SetMode(std::uint32_t mask, bool on) noexcept { m_mode = on ? (m_mode | mask) : (m_mode & ~mask); }

  // The shape's order keys change: it is taken out and put back.
  void reorder(CShape* shape, const std::function<void()>& change);

protected:
  // A shape left the manager (null: all of them); nothing here.
  virtual void on_shape_detached(const CShape* shape) {}

private:
  std::set<CShape*, Shape_order> m_all;
  std::set<CShape*, Shape_order> m_free;
  std::set<CShape*> m_owned;
  std::vector<CDrawArea*> m_areas;
  std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>> m_template_tools;
  std::map<std::pair<std::uint32_t, int>, std::int32_t> m_handle_tools;
  std::uint64_t m_sequence = 0;
  std::int32_t m_bottom_layer = 1;
  std::uint32_t m_mode = 0;
  bool m_replace_tools = false;
};

// Draw-object numbers of the framework's own shapes.
namespace draw_object {
inline constexpr std::int32_t rectangle = 1;
inline constexpr std::int32_t link = 62;
inline constexpr std::int32_t description = 64;
inline constexpr std::int32_t time_bar = 8000;
}  // namespace draw_object

class CEntityShapeManager : public CShapeManager, public CMultiLayerCalcManager {
public:
  CEntityShapeManager() = default;

  void set_presentation_name(std::string name) { m_presentation = std::move(name); }
  [[nodiscard]] const std::string& get_presentation_name() const noexcept { return m_presentation; }
  void set_default_presentation_name(std::string name) { m_default_presentation = std::move(name); }
  [[nodiscard]] const std::string& get_default_presentation_name() const noexcept { return m_default_presentation; }
  void set_shapes_source_var(variant v) { m_source = std::move(v); }
  [[nodiscard]] const variant& get_shapes_source_var() const noexcept { return m_source; }
  // The document item of the drawing itself (the area's item).
  void SetDrawAreaServer(std::shared_ptr<Doc_item> server) { m_server = std::move(server); }
  [[nodiscard]] const std::shared_ptr<Doc_item>& GetDrawAreaServer() const noexcept { return m_server; }
  void SetReversedCoordinates(bool on) noexcept { m_reversed = on; }
  [[nodiscard]] bool ReversedCoordinates() const noexcept { return m_reversed; }
  // The sensor controller of the manager's entity draw objects (null: the process's).
  void SetSensorController(Viz_sensor_controller* controller) noexcept { m_controller = controller; }
  [[nodiscard]] Viz_sensor_controller* GetSensorController() const noexcept { return m_controller; }
  void SetProjectTemplate(kernel::qItem* project) noexcept { m_project = project; }
  [[nodiscard]] kernel::qItem* GetProjectTemplate() const noexcept { return m_project; }

  // Device pixels and HIMETRIC at the first area's zoom and density.
  [[nodiscard]] double convDP2Himetric(std::int32_t device) const noexcept;
  [[nodiscard]] std::int32_t convHimetric2DP(double himetric) const noexcept;

  // Elements of the manager's own shapes for a chart's index; none here.
  virtual void create_additional_shape_infos(Quad_structure& index) {}
  // Items whose shapes the manager keeps itself (mode `directly_managed`):
  // noted with their shape until the notes are cleared.
  void note_directly_managed_object(const kernel::qItem& item, CShape* shape);
  [[nodiscard]] bool is_directly_managed_object(const kernel::qItem& item) const;
  // The shape noted for the item; null when none is.
  [[nodiscard]] CShape* find_directly_managed_object(const kernel::qItem& item) const;
  void clear_all_directly_managed_objects_notes() noexcept { m_managed.clear(); }

protected:
  void on_shape_detached(const CShape* shape) override;

public:
  // The template key of an item's shape: the key registered for its type name, else 0.
  [[nodiscard]] virtual std::uint32_t get_item_template_id(const kernel::qItem* item) const;
  void register_type_template(std::string type_name, std::uint32_t key, std::int32_t draw_object_number);
  // A new shape for an item: the draw object of its template, its template
  // key and its document item. Null when no draw object is registered.
  [[nodiscard]] virtual CShape* create_and_init_registered_shape(kernel::qItem* item);
  // The shape of a chart element, made when the area first needs it.
  [[nodiscard]] virtual CShape* create_shape_for_element(const Shape_info& info);
  // At the shape's own layer, or the bottom layer when it has none.
  bool add_shape_to_proper_layer(CShape* shape);
  // After shapes were inserted by a tool: the areas are drawn again.
  virtual void post_insert_figures_action();
  // The logical coordinates of every shape are stale (a table's rows moved).
  virtual void invalidate_table_coordinates();
  virtual void Init() {}

  void OnInvalidateLayer(int layer) override;

private:
  std::string m_presentation;
  std::string m_default_presentation;
  variant m_source;
  std::shared_ptr<Doc_item> m_server;
  kernel::qItem* m_project = nullptr;
  Viz_sensor_controller* m_controller = nullptr;
  bool m_reversed = false;
  struct Type_template {
    std::uint32_t key;
    std::int32_t draw_object;
  };
  std::map<std::string, Type_template, std::less<>> m_type_templates;
  std::map<std::uint32_t, std::int32_t> m_key_objects;
  std::map<kernel::Item_id, CShape*> m_managed;
};

// The values a time-location chart's Gantt rows are laid out with (HIMETRIC).
namespace row_margin {
inline constexpr int bar_top = 0, bar_height = 1, bar_bottom = 2;
inline constexpr int baseline_top = 3, baseline_height = 4, baseline_bottom = 5;
inline constexpr int headline_top = 6, headline_height = 7, headline_bottom = 8;
}  // namespace row_margin

namespace axis_mode {
inline constexpr int time_horizontal = 4;  // horizontal mode: time along x
inline constexpr int location_vertical = 2;
}  // namespace axis_mode

class CTimeLocShapeManager : public CEntityShapeManager {
public:
  CTimeLocShapeManager();

  void SetHorzAxeMode(int mode) noexcept { m_horz_mode = mode; }
  [[nodiscard]] int GetHorzAxeMode() const noexcept { return m_horz_mode; }
  void SetVertAxeMode(int mode) noexcept { m_vert_mode = mode; }
  [[nodiscard]] int GetVertAxeMode() const noexcept { return m_vert_mode; }
  // Locations per HIMETRIC.
  [[nodiscard]] double GetLocPerHimetricDensity() const noexcept;
  // Quad units per HIMETRIC on x and y, and time quad units (minutes) per HIMETRIC.
  [[nodiscard]] virtual double quad_scale_x() const { return m_quad_scale_x; }
  [[nodiscard]] virtual double quad_scale_y() const { return m_quad_scale_y; }
  [[nodiscard]] virtual double time_quad_scale() const;
  void set_quad_scales(double x, double y) noexcept {
    m_quad_scale_x = x;
    m_quad_scale_y = y;
  }
  void set_scale_reversed(bool time, bool location) noexcept {
    m_time_reversed = time;
    m_location_reversed = location;
  }
  [[nodiscard]] bool time_scale_reversed() const noexcept { return m_time_reversed; }
  [[nodiscard]] bool location_scale_reversed() const noexcept { return m_location_reversed; }
  void set_sheet_option(std::uint32_t option, bool on) noexcept {
    m_sheet_options = on ? (m_sheet_options | option) : (m_sheet_options & ~option);
  }
  [[nodiscard]] std::uint32_t sheet_options() const noexcept { return m_sheet_options; }
  void set_time_range(vq_date start, vq_date end) noexcept {
    m_range_start = start;
    m_range_end = end;
  }
  [[nodiscard]] vq_date time_range_start() const noexcept { return m_range_start; }
  [[nodiscard]] vq_date time_range_end() const noexcept { return m_range_end; }
  void set_user_sheet_size(Vu_point size) noexcept { m_user_sheet = size; }
  [[nodiscard]] Vu_point user_sheet_size() const noexcept { return m_user_sheet; }
  // The sheet's width and height in centimetres (the user's sheet, HIMETRIC, / 1000).
  void GetSheetCmSize(double& width, double& height) const noexcept {
    width = m_user_sheet.x / 1000.0;
    height = m_user_sheet.y / 1000.0;
  }
  void set_location_unit(double factor, std::string name) {
    m_location_factor = factor;
    m_location_name = std::move(name);
  }
  [[nodiscard]] double location_unit_factor() const noexcept { return m_location_factor; }
  [[nodiscard]] const std::string& location_unit_name() const noexcept { return m_location_name; }

  void set_allow_overlapping(bool on) noexcept { m_overlapping = on; }
  [[nodiscard]] bool allow_overlapping() const noexcept { return m_overlapping; }
  void set_baselines_visible(bool on) noexcept { m_baselines = on; }
  [[nodiscard]] bool are_baselines_visible() const noexcept { return m_baselines; }

  // The nine row margins; the update takes the bar layout's values.
  virtual void update_row_margins();
  [[nodiscard]] std::int32_t row_margin(int index) const noexcept {
    return index >= 0 && index < 9 ? m_margins[static_cast<std::size_t>(index)] : 0;
  }
  // Eleven words: band 0 top margin, bar height, gap; band 1 the same; then
  // the headline's three and two more of the manager's own.
  [[nodiscard]] const std::array<std::int32_t, 11>& bar_layout() const noexcept { return m_bar_layout; }
  void set_bar_layout(const std::array<std::int32_t, 11>& words) noexcept { m_bar_layout = words; }

  // The store properties of a bar's start and end dates.
  void set_bar_date_properties(std::string start, std::string end) {
    m_start_property = std::move(start);
    m_end_property = std::move(end);
  }
  [[nodiscard]] const std::string& bar_start_property() const noexcept { return m_start_property; }
  [[nodiscard]] const std::string& bar_end_property() const noexcept { return m_end_property; }
  // The store properties of a baseline's dates (bars of the baseline look).
  void set_baseline_date_properties(std::string start, std::string end) {
    m_baseline_start = std::move(start);
    m_baseline_end = std::move(end);
  }
  [[nodiscard]] const std::string& baseline_start_property() const noexcept { return m_baseline_start; }
  [[nodiscard]] const std::string& baseline_end_property() const noexcept { return m_baseline_end; }

private:
  int m_horz_mode = axis_mode::time_horizontal;
  int m_vert_mode = 0;
  double m_quad_scale_x = 1.0;
  double m_quad_scale_y = 1.0;
  bool m_time_reversed = false;
  bool m_location_reversed = false;
  std::uint32_t m_sheet_options = 0;
  vq_date m_range_start;
  vq_date m_range_end;
  Vu_point m_user_sheet;
  double m_location_factor = 1.0;
  std::string m_location_name;
  bool m_overlapping = false;
  bool m_baselines = true;
  std::array<std::int32_t, 9> m_margins{};
  std::array<std::int32_t, 11> m_bar_layout{50, 300, 50, 20, 100, 20, 40, 350, 40, 0, 0};
  std::string m_start_property = "Start";
  std::string m_end_property = "Finish";
  std::string m_baseline_start = "BaselineStart";
  std::string m_baseline_end = "BaselineFinish";
};

// Registered draw objects: a factory per number, given the manager that will own the shape.
using Draw_object_factory = CShape* (*)(CShapeManager* manager);
void RegisterDrawObjectCreator(Draw_object_factory factory, std::int32_t number);
// A new shape of a registered draw-object class, or null.
[[nodiscard]] CShape* CreateRegisteredDrawObject(std::int32_t number, CShapeManager* manager);

// The queued sensors of a manager's shapes that answer property 414 are run
// now, from the last shape to the first (a shape a handler takes away is
// passed over); answers the handlers called.
std::size_t kick_shape_timers(CShapeManager& manager);
