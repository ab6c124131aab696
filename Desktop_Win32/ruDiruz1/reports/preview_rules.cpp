/*
 * Works out which pages to print and turns typed codes into text, keeping no state between calls.
 */
#include "reports/preview_rules.h"

#include <algorithm>
#include <cstdlib>

namespace preview_rules {

Page_span print_span(int from, int to, int page_count) noexcept {
  if (page_count <= 0) return {0, -1};
  if (from <= 0 && to <= 0) return {0, page_count - 1};
  const int first = std::max(from, 1) - 1;
  // With 5 pages, From 3 and To 0 give 2 to 4; From 7 gives first 6, last 4, an empty span.
  const int last = std::min(to <= 0 ? page_count : to, page_count) - 1;
  return {first, last};
}

std::optional<std::string> char_codes_to_text(std::string_view text) {
  std::string out;
  std::string run;
  const auto flush = [&] {
    if (run.empty()) return;
    // Leading zeros drop out: "007" adds "7".
    out += std::to_string(std::atol(run.c_str()));
    run.clear();
  };
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (run.size() == 7) return std::nullopt;
      run += c;
    } else {
      flush();
    }
  }
  flush();
  return out;
}

}  // namespace preview_rules
