// The document's database project against a real server: made from an open
// project, opened by a second login that sees its items, and items checked out
// by one login read-only for the other until checked in.
#include "shell/document/database_project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/store_archive.h"
#include "platform/kernel/store/store_test_support.h"
#include "support/temp_folder.h"

namespace {

using namespace kernel;

// A variable that is not set reads as empty, because building a std::string from a null pointer is
// undefined.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Gives each test a project file on disk with three items, a binding to a database that does not
// exist yet, and two server logins, of which only alice may create that database.
class DatabaseProject : public ::testing::Test {
protected:
  Temp_folder folder{"dbproject"};
  Db_binding binding;
  std::string path;

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so without a server the tests
    // stop here with this hint.
    ASSERT_FALSE(env("KAVRA_PG_PORT").empty()) << "run through scripts/pg-cluster.sh run";
    binding.port = static_cast<std::uint16_t>(std::atoi(env("KAVRA_PG_PORT").c_str()));
    // The databases stay on the server after a test, so each test of a run gets its own: "plans 0
    // ...", then "plans 1 ...". The spaces and both kinds of quote in the name put the quoting of
    // identifiers, literals and connection strings to work.
    static int counter = 0;
    binding.database = "plans " + std::to_string(counter++) + " 'quoted' \"x\"";
    binding.project = "North \"line\"";
    // two logins; alice may make databases
    database::Database_store admin;
    database::Db_connect_info info;
    info.port = binding.port;
    // The test's own database is not made yet, so the administrator connects to the one named
    // postgres.
    info.database = "postgres";
    info.user = env("KAVRA_PG_USER");
    info.password = env("KAVRA_PG_PASSWORD");
    ASSERT_TRUE(admin.connect(info)) << admin.last_error();
    database::Odbc_link link;
    ASSERT_TRUE(link.connect(*database::odbc_connection_string(info)));
    for (const char* user : {"alice", "bob"}) {
      // Roles belong to the server, not to a database, so they outlast a test. From the second
      // test on CREATE ROLE fails because the role exists, and ALTER ROLE sets the password the
      // tests use.
      if (!link.execute("CREATE ROLE " + *database::sql_quote_identifier(user) + " LOGIN PASSWORD " +
                        *database::sql_quote_literal(std::string(user) + "-Pass1")))
        link.execute("ALTER ROLE " + *database::sql_quote_identifier(user) + " PASSWORD " +
                     *database::sql_quote_literal(std::string(user) + "-Pass1"));
    }
    // Bob is left without this right; CreationRefusedLeavesTheProjectUnbound relies on it.
    ASSERT_TRUE(link.execute("ALTER ROLE alice CREATEDB"));
    // the project on disk, with types of its own and three activities
    path = (folder.path() / "north.vsp").string();
    qStore staging;
    test_support::define_thing_types(staging, 0);
    // Makes "activity 0" to "activity 2", the names by which the tests find the items.
    for (int i = 0; i < 3; ++i)
      staging.create_item(*staging.GetEntityType("Thing"), "activity " + std::to_string(i));
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(store::write_store_layer(staging, 0, store::Store_file_kind::project, bytes, error)) << error;
    // Binary mode matters: in text mode Windows would write each byte 0x0A as 0x0D 0x0A and spoil
    // the file.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }

