// The table of a data-set spreadsheet on screen: it attaches a presentation,
// owns the data sheet (the presenter's view of cell values), the presenter
// and its cell sensors, and gives its holder the rows to paint.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/presenter_sheet_rows.h"
#include "platform/kernel/transactions/store_server.h"

// What the table asks of the window that hosts it (the frame's holder side).
class Spreadsheet_holder {
 public:
  virtual ~Spreadsheet_holder() = default;
  // The presenter changed rows or cells: repaint later, never at once.
  virtual void invalidate_view() = 0;
  // Height of the data area in HIMETRIC, for the presenter's row window.
  [[nodiscard]] virtual int data_height() const = 0;
};

// The presenter's cell values by visible row and column (both from 0).
class Table_data_sheet final : public iSpreadsheet_view {
 public:
  explicit Table_data_sheet(Spreadsheet_holder& holder) : m_holder(&holder) {}
  void apply_update_commands(const std::vector<Update_command>& commands) override;
  void set_data_cell_value(int column, int row, const std::string& value) override;
  void remove_data_rows_at(int row, int count) override;
  [[nodiscard]] int view_height() const override { return m_holder->data_height(); }

  [[nodiscard]] const std::string& value(int column, int row) const;
  [[nodiscard]] int stored_rows() const noexcept { return static_cast<int>(m_cells.size()); }
  [[nodiscard]] std::uint64_t updates() const noexcept { return m_updates; }

 private:
  Spreadsheet_holder* m_holder;
  std::vector<std::vector<std::string>> m_cells;  // [row][column]
  std::uint64_t m_updates = 0;
};

class Spreadsheet_table {
 public:
  explicit Spreadsheet_table(Spreadsheet_holder& holder);
  ~Spreadsheet_table();
  Spreadsheet_table(const Spreadsheet_table&) = delete;
  Spreadsheet_table& operator=(const Spreadsheet_table&) = delete;

  // Resolves the contract, collects its data set and fills the rows from
  // `top_row`. Answers the number of visible rows, 0 when the contract
  // gives no data set (the table then shows nothing).
  int attach_presentation(Contract_ptr contract, kernel::Presentation_library& library, kernel::qStore& store,
                          long top_row = 0);
  // Forgets the presenter and the contract (before the store goes away).
  void detach();
  // The store server whose commits wake the cell sensors and the data set's
  // index; null: none (edits show at the next refresh). Kept over attaches.
  void set_store_server(kernel::Store_server* server);
  [[nodiscard]] kernel::Store_server* store_server() const noexcept { return m_server; }

  [[nodiscard]] bool attached() const noexcept { return m_presenter != nullptr; }
  [[nodiscard]] Data_set_spreadsheet_presenter_with_sensors* presenter() noexcept { return m_presenter.get(); }
  [[nodiscard]] const Presentation_contract* contract() const noexcept { return m_contract.get(); }
  [[nodiscard]] iSheet_rows& rows() noexcept { return m_rows ? static_cast<iSheet_rows&>(*m_rows) : m_no_rows; }
  [[nodiscard]] const Table_data_sheet& data_sheet() const noexcept { return m_sheet; }

  // Rows of the whole data set, the first shown, the current one.
  [[nodiscard]] long total_rows() const;
  [[nodiscard]] long top_row() const noexcept { return m_presenter ? m_presenter->top_row() : 0; }
  [[nodiscard]] long current_row() const noexcept { return m_presenter ? m_presenter->current_row() : -1; }
  void scroll_to(long top_row);
  void set_current_row(long row);
  // Refills the rows for a new data height.
  void refresh();

  [[nodiscard]] int column_count() const;
  [[nodiscard]] std::string column_title(int column) const;
  [[nodiscard]] std::int32_t column_width(int column) const;  // HIMETRIC
  // Text of a visible cell (row from the top row, column from 0).
  [[nodiscard]] std::string cell_text(int column, int row) const;

 private:
  Spreadsheet_holder* m_holder;
  Table_data_sheet m_sheet;
  Contract_ptr m_contract;
  kernel::Property_path_evaluator m_evaluator;
  Property_cell_sensors m_sensors{m_evaluator};
  std::unique_ptr<Data_set_spreadsheet_presenter_with_sensors> m_presenter;
  std::unique_ptr<Presenter_sheet_rows> m_rows;
  Sheet_row_list m_no_rows;
  kernel::Store_server* m_server = nullptr;
  kernel::iStore_change_listener* m_set_listener = nullptr;  // registered with m_server
  void listen();
  void stop_listening();
};
