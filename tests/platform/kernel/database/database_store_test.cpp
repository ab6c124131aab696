// The database store against a real PostgreSQL server: the program runs inside a
// cluster of its own (scripts/pg-cluster.sh run), whose admin login it reads from
// the environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/database/database_store.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/store_file.h"
#include "platform/kernel/store/store_test_support.h"

namespace kernel::database {
namespace {

// An unset variable becomes an empty string, since a std::string must not be built from a null
// pointer.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The admin login, by default on the server's "postgres" database, from which other databases and
// roles can be made. Given a case's own database name, it works inside that database instead. An
// unset port would turn into 0, which is why SetUp checks the variable before anything connects.
Db_connect_info admin_info(const std::string& database = "postgres") {
  Db_connect_info info;
  info.port = static_cast<std::uint16_t>(std::atoi(env("KAVRA_PG_PORT").c_str()));
  info.database = database;
  info.user = env("KAVRA_PG_USER");
  info.password = env("KAVRA_PG_PASSWORD");
  return info;
}

// Runs the cluster script and waits for it to end, so a true result means the command has finished
// with exit status 0 before the next step of a case.
bool cluster(const std::string& command) {
  const std::string line = std::string(KAVRA_PG_CLUSTER_SCRIPT) + " " + command + " " + env("KAVRA_PG_DIR");
  return std::system(line.c_str()) == 0;
}

// Every case gets a database of its own with two logins, "alice" and "bob".
class Server : public ::testing::Test {
protected:
  std::string database;
  Db_connect_info alice, bob;
  // Both kinds of quote and a semicolon are in the name, so the cases that use it also exercise
  // quoting.
  const std::string project = "Plan 'A'; \"north\"";

  // A database is made for each case, but roles belong to the whole cluster, so both logins are
  // dropped and made again. This also restores alice's password after the case that changes it.
  void SetUp() override {
    ASSERT_FALSE(env("KAVRA_PG_PORT").empty()) << "run through scripts/pg-cluster.sh run";
    static int counter = 0;
    // PostgreSQL keeps only 63 bytes of an identifier, and the counter stands last. The longest
    // case name here has 50 characters: 11 for "kavra test ", 50, the underscore and one digit
    // make exactly 63, so a longer case name would cut into the counter.
    database = std::string("kavra test ") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
               std::to_string(counter++);
    Database_store admin;
    ASSERT_TRUE(admin.connect(admin_info())) << admin.last_error();
    ASSERT_TRUE(admin.create_database(database)) << admin.last_error();
    Odbc_link link;
    ASSERT_TRUE(link.connect(*odbc_connection_string(admin_info())));
    for (const char* user : {"alice", "bob"}) {
      link.execute("DROP ROLE IF EXISTS " + *sql_quote_identifier(user));
      // CREATE ROLE takes no bound parameters, so name and password are quoted into the text. The
      // password is the login's name plus "-Pass1", and must agree with the values set below.
      ASSERT_TRUE(link.execute("CREATE ROLE " + *sql_quote_identifier(user) + " LOGIN PASSWORD " +
                               *sql_quote_literal(std::string(user) + "-Pass1")))
          << link.last_error().message;
    }
    // Port and database are copied from the admin's login; only user and password differ.
    alice = bob = admin_info(database);
    alice.user = "alice";
    alice.password = "alice-Pass1";
    bob.user = "bob";
    bob.password = "bob-Pass1";
  }

