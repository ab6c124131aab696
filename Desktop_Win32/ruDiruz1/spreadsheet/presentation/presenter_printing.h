// The presenter's print pagination: each page is laid out in the presenter's
// row window, from the rows that fit the page to the next page's first row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/presentation/presenter_interfaces.h"

class Data_set_spreadsheet_presenter_with_sensors;
class Presenter_update_context;

class Presenter_printing {
public:
  explicit Presenter_printing(Data_set_spreadsheet_presenter_with_sensors& presenter) noexcept : m_p(&presenter) {}
  Presenter_printing(const Presenter_printing&) = delete;
  Presenter_printing& operator=(const Presenter_printing&) = delete;

  int layout_print_page(Print_page_record& page);
  int get_print_page_state(Print_page_record& page);
  int drop_partial_last_row(Print_page_record& page);
  int advance_print_page(Print_page_record& page);
  [[nodiscard]] std::int32_t get_visible_rows_extent();
  [[nodiscard]] std::vector<Print_row_page> list_print_pages(long total_rows, std::size_t limit);

private:
  int fit_rows_to_page(Presenter_update_context& c, int width, int height);

  Data_set_spreadsheet_presenter_with_sensors* m_p;
};
