#include "spreadsheet/window/table_print_pages.h"

#include <algorithm>

Table_page_walk::Table_page_walk(Spreadsheet_frame& frame, int data_height, long first_row) : m_frame(&frame) {
  Spreadsheet_table& table = frame.table();
  m_top_row = table.top_row();
  m_current_row = table.current_row();
  frame.set_page_data_height(std::max(1, data_height));
  table.scroll_to(std::max(0L, first_row));
  Data_set_spreadsheet_presenter_with_sensors* presenter = table.presenter();
  if (!presenter) {
    m_last = true;
    return;
  }
  // the first page ends with its last whole row
  Print_page_record record{};
  presenter->drop_partial_last_row(record);
  m_last = record.last_page != 0 || table.rows().row_count() == 0;
}

Table_page_walk::~Table_page_walk() {
  Spreadsheet_table& table = m_frame->table();
  m_frame->set_page_data_height(-1);
  table.scroll_to(m_top_row);
  if (m_current_row >= 0)
    table.set_current_row(m_current_row);
  else if (Data_set_spreadsheet_presenter_with_sensors* presenter = table.presenter())
    presenter->clear_current_row(true);
}

Table_print_page Table_page_walk::page() const {
  Spreadsheet_table& table = m_frame->table();
  return {table.top_row(), table.rows().row_count()};
}

bool Table_page_walk::next() {
  if (m_last) return false;
  Data_set_spreadsheet_presenter_with_sensors* presenter = m_frame->table().presenter();
  if (!presenter) return false;
  Spreadsheet_table& table = m_frame->table();
  const Table_print_page before = page();
  const long after = before.first_row + std::max(1, before.rows);
  Print_page_record record{};
  presenter->advance_print_page(record);
  if (!record.no_further_page && page().first_row >= after) {
    m_last = record.last_page != 0;
    return true;
  }
  // No move past the rows printed: a row taller than the page stood alone on
  // it. The next page then starts at the row after it.
  if (after >= table.total_rows()) {
    m_last = true;
    return false;
  }
  table.scroll_to(after);
  record = {};
  presenter->drop_partial_last_row(record);
  if (page().first_row < after || page().rows == 0) {
    m_last = true;
    return false;
  }
  m_last = record.last_page != 0;
  return true;
}
