// A time-location chart in a draw area: its manager (axes, the rows it
// shows, how a moved activity is written back), the collection tool that
// fills the area's quad index from the rows, and the activity line, the
// shape an activity is drawn as: a line from its start date and location to
// its end date and location, a diamond for a milestone.
//
// The line keeps no geometry of its own: it reads its activity's dates and
// locations at every call, so a store change moves it without a reload. A
// drag moves both ends by the same time and distance, a drag of a handle the
// ends on the edges it moves; the new dates and locations are written
// through the manager in one step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/xy/xy_chart_elements.h"
#include "charts/xy/xy_chart_presentation.h"
#include "charts/xy/xy_selector.h"
#include "platform/vudure/area_interfaces.h"
#include "platform/vudure/shape.h"
#include "platform/vudure/shape_manager.h"
#include "spreadsheet/sheet/update_commands.h"

// Where an activity runs: its dates (packed) and locations.
struct Activity_span {
  vq_date start;
  vq_date end;
  double start_location = 0.0;
  double end_location = 0.0;
  bool milestone = false;
  friend bool operator==(const Activity_span&, const Activity_span&) = default;
};

// The activity of a chart row: an "ActivityShape" row itself, else the
// "Activity" of an activity row (kind 10); null for other rows.
[[nodiscard]] kernel::qItem* activity_of_row(const kernel::qItem& row);
// The span of a row's activity; false when it has none.
bool read_activity_span(const kernel::qItem& row, Activity_span& out);

inline constexpr std::int32_t activity_line_draw_object = 8010;
inline constexpr std::int32_t figure_draw_object = 8011;
inline constexpr std::int32_t time_loc_collection_tool_id = 1000;
// The collection tool and selector of each chart kind: 1000 and 114 time by
// location, then length by length, time by length, location by length.
[[nodiscard]] constexpr std::int32_t xy_collection_tool_id(Xy_chart_kind kind) noexcept {
  return time_loc_collection_tool_id + static_cast<std::int32_t>(kind);
}
[[nodiscard]] constexpr std::int32_t xy_selector_id(Xy_chart_kind kind) noexcept {
  return time_loc_selector_id + static_cast<std::int32_t>(kind);
}
// The kind a "tl_Project" item is drawn as ("AxisKind" 0 to 3; time by location for any other).
[[nodiscard]] Xy_chart_kind xy_chart_kind_of(const kernel::qItem& chart);

class CGraphicsManager;
class iStore_document;
namespace kernel {
class Store_server;
}  // namespace kernel

class CTimeLocChartManager : public CTimeLocShapeManager {
public:
  using Rows = std::function<std::vector<kernel::qItem*>()>;
  using Span_writer = std::function<bool(kernel::qItem& item, const Activity_span& span)>;
  // Writes a moved or sized figure's new values into its position item (one undo step).
  using Position_writer =
      std::function<bool(kernel::qItem& position, const std::vector<Figure_position_value>& values)>;

