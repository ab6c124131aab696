// Items committed to the database travel as the store's own bytes of one item;
// these cases apply them to a second store as another session would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/database/database_store.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/store_test_support.h"

namespace kernel::database {
namespace {

// Both stores define the same types, because a change can be applied only where its item's type is
// known. Items are created in `mine` alone, so whatever `theirs` holds has come through
// apply_item_changes.
struct Two_stores : ::testing::Test {
  qStore mine, theirs;
  void SetUp() override {
    test_support::define_thing_types(mine, 0);
    test_support::define_thing_types(theirs, 0);
  }
  qItem& thing(qStore& store, const std::string& name) {
    qItem* item = store.create_item(*store.GetEntityType("Thing"), name);
    EXPECT_NE(item, nullptr);
    return *item;
  }
  // Packs the item's present state, name and values together, as a change that is not a deletion.
  // The second field stays 1 even when an item is sent again after an edit, so these cases do not
  // depend on it growing.
  static Item_change change_of(const qItem& item) {
    return {item.GetId().number, 1, false, encode_item(item)};
  }
};

TEST_F(Two_stores, EveryKindOfValueArrivesUnchanged) {
  qItem& a = thing(mine, "a");
  qItem& b = thing(mine, std::string("it's; \"odd\"") + std::string(10000, 'x'));
  mine.set_property(a, "Count", Property_value(std::int32_t{-7}));
  mine.set_property(a, "Weight", Property_value(2.5));
  mine.set_property(a, "Label", Property_value(std::string("'; DROP TABLE kv_item; --")));
  mine.set_property(a, "When", Property_value(q_date{45000.25}));
  // The zero bytes inside and at the end would be lost if the value were handled as
  // zero-terminated text.
  mine.set_property(a, "Blob", Property_value(q_binary{{0, 1, 255, 0}}));
  mine.set_property(a, "Next", Property_value(b.GetId()));
  // `a` lists itself too, so a reference to the very item being applied has to resolve as well.
  mine.set_property(a, "Parts", Property_value(q_elements({b.GetId(), a.GetId()})));

  std::string error;
  // `a` refers to `b`, which comes after it: references resolve once every item exists
  ASSERT_TRUE(apply_item_changes(theirs, {change_of(a), change_of(b)}, error)) << error;
  qItem* copy = theirs.find_item(a.GetId());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), "a");
  // Comparing by position works because both stores define the type alike; the references match
  // only if items keep their ids in the second store.
  for (std::size_t i = 0; i < a.property_count(); ++i)
    EXPECT_TRUE(copy->raw_property(i) == a.raw_property(i)) << a.GetType().property(i).name;
  ASSERT_NE(theirs.find_item(b.GetId()), nullptr);
  EXPECT_EQ(theirs.find_item(b.GetId())->GetName(), b.GetName());
}

TEST_F(Two_stores, LaterChangesRenameUpdateAndDelete) {
  qItem& a = thing(mine, "a");
  std::string error;
  ASSERT_TRUE(apply_item_changes(theirs, {change_of(a)}, error)) << error;
  mine.rename_item(a, "renamed");
  mine.set_property(a, "Count", Property_value(std::int32_t{3}));
  ASSERT_TRUE(apply_item_changes(theirs, {change_of(a)}, error)) << error;
  qItem* copy = theirs.find_item(a.GetId());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), "renamed");
  EXPECT_EQ(copy->get_property_i32("Count"), 3);
  // A deletion carries no body: the item's number and the true flag are enough.
  ASSERT_TRUE(apply_item_changes(theirs, {{a.GetId().number, 2, true, {}}}, error)) << error;
  EXPECT_EQ(theirs.find_item(a.GetId()), nullptr);
}

TEST_F(Two_stores, ChangesThatDoNotFitAreRefusedWithTheirItem) {
  qItem& a = thing(mine, "a");
  Item_change damaged = change_of(a);
  damaged.body.resize(damaged.body.size() / 2);
  qStore bare;  // knows no "Thing"
  struct Case {
    qStore* store;
    Item_change change;
    std::string words;
  };
  std::vector<Case> cases;
  // Each case has a single reason to fail: `theirs` knows the type but gets half a body, while
  // `bare` gets a whole body of an unknown type.
  cases.push_back({&theirs, damaged, "damaged"});
  cases.push_back({&bare, change_of(a), "type the project does not know: Thing"});
  for (Case& c : cases) {
    std::string error;
    EXPECT_FALSE(apply_item_changes(*c.store, {c.change}, error));
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
    EXPECT_NE(error.find(std::to_string(a.GetId().number)), std::string::npos) << error;
    // A refused change must not leave a half-made item behind.
    EXPECT_EQ(c.store->find_item(a.GetId()), nullptr);
  }
}

}  // namespace
}  // namespace kernel::database
