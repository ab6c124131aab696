/*
 * Fills the column editor's list tables and turns moves between their cells into requests for the
 * other lists. apply_commands walks an update list and hands the commands of one code to a knob's
 * apply_change or apply_command, which notes the selection, refills the table and then settles
 * what is selected. In the other direction follow_cell queues property and template changes on
 * m_editor for the cell moved to. The template fills record on m_editor what their list shows, and
 * follow_cell reads that to decide what to queue. The free functions at the end fill the lists of
 * presets, types and choices.
 */
#include "spreadsheet/window/column_editor_lists.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/zoZE010/vq_string.h"
#include "spreadsheet/window/column_editor_properties.h"

namespace {

namespace names = column_editor_names;
using kernel::iTable_spreadsheet;

std::string text_of(const variant& v) { return v.IsEmpty() ? std::string() : std::string(v.to_string().c_str()); }

// A value that shows nothing: none, an empty text or 0.
bool is_blank(const variant& v) {
  // The type code is asked first so that a text is judged by its length alone: the text "0" is not
  // blank, while the number 0 is.
  if (v.IsEmpty()) return true;
  const std::string text = text_of(v);
  if (v.GetTypeCode() == variant::vt_string) return text.empty();
  if (v.to_long() != 0) return false;
  // to_long drops a fraction, so 0.5 gets this far as 0. A digit from 1 to 9 in the text then
  // shows that the value is not zero, while "0.00" has none and counts as blank.
  return std::none_of(text.begin(), text.end(), [](char ch) { return ch >= '1' && ch <= '9'; });
}

// Appends at the end, so the order of the calls is the order of the rows. The kind is stored on
// the row itself, which exists only after insert_rows.
void add_row(iTable_spreadsheet& table, std::string_view name, variant value, int kind) {
  const int at = table.row_count();
  table.insert_rows(at, 1);
  table.set_cell(at, 0, variant(std::string(name).c_str()));
  table.set_cell(at, 1, std::move(value));
  table.row(at)->kind = kind;
}

// The table of a command's target: the batch's commands of that code, in order.
template <class Command, class Apply>
int apply_commands(Update_content_commands* list, std::uint32_t code, Apply apply) {
  // An absent list gives the same result as a list that was walked, so a caller can't tell the two
  // apart by the 1.
  if (!list) return 1;
  // The cast to Command is not checked at run time: the code passed in must be one that only
  // commands of that type carry.
  for (const Update_content_command* c = list->chain.first(); c; c = c->next)
    if (c->kind == code) apply(static_cast<const Command&>(*c));
  return 1;
}

}  // namespace

// Column list.

void Column_spreadsheet_knob::build_column_list_columns(iTable_spreadsheet& table, int sets, std::int32_t flags) {
  // The order of the add_column calls fixes the cell positions that fill_listed_rows computes.
  // With 2 sets the caption is column 0, the expressions 1 and 2, the width 3, the type 4, visible
  // 5 and the icon 6.
  table.clear_columns();
  const bool wide = (flags & column_fill_flag::wide) != 0;
  // 38 is 6 with 0x20 added, so clearing 0x20 for own rows changes the options only in the wide
  // layout; in the narrow one they are 6 either way.
  const std::uint32_t expression_options = wide ? 38 : 6;
  // the knob's own rows keep option 0x20 off on the first expression and the type column
  const std::uint32_t first_options =
      (flags & column_fill_flag::own_rows) != 0 ? expression_options & ~0x20U : expression_options;
  table.add_column("col_caption", "Caption", wide ? 6200 : 2200, 1, 9);
  for (int i = 0; i < sets; ++i)
    table.add_column("col_expression", "Expression (" + std::to_string(i) + ")", 2500, 1,
                     i == 0 ? first_options : expression_options);
  table.add_column("col_width", "Width", 1500, 1, 6);
  table.add_column("col_type", "Type", 2500, 2, first_options);
  table.add_column("col_visible", "Visible", 1000, 3, 0);
  table.add_column("col_show_icon", "Show icon", 1000, 3, 0);
}

// Three fixed columns come first, then one for each column of the editor, headed from 1. The
// editor's column k, counted from 0, therefore sits at 3 + k, which fill_expression_rows and
// follow_cell both rely on.
void Column_spreadsheet_knob::build_expression_list_columns(iTable_spreadsheet& table, int columns) {
  table.clear_columns();
  table.add_column("col_no", "No", 800, 1, 10);
  table.add_column("col_tree_def", "Tree definition", 6500, 4, 9);
  table.add_column("col_expr_set_idx", "Expr set index", 2000, 1, 6);
  for (int k = 1; k <= columns; ++k) table.add_column("", std::to_string(k), 2500, 1, 6);
}

