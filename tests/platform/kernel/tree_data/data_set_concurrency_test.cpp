// Readers on other threads walk a data set's active set under its shared lock
// while the main thread replaces the rows (collections, collapse and expand).
// A reader that took the index just before a replacement must find live
// memory: the former index, emptied, or the new one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/kernel/tree_data/data_set.h"
#include "sample_project.h"

using namespace kernel;

namespace {

class Data_set_readers : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    iTree_definition def;
    def.row_type = "Activity";
    def.group_by = {"self.Location.Name"};
    def.accumulators = {{Accumulation::sum, "Duration"}};
    set = std::make_shared<iData_set>(*store, std::make_shared<Auto_data_collector>(def, evaluator));
    set->set_source(store->GetQItem("Road"), "Activities");
    set->collect_data();
    rows = set->get_active_set().count();
    ASSERT_GT(rows, 40);
  }

  // One reader: a walk of the whole index must see exactly its count, and a
  // cursor kept from an earlier pass is used only on the index it was taken
  // from and only while that index has not been emptied.
  void read(std::atomic<bool>& stop, std::atomic<long>& walks, std::atomic<long>& faults) {
    Index_cursor kept;
    unsigned step = 0;
    while (!stop.load()) {
      Index_set& active = set->get_active_set();
      Tree_data_read_lock hold(nullptr, &active.lock());
      long n = 0;
      Index_cursor c;
      for (bool more = active.first(c); more; more = c.step_next(c)) {
        if (!c.item()) ++faults;
        ++n;
      }
      // collapse takes rows out; more rows than collected is a torn read
      if (n != active.count() || n > rows) ++faults;
      if (kept.index() == &active && kept.points_somewhere()) {
        const long r = kept.row_number();
        if (r < 0 || r >= active.count()) ++faults;
      }
      if (active.count() > 0) active.locate(static_cast<long>(++step % active.count()), kept);
      hold.unlock();
      ++walks;
      // the lock lets readers in while a writer waits: give it a gap
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  }

  std::unique_ptr<qStore> store;
  Property_path_evaluator evaluator;
  std::shared_ptr<iData_set> set;
  long rows = 0;
};

TEST_F(Data_set_readers, ReplacedRowsNeverLeaveAReaderOnFreedNodes) {
  std::atomic<bool> stop{false};
  std::atomic<long> walks{0}, faults{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) readers.emplace_back([&] { read(stop, walks, faults); });
  Data_set_worker worker;
  Main_thread_queue main;
  for (int round = 0; round < 60; ++round) {
    switch (round % 3) {
      case 0:
        set->collect_data();
        break;
      case 1: {
        Index_cursor group;
        {
          Tree_data_read_lock hold(nullptr, &set->get_active_set().lock());
          ASSERT_TRUE(set->get_active_set().first(group));
        }
        ASSERT_TRUE(set->collapse(group));
        ASSERT_TRUE(set->expand(group));
        break;
      }
      default:
        set->collect_data_asynch(worker, main);
        worker.drain();
        main.pump();
        break;
    }
    // every round's rows are read at least once
    const long seen = walks.load();
    while (walks.load() < seen + 3) std::this_thread::yield();
  }
  // let the readers see the last rows too
  const long before = walks.load();
  while (walks.load() < before + 30) std::this_thread::yield();
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(faults.load(), 0);
  EXPECT_EQ(set->get_active_set().count(), rows);
}

// The worker's form of a reader: a cursor copied on the main thread, used on
// the worker under the shared lock after checking the index is still active.
TEST_F(Data_set_readers, WorkerCursorOfAReplacedIndexPointsNowhere) {
  Data_set_worker worker;
  std::atomic<long> valid{0}, stale{0}, faults{0};
  for (int round = 0; round < 60; ++round) {
    auto start = std::make_shared<Index_cursor>();
    Index_set* seen = nullptr;
    {
      Index_set& active = set->get_active_set();
      Tree_data_read_lock hold(nullptr, &active.lock());
      ASSERT_TRUE(active.locate(round % rows, *start));
      seen = &active;
    }
    worker.add_job([&, start, seen] {
      Index_set& active = set->get_active_set();
      Tree_data_read_lock hold(nullptr, &active.lock());
      if (start->index() != &active || &active != seen || !start->points_somewhere()) {
        ++stale;
        return;
      }
      if (start->row_number() < 0 || !start->item()) ++faults;
      ++valid;
    });
    if (round % 2) set->collect_data();
  }
  worker.drain();
  EXPECT_EQ(faults.load(), 0);
  EXPECT_EQ(valid.load() + stale.load(), 60);
}

}  // namespace
