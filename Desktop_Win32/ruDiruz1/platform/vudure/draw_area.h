// A draw area: a view of a shape manager's drawing. It maps the drawing's
// logical units to device pixels (the medium) with its zoom and scroll
// position, hit-tests and selects shapes, draws them through its output
// canvas and hands mouse input to the current tool. A chart installs its quad
// index and converter; the area then draws and hit-tests through the index.
//
// A draw area maps logical units to device pixels (zoom in 1/10000, density, scroll position),
// hit-tests trackers first (a selected shape's eight handles; a selected link's `CLinkTracker` has
// one at its start and one at its end) and then shapes front first, keeps the selection (through
// the area's selector when it has one) and draws through an output canvas (`Vu_canvas`;
// `Gdi_canvas` on Windows). A key its tool leaves goes to the selector (`OnKeyDown` with the
// modifiers: Control+A `select_all`, Delete `delete_selected`), a focus change to its `show_marks`,
// and the pointer's press on the empty background with nothing selected to its `select_area_item`
// (refused: the selection is cleared as without a selector). With a chart's quad index and
// converter installed, it draws and hit-tests through the index
// (`Quad_structure::collect_reaching`) and makes a shape only when an element is first shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vudure/area_interfaces.h"
#include "platform/vudure/draw_canvas.h"
#include "platform/vudure/grid_print.h"
#include "platform/vudure/shape.h"
#include "platform/zoZE010/variant.h"

class CGraphicsManager;
class CTool;
class CTracker;
class Tool_message_pump;

struct HitTestInfo {
  CShape* shape = nullptr;
  CTracker* tracker = nullptr;
  CTool* tool = nullptr;  // the tool proposed for the hit
  int code = hit_code::none;
  std::string tip;
};

// Evaluates the area's expressions (the tool to use, its template).
class Draw_area_evaluator {
public:
  virtual ~Draw_area_evaluator() = default;
  virtual bool evaluate(std::string_view expression, variant& out) = 0;
  // The tool the area's tool expression chose has handled a left press to
  // its end (its gesture is over).
  virtual void tool_used(std::int32_t tool_id, std::uint32_t tool_flags) {}
};

// Hit-test modes.
// Events of an area besides those of area_interfaces.h.
namespace area_event {
inline constexpr int shape_double_clicked = 5;
}

namespace hit_mode {
inline constexpr int shapes_only = 1;
inline constexpr int with_trackers = 2;
}  // namespace hit_mode

// Keys (virtual-key codes).
namespace vu_key {
inline constexpr std::uint32_t escape = 0x1B;
inline constexpr std::uint32_t del = 0x2E;
inline constexpr std::uint32_t control = 0x11;
inline constexpr std::uint32_t letter_a = 0x41;
}  // namespace vu_key

// Button and modifier bits of a mouse message.
namespace vu_mouse {
inline constexpr std::uint32_t left = 0x0001;
inline constexpr std::uint32_t right = 0x0002;
inline constexpr std::uint32_t shift = 0x0004;
inline constexpr std::uint32_t control = 0x0008;
}  // namespace vu_mouse

class Doc_item;

// The process's draw areas in the order they were made; an area that is gone
// leaves an empty entry, which the next new area takes.
[[nodiscard]] std::vector<CDrawArea*> all_draw_areas();
// The area that has the focus (SetFocused), the first made; null when none.
[[nodiscard]] CDrawArea* GetFocusedArea();

class CDrawArea {
public:
  // Without a graphics manager the shared one of Graph_resources serves.
  explicit CDrawArea(CGraphicsManager* graphics = nullptr);
  virtual ~CDrawArea();
  CDrawArea(const CDrawArea&) = delete;
  CDrawArea& operator=(const CDrawArea&) = delete;

  // --- manager ---
  void SetShapeManager(CShapeManager* manager);
  [[nodiscard]] CShapeManager* GetShapeManager() const noexcept { return m_manager; }
  [[nodiscard]] CGraphicsManager& GetGraphicsManager() const noexcept { return *m_graphics; }