  // A project with types of its own and `count` things.
  static std::vector<std::uint8_t> project_bytes(std::size_t count, const std::string& label = "first") {
    qStore store;
    test_support::define_thing_types(store, 0);
    for (std::size_t i = 0; i < count; ++i) {
      qItem* item = store.create_item(*store.GetEntityType("Thing"), "thing " + std::to_string(i));
      store.set_property(*item, "Label", Property_value(label));
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(store::write_store_layer(store, 0, store::Store_file_kind::project, bytes, error)) << error;
    return bytes;
  }

  // Opens the project as the program does: the head as a file, then the committed items.
  static bool open(Database_store& db, const std::string& project, qStore& store) {
    std::vector<std::uint8_t> head;
    std::vector<Item_change> changes;
    // A project that cannot be loaded returns false and leaves `store` untouched, so the caller
    // can report the session's own error.
    if (!db.load_project(project, head, changes)) return false;
    const auto kind = store::Store_file_kind::project;
    const store::Read_result read = store::read_store_file(store, head, "db", &kind, 0);
    EXPECT_TRUE(read.ok()) << read.error;
    std::string error;
    // The changes go on after the head, because they are laid over the types and items that the
    // head brings in.
    EXPECT_TRUE(apply_item_changes(store, changes, error)) << error;
    return read.ok();
  }

  // Returns the first item of layer 0 with this name. If there is none, the case is marked as
  // failed and a placeholder is returned, because a reference has to refer to something.
  static qItem& named(qStore& store, const std::string& name) {
    for (qItem* item : store.items_of_layer(0))
      if (item->GetName() == name) return *item;
    ADD_FAILURE() << "no item " << name;
    // Static, so that the returned reference stays valid after the call.
    static qStore none;
    return *none.create_item(*none.resources().add_type(1, "None", "", 0), "none");
  }
};

TEST_F(Server, WrongPasswordIsRefusedAndNeverShown) {
  Database_store db;
  Db_connect_info wrong = alice;
  // The semicolon and the brace have a meaning in a connection string, so the password must be
  // refused by the server and not break the string apart.
  wrong.password = "n0t;her}pass";
  EXPECT_FALSE(db.connect(wrong));
  EXPECT_FALSE(db.connected());
  EXPECT_NE(db.last_error().find("wrong password"), std::string::npos) << db.last_error();
  // Looks for the start of the password only, so that a message showing just a part of it fails
  // too.
  EXPECT_EQ(db.last_error().find("n0t;her"), std::string::npos);
  EXPECT_TRUE(db.connect(alice)) << db.last_error();
}

TEST_F(Server, SaveAndReopenKeepsEveryItemAndHostileNames) {
  const std::string hostile[] = {project, "a;b;c", std::string(10000, 'q') + "'\"", "x'); DELETE FROM kv_project; --"};
  Database_store db;
  ASSERT_TRUE(db.connect(alice)) << db.last_error();
  for (const std::string& name : hostile) {
    qStore store;
    test_support::define_thing_types(store, 0);
    // The item's name is cut to 200 characters, while its label carries the whole project name,
    // over 10,000 characters in the third case.
    qItem* item = store.create_item(*store.GetEntityType("Thing"), name.substr(0, 200));
    store.set_property(*item, "Label", Property_value(name));
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(store::write_store_layer(store, 0, store::Store_file_kind::project, bytes, error));
    ASSERT_TRUE(db.save_project(name, bytes)) << db.last_error();
  }
  Database_store other;
  ASSERT_TRUE(other.connect(bob)) << other.last_error();
  // The database is new, so the count proves that each name made a project of its own and that the
  // DELETE inside the last name did not run.
  EXPECT_EQ(other.project_names().size(), std::size(hostile));
  for (const std::string& name : hostile) {
    qStore store;
    ASSERT_TRUE(open(other, name, store)) << other.last_error();
    EXPECT_EQ(named(store, name.substr(0, 200)).get_property_str("Label"), name);
  }
}

TEST_F(Server, CheckOutMakesTheItemReadOnlyForTheOtherSession) {
  Database_store a, b;
  ASSERT_TRUE(a.connect(alice) && b.connect(bob));
  ASSERT_TRUE(a.save_project(project, project_bytes(3))) << a.last_error();
  qStore mine, theirs;
  // bob opens before alice commits, so his copy is out of date and his later refresh has something
  // to bring.
  ASSERT_TRUE(open(a, project, mine) && open(b, project, theirs));
  qItem& item = named(mine, "thing 1");
  const std::uint32_t number = item.GetId().number;

  EXPECT_TRUE(a.check_out(project, number).ok);
  EXPECT_TRUE(a.check_out(project, number).ok) << "asking again keeps it";
  const Checkout_result refused = b.check_out(project, number);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.holder, "alice");
  EXPECT_EQ(b.holder_of(project, number), "alice");

