// A project of n activities and n - 1 links (each activity linked to the next):
// creating it, saving it to a file and loading it back, against an in-process
// SQLite writing and reading the same rows to a file on the same durability (no
// flush to disk for either). The size is the benchmark's argument; every run
// ends with its own ratios. Deleting and undoing: the transactions' benchmark.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench_project.h"
#include "platform/kernel/store/byte_io.h"
#include "platform/kernel/store/file_system.h"
#include "platform/kernel/store/store_file.h"
#include "support/bench_anchor.h"

using namespace kernel;
using namespace kernel::store;
using namespace kernel_bench;

namespace {

// The names are fixed, so benchmarks that share one rely on running one after the other: BM_load
// and BM_teardown both use "load.vsp", each writing it first and removing it at the end.
std::string bench_file(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("kavra-bench-") + name)).string();
}

// fclose stands first in the return, so the file is closed even after a short write. Its result
// counts too, because buffered bytes may fail only when they are flushed at the close.
bool write_plain(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// ---- ours

void BM_create(benchmark::State& state) {
  // Built before the loop, so making the rows is not part of the time. The store is then filled
  // from the same data on each pass.
  const Plan plan = make_plan(state.range(0));
  for (auto _ : state) {
    auto s = std::make_unique<qStore>();
    define_types(*s);
    fill(*s, plan);
    benchmark::DoNotOptimize(s->item_count(0));
    // The clock stops while the store is destroyed; BM_teardown measures that on its own.
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  // n activities and n - 1 links, so 19999 items for an argument of 10000.
  state.counters["items"] = static_cast<double>(plan.activities.size() + plan.links.size());
}

void BM_save(benchmark::State& state) {
  const Plan plan = make_plan(state.range(0));
  qStore s;
  define_types(s);
  fill(s, plan);
  const std::string path = bench_file("save.vsp");
  std::size_t bytes = 0;
  // Kept from one save to the next, as the document's archive keeps it: the saves
  // timed are the ones after the project's first.
  Byte_buffer out;
  std::string first_error;
  if (!write_store_layer(s, 0, Store_file_kind::project, out, first_error)) state.SkipWithError("cannot save");
  for (auto _ : state) {
    std::string error;
    // Both the serialising and the plain file write are timed, as the SQLite side also ends with a
    // file on disk.
    if (!write_store_layer(s, 0, Store_file_kind::project, out, error) || !write_plain(path, out.bytes()))
      state.SkipWithError("cannot save");
    bytes = out.size();
  }
  std::filesystem::remove(path);
  state.counters["file MB"] = static_cast<double>(bytes) / 1e6;
}

// Builds and saves a project, and returns the path, which the caller has to remove. The store used
// for writing is gone before the function returns, so its teardown never falls into a caller's
// timing.
std::string saved_project(const Plan& plan) {
  qStore s;
  define_types(s);
  fill(s, plan);
  std::vector<std::uint8_t> bytes;
  std::string error;
  write_store_layer(s, 0, Store_file_kind::project, bytes, error);
  const std::string path = bench_file("load.vsp");
  write_plain(path, bytes);
  return path;
}

// The file read from disk into a new store; the store's teardown is timed apart.
void BM_load(benchmark::State& state) {
  const std::string path = saved_project(make_plan(state.range(0)));
  // Twice the argument minus one: 10000 activities and 9999 links make 19999.
  const auto items = static_cast<std::size_t>(2 * state.range(0) - 1);
  const auto kind = Store_file_kind::project;
  File_system files;
  for (auto _ : state) {
    // Declared before the store and so still mapped while the store is read and destroyed. It goes
    // at the end of the loop body, after the clock is running again.
    Mapped_file bytes;
    std::string error;
    auto s = std::make_unique<qStore>();  // the file carries its types
    if (!files.map_file(path, bytes, error)) state.SkipWithError(error.c_str());
    auto r = read_store_file(*s, bytes.bytes(), path, &kind, 0);
    if (!r.ok()) state.SkipWithError(r.error.c_str());
    state.PauseTiming();
    // Every item is there, and the last link names the last activity.
    const qItem* last = s->find_item(Item_id{0, static_cast<std::uint32_t>(items)});
    const Item_id* successor = last ? last->raw_property(1).as_item_ref() : nullptr;
    if (s->item_count(0) != items || !successor || successor->number != static_cast<std::uint32_t>(state.range(0)))
      state.SkipWithError("the project did not come back whole");
    s.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
}

void BM_teardown(benchmark::State& state) {
  const std::string path = saved_project(make_plan(state.range(0)));
  const auto kind = Store_file_kind::project;
  File_system files;
  std::vector<std::uint8_t> bytes;
  std::string error;
  // Read once into memory, so the loads in the loop do not touch the disk.
  files.read_file(path, bytes, error);
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<qStore>();
    if (!read_store_file(*s, bytes, path, &kind, 0).ok()) state.SkipWithError("cannot load");
    // The load above runs with the clock stopped, which leaves the destruction of the store as the
    // timed part.
    state.ResumeTiming();
    s.reset();
  }
  std::filesystem::remove(path);
}

// ---- SQLite doing the same rows

void check(benchmark::State& state, int rc, sqlite3* db) {
  // Three codes count as success because the helper serves different calls: opening and executing
  // return SQLITE_OK, while a step returns SQLITE_ROW or SQLITE_DONE.
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) state.SkipWithError(sqlite3_errmsg(db));
}

void sqlite_exec(benchmark::State& state, sqlite3* db, const char* sql) {
  check(state, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

void sqlite_write(benchmark::State& state, const Plan& plan, const std::string& path) {
  // A file left by the last pass already has the tables, and CREATE TABLE would fail on it.
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  check(state, sqlite3_open(path.c_str(), &db), db);
  // Comes before BEGIN, since the journal mode cannot be changed inside a transaction. With
  // synchronous off SQLite does not wait for the disk, which matches the plain fwrite on the other
  // side.
  sqlite_exec(state, db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF;");
  sqlite_exec(state, db,
              "CREATE TABLE activity(id INTEGER PRIMARY KEY, name TEXT, start REAL, finish REAL, duration REAL, "
              "location_from REAL, location_to REAL);"
              "CREATE TABLE link(id INTEGER PRIMARY KEY, predecessor INTEGER, successor INTEGER, link_type INTEGER, "
              "lag REAL);");
  // One transaction around all the inserts; without it each INSERT would commit by itself and the
  // commits would dominate the time.
  sqlite_exec(state, db, "BEGIN");
  sqlite3_stmt* a = nullptr;
  sqlite3_stmt* l = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO activity VALUES(?,?,?,?,?,?,?)", -1, &a, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO link VALUES(?,?,?,?,?)", -1, &l, nullptr);
  for (const Activity_row& row : plan.activities) {
    sqlite3_bind_int64(a, 1, row.id);
    // SQLITE_STATIC means SQLite does not copy the text, so the name must stay in place until the
    // step is done. It does, as the rows belong to the plan.
    sqlite3_bind_text(a, 2, row.name.data(), static_cast<int>(row.name.size()), SQLITE_STATIC);
    sqlite3_bind_double(a, 3, row.start);
    sqlite3_bind_double(a, 4, row.finish);
    sqlite3_bind_double(a, 5, row.duration);
    sqlite3_bind_double(a, 6, row.location_from);
    sqlite3_bind_double(a, 7, row.location_to);
    check(state, sqlite3_step(a), db);
    // A statement has to be reset before it can be bound and run again. Old bindings survive a
    // reset, but all seven are set anew for the next row.
    sqlite3_reset(a);
  }
  for (const Link_row& row : plan.links) {
    sqlite3_bind_int64(l, 1, row.id);
    sqlite3_bind_int64(l, 2, row.predecessor);
    sqlite3_bind_int64(l, 3, row.successor);
    sqlite3_bind_int(l, 4, row.link_type);
    sqlite3_bind_double(l, 5, row.lag);
    check(state, sqlite3_step(l), db);
    sqlite3_reset(l);
  }
  // Both statements are finalized before the close, because sqlite3_close refuses a connection
  // that still has open ones.
  sqlite3_finalize(a);
  sqlite3_finalize(l);
  sqlite_exec(state, db, "COMMIT");
  sqlite3_close(db);
}

void BM_sqlite_save(benchmark::State& state) {
  const Plan plan = make_plan(state.range(0));
  const std::string path = bench_file("save.sqlite");
  // Each pass makes the whole database again: removing the old file, opening, creating the tables
  // and inserting are all timed.
  for (auto _ : state) sqlite_write(state, plan, path);
  state.counters["file MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::filesystem::remove(path);
}

// Every column of every row back into objects.
void BM_sqlite_load(benchmark::State& state) {
  const Plan plan = make_plan(state.range(0));
  const std::string path = bench_file("load.sqlite");
  sqlite_write(state, plan, path);
  for (auto _ : state) {
    Plan back;
    sqlite3* db = nullptr;
    check(state, sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db);
    sqlite3_stmt* a = nullptr;
    sqlite3_stmt* l = nullptr;
    // The column numbers read below follow the order in sqlite_write's CREATE TABLE, so a change
    // there has to be made here too.
    sqlite3_prepare_v2(db, "SELECT * FROM activity", -1, &a, nullptr);
    sqlite3_prepare_v2(db, "SELECT * FROM link", -1, &l, nullptr);
    while (sqlite3_step(a) == SQLITE_ROW) {
      Activity_row row;
      row.id = sqlite3_column_int64(a, 0);
      // The text belongs to SQLite and is valid only until the next step, so it is copied into the
      // row, with its length taken from the column.
      row.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(a, 1)),
                      static_cast<std::size_t>(sqlite3_column_bytes(a, 1)));
      row.start = sqlite3_column_double(a, 2);
      row.finish = sqlite3_column_double(a, 3);
      row.duration = sqlite3_column_double(a, 4);
      row.location_from = sqlite3_column_double(a, 5);
      row.location_to = sqlite3_column_double(a, 6);
      back.activities.push_back(std::move(row));
    }
    while (sqlite3_step(l) == SQLITE_ROW) {
      Link_row row;
      row.id = sqlite3_column_int64(l, 0);
      row.predecessor = sqlite3_column_int64(l, 1);
      row.successor = sqlite3_column_int64(l, 2);
      row.link_type = sqlite3_column_int(l, 3);
      row.lag = sqlite3_column_double(l, 4);
      back.links.push_back(row);
    }
    sqlite3_finalize(a);
    sqlite3_finalize(l);
    sqlite3_close(db);
    if (back.activities.size() != plan.activities.size()) state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(back.links.data());
  }
  std::filesystem::remove(path);
}

// Each size runs half a second untimed first (run_with_anchors).
void sizes(benchmark::internal::Benchmark* b) {
  // With the links counted in, these sizes give 19999, 199999 and 1999999 rows.
  b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_create)->Apply(sizes);
BENCHMARK(BM_save)->Apply(sizes);
BENCHMARK(BM_sqlite_save)->Apply(sizes);
BENCHMARK(BM_load)->Apply(sizes);
BENCHMARK(BM_sqlite_load)->Apply(sizes);
BENCHMARK(BM_teardown)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
  // Pairs each store benchmark with the SQLite one its ratio is taken against. The names are plain
  // strings that have to match the registered functions; the compiler does not notice when one is
  // renamed.
  return bench_support::run_with_anchors(
      argc, argv, {{"BM_save", "BM_sqlite_save", "save", "SQLite"}, {"BM_load", "BM_sqlite_load", "load", "SQLite"}},
      0.5);
}