void Column_spreadsheet_knob::fill_rows(iTable_spreadsheet& table, const kernel::Column_preset_definition* preset,
                                        std::int32_t flags) {
  fill_listed_rows(table, preset, flags, true);
}

// Differs from the base knob in passing false: only the first set's expressions are filled in and
// the type gets no star, though the table still has a column for each set.
void Simple_column_spreadsheet_knob::fill_rows(iTable_spreadsheet& table,
                                               const kernel::Column_preset_definition* preset, std::int32_t flags) {
  fill_listed_rows(table, preset, flags, false);
}

void Column_spreadsheet_knob::fill_listed_rows(iTable_spreadsheet& table,
                                               const kernel::Column_preset_definition* preset, std::int32_t flags,
                                               bool every_set) {
  // The rows go before the preset is tested, so a null preset leaves an empty list and not the
  // previous one.
  table.clear_rows();
  if (!preset) return;
  const int sets = std::max(0, preset->level_count);
  // keep_columns spares the rebuild, but a table without columns is built regardless. Kept columns
  // must match the preset's level count, since the positions below are computed from sets.
  if ((flags & column_fill_flag::keep_columns) == 0 || table.column_count() == 0)
    build_column_list_columns(table, sets, flags | column_fill_flag::own_rows);
  const int count = static_cast<int>(m_editor.listed_row_count());
  table.insert_rows(0, count);
  for (int i = 0; i < count; ++i) {
    // The row number and the column's index are different numbers: listed_row_column translates
    // one into the other, and both the record and the visible state are then read by the index.
    const auto at = static_cast<std::size_t>(m_editor.listed_row_column(i));
    const kernel::Column_definition_record* c = m_editor.listed_column(at);
    table.set_cell(i, 0, variant(c ? c->name.c_str() : ""));
    // A row without a record stays in the list with an empty caption, so the rows after it keep
    // their numbers.
    if (!c) continue;
    // With 3 sets this fills three expressions, or one when every_set is false; with 0 sets it
    // fills none, as min(0, 1) is 0.
    for (int j = 0; j < (every_set ? sets : std::min(sets, 1)); ++j) {
      const std::string* e = c->get_expression_def(j, 1);
      table.set_cell(i, 1 + j, variant(e ? e->c_str() : ""));
    }
    table.set_cell(i, sets + 1, variant(static_cast<int>(c->width)));
    std::string type(kernel::cell_type_name(static_cast<int>(c->type)));
    // The star marks a column whose column_flag_set_cell_types flag is on, so the type named here
    // need not be the whole story for it.
    if (every_set && (c->flags & kernel::column_flag_set_cell_types) != 0) type += '*';
    table.set_cell(i, sets + 2, variant(type.c_str()));
    table.set_cell(i, sets + 3, variant(m_editor.columns()[at].visible ? 1 : 0));
    table.set_cell(i, sets + 4, variant(c->show_icon() ? 1 : 0));
  }
}

// Lays the preset out as a grid: levels go down from row 1, columns go across from column 3, and
// row 0 holds the column names. The instructions and the preset are only tested for null and the
// flags decide on the headings; the contents come from the editor.
void Column_spreadsheet_knob::fill_expression_rows(iTable_spreadsheet& table,
                                                   const kernel::Auto_collector_instructions* instructions,
                                                   const kernel::Column_preset_definition* preset,
                                                   std::int32_t flags) {
  table.clear_rows();
  if (!instructions || !preset) return;
  const int count = static_cast<int>(m_editor.columns().size());
  if ((flags & column_fill_flag::keep_columns) == 0 || table.column_count() == 0)
    build_expression_list_columns(table, count);
  table.insert_rows(0, 1);  // the caption row
  const std::vector<Tree_preview_item>& levels = m_editor.tree_levels();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const Tree_preview_item& level = levels[i];
    const int row = static_cast<int>(i) + 1;
    table.insert_rows(row, 1);
    table.set_cell(row, 0, variant(row));
    std::string text = level.group_by;
    // A reference of 0 means none and is left out; a level grouped by X with reference 3 reads "X
    // --> 3".
    if (level.reference != 0) text += " --> " + std::to_string(level.reference);
    table.set_cell(row, 1, variant(text.c_str()));
    table.set_cell(row, 2, variant(static_cast<int>(level.expression_set_index)));
    // Each level is set one step deeper than the one above it, starting at 0, so the rows form a
    // single nested branch.
    table.row(row)->level = static_cast<int>(i);
  }
  for (int k = 0; k < count; ++k) {
    const kernel::Column_definition_record* c = m_editor.listed_column(static_cast<std::size_t>(k));
    // A missing record leaves its grid column blank but still uses up its place, which keeps the 3
    // + k rule true for the columns after it.
    if (!c) continue;
    table.set_cell(0, 3 + k, variant(c->name.c_str()));
    for (std::size_t j = 0; j < levels.size(); ++j) {
      // The expression is looked up by the level's position j, and lands in row j + 1 because of
      // the caption row.
      const std::string* e = c->get_expression_def(static_cast<int>(j), 1);
      table.set_cell(static_cast<int>(j) + 1, 3 + k, variant(e ? e->c_str() : ""));
    }
  }
}