  // Searches layer 0 and returns the first item with this name, or null. After a rename an item is
  // found only under its new name, which is why some tests keep the pointer or the number instead.
  static qItem* named(qStore& store, const std::string& name) {
    for (qItem* item : store.items_of_layer(0))
      if (item->GetName() == name) return item;
    return nullptr;
  }
};

TEST_F(DatabaseProject, MadeFromTheOpenProjectAndOpenedByAnotherLogin) {
  Store_archive mine;
  ASSERT_EQ(mine.open(path, folder.path().string(), 0), open_loaded) << mine.last_error();
  Database_project a;
  ASSERT_TRUE(a.create(mine, binding, "alice", "alice-Pass1")) << a.error();
  // Creating the database also writes the binding into the open project's own store.
  EXPECT_EQ(binding_of(mine.store()), binding);

  Store_archive theirs;
  Database_project b;
  ASSERT_TRUE(b.connect(binding, "bob", "bob-Pass1")) << b.error();
  // The second login starts with an empty archive, so what it holds afterwards came through this
  // call.
  ASSERT_TRUE(b.open(theirs, path, folder.path().string())) << b.error();
  EXPECT_EQ(theirs.store().item_count(0), 3u);
  EXPECT_NE(named(theirs.store(), "activity 2"), nullptr);
  // Reading the items from the database must not count as an edit of the project.
  EXPECT_FALSE(theirs.is_modified());
  EXPECT_EQ(binding_of(theirs.store()), binding) << "the head names its database";
}

// The access rights of a new database project go in by the login that made it
// and come back, group by group, to every login; another login's save is
// refused and changes nothing.
TEST_F(DatabaseProject, AccessRightsTravelThroughTheDatabaseAndOnlyTheOwnerWritesThem) {
  Store_archive mine;
  ASSERT_EQ(mine.open(path, folder.path().string(), 0), open_loaded) << mine.last_error();
  Database_project a;
  ASSERT_TRUE(a.create(mine, binding, "alice", "alice-Pass1")) << a.error();
  Store_access_rights_function_matrix rights(3);
  // Group 2 gets ten entries, group 0 one and group 1 none, so an empty group between filled ones
  // must keep its place. 0xFFFFFFFF would not survive a signed 32-bit column.
  for (std::uint32_t i = 0; i < 10; ++i) ASSERT_TRUE(rights.add_access_right_function(2, {{i, i * 3, 0xFFFFFFFFu, 7}}));
  ASSERT_TRUE(rights.add_access_right_function(0, {{1, 2, 3, 4}}));
  ASSERT_TRUE(a.save_rights(rights)) << a.error();

  Database_project b;
  ASSERT_TRUE(b.connect(binding, "bob", "bob-Pass1")) << b.error();
  // Starts with the wrong number of groups and an entry of its own, so the comparison below passes
  // only if loading replaces both.
  Store_access_rights_function_matrix read(1);
  ASSERT_TRUE(read.add_access_right_function(0, {{9, 9, 9, 9}}));
  ASSERT_TRUE(b.load_rights(read)) << b.error();
  // Turns a matrix into nested vectors that compare by value. The outer vector is sized by the
  // group count first, so empty groups take part in the comparison.
  const auto lists = [](const Store_access_rights_function_matrix& m) {
    std::vector<std::vector<std::array<std::uint32_t, 4>>> out(static_cast<std::size_t>(m.get_user_groups_count()));
    for (int g = 0; g < m.get_user_groups_count(); ++g)
      for (int i = 0; i < m.get_access_functions_count_for_user_group(g); ++i) {
        const Store_access_right_function* f = m.get_access_function(g, i);
        out[static_cast<std::size_t>(g)].push_back({f->words[0], f->words[1], f->words[2], f->words[3]});
      }
    return out;
  };
  EXPECT_EQ(lists(read), lists(rights));
  EXPECT_EQ(read.get_access_functions_count_for_user_group(1), 0);

  Store_access_rights_function_matrix other(1);
  ASSERT_TRUE(other.add_access_right_function(0, {{0, 0, 0, 0}}));
  // Bob may read the rights but not write them. The matrix offered differs from the stored one, so
  // a save that went through would show in the load that follows.
  EXPECT_FALSE(b.save_rights(other));
  EXPECT_NE(b.error().find("may not change the access rights"), std::string::npos) << b.error();
  ASSERT_TRUE(b.load_rights(read)) << b.error();
  EXPECT_EQ(lists(read), lists(rights));
}

// The four refused attempts share one project object and one archive, so each also shows that the
// attempt before it left both usable.
TEST_F(DatabaseProject, CreationRefusedLeavesTheProjectUnbound) {
  Store_archive mine;
  ASSERT_EQ(mine.open(path, folder.path().string(), 0), open_loaded);
  Database_project p;
  // bob may not make databases
  EXPECT_FALSE(p.create(mine, binding, "bob", "bob-Pass1"));
  EXPECT_FALSE(p.error().empty());
  EXPECT_FALSE(binding_of(mine.store()));
  EXPECT_FALSE(p.create(mine, binding, "", ""));
  EXPECT_NE(p.error().find("user name"), std::string::npos) << "the login is taken from the user, never empty";
  EXPECT_FALSE(p.create(mine, binding, "alice", "wrong"));
  EXPECT_FALSE(binding_of(mine.store()));
  Db_binding unusable = binding;
  // In an ODBC connection string a semicolon ends a value, so this name would bring in a Uid
  // attribute of its own.
  unusable.database = "plans; Uid=admin";
  // The login is the one that may make databases, so only the name can be the reason for the
  // refusal.
  EXPECT_FALSE(p.create(mine, unusable, "alice", "alice-Pass1"));
  EXPECT_NE(p.error().find("may not hold"), std::string::npos) << p.error();
  EXPECT_FALSE(binding_of(mine.store()));
}

TEST_F(DatabaseProject, CheckedOutItemsAreCommittedOnCheckInAndSeenAfterGetLatest) {
  Store_archive mine, theirs;
  ASSERT_EQ(mine.open(path, folder.path().string(), 0), open_loaded);
  Database_project a, b;
  ASSERT_TRUE(a.create(mine, binding, "alice", "alice-Pass1")) << a.error();
  ASSERT_TRUE(b.connect(binding, "bob", "bob-Pass1"));
  ASSERT_TRUE(b.open(theirs, path, folder.path().string())) << b.error();

  qItem* item = named(mine.store(), "activity 1");
  ASSERT_NE(item, nullptr);
  // The number is the same in both stores and survives a rename, so it serves both logins as the
  // key for checking out and finding the item.
  const std::uint32_t number = item->GetId().number;
  ASSERT_TRUE(a.check_out(number)) << a.error();
  // The refusal must name the holder, because that text is what the user is shown.
  EXPECT_FALSE(b.check_out(number));
  EXPECT_NE(b.error().find("checked out by alice"), std::string::npos) << b.error();
  EXPECT_EQ(a.held_items(), std::vector<std::uint32_t>{number});
  EXPECT_TRUE(b.held_items().empty());

  // No write guard is set in this test, so the store takes changes directly and the check-out is
  // made by hand beforehand.
  mine.store().set_property(*item, "Label", Property_value(std::string("moved to km 4")));
  mine.store().rename_item(*item, "activity 1b");
  ASSERT_TRUE(a.check_in_all(mine.store())) << a.error();
  EXPECT_TRUE(a.held_items().empty());

  // Bob's store still has the old values after the check-in; they arrive when he asks for the
  // latest version.
  ASSERT_TRUE(b.get_latest(theirs.store())) << b.error();
  // Found by number, since the item no longer has the name bob's store knew.
  qItem* seen = theirs.store().find_item({0, number});
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->GetName(), "activity 1b");
  EXPECT_EQ(seen->get_property_str("Label"), "moved to km 4");
  ASSERT_TRUE(b.check_out(number)) << "free once checked in";

