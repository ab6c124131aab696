/*
 * Builds and answers byte messages about a store. Every message starts with its kind as a 4-byte
 * little-endian integer: 1 asks for or carries a dump, 2 carries one value, 3 carries key lists.
 * The send_ functions build messages, dispatch_store_message reads one and returns the answer, and
 * read_store_answer takes the kind and value out of one. Input that is too short or of an unknown
 * kind gets an empty answer from the dispatch.
 */
#include "shell/document/store_exchange.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/object_model/q_store.h"

namespace {

// Appends to one growing buffer. Counts not known in advance are reserved with placeholder and set
// later with fill; offsets are kept instead of pointers because growth can move the bytes.
class Writer {
public:
  void put(std::int32_t v) {
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + 4);
    fill(at, v);
  }
  void put_key(std::int64_t key) {
    // Low half first, matching get_key: key 0x0000000200000005 is written as 5, then 2.
    put(static_cast<std::int32_t>(key & 0xFFFFFFFF));
    put(static_cast<std::int32_t>(key >> 32));
  }
  std::size_t placeholder() {
    const std::size_t at = m_bytes.size();
    put(0);
    return at;
  }
  // Overwrites four bytes that must already exist at `at`; 0x01020304 is stored as 04 03 02 01.
  void fill(std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) m_bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
  }
  void put_string(std::string_view s) {
    put(static_cast<std::int32_t>(s.size()));
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
  }
  void put_value(const kernel::Property_value& v) {
    // The kind goes first so that a reader knows what follows: 4 bytes for an integer, 8 for a
    // number or date, a length and bytes for strings and binaries. A value that matches none of
    // these is its kind alone.
    put(static_cast<std::int32_t>(v.kind()));
    const auto put_double = [this](double d) {
      std::uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      put_key(static_cast<std::int64_t>(bits));
    };
    if (const auto* i = v.as_i32()) {
      put(*i);
    } else if (const auto* d = v.as_number()) {
      put_double(*d);
    } else if (const auto* date = v.as_date()) {
      put_double(date->days);
    } else if (const auto s = v.as_string()) {
      put_string(*s);
    } else if (const auto* b = v.as_binary()) {
      put(static_cast<std::int32_t>(b->bytes.size()));
      m_bytes.insert(m_bytes.end(), b->bytes.begin(), b->bytes.end());
    }
  }
  [[nodiscard]] std::size_t size() const { return m_bytes.size(); }
  std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
  std::vector<std::uint8_t> m_bytes;
};

class Reader {
public:
  Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::optional<std::int32_t> get() {
    // The position moves by 4 only after this check, so it never passes the size and the
    // subtraction cannot wrap. Null data reads as the end.
    if (!m_data || m_size - m_pos < 4 || m_pos > m_size) return std::nullopt;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(m_data[m_pos + static_cast<std::size_t>(i)]) << (8 * i);
    m_pos += 4;
    return static_cast<std::int32_t>(u);
  }
  std::optional<std::int64_t> get_key() {
    // The two reads run left to right, so the low half is taken first. The unsigned cast below
    // keeps a low half with its top bit set from spilling ones into the high half.
    auto lo = get(), hi = get();
    if (!lo || !hi) return std::nullopt;
    return (static_cast<std::int64_t>(*hi) << 32) | static_cast<std::uint32_t>(*lo);
  }
  [[nodiscard]] std::size_t remaining() const { return m_size - m_pos; }

private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

kernel::Item_id id_of(std::int64_t key) {
  return {static_cast<std::uint32_t>(static_cast<std::uint64_t>(key) >> 32), static_cast<std::uint32_t>(key)};
}

// A key list of a request: count, then the keys (and values when `with_values`).
std::optional<Store_key_map> read_keys(Reader& in, bool with_values) {
  auto count = in.get();
  // Bounds the count before the loop by the 8 bytes each key needs. With 20 bytes left, 3 is
  // refused at once; 2 passes, but with values it needs 24 bytes and fails at the second value.
  if (!count || *count < 0 || static_cast<std::size_t>(*count) > in.remaining() / 8) return std::nullopt;
  Store_key_map keys;
  for (std::int32_t i = 0; i < *count; ++i) {
    auto key = in.get_key();
    if (!key) return std::nullopt;
    std::uint32_t value = 0;
    if (with_values) {
      auto v = in.get();
      if (!v) return std::nullopt;
      value = static_cast<std::uint32_t>(*v);
    }
    // A repeated key keeps its last value and is held once, so the map can be smaller than the
    // count that was read.
    keys[*key] = value;
  }
  return keys;
}

}  // namespace

