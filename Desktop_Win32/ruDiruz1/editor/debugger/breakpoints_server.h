// The data server behind the debugger window's breakpoints page: one row a
// breakpoint of the interpreter, in the interpreter's order, counted from 0,
// with the cells "Module" (read only), "Line", "Active" and "Condition". A
// written line moves the breakpoint there (refused for a line below 1 or one
// that already has a breakpoint of the module), a written "Active" switches
// it, a written condition is the expression it stops on ("" always stops; a
// condition that does not compile is refused with the compiler's message).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/kernel/binding/fit_client.h"

class CPagesSet;
class Viz_interpreter;

class CFitBasicModuleBreakpointsServer final : public CFitServer {
public:
  static constexpr std::uint32_t class_id = 0xF005F;
  // The data ids of the page's columns.
  static constexpr std::int32_t module_id = 115000, line_id = 115300, active_id = 115301, condition_id = 115302;

  explicit CFitBasicModuleBreakpointsServer(Viz_interpreter* interpreter = nullptr)
      : CFitServer(1, -1, 0, 0, 0), m_interpreter(interpreter) {}

  void SetInterpreter(Viz_interpreter* interpreter) noexcept { m_interpreter = interpreter; }
  [[nodiscard]] std::uint32_t GetClassId() const noexcept { return class_id; }
  [[nodiscard]] std::int32_t GetObjectId() const noexcept { return 1; }

  [[nodiscard]] int GetPropertiesCount() const;
  // The row's identifier: the row itself.
  [[nodiscard]] int GetProperty(int row) const noexcept { return row; }
  // Enabled and read-only state of a column; false for an id of no column.
  bool GetDataInfo(CFitDataInfo& info, std::int32_t data_id) const;
  // A cell: the module and the condition as text, the line as a number,
  // "Active" as 1 or 0. False for a row or an id out of range.
  bool GetVData(int row, std::int32_t data_id, variant& out) const;
  // False, with the reason in `error`, for a cell that takes no value.
  bool SetVData(int row, std::int32_t data_id, const variant& value, std::string& error);

  // The grid's Delete and double click, with the focused row. False for a
  // row out of range.
  bool RemoveBreakpoint(int row);
  bool GoToBreakpoint(int row);
  // Shows a breakpoint's line (1-based); asked by GoToBreakpoint.
  std::function<void(const std::string& module, int line)> go_to;

  // The breakpoints changed elsewhere (the editor's margin, a document's
  // notification of the kernel): the page reads its rows again.
  void MarkChanged() noexcept { ++m_changes; }
  void OnKernelNotification(const std::string& text, long, long, long, long) { MarkChanged(); }
  [[nodiscard]] std::uint64_t changes() const noexcept { return m_changes; }

  // The page the server is shown on: the breakpoints page.
  static constexpr std::int32_t breakpoints_page_id = -33;
  // The page request (page_request_command, with or without its lowest bit)
  // adds the breakpoints page over this server, with two empty texts, to the
  // requester's set and answers 1; any other command, or no requester,
  // answers 0 and leaves the requester as it was.
  int HandleCommand(std::uint32_t command, long, CPagesSet* requester, variant* result, CFitStamp* stamp);

  // The breakpoints page owns its server: a page set's reference dropped
  // leaves it alive.
  void last_reference_removed() override {}

private:
  Viz_interpreter* m_interpreter = nullptr;
  std::uint64_t m_changes = 0;
};
