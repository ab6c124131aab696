// A text edit of an auto-stop cell carried to the cell above, below, before
// or after it; the edit resumed after a command and after the focus comes
// back.
#include <algorithm>

#include "spreadsheet/grid/win/spreadsheet_grid.h"

using kernel::iSpreadsheet;
using kernel::iSpreadsheet_attr_data;

namespace {

bool follow_up_allowed(const iSpreadsheet_attr_data& a, bool disabled) {
  return !disabled && a.IsAutoStartEditOn() && !a.IsReadOnly() && !a.IsCollapsed() &&
         (a.GetCellKind() == kernel::sheet_kind_text || a.GetCellKind() == kernel::sheet_kind_date);
}

}  // namespace

bool CSpreadsheetGrid::follow_up_to(int column, int row, int caret_mode, int caret_x) {
  const iSpreadsheet_attr_data a = merged(column, row);
  if (!follow_up_allowed(a, m_disabled) || column < 1 || row < 1) return false;
  m_next_edit_column = column;
  m_next_edit_row = row;
  m_next_edit_caret_mode = caret_mode;
  m_next_edit_caret_x = caret_x;
  m_next_edit_caret_y = -1;
  return true;
}

void CSpreadsheetGrid::carry_focus(int column, int row, bool full_repaint) {
  iSpreadsheet* s = GetSpreadsheet();
  const int old_x = s->GetSelectionFocusedX(0), old_y = s->GetSelectionFocusedY(0);
  SetFocusCell(column, row);
  CollapseSelection();
  const int x = s->GetSelectionFocusedX(0), y = s->GetSelectionFocusedY(0);
  // the target comes into view, with or without an edit there
  if (sheet_grid::ensure_cell_visible(*s, m_view, x, y)) full_repaint = true;
  if (x != old_x || y != old_y) {
    s->SetCursorPos(x - 1, y - 1);
    s->dispatch(x, y, [&](kernel::iSpreadsheet_cell& c) { return c.OnPreSelectAction(*s, x, y); },
                [&] { return s->OnPreSelectAction(x, y); });
    start_focus_timer(400);
  }
  // the edit ends, and the follow-up starts, when the message comes
  ::PostMessageA(m_hWnd, WM_USER + 1, 0, 0);
  update_scroll_bars();
  if (full_repaint)
    refresh_view();
  else
    RepaintCells({std::min(x, old_x), std::min(y, old_y), std::max(x, old_x) + 1, std::max(y, old_y) + 1});
}

bool CSpreadsheetGrid::EditCellAbove(int rows, int caret_x, int offset_px, bool by_page) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s || m_edit_state != edit_text || !merged(m_edit_column, m_edit_row).IsAutoStopEditOn()) return false;
  const int ec = m_edit_column, er = m_edit_row, t = s->GetActiveRangeTop();
  int d = er;
  if (by_page) {
    int space = m_view.client_height - offset_px;
    for (int y = er; space > 0 && y > t && er - y < sheet_grid::max_walk;) {
      const int h = sheet_grid::row_height(*s, --y, true);
      space -= h;
      if (h > 0) d = y;
      if (space < 1) break;
    }
  } else {
    d = std::max(er - std::max(rows, 1), t);
    while (d > t && sheet_grid::row_height(*s, d, true) == 0) --d;
    if (sheet_grid::row_height(*s, d, true) == 0) return false;
  }
  if (d == er || d < 1) return false;
  follow_up_to(ec, d, caret_end, caret_x);
  carry_focus(s->GetSelectionFocusedX(0), d, d < m_view.first_visible_row);
  return true;
}

bool CSpreadsheetGrid::EditCellBelow(int rows, int caret_x, int offset_px, bool by_page) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s || m_edit_state != edit_text || !merged(m_edit_column, m_edit_row).IsAutoStopEditOn()) return false;
  const int ec = m_edit_column, er = m_edit_row, b = s->GetActiveRangeBottom();
  int d = er;
  if (by_page) {
    RECT editor{};
    if (editor_window()) ::GetWindowRect(editor_window(), &editor);
    int space = m_view.client_height - (editor.bottom - editor.top) + offset_px;
    for (int y = er; space > 0 && y < b && y - er < sheet_grid::max_walk;) {
      const int h = sheet_grid::row_height(*s, ++y, false);
      space -= h;
      if (h > 0) d = y;
      if (space < 1) break;
    }
  } else {
    const long long wanted = static_cast<long long>(er) + std::max(rows, 1);
    d = static_cast<int>(b == INT_MAX ? std::min<long long>(wanted, INT_MAX) : std::min<long long>(wanted, b));
    for (int walked = 0; d < b && sheet_grid::row_height(*s, d, false) == 0 && walked < sheet_grid::max_walk; ++walked)
      ++d;
    if (sheet_grid::row_height(*s, d, false) == 0) return false;
  }
  if (d == er) return false;
  follow_up_to(ec, d, caret_start, caret_x);
  carry_focus(s->GetSelectionFocusedX(0), d, false);
  return true;
}

