// The control's commands, the entries of its context menus and the files
// dropped from the shell.
#include "spreadsheet/window/spreadsheet_frame.h"

#include <algorithm>
#include <cctype>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/threads/rw_lock_guard.h"
#include "platform/vudure/shape_manager.h"
#include "spreadsheet/knobs/gantt_tool_choice.h"
#include "spreadsheet/window/row_operations.h"
#include "spreadsheet/window/sheet_script_tools.h"

// Builds the menu for a data row from three flags alone, so it needs no frame. Copy and paste
// appear only when the clipboard is allowed and the presentation is not a Gantt one; either
// condition alone removes both entries.
std::vector<Sheet_menu_entry> sheet_row_menu(bool copy_paste_disabled, bool gantt_presentation, bool gantt_row) {
  namespace sc = sheet_command;
  std::vector<Sheet_menu_entry> menu;
  if (gantt_row) menu.push_back({sc::jump_to_task, "Jump to Task"});
  menu.insert(menu.end(), {
                              {-1, "Expand / collapse"},
                              {sc::expand_all, "Expand all"},
                              {sc::collapse_all, "Collapse all"},
                              {sc::expand_selected, "Expand selected subtree"},
                              {sc::collapse_selected, "Collapse selected subtree"},
                              {sc::expand_all_to_level, "Expand all to level"},
                              {sc::expand_selected_to_level, "Expand selected subtree to level"},
                              {-2, {}},
                              {sc::incremental_search, "Incremental search"},
                          });
  if (!copy_paste_disabled && !gantt_presentation) {
    menu.push_back({sc::copy, "Copy"});
    menu.push_back({sc::paste, "Paste"});
  }
  return menu;
}

std::vector<Sheet_menu_entry> sheet_graphics_tool_menu(const std::vector<Gantt_tool_entry>& tools) {
  std::vector<Sheet_menu_entry> menu;
  // The early return comes before the separator is pushed, so a caller can append the result to
  // another menu without leaving a dangling separator at its end.
  if (tools.size() < 2) return menu;  // nothing to choose between
  menu.push_back({sheet_command::separator, {}});
  for (const Gantt_tool_entry& t : tools) menu.push_back({t.id, t.text, t.chosen});
  return menu;
}

// Chooses the lock entries from the zone bits. The right zone is tested first and the left last,
// so a zone carrying several bits gets the entry of the first match only. The column index matters
// only for offering the right lock.
std::vector<Sheet_menu_entry> sheet_header_menu(std::uint32_t zone, int column, bool gantt_presentation) {
  namespace sc = sheet_command;
  std::vector<Sheet_menu_entry> menu;
  if (zone & sheet_zone::right) {
    menu.push_back({sc::unlock_right, "Unlock right columns"});
  } else if (zone & sheet_zone::data_columns) {
    menu.push_back({sc::lock_left, "Lock left columns"});
    // The same bound is checked again in locked_column_bands; keep the two in step, or the menu
    // would offer a lock that changes nothing.
    if (column > 1) menu.push_back({sc::lock_right, "Lock right columns"});
  } else if (zone & sheet_zone::left) {
    menu.push_back({sc::unlock_left, "Unlock left columns"});
  }
  // Only a lock entry already in the menu earns a separator, so the menu never opens with one.
  if (!menu.empty()) menu.push_back({sc::separator, {}});
  menu.push_back({sc::copy_as_text, "Copy data to clipboard"});
  if (!gantt_presentation) {
    menu.push_back({sc::separator, {}});
    menu.push_back({sc::setup, "Setup"});
  }
  return menu;
}

