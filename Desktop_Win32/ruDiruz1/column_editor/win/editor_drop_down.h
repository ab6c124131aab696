// The drop-down table of the column editor's combos (the preset combo and
// the list cells of its lists): a pop-up under the combo or cell holding a
// grid over a one-column table, under its caption. The current row starts on
// the row showing the combo's text; Up, Down, Page Up, Page Down, Home and
// End move it, letters typed pick the first row that begins with them, the
// pointer lights the row under it; Enter or a press on a row takes the row,
// Escape or a press elsewhere ends the list without a choice. The table
// cannot be edited, copied from or pasted into. One list is open at a time.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "common/controls/win/popup_pickers.h"
#include "platform/kernel/presentation/table_spreadsheet.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"
#include "spreadsheet/presentation/presenter_interfaces.h"

class Editor_drop_down final : public Modal_popup {
public:
  static constexpr const char* class_name = "ColumnEditorDropDown";
  static constexpr int least_width = 150, most_rows = 12;

  explicit Editor_drop_down(kernel::iTable_spreadsheet& table);
  ~Editor_drop_down() override;
  Editor_drop_down(const Editor_drop_down&) = delete;
  Editor_drop_down& operator=(const Editor_drop_down&) = delete;

  // Runs under `anchor` (screen pixels), at least as wide as it; `current`
  // is the text shown now, `search` what was typed to open the list. The
  // taken row, -1 for none (and at once while another list is open).
  int run(HWND owner, const RECT& anchor, const std::string& current, const std::string& search);
  // Runs the list a presenter's popup definition names: its list table, when
  // it is a table of rows. The taken row and the value of its first cell
  // become the definition's chosen row and value (-1 and empty for none).
  static int run(Combo_popup_definition& definition, HWND owner, const RECT& anchor, const std::string& current,
                 const std::string& search);

  // The list open now, else null.
  [[nodiscard]] static Editor_drop_down* open_list() noexcept;
  [[nodiscard]] kernel::iTable_spreadsheet& table() noexcept { return m_table; }
  [[nodiscard]] CSpreadsheetGrid& grid() noexcept;
  // The current row (from 0), -1 for none.
  [[nodiscard]] int current_row() const noexcept { return m_row; }

private:
  class List_grid;
  LRESULT on_message(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paint(HDC dc, const RECT& client) override;
  void move_to(int row);
  void take(int row);
  void search(char typed);
  [[nodiscard]] int rows_per_page();

  kernel::iTable_spreadsheet& m_table;
  std::unique_ptr<List_grid> m_grid;
  int m_row = -1;
  int m_taken = -1;
  std::string m_search;
};
