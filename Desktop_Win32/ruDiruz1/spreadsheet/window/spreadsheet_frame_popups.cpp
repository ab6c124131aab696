// The pop-up cell editors (Frame_popups) and the values they write: the
// calendar of date cells, the colour picker and the drop-down lists. The
// host window runs each pop-up; the choice becomes a value of the cell's
// kind, written through the presenter as one transaction.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "spreadsheet/presentation/sensors_matrix.h"
#include "spreadsheet/window/spreadsheet_frame.h"
#include "spreadsheet/window/spreadsheet_frame_popups.h"

std::int32_t colour_of_cell_value(const variant& value) noexcept {
  switch (value.GetTypeCode()) {
    case variant::vt_long:
    case variant::vt_long_19:
    case variant::vt_long_21:
    case variant::vt_bool:
      return value.GetLongPayload();
    case variant::vt_string: {
      const vq_string* s = value.GetString();
      if (!s) return 0;
      errno = 0;
      const long long n = std::strtoll(s->c_str(), nullptr, 10);
      if (errno != 0 || n < INT32_MIN || n > INT32_MAX) return 0;
      return static_cast<std::int32_t>(n);
    }
    case variant::vt_number:
    case variant::vt_number_22:
    case variant::vt_span:
      return static_cast<std::int32_t>(value.to_long());
    default:
      // a reference is a pointer into someone's memory: it is never read
      return 0;
  }
}

variant colour_cell_value(const variant& current, std::int32_t colour) {
  if (current.IsEmpty()) return variant(static_cast<int>(colour));
  const unsigned code = current.GetTypeCode();
  switch (code) {
    case variant::vt_long:
    case variant::vt_long_19:
    case variant::vt_long_21:
      return variant::from_long(colour, code);
    case variant::vt_number:
    case variant::vt_number_22:
      return variant::from_number(vq_number(static_cast<long>(colour)), code);
    case variant::vt_bool:
      return variant(colour != 0);
    case variant::vt_span:
      return variant(date_time_span(static_cast<long>(colour)));
    default:
      // an item or a pointer is never made from a number
      variant::Throw(variant_error::type_mismatch);
  }
}

variant date_cell_value(const variant& current, const vq_date& date) {
  if (current.IsEmpty() || current.GetTypeCode() == variant::vt_date) return variant(date);
  variant::Throw(variant_error::type_mismatch);
}

Vu_point calendar_corner(const Vu_rect& cell, std::int16_t layout_kind, int w, int h) noexcept {
  const Vu_rect r = normalized(cell);
  switch (layout_kind) {
    case sheet_kind::half_turn:
      return {r.right - w, r.top - h};
    case sheet_kind::quarter_turn:
      return {r.left - w, r.top};
    case sheet_kind::three_quarter_turn:
      return {r.right, r.top};
    default:
      return {r.right - w, r.bottom};
  }
}

namespace {

// The presenter lets the visible cell be edited.
Data_set_spreadsheet_presenter_with_sensors* editable(Spreadsheet_table& table, int column, int row) {
  Data_set_spreadsheet_presenter_with_sensors* p = table.presenter();
  if (!p || row < 0 || row >= p->visible_rows() || column < 0 || column >= table.column_count()) return nullptr;
  return p->is_cell_enabled(column, row) ? p : nullptr;
}

bool same_row(const kernel::Tree_data_item& a, const kernel::Tree_data_item& b) noexcept {
  if (a.is_group_entry() != b.is_group_entry()) return false;
  if (a.is_group_entry()) return a.group == b.group && a.data_row == b.data_row;
  return a.item && a.item == b.item && a.definition_level == b.definition_level;
}

}  // namespace

int Frame_popups::row_after_popup(const kernel::Tree_data_item& shown, int column, int row) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_frame.m_table.presenter();
  if (!p) return -1;
  int at = -1;
  if (row >= 0 && row < p->visible_rows() && same_row(p->row(row).item, shown)) {
    at = row;
  } else {
    for (int r = 0; r < p->visible_rows() && at < 0; ++r)
      if (same_row(p->row(r).item, shown)) at = r;
  }
  return at >= 0 && editable(m_frame.m_table, column, at) ? at : -1;
}

Data_set_spreadsheet_presenter_with_sensors* Frame_popups::popup_cell(int column, int row, Vu_rect& cell) {
  Data_set_spreadsheet_presenter_with_sensors* p = editable(m_frame.m_table, column, row);
  if (!p || !m_frame.m_host) return nullptr;
  cell = m_frame.cell_client_rect(column, row);
  return cell.is_empty() ? nullptr : p;
}

