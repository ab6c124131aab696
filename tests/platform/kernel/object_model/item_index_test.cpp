// The store's indexes of items: by number (dense and scattered), by name
// ignoring case, and the instances of a type with their positions while items
// are deleted and put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"

using namespace kernel;

namespace {

struct Tasks : ::testing::Test {
  void SetUp() override {
    task = store.resources().add_type(100, "Task", "", 0);
    task->add_property({"Duration", Property_kind::i32, {}, "", 0});
  }
  std::vector<qItem*> instances() const {
    std::vector<qItem*> out;
    const qCollection& all = *task->GetQAllItemCollection();
    for (std::int32_t i = 0; i < all.GetItemsNo(); ++i) out.push_back(all.GetItemAtPos(i));
    return out;
  }
  qStore store;
  qType* task = nullptr;
};

TEST_F(Tasks, ItemsAreFoundByNumberDenseOrScattered) {
  const std::uint32_t numbers[] = {1, 2, 3, 64, 70000, 4000000000u, 99, 100, 4000000001u, 5};
  for (std::uint32_t n : numbers) ASSERT_NE(store.create_item(*task, {}, 0, Item_id{0, n}), nullptr) << n;
  // Numbers given after the scattered ones continue after the highest.
  qItem* next = store.create_item(*task);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetId().number, 4000000002u);
  // Dense numbers that come after scattered ones are still found.
  for (std::uint32_t n = 6; n < 64; ++n) ASSERT_NE(store.create_item(*task, {}, 0, Item_id{0, n}), nullptr) << n;
  for (std::uint32_t n : numbers) {
    qItem* item = store.find_item(Item_id{0, n});
    ASSERT_NE(item, nullptr) << n;
    EXPECT_EQ(item->GetId().number, n);
  }
  EXPECT_EQ(store.create_item(*task, {}, 0, Item_id{0, 70000}), nullptr) << "a number is used once";
  EXPECT_EQ(store.find_item(Item_id{0, 7000}), nullptr);
  EXPECT_EQ(store.find_item(Item_id{0, 4000000003u}), nullptr);

  const std::vector<qItem*> all = store.items_of_layer(0);
  EXPECT_EQ(all.size(), store.item_count(0));
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](qItem* a, qItem* b) { return a->GetId() < b->GetId(); }));

  // Deleting from both parts, then the rest is still there.
  ASSERT_TRUE(store.delete_item(*store.find_item(Item_id{0, 4000000000u})));
  ASSERT_TRUE(store.delete_item(*store.find_item(Item_id{0, 3})));
  EXPECT_EQ(store.find_item(Item_id{0, 4000000000u}), nullptr);
  EXPECT_EQ(store.find_item(Item_id{0, 3}), nullptr);
  EXPECT_NE(store.find_item(Item_id{0, 4000000001u}), nullptr);
  EXPECT_NE(store.find_item(Item_id{0, 2}), nullptr);
  EXPECT_EQ(store.items_of_layer(0).size(), all.size() - 2);
}

TEST_F(Tasks, NamesIgnoreCaseAndFollowRenamesDeletesAndRestores) {
  // Enough names that the table grows and deleting moves entries back.
  std::vector<qItem*> items;
  std::vector<qItem_ptr> held;  // deleted items stay valid for restore_item
  for (int i = 0; i < 600; ++i) {
    items.push_back(store.create_item(*task, "Task" + std::to_string(i)));
    held.emplace_back(items.back());
  }
  for (int i = 0; i < 600; i += 3) ASSERT_TRUE(store.delete_item(*items[static_cast<std::size_t>(i)]));
  for (int i = 1; i < 600; i += 3)
    ASSERT_TRUE(store.rename_item(*items[static_cast<std::size_t>(i)], "r" + std::to_string(i)));
  for (int i = 0; i < 600; ++i) {
    const std::string name = "TASK" + std::to_string(i);
    qItem* found = store.GetQItem(name);
    if (i % 3 == 2) {
      EXPECT_EQ(found, items[static_cast<std::size_t>(i)]) << name;
    } else {
      EXPECT_EQ(found, nullptr) << name;
    }
    if (i % 3 == 1) {
      EXPECT_EQ(store.GetQItem("R" + std::to_string(i)), items[static_cast<std::size_t>(i)]);
    }
  }
  EXPECT_EQ(store.create_item(*task, "task2"), nullptr) << "names ignore case";
  EXPECT_FALSE(store.rename_item(*items[2], "R1"));
  // A deleted item's name is free; it cannot come back while another has it.
  qItem_ptr gone(items[0]);
  qItem* taker = store.create_item(*task, "task0");
  ASSERT_NE(taker, nullptr);
  EXPECT_FALSE(store.restore_item(gone));
  ASSERT_TRUE(store.delete_item(*taker));
  EXPECT_TRUE(store.restore_item(gone));
  EXPECT_EQ(store.GetQItem("Task0"), gone.get());
}