// Computes the new bands from a copy and leaves the preset alone; lock_columns writes the result
// back. first_scrolling is the first column after the left band, first_right_band the first column
// of the right band or -1 for none. An unknown mode returns the bands as they came.
Column_bands locked_column_bands(Column_bands bands, int mode, int column, int count,
                                 const std::vector<int>& left_docked, const std::vector<int>& right_docked) {
  namespace m = column_lock_mode;
  switch (mode) {
    case m::lock_left:
      // The clicked column is locked too, hence the + 1: column 2 of 8 gives 3, so columns 0 to 2
      // stand still. Column -1 gives 0, no left band. The inner max keeps the upper bound of the
      // clamp from falling below the lower one.
      bands.first_scrolling = std::clamp(column + 1, 0, std::max(count, 0));
      break;
    case m::unlock_left:
      bands.first_scrolling = 0;
      // The band is a run starting at column 0, so it must reach past the furthest docked column.
      // With 0 and 2 docked it becomes 3, and column 1 stays locked between them. With none docked
      // it is 0.
      for (const int c : left_docked) bands.first_scrolling = std::max(bands.first_scrolling, c + 1);
      break;
    case m::lock_right:
      // A column outside this range leaves an existing right band as it was instead of clearing
      // it.
      if (column > 1 && column < count) bands.first_right_band = column;
      break;
    case m::unlock_right: {
      bands.first_right_band = -1;
      // Takes the lowest docked index, since the right band runs from there to the last column: 6
      // and 5 docked give 5, none docked leaves -1.
      for (const int c : right_docked)
        if (c >= 0 && (bands.first_right_band < 0 || c < bands.first_right_band)) bands.first_right_band = c;
      break;
    }
    default:
      break;
  }
  return bands;
}

int column_lock_mode_of(int command) noexcept {
  namespace sc = sheet_command;
  namespace m = column_lock_mode;
  switch (command) {
    case sc::lock_left:
      return m::lock_left;
    case sc::unlock_left:
      return m::unlock_left;
    case sc::lock_right:
      return m::lock_right;
    case sc::unlock_right:
      return m::unlock_right;
    default:
      return 0;
  }
}

// The result tells whether the command was handled, not whether presets were removed. It is false
// only without a presenter or host; a declined question and a removal that reports failure both
// give true, and neither posts a change.
bool Spreadsheet_frame::remove_all_presets() {
  if (!m_table.presenter() || !m_host) return false;
  const bool shift = m_host->shift_held();  // as the command came, not as the box leaves it
  if (!m_host->ask_yes_no("Do you really want remove all presets?")) return true;
  if (!m_table.remove_all_presets(shift)) return true;
  post_to_self(frame_update::default_presentation_changed);
  return true;
}

// Runs the column editor modally on the table's current setup target. Changed columns are
// announced to this frame and the other tables, a changed preset collection to this frame only.
// Any other outcome posts nothing and still counts as handled.
bool Spreadsheet_frame::open_setup() {
  const Presentation_contract* contract = m_table.contract();
  if (!m_table.presenter() || !contract || !m_host) return false;
  const Spreadsheet_table::Column_setup_target target = m_table.column_setup_target();
  Simple_column_editor editor(target.presentation, target.tree_key, target.source_kind, *contract);
  editor.set_library(target.library);
  editor.set_window(m_host->column_editor_window());
  // The outcome is kept in a local because the editor is destroyed before the messages that depend
  // on it are posted.
  const int outcome = editor.run_modal();
  editor.destroy();
  if (outcome == column_editor_outcome::columns) {
    post_to_self(frame_update::columns_changed);
    tell_other_tables(frame_update::columns_changed);
  }
  if (outcome == column_editor_outcome::collection) post_to_self(frame_update::presets_changed);
  return true;
}

