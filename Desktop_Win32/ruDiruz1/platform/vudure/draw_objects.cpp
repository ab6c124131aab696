/*
 * Draws the parts of a time chart: rectangles, bars, descriptions, links and the calendar's days
 * off. Bars and descriptions hold dates and links hold their two end shapes, so their rectangles
 * are worked out on demand through the calc manager in logical units, and the area turns them into
 * device pixels only while drawing. Dates come from the document item when it is attached and
 * again on certain events; a dragged bar writes its new dates to the item and then reads them
 * back. The event handlers make a `CShapeUpdateInfo` before they change anything and call its
 * `Update` afterwards, an order that new events must keep.
 */
#include "platform/vudure/draw_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/binding/templates_container.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/shape_manager.h"
#include "platform/vudure/viz_service.h"

namespace {

CShape* make_rectangle(CShapeManager*) { return new CRectShape(); }
CShape* make_time_bar(CShapeManager* manager) { return new CTimeLocBarShape(manager); }
CShape* make_link(CShapeManager* manager) { return new CLinkShape(manager); }
CShape* make_description(CShapeManager* manager) { return new CDescriptionShape(manager); }

// Store dates are days since 1899-12-30; the platform's are minutes since 1900.
bool item_date(const kernel::qItem& item, const std::string& property, vq_date& out) {
  kernel::Property_value v;
  // A missing value or one that is no date gives false and leaves `out` as it was, so callers can
  // tell "no date" from a real one.
  if (!item.get_value(property, v) || !v.as_date()) return false;
  return vq_date_from_serial(v.as_date()->days, out);
}

// A Basic date literal, made from the date's numbers only.
std::string date_literal(vq_date d) {
  char text[32];
  // Fixed field order and zero padding keep the literal free of the user's locale, for example
  // #2024-03-05 08:00#. Seconds are not written.
  std::snprintf(text, sizeof text, "#%04d-%02d-%02d %02d:%02d#", d.GetYear(), d.GetMonth(), d.GetDay(), d.GetHour(),
                d.GetMinute());
  return text;
}

// Takes `percent` (0 to 100) off each colour channel and rounds down: 0xC0 less 40 % is 192 * 60 /
// 100 = 115, or 0x73. The byte above the three channels is dropped.
std::uint32_t darker(std::uint32_t c, int percent) noexcept {
  auto ch = [&](int shift) {
    return static_cast<std::uint32_t>(((c >> shift) & 0xFF) * (100 - percent) / 100) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

// The end of the insertion that made the bar (the area as argument).
constexpr std::int32_t bar_insertion_end = 10611;

}  // namespace

void register_framework_draw_objects() {
  static std::once_flag once;
  // Repeated calls, from several threads too, register the creators a single time.
  std::call_once(once, [] {
    RegisterDrawObjectCreator(make_rectangle, draw_object::rectangle);
    RegisterDrawObjectCreator(make_time_bar, draw_object::time_bar);
    RegisterDrawObjectCreator(make_link, draw_object::link);
    RegisterDrawObjectCreator(make_description, draw_object::description);
  });
}

// The framework's own draw objects come with the plug-ins start-up activates.
const Viz_plugin g_framework_draw_objects("framework draw objects", register_framework_draw_objects);

// The sensor class used by entity objects whose constructor gets none. The function-local static
// is built at the first call, so it does not depend on the initialization order of other globals.
const iSensor_class& entity_draw_object_sensor_class() {
  static const iSensor_class cls("CEntityDrawObject", nullptr, 0, 0);
  return cls;
}

// --- entity draw object ---

CEntityDrawObject::CEntityDrawObject(const iSensor_class* sensor_class, std::int32_t kind, CShapeManager* manager,
                                     int data_layer)
    : CShape(kind), CMultiLayerCalcObject(data_layer) {
  sensor_set_sensor_class(sensor_class ? sensor_class : &entity_draw_object_sensor_class());
  // The manager may be null or of another kind; the casts then give null and the object has no
  // calc manager from here. The shapes below check for that and fall back to their stored
  // rectangle.
  if (auto* calc = dynamic_cast<CMultiLayerCalcManager*>(manager)) SetCalcManager(calc);
  if (auto* entity = dynamic_cast<CEntityShapeManager*>(manager); entity && entity->GetSensorController())
    SetSensorController(entity->GetSensorController());
}

void CEntityDrawObject::SetDocumentItem(std::shared_ptr<Doc_item> item) {
  // The raw item pointer is taken before `item` is moved into `CShape`. A null item clears the
  // data item and skips the sensor lookup, which needs the item's store.
  kernel::qItem* data = item ? item->GetQItem() : nullptr;
  SetDataItem(data);
  CShape::SetDocumentItem(std::move(item));
  // the sensors of the object's template, as the store's repositories bind them
  if (data) CTemplatesContainer(data->store()).SetSensorsExpression(GetTemplateKey(), *this);
}

void CEntityDrawObject::SetShapeManager(CShapeManager* manager) {
  CShape::SetShapeManager(manager);
  if (auto* calc = dynamic_cast<CMultiLayerCalcManager*>(manager)) SetCalcManager(calc);
}

std::intptr_t CEntityDrawObject::OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) {
  return CShape::OnEvent(code, first, second);
}

bool CEntityDrawObject::getProperty(std::int32_t id, Shape_value& out) const {
  // Answers this one property itself, with true for every entity object, and leaves the others to
  // `CShape`.
  if (id != shape_property::kicks_timers) return CShape::getProperty(id, out);
  out = Shape_value::of_bool(true);
  return true;
}

void CEntityDrawObject::on_sensor_changed(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  // Whichever sensor changed, the whole shape is refreshed, so the arguments are not needed.
  CShapeUpdateInfo update(this, true, false);
  update.Update(false);
}

// --- rectangle ---

void CRectShape::Draw(Vu_canvas& dc, CDrawArea& area) {
  // Fill, frame and caption go in this order because each is painted over the one before.
  const Vu_rect r = area.AreaLP2Medium(GetRect(&area, false));
  if (!IsTransparent(fill)) dc.fill_rect(r, fill);
  if (pen.style != vu_pen_style::none) dc.frame_rect(r, pen);
  if (!caption.empty()) dc.text(r, caption, CLogFont{}, vu_text_align::center | vu_text_align::vcenter);
}

// --- time bar ---

CTimeLocBarShape::CTimeLocBarShape(CShapeManager* manager)
    : CEntityDrawObject(nullptr, 0, manager, calc_layer::time_location) {
  // The template key is more than a label: `date_properties` picks the item's properties by it and
  // `Draw` picks the colour.
  SetTemplateKey(bar_template::task);
}

CTimeLocShapeManager* CTimeLocBarShape::time_manager() const noexcept {
  return dynamic_cast<CTimeLocShapeManager*>(GetShapeManager());
}

void CTimeLocBarShape::set_dates(vq_date start, vq_date end) noexcept {
  m_start = start;
  m_end = end;
  // Keeps the start no later than the end, whichever way round the caller gives them. With one
  // date null there is nothing to compare and both stay as given.
  if (!m_start.IsNull() && !m_end.IsNull() && m_end.GetData() < m_start.GetData()) std::swap(m_start, m_end);
}

// `y` and `height` lie across the time axis: top and height when time runs horizontally, left and
// width when it runs vertically. A negative height becomes 0.
void CTimeLocBarShape::place(std::int32_t y, std::int32_t height) noexcept {
  m_y = y;
  m_height = std::max<std::int32_t>(0, height);
}

Vu_rect CTimeLocBarShape::GetRect(const CDrawArea*, bool) const {
  const CMultiLayerCalcManager* calc = GetCalcManager();
  // Without a calc manager there is no time scale, so the rectangle last given to `SetRect` stands
  // in for the dates.
  if (!calc) return m_rect;
  const std::int32_t t0 = calc->time_to_logical(m_start);
  // A bar without an end has no length. For dates at 100 and 400, `m_y` 50 and height 20, the
  // result is {100, 50, 400, 70} with horizontal time and {50, 100, 70, 400} with vertical time.
  const std::int32_t t1 = calc->time_to_logical(m_end.IsNull() ? m_start : m_end);
  if (calc->time_is_horizontal()) return {std::min(t0, t1), m_y, std::max(t0, t1), m_y + m_height};
  return {m_y, std::min(t0, t1), m_y + m_height, std::max(t0, t1)};
}

void CTimeLocBarShape::SetRect(const Vu_rect& in) {
  const Vu_rect r = normalized(in);
  // Stored before the check for a calc manager, because `GetRect` returns it when there is none.
  m_rect = r;
  const CMultiLayerCalcManager* calc = GetCalcManager();
  if (!calc) return;
  const bool h = calc->time_is_horizontal();
  // The reverse of `GetRect`: the edges along the time axis become dates, the other two the place.
  // The dates are only as fine as the logical units, which is why `ApplyTracking` does not go this
  // way.
  set_dates(calc->logical_to_time(h ? r.left : r.top), calc->logical_to_time(h ? r.right : r.bottom));
  place(h ? r.top : r.left, h ? r.height() : r.width());
}

bool CTimeLocBarShape::getTextProperty(std::int32_t id, std::int32_t parameter, std::string& out) const {
  if (id != bar_property::pin_statement || !GetQItem()) return false;
  // The parameter is put into the statement as the hit code: 3 gives "self.SetPinOptionByHitCode
  // (3)". A bar without an item has nothing to run it on and answers false.
  out = "self.SetPinOptionByHitCode (" + std::to_string(parameter) + ")";
  return true;
}

bool CTimeLocBarShape::getProperty(std::int32_t id, Shape_value& out) const {
  const Vu_rect r = GetRect(nullptr, false);
  const CMultiLayerCalcManager* calc = GetCalcManager();
  const bool h = !calc || calc->time_is_horizontal();
  switch (id) {
    case bar_property::reference:
      // The far edge across the time axis: the bottom with horizontal time, the right side with
      // vertical time.
      out = Shape_value::of_long(m_y + m_height);
      return true;
    case bar_property::start:
      // Start and end are answered as logical positions, not as dates.
      out = Shape_value::of_long(h ? r.left : r.top);
      return true;
    case bar_property::end:
      out = Shape_value::of_long(h ? r.right : r.bottom);
      return true;
    case bar_property::top:
      out = Shape_value::of_long(m_y);
      return true;
    case bar_property::bound_to_item:
      // A bar flagged as an area item counts as unbound even though it has an item.
      out = Shape_value::of_bool(GetQItem() != nullptr && !(GetShapeFlags() & shape_flag::area_item));
      return true;
    case bar_property::time_horizontal:
      out = Shape_value::of_bool(h);
      return true;
    case bar_property::order: {
      const kernel::qItem* item = GetQItem();
      out = Shape_value::of_long(item ? item->instance_no() : 0);
      return true;
    }
    default:
      return CEntityDrawObject::getProperty(id, out);
  }
}

std::intptr_t CTimeLocBarShape::OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) {
  // Made while the bar still has its old place. The cases that `break` reach `Update` below; hide
  // and the events passed to the base class return without it.
  CShapeUpdateInfo update(this, true, false);
  switch (code) {
    case bar_event::place:
      place(static_cast<std::int32_t>(first), static_cast<std::int32_t>(second));
      break;
    case bar_event::shift:
      m_y += static_cast<std::int32_t>(first);
      break;
    case bar_event::set_height:
      m_height = std::max<std::int32_t>(0, static_cast<std::int32_t>(first));
      break;
    case bar_event::refresh:
    case bar_insertion_end:  // a bar made by an insertion shows what the store holds now
      read_item_dates();
      break;
    case bar_event::dates:
      // `first` carries a pointer to the dates, which are copied, so it need only live for this
      // call. A null pointer changes nothing, yet the event still counts as handled.
      if (const auto* d = reinterpret_cast<const Bar_dates*>(first)) set_dates(d->start, d->end);
      break;
    case bar_event::hide:
      return 1;
    default:
      return CEntityDrawObject::OnEvent(code, first, second);
  }
  update.Update(false);
  return 1;
}

