// The data-set spreadsheet the presenter fills: the view its cells and
// update commands go to, its links, its stored layout and the selection
// state kept for it (the selected entry and the multiselection origin).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_value.h"
#include "platform/kernel/tree_data/index_set.h"
#include "spreadsheet/presentation/presenter_update_context.h"

namespace kernel {
struct Column_preset_definition;
}
class Data_set_spreadsheet_presenter_with_sensors;
class iPresenter_table;

namespace update_code {
inline constexpr std::uint32_t cell = 0x4001;           // one cell; to a selection container: the selection changed
inline constexpr std::uint32_t rows = 4097;             // rows from `row`, `count` of them
inline constexpr std::uint32_t layout = 4106;           // the whole view; after a sort: the content anew
inline constexpr std::uint32_t expanded = 4102;         // rows expanded outside the window's rows
inline constexpr std::uint32_t collapsed = 4103;        // rows collapsed outside the window's rows
inline constexpr std::uint32_t force_refresh = 0x101f;  // the presentation shows itself anew
}  // namespace update_code

struct Update_command {
  std::uint32_t code = 0;
  int row = 0;
  int column = 0;
  int count = 0;
  friend bool operator==(const Update_command&, const Update_command&) = default;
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

// Selection flags of the spreadsheet, set by its table.
namespace selection_flag {
inline constexpr std::uint32_t no_part = 0x1;  // takes no part in the selection
inline constexpr std::uint32_t additive_allowed = 0x2;
inline constexpr std::uint32_t multi = 0x8;  // selections made here are multi selections
}  // namespace selection_flag

// Option word: option 2 allows selecting several rows (ranges, select all);
// option 4 gives icons only to columns whose "Show icon" is set and keeps
// the widest text of the tracked column.
namespace sheet_option {
inline constexpr std::uint32_t keep_selection_set = 0x1;
inline constexpr std::uint32_t multiselection = 0x2;
inline constexpr std::uint32_t limit_icons = 0x4;
}  // namespace sheet_option

// Selection mode word.
namespace selection_mode {
inline constexpr std::uint32_t current_only = 0x1;  // copy and paste take the selected entry's item alone
inline constexpr std::uint32_t several = 0x2;       // rows join the selection set (flags 3)
inline constexpr std::uint32_t multi = 0x8;
}  // namespace selection_mode

class Data_set_spreadsheet {
public:
  // A table spreadsheet keeps its columns preset when its presenter goes.
  explicit Data_set_spreadsheet(iSpreadsheet_view& view, bool table_spreadsheet = false)
      : m_view(&view), m_table_spreadsheet(table_spreadsheet) {}
  Data_set_spreadsheet(const Data_set_spreadsheet&) = delete;
  Data_set_spreadsheet& operator=(const Data_set_spreadsheet&) = delete;
  // Its presenter goes with it.
  ~Data_set_spreadsheet();

  [[nodiscard]] iSpreadsheet_view& view() const noexcept { return *m_view; }
  [[nodiscard]] bool is_table_spreadsheet() const noexcept { return m_table_spreadsheet; }

  // --- links ---
  [[nodiscard]] Data_set_spreadsheet_presenter_with_sensors* presenter() const noexcept { return m_presenter; }
  void set_presenter(Data_set_spreadsheet_presenter_with_sensors* presenter) noexcept { m_presenter = presenter; }
  [[nodiscard]] iPresenter_table* table_interface() const noexcept { return m_table; }
  void set_table_interface(iPresenter_table* table) noexcept { m_table = table; }
  [[nodiscard]] kernel::Column_preset_definition* column_preset() const noexcept { return m_preset; }
  void set_column_preset(kernel::Column_preset_definition* preset) noexcept { m_preset = preset; }

  // --- the selected index entry (the current row's entry) ---
  [[nodiscard]] const kernel::Index_cursor& get_selected_index_entry() const noexcept { return m_selected; }
  void set_selected_index_entry(const kernel::Index_cursor& entry) { m_selected = entry; }
  void clear_selected_index_entry() { m_selected.release(); }
  [[nodiscard]] bool has_selected_entry() const noexcept { return m_selected.points_somewhere(); }

  // --- the multiselection origin ---
  [[nodiscard]] const kernel::Index_cursor& get_multiselection_origin() const noexcept { return m_origin; }
  void set_multiselection_origin(const kernel::Index_cursor& entry) { m_origin = entry; }
  void clear_multiselection_origin() { m_origin.release(); }
  [[nodiscard]] bool is_multiselection_origin_empty() const noexcept { return !m_origin.points_somewhere(); }

  void clear_last_found_entry_by_isearch() noexcept { last_found_row = -1; }

  std::uint32_t selection_flags = 0;
  std::uint32_t options = 0;
  std::uint32_t selection_mode = 0;
  Presenter_layout layout;  // as the last commit stored it
  long last_found_row = -1;
  std::int32_t horizontal_position = 0;  // HIMETRIC the table scrolled its columns by
  // With option 4: the column whose widest text (pixels, its tree indent
  // included) the painter keeps in `tree_text_width`; -1 none.
  std::int32_t tracked_column = -1;
  std::int32_t tree_text_width = 0;
  // A row of a selected item that the data lost: it becomes current again
  // when it comes back (an undo) before the current row moved elsewhere.
  kernel::Item_id lost_current_item;

private:
  iSpreadsheet_view* m_view;
  bool m_table_spreadsheet;
  Data_set_spreadsheet_presenter_with_sensors* m_presenter = nullptr;
  iPresenter_table* m_table = nullptr;
  kernel::Column_preset_definition* m_preset = nullptr;
  kernel::Index_cursor m_selected{true};  // registered: it stays on its item
  kernel::Index_cursor m_origin{true};
};
