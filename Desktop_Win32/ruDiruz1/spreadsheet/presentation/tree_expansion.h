// Whole-tree walks over the groups of a data set: close the open groups (all
// of them, those passing a filter, or those of one level) or open the closed
// ones down to a level. A walk looks only at the groups it reaches: the top
// groups, and the groups of every group that is open when the walk gets to
// it. It marks the groups it changes and tells `record` of each; the caller
// rebuilds the index once (iData_set::apply_collapse_state).
#pragma once

#include <functional>

#include "platform/kernel/tree_data/data_set.h"

namespace tree_expansion {

// Whether a group takes part; an empty filter lets every group pass.
using Group_filter = std::function<bool(int group)>;
// A group the walk opened (true) or closed (false).
using Record = std::function<void(int group, bool open)>;

// Every open group that passes the filter is closed; the groups inside it
// keep their state. Returns the groups changed.
int collapse_all(kernel::iData_set& set, const Group_filter& filter, const Record& record);
// The open groups of level `level` + 1 are closed (0: the top groups).
int collapse_on_level(kernel::iData_set& set, int level, const Record& record);
// Every closed group of a level up to `level` that passes the filter is
// opened, and the walk goes on into it; a group the filter rejects stays
// closed with everything inside. Nothing for a level of 0 or less; a level
// over 63 is 64.
int expand_to_level(kernel::iData_set& set, int level, const Group_filter& filter, const Record& record);

}  // namespace tree_expansion
