// The File menu's repository commands over a real store archive: the questions,
// the folder rule, the messages and what ends up in the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fake_document_host.h"
#include "platform/kernel/store/repository_source.h"
#include "platform/kernel/store/store_file.h"
#include "shell/document/document_paths.h"
#include "shell/document/document_store.h"
#include "shell/document/project_document_rules.h"
#include "shell/document/repository_commands.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace kernel;
using namespace kernel::store;

namespace {

std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Compiles a store source into `folder`, its bases read from there.
void compile_into(const std::string& folder, const std::string& text) {
  Source_header header;
  std::string error;
  ASSERT_TRUE(read_source_header(text, "test source", header, error)) << error;
  qStore store;
  const Store_file_kind repository = Store_file_kind::repository;
  for (const auto& name : header.uses) {
    const std::string path = join_path(folder, name);
    const std::string bytes = read_all(path);
    const auto origin = store.add_layer(Store_layer{name, path, static_cast<std::uint8_t>(repository), false, 1, {}, {}});
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    ASSERT_TRUE(read_store_file(store, data, path, &repository, origin).ok()) << name;
    store.layer(origin).read_only = true;
  }
  store.layer(0).name = header.name;
  store.layer(0).uses = header.uses;
  ASSERT_TRUE(compile_source(store, 0, text, header.name, error)) << error;
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(write_store_layer(store, 0, header.kind, out, error)) << error;
  std::ofstream(join_path(folder, header.name), std::ios::binary)
      .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// A document over a real archive, with the rules and the commands.
struct Session {
  Session(const std::string& folder, const std::string& path) {
    host.repository_folder = folder;
    host.path = path;
    archive.words.mode = archive_mode::stay_open;
  }
  kernel::store::File_system files;
  Store_archive archive{&files};
  Store_service service;
  Kernel_document_store store{archive, service};
  Recording_document_host host;
  Project_document_rules rules{host, store};
  Repository_commands commands{host, archive, rules};
};

// The repository folder holds base.vsr, crews.vsr, rival.vsr (a second "Crew")
// and, one folder down, deep.vsr; plan.vsp, beside them elsewhere, is built on base.vsr.
class RepositoryCommands : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string r = repos.path().string();
    ASSERT_NO_FATAL_FAILURE(compile_into(r, "store repository \"base.vsr\"\ntype Base 1\nend\n"));
    ASSERT_NO_FATAL_FAILURE(
        compile_into(r, "store repository \"crews.vsr\"\nuses \"base.vsr\"\ntype Crew 20 : Base\nend\n"));
    ASSERT_NO_FATAL_FAILURE(
        compile_into(r, "store repository \"rival.vsr\"\nuses \"base.vsr\"\ntype Crew 30 : Base\nend\n"));
    fs::create_directories(repos.path() / "old");
    fs::copy_file(repos.file("crews.vsr"), repos.path() / "old" / "deep.vsr");
    fs::copy_file(repos.file("base.vsr"), projects.file("base.vsr"));
    ASSERT_NO_FATAL_FAILURE(
        compile_into(projects.path().string(), "store project \"plan.vsp\"\nuses \"base.vsr\"\nitem Kept : Base\nend\n"));
    fs::remove(projects.file("base.vsr"));
    pristine = read_all(projects.file("plan.vsp"));
    ASSERT_NO_FATAL_FAILURE(open());
  }
  // The project as it was made, opened in a new session.
  void open() {
    std::ofstream(projects.file("plan.vsp"), std::ios::binary | std::ios::trunc) << pristine;
    session = std::make_unique<Session>(repos.path().string(), projects.file("plan.vsp"));
    ASSERT_TRUE(session->rules.OnOpenDocument(session->host.path)) << session->archive.last_error();
    session->host.messages.clear();
  }
  // Reads the project file again: the repositories it is built on.
  std::vector<std::string> saved_uses() {
    Store_archive reopened;
    EXPECT_EQ(reopened.open(projects.file("plan.vsp"), repos.path().string(), 0), open_loaded)
        << reopened.last_error();
    return reopened.store().layer(0).uses;
  }

  Temp_folder repos{"repos"};
  Temp_folder projects{"projects"};
  std::string pristine;
  std::unique_ptr<Session> session;
};

}  // namespace

// A repository's file must lie in the repository folder itself: the folder is
// a prefix of its path, compared ignoring case and slant, and nothing is below.
TEST(RepositoryFolder, NameIsTheRestOfAPathThatStartsWithTheFolder) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\Kavra\\Repos\\crews.vsr", "C:\\Kavra\\Repos\\", "crews.vsr"},
      {"c:\\kavra\\repos\\Crews.VSR", "C:\\Kavra\\Repos", "Crews.VSR"},
      {"C:/Kavra/Repos/crews.vsr", "C:\\Kavra\\Repos\\", "crews.vsr"},
      {"C:\\Kavra\\Repos\\old\\crews.vsr", "C:\\Kavra\\Repos\\", ""},
      {"C:\\Kavra\\Repos\\old/crews.vsr", "C:\\Kavra\\Repos\\", ""},
      // the folder's text inside another path is not the folder
      {"D:\\Copy\\C:\\Kavra\\Repos\\crews.vsr", "C:\\Kavra\\Repos\\", ""},
      {"C:\\Kavra\\Repos2\\crews.vsr", "C:\\Kavra\\Repos", ""},
      {"C:\\Kavra\\Repos\\", "C:\\Kavra\\Repos\\", ""},
      {"C:\\Kavra\\Repos\\crews.vsr", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(repository_name_in_folder(c.path, c.folder), c.name) << c.path;
}

