// A project of n activities and n links (each activity linked to the next, the
// last back to the first) to and from a PostgreSQL database, beside the same
// project to and from its file: saved as the project's head and loaded back,
// committed item by item and loaded back from those items, and one item's change
// committed by one session and seen by another after its refresh. Wall-clock
// time: the server does half of the work. Run inside a cluster of its own:
//   scripts/pg-cluster.sh run build/bench/benchmarks/kernel_database_benchmark
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/database/database_store.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/store/bench_project.h"
#include "platform/kernel/store/file_system.h"
#include "platform/kernel/store/store_file.h"

using namespace kernel;
using namespace kernel::store;
using namespace kernel::database;
using namespace kernel_bench;

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

Db_connect_info server(const std::string& database) {
  Db_connect_info info;
  info.port = static_cast<std::uint16_t>(std::atoi(env("KAVRA_PG_PORT").c_str()));
  info.database = database;
  info.user = env("KAVRA_PG_USER");
  info.password = env("KAVRA_PG_PASSWORD");
  return info;
}

// The benchmarks' database, made once.
bool open_session(Database_store& store, std::string& error) {
  static bool made = false;
  if (!made) {
    Database_store admin;
    if (!admin.connect(server("postgres"))) {
      error = admin.last_error();
      return false;
    }
    admin.create_database("kavra bench");  // there already from an earlier run: fine
    made = true;
  }
  if (!store.connect(server("kavra bench")) || !store.create_table_structures()) {
    error = store.last_error();
    return false;
  }
  return true;
}

// The plan with n links: the last activity leads back to the first.
std::unique_ptr<qStore> make_store(std::int64_t n) {
  Plan plan = make_plan(n);
  plan.links.push_back({n, n, 1, 0, 0.0});
  auto s = std::make_unique<qStore>();
  define_types(*s);
  fill(*s, plan);
  return s;
}

std::vector<std::uint8_t> project_bytes(const qStore& s) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  write_store_layer(s, 0, Store_file_kind::project, bytes, error);
  return bytes;
}

// A project name of its own for each run of a benchmark's body: the benchmark
// library runs a body more than once, and a head is never laid over items
// committed since a session read it.
std::string fresh_name(const std::string& what, std::int64_t n) {
  static int counter = 0;
  return what + " " + std::to_string(n) + " #" + std::to_string(++counter);
}

bool check_whole(const qStore& s, std::int64_t n) {
  return s.item_count(0) == static_cast<std::size_t>(2 * n);
}

// ---- the project file, for comparison

void BM_file_save(benchmark::State& state) {
  auto s = make_store(state.range(0));
  const std::string path = (std::filesystem::temp_directory_path() / "kavra-bench-db.vsp").string();
  for (auto _ : state) {
    const std::vector<std::uint8_t> bytes = project_bytes(*s);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) state.SkipWithError("cannot write");
    if (f) std::fclose(f);
  }
  std::filesystem::remove(path);
}

void BM_file_load(benchmark::State& state) {
  auto s = make_store(state.range(0));
  const std::string path = (std::filesystem::temp_directory_path() / "kavra-bench-db-load.vsp").string();
  const std::vector<std::uint8_t> written = project_bytes(*s);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(written.data(), 1, written.size(), f);
  std::fclose(f);
  const auto kind = Store_file_kind::project;
  File_system files;
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    auto back = std::make_unique<qStore>();
    if (!files.read_file(path, bytes, error) || !read_store_file(*back, bytes, path, &kind, 0).ok())
      state.SkipWithError("cannot load");
    state.PauseTiming();
    if (!check_whole(*back, state.range(0))) state.SkipWithError("the project did not come back whole");
    back.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
}

// ---- the database: the project as its head

