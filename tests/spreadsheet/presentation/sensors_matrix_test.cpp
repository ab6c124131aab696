#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "spreadsheet/presentation/sensors_matrix.h"

namespace {

struct Fake_kernel;

struct Fake_container : iMatrix_sensors_container {
  int forgets = 0, deactivations = 0, detaches = 0;
  void run_forget_me_for_every_sensor() override { ++forgets; }
  void deactivate_sensors() override { ++deactivations; }
  void detach_container() override { ++detaches; }
};

struct Fake_kernel : iMatrix_container_kernel {
  std::vector<std::unique_ptr<Fake_container>> built;
  bool refuse = false;
  iMatrix_sensors_container* build_sensors_container(const Matrix_sensor_class* c, Sensors_matrix&) override {
    if (refuse) return nullptr;
    auto k = std::make_unique<Fake_container>();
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
  std::unique_ptr<Sensors_matrix> m = std::make_unique<Sensors_matrix>(kernel, &owner);
  void SetUp() override { m->rebuild_class(3); }
  Fake_container* row(int r) { return static_cast<Fake_container*>(m->get_row_container(r)); }
  void rows(int n) {
    for (int i = 0; i < n; ++i) m->get_row_container(m->push_back_record());
  }
  void expect_ok() {
    std::string why;
    EXPECT_TRUE(m->check(&why)) << why;
  }
};

TEST(Matrix_handler_flags, FromOptions) {
  struct Case { std::uint32_t base, options, extra, flags; } cases[] = {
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
  EXPECT_EQ(c->handler(1).callback, nullptr);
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
  m->insert_row(0);
  EXPECT_EQ(last->detaches, 1);
  EXPECT_EQ(m->count(), 3);
  EXPECT_EQ(m->sensor_store_row_cells(0).flags, 0u);
  EXPECT_EQ(m->sensor_store_row_cells(0).container, nullptr);
  EXPECT_EQ(m->sensor_store_row_cells(1).container, was0);
  expect_ok();
}

TEST_F(Matrix, EraseMovesLaterRowsDownAndDetaches) {
  rows(4);
  Fake_container* c1 = row(1);
  Fake_container* c3 = row(3);
  m->erase_rows(1, 1);
  EXPECT_EQ(c1->detaches, 1);
  EXPECT_EQ(m->count(), 3);
  EXPECT_EQ(m->sensor_store_row_cells(2).container, c3);
  m->erase_rows(2, 1);  // the last row
  EXPECT_EQ(c3->detaches, 1);
  EXPECT_EQ(m->count(), 2);
  expect_ok();
}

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
  m->set_row_values(0, {variant(1), variant(2), variant(3)}, 1 | 4, 1);
  EXPECT_EQ(m->get_cell_value(0, 0).to_long(), 1);
  EXPECT_TRUE(m->get_cell_value(1, 0).IsEmpty());
  EXPECT_TRUE(m->get_cell_value(2, 0).IsEmpty());
  EXPECT_TRUE(row(0)->is_flag_set(matrix_container_flag::values_set));
  // a container with values set is never forgotten or detached through the kernel
  Fake_container* c = row(0);
  m->pop_front(1);
  EXPECT_EQ(c->forgets, 0);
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
  for (auto& c : kernel.built) EXPECT_EQ(c->detaches, 1);
  EXPECT_EQ(row(0)->sensors.size(), 4u);
}

// Scrolling down and up wraps the ring; growing it then splits the block that
// holds both ends. Each container stays in exactly one record and is
// detached exactly once at the end.
TEST_F(Matrix, GrowingAWrappedRingKeepsEachContainerOnce) {
  for (int shift : {1, 5, 20, 31}) {
    SCOPED_TRACE(shift);
    Fake_kernel k;
    {
      Sensors_matrix x(k, nullptr);
      x.rebuild_class(1);
      for (int i = 0; i < 32 * 4; ++i) x.get_row_container(x.push_back_record());
      for (int step = 0; step < 3; ++step) {
        x.pop_front(shift);
        for (int i = 0; i < shift; ++i) x.get_row_container(x.push_back_record());
      }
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

}  // namespace
