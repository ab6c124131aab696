#include "editor/text/syntax_colours.h"

#include <algorithm>
#include <string>

#include "platform/kernel/basic/lex_auto.h"

namespace {
constexpr Edit_colour depth_palette[8] = {0xFF0000, 0x008000, 0x800080, 0x4080FF, 0x404000, 0xFF00FF, 0x408080, 0x000000};

bool is_operator(int code) noexcept {
  return (code >= 140 && code <= 145) || (code >= 150 && code <= 153) || code == 159 || code == 178 || code == 184 ||
         (code >= 2051 && code <= 2059);
}
}  // namespace

Token_colour token_colour(int code, Edit_colour text_colour, int& depth, bool count_depth) noexcept {
  if (code == lex::lparen) {
    Edit_colour colour = depth > 0 ? depth_palette[(depth - 1) % 7] : depth_palette[7];
    if (count_depth) ++depth;
    return {colour, false};
  }
  if (code == lex::rparen) {
    if (count_depth && depth > 0) --depth;
    return {depth > 0 ? depth_palette[(depth - 1) % 7] : depth_palette[7], false};
  }
  if (code >= 100 && code <= 107) return {edit_colour_number, true};
  if (is_operator(code)) return {edit_colour_operator, true};
  if (code == lex::comment) return {edit_colour_comment, false};
  if (code == lex::string_literal) return {edit_colour_string, false};
  if (lex::is_keyword(code)) return {edit_colour_keyword, true};
  return {text_colour, false};
}

std::vector<Colour_run> colour_runs(const char* text, int length, Edit_colour text_colour, int& depth, bool colouring) {
  std::vector<Colour_run> runs;
  if (length <= 0) return runs;
  if (!colouring) {
    runs.push_back({0, length, text_colour, false});
    return runs;
  }
  // The lexer reads a NUL-terminated text: the row alone.
  std::string row(text, static_cast<std::size_t>(length));
  Lex_auto lexer;
  lexer.set_source(row.c_str());
  const char* base = row.c_str();
  int code = lexer.lexem_ex(true);
  int previous = 0;
  auto column_of = [&](const char* p) { return static_cast<int>(p - base); };
  while (code != lex::end_of_text && column_of(lexer.token_start()) < length) {
    int start = column_of(lexer.token_start());
    Token_colour first = token_colour(code, text_colour, depth, true);
    Colour_run run{start, column_of(lexer.position()) - start, first.colour, false};
    if (code == lex::lparen || code == lex::rparen) {
      run.parenthesis = first.colour != text_colour;
      runs.push_back(run);
      previous = code;
      code = lexer.lexem_ex(true);
      continue;
    }
    previous = code;
    for (;;) {
      code = lexer.lexem_ex(true);
      if (code == lex::end_of_text || code == lex::lparen || code == lex::rparen) break;
      bool joins = code == lex::blanks;
      if (!joins) {
        int unused = depth;
        Token_colour next = token_colour(code, text_colour, unused, false);
        joins = next.colour == run.colour || (next.keyword && previous == lex::dot);
      }
      if (!joins) break;
      run.length = column_of(lexer.position()) - start;
      previous = code;
    }
    if (run.length > 0) runs.push_back(run);
    else if (code == lex::end_of_text) break;
  }
  // Bytes the lexer did not reach (after a NUL byte) keep the text colour.
  int covered = runs.empty() ? 0 : runs.back().start + runs.back().length;
  if (covered < length) runs.push_back({covered, length - covered, text_colour, false});
  return runs;
}

bool row_has_symbol_line(const char* text, int length) {
  std::string row(text, static_cast<std::size_t>(std::max(length, 0)));
  Lex_auto lexer;
  lexer.set_source(row.c_str());
  int previous = 0;
  for (int code = lexer.lexem_ex(false); code != lex::end_of_text; code = lexer.lexem_ex(false)) {
    if (code == lex::unknown || code == lex::blanks) continue;
    if (code == lex::kw_method) return true;
    // the first header keyword decides
    if (code == lex::kw_property || code == lex::kw_sub || code == lex::kw_function || code == lex::kw_event)
      return previous != lex::kw_end && previous != lex::kw_exit;
    previous = code;
  }
  return false;
}
