/*
 * Checks how documents are named, opened, saved and closed, and how their workspace files are
 * encoded and read. Most tests build a Recording_document_host and a Scripted_store, set the
 * answers these two give, run Project_document_rules over them and then compare what was called,
 * said and changed. The ArchiveSave fixture runs the same rules over a real Store_archive and
 * files in a temporary folder, so that bytes on disk can be compared too. The rules object holds
 * references to host and store, and both must be declared before it. Several tests make a new
 * rules object over a used host and store, since the state that counts lives in those two.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>

#include "fake_document_host.h"
#include "platform/kernel/store/archive_codes.h"
#include "platform/kernel/store/store_file.h"
#include "platform/kernel/transactions/qserver_exception.h"
#include "shell/document/document_paths.h"
#include "shell/document/document_texts.h"
#include "shell/document/project_document_rules.h"
#include "shell/document/workspace_file.h"
#include "support/temp_folder.h"
#include "platform/viz_os/file_names.h"

namespace {

TEST(DocumentPaths, TitleAndWorkspace) {
  struct Case {
    const char* path;
    const char* title;
    const char* workspace;
  };
  // The title is what follows the last backslash, slash or drive colon. The workspace path swaps
  // the extension for .vsw, but only a dot in that last piece counts: "C:\\dir.x\\noext" has its
  // dot in the folder, so .vsw is appended and the folder name stays whole.
  const Case cases[] = {
      {"C:\\Plans\\plan.vsp", "plan.vsp", "C:\\Plans\\plan.vsw"},
      {"/tmp/a.b/plan.vst", "plan.vst", "/tmp/a.b/plan.vsw"},
      {"D:plan.vsp", "plan.vsp", "D:plan.vsw"},
      {"C:\\dir.x\\noext", "noext", "C:\\dir.x\\noext.vsw"},
      {"plan", "plan", "plan.vsw"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TitleFromPath(c.path), c.title) << c.path;
    EXPECT_EQ(workspace_path_for(c.path), c.workspace) << c.path;
  }
}

TEST(DocumentPaths, BackupsOfLoadedPartsOnly) {
  // The predicate is asked about parts by number, starting at 1. Part 2 is refused here, so of
  // three parts only .vs1 and .vs3 are copied. The main file comes first and does not depend on
  // the predicate.
  const auto copies = backup_copies("C:\\a.vsp", 3, [](int part) { return part != 2; });
  const std::vector<Backup_copy> expected = {
      {"C:\\a.vsp", "C:\\a.vsp_bak"}, {"C:\\a.vs1", "C:\\a.vs1_bak"}, {"C:\\a.vs3", "C:\\a.vs3_bak"}};
  EXPECT_EQ(copies, expected);
  // A part's path is the project path with the last letter of the extension replaced by the part
  // number, so part 2 of plan.vsp is plan.vs2.
  EXPECT_EQ(data_file_part_path("plan.vsp", 2), "plan.vs2");
  // With no parts the main file is still copied, and the predicate may be null because there is no
  // part to ask about.
  EXPECT_EQ(backup_copies("x.vsp", 0, nullptr).size(), 1u);
}

TEST(DocumentPaths, SaveAsDialogFollowsExactExtension) {
  struct Case {
    const char* initial;
    const char* kavra;
    const char* ext;
    const char* filter;
  };
  // The match on .vsr is case-sensitive: base.VSR gets the project dialog, not the repository one.
  // For projects the second argument is the filter, and the third one, "P", steps in only when the
  // second is empty.
  const Case cases[] = {
      {"C:\\r\\base.vsr", "K", "vsr", repository_file_filter},
      {"C:\\r\\base.VSR", "K", "vsp", "K"},
      {"C:\\p\\*.vsp", "K", "vsp", "K"},
      {"C:\\p\\*.vsp", "", "vsp", "P"},
  };
  for (const auto& c : cases) {
    const auto choice = choose_save_as_dialog(c.initial, c.kavra, "P");
    EXPECT_EQ(choice.default_extension, c.ext) << c.initial;
    EXPECT_EQ(choice.filter, c.filter) << c.initial;
  }
}

TEST(WorkspaceFile, BytesAndHeaders) {
  const std::vector<std::uint8_t> view = {0xAA, 0xBB};
  const auto bytes = encode_workspace(&view, empty_edit_workspace());
  // Words are little-endian: 0xEF 0x03 is 3 * 256 + 239 = 1007, the version, and the next word is
  // the view count 1. The view's two bytes follow unchanged, then the four bytes of the empty edit
  // workspace.
  const std::vector<std::uint8_t> expected = {0xEF, 0x03, 0, 0, 1, 0, 0, 0, 0xAA, 0xBB, 0, 0, 0, 0};
  EXPECT_EQ(bytes, expected);
  // Without a view and without edit bytes only the two header words remain, 4 + 4 = 8 bytes.
  EXPECT_EQ(encode_workspace(nullptr, {}).size(), 8u);

  auto header = read_workspace_header(bytes);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->version, 1007);
  EXPECT_EQ(header->view_count, 1);
  EXPECT_EQ(header->body_offset, 8u);

  // Builds a header from a version and, if one is given, a count. Passing nullopt ends the data
  // right after the version, which tests a header cut off between its two words.
  auto with = [](std::int32_t version, std::optional<std::int32_t> count) {
    std::vector<std::uint8_t> b;
    append_int32(b, version);
    if (count) append_int32(b, *count);
    return read_workspace_header(b);
  };
  // Version 999 has no count word: the reader takes one view and starts the body at byte 4, so the
  // 7 written here belongs to the body and is not read as a count.
  auto old = with(999, 7);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->view_count, 1);
  EXPECT_EQ(old->body_offset, 4u);
  auto three = with(1007, 3);
  ASSERT_TRUE(three);
  EXPECT_EQ(three->view_count, 3);
  // damaged counts would create windows without end
  EXPECT_FALSE(with(1007, 0));
  EXPECT_FALSE(with(1007, -5));
  EXPECT_FALSE(with(1007, 1000000));
  EXPECT_FALSE(with(1007, std::nullopt));
  // Two bytes do not even hold the version word, so the reader has to check the length before it
  // reads anything.
  EXPECT_FALSE(read_workspace_header({1, 2}));
}

TEST(WorkspaceFile, AFileLargerThanASettingsFileIsRefusedUnread) {
  const Temp_folder temp("workspace");
  const std::string path = temp.file("plan.vsw");
  const std::vector<std::uint8_t> workspace = encode_workspace(nullptr, empty_edit_workspace());
  // The sizes stand on both sides of the limit: the limit itself is still read, one byte more is
  // refused. The last size, 1 GiB, would be costly to load, so the refusal has to come from the
  // file's size and not from its contents.
  for (const std::size_t size : {workspace.size(), viz_os::settings_file_max_size, viz_os::settings_file_max_size + 1,
                                 std::size_t{1} << 30}) {
    SCOPED_TRACE(size);
    {
      // The inner block closes the stream, which flushes the bytes to disk before resize_file
      // changes the length of the same file.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(workspace.data()), static_cast<std::streamsize>(workspace.size()));
    }
    std::filesystem::resize_file(path, size);  // zeros after the workspace, sparse when huge
    std::string refusal;
    const std::vector<std::uint8_t> bytes = read_workspace_file(path, refusal);
    // Zeros behind a valid workspace do no harm: the whole file comes back, padding included, and
    // its header still reads. A refusal returns no bytes but fills the text.
    if (size <= viz_os::settings_file_max_size) {
      EXPECT_EQ(bytes.size(), size);
      EXPECT_TRUE(read_workspace_header(bytes));
      EXPECT_EQ(refusal, "");
    } else {
      EXPECT_TRUE(bytes.empty());
      EXPECT_EQ(refusal, "The workspace file " + path +
                             " is larger than 16 MiB and is not read. The windows open as without it.");
    }
  }
  std::string refusal;
  // A missing file also gives no bytes, but leaves the refusal empty. The text is thus the only
  // thing that tells "there is no workspace" from "there is one and it was not read".
  EXPECT_TRUE(read_workspace_file(temp.file("none.vsw"), refusal).empty());
  EXPECT_EQ(refusal, "");
}

// Sets only the fields that the old format holds and leaves flags, min_x to max_y and root_path at
// their defaults. A state read from old bytes is compared with this one as a whole, so the reader
// must leave those fields at the same defaults.
View_state view_state(std::int32_t zoom, std::int32_t show, std::int32_t left, std::int32_t top, std::int32_t right,
                      std::int32_t bottom) {
  View_state state;
  state.zoom = zoom;
  state.show = show;
  state.left = left, state.top = top, state.right = right, state.bottom = bottom;
  return state;
}

// A view state as files before the frame's placement was written hold it:
// version 1, zoom, show state, restored rectangle.
std::vector<std::uint8_t> old_view_state(std::initializer_list<std::int32_t> words) {
  std::vector<std::uint8_t> out;
  for (std::int32_t v : words) append_int32(out, v);
  return out;
}

TEST(WorkspaceFile, AnOldViewStateIsReadAndDamageIsRefused) {
  const View_state state = view_state(140, 3, -8, 12, 608, 412);
  std::vector<std::uint8_t> bytes = old_view_state({1, 140, 3, -8, 12, 608, 412});
  std::size_t offset = 0;
  View_state read;
  ASSERT_TRUE(read_view_state(bytes, offset, read));
  EXPECT_EQ(read, state);
  // Seven words of 4 bytes each make 28, and a successful read moves the offset just past them.
  // The caller relies on this to read several views in a row with one offset.
  EXPECT_EQ(offset, 28u);
  // Two states one after the other, as a workspace of two views holds them.
  bytes.insert(bytes.end(), bytes.begin(), bytes.end());
  offset = 0;
  EXPECT_TRUE(read_view_state(bytes, offset, read));
  EXPECT_TRUE(read_view_state(bytes, offset, read));
  // The two reads before have used up all 56 bytes, so a third one finds nothing and must fail
  // rather than read past the end.
  EXPECT_FALSE(read_view_state(bytes, offset, read));

  // Writes one little-endian word over a good state and tries to read it. The word index follows
  // the old layout: 0 version, 1 zoom, 2 show, 3 left, 4 top, 5 right, 6 bottom. It also checks
  // that a refused state leaves the offset where it was, so a caller never continues from the
  // middle of a state.
  auto damaged = [&](std::size_t word, std::int32_t value) {
    std::vector<std::uint8_t> b = old_view_state({1, 140, 3, -8, 12, 608, 412});
    for (int i = 0; i < 4; ++i)
      b[word * 4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    std::size_t at = 0;
    View_state out{};
    const bool ok = read_view_state(b, at, out);
    EXPECT_EQ(at, ok ? 28u : 0u);
    return ok;
  };
  EXPECT_FALSE(damaged(0, 2));        // another version
  EXPECT_FALSE(damaged(2, 99));       // no such show state
  EXPECT_FALSE(damaged(5, -100));     // right before left
  EXPECT_FALSE(damaged(6, 1 << 30));  // off any screen
  EXPECT_TRUE(damaged(1, 250));       // another zoom is fine
  // One byte less than the 28 a state needs: the last word is incomplete, so the whole state is
  // refused and the offset stays at 0.
  const std::vector<std::uint8_t> short_state(bytes.begin(), bytes.begin() + 27);
  offset = 0;
  EXPECT_FALSE(read_view_state(short_state, offset, read));
  EXPECT_EQ(offset, 0u);
}

// A view state now: the frame's placement (44 bytes), then the explorer's port
// (version 1, path length, each item's origin and number, zoom).
TEST(WorkspaceFile, AViewStateIsTheFramesPlacementThenTheExplorersPort) {
  View_state state = view_state(140, 3, -8, 12, 608, 412);
  state.flags = 2;
  state.min_x = -1, state.min_y = -1, state.max_x = -4, state.max_y = -23;
  state.root_path = {kernel::Item_id{0, 17}, kernel::Item_id{2, 5}};
  // The helper old_view_state only packs words here; the words are in the new layout. The
  // placement takes 11 words (44 bytes), the port 7: version 1, path length 2, the pairs 0/17 and
  // 2/5, and zoom 140. That makes 72 bytes. The first word tells the two layouts apart, since it
  // is 1 in an old state and 44 in a new one.
  const std::vector<std::uint8_t> bytes = encode_view_state(state);
  const std::vector<std::uint8_t> expected =
      old_view_state({44, 2, 3, -1, -1, -4, -23, -8, 12, 608, 412, 1, 2, 0, 17, 2, 5, 140});
  EXPECT_EQ(bytes, expected);
  std::size_t offset = 0;
  View_state read;
  ASSERT_TRUE(read_view_state(bytes, offset, read));
  EXPECT_EQ(read, state);
  EXPECT_EQ(offset, bytes.size());
  // without a root path: 44 bytes and 12 of the port
  const View_state plain = view_state(100, 1, 0, 0, 300, 200);
  // An empty path leaves the port with version, length 0 and zoom, 3 * 4 = 12 bytes, which gives
  // 44 + 12 = 56.
  EXPECT_EQ(encode_view_state(plain).size(), 56u);

  struct Case {
    const char* what;
    std::size_t word;
    std::int32_t value;
  };
  // Each row spoils one word of the 18. Word 9 is the right edge, and -100 lies left of the left
  // edge -8. Word 12 is the path length. Words 13 to 16 are the two path items, so word 16 is the
  // number of the second one, and 0 is not accepted as a number.
  const Case cases[] = {
      {"another placement length", 0, 40},
      {"no such show state", 2, 99},
      {"right before left", 9, -100},
      {"another port version", 11, 2},
      {"a path deeper than any tree", 12, 65},
      {"an item of no number", 16, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> b = bytes;
    for (int i = 0; i < 4; ++i)
      b[c.word * 4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.value) >> (8 * i));
    std::size_t at = 0;
    View_state out;
    EXPECT_FALSE(read_view_state(b, at, out)) << c.what;
    EXPECT_EQ(at, 0u) << c.what;
  }
  // The cuts are 1, 5, 9 and so on up to 69 of the 72 bytes, so each shortened state ends in the
  // middle of a word. This covers an end in each of the 18 words, in the placement as well as in
  // the port.
  for (std::size_t cut = 1; cut < bytes.size(); cut += 4) {
    const std::vector<std::uint8_t> short_state(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut));
    std::size_t at = 0;
    EXPECT_FALSE(read_view_state(short_state, at, read)) << cut;
  }
}

// A store that answers with scripted results.
class Scripted_store : public iDocument_store {
public:
  int open_result = kernel::open_loaded;
  int convert_result = kernel::convert_loaded;
  bool read_ok = true;
  int save_result = kernel::save_done;
  bool write_ok = true;
  bool throw_on_open = false;
  std::string error = "bad header";
  // The log of calls in order, which tests compare as text. The methods unload, reset, refresh and
  // the plain queries add nothing to it, so an empty log means that no open, read or save step was
  // tried, not that the store was never asked anything.
  std::vector<std::string> calls;
  kernel::Store_archive_words w;
  kernel::Store_archive_auto_save_timer timer;

  int open(const std::string& p, const std::string&, std::uint32_t) override {
    // The call is logged before the throw, so a failed open still shows up in the log.
    calls.push_back("open:" + p);
    if (throw_on_open) throw kernel::qserver_exception(0, "failed");
    return open_result;
  }
  int convert(const std::string&, const std::string&, std::uint32_t) override {
    calls.push_back("convert");
    return convert_result;
  }
  void after_load() override { calls.push_back("after_load"); }
  bool read_document(const std::string&, const std::string&) override {
    calls.push_back("read_document");
    return read_ok;
  }
  int save(const std::string& p, int mode, std::uint32_t option) override {
    // Mode and option are part of the entry, so one string comparison checks all the arguments: a
    // plain save of a.vsp with mode 1 reads "save:C:\\p\\a.vsp:1:0".
    calls.push_back("save:" + p + ":" + std::to_string(mode) + ":" + std::to_string(option));
    if (leaves_file_in) leaves_file_in->push_back(p);  // the store wrote (part of) the file
    return save_result;
  }
  void before_write() override { calls.push_back("before_write"); }
  bool write_document(const std::string&) override {
    calls.push_back("write_document");
    return write_ok;
  }
  void after_write() override { calls.push_back("after_write"); }
  void unload() override {}
  void reset() override {}
  void refresh() override {}
  // Returned by reference: the rules change the mode and state words in place, and a test sets
  // them beforehand and reads them afterwards through w.
  kernel::Store_archive_words& words() override { return w; }
  kernel::Store_archive_auto_save_timer& auto_save_timer() override { return timer; }
  // Constant, so the modified flag that the scripted tests check is the one of the host. Only the
  // ArchiveSave tests look at a store's own flag.
  bool is_modified() const override { return false; }
  std::string last_error() const override { return error; }
  bool has_document() const override { return document_open; }
  kernel::store::File_error last_cause() const override { return cause; }
  bool is_read_only_file(const std::string& p) override { return read_only_path == p; }
  bool document_open = true;
  kernel::store::File_error cause = kernel::store::File_error::none;
  // Compared with the asked path as it stands, without folding case or separators, so a test must
  // spell it just as the rules will pass it on.
  std::string read_only_path;
  // Not owned and null by default. A test points it at the host's file list, so the list must live
  // as long as saves are made through this store.
  std::vector<std::string>* leaves_file_in = nullptr;
};

TEST(ProjectOpen, ResultDispatch) {
  struct Case {
    const char* name;
    int open_result;
    int convert_result;
    bool stay_open;
    bool expect_return;
    Open_road road;
    bool expect_close_posted;
    bool expect_message;
    bool expect_init;
  };
  // The return value does not simply mean "loaded": a close request from open returns true, while
  // one from the conversion returns false, though both post a close. When the file cannot be
  // opened the message appears either way, but the close is posted only without stay_open. A
  // convert_result of 0 fills rows whose open never gets to a conversion.
  const Case cases[] = {
      {"loaded", kernel::open_loaded, 0, true, true, Open_road::loaded, false, false, true},
      {"already done", kernel::open_already_done, 0, true, true, Open_road::already_done, false, false, false},
      {"close, stay open", kernel::open_close_application, 0, true, true, Open_road::close_request, true, false, false},
      {"close, single", kernel::open_close_application, 0, false, false, Open_road::close_request, true, false, false},
      {"damaged names the file", kernel::open_failed, 0, true, false, Open_road::failed, false, true, false},
      {"converted", kernel::open_needs_conversion, kernel::convert_loaded, true, true, Open_road::loaded, false, false,
       true},
      {"conversion refused", kernel::open_needs_conversion, kernel::convert_failed, true, false, Open_road::failed,
       false, true, false},
      {"conversion asks close", kernel::open_needs_conversion, kernel::convert_close_application, true, false,
       Open_road::close_request, true, false, false},
      {"cannot open, stay open", kernel::open_cannot_open, 0, true, false, Open_road::failed, false, true, false},
      {"cannot open, single", kernel::open_cannot_open, 0, false, false, Open_road::failed, true, true, false},
      {"ordinary", kernel::open_ordinary_document, 0, true, true, Open_road::ordinary_file, false, false, true},
  };
  for (const auto& c : cases) {
    Recording_document_host host;
    Scripted_store store;
    store.open_result = c.open_result;
    store.convert_result = c.convert_result;
    store.w.mode = c.stay_open ? kernel::archive_mode::stay_open : 0;
    // The bit is set before each open and must be gone after it whatever the outcome, failures and
    // close requests included. Otherwise the mark of an earlier close would stick to the next
    // document.
    store.w.open_state = kernel::archive_open_state::closed_keep_running;
    Project_document_rules rules(host, store);
    EXPECT_EQ(rules.OnOpenDocument("C:\\p\\plan.vsp"), c.expect_return) << c.name;
    EXPECT_EQ(rules.last_open_road(), c.road) << c.name;
    EXPECT_EQ(host.called("post_close"), c.expect_close_posted) << c.name;
    EXPECT_EQ(!host.messages.empty(), c.expect_message) << c.name;
    EXPECT_EQ(host.called("init"), c.expect_init) << c.name;
    EXPECT_EQ(store.w.open_state & kernel::archive_open_state::closed_keep_running, 0u) << c.name;
    // Holds for a file loaded directly and for one loaded after conversion. An ordinary file takes
    // another road and is not checked for this bit.
    if (c.road == Open_road::loaded) {
      EXPECT_TRUE(store.w.open_state & kernel::archive_open_state::loaded_by_archive) << c.name;
    }
    if (c.open_result == kernel::open_cannot_open) {
      // The message carries the file's title, not its full path, and is compared as a whole.
      EXPECT_EQ(host.messages.at(0), std::string(text_cannot_open_file) + "plan.vsp" + text_write_protected);
    }
    if (c.open_result == kernel::open_failed) {
      EXPECT_NE(host.messages.at(0).find("plan.vsp"), std::string::npos);
    }
    // The title is set even when the open fails. A close request is left out of this check,
    // because nothing is promised about the title there.
    if (c.road != Open_road::close_request) {
      EXPECT_EQ(host.title, "plan.vsp") << c.name;
    }
  }
}

TEST(ProjectOpen, KernelFailureAndConversionSwitch) {
  {
    Recording_document_host host;
    Scripted_store store;
    // An exception from the kernel must not leave OnOpenDocument. It ends in a "closing" call and
    // a posted close, even though stay_open is set, and the open still returns true.
    store.throw_on_open = true;
    store.w.mode = kernel::archive_mode::stay_open;
    Project_document_rules rules(host, store);
    EXPECT_TRUE(rules.OnOpenDocument("x.vsp"));
    EXPECT_TRUE(host.called("closing"));
    EXPECT_TRUE(host.called("post_close"));
  }
  {
    Recording_document_host host;
    // With this switch on, a file that needs conversion closes the application instead: the open
    // returns false and convert is never called.
    host.close_on_conversion = true;
    Scripted_store store;
    store.open_result = kernel::open_needs_conversion;
    Project_document_rules rules(host, store);
    EXPECT_FALSE(rules.OnOpenDocument("x.vsp"));
    EXPECT_TRUE(host.called("post_close"));
    for (auto& call : store.calls) EXPECT_NE(call, "convert");
  }
  {
    // an initialised document is not initialised again
    Recording_document_host host;
    Scripted_store store;
    // The store answers open_loaded by default, a result that otherwise calls init. Only the bit
    // set here holds it back.
    store.w.open_state = kernel::archive_open_state::document_initialised;
    Project_document_rules rules(host, store);
    EXPECT_TRUE(rules.OnOpenDocument("x.vsp"));
    EXPECT_FALSE(host.called("init"));
  }
}

TEST(ProjectOpen, RepositoryFileAsksFirst) {
  for (bool yes : {false, true}) {
    Recording_document_host host;
    host.yes = yes;
    Scripted_store store;
    store.open_result = kernel::open_ordinary_document;
    Project_document_rules rules(host, store);
    // The extension is recognised here whatever its case, unlike in choose_save_as_dialog, where
    // .VSR counts as a project. The question has to come before read_document, so that "no" leaves
    // the file unread and makes the open return false.
    EXPECT_EQ(rules.OnOpenDocument("C:\\r\\Base.VSR"), yes);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages[0], text_open_repository_question);
    EXPECT_EQ(std::find(store.calls.begin(), store.calls.end(), "read_document") != store.calls.end(), yes);
  }
}

TEST(ProjectOpen, OnlyANewerSystemsCheckIsWordedByTheDocument) {
  struct Case {
    int code;
    const char* detail;
    std::string text;
  };
  // Only newer_system gets the document's own wording; other codes, 0 included, pass through to
  // the kernel's text. An empty detail keeps its brackets, so the message then ends in "  ()".
  const Case cases[] = {
      {kernel::document_check::newer_system, "format 2", std::string(text_system_files_older) + "  (format 2)"},
      {kernel::document_check::newer_system, "", std::string(text_system_files_older) + "  ()"},
      {7, "format 2", kernel::store::check_document_failed_text(7, "format 2")},
      {0, "x", kernel::store::check_document_failed_text(0, "x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(check_document_failed_message(c.code, c.detail), c.text);
  }
}

TEST(ProjectSave, FailedSaveAsKeepsOldPathAndModifiedFlag) {
  for (int failure : {kernel::save_cannot_write, kernel::save_failed}) {
    Recording_document_host host;
    host.path = "C:\\p\\old.vsp";
    host.save_name = "C:\\p\\new.vsp";
    Scripted_store store;
    store.save_result = failure;
    Project_document_rules rules(host, store);
    EXPECT_FALSE(rules.SaveAs());
    EXPECT_EQ(host.path, "C:\\p\\old.vsp");
    EXPECT_TRUE(host.modified);
    ASSERT_EQ(host.messages.size(), 1u);
    // The message names the new file, the one that could not be written, although the document
    // keeps its old path.
    EXPECT_NE(host.messages[0].find("new.vsp"), std::string::npos);
    EXPECT_TRUE(host.workspaces.empty());
  }
}

// A failed save under a new name gives the document back its name: an untitled
// project is not left called after a file that was never written.
TEST(ProjectSave, FailedSaveUnderANewNameKeepsTheTitle) {
  struct Case {
    const char* what;
    const char* path;
    bool save_as;
    const char* title_after;
  };
  const Case cases[] = {
      {"untitled, save as", "", true, "Untitled"},
      {"untitled, save", "", false, "Untitled"},
      {"named, save as", "C:\\p\\old.vsp", true, "old.vsp"},
  };
  for (int failure : {kernel::save_cannot_write, kernel::save_failed})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Recording_document_host host;
      host.path = c.path;
      host.title = host.path.empty() ? "Untitled" : "old.vsp";
      host.save_name = "C:\\p\\new.vsp";
      Scripted_store store;
      store.save_result = failure;
      Project_document_rules rules(host, store);
      // Save on a document without a path has to ask for a name first, so it goes the same way as
      // Save As and must undo the title in the same way when it fails.
      EXPECT_FALSE(c.save_as ? rules.SaveAs() : rules.Save());
      EXPECT_EQ(host.path, c.path);
      EXPECT_EQ(host.title, c.title_after);
    }
}

// A file that cannot be written is reported with the cause the system gave.
TEST(ProjectSave, SaveErrorsNameTheirCause) {
  using kernel::store::File_error;
  struct Case {
    File_error cause;
    const char* said;
  };
  const Case cases[] = {
      {File_error::disk_full, "Cannot save the file plan.vsp because the disk is full."},
      {File_error::folder_missing, "Cannot save the file plan.vsp because its folder does not exist."},
      {File_error::folder_in_the_way, "Cannot save the file plan.vsp because a folder of that name is in the way."},
      {File_error::access_denied, "Cannot save the file plan.vsp because access to it is denied."},
      {File_error::read_only, "Cannot save the file plan.vsp because it is read-only."},
      {File_error::in_use, "Cannot save the file plan.vsp because it is in use by another program."},
      {File_error::saved_elsewhere, "Cannot save the file plan.vsp because another program was saving the same file"},
      {File_error::none, "Cannot save the file plan.vsp because it is write protected or it is already opened"},
  };
  for (const Case& c : cases) {
    Recording_document_host host;
    host.path = "C:\\p\\plan.vsp";
    Scripted_store store;
    store.save_result = kernel::save_cannot_write;
    store.cause = c.cause;
    Project_document_rules rules(host, store);
    EXPECT_FALSE(rules.Save());
    ASSERT_EQ(host.messages.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks a prefix. Two rows give
    // just the beginning of a longer message, and a cause of none falls back to the general
    // wording about write protection.
    EXPECT_EQ(host.messages[0].rfind(c.said, 0), 0u) << host.messages[0];
    EXPECT_TRUE(host.modified);
  }
}

// A read-only target of Save As is replaced only when the user agrees; a run that
// nobody watches refuses it.
TEST(ProjectSave, ReadOnlyTargetsNeedConsent) {
  struct Case {
    const char* what;
    bool batch;
    bool yes;
    bool by_name;  // DoSave with the name, else Save As through the dialog
    bool saved;
  };
  // In the batch rows yes is true on purpose: a batch run must refuse without making use of the
  // answer. The by_name column sends the same target through DoSave and through Save As, so both
  // ways in are held to the same rule.
  const Case cases[] = {
      {"asked, yes", false, true, false, true},    {"asked, no", false, false, false, false},
      {"named, yes", false, true, true, true},     {"named, no", false, false, true, false},
      {"batch, dialog", true, true, false, false}, {"batch, named", true, true, true, false},
  };
  for (const Case& c : cases) {
    Recording_document_host host;
    host.path = "C:\\p\\a.vsp";
    host.save_name = "C:\\p\\locked.vsp";
    host.batch = c.batch;
    host.yes = c.yes;
    Scripted_store store;
    store.read_only_path = "C:\\p\\locked.vsp";
    Project_document_rules rules(host, store);
    EXPECT_EQ(c.by_name ? rules.DoSave("C:\\p\\locked.vsp") : rules.SaveAs(), c.saved) << c.what;
    ASSERT_FALSE(host.messages.empty()) << c.what;
    EXPECT_NE(host.messages[0].find("locked.vsp is read-only"), std::string::npos) << c.what;
    if (c.saved) {
      // Consent reaches the store as the replace_read_only bit, joined to save_as. As this is the
      // first entry in the log, the question must have been settled before the store was called at
      // all.
      const std::uint32_t option = kernel::archive_option::save_as | kernel::archive_option::replace_read_only;
      EXPECT_EQ(store.calls.at(0), "save:C:\\p\\locked.vsp:0:" + std::to_string(option)) << c.what;
    } else {
      EXPECT_TRUE(store.calls.empty()) << c.what;
      EXPECT_EQ(host.path, "C:\\p\\a.vsp") << c.what;
    }
    if (c.batch) {
      EXPECT_NE(host.messages[0].find("was not replaced"), std::string::npos) << c.what;
    }
  }
}

// Nothing is written while the document closes, nor when no project is open (a
// closed project leaves an empty store); a batch Save As without a name asks no one.
TEST(ProjectSave, NoSaveOfAClosingOrClosedProjectNorAQuestionInABatch) {
  {
    Recording_document_host host;
    host.path = "C:\\p\\a.vsp";
    host.save_name = "C:\\p\\b.vsp";
    Scripted_store store;
    Project_document_rules rules(host, store);
    // Closing blocks all three ways to save before a name is asked for, so neither the store nor
    // the dialog sees a call.
    rules.set_closing(true);
    EXPECT_FALSE(rules.Save());
    EXPECT_FALSE(rules.SaveAs());
    EXPECT_FALSE(rules.DoSave("C:\\p\\c.vsp"));
    EXPECT_TRUE(store.calls.empty());
    EXPECT_TRUE(host.dialog_filters.empty());
  }
  {
    Recording_document_host host;
    host.save_name = "C:\\p\\b.vsp";
    Scripted_store store;
    // The check for an open project comes before the question for a name: Save has no path here
    // and would otherwise open the dialog. Save and DoSave report it once each, which makes the
    // two messages.
    store.document_open = false;
    Project_document_rules rules(host, store);
    EXPECT_FALSE(rules.Save());
    EXPECT_FALSE(rules.DoSave("C:\\p\\c.vsp"));
    EXPECT_TRUE(store.calls.empty());
    EXPECT_TRUE(host.dialog_filters.empty()) << "no name is asked for a project that is not there";
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0], text_nothing_to_save);
  }
  {
    Recording_document_host host;
    host.path = "C:\\p\\a.vsp";
    host.save_name = "C:\\p\\b.vsp";
    host.batch = true;
    Scripted_store store;
    Project_document_rules rules(host, store);
    // An empty name means "ask the user". A batch run has nobody to ask, so it stops with a
    // message, although a save_name stands ready as an answer.
    EXPECT_FALSE(rules.DoSave(""));
    EXPECT_TRUE(host.dialog_filters.empty());
    EXPECT_TRUE(store.calls.empty());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], text_no_save_as_name);
  }
}

TEST(DocumentPaths, SaveNameFromTitleEndsAtTheFirstCutCharacter) {
  // The title is cut at the first space, #, %, ;, slash or backslash, then .vsp is added. "New
  // plan #2" ends at its first space and gives New.vsp. A title that is empty or starts with such
  // a character leaves just ".vsp".
  const std::pair<const char*, const char*> cases[] = {
      {"New plan #2", "New.vsp"}, {"Bridges", "Bridges.vsp"}, {"a%b", "a.vsp"}, {"x;y", "x.vsp"},
      {"p/q", "p.vsp"},           {"p\\q", "p.vsp"},          {"#1", ".vsp"},   {"", ".vsp"},
  };
  for (const auto& [title, name] : cases) EXPECT_EQ(save_name_from_title(title), name) << title;
}

// Saving under a name that is asked for: the project's own name is proposed,
// an untitled project's title (up to its first space) when replacing, nothing for
// an untitled copy; a cancelled question saves nothing, and a copy leaves the
// document named as it was.
TEST(ProjectSave, DoSaveProposesTheNameItAsksFor) {
  struct Case {
    const char* what;
    const char* path;
    bool replace;
    std::optional<std::string> answer;
    const char* prompt;
    bool saved;
    const char* path_after;
  };
  // A prompt is recorded as "save:" when the document takes the new name and as "copy:" when it
  // does not, followed by the proposed name. The untitled title "New plan #2" is proposed as
  // New.vsp. An untitled copy stays untitled afterwards, hence its empty path_after.
  const Case cases[] = {
      {"untitled", "", true, "C:\\p\\new.vsp", "save:New.vsp", true, "C:\\p\\new.vsp"},
      {"named", "C:\\p\\a.vsp", true, "C:\\p\\b.vsp", "save:C:\\p\\a.vsp", true, "C:\\p\\b.vsp"},
      {"untitled copy", "", false, "C:\\p\\copy.vsp", "copy:", true, ""},
      {"named copy", "C:\\p\\a.vsp", false, "C:\\p\\copy.vsp", "copy:C:\\p\\a.vsp", true, "C:\\p\\a.vsp"},
      {"cancelled", "", true, std::nullopt, "save:New.vsp", false, ""},
  };
  for (const Case& c : cases) {
    Recording_document_host host;
    host.path = c.path;
    host.title = "New plan #2";
    host.save_name = c.answer;
    Scripted_store store;
    Project_document_rules rules(host, store);
    EXPECT_EQ(rules.DoSave("", c.replace), c.saved) << c.what;
    EXPECT_EQ(host.prompts, std::vector<std::string>{c.prompt}) << c.what;
    // DoSave asks through its own prompt, not through the dialog of Save As, so the two are
    // recorded in separate lists.
    EXPECT_TRUE(host.dialog_filters.empty()) << c.what;
    EXPECT_EQ(host.path, c.path_after) << c.what;
    EXPECT_EQ(store.calls.empty(), !c.saved) << c.what;
    // The wait state must be balanced on each way out, the cancelled question included, or it
    // would outlast the save.
    EXPECT_EQ(host.wait_depth, 0) << c.what;
    if (c.saved) {
      // A copy leaves the document modified, because its own file still lacks the changes.
      EXPECT_EQ(host.modified, !c.replace) << c.what;
    }
  }
}

// A failed save says so, with its cause, and leaves the document as it was. A given path, or an
// asked-for name that was a file before, keeps its file; only what the failed
// save left under an asked-for new name is removed. Every result but 4 and 999
// counts as saved.
TEST(ProjectSave, DoSaveFailureRemovesOnlyWhatItLeftUnderAnAskedName) {
  struct Case {
    const char* what;
    const char* given;
    bool existed;
    int result;
    bool saved;
    bool removed;
  };
  const Case cases[] = {
      {"asked, new file", "", false, kernel::save_failed, false, true},
      {"asked, cannot write", "", false, kernel::save_cannot_write, false, true},
      {"asked, existing file", "", true, kernel::save_failed, false, false},
      {"given, new file", "C:\\p\\b.vsp", false, kernel::save_failed, false, false},
      {"given, existing file", "C:\\p\\b.vsp", true, kernel::save_cannot_write, false, false},
      {"asked, saved", "", false, kernel::save_done, true, false},
      {"given, other result", "C:\\p\\b.vsp", false, 1, true, false},
  };
  for (const Case& c : cases) {
    Recording_document_host host;
    host.path = "C:\\p\\a.vsp";
    host.save_name = "C:\\p\\b.vsp";
    if (c.existed) host.files.push_back("C:\\p\\b.vsp");
    Scripted_store store;
    store.save_result = c.result;
    // The scripted save adds the path to the host's files even when it then reports failure. The
    // rules must therefore find out whether the file existed before they call save; looked up
    // afterwards, a new file would seem to be an old one and would not be removed.
    store.leaves_file_in = &host.files;
    Project_document_rules rules(host, store);
    EXPECT_EQ(rules.DoSave(c.given, true), c.saved) << c.what;
    EXPECT_EQ(host.called("remove:C:\\p\\b.vsp"), c.removed) << c.what;
    EXPECT_EQ(host.wait_depth, 0) << c.what;
    if (c.saved) {
      EXPECT_EQ(host.path, "C:\\p\\b.vsp") << c.what;
      EXPECT_TRUE(host.messages.empty()) << c.what;
    } else {
      // the system's words first, then the cause
      ASSERT_EQ(host.messages.size(), 1u) << c.what;
      EXPECT_EQ(host.messages[0].rfind(std::string(text_save_document_failed) + "\n", 0), 0u) << host.messages[0];
      EXPECT_NE(host.messages[0].find("b.vsp"), std::string::npos) << host.messages[0];
      EXPECT_EQ(host.path, "C:\\p\\a.vsp") << c.what;
      // The new path must not be set even for a moment: it is not enough that the old one is back
      // at the end.
      EXPECT_FALSE(host.called("set_path:C:\\p\\b.vsp")) << c.what;
      EXPECT_TRUE(host.modified) << c.what;
    }
  }
}

TEST(ProjectSave, FailedFirstSaveLeavesDocumentUnnamed) {
  Recording_document_host host;
  // The host starts without a path, so Save has to ask for a name. When the write fails, the
  // document must be without a name again, not called first.vsp.
  host.save_name = "C:\\p\\first.vsp";
  Scripted_store store;
  store.save_result = kernel::save_failed;
  Project_document_rules rules(host, store);
  EXPECT_FALSE(rules.Save());
  EXPECT_EQ(host.path, "");
  EXPECT_TRUE(host.modified);
}

TEST(ProjectSave, CancelledDialogSavesNothing) {
  Recording_document_host host;
  Scripted_store store;
  Project_document_rules rules(host, store);
  // No save_name is set, which the host treats as a cancelled dialog. Save has no path to use, so
  // it asks just as SaveAs does, and the two calls leave two dialog entries.
  EXPECT_FALSE(rules.Save());
  EXPECT_FALSE(rules.SaveAs());
  EXPECT_TRUE(store.calls.empty());
  ASSERT_EQ(host.dialog_filters.size(), 2u);
  EXPECT_EQ(host.dialog_filters[0],
            std::string("|") + "Project Files (*.vsp)|*.vsp|Template Files (*.vst)|*.vst||" + "|C:\\Projects\\*.vsp");
}

TEST(ProjectSave, ScriptNameIsUsedOnce) {
  Recording_document_host host;
  host.path = "C:\\p\\a.vsp";
  // A name set in advance takes the place of the dialog for one Save As. It must be used up by
  // that call; otherwise each later Save As would silently write to the same file.
  host.name_for_save_as = "C:\\p\\script.vsp";
  Scripted_store store;
  Project_document_rules rules(host, store);
  EXPECT_TRUE(rules.SaveAs());
  EXPECT_EQ(host.path, "C:\\p\\script.vsp");
  EXPECT_TRUE(host.dialog_filters.empty());
  EXPECT_FALSE(rules.SaveAs());  // asks now; the dialog is cancelled
  EXPECT_EQ(host.dialog_filters.size(), 1u);
}

TEST(ProjectSave, WriteThroughDocumentClearsModifiedOnlyOnSuccess) {
  for (bool ok : {false, true}) {
    Recording_document_host host;
    host.path = "C:\\r\\base.vsr";
    Scripted_store store;
    // With this result the store leaves the writing to the document, and the rules run
    // before_write, write_document and after_write in that order. The closing step runs after a
    // failed write too, so that whatever before_write began is ended.
    store.save_result = kernel::save_by_document;
    store.write_ok = ok;
    Project_document_rules rules(host, store);
    EXPECT_EQ(rules.Save(), ok);
    EXPECT_EQ(host.modified, !ok);
    const std::vector<std::string> order = {"save:C:\\r\\base.vsr:0:0", "before_write", "write_document",
                                            "after_write"};
    EXPECT_EQ(store.calls, order);
    // The workspace file is written only after the project itself was saved, beside it and with
    // the extension .vsw.
    EXPECT_EQ(host.workspaces.size(), ok ? 1u : 0u);
    if (ok) {
      EXPECT_EQ(host.workspaces[0], "C:\\r\\base.vsw");
    }
  }
}

TEST(ProjectSave, ModeBitAndTimer) {
  Recording_document_host host;
  host.path = "C:\\p\\a.vsp";
  Scripted_store store;
  store.w.mode = kernel::archive_mode::save_keep_flag;
  store.timer.period = 500;
  Project_document_rules rules(host, store);
  EXPECT_TRUE(rules.Save());
  // The save_keep_flag bit in the mode word becomes the 1 in the save call; without the bit the
  // tests above see 0. The bit does not keep the host's modified flag, which is cleared below as
  // usual.
  EXPECT_EQ(store.calls.at(0), "save:C:\\p\\a.vsp:1:0");
  // A save starts the auto-save period afresh: 1500 is one period of 500 after 1000.
  EXPECT_EQ(store.timer.due, 1500u);
  EXPECT_TRUE(host.called("title"));
  EXPECT_FALSE(host.modified);
}

TEST(ProjectSave, BackupFailureWarnsAndSaves) {
  Recording_document_host host;
  host.path = "C:\\p\\a.vsp";
  host.backup = true;
  host.copies_fail = true;
  Scripted_store store;
  Project_document_rules rules(host, store);
  EXPECT_TRUE(rules.Save());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], text_cant_make_backup);
  // Failed backup copies only bring a warning. The project is still saved, and with a single store
  // call, so nothing is tried twice.
  EXPECT_EQ(store.calls.size(), 1u);
}

TEST(ProjectSave, SaveModifiedQuestion) {
  struct Case {
    std::uint32_t mode;
    std::uint32_t pending;
    bool without_asking;
  };
  // Without the ask_to_save bit there is no question. With it, a pending save that is not 0
  // answers in advance and drops the question as well.
  const Case cases[] = {
      {0, 0, true}, {kernel::archive_mode::ask_to_save, 0, false}, {kernel::archive_mode::ask_to_save, 3, true}};
  for (const auto& c : cases) {
    Recording_document_host host;
    Scripted_store store;
    store.w.mode = c.mode;
    store.w.pending_save = c.pending;
    Project_document_rules rules(host, store);
    EXPECT_EQ(rules.SaveModifiedWithoutAsking(), c.without_asking);
    // Answering without a question also clears the modified flag, so a later check does not ask
    // after all.
    EXPECT_EQ(host.modified, !c.without_asking);
  }
}

// Only a project held until it closes (option 0x2 and open state 0x40 both) stops
// counting as modified before its frame closes.
TEST(ProjectSave, CloseFrameQuestion) {
  struct Case {
    std::uint32_t option, open_state;
    bool without_question;
  };
  // The second row adds other bits to both words, so the two bits must be tested by mask and not
  // by comparing whole words. Either bit alone is not enough.
  const Case cases[] = {{0x2, kernel::archive_open_state::close_pending, true},
                        {0x2 | 0x8000, kernel::archive_open_state::close_pending | 0x1, true},
                        {0x2, 0, false},
                        {0, kernel::archive_open_state::close_pending, false},
                        {0, 0, false}};
  for (const auto& c : cases) {
    Recording_document_host host;
    host.modified = true;
    Scripted_store store;
    store.w.option = c.option;
    store.w.open_state = c.open_state;
    Project_document_rules rules(host, store);
    EXPECT_EQ(rules.CloseFrameWithoutQuestion(), c.without_question) << c.option << " " << c.open_state;
    EXPECT_EQ(host.modified, !c.without_question);
  }
}

// --- with the kernel's archive and real files

namespace fs = std::filesystem;

// The build folder: from the environment, else three folders above this test program.
fs::path build_folder() {
  // A variable that is set but empty counts as not set; otherwise the build folder would become an
  // empty path.
  if (const char* build = std::getenv("KAVRA_BUILD_DIR"); build && *build) return build;
#ifdef _WIN32
  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  fs::path program = self;
#else
  std::error_code ec;
  // The form with an error code gives an empty path instead of throwing when the link cannot be
  // read.
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
#endif
  // The first parent_path removes the program's file name, the other three climb the three
  // folders.
  return program.parent_path().parent_path().parent_path().parent_path();
}

class ArchiveSave : public ::testing::Test {
protected:
  void SetUp() override {
    const fs::path build = build_folder();
    bin = build / "bin";
    sample = build / "samples" / "sample.vsp";
    // A skip leaves SetUp at this point, so dir is still empty and nothing was copied. The test
    // body does not run then, but TearDown does.
    if (!fs::exists(bin / "Kavra20.vsr") || !fs::exists(sample)) GTEST_SKIP() << "the repositories are not built";
    dir =
        fs::temp_directory_path() / ("kavra-doc-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run may have left under the same name, so that copy_file
    // below does not meet an existing plan.vsp.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(sample, dir / "plan.vsp");
    host.repository_folder = bin.string();
    host.path = (dir / "plan.vsp").string();
    archive.words.mode = kernel::archive_mode::stay_open;
  }
  void TearDown() override {
    // The error code keeps a failed clean-up from throwing out of TearDown. After a skipped SetUp,
    // dir is empty and nothing is removed.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::vector<char> bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Opens the project and renames its first item in layer 0, so that a later save writes bytes
  // unlike the sample's. The ASSERT macros return from the function they stand in, which is why
  // the helper returns void.
  void open_and_change() {
    Project_document_rules rules(host, store);
    ASSERT_TRUE(rules.OnOpenDocument(host.path)) << archive.last_error();
    auto items = archive.store().items_of_layer(0);
    ASSERT_FALSE(items.empty());
    ASSERT_TRUE(archive.store().rename_item(*items.front(), "Renamed by the test"));
    // The rename goes straight to the archive's store and the host hears nothing of it, so its
    // flag is set by hand.
    host.modified = true;
  }

  fs::path bin, sample, dir;
  // The order of these members matters: archive takes the address of files, and store refers to
  // archive and service. Members are destroyed in reverse order, so whatever is referred to
  // outlives its user.
  kernel::store::File_system files;
  kernel::Store_archive archive{&files};
  Store_service service;
  Kernel_document_store store{archive, service};
  Recording_document_host host;
};

TEST_F(ArchiveSave, SaveAndReopen) {
  open_and_change();
  Project_document_rules rules(host, store);
  host.backup = true;
  ASSERT_TRUE(rules.Save());
  EXPECT_TRUE(fs::exists(dir / "plan.vsp_bak"));
  // On disk plan.vsp was still an unchanged copy of the sample, so equal bytes prove that the
  // backup was taken before the save wrote over the file.
  EXPECT_EQ(bytes_of(dir / "plan.vsp_bak"), bytes_of(sample));
  EXPECT_FALSE(host.modified);
  EXPECT_FALSE(archive.is_modified());

  // A second archive with its own service and host shares no loaded document with the first, so
  // finding the renamed item shows that the change came from the file.
  kernel::Store_archive again{&files};
  Store_service service2;
  Kernel_document_store store2{again, service2};
  Recording_document_host host2;
  host2.repository_folder = bin.string();
  Project_document_rules rules2(host2, store2);
  ASSERT_TRUE(rules2.OnOpenDocument((dir / "plan.vsp").string()));
  EXPECT_NE(again.store().GetQItem("Renamed by the test"), nullptr);
}

TEST_F(ArchiveSave, FailedSaveAsOverExistingProjectKeepsIt) {
  open_and_change();
  const fs::path target = dir / "other.vsp";
  fs::copy_file(sample, target);
  const auto before = bytes_of(target);
  for (auto step : {kernel::store::Write_step::create_temp, kernel::store::Write_step::write,
                    kernel::store::Write_step::flush, kernel::store::Write_step::replace}) {
    // The hook makes exactly one step of the write fail per round. It captures step by value,
    // since the hook stays in files after the loop variable is gone.
    files.fail_step = [step](kernel::store::Write_step s, const std::string&) { return s == step; };
    host.save_name = target.string();
    // Cleared in each round, so the count of 1 below means one message per failed save and not a
    // running total.
    host.messages.clear();
    Project_document_rules rules(host, store);
    EXPECT_FALSE(rules.SaveAs());
    EXPECT_EQ(host.path, (dir / "plan.vsp").string());
    EXPECT_TRUE(host.modified);
    EXPECT_TRUE(archive.is_modified());
    EXPECT_EQ(host.messages.size(), 1u);
    ASSERT_TRUE(fs::exists(target));
    // The old project must survive byte for byte whichever step fails, the final replace included,
    // and the temporary file beside it must be gone as well.
    EXPECT_EQ(bytes_of(target), before);
    EXPECT_FALSE(fs::exists(dir / "other.vsp.tmp"));
  }
  files.fail_step = nullptr;
  Project_document_rules rules(host, store);
  host.save_name = target.string();
  // The same archive now saves without trouble, so the four failures have neither lost the change
  // in memory nor blocked later saves.
  EXPECT_TRUE(rules.SaveAs());
  EXPECT_EQ(host.path, target.string());
  EXPECT_NE(bytes_of(target), before);
}

TEST_F(ArchiveSave, DamagedProjectIsNamedAndNothingCloses) {
  {
    // The inner block closes the stream, so the text is on disk before the archive opens the file.
    std::ofstream out(dir / "broken.vsp", std::ios::binary);
    out << "this is not a store file";
  }
  Project_document_rules rules(host, store);
  EXPECT_FALSE(rules.OnOpenDocument((dir / "broken.vsp").string()));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find("broken.vsp"), std::string::npos);
  // The fixture sets stay_open, so a damaged file is reported and the application goes on.
  EXPECT_FALSE(host.called("post_close"));
}

}  // namespace

// Save As Template asks in the template folder, saves under the new name as a
// Save As does and puts the old name back when the save fails.
TEST(ProjectSave, SaveAsTemplate) {
  struct Case {
    const char* what;
    std::optional<std::string> answer;
    int result;
    bool saved;
    const char* path_after;
  };
  const Case cases[] = {
      {"saved", "C:\\Templates\\plan.vst", kernel::save_done, true, "C:\\Templates\\plan.vst"},
      {"cancelled", std::nullopt, kernel::save_done, false, "C:\\p\\plan.vsp"},
      {"cannot write", "C:\\Templates\\plan.vst", kernel::save_cannot_write, false, "C:\\p\\plan.vsp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recording_document_host host;
    host.path = "C:\\p\\plan.vsp";
    host.save_name = c.answer;
    Scripted_store store;
    store.save_result = c.result;
    Project_document_rules rules(host, store);
    // The three rows cover the ways out: saved under the template's name, stopped at the dialog,
    // and refused by the store. In the last two the project keeps its old path.
    EXPECT_EQ(rules.SaveAsTemplate(), c.saved);
    ASSERT_EQ(host.dialog_filters.size(), 1u);
    EXPECT_EQ(host.dialog_filters[0], "vst|Templete Files (*.vst) |*.vst|||C:\\Templates\\*.vst");
    EXPECT_EQ(host.path, c.path_after);
    // A cancelled dialog must not reach the store, and the checks below need a save call to look
    // at, so the row ends here.
    if (!c.answer) {
      EXPECT_TRUE(store.calls.empty());
      continue;
    }
    // The option is save_as alone: the target is not marked read-only in this store, so no consent
    // bit is added.
    EXPECT_EQ(store.calls.at(0),
              "save:C:\\Templates\\plan.vst:0:" + std::to_string(kernel::archive_option::save_as));
    // Expected for the failed save too, so this does not depend on the result.
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "mru"), host.calls.end());
    EXPECT_EQ(host.messages.empty(), c.saved);
  }
}

// The template written is a project file a new project can be opened from.
TEST_F(ArchiveSave, SaveAsTemplateWritesATemplateThatOpens) {
  open_and_change();
  Project_document_rules rules(host, store);
  host.save_name = (dir / "plan.vst").string();
  // The extension .vst changes nothing in the way the file is written: the changed project goes
  // into it through the same save, and the document then carries the template's path.
  ASSERT_TRUE(rules.SaveAsTemplate()) << archive.last_error();
  EXPECT_EQ(host.path, (dir / "plan.vst").string());
  EXPECT_EQ(bytes_of(dir / "plan.vsp"), bytes_of(sample));  // the project file is untouched

  kernel::Store_archive again{&files};
  Store_service service2;
  Kernel_document_store store2{again, service2};
  Recording_document_host host2;
  host2.repository_folder = bin.string();
  Project_document_rules rules2(host2, store2);
  // A fresh archive opens the .vst through the same OnOpenDocument as a project, and the renamed
  // item shows that the template holds the changed state, not that of the sample.
  ASSERT_TRUE(rules2.OnOpenDocument((dir / "plan.vst").string())) << again.last_error();
  EXPECT_NE(again.store().GetQItem("Renamed by the test"), nullptr);
}