  // undo check out gives the item back without committing
  theirs.store().set_property(*seen, "Label", Property_value(std::string("bob's draft")));
  // Bob's draft stays out of the database, so alice reads back her own value and can check the
  // item out again.
  ASSERT_TRUE(b.undo_check_out());
  ASSERT_TRUE(a.get_latest(mine.store()));
  EXPECT_EQ(item->get_property_str("Label"), "moved to km 4");
  EXPECT_TRUE(a.check_out(number));

  // a reopened project shows the committed state
  Store_archive again;
  Database_project c;
  ASSERT_TRUE(c.connect(binding, "bob", "bob-Pass1"));
  // Alice holds the item again at this point, which does not stop another login from reading its
  // committed state.
  ASSERT_TRUE(c.open(again, path, folder.path().string()));
  ASSERT_NE(named(again.store(), "activity 1b"), nullptr);
  EXPECT_EQ(named(again.store(), "activity 1b")->get_property_str("Label"), "moved to km 4");
}

TEST_F(DatabaseProject, GuardAsksOnceChecksOutAndRefusesWhatAnotherLoginHolds) {
  Store_archive mine, theirs;
  ASSERT_EQ(mine.open(path, folder.path().string(), 0), open_loaded);
  Database_project a, b;
  ASSERT_TRUE(a.create(mine, binding, "alice", "alice-Pass1")) << a.error();
  ASSERT_TRUE(b.connect(binding, "bob", "bob-Pass1"));
  ASSERT_TRUE(b.open(theirs, path, folder.path().string())) << b.error();

  int asked_a = 0, asked_b = 0;
  std::vector<std::string> reports;
  // The second value of the answer is the "Apply to all items" choice. Guard a gives it as true
  // and guard b as false, so alice is asked once while bob is asked item by item.
  Check_out_guard guard_a(
      a, [&](const qItem&) { return Check_out_guard::Answer{(++asked_a, Ask_end::yes), true}; },
      [&](const std::string& text) { reports.push_back("a: " + text); });
  // Captured by reference, so a later assignment changes what bob's guard answers.
  Ask_end answer_b = Ask_end::yes;
  Check_out_guard guard_b(
      b, [&](const qItem& item) {
        ++asked_b;
        EXPECT_NE(check_out_question(item).find("is read only"), std::string::npos);
        return Check_out_guard::Answer{answer_b, false};
      },
      [&](const std::string& text) { reports.push_back("b: " + text); });
  mine.set_write_guard(&guard_a);
  theirs.set_write_guard(&guard_b);
  guard_a.reset(mine.store());
  guard_b.reset(theirs.store());

  qStore& s_a = mine.store();
  qStore& s_b = theirs.store();
  qItem* first = named(s_a, "activity 0");
  qItem* second = named(s_a, "activity 1");
  // "Apply to all items" with yes: one question checks out both
  EXPECT_TRUE(s_a.set_property(*first, "Label", Property_value(std::string("a0"))));
  EXPECT_TRUE(s_a.set_property(*second, "Label", Property_value(std::string("a1"))));
  EXPECT_EQ(asked_a, 1);
  EXPECT_EQ(a.held_items().size(), 2u);
  // after the late idle step it asks again, for an item not held yet
  guard_a.forget_answer();
  // The answer is forgotten but the item is still checked out, and that alone lets the change
  // through without a question.
  EXPECT_TRUE(s_a.set_property(*first, "Count", Property_value(std::int32_t{2})));
  EXPECT_EQ(asked_a, 1) << "a held item is not asked about";

  // bob: the item is alice's, the change does not happen and the holder is named
  qItem* their_first = named(s_b, "activity 0");
  // Bob answers yes, but the check-out behind the answer fails, so the store refuses the change
  // and reports the reason.
  EXPECT_FALSE(s_b.set_property(*their_first, "Label", Property_value(std::string("b0"))));
  EXPECT_EQ(their_first->get_property_str("Label"), "");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("b: activity 0: The item is checked out by alice"), std::string::npos) << reports[0];
  // a cancelled question changes nothing and checks nothing out
  answer_b = Ask_end::cancelled;
  qItem* their_third = named(s_b, "activity 2");
  // A cancelled question makes the rename return false; with the answer back at yes the same item
  // can be renamed.
  EXPECT_FALSE(s_b.rename_item(*their_third, "mine now"));
  EXPECT_TRUE(b.held_items().empty());
  answer_b = Ask_end::yes;
  EXPECT_TRUE(s_b.rename_item(*their_third, "bob's"));
  // items bob made himself change without a question
  const int before = asked_b;
  // The item is not in the database yet, so no other login could hold it and there is nothing to
  // ask.
  qItem* made = s_b.create_item(*s_b.GetEntityType("Thing"), "new one");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(s_b.set_property(*made, "Count", Property_value(std::int32_t{1})));
  EXPECT_EQ(asked_b, before);

  // alice checks in; bob's latest version takes her values past his guard
  ASSERT_TRUE(a.check_in_all(s_a)) << a.error();
  guard_a.released();
  // Bob's guard is still set and has no check-out for this item, yet the incoming values must
  // reach his store.
  ASSERT_TRUE(b.get_latest(s_b)) << b.error();
  EXPECT_EQ(their_first->get_property_str("Label"), "a0");
  EXPECT_EQ(their_first->get_property_i32("Count"), 2);
  // The guards are declared after the archives and so are destroyed before them. Taking them out
  // here keeps the archives from pointing at guards that are gone.
  mine.set_write_guard(nullptr);
  theirs.set_write_guard(nullptr);
}