void Column_spreadsheet_knob::apply_change(const Column_knob_command& command) {
  iTable_spreadsheet& table = m_table;
  // The selection has to be read before the refill, which clears the rows it refers to. With
  // nothing selected the row counts as 0.
  const int column = table.selected_column();
  const int row = std::max(0, table.selected_row());
  // The instructions win when a command carries both, since the expression grid needs the preset
  // as well; a command with neither empties the list.
  if (command.instructions)
    fill_expression_rows(table, command.instructions, command.preset, command.flags);
  else if (command.preset)
    fill_rows(table, command.preset, command.flags);
  else
    table.clear_rows();
  const int rows = table.row_count();
  const int to_column = column + command.column_shift;
  // With keep_columns the shift is relative to the selected row: row 4 and shift -1 give row 3.
  // Without it the list is taken as new and the shift is itself the row to select, with negatives
  // raised to 0.
  const int to_row = (command.flags & column_fill_flag::keep_columns) != 0 ? row + command.row_shift
                                                                           : std::max(0, command.row_shift);
  // The new list may be shorter than the old one, so the scroll position is pulled back to its
  // last row, or to 0 when it is empty.
  table.set_first_visible_row(std::clamp(table.first_visible_row(), 0, std::max(0, rows - 1)));
  if (rows > 0)
    table.select_cell(std::clamp(to_column, 0, std::max(0, table.column_count() - 1)),
                      std::clamp(to_row, 0, rows - 1));
  else
    table.select_cell(-1, -1);
  // a refill is a new list: the next move reports again
  m_reported_column = m_reported_row = -1;
}

int Column_spreadsheet_knob::process_change_list(std::uint32_t, Update_content_commands* list, CFitClient*, int) {
  return apply_commands<Column_knob_command>(list, column_editor_command::column_list,
                                             [this](const Column_knob_command& c) { apply_change(c); });
}

// Reports a move to a cell by queuing changes for the other lists, and remembers the cell so that
// repeating it queues nothing. A cell outside the table is ignored and does not disturb what is
// remembered.
void Column_spreadsheet_knob::follow_cell(int column, int row) {
  if (column < 0 || column >= m_table.column_count() || row < 0 || row >= m_table.row_count()) return;
  // the same cell again tells nothing, except on a check box
  if (column == m_reported_column && row == m_reported_row && m_table.cell_type(column) != 3) return;
  // Saved before m_reported_row is overwritten, because the attribute test further down compares
  // the new row with the previous one.
  const int reported_row = m_reported_row;
  m_reported_column = column;
  m_reported_row = row;
  m_table.select_cell(column, row);
  if (m_editor.list_mode() == column_list_mode::tree_levels) {
    // the associations the rows can be grouped by, listed again unless they show
    const auto show_associations = [this] {
      // When the associations already show, keep_columns goes along, which makes the template
      // knob's apply_command put its selected cell back in place of the first one.
      const bool shown = m_editor.template_list_content() == template_list_content::associations;
      m_editor.queue_template_change(m_editor.row_type(), nullptr,
                                     template_list_flag::associations | (shown ? template_list_flag::keep_columns : 0));
    };
    if (column == 1 && row == 0) {
      // the caption row's tree definition: the general settings, and what a
      // new level groups by
      show_associations();
      m_editor.queue_settings_change(0);
      return;
    }
    // Undoes the grid's offsets: row 2, column 4 gives level 1 and defined 1, the editor's second
    // column. The caption row gives level -1, and a negative defined means one of the three fixed
    // columns.
    const int level = row - 1;
    const int defined = column - 3;
    if (defined >= 0) {
      // the attributes of the items the level's rows carry, once per row
      if (const kernel::qType* type = m_editor.level_type(level);
          type && (m_editor.template_list_content() != template_list_content::attributes || reported_row != row))
        m_editor.queue_template_change(type, nullptr, template_list_flag::attributes);
      // The level serves as the expression set. On the caption row it is -1, the value at which
      // fill_column_rows stops after the rows that belong to no set.
      m_editor.queue_property_change(nullptr, m_editor.listed_column(static_cast<std::size_t>(defined)), level,
                                     property_list_flag::restore_selection);
      return;
    }
    if (column == 1)
      show_associations();
    else
      m_editor.queue_template_change(nullptr, nullptr, 0);
    // The caption row's level of -1 must be caught before the cast to an unsigned index. In that
    // case no level is passed; otherwise the pointer is to an element of the editor's own vector.
    const auto& levels = m_editor.tree_levels();
    m_editor.queue_property_change(level >= 0 && static_cast<std::size_t>(level) < levels.size()
                                       ? &levels[static_cast<std::size_t>(level)]
                                       : nullptr,
                                   nullptr, level, property_list_flag::restore_selection);
    return;
  }
  // In the plain list the expressions start at column 1, so column - 1 is the set: the caption
  // gives -1, no set, and the first expression gives 0.
  m_editor.queue_property_change(nullptr, m_editor.listed_column(static_cast<std::size_t>(row)),
                                 std::max(-1, column - 1), property_list_flag::restore_selection);
}

