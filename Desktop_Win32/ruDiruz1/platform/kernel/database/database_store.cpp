/*
 * Keeps projects in a PostgreSQL database over ODBC: a head with the bytes of the whole project
 * file, and one row for each item committed after it, with a revision drawn from a sequence that
 * all projects share. m_seen is the revision this session has read up to: loading and saving set
 * it, refreshing moves it on, and saving a head is refused when newer rows exist. Check-outs
 * belong to the server backend that took them and count only while it lives. Item bodies written
 * by encode_item come back through apply_item_changes. A connection must be made first.
 */
#include "platform/kernel/database/database_store.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/store/byte_io.h"

namespace kernel::database {

namespace {

// The order counts: kv_item refers to kv_project, and the grants name tables made above them. IF
// NOT EXISTS lets the list meet tables that are already there. A kv_item row with a null body
// marks a deleted item, which is why body alone may be null there.
constexpr std::string_view table_statements[] = {
    "CREATE SEQUENCE IF NOT EXISTS kv_revision",
    "CREATE TABLE IF NOT EXISTS kv_project(name text PRIMARY KEY, revision bigint NOT NULL, head bytea NOT NULL, "
    "saved_by text NOT NULL DEFAULT current_user, saved_at timestamptz NOT NULL DEFAULT now())",
    "CREATE TABLE IF NOT EXISTS kv_item(project text NOT NULL REFERENCES kv_project(name) ON DELETE CASCADE, "
    "number bigint NOT NULL, revision bigint NOT NULL, body bytea, changed_by text NOT NULL DEFAULT current_user, "
    "PRIMARY KEY(project, number))",
    "CREATE INDEX IF NOT EXISTS kv_item_revision ON kv_item(project, revision)",
    "CREATE TABLE IF NOT EXISTS kv_checkout(project text NOT NULL, number bigint NOT NULL, holder text NOT NULL, "
    "backend integer NOT NULL, taken timestamptz NOT NULL DEFAULT now(), PRIMARY KEY(project, number))",
    "CREATE TABLE IF NOT EXISTS kv_rights_set(project text PRIMARY KEY, groups integer NOT NULL "
    "CHECK (groups >= 0))",
    "CREATE TABLE IF NOT EXISTS kv_rights(project text NOT NULL, user_group integer NOT NULL, place integer NOT NULL, "
    "w0 bigint NOT NULL, w1 bigint NOT NULL, w2 bigint NOT NULL, w3 bigint NOT NULL, "
    "PRIMARY KEY(project, user_group, place))",
    "GRANT SELECT, INSERT, UPDATE, DELETE ON kv_project, kv_item, kv_checkout TO PUBLIC",
    // the rights are read by every login and changed only by the tables' owner
    "REVOKE ALL ON kv_rights_set, kv_rights FROM PUBLIC",
    "GRANT SELECT ON kv_rights_set, kv_rights TO PUBLIC",
    "GRANT USAGE, SELECT ON SEQUENCE kv_revision TO PUBLIC",
};

std::vector<std::uint8_t> bytes_of(const std::string& cell) { return {cell.begin(), cell.end()}; }

// A null cell, text that is no number and a number out of range all read as 0, so a caller that
// must tell null from 0 tests the cell first. stoll stops at the first character that does not
// fit: "12x" gives 12.
std::int64_t number_of(const Sql_cell& cell) {
  if (!cell) return 0;
  try {
    return std::stoll(*cell);
  } catch (...) {
    return 0;
  }
}

// PostgreSQL's text form of an array, which the query casts to bigint[]: 3, 7 and 12 give
// {3,7,12}, no numbers give {}.
std::string number_array(const std::vector<std::uint32_t>& numbers) {
  std::string out = "{";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(numbers[i]);
  }
  return out + "}";
}

// Writes the kind as one byte, then its payload; an empty value is the kind byte alone. A
// collection of two ids takes 1 + 4 + 2 * 8 = 21 bytes. read_value must mirror each case, and
// since the number of the kind is stored, renumbering Property_kind would make bodies already in
// the database unreadable.
void write_value(store::Byte_writer& w, const Property_value& v) {
  w.u8(static_cast<std::uint8_t>(v.kind()));
  switch (v.kind()) {
    case Property_kind::empty:
      break;
    case Property_kind::i32:
      w.i32(*v.as_i32());
      break;
    case Property_kind::number:
      w.f64(*v.as_number());
      break;
    case Property_kind::string:
      w.str(*v.as_string());
      break;
    case Property_kind::date:
      w.f64(v.as_date()->days);
      break;
    case Property_kind::binary:
      w.u32(static_cast<std::uint32_t>(v.as_binary()->bytes.size()));
      w.raw(v.as_binary()->bytes.data(), v.as_binary()->bytes.size());
      break;
    case Property_kind::item_ref:
      w.u32(v.as_item_ref()->origin);
      w.u32(v.as_item_ref()->number);
      break;
    case Property_kind::collection:
      w.u32(static_cast<std::uint32_t>(v.as_elements()->ids.size()));
      for (const Item_id id : v.as_elements()->ids) {
        w.u32(id.origin);
        w.u32(id.number);
      }
      break;
  }
}

// Answers false for a kind it does not know or when the reader has failed. The value may already
// have been set by then, so it counts only after true.
bool read_value(store::Byte_reader& r, Property_value& out) {
  const auto kind = static_cast<Property_kind>(r.u8());
  switch (kind) {
    case Property_kind::empty:
      out = {};
      break;
    case Property_kind::i32:
      out = Property_value(r.i32());
      break;
    case Property_kind::number:
      out = Property_value(r.f64());
      break;
    case Property_kind::string:
      out = Property_value(r.str());
      break;
    case Property_kind::date:
      out = Property_value(q_date{r.f64()});
      break;
    case Property_kind::binary:
      out = Property_value(q_binary{r.blob()});
      break;
    case Property_kind::item_ref: {
      Item_id id;
      id.origin = r.u32();
      id.number = r.u32();
      out = Property_value(id);
      break;
    }
    case Property_kind::collection: {
      // 8 is the encoded size of one id, two 32-bit numbers.
      const std::uint32_t n = r.count(8);
      std::vector<Item_id> ids(n);
      for (auto& id : ids) {
        id.origin = r.u32();
        id.number = r.u32();
      }
      out = Property_value(q_elements(std::move(ids)));
      break;
    }
    default:
      return false;
  }
  return r.ok();
}

// An item body taken apart before the store is touched. Properties go by name, not by index, so a
// body still fits when the type's properties stand in another order.
struct Decoded_item {
  std::string type;
  std::string name;
  std::uint32_t instance = 0;
  std::vector<std::pair<std::string, Property_value>> values;
};

// Reads the fields in the order encode_item writes them.
bool decode_item(const std::vector<std::uint8_t>& body, Decoded_item& out) {
  store::Byte_reader r(body.data(), body.size());
  out.type = r.str();
  out.name = r.str();
  out.instance = r.u32();
  const std::uint32_t n = r.count(5);
  out.values.clear();
  out.values.reserve(n);
  for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
    std::string property = r.str();
    Property_value value;
    if (!read_value(r, value)) return false;
    out.values.emplace_back(std::move(property), std::move(value));
  }
  // Bytes left over count as damage too, so a body must be used up exactly.
  return r.ok() && r.at_end();
}

}  // namespace

