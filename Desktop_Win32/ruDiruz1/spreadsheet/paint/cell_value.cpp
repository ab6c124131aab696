/*
 * Converts typed cell values to whole numbers and text, and tells blank and numeric cells apart. A
 * null flag overrides whatever kind the value has.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "spreadsheet/paint/sheet_cell_source.h"

std::int64_t whole_number(const Cell_value& v) noexcept {
  if (v.is_null) return 0;
  switch (v.kind) {
    case Cell_value::Kind::integer:
    case Cell_value::Kind::boolean:
    case Cell_value::Kind::item_reference:
    case Cell_value::Kind::span:
      return v.integer;
    case Cell_value::Kind::string:
      // Parsing stops at the first character that does not fit: "12abc" gives 12 and "abc" gives
      // 0.
      return std::atoi(v.text.c_str());
    case Cell_value::Kind::number:
      // The limit lies just below 2^63, since casting a double outside the integer's range is
      // undefined. Fractions are cut towards zero, so -2.7 gives -2.
      if (!std::isfinite(v.number) || std::fabs(v.number) > 9.2e18) return 0;
      return static_cast<std::int64_t>(v.number);
    default:
      return 0;
  }
}

bool cell_value_is_blank(const Cell_value* v) noexcept {
  if (!v || v->is_null || v->kind == Cell_value::Kind::empty) return true;
  // Text made only of spaces does not count as blank.
  return v->kind == Cell_value::Kind::string && v->text.empty();
}

bool is_numeric_kind(const Cell_value& v) noexcept {
  return !v.is_null && (v.kind == Cell_value::Kind::integer || v.kind == Cell_value::Kind::number);
}

std::string value_text(const Cell_value& v) {
  if (v.is_null) return {};
  char buf[64];
  switch (v.kind) {
    case Cell_value::Kind::integer:
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.integer));
      return buf;
    case Cell_value::Kind::item_reference:
    case Cell_value::Kind::span:
      return v.text;
    case Cell_value::Kind::boolean:
      return v.integer ? "True" : "False";
    case Cell_value::Kind::string:
      return v.text;
    case Cell_value::Kind::number:
    case Cell_value::Kind::date:
      // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 prints as 0.3. Dates
      // come out as their plain number.
      std::snprintf(buf, sizeof buf, "%.15g", v.number);
      return buf;
    default:
      return {};
  }
}