// Edits the pattern behind the chart, unlike open_setup, which edits the presentation itself. Only
// the collection outcome has an effect: the pattern's instructions are copied first, then
// presets_changed is posted.
bool Spreadsheet_frame::default_chart_setup() {
  const Presentation_contract* contract = m_table.contract();
  if (!m_table.presenter() || !contract || !m_host) return false;
  const Spreadsheet_table::Column_setup_target target = m_table.column_setup_target();
  if (!target.pattern || !target.presentation) return true;  // no pattern to edit
  Column_editor editor(target.pattern, target.tree_key, target.source_kind, *contract, target.presentation);
  editor.set_library(target.library);
  // The store is optional in the target; without one the editor simply gets no row type from here.
  if (target.store) editor.take_row_type_from(*target.store);
  editor.set_window(m_host->column_editor_window());
  const int outcome = editor.run_modal();
  editor.destroy();
  if (outcome != column_editor_outcome::collection) return true;
  (void)m_table.copy_pattern_collection_instructions(*target.pattern, target.tree_key);
  post_to_self(frame_update::presets_changed);
  return true;
}

bool Spreadsheet_frame::reset_default_presentation() {
  if (!m_table.presenter() || !m_host) return false;
  if (!m_host->ask_yes_no("Do you really want reset default gantt settings?")) return true;
  (void)m_table.reset_pattern_presentation();
  return true;
}

// Reads the bands from the preset and brings them into range, so callers can use them as column
// limits directly. Without a contract or preset the default bands are returned.
Column_bands Spreadsheet_frame::column_bands() const {
  const Presentation_contract* contract = m_table.contract();
  const kernel::Column_preset_definition* preset = contract ? contract->preset : nullptr;
  if (!preset) return {};
  const int count = static_cast<int>(preset->columns.size());
  Column_bands bands;
  bands.first_scrolling = std::clamp(preset->fixed_left, 0, count);
  // The right band may not begin inside the left one. With 10 columns, fixed_left 4 and
  // right_margin_first 2, both limits become 4. A right_margin_first of 0, or one at or past the
  // column count, means no right band.
  if (preset->right_margin_first > 0 && preset->right_margin_first < count)
    bands.first_right_band = std::max(preset->right_margin_first, bands.first_scrolling);
  return bands;
}

// Applies a lock mode to the contract's preset in place. It works on m_menu_column, which
// context_menu_at sets, so a lock acts on the column last hit there. The unlock modes ignore that
// column and fall back to the docked graphic columns.
bool Spreadsheet_frame::lock_columns(int mode) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  const Presentation_contract* contract = m_table.contract();
  kernel::Column_preset_definition* preset = contract ? contract->preset : nullptr;
  if (!p || !preset) return false;
  const int count = static_cast<int>(preset->columns.size());
  // graphic columns docked at a side keep their band
  std::vector<int> left_docked, right_docked;
  for (const int c : m_table.graphics().columns()) {
    // The index comes from the graphics, not the preset, so it is checked before it is used on the
    // preset's columns.
    if (c < 0 || c >= count) continue;
    const kernel::Column_definition_record& def = preset->columns[static_cast<std::size_t>(c)];
    if (def.is_left_margin()) left_docked.push_back(c);
    if (def.is_right_margin()) right_docked.push_back(c);
  }
  const Column_bands bands = locked_column_bands(column_bands(), mode, m_menu_column, count, left_docked, right_docked);
  // The preset must hold the new bands before store_column_lock runs, because that call is given
  // no bands of its own. The messages follow once both are done.
  kernel::apply_column_lock(*preset, bands.first_scrolling, bands.first_right_band);
  m_table.store_column_lock();
  post_to_self(frame_update::columns_changed);
  tell_other_tables(frame_update::columns_changed);
  return true;
}