// The cache size is raised to at least 10000. A buffer size below 250 becomes 500, not 250: 249
// gives 500 while 250 stays. commit_items takes the buffer size as its number of rows per INSERT.
Db_settings bounded(Db_settings settings) noexcept {
  if (settings.cache_size <= 10000) settings.cache_size = 10000;
  if (settings.buffer_size < 250) settings.buffer_size = 500;
  return settings;
}

// The statements on the main link go through here, so that a failure leaves its reason in m_error.
// A success does not clear an older message.
bool Database_store::run(std::string_view sql, const std::vector<Sql_param>& params, std::vector<Sql_row>* rows) {
  if (m_link.execute(sql, params, rows)) return true;
  const Sql_error& e = m_link.last_error();
  m_error = e.message;
  if (is_connection_lost(e)) m_error = "The connection to the database server was lost: " + e.message;
  return false;
}

bool Database_store::connect(const Db_connect_info& info) {
  m_error.clear();
  m_missing = false;
  const std::optional<std::string> text = odbc_connection_string(info);
  if (!text) {
    m_error = "The server, database and user names may not hold ';', '{', '}' or a NUL";
    return false;
  }
  if (!m_link.connect(*text)) {
    const Sql_error& e = m_link.last_error();
    // 3D000 is PostgreSQL's state for a database that does not exist. The message is searched as
    // well, for a failure that arrives under another state.
    m_missing = e.state == "3D000" || e.message.find("\" does not exist") != std::string::npos;
    m_error = is_wrong_password(e) ? "The database refused the login of user " + info.user + ": wrong password"
                                 : "Cannot connect to the database: " + e.message;
    return false;
  }
  // Kept for relogin, change_password and create_database, which alter a copy of it to open
  // further connections.
  m_info = info;
  // A revision read over an earlier connection says nothing about the project that will be read
  // now; relogin, which stays with its project, puts the old one back.
  m_seen = 0;
  return true;
}

