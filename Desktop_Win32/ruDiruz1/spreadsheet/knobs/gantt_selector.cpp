/*
 * Draws a table's row bands and separator lines across the chart, and keeps the chart's selection
 * in step with the table rows and the focus activator. Each paint takes the bands from the holder
 * of the area's container and fills them directly or through a calendar shape that is looked up
 * and observed. Selecting works on a list of item ids and reaches the table through the
 * area-to-rows pairs that bind stores. While m_from_rows is above zero, selection changes are not
 * handed back to the rows, which stops bar and row from selecting each other in a loop.
 * save_selection has to run before a rebuild and restore_selection after it, since the pairs
 * travel between them in one process-wide store.
 */
#include "spreadsheet/knobs/gantt_selector.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/selection_set.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/draw_canvas.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_container.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/shape_manager.h"
#include "platform/vudure/tools.h"
#include "spreadsheet/knobs/knob_graphics.h"

// --- the row separator ---

namespace {

iSensor_id row_sensors[] = {iSensor_id{1}, iSensor_id{Between_rows_shape::calendar_sensor},
                            iSensor_id{Between_rows_shape::number_sensor}};

// A sensor's value as a whole number: whole numbers and flags as they are,
// text by its leading digits, numbers and spans by their own conversion,
// anything else 0.
std::int32_t whole_number(const variant& v) {
  switch (v.GetTypeCode()) {
    case variant::vt_long:
    case variant::vt_bool:
    case variant::vt_long_19:
    case variant::vt_long_21:
    case variant::vt_long_ref:
    case variant::vt_number:
    case variant::vt_number_22:
    case variant::vt_span:
      return static_cast<std::int32_t>(v.to_long());
    case variant::vt_string:
      // "12 rows" gives 12 and "-3" gives -3, while "row 12" gives 0 because no digits lead it.
      return static_cast<std::int32_t>(std::atoi(v.to_string().c_str()));
    default:
      return 0;
  }
}

}  // namespace

const iSensor_class& Between_rows_shape::sensor_class() {
  static iSensor_class c("Between_rows_shape", &entity_draw_object_sensor_class(), 0, 3);
  // The initializer of this static runs the loop on the first call only, so creating further
  // shapes does not register the sensors again.
  static const bool registered = [] {
    for (iSensor_id& id : row_sensors)
      c.register_sensor(id, 0x448, &sensor_member_handler<Between_rows_shape, &Between_rows_shape::on_sensor>);
    return true;
  }();
  (void)registered;
  return c;
}

Between_rows_shape::Between_rows_shape(CShapeManager* manager) : CEntityDrawObject(&sensor_class(), 2, manager) {
  sensor_set_sensor_class(&sensor_class());
  SetTemplateKey(knob_template::gantt_shape);
  SetShapeFlags(shape_flag::not_selectable, true);
  SetZOrder(z_order);
}

Between_rows_shape::~Between_rows_shape() {
  // An expired m_calendar means the calendar went first and there is no observer list left to
  // leave.
  if (const auto held = m_calendar.lock(); held && *held) (*held)->remove_observer(this);
}

void Between_rows_shape::SetDocumentItem(std::shared_ptr<Doc_item> item) {
  CEntityDrawObject::SetDocumentItem(std::move(item));
  // Read after the base call, so that the sensor is asked about the new item. on_sensor only
  // redraws, so m_number keeps this value until the next item is set.
  m_number = SensorGetExpression(number_sensor).empty() ? 0 : whole_number(SensorGetValue(number_sensor));
  // Set again so that the shape ends at its own depth whatever the base call did to the order.
  SetZOrder(z_order);
}

void Between_rows_shape::on_sensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  CShapeUpdateInfo(this, true, false).Update(false);
}

void Between_rows_shape::set_bands_through_calendar(bool on) {
  if (m_through_calendar == on) return;
  m_through_calendar = on;
  CShapeUpdateInfo(this, true, false).Update(false);
}

