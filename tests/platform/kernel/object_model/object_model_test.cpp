/*
 * Checks a store of typed items: finding them by path and name, setting values with their kinds
 * checked, deleting and restoring, and the hooks that watch or refuse changes. Most tests start
 * from a fixture that fills a new store with a settings item, which refers to two colours through
 * a collection and to one more item through a single reference. Tests of deletion follow those
 * links, since removing an item must also clear what points at it. The hooks are local objects
 * handed to the store by pointer, so they are taken off again before the test ends. Script items
 * and type members are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/kernel/object_model/c_item.h"
#include "platform/kernel/object_model/q_store.h"

using namespace kernel;

namespace {

// A small planning model: settings with colours, activities with a calendar.
class Model : public ::testing::Test {
protected:
  // Order matters: a type needs its parent to exist, and a reference is refused unless its target
  // is in the store, so the colours and props come before the values of root.
  void SetUp() override {
    auto& r = store.resources();
    color = r.add_type(30, "sysColor", "", 0);
    color->add_property({"Name", Property_kind::string, {}, "", 0});
    app = r.add_type(33, "sysApplicationProps", "", 0);
    app->add_property({"ApplicationName", Property_kind::string, {}, "", 0});
    settings = r.add_type(34, "sysSettings", "", 0);
    settings->add_property({"Colors", Property_kind::collection, {}, "sysColor", 0});
    settings->add_property({"ApplicationProps", Property_kind::item_ref, {}, "sysApplicationProps", 0});
    base = r.add_type(1, "sysEntity", "", 0);
    base->add_property({"Description", Property_kind::string, {}, "", 0});
    activity = r.add_type(200, "Activity", "sysEntity", 0);
    // Inherited properties are numbered first, so Duration has index 1 behind Description at 0.
    // Its default of 1.0 is what a new activity reads before anything is set.
    activity->add_property({"Duration", Property_kind::number, Property_value(1.0), "", 0});
    activity->add_method({"OnGotoItem", "sys_OnGotoItem", "KavraNavigation"});

    red = store.create_item(*color, "Red");
    store.set_property(*red, "Name", Property_value("Red"));
    blue = store.create_item(*color, "Blue");
    props = store.create_item(*app, "ApplicationProps");
    store.set_property(*props, "ApplicationName", Property_value("Kavra 10.1"));
    root = store.create_item(*settings, "Settings");
    // The collection holds ids, not pointers. Red is at 0 and blue at 1, and later tests count on
    // these positions.
    store.set_property(*root, "Colors", Property_value(q_elements{{red->GetId(), blue->GetId()}}));
    store.set_property(*root, "ApplicationProps", Property_value(props->GetId()));
  }

  qStore store;
  qType *color, *app, *settings, *base, *activity;
  // Plain pointers that do not keep an item alive: a test that uses an item after deleting it must
  // hold a qItem_ptr first.
  qItem *red, *blue, *props, *root;
};

// Turns each change into one line of text, so a test can compare the whole sequence, order
// included. The store outlives a recorder made in a test body, so the test has to unset it before
// returning.
struct Recorder : iStore_change_listener, iStore_read_observer {
  std::vector<std::string> log;
  void on_item_created(qItem& i) override { log.push_back("created " + i.GetDisplayText()); }
  void on_item_deleted(qItem& i) override { log.push_back("deleted " + i.GetDisplayText()); }
  // The property comes as an index, which only the item's own type can turn into a name; the old
  // value stands before the arrow.
  void on_property_changed(qItem& i, std::size_t p, const Property_value& o, const Property_value& n) override {
    log.push_back("set " + i.GetDisplayText() + "." + i.GetType().property(p).name + " " + to_display_text(o) + " -> " +
                  to_display_text(n));
  }
  void on_collection_changed(qCollection& c, const Collection_change& ch) override {
    // The kind is logged as its plain number; in the test of the listener a move shows as 3 and a
    // removal as 2.
    log.push_back("collection " + c.owner()->GetDisplayText() + " kind " + std::to_string(int(ch.kind)) + " at " +
                  std::to_string(ch.position) + " n " + std::to_string(ch.count));
  }
  // Reads are counted apart from the log, so they cannot disturb the expected list of changes.
  void on_property_read(const qItem& i, std::size_t p) override { ++reads; }
  int reads = 0;
};

}  // namespace

TEST_F(Model, PathLookupFollowsReferencesAndCollectionsIgnoringCase) {
  // Three steps: the item by its name, the reference followed to the props item, then the value of
  // its string property.
  auto r = store.find_by_path("settings.ApplicationProps.ApplicationName");
  ASSERT_TRUE(r.found) << r.error;
  EXPECT_EQ(r.value, Property_value("Kavra 10.1"));

  r = store.find_by_path("Settings.Colors");
  ASSERT_TRUE(r.found);
  ASSERT_NE(r.collection, nullptr);
  EXPECT_EQ(r.collection->GetItemsNo(), 2);
  EXPECT_EQ(r.collection->GetItemAtPos(1), blue);

  // After a collection the next name picks an element by the element's name, here red at 0, and
  // the path goes on from that item.
  r = store.find_by_path("Settings.Colors.red.Name");
  ASSERT_TRUE(r.found) << r.error;
  EXPECT_EQ(r.value, Property_value("Red"));

  // A path that ends on a reference answers the item referred to.
  r = store.find_by_path("settings.applicationprops");
  EXPECT_EQ(r.item, props);
}

TEST_F(Model, PathLookupReportsWhatIsMissing) {
  struct Case {
    const char* path;
    const char* error_part;
  };
  // Each path fails at another step: the first item, a property, an element, an empty part between
  // two dots, and a step taken from a string. Only a part of each message is compared, so the
  // wording around it may change.
  for (auto c : {Case{"Nothing.Colors", "no item named"}, Case{"Settings.Colours", "no property \"Colours\""},
                 Case{"Settings.Colors.Green", "no element named"}, Case{"Settings..Colors", "empty name"},
                 Case{"Settings.ApplicationProps.ApplicationName.More", "not an item"}}) {
    auto r = store.find_by_path(c.path);
    EXPECT_FALSE(r.found) << c.path;
    EXPECT_NE(r.error.find(c.error_part), std::string::npos) << c.path << ": " << r.error;
  }
}

TEST_F(Model, TypesInheritPropertiesSymbolsAndMethods) {
  EXPECT_EQ(activity->get_property_index("description"), 0);
  EXPECT_EQ(activity->get_property_index("Duration"), 1);
  EXPECT_TRUE(activity->IsKindOf(*base));
  EXPECT_FALSE(base->IsKindOf(*activity));
  const Symbol_info* s = activity->get_symbol_info("Description");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kind, Symbol_kind::property);
  EXPECT_EQ(s->get_qtype_id(), 1);  // the type that declares it
  // The type is found in the store's name space in any case, and its members are then looked up in
  // the type's own local one.
  const Symbol_info* t = store.resources().name_space().find_symbol("ACTIVITY");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->local_namespace()->find_symbol("OnGotoItem")->kind, Symbol_kind::method);
  EXPECT_EQ(activity->find_method("ongotoitem")->procedure, "sys_OnGotoItem");
  // A derived type cannot declare a property that it already inherits, even with other capitals.
  EXPECT_FALSE(activity->add_property({"description", Property_kind::i32, {}, "", 0}));
  EXPECT_EQ(store.resources().find_type(200), activity);
  // An id is used once and so is a name in any case; an unknown parent also refuses the type, and
  // the reason then names that parent.
  EXPECT_EQ(store.resources().add_type(200, "Other", "", 0), nullptr);
  EXPECT_EQ(store.resources().add_type(201, "activity", "", 0), nullptr);
  std::string why;
  EXPECT_EQ(store.resources().add_type(202, "Orphan", "NoSuchParent", 0, &why), nullptr);
  EXPECT_NE(why.find("NoSuchParent"), std::string::npos);
}

TEST_F(Model, SetPropertyRefusesWrongKindsAndTargets) {
  qItem* a = store.create_item(*activity);
  EXPECT_EQ(a->get_property_num("Duration"), 1.0);  // the declared default
  // A refused kind is not converted: the property is a number and a text is turned away.
  EXPECT_FALSE(store.set_property(*a, "Duration", Property_value("three")));
  EXPECT_FALSE(store.set_property(*root, "ApplicationProps", Property_value(red->GetId())));  // not sysApplicationProps
  EXPECT_FALSE(store.set_property(*root, "ApplicationProps", Property_value(Item_id{0, 999})));  // dangling
  // An empty id is refused as an element of a collection, while the next line shows that it is the
  // proper way to clear a single reference.
  EXPECT_FALSE(store.set_property(*root, "Colors", Property_value(q_elements{{Item_id{}}})));
  EXPECT_TRUE(store.set_property(*root, "ApplicationProps", Property_value(Item_id{})));
  EXPECT_EQ(root->get_property_item("ApplicationProps"), nullptr);
}

TEST_F(Model, EveryChangeReachesTheListenerWithPriorValues) {
  Recorder rec;
  // Set after the fixture has filled the store, so the log begins with A1.
  store.set_change_listener(&rec);
  qItem* a = store.create_item(*activity, "A1");
  store.set_property(*a, "Duration", Property_value(5.0));
  qCollection* colors = root->get_collection("Colors");
  // The order goes from red, blue to blue, red. That is why deleting red below reports a removal
  // at 1 and not at 0.
  colors->move(0, 1);
  // Deleting an item clears the references to it first, each reported.
  store.delete_item(*red);
  std::vector<std::string> expected = {"created A1", "set A1.Duration 1 -> 5", "collection Settings kind 3 at 0 n 1",
                                       "collection Settings kind 2 at 1 n 1", "deleted Red"};
  EXPECT_EQ(rec.log, expected);
  EXPECT_EQ(colors->GetItemsNo(), 1);
  EXPECT_EQ(store.GetQItem("red"), nullptr);
  store.set_change_listener(nullptr);
}

TEST_F(Model, DeletedItemComesBackWithItsIdAndValues) {
  // This pointer keeps the deleted item valid; without it there would be nothing left to hand to
  // restore_item.
  qItem_ptr keep(red);
  const Item_id id = red->GetId();
  ASSERT_TRUE(store.delete_item(*red));
  EXPECT_TRUE(keep->is_deleted());
  EXPECT_EQ(store.find_item(id), nullptr);
  ASSERT_TRUE(store.restore_item(keep));
  // Coming back means being found again by id and by name, with the values the item had when it
  // was deleted.
  EXPECT_EQ(store.find_item(id), keep.get());
  EXPECT_EQ(store.GetQItem("Red"), keep.get());
  EXPECT_EQ(keep->get_property_str("Name"), "Red");
  EXPECT_FALSE(store.restore_item(keep));  // already back
}

TEST_F(Model, ReadObserverSeesPropertyReads) {
  Recorder rec;
  store.set_read_observer(&rec);
  (void)props->get_property_str("ApplicationName");
  (void)props->raw_property(0);
  // Two reads but one notice: raw_property goes past the observer.
  EXPECT_EQ(rec.reads, 1);
  store.set_read_observer(nullptr);
}

TEST_F(Model, TypeInstanceCollectionListsAndDeletesItems) {
  qCollection* all = color->GetQAllItemCollection();
  EXPECT_EQ(all->GetItemsNo(), 2);
  EXPECT_EQ(all->GetItemPos(*blue), 1);
  // Blue is already among the instances, so it cannot be appended a second time.
  EXPECT_FALSE(all->append(*blue));
  // On the list of a type's instances this deletes the item itself, red at 0, and so its reference
  // in Colors goes as well.
  ASSERT_TRUE(all->Delete(0));
  EXPECT_EQ(all->GetItemsNo(), 1);
  EXPECT_EQ(root->get_collection("Colors")->GetItemsNo(), 1);  // the reference went too
  // The new item takes the element type declared for the collection, sysColor, and is placed last:
  // blue is at 0, Green at 1.
  qItem* made = root->get_collection("Colors")->CreateNewElement("Green");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(&made->GetType(), color);
  EXPECT_EQ(root->get_collection("Colors")->GetLastItemPos(), 1);
}

TEST_F(Model, ReadOnlyLayersRefuseChanges) {
  Store_layer repo;
  repo.name = "Kavra20.vsr";
  auto origin = store.add_layer(repo);
  qItem* shared = store.create_item(*color, "Shared", origin);
  ASSERT_NE(shared, nullptr);
  // Set only after Shared was made, because a read-only layer takes no new items either.
  store.layer(origin).read_only = true;
  EXPECT_FALSE(store.set_property(*shared, "Name", Property_value("x")));
  EXPECT_FALSE(store.delete_item(*shared));
  EXPECT_EQ(store.create_item(*color, "More", origin), nullptr);
  EXPECT_EQ(store.GetQItem("shared"), shared);
  // A document item of the same name hides the repository's.
  qItem* own = store.create_item(*color, "Shared");
  EXPECT_EQ(store.GetQItem("Shared"), own);
}

TEST(ScriptItems, ValuesByNameWithKindsChecked) {
  cType gui("GUI");
  gui.add_property({"Caption", Property_kind::string, {}, "", 0});
  counted_ptr<cItem> item(new cItem(gui));
  Property_value v;
  EXPECT_TRUE(item->set_value("caption", Property_value("Hello")));
  // The refused number must leave the earlier text in place, as the read after it confirms.
  EXPECT_FALSE(item->set_value("Caption", Property_value(std::int32_t{3})));
  ASSERT_TRUE(item->get_value("CAPTION", v));
  EXPECT_EQ(v, Property_value("Hello"));
  EXPECT_FALSE(item->get_value("Missing", v));
}

// A member name of a type: a property (own or inherited) by its index, a
// method by its place among the type's and its bases' methods, a base type's
// name by its distance; anything else, and the type's own name, is no member.
TEST(TypeMembers, LookupTellsKindAndIndexAndAttributeKinds) {
  kernel::qStore store;
  kernel::qType* base = store.resources().add_type(10, "Base", "", 0);
  base->add_property({"Code", kernel::Property_kind::string, kernel::Property_value(std::string()), ""});
  base->add_method({"Show", "sys_Show", ""});
  kernel::qType* task = store.resources().add_type(11, "Task", "Base", 0);
  task->add_property({"Duration", kernel::Property_kind::i32, kernel::Property_value(std::int32_t{0}), ""});
  task->add_property({"Next", kernel::Property_kind::item_ref, kernel::Property_value(kernel::Item_id{}), "Task"});
  task->add_property({"Parts", kernel::Property_kind::collection, kernel::Property_value(kernel::q_elements{}), ""});
  task->add_method({"Plan", "sys_Plan", ""});
  struct Case {
    const char* member;
    bool found;
    long kind, index;
    std::uint32_t attribute_kind;
  };
  // Attributes count from the base type down, so Code is 0 and Duration 1. Methods count the other
  // way, own ones first: Plan is 0 and the inherited Show 1. Base is one step up, hence 1.
  const Case cases[] = {
      {"Code", true, kernel::member_kind::attribute, 0, 3},
      {"duration", true, kernel::member_kind::attribute, 1, 1},
      {"Next", true, kernel::member_kind::attribute, 2, 259},
      {"Parts", true, kernel::member_kind::attribute, 3, 258},
      {"Plan", true, kernel::member_kind::method, 0, 0},
      {"Show", true, kernel::member_kind::method, 1, 0},
      {"Base", true, kernel::member_kind::base_type, 1, 0},
      {"Task", false, -5, -5, 0},
      {"", false, -5, -5, 0},
      {"Nothing", false, -5, -5, 0},
  };
  for (const Case& c : cases) {
    // Neither result can be -5 for a member, so finding it afterwards proves that a failed lookup
    // left both variables untouched.
    long kind = -5, index = -5;
    EXPECT_EQ(task->Lookup(c.member, kind, index), c.found) << c.member;
    EXPECT_EQ(kind, c.kind) << c.member;
    EXPECT_EQ(index, c.index) << c.member;
    // For methods and base types the index does not count attributes, so asking for an attribute
    // kind with it would mean nothing.
    if (c.found && kind == kernel::member_kind::attribute) {
      EXPECT_EQ(task->GetAttributeKind(static_cast<std::size_t>(index)), c.attribute_kind) << c.member;
    }
  }
  // An index past the last attribute answers 0.
  EXPECT_EQ(task->GetAttributeKind(99), 0u);
}

// Pages: the base type's first, then the type's own; an id a base type
// already has is refused.
TEST(TypeMembers, PagesFollowTheBaseTypeAndRefuseAnIdTwice) {
  kernel::qStore store;
  kernel::qType* base = store.resources().add_type(10, "Base", "", 0);
  kernel::qType* task = store.resources().add_type(11, "Task", "Base", 0);
  auto page = [](std::int32_t id, const char* name) {
    kernel::SUserPageInfo info;
    info.page_id = id;
    info.name = name;
    return info;
  };
  // The derived type gets its page first and the base type second, yet the inherited page must
  // come first in the list.
  EXPECT_TRUE(task->add_page(page(2, "Own")));
  EXPECT_TRUE(base->add_page(page(1, "Inherited")));  // after the derived type was made
  // Page 1 is refused because the base type has it, page 2 because the type itself does; the count
  // stays at two.
  EXPECT_FALSE(task->add_page(page(1, "Again")));
  EXPECT_FALSE(task->add_page(page(2, "Again")));
  ASSERT_EQ(task->GetPagesCount(), 2);
  EXPECT_EQ(task->GetPageInfoFromPos(0)->name, "Inherited");
  EXPECT_EQ(task->GetPageInfoFromPos(1)->name, "Own");
  EXPECT_EQ(task->GetPageInfoFromPos(2), nullptr);
  EXPECT_EQ(task->GetPageInfoFromPos(-1), nullptr);
  // This one looks by page id, the calls above by position: id 1 is the page at position 0.
  EXPECT_EQ(task->GetPageInfo(1)->name, "Inherited");
  EXPECT_EQ(base->GetPagesCount(), 1);
  // Pages pass downwards only, so the base type does not see the page of the type derived from it.
  EXPECT_EQ(base->GetPageInfo(2), nullptr);
}

namespace {

// Refuses changes of the items it names; counts what it was asked.
struct Refusing_guard : iStore_write_guard {
  std::vector<Item_id> refused;
  int asked = 0;
  // Compares ids, so an item is refused whichever pointer or call reaches it; an item not listed
  // may change.
  bool may_change(const qItem& item) override {
    ++asked;
    return std::find(refused.begin(), refused.end(), item.GetId()) == refused.end();
  }
};

TEST_F(Model, WriteGuardRefusesEveryKindOfChangeOfTheItemsItNames) {
  Refusing_guard guard;
  guard.refused = {root->GetId(), red->GetId()};
  store.set_write_guard(&guard);
  // Taken before the refused calls: a change that is turned away must not be counted either.
  const std::uint64_t changes = store.change_count();
  EXPECT_FALSE(store.set_property(*red, "Name", Property_value("Crimson")));
  EXPECT_FALSE(store.rename_item(*red, "Crimson"));
  EXPECT_FALSE(store.delete_item(*red));
  // Colors is the first property of root's type, index 0, and holds two elements, so both calls
  // would be valid if the guard did not refuse root.
  EXPECT_FALSE(store.collection_remove(*root, 0, 0, 1));
  EXPECT_FALSE(store.collection_move(*root, 0, 0, 1));
  EXPECT_EQ(store.change_count(), changes);
  EXPECT_EQ(red->get_property_str("Name"), "Red");
  EXPECT_EQ(root->get_collection("Colors")->GetItemsNo(), 2);
  // Blue is not listed, which shows that the guard judges item by item and does not close the
  // whole store.
  EXPECT_TRUE(store.set_property(*blue, "Name", Property_value("Navy")));
  store.set_write_guard(nullptr);
}

TEST_F(Model, PermittedDeletionClearsReferencesTheGuardWouldRefuse) {
  Refusing_guard guard;
  // Only root is refused. Clearing its references is part of deleting the other item, so the
  // permission for that item is the one that counts.
  guard.refused = {root->GetId()};
  store.set_write_guard(&guard);
  // the root refers to blue; deleting blue must not leave it pointing at nothing
  ASSERT_TRUE(store.delete_item(*blue));
  ASSERT_EQ(root->get_collection("Colors")->GetItemsNo(), 1);
  EXPECT_EQ(root->get_collection("Colors")->GetItemAtPos(0), red);
  // The same holds for a single reference, which is left empty.
  ASSERT_TRUE(store.delete_item(*props));
  EXPECT_EQ(root->get_property_item("ApplicationProps"), nullptr);
  store.set_write_guard(nullptr);
}

}  // namespace
