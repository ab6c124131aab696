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

namespace {

// The view's own rows placed again from its top row, and its current row.
void give_view_back(Spreadsheet_frame& frame, long top_row, long current_row) {
  Spreadsheet_table& table = frame.table();
  frame.set_page_data_height(-1);
  table.scroll_to(top_row);
  if (current_row >= 0)
    table.set_current_row(current_row);
  else if (Data_set_spreadsheet_presenter_with_sensors* presenter = table.presenter())
    presenter->clear_current_row(true);
}

}  // namespace

Table_page_walk::~Table_page_walk() { give_view_back(*m_frame, m_top_row, m_current_row); }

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

std::vector<Table_print_page> count_table_pages(Spreadsheet_frame& frame, int data_height, std::size_t limit) {
  Spreadsheet_table& table = frame.table();
  Data_set_spreadsheet_presenter_with_sensors* presenter = table.presenter();
  if (!presenter) return {Table_print_page{}};
  // the rows the count measured leave their graphics as a walk leaves them
  // (none shown); the view's rows are placed again, as at a walk's end
  const long top_row = table.top_row();
  const long current_row = table.current_row();
  const auto restore = [&] { give_view_back(frame, top_row, current_row); };
  frame.set_page_data_height(std::max(1, data_height));
  std::vector<Print_row_page> listed;
  try {
    listed = presenter->list_print_pages(table.total_rows(), std::max<std::size_t>(1, limit));
  } catch (...) {
    restore();
    throw;
  }
  restore();
  std::vector<Table_print_page> pages;
  pages.reserve(listed.size());
  for (const Print_row_page& p : listed) pages.push_back({p.first_row, p.rows, 0});
  return pages;
}
