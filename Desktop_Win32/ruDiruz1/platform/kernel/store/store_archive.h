// The store archive: opens, converts, checks, saves and unloads the store of the
// document, with the base repositories it is built on, and answers with the result
// codes the desktop dispatches on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/archive_codes.h"
#include "platform/kernel/store/byte_io.h"
#include "platform/kernel/store/file_system.h"
#include "platform/kernel/store/store_file.h"

namespace kernel {

struct Store_archive_auto_save_timer {
  std::uint32_t period = 0;  // milliseconds; 0 never
  std::uint32_t due = 0;     // tick of the next auto-save
  void restart(std::uint32_t now) noexcept { due = now + period; }
  [[nodiscard]] bool is_due(std::uint32_t now) const noexcept {
    return period != 0 && static_cast<std::int32_t>(now - due) >= 0;
  }
  // Milliseconds from `now` to the due tick (0: due); -1 when auto-save is off.
  [[nodiscard]] std::int64_t wait(std::uint32_t now) const noexcept {
    return period == 0 ? -1 : std::max<std::int32_t>(0, static_cast<std::int32_t>(due - now));
  }
};

// What adding a repository to the open project came to.
enum class Repository_added {
  added,
  already_loaded,     // the project is built on it already
  contains_document,  // the repository is built on the open document itself
  type_conflicts,     // it defines types the store has (by name or id): nothing added
  failed,             // it, or one it is built on, could not be read
};

enum class Repository_rewrite { done, unreadable, unwritable };

// The repositories of the open store a rewrite of all of them could not reach.
struct Repository_rewrite_check {
  std::vector<std::string> read_only;  // paths of files that may not be written
  std::vector<std::string> not_found;  // names of repositories without a file
  [[nodiscard]] bool ok() const noexcept { return read_only.empty() && not_found.empty(); }
};

struct Store_archive_words {
  std::uint32_t mode = 0;
  std::uint32_t state = 0;
  std::uint32_t open_state = 0;
  std::uint32_t project = 0;
  std::uint32_t option = 0;
  std::uint32_t load_option = archive_load_option::run_open_programs;
  std::uint32_t doc_type = 0;
  std::uint32_t connection_state = 0;
  std::uint32_t pending_save = 0;
};

class Store_archive {
public:
  explicit Store_archive(store::File_system* files = nullptr);
  Store_archive(const Store_archive&) = delete;
  Store_archive& operator=(const Store_archive&) = delete;
  ~Store_archive();

  [[nodiscard]] qStore& store() noexcept { return *m_store; }
  Store_archive_words words;
  Store_archive_auto_save_timer auto_save_timer;

  // Installed on every store the archive makes.
  void set_change_listener(iStore_change_listener* listener);
  void set_read_observer(iStore_read_observer* observer);
  void set_write_guard(iStore_write_guard* guard);
  std::function<void(qStore&)> on_store_replaced;
  // The document's wording of a failed document check (code, what the file
  // said); without it the store's own (store::check_document_failed_text).
  std::function<std::string(int code, const std::string& detail)> check_failed_message;

  // A project (.vsp) or template (.vst) with its repositories, looked for beside it
  // and then in `repository_folder`. With archive_mode::open_repository in `mode` the
  // file is added as a base repository of a store holding no project. Any failure
  // leaves the open store as it was.
  int open(const std::string& path, const std::string& repository_folder, std::uint32_t mode);
  // The same for a project's bytes kept elsewhere (a database): `path` names the
  // project (its repositories are looked for beside it, then in `repository_folder`);
  // `finish` (may be empty) completes the new store before it replaces the open one,
  // and a false from it (with its error) leaves the open store as it was.
  int open_bytes(const std::string& path, std::span<const std::uint8_t> bytes, const std::string& repository_folder,
                 const std::function<bool(qStore&, std::string&)>& finish = {});
  int convert(const std::string& path, const std::string& repository_folder, std::uint32_t mode);
  void after_load();
  // A new, unnamed project built on the repository `repository` (searched in
  // `repository_folder`, then the configured folder); false leaves the open store.
  bool create_new(const std::string& repository, const std::string& repository_folder);
  // Reads a store file of any kind as the document (the ordinary-document road).
  bool read_document(const std::string& path, const std::string& repository_folder);

  int check(std::string& text) const;

