// The item clipboard over the sample: items copied and pasted into a
// collection, cut, and every refusal (a forbidden operation, a repository's
// item, damaged clipboard data, a collection of another type) said and
// changing nothing, neither the store nor the clipboard.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/clipboard_data.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/tree_data/clipboard_tool.h"
#include "platform/vudure/entity_clipboard.h"
#include "support/main_store_thread.h"
#include "../kernel/tree_data/sample_project.h"

namespace {

using Formats = std::map<std::string, std::vector<std::uint8_t>>;

// The fixture gives each test a loaded sample store with this thread as its client. It leaves the
// clipboard medium alone, so a test must put its own contents there before it relies on them.
class Item_clipboard : public ::testing::Test {
protected:
  // Order matters: the store has to be loaded before it can be served, and both items have to be
  // found before road is asked for its collection. A failed ASSERT here makes gtest skip the test
  // body.
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    thread = kernel_test::serve_on_this_thread(server, *store);
    road = store->GetQItem("Road");
    a11 = store->GetQItem("A11");
    ASSERT_TRUE(road && a11);
    activities = road->get_collection("Activities");
    ASSERT_NE(activities, nullptr);
  }
  void TearDown() override { kernel_test::stop_serving(server); }
  // Takes a snapshot of the two item formats by copying their bytes. A format that cannot be read
  // is left out, so the map's size is the number of formats held, and comparing two snapshots
  // compares their contents byte for byte.
  Formats clipboard() {
    Formats out;
    for (const char* f : {kernel::clipboard_format_store_data, kernel::clipboard_format_store_root_item})
      if (std::vector<std::uint8_t> bytes; kernel::clipboard_medium().get_data(f, bytes)) out[f] = bytes;
    return out;
  }
  // Counts by the Name property and not by identity, so an item and its pasted copy both count.
  // Positions that give no item are skipped.
  std::size_t named(const std::string& name) {
    std::size_t n = 0;
    for (std::int32_t i = 0; i < activities->GetItemsNo(); ++i)
      if (const kernel::qItem* a = activities->GetItemAtPos(i); a && a->get_property_str("Name") == name) ++n;
    return n;
  }

  // Members are destroyed in reverse order, so the server goes before the store it serves. The raw
  // pointers below own nothing and are good only while the store lives.
  std::unique_ptr<kernel::qStore> store;
  kernel::Store_server server;
  qThread* thread = nullptr;
  kernel::qItem *road = nullptr, *a11 = nullptr;
  kernel::qCollection* activities = nullptr;
};

TEST_F(Item_clipboard, CopyAndPasteMakeANewItemInOneUndoStep) {
  const std::string name = a11->get_property_str("Name");
  const std::int32_t before = activities->GetItemsNo();
  std::string error;
  ASSERT_TRUE(CEntityClipboard::CopyItem({a11}, &error)) << error;
  EXPECT_EQ(clipboard().size(), 2u);  // the items and the root item record
  std::vector<kernel::qItem*> pasted;
  // Read after the copy and just before the paste, so the one extra undo step checked below
  // belongs to the paste alone.
  const std::size_t undo = thread->store_state->undo_count();
  ASSERT_TRUE(CEntityClipboard::PasteItem(*activities, pasted, thread, &error)) << error;
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_NE(pasted[0], a11);
  EXPECT_EQ(activities->GetItemsNo(), before + 1);
  EXPECT_EQ(named(name), 2u);
  EXPECT_EQ(thread->store_state->undo_count(), undo + 1);
  // Takes the pasted item out again, so the port copied next holds exactly the original number of
  // items.
  ASSERT_TRUE(thread->undo());
  EXPECT_EQ(activities->GetItemsNo(), before);
  // the whole collection as a port
  ASSERT_TRUE(CEntityClipboard::CopyPort(*activities, &error)) << error;
  // The list still holds the first paste's item. The size expected below has no room for it, so a
  // paste must replace the list's contents and not append to them.
  ASSERT_TRUE(CEntityClipboard::PasteItem(*activities, pasted, thread, &error)) << error;
  EXPECT_EQ(static_cast<std::int32_t>(pasted.size()), before);
  EXPECT_EQ(activities->GetItemsNo(), 2 * before);
}

TEST_F(Item_clipboard, CutTakesTheItemAwayAndUndoBringsItBack) {
  const std::int32_t before = activities->GetItemsNo();
  std::string error;
  ASSERT_TRUE(CEntityClipboard::CutItem({a11}, thread, &error)) << error;
  // Either sign of the cut will do: the item object is marked deleted, or the store no longer
  // finds it by name.
  EXPECT_TRUE(a11->is_deleted() || store->GetQItem("A11") == nullptr);
  EXPECT_EQ(activities->GetItemsNo(), before - 1);
  std::vector<kernel::qItem*> pasted;
  ASSERT_TRUE(CEntityClipboard::PasteItem(*activities, pasted, thread, &error)) << error;
  EXPECT_EQ(activities->GetItemsNo(), before);
  // The undos run backwards: the first removes the pasted item, the second returns the cut one.
  // The count was already back at its old value after the paste, so it cannot show this by itself;
  // the lookup of A11 completes the check.
  ASSERT_TRUE(thread->undo());
  ASSERT_TRUE(thread->undo());
  EXPECT_EQ(activities->GetItemsNo(), before);
  EXPECT_NE(store->GetQItem("A11"), nullptr);
}