void CTimeLocBarShape::date_properties(std::string& start, std::string& end) const {
  // a baseline shows (and moves) the item's baseline dates
  const bool baseline = GetTemplateKey() == bar_template::baseline;
  const CTimeLocShapeManager* manager = time_manager();
  if (!manager) {
    start = baseline ? "BaselineStart" : "Start";
    end = baseline ? "BaselineFinish" : "Finish";
    return;
  }
  // `ApplyTracking` puts these names into a Basic statement after "self.", so they have to be
  // names that can stand there.
  start = baseline ? manager->baseline_start_property() : manager->bar_start_property();
  end = baseline ? manager->baseline_end_property() : manager->bar_end_property();
}

bool CTimeLocBarShape::read_item_dates() {
  const kernel::qItem* item = GetQItem();
  // Without an item the bar keeps its dates; they were then set by `set_dates`, an event or a
  // drag.
  if (!item) return false;
  std::string start_name, end_name;
  date_properties(start_name, end_name);
  vq_date s, e;
  if (!item_date(*item, start_name, s)) {
    set_dates({}, {});  // no dates: nothing is drawn
    return false;
  }
  // An item with only a start gives a bar of no length, which `Draw` still shows one pixel wide.
  if (!item_date(*item, end_name, e)) e = s;
  set_dates(s, e);
  return true;
}

