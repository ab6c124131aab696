// The grouping criterions of a Gantt presentation: the script-visible
// "GanttGroupingCriterions" object with its list of exceptions.
#pragma once

#include <string>
#include <vector>

#include "platform/zoZE010/h_target.h"

namespace kernel {

class iGantt_grouping_criterions : public h_target {
public:
  static constexpr const char* type_name = "GanttGroupingCriterions";
  // A new criterions object with no exceptions; reference count 0, the
  // caller takes the first reference.
  static iGantt_grouping_criterions* create_default();
  [[nodiscard]] const std::vector<std::string>& exceptions() const noexcept { return m_exceptions; }
  void add_exception(std::string expression) { m_exceptions.push_back(std::move(expression)); }

private:
  iGantt_grouping_criterions() = default;
  std::vector<std::string> m_exceptions;
};

}  // namespace kernel