  CTimeLocChartManager();
  // The chart's rows (its "ActivityShape" items and other "Shape_gr" rows).
  void set_rows(Rows rows) { m_rows = std::move(rows); }
  [[nodiscard]] std::vector<kernel::qItem*> rows() const { return m_rows ? m_rows() : std::vector<kernel::qItem*>{}; }
  // Writes a moved activity's span (into the row's activity); false when the change was refused.
  void set_span_writer(Span_writer writer) { m_writer = std::move(writer); }
  bool write_span(kernel::qItem& item, const Activity_span& span) const { return m_writer && m_writer(item, span); }
  void set_position_writer(Position_writer writer) { m_position_writer = std::move(writer); }
  bool write_position(kernel::qItem& position, const std::vector<Figure_position_value>& values) const {
    return m_position_writer && m_position_writer(position, values);
  }
  // Which items of the chart's presentation are its rows (all when none is set).
  void set_row_filter(std::function<bool(const kernel::qItem&)> filter) { m_row_filter = std::move(filter); }
  [[nodiscard]] const std::function<bool(const kernel::qItem&)>& row_filter() const noexcept { return m_row_filter; }
  // With a presentation name and the document's presentations, the chart's
  // rows are those of its presentation; else `rows`.
  void set_chart_services(const Xy_chart_services& services) noexcept { m_services = services; }
  [[nodiscard]] const Xy_chart_services& chart_services() const noexcept { return m_services; }
  [[nodiscard]] bool rows_from_presentation() const noexcept {
    return !get_presentation_name().empty() && m_services.library && m_services.store;
  }
  // What runs the column editors of the chart's presentation commands; none: they do nothing.
  void set_column_editor_runner(Chart_column_editor_run run) { m_editor_runner = std::move(run); }
  [[nodiscard]] const Chart_column_editor_run& column_editor_runner() const noexcept { return m_editor_runner; }
  // The chart's own item (a "tl_Project"); null for none.
  void set_chart_item(kernel::qItem* item) noexcept { m_chart = item; }
  [[nodiscard]] kernel::qItem* chart_item() const noexcept { return m_chart; }
  // The document shown and the server of its store's changes (for the bands under the chart); null for none.
  void set_document(iStore_document* document, kernel::Store_server* server) noexcept {
    m_document = document;
    m_server = server;
  }
  [[nodiscard]] iStore_document* document() const noexcept { return m_document; }
  [[nodiscard]] kernel::Store_server* store_server() const noexcept { return m_server; }
  // The logical point of a date and a location.
  [[nodiscard]] Vu_point logical_point(const vq_date& date, double location) const noexcept {
    return TimeLoc2Draw(CTimeLocPoint(date, location));
  }
  // Rows of an activity (kind 10) are activity lines, the others figures.
  [[nodiscard]] CShape* create_shape_for_element(const Shape_info& info) override;

private:
  Rows m_rows;
  std::function<bool(const kernel::qItem&)> m_row_filter;
  Xy_chart_services m_services;
  Chart_column_editor_run m_editor_runner;
  Span_writer m_writer;
  Position_writer m_position_writer;
  kernel::qItem* m_chart = nullptr;
  iStore_document* m_document = nullptr;
  kernel::Store_server* m_server = nullptr;
};

class CActivityLineShape : public CShape {
public:
  CActivityLineShape() noexcept : CShape(10) {}
  void Draw(Vu_canvas& dc, CDrawArea& area) override;
  [[nodiscard]] Vu_rect GetRect(const CDrawArea* area, bool for_tracking) const override;
  [[nodiscard]] int HitTest(Vu_point logical, const CDrawArea& area) const override;
  void ApplyTracking(CDrawArea& area, const Vu_rect& new_rect) override;
  [[nodiscard]] std::string GetTip(const CDrawArea& area, Vu_point logical) const override;
  // Both ends in logical units; false when the shape has no activity or manager.
  bool ends(Vu_point& start, Vu_point& end, Activity_span* span = nullptr) const;

  static constexpr std::uint32_t line_color = 0x00A05020;
  static constexpr std::uint32_t selected_color = 0x000000FF;
};

// The chart's update commands: reload its rows (refresh mode 1), refresh it (mode 256).
namespace time_loc_update {
inline constexpr std::uint32_t reload = 20481;
inline constexpr std::uint32_t refresh = 20482;
inline constexpr int reload_mode = 1;
inline constexpr int refresh_mode = 256;
}  // namespace time_loc_update

