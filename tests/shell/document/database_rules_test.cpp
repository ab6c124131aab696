/*
 * Checks rules the shell applies around a database project: index fields, new passwords, the
 * check-out question, database settings, data source texts, project file names and the sizes kept
 * in the settings file. Most tests walk a table of cases, call one free function for each and
 * print part of the case when it fails. Tests of stored state write through one function and read
 * back through its partner, then damage or clear what was written. Tests that touch the disk work
 * inside a Temp_folder and build their paths from it.
 */
#include "shell/document/database_rules.h"

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "shell/document/database_project.h"

#include "dialogs/database_options.h"
#include "shell/settings/app_ini_settings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// Before a database is made, every type's indexes are checked: the fields that
// name no property of their type (own or inherited) refuse it, named type by
// type; a project whose indexes are sound gets no message.
TEST(DatabaseIndexCheck, FieldsThatNameNoPropertyRefuseTheDatabase) {
  kernel::qStore store;
  auto& r = store.resources();
  kernel::qType* base = r.add_type(1, "sysEntity", "", 0);
  base->add_property({"Name", kernel::Property_kind::string, {}, "", 0});
  kernel::qType* task = r.add_type(2, "Task", "sysEntity", 0);
  task->add_property({"Code", kernel::Property_kind::string, {}, "", 0});
  // Name belongs to the base type sysEntity and Code to Task itself, so one index covers both the
  // inherited and the own lookup.
  ASSERT_TRUE(task->add_index({"ByName", {"Name", "Code"}}));
  EXPECT_TRUE(invalid_index_fields(store).empty()) << "inherited and own properties are sound";
  EXPECT_EQ(invalid_index_message({}), "");
  // Owner is unknown and stands twice in the index, yet the expected list holds Task.Owner once.
  // Code, between the two, is a real property and must not be listed.
  ASSERT_TRUE(task->add_index({"ByOwner", {"Owner", "Code", "Owner"}}));
  kernel::qType* link = r.add_type(3, "Link", "sysEntity", 0);
  ASSERT_TRUE(link->add_index({"ByLag", {"Lag"}}));
  const std::vector<std::string> fields = invalid_index_fields(store);
  // The order is that in which the types were added: Task (2) before Link (3).
  EXPECT_EQ(fields, (std::vector<std::string>{"Task.Owner", "Link.Lag"}));
  EXPECT_EQ(invalid_index_message(fields),
            "Nieprawidłowe pole w indeksie! Proszę przekompilować repozotyria i spróbować ponownie.\nProperties:"
            "\nTask.Owner\nLink.Lag");
}

TEST(NewPassword, RuleRefusesInItsOrder) {
  struct Case {
    std::string password, repeated, refusal;  // "" accepts
  };
  // The rows fix the order of the checks as well as their texts. "a b" has both a space and too
  // few characters and gets the length message, so length is tested before white characters.
  // "Ab1!xyz" has 7 characters and fails by one, while "Abcdefg1" has 8 and passes.
  const Case cases[] = {
      {"Abcdefg1", "Abcdefg1", ""},
      {"Abcdefg1 ", "Abcdefg1 ", "White characters are not allowed"},
      {"abcdefg1", "abcdefg1", "At least one upper and one lower letter is required"},
      {"ABCDEFG1", "ABCDEFG1", "At least one upper and one lower letter is required"},
      {"Abcdefgh", "Abcdefgh", "At least one digit or special character is required"},
      {"Ab1!xyz", "Ab1!xyz", "Password should have minimum 8 characters"},
      {"a b", "a b", "Password should have minimum 8 characters"},
      {"Abcdefg1", "Abcdefg2", "Password re-typed incorrectly"},
      {"Abcdefg1", "Abcdefg1x", "Password re-typed incorrectly"},
      {"Abc\tdef1", "Abc\tdef1", "White characters are not allowed"},
      {"Abcdef;'", "Abcdef;'", ""},
  };
  for (const Case& c : cases) {
    // An accepted password gives an empty optional, which value_or turns into the "" used in the
    // table.
    const auto refusal = new_password_refusal(c.password, c.repeated);
    EXPECT_EQ(refusal.value_or(""), c.refusal) << c.password;
  }
}

