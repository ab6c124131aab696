// The type folders over a store: loading (dangling types cleaned), sorted
// insertion, adding, renaming and deleting folders and types as the store
// keeps them, the rows and menus the tree reads, and following renamed and
// removed types.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogs/type_folders.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "support/type_folder_store.h"

namespace {

namespace C = type_folder_code;
using kernel::Property_kind;
using kernel::Property_value;

// Stands in for the dialogs with answers queued by each test. An empty queue acts like a cancel:
// no text, or type -1. A test that forgets to queue an answer therefore sees nothing change rather
// than a crash.
struct Prompts : iType_folder_prompts {
  std::vector<std::optional<std::string>> texts;  // answers, in order
  std::vector<std::int32_t> types;
  std::vector<std::string> asked, messages;
  std::optional<std::string> ask_text(const std::string& label, const std::string& value) override {
    // Recorded before the answer is chosen, so cancelled prompts are listed too. The part after
    // the equals sign is the value the prompt opens with, as in "Type Name=Work".
    asked.push_back(label + "=" + value);
    if (texts.empty()) return std::nullopt;
    auto t = texts.front();
    texts.erase(texts.begin());
    return t;
  }
  std::int32_t select_type(iStore_document&) override {
    if (types.empty()) return -1;
    const std::int32_t t = types.front();
    types.erase(types.begin());
    return t;
  }
  void message(const std::string& text) override { messages.push_back(text); }
};

// Writes each notice down as text, so a test can compare kind, sender and index in one vector. Any
// command other than run_reread is written as "removed".
struct Client : iType_folder_client {
  std::vector<std::string> runs;
  void on_folder_run(CFitServer& object, std::uint32_t command, std::int64_t index) override {
    // Folders and their server report through the same call, and only the dynamic type tells them
    // apart.
    const bool server = dynamic_cast<CTypeFolderServer*>(&object) != nullptr;
    runs.push_back(std::string(server ? "server " : "folder ") + (command == C::run_reread ? "reread" : "removed") +
                   " " + std::to_string(index));
  }
  int gone = 0;
  void on_folder_server_gone(CTypeFolderServer&) override { ++gone; }
};

using Document = type_folder_test::Store_document;

// The servers under test are locals of the test bodies, so they are destroyed before these
// members. That order matters: a server still calls its clients while it goes, and it reads the
// store through the document.
struct Type_folders : ::testing::Test {
  kernel::qStore store;
  Document doc;
  Prompts prompts;
  Client client;
  kernel::qType* folder_type = nullptr;
  kernel::qType* element_type = nullptr;

  void SetUp() override {
    auto& r = store.resources();
    const type_folder_test::Folder_types types = type_folder_test::add_folder_types(store);
    folder_type = types.folder;
    element_type = types.element;
    // The id order differs from the name order on purpose: by name the ids run 101, 102, 103, 100.
    // A list sorted by id would fail the checks.
    for (auto [id, name] : {std::pair{100, "Resource"}, {101, "Activity"}, {102, "Calendar"}, {103, "Link"}})
      r.add_type(id, name, "", 0);
    doc.store = &store;
    // The prompts are installed globally but live in the fixture. TearDown has to take them out
    // again, or the next test would hold a pointer to a destroyed object.
    set_type_folder_prompts(&prompts);
  }
  void TearDown() override { set_type_folder_prompts(nullptr); }