// Finds what lies under the point and returns the matching menu; an empty result means no menu. It
// also remembers the column and zone for the command that may follow, so run_command relies on the
// last call made here.
std::vector<Sheet_menu_entry> Spreadsheet_frame::context_menu_at(Vu_point point) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p || !m_table.contract() || !m_table.contract()->preset) return {};
  Sheet_cell_ref cell;
  Vu_rect rect;
  std::uint32_t flags = 0;
  std::uint32_t zone = 0;
  const std::uint32_t area = hit_test(point, cell, rect, &flags, &zone);
  // Stored before the area is examined, so even a hit that yields no menu replaces the remembered
  // column and zone.
  m_menu_column = cell.column;
  m_menu_zone = zone;
  if (area == sheet_hit::header || area == sheet_hit::column_grip || area == sheet_hit::band_column_grip) {
    if (column_editor_modal_count() > 0) return {};  // nothing over a running column editor
    return sheet_header_menu(zone, cell.column, is_gantt_presentation());
  }
  if (!is_sheet_cell_area(area) || (flags & sheet_hit_flag::beyond_last_row)) return {};
  const bool gantt = is_gantt_presentation();
  const bool in_graphics = m_table.graphics().container_of_column(cell.column) != nullptr;
  // a locked menu offers no commands of the row's item
  const bool locked = m_table.view_settings().context_menu_locked || m_host_menu_lock;
  // "Jump to Task" needs all three: a Gantt presentation, a cell outside the graphic columns and
  // an unlocked menu. A locked menu keeps the tree, search and clipboard entries.
  std::vector<Sheet_menu_entry> menu =
      sheet_row_menu(p->is_clipboard_disabled(), gantt, gantt && !in_graphics && !locked);
  // the operations the store defines for the row's item
  if (!locked) append_row_operations(menu, item_at_point(point), source_owner());
  // in a Gantt column: the tool for the left button, last
  if (in_graphics)
    for (Sheet_menu_entry& e : sheet_graphics_tool_menu(Gantt_tool_choice::instance().entries()))
      menu.push_back(std::move(e));
  return menu;
}

// Dispatches a command id from the menus or elsewhere. True generally means handled, though some
// branches pass on a narrower result, such as jump_to_task, which reports whether anything
// scrolled. Nothing runs without a presenter.
bool Spreadsheet_frame::run_command(int id) {
  namespace sc = sheet_command;
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p) return false;
  // the tree commands are followed by the frame's refresh when they changed something
  const auto tree = [&](bool changed, std::uint32_t code) {
    // A tree command that changed nothing posts no refresh but still returns true.
    if (changed) post_to_self(code);
    return true;
  };
  switch (id) {
    case sc::copy_as_text:
      return copy_as_text();
    case sc::jump_to_task:
      return jump_to_task();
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
      // Both level commands report through a number; any nonzero value posts rows_collapsed,
      // whether rows were opened or closed to reach the level.
      return tree(p->expand_selected_to_level() != 0, frame_update::rows_collapsed);
    case sc::expand_all_to_level:
      return tree(p->expand_to_level() != 0, frame_update::rows_collapsed);
    case sc::incremental_search: {
      // Search starts in the column of the last menu hit and falls back to the current column when
      // that hit had none.
      const int column = m_menu_column >= 0 ? m_menu_column : current_column();
      return start_search({}, column);
    }
    case sc::lock_left:
    case sc::unlock_left:
    case sc::lock_right:
    case sc::unlock_right:
      return lock_columns(column_lock_mode_of(id));
    case sc::setup:
      return open_setup();
    case sc::default_chart_setup:
      return default_chart_setup();
    case sc::remove_all_presets:
      return remove_all_presets();
    case sc::reset_default_presentation:
      return reset_default_presentation();
    case sc::reset_to_default:
      // A contract with a named pattern resets to that pattern; a missing contract or an empty
      // name resets to the default.
      post_to_self(m_table.contract() && !m_table.contract()->pattern_name.empty() ? frame_update::reset_to_pattern
                                                                                   : frame_update::reset_to_default);
      return true;
    case gantt_tool_id::pointer:
    case gantt_tool_id::insert_activity:
    case gantt_tool_id::link_from_start:
    case gantt_tool_id::insert_description:
    case gantt_tool_id::insert_description_range:
      return Gantt_tool_choice::instance().choose(id);
    default:
      return run_row_operation(id, [this](const std::string& text) {
        if (m_host) m_host->report_refusal(text);
      });  // else 1028 to 1030 and the commands of subsystems not here
  }
}

