/*
 * Ties a project's store to a database: the binding and the offline state live as options on layer
 * 0, and the login session lives in Database_project. A session begins with connect, which keeps
 * the binding that the later calls name the project by; create connects by itself, open relies on
 * an earlier connect. Check_out_guard sits between the store and the session and decides whether
 * an item may change. Without a connection, changes are only noted in the options; go_online
 * checks those items out again so that a later check_in_all commits them.
 */
#include "shell/document/database_project.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/store_archive.h"
#include "platform/kernel/store/store_file.h"

namespace {

constexpr std::string_view option_driver = "DbDriver";
constexpr std::string_view option_server = "DbServer";
constexpr std::string_view option_port = "DbPort";
constexpr std::string_view option_database = "DbDatabase";
constexpr std::string_view option_project = "DbProject";
constexpr std::string_view option_offline = "DbOffline";
constexpr std::string_view option_offline_items = "DbOfflineItems";
constexpr std::string_view option_local_from = "DbLocalFrom";

// Reads a blank-separated list of numbers, as note_offline_change writes it. A piece that is not
// wholly a number or does not fit 32 bits is skipped, not reported: "12 x7 30" gives 12 and 30.
// Order and duplicates are kept.
std::vector<std::uint32_t> numbers_of(std::string_view text) {
  std::vector<std::uint32_t> numbers;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    std::uint32_t value = 0;
    const auto [stop, ec] = std::from_chars(text.data(), text.data() + end, value);
    // Comparing stop with the end of the piece rejects "7x", which from_chars alone would accept
    // as 7. The empty piece between two blanks fails on ec.
    if (ec == std::errc() && stop == text.data() + end) numbers.push_back(value);
    // The last piece has no blank after it, so end + 1 would pass the end of the text; the min
    // keeps remove_prefix within its precondition.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return numbers;
}

bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Accepts 1 to 65535 and nothing else in the text, so "", "0", "54a" and "65536" all give nullopt.
// The value is parsed as unsigned and range-checked before the cast, otherwise 65536 would wrap to
// 0.
std::optional<std::uint16_t> port_of(std::string_view text) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// The user and password are passed in separately because Db_binding holds neither; they go into
// the connection info and never into the layer options.
kernel::database::Db_connect_info info_of(const Db_binding& binding, const std::string& user,
                                          const std::string& password) {
  kernel::database::Db_connect_info info;
  info.driver = binding.driver;
  info.server = binding.server;
  info.port = binding.port;
  info.database = binding.database;
  info.user = user;
  info.password = password;
  return info;
}

}  // namespace

// Walks the text one key=value pair at a time, with `at` at the start of a pair. Fields not named
// keep the defaults of Db_binding, and a repeated key overwrites the earlier value. Empty pairs
// are not tolerated: in "Database=a;;Server=b" the second key reads as ";Server" and the whole
// text is refused.
std::optional<Db_binding> parse_data_source(std::string_view text) {
  Db_binding binding;
  bool has_database = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t equals = text.find('=', at);
    if (equals == std::string_view::npos) {
      // blanks after the last ';' end the text
      if (text.find_first_not_of(" \t", at) == std::string_view::npos) break;
      return std::nullopt;
    }
    std::string_view key = text.substr(at, equals - at);
    while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    std::string value;
    std::size_t next = equals + 1;
    // A braced value is copied character by character because a ';' inside it is data. For
    // {x;y}}z} the loop copies "x;y", turns the doubled brace into one '}', copies "z" and ends at
    // the single '}', giving "x;y}z". Reaching the end of the text first means the brace was never
    // closed.
    if (next < text.size() && text[next] == '{') {
      ++next;
      for (;;) {
        if (next >= text.size()) return std::nullopt;
        if (text[next] == '}') {
          if (next + 1 < text.size() && text[next + 1] == '}') {
            value += '}';
            next += 2;
            continue;
          }
          ++next;
          break;
        }
        value += text[next++];
      }
      // Only a ';' or the end of the text may follow the closing brace; even a blank there refuses
      // the text.
      if (next < text.size() && text[next] != ';') return std::nullopt;
    } else {
      // A bare value runs to the next ';' and keeps its blanks and any '=' in it, so "Server=a=b"
      // gives "a=b". Braces are allowed only as the wrapping handled above.
      const std::size_t end = std::min(text.find(';', next), text.size());
      value = std::string(text.substr(next, end - next));
      if (value.find_first_of("{}") != std::string::npos) return std::nullopt;
      next = end;
    }
    // Steps over the ';' that ended the value; at the end of the text `at` equals its size and the
    // loop stops.
    at = next < text.size() ? next + 1 : next;
    if (same_key(key, "Driver")) {
      binding.driver = value;
    } else if (same_key(key, "Server")) {
      binding.server = value;
    } else if (same_key(key, "Port")) {
      const auto port = port_of(value);
      if (!port) return std::nullopt;
      binding.port = *port;
    } else if (same_key(key, "Database")) {
      binding.database = value;
      // Follows the last Database given, so an empty one after a good one makes the text invalid
      // again.
      has_database = !value.empty();
    } else if (same_key(key, "Project")) {
      binding.project = value;
    } else {
      return std::nullopt;
    }
  }
  if (!has_database) return std::nullopt;
  return binding;
}

