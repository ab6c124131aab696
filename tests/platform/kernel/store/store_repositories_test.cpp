// Adding a repository to an open project, and writing every repository the
// project is built on again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/store/byte_io.h"
#include "platform/kernel/store/repository_source.h"
#include "platform/kernel/store/store_archive.h"
#include "store_test_support.h"

using namespace kernel;
using namespace kernel::store;

namespace {

std::vector<std::uint8_t> read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}
void write_all(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Compiles a store source into `folder`, its bases read from there (in the order it names them).
void compile_into(const std::string& folder, const std::string& text) {
  Source_header header;
  std::string error;
  ASSERT_TRUE(read_source_header(text, "test source", header, error)) << error;
  qStore store;
  const Store_file_kind repository = Store_file_kind::repository;
  for (const auto& name : header.uses) {
    const std::string path = join_path(folder, name);
    const auto origin = store.add_layer(Store_layer{name, path, static_cast<std::uint8_t>(repository), false, 1, {}, {}});
    ASSERT_TRUE(read_store_file(store, read_all(path), path, &repository, origin).ok()) << name;
    store.layer(origin).read_only = true;
  }
  store.layer(0).name = header.name;
  store.layer(0).uses = header.uses;
  ASSERT_TRUE(compile_source(store, 0, text, header.name, error)) << error;
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(write_store_layer(store, 0, header.kind, out, error)) << error;
  write_all(join_path(folder, header.name), out);
}

// In `repos`: base.vsr, crews.vsr and rivals on base.vsr; in `projects`: plan.vsp on base.vsr.
class Repositories : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string r = repos.path().string();
    ASSERT_NO_FATAL_FAILURE(compile_into(r, "store repository \"base.vsr\"\ntype Base 1\n  property Note string\nend\n"));
    ASSERT_NO_FATAL_FAILURE(compile_into(r,
                                         "store repository \"crews.vsr\"\nuses \"base.vsr\"\n"
                                         "type Crew 20 : Base\nend\nitem Alpha : Crew\n  Note = \"first\"\nend\n"));
    // "Crew" again, under another id
    ASSERT_NO_FATAL_FAILURE(
        compile_into(r, "store repository \"rival.vsr\"\nuses \"base.vsr\"\ntype Crew 30 : Base\nend\n"));
    // another name, crews.vsr's id
    ASSERT_NO_FATAL_FAILURE(
        compile_into(r, "store repository \"squads.vsr\"\nuses \"base.vsr\"\ntype Squad 20 : Base\nend\n"));
    // built on crews.vsr: adding it brings crews.vsr too
    ASSERT_NO_FATAL_FAILURE(compile_into(
        r, "store repository \"shifts.vsr\"\nuses \"base.vsr\"\nuses \"crews.vsr\"\ntype Shift 40 : Crew\nend\n"));
    std::filesystem::copy_file(repos.file("base.vsr"), projects.file("base.vsr"));
    ASSERT_NO_FATAL_FAILURE(compile_into(projects.path().string(),
                                         "store project \"plan.vsp\"\nuses \"base.vsr\"\nitem Kept : Base\nend\n"));
    std::filesystem::remove(projects.file("base.vsr"));
    plan = projects.file("plan.vsp");
    ASSERT_EQ(archive.open(plan, r, 0), open_loaded) << archive.last_error();
  }

  test_support::Temp_folder repos{"repos"};
  test_support::Temp_folder projects{"projects"};
  std::string plan;
  Store_archive archive;
};

}  // namespace

// A permanent repository stays with the project's file; a temporary one serves
// only until the project is read again. Either brings its bases and items.
TEST_F(Repositories, AddedRepositoryServesNowAndStaysOnlyWhenPermanent) {
  const auto pristine = read_all(plan);
  for (const bool permanent : {true, false}) {
    SCOPED_TRACE(permanent ? "permanent" : "temporary");
    write_all(plan, pristine);
    Store_archive a;
    ASSERT_EQ(a.open(plan, repos.path().string(), 0), open_loaded) << a.last_error();
    std::string conflicts;
    ASSERT_EQ(a.add_repository(repos.file("shifts.vsr"), permanent, conflicts), Repository_added::added)
        << a.last_error();
    EXPECT_TRUE(conflicts.empty());
    EXPECT_TRUE(a.is_repository_loaded("crews.vsr"));
    EXPECT_TRUE(a.is_repository_loaded("shifts.vsr"));
    ASSERT_NE(a.store().GetEntityType("Shift"), nullptr);
    ASSERT_NE(a.store().GetQItem("Alpha"), nullptr);
    EXPECT_EQ(a.store().GetQItem("Alpha")->get_property_str("Note"), "first");
    // what the project already held is untouched
    EXPECT_NE(a.store().GetQItem("Kept"), nullptr);
    // an item of the new type can be made and saved
    ASSERT_NE(a.store().create_item(*a.store().GetEntityType("Crew"), "Beta"), nullptr);
    if (!permanent) a.store().delete_item(*a.store().GetQItem("Beta"));
    ASSERT_EQ(a.save(plan, 0, 0), save_done) << a.last_error();

    Store_archive reopened;
    ASSERT_EQ(reopened.open(plan, repos.path().string(), 0), open_loaded) << reopened.last_error();
    EXPECT_EQ(reopened.is_repository_loaded("shifts.vsr"), permanent);
    EXPECT_EQ(reopened.store().GetQItem("Beta") != nullptr, permanent);
    EXPECT_NE(reopened.store().GetQItem("Kept"), nullptr);
  }
}

