/*
 * Keeps two records of a selection in step: the mark bit on the chart's elements and the kernel's
 * selection set behind focus_activator. A selecting call takes the old selection away first, asks
 * the activator to accept the row, and sets the bit once that succeeds. While no selection set is
 * installed, the bits alone are the selection. The chart is looked up anew from the area's
 * collection tool in each operation, and nothing is marked when that tool is of another kind.
 */
#include "charts/xy/xy_selector.h"

#include <algorithm>
#include <vector>

#include "charts/xy/time_loc_chart.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/shape.h"
#include "platform/vudure/shape_manager.h"
#include "platform/vudure/tools.h"

using kernel::focus_activator;
using kernel::qItem;

namespace {

constexpr std::uint8_t mark = quad_draw_flag::selected;

// The tick of the area's message pump (the activator's click deadline runs on it).
std::uint32_t tick(const CDrawArea* area) {
  // A null area, or one without a pump, gives tick 0 instead of failing.
  const Tool_message_pump* pump = area ? area->GetMessagePump() : nullptr;
  return pump ? pump->tick_count() : 0;
}

basic_object_ref object_of(Viz_interpreter& basic, qItem& item) {
  // An installed binder supplies the object; without one a new wrapper is made around the item for
  // this call.
  if (Basic_object_binder* binder = basic.object_binder()) return binder->bind(item);
  return std::make_shared<Basic_target_object>(item);
}

Time_loc_collection_tool* chart_of(CDrawArea* area) {
  // The cast gives null for a tool of another kind, so callers cover "no area" and "not this
  // chart" with one test.
  return area ? dynamic_cast<Time_loc_collection_tool*>(area->get_collection_tool()) : nullptr;
}

Quad_element_info* element_of(Time_loc_collection_tool& chart, const qItem* item) {
  return item ? chart.elements().find_element(*item) : nullptr;
}

// The selected items, read before anything changes the set.
std::vector<qItem*> selected_items() {
  // Callers unmark and delete while they go through the result, hence a copy. The pending item is
  // added only if the set lacks it: a set of A, B with B pending gives A, B; with C pending it
  // gives A, B, C.
  std::vector<qItem*> items;
  if (const kernel::iSelection_set* set = focus_activator.selection)
    for (qItem* item = set->first_selected(); item; item = set->next_selected(*item)) items.push_back(item);
  // the item waiting for its activation is selected too
  if (qItem* pending = focus_activator.pending_item();
      pending && std::find(items.begin(), items.end(), pending) == items.end())
    items.push_back(pending);
  return items;
}

}  // namespace

bool Xy_selector::is_marked(const Quad_element_info& element) noexcept { return (element.draw_flags & mark) != 0; }

void Xy_selector::set_marks(CDrawArea* area, bool on) {
  Time_loc_collection_tool* chart = chart_of(area);
  if (!chart || !focus_activator.is_active_container(&chart->container())) return;
  // Selected items without an element in this chart are passed over, and the element's other draw
  // flags survive both ways.
  for (const qItem* item : selected_items())
    if (Quad_element_info* e = element_of(*chart, item))
      e->draw_flags = static_cast<std::uint8_t>(on ? e->draw_flags | mark : e->draw_flags & ~mark);
}

void Xy_selector::clear_marks(CDrawArea* area) { set_marks(area, false); }

void Xy_selector::show_marks(CDrawArea* area, bool on) { set_marks(area, on); }

void Xy_selector::clear_all(CDrawArea* area) {
  Time_loc_collection_tool* chart = chart_of(area);
  // Without a set, selected_items could report no more than a pending item, so the bit is dropped
  // from every element instead.
  if (chart && !focus_activator.selection) {
    // no selection set: the marks are the selection
    for (const Quad_element_info* e : chart->elements().elements())
      const_cast<Quad_element_info*>(e)->draw_flags &= static_cast<std::uint8_t>(~mark);
    return;
  }
  // The marks must go first: set_marks finds the marked rows through the very selection the next
  // line empties, and the other way round their bits would stay set.
  clear_marks(area);
  if (Time_loc_collection_tool* chart = chart_of(area)) focus_activator.clear_selection(&chart->container(), tick(area));
}

bool Xy_selector::select_shape(CDrawArea* area, CShape* shape, std::uint32_t flags) {
  Time_loc_collection_tool* chart = chart_of(area);
  if (!chart || !shape) return false;
  Xy_chart_container& container = chart->container();
  const kernel::iSelection_set* set = focus_activator.selection;
  // Extending is meant for a selection this chart's container already holds; otherwise the flag is
  // dropped and the click starts a new one.
  if ((flags & select_flag::extend) && (!set || set->get_active_container() != &container))
    flags &= ~select_flag::extend;
  // the chart's own item alone pending: it is replaced rather than extended
  if ((flags & select_flag::extend) && focus_activator.pending_item() && set && set->count() == 0 &&
      focus_activator.pending_item() == chart->chart_item())
    flags &= ~select_flag::extend;
  if (!(flags & select_flag::extend)) clear_all(area);
  // Looked up after the clearing, so a plain click on a shape without a row still ends the old
  // selection.
  Quad_element_info* e = element_of(*chart, shape->GetQItem());
  // a shape of the chart's own rather than a row's (a histogram band) is selected in the area alone
  if (!e) return shape->GetExtraInfo() == nullptr;
  if (is_marked(*e)) return true;
  // A refusal by the activator leaves the element unmarked; with no set nobody is asked and the
  // bit is simply set.
  if (set && !focus_activator.select_tree_row(e->info.item, e, &container, flags | kernel::focus_select::activate,
                                              tick(area)))
    return false;
  e->draw_flags |= mark;
  return true;
}

