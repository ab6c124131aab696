// A project of n activities and n - 1 links (each activity linked to the next):
// creating it, saving it to a file and loading it back, against an in-process
// SQLite writing and reading the same rows to a file on the same durability (no
// flush to disk for either); deleting items through the store server and undoing
// it. The size is the benchmark's argument; every run ends with its own ratios.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/store/file_system.h"
#include "platform/kernel/store/store_file.h"
#include "platform/kernel/transactions/store_server.h"
#include "support/bench_anchor.h"

using namespace kernel;
using namespace kernel::store;

namespace {

// The rows as plain C++ objects: what SQLite inserts from and reads into.
struct Activity_row {
  std::int64_t id = 0;
  std::string name;
  double start = 0, finish = 0, duration = 0, location_from = 0, location_to = 0;
};
struct Link_row {
  std::int64_t id = 0, predecessor = 0, successor = 0;
  std::int32_t link_type = 0;
  double lag = 0;
};
struct Plan {
  std::vector<Activity_row> activities;
  std::vector<Link_row> links;
};

Plan make_plan(std::int64_t n) {
  Plan p;
  p.activities.reserve(static_cast<std::size_t>(n));
  p.links.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    const double d = static_cast<double>(i);
    p.activities.push_back(
        {i + 1, "Activity " + std::to_string(i), 45000.0 + d, 45002.0 + d, 2.0, d * 10, d * 10 + 10});
    if (i > 0) p.links.push_back({i, i, i + 1, 0, 0.0});
  }
  return p;
}

void define_types(qStore& s) {
  auto& r = s.resources();
  qType* a = r.add_type(200, "Activity", "", 0);
  a->add_property({"Name", Property_kind::string, {}, "", 0});
  a->add_property({"Start", Property_kind::date, {}, "", 0});
  a->add_property({"Finish", Property_kind::date, {}, "", 0});
  a->add_property({"Duration", Property_kind::number, {}, "", 0});
  a->add_property({"LocationFrom", Property_kind::number, {}, "", 0});
  a->add_property({"LocationTo", Property_kind::number, {}, "", 0});
  qType* l = r.add_type(210, "Link", "", 0);
  l->add_property({"Predecessor", Property_kind::item_ref, {}, "Activity", 0});
  l->add_property({"Successor", Property_kind::item_ref, {}, "Activity", 0});
  l->add_property({"LinkType", Property_kind::i32, {}, "", 0});
  l->add_property({"Lag", Property_kind::number, {}, "", 0});
}

// The plan as store items; answers the activities in order.
std::vector<qItem*> fill(qStore& s, const Plan& plan) {
  const qType& a = *s.resources().find_type("Activity");
  const qType& l = *s.resources().find_type("Link");
  std::vector<qItem*> activities;
  activities.reserve(plan.activities.size());
  for (const Activity_row& row : plan.activities) {
    qItem* it = s.create_item(a);
    s.set_property(*it, 0, Property_value(row.name));
    s.set_property(*it, 1, Property_value(q_date{row.start}));
    s.set_property(*it, 2, Property_value(q_date{row.finish}));
    s.set_property(*it, 3, Property_value(row.duration));
    s.set_property(*it, 4, Property_value(row.location_from));
    s.set_property(*it, 5, Property_value(row.location_to));
    activities.push_back(it);
  }
  for (const Link_row& row : plan.links) {
    qItem* link = s.create_item(l);
    s.set_property(*link, 0, Property_value(activities[static_cast<std::size_t>(row.predecessor - 1)]->GetId()));
    s.set_property(*link, 1, Property_value(activities[static_cast<std::size_t>(row.successor - 1)]->GetId()));
    s.set_property(*link, 2, Property_value(row.link_type));
    s.set_property(*link, 3, Property_value(row.lag));
  }
  return activities;
}

std::string bench_file(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("kavra-bench-") + name)).string();
}

bool write_plain(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// ---- ours

void BM_create(benchmark::State& state) {
  const Plan plan = make_plan(state.range(0));
  for (auto _ : state) {
    auto s = std::make_unique<qStore>();
    define_types(*s);
    fill(*s, plan);
    benchmark::DoNotOptimize(s->item_count(0));
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = static_cast<double>(plan.activities.size() + plan.links.size());
}

void BM_save(benchmark::State& state) {
  const Plan plan = make_plan(state.range(0));
  qStore s;
  define_types(s);
  fill(s, plan);
  const std::string path = bench_file("save.vsp");
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::vector<std::uint8_t> out;
    std::string error;
    if (!write_store_layer(s, 0, Store_file_kind::project, out, error) || !write_plain(path, out))
      state.SkipWithError("cannot save");
    bytes = out.size();
  }
  std::filesystem::remove(path);
  state.counters["file MB"] = static_cast<double>(bytes) / 1e6;
}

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
  const auto items = static_cast<std::size_t>(2 * state.range(0) - 1);
  const auto kind = Store_file_kind::project;
  File_system files;
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    auto s = std::make_unique<qStore>();  // the file carries its types
    if (!files.read_file(path, bytes, error)) state.SkipWithError(error.c_str());
    auto r = read_store_file(*s, bytes, path, &kind, 0);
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
  files.read_file(path, bytes, error);
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<qStore>();
    if (!read_store_file(*s, bytes, path, &kind, 0).ok()) state.SkipWithError("cannot load");
    state.ResumeTiming();
    s.reset();
  }
  std::filesystem::remove(path);
}

// ---- SQLite doing the same rows

void check(benchmark::State& state, int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) state.SkipWithError(sqlite3_errmsg(db));
}