// A row drawn as a figure: the rectangle of its figure's position (or its
// point), read from the store at every call through the chart's converter,
// in any of the four kinds.
class CFigureShape : public CShape {
public:
  CFigureShape() noexcept : CShape(11) {}
  void Draw(Vu_canvas& dc, CDrawArea& area) override;
  [[nodiscard]] Vu_rect GetRect(const CDrawArea* area, bool for_tracking) const override;
  [[nodiscard]] int HitTest(Vu_point logical, const CDrawArea& area) const override;
  [[nodiscard]] std::string GetTip(const CDrawArea& area, Vu_point logical) const override;
  // A drag moves the figure's start pins by the move in its chart's units
  // (the quad axis each pin runs along); a drag of a handle sizes it (its
  // sizes, and the pins and offsets the moved edges carry). What changes is
  // written through the manager.
  void ApplyTracking(CDrawArea& area, const Vu_rect& new_rect) override;
  // The logical rectangle in an area's chart; false when the row gives none there.
  bool chart_rect(const CDrawArea& area, Vu_rect& out) const;

  static constexpr std::uint32_t border_color = 0x00306030;
  static constexpr std::uint32_t fill_color = 0x00C0E0C0;
  static constexpr std::uint32_t selected_color = 0x000000FF;
};

// Fills an XY chart's area from its manager's rows, in the units of its kind
// (time by location unless told). Its refresh is queued on the thread's
// update queue, so that refreshes asked for before the queue is flushed fill
// the chart once.
//
// A chart read through its presentation follows that presentation's data
// set: the set follows the store (told by the manager's store server), and
// each change of its rows is scanned, entry by entry, for the rows that came
// in and those on their way out, which add and drop the chart's elements;
// a set whose index was built anew fills the chart from its rows again.
class Time_loc_collection_tool : public Shapes_collection_tool,
                                 public User_assistance_interface,
                                 private kernel::iIndex_observer {
public:
  explicit Time_loc_collection_tool(Xy_chart_kind kind = Xy_chart_kind::time_location);
  [[nodiscard]] Xy_chart_kind kind() const noexcept { return m_converter->kind(); }
  [[nodiscard]] const Xy_quad_converter& converter() const noexcept { return *m_converter; }
  ~Time_loc_collection_tool() override;
  int reload() override;
  void post_refresh() override;
  // The presentation commands of a chart whose rows come from its presentation:
  // each that changes the presentation queues a reload (20481).
  void open_simple_column_editor() override;
  void open_column_editor() override;
  void edit_columns() override;
  void refresh_collector_instructions() override;
  // A chart read through its presentation is one of the thread's open
  // presentations (Basic's "GUI" finds it by its name) from its fill on.
  void register_open_presentation() override;
  void unregister_open_presentation() override;
  int get_presentation_contract(Presentation_info& out) override;
  // A flushed batch: the largest code of its commands names the refresh.
  void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t code) override;
  // The refresh mode of the last flushed batch (0: none yet) and how many batches filled the chart.
  [[nodiscard]] int last_refresh_mode() const noexcept { return m_refresh_mode; }
  [[nodiscard]] int queued_refreshes() const noexcept { return m_queued_refreshes; }
  void set_shape_manager(CEntityShapeManager* manager) override;
  void set_draw_area(CDrawArea* area) override;
  void add_shape(CShape* shape) override;
  Quad_element_info* new_element(const Vu_rect& rect, const Shape_info& info) override;
  CShape* find_shape(kernel::qItem* item) override;
  // A row changed: its element is placed anew and the area drawn again.
  void row_changed(kernel::qItem& item);
  // A row left the chart: its element and shape go; false when it had none.
  bool drop_row(kernel::Item_id row);
  // One scan of store changes. A row that arrives while it has an element
  // already is shown once and remembered; the first time it leaves within the
  // same scan only that memory goes and the element stays.
  void begin_change_scan();
  void row_arrived(kernel::qItem& item);
  // False when no element went.
  bool row_left(kernel::Item_id row, const kernel::qItem* item);
  // The store's changes reach the chart no more (its window lets go of the store).
  void stop_following_store();
  // Told of each row a scan of the set's changes gave an element (a row
  // deleted and brought back: whoever follows what rows are drawn from
  // learns of it here); none: no one is told.
  void set_row_arrival(std::function<void(kernel::qItem&)> told) { m_row_arrival = std::move(told); }
  // The data set the chart follows (null: it follows none).
  [[nodiscard]] const kernel::iData_set* followed_set() const noexcept { return m_set.get(); }
  // How many scans of the set's changes ran, and how many fills they needed.
  [[nodiscard]] int change_scans() const noexcept { return m_scans; }
  [[nodiscard]] int set_refills() const noexcept { return m_refills; }
  [[nodiscard]] Shape_item_set& item_set() noexcept { return m_item_set; }
  [[nodiscard]] Xy_chart_elements& elements() noexcept { return m_elements; }
  // The container the chart's selection is made in.
  [[nodiscard]] Xy_chart_container& container() noexcept { return m_container; }
  [[nodiscard]] kernel::qItem* chart_item() const noexcept { return m_manager ? m_manager->chart_item() : nullptr; }
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }
  // The chart's presentation, when its rows come from one.
  [[nodiscard]] const Xy_chart_presentation& presentation() const noexcept { return m_presentation; }