// An empty option counts as absent. Database and project name are required, a missing driver or
// server falls back to the default, but the port has no fallback: without a valid one the project
// counts as unbound.
std::optional<Db_binding> binding_of(const kernel::qStore& store) {
  Db_binding binding;
  binding.database = store.layer_option(0, option_database);
  binding.project = store.layer_option(0, option_project);
  if (binding.database.empty() || binding.project.empty()) return std::nullopt;
  if (auto driver = store.layer_option(0, option_driver); !driver.empty()) binding.driver = driver;
  if (auto server = store.layer_option(0, option_server); !server.empty()) binding.server = server;
  const auto port = port_of(store.layer_option(0, option_port));
  if (!port) return std::nullopt;
  binding.port = *port;
  return binding;
}

// Writes all five fields, defaults included, since binding_of needs a stored port. False as soon
// as the store refuses one of them.
bool bind_to_database(kernel::qStore& store, const Db_binding& binding) {
  return store.set_layer_option(0, option_driver, binding.driver) &&
         store.set_layer_option(0, option_server, binding.server) &&
         store.set_layer_option(0, option_port, std::to_string(binding.port)) &&
         store.set_layer_option(0, option_database, binding.database) &&
         store.set_layer_option(0, option_project, binding.project);
}

// Blank values are enough, because binding_of and works_offline treat an empty option as not set.
// The offline marks go too, so a later binding does not inherit old changes.
void unbind_from_database(kernel::qStore& store) {
  for (std::string_view key : {option_driver, option_server, option_port, option_database, option_project,
                               option_offline, option_offline_items, option_local_from})
    store.set_layer_option(0, key, "");
}

bool works_offline(const kernel::qStore& store) { return store.layer_option(0, option_offline) == "1"; }

// Joins two sources: numbers noted one by one, and items of layer 0 numbered at or above the mark
// set by go_offline. With "7 3" noted, a mark of 20 and items 3, 7, 19, 20 and 22 in the layer,
// the result is 3, 7, 20, 22. The set sorts them and drops duplicates. Without a mark only the
// noted numbers count.
std::vector<std::uint32_t> offline_changes(const kernel::qStore& store) {
  std::set<std::uint32_t> numbers;
  for (const std::uint32_t number : numbers_of(store.layer_option(0, option_offline_items))) numbers.insert(number);
  const std::vector<std::uint32_t> from = numbers_of(store.layer_option(0, option_local_from));
  if (!from.empty())
    for (const kernel::qItem* item : store.items_of_layer(0))
      if (item->GetId().number >= from[0]) numbers.insert(item->GetId().number);
  return {numbers.begin(), numbers.end()};
}

// Compares parsed numbers, not text, so 1 is not mistaken for part of "12". A number already
// listed leaves the option untouched, so repeated changes to one item do not lengthen the list.
void note_offline_change(kernel::qStore& store, std::uint32_t number) {
  std::string list = store.layer_option(0, option_offline_items);
  for (const std::uint32_t known : numbers_of(list))
    if (known == number) return;
  if (!list.empty()) list += ' ';
  list += std::to_string(number);
  store.set_layer_option(0, option_offline_items, list);
}

