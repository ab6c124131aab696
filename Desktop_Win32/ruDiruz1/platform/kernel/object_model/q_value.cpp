/*
 * Implements a 16-byte tagged value: m_kind says how to read m_raw, which holds the data itself or
 * a pointer to an owned block. Copying duplicates the block, moving hands it over, and
 * release_block frees it by kind, so m_kind, m_short and the pointer must always agree. Reading or
 * copying a collection first settles the edits waiting in its block, so even const access may
 * write there. The free functions turn kinds and values into text and compare names with ASCII
 * case ignored.
 */
#include "platform/kernel/object_model/q_value.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <utility>

namespace kernel {

namespace {
// Indexed by the number of the Property_kind, so the order must follow the enum: entry 6, "ref",
// is item_ref.
constexpr std::array<std::string_view, 8> kind_names = {"empty", "i32",    "number", "string",
                                                        "date",  "binary", "ref",    "collection"};
}

std::string_view kind_name(Property_kind kind) noexcept {
  const auto n = static_cast<std::size_t>(kind);
  return n < kind_names.size() ? kind_names[n] : std::string_view("?");
}

bool kind_from_name(std::string_view name, Property_kind& kind) noexcept {
  // Starts at 1, so "empty" is refused like an unknown name; on failure `kind` keeps its old
  // value.
  for (std::size_t i = 1; i < kind_names.size(); ++i) {
    if (names_equal(name, kind_names[i])) {
      kind = static_cast<Property_kind>(i);
      return true;
    }
  }
  return false;
}

void q_elements::settle() {
  if (removed != 0) {
    // Drops every null id, not just `removed` of them, so a null id cannot be kept as an element
    // across a removal.
    std::erase(ids, Item_id{});
    removed = 0;
  }
  if (arriving.empty()) return;
  // The merge below takes arrivals from the highest final place down, so they must be in order
  // first.
  std::sort(arriving.begin(), arriving.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // from the back, in place: what lies before the first arrival stays
  std::size_t old = ids.size();
  ids.resize(old + arriving.size());
  std::size_t k = arriving.size();
  // With ids A B C and arrivals X at 1 and Y at 3, the size becomes 5: place 4 takes C, 3 takes Y,
  // 2 takes B, 1 takes X, giving A X B Y C. The loop ends when k is 0, so A is not touched. Places
  // must be distinct and below the new size, or `old` would run past the front.
  for (std::size_t place = ids.size(); k > 0 && place-- > 0;)
    ids[place] = arriving[k - 1].first == place ? arriving[--k].second : ids[--old];
  arriving.clear();
}

namespace {
// Shared by all values that have no block, so const readers get a valid pointer without an
// allocation.
const q_binary no_bytes;
const q_elements no_elements;
}  // namespace

Property_value::Property_value(q_binary v) : m_kind(Property_kind::binary) {
  // For empty bytes nothing is allocated: m_raw stays zero and block() reads it back as a null
  // pointer.
  if (!v.bytes.empty()) put(new q_binary(std::move(v)));
}

Property_value::Property_value(q_elements v) : m_kind(Property_kind::collection) {
  if (!v.ids.empty()) put(new q_elements(std::move(v)));
}

Property_value::Property_value(const Property_value& other) { copy_from(other); }

Property_value& Property_value::operator=(const Property_value& other) {
  if (this != &other) {
    // The copy may throw while allocating; this value is still unchanged then, and its old block
    // is freed only by the move.
    Property_value copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// Overwrites m_raw without freeing anything, so the value must not own a block when this is
// called.
void Property_value::set_text(std::string_view v) {
  m_kind = Property_kind::string;
  if (v.size() <= short_text) {
    if (!v.empty()) std::memcpy(m_raw, v.data(), v.size());
    m_short = static_cast<std::uint8_t>(v.size());
    return;
  }
  // One allocation holds the length and then the bytes: with an 8-byte size, a 20-byte text takes
  // 28. There is no terminating zero, so readers must use the size.
  void* memory = ::operator new(sizeof(Text_block) + v.size());
  auto* b = new (memory) Text_block{v.size()};
  std::memcpy(b + 1, v.data(), v.size());
  put(b);
  // A length in place is at most 14, so 0xFF cannot be mistaken for one.
  m_short = long_text;
}

void Property_value::copy_from(const Property_value& other) {
  switch (other.m_kind) {
    case Property_kind::string:
      set_text(other.text());
      return;
    case Property_kind::binary:
      m_kind = Property_kind::binary;
      // Without a source block m_raw stays zero, which already means an empty binary.
      if (auto* b = other.block<q_binary>()) put(new q_binary(*b));
      return;
    case Property_kind::collection:
      m_kind = Property_kind::collection;
      if (auto* e = other.block<q_elements>()) {
        // Settles the source itself, although it is const here, so a copy starts without waiting
        // edits.
        if (e->unsettled()) e->settle();
        put(new q_elements(*e));
      }
      return;
    default:
      // The remaining kinds own no block, so their bytes are the whole value.
      std::memcpy(m_raw, other.m_raw, sizeof m_raw);
      m_short = other.m_short;
      m_kind = other.m_kind;
  }
}

void Property_value::release_block() noexcept {
  switch (m_kind) {
    // Text_block came from a plain operator new and has no destructor to run, so it goes back the
    // same way, not through delete.
    case Property_kind::string:
      ::operator delete(block<Text_block>());
      break;
    case Property_kind::binary:
      delete block<q_binary>();
      break;
    case Property_kind::collection:
      delete block<q_elements>();
      break;
    default:
      break;
  }
}

const q_binary* Property_value::as_binary() const noexcept {
  if (m_kind != Property_kind::binary) return nullptr;
  const q_binary* b = block<q_binary>();
  return b ? b : &no_bytes;
}

// Gathered edits exist only while the store's writer holds the data lock
// alone, so a reader that settles them races with no one.
const q_elements* Property_value::as_elements() const noexcept {
  if (m_kind != Property_kind::collection) return nullptr;
  q_elements* e = block<q_elements>();
  if (e && e->unsettled()) e->settle();
  return e ? e : &no_elements;
}

q_elements* Property_value::as_elements() {
  if (m_kind != Property_kind::collection) return nullptr;
  q_elements* e = block<q_elements>();
  if (e && e->unsettled()) e->settle();
  // The caller may write to the result, so the shared no_elements cannot be given out here.
  if (!e) {
    e = new q_elements;
    put(e);
  }
  return e;
}

bool operator==(const Property_value& a, const Property_value& b) noexcept {
  // Kinds are compared first, so i32 1 differs from number 1.0, and the accessors below cannot
  // return null.
  if (a.m_kind != b.m_kind) return false;
  switch (a.m_kind) {
    case Property_kind::empty:
      return true;
    case Property_kind::i32:
      return *a.as_i32() == *b.as_i32();
    case Property_kind::number:
      return *a.as_number() == *b.as_number();
    case Property_kind::string:
      return a.text() == b.text();
    case Property_kind::date:
      return *a.as_date() == *b.as_date();
    case Property_kind::binary:
      return *a.as_binary() == *b.as_binary();
    case Property_kind::item_ref:
      return *a.as_item_ref() == *b.as_item_ref();
    case Property_kind::collection:
      return *a.as_elements() == *b.as_elements();
  }
  return false;
}

// The result carries the asked kind, so it is not is_empty(), except for `empty` or a number
// outside the enum.
Property_value default_value_of(Property_kind kind) {
  switch (kind) {
    case Property_kind::i32:
      return Property_value(std::int32_t{0});
    case Property_kind::number:
      return Property_value(0.0);
    case Property_kind::string:
      return Property_value(std::string());
    case Property_kind::date:
      return Property_value(q_date{});
    case Property_kind::binary:
      return Property_value(q_binary{});
    case Property_kind::item_ref:
      return Property_value(Item_id{});
    case Property_kind::collection:
      return Property_value(q_elements{});
    case Property_kind::empty:
      break;
  }
  return {};
}

namespace {
std::string ref_text(Item_id id) {
  if (id.is_null()) return "null";
  std::string s = "@";
  s += std::to_string(id.origin);
  s += ':';
  s += std::to_string(id.number);
  return s;
}
std::string number_text(double v) {
  char buf[40];
  // 17 significant digits tell any two doubles apart, at the price of 0.1 showing as
  // 0.10000000000000001. The longest result has 24 characters, so the buffer is large enough.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
}  // namespace

std::string to_display_text(const Property_value& value) {
  switch (value.kind()) {
    case Property_kind::empty:
      break;
    case Property_kind::i32:
      return std::to_string(*value.as_i32());
    case Property_kind::number:
      return number_text(*value.as_number());
    case Property_kind::string: {
      std::string s = "\"";
      s += *value.as_string();
      s += '"';
      return s;
    }
    case Property_kind::date:
      return "date " + number_text(value.as_date()->days);
    case Property_kind::binary: {
      static constexpr char hex_value[] = "0123456789abcdef";
      std::string s = "hex \"";
      for (auto byte : value.as_binary()->bytes) {
        // High half first: byte 10 gives "0a".
        s += hex_value[byte >> 4];
        s += hex_value[byte & 15];
      }
      return s + "\"";
    }
    case Property_kind::item_ref:
      return ref_text(*value.as_item_ref());
    case Property_kind::collection: {
      const auto& ids = value.as_elements()->ids;
      std::string s = "[";
      for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) s += ' ';
        s += ref_text(ids[i]);
      }
      return s + "]";
    }
  }
  return "empty";
}

namespace {
// Changes A to Z only and ignores the locale; bytes of non-ASCII letters compare as they are.
constexpr char lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool names_equal(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Folds with the same lower() as names_equal, so two names share a folded key exactly when
// names_equal holds.
std::string fold_name(std::string_view name) {
  std::string s(name);
  for (auto& c : s) c = lower(c);
  return s;
}

}  // namespace kernel