// Tells whether value lies strictly before reference; note the argument order. An empty or
// non-date value throws error 50, while a null date is merely not earlier and gives false. Equal
// dates also give false.
bool is_earlier_date(const vq_date& reference, const variant& value) {
  const vq_date* date = value.GetDate();
  if (value.IsEmpty() || !date) variant::_Throw(50);
  if (value.IsFlagOn(variant::null_flag) || date->IsNull()) return false;
  return *date < reference;
}

// Finds the start of the activity at entry, or the earliest start among the activities below it.
// True means an activity was met, not that it has a date: out may then be null, so callers must
// test it. On false, out is left untouched.
bool find_activity_start_date(const kernel::qStore& store, const kernel::iData_set* set,
                              const kernel::Index_cursor& entry, vq_date& out) {
  constexpr const char* activity_type = "ActivityShape";
  constexpr const char* start_property = "StartDate";
  const kernel::qType* type = store.resources().find_type(activity_type);
  if (!type || type->get_property_index(start_property) < 0) return false;
  if (!entry.points_somewhere()) return false;
  const auto is_activity = [&](const kernel::Tree_data_item& row) {
    // The type name must match exactly, so an item whose type merely derives from the activity
    // type is not counted. The item pointer is tested before its type is read.
    return !row.is_group_entry() && !(row.flags & kernel::tree_flags::removed) && row.item &&
           row.item->GetType().GetName() == activity_type;
  };
  // the start as a date value: empty when the item holds no date
  const auto start_of = [&](const kernel::qItem& item) {
    // The property index is looked up on the item's own type, and a negative index must not reach
    // get_property.
    const int p = item.GetType().get_property_index(start_property);
    const kernel::Property_value* v = p < 0 ? nullptr : &item.get_property(static_cast<std::size_t>(p));
    vq_date d;
    if (v && v->as_date() && vq_date_from_serial(v->as_date()->days, d)) return variant(d);
    return variant();
  };
  // The shared lock is held until the function returns, covering both the entry's row and the walk
  // over the rows after it.
  Rw_lock_guard hold(nullptr, &entry.index()->lock(), Rw_lock_guard::shared);
  const kernel::Tree_data_item own = *entry.item();
  // An activity answers for itself: its own start is returned, null if it has none, and the rows
  // below it are not searched.
  if (is_activity(own)) {
    const variant v = start_of(*own.item);
    out = v.GetDate() ? *v.GetDate() : vq_date{};
    return true;
  }
  bool met = false;
  bool dated = false;
  const auto meet = [&](const kernel::Tree_data_item& row) {
    if (!is_activity(row)) return;
    met = true;
    // an activity without a start has nothing to compare: it is passed over
    const variant v = start_of(*row.item);
    const vq_date* d = v.GetDate();
    if (!d || d->IsNull()) return;
    // The first dated activity is taken without comparison, because out still holds whatever the
    // caller passed in. Starts on the 12th, 9th and 15th of a month leave the 9th.
    if (!dated || is_earlier_date(out, v)) out = *d;
    dated = true;
  };
  std::vector<kernel::Tree_data_item> folded;
  const auto take = [&](const kernel::Tree_data_item& row) {
    meet(row);
    // Folded rows can be asked for only through a data set; without one, just the rows the cursor
    // reaches are considered.
    if (!set) return;
    folded.clear();
    set->folded_rows(row, folded);
    for (const kernel::Tree_data_item& f : folded) meet(f);
  };
  take(own);
  // A copy of the cursor walks on, so the caller's entry stays on its row.
  kernel::Index_cursor at = entry;
  while (at.step_next(at)) {
    const kernel::Tree_data_item& row = *at.item();
    // Rows below the entry have a deeper level, and the first that does not ends the subtree. For
    // an entry at level 2 followed by levels 3, 4, 3, 2, the first three are taken and the walk
    // stops at the last.
    if (row.level <= own.level) break;
    take(row);
  }
  // Activities were met but none had a start, so out is made null instead of keeping the caller's
  // old value.
  if (met && !dated) out = vq_date{};
  return met;
}