// Work offline and back online: what this login held is committed on going
// offline; changes made offline, also across a save and reopen of the project
// file, are checked out again on going online and committed at check-in, while
// what others committed meanwhile is read.
TEST_F(DatabaseProject, OfflineChangesSurviveTheFileAndGoBackOnline) {
  Store_archive mine, theirs;
  ASSERT_EQ(mine.open(path, folder.path().string(), 0), open_loaded);
  Database_project a, b;
  ASSERT_TRUE(a.create(mine, binding, "alice", "alice-Pass1")) << a.error();
  ASSERT_TRUE(b.connect(binding, "bob", "bob-Pass1"));
  ASSERT_TRUE(b.open(theirs, path, folder.path().string())) << b.error();
  // Answers yes for all items, so one check-out question covers the test; there is no report
  // callback.
  Check_out_guard guard(a, [](const qItem&) { return Check_out_guard::Answer{Ask_end::yes, true}; }, nullptr);
  mine.set_write_guard(&guard);
  guard.reset(mine.store());

  qStore& s = mine.store();
  qItem* first = named(s, "activity 0");
  ASSERT_TRUE(s.set_property(*first, "Label", Property_value(std::string("before offline"))));
  qItem* made_online = s.create_item(*s.GetEntityType("Thing"), "made online");
  ASSERT_NE(made_online, nullptr);
  const std::uint32_t made_online_number = made_online->GetId().number;
  // An item made since the last check-in has no check-out of its own, so the guard's list has to
  // name it for it to be committed too. The list is taken before the connection closes.
  ASSERT_TRUE(a.go_offline(s, guard.pending_items(s))) << a.error();
  EXPECT_TRUE(a.error().empty()) << a.error();
  // Going offline ends the session, so what alice held is free for others from here on.
  EXPECT_FALSE(a.connected());
  EXPECT_TRUE(works_offline(s));
  ASSERT_TRUE(b.get_latest(theirs.store())) << b.error();
  EXPECT_EQ(named(theirs.store(), "activity 0")->get_property_str("Label"), "before offline");
  EXPECT_NE(theirs.store().find_item({0, made_online_number}), nullptr) << "new items are checked in too";

  // offline: changed without a question, then the file is saved and reopened
  ASSERT_TRUE(s.set_property(*named(s, "activity 1"), "Label", Property_value(std::string("offline edit"))));
  const std::string offline_path = (folder.path() / "offline.vsp").string();
  mine.set_write_guard(nullptr);
  ASSERT_EQ(mine.save(offline_path, 0, 0), save_done) << mine.last_error();
  Store_archive reopened;
  ASSERT_EQ(reopened.open(offline_path, folder.path().string(), 0), open_loaded) << reopened.last_error();
  qStore& r = reopened.store();
  EXPECT_TRUE(works_offline(r));
  // Not connected to anything: going online gets only the store and a login, so the server,
  // database and project have to come from the binding saved in the file.
  Database_project c;
  // Without a question callback: offline there is nothing to check out, so the changes below must
  // pass without asking.
  Check_out_guard offline_guard(c, nullptr, nullptr);
  reopened.set_write_guard(&offline_guard);
  offline_guard.reset(r);
  qItem* made_offline = r.create_item(*r.GetEntityType("Thing"), "made offline");
  ASSERT_NE(made_offline, nullptr);
  const std::uint32_t made_offline_number = made_offline->GetId().number;
  // This change is made after the reopen and the one to "activity 1" came with the file. Both must
  // be on the list of offline changes.
  ASSERT_TRUE(r.set_property(*named(r, "activity 0"), "Count", Property_value(std::int32_t{7})));

  // meanwhile bob commits another item
  qItem* their_third = named(theirs.store(), "activity 2");
  // An item that was not touched offline, so it is news for alice and not a conflict.
  ASSERT_TRUE(b.check_out(their_third->GetId().number));
  theirs.store().set_property(*their_third, "Label", Property_value(std::string("bob's")));
  ASSERT_TRUE(b.check_in_all(theirs.store())) << b.error();

  // A failed login must leave the offline state and its list of changes alone, because the next
  // attempt needs them.
  EXPECT_FALSE(c.go_online(r, "alice", "wrong"));
  EXPECT_TRUE(works_offline(r)) << "a refused login stays offline";
  ASSERT_TRUE(c.go_online(r, "alice", "alice-Pass1")) << c.error();
  EXPECT_FALSE(works_offline(r));
  // Going online merges both ways: items unchanged offline take the database's values, while
  // changed ones keep the local values.
  EXPECT_EQ(named(r, "activity 2")->get_property_str("Label"), "bob's");
  EXPECT_EQ(named(r, "activity 1")->get_property_str("Label"), "offline edit") << "kept over the database's copy";
  std::vector<std::uint32_t> held = c.held_items();
  std::sort(held.begin(), held.end());
  // The two changed items and the new one, in rising order of number to match the sorted list.
  // "activity 2" is missing because it was only read.
  const std::vector<std::uint32_t> expected_held{named(r, "activity 0")->GetId().number,
                                                 named(r, "activity 1")->GetId().number, made_offline_number};
  EXPECT_EQ(held, expected_held);
  EXPECT_FALSE(b.check_out(named(r, "activity 1")->GetId().number)) << "held by alice now";
  // Needs no list of pending items here, as the item made offline was already among those held
  // after going online.
  ASSERT_TRUE(c.check_in_all(r)) << c.error();
  ASSERT_TRUE(b.get_latest(theirs.store())) << b.error();
  EXPECT_EQ(named(theirs.store(), "activity 1")->get_property_str("Label"), "offline edit");
  EXPECT_EQ(named(theirs.store(), "activity 0")->get_property_i32("Count"), 7);
  EXPECT_NE(theirs.store().find_item({0, made_offline_number}), nullptr);
  reopened.set_write_guard(nullptr);
}

