// The resolver's view options: coordinate columns, group display options,
// the painter item with its settings flag, the headline options and the
// grouping criterions.
#include "spreadsheet/presentation/presentation_contract.h"

using namespace kernel;

// The scan ends with the first column after which both roles are known, so a later column replaces
// an earlier one only while the other role is still missing. With start on columns 0 and 2 and end
// on 3 the result is 2 and 3; with end on 1 the scan stops there and start stays 0. A role that no
// column has stays -1.
void Presentation_resolver::resolve_coordinate_columns() {
  Presentation_contract& c = contract();
  c.start_coordinate_column = c.end_coordinate_column = -1;
  const Column_preset_definition* preset = get_column_preset();
  if (!preset) return;  // asked again next time
  bool start = false, end = false;
  for (std::size_t i = 0; i < preset->columns.size() && !(start && end); ++i)
    for (const Column_property& p : preset->columns[i].properties) {
      if (p.number != column_property::coordinate_role) continue;
      // a later column of the same role wins
      if (p.value == column_property::role_start) {
        c.start_coordinate_column = static_cast<std::int32_t>(i);
        start = true;
      } else if (p.value == column_property::role_end) {
        c.end_coordinate_column = static_cast<std::int32_t>(i);
        end = true;
      }
    }
  // Reached only when a preset was there, so a missing role is cached as -1 as well, while a
  // missing preset leads to a new scan on the next call.
  mark(cache_mark::coordinate_columns);
}

std::int32_t Presentation_resolver::get_start_coordinate_column() {
  if (!marked(cache_mark::coordinate_columns)) resolve_coordinate_columns();
  return contract().start_coordinate_column;
}

std::int32_t Presentation_resolver::get_end_coordinate_column() {
  if (!marked(cache_mark::coordinate_columns)) resolve_coordinate_columns();
  return contract().end_coordinate_column;
}

// The contract keeps ownership of the root; callers must be ready for null when no collection is
// shown.
qItem* Presentation_resolver::get_display_root_item() {
  Presentation_contract& c = contract();
  return shows_collection() ? c.root.get() : nullptr;
}

// Filled on the first call and then returned unchanged for as long as the valid bit stays set, so
// a change in the settings shows up only after that bit is cleared. The pointer leads into the
// contract and must not be deleted.
Group_display_options* Presentation_resolver::get_group_display_options() {
  Presentation_contract& c = contract();
  Group_display_options& o = c.group_display_options;
  if (o.state & Group_display_options::valid) return &o;
  const Source_kind kind = get_source_kind();
  o.auto_code = kind == Source_kind::unresolved ? nullptr : get_auto_code();
  o.root = get_display_root_item();
  o.state |= Group_display_options::valid;
  o.version = 1;
  o.options = 0;
  if (const General_spreadsheet_presentation_settings* s = get_settings(); s && s->hide_empty_group_entries)
    o.options |= Group_display_options::hide_empty_groups;
  return &o;
}

bool Presentation_resolver::is_header_hidden() {
  const General_spreadsheet_presentation_settings* s = get_settings();
  return s && s->header_hidden;
}

bool Presentation_resolver::is_context_menu_locked() {
  const General_spreadsheet_presentation_settings* s = get_settings();
  return s && s->context_menu_locked;
}

bool Presentation_resolver::are_summary_lines_bold() {
  const General_spreadsheet_presentation_settings* s = get_settings();
  return s && s->summary_lines_bold;
}

// True needs all three: settings, a stored number for this option, and a value other than 0. An
// option that was never stored therefore reads as switched off.
bool Presentation_resolver::option_set(int number) {
  std::int32_t v = 0;
  const General_spreadsheet_presentation_settings* s = get_settings();
  return s && s->get_expression_long(number, v) && v != 0;
}

// Only the low byte survives: a stored 0x102 comes back as 2, and 0x100 is the same as not set.
std::uint8_t Presentation_resolver::get_option_115() {
  std::int32_t v = 0;
  const General_spreadsheet_presentation_settings* s = get_settings();
  return s && s->get_expression_long(view_option::summaries_background_mode, v) ? static_cast<std::uint8_t>(v & 0xff)
                                                                                : 0;
}

std::int32_t Presentation_resolver::get_option_101() {
  std::int32_t v = 0;
  const General_spreadsheet_presentation_settings* s = get_settings();
  return s && s->get_expression_long(view_option::gantt_grouping_expressions, v) ? v : 0;
}

// The item has to be stored first, because the flag is computed from the contract's painter item
// and not from the argument.
void Presentation_resolver::set_painter_item(qItem* item) {
  contract().painter_item = qItem_ptr(item);
  store_group_attributes_flag();
}

// Without settings the flag is not written at all, though the contract still holds the item.
void Presentation_resolver::store_group_attributes_flag() {
  // overwritten, never removed
  if (General_spreadsheet_presentation_settings* s = get_settings())
    s->add_expression_def_long(view_option::group_attributes_handler, contract().painter_item ? 1 : 0);
}

bool Presentation_resolver::has_group_attributes_handler() { return option_set(view_option::group_attributes_handler); }

// True when the settings announce a handler but the contract has no painter item. After
// set_painter_item it is false even for a null item, since the flag is then written as 0.
bool Presentation_resolver::needs_group_attributes_handler() {
  return has_group_attributes_handler() && !contract().painter_item;
}

// Created on first use and kept by the contract, so later calls return the same object for as long
// as the contract holds it.
iGantt_grouping_criterions* Presentation_resolver::get_grouping_criterions() {
  Presentation_contract& c = contract();
  if (!c.grouping_criterions) c.grouping_criterions = iGantt_grouping_criterions::create_default();
  return c.grouping_criterions.get();
}
