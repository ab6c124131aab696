// The presenter's commands: keyboard navigation, column moves, tree
// expansion, item creation and deletion (keys and characters), typed values
// and check boxes, the host's item actions; combo drop-downs, the clipboard
// and drops, and sorting by a column header forward to Presenter_combo,
// Presenter_clipboard and Presenter_sorting.
#include <algorithm>
#include <cctype>
#include <mutex>

#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/presenter_internal.h"
#include "spreadsheet/presentation/user_input_assignment.h"
#include "spreadsheet/sheet/update_commands.h"

using namespace kernel;
namespace cf = context_flag;
namespace cw = command_word;
using Presenter = Data_set_spreadsheet_presenter_with_sensors;

namespace {

// Carries out commands on a window of rows that shows a part of the index. The current row is kept
// as the sheet's selected index entry, and its window row is looked up when needed, with a
// negative number when it lies outside. A typical command opens an Operation_scope, scrolls and
// adds or drops rows through that context, and finishes with make_current. Data is changed by a
// Data_set_manipulator or a script inside a Presenter_edit, and the window is adjusted afterwards.
// Scripts can alter the rows, so row numbers taken before them are checked again.
bool same_entry(const Index_cursor& a, const Index_cursor& b) {
  return a.points_somewhere() && b.points_somewhere() && a.leaf() == b.leaf() && a.slot() == b.slot();
}

// The value of a check box as a number: the platform's conversion, an item 1.
long check_box_value(const variant& v) {
  if (v.GetItem()) return 1;
  return v.to_long();
}

}  // namespace

// Reads a leading whole number: blanks and tabs are skipped, one sign is accepted, and reading
// stops at the first character that is no digit. " -12x" gives -12.
std::int32_t level_from_text(std::string_view text) noexcept {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  bool any = false;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    any = true;
    // Capping at each digit keeps long input from overflowing. The cap is 2147483648, one above
    // the largest positive result, so that the negative side can still reach its minimum. The
    // return line cuts a positive value to 2147483647.
    value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 31);
  }
  // Text without a digit, such as "abc" or a lone "-", counts as 0.
  if (!any) return 0;
  return static_cast<std::int32_t>(negative ? -value : std::min<long long>(value, 0x7fffffff));
}

// --- the host's records ---

const Item_actions* Presenter::item_actions() const {
  const iPresenter_table* table = m_sheet->table_interface();
  return table ? table->get_item_actions() : nullptr;
}

qItem* Presenter::owner_item() const {
  const iPresenter_table* table = m_sheet->table_interface();
  return table ? table->get_owner_item() : nullptr;
}

// Sources of this kind refuse the new item commands and the Delete key. expandable makes the same
// comparison for the whole-tree walks.
bool Presenter::source_is_collector() const { return m_contract && static_cast<int>(m_contract->source_kind) == 1000; }

// --- keyboard navigation ---

bool Presenter::extending(std::uint32_t modifiers) const {
  // Both conditions are needed: without the multiselection option a Shift key only moves the
  // current row.
  return (modifiers & cw::shift) && (m_sheet->options & sheet_option::multiselection);
}

// Moves within the window only. A target before the first or after the last window row is ignored,
// so callers bring the neighbouring row in first. With 10 rows, a step of 1 from row 9 does
// nothing.
void Presenter::move_current_by(Presenter_update_context& c, int delta, bool extend) {
  const int row = window_row_of_entry(m_sheet->get_selected_index_entry());
  const int target = row + delta;
  if (row < 0 || target < 0 || target >= m_rows->size()) return;
  if (extend) {
    select_range(m_rows->at(target)->cursor, c, 0, -1, -1);
    make_current(c, target, false);
  } else {
    make_current(c, target);
  }
}

// The selected entry outside the window comes into it: the window starts
// one entry above it when it lies before the rows, ends one below it otherwise.
void Presenter::bring_selected_into_window(Presenter_update_context& c) {
  const Index_cursor& s = m_sheet->get_selected_index_entry();
  if (!s.points_somewhere() || window_row_of_entry(s) >= 0) return;
  show_entry_outside_window(c, s);
}

void Presenter::run_navigation_command(std::uint32_t word, const Command_record*) {
  Index_set* idx = index();
  // The mask keeps bits 8 to 23 of the command word, which the moves test for Shift and other
  // modifiers.
  const std::uint32_t modifiers = word & 0xffff00;
  Operation_scope context(*this, 0);
  // Without a selected entry no navigation command does anything, not even the jumps to the first
  // or last row.
  if (!m_sheet->has_selected_entry()) {
    return;
  }
  {
    // The hold covers the whole move, since the moves walk the index entry by entry. The inner
    // block releases it before the operation scope closes.
    Index_hold hold(*this, idx);
    switch (cw::command_of(word)) {
      case cw::first_row:
        move_to_first_row(context, modifiers);
        break;
      case cw::last_row:
        move_to_last_row(context, modifiers);
        break;
      case cw::first_column:
        move_to_first_column(context);
        break;
      case cw::last_column:
        move_to_last_column(context);
        break;
      case cw::next_column:
        // A column move scrolls with the current row in view, so a row that was scrolled out of
        // the window is fetched first.
        if (window_row_of_entry(m_sheet->get_selected_index_entry()) < 0) bring_selected_into_window(context);
        move_to_next_column(context, 1);
        break;
      case cw::previous_column:
        if (window_row_of_entry(m_sheet->get_selected_index_entry()) < 0) bring_selected_into_window(context);
        move_to_previous_column(context, 1);
        break;
      case cw::row_up:
        move_row_up(context, modifiers);
        break;
      case cw::row_down:
        step_current_row_down(context, modifiers);
        break;
      case cw::page_up:
        move_page_up(context, modifiers);
        break;
      case cw::page_down:
        move_page_down(context, modifiers);
        break;
      case cw::parent_row:
        move_to_parent_row(context, modifiers);
        break;
      case cw::select_all:
        select_all_rows(context, modifiers);
        break;
      default:
        break;
    }
  }
}

// Three cases follow from the current row's place. Inside the window the step goes to the row
// above. At row 0 the previous entry is first added on top. Outside the window the current entry
// is only brought back into view, without a step.
bool Presenter::move_row_up(Presenter_update_context& c, std::uint32_t modifiers) {
  if (m_rows->size() == 0) return true;
  c.flags |= cf::correct_position;
  const bool extend = extending(modifiers);
  const int row = window_row_of_entry(m_sheet->get_selected_index_entry());
  if (row >= 1) {
    // Row 0 is the target and its upper part is cut off by row_offset. With an offset of 8 the
    // rows shift by 8, and row 0 is whole before it becomes current.
    if (row == 1 && c.layout.row_offset > 0) {
      c.scroll_rows_by(c.layout.row_offset);
      drop_rows_below(c, 1);
    }
    move_current_by(c, -1, extend);
    return true;
  }
  if (row == 0) {
    Index_cursor before;
    if (!previous_visible(m_rows->at(0)->cursor, before)) {
      // the start of the data: the first row comes whole into view
      c.scroll_rows_by(c.layout.row_offset);
      return true;
    }
    // Adding a row on top renumbers the others: the current entry is now row 1, so the step of -1
    // below lands on the new row 0.
    prepend_row(c, before);
    c.scroll_rows_by(c.layout.row_offset);
    drop_rows_below(c, 1);
    move_current_by(c, -1, extend);
    return true;
  }
  // The selected entry is not in the window. This key press only shows it again, and the next one
  // moves.
  if (m_sheet->get_selected_index_entry().points_somewhere()) bring_selected_into_window(c);
  return true;
}

