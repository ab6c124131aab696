#include "grids/entity/expression_text.h"

#include <charconv>
#include <vector>

#include "grids/entity/column_presentation.h"
#include "platform/kernel/basic/lex_auto.h"
#include "platform/kernel/basic/store_vm.h"

namespace {

// Not Basic: the lexer knows it only as a symbol of its own.
constexpr std::string_view type_marker = "|";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trimmed(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

bool blank(std::string_view s) {
  for (char c : s)
    if (!is_space(c)) return false;
  return true;
}

// A text as the lexer reads it: up to a NUL, which ends it.
std::string lexed_source(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

struct Keyword_cut {
  std::size_t value_begin = 0;   // where the value expression starts
  std::string keyword;           // the word before the marker, if any
  bool marked = false;
};

// A leading word followed by the type marker: the word, and the value
// expression after the marker. Otherwise the value starts at the first token
// (or at the very start when leading blanks stay with it).
Keyword_cut cut_keyword(const std::string& source, bool blanks_stay) {
  Keyword_cut cut;
  Lex_auto lexer;
  lexer.set_source(source.c_str());
  int code = lexer.lexem_ex(true);
  while (code == lex::blanks || code == lex::end_of_line) code = lexer.lexem_ex(true);
  const std::size_t first = static_cast<std::size_t>(lexer.token_start() - source.c_str());
  cut.value_begin = blanks_stay ? 0 : first;
  if (code != lex::name && !lex::is_keyword(code)) return cut;
  const std::string word(lexer.token());
  int next = lexer.lexem_ex(true);
  while (next == lex::blanks) next = lexer.lexem_ex(true);
  if (next != lex::unknown || lexer.token() != type_marker) return cut;
  cut.keyword = word;
  cut.marked = true;
  cut.value_begin = static_cast<std::size_t>(lexer.position() - source.c_str());
  return cut;
}

struct Separator {
  std::size_t begin, end;
  int code;
};

// The separators from `from` on, as the lexer finds them outside strings;
// with line_ends also the ends of line.
std::vector<Separator> separators(const std::string& source, std::size_t from, bool line_ends) {
  std::vector<Separator> found;
  Lex_auto lexer;
  lexer.set_source(source.c_str() + from);
  for (int code = lexer.lexem_ex(true); code != lex::end_of_text; code = lexer.lexem_ex(true)) {
    if (code != lex::separator && !(line_ends && code == lex::end_of_line)) continue;
    const auto begin = static_cast<std::size_t>(lexer.token_start() - source.c_str());
    const auto end = static_cast<std::size_t>(lexer.position() - source.c_str());
    found.push_back({begin, end, code});
  }
  return found;
}

std::int32_t leading_decimal(std::string_view s) {
  std::int32_t n = 0;
  std::from_chars(s.data(), s.data() + s.size(), n);
  return n;
}

}  // namespace

List_expression_text parse_list_expression_text(std::string_view text) {
  List_expression_text parts;
  const std::string source = lexed_source(text);
  const Keyword_cut cut = cut_keyword(source, false);
  if (cut.marked)
    if (const std::int32_t type = presentation_type_of(cut.keyword); type != presentation_type::none)
      parts.presentation_type = type;
  std::vector<Separator> seps = separators(source, cut.value_begin, false);
  auto part = [&](std::size_t i) -> std::string_view {
    // part i (0 the value) runs from the separator before it to the one
    // after it; the sixth runs to the end, separators and all
    const std::size_t begin = i == 0 ? cut.value_begin : seps[i - 1].end;
    const std::size_t end = i < 5 && i < seps.size() ? seps[i].begin : source.size();
    return std::string_view(source).substr(begin, end - begin);
  };
  parts.value = std::string(part(0));
  const std::size_t count = std::min<std::size_t>(seps.size(), 5) + 1;
  if (count > 1 && !blank(part(1))) parts.collection = std::string(part(1));
  if (count > 2 && !blank(part(2))) parts.select_action = std::string(part(2));
  if (count > 3) parts.main_column = trimmed(part(3));
  if (count > 4)
    if (const std::string context = trimmed(part(4)); !context.empty()) parts.combo_context = leading_decimal(context);
  if (count > 5) parts.new_data_action = trimmed(part(5));
  return parts;
}

Tree_expression_text parse_tree_expression_text(std::string_view text) {
  Tree_expression_text parts;
  const std::string source = lexed_source(text);
  const Keyword_cut cut = cut_keyword(source, true);
  // a keyword draws nothing in a tree cell: the value follows its marker
  const std::size_t begin = cut.value_begin;
  const std::string_view all(source);
  const std::vector<Separator> first = separators(source, begin, false);
  if (first.empty()) {
    parts.value = std::string(all.substr(begin));
    return parts;
  }
  parts.value = std::string(all.substr(begin, first[0].begin - begin));
  // the second part ends at the next separator or line end
  const std::vector<Separator> rest = separators(source, first[0].end, true);
  if (rest.empty()) {
    parts.second = std::string(all.substr(first[0].end));
    return parts;
  }
  parts.second = std::string(all.substr(first[0].end, rest[0].begin - first[0].end));
  parts.third = std::string(all.substr(rest[0].end));
  return parts;
}

std::string Tree_expression_text::full() const {
  // the value written first, then the statements that follow it
  std::string statements = blank(value) ? std::string() : user_input_statement(value);
  for (const std::string* part : {&second, &third})
    if (!blank(*part)) statements += (statements.empty() ? "" : ":") + *part;
  return statements;
}

std::string value_expression_of(std::string_view text) { return parse_list_expression_text(text).value; }

std::string with_value_expression(std::string_view text, std::string_view value) {
  const std::string source = lexed_source(text);
  const Keyword_cut cut = cut_keyword(source, false);
  const std::vector<Separator> seps = separators(source, cut.value_begin, false);
  const std::size_t end = seps.empty() ? source.size() : seps.front().begin;
  // blanks before the old value stay with what comes before it
  std::size_t begin = cut.value_begin;
  while (begin < end && is_space(source[begin])) ++begin;
  return source.substr(0, begin) + std::string(value) + source.substr(end);
}
