#include "platform/kernel/presentation/data_columns_builder.h"

#include <string_view>

namespace kernel {

namespace {

Column_definition_record text_column(std::string name) {
  Column_definition_record col;
  col.expressions[{-1, column_expr::source}] = "self." + name;
  col.name = std::move(name);
  return col;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::unique_ptr<Column_preset_definition> Data_columns_builder::build_column_preset_for_combobox(
    const std::string& columns, std::uint32_t flags) const {
  auto preset = std::make_unique<Column_preset_definition>();
  preset->build_flags = flags;
  std::string_view rest = columns;
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of(";,");
    const std::string_view name = trimmed(rest.substr(0, end));
    if (!name.empty()) preset->columns.push_back(text_column(std::string(name)));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  if (preset->columns.empty()) return nullptr;
  if (flags & combo_build_flag::tree_column) preset->columns.front().type = Cell_type::tree;
  return preset;
}

bool Data_columns_builder::build_columns_for_presentation(Presentation_header& header, int build_mode,
                                                          const Auto_data_collector* collector) const {
  if (!collector) return false;
  const iTree_definition& def = collector->definition();
  Column_preset_definition preset;
  Column_definition_record name = text_column("Name");
  name.type = def.group_by.empty() ? Cell_type::text : Cell_type::tree;
  if (!def.group_by.empty()) name.expressions[{0, column_expr::source}] = "=group";
  name.width = 4000;
  preset.columns.push_back(std::move(name));
  for (std::size_t k = 0; k < def.accumulators.size(); ++k) {
    Column_definition_record acc = text_column(def.accumulators[k].expression);
    acc.expressions[{0, column_expr::source}] = "=acc " + std::to_string(k);
    preset.columns.push_back(std::move(acc));
  }
  // mode 1: the numbering column in front
  if (build_mode == 1) {
    Column_definition_record numbers;
    numbers.name = "#";
    numbers.type = Cell_type::numbering;
    numbers.width = 600;
    preset.columns.insert(preset.columns.begin(), std::move(numbers));
  }
  header_put(header, preset);
  return true;
}

bool Data_columns_builder::build_columns_from_type(Presentation_header& header, const qType* type) const {
  if (!type) return false;
  Column_preset_definition preset;
  for (std::size_t i = 0; i < type->property_count(); ++i) {
    if (type->IsComplexMember(i)) continue;
    preset.columns.push_back(text_column(type->property(i).name));
  }
  if (preset.columns.empty()) return false;
  header_put(header, preset);
  return true;
}

}  // namespace kernel
