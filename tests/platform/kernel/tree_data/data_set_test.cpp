#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/kernel/tree_data/data_set.h"
#include "platform/kernel/tree_data/data_set_manipulator.h"
#include "platform/kernel/transactions/store_server.h"
#include "sample_project.h"
#include "support/main_store_thread.h"

using namespace kernel;

namespace {

class Sample_data_set : public ::testing::Test, public iIndex_observer {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    project = store->GetQItem("Road");
    ASSERT_NE(project, nullptr);
  }

  std::unique_ptr<iData_set> make(iTree_definition def) {
    auto set = std::make_unique<iData_set>(*store, std::make_shared<Auto_data_collector>(std::move(def), evaluator));
    set->set_source(project, "Activities");
    set->add_observer(this);
    return set;
  }

  static iTree_definition by_location() {
    iTree_definition def;
    def.row_type = "Activity";
    def.group_by = {"self.Location.Name"};
    def.accumulators = {{Accumulation::sum, "Duration"}, {Accumulation::count, ""}, {Accumulation::maximum, "Finish"}};
    return def;
  }

  void on_index_changed(iData_set&, bool structure) override { ++(structure ? structure_changes : value_changes); }

  // Durations per location computed straight from the project.
  std::map<std::string, double> expected_sums() const {
    std::map<std::string, double> sums;
    qCollection* acts = project->get_collection("Activities");
    for (int i = 0; i < acts->GetItemsNo(); ++i) {
      qItem* a = acts->GetItemAtPos(i);
      qItem* loc = a->get_property_item("Location");
      sums[loc ? loc->get_property_str("Name") : "<none>"] += a->get_property_num("Duration");
    }
    return sums;
  }

  std::unique_ptr<qStore> store;
  qItem* project = nullptr;
  Property_path_evaluator evaluator;
  int structure_changes = 0, value_changes = 0;
};

TEST_F(Sample_data_set, GroupsAndAccumulatesLikeTheProject) {
  auto set = make(by_location());
  set->collect_data();
  Index_set& index = set->get_active_set();
  std::string why;
  ASSERT_TRUE(index.check(&why)) << why;
  const auto sums = expected_sums();
  EXPECT_EQ(sums.at("Section 1"), 17.0);  // 3 + 5 + 4 + 3 + 1 + 1
  EXPECT_EQ(index.count(), 37 + static_cast<long>(sums.size()));
  std::vector<std::string> order;
  Index_cursor c;
  for (bool more = index.first(c); more; more = c.step_next(c)) {
    const Tree_data_item& row = *c.item();
    if (!row.is_group_entry()) {
      EXPECT_EQ(row.level, 2);
      continue;
    }
    const Group_record* g = set->group(row);
    ASSERT_NE(g, nullptr);
    order.push_back(g->value);
    double sum = 0, count = 0;
    ASSERT_TRUE(set->get_accumulated_value(row, 0, sum));
    ASSERT_TRUE(set->get_accumulated_value(row, 1, count));
    EXPECT_DOUBLE_EQ(sum, sums.at(g->value)) << g->value;
    EXPECT_EQ(count, g->items);
  }
  ASSERT_EQ(order.size(), 7u);
  EXPECT_EQ(order.front(), "Section 1");
  EXPECT_EQ(order.back(), "<none>");  // the milestone has no location
}

// Collected groups follow each level's order ("<none>" last, a descending level
// from the top), each group once under its parent; rows keep the source's order.
TEST_F(Sample_data_set, GroupsFollowEachLevelsOrder) {
  struct Case {
    bool descending_top;
    bool descending_inner;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(::testing::Message() << c.descending_top << c.descending_inner);
    iTree_definition def;
    def.row_type = "Activity";
    def.group_by = {"Kind", "Location.Name"};
    def.order_by = {{"", c.descending_top}, {"", c.descending_inner}};
    Auto_data_collector collector(def, evaluator);
    std::vector<qItem*> items;
    qCollection* acts = project->get_collection("Activities");
    for (int i = 0; i < acts->GetItemsNo(); ++i) items.push_back(acts->GetItemAtPos(i));
    const Collected_rows rows = collector.collect(items);
    auto before = [&](const std::string& a, const std::string& b, bool descending) {
      if (b == def.none_group) return a != b;
      if (a == def.none_group) return false;
      return descending ? b < a : a < b;
    };
    std::vector<std::string> last(2);
    std::vector<std::set<std::string>> seen(2);
    std::map<std::string, long> last_order;  // per innermost group path
    std::string path;
    std::size_t collected = 0;
    for (const Tree_data_item& row : rows.rows) {
      if (row.is_group_entry()) {
        const std::size_t l = static_cast<std::size_t>(row.level) - 1;
        const std::string& value = rows.groups[static_cast<std::size_t>(row.group)].value;
        if (!last[l].empty()) {
          EXPECT_TRUE(before(last[l], value, l == 0 ? c.descending_top : c.descending_inner))
              << last[l] << " then " << value;
        }
        EXPECT_TRUE(seen[l].insert(value).second) << value << " twice";
        last[l] = value;
        if (l == 0) {
          last[1].clear();
          seen[1].clear();
        }
        path = last[0] + "/" + last[1];
        continue;
      }
      ++collected;
      auto [at, added] = last_order.try_emplace(path, row.order);
      if (!added) {
        EXPECT_LT(at->second, row.order);
      }
      at->second = row.order;
    }
    EXPECT_EQ(collected, items.size());
    EXPECT_GT(seen[0].size(), 1u);
  }
}

TEST_F(Sample_data_set, ThreeLevelsAccumulateIntoEveryEnclosingGroup) {
  iTree_definition def = by_location();
  def.group_by = {"Kind", "Location.Name"};
  auto set = make(def);
  set->collect_data();
  double total = 0;
  for (auto& [name, v] : expected_sums()) total += v;
  Index_cursor c;
  double top_sum = 0;
  for (bool more = set->get_active_set().first(c); more; more = c.step_next(c)) {
    if (c.item()->is_group_entry() && c.item()->level == 1) {
      double v = 0;
      ASSERT_TRUE(set->get_accumulated_value(*c.item(), 0, v));
      top_sum += v;
    }
    if (!c.item()->is_group_entry()) {
      EXPECT_EQ(c.item()->level, 3);
    }
  }
  EXPECT_DOUBLE_EQ(top_sum, total);
}

TEST_F(Sample_data_set, CollapseAndExpandKeepTheRowsAndSums) {
  auto set = make(by_location());
  set->collect_data();
  Index_set& index = set->get_active_set();
  const long all = index.count();
  Index_cursor first;
  ASSERT_TRUE(index.first(first));
  ASSERT_TRUE(set->collapse(first));
  EXPECT_EQ(index.count(), all - 6);
  EXPECT_EQ(set->collapsed_paths(), std::vector<std::string>{"Section 1"});
  // a new collection keeps the collapsed group
  set->set_collapsed_paths(set->collapsed_paths());
  set->collect_data();
  EXPECT_EQ(set->get_active_set().count(), all - 6);
  Index_cursor again;
  set->get_active_set().first(again);
  EXPECT_TRUE(again.item()->flags & tree_flags::collapsed);
  double sum = 0;
  ASSERT_TRUE(set->get_accumulated_value(*again.item(), 0, sum));
  EXPECT_EQ(sum, 17.0);
  ASSERT_TRUE(set->expand(again));
  EXPECT_EQ(set->get_active_set().count(), all);
  std::string why;
  EXPECT_TRUE(set->get_active_set().check(&why)) << why;
}