// What is refused leaves the store as it was: its layers, its types and the
// project's list of repositories.
TEST_F(Repositories, RefusedAdditionsLeaveTheStoreAsItWas) {
  std::string conflicts;
  ASSERT_EQ(archive.add_repository(repos.file("crews.vsr"), true, conflicts), Repository_added::added);
  std::filesystem::copy_file(repos.file("crews.vsr"), repos.file("broken.vsr"));
  {
    auto bytes = read_all(repos.file("broken.vsr"));
    bytes.back() ^= 0xFF;  // the payload checksum no longer fits
    write_all(repos.file("broken.vsr"), bytes);
  }
  // built on a repository that is gone
  ASSERT_NO_FATAL_FAILURE(compile_into(repos.path().string(), "store repository \"gone.vsr\"\ntype Gone 60\nend\n"));
  ASSERT_NO_FATAL_FAILURE(
      compile_into(repos.path().string(), "store repository \"orphan.vsr\"\nuses \"gone.vsr\"\ntype Lone 50 : Gone\nend\n"));
  std::filesystem::remove(repos.file("gone.vsr"));

  struct Case {
    const char* file;
    Repository_added expected;
    const char* conflict;  // a text the conflicts hold
  };
  const Case cases[] = {
      {"crews.vsr", Repository_added::already_loaded, ""},
      {"rival.vsr", Repository_added::type_conflicts, "Crew (30) of rival.vsr and Crew (20) of crews.vsr"},
      {"squads.vsr", Repository_added::type_conflicts, "Squad (20) of squads.vsr and Crew (20) of crews.vsr"},
      {"broken.vsr", Repository_added::failed, ""},
      {"missing.vsr", Repository_added::failed, ""},
      {"orphan.vsr", Repository_added::failed, ""},
  };
  const std::size_t layers = archive.store().layer_count();
  const auto uses = archive.store().layer(0).uses;
  const std::size_t types = archive.store().resources().type_count();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(archive.add_repository(repos.file(c.file), true, conflicts), c.expected);
    EXPECT_NE(conflicts.find(c.conflict), std::string::npos) << conflicts;
    EXPECT_EQ(archive.store().layer_count(), layers);
    EXPECT_EQ(archive.store().layer(0).uses, uses);
    EXPECT_EQ(archive.store().resources().type_count(), types);
  }
  EXPECT_EQ(archive.store().GetEntityType("Crew")->GetId(), 20);
}

// A repository built on the open document itself is not added to it.
TEST_F(Repositories, RepositoryBuiltOnTheOpenDocumentIsRefused) {
  Store_archive editing;
  ASSERT_TRUE(editing.read_document(repos.file("crews.vsr"), repos.path().string())) << editing.last_error();
  std::string conflicts;
  EXPECT_EQ(editing.add_repository(repos.file("shifts.vsr"), true, conflicts), Repository_added::contains_document);
  EXPECT_FALSE(editing.is_repository_loaded("shifts.vsr"));
}

// Missing and read-only repository files are named before anything is written.
TEST_F(Repositories, CheckNamesMissingAndReadOnlyRepositoryFiles) {
  std::string conflicts;
  ASSERT_EQ(archive.add_repository(repos.file("shifts.vsr"), true, conflicts), Repository_added::added);
  EXPECT_TRUE(archive.check_repository_files().ok());
  std::filesystem::permissions(repos.file("crews.vsr"), std::filesystem::perms::all & ~std::filesystem::perms::owner_write &
                                                            ~std::filesystem::perms::group_write &
                                                            ~std::filesystem::perms::others_write);
  std::filesystem::remove(repos.file("shifts.vsr"));
  const Repository_rewrite_check check = archive.check_repository_files();
  EXPECT_FALSE(check.ok());
  EXPECT_EQ(check.read_only, std::vector<std::string>{repos.file("crews.vsr")});
  EXPECT_EQ(check.not_found, std::vector<std::string>{"shifts.vsr"});
}