bool Spreadsheet_frame::is_gantt_presentation() { return m_table.extension_class() == "KavraGantt"; }

// Brings the start date of the selected row's task into view in each time chart, first with the
// chart's own scrollbar, then by scrolling the sheet sideways. It returns true only if something
// moved, so a date already in view gives false.
bool Spreadsheet_frame::jump_to_task() {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  const Presentation_contract* contract = m_table.contract();
  if (!p || !contract || !m_store) return false;
  const kernel::Index_cursor& entry = m_table.data_set_sheet().get_selected_index_entry();
  if (!entry.points_somewhere() || !entry.item()->item) return false;
  vq_date date;
  // Both tests are needed, since the search can succeed with a null date.
  if (!find_activity_start_date(*m_store, contract->data_set.get(), entry, date) || date.IsNull()) return false;
  const Column_bands bands = column_bands();
  const Sheet_zoom z = sheet_zoom();
  const Band_pixels b = band_pixels();
  // The width left for scrolling columns: a view of 800 with bands of 150 and 50 leaves 600. The
  // floor of 1 covers bands wider than the view.
  const std::int32_t width = std::max(1, m_view.width() - b.left - b.right);
  bool scrolled = false;
  const std::vector<int>& columns = m_table.graphics().columns();
  for (const int column : columns) {
    Graphics_container* c = m_table.graphics().container_of_column(column);
    auto* manager = c ? dynamic_cast<CTimeLocShapeManager*>(c->get_shape_manager()) : nullptr;
    // Graphic columns whose manager is not a time chart have no date axis to scroll.
    if (!manager) continue;
    // the chart's time range, when it has one: after its end nothing, before its start its start
    vq_date at = date;
    if (!manager->time_range_end().IsNull() && at > manager->time_range_end()) continue;
    if (!manager->time_range_start().IsNull() && at < manager->time_range_start()) at = manager->time_range_start();
    // a date outside the part of the chart its column shows scrolls the
    // chart's own scrollbar to it
    const std::int32_t logical = manager->time_to_logical(at);
    CDrawArea& area = c->get_draw_area();
    const std::int32_t shown = area.pixels_to_logical(z.pixels_x(m_table.column_width(column)));
    // The shown part is half-open: a date exactly at origin + shown is already outside. A chart
    // without its own scrollbar skips this step and can still be reached by the sheet's scrolling
    // below.
    if (const Scrollbar* own = find_scrollbar(c->get_id());
        own && (logical < c->get_draw_origin().x || logical >= c->get_draw_origin().x + shown)) {
      const Vu_rect d = area.GetLogDrawingRect();
      // The distance the chart can travel, drawing width less visible width, kept at 1 or more
      // because it is a divisor below.
      const std::int64_t free =
          std::max(1, d.width() - area.pixels_to_logical(std::max(0, area.GetPhysicalVisibleRect().width())));
      const std::int32_t before = c->get_draw_origin().x;
      // The position is a share of 10000. A date 1000 units from the left edge with 4000 units
      // free gives 2500. The product is formed in 64 bits, as a distance of 300000 times 10000
      // would overflow 32.
      scroll(own->key(), scroll_mode::to_position,
             static_cast<std::int32_t>(
                 std::clamp<std::int64_t>((std::int64_t{logical} - d.left) * 10000 / free, 0, 10000)));
      // The origin is compared with its earlier value because a scrollbar already at its end may
      // accept the call without moving.
      scrolled = scrolled || c->get_draw_origin().x != before;
    }
    // The origin is read again here, after the chart may have scrolled, and a date left of it is
    // placed at the column's left edge.
    const std::int32_t x = std::max(0, z.pixels_x(logical - c->get_draw_origin().x));
    // the drawing shows only within its column; the side bands do not scroll
    if (x >= z.pixels_x(m_table.column_width(column))) continue;
    if (column < bands.first_scrolling || (bands.first_right_band >= 0 && column >= bands.first_right_band)) continue;
    // Each column's width is converted to pixels before adding. With scrolling from column 2, a
    // target in column 4, widths of 100 and 120 pixels and x of 30, the position is 250.
    std::int32_t start = 0;
    for (int k = bands.first_scrolling; k < column; ++k) start += z.pixels_x(m_table.column_width(k));
    const std::int32_t position = start + x;
    if (position >= m_scroll_x && position < m_scroll_x + width) continue;  // in view already
    const std::int32_t before = m_scroll_x;
    scroll_x_to(position);
    scrolled = scrolled || m_scroll_x != before;
  }
  return scrolled;
}

