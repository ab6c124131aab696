/*
 * Draws and edits the rows of an XY chart: activities as lines or milestone diamonds, other rows
 * as rectangles. The collection tool fetches the rows, from the manager or from a presentation,
 * turns them into elements of a quad index and hands that index and its converter to the draw
 * area. While a presentation is shown, the tool observes its data set and applies changes entry by
 * entry, or refills when the set's index was replaced. Shapes compute their place from the item
 * each time and write a dragged place back through the manager. The functions at the end register
 * the tools and lay out the axes, which have to stand before rows are placed on them.
 */
#include "charts/xy/time_loc_chart.h"

#include <algorithm>
#include <cmath>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/kernel/tree_data/data_set_manipulator.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/graphics_manager.h"

using kernel::qItem;

// An "ActivityShape" row is itself the activity, while another row leads to one only when its kind
// is 10. Null therefore means a row without an activity. The result is not const even for a const
// row, because the drag code writes through it.
qItem* activity_of_row(const qItem& row) {
  if (row.GetType().GetName() == "ActivityShape") return const_cast<qItem*>(&row);
  if (row.get_property_i32("ShapeKind") != 10) return nullptr;
  return row.get_property_item("Activity");
}

// Both dates must convert, or the answer is false and the caller's span stays as it was: the
// values are gathered in a local and copied out at the end.
bool read_activity_span(const qItem& row, Activity_span& out) {
  const qItem* activity = activity_of_row(row);
  if (!activity) return false;
  const qItem& item = *activity;
  Activity_span s;
  const double start = item.get_property_date("StartDate").days;
  const double end = item.get_property_date("EndDate").days;
  if (!vq_date_from_serial(start, s.start) || !vq_date_from_serial(end, s.end)) return false;
  s.start_location = item.get_property_num("StartLoc");
  s.end_location = item.get_property_num("EndLoc");
  s.milestone = item.get_property_i32("_isMilestone") != 0;
  out = s;
  return true;
}

// A stored number outside 0 to 3 must not reach the enum, so 7 or -1 gives the time by location
// kind.
Xy_chart_kind xy_chart_kind_of(const qItem& chart) {
  const std::int32_t k = chart.get_property_i32("AxisKind");
  return k >= 0 && k <= 3 ? static_cast<Xy_chart_kind>(k) : Xy_chart_kind::time_location;
}

// Both row types are drawn by the activity line here; rows of other kinds are told apart one by
// one in create_shape_for_element.
CTimeLocChartManager::CTimeLocChartManager() {
  SetVertAxeMode(axis_mode::location_vertical);
  register_type_template("ActivityShape", 0x07D20004u, activity_line_draw_object);
  register_type_template("Shape_gr", 0x07D20004u, activity_line_draw_object);
}

// Rows of kind 10 and rows that carry a template key take the base manager's way. What is left
// becomes a figure shape, which gets its template key, document item and z-order here. The result
// is null when no creator answers for the figure object.
CShape* CTimeLocChartManager::create_shape_for_element(const Shape_info& info) {
  if (info.kind == 10 || info.template_key != 0) return CTimeLocShapeManager::create_shape_for_element(info);
  CShape* shape = CreateRegisteredDrawObject(figure_draw_object, this);
  if (!shape) return nullptr;
  shape->SetTemplateKey(get_item_template_id(info.item));
  shape->SetDocumentItem(CEntityDocItem::CreateItemCommunicator(info.item));
  shape->SetZOrder(info.z_order);
  return shape;
}

// --- the activity line ---

bool CActivityLineShape::ends(Vu_point& start, Vu_point& end, Activity_span* span) const {
  // The points and the optional span are set only when manager, item and span are all there. On
  // false the callers fall back: GetRect to the stored rectangle, drawing and hit testing to
  // nothing.
  auto* manager = dynamic_cast<CTimeLocChartManager*>(GetShapeManager());
  const qItem* item = GetQItem();
  Activity_span s;
  if (!manager || !item || !read_activity_span(*item, s)) return false;
  start = manager->logical_point(s.start, s.start_location);
  end = manager->logical_point(s.end, s.end_location);
  if (span) *span = s;
  return true;
}

// The end can lie above the start when its location is the smaller one, so the corners are put in
// order before they serve as a rectangle.
Vu_rect CActivityLineShape::GetRect(const CDrawArea*, bool) const {
  Vu_point a, b;
  if (!ends(a, b)) return m_rect;
  return normalized({a.x, a.y, b.x, b.y});
}

void CActivityLineShape::Draw(Vu_canvas& dc, CDrawArea& area) {
  Vu_point a, b;
  Activity_span span;
  if (!ends(a, b, &span)) return;
  const Vu_pen pen{vu_pen_style::solid, 2, IsSelectedIn(area) ? selected_color : line_color};
  const Vu_point da = area.AreaLP2Medium(a);
  const Vu_point db = area.AreaLP2Medium(b);
  // A milestone is drawn at its start point alone. With the point at (100, 50) the diamond runs
  // (100, 45), (105, 50), (100, 55), (95, 50) and back to (100, 45); the repeated first point
  // closes it. The radius is in the area's medium units, so it does not grow with the activity.
  if (span.milestone) {
    const std::int32_t r = 5;
    dc.polyline({{da.x, da.y - r}, {da.x + r, da.y}, {da.x, da.y + r}, {da.x - r, da.y}, {da.x, da.y - r}}, pen);
    return;
  }
  dc.line(da, db, pen);
}