bool Between_rows_shape::bands_through_calendar() {
  // An expression on the sensor wins over the flag from set_bands_through_calendar, which counts
  // only while the expression is empty.
  if (SensorGetExpression(calendar_sensor).empty()) return m_through_calendar;
  try {
    return SensorGetValue(calendar_sensor).to_bool();
  } catch (...) {
    // A value that cannot be converted means plain fills; it does not fall back to
    // m_through_calendar.
    return false;  // not a flag
  }
}

Calendar_shape* Between_rows_shape::calendar() {
  // A weak pointer that was never set also reads as expired, so m_observing tells a calendar that
  // went from one that was never found. Without it a chart with no calendar would walk all its
  // shapes on every paint.
  if (m_observing && m_calendar.expired()) {
    // the calendar went: forget it and look again
    m_observing = false;
    m_calendar_looked_up = false;
  }
  if (!m_calendar_looked_up) {
    // Set before the search, so a search that finds nothing counts as done and is not repeated.
    m_calendar_looked_up = true;
    if (CShapeManager* manager = GetShapeManager())
      for (CShape* s = manager->get_first(); s; s = manager->get_next(s))
        if (s->GetShapeKind() == calendar_shape_kind)
          if (auto* found = dynamic_cast<Calendar_shape*>(s)) {
            found->add_observer(this);
            m_calendar = found->weak_ref();
            m_observing = true;
            break;
          }
  }
  // The shared value is a pointer to the calendar, not the calendar itself. Holding it does not
  // keep the shape alive, so use the result at once and do not store it.
  const auto held = m_calendar.lock();
  return held ? *held : nullptr;
}

void Between_rows_shape::Draw(Vu_canvas& dc, CDrawArea& area) {
  auto* holder_area = dynamic_cast<Graphics_container_area*>(&area);
  Graphics_container* container = holder_area ? holder_area->get_container() : nullptr;
  Graphics_container_holder* holder = container ? container->get_holder() : nullptr;
  // An area that belongs to no container with a holder has no rows to continue, and nothing is
  // drawn.
  if (!holder) return;
  const Vu_rect visible = area.GetPhysicalVisibleRect();
  // Only the left and right edges come from the visible part; the heights come from the bands.
  // calendar() is called only when the bands need it, which puts off the search until then.
  draw_bands(dc, holder->row_bands(), visible.left, visible.right, bands_through_calendar() ? calendar() : nullptr,
             &area);
}

void Between_rows_shape::draw_bands(Vu_canvas& dc, const std::vector<Graphics_row_band>& rows, std::int32_t left,
                                    std::int32_t right, Calendar_shape* calendar, CDrawArea* area) const {
  if (rows.empty() || right <= left) return;
  const Vu_pen own = own_pen();
  std::int32_t previous_top = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Graphics_row_band& row = rows[i];
    // A transparent or empty row skips the fill but still reaches the line code below. The fill
    // comes before the line because the band starts at the same y and would paint over it.
    if (!IsTransparent(row.color) && row.bottom > row.top) {
      const Vu_rect band{left, row.top, right, row.bottom};
      if (calendar && area)
        calendar->fill_band(dc, band, row.color, 0, *area);
      else
        dc.fill_rect(band, row.color);
    }
    // Rows at 0-20, 20-20 and 20-40 draw lines at 0 and 20, then the closing one at 40. The line
    // at 20 uses the pen of the second row, the first with that top, and the third row is skipped.
    // The test on i keeps the line of a first row at 0, which equals the starting previous_top.
    if (i > 0 && row.top == previous_top) continue;  // a row of no height: no line of its own
    previous_top = row.top;
    dc.line({left, row.top}, {right, row.top}, row.line.value_or(own));
  }
  const std::int32_t bottom = rows.back().bottom;
  dc.line({left, bottom}, {right, bottom}, own);
}

Vu_rect Between_rows_shape::GetRect(const CDrawArea* area, bool) const {
  return area ? area->GetLogDrawingRect() : Vu_rect{};
}