// Instances keep creation order; removing and putting items back at their
// places, in any order the undo history can give, keeps every position exact.
TEST_F(Tasks, InstancePositionsStayExactThroughDeletesAndRestores) {
  struct Case {
    const char* what;
    std::vector<std::size_t> removed;  // positions in the original order, deleted in this order
  };
  const Case cases[] = {
      {"first", {0}},
      {"last", {99}},
      {"middle", {50}},
      {"every other", {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
      {"from the end", {99, 98, 97, 10, 5}},
      {"all",
       [] {
         std::vector<std::size_t> v(100);
         for (std::size_t i = 0; i < v.size(); ++i) v[i] = (i * 37) % 100;
         return v;
       }()},
  };
  std::vector<qItem_ptr> items;
  for (int i = 0; i < 100; ++i) items.emplace_back(store.create_item(*task));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<qItem*> model = instances();
    std::vector<std::pair<qItem_ptr, std::int32_t>> history;
    for (std::size_t p : c.removed) {
      qItem* item = items[p].get();
      const std::int32_t at = task->GetQAllItemCollection()->GetItemPos(*item);
      ASSERT_GE(at, 0);
      ASSERT_TRUE(store.delete_item(*item));
      history.emplace_back(items[p], at);
      model.erase(model.begin() + at);
      ASSERT_EQ(instances(), model);
      for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(task->GetQAllItemCollection()->GetItemPos(*model[i]), static_cast<std::int32_t>(i));
      EXPECT_EQ(task->GetQAllItemCollection()->GetItemPos(*item), -1);
    }
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
      ASSERT_TRUE(store.restore_item(it->first, it->second));
      model.insert(model.begin() + it->second, it->first.get());
      ASSERT_EQ(instances(), model);
    }
    EXPECT_EQ(task->GetQAllItemCollection()->GetItemAtPos(static_cast<std::int32_t>(model.size())), nullptr);
  }
}

// Put back at other places than they left (a paste, a hand-made history): the
// list still answers what a plain vector would.
TEST_F(Tasks, InstancesPutBackAnywhereMatchAPlainList) {
  std::vector<qItem_ptr> items;
  for (int i = 0; i < 60; ++i) items.emplace_back(store.create_item(*task));
  std::vector<qItem*> model = instances();
  std::vector<qItem_ptr> out;
  std::mt19937 random(7);
  for (int step = 0; step < 400; ++step) {
    if (!model.empty() && (out.empty() || random() % 2)) {
      const std::size_t at = random() % model.size();
      out.emplace_back(model[at]);
      ASSERT_TRUE(store.delete_item(*model[at]));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      const std::size_t pick = random() % out.size();
      const std::size_t at = random() % (model.size() + 1);
      ASSERT_TRUE(store.restore_item(out[pick], static_cast<std::int32_t>(at)));
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), out[pick].get());
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    ASSERT_EQ(instances(), model) << "step " << step;
  }
  for (std::size_t i = 0; i < model.size(); ++i)
    ASSERT_EQ(task->GetQAllItemCollection()->GetItemPos(*model[i]), static_cast<std::int32_t>(i));
}

}  // namespace

// Loaded items are named in one pass at the end of the load, by the hashes
// taken as each item came in: every name is found in any case, unnamed items
// stay out, and a name used twice (in any case) is answered.
TEST_F(Tasks, LoadedNamesAreIndexedInOnePassAndATakenNameIsAnswered) {
  ASSERT_NE(store.create_item(*task, "Before", 0), nullptr);  // the table is not empty when the load begins
  auto load = [&](std::uint32_t number, std::string name) {
    qItem* item = store.start_loaded_item(*task, std::move(name), 0, number, 0);
    EXPECT_NE(item, nullptr);
    if (!item) return false;
    qStore::loaded_values(*item)[0] = Property_value(std::int32_t{1});
    return store.add_loaded_item(item);
  };
  const std::uint32_t count = 5000;
  store.reserve_items(0, count);
  for (std::uint32_t n = 10; n < 10 + count; ++n)
    ASSERT_TRUE(load(n, n % 7 == 0 ? std::string() : "Item_" + std::to_string(n) + "_with_a_long_name"));
  ASSERT_TRUE(store.index_loaded_names(0));
  for (std::uint32_t n = 10; n < 10 + count; ++n) {
    if (n % 7 == 0) continue;
    qItem* found = store.find_named_item(0, "ITEM_" + std::to_string(n) + "_WITH_A_LONG_NAME");
    ASSERT_NE(found, nullptr) << n;
    EXPECT_EQ(found->GetId().number, n);
  }
  EXPECT_NE(store.find_named_item(0, "before"), nullptr);

  const struct {
    const char* what;
    const char* name;
  } taken[] = {{"a loaded name in another case", "item_11_WITH_a_long_name"}, {"a created item's name", "BEFORE"}};
  std::uint32_t number = 20000;
  for (const auto& c : taken) {
    ASSERT_TRUE(load(number, "Fresh" + std::to_string(number))) << c.what;
    ASSERT_TRUE(load(number + 1, c.name)) << c.what;
    std::string twice;
    EXPECT_FALSE(store.index_loaded_names(0, &twice)) << c.what;
    EXPECT_EQ(twice, c.name) << c.what;
    number += 2;
  }
}
