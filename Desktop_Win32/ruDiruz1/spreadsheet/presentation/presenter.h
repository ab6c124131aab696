// The data-set presenter: fills the visible rows of a spreadsheet from the
// index of its data set, keeps one cell sensor per visible cell, copies the
// sensors' values into the data cells and posts update commands to its view.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/transactions/selection_set.h"
#include "spreadsheet/presentation/block_ring.h"
#include "spreadsheet/presentation/presentation_contract.h"

namespace update_code {
inline constexpr std::uint32_t cell = 0x4001;    // one cell
inline constexpr std::uint32_t rows = 4097;      // rows from `row`, `count` of them
inline constexpr std::uint32_t layout = 4106;    // the whole view
}  // namespace update_code

struct Update_command {
  std::uint32_t code = 0;
  int row = 0;
  int column = 0;
  int count = 0;
  friend bool operator==(const Update_command&, const Update_command&) = default;
};

// Commands queued per operation and merged: repeats dropped, a layout
// command takes the place of every other.
class Update_command_queue {
 public:
  void post(const Update_command& command);
  [[nodiscard]] std::vector<Update_command> take();
  [[nodiscard]] bool empty() const noexcept { return m_commands.empty(); }

 private:
  std::vector<Update_command> m_commands;
};

// What the presenter needs of its window.
class iSpreadsheet_view {
 public:
  virtual ~iSpreadsheet_view() = default;
  virtual void apply_update_commands(const std::vector<Update_command>& commands) = 0;
  // Data cells, addressed from 1, column first.
  virtual void set_data_cell_value(int column, int row, const std::string& value) = 0;
  virtual void remove_data_rows_at(int row, int count) = 0;
  [[nodiscard]] virtual int view_height() const = 0;  // HIMETRIC
};

// A cell's value source, told when its value may have changed.
class iCell_sensor {
 public:
  virtual ~iCell_sensor() = default;
  [[nodiscard]] virtual std::string get_value() = 0;
};

class iCell_sensor_factory {
 public:
  virtual ~iCell_sensor_factory() = default;
  virtual std::unique_ptr<iCell_sensor> create(kernel::qItem& item, const std::string& expression,
                                               std::function<void()> changed) = 0;
};

// A stored date (days from 1899-12-30, time as the fraction) in the current
// date pattern; a day outside the platform's dates as its number.
[[nodiscard]] std::string date_text(double days);

// Sensors over property paths, woken by the store's change path.
class Property_cell_sensors : public iCell_sensor_factory, public kernel::iStore_change_listener {
 public:
  explicit Property_cell_sensors(kernel::iRow_evaluator& evaluator) : m_evaluator(&evaluator) {}
  std::unique_ptr<iCell_sensor> create(kernel::qItem& item, const std::string& expression,
                                       std::function<void()> changed) override;
  void on_property_changed(kernel::qItem& item, std::size_t property, const kernel::Property_value& old_value,
                           const kernel::Property_value& new_value) override;
  void on_item_renamed(kernel::qItem& item, const std::string&) override;
  [[nodiscard]] std::size_t live_sensors() const noexcept { return m_sensors.size(); }

 private:
  class Sensor;
  friend class Sensor;
  void wake(const kernel::qItem& item);
  kernel::iRow_evaluator* m_evaluator;
  std::vector<Sensor*> m_sensors;
};

struct Row_window_entry {
  kernel::Index_cursor cursor{true};  // registered with its leaf
  kernel::Tree_data_item item;        // the item as it was placed
  int height = 0;
  std::vector<std::unique_ptr<iCell_sensor>> sensors;
  std::vector<std::string> values;
};

class Data_set_spreadsheet_presenter_with_sensors : private kernel::iIndex_observer {
 public:
  static constexpr int default_row_height = 450;

  Data_set_spreadsheet_presenter_with_sensors(iSpreadsheet_view& view, iCell_sensor_factory& sensors,
                                              kernel::iRow_evaluator& evaluator,
                                              kernel::iSelection_set* selection = nullptr);
  Data_set_spreadsheet_presenter_with_sensors(const Data_set_spreadsheet_presenter_with_sensors&) = delete;
  Data_set_spreadsheet_presenter_with_sensors& operator=(const Data_set_spreadsheet_presenter_with_sensors&) = delete;
  ~Data_set_spreadsheet_presenter_with_sensors() override;

  // Takes the contract's columns preset and data set.
  void set_contract(Presentation_resolver& resolver);
  // Fills the visible rows from `top_row` of the index.
  void refresh(long top_row = 0);
  // Scrolls by whole windows; false when the window did not move.
  bool page_down();
  bool page_up();
  void scroll_to(long top_row);

  // Type-to-search: the next row after the current one whose column text
  // begins with the prefix (case ignored), wrapping at the end. The row
  // becomes current and visible. -1 when none.
  long search(const std::string& prefix, int column);

  // Start-entry lookups: from the cursor on, the first entry of the item, or
  // whose column text begins with the text (case ignored); group entries are
  // skipped when skip_groups. The cursor moves only on a match.
  bool find_entry_of_item(const kernel::qItem& item, kernel::Index_cursor& cursor, bool skip_groups = false);
  bool find_entry_matching_text(const std::string& text, int column, kernel::Index_cursor& cursor,
                                bool skip_groups = false);

  void set_current_row(long row);
  [[nodiscard]] long current_row() const noexcept { return m_current; }
  // Makes the first selected item of the selection set current when shown.
  bool sync_from_selection();

  [[nodiscard]] int visible_rows() const noexcept { return m_rows.size(); }
  [[nodiscard]] long top_row() const noexcept { return m_top; }
  [[nodiscard]] const Row_window_entry& row(int n) const { return *m_rows.at(n); }
  [[nodiscard]] int column_count() const noexcept { return m_preset ? static_cast<int>(m_preset->columns.size()) : 0; }
  // Checks the window against the index; false with what is wrong.
  bool check(std::string* why = nullptr) const;

 private:
  void on_index_changed(kernel::iData_set& set, bool structure) override;
  void clear_rows();
  void fill();
  void fill_cells(Row_window_entry& entry, int row);
  void cell_changed(Row_window_entry* entry, int column);
  [[nodiscard]] std::string group_cell(const kernel::Tree_data_item& item, int column) const;
  [[nodiscard]] std::string cell_text(const kernel::Tree_data_item& item, int column);
  [[nodiscard]] int row_height(const kernel::Tree_data_item& item) const;
  [[nodiscard]] int find_row(const Row_window_entry* entry) const;
  void commit();

  iSpreadsheet_view* m_view;
  iCell_sensor_factory* m_sensors;
  kernel::iRow_evaluator* m_evaluator;
  kernel::iSelection_set* m_selection;
  Contract_ptr m_contract;
  kernel::Column_preset_definition* m_preset = nullptr;
  kernel::General_spreadsheet_presentation_settings* m_settings = nullptr;
  std::shared_ptr<kernel::iData_set> m_set;
  Block_ring<Row_window_entry*> m_rows;
  long m_top = 0;
  long m_current = -1;
  Update_command_queue m_queue;
};