  // bob's commit of the item is refused and changes nothing
  qItem& their_item = named(theirs, "thing 1");
  theirs.set_property(their_item, "Label", Property_value(std::string("bob's")));
  // bob's own store keeps his label after the refusal; only the database is protected from it.
  EXPECT_FALSE(b.commit_items(project, {&their_item}));
  EXPECT_NE(b.last_error().find("checked out by alice"), std::string::npos) << b.last_error();

  // alice's commit is seen by bob after his refresh
  mine.set_property(item, "Label", Property_value(std::string("alice's")));
  ASSERT_TRUE(a.commit_items(project, {&item})) << a.last_error();
  std::vector<Item_change> changes;
  ASSERT_TRUE(b.refresh(project, changes));
  // One change, alice's: the refused commit by bob left no row behind.
  ASSERT_EQ(changes.size(), 1u);
  std::string error;
  ASSERT_TRUE(apply_item_changes(theirs, changes, error)) << error;
  // The reference taken before the refresh still shows the new value, so the change was applied to
  // the existing item, not to a replacement.
  EXPECT_EQ(their_item.get_property_str("Label"), "alice's");
  // `changes` still holds alice's change from the first refresh, so finding it empty also shows
  // that a refresh clears its output.
  ASSERT_TRUE(b.refresh(project, changes));
  EXPECT_TRUE(changes.empty()) << "a refresh reads each change once";

  // a third session opening now sees the change too
  Database_store c;
  ASSERT_TRUE(c.connect(bob));
  qStore third;
  // The head was saved before alice's edit, so her label can reach this store only through the
  // committed changes that open() lays over it.
  ASSERT_TRUE(open(c, project, third));
  EXPECT_EQ(named(third, "thing 1").get_property_str("Label"), "alice's");