void CTimeLocBarShape::SetDocumentItem(std::shared_ptr<Doc_item> item) {
  CEntityDrawObject::SetDocumentItem(std::move(item));
  // Must follow the base call, which attaches the item that the dates are read from.
  read_item_dates();
}

void CTimeLocBarShape::ApplyTracking(CDrawArea& area, const Vu_rect& new_rect) {
  const CMultiLayerCalcManager* calc = GetCalcManager();
  // Without a time scale a move cannot be turned into dates, so the plain shape's way applies.
  if (!calc) {
    CShape::ApplyTracking(area, new_rect);
    return;
  }
  CShapeUpdateInfo update(this, true, false);
  const bool h = calc->time_is_horizontal();
  const Vu_rect r = normalized(new_rect);
  // The place before the move; the distances below are measured from it.
  const Vu_rect was = normalized(GetRect(&area, true));
  // An edge moves its date by the distance it moved, to the minute: taken
  // from the rounded edge, a date would drift and a moved bar change its length.
  auto moved = [&](vq_date date, std::int32_t from, std::int32_t to) {
    // With no old date to shift, or no usable scale to divide by, the date is taken from the
    // edge's position after all.
    if (date.IsNull() || !(calc->logical_per_minute() > 0.0)) return calc->logical_to_time(to);
    // With 0.5 logical units per minute, an edge going from 100 to 130 moves its date by 30 / 0.5
    // = 60 minutes. When both edges move equally, both dates get the same minutes and the length
    // holds; an edge that stays keeps its date exactly. The cast to double comes first so that the
    // subtraction cannot overflow.
    if (from != to) date.AddMinute(std::lround((static_cast<double>(to) - from) / calc->logical_per_minute()));
    return date;
  };
  const vq_date s = moved(m_start, h ? was.left : was.top, h ? r.left : r.top);
  const vq_date e = moved(m_end, h ? was.right : was.bottom, h ? r.right : r.bottom);
  m_error.clear();
  // A bar without an item has no store behind it and simply takes the new dates.
  if (!GetQItem()) {
    set_dates(s, e);
  } else {
    // One statement, so that both dates change in one transaction or neither
    // does; the bar then shows what the store holds.
    std::string start_name, end_name;
    date_properties(start_name, end_name);
    // The start travels as the value behind `UserInput` and the end as a literal, for example
    // "self.Start = UserInput : self.Finish = #2024-03-08 17:00#".
    const std::string statement =
        "self." + start_name + " = UserInput : self." + end_name + " = " + date_literal(e.IsNull() ? s : e);
    if (s.IsNull()) {
      m_error = "no date there";
    } else if (!WriteUserInput(statement, variant(s))) {
      // The reason given by the failed write is kept when there is one; the general text only
      // fills in for an empty one.
      m_error = last_error().empty() ? "the dates could not be written" : last_error();
    }
    // Runs after a refused write too, so the bar goes back to its stored dates instead of staying
    // where it was dropped.
    read_item_dates();
  }
  update.Update(false);
}

