/*
 * Shows a table as a modal pick list and answers the row taken. Keys reach the pop-up's on_message
 * and pointer events reach List_grid; both go through move_to for the current row and take for the
 * choice. take stores the row and closes the pop-up, which lets run return from its modal loop.
 * Grid rows count one higher than table rows, so table row 0 is grid row 1.
 */
#include "column_editor/win/editor_drop_down.h"

#include <algorithm>

#include "common/containers/text_case.h"
#include "spreadsheet/grid/grid_geometry.h"

namespace {

// Set only while run is inside its modal loop; a non-null value makes a further run answer -1.
Editor_drop_down* g_open_list = nullptr;

// A null cell and an empty variant both read as empty text.
std::string text_of(const variant* v) { return v && !v->IsEmpty() ? std::string(v->to_string().c_str()) : std::string(); }

}  // namespace

// The list's grid: it takes no keys or edits; the pointer lights the row
// under it and a press takes that row.
class Editor_drop_down::List_grid final : public CSpreadsheetGrid {
public:
  explicit List_grid(Editor_drop_down& owner) : m_owner(owner) {}

protected:
  void HandleKeyDown(UINT, UINT, UINT) override {}
  void HandleChar(UINT, UINT, UINT) override {}
  void HandleLButtonDblClk(UINT, int, int) override {}
  void HandleLButtonDown(UINT, int x, int y, int) override {
    const sheet_grid::Cell c = CellFromPoint(x, y);
    // Presses on the caption (grid row 0) or outside the rows are ignored.
    if (c.y >= 1 && c.y <= m_owner.m_table.row_count()) m_owner.take(c.y - 1);
  }
  void HandleMouseMove(UINT flags, int x, int y) override {
    const sheet_grid::Cell c = CellFromPoint(x, y);
    // The comparison with the current row avoids reselecting and repainting on every small pointer
    // movement within one row.
    if (c.y >= 1 && c.y <= m_owner.m_table.row_count() && c.y - 1 != m_owner.m_row) m_owner.move_to(c.y - 1);
    CSpreadsheetGrid::HandleMouseMove(flags, x, y);
  }

private:
  Editor_drop_down& m_owner;
};

Editor_drop_down::Editor_drop_down(kernel::iTable_spreadsheet& table)
    : m_table(table), m_grid(std::make_unique<List_grid>(*this)) {}

Editor_drop_down::~Editor_drop_down() {
  if (g_open_list == this) g_open_list = nullptr;
  // The window goes while the grid object and this owner, which its handlers refer to, still
  // exist.
  if (m_grid && m_grid->m_hWnd) m_grid->DestroyWindow();
}

Editor_drop_down* Editor_drop_down::open_list() noexcept { return g_open_list; }

CSpreadsheetGrid& Editor_drop_down::grid() noexcept { return *m_grid; }

int Editor_drop_down::rows_per_page() {
  const sheet_grid::View& view = m_grid->view();
  const int row = sheet_grid::cell_rect(m_table, view, 1, std::max(1, view.first_visible_row)).bottom -
                  sheet_grid::cell_rect(m_table, view, 1, std::max(1, view.first_visible_row)).top;
  // With a client height of 220, a caption of 20 and rows of 20, a page is 10 rows. The result is
  // at least 1, so the page keys still move in a very small window.
  return row > 0 ? std::max(1, (view.client_height - sheet_grid::column_header_height(&m_table)) / row) : 1;
}

