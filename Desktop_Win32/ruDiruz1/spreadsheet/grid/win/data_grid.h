// A data grid of a repository dialog: a sheet grid that owns its kernel
// spreadsheet (10 columns by 10 rows, headers shown) and keeps its rows'
// collection expression and current cell. The wheel never scrolls it.
// Given source columns it is bound: one row per element of its collection
// on the control's item, each cell the value of its column's source on the
// row's item through a pooled sensor held only while the row is in view;
// a typed value goes through the column's destination, and the rows follow
// the collection as it changes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/grid/data_grid_cells.h"
#include "spreadsheet/grid/data_grid_column.h"
#include "spreadsheet/grid/data_grid_sheet.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"

class Data_grid : public CSpreadsheetGrid {
public:
  // The sensor class "Data_grid": the collection sensor, which watches
  // the collection of a bound grid.
  static iSensor_class& sensor_class();
  static iSensor_id collection_sensor;

  Data_grid();
  ~Data_grid() override;

  void set_collection_expression(std::string text) { m_collection = std::move(text); }
  [[nodiscard]] const std::string& collection_expression() const noexcept { return m_collection; }
  // A new sheet as the grid is made with; the old one goes.
  void recreate_sheet();
  [[nodiscard]] kernel::iSpreadsheet* sheet() const noexcept { return m_sheet.get(); }
  [[nodiscard]] sheet_grid::Data_grid_cells& cells() noexcept { return m_cells; }

  // The store type of the rows; unset, the first row's type once rows are read.
  void set_row_type(const kernel::qType* type) noexcept { m_row_type = type; }
  [[nodiscard]] const kernel::qType* row_type() const noexcept { return m_row_type ? m_row_type : m_rows_type; }
  // Set by the builder from the control definition; the grid does not read it.
  void set_option_word(std::uint32_t word) noexcept { m_options = word; }
  [[nodiscard]] std::uint32_t option_word() const noexcept { return m_options; }
  // With it, Ctrl with a move toggles rows in the selection.
  void set_multi_selection(bool on) noexcept { m_cells.set_multi_selection(on); }

  // The column records; `bind_columns` makes the sheet of the visible ones.
  void clear_columns() { m_columns.clear(); }
  void add_column(sheet_grid::Data_grid_column column) { m_columns.push_back(std::move(column)); }
  [[nodiscard]] const std::vector<sheet_grid::Data_grid_column>& columns() const noexcept { return m_columns; }
  void bind_columns();
  // Also kept in the record the column shows, so a new binding keeps it.
  void SetColumnWidth(int column, int width) override;
  // Binds the grid: a sheet of these columns over the collection's rows.
  void set_source_columns(std::vector<sheet_grid::Data_grid_source_column> columns);
  // The bound sheet; null for a grid of its own cells.
  [[nodiscard]] sheet_grid::Data_grid_sheet* bound_sheet() const noexcept { return m_bound; }
  // Lists the collection's elements on the control's item again (none
  // when it gives no collection, the error kept in `rows_error`).
  void reload_rows();
  [[nodiscard]] const std::string& rows_error() const noexcept { return m_rows_error; }
  // Linked to the page's item: a bound grid lists its rows.
  bool OnSensorChanged() override;
  void OnCollectionChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);

protected:
  void HandleMouseWheel(UINT, short, int, int) override {}
  void PaintCells(HDC dc, const RECT& paint) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  std::unique_ptr<kernel::iSpreadsheet> m_sheet;
  sheet_grid::Data_grid_sheet* m_bound = nullptr;  // m_sheet when bound
  std::string m_collection;
  std::string m_rows_error;
  std::vector<sheet_grid::Data_grid_column> m_columns;
  const kernel::qType* m_row_type = nullptr;
  const kernel::qType* m_rows_type = nullptr;  // the first row's, the kinds were last taken from
  std::uint32_t m_options = 0;
  sheet_grid::Data_grid_cells m_cells;
};
