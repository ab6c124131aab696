// The pages the project document lists for a type or a member of it: the
// built-in definition pages by number (the old ones only while they are
// shown), then the repository's pages of the item that stands for the type
// (for a reference, the referenced type's), the item's own page selected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../platform/kernel/tree_data/sample_project.h"
#include "dialogs/type_doc_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/vqprp/pages_set.h"
#include "shell/document/type_pages.h"

namespace {

using Numbers = std::vector<std::int32_t>;

// Exercises the plan on its own, without a store: it maps four plain values to an ordered list of
// page numbers and a flag. The flag tells the caller to take the item of the type the attribute
// refers to, not that of the type holding the attribute.
TEST(Type_page_plan, RequestsByMemberKindAttributeKindAndOldPages) {
  struct Case {
    const char* what;
    // False stands for the type itself, or a name that matches no member; the rows with it pass
    // zero for both kinds.
    bool found;
    long kind;
    std::uint32_t attribute_kind;
    bool old_visible;
    Numbers requests;
    bool referenced;
  };
  // These five recur as a block, in this order, wherever a type's definition is shown. The page
  // -27 is left out because it accompanies the type itself and methods, but not references or base
  // types.
  const Numbers type = {-7, -8, -12, -22, -26};
  // The first list is taken by value, so appending never changes the shared block. Nesting builds
  // from the inside out: with(with({-3}, type), {-27}) gives -3, the five type pages, then -27.
  auto with = [](Numbers a, const Numbers& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {"type", false, 0, 0, false, with(type, {-27}), false},
      {"type, old", false, 0, 0, true, with(with({-3}, type), {-27}), false},
      {"value attribute", true, 1, 1, false, {}, false},
      {"value attribute, old", true, 1, 3, true, {-2, -4, -6, -11}, false},
      {"kind 257", true, 1, 257, true, {-2, -4, -6, -11}, false},
      {"collection 258", true, 1, 258, false, type, true},
      {"reference 259", true, 1, 259, false, type, true},
      {"reference 260", true, 1, 260, false, type, true},
      {"reference 259, old", true, 1, 259, true, with({-2, -4, -6, -11, -3}, type), true},
      {"reference 260, old", true, 1, 260, true, with({-2, -4, -6, -11, -3}, type), true},
      {"kind 261", true, 1, 261, false, {}, false},
      {"method", true, 2, 0, false, {-27}, false},
      {"method, old", true, 2, 0, true, {-27}, false},
      {"base type", true, 3, 0, false, type, false},
      {"base type, old", true, 3, 0, true, with({-3}, type), false},
      {"kind 4", true, 4, 0, true, {}, false},
  };
  for (const Case& c : cases) {
    // For "reference 259, old" the expected plan is the attribute's old pages -2, -4, -6, -11,
    // then the type's old page -3, then the five type pages: ten requests. With old pages hidden
    // the same reference keeps just the last five.
    const Type_page_plan plan = plan_type_pages(c.found, c.kind, c.attribute_kind, c.old_visible);
    // Vector equality checks order and count as well as the numbers, so a page that moves fails
    // the row just as a lost one does.
    EXPECT_EQ(plan.requests, c.requests) << c.what;
    EXPECT_EQ(plan.referenced_type, c.referenced) << c.what;
  }
}

// A store with types, their items and (optionally) pages of the type items.
class Type_pages : public ::testing::Test {
protected:
  void SetUp() override {
    auto& r = store.resources();
    type_items = r.add_type(3, "sysEntityType", "", 0);
    // The link between a type and its item is this text property; type_item() fills it with the
    // type's name.
    type_items->add_property({"TypeName", kernel::Property_kind::string, kernel::Property_value(std::string()), ""});
    calendar = r.add_type(100, "Calendar", "", 0);
    base = r.add_type(101, "Base", "", 0);
    // Declared on Base alone, so listing "Show" for Task also covers a method reached through the
    // base type.
    base->add_method({"Show", "sys_Show", ""});
    // Derives from Base by name. Base is deliberately given no type item here, which the
    // exact-name test depends on.
    task = r.add_type(102, "Task", "Base", 0);
    task->add_property({"Duration", kernel::Property_kind::i32, kernel::Property_value(std::int32_t{0}), ""});
    task->add_property(
        {"Calendar", kernel::Property_kind::item_ref, kernel::Property_value(kernel::Item_id{}), "Calendar"});
    task->add_property(
        {"Subtasks", kernel::Property_kind::collection, kernel::Property_value(kernel::q_elements{}), "Task"});
    // The empty target type means the reference accepts items of any type. There is then no single
    // type to look up, so its listing ends with the definition pages.
    task->add_property({"Anything", kernel::Property_kind::item_ref, kernel::Property_value(kernel::Item_id{}), ""});
    task->add_method({"Plan", "sys_Plan", ""});
    task_item = type_item("TaskType", "Task");
    calendar_item = type_item("CalendarType", "Calendar");
  }
  // The pointer returned belongs to the store; the fixture keeps it for comparison and never
  // deletes it directly.
  kernel::qItem* type_item(const char* name, const char* type) {
    kernel::qItem* item = store.create_item(*type_items, name);
    store.set_property(*item, "TypeName", kernel::Property_value(std::string(type)));
    return item;
  }
  struct Listed {
    Numbers pages;
    std::vector<std::string> items;  // the item of each page with a server, "" for none
    std::int64_t selected = 0;
  };
  // Copies page numbers and item names out of the local set, so the result stays usable after the
  // set is gone.
  Listed list(const kernel::qType& type, const char* member, bool old_visible) {
    CPagesSet set;
    fill_type_pages(store, type, member, old_visible, set);
    Listed out;
    for (int i = 0; i < set.GetCount(); ++i) {
      const SPageRequestInfo& r = *set.GetPtrAt(i);
      out.pages.push_back(PageIdentifier2PageId(r.identifier));
      // Checked for each page in each listing: a request carries its number and perhaps a server,
      // while its name is still blank.
      EXPECT_TRUE(r.name.empty());
      // A built-in page has no server, and a server may have no item; both end up as "" in the
      // result.
      kernel::qItem* item = r.server ? r.server->GetDocItem() : nullptr;
      out.items.push_back(item ? item->GetName() : std::string());
    }
    out.selected = set.GetSelectedPage();
    return out;
  }
  kernel::qStore store;
  kernel::qType *type_items = nullptr, *calendar = nullptr, *base = nullptr, *task = nullptr;
  kernel::qItem *task_item = nullptr, *calendar_item = nullptr;
};

// Walks one type through its kinds of member. An unknown name such as "Missing" lists the same
// pages as the empty name, and "Base" is matched as the base type of Task while the last page
// still belongs to TaskType, as the plan sets no reference flag for it.
TEST_F(Type_pages, MembersListTheirPagesAndTheItemOfTheirType) {
  struct Case {
    const char* member;
    bool old_visible;
    Numbers pages;
    const char* page_item;  // the item of the last page (the item's own page), "" for none
  };
  const Case cases[] = {
      {"", false, {-7, -8, -12, -22, -26, -27, -1}, "TaskType"},
      {"", true, {-3, -7, -8, -12, -22, -26, -27, -1}, "TaskType"},
      {"Missing", false, {-7, -8, -12, -22, -26, -27, -1}, "TaskType"},
      {"Duration", false, {-1}, "TaskType"},
      {"Duration", true, {-2, -4, -6, -11, -1}, "TaskType"},
      {"Calendar", false, {-7, -8, -12, -22, -26, -1}, "CalendarType"},
      {"Calendar", true, {-2, -4, -6, -11, -3, -7, -8, -12, -22, -26, -1}, "CalendarType"},
      {"Subtasks", false, {-7, -8, -12, -22, -26, -1}, "TaskType"},
      {"Anything", false, {-7, -8, -12, -22, -26}, ""},  // items of any type: no type item
      {"Plan", true, {-27, -1}, "TaskType"},
      {"Show", false, {-27, -1}, "TaskType"},
      {"Base", false, {-7, -8, -12, -22, -26, -1}, "TaskType"},
      {"Base", true, {-3, -7, -8, -12, -22, -26, -1}, "TaskType"},
  };
  for (const Case& c : cases) {
    const Listed listed = list(*task, c.member, c.old_visible);
    EXPECT_EQ(listed.pages, c.pages) << c.member << (c.old_visible ? " old" : "");
    // Calling back() needs at least one page, which each row here supplies; a new row that expects
    // no pages would need its own check.
    EXPECT_EQ(listed.items.back(), c.page_item) << c.member;
    // built-in pages carry no server
    for (std::size_t i = 0; i + 1 < listed.items.size(); ++i) EXPECT_EQ(listed.items[i], "") << c.member;
    // A selection is expected once there is more than one page. "Duration" lists just -1 and
    // leaves 0, while "Anything" lists five built-in pages and still selects the item's own page,
    // although that page is not in its list.
    EXPECT_EQ(listed.selected, listed.pages.size() > 1 ? MakePageIdentifier(0, -1) : 0) << c.member;
  }
}

TEST_F(Type_pages, ATypeWithoutItsItemHasOnlyTheBuiltInPages) {
  // Removes the item but keeps the Calendar type, so the definition pages remain and the trailing
  // -1 disappears, both for the type and for a reference to it.
  store.delete_item(*calendar_item);
  EXPECT_EQ(list(*calendar, "", false).pages, (Numbers{-7, -8, -12, -22, -26, -27}));
  EXPECT_EQ(list(*task, "Calendar", false).pages, (Numbers{-7, -8, -12, -22, -26}));
  // Task still has its item, which shows that the loss is confined to the type whose item was
  // deleted.
  EXPECT_EQ(list(*task, "Duration", false).pages, (Numbers{-1}));
}

TEST_F(Type_pages, TheRepositoryPagesOfTypeItemsFollowTheBuiltInOnes) {
  kernel::SUserPageInfo notes;
  notes.page_id = 5;
  notes.name = "Notes";
  notes.explorer = true;
  notes.order = 20;
  notes.definition_id = 20;  // not a built-in page (-99..0), which comes whatever its marks
  // A copy of notes, so it keeps the explorer mark; its order 10 must place it ahead of page 5
  // with order 20, although it is added later.
  kernel::SUserPageInfo first = notes;
  first.page_id = 9;
  first.order = 10;
  // Marked for the sheet and not the explorer, so page 7 must be absent from the lists below.
  kernel::SUserPageInfo sheet = notes;
  sheet.page_id = 7;
  sheet.explorer = false;
  sheet.sheet = true;
  // The pages go on the type of the type items, so TaskType and CalendarType both gain them.
  type_items->add_page(notes);
  type_items->add_page(first);
  type_items->add_page(sheet);
  const Listed type = list(*task, "", false);
  // Pages 9 and 5 take the place of the -1 seen in the other tests: that page is listed when the
  // item's type has no explorer page of its own.
  EXPECT_EQ(type.pages, (Numbers{-7, -8, -12, -22, -26, -27, 9, 5}));
  EXPECT_EQ(type.items.back(), "TaskType");
  // the item's own page is asked for, though the set has none now
  EXPECT_EQ(type.selected, MakePageIdentifier(0, -1));
  const Listed reference = list(*task, "Calendar", false);
  EXPECT_EQ(reference.pages, (Numbers{-7, -8, -12, -22, -26, 9, 5}));
  EXPECT_EQ(reference.items.back(), "CalendarType");
  // A plain attribute adds no definition pages while the old ones are hidden, leaving the
  // repository's pages alone.
  EXPECT_EQ(list(*task, "Duration", false).pages, (Numbers{9, 5}));
}

TEST_F(Type_pages, TheItemOfATypeIsFoundByItsExactName) {
  EXPECT_EQ(find_type_item(store, *task), task_item);
  type_item("Lookalike", "TaskX");
  // Base has no item yet, and the item of its derived type Task must not be returned in its place.
  EXPECT_EQ(find_type_item(store, *base), nullptr);
  // Created after a lookup that found nothing, so the next lookup must see the current items and
  // not repeat the earlier empty answer.
  kernel::qItem* later = type_item("Second", "Base");
  EXPECT_EQ(find_type_item(store, *base), later);
}

}  // namespace

