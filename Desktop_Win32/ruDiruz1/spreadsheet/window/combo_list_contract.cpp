/*
 * Turns a combo's popup definition into a drop-down list: combo_list_command_of fills a
 * Combo_list_command, and build_combo_list_contract turns that command into the
 * Presentation_contract that shows it. Fixed tables travel as one-cell rows, which
 * combo_table_rows makes and combo_table_value reads back. size_combo_drop_down sets the command's
 * width and height in pixels, so it has to run before combo_list_view_rect, which reads them. The
 * resolver's settings remember one main column by index and pixel extent; apply_combo_main_column
 * copies that extent into the column's himetric width, and remember_combo_main_column stores a
 * changed width back.
 */
#include "spreadsheet/window/combo_list_contract.h"

#include <algorithm>
#include <climits>
#include <cstdint>

using kernel::Cell_type;
using kernel::Column_definition_record;
using kernel::Column_preset_definition;
using kernel::qItem;
using kernel::qItem_ptr;

// False means the definition can't be shown as a list. Each refusal comes before out is reset, so
// the caller's command is then unchanged. A table takes precedence over entries, and entries over
// the collection.
bool combo_list_command_of(const Combo_popup_definition& d, std::int32_t cell_width, Combo_list_command& out) {
  if (d.table) {
    if (d.table->rows.empty()) return false;
    out = {};
    out.table = *d.table;
    out.columns_text = d.table->column_name;
    out.context_item = qItem_ptr(d.context_item);
    out.requested_width = std::max<std::int32_t>(0, cell_width);
    return true;
  }
  // The mask is compared with the whole of item_list, so if it has several bits, having some of
  // them is not enough.
  if ((d.list_flags & Combo_popup_definition::item_list) != Combo_popup_definition::item_list) return false;
  std::vector<qItem_ptr> listed;
  qItem* source = nullptr;
  if (!d.entries.empty()) {
    // The live entries must share one exact type, since the type objects are compared by address;
    // an item of a derived type counts as different. Deleted entries are dropped before this test,
    // so a deleted item of another type doesn't refuse the list.
    const kernel::qType* type = nullptr;
    listed.reserve(d.entries.size());
    for (const variant& entry : d.entries) {
      auto* item = dynamic_cast<qItem*>(entry.GetItem());
      if (!item) return false;  // a value: no table shows it
      if (item->is_deleted()) continue;
      if (type && &item->GetType() != type) return false;
      type = &item->GetType();
      listed.emplace_back(item);
    }
    // Besides refusing a list whose entries are all deleted, this guarantees that listed.front()
    // exists below whenever source is null.
    if (listed.empty()) return false;
  } else {
    source = dynamic_cast<qItem*>(d.collection.GetItem());
    if (!source || source->is_deleted()) return false;
  }
  out = {};
  if (source) {
    out.source = qItem_ptr(source);
  } else if (d.collection_owner && !d.collection_owner->is_deleted() && !d.collection_member.empty() &&
             d.collection_owner->get_collection(d.collection_member)) {
    // the store's collection itself: an item added to it while the list is open joins it
    out.root = d.collection_owner;
    out.collection = d.collection_member;
  } else {
    // The type is read through listed.front(), so both lines must stay ahead of the move that
    // empties listed.
    out.listed_type = listed.front()->GetType().GetName();
    out.every_item = d.entries_type && &listed.front()->GetType() == d.entries_type;
    out.listed = std::move(listed);
  }
  out.presentation_name = d.presentation_key;
  out.columns_text = d.columns_source.empty() ? std::string(combo_default_columns) : d.columns_source;
  out.collector_text = d.filter_text;
  out.collector_text2 = d.order_by_text;
  out.collector_item = qItem_ptr(d.context_item);
  out.options_source = d.options_item_source;
  // an item list: the combo's texts and the tree column
  out.options = combo_list_option::combo_options | combo_list_option::column_flag;
  if (d.list_flags & Combo_popup_definition::none_entry) out.options |= combo_list_option::none_row;
  if (d.value_item) {
    out.start_item = qItem_ptr(d.value_item);
    out.options |= combo_list_option::start_item;
  }
  out.context_item = qItem_ptr(d.context_item);
  out.requested_width = std::max<std::int32_t>(0, cell_width);
  return true;
}