// The counterpart of move_row_up, with one more case: if bit 0x2000 is set in the flags, the step
// stops at the last window row and brings in no further entry.
bool Presenter::step_current_row_down(Presenter_update_context& c, std::uint32_t flags) {
  if (m_rows->size() == 0) return true;
  c.flags |= cf::correct_position;
  // Extending downwards asks for more than extending does: the selection mode must also allow
  // several rows.
  const bool extend = (flags & cw::shift) && (m_sheet->selection_mode & selection_mode::several) &&
                      (m_sheet->options & sheet_option::multiselection);
  const int row = window_row_of_entry(m_sheet->get_selected_index_entry());
  const int last = m_rows->size() - 1;
  if (row < 0) {
    if (m_sheet->get_selected_index_entry().points_somewhere()) bring_selected_into_window(c);
    return true;
  }
  if (row < last) {
    // The next row is the last one in the window and is partly below the edge. The window scrolls
    // by exactly the hidden part, so a row with 12 hidden units comes up by 12.
    const bool partly_hidden_next = row + 1 == last && c.layout.hidden_rows_extent > 0;
    if (partly_hidden_next) {
      c.scroll_rows_by(-c.layout.hidden_rows_extent);
      drop_rows_above(c, 1);
    }
    const int now = window_row_of_entry(m_sheet->get_selected_index_entry());
    // A distance is passed, not a row number, because dropping rows at the top may have renumbered
    // the window.
    move_current_by(c, 1, extend);
    (void)now;
    return true;
  }
  // the last row: the next entry comes in at the bottom
  if (flags & 0x2000) return true;
  Index_cursor last_entry, next;
  if (!get_last_row_entry(last_entry) || !next_shown(last_entry, next)) {
    // the end of the data: the last row comes whole into view
    c.scroll_rows_by(-c.layout.hidden_rows_extent);
    drop_rows_above(c, 1);
    return true;
  }
  // The entry is appended before hidden_rows_extent is read, so that the scroll takes the new row
  // into account.
  append_row(c, next);
  c.scroll_rows_by(-c.layout.hidden_rows_extent);
  drop_rows_above(c, 1);
  move_current_by(c, 1, extend);
  return true;
}

// With the current row in the window, the view scrolls by one data area and the current row keeps
// its window position where it can. With the current row elsewhere, the window is rebuilt one page
// after it.
bool Presenter::move_page_down(Presenter_update_context& c, std::uint32_t modifiers) {
  Index_set* idx = index();
  if (!idx || idx->count() == 0 || m_rows->size() == 0) return true;
  const bool extend = extending(modifiers);
  // Taken as a copy because make_current changes the sheet's entry, while this function still
  // works from the old one.
  const Index_cursor selected = m_sheet->get_selected_index_entry();
  const int v = window_row_of_entry(selected);
  if (v >= 0) {
    c.flags |= cf::correct_position;
    Index_cursor final_entry;
    // The current row is already the final entry, so there is nothing to page to and the view
    // stays.
    if (last_shown(final_entry) && same_entry(final_entry, selected)) return true;
    c.scroll_rows_by(-data_area_length(c));
    fill_rows_below(c);
    bool end = false;
    // Room left after filling means the data ended. The rows go back down by the unused space, the
    // top is filled again, and the current row becomes the last one.
    if (has_room_below(c)) {
      c.scroll_rows_by(c.layout.space_after_rows);
      fill_rows_above(c);
      end = true;
    }
    drop_rows_above(c, 1);
    // In the middle of the data the row number is kept: a current row 3 is followed by whatever
    // entry now stands at row 3.
    int target = v;
    if (end) {
      target = m_rows->size() - 1;
      c.scroll_rows_by(-c.layout.hidden_rows_extent);
    } else {
      c.scroll_rows_by(c.layout.row_offset);
      drop_rows_below(c, 1);
    }
    // Rows were dropped and added since the number was read, so it is brought back into the range
    // of existing rows.
    target = std::clamp(target, 0, m_rows->size() - 1);
    if (extend) {
      select_range_at_row(c.layout.current_column, target, c, 0);
      make_current(c, target, false);
    } else {
      make_current(c, target);
    }
    return true;
  }
  // the selected entry is outside: a page from the entry before it
  Index_cursor start = selected;
  Index_cursor before;
  // The page is measured from the entry before the selected one. If the selected entry is the
  // first, it serves as the start itself.
  if (prev_shown(selected, before)) start = before;
  reset_rows(c);
  int page = data_area_length(c);
  Index_cursor at = start;
  // Walks on while the row still fits into what is left of the page. With an area of 100 and rows
  // of 30, the rest goes 100, 70, 40, 10, and the walk stops at the fourth entry, which becomes
  // the top row.
  for (Index_cursor next; row_height(*at.item()) <= page && next_shown(at, next); at = next)
    page -= row_height(*at.item());
  append_row(c, at);
  fill_rows_below(c);
  if (extend) {
    select_range_at_row(c.layout.current_column, 0, c, 1);
    make_current(c, 0, false);
  } else {
    make_current(c, 0);
  }
  // The window now starts at another entry, so the number of its top row has to be found again for
  // the numbering column.
  if (shows_numbering_column()) m_jobs->post_row_number_job(m_set, at, -1);
  return true;
}

// Mirrors move_page_down: the view scrolls by one data area when the current row is in the window.
// Otherwise the walk back through the index decides how the window is rebuilt.
bool Presenter::move_page_up(Presenter_update_context& c, std::uint32_t modifiers) {
  Index_set* idx = index();
  if (!idx || idx->count() == 0 || m_rows->size() == 0) return true;
  const bool extend = extending(modifiers);
  const Index_cursor selected = m_sheet->get_selected_index_entry();
  const int v = window_row_of_entry(selected);
  if (v >= 0) {
    c.flags |= cf::correct_position;
    Index_cursor first_entry;
    if (first_shown(first_entry) && same_entry(first_entry, selected)) return true;
    c.scroll_rows_by(data_area_length(c));
    fill_rows_above(c);
    bool start = false;
    // A gap that remains after filling means the start of the data was reached. The rows move up
    // to close it, and row 0 becomes current.
    if (has_gap_above(c)) {
      c.scroll_rows_by(-c.layout.space_before_rows);
      start = true;
    }
    drop_rows_below(c, 1);
    const int target = std::clamp(start ? 0 : v, 0, m_rows->size() - 1);
    if (extend) {
      select_range_at_row(c.layout.current_column, target, c, 0);
      make_current(c, target, false);
    } else {
      make_current(c, target);
    }
    return true;
  }
  // outside: the page before the selected entry
  int sum = 0;
  // Heights are summed backwards from the selected entry until two data areas are covered. With an
  // area of 100 and rows of 20 that takes ten entries. If the data starts before that, the window
  // is simply filled from the first entry.
  const int two_pages = 2 * data_area_length(c);
  Index_cursor walk = selected, before;
  bool reached_start = true;
  while (prev_shown(walk, before)) {
    walk = before;
    sum += row_height(*walk.item());
    if (sum >= two_pages) {
      reached_start = false;
      break;
    }
  }
  if (reached_start) {
    Index_cursor first;
    first_shown(first);
    fill_rows_from(c, first);
  } else {
    show_entry_outside_window(c, selected);
  }
  // The rows were replaced and not scrolled, so the whole area has to be drawn again.
  c.flags |= cf::full_redraw;
  if (m_rows->size() > 0) {
    if (extend) {
      select_range_at_row(c.layout.current_column, 0, c, 1);
      make_current(c, 0, false);
    } else {
      make_current(c, 0);
    }
  }
  return true;
}

// The window is rebuilt from the first entry even when that entry is already shown, which also
// brings a partly hidden first row whole into view. An index without shown entries leaves
// everything as it is.
bool Presenter::move_to_first_row(Presenter_update_context& c, std::uint32_t modifiers) {
  Index_cursor first;
  if (!first_shown(first)) return true;
  reset_rows(c);
  append_row(c, first);
  fill_rows_below(c);
  if (extending(modifiers)) {
    select_range(first, c, 5, c.layout.current_column, 0);
    make_current(c, 0, false);
  } else {
    make_current(c, 0);
  }
  return true;
}