// The question has two results: the answer for the present item, through the check_out reference,
// and the new flags, which carry an answer on to later items. Without "apply to all" the present
// item still gets its answer, but remembered_check_out finds nothing in the flags.
TEST(CheckOutQuestion, RemembersOnlyAnAnswerGivenForAllItems) {
  struct Case {
    std::uint32_t flags;
    Ask_end end;
    bool apply_to_all;
    bool check_out;
    std::optional<bool> remembered_after;
  };
  const Case cases[] = {
      {0, Ask_end::yes, true, true, true},
      {0, Ask_end::yes, false, true, std::nullopt},
      {0, Ask_end::no, true, false, false},
      {0, Ask_end::no, false, false, std::nullopt},
      // a "yes" left from before: a cancel must not turn it into a check-out later
      {doc_flag_check_out_yes, Ask_end::cancelled, true, false, std::nullopt},
      {doc_flag_check_out_yes, Ask_end::no, true, false, false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so a call that leaves the reference unwritten
    // fails the case.
    bool check_out = !c.check_out;
    const std::uint32_t after = after_check_out_question(c.flags, c.end, c.apply_to_all, check_out);
    EXPECT_EQ(check_out, c.check_out) << static_cast<int>(c.end);
    EXPECT_EQ(remembered_check_out(after), c.remembered_after) << static_cast<int>(c.end) << " " << c.apply_to_all;
  }
  // A flag that has nothing to do with the check-out answer must read as "not asked yet", which is
  // different from a remembered "no".
  EXPECT_EQ(remembered_check_out(0x1), std::nullopt);
}

// The second argument of resolve_db_settings, 700 here, is the read buffer used when no source
// gives one. The cache and the lock time-out have fallbacks of their own, 25000 and 900000 ms.
TEST(DbSettingSources, IniWinsOverRegistryThenBoundsApply) {
  using N = std::optional<std::uint32_t>;
  // registry cache and buffer, then the ini's cache, lock timeout and buffer
  const auto sources = [](N registry_cache, N registry_buffer, N ini_cache, N ini_lock_timeout_ms, N ini_buffer) {
    Db_setting_sources s;
    s.registry_cache = registry_cache;
    s.registry_buffer = registry_buffer;
    s.ini_cache = ini_cache;
    s.ini_lock_timeout_ms = ini_lock_timeout_ms;
    s.ini_buffer = ini_buffer;
    return s;
  };
  struct Case {
    Db_setting_sources sources;
    std::uint32_t cache, timeout, buffer;
  };
  // Third row: the ini's cache of 5000 replaces the registry's 30000 and is then raised to the
  // lower bound 10000, so a value out of bounds does not hand the choice back to the registry. The
  // buffer has no ini value and stays at the registry's 900. Fourth row: an ini buffer of 100 is
  // raised to 500, not replaced by the fallback 700.
  const Case cases[] = {
      {sources({}, {}, {}, {}, {}), 25000, 900000, 700},
      {sources(30000, {}, {}, {}, {}), 30000, 900000, 700},
      {sources(30000, 900, 5000, 60000, {}), 10000, 60000, 900},
      {sources({}, {}, 12000, {}, 100), 12000, 900000, 500},
  };
  for (const Case& c : cases) {
    const auto s = resolve_db_settings(c.sources, 700);
    EXPECT_EQ(s.cache_size, c.cache);
    EXPECT_EQ(s.erase_old_locks_ms, c.timeout);
    EXPECT_EQ(s.buffer_size, c.buffer);
  }
}

// A size chosen in "Database options" wins over the ini and the registry; the
// bounds still apply to it.
TEST(DbSettingSources, ASizeTheUserChoseWinsOverTheIniAndTheRegistry) {
  // Each size has a competitor that would show if the precedence were wrong: 12000 or 30000 for
  // the cache, 900 for the buffer.
  Db_setting_sources sources;
  sources.registry_cache = 30000;
  sources.ini_cache = 12000;
  sources.ini_buffer = 900;
  sources.chosen_cache = 50000;
  sources.chosen_buffer = 800;
  auto s = resolve_db_settings(sources, 700);
  EXPECT_EQ(s.cache_size, 50000u);
  EXPECT_EQ(s.buffer_size, 800u);
  sources.chosen_cache = 100;  // the smallest the dialog lets through
  sources.chosen_buffer = 100;
  s = resolve_db_settings(sources, 700);
  EXPECT_EQ(s.cache_size, 10000u);
  EXPECT_EQ(s.buffer_size, 500u);
}

// The ini's ping and lock-sweep intervals, else five and forty minutes; 0 turns one off.
TEST(DbSettingSources, TheIniGivesThePingAndLockSweepIntervals) {
  Db_setting_sources sources;
  EXPECT_EQ(resolve_db_timer_intervals(sources), (Db_timer_intervals{300000, 2400000}));
  sources.ini_ping_interval_ms = 1500;
  EXPECT_EQ(resolve_db_timer_intervals(sources), (Db_timer_intervals{1500, 2400000}));
  // Zero is a value here, not a missing one: just an empty optional falls back to 2400000 ms. The
  // ping interval set above stays in the same sources, so the two are seen to be independent.
  sources.ini_erase_locks_interval_ms = 0;
  sources.ini_lock_timeout_ms = 5;  // the time-out of a lock is not the sweep's interval
  EXPECT_EQ(resolve_db_timer_intervals(sources), (Db_timer_intervals{1500, 0}));
}

TEST(PasswordChangeText, EachResultHasItsMessage) {
  using kernel::database::Password_change;
  EXPECT_EQ(password_change_text(Password_change::changed), "Password was changed");
  EXPECT_EQ(password_change_text(Password_change::not_changed), "Password was not changed");
  EXPECT_EQ(password_change_text(Password_change::wrong_password), "Incorect password");
  EXPECT_EQ(password_change_text(Password_change::cannot_change), "Cannot change password.");
  // A number outside the four results gives an empty text, so callers can cast a raw result code
  // without a check of their own.
  EXPECT_EQ(password_change_text(static_cast<Password_change>(9)), "");
}

}  // namespace

