// The cost histogram: one series per histogram column, period by period,
// with the group totals and the balance series, then the value scale.
#include <algorithm>
#include <cmath>

#include "charts/histogram/histogram_objects.h"

#include "charts/histogram/histogram_layout.h"
#include "charts/histogram/histogram_painter.h"
#include "charts/histogram/histogram_settings.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/histogram_tool.h"
#include "platform/vudure/multi_layer.h"

namespace hs = histogram_setting;
namespace hc = histogram_column;

namespace {

// Negation of grouping 2 and the running total of a summary value.
void append_value(Histogram_series& s, const Cost_histogram_data& data, variant value) {
  // a value that is not a finite number has no place on the scale
  const unsigned code = value.GetTypeCode();
  // Only the two numeric type codes are tested; a NaN or infinity becomes an empty variant, while
  // values of other types pass through unchanged.
  if ((code == variant::vt_number || code == variant::vt_number_22) && !std::isfinite(histogram_number_of(value)))
    value = variant();
  // The sign is turned before the running total below, so under grouping 2 a summary series of
  // group 2 with 5 and 3 stores -5 and then -8.
  if ((data.grouping_flags & grouping_flag::grouping_2) && s.group_no == 2) value = histogram_negate(value);
  // The last stored value serves as the total so far, which is why callers clear the values first
  // and append in period order: 5, 3, 2 is stored as 5, 8, 10.
  if ((s.series_flags & series_flag::summary_value) && !s.values.empty()) value = histogram_add(s.values.back(), value);
  s.values.push_back(std::move(value));
}

// Fills each series from its accumulator and then appends the group totals. Those are added to the
// same list, so a second fill without read_settings clearing it would treat the old totals as
// expression series and append another pair.
void fill_series(Cost_histogram_data& data, const kernel::iData_accumulator& accumulator, bool by_location,
                 const std::vector<double>* fed) {
  const kernel::Data_accumulator_definition& definition = accumulator.definition();
  const int periods = by_location ? definition.get_loc_periods_no() : definition.get_time_periods_no();
  for (Histogram_series& s : data.series) {
    s.values.clear();
    const int acc = definition.get_acc_no(s.preset_column, s.expression_set);
    // Accumulators of this kind take their values from an index, and only by time. The continue
    // below also passes over the fed amounts and the report date, so neither applies to such a
    // series.
    if (!by_location &&
        definition.get_kind(acc) == static_cast<std::int32_t>(kernel::Time_loc_accumulation::period_index)) {
      const std::shared_ptr<const kernel::Acc_period_index> index = accumulator.get_period_index(acc);
      Cost_histogram::fill_series_from_period_index(s, definition, data, index.get());
      continue;
    }
    const std::vector<kernel::Property_value> memory = accumulator.get_time_loc_accumulated_memory(acc, by_location);
    const bool first = &s == &data.series.front();
    for (int p = 0; p < periods; ++p) {
      const auto at = static_cast<std::size_t>(p);
      variant v = at < memory.size() ? histogram_value_of(memory[at]) : variant();
      // A period with no accumulated value, or one past the end of the memory, counts as 0, so the
      // values stay indexed by period.
      if (v.IsEmpty()) v = variant(0);
      // Fed amounts go to the first series only, and before append_value. If that series is a
      // running total, 10 fed into period 2 also raises the total of each later period by 10.
      if (first && fed && at < fed->size() && (*fed)[at] != 0)
        v = histogram_add(v, variant::from_number(vq_number((*fed)[at])));
      append_value(s, data, std::move(v));
    }
    // Finds the last period not later than the report date. With period dates 10, 20, 30 and
    // report date 20, the first later one is index 2, so the result is 1; a report date of 5 gives
    // -1, and one past all dates gives the last period.
    if (!by_location && (s.series_flags & series_flag::summary_value) &&
        (s.series_flags & series_flag::not_after_report_date) && definition.has_report_date()) {
      const std::vector<double>& dates = definition.period_dates();
      int first_later = periods;
      for (int p = 0; p < periods && static_cast<std::size_t>(p) < dates.size(); ++p)
        if (dates[static_cast<std::size_t>(p)] > definition.get_report_date()) {
          first_later = p;
          break;
        }
      s.report_date_period = first_later - 1;
    }
  }
  Cost_histogram::add_group_series(data, definition, periods);
}

// A vertical value step means that values run up the plot, so its height is the axis length;
// otherwise it is the width.
std::int32_t value_axis_length(const Cost_histogram_data& data) noexcept {
  return data.value_step.y != 0 ? data.plot_rect.height() : data.plot_rect.width();
}

}  // namespace