// The binding is kept only after the login succeeds; a failed attempt leaves the previous
// m_binding, which the other methods use to name the project.
bool Database_project::connect(const Db_binding& binding, const std::string& user, const std::string& password) {
  m_error.clear();
  if (user.empty()) {
    m_error = "A database login needs a user name";
    return false;
  }
  if (!m_store.connect(info_of(binding, user, password))) {
    m_error = m_store.last_error();
    return false;
  }
  m_binding = binding;
  return true;
}

void Database_project::close() { m_store.disconnect(); }

// The checks that need no server come first, so a refusal there leaves both the database and the
// project alone. After that the order is database, tables, binding, then the saved head.
bool Database_project::create(kernel::Store_archive& archive, const Db_binding& binding, const std::string& user,
                              const std::string& password) {
  m_error.clear();
  if (!archive.has_document()) {
    m_error = "No project is open";
    return false;
  }
  if (binding.project.empty()) {
    m_error = "The project needs a name in the database";
    return false;
  }
  if (user.empty()) {
    m_error = "A database login needs a user name";
    return false;
  }
  if (!connect(binding, user, password)) {
    // Only a missing database leads to creating one; for other failures, such as a refused login,
    // the error set by connect stands.
    if (!m_store.database_missing()) return false;
    // made through the server's maintenance database, then logged in to
    Db_binding maintenance = binding;
    maintenance.database = "postgres";
    // A separate connection does the creating, so m_store and m_binding never point at the
    // maintenance database.
    kernel::database::Database_store maker;
    if (!maker.connect(info_of(maintenance, user, password)) || !maker.create_database(binding.database)) {
      m_error = maker.last_error();
      return false;
    }
    if (!connect(binding, user, password)) return false;
  }
  if (!m_store.create_table_structures()) {
    m_error = m_store.last_error();
    return false;
  }
  kernel::qStore& store = archive.store();
  // Taken before the new binding overwrites the options, so that a failed save can put the old one
  // back.
  const std::optional<Db_binding> before = binding_of(store);
  // Must come before the layer is written to bytes: the head saved in the database then carries
  // the binding itself.
  if (!bind_to_database(store, binding)) {
    m_error = "The project is read-only";
    return false;
  }
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!kernel::store::write_store_layer(store, 0, kernel::store::Store_file_kind::project, bytes, error) ||
      !m_store.save_project(binding.project, bytes)) {
    // A failed write_store_layer is expected to explain itself in `error`; when that is empty, the
    // text comes from the database store.
    m_error = error.empty() ? m_store.last_error() : error;
    // the project stays as it was
    if (before) {
      bind_to_database(store, *before);
    } else {
      unbind_from_database(store);
    }
    return false;
  }
  return true;
}

// Needs a successful connect first, since the project name comes from m_binding. The changes
// committed after the head are applied through the callback given to open_bytes, so failing to
// apply them fails the open as a whole.
bool Database_project::open(kernel::Store_archive& archive, const std::string& path,
                            const std::string& repository_folder) {
  m_error.clear();
  std::vector<std::uint8_t> head;
  std::vector<kernel::database::Item_change> changes;
  if (!m_store.load_project(m_binding.project, head, changes)) {
    m_error = m_store.last_error();
    return false;
  }
  const int result = archive.open_bytes(path, head, repository_folder, [&changes](kernel::qStore& store, std::string& why) {
    return kernel::database::apply_item_changes(store, changes, why);
  });
  if (result != kernel::open_loaded) {
    m_error = archive.last_error();
    return false;
  }
  return true;
}

// An empty holder in a failed result means nobody else is named as having the item, so the
// database's own error is shown instead.
bool Database_project::check_out(std::uint32_t number) {
  m_error.clear();
  const kernel::database::Checkout_result result = m_store.check_out(m_binding.project, number);
  if (result.ok) return true;
  m_error = result.holder.empty() ? m_store.last_error() : "The item is checked out by " + result.holder;
  return false;
}

// Collects the fields of all types rather than stopping at the first, so the message can list them
// together.
std::vector<std::string> invalid_index_fields(const kernel::qStore& store) {
  std::vector<std::string> fields;
  for (const kernel::qType* type : store.resources().types())
    for (const std::string& field : type->validate_properties_in_indexes()) fields.push_back(type->GetName() + "." + field);
  return fields;
}

