// The sheet of a data grid bound to a collection: one row per element, one
// column per source expression evaluated on the row's item. The values come
// from data-grid sensors taken from their pool only for the rows in view
// (`show_rows`); rows that leave the view give theirs back, so the memory
// follows the cells shown, not the rows. A watched value that changes tells
// the change handler its cell; a value typed into a cell goes through the
// column's destination on the row's item, as one store step.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/presentation/spreadsheet.h"

class Data_grid_sensor;

namespace sheet_grid {

// A column width that is not given: the sheet's default.
inline constexpr int width_not_given = -1;

struct Data_grid_source_column {
  std::string caption;
  std::string source;       // evaluated with self the row's item
  std::string destination;  // the statement a typed value runs (UserInput); empty: see writable_statement
  int width = width_not_given;  // pixels (0 a column dragged shut); negative keeps the sheet's default
  int kind = 0;             // a column kind (check 2, list 3, date 6, text 1); 0: from the first row's type
  std::string format = {};  // the cells' format; empty: the value's own text
  std::string list = {};    // the items a list cell offers, evaluated on the row's item
};

// What a typed value of the column runs: its destination, else "<source> =
// UserInput" for a source naming one attribute ("self.Name"); empty when the
// column takes no typing.
[[nodiscard]] std::string writable_statement(const Data_grid_source_column& column);

class Data_grid_sheet final : public kernel::iSpreadsheet {
public:
  // Column and row (1-based sheet cells) whose watched value changed.
  using Change_handler = std::function<void(int x, int y)>;
  // The items an expression gives on an item (false with the error when it
  // gives no collection).
  using Elements_source = std::function<bool(const std::string& expression, kernel::qItem& self,
                                             std::vector<kernel::qItem_ptr>& items, std::string& error)>;

  Data_grid_sheet();
  ~Data_grid_sheet() override;

  // Headers named by the captions; columns without a statement read only.
  void set_columns(std::vector<Data_grid_source_column> columns);
  // The rows anew; every sensor goes back to the pool. A writable column
  // naming a date attribute of the first row's type becomes a date column,
  // one naming a reference to items of a type a list column.
  void set_rows(std::vector<kernel::qItem_ptr> items);
  // Rows first .. first + count - 1 (1-based) are in view: they get their
  // sensors, every other row's go back. Out-of-range parts are cut.
  void show_rows(int first, int count);
  void set_change_handler(Change_handler handler) { m_on_change = std::move(handler); }
  void set_elements_source(Elements_source source) { m_elements = std::move(source); }

  [[nodiscard]] int column_count() const noexcept { return static_cast<int>(m_columns.size()); }
  [[nodiscard]] int row_count() const noexcept { return static_cast<int>(m_items.size()); }
  [[nodiscard]] kernel::qItem* row_item(int y) const;
  // Sensors held now (those of the rows in view), and the rows they are for.
  [[nodiscard]] std::size_t sensors_in_use() const noexcept;
  [[nodiscard]] int first_shown_row() const noexcept { return m_first + 1; }
  [[nodiscard]] int shown_row_count() const noexcept { return static_cast<int>(m_shown.size()); }

  // A row in view answers its sensor's value; another row's value is
  // evaluated once; outside the data the stored value.
  [[nodiscard]] variant GetCellValue(int x, int y) const override;
  [[nodiscard]] std::string GetColumnName(int x) const override;
  // The item a data cell's value is (its cell shows the item's text); null
  // for any other value.
  [[nodiscard]] kernel::qItem* cell_item(int x, int y) const;
  // Runs the column's statement on the row's item with the value as
  // UserInput; a refusal raises its message (the grid keeps the editor).
  int OnStopEdit(int x, int y, const variant& value) override;
  // A list column's choices: the items its list expression gives on the
  // row's item, else (a reference) the items of the type it refers to; the
  // item chosen is written as the column's UserInput. A list expression that
  // fails raises its message.
  int OnComboCollection(int x, int y, kernel::qSet*& choices) override;

  // Called by the value sensors' handler.
  void on_sensor_changed(const Data_grid_sensor& sensor);

private:
  [[nodiscard]] Data_grid_sensor* make_sensor(int column, int row) const;
  void release_all();
  [[nodiscard]] bool data_cell(int x, int y) const noexcept {
    return x >= 1 && x <= column_count() && y >= 1 && y <= row_count();
  }

  int m_number;  // the sheet's number, which its sensors carry
  std::vector<Data_grid_source_column> m_columns;
  std::vector<kernel::qItem_ptr> m_items;
  std::vector<std::unique_ptr<kernel::qCollection>> m_choices;  // a list column's items, by column
  std::unique_ptr<kernel::qSet> m_listed;                        // the last list expression's items
  Elements_source m_elements;
  int m_first = 0;                                       // the first row in view, 0-based
  std::deque<std::vector<Data_grid_sensor*>> m_shown;    // their sensors, one per column
  Change_handler m_on_change;
};

}  // namespace sheet_grid