// Loads the chart's settings into the record and rebuilds the series list, one series per
// expression set, still without values. Many settings are written only when present, so a missing
// one leaves what the record held before; the two flag words are the exception and start from
// zero, because the code below only sets bits.
void Cost_histogram::read_settings(Cost_histogram_data& data,
                                   kernel::General_spreadsheet_presentation_settings* settings,
                                   const kernel::Column_preset_definition* preset, std::int32_t calendar_mode) {
  const Histogram_settings_reader r(settings);
  data.flags = 0;
  data.grouping_flags = 0;
  std::int32_t v = 0;
  r.get_text(hs::name, data.name);
  r.get_text(hs::format, data.format);
  // Falls back to the value format, which therefore has to be read first; the second balance color
  // below depends on the first in the same way.
  if (!r.get_text(hs::legend_format, data.legend_format)) data.legend_format = data.format;
  if (r.get_long(hs::balance_color, v)) data.balance_color = v;
  data.balance_second_color = r.long_or(hs::balance_second_color, data.balance_color);
  if (r.get_long(hs::balance_legend_color, v)) data.balance_legend_color = v;
  if (r.get_long(hs::balance_kind, v)) data.balance_kind = v;
  r.get_text(hs::add_group_label, data.add_group_label);
  r.get_text(hs::subtract_group_label, data.subtract_group_label);
  r.get_text(hs::balance_bar_label, data.balance_bar_label);
  r.get_text(hs::balance_bar_summary_label, data.balance_bar_summary_label);
  r.get_text(hs::balance_line_label, data.balance_line_label);
  r.get_text(hs::balance_line_summary_label, data.balance_line_summary_label);
  // The setting is in percent: 80 becomes a bar width of 0.8.
  if (r.get_long(hs::bar_width, v)) data.set_bar_width(v * 0.01);
  if (r.get_long(hs::grid_lines, v)) data.set_grid_lines(v);
  if (r.get_long(hs::background_color, v)) data.set_background_color(v);
  if (r.get_long(hs::grid_line_color, v)) data.set_grid_line_color(v);
  if (r.get_long(hs::legend_text_color, v)) data.set_legend_text_color(v);
  if (r.get_long(hs::orientation, v)) data.set_orientation(v);
  // The divisor is stored in hundredths, so a setting of 150 divides by 1.5.
  if (r.get_long(hs::divisor, v)) data.set_divisor(vq_number(std::round(v) / 100.0));
  if (r.get_long(hs::top_legend_width, v)) data.first_legend_width = v;
  if (r.get_long(hs::bottom_legend_width, v)) data.second_legend_width = v;
  // Unlike the top and bottom widths above, a missing left or right width goes back to 0 instead
  // of keeping the earlier one.
  data.left_legend_width = r.get_long(hs::left_legend_width, v) ? v : 0;
  data.right_legend_width = r.get_long(hs::right_legend_width, v) ? v : 0;
  if (r.is_on(hs::stacking)) data.grouping_flags |= grouping_flag::stacking;
  r.get_text(hs::currency_symbol, data.currency_symbol);
  r.get_number(hs::custom_min, data.custom_min);
  r.get_number(hs::custom_max, data.custom_max);
  r.get_number(hs::custom_summary_min, data.custom_summary_min);
  r.get_number(hs::custom_summary_max, data.custom_summary_max);
  read_font_and_side_legends(r, data);
  const struct {
    int id;
    std::int32_t bit;
  } flag_settings[] = {
      {hs::suppress_zero, cost_flag::suppress_zero},       {hs::top_legend, cost_flag::top_legend},
      {hs::bottom_legend, cost_flag::bottom_legend},       {hs::legend_outside, cost_flag::legend_outside},
      {hs::custom_axis, cost_flag::custom_axis},           {hs::group_summary, cost_flag::group_summary},
      {hs::show_currency, cost_flag::show_currency},       {hs::custom_summary_axis, cost_flag::custom_summary_axis},
      {hs::hide_grid_lines, cost_flag::hide_grid_lines},   {hs::text_rotate, cost_flag::text_rotate},
      {hs::relative_s_curve, cost_flag::relative_s_curve}, {hs::bars_on_top, cost_flag::bars_on_top},
  };
  for (const auto& f : flag_settings)
    if (r.is_on(f.id)) data.flags |= f.bit;
  // One setting holds the grouping, so at most one of the three bits is set; any other number
  // leaves them all off. The stacking bit set earlier is independent of it.
  if (r.get_long(hs::grouping, v)) {
    if (v == 1) data.grouping_flags |= grouping_flag::grouping_1;
    if (v == 2) data.grouping_flags |= grouping_flag::grouping_2;
    if (v == 3) data.grouping_flags |= grouping_flag::grouping_3;
  }
  // Reading also writes here: the caller's calendar mode is stored into the settings object.
  if (settings) settings->add_expression_def_long(hs::calendar_mode, calendar_mode);

  for (Histogram_series& s : data.series) s.clear();
  data.series.clear();
  data.clear_group_marks();
  // The series come from the second preset column. Without it the list stays empty, which compute
  // takes as the sign to ask the histogram tool for series.
  if (!preset || preset->columns.size() < 2) return;
  const kernel::Column_definition_record& column = preset->columns[1];
  for (const int set : histogram_column_sets(column)) {
    Histogram_series s;
    s.series_flags = 0;
    const auto prop = [&](int id, std::int32_t otherwise) {
      return histogram_column_long_or(column, set, id, otherwise);
    };
    s.value_kind = prop(hc::value_kind, s.value_kind);
    s.group_no = prop(hc::group_no, s.group_no);
    // The mark lets add_group_series show a group's total in the summary only when some series
    // belongs to that group.
    data.mark_group_used(s.group_no);
    s.value_color = prop(hc::value_color, s.value_color);
    s.summary_color = prop(hc::summary_color, s.summary_color);
    if (const std::string* label = column.get_expression_def(set, hc::value_label)) s.label = vq_string(*label);
    if (prop(hc::visible_in_chart, 0)) s.series_flags |= series_flag::in_chart;
    if (prop(hc::visible_in_summary, 0)) s.series_flags |= series_flag::in_summary;
    // Set on the series and also on the whole chart, so one filled line is enough to turn on the
    // chart's flag.
    if (prop(hc::fill_under_line, 0)) {
      s.series_flags |= series_flag::fill_under_line;
      data.flags |= cost_flag::fill_under_line;
    }
    s.line_style = prop(hc::line_style, s.line_style);
    s.line_width = prop(hc::line_width, s.line_width);
    s.summary_background_color = prop(hc::summary_background_color, s.summary_background_color);
    if (prop(hc::summary_value, 0)) s.series_flags |= series_flag::summary_value;
    if (prop(hc::not_after_report_date, 0)) s.series_flags |= series_flag::not_after_report_date;
    s.bar_pattern = prop(hc::bar_pattern, s.bar_pattern);
    s.bar_pattern_color = prop(hc::bar_pattern_color, s.bar_pattern_color);
    s.extra_flag = prop(hc::extra_flag, 0) != 0 ? 1 : 0;
    // This column and set pair is the key with which fill_series looks up the series' accumulator;
    // a wrong pair would show another column's figures.
    s.preset_column = 1;
    s.expression_set = set;
    data.series.push_back(std::move(s));
  }
}