Vu_point CTimeLocBarShape::GetLinkPoint(bool start_side) const {
  // The middle of the bar's start or end edge: {100, 50, 400, 70} with horizontal time gives {100,
  // 60} for the start side and {400, 60} for the other.
  const Vu_rect r = GetRect(nullptr, false);
  const CMultiLayerCalcManager* calc = GetCalcManager();
  if (calc && !calc->time_is_horizontal()) return {r.left + r.width() / 2, start_side ? r.top : r.bottom};
  return {start_side ? r.left : r.right, r.top + r.height() / 2};
}

void CTimeLocBarShape::Draw(Vu_canvas& dc, CDrawArea& area) {
  if (m_start.IsNull()) return;
  Vu_rect r = area.AreaLP2Medium(GetRect(&area, false));
  // Rectangles are half-open, so a short bar at a small zoom would have no pixel at all; it gets
  // one.
  if (r.width() < 1) r.right = r.left + 1;
  std::uint32_t color = 0xC07030;  // blue (0x00BBGGRR)
  if (GetTemplateKey() == bar_template::baseline) color = 0x909090;
  if (GetTemplateKey() == bar_template::group) color = 0x202020;
  dc.fill_rect(r, color);
  dc.frame_rect(r, Vu_pen{0, 1, darker(color, 40)});
}