// Measures the distance from the point to the line segment, not to its bounding rectangle, so a
// click in an empty corner of a slanted line misses it.
int CActivityLineShape::HitTest(Vu_point p, const CDrawArea& area) const {
  Vu_point a, b;
  if (!ends(a, b)) return hit_code::none;
  // The tolerance is kept at 1 logical unit or more, so that a line can still be hit when four
  // pixels convert to nothing.
  const double tolerance = std::max<std::int32_t>(1, area.pixels_to_logical(4));
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // Gives the place along the line nearest to the point, 0 at the start and 1 at the end. For a
  // line from (0, 0) to (100, 0) and the point (50, 3), t is 0.5 and the squared distance 9. A
  // line without length would divide by zero and takes t = 0, its start point.
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
  // Beyond an end the distance counts to that end; without the clamp the line would be hit along
  // its endless extension.
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return ex * ex + ey * ey <= tolerance * tolerance ? hit_code::body : hit_code::none;
}

// Turns the change of the bounding rectangle into a shift for each end, and the shifts into new
// dates and locations. Nothing is written before the new span is complete and in order, so an
// early return leaves the activity as it was.
void CActivityLineShape::ApplyTracking(CDrawArea& area, const Vu_rect& new_rect) {
  auto* manager = dynamic_cast<CTimeLocChartManager*>(GetShapeManager());
  qItem* item = GetQItem();
  Vu_point a, b;
  Activity_span span;
  if (!manager || !item || !ends(a, b, &span)) return;
  const Vu_rect old = normalized({a.x, a.y, b.x, b.y});
  const Vu_rect moved = normalized(new_rect);
  const std::int32_t dx = moved.left - old.left, dy = moved.top - old.top;
  if (moved == old) return;
  // an end moves by the moves of the edges it lies on
  const auto end_shift = [&](Vu_point p) {
    // Example: the old edges are at 100 and 300, and the left one is dragged to 120. The end at
    // 100 moves by 20, the end at 300 by 0. On a line that is level or upright both ends lie on
    // the same edge, and both follow the top or the left one.
    const std::int32_t sx = p.x == old.left ? dx : moved.right - old.right;
    const std::int32_t sy = p.y == old.top ? dy : moved.bottom - old.bottom;
    return Vu_point{sx, sy};
  };
  const bool sized = moved.width() != old.width() || moved.height() != old.height();
  // a whole move is the same time and distance for both ends
  const Vu_point by_start = sized ? end_shift(a) : Vu_point{dx, dy};
  const Vu_point by_end = sized ? end_shift(b) : Vu_point{dx, dy};
  const auto shifted = [&](Vu_point from, Vu_point by, vq_date& date, double& location) {
    // The stored value is changed by the difference between two converted points instead of being
    // replaced by the new point's value. An end that does not move gets a difference of zero and
    // keeps its exact date and location, free of rounding to drawing units.
    const CTimeLocPoint here = manager->Draw2TimeLoc(from);
    const CTimeLocPoint there = manager->Draw2TimeLoc({from.x + by.x, from.y + by.y});
    date = date + (there.GetTime() - here.GetTime());
    location += there.GetLocation() - here.GetLocation();
  };
  Activity_span next = span;
  shifted(a, by_start, next.start, next.start_location);
  shifted(b, by_end, next.end, next.end_location);
  // an end dragged past the other keeps the activity's start first
  if (next.end < next.start) return;
  qItem* activity = activity_of_row(*item);
  if (!activity) return;
  CShapeUpdateInfo update(this, true, false);
  manager->write_span(*activity, next);
  update.Update(false);
}

// The name of the activity's task comes first; a row without an activity or a task shows its own
// display text.
std::string CActivityLineShape::GetTip(const CDrawArea&, Vu_point) const {
  const qItem* item = GetQItem();
  if (!item) return {};
  const qItem* activity = activity_of_row(*item);
  if (const qItem* task = activity ? activity->get_property_item("Task") : nullptr) return task->get_property_str("Name");
  return item->GetDisplayText();
}

// --- the figure ---

