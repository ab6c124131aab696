// The store's file layer: the crash-safe replace with a unique temporary file, the
// lock that keeps two saves of one file apart, read-only files and attributes, the
// causes of failures, and reading no more than a file's header needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/store/file_system.h"
#include "platform/kernel/store/store_archive.h"
#include "store_test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using namespace kernel;
using namespace kernel::store;

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::string> names_in(const Temp_folder& folder) {
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void make_read_only(const std::string& path, bool on) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  on ? fs::perm_options::remove : fs::perm_options::add);
}

}  // namespace

TEST(FileSystem, ReplaceGoesThroughAUniqueTemporaryBesideTheTargetAndNeverAUsersFile) {
  Temp_folder folder("replace");
  const std::string target = folder.file("own.vsp");
  // The user's own files whose names the old fixed temporary name would have taken.
  write_file(target + ".tmp", "the user's own file");
  write_file(target, "old content");
  File_system files;
  std::vector<std::string> temps;
  std::string before = "old content";
  files.before_replace = [&](const std::string& temp) {
    temps.push_back(temp);
    EXPECT_TRUE(fs::exists(temp));
    EXPECT_EQ(read_file(target), before) << "the target is replaced only by the rename";
  };
  std::string error;
  ASSERT_TRUE(files.write_file_replace(target, bytes_of("first"), error)) << error;
  before = "first";
  ASSERT_TRUE(files.write_file_replace(target, bytes_of("second"), error)) << error;
  EXPECT_EQ(read_file(target), "second");
  EXPECT_EQ(read_file(target + ".tmp"), "the user's own file");
  ASSERT_EQ(temps.size(), 2u);
  EXPECT_NE(temps[0], temps[1]);
  for (const std::string& temp : temps) {
    EXPECT_EQ(fs::path(temp).parent_path(), fs::path(target).parent_path());
    EXPECT_TRUE(is_save_temporary_of(fs::path(temp).filename().string(), "own.vsp")) << temp;
    EXPECT_FALSE(fs::exists(temp));
  }
  // Nothing else is left: no temporary file and no lock.
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"own.vsp", "own.vsp.tmp"}));
}

TEST(FileSystem, SaveTemporaryNamesAreRecognisedExactly) {
  struct Case {
    const char* name;
    bool temporary;
  };
  const Case cases[] = {
      {"plan.vsp.~0123abcd.tmp", true},   {"PLAN.VSP.~0123abcd.tmp", true},   {"plan.vsp.tmp", false},
      {"plan.vsp.~0123abc.tmp", false},   {"plan.vsp.~0123ABCD.tmp", false},  {"plan.vsp.~0123abcg.tmp", false},
      {"other.vsp.~0123abcd.tmp", false}, {"plan.vsp.~0123abcd.tmpx", false}, {"plan.vsp.~lock", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_save_temporary_of(c.name, "plan.vsp"), c.temporary) << c.name;
}

// One save holds the file while a second tries: the second is told it lost, and
// the file is the first's, whole.
TEST(FileSystem, ASecondSaveOfTheSameFileAtTheSameMomentIsRefused) {
  Temp_folder folder("concurrent");
  const std::string target = folder.file("plan.vsp");
  write_file(target, "original");
  File_system first, second;
  std::promise<void> holding, release;
  auto released = release.get_future().share();
  first.before_replace = [&](const std::string&) {
    holding.set_value();
    released.wait();
  };
  std::string first_error;
  auto saving = std::async(std::launch::async, [&] {
    return first.write_file_replace(target, bytes_of(std::string(100000, 'A')), first_error);
  });
  holding.get_future().wait();
  std::string error;
  EXPECT_FALSE(second.write_file_replace(target, bytes_of(std::string(50000, 'B')), error));
  EXPECT_EQ(second.last_cause(), File_error::saved_elsewhere);
  EXPECT_NE(error.find("another program was saving the same file"), std::string::npos) << error;
  release.set_value();
  EXPECT_TRUE(saving.get()) << first_error;
  EXPECT_EQ(read_file(target), std::string(100000, 'A'));
  // Once the first is done the file can be saved again.
  EXPECT_TRUE(second.write_file_replace(target, bytes_of("later"), error)) << error;
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"plan.vsp"});
}

// Many rounds of two savers racing: the file is always one of the two payloads
// whole, written by a saver that reported success; a saver that failed was told it lost.
TEST(FileSystem, RacingSavesNeverTearTheFileNorReportAFalseSuccess) {
  Temp_folder folder("race");
  const std::string target = folder.file("race.vsp");
  const std::string a(300000, 'a'), b(200000, 'b');
  for (int round = 0; round < 40; ++round) {
    std::atomic<bool> go{false};
    bool ok[2] = {false, false};
    File_error cause[2] = {File_error::none, File_error::none};
    auto run = [&](int who) {
      File_system files;
      while (!go.load()) std::this_thread::yield();
      std::string error;
      ok[who] = files.write_file_replace(target, bytes_of(who == 0 ? a : b), error);
      cause[who] = files.last_cause();
    };
    std::thread t0(run, 0), t1(run, 1);
    go = true;
    t0.join();
    t1.join();
    ASSERT_TRUE(ok[0] || ok[1]) << round;
    const std::string now = read_file(target);
    ASSERT_TRUE((now == a && ok[0]) || (now == b && ok[1])) << "round " << round << ": " << now.size() << " bytes";
    for (int who = 0; who < 2; ++who) {
      if (!ok[who]) {
        EXPECT_EQ(cause[who], File_error::saved_elsewhere) << round;
      }
    }
  }
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"race.vsp"});
}

