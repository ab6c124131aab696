#include "spreadsheet/window/spreadsheet_table.h"

#include <algorithm>

void Table_data_sheet::apply_update_commands(const std::vector<Update_command>& commands) {
  if (commands.empty()) return;
  ++m_updates;
  m_holder->invalidate_view();
}

void Table_data_sheet::set_data_cell_value(int column, int row, const std::string& value) {
  // addressed from 1; anything else is no cell
  if (column < 1 || row < 1) return;
  if (static_cast<std::size_t>(row) > m_cells.size()) m_cells.resize(static_cast<std::size_t>(row));
  auto& cells = m_cells[static_cast<std::size_t>(row) - 1];
  if (static_cast<std::size_t>(column) > cells.size()) cells.resize(static_cast<std::size_t>(column));
  cells[static_cast<std::size_t>(column) - 1] = value;
}

void Table_data_sheet::remove_data_rows_at(int row, int count) {
  if (row < 1 || count <= 0) return;
  const std::size_t from = static_cast<std::size_t>(row) - 1;
  if (from >= m_cells.size()) return;
  const std::size_t to = std::min(m_cells.size(), from + static_cast<std::size_t>(count));
  m_cells.erase(m_cells.begin() + static_cast<std::ptrdiff_t>(from), m_cells.begin() + static_cast<std::ptrdiff_t>(to));
}

const std::string& Table_data_sheet::value(int column, int row) const {
  static const std::string none;
  if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= m_cells.size()) return none;
  const auto& cells = m_cells[static_cast<std::size_t>(row)];
  return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : none;
}

Spreadsheet_table::Spreadsheet_table(Spreadsheet_holder& holder) : m_holder(&holder), m_sheet(holder) {}

Spreadsheet_table::~Spreadsheet_table() { detach(); }

void Spreadsheet_table::set_store_server(kernel::Store_server* server) {
  if (server == m_server) return;
  stop_listening();
  m_server = server;
  listen();
}

void Spreadsheet_table::listen() {
  if (!m_server || !m_presenter) return;
  m_server->add_change_listener(&m_sensors);
  if (m_contract && m_contract->data_set) {
    m_set_listener = &m_contract->data_set->change_listener();
    m_server->add_change_listener(m_set_listener);
  }
}

void Spreadsheet_table::stop_listening() {
  if (!m_server) return;
  m_server->remove_change_listener(&m_sensors);
  if (m_set_listener) m_server->remove_change_listener(m_set_listener);
  m_set_listener = nullptr;
}

void Spreadsheet_table::detach() {
  stop_listening();
  // the rows read the presenter, the presenter the contract's data set
  m_rows.reset();
  m_presenter.reset();
  m_contract = Contract_ptr();
}

int Spreadsheet_table::attach_presentation(Contract_ptr contract, kernel::Presentation_library& library,
                                           kernel::qStore& store, long top_row) {
  detach();
  if (!contract) return 0;
  m_contract = contract;
  Presentation_resolver resolver(*m_contract.get(), library, store, m_evaluator);
  kernel::iData_set* set = resolver.get_data_set();
  if (!set || !resolver.get_columns_preset()) {
    m_contract = Contract_ptr();
    return 0;
  }
  set->collect_data();
  m_presenter = std::make_unique<Data_set_spreadsheet_presenter_with_sensors>(m_sheet, m_sensors, m_evaluator);
  m_presenter->set_contract(resolver);
  m_rows = std::make_unique<Presenter_sheet_rows>(*m_presenter);
  m_presenter->refresh(top_row);
  listen();
  return m_presenter->visible_rows();
}

long Spreadsheet_table::total_rows() const {
  if (!m_contract || !m_contract->data_set) return 0;
  return m_contract->data_set->get_active_set().count();
}

void Spreadsheet_table::scroll_to(long top) {
  if (!m_presenter) return;
  const long last = std::max<long>(0, total_rows() - 1);
  m_presenter->scroll_to(std::clamp<long>(top, 0, last));
}

void Spreadsheet_table::set_current_row(long row) {
  if (!m_presenter || total_rows() == 0) return;
  m_presenter->set_current_row(std::clamp<long>(row, 0, total_rows() - 1));
}

void Spreadsheet_table::refresh() {
  if (m_presenter) m_presenter->refresh(m_presenter->top_row());
}

int Spreadsheet_table::column_count() const {
  return m_contract && m_contract->preset ? static_cast<int>(m_contract->preset->columns.size()) : 0;
}

std::string Spreadsheet_table::column_title(int column) const {
  if (column < 0 || column >= column_count()) return {};
  return m_contract->preset->columns[static_cast<std::size_t>(column)].name;
}

std::int32_t Spreadsheet_table::column_width(int column) const {
  if (column < 0 || column >= column_count()) return 0;
  return m_contract->preset->columns[static_cast<std::size_t>(column)].width;
}

std::string Spreadsheet_table::cell_text(int column, int row) const {
  return m_rows ? m_rows->cell_text(row, column) : std::string();
}
