// The pages an item's type gives a page set: its pages of the sheet's
// context in their order, the built-in ones whatever their marks, the owner's
// pages of a restricted set, the marked pages of a selected set; a type with
// none gives the item's own page (-1).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/pages_set_builder.h"
#include "dialogs/type_doc_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/ui_settings.h"

namespace {

// Makes a page description with the given marks. A definition id of 0 makes a built-in page, as
// page 4 shows; the default of 10 makes an ordinary one.
kernel::SUserPageInfo page(std::int32_t id, const char* name, std::int32_t order, bool sheet, bool explorer,
                           std::int32_t definition = 10) {
  kernel::SUserPageInfo info;
  info.page_id = id;
  info.name = name;
  info.order = order;
  info.sheet = sheet;
  info.explorer = explorer;
  info.definition_id = definition;
  return info;
}

class Page_sets : public ::testing::Test {
protected:
  // The pages are added out of order, so a set that kept the order of adding would fail. Page 5
  // has the lowest order but neither mark, so it shows only where marks do not count.
  void SetUp() override {
    folder = store.resources().add_type(10, "Folder", "", 0);
    bare = store.resources().add_type(11, "Bare", "", 0);
    folder->add_page(page(1, "Explorer late", 30, false, true));
    folder->add_page(page(2, "Sheet only", 10, true, false));
    folder->add_page(page(3, "Both", 20, true, true));
    folder->add_page(page(4, "Built-in", 40, false, false, 0));
    folder->add_page(page(5, "Hidden", 5, false, false));
    item = store.create_item(*folder, "F1");
  }
  // Takes the page ids out of the identifiers in set order, dropping the context part, which tests
  // check on their own where it matters.
  static std::vector<std::int32_t> ids(const CPagesSet& set) {
    std::vector<std::int32_t> out;
    for (int i = 0; i < set.GetCount(); ++i) out.push_back(PageIdentifier2PageId(set.GetPtrAt(i)->identifier));
    return out;
  }
  kernel::qStore store;
  kernel::qType* folder = nullptr;
  kernel::qType* bare = nullptr;
  kernel::qItem* item = nullptr;
};

TEST_F(Page_sets, ContextsChooseThePagesInTheirOrder) {
  struct Case {
    const char* context;
    std::uint32_t flags;
    bool restricted;
    std::vector<std::int32_t> expected;
  };
  // The sheet takes pages 2 and 3 by their marks and 4 as built-in, sorted by orders 10, 20, 40.
  // For owner 7 the marks do not count, so page 5 appears; page 4 appears although its owner is 3.
  const Case cases[] = {
      {"explorer", 0, false, {3, 1, 4}},
      {"sheet", CPagesSet::flag_sheet, false, {2, 3, 4}},
      {"owner 7", 0, true, {5, 1, 4}},  // pages 5 and 1 belong to owner 7
  };
  // With order 1 and both marks this page would lead either unrestricted set, so the copy loop
  // leaves it out there. In the restricted case it is kept, and its owner 3 must exclude it.
  folder->add_page(page(6, "Other owner", 1, true, true));
  for (const Case& c : cases) {
    // The case's position in the array gives each case its own type id, 20 to 22. This works only
    // because the loop takes the cases by reference.
    const auto n = static_cast<std::int32_t>(&c - cases);
    kernel::qType* t = store.resources().add_type(20 + n, "T" + std::to_string(n), "", 0);
    // Each case gets a new type with copies of the pages, so owners can be set without changing
    // the folder's own pages.
    for (int p = 0; p < folder->GetPagesCount(); ++p) {
      kernel::SUserPageInfo info = *folder->GetPageInfoFromPos(p);
      info.owner_id = (info.page_id == 5 || info.page_id == 1) ? 7 : 3;
      if (info.page_id == 6 && !c.restricted) continue;
      t->add_page(info);
    }
    kernel::qItem* it = store.create_item(*t, "I" + std::to_string(n));
    CPagesSet set(c.flags);
    set.restricted = c.restricted;
    set.owner_id = 7;
    // The result is the number of pages this call added, so it equals the set's size for a set
    // that began empty.
    EXPECT_EQ(CPagesSet_builder::build(it, &set, nullptr, 0, "", nullptr), static_cast<int>(c.expected.size()))
        << c.context;
    EXPECT_EQ(ids(set), c.expected) << c.context;
    for (int i = 0; i < set.GetCount(); ++i) {
      ASSERT_TRUE(set.GetPtrAt(i)->server) << c.context;
      EXPECT_EQ(set.GetPtrAt(i)->server->GetDocItem(), it) << c.context;
      EXPECT_EQ(PageIdentifier2Context(set.GetPtrAt(i)->identifier), 0) << c.context;
    }
  }
}

TEST_F(Page_sets, ATypeWithoutPagesGivesTheItemsOwnPage) {
  kernel::qItem* plain = store.create_item(*bare, "B1");
  CPagesSet set;
  // The item's own page is put into the set but not counted: the result is 0 while the set holds
  // one entry.
  EXPECT_EQ(CPagesSet_builder::build(plain, &set, nullptr, 0, "", nullptr), 0);
  ASSERT_EQ(set.GetCount(), 1);
  EXPECT_EQ(set.GetPtrAt(0)->identifier, MakePageIdentifier(0, -1));
  ASSERT_TRUE(set.GetPtrAt(0)->server);
  EXPECT_EQ(set.GetPtrAt(0)->server->GetDocItem(), plain);
  // a null or deleted item adds nothing
  CPagesSet none;
  // Both calls fill the same set, so the one count at the end shows that neither left even the
  // item's own page behind.
  EXPECT_EQ(CPagesSet_builder::build(nullptr, &none, nullptr, 0, "", nullptr), 0);
  store.delete_item(*plain);
  EXPECT_EQ(CPagesSet_builder::build(plain, &none, nullptr, 0, "", nullptr), 0);
  EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(Page_sets, AnItemAlreadyVisitedAddsNothingAndCaptionsCarryThePrefix) {
  Visited_page_items visited;
  Page_captions captions;
  CPagesSet set;
  h_target* source = item;
  // The first call records the item in visited; the second finds it there and returns 0, without
  // adding the item's own page as a substitute.
  EXPECT_EQ(CPagesSet_builder::build(item, &set, source, 2, "  Part ", &captions, &visited), 3);
  EXPECT_EQ(CPagesSet_builder::build(item, &set, source, 2, "  Part ", &captions, &visited), 0);
  EXPECT_EQ(set.GetCount(), 3);
  // Leading blanks of the prefix are dropped and the trailing one is kept. The caption puts a
  // further blank before the name, which gives two in "Part  Both".
  EXPECT_EQ(set.GetPtrAt(0)->prefix, "Part ");
  EXPECT_EQ(set.GetPtrAt(0)->source, source);
  // The build ran at level 2, yet the identifier's context is 0, because the level is used only
  // with the setting switched on.
  EXPECT_EQ(captions.at(MakePageIdentifier(0, 3)), "Part  Both");
  // with the setting, the level is the identifiers' context
  User_interface_settings::instance().set_nesting_level_as_page_identifier_context(true);
  CPagesSet nested;
  CPagesSet_builder::build(item, &nested, nullptr, 2, "", nullptr);
  // The setting is shared by the whole process, so it goes back before the assertion below, which
  // could leave the test early.
  User_interface_settings::instance().set_nesting_level_as_page_identifier_context(false);
  ASSERT_EQ(nested.GetCount(), 3);
  EXPECT_EQ(nested.GetPtrAt(0)->identifier, MakePageIdentifier(2, 3));
}

TEST_F(Page_sets, ASelectedSetTakesTheMarkedPagesInMarkOrder) {
  kernel::qType* marked = store.resources().add_type(30, "Marked", "", 0);
  // Pairs of page id and mark. Mark 0 leaves page 1 out; marks 1, 2, 3 give pages 3, 4, 2, whereas
  // sorting by order would give 2, 3, 4.
  for (auto [id, mark] : {std::pair{1, 0}, {2, 3}, {3, 1}, {4, 2}}) {
    kernel::SUserPageInfo info = page(id, "P", id, true, true);
    info.selected_mark = mark;
    // The owner id is wider than 16 bits: of 0x12345 only 0x2345 reaches the packed value, and the
    // leading 1 must not spill into the word above it.
    info.owner_id = 0x12345;
    info.word = 0xBEEF;
    marked->add_page(info);
  }
  kernel::qItem* it = store.create_item(*marked, "M1");
  CPagesSet set(CPagesSet::flag_selected);
  CPagesSet_builder::build(it, &set, nullptr, 0, "", nullptr);
  EXPECT_EQ(ids(set), (std::vector<std::int32_t>{3, 4, 2}));
  EXPECT_EQ(set.GetPtrAt(0)->packed, 0xBEEF2345u);  // the word over the owner id's low half
}

TEST(Page_identifiers, KeepTheSignOfThePageIdAndTheContext) {
  for (std::int32_t id : {-27, -1, 0, 1, 0x7FFFFFFF}) {
    for (std::int32_t context : {0, 2, -1}) {
      const std::int64_t identifier = MakePageIdentifier(context, id);
      EXPECT_EQ(PageIdentifier2PageId(identifier), id);
      EXPECT_EQ(PageIdentifier2Context(identifier), context);
    }
  }
  // A page id of -1 has all its 32 bits set. If its sign were extended into the upper half,
  // context 0 would turn into -1 and these two identifiers would be equal.
  EXPECT_NE(MakePageIdentifier(0, -1), MakePageIdentifier(-1, -1));
  EXPECT_EQ(MakePageIdentifier(0, -1), 0xFFFFFFFFll);
}

}  // namespace