void Cost_histogram::compute_by_time(Cost_histogram_data& data, const kernel::iData_accumulator& accumulator,
                                     const std::vector<double>* fed) {
  fill_series(data, accumulator, false, fed);
}

// By location, fill_series reads accumulated memory for index accumulators too, and leaves the
// report date period alone.
void Cost_histogram::compute_by_location(Cost_histogram_data& data, const kernel::iData_accumulator& accumulator,
                                         const std::vector<double>* fed) {
  fill_series(data, accumulator, true, fed);
}

// Merges the index with the definition's periods and appends the resulting values through
// append_value, so negation and running totals apply here as they do for accumulated memory.
void Cost_histogram::fill_series_from_period_index(Histogram_series& series,
                                                   const kernel::Data_accumulator_definition& definition,
                                                   const Cost_histogram_data& data,
                                                   const kernel::Acc_period_index* index) {
  series.values.clear();
  kernel::Acc_period_index merged;
  histogram_merged_index(index, definition, merged);
  // An empty index leaves the series without values; the group and balance sums check the size for
  // each period and pass over it.
  if (merged.size() == 0) return;
  for (const double v : histogram_index_values(merged, definition.period_dates()))
    append_value(series, data, variant(v));
}

// Sums groups 1 and 2 for each period into two additional series, then adds the balance series if
// grouping 3 is on. It needs the values of all expression series to be complete.
void Cost_histogram::add_group_series(Cost_histogram_data& data, const kernel::Data_accumulator_definition& definition,
                                      std::int32_t periods) {
  Histogram_series add, subtract;
  for (Histogram_series* g : {&add, &subtract}) {
    g->series_flags = series_flag::group;
    g->value_color = g->summary_color = data.legend_text_color;
    g->summary_background_color = data.background_color;
  }
  add.label = data.add_group_label;
  subtract.label = data.subtract_group_label;
  const double scale = data.compute_summary_scale().GetDouble();
  // Series beyond the number of accumulators are left out of the totals.
  const std::size_t count = std::min(data.series.size(), definition.accumulator_count());
  for (std::int32_t p = 0; p < periods; ++p) {
    variant sums[2] = {variant(0), variant(0)};
    variant scaled[2] = {variant(0), variant(0)};
    for (std::size_t i = 0; i < count; ++i) {
      const Histogram_series& s = data.series[i];
      // Only groups 1 and 2 are summed, and a series shorter than the period count simply stops
      // contributing.
      if ((s.group_no != 1 && s.group_no != 2) || static_cast<std::size_t>(p) >= s.values.size()) continue;
      const variant& v = s.values[static_cast<std::size_t>(p)];
      const int g = s.group_no - 1;
      sums[g] = histogram_add(sums[g], v);
      // The scaled sum brings running totals down to the size of the period values. With a scale
      // of 10, a summary value of 1000 adds 1000 to the plain sum but 100 to the scaled one.
      scaled[g] =
          histogram_add(scaled[g], (s.series_flags & series_flag::summary_value) ? histogram_divide(v, scale) : v);
    }
    add.values.push_back(sums[0]);
    subtract.values.push_back(sums[1]);
    add.scaled_values.push_back(scaled[0]);
    subtract.scaled_values.push_back(scaled[1]);
  }
  // With grouping 3 the totals stay out of the summary, where the balance series take their place.
  if ((data.flags & cost_flag::group_summary) && !(data.grouping_flags & grouping_flag::grouping_3)) {
    if (data.is_group_used(1)) add.series_flags |= series_flag::in_summary;
    if (data.is_group_used(2)) subtract.series_flags |= series_flag::in_summary;
  }
  data.series.push_back(std::move(add));
  data.series.push_back(std::move(subtract));
  // The totals are already in the list at this point; add_balance_series recognises them by their
  // group flag and does not count them again.
  if (data.grouping_flags & grouping_flag::grouping_3) add_balance_series(data, periods);
  data.apply_custom_summary_scale();
}

