// Lines and cells of tab-separated text, as the exports write it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tab_text {

// The lines of a text whose every line ends with a line feed (checked).
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    out.push_back(text.substr(from, at - from));
  EXPECT_EQ(from, text.size()) << "the text ends with a line feed";
  return out;
}

// The pieces of a line between its tabs: one more than it has tabs.
inline std::vector<std::string> pieces_of(const std::string& line) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = line.find('\t', from)) != std::string::npos; from = at + 1)
    out.push_back(line.substr(from, at - from));
  out.push_back(line.substr(from));
  return out;
}

// The cells of a line whose every cell is followed by a tab (checked).
inline std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> out = pieces_of(line);
  EXPECT_EQ(out.back(), "") << "every cell is followed by a tab: " << line;
  out.pop_back();
  return out;
}

}  // namespace tab_text