TEST_F(Sample_data_set, FollowsStoreChangesThroughTheServer) {
  Store_server server;
  qThread* thread = kernel_test::serve_on_this_thread(server, *store);
  auto set = make(by_location());
  server.add_change_listener(&set->change_listener());
  set->collect_data();
  const long rows = set->get_active_set().count();
  qItem* a11 = store->GetQItem("A11");
  {
    Store_write_scope scope(*thread);
    ASSERT_TRUE(store->set_property(*a11, "Duration", Property_value(10.0)));
  }
  thread->commit_transaction(true, false);
  EXPECT_EQ(value_changes, 1);
  Index_cursor first;
  set->get_active_set().first(first);
  double sum = 0;
  set->get_accumulated_value(*first.item(), 0, sum);
  EXPECT_EQ(sum, 24.0);
  // moving it to another location regroups
  const int before = structure_changes;
  {
    Store_write_scope scope(*thread);
    ASSERT_TRUE(store->set_property(*a11, "Location", Property_value(store->GetQItem("L2")->GetId())));
  }
  EXPECT_GT(structure_changes, before);
  // deleting drops its row before it leaves
  {
    Store_write_scope scope(*thread);
    ASSERT_TRUE(store->delete_item(*a11));
  }
  EXPECT_EQ(set->get_active_set().count(), rows - 1);
  server.remove_change_listener(&set->change_listener());
  set_current_calling_thread(nullptr);
  server.attach(nullptr);
}

