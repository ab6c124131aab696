// The framework's own draw objects: the entity draw object (a shape bound to
// a store item through sensors, its points in a coordinate layer), the plain
// rectangle, the time bar of Gantt and time-location charts (8000), the link
// between two shapes (62) and the calendar shape that paints non-working time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/binding/fit_client.h"
#include "platform/vudure/multi_layer.h"
#include "platform/vudure/shape.h"
#include "platform/vudure/tools.h"

class CTimeLocShapeManager;

// Registers the draw objects above under their numbers (once).
void register_framework_draw_objects();

// The sensor class every entity draw object's class derives from.
[[nodiscard]] const iSensor_class& entity_draw_object_sensor_class();

class CEntityDrawObject : public CShape, public CFitClient, public CMultiLayerCalcObject {
public:
  CEntityDrawObject(const iSensor_class* sensor_class, std::int32_t kind, CShapeManager* manager,
                    int data_layer = calc_layer::logical);
  void SetDocumentItem(std::shared_ptr<Doc_item> item) override;
  void SetShapeManager(CShapeManager* manager) override;
  std::intptr_t OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) override;
  // Property 414 (its sensors are kicked when its area is painted at once) is true.
  bool getProperty(std::int32_t id, Shape_value& out) const override;
  // A sensor of the object changed: it is drawn again.
  void on_sensor_changed(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
};

// A filled, framed rectangle with an optional caption.
class CRectShape : public CShape {
public:
  CRectShape() : CShape(1) {}
  void Draw(Vu_canvas& dc, CDrawArea& area) override;
  std::uint32_t fill = 0xF0D0A0;
  Vu_pen pen{};
  std::string caption;
};

// Template keys of the time bar's looks.
namespace bar_template {
inline constexpr std::uint32_t task = 0x0BC20002;
inline constexpr std::uint32_t baseline = 0x0BC20004;
inline constexpr std::uint32_t group = 0x0BC20007;
}  // namespace bar_template

// Properties and events of the time bar.
namespace bar_property {
inline constexpr std::int32_t reference = 20001;  // the bar's bottom edge
inline constexpr std::int32_t start = 20002;      // along the time axis (logical)
inline constexpr std::int32_t end = 20003;
inline constexpr std::int32_t top = 20005;
inline constexpr std::int32_t bound_to_item = 20012;
inline constexpr std::int32_t time_horizontal = 20013;
inline constexpr std::int32_t order = 20020;  // the item's number, a tie-breaker
// (text, hit code) the Basic statement that pins a figure to the bar end hit
inline constexpr std::int32_t pin_statement = 20004;
}  // namespace bar_property

// The ends of a bar a figure is pinned to (hit codes).
namespace bar_end_hit {
inline constexpr std::int32_t start = 33;
inline constexpr std::int32_t finish = 36;
}  // namespace bar_end_hit
[[nodiscard]] constexpr bool gantt_pin_at_finish(std::int32_t pin) noexcept { return pin == bar_end_hit::finish; }

namespace bar_event {
inline constexpr std::int32_t place = 10500;    // (y, height)
inline constexpr std::int32_t shift = 10501;    // (dy)
inline constexpr std::int32_t refresh = 10502;  // dates read again from the item
inline constexpr std::int32_t hide = 10503;
inline constexpr std::int32_t set_height = 10504;  // (height)
inline constexpr std::int32_t dates = 10613;       // (Bar_dates*, flag)
}  // namespace bar_event

// The dates a bar is given instead of its item's (accumulated dates of a group).
struct Bar_dates {
  vq_date start;
  vq_date end;
  double start_number = 0.0;
  double end_number = 0.0;
};

