// Words of the view-state text: a word with spaces, quotes, backslashes or
// line breaks is written quoted, with '"', '\\' and line breaks escaped.
#pragma once

#include <string>
#include <string_view>

namespace kernel {

// A word as the readers take it back.
inline std::string quoted_state_word(const std::string& word) {
  std::string out = "\"";
  for (char ch : word) {
    if (ch == '\n') {
      out += "\\n";
      continue;
    }
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + '"';
}

// Reads the quoted word at the front of `rest` (which starts with '"') and
// moves past it; false when it is unterminated.
inline bool read_quoted_state_word(std::string_view& rest, std::string& out) {
  rest.remove_prefix(1);
  out.clear();
  while (!rest.empty() && rest.front() != '"') {
    if (rest.front() == '\\' && rest.size() > 1) {
      rest.remove_prefix(1);
      if (rest.front() == 'n') {  // a line break inside a word
        out += '\n';
        rest.remove_prefix(1);
        continue;
      }
    }
    out += rest.front();
    rest.remove_prefix(1);
  }
  if (rest.empty()) return false;
  rest.remove_prefix(1);
  return true;
}

}  // namespace kernel
