/*
 * Sets the axis directions of a layout, releases what the records hold, and answers counts and
 * lookups that stay defined when series, widths or groups are missing. The number of periods comes
 * from the first series alone, and the width lookup relies on it. Releasing empties strings,
 * variants and vectors but leaves plain numbers, flags and pointers as they were; only init()
 * brings the defaults back.
 */
#include "charts/histogram/histogram_records.h"

#include "platform/kernel/presentation/histogram_intervals.h"

void Histogram_layout::set_orientation(std::int32_t value) noexcept {
  orientation = value;
  switch (value) {
    // category_step carries the sign of travel with y growing downwards; value_step only names the
    // axis, so upward values have {0, 1} and leftward ones {1, 0}, both against the direction of
    // growth.
    case 0: category_step = {1, 0}; value_step = {0, 1}; break;
    case 1: category_step = {0, 1}; value_step = {1, 0}; break;
    case 2: category_step = {0, -1}; value_step = {1, 0}; break;
    case 4: category_step = {-1, 0}; value_step = {0, 1}; break;
    // Another number, such as 3, is stored but keeps the vectors of the orientation before it.
    default: break;
  }
}

void Histogram_series::clear() noexcept {
  lengths.clear();
  scaled_values.clear();
  values.clear();
  label = vq_string();
}

void Cost_histogram_data::destroy() noexcept {
  for (Histogram_series& s : series) s.clear();
  series.clear();
  for (vq_string* t : {&name, &format, &legend_format, &font_name, &add_group_label, &subtract_group_label,
                       &balance_bar_label, &balance_bar_summary_label, &balance_line_label,
                       &balance_line_summary_label, &currency_symbol})
    *t = vq_string();
  for (variant* v : {&value_per_grid_line, &custom_max, &custom_min, &custom_summary_max, &custom_summary_min})
    v->FreeMem();
  period_widths.clear();
}

void Cost_histogram_data::mark_group_used(std::int32_t group) noexcept {
  if (group == 1 || group == 2) group_used[group - 1] = 1;
}

bool Cost_histogram_data::is_group_used(std::int32_t group) const noexcept {
  return (group == 1 || group == 2) && group_used[group - 1] != 0;
}

std::int32_t Cost_histogram_data::histogram_period_count() const noexcept {
  return series.empty() ? 0 : static_cast<std::int32_t>(series.front().values.size());
}

std::int32_t Cost_histogram_data::bar_series_count() const noexcept {
  std::int32_t n = 0;
  for (const Histogram_series& s : series) n += s.value_kind == 1;
  return n;
}

std::int32_t Cost_histogram_data::summary_series_count() const noexcept {
  std::int32_t n = 0;
  for (const Histogram_series& s : series) n += (s.series_flags & series_flag::in_summary) != 0;
  return n;
}

std::int32_t Cost_histogram_data::period_width(std::int32_t i) const noexcept {
  // Both lengths are checked because they can differ: with 5 values and 3 widths, period 3 exists
  // but answers 0.
  if (i < 0 || i >= histogram_period_count() || static_cast<std::size_t>(i) >= period_widths.size()) return 0;
  return period_widths[static_cast<std::size_t>(i)];
}

vq_number Cost_histogram_data::get_summary_scale() const noexcept {
  // A stored 0 reads as 1, so the result can be used as a divisor.
  return summary_scale == vq_number(0.0) ? vq_number(1.0) : summary_scale;
}

void histogram_string_release(Resource_histogram_bar& bar) noexcept { bar.text = vq_string(); }

void Resource_histogram_row::clear() noexcept {
  label = vq_string();
  for (Resource_histogram_bar& b : bars) histogram_string_release(b);
  bars.clear();
}

void Resource_histogram_data::destroy() noexcept {
  for (Resource_histogram_row& r : rows) r.clear();
  // Rows go before the sets they point at, so that no row is left with a dangling interval
  // pointer.
  rows.clear();
  interval_sets.clear();
  bar_text_format = vq_string();
  font_name = vq_string();
}
