// The kernel's column builders: a columns preset from a combo host's columns
// text, from a presentation's collector, or from the properties of a type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/presentation/presentation_library.h"

namespace kernel {

namespace combo_build_flag {
inline constexpr std::uint32_t tree_column = 0x8;         // the first column draws the tree
inline constexpr std::uint32_t member_collection = 0x10;  // the rows come from a collection of an item
}  // namespace combo_build_flag

class Data_columns_builder {
public:
  // "Name; Start, Finish": one TEXT column per name showing "self.<name>";
  // null for a text without names. The preset is put nowhere.
  [[nodiscard]] std::unique_ptr<Column_preset_definition> build_column_preset_for_combobox(const std::string& columns,
                                                                                           std::uint32_t flags) const;
  // The presentation's preset (kind 1, number 0) from its collector: a TREE
  // column with the group values and the item's name, then one column per
  // accumulator; put into the header. False without a collector definition.
  bool build_columns_for_presentation(Presentation_header& header, int build_mode,
                                      const Auto_data_collector* collector) const;
  // The same from the plain properties of a type (references and collections
  // are left out); false without a type or without such properties.
  bool build_columns_from_type(Presentation_header& header, const qType* type) const;
};

// An accumulator command of a column's source expression on group rows:
// "=sum EXPR", "=min EXPR", "=max EXPR" or "=count". False for any other text.
bool parse_accumulator_command(std::string_view text, Accumulator_definition& out);

// The accumulators a columns preset asks for itself: one per column whose
// source expression (at any level) is an accumulator command, the first of
// its levels, in column order.
class Data_accumulator_command_parser {
public:
  explicit Data_accumulator_command_parser(const Column_preset_definition& preset) : m_preset(&preset) {}
  // Empty when no column has a command.
  [[nodiscard]] std::vector<Accumulator_definition> build_accumulator_definition() const;
  // The place of the column's command among them; -1 when it has none.
  [[nodiscard]] int command_number(std::size_t column) const;

private:
  const Column_preset_definition* m_preset;
};

// The accumulators over periods a histogram's columns preset asks for: one
// per expression set (0 to the highest the column has) of its column 1 whose
// accumulator expression is "=sum", "=load" or "=index", in set order.
[[nodiscard]] std::vector<Time_loc_accumulator_definition> build_time_loc_accumulators(
    const Column_preset_definition& preset);

// The accumulator a column shows with this source expression: "=acc n", or
// the column's own command, numbered from `column_base` (the collector's
// first column accumulator); -1 for none.
[[nodiscard]] int column_accumulator_number(const Column_preset_definition* preset, std::size_t column,
                                            const std::string* expression, std::size_t column_base);

}  // namespace kernel
