// The data-set presenter: fills the visible rows of a spreadsheet from the
// index of its data set, keeps one cell sensor per visible cell, copies the
// sensors' values into the data cells and posts update commands to its view.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/transactions/selection_set.h"
#include "spreadsheet/presentation/block_ring.h"
#include "spreadsheet/presentation/knob_interface.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/presenter_update_context.h"
#include "spreadsheet/presentation/row_number_jobs.h"
#include "spreadsheet/presentation/saved_path_lookup.h"
#include "spreadsheet/presentation/sensors_matrix.h"

namespace update_code {
inline constexpr std::uint32_t cell = 0x4001;  // one cell
inline constexpr std::uint32_t rows = 4097;    // rows from `row`, `count` of them
inline constexpr std::uint32_t layout = 4106;  // the whole view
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

// A stored date (days from 1899-12-30, time as the fraction) in the current
// date pattern; a day outside the platform's dates as its number.
[[nodiscard]] std::string date_text(double days);

// The kernel side of a sensors matrix over property paths: each container's
// sensors evaluate the column's source expression on the row's item through
// the evaluator and hold the text it shows. Woken by the store's change path:
// a sensor whose path reads the changed item is evaluated again at once, and
// a value that changed goes to the matrix's handler of its column. A
// forgotten or deactivated container stops listening until bound again; a
// detached one is freed. The kernel outlives the matrices it serves.
class Property_cell_sensors final : public iMatrix_container_kernel, public kernel::iStore_change_listener {
public:
  explicit Property_cell_sensors(kernel::iRow_evaluator& evaluator);
  Property_cell_sensors(const Property_cell_sensors&) = delete;
  Property_cell_sensors& operator=(const Property_cell_sensors&) = delete;
  ~Property_cell_sensors() override;

  iMatrix_sensors_container* build_sensors_container(const Matrix_sensor_class* sensor_class,
                                                     Sensors_matrix& matrix) override;
  void on_property_changed(kernel::qItem& item, std::size_t property, const kernel::Property_value& old_value,
                           const kernel::Property_value& new_value) override;
  void on_item_renamed(kernel::qItem& item, const std::string&) override;

  // Containers built and not yet freed.
  [[nodiscard]] std::size_t live_containers() const noexcept { return m_containers.size(); }
  // Sensors of bound containers that listen to the store.
  [[nodiscard]] std::size_t live_sensors() const noexcept;

  class Container;

private:
  friend class Container;
  void wake(const kernel::qItem& item);
  void release(Container& container);