namespace {

// Over the program's own repositories: the item of a type shows the system
// repository's page of type items after the definition pages, for the type
// and for a reference to a type that has its item.
TEST(Type_pages_of_the_repositories, TheTypeItemsPageFollowsTheDefinitionPages) {
  kernel::qStore store;
  std::string error;
  // The types used below come from these repositories, so a failed load ends the test here with
  // the loader's message.
  ASSERT_TRUE(kernel_test::add_base_repositories(store, error)) << error;
  kernel::qType* type_items = store.GetEntityType("sysEntityType");
  kernel::qType* activity = store.GetEntityType("Activity");
  ASSERT_TRUE(type_items && activity);
  auto item_of = [&](const char* name, const char* type) {
    kernel::qItem* item = store.create_item(*type_items, name);
    store.set_property(*item, "TypeName", kernel::Property_value(std::string(type)));
    return item;
  };
  item_of("ActivityType", "Activity");
  item_of("CalendarType", "Calendar");
  struct Case {
    const char* member;
    std::vector<std::int32_t> pages;
    const char* item;
  };
  // Page 1 comes from the loaded repository and replaces the fallback -1. "Calendar" is a
  // reference, so its page must belong to CalendarType, not ActivityType.
  const Case cases[] = {
      {"", {-7, -8, -12, -22, -26, -27, 1}, "ActivityType"},
      {"Calendar", {-7, -8, -12, -22, -26, 1}, "CalendarType"},
      {"Duration", {1}, "ActivityType"},
      {"AddDescription", {-27, 1}, "ActivityType"},
  };
  for (const Case& c : cases) {
    CPagesSet set;
    fill_type_pages(store, *activity, c.member, false, set);
    std::vector<std::int32_t> pages;
    for (int i = 0; i < set.GetCount(); ++i) pages.push_back(PageIdentifier2PageId(set.GetPtrAt(i)->identifier));
    EXPECT_EQ(pages, c.pages) << c.member;
    const SPageRequestInfo& last = *set.GetPtrAt(set.GetCount() - 1);
    // Asserted, not expected, because the next line goes through the server.
    ASSERT_TRUE(last.server) << c.member;
    kernel::qItem* item = last.server->GetDocItem();
    ASSERT_NE(item, nullptr) << c.member;
    EXPECT_EQ(item->GetName(), c.item) << c.member;
    // Looks page 1 up on the item's own type, proving that the number listed is a page defined
    // there.
    ASSERT_NE(item->GetType().GetPageInfo(1), nullptr);
    EXPECT_EQ(item->GetType().GetPageInfo(1)->name, "Type notes");
  }
}

}  // namespace
