// The frame's in-place editor (Frame_cell_editor).
#include "spreadsheet/window/spreadsheet_frame_editor.h"

#include <algorithm>

#include "spreadsheet/presentation/sensors_matrix.h"
#include "spreadsheet/window/delayed_editor_start.h"
#include "spreadsheet/window/spreadsheet_frame.h"

namespace cw = command_word;

namespace {

constexpr std::uint32_t read_only_value = 0x20000000u;  // a value's flag: the user may not change it

}  // namespace

int Frame_cell_editor::window_row() const noexcept {
  return m_edit ? static_cast<int>(m_edit->row + m_edit->top - m_frame.m_table.top_row()) : -1;
}

Vu_rect Frame_cell_editor::rect() {
  if (!m_edit) return {};
  Sheet_column_set columns;
  Sheet_layout layout;
  m_frame.hit_layout(columns, layout);
  const int column = m_edit->column, row = window_row();
  if (row < 0 || row >= layout.stored_row_count || column < 0 || column >= layout.column_count) return {};
  Vu_rect r;
  const std::uint32_t code = layout.get_cells_rect({column, row, column, row}, r, 0);
  layout.to_device_rect(r, code);
  r = normalized(r);
  // what shows of the band that holds the column
  const Vu_rect area = m_frame.shown_area_of(layout, code);
  if (!intersect(r, r, area)) return {};
  // one pixel off the left, the top and the right of the cell
  r = {r.left + 1, r.top + 1, r.right - 1, r.bottom};
  if (m_edit->cell_type == Cell_type::tree) {
    const Sheet_row* sr = m_frame.m_table.rows().row_at(row);
    const std::int32_t indent = layout.scaled_width();
    r.left += indent / 2 + indent * std::max(sr ? sr->level : 1, 1) + indent - 1;
  }
  return r.is_empty() ? Vu_rect{} : r;
}

bool Frame_cell_editor::contains(Vu_point point) {
  const Vu_rect r = rect();
  return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
}

bool Frame_cell_editor::caret_to_point(Vu_point point, bool extend) {
  if (!m_edit || !m_frame.m_host) return false;
  const std::vector<std::int32_t> edges = m_frame.m_host->editor_char_edges();
  if (edges.empty()) return false;
  const std::size_t at = caret_offset_at(m_edit->text.text(), edges, point.x);
  const std::size_t caret = m_edit->text.caret(), anchor = m_edit->text.anchor();
  if (extend)
    m_edit->text.select_to(at);
  else
    m_edit->text.place_caret(at);
  m_edit->pushed_before = 0;
  if (m_edit->text.caret() != caret || m_edit->text.anchor() != anchor) changed();
  return true;
}