std::string invalid_index_message(const std::vector<std::string>& fields) {
  if (fields.empty()) return {};
  std::string text =
      "Nieprawidłowe pole w indeksie! Proszę przekompilować repozotyria i spróbować ponownie.\nProperties:";
  for (const std::string& field : fields) text += "\n" + field;
  return text;
}

// Copies the matrix into one list per user group. The position in the outer list is the group's
// index, so a group without functions still takes its place as an empty list; null functions are
// skipped.
bool Database_project::save_rights(const Store_access_rights_function_matrix& rights) {
  m_error.clear();
  // The max keeps a negative group count from turning into a huge size in the cast.
  kernel::database::Access_rights lists(static_cast<std::size_t>(std::max(rights.get_user_groups_count(), 0)));
  for (std::size_t group = 0; group < lists.size(); ++group) {
    const int g = static_cast<int>(group);
    const int count = rights.get_access_functions_count_for_user_group(g);
    for (int i = 0; i < count; ++i)
      if (const Store_access_right_function* f = rights.get_access_function(g, i))
        lists[group].push_back({{f->words[0], f->words[1], f->words[2], f->words[3]}});
  }
  if (m_store.save_rights(m_binding.project, lists)) return true;
  m_error = m_store.last_error();
  return false;
}

// The groups are sized before anything is added, because functions are added by group index. The
// lists are copied whether or not the load succeeded, and the load's result is reported at the
// end.
bool Database_project::load_rights(Store_access_rights_function_matrix& rights) {
  m_error.clear();
  kernel::database::Access_rights lists;
  const bool ok = m_store.load_rights(m_binding.project, lists);
  rights.set_user_groups_count(static_cast<int>(lists.size()), true);
  for (std::size_t group = 0; group < lists.size(); ++group)
    for (const kernel::database::Access_right_record& r : lists[group]) {
      const Store_access_right_function f{{r.words[0], r.words[1], r.words[2], r.words[3]}};
      if (!rights.add_access_right_function(static_cast<int>(group), f)) {
        // Drops the groups filled so far, so a partly loaded set of rights is never left behind.
        rights.set_user_groups_count(0, true);
        m_error = "No memory is left for the project's access rights";
        return false;
      }
    }
  if (!ok) m_error = m_store.last_error();
  return ok;
}

std::vector<std::uint32_t> Database_project::held_items() { return m_store.held_items(m_binding.project); }

bool Database_project::ping() {
  m_error.clear();
  if (m_store.connected() && m_store.ping()) return true;
  // a connection that cannot answer "SELECT 1" is gone, whatever the driver calls it
  constexpr std::string_view lost = "The connection to the database server was lost";
  // The driver's text is kept as detail behind the fixed sentence, unless it already begins with
  // it: "timeout" becomes "The connection to the database server was lost: timeout". With no
  // connection there is no detail.
  const std::string detail = m_store.connected() ? m_store.last_error() : std::string();
  m_error = detail.starts_with(lost) ? detail : std::string(lost) + (detail.empty() ? "" : ": " + detail);
  return false;
}

bool Database_project::erase_old_locks() {
  m_error.clear();
  if (m_store.clear_dead_locks(m_binding.project)) return true;
  m_error = m_store.last_error();
  return false;
}

// The set merges made and held items, so one that is in both is committed once. A number that the
// store no longer finds, or finds marked deleted, is committed as a deletion.
bool Database_project::check_in_all(const kernel::qStore& store, const std::vector<std::uint32_t>& made_here) {
  m_error.clear();
  std::vector<const kernel::qItem*> items;
  std::vector<std::uint32_t> deleted;
  std::set<std::uint32_t> numbers(made_here.begin(), made_here.end());
  for (const std::uint32_t number : held_items()) numbers.insert(number);
  for (const std::uint32_t number : numbers) {
    const kernel::qItem* item = store.find_item({0, number});
    if (item && !item->is_deleted()) {
      items.push_back(item);
    } else {
      deleted.push_back(number);
    }
  }
  // Release follows only a successful commit. Were it done first, or after a failure, another
  // login could check out items whose changes are still only here.
  if (!m_store.commit_items(m_binding.project, items, deleted) || !m_store.release_all(m_binding.project)) {
    m_error = m_store.last_error();
    return false;
  }
  return true;
}