// The command's rows have one origin, tried in this order: table, source item, root with its
// collection, listed items.
Contract_ptr build_combo_list_contract(const Combo_list_command& command) {
  Contract_ptr c(new Presentation_contract);
  c->set_source(command.source.get());
  if (command.table) {
    // the table's one column and its rows; nothing comes from the store
    auto preset = std::make_unique<Column_preset_definition>();
    Column_definition_record column;
    column.name = command.table->column_name;
    column.width = command.table->width;
    column.type = command.table->cell_type;
    preset->columns.push_back(std::move(column));
    // The contract keeps the preset through combo_preset, and preset merely points at the same
    // object; replacing combo_preset means setting preset again.
    c->combo_preset = std::move(preset);
    c->preset = c->combo_preset.get();
    c->table_rows = combo_table_rows(*command.table);
  } else if (!command.source && command.root) {
    c->set_source(command.root.get());
    c->source_collection = command.collection;
  } else if (!command.source && !command.listed.empty()) {
    c->source_type = command.listed_type;
    // every item of the type: the store's instances, not those listed now
    if (!command.every_item) c->listed_items = command.listed;
  }
  c->presentation_id = command.presentation_id;
  c->presentation_name = command.presentation_name;
  c->combo_columns_source = command.columns_text;
  c->collector_text = command.collector_text;
  c->collector_item = command.collector_item;
  c->given_options_source = command.options_source;
  c->collector_text2 = command.collector_text2;
  c->context_item = command.context_item;
  c->set_root_item(nullptr);
  c->set_painter_flags(static_cast<Painter_display>(4093));
  c->set_combo_options((command.options & combo_list_option::combo_options) != 0);
  c->set_combo_column_flag((command.options & combo_list_option::column_flag) != 0);
  c->set_build_none_row((command.options & combo_list_option::none_row) != 0);
  c->margins = {combo_list_size::margin, combo_list_size::margin};
  if (!command.row_text.empty()) {
    c->set_mode_flags(contract_option::show_row_text);
    c->row_text = command.row_text;
    c->row_text_column = 0;
  } else if (command.start_item || (command.options & combo_list_option::start_item)) {
    // The option alone is enough to choose this mode, in which case start_item may be null. A row
    // text, tested first, wins over a start item.
    c->set_mode_flags(contract_option::start_from_item);
    c->start_item = command.start_item;
  } else {
    c->set_mode_flags(contract_option::no_mode);
  }
  c->set_host_flags(contract_option::sizes_to_content);
  // a list is collected at once: the drop-down shows its rows when it opens
  c->synchronous = true;
  return c;
}