bool CSpreadsheetGrid::EditPreviousCell() {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s || m_edit_state != edit_text || !merged(m_edit_column, m_edit_row).IsAutoStopEditOn()) return false;
  int l, t, r, b;
  s->GetActiveRange(l, t, r, b);
  const int ec = m_edit_column, er = m_edit_row;
  auto showable_left_of = [&](int from) {
    for (int x = from, walked = 0; x >= std::max(l, 1) && walked < sheet_grid::max_walk; --x, ++walked)
      if (sheet_grid::column_width(*s, x) > 0) return x;
    return 0;
  };
  int column = showable_left_of(ec - 1), row = er;
  if (column == 0) {
    // wraps to the end of the row above, when the range has an end
    if (er <= t || r == INT_MAX) return false;
    column = showable_left_of(r);
    row = er - 1;
    if (column == 0) return false;
  }
  while (row > t && sheet_grid::row_height(*s, row, true) == 0) --row;
  if (sheet_grid::row_height(*s, row, true) == 0) return false;
  if (column == ec && row == er) return false;
  follow_up_to(column, row, caret_end, -1);
  carry_focus(column, row, row < m_view.first_visible_row);
  return true;
}

bool CSpreadsheetGrid::EditNextCell() {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s || m_edit_state != edit_text || !merged(m_edit_column, m_edit_row).IsAutoStopEditOn()) return false;
  int l, t, r, b;
  s->GetActiveRange(l, t, r, b);
  const int ec = m_edit_column, er = m_edit_row;
  auto showable_right_of = [&](int from) {
    for (int x = std::max(from, 1), walked = 0; x <= r && walked < sheet_grid::max_walk; ++x, ++walked)
      if (sheet_grid::column_width(*s, x) > 0) return x;
    return 0;
  };
  int column = ec < r ? showable_right_of(ec + 1) : 0, row = er;
  if (column == 0) {
    // wraps to the start of the next row
    if (er >= b) return false;
    column = showable_right_of(l);
    row = er + 1;
    if (column == 0) return false;
  }
  for (int walked = 0; row < b && sheet_grid::row_height(*s, row, false) == 0 && walked < sheet_grid::max_walk; ++walked)
    ++row;
  if (sheet_grid::row_height(*s, row, false) == 0) return false;
  if (column == ec && row == er) return false;
  follow_up_to(column, row, caret_start, -1);
  carry_focus(column, row, false);
  return true;
}

int CSpreadsheetGrid::ScrollRowsWithEditor(int pixels) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s || pixels == 0) return 0;
  const int first = m_view.first_visible_row, offset = m_view.row_pixel_offset;
  sheet_grid::scroll_by_pixels_vert(*s, m_view, pixels, true);
  // how far the rows moved: the rows passed, less the offsets
  long long moved = static_cast<long long>(m_view.row_pixel_offset) - offset;
  for (int y = std::min(first, m_view.first_visible_row), walked = 0;
       y < std::max(first, m_view.first_visible_row) && walked < sheet_grid::max_walk; ++y, ++walked)
    moved += (m_view.first_visible_row > first ? 1 : -1) * sheet_grid::row_height(*s, y, false);
  const int delta = static_cast<int>(std::clamp<long long>(moved, -sheet_grid::max_cell_pixels * 64LL,
                                                           sheet_grid::max_cell_pixels * 64LL));
  if (delta == 0) return 0;
  if (HWND editor = editor_window(); editor && m_edit_state == edit_text) {
    RECT r{};
    ::GetWindowRect(editor, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::SetWindowPos(editor, nullptr, r.left, r.top - delta, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  update_scroll_bars();
  refresh_view();
  return delta;
}

CSpreadsheetGrid* CSpreadsheetGrid::FlushCellEdit() {
  auto* grid = dynamic_cast<CSpreadsheetGrid*>(sheet_grid::editing_grid);
  if (!grid) return nullptr;
  grid->CommitAndResumeEdit();
  return grid;
}

bool CSpreadsheetGrid::CommitAndResumeEdit() {
  if (m_edit_state != edit_text || !editor_window()) return false;
  EndCellEdit(false);
  if (m_edit_state == edit_text) return false;  // refused: the editor stays as it was
  const int x = m_last_edit_column, y = m_last_edit_row;
  const iSpreadsheet_attr_data a = merged(x, y);
  if (!is_live_and_visible() || !a.IsAutoStartEditOn() || a.IsReadOnly()) return true;
  m_last_edit_column = m_last_edit_row = 0;
  begin_edit_with_caret(x, y, caret_at, m_last_edit_caret);
  return true;
}

void CSpreadsheetGrid::RememberEditOnFocusLoss() {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s || m_disabled) return;
  const int x = s->GetSelectionFocusedX(0), y = s->GetSelectionFocusedY(0);
  const iSpreadsheet_attr_data a = merged(x, y);
  if (a.GetCellKind() != kernel::sheet_kind_text || !a.IsAutoStartEditOn() || a.IsReadOnly()) return;
  m_pending_edit_column = x;
  m_pending_edit_row = y;
  m_pending_edit_caret = m_last_edit_caret;
}

void CSpreadsheetGrid::StartPendingEdit() {
  if (m_pending_edit_column <= 0 || m_pending_edit_row <= 0) return;
  const int x = m_pending_edit_column, y = m_pending_edit_row, caret = m_pending_edit_caret;
  m_pending_edit_column = m_pending_edit_row = m_pending_edit_caret = 0;
  SetFocusCell(x, y);
  const iSpreadsheet_attr_data a = merged(x, y);
  if (is_live_and_visible() && m_edit_state != edit_text && a.IsAutoStartEditOn() && !a.IsReadOnly())
    begin_edit_with_caret(x, y, caret_at, caret);
}
