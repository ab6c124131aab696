// A data grid of a repository dialog: a sheet grid that owns its kernel
// spreadsheet (10 columns by 10 rows, headers shown) and keeps its rows'
// collection expression and current cell. The wheel never scrolls it.
#pragma once

#include <memory>
#include <string>

#include "spreadsheet/grid/data_grid_cells.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"

class Data_grid : public CSpreadsheetGrid {
public:
  Data_grid();
  ~Data_grid() override;

  void set_collection_expression(std::string text) { m_collection = std::move(text); }
  [[nodiscard]] const std::string& collection_expression() const noexcept { return m_collection; }
  // A new sheet as the grid is made with; the old one goes.
  void recreate_sheet();
  [[nodiscard]] kernel::iSpreadsheet* sheet() const noexcept { return m_sheet.get(); }
  [[nodiscard]] sheet_grid::Data_grid_cells& cells() noexcept { return m_cells; }

protected:
  void HandleMouseWheel(UINT, short, int, int) override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  std::unique_ptr<kernel::iSpreadsheet> m_sheet;
  std::string m_collection;
  sheet_grid::Data_grid_cells m_cells;
};
