// The description tool of the Gantt column: a click in an activity's row adds
// a description to the activity by the repository's Basic operation, dated at
// the clicked time; the Gantt column shows it in the row, centred on the
// row's middle. The whole click is one undo step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "charts/gantt/gantt_tools.h"
#include "platform/vudure/tools.h"

namespace kernel {
class qItem;
}

class Gantt_description_insert_tool : public CInsertFigureTool {
public:
  // What makes the description (self: the row's activity).
  static constexpr const char* default_insert_expression = "self.AddDescription()";

  Gantt_description_insert_tool();
  // Nothing: the Gantt column draws the description once its row knows it.
  std::vector<CShape*> CreateShapes(const Vu_rect& logical) override;

  // The description the last click made, null when it made none.
  [[nodiscard]] kernel::qItem* last_created() const noexcept { return m_created_item; }
  // Why the last click made nothing (empty after a success).
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }

  std::string insert_expression = default_insert_expression;

private:
  kernel::qItem* m_created_item = nullptr;
  std::string m_error;
};