std::intptr_t Between_rows_shape::OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) {
  m_events.push_back(code);
  if (code != gantt_shape_event::separator_line) return CEntityDrawObject::OnEvent(code, first, second);
  // For this event `first` carries the address of a Row_separator_line, which must stay valid
  // during the call; its values are copied out, so it need not outlive it.
  const auto* line = reinterpret_cast<const Row_separator_line*>(first);
  if (line && (line->flags & 1)) {
    m_color = line->color;
    m_width = line->width;
    m_style = line->style;
    SetDOFlags(4, line->do_flags != 0);
  } else {
    // A null record or a clear bit 0 resets all the line settings, so nothing of an earlier record
    // lingers.
    m_color = 0x808080;  // the button-shadow colour
    m_width = 1;
    m_style = 0;
    SetDOFlags(4, true);
  }
  return 1;
}

// --- the selector ---

// The tick counter of the area's window (0 without one: the deadline is then
// already due).
std::uint32_t gantt_area_tick(const CDrawArea* area) {
  const Tool_message_pump* pump = area ? area->GetMessagePump() : nullptr;
  return pump ? pump->tick_count() : 0;
}

namespace {

kernel::qItem* row_item(const Gantt_selector_row& row) {
  // A group entry answers null, so select_row and unselect_row may change its mark but leave
  // m_selected and the focus activator alone.
  return row.row && !row.row->is_group_entry() ? row.row->item : nullptr;
}

}  // namespace

bool Gantt_selector::is_selectable_row(const Gantt_selector_row& row) const {
  return row.row && row.kind != 2 && row.kind != 3;
}

void Gantt_selector::select_row(Gantt_selector_row row, CDrawArea* area, int mode) {
  if (!row.row) return;
  Gantt_row_selection* rows = rows_of(area);
  // a table marks its rows itself, after its knob was told (and toggles by the mark)
  if (!rows || !row.table_row) row.row->flags |= kernel::tree_flags::selected;
  kernel::qItem* item = row_item(row);
  if (!item) return;
  // Mode 0 starts a new list; the other modes add to it, and the search below keeps an item from
  // being listed twice.
  if (mode == 0) m_selected.clear();
  if (std::find(m_selected.begin(), m_selected.end(), item->GetId()) == m_selected.end())
    m_selected.push_back(item->GetId());
  kernel::iSelection_container* container = rows ? rows->selection_container() : nullptr;
  if (!container) return;  // rows of no table: nothing to tell
  // Mode 0 gives activate alone, mode 1 gives activate and multi, and mode 2 gives activate,
  // extend and multi.
  const std::uint32_t flags = kernel::focus_select::activate | (mode & 2 ? kernel::focus_select::extend : 0u) |
                              (mode != 0 ? kernel::focus_select::multi : 0u);
  kernel::focus_activator.select_tree_row(item, row.row, container, flags, gantt_area_tick(area));
}

void Gantt_selector::unselect_row(Gantt_selector_row row, CDrawArea* area) {
  if (!row.row) return;
  if (!rows_of(area) || !row.table_row) row.row->flags &= static_cast<std::uint16_t>(~kernel::tree_flags::selected);
  kernel::qItem* item = row_item(row);
  if (!item) return;
  // The local list is updated before the focus activator is told, so it is already current during
  // that call.
  std::erase(m_selected, item->GetId());
  kernel::focus_activator.unselect_tree_row(item, row.row, gantt_area_tick(area));
}

void Gantt_saved_selection::add(std::int32_t type, kernel::Item_id item) {
  const Saved_selection_pair pair{type, item};
  if (std::find(m_pairs.begin(), m_pairs.end(), pair) != m_pairs.end()) return;
  // With numbers 3, 5, 5 held, a new pair numbered 5 goes in at index 1, before both. take
  // searches by halves and relies on this order.
  const auto at = std::lower_bound(m_pairs.begin(), m_pairs.end(), item.number,
                                   [](const Saved_selection_pair& p, std::uint32_t n) { return p.item.number < n; });
  m_pairs.insert(at, pair);
}

bool Gantt_saved_selection::take(std::int32_t type, kernel::Item_id item) {
  // every pair with the number, not only the one a bisection lands on
  auto [first, last] = std::equal_range(
      m_pairs.begin(), m_pairs.end(), Saved_selection_pair{0, item},
      [](const Saved_selection_pair& a, const Saved_selection_pair& b) { return a.item.number < b.item.number; });
  // The range was found by number alone, so the type 0 in its key has no effect; this search then
  // compares type and whole item id. Numbers can repeat across types, so the first pair in the
  // range may be the wrong one.
  const auto it = std::find(first, last, Saved_selection_pair{type, item});
  if (it == last) return false;
  m_pairs.erase(it);
  return true;
}