void Frame_popups::leave_editing() {
  if (m_frame.edit()) m_frame.end_edit(true);
  Frame_cell_editor::drop_pending_start();
}

bool Frame_popups::open_date_editor(int column, int row) {
  Vu_rect cell;
  Data_set_spreadsheet_presenter_with_sensors* p = popup_cell(column, row, cell);
  if (!p) return false;
  const kernel::Tree_data_item edited = p->row(row).item;
  leave_editing();
  const variant current = p->sensors().get_cell_value(column, row);
  const vq_date* shown = current.GetTypeCode() == variant::vt_date ? current.GetDate() : nullptr;
  const vq_date start = shown ? *shown : vq_date();
  Sheet_column_set columns;
  Sheet_layout layout;
  m_frame.hit_layout(columns, layout);
  const std::optional<vq_date> chosen = m_frame.m_host->pick_date(cell, layout.kind(), start);
  if (!chosen || chosen->IsNull()) return true;
  // the calendar picks the day; the time of day stays as it was
  vq_date date(chosen->GetYear(), chosen->GetMonth(), chosen->GetDay(), shown ? shown->GetHour() : 0,
               shown ? shown->GetMinute() : 0);
  // the rows may have changed while the calendar was open
  const int at = row_after_popup(edited, column, row);
  if (at < 0) return true;
  m_frame.m_table.presenter()->apply_cell_value(column, at, date_cell_value(current, date));
  return true;
}

bool Frame_popups::open_colour_editor(int column, int row) {
  Vu_rect cell;
  Data_set_spreadsheet_presenter_with_sensors* p = popup_cell(column, row, cell);
  if (!p) return false;
  const kernel::Tree_data_item edited = p->row(row).item;
  leave_editing();
  const variant current = p->sensors().get_cell_value(column, row);
  const std::optional<std::int32_t> chosen = m_frame.m_host->pick_colour(cell, colour_of_cell_value(current));
  if (!chosen) return true;
  const int at = row_after_popup(edited, column, row);
  if (at < 0) return true;
  m_frame.m_table.presenter()->apply_cell_value(column, at, colour_cell_value(current, *chosen));
  return true;
}

namespace {

// What a collection list shows of an entry: an item's name, else the value.
std::string entry_text(const variant& entry) {
  if (const auto* item = dynamic_cast<const kernel::qItem*>(entry.GetItem()))
    return item->get_property_str("Name", item->GetName());
  return Var2String(entry).str();
}

bool is_word_byte(char c) noexcept {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 || std::isalnum(b) || c == '_';
}

}  // namespace

Combo_list_rows combo_list_rows(const Combo_popup_definition& d) {
  Combo_list_rows out;
  const std::vector<variant>& values = d.table ? d.table->rows : d.entries;
  out.values = values;
  out.texts.reserve(values.size() + 1);
  for (const variant& v : values) out.texts.push_back(d.table ? Var2String(v).str() : entry_text(v));
  if (!d.table && (d.list_flags & Combo_popup_definition::none_entry)) {
    // the none entry follows the first one
    const std::size_t at = out.values.empty() ? 0 : 1;
    out.values.insert(out.values.begin() + static_cast<std::ptrdiff_t>(at), variant::item(nullptr));
    out.texts.insert(out.texts.begin() + static_cast<std::ptrdiff_t>(at), combo_none_text);
  }
  return out;
}

std::pair<std::size_t, std::size_t> word_at(const std::string& text, std::size_t caret) {
  caret = std::min(caret, text.size());
  std::size_t start = caret, end = caret;
  while (start > 0 && is_word_byte(text[start - 1])) --start;
  while (end < text.size() && is_word_byte(text[end])) ++end;
  return {start, end};
}

bool Frame_popups::open_list_editor(int column, int row, unsigned character) {
  Data_set_spreadsheet_presenter_with_sensors* p = editable(m_frame.m_table, column, row);
  if (!p) return false;
  Combo_popup_definition definition;
  if (!p->describe_combo_list(definition, {column, row})) return false;
  return open_item_editor(definition, column, row, character);
}

bool Frame_popups::open_item_editor(Combo_popup_definition& definition, int column, int row, unsigned character) {
  Vu_rect cell;
  Data_set_spreadsheet_presenter_with_sensors* p = popup_cell(column, row, cell);
  if (!p) return false;
  if (Combo_list_command command; combo_list_command_of(definition, cell.width(), command))
    return open_presentation_list(definition, command, column, row, character);
  // values, or items of different types: a table of their texts
  const Combo_list_rows rows = combo_list_rows(definition);
  Combo_list_command command;
  if (!combo_values_command_of(definition, rows, cell.width(), command)) return false;
  return open_presentation_list(definition, command, column, row, character, &rows.values);
}