// Nets group 1 against group 2 for each period, in up to four series: bars and lines, each as
// period values or running totals. A slot is created when its first non-empty value turns up, and
// takes its colors, pattern and fill from the series that supplied it.
void Cost_histogram::add_balance_series(Cost_histogram_data& data, std::int32_t periods) {
  // Slots: bar, bar summary, line, line summary.
  std::unique_ptr<Histogram_series> slots[4];
  std::vector<int> order;
  const double scale = data.compute_summary_scale().GetDouble();
  const vq_string* labels[4] = {&data.balance_bar_label, &data.balance_bar_summary_label, &data.balance_line_label,
                                &data.balance_line_summary_label};
  const std::size_t expression_series = data.series.size();
  // Periods form the outer loop, so the order of the new series follows the earliest period with a
  // value, then the order of the source series.
  for (std::int32_t p = 0; p < periods; ++p) {
    for (std::size_t i = 0; i < expression_series; ++i) {
      const Histogram_series& s = data.series[i];
      if (s.series_flags & (series_flag::group | series_flag::balance)) continue;
      if ((s.group_no != 1 && s.group_no != 2) || static_cast<std::size_t>(p) >= s.values.size()) continue;
      const variant& v = s.values[static_cast<std::size_t>(p)];
      if (v.IsEmpty()) continue;
      const bool summary = (s.series_flags & series_flag::summary_value) != 0;
      // Kind 2 selects the line slots and a running total adds one: a bar series goes to slot 0, a
      // line running total to slot 3.
      const int slot = (s.value_kind == 2 ? 2 : 0) + (summary ? 1 : 0);
      if (!slots[slot]) {
        auto b = std::make_unique<Histogram_series>();
        b->series_flags = series_flag::balance | series_flag::in_chart | (summary ? series_flag::summary_value : 0) |
                          ((data.flags & cost_flag::group_summary) ? series_flag::in_summary : 0) |
                          (s.series_flags & series_flag::fill_under_line);
        b->label = *labels[slot];
        b->value_kind = s.value_kind;
        b->value_color = s.value_color;
        b->bar_pattern = s.bar_pattern;
        b->bar_pattern_color = s.bar_pattern_color;
        b->second_color = data.balance_second_color;
        b->summary_color = data.balance_legend_color;
        b->summary_background_color = data.background_color;
        // Zeros for all periods let a slot that first appears in a later period still be indexed
        // from the first one.
        b->values.assign(static_cast<std::size_t>(periods), variant(0));
        b->scaled_values.assign(static_cast<std::size_t>(periods), variant(0));
        slots[slot] = std::move(b);
        order.push_back(slot);
      }
      Histogram_series& b = *slots[slot];
      // Group 1 adds and group 2 subtracts, so 100 and 30 give 70. Group 2 values arrive here with
      // their own sign, because append_value negates them only under grouping 2, which cannot be
      // on together with grouping 3.
      const variant signed_value = s.group_no == 1 ? v : histogram_negate(v);
      const auto at = static_cast<std::size_t>(p);
      b.values[at] = histogram_add(b.values[at], signed_value);
      b.scaled_values[at] =
          histogram_add(b.scaled_values[at], summary ? histogram_divide(signed_value, scale) : signed_value);
    }
  }
  // Appended only after the loops, since growing the list earlier would invalidate the references
  // into it.
  for (const int slot : order) data.series.push_back(std::move(*slots[slot]));
  if (!order.empty()) data.set_group_count(static_cast<std::int32_t>(order.size()));
}