bool CFigureShape::chart_rect(const CDrawArea& area, Vu_rect& out) const {
  auto* tool = dynamic_cast<Time_loc_collection_tool*>(area.get_collection_tool());
  qItem* item = GetQItem();
  // The symbols can be null, as a repository that lacks a needed type yields none. The figure then
  // has no rectangle and is neither drawn nor hit.
  const Shape_gr_symbols* symbols = tool ? tool->elements().symbols() : nullptr;
  if (!tool || !item || !symbols) return false;
  try {
    Vu_rect q;
    if (shape_whole_extent(tool->converter(), q, *item, shape_i32(item, symbols->shape_kind), *symbols, {}) ==
        placement::nothing)
      return false;
    // The extent is worked out in quad units and only its corners are converted. The result is set
    // after both conversions, so an exception from the converter leaves it untouched and counts as
    // no place.
    const Vu_point a = tool->converter().quad_to_logical({q.left, q.top});
    const Vu_point b = tool->converter().quad_to_logical({q.right, q.bottom});
    out = normalized({a.x, a.y, b.x, b.y});
  } catch (const Quad_scale_error&) {
    return false;
  }
  return true;
}

// Without an area there is no tool and no converter to ask, so the stored rectangle answers.
Vu_rect CFigureShape::GetRect(const CDrawArea* area, bool) const {
  Vu_rect r;
  if (area && chart_rect(*area, r)) return r;
  return m_rect;
}

void CFigureShape::Draw(Vu_canvas& dc, CDrawArea& area) {
  Vu_rect r;
  if (!chart_rect(area, r)) return;
  // Both sides must be under 3 units for the square: a point at (50, 50, 51, 51) becomes (47, 47,
  // 54, 54), while a figure 2 wide and 40 high keeps its shape.
  Vu_rect d = area.AreaLP2Medium(r);
  // a point figure as a small square round its point
  if (d.right - d.left < 3 && d.bottom - d.top < 3) d = {d.left - 3, d.top - 3, d.left + 4, d.top + 4};
  const bool selected = IsSelectedIn(area);
  dc.fill_rect(d, fill_color);
  dc.frame_rect(d, Vu_pen{vu_pen_style::solid, selected ? 2 : 1, selected ? selected_color : border_color});
}

int CFigureShape::HitTest(Vu_point p, const CDrawArea& area) const {
  Vu_rect r;
  if (!chart_rect(area, r)) return hit_code::none;
  // The slack is given in pixels and converted, so the margin that can be hit round a figure
  // follows the zoom.
  const std::int32_t slack = area.pixels_to_logical(3);
  return p.x >= r.left - slack && p.x <= r.right + slack && p.y >= r.top - slack && p.y <= r.bottom + slack
             ? hit_code::body
             : hit_code::none;
}

// Takes the drag in logical units, carries it over to quad units and has figure_position_for turn
// the old and new extents into values for the figure's position item. The position item is
// written, not the row, and only after all the conversions have succeeded.
void CFigureShape::ApplyTracking(CDrawArea& area, const Vu_rect& new_rect) {
  auto* manager = dynamic_cast<CTimeLocChartManager*>(GetShapeManager());
  auto* tool = dynamic_cast<Time_loc_collection_tool*>(area.get_collection_tool());
  qItem* item = GetQItem();
  const Shape_gr_symbols* symbols = tool ? tool->elements().symbols() : nullptr;
  // The type is asked for the property before it is read, here and for "FigurePos". A row that
  // lacks either leaves the position null, and the drag ends without a change.
  const qItem* figure = item && item->GetType().get_property_index("Figure") >= 0 ? item->get_property_item("Figure")
                                                                                 : nullptr;
  qItem* position = figure && figure->GetType().get_property_index("FigurePos") >= 0
                        ? figure->get_property_item("FigurePos")
                        : nullptr;
  Vu_rect old;
  if (!manager || !tool || !symbols || !position || !chart_rect(area, old)) return;
  const Vu_rect moved = normalized(new_rect);
  if (moved == old) return;
  const std::int32_t kind = shape_i32(item, symbols->shape_kind);
  std::vector<Figure_position_value> values;
  try {
    Vu_rect from;
    if (shape_whole_extent(tool->converter(), from, *item, kind, *symbols, {}) == placement::nothing) return;
    // each edge moves by what its move on screen is in quad units; a move of
    // the whole keeps the figure's size
    Vu_rect was, now;
    // Old and new rectangles go through the same conversion and only their difference is added to
    // the extent. With an extent starting at 1000, an old left that converts to 998 and a new one
    // to 1048, the new extent starts at 1050, and the 2 lost to rounding do not creep into the
    // figure.
    tool->converter().chart_rect_to_quad(was, old);
    tool->converter().chart_rect_to_quad(now, moved);
    Vu_rect to = from;
    // In a whole move the right and bottom edges take the shift of the left and top ones.
    // Converted on their own they could round differently and change the size a little.
    if (moved.width() == old.width() && moved.height() == old.height()) {
      const std::int32_t dx = now.left - was.left, dy = now.top - was.top;
      to = {from.left + dx, from.top + dy, from.right + dx, from.bottom + dy};
    } else {
      to = {from.left + (now.left - was.left), from.top + (now.top - was.top), from.right + (now.right - was.right),
            from.bottom + (now.bottom - was.bottom)};
    }
    // The figure can refuse the new extent, or need no new values for it; in both cases nothing is
    // written.
    if (!figure_position_for(tool->converter(), *item, kind, *symbols, {}, from, to, values)) return;
  } catch (const Quad_scale_error&) {
    return;
  }
  if (values.empty()) return;
  CShapeUpdateInfo update(this, true, false);
  manager->write_position(*position, values);
  update.Update(false);
}

