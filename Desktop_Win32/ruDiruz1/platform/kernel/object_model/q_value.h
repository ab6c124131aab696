// Property values of store items: the seven kinds a type can declare.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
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
  std::vector<Item_id> ids;
  friend auto operator<=>(const q_elements&, const q_elements&) = default;
};

// One property value. The alternative order follows Property_kind.
class Property_value {
public:
  using Storage =
      std::variant<std::monostate, std::int32_t, double, std::string, q_date, q_binary, Item_id, q_elements>;

  Property_value() = default;
  Property_value(std::int32_t v) : m_value(v) {}
  Property_value(double v) : m_value(v) {}
  Property_value(std::string v) : m_value(std::move(v)) {}
  Property_value(const char* v) : m_value(std::string(v)) {}
  Property_value(q_date v) : m_value(v) {}
  Property_value(q_binary v) : m_value(std::move(v)) {}
  Property_value(Item_id v) : m_value(v) {}
  Property_value(q_elements v) : m_value(std::move(v)) {}

  [[nodiscard]] Property_kind kind() const noexcept { return static_cast<Property_kind>(m_value.index()); }
  [[nodiscard]] bool is_empty() const noexcept { return m_value.index() == 0; }

  [[nodiscard]] const std::int32_t* as_i32() const noexcept { return std::get_if<std::int32_t>(&m_value); }
  [[nodiscard]] const double* as_number() const noexcept { return std::get_if<double>(&m_value); }
  [[nodiscard]] const std::string* as_string() const noexcept { return std::get_if<std::string>(&m_value); }
  [[nodiscard]] const q_date* as_date() const noexcept { return std::get_if<q_date>(&m_value); }
  [[nodiscard]] const q_binary* as_binary() const noexcept { return std::get_if<q_binary>(&m_value); }
  [[nodiscard]] const Item_id* as_item_ref() const noexcept { return std::get_if<Item_id>(&m_value); }
  [[nodiscard]] const q_elements* as_elements() const noexcept { return std::get_if<q_elements>(&m_value); }
  [[nodiscard]] q_elements* as_elements() noexcept { return std::get_if<q_elements>(&m_value); }

  [[nodiscard]] const Storage& storage() const noexcept { return m_value; }
  // Makes the value one of kind T built in its place, without a temporary.
  template <class T, class... Args>
  void emplace(Args&&... args) {
    m_value.template emplace<T>(std::forward<Args>(args)...);
  }

  friend bool operator==(const Property_value&, const Property_value&) = default;

private:
  Storage m_value;
};

// The value a property of `kind` has when nothing was set.
[[nodiscard]] Property_value default_value_of(Property_kind kind);

// Text form for messages and tests: 12, 1.5, "abc", date 45000.25, hex "00ff", @2:17, [@0:1 @0:2].
[[nodiscard]] std::string to_display_text(const Property_value& value);

// Case-insensitive (ASCII) comparison used for every store name.
[[nodiscard]] bool names_equal(std::string_view a, std::string_view b) noexcept;
[[nodiscard]] std::string fold_name(std::string_view name);

}  // namespace kernel
