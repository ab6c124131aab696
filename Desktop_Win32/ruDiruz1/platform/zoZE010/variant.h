// variant: the value of the Basic language and of typed properties.
//
// A variant either has no memory (it then reads as type 1, no value) or has a
// type word: the type code in bits 16 to 20 (code * 0x10000) and flag bits
// above them. Flag 0x10000000 marks a null value (the null date is a date
// variant with it); a flagged variant compares as neither equal nor different.
//
// Type codes:
//   0, 1        no value
//   3, 19, 21   32-bit integer kinds
//   9           boolean (a 32-bit word, non-zero is true)
//   12          item reference: a counted reference to an h_target
//   13          string (vq_string)
//   14, 22      number (vq_number)
//   15          date (vq_date)
//   23          integer by reference (a pointer to a 32-bit integer)
//   24          memory block (vq_memory)
//   25          time span (date_time_span)
// A variant of a number code may also hold no number (after Reset with that
// type word); reading it raises variant error 50.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <variant>

#include "platform/zoZE010/date_time_span.h"
#include "platform/zoZE010/vq_date.h"
#include "platform/zoZE010/vq_memory.h"
#include "platform/zoZE010/vq_number.h"
#include "platform/zoZE010/vq_string.h"

class h_target;

// Reference counting of item references; defined with h_target.
void h_target_add_ref(h_target* target) noexcept;
void h_target_release(h_target* target) noexcept;

// The error of the value type, carrying its code.
class variant_error : public std::runtime_error {
public:
  static constexpr int type_mismatch = 50;
  static constexpr int division_by_zero = 11;

  explicit variant_error(int code);
  int code() const noexcept { return m_nCode; }

private:
  int m_nCode;
};

class variant {
public:
  enum : unsigned {
    vt_empty = 0,
    vt_null = 1,
    vt_long = 3,
    vt_bool = 9,
    vt_item = 12,
    vt_string = 13,
    vt_number = 14,
    vt_date = 15,
    vt_long_19 = 19,
    vt_long_21 = 21,
    vt_number_22 = 22,
    vt_long_ref = 23,
    vt_memory = 24,
    vt_span = 25,
  };
  static constexpr std::uint32_t type_shift = 16;
  static constexpr std::uint32_t type_mask = 0x001F0000u;
  static constexpr std::uint32_t null_flag = 0x10000000u;
  static constexpr std::uint32_t flag_mask = 0xFFE00000u;
  static constexpr std::uint32_t type_word(unsigned code) noexcept {
    return (static_cast<std::uint32_t>(code) << type_shift) & type_mask;
  }

  variant() noexcept = default;                   // no memory
  variant(int value) noexcept;                    // code 3
  variant(long value) noexcept;                   // code 3, narrowed to 32 bits
  variant(bool value) noexcept;                   // code 9
  variant(double value) noexcept;                 // code 14
  variant(const vq_number& value) noexcept;       // code 14
  variant(const vq_string& value) noexcept;       // code 13
  variant(const char* text);                      // code 13
  variant(const vq_date& value) noexcept;         // code 15; a null date gets the null flag
  variant(const vq_memory& value) noexcept;       // code 24
  variant(const date_time_span& value) noexcept;  // code 25

  // Integer of code 3, 19 or 21.
  static variant from_long(long value, unsigned code = vt_long);
  // Number of code 14 or 22.
  static variant from_number(const vq_number& value, unsigned code = vt_number);
  // Integer by reference (code 23); the pointed-to integer must outlive the value.
  static variant long_ref(std::int32_t* target) noexcept;
  // Item reference (code 12); takes a reference on target (null gives code 12 without item).
  static variant item(h_target* target) noexcept;
  // The null date: code 15 with the null flag.
  static variant empty_date() noexcept;

  variant(const variant& other) noexcept;
  variant(variant&& other) noexcept;
  variant& operator=(const variant& other) noexcept;
  variant& operator=(variant&& other) noexcept;
  ~variant();

  bool HasMemory() const noexcept { return m_bHasMemory; }
  // The type word; 0x10000 (code 1) without memory.
  std::uint32_t GetTypeWord() const noexcept { return m_bHasMemory ? m_nWord : type_word(vt_null); }
  unsigned GetTypeCode() const noexcept { return (GetTypeWord() & type_mask) >> type_shift; }
  bool IsFlagOn(std::uint32_t flag) const noexcept { return m_bHasMemory && (m_nWord & flag) != 0; }
  // Sets or clears flag bits (bits 21 to 31); gives the variant memory if needed.
  void SetFlag(std::uint32_t flag, bool on) noexcept;
  // True for codes 0 and 1 and a variant without memory.
  bool IsEmpty() const noexcept;

  // Drops the payload and sets the type word. With keep_memory 0 the variant
  // is left without memory instead.
  void Reset(std::uint32_t word = 0x10000u, int keep_memory = 1) noexcept;
  // Leaves the variant without memory.
  void FreeMem() noexcept;

  // Raises variant_error with the code.
  [[noreturn]] static void _Throw(int code);
  [[noreturn]] static void Throw(int code) { _Throw(code); }

  // Payloads; null when the variant holds none of that kind.
  const vq_string* GetString() const noexcept;
  const vq_number* GetNumber() const noexcept;
  const vq_date* GetDate() const noexcept;
  const vq_memory* GetMemory() const noexcept;
  const date_time_span* GetSpan() const noexcept;
  std::int32_t* GetLongRef() const noexcept;
  h_target* GetItem() const noexcept;
  // The 32-bit word of codes 3, 19, 21 and 9; 0 for the others.
  std::int32_t GetLongPayload() const noexcept;

  // Conversions by the platform's rules. to_long never raises: 0 for a null
  // value and codes outside 3..25; the word for 3, 9, 19, 21; atoi of the text
  // for 13; the number's long for 14, 22; the pointed-to integer for 23 (0 when
  // null or not 4-byte aligned); the minutes for 25; 0 otherwise.
  long to_long() const noexcept;
  // The others raise variant error 50 for a value they cannot convert; no
  // value converts to 0, false, the empty text and the null date.
  double to_double() const;
  vq_number to_number() const;
  bool to_bool() const;
  // Text honouring the current number and date formats: numbers as
  // vq_number::GetString, dates by the current date pattern (null: empty),
  // booleans "True"/"False", spans as date_time_span::GetText.
  vq_string to_string() const;
  vq_date to_date() const;
  // The value converted to code 3, 9, 13, 14, 15 or 25 (text is read by the
  // current formats); other codes raise variant error 50.
  variant converted_to(unsigned code) const;

  // Text by a format: numbers and integers through vq_number's formats, dates
  // through the date patterns, other values as to_string.
  vq_string get_formatted_variant(const vq_string& format) const;

private:
  struct long_ref_payload {
    std::int32_t* target;
  };
  struct item_payload {
    h_target* target;
  };
  using payload = std::variant<std::monostate, std::int32_t, vq_string, vq_number, vq_date, long_ref_payload, vq_memory,
                               date_time_span, item_payload>;

  void set(unsigned code, payload value) noexcept;
  void release_item() noexcept;
  void add_ref_item() const noexcept;

  std::uint32_t m_nWord = 0;
  bool m_bHasMemory = false;
  payload m_payload;
};

// Text of a value as the platform writes it into lists and keys.
vq_string Var2String(const variant& value);
