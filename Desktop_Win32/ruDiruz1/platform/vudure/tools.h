// Tools: the objects that handle a mouse gesture in a draw area. A tool gets
// the area's mouse messages with device coordinates (physical) or logical ones,
// and may run a message loop of its own that takes the gesture's messages from
// the window's message pump until it ends the loop with a code. The pointer
// hit-tests and hands presses to the tool the hit proposes; tracking tools
// move or size shapes and apply the result on release.
//
// Tools get mouse messages in device pixels and work in logical units. A gesture's message loop
// (`CTool::RunMessageLoop`) reads a `Tool_message_pump`: the window's thread queue on Windows
// (`Win_tool_pump`), a script in tests. The pointer selects and hands a press on a shape to the
// tool the hit proposes; tracking tools (mover, sizers, link, insertion) show outlines while the
// mouse moves and apply the result on release, telling the area's `Tool_action_observer`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vudure/draw_area.h"

// One message of a gesture, in device pixels of the area's window.
struct Tool_message {
  enum class Kind : std::uint8_t {
    none,
    mouse_move,
    lbutton_down,
    lbutton_up,
    rbutton_down,
    rbutton_up,
    lbutton_dblclk,
    key_down,
    key_up,
    capture_lost,
    timer
  };
  Kind kind = Kind::none;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t key = 0;      // key messages: the virtual-key code; timers: the id
  std::uint32_t buttons = 0;  // vu_mouse bits
};

// Where a tool's loop takes its messages from: the window's thread queue on
// Windows, a script in tests.
class Tool_message_pump {
public:
  Tool_message_pump() = default;
  Tool_message_pump(const Tool_message_pump&) = delete;
  Tool_message_pump& operator=(const Tool_message_pump&) = delete;
  // Tools that still name this pump (the process's tools outlive windows) forget it.
  virtual ~Tool_message_pump();
  // Waits for the next message of the gesture; false when there will be none
  // (the window or the thread is ending).
  virtual bool next(Tool_message& out) = 0;
  // The next mouse message (move to left button up) waiting, without removing
  // it; a mouse move is removed when `remove_move` is set. False when none waits.
  virtual bool peek_mouse(Tool_message& out, bool remove_move) = 0;
  virtual void capture(bool on) = 0;
  [[nodiscard]] virtual bool left_button_down() const = 0;
  [[nodiscard]] virtual std::uint32_t tick_count() const = 0;
  virtual void sleep(std::uint32_t milliseconds) = 0;
  // A timer of the gesture: `next` then gives a timer message with the id
  // every `milliseconds` until it is killed. One timer at a time.
  virtual void set_timer(std::uint32_t id, std::uint32_t milliseconds) {}
  virtual void kill_timer(std::uint32_t id) {}
};

// Loop end codes.
namespace tool_loop {
inline constexpr int cancelled = 0;
inline constexpr int finished = 16;
inline constexpr int handed_over = 32;
}  // namespace tool_loop

// Answers of press handlers.
namespace tool_answer {
inline constexpr int finished = 0x10;
inline constexpr int undecided = 0x1000;
}  // namespace tool_answer

// Tool flag bits.
namespace tool_flag {
inline constexpr std::uint32_t selects = 0x01;
inline constexpr std::uint32_t passive = 0x04;  // only shows, starts nothing when testing
}  // namespace tool_flag

class CTracker;

// What a tool works on during one gesture.
struct SToolInitInfo {
  Tool_message_pump* pump = nullptr;  // the window that sends the gesture's messages
  CDrawArea* area = nullptr;
  CTracker* tracker = nullptr;
  CShape* shape = nullptr;
  int hit = hit_code::none;
};

