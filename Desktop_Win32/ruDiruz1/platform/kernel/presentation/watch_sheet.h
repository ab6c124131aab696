// The debugger's watch list as a kernel sheet: a row a watch, its expression
// and its value at the stop (a watch that could not be valued shows why, in
// red), then one blank row. An expression typed into the blank row adds a
// watch, typed over a watch's expression changes it, and an emptied
// expression or Delete on a watch's row removes it; the list is valued
// again at once. The value column is read only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/kernel/basic/basic_debug_session.h"
#include "platform/kernel/presentation/table_spreadsheet.h"

namespace kernel {

class Watch_sheet final : public iTable_spreadsheet {
public:
  enum : int { expression_column = 1, value_column = 2 };
  static constexpr std::uint32_t failed_colour = 0x0000C0;

  // Over one of the session's watch lists.
  explicit Watch_sheet(Basic_debug_session& session, std::size_t list = 0);

  // The rows again from the session's watches.
  void fill();
  // Called after an edit or Delete changed the list (the sheet is filled).
  std::function<void()> on_changed;

  int OnStopEdit(int x, int y, const variant& value) override;
  int OnKeyDown(int x, int y, int key, int mods) override;

private:
  void changed();
  Basic_debug_session& m_session;
  std::size_t m_list;
};

}  // namespace kernel