std::string CFigureShape::GetTip(const CDrawArea&, Vu_point) const {
  const qItem* item = GetQItem();
  return item ? item->GetDisplayText() : std::string();
}

// --- the collection tool ---

Time_loc_collection_tool::Time_loc_collection_tool(Xy_chart_kind kind) : m_converter(make_xy_quad_converter(kind)) {}

// Everything outside that holds a pointer to this tool has to let go of it first: the data set,
// the update queue, the open presentations, the draw area and the selection.
Time_loc_collection_tool::~Time_loc_collection_tool() {
  stop_following_set();
  thread_update_queue().forget_target(this);
  unregister_open_presentation();
  // The area may already show another tool's index. It is cleared only while it is still this
  // one's, and the selector below is treated the same way.
  if (m_area && m_area->get_quad_index() == &m_elements.index()) {
    m_area->set_quad_index(nullptr);
    m_area->set_quad_converter(nullptr);
  }
  if (m_area && m_area->get_selector() == m_area->GetGraphicsManager().get_custom_tool(xy_selector_id(kind())))
    m_area->set_selector(0);
  // the selection made in this chart's container is the chart's no more
  if (kernel::iSelection_set* set = kernel::focus_activator.selection) set->forget_container(&m_container);
}

// A manager of another class becomes null here, and reload then refuses with an error text.
void Time_loc_collection_tool::set_shape_manager(CEntityShapeManager* manager) {
  m_manager = dynamic_cast<CTimeLocChartManager*>(manager);
  m_converter->set_shape_manager(m_manager);
}

void Time_loc_collection_tool::set_draw_area(CDrawArea* area) {
  m_area = area;
  m_elements.set_draw_area(area);
  // the chart's selection goes through its own selector
  if (area) area->set_selector(xy_selector_id(kind()));
}

// Fills the chart anew and returns 0, or -1 with the reason in m_error. The steps depend on each
// other: detach the old set and index, find the range, fetch the rows, install them, and only then
// follow the new set.
int Time_loc_collection_tool::reload() {
  // the former contract's set is followed no more: a fill makes a fresh one
  stop_following_set();
  if (m_area) {
    // The area must not look into the index while its elements are being rebuilt. install_rows
    // puts index and converter back, so after a failed fill the area stays without them.
    m_area->set_quad_index(nullptr);
    m_area->set_quad_converter(nullptr);
  }
  if (!m_manager || !m_area) {
    m_error = "The chart has no time-location manager.";
    return -1;
  }
  Vu_rect range;
  try {
    m_converter->chart_rect_to_quad(range, m_area->GetLogDrawingRect());
  } catch (const Quad_scale_error& e) {
    m_error = e.what();
    return -1;
  }
  // Kept only once the conversion has succeeded, because a later refill from the set installs its
  // rows in this same range.
  m_range = range;
  std::vector<qItem*> rows;
  const bool from_presentation = m_manager->rows_from_presentation();
  if (from_presentation) {
    const std::string& name = m_manager->get_presentation_name();
    const std::string& pattern = m_manager->get_default_presentation_name();
    m_presentation.set_services(m_manager->chart_services());
    // A chart without a default presentation name uses its own name as the pattern too.
    m_presentation.set_names(name, pattern.empty() ? name : pattern);
    m_error.clear();
    if (!m_presentation.collect(m_manager->chart_item(), m_refresh_mode ? m_refresh_mode : time_loc_update::reload_mode,
                                this, m_manager->row_filter(), rows, m_error)) {
      // The old elements are cleared by a reload without rows. That call gets a string of its own,
      // so that the reason given by the failed collect stays in m_error.
      std::string unused;
      m_elements.reload({}, range, unused);
      return -1;
    }
    register_open_presentation();
  } else {
    rows = m_manager->rows();
  }
  if (!install_rows(rows)) return -1;
  m_area->set_has_id_filter_enabled(from_presentation && m_presentation.id_filtered());
  // Comes after the rows are installed, so a change notice meets elements that are already there
  // to be compared with.
  if (from_presentation) follow_set();
  return 0;
}

// Needs a manager and a draw area; reload and refill_from_set both check for them before they
// call.
bool Time_loc_collection_tool::install_rows(const std::vector<qItem*>& rows) {
  if (!m_elements.reload(rows, m_range, m_error)) return false;
  // the manager's own elements beside the rows'
  m_manager->create_additional_shape_infos(m_elements.index());
  m_area->set_quad_converter(m_converter.get());
  m_area->set_quad_index(&m_elements.index());
  m_area->invalidate_visible_area(true);
  return true;
}

// --- following the presentation's data set ---