// Makes one row with a single cell for each table value, in table order, so a row's index is also
// its value's index. Integer kinds become 32-bit integers and numbers become doubles; values of
// other types are kept as their text.
std::vector<std::shared_ptr<kernel::iData_row>> combo_table_rows(const Fixed_table& table) {
  std::vector<std::shared_ptr<kernel::iData_row>> rows;
  rows.reserve(table.rows.size());
  for (const variant& v : table.rows) {
    auto row = std::make_shared<kernel::iData_row>(1);
    switch (v.GetTypeCode()) {
      case variant::vt_long:
      case variant::vt_long_19:
      case variant::vt_long_21:
        row->set_property(0, kernel::Property_value(static_cast<std::int32_t>(v.GetLongPayload())));
        break;
      case variant::vt_number:
      case variant::vt_number_22:
        // Without a number the cell stays unset, but the row is still added, which keeps the row
        // indexes in step with the table.
        if (const vq_number* n = v.GetNumber()) row->set_property(0, kernel::Property_value(n->GetDouble()));
        break;
      default:
        row->set_property(0, kernel::Property_value(Var2String(v).str()));
        break;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The reverse of combo_table_rows, by what the cell holds. The original type isn't restored: a
// value stored as text comes back as a string. A cell that is absent or holds none of the three
// kinds gives an empty variant.
variant combo_table_value(const kernel::iData_row& row) {
  const kernel::Property_value* v = row.get_cell(0);
  if (!v) return variant();
  if (const std::int32_t* i = v->as_i32()) return variant(static_cast<int>(*i));
  if (const double* n = v->as_number()) return variant(*n);
  if (const auto t = v->as_string()) return variant(vq_string(std::string(*t)));
  return variant();
}

namespace {

bool shows_tree_or_icons(const Column_definition_record& col) noexcept {
  return col.type == Cell_type::tree || col.type == Cell_type::icon || col.type == Cell_type::ltree || col.show_icon();
}

}  // namespace

// Pixel width that fits the visible columns, with the remembered column counted by its pixel
// extent instead of its own width. With ratio_x 264583, a visible column of 2646 himetric gives
// 100 pixels; a remembered extent of 150 makes 250, plus the room constant.
std::int32_t combo_drop_down_width(const Column_preset_definition& preset, std::uint32_t extent,
                                   std::uint8_t remembered, std::int32_t ratio_x) {
  std::int64_t himetric = 0;
  bool room = false;
  for (std::size_t i = 0; i < preset.columns.size(); ++i) {
    const Column_definition_record& col = preset.columns[i];
    // Tested before visibility, so a hidden tree or icon column, or the remembered one, also asks
    // for the larger room.
    room = room || shows_tree_or_icons(col);
    if (i != remembered && col.is_visible()) himetric += std::max<std::int32_t>(0, col.width);
  }
  // ratio_x is himetric per pixel times 10000. Widths are summed first and divided once, so only
  // one rounding down occurs; 64 bits keep the product from overflowing.
  const std::int64_t pixels = ratio_x > 0 ? himetric * 10000 / ratio_x : 0;
  const std::int64_t total =
      pixels + static_cast<std::int64_t>(extent) + (room ? combo_list_size::tree_room : combo_list_size::plain_room);
  return static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
}

void size_combo_drop_down(Presentation_resolver& resolver, Combo_list_command& command, bool reset_memory,
                          std::int32_t ratio_x) {
  using namespace combo_list_size;
  const std::int32_t requested = std::clamp(command.requested_width, min_width, max_width);
  // the columns first: they make the presentation whose settings keep the memory
  Column_preset_definition* preset = resolver.get_columns_preset();
  if (reset_memory) {
    resolver.reset_settings_column_memory();
    command.width = requested;
  } else if (const std::uint32_t extent = resolver.get_settings_extent(); extent > 0 && preset) {
    const std::int32_t wanted =
        std::min(combo_drop_down_width(*preset, extent, resolver.get_settings_column_index(), ratio_x), max_width);
    // Remembered columns can widen the popup beyond the requested width but not make it narrower.
    const std::int32_t width = std::max(command.requested_width, wanted);
    command.width = width <= min_width ? min_width : width;
  } else {
    command.width = requested;
  }
  command.height = height;
}

// The client rectangle in himetric: the frame is taken off the pixel size first, and a size
// smaller than the frame gives 0.
std::array<std::int32_t, 4> combo_list_view_rect(const Combo_list_command& command, std::int32_t ratio_x) noexcept {
  const auto himetric = [&](std::int32_t pixels) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(std::max(0, pixels - combo_list_size::frame)) * ratio_x /
                                     10000);
  };
  return {0, 0, himetric(command.width), himetric(command.height)};
}

Combo_main_column combo_main_column(Presentation_resolver& resolver) {
  Combo_main_column main;
  main.index = resolver.get_settings_column_index();
  main.extent = resolver.get_settings_extent();
  return main;
}

namespace {

// Points into the resolver's own preset, so a write through it changes the column that is shown.
// Null when there is no preset or the remembered index is beyond its columns.
Column_definition_record* main_column_record(Presentation_resolver& resolver, std::uint8_t index) {
  Column_preset_definition* preset = resolver.get_columns_preset();
  if (!preset || index >= preset->columns.size()) return nullptr;
  return &preset->columns[index];
}

}  // namespace

void apply_combo_main_column(Presentation_resolver& resolver, std::int32_t ratio_x) {
  const Combo_main_column main = combo_main_column(resolver);
  Column_definition_record* col = main_column_record(resolver, main.index);
  // An extent of 0 means nothing is remembered, and the column keeps its defined width.
  if (!col || main.extent == 0 || ratio_x <= 0) return;
  // rounded up, so that the width reads back as the same pixels
  const std::int64_t himetric = (static_cast<std::int64_t>(main.extent) * ratio_x + 9999) / 10000;
  col->width = static_cast<std::int32_t>(std::min<std::int64_t>(himetric, INT32_MAX));
}

// True only when a new extent was stored. A width just set by apply_combo_main_column converts
// back to the same extent and stores nothing: with ratio_x 264583, 100 pixels become 2646
// himetric, which reads as 100, while 2645 would read as 99.
bool remember_combo_main_column(Presentation_resolver& resolver, std::int32_t ratio_x) {
  const Combo_main_column main = combo_main_column(resolver);
  const Column_definition_record* col = main_column_record(resolver, main.index);
  if (!col || ratio_x <= 0) return false;
  const std::int64_t pixels = static_cast<std::int64_t>(std::max(0, col->width)) * 10000 / ratio_x;
  const auto shown = static_cast<std::uint32_t>(std::min<std::int64_t>(pixels, 0x0fffffff));
  // Zero is not stored, because the readers take it as no memory at all.
  if (shown == 0 || shown == main.extent) return false;
  resolver.set_settings_extent(shown);
  return true;
}