Gantt_saved_selection& Gantt_selector::saved() noexcept {
  // One object serves every selector, so a save for one chart replaces what another had saved.
  static Gantt_saved_selection selection;
  return selection;
}

void Gantt_selector::save_selection(CDrawArea* area) {
  Gantt_saved_selection& keep = saved();
  // When a selection set exists it decides alone: an empty set empties the saved pairs, and the
  // area's shapes are not consulted.
  if (const kernel::iSelection_set* set = kernel::focus_activator.selection) {
    keep.clear();
    for (const kernel::qItem* item = set->first_selected(); item; item = set->next_selected(*item))
      keep.add(item->GetType().GetId(), item->GetId());
    return;
  }
  // Without a set or an area the earlier saved pairs stay as they were.
  if (!area) return;
  keep.clear();
  for (std::size_t i = 0; i < area->GetSelectionCount(); ++i)
    if (const kernel::qItem* item = area->GetSelectedAt(i) ? area->GetSelectedAt(i)->GetQItem() : nullptr)
      keep.add(item->GetType().GetId(), item->GetId());
}

void Gantt_selector::restore_selection(CDrawArea* area) {
  if (!area || !area->GetShapeManager()) return;
  CShapeManager* manager = area->GetShapeManager();
  Gantt_saved_selection& keep = saved();
  // Decided once before the loop, because take removes pairs as it goes. Testing the store inside
  // the loop would switch to the other branch after the last pair was used.
  const bool from_saved = !keep.empty();
  Rows_scope scope(this);  // the rows keep their selection; only bars are marked again
  if (from_saved) {
    area->UnselectAll(false);
    m_selected.clear();
  }
  for (CShape* s = manager->get_first(); s; s = manager->get_next(s)) {
    const kernel::qItem* item = s->GetQItem();
    // a row's baseline stands for the same item as its bar: the bar takes it
    if (!item || !s->CanBeSelected(*area) || s->GetTemplateKey() == knob_template::baseline) continue;
    if (from_saved) {
      // Taking a pair uses it up, so it marks the first shape that matches in the manager's order.
      // That is why baselines are passed over above: one could otherwise use up the pair of its
      // bar.
      if (!keep.take(item->GetType().GetId(), item->GetId())) continue;
      m_selected.push_back(item->GetId());
      area->mark_shape_as_selected(s, true);
    } else if (std::find(m_selected.begin(), m_selected.end(), item->GetId()) != m_selected.end()) {
      area->mark_shape_as_selected(s, true);
    }
  }
}

void Gantt_selector::bind(const CDrawArea* area, Gantt_row_selection* rows) {
  // The old entry goes first, so an area has at most one entry and binding null simply removes it.
  std::erase_if(m_rows, [&](const auto& p) { return p.first == area; });
  if (area && rows) m_rows.emplace_back(area, rows);
}

void Gantt_selector::unbind(const Gantt_row_selection* rows) {
  std::erase_if(m_rows, [&](const auto& p) { return p.second == rows; });
}

Gantt_row_selection* Gantt_selector::rows_of(const CDrawArea* area) const {
  for (const auto& [a, rows] : m_rows)
    if (a == area) return rows;
  return nullptr;
}

bool Gantt_selector::select_shape(CDrawArea* area, CShape* shape, std::uint32_t flags) {
  if (!shape) return false;
  if (!(flags & select_flag::extend)) m_selected.clear();
  if (const kernel::qItem* item = shape->GetQItem();
      item && std::find(m_selected.begin(), m_selected.end(), item->GetId()) == m_selected.end())
    m_selected.push_back(item->GetId());
  // a bar selected in the drawing selects its row; the row's selection then
  // marks the row's bars
  if (m_from_rows == 0)
    if (Gantt_row_selection* rows = rows_of(area)) {
      // Raised before the rows are called: if marking their bars leads back here, that inner call
      // updates m_selected and stops there.
      Rows_scope scope(this);
      const bool extend = (flags & select_flag::extend) != 0;
      // The row is tried first; only a shape for which the rows answer false is tried as an item
      // of its own.
      if (!rows->select_shape_row(*shape, extend)) select_own_item(area, *rows, *shape, extend);
    }
  return true;
}