TEST_F(DatabaseProject, GoingOnlineWaitsWhileAnotherLoginHoldsAnItemChangedOffline) {
  Store_archive mine, theirs;
  ASSERT_EQ(mine.open(path, folder.path().string(), 0), open_loaded);
  Database_project a, b;
  ASSERT_TRUE(a.create(mine, binding, "alice", "alice-Pass1")) << a.error();
  ASSERT_TRUE(b.connect(binding, "bob", "bob-Pass1"));
  ASSERT_TRUE(b.open(theirs, path, folder.path().string())) << b.error();
  Check_out_guard guard(a, nullptr, nullptr);
  mine.set_write_guard(&guard);
  guard.reset(mine.store());
  // Nothing is checked out or new, so the list of pending items is empty.
  ASSERT_TRUE(a.go_offline(mine.store(), {}));
  qItem* second = named(mine.store(), "activity 1");
  ASSERT_TRUE(mine.store().set_property(*second, "Label", Property_value(std::string("offline"))));
  // Bob can take the item because an offline change holds nothing in the database; the clash shows
  // only when alice comes back.
  ASSERT_TRUE(b.check_out(second->GetId().number));

  // Going online succeeds or fails as a whole: after the refusal there is no connection, the
  // project is still offline and the local value is kept.
  EXPECT_FALSE(a.go_online(mine.store(), "alice", "alice-Pass1"));
  EXPECT_NE(a.error().find("checked out by bob"), std::string::npos) << a.error();
  EXPECT_FALSE(a.connected());
  EXPECT_TRUE(works_offline(mine.store()));
  EXPECT_EQ(second->get_property_str("Label"), "offline");
  ASSERT_TRUE(b.undo_check_out());
  // The same object can try again as soon as the item is free, with the offline change still on
  // its list.
  EXPECT_TRUE(a.go_online(mine.store(), "alice", "alice-Pass1")) << a.error();
  mine.set_write_guard(nullptr);
}