  // --- the repositories the store is built on (layers 1 and on)
  [[nodiscard]] bool is_repository_loaded(const std::string& name) const { return m_store->find_layer(name) > 0; }
  // The repository file `path`, with those it is built on, read as base layers of the
  // open store. A permanent one is named among the project's repositories, so that
  // its file keeps it; a temporary one serves until the store is next replaced.
  // Anything but `added` leaves the store as it was; `conflicts` lists the types
  // the repository would define twice, a line each.
  Repository_added add_repository(const std::string& path, bool permanent, std::string& conflicts);
  // Takes base layer `layer` (2 and on: the first repository stays) out of the
  // project's list of repositories: the next open no longer reads it, and the
  // document counts as modified. Refused, with last_error saying why and the
  // list as it was, while another repository is built on it or the document
  // still holds items of its types or refers to its items.
  bool remove_repository(std::size_t layer);
  // Which base repositories a rewrite cannot reach: missing or read-only files.
  [[nodiscard]] Repository_rewrite_check check_repository_files();
  // Reads base layer `layer`'s file again and writes it back in the current format;
  // last_error says why when it could not be read or written.
  Repository_rewrite rewrite_repository(std::size_t layer);

  // The document's data type: the id of the entity type that is the project's
  // type, 0 for none. It is kept in the project file (option "DataType").
  [[nodiscard]] std::int32_t document_data_type() const;
  // False when there is no project to keep it.
  bool set_document_data_type(std::int32_t type_id);

  // mode 0 or 1: save; 2: auto-save to auto_save_path(). option save_as: the document
  // takes the new path. The modified state is cleared only by a successful write. A
  // read-only file is replaced only with option replace_read_only; a file that
  // cannot be written gives save_cannot_write with last_cause() telling why.
  int save(const std::string& path, int mode, std::uint32_t option);
  void before_write();
  bool write_document(const std::string& path);
  void after_write();
  [[nodiscard]] static std::string auto_save_path(const std::string& path) { return path + ".autosave"; }

  // Drops the document; the base repositories stay.
  void unload();
  void reset();
  void refresh();

  [[nodiscard]] const std::string& path() const noexcept { return m_path; }
  [[nodiscard]] bool is_modified() const noexcept { return m_store->change_count() != m_saved_changes; }
  [[nodiscard]] bool has_document() const noexcept { return m_has_document; }
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }
  // Why the last failed read or write of a file failed.
  [[nodiscard]] store::File_error last_cause() const noexcept { return m_cause; }
  [[nodiscard]] bool is_read_only_file(const std::string& path) { return m_files->is_read_only(path); }
  [[nodiscard]] store::File_system& files() noexcept { return *m_files; }

private:
  int load(const std::string& path, const std::string& repository_folder, bool as_base, bool any_kind);
  // A project's bytes, checked header `info`, read over its repositories into a new store that
  // replaces the open one once `finish` (if any) has agreed.
  int load_project(const std::string& path, std::span<const std::uint8_t> bytes, const store::Header_info& info,
                   const std::vector<std::string>& folders, const std::function<bool(qStore&, std::string&)>& finish);
  bool load_repository(qStore& staging, const std::string& name, const std::vector<std::string>& folders,
                       std::vector<std::string>& chain);
  // Whether the document, as it would be written now, reads over the base
  // layers but `layer`; `error` gets why not.
  bool document_reads_without(std::size_t layer, std::string& error);
  void install(std::unique_ptr<qStore> store, const std::string& path, bool has_document);
  int fail(int code, std::string error);
  // The project as a file named `path` into m_save_bytes.
  bool encode_as(const std::string& path, store::Store_file_kind kind, std::string& error);
  // A refused check's text, in the document's words when it has some.
  [[nodiscard]] std::string check_failure_text(const store::Read_result& check, const std::string& file) const;

  store::File_system m_default_files;
  store::File_system* m_files;
  std::unique_ptr<qStore> m_store;
  iStore_change_listener* m_listener = nullptr;
  iStore_read_observer* m_reader = nullptr;
  iStore_write_guard* m_guard = nullptr;
  std::string m_path;
  std::string m_repository_folder;
  bool m_has_document = false;
  std::uint64_t m_saved_changes = 0;
  // The bytes of the last save: a save of the same project reuses their room.
  store::Byte_buffer m_save_bytes;
  std::size_t m_file_bytes = 0;  // the size of the project's file as it was read
  std::string m_error;
  store::File_error m_cause = store::File_error::none;
};

}  // namespace kernel
