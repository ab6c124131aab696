/*
 * Keeps five debugger sheets filled from one debug session and publishes each through a runtime
 * variable that holds its handle. Edits in a watch list and a newly chosen stack frame both end in
 * Debug_sheets::changed, which refills all the sheets and then tells the owner. The session holds
 * the chosen frame, so it has to be updated before a refill. Handles are recorded when published
 * and let go in the destructor.
 */
#include "platform/kernel/presentation/debug_sheets.h"

#include "platform/kernel/presentation/sheet_handles.h"

namespace kernel {

namespace {

// Rebuilds the sheet from nothing. fill_row gets rows counted from 0, as set_cell takes them,
// while the active range counts from 1; with no rows the range is not set at all.
void fill_rows(iTable_spreadsheet& sheet, std::size_t rows, const std::function<void(int row)>& fill_row) {
  sheet.clear_rows();
  sheet.insert_rows(0, static_cast<int>(rows));
  for (std::size_t i = 0; i < rows; ++i) fill_row(static_cast<int>(i));
  if (rows > 0) sheet.SetActiveRange(1, 1, sheet.column_count(), static_cast<int>(rows));
}

}  // namespace

Names_sheet::Names_sheet() {
  add_column("Name", "Name", 3000, sheet_kind_text, 0);
  add_column("Value", "Value", 9000, sheet_kind_text, 0);
  // Column attributes are addressed from 1, unlike the cells, which fill() writes at columns 0 and
  // 1.
  for (int x = 1; x <= column_count(); ++x) GetColumnAttribs(x, true)->SetReadOnly(true);
}

void Names_sheet::fill(const std::vector<std::pair<std::string, std::string>>& rows) {
  fill_rows(*this, rows.size(), [&](int row) {
    const auto& [name, value] = rows[static_cast<std::size_t>(row)];
    set_cell(row, 0, variant(name.c_str()));
    set_cell(row, 1, variant(value.c_str()));
  });
}

Call_stack_sheet::Call_stack_sheet(Basic_debug_session& session) : m_session(session) {
  add_column("Procedure", "Procedure", 4000, sheet_kind_text, 0);
  add_column("Module", "Module", 3000, sheet_kind_text, 0);
  add_column("Line", "Line", 1300, sheet_kind_text, 0);
  for (int x = 1; x <= column_count(); ++x) GetColumnAttribs(x, true)->SetReadOnly(true);
}

void Call_stack_sheet::fill() {
  const auto& stack = m_session.call_stack();
  fill_rows(*this, stack.size(), [&](int row) {
    const Debug_stack_entry& e = stack[static_cast<std::size_t>(row)];
    set_cell(row, 0, variant(e.procedure.c_str()));
    set_cell(row, 1, variant(e.module.c_str()));
    set_cell(row, 2, variant(static_cast<std::int32_t>(e.line)));
  });
  if (stack.empty()) return;
  // the focus on the chosen frame's row
  const int y = static_cast<int>(m_session.selected_frame()) + 1;
  SetSelectedArea(1, y, 1, y, 0);
  SetSelectionFocusedPoint(1, y, 0);
  SetCursorPos(0, y - 1);
}

int Call_stack_sheet::OnSelectAction(int, int y) {
  // The frame already chosen is ignored. Choosing one refills this sheet, which sets the selection
  // again, so a repeated notice for the same row ends here instead of starting another refill.
  if (y < 1 || static_cast<std::size_t>(y - 1) == m_session.selected_frame()) return 0;
  // The session must switch first, because the callback refills the sheets from its selected
  // frame.
  if (!m_session.select_frame(static_cast<std::size_t>(y - 1))) return 0;
  if (on_frame_chosen) on_frame_chosen();
  return 1;
}

// The callbacks are set and the handles published before the first fill, so the variables already
// number the sheets when the rows arrive.
Debug_sheets::Debug_sheets(Basic_debug_session& session, Basic_runtime& runtime)
    : m_session(session),
      m_runtime(runtime),
      m_first(std::make_shared<Watch_sheet>(session, 0)),
      m_second(std::make_shared<Watch_sheet>(session, 1)),
      m_globals(std::make_shared<Names_sheet>()),
      m_context(std::make_shared<Names_sheet>()),
      m_stack(std::make_shared<Call_stack_sheet>(session)) {
  m_first->on_changed = [this] { changed(); };
  m_second->on_changed = [this] { changed(); };
  m_stack->on_frame_chosen = [this] { changed(); };
  publish(debug_sheet_names::auto_watch, m_first);
  publish(debug_sheet_names::global_watch, m_globals);
  publish(debug_sheet_names::context_watch, m_context);
  publish(debug_sheet_names::second_watch, m_second);
  publish(debug_sheet_names::call_stack, m_stack);
  fill();
}

Debug_sheets::~Debug_sheets() {
  for (const auto& [name, handle] : m_published) {
    // a variable Basic has given another value since is left to it
    const basic_value* v = m_runtime.variable(name);
    // Only a variable that still holds this handle is removed; the handle itself is let go either
    // way.
    if (v && v->is_numeric() && v->to_int() == handle) m_runtime.remove_variable(name);
    let_go_sheet(handle);
  }
}

void Debug_sheets::publish(std::string_view variable, const std::shared_ptr<iSpreadsheet>& sheet) {
  const std::int32_t handle = hand_out_sheet(sheet);
  // Handle 0 means none was given: the variable is not set and the destructor has nothing to undo
  // for it.
  if (!handle) return;
  m_published.emplace_back(std::string(variable), handle);
  m_runtime.set_variable(variable, basic_value::from_int(handle));
}

void Debug_sheets::fill() {
  m_first->fill();
  m_second->fill();
  m_globals->fill(m_session.module_variables());
  // A copy, so that "self" can be put in front without touching the session's own list; an empty
  // self text adds no row.
  auto context = m_session.locals();
  if (std::string self = m_session.self_text(); !self.empty()) context.insert(context.begin(), {"self", self});
  m_context->fill(context);
  m_stack->fill();
}

void Debug_sheets::changed() {
  fill();
  if (on_changed) on_changed();
}

// The variable is looked up on each call, so a number assigned to it since is followed. A missing
// or non-numeric variable gives null.
std::shared_ptr<iSpreadsheet> Debug_sheets::sheet_of(Basic_runtime& runtime, std::string_view variable) {
  const basic_value* v = runtime.variable(variable);
  if (!v || !v->is_numeric()) return nullptr;
  return find_sheet(static_cast<std::int32_t>(v->to_int()));
}

}  // namespace kernel
