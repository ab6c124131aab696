/*
 * Splits an immediate line into its leading marks, run count and statement, and lays out the text
 * of a finished run with its times.
 */
#include "platform/kernel/basic/basic_immediate.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

Immediate_line parse_immediate_line(std::string_view line) {
  Immediate_line out;
  if (line.empty() || (line[0] != '?' && line[0] != '!' && line[0] != '@')) return out;
  out.command = true;
  out.debug = line[0] == '!';
  std::size_t at = 0;
  // True when an "@" stands among the leading marks; one inside the expression, as in "?a@b",
  // comes after the first other character and does not count.
  if (line.find('@') < line.find_first_not_of("?!@")) {
    while (at < line.size() && (line[at] == '?' || line[at] == '!' || line[at] == '@')) ++at;
    std::size_t digits = at;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    if (digits > at) {
      // at most nine digits: the count stays an int
      const std::string number(line.substr(at, std::min<std::size_t>(digits - at, 9)));
      out.count = std::atoi(number.c_str());
    }
    // Skips all the digits, also those past the ninth: "@1234567890x" gives count 123456789 and
    // statement "x".
    at = digits;
  } else {
    while (at < line.size() && (line[at] == '?' || line[at] == '!')) ++at;
  }
  out.statement = std::string(line.substr(at));
  if (line[0] == '?' && !out.statement.empty() && (out.statement[0] == '^' || out.statement[0] == '#')) {
    const char mark = out.statement[0];
    // A statement of marks alone finds no other character, so its size is taken: both "?^^x" and
    // "?^^" give undo 2. The marks stay in the statement.
    const int n = static_cast<int>(std::min(out.statement.find_first_not_of(mark), out.statement.size()));
    (mark == '^' ? out.undo : out.redo) = n;
  }
  return out;
}

std::string immediate_output(const Immediate_result& result) {
  std::string out = "\n>" + result.value;
  // Unsigned differences stay right when the millisecond counter wraps once between the moments.
  const std::uint32_t run = result.end - result.start, commit = result.end - result.commit;
  if (run > 15) {
    out += "\n" + std::string(24, ' ') + "time: " + std::to_string(run) + "ms";
    if (commit > 15) out += " commit time: " + std::to_string(commit) + "ms";
  }
  return out;
}