// Projects the period boundaries through the calc object and keeps the distances between
// neighbours. Points at 10, 40 and 90 give widths 30 and 50, one fewer than the points.
void Cost_histogram::place_periods(Cost_histogram_data& data, const kernel::Data_accumulator_definition* definition,
                                   CMultiLayerCalcObject* calc, bool data_bit, bool by_location) {
  data.period_widths.clear();
  if (!calc || !definition) return;
  const std::vector<double>& table = by_location ? definition->period_locations() : definition->period_dates();
  // The points are rebuilt only when the data changed; otherwise those already in the calc object
  // are projected again.
  if (data_bit) {
    calc->ClearPoints();
    for (const double entry : table) {
      vq_date date;
      // A serial that does not convert becomes a default date instead of being dropped, so point
      // indexes still match the table.
      if (!by_location && !vq_date_from_serial(entry, date)) date = vq_date();
      calc->Add(CGTLPoint{CTimeLocPoint(date, by_location ? entry : 0.0)});
    }
  }
  calc->InvalidateLayer(calc->GetDataLayer());
  const bool along_x = data.category_step.x != 0 || data.category_step.y == 0;
  const auto project = [&](std::size_t i) {
    const Vu_point p = calc->logical_point(i);
    return along_x ? p.x : p.y;
  };
  const std::size_t n = calc->point_count();
  // Written as i + 1 < n because n - 1 would wrap around for zero points. The absolute value keeps
  // widths positive when the axis runs backwards.
  for (std::size_t i = 0; i + 1 < n; ++i) data.period_widths.push_back(std::abs(project(i + 1) - project(i)));
  if (n > 0) {
    const std::int32_t first = project(0);
    data.first_period_pos = (data.orientation == 2 || data.orientation == 4) ? -first : first;
  }
}

