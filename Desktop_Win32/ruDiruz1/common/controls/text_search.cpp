#include "common/controls/text_search.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// First match at or after `from` (down) or last one starting before `before` (up); -1 when none.
int match_in_line(const std::string& line, const std::string& pattern, bool down, int from, int before) {
  if (down) {
    if (from < 0) from = 0;
    if (static_cast<std::size_t>(from) > line.size()) return -1;
    const auto at = line.find(pattern, static_cast<std::size_t>(from));
    return at == std::string::npos ? -1 : static_cast<int>(at);
  }
  int last = -1;
  for (auto at = line.find(pattern); at != std::string::npos && static_cast<int>(at) < before;
       at = line.find(pattern, at + 1))
    last = static_cast<int>(at);
  return last;
}

}  // namespace

Text_match find_in_lines(const std::vector<std::string>& lines, std::string_view pattern, Text_position from, bool down,
                         bool match_case) {
  Text_match result;
  if (pattern.empty() || lines.empty()) return result;
  const int count = static_cast<int>(lines.size());
  const std::string wanted = match_case ? std::string(pattern) : lowered(pattern);
  auto line_text = [&](int i) {
    return match_case ? lines[static_cast<std::size_t>(i)] : lowered(lines[static_cast<std::size_t>(i)]);
  };
  const int start_line = std::clamp(from.line, 0, count - 1);
  int line = start_line;
  bool wrapped = false;
  bool first = true;
  for (;;) {
    const std::string text = line_text(line);
    int at;
    if (first)
      at = match_in_line(text, wanted, down, from.column, from.column);
    else
      at = match_in_line(text, wanted, down, 0, static_cast<int>(text.size()) + 1);
    if (at >= 0) {
      result = {true, line, at, at + static_cast<int>(wanted.size())};
      return result;
    }
    if (!first && wrapped && line == start_line) return result;  // the start line searched whole: give up
    first = false;
    line += down ? 1 : -1;
    if (line >= count) {
      line = 0;
      wrapped = true;
    } else if (line < 0) {
      line = count - 1;
      wrapped = true;
    }
    if (line == start_line) wrapped = true;
  }
}

std::vector<int> lines_holding(const std::vector<std::string>& lines, std::string_view pattern, bool match_case) {
  std::vector<int> out;
  if (pattern.empty()) return out;
  const std::string wanted = match_case ? std::string(pattern) : lowered(pattern);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if ((match_case ? lines[i] : lowered(lines[i])).find(wanted) != std::string::npos)
      out.push_back(static_cast<int>(i));
  return out;
}
