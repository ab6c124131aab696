/*
 * Turns a mouse drag into a link between two activities, or into a new end for the selected link.
 * OnBeginTracking settles the fixed end, OnMouseMove keeps the line and target current, and
 * OnEndTracking picks the target item and runs make_link or move_link_end as one undo step. Both
 * write to the store through Gantt_choice_runner, which lends the Basic variable "choice" to each
 * template text. Between events the tool relies on items and looks their bars up again. The
 * windows drawer carries the line into another view and must be ended with the drag.
 */
#include "charts/gantt/gantt_link_tool.h"

#include "charts/gantt/gantt_tool_rules.h"
#include "charts/gantt/gantt_undo_step.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_container.h"
#include "platform/vudure/multi_layer.h"
#include "spreadsheet/knobs/data_set_knobs.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/row_presenter.h"
#include "spreadsheet/window/table_graphics.h"

using kernel::qItem;

// An unknown key leaves the create and end texts empty, and make_link and move_link_end refuse to
// run without the texts they need. The relink and description templates have no create text, so
// they cannot serve make_link.
Gantt_link_template gantt_link_template(std::uint32_t key) {
  Gantt_link_template t;
  switch (key) {
    case Gantt_link_tool::start_link_template:
    case Gantt_link_tool::end_link_template:
      t.create = "self.AddLinkFrom(choice)";
      t.end = "self.LinkTo(choice)";
      break;
    case Gantt_link_tool::relink_start_template:
      t.end = "self.LinkFrom(choice)";
      break;
    case Gantt_link_tool::relink_end_template:
      t.end = "self.LinkTo(choice)";
      break;
    case Gantt_link_tool::description_template:
      t.end = "self.AttachTo(choice)";
      break;
    default:
      break;
  }
  return t;
}

namespace {

bool is_bar(const CShape* s) noexcept { return s && s->GetTemplateKey() == knob_template::bar && s->GetQItem(); }

}  // namespace

// The interpreter's own binder has precedence; the plain target object is the fallback for an
// interpreter without one.
basic_object_ref gantt_basic_object(Viz_interpreter& basic, qItem* item) {
  if (!item) return nullptr;
  if (Basic_object_binder* binder = basic.object_binder()) return binder->bind(*item);
  return std::make_shared<Basic_target_object>(*item);
}

// The commander is built on m_vm, so m_vm has to stay declared before it in the class.
Gantt_choice_runner::Gantt_choice_runner(Viz_interpreter& basic) : m_basic(&basic), m_vm(basic), m_commander(m_vm) {}

bool Gantt_choice_runner::evaluate(const std::string& text, qItem* self, qItem* choice, basic_value& out) {
  return with_choice(choice, [&] { return m_commander.evaluate_ui(out, text, gantt_basic_object(*m_basic, self)); });
}

// A Basic exception becomes a false answer with its text kept in m_error. Other exceptions pass
// through with_choice, which restores "choice" before they go on.
bool Gantt_choice_runner::execute(const std::string& text, qItem* self, qItem* choice) {
  return with_choice(choice, [&] {
    try {
      m_commander.execute_ui(text, gantt_basic_object(*m_basic, self), 0, 0);
      return true;
    } catch (const basic_exeption& e) {
      m_error = e.what();
      return false;
    }
  });
}

// The text caught by execute comes first; a failed evaluate leaves its message with the commander.
std::string Gantt_choice_runner::error() const { return m_error.empty() ? m_commander.last_error() : m_error; }

bool Gantt_choice_runner::with_choice(qItem* choice, const std::function<bool()>& run) {
  // The old value is copied out before the overwrite, so nested or later Basic code finds "choice"
  // as it was. Without an item the variable holds Nothing for the run.
  basic_value* variable = m_commander.get_variable_ptr("choice", 0x130000);
  basic_value previous = *variable;
  *variable = choice ? basic_value::from_object(gantt_basic_object(*m_basic, choice)) : basic_value::nothing();
  bool ok = false;
  try {
    ok = run();
  } catch (...) {
    *m_commander.get_variable_ptr("choice", 0x130000) = std::move(previous);
    throw;
  }
  *m_commander.get_variable_ptr("choice", 0x130000) = std::move(previous);
  return ok;
}

