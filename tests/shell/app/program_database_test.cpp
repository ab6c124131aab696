// The real kavra.exe with a database project on a real PostgreSQL server (the run
// is inside a cluster of its own): the program logs in, an edit checks the item
// out after the question, Check In commits it and the next open sees it; a second
// instance under another login finds the item held and changes nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/kernel/database/database_store.h"
#include "platform/kernel/database/odbc_link.h"
#include "platform/kernel/database/sql_text.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/store/store_archive.h"
#include "shell/document/database_project.h"
#include "shell/resources/resource.h"
#include "support/kavra_process.h"

namespace {

using namespace kavra_test;
using namespace std::chrono_literals;

// An unset variable and an empty one both come back as an empty string. getenv returns null for an
// unset name, and building a std::string from null is undefined, so the null has to be caught
// here; SetUp relies on this when it tests the port for emptiness.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// SetUp gives each test the sample project in a PostgreSQL database of its own and a project file
// bound to it. The tests drive the program by posting menu commands and answering its dialogs,
// wait for lines in its trace, and then look at the database through a second session. That
// session sees committed data only, which is how an edit held by the program is told apart from
// one checked in.
class KavraDatabase : public Kavra_program {
protected:
  // Port, database and project name of the test's own project. Tests that need another database
  // copy this and change the names, so the port always comes from the one SetUp read.
  Db_binding binding;
  std::string bound;  // the project file bound to the database

  void SetUp() override {
    Kavra_program::SetUp();
    // A skip or an early return in the base SetUp ends only that function, so the skipped state is
    // asked for here before any server is contacted.
    if (IsSkipped()) return;
    ASSERT_FALSE(env("KAVRA_PG_PORT").empty()) << "run through scripts/pg-cluster.sh run";
    binding.port = static_cast<std::uint16_t>(std::atoi(env("KAVRA_PG_PORT").c_str()));
    // The database is named after the running test, because all tests of a run share one cluster
    // and would otherwise meet each other's items and check-outs.
    binding.database = std::string("kavra program ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The quote marks are part of the project's name, so it gets through SQL text only where it is
    // quoted properly. The trace lines the tests wait for spell it the same way.
    binding.project = "Sample 'road'";
    kernel::database::Db_connect_info admin;
    admin.port = binding.port;
    // The test's own database does not exist yet, so the administrator connects to the one a
    // cluster has from the start. Roles belong to the whole cluster, so those made through this
    // connection can log in to the databases created later.
    admin.database = "postgres";
    admin.user = env("KAVRA_PG_USER");
    admin.password = env("KAVRA_PG_PASSWORD");
    kernel::database::Odbc_link link;
    ASSERT_TRUE(link.connect(*kernel::database::odbc_connection_string(admin))) << link.last_error().message;
    for (const char* user : {"alice", "bob"}) {
      // The role name goes into the statement as an identifier and the password as a string
      // literal; SQL quotes the two differently, hence the two helpers.
      const std::string role = *kernel::database::sql_quote_identifier(user);
      const std::string secret = *kernel::database::sql_quote_literal(std::string(user) + "-Pass1");
      // CREATE ROLE fails when an earlier test in the same cluster has already made the role.
      // ALTER ROLE then sets the password again, so either way the role ends with the password
      // that login() builds.
      if (!link.execute("CREATE ROLE " + role + " LOGIN PASSWORD " + secret)) {
        ASSERT_TRUE(link.execute("ALTER ROLE " + role + " PASSWORD " + secret));
      }
    }
    // the sample into its database, and the project file that names it
    kernel::Store_archive archive;
    ASSERT_EQ(archive.open(sample, windows_path(build_folder() + "/bin"), 0), kernel::open_loaded)
        << archive.last_error();
    // its on-open program edits the week: the edit asks for the check-out
    kernel::qStore& store = archive.store();
    kernel::qType* type = store.GetEntityType("sysDocumentProgram");
    ASSERT_NE(type, nullptr);
    // This program is stored in the project itself, so it runs whenever kavra.exe opens the bound
    // project. That is why the tests call answer_yes before they do anything else. Reading the
    // project through Database_project alone does not run it, so week_in_database still sees the
    // old name.
    kernel::qItem* program = store.create_item(*type, "EditWeek");
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(store.set_property(*program, "Event", kernel::Property_value(std::int32_t{1})));
    ASSERT_TRUE(store.set_property(*program, "Code", kernel::Property_value(std::string("WorkWeek.Name = \"Edited week\""))));
    Database_project maker;
    // The database is filled first and the archive saved afterwards, because the saved file has to
    // carry the binding by which the program finds its database. Saved the other way round, it
    // would be written before the project had one.
    ASSERT_TRUE(maker.create(archive, binding, admin.user, admin.password)) << maker.error();
    bound = dir + "\\bound.vsp";
    ASSERT_EQ(archive.save(bound, 0, kernel::archive_option::save_as), kernel::save_done) << archive.last_error();
  }

  // The password follows the same pattern as in SetUp, and the two must change together. The
  // trailing blank lets a caller append the project path or a further switch directly.
  std::string login(const char* user) {
    return std::string("/user ") + user + " /password " + user + "-Pass1 ";
  }

  // The week's name as a fresh session reads it from the database.
  std::string week_in_database() {
    // Each call connects anew as bob, so nothing cached by the program or by an earlier call can
    // answer. A failure comes back as text in brackets instead of an assertion: the function
    // returns a value, and the caller's comparison then prints the reason.
    Database_project reader;
    kernel::Store_archive archive;
    // The short circuit keeps open from running without a connection, and reader.error() then
    // tells about whichever of the two steps failed.
    if (!reader.connect(binding, "bob", "bob-Pass1") ||
        !reader.open(archive, bound, windows_path(build_folder() + "/bin")))
      return "(not read: " + reader.error() + ")";
    kernel::qItem* week = archive.store().GetQItem("WorkWeek");
    return week ? week->get_property_str("Name") : "(no week)";
  }

  // A copy of the program beside settings that name one data source; its path.
  std::string program_with_data_source(const std::string& source) {
    // The copy stands in the test's directory so that the settings written next to it apply to
    // this run alone and the built program's own settings stay as they are.
    const std::string program = dir + "\\kavra.exe";
    // These checks are EXPECT and not ASSERT because a fatal gtest assertion returns without a
    // value, which does not compile in a function that returns a string.
    EXPECT_TRUE(copy_file(exe, program));
    for (const char* file : {"KAVRAUserConfig.ini", "Kavra.vss", "excelprofile.vss"})
      EXPECT_TRUE(write_bytes(dir + "\\" + file, "[Settings]\r\n"));
    // The settings hold a single data source, so the tests can accept the engine dialog with OK
    // without choosing anything in it. The source text carries server, port, database and project,
    // and those last two names are what the new binding is later compared with.
    EXPECT_TRUE(write_bytes(dir + "\\store_config.xml",
                            "<RUDiruzEnvironment><section name=\"Default\"><set name=\"s\">" +
                                user_folder_entry(dir) + "<entry key=\"Repositories\" value=\"" +
                                windows_path(build_folder() + "/bin") +
                                "\"></entry></set><set name=\"DataSources\">"
                                "<entry key=\"Local server\" value=\"" +
                                source + "\"></entry></set></section></RUDiruzEnvironment>"));
    return program;
  }

  // Takes `path` in the save dialog that names the new database's project file.
  void name_project_file(Kavra_process& p, const std::string& path) {
    // Message boxes and other standard dialogs share the class "#32770", so the class alone would
    // not tell them from the save dialog. Having one of these two controls does; whichever is
    // there takes the path.
    HWND dialog = p.wait_window_if(
        "#32770", [](HWND w) { return ::IsWindowVisible(w) && (::GetDlgItem(w, 0x480) || ::GetDlgItem(w, 0x47c)); },
        20s);
    ASSERT_NE(dialog, nullptr) << trace_text();
    // The text is sent, so it is in the field before OK is pressed. OK itself is posted: the
    // program may go on to open further dialogs while handling it, and a sent message would hold
    // the test until that ends.
    HWND field = ::GetDlgItem(dialog, 0x480) ? ::GetDlgItem(dialog, 0x480) : ::GetDlgItem(dialog, 0x47c);
    ::SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  }

  // Answers the check-out question "&Yes".
  void answer_yes(Kavra_process& p) {
    // A fatal assertion in a helper only leaves the helper, so callers wrap this in
    // ASSERT_NO_FATAL_FAILURE to end the test too. The answer is posted so that the test can go on
    // while the program does the check-out.
    HWND ask = p.wait_dialog(1241);
    ASSERT_NE(ask, nullptr) << trace_text();
    ::PostMessageA(ask, WM_COMMAND, IDYES, 0);
  }
};

TEST_F(KavraDatabase, EditCheckedOutAndCheckedInIsSeenByTheNextOpen) {
  const std::string before = week_in_database();
  // Makes sure the check further down means something: had the new name been in the database from
  // the start, finding it after the check-in would prove nothing.
  ASSERT_NE(before, "Edited week");
  {
    Kavra_process p(exe, login("alice") + "\"" + bound + "\"", trace, errors);
    ASSERT_TRUE(wait_trace("database project opened: Sample 'road' as alice")) << trace_text();
    // The question comes from the project's on-open program, so it has to be answered before the
    // wait for the table; the program waits for the answer while its dialog is open.
    ASSERT_NO_FATAL_FAILURE(answer_yes(p));
    HWND main = nullptr, client = nullptr;
    ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
    // not committed until it is checked in
    EXPECT_EQ(week_in_database(), before);
    ::PostMessageA(main, WM_COMMAND, ID_CHECK_IN_ALL_DATA, 0);
    // The command was only posted, so the database may still hold the old name when PostMessage
    // returns. The trace line marks the point from which the new one can be expected.
    ASSERT_TRUE(wait_trace("checked in")) << trace_text();
    EXPECT_EQ(week_in_database(), "Edited week");
    close_unsaved(p);
  }
  // Looked at after the program has closed, so the lines it writes while closing are covered as
  // well.
  EXPECT_EQ(trace_text().find("alice-Pass1"), std::string::npos) << "the trace never holds a password";
  // opened again under the other login, the program sees the change (a batch run
  // asks nobody, so its own on-open edit is refused and changes nothing)
  Kavra_process again(exe,
                      login("bob") + "\"" + bound + "\" /e \"If WorkWeek.Name <> \\\"Edited week\\\" Then x = NotSeen.Name\" /q",
                      trace, errors);
  // The exit code carries the result of the /e text. If the week still had its old name, the
  // condition would hold and NotSeen.Name would be evaluated; no item of that name is made here,
  // so the run would fail. Zero therefore means that bob's session read alice's change.
  EXPECT_EQ(again.wait_exit(60s), 0) << trace_text() << error_text();
  EXPECT_NE(trace_text().find("database project opened: Sample 'road' as bob"), std::string::npos) << trace_text();
}

TEST_F(KavraDatabase, SecondInstanceFindsTheItemCheckedOutByTheFirst) {
  Kavra_process first(exe, login("alice") + "\"" + bound + "\"", trace, errors);
  ASSERT_TRUE(wait_trace("database project opened: Sample 'road' as alice")) << trace_text();
  ASSERT_NO_FATAL_FAILURE(answer_yes(first));
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(first, main, client));