// --- files dropped from the shell ---

namespace {

// A Basic procedure name: letters, digits and underscores, dotted parts
// allowed, never starting with a digit.
bool is_procedure_name(const std::string& name) noexcept {
  if (name.empty()) return false;
  // True at the beginning and after each dot, so every part is held to the same rule: "Mod.Run_2"
  // passes, while "Mod.2Run", "Mod..Run" and ".Run" fail.
  bool part_start = true;
  for (const char ch : name) {
    // The character functions are undefined for negative values, which a plain char above 127 may
    // be.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '.') {
      if (part_start) return false;
      part_start = true;
      continue;
    }
    const bool letter = std::isalpha(c) || c == '_';
    if (!letter && !(std::isdigit(c) && !part_start)) return false;
    part_start = false;
  }
  // Still at the start of a part here means the name ended in a dot.
  return !part_start;
}

}  // namespace

// Returns the item of the row under the point, or null for a point outside the cells, below the
// last row or on a group row. The pointer is handed out without a reference, so a caller keeping
// it longer must hold the item itself.
kernel::qItem* Spreadsheet_frame::item_at_point(Vu_point point) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p) return nullptr;
  Sheet_cell_ref cell;
  Vu_rect rect;
  std::uint32_t flags = 0;
  const std::uint32_t area = hit_test(point, cell, rect, &flags);
  if (!is_sheet_cell_area(area) || (flags & sheet_hit_flag::beyond_last_row)) return nullptr;
  // The row index is checked before it is passed to the presenter's row access.
  if (cell.row < 0 || cell.row >= p->visible_rows()) return nullptr;
  // a group row stands for no item of its own
  const kernel::Tree_data_item& item = p->row(cell.row).item;
  return item.is_group_entry() ? nullptr : item.item;
}

// Calls the named Basic procedure once per path, in the order given. The result counts the calls
// attempted, not those that succeeded; it is 0 when there are no paths, no interpreter or no valid
// procedure name.
int Spreadsheet_frame::drop_files(Vu_point point, const std::vector<std::string>& paths, const std::string& procedure) {
  Viz_interpreter* interpreter = m_table.interpreter();
  if (paths.empty() || !interpreter || !is_procedure_name(procedure)) return 0;
  const Sheet_script_tools tools(interpreter);
  // A drop that hits no item row still goes ahead, with the value made from a null item.
  const basic_value choice = tools.item_value(item_at_point(point));
  const Presentation_contract* contract = m_table.contract();
  // the owner item stays while the calls run
  const kernel::qItem_ptr owner = contract ? contract->root : kernel::qItem_ptr();
  const basic_value self = tools.item_value(owner.get());
  // The choice is set once as an interpreter variable before the first call, and each call also
  // receives it as its first argument, ahead of the path.
  interpreter->SetValue(vm_names::choice, choice);
  int handed = 0;
  for (const std::string& path : paths) {
    const basic_value args[] = {choice, basic_value::from_string(path)};
    // Counted before the call, so with three paths and a Basic failure on the second the result is
    // still 3.
    ++handed;
    try {
      (void)interpreter->runtime().call(procedure, args, self);
    } catch (const basic_exeption&) {
      // Basic reports its own failure; the next file still runs
    }
  }
  return handed;
}