Gantt_link_tool::Gantt_link_tool(std::int32_t id, std::uint32_t template_key, int mode)
    : CLinkTool(id, template_key), m_mode(mode), m_template(gantt_link_template(template_key)) {
  SetTemplateStrings(m_template.create, m_template.start, m_template.end);
  SetToolFlags(GetToolFlags() & ~1u);
}

// Only the coordinate along the time axis counts: left and right edges against x when time runs
// horizontally, top and bottom against y otherwise. An area without a multi-layer manager is taken
// as horizontal. The point must be in the given area's logical units, which matters for a bar in
// another view.
int Gantt_link_tool::end_hit(const CShape& bar, const CDrawArea* area, Vu_point at, bool predecessor_side) {
  const Vu_rect r = bar.GetRect(area, false);
  const auto* calc = area ? dynamic_cast<const CMultiLayerCalcManager*>(area->GetShapeManager()) : nullptr;
  const bool horizontal = !calc || calc->time_is_horizontal();
  return horizontal ? gantt_link_end_hit(r.left, r.right, at.x, predecessor_side)
                    : gantt_link_end_hit(r.top, r.bottom, at.y, predecessor_side);
}

CShape* Gantt_link_tool::bar_at(CDrawArea& area, Vu_point at) const {
  for (CShape* s : area.shapes_in({at.x, at.y, at.x, at.y}, true)) {
    // Skipping the fixed activity's bars keeps a drag from linking an activity to itself; the
    // search goes on to other bars lying at the same point.
    if (!is_bar(s) || s->GetQItem() == m_fixed) continue;
    if (s->CanBeDrawn(area) && s->HitTest(at, area) != hit_code::none) return s;
  }
  return nullptr;
}

// Searches the shapes that exist now, so the answer may change from one mouse move to the next as
// rows scroll, and is null while the activity has no bar.
CShape* Gantt_link_tool::bar_of(const qItem* item) const {
  CShapeManager* m = GetArea() && item ? GetArea()->GetShapeManager() : nullptr;
  for (CShape* s = m ? m->get_first() : nullptr; s; s = m->get_next(s))
    if (is_bar(s) && s->GetQItem() == item) return s;
  return nullptr;
}

CShape* Gantt_link_tool::GetLinkTarget(std::int32_t x, std::int32_t y) {
  CDrawArea* area = GetArea();
  return area ? bar_at(*area, {x, y}) : nullptr;
}

// --- the line across views ---

void Link_between_windows_drawer::on_begin_tracking(CDrawArea* area) {
  // Any line still shown by the previous drag's other view is removed before that view is
  // forgotten.
  on_end_link_action();
  m_source = area ? area->weak_ref() : Area_ref{};
}

// The area is held weakly, so a view closed during the drag reads as none instead of leaving a
// dangling pointer.
CDrawArea* Link_between_windows_drawer::other_area() const {
  const auto alive = m_other.lock();
  return alive ? *alive : nullptr;
}

void Link_between_windows_drawer::draw_link(Vu_point start, Vu_point device) {
  const auto source_alive = m_source.lock();
  CDrawArea* source = source_alive ? *source_alive : nullptr;
  Link_view_locator* views = link_view_locator();
  CDrawArea* other = nullptr;
  Vu_point end, from;
  if (source && views) {
    other = views->area_at(*source, device, end);
    // The pointer being over the source itself, or a start point that cannot be mapped into the
    // other view, counts as no other view: the source already draws its own part.
    if (other == source || (other && !views->map_point(*source, source->AreaLP2Medium(start), *other, from)))
      other = nullptr;
  }
  // Moving from one view to the next clears the line in the view just left. When the view is the
  // same, its line is simply replaced below.
  if (CDrawArea* before = other_area(); before && before != other) before->set_tracking_line({});
  m_other = other ? other->weak_ref() : Area_ref{};
  if (other) other->set_tracking_line({from, end});
}

void Link_between_windows_drawer::on_end_link_action() {
  if (CDrawArea* other = other_area()) other->set_tracking_line({});
  m_other.reset();
}

int Gantt_link_tool::OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) {
  m_windows_drawer.on_begin_tracking(GetArea());
  const int answer = CLinkTool::OnLButtonDown(x, y, physical);
  // released or cancelled: no line is left in any view
  m_windows_drawer.on_end_link_action();
  if (CDrawArea* area = GetArea()) area->set_tracking_line({});
  return answer;
}