  // --- geometry: logical units, device pixels (the medium) ---
  void SetLogDrawingRect(const Vu_rect& r) noexcept { m_log_rect = r; }
  [[nodiscard]] Vu_rect GetLogDrawingRect() const noexcept { return m_log_rect; }
  // The logical point shown at the physical rect's top-left corner.
  void SetLogTopLeft(Vu_point p) noexcept { m_top_left = p; }
  [[nodiscard]] Vu_point GetLogTopLeft() const noexcept { return m_top_left; }
  void SetPhysicalRect(const Vu_rect& r) noexcept;
  [[nodiscard]] Vu_rect GetPhysicalRect() const noexcept { return m_phys; }
  void SetPhysicalVisibleRect(const Vu_rect& r) noexcept { m_phys_visible = r; }
  [[nodiscard]] Vu_rect GetPhysicalVisibleRect() const noexcept { return m_phys_visible; }
  // Zoom in 1/10000 (10000 = 100 %), at least 1.
  void SetZoom(std::int32_t zoom) noexcept { m_zoom = zoom > 0 ? zoom : 1; }
  [[nodiscard]] std::int32_t GetZoomValue() const noexcept { return m_zoom; }
  [[nodiscard]] double GetZoom() const noexcept { return m_zoom / 10000.0; }
  // Device pixels and logical units per inch (96 and 2540, HIMETRIC, by default).
  void SetDensity(std::int32_t pixels_per_inch, std::int32_t logical_per_inch = 2540) noexcept;
  [[nodiscard]] std::int32_t pixels_per_inch() const noexcept { return m_dpi; }
  [[nodiscard]] std::int32_t logical_per_inch() const noexcept { return m_upi; }
  [[nodiscard]] Vu_rect GetVisibleLogRect() const noexcept;
  [[nodiscard]] Vu_point AreaLP2Medium(Vu_point p) const noexcept;
  [[nodiscard]] Vu_rect AreaLP2Medium(const Vu_rect& r) const noexcept;
  [[nodiscard]] Vu_point Medium2AreaLP(Vu_point p) const noexcept;
  [[nodiscard]] Vu_rect Medium2AreaLP(const Vu_rect& r) const noexcept;
  // Lengths: device pixels as logical units and back.
  [[nodiscard]] std::int32_t pixels_to_logical(std::int32_t pixels) const noexcept;
  [[nodiscard]] std::int32_t logical_to_pixels(std::int32_t logical) const noexcept;

  // --- hit test and selection (logical points) ---
  // Trackers of selected shapes first (mode 2), then shapes from the front.
  int HitTest(std::int32_t x, std::int32_t y, std::uint32_t flags, int mode, HitTestInfo& info);
  [[nodiscard]] std::size_t GetSelectionCount() const noexcept { return m_selection.size(); }
  [[nodiscard]] CShape* GetSelectedAt(std::size_t index) const noexcept {
    return index < m_selection.size() ? m_selection[index] : nullptr;
  }
  // Walks the selection from pos 0; null at its end.
  CShape* GetNextSelected(int& pos) const noexcept;
  [[nodiscard]] bool IsSelected(const CShape* shape) const noexcept;
  // Through the selector when there is one; without flag `extend` the
  // selection is replaced.
  bool SelectShape(CShape* shape, std::uint32_t flags = select_flag::activate);
  bool UnselectShape(CShape* shape);
  void UnselectAll(bool update);
  // Every shape of the drawing selected (the selector's own way when it has
  // one), then the links follow the shapes (SetLinks); `update` redraws them.
  void SelectAll(bool update);
  // Drops a shape from the selection without the selector (it leaves the drawing).
  void forget_shape(const CShape* shape);
  // The area's own mark, without the selector (rows selected elsewhere).
  void mark_shape_as_selected(CShape* shape, bool redraw);
  void unmark_shape_as_selected(CShape* shape, bool redraw);
  // Redraws what the selection's trackers cover.
  void CollectSelectionRgn(CDrawArea* area, bool erase, int mode);
  [[nodiscard]] CTracker* GetTracker(const CShape* shape) const noexcept;
  void SetMultiTrackerId(std::int32_t id) noexcept { m_multi_tracker = id; }
  [[nodiscard]] std::int32_t GetMultiTrackerId() const noexcept { return m_multi_tracker; }
  void set_pending_selection(bool on) noexcept { m_pending_selection = on; }
  [[nodiscard]] bool pending_selection() const noexcept { return m_pending_selection; }
  // The shapes whose rectangles meet a logical rectangle, front first.
  [[nodiscard]] std::vector<CShape*> shapes_in(const Vu_rect& logical, bool front_first);