  kernel::qType* type(std::int32_t id) { return store.resources().find_type(id); }
  // A stored folder with elements naming the given type ids.
  kernel::qItem* stored_folder(const std::string& name, const std::vector<std::int32_t>& ids) {
    // Writes straight to the store without telling any server, so a server sees the folder only if
    // it loads afterwards.
    kernel::qItem* f = folder_type->GetQAllItemCollection()->CreateNewElement();
    store.set_property(*f, "Name", Property_value(name));
    for (std::int32_t id : ids) {
      kernel::qItem* e = f->get_collection("TypeItems")->CreateNewElement();
      store.set_property(*e, "TypeId", Property_value(id));
    }
    return f;
  }
  // Gives the ids in the order the store keeps them, which is the order of adding. The rows
  // helpers give the order shown, so the two can differ for the same folder.
  static std::vector<std::int32_t> stored_ids(const kernel::qItem& f) {
    std::vector<std::int32_t> out;
    const kernel::qCollection* c = f.get_collection("TypeItems");
    for (std::int32_t i = 0; i < c->GetItemsNo(); ++i) out.push_back(c->GetItemAtPos(i)->get_property_i32("TypeId"));
    return out;
  }
  // Joins the shown rows with commas. A folder without types gives an empty string.
  static std::string rows(const CTypeFolder& f) {
    std::string out;
    for (std::int32_t i = 0; i < f.GetPropertiesCount(); ++i)
      out += (i ? "," : "") + Var2String(f.GetVData(C::display_text, i)).str();
    return out;
  }
  // Row 0 is "All Types", so the folder with index n stands in row n + 1.
  static std::string rows(const CTypeFolderServer& s) {
    std::string out;
    for (std::int32_t i = 0; i < s.GetPropertiesCount(); ++i)
      out += (i ? "," : "") + Var2String(s.GetVData(C::display_text, i)).str();
    return out;
  }
  // Row -1 addresses the object itself, and 0 upwards its rows. The call record points at the
  // local copy of the row, so it is valid only during the call.
  std::int64_t call(CFitServer& object, std::uint32_t code, std::int64_t argument, std::int32_t row,
                    Browse_menu* menu = nullptr) {
    Browse_call c{code, argument, menu, &row, nullptr};
    if (auto* s = dynamic_cast<CTypeFolderServer*>(&object)) return s->CallServer(c);
    // Whatever is not a server is taken for a folder without a check, so only these two classes
    // may be passed in.
    return static_cast<CTypeFolder&>(object).CallServer(c);
  }
};

TEST_F(Type_folders, LoadListsFoldersInStoreOrderAndTypesByName) {
  stored_folder("Work", {103, 100, 101});
  stored_folder("Time", {102});
  CTypeFolderServer server(&doc);
  server.Load();
  EXPECT_EQ(rows(server), "All Types,Work,Time");
  EXPECT_EQ(rows(*server.folder(0)), "Activity,Link,Resource");
  EXPECT_EQ(server.GetProperty(0).kind, C::row_port);
  EXPECT_TRUE(server.GetProperty(0).all_types);
  EXPECT_EQ(server.GetProperty(1).kind, C::row_item);
  EXPECT_EQ(server.GetProperty(1).server, server.folder(0));
  // Row 1 of "Activity,Link,Resource" is Link, which is type 103, although 103 was stored first.
  EXPECT_EQ(server.folder(0)->GetProperty(1).type, type(103));
  // Row 3 is one past the last of three rows. It answers with kind 0 instead of failing.
  EXPECT_EQ(server.GetProperty(3).kind, 0u);
}

TEST_F(Type_folders, LoadDeletesElementsOfTypesTheStoreNoLongerHas) {
  kernel::qItem* f = stored_folder("Work", {100, 999, 101, 998});
  // Counted before loading, because Load itself deletes from the store. The elements for 999 and
  // 998 go, hence items - 2 below.
  const std::size_t items = store.item_count(0);
  CTypeFolderServer server(&doc);
  server.Load();
  EXPECT_EQ(rows(*server.folder(0)), "Activity,Resource");
  EXPECT_EQ(stored_ids(*f), (std::vector<std::int32_t>{100, 101}));
  EXPECT_EQ(store.item_count(0), items - 2);
}

TEST_F(Type_folders, AddedTypesAreSortedAndStoredWhateverTheOrderOfAdding) {
  kernel::qItem* f = stored_folder("Work", {});
  CTypeFolderServer server(&doc);
  server.Load();
  server.AddClient(&client);
  CTypeFolder& folder = *server.folder(0);
  for (std::int32_t id : {103, 100, 102, 101}) folder.AddType(id);
  EXPECT_EQ(rows(folder), "Activity,Calendar,Link,Resource");
  // Only the shown list is sorted. The store keeps the elements in the order they were added.
  EXPECT_EQ(stored_ids(*f), (std::vector<std::int32_t>{103, 100, 102, 101}));
  EXPECT_EQ(client.runs.size(), 4u);
  EXPECT_EQ(client.runs.back(), "folder reread 0");
}

TEST_F(Type_folders, OfTwoTypesOfOneNameTheLaterComesFirst) {
  // Two types that collate equal ("link" and "Link" differ only by case in the
  // name table, so give the collation the same name through another type).
  kernel::qType* twin = store.resources().add_type(104, "Link2", "", 0);
  // Makes "Link2" compare equal to "Link", which two real names in the table could not do. The
  // function is global, so it is put back before the first ASSERT, which could otherwise leave the
  // test early with it still in place.
  set_string_collate_fun([](const char* a, const char* b) {
    std::string x(a), y(b);
    if (x == "Link2") x = "Link";
    if (y == "Link2") y = "Link";
    return x < y ? -1 : x > y ? 1 : 0;
  });
  CTypeFolder folder;
  folder.InsertType(*type(100));
  folder.InsertType(*type(103));
  folder.InsertType(*twin);
  set_string_collate_fun(nullptr);
  ASSERT_EQ(folder.types().size(), 3u);
  // Link goes in front of Resource, then the twin goes in front of its equal Link. Inserting after
  // equals would give Link, Link2, Resource.
  EXPECT_EQ(folder.types()[0], twin);
  EXPECT_EQ(folder.types()[1], type(103));
  EXPECT_EQ(folder.types()[2], type(100));
}

TEST_F(Type_folders, AddTypeAsksChecksAndRefuses) {
  kernel::qItem* f = stored_folder("Work", {100});
  CTypeFolderServer server(&doc);
  server.Load();
  server.AddClient(&client);
  CTypeFolder& folder = *server.folder(0);
  // A type already there: the message, nothing stored.
  folder.AddType(100);
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"Type already exists"});
  // Id 0 asks; a cancelled choice changes nothing, a chosen one is added.
  prompts.types = {-1, 101};
  folder.AddType(0);
  EXPECT_EQ(stored_ids(*f), std::vector<std::int32_t>{100});
  folder.AddType(0);
  EXPECT_EQ(stored_ids(*f), (std::vector<std::int32_t>{100, 101}));
  EXPECT_EQ(rows(folder), "Activity,Resource");
  // Three of the four calls leave the folder as it was or ask in vain: only the last one adds. The
  // refused duplicate and the cancelled choice must not send a notice.
  EXPECT_EQ(client.runs, std::vector<std::string>{"folder reread 0"});
}