// A change of the item that gives its group's least or greatest value moves
// that value to the group's next item: the item's old value no longer counts.
TEST_F(Sample_data_set, TheGroupsLeastAndGreatestFollowTheItemThatGaveThemWhenItChanges) {
  Store_server server;
  qThread* thread = kernel_test::serve_on_this_thread(server, *store);
  iTree_definition def = by_location();
  def.accumulators = {{Accumulation::minimum, "Start"}, {Accumulation::maximum, "Finish"}};
  auto set = make(def);
  server.add_change_listener(&set->change_listener());
  set->collect_data();
  const auto section_1 = [&](std::size_t k) {
    Index_cursor first;
    set->get_active_set().first(first);
    double v = -1;
    EXPECT_TRUE(set->get_accumulated_value(*first.item(), k, v));
    return v;
  };
  const auto day = [&](const char* item, const char* property) {
    return store->GetQItem(item)->get_property_date(property).days;
  };
  ASSERT_DOUBLE_EQ(section_1(0), day("A11", "Start"));
  ASSERT_DOUBLE_EQ(section_1(1), day("A16", "Finish"));
  const struct Case {
    const char* item;
    const char* property;
    double to;  // days from the item's own value
    std::size_t accumulator;
    const char* next;  // the item that gives the group's value afterwards
    const char* next_property;
  } cases[] = {{"A11", "Start", 40, 0, "A12", "Start"}, {"A16", "Finish", -40, 1, "A15", "Finish"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const double moved = day(c.item, c.property) + c.to;
    {
      Store_write_scope scope(*thread);
      ASSERT_TRUE(store->set_property(*store->GetQItem(c.item), c.property, Property_value(q_date{moved})));
    }
    thread->commit_transaction(true, false);
    EXPECT_DOUBLE_EQ(section_1(c.accumulator), day(c.next, c.next_property));
  }
  server.remove_change_listener(&set->change_listener());
  set_current_calling_thread(nullptr);
  server.attach(nullptr);
}

// Group rows of a level that names an item carry the item of their group's
// first row: when collected, when a store change makes the group, through a
// collapse; one whose item is deleted carries none.
TEST_F(Sample_data_set, GroupRowsCarryTheItemTheirLevelNames) {
  Store_server server;
  qThread* thread = kernel_test::serve_on_this_thread(server, *store);
  iTree_definition def = by_location();
  def.group_items = {"self.Location"};
  auto set = make(def);
  server.add_change_listener(&set->change_listener());
  set->collect_data();
  const auto carried = [&](const std::string& value) -> const qItem* {
    Index_cursor c;
    for (bool more = set->get_active_set().first(c); more; more = c.step_next(c)) {
      const Tree_data_item& row = *c.item();
      if (row.is_group_entry() && set->group(row)->value == value) return row.item ? row.item : project;
    }
    return nullptr;  // no such group row
  };
  int groups = 0;
  Index_cursor c;
  for (bool more = set->get_active_set().first(c); more; more = c.step_next(c)) {
    const Tree_data_item& row = *c.item();
    if (!row.is_group_entry()) {
      EXPECT_NE(row.item, nullptr);
      continue;
    }
    ++groups;
    const std::string& value = set->group(row)->value;
    EXPECT_TRUE(row.flags & tree_flags::group_value);
    if (value == "<none>") {
      EXPECT_EQ(row.item, nullptr);  // the milestone has no location
    } else {
      ASSERT_NE(row.item, nullptr) << value;
      EXPECT_EQ(row.item->get_property_str("Name"), value);
      EXPECT_EQ(&row.item->GetType(), store->GetEntityType("Location"));
    }
  }
  EXPECT_EQ(groups, 7);
  // a group that a change makes carries its item
  qItem* a11 = store->GetQItem("A11");
  qItem* place = nullptr;
  {
    Store_write_scope scope(*thread);
    place = store->create_item(*store->GetEntityType("Location"), "L9");
    ASSERT_NE(place, nullptr);
    ASSERT_TRUE(store->set_property(*place, "Name", Property_value(std::string("Section 9"))));
    ASSERT_TRUE(store->set_property(*a11, "Location", Property_value(place->GetId())));
  }
  EXPECT_EQ(carried("Section 9"), place);
  // kept through a collapse
  Index_cursor first;
  ASSERT_TRUE(set->get_active_set().first(first));
  const qItem* section1 = first.item()->item;
  ASSERT_NE(section1, nullptr);
  ASSERT_TRUE(set->collapse(first));
  EXPECT_EQ(carried("Section 1"), section1);
  ASSERT_TRUE(set->expand(first));
  EXPECT_EQ(carried("Section 1"), section1);
  // a deleted item leaves its group row
  {
    Store_write_scope scope(*thread);
    ASSERT_TRUE(store->delete_item(*place));
  }
  EXPECT_NE(carried("Section 9"), place);
  // levels that name none carry none
  auto plain = make(by_location());
  plain->collect_data();
  for (bool more = plain->get_active_set().first(c); more; more = c.step_next(c)) {
    if (c.item()->is_group_entry()) {
      EXPECT_EQ(c.item()->item, nullptr);
    }
  }
  std::string why;
  EXPECT_TRUE(set->check(&why)) << why;
  server.remove_change_listener(&set->change_listener());
  set_current_calling_thread(nullptr);
  server.attach(nullptr);
}

// New rows go into another index; the former one is emptied, never freed
// while the set lives, so a cursor left on it reads no freed node.
TEST_F(Sample_data_set, CursorsOfReplacedRowsPointNowhere) {
  auto set = make(by_location());
  set->collect_data();
  Index_set* first = &set->get_active_set();
  Index_cursor loose, guarded(true);
  ASSERT_TRUE(first->locate(10, loose));
  ASSERT_TRUE(first->locate(12, guarded));
  const Index_cursor copy = loose;
  set->collect_data();
  Index_set* second = &set->get_active_set();
  EXPECT_NE(second, first);
  EXPECT_EQ(first->count(), 0);
  EXPECT_EQ(second->count(), 44);
  for (const Index_cursor* c : std::initializer_list<const Index_cursor*>{&loose, &guarded, &copy}) {
    EXPECT_FALSE(c->points_somewhere());
    EXPECT_EQ(c->item(), nullptr);
    EXPECT_EQ(c->row_number(), -1);
    EXPECT_FALSE(c->is_valid());
    Index_cursor to;
    EXPECT_FALSE(c->step_next(to));
    EXPECT_FALSE(c->next_valid(to));
    EXPECT_FALSE(to.points_somewhere());
  }
  EXPECT_TRUE(guarded.is_guarded());
  Index_cursor assigned(true);
  assigned = loose;  // a stale position is not taken over
  EXPECT_FALSE(assigned.points_somewhere());
  EXPECT_FALSE(tIndex_entry_less(loose, guarded));
  // an emptied index is used again only after two more replacements
  set->collect_data();
  EXPECT_NE(&set->get_active_set(), first);
  EXPECT_NE(&set->get_active_set(), second);
  set->collect_data();
  EXPECT_EQ(&set->get_active_set(), first);
  EXPECT_FALSE(loose.points_somewhere());  // same index object, later generation
  ASSERT_TRUE(first->locate(10, loose));
  EXPECT_TRUE(loose.points_somewhere());
  std::string why;
  EXPECT_TRUE(first->check(&why)) << why;
}

// The worker's result wakes the main thread: the waker runs on the posting
// thread after the work is queued, so the woken thread finds it.
TEST_F(Sample_data_set, BackgroundResultWakesTheMainThread) {
  Data_set_worker worker;
  Main_thread_queue main;
  std::mutex mutex;
  std::vector<std::thread::id> wakers;
  main.set_waker([&] {
    std::lock_guard hold(mutex);
    wakers.push_back(std::this_thread::get_id());
  });
  auto set = make(by_location());
  set->collect_data_asynch(worker, main);
  worker.drain();
  {
    std::lock_guard hold(mutex);
    ASSERT_EQ(wakers.size(), 1u);
    EXPECT_NE(wakers[0], std::this_thread::get_id());
  }
  EXPECT_EQ(main.pump(), 1u);
  EXPECT_EQ(set->get_active_set().count(), 44);
  main.set_waker(nullptr);
  main.post([] {});
  EXPECT_EQ(wakers.size(), 1u);
  EXPECT_EQ(main.pump(), 1u);
}

TEST_F(Sample_data_set, BackgroundCollectionInstallsOnTheMainThread) {
  Data_set_worker worker;
  Main_thread_queue main;
  auto set = make(by_location());
  bool done = false;
  set->collect_data_asynch(worker, main, [&] { done = true; });
  set->wait_for_collect_data_asynch_lock_release();
  worker.drain();
  EXPECT_EQ(set->get_active_set().count(), 0);  // nothing installed before the main thread runs
  EXPECT_FALSE(done);
  EXPECT_EQ(main.pump(), 1u);
  EXPECT_TRUE(done);
  EXPECT_EQ(set->get_active_set().count(), 44);
  // a later request makes an earlier unfinished one stale
  int installs = 0;
  set->collect_data_asynch(worker, main, [&] { ++installs; });
  set->collect_data_asynch(worker, main, [&] { ++installs; });
  worker.drain();
  main.pump();
  EXPECT_EQ(installs, 1);
  // a set that goes away before its result arrives is left alone
  set->collect_data_asynch(worker, main, [&] { ++installs; });
  worker.drain();
  set.reset();
  main.pump();
  EXPECT_EQ(installs, 1);
}

// The job comes back on the main thread: the rows are installed and the
// observers told there, with the expand state the job took when it started.
TEST_F(Sample_data_set, BackgroundCollectionFinishesOnTheMainThreadWithItsExpandState) {
  Data_set_worker worker;
  Main_thread_queue main;
  auto set = make(by_location());
  set->collect_data();
  Index_cursor first;
  ASSERT_TRUE(set->get_active_set().first(first));
  ASSERT_TRUE(set->collapse(first));
  const long collapsed_rows = set->get_active_set().count();
  ASSERT_LT(collapsed_rows, 44);

  struct Thread_observer : iIndex_observer {
    std::thread::id seen;
    int calls = 0;
    void on_index_changed(iData_set&, bool) override {
      seen = std::this_thread::get_id();
      ++calls;
    }
  } observer;
  set->add_observer(&observer);
  std::thread::id done_on;
  Collection_job_ptr job = set->collect_data_asynch(worker, main, [&] { done_on = std::this_thread::get_id(); });
  ASSERT_TRUE(job);
  EXPECT_EQ(job->expand_state(), std::vector<std::string>{"Section 1"});
  worker.drain();
  EXPECT_FALSE(job->is_closing());
  EXPECT_EQ(observer.calls, 0);
  ASSERT_EQ(main.pump(), 1u);
  EXPECT_TRUE(job->is_closing());
  EXPECT_TRUE(job->is_installed());
  EXPECT_EQ(observer.calls, 1);
  EXPECT_EQ(observer.seen, std::this_thread::get_id());
  EXPECT_EQ(done_on, std::this_thread::get_id());
  EXPECT_EQ(set->get_active_set().count(), collapsed_rows);
  EXPECT_EQ(set->collapsed_paths(), std::vector<std::string>{"Section 1"});
  set->remove_observer(&observer);
}

TEST_F(Sample_data_set, CancelledOrReplacedJobsInstallNothing) {
  Data_set_worker worker;
  Main_thread_queue main;
  auto set = make(by_location());
  int installs = 0;
  struct Case {
    const char* what;
    bool cancel_before_work;  // else after the work, before the main thread
  } cases[] = {{"cancelled before it ran", true}, {"cancelled after it ran", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mutex hold_worker;
    std::unique_lock blocked(hold_worker);
    worker.add_job([&] { std::lock_guard wait(hold_worker); });
    Collection_job_ptr job = set->collect_data_asynch(worker, main, [&] { ++installs; });
    if (c.cancel_before_work) job->cancel();
    blocked.unlock();
    worker.drain();
    if (!c.cancel_before_work) job->cancel();
    main.pump();
    EXPECT_TRUE(job->is_cancel_requested());
    EXPECT_TRUE(job->is_closing());
    EXPECT_FALSE(job->is_installed());
    EXPECT_EQ(set->get_active_set().count(), 0);
  }
  EXPECT_EQ(installs, 0);
  // a synchronous collection makes a running job's result stale
  Collection_job_ptr late = set->collect_data_asynch(worker, main, [&] { ++installs; });
  worker.drain();
  set->collect_data();
  main.pump();
  EXPECT_FALSE(late->is_installed());
  EXPECT_TRUE(late->is_closing());
  EXPECT_EQ(installs, 0);
  EXPECT_EQ(set->get_active_set().count(), 44);
}

// A store change inside a write scope regroups the rows at once while a
// background collection waits for the store lock that the scope holds: the
// change must not wait for that job, and the job's rows come to nothing.
TEST_F(Sample_data_set, RegroupingInsideAWriteScopeDoesNotWaitForTheJob) {
  Store_server server;
  qThread* thread = kernel_test::serve_on_this_thread(server, *store);
  auto set = make(by_location());
  server.add_change_listener(&set->change_listener());
  set->collect_data();
  Data_set_worker worker;
  Main_thread_queue main;
  bool installed = false;
  Collection_job_ptr job;
  qItem* a11 = store->GetQItem("A11");
  const int before = structure_changes;
  {
    Store_write_scope scope(*thread);
    job = set->collect_data_asynch(
        worker, main, [&] { installed = true; }, &server.data_lock());
    ASSERT_TRUE(store->set_property(*a11, "Location", Property_value(store->GetQItem("L2")->GetId())));
    EXPECT_EQ(structure_changes, before + 1);  // regrouped now, inside the scope
  }
  thread->commit_transaction(true, false);
  worker.drain();
  main.pump();
  EXPECT_FALSE(installed);
  EXPECT_FALSE(job->is_installed());
  EXPECT_TRUE(job->is_closing());
  server.remove_change_listener(&set->change_listener());
  set_current_calling_thread(nullptr);
  server.attach(nullptr);
}

// The sample project with `count` more activities spread over its locations,
// after its activities or before them.
void grow(qStore& store, qItem& road, int count, bool first = false) {
  qType* activity = store.GetEntityType("Activity");
  ASSERT_NE(activity, nullptr);
  const int activities = road.GetType().get_property_index("Activities");
  std::vector<Item_id> locations;
  for (int i = 1; i <= 6; ++i) locations.push_back(store.GetQItem("L" + std::to_string(i))->GetId());
  std::vector<Item_id> ids;
  for (int i = 0; i < count; ++i) {
    qItem* a = store.create_item(*activity);
    store.set_property(*a, "Name", Property_value("Grown " + std::to_string(i)));
    store.set_property(*a, "Duration", Property_value(static_cast<double>(i % 9 + 1)));
    store.set_property(*a, "Location", Property_value(locations[static_cast<std::size_t>(i) % 6]));
    ids.push_back(a->GetId());
  }
  const auto* shown = road.get_property(static_cast<std::size_t>(activities)).as_elements();
  const auto end = static_cast<std::int32_t>(shown ? shown->ids.size() : 0);
  ASSERT_TRUE(store.collection_insert(road, static_cast<std::size_t>(activities), first ? 0 : end, ids));
}

struct Shown_row {
  const qItem* item;
  int level;
  std::uint16_t flags;
  double sum;
  bool operator==(const Shown_row&) const = default;
};

std::vector<Shown_row> row_records(iData_set& set) {
  std::vector<Shown_row> rows;
  Index_cursor c;
  for (bool more = set.get_active_set().first(c); more; more = c.step_next(c)) {
    const Tree_data_item& row = *c.item();
    double sum = -1;
    set.get_accumulated_value(row, 0, sum);
    rows.push_back({row.item, row.level, row.flags, sum});
  }
  return rows;
}

// Pumps the main thread's queue, with the worker drained before each turn,
// until a turn runs nothing; returns the turns that ran something.
int pump_until_idle(Data_set_worker& worker, Main_thread_queue& main) {
  int turns = 0;
  for (;;) {
    worker.drain();
    if (main.pump() == 0) return turns;
    ++turns;
  }
}

// A large source is taken a slice per turn of the queue, and its references
// dropped likewise after the rows go in; the rows are those of a collection
// made at once, a store change in between included.
TEST_F(Sample_data_set, SlicedBackgroundCollectionGivesTheRowsOfOneAtOnce) {
  grow(*store, *project, 150000);
  struct Case {
    const char* what;
    bool change_store;  // between two slices
  } cases[] = {{"untouched", false}, {"store changed mid-way", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Data_set_worker worker;
    Main_thread_queue main;
    auto set = make(by_location());
    bool done = false;
    Collection_job_ptr job = set->collect_data_asynch(worker, main, [&] { done = true; });
    worker.drain();
    EXPECT_TRUE(set->is_collecting());
    ASSERT_EQ(main.pump(), 1u);  // the second slice: the worker has nothing yet
    worker.drain();
    EXPECT_FALSE(done);
    EXPECT_EQ(set->get_active_set().count(), 0);
    if (c.change_store) {
      grow(*store, *project, 1, true);  // every position after it moves
      qItem* a11 = store->GetQItem("A11");
      ASSERT_TRUE(store->set_property(*a11, "Location", Property_value(store->GetQItem("L2")->GetId())));
    }
    const int turns = pump_until_idle(worker, main);
    EXPECT_TRUE(done);
    EXPECT_TRUE(job->is_installed());
    EXPECT_FALSE(set->is_collecting());
    EXPECT_GE(turns, c.change_store ? 6 : 4);  // slices taken and released over several turns
    auto at_once = make(by_location());
    at_once->collect_data();
    const std::vector<Shown_row> expected = row_records(*at_once);
    EXPECT_EQ(expected.size(), project->get_collection("Activities")->GetItemsNo() + expected_sums().size());
    EXPECT_TRUE(row_records(*set) == expected);
  }
}

// Cancelled, replaced or left by its set between two slices, a collection
// ends there: nothing is installed and the queue runs dry.
TEST_F(Sample_data_set, SlicedCollectionEndedMidWayLeavesNothingBehind) {
  grow(*store, *project, 150000);
  enum class End { cancel, set_gone, collected_at_once, asked_again };
  struct Case {
    const char* what;
    End end;
  } cases[] = {{"cancelled", End::cancel},
               {"set destroyed", End::set_gone},
               {"collected at once", End::collected_at_once},
               {"asked again", End::asked_again}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Data_set_worker worker;
    Main_thread_queue main;
    auto set = make(by_location());
    int installs = 0;
    Collection_job_ptr job = set->collect_data_asynch(worker, main, [&] { ++installs; });
    ASSERT_EQ(main.pump(), 1u);
    worker.drain();
    Collection_job_ptr again;
    switch (c.end) {
      case End::cancel: job->cancel(); break;
      case End::set_gone: set.reset(); break;
      case End::collected_at_once: set->collect_data(); break;
      case End::asked_again: again = set->collect_data_asynch(worker, main); break;
    }
    pump_until_idle(worker, main);
    EXPECT_TRUE(job->is_closing());
    EXPECT_FALSE(job->is_installed());
    EXPECT_EQ(installs, 0);
    EXPECT_EQ(main.pump(), 0u);
    if (!set) continue;
    EXPECT_FALSE(set->is_collecting());
    const long all_rows = project->get_collection("Activities")->GetItemsNo() + static_cast<long>(expected_sums().size());
    EXPECT_EQ(set->get_active_set().count(), c.end == End::cancel ? 0 : all_rows);
    if (again) {
      EXPECT_TRUE(again->is_installed());
    }
  }
}

// The scroll path of a row names its groups; looked up again it finds the
// deepest shown group on it, also after the rows were collected anew.
TEST_F(Sample_data_set, RowPathsFindTheirGroupAgain) {
  iTree_definition def = by_location();
  def.group_by = {"Kind", "Location.Name"};
  auto set = make(def);
  set->collect_data();
  Index_set& index = set->get_active_set();
  std::vector<long> last_group_at(3, -1);  // row of the latest group entry per level
  Index_cursor c;
  int checked = 0;
  for (bool more = index.first(c); more; more = c.step_next(c)) {
    const Tree_data_item& row = *c.item();
    if (row.is_group_entry()) last_group_at[static_cast<std::size_t>(row.level)] = c.row_number();
    const std::vector<std::string> path = set->row_path(row);
    ASSERT_EQ(path.size(), row.is_group_entry() ? static_cast<std::size_t>(row.level) : 2u);
    Index_cursor found;
    ASSERT_TRUE(set->find_row_by_path(path, found));
    EXPECT_EQ(found.row_number(), last_group_at[path.size()]) << c.row_number();
    ++checked;
  }
  EXPECT_EQ(checked, index.count());
  Index_cursor top, none;
  ASSERT_TRUE(index.first(top));
  const std::vector<std::string> first_path = set->row_path(*top.item());
  EXPECT_FALSE(set->find_row_by_path({"no such kind"}, none));
  EXPECT_FALSE(none.points_somewhere());
  Index_cursor partial;
  ASSERT_TRUE(set->find_row_by_path({first_path[0], "no such location"}, partial));
  EXPECT_EQ(partial.row_number(), 0);
  // a path into a collapsed group finds the group; after a new collection, again
  Index_cursor second;
  ASSERT_TRUE(top.step_next(second));
  const std::vector<std::string> inner = set->row_path(*second.item());
  ASSERT_EQ(inner.size(), 2u);
  ASSERT_TRUE(set->collapse(top));
  Index_cursor at;
  ASSERT_TRUE(set->find_row_by_path(inner, at));
  EXPECT_EQ(at.row_number(), 0);
  ASSERT_TRUE(set->expand(top));
  set->collect_data();
  ASSERT_TRUE(set->find_row_by_path(inner, at));
  EXPECT_EQ(set->row_path(*at.item()), inner);
}

}  // namespace

namespace {

// What a data set shows: one line per row (group value or item name, with
// the level and the first sum), in row order, rows marked removed left out.
std::vector<std::string> shown_rows(iData_set& set) {
  std::vector<std::string> rows;
  Index_set& index = set.get_active_set();
  Index_cursor c;
  for (bool more = index.first(c); more; more = c.step_next(c)) {
    const Tree_data_item& row = *c.item();
    if (row.flags & tree_flags::removed) continue;
    std::string line = std::to_string(row.level) + " ";
    if (row.is_group_entry()) {
      const Group_record* g = set.group(row);
      double sum = 0;
      set.get_accumulated_value(row, 0, sum);
      line += "[" + (g ? g->value : std::string("?")) + "] " + std::to_string(sum) + " " +
              std::to_string(g ? g->items : -1);
      if (row.flags & tree_flags::collapsed) line += " collapsed";
    } else {
      line += row.item ? row.item->GetDisplayText() : std::string("?");
    }
    rows.push_back(std::move(line));
  }
  return rows;
}

}  // namespace

// Every change of the store reaches the index in place: rows go in at their
// place, leave with the groups they empty and move with their group; after
// each step (undo and redo too) the rows are those a fresh collection gives.
TEST_F(Sample_data_set, ChangesInPlaceShowWhatAFreshCollectionShows) {
  Store_server server;
  qThread* thread = kernel_test::serve_on_this_thread(server, *store);
  iTree_definition def = by_location();
  def.group_by = {"Kind", "self.Location.Name"};
  auto set = make(def);
  server.add_change_listener(&set->change_listener());
  set->collect_data();
  Index_set* index = &set->get_active_set();
  const qType* activity = store->resources().find_type("Activity");
  ASSERT_NE(activity, nullptr);
  const std::size_t activities = static_cast<std::size_t>(project->GetType().get_property_index("Activities"));
  std::vector<qItem*> locations;
  for (const char* name : {"L1", "L2", "L3", "L4"}) locations.push_back(store->GetQItem(name));
  unsigned seed = 12345;
  const auto next = [&](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  int created = 0;
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    qCollection* acts = project->get_collection("Activities");
    const int count = acts->GetItemsNo();
    const unsigned op = next(7);
    if (op <= 1 && count > 0) {
      qItem* a = acts->GetItemAtPos(static_cast<std::int32_t>(next(static_cast<unsigned>(count))));
      kernel_test::commit_edit(
          *thread, [&] { store->set_property(*a, "Location", Property_value(locations[next(4)]->GetId())); });
    } else if (op == 2 && count > 0) {
      qItem* a = acts->GetItemAtPos(static_cast<std::int32_t>(next(static_cast<unsigned>(count))));
      kernel_test::commit_edit(*thread,
                               [&] { store->set_property(*a, "Kind", Property_value(std::int32_t(next(3)))); });
    } else if (op == 3 && count > 1) {
      qItem* a = acts->GetItemAtPos(static_cast<std::int32_t>(next(static_cast<unsigned>(count))));
      kernel_test::commit_edit(*thread, [&] { store->delete_item(*a); });
    } else if (op == 4) {
      const auto pos = static_cast<std::int32_t>(next(static_cast<unsigned>(count + 1)));
      kernel_test::commit_edit(*thread, [&] {
        qItem* a = store->create_item(*activity, "N" + std::to_string(++created));
        store->set_property(*a, "Duration", Property_value(static_cast<double>(next(9))));
        store->set_property(*a, "Location", Property_value(locations[next(4)]->GetId()));
        store->collection_insert(*project, activities, pos, {a->GetId()});
      });
    } else if (op == 5) {
      thread->undo();
    } else {
      thread->redo();
    }
    EXPECT_EQ(&set->get_active_set(), index) << "changed in place, never collected anew";
    std::string why;
    ASSERT_TRUE(set->check(&why)) << why;
    EXPECT_EQ(set->removed_rows_pending(), 0u);
    auto fresh = std::make_unique<iData_set>(*store, std::make_shared<Auto_data_collector>(def, evaluator));
    fresh->set_source(project, "Activities");
    fresh->collect_data();
    ASSERT_EQ(shown_rows(*set), shown_rows(*fresh));
  }
  // collapsed groups take new items out of sight and show them when expanded
  Index_cursor first;
  ASSERT_TRUE(index->first(first));
  ASSERT_TRUE(set->collapse(first));
  kernel_test::commit_edit(*thread, [&] {
    qItem* a = store->create_item(*activity, "Hidden");
    store->set_property(*a, "Kind", Property_value(first.item() ? std::int32_t(0) : std::int32_t(0)));
    store->collection_insert(*project, activities, 0, {a->GetId()});
  });
  std::string why;
  ASSERT_TRUE(set->check(&why)) << why;
  Index_cursor again;
  ASSERT_TRUE(set->get_active_set().first(again));
  ASSERT_TRUE(set->expand(again));
  ASSERT_TRUE(set->check(&why)) << why;
  auto fresh = std::make_unique<iData_set>(*store, std::make_shared<Auto_data_collector>(def, evaluator));
  fresh->set_source(project, "Activities");
  fresh->collect_data();
  EXPECT_EQ(shown_rows(*set), shown_rows(*fresh));
  server.remove_change_listener(&set->change_listener());
  kernel_test::stop_serving(server);
}

// Rows taken out keep the removed mark while an observer holds them; the
// last release takes them out.
TEST_F(Sample_data_set, RemovedRowsWaitWhileHeld) {
  Store_server server;
  qThread* thread = kernel_test::serve_on_this_thread(server, *store);
  auto set = make(by_location());
  server.add_change_listener(&set->change_listener());
  set->collect_data();
  const long rows = set->get_active_set().count();
  qItem* a11 = store->GetQItem("A11");
  Index_cursor entry(true);
  ASSERT_TRUE(set->find_entry(*a11, entry));
  set->hold_removed_rows();
  kernel_test::commit_edit(*thread, [&] { store->delete_item(*a11); });
  EXPECT_EQ(set->get_active_set().count(), rows);
  ASSERT_TRUE(entry.points_somewhere());
  EXPECT_TRUE(entry.item()->flags & tree_flags::removed);
  set->release_removed_rows();
  EXPECT_EQ(set->get_active_set().count(), rows - 1);
  EXPECT_FALSE(entry.points_somewhere());
  thread->undo();
  Index_cursor back;
  ASSERT_TRUE(set->find_entry(*store->GetQItem("A11"), back));
  EXPECT_TRUE(back.item()->flags & tree_flags::is_new);
  server.remove_change_listener(&set->change_listener());
  kernel_test::stop_serving(server);
}

namespace {

// The rows by what they show: "*" for the data row, a group's value in
// brackets, an item's name.
std::vector<std::string> row_names(iData_set& set) {
  std::vector<std::string> names;
  Index_cursor c;
  for (bool more = set.get_active_set().first(c); more; more = c.step_next(c)) {
    const Tree_data_item& row = *c.item();
    if (row.flags & tree_flags::removed) continue;
    if (set.data_row(row)) {
      names.push_back("*");
    } else if (row.is_group_entry()) {
      const Group_record* g = set.group(row);
      names.push_back("[" + (g ? g->value : std::string("?")) + "]");
    } else {
      names.push_back(row.item ? row.item->GetName() : "?");
    }
  }
  return names;
}

}  // namespace

// A data row stays where it was put (after the first row and its sub-rows,
// or alone in an empty set) through collections, rebuilt indexes, collapses
// and store changes; the structure stays whole.
TEST_F(Sample_data_set, TheDataRowFollowsTheFirstRowThroughEveryIndex) {
  struct Case {
    const char* name;
    std::vector<std::string> group_by;
    const char* row_type;
    std::vector<std::string> first_rows;  // with the data row
  } cases[] = {
      {"flat", {}, "Activity", {"A11", "*", "A12"}},
      {"grouped", {"self.Location.Name"}, "Activity", {"[Section 1]", "A11", "A12", "A13", "A14", "A15", "A16", "*"}},
      {"empty", {}, "Nothing", {"*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store_server server;
    qThread* thread = kernel_test::serve_on_this_thread(server, *store);
    iTree_definition def;
    def.row_type = c.row_type;
    def.group_by = c.group_by;
    auto set = make(def);
    server.add_change_listener(&set->change_listener());
    set->collect_data();
    const long rows = set->get_active_set().count();
    auto row = std::make_shared<iData_row>(2);
    row->set_property(0, Property_value("<none>"));
    set->add_data_row(row);
    EXPECT_EQ(set->get_active_set().count(), rows + 1);
    std::vector<std::string> names = row_names(*set);
    names.resize(std::min(names.size(), c.first_rows.size()));
    EXPECT_EQ(names, c.first_rows);
    std::string why;
    EXPECT_TRUE(set->check(&why)) << why;
    // the entry shows the row's values
    Index_cursor at;
    for (bool more = set->get_active_set().first(at); more && !set->data_row(*at.item()); more = at.step_next(at)) {}
    ASSERT_NE(set->data_row(*at.item()), nullptr);
    EXPECT_EQ(set->data_row(*at.item())->get_cell(0)->as_string(), "<none>");
    EXPECT_EQ(set->data_row(*at.item())->get_cell(2), nullptr);
    // a new collection, a rebuilt index and store changes keep it
    set->collect_data();
    EXPECT_EQ(row_names(*set).size(), static_cast<std::size_t>(rows + 1));
    if (!c.group_by.empty()) {
      Index_cursor first;
      ASSERT_TRUE(set->get_active_set().first(first));
      const int group = first.item()->group;
      ASSERT_TRUE(set->collapse(first));
      EXPECT_EQ(row_names(*set)[1], "*");  // right after the collapsed group
      set->set_collapsed(group, false);
      set->apply_collapse_state();
      EXPECT_TRUE(set->check(&why)) << why;
    }
    if (rows > 0) {
      kernel_test::commit_edit(*thread, [&] { store->delete_item(*store->GetQItem("A12")); });
      EXPECT_TRUE(set->check(&why)) << why;
      thread->undo();
    }
    EXPECT_TRUE(set->check(&why)) << why;
    EXPECT_EQ(set->get_active_set().count(), rows + 1);
    const std::vector<std::string> after = row_names(*set);
    EXPECT_EQ(std::count(after.begin(), after.end(), "*"), 1);
    server.remove_change_listener(&set->change_listener());
    kernel_test::stop_serving(server);
  }
}

// A list of items given anew: the items it no longer names leave, those it
// names anew join at their place in it (a data row stays after the first
// row), and the set shows what a fresh collection of the list shows.
TEST_F(Sample_data_set, AListGivenAnewKeepsItsRowsAndTakesTheChangesAtTheirPlaces) {
  qItem* gone = store->create_item(*store->GetEntityType("Location"), "L8");
  ASSERT_NE(gone, nullptr);
  const qItem_ptr keep(gone);
  ASSERT_TRUE(store->delete_item(*gone));
  const auto items = [&](std::initializer_list<const char*> names) {
    std::vector<qItem*> out;
    for (const char* n : names) out.push_back(n ? (std::string(n) == "L8" ? gone : store->GetQItem(n)) : nullptr);
    return out;
  };
  struct Step {
    const char* what;
    std::vector<qItem*> list;
    std::vector<std::string> rows;
    bool structure;
  };
  const std::vector<Step> steps = {
      {"a new first and a new last", items({"L2", "L3", "L1", "L6", "L5"}), {"L2", "L3", "L1", "L6", "L5"}, true},
      {"two leave, one joins between", items({"L2", "L3", "L4", "L6"}), {"L2", "L3", "L4", "L6"}, true},
      {"one back first, no null, no twice, no deleted", items({"L1", "L2", nullptr, "L2", "L8"}), {"L1", "L2"}, true},
      {"the same list", items({"L1", "L2"}), {"L1", "L2"}, false},
  };
  for (const bool data_row : {false, true}) {
    SCOPED_TRACE(data_row ? "with a data row" : "items only");
    iTree_definition def;
    def.row_type = "Location";
    auto set = make(def);
    set->set_source_items(items({"L3", "L1", "L6"}));
    set->collect_data();
    if (data_row) set->add_data_row(std::make_shared<iData_row>(1));
    const auto with_data_row = [&](std::vector<std::string> rows) {
      if (data_row) rows.insert(rows.begin() + (rows.empty() ? 0 : 1), "*");
      return rows;
    };
    EXPECT_EQ(row_names(*set), with_data_row({"L3", "L1", "L6"}));
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      const int before = structure_changes;
      ASSERT_TRUE(set->relist_items(step.list));
      EXPECT_EQ(row_names(*set), with_data_row(step.rows));
      EXPECT_EQ(structure_changes > before, step.structure);
      std::string why;
      EXPECT_TRUE(set->check(&why)) << why;
      // a fresh collection of the items listed shows the same rows
      std::vector<qItem*> shown;
      for (const std::string& name : step.rows) shown.push_back(store->GetQItem(name));
      auto fresh = make(def);
      fresh->set_source_items(shown);
      fresh->collect_data();
      if (data_row) fresh->add_data_row(std::make_shared<iData_row>(1));
      EXPECT_EQ(row_names(*fresh), row_names(*set));
      std::vector<std::string> listed;
      for (qItem* item : set->source_items()) listed.push_back(item->GetName());
      EXPECT_EQ(listed, step.rows);
    }
  }
  // a set over a collection lists no items: it keeps its rows
  auto over_collection = make(by_location());
  over_collection->collect_data();
  const long rows = over_collection->get_active_set().count();
  EXPECT_FALSE(over_collection->relist_items(items({"L1"})));
  EXPECT_EQ(over_collection->get_active_set().count(), rows);
}

// An id filter keeps the rows to the items it names, in collections and as
// the store changes; without ids every item is a row.
TEST_F(Sample_data_set, AnIdFilterKeepsOnlyTheItemsItNames) {
  Store_server server;
  qThread* thread = kernel_test::serve_on_this_thread(server, *store);
  iTree_definition def;
  def.row_type = "Activity";
  auto collector = std::make_shared<Auto_data_collector>(def, evaluator);
  collector->set_id_filter(
      {store->GetQItem("A21")->GetId(), store->GetQItem("A11")->GetId(), store->GetQItem("A11")->GetId()});
  iData_set set(*store, collector);
  set.set_source(project, "Activities");
  server.add_change_listener(&set.change_listener());
  set.collect_data();
  EXPECT_EQ(row_names(set), (std::vector<std::string>{"A11", "A21"}));
  // a change to an item outside the filter, or a new one, adds no row
  const qType* activity = store->resources().find_type("Activity");
  const auto activities = static_cast<std::size_t>(project->GetType().get_property_index("Activities"));
  kernel_test::commit_edit(*thread, [&] {
    store->set_property(*store->GetQItem("A12"), "Duration", Property_value(3.0));
    qItem* a = store->create_item(*activity, "New");
    store->collection_insert(*project, activities, 0, {a->GetId()});
  });
  EXPECT_EQ(row_names(set), (std::vector<std::string>{"A11", "A21"}));
  kernel_test::commit_edit(*thread, [&] { store->delete_item(*store->GetQItem("A21")); });
  EXPECT_EQ(row_names(set), (std::vector<std::string>{"A11"}));
  thread->undo();
  EXPECT_EQ(row_names(set), (std::vector<std::string>{"A11", "A21"}));
  std::string why;
  EXPECT_TRUE(set.check(&why)) << why;
  collector->set_id_filter({});
  set.collect_data();
  EXPECT_EQ(set.get_active_set().count(), project->get_collection("Activities")->GetItemsNo());
  server.remove_change_listener(&set.change_listener());
  kernel_test::stop_serving(server);
}

// An emptied set shows no rows and takes none from the store until it is
// collected again; then its groups open or close as before.
TEST_F(Sample_data_set, RemoveAllEmptiesTheSetUntilTheNextCollection) {
  Store_server server;
  qThread* thread = kernel_test::serve_on_this_thread(server, *store);
  auto set = make(by_location());
  server.add_change_listener(&set->change_listener());
  set->collect_data();
  Index_cursor first;
  ASSERT_TRUE(set->get_active_set().first(first));
  const std::string collapsed = set->group_path(*first.item());
  ASSERT_TRUE(set->collapse(first));
  const long shown = set->get_active_set().count();
  structure_changes = 0;
  set->remove_all();
  EXPECT_EQ(set->get_active_set().count(), 0);
  EXPECT_GT(structure_changes, 0);  // the observers hear of it
  const qType* activity = store->resources().find_type("Activity");
  const auto activities = static_cast<std::size_t>(project->GetType().get_property_index("Activities"));
  kernel_test::commit_edit(*thread, [&] {
    qItem* a = store->create_item(*activity, "New");
    store->collection_insert(*project, activities, 0, {a->GetId()});
  });
  EXPECT_EQ(set->get_active_set().count(), 0);
  std::string why;
  EXPECT_TRUE(set->check(&why)) << why;
  set->collect_data();
  EXPECT_GT(set->get_active_set().count(), shown);
  EXPECT_EQ(set->collapsed_paths(), std::vector<std::string>{collapsed});
  EXPECT_TRUE(set->check(&why)) << why;
  auto fresh = make(by_location());
  fresh->set_collapsed_paths({collapsed});
  fresh->collect_data();
  EXPECT_EQ(shown_rows(*set), shown_rows(*fresh));
  server.remove_change_listener(&set->change_listener());
  kernel_test::stop_serving(server);
}

// Rows collected on the worker come in whole, built there: after the main
// thread took them over, they follow the store as rows collected at once do
// (a changed value, a regrouping, a deletion), a reader of the rows before
// finds them emptied, and the set and its index stay consistent.
TEST_F(Sample_data_set, RowsBuiltOnTheWorkerFollowTheStoreOnceTakenOver) {
  Store_server server;
  qThread* thread = kernel_test::serve_on_this_thread(server, *store);
  auto set = make(by_location());
  server.add_change_listener(&set->change_listener());
  set->collect_data();
  Index_set* before = &set->get_active_set();
  const long rows = before->count();
  Data_set_worker worker;
  Main_thread_queue main;
  Collection_job_ptr job = set->collect_data_asynch(worker, main);
  worker.drain();
  ASSERT_EQ(main.pump(), 1u);
  ASSERT_TRUE(job->is_installed());
  EXPECT_NE(&set->get_active_set(), before);
  EXPECT_EQ(before->count(), 0);  // the former rows' reader finds none
  EXPECT_EQ(set->get_active_set().count(), rows);
  std::string why;
  EXPECT_TRUE(set->check(&why)) << why;

  qItem* a11 = store->GetQItem("A11");
  Index_cursor at;
  ASSERT_TRUE(set->find_entry(*a11, at));
  {
    Store_write_scope scope(*thread);
    ASSERT_TRUE(store->set_property(*a11, "Duration", Property_value(10.0)));
  }
  thread->commit_transaction(true, false);
  Index_cursor first;
  ASSERT_TRUE(set->get_active_set().first(first));
  double sum = 0;
  set->get_accumulated_value(*first.item(), 0, sum);
  EXPECT_EQ(sum, 24.0);
  {
    Store_write_scope scope(*thread);
    ASSERT_TRUE(store->set_property(*a11, "Location", Property_value(store->GetQItem("L2")->GetId())));
  }
  EXPECT_TRUE(set->check(&why)) << why;
  {
    Store_write_scope scope(*thread);
    ASSERT_TRUE(store->delete_item(*a11));
  }
  EXPECT_EQ(set->get_active_set().count(), rows - 1);
  EXPECT_TRUE(set->check(&why)) << why;
  server.remove_change_listener(&set->change_listener());
  set_current_calling_thread(nullptr);
  server.attach(nullptr);
}

namespace {

// Each case: the property read, on items of two types that hold the same
// names at other places, then on a type that took the place of a removed one.
TEST(Property_path_evaluator, ReadsEachTypesOwnPlaceOfANameHoweverTheReadsInterleave) {
  qStore store;
  qType* first = store.resources().add_type(300, "First", "", 0);
  qType* second = store.resources().add_type(301, "Second", "", 0);
  ASSERT_TRUE(first && second);
  // ten names, more than a few kept at a time; the second type holds them backwards
  std::vector<std::string> names;
  for (int n = 0; n < 10; ++n) names.push_back("P" + std::to_string(n));
  for (int n = 0; n < 10; ++n) {
    first->add_property({names[static_cast<std::size_t>(n)], Property_kind::number, Property_value(0.0), ""});
    second->add_property({names[static_cast<std::size_t>(9 - n)], Property_kind::number, Property_value(0.0), ""});
  }
  qItem* a = store.create_item(*first);
  qItem* b = store.create_item(*second);
  for (int n = 0; n < 10; ++n) {
    ASSERT_TRUE(store.set_property(*a, names[static_cast<std::size_t>(n)], Property_value(100.0 + n)));
    ASSERT_TRUE(store.set_property(*b, names[static_cast<std::size_t>(n)], Property_value(200.0 + n)));
  }
  Property_path_evaluator evaluator;
  const auto number = [&](const qItem& item, const std::string& expression) {
    Property_value v;
    if (!evaluator.evaluate(item, expression, v)) return -1.0;
    const double* d = v.as_number();
    return d ? *d : -2.0;
  };
  for (int round = 0; round < 3; ++round)
    for (int n = 0; n < 10; ++n) {
      const std::string& name = names[static_cast<std::size_t>(n)];
      EXPECT_EQ(number(*a, name), 100.0 + n) << name;
      EXPECT_EQ(number(*b, "self." + name), 200.0 + n) << name;
      // names are found whatever their case
      std::string lower = name;
      lower[0] = 'p';
      EXPECT_EQ(number(*b, lower), 200.0 + n) << lower;
    }
  EXPECT_EQ(number(*a, "Missing"), -1.0);

  // a property added later is found, the others stay where they were
  EXPECT_EQ(number(*a, "Late"), -1.0);
  ASSERT_TRUE(first->add_property({"Late", Property_kind::number, Property_value(7.0), ""}));
  qItem* later = store.create_item(*first);
  EXPECT_EQ(number(*later, "Late"), 7.0);
  EXPECT_EQ(number(*a, "P3"), 103.0);

  // a type in the place of a removed one reads its own layout
  ASSERT_TRUE(store.delete_item(*b));
  std::string error;
  ASSERT_TRUE(store.resources().destroy_type(*second, &error)) << error;
  qType* third = store.resources().add_type(302, "Third", "", 0);
  ASSERT_TRUE(third);
  third->add_property({"P9", Property_kind::number, Property_value(0.0), ""});
  third->add_property({"P0", Property_kind::number, Property_value(0.0), ""});
  qItem* c = store.create_item(*third);
  ASSERT_TRUE(store.set_property(*c, "P0", Property_value(300.0)));
  ASSERT_TRUE(store.set_property(*c, "P9", Property_value(309.0)));
  EXPECT_EQ(number(*c, "P0"), 300.0);
  EXPECT_EQ(number(*c, "P9"), 309.0);
  EXPECT_EQ(number(*c, "P5"), -1.0);
}

}  // namespace

namespace {

// What a scan of a set's changes reports: code, entry (its item's name, or
// the group's value) and the entries under it.
class Recorded_scan final : public Data_set_manipulator {
public:
  explicit Recorded_scan(iData_set& set) : Data_set_manipulator(set), m_set(set) {}
  std::vector<std::string> reports;

protected:
  void on_index_change(const Tree_data_item& entry, int code, const std::vector<Tree_data_item>& sub_entries) override {
    std::string line = std::to_string(code) + " " + name(entry);
    if (!sub_entries.empty()) {
      line += ":";
      for (const Tree_data_item& below : sub_entries) line += " " + name(below);
    }
    reports.push_back(std::move(line));
  }

private:
  std::string name(const Tree_data_item& entry) const {
    if (entry.item) return entry.item->GetName();
    return entry.is_group_entry() ? "[" + m_set.group_path(entry) + "]" : "?";
  }
  iData_set& m_set;
};

// Scans the set's changes as the set tells of them (rows on their way out
// are in the index only then).
struct Scanning_observer final : iIndex_observer {
  std::vector<std::string> reports;
  void on_index_changed(iData_set& set, bool structure) override {
    if (!structure) return;
    Recorded_scan scan(set);
    const std::size_t told = scan.scan_entry_changes();
    EXPECT_EQ(told, scan.reports.size());
    reports.insert(reports.end(), scan.reports.begin(), scan.reports.end());
  }
};

}  // namespace

// A scan of the set's changes tells each change once: an expanded group as
// one report with its rows (code 4), a new group as one with its new row
// (code 5), a row in a group that was there as one of its own (code 1), a
// row on its way out (code 2); a second scan tells nothing more.
TEST_F(Sample_data_set, AScanTellsAnExpansionAndANewGroupAsOneReportEach) {
  Store_server server;
  qThread* thread = kernel_test::serve_on_this_thread(server, *store);
  auto set = make(by_location());
  server.add_change_listener(&set->change_listener());
  set->collect_data();
  Data_set_manipulator(*set).clear_new_marks();
  Scanning_observer scanning;
  set->add_observer(&scanning);
  const qType* activity = store->resources().find_type("Activity");
  ASSERT_NE(activity, nullptr);
  const std::size_t activities = static_cast<std::size_t>(project->GetType().get_property_index("Activities"));
  qItem* place = nullptr;
  const auto first_group = [&] {
    Index_cursor first;
    EXPECT_TRUE(set->get_active_set().first(first));
    return first;
  };
  const auto new_activity = [&](const char* name, qItem* location) {
    kernel_test::commit_edit(*thread, [&] {
      qItem* a = store->create_item(*activity, name);
      store->set_property(*a, "Duration", Property_value(2.0));
      store->set_property(*a, "Location", Property_value(location->GetId()));
      store->collection_insert(*project, activities, 0, {a->GetId()});
    });
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> reports;
  } const steps[] = {
      {"nothing changed", [] {}, {}},
      {"the first group collapsed",
       [&] {
         Index_cursor first = first_group();
         ASSERT_TRUE(set->collapse(first));
       },
       {"2 A11", "2 A12", "2 A13", "2 A14", "2 A15", "2 A16"}},
      {"and expanded",
       [&] {
         Index_cursor first = first_group();
         ASSERT_TRUE(set->expand(first));
       },
       {"4 [Section 1]: A11 A12 A13 A14 A15 A16"}},
      {"an activity at a new location",
       [&] {
         kernel_test::commit_edit(*thread, [&] {
           place = store->create_item(*store->GetEntityType("Location"), "L9");
           store->set_property(*place, "Name", Property_value(std::string("Section 9")));
         });
         new_activity("N1", place);
       },
       {"5 [Section 9]: N1"}},
      {"one more there", [&] { new_activity("N2", place); }, {"1 N2"}},
      {"one deleted", [&] { kernel_test::commit_edit(*thread, [&] { store->delete_item(*store->GetQItem("N2")); }); },
       {"2 N2"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    scanning.reports.clear();
    step.change();
    EXPECT_EQ(scanning.reports, step.reports);
    Recorded_scan again(*set);
    EXPECT_EQ(again.scan_entry_changes(), 0u) << "nothing is told twice";
  }
  set->remove_observer(&scanning);
  server.remove_change_listener(&set->change_listener());
  set_current_calling_thread(nullptr);
  server.attach(nullptr);
}
