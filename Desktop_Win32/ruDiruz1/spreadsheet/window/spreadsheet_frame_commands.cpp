// The control's commands and the entries of its context menus.
#include "spreadsheet/window/spreadsheet_frame.h"

#include "spreadsheet/knobs/gantt_tool_choice.h"

std::vector<Sheet_menu_entry> sheet_row_menu(bool copy_paste_disabled) {
  namespace sc = sheet_command;
  std::vector<Sheet_menu_entry> menu = {
      {-1, "Expand / collapse"},
      {sc::expand_all, "Expand all"},
      {sc::collapse_all, "Collapse all"},
      {sc::expand_selected, "Expand selected subtree"},
      {sc::collapse_selected, "Collapse selected subtree"},
      {sc::expand_all_to_level, "Expand all to level"},
      {sc::expand_selected_to_level, "Expand selected subtree to level"},
      {-2, {}},
      {sc::incremental_search, "Incremental search"},
  };
  if (!copy_paste_disabled) {
    menu.push_back({sc::copy, "Copy"});
    menu.push_back({sc::paste, "Paste"});
  }
  return menu;
}

std::vector<Sheet_menu_entry> sheet_graphics_tool_menu(const std::vector<Gantt_tool_entry>& tools) {
  std::vector<Sheet_menu_entry> menu;
  if (tools.size() < 2) return menu;  // nothing to choose between
  menu.push_back({sheet_command::separator, {}});
  for (const Gantt_tool_entry& t : tools) menu.push_back({t.id, t.text, t.chosen});
  return menu;
}

std::vector<Sheet_menu_entry> sheet_header_menu() { return {{sheet_command::copy_as_text, "Copy data to clipboard"}}; }

std::vector<Sheet_menu_entry> Spreadsheet_frame::context_menu_at(Vu_point point) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p || !m_table.contract() || !m_table.contract()->preset) return {};
  Sheet_cell_ref cell;
  Vu_rect rect;
  std::uint32_t flags = 0;
  const std::uint32_t area = hit_test(point, cell, rect, &flags);
  m_menu_column = cell.column;
  if (area == sheet_hit::header || area == sheet_hit::column_grip || area == sheet_hit::band_column_grip)
    return sheet_header_menu();
  if (!is_sheet_cell_area(area) || (flags & sheet_hit_flag::beyond_last_row)) return {};
  std::vector<Sheet_menu_entry> menu = sheet_row_menu(p->is_clipboard_disabled());
  // in a Gantt column: the tool for the left button
  if (m_table.graphics().container_of_column(cell.column))
    for (Sheet_menu_entry& e : sheet_graphics_tool_menu(Gantt_tool_choice::instance().entries()))
      menu.push_back(std::move(e));
  return menu;
}

bool Spreadsheet_frame::run_command(int id) {
  namespace sc = sheet_command;
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p) return false;
  // the tree commands are followed by the frame's refresh when they changed something
  const auto tree = [&](bool changed, std::uint32_t code) {
    if (changed) post_to_self(code);
    return true;
  };
  switch (id) {
    case sc::copy_as_text:
      return copy_as_text();
    case sc::copy:
      return copy();
    case sc::paste:
      return paste();
    case sc::expand_all:
      return tree(p->expand_all(), frame_update::rows_expanded);
    case sc::collapse_all:
      return tree(p->collapse_all(), frame_update::rows_collapsed);
    case sc::expand_selected:
      return tree(p->expand_selected(), frame_update::rows_expanded);
    case sc::collapse_selected:
      return tree(p->collapse_selected(), frame_update::rows_collapsed);
    case sc::expand_selected_to_level:
      return tree(p->expand_selected_to_level() != 0, frame_update::rows_collapsed);
    case sc::expand_all_to_level:
      return tree(p->expand_to_level() != 0, frame_update::rows_collapsed);
    case sc::incremental_search: {
      const int column = m_menu_column >= 0 ? m_menu_column : current_column();
      return start_search({}, column);
    }
    case sc::reset_to_default:
      post_to_self(m_table.contract() && !m_table.contract()->pattern_name.empty() ? frame_update::reset_to_pattern
                                                                                   : frame_update::reset_to_default);
      return true;
    case gantt_tool_id::pointer:
    case gantt_tool_id::insert_activity:
    case gantt_tool_id::link_from_start:
      return Gantt_tool_choice::instance().choose(id);
    default:
      return false;  // 1028 to 1030 and the commands of subsystems not here
  }
}
