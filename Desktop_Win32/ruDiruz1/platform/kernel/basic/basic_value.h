// basic_value: a value in the Basic virtual machine's registers and variables.
// It carries the same type codes as the platform's variant (see variant_type_code).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

class Basic_object;
using basic_object_ref = std::shared_ptr<Basic_object>;

enum class value_kind : std::uint8_t {
  empty,  // never assigned
  null,   // no value
  boolean,
  integer,   // 64-bit
  number,    // double
  currency,  // double, formatted as currency
  string,
  date,    // days since 1899-12-30, time as the fraction
  span,    // days
  object,  // an item, collection or script object; null pointer is Nothing
};

// Type codes of the platform's variant (bits 16 to 20 of its type word).
namespace variant_code {
inline constexpr int empty = 0;
inline constexpr int null = 1;
inline constexpr int integer = 3;
inline constexpr int boolean = 9;
inline constexpr int string = 13;
inline constexpr int number = 14;
inline constexpr int date = 15;
inline constexpr int object = 19;
inline constexpr int integer64 = 21;
inline constexpr int currency = 22;
inline constexpr int span = 25;
}  // namespace variant_code

class basic_value {
public:
  basic_value() noexcept {}
  basic_value(const basic_value& other) : m_kind(other.m_kind), m_i(other.m_i), m_d(other.m_d) {
    if (has_payload()) copy_payload(other);
  }
  basic_value(basic_value&& other) noexcept : m_kind(other.m_kind), m_i(other.m_i), m_d(other.m_d) {
    if (has_payload()) move_payload(other);
  }
  basic_value& operator=(const basic_value& other) {
    if (this != &other) {
      basic_value copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  basic_value& operator=(basic_value&& other) noexcept {
    if (this != &other) {
      drop();
      new (this) basic_value(std::move(other));
    }
    return *this;
  }
  ~basic_value() { drop(); }
  // Back to Empty, releasing a string or object: as a new value.
  void clear() noexcept {
    drop();
    m_i = 0;
    m_d = 0.0;
  }
  // A number, currency, date or span in place (what from_number and its kin make).
  void set_plain(value_kind kind, double d) noexcept {
    drop();
    m_kind = kind;
    m_i = 0;
    m_d = d;
  }

  static basic_value null() noexcept {
    basic_value v;
    v.m_kind = value_kind::null;
    return v;
  }
  static basic_value from_bool(bool b) noexcept {
    basic_value v;
    v.m_kind = value_kind::boolean;
    v.m_i = b;
    return v;
  }
  static basic_value from_int(std::int64_t i) noexcept {
    basic_value v;
    v.m_kind = value_kind::integer;
    v.m_i = i;
    return v;
  }
  static basic_value from_number(double d) noexcept {
    basic_value v;
    v.m_kind = value_kind::number;
    v.m_d = d;
    return v;
  }
  static basic_value from_currency(double d) noexcept {
    basic_value v;
    v.m_kind = value_kind::currency;
    v.m_d = d;
    return v;
  }
  static basic_value from_date(double days) noexcept {
    basic_value v;
    v.m_kind = value_kind::date;
    v.m_d = days;
    return v;
  }
  static basic_value from_span(double days) noexcept {
    basic_value v;
    v.m_kind = value_kind::span;
    v.m_d = days;
    return v;
  }
  static basic_value from_string(std::string s) {
    basic_value v;
    new (&v.m_s) std::string(std::move(s));
    v.m_kind = value_kind::string;
    return v;
  }
  static basic_value from_object(basic_object_ref o) noexcept {
    basic_value v;
    new (&v.m_o) basic_object_ref(std::move(o));
    v.m_kind = value_kind::object;
    return v;
  }
  static basic_value nothing() noexcept { return from_object(nullptr); }

  [[nodiscard]] value_kind kind() const noexcept { return m_kind; }
  [[nodiscard]] bool is_empty() const noexcept { return m_kind == value_kind::empty; }
  [[nodiscard]] bool is_null() const noexcept { return m_kind == value_kind::null; }
  [[nodiscard]] bool is_object() const noexcept { return m_kind == value_kind::object; }
  [[nodiscard]] bool is_string() const noexcept { return m_kind == value_kind::string; }
  [[nodiscard]] bool is_numeric() const noexcept {
    return m_kind == value_kind::integer || m_kind == value_kind::number || m_kind == value_kind::currency ||
           m_kind == value_kind::boolean;
  }
  // The variant type code of this value.
  [[nodiscard]] int variant_type_code() const noexcept;
  // "Empty", "Integer", "String", or the object's type name.
  [[nodiscard]] std::string type_name() const;

  // Raw access; only for the matching kind (others answer 0, "" or null).
  [[nodiscard]] std::int64_t raw_int() const noexcept { return m_i; }
  [[nodiscard]] double raw_double() const noexcept { return m_d; }
  [[nodiscard]] const std::string& raw_string() const noexcept {
    return m_kind == value_kind::string ? m_s : no_string();
  }
  [[nodiscard]] const basic_object_ref& object() const noexcept {
    return m_kind == value_kind::object ? m_o : no_object();
  }

  // Conversions; each raises basic_exeption (type mismatch) when the value has none.
  [[nodiscard]] bool to_bool() const;
  [[nodiscard]] std::int64_t to_int() const;   // rounds half to even, like CLng
  [[nodiscard]] std::int32_t to_long() const;  // to_int held to 32 bits, else overflow
  [[nodiscard]] double to_double() const;
  [[nodiscard]] double to_date() const;
  // The text of the value in the current platform formats.
  [[nodiscard]] std::string to_string() const;
  // Nothing gives a null reference; other non-objects raise a type mismatch.
  [[nodiscard]] basic_object_ref to_object() const;

  // Same kind and value; objects by identity. Used by tests and the debugger.
  friend bool operator==(const basic_value& a, const basic_value& b) noexcept;

private:
  static const std::string& no_string() noexcept;
  static const basic_object_ref& no_object() noexcept;
  [[nodiscard]] bool has_payload() const noexcept {
    return m_kind == value_kind::string || m_kind == value_kind::object;
  }
  // The string or object part, out of line: numbers never need it.
  void copy_payload(const basic_value& other);
  void move_payload(basic_value& other) noexcept;
  void drop_payload() noexcept;
  void drop() noexcept {
    if (has_payload()) drop_payload();
    m_kind = value_kind::empty;
  }

  value_kind m_kind = value_kind::empty;
  std::int64_t m_i = 0;
  double m_d = 0.0;
  // Alive for strings and objects only: numbers copy and end without touching them.
  union {
    std::string m_s;
    basic_object_ref m_o;
  };
  // To 64 bytes: the interpreter's stack counts its values by a shift.
  [[maybe_unused]] std::uint64_t m_unused = 0;
};

// Date arithmetic helpers (days since 1899-12-30).
[[nodiscard]] double basic_date_serial(int year, int month, int day) noexcept;
void basic_date_parts(double days, int& year, int& month, int& day, int& hour, int& minute, int& second) noexcept;
// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]" or "HH:MM[:SS]"; false when it is none of these.
[[nodiscard]] bool basic_parse_date(std::string_view text, double& days) noexcept;
// Reads a decimal or real text in the current number format ('.' always accepted).
[[nodiscard]] bool basic_parse_number(std::string_view text, double& value, bool& integral) noexcept;
