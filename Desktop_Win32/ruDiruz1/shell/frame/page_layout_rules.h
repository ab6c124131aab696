// What a page layout item says of its grid: the sizes of its columns and
// rows, and the Basic expressions its cells' sensors take from their items.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// "500 200": positive pixel sizes separated by blanks; empty when the text
// holds anything else or a size outside 1..10000.
[[nodiscard]] std::vector<int> parse_page_sizes(std::string_view text);

// The kinds of a page cell's properties: a text is given to Basic as a
// string literal, a number as its decimal form.
enum class Page_cell_value { text, integer, number };
struct Page_cell_property {
  const char* name;
  int sensor;
  Page_cell_value kind;
};
// Property of a page cell item -> sensor of the spreadsheet cell.
[[nodiscard]] const std::vector<Page_cell_property>& page_cell_properties();
