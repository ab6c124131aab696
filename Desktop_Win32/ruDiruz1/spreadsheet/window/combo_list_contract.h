// The drop-down of a combo cell whose list is a store item that names rows
// (a tree definition, a collector item or an item whose collection is
// shown): a table of its own over that source, its look kept in the
// presentation the combo names. Portable: the contract, the sizes and the
// main column's memory; the window that shows it is the drop-down frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/presenter_interfaces.h"

// Bits of a command's options.
namespace combo_list_option {
inline constexpr std::uint32_t combo_options = 0x4;  // the combo supplies the collector's texts and item
inline constexpr std::uint32_t column_flag = 0x8;    // the first column draws the tree
inline constexpr std::uint32_t none_row = 0x40;      // the "<none>" row is offered
inline constexpr std::uint32_t start_item = 0x100;   // the list starts at the start item
}  // namespace combo_list_option

// Pixels of a drop-down over a presentation.
namespace combo_list_size {
inline constexpr std::int32_t min_width = 150, max_width = 370, height = 370;
inline constexpr std::int32_t frame = 14, margin = 7;
// room beside the columns: with a tree, icon or icon-showing column, without
inline constexpr std::int32_t tree_room = 83, plain_room = 37;
}  // namespace combo_list_size

// What opens such a drop-down, with what its sizing and opening write back.
struct Combo_list_command {
  kernel::qItem_ptr source;  // the item the list shows the rows of
  // or the collection property of this item (the rows follow it in the store)
  kernel::qItem_ptr root;
  std::string collection;
  // or, without a source, these items (of the type named), in their order
  std::vector<kernel::qItem_ptr> listed;
  std::string listed_type;
  // the listed items are every stored item of that type: the rows follow
  // the store, the type's items made or deleted while the list is open
  bool every_item = false;
  // or a table of values (patterns, lines, fonts): its column and rows
  std::optional<Fixed_table> table;
  std::string presentation_name;  // where the list's look is kept
  std::int32_t presentation_id = 0;
  std::string columns_text;  // "Name; Start": the list's columns
  std::string collector_text, collector_text2;
  kernel::qItem_ptr collector_item;
  std::string options_source;
  std::uint32_t options = 0;  // combo_list_option bits
  std::string row_text;       // a text row to start at (empty: none)
  kernel::qItem_ptr start_item;
  kernel::qItem_ptr context_item;                             // the edited row's item
  std::int32_t requested_width = combo_list_size::min_width;  // pixels, the cell's
  // written back
  std::int32_t width = 0, height = 0;          // pixels, the drop-down's
  std::array<std::int32_t, 2> content_size{};  // HIMETRIC, as the opening fitted the rows
};

// The columns a list shows when its column gives no "Combo columns source".
inline constexpr const char* combo_default_columns = "Name";

// The command for a described list: a fixed table with rows (a table of
// its one column), or an item list whose collection is one store item or
// whose entries (a Basic collection's elements, a reference's items) are
// store items of one type (a store item's collection property is shown as
// that collection). False for an empty table, for entries that are values
// or items of different types, and for no entries at all. The cell's
// current item is the start item.
[[nodiscard]] bool combo_list_command_of(const Combo_popup_definition& definition, std::int32_t cell_width,
                                         Combo_list_command& out);

// A new contract filled from the command: the source, the names and the
// combo's texts, painter flags 4093, margins 7 and 7, the combo option bits,
// the mode (a text row, else the start item, else none) and the host bits
// of a host that sizes itself to its content.
[[nodiscard]] Contract_ptr build_combo_list_contract(const Combo_list_command& command);

// The width (pixels) the columns of a preset ask for: the visible columns
// other than the remembered one (HIMETRIC at the horizontal ratio), the
// remembered one's extent, and room for a tree or icons when any column has
// them (visible or not).
[[nodiscard]] std::int32_t combo_drop_down_width(const kernel::Column_preset_definition& preset, std::uint32_t extent,
                                                 std::uint8_t remembered, std::int32_t ratio_x);

// Sizes the command's drop-down over the resolver's contract. With
// `reset_memory` (Ctrl held) the remembered main column is forgotten and the
// width is the requested one within 150..370; else a remembered extent widens
// it to what the columns ask for (at most 370, 150 when that is 150 or
// less). The height is 370.
void size_combo_drop_down(Presentation_resolver& resolver, Combo_list_command& command, bool reset_memory,
                          std::int32_t ratio_x);

// The view rectangle (HIMETRIC, both sides at the horizontal ratio) of the
// sized drop-down inside its frame.
[[nodiscard]] std::array<std::int32_t, 4> combo_list_view_rect(const Combo_list_command& command,
                                                               std::int32_t ratio_x) noexcept;

// The rows of a table of values: one data row per value, the value its
// first column's.
[[nodiscard]] std::vector<std::shared_ptr<kernel::iData_row>> combo_table_rows(const Fixed_table& table);
// The value a data row of such a table stands for: its first column's (an
// integer, a number or a text); empty for none.
[[nodiscard]] variant combo_table_value(const kernel::iData_row& row);

// The main column of the drop-down's table and its width in pixels as the
// table shows it: the remembered column (found and remembered when none is,
// 255 when no column can be), its extent taken from the memory.
struct Combo_main_column {
  std::uint8_t index = 255;
  std::uint32_t extent = 0;
};
[[nodiscard]] Combo_main_column combo_main_column(Presentation_resolver& resolver);
// Before the opening: a remembered extent becomes the main column's width.
void apply_combo_main_column(Presentation_resolver& resolver, std::int32_t ratio_x);
// After a paint: the main column's width (pixels) as shown; a width other
// than the remembered extent is remembered. True when it was.
bool remember_combo_main_column(Presentation_resolver& resolver, std::int32_t ratio_x);
