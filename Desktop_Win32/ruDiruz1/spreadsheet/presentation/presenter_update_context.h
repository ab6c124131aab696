// The record a presenter operation edits on its stack: a working copy of the
// view's layout, counters of what the rows did, and one commit that applies
// it all in a fixed order and posts the view's update commands.
#pragma once

#include <array>
#include <cstdint>

namespace context_flag {
inline constexpr std::uint32_t no_load = 0x1;
inline constexpr std::uint32_t no_update = 0x2;
inline constexpr std::uint32_t full_redraw = 0x4;
inline constexpr std::uint32_t read_cell_state = 0x10;
inline constexpr std::uint32_t redraw_all_at_commit = 0x20;
inline constexpr std::uint32_t rows_changed = 0x40;
inline constexpr std::uint32_t update_at_once = 0x80;
inline constexpr std::uint32_t always_read_cell_state = 0x100;
inline constexpr std::uint32_t knob_state = 0x200;
inline constexpr std::uint32_t correct_position = 0x400;
inline constexpr std::uint32_t keep_current_row = 0x20000;
inline constexpr std::uint32_t no_current_row = 0x400000;
inline constexpr std::uint32_t select_2 = 0x1000000;
inline constexpr std::uint32_t select_4 = 0x2000000;
inline constexpr std::uint32_t select_8 = 0x4000000;
inline constexpr std::uint32_t select_10 = 0x8000000;
inline constexpr std::uint32_t apply_nothing = 0x80000000;
}  // namespace context_flag

// The current row after a move outside the rows.
inline constexpr std::int32_t row_outside = -9999987;

struct Presenter_layout {
  std::int16_t layout_kind = 2;          // 4 and 5 transposed
  std::int32_t layout_word = 0;          // layout parameter word 8
  bool layout_word_flag = false;         // bit 0 of layout parameter word 7
  std::array<std::int32_t, 2> origin{};  // from the contract's margins
  std::int32_t row_scroll_position = 0, column_scroll_position = 0;
  std::int32_t row_offset = 0, column_offset = 0;
  std::int32_t space_before_rows = 0, visible_rows_extent = 0, space_after_rows = 0, hidden_rows_extent = 0;
  std::int32_t rows_extent = 0;
  std::int32_t row_header_band = 0, row_footer_band = 0, column_header_band = 0, column_footer_band = 0;
  std::int32_t view_height = 0, view_width = 0, data_height = 0, data_width = 0;
  bool floating_right_margin = false;
  std::int32_t min_data_width = 500, right_margin_width = 0;
  bool footer_is_percentage = false;
  std::int32_t footer_percentage = 0;
  std::int32_t entries_above = 0, first_row_ordinal = 0, second_row_ordinal = 0, end_ordinal = 0;
  std::int32_t index_entry_count = 0;
  std::array<std::int32_t, 4> scroll_percentages{};
  std::int32_t measured_rows = 0, measured_height = 0;
  std::int32_t first_row_position = 0, current_position = 0;
  std::int32_t current_row = 0, current_column = 0, current_cell_state = 0;
  std::int32_t marked_first_column = -1, marked_last_column = -1;
  bool column_range_marked = false;
  std::array<std::uint8_t, 17> update_marks{};  // the last: current_changed
  std::uint32_t update_word = 0;
  std::int32_t row_scroll_delta = 0, column_scroll_delta = 0;
  std::int32_t custom_row_height = 0;
  // The resize record: the column and the row just resized and their extents before.
  std::int32_t resized_column = -1, resized_row = -1, old_column_width = 0, old_row_height = 0;
  bool column_resized = false, row_resized = false;
  std::array<std::int32_t, 5> changed_cells{};  // flags (bit 0), first column, first row, last column, last row

  [[nodiscard]] bool transposed() const noexcept { return (layout_kind & 4) != 0; }
  [[nodiscard]] bool current_changed() const noexcept { return update_marks[16] != 0; }
  void set_current_changed(bool on) noexcept { update_marks[16] = on ? 1 : 0; }
  [[nodiscard]] std::int32_t row_axis_data_extent() const noexcept { return transposed() ? data_width : data_height; }
  // Data area from the view and its bands.
  void compute_areas() noexcept;
  // The split of the data area along the rows.
  void compute_row_split() noexcept;
  // The four scroll positions as fractions of the index, in 1/10000.
  void compute_scroll_percentages() noexcept;
};

class Presenter_update_context;

