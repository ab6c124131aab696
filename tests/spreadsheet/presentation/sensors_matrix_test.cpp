/*
 * Tests Sensors_matrix, which keeps a container of cell sensors for each row in a ring of records,
 * at two depths. The first half gives it a fake kernel whose containers count the calls they
 * receive, and checks which container sits at which row and when it is forgotten, deactivated or
 * detached. The second half uses the real binding over a sample store: rows are bound to
 * activities, a duration is edited, and the controller's idle pass must report the changed cell to
 * the owner at the row showing it now. In both halves the matrix has to be destroyed before its
 * kernel, since it detaches its containers on the way out.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>
#include <vector>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/transactions/store_server.h"
#include "spreadsheet/presentation/basic_cell_sensors.h"
#include "spreadsheet/presentation/sensors_matrix.h"
#include "support/sample_fixtures.h"

namespace {

struct Fake_kernel;

struct Fake_container : iMatrix_sensors_container {
  int forgets = 0, deactivations = 0, detaches = 0;
  void run_forget_me_for_every_sensor() override { ++forgets; }
  void deactivate_sensors() override { ++deactivations; }
  void detach_container() override { ++detaches; }
};

struct Fake_kernel : iMatrix_container_kernel {
  // The fake keeps ownership of each container even after the matrix detaches it, so a test can
  // still read the counters through a raw pointer.
  std::vector<std::unique_ptr<Fake_container>> built;
  bool refuse = false;
  iMatrix_sensors_container* build_sensors_container(const Matrix_sensor_class* c, Sensors_matrix&) override {
    if (refuse) return nullptr;
    auto k = std::make_unique<Fake_container>();
    // One sensor per handler of the class, numbered by column; without a class the container has
    // no sensors.
    const int n = c ? c->handler_count() : 0;
    k->sensors.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) k->sensors[static_cast<std::size_t>(i)].index = static_cast<std::int16_t>(i);
    built.push_back(std::move(k));
    return built.back().get();
  }
};

struct Owner : iCell_sensor_owner {
  std::vector<std::pair<int, int>> changed;
  void on_cell_sensor_changed(int column, int row) override { changed.emplace_back(column, row); }
};

struct Matrix : ::testing::Test {
  Fake_kernel kernel;
  Owner owner;
  // Declared after kernel and owner, so it is destroyed first and can still reach both.
  std::unique_ptr<Sensors_matrix> m = std::make_unique<Sensors_matrix>(kernel, &owner);
  void SetUp() override { m->rebuild_class(3); }
  Fake_container* row(int r) { return static_cast<Fake_container*>(m->get_row_container(r)); }
  // Pushing a record does not by itself give the row a container; asking for the container makes
  // the kernel build it. Both are done here so that tests start with filled records.
  void rows(int n) {
    for (int i = 0; i < n; ++i) m->get_row_container(m->push_back_record());
  }
  void expect_ok() {
    std::string why;
    EXPECT_TRUE(m->check(&why)) << why;
  }
};

// Each row gives the inputs and the exact flags expected. 0x8 is present in every result, even
// with all inputs 0, and base bits are carried over: base 0x800 with option 0x2000 gives 0x800 |
// 0x1000 | 0x8 = 0x1808.
TEST(Matrix_handler_flags, FromOptions) {
  struct Case {
    std::uint32_t base, options, extra, flags;
  } cases[] = {
      {0x800, 0x2000, 0, 0x1808},  // the matrix's handlers
      {0, 0, 0, 0x8},
      {0, 0x10000, 0, 0xc},
      {0, 0x80000, 0, 0x18},
      {0, 0x100, 0, 0x9},
      {0, 0x400 | 0x200 | 0x4 | 0x800, 0, 0x8 | 0x40 | 0x80 | 0x400 | 0x2},
      {0, 0x1000 | 0x4000, 0, 0x8 | 0x2000 | 0x4000},
      {0, 0, 0x1000 | 0x2000 | 0x1, 0x8 | 0x100 | 0x200 | 0x20},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matrix_handler_flag::compute(c.base, c.options, c.extra), c.flags) << std::hex << c.options;
}

TEST(Matrix_class, BuilderReusesTheClassAndDropsACallbackWhenAsked) {
  Sensor_class_builder b;
  b.start(nullptr, 2);
  // The plus sign turns the lambda into a plain function pointer, which can be compared with the
  // stored callback below.
  auto cb = +[](Sensors_matrix&, iMatrix_sensors_container&, int) {};
  b.add_handler(cb, 0x800, 0x2000, 0);
  b.add_handler(cb, 0, 0x100, 0);
  b.add_handler(cb, 0, 0, 0);  // beyond the capacity
  EXPECT_EQ(b.added(), 2);
  auto c = b.finish();
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->is_active());
  EXPECT_EQ(c->name(), "[Sensor_matrix]");
  EXPECT_EQ(c->handler(0).flags, 0x1808);
  EXPECT_EQ(c->handler(0).callback, cb);
  // Option 0x100 is what drops the callback here; the handler itself is still added and counted.
  EXPECT_EQ(c->handler(1).callback, nullptr);
  // Taken before the move, because c is empty afterwards. Restarting with the old class must
  // return the same object with the new capacity of 5 and its handlers cleared.
  const Matrix_sensor_class* same = c.get();
  b.start(std::move(c), 5);
  auto again = b.finish();
  EXPECT_EQ(again.get(), same);
  EXPECT_EQ(again->capacity(), 5);
  EXPECT_EQ(again->handler_count(), 0);
}

TEST_F(Matrix, PoppedContainerIsReusedWhenARowComesBack) {
  rows(3);
  Fake_container* last = row(2);
  Fake_container* first = row(0);
  // A pop makes the container forget but leaves it at its position, just past the last row. The
  // next push_back_record opens that position again, so the same container returns and the kernel
  // builds nothing.
  m->pop_back(1);
  EXPECT_EQ(last->forgets, 1);
  EXPECT_TRUE(last->is_flag_set(matrix_container_flag::forgotten));
  const auto built = kernel.built.size();
  EXPECT_EQ(row(m->push_back_record()), last);
  EXPECT_EQ(kernel.built.size(), built);
  EXPECT_FALSE(last->is_flag_set(matrix_container_flag::forgotten));

  m->pop_front(1);
  EXPECT_EQ(first->forgets, 1);
  EXPECT_EQ(m->count(), 2);
  expect_ok();
}

// Rows scrolled out at the top come back at the top: the position before
// row 0 still holds the forgotten container.
TEST_F(Matrix, RowOpenedAtTheFrontTakesTheContainerPoppedThere) {
  rows(4);
  Fake_container* first = row(0);
  Fake_container* second = row(1);
  m->pop_front(2);
  const auto built = kernel.built.size();
  m->push_front_record();
  EXPECT_EQ(m->count(), 3);
  EXPECT_EQ(row(0), second);
  m->push_front_record();
  EXPECT_EQ(row(0), first);
  EXPECT_EQ(kernel.built.size(), built);
  EXPECT_FALSE(first->is_flag_set(matrix_container_flag::forgotten));
  expect_ok();
  // at the front of a full ring a new block opens: a new container
  {
    Sensors_matrix fresh(kernel, &owner);
    fresh.rebuild_class(3);
    for (int i = 0; i < 32; ++i) fresh.get_row_container(fresh.push_back_record());
    // The fixture's kernel serves both matrices, so only the increase is compared. 32 rows fill
    // the ring; the 33rd, opened at the front, has no old container to take and needs one new
    // build.
    const auto before = kernel.built.size();
    fresh.push_front_record();
    EXPECT_EQ(fresh.count(), 33);
    ASSERT_NE(fresh.get_row_container(0), nullptr);
    EXPECT_EQ(kernel.built.size(), before + 1);
    EXPECT_EQ(fresh.find_row(*fresh.get_row_container(1)), 1);
    std::string why;
    EXPECT_TRUE(fresh.check(&why)) << why;
  }
}

// Emptying the matrix takes another route than a partial pop: the container is deactivated and not
// made to forget.
TEST_F(Matrix, PoppingAllRowsDeactivates) {
  rows(2);
  Fake_container* a = row(0);
  m->pop_back(2);
  EXPECT_EQ(a->deactivations, 1);
  EXPECT_EQ(a->forgets, 0);
  EXPECT_EQ(m->count(), 0);
}

TEST_F(Matrix, InsertAfterPopDetachesTheContainerPastTheEnd) {
  rows(3);
  Fake_container* last = row(2);
  Fake_container* was0 = row(0);
  m->pop_back(1);
  // Inserting shifts the records up by one, and the position past the end that still held the
  // popped container is needed for the last row. That container is detached instead of reappearing
  // under a row it does not belong to.
  m->insert_row(0);
  EXPECT_EQ(last->detaches, 1);
  EXPECT_EQ(m->count(), 3);
  EXPECT_EQ(m->sensor_store_row_cells(0).flags, 0u);
  // The record is read directly because get_row_container would build a container for the empty
  // row.
  EXPECT_EQ(m->sensor_store_row_cells(0).container, nullptr);
  EXPECT_EQ(m->sensor_store_row_cells(1).container, was0);
  expect_ok();
}

TEST_F(Matrix, EraseMovesLaterRowsDownAndDetaches) {
  rows(4);
  Fake_container* c1 = row(1);
  Fake_container* c3 = row(3);
  // Row 1 goes and the rows after it move down, so the container of row 3 is now at row 2. Erasing
  // detaches the container for good, unlike a pop, which keeps it for reuse.
  m->erase_rows(1, 1);
  EXPECT_EQ(c1->detaches, 1);
  EXPECT_EQ(m->count(), 3);
  EXPECT_EQ(m->sensor_store_row_cells(2).container, c3);
  m->erase_rows(2, 1);  // the last row
  EXPECT_EQ(c3->detaches, 1);
  EXPECT_EQ(m->count(), 2);
  expect_ok();
}

// The popped container lies outside the counted rows but still belongs to the matrix; leaving it
// out would keep it attached.
TEST_F(Matrix, DetachAllReachesPositionsBeyondTheCount) {
  rows(3);
  Fake_container* c2 = row(2);
  m->pop_back(1);
  m->detach_all();
  EXPECT_EQ(c2->detaches, 1);
  for (auto& c : kernel.built) EXPECT_EQ(c->detaches, 1);
}

TEST_F(Matrix, SetRowValuesHonoursCountAndEmptiesTheRest) {
  rows(2);
  for (int c = 0; c < 3; ++c) m->store_cell(c, 0, variant(c + 10));
  // The last argument limits how many values are used: of the three given only the first is taken.
  // With options 1 | 4 the other two cells, which held 11 and 12, are emptied rather than kept.
  m->set_row_values(0, {variant(1), variant(2), variant(3)}, 1 | 4, 1);
  EXPECT_EQ(m->get_cell_value(0, 0).to_long(), 1);
  EXPECT_TRUE(m->get_cell_value(1, 0).IsEmpty());
  EXPECT_TRUE(m->get_cell_value(2, 0).IsEmpty());
  EXPECT_TRUE(row(0)->is_flag_set(matrix_container_flag::values_set));
  // a container with values set is never forgotten or detached through the kernel
  Fake_container* c = row(0);
  m->pop_front(1);
  EXPECT_EQ(c->forgets, 0);
  // After the pop, row 0 is the former row 1, whose cells were never stored; its column 1
  // therefore reads as 0.
  m->set_row_values(0, {variant(7)}, 0, 1);
  EXPECT_EQ(m->get_cell_value(0, 0).to_long(), 7);
  EXPECT_EQ(m->get_cell_value(1, 0).to_long(), 0);  // option 0: sensors beyond the values keep theirs
}

TEST_F(Matrix, BindingToAnotherTargetInvalidatesValidSensors) {
  rows(1);
  Fake_container* c = row(0);
  m->store_cell(0, 0, variant(5));
  m->store_cell(1, 0, variant(6));
  Sensors_matrix::bind_row_container(*c, nullptr, &owner, false);
  EXPECT_EQ(c->sensors[0].flags & 1, 1);  // same (null) target
  EXPECT_TRUE(c->is_flag_set(matrix_container_flag::bound));
  kernel::qItem* fake_target = nullptr;
  (void)fake_target;
  // Set by hand so that the rebinding has something to clear. The target stays null; passing true
  // as the last argument still ends the directly set state and makes the sensors forget once.
  c->flags |= matrix_container_flag::values_set;
  Sensors_matrix::rebind_row_container(*c, nullptr, true);
  EXPECT_FALSE(c->is_flag_set(matrix_container_flag::values_set));
  EXPECT_EQ(c->forgets, 1);
}

TEST_F(Matrix, NotificationFindsTheRowOrIsDropped) {
  rows(3);
  Fake_container* c = row(2);
  const auto& h = m->sensor_class()->handler(1);
  ASSERT_NE(h.callback, nullptr);
  // The callback receives a container and a column, not a row. The matrix looks up the row that
  // holds the container now, so the owner gets column 1, row 2; a container found in no row is
  // dropped without a report.
  h.callback(*m, *c, 1);
  ASSERT_EQ(owner.changed.size(), 1u);
  EXPECT_EQ(owner.changed[0], std::make_pair(1, 2));
  Fake_container stray;
  h.callback(*m, stray, 0);
  EXPECT_EQ(owner.changed.size(), 1u);
  m->pop_back(1);  // forgotten, past the end: no row holds it
  h.callback(*m, *c, 0);
  EXPECT_EQ(owner.changed.size(), 1u);
}

// A kernel may return null. The record then stays blank, storing into it has no effect, and
// reading gives an empty value instead of failing.
TEST_F(Matrix, NoContainerFromTheKernelLeavesTheRecordEmpty) {
  kernel.refuse = true;
  const int r = m->push_back_record();
  EXPECT_EQ(m->get_row_container(r), nullptr);
  EXPECT_EQ(m->sensor_store_row_cells(r).flags, 0u);
  m->store_cell(0, r, variant(1));
  EXPECT_TRUE(m->get_cell_value(0, r).IsEmpty());
}

TEST_F(Matrix, RebuildingTheClassDetachesForGood) {
  rows(2);
  m->pop_back(1);
  m->rebuild_class(4);
  // Checked before row(0) below is called, since that call builds a new container whose detach
  // count is still 0. The popped container counts here as well.
  for (auto& c : kernel.built) EXPECT_EQ(c->detaches, 1);
  EXPECT_EQ(row(0)->sensors.size(), 4u);
}

// Scrolling down and up wraps the ring; growing it then splits the block that
// holds both ends. Each container stays in exactly one record and is
// detached exactly once at the end.
TEST_F(Matrix, GrowingAWrappedRingKeepsEachContainerOnce) {
  for (int shift : {1, 5, 20, 31}) {
    SCOPED_TRACE(shift);
    // Declared outside the inner block so that the containers and their counters outlive the
    // matrix, whose destruction does the last detaching.
    Fake_kernel k;
    {
      Sensors_matrix x(k, nullptr);
      x.rebuild_class(1);
      for (int i = 0; i < 32 * 4; ++i) x.get_row_container(x.push_back_record());
      // Popping and pushing the same number keeps 128 rows while the start of the ring moves on.
      // Three rounds move it by 3, 15, 60 or 93 rows, none a multiple of 32, so it comes to lie
      // inside a block.
      for (int step = 0; step < 3; ++step) {
        x.pop_front(shift);
        for (int i = 0; i < shift; ++i) x.get_row_container(x.push_back_record());
      }
      // 40 further rows are more than one block of 32, so the ring has to grow. Checking after
      // each row stops at the very push that broke the order.
      for (int i = 0; i < 40; ++i) {
        x.get_row_container(x.push_back_record());
        std::string why;
        ASSERT_TRUE(x.check(&why)) << why;
      }
      for (int r = 0; r < x.count(); ++r) ASSERT_NE(x.get_row_container(r), nullptr);
    }
    for (auto& c : k.built) EXPECT_EQ(c->detaches, 1);
  }
}

// --- over the binding: real sensors, real store changes ---

using namespace kernel;

class Binding_matrix : public sample_test::Served_sample {
protected:
  Binding_matrix() : Served_sample(sample_test::Library::empty) {}
  void SetUp() override {
    // A fatal failure in the base SetUp only returns from that function; the macro makes this one
    // stop too, before it uses the store.
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    controller.attach(&server);
    controller.set_evaluator(basic.get());
    kernel = std::make_unique<Binding_matrix_kernel>(controller);
    matrix = std::make_unique<Sensors_matrix>(*kernel, &owner);
    // One column per expression, so the column number in a report is the index into sources.
    matrix->rebuild_class(static_cast<int>(sources.size()));
    qCollection* acts = store->GetQItem("Road")->get_collection("Activities");
    for (int i = 0; i < acts->GetItemsNo(); ++i) activities.push_back(acts->GetItemAtPos(i));
    ASSERT_GE(activities.size(), 30u);
  }
  void TearDown() override {
    // The matrix goes first because it hands its containers back through the kernel, and the
    // kernel works on the controller. Only then is the controller taken off the server that the
    // base class closes down.
    matrix.reset();
    kernel.reset();
    controller.attach(nullptr);
    Served_sample::TearDown();
  }

  // The row's container bound to the activity, as the presenter binds item rows.
  void bind(int row, qItem* item) {
    iMatrix_sensors_container* c = matrix->get_row_container(row);
    ASSERT_NE(c, nullptr);
    Sensors_matrix::bind_row_container(*c, item, &sources, false);
  }
  void append(qItem* item) { bind(matrix->push_back_record(), item); }
  void prepend(qItem* item) {
    matrix->insert_row(0);
    bind(0, item);
  }
  // Edits the store only. The owner hears of the change when the test calls controller.on_idle().
  void set_duration(qItem& item, double days) {
    edit([&] { store->set_property(item, "Duration", Property_value(days)); });
  }
  double duration(qItem& item) { return item.get_property_num("Duration"); }

  Viz_sensor_controller controller;
  std::unique_ptr<Basic_sensor_evaluator> basic;
  std::unique_ptr<Binding_matrix_kernel> kernel;
  Owner owner;
  std::unique_ptr<Sensors_matrix> matrix;
  // Only column 1 depends on the duration. An edit of it must therefore report column 1 and leave
  // the name and the constant in column 2 silent.
  Cell_source_expressions sources{"self.Name", "self.Duration * 2", "\"fixed\""};
  std::vector<qItem*> activities;
};

TEST_F(Binding_matrix, CellsHoldTheExpressionsOfTheirRowsItem) {
  for (int i = 0; i < 4; ++i) append(activities[static_cast<std::size_t>(i)]);
  for (int r = 0; r < 4; ++r) {
    qItem* a = activities[static_cast<std::size_t>(r)];
    EXPECT_EQ(matrix->get_cell_value(0, r).to_string().str(), a->get_property_str("Name"));
    EXPECT_DOUBLE_EQ(matrix->get_cell_value(1, r).to_double(), duration(*a) * 2);
    EXPECT_EQ(matrix->get_cell_value(2, r).to_string().str(), "fixed");
  }
  EXPECT_TRUE(owner.changed.empty());  // binding evaluates, it reports nothing
}

TEST_F(Binding_matrix, TransactionReportsExactlyTheCellThatReadIt) {
  for (int i = 0; i < 6; ++i) append(activities[static_cast<std::size_t>(i)]);
  qItem& a = *activities[3];
  set_duration(a, duration(a) + 5);
  EXPECT_TRUE(owner.changed.empty());  // nothing before the idle pass
  controller.on_idle();
  ASSERT_EQ(owner.changed.size(), 1u);
  EXPECT_EQ(owner.changed[0], std::make_pair(1, 3));
  EXPECT_DOUBLE_EQ(matrix->get_cell_value(1, 3).to_double(), duration(a) * 2);
  // the same value again is no change
  owner.changed.clear();
  set_duration(a, duration(a));
  controller.on_idle();
  EXPECT_TRUE(owner.changed.empty());
}

TEST_F(Binding_matrix, RebindingToAnotherItemWatchesTheNewOne) {
  append(activities[0]);
  iMatrix_sensors_container* c = matrix->get_row_container(0);
  Sensors_matrix::bind_row_container(*c, activities[1], &sources, false);
  EXPECT_DOUBLE_EQ(matrix->get_cell_value(1, 0).to_double(), duration(*activities[1]) * 2);
  // The container watched this item before it was bound again. A report here would mean that the
  // old dependency had survived.
  set_duration(*activities[0], duration(*activities[0]) + 1);
  controller.on_idle();
  EXPECT_TRUE(owner.changed.empty());
  set_duration(*activities[1], duration(*activities[1]) + 1);
  controller.on_idle();
  ASSERT_EQ(owner.changed.size(), 1u);
  EXPECT_EQ(owner.changed[0], std::make_pair(1, 0));
}

// Rows leave and enter at both ends (the ring wraps, its blocks split as it
// grows) and in the middle; a change of any shown item is reported at the
// row that shows it now, a change of an item scrolled away at none.
TEST_F(Binding_matrix, ChangesFindTheirRowAfterRowsLeftAndEnteredAtEitherEnd) {
  std::deque<qItem*> shown;  // the model: the item of each row
  std::size_t next_below = 0, next_above = activities.size();
  // Items are taken from the list in a circle, downwards from the first and upwards from the last.
  // Long runs meet, so one item can stand in several rows at once.
  auto take_below = [&] { return activities[next_below++ % activities.size()]; };
  auto take_above = [&] { return activities[--next_above % activities.size()]; };
  for (int i = 0; i < 12; ++i) {
    shown.push_back(take_below());
    append(shown.back());
  }
  // The fixed seed makes each run take the same steps, so the step number in a failure message is
  // enough to repeat it.
  std::mt19937 rng(171);
  std::vector<qItem*> gone;
  // Asserted at the end, so the test cannot pass without having split a block of a wrapped ring.
  bool grew_wrapped = false;
  for (int step = 0; step < 60; ++step) {
    SCOPED_TRACE(step);
    const int k = 1 + static_cast<int>(rng() % 5);
    if (step == 30) {
      // the view grows past one block while the ring is wrapped: its block splits
      for (int i = 0; i < 64 && !matrix->is_wrapped(); ++i) {  // scroll down until it wraps
        gone.push_back(shown.front());
        shown.pop_front();
        matrix->pop_front(1);
        shown.push_back(take_below());
        append(shown.back());
      }
      // Both are read before the 30 rows are added, as the growth itself changes the ring.
      const bool wrapped = matrix->is_wrapped();
      const int blocks = matrix->block_count();
      for (int i = 0; i < 30; ++i) {
        shown.push_back(take_below());
        append(shown.back());
      }
      grew_wrapped = wrapped && matrix->block_count() > blocks;
    }
    switch (rng() % 4) {
      case 0:  // scroll down
        // At least one row is kept, because popping the last one would deactivate containers
        // instead of making them forget. With 3 rows and k = 5 two rows leave and five enter,
        // which gives 6.
        for (int i = 0; i < k && shown.size() > 1; ++i) {
          gone.push_back(shown.front());
          shown.pop_front();
          matrix->pop_front(1);
        }
        for (int i = 0; i < k; ++i) {
          shown.push_back(take_below());
          append(shown.back());
        }
        break;
      case 1:  // scroll up
        for (int i = 0; i < k && shown.size() > 1; ++i) {
          gone.push_back(shown.back());
          shown.pop_back();
          matrix->pop_back(1);
        }
        for (int i = 0; i < k; ++i) {
          shown.push_front(take_above());
          prepend(shown.front());
        }
        break;
      case 2: {  // a row removed in the middle
        if (shown.size() < 3) break;
        // Picks a row that is neither first nor last: with 3 rows the remainder is 0 and r is 1.
        // The check for fewer than 3 rows also keeps the divisor above zero.
        const int r = 1 + static_cast<int>(rng() % (shown.size() - 2));
        gone.push_back(shown[static_cast<std::size_t>(r)]);
        shown.erase(shown.begin() + r);
        matrix->erase_rows(r, 1);
        break;
      }
      default: {  // a row inserted in the middle
        // Between 0 and size - 1, so the new row goes in before an existing one; r = 0 inserts at
        // the very top.
        const int r = static_cast<int>(rng() % shown.size());
        qItem* item = take_below();
        shown.insert(shown.begin() + r, item);
        matrix->insert_row(r);
        bind(r, item);
        break;
      }
    }
    ASSERT_EQ(matrix->count(), static_cast<int>(shown.size()));
    std::string why;
    ASSERT_TRUE(matrix->check(&why)) << why;
    // an item may be shown in several rows (the list wraps): each reports
    qItem* item = shown[rng() % shown.size()];
    std::vector<std::pair<int, int>> expected;
    for (int r = 0; r < static_cast<int>(shown.size()); ++r)
      if (shown[static_cast<std::size_t>(r)] == item) expected.emplace_back(1, r);
    owner.changed.clear();
    set_duration(*item, duration(*item) + 1);
    controller.on_idle();
    // The order of reports within one idle pass is not part of the test. Sorted pairs compare by
    // column and then row, the order in which expected was built.
    std::sort(owner.changed.begin(), owner.changed.end());
    ASSERT_EQ(owner.changed, expected);
    for (const auto& [column, r] : expected)
      EXPECT_DOUBLE_EQ(matrix->get_cell_value(column, r).to_double(), duration(*item) * 2);
    // an item that left the view and is not shown again reports nothing
    for (qItem* left : gone) {
      if (std::find(shown.begin(), shown.end(), left) != shown.end()) continue;
      owner.changed.clear();
      set_duration(*left, duration(*left) + 1);
      controller.on_idle();
      EXPECT_TRUE(owner.changed.empty());
      // One item per step is enough: the earliest in gone that is not on view again.
      break;
    }
  }
  EXPECT_TRUE(grew_wrapped);
  // every container still held is freed with the matrix; none is left listening
  matrix.reset();
  // Read after the reset, while the controller still exists; a remaining key would belong to a
  // sensor that was never released.
  EXPECT_EQ(controller.dependency_key_count(), 0u);
}

TEST_F(Binding_matrix, ForgottenAndDirectlySetRowsStayQuietUntilBoundAgain) {
  for (int i = 0; i < 3; ++i) append(activities[static_cast<std::size_t>(i)]);
  iMatrix_sensors_container* last = matrix->get_row_container(2);
  matrix->pop_back(1);  // forgotten, kept at its position
  set_duration(*activities[2], duration(*activities[2]) + 1);
  controller.on_idle();
  EXPECT_TRUE(owner.changed.empty());
  const std::size_t live = kernel->live_containers();
  append(activities[2]);  // the position's container is taken into use and listens again
  EXPECT_EQ(matrix->get_row_container(2), last);
  EXPECT_EQ(kernel->live_containers(), live);
  // The duration rose by 1 while the container was forgotten, so its old cell value would be 2 too
  // low. Equality shows that binding evaluates the expression again.
  EXPECT_DOUBLE_EQ(matrix->get_cell_value(1, 2).to_double(), duration(*activities[2]) * 2);
  set_duration(*activities[2], duration(*activities[2]) + 1);
  controller.on_idle();
  ASSERT_EQ(owner.changed.size(), 1u);
  EXPECT_EQ(owner.changed[0], std::make_pair(1, 2));
  // values set directly are not overwritten by the sensors
  owner.changed.clear();
  // The container stays bound to the activity, but its cells now hold set values. Column 1 is
  // emptied and has to stay empty when the duration changes.
  matrix->set_row_values(0, {variant(std::string("<none>"))}, 1 | 4, 1);
  set_duration(*activities[0], duration(*activities[0]) + 1);
  controller.on_idle();
  EXPECT_TRUE(owner.changed.empty());
  EXPECT_EQ(matrix->get_cell_value(0, 0).to_string().str(), "<none>");
  EXPECT_TRUE(matrix->get_cell_value(1, 0).IsEmpty());
}

TEST_F(Binding_matrix, DetachedContainersAreFreedAndStopListening) {
  for (int i = 0; i < 3; ++i) append(activities[static_cast<std::size_t>(i)]);
  const std::size_t live = kernel->live_containers();
  // A popped container stays alive for reuse, whereas an erased one is freed at once; the live
  // count shows the difference, and the edit shows that its sensors no longer listen.
  matrix->erase_rows(1, 1);
  EXPECT_EQ(kernel->live_containers(), live - 1);
  set_duration(*activities[1], duration(*activities[1]) + 1);
  controller.on_idle();
  EXPECT_TRUE(owner.changed.empty());
  matrix->rebuild_class(2);  // detaches every container for good
  EXPECT_EQ(kernel->live_containers(), 0u);
  EXPECT_EQ(controller.dependency_key_count(), 0u);
}

}  // namespace