bool Gantt_link_tool::OnBeginTracking(std::int32_t x, std::int32_t y) {
  // Everything the last drag left is reset before the first early return, so a drag that fails to
  // start does not report an old link or error.
  m_link = nullptr;
  m_error.clear();
  m_fixed = m_dragged = m_current_end = nullptr;
  m_target = nullptr;
  m_created = nullptr;
  m_current = {x, y};
  SetFailEndLink(false);
  CDrawArea* area = GetArea();
  if (!area) return false;
  if (m_mode == insert) {
    m_start_shape = nullptr;
    for (CShape* s : area->shapes_in({x, y, x, y}, true))
      if (is_bar(s) && s->HitTest({x, y}, *area) != hit_code::none) {
        m_start_shape = s;
        break;
      }
    if (!m_start_shape) {
      m_error = "no bar there";
      return false;
    }
    // The start bar is the predecessor side, and its hit is kept until the release, when it is
    // combined with the target's hit to give the link type.
    m_start_hit = end_hit(*m_start_shape, area, {x, y}, true);
    m_fixed = m_start_shape->GetQItem();
    return true;
  }
  // moving an end: the selected link, drawn from the end that stays
  CLinkShape* link = nullptr;
  for (std::size_t i = 0; i < area->GetSelectionCount() && !link; ++i)
    link = dynamic_cast<CLinkShape*>(area->GetSelectedAt(i));
  // Both ends need a shape with an item, because one supplies the fixed activity and the other the
  // activity the moved end is on now.
  if (!link || !link->GetQItem() || !link->from() || !link->to() || !link->from()->GetQItem() ||
      !link->to()->GetQItem()) {
    m_error = "no link selected";
    return false;
  }
  m_dragged = link->GetQItem();
  m_current_end = (m_mode == move_start ? link->from() : link->to())->GetQItem();
  // The line starts at the end that stays: moving the link's start fixes the "to" bar, moving its
  // end fixes the "from" bar.
  m_start_shape = m_mode == move_start ? link->to() : link->from();
  m_fixed = m_start_shape->GetQItem();
  return true;
}

int Gantt_link_tool::OnLButtonUp(std::int32_t x, std::int32_t y, bool physical) {
  // Stored before the base class handles the release, since OnEndTracking needs this point to find
  // a bar in another view. Logical coordinates are not stored, as m_device is in pixels.
  if (physical) m_device = {x, y};
  return CLinkTool::OnLButtonUp(x, y, physical);
}

void Gantt_link_tool::OnMouseMove(std::int32_t x, std::int32_t y, bool physical) {
  if (physical) m_device = {x, y};
  // the line runs from the fixed end's bar as it is now
  if (is_tracking() && !(m_start_shape = bar_of(m_fixed))) {
    // its bar scrolled away: no line, the target still follows
    std::int32_t lx = x, ly = y;
    // The base class is bypassed on this path, so the conversion to logical units and the target
    // lookup are done here.
    if (physical) _Convert(lx, ly);
    m_current = {lx, ly};
    m_target = GetLinkTarget(lx, ly);
    if (CDrawArea* area = GetArea()) area->set_tracking_line({});
    m_windows_drawer.on_end_link_action();
  } else {
    CLinkTool::OnMouseMove(x, y, physical);
    CDrawArea* area = GetArea();
    // The base class has just set the line; its first point is the start, which the drawer then
    // maps into the view under the pointer.
    if (is_tracking() && area && area->tracking_line().size() >= 2)
      m_windows_drawer.draw_link(area->tracking_line().front(), m_device);
  }
  set_scroll_area(GetArea());
  if (!physical || !is_tracking()) return;
  // A pointer in a scroll zone starts the autoscroll run, with the context's pump preferred over
  // the tool's own.
  if (hit_zone(x, y) != 0) run(m_context.pump ? m_context.pump : m_pump);
}