void BM_db_save_head(benchmark::State& state) {
  Database_store db;
  std::string error;
  if (!open_session(db, error)) return state.SkipWithError(error.c_str());
  auto s = make_store(state.range(0));
  const std::string project = fresh_name("head", state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> head = project_bytes(*s);
    bytes = head.size();
    if (!db.save_project(project, head)) state.SkipWithError(db.last_error().c_str());
  }
  state.counters["head MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_db_load_head(benchmark::State& state) {
  Database_store db;
  std::string error;
  if (!open_session(db, error)) return state.SkipWithError(error.c_str());
  const std::string project = fresh_name("head", state.range(0));
  if (!db.save_project(project, project_bytes(*make_store(state.range(0)))))
    return state.SkipWithError(db.last_error().c_str());
  const auto kind = Store_file_kind::project;
  for (auto _ : state) {
    std::vector<std::uint8_t> head;
    std::vector<Item_change> changes;
    auto back = std::make_unique<qStore>();
    if (!db.load_project(project, head, changes) || !read_store_file(*back, head, "head.vsp", &kind, 0).ok() ||
        !apply_item_changes(*back, changes, error))
      state.SkipWithError("cannot load");
    state.PauseTiming();
    if (!check_whole(*back, state.range(0))) state.SkipWithError("the project did not come back whole");
    back.reset();
    state.ResumeTiming();
  }
}

// ---- the database: every item committed as its own row

// A head of the types alone, then every item committed.
bool commit_all(Database_store& db, const std::string& project, const qStore& s) {
  qStore types;
  define_types(types);
  if (!db.save_project(project, project_bytes(types))) return false;
  std::vector<const qItem*> items;
  for (const qItem* item : s.items_of_layer(0)) items.push_back(item);
  return db.commit_items(project, items);
}

void BM_db_commit_items(benchmark::State& state) {
  Database_store db;
  std::string error;
  if (!open_session(db, error)) return state.SkipWithError(error.c_str());
  auto s = make_store(state.range(0));
  for (auto _ : state)
    if (!commit_all(db, fresh_name("items", state.range(0)), *s)) state.SkipWithError(db.last_error().c_str());
}

void BM_db_load_items(benchmark::State& state) {
  Database_store db;
  std::string error;
  if (!open_session(db, error)) return state.SkipWithError(error.c_str());
  const std::string project = fresh_name("items", state.range(0));
  if (!commit_all(db, project, *make_store(state.range(0)))) return state.SkipWithError(db.last_error().c_str());
  const auto kind = Store_file_kind::project;
  for (auto _ : state) {
    std::vector<std::uint8_t> head;
    std::vector<Item_change> changes;
    auto back = std::make_unique<qStore>();
    if (!db.load_project(project, head, changes) || !read_store_file(*back, head, "head.vsp", &kind, 0).ok() ||
        !apply_item_changes(*back, changes, error))
      state.SkipWithError(error.empty() ? "cannot load" : error.c_str());
    state.PauseTiming();
    if (!check_whole(*back, state.range(0))) state.SkipWithError("the project did not come back whole");
    back.reset();
    state.ResumeTiming();
  }
}

// ---- one change, committed by one session and seen by the other

void BM_db_change_seen(benchmark::State& state) {
  Database_store mine, theirs;
  std::string error;
  if (!open_session(mine, error) || !open_session(theirs, error)) return state.SkipWithError(error.c_str());
  const std::string project = fresh_name("shared", state.range(0));
  auto s = make_store(state.range(0));
  if (!mine.save_project(project, project_bytes(*s))) return state.SkipWithError(mine.last_error().c_str());
  const auto kind = Store_file_kind::project;
  std::vector<std::uint8_t> head;
  std::vector<Item_change> changes;
  qStore other;
  if (!theirs.load_project(project, head, changes) || !read_store_file(other, head, "head.vsp", &kind, 0).ok())
    return state.SkipWithError("cannot load");
  qItem* item = s->items_of_layer(0)[static_cast<std::size_t>(state.range(0) / 2)];
  const Item_id id = item->GetId();
  double value = 0;
  for (auto _ : state) {
    value += 1;
    s->set_property(*item, 3, Property_value(value));
    std::vector<Item_change> seen;
    if (!mine.check_out(project, id.number).ok || !mine.commit_items(project, {item}) ||
        !mine.release_all(project) || !theirs.refresh(project, seen) || !apply_item_changes(other, seen, error))
      state.SkipWithError("the change did not go through");
    state.PauseTiming();
    const qItem* there = other.find_item(id);
    if (!there || there->get_property_num("Duration") != value) state.SkipWithError("the change was not seen");
    state.ResumeTiming();
  }
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime(); }

BENCHMARK(BM_file_save)->Apply(sizes);
BENCHMARK(BM_db_save_head)->Apply(sizes);
BENCHMARK(BM_db_commit_items)->Apply(sizes);
BENCHMARK(BM_file_load)->Apply(sizes);
BENCHMARK(BM_db_load_head)->Apply(sizes);
BENCHMARK(BM_db_load_items)->Apply(sizes);
BENCHMARK(BM_db_change_seen)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
