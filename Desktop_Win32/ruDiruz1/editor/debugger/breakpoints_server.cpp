/*
 * Answers the breakpoints page straight from the interpreter's own list and turns its writes into
 * calls on the interpreter's runtime. No copy of the rows is kept: a row is just an index into the
 * current list, so it holds only until the list changes. Methods that change the list therefore
 * copy what they need of a breakpoint first. Writes and removals that go through raise a change
 * counter, by which a reader can tell that its rows are out of date.
 */
#include "editor/debugger/breakpoints_server.h"

#include <algorithm>
#include <exception>

#include "platform/kernel/basic/store_vm.h"
#include "platform/vqprp/pages_set.h"

namespace {

// The result points into the runtime's list, so it must not be used after a call that adds or
// removes breakpoints. Negative rows are refused before the cast, which would turn them into huge
// indexes.
const Basic_breakpoint* breakpoint_at(Viz_interpreter* vi, int row) {
  if (!vi || row < 0) return nullptr;
  const auto& all = vi->runtime().breakpoints();
  return static_cast<std::size_t>(row) < all.size() ? &all[static_cast<std::size_t>(row)] : nullptr;
}

std::string text_of(const variant& value) { return std::string(Var2String(value).view()); }

// Text must be a number to its end: "12" gives 12, while for "12a" stol stops after 2 of 3
// characters and the answer is false. Empty or overflowing text makes stol throw, which is false
// as well. `out` may have been written even then, so look at it only after true.
bool number_of(const variant& value, long& out) {
  try {
    if (const vq_string* s = value.GetString()) {
      const std::string t(s->view());
      std::size_t used = 0;
      out = std::stol(t, &used);
      return used == t.size();
    }
    out = value.to_long();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

int CFitBasicModuleBreakpointsServer::GetPropertiesCount() const {
  return m_interpreter ? static_cast<int>(m_interpreter->runtime().breakpoints().size()) : 0;
}

bool CFitBasicModuleBreakpointsServer::GetDataInfo(CFitDataInfo& info, std::int32_t data_id) const {
  switch (data_id) {
    case module_id:
      info.SetEnabled(false);
      info.SetReadOnly(true);
      return true;
    case line_id:
    case active_id:
    case condition_id:
      info.SetEnabled(true);
      info.SetReadOnly(false);
      return true;
    default:
      return false;
  }
}

bool CFitBasicModuleBreakpointsServer::GetVData(int row, std::int32_t data_id, variant& out) const {
  const Basic_breakpoint* b = breakpoint_at(m_interpreter, row);
  if (!b) return false;
  switch (data_id) {
    case module_id: out = variant(b->module.c_str()); return true;
    case line_id: out = variant(static_cast<std::int32_t>(b->line)); return true;
    case active_id: out = variant(static_cast<std::int32_t>(b->active ? 1 : 0)); return true;
    case condition_id: out = variant(b->condition.c_str()); return true;
    default: return false;
  }
}

bool CFitBasicModuleBreakpointsServer::SetVData(int row, std::int32_t data_id, const variant& value,
                                                std::string& error) {
  const Basic_breakpoint* found = breakpoint_at(m_interpreter, row);
  if (!found) {
    error = "There is no such breakpoint.";
    return false;
  }
  // A copy, because the runtime calls below change the list that `found` points into.
  const Basic_breakpoint b = *found;
  Basic_runtime& runtime = m_interpreter->runtime();
  switch (data_id) {
    case line_id: {
      long line = 0;
      if (!number_of(value, line) || line < 1 || line > 1'000'000) {
        error = "A line number from 1 is expected.";
        return false;
      }
      // Must come before the search for duplicates, where the breakpoint would otherwise meet
      // itself and be refused. Nothing changes, so the counter stays.
      if (line == b.line) return true;
      if (std::any_of(runtime.breakpoints().begin(), runtime.breakpoints().end(),
                      [&](const Basic_breakpoint& o) { return o.line == line && basic_names_equal(o.module, b.module); })) {
        error = "Line " + std::to_string(line) + " of " + b.module + " has a breakpoint already.";
        return false;
      }
      // A move is a removal and a new breakpoint that takes over the active state and the
      // condition. The module and old line come from the copy, which outlives the removal.
      runtime.remove_breakpoint(b.module, b.line);
      runtime.set_breakpoint(b.module, static_cast<int>(line), b.active);
      if (!b.condition.empty()) runtime.set_breakpoint_condition(b.module, static_cast<int>(line), b.condition);
      MarkChanged();
      return true;
    }
    case active_id: {
      long on = 0;
      if (!number_of(value, on)) {
        error = "Active takes 1 or 0.";
        return false;
      }
      // Any number but 0 switches it on, so 5 counts as 1.
      runtime.set_breakpoint(b.module, b.line, on != 0);
      MarkChanged();
      return true;
    }
    case condition_id:
      try {
        // A refused condition arrives as an exception. Its message becomes the error text, and the
        // counter is not raised.
        runtime.set_breakpoint_condition(b.module, b.line, text_of(value));
      } catch (const std::exception& e) {
        error = e.what();
        return false;
      }
      MarkChanged();
      return true;
    default:
      error = "The module of a breakpoint is not changed here.";
      return false;
  }
}

bool CFitBasicModuleBreakpointsServer::RemoveBreakpoint(int row) {
  const Basic_breakpoint* b = breakpoint_at(m_interpreter, row);
  if (!b) return false;
  // Name and line are copied out, since `b` points into the list that the removal changes.
  const std::string module = b->module;
  const int line = b->line;
  m_interpreter->runtime().remove_breakpoint(module, line);
  MarkChanged();
  return true;
}

bool CFitBasicModuleBreakpointsServer::GoToBreakpoint(int row) {
  const Basic_breakpoint* b = breakpoint_at(m_interpreter, row);
  if (!b) return false;
  // Copied before the call, so that the handler may change the breakpoints. The answer is true for
  // an existing row even when no handler is set.
  const std::string module = b->module;
  const int line = b->line;
  if (go_to) go_to(module, line);
  return true;
}

int CFitBasicModuleBreakpointsServer::HandleCommand(std::uint32_t command, long, CPagesSet* requester, variant*,
                                                    CFitStamp*) {
  if ((command & ~1u) != page_request_command || !requester) return 0;
  requester->AddPageExt(MakePageIdentifier(0, breakpoints_page_id), this, std::string(), std::string(), std::string(),
                        nullptr, 0, 0, 0, 0);
  return 1;
}
