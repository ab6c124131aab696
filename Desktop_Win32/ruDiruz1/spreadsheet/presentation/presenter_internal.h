// The presenter's row window and the host of its update contexts: shared by
// the presenter's sources that change the window; the owned parts read the
// rows through the presenter (row, visible_rows) and include only
// presenter_scope.h.
#pragma once

#include <memory>
#include <string>

#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/presenter_row_window.h"
#include "spreadsheet/presentation/presenter_scope.h"
#include "spreadsheet/presentation/sensors_matrix.h"


// Carries the update context's requests to the presenter: it reads the row window, projects rows
// and cells, keeps the selection in step, loads and stores the sheet's layout, and passes events
// to the knob. A layout update does not reach the view at once; post_layout_update puts commands
// in the presenter's queue and flush_updates hands them over together. Rows are window rows
// counted from 0, not positions in the whole table. The object holds no rows of its own, only a
// pointer to the presenter and two flags of the running operation.
class Data_set_spreadsheet_presenter_with_sensors::Host final : public iRow_number_host {
public:
  explicit Host(Data_set_spreadsheet_presenter_with_sensors& p) : m_p(&p) {}

  int window_rows() const override { return m_p->m_rows->size(); }
  bool row_has_entry(int row) const override {
    return row >= 0 && row < m_p->m_rows->size() && m_p->m_rows->at(row)->cursor.points_somewhere();
  }
  // Both ends are cut to the window, so a range of -2 to 50 over 10 rows projects rows 0 to 9.
  void project_rows(int first, int last) override {
    for (int r = std::max(first, 0); r <= last && r < m_p->m_rows->size(); ++r) m_p->project_row(r);
  }
  // Rows added by the operation reach the data cells here.
  void update_row_icons(int first, int last) override {
    // Skips rows already projected, so a range that overlaps filled rows writes only the new ones.
    for (int r = std::max(first, 0); r <= last && r < m_p->m_rows->size(); ++r)
      if (!m_p->m_rows->at(r)->projected) m_p->project_row(r);
  }
  int first_row_position() const override { return m_p->get_first_row_position(); }
  void compute_scroll_metrics(Presenter_update_context& context) override { m_p->compute_scroll_metrics(context); }
  int sensor_columns() const override { return m_p->column_count(); }
  int cell_state(int column, int row) override { return m_p->get_cell_state(column, row); }
  void clear_selected_entry() override { m_p->m_sheet->clear_selected_index_entry(); }
  // A row outside the window leaves the previously selected entry in place; clearing it takes
  // clear_selected_entry.
  void select_row_entry(int row) override {
    if (row >= 0 && row < m_p->m_rows->size()) {
      m_p->m_sheet->set_selected_index_entry(m_p->m_rows->at(row)->cursor);
    }
  }
  void clear_selection() override { m_p->context_clear_selection(true); }
  bool has_selection_container() const override { return m_p->m_container != nullptr; }
  // Codes other than cell are dropped, and a cell code is only counted by the presenter.
  void post_to_selection_container(std::uint32_t code) override {
    if (code == update_code::cell) m_p->count_selection_post();
  }
  // Takes m_additive and m_keep_mark as they stand now, so the operation has to set them before
  // its context gets here.
  void sync_selection(int row) override {
    if (row >= 0 && row < m_p->m_rows->size())
      m_p->sync_selection(m_p->m_rows->at(row)->cursor, m_additive, 0, m_keep_mark);
  }
  // Only a row with a store item of its own changes the container's selection.
  void post_selection_change(int row, std::uint32_t) override {
    if (row < 0 || row >= m_p->m_rows->size() || !m_p->m_container) return;
    const kernel::Tree_data_item& item = m_p->m_rows->at(row)->item;
    kernel::qItem* own = nullptr;
    if (!row_item_of(item, own)) return;
    post_to_selection_container(update_code::cell);
  }
  // Starts from the sheet's layout and replaces what can have changed since it was stored: the
  // view height, the current row and, when there are settings, the custom row height.
  Presenter_layout stored_layout() const override {
    Presenter_layout l = m_p->m_sheet->layout;
    l.view_height = m_p->m_sheet->view().view_height();
    const kernel::Index_cursor& selected = m_p->m_sheet->get_selected_index_entry();
    const int row = m_p->window_row_of_entry(selected);
    // The current row is found again from the selected entry, as window rows shift with scrolling.
    // An entry in window row 3 gives 3, one that is not in the window gives row_outside, and no
    // entry gives -1.
    l.current_row = row >= 0 ? row : (selected.points_somewhere() ? row_outside : -1);
    if (m_p->m_settings) l.custom_row_height = m_p->m_settings->get_custom_row_height();
    return l;
  }
  void store_layout(const Presenter_layout& l) override {
    m_p->m_sheet->layout = l;
    m_p->m_sheet->layout.set_current_changed(false);  // served by this commit
  }
  bool has_column_preset() const override { return m_p->m_preset != nullptr; }
  void post_layout_update(std::uint32_t bit, const Presenter_layout& l) override {
    auto& queue = m_p->m_queue;
    switch (bit) {
      // Compares the marks each row should have with those it last had and posts only the rows
      // that differ. When the current row moves from 2 to 5 and no selected flag changes, just
      // rows 2 and 5 are posted.
      case 0x4: {
        // the rows whose current or selected mark no longer matches
        for (int r = 0; r < m_p->m_rows->size(); ++r) {
          Row_window_entry& e = *m_p->m_rows->at(r);
          const kernel::Tree_data_item* item = e.cursor.item();
          std::uint8_t marks = 0;
          if (item && (item->flags & kernel::tree_flags::selected)) marks |= Row_window_entry::selected_mark;
          if (r == l.current_row) marks |= Row_window_entry::current_mark;
          if (marks == e.marks) continue;
          e.marks = marks;
          queue.post({update_code::rows, r, 0, 1});
        }
        break;
      }
      case 0x8: {
        // Cells listed one by one take precedence over the range, which is then not looked at;
        // they are only posted here, not projected.
        if (!m_p->m_changed_cells.empty()) {
          for (const auto& [row, column] : m_p->m_changed_cells) queue.post({update_code::cell, row, column, 1});
          break;
        }
        // a range: its cells are written again (row numbers) and redrawn
        const int last_row = std::min(l.changed_cells[4], m_p->m_rows->size() - 1);
        // Elements 1 and 3 bound the columns and 2 and 4 the rows, both ends included. With
        // columns 1 to 3, rows 2 to 6 and a window of 5 rows, last_row is 4 and nine cells are
        // written.
        for (int c = l.changed_cells[1]; c <= l.changed_cells[3] && c < m_p->column_count(); ++c)
          for (int r = std::max(l.changed_cells[2], 0); r <= last_row; ++r) {
            // Uses the first row position of the layout being committed, not the one in the sheet,
            // and runs before the post so that the cell has its new content when the view is told.
            m_p->project_cell(r, c, l.first_row_position);
            queue.post({update_code::cell, r, c, 1});
          }
        break;
      }
      default:  // scrolled or redrawn whole
        queue.post({update_code::layout, 0, 0, 0});
        // One layout command stands for all rows, so the marks are brought up to date without
        // posting; otherwise the next mark comparison would post rows for differences already
        // covered.
        for (int r = 0; r < m_p->m_rows->size(); ++r) {
          Row_window_entry& e = *m_p->m_rows->at(r);
          const kernel::Tree_data_item* item = e.cursor.item();
          e.marks = static_cast<std::uint8_t>(
              (item && (item->flags & kernel::tree_flags::selected) ? Row_window_entry::selected_mark : 0) |
              (r == l.current_row ? Row_window_entry::current_mark : 0));
        }
    }
  }
  void flush_updates(bool) override {
    // Taking the commands comes before the view applies them, and an empty batch does not reach
    // the view at all.
    auto commands = m_p->m_queue.take();
    if (!commands.empty()) m_p->m_sheet->view().apply_update_commands(commands);
  }