TEST_F(Type_folders, NewFolderGoesAtTheEndWithItsNameAsTyped) {
  stored_folder("Work", {});
  CTypeFolderServer server(&doc);
  server.Load();
  server.AddClient(&client);
  // Both kinds of quote are in the name, so any quoting or escaping on the way to the store would
  // show up when it is read back.
  prompts.texts = {std::nullopt, std::string("Say \"hi\" ''")};
  server.AddFolder();  // cancelled
  EXPECT_EQ(server.folder_count(), 1);
  EXPECT_TRUE(client.runs.empty());
  server.AddFolder();
  EXPECT_EQ(prompts.asked, (std::vector<std::string>{"Type Name=", "Type Name="}));
  ASSERT_EQ(server.folder_count(), 2);
  EXPECT_EQ(rows(server), "All Types,Work,Say \"hi\" ''");
  const kernel::qCollection* all = folder_type->GetQAllItemCollection();
  ASSERT_EQ(all->GetItemsNo(), 2);
  EXPECT_EQ(all->GetItemAtPos(1)->get_property_str("Name"), "Say \"hi\" ''");
  // A folder's object id is the number of its store item. FindFolderById relies on the same
  // number.
  EXPECT_EQ(server.folder(1)->GetObjectId(), all->GetItemAtPos(1)->GetId().number);
  EXPECT_EQ(client.runs, std::vector<std::string>{"server reread 0"});
  // A second server reads the same from the store.
  CTypeFolderServer again(&doc);
  again.Load();
  // Compares with a server that has only read the store, so a name kept just in the first server's
  // memory would be noticed.
  EXPECT_EQ(rows(again), rows(server));
}

TEST_F(Type_folders, RenameShowsTheStoredNameAndKeepsItOnCancel) {
  kernel::qItem* f = stored_folder("Work", {});
  CTypeFolderServer server(&doc);
  server.Load();
  prompts.texts = {std::nullopt, std::string("Plans")};
  server.folder(0)->Rename();
  EXPECT_EQ(f->get_property_str("Name"), "Work");
  server.folder(0)->Rename();
  // The second prompt still opens with "Work", since the cancelled one changed nothing.
  EXPECT_EQ(prompts.asked, (std::vector<std::string>{"Type Name=Work", "Type Name=Work"}));
  EXPECT_EQ(f->get_property_str("Name"), "Plans");
  // The new name shows without another Load.
  EXPECT_EQ(rows(server), "All Types,Plans");
}

