// The kernel's database store: a project kept in a PostgreSQL database that
// several users open at once. Tables (made by create_table_structures):
//
//   kv_project(name, revision, head)           the project as project-file bytes at its last full save
//   kv_item(project, number, revision, body)   an item committed since then (body null: deleted)
//   kv_rights_set(project, groups)           a project's access rights: its user groups
//   kv_rights(project, user_group, place, w0..w3)
//                                              each group's access-right functions in order;
//                                              every login reads them, only the owner of the
//                                              tables (the login that made them) writes them
//   kv_checkout(project, number, holder, backend, taken)
//                                              who has an item checked out; backend is the holder's
//                                              server process, so a lock of a session that died is
//                                              recognised and cleared
//
// Revisions come from one sequence; a session remembers the highest it has seen
// and refresh() reads what others committed after it. Logins are the server's
// own roles: the password goes only into the connection string. Every value
// from outside is a bound parameter; the statements that cannot take one quote
// through sql_text.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/database/odbc_link.h"
#include "platform/kernel/database/sql_text.h"

namespace kernel {
class qItem;
class qStore;
}  // namespace kernel

namespace kernel::database {

// Buffer and cache settings with their defaults and bounds.
struct Db_settings {
  std::uint32_t cache_size = 25000;             // items; 10000 or less becomes 10000
  std::uint32_t erase_old_locks_ms = 900000;    // a check-out older than this is cleared
  std::uint32_t buffer_size = 500;              // items written per statement; below 250 becomes 500
};
[[nodiscard]] Db_settings bounded(Db_settings settings) noexcept;

// Results of change_password, as the document reports them.
enum class Password_change : int { changed = 0, not_changed = 1, wrong_password = 2, cannot_change = 3 };

// An item committed by some session: the store's own bytes of it (see
// encode_item), or deleted.
struct Item_change {
  std::uint32_t number = 0;
  std::int64_t revision = 0;
  bool deleted = false;
  std::vector<std::uint8_t> body;
};

// The access rights of a project: for every user group its list of
// access-right functions, 16-byte records the kernel interprets.
struct Access_right_record {
  std::array<std::uint32_t, 4> words{};
  friend bool operator==(const Access_right_record&, const Access_right_record&) = default;
};
using Access_rights = std::vector<std::vector<Access_right_record>>;
inline constexpr std::size_t max_user_groups = 4096;

struct Checkout_result {
  bool ok = false;        // the caller holds the item now
  std::string holder;     // who holds it when not (login name)
};

class Database_store {
public:
  Database_store() = default;
  Database_store(const Database_store&) = delete;
  Database_store& operator=(const Database_store&) = delete;

  // --- connection ---
  // Logs in; false with last_error() (is_wrong_password tells a refused password).
  bool connect(const Db_connect_info& info);
  // Logs in again as `user` (the same database); the old connection stays
  // when the new one is refused.
  bool relogin(const std::string& user, const std::string& password);
  // Releases this session's check-outs, then closes.
  void disconnect();
  [[nodiscard]] bool connected() const noexcept { return m_link.connected(); }
  [[nodiscard]] const std::string& login() const noexcept { return m_info.user; }
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }
  // After a refused connect: the database named does not exist.
  [[nodiscard]] bool database_missing() const noexcept { return m_missing; }
  [[nodiscard]] const Db_connect_info& connect_info() const noexcept { return m_info; }
  // Asks the server for nothing: false, with last_error(), when the connection is gone.
  bool ping();

  void apply_settings(const Db_settings& settings) noexcept { m_settings = bounded(settings); }
  [[nodiscard]] const Db_settings& settings() const noexcept { return m_settings; }

  // Checks `old_password` by a login of its own, then sets the new one.
  Password_change change_password(const std::string& old_password, const std::string& new_password);

  // --- databases (the caller is a role that may create them) ---
  // Makes database `name` and its tables; false when it exists or is refused.
  bool create_database(const std::string& name);
  // The tables in the connected database (again: nothing changes).
  bool create_table_structures();

  // --- projects ---
  // The project file bytes as the project's new head; items committed before are
  // part of it now. A project of that name is replaced.
  bool save_project(const std::string& project, const std::vector<std::uint8_t>& file_bytes);
  // The head and the items committed since, oldest first. False when there is none.
  bool load_project(const std::string& project, std::vector<std::uint8_t>& head, std::vector<Item_change>& changes);
  // What others committed since this session last loaded or refreshed.
  bool refresh(const std::string& project, std::vector<Item_change>& changes);
  [[nodiscard]] std::vector<std::string> project_names();

  // Commits items of layer 0 (and deletions by number). Refused, changing nothing,
  // when another session holds one of them checked out.
  bool commit_items(const std::string& project, const std::vector<const qItem*>& items,
                    const std::vector<std::uint32_t>& deleted = {});

  // --- access rights ---
  // Replaces the project's rights as one change: refused, the stored ones left as
  // they were, for a login that may not write them.
  bool save_rights(const std::string& project, const Access_rights& rights);
  // The project's rights; none stored reads as no groups. A damaged set (a group
  // or place out of order or range, a word that is no 32-bit value) is refused
  // and `rights` left empty.
  bool load_rights(const std::string& project, Access_rights& rights);

  // --- check-out ---
  Checkout_result check_out(const std::string& project, std::uint32_t number);
  // Who holds the item ("" for nobody); this session's own hold answers its login.
  std::string holder_of(const std::string& project, std::uint32_t number);
  // The numbers of the items this session holds checked out.
  std::vector<std::uint32_t> held_items(const std::string& project);
  // Ends this session's check-outs of the project (check in all, undo check out).
  bool release_all(const std::string& project);
  // Clears the check-outs of sessions that ended and those older than the time-out.
  bool clear_dead_locks(const std::string& project);

  // --- lock report: each check-out asked is written to the file while it runs ---
  bool start_lock_report(const std::string& path);
  void stop_lock_report() noexcept { m_report.clear(); }
  [[nodiscard]] bool lock_report_running() const noexcept { return !m_report.empty(); }

private:
  Odbc_link m_link;
  Db_connect_info m_info;
  Db_settings m_settings;
  std::string m_error;
  std::string m_report;
  std::int64_t m_seen = 0;
  bool m_missing = false;

  bool run(std::string_view sql, const std::vector<Sql_param>& params = {}, std::vector<Sql_row>* rows = nullptr);
  bool read_changes(const std::string& project, std::int64_t after, std::vector<Item_change>& changes);
  void report_lock(const std::string& project, std::uint32_t number, const Checkout_result& result);
};

// An item of layer 0 as bytes: type name, name, instance and each property by name.
std::vector<std::uint8_t> encode_item(const qItem& item);
// Applies changes to layer 0 of `store` in order: an item is made (with its number)
// or updated, a deleted one removed. False, with `error`, at the first change that
// does not fit the store (unknown type or property, a value of another kind); the
// changes before it stay.
bool apply_item_changes(qStore& store, const std::vector<Item_change>& changes, std::string& error);

}  // namespace kernel::database