TEST(FileSystem, LocksLeftBehindAndFilesInTheWayOfTheLock) {
  Temp_folder folder("locks");
  const std::string target = folder.file("plan.vsp");
  File_system files;
  std::string error;
  // A lock file whose program died does not block later saves.
  write_file(save_lock_path(target), "kavra save lock\n");
  EXPECT_TRUE(files.write_file_replace(target, bytes_of("saved"), error)) << error;
  EXPECT_FALSE(fs::exists(save_lock_path(target)));
  // A user's file of the lock's name is neither used nor removed.
  write_file(save_lock_path(target), "notes");
  EXPECT_FALSE(files.write_file_replace(target, bytes_of("again"), error));
  EXPECT_NE(error.find("is in the way"), std::string::npos) << error;
  EXPECT_EQ(read_file(save_lock_path(target)), "notes");
  EXPECT_EQ(read_file(target), "saved");
}

TEST(FileSystem, TemporariesOfInterruptedSavesGoAtTheNextSaveAndOpen) {
  Temp_folder folder("stale");
  const std::string target = folder.file("plan.vsp");
  const std::string left = target + ".~0badf00d.tmp";
  auto leave_behind = [&] {
    write_file(left, std::string(1 << 20, 'x'));
    write_file(folder.file("other.vsp.~0badf00d.tmp"), "another project's");
    write_file(target + ".tmp", "the user's own");
  };
  leave_behind();
  File_system files;
  std::string error;
  ASSERT_TRUE(files.write_file_replace(target, bytes_of("saved"), error)) << error;
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(folder.file("other.vsp.~0badf00d.tmp")));
  EXPECT_TRUE(fs::exists(target + ".tmp"));

  // Opening the project removes them too (the file itself is no project: the open fails).
  leave_behind();
  Store_archive archive(&files);
  EXPECT_EQ(archive.open(target, folder.path().string(), 0), open_failed);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(folder.file("other.vsp.~0badf00d.tmp")));
  EXPECT_EQ(read_file(target + ".tmp"), "the user's own");
}

TEST(FileSystem, ReadOnlyFilesAreReplacedOnlyWithConsentAndAttributesAreKept) {
  Temp_folder folder("readonly");
  const std::string target = folder.file("plan.vsp");
  write_file(target, "protected");
  make_read_only(target, true);
  File_system files;
  std::string error;
  EXPECT_TRUE(files.is_read_only(target));
  EXPECT_FALSE(files.write_file_replace(target, bytes_of("new"), error));
  EXPECT_EQ(files.last_cause(), File_error::read_only);
  EXPECT_EQ(read_file(target), "protected");
  Replace_options consent;
  consent.replace_read_only = true;
  EXPECT_TRUE(files.write_file_replace(target, bytes_of("new"), error, consent)) << error;
  EXPECT_EQ(read_file(target), "new");
  EXPECT_TRUE(files.is_read_only(target)) << "the replaced file stays read-only";
  make_read_only(target, false);

  // A save in place keeps what else the file was marked with.
  const std::string other = folder.file("shared.vsp");
  write_file(other, "x");
#ifdef _WIN32
  const std::wstring wide(other.begin(), other.end());
  ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_TRUE(files.write_file_replace(other, bytes_of("y"), error)) << error;
  EXPECT_TRUE(::GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN);
#else
  ::chmod(other.c_str(), 0640);
  EXPECT_TRUE(files.write_file_replace(other, bytes_of("y"), error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat(other.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
#endif
  EXPECT_EQ(read_file(other), "y");
}

TEST(FileSystem, FailuresNameTheirCause) {
  Temp_folder folder("causes");
  fs::create_directory(folder.path() / "plan.vsp");
  write_file(folder.file("file"), "a file, not a folder");
  struct Case {
    const char* what;
    std::string target;
    std::optional<Write_step> failing;
    File_error cause;
    const char* text;
  };
  const Case cases[] = {
      {"missing folder",
       folder.file("no such folder/plan.vsp"),
       {},
       File_error::folder_missing,
       "its folder does not exist"},
      {"a file where the folder should be",
       folder.file("file/plan.vsp"),
       {},
       File_error::folder_missing,
       "its folder does not exist"},
      {"a folder in the way",
       folder.file("plan.vsp"),
       {},
       File_error::folder_in_the_way,
       "a folder of that name is in the way"},
      {"the disk fills while writing", folder.file("full.vsp"), Write_step::write, File_error::disk_full,
       "the disk is full"},
      {"the disk fills while flushing", folder.file("full.vsp"), Write_step::flush, File_error::disk_full,
       "the disk is full"},
      {"the rename is refused", folder.file("denied.vsp"), Write_step::replace, File_error::access_denied,
       "access to it is denied"},
  };
  for (const Case& c : cases) {
    File_system files;
    if (c.failing) files.fail_step = [step = *c.failing](Write_step s, const std::string&) { return s == step; };
    std::string error;
    EXPECT_FALSE(files.write_file_replace(c.target, bytes_of("data"), error)) << c.what;
    EXPECT_EQ(files.last_cause(), c.cause) << c.what;
    EXPECT_NE(error.find(c.text), std::string::npos) << c.what << ": " << error;
  }
  // No temporary file of any failed save is left behind.
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"file", "plan.vsp"}));
}