namespace {

// The store item of a shape bound to one of its own that is no task bar (a
// description); null for any other shape.
kernel::qItem* own_item(const CShape& shape) {
  Shape_value bound;
  if (dynamic_cast<const CTimeLocBarShape*>(&shape) || !shape.getProperty(bar_property::bound_to_item, bound) ||
      !bound.as_bool())
    return nullptr;
  return shape.GetQItem();
}

}  // namespace

bool Gantt_selector::select_own_item(CDrawArea* area, Gantt_row_selection& rows, const CShape& shape, bool extend) {
  kernel::qItem* item = own_item(shape);
  kernel::iSelection_container* container = rows.selection_container();
  if (!item || !container) return false;
  // A plain selection replaces everything, so both the table's row marks and the focus activator's
  // selection are cleared before the item is selected.
  if (!extend) {
    rows.clear_rows();
    kernel::focus_activator.clear_selection(container, gantt_area_tick(area));
  }
  const std::uint32_t how =
      kernel::focus_select::activate | (extend ? kernel::focus_select::extend | kernel::focus_select::multi : 0u);
  return kernel::focus_activator.select_item(item, container, how, gantt_area_tick(area));
}

bool Gantt_selector::add_own_item(CDrawArea* area, const CShape& shape) {
  Gantt_row_selection* rows = rows_of(area);
  const kernel::qItem* item = own_item(shape);
  if (!rows || !item) return false;
  if (std::find(m_selected.begin(), m_selected.end(), item->GetId()) == m_selected.end())
    m_selected.push_back(item->GetId());
  return select_own_item(area, *rows, shape, true);
}

// Changes only m_selected; neither the rows nor the focus activator is told.
bool Gantt_selector::select_single(CDrawArea* area, kernel::qItem* item, std::uint32_t flags) {
  if (!item) return false;
  if (!(flags & select_flag::extend)) m_selected.clear();
  m_selected.push_back(item->GetId());
  return true;
}

bool Gantt_selector::unselect_shape(CDrawArea* area, CShape* shape) {
  if (const kernel::qItem* item = shape ? shape->GetQItem() : nullptr) std::erase(m_selected, item->GetId());
  if (shape && m_from_rows == 0)
    if (Gantt_row_selection* rows = rows_of(area)) {
      Rows_scope scope(this);
      // Mirrors select_shape: the focus activator's record of the shape's own item is dropped only
      // when the rows answer false.
      if (!rows->unselect_shape_row(*shape))
        if (kernel::qItem* item = own_item(*shape))
          kernel::focus_activator.unselect_record({kernel::Pending_selection::plain_item, item->GetId(), nullptr},
                                                  gantt_area_tick(area));
    }
  return true;
}


bool Gantt_selector::clear_selection(CDrawArea* area) {
  m_selected.clear();
  if (m_from_rows == 0)
    if (Gantt_row_selection* rows = rows_of(area)) {
      Rows_scope scope(this);
      rows->clear_rows();
      // the pending row too, which the table's marks do not hold
      kernel::focus_activator.clear_selection(rows->selection_container(), gantt_area_tick(area));
    }
  return true;
}

// Unlike clear_selection, leaves the rows and the focus activator untouched, so a caller can empty
// the list and clear those itself, as select_all does.
void Gantt_selector::clear_marks(CDrawArea*) { m_selected.clear(); }

void register_gantt_column_graphics() {
  static std::once_flag once;
  // Later calls do nothing, and a call made during the first one from another thread waits until
  // both registrations are done.
  std::call_once(once, [] {
    RegisterDrawObjectCreator([](CShapeManager* manager) -> CShape* { return new Between_rows_shape(manager); },
                              knob_draw_object::row_separator);
    Graph_resources::get_instance().GetGraphicsManager().add_custom_tool(knob_custom_tool::gantt_selector,
                                                                         [] { return new Gantt_selector(); });
  });
}