int Editor_drop_down::run(HWND owner, const RECT& anchor, const std::string& current, const std::string& search) {
  if (g_open_list) return -1;
  // The size given here is provisional; the final one follows once the table has been measured.
  if (!create_popup(class_name, "", owner, least_width, least_width, 0)) return -1;
  if (!m_grid->m_hWnd) {
    const RECT rc{0, 0, least_width, least_width};
    if (!m_grid->Create(WS_CHILD | WS_VISIBLE, rc, CWnd::FromHandle(hwnd()), 1)) return -1;
  }
  m_grid->SetSpreadsheet(&m_table);
  // as wide as the anchor or the column, as tall as its rows (at most a dozen)
  const sheet_grid::View start{};
  // 30 rows show 12 and reserve room for a scroll bar; 5 rows show 5 without one. An empty table
  // is measured as one row here, but its height below comes from the caption alone.
  const int shown = std::clamp(m_table.row_count(), 1, most_rows);
  const sheet_grid::Rect last = sheet_grid::cell_rect(m_table, start, 1, shown);
  const int border = 2 * ::GetSystemMetrics(SM_CXBORDER);
  const int bar = m_table.row_count() > most_rows ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
  const int width = std::max({least_width, static_cast<int>(anchor.right - anchor.left), last.right + bar + border});
  const int height = (m_table.row_count() > 0 ? last.bottom : sheet_grid::column_header_height(&m_table)) + border;
  // below the anchor, or above it when the work area ends first
  RECT area{};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  POINT at{anchor.left, anchor.bottom};
  // With a work area from 0 to 1040, an anchor from 1000 to 1020 and a height of 200, the list
  // would end at 1220, so it starts at 800. If it fits on neither side it stays below.
  if (at.y + height > area.bottom && anchor.top - height >= area.top) at.y = anchor.top - height;
  // The left limit is applied last, so a list wider than the work area keeps its left edge
  // visible.
  at.x = std::max(area.left, std::min(at.x, area.right - width));
  ::SetWindowPos(hwnd(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  m_grid->MoveWindow(&client, FALSE);
  // the row the combo shows first, else the first the typed text begins
  m_row = -1;
  // Cleared so that nothing from an earlier run of the same object carries over.
  m_taken = -1;
  m_search.clear();
  // The loop stops at the first match, so of duplicate texts the topmost row is chosen.
  for (int r = 0; r < m_table.row_count() && m_row < 0; ++r)
    if (!current.empty() && text_of(m_table.cell(r, 0)) == current) m_row = r;
  if (m_row < 0 && m_table.row_count() > 0) m_row = 0;
  if (m_row >= 0) move_to(m_row);
  // Replayed after the starting row is set: a match overrides that row, while letters that match
  // nothing leave it alone.
  for (const char c : search) this->search(c);
  g_open_list = this;
  (void)run_modal(at);
  g_open_list = nullptr;
  return chosen() ? m_taken : -1;
}

// Callers may pass rows beyond either end; the clamp makes Up on the first row or Page Down near
// the last stop at the edge. Table selection, grid focus and grid selection are changed together
// here so that they stay on the same row.
void Editor_drop_down::move_to(int row) {
  if (m_table.row_count() == 0) return;
  m_row = std::clamp(row, 0, m_table.row_count() - 1);
  m_table.select_cell(0, m_row);
  m_grid->SetFocusCell(1, m_row + 1);
  m_grid->SelectCells(1, m_row + 1, 1, m_row + 1);
  m_grid->EnsureFocusVisible();
  if (m_grid->m_hWnd) ::InvalidateRect(m_grid->m_hWnd, nullptr, FALSE);
}

int Editor_drop_down::run(Combo_popup_definition& definition, HWND owner, const RECT& anchor,
                          const std::string& current, const std::string& search) {
  // Reset before any check, so every early return leaves the definition saying that nothing was
  // chosen.
  definition.chosen_row = -1;
  definition.chosen_value = variant();
  if (!definition.list_table || !(definition.list_flags & Combo_popup_definition::table_rows)) return -1;
  Editor_drop_down list(*definition.list_table);
  const int taken = list.run(owner, anchor, current, search);
  if (taken < 0 || taken >= definition.list_table->row_count()) return -1;
  definition.chosen_row = taken;
  // A null cell leaves the chosen value empty although the row still counts as chosen.
  if (const variant* value = definition.list_table->cell(taken, 0)) definition.chosen_value = *value;
  return taken;
}

// The range check also covers Enter on an empty table, where the current row is -1 and the list
// stays open.
void Editor_drop_down::take(int row) {
  if (row < 0 || row >= m_table.row_count()) return;
  m_taken = row;
  close(true);
}

// Matches the whole text typed so far, from the top each time. With rows Arial, Calibri and
// Cambria, "c" and "ca" land on Calibri and "cam" on Cambria; a following "x" is dropped and the
// text stays "cam". Arrow keys and the pointer do not clear the text.
void Editor_drop_down::search(char typed) {
  m_search.push_back(typed);
  for (int r = 0; r < m_table.row_count(); ++r)
    if (starts_with_ignoring_case(text_of(m_table.cell(r, 0)), m_search)) {
      move_to(r);
      return;
    }
  m_search.pop_back();  // nothing begins so: the letter is dropped
}

LRESULT Editor_drop_down::on_message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_ESCAPE:
          close(false);
          break;
        case VK_RETURN:
          take(m_row);
          break;
        case VK_UP:
          move_to(m_row - 1);
          break;
        case VK_DOWN:
          move_to(m_row + 1);
          break;
        case VK_PRIOR:
          move_to(m_row - rows_per_page());
          break;
        case VK_NEXT:
          move_to(m_row + rows_per_page());
          break;
        case VK_HOME:
          move_to(0);
          break;
        case VK_END:
          move_to(m_table.row_count() - 1);
          break;
        case VK_BACK:
          // Shortens the search text only; the current row stays until the next letter.
          if (!m_search.empty()) m_search.pop_back();
          break;
        default:
          break;
      }
      return 0;
    case WM_CHAR:
      // Enter, Escape and Backspace also arrive as characters below 0x20; they were handled as key
      // presses and must not enter the search text.
      if (wParam >= 0x20 && wParam < 0x7f) search(static_cast<char>(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      if (m_grid->m_hWnd) return ::SendMessageA(m_grid->m_hWnd, message, wParam, lParam);
      return 0;
    default:
      return Modal_popup::on_message(message, wParam, lParam);
  }
}

void Editor_drop_down::paint(HDC dc, const RECT& client) {
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
}
