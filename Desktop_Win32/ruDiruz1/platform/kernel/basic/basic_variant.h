// Conversion between Basic values and the platform's variant, both ways.
//
//   Empty      <-> code 0            Null       <-> no memory, code 1 (and any null-flagged variant)
//   Boolean    <-> 9                 Integer    <-> 3 (19, 21, 23 read as integers; beyond 32 bits: 14)
//   Number     <-> 14                Currency   <-> 22
//   String     <-> 13                Date       <-> 15 (to the minute, 1900 to 5983)
//   TimeSpan   <-> 25 (minutes)      Binary     <-> 24
//   Object     <-> 12: the counted platform object behind it; Nothing is 12 without item
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/basic_value.h"
#include "platform/zoZE010/h_target.h"
#include "platform/zoZE010/variant.h"

// Makes the Basic object of a platform object handed over in an item reference.
class Basic_object_binder {
public:
  virtual ~Basic_object_binder() = default;
  // Null when the binder does not know the object.
  virtual basic_object_ref bind(h_target& target) = 0;
};

// A platform object no binder knew: it keeps its reference and goes back as itself.
class Basic_target_object final : public Basic_object {
public:
  explicit Basic_target_object(h_target& target) noexcept : m_target(&target) { h_target_add_ref(m_target); }
  ~Basic_target_object() override { h_target_release(m_target); }
  [[nodiscard]] std::string_view basic_type_name() const override { return "Object"; }
  [[nodiscard]] h_target* platform_target() const noexcept override { return m_target; }

private:
  h_target* m_target;
};

// A block of bytes (binary properties, memory variants): a collection of byte values.
class Basic_binary final : public Basic_object {
public:
  explicit Basic_binary(vq_memory bytes) noexcept : m_bytes(std::move(bytes)) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return "Binary"; }
  [[nodiscard]] bool is_collection() const override { return true; }
  [[nodiscard]] std::size_t count() const override { return m_bytes.size(); }
  [[nodiscard]] basic_value element(std::size_t index) const override;
  bool get_property(std::string_view name, basic_value& out) override;
  [[nodiscard]] const vq_memory& bytes() const noexcept { return m_bytes; }

private:
  vq_memory m_bytes;
};

// Raises basic_exeption (overflow) for a date or span the platform cannot hold,
// and (type mismatch) for an object with no platform object behind it.
[[nodiscard]] variant basic_to_variant(const basic_value& value);
// Raises basic_exeption (type mismatch) for a code no Basic value has.
[[nodiscard]] basic_value basic_from_variant(const variant& value, Basic_object_binder* binder = nullptr);