bool Frame_cell_editor::start(int column, int row, const std::string& text, int options, Combo_popup_definition* record,
                              std::optional<Vu_point> caret_point) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_frame.m_table.presenter();
  if (!p || row < 0 || row >= m_frame.m_table.rows().row_count() || column < 0 ||
      column >= m_frame.m_table.column_count())
    return false;
  if (!p->is_cell_enabled(column, row)) return false;
  if (m_edit) end(true);
  Sheet_column_set columns;
  Sheet_layout layout;
  m_frame.hit_layout(columns, layout);
  Frame_cell_edit edit;
  edit.column = column;
  edit.row = row;
  edit.top = m_frame.m_table.top_row();
  edit.cell_type = layout.cell_type_at(column, row);
  const std::string old = m_frame.m_table.cell_text(column, row);
  // a typed start text is a change already, unless the value is marked
  // read-only: then the edit starts from the old text
  const bool typed = !text.empty() && !p->sensors().get_cell_value(column, row).IsFlagOn(read_only_value);
  // the caret at a point selects nothing
  const bool at_point = (options & edit_option::caret_at_point) && caret_point;
  edit.text.load(old, typed ? text : old, !at_point && (options & edit_option::select_all) != 0, typed);
  // a dictionary cell's drop-down, from the record given or described now
  if (edit.cell_type == Cell_type::dictionary_box && !(options & edit_option::no_list)) {
    Frame_dictionary_list list;
    bool listed = record != nullptr;
    if (record)
      list.record = std::move(*record);
    else
      listed = p->describe_combo_list(list.record, {column, row});
    if (listed) {
      list.rows = combo_list_rows(list.record);
      // store items of one type, else a table of the entries' texts
      if (Combo_list_command command;
          combo_list_command_of(list.record, 0, command) || combo_values_command_of(list.record, list.rows, 0, command))
        list.table = std::move(command);
      list.keep_open = (options & edit_option::keep_list_open) != 0;
      list.open = true;
      list.word = text;
      edit.list = std::move(list);
    }
  }
  m_edit = std::move(edit);
  if (rect().is_empty()) {
    m_edit.reset();  // no visible area: no edit
    return false;
  }
  if (at_point) {
    // the press fell on the text as the cell shows it, from its start
    m_edit->text.place_caret(0);
    if (!caret_to_point(*caret_point, false)) m_edit->text.place_caret(m_edit->text.text().size());
  }
  changed();
  if (m_edit->list && (!text.empty() || m_edit->list->keep_open)) show_dictionary_list();
  return true;
}

void Frame_cell_editor::show_dictionary_list() {
  Frame_dictionary_list& list = *m_edit->list;
  if (!list.table || !m_frame.m_host) return;
  const Vu_rect cell = rect();
  if (cell.is_empty()) return;
  list.table->requested_width = cell.width();
  list.record.chosen_row = -1;
  // the list's search selects the first row that begins with the word
  if (!m_frame.m_host->show_table_list(cell, *list.table, list.record, list.open ? list.word : std::string())) return;
  list.shown = true;
  list.search = list.open ? list.word : std::string();
}

void Frame_cell_editor::hide_dictionary_list() {
  if (!m_edit || !m_edit->list || !m_edit->list->shown) return;
  m_edit->list->shown = false;
  m_edit->list->search.clear();
  if (m_frame.m_host) m_frame.m_host->hide_list();
}

void Frame_cell_editor::dictionary_char(unsigned character) {
  Frame_dictionary_list& list = *m_edit->list;
  const bool white = character == ' ' || character == frame_key::tab || character == frame_key::enter ||
                     character == '\n' || character == '\f' || character == '\v';
  if (white) {
    hide_dictionary_list();
    return;
  }
  if (list.shown) {
    if (m_frame.m_host) m_frame.m_host->search_table_list(character);
    return;
  }
  // the word at the caret, up to the caret, picks the row
  const std::string& text = m_edit->text.text();
  const std::size_t caret = m_edit->text.caret();
  const std::size_t start = word_at(text, caret).first;
  list.word = text.substr(start, caret - start);
  list.open = true;
  show_dictionary_list();
}

void Frame_cell_editor::enter_dictionary_list() {
  Frame_dictionary_list& list = *m_edit->list;
  list.open = true;
  // the shown table takes the keys until it closes
  const bool taken = m_frame.m_host && m_frame.m_host->enter_table_list();
  if (taken) {
    take_dictionary_choice();
    return;
  }
  hide_dictionary_list();
}

std::optional<variant> dictionary_choice_of(const Frame_dictionary_list& list) {
  if (!list.table) return std::nullopt;
  if (!list.table->table) return variant::item(list.record.value_item);  // the "<none>" row: Nothing
  // a table of the entries' texts: the entry at the chosen row's place
  const std::int32_t k = list.record.chosen_row;
  if (k < 0 || k >= static_cast<std::int32_t>(list.rows.values.size())) return std::nullopt;
  return list.rows.values[static_cast<std::size_t>(k)];
}