  // a copy of the file bound to the same project, opened by a new instance as bob
  const std::string other = dir + "\\bound-bob.vsp";
  // The second instance gets a file of its own, so the two programs meet only in the database and
  // not over one project file.
  ASSERT_TRUE(copy_file(bound, other));
  // wait_trace and trace_text look at the first program's trace. The second one writes elsewhere,
  // so a line can be put down to alice's or bob's session with certainty.
  const std::string second_trace = dir + "\\second.txt";
  Kavra_process second(exe, login("bob") + "/new \"" + other + "\"", second_trace, dir + "\\second-errors.txt");
  const auto wait_second = [&](const std::string& text) {
    // Reads the whole trace again every 50 ms for up to 30 seconds. A line written before the call
    // counts too, so a fast program is not missed, but the same text cannot be waited for a second
    // time this way.
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
      if (read_text(second_trace).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  ASSERT_TRUE(wait_second("database project opened: Sample 'road' as bob")) << read_text(second_trace);
  // Bob is asked just as alice was: the question comes first, and only after his Yes does the
  // server turn the check-out down because alice holds the item.
  ASSERT_NO_FATAL_FAILURE(answer_yes(second));
  ASSERT_TRUE(wait_second("check out refused: ")) << read_text(second_trace);
  EXPECT_NE(read_text(second_trace).find("checked out by alice"), std::string::npos) << read_text(second_trace);
  // the refusal's box
  HWND refusal = second.wait_dialog(IDOK);
  ASSERT_NE(refusal, nullptr) << read_text(second_trace);
  ::PostMessageA(refusal, WM_COMMAND, IDOK, 0);

  // bob's refused edit committed nothing; alice's check-in commits hers
  ::PostMessageA(main, WM_COMMAND, ID_CHECK_IN_ALL_DATA, 0);
  // This waits on alice's trace. Her commit has to be in the database before bob asks for the
  // latest version below, or his refresh would find nothing new.
  ASSERT_TRUE(wait_trace("checked in")) << trace_text();
  EXPECT_EQ(week_in_database(), "Edited week");

  // bob's refresh reads alice's change: his project saved then holds it
  HWND second_main = second.find_window("ruDiruzMainWndClass");
  ASSERT_NE(second_main, nullptr);
  ::PostMessageA(second_main, WM_COMMAND, ID_GET_LATEST_VERSION, 0);
  ASSERT_TRUE(wait_second("latest version read: ")) << read_text(second_trace);
  const std::string second_text = read_text(second_trace);
  const std::size_t read_at = second_text.find("latest version read: ");
  // Cuts out the one trace line, from its text to the line break. If the break is not written yet,
  // find gives npos, the length becomes larger than what is left, and substr stops at the end of
  // the text.
  const std::string read_line = second_text.substr(read_at, second_text.find('\n', read_at) - read_at);
  EXPECT_NE(read_line.find("WorkWeek"), std::string::npos) << read_line;
  // The first and the last occurrence are at the same place only if there is exactly one; the wait
  // above has already shown that there is at least one. The refresh therefore did not set off a
  // second refusal.
  EXPECT_EQ(second_text.find("check out refused: "), second_text.rfind("check out refused: "))
      << "bob was asked more than once: " << second_text;
  close_unsaved(second);
  close_unsaved(first);
}

// "Create New Data Database" with a registered server: the login comes from the
// user, the database and its tables are made, and the project is saved as a file
// bound to it, which a later open reads from the database.
TEST_F(KavraDatabase, CreatingADatabaseProjectFromTheMenu) {
  const std::string program = program_with_data_source("Server=127.0.0.1;Port=" + std::to_string(binding.port) +
                                                       ";Database=kavra created;Project=Created plan");
  // A working copy, since the test lets the program save over the very file it has open; the
  // shared sample must stay as it is for the other tests.
  const std::string project = sample_copy("created.vsp");
  // Kept for the check after the refused login: the save dialog names this same file, so a program
  // that opened it for writing too early would have cut it short by then.
  const std::size_t size_before = read_text(project).size();
  Kavra_process p(program, "\"" + project + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  ::PostMessageA(main, WM_COMMAND, ID_CREATE_DATA_DATABASE, 0);
  HWND engines = p.wait_dialog(1207);
  ASSERT_NE(engines, nullptr) << trace_text();
  ::PostMessageA(engines, WM_COMMAND, IDOK, 0);
  ASSERT_NO_FATAL_FAILURE(name_project_file(p, project));

  // a wrong password first: refused, the file untouched, asked again
  const auto log_in = [&](const std::string& user, const std::string& password) {
    // The dialog is looked up anew on each call because the program shows a fresh one after a
    // refused login. Control 1245 takes the user and 1246 the password; 1246 is also the control
    // by which the dialog is recognised.
    HWND login = p.wait_dialog(1246);
    ASSERT_NE(login, nullptr) << trace_text();
    ::SendMessageA(::GetDlgItem(login, 1245), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(user.c_str()));
    ::SendMessageA(::GetDlgItem(login, 1246), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(password.c_str()));
    ::PostMessageA(login, WM_COMMAND, IDOK, 0);
  };
  ASSERT_NO_FATAL_FAILURE(log_in(env("KAVRA_PG_USER"), "wrong"));
  ASSERT_TRUE(wait_trace("database not created: ")) << trace_text();
  EXPECT_EQ(read_text(project).size(), size_before) << "the proposed file is never emptied";
  // The message about the refusal has to be closed first; the program asks for the login again
  // only after that.
  HWND box = p.wait_dialog(IDOK);
  ASSERT_NE(box, nullptr);
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_NO_FATAL_FAILURE(log_in(env("KAVRA_PG_USER"), env("KAVRA_PG_PASSWORD")));
  ASSERT_TRUE(wait_trace("database project created: Created plan in kavra created")) << trace_text();
  close_unsaved(p);
  // Searching for an empty text always succeeds at position 0, so this check needs a run whose
  // administrator password is set.
  EXPECT_EQ(trace_text().find(env("KAVRA_PG_PASSWORD")), std::string::npos);

  // the saved file names its database, and the database holds the project
  kernel::Store_archive file;
  // Here the project file itself is read, without the database. The reader below goes through the
  // binding found in it, so the two archives come from different places and comparing their item
  // counts means something.
  ASSERT_EQ(file.open(project, windows_path(build_folder() + "/bin"), 0), kernel::open_loaded) << file.last_error();
  const std::optional<Db_binding> saved = binding_of(file.store());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->database, "kavra created");
  EXPECT_EQ(saved->project, "Created plan");
  Database_project reader;
  kernel::Store_archive archive;
  // Bob did not create this database, so his login also shows that a new database can be read by
  // users other than its maker.
  ASSERT_TRUE(reader.connect(*saved, "bob", "bob-Pass1")) << reader.error();
  ASSERT_TRUE(reader.open(archive, project, windows_path(build_folder() + "/bin"))) << reader.error();
  EXPECT_EQ(archive.store().item_count(0), file.store().item_count(0));
  EXPECT_NE(archive.store().GetQItem("WorkWeek"), nullptr);
}

// A project file that another program holds cannot take the new project: the
// user is told before any login, no database is made and the file keeps its bytes.
TEST_F(KavraDatabase, CreatingADatabaseForAFileThatCannotBeWrittenAsksNoLogin) {
  const std::string program = program_with_data_source("Server=127.0.0.1;Port=" + std::to_string(binding.port) +
                                                       ";Database=kavra held;Project=Held plan");
  const std::string project = sample_copy("held.vsp");
  const std::string before = read_text(project);
  Kavra_process p(program, "\"" + project + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  // A share mode of 0 makes every other attempt to open the file fail until the handle is closed.
  // The call itself succeeds only if nobody else has the file open, so it has to wait until the
  // program has started and finished reading.
  HANDLE held = ::CreateFileA(project.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ::PostMessageA(main, WM_COMMAND, ID_CREATE_DATA_DATABASE, 0);
  HWND engines = p.wait_dialog(1207);
  ASSERT_NE(engines, nullptr) << trace_text();
  ::PostMessageA(engines, WM_COMMAND, IDOK, 0);
  ASSERT_NO_FATAL_FAILURE(name_project_file(p, project));
  HWND box = p.wait_window_if("#32770", [](HWND w) {
    // A message box keeps its text in a static control with the id -1, which is 0xFFFF as a 16-bit
    // id. A dialog without such a control leaves the buffer empty and does not match. rfind with
    // position 0 tests only the beginning, so whatever follows in the message does not matter.
    char text[512] = {};
    ::GetDlgItemTextA(w, 0xFFFF, text, sizeof text);
    return ::IsWindowVisible(w) && std::string(text).rfind("Could not create or open file!", 0) == 0;
  }, 20s);
  ::CloseHandle(held);
  // The handle is closed just before this, so a failed assertion does not leave the file locked
  // for the rest of the run.
  ASSERT_NE(box, nullptr) << trace_text();
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_trace("database not created: the project file cannot be written")) << trace_text();
  // Proving that something does not appear costs the full timeout, so it is kept to a second. It
  // comes after the trace line for the refusal, when the program has already given up.
  EXPECT_EQ(p.wait_dialog(1246, 1s), nullptr) << "no login is asked for";
  close_unsaved(p);
  EXPECT_EQ(read_text(project), before);
  EXPECT_EQ(trace_text().find("database project created"), std::string::npos);
}

// Creating a database for a project read from one, and giving up at the login:
// the user is told that only reopening the project brings its database back,
// and the project's own file is not touched.
TEST_F(KavraDatabase, GivingUpANewDatabaseOfADatabaseProjectSaysToReopen) {
  const std::string program = program_with_data_source("Server=127.0.0.1;Port=" + std::to_string(binding.port) +
                                                       ";Database=kavra given up;Project=Given up");
  // The complete contents, not just the size, so that a rewrite of equal length would show up as
  // well.
  const std::string before = read_text(bound);
  Kavra_process p(program, login("alice") + "\"" + bound + "\"", trace, errors);
  ASSERT_TRUE(wait_trace("database project opened: Sample 'road' as alice")) << trace_text();
  ASSERT_NO_FATAL_FAILURE(answer_yes(p));
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
  ::PostMessageA(main, WM_COMMAND, ID_CREATE_DATA_DATABASE, 0);
  HWND engines = p.wait_dialog(1207);
  ASSERT_NE(engines, nullptr) << trace_text();
  ::PostMessageA(engines, WM_COMMAND, IDOK, 0);
  ASSERT_NO_FATAL_FAILURE(name_project_file(p, dir + "\\given up.vsp"));
  HWND login_box = p.wait_dialog(1246);
  ASSERT_NE(login_box, nullptr) << trace_text();
  ::PostMessageA(login_box, WM_COMMAND, IDCANCEL, 0);
  // The whole message is compared this time, because its second line, about reopening the project,
  // is what sets this case apart from a project that had no database.
  HWND box = p.wait_window_if("#32770", [](HWND w) {
    char text[512] = {};
    ::GetDlgItemTextA(w, 0xFFFF, text, sizeof text);
    return ::IsWindowVisible(w) &&
           std::string(text) == "New database was not created.\nTo reconnect to previous database reopen project.";
  }, 20s);
  ASSERT_NE(box, nullptr) << trace_text();
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  // Gives the box up to 10 seconds (200 times 50 ms) to go away, so that closing the program does
  // not start while it is still up.
  for (int i = 0; i < 200 && ::IsWindow(box); ++i) std::this_thread::sleep_for(50ms);
  close_unsaved(p);
  EXPECT_EQ(read_text(bound), before);
  EXPECT_FALSE(file_exists(dir + "\\given up.vsp"));
  EXPECT_EQ(trace_text().find("database project created"), std::string::npos);
}

// A project read from its database carries that database's access rights; a new
// database made for it is told to the application through the project's
// "tcAppInterface" (its type's third operation with the database's name and
// location, its fourth with the third's answer), and the rights then go into
// the new database.
TEST_F(KavraDatabase, ANewDatabaseIsRegisteredWithTheApplicationAndGetsTheProjectsRights) {
  // a project of its own: an interface item whose type has four operations
  Db_binding first = binding;
  // SetUp's database stays out of this: the rights and the interface item go into a second one,
  // built from the sample and not from the bound file.
  first.database = "kavra rights source";
  first.project = "Rights plan";
  const std::string source = dir + "\\rights.vsp";
  {
    kernel::Store_archive archive;
    ASSERT_EQ(archive.open(sample, windows_path(build_folder() + "/bin"), 0), kernel::open_loaded)
        << archive.last_error();
    kernel::qStore& store = archive.store();
    kernel::qType* app = store.resources().add_type(9050, "AppInterface", "", 0);
    ASSERT_NE(app, nullptr);
    // The order of this list is what counts. The program takes the third and fourth operation by
    // position, so "Register" and "Apply" have to stay in those places whatever they are called.
    for (const char* name : {"Open", "Close", "Register", "Apply"})
      ASSERT_TRUE(app->add_method({name, std::string("app_") + name, "AppCode"}));
    ASSERT_NE(store.create_item(*app, "AppLink"), nullptr);
    kernel::qItem* code = store.create_item(*store.GetEntityType("sysModule"), "AppCode");
    ASSERT_NE(code, nullptr);
    // app_Register returns a number that depends on both arguments, so the trace shows whether
    // they arrived complete and in the right order. app_Apply evaluates an unknown name for
    // anything below 16000, which makes the run fail unless it is handed that number: the 16
    // letters of the database's name alone give 16000.
    ASSERT_TRUE(store.set_property(*code, "Source", kernel::Property_value(std::string(
        "Function app_Open()\nEnd Function\nFunction app_Close()\nEnd Function\n"
        "Function app_Register(name, location)\n  app_Register = Len(name) * 1000 + Len(location)\nEnd Function\n"
        "Function app_Apply(n)\n  If n < 16000 Then app_Apply = NoSuchThing.Value\nEnd Function\n"))));
    kernel::qItem* program = store.create_item(*store.GetEntityType("sysDocumentProgram"), "SetInterface");
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(store.set_property(*program, "Event", kernel::Property_value(std::int32_t{1})));
    ASSERT_TRUE(store.set_property(*program, "Code", kernel::Property_value(std::string("tcAppInterface = AppLink"))));
    Database_project maker;
    ASSERT_TRUE(maker.create(archive, first, env("KAVRA_PG_USER"), env("KAVRA_PG_PASSWORD"))) << maker.error();
    // Two user groups, of which only group 1 gets a function. The empty group 0 has to survive the
    // transfer too, or the later group would move down by one.
    Store_access_rights_function_matrix rights(2);
    ASSERT_TRUE(rights.add_access_right_function(1, {{7, 8, 9, 0xFFFFFFFFu}}));
    // The rights are saved after create, since they go into the database that create makes. The
    // program under test reads them from there when it opens the project.
    ASSERT_TRUE(maker.save_rights(rights)) << maker.error();
    ASSERT_EQ(archive.save(source, 0, kernel::archive_option::save_as), kernel::save_done) << archive.last_error();
  }
  const std::string program = program_with_data_source("Server=127.0.0.1;Port=" + std::to_string(binding.port) +
                                                       ";Database=kavra registered;Project=Registered plan");
  Kavra_process p(program, login("alice") + "\"" + source + "\"", trace, errors);
  ASSERT_TRUE(wait_trace("database project opened: Rights plan as alice")) << trace_text();
  HWND main = nullptr, client = nullptr;
  // No check-out question is answered before this: the project was made from the plain sample,
  // which lacks the EditWeek program that SetUp adds to the bound one.
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
  ::PostMessageA(main, WM_COMMAND, ID_CREATE_DATA_DATABASE, 0);
  HWND engines = p.wait_dialog(1207);
  ASSERT_NE(engines, nullptr) << trace_text();
  ::PostMessageA(engines, WM_COMMAND, IDOK, 0);
  const std::string project = dir + "\\registered.vsp";
  ASSERT_NO_FATAL_FAILURE(name_project_file(p, project));
  HWND login_box = p.wait_dialog(1246);
  ASSERT_NE(login_box, nullptr) << trace_text();
  ::SendMessageA(::GetDlgItem(login_box, 1245), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(env("KAVRA_PG_USER").c_str()));
  ::SendMessageA(::GetDlgItem(login_box, 1246), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(env("KAVRA_PG_PASSWORD").c_str()));
  ::PostMessageA(login_box, WM_COMMAND, IDOK, 0);
  // the third operation answers from the lengths of the name ("kavra registered", 16) and the location
  const std::string location = "127.0.0.1:" + std::to_string(binding.port);
  // With a four-digit port the location has 14 characters, nine for the address, one for the colon
  // and four for the port, so the line ends in (16014). Swapped arguments would give 14016.
  ASSERT_TRUE(wait_trace("database registered with the application: kavra registered at " + location + " (" +
                         std::to_string(16 * 1000 + location.size()) + ")"))
      << trace_text();
  ASSERT_TRUE(wait_trace("access rights saved: 2 user groups")) << trace_text();
  close_unsaved(p);
  EXPECT_EQ(trace_text().find("did not register"), std::string::npos) << trace_text();
  EXPECT_EQ(trace_text().find(env("KAVRA_PG_PASSWORD")), std::string::npos);

  Db_binding made = binding;
  made.database = "kavra registered";
  made.project = "Registered plan";
  Database_project reader;
  ASSERT_TRUE(reader.connect(made, "bob", "bob-Pass1")) << reader.error();
  Store_access_rights_function_matrix read;
  ASSERT_TRUE(reader.load_rights(read)) << reader.error();
  ASSERT_EQ(read.get_user_groups_count(), 2);
  EXPECT_EQ(read.get_access_functions_count_for_user_group(0), 0);
  ASSERT_EQ(read.get_access_functions_count_for_user_group(1), 1);
  // The word with all 32 bits set is larger than any signed 32-bit value, so it comes back
  // unchanged only if neither the way into the database nor the way out cuts it or turns its sign.
  EXPECT_EQ(read.get_access_function(1, 0)->words[3], 0xFFFFFFFFu);
}

// A type whose index names a property it does not have refuses the new
// database before any file is asked for or any login: the user is told which
// field, and no database is made.
TEST_F(KavraDatabase, AnIndexOnAPropertyATypeLacksRefusesTheNewDatabase) {
  const std::string project = dir + "\\indexed.vsp";
  {
    kernel::Store_archive archive;
    ASSERT_EQ(archive.open(sample, windows_path(build_folder() + "/bin"), 0), kernel::open_loaded)
        << archive.last_error();
    kernel::qType* indexed = archive.store().resources().add_type(9051, "Indexed", "", 0);
    ASSERT_NE(indexed, nullptr);
    ASSERT_TRUE(indexed->add_property({"Code", kernel::Property_kind::string, {}, "", 0}));
    // Of the two fields the index names, "Code" exists and "Lost" does not. The message must
    // therefore end with Indexed.Lost alone, which the search for the box tests.
    ASSERT_TRUE(indexed->add_index({"ByCode", {"Code", "Lost"}}));
    ASSERT_EQ(archive.save(project, 0, kernel::archive_option::save_as), kernel::save_done) << archive.last_error();
  }
  const std::string program = program_with_data_source("Server=127.0.0.1;Port=" + std::to_string(binding.port) +
                                                       ";Database=kavra indexed;Project=Indexed plan");
  Kavra_process p(program, "\"" + project + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  ::PostMessageA(main, WM_COMMAND, ID_CREATE_DATA_DATABASE, 0);
  HWND engines = p.wait_dialog(1207);
  ASSERT_NE(engines, nullptr) << trace_text();
  ::PostMessageA(engines, WM_COMMAND, IDOK, 0);
  HWND box = p.wait_window_if("#32770", [](HWND w) {
    char text[1024] = {};
    ::GetDlgItemTextA(w, 0xFFFF, text, sizeof text);
    const std::string shown = text;
    const std::string tail = "\nProperties:\nIndexed.Lost";
    // The size is compared first because the subtraction is unsigned and would wrap round for a
    // shorter text. Being strictly longer also demands some message in front of the list.
    return ::IsWindowVisible(w) && shown.size() > tail.size() &&
           shown.compare(shown.size() - tail.size(), tail.size(), tail) == 0;
  }, 20s);
  ASSERT_NE(box, nullptr) << trace_text();
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_trace("database not created: invalid index fields")) << trace_text();
  // The box must be gone before the two checks for absent dialogs, which would otherwise run while
  // the program is still waiting in it.
  for (int i = 0; i < 200 && ::IsWindow(box); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(p.wait_dialog(1246, 500ms), nullptr) << "no login is asked for";
  EXPECT_EQ(p.wait_window_if(
                "#32770", [](HWND w) { return ::IsWindowVisible(w) && (::GetDlgItem(w, 0x480) || ::GetDlgItem(w, 0x47c)); },
                500ms),
            nullptr)
      << "no project file is asked for";
  close_unsaved(p);
  kernel::database::Database_store probe;
  kernel::database::Db_connect_info info;
  info.port = binding.port;
  info.database = "kavra indexed";
  info.user = env("KAVRA_PG_USER");
  info.password = env("KAVRA_PG_PASSWORD");
  EXPECT_FALSE(probe.connect(info));
  // A failed connection alone could also mean a wrong password or a stopped server. Only the
  // reason, that the database does not exist, shows that none was made.
  EXPECT_TRUE(probe.database_missing()) << probe.last_error();
}

// "Create New Developer Database" takes the same road: the chosen server gets
// the database and the project, and the saved file is bound to it.
TEST_F(KavraDatabase, CreatingADeveloperDatabaseFromTheMenu) {
  const std::string program = program_with_data_source("Server=127.0.0.1;Port=" + std::to_string(binding.port) +
                                                       ";Database=kavra developer;Project=Developer plan");
  const std::string project = sample_copy("developer.vsp");
  Kavra_process p(program, "\"" + project + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  ::PostMessageA(main, WM_COMMAND, ID_CREATE_DEVELOPER_DATABASE, 0);
  HWND engines = p.wait_dialog(1207);
  ASSERT_NE(engines, nullptr) << trace_text();
  ::PostMessageA(engines, WM_COMMAND, IDOK, 0);
  ASSERT_NO_FATAL_FAILURE(name_project_file(p, project));
  // From here on the steps are those of the data database: login dialog, creation, saved file.
  // Only the menu command that started them is different.
  HWND login = p.wait_dialog(1246);
  ASSERT_NE(login, nullptr) << trace_text();
  ::SendMessageA(::GetDlgItem(login, 1245), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(env("KAVRA_PG_USER").c_str()));
  ::SendMessageA(::GetDlgItem(login, 1246), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(env("KAVRA_PG_PASSWORD").c_str()));
  ::PostMessageA(login, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_trace("database project created: Developer plan in kavra developer")) << trace_text();
  close_unsaved(p);
  kernel::Store_archive file;
  ASSERT_EQ(file.open(project, windows_path(build_folder() + "/bin"), 0), kernel::open_loaded) << file.last_error();
  const std::optional<Db_binding> saved = binding_of(file.store());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->database, "kavra developer");
  EXPECT_EQ(trace_text().find(env("KAVRA_PG_PASSWORD")), std::string::npos);
}

// Work offline commits what the session holds and saves the project file marked
// offline at the next idle step; going online again takes the login from the user.
// "Database options" then shows the access mode and its rule over the check-in box,
// and the cache size chosen there is applied.
TEST_F(KavraDatabase, WorkOfflineAndBackOnlineThenDatabaseOptions) {
  Kavra_process p(exe, login("alice") + "\"" + bound + "\"", trace, errors);
  ASSERT_TRUE(wait_trace("database project opened: Sample 'road' as alice")) << trace_text();
  ASSERT_NO_FATAL_FAILURE(answer_yes(p));
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));

  ::PostMessageA(main, WM_COMMAND, ID_WORK_OFFLINE, 0);
  ASSERT_TRUE(wait_trace("working offline")) << trace_text();
  // Read through a separate session, so the name can only have got there by a commit. No check-in
  // command was given in this test; going offline did it.
  EXPECT_EQ(week_in_database(), "Edited week") << "what was held is committed on going offline";
  // the late idle step saves the file, which now opens offline
  bool saved_offline = false;
  // The file may not be saved yet, or may be in the middle of it, so an attempt that cannot open
  // it or finds it not offline is repeated after 100 ms, up to 200 times. A new archive is used
  // each time so that nothing remains from the last attempt.
  for (int i = 0; i < 200 && !saved_offline; ++i) {
    kernel::Store_archive file;
    saved_offline = file.open(bound, windows_path(build_folder() + "/bin"), 0) == kernel::open_loaded &&
                    works_offline(file.store());
    if (!saved_offline) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(saved_offline) << trace_text();

  ::PostMessageA(main, WM_COMMAND, ID_WORK_OFFLINE, 0);
  HWND login = p.wait_dialog(1246);
  ASSERT_NE(login, nullptr) << trace_text();
  char user[64] = {};
  ::SendMessageA(::GetDlgItem(login, 1245), WM_GETTEXT, sizeof(user), reinterpret_cast<LPARAM>(user));
  EXPECT_STREQ(user, "alice") << "the last login is offered";
  ::SendMessageA(::GetDlgItem(login, 1246), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("alice-Pass1"));
  ::PostMessageA(login, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_trace("back online as alice")) << trace_text();

  ::PostMessageA(main, WM_COMMAND, ID_DATABASE_SETTINGS, 0);
  HWND options = p.wait_dialog(1259);
  ASSERT_NE(options, nullptr) << trace_text();
  char status[512] = {};
  ::SendMessageA(::GetDlgItem(options, 1242), WM_GETTEXT, sizeof(status), reinterpret_cast<LPARAM>(status));
  EXPECT_NE(std::string(status).find("Database path: Server=127.0.0.1;Port="), std::string::npos) << status;
  EXPECT_EQ(::IsDlgButtonChecked(options, 1004), BST_CHECKED);
  // In the mode of button 1004 the check-in box 1259 is ticked and locked. Button 1006 unlocks it
  // and clears the tick, and going back to 1004 ticks and locks it again, so a choice made in the
  // local mode does not carry over.
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(options, 1259)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(options, 1260)));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(options, 1007)));
  ::SendMessageA(::GetDlgItem(options, 1006), BM_CLICK, 0, 0);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(options, 1259))) << "the local mode lets check-in be disabled";
  EXPECT_EQ(::IsDlgButtonChecked(options, 1259), BST_UNCHECKED);
  ::SendMessageA(::GetDlgItem(options, 1004), BM_CLICK, 0, 0);
  EXPECT_EQ(::IsDlgButtonChecked(options, 1259), BST_CHECKED);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(options, 1259)));
  ::SendMessageA(::GetDlgItem(options, 1253), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("7"));
  ::PostMessageA(options, WM_COMMAND, IDOK, 0);
  // The 7 typed in is raised to an accepted size and not refused: the dialog still closes with OK,
  // and the connection then reports 10000 items.
  ASSERT_TRUE(wait_trace("database options: mode 0, cache 100")) << trace_text();
  // the cache size chosen is applied to the connection, within its bound
  EXPECT_TRUE(wait_trace("database cache: 10000 items")) << trace_text();

  // the local mode chosen works offline; an always-connected one goes back online
  const auto count = [this](const char* line) {
    const std::string text = trace_text();
    std::size_t n = 0;
    // Starts the next search one character after the last hit, so each occurrence is counted once
    // and the loop ends when find gives npos.
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  };
  const auto wait_count = [&](const char* line, std::size_t n) {
    // A plain wait for the text would be satisfied at once by the line from the first time
    // offline, so the number of occurrences is awaited, for up to 20 seconds. The final comparison
    // is for equality: a line written more often than expected fails as well.
    for (int i = 0; i < 400 && count(line) < n; ++i) std::this_thread::sleep_for(50ms);
    return count(line) == n;
  };
  ::PostMessageA(main, WM_COMMAND, ID_DATABASE_SETTINGS, 0);
  options = p.wait_dialog(1259);
  ASSERT_NE(options, nullptr) << trace_text();
  ::SendMessageA(::GetDlgItem(options, 1006), BM_CLICK, 0, 0);
  ::PostMessageA(options, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_trace("database options: mode 2")) << trace_text();
  ASSERT_TRUE(wait_count("working offline", 2)) << trace_text();
  // The dialog is opened again right after this and recognised by the same control, so the old one
  // has to be gone or it would be taken for the new one.
  for (int i = 0; i < 100 && ::IsWindow(options); ++i) std::this_thread::sleep_for(50ms);
  ::PostMessageA(main, WM_COMMAND, ID_DATABASE_SETTINGS, 0);
  options = p.wait_dialog(1259);
  ASSERT_NE(options, nullptr) << trace_text();
  EXPECT_EQ(::IsDlgButtonChecked(options, 1006), BST_CHECKED) << "offline shows the local mode";
  ::SendMessageA(::GetDlgItem(options, 1005), BM_CLICK, 0, 0);
  ::PostMessageA(options, WM_COMMAND, IDOK, 0);
  // Only the password is filled in this time, because the dialog already offers the last user, as
  // checked on the first return.
  login = p.wait_dialog(1246);
  ASSERT_NE(login, nullptr) << trace_text();
  ::SendMessageA(::GetDlgItem(login, 1246), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("alice-Pass1"));
  ::PostMessageA(login, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(wait_count("back online as alice", 2)) << trace_text();
  close_unsaved(p);
  EXPECT_EQ(trace_text().find("alice-Pass1"), std::string::npos) << "the trace never holds a password";
}