// Property list.

namespace {

void build_property_columns(iTable_spreadsheet& table) {
  // The headings are the same for columns, levels and settings, so they are added once and stay in
  // place through the refills.
  if (table.column_count() > 0) return;
  table.add_column("col_prop_name", "Property name", 7000, 2, 9);
  table.add_column("col_prop_value", "Property value", 8000, 1, 6);
}

// A column property read through its transfer: added when `always`, else
// when it shows something.
void add_column_row(iTable_spreadsheet& table, const kernel::Column_definition_record& c, std::string_view name,
                    int set, bool always = false) {
  // The conversion sets the kind along with the value, so it has to run before add_row can be
  // given either.
  int kind = property_value_kind::plain;
  variant value = column_definition_to_value(c, name, set, kind);
  if (!always && is_blank(value)) return;
  add_row(table, name, std::move(value), kind);
}

void add_setting_row(iTable_spreadsheet& table, const kernel::General_spreadsheet_presentation_settings& s,
                     std::string_view name, bool always = false) {
  int kind = property_value_kind::plain;
  variant value = column_settings_to_value(s, name, kind);
  if (!always && is_blank(value)) return;
  // a setting that reads as in new settings is not listed; this one is, by its meaning
  static const kernel::General_spreadsheet_presentation_settings defaults;
  if (!always && !names::names_equal(name, "Do not save scroll position")) {
    int default_kind = property_value_kind::plain;
    // Both sides are compared as texts, so two values of different variant types that read the
    // same count as equal and the row is dropped.
    if (text_of(column_settings_to_value(defaults, name, default_kind)) == text_of(value)) return;
  }
  // A row that must show but has no value gets a 0, so its value cell is never left empty.
  add_row(table, name, value.IsEmpty() && always ? variant(0) : std::move(value), kind);
}

// The expression rows of a column on a set, in the order they are listed.
constexpr std::array<std::string_view, 16> expression_rows = {
    "Source expression", "Destination expression", "Sort expression", "Format expression", "Shape manager name",
    "Shape manager template name", "Font name", "Font size", "Font bold", "Font italic", "Font underline",
    "Font align", "Font text color", "Font background color", "Accumulator expression", "Acc format expression"};
constexpr std::array<std::string_view, 2> context_rows = {"Gantt column context", "Gantt group context"};
constexpr std::array<std::string_view, 8> integer_rows = {
    "Don't draw not editable mark", "Draw hash when text too long", "Histogram is summary value",
    "Histogram bar pattern color", "Histogram resource factor", "Histogram don't draw after report date",
    "Histogram value label", "Combo order by"};
// Added by fill_column_rows for a column of the ribbon type only, after its other rows.
constexpr std::array<std::string_view, 5> ribbon_rows = {"Ribbon group level", "Ribbon picture",
                                                         "Ribbon labels rotated", "Ribbon picture space",
                                                         "Ribbon label space"};

// The settings that get a row only when they are chosen by name.
constexpr std::array<std::string_view, 10> chosen_only_settings = {
    "Histogram orientation", "Histogram grid line color", "Histogram legend text color", "Accumulator interval",
    "Histogram balance second color", "Has group attributes handler", "Histogram balance bar not summary label",
    "Histogram balance bar summary label", "Histogram balance line not summary label",
    "Histogram balance line summary label"};
// These come first in the settings list, in this order, and even when blank. fill_settings_rows
// skips them in its main pass, so a name listed here is not shown twice.
constexpr std::array<std::string_view, 8> always_settings = {
    "Hide grid lines", "Hide navigation lines", "Disable copy/cut/paste", "Disable sorting",
    "Time accumulator start date", "Time accumulator end date", "Time accumulator interval", "Options item source"};

bool listed_in(std::span<const std::string_view> list, std::string_view name) {
  return std::any_of(list.begin(), list.end(), [name](std::string_view n) { return names::names_equal(n, name); });
}

}  // namespace

