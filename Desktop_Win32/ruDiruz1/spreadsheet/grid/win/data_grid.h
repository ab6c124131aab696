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

// What makes and removes a data grid's rows: `row` is the sheet's row
// (1-based) where `count` rows are made or from where they go; false when
// it did nothing.
class Data_grid_row_editor {
public:
  virtual ~Data_grid_row_editor() = default;
  virtual bool insert_rows(int row, int count) = 0;
  virtual bool delete_rows(int row, int count) = 0;
};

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

  // The current cell (data cells, 0-based) and with it the selection (Ctrl
  // held toggles the row in a multiple selection); the focus follows it and
  // the selected rows show as selected areas, in row order.
  void set_current_cell(int column, int row);
  void move_next() { move(&sheet_grid::Data_grid_cells::move_next); }
  void move_previous() { move(&sheet_grid::Data_grid_cells::move_previous); }
  void move_up() { move(&sheet_grid::Data_grid_cells::move_up); }
  void move_down() { move(&sheet_grid::Data_grid_cells::move_down); }
  void sort_selection() { m_cells.sort_selection(); }
  [[nodiscard]] bool find_selected_row(int row, int& index) const noexcept {
    return m_cells.find_selected_row(row, index);
  }

  // What Insert and Delete make and remove rows with (not owned); none
  // leaves the keys to the sheet.
  void set_row_editor(Data_grid_row_editor* editor) noexcept { m_row_editor = editor; }
  [[nodiscard]] Data_grid_row_editor* row_editor() const noexcept { return m_row_editor; }
  // The grid's own sheet makes and removes the rows (its active range
  // grows and shrinks with them).
  void edit_own_rows();
  // A bound grid's rows are made and removed as elements of its collection:
  // a new element before the row's item, the row's item deleted; one undo
  // step each. Why the last refused change did nothing, empty when none.
  void edit_bound_rows();
  [[nodiscard]] const std::string& row_edit_error() const noexcept { return m_row_edit_error; }
  // One row made, or removed, at the top row of the sheet's first selection;
  // the current cell and the selected rows follow. False when nothing changed.
  bool insert_row_at_selection();
  bool delete_row_at_selection();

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
  // Insert and Delete make and remove a row through the row editor.
  void HandleKeyDown(UINT key, UINT repeat, UINT flags) override;
  void PaintCells(HDC dc, const RECT& paint) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  // The top row of the sheet's first selection when a row editor can work
  // there; -1 when not.
  [[nodiscard]] int selection_top_row();
  class Own_rows;
  class Bound_rows;
  void move(void (sheet_grid::Data_grid_cells::*step)(bool));
  void show_current_cell();

  std::unique_ptr<kernel::iSpreadsheet> m_sheet;
  sheet_grid::Data_grid_sheet* m_bound = nullptr;  // m_sheet when bound
  std::string m_collection;
  std::string m_rows_error;
  std::vector<sheet_grid::Data_grid_column> m_columns;
  const kernel::qType* m_row_type = nullptr;
  const kernel::qType* m_rows_type = nullptr;  // the first row's, the kinds were last taken from
  std::uint32_t m_options = 0;
  sheet_grid::Data_grid_cells m_cells;
  Data_grid_row_editor* m_row_editor = nullptr;
  std::unique_ptr<Data_grid_row_editor> m_own_rows;
  std::unique_ptr<Data_grid_row_editor> m_bound_rows;
  std::string m_row_edit_error;
};
