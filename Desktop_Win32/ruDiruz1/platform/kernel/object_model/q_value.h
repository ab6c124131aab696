// Property values of store items: the seven kinds a type can declare.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kernel {

// Kinds of typed properties. The numbers are written to files: never renumber.
enum class Property_kind : std::uint8_t {
  empty = 0,
  i32 = 1,
  number = 2,
  string = 3,
  date = 4,
  binary = 5,
  item_ref = 6,
  collection = 7,
};

[[nodiscard]] std::string_view kind_name(Property_kind kind) noexcept;
// "i32", "number", ...; returns false for an unknown name.
[[nodiscard]] bool kind_from_name(std::string_view name, Property_kind& kind) noexcept;

// Identity of an item, stable across save and load. `origin` is the layer of the
// store that owns the item (0 the document, 1.. its base repositories in load order);
// `number` is unique inside that layer and never reused. {0, 0} is the null reference.
struct Item_id {
  std::uint32_t origin = 0;
  std::uint32_t number = 0;

  [[nodiscard]] constexpr bool is_null() const noexcept { return number == 0; }
  friend constexpr auto operator<=>(const Item_id&, const Item_id&) = default;
};

struct Item_id_hash {
  std::size_t operator()(const Item_id& id) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{id.origin} << 32) | id.number);
  }
};

// A date as days since 1899-12-30 with the time as the fraction.
struct q_date {
  double days = 0.0;
  friend constexpr auto operator<=>(const q_date&, const q_date&) = default;
};

struct q_binary {
  std::vector<std::uint8_t> bytes;
  friend auto operator<=>(const q_binary&, const q_binary&) = default;
};

// The ordered elements of a collection property.
struct q_elements {
  q_elements() = default;
  q_elements(std::vector<Item_id> elements) : ids(std::move(elements)) {}

  std::vector<Item_id> ids;
  // Edits the store gathers into one pass (qStore::hold_collection_edits),
  // made before the elements are read: removed elements are null ids in
  // place, elements put in wait in `arriving` with their final places.
  // Never both at once.
  std::size_t removed = 0;
  std::vector<std::pair<std::size_t, Item_id>> arriving;

  [[nodiscard]] bool unsettled() const noexcept { return removed != 0 || !arriving.empty(); }
  // Makes the gathered edits.
  void settle();
  friend bool operator==(const q_elements& a, const q_elements& b) { return a.ids == b.ids; }
  friend auto operator<=>(const q_elements& a, const q_elements& b) { return a.ids <=> b.ids; }
};

// One property value, 16 bytes: numbers, dates and references in place, a
// string of up to 14 bytes in place and a longer one in a block of its own, a
// binary or a collection in a block made when it is not empty.
class Property_value {
public:
  Property_value() noexcept = default;
  Property_value(std::int32_t v) noexcept : m_kind(Property_kind::i32) { put(v); }
  Property_value(double v) noexcept : m_kind(Property_kind::number) { put(v); }
  Property_value(std::string_view v) { set_text(v); }
  Property_value(const std::string& v) : Property_value(std::string_view(v)) {}
  Property_value(const char* v) : Property_value(std::string_view(v)) {}
  Property_value(q_date v) noexcept : m_kind(Property_kind::date) { put(v.days); }
  Property_value(q_binary v);
  Property_value(Item_id v) noexcept : m_kind(Property_kind::item_ref) { put(v); }
  Property_value(q_elements v);