TEST(FileSystem, NamesOutsideAsciiAreKeptExactly) {
  Temp_folder folder("names");
  // UTF-8 names joined as text: the folder's own name is plain ASCII.
  const std::string target =
      folder.folder() + "\xC5\xBB\xC3\xB3\xC5\x82w \xE6\x97\xA5\xE6\x9C\xAC.vsp";  // Żółw 日本.vsp
  const std::string look_alike = folder.folder() + "Zolw .vsp";
  write_file(look_alike, "a different project");
  File_system files;
  std::string error;
  ASSERT_TRUE(files.write_file_replace(target, bytes_of("kept"), error)) << error;
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(files.read_file(target, back, error)) << error;
  EXPECT_EQ(std::string(back.begin(), back.end()), "kept");
  EXPECT_EQ(read_file(look_alike), "a different project");
  // A name that is not valid text is refused, not mapped to something else.
  EXPECT_FALSE(files.write_file_replace(folder.folder() + "bad\xFF.vsp", bytes_of("x"), error));
  EXPECT_EQ(files.last_cause(), File_error::bad_name);
}

// A file that is not a store file costs its first bytes only, however large it is.
TEST(FileSystem, AnOpenChecksTheHeaderBeforeReadingTheRest) {
  Temp_folder folder("header");
  struct Counting : File_system {
    std::uint64_t whole_reads = 0;
    bool read_file(const std::string& path, std::vector<std::uint8_t>& out, std::string& error,
                   bool* missing) override {
      ++whole_reads;
      return File_system::read_file(path, out, error, missing);
    }
    bool map_file(const std::string& path, Mapped_file& out, std::string& error, bool* missing) override {
      ++whole_reads;
      return File_system::map_file(path, out, error, missing);
    }
  } files;
  const std::string big = folder.file("big.vsp");
  {
    std::FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a store file", f);
    std::fclose(f);
    fs::resize_file(big, std::uint64_t{1} << 30);  // sparse: 1 GiB on paper
  }
  Store_archive archive(&files);
  EXPECT_EQ(archive.open(big, folder.path().string(), 0), open_failed);
  EXPECT_NE(archive.last_error().find("not a store file"), std::string::npos) << archive.last_error();
  EXPECT_EQ(files.whole_reads, 0u);

  // A header that claims more than the file holds is refused the same way.
  qStore store;
  test_support::define_thing_types(store, 0);
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(write_store_layer(store, 0, Store_file_kind::project, bytes, error));
  bytes.resize(bytes.size() / 2);
  const std::string cut = folder.file("cut.vsp");
  write_file(cut, std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(archive.open(cut, folder.path().string(), 0), open_failed);
  EXPECT_NE(archive.last_error().find("truncated"), std::string::npos) << archive.last_error();
  EXPECT_EQ(files.whole_reads, 0u);
}

// A file read by mapping holds exactly the file's bytes, whatever its size; an
// empty file, a missing one and a folder answer as a plain read does.
TEST(FileSystem, MappedFilesHoldTheFileAndFailLikeAPlainRead) {
  Temp_folder folder("mapped");
  File_system files;
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{65537}, std::size_t{1} << 21}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    const std::string path = folder.file("m" + std::to_string(size) + ".vsp");
    std::string error;
    ASSERT_TRUE(files.write_file_replace(path, bytes, error)) << error;
    Mapped_file mapped;
    bool missing = true;
    ASSERT_TRUE(files.map_file(path, mapped, error, &missing)) << error;
    EXPECT_FALSE(missing);
    EXPECT_EQ(files.last_cause(), File_error::none);
    EXPECT_EQ(mapped.is_mapped(), size != 0);
    EXPECT_TRUE(std::equal(mapped.bytes().begin(), mapped.bytes().end(), bytes.begin(), bytes.end()));
    mapped.unmap();
    EXPECT_TRUE(mapped.bytes().empty());
  }

  Mapped_file mapped;
  std::string error;
  bool missing = false;
  EXPECT_FALSE(files.map_file(folder.file("none.vsp"), mapped, error, &missing));
  EXPECT_TRUE(missing);
  EXPECT_EQ(files.last_cause(), File_error::not_found);
  EXPECT_NE(error.find("none.vsp"), std::string::npos) << error;

  fs::create_directory(folder.file("a folder.vsp"));
  EXPECT_FALSE(files.map_file(folder.file("a folder.vsp"), mapped, error, &missing));
  EXPECT_FALSE(missing);
  EXPECT_EQ(files.last_cause(), File_error::folder_in_the_way);
}