// Yes adds the repository for good, No for this session: either way the project
// is saved, the user told to reopen it and the program closes at the next late idle.
TEST_F(RepositoryCommands, AddSavesTheProjectAndClosesWithTheRepositoryPermanentOrNot) {
  for (const bool permanent : {true, false}) {
    SCOPED_TRACE(permanent ? "Yes" : "No");
    ASSERT_NO_FATAL_FAILURE(open());
    Recording_document_host& host = session->host;
    Store_archive& archive = session->archive;
    host.yes = permanent;
    host.open_name = repos.file("crews.vsr");
    EXPECT_TRUE(session->commands.AddRepository());
    const std::vector<std::string> expected = {text_add_permanent_question, text_repository_project_saved};
    EXPECT_EQ(host.messages, expected);
    ASSERT_FALSE(host.dialog_filters.empty());
    EXPECT_EQ(host.dialog_filters.back(), "open:vsr|" + std::string(repository_file_filter) + "|" +
                                              repos.path().string() + "\\*.vsr");
    EXPECT_TRUE(host.close_requested);
    EXPECT_TRUE(archive.is_repository_loaded("crews.vsr"));
    EXPECT_EQ(host.wait_depth, 0);
    const std::vector<std::string> uses = permanent ? std::vector<std::string>{"base.vsr", "crews.vsr"}
                                                    : std::vector<std::string>{"base.vsr"};
    EXPECT_EQ(saved_uses(), uses);
  }
}

// Whatever is refused leaves the project file as it was and the program open;
// only a repository already there, or one clashing with the project's types, says so.
TEST_F(RepositoryCommands, RefusedAddLeavesTheProjectFileAndSaysWhyWhenItShould) {
  Recording_document_host& host = session->host;
  Store_archive& archive = session->archive;
  Repository_commands& commands = session->commands;
  struct Case {
    const char* name;
    std::optional<std::string> chosen;
    std::string message;  // after the first question; "" none
  };
  const std::string rival_text = "Type name conflicts. Crew (30) of rival.vsr and Crew (20) of crews.vsr\n";
  const Case cases[] = {
      {"cancelled", std::nullopt, ""},
      {"below the folder", (repos.path() / "old" / "deep.vsr").string(), ""},
      {"another folder", projects.file("crews.vsr"), ""},
      {"already there", repos.file("base.vsr"), "Repository " + repos.file("base.vsr") + " already loaded!"},
      {"not a file", repos.file("none.vsr"), ""},
      {"clashing types", repos.file("rival.vsr"), rival_text},
  };
  fs::copy_file(repos.file("crews.vsr"), projects.file("crews.vsr"));
  std::string conflicts;
  // crews.vsr comes in for this session, so that rival.vsr clashes with it
  ASSERT_EQ(archive.add_repository(repos.file("crews.vsr"), false, conflicts), Repository_added::added);
  const std::string before = read_all(host.path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.messages.clear();
    host.open_name = c.chosen;
    EXPECT_FALSE(commands.AddRepository());
    std::vector<std::string> expected = {text_add_permanent_question};
    if (!c.message.empty()) expected.push_back(c.message);
    EXPECT_EQ(host.messages, expected);
    EXPECT_FALSE(host.close_requested);
    EXPECT_EQ(read_all(host.path), before);
    EXPECT_FALSE(archive.is_repository_loaded("rival.vsr"));
    EXPECT_FALSE(archive.is_repository_loaded("deep.vsr"));
  }
}

// Update All rewrites every repository, stepping the progress three times for
// each, and says so; a project on no repository hears nothing.
TEST_F(RepositoryCommands, UpdateAllRewritesEveryRepositoryWithProgress) {
  Recording_document_host& host = session->host;
  Store_archive& archive = session->archive;
  Repository_commands& commands = session->commands;
  std::string conflicts;
  ASSERT_EQ(archive.add_repository(repos.file("crews.vsr"), true, conflicts), Repository_added::added);
  const auto stamp = fs::last_write_time(repos.file("crews.vsr"));
  fs::last_write_time(repos.file("crews.vsr"), stamp - std::chrono::hours(1));
  EXPECT_TRUE(commands.UpdateAllRepositories());
  EXPECT_EQ(host.progress, "progress:[ ]1-6/1 ++++++ progress:end");
  EXPECT_EQ(host.messages, std::vector<std::string>{text_repositories_updated});
  EXPECT_GT(fs::last_write_time(repos.file("crews.vsr")), stamp - std::chrono::hours(1));

  // a project on no repository: one entry, no message
  Store_archive bare;
  Recording_document_host quiet;
  Store_service service;
  Kernel_document_store bare_store{bare, service};
  Project_document_rules bare_rules{quiet, bare_store};
  Repository_commands bare_commands{quiet, bare, bare_rules};
  EXPECT_TRUE(bare_commands.UpdateAllRepositories());
  EXPECT_TRUE(quiet.messages.empty());
}