bool combo_values_command_of(const Combo_popup_definition& d, const Combo_list_rows& rows, std::int32_t cell_width,
                             Combo_list_command& out) {
  if (d.table || d.entries.empty() || rows.texts.size() != rows.values.size()) return false;
  Fixed_table texts;
  texts.column_name = combo_default_columns;
  texts.cell_type = Cell_type::text;
  texts.rows.reserve(rows.texts.size());
  for (const std::string& t : rows.texts) texts.rows.emplace_back(vq_string(t));
  out = {};
  out.table = std::move(texts);
  out.columns_text = combo_default_columns;
  out.context_item = kernel::qItem_ptr(d.context_item);
  out.requested_width = std::max<std::int32_t>(0, cell_width);
  return true;
}

int Frame_popups::begin_edit(int column, int row, const std::string& text, int options) {
  Data_set_spreadsheet_presenter_with_sensors* p = editable(m_frame.m_table, column, row);
  if (!p) return 0;
  Combo_popup_definition record;
  const bool listed = p->describe_combo_list(record, {column, row});
  const variant current = p->sensors().get_cell_value(column, row);
  if (current.GetTypeCode() == variant::vt_item && current.GetItem()) {
    if (listed && !(options & edit_option::item_editor)) {
      m_frame.start_text_editor(column, row, text, options, &record);
    } else if (listed) {
      const unsigned first = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
      open_item_editor(record, column, row, first < 0x80 ? first : 0);
    }
    return 0;
  }
  if ((current.GetTypeCode() == variant::vt_long || current.GetTypeCode() == variant::vt_number) &&
      current.to_long() == 1) {
    open_date_editor(column, row);
    return 0;
  }
  m_frame.start_text_editor(column, row, text, options | edit_option::no_list);
  return 0;
}

bool Frame_popups::open_cell_popup(int column, int row, unsigned character) {
  Sheet_column_set columns;
  Sheet_layout layout;
  m_frame.hit_layout(columns, layout);
  if (row < 0 || row >= layout.stored_row_count || column < 0 || column >= layout.column_count) return false;
  switch (layout.cell_type_at(column, row)) {
    case Cell_type::date:
      return open_date_editor(column, row);
    case Cell_type::color:
      return open_colour_editor(column, row);
    case Cell_type::combobox:
    case Cell_type::pattern:
    case Cell_type::windows_line:
    case Cell_type::font:
      return open_list_editor(column, row, character);
    case Cell_type::dictionary_box:
      begin_edit(column, row, {}, edit_option::item_editor);
      return true;
    default:
      return false;
  }
}

bool Frame_popups::open_presentation_list(Combo_popup_definition& definition, Combo_list_command& command, int column,
                                          int row, unsigned character, const std::vector<variant>* values) {
  Vu_rect cell;
  Data_set_spreadsheet_presenter_with_sensors* p = popup_cell(column, row, cell);
  if (!p || !m_frame.m_host) return false;
  const kernel::Tree_data_item edited = p->row(row).item;
  leave_editing();
  const std::string search = character >= 32 ? utf8_of(character) : std::string();
  // the list's presenter names the chosen item; the cell's item until then
  kernel::qItem* const current = definition.value_item;
  const bool chosen = m_frame.m_host->pick_from_presentation(cell, command, definition, search);
  // the list's rows selected into a set of its own: the edited table's is the program's again
  m_frame.m_table.make_selection_current();
  kernel::qItem* const item = definition.value_item;
  definition.value_item = current;
  if (!chosen) return true;
  // the rows may have changed while the list was open
  row = row_after_popup(edited, column, row);
  if (row < 0) return true;
  Data_set_spreadsheet_presenter_with_sensors* still = m_frame.m_table.presenter();
  // a fixed table's choice is the cell's new value
  if (definition.table) {
    if (definition.list_flags & 1u) still->apply_cell_value(column, row, definition.chosen_value);
    return true;
  }
  // a list of values: the entry at the row's place is the choice
  if (values) {
    const std::int32_t k = definition.chosen_row;
    if (k >= 0 && k < static_cast<std::int32_t>(values->size()))
      still->apply_combo_choice(column, row, definition, (*values)[static_cast<std::size_t>(k)]);
    return true;
  }
  still->apply_combo_choice(column, row, definition, variant::item(item));
  return true;
}