// --- description ---

CDescriptionShape::CDescriptionShape(CShapeManager* manager)
    : CEntityDrawObject(nullptr, 0, manager, calc_layer::time_location) {
  SetTemplateKey(template_key);
}

std::int32_t CDescriptionShape::pin() const {
  const kernel::qItem* item = GetQItem();
  // 0 means not pinned, and also stands for no item or no property name. A result other than 0
  // therefore proves that there is an item, which `read_item_date` relies on.
  return item && !pin_property.empty() ? item->get_property_i32(pin_property, 0) : 0;
}

bool CDescriptionShape::read_item_date() {
  const kernel::qItem* item = GetQItem();
  vq_date d;
  bool ok = false;
  const std::int32_t side = pin();
  if (side != 0) {
    const kernel::qItem* owner = item->get_property_item(owner_property);
    // A pinned description takes its date from the owner item, from the finish or the start
    // depending on the pin, and not from its own date property.
    ok = owner && item_date(*owner, gantt_pin_at_finish(side) ? finish_property : start_property, d);
  } else {
    ok = item && item_date(*item, date_property, d);
  }
  vq_date end;
  // Only an unpinned description can be a range. The order of the tests matters: `ok` with side 0
  // means the item exists, so it may be dereferenced.
  m_end = ok && side == 0 && !end_property.empty() && item_date(*item, end_property, end) ? end : vq_date{};
  // A failed read clears the old date, and `Draw` then paints nothing.
  m_date = ok ? d : vq_date{};
  return ok;
}

void CDescriptionShape::SetDocumentItem(std::shared_ptr<Doc_item> item) {
  CEntityDrawObject::SetDocumentItem(std::move(item));
  read_item_date();
}

Vu_rect CDescriptionShape::GetRect(const CDrawArea*, bool) const {
  const CMultiLayerCalcManager* calc = GetCalcManager();
  if (!calc || m_date.IsNull()) return m_rect;
  const std::int32_t t = calc->time_to_logical(m_date);
  // a range ends at its end date; a range of no length has the standard one
  std::int32_t end = m_end.IsNull() ? t : calc->time_to_logical(m_end);
  // An end at or before the start gets the standard length: with t = 500, an end of 500 and a
  // `length` of 300, the shape ends at 800.
  if (end <= t) end = t + length;
  // Centred on `m_middle`: a middle of 100 and a thickness of 20 cover 90 to 110.
  const std::int32_t across = m_middle - thickness / 2;
  if (calc->time_is_horizontal()) return {t, across, end, across + thickness};
  return {across, t, across + thickness, end};
}

bool CDescriptionShape::getProperty(std::int32_t id, Shape_value& out) const {
  // Unlike for a bar, the area item flag plays no part here.
  if (id != bar_property::bound_to_item) return CEntityDrawObject::getProperty(id, out);
  out = Shape_value::of_bool(GetQItem() != nullptr);
  return true;
}

std::intptr_t CDescriptionShape::OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) {
  CShapeUpdateInfo update(this, true, false);
  switch (code) {
    case bar_event::place:  // (middle, 0)
      m_middle = static_cast<std::int32_t>(first);
      // Placing also reads the date again, so both directions are up to date after one event.
      read_item_date();
      break;
    case bar_event::shift:
      m_middle += static_cast<std::int32_t>(first);
      break;
    case bar_event::refresh:
      read_item_date();
      break;
    case bar_event::hide:
      return 1;
    default:
      return CEntityDrawObject::OnEvent(code, first, second);
  }
  update.Update(false);
  return 1;
}

