// The data grid sensor's pool: blocks of 50, hand-out and return first in,
// first out segment by segment, the counts it reports to the cache
// register, an over-release refused with its message; and the sensor that
// evaluates its expression on its own item from pool memory.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/kernel/binding/sensors.h"
#include "spreadsheet/grid/data_grid_sensor.h"

namespace {

using Pool = Data_grid_sensor__MemoryCache;

SCacheMemoryInfo info_of(const Pool& pool) {
  SCacheMemoryInfo info;
  pool.GetMemoryInfo(info);
  return info;
}

TEST(Data_grid_sensor_pool, AFreshPoolHoldsOneBlockOfFiftyAndRegistersItself) {
  Pool pool;
  const SCacheMemoryInfo info = info_of(pool);
  EXPECT_EQ(info.name, "Data_grid_sensor");
  EXPECT_EQ(info.blocks, 1);
  EXPECT_EQ(pool.capacity(), 50);
  EXPECT_EQ(info.per_block, 50);
  EXPECT_EQ(info.handed_out, 0);
  EXPECT_EQ(info.returned, 0);
  EXPECT_EQ(info.peak, 0);
  EXPECT_EQ(info.bytes, 50 * sizeof(Data_grid_sensor));
  EXPECT_EQ(info.element_size, sizeof(Data_grid_sensor));
  EXPECT_STREQ(pool.status(), Pool::no_errors);
  EXPECT_TRUE(CreateCacheManager()->is_registered(&pool));
  Data_grid_sensor** slot = nullptr;
  Data_grid_sensor__MemoryCacheQueue* segment = nullptr;
  // take and put stand together (all fifty are there): the walk gives nothing
  EXPECT_EQ(pool.GetFirstCachedElement(slot, segment), nullptr);
  EXPECT_TRUE(pool.non_empty());
}

TEST(Data_grid_sensor_pool, TheFiftiethHandOutAddsABlockAndReturnsComeBackOnlyAfterAFullSegment) {
  Pool pool;
  std::vector<Data_grid_sensor*> out;
  for (int i = 0; i < 49; ++i) out.push_back(pool.GetNew());
  EXPECT_EQ(info_of(pool).blocks, 1);
  Data_grid_sensor* returned_early = out.back();
  pool.Free(returned_early);
  out.pop_back();
  out.push_back(pool.GetNew());
  out.push_back(pool.GetNew());
  // the 50th hand-out took the last slot and grew the pool at once
  EXPECT_EQ(info_of(pool).blocks, 2);
  EXPECT_EQ(pool.capacity(), 100);
  // the early return is not handed out before the new block's fifty
  for (int i = 0; i < 50; ++i) {
    Data_grid_sensor* e = pool.GetNew();
    EXPECT_NE(e, returned_early);
    out.push_back(e);
  }
  EXPECT_EQ(info_of(pool).blocks, 3);
  // every element once, all distinct, and the peak follows the hand-outs
  EXPECT_EQ(std::set<Data_grid_sensor*>(out.begin(), out.end()).size(), out.size());
  const SCacheMemoryInfo info = info_of(pool);
  EXPECT_EQ(info.handed_out, 101);
  EXPECT_EQ(info.returned, 1);
  EXPECT_EQ(info.peak, 100);
  for (Data_grid_sensor* e : out) pool.Free(e);
  EXPECT_STREQ(pool.status(), Pool::no_errors);
}

TEST(Data_grid_sensor_pool, ReturnedElementsAreHandedOutAgainFirstInFirstOut) {
  Pool pool;
  std::vector<Data_grid_sensor*> first;
  for (int i = 0; i < 100; ++i) first.push_back(pool.GetNew());  // two full segments out, a third taken from
  const int blocks = info_of(pool).blocks;
  for (Data_grid_sensor* e : first) pool.Free(e);
  // the returned segments went to the chain's end: after the fresh third
  // segment, the hand-outs come back in the order of the returns
  for (int i = 0; i < 50; ++i) (void)pool.GetNew();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(pool.GetNew(), first[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(info_of(pool).blocks, blocks + 1);  // the spent third segment grew one more
}

TEST(Data_grid_sensor_pool, AReturnTooManyIsRefusedWithItsMessageAndCountsNothing) {
  Pool pool;
  Data_grid_sensor* e = pool.GetNew();
  pool.Free(e);
  EXPECT_TRUE(pool.non_empty());
  Data_grid_sensor** slot = nullptr;
  Data_grid_sensor__MemoryCacheQueue* segment = nullptr;
  EXPECT_EQ(pool.GetFirstCachedElement(slot, segment), nullptr);  // take and put stand together
  pool.Free(e);
  EXPECT_STREQ(pool.status(), Pool::over_release);
  EXPECT_EQ(info_of(pool).returned, 1);
  EXPECT_EQ(info_of(pool).handed_out, 1);
  // the pool keeps working and the message stays
  EXPECT_NE(pool.GetNew(), nullptr);
  EXPECT_STREQ(pool.status(), Pool::over_release);
}

TEST(Data_grid_sensor_pool, SixtyOutAndTenBackLeaveAPeakOfSixty) {
  Pool pool;
  std::vector<Data_grid_sensor*> out;
  for (int i = 0; i < 60; ++i) out.push_back(pool.GetNew());
  for (int i = 0; i < 10; ++i) pool.Free(out[static_cast<std::size_t>(i)]);
  EXPECT_EQ(info_of(pool).peak, 60);
  EXPECT_EQ(info_of(pool).handed_out - info_of(pool).returned, 50);
}

// An evaluator that answers the expression's length and remembers what it saw.
struct Seen_evaluator : iSensor_evaluator {
  std::vector<std::string> expressions;
  std::vector<kernel::qItem*> items;
  bool evaluate(const Sensor_evaluation& what, variant& result, std::string&) override {
    expressions.emplace_back(what.expression);
    items.push_back(what.data_item);
    result = variant(static_cast<int>(what.expression.size()));
    return true;
  }
  bool run(const Sensor_evaluation&, std::string&) override { return true; }
};

TEST(Data_grid_sensor, ASensorLivesInPoolMemoryAndEvaluatesOnItsItem) {
  Seen_evaluator basic;
  iSensor_evaluator* before = viz_sensor_controller.evaluator();
  viz_sensor_controller.set_evaluator(&basic);
  EXPECT_EQ(init_Data_grid_sensor_cache(), 1);  // as the program does at start-up
  ASSERT_NE(g_Data_grid_sensor_Cache, nullptr);
  EXPECT_EQ(g_nData_grid_sensor_ClassCacheState, 1);
  const int out_before = info_of(*g_Data_grid_sensor_Cache).handed_out;
  auto* item = static_cast<kernel::qItem*>(nullptr);
  auto* sensor = new Data_grid_sensor(nullptr, 7, 2, 3, item, "self.Duration");
  EXPECT_EQ(info_of(*g_Data_grid_sensor_Cache).handed_out, out_before + 1);
  EXPECT_EQ(sensor->GetSensorClass(), &Data_grid_sensor::sensor_class());
  EXPECT_EQ(Data_grid_sensor::sensor_class().name(), "Data_grid_sensor");
  ASSERT_FALSE(basic.expressions.empty());  // evaluated once at construction
  EXPECT_EQ(basic.expressions.front(), "self.Duration");
  EXPECT_EQ(sensor->value().to_long(), 13);
  variant v;
  EXPECT_TRUE(sensor->Evaluate(v, "self.Name"));
  EXPECT_EQ(v.to_long(), 9);
  EXPECT_EQ(basic.items.back(), item);
  sensor->SetSecond(5);
  EXPECT_EQ(sensor->GetSecond(), 5);
  EXPECT_EQ(sensor->GetThird(), 3);
  const int back_before = info_of(*g_Data_grid_sensor_Cache).returned;
  delete sensor;
  EXPECT_EQ(info_of(*g_Data_grid_sensor_Cache).returned, back_before + 1);
  viz_sensor_controller.set_evaluator(before);
}

}  // namespace