TEST_F(Type_folders, DeletingTheFirstFolderTakesItAndItsElementsFromTheStore) {
  stored_folder("Work", {100, 101});
  kernel::qItem* second = stored_folder("Time", {102});
  const std::size_t items = store.item_count(0);
  CTypeFolderServer server(&doc);
  server.Load();
  server.AddClient(&client);
  // Takes the index of the folder, not its row: 0 is "Work", which is shown in row 1. The menu
  // command further down passes a row instead.
  server.DeleteFolder(0);
  EXPECT_EQ(rows(server), "All Types,Time");
  // Three items go: the folder and its two elements. Deleting only the folder item would leave the
  // elements behind without an owner.
  EXPECT_EQ(store.item_count(0), items - 3);
  EXPECT_EQ(folder_type->GetQAllItemCollection()->GetItemsNo(), 1);
  // "Time" has moved up to index 0 but is still found by its store id, so ids stay valid across a
  // deletion while indexes do not.
  EXPECT_EQ(server.FindFolderById(second->GetId().number), server.folder(0));
  EXPECT_EQ(client.runs, std::vector<std::string>{"server removed 0"});
  server.DeleteFolder(5);  // no such folder
  EXPECT_EQ(client.runs.size(), 1u);
}

TEST_F(Type_folders, RemovedTypeLeavesTheFolderAndTheStore) {
  kernel::qItem* f = stored_folder("Work", {100, 101, 102});
  stored_folder("Time", {101});
  CTypeFolderServer server(&doc);
  server.Load();
  server.AddClient(&client);
  // Menu command on the type row "Calendar" (row 1 after sorting).
  EXPECT_EQ(call(*server.folder(0), C::call_command, C::remove_type, 1), 1);
  EXPECT_EQ(rows(*server.folder(0)), "Activity,Resource");
  // The removed row was 1, but the element taken out was the third one stored. The row has to be
  // matched to its element by type and not by position, or 101 would have gone instead.
  EXPECT_EQ(stored_ids(*f), (std::vector<std::int32_t>{100, 101}));
  EXPECT_EQ(client.runs, std::vector<std::string>{"folder removed 1"});
  // A type destroyed elsewhere leaves every folder.
  server.RemoveTypeFromFolders(*type(101));
  EXPECT_EQ(rows(*server.folder(0)), "Resource");
  EXPECT_EQ(rows(*server.folder(1)), "");
  // Type 101 itself still exists in the store, so loading would list it again if its elements had
  // been left behind. That the folder still shows only "Resource" proves they were deleted.
  server.Load();
  EXPECT_EQ(rows(*server.folder(0)), "Resource");
}

TEST_F(Type_folders, RenamedTypeIsReloadedInPlaceOnTheNextShutdownNotice) {
  stored_folder("Work", {100, 101});
  stored_folder("Time", {102});
  CTypeFolderServer server(&doc);
  server.Load();
  server.AddClient(&client);
  // The store is renamed first and the folders are told afterwards, as the rows read the new name
  // from the type.
  ASSERT_TRUE(store.resources().rename_type(*type(101), "Task"));
  server.RenameTypeInFolders(*type(101), "Task");
  EXPECT_TRUE(server.folder(0)->reload_pending());
  EXPECT_FALSE(server.folder(1)->reload_pending());
  EXPECT_EQ(client.runs, (std::vector<std::string>{"folder reread 0", "folder reread 0"}));
  EXPECT_EQ(rows(*server.folder(0)), "Task,Resource");  // the list keeps its order until reloaded
  // A notice with another code leaves the pending reload alone. Only reload_code sorts the list
  // again, which moves "Task" behind "Resource".
  EXPECT_EQ(server.folder(0)->OnShuttingDown(-1), 0);
  EXPECT_EQ(rows(*server.folder(0)), "Task,Resource");
  EXPECT_EQ(server.folder(0)->OnShuttingDown(C::reload_code), 0);
  EXPECT_EQ(rows(*server.folder(0)), "Resource,Task");
  EXPECT_FALSE(server.folder(0)->reload_pending());
}