void CDescriptionShape::Draw(Vu_canvas& dc, CDrawArea& area) {
  if (m_date.IsNull()) return;
  const Vu_rect r = area.AreaLP2Medium(GetRect(&area, false));
  dc.fill_rect(r, fill);
  dc.frame_rect(r, Vu_pen{0, 1, darker(fill, 50)});
  kernel::Property_value v;
  // The text is read from the item at each drawing, so it needs no event to follow a change; a
  // value that is no string, or an empty one, is left out.
  if (const kernel::qItem* item = GetQItem(); item && item->get_value(text_property, v))
    if (const auto text = v.as_string(); text && !text->empty())
      dc.text(r, std::string(*text), CLogFont{}, vu_text_align::center | vu_text_align::vcenter);
}

// --- link ---

CLinkShape::CLinkShape(CShapeManager* manager) : CEntityDrawObject(nullptr, 0, manager) { SetTemplateKey(0x07D60003); }

// Only stores the ends; nothing is redrawn. The `ends` event calls it between making its update
// object and `Update`.
void CLinkShape::set_ends(CShape* from, CShape* to, int kind) noexcept {
  m_from = from;
  m_to = to;
  m_kind = kind;
}

std::vector<Vu_point> CLinkShape::points() const {
  if (!m_from || !m_to) return {};
  // Kind 0 joins end to start, 1 start to start, 3 start to end; 2 and any other number join end
  // to end.
  const bool from_start = m_kind == 1 || m_kind == 3;
  const bool to_start = m_kind == 0 || m_kind == 1;
  const Vu_point a = m_from->GetLinkPoint(from_start);
  const Vu_point b = m_to->GetLinkPoint(to_start);
  // First along x, then along y: from {100, 60} to {300, 200} the corner is {300, 60}. The result
  // has either three points or, with an end missing, none.
  return {a, {b.x, a.y}, b};
}

Vu_rect CLinkShape::GetRect(const CDrawArea*, bool) const {
  const std::vector<Vu_point> p = points();
  if (p.empty()) return {};
  // Starts from the first point and not from zeros, which would pull the box to the origin.
  Vu_rect r{p[0].x, p[0].y, p[0].x, p[0].y};
  for (const Vu_point& q : p) {
    r.left = std::min(r.left, q.x);
    r.top = std::min(r.top, q.y);
    r.right = std::max(r.right, q.x);
    r.bottom = std::max(r.bottom, q.y);
  }
  return r;
}

Vu_rect CLinkShape::GetDrawRect(const CDrawArea& area) const {
  Vu_rect r = CEntityDrawObject::GetDrawRect(area);
  // An empty rectangle stays empty, as inflating it would give a link without ends a place.
  if (!r.is_empty()) inflate(r, 3, 3);  // the arrow head's wings
  return r;
}

// Keeps one rectangle per area, the one where the link was last drawn. The link's own rectangle
// follows its end shapes at once, so after they have moved the old place can be learned only from
// here.
void CLinkShape::remember_place(CDrawArea& area) {
  const Vu_rect r = GetDrawRect(area);
  for (Placed& p : m_placed)
    if (p.area == &area) {
      p.rect = r;
      return;
    }
  m_placed.push_back({&area, r});
}

int CLinkShape::HitTest(Vu_point logical, const CDrawArea& area) const {
  const std::vector<Vu_point> p = points();
  // Three device pixels turned into logical units, so that a thin line is equally easy to hit at
  // different zooms.
  const std::int32_t tolerance = area.pixels_to_logical(3);
  for (std::size_t i = 1; i < p.size(); ++i) {
    // The segments run parallel to the axes, so testing the widened rectangle is enough and no
    // distance to a line is needed.
    const Vu_rect seg = normalized({p[i - 1].x, p[i - 1].y, p[i].x, p[i].y});
    if (logical.x >= seg.left - tolerance && logical.x <= seg.right + tolerance && logical.y >= seg.top - tolerance &&
        logical.y <= seg.bottom + tolerance)
      return hit_code::body;
  }
  return hit_code::none;
}

