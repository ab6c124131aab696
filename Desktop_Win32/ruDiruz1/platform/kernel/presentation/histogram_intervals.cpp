/*
 * Maps levels to coloured intervals and converts interval lists to and from text such as "0
 * 0x0000FF; 5 0x00FF00". Parsing is all or nothing: the caller's list is replaced only once every
 * pair has been read.
 */
#include "platform/kernel/presentation/histogram_intervals.h"

#include <charconv>
#include <cstdio>

namespace kernel {

// Thresholds are inclusive upper bounds, searched in list order, so they should ascend. In the
// default set level 2 finds threshold 2, level -5 the first interval and level 9, above them all,
// the last.
const Histogram_interval* iHistogram_interval_set::find(std::int32_t level) const noexcept {
  for (const Histogram_interval& i : m_intervals)
    if (i.threshold >= level) return &i;
  return m_intervals.empty() ? nullptr : &m_intervals.back();
}

iHistogram_interval_set iHistogram_interval_set::default_set() {
  return iHistogram_interval_set({{0, 0x0000FF, 0}, {1, 0x00FF00, 2}, {2, 0xFF0000, 4}, {3, 0xFF00FF, 6}});
}

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

template <class T>
bool read_all(std::string_view s, T& out, int base) {
  if (s.empty()) return false;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
  // from_chars stops at the first character it can't use, so the end check is what refuses "12a".
  // A number too large for T fails through ec.
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

bool parse_histogram_intervals(std::string_view text, std::vector<Histogram_interval>& out) {
  std::vector<Histogram_interval> list;
  text = trimmed(text);
  while (!text.empty()) {
    const std::size_t semi = text.find(';');
    const std::string_view pair = trimmed(text.substr(0, semi));
    // A semicolon at the very end leaves nothing and is accepted; an empty pair before a
    // semicolon, as in ";;", fails. An empty text succeeds with an empty list.
    text = semi == std::string_view::npos ? std::string_view() : trimmed(text.substr(semi + 1));
    if (pair.empty()) {
      if (semi == std::string_view::npos) break;
      return false;
    }
    const std::size_t space = pair.find_first_of(" \t");
    if (space == std::string_view::npos) return false;
    const std::string_view threshold = pair.substr(0, space);
    std::string_view colour = trimmed(pair.substr(space));
    Histogram_interval interval;
    interval.index = static_cast<std::int32_t>(list.size());
    if (!read_all(threshold, interval.threshold, 10)) return false;
    // At least three characters are needed, so "0x" without digits fails and both index reads stay
    // in range.
    if (colour.size() < 3 || colour[0] != '0' || (colour[1] != 'x' && colour[1] != 'X')) return false;
    colour.remove_prefix(2);
    if (colour.size() > 6 || !read_all(colour, interval.color, 16)) return false;
    list.push_back(interval);
  }
  out = std::move(list);
  return true;
}

// Writes what parse_histogram_intervals reads, for colours up to six hex digits. The index is not
// written; parsing numbers the intervals anew by position.
std::string histogram_intervals_text(const std::vector<Histogram_interval>& intervals) {
  std::string text;
  for (const Histogram_interval& i : intervals) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s%d 0x%06X", text.empty() ? "" : "; ", static_cast<int>(i.threshold),
                  static_cast<unsigned>(i.color));
    text += buffer;
  }
  return text;
}

}  // namespace kernel