// Returns true even when the check-in failed, because the project does go offline; the caller has
// to look at error() after true to learn that changes are still waiting. False means the project
// was unbound or already offline, and nothing was changed.
bool Database_project::go_offline(kernel::qStore& store, const std::vector<std::uint32_t>& pending) {
  if (!binding_of(store) || works_offline(store)) {
    m_error = "The project is not connected to its database";
    return false;
  }
  const bool was_connected = connected();
  const bool committed = was_connected && check_in_all(store, pending);
  // Copied now because m_error is cleared below, before the message is put together.
  const std::string why = was_connected ? m_error : "the connection to the database server was lost";
  m_store.disconnect();
  // changes noted while the connection was lost stay noted
  store.set_layer_option(0, option_offline, "1");
  // Items made from here on get numbers at or above this mark, which is how offline_changes
  // recognises them without a note.
  store.set_layer_option(0, option_local_from, std::to_string(store.layer(0).next_number));
  m_error.clear();
  if (!committed) {
    // Items made before going offline lie below the mark just set, so without these notes
    // offline_changes would miss them.
    for (const std::uint32_t number : pending) note_offline_change(store, number);
    m_error = "The changes were not checked in (" + why + "); they are checked in after going online";
  }
  return true;
}

// The offline options are cleared only as the last step, so a failure on the way leaves the list
// of changes intact for another try. On success the changed items stay checked out; nothing of
// them is committed here.
bool Database_project::go_online(kernel::qStore& store, const std::string& user, const std::string& password) {
  m_error.clear();
  const std::optional<Db_binding> binding = binding_of(store);
  if (!binding) {
    m_error = "The project is not bound to a database";
    return false;
  }
  if (!connect(*binding, user, password)) return false;
  const std::vector<std::uint32_t> changed = offline_changes(store);
  // The common way out once connected: it closes the session again so that connected() agrees with
  // the offline mark still in the options. The text is taken by value because some callers pass
  // m_error itself.
  const auto stay_offline = [this](std::string why) {
    m_store.disconnect();
    m_error = std::move(why);
    return false;
  };
  // All holders are looked at before the first check-out, so a conflict on the last item does not
  // leave the earlier ones checked out.
  for (const std::uint32_t number : changed) {
    const std::string holder = m_store.holder_of(m_binding.project, number);
    if (!holder.empty())
      return stay_offline("Item " + std::to_string(number) + " changed offline is checked out by " + holder);
  }
  for (const std::uint32_t number : changed)
    if (!check_out(number)) return stay_offline(m_error);
  // what others committed, except for the items changed here, which this session now holds
  std::vector<kernel::database::Item_change> changes;
  if (!m_store.refresh(m_binding.project, changes)) return stay_offline(m_store.last_error());
  // Without this the database's older version of an item would overwrite the one changed here
  // offline.
  std::erase_if(changes, [&changed](const kernel::database::Item_change& c) {
    return std::find(changed.begin(), changed.end(), c.number) != changed.end();
  });
  // The guard is lifted because these are not the user's edits; with it in place, may_change would
  // ask about items that are merely being updated. It is put back before the result is tested, so
  // the failure path has it too.
  kernel::iStore_write_guard* guard = store.write_guard();
  store.set_write_guard(nullptr);
  const bool applied = kernel::database::apply_item_changes(store, changes, m_error);
  store.set_write_guard(guard);
  if (!applied) return stay_offline("The latest version does not fit the project: " + m_error);
  store.set_layer_option(0, option_offline, "");
  store.set_layer_option(0, option_offline_items, "");
  store.set_layer_option(0, option_local_from, "");
  return true;
}

bool Database_project::relogin(const std::string& user, const std::string& password) {
  m_error.clear();
  if (user.empty()) {
    m_error = "A database login needs a user name";
    return false;
  }
  // Read before the login changes, as the list belongs to the current session; afterwards the same
  // items are checked out again for the new one.
  const std::vector<std::uint32_t> held = held_items();
  if (!m_store.relogin(user, password)) {
    m_error = m_store.last_error();
    return false;
  }
  for (const std::uint32_t number : held)
    if (!check_out(number)) return false;
  return true;
}