// The base of objects that take over the mouse for a while.
class Mouse_manipulator {
public:
  explicit Mouse_manipulator(int kind = 0);
  virtual ~Mouse_manipulator();
  Mouse_manipulator(const Mouse_manipulator&) = delete;
  Mouse_manipulator& operator=(const Mouse_manipulator&) = delete;
  // The pump goes away: nothing of this manipulator names it any more.
  virtual void forget_pump(const Tool_message_pump* pump) noexcept {
    if (m_pump == pump) m_pump = nullptr;
  }
  void set_message_hwnd(Tool_message_pump* pump) noexcept { m_pump = pump; }
  [[nodiscard]] Tool_message_pump* message_pump() const noexcept { return m_pump; }
  [[nodiscard]] int manipulator_kind() const noexcept { return m_kind; }

protected:
  Tool_message_pump* m_pump = nullptr;

private:
  int m_kind;
};

struct Vu_menu_item {
  std::uint32_t id = 0;
  std::string text;
  bool checked = false;
};

class CTool : public Mouse_manipulator {
public:
  explicit CTool(std::int32_t id = 0);
  virtual ~CTool();

  virtual void Delete() { delete this; }
  virtual void Reset();
  virtual void OnSelect() {}
  virtual void OnUnselect() {}
  virtual int OnLButtonDown(std::int32_t x, std::int32_t y, bool physical);
  virtual int OnLButtonUp(std::int32_t x, std::int32_t y, bool physical);
  virtual int OnRButtonUp(std::int32_t x, std::int32_t y, bool physical);
  virtual int OnRButtonDown(std::int32_t x, std::int32_t y, bool physical);
  virtual int OnLButtonDblClk(std::int32_t x, std::int32_t y, bool physical);
  virtual void OnMouseMove(std::int32_t x, std::int32_t y, bool physical);
  virtual void OnMouseCaptureLost();
  // The cursor resource to show at a point (0: the arrow).
  virtual int SetToolCursor(std::int32_t x, std::int32_t y);
  virtual bool OnKeyDown(std::uint32_t key);
  virtual bool OnKeyUp(std::uint32_t key) { return false; }
  virtual void OnTimer(std::uint32_t id) {}
  virtual void OnLoopEvent(const Tool_message& message) {}
  virtual bool OnIdle() { return false; }
  virtual void SetTemplate(std::int32_t key) { m_template = key; }
  [[nodiscard]] virtual std::int32_t GetTemplate() const { return m_template; }
  [[nodiscard]] virtual bool WantTemplate() const { return false; }
  virtual bool BuildContextMenu(std::vector<Vu_menu_item>& menu) { return false; }
  virtual void OnDocumentChanged() {}
  // Called by InitContext when a new context is given.
  virtual void OnInitContext() {}
  // Runs the gesture's messages through the handlers until the loop is ended;
  // answers the end code (0 when the pump ran dry).
  virtual int RunMessageLoop();