bool CLinkShape::getProperty(std::int32_t id, Shape_value& out) const {
  if (id != link_property::can_show) return CEntityDrawObject::getProperty(id, out);
  // Both ends must exist and still belong to a shape manager.
  out = Shape_value::of_bool(m_from && m_to && m_from->GetShapeManager() && m_to->GetShapeManager());
  return true;
}

std::intptr_t CLinkShape::OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) {
  CShapeUpdateInfo update(this, true, false);
  if (code == link_event::ends) {
    if (const auto* e = reinterpret_cast<const Link_shape_ends*>(first)) set_ends(e->from, e->to, e->kind);
  } else if (code == link_event::follow) {
    // By the time this event comes the joined shapes may have moved already, so the remembered
    // places are added for each area; otherwise the old line could stay on the screen.
    for (const Placed& p : m_placed) update.AddOldPlace(p.area, p.rect);
  } else if (code == shape_event::hide) {
    return 1;
  } else {
    return CEntityDrawObject::OnEvent(code, first, second);
  }
  update.Update(false);
  return 1;
}

std::vector<Vu_point> CLinkTracker::handle_points(const CDrawArea& area) const {
  const std::vector<Vu_point> p = m_link->points();
  if (p.empty()) return {};
  // In device pixels, the start first and the end second; the corner between them gets no handle.
  return {area.AreaLP2Medium(p.front()), area.AreaLP2Medium(p.back())};
}

void CLinkShape::Draw(Vu_canvas& dc, CDrawArea& area) {
  std::vector<Vu_point> p = points();
  if (p.size() < 2) return;
  // Done before the points are converted, and only for a link that is really drawn, so the
  // remembered places match what is on the screen.
  remember_place(area);
  for (Vu_point& q : p) q = area.AreaLP2Medium(q);
  dc.polyline(p, pen);
  // An arrow head at the end.
  const Vu_point e = p.back();
  // The head follows the last segment, from the corner to the end. Its wings start 5 pixels back
  // from the tip and 3 to either side; for a line going down, `d` is 1 and they lie above the tip.
  const Vu_point before = p[p.size() - 2];
  if (e.y != before.y) {
    const int d = e.y > before.y ? 1 : -1;
    dc.line({e.x - 3, e.y - 5 * d}, e, pen);
    dc.line({e.x + 3, e.y - 5 * d}, e, pen);
  } else {
    const int d = e.x >= before.x ? 1 : -1;
    dc.line({e.x - 5 * d, e.y - 3}, e, pen);
    dc.line({e.x - 5 * d, e.y + 3}, e, pen);
  }
}

// --- calendar ---

Calendar_shape::Calendar_shape() : CShape(calendar_shape_kind), m_alive(std::make_shared<Calendar_shape*>(this)) {
  SetZOrder(2000);
  SetShapeFlags(shape_flag::not_selectable, true);
}

Calendar_shape::~Calendar_shape() {
  *m_alive = nullptr;
  m_observers.clear();
}

bool Calendar_shape::is_working_day(vq_date day) const {
  const int dow = day.GetDayOfWeek();
  // Bit n of the mask stands for day number n: with 0x3E the days 1 to 5 are working and 0 and 6
  // are off. The test for a negative number comes first because shifting by one is undefined.
  return dow >= 0 && (m_working & (1u << dow)) != 0;
}

void Calendar_shape::set_working_days(std::uint32_t mask) {
  // Only the seven day bits are kept; a mask of 0 makes every day a day off.
  m_working = mask & 0x7F;
  CShapeUpdateInfo(this, false, false).Update(false);
  // Goes through a copy, so an observer may add or remove itself while it is being told without
  // breaking the loop.
  for (Calendar_shape_observer* o : std::vector<Calendar_shape_observer*>(m_observers)) o->on_calendar_changed(this);
}

void Calendar_shape::add_observer(Calendar_shape_observer* observer) {
  // Null and an observer already listed are ignored, so nobody is told twice and one removal is
  // enough.
  if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
    m_observers.push_back(observer);
}

void Calendar_shape::remove_observer(Calendar_shape_observer* observer) {
  auto it = std::find(m_observers.begin(), m_observers.end(), observer);
  if (it != m_observers.end()) m_observers.erase(it);
}

Vu_rect Calendar_shape::GetRect(const CDrawArea* area, bool) const {
  // The calendar has no place of its own: it covers whatever the area shows, and nothing without
  // an area.
  return area ? area->GetVisibleLogRect() : Vu_rect{};
}

