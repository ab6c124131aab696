// Immediate command lines: a line beginning with "?", "!" or "@" is a
// Basic expression to run at once. "!" runs it in the debug command mode,
// "@n" runs it n times (once without digits; 0 or less not at all); a "?"
// line whose expression begins with "^" (or "#") undoes (redoes) the
// store's last transactions afterwards, once per character of the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Immediate_line {
  bool command = false;  // the line begins with "?", "!" or "@"
  bool debug = false;    // it begins with "!"
  int count = 1;
  std::string statement;
  int undo = 0, redo = 0;
};

[[nodiscard]] Immediate_line parse_immediate_line(std::string_view line);

// What a run gives: its value as text and the moments (in milliseconds)
// it started, committed and ended.
struct Immediate_result {
  std::string value;
  std::uint32_t start = 0, commit = 0, end = 0;
};

// "\n>" and the value, then "\n" and 24 blanks, "time: ", the run's time
// and "ms" when it took more than 15 ms, and " commit time: ", the time
// from the commit to the end and "ms" when that was more than 15 ms.
[[nodiscard]] std::string immediate_output(const Immediate_result& result);