// Tries the new login on a second link first, so a wrong password leaves the present connection
// and its check-outs as they were. When the change goes through, the check-outs are gone: they
// belong to the old backend, and disconnect deletes them.
bool Database_store::relogin(const std::string& user, const std::string& password) {
  Db_connect_info info = m_info;
  info.user = user;
  info.password = password;
  const std::optional<std::string> text = odbc_connection_string(info);
  if (!text) {
    m_error = "The server, database and user names may not hold ';', '{', '}' or a NUL";
    return false;
  }
  Odbc_link trial;
  if (!trial.connect(*text)) {
    m_error = is_wrong_password(trial.last_error()) ? "The database refused the login of user " + user + ": wrong password"
                                                  : "Cannot connect to the database: " + trial.last_error().message;
    return false;
  }
  trial.disconnect();
  // connect sets m_seen to 0, but the project in memory still stands at the revision read before.
  // Without carrying it over, the next refresh would fetch every item row again.
  const std::int64_t seen = m_seen;
  disconnect();
  if (!connect(info)) return false;
  m_seen = seen;
  return true;
}

// Gives back the check-outs of this connection in all projects. That must happen while the link is
// still open, since pg_backend_pid() names the backend of the connection that asks. Only the
// password is forgotten; the other connection details stay for a relogin.
void Database_store::disconnect() {
  if (m_link.connected()) run("DELETE FROM kv_checkout WHERE backend = pg_backend_pid()");
  m_link.disconnect();
  m_info.password.clear();
}

// A new connection with the old password proves that the user knows it, and the change then runs
// over that connection. ALTER ROLE takes no bound parameters, so the new password has to go into
// the text as a quoted literal; one that cannot be quoted answers not_changed before anything is
// sent.
Password_change Database_store::change_password(const std::string& old_password, const std::string& new_password) {
  if (!m_link.connected()) return Password_change::cannot_change;
  Db_connect_info info = m_info;
  info.password = old_password;
  const std::optional<std::string> text = odbc_connection_string(info);
  const std::optional<std::string> literal = sql_quote_literal(new_password);
  if (!text || !literal) return Password_change::not_changed;
  Odbc_link check;
  if (!check.connect(*text)) {
    m_error = check.last_error().message;
    return is_wrong_password(check.last_error()) ? Password_change::wrong_password : Password_change::cannot_change;
  }
  std::string sql = "ALTER ROLE CURRENT_USER WITH PASSWORD " + *literal;
  const bool ok = check.execute(sql);
  // the statement held the password: forget it
  std::fill(sql.begin(), sql.end(), '\0');
  if (!ok) {
    m_error = check.last_error().message;
    return Password_change::not_changed;
  }
  // Connections made later from m_info, such as the one in create_database, need the new password.
  m_info.password = new_password;
  return Password_change::changed;
}

// Stops at the first statement that fails, with its reason in m_error.
bool Database_store::create_table_structures() {
  for (std::string_view sql : table_statements)
    if (!run(sql)) return false;
  return true;
}

// A PostgreSQL connection is bound to one database, so the tables are made over a second
// connection to the new one, and this object stays on its own. When that second step fails, the
// new database remains without its full set of tables.
bool Database_store::create_database(const std::string& name) {
  const std::optional<std::string> identifier = sql_quote_identifier(name);
  if (!identifier) {
    m_error = "A database name may not be empty nor hold a NUL";
    return false;
  }
  // Sent without begin, because PostgreSQL refuses CREATE DATABASE inside a transaction block.
  if (!run("CREATE DATABASE " + *identifier)) return false;
  Database_store fresh;
  Db_connect_info info = m_info;
  info.database = name;
  if (!fresh.connect(info) || !fresh.create_table_structures()) {
    m_error = fresh.last_error();
    return false;
  }
  return true;
}

