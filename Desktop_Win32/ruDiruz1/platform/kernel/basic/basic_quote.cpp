/*
 * Walks the text byte by byte, closing the literal before a control character and opening a new
 * one after it: a, line feed, b becomes "a" & Chr(10) & "b".
 */
#include "platform/kernel/basic/basic_quote.h"

std::string basic_quote_string_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  bool open = false;  // inside a literal
  bool any = false;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) {
      if (open) {
        out += '"';
        open = false;
      }
      if (any) out += " & ";
      out += "Chr(" + std::to_string(u) + ")";
      any = true;
      continue;
    }
    if (!open) {
      if (any) out += " & ";
      out += '"';
      open = true;
      any = true;
    }
    if (c == '"') out += '"';
    out += c;
  }
  if (open) out += '"';
  // Empty text must still give an expression.
  if (!any) out = "\"\"";
  return out;
}
