// vq_number: the platform's real number with its process-wide text formats.
#pragma once

#include <cstdint>
#include <string>

#include "platform/zoZE010/vq_string.h"

// Separators, group size and fraction digits of one kind of number text.
// A locale's grouping text ("3;0") cut at its first non-digit; below 1 gives 3.
[[nodiscard]] int group_digits_from_locale(const std::string& grouping);

struct vq_number_format_chars {
  char thousands = ',';
  char decimal = '.';
  int grouping = 3;
  int digits = 2;
};

// Snapshot of the process-wide number formats.
struct vq_number_formats {
  vq_number_format_chars number;
  vq_number_format_chars currency;
  vq_string currency_symbol;
  // Placement of the currency symbol: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
  int currency_placement = 3;
  int format_mode = -1;
  // Built by vq_number::PrepareDefaultFormatStr.
  vq_string default_format;
  vq_string default_number_format;
  vq_string default_currency_format;
};

class vq_number {
public:
  constexpr vq_number() noexcept = default;
  constexpr explicit vq_number(int value) noexcept : m_dValue(value) {}
  constexpr explicit vq_number(long value) noexcept : m_dValue(static_cast<double>(value)) {}
  constexpr explicit vq_number(double value) noexcept : m_dValue(value) {}

  double GetDouble() const noexcept { return m_dValue; }
  // Truncated toward zero and held inside the 32-bit range (NaN gives 0).
  long GetLong() const noexcept;

  // Reads a number written with the current decimal and thousands separators
  // ('.' is also taken as the decimal point when neither separator is '.').
  // Surrounding blanks are allowed; false leaves out unchanged.
  static bool Parse(const vq_string& text, vq_number& out);

  // Plain text: up to 15 significant digits, the current decimal separator,
  // no grouping.
  vq_string GetString() const;

  // Text by a format: '0' a digit always written, '#' a digit written when
  // significant, '.' the decimal separator, ',' in the integer part turns on
  // grouping, '%' scales by 100, "..." and \c are copied as they stand, other
  // characters too; "positive;negative" gives negative numbers their own
  // section. An empty format gives the plain text. currency selects the
  // currency separators instead of the number separators.
  vq_string GetFormattedNumber(const vq_string& format, bool currency = false) const;
  vq_string GetFormattedNumber(const vq_string& format, const vq_number_formats& formats, bool currency = false) const;
  // The currency text: currency digits, grouping and the currency symbol.
  vq_string GetFormattedCurrency() const;

  // Process-wide formats, set at start-up from the Windows locale.
  static void SetNumberFormatChars(char thousands, char decimal, int grouping, int digits);
  static void SetCurrencyFormatChars(char thousands, char decimal, int grouping, int digits);
  static void SetCurrencySymbol(const vq_string& symbol);
  static void SetCurrencyPlacement(int placement);
  static void SetFormatMode(int mode);
  static int GetFormatMode();
  // Builds the default, number and currency format strings from the current
  // separators and digits.
  static void PrepareDefaultFormatStr();
  static vq_number_formats get_number_formats();
  // Back to the built-in formats ('.' decimal, ',' thousands, 3, 2, no symbol).
  static void ResetFormats();

  vq_number operator-() const noexcept { return vq_number(-m_dValue); }
  friend vq_number operator+(vq_number a, vq_number b) noexcept { return vq_number(a.m_dValue + b.m_dValue); }
  friend vq_number operator-(vq_number a, vq_number b) noexcept { return vq_number(a.m_dValue - b.m_dValue); }
  friend vq_number operator*(vq_number a, vq_number b) noexcept { return vq_number(a.m_dValue * b.m_dValue); }
  // Division by zero raises variant_error with code variant_error::division_by_zero.
  friend vq_number operator/(vq_number a, vq_number b);
  vq_number& operator+=(vq_number b) noexcept { return *this = *this + b; }
  vq_number& operator-=(vq_number b) noexcept { return *this = *this - b; }
  vq_number& operator*=(vq_number b) noexcept { return *this = *this * b; }
  vq_number& operator/=(vq_number b) { return *this = *this / b; }

  friend bool operator==(vq_number a, vq_number b) noexcept { return a.m_dValue == b.m_dValue; }
  friend bool operator!=(vq_number a, vq_number b) noexcept { return a.m_dValue != b.m_dValue; }
  friend bool operator<(vq_number a, vq_number b) noexcept { return a.m_dValue < b.m_dValue; }
  friend bool operator<=(vq_number a, vq_number b) noexcept { return a.m_dValue <= b.m_dValue; }
  friend bool operator>(vq_number a, vq_number b) noexcept { return a.m_dValue > b.m_dValue; }
  friend bool operator>=(vq_number a, vq_number b) noexcept { return a.m_dValue >= b.m_dValue; }

private:
  double m_dValue = 0.0;
};
