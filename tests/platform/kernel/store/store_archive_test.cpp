/*
 * Drives an archive through opening, creating, saving, converting and unloading projects, and
 * compares result codes, error texts, the store in memory and the bytes on disk. Most tests start
 * from a fixture that builds a small repository and a project on top of it with the store's own
 * writer, in two separate temporary folders. A test then opens the project through an archive,
 * changes items through the archive's store, saves, and often reopens the file with a second
 * archive to see what really reached the disk. In the stores opened here layer 0 is the project
 * and layer 1 the repository. The last test works on the sample project of the build folder
 * instead and is skipped where that is absent.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "platform/kernel/store/store_archive.h"
#include "platform/kernel/store/store_config.h"
#include "store_test_support.h"
#include "support/test_paths.h"

using namespace kernel;
using namespace kernel::store;

namespace {

// Gives an empty vector when the file cannot be opened, so a missing file shows up as a mismatch
// against expected bytes, not as an exception. Binary mode keeps line-ending bytes untouched on
// Windows.
std::vector<std::uint8_t> read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}
// Opening for output truncates, so writing a shorter version over a longer file leaves no old
// tail. The stream's destructor flushes and closes before the caller goes on to open the file.
void write_all(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A repository "things.vsr" in `repos` and a project "plan.vsp" in `projects` built on it.
class Archive : public ::testing::Test {
protected:
  // Runs before each test of the fixture. A failed ASSERT here leaves SetUp at once, and gtest
  // then skips the test body, so no test works on a half-built pair of files.
  void SetUp() override {
    qStore repo;
    repo.layer(0).name = "things.vsr";
    test_support::define_thing_types(repo, 0);
    repo.create_item(*repo.resources().find_type("Thing"), "Shared");
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(write_store_layer(repo, 0, Store_file_kind::repository, bytes, error));
    write_all(repos.file("things.vsr"), bytes);

    qStore doc;
    Store_layer l;
    l.name = "things.vsr";
    // The repository gets a layer of its own in the project's store, and its bytes are read into
    // that layer. This has to happen before `bytes` is reused below for the project.
    auto origin = doc.add_layer(l);
    const auto rk = Store_file_kind::repository;
    ASSERT_TRUE(read_store_file(doc, bytes, "things.vsr", &rk, origin).ok());
    // The project records the repository by file name only, without a folder. That is why an open
    // has to be told, or has to find out, where repositories lie.
    doc.layer(0).uses = {"things.vsr"};
    qItem* a = doc.create_item(*doc.resources().find_type("Thing"), "A");
    doc.set_property(*a, "Next", Property_value(Item_id{0, 0}));
    // A reference from the project's layer into the repository's layer. It resolves after an open
    // only if the repository was loaded too, which the first test uses as its proof.
    doc.set_property(*a, "Parts", Property_value(q_elements{{doc.GetQItem("Shared")->GetId()}}));
    ASSERT_TRUE(write_store_layer(doc, 0, Store_file_kind::project, bytes, error));
    plan = projects.file("plan.vsp");
    write_all(plan, bytes);
  }

  // Two folders, so that by default no repository lies beside the project and an open depends on
  // the folder it is given. Tests that need one beside it copy it there.
  test_support::Temp_folder repos{"repos"};
  test_support::Temp_folder projects{"projects"};
  std::string plan;
};

}  // namespace

TEST_F(Archive, OpensProjectWithRepositoryFromTheDefaultFolderOrBesideIt) {
  Store_archive archive;
  EXPECT_EQ(archive.open(plan, repos.path().string(), 0), open_loaded) << archive.last_error();
  EXPECT_TRUE(archive.words.state & archive_state::store_open);
  EXPECT_FALSE(archive.is_modified());
  qItem* a = archive.store().GetQItem("A");
  ASSERT_NE(a, nullptr);
  // Compares pointers, not names: the reference stored in the project must lead to the very item
  // that lives in the repository layer.
  EXPECT_EQ(a->get_collection("Parts")->GetItemAtPos(0), archive.store().GetQItem("Shared"));
  EXPECT_EQ(archive.open(plan, repos.path().string(), 0), open_already_done);

  // A repository beside the project wins over the default folder.
  Store_archive beside;
  std::filesystem::copy_file(repos.file("things.vsr"), projects.file("things.vsr"));
  EXPECT_EQ(beside.open(plan, "", 0), open_loaded) << beside.last_error();
  // The layer's path tells which copy was loaded, since both copies have the same bytes and the
  // items alone could not show it.
  EXPECT_EQ(beside.store().layer(1).path, projects.file("things.vsr"));
}

// Without a folder of its own an open looks where the settings keep the repositories.
TEST_F(Archive, ConfiguredRepositoriesFolderServesOpensWithoutAFolder) {
  Store_archive without;
  // Fails because no folder is passed, none is configured and nothing lies beside the project.
  // This is the baseline for the same call succeeding further down.
  EXPECT_EQ(without.open(plan, "", 0), open_failed);
  store_config().set_repositories_path(repos.path().string());
  Store_archive with;
  EXPECT_EQ(with.open(plan, "", 0), open_loaded) << with.last_error();
  // The setting is reached through a free function and not through an archive, so it outlasts this
  // test's objects. Left in place, it could let a later open without a folder succeed.
  store_config().set_repositories_path("");
}

// A new project is unnamed, built on the one repository, and saved only under a name.
TEST_F(Archive, NewProjectOverARepository) {
  Store_archive archive;
  ASSERT_TRUE(archive.create_new("things.vsr", repos.path().string())) << archive.last_error();
  EXPECT_TRUE(archive.has_document());
  EXPECT_TRUE(archive.path().empty());
  EXPECT_TRUE(archive.words.mode & archive_mode::ask_to_save);
  ASSERT_EQ(archive.store().layer_count(), 2u);
  EXPECT_EQ(archive.store().layer(1).name, "things.vsr");
  EXPECT_NE(archive.store().GetQItem("Shared"), nullptr);
  // Without a path there is nothing to write to, and the project has none of its own yet. The save
  // below succeeds because it brings a name and the save_as option.
  EXPECT_EQ(archive.save("", 0, 0), save_failed);
  qItem* made = archive.store().create_item(*archive.store().resources().find_type("Thing"), "Made");
  ASSERT_NE(made, nullptr);
  const std::string path = projects.file("new.vsp");
  EXPECT_EQ(archive.save(path, 0, archive_option::save_as), save_done) << archive.last_error();
  Store_archive reopened;
  ASSERT_EQ(reopened.open(path, repos.path().string(), 0), open_loaded) << reopened.last_error();
  EXPECT_NE(reopened.store().GetQItem("Made"), nullptr);

  // A repository that is not there leaves the open project as it was.
  ASSERT_EQ(archive.open(plan, repos.path().string(), 0), open_loaded);
  // The new project has to be built completely before the old one is given up. Here the repository
  // is not found, so the path and the items of the open project must still be there afterwards.
  EXPECT_FALSE(archive.create_new("missing.vsr", repos.path().string()));
  EXPECT_NE(archive.last_error().find("missing.vsr"), std::string::npos) << archive.last_error();
  EXPECT_EQ(archive.path(), plan);
  EXPECT_NE(archive.store().GetQItem("A"), nullptr);
}

TEST_F(Archive, OpenResultCodes) {
  Store_archive archive;
  EXPECT_EQ(archive.open(projects.file("none.vsp"), repos.path().string(), 0), open_failed);
  EXPECT_NE(archive.last_error().find("none.vsp"), std::string::npos);
  // The folder passed is also the project's own, so both places an open looks in are without the
  // repository. The error names the repository that was not found, not the project.
  EXPECT_EQ(archive.open(plan, projects.path().string(), 0), open_failed);  // no repository there
  EXPECT_NE(archive.last_error().find("things.vsr"), std::string::npos) << archive.last_error();
  // In mode 0 a repository's name is not taken as a project, although the file exists and is
  // valid. The next check gets the same code for a file that was never created, so the name
  // decides before any reading.
  EXPECT_EQ(archive.open(repos.file("things.vsr"), repos.path().string(), 0), open_ordinary_document);
  EXPECT_EQ(archive.open(projects.file("notes.txt"), repos.path().string(), 0), open_ordinary_document);
  // A repository's bytes under a project's name.
  std::filesystem::copy_file(repos.file("things.vsr"), projects.file("fake.vsp"));
  // The name passes as a project, so this refusal comes from the kind recorded in the contents.
  EXPECT_EQ(archive.open(projects.file("fake.vsp"), repos.path().string(), 0), open_failed);
  EXPECT_NE(archive.last_error().find("repository, not a project"), std::string::npos) << archive.last_error();
  // An older format asks for conversion, which has nothing to convert it with.
  auto old = read_all(plan);
  // Byte 8 is where the format version starts; the test for newer formats patches the same place.
  // Zero stands for a version older than the current one.
  old[8] = 0;
  write_all(projects.file("old.vsp"), old);
  // Rules out a successful load without fixing which other code comes back.
  EXPECT_NE(archive.open(projects.file("old.vsp"), repos.path().string(), 0), open_loaded);
  EXPECT_EQ(archive.convert(projects.file("old.vsp"), repos.path().string(), 0), convert_failed);
  EXPECT_EQ(archive.convert(plan, repos.path().string(), 0), convert_loaded);
  // The base repository alone, as at start-up.
  Store_archive startup;
  // The same file that gave open_ordinary_document above loads once the mode asks for a
  // repository. No project comes with it, so has_document() stays false while the shared items can
  // be found.
  EXPECT_EQ(startup.open(repos.file("things.vsr"), repos.path().string(), archive_mode::open_repository), open_loaded);
  EXPECT_NE(startup.store().GetQItem("Shared"), nullptr);
  EXPECT_FALSE(startup.has_document());
  EXPECT_EQ(startup.open(repos.file("things.vsr"), repos.path().string(), archive_mode::open_repository),
            open_already_done);
}

TEST_F(Archive, FailedOpenKeepsTheOpenProject) {
  Store_archive archive;
  ASSERT_EQ(archive.open(plan, repos.path().string(), 0), open_loaded);
  // Kept to compare addresses later: after a failed open the archive must hold the same store
  // object, so that item pointers taken from it before stay usable.
  qStore* before = &archive.store();
  auto bytes = read_all(plan);
  // One byte less is the smallest cut possible, and the open must still refuse the file.
  bytes.resize(bytes.size() - 1);
  write_all(projects.file("broken.vsp"), bytes);
  EXPECT_EQ(archive.open(projects.file("broken.vsp"), repos.path().string(), 0), open_failed);
  EXPECT_EQ(&archive.store(), before);
  EXPECT_EQ(archive.path(), plan);
  EXPECT_NE(archive.store().GetQItem("A"), nullptr);
}

TEST_F(Archive, ANewerFormatIsWordedByTheDocumentWhenItHasWords) {
  // Writes the version into bytes 8 and 9, low byte first, one above the current one. The
  // checksums are redone afterwards so that the refusal is about the version and not about damaged
  // contents.
  auto newer = [](std::vector<std::uint8_t> b) {
    b[8] = static_cast<std::uint8_t>(store_format_version + 1);
    b[9] = 0;
    return test_support::with_fixed_checksums(b);
  };
  write_all(projects.file("newer.vsp"), newer(read_all(plan)));
  // A copy of the project over a repository written by a newer program (the
  // project's own folder holds none): the repository is named.
  write_all(projects.file("over_newer.vsp"), read_all(plan));
  test_support::Temp_folder newer_repos{"newer_repos"};
  write_all(newer_repos.file("things.vsr"), newer(read_all(repos.file("things.vsr"))));

  Store_archive archive;
  ASSERT_EQ(archive.open(plan, repos.path().string(), 0), open_loaded);
  const std::string detail = "format " + std::to_string(store_format_version + 1);
  // `path` is what gets opened and `file` is what the error must name. They differ in the
  // repository case, where the project itself is readable and the repository under it is too new.
  struct Case {
    const char* what;
    std::string path;
    std::string folder;
    std::string file;  // named first in the error
  };
  const Case cases[] = {
      {"project", projects.file("newer.vsp"), repos.path().string(), projects.file("newer.vsp")},
      {"repository", projects.file("over_newer.vsp"), newer_repos.path().string(), newer_repos.file("things.vsr")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string prefix = "\"" + c.file + "\": ";
    // Cleared for two reasons: the first open needs the built-in wording, and the callback from
    // the previous round refers to that round's `asked`, which no longer exists.
    archive.check_failed_message = nullptr;
    EXPECT_EQ(archive.open(c.path, c.folder, 0), open_failed);
    EXPECT_EQ(archive.last_error(), prefix + check_document_failed_text(document_check::newer_system, detail));
    std::vector<std::pair<int, std::string>> asked;
    archive.check_failed_message = [&](int code, const std::string& d) {
      asked.emplace_back(code, d);
      return std::string("the document's words");
    };
    EXPECT_EQ(archive.open(c.path, c.folder, 0), open_failed);
    // The callback's words replace the text after the file name, while the quoted file name in
    // front is still added by the archive.
    EXPECT_EQ(archive.last_error(), prefix + "the document's words");
    // One call for the one failed open, with the bare detail such as "format N" and no file name
    // in it.
    EXPECT_EQ(asked, (std::vector<std::pair<int, std::string>>{{document_check::newer_system, detail}}));
    // the open project stays
    EXPECT_EQ(archive.path(), plan);
    EXPECT_NE(archive.store().GetQItem("A"), nullptr);
  }
  // other refusals keep the store's own text
  std::vector<std::pair<int, std::string>> asked;
  archive.check_failed_message = [&](int code, const std::string& d) {
    asked.emplace_back(code, d);
    return std::string();
  };
  auto broken = read_all(plan);
  broken.resize(broken.size() - 1);
  write_all(projects.file("broken.vsp"), broken);
  EXPECT_EQ(archive.open(projects.file("broken.vsp"), repos.path().string(), 0), open_failed);
  EXPECT_NE(archive.last_error().find("truncated"), std::string::npos) << archive.last_error();
  // A truncated file is refused without asking the document for words. Had the callback been
  // asked, its empty answer would also be recorded here.
  EXPECT_TRUE(asked.empty());
}

TEST_F(Archive, SaveResultCodesAndModifiedState) {
  Store_archive archive;
  ASSERT_EQ(archive.open(plan, repos.path().string(), 0), open_loaded);
  qItem* a = archive.store().GetQItem("A");
  archive.store().set_property(*a, "Count", Property_value(std::int32_t{42}));
  EXPECT_TRUE(archive.is_modified());
  EXPECT_EQ(archive.save(plan, 0, 0), save_done) << archive.last_error();
  EXPECT_FALSE(archive.is_modified());
  // The name decides the code again: a repository's name is answered with save_by_document and not
  // with save_done, although the open project could be saved.
  EXPECT_EQ(archive.save(repos.file("copy.vsr"), 0, archive_option::save_as), save_by_document);
  // An empty name does not fall back on the path of the open project.
  EXPECT_EQ(archive.save("", 0, 0), save_failed);

  const std::string copy = projects.file("copy.vsp");
  // Save As moves the archive to the new path, so later work belongs to the copy. Reopening the
  // copy shows that the value 42 set before went into it.
  EXPECT_EQ(archive.save(copy, 1, archive_option::save_as), save_done);
  EXPECT_EQ(archive.path(), copy);
  Store_archive again;
  ASSERT_EQ(again.open(copy, repos.path().string(), 0), open_loaded) << again.last_error();
  EXPECT_EQ(again.store().GetQItem("A")->get_property_i32("Count"), 42);

  // Auto-save writes beside the document and leaves it modified.
  archive.store().set_property(*archive.store().GetQItem("A"), "Count", Property_value(std::int32_t{43}));
  EXPECT_EQ(archive.save(copy, 2, 0), save_done);
  EXPECT_TRUE(archive.is_modified());
  EXPECT_TRUE(std::filesystem::exists(Store_archive::auto_save_path(copy)));
  EXPECT_EQ(again.store().GetQItem("A")->get_property_i32("Count"), 42);
}

// Saves one after the other write the project as it is at each, whether it grew
// past the room of the save before or shrank below it.
TEST_F(Archive, EachSaveWritesTheProjectAsItIsThen) {
  Store_archive archive;
  ASSERT_EQ(archive.open(plan, repos.path().string(), 0), open_loaded) << archive.last_error();
  // These references are held through all the steps below, which holds as long as a save never
  // swaps the archive's store for another one.
  qStore& s = archive.store();
  qType& thing = *s.resources().find_type("Thing");
  qItem& a = *s.GetQItem("A");
  const std::string copy = projects.file("copy.vsp");
  // The steps share one store and run in this order, each building on the state the last one left.
  // `file` is where the step's bytes are expected, which for the auto-save is not the project's
  // own path.
  const struct {
    const char* what;
    std::function<void()> change;
    std::function<bool()> save;
    std::string file;
  } steps[] = {
      {"unchanged", [] {}, [&] { return archive.save(plan, 0, 0) == save_done; }, plan},
      {"grown past the room",
       [&] {
         // Two thousand items and a label of 100000 characters make the output far larger than the
         // save before. The next step shortens the label, so bytes left over from this one would
         // show.
         for (int i = 0; i < 2000; ++i) s.create_item(thing, "Grown" + std::to_string(i));
         s.set_property(a, "Label", Property_value(std::string(100000, 'L')));
       },
       [&] { return archive.save(plan, 0, 0) == save_done; }, plan},
      {"shrunk", [&] { s.set_property(a, "Label", Property_value(std::string("short"))); },
       [&] { return archive.save(plan, 0, 0) == save_done; }, plan},
      {"auto-saved", [&] { s.set_property(a, "Count", Property_value(std::int32_t{5})); },
       [&] { return archive.save(plan, 2, 0) == save_done; }, Store_archive::auto_save_path(plan)},
      {"saved as", [] {}, [&] { return archive.save(copy, 0, archive_option::save_as) == save_done; }, copy},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    ASSERT_TRUE(step.save()) << archive.last_error();
    // A new vector on each round, so the expected bytes cannot carry anything over from an earlier
    // save.
    std::vector<std::uint8_t> expected;
    std::string error;
    const std::string old_name = s.layer(0).name;
    // The layer's name goes into the written bytes, so it is set to what the archive uses. The
    // auto-saved file still carries "plan.vsp", not its own file name; only the last step expects
    // "copy.vsp". The old name is put back so that the check does not alter the store under test.
    s.layer(0).name = file_name_of(step.file == copy ? copy : plan);
    ASSERT_TRUE(write_store_layer(s, 0, Store_file_kind::project, expected, error)) << error;
    s.layer(0).name = old_name;
    EXPECT_EQ(read_all(step.file), expected);
  }
}

TEST_F(Archive, TheDocumentDataTypeIsKeptInTheProjectFile) {
  Store_archive archive;
  // The data type is kept in the project's layer, so without a project the call is refused.
  EXPECT_FALSE(archive.set_document_data_type(2));  // no project yet
  ASSERT_EQ(archive.open(plan, repos.path().string(), 0), open_loaded);
  // the file as the archive writes it
  ASSERT_EQ(archive.save(plan, 0, 0), save_done) << archive.last_error();
  const auto untyped = read_all(plan);
  EXPECT_EQ(archive.document_data_type(), 0);
  // the same type again changes nothing
  EXPECT_TRUE(archive.set_document_data_type(0));
  EXPECT_FALSE(archive.is_modified());
  ASSERT_TRUE(archive.set_document_data_type(2));
  EXPECT_TRUE(archive.is_modified());
  ASSERT_EQ(archive.save(plan, 0, 0), save_done) << archive.last_error();

  Store_archive again;
  ASSERT_EQ(again.open(plan, repos.path().string(), 0), open_loaded) << again.last_error();
  EXPECT_EQ(again.document_data_type(), 2);
  EXPECT_NE(again.store().GetQItem("A"), nullptr);
  // back to none: the file is the one it was before
  ASSERT_TRUE(again.set_document_data_type(0));
  ASSERT_EQ(again.save(plan, 0, 0), save_done);
  // Byte equality shows that type 0 is stored by leaving no trace, not by writing a zero.
  EXPECT_EQ(read_all(plan), untyped);
  // a value that is no type id reads as none
  for (const char* text : {"x", "-3", "2x", "99999999999"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(again.store().set_layer_option(0, "DataType", text));
    EXPECT_EQ(again.document_data_type(), 0);
  }
  // a repository layer keeps no option
  EXPECT_FALSE(again.store().set_layer_option(1, "DataType", "2"));
}

TEST_F(Archive, FailingWriteStepsLoseNothing) {
  for (auto step :
       {Write_step::create_temp, Write_step::write, Write_step::flush, Write_step::close, Write_step::replace}) {
    // Declared before the archive, which keeps a pointer to it, so it is destroyed after the
    // archive.
    File_system files;
    Store_archive archive(&files);
    ASSERT_EQ(archive.open(plan, repos.path().string(), 0), open_loaded);
    const auto on_disk = read_all(plan);
    // A different value for each step. The save that ends each round leaves its value on disk, so
    // an equal one in the next round could not show whether the failed save had written anything.
    const std::int32_t count = 10 + static_cast<std::int32_t>(step);
    archive.store().set_property(*archive.store().GetQItem("A"), "Count", Property_value(count));
    // Fails the chosen step alone and lets the others run, so each round breaks the save at a
    // different point.
    files.fail_step = [step](Write_step s, const std::string&) { return s == step; };
    EXPECT_EQ(archive.save(plan, 0, 0), save_cannot_write) << int(step);
    EXPECT_NE(archive.last_error().find("plan.vsp"), std::string::npos);
    EXPECT_TRUE(archive.is_modified()) << "a failed save must leave the document modified";
    EXPECT_EQ(read_all(plan), on_disk) << int(step);
    // Whatever step failed, neither the temporary file nor the lock file may stay in the project's
    // folder.
    for (auto& entry : std::filesystem::directory_iterator(projects.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(is_save_temporary_of(name, "plan.vsp") || name == "plan.vsp.~lock") << int(step) << " left " << name;
    }
    EXPECT_EQ(archive.store().GetQItem("A")->get_property_i32("Count"), count);
    // Save As under a new name that fails keeps the old name.
    EXPECT_EQ(archive.save(projects.file("new.vsp"), 0, archive_option::save_as), save_cannot_write);
    EXPECT_EQ(archive.path(), plan);
    files.fail_step = nullptr;
    // The same archive saves once the fault is gone, so a failed attempt leaves nothing behind
    // that blocks the next one.
    EXPECT_EQ(archive.save(plan, 0, 0), save_done);
  }
}

// An open document is offered for saving before it closes; once it is unloaded the
// empty store that remains is never written over the project.
TEST_F(Archive, AClosedProjectIsNeverWritten) {
  Store_archive archive;
  EXPECT_FALSE(archive.words.mode & archive_mode::ask_to_save);
  ASSERT_EQ(archive.open(plan, repos.path().string(), 0), open_loaded);
  EXPECT_TRUE(archive.words.mode & archive_mode::ask_to_save);
  const auto on_disk = read_all(plan);
  archive.unload();
  EXPECT_EQ(archive.save(plan, 0, 0), save_failed);
  EXPECT_NE(archive.last_error().find("no project is open"), std::string::npos) << archive.last_error();
  // The lower-level write refuses as well, so the guard does not depend on going through save().
  // The byte comparison after it covers both attempts.
  EXPECT_FALSE(archive.write_document(plan));
  EXPECT_EQ(read_all(plan), on_disk);
}

TEST_F(Archive, CheckUnloadAndListenerCarriedToNewStores) {
  // Overrides the one notification it counts; the other changes go to the base class. It is
  // declared before the archive and so outlives it.
  struct Count : iStore_change_listener {
    int created = 0;
    void on_item_created(qItem&) override { ++created; }
  } listener;
  Store_archive archive;
  // Set before the open, which brings in a new store. The count of 1 further down shows that the
  // archive passed the listener on to that store.
  archive.set_change_listener(&listener);
  ASSERT_EQ(archive.open(plan, repos.path().string(), 0), open_loaded);
  EXPECT_EQ(listener.created, 0);  // loading is not a change
  archive.store().create_item(*archive.store().resources().find_type("Thing"));
  EXPECT_EQ(listener.created, 1);
  std::string text;
  EXPECT_EQ(archive.check(text), check_ok) << text;

  archive.unload();
  // Unloading drops the project layer and its items, but the store stays open on the repository,
  // hence one state bit set and the other cleared.
  EXPECT_FALSE(archive.has_document());
  EXPECT_EQ(archive.store().GetQItem("A"), nullptr);
  EXPECT_NE(archive.store().GetQItem("Shared"), nullptr);  // the repository stays
  EXPECT_TRUE(archive.words.state & archive_state::store_open);
  EXPECT_FALSE(archive.words.state & archive_state::document_loaded);
}

TEST(BuiltRepositories, SampleProjectOpensWithTheDefaultRepositories) {
  const std::string build = kavra_test::build_dir();
  if (build.empty()) GTEST_SKIP() << "no build folder known";
  const std::string bin = build + "/bin";
  const std::string sample = build + "/samples/sample.vsp";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "the sample is built in native and windows builds";
  Store_archive archive;
  ASSERT_EQ(archive.open(sample, bin, 0), open_loaded) << archive.last_error();
  qStore& s = archive.store();
  // The first path is written with a capital and the others without, and all of them must be
  // found.
  for (const char* path : {"Settings.Colors", "settings.FontNames", "settings.FontScripts"}) {
    auto r = s.find_by_path(path);
    ASSERT_TRUE(r.found) << path << ": " << r.error;
    EXPECT_GT(r.collection->GetItemsNo(), 0) << path;
  }
  EXPECT_EQ(s.find_by_path("settings.ApplicationProps.ApplicationName").value, Property_value("Kavra 10.1"));
  for (const char* type : {"s_Toolbar", "s_PageInstance", "s_ToolbarSettings", "Activity", "Link", "Calendar",
                           "Resource", "Cost", "sysModule"})
    EXPECT_NE(s.GetEntityType(type), nullptr) << type;
  EXPECT_NE(s.GetQItem("#UserSettings"), nullptr);
  // Looks up a method by name on a type and checks the procedure bound to it.
  EXPECT_EQ(s.GetEntityType("Activity")->find_method("OnGotoItem")->procedure, "sys_OnGotoItem");
  const qType* activity = s.GetEntityType("Activity");
  EXPECT_GE(activity->GetQAllItemCollection()->GetItemsNo(), 30);
  EXPECT_GE(s.GetEntityType("Link")->GetQAllItemCollection()->GetItemsNo(), 30);
  qItem* first = s.GetQItem("A11");
  ASSERT_NE(first, nullptr);
  EXPECT_LT(first->get_property_date("Start").days, first->get_property_date("Finish").days);
  // Following the activity's reference must give the same object as looking the calendar up by
  // name.
  EXPECT_EQ(first->get_property_item("Calendar"), s.GetQItem("WorkWeek"));
  std::string text;
  EXPECT_EQ(archive.check(text), check_ok) << text;
}