TEST_F(Type_folders, MenusOfEachRow) {
  stored_folder("Work", {100});
  CTypeFolderServer server(&doc);
  server.Load();
  CTypeFolder& folder = *server.folder(0);
  const Browse_menu server_menu{{"Add Folder", C::add_folder}};
  const Browse_menu folder_menu{
      {"New Type", C::new_type},          {}, {"Add Type", C::add_type}, {}, {"Change Folder Name", C::rename_folder},
      {"Delete Folder", C::delete_folder}};
  // The menu of a type row starts with an empty entry, and the comparison is exact, so the empty
  // entries count as well as the commands.
  const Browse_menu type_menu{{}, {"Remove Type From Folder", C::remove_type}};
  struct Case {
    CFitServer* object;
    std::int32_t row;
    std::uint32_t code;
    std::int64_t argument;
    std::int64_t answer;
    Browse_menu menu;
  };
  const Case cases[] = {
      {&server, -1, C::call_menu, 1, 1, server_menu},
      {&server, -1, C::call_menu | 1, 1, 1, server_menu},  // bit 0 is ignored
      {&server, 0, C::call_menu, 1, 0, {}},                // the document's types: no menu here
      {&server, 1, C::call_menu, 1, 1, folder_menu},       // passed to the folder
      {&server, 2, C::call_menu, 1, 0, {}},                // no such row
      {&folder, -1, C::call_menu, 1, 1, folder_menu},
      {&folder, -1, C::call_menu, 2, 1, {}},
      {&folder, 0, C::call_menu, 1, 1, type_menu},
      {&folder, 1, C::call_menu, 1, 0, {}},
  };
  for (const Case& c : cases) {
    // A fresh menu for each case, because entries left from the case before would spoil the
    // comparison of the whole menu.
    Browse_menu menu;
    EXPECT_EQ(call(*c.object, c.code, c.argument, c.row, &menu), c.answer) << c.row;
    EXPECT_EQ(menu, c.menu) << c.row;
  }
  // Without a row nothing is answered; the display text needs only the text.
  Browse_call none{C::call_menu, 1, nullptr, nullptr, nullptr};
  EXPECT_EQ(server.CallServer(none), 0);
  std::string text;
  // With no row pointer, the argument of call_text names the row: 1 is "Work" on the server, and 0
  // is the first type on the folder.
  Browse_call display{C::call_text, 1, nullptr, nullptr, &text};
  EXPECT_EQ(server.CallServer(display), 1);
  EXPECT_EQ(text, "Work");
  display.argument = 0;
  EXPECT_EQ(folder.CallServer(display), 1);
  EXPECT_EQ(text, "Resource");
}

TEST_F(Type_folders, CommandsReachTheirObjects) {
  stored_folder("Work", {});
  CTypeFolderServer server(&doc);
  server.Load();
  prompts.texts = {std::string("Next")};
  EXPECT_EQ(call(server, C::call_command, C::add_folder, -1), 1);
  EXPECT_EQ(rows(server), "All Types,Work,Next");
  prompts.types = {102};
  // Row 2 is the folder with index 1. The server hands the command on, and the folder then asks
  // for the type because the command brings none.
  EXPECT_EQ(call(server, C::call_command, C::add_type, 2), 1);  // passed to "Next"
  EXPECT_EQ(rows(*server.folder(1)), "Calendar");
  prompts.texts = {std::string("Later")};
  EXPECT_EQ(call(*server.folder(1), C::call_command, C::rename_folder, -1), 1);
  EXPECT_EQ(call(*server.folder(1), C::call_command, C::new_type, -1), 1);
  EXPECT_EQ(rows(server), "All Types,Work,Later");
  // Row 1 is "Work", so the row is turned into folder index 0 before deleting.
  EXPECT_EQ(call(server, C::call_command, C::delete_folder, 1), 1);
  EXPECT_EQ(rows(server), "All Types,Later");
}