// One scan of the set's changes: rows that came in get elements (an item
// that has one already is remembered as shown once more), rows on their way
// out lose theirs (or, shown more than once, only that memory). An expanded
// entry brings the rows under it, a new one with rows under it itself and
// them. Items whose shapes the manager keeps itself get no elements; the
// removal of one drops the element of its shape. With the manager's request,
// the shapes the scan adds are selected.
class Time_loc_collection_tool::Set_scan final : public kernel::Data_set_manipulator {
public:
  Set_scan(kernel::iData_set& set, Time_loc_collection_tool& tool)
      : Data_set_manipulator(set, 10), m_tool(tool), m_index(set.get_active_set()) {}
  [[nodiscard]] std::size_t changed() const noexcept { return m_changed; }
  [[nodiscard]] bool needs_relink() const noexcept { return m_relink; }

protected:
  void on_index_change(const kernel::Tree_data_item& entry, int code,
                       const std::vector<kernel::Tree_data_item>& sub_entries) override {
    switch (code) {
      case kernel::index_change::added:
        arrived(entry);
        break;
      case kernel::index_change::removed:
        left(entry);
        break;
      // An entry of this code with three entries under it makes four arrivals; entries that merely
      // joined an expanded one make three.
      case kernel::index_change::added_with_subtree:
        arrived(entry);
        [[fallthrough]];
      case kernel::index_change::sub_entries_joined:
        for (const kernel::Tree_data_item& below : sub_entries) arrived(below);
        break;
      default:
        break;
    }
  }

private:
  // Without a manager the mode is 0 and each flag test fails. This is what lets managed() and
  // left() use the manager after such a test without a null check of their own.
  [[nodiscard]] std::uint32_t mode() const noexcept { return m_tool.m_manager ? m_tool.m_manager->GetMode() : 0; }
  [[nodiscard]] bool managed(const qItem& item) const {
    return (mode() & shape_manager_mode::directly_managed) && m_tool.m_manager->is_directly_managed_object(item);
  }
  // A group entry counts for nothing while the index marks its groups as invalid, even if it has
  // an item.
  [[nodiscard]] qItem* drawn_item(const kernel::Tree_data_item& entry) const {
    if (!entry.item) return nullptr;
    if ((m_index.flags() & kernel::Index_set::groups_invalid) && (entry.flags & kernel::tree_flags::group_entry))
      return nullptr;
    return entry.item;
  }
  void arrived(const kernel::Tree_data_item& entry) {
    qItem* item = drawn_item(entry);
    if (!item || managed(*item)) return;
    // A manager without a row filter lets through every row that is not deleted.
    const auto& belongs = m_tool.m_manager ? m_tool.m_manager->row_filter() : nullptr;
    if (item->is_deleted() || (belongs && !belongs(*item))) return;
    Xy_chart_elements& elements = m_tool.m_elements;
    if (elements.find_element(*item)) {
      m_tool.m_item_set.insert(item);
      return;
    }
    Quad_element_info* e = elements.add_row(*item);
    if (!e) return;
    ++m_changed;
    if ((mode() & shape_manager_mode::select_added) && m_tool.m_area) {
      // A shape is made at once only to be selected; otherwise the element stays without one here.
      // The extend flag adds it to the selection, so several arrivals in one scan end up selected
      // together.
      if (CShape* shape = e->info.shape ? e->info.shape : m_tool.m_area->add_shape(*e))
        m_tool.m_area->SelectShape(shape, select_flag::extend);
      m_relink = true;
    }
    if (m_tool.m_row_arrival) m_tool.m_row_arrival(*item);
  }
  void left(const kernel::Tree_data_item& entry) {
    qItem* item = drawn_item(entry);
    if (!item) return;
    Shape_item_set& shown = m_tool.m_item_set;
    // Example: an item is moved, and its new entry arrives before the old one leaves. The arrival
    // found an element and put the item in this set; the removal now uses up that memory, and the
    // element stays.
    if (!shown.empty() && shown.find(*item) == kernel::index_equal) {
      shown.erase_key(*item);
      return;
    }
    if (mode() & shape_manager_mode::directly_managed) {
      if (CShape* shape = m_tool.m_manager->find_directly_managed_object(*item)) {
        const Shape_info* info = shape->GetExtraInfo();
        if (Quad_element_info* e = info ? info->main_info : nullptr) {
          if (m_tool.m_area) m_tool.m_area->forget_shape(shape);
          m_tool.m_elements.drop_element(*e);
          ++m_changed;
        }
        // Once the manager knows a shape for the item the removal ends here, whether or not the
        // shape had an element.
        return;
      }
    }
    if (m_tool.m_elements.drop_row(item->GetId())) ++m_changed;
  }

  Time_loc_collection_tool& m_tool;
  // Holds the index that was active when the scan began, so a scan must not outlive a change of
  // the active index. on_index_changed makes a new one for each notice.
  const kernel::Index_set& m_index;
  std::size_t m_changed = 0;
  bool m_relink = false;
};

// Notes the index and its generation along with the observer. on_index_changed compares both to
// tell a change within the index from an index filled anew.
void Time_loc_collection_tool::follow_set() {
  m_set = m_presentation.data_set();
  if (!m_set) return;
  m_set->add_observer(this);
  m_set_server = m_manager ? m_manager->store_server() : nullptr;
  if (m_set_server) m_set_server->add_change_listener(&m_set->change_listener());
  m_set_index = &m_set->get_active_set();
  m_set_generation = m_set_index->generation();
}