// Derives the value per pixel u, the value per grid line s, the pixels per grid line g and the
// baseline. For a top of 100, a bottom of -50, a length of 200 and 5 lines without a custom axis:
// u is 0.75, s is 20, g is about 26.7, the baseline lies at 66 and the grid step is 27.
void Cost_histogram::compute_scale(Cost_histogram_data& data) {
  const variant top = data.axis_top();
  const variant bottom = data.axis_bottom();
  const double length = value_axis_length(data);
  const double n = data.grid_lines < 1 ? 1 : data.grid_lines;
  data.baseline_offset = 0;
  data.grid_step_pixels = 0;
  data.value_per_grid_line = variant::from_number(vq_number(0.0));
  data.value_per_pixel = 0;
  // The results are reset above, so a plot without length leaves a zero scale and not the one of
  // the previous size.
  if (length <= 0) return;
  const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
  const double mx = finite(histogram_number_of(top)), mn = finite(histogram_number_of(bottom));
  const bool custom = (data.flags & cost_flag::custom_axis) != 0;
  double u = 0;
  // Without a custom axis the range is stretched to include zero: values from 40 to 100 are scaled
  // over 100, not 60. A custom axis uses exactly its own range.
  if (custom)
    u = (mx - mn) / length;
  else if (mx > 0 && mn > 0)
    u = mx / length;
  else if (mx < 0 && mn < 0)
    u = (0 - mn) / length;
  else
    u = (mx - mn) / length;
  // With top and bottom both zero the range is empty, and the divisions by u below would fail.
  if (u == 0) u = 1;
  const double a = std::fabs(mx), b = std::fabs(mn);
  double s = 0;
  // A custom axis on one side of zero divides only its own range: 40 to 100 with 5 lines gives a
  // step of 12. Otherwise the larger side sets the step.
  if (custom && mx >= 0 && mn >= 0)
    s = (a - b) / n;
  else if (custom && mx <= 0 && mn <= 0)
    s = (b - a) / n;
  else
    s = std::max(a, b) / n;
  // Rounded to hundredths before the pixel step is derived, so the lines are spaced for the
  // rounded value.
  s = std::round(s * 100.0) / 100.0;
  const double g = s / u;
  double start = 0;
  // On a custom axis away from zero the baseline can lie outside the plot: 40 to 100 over 200
  // pixels puts it at -133.
  if (custom && mx >= 0 && mn >= 0)
    start = length - a / u;
  else if (custom && mx <= 0 && mn <= 0)
    start = b / u;
  else
    start = a >= b ? length - n * g : n * g;
  // Clamped before the cast, because converting a double outside the integer's range is undefined
  // behaviour.
  const auto pixels = [](double v) {
    return static_cast<std::int32_t>(std::isfinite(v) ? std::clamp(v, -1.0e9, 1.0e9) : 0.0);
  };
  data.baseline_offset = pixels(start);
  // Adding one half before the truncating cast rounds the step to the nearest pixel; the baseline
  // above is just truncated.
  data.grid_step_pixels = pixels(g + 0.5);
  data.value_per_grid_line = variant::from_number(vq_number(s));
  data.value_per_pixel = u;
}

