// The texts a column's expression may carry besides its value expression,
// cut by the Basic lexer: a drawing keyword before the type marker "|"
// ("COL| self.Color"), then parts split at ":" outside strings. A list
// cell's text has up to six parts (value, collection, select action, main
// column, combo context, new-data action); a tree cell's has three (value
// and two more statements). Parts keep their text as written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct List_expression_text {
  // The keyword's drawing (presentation type); none without a known keyword.
  std::optional<std::int32_t> presentation_type;
  std::string value;  // always taken, also when empty
  // Empty when the text leaves them unset.
  std::string collection, select_action, main_column, new_data_action;
  std::optional<std::int32_t> combo_context;
};

struct Tree_expression_text {
  std::string value, second, third;
  // What an edit runs: UserInput assigned to the value expression, then the
  // other parts as statements; empty when all are.
  [[nodiscard]] std::string full() const;
};

[[nodiscard]] List_expression_text parse_list_expression_text(std::string_view text);
[[nodiscard]] Tree_expression_text parse_tree_expression_text(std::string_view text);
// The value expression of either kind of text (part 1, after a keyword).
[[nodiscard]] std::string value_expression_of(std::string_view text);
// The text with its value expression replaced; its keyword and its other
// parts stay as written.
[[nodiscard]] std::string with_value_expression(std::string_view text, std::string_view value);