  // once alice checks in, bob may check it out
  ASSERT_TRUE(a.release_all(project));
  EXPECT_TRUE(b.check_out(project, number).ok);
  // The roles are now reversed: bob holds the item and alice is the one refused.
  EXPECT_FALSE(a.check_out(project, number).ok);
}

TEST_F(Server, LocksOfASessionThatEndedAreCleared) {
  Database_store b;
  ASSERT_TRUE(b.connect(bob));
  {
    Database_store a;
    ASSERT_TRUE(a.connect(alice));
    ASSERT_TRUE(a.save_project(project, project_bytes(2)));
    ASSERT_TRUE(a.check_out(project, 1).ok);
    // Shows that the lock works while alice's session lives; without this, the success at the end
    // would prove nothing.
    EXPECT_FALSE(b.check_out(project, 1).ok);
    // killed from the server's side: its check-out row stays behind
    Odbc_link admin;
    ASSERT_TRUE(admin.connect(*odbc_connection_string(admin_info(database))));
    // Ends every session of the login alice on the server; the admin's and bob's go on.
    ASSERT_TRUE(admin.execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = ?",
                              {std::string("alice")}));
    std::vector<Sql_row> rows;
    // pg_terminate_backend only sends a signal and returns, so the loop asks until no session of
    // alice is listed. Checking earlier could still find her session alive and her lock in force.
    do {
      ASSERT_TRUE(admin.execute("SELECT count(*) FROM pg_stat_activity WHERE usename = ?", {std::string("alice")},
                                &rows));
    } while (rows.at(0).at(0) != "0");
  }
  // The row left behind no longer counts, as its session is gone: the item has no holder and bob
  // can take it.
  EXPECT_EQ(b.holder_of(project, 1), "");
  EXPECT_TRUE(b.check_out(project, 1).ok);
}

TEST_F(Server, SaveIsRefusedWhileOthersCommittedUnseenChanges) {
  Database_store a, b;
  ASSERT_TRUE(a.connect(alice) && b.connect(bob));
  ASSERT_TRUE(a.save_project(project, project_bytes(2)));
  qStore mine, theirs;
  ASSERT_TRUE(open(a, project, mine) && open(b, project, theirs));
  qItem& item = named(theirs, "thing 0");
  theirs.set_property(item, "Label", Property_value(std::string("bob was here")));
  // No check-out comes first: a commit goes through as long as no other session holds the item.
  ASSERT_TRUE(b.commit_items(project, {&item}));
  // alice opened the project before bob's commit and has not refreshed since, so her head would be
  // laid over a change she has not seen.
  EXPECT_FALSE(a.save_project(project, project_bytes(2, "alice's head")));
  EXPECT_NE(a.last_error().find("latest version"), std::string::npos) << a.last_error();
  qStore again;
  ASSERT_TRUE(open(b, project, again));
  EXPECT_EQ(named(again, "thing 0").get_property_str("Label"), "bob was here");
  // after getting the latest version the save goes through
  std::vector<Item_change> changes;
  // The changes are read but not applied to `mine`. What lifts the refusal is that the session has
  // read them, not what the new head contains.
  ASSERT_TRUE(a.refresh(project, changes));
  EXPECT_TRUE(a.save_project(project, project_bytes(2, "alice's head"))) << a.last_error();
}

TEST_F(Server, ServerGoneMidSessionIsAClearErrorAndReconnectWorks) {
  Database_store a;
  ASSERT_TRUE(a.connect(alice));
  ASSERT_TRUE(a.save_project(project, project_bytes(2)));
  qStore mine;
  ASSERT_TRUE(open(a, project, mine));
  qItem& item = named(mine, "thing 0");
  // Edited before the server stops and never committed, so this value exists only in memory during
  // the outage.
  mine.set_property(item, "Label", Property_value(std::string("kept")));

  ASSERT_TRUE(cluster("halt"));
  EXPECT_FALSE(a.commit_items(project, {&item}));
  EXPECT_FALSE(a.last_error().empty());
  // The failed commit itself makes the session notice the loss; no separate check is needed before
  // connected() turns false.
  EXPECT_FALSE(a.connected());
  EXPECT_EQ(item.get_property_str("Label"), "kept") << "nothing in memory is lost";
  ASSERT_TRUE(cluster("resume"));

  // The same object connects again, and the pending item is then committed without being edited or
  // loaded anew.
  ASSERT_TRUE(a.connect(alice)) << a.last_error();
  std::vector<Item_change> changes;
  ASSERT_TRUE(a.refresh(project, changes));
  ASSERT_TRUE(a.commit_items(project, {&item})) << a.last_error();
  Database_store b;
  ASSERT_TRUE(b.connect(bob));
  qStore theirs;
  ASSERT_TRUE(open(b, project, theirs));
  EXPECT_EQ(named(theirs, "thing 0").get_property_str("Label"), "kept");
}

TEST_F(Server, PasswordChangeChecksTheOldPassword) {
  Database_store a;
  ASSERT_TRUE(a.connect(alice));
  // The new password holds a quote, braces' end sign and semicolons, so it has to survive both the
  // SQL text that sets it and the connection string that later uses it.
  EXPECT_EQ(a.change_password("wrong", "New'P}a;s{s2"), Password_change::wrong_password);
  EXPECT_EQ(a.change_password("alice-Pass1", "New'P}a;s{s2"), Password_change::changed);
  Database_store check;
  // The old password must stop working; `a`, connected before the change, is not affected and goes
  // on to the relogin below.
  EXPECT_FALSE(check.connect(alice));
  Db_connect_info changed = alice;
  changed.password = "New'P}a;s{s2";
  EXPECT_TRUE(check.connect(changed)) << check.last_error();
  // logging in again as bob, the wrong password keeps the connection as it was
  EXPECT_FALSE(a.relogin("bob", "nope"));
  EXPECT_EQ(a.login(), "alice");
  EXPECT_TRUE(a.connected());
  EXPECT_TRUE(a.relogin("bob", "bob-Pass1")) << a.last_error();
  EXPECT_EQ(a.login(), "bob");
}

TEST_F(Server, LockReportWritesEachCheckOutWhileItRuns) {
  Temp_folder folder;
  const std::string path = (folder.path() / "locks.txt").string();
  Database_store a, b;
  ASSERT_TRUE(a.connect(alice) && b.connect(bob));
  ASSERT_TRUE(a.save_project(project, project_bytes(1)));
  // The folder does not exist, so the file cannot be opened, and a failed start must leave no
  // report running.
  EXPECT_FALSE(b.start_lock_report((folder.path() / "missing" / "x.txt").string()));
  EXPECT_FALSE(b.lock_report_running());
  ASSERT_TRUE(b.start_lock_report(path));
  // This check-out is made by alice's session while the report runs in bob's, and it does not
  // appear in the file.
  ASSERT_TRUE(a.check_out(project, 1).ok);
  EXPECT_FALSE(b.check_out(project, 1).ok);
  b.stop_lock_report();
  // Refused just like the one before, but after the stop, so it must add no line.
  EXPECT_FALSE(b.check_out(project, 1).ok);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string report = text.str();
  EXPECT_NE(report.find("\t1\tbob\theld by alice\n"), std::string::npos) << report;
  // One line in all: bob's refused request. Neither alice's check-out nor bob's request after the
  // stop is in it.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
}

// The project's access rights: written by the owner of the tables as one change,
// read back the same by every login, never changed by another login, and a
// damaged set is refused rather than read in part.
TEST_F(Server, AccessRightsAreKeptByTheOwnerAndReadByEveryLogin) {
  Database_store owner, a;
  ASSERT_TRUE(owner.connect(admin_info(database))) << owner.last_error();
  ASSERT_TRUE(a.connect(alice)) << a.last_error();
  // Filled beforehand, so that an empty result proves load_rights clears what it is given. A
  // project without any rights loads successfully as an empty set.
  Access_rights none = {{Access_right_record{{9, 9, 9, 9}}}};
  ASSERT_TRUE(a.load_rights(project, none)) << a.last_error();
  EXPECT_TRUE(none.empty());

  // Group 0 gets one record, group 1 none and group 2 nine, so the empty group in the middle has
  // to come back as well for the sets to be equal.
  Access_rights rights(3);
  rights[0].push_back(Access_right_record{{1, 2, 3, 4}});
  // Both large values lie beyond the signed 32-bit range and must not come back negative or cut.
  for (std::uint32_t i = 0; i < 9; ++i) rights[2].push_back(Access_right_record{{i, 0xFFFFFFFFu, 0x80000000u, 0}});
  ASSERT_TRUE(owner.save_rights(project, rights)) << owner.last_error();
  Access_rights read;
  ASSERT_TRUE(a.load_rights(project, read)) << a.last_error();
  EXPECT_EQ(read, rights);

  Access_rights taken(1);
  taken[0].push_back(Access_right_record{{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}});
  EXPECT_FALSE(a.save_rights(project, taken));
  EXPECT_NE(a.last_error().find("may not change the access rights"), std::string::npos) << a.last_error();
  ASSERT_TRUE(a.load_rights(project, read));
  EXPECT_EQ(read, rights);
  // the refused change left the session usable
  EXPECT_TRUE(a.ping());

  // a place missing from a group's list
  Odbc_link link;
  ASSERT_TRUE(link.connect(*odbc_connection_string(admin_info(database))));
  // Group 2 is the one with nine records, so removing place 4 leaves a gap with records on both
  // sides.
  ASSERT_TRUE(link.execute("DELETE FROM kv_rights WHERE project = ? AND user_group = 2 AND place = 4", {project}));
  EXPECT_FALSE(a.load_rights(project, read));
  // `read` still held the full set from the load before; a refused load empties it, so a caller
  // cannot go on with old or partial rights.
  EXPECT_TRUE(read.empty());
  EXPECT_NE(a.last_error().find("damaged"), std::string::npos) << a.last_error();
  // saving again mends it
  ASSERT_TRUE(owner.save_rights(project, rights)) << owner.last_error();
  ASSERT_TRUE(a.load_rights(project, read)) << a.last_error();
  EXPECT_EQ(read, rights);
}

}  // namespace
}  // namespace kernel::database