// Finds the stretches of days off between two logical positions along the time axis, in ascending
// order. A run covers whole days, so it can begin before `from` or end after `to`; callers that
// need exact bounds have to clip.
std::vector<std::pair<std::int32_t, std::int32_t>> Calendar_shape::off_runs(std::int32_t from, std::int32_t to) const {
  std::vector<std::pair<std::int32_t, std::int32_t>> runs;
  const CMultiLayerCalcManager* calc = dynamic_cast<const CMultiLayerCalcManager*>(GetShapeManager());
  if (!calc || to <= from) return runs;
  vq_date day = calc->logical_to_time(from);
  if (day.IsNull()) return runs;
  // Cut back to midnight, so that the walk goes from day boundary to day boundary and includes the
  // day that `from` falls in.
  day = vq_date(day.GetYear(), day.GetMonth(), day.GetDay());
  // A bounded walk: at most a few thousand days are ever visible.
  for (int guard = 0; guard < 20000 && !day.IsNull(); ++guard) {
    const std::int32_t start = calc->time_to_logical(day);
    if (start >= to) break;
    vq_date next = day;
    next.AddDay(1);
    // When the calendar cannot go a day further, the last day reaches to the end of the range and
    // the loop then stops on the null date.
    const std::int32_t end = next.IsNull() ? to : calc->time_to_logical(next);
    if (!is_working_day(day) && end > from) {
      // Neighbouring days off become one run: 1000 to 1100 and 1100 to 1200 give 1000 to 1200. The
      // equality holds because the end of one day and the start of the next are converted from the
      // same date.
      if (!runs.empty() && runs.back().second == start) {
        runs.back().second = end;
      } else {
        runs.push_back({start, end});
      }
    }
    day = next;
  }
  return runs;
}

std::uint32_t Calendar_shape::off_shade(std::uint32_t color) const noexcept {
  // Multiplies the two colours channel by channel, so the shade is never lighter than `color`:
  // 0x80 with 0xC0 gives 128 * 192 / 255 = 96, or 0x60, and 0xFF leaves the other value unchanged.
  auto ch = [&](int shift) { return (((color >> shift) & 0xFF) * ((holiday_color >> shift) & 0xFF) / 0xFF) << shift; };
  return ch(0) | ch(8) | ch(16);
}

void Calendar_shape::fill_band(Vu_canvas& dc, const Vu_rect& band, std::uint32_t color, int, CDrawArea& area) {
  // The whole band is painted first and the days off over it, so without a calc manager a plain
  // band remains.
  dc.fill_rect(band, color);
  const CMultiLayerCalcManager* calc = dynamic_cast<const CMultiLayerCalcManager*>(GetShapeManager());
  if (!calc) return;
  const bool h = calc->time_is_horizontal();
  const Vu_rect log = area.Medium2AreaLP(band);
  for (const auto& run : off_runs(h ? log.left : log.top, h ? log.right : log.bottom)) {
    Vu_rect r =
        h ? Vu_rect{run.first, log.top, run.second, log.bottom} : Vu_rect{log.left, run.first, log.right, run.second};
    Vu_rect d = area.AreaLP2Medium(r);
    Vu_rect clipped;
    // Runs can reach beyond the band, and converting to logical units and back rounds; the
    // clipping keeps the shade inside the band.
    if (intersect(clipped, d, band)) dc.fill_rect(clipped, off_shade(color));
  }
}

void Calendar_shape::Draw(Vu_canvas& dc, CDrawArea& area) {
  const CMultiLayerCalcManager* calc = dynamic_cast<const CMultiLayerCalcManager*>(GetShapeManager());
  if (!calc) return;
  const Vu_rect vis = area.GetVisibleLogRect();
  const bool h = calc->time_is_horizontal();
  // Only the days off are painted; over working days whatever was drawn before stays visible.
  for (const auto& run : off_runs(h ? vis.left : vis.top, h ? vis.right : vis.bottom)) {
    const Vu_rect r =
        h ? Vu_rect{run.first, vis.top, run.second, vis.bottom} : Vu_rect{vis.left, run.first, vis.right, run.second};
    dc.fill_rect(area.AreaLP2Medium(r), holiday_color);
  }
}
