#include "platform/kernel/presentation/gantt_grouping_criterions.h"

namespace kernel {

iGantt_grouping_criterions* iGantt_grouping_criterions::create_default() { return new iGantt_grouping_criterions; }

}  // namespace kernel