// May be called again at no cost, since the set is gone after the first time. The listener belongs
// to the set, so it is taken off the server before the set is released.
void Time_loc_collection_tool::stop_following_set() {
  if (!m_set) return;
  m_set->remove_observer(this);
  if (m_set_server) m_set_server->remove_change_listener(&m_set->change_listener());
  m_set.reset();
  m_set_server = nullptr;
  m_set_index = nullptr;
}

void Time_loc_collection_tool::stop_following_store() { stop_following_set(); }

// Runs only while a set is followed: on_index_changed has matched it against m_set before calling.
void Time_loc_collection_tool::refill_from_set() {
  ++m_refills;
  std::vector<qItem*> rows;
  {
    kernel::Index_set& index = m_set->get_active_set();
    // The rows are about to be read in full, so the marks of what came in earlier have no more
    // use.
    kernel::Data_set_manipulator(*m_set).clear_new_marks();
    // The shared lock covers the walk and ends with the block, before the elements are rebuilt.
    // Index and generation are noted under it as well, so they belong to the rows just read.
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
    const auto& belongs = m_manager ? m_manager->row_filter() : nullptr;
    kernel::Index_cursor c;
    for (bool more = index.first(c); more; more = c.step_next(c)) {
      const kernel::Tree_data_item& t = *c.item();
      if (Xy_chart_presentation::is_chart_entry(index, t) && (!belongs || belongs(*t.item))) rows.push_back(t.item);
    }
    m_set_index = &index;
    m_set_generation = index.generation();
  }
  if (!m_manager || !m_area) return;
  m_area->set_quad_index(nullptr);
  (void)install_rows(rows);
}

void Time_loc_collection_tool::on_index_changed(kernel::iData_set& set, bool structure) {
  if (&set != m_set.get() || !structure) return;
  const kernel::Index_set& index = set.get_active_set();
  // The address alone is not enough, as the same index can be filled again in place; the
  // generation then differs.
  if (&index != m_set_index || index.generation() != m_set_generation) {
    // the set's rows were put in another index: read them all again
    refill_from_set();
    return;
  }
  ++m_scans;
  // What the last scan remembered as shown more than once holds for that scan only. Left over, it
  // would swallow a real removal in this one.
  begin_change_scan();
  Set_scan scan(set, *this);
  (void)scan.scan_entry_changes();
  // Links are set once after the whole scan, when all the new shapes exist, and not for each
  // arrival.
  if (scan.needs_relink() && m_area) m_area->SetLinks();
  if (scan.changed() && m_area) m_area->invalidate_visible_area(true);
  if (m_manager) {
    // the manager's notes and its request to select what came in last one scan
    if (m_manager->GetMode() & shape_manager_mode::directly_managed) m_manager->clear_all_directly_managed_objects_notes();
    m_manager->SetMode(shape_manager_mode::select_added, false);
  }
}

// Only posts the command; the fill happens later in on_update_commands.
void Time_loc_collection_tool::post_refresh() { post_update_command(this, time_loc_update::refresh); }

// The fill is posted, and only if the editor reports a change, so the chart is not rebuilt inside
// the editor's own call. The other column editor differs in nothing but the flag.
void Time_loc_collection_tool::open_simple_column_editor() {
  if (m_manager && m_presentation.edit_presentation(m_manager->column_editor_runner(), true))
    post_update_command(this, time_loc_update::reload);
}

void Time_loc_collection_tool::open_column_editor() {
  if (m_manager && m_presentation.edit_presentation(m_manager->column_editor_runner(), false))
    post_update_command(this, time_loc_update::reload);
}

void Time_loc_collection_tool::edit_columns() {
  if (m_manager) m_presentation.edit_successors_columns(m_manager->column_editor_runner());
}

void Time_loc_collection_tool::register_open_presentation() {
  Assistance_targets& targets = thread_assistance_targets();
  // Keeps the tool from being listed twice when it is reloaded; the destructor takes it off again.
  if (!targets.is_active(this)) targets.push_front(this);
}

void Time_loc_collection_tool::unregister_open_presentation() { thread_assistance_targets().remove(this); }

int Time_loc_collection_tool::get_presentation_contract(Presentation_info& out) {
  return m_presentation.presentation_info(this, out) ? 1 : 0;
}

void Time_loc_collection_tool::refresh_collector_instructions() {
  if (m_presentation.copy_collector_instructions(xy_successors_presentation))
    post_update_command(this, time_loc_update::reload);
}

// A batch leads to one fill at most, however many commands it holds, and the largest code decides
// which. A batch whose largest code is neither refresh nor reload is passed over. The mode chosen
// stays set for later calls of reload.
void Time_loc_collection_tool::on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t) {
  if (!batch) return;
  std::uint32_t largest = 0;
  for (const std::uint32_t c : update_command_codes(*batch)) largest = std::max(largest, c);
  if (largest == time_loc_update::refresh)
    m_refresh_mode = time_loc_update::refresh_mode;
  else if (largest == time_loc_update::reload)
    m_refresh_mode = time_loc_update::reload_mode;
  else
    return;
  ++m_queued_refreshes;
  // a failed fill leaves its text in last_error
  (void)reload();
}