  // --- helpers of every tool ---
  void InitContext(const SToolInitInfo& context);
  [[nodiscard]] const SToolInitInfo& context() const noexcept { return m_context; }
  // A gesture's context whose window went away is dropped whole (its area went with it).
  void forget_pump(const Tool_message_pump* pump) noexcept override {
    Mouse_manipulator::forget_pump(pump);
    if (m_context.pump == pump) m_context = SToolInitInfo{};
  }
  [[nodiscard]] CDrawArea* GetArea() const noexcept { return m_context.area; }
  void SetArea(CDrawArea* area) noexcept { m_context.area = area; }
  [[nodiscard]] std::int32_t GetToolId() const noexcept { return m_id; }
  void SetToolId(std::int32_t id) noexcept { m_id = id; }
  [[nodiscard]] std::uint32_t GetToolFlags() const noexcept { return m_flags; }
  void SetToolFlags(std::uint32_t flags) noexcept { m_flags = flags; }
  void SetSelectingUpdateFlag(int flag) noexcept { m_selecting_update = flag; }
  [[nodiscard]] int GetSelectingUpdateFlag() const noexcept { return m_selecting_update; }
  // Converting mode 1: through a zoom area; 2: the area itself.
  void SetConvertingMode(int mode, CDrawArea* zoom_area) noexcept {
    m_converting_mode = mode;
    m_zoom_area = zoom_area;
  }
  [[nodiscard]] int GetConvertingMode() const noexcept { return m_converting_mode; }
  // Device point of the area to its logical point, in place.
  void _Convert(std::int32_t& x, std::int32_t& y) const noexcept;
  void Convert2BaseArea(std::int32_t& x, std::int32_t& y) const noexcept { _Convert(x, y); }
  [[nodiscard]] Vu_point Medium2BaseArea(Vu_point device) const noexcept;
  // The zoom area (a magnified part of the area) at a logical point; none here.
  [[nodiscard]] virtual CDrawArea* ZAreaInterior(Vu_point logical) const { return nullptr; }
  void EndMessageLoop(int code) noexcept {
    m_in_loop = false;
    m_loop_code = code;
  }
  [[nodiscard]] bool in_message_loop() const noexcept { return m_in_loop; }
  [[nodiscard]] int loop_code() const noexcept { return m_loop_code; }

protected:
  SToolInitInfo m_context;
  std::int32_t m_id;
  std::uint32_t m_flags = tool_flag::selects;
  int m_selecting_update = 0;
  int m_converting_mode = 2;
  CDrawArea* m_zoom_area = nullptr;
  std::int32_t m_template = 0;
  bool m_in_loop = false;
  int m_loop_code = 0;
};

// The sizing handles and outline of a selected shape.
class CTracker {
public:
  explicit CTracker(CShape* shape, std::int32_t id = 1) noexcept : m_shape(shape), m_id(id) {}
  virtual ~CTracker() = default;
  [[nodiscard]] CShape* shape() const noexcept { return m_shape; }
  [[nodiscard]] std::int32_t id() const noexcept { return m_id; }
  // The handles' centre points, device pixels: 0 top-left, clockwise to 7 left.
  [[nodiscard]] virtual std::vector<Vu_point> handle_points(const CDrawArea& area) const;
  // The hit code of the n-th handle.
  [[nodiscard]] virtual int handle_code(std::size_t n) const noexcept { return hit_code::handle_first + static_cast<int>(n); }
  // A handle's hit code or none, for a logical point.
  [[nodiscard]] virtual int HitTest(Vu_point logical, const CDrawArea& area) const;
  virtual void Draw(Vu_canvas& canvas, const CDrawArea& area) const;
  virtual void DrawTrackerAdditionalTools(Vu_canvas& canvas, const CDrawArea& area) const {}
  // The rectangle a drag of a handle by (dx, dy) gives.
  [[nodiscard]] static Vu_rect sized(const Vu_rect& r, int handle, std::int32_t dx, std::int32_t dy) noexcept;

  static constexpr std::int32_t handle_size = 7;  // pixels

private:
  CShape* m_shape;
  std::int32_t m_id;
};

// The pointer: selects, and hands presses on shapes to the tool the hit proposes.
class CPointerTool : public CTool {
public:
  explicit CPointerTool(std::int32_t id = standard_tool::pointer) : CTool(id) {}
  int OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) override;
  int OnLButtonUp(std::int32_t x, std::int32_t y, bool physical) override;
  // The release of the right button ends a gesture it began (not a band).
  int OnRButtonUp(std::int32_t x, std::int32_t y, bool physical) override;
  int OnLButtonDblClk(std::int32_t x, std::int32_t y, bool physical) override;
  void OnMouseMove(std::int32_t x, std::int32_t y, bool physical) override;
  int SetToolCursor(std::int32_t x, std::int32_t y) override;
  bool OnKeyDown(std::uint32_t key) override;
  // Gives the press to `tool`; 1 when it was handled.
  virtual int RunTool(std::int32_t x, std::int32_t y, CTool* tool, CTracker* tracker, CShape* shape);
  [[nodiscard]] bool CanSelect() const noexcept { return (m_flags & tool_flag::selects) != 0; }
  // The area under a device point: the tool's own area when it holds it.
  [[nodiscard]] CDrawArea* GetAreaAtPhysical(std::int32_t x, std::int32_t y) const;
  void notify_observers__close_tooltip();
  // Option bits of the pointer.
  void set_options(std::uint32_t mask, bool on) noexcept { m_options = on ? (m_options | mask) : (m_options & ~mask); }
  [[nodiscard]] std::uint32_t options() const noexcept { return m_options; }
  // The band of a selection drag, logical; empty when none runs.
  [[nodiscard]] const Vu_rect& selection_band() const noexcept { return m_band; }