// Turns values into signed pixel lengths, one per value so that the indexes match, and relies on
// the value per pixel from compute_scale. A running total of 1000 with a summary scale of 10 and
// 0.5 per pixel becomes 200.
void Cost_histogram::compute_lengths(Cost_histogram_data& data) {
  if (data.series.empty() || value_axis_length(data) <= 0) return;
  const double u = data.value_per_pixel == 0 ? 1 : data.value_per_pixel;
  const double scale = data.get_summary_scale().GetDouble();
  for (Histogram_series& s : data.series) {
    s.lengths.clear();
    const double by = (s.series_flags & series_flag::summary_value) ? scale : 1.0;
    for (const variant& v : s.values)
    {
      // far beyond the plot is still a picture; no number is no length
      const double length = histogram_number_of(v) / u / by;
      s.lengths.push_back(std::isfinite(length) ? static_cast<std::int32_t>(std::clamp(length, -1.0e7, 1.0e7)) : 0);
    }
  }
}

namespace {

// A histogram whose presentation names no series shows those the registered
// histogram tool gives (the cost series of the presentation the user works
// in), as far as they run over as many periods as its own.
void take_tool_series(Cost_histogram_data& data, const kernel::iData_accumulator* accumulator) {
  Histogram_tool* tool = Graph_resources::get_instance().GetGraphicsManager().get_histogram_tool(0);
  if (!tool) return;
  tool->fill_series(data);
  const std::size_t periods =
      accumulator ? static_cast<std::size_t>(std::max(accumulator->definition().get_time_periods_no(), 0)) : 0;
  // Series of a different length cannot be matched to this chart's periods and are dropped; with
  // no periods at all, none is kept.
  std::erase_if(data.series, [periods](const Histogram_series& s) { return s.values.size() != periods || !periods; });
  for (const Histogram_series& s : data.series) data.mark_group_used(s.group_no);
}

}  // namespace

// Runs the stages in order: settings, values, then geometry. Bit 1 of the context's dirty word
// triggers reading the settings and refilling the values; a changed rectangle only sets bit 2.
void Cost_histogram::compute(const Vu_rect& rect, Vu_canvas* dc, Histogram_compute_context& ctx,
                             kernel::General_spreadsheet_presentation_settings* settings,
                             const kernel::Column_preset_definition* preset,
                             const kernel::iData_accumulator* accumulator) {
  m_data.holder = ctx.holder;
  const bool data_bit = (ctx.dirty & 0x1u) != 0;
  if (data_bit) read_settings(m_data, settings, preset, ctx.calendar_mode);
  // Noted before the fill, because fill_series appends the two group totals even when there are no
  // columns, and the list would no longer be empty.
  const bool no_columns = data_bit && m_data.series.empty();
  if (!(rect == m_last_rect)) {
    m_last_rect = rect;
    ctx.dirty |= 0x2u;
  }
  const bool by_location = ctx.mode == 2;
  if (data_bit && accumulator) {
    if (by_location)
      compute_by_location(m_data, *accumulator, ctx.fed);
    else
      compute_by_time(m_data, *accumulator, ctx.fed);
  }
  if (no_columns && !by_location) {
    // what the computation derived from no series is no picture either
    for (Histogram_series& s : m_data.series) s.clear();
    m_data.series.clear();
    m_data.clear_group_marks();
    take_tool_series(m_data, accumulator);
  }
  // Returns with the dirty bits still set, so a later full computation with the same context reads
  // the data again.
  if (ctx.values_only()) return;
  // The layout of the record (value labels and areas) needs a device
  // context; without one the geometry waits for the next drawing.
  if (dc) {
    prepare_value_labels(m_data, dc);
    place_periods(m_data, accumulator ? &accumulator->definition() : nullptr, ctx.calc, data_bit, by_location);
    // The scale has to come before the lengths, which divide by its value per pixel.
    compute_scale(m_data);
    compute_lengths(m_data);
  }
  ctx.dirty = 0;
  ctx.computed = true;
}

void Cost_histogram::draw(Vu_canvas* dc, Histogram_holder* holder, CDrawArea* area, const Vu_rect& clip_box) const {
  if (!dc) return;
  Cost_histogram_painter painter(*dc, m_data, holder, area, clip_box);
  painter.draw();
}
