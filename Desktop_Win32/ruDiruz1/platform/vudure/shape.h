// Shapes: the drawn objects of a draw area. A shape has a rectangle in the
// area's logical units, a layer and a z-order in its shape manager, flags, a
// template key, a document item, a user-data word and, when a chart indexes
// it, a pointer to its Shape_info. It answers numbered properties and events,
// draws itself through a canvas and tells the tools what a hit means.
//
// Shapes (`CShape`) have a rectangle in the area's logical units, a layer and a z-order (higher
// lies further back), flags, a template key, a document item (`Doc_item`, a counted reference to a
// store item), a user-data word and, when a chart indexes them, their `Shape_info`. They answer
// numbered properties (`getProperty`) and events (`OnEvent`) and name the tool a hit asks for.
// Entity draw objects are also data-bound clients (`CFitClient`) with their points in a coordinate
// layer of `CMultiLayerCalcObject`: 10 logical, 20 time and location, 30 high precision. The time
// bar (draw object 8000) writes moved dates back to its item in one Basic statement, so one
// transaction holds both dates or neither.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/vudure/doc_item.h"
#include "platform/vudure/draw_canvas.h"
#include "platform/vudure/quad_structure.h"
#include "platform/vudure/vudure_geometry.h"

class CDrawArea;
class CShapeManager;
class CLinkTool;

// The value of a shape property: a whole number, a number or a truth value.
struct Shape_value {
  enum class Kind { none, integer, number, boolean };
  Kind kind = Kind::none;
  std::int64_t integer = 0;
  double number = 0.0;

  static Shape_value of_bool(bool b) noexcept { return {Kind::boolean, b ? 1 : 0, b ? 1.0 : 0.0}; }
  static Shape_value of_long(std::int64_t v) noexcept { return {Kind::integer, v, static_cast<double>(v)}; }
  static Shape_value of_double(double v) noexcept { return {Kind::number, static_cast<std::int64_t>(v), v}; }
  [[nodiscard]] bool as_bool() const noexcept { return kind == Kind::number ? number != 0.0 : integer != 0; }
  [[nodiscard]] std::int64_t as_long() const noexcept { return integer; }
  [[nodiscard]] double as_double() const noexcept { return number; }
};

// Hit codes of a shape or its tracker.
namespace hit_code {
inline constexpr int none = 0;
inline constexpr int body = 1;
inline constexpr int passive = 32;          // shown (a tip) but starts nothing when only testing
inline constexpr int handle_first = 0x100;  // + 0 top-left ... 7 left, clockwise
inline constexpr int handle_last = 0x107;
inline constexpr bool is_handle(int code) noexcept { return code >= handle_first && code <= handle_last; }
// The handles of a selected link's ends.
inline constexpr int link_start = 0x110;
inline constexpr int link_end = 0x111;
}  // namespace hit_code

// Shape flag bits the framework itself reads.
namespace shape_flag {
inline constexpr std::uint32_t hidden = 0x01;
inline constexpr std::uint32_t not_selectable = 0x02;
inline constexpr std::uint32_t not_movable = 0x04;
inline constexpr std::uint32_t created = 0x08;       // set up by its creator
inline constexpr std::uint32_t area_item = 0x20000;  // its document item is the area's own
}  // namespace shape_flag

// Events every shape understands.
namespace shape_event {
inline constexpr std::int32_t hide = 10503;  // before it is taken off its manager
inline constexpr std::int32_t attached = 50000;
// A double click on the shape with the pointer: nonzero when the shape took it.
inline constexpr std::int32_t double_clicked = 10504;
}  // namespace shape_event

// Tool creators the framework proposes for a hit when a shape names none.
namespace standard_tool {
inline constexpr std::int32_t pointer = 60000;
inline constexpr std::int32_t mover = 60001;
inline constexpr std::int32_t sizer = 60002;
inline constexpr std::int32_t multi_sizer = 60003;
inline constexpr std::int32_t multi_larger = 60007;
}  // namespace standard_tool

// Shape properties every shape may answer.
namespace shape_property {
// True: the shape is a data client whose sensors are run at once (TimersKick)
// before its area is painted at once.
inline constexpr std::int32_t kicks_timers = 414;
}  // namespace shape_property

class CShape {
public:
  explicit CShape(std::int32_t kind = 0) noexcept : m_kind(kind) {}
  virtual ~CShape();
  CShape(const CShape&) = delete;
  CShape& operator=(const CShape&) = delete;

  // --- drawing and geometry (logical units of the area) ---
  virtual void Draw(Vu_canvas& dc, CDrawArea& area);
  [[nodiscard]] virtual Vu_rect GetRect(const CDrawArea* area, bool for_tracking) const;
  virtual void SetRect(const Vu_rect& r);
  // What the shape paints, in the area's device pixels.
  [[nodiscard]] virtual Vu_rect GetDrawRect(const CDrawArea& area) const;
  [[nodiscard]] virtual bool CanBeDrawn(const CDrawArea& area) const;
  [[nodiscard]] virtual int HitTest(Vu_point logical, const CDrawArea& area) const;

