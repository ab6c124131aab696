#pragma once
// Finding a text in the lines of an editor, from the caret down or up, with
// wrap-around: the find dialog's search.

#include <string>
#include <string_view>
#include <vector>

struct Text_position {
  int line = 0;
  int column = 0;
};

struct Text_match {
  bool found = false;
  int line = 0;
  int start = 0;  // first column of the match
  int end = 0;    // column after it
};

// The lines are searched from `from`: going down the first match at or after
// the column, going up the last one starting before it; other lines whole;
// past the last line to the first and back; after wrapping the start line is
// searched once more as a whole line. An empty pattern finds nothing.
[[nodiscard]] Text_match find_in_lines(const std::vector<std::string>& lines, std::string_view pattern,
                                       Text_position from, bool down, bool match_case);
// The lines that hold the pattern (for bookmarks).
[[nodiscard]] std::vector<int> lines_holding(const std::vector<std::string>& lines, std::string_view pattern,
                                             bool match_case);