// Replaces the head and drops the project's item rows in one transaction, so that a reader sees
// either the old head with its items or the new head alone. With m_seen at 40 and an item row at
// revision 43 the count is 1 and the save is refused.
bool Database_store::save_project(const std::string& project, const std::vector<std::uint8_t>& file_bytes) {
  if (!m_link.begin()) {
    m_error = m_link.last_error().message;
    return false;
  }
  std::vector<Sql_row> rows;
  // a head replaces the committed items: refused while others committed some this
  // session has not seen, which the head would drop
  bool ok = run("SELECT count(*) FROM kv_item WHERE project = ? AND revision > ?", {project, m_seen}, &rows);
  if (ok && !rows.empty() && number_of(rows[0][0]) > 0) {
    m_error = "Other users changed the project since it was read: get the latest version first";
    ok = false;
  }
  // A sequence does not go back on a rollback, so a failed save leaves a gap in the revisions.
  // That does no harm, as they are only compared for order.
  ok = ok && run("SELECT nextval('kv_revision')", {}, &rows) && !rows.empty();
  const std::int64_t revision = ok ? number_of(rows[0][0]) : 0;
  ok = ok && run("INSERT INTO kv_project(name, revision, head) VALUES (?, ?, ?) ON CONFLICT (name) DO UPDATE SET "
                 "revision = EXCLUDED.revision, head = EXCLUDED.head, saved_by = current_user, saved_at = now()",
                 {project, revision, Sql_bytes{file_bytes}});
  ok = ok && run("DELETE FROM kv_item WHERE project = ?", {project});
  if (!ok) {
    const std::string why = m_error;
    m_link.rollback();
    m_error = why;
    return false;
  }
  if (!m_link.commit()) {
    m_error = m_link.last_error().message;
    return false;
  }
  // Moved only after the commit: a failed save must not make this session look up to date.
  m_seen = revision;
  return true;
}

// Replaces the whole set in one transaction. The number of groups is stored apart from the records
// because a group without records has no row in kv_rights: three groups of which only the first
// has a record give one row there and the count 3.
bool Database_store::save_rights(const std::string& project, const Access_rights& rights) {
  m_error.clear();
  if (rights.size() > max_user_groups) {
    m_error = "Too many user groups in the access rights";
    return false;
  }
  if (!m_link.begin()) {
    m_error = m_link.last_error().message;
    return false;
  }
  bool ok = run("DELETE FROM kv_rights WHERE project = ?", {project}) &&
            run("INSERT INTO kv_rights_set(project, groups) VALUES (?, ?) ON CONFLICT (project) DO UPDATE SET "
                "groups = EXCLUDED.groups",
                {project, static_cast<std::int64_t>(rights.size())});
  for (std::size_t group = 0; ok && group < rights.size(); ++group)
    for (std::size_t place = 0; ok && place < rights[group].size(); ++place) {
      // The words go out as 64-bit numbers because PostgreSQL has no unsigned integers; one above
      // 2147483647 would not fit its integer type.
      const auto& w = rights[group][place].words;
      ok = run("INSERT INTO kv_rights(project, user_group, place, w0, w1, w2, w3) VALUES (?, ?, ?, ?, ?, ?, ?)",
               {project, static_cast<std::int64_t>(group), static_cast<std::int64_t>(place),
                static_cast<std::int64_t>(w[0]), static_cast<std::int64_t>(w[1]), static_cast<std::int64_t>(w[2]),
                static_cast<std::int64_t>(w[3])});
    }
  if (!ok) {
    // 42501 is PostgreSQL's state for a missing privilege. It is read before the rollback, a
    // further call on the same link that may change the last error.
    const bool refused = m_link.last_error().state == "42501";
    const std::string why = m_error;
    m_link.rollback();
    m_error = refused ? "The login " + m_info.user + " may not change the access rights of the project" : why;
    return false;
  }
  if (!m_link.commit()) {
    m_error = m_link.last_error().message;
    return false;
  }
  return true;
}

