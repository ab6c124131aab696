// Edits at random places of a 100,000-line module.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "editor/text/ascii_editor.h"
#include "editor/text/line_iterator.h"
#include "editor/text/syntax_colours.h"
#include "platform/kernel/basic/edit_workspace.h"

namespace {

std::string module_text(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "  x" + std::to_string(i) + " = Len(name) + " + std::to_string(i) + "\n";
  return text;
}

struct Module {
  CEditWorkspace workspace;
  Ascii_editor editor;
  explicit Module(int lines) {
    editor.set_edit_workspace(&workspace);
    editor.set_workspace_name("Module1");
    Edit_text_buffer& buffer = editor.get_text_buffer();
    buffer.set_undo_recording(false);
    std::string text = module_text(lines);
    editor.insert_text(text.data(), 0, static_cast<int>(text.size()));
    buffer.set_undo_recording(true);
  }
};

void BM_InsertAtRandomPlaces(benchmark::State& state) {
  Module module(static_cast<int>(state.range(0)));
  Edit_text_buffer& buffer = module.editor.get_text_buffer();
  std::mt19937 random(7);
  for (auto _ : state) {
    std::uniform_int_distribution<int> at(0, buffer.size() - 1);
    buffer.insert_chars('q', 1, at(random));
  }
  state.counters["lines"] = buffer.line_count();
}
BENCHMARK(BM_InsertAtRandomPlaces)->Arg(1000)->Arg(100000);

void BM_DeleteAtRandomPlaces(benchmark::State& state) {
  Module module(static_cast<int>(state.range(0)));
  Edit_text_buffer& buffer = module.editor.get_text_buffer();
  std::mt19937 random(11);
  for (auto _ : state) {
    std::uniform_int_distribution<int> at(0, buffer.size() - 40);
    int from = at(random);
    buffer.delete_range(from, from + 8);
    state.PauseTiming();
    if (buffer.line_count() < state.range(0) / 2) state.SkipWithError("text used up");
    state.ResumeTiming();
  }
  state.counters["lines"] = buffer.line_count();
}
BENCHMARK(BM_DeleteAtRandomPlaces)->Arg(1000)->Arg(100000)->Iterations(20000);

void BM_LoadModule(benchmark::State& state) {
  std::string text = module_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Ascii_editor editor;
    editor.insert_text(text.data(), 0, static_cast<int>(text.size()));
    benchmark::DoNotOptimize(editor.get_text_buffer().size());
  }
}
BENCHMARK(BM_LoadModule)->Arg(100000)->Unit(benchmark::kMillisecond);

// A key typed at a random line, then the rows a paint re-lexes: the page of
// 50 rows around the edit. The cost follows the rows changed and shown, not
// the module's length.
void BM_RelexAfterEdit(benchmark::State& state) {
  Module module(static_cast<int>(state.range(0)));
  Edit_text_buffer& buffer = module.editor.get_text_buffer();
  std::mt19937 random(5);
  std::size_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::uniform_int_distribution<int> at(0, buffer.line_count() - 60);
    int line = at(random);
    Ascii_editor_line_iterator it(&module.editor, true);
    it.seek_row(line);
    int position = buffer.line_start(it.line()) + 3;
    state.ResumeTiming();
    buffer.insert_chars('(', 1, position);
    int depth = 0;
    const char* row = it.seek_row(line);
    for (int i = 0; i < 50 && row; ++i, row = it.next())
      runs += colour_runs(row, it.row_length(false), 0, depth, true).size();
  }
  benchmark::DoNotOptimize(runs);
  state.counters["rows_lexed"] = benchmark::Counter(50.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RelexAfterEdit)->Arg(1000)->Arg(100000)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