bool Presenter::move_to_last_row(Presenter_update_context& c, std::uint32_t modifiers) {
  Index_cursor final_entry;
  if (!last_shown(final_entry)) return true;
  // the Shift key as the command word gives it (the key state when the key went down)
  const bool extend = extending(modifiers);
  const int d = window_row_of_entry(final_entry);
  // Only a final entry outside the window needs a rebuild. If it is already shown, it just becomes
  // current.
  if (d < 0) {
    reset_rows(c);
    // The window is built from the bottom up: the scroll makes space, the final entry goes in, and
    // the rows above it fill the area.
    c.scroll_rows_page_down();
    prepend_row(c, final_entry);
    fill_rows_above(c);
    // There are too few entries to fill the area from below, so the rows are moved up to the top
    // edge.
    if (has_gap_above(c)) {
      c.scroll_rows_by(-c.layout.space_before_rows);
      fill_rows_below(c);
    }
    c.scroll_rows_by(-c.layout.hidden_rows_extent);
    if (shows_numbering_column()) m_jobs->post_row_number_job(m_set, m_rows->at(0)->cursor, -1);
  }
  // Looked up again because the rebuild has given the final entry a window row that it did not
  // have before.
  const int target = window_row_of_entry(final_entry);
  if (extend) {
    select_range(final_entry, c, 5, c.layout.current_column, target);
    make_current(c, target, false);
  } else {
    make_current(c, target);
  }
  return true;
}

// The parent is the nearest earlier entry with a lower level. An entry at level 1 has none, so for
// it the command at most brings the row back into the window. False means that nothing was moved
// or shown.
bool Presenter::move_to_parent_row(Presenter_update_context& c, std::uint32_t) {
  const Index_cursor selected = m_sheet->get_selected_index_entry();
  const Tree_data_item* t = selected.item();
  if (!t) return false;
  if (t->level != 1) {
    Index_cursor walk = selected, before;
    while (prev_shown(walk, before)) {
      walk = before;
      if (walk.item()->level < t->level) {
        // The selected entry is changed first, so that bring_current_row_into_view works on the
        // parent and not on the old row.
        m_sheet->set_selected_index_entry(walk);
        bring_current_row_into_view(c);
        make_current(c, walk);
        return true;
      }
    }
    return false;
  }
  if (window_row_of_entry(selected) < 0 && m_rows->size() > 0) {
    bring_selected_into_window(c);
    return true;
  }
  return false;
}

// Every shown entry joins the selection (the marks in the index, the items
// in the set); the current row stays.
bool Presenter::select_all_rows(Presenter_update_context& c, std::uint32_t) {
  if (m_rows->size() == 0) return true;
  if (!(m_sheet->options & sheet_option::multiselection)) return false;
  // Unless the sheet keeps its selection set, the earlier selection is cleared before the rows are
  // added.
  if (!(m_sheet->options & sheet_option::keep_selection_set)) context_clear_selection(false);
  if (m_selection && !(m_sheet->selection_flags & selection_flag::no_part)) {
    m_selection->set_active_container(this);
    Index_cursor at;
    for (bool more = first_shown(at); more; more = next_shown(at, at)) {
      qItem* own = nullptr;
      // An item that was selected before may not be added again, so is_selected is asked as well
      // and its mark is still set. Rows without an item get no mark.
      if (row_item_of(*at.item(), own) && (m_selection->add(*own) || m_selection->is_selected(*own)))
        set_mark(at, true);
    }
  }
  c.layout.set_current_changed(true);
  return true;
}

// --- column navigation ---

namespace {

// The next (previous) visible column `steps` visible columns away; -1 none.
int visible_column_from(const Column_preset_definition& preset, int column, int steps, bool forward) {
  const int n = static_cast<int>(preset.columns.size());
  int at = column;
  for (int k = 0; k < steps; ++k) {
    int next = at;
    do next += forward ? 1 : -1;
    while (next >= 0 && next < n && !preset.columns[static_cast<std::size_t>(next)].is_visible());
    // Running out of columns after at least one step gives the last visible column found. With
    // columns 0 to 3 visible, five steps from column 1 end at 3, while one step from 3 gives -1.
    // Callers can therefore pass more steps than there are visible columns.
    if (next < 0 || next >= n) return k > 0 ? at : -1;
    at = next;
  }
  return at;
}

// Fixed columns at the left and both kinds of margin do not scroll, so they have no place on the
// scrolled axis.
bool is_non_margin_column(const Column_preset_definition& preset, int column) {
  if (column < 0 || column >= static_cast<int>(preset.columns.size())) return false;
  const Column_definition_record& c = preset.columns[static_cast<std::size_t>(column)];
  return !c.is_left_margin() && !c.is_right_margin() && column >= preset.fixed_left;
}

// The start of a data column along the column axis, after the fixed columns.
bool active_column_coordinates(const Column_preset_definition& preset, int column, int& start, int& width) {
  start = width = -1;
  if (!is_non_margin_column(preset, column)) return false;
  int x = 0;
  // Adds the widths of the visible scrolling columns before this one. With one fixed column of 50
  // followed by widths 100, 80 and 60, the last column starts at 180, because the fixed one is not
  // counted.
  for (int i = 0; i < column; ++i) {
    const Column_definition_record& c = preset.columns[static_cast<std::size_t>(i)];
    if (c.is_visible() && is_non_margin_column(preset, i)) x += c.width;
  }
  start = x;
  width = preset.columns[static_cast<std::size_t>(column)].width;
  return true;
}

}  // namespace

// Rule R when moving right (the column's end at the right edge when it ends
// beyond it), rule L when moving left; a column inside the view stays.
void Presenter::scroll_column_into_view(Presenter_update_context& c, bool rightward) {
  int p = 0, w = 0;
  if (!m_preset || !active_column_coordinates(*m_preset, c.layout.current_column, p, w)) return;
  // Both parts together give the position of the view's near edge in the same coordinates as the
  // column start.
  const int s = c.layout.column_offset + c.layout.column_scroll_position;
  // In a transposed sheet the columns run down the data area, so its height limits them and not
  // its width.
  const int e = c.layout.transposed() ? c.layout.data_height : c.layout.data_width;
  if (p >= s && p + w <= s + e) return;
  int target;
  // With the view at 0 and 300 long, moving right to a column at 280 of width 60 gives 340 - 300 =
  // 40, which puts its end at the edge. Moving left to a column at 100 with the view at 200 gives
  // 100, its start.
  if (rightward)
    target = p + w >= s + e ? p + w - e : p;
  else
    target = p <= s ? p : p + w - e;
  const int d = target - s;
  c.layout.column_scroll_position += d;
  c.compute_visible_extent();
  // The delta is added up, so several scrolls within one operation count together.
  c.layout.column_scroll_delta += d;
}

// The scroll also runs when there is no further column, so a current column that was scrolled out
// of view comes back.
bool Presenter::move_to_next_column(Presenter_update_context& c, int steps) {
  make_row_fully_visible(c);
  if (!m_preset) return true;
  const int next = visible_column_from(*m_preset, c.layout.current_column, steps, true);
  if (next >= 0 && next != c.layout.current_column) {
    c.layout.current_column = next;
    c.layout.set_current_changed(true);
  }
  scroll_column_into_view(c, true);
  return true;
}

// Works as move_to_next_column does, with the walk and the scroll rule for the left side.
bool Presenter::move_to_previous_column(Presenter_update_context& c, int steps) {
  make_row_fully_visible(c);
  if (!m_preset) return true;
  const int previous = visible_column_from(*m_preset, c.layout.current_column, steps, false);
  if (previous >= 0 && previous != c.layout.current_column) {
    c.layout.current_column = previous;
    c.layout.set_current_changed(true);
  }
  scroll_column_into_view(c, false);
  return true;
}

bool Presenter::move_to_first_column(Presenter_update_context& c) {
  if (column_count() == 0) return true;
  if (window_row_of_entry(m_sheet->get_selected_index_entry()) < 0) bring_selected_into_window(c);
  // The column index is used as the number of steps. Hidden columns make that more than needed,
  // and the walk then stops at the first visible column.
  const int a = c.layout.current_column;
  if (a > 0) return move_to_previous_column(c, a);
  return true;
}