// Ties a ready-made shape to a new element in both directions: the element points to the shape and
// the shape to the element's info. When no element is made, the shape is left untied.
void Time_loc_collection_tool::add_shape(CShape* shape) {
  if (!shape || !shape->GetQItem()) return;
  Quad_element_info* e = m_elements.add_row(*shape->GetQItem());
  if (!e) return;
  e->info.shape = shape;
  e->flags |= element_flag::platform_shape;
  shape->SetExtraInfo(&e->info);
}

Quad_element_info* Time_loc_collection_tool::new_element(const Vu_rect&, const Shape_info& info) {
  return info.item ? m_elements.add_row(*info.item) : nullptr;
}

// Null can mean two things: the item has no element, or its element has no shape yet.
CShape* Time_loc_collection_tool::find_shape(qItem* item) {
  Quad_element_info* e = item ? m_elements.find_element(*item) : nullptr;
  return e ? e->info.shape : nullptr;
}

void Time_loc_collection_tool::row_changed(qItem& item) {
  m_elements.replace_row(item);
  if (m_area) m_area->invalidate_visible_area(true);
}

bool Time_loc_collection_tool::drop_row(kernel::Item_id row) {
  if (!m_elements.drop_row(row)) return false;
  if (m_area) m_area->invalidate_visible_area(true);
  return true;
}

void Time_loc_collection_tool::begin_change_scan() { m_item_set.clear(); }

// Together with begin_change_scan and row_left this keeps the same memory as the set scan, for
// callers that report rows one at a time. The lookup must come before row_changed, which may put a
// new element in place.
void Time_loc_collection_tool::row_arrived(qItem& item) {
  if (m_elements.find_element(item)) m_item_set.insert(&item);
  row_changed(item);
}

// False also when only the memory of a second showing was used up: the element stays, and nothing
// has to be redrawn.
bool Time_loc_collection_tool::row_left(kernel::Item_id row, const qItem* item) {
  if (item && !m_item_set.empty() && m_item_set.find(*item) == kernel::index_equal) {
    m_item_set.erase_key(*item);
    return false;
  }
  return drop_row(row);
}

void register_time_loc_chart(CGraphicsManager& graphics) {
  RegisterDrawObjectCreator([](CShapeManager*) -> CShape* { return new CActivityLineShape(); },
                            activity_line_draw_object);
  RegisterDrawObjectCreator([](CShapeManager*) -> CShape* { return new CFigureShape(); }, figure_draw_object);
  for (const Xy_chart_kind kind : {Xy_chart_kind::time_location, Xy_chart_kind::length_length,
                                   Xy_chart_kind::time_length, Xy_chart_kind::location_length}) {
    // Each kind has a tool and a selector under ids of its own, the same ids by which the tool
    // later sets and clears its selector. The kind is captured by value because the creator runs
    // after the loop has ended.
    graphics.add_collection_tool(xy_collection_tool_id(kind),
                                 [kind]() -> Shapes_collection_tool* { return new Time_loc_collection_tool(kind); });
    graphics.add_custom_tool(xy_selector_id(kind), [] { return new Xy_selector(); });
  }
}

// The project's dates are taken only as a pair, when both convert and the start is the earlier.
// One bad date therefore keeps both defaults.
void time_loc_chart_time_range(const qItem& chart, vq_date& start, vq_date& finish) {
  start = vq_date(2024, 1, 1);
  finish = vq_date(2024, 12, 31);
  if (const qItem* project = chart.get_property_item("Project")) {
    vq_date a, b;
    if (vq_date_from_serial(project->get_property_date("Start").days, a) &&
        vq_date_from_serial(project->get_property_date("Finish").days, b) && a < b) {
      start = a;
      finish = b;
    }
  }
  // A day of room on each side keeps bars off the edge: the default range runs from 31 December
  // 2023 to 1 January 2025.
  start.AddDay(-1);
  finish.AddDay(1);
}