// A missing or read-only repository file stops the update before anything is
// written, naming each; a file that no longer reads is reported and the others
// are still written.
TEST_F(RepositoryCommands, UpdateAllStopsOnMissingOrReadOnlyFilesAndReportsUnreadableOnes) {
  Recording_document_host& host = session->host;
  Store_archive& archive = session->archive;
  Repository_commands& commands = session->commands;
  std::string conflicts;
  ASSERT_EQ(archive.add_repository(repos.file("crews.vsr"), true, conflicts), Repository_added::added);
  const std::string base = read_all(repos.file("base.vsr"));
  fs::permissions(repos.file("base.vsr"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::rename(repos.file("crews.vsr"), repos.file("crews.away"));
  EXPECT_FALSE(commands.UpdateAllRepositories());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0],
            "Unanable to update all repositories to the same version.\nThere are Read-Only files :\n" +
                repos.file("base.vsr") + "\n\nNot Found files :\ncrews.vsr\n");
  EXPECT_TRUE(host.progress.empty());
  EXPECT_EQ(read_all(repos.file("base.vsr")), base);

  fs::permissions(repos.file("base.vsr"), fs::perms::owner_write, fs::perm_options::add);
  fs::rename(repos.file("crews.away"), repos.file("crews.vsr"));
  {
    std::string damaged = read_all(repos.file("crews.vsr"));
    damaged.back() = static_cast<char>(damaged.back() ^ 0xFF);
    std::ofstream(repos.file("crews.vsr"), std::ios::binary) << damaged;
  }
  const auto base_stamp = fs::last_write_time(repos.file("base.vsr"));
  fs::last_write_time(repos.file("base.vsr"), base_stamp - std::chrono::hours(1));
  host.messages.clear();
  EXPECT_FALSE(commands.UpdateAllRepositories());
  EXPECT_EQ(host.messages, std::vector<std::string>{"Unanable to open " + repos.file("crews.vsr")});
  EXPECT_EQ(host.progress, "progress:[ ]1-6/1 +++ progress:end");
  EXPECT_GT(fs::last_write_time(repos.file("base.vsr")), base_stamp - std::chrono::hours(1));
}

// Remove offers the project's repositories in load order and asks before it takes one
// out; the first one, no choice, or a No changes nothing. A removed repository leaves the saved project, which
// the user is told to reopen; one the project still uses is refused, saying why.
TEST_F(RepositoryCommands, RemoveTakesTheChosenRepositoryOutOfTheSavedProject) {
  Recording_document_host& host = session->host;
  Store_archive& archive = session->archive;
  Repository_commands& commands = session->commands;
  std::string conflicts;
  ASSERT_EQ(archive.add_repository(repos.file("crews.vsr"), true, conflicts), Repository_added::added);
  ASSERT_TRUE(session->rules.Save());
  const std::string before = read_all(host.path);
  host.messages.clear();
  host.calls.clear();
  for (const int row : {-1, 0, 2}) {
    SCOPED_TRACE(row);
    host.repository_row = row;
    EXPECT_FALSE(commands.RemoveRepository());
    EXPECT_EQ(host.offered_repositories, (std::vector<std::string>{"base.vsr", "crews.vsr"}));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(read_all(host.path), before);
  }

  // No to the question removes nothing
  const std::string question = "Do you want to remove repository crews.vsr from this project?";
  host.repository_row = 1;
  host.yes = false;
  EXPECT_FALSE(commands.RemoveRepository());
  EXPECT_EQ(host.messages, std::vector<std::string>{question});
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(read_all(host.path), before);
  host.yes = true;
  host.messages.clear();

  // an item of its type keeps it
  ASSERT_NE(archive.store().create_item(*archive.store().GetEntityType("Crew"), "Gamma"), nullptr);
  EXPECT_FALSE(commands.RemoveRepository());
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0], question);
  EXPECT_EQ(host.messages[1].rfind("Repository crews.vsr is not removed: the document still uses it", 0), 0u)
      << host.messages[1];
  EXPECT_FALSE(host.close_requested);
  EXPECT_EQ(read_all(host.path), before);

  archive.store().delete_item(*archive.store().GetQItem("Gamma"));
  host.messages.clear();
  host.calls.clear();
  EXPECT_TRUE(commands.RemoveRepository());
  ASSERT_FALSE(host.calls.empty());
  EXPECT_EQ(host.calls.front(), "commit transaction");
  EXPECT_EQ(host.messages, (std::vector<std::string>{question, text_repository_project_saved}));
  EXPECT_TRUE(host.close_requested);
  EXPECT_EQ(saved_uses(), std::vector<std::string>{"base.vsr"});
}