#include "platform/kernel/object_model/q_store.h"
#include "shell/document/database_project.h"

namespace {

TEST(DataSource, SettingTextGivesTheBinding) {
  struct Case {
    std::string text;
    std::optional<Db_binding> binding;
  };
  // The first row shows the defaults for driver, server, port and project; the database has none,
  // so "Server=x" alone is refused. In the second row keys match in any case, braces protect the
  // semicolon, and "}}" inside them stands for one brace: {a;b}}} reads as a;b}. Ports must be
  // whole numbers from 1 to 65535. An unknown key such as Pwd refuses the whole text instead of
  // being skipped.
  const Case cases[] = {
      {"Database=plans", Db_binding{"PostgreSQL ANSI", "127.0.0.1", 5432, "plans", ""}},
      {"driver={PostgreSQL Unicode};SERVER=db.local;Port=6000;Database={a;b}}};Project=North; ",
       Db_binding{"PostgreSQL Unicode", "db.local", 6000, "a;b}", "North"}},
      {"Server=x;Port=0;Database=d", std::nullopt},
      {"Server=x;Port=65536;Database=d", std::nullopt},
      {"Server=x;Port=12a;Database=d", std::nullopt},
      {"Server=x", std::nullopt},
      {"Database=d;Pwd=secret", std::nullopt},
      {"Database={unclosed", std::nullopt},
      {"Database=a}b", std::nullopt},
      {"engine.dll", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_data_source(c.text), c.binding) << c.text;
}

TEST(DataSource, BindingLivesInTheProjectOptions) {
  kernel::qStore store;
  EXPECT_FALSE(binding_of(store));
  // The semicolon and both kinds of quote are there to prove that the values come back unchanged
  // from the options, which are not parsed like a data source text.
  const Db_binding binding{"PostgreSQL ANSI", "10.0.0.2", 5433, "plans; 'x'", "North \"1\""};
  ASSERT_TRUE(bind_to_database(store, binding));
  EXPECT_EQ(binding_of(store), binding);
  // Layer 0 is where the binding's options live. One unreadable option is enough to make
  // binding_of return nothing, even with the others intact.
  store.set_layer_option(0, "DbPort", "none");
  EXPECT_FALSE(binding_of(store)) << "a damaged port binds to nothing";
  // Bound anew first, so that the missing binding below is the work of unbind_from_database and
  // not of the damaged port.
  ASSERT_TRUE(bind_to_database(store, binding));
  unbind_from_database(store);
  EXPECT_FALSE(binding_of(store));
  EXPECT_EQ(store.layer_option(0, "DbServer"), "");
}

}  // namespace

namespace {

TEST(ProposedProjectFile, PathElseTitleCutAtItsFirstSeparator) {
  struct Case {
    std::string path, title, expected;
  };
  // A known path wins and the title is ignored. Otherwise the title is cut at the first space, #,
  // %, semicolon, slash or backslash and gets .vsp: "Road works" becomes Road.vsp.
  const Case cases[] = {
      {"C:\\plans\\north.vsp", "north", "C:\\plans\\north.vsp"},
      {"", "Road works", "Road.vsp"},
      {"", "Plan#2", "Plan.vsp"},
      {"", "a%b", "a.vsp"},
      {"", "x;y", "x.vsp"},
      {"", "dir/name", "dir.vsp"},
      {"", "dir\\name", "dir.vsp"},
      {"", "Untitled", "Untitled.vsp"},
  };
  for (const Case& c : cases) EXPECT_EQ(proposed_project_file(c.path, c.title), c.expected) << c.title;
}

// The trial of the chosen project file changes nothing: an existing file keeps
// its bytes, a trial file does not stay, and a name that cannot be a file fails.
TEST(ProjectFileTrial, ChangesNothingAndRefusesWhatCannotBeWritten) {
  Temp_folder temp;
  const std::string existing = temp.file("plan.vsp");
  // The length is given because the text holds a zero byte: 13 letters and a space count, the zero
  // and \x01 make 15. Without it the string would end at the zero and the test would miss damage
  // behind it.
  write_file(existing, std::string("project bytes\0\x01", 15));
  const struct {
    std::string path;
    bool writable;
  } cases[] = {
      {existing, true},
      {temp.file("new plan.vsp"), true},
      {temp.file("missing folder/plan.vsp"), false},
      {temp.folder(), false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(project_file_can_be_written(c.path), c.writable) << c.path;
  EXPECT_EQ(read_file(existing), std::string("project bytes\0\x01", 15));
  // The trial has to create this file to learn that it can, so it must also remove it again.
  EXPECT_FALSE(std::filesystem::exists(temp.file("new plan.vsp")));
  EXPECT_EQ(project_file_refusal("C:\\p\\a.vsp"), "Could not create or open file!\nC:\\p\\a.vsp");
}

#ifdef _WIN32
// A file another program holds without sharing cannot take the project, and stays as it was.
TEST(ProjectFileTrial, AFileHeldByAnotherProgramIsRefused) {
  Temp_folder temp;
  const std::string held = temp.file("held.vsp");
  write_file(held, "held bytes");
  // Share mode 0 makes every other open of the file fail while the handle lives, even from this
  // same process, so the test needs no second program.
  HANDLE lock = ::CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(project_file_can_be_written(held));
  ::CloseHandle(lock);
  // Read after the handle is closed, since the lock would stop read_file too. The last trial then
  // succeeds, which shows that the lock alone caused the refusal.
  EXPECT_EQ(read_file(held), "held bytes");
  EXPECT_TRUE(project_file_can_be_written(held));
}
#endif

// The extension is looked for in the last part of the path: in C:\a.b\noext the dot belongs to the
// folder, so there is no file pattern and no filter. Of the targets, the connected file itself is
// refused even when it is writable, and another file is refused when the read-only flag is true.
TEST(Disconnect, FileChoiceByExtensionAndRefusedTargets) {
  const struct {
    const char* path;
    const char* file;
    const char* filter;
  } cases[] = {
      {"C:\\plans\\north.vsp", "*.vsp", "Project Files (*.vsp)|*.vsp|Template Files (*.vst)|*.vst||"},
      {"base.vsr", "*.vsr", "Repository Files (*.vsr) |*.vsr||"},
      {"t.vst", "*.vst", "*"},
      {"C:\\a.b\\noext", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const Disconnect_file_choice choice = disconnect_file_choice(c.path);
    EXPECT_EQ(choice.file_name, c.file) << c.path;
    EXPECT_EQ(choice.filter, c.filter) << c.path;
  }
  EXPECT_EQ(disconnect_target_refusal("C:\\p\\a.vsp", "C:\\p\\a.vsp", false),
            "Can not overwrite file connected to database.\nPlease try again.");
  EXPECT_EQ(disconnect_target_refusal("C:\\p\\b.vsp", "C:\\p\\a.vsp", true), "File is read only. Cannot continue");
  EXPECT_FALSE(disconnect_target_refusal("C:\\p\\b.vsp", "C:\\p\\a.vsp", false));
  EXPECT_EQ(unchecked_new_items_text(3),
            "There are 3 new items in memory which have not beed checked in.\n"
            "Can not continue. Please check in all items first.");
}

}  // namespace

namespace {

// A chosen size reaches the settings file, a new session reads it back, and a
// settings file that was not read is neither made nor taken as one.
TEST(DbOptionsInSettingsFile, ChosenSizesSurviveTheSession) {
  Temp_folder temp;
  const std::string path = temp.file("store_config.xml");
  {
    // The inner block closes the stream, and so flushes it, before Load opens the same path.
    std::ofstream out(path, std::ios::binary);
    out << "<RUDiruzEnvironment>\n\t<section name =\"Default\">\n\t\t<set name=\"Database\">\n"
           "\t\t\t<entry key =\"CacheSize\" value =\"30000\"></entry>\n"
           "\t\t\t<entry key =\"DBPingInterval\" value =\"9000\"></entry>\n"
           "\t\t</set>\n\t</section>\n</RUDiruzEnvironment>";
  }
  {
    CAppIniSettings settings;
    ASSERT_TRUE(settings.Load(path));
    const Stored_db_options before = stored_db_options(&settings);
    EXPECT_EQ(before.cache_size, std::optional<std::uint32_t>(30000));
    // An entry missing from the file comes back as an empty optional, so the caller can tell it
    // from a stored number.
    EXPECT_EQ(before.read_buffer, std::nullopt);
    ASSERT_TRUE(store_db_options(&settings, 80000, 700));
    ASSERT_TRUE(settings.SaveXml());
  }
  // A second object stands for the next session: what it finds can have come from the file alone.
  CAppIniSettings next;
  ASSERT_TRUE(next.Load(path));
  const Stored_db_options after = stored_db_options(&next);
  EXPECT_EQ(after.cache_size, std::optional<std::uint32_t>(80000));
  EXPECT_EQ(after.read_buffer, std::optional<std::uint32_t>(700));
  int ping = 0;
  EXPECT_TRUE(next.GetInt("", "DBPingInterval", ping));
  EXPECT_EQ(ping, 9000);  // the rest of the file is kept
  // only the size chosen is written
  ASSERT_TRUE(store_db_options(&next, std::nullopt, 900));
  // An empty optional passed to store_db_options means "leave as it is": the cache stays at 80000
  // while the buffer goes from 700 to 900.
  EXPECT_EQ(stored_db_options(&next).cache_size, std::optional<std::uint32_t>(80000));
  EXPECT_EQ(stored_db_options(&next).read_buffer, std::optional<std::uint32_t>(900));
}

// After a failed Load the object holds no file, so storing returns false, reading gives nothing,
// and the path is not created. A null settings pointer is refused in the same way.
TEST(DbOptionsInSettingsFile, NoSettingsFileTakesNothing) {
  Temp_folder temp;
  CAppIniSettings settings;
  EXPECT_FALSE(settings.Load(temp.file("missing.xml")));
  EXPECT_FALSE(store_db_options(&settings, 80000, 700));
  EXPECT_EQ(stored_db_options(&settings).cache_size, std::nullopt);
  EXPECT_FALSE(store_db_options(nullptr, 80000, std::nullopt));
  EXPECT_FALSE(std::filesystem::exists(temp.file("missing.xml")));
}

TEST(DbOptionsInSettingsFile, DialogsStartWithTheStoredSizes) {
  Db_options_source source;
  source.database_path = "Server=127.0.0.1";
  // With nothing stored the dialogs begin at 50000 and 500. The first is the dialogs' own start
  // value, apart from the 25000 that resolve_db_settings falls back to.
  EXPECT_EQ(db_options_of(source).cache_size, 50000);
  EXPECT_EQ(user_db_options_of(source).read_buffer, 500);
  source.stored_cache_size = 12345;
  source.stored_read_buffer = 640;
  EXPECT_EQ(db_options_of(source).cache_size, 12345);
  EXPECT_EQ(user_db_options_of(source).cache_size, 12345);
  EXPECT_EQ(user_db_options_of(source).read_buffer, 640);
}

}  // namespace