// True with empty rights when the project has no stored set or the tables do not exist. False
// means a failed query or stored data that does not add up, and then the rights are empty as well.
bool Database_store::load_rights(const std::string& project, Access_rights& rights) {
  m_error.clear();
  rights.clear();
  std::vector<Sql_row> groups, rows;
  if (!m_link.begin()) {
    m_error = m_link.last_error().message;
    return false;
  }
  // Both queries read one snapshot, so the count and the records come from the same save. The
  // isolation level has to be set before the first query of the transaction.
  bool ok = run("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ") &&
            run("SELECT groups FROM kv_rights_set WHERE project = ?", {project}, &groups) &&
            run("SELECT user_group, place, w0, w1, w2, w3 FROM kv_rights WHERE project = ? ORDER BY user_group, place",
                {project}, &rows);
  if (!ok) {
    // a database made before the rights were kept has none
    const bool no_table = m_link.last_error().state == "42P01";
    const std::string why = m_error;
    m_link.rollback();
    m_error = no_table ? std::string() : why;
    return no_table;
  }
  m_link.commit();
  // Also drops the groups read so far, so that no caller works with half a set.
  const auto damaged = [&] {
    rights.clear();
    m_error = "The access rights stored for the project " + project + " are damaged";
    return false;
  };
  // Records without a count cannot come from save_rights, which writes both.
  if (groups.empty()) return rows.empty() ? true : damaged();
  const std::int64_t count = number_of(groups[0][0]);
  if (count < 0 || count > static_cast<std::int64_t>(max_user_groups)) return damaged();
  rights.resize(static_cast<std::size_t>(count));
  for (const Sql_row& row : rows) {
    if (row.size() != 6) return damaged();
    for (const Sql_cell& cell : row)
      if (!cell) return damaged();
    // The cells were tested for null above, because number_of would turn a null into group 0 or
    // place 0.
    const std::int64_t group = number_of(row[0]);
    const std::int64_t place = number_of(row[1]);
    if (group < 0 || group >= count) return damaged();
    auto& list = rights[static_cast<std::size_t>(group)];
    // The rows come ordered by place, so each place must equal the number of records already in
    // its group. Places 0 and 2 fail at the 2, when the list holds one record.
    if (place != static_cast<std::int64_t>(list.size())) return damaged();
    Access_right_record record;
    for (std::size_t i = 0; i < 4; ++i) {
      const std::int64_t word = number_of(row[2 + i]);
      // A larger or negative number would be cut to some other word by the cast below.
      if (word < 0 || word > 0xFFFFFFFFLL) return damaged();
      record.words[i] = static_cast<std::uint32_t>(word);
    }
    list.push_back(record);
  }
  return true;
}

// Reads the rows with a revision above `after`, oldest first, and moves m_seen up to the highest
// one. `after` is a copy, so callers may pass m_seen itself. When the query fails, both the list
// and m_seen stay as they were.
bool Database_store::read_changes(const std::string& project, std::int64_t after, std::vector<Item_change>& changes) {
  std::vector<Sql_row> rows;
  if (!run("SELECT number, revision, body FROM kv_item WHERE project = ? AND revision > ? ORDER BY revision",
           {project, after}, &rows))
    return false;
  changes.clear();
  changes.reserve(rows.size());
  for (auto& row : rows) {
    Item_change c;
    c.number = static_cast<std::uint32_t>(number_of(row[0]));
    c.revision = number_of(row[1]);
    // A null body is the mark of a deletion that commit_items leaves.
    c.deleted = !row[2];
    if (row[2]) c.body = bytes_of(*row[2]);
    if (c.revision > m_seen) m_seen = c.revision;
    changes.push_back(std::move(c));
  }
  return true;
}