  Property_value(const Property_value& other);
  // The value moved from is left empty.
  Property_value(Property_value&& other) noexcept
      : m_short(other.m_short), m_kind(std::exchange(other.m_kind, Property_kind::empty)) {
    std::memcpy(m_raw, other.m_raw, sizeof m_raw);
  }
  Property_value& operator=(const Property_value& other);
  Property_value& operator=(Property_value&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(m_raw, other.m_raw, sizeof m_raw);
      m_short = other.m_short;
      m_kind = std::exchange(other.m_kind, Property_kind::empty);
    }
    return *this;
  }
  ~Property_value() { release(); }

  [[nodiscard]] Property_kind kind() const noexcept { return m_kind; }
  [[nodiscard]] bool is_empty() const noexcept { return m_kind == Property_kind::empty; }

  [[nodiscard]] const std::int32_t* as_i32() const noexcept {
    return m_kind == Property_kind::i32 ? reinterpret_cast<const std::int32_t*>(m_raw) : nullptr;
  }
  [[nodiscard]] const double* as_number() const noexcept {
    return m_kind == Property_kind::number ? reinterpret_cast<const double*>(m_raw) : nullptr;
  }
  // The text of a string value; none for another kind.
  [[nodiscard]] std::optional<std::string_view> as_string() const noexcept {
    if (m_kind != Property_kind::string) return std::nullopt;
    return text();
  }
  [[nodiscard]] const q_date* as_date() const noexcept {
    return m_kind == Property_kind::date ? reinterpret_cast<const q_date*>(m_raw) : nullptr;
  }
  [[nodiscard]] const q_binary* as_binary() const noexcept;
  [[nodiscard]] const Item_id* as_item_ref() const noexcept {
    return m_kind == Property_kind::item_ref ? reinterpret_cast<const Item_id*>(m_raw) : nullptr;
  }
  [[nodiscard]] const q_elements* as_elements() const noexcept;
  // Makes the block of an empty collection when it has none yet.
  [[nodiscard]] q_elements* as_elements();

  friend bool operator==(const Property_value& a, const Property_value& b) noexcept;

private:
  friend class qStore;
  // The block as it is, edits gathered by the store not yet made (null when none).
  [[nodiscard]] q_elements* unsettled_elements() const noexcept {
    return m_kind == Property_kind::collection ? block<q_elements>() : nullptr;
  }
  // A string longer than short_text: its length, then its bytes.
  struct Text_block {
    std::size_t size;
    [[nodiscard]] const char* data() const noexcept { return reinterpret_cast<const char*>(this + 1); }
  };
  static constexpr std::uint8_t short_text = 14;
  static constexpr std::uint8_t long_text = 0xFF;

  template <class T>
  void put(const T& v) noexcept {
    static_assert(sizeof(T) <= 8 && std::is_trivially_copyable_v<T>);
    std::memcpy(m_raw, &v, sizeof v);
  }
  template <class T>
  [[nodiscard]] T* block() const noexcept {
    T* p;
    std::memcpy(&p, m_raw, sizeof p);
    return p;
  }
  [[nodiscard]] std::string_view text() const noexcept {
    if (m_short != long_text) return {reinterpret_cast<const char*>(m_raw), m_short};
    const Text_block* b = block<Text_block>();
    return {b->data(), b->size};
  }
  void set_text(std::string_view v);
  void copy_from(const Property_value& other);
  [[nodiscard]] bool owns_block() const noexcept {
    return m_kind == Property_kind::string ? m_short == long_text
                                           : m_kind == Property_kind::binary || m_kind == Property_kind::collection;
  }
  // Frees what the value holds; the fields are left for the caller to overwrite.
  void release() noexcept {
    if (owns_block()) release_block();
  }
  void release_block() noexcept;

  // Aligned for the double, the reference and the pointers it holds.
  alignas(8) unsigned char m_raw[short_text] = {};
  std::uint8_t m_short = 0;  // a string's length in place, or long_text
  Property_kind m_kind = Property_kind::empty;
};
static_assert(sizeof(Property_value) == 16);

// The value a property of `kind` has when nothing was set.
[[nodiscard]] Property_value default_value_of(Property_kind kind);

// Text form for messages and tests: 12, 1.5, "abc", date 45000.25, hex "00ff", @2:17, [@0:1 @0:2].
[[nodiscard]] std::string to_display_text(const Property_value& value);

// Case-insensitive (ASCII) comparison used for every store name.
[[nodiscard]] bool names_equal(std::string_view a, std::string_view b) noexcept;
[[nodiscard]] std::string fold_name(std::string_view name);

}  // namespace kernel
