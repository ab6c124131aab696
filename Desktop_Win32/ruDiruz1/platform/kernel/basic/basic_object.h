// How Basic reaches items, collections and script objects: the one interface
// the interpreter calls. Store items, cItem script objects and test objects
// all implement it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/basic/basic_value.h"

class h_target;

class Basic_object {
public:
  Basic_object() = default;
  Basic_object(const Basic_object&) = delete;
  Basic_object& operator=(const Basic_object&) = delete;
  virtual ~Basic_object() = default;

  // The name of the item's type; type methods of Basic modules are found by it.
  [[nodiscard]] virtual std::string_view basic_type_name() const = 0;

  // Property by name (case-insensitive). false: the object has no such property.
  virtual bool get_property(std::string_view name, basic_value& out);
  // false: no such property. A property that refuses the value raises basic_exeption.
  virtual bool set_property(std::string_view name, const basic_value& value);
  // Native method of the item's type. false: no such method.
  virtual bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result);

  // Objects whose properties sit at fixed places for their type, so that a read
  // is resolved once per compiled expression and type: a token of the type as
  // it is now (0: the object has no such places; a new token whenever the
  // type's properties change), the place of a property by name (-1: none), and
  // the read by place, which answers what get_property answers by name.
  [[nodiscard]] virtual std::uint64_t property_layout() const noexcept { return 0; }
  [[nodiscard]] virtual int property_place(std::string_view name) const { return -1; }
  virtual bool get_property_at(int place, basic_value& out) { return false; }
  // The read by place in one call while the layout is still `layout`: done,
  // other_layout (the place must be found again) or not_here (get_property_at
  // would answer false). Runs no Basic.
  enum class Place_read : std::uint8_t { done, other_layout, not_here };
  virtual Place_read read_property_at(std::uint64_t layout, int place, basic_value& out) {
    if (layout == 0 || property_layout() != layout) return Place_read::other_layout;
    return get_property_at(place, out) ? Place_read::done : Place_read::not_here;
  }

  // Collections: For Each and indexing with (n), counted from 1.
  [[nodiscard]] virtual bool is_collection() const { return false; }
  [[nodiscard]] virtual std::size_t count() const { return 0; }
  // Element at a 0-based position below count().
  [[nodiscard]] virtual basic_value element(std::size_t index) const;
  // Element by a key that is no number (coll!Name, coll("Name")). false: none.
  virtual bool element_by_key(std::string_view key, basic_value& out) const;

  // The counted platform object behind it (a store item, a script item), handed
  // out in item references; null when there is none.
  [[nodiscard]] virtual h_target* platform_target() const noexcept { return nullptr; }
};

// The same object: the same Basic object, or two faces of one platform object
// (an item read twice). Used by Is.
[[nodiscard]] bool basic_same_object(const basic_object_ref& a, const basic_object_ref& b) noexcept;

// Case-insensitive comparison of Basic names (ASCII letters).
[[nodiscard]] bool basic_names_equal(std::string_view a, std::string_view b) noexcept;
// Lower-case ASCII copy, the key of name tables.
[[nodiscard]] std::string basic_name_key(std::string_view name);

// Receives every property read that Basic evaluation makes.
class Read_recorder {
public:
  virtual ~Read_recorder() = default;
  virtual void record_read(const Basic_object& item, std::string_view property) = 0;
};

// A plain list of values, the result of Array(...).
class Basic_list final : public Basic_object {
public:
  explicit Basic_list(std::vector<basic_value> values) : m_values(std::move(values)) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return "Array"; }
  [[nodiscard]] bool is_collection() const override { return true; }
  [[nodiscard]] std::size_t count() const override { return m_values.size(); }
  [[nodiscard]] basic_value element(std::size_t index) const override;
  bool get_property(std::string_view name, basic_value& out) override;
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;

private:
  std::vector<basic_value> m_values;
};