// A bar from a start to an end date along the time axis, placed across it by
// its row. Its dates are its item's (the manager names the properties) or
// given; moving it writes the new dates back to the item.
class CTimeLocBarShape : public CEntityDrawObject {
public:
  explicit CTimeLocBarShape(CShapeManager* manager);
  void Draw(Vu_canvas& dc, CDrawArea& area) override;
  [[nodiscard]] Vu_rect GetRect(const CDrawArea* area, bool for_tracking) const override;
  void SetRect(const Vu_rect& r) override;
  bool getProperty(std::int32_t id, Shape_value& out) const override;
  bool getTextProperty(std::int32_t id, std::int32_t parameter, std::string& out) const override;
  std::intptr_t OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) override;
  void SetDocumentItem(std::shared_ptr<Doc_item> item) override;
  void ApplyTracking(CDrawArea& area, const Vu_rect& new_rect) override;
  [[nodiscard]] Vu_point GetLinkPoint(bool start_side) const override;

  void set_dates(vq_date start, vq_date end) noexcept;
  [[nodiscard]] vq_date start_date() const noexcept { return m_start; }
  [[nodiscard]] vq_date end_date() const noexcept { return m_end; }
  void place(std::int32_t y, std::int32_t height) noexcept;
  [[nodiscard]] std::int32_t y() const noexcept { return m_y; }
  [[nodiscard]] std::int32_t height() const noexcept { return m_height; }
  // Reads the dates of the item; false without item or dates.
  bool read_item_dates();
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }

private:
  [[nodiscard]] CTimeLocShapeManager* time_manager() const noexcept;
  // The item's properties the bar shows: its dates, or its baseline's.
  void date_properties(std::string& start, std::string& end) const;
  vq_date m_start;
  vq_date m_end;
  std::int32_t m_y = 0;
  std::int32_t m_height = 300;
  std::string m_error;
};

// The two shapes a link joins, handed with the link event.
struct Link_shape_ends {
  CShape* from = nullptr;
  CShape* to = nullptr;
  int kind = 0;  // 0 finish-start, 1 start-start, 2 finish-finish, 3 start-finish
};

namespace link_event {
inline constexpr std::int32_t ends = 10506;    // (Link_shape_ends*)
inline constexpr std::int32_t follow = 10507;  // the ends moved
}  // namespace link_event
namespace link_property {
inline constexpr std::int32_t can_show = 426;  // both ends are shown
}

// A line from one shape's link point to another's, horizontal then vertical.
class CLinkShape : public CEntityDrawObject {
public:
  static constexpr std::int32_t tracker_id = 2;
  explicit CLinkShape(CShapeManager* manager);
  void Draw(Vu_canvas& dc, CDrawArea& area) override;
  [[nodiscard]] Vu_rect GetRect(const CDrawArea* area, bool for_tracking) const override;
  // The line's rectangle with the arrow head.
  [[nodiscard]] Vu_rect GetDrawRect(const CDrawArea& area) const override;
  [[nodiscard]] int HitTest(Vu_point logical, const CDrawArea& area) const override;
  bool getProperty(std::int32_t id, Shape_value& out) const override;
  std::intptr_t OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) override;
  // Its tracker: a handle at each end.
  [[nodiscard]] std::int32_t GetTrackerId() const override { return tracker_id; }
  void set_ends(CShape* from, CShape* to, int kind) noexcept;
  // The line's corners, logical units: from the start to the end.
  [[nodiscard]] std::vector<Vu_point> points() const;
  [[nodiscard]] CShape* from() const noexcept { return m_from; }
  [[nodiscard]] CShape* to() const noexcept { return m_to; }
  Vu_pen pen{0, 1, 0x000080};

private:
  CShape* m_from = nullptr;
  CShape* m_to = nullptr;
  int m_kind = 0;
  // Where it was last drawn in each area: its ends may have moved before it
  // hears of it.
  struct Placed {
    CDrawArea* area;
    Vu_rect rect;
  };
  std::vector<Placed> m_placed;
  void remember_place(CDrawArea& area);
};

// The tracker of a selected link: a handle at the line's start
// (hit_code::link_start) and one at its end (hit_code::link_end).
class CLinkTracker : public CTracker {
public:
  explicit CLinkTracker(CLinkShape* link) noexcept : CTracker(link, CLinkShape::tracker_id), m_link(link) {}
  [[nodiscard]] std::vector<Vu_point> handle_points(const CDrawArea& area) const override;
  [[nodiscard]] int handle_code(std::size_t n) const noexcept override {
    return n == 0 ? hit_code::link_start : hit_code::link_end;
  }

private:
  CLinkShape* m_link;
};