// Disconnect from DB: the project goes into a plain project file of the user's
// choice with the edits in memory, and names no database any more.
TEST_F(KavraDatabase, DisconnectIntoAPlainProjectFile) {
  Kavra_process p(exe, login("alice") + "\"" + bound + "\"", trace, errors);
  ASSERT_TRUE(wait_trace("database project opened: Sample 'road' as alice")) << trace_text();
  ASSERT_NO_FATAL_FAILURE(answer_yes(p));
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
  const std::string plain = dir + "\\plain.vsp";
  ::PostMessageA(main, WM_COMMAND, ID_DISCONNECT_FROM_DB, 0);
  HWND dialog = p.wait_window_if(
      "#32770", [](HWND w) { return ::IsWindowVisible(w) && (::GetDlgItem(w, 0x480) || ::GetDlgItem(w, 0x47c)); },
      20s);
  ASSERT_NE(dialog, nullptr) << trace_text();
  HWND field = ::GetDlgItem(dialog, 0x480) ? ::GetDlgItem(dialog, 0x480) : ::GetDlgItem(dialog, 0x47c);
  ::SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(plain.c_str()));
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_trace("disconnected from the database into")) << trace_text();
  // The trace line can come before the file is on the disk, so its appearance is awaited for up to
  // 10 seconds before the program is closed and the file is opened.
  for (int tries = 0; tries < 200 && !file_exists(plain); ++tries) std::this_thread::sleep_for(50ms);
  close_unsaved(p);
  kernel::Store_archive file;
  ASSERT_EQ(file.open(plain, windows_path(build_folder() + "/bin"), 0), kernel::open_loaded) << file.last_error();
  EXPECT_FALSE(binding_of(file.store())) << "a plain project file";
  kernel::qItem* week = file.store().GetQItem("WorkWeek");
  ASSERT_NE(week, nullptr);
  // Together with the check below this shows both sides: the edit the user made under the
  // check-out is in the file, while the database still has the old name.
  EXPECT_EQ(week->get_property_str("Name"), "Edited week") << "the edit in memory went into the file";
  EXPECT_NE(week_in_database(), "Edited week") << "and was never committed";
}