void Database_project::detach(kernel::qStore& store) {
  unbind_from_database(store);
  m_store.disconnect();
}

bool Database_project::undo_check_out() {
  if (m_store.release_all(m_binding.project)) return true;
  m_error = m_store.last_error();
  return false;
}

// `changed` is appended to, not cleared, and is filled only on success. The guard is put back
// before either return.
bool Database_project::get_latest(kernel::qStore& store, std::vector<std::uint32_t>* changed) {
  m_error.clear();
  std::vector<kernel::database::Item_change> changes;
  // what others committed is taken as it is, asking nobody
  kernel::iStore_write_guard* guard = store.write_guard();
  store.set_write_guard(nullptr);
  const bool ok =
      m_store.refresh(m_binding.project, changes) && kernel::database::apply_item_changes(store, changes, m_error);
  store.set_write_guard(guard);
  if (!ok) {
    // apply_item_changes writes its reason into m_error, so an empty one points to the refresh,
    // whose reason is in the store.
    if (m_error.empty()) m_error = m_store.last_error();
    return false;
  }
  if (changed)
    for (const kernel::database::Item_change& c : changes) changed->push_back(c.number);
  return true;
}

std::string check_out_question(const kernel::qItem& item) {
  return std::string(item.GetType().GetName()) + " " + item.GetDisplayText() + " (id = " +
         std::to_string(item.GetId().number) + ") \nis read only. \nDo you want to check the item out?";
}

// Has to run once the store is filled: items in the layer at this moment count as the database's,
// and later ones as made here. Run too early, it would let items of the database change without a
// check-out. The store is kept by pointer and must outlive its use here.
void Check_out_guard::reset(kernel::qStore& store) {
  m_store = &store;
  m_known.clear();
  for (const kernel::qItem* item : store.items_of_layer(0)) m_known.insert(item->GetId().number);
  m_held.clear();
  for (const std::uint32_t number : m_project.held_items()) m_held.insert(number);
}

std::vector<std::uint32_t> Check_out_guard::new_items(const kernel::qStore& store) const {
  std::vector<std::uint32_t> numbers;
  // An item made and deleted again in this session never reached the database, so it is left out.
  for (const kernel::qItem* item : store.items_of_layer(0))
    if (!m_known.contains(item->GetId().number) && !item->is_deleted()) numbers.push_back(item->GetId().number);
  return numbers;
}

// The two lists are simply joined; both users of the result, check_in_all and note_offline_change,
// cope with repeated numbers.
std::vector<std::uint32_t> Check_out_guard::pending_items(const kernel::qStore& store) const {
  std::vector<std::uint32_t> numbers = new_items(store);
  numbers.insert(numbers.end(), m_held.begin(), m_held.end());
  return numbers;
}

// Decides in order: no connection allows the change and notes it if the project is bound; an item
// made here or already held passes; otherwise the remembered answer or a new one decides, and the
// check-out must succeed. False tells the store not to make the change.
bool Check_out_guard::may_change(const kernel::qItem& item) {
  const std::uint32_t number = item.GetId().number;
  if (!m_project.connected()) {
    // offline, or the connection was lost: the change is taken back to the
    // database when going online
    if (m_store && binding_of(*m_store)) note_offline_change(*m_store, number);
    return true;
  }
  if (!m_known.contains(number) || m_held.contains(number)) return true;
  bool check_out = false;
  // A remembered answer may be yes or no, so the optional is tested for presence and its value is
  // read separately.
  if (const std::optional<bool> remembered = remembered_check_out(m_flags)) {
    check_out = *remembered;
  } else {
    const Answer answer = m_ask ? m_ask(item) : Answer{};
    // Turns the answer into the check_out decision and the new flags. The flags are stored before
    // the check-out is tried, so an answer for all items stands even if this item turns out to be
    // held by another login.
    m_flags = after_check_out_question(m_flags, answer.end, answer.apply_to_all, check_out);
  }
  if (!check_out) return false;
  if (!m_project.check_out(number)) {
    if (m_report) m_report(item.GetDisplayText() + ": " + m_project.error());
    return false;
  }
  // Remembering the item lets further changes to it pass without a question or a call to the
  // database, until released() or reset().
  m_held.insert(number);
  return true;
}
