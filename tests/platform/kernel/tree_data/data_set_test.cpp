#include <gtest/gtest.h>

#include <map>

#include "platform/kernel/tree_data/data_set.h"
#include "platform/kernel/transactions/store_server.h"
#include "sample_project.h"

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
    if (!c.item()->is_group_entry()) EXPECT_EQ(c.item()->level, 3);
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
  server.attach(store.get());
  qThread* thread = server.allocate_qthread("0", 2, nullptr);
  server.set_main_thread(thread);
  set_current_calling_thread(thread);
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

}  // namespace