// Gives the head and, apart from it, the changes committed since; the caller has to apply them on
// top. With a head at revision 40 and items at 41 and 43 both items are answered and m_seen ends
// at 43.
bool Database_store::load_project(const std::string& project, std::vector<std::uint8_t>& head,
                                  std::vector<Item_change>& changes) {
  std::vector<Sql_row> rows;
  // head and items read in one snapshot
  if (!m_link.begin()) {
    m_error = m_link.last_error().message;
    return false;
  }
  bool ok = run("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ") &&
            run("SELECT revision, head FROM kv_project WHERE name = ?", {project}, &rows);
  // The query succeeds for an unknown project but answers no row, so this case needs a message of
  // its own.
  if (ok && rows.empty()) {
    m_error = "The database holds no project named " + project;
    ok = false;
  }
  if (ok) {
    m_seen = number_of(rows[0][0]);
    head = rows[0][1] ? bytes_of(*rows[0][1]) : std::vector<std::uint8_t>{};
    ok = read_changes(project, m_seen, changes);
  }
  const std::string why = m_error;
  // The transaction is ended on either outcome, or the next begin would meet one still open.
  if (ok ? !m_link.commit() : !m_link.rollback()) {
    if (ok) m_error = m_link.last_error().message;
    return false;
  }
  m_error = why;
  return ok;
}

// An empty list after true means that nothing was committed since the last read. Rows this session
// committed itself come back here too, since commit_items does not move m_seen.
bool Database_store::refresh(const std::string& project, std::vector<Item_change>& changes) {
  return read_changes(project, m_seen, changes);
}

// An empty list stands both for no projects and for a failed query.
std::vector<std::string> Database_store::project_names() {
  std::vector<Sql_row> rows;
  std::vector<std::string> names;
  if (!run("SELECT name FROM kv_project ORDER BY name", {}, &rows)) return names;
  for (auto& row : rows)
    if (row[0]) names.push_back(*row[0]);
  return names;
}

// Writes changed items and deletions in one transaction, and refuses the lot when another living
// session has one of them checked out. Items that nobody has checked out pass. A number may occur
// only once across both lists: PostgreSQL rejects an ON CONFLICT update that meets the same row
// twice in one statement.
bool Database_store::commit_items(const std::string& project, const std::vector<const qItem*>& items,
                                  const std::vector<std::uint32_t>& deleted) {
  // Deletions come first and the items follow, and the loop below relies on it: with two
  // deletions, index 2 is items[0].
  std::vector<std::uint32_t> numbers = deleted;
  for (const qItem* item : items) numbers.push_back(item->GetId().number);
  if (numbers.empty()) return true;
  if (!m_link.begin()) {
    m_error = m_link.last_error().message;
    return false;
  }
  const auto fail = [this] {
    const std::string why = m_error;
    m_link.rollback();
    m_error = why;
    return false;
  };
  // Only check-outs of other backends that still run are asked for; those left by a closed
  // connection do not block.
  std::vector<Sql_row> rows;
  // the check-outs of others are locked for the length of the commit
  if (!run("SELECT number, holder FROM kv_checkout WHERE project = ? AND number = ANY(CAST(? AS bigint[])) AND "
           "backend <> pg_backend_pid() AND backend IN (SELECT pid FROM pg_stat_activity) FOR UPDATE",
           {project, number_array(numbers)}, &rows))
    return fail();
  if (!rows.empty()) {
    m_error = "Item " + rows[0][0].value_or("?") + " is checked out by " + rows[0][1].value_or("?");
    return fail();
  }
  const std::size_t batch = m_settings.buffer_size;
  std::vector<Sql_param> params;
  std::string sql;
  // Sends the collected rows as one INSERT. Each row takes three parameters in the order project,
  // number, body, and nextval gives each its own revision. With a batch of 500, 1200 numbers go
  // out as 500, 500 and 200.
  const auto flush = [&](std::size_t count) {
    // After a last batch that was exactly full nothing is pending, and an INSERT without rows
    // would be a syntax error.
    if (count == 0) return true;
    sql = "INSERT INTO kv_item(project, number, revision, body) VALUES ";
    for (std::size_t i = 0; i < count; ++i) sql += i ? ",(?, ?, nextval('kv_revision'), ?)" : "(?, ?, nextval('kv_revision'), ?)";
    sql += " ON CONFLICT (project, number) DO UPDATE SET revision = EXCLUDED.revision, body = EXCLUDED.body, "
           "changed_by = current_user";
    const bool ok = run(sql, params);
    params.clear();
    return ok;
  };
  std::size_t pending = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    params.emplace_back(project);
    params.emplace_back(static_cast<std::int64_t>(numbers[i]));
    if (i < deleted.size()) {
      // The row stays with a null body instead of being removed, so that other sessions learn of
      // the deletion at their next refresh.
      params.emplace_back(std::monostate{});
    } else {
      params.emplace_back(Sql_bytes{encode_item(*items[i - deleted.size()])});
    }
    if (++pending == batch) {
      if (!flush(pending)) return fail();
      pending = 0;
    }
  }
  if (!flush(pending)) return fail();
  if (!m_link.commit()) {
    m_error = m_link.last_error().message;
    return false;
  }
  return true;
}

