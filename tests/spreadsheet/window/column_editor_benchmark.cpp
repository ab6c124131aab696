// The column editor's work on a large preset: reading and writing every
// property of a 100-column preset by its display name, and compiling the
// tree levels of a deep tree into new collector instructions.
#include <benchmark/benchmark.h>

#include <string>

#include "spreadsheet/window/column_editor.h"
#include "spreadsheet/window/column_editor_properties.h"

using namespace kernel;

namespace {

// Builds a preset whose columns each carry a source on sets 0 and 1, in line with level_count 2.
// Column 7, for example, is "Column 7" with width 2007.
Column_preset_definition wide_preset(int columns) {
  Column_preset_definition preset;
  preset.flags = component_flags::present;
  preset.level_count = 2;
  for (int i = 0; i < columns; ++i) {
    Column_definition_record c;
    c.name = "Column " + std::to_string(i);
    c.width = 2000 + i;
    c.expressions = {{{0, column_expr::source}, "self.Name"}, {{1, column_expr::source}, "self.Start"}};
    preset.columns.push_back(c);
  }
  return preset;
}

void BM_EveryPropertyOfAPreset(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  Presentation_header header{Presentation_signature_string("bench")};
  Column_preset_definition preset = wide_preset(columns);
  header_put(header, preset);
  Presentation_contract contract;
  contract.preset = &preset;
  // Built once, outside the timed loop, so the figures cover property transfers and not the
  // opening of an editor.
  Column_editor editor(&header, "tree", Source_kind::store_collection, contract, nullptr);
  std::int64_t transfers = 0;
  for (auto _ : state) {
    for (int c = 0; c < columns; ++c)
      for (std::string_view name : column_editor_names::column_property_names) {
        int kind = 0;
        // The value just read is the one written back. The result of the write is dropped, so a
        // refused write counts as a transfer too.
        const variant value = editor.column_property(static_cast<std::size_t>(c), name, 0, kind);
        (void)editor.set_column_property(static_cast<std::size_t>(c), name, value, 0);
        ++transfers;
      }
    // Makes the compiler treat memory as changed after each pass, so it can't leave out the
    // writes.
    benchmark::ClobberMemory();
  }
  // One item is one read plus one write, so a pass counts 100 columns times the number of property
  // names.
  state.SetItemsProcessed(transfers);
}
BENCHMARK(BM_EveryPropertyOfAPreset)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_CompileTreeLevels(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  Presentation_header header{Presentation_signature_string("bench")};
  Column_preset_definition preset = wide_preset(10);
  header_put(header, preset);
  Auto_collector_instructions instructions;
  instructions.key = "tree";
  instructions.flags = component_flags::present;
  for (int i = 0; i < levels; ++i) {
    // The three vectors run in parallel, one entry per level. The order entries alternate their
    // second member: level 0 has false, level 1 true.
    instructions.definition.group_by.push_back("self.Field" + std::to_string(i));
    instructions.definition.group_items.push_back("self.Field" + std::to_string(i));
    instructions.definition.order_by.push_back({"self.Order" + std::to_string(i), i % 2 == 1});
  }
  Presentation_contract contract;
  contract.preset = &preset;
  contract.collector_instructions = &instructions;
  Column_editor editor(&header, "tree", Source_kind::store_collection, contract, nullptr);
  (void)editor.add_tree_level(editor.tree_levels().size());
  for (auto _ : state) {
    auto compiled = editor.compiled_instructions();
    // Keeps the compiler from dropping a compile whose result nobody reads.
    benchmark::DoNotOptimize(compiled);
  }
  // Each iteration counts as 10 or 100 items, so the rate reads per level and the two arguments
  // can be compared.
  state.SetItemsProcessed(state.iterations() * levels);
}
BENCHMARK(BM_CompileTreeLevels)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
