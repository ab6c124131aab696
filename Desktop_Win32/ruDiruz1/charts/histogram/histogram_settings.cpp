/*
 * Turns setting and column texts into numbers and finds the expression sets that define histogram
 * columns. An absent definition is reported apart from an unreadable one, which reads as 0.
 */
#include "charts/histogram/histogram_settings.h"

#include <charconv>
#include <cmath>

bool Histogram_settings_reader::get_number(int id, variant& out) const {
  const std::string* t = text(id);
  if (!t) return false;
  vq_number n(0.0);
  if (!vq_number::Parse(vq_string(*t), n)) n = vq_number(0.0);
  // Rounds to hundredths, halves away from zero: 2.346 becomes 234.6, then 235, then 2.35.
  out = variant::from_number(vq_number(std::round(n.GetDouble() * 100.0) / 100.0));
  return true;
}

std::vector<int> histogram_column_sets(const kernel::Column_definition_record& column) {
  int highest = -1;
  for (const auto& [key, text] : column.expressions) highest = std::max(highest, key.first);
  // When the keys are all negative, set 0 is still tried.
  if (highest < 0 && !column.expressions.empty()) highest = 0;
  std::vector<int> sets;
  for (int set = 0; set <= highest; ++set) {
    const std::string* e = column.get_expression_def(set, histogram_column::accumulator);
    if (e && !e->empty()) sets.push_back(set);
  }
  return sets;
}

bool histogram_column_long(const kernel::Column_definition_record& column, int set, int id, std::int32_t& out) {
  const std::string* e = column.get_expression_def(set, id);
  if (!e) return false;
  std::int32_t v = 0;
  const auto [p, ec] = std::from_chars(e->data(), e->data() + e->size(), v);
  // Leading digits are enough, so "12abc" gives 12; "abc", "+5", a leading space or an overflow
  // gives 0 and still counts as present.
  out = ec == std::errc() ? v : 0;
  return true;
}

std::int32_t histogram_column_long_or(const kernel::Column_definition_record& column, int set, int id,
                                      std::int32_t otherwise) {
  std::int32_t v = 0;
  return histogram_column_long(column, set, id, v) ? v : otherwise;
}
