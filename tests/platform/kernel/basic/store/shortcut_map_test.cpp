/*
 * Checks that a map from a virtual key and modifier bits to a statement follows the sysShortcut
 * items of a store. The fixture declares that type and a base layer, add() puts items into a
 * layer, and statement() asks the map and turns a null answer into "(none)". The map is handed the
 * store with every lookup, so the same map is asked again after edits to see that it drops what it
 * read before.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/basic/store/shortcut_map.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"

using namespace kernel;

namespace {

// Bits that are combined with |: ctrl | shift is 6. The three together make 7, so 8 lies outside
// them.
constexpr int alt = 1, ctrl = 2, shift = 4;

class Shortcut_keys : public ::testing::Test {
protected:
  void SetUp() override {
    auto* type = store.resources().add_type(78, "sysShortcut", "", 0);
    type->add_property({"VirtualKey", Property_kind::i32, {}, "", 0});
    type->add_property({"Modifiers", Property_kind::i32, {}, "", 0});
    type->add_property({"Statement", Property_kind::string, {}, "", 0});
    Store_layer base;
    base.name = "base.vsr";
    base_layer = store.add_layer(base);
  }
  qItem* add(int key, int modifiers, const std::string& statement, std::uint32_t layer = 0) {
    qItem* item = store.create_item(*store.GetEntityType("sysShortcut"), {}, layer);
    EXPECT_NE(item, nullptr);
    store.set_property(*item, "VirtualKey", Property_value(std::int32_t{key}));
    store.set_property(*item, "Modifiers", Property_value(std::int32_t{modifiers}));
    store.set_property(*item, "Statement", Property_value(statement));
    return item;
  }
  std::string statement(unsigned key, int modifiers) {
    const std::string* s = keys.find(store, key, modifiers);
    return s ? *s : "(none)";
  }
  qStore store;
  std::uint32_t base_layer = 0;
  Shortcut_map keys;
};

TEST_F(Shortcut_keys, AKeyIsFoundByItsModifiersAndTheProjectsKeyHidesTheRepositorys) {
  add('R', ctrl | shift, "Road.Name = \"R\"", base_layer);
  add('R', ctrl | shift, "Road.Name = \"mine\"");
  add('R', ctrl, "Road.Name = \"plain\"");
  add(0x78, alt, "Beep");  // F9
  add('Q', ctrl, "   ");   // says nothing: no key
  add(0, 0, "Beep");
  add(0x1FF, 0, "Beep");    // no virtual key
  add('S', 8, "Beep");      // no such modifier
  EXPECT_EQ(statement('R', ctrl | shift), "Road.Name = \"mine\"");
  EXPECT_EQ(statement('R', ctrl), "Road.Name = \"plain\"");
  EXPECT_EQ(statement('R', shift), "(none)");
  EXPECT_EQ(statement(0x78, alt), "Beep");
  EXPECT_EQ(statement('Q', ctrl), "(none)");
  // Modifier 8 must not be masked away, which would turn that item into a plain S.
  EXPECT_EQ(statement('S', 0), "(none)");
  // Eight items leave three keys: the two with ctrl | shift and R share one, and the last four
  // give none.
  EXPECT_EQ(keys.size(), 3u);
}

TEST_F(Shortcut_keys, TheKeysAreReadAgainOnceTheStoreChanged) {
  qItem* key = add('K', ctrl, "A");
  EXPECT_EQ(statement('K', ctrl), "A");
  store.set_property(*key, "Statement", Property_value(std::string("B")));
  EXPECT_EQ(statement('K', ctrl), "B");
  // The move from 2 to 3 has to remove the old entry as well as make the new one.
  store.set_property(*key, "Modifiers", Property_value(std::int32_t{ctrl | alt}));
  EXPECT_EQ(statement('K', ctrl), "(none)");
  EXPECT_EQ(statement('K', ctrl | alt), "B");
  store.delete_item(*key);
  EXPECT_EQ(statement('K', ctrl | alt), "(none)");
}

TEST(Shortcut_map_plain, AStoreWithoutTheTypeHasNoKeys) {
  qStore store;
  Shortcut_map keys;
  EXPECT_EQ(keys.find(store, 'R', 2), nullptr);
}

}  // namespace