// A rewrite reads the file again and writes what the program reads of it: a
// section it does not know is dropped, the items stay. A file that no longer
// reads is left as it is.
TEST_F(Repositories, RewriteWritesTheFileAgainOrLeavesAnUnreadableOne) {
  std::string conflicts;
  ASSERT_EQ(archive.add_repository(repos.file("crews.vsr"), true, conflicts), Repository_added::added);
  const std::string crews = repos.file("crews.vsr");
  const auto clean = read_all(crews);
  // an optional section of a later program: tag "xtra", 4 bytes
  auto grown = clean;
  const std::uint8_t extra[] = {'x', 't', 'r', 'a', 4, 0, 0, 0, 1, 2, 3, 4};
  grown.insert(grown.end(), std::begin(extra), std::end(extra));
  Byte_writer length;
  length.u64(grown.size() - header_size);
  std::copy(length.bytes().begin(), length.bytes().end(), grown.begin() + 16);
  grown = test_support::with_fixed_checksums(grown);
  write_all(crews, grown);
  const int layer = archive.store().find_layer("crews.vsr");
  ASSERT_GT(layer, 0);
  ASSERT_EQ(archive.rewrite_repository(static_cast<std::size_t>(layer)), Repository_rewrite::done)
      << archive.last_error();
  EXPECT_EQ(read_all(crews), clean);

  auto damaged = clean;
  damaged[header_size + 2] ^= 0xFF;
  write_all(crews, damaged);
  EXPECT_EQ(archive.rewrite_repository(static_cast<std::size_t>(layer)), Repository_rewrite::unreadable);
  EXPECT_EQ(read_all(crews), damaged);
  EXPECT_EQ(archive.rewrite_repository(0), Repository_rewrite::unreadable);
}

// A repository leaves the project's list only when nothing is built on it and the
// document does not use it; the first one never does. The store keeps serving
// it until the project is read again.
TEST_F(Repositories, RemovedRepositoryLeavesTheListWhenNothingUsesIt) {
  std::string conflicts;
  ASSERT_EQ(archive.add_repository(repos.file("shifts.vsr"), true, conflicts), Repository_added::added);
  ASSERT_EQ(archive.add_repository(repos.file("squads.vsr"), true, conflicts), Repository_added::type_conflicts);
  ASSERT_EQ(archive.save(plan, 0, 0), save_done) << archive.last_error();
  const int base = archive.store().find_layer("base.vsr");
  const int crews = archive.store().find_layer("crews.vsr");
  const int shifts = archive.store().find_layer("shifts.vsr");
  ASSERT_EQ(base, 1);
  const std::vector<std::string> all = {"base.vsr", "shifts.vsr"};
  ASSERT_EQ(archive.store().layer(0).uses, all);

  struct Case {
    const char* name;
    int layer;
    const char* why;
  };
  const Case refused[] = {
      {"the first", base, "first repository"},
      {"one another is built on", crews, "\"shifts.vsr\" is built on it"},
      {"no layer", 0, "first repository"},
      {"past the last", 9, "first repository"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(archive.remove_repository(static_cast<std::size_t>(c.layer)));
    EXPECT_NE(archive.last_error().find(c.why), std::string::npos) << archive.last_error();
    EXPECT_EQ(archive.store().layer(0).uses, all);
    EXPECT_FALSE(archive.is_modified());
  }

  // an item of its type keeps it
  ASSERT_NE(archive.store().create_item(*archive.store().GetEntityType("Shift"), "Night"), nullptr);
  ASSERT_EQ(archive.save(plan, 0, 0), save_done) << archive.last_error();
  EXPECT_FALSE(archive.remove_repository(static_cast<std::size_t>(shifts)));
  EXPECT_NE(archive.last_error().find("still uses it"), std::string::npos) << archive.last_error();
  EXPECT_EQ(archive.store().layer(0).uses, all);

  archive.store().delete_item(*archive.store().GetQItem("Night"));
  ASSERT_EQ(archive.save(plan, 0, 0), save_done) << archive.last_error();
  ASSERT_TRUE(archive.remove_repository(static_cast<std::size_t>(shifts))) << archive.last_error();
  EXPECT_EQ(archive.store().layer(0).uses, std::vector<std::string>{"base.vsr"});
  EXPECT_TRUE(archive.is_modified());
  EXPECT_TRUE(archive.is_repository_loaded("shifts.vsr"));
  ASSERT_EQ(archive.save(plan, 0, 0), save_done) << archive.last_error();

  Store_archive reopened;
  ASSERT_EQ(reopened.open(plan, repos.path().string(), 0), open_loaded) << reopened.last_error();
  EXPECT_FALSE(reopened.is_repository_loaded("shifts.vsr"));
  EXPECT_FALSE(reopened.is_repository_loaded("crews.vsr"));
  EXPECT_NE(reopened.store().GetQItem("Kept"), nullptr);
}
