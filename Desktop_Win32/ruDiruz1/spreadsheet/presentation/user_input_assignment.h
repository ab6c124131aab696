// A column's input statement as it runs: the value arrives as UserInput.
#pragma once

#include <string>
#include <string_view>

// The text with " = UserInput" appended, unless it names UserInput already
// (any letter case, as a name), it ends with ")" (a call), or it is empty.
[[nodiscard]] std::string complete_user_input_assignment(std::string_view expression);

// A sort key expression over the elements of a level: every "self" (as a
// name, never inside another name or a text) becomes "element"; an item
// value sorts by its display text.
[[nodiscard]] std::string make_sort_expression(std::string_view expression, bool item_valued);
