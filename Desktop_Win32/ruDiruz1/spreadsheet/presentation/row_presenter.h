// The presenter as the graphics drawn over its rows reach it: the visible
// rows, the items made at them and what the presentation tells of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/tree_data/index_set.h"
#include "platform/kernel/tree_data/tree_data_item.h"
#include "platform/zoZE010/counted_ptr.h"

namespace kernel {
class qItem;
struct Subcollection_info;
struct General_spreadsheet_presentation_settings;
}  // namespace kernel
class Presentation_contract;
struct Group_display_options;
class Spreadsheet_manipulator_knob;
class Data_set_spreadsheet_presenter_with_sensors;

// One visible row: its registered index entry, a copy of its tree item as
// placed, its height and the texts of its cells as projected.
struct Row_window_entry {
  static constexpr std::uint8_t selected_mark = 0x10, current_mark = 0x20;
  kernel::Index_cursor cursor{true};  // registered with its leaf
  kernel::Tree_data_item item;        // the item as it was placed
  int height = 0;
  std::vector<std::string> values;  // the texts of its cells, as projected
  bool projected = false;           // its values are in the data cells
  std::uint8_t marks = 0;           // as last painted: selected and current
  bool width_tracked = false;       // its text set the widest of the tracked column
  std::vector<std::string> path;    // a group row's group values, to find it again
};

class iRow_presenter {
public:
  virtual ~iRow_presenter() = default;

  [[nodiscard]] virtual int visible_rows() const noexcept = 0;
  [[nodiscard]] virtual const Row_window_entry& row(int n) const = 0;
  [[nodiscard]] virtual const counted_ptr<Presentation_contract>& contract() const noexcept = 0;
  // The presentation's general settings, null when it has none.
  [[nodiscard]] virtual kernel::General_spreadsheet_presentation_settings* general_settings() const noexcept = 0;
  // The knob of the spreadsheet, null when none.
  [[nodiscard]] virtual Spreadsheet_manipulator_knob* knob() const noexcept = 0;
  // What the data set's first level is made of; false when it tells nothing.
  virtual bool first_subcollection_info(kernel::Subcollection_info& out) const = 0;
  // The data set's entry of the item's row; false when it has none.
  virtual bool find_item_entry(const kernel::qItem& item, kernel::Index_cursor& out) const = 0;
  // New items made by the expression at a window row, at an entry, or as
  // the first item of an empty set; null when nothing was made.
  virtual kernel::qItem* insert_item_after_row(int window_row, const std::string& expression) = 0;
  virtual kernel::qItem* insert_item_at_row(int window_row, const std::string& expression, kernel::qItem* self,
                                            bool under) = 0;
  virtual kernel::qItem* insert_item_at_entry(const kernel::Index_cursor& anchor, const std::string& expression,
                                              kernel::qItem* self, bool under) = 0;
  virtual kernel::qItem* insert_first_item(const std::string& expression) = 0;
  // The row of the entry gets this height back once the item leaves the
  // store again (its insertion undone).
  virtual void give_back_height_when_gone(kernel::qItem& item, const kernel::Index_cursor& entry, int height) = 0;
  // A row's height: of the row showing the entry, or of a window row.
  virtual void set_row_height(const kernel::Index_cursor& entry, int height) = 0;
  virtual int set_row_height_at(int row, int height) = 0;
  // The header band's height moves the rows below it.
  virtual void set_vertical_position(int header_band) = 0;
  [[nodiscard]] virtual int header_height() const noexcept = 0;
  // The extent of the data window along the rows.
  [[nodiscard]] virtual int data_window_extent() const noexcept = 0;
  // The lock of the active set's tree; null without an active set.
  [[nodiscard]] virtual Rw_lock* tree_lock() const noexcept = 0;
  // How the presentation shows its groups; null when it says nothing.
  [[nodiscard]] virtual const Group_display_options* group_display_options() const noexcept { return nullptr; }

protected:
  iRow_presenter() = default;
  iRow_presenter(const iRow_presenter&) = default;
  iRow_presenter& operator=(const iRow_presenter&) = default;
};

// The rows side of a presenter; null for none.
[[nodiscard]] iRow_presenter* row_presenter_of(Data_set_spreadsheet_presenter_with_sensors* presenter) noexcept;