// Each refusal says why; the store and the clipboard stay as they were.
TEST_F(Item_clipboard, RefusalsChangeNothing) {
  // Serves twice: as the damaged data of one paste case, and elsewhere as a marker that must still
  // be on the clipboard after the refusal.
  const Formats held{{kernel::clipboard_format_store_data, {9, 9, 9}}};
  kernel::qItem* repository_item = store->GetQItem("ActivitiesGantt");
  ASSERT_NE(repository_item, nullptr);
  // Makes sure the chosen item really lies in a read-only layer; otherwise the repository case
  // would not test what it names.
  ASSERT_TRUE(store->layer(repository_item->GetId().origin).read_only);
  kernel::qCollection* resources = road->get_collection("Resources");
  ASSERT_NE(resources, nullptr);
  // Run at once, before the cases are built, to obtain valid clipboard bytes that later cases can
  // put back. It uses EXPECT because a gtest ASSERT cannot stand in a lambda that returns a value.
  const Formats a11_copied = [&] {
    EXPECT_TRUE(CEntityClipboard::CopyItem({a11}));
    return clipboard();
  }();
  struct Case {
    const char* what;
    Formats on_clipboard;
    std::function<bool(std::string&)> act;
    const char* says;
  };
  std::vector<kernel::qItem*> pasted;
  const std::vector<Case> cases{
      {"copy forbidden", held, [&](std::string& e) { return CEntityClipboard::CopyItem({a11}, &e, item_clipboard_forbid::copy); },
       "not allowed"},
      {"cut forbidden", held,
       [&](std::string& e) { return CEntityClipboard::CutItem({a11}, thread, &e, item_clipboard_forbid::cut); },
       "not allowed"},
      {"paste forbidden", a11_copied,
       [&](std::string& e) {
         // The clipboard holds a good copy of A11 and the collection accepts it, so only the
         // forbidding flag can cause this refusal.
         return CEntityClipboard::PasteItem(*activities, pasted, thread, &e, item_clipboard_forbid::paste);
       },
       "not allowed"},
      {"a repository's item cut", held,
       [&](std::string& e) { return CEntityClipboard::CutItem({a11, repository_item}, thread, &e); }, "repository"},
      {"damaged data pasted", held,
       [&](std::string& e) { return CEntityClipboard::PasteItem(*activities, pasted, thread, &e); }, ""},
      {"nothing on the clipboard", {},
       [&](std::string& e) { return CEntityClipboard::PasteItem(*activities, pasted, thread, &e); }, ""},
      {"activities pasted among resources", a11_copied,
       [&](std::string& e) { return CEntityClipboard::PasteItem(*resources, pasted, thread, &e); }, ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(kernel::clipboard_medium().set_data(c.on_clipboard));
    // Both counts are taken anew for each case, so a change made by one case is not reported again
    // by the next.
    const std::size_t items = store->item_count(0);
    const std::size_t undo = thread->store_state->undo_count();
    std::string error;
    EXPECT_FALSE(c.act(error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(store->item_count(0), items) << c.what;
    EXPECT_EQ(thread->store_state->undo_count(), undo) << c.what;
    // Matters most for the mixed cut, where A11 alone could be cut: one repository item in the
    // list must keep the whole list in place.
    EXPECT_FALSE(a11->is_deleted()) << c.what;
    EXPECT_EQ(clipboard(), c.on_clipboard) << c.what;
    EXPECT_TRUE(pasted.empty()) << c.what;
  }
}


// Dragged items go into a collection as copies, one undo step, and leave the
// clipboard as it was; a forbidden paste or a collection of another type
// takes nothing.
TEST_F(Item_clipboard, DroppedItemsAreCopiedInWithoutTouchingTheClipboard) {
  std::string error;
  // The clipboard is filled with A12, not with the A11 that is dropped below, so a drop that went
  // through the clipboard would show as changed bytes.
  ASSERT_TRUE(CEntityClipboard::CopyItem({store->GetQItem("A12")}, &error)) << error;
  const Formats held = clipboard();
  const std::string name = a11->get_property_str("Name");
  const std::int32_t before = activities->GetItemsNo();
  std::vector<kernel::qItem*> pasted;
  const std::size_t undo = thread->store_state->undo_count();
  ASSERT_TRUE(CEntityClipboard::DropItems(*activities, {a11}, pasted, thread, &error)) << error;
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_NE(pasted[0], a11);
  EXPECT_EQ(named(name), 2u);
  EXPECT_EQ(activities->GetItemsNo(), before + 1);
  EXPECT_EQ(thread->store_state->undo_count(), undo + 1);
  EXPECT_EQ(clipboard(), held);
  ASSERT_TRUE(thread->undo());
  EXPECT_EQ(activities->GetItemsNo(), before);

  struct Case {
    const char* what;
    kernel::qCollection* into;
    std::vector<kernel::qItem*> items;
    std::uint32_t forbidden;
  };
  kernel::qCollection* resources = road->get_collection("Resources");
  ASSERT_NE(resources, nullptr);
  const std::int32_t resources_before = resources->GetItemsNo();
  const Case refused[] = {{"paste forbidden", activities, {a11}, item_clipboard_forbid::paste},
                          {"another type", resources, {a11}, 0},
                          {"nothing dragged", activities, {}, 0}};
  // The list still has one entry from the successful drop when the first case runs, so expecting
  // it empty shows that a refused drop also clears the caller's list.
  for (const Case& c : refused) {
    error.clear();
    EXPECT_FALSE(CEntityClipboard::DropItems(*c.into, c.items, pasted, thread, &error, c.forbidden)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(pasted.empty()) << c.what;
    EXPECT_EQ(activities->GetItemsNo(), before) << c.what;
    EXPECT_EQ(resources->GetItemsNo(), resources_before) << c.what;
    EXPECT_EQ(clipboard(), held) << c.what;
  }
}

}  // namespace