  kernel::Index_set* active_index() override { return m_p->index(); }
  bool first_row_entry(kernel::Index_cursor& out) override { return m_p->get_first_row_entry(out); }
  const kernel::Column_preset_definition* column_preset() const override { return m_p->m_preset; }
  void set_total_row_count(long n) override { m_p->m_counted_rows = n; }

  // The knob.
  bool has_knob() const override { return m_p->knob() != nullptr; }
  // This and the other knob calls use the knob without testing for null, so has_knob must have
  // answered true first.
  void knob_set_state_flags(std::uint32_t bits) override { m_p->knob()->set_state_flags(bits); }
  void knob_clear_state_flags(std::uint32_t bits) override { m_p->knob()->clear_state_flags(bits); }
  void knob_on_update_finished() override { m_p->knob()->on_update_finished(); }
  void knob_move_row_graphics(int row, int offset) override {
    kernel::Index_cursor entry = m_p->m_rows->at(row)->cursor;
    m_p->knob()->move_row_graphics(entry, row, offset);
  }
  // The knob hears of the new current row, then of its selection.
  void knob_on_current_row_changed(int row, int column, bool selects) override {
    if (row < 0 || row >= m_p->m_rows->size()) return;
    Spreadsheet_manipulator_knob* knob = m_p->knob();
    Row_window_entry& entry = *m_p->m_rows->at(row);
    // The knob is told of the current row even when nothing is selected anew; the selection call
    // below comes second and depends on further conditions.
    knob->on_current_row_changed(entry, column, row);
    // a current row found again after a rebuild selects nothing anew: the
    // knob keeps marking what the rows' flags say
    if (!selects || (m_p->m_sheet->selection_flags & selection_flag::no_part)) return;
    // Additive selection needs both the operation's wish and the sheet's permission; with either
    // missing, the knob gets 0 in that bit.
    const bool additive = m_additive && (m_p->m_sheet->selection_flags & selection_flag::additive_allowed);
    kernel::Index_cursor at = entry.cursor;
    if (at.points_somewhere())
      knob->on_row_selection_changed(at, (additive ? 1 : 0) | Spreadsheet_manipulator_knob::row_marked_already);
  }

  // Read by sync_selection and by the knob's row selection; both stay as set until changed, so a
  // value left from one operation would act on the next.
  bool m_additive = false, m_keep_mark = false;  // of the operation running

private:
  // Not owned; the presenter must outlive this host.
  Data_set_spreadsheet_presenter_with_sensors* m_p;
};