// Clears a check-out left by a dead backend, tries to insert one, then reads who holds the item.
// The primary key decides between two sessions that try at once: one insert goes in and the other
// does nothing. Asking again for an item this session already holds succeeds.
Checkout_result Database_store::check_out(const std::string& project, std::uint32_t number) {
  Checkout_result result;
  const std::int64_t n = number;
  std::vector<Sql_row> rows;
  const bool ok =
      run("DELETE FROM kv_checkout WHERE project = ? AND number = ? AND backend NOT IN (SELECT pid FROM pg_stat_activity)",
          {project, n}) &&
      run("INSERT INTO kv_checkout(project, number, holder, backend) VALUES (?, ?, current_user, pg_backend_pid()) "
          "ON CONFLICT (project, number) DO NOTHING",
          {project, n}) &&
      run("SELECT holder, CAST(backend = pg_backend_pid() AS integer) FROM kv_checkout WHERE project = ? AND number = ?",
          {project, n}, &rows);
  if (ok && !rows.empty()) {
    result.holder = rows[0][0].value_or("");
    // The backend is compared, not the login, so the same user in a second session is refused. The
    // cast makes the answer the text 1 or 0.
    result.ok = rows[0][1].value_or("0") == "1";
  }
  report_lock(project, number, result);
  return result;
}

// Names the holder also when it is this session. An empty answer means a free item, one whose
// holder's connection has ended, or a failed query.
std::string Database_store::holder_of(const std::string& project, std::uint32_t number) {
  std::vector<Sql_row> rows;
  if (!run("SELECT holder FROM kv_checkout WHERE project = ? AND number = ? AND backend IN (SELECT pid FROM "
           "pg_stat_activity)",
           {project, static_cast<std::int64_t>(number)}, &rows) ||
      rows.empty())
    return {};
  return rows[0][0].value_or("");
}

// Lists what this connection holds, not what its user holds in other sessions.
std::vector<std::uint32_t> Database_store::held_items(const std::string& project) {
  std::vector<Sql_row> rows;
  std::vector<std::uint32_t> numbers;
  if (!run("SELECT number FROM kv_checkout WHERE project = ? AND backend = pg_backend_pid() ORDER BY number", {project},
           &rows))
    return numbers;
  for (auto& row : rows) numbers.push_back(static_cast<std::uint32_t>(number_of(row[0])));
  return numbers;
}

// Gives back this connection's check-outs in one project; disconnect does so for all projects.
bool Database_store::release_all(const std::string& project) {
  return run("DELETE FROM kv_checkout WHERE project = ? AND backend = pg_backend_pid()", {project});
}

// Removes check-outs whose backend is gone and also those older than the set age, even when their
// holder is still connected or is this session. The age is cut to whole seconds: 90500 ms counts
// as 90.
bool Database_store::clear_dead_locks(const std::string& project) {
  return run("DELETE FROM kv_checkout WHERE project = ? AND (backend NOT IN (SELECT pid FROM pg_stat_activity) OR "
             "taken < now() - make_interval(secs => ?))",
             {project, static_cast<std::int64_t>(m_settings.erase_old_locks_ms / 1000)});
}

bool Database_store::ping() { return run("SELECT 1"); }

// Opens the file once to see that it can be written, which also makes it when it is not there, and
// keeps the path only then. Append mode leaves earlier lines in place.
bool Database_store::start_lock_report(const std::string& path) {
  if (path.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "a+");
  if (!file) return false;
  std::fclose(file);
  m_report = path;
  return true;
}

