// Token colours of the syntax viewer and the cutting of a row into runs of one
// colour, read with the kernel's Basic lexer. Colours are COLORREF values
// (0x00BBGGRR). The parenthesis depth runs on from row to row of one paint.
#pragma once

#include <cstdint>
#include <vector>

using Edit_colour = std::uint32_t;

inline constexpr Edit_colour edit_colour_number = 0x008000;
inline constexpr Edit_colour edit_colour_operator = 0x960000;
inline constexpr Edit_colour edit_colour_comment = 0x808080;
inline constexpr Edit_colour edit_colour_string = 0x808000;
inline constexpr Edit_colour edit_colour_keyword = 0xC80000;
inline constexpr Edit_colour edit_colour_highlighted_line = 0xFFDCB7;

struct Token_colour {
  Edit_colour colour;
  bool keyword;
};

// The colour of a token code; opening and closing parentheses take the depth
// colour and, with count_depth, move the depth.
Token_colour token_colour(int code, Edit_colour text_colour, int& depth, bool count_depth) noexcept;

struct Colour_run {
  int start;   // column within the row
  int length;
  Edit_colour colour;
  bool parenthesis;  // a lone parenthesis of a depth colour (drawn bold)
};

// Cuts the row text[0 .. length) into runs. With colouring off the whole row
// is one run of the text colour.
std::vector<Colour_run> colour_runs(const char* text, int length, Edit_colour text_colour, int& depth, bool colouring);

// Whether a separator line is drawn above a row: it holds a method header, or
// a procedure or property header that is not an End or Exit statement.
[[nodiscard]] bool row_has_symbol_line(const char* text, int length);
