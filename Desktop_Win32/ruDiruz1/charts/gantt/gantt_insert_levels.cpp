// The insert tool's walk down from a row it reached to an activity row.
#include "charts/gantt/gantt_insert_tool.h"
#include "charts/gantt/gantt_level_walk.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/tree_data/data_set.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/row_presenter.h"

namespace {

// Rows holding the set's items are of kind 1; the first level's others take
// the kind its information gives.
Gantt_level_row level_row(const kernel::Tree_data_item& t, const kernel::Subcollection_info* info) {
  Gantt_level_row row;
  row.flags = t.flags;
  row.level = t.level;
  // A deleted item counts as no item, so the row gets an empty type name and can't be of kind 1.
  row.has_item = t.item && !t.item->is_deleted();
  if (row.has_item) row.type_name = t.item->GetType().GetName();
  // A group entry is not of kind 1 even when it holds an item. With information of kind 6, a group
  // entry at level 1 gets 6 and one at level 2 gets 0.
  row.kind = !t.is_group_entry() && row.has_item ? 1 : t.level == 1 && info ? info->kind : 0;
  return row;
}

}  // namespace

bool Gantt_insert_activity_tool::is_activity_row(const kernel::Tree_data_item& row,
                                                 const kernel::Subcollection_info* info) {
  return gantt_is_activity_row(level_row(row, info));
}

kernel::qItem* Gantt_insert_activity_tool::ensure_activity_row(iRow_presenter& presenter,
                                                               const kernel::Index_cursor& entry,
                                                               const std::string& add_task,
                                                               const kernel::Subcollection_info* info) {
  return make_levels(presenter, entry, add_task, info, false, nullptr);
}

// Unlike ensure_activity_row, this walk passes adding as true and can fall back on the server's
// item as self.
kernel::qItem* Gantt_insert_activity_tool::add_activity_in_group(iRow_presenter& presenter,
                                                                 const kernel::Index_cursor& entry,
                                                                 const std::string& add_task,
                                                                 const kernel::Subcollection_info* info,
                                                                 kernel::qItem* server) {
  return make_levels(presenter, entry, add_task, info, true, server);
}

// A group is empty when the entry after it is missing or not deeper: a level 2 group followed by
// level 2 or 1 is hidden, followed by level 3 it stays. The step is taken on a copy, so the
// caller's cursor doesn't move.
bool Gantt_insert_activity_tool::hidden_by_group_display(const kernel::Index_cursor& entry) const {
  const kernel::Tree_data_item* row = entry.item();
  if (!(m_group_value & Group_display_options::hide_empty_groups) || !row || !row->is_group_entry()) return false;
  kernel::Index_cursor after = entry;
  return !after.step_next(after) || !after.item() || after.item()->level <= row->level;
}

// Each pass makes at most one item and goes on from that item's own entry, until gantt_level_step
// finds the row reached to be done. Items made before a failure stay listed in m_created_levels
// although the result is null.
kernel::qItem* Gantt_insert_activity_tool::make_levels(iRow_presenter& presenter, const kernel::Index_cursor& entry,
                                                       const std::string& add_task,
                                                       const kernel::Subcollection_info* info, bool adding,
                                                       kernel::qItem* server) {
  if (server && server->is_deleted()) server = nullptr;
  kernel::Index_cursor at = entry;
  // The finished row is recognised only at the start of a pass, so a successful walk makes at most
  // most_levels - 1 items.
  for (int depth = 0; depth < most_levels; ++depth) {
    if (!at.item()) return nullptr;
    const kernel::Tree_data_item row = *at.item();
    // the next entry, rows on their way out passed over
    kernel::Index_cursor next = at;
    bool has_next = next.step_next(next);
    while (has_next && ((next.item()->flags & kernel::tree_flags::removed) || hidden_by_group_display(next)))
      has_next = next.step_next(next);
    const kernel::Tree_data_item child = has_next ? *next.item() : kernel::Tree_data_item{};
    const Gantt_level_row here = level_row(row, info), below = level_row(child, info);
    const Gantt_level_step step = gantt_level_step(here, has_next ? &below : nullptr, adding, depth == 0);
    // The next entry may be a sibling or belong further up; only a greater level puts it below
    // this row.
    const bool deeper = has_next && below.level > here.level;
    kernel::qItem* made = nullptr;
    switch (step.make) {
      case gantt_level::done:
        return row.item;
      case gantt_level::after_child:
        m_self = step.self_is_child ? child.item : row.item;
        // False inserts beside the given entry, true under it, so the new item lands on the
        // child's level here.
        made = presenter.insert_item_at_entry(next, add_task, m_self, false);
        break;
      case gantt_level::sub_item:
        m_self = row.item;
        made = presenter.insert_item_at_entry(at, add_task, m_self, true);
        break;
      default:
        // neither the row nor its first child has an item: the draw area's own
        if (!adding || !server) return nullptr;
        m_self = server;
        // With the row at level 1, a next entry at level 2 gets the new item beside it; a next
        // entry at level 1, or none, puts it under the row itself.
        made = deeper ? presenter.insert_item_at_entry(next, add_task, m_self, false)
                      : presenter.insert_item_at_entry(at, add_task, m_self, true);
        break;
    }
    if (!made || made->is_deleted()) return nullptr;
    m_created_levels.push_back(made);
    // The insertion changes the rows, so the new item's entry is looked up afresh; without one the
    // walk can't continue.
    if (!presenter.find_item_entry(*made, at)) return nullptr;
  }
  return nullptr;
}