// Adds a tab-separated line for a check-out, granted or refused. The file is opened and closed for
// each line, and a failure to open it is passed over, so the report cannot make a check-out fail.
void Database_store::report_lock(const std::string& project, std::uint32_t number, const Checkout_result& result) {
  if (m_report.empty()) return;
  std::FILE* file = std::fopen(m_report.c_str(), "a");
  if (!file) return;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  // The stamp takes 20 characters and a closing NUL, in UTC, so that lines from machines in
  // different time zones compare.
  char stamp[32] = {};
  std::tm parts{};
#ifdef _WIN32
  // The two functions take their arguments in opposite order.
  gmtime_s(&parts, &now);
#else
  gmtime_r(&now, &parts);
#endif
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &parts);
  const std::string line = std::string(stamp) + "\t" + project + "\t" + std::to_string(number) + "\t" + m_info.user +
                           "\t" + (result.ok ? "checked out" : "held by " + result.holder) + "\n";
  std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);
}

// Writes type, name, instance number and then every property by name. Empty values are written as
// well, so that a cleared property reaches the other sessions. The item's number is not in the
// body; it is the key of the row.
std::vector<std::uint8_t> encode_item(const qItem& item) {
  store::Byte_writer w;
  const qType& type = item.GetType();
  w.str(type.GetName());
  w.str(item.GetName());
  w.u32(item.instance_no());
  w.u32(static_cast<std::uint32_t>(item.property_count()));
  for (std::size_t i = 0; i < item.property_count(); ++i) {
    w.str(type.property(i).name);
    write_value(w, item.raw_property(i));
  }
  return w.copy();
}

// Works in two passes: items are first deleted, made or renamed, then their values are set. The
// first failure ends the work with its reason in `error`, and nothing applied before it is taken
// back here.
bool apply_item_changes(qStore& store, const std::vector<Item_change>& changes, std::string& error) {
  std::vector<std::pair<qItem*, Decoded_item>> updated;
  for (const Item_change& change : changes) {
    // The database keeps only the number of an item, so its id is built again with origin 0.
    const Item_id id{0, change.number};
    qItem* item = store.find_item(id);
    if (change.deleted) {
      // Deleting an item the store does not have counts as done, as when this session's own
      // deletion comes back with a refresh.
      if (item && !store.delete_item(*item)) {
        error = "Item " + std::to_string(change.number) + " could not be removed";
        return false;
      }
      continue;
    }
    Decoded_item decoded;
    if (!decode_item(change.body, decoded)) {
      error = "Item " + std::to_string(change.number) + " is damaged in the database";
      return false;
    }
    qType* type = store.GetEntityType(decoded.type);
    if (!type) {
      error = "Item " + std::to_string(change.number) + " has a type the project does not know: " + decoded.type;
      return false;
    }
    // An item whose type differs from the stored one is not converted: it is deleted and made anew
    // under the same id.
    if (item && &item->GetType() != type) {
      if (!store.delete_item(*item)) {
        error = "Item " + std::to_string(change.number) + " could not be replaced";
        return false;
      }
      item = nullptr;
    }
    if (!item) {
      // The id and the instance number come from the database, so that references held in other
      // items' values find this one.
      item = store.create_item(*type, decoded.name, 0, id, decoded.instance);
      if (!item) {
        error = "Item " + std::to_string(change.number) + " could not be made (its name " + decoded.name +
                " is taken or the project is read-only)";
        return false;
      }
    } else if (item->GetName() != decoded.name && !store.rename_item(*item, decoded.name)) {
      error = "Item " + std::to_string(change.number) + " could not be renamed to " + decoded.name;
      return false;
    }
    // kv_item has one row per number, so one read lists an item here no more than once.
    updated.emplace_back(item, std::move(decoded));
  }
  // values after every item exists: references among them resolve
  for (auto& [item, decoded] : updated) {
    for (auto& [property, value] : decoded.values) {
      const int index = item->GetType().get_property_index(property);
      if (index < 0) {
        error = "Item " + std::to_string(item->GetId().number) + " has a property the project does not know: " +
                property;
        return false;
      }
      // Equal values are left alone, so a change this session made itself causes no write when it
      // comes back.
      if (item->raw_property(static_cast<std::size_t>(index)) == value) continue;
      if (!store.set_property(*item, static_cast<std::size_t>(index), std::move(value))) {
        error = "Item " + std::to_string(item->GetId().number) + ": property " + property + " does not take its value";
        return false;
      }
    }
  }
  return true;
}

}  // namespace kernel::database