private:
  class Set_scan;
  void follow_set();
  void stop_following_set();
  // From the set's rows (the set's active index read anew).
  void refill_from_set();
  // The rows' elements in a new quad index handed to the area, with the manager's own.
  bool install_rows(const std::vector<kernel::qItem*>& rows);
  void on_index_changed(kernel::iData_set& set, bool structure) override;

  Xy_chart_presentation m_presentation;
  std::shared_ptr<kernel::iData_set> m_set;
  std::function<void(kernel::qItem&)> m_row_arrival;
  kernel::Store_server* m_set_server = nullptr;
  const kernel::Index_set* m_set_index = nullptr;  // the active index at the last fill
  std::uint32_t m_set_generation = 0;
  Vu_rect m_range;
  int m_scans = 0;
  int m_refills = 0;
  std::unique_ptr<Xy_quad_converter> m_converter;
  Xy_chart_elements m_elements{*m_converter};
  CTimeLocChartManager* m_manager = nullptr;
  CDrawArea* m_area = nullptr;
  std::string m_error;
  Xy_chart_container m_container;
  Shape_item_set m_item_set;
  int m_refresh_mode = 0;
  int m_queued_refreshes = 0;
};

// Registers the activity line and the figure, the collection tools of the four kinds and their selectors with a graphics manager.
void register_time_loc_chart(CGraphicsManager& graphics);

// The dates a chart spans: its project's start to its finish (2024 without
// them), a day more on each side.
void time_loc_chart_time_range(const kernel::qItem& chart, vq_date& start, vq_date& finish);
// The axes of a "tl_Project" item in its manager: its time range across the
// logical rectangle `inner`, its locations ("LocationFrom" to "LocationTo",
// in its location unit) down it. The kinds with a length axis ("AxisKind")
// also lay their lengths out, from "LengthFrom" to "LengthTo": across (down
// for time by length), a length by length drawing at one scale both ways.
void set_time_loc_chart_axes(CTimeLocChartManager& manager, const kernel::qItem& chart, const Vu_rect& inner);
// The chart fitted to a size in pixels, ten logical units a pixel, with a
// margin of `margin_pixels` round the axes: the area's density, drawing
// rectangle and top-left, and the manager's axes.
void fit_time_loc_chart(CDrawArea& area, CTimeLocChartManager& manager, const kernel::qItem& chart, int width,
                        int height, int margin_pixels);
// The same with `band_pixels` of the height kept under the locations for the
// chart's bands: `band` is their rectangle (logical units), as wide as the
// time axis, a margin under the locations and above the drawing's bottom.
void fit_time_loc_chart(CDrawArea& area, CTimeLocChartManager& manager, const kernel::qItem& chart, int width,
                        int height, int margin_pixels, int band_pixels, Vu_rect& band);