  kernel::iRow_evaluator* m_evaluator;
  std::vector<std::unique_ptr<Container>> m_containers;
  std::vector<std::unique_ptr<Container>> m_released;  // freed once no handler of theirs runs
  int m_dispatching = 0;
};

struct Row_window_entry {
  kernel::Index_cursor cursor{true};  // registered with its leaf
  kernel::Tree_data_item item;        // the item as it was placed
  int height = 0;
  std::vector<std::string> values;  // the texts of its cells, as projected
  bool projected = false;           // its values are in the data cells
};

// Selection flags of the spreadsheet, set by its table.
namespace selection_flag {
inline constexpr std::uint32_t no_part = 0x1;  // takes no part in the selection
inline constexpr std::uint32_t additive_allowed = 0x2;
inline constexpr std::uint32_t multi = 0x8;  // selections made here are multi selections
}  // namespace selection_flag

// Type-to-search flags.
namespace search_flag {
inline constexpr std::uint32_t after_current = 0x1;  // start after the current row
inline constexpr std::uint32_t empty_finds_nothing = 0x2;
inline constexpr std::uint32_t clear_when_not_found = 0x4;  // no match: no current row
}  // namespace search_flag

class Data_set_spreadsheet_presenter_with_sensors : private kernel::iIndex_observer,
                                                    private iCell_sensor_owner,
                                                    public kernel::iSelection_container {
public:
  static constexpr int default_row_height = 450;

  // The matrix's containers come from `sensors`, which outlives the presenter.
  Data_set_spreadsheet_presenter_with_sensors(iSpreadsheet_view& view, iMatrix_container_kernel& sensors,
                                              kernel::iRow_evaluator& evaluator,
                                              kernel::iSelection_set* selection = nullptr);
  Data_set_spreadsheet_presenter_with_sensors(const Data_set_spreadsheet_presenter_with_sensors&) = delete;
  Data_set_spreadsheet_presenter_with_sensors& operator=(const Data_set_spreadsheet_presenter_with_sensors&) = delete;
  ~Data_set_spreadsheet_presenter_with_sensors() override;

  // Takes the contract's columns preset, data set, saved scroll path, group
  // display options (the iteration depth kept when there are none) and data
  // collector.
  void set_contract(Presentation_resolver& resolver);
  // Replaces only the data collector; the columns preset is kept.
  void set_data_collector(std::shared_ptr<kernel::Auto_data_collector> collector);
  void empty_hook_a() {}
  [[nodiscard]] const Group_display_options* iteration_instructions() const noexcept { return m_iteration; }
  [[nodiscard]] std::uint32_t iteration_depth() const noexcept { return m_iteration_depth; }
  [[nodiscard]] const std::shared_ptr<kernel::Auto_data_collector>& data_collector() const noexcept {
    return m_collector;
  }
  // Row numbers of numbering columns are then counted on the worker and
  // applied when `main` is pumped; without them they are counted at once.
  void set_row_number_services(kernel::Data_set_worker& worker, kernel::Main_thread_queue& main);
  // Rebuilds the cell sensor class and the source expressions, then fills
  // the visible rows from `top_row` of the index; in the contract's mode
  // 0x101 from the entry of its saved path (the first entry when the path
  // leads nowhere any more), in mode 0x201 from the first row whose text
  // matches the contract's row text, in mode 0x401 from the start item's row.
  void refresh(long top_row = 0);
  // The sensor class for the preset's columns and the source expressions of
  // every tree level; every sensors container is detached.
  void build_sensor_expressions();
  // Scrolls by whole windows; false when the window did not move.
  bool page_down();
  bool page_up();
  void scroll_to(long top_row);

  // Type-to-search: the first row from the current one (search_text), after
  // it (search_next) or before it backwards (search_previous) whose column
  // text begins with the text, case ignored; the visible rows first, then
  // the index, once round from the other end. The row found becomes current
  // and selected, the window moving to show it.
  bool search_text(const std::string& text, int column, std::uint32_t flags = 0);
  bool search_next(const std::string& text, int column, std::uint32_t flags = 0);
  bool search_previous(const std::string& text, int column, std::uint32_t flags = 0);
  // search_next with an empty text finding nothing: the row found, -1 none.
  long search(const std::string& prefix, int column);
  // Row of the last search's match, -1 none.
  [[nodiscard]] long last_found_row() const noexcept { return m_last_found; }

  // Start-entry lookups: from the cursor on, the first entry of the item, or
  // whose column text begins with the text (case ignored), or of the saved
  // path. Group entries are passed over when the index takes them as invalid
  // positions (its flag groups_invalid). The cursor moves only on a match.
  bool find_entry_of_item(const kernel::qItem& item, kernel::Index_cursor& cursor);
  bool find_entry_matching_text(const std::string& text, int column, kernel::Index_cursor& cursor);
  bool find_entry_by_saved_path(const Saved_tree_path& path, kernel::Index_cursor& cursor);
  // The path of the first visible row, into the contract's path component
  // (mode 0x101 only).
  void save_top_row_path(Presentation_resolver& resolver);
  // The saved path of the first visible row.
  [[nodiscard]] Saved_tree_path top_row_path();

  // A plain move makes the row's item the only selected one; an additive
  // move (when the selection flags allow it) toggles it, unless `keep_mark`
  // keeps a marked row as it is. Group and summary rows select nothing.
  void set_current_row(long row, bool additive = false, bool keep_mark = false);
  [[nodiscard]] long current_row() const noexcept { return m_current; }
  // Makes the first selected item of the selection set current, the window
  // moving to show it, and marks the rows of every selected item.
  bool sync_from_selection();
  void set_selection_flags(std::uint32_t flags) noexcept { m_selection_flags = flags; }
  [[nodiscard]] std::uint32_t selection_flags() const noexcept { return m_selection_flags; }
  // Unmarks every row and empties the selection set (nothing happens when the
  // spreadsheet takes no part in the selection).
  void clear_selection();
  // The selected mark of the row's tree item in the index.
  [[nodiscard]] bool is_row_selected(long row) const;
  // The container the table reports for selection changes, null none.
  void set_selection_container(kernel::iSelection_container* container) noexcept { m_container = container; }
  // Selection-change commands (0x4001) queued for the container.
  [[nodiscard]] int selection_change_posts() const noexcept { return m_selection_posts; }

  [[nodiscard]] int visible_rows() const noexcept { return m_rows.size(); }
  [[nodiscard]] long top_row() const noexcept { return m_top; }
  [[nodiscard]] const Row_window_entry& row(int n) const { return *m_rows.at(n); }
  // One record per visible row, in window order.
  [[nodiscard]] const Sensors_matrix& sensors() const noexcept { return *m_matrix; }
  // The source expressions of a tree level, one per column (empty beyond the levels).
  [[nodiscard]] const Cell_source_expressions& expressions_of_level(int level) const noexcept;
  [[nodiscard]] int column_count() const noexcept { return m_preset ? static_cast<int>(m_preset->columns.size()) : 0; }
  // The layout as the last commit left it.
  [[nodiscard]] const Presenter_layout& layout() const noexcept { return m_layout; }
  [[nodiscard]] const Row_number_jobs& row_number_jobs() const noexcept { return *m_jobs; }
  // Rows of the whole data set as the last row-number count found them.
  [[nodiscard]] long counted_rows() const noexcept { return m_counted_rows; }
  // Checks the window against the index; false with what is wrong.
  bool check(std::string* why = nullptr) const;

  // The knob of the spreadsheet (the contract's), null when none.
  [[nodiscard]] Spreadsheet_manipulator_knob* knob() const noexcept;
  // The visible rows of these items (sorted ids), and collapsed group rows
  // holding one, are laid out again by the knob; the rows below move by what
  // a row grew.
  void relayout_rows(std::span<const kernel::Item_id> items);
  // An operation of the presenter runs (its update context is open).
  [[nodiscard]] bool busy() const noexcept { return m_context != nullptr; }

private:
  class Host;
  friend class Host;
  struct Search_start;

  void on_index_changed(kernel::iData_set& set, bool structure) override;
  void on_cell_sensor_changed(int column, int row) override;
  // Fills the rows as refresh does, with the sensor expressions as they are.
  // With `find_start` the contract's mode chooses the start entry.
  void refill(long top_row, bool find_start);
  struct Start_entry {
    int code;      // 3 a found entry, 2 the first entry
    long top;      // the row the window starts at
    long current;  // the current row
  };
  Start_entry find_start_entry(std::uint32_t mode, const kernel::Index_cursor& first);
  void finish(Presenter_update_context& context);
  void detach_rows();
  // Marks every row for removal at commit and appends rows from `at`.
  void fill_rows_from(Presenter_update_context& context, kernel::Index_cursor at, long top);
  void append_row(Presenter_update_context& context, const kernel::Index_cursor& at);
  void project_row(int row);
  void project_cell(int row, int column, std::int32_t first_row_position);
  void start_row_numbers(Presenter_update_context& context, int start_result, long known);
  [[nodiscard]] bool shows_numbering_column() const;
  // Binds the sensors of window row `row` (its matrix record) to the row's
  // item, or fills a group row's cells; the row's texts follow.
  void bind_row_sensors(int row, Row_window_entry& entry);
  [[nodiscard]] std::string group_cell(const kernel::Tree_data_item& item, int column) const;
  [[nodiscard]] std::string cell_text(const kernel::Tree_data_item& item, int column);
  [[nodiscard]] int row_height(const kernel::Tree_data_item& item) const;
  void store_row_height(Row_window_entry& entry);
  [[nodiscard]] int window_row_of(long row) const noexcept;
  [[nodiscard]] kernel::qStore* store_of_rows() const;
  // Window search from row `from` (-1: none); the window row found or -1.
  [[nodiscard]] int search_window(const std::string& upper, int column, int from, bool forward) const;
  // Index walk from `from` towards the end (or the start) to `stop`
  // (exclusive, -1: none); the row found or -1. Cell expressions are
  // evaluated with the index unlocked.
  long search_index(const std::string& upper, int column, long from, long stop, bool forward);
  bool run_search(const std::string& text, int column, std::uint32_t flags, int kind);
  void show_found_row(long row);
  // Selection steps of the update contexts.
  void sync_row_selection(int row);
  void unmark_selection();
  void clear_selection_set();
  void set_mark(int row, bool on);

  iSpreadsheet_view* m_view;
  kernel::iRow_evaluator* m_evaluator;
  kernel::iSelection_set* m_selection;
  kernel::iSelection_container* m_container = nullptr;
  std::uint32_t m_selection_flags = 0;
  int m_selection_posts = 0;
  bool m_additive_move = false, m_keep_mark = false;  // of the operation running
  const Group_display_options* m_iteration = nullptr;
  std::uint32_t m_iteration_depth = 0;
  std::shared_ptr<kernel::Auto_data_collector> m_collector;
  Contract_ptr m_contract;
  kernel::Column_preset_definition* m_preset = nullptr;
  kernel::General_spreadsheet_presentation_settings* m_settings = nullptr;
  std::shared_ptr<kernel::iData_set> m_set;
  Block_ring<Row_window_entry*> m_rows;
  long m_top = 0;
  long m_current = -1;
  long m_last_found = -1;
  long m_counted_rows = -1;
  int m_data_rows = 0;            // rows written into the data cells
  bool m_auto_code_flag = false;  // row numbers of a restored path are counted without it
  Presenter_layout m_layout;
  Presenter_update_context* m_context = nullptr;     // the operation's, while it runs
  std::vector<std::pair<int, int>> m_changed_cells;  // (row, column) the operation changed
  Update_command_queue m_queue;
  std::unique_ptr<Host> m_host;
  std::unique_ptr<Row_number_jobs> m_jobs;
  std::unique_ptr<Sensors_matrix> m_matrix;
  std::vector<Cell_source_expressions> m_expressions;  // by tree level
};
