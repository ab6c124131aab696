/*
 * Turns three kinds of input (a combo's columns text, a collector's definition, a type's
 * properties) into column presets, and finds the accumulators that a preset's own columns ask for.
 * Most columns start in text_column, which stores a "self." source under set -1; group-row texts
 * such as "=group" or "=acc 0" go under set 0 beside it. The parsing half reads those texts back:
 * column_command picks a column's command, and both the accumulator list and the numbering rest on
 * it, so their numbers agree.
 */
#include "platform/kernel/presentation/data_columns_builder.h"

#include "platform/kernel/presentation/combo_columns_source.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/viz_os/text_trim.h"

namespace kernel {

namespace {

// The expression is built before the name is moved from; swapped, "self." would be joined to a
// moved-from string.
Column_definition_record text_column(std::string name) {
  Column_definition_record col;
  col.expressions[{-1, column_expr::source}] = "self." + name;
  col.name = std::move(name);
  return col;
}

}  // namespace

std::unique_ptr<Column_preset_definition> Data_columns_builder::build_column_preset_for_combobox(
    const std::string& columns, std::uint32_t flags) const {
  auto preset = std::make_unique<Column_preset_definition>();
  preset->build_flags = flags;
  // the value entry names what the combo shows, not a column
  ppCombo_columns_source_parser parser(columns);
  for (Combo_columns_token t = parser.next(); t.kind != Combo_columns_token::end; t = parser.next())
    if (t.code != Combo_columns_token::value) preset->columns.push_back(text_column(t.text));
  // Null also covers a text that holds nothing but value entries, and it guarantees that front()
  // below has a column.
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
  // Without grouping there are no levels to draw, so the column stays plain text and gets no
  // "=group" entry.
  name.type = def.group_by.empty() ? Cell_type::text : Cell_type::tree;
  if (!def.group_by.empty()) name.expressions[{0, column_expr::source}] = "=group";
  name.width = 4000;
  preset.columns.push_back(std::move(name));
  for (std::size_t k = 0; k < def.accumulators.size(); ++k) {
    Column_definition_record acc = text_column(def.accumulators[k].expression);
    // The number is the accumulator's place in the definition, not the column's position.
    // column_accumulator_number reads it back, so putting the numbering column in front later
    // changes nothing: "=acc 0" still means accumulator 0.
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

// The three words end in a space, so a bare "=sum" is no command, while "=sum  Load " gives the
// expression "Load". "=count" must match whole. `out` is written only on success, which lets
// callers reuse one variable for several tries.
bool parse_accumulator_command(std::string_view text, Accumulator_definition& out) {
  struct Command {
    std::string_view word;
    Accumulation kind;
  };
  static constexpr Command commands[] = {{"=sum ", Accumulation::sum},
                                         {"=min ", Accumulation::minimum},
                                         {"=max ", Accumulation::maximum}};
  for (const Command& c : commands) {
    if (!text.starts_with(c.word)) continue;
    std::string_view rest = text.substr(c.word.size());
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    if (rest.empty()) return false;
    out = Accumulator_definition{c.kind, std::string(rest)};
    return true;
  }
  if (text == "=count") {
    out = Accumulator_definition{Accumulation::count, {}};
    return true;
  }
  return false;
}

namespace {

// Takes the first command in the order of the expressions container; further ones in the same
// column are ignored, so a column never yields more than one accumulator.
bool column_command(const Column_definition_record& column, Accumulator_definition& out) {
  for (const auto& [key, text] : column.expressions)
    if (key.second == column_expr::source && parse_accumulator_command(text, out)) return true;
  return false;
}

}  // namespace

std::vector<Accumulator_definition> Data_accumulator_command_parser::build_accumulator_definition() const {
  std::vector<Accumulator_definition> out;
  for (const Column_definition_record& column : m_preset->columns) {
    Accumulator_definition a;
    if (column_command(column, a)) out.push_back(std::move(a));
  }
  return out;
}

// Counts the command columns before this one, which gives its index in
// build_accumulator_definition. With the sources "self.Name", "=sum Load", "self.Start", "=count",
// column 3 gives 1 and column 2 gives -1.
int Data_accumulator_command_parser::command_number(std::size_t column) const {
  if (column >= m_preset->columns.size()) return -1;
  Accumulator_definition a;
  if (!column_command(m_preset->columns[column], a)) return -1;
  int n = 0;
  for (std::size_t c = 0; c < column; ++c)
    if (column_command(m_preset->columns[c], a)) ++n;
  return n;
}

std::vector<Time_loc_accumulator_definition> build_time_loc_accumulators(const Column_preset_definition& preset) {
  std::vector<Time_loc_accumulator_definition> out;
  constexpr int histogram_column = 1;
  if (preset.columns.size() <= static_cast<std::size_t>(histogram_column)) return out;
  const Column_definition_record& column = preset.columns[histogram_column];
  int highest = 0;
  // Entries of every kind count towards the highest set, not just accumulator expressions.
  // Starting from 0, set 0 is tried even for a column without entries, and set -1 is never
  // visited.
  for (const auto& entry : column.expressions) highest = std::max(highest, entry.first.first);
  for (int set = 0; set <= highest; ++set) {
    const std::string* text = column.get_expression_def(set, column_expr::accumulator_expression);
    Time_loc_accumulator_definition a;
    if (!text || !parse_time_loc_accumulator(*text, a)) continue;
    a.column = histogram_column;
    // Sets that yield nothing are skipped, so the place in the result can differ from the set
    // number; the number is kept here for that reason.
    a.expression_set = set;
    out.push_back(std::move(a));
  }
  return out;
}

int column_accumulator_number(const Column_preset_definition* preset, std::size_t column,
                              const std::string* expression, std::size_t column_base) {
  if (!expression) return -1;
  if (expression->starts_with("=acc ")) return std::atoi(expression->c_str() + 5);
  Accumulator_definition a;
  // The given text only decides whether a command is shown; the number comes from the column's
  // first command in the preset. "=acc n" is handled earlier and needs no preset.
  if (!preset || !parse_accumulator_command(*expression, a)) return -1;
  const int n = Data_accumulator_command_parser(*preset).command_number(column);
  // The base is added only to a real number: base 2 and command 1 give 3, while -1 must stay -1 to
  // mean none.
  return n < 0 ? -1 : static_cast<int>(column_base) + n;
}

}  // namespace kernel