  // --- focus, expressions, tools ---
  // A change is told to the observers and to the selector, which shows the
  // selection's marks while the area has the focus.
  void SetFocused(bool on);
  [[nodiscard]] bool IsFocused() const noexcept { return m_focused; }
  void SetEvaluator(Draw_area_evaluator* evaluator) noexcept { m_evaluator = evaluator; }
  [[nodiscard]] Draw_area_evaluator* GetEvaluator() const noexcept { return m_evaluator; }
  // Told of the tracking of the area's tools (the container's observer).
  void set_action_observer(Tool_action_observer* observer) noexcept { m_action_observer = observer; }
  [[nodiscard]] Tool_action_observer* get_action_observer() const noexcept { return m_action_observer; }
  void SetToolExpr(std::string expression) { m_tool_expr = std::move(expression); }
  // The tool used when the expression names none (0: the manager's current tool).
  void set_default_tool(std::int32_t id) noexcept { m_default_tool = id; }
  [[nodiscard]] std::int32_t default_tool() const noexcept { return m_default_tool; }
  void SetToolTemplateExpr(std::string expression) { m_template_expr = std::move(expression); }
  // The tool the area's expression names, else the graphics manager's current tool.
  [[nodiscard]] CTool* GetSelectedTool();
  void SetMessagePump(Tool_message_pump* pump) noexcept { m_pump = pump; }
  [[nodiscard]] Tool_message_pump* GetMessagePump() const noexcept { return m_pump; }
  // The tool running a gesture now, or null.
  [[nodiscard]] CTool* active_tool() const noexcept { return m_active_tool; }

  // --- input from the window (device pixels) ---
  int OnLButtonDown(std::int32_t x, std::int32_t y, std::uint32_t keys);
  int OnLButtonUp(std::int32_t x, std::int32_t y, std::uint32_t keys);
  int OnRButtonDown(std::int32_t x, std::int32_t y, std::uint32_t keys);
  int OnRButtonUp(std::int32_t x, std::int32_t y, std::uint32_t keys);
  int OnLButtonDblClk(std::int32_t x, std::int32_t y, std::uint32_t keys);
  void OnMouseMove(std::int32_t x, std::int32_t y, std::uint32_t keys);
  void OnMouseLeave();
  bool OnKeyDown(std::uint32_t key);
  // The same with the modifier keys held (vu_mouse bits): a key the tool
  // leaves goes to the selector, Control+A to select all, Delete to delete
  // the selection.
  bool OnKeyDown(std::uint32_t key, std::uint32_t modifiers);
  bool OnKeyUp(std::uint32_t key);
  [[nodiscard]] std::uint32_t last_keys() const noexcept { return m_keys; }

  // --- drawing ---
  void SetOutputDC(Vu_canvas* canvas) noexcept { m_output = canvas; }
  // The grid page being printed while the area is drawn onto paper; null otherwise.
  void set_print_request(const Grid_print_request* request) noexcept { m_print_request = request; }
  [[nodiscard]] const Grid_print_request* print_request() const noexcept { return m_print_request; }
  [[nodiscard]] Vu_canvas* GetOutputDC() const noexcept { return m_output; }
  void SetBackgroundColor(std::uint32_t color) noexcept { m_background = color; }
  // Draws the visible part into the output canvas.
  virtual void Draw();
  // Which shapes Draw paints: 0 all, 2 only the selected ones (a picture of the selection).
  void SetDrawFilter(int filter) noexcept { m_draw_filter = filter; }
  [[nodiscard]] int GetDrawFilter() const noexcept { return m_draw_filter; }
  // Asks for a redraw of a device rectangle (the whole area without one).
  virtual void UpdateArea(bool erase, int mode, const Vu_rect* medium);
  // Redraws every area of the manager.
  void UpdateGlobal(bool erase, int mode, const Vu_rect* medium);
  // Link shapes follow the shapes they join.
  virtual void SetLinks();
  // Whether a window point (device pixels) is in a zone a gesture scrolls
  // from (zone 5 left, 6 right, 7 top, 8 bottom); none by default.
  virtual bool IsPointInScrollZone(std::int32_t x, std::int32_t y, long& zone);
  // A gesture rests in a scroll zone; nothing by default.
  virtual void OnAutoScroll(long zone, long amount) {}
  // An event of the area, before its observers hear of it; true when taken.
  virtual bool OnAreaEvent(int code, std::intptr_t first, std::intptr_t second) { return false; }
  void __UpdateStretching();
  // What is waiting to be redrawn (device pixels), emptied by the taking.
  [[nodiscard]] Vu_rect take_invalid_rect() noexcept;
  [[nodiscard]] bool has_invalid_rect() const noexcept { return m_invalid_any; }
  int& refresh_lock() noexcept { return m_refresh_lock; }
  // Outlines a tracking tool shows (logical), drawn over the shapes.
  void set_tracking_outlines(std::vector<Vu_rect> logical);
  void set_tracking_line(std::vector<Vu_point> logical);
  [[nodiscard]] const std::vector<Vu_rect>& tracking_outlines() const noexcept { return m_outlines; }
  [[nodiscard]] const std::vector<Vu_point>& tracking_line() const noexcept { return m_tracking_line; }