// Lists the column's general properties, then those of one expression set. Most rows appear only
// when they have something to show, so a row's number says nothing about its property; row_name
// reads the name back from the row.
void Property_spreadsheet_knob::fill_column_rows(iTable_spreadsheet& table,
                                                 const kernel::Column_definition_record* column, int set) {
  table.clear_rows();
  build_property_columns(table);
  if (!column) return;
  const kernel::Column_definition_record& c = *column;
  add_column_row(table, c, "Caption", -1, true);
  add_column_row(table, c, "Column id", -1, true);
  add_column_row(table, c, "Width", -1, true);
  // Text is treated as the ordinary type and gets no row.
  if (c.type != kernel::Cell_type::text) add_column_row(table, c, "Type", -1);
  // Visible is listed only for a hidden column, which is why its value can be the constant 0.
  if (!c.is_visible()) add_row(table, "Visible", variant(0), property_value_kind::yes_no);
  for (std::string_view name : {"Show icon", "Display group name", "Suppress zero", "Hide on summary",
                                "Lock manual resizing"})
    add_column_row(table, c, name, -1);
  // A negative set means none is chosen, and the rows from here on are read for a set.
  if (set < 0) return;
  for (std::string_view name : expression_rows) add_column_row(table, c, name, set);
  // a named value shows when it is not the first name of its list
  const auto add_named = [&](std::string_view name, std::span<const std::string_view> choices) {
    int kind = property_value_kind::plain;
    variant value = column_definition_to_value(c, name, set, kind);
    if (names::find_name(choices, text_of(value)) > 0) add_row(table, name, std::move(value), kind);
  };
  add_named("Gantt summary column", names::coordinate_role_names);
  {
    int kind = property_value_kind::plain;
    variant value = column_definition_to_value(c, "Cell type", set, kind);
    const std::string type = text_of(value);
    // A set's cell type is listed only when it tells more than the column's: not for the first
    // name of the list, and not when it equals the column's own type.
    if (names::find_name(names::cell_type_names, type) > 0 &&
        !names::names_equal(type, kernel::cell_type_name(static_cast<int>(c.type))))
      add_row(table, "Cell type", std::move(value), kind);
  }
  add_named("Combo force none", names::none_forcing_names);
  for (std::string_view name : context_rows) add_column_row(table, c, name, set);
  if (c.is_left_margin() || c.is_right_margin()) add_column_row(table, c, "Placement", set, true);
  if (c.is_fast_edit() || c.is_auto_isearch()) add_column_row(table, c, "iSearch", set, true);
  // Reads the names at positions 23 to 33 of the shared table. This loop and the two below depend
  // on the order of column_property_names, so a name inserted there shifts which properties are
  // listed.
  for (int i = 0; i < 11; ++i) add_column_row(table, c, names::column_property_names[static_cast<std::size_t>(23 + i)], set);
  add_column_row(table, c, "Combo filter", set);
  for (std::string_view name : integer_rows) add_column_row(table, c, name, set);
  for (int i = 35; i <= 45; ++i) add_column_row(table, c, names::column_property_names[static_cast<std::size_t>(i)], set);
  for (int i = 53; i <= 60; ++i) add_column_row(table, c, names::column_property_names[static_cast<std::size_t>(i)], set);
  if (c.type == kernel::Cell_type::ribbon)
    for (std::string_view name : ribbon_rows) add_column_row(table, c, name, set);
}

// The row names are taken by position from expression_set_property_names, so its order must match
// the fields used here. Reference, order direction, display level and user tag are listed only
// when not 0; the others show even when empty.
void Property_spreadsheet_knob::fill_level_rows(iTable_spreadsheet& table, const Tree_preview_item* level) {
  table.clear_rows();
  build_property_columns(table);
  if (!level) return;
  const auto& n = names::expression_set_property_names;
  add_row(table, n[0], variant(static_cast<int>(level->expression_set_index)), property_value_kind::plain);
  if (level->reference != 0) add_row(table, n[1], variant(static_cast<int>(level->reference)), property_value_kind::plain);
  add_row(table, n[2], variant(level->order_by.c_str()), property_value_kind::plain);
  add_row(table, n[3], variant(level->group_by.c_str()), property_value_kind::plain);
  add_row(table, n[4], variant(level->filter.c_str()), property_value_kind::plain);
  if (level->order_direction != 0) add_row(table, n[5], variant(static_cast<int>(level->order_direction)), 0);
  add_row(table, n[6], variant((level->flags & Tree_preview_item::show_summary_lines) != 0 ? 1 : 0),
          property_value_kind::yes_no);
  if (level->display_to_level != 0) add_row(table, n[7], variant(static_cast<int>(level->display_to_level)), 0);
  if (level->user_tag != 0) add_row(table, n[8], variant(static_cast<int>(level->user_tag)), 0);
}