private:
  bool m_banding = false;
  Vu_point m_band_start;
  Vu_rect m_band;
  std::uint32_t m_options = 0;
};

// Tracking: a press starts it, moves change the tracked rectangles, the
// release applies them.
class CTrackTool : public CTool {
public:
  explicit CTrackTool(std::int32_t id) : CTool(id) {}
  int OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) override;
  int OnLButtonUp(std::int32_t x, std::int32_t y, bool physical) override;
  void OnMouseMove(std::int32_t x, std::int32_t y, bool physical) override;
  void OnMouseCaptureLost() override;
  bool OnKeyDown(std::uint32_t key) override;
  void OnInitContext() override;

  // The shapes to track and their rectangles; false when there is nothing.
  virtual bool OnBeginTracking(std::int32_t x, std::int32_t y);
  virtual void CorrectTrackDistance(std::int32_t& dx, std::int32_t& dy) {}
  virtual void CorrectSnaping(std::int32_t& dx, std::int32_t& dy) {}
  // The tracked rectangles for a distance from the start.
  virtual void MoveOnDistance(std::int32_t dx, std::int32_t dy) = 0;
  // On release: applies the tracked rectangles.
  virtual void OnEndTracking();
  virtual int StartTracking();
  virtual void DoMove();
  virtual void NofifyObjectsOnBeginTracking();
  virtual void NofifyObjectsOnEndTracking();
  // The tracking primitives: the shapes and their start rectangles.
  void InitPrimitives();

  [[nodiscard]] const std::vector<CShape*>& tracked_shapes() const noexcept { return m_shapes; }
  [[nodiscard]] const std::vector<Vu_rect>& tracked_rects() const noexcept { return m_current; }
  [[nodiscard]] Vu_point start_point() const noexcept { return m_start; }
  [[nodiscard]] bool is_tracking() const noexcept { return m_tracking; }

protected:
  std::vector<CShape*> m_shapes;
  std::vector<Vu_rect> m_original;
  std::vector<Vu_rect> m_current;
  Vu_point m_start;
  Vu_point m_last;
  bool m_tracking = false;
  bool m_moved = false;
};

// Moves the pressed shape, or every selected shape when it is selected.
class CMoverTool : public CTrackTool {
public:
  explicit CMoverTool(std::int32_t id = standard_tool::mover) : CTrackTool(id) {}
  void MoveOnDistance(std::int32_t dx, std::int32_t dy) override;
  int SetToolCursor(std::int32_t x, std::int32_t y) override { return 32646; }  // IDC_SIZEALL
  // Moves under the mover's byte option: when clear, a shape that cannot move stays.
  bool keep_fixed_shapes = true;
};

// Sizes the pressed shape by the handle of the hit.
class CSizerTool : public CTrackTool {
public:
  explicit CSizerTool(std::int32_t id = standard_tool::sizer) : CTrackTool(id) {}
  bool OnBeginTracking(std::int32_t x, std::int32_t y) override;
  void MoveOnDistance(std::int32_t dx, std::int32_t dy) override;
};