void Frame_cell_editor::take_dictionary_choice() {
  if (!m_edit || !m_edit->list) return;
  const std::optional<variant> choice = dictionary_choice_of(*m_edit->list);
  if (!choice) {
    hide_dictionary_list();  // no row stands for an entry: the edit goes on
    return;
  }
  Combo_popup_definition record = m_edit->list->record;
  const variant value = *choice;
  const int column = m_edit->column, row = row_in_view();
  end(false);
  Data_set_spreadsheet_presenter_with_sensors* p = m_frame.m_table.presenter();
  if (p && row < p->visible_rows() && column < m_frame.m_table.column_count() && p->is_cell_enabled(column, row))
    p->apply_combo_choice(column, row, record, value);
}

int Frame_cell_editor::row_in_view() {
  const int row = window_row();
  Data_set_spreadsheet_presenter_with_sensors* p = m_frame.m_table.presenter();
  if (!m_edit || !p || (row >= 0 && row < p->visible_rows())) return row;
  m_frame.m_table.scroll_to(m_edit->row + m_edit->top);
  return window_row();
}

namespace {

std::string refused_date_text(const std::string& text, const std::string& example) {
  const bool blank = text.find_first_not_of(" \t") == std::string::npos;
  return (blank ? std::string("A date is needed here") : "\"" + text + "\" is not a date") +
         ": type one as the table writes dates, like " + example + ".";
}

}  // namespace

void Frame_cell_editor::refuse_date() {
  if (!m_edit || !m_frame.m_host) return;
  // the cell's own text shows how a date is written, else today's date
  vq_date shown;
  const std::string& source = m_edit->text.source();
  std::string example = source;
  if (!vq_date::Parse(vq_string(source), shown) || shown.IsNull()) {
    const vq_date now = vq_date::Now();
    example = vq_date(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0).GetString().str();
  }
  m_refusing = true;
  m_frame.m_host->report_refusal(refused_date_text(m_edit->text.text(), example));
  m_refusing = false;
}

void Frame_cell_editor::refuse_value(const std::string& why) {
  if (!m_edit || !m_frame.m_host) return;
  // the statement's own place in Basic's message says nothing to the user
  const std::size_t place = why.rfind("<statement>", 0) == 0 ? why.find(": ") : std::string::npos;
  m_refusing = true;
  m_frame.m_host->report_refusal("\"" + m_edit->text.text() +
                                 "\" was not taken: " + (place == std::string::npos ? why : why.substr(place + 2)));
  m_refusing = false;
}

bool Frame_cell_editor::end(bool commit, bool keep_bad_date) {
  if (!m_edit) return true;
  if (m_refusing) return false;  // the focus went to the report
  Data_set_spreadsheet_presenter_with_sensors* p = m_frame.m_table.presenter();
  std::optional<variant> value;
  if (commit && p && m_edit->text.in_user_input()) {
    if (m_edit->cell_type != Cell_type::date) {
      value = variant(m_edit->text.text().c_str());
    } else if (vq_date date; vq_date::Parse(vq_string(m_edit->text.text()), date) && !date.IsNull()) {
      value = variant(date);
    } else if (keep_bad_date) {
      // no date: the text stays in the editor to be mended, or dropped with Escape
      refuse_date();
      return false;
    }
  }
  hide_dictionary_list();
  const int row = value ? row_in_view() : -1;
  // the cell shows again where the editor was; a written value repaints it too
  const Vu_rect shown = rect();
  Frame_cell_edit edit = std::move(*m_edit);
  m_edit.reset();
  if (m_frame.m_host && edit.caret_timer) m_frame.m_host->stop_caret_timer(edit.caret_timer);
  if (!shown.is_empty()) m_frame.invalidate_drawing(&shown);
  if (value && !p->apply_cell_value(edit.column, row, *value) && keep_bad_date) {
    // the column's statement refused it: the text goes back into the editor
    edit.caret_timer = 0;
    m_edit = std::move(edit);
    refuse_value(p->last_error());
    changed();
    return false;
  }
  return true;
}

