// A project kept in a database: which database it is bound to (options of the
// project layer, so the project file names its database but never a password),
// and the document's side of the connection: creating the database project from
// the open project, opening it with a login, checking items out and in, getting
// the latest version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <functional>
#include <set>

#include "assistance/store_access_rights.h"
#include "platform/kernel/database/database_store.h"
#include "platform/kernel/object_model/q_store.h"
#include "shell/document/database_rules.h"

namespace kernel {
class Store_archive;
}  // namespace kernel

// Where a project's database is: the ODBC driver, server, port, database and
// the project's name in it.
struct Db_binding {
  std::string driver = "PostgreSQL ANSI";
  std::string server = "127.0.0.1";
  std::uint16_t port = 5432;
  std::string database;
  std::string project;
  friend bool operator==(const Db_binding&, const Db_binding&) = default;
};

// A registered data source's setting: "Driver=...;Server=...;Port=...;Database=...;Project=..."
// (values in braces may hold ';', a '}' inside doubled; keys in any case). Nullopt
// when the text is not one (no Database, a bad port, an unknown key, unbalanced braces).
[[nodiscard]] std::optional<Db_binding> parse_data_source(std::string_view text);

// The binding a project keeps in its layer options; nullopt for a project file of its own.
[[nodiscard]] std::optional<Db_binding> binding_of(const kernel::qStore& store);
// Writes it into the project's layer options (a change of the project).
bool bind_to_database(kernel::qStore& store, const Db_binding& binding);
// Removes it: the project becomes a plain project file.
void unbind_from_database(kernel::qStore& store);

// Whether a bound project works offline; kept in its layer options with the
// items changed while offline, so a project file saved offline opens offline.
[[nodiscard]] bool works_offline(const kernel::qStore& store);
// The items to take back to the database when going online: those changed or
// deleted while offline and those made since the project went offline.
[[nodiscard]] std::vector<std::uint32_t> offline_changes(const kernel::qStore& store);
// Records an item changed while offline.
void note_offline_change(kernel::qStore& store, std::uint32_t number);

class Database_project {
public:
  // Logs in to the bound database; false with error().
  bool connect(const Db_binding& binding, const std::string& user, const std::string& password);
  void close();
  [[nodiscard]] bool connected() const noexcept { return m_store.connected(); }
  [[nodiscard]] const Db_binding& binding() const noexcept { return m_binding; }
  [[nodiscard]] kernel::database::Database_store& store() noexcept { return m_store; }
  [[nodiscard]] const std::string& error() const noexcept { return m_error; }

  // The open project into the database: the database is made when it is missing
  // (the login must be allowed to), its tables too, the binding is written into the
  // project and the project saved there as its head. Nothing on disk is touched.
  bool create(kernel::Store_archive& archive, const Db_binding& binding, const std::string& user,
              const std::string& password);
  // Opens the bound project into the archive under `path` (the name its
  // repositories are looked for beside): the head and every item committed since.
  bool open(kernel::Store_archive& archive, const std::string& path, const std::string& repository_folder);

  // Checks an item out for this login; false with error() naming its holder.
  bool check_out(std::uint32_t number);
  // Commits every item this session holds and those it made (`made_here`), then
  // releases them (Check In all data).
  bool check_in_all(const kernel::qStore& store, const std::vector<std::uint32_t>& made_here = {});
  // Work offline: commits `pending` (the items held and made here), closes the
  // connection and marks the project offline. When the commit fails (the server
  // went away) they are kept as changes made offline and error() says so.
  bool go_offline(kernel::qStore& store, const std::vector<std::uint32_t>& pending);
  // Back online under the login: the items changed offline are checked out again
  // (refused, staying offline, while another login holds one of them) and what
  // others committed meanwhile is read, except for those items.
  bool go_online(kernel::qStore& store, const std::string& user, const std::string& password);
  // Logs in again as `user`; the items held stay checked out under the new login.
  // The old login stays when the new one is refused.
  bool relogin(const std::string& user, const std::string& password);
  // Disconnection into a project file: the binding and the offline marks go from
  // the project and the connection is closed.
  void detach(kernel::qStore& store);
  // Releases this session's check-outs without committing (Undo Check Out).
  bool undo_check_out();
  // Applies what others committed since the last open or refresh (Get latest version).
  // `changed` (when given) receives the numbers of the items changed.
  bool get_latest(kernel::qStore& store, std::vector<std::uint32_t>* changed = nullptr);
  // Numbers of the items this session holds.
  [[nodiscard]] std::vector<std::uint32_t> held_items();
  // The project's access rights into the database and back (the lists of every
  // user group). A refused or failed save leaves the stored ones as they were; a
  // failed load leaves `rights` without groups. False with error().
  bool save_rights(const Store_access_rights_function_matrix& rights);
  bool load_rights(Store_access_rights_function_matrix& rights);
  // The connection still answers; false with error() when it is gone.
  bool ping();
  // Clears the project's check-outs of ended sessions and those older than the
  // lock time-out; false with error().
  bool erase_old_locks();

private:
  kernel::database::Database_store m_store;
  Db_binding m_binding;
  std::string m_error;
};

// Guards a database project's store: an item read from the database changes only
// while this session has it checked out. Before the first change of one the user
// is asked whether to check it out (an answer for all items holds until the next
// late idle step, forget_answer); a refused check-out is reported and the change
// does not happen. Items made in this session change freely.
class Check_out_guard : public kernel::iStore_write_guard {
public:
  struct Answer {
    Ask_end end = Ask_end::cancelled;
    bool apply_to_all = false;
  };
  using Ask = std::function<Answer(const kernel::qItem& item)>;
  using Report = std::function<void(const std::string& text)>;

  Check_out_guard(Database_project& project, Ask ask, Report report)
      : m_project(project), m_ask(std::move(ask)), m_report(std::move(report)) {}

  // The items the database holds now (after an open or a get latest) and those this
  // session holds.
  void reset(kernel::qStore& store);
  bool may_change(const kernel::qItem& item) override;
  // Items of layer 0 made in this session and never checked in.
  [[nodiscard]] std::vector<std::uint32_t> new_items(const kernel::qStore& store) const;
  // Those and the items this session holds, as it knows them without asking the database.
  [[nodiscard]] std::vector<std::uint32_t> pending_items(const kernel::qStore& store) const;
  void forget_answer() noexcept { m_flags &= ~doc_flag_check_out_remembered; }
  [[nodiscard]] std::uint32_t flags() const noexcept { return m_flags; }
  // Items checked in or given back: asked about again.
  void released() { m_held.clear(); }

private:
  Database_project& m_project;
  Ask m_ask;
  Report m_report;
  kernel::qStore* m_store = nullptr;
  std::set<std::uint32_t> m_known;
  std::set<std::uint32_t> m_held;
  std::uint32_t m_flags = 0;
};

// The index check before a database is made for a project: the fields of its
// types' indexes that name no property of their type, each as "Type.Field".
[[nodiscard]] std::vector<std::string> invalid_index_fields(const kernel::qStore& store);
// The message that refuses the database for them (empty for none).
[[nodiscard]] std::string invalid_index_message(const std::vector<std::string>& fields);

// The question's text for an item.
[[nodiscard]] std::string check_out_question(const kernel::qItem& item);