TEST_F(Type_folders, DataAndEvaluationAnswers) {
  stored_folder("Work", {100});
  CTypeFolderServer server(&doc);
  server.Load();
  CTypeFolder& folder = *server.folder(0);
  // The kind depends on the row's object: 9 for a folder row and 3 for a type row.
  EXPECT_EQ(server.GetVData(C::node_kind, 1).to_long(), 9);
  EXPECT_EQ(folder.GetVData(C::node_kind, 0).to_long(), 3);
  // Row 7 does not exist, yet the answer is still a string, so callers can convert it without
  // testing the row first.
  EXPECT_EQ(folder.GetVData(C::display_text, 7).GetTypeCode(), unsigned{variant::vt_string});
  std::string text;
  EXPECT_TRUE(server.GetStringData(C::display_text, text));
  // These calls take no row and answer for row 0. An empty folder has no row 0, so there they
  // return false.
  EXPECT_EQ(text, "All Types");
  EXPECT_TRUE(folder.GetStringData(C::display_text, text));
  EXPECT_EQ(text, "Resource");
  Fit_long_data n;
  EXPECT_TRUE(folder.GetLongData(C::node_kind, n));
  EXPECT_EQ(n.number, 3);
  CTypeFolder empty;
  EXPECT_FALSE(empty.GetStringData(C::display_text, text));
  EXPECT_FALSE(empty.GetLongData(C::node_kind, n));
  EXPECT_FALSE(server.SetVData(C::type_value, 1, variant(1)));

  variant v;
  // eval_text hands the expression back as text: "x + 1" is not computed.
  EXPECT_TRUE(server.Evaluate(v, "x + 1", C::eval_text));
  EXPECT_EQ(Var2String(v).str(), "x + 1");
  // The result keeps the type code the variant came in with, so the caller's choice of long type
  // survives the evaluation.
  v = variant::from_long(0, variant::vt_long_19);
  EXPECT_TRUE(folder.Evaluate(v, "", C::eval_node_kind));
  EXPECT_EQ(v.GetTypeCode(), unsigned{variant::vt_long_19});
  EXPECT_EQ(v.to_long(), 3);
  // Without a folder item nothing is evaluated.
  v = variant(5);
  // The expression is cut off on purpose. The call still returns true and leaves the value at 5,
  // so the text was not evaluated.
  EXPECT_TRUE(empty.Evaluate(v, "1 +", 0));
  EXPECT_EQ(v.to_long(), 5);
}

TEST(Type_folder_values, LongOfEachKind) {
  std::int32_t word = 77;
  struct Case {
    variant value;
    std::int64_t expected;
  };
  // Text counts up to its first non-digit, and fractions are cut towards zero, so 3.9 gives 3 and
  // -2.5 gives -2. An empty value, a date and a number too large for 64 bits all give 0.
  const Case cases[] = {{variant(12), 12}, {variant("42abc"), 42},  {variant(3.9), 3},   {variant::long_ref(&word), 77},
                        {variant(), 0},    {variant(vq_date{}), 0}, {variant(-2.5), -2}, {variant(1e300), 0}};
  for (const Case& c : cases) EXPECT_EQ(browse_long_of(c.value), c.expected) << c.value.GetTypeCode();
}

TEST_F(Type_folders, ClientsHearTheServerGoAndAReplacedStoreListsNothing) {
  stored_folder("Work", {100});
  kernel::qStore other;
  {
    CTypeFolderServer server(&doc);
    server.Load();
    server.AddClient(&client);
    // Taken while the right store is in place, so the failed lookup below is due to the store and
    // not to a wrong id.
    const std::uint32_t id = server.folder(0)->GetObjectId();
    EXPECT_NE(server.FindFolderById(id), nullptr);
    doc.store = &other;  // another project was opened
    EXPECT_EQ(server.GetPropertiesCount(), 1);
    EXPECT_EQ(server.FindFolderById(id), nullptr);
    server.RemoveTypeFromFolders(*type(100));
    doc.store = &store;
    // Both rows are back without a Load, so the folders were only hidden while the other store was
    // there.
    EXPECT_EQ(server.GetPropertiesCount(), 2);
  }
  // Checked after the block, because the notice comes from the server's destructor.
  EXPECT_EQ(client.gone, 1);
}

TEST(Type_folder_server, WithoutAStoreItHoldsOnlyAllTypes) {
  Document doc;
  CTypeFolderServer server(&doc);
  server.Load();
  EXPECT_EQ(server.GetPropertiesCount(), 1);
  // Without a store this must return without adding anything. This test installs no prompts
  // either.
  server.AddFolder();
  EXPECT_EQ(server.folder_count(), 0);
  EXPECT_EQ(server.FindFolderById(1), nullptr);
}

}  // namespace

namespace {
TEST(User_entity_types, AllButTheSystemRepositorysInIdOrder) {
  kernel::qStore store;
  kernel::Store_layer system;
  system.name = "system.vsr";
  const std::uint32_t sys = store.add_layer(system);
  kernel::Store_layer plans;
  plans.name = "Plans.vsr";
  const std::uint32_t base = store.add_layer(plans);
  store.resources().add_type(3, "sysEntityType", "", sys);
  store.resources().add_type(200, "Activity", "", base);
  store.resources().add_type(100, "Calendar", "", base);
  store.resources().add_type(900, "Local", "", 0);
  // The types were added as 200, 100, 900 and come back by id. By name, Activity would be first.
  // The type of layer 0 is listed with those of the named layer.
  EXPECT_EQ(user_entity_types(store),
            (std::vector<User_entity_type>{{100, "Calendar"}, {200, "Activity"}, {900, "Local"}}));
}
}  // namespace
