// The frame as the table of a combo's drop-down over a presentation.
#include "spreadsheet/window/spreadsheet_frame.h"

bool Spreadsheet_frame::open_combo_list(kernel::Presentation_library& library, kernel::qStore& store,
                                        Contract_ptr contract, void* window) {
  if (!contract) return false;
  contract->set_holder(this, window, contract->view_rect);
  if (m_host) m_host->measure_screen_density();
  m_library = &library;
  m_store = &store;
  m_scroll_x = 0;
  m_server_change_pending = false;
  // the list never becomes the thread's current target: the edited table stays it
  const bool ok = attach(contract, 0) > 0 || m_table.attached();
  changed();
  post_to_self(frame_update::content_opened);
  return ok;
}

bool Spreadsheet_frame::open_presentation_list(Combo_popup_definition& definition, Combo_list_command& command,
                                               int column, int row, unsigned character,
                                               const std::vector<variant>* values) {
  Vu_rect cell;
  Data_set_spreadsheet_presenter_with_sensors* p = popup_cell(column, row, cell);
  if (!p || !m_host) return false;
  const kernel::Tree_data_item edited = p->row(row).item;
  leave_editing_for_popup();
  const std::string search = character >= 32 ? utf8_of(character) : std::string();
  // the list's presenter names the chosen item; the cell's item until then
  kernel::qItem* const current = definition.value_item;
  const bool chosen = m_host->pick_from_presentation(cell, command, definition, search);
  // the list's rows selected into a set of its own: the edited table's is the program's again
  m_table.make_selection_current();
  kernel::qItem* const item = definition.value_item;
  definition.value_item = current;
  if (!chosen) return true;
  // the rows may have changed while the list was open
  row = row_after_popup(edited, column, row);
  if (row < 0) return true;
  Data_set_spreadsheet_presenter_with_sensors* still = m_table.presenter();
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