  void add_observer(IDrawAreaObserver* observer);
  void remove_observer(IDrawAreaObserver* observer);
  [[nodiscard]] Area_ref weak_ref() const noexcept { return m_alive; }

  // --- the chart's index ---
  void set_quad_index(Quad_structure* index);
  [[nodiscard]] Quad_structure* get_quad_index() const noexcept { return m_quad; }
  void set_quad_converter(Quad_unit_converter* converter) noexcept { m_converter = converter; }
  [[nodiscard]] Quad_unit_converter* get_quad_converter() const noexcept { return m_converter; }
  // The custom tool of that number becomes the area's selector (null: none).
  void set_selector(std::int32_t id);
  [[nodiscard]] Area_shapes_selector* get_selector() const noexcept { return m_selector; }
  void set_has_id_filter_enabled(bool on) noexcept { m_id_filter = on; }
  [[nodiscard]] bool has_id_filter_enabled() const noexcept { return m_id_filter; }
  // The collection tool registered under the number fills the area.
  bool SetCollectionTool(std::int32_t id);
  [[nodiscard]] Shapes_collection_tool* get_collection_tool() const noexcept { return m_collection.get(); }
  // The shape of an element, made by the manager when it has none.
  CShape* add_shape(Quad_element_info& element);
  // A shape the area's tools made: it gets its element and its place.
  bool add_shape_to_quad(CShape* shape);
  // Places an element again from its shape's rectangle.
  void update_figures_quad_position(Quad_element_info& element);
  void verify_shape_element_on_next_draw(Quad_element_info& element);
  void cancel_shape_element_verifing_on_next_draw(Quad_element_info& element);
  void invalidate_visible_area(bool erase);

  // Tells the observers of an event of the area.
  void notify(int code, std::intptr_t data);
  // A notification sent to the area from outside: a request to restore the
  // selection after the next refresh marks it pending; the observers are told.
  void Notify(int code, std::intptr_t first, std::intptr_t second);
  // The document item the area shows, null when it belongs to none.
  [[nodiscard]] virtual const Doc_item* GetOwner() const noexcept { return nullptr; }

protected:
  void process_verifications();
  void draw_shapes(Vu_canvas& canvas);
  // Every shape whose rectangle meets `logical`, in drawing order.
  std::vector<CShape*> collect(const Vu_rect& logical);

private:
  void add_tracker(CShape* shape);
  void remove_tracker(CShape* shape);
  void invalidate_shape(const CShape* shape);
  int run_press(int button, std::int32_t x, std::int32_t y, std::uint32_t keys);

  CGraphicsManager* m_graphics;
  CShapeManager* m_manager = nullptr;
  Vu_rect m_log_rect{0, 0, 100000, 100000};
  Vu_point m_top_left;
  Vu_rect m_phys;
  Vu_rect m_phys_visible;
  std::int32_t m_zoom = 10000;
  std::int32_t m_dpi = 96;
  std::int32_t m_upi = 2540;
  std::vector<CShape*> m_selection;
  std::vector<std::unique_ptr<CTracker>> m_trackers;
  std::int32_t m_multi_tracker = 0;
  bool m_pending_selection = false;
  bool m_focused = false;
  Draw_area_evaluator* m_evaluator = nullptr;
  Tool_action_observer* m_action_observer = nullptr;
  std::string m_tool_expr;
  std::int32_t m_default_tool = 0;
  std::string m_template_expr;
  Tool_message_pump* m_pump = nullptr;
  const Grid_print_request* m_print_request = nullptr;
  CTool* m_active_tool = nullptr;
  std::uint32_t m_keys = 0;
  int m_draw_filter = 0;
  Vu_canvas* m_output = nullptr;
  std::uint32_t m_background = 0xFFFFFF;
  Vu_rect m_invalid;
  bool m_invalid_any = false;
  int m_refresh_lock = 0;
  std::vector<Vu_rect> m_outlines;
  std::vector<Vu_point> m_tracking_line;
  std::vector<IDrawAreaObserver*> m_observers;
  std::shared_ptr<CDrawArea*> m_alive;
  Quad_structure* m_quad = nullptr;
  Quad_unit_converter* m_converter = nullptr;
  Area_shapes_selector* m_selector = nullptr;
  bool m_id_filter = false;
  std::unique_ptr<Shapes_collection_tool> m_collection;
  std::vector<Quad_element_info*> m_verify;
  std::vector<Quad_element_info*> m_found;
};
