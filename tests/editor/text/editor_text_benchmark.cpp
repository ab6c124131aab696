// Edits at random places of a 100,000-line module.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include "editor/text/ascii_editor.h"
#include "editor/text/line_iterator.h"
#include "editor/text/syntax_colours.h"
#include "editor_fixture.h"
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
  }
  state.counters["lines"] = buffer.line_count();
}
// Each run deletes at most an eighth of the text.
BENCHMARK(BM_DeleteAtRandomPlaces)->Arg(1000)->Iterations(400);
BENCHMARK(BM_DeleteAtRandomPlaces)->Arg(100000)->Iterations(20000);

void BM_LoadModule(benchmark::State& state) {
  std::string text = module_text(static_cast<int>(state.range(0)));
  // as a module's text is shown: the whole text replaced
  Ascii_editor::Content content;
  content.text = vq_string(text.data(), static_cast<int>(text.size()));
  content.force_reload = true;
  content.reset_view = true;
  for (auto _ : state) {
    Ascii_editor editor;
    editor.set_content(content);
    benchmark::DoNotOptimize(editor.get_text_buffer().size());
  }
}
BENCHMARK(BM_LoadModule)->Arg(100000)->Unit(benchmark::kMillisecond);

// A key typed at a random line (not timed), then the rows re-lexed for the
// paint: the changed row alone or the page of 50 rows from it. The cost
// follows the rows re-lexed, not the module's length.
void BM_RelexAfterEdit(benchmark::State& state) {
  Module module(static_cast<int>(state.range(0)));
  const int rows = static_cast<int>(state.range(1));
  Edit_text_buffer& buffer = module.editor.get_text_buffer();
  std::mt19937 random(5);
  std::size_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::uniform_int_distribution<int> at(0, buffer.line_count() - rows - 2);
    Ascii_editor_line_iterator it(&module.editor, true);
    it.seek_row(at(random));
    buffer.insert_chars('(', 1, buffer.line_start(it.line()) + 3);
    state.ResumeTiming();
    int depth = 0;
    const char* row = it.current();
    for (int i = 0; i < rows && row; ++i, row = it.next())
      runs += colour_runs(row, it.row_length(false), 0, depth, true).size();
  }
  benchmark::DoNotOptimize(runs);
}
BENCHMARK(BM_RelexAfterEdit)->Args({1000, 1})->Args({100000, 1})->Args({1000, 50})->Args({100000, 50})->Iterations(2000);

}  // namespace

// With word wrap on, a row found by its number and a position's row in a
// 100,000-line module whose every hundredth line is wrapped in three rows:
// the caret's row at the start, the middle and the end, as a key press asks.
void BM_WrappedRowAtPlace(benchmark::State& state) {
  const int lines = 100000;
  Bound_editor f;
  f.viewer.wrap = true;
  f.load(module_text(lines));
  f.editor.clear_row_breaks();
  for (int line = 0; line < lines; line += 100) f.editor.row_breaks()[line] = long_array{0, 8, 16};
  f.editor.recount_rows();
  const int row = static_cast<int>(static_cast<long long>(f.editor.get_row_total() - 1) * state.range(0) / 100);
  const int position = f.buffer().size() * static_cast<int>(state.range(0)) / 100 - 1;
  Ascii_editor_line_iterator it(&f.editor, true);
  for (auto _ : state) {
    benchmark::DoNotOptimize(it.seek_row(row));
    benchmark::DoNotOptimize(it.row_of_position(std::max(position, 0)));
  }
}
BENCHMARK(BM_WrappedRowAtPlace)->Arg(0)->Arg(50)->Arg(100);

BENCHMARK_MAIN();
