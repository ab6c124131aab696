// Fields of tab-separated text: a tab or a line break inside a value would
// split its row or its line, so each becomes a space.
#pragma once

#include <string>

[[nodiscard]] inline std::string tab_text_field(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}
