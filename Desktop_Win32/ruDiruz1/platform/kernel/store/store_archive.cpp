/*
 * Builds a new store in a separate staging qStore and swaps it in through install once everything
 * has been read, so a failed open leaves the current store untouched. Layer 0 holds the document
 * and the layers from 1 up its repositories, which load_repository reads depth first so that bases
 * precede what is built on them. Saving encodes layer 0 into m_save_bytes, writes it under a file
 * lock and then records the store's change count, against which is_modified compares. Failed loads
 * and saves leave their text in m_error.
 */
#include "platform/kernel/store/store_archive.h"

#include "platform/kernel/store/store_config.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>

namespace kernel {

using store::Store_file_kind;

namespace {
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Where a project's repositories are looked for: beside it, then in the given folder or,
// without one, where the settings keep the repositories.
std::vector<std::string> repository_folders_of(const std::string& path, const std::string& repository_folder) {
  // The order matters, as load_repository takes the first folder that has the file. An empty entry
  // is harmless because it is skipped there.
  return {store::folder_of(path), repository_folder.empty() ? store_config().repositories_path() : repository_folder};
}

}  // namespace

// A file system passed in is borrowed, not owned, so it must outlive the archive; without one the
// archive uses its own member.
Store_archive::Store_archive(store::File_system* files)
    : m_files(files ? files : &m_default_files), m_store(std::make_unique<qStore>()) {}

Store_archive::~Store_archive() = default;

// The pointer is also kept in m_listener, because the store is replaced on every load and install
// must hand the listener to the next one.
void Store_archive::set_change_listener(iStore_change_listener* listener) {
  m_listener = listener;
  m_store->set_change_listener(listener);
}

void Store_archive::set_read_observer(iStore_read_observer* observer) {
  m_reader = observer;
  m_store->set_read_observer(observer);
}

void Store_archive::set_write_guard(iStore_write_guard* guard) {
  m_guard = guard;
  m_store->set_write_guard(guard);
}

// Returns the code it is given so that a caller can record the text and leave in one statement.
// Callers that answer with a bool pass 0 and discard it with the comma operator.
int Store_archive::fail(int code, std::string error) {
  m_error = std::move(error);
  return code;
}

std::string Store_archive::check_failure_text(const store::Read_result& check, const std::string& file) const {
  if (check.check_code == 0 || !check_failed_message) return check.error;
  return quoted(file) + ": " + check_failed_message(check.check_code, check.check_detail);
}

namespace {

// The file's header is checked before the rest of it is read, so that a file that
// is not a store file of the right kind costs no more than its first bytes.
bool read_checked(store::File_system& files, const std::string& path, const Store_file_kind* expected,
                  store::Mapped_file& bytes, store::Header_info& info, store::Read_result& check, std::string& error,
                  bool* missing) {
  // A false return means the file could not be read; a header that was read but refused returns
  // true with the verdict in check. Callers must therefore test both, and may use bytes only when
  // check is ok.
  std::vector<std::uint8_t> head;
  std::uint64_t size = 0;
  if (!files.read_head(path, store::header_size, head, size, error, missing)) return false;
  check = store::check_header_prefix(head, size, path, expected, info);
  if (!check.ok()) return true;
  if (!files.map_file(path, bytes, error, missing)) return false;
  // Mapping reads the file a second time, after the prefix was looked at, so the header is checked
  // again on the very bytes the caller goes on to parse.
  check = store::check_header(bytes.bytes(), path, expected, info);
  return true;
}

}  // namespace

// The single place where m_store is replaced. The hooks come off the old store before it is
// destroyed and go onto the new one afterwards. References obtained from the old store, its layers
// or its items are dead after the move.
void Store_archive::install(std::unique_ptr<qStore> store, const std::string& path, bool has_document) {
  m_store->set_change_listener(nullptr);
  m_store->set_read_observer(nullptr);
  m_store->set_write_guard(nullptr);
  m_store = std::move(store);
  // sized for the store that went
  m_save_bytes.release();
  // The size belongs to the old project too; load_project sets it again after this call, while a
  // new or unloaded document keeps 0.
  m_file_bytes = 0;
  m_store->set_change_listener(m_listener);
  m_store->set_read_observer(m_reader);
  m_store->set_write_guard(m_guard);
  m_path = path;
  m_has_document = has_document;
  // A document's changes are offered for saving before it closes.
  if (has_document) words.mode |= archive_mode::ask_to_save;
  // The count is taken before the callback runs, so the freshly loaded store starts as unmodified,
  // and a counted change the callback makes shows up as a modification in the refresh below.
  m_saved_changes = m_store->change_count();
  if (on_store_replaced) on_store_replaced(*m_store);
  refresh();
}

// Adds the repository and everything it is built on to staging, bases first. A failure may leave
// staging half filled and chain unpopped, so the caller has to drop both.
bool Store_archive::load_repository(qStore& staging, const std::string& name, const std::vector<std::string>& folders,
                                    std::vector<std::string>& chain) {
  // Index 0 is the document's layer and does not count as a loaded repository. The test also means
  // that a base shared by two repositories is read once: if A and B both use C, the second request
  // for C ends here.
  if (staging.find_layer(name) > 0) return true;
  // The chain holds the repositories whose bases are still being loaded. If A uses B and B uses A,
  // the chain is A, B when A is asked for again, and the error names A and B instead of recursing
  // without end.
  for (auto& c : chain)
    if (names_equal(c, name))
      return fail(0, "the repositories " + quoted(name) + " and " + quoted(chain.back()) + " are built on each other"),
             false;
  std::string found;
  for (auto& folder : folders) {
    if (folder.empty()) continue;
    std::string candidate = store::join_path(folder, name);
    if (m_files->exists(candidate)) {
      found = candidate;
      break;
    }
  }
  if (found.empty()) {
    std::string where;
    for (auto& f : folders)
      if (!f.empty()) where += (where.empty() ? "" : " or ") + quoted(f);
    return fail(0, "the repository " + quoted(name) + " was not found in " + where), false;
  }
  store::Mapped_file bytes;
  std::string error;
  std::vector<std::string> uses;
  const Store_file_kind repo = Store_file_kind::repository;
  store::Header_info info;
  store::Read_result check;
  if (!read_checked(*m_files, found, &repo, bytes, info, check, error, nullptr)) {
    m_cause = m_files->last_cause();
    return fail(0, error), false;
  }
  if (!check.ok()) return fail(0, check_failure_text(check, found)), false;
  auto r = store::read_checked_uses(bytes.bytes(), found, uses);
  if (!r.ok()) return fail(0, r.error), false;
  // The name stays on the chain just while its bases load. Popping it afterwards lets a sibling
  // use the same repository without being taken for a cycle.
  chain.push_back(name);
  for (auto& u : uses)
    if (!load_repository(staging, u, folders, chain)) return false;
  chain.pop_back();
  Store_layer layer;
  layer.name = name;
  layer.path = found;
  layer.kind = static_cast<std::uint8_t>(repo);
  // The layer is added after the recursion, so its index is higher than those of its bases and its
  // items are read when theirs are already present.
  std::uint32_t origin = staging.add_layer(layer);
  r = store::read_checked_store_file(staging, bytes.bytes(), found, info, origin);
  if (!r.ok()) return fail(0, r.error), false;
  staging.layer(origin).read_only = true;
  return true;
}

// With any_kind the extension is not tested and no kind is demanded of the header; otherwise the
// header must agree with the kind the extension stands for.
int Store_archive::load(const std::string& path, const std::string& repository_folder, bool as_base, bool any_kind) {
  Store_file_kind kind;
  const bool known = store::kind_of_extension(path, kind);
  if (!any_kind && !known) return fail(open_failed, quoted(path) + ": not a project, template or repository file");
  store::Mapped_file bytes;
  std::string error;
  bool missing = false;
  store::Header_info info;
  store::Read_result check;
  if (!read_checked(*m_files, path, any_kind ? nullptr : &kind, bytes, info, check, error, &missing)) {
    m_cause = m_files->last_cause();
    // A missing file and one that exists but cannot be read get different codes, so the caller can
    // tell them apart.
    return fail(missing ? open_failed : open_cannot_open, error);
  }
  if (check.status == store::Read_status::needs_conversion) return fail(open_needs_conversion, check.error);
  if (!check.ok()) return fail(open_failed, check_failure_text(check, path));
  const std::vector<std::string> folders = repository_folders_of(path, repository_folder);
  // A repository is added by rebuilding the whole base stack in a new store, so that a failure
  // halfway cannot leave the open one with part of it.
  if (as_base) {
    auto staging = std::make_unique<qStore>();
    std::vector<std::string> chain;
    // Keep the base repositories already open, re-read from their files.
    for (std::size_t l = 1; l < m_store->layer_count(); ++l) {
      // Each repository is looked for just in the folder it came from. Since layers are stored
      // bases first, the bases it names have normally been loaded by earlier rounds, even from
      // other folders.
      const Store_layer& old = m_store->layer(l);
      if (!load_repository(*staging, old.name, {store::folder_of(old.path)}, chain)) return open_failed;
    }
    if (!load_repository(*staging, store::file_name_of(path), folders, chain)) return open_failed;
    install(std::move(staging), m_path, false);
    return open_loaded;
  }
  return load_project(path, bytes.bytes(), info, folders, nullptr);
}

// The repositories go in first because the project's items are read over them, into layer 0. The
// bytes are viewed, not owned, and must stay valid until this returns.
int Store_archive::load_project(const std::string& path, std::span<const std::uint8_t> bytes,
                                const store::Header_info& info, const std::vector<std::string>& folders,
                                const std::function<bool(qStore&, std::string&)>& finish) {
  auto staging = std::make_unique<qStore>();
  std::vector<std::string> chain;
  std::vector<std::string> uses;
  auto r = store::read_checked_uses(bytes, path, uses);
  if (!r.ok()) return fail(open_failed, r.error);
  for (auto& u : uses)
    if (!load_repository(*staging, u, folders, chain)) return open_failed;
  Store_layer& doc = staging->layer(0);
  doc.name = store::file_name_of(path);
  doc.path = path;
  r = store::read_checked_store_file(*staging, bytes, path, info, 0);
  if (!r.ok()) return fail(open_failed, r.error);
  std::string error;
  // Runs on the complete staging store before anything of the archive changes, so a refusal here
  // costs nothing but the staging store.
  if (finish && !finish(*staging, error)) return fail(open_failed, quoted(path) + ": " + error);
  words.doc_type = static_cast<std::uint32_t>(info.kind);
  install(std::move(staging), path, true);
  // Has to follow install, which sets the size to 0.
  m_file_bytes = bytes.size();
  return open_loaded;
}

int Store_archive::open(const std::string& path, const std::string& repository_folder, std::uint32_t mode) {
  m_error.clear();
  m_cause = store::File_error::none;
  m_repository_folder = repository_folder;
  if (mode & archive_mode::open_repository) {
    // The base stack is rebuilt from files without a document, so an open project would be lost;
    // hence the refusal.
    if (m_has_document)
      return fail(open_failed, quoted(path) + ": a repository is added only while no project is open");
    const int found = m_store->find_layer(store::file_name_of(path));
    // The same file name in another folder does not count as already done, since the full path is
    // compared as well.
    if (found > 0 && m_store->layer(static_cast<std::size_t>(found)).path == path) return open_already_done;
    return load(path, repository_folder, true, false);
  }
  Store_file_kind kind;
  // Leaves m_error empty: this code is not a failure but tells the caller to take another road,
  // such as read_document.
  if (!store::kind_of_extension(path, kind) || kind == Store_file_kind::repository) return open_ordinary_document;
  // Returns before any reading, so asking for the open project again keeps its unsaved changes.
  if (m_has_document && path == m_path) return open_already_done;
  // What an interrupted save of this project left beside it goes now.
  (void)m_files->remove_stale_temporaries(path);
  return load(path, repository_folder, false, false);
}

int Store_archive::open_bytes(const std::string& path, std::span<const std::uint8_t> bytes,
                              const std::string& repository_folder,
                              const std::function<bool(qStore&, std::string&)>& finish) {
  m_error.clear();
  m_cause = store::File_error::none;
  m_repository_folder = repository_folder;
  const Store_file_kind kind = Store_file_kind::project;
  store::Header_info info;
  // The bytes are already in memory, so the full header check is made at once, and it accepts a
  // project only. The extension of path is not looked at.
  store::Read_result check = store::check_header(bytes, path, &kind, info);
  if (check.status == store::Read_status::needs_conversion) return fail(open_needs_conversion, check.error);
  if (!check.ok()) return fail(open_failed, check_failure_text(check, path));
  return load_project(path, bytes, info, repository_folders_of(path, repository_folder), finish);
}

int Store_archive::convert(const std::string& path, const std::string& repository_folder, std::uint32_t mode) {
  // Format 1 is the first: nothing older can be converted yet.
  store::Mapped_file bytes;
  std::string error;
  store::Header_info info;
  store::Read_result check;
  if (!read_checked(*m_files, path, nullptr, bytes, info, check, error, nullptr)) return fail(convert_failed, error);
  if (check.status == store::Read_status::needs_conversion)
    return fail(convert_failed, quoted(path) + ": format " + std::to_string(info.version) + " cannot be converted");
  if (!check.ok()) return fail(convert_failed, check_failure_text(check, path));
  // A file that is already in the current format is simply loaded, with its extension now deciding
  // the expected kind.
  return load(path, repository_folder, false, false) == open_loaded ? convert_loaded : convert_failed;
}

void Store_archive::after_load() { refresh(); }

bool Store_archive::create_new(const std::string& repository, const std::string& repository_folder) {
  m_error.clear();
  m_cause = store::File_error::none;
  auto staging = std::make_unique<qStore>();
  std::vector<std::string> chain;
  // The given folder is searched before the configured one; if it is empty, the search goes
  // straight to the configured one.
  const std::vector<std::string> folders = {repository_folder, store_config().repositories_path()};
  if (!load_repository(*staging, repository, folders, chain)) return false;
  // Only the direct repository is named; those it is built on are found again through its own
  // file. Setting this before install keeps the new project unmodified.
  staging->layer(0).uses = {repository};
  words.doc_type = static_cast<std::uint32_t>(Store_file_kind::project);
  // The empty path marks the project as unnamed, and save refuses an empty path, so the first save
  // has to supply one.
  install(std::move(staging), std::string(), true);
  return true;
}

bool Store_archive::read_document(const std::string& path, const std::string& repository_folder) {
  m_error.clear();
  // With no folder given, the one from the last open or open_bytes is used. The last argument lets
  // a repository file be loaded as the document itself, in layer 0.
  return load(path, repository_folder.empty() ? m_repository_folder : repository_folder, false, true) == open_loaded;
}

// Tests each property value of each item in all layers against its type. The text lists the first
// 20 problems and then a remainder: 23 problems give 20 lines and "3 more problems".
int Store_archive::check(std::string& text) const {
  text.clear();
  int problems = 0;
  for (std::uint32_t l = 0; l < m_store->layer_count(); ++l) {
    for (qItem* item : m_store->items_of_layer(l)) {
      for (std::size_t p = 0; p < item->property_count(); ++p) {
        std::string why;
        if (!m_store->value_fits(item->GetType(), p, item->raw_property(p), &why)) {
          if (++problems <= 20) text += m_store->layer(l).name + ": " + item->GetDisplayText() + ": " + why + "\n";
        }
      }
    }
  }
  if (problems > 20) text += std::to_string(problems - 20) + " more problems\n";
  return problems ? check_problems : check_ok;
}

namespace {
constexpr std::string_view data_type_option = "DataType";
}  // namespace

std::int32_t Store_archive::document_data_type() const {
  const std::string text = m_store->layer_option(0, data_type_option);
  std::int32_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The whole text must be one positive number that fits 32 bits. "12" gives 12, while "12x",
  // "-3", an overflowing number and an absent option all give 0, meaning no type.
  return error == std::errc() && end == text.data() + text.size() && id > 0 ? id : 0;
}

bool Store_archive::set_document_data_type(std::int32_t type_id) {
  if (!m_has_document) return false;
  // Zero or a negative id stores an empty text, which document_data_type reads back as 0.
  return m_store->set_layer_option(0, data_type_option, type_id > 0 ? std::to_string(type_id) : std::string());
}

int Store_archive::save(const std::string& path, int mode, std::uint32_t option) {
  m_error.clear();
  m_cause = store::File_error::none;
  store::Replace_options replace;
  replace.replace_read_only = (option & archive_option::replace_read_only) != 0;
  if (path.empty()) return fail(save_failed, "the document has no file name");
  // A closed project leaves an empty store: writing it would replace a project with nothing.
  if (!m_has_document) return fail(save_failed, quoted(path) + ": no project is open, so there is nothing to save");
  // An auto-save goes to a file of its own and leaves m_saved_changes, the path and the layer's
  // name alone, so the project still counts as modified afterwards.
  if (mode == 2) {
    if (!is_modified()) return save_done;
    Store_file_kind kind = Store_file_kind::project;
    (void)store::kind_of_extension(path, kind);
    std::string error;
    if (!store::write_store_layer(*m_store, 0, kind, m_save_bytes, error))
      return fail(save_failed, quoted(path) + ": " + error);
    if (!m_files->write_file_replace(auto_save_path(path), m_save_bytes.bytes(), error)) {
      m_cause = m_files->last_cause();
      return fail(save_cannot_write, error);
    }
    return save_done;
  }
  Store_file_kind kind;
  // Repositories and unknown extensions are handed back before anything is locked or written;
  // write_document is the method that accepts them.
  if (!store::kind_of_extension(path, kind) || kind == Store_file_kind::repository) return save_by_document;
  std::string error;
  // The whole save holds the file: a second program saving it now is told at once.
  store::Save_lock lock;
  if (!m_files->lock_for_save(path, lock, error)) {
    m_cause = m_files->last_cause();
    return fail(save_cannot_write, error);
  }
  // Tells the replacing write that this save already holds the lock taken above.
  replace.lock_held = true;
  if (!encode_as(path, kind, error)) return fail(save_failed, quoted(path) + ": " + error);
  if (!m_files->write_file_replace(path, m_save_bytes.bytes(), error, replace)) {
    m_cause = m_files->last_cause();
    return fail(save_cannot_write, error);
  }
  // The document takes its new name and path only after the write has succeeded, so a failed save
  // under another name leaves it tied to its old file.
  if ((option & archive_option::save_as) || path != m_path || !m_has_document) {
    m_store->layer(0).name = store::file_name_of(path);
    m_store->layer(0).path = path;
    m_path = path;
    m_has_document = true;
    words.mode |= archive_mode::ask_to_save;
  }
  // Reached only after a successful write; the early returns above leave the old count, and with
  // it the modified state.
  m_saved_changes = m_store->change_count();
  words.pending_save = 0;
  refresh();
  return save_done;
}

bool Store_archive::encode_as(const std::string& path, Store_file_kind kind, std::string& error) {
  // The file names itself by its own name.
  std::string old_name = m_store->layer(0).name;
  // The name is changed just for the encoding and put back even when that fails, because the
  // caller has yet to write the file. For a file read as 800 bytes the buffer reserves 900.
  m_store->layer(0).name = store::file_name_of(path);
  // Room for the file as it was read, and some more: the first save grows it seldom.
  m_save_bytes.reserve(m_file_bytes + m_file_bytes / 8);
  const bool encoded = store::write_store_layer(*m_store, 0, kind, m_save_bytes, error);
  m_store->layer(0).name = old_name;
  return encoded;
}

// write_document does not clear the error text itself, so this call comes first.
void Store_archive::before_write() { m_error.clear(); }

// Saves like save does, but accepts any extension, treating an unknown one as a repository. It
// does not refresh the state words, so after_write has to follow.
bool Store_archive::write_document(const std::string& path) {
  m_cause = store::File_error::none;
  if (!m_has_document) return fail(0, quoted(path) + ": no project is open, so there is nothing to save"), false;
  Store_file_kind kind = Store_file_kind::repository;
  (void)store::kind_of_extension(path, kind);
  std::string error;
  store::Save_lock lock;
  if (!m_files->lock_for_save(path, lock, error)) {
    m_cause = m_files->last_cause();
    return fail(0, error), false;
  }
  store::Replace_options replace;
  replace.lock_held = true;
  if (!encode_as(path, kind, error)) return fail(0, quoted(path) + ": " + error), false;
  if (!m_files->write_file_replace(path, m_save_bytes.bytes(), error, replace)) {
    m_cause = m_files->last_cause();
    return fail(0, error), false;
  }
  m_store->layer(0).name = store::file_name_of(path);
  m_store->layer(0).path = path;
  m_path = path;
  m_has_document = true;
  words.mode |= archive_mode::ask_to_save;
  m_saved_changes = m_store->change_count();
  return true;
}

void Store_archive::after_write() { refresh(); }

// The repositories are read again from their files into a new store rather than the document being
// picked out of the old one.
void Store_archive::unload() {
  auto staging = std::make_unique<qStore>();
  std::vector<std::string> chain;
  bool kept = true;
  for (std::size_t l = 1; l < m_store->layer_count() && kept; ++l) {
    const Store_layer& old = m_store->layer(l);
    kept = load_repository(*staging, old.name, {store::folder_of(old.path)}, chain);
  }
  // All or nothing: if one repository cannot be read again, the archive goes on with an empty
  // store instead of a partial stack.
  if (!kept) staging = std::make_unique<qStore>();
  install(std::move(staging), std::string(), false);
}

// Touches the status words only; the store and its document stay, and refresh derives the state
// from them again.
void Store_archive::reset() {
  words.pending_save = 0;
  words.doc_type = 0;
  refresh();
}

void Store_archive::refresh() {
  std::uint32_t s = 0;
  // A store counts as open even without a document if it has a base layer or items in layer 0,
  // which is the case after unload has kept the repositories.
  if (m_has_document || m_store->layer_count() > 1 || m_store->item_count(0) > 0) s |= archive_state::store_open;
  if (m_has_document) s |= archive_state::document_loaded;
  if (is_modified()) s |= archive_state::modified;
  // Only the bits of 0x1C are cleared before the new flags are merged in; the other bits of the
  // state keep their values.
  words.state = (words.state & ~0x1Cu) | s;
}

}  // namespace kernel
