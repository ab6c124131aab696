// The presenter's sorting by a column header: each click takes the column's
// next order (ascending, descending, none), stores it into the
// presentation's tree definition and calls the tools' hook after a sort.
#pragma once

#include <cstdint>
#include <vector>

namespace kernel {
struct Level_order;
}
class Data_set_spreadsheet_presenter_with_sensors;

class Presenter_sorting {
public:
  explicit Presenter_sorting(Data_set_spreadsheet_presenter_with_sensors& presenter) noexcept : m_p(&presenter) {}
  Presenter_sorting(const Presenter_sorting&) = delete;
  Presenter_sorting& operator=(const Presenter_sorting&) = delete;

  // False when the column may not sort (or Shift is held); the table lays
  // itself out again after a sort.
  bool sort_by_column(int column, std::uint8_t shift);

private:
  void apply_column_order(int column, std::vector<kernel::Level_order>& levels);
  bool store_sorted_tree_definition(const std::vector<kernel::Level_order>& levels);
  void run_after_sort_hook(int column);

  Data_set_spreadsheet_presenter_with_sensors* m_p;
};