void sqlite_exec(benchmark::State& state, sqlite3* db, const char* sql) {
  check(state, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

void sqlite_write(benchmark::State& state, const Plan& plan, const std::string& path) {
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  check(state, sqlite3_open(path.c_str(), &db), db);
  sqlite_exec(state, db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF;");
  sqlite_exec(state, db,
              "CREATE TABLE activity(id INTEGER PRIMARY KEY, name TEXT, start REAL, finish REAL, duration REAL, "
              "location_from REAL, location_to REAL);"
              "CREATE TABLE link(id INTEGER PRIMARY KEY, predecessor INTEGER, successor INTEGER, link_type INTEGER, "
              "lag REAL);");
  sqlite_exec(state, db, "BEGIN");
  sqlite3_stmt* a = nullptr;
  sqlite3_stmt* l = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO activity VALUES(?,?,?,?,?,?,?)", -1, &a, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO link VALUES(?,?,?,?,?)", -1, &l, nullptr);
  for (const Activity_row& row : plan.activities) {
    sqlite3_bind_int64(a, 1, row.id);
    sqlite3_bind_text(a, 2, row.name.data(), static_cast<int>(row.name.size()), SQLITE_STATIC);
    sqlite3_bind_double(a, 3, row.start);
    sqlite3_bind_double(a, 4, row.finish);
    sqlite3_bind_double(a, 5, row.duration);
    sqlite3_bind_double(a, 6, row.location_from);
    sqlite3_bind_double(a, 7, row.location_to);
    check(state, sqlite3_step(a), db);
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
  sqlite3_finalize(a);
  sqlite3_finalize(l);
  sqlite_exec(state, db, "COMMIT");
  sqlite3_close(db);
}

void BM_sqlite_save(benchmark::State& state) {
  const Plan plan = make_plan(state.range(0));
  const std::string path = bench_file("save.sqlite");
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
    sqlite3_prepare_v2(db, "SELECT * FROM activity", -1, &a, nullptr);
    sqlite3_prepare_v2(db, "SELECT * FROM link", -1, &l, nullptr);
    while (sqlite3_step(a) == SQLITE_ROW) {
      Activity_row row;
      row.id = sqlite3_column_int64(a, 0);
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

// ---- deleting through the store server, and undo

struct Server_project {
  qStore store;
  Store_server server;
  qThread* thread = nullptr;
  std::vector<qItem*> activities;

  explicit Server_project(std::int64_t n) {
    define_types(store);
    activities = fill(store, make_plan(n));
    server.attach(&store);
    thread = server.allocate_qthread("bench", 2, nullptr);
    server.set_main_thread(thread);
  }
  ~Server_project() { server.attach(nullptr); }

  // Deletes the activities (with the references of their links) as one transaction.
  bool remove(const std::vector<qItem*>& items) {
    bool ok = true;
    {
      Store_write_scope scope(*thread);
      for (qItem* item : items) ok = store.delete_item(*item) && ok;
    }
    return thread->commit_transaction(false, false) && ok;
  }
  bool undo() {
    Store_write_scope scope(*thread);
    return thread->undo();
  }
  // `count` activities spread over the project.
  std::vector<qItem*> spread(std::size_t count) const {
    std::vector<qItem*> out;
    const std::size_t step = std::max<std::size_t>(1, activities.size() / count);
    for (std::size_t i = step / 2; i < activities.size() && out.size() < count; i += step) out.push_back(activities[i]);
    return out;
  }
};

using bench_clock = std::chrono::steady_clock;

double seconds_since(bench_clock::time_point start) {
  return std::chrono::duration<double>(bench_clock::now() - start).count();
}

// One activity deleted and committed; the undo that puts it back is not timed.
void BM_delete(benchmark::State& state) {
  Server_project p(state.range(0));
  const std::vector<qItem*> victims = p.spread(64);
  std::size_t next = 0;
  for (auto _ : state) {
    qItem* victim = victims[next++ % victims.size()];
    const auto start = bench_clock::now();
    if (!p.remove({victim})) state.SkipWithError("delete failed");
    state.SetIterationTime(seconds_since(start));
    if (!p.undo()) state.SkipWithError("undo failed");
  }
}

// state.range(1) activities deleted in one transaction.
void BM_bulk_delete(benchmark::State& state) {
  Server_project p(state.range(0));
  const std::vector<qItem*> victims = p.spread(static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    const auto start = bench_clock::now();
    if (!p.remove(victims)) state.SkipWithError("delete failed");
    state.SetIterationTime(seconds_since(start));
    if (!p.undo()) state.SkipWithError("undo failed");
  }
}

// The undo of a bulk delete of state.range(1) activities.
void BM_undo_bulk_delete(benchmark::State& state) {
  Server_project p(state.range(0));
  const std::vector<qItem*> victims = p.spread(static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    if (!p.remove(victims)) state.SkipWithError("delete failed");
    const auto start = bench_clock::now();
    if (!p.undo()) state.SkipWithError("undo failed");
    state.SetIterationTime(seconds_since(start));
  }
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}
void delete_sizes(benchmark::internal::Benchmark* b) {
  b->Args({10000, 1000})->Args({100000, 1000})->Args({1000000, 1000})->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_create)->Apply(sizes);
BENCHMARK(BM_save)->Apply(sizes);
BENCHMARK(BM_sqlite_save)->Apply(sizes);
BENCHMARK(BM_load)->Apply(sizes);
BENCHMARK(BM_sqlite_load)->Apply(sizes);
BENCHMARK(BM_teardown)->Apply(sizes);
BENCHMARK(BM_delete)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_bulk_delete)->Apply(delete_sizes);
BENCHMARK(BM_undo_bulk_delete)->Apply(delete_sizes);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_with_anchors(
      argc, argv, {{"BM_save", "BM_sqlite_save", "save", "SQLite"}, {"BM_load", "BM_sqlite_load", "load", "SQLite"}});
}
