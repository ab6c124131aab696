// The colour intervals of a resource histogram column: a level takes the
// colour of the first interval whose threshold reaches it.
//
// The colour intervals of a resource histogram column (`histogram_intervals`:
// `iHistogram_interval_set` from column expression definition 45, stored as "threshold 0xBBGGRR"
// pairs separated by ";"; the default set of four).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kernel {

struct Histogram_interval {
  std::int32_t index = 0;
  std::uint32_t color = 0;  // 0x00BBGGRR
  std::int32_t threshold = 0;
  friend bool operator==(const Histogram_interval&, const Histogram_interval&) = default;
};

class iHistogram_interval_set {
public:
  iHistogram_interval_set() = default;
  explicit iHistogram_interval_set(std::vector<Histogram_interval> intervals) : m_intervals(std::move(intervals)) {}

  [[nodiscard]] const std::vector<Histogram_interval>& intervals() const noexcept { return m_intervals; }
  [[nodiscard]] bool empty() const noexcept { return m_intervals.empty(); }
  // The first interval whose threshold is at or above the level, else the
  // last one; null for an empty set.
  [[nodiscard]] const Histogram_interval* find(std::int32_t level) const noexcept;

  // Four intervals: red up to 0, green up to 2, blue up to 4, magenta up to 6.
  [[nodiscard]] static iHistogram_interval_set default_set();

private:
  std::vector<Histogram_interval> m_intervals;
};

// The stored text of a column's intervals: "threshold colour" pairs separated
// by ";", each colour as 0xBBGGRR hex, e.g. "0 0x0000FF; 2 0x00FF00".
// False (and `out` untouched) for text that is not such a list; empty text
// gives an empty list.
[[nodiscard]] bool parse_histogram_intervals(std::string_view text, std::vector<Histogram_interval>& out);
[[nodiscard]] std::string histogram_intervals_text(const std::vector<Histogram_interval>& intervals);

}  // namespace kernel