namespace {
// The high-precision layer of the kinds with a length axis: the length runs
// across from "LengthFrom" to "LengthTo" (down, beside time across, for time
// by length); a length by length drawing keeps its proportions down.
void set_xy_chart_length_axes(CTimeLocChartManager& manager, const qItem& chart, const Vu_rect& inner, double loc_from,
                              double loc_to) {
  const Xy_chart_kind kind = xy_chart_kind_of(chart);
  if (kind == Xy_chart_kind::time_location) return;
  const double from = chart.get_property_num("LengthFrom");
  double to = chart.get_property_num("LengthTo");
  // An end that is not above the start would make the scale infinite or negative, so the axis gets
  // a length of 1 instead: from 40 to 40 becomes 40 to 41.
  if (!std::isfinite(from) || !std::isfinite(to) || to <= from) to = from + 1.0;
  const double w = std::max(inner.right - inner.left, 1), h = std::max(inner.bottom - inner.top, 1);
  // Gives the value that falls on coordinate 0 when v0 is to fall on `at`. With v0 = 100, a scale
  // of 2 and at = 200 the origin is 0, and (100 - 0) * 2 is 200 again.
  const auto origin = [](double v0, double scale, std::int32_t at) { return v0 - at / scale; };
  switch (kind) {
    case Xy_chart_kind::length_length: {
      const double s = w / (to - from);
      manager.set_high_precision(origin(from, s, inner.left), s, origin(from, s, inner.top), s);
      break;
    }
    case Xy_chart_kind::time_length: {
      // x: minutes from 1900 (the packed date), as the time axis lays them
      const double s = manager.logical_per_minute();
      const double start = static_cast<double>(manager.time_origin().GetData());
      const double ys = h / (to - from);
      manager.set_high_precision(origin(start, s, inner.left), s, origin(from, ys, inner.top), ys);
      break;
    }
    case Xy_chart_kind::location_length: {
      // The caller has already made sure that loc_to lies above loc_from, so there is no division
      // by zero.
      const double xs = w / (to - from), ys = h / (loc_to - loc_from);
      manager.set_high_precision(origin(from, xs, inner.left), xs, origin(loc_from, ys, inner.top), ys);
      break;
    }
    case Xy_chart_kind::time_location:
      break;
  }
}
}  // namespace

// Sets the scales so that the chart's time and location ranges fill the inner rectangle. The
// length axes come after the time axis because they read its scale, and the layer is invalidated
// last, when all the scales are in place.
void set_time_loc_chart_axes(CTimeLocChartManager& manager, const qItem& chart, const Vu_rect& inner) {
  vq_date start, finish;
  time_loc_chart_time_range(chart, start, finish);
  manager.set_time_range(start, finish);
  const double unit = chart.get_property_num("LocationUnitFactor");
  manager.set_location_unit(std::isfinite(unit) && unit > 0 ? unit : 1.0, chart.get_property_str("LocationUnit"));
  // The default range of 367 days is 528480 minutes; over an inner width of 5000 that makes about
  // 0.0095 units a minute. The lower bound of one minute keeps the division valid.
  const double minutes = std::max<double>(static_cast<double>((finish - start).GetTotalMinutes()), 1.0);
  manager.set_time_axis(start, std::max(inner.right - inner.left, 1) / minutes, true, inner.left);
  // locations down: from "LocationFrom" to "LocationTo"
  const double from = chart.get_property_num("LocationFrom");
  // From 10 to 10 becomes 10 to 11, and an inner height of 500 then gives 500 units per location.
  double to = chart.get_property_num("LocationTo");
  if (!std::isfinite(to) || !std::isfinite(from) || to <= from) to = from + 1.0;
  manager.set_location_axis(from, std::max(inner.bottom - inner.top, 1) / (to - from), inner.top);
  set_xy_chart_length_axes(manager, chart, inner, from, to);
  manager.OnInvalidateLayer(calc_layer::logical);
}

void fit_time_loc_chart(CDrawArea& area, CTimeLocChartManager& manager, const qItem& chart, int width, int height,
                        int margin_pixels) {
  Vu_rect band;
  fit_time_loc_chart(area, manager, chart, width, height, margin_pixels, 0, band);
}

// Works with 10 logical units to a pixel. For 800 by 600 pixels, a margin of 20 and a band of 50,
// inner is (200, 200, 7800, 5300), drawing (0, 0, 8000, 6000) and band (200, 5500, 7800, 5800).
void fit_time_loc_chart(CDrawArea& area, CTimeLocChartManager& manager, const qItem& chart, int width, int height,
                        int margin_pixels, int band_pixels, Vu_rect& band) {
  area.SetDensity(254);
  const std::int32_t margin = margin_pixels * 10;
  // The band may take what the margins leave except for one pixel, which stays for the chart. In a
  // window smaller than its margins the band becomes 0 and the chart is still at least 1 by 1.
  band_pixels = std::clamp(band_pixels, 0, std::max(0, height - 2 * margin_pixels - 1));
  const int w = std::max<int>(width - 2 * margin_pixels, 1),
            h = std::max<int>(height - 2 * margin_pixels - band_pixels, 1);
  const Vu_rect inner{margin, margin, margin + w * 10, margin + h * 10};
  const Vu_rect drawing{0, 0, w * 10 + 2 * margin, h * 10 + 2 * margin + band_pixels * 10};
  // One margin of the band's height is spent on the gap to the chart, so 50 pixels leave 30 to
  // draw in. A band no higher than the margin has nothing left and comes back empty.
  band = band_pixels > margin_pixels
             ? Vu_rect{inner.left, inner.bottom + margin, inner.right, drawing.bottom - margin}
             : Vu_rect{};
  set_time_loc_chart_axes(manager, chart, inner);
  area.SetLogDrawingRect(drawing);
  area.SetLogTopLeft({drawing.left, drawing.top});
}