// Logging in again (not in Windows login mode): a refused password keeps the
// login there is; another login takes over the check-outs held.
TEST_F(KavraDatabase, LoginAgainKeepsTheCheckOuts) {
  // A program of its own again, this time without a data source: the settings carry the
  // WindowsMode entry instead, set to 0 for this test, since logging in again is tested outside
  // Windows login mode.
  const std::string program = dir + "\\kavra.exe";
  ASSERT_TRUE(copy_file(exe, program));
  for (const char* file : {"KAVRAUserConfig.ini", "Kavra.vss", "excelprofile.vss"})
    ASSERT_TRUE(write_bytes(dir + "\\" + file, "[Settings]\r\n"));
  ASSERT_TRUE(write_bytes(dir + "\\store_config.xml",
                          "<RUDiruzEnvironment><section name=\"Default\"><set name=\"s\">" +
                              user_folder_entry(dir) +
                          "<entry key=\"Repositories\" value=\"" +
                              windows_path(build_folder() + "/bin") +
                              "\"></entry><entry key=\"WindowsMode\" value=\"0\"></entry></set></section>"
                              "</RUDiruzEnvironment>"));
  Kavra_process p(program, login("alice") + "\"" + bound + "\"", trace, errors);
  ASSERT_TRUE(wait_trace("database project opened: Sample 'road' as alice")) << trace_text();
  ASSERT_NO_FATAL_FAILURE(answer_yes(p));
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
  // Unlike the lambda for a new database, this one posts the command every time, because after a
  // refused login the program keeps its old one and does not ask again by itself.
  const auto log_in = [&](const char* user, const char* password) {
    ::PostMessageA(main, WM_COMMAND, ID_RELOGIN, 0);
    HWND login = p.wait_dialog(1246);
    ASSERT_NE(login, nullptr) << trace_text();
    ::SendMessageA(::GetDlgItem(login, 1245), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(user));
    ::SendMessageA(::GetDlgItem(login, 1246), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(password));
    ::PostMessageA(login, WM_COMMAND, IDOK, 0);
  };
  ASSERT_NO_FATAL_FAILURE(log_in("bob", "wrong"));
  ASSERT_TRUE(wait_trace("login again refused: ")) << trace_text();
  HWND box = p.wait_dialog(IDOK);
  ASSERT_NE(box, nullptr);
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_NO_FATAL_FAILURE(log_in("bob", "bob-Pass1"));
  ASSERT_TRUE(wait_trace("logged in again as bob")) << trace_text();

  Database_project other;
  ASSERT_TRUE(other.connect(binding, "alice", "alice-Pass1")) << other.error();
  kernel::Store_archive archive;
  ASSERT_TRUE(other.open(archive, bound, windows_path(build_folder() + "/bin"))) << other.error();
  kernel::qItem* week = archive.store().GetQItem("WorkWeek");
  ASSERT_NE(week, nullptr);
  // The check-out was made as alice, and now alice herself is refused with bob named as the
  // holder. This shows that the lock moved to the new login and did not stay with the old one.
  EXPECT_FALSE(other.check_out(week->GetId().number));
  EXPECT_NE(other.error().find("checked out by bob"), std::string::npos) << other.error();
  close_unsaved(p);
  EXPECT_EQ(trace_text().find("bob-Pass1"), std::string::npos) << "the trace never holds a password";
}

