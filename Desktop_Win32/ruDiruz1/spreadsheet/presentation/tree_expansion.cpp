/*
 * Walks the group tree of a data set depth first and marks groups closed or open. The three entry
 * points differ only in which groups they pick, and the visitor each hands to walk_groups decides
 * whether the walk goes deeper. Changes go straight into the set's collapse marks, so what the
 * walk marks also steers how far it reaches.
 */
#include "spreadsheet/presentation/tree_expansion.h"

#include <algorithm>
#include <vector>

namespace tree_expansion {

namespace {

constexpr int deepest_level = 64;

// Visits the reachable groups in row order; `visit` answers whether the walk
// goes into the group's own groups.
template <class Visit>
void walk_groups(const kernel::iData_set& set, Visit&& visit) {
  const auto& groups = set.groups();
  std::vector<int> stack;
  // Pushed in reverse so that the lowest index is popped first; the children are pushed the same
  // way, which gives row order.
  for (std::size_t g = groups.size(); g-- > 0;)
    if (!groups[g].removed && groups[g].parent < 0) stack.push_back(static_cast<int>(g));
  while (!stack.empty()) {
    const int g = stack.back();
    stack.pop_back();
    const kernel::Group_record& r = groups[static_cast<std::size_t>(g)];
    // A removed group takes its whole subtree out of the walk.
    if (r.removed || !visit(g, r)) continue;
    for (auto it = r.children.rbegin(); it != r.children.rend(); ++it) stack.push_back(*it);
  }
}

bool passes(const Group_filter& filter, int group) { return !filter || filter(group); }

int collapse_where(kernel::iData_set& set, const std::function<bool(int, const kernel::Group_record&)>& wanted,
                   const Record& record) {
  int changed = 0;
  walk_groups(set, [&](int g, const kernel::Group_record& r) {
    if (set.is_collapsed(g)) return false;  // its groups are not shown
    if (!wanted(g, r)) return true;
    set.set_collapsed(g, true);
    if (record) record(g, false);
    ++changed;
    return false;
  });
  return changed;
}

}  // namespace

int collapse_all(kernel::iData_set& set, const Group_filter& filter, const Record& record) {
  return collapse_where(set, [&](int g, const kernel::Group_record&) { return passes(filter, g); }, record);
}

// A level of 2 closes the open groups whose own level is 3, provided the groups above them are
// open.
int collapse_on_level(kernel::iData_set& set, int level, const Record& record) {
  return collapse_where(set, [&](int, const kernel::Group_record& r) { return r.level == level + 1; }, record);
}

int expand_to_level(kernel::iData_set& set, int level, const Group_filter& filter, const Record& record) {
  if (level <= 0) return 0;
  level = std::min(level, deepest_level);
  int changed = 0;
  walk_groups(set, [&](int g, const kernel::Group_record& r) {
    if (r.level > level) return false;
    if (set.is_collapsed(g)) {
      // The filter is asked about closed groups only; a group already open is entered without it.
      if (!passes(filter, g)) return false;
      set.set_collapsed(g, false);
      ++changed;
    }
    // Groups that were open already are recorded too, so there can be more records than the count
    // returned.
    if (record) record(g, true);
    return true;
  });
  return changed;
}

}  // namespace tree_expansion
