/*
 * Builds two texts of facing rows from the line marks of DeltaDiff. It walks both line lists
 * together, emitting a block of differing lines and then one shared pair, until both are used up.
 * The kinds grow in step with the rows, so index n describes row n on each side.
 */
#include "platform/zoZE010/string_merge_tool.h"

#include <algorithm>
#include <cstddef>

Show_diff_result* string_merge_tool::prepare_versions_for_show_diff(std::string_view left, std::string_view right) {
  auto result = std::make_unique<Show_diff_result>(left, right);
  const std::vector<std::string_view> a = DeltaDiff::lines_of(left);
  const std::vector<std::string_view> b = DeltaDiff::lines_of(right);
  const std::vector<int>& sa = result->diff.old_statuses();
  const std::vector<int>& sb = result->diff.new_statuses();
  // These are views into the caller's texts, so nothing is copied until the rows are joined.
  std::vector<std::string_view> out_a, out_b;
  std::vector<int>& ka = result->left_kinds;
  std::vector<int>& kb = result->right_kinds;
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    // a block of differing lines on either side, up to the next shared line
    std::size_t ei = i, ej = j;
    while (ei < a.size() && sa[ei] != 0) ++ei;
    while (ej < b.size() && sb[ej] != 0) ++ej;
    // The longer side sets the height: three differing lines against one give three rows, the last
    // two with filler on the right.
    const std::size_t rows = std::max(ei - i, ej - j);
    for (std::size_t r = 0; r < rows; ++r) {
      const bool has_a = i + r < ei, has_b = j + r < ej;
      out_a.push_back(has_a ? a[i + r] : std::string_view());
      out_b.push_back(has_b ? b[j + r] : std::string_view());
      ka.push_back(has_a ? Show_diff_result::differs : Show_diff_result::filler);
      kb.push_back(has_b ? Show_diff_result::differs : Show_diff_result::filler);
    }
    i = ei;
    j = ej;
    // DeltaDiff clears marks in pairs and in order, so the next unmarked lines on the two sides
    // are each other's match.
    if (i < a.size() && j < b.size()) {
      out_a.push_back(a[i++]);
      out_b.push_back(b[j++]);
      ka.push_back(Show_diff_result::same);
      kb.push_back(Show_diff_result::same);
    } else {
      // a shared line left on one side only cannot be: the rest is different
      for (; i < a.size(); ++i) {
        out_a.push_back(a[i]);
        out_b.push_back({});
        ka.push_back(Show_diff_result::differs);
        kb.push_back(Show_diff_result::filler);
      }
      for (; j < b.size(); ++j) {
        out_a.push_back({});
        out_b.push_back(b[j]);
        ka.push_back(Show_diff_result::filler);
        kb.push_back(Show_diff_result::differs);
      }
    }
  }
  // a text that ended with its line end keeps it
  const auto join = [this](const std::vector<std::string_view>& lines, std::string_view given) {
    // The buffer is shared by both joins, and the lambda returns a copy, so the second join leaves
    // the first text intact.
    m_builder.clear();
    for (std::size_t n = 0; n < lines.size(); ++n) {
      if (n) m_builder += '\n';
      m_builder.append(lines[n]);
    }
    // Rows are joined with LF between them, so a final line end has to be added separately.
    if (!given.empty() && given.back() == '\n') m_builder += '\n';
    return m_builder;
  };
  result->left = join(out_a, left);
  result->right = join(out_b, right);
  ++m_prepared;
  return result.release();
}