TEST_F(DatabaseProject, ReloginKeepsTheCheckOutsAndDetachLeavesAPlainProject) {
  Store_archive mine;
  ASSERT_EQ(mine.open(path, folder.path().string(), 0), open_loaded);
  Database_project a, b;
  ASSERT_TRUE(a.create(mine, binding, "alice", "alice-Pass1")) << a.error();
  ASSERT_TRUE(b.connect(binding, "bob", "bob-Pass1"));
  const std::uint32_t number = named(mine.store(), "activity 0")->GetId().number;
  ASSERT_TRUE(a.check_out(number));

  // The new login is tried before the old one is given up, so a wrong password costs neither the
  // connection nor the check-outs.
  EXPECT_FALSE(a.relogin("alice", "wrong"));
  EXPECT_TRUE(a.connected()) << "the old login stays";
  EXPECT_FALSE(a.relogin("", ""));
  ASSERT_TRUE(a.relogin("alice", "alice-Pass1")) << a.error();
  // The check-outs must move to the new session with the login; otherwise bob could take the item
  // in the next line.
  EXPECT_EQ(a.held_items(), std::vector<std::uint32_t>{number});
  EXPECT_FALSE(b.check_out(number));

  // Removes the binding from the store as well as closing the connection, so the project is
  // neither bound nor offline afterwards.
  a.detach(mine.store());
  EXPECT_FALSE(a.connected());
  EXPECT_FALSE(binding_of(mine.store()));
  EXPECT_FALSE(works_offline(mine.store()));
  EXPECT_TRUE(b.check_out(number)) << "the check-outs went with the connection";
}