void Property_spreadsheet_knob::fill_settings_rows(iTable_spreadsheet& table,
                                                   const kernel::General_spreadsheet_presentation_settings* settings) {
  // Tested before the rows are cleared, so null settings leave the list as it was, while a null
  // column or level empties it.
  if (!settings) return;
  table.clear_rows();
  build_property_columns(table);
  for (std::string_view name : always_settings) add_setting_row(table, *settings, name, true);
  // The display order holds positions in spreadsheet_setting_names, so the rows can come in
  // another order than the names are stored in.
  for (const int i : names::spreadsheet_setting_display_order) {
    const std::string_view name = names::spreadsheet_setting_names[static_cast<std::size_t>(i)];
    if (listed_in(always_settings, name) || listed_in(chosen_only_settings, name)) continue;
    add_setting_row(table, *settings, name);
  }
}

// One command fills the list from one source, tried in the order settings, level, column; with
// none of them the list is emptied. keep_rows skips the fill and changes the selection only.
void Property_spreadsheet_knob::apply_command(const Property_list_command& command) {
  iTable_spreadsheet& table = m_table;
  const int column = table.selected_column();
  int row = std::max(0, table.selected_row());
  if ((command.flags & property_list_flag::keep_rows) == 0) {
    if (command.settings)
      fill_settings_rows(table, command.settings);
    else if (command.level)
      fill_level_rows(table, command.level);
    else if (command.column)
      fill_column_rows(table, command.column, command.expression_set);
    else
      table.clear_rows();
  }
  if ((command.flags & property_list_flag::restore_selection) == 0) {
    table.select_cell(-1, -1);
    return;
  }
  // next_row steps down after an entry, and the minimum stops it at the end: from row 4 of 5 rows,
  // counted from 0, it asks for 5 and gets 4. An empty list keeps its selection state untouched.
  if ((command.flags & property_list_flag::next_row) != 0) ++row;
  if (table.row_count() > 0) table.select_cell(std::max(0, column), std::min(row, table.row_count() - 1));
}

int Property_spreadsheet_knob::process_change_list(std::uint32_t, Update_content_commands* list, CFitClient*, int) {
  return apply_commands<Property_list_command>(list, column_editor_command::property_list,
                                               [this](const Property_list_command& c) { apply_command(c); });
}

// A row without a cell, such as a number outside the table, may yield no variant; the result is
// then an empty name.
std::string Property_spreadsheet_knob::row_name(int row) const {
  const variant* v = m_table.cell(row, 0);
  return v ? text_of(*v) : std::string();
}

// Template list.

int compare_column_definition_names(const kernel::Column_definition_record* entry,
                                    const kernel::Column_definition_record* key) {
  // A null record and one with an empty name rank the same: equal to each other and before any
  // named one. This gives the sorted template list a place for unnamed entries.
  const bool has_entry = entry && !entry->name.empty();
  const bool has_key = key && !key->name.empty();
  if (has_entry && has_key) {
    const int r = string_collate_fun(entry->name.c_str(), key->name.c_str());
    // The collation result is reduced to -1, 0 or 1, so callers can rely on those three values.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
  }
  if (has_entry == has_key) return 0;
  return has_entry ? 1 : -1;
}

// Needs numbers in ascending order. Returns the first position whose number is not below the key,
// or the last position when all are below: in 10, 20, 30 the key 25 gives 2, and so does 40. A
// result is thus no proof that the key is there, and the caller has to compare.
int find_by_number(std::span<const std::int32_t> numbers, std::int32_t key) noexcept {
  // Must come before size() - 1, which would wrap round to a huge index for an empty span.
  if (numbers.empty()) return -1;
  std::size_t lo = 0, hi = numbers.size() - 1;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (numbers[mid] < key)
      lo = mid;
    else
      hi = mid;
  }
  return static_cast<int>(numbers[lo] >= key ? lo : hi);
}

// Codes 258 to 260 take the name of the type they point to, or "item" without a target. A code not
// listed, including the 0 that member_kind_code gives for other values, reads "variant".
std::string attribute_type_name(std::uint32_t kind, const kernel::qType* target) {
  switch (kind) {
    case 1: return "long";
    case 2: return "string";
    case 3: return "currency";
    case 6: return "date";
    case 7: return "boolean";
    case 10: return "timespan";
    case 258: case 259: case 260: return target ? target->GetName() : "item";
    default: return "variant";
  }
}