bool Presenter::move_to_last_column(Presenter_update_context& c) {
  if (column_count() == 0) return true;
  if (window_row_of_entry(m_sheet->get_selected_index_entry()) < 0) bring_selected_into_window(c);
  // Counts all columns to the right, hidden ones included. The walk ends at the last visible
  // column when it runs out. A result of 0 means the current column is the last one.
  const int a = column_count() - c.layout.current_column - 1;
  if (a > 0) return move_to_next_column(c, a);
  return true;
}

// --- tree expansion ---

void Presenter::set_row_expanded(const Tree_data_item& entry, bool expand) {
  // The lookup concerns group rows only. The further conditions cover what the resolver needs,
  // since it takes references to all of them.
  if ((entry.flags2 & tree_flags2::not_in_expand_lookup) || !m_contract || !m_set || !entry.is_group_entry()) return;
  if (!m_library || !m_store || !m_evaluator) return;
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, *m_evaluator);
  CE_Lookup* lookup = resolver.get_expand_lookup();
  if (!lookup) return;
  const std::string path = m_set->group_path(entry);
  // The lookup lists collapsed groups, so an expanded one is recorded by its absence. Erasing
  // first also keeps a path from being listed twice when the group is collapsed again.
  std::erase(lookup->collapsed, path);
  if (!expand) lookup->collapsed.push_back(path);
  // An empty list says the same as no lookup at all, so it is removed.
  if (lookup->is_empty()) resolver.reset_expand_lookup();
}

// Counts the shown entries that follow with a deeper level, up to the first that is not deeper. An
// entry at level 2 followed by levels 3, 4, 3 and 2 gives 3. A collapsed entry gives 0.
int Presenter::count_subtree_rows(const Index_cursor& entry) const {
  const Tree_data_item* t = entry.item();
  if (!t || (t->flags & tree_flags::collapsed)) return 0;
  int n = 0;
  Index_cursor walk = entry, next;
  while (next_shown(walk, next) && next.item()->level > t->level) {
    ++n;
    walk = next;
  }
  return n;
}

// Opens the entry in the data set first and then inserts its children into the window, as far as
// they fit. A row out of range or an entry that is not collapsed changes nothing.
bool Presenter::expand_row_at(Presenter_update_context& c, int row) {
  if (row < 0 || row >= m_rows->size() || !m_set) return true;
  Index_cursor entry = m_rows->at(row)->cursor;
  const Tree_data_item* t = entry.item();
  if (!t || !(t->flags & tree_flags::collapsed)) return true;
  // The copy keeps the level and group as they were, because the pointer leads into the index that
  // expand is about to change.
  const Tree_data_item copy = *t;
  m_set->expand(entry);
  // The window row holds its own copy of the entry, so its flags have to be refreshed after the
  // index changed.
  m_rows->at(row)->item.flags = entry.item()->flags;
  set_row_expanded(copy, true);
  // the children's rows below it, as far as the area reaches
  if (row < m_rows->size() - 1) {
    int at = row + 1;
    Index_cursor walk = entry, next;
    // Inserts the children one after another until the level falls back or the next row would
    // start below the data area.
    while (next_shown(walk, next) && next.item()->level > copy.level && row_top(c, at) < data_area_length(c)) {
      // The remembered row top is dropped before each insertion, as every row below the new one
      // shifts.
      c.row_top_cache_row = -1;
      insert_row_at(c, at++, next);
      walk = next;
    }
    c.row_top_cache_row = -1;
    // rows after the children that no longer follow are taken out
    if (at < m_rows->size()) {
      // If the area was full before the children ended, the old row after them is no longer the
      // next shown entry. Everything from there on is cut, and the fill below continues with the
      // right entries.
      Index_cursor after;
      if (!next_shown(walk, after) || !same_entry(after, m_rows->at(at)->cursor)) trim_rows_to(c, at);
    }
  } else {
    // The expanded row was the last one in the window, so no rows are in the way and an ordinary
    // fill brings the children in.
    fill_rows_below(c);
  }
  drop_rows_below(c, 1);
  fill_rows_below(c);
  return true;
}

// Collapsing takes the rows out of the window before the data set closes the group, since the
// levels in the window still tell which rows belong to it. Rows that follow are then filled in
// from below.
bool Presenter::collapse_row_at(Presenter_update_context& c, int row) {
  if (row < 0 || row >= m_rows->size() || !m_set) return true;
  Index_cursor entry = m_rows->at(row)->cursor;
  const Tree_data_item* t = entry.item();
  if (!t || !t->is_group_entry() || (t->flags & tree_flags::collapsed)) return true;
  // Kept for the lookup entry written after the collapse, when the index may have changed under
  // the pointer.
  const Tree_data_item copy = *t;
  const int level = copy.level;
  // the subtree's rows leave the window first
  const bool had_current = [&] {
    // This has to be found out before rows are dropped. The current row belongs to the subtree if
    // it lies below the group row and no row up to it returns to the group's level.
    const int current = window_row_of_entry(m_sheet->get_selected_index_entry());
    return current > row && current < m_rows->size() && [&] {
      for (int r = row + 1; r <= current; ++r)
        if (m_rows->at(r)->item.level <= level) return false;
      return true;
    }();
  }();
  while (row + 1 < m_rows->size() && m_rows->at(row + 1)->item.level > level) drop_row(c, row + 1, false);
  m_set->collapse(entry);
  m_rows->at(row)->item.flags = entry.item()->flags;
  set_row_expanded(copy, false);
  // The current row has disappeared with the subtree, so the group row takes over.
  if (had_current) make_current(c, row);
  fill_rows_below(c);
  return true;
}

void Presenter::on_expand_command(std::uint32_t word, const Command_record* record) {
  Operation_scope context(*this, cf::full_redraw);
  raise_activity(2);
  const std::uint32_t code = cw::command_of(word);
  // The command for the current row looks up the selected entry, the other one takes the row from
  // the record. Without a record the row is -1, which expand_row_at ignores.
  const int row = code == cw::expand_current ? window_row_of_entry(m_sheet->get_selected_index_entry())
                  : record                   ? record->row
                                             : -1;
  if (code == cw::expand_current || code == cw::expand_row) expand_row_at(context, row);
}

void Presenter::on_collapse_command(std::uint32_t word, const Command_record* record) {
  Operation_scope context(*this, cf::full_redraw);
  raise_activity(2);
  const std::uint32_t code = cw::command_of(word);
  // Chooses the row as on_expand_command does. collapse_row_at ignores -1 in the same way.
  const int row = code == cw::collapse_current ? window_row_of_entry(m_sheet->get_selected_index_entry())
                  : record                     ? record->row
                                               : -1;
  if (code == cw::collapse_current || code == cw::collapse_row) collapse_row_at(context, row);
}

namespace {

// The whole-tree walks: each group of the subtree (every group without
// one) is expanded or collapsed, a level walk opens the groups above the
// target level and closes those at or below it; the index is rebuilt once.
enum class Expand_walk { expand, collapse, to_level };

}  // namespace

