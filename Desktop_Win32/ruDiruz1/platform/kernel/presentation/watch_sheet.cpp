/*
 * Shows one of the session's watch lists and turns edits and the Delete key into changes of that
 * list. The session holds the watches, and the sheet keeps only a copy of their text in its cells.
 * Each change made here goes to the session first, then through changed(), which refills the rows
 * and tells the listener. Cell events count rows from 1, so row y stands for watch y - 1, and the
 * row after the last watch is the blank one.
 */
#include "platform/kernel/presentation/watch_sheet.h"

#include <string>

namespace kernel {

namespace {

constexpr int delete_key = 0x2E;

std::string text_of(const variant& value) { return std::string(Var2String(value).view()); }

// Blanks around an expression mean nothing.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

Watch_sheet::Watch_sheet(Basic_debug_session& session, std::size_t list) : m_session(session), m_list(list) {
  add_column("Expression", "Expression", 4000, sheet_kind_text, 0);
  add_column("Value", "Value", 9000, sheet_kind_text, 0);
  GetColumnAttribs(value_column, true)->SetReadOnly(true);
  fill();
}

void Watch_sheet::fill() {
  const auto& watches = m_session.watches(m_list);
  clear_rows();
  // One row more than there are watches: three watches give four rows, and an empty list still has
  // its blank row.
  insert_rows(0, static_cast<int>(watches.size()) + 1);
  for (std::size_t i = 0; i < watches.size(); ++i) {
    const int row = static_cast<int>(i);
    set_cell(row, expression_column - 1, variant(watches[i].expression.c_str()));
    set_cell(row, value_column - 1, variant(watches[i].value.c_str()));
  }
  // The focus and the selection stay on the watches and the blank row.
  SetActiveRange(1, 1, value_column, row_count());
  // A row's colour is set each time: the rows are the same places after a fill.
  for (int y = 1; y <= row_count(); ++y) {
    // The blank row has no watch behind it, so the bounds test must come before the list is
    // indexed.
    const bool failed = y <= static_cast<int>(watches.size()) && watches[static_cast<std::size_t>(y - 1)].failed;
    GetCellAttribs(value_column, y, true)->SetFontColor(failed ? failed_colour : 0u);
  }
}

int Watch_sheet::OnStopEdit(int x, int y, const variant& value) {
  if (x != expression_column || y < 1 || y > row_count()) return 0;
  const std::string expression = trimmed(text_of(value));
  const auto index = static_cast<std::size_t>(y - 1);
  // An index past the last watch is the blank row: with three watches, y = 4 gives index 3, which
  // adds a watch.
  if (index >= m_session.watches(m_list).size()) {
    if (expression.empty()) {
      fill();  // nothing typed into the blank row
      return 1;
    }
    m_session.add_watch(expression, m_list);
  } else if (expression.empty()) {
    m_session.remove_watch(index, m_list);
  } else {
    m_session.edit_watch(index, expression, m_list);
  }
  changed();
  return 1;
}

int Watch_sheet::OnKeyDown(int, int y, int key, int mods) {
  if (key != delete_key || mods != 0 || y < 1) return 0;
  // On the blank row the index equals the list's size; when the session answers false, the key
  // counts as not handled.
  if (!m_session.remove_watch(static_cast<std::size_t>(y - 1), m_list)) return 0;
  changed();
  return 1;
}

void Watch_sheet::changed() {
  // Filled before the callback, so that a listener finds the sheet in step with the session.
  fill();
  if (on_changed) on_changed();
}

}  // namespace kernel