namespace {

// A property's kind as the template list codes it: a value kind below 256
// (1 long, 2 string, 6 date, 0 for any other value), 259 a reference and 258
// a collection.
std::uint32_t member_kind_code(kernel::Property_kind kind) noexcept {
  switch (kind) {
    case kernel::Property_kind::i32: return 1;
    case kernel::Property_kind::string: return 2;
    case kernel::Property_kind::date: return 6;
    case kernel::Property_kind::item_ref: return kernel::SPropertyInfo::reference_kind;
    case kernel::Property_kind::collection: return kernel::SPropertyInfo::collection_kind;
    default: return 0;
  }
}

}  // namespace

void Template_spreadsheet_knob::fill_template_rows(iTable_spreadsheet& table,
                                                   const kernel::Column_templates_definition* templates,
                                                   std::int32_t flags) {
  table.clear_rows();
  if ((flags & template_list_flag::keep_columns) == 0 || table.column_count() == 0) {
    table.clear_columns();
    table.add_column("col_caption", "Caption", 4000, 1, 9);
  }
  // This is the editor's own vector, taken by reference: entry i belongs to table row i, so the
  // two must be rebuilt together and in the same order.
  std::vector<const kernel::Column_definition_record*>& sorted = m_editor.templated_columns();
  sorted.clear();
  if (!templates) {
    m_editor.set_template_list_content(template_list_content::nothing);
    return;
  }
  for (const kernel::Column_definition_record& c : templates->columns) {
    // halving the range: before the first caption not below the new one
    std::size_t place = sorted.size();
    if (sorted.size() == 1) {
      // A second entry with an equal caption goes after the first, but the search below puts
      // further equals in front. Three equal captions A, B, C end up as C, A, B, and none is
      // dropped.
      place = compare_column_definition_names(sorted[0], &c) > 0 ? 0 : 1;
    } else if (!sorted.empty()) {
      std::size_t lo = 0, hi = sorted.size();
      while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (compare_column_definition_names(sorted[mid], &c) < 0)
          lo = mid + 1;
        else
          hi = mid;
      }
      place = lo;
    }
    // Stores the address of the element in templates->columns, so the loop variable has to stay a
    // reference. The pointers hold only while that container is neither destroyed nor reallocated.
    sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(place), &c);
  }
  table.insert_rows(0, static_cast<int>(sorted.size()));
  for (std::size_t i = 0; i < sorted.size(); ++i) table.set_cell(static_cast<int>(i), 0, variant(sorted[i]->name.c_str()));
  if (!sorted.empty()) m_editor.set_template_list_content(template_list_content::templates);
}

void Template_spreadsheet_knob::refill_rows(iTable_spreadsheet& table, const kernel::qType* type, std::int32_t flags) {
  table.clear_rows();
  const bool attributes = (flags & template_list_flag::attributes) != 0;
  // Attributes win when both flags are set, so exactly one of the two layouts is built.
  const bool associations = !attributes && (flags & template_list_flag::associations) != 0;
  if (!attributes && !associations) {
    if (table.column_count() == 0) {
      table.add_column("col_assoc_name", "Association", 3000, 4, 0);
      table.add_column("col_assoc_type", "Type", 3000, 1, 0);
    }
    return;
  }
  // The two layouts have different first columns, so the headings are rebuilt on each fill,
  // whether or not keep_columns is set.
  table.clear_columns();
  if (attributes) {
    table.add_column("col_attr_name", "Attribute", 3000, 1, 0);
    table.add_column("col_attr_type", "Type", 3000, 1, 0);
  } else {
    table.add_column("col_assoc_name", "Association", 3000, 4, 0);
    table.add_column("col_assoc_type", "Type", 3000, 1, 0);
  }
  if (!type) return;
  for (std::size_t i = 0; i < type->property_count(); ++i) {
    const std::uint32_t kind = member_kind_code(type->property(i).kind);
    const bool association = kind == 258 || kind == 259 || kind == 260;
    // The codes member_kind_code returns are either below 256 or 258 and 259, so the attribute
    // list takes each property, while the association list takes only references and collections.
    const bool take = attributes ? kind < 256 || kind == 258 || kind == 259 : association;
    if (!take) continue;
    const int row = table.row_count();
    table.insert_rows(row, 1);
    table.set_cell(row, 0, variant(type->property(i).name.c_str()));
    table.set_cell(row, 1, variant(attribute_type_name(kind, type->target_of(i)).c_str()));
    if (associations) table.row(row)->icon = 121;
  }
  if (table.row_count() > 0) {
    // Selects the first row by default; apply_command may replace this with the earlier selection
    // once the fill returns.
    table.select_cell(0, 0);
    m_editor.set_template_list_content(attributes ? template_list_content::attributes
                                                  : template_list_content::associations);
  } else {
    m_editor.set_template_list_content(template_list_content::nothing);
  }
}