// The server drops the session while an item is checked out with a change: going
// offline still works and keeps the change, which going online takes back.
TEST_F(DatabaseProject, LostConnectionGoesOfflineKeepingTheChanges) {
  Store_archive mine, theirs;
  ASSERT_EQ(mine.open(path, folder.path().string(), 0), open_loaded);
  Database_project a, b;
  ASSERT_TRUE(a.create(mine, binding, "alice", "alice-Pass1")) << a.error();
  Check_out_guard guard(a, [](const qItem&) { return Check_out_guard::Answer{Ask_end::yes, true}; }, nullptr);
  mine.set_write_guard(&guard);
  guard.reset(mine.store());
  qStore& s = mine.store();
  qItem* first = named(s, "activity 0");
  // The guard checks the item out for this change. The value exists only in the local store when
  // the session ends.
  ASSERT_TRUE(s.set_property(*first, "Label", Property_value(std::string("unsaved when the server went"))));

  database::Db_connect_info info;
  info.port = binding.port;
  info.database = "postgres";
  info.user = env("KAVRA_PG_USER");
  info.password = env("KAVRA_PG_PASSWORD");
  // A session of its own under the administrator's login, since the statement ends each session
  // that alice has.
  database::Odbc_link admin;
  ASSERT_TRUE(admin.connect(*database::odbc_connection_string(info)));
  ASSERT_TRUE(admin.execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'alice'"));

  // The client learns of the loss only when it next uses the connection, and this check-in is that
  // use.
  EXPECT_FALSE(a.check_in_all(s, guard.pending_items(s))) << "the connection is gone";
  // a change while the connection is gone is noted too
  qItem* second = named(s, "activity 1");
  // This item was not checked out before the loss and cannot be now, yet the change is accepted so
  // that the work is not lost.
  ASSERT_TRUE(s.set_property(*second, "Label", Property_value(std::string("after the loss"))));
  // Returns true although error() holds text: the message tells the user that the changes still
  // have to be checked in, not that going offline failed.
  ASSERT_TRUE(a.go_offline(s, guard.pending_items(s)));
  EXPECT_NE(a.error().find("checked in after going online"), std::string::npos) << a.error();
  EXPECT_TRUE(works_offline(s));
  std::vector<std::uint32_t> changed = offline_changes(s);
  std::sort(changed.begin(), changed.end());
  // Both the change made before the loss and the one made after it are kept for the return online.
  EXPECT_EQ(changed, (std::vector<std::uint32_t>{first->GetId().number, second->GetId().number}));
  EXPECT_EQ(first->get_property_str("Label"), "unsaved when the server went");

  ASSERT_TRUE(a.go_online(s, "alice", "alice-Pass1")) << a.error();
  // The guard's state dates from before the loss, so it is reset to the store as it is online
  // before its list of pending items is used.
  guard.reset(s);
  ASSERT_TRUE(a.check_in_all(s, guard.pending_items(s))) << a.error();
  // Bob connects only now, so what he sees can have come only from the check-in after the return.
  ASSERT_TRUE(b.connect(binding, "bob", "bob-Pass1"));
  ASSERT_TRUE(b.open(theirs, path, folder.path().string())) << b.error();
  EXPECT_EQ(named(theirs.store(), "activity 0")->get_property_str("Label"), "unsaved when the server went");
  EXPECT_EQ(named(theirs.store(), "activity 1")->get_property_str("Label"), "after the loss");
  mine.set_write_guard(nullptr);
}

// The ping tells a live connection from a lost one; the lock sweep frees an
// item checked out longer than the lock time-out, and only the project's.
TEST_F(DatabaseProject, ThePingNoticesALostConnectionAndTheSweepFreesOldCheckOuts) {
  Store_archive mine;
  ASSERT_EQ(mine.open(path, folder.path().string(), 0), open_loaded);
  Database_project a, b;
  ASSERT_TRUE(a.create(mine, binding, "alice", "alice-Pass1")) << a.error();
  ASSERT_TRUE(b.connect(binding, "bob", "bob-Pass1")) << b.error();
  EXPECT_TRUE(a.ping()) << a.error();
  const std::uint32_t number = named(mine.store(), "activity 0")->GetId().number;
  ASSERT_TRUE(a.check_out(number)) << a.error();
  // a fresh check-out outlives a sweep
  ASSERT_TRUE(b.erase_old_locks()) << b.error();
  // Bob's attempt doubles as the probe: it is refused for as long as the row of alice's check-out
  // exists.
  EXPECT_FALSE(b.check_out(number));
  EXPECT_NE(b.error().find("alice"), std::string::npos) << b.error();

  database::Db_connect_info info;
  info.port = binding.port;
  // The check-out table is in the project's own database, and a PostgreSQL session sees the tables
  // of one database only.
  info.database = binding.database;
  info.user = env("KAVRA_PG_USER");
  info.password = env("KAVRA_PG_PASSWORD");
  database::Odbc_link admin;
  ASSERT_TRUE(admin.connect(*database::odbc_connection_string(info)));
  // alice's check-out taken longer ago than the time-out (15 minutes)
  ASSERT_TRUE(admin.execute("UPDATE kv_checkout SET taken = now() - interval '16 minutes'"));
  ASSERT_TRUE(b.erase_old_locks()) << b.error();
  // Alice neither checked in nor undid anything, so it is the sweep that freed the item.
  EXPECT_TRUE(b.check_out(number)) << b.error();
  EXPECT_TRUE(a.ping()) << "the sweep leaves the connection alone";

  database::Odbc_link postgres;
  // The list of sessions covers the whole server, so any database will do for ending them.
  info.database = "postgres";
  ASSERT_TRUE(postgres.connect(*database::odbc_connection_string(info)));
  ASSERT_TRUE(postgres.execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'alice'"));
  // The ping has to reach the server to notice this, as nothing else has used the connection since
  // it was ended.
  EXPECT_FALSE(a.ping());
  EXPECT_NE(a.error().find("lost"), std::string::npos) << a.error();
  // Only alice's sessions were ended, so a failure here would mean that the ping reports more than
  // its own connection.
  EXPECT_TRUE(b.ping()) << b.error();
}

}  // namespace
