/*
 * Rewrites short Basic expressions by running the lexer over them, so that names, comments and
 * brackets are told apart as the language does.
 */
#include "spreadsheet/presentation/user_input_assignment.h"

#include "platform/kernel/basic/lex_auto.h"
#include "platform/kernel/basic/store_vm.h"

std::string complete_user_input_assignment(std::string_view expression) {
  if (expression.find_first_not_of(" \t") == std::string_view::npos) return std::string(expression);
  if (mentions_user_input(expression)) return std::string(expression);
  // The lexer reads a terminated string, which a string_view need not be.
  std::string copy(expression);
  Lex_auto lx;
  lx.set_source(copy.c_str());
  int last = lex::unknown;
  // Blanks, line ends and comments are passed over, so "Put(1)  " still counts as ending with a
  // bracket and stays unchanged.
  for (int code = lx.lexem(); code != lex::end_of_text; code = lx.lexem())
    if (code != lex::blanks && code != lex::end_of_line && code != lex::comment) last = code;
  if (last == lex::rparen) return copy;
  return copy + " = " + std::string(vm_names::user_input);
}

std::string make_sort_expression(std::string_view expression, bool item_valued) {
  std::string copy(expression);
  std::string out;
  Lex_auto lx;
  lx.set_source(copy.c_str());
  std::size_t done = 0;
  for (int code = lx.lexem(); code != lex::end_of_text; code = lx.lexem()) {
    if (code != lex::name || !basic_names_equal(lx.token(), "self")) continue;
    // The lexer points into copy, so subtracting its start gives offsets: "self.Cost + myself"
    // becomes "element.Cost + myself".
    const std::size_t start = static_cast<std::size_t>(lx.token_start() - copy.c_str());
    const std::size_t end = static_cast<std::size_t>(lx.position() - copy.c_str());
    out += copy.substr(done, start - done);
    out += "element";
    done = end;
  }
  out += copy.substr(done);
  if (item_valued) out += ".GetDisplayExpr";
  return out;
}
