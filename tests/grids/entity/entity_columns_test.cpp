#include <gtest/gtest.h>

#include "grids/entity/entity_factory_column.h"
#include "grids/entity/entity_pools.h"
#include "grids/entity/grid_settings_remote.h"
#include "grids/entity/row_sensor_cache.h"

namespace {

CEntityFactoryColumn named(const std::string& name, std::uint32_t flags = 0, std::string expression = "self") {
  return CEntityFactoryColumn(name, 2, 0, flags, std::move(expression), "", "", 0);
}

TEST(Entity_column_table, NamesBecomeUniqueIdentifiers) {
  struct Case {
    std::vector<std::string> put;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {{"a b", "a_b"}, {"a_b", "a_b_1"}},
      {{"x", "x", "x"}, {"x", "x_1", "x_2"}},
      {{"x_1", "x", "x"}, {"x_1", "x", "x_2"}},
      {{"#-1", "?"}, {"__1", "_"}},
  };
  for (const Case& c : cases) {
    Entity_column_table t;
    for (const std::string& n : c.put) t.put(named(n));
    ASSERT_EQ(t.size(), static_cast<int>(c.names.size()));
    for (int i = 0; i < t.size(); ++i) {
      EXPECT_EQ(t.at(i)->Name, c.names[static_cast<std::size_t>(i)]);
      EXPECT_EQ(t.find(c.names[static_cast<std::size_t>(i)]), i);
    }
  }
}

TEST(Entity_column_table, ReplaceRemoveAndNameMap) {
  Entity_column_table t;
  t.put(named("a"));
  t.put(named("b"));
  t.put(named("c"));
  EXPECT_EQ(t.put(named("a"), 1), 1);  // b leaves the map first: "a" is taken by column 0
  EXPECT_EQ(t.at(1)->Name, "a_1");
  EXPECT_EQ(t.find("b"), -1);
  t.remove(0);
  EXPECT_EQ(t.find("a_1"), 0);
  EXPECT_EQ(t.find("c"), 1);
  EXPECT_EQ(t.find("a"), -1);
  t.remove(7);  // outside: nothing
  EXPECT_EQ(t.size(), 2);
  EXPECT_EQ(t.at(5), nullptr);
  EXPECT_EQ(t.put(named("far"), 4), 4);  // beyond the end: the table grows
  EXPECT_EQ(t.size(), 5);
  EXPECT_EQ(t.find("far"), 4);
}

TEST(Entity_column_table, GeneratedColumnsAndPresets) {
  Entity_column_table t;
  CEntityFactoryColumn a("A", 2, 110, entity_column_flag::generated, "self.Name", "", "", 31);
  CEntityFactoryColumn b("B", 2, 110, 0, "self.Name", "", "", 32);
  CEntityFactoryColumn c("C", 2, 120, entity_column_flag::generated, "self.Name", "", "", 33);
  t.put(a);
  t.put(b);
  t.put(c);
  EXPECT_EQ(t.find_generated(110, "self.Name"), 0);  // b is no generated column
  EXPECT_EQ(t.find_generated(0, "self.Name"), 2);    // any type: the last
  EXPECT_EQ(t.find_generated(110, "self.Code"), -1);
  EXPECT_EQ(t.position_to_preset(1), 32);
  EXPECT_EQ(t.preset_to_position(33), 2);
  EXPECT_EQ(t.preset_to_position(99), -1);
  t.remove_of_type(110, entity_column_flag::generated);  // B has no flag in the mask and stays
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(t.find("B"), 0);
  EXPECT_EQ(t.find("C"), 1);
  t.set_header_expression(2, 1, "\"sum\"");
  ASSERT_NE(t.header_expression(2, 1), nullptr);
  EXPECT_EQ(*t.header_expression(2, 1), "\"sum\"");
  EXPECT_EQ(t.header_expression(1, 2), nullptr);
  // the mask 0xFFFF takes the type's columns whatever their flags, B among them
  t.remove_of_type(110, 0xFFFF);
  ASSERT_EQ(t.size(), 1);
  EXPECT_EQ(t.find("C"), 0);
  EXPECT_EQ(t.find("B"), -1);
  // an empty header expression removes the entry
  t.set_header_expression(2, 1, "");
  EXPECT_EQ(t.header_expression(2, 1), nullptr);
}

TEST(Entity_column_table, AMovedColumnTakesItsHeaderExpressionsAndItsName) {
  struct Case {
    int from, to;
    std::string order;  // the names after the move
    int answer;
  };
  const Case cases[] = {
      {3, 1, "adbc", 1}, {0, 2, "bcad", 2}, {1, 1, "abcd", 1}, {2, 9, "abdc", 3}, {4, 0, "abcd", -1},
  };
  for (const Case& c : cases) {
    Entity_column_table t;
    for (const char* n : {"a", "b", "c", "d"}) t.put(named(n));
    for (int col = 0; col < 4; ++col) t.set_header_expression(col, 1, std::string(1, static_cast<char>('a' + col)));
    EXPECT_EQ(t.move(c.from, c.to), c.answer) << c.from << "->" << c.to;
    std::string order;
    for (int i = 0; i < t.size(); ++i) {
      order += t.at(i)->Name;
      EXPECT_EQ(t.find(t.at(i)->Name), i) << c.from << "->" << c.to;
      const std::string* header = t.header_expression(i, 1);
      ASSERT_NE(header, nullptr);
      EXPECT_EQ(*header, t.at(i)->Name) << "the header cell follows its column";
    }
    EXPECT_EQ(order, c.order) << c.from << "->" << c.to;
  }
}

TEST(Row_sensor_cache, TrimKeepsTheRowsAroundTheLastOne) {
  Row_sensor_cache centred;
  for (int r = 0; r < 101; ++r) centred.create(r * 10, nullptr, "1");  // rows 0..1000, last 1000
  EXPECT_EQ(centred.size(), 101u);
  centred.create(500, nullptr, "1");  // trims around 1000: 980..1000 stay, then 500 joins
  EXPECT_EQ(centred.size(), 4u);
  EXPECT_NE(centred.find(990), nullptr);
  EXPECT_EQ(centred.find(970), nullptr);
  EXPECT_NE(centred.find(500), nullptr);
  EXPECT_EQ(centred.last_row(), 500);

  Row_sensor_cache few;
  for (int r : {1, 2, 3}) few.create(r, nullptr, "1");
  few.create(900, nullptr, "1");
  few.trim(true);  // forced: rows far from 900 go, 900 stays
  EXPECT_EQ(few.size(), 1u);
  EXPECT_NE(few.find(900), nullptr);

  Row_sensor_cache shifted;
  for (int r : {1, 5, 9}) shifted.create(r, nullptr, "1");
  shifted.shift(5, 2);
  EXPECT_NE(shifted.find(1), nullptr);
  EXPECT_NE(shifted.find(7), nullptr);
  EXPECT_NE(shifted.find(11), nullptr);
  EXPECT_EQ(shifted.find(5), nullptr);
}

TEST(Row_sensor_pool, ASecondReturnIsRefusedAndNoObjectIsHandedOutTwice) {
  Row_sensor_pool& pool = Row_sensor_pool::instance();
  const std::size_t before = pool.in_use();
  const std::size_t refused = pool.refused_returns();
  CEIFCacheObject* a = pool.take();
  EXPECT_EQ(pool.in_use(), before + 1);
  EXPECT_TRUE(pool.give_back(a));
  EXPECT_FALSE(pool.give_back(a));  // the double return
  EXPECT_EQ(pool.refused_returns(), refused + 1);
  EXPECT_EQ(pool.in_use(), before);
  CEIFCacheObject* b = pool.take();
  CEIFCacheObject* c = pool.take();
  EXPECT_NE(b, c);
  CEIFCacheObject stranger;
  EXPECT_FALSE(pool.give_back(&stranger));  // none of the pool's
  pool.give_back(b);
  pool.give_back(c);
  EXPECT_EQ(pool.in_use(), before);
}

// The row sensors' pool hands out the object returned longest ago first and
// reports itself to the cache register.
TEST(Row_sensor_pool, ReturnedObjectsComeBackFirstInFirstOutAndThePoolReportsItsMemory) {
  Row_sensor_pool& pool = Row_sensor_pool::instance();
  CEIFCacheObject* a = pool.take();
  CEIFCacheObject* b = pool.take();
  ASSERT_TRUE(pool.give_back(a));
  ASSERT_TRUE(pool.give_back(b));
  // the free objects of the block come before the two returned last
  std::vector<CEIFCacheObject*> taken;
  while (taken.empty() || (taken.back() != a && taken.size() <= Row_sensor_pool::block_size)) taken.push_back(pool.take());
  EXPECT_EQ(taken.back(), a);
  CEIFCacheObject* next = pool.take();
  EXPECT_EQ(next, b) << "then the one returned after it";
  taken.push_back(next);
  EXPECT_TRUE(CreateCacheManager()->is_registered(&pool));
  SCacheMemoryInfo info;
  pool.GetMemoryInfo(info);
  EXPECT_EQ(info.name, "CEIFCacheObject");
  EXPECT_EQ(info.per_block, 1000);
  EXPECT_GE(info.peak, static_cast<std::int32_t>(taken.size()));
  EXPECT_EQ(info.handed_out - info.returned, static_cast<std::int32_t>(pool.in_use()));
  EXPECT_EQ(info.bytes, static_cast<std::size_t>(info.blocks) * 1000 * sizeof(CEIFCacheObject));
  for (CEIFCacheObject* o : taken) pool.give_back(o);
}

// A pool of 500: the 500th object fills the first block, the 501st makes a
// second; memory comes back first in, first out, and a second release is
// refused and reported.
TEST(Entity_object_pool, ObjectsComeFromBlocksOf500AndASecondReleaseIsReported) {
  Entity_object_pool pool("Test_object", 24, 500);
  EXPECT_TRUE(CreateCacheManager()->is_registered(&pool));
  std::vector<void*> out;
  for (int i = 0; i < 500; ++i) out.push_back(pool.GetNew());
  EXPECT_EQ(pool.capacity(), 500);
  out.push_back(pool.GetNew());
  EXPECT_EQ(pool.capacity(), 1000);
  SCacheMemoryInfo info;
  pool.GetMemoryInfo(info);
  EXPECT_EQ(info.name, "Test_object");
  EXPECT_EQ(info.blocks, 2);
  EXPECT_EQ(info.per_block, 500);
  EXPECT_EQ(info.peak, 501);
  EXPECT_EQ(info.bytes, 2u * 500u * 24u);
  EXPECT_STREQ(pool.status(), Entity_object_pool::no_errors);
  ASSERT_TRUE(pool.Free(out[3]));
  EXPECT_FALSE(pool.Free(out[3])) << "released twice";
  EXPECT_STREQ(pool.status(), Entity_object_pool::over_release);
  int stranger = 0;
  EXPECT_FALSE(pool.Free(&stranger));
  EXPECT_EQ(pool.in_use(), 500);
  // the peak is what was held at once, not how much was asked
  pool.GetMemoryInfo(info);
  EXPECT_EQ(info.peak, 501);
  EXPECT_EQ(info.returned, 1);
  // first in, first out: the second block's free slots before the one returned
  void* next = pool.GetNew();
  EXPECT_NE(next, out[3]);
  out.push_back(next);
  pool.DeleteCache();
  EXPECT_EQ(pool.GetNew(), nullptr) << "a deleted pool hands out nothing";
  for (void* p : out)
    if (p != out[3]) pool.Free(p);
}


}  // namespace