// Sizes the selection's bounding rectangle and every selected shape with it.
class CMultiSelSizerTool : public CTrackTool {
public:
  explicit CMultiSelSizerTool(std::int32_t id = standard_tool::multi_sizer) : CTrackTool(id) {}
  bool OnBeginTracking(std::int32_t x, std::int32_t y) override;
  void MoveOnDistance(std::int32_t dx, std::int32_t dy) override;

protected:
  Vu_rect m_bounds;
};

// Sizes the selection keeping every shape's proportions about its own centre.
class CMultiSelLargerTool : public CMultiSelSizerTool {
public:
  explicit CMultiSelLargerTool(std::int32_t id = standard_tool::multi_larger) : CMultiSelSizerTool(id) {}
  void MoveOnDistance(std::int32_t dx, std::int32_t dy) override;
};

// Places a dialog control of one kind in a dialog or page designer; its
// cursor is the control kind's.
class CDlgCtrlTool : public CTool {
public:
  CDlgCtrlTool(std::int32_t id, std::int32_t control_kind, int cursor) noexcept
      : CTool(id), m_kind(control_kind), m_cursor(cursor) {}
  int SetToolCursor(std::int32_t x, std::int32_t y) override { return m_cursor; }
  [[nodiscard]] std::int32_t control_kind() const noexcept { return m_kind; }
  [[nodiscard]] int cursor() const noexcept { return m_cursor; }

private:
  std::int32_t m_kind;
  int m_cursor;
};

// Arranges the selected shapes against the pressed one.
namespace arrange_mode {
inline constexpr std::uint32_t left = 1;
inline constexpr std::uint32_t right = 2;
inline constexpr std::uint32_t center = 3;
inline constexpr std::uint32_t top = 4;
inline constexpr std::uint32_t bottom = 32;
inline constexpr std::uint32_t same_width = 256;
inline constexpr std::uint32_t same_height = 512;
}  // namespace arrange_mode

class CFigureArranger : public CTool {
public:
  CFigureArranger(std::int32_t id, std::uint32_t mode) : CTool(id), m_mode(mode) {}
  int OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) override;
  [[nodiscard]] std::uint32_t mode() const noexcept { return m_mode; }
  // The rectangle of a shape arranged against the reference.
  [[nodiscard]] static Vu_rect arranged(const Vu_rect& shape, const Vu_rect& reference, std::uint32_t mode) noexcept;

private:
  std::uint32_t m_mode;
};

// Draws a link from a shape to another: press on the start shape, drag,
// release on the target.
class CLinkTool : public CTrackTool {
public:
  CLinkTool(std::int32_t id, std::uint32_t link_template_key) : CTrackTool(id), m_link_key(link_template_key) {}
  bool OnBeginTracking(std::int32_t x, std::int32_t y) override;
  void OnMouseMove(std::int32_t x, std::int32_t y, bool physical) override;
  void MoveOnDistance(std::int32_t dx, std::int32_t dy) override;
  void OnEndTracking() override;

  // The shape under a logical point that a link may end on, or null.
  [[nodiscard]] virtual CShape* GetLinkTarget(std::int32_t x, std::int32_t y);
  [[nodiscard]] CShape* get_link_target() const noexcept { return m_target; }
  // Makes the link between the two shapes; the base makes a link draw object.
  virtual CShape* EndLinkAction(CShape* start, CShape* target);
  void SetFailEndLink(bool fail) noexcept { m_fail = fail; }
  [[nodiscard]] bool GetFailEndLink() const noexcept { return m_fail; }
  // Mode 0: a straight line; 1: horizontal, then vertical.
  void SetDrawLinkLineMode(int mode) noexcept { m_line_mode = mode; }
  [[nodiscard]] int GetDrawLinkLineMode() const noexcept { return m_line_mode; }
  [[nodiscard]] std::uint32_t GetLinkTemplateKey() const noexcept { return m_link_key; }
  // The Basic texts of the link's template.
  void SetTemplateStrings(std::string create, std::string start, std::string end);
  [[nodiscard]] const std::string& GetCreateAction() const noexcept { return m_create; }
  [[nodiscard]] const std::string& GetStartLinkAction() const noexcept { return m_start_action; }
  [[nodiscard]] const std::string& GetEndLinkAction() const noexcept { return m_end_action; }
  [[nodiscard]] std::string GetTemplateString() const;
  // The link shape made by the last gesture, or null.
  [[nodiscard]] CShape* GetAfterCreateTracker() const noexcept { return m_created; }
  // The line between two logical points in the tool's mode.
  [[nodiscard]] std::vector<Vu_point> link_line(Vu_point from, Vu_point to) const;
  // Links may end in another view (another window's drawing).
  [[nodiscard]] virtual bool CanLinkBetweenViews() const { return false; }

protected:
  CShape* m_start_shape = nullptr;
  CShape* m_target = nullptr;
  CShape* m_created = nullptr;
  Vu_point m_current;

private:
  std::uint32_t m_link_key;
  bool m_fail = false;
  int m_line_mode = 0;
  std::string m_create;
  std::string m_start_action;
  std::string m_end_action;
};