void Gantt_link_tool::OnEndTracking() {
  m_windows_drawer.on_end_link_action();
  CDrawArea* area = GetArea();
  if (area) area->set_tracking_line({});
  qItem* target = nullptr;
  int hit = 0;
  // Checked first because bar_at skips only the fixed activity: a click without movement could
  // otherwise pick up whichever bar lies under the pointer and move the end there.
  if (m_mode != insert && m_current == m_start && m_current_end) {
    target = m_current_end;  // released where it started: back onto its own bar
  } else if (m_target && area) {
    target = m_target->GetQItem();
    // The side follows the end being dropped: predecessor when the link's start is moved,
    // successor for a new link or a moved end.
    hit = end_hit(*m_target, area, m_current, m_mode == move_start);
  } else if (Link_view_locator* views = CanLinkBetweenViews() ? link_view_locator() : nullptr; views && area) {
    // released over another view's drawing: a bar there ends the link
    Vu_point there;
    if (CDrawArea* other = views->area_at(*area, m_device, there); other && other != area)
      if (CShape* bar = bar_at(*other, there)) {
        target = bar->GetQItem();
        hit = m_mode == insert ? end_hit(*bar, other, there, false) : 0;
      }
  }
  m_target = nullptr;
  // An item can outlive its activity as a deleted one, so all the items involved are checked
  // before anything is written.
  if (!target || target->is_deleted() || !m_fixed || m_fixed->is_deleted() || (m_dragged && m_dragged->is_deleted())) {
    SetFailEndLink(true);
    m_error = "no bar to link to";
    return;
  }
  qThread* thread = kernel::current_calling_thread();
  if (!thread || !thread_interpreter()) {
    m_error = "no store or Basic";
    return;
  }
  // one undo step; a failing step takes the others back
  if (!gantt_one_undo_step(thread, [&] {
        return m_mode == insert ? make_link(*m_fixed, *target, gantt_new_link_type(m_start_hit, hit))
                                : move_link_end(*m_dragged, *target, hit);
      })) {
    // The steps may have set m_link before failing; clearing it keeps last_link from naming a link
    // whose change was taken back.
    m_link = nullptr;
    SetFailEndLink(true);
  }
}

bool Gantt_link_tool::make_link(qItem& from, qItem& to, int type) {
  auto* container = dynamic_cast<Graphics_container_area*>(GetArea());
  Graphics_container* c = container ? container->get_container() : nullptr;
  auto* holder = c ? dynamic_cast<Table_graphics*>(c->get_holder()) : nullptr;
  iRow_presenter* presenter = holder ? row_presenter_of(holder->presenter()) : nullptr;
  // The presentation's root item acts as the project; the container's own item stands in when
  // there is no such root.
  qItem* project = presenter && presenter->contract() ? presenter->contract()->root.get() : nullptr;
  if (!project) project = c ? c->get_item() : nullptr;
  if (!project || m_template.create.empty() || m_template.end.empty()) {
    m_error = "no link template";
    return false;
  }
  Gantt_choice_runner basic(*thread_interpreter());
  basic_value made;
  if (!basic.evaluate(m_template.create, project, &from, made)) {
    m_error = basic.error();
    return false;
  }
  qItem* link = result_item(made);
  if (!link) {
    m_error = "the link template made no link";
    return false;
  }
  // The end is attached first, then the type is written one lower than the tool counts it: type 3
  // runs "self.LinkType = 2". A failure in either makes the enclosing undo step take back the new
  // link too.
  if (!basic.execute(m_template.end, link, &to) ||
      !basic.execute(m_template.type_target + " = " + std::to_string(type - 1), link, nullptr)) {
    m_error = basic.error();
    return false;
  }
  m_link = link;
  return true;
}

bool Gantt_link_tool::move_link_end(qItem& link, qItem& to, int hit) {
  if (m_template.end.empty()) {
    m_error = "no link template";
    return false;
  }
  // Undoes the store's coding: a stored 0 is type 1 here, and so is a link without the property.
  const int type = link.get_property_i32("LinkType", 0) + 1;
  const int retyped = gantt_relinked_type(m_mode == move_start, type, hit);
  const qItem* now = link.get_property_item(m_mode == move_start ? "Predecessor" : "Successor");
  m_link = &link;
  // The same activity with a different type still goes on, so dropping the end on the other side
  // of its own bar can change the type alone.
  if (now == &to && retyped == type) return true;  // back where it was: nothing to write
  Gantt_choice_runner basic(*thread_interpreter());
  if (!basic.execute(m_template.end, &link, &to)) {
    m_error = basic.error();
    return false;
  }
  // The type is written only when it changed, and after the end has moved.
  if (retyped != type && !basic.execute(m_template.type_target + " = " + std::to_string(retyped - 1), &link, nullptr)) {
    m_error = basic.error();
    return false;
  }
  return true;
}
