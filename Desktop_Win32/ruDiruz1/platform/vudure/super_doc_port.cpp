/*
 * Holds a path of item ids and a zoom for one store, resolves the ids to live items on demand, and
 * converts the state to and from bytes. Ids are looked up at each call instead of keeping item
 * pointers, so deleted items drop out by themselves. Writer and reader must agree on the field
 * order: version, count, ids, zoom.
 */
#include "platform/vudure/super_doc_port.h"

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"

namespace {

// Lowest byte first on any machine: 0x01020304 is written as 04 03 02 01.
void put(std::vector<std::uint8_t>& out, std::uint32_t bits) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

bool get(const std::vector<std::uint8_t>& in, std::size_t& at, std::uint32_t& bits) {
  // Testing the position first keeps the unsigned subtraction from wrapping. On failure neither
  // output changes.
  if (at > in.size() || in.size() - at < 4) return false;
  bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
  at += 4;
  return true;
}

}  // namespace

CSuperDocPort::CSuperDocPort(kernel::qStore* store) noexcept : m_store(store), m_stamp(store ? store->stamp() : 0) {}

void CSuperDocPort::SetStore(kernel::qStore* store) noexcept {
  const std::uint64_t stamp = store ? store->stamp() : 0;
  // The stamp, not the pointer, tells whether the store is the same one; the ids of the path are
  // kept only while it matches. The zoom stays either way.
  if (stamp != m_stamp) m_state.root_path.clear();
  m_store = store;
  m_stamp = stamp;
}

kernel::qItem* CSuperDocPort::GetRootItem() const {
  if (!m_store || m_state.root_path.empty()) return nullptr;
  kernel::qItem* item = m_store->find_item(m_state.root_path.back());
  return item && !item->is_deleted() ? item : nullptr;
}

std::string CSuperDocPort::GetPath(std::string_view prefix, bool with_root, std::string_view separator) const {
  std::string text(prefix);
  // The root is the last path entry. For A, B, C with separator "/", leaving it out gives "A/B"
  // after the prefix.
  const std::size_t n = m_state.root_path.size() - (with_root || m_state.root_path.empty() ? 0 : 1);
  bool first = true;
  for (std::size_t i = 0; i < n && m_store; ++i) {
    const kernel::qItem* item = m_store->find_item(m_state.root_path[i]);
    if (!item || item->is_deleted()) continue;
    if (!first) text += separator;
    text += item->GetDisplayText();
    first = false;
  }
  return text;
}

void CSuperDocPort::Serialize(std::vector<std::uint8_t>& out) const { AppendSuperPortState(out, m_state); }

// Takes 12 bytes plus 8 per path entry, so a path of two takes 28.
void AppendSuperPortState(std::vector<std::uint8_t>& out, const Super_port_state& state) {
  put(out, static_cast<std::uint32_t>(Super_port_state::version));
  put(out, static_cast<std::uint32_t>(state.root_path.size()));
  for (const kernel::Item_id& id : state.root_path) {
    put(out, id.origin);
    put(out, id.number);
  }
  put(out, static_cast<std::uint32_t>(state.zoom));
}

bool ReadSuperPortState(const std::vector<std::uint8_t>& in, std::size_t& offset, Super_port_state& state) {
  std::size_t at = offset;
  std::uint32_t version = 0, count = 0, zoom = 0;
  if (!get(in, at, version) || static_cast<std::int32_t>(version) != Super_port_state::version) return false;
  if (!get(in, at, count) || count > static_cast<std::uint32_t>(Super_port_state::max_path)) return false;
  Super_port_state read;
  for (std::uint32_t i = 0; i < count; ++i) {
    kernel::Item_id id;
    if (!get(in, at, id.origin) || !get(in, at, id.number) || id.is_null()) return false;
    read.root_path.push_back(id);
  }
  if (!get(in, at, zoom)) return false;
  read.zoom = static_cast<std::int32_t>(zoom);
  // State and offset are written only after every field was read, so a failed read leaves the
  // caller's values as they were.
  state = std::move(read);
  offset = at;
  return true;
}