std::vector<std::uint8_t> send_ping_message() {
  Writer w;
  w.put(1);
  return w.take();
}

std::vector<std::uint8_t> send_value_message(std::int32_t value) {
  Writer w;
  w.put(2);
  w.put(value);
  return w.take();
}

std::vector<std::uint8_t> send_key_sets_message(const kernel::qStore& store, const Store_key_map& first,
                                                const Store_key_map& second) {
  Writer w;
  w.put(3);
  w.put(static_cast<std::int32_t>(first.size()));
  for (const auto& [key, value] : first) w.put_key(key);
  // Keys with a nonzero value from either map, the second winning. First {5:0, 7:1} and second
  // {7:3} send the plain keys 5 and 7, then the single pair 7:3.
  Store_key_map valued;
  for (const auto* map : {&first, &second})
    for (const auto& [key, value] : *map)
      if (value != 0) valued[key] = value;
  w.put(static_cast<std::int32_t>(valued.size()));
  for (const auto& [key, value] : valued) {
    (void)store.find_item(id_of(key));
    w.put_key(key);
    w.put(static_cast<std::int32_t>(value));
  }
  // The dispatch reads this list as its third and gives no answer without it, so the zero count
  // must be sent.
  w.put(0);  // the fourth, empty list
  return w.take();
}

std::vector<std::uint8_t> store_dump(const kernel::qStore& store) {
  Writer w;
  w.put(1);
  const std::size_t type_count = w.placeholder();
  std::int32_t types = 0;
  for (const kernel::qType* type : store.resources().types()) {
    ++types;
    w.put_string(type->GetName());
    // Filled in after the loop, because null items are skipped and the collection's own count
    // could be too high. The block size covers only the values, starting after the property count.
    const std::size_t item_count = w.placeholder();
    const std::size_t block_size = w.placeholder();
    w.put(static_cast<std::int32_t>(type->property_count()));
    const std::size_t block_start = w.size();
    std::int32_t items = 0;
    const kernel::qCollection* all = type->GetQAllItemCollection();
    for (std::int32_t i = 0; all && i < all->GetItemsNo(); ++i) {
      const kernel::qItem* item = all->GetItemAtPos(i);
      if (!item) continue;
      ++items;
      // Complex members put no value, although the property count written above includes them.
      for (std::size_t p = 0; p < type->property_count(); ++p)
        if (!type->IsComplexMember(p)) w.put_value(item->raw_property(p));
    }
    w.fill(item_count, items);
    w.fill(block_size, static_cast<std::int32_t>(w.size() - block_start));
  }
  w.fill(type_count, types);
  return w.take();
}

std::vector<std::uint8_t> dispatch_store_message(const kernel::qStore& store, const std::uint8_t* data,
                                                 std::size_t size) {
  Reader in(data, size);
  auto kind = in.get();
  if (!kind) return {};
  switch (*kind) {
    case 1:
      return store_dump(store);
    case 2:
      (void)in.get();
      return {};
    case 3: {
      auto plain = read_keys(in, false);
      // Each list starts where the one before it ended, so a failed read stops the chain and
      // leaves `last` empty.
      auto valued = plain ? read_keys(in, true) : std::nullopt;
      auto last = valued ? read_keys(in, false) : std::nullopt;
      if (!last) return {};
      Writer w;
      w.put(3);
      w.put(static_cast<std::int32_t>(plain->size()));
      for (const auto& [key, value] : *plain) {
        w.put_key(key);
        // Tells the sender which plain keys came without a value: plain {5, 7} and valued {7}
        // answer 5 with 1 and 7 with 0.
        w.put(valued->contains(key) ? 0 : 1);
      }
      const std::size_t last_count = w.placeholder();
      for (const auto* map : {&*plain, &*valued})
        for (const auto& [key, value] : *map) (void)store.find_item(id_of(key));
      // Only the size of the last list goes back, not its keys.
      w.fill(last_count, static_cast<std::int32_t>(last->size()));
      return w.take();
    }
    default:
      return {};
  }
}

// Returns the kind, or -1 when the bytes end too early. `value` is written only for kind 2 and may
// be null.
int read_store_answer(const std::uint8_t* data, std::size_t size, std::int32_t* value) {
  Reader in(data, size);
  auto kind = in.get();
  if (!kind) return -1;
  if (*kind == 2) {
    auto v = in.get();
    if (!v) return -1;
    if (value) *value = *v;
  }
  return *kind;
}