  // --- the protocol of numbered properties and events ---
  // True when the shape answers the property.
  virtual bool getProperty(std::int32_t id, Shape_value& out) const;
  // A text property asked with a parameter; false when the shape has none.
  virtual bool getTextProperty(std::int32_t, std::int32_t, std::string&) const { return false; }
  virtual std::intptr_t OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second);

  // --- document and manager ---
  virtual void SetDocumentItem(std::shared_ptr<Doc_item> item);
  [[nodiscard]] const std::shared_ptr<Doc_item>& GetDocumentItem() const noexcept { return m_document; }
  [[nodiscard]] kernel::qItem* GetQItem() const noexcept { return m_document ? m_document->GetQItem() : nullptr; }
  virtual void SetShapeManager(CShapeManager* manager);
  [[nodiscard]] CShapeManager* GetShapeManager() const noexcept { return m_manager; }

  // --- user interaction ---
  [[nodiscard]] virtual std::string GetTip(const CDrawArea& area, Vu_point logical) const;
  [[nodiscard]] virtual bool CanBeSelected(const CDrawArea& area) const;
  [[nodiscard]] virtual bool CanUserDelete() const;
  // Deletes what the shape stands for; false when it cannot.
  virtual bool DeleteDocument();
  // The tool creator a hit asks for; 0 for none.
  [[nodiscard]] virtual std::int32_t GetToolForHit(int code) const;
  // The tracker creator of the selected shape.
  [[nodiscard]] virtual std::int32_t GetTrackerId() const { return 1; }
  virtual void OnBeginTracking(CDrawArea& area) {}
  // A tracking tool's result: the rectangle the shape is to take.
  virtual void ApplyTracking(CDrawArea& area, const Vu_rect& new_rect);
  // A link tool ended on this shape (target) or from it (source).
  virtual void on_end_link_action(CLinkTool& tool, CShape* other, bool as_target) {}
  // A link end: where a link line meets the shape, in logical units.
  [[nodiscard]] virtual Vu_point GetLinkPoint(bool start_side) const;

  // --- state ---
  [[nodiscard]] std::int32_t GetShapeKind() const noexcept { return m_kind; }
  void SetTemplateKey(std::uint32_t key) noexcept { m_template_key = key; }
  [[nodiscard]] std::uint32_t GetTemplateKey() const noexcept { return m_template_key; }
  // Sets or clears the bits of `mask`.
  void SetShapeFlags(std::uint32_t mask, bool on) noexcept { m_flags = on ? (m_flags | mask) : (m_flags & ~mask); }
  [[nodiscard]] std::uint32_t GetShapeFlags() const noexcept { return m_flags; }
  void SetDOFlags(std::uint32_t mask, bool on) noexcept {
    m_do_flags = on ? (m_do_flags | mask) : (m_do_flags & ~mask);
  }
  [[nodiscard]] std::uint32_t GetDOFlags() const noexcept { return m_do_flags; }
  void SetLayer(std::int32_t layer) noexcept { m_layer = layer; }
  [[nodiscard]] std::int32_t GetLayer() const noexcept { return m_layer; }
  // Higher z-orders lie further back (they are drawn first).
  void SetZOrder(std::int32_t z);
  [[nodiscard]] std::int32_t GetZOrder() const noexcept { return m_z; }
  void SetUserData(void* data) noexcept { m_user_data = data; }
  [[nodiscard]] void* GetUserData() const noexcept { return m_user_data; }
  // The chart's record of the shape (its element), or null.
  void SetExtraInfo(Shape_info* info);
  [[nodiscard]] Shape_info* GetExtraInfo() const noexcept { return m_info; }
  [[nodiscard]] bool IsSelectedIn(const CDrawArea& area) const;

  // The manager's bookkeeping: its order of insertion.
  std::uint64_t manager_sequence = 0;

protected:
  Vu_rect m_rect;
  std::int32_t m_kind;
  std::uint32_t m_template_key = 0;
  std::uint32_t m_flags = 0;
  std::uint32_t m_do_flags = 0;
  std::int32_t m_layer = 0;
  std::int32_t m_z = 0;

private:
  CShapeManager* m_manager = nullptr;
  std::shared_ptr<Doc_item> m_document;
  void* m_user_data = nullptr;
  Shape_info* m_info = nullptr;
};

// Redraw requests of shapes. While updates are locked (counted, per thread)
// the requests wait and are sent when the last lock goes.
class CShapeUpdateInfo {
public:
  // Remembers where the shape is drawn now in each area of its manager.
  CShapeUpdateInfo(CShape* shape, bool redraw_old, bool erase);
  // Redraws the old and the new place; `now` paints at once.
  void Update(bool now);
  // Adds a place the shape was drawn at in `area`, redrawn with the old ones.
  void AddOldPlace(CDrawArea* area, const Vu_rect& rect);
  static void LockShapeUpdates(bool lock);
  [[nodiscard]] static bool updates_locked() noexcept;

private:
  CShape* m_shape;
  bool m_redraw_old;
  bool m_erase;
  struct Old_place {
    CDrawArea* area;
    Vu_rect rect;
  };
  std::vector<Old_place> m_old;
};