bool Frame_cell_editor::key_down(unsigned key, bool control, bool shift) {
  switch (key) {
    case frame_key::enter:
      if (end(true, true)) m_frame.navigate(cw::row_down, 0x2000);
      return true;
    case frame_key::escape:
      m_edit->text.reload();
      end(false);
      return true;
    case frame_key::tab:
      if (control) return false;
      if (end(true, true)) m_frame.navigate(shift ? cw::previous_column : cw::next_column);
      return true;
    case frame_key::up:
      if (end(true, true)) m_frame.navigate(cw::row_up);
      return true;
    case frame_key::down:
      if (m_edit->list && m_edit->list->shown) {
        enter_dictionary_list();
        return true;
      }
      if (end(true, true)) m_frame.navigate(cw::row_down);
      return true;
    case frame_key::left:
    case frame_key::right: {
      // the caret pushed out of the text leaves the cell: past the end at
      // once, before the start at the second push
      const Cell_text_edit& t = m_edit->text;
      const bool left = key == frame_key::left;
      const bool collapses = t.has_selection() && !shift;
      if (collapses || t.caret() != (left ? 0 : t.text().size())) break;
      if (left && ++m_edit->pushed_before < 2) return true;
      if (end(true, true)) m_frame.navigate(left ? cw::previous_column : cw::next_column);
      return true;
    }
    default:
      break;
  }
  m_edit->pushed_before = 0;
  if (!m_edit->text.on_key(key, shift, control)) return false;
  changed();
  return true;
}

void Frame_cell_editor::changed() {
  if (!m_edit) return;
  // the caret shows while the user acts: its blink starts again
  m_edit->caret_shown = true;
  if (m_frame.m_host) {
    const unsigned id = m_frame.m_host->start_caret_timer();
    if (m_edit->caret_timer && id != m_edit->caret_timer) m_frame.m_host->stop_caret_timer(m_edit->caret_timer);
    m_edit->caret_timer = id;
  }
  const Vu_rect r = rect();
  if (!r.is_empty()) m_frame.invalidate_drawing(&r);
}

bool Frame_cell_editor::press(Vu_point point, bool extend) {
  if (!m_edit) return false;
  if (contains(point)) {
    caret_to_point(point, extend);
    m_edit->selecting = true;
    return true;
  }
  return !end(true, true);  // refused: the press only said why
}

bool Frame_cell_editor::select_to(Vu_point point, bool left_held) {
  if (!left_held) {
    release();  // released where the window did not see it
    return false;
  }
  // off the editor the selection stays as it was
  if (!contains(point)) return false;
  caret_to_point(point, true);
  return true;
}

bool Frame_cell_editor::typed(unsigned character) {
  m_edit->pushed_before = 0;
  if (!m_edit->text.on_char(character)) return false;
  changed();
  if (m_edit->list) dictionary_char(character);
  return true;
}

bool Frame_cell_editor::blink(unsigned timer_id) {
  if (!m_edit || timer_id == 0 || timer_id != m_edit->caret_timer) return false;
  m_edit->caret_shown = !m_edit->caret_shown;
  const Vu_rect caret = m_frame.m_host ? m_frame.m_host->editor_caret_rect() : Vu_rect{};
  if (!caret.is_empty()) m_frame.invalidate_drawing(&caret);
  return true;
}

void Frame_cell_editor::start_after_pause(const Sheet_cell_ref& cell, Vu_point point) {
  Ascii_editor_delayed_runner::instance().schedule(Ascii_editor_delayed_runner::click_delay_ms, &m_frame.m_table,
                                                   cell.column, cell.row, {},
                                                   Ascii_editor_delayed_runner::click_options, {point.x, point.y});
}

void Frame_cell_editor::drop_pending_start() noexcept { Ascii_editor_delayed_runner::instance().cancel(); }