// Templates go before the flags, and a command with neither clears the list and records that it
// shows nothing, which lets follow_cell queue the attributes again.
void Template_spreadsheet_knob::apply_command(const Template_list_command& command) {
  iTable_spreadsheet& table = m_table;
  const int column = table.selected_column();
  const int row = std::max(0, table.selected_row());
  if (command.templates)
    fill_template_rows(table, command.templates, command.flags);
  else if ((command.flags & (template_list_flag::attributes | template_list_flag::associations)) != 0)
    refill_rows(table, static_cast<const kernel::qType*>(command.source), command.flags);
  else {
    table.clear_rows();
    m_editor.set_template_list_content(template_list_content::nothing);
  }
  // Restored only with keep_columns, and cut to the new length: row 7 in a list of 5 rows becomes
  // row 4.
  if ((command.flags & template_list_flag::keep_columns) != 0 && table.row_count() > 0)
    table.select_cell(std::max(0, column), std::min(row, table.row_count() - 1));
}

int Template_spreadsheet_knob::process_change_list(std::uint32_t, Update_content_commands* list, CFitClient*, int) {
  return apply_commands<Template_list_command>(list, column_editor_command::template_list,
                                               [this](const Template_list_command& c) { apply_command(c); });
}

void fill_preset_list(const Column_editor& editor, kernel::iTable_spreadsheet& table) {
  table.clear_rows();
  if (table.find_column("col_preset") < 0) table.add_column("col_preset", "Preset name", 3000, 1, 0);
  // Looked up by name after the column is sure to exist, so the names land in the right place even
  // when the table has other columns.
  const int column = table.find_column("col_preset");
  for (const std::string& name : editor.preset_names()) {
    const int row = table.row_count();
    table.insert_rows(row, 1);
    (void)table.set_cell(row, column, variant(name.c_str()));
  }
}

void prepare_preset_dropdown(const Column_editor& editor, iTable_spreadsheet& table, Combo_popup_definition& definition) {
  fill_preset_list(editor, table);
  // The definition keeps a plain pointer to the caller's table, which must therefore outlive its
  // use. The flag below is added with |= so that flags already set survive.
  definition.list_table = &table;
  definition.list_kind = Combo_popup_definition::kind_presenter_list;
  definition.list_flags |= Combo_popup_definition::kept_list_table;
}

void fill_type_list(iTable_spreadsheet& table) {
  if (table.find_column("col_type") < 0) table.add_column("col_type", "Type", 3000, 1, 0);
  // The types are the same on each call, so a table that already has rows is left alone. The cells
  // go to column 0, which expects col_type to be the table's first column.
  if (table.row_count() > 0) return;
  const std::vector<std::string_view> types = Column_editor::value_choices("Type");
  table.insert_rows(0, static_cast<int>(types.size()));
  for (std::size_t i = 0; i < types.size(); ++i)
    (void)table.set_cell(static_cast<int>(i), 0, variant(std::string(types[i]).c_str()));
}

// One table with a single column serves two purposes: property names for cell column 0 and the
// values of the named property for cell column 1. Another cell column leaves the rows alone.
void fill_choice_list(const Column_editor& editor, iTable_spreadsheet& table, int cell_column, bool settings,
                      int column, int set, std::string_view property) {
  namespace n = column_editor_names;
  if (table.find_column("col_property") < 0) table.add_column("col_property", "Property", 3000, 1, 0);
  // Renames the heading along with the rows, because the column stays the same from one use to the
  // next.
  const auto fill = [&](const char* caption, const std::vector<std::string_view>& names) {
    (void)table.set_column_caption(0, caption);
    table.clear_rows();
    table.insert_rows(0, static_cast<int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i)
      (void)table.set_cell(static_cast<int>(i), 0, variant(std::string(names[i]).c_str()));
  };
  if (cell_column == 0) {
    fill("Property", editor.property_choices(settings, column, set));
  } else if (cell_column == 1) {
    const std::vector<std::string_view> values = Column_editor::value_choices(property);
    if (values.empty()) return;  // no value list: as the previous fill left it
    // Two properties get headings of their own; any other property with a value list is headed
    // "Type".
    fill(n::names_equal(property, "Gantt summary column") ? "Gantt summary column"
         : n::names_equal(property, "Combo force none")   ? "Combo none forcing"
                                                          : "Type",
         values);
  }
}

// Reads the first column only and gives one text per row, empty for a missing or empty cell, so a
// position in the result is also the row number.
std::vector<std::string> list_texts(const iTable_spreadsheet& table) {
  std::vector<std::string> out;
  for (int r = 0; r < table.row_count(); ++r) {
    const variant* v = table.cell(r, 0);
    out.emplace_back(v && !v->IsEmpty() ? v->to_string().c_str() : "");
  }
  return out;
}