// Finds the drawing of another view under a device point of an area (a point
// outside it): that area and the point in its logical units; null when no
// other view's drawing lies there. The windows set one up for the process.
class Link_view_locator {
public:
  virtual ~Link_view_locator() = default;
  [[nodiscard]] virtual CDrawArea* area_at(const CDrawArea& from, Vu_point device, Vu_point& logical) = 0;
  // A device point of one area's window in the logical units of another
  // view's area; false when either is not shown.
  virtual bool map_point(const CDrawArea& from, Vu_point device, const CDrawArea& to, Vu_point& logical) {
    return false;
  }
};
void set_link_view_locator(Link_view_locator* locator) noexcept;
[[nodiscard]] Link_view_locator* link_view_locator() noexcept;

// Inserts figures: a drag spans the figure's rectangle (a click gives a default size).
class CInsertFigureTool : public CTrackTool {
public:
  CInsertFigureTool(std::int32_t id, std::int32_t draw_object_number, std::uint32_t template_key)
      : CTrackTool(id), m_number(draw_object_number), m_key(template_key) {}
  bool OnBeginTracking(std::int32_t x, std::int32_t y) override;
  void MoveOnDistance(std::int32_t dx, std::int32_t dy) override;
  void OnEndTracking() override;
  int SetToolCursor(std::int32_t x, std::int32_t y) override { return 32515; }  // IDC_CROSS
  [[nodiscard]] bool WantTemplate() const override { return true; }
  // Makes the figures for a logical rectangle; the base makes one draw object.
  virtual std::vector<CShape*> CreateShapes(const Vu_rect& logical);
  [[nodiscard]] CEntityShapeManager* GetEntityShapeManager() const;
  void SetInsertExpression(std::string expression) { m_insert = std::move(expression); }
  [[nodiscard]] const std::string& GetInsertExpression() const noexcept { return m_insert; }
  [[nodiscard]] const std::vector<CShape*>& created_shapes() const noexcept { return m_created; }
  // The size of a figure made by a click, logical units.
  Vu_point default_size{1000, 500};

private:
  std::int32_t m_number;
  std::uint32_t m_key;
  std::string m_insert;
  Vu_rect m_band;
  std::vector<CShape*> m_created;
};

// Inserts over a range the user drags out: on the release the derived tool
// performs the insertion between the range's two points; a click without a
// drag inserts nothing.
class CDelayedInsertTool : public CInsertFigureTool {
public:
  using CInsertFigureTool::CInsertFigureTool;
  void OnEndTracking() override;
  // The dragged range (logical): where the drag started and where it ended.
  [[nodiscard]] Vu_point range_first() const noexcept { return m_first; }
  [[nodiscard]] Vu_point range_second() const noexcept { return m_second; }

protected:
  // Performs the insertion over the range; the base inserts nothing.
  virtual void insert_range() {}

private:
  Vu_point m_first;
  Vu_point m_second;
};