// Walks groups with a stack of its own, so deep trees need no recursion. It changes the collapse
// state and reports each change through the callback, but does not rebuild the index. The caller
// has to call apply_collapse_state when changed() is not 0.
class Tree_expand_context {
public:
  Tree_expand_context(iData_set& set, std::function<void(int, bool)> record)
      : m_set(&set), m_record(std::move(record)) {}
  void walk(int top, Expand_walk kind, int target_level) {
    const auto& groups = m_set->groups();
    std::vector<int> stack;
    if (top >= 0) {
      stack.push_back(top);
    } else {
      // Top-level groups go onto the stack in reverse, so that they come off in their own order.
      // The children are pushed the same way below.
      for (std::size_t g = groups.size(); g-- > 0;)
        if (!groups[g].removed && groups[g].parent < 0) stack.push_back(static_cast<int>(g));
    }
    while (!stack.empty()) {
      const int g = stack.back();
      stack.pop_back();
      const Group_record& r = groups[static_cast<std::size_t>(g)];
      // Skipping a removed group here also skips its children, because they are pushed only at the
      // end of the loop.
      if (r.removed) continue;
      const bool collapsed = m_set->is_collapsed(g);
      // Starting from the present state means that a group for which no rule asks a change is left
      // alone and not counted.
      bool want = collapsed;
      // Expanding leaves groups deeper than level 64 as they are. For a level walk with target 2,
      // groups of level 1 open and those of level 2 and deeper close.
      if (kind == Expand_walk::expand)
        want = r.level > 64 ? collapsed : false;
      else if (kind == Expand_walk::collapse)
        want = true;
      else
        want = r.level >= target_level;
      if (want != collapsed) {
        m_set->set_collapsed(g, want);
        // The callback is told whether the group is now open, the reverse of the collapsed flag.
        m_record(g, !want);
        ++m_changed;
      }
      // Children are visited even below a group that was just closed, so they show the new state
      // when it is opened again.
      for (auto it = r.children.rbegin(); it != r.children.rend(); ++it) stack.push_back(*it);
    }
  }
  [[nodiscard]] int changed() const noexcept { return m_changed; }

private:
  iData_set* m_set;
  std::function<void(int, bool)> m_record;
  int m_changed = 0;
};

namespace {

// The tree commands need at least one entry in the active set and a source that is not of the kind
// source_is_collector tests for.
bool expandable(const Presentation_contract* contract, iData_set* set) {
  return set && set->get_active_set().count() > 0 && !(contract && static_cast<int>(contract->source_kind) == 1000);
}

}  // namespace

bool Presenter::expand_all() {
  if (!expandable(m_contract.get(), m_set.get())) return true;
  Tree_expand_context walk(*m_set, [&](int g, bool open) {
    // Without group levels the collapse state still changes, but no path is recorded for it.
    if (m_set->group_levels() > 0) set_row_expanded(m_set->groups()[static_cast<std::size_t>(g)].saved, open);
  });
  walk.walk(-1, Expand_walk::expand, 0);
  // The index is rebuilt once after the walk, and not at all when every group was already in the
  // wanted state.
  if (walk.changed()) m_set->apply_collapse_state();
  return true;
}

bool Presenter::collapse_all() {
  if (!expandable(m_contract.get(), m_set.get())) return true;
  Tree_expand_context walk(*m_set, [&](int g, bool open) {
    // An entry made up on the spot is enough here: set_row_expanded looks at the group flag and
    // uses the entry to find its group path.
    Tree_data_item e;
    e.flags = tree_flags::group_entry;
    e.group = g;
    set_row_expanded(e, open);
  });
  walk.walk(-1, Expand_walk::collapse, 0);
  if (walk.changed()) m_set->apply_collapse_state();
  return true;
}