// A cache size chosen in "Database options" goes into the settings file: the
// file keeps its other entries, and the next session's dialog starts with it.
TEST_F(KavraDatabase, TheChosenCacheSizeIsKeptInTheSettingsFile) {
  const std::string program = dir + "\\kavra.exe";
  ASSERT_TRUE(copy_file(exe, program));
  for (const char* file : {"KAVRAUserConfig.ini", "Kavra.vss", "excelprofile.vss"})
    ASSERT_TRUE(write_bytes(dir + "\\" + file, "[Settings]\r\n"));
  const std::string settings = dir + "\\store_config.xml";
  ASSERT_TRUE(write_bytes(settings, "<RUDiruzEnvironment><section name=\"Default\"><set name=\"s\">" +
                                        user_folder_entry(dir) + "<entry key=\"Repositories\" value=\"" +
                                        windows_path(build_folder() + "/bin") +
                                        "\"></entry></set></section></RUDiruzEnvironment>"));
  // One complete session: open, compare the size the dialog starts with against `shown`, enter
  // `chosen`, and close. The session ends inside the lambda, so the settings file can be read
  // after it and the next call starts a new program from what was written.
  const auto choose_cache = [&](const std::string& text_trace, const char* shown, const char* chosen) {
    ::DeleteFileA(trace.c_str());  // each session's lines alone
    Kavra_process p(program, login("alice") + "\"" + bound + "\"", trace, errors);
    ASSERT_TRUE(wait_trace(text_trace)) << trace_text();
    ASSERT_NO_FATAL_FAILURE(answer_yes(p));
    HWND main = nullptr, client = nullptr;
    ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
    ::PostMessageA(main, WM_COMMAND, ID_DATABASE_SETTINGS, 0);
    HWND options = p.wait_dialog(1259);
    ASSERT_NE(options, nullptr) << trace_text();
    char cache[32] = {};
    ::SendMessageA(::GetDlgItem(options, 1253), WM_GETTEXT, sizeof(cache), reinterpret_cast<LPARAM>(cache));
    EXPECT_STREQ(cache, shown);
    ::SendMessageA(::GetDlgItem(options, 1253), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(chosen));
    ::PostMessageA(options, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(wait_trace(std::string("database options: mode 0, cache ") + chosen)) << trace_text();
    // Waits until the settings are written before the program is closed, so the next reading of
    // the file does not depend on how fast that happens.
    ASSERT_TRUE(wait_trace("database options written to ")) << trace_text();
    close_unsaved(p);
  };
  // The settings have no cache entry yet, so the dialog starts with the program's own 50000. The
  // 30000 entered here is what the second session must begin with.
  ASSERT_NO_FATAL_FAILURE(choose_cache("database project opened: Sample 'road' as alice", "50000", "30000"));
  std::string xml = read_text(settings);
  // The program writes its entries with a blank before the equals sign, unlike the text this test
  // put there, so a match can only come from the program's own writing.
  EXPECT_NE(xml.find("<entry key =\"CacheSize\" value =\"30000\"></entry>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("Repositories"), std::string::npos) << "the other entries stay: " << xml;
  // the next session applies it and shows it
  ASSERT_NO_FATAL_FAILURE(choose_cache("database cache: 30000 items", "30000", "40000"));
  xml = read_text(settings);
  EXPECT_NE(xml.find("value =\"40000\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("alice-Pass1"), std::string::npos);
}

// The intervals of the ini file drive the database timers: the lock sweep
// runs, and when the server drops the session the ping says so on the status
// bar, once, while the project and its edits stay.
TEST_F(KavraDatabase, TheIniIntervalsDriveThePingAndTheLockSweep) {
  const std::string program = dir + "\\kavra.exe";
  ASSERT_TRUE(copy_file(exe, program));
  for (const char* file : {"KAVRAUserConfig.ini", "Kavra.vss", "excelprofile.vss"})
    ASSERT_TRUE(write_bytes(dir + "\\" + file, "[Settings]\r\n"));
  ASSERT_TRUE(write_bytes(dir + "\\store_config.xml",
                          "<RUDiruzEnvironment><section name=\"Default\"><set name=\"s\">" +
                              user_folder_entry(dir) +
                          "<entry key=\"Repositories\" value=\"" +
                              windows_path(build_folder() + "/bin") +
                              "\"></entry><entry key=\"DBPingInterval\" value=\"300\"></entry>"
                              "<entry key=\"DBEraseOldLocksInterval\" value=\"400\"></entry></set></section>"
                              "</RUDiruzEnvironment>"));
  Kavra_process p(program, login("alice") + "\"" + bound + "\"", trace, errors);
  ASSERT_TRUE(wait_trace("database project opened: Sample 'road' as alice")) << trace_text();
  ASSERT_NO_FATAL_FAILURE(answer_yes(p));
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
  ASSERT_TRUE(wait_trace("database timers: ping 300 ms, lock sweep 400 ms")) << trace_text();
  ASSERT_TRUE(wait_trace("old check-outs cleared")) << trace_text();
  // Pings every 300 ms have to go through as long as the server is there; otherwise the failure
  // awaited below could have had another cause than the ended session.
  EXPECT_EQ(trace_text().find("database ping failed"), std::string::npos) << trace_text();

  kernel::database::Db_connect_info admin;
  admin.port = binding.port;
  admin.database = "postgres";
  admin.user = env("KAVRA_PG_USER");
  admin.password = env("KAVRA_PG_PASSWORD");
  kernel::database::Odbc_link link;
  ASSERT_TRUE(link.connect(*kernel::database::odbc_connection_string(admin))) << link.last_error().message;
  // pg_stat_activity lists the sessions of the whole cluster, so this ends those of alice in
  // whatever database they are. The statement runs under the administrator's login, so its own
  // connection is not among them.
  ASSERT_TRUE(link.execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'alice'"));
  ASSERT_TRUE(wait_trace("database ping failed: ")) << trace_text();
  // said in a box, once
  const auto lost_box = [&p](std::chrono::milliseconds timeout) {
    // The waiting time is a parameter because the box is looked for twice: generously when it has
    // to appear, and briefly when it must stay away.
    return p.wait_window_if("#32770", [](HWND w) {
      char text[512] = {};
      ::GetDlgItemTextA(w, 0xFFFF, text, sizeof text);
      return ::IsWindowVisible(w) &&
             std::string(text).find("The connection to the database server was lost") != std::string::npos;
    }, timeout);
  };
  HWND box = lost_box(10s);
  ASSERT_NE(box, nullptr) << trace_text();
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  // The first box must be gone before the next search, which would otherwise find it again and
  // report a repetition that did not happen.
  for (int i = 0; i < 200 && ::IsWindow(box); ++i) std::this_thread::sleep_for(50ms);
  // the ping timer goes on (five periods here), the box does not come again
  EXPECT_EQ(lost_box(1500ms), nullptr) << "asked again";
  EXPECT_EQ(trace_text().find("alice-Pass1"), std::string::npos) << "the trace never holds a password";
  // The program still closes in the ordinary way with its session gone, which is the last thing
  // the test asks of it.
  close_unsaved(p);
}

}  // namespace