bool Xy_selector::select_single(CDrawArea* area, qItem* item, std::uint32_t flags) {
  Time_loc_collection_tool* chart = chart_of(area);
  if (!chart || !item) return false;
  clear_all(area);
  Quad_element_info* e = element_of(*chart, item);
  // By now the old selection is gone, even if the item turns out to have no element here.
  if (!e) return false;
  if (is_marked(*e)) return true;
  // The record pairs an item id with its element, the same form unselect_shape uses to take a row
  // out.
  const kernel::Pending_selection record{kernel::Pending_selection::tree_row, item->GetId(), e};
  if (focus_activator.selection &&
      !focus_activator.select_record(record, &chart->container(), flags | kernel::focus_select::activate, tick(area)))
    return false;
  e->draw_flags |= mark;
  return true;
}

bool Xy_selector::unselect_shape(CDrawArea* area, CShape* shape) {
  Time_loc_collection_tool* chart = chart_of(area);
  if (!chart || !shape) return false;
  Quad_element_info* e = element_of(*chart, shape->GetQItem());
  if (!e) return false;
  // A row that is not marked still returns true: the result tells that the shape has a row, not
  // that something changed.
  if (is_marked(*e)) {
    e->draw_flags &= static_cast<std::uint8_t>(~mark);
    focus_activator.unselect_record({kernel::Pending_selection::tree_row, e->info.item->GetId(), e}, tick(area));
  }
  return true;
}

bool Xy_selector::select_all(CDrawArea* area) {
  Time_loc_collection_tool* chart = chart_of(area);
  if (!chart) return false;
  clear_all(area);
  for (const Quad_element_info* seen : chart->elements().elements()) {
    auto* e = const_cast<Quad_element_info*>(seen);
    CShape* shape = e->info.shape;
    // CanBeSelected is asked only of a shape that has a manager; a row without a shape is taken as
    // it is.
    const bool taken = !shape || !shape->GetShapeManager() || shape->CanBeSelected(*area);
    if (!taken || is_marked(*e) || !e->info.item) continue;
    const kernel::Pending_selection record{kernel::Pending_selection::tree_row, e->info.item->GetId(), e};
    // The extend flag asks for each row to join those taken in earlier rounds.
    if (!focus_activator.selection ||
        focus_activator.select_record(record, &chart->container(),
                                      kernel::focus_select::activate | kernel::focus_select::extend, tick(area)))
      e->draw_flags |= mark;
  }
  return true;
}

bool Xy_selector::clear_selection(CDrawArea* area) {
  clear_all(area);
  return true;
}

bool Xy_selector::select_area_item(CDrawArea* area) {
  Time_loc_collection_tool* chart = chart_of(area);
  // An item still waiting for its activation keeps its place; the chart's own item does not
  // displace it.
  if (!chart || !focus_activator.selection || focus_activator.pending_item()) return false;
  qItem* item = chart->chart_item();
  if (!item) return false;
  return focus_activator.select_item(item, &chart->container(), kernel::focus_select::activate, tick(area));
}

bool Xy_selector::delete_selected(CDrawArea* area) {
  Time_loc_collection_tool* chart = chart_of(area);
  // another container's selection is not this chart's to delete
  if (!chart || !focus_activator.is_active_container(&chart->container())) return false;
  CShapeManager* manager = area->GetShapeManager();
  qThread* thread = kernel::current_calling_thread();
  // One undo section spans the whole loop, not one per row.
  kernel::Undo_section undo(thread);
  bool deleted = false;
  for (qItem* item : selected_items()) {
    Quad_element_info* e = element_of(*chart, item);
    if (!e) continue;  // selected, but no row of this chart
    CShape* shape = e->info.shape;
    if (shape && !shape->CanUserDelete()) continue;
    // A shape of this area's manager deletes its own document, and a success skips the Basic call
    // so the row is not deleted twice. No shape, another manager or a false result leads on to
    // "self.delete".
    if (shape && shape->GetShapeManager() == manager) {
      shape->OnEvent(10503, 0, 0);
      if (shape->DeleteDocument()) {
        deleted = true;
        continue;
      }
    }
    // the row's own delete, in Basic
    Viz_interpreter* basic = thread_interpreter();
    if (!basic) continue;
    try {
      Store_vm vm(*basic);
      Store_vm_commander commander(vm);
      commander.execute_ui("self.delete", object_of(*basic, *item), 0, 0);
      deleted = true;
    } catch (const basic_exeption&) {
      // the next row is tried
    }
  }
  // When no row went, the selection and its marks stay as they are.
  if (deleted) clear_all(area);
  return deleted;
}