// A note of an item at the item's date: a box that starts at the date along
// the time axis and is centred across it on the middle its row gives. A note
// pinned to its owner's bar starts at the bar end it is pinned to instead.
class CDescriptionShape : public CEntityDrawObject {
public:
  static constexpr std::uint32_t template_key = 0x07DA0018;
  static constexpr std::int32_t length = 1800;  // along time, logical units
  static constexpr std::int32_t thickness = 450;
  static constexpr std::uint32_t fill = 0x80E0FF;  // 0x00BBGGRR

  explicit CDescriptionShape(CShapeManager* manager);
  void Draw(Vu_canvas& dc, CDrawArea& area) override;
  [[nodiscard]] Vu_rect GetRect(const CDrawArea* area, bool for_tracking) const override;
  // Bound to a store item of its own (no task bar): its item is what a selection takes.
  bool getProperty(std::int32_t id, Shape_value& out) const override;
  std::intptr_t OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) override;
  void SetDocumentItem(std::shared_ptr<Doc_item> item) override;
  // Reads the item's date, or the date of the owner's bar end it is pinned
  // to; false without item or date.
  bool read_item_date();
  [[nodiscard]] vq_date date() const noexcept { return m_date; }
  [[nodiscard]] std::int32_t middle() const noexcept { return m_middle; }
  // The bar end the item is pinned to (its pin's hit code), 0 when it is not.
  [[nodiscard]] std::int32_t pin() const;
  std::string date_property = "Date";
  std::string text_property = "Text";
  // Pinning: the item's owner, the bar end it is pinned to (empty: never
  // pinned) and the owner's dates.
  std::string owner_property = "Activity";
  std::string pin_property;
  // The end of the range a note spans (empty, or no date: the standard length).
  std::string end_property;
  std::string start_property = "Start", finish_property = "Finish";

private:
  vq_date m_date;
  vq_date m_end;
  std::int32_t m_middle = 0;
};

class Calendar_shape;

// Told when a calendar shape changes.
class Calendar_shape_observer {
public:
  virtual ~Calendar_shape_observer() = default;
  virtual void on_calendar_changed(Calendar_shape* calendar) = 0;
};

inline constexpr std::int32_t calendar_shape_kind = 12;

// Paints the non-working days of the visible time range, and fills row bands
// with them shown.
class Calendar_shape : public CShape {
public:
  Calendar_shape();
  ~Calendar_shape() override;
  // The working days as bits, 1 << 0 Sunday ... 1 << 6 Saturday.
  virtual bool is_working_day(vq_date day) const;
  // Fills a band (device pixels) with a colour, the non-working days in its
  // off shade.
  virtual void fill_band(Vu_canvas& dc, const Vu_rect& band, std::uint32_t color, int flags, CDrawArea& area);
  void Draw(Vu_canvas& dc, CDrawArea& area) override;
  [[nodiscard]] Vu_rect GetRect(const CDrawArea* area, bool for_tracking) const override;
  [[nodiscard]] bool CanBeSelected(const CDrawArea&) const override { return false; }
  [[nodiscard]] int HitTest(Vu_point, const CDrawArea&) const override { return hit_code::none; }

  void set_working_days(std::uint32_t mask);
  [[nodiscard]] std::uint32_t working_days() const noexcept { return m_working; }
  void add_observer(Calendar_shape_observer* observer);
  void remove_observer(Calendar_shape_observer* observer);
  [[nodiscard]] std::size_t observer_count() const noexcept { return m_observers.size(); }
  // Empty once the calendar is gone: observers keep this, not the pointer.
  [[nodiscard]] std::weak_ptr<Calendar_shape*> weak_ref() const noexcept { return m_alive; }
  std::uint32_t holiday_color = 0xD8D8D8;
  // A colour on a non-working day: darkened as the holiday colour is to
  // white (a white band shows the holiday colour itself).
  [[nodiscard]] std::uint32_t off_shade(std::uint32_t color) const noexcept;

private:
  // The runs of non-working days of a logical time range: [from, to) pairs.
  [[nodiscard]] std::vector<std::pair<std::int32_t, std::int32_t>> off_runs(std::int32_t from, std::int32_t to) const;
  std::uint32_t m_working = 0x3E;  // Monday to Friday
  std::vector<Calendar_shape_observer*> m_observers;
  std::shared_ptr<Calendar_shape*> m_alive;
};