// What a context needs of its presenter, the spreadsheet, the knob and the
// table; everything but the rows is optional.
class iUpdate_context_host {
public:
  virtual ~iUpdate_context_host() = default;
  // Window rows and the sensor records beside them. The operations put rows
  // in and take them out at once; the commit applies what follows from it.
  [[nodiscard]] virtual int window_rows() const = 0;
  [[nodiscard]] virtual bool row_has_entry(int row) const = 0;
  // Copies sensor values of rows first..last into the data cells.
  virtual void project_rows(int, int) {}
  virtual void update_row_icons(int, int) {}
  virtual void mark_visible_rows(int /*current_row*/) {}
  [[nodiscard]] virtual int first_row_position() const { return 0; }
  virtual void compute_scroll_metrics(Presenter_update_context&) {}
  [[nodiscard]] virtual int sensor_columns() const { return 0; }
  [[nodiscard]] virtual int cell_state(int, int) { return 0; }
  // The knob.
  [[nodiscard]] virtual bool has_knob() const { return false; }
  virtual void knob_set_state_flags(std::uint32_t) {}
  virtual void knob_clear_state_flags(std::uint32_t) {}
  virtual void knob_on_update_finished() {}
  virtual void knob_move_row_graphics(int, int) {}
  // `selects`: the row's selection follows the move (else the current row is
  // only found again, and what is selected stays so).
  virtual void knob_on_current_row_changed(int /*row*/, int /*column*/, bool /*selects*/) {}
  // Selection: the spreadsheet's selected entry and the table's selection.
  virtual void clear_selected_entry() {}
  virtual void select_row_entry(int) {}
  virtual void clear_selection() {}
  [[nodiscard]] virtual bool has_selection_container() const { return false; }
  virtual void post_to_selection_container(std::uint32_t) {}
  virtual void sync_selection(int) {}
  // row -1: the selection went to no entry.
  virtual void post_selection_change(int /*row*/, std::uint32_t /*flags*/) {}
  // Layout.
  [[nodiscard]] virtual Presenter_layout stored_layout() const { return {}; }
  virtual void store_layout(const Presenter_layout&) {}
  [[nodiscard]] virtual bool has_column_preset() const { return true; }
  // One posting operation per update-kind bit, then the flush.
  virtual void post_update(std::uint32_t) {}
  // The same with the layout as it stands then (before its changes are reset).
  virtual void post_layout_update(std::uint32_t bit, const Presenter_layout&) { post_update(bit); }
  virtual void flush_updates(bool /*at_once*/) {}
};

class Presenter_update_context {
public:
  Presenter_update_context(iUpdate_context_host& host, std::uint32_t flags);
  Presenter_update_context(const Presenter_update_context&) = delete;
  Presenter_update_context& operator=(const Presenter_update_context&) = delete;

  void load_layout();
  void compute_visible_extent() noexcept;
  // Once; a second call does nothing.
  void commit();
  void store_layout() { m_host->store_layout(layout); }
  void reset_changes(std::uint32_t flag) noexcept;
  void read_current_cell_state();
  void set_current_row(int row, bool mark) noexcept;
  void set_current_cell(int column, int row) noexcept;
  void shift_row_graphics(int first, int last, int offset);
  void reset_row_extents() noexcept;
  std::int32_t scroll_rows_by(std::int32_t d) noexcept;
  void scroll_rows_page_down() noexcept;
  void fit_view_to_rows() noexcept;
  // Rows of the window as the operation left them so far.
  [[nodiscard]] int rows_after_changes() const { return m_host->window_rows(); }
  [[nodiscard]] iUpdate_context_host& host() const noexcept { return *m_host; }
  // The update kind of the pending layout (update-kind bits).
  [[nodiscard]] std::uint32_t update_kind() const noexcept;

  Presenter_layout layout;
  std::uint32_t flags;
  int loaded_rows = 0;
  int prepended_rows = 0, appended_rows = 0;
  int changed_first_row = 0, changed_last_row = 0;
  int removed_top_rows = 0, removed_bottom_rows = 0;
  int removed_first_row = 0, removed_last_row = 0;
  int dropped_top_rows = 0;
  int last_row = -1;
  int pending_current_row = -1;
  int row_top_cache_row = -1, row_top_cache = 0;
  int prepended_hidden_rows = 0, removed_hidden_top_rows = 0;
  std::uint8_t selection_marks = 0;
  // The rows are being built again (a refresh, a changed index): the current
  // row is only found again, and what was selected stays so.
  bool rebuilding_rows = false;
  int saved_current_row = 0, saved_current_column = 0;
  int current_row_delta = 0;
  int new_current_row = -1;
  int loaded_last_row = -1;
  int erased_rows = 0;
  int position_adjustment = 0;
  int inserted_rows = 0;
  int shift_last_row = 0, shift_offset = 0;
  int first_row_position_at_load = 0;
  // The change walk: the window row the next entry should occupy, the rows walked.
  int walk_row = 0, walked_rows = 0;
  int remembered_row = -1;  // the walk row where the remembered selected item came in again

private:
  void current_row_step();
  iUpdate_context_host* m_host;
  bool m_committed = false;
};