namespace {

// The groups whose entries carry the selected items: an item's deepest group,
// a selected group row's own group.
std::vector<int> selected_groups(iSelection_set& selection, iData_set& set) {
  std::vector<int> out;
  for (qItem* item = selection.first_selected(); item; item = selection.next_selected(*item)) {
    // A negative number means the item has no group. Several selected items of one group add it
    // only once.
    const int g = set.group_of_item(*item);
    if (g >= 0 && std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
  }
  return out;
}

}  // namespace

bool Presenter::expand_selected() {
  if (!m_selection) return false;
  if (!expandable(m_contract.get(), m_set.get())) return true;
  Tree_expand_context walk(*m_set, [&](int g, bool open) {
    Tree_data_item e;
    e.flags = tree_flags::group_entry;
    e.group = g;
    set_row_expanded(e, open);
  });
  // Goes from each selected group up to its top ancestor, because a group shows only when all its
  // ancestors are open. Each walk takes in the whole subtree, so the last one covers everything
  // below the top ancestor.
  for (int g : selected_groups(*m_selection, *m_set))
    for (int up = g; up >= 0; up = m_set->groups()[static_cast<std::size_t>(up)].parent)
      walk.walk(up, Expand_walk::expand, 0);
  if (walk.changed()) m_set->apply_collapse_state();
  return true;
}

bool Presenter::collapse_selected() {
  if (!m_selection) return false;
  if (!expandable(m_contract.get(), m_set.get())) return true;
  Tree_expand_context walk(*m_set, [&](int g, bool open) {
    Tree_data_item e;
    e.flags = tree_flags::group_entry;
    e.group = g;
    set_row_expanded(e, open);
  });
  // Only the selected groups and what lies below them are closed. Their ancestors keep their
  // state, so the group rows remain visible.
  for (int g : selected_groups(*m_selection, *m_set)) walk.walk(g, Expand_walk::collapse, 0);
  if (walk.changed()) m_set->apply_collapse_state();
  return true;
}

int Presenter::expand_to_level() {
  std::string text;
  if (!m_level_prompt || !m_level_prompt->ask_level(text)) return 0;
  // The level is at least 1: "3" stays 3, while "0", "-5" and text without a number all give 1,
  // which closes the groups from level 1 down.
  const int level = std::max(level_from_text(text) - 1, 0) + 1;
  if (!expandable(m_contract.get(), m_set.get())) return 1;
  Tree_expand_context walk(*m_set, [&](int g, bool open) {
    Tree_data_item e;
    e.flags = tree_flags::group_entry;
    e.group = g;
    set_row_expanded(e, open);
  });
  walk.walk(-1, Expand_walk::to_level, level);
  if (walk.changed()) m_set->apply_collapse_state();
  return 1;
}

int Presenter::expand_selected_to_level() {
  std::string text;
  if (!m_level_prompt || !m_level_prompt->ask_level(text)) return 0;
  if (!m_selection) return 0;
  // The number is relative to each selected group. For a group of level 2, an answer of 1 gives
  // target 3, so the group opens and its subgroups close. An answer of 0 closes the group itself.
  const int depth = std::max(level_from_text(text), 0);
  if (!expandable(m_contract.get(), m_set.get())) return 1;
  Tree_expand_context walk(*m_set, [&](int g, bool open) {
    Tree_data_item e;
    e.flags = tree_flags::group_entry;
    e.group = g;
    set_row_expanded(e, open);
  });
  for (int g : selected_groups(*m_selection, *m_set))
    walk.walk(g, Expand_walk::to_level, m_set->groups()[static_cast<std::size_t>(g)].level + depth);
  if (walk.changed()) m_set->apply_collapse_state();
  return 1;
}

// --- items: creation and deletion ---

bool Presenter::insert_guards_pass() const {
  // One check serves insertion, deletion, paste and row moves. Combo options refuse, and so does
  // any cell state override other than -1 and 0. Without a contract nothing stands in the way.
  if (!m_contract) return true;
  if (m_contract->has_combo_options()) return false;
  return m_contract->cell_state_override == -1 || m_contract->cell_state_override == 0;
}

bool Presenter::create_new_item(Presenter_update_context&, Index_cursor& anchor, Index_cursor& created) {
  if (!m_set) return false;
  // The anchor stays empty when the window has no rows or nothing is selected. The calls below
  // then create the item in an empty index.
  if (m_rows->size() > 0 && m_sheet->has_selected_entry()) anchor = m_sheet->get_selected_index_entry();
  Script_for_manipulator script(m_script);
  Data_set_manipulator manipulator(*m_set, 0, &script);
  const Item_actions* actions = item_actions();
  // The edit lasts until the function returns, so callers place the new row after it has ended.
  Presenter_edit edit(m_script);
  // The table's own expression goes first. Only without one is a specification taken from the
  // anchor's entry, or from the top of the tree when there is no anchor.
  if (actions && !actions->new_item.empty()) {
    return anchor.points_somewhere()
               ? manipulator.create_new_item_from_expression(actions->new_item, owner_item(), anchor, created)
               : manipulator.create_new_item_from_expression_in_empty_index(actions->new_item, owner_item(), created);
  }
  Tree_data_entry_specification wanted;
  if (anchor.points_somewhere() ? !manipulator.get_entry_specification(anchor, wanted)
                                : !manipulator.get_top_entry_specification(wanted))
    return false;
  return anchor.points_somewhere() ? manipulator.create_new_item_after_entry(wanted, anchor, created)
                                   : manipulator.create_new_item_in_empty_index(wanted, created);
}

// The new row after the anchor's row and its visible subtree; it becomes current.
int Presenter::place_new_row(Presenter_update_context& c, const Index_cursor& anchor, const Index_cursor& created,
                             std::uint32_t flags) {
  if (!created.points_somewhere()) return 0;
  const int anchor_row = window_row_of_entry(anchor);
  // Bit 1 in the flags skips the anchor's visible subtree. For an anchor at row 4 with three shown
  // descendants, the new row goes to 8. Without the bit it goes to 5, directly below the anchor.
  const int b = (flags & 1) ? count_subtree_rows(anchor) + 1 : 1;
  const int target = anchor_row + b;
  if (window_row_of_entry(created) >= 0) {
    // the change walk placed it already
  } else if (anchor_row >= 0 && target <= m_rows->size()) {
    insert_row_at(c, target, created);
    drop_rows_below(c, 1);
  } else {
    // The anchor is not in the window or the place lies beyond its last row, so the window is
    // moved to the new entry.
    show_entry_outside_window(c, created);
  }
  make_current(c, created);
  // As the last row, the new one may be cut off at the bottom, so the window scrolls by the hidden
  // part.
  if (const int row = window_row_of_entry(created); row == m_rows->size() - 1 && row > 0) {
    c.scroll_rows_by(-c.layout.hidden_rows_extent);
    drop_rows_above(c, 1);
  }
  return 1;
}

qItem* Presenter::insert_item_after_row(int window_row, const std::string& expression) {
  return insert_item_at_row(window_row, expression, nullptr, false);
}

qItem* Presenter::insert_item_at_row(int window_row, const std::string& expression, qItem* self, bool under) {
  if (window_row < 0 || window_row >= m_rows->size()) return nullptr;
  return insert_item_at_entry(row(window_row).cursor, expression, self, under);
}

bool Presenter::find_item_entry(const qItem& item, Index_cursor& out) const {
  return m_set && m_set->find_entry(item, out);
}

// Creates the item after the entry, or under it as its child, and places its row. The created item
// is returned even if its row could not be placed, while null means that none was created.
qItem* Presenter::insert_item_at_entry(const Index_cursor& at, const std::string& expression, qItem* self, bool under) {
  if (!m_set || !m_host || expression.empty() || !at.item()) return nullptr;
  Operation_scope context(*this, cf::full_redraw);
  Index_cursor anchor(true);  // follows the rows an opening moves
  anchor = at;
  if (under) {
    // a collapsed parent opens first
    const Tree_data_item* t = anchor.item();
    const int shown = window_row_of_entry(anchor);
    // Only a collapsed entry with children and a row in the window is opened here, since
    // expand_row_at works on window rows.
    if ((t->flags & tree_flags::collapsed) && (t->flags & tree_flags::has_children) && shown >= 0)
      expand_row_at(context, shown);
  }
  Index_cursor created;
  qItem* made = nullptr;
  {
    // The block closes the edit, the manipulator and the script adapter before the window is
    // touched.
    Script_for_manipulator script(m_script);
    Data_set_manipulator manipulator(*m_set, 0, &script);
    Presenter_edit edit(m_script);
    // self is the presentation's root item (the project), else the table's owner
    qItem* owner = self ? self : m_contract && m_contract->root ? m_contract->root.get() : owner_item();
    if (under ? manipulator.create_new_sub_item_from_expression(expression, owner, anchor, created)
              : manipulator.create_new_item_from_expression(expression, owner, anchor, created))
      made = manipulator.last_created();
  }
  // A child goes directly below its parent (2), a sibling after the whole visible subtree of the
  // anchor (1).
  if (made) place_new_row(context, anchor, created, under ? 2 : 1);
  return made;
}

// Used where there is no row to start from. Depending on the first subcollection, the item becomes
// a child of the first level 1 entry or goes into the empty index.
qItem* Presenter::insert_first_item(const std::string& expression) {
  if (!m_set || !m_host || expression.empty()) return nullptr;
  Operation_scope context(*this, cf::full_redraw);
  Index_cursor parent, created;
  qItem* made = nullptr;
  {
    Script_for_manipulator script(m_script);
    Data_set_manipulator manipulator(*m_set, 0, &script);
    Presenter_edit edit(m_script);
    qItem* owner = m_contract && m_contract->root ? m_contract->root.get() : owner_item();
    Subcollection_info info;
    if (manipulator.get_first_subcollection_info(info) && (info.kind == 3 || info.kind == 6)) {
      Index_set& index = m_set->get_active_set();
      // The shared lock covers only the search. It is released with this block, before the
      // creation below changes the index.
      Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
      Index_cursor at;
      bool found = index.first(at);
      while (found && at.item()->level != 1) found = at.step_next(at);
      if (found) parent = at;
    }
    // An empty parent means that no level 1 entry was searched for or found, and the item then
    // goes in at the top.
    if (parent.points_somewhere() ? manipulator.create_new_sub_item_from_expression(expression, owner, parent, created)
                                  : manipulator.create_new_item_from_expression_in_empty_index(expression, owner, created))
      made = manipulator.last_created();
  }
  if (made && created.points_somewhere()) {
    // The row is appended only if it did not come into the window while the item was created,
    // which would show it twice.
    if (window_row_of_entry(created) < 0) {
      append_row(context, created);
      fill_rows_below(context);
    }
    make_current(context, created);
  }
  return made;
}

bool Presenter::first_subcollection_info(Subcollection_info& out) const {
  if (!m_set) return false;
  Data_set_manipulator manipulator(*m_set);
  return manipulator.get_first_subcollection_info(out);
}

// Serves the window without rows: the new entry is appended and not placed after an anchor, and
// the window is then scrolled so that its row is whole.
bool Presenter::create_item_at_current(Presenter_update_context& c) {
  Index_cursor anchor, created;
  if (!create_new_item(c, anchor, created) || !created.points_somewhere()) return false;
  if (window_row_of_entry(created) < 0) {
    append_row(c, created);
    fill_rows_below(c);
  }
  make_current(c, created);
  c.scroll_rows_by(-c.layout.hidden_rows_extent);
  drop_rows_above(c, 1);
  return true;
}

bool Presenter::create_item_after_current(Presenter_update_context& c) {
  Index_cursor anchor, created;
  if (!create_new_item(c, anchor, created)) return false;
  return place_new_row(c, anchor, created, 1) != 0;
}

bool Presenter::create_sub_item_at_current(Presenter_update_context& c, const std::string& expression) {
  const Index_cursor current = m_sheet->get_selected_index_entry();
  const Tree_data_item* t = current.item();
  if (!t || !m_set) return false;
  // a collapsed parent opens first
  const int row = window_row_of_entry(current);
  // The parent is opened before the item is created, so that the window shows the other children
  // when the new row is put below the parent.
  if ((t->flags & tree_flags::collapsed) && (t->flags & tree_flags::has_children) && row >= 0) expand_row_at(c, row);
  Script_for_manipulator script(m_script);
  Data_set_manipulator manipulator(*m_set, 0, &script);
  Index_cursor created;
  {
    // The edit ends with this block, before place_new_row works on the window.
    Presenter_edit edit(m_script);
    if (!manipulator.create_new_sub_item_from_expression(expression, owner_item(), current, created)) return false;
  }
  if (!created.points_somewhere()) return false;
  return place_new_row(c, current, created, 2) != 0;
}

// Only an entry with an item of its own can be deleted, never a group row. The table's delete
// expression replaces the manipulator's ordinary deletion when it is set.
bool Presenter::delete_current_item() {
  const Index_cursor entry = m_sheet->get_selected_index_entry();
  const Tree_data_item* t = entry.item();
  if (!t || t->is_group_entry() || !t->item || !m_set) return false;
  Script_for_manipulator script(m_script);
  Data_set_manipulator manipulator(*m_set, 0, &script);
  const Item_actions* actions = item_actions();
  Presenter_edit edit(m_script);
  return actions && !actions->delete_expression.empty()
             ? manipulator.delete_item_with_expression(entry, actions->delete_expression)
             : manipulator.delete_item(entry);
}

void Presenter::on_insert_key(std::uint32_t word, const Command_record*) {
  if (!insert_guards_pass()) return;
  const std::uint32_t code = cw::command_of(word);
  if (code == cw::new_item) {
    if ((m_settings && m_settings->is_f3_disabled()) || source_is_collector()) return;
    Operation_scope context(*this, cf::full_redraw);
    // With rows and a selected entry, the item goes after the current one. With no rows it becomes
    // the first. Rows without a selected entry leave the key without effect.
    if (m_rows->size() > 0 && m_sheet->has_selected_entry()) {
      bring_current_row_into_view(context);
      create_item_after_current(context);
    } else if (m_rows->size() == 0) {
      create_item_at_current(context);
    }
    return;
  }
  if (code == cw::new_sub_item) {
    const Item_actions* actions = item_actions();
    Operation_scope context(*this, cf::full_redraw);
    // Sub items need an expression from the table. There is no fallback as there is for a new
    // item.
    if (actions && !actions->new_sub_item.empty() && bring_current_row_into_view(context))
      create_sub_item_at_current(context, actions->new_sub_item);
  }
}

void Presenter::on_delete_key(std::uint32_t word, const Command_record*) {
  if (!insert_guards_pass() || cw::command_of(word) != cw::delete_item) return;
  if ((m_settings && m_settings->is_delete_disabled()) || m_rows->size() == 0) return;
  Operation_scope context(*this, 0);
  // A current row that was scrolled out of the window is not deleted, so the key removes only what
  // is in the window.
  if (m_sheet->has_selected_entry() && window_row_of_entry(m_sheet->get_selected_index_entry()) >= 0 &&
      !source_is_collector())
    delete_current_item();
}

// "." goes through the Delete key's guards: a read-only or combo
// spreadsheet keeps its items.
int Presenter::delete_current_item_command() {
  if (m_rows->size() == 0) return 0;
  // on_delete_key gives no answer, so the number of entries before and after shows whether
  // something was removed.
  const std::size_t before = m_set ? m_set->get_active_set().count() : 0;
  on_delete_key(cw::make(cw::delete_item));
  return m_set && static_cast<std::size_t>(m_set->get_active_set().count()) != before ? 1 : 0;
}

int Presenter::create_item_command() {
  if (source_is_collector() || !insert_guards_pass() || (m_settings && m_settings->is_f3_disabled())) return 0;
  Operation_scope context(*this, cf::full_redraw);
  int result = 0;
  // The current row is brought into view first. If that fails, an item is created only when the
  // window has no rows at all.
  if (bring_current_row_into_view(context))
    result = create_item_after_current(context) ? 1 : 0;
  else if (m_rows->size() == 0)
    result = create_item_at_current(context) ? 1 : 0;
  return result;
}

int Presenter::create_sub_item_command() {
  if (!insert_guards_pass()) return 0;
  const Item_actions* actions = item_actions();
  Operation_scope context(*this, cf::full_redraw);
  int result = 0;
  // Also needs at least one row, because the current entry becomes the parent.
  if (actions && !actions->new_sub_item.empty() && m_rows->size() > 0 && bring_current_row_into_view(context))
    result = create_sub_item_at_current(context, actions->new_sub_item) ? 1 : 0;
  return result;
}

// The answer is false for the handled characters as well, and the results of the commands are
// dropped.
bool Presenter::on_char(unsigned character, int, int) {
  switch (character) {
    case '.':
      delete_current_item_command();
      break;
    case 'r':
      create_item_command();
      break;
    case 's':
      create_sub_item_command();
      break;
    default:
      break;
  }
  return false;
}

bool Presenter::move_entry_after(const Index_cursor& entry, const Index_cursor& after, std::uint32_t flags) {
  Operation_scope context(*this, cf::full_redraw);
  // Becomes true only when the entry to follow has a row in the window. Otherwise the caller
  // learns that the entry was not placed after it.
  bool answer = false;
  if (entry.points_somewhere()) {
    if (after.points_somewhere()) {
      const int row = window_row_of_entry(after);
      if (row >= 0) {
        // Bit 1 in the flags moves the place behind the visible subtree, as in place_new_row:
        // after row 2 with two shown descendants the target is 5.
        const int target = row + 1 + ((flags & 1) ? count_subtree_rows(after) : 0);
        if (window_row_of_entry(entry) < 0) {
          if (target <= m_rows->size()) {
            insert_row_at(context, target, entry);
            drop_rows_below(context, 1);
          } else {
            show_entry_outside_window(context, entry);
          }
        }
        answer = true;
      }
    } else {
      // With no entry to follow, the moved one goes to the end of the window and is scrolled whole
      // into view.
      if (window_row_of_entry(entry) < 0) append_row(context, entry);
      context.scroll_rows_by(-context.layout.hidden_rows_extent);
      drop_rows_above(context, 1);
    }
  }
  return answer;
}

// --- typed values and check boxes ---

bool Presenter::assign_cell_value(const Tree_data_item& item, int column, const variant& value) {
  qItem* own = nullptr;
  if (!row_item_of(item, own) || !m_preset || column < 0 || column >= column_count() || !m_script) return false;
  const Column_definition_record& def = m_preset->columns[static_cast<std::size_t>(column)];
  const int level = item.definition_level;
  const std::string* statement = nullptr;
  // The first expression that is not empty for the row's level is used: the new data action, then
  // the destination, then the source. A column with none of them cannot be written.
  for (int id : {column_expr::combo_new_data_action, column_expr::destination, column_expr::source}) {
    const std::string* e = def.get_expression_def(level, id);
    if (e && !e->empty()) {
      statement = e;
      break;
    }
  }
  if (!statement) return false;
  const std::string text = complete_user_input_assignment(*statement);
  m_last_error.clear();
  Presenter_edit edit(m_script);
  return m_script->execute(text, own, &value, m_last_error);
}

bool Presenter::apply_cell_value(int column, int row, const variant& value) {
  if (row < 0 || row >= m_rows->size() || column < 0 || column >= column_count()) return true;
  Operation_scope context(*this, 0);
  // A copy, since the statement may change the rows while the value is being assigned.
  const Tree_data_item item = m_rows->at(row)->item;
  m_last_error.clear();
  const bool written = assign_cell_value(item, column, value) || m_last_error.empty();
  // the cell shows what was stored, not what was typed
  if (row < m_rows->size()) {
    project_cell(row, column, context.layout.first_row_position);
    // The changed area is a single cell given by equal corners: column 2 in row 5 gives {1, 2, 5,
    // 2, 5}.
    context.layout.changed_cells = {1, column, row, column, row};
    m_changed_cells.emplace_back(row, column);
  }
  return written;
}

void Presenter::apply_combo_choice(int column, int row, Combo_popup_definition& d, const variant& entry) {
  m_combo->apply_choice(column, row, d, entry);
}

void Presenter::apply_user_input(int column, int row) {
  if (row < 0 || row >= m_rows->size() || column < 0 || column >= column_count() || !m_script) return;
  const Tree_data_item item = m_rows->at(row)->item;
  qItem* own = nullptr;
  if (!row_item_of(item, own)) return;
  // The new value comes from the cell as it is shown: 0 becomes 1, and any other number or an item
  // becomes 0.
  const variant toggled(check_box_value(m_matrix->get_cell_value(column, row)) == 0 ? 1 : 0);
  const Column_definition_record& def = m_preset->columns[static_cast<std::size_t>(column)];
  const std::string* statement = def.get_expression_def(item.definition_level, column_expr::destination);
  // The destination goes before the source here too, but the combo's new data action plays no part
  // in a check box.
  if (!statement || statement->empty()) statement = def.get_expression_def(item.definition_level, column_expr::source);
  if (!statement || statement->empty()) return;
  Operation_scope context(*this, 0);
  {
    // The edit ends before the cell is projected, so the cell is read after the change is
    // complete.
    Presenter_edit edit(m_script);
    m_last_error.clear();
    m_script->execute(complete_user_input_assignment(*statement), own, &toggled, m_last_error);
  }
  if (row < m_rows->size()) {
    project_cell(row, column, context.layout.first_row_position);
    context.layout.changed_cells = {1, column, row, column, row};
    m_changed_cells.emplace_back(row, column);
  }
}

// --- item actions ---

void Presenter::run_holder_item_action() {
  iPresenter_table* table = m_sheet->table_interface();
  if (!table) return;
  std::vector<qItem*> items;
  // When the table reports no bound selection, the owner item stands in for it. It may be null,
  // which the loop skips.
  if (!table->get_bound_selection(items)) items = {table->get_owner_item()};
  for (qItem* item : items) {
    if (!item) continue;
    const Item_actions* actions = table->get_item_actions();
    // Set for each item in turn before its action runs, so the statement can read which item it is
    // meant for.
    if (m_script) m_script->set_item_variable(presenter_variable::target, item);
    if (!actions) continue;
    // The override action takes the place of the ordinary one. The two never both run for an item.
    if (!actions->override_action.empty())
      execute_code_on_item(item, actions->override_action);
    else if (!actions->action.empty())
      execute_code_on_item(item, actions->action);
  }
}

void Presenter::execute_code_on_item(qItem*, const std::string& statement) {
  const Tree_data_item* t = m_sheet->get_selected_index_entry().item();
  if (!t || t->is_group_entry() || !t->item || !m_script) return;
  qItem* item = t->item;
  // The selection variables are set before the statement, which may refer to them. A group row or
  // an entry without an item has ended the call by now.
  m_script->set_selection_variables(item);
  Presenter_edit edit(m_script);
  std::string error;
  m_script->execute(statement, item, nullptr, error);
}

void Presenter::goto_selected_item() {
  const Tree_data_item* t = m_sheet->get_selected_index_entry().item();
  // An entry without an item, or a presenter without a script, makes this do nothing.
  // popup_selected_item keeps the same conditions.
  if (t && t->item && m_script) m_script->goto_item(*t->item);
}

void Presenter::popup_selected_item() {
  const Tree_data_item* t = m_sheet->get_selected_index_entry().item();
  if (t && t->item && m_script) m_script->popup_item(*t->item);
}

// The answer is 0 on every path, and neither the expression's value nor its error text is passed
// on.
int Presenter::run_select_action(qItem* target, const std::string& expression) {
  if (m_rows->size() == 0 || !m_script) return 0;
  qItem* selected = nullptr;
  {
    // The hold protects the reading of the entry and ends with the block. Only the item pointer is
    // carried out of it.
    Index_hold hold(*this, index());
    const Tree_data_item* t = m_sheet->get_selected_index_entry().item();
    if (!t) return 0;
    Index_set* idx = index();
    // While the index has its groups marked invalid, a group row is refused as the selected entry.
    if (idx && (idx->flags() & Index_set::groups_invalid) && t->is_group_entry()) return 0;
    selected = t->item;
  }
  // no lock while Basic runs: it may change the data set
  m_script->set_item_variable(presenter_variable::target, target);
  // Both variables are in place before the expression runs, so it can read the target and the
  // selected item together.
  m_script->set_item_variable(presenter_variable::tree_select, selected);
  variant result;
  std::string error;
  {
    Presenter_edit edit(m_script);
    m_script->evaluate(expression, selected, result, error);
  }
  // The expression may have changed what the info bar shows, so the bar is invalidated whatever
  // the result was.
  if (iPresenter_table* table = m_sheet->table_interface()) table->invalidate_info_bar();
  return 0;
}

// --- combo drop-downs ---

bool Presenter::describe_combo_list(Combo_popup_definition& d, const Combo_cell& cell) {
  return m_combo->describe_list(d, cell);
}
bool Presenter::list_entries_again(Combo_popup_definition& d) { return m_combo->list_entries_again(d); }
bool Presenter::run_choice_action(Combo_popup_definition& d) { return m_combo->run_choice_action(d); }
bool Presenter::choose_row_item(Combo_popup_definition& d, const Combo_cell& cell) {
  return m_combo->choose_row_item(d, cell);
}

// --- the clipboard and drops ---

bool Presenter::is_clipboard_disabled() { return m_clipboard->disabled(); }
int Presenter::copy_selection() { return m_clipboard->copy_selection(); }
int Presenter::paste_clipboard() { return m_clipboard->paste_clipboard(); }
const std::string& Presenter::paste_refusal() const noexcept { return m_clipboard->paste_refusal(); }
// Dragging has no setting of its own and follows the one for copy, cut and paste.
bool Presenter::is_drag_disabled() { return is_clipboard_disabled(); }
bool Presenter::can_move_rows() const { return m_clipboard->can_move_rows(); }
// Two presenters share a source when their sets have the same owner and the same collection name,
// which must not be empty. Sets with source rows never match, since the owner and collection do
// not describe them.
bool Presenter::shares_source_with(const Presenter& other) const {
  if (!m_set || !other.m_set || m_set->has_source_rows() || other.m_set->has_source_rows()) return false;
  const kernel::qItem* owner = m_set->source_owner();
  return owner && owner == other.m_set->source_owner() && !m_set->source_collection().empty() &&
         m_set->source_collection() == other.m_set->source_collection();
}
std::vector<qItem*> Presenter::items_dragged_from(int row) { return m_clipboard->items_dragged_from(row); }
std::vector<qItem*> Presenter::items_dragged_with(qItem& item) { return m_clipboard->items_dragged_with(item); }

int Presenter::move_items_to_row(const std::vector<qItem*>& items, int row) {
  return m_clipboard->move_items_to_row(items, row);
}

int Presenter::paste_items_at(const std::vector<qItem*>& items, Clipboard_paste_destination& destination,
                              std::uint32_t request, std::int32_t x, std::int32_t y) {
  return m_clipboard->paste_items_at(items, destination, request, x, y);
}

int Presenter::paste_formats_at(const Clipboard_dnd_contract& contract, Clipboard_paste_destination& destination,
                                std::uint32_t request, std::int32_t x, std::int32_t y) {
  return m_clipboard->paste_formats_at(contract, destination, request, x, y);
}

int Presenter::get_row_paste_destination_at(std::uint32_t request, int row, int, Paste_destination_info& info) {
  return m_clipboard->row_destination_at(request, row, info);
}

int Presenter::get_selected_paste_destination(std::uint32_t request, Paste_destination_info& info) {
  return m_clipboard->selected_destination(request, info);
}

int Presenter::get_row_paste_destination(std::uint32_t request, const Index_cursor& entry,
                                         Paste_destination_info& info) {
  return m_clipboard->row_destination(request, entry, info);
}

int Presenter::get_current_paste_destination(std::uint32_t request, Paste_destination_info& info) {
  return m_clipboard->current_destination(request, info);
}

void Presenter::put_selection_to_clipboard(Clipboard_dnd_contract& contract) { m_clipboard->put_selection(contract); }

// Empties the list and hands out the member's address for the caller to fill. The list still
// belongs to the presenter, and any items left from an earlier operation are lost.
std::vector<qItem*>* Presenter::take_pending_items() {
  m_pending_items.clear();
  return &m_pending_items;
}

// Each call adds one change, whatever number is passed.
void Presenter::count_change(int) { ++m_change_count; }

// --- sorting by a column header ---

bool Presenter::sort_by_column(int column, std::uint8_t shift) { return m_sorting->sort_by_column(column, shift); }
