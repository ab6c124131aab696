// The tokenizer of a combo's columns source: entries separated by ';' or
// ',', each a column expression, or a role written in brackets before its
// expression: "[value] EXPR" names the value the combo shows, "[key] EXPR"
// the key its elements are found by.
//   "Name; Code, [key] self.Code"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kernel {

struct Combo_columns_token {
  static constexpr int end = 0, entry = 7;
  static constexpr int column = 1, value = 12, key = 20;
  int kind = end;
  int code = 0;
  std::string text;  // trimmed, without the role
};

class ppCombo_columns_source_parser {
public:
  explicit ppCombo_columns_source_parser(std::string_view source) noexcept : m_rest(source) {}
  // The next entry (kind 7 with its code); kind 0 at the end. Empty entries
  // are skipped.
  Combo_columns_token next();

private:
  std::string_view m_rest;
  bool m_done = false;
};

}  // namespace kernel
