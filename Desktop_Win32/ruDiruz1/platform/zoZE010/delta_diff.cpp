/*
 * Starts with every line of both texts marked as differing and clears the marks in pairs where
 * lines match. Equal lines at the two ends are paired first, so the quadratic table covers just
 * the middle. All comparing is done in the constructor; the status queries read the finished marks
 * and need neither text any more.
 */
#include "platform/zoZE010/delta_diff.h"

#include <algorithm>
#include <cstdint>

// The views point into text, which must outlive them. "a\n" gives one line, and so do "\n" and the
// empty text: a single empty one.
std::vector<std::string_view> DeltaDiff::lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == text.size()) break;
    start = end + 1;
  }
  // a text that ends with its line end has no empty line after it
  if (lines.size() > 1 && lines.back().empty() && !text.empty() && text.back() == '\n') lines.pop_back();
  return lines;
}

DeltaDiff::DeltaDiff(std::string_view old_text, std::string_view new_text) {
  const std::vector<std::string_view> a = lines_of(old_text);
  const std::vector<std::string_view> b = lines_of(new_text);
  m_old.assign(a.size(), 1);
  m_new.assign(b.size(), 1);
  // the common start and end
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) m_old[head] = m_new[head] = 0, ++head;
  std::size_t tail = 0;
  // Subtracting head keeps a line from being paired twice: for "a a" against "a" the head takes
  // the only new line, and the tail must stay 0.
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
    m_old[a.size() - 1 - tail] = m_new[b.size() - 1 - tail] = 0;
    ++tail;
  }
  const std::size_t n = a.size() - head - tail;
  const std::size_t m = b.size() - head - tail;
  // Leaving here keeps the marks of 1 on the whole middle.
  if (n == 0 || m == 0 || n * m > max_pairs) return;
  // lengths of the common subsequences of the suffixes, then one walk
  std::vector<std::uint32_t> length((n + 1) * (m + 1), 0);
  const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return length[i * (m + 1) + j]; };
  // Runs backwards because each cell reads the row below and the column to its right; the
  // additional zero row and column stand for empty suffixes.
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n && j < m) {
    if (a[head + i] == b[head + j]) {
      m_old[head + i] = m_new[head + j] = 0;
      ++i;
      ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      // A tie skips the old line first: old x, y against new y, x pairs y and leaves both x
      // marked.
      ++i;
    } else {
      ++j;
    }
  }
}

int DeltaDiff::GetOldLineStatus(int line) const noexcept {
  return line >= 0 && static_cast<std::size_t>(line) < m_old.size() ? m_old[static_cast<std::size_t>(line)] : 0;
}

int DeltaDiff::GetNewLineStatus(int line) const noexcept {
  return line >= 0 && static_cast<std::size_t>(line) < m_new.size() ? m_new[static_cast<std::size_t>(line)] : 0;
}

bool DeltaDiff::identical() const noexcept {
  return std::none_of(m_old.begin(), m_old.end(), [](int s) { return s != 0; }) &&
         std::none_of(m_new.begin(), m_new.end(), [](int s) { return s != 0; });
}
