// The resource histogram: per histogram column a lane of bars, each a run of
// periods whose levels fall in the same colour interval.
#include <algorithm>
#include <cmath>

#include "charts/histogram/histogram_frame.h"
#include "charts/histogram/histogram_objects.h"
#include "charts/histogram/histogram_layout.h"
#include "charts/histogram/histogram_painter.h"
#include "charts/histogram/histogram_settings.h"
#include "platform/kernel/presentation/histogram_intervals.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/vudure/multi_layer.h"

namespace hs = histogram_setting;
namespace hc = histogram_column;

namespace {

// A serial that cannot be converted gives a default-constructed date, so callers need no failure
// path.
vq_date date_of(double serial) {
  vq_date d;
  if (!vq_date_from_serial(serial, d)) d = vq_date();
  return d;
}

// An index past the end of the memory reads as an empty value, which histogram_load_to_level turns
// into level 0. This lets the loops run over the definition's period count even when fewer values
// are stored.
variant load_at(const std::vector<kernel::Property_value>& memory, int i) {
  return static_cast<std::size_t>(i) < memory.size() ? histogram_value_of(memory[static_cast<std::size_t>(i)])
                                                     : variant();
}

// The first lane's loads with what Basic fed added, period by period.
std::vector<kernel::Property_value> with_fed(std::vector<kernel::Property_value> memory,
                                             const std::vector<double>* fed) {
  // The memory arrives by value, so the additions below leave the caller's figures alone.
  if (!fed) return memory;
  // Fed values past the stored ones count as loads of their own, so the list grows to hold them.
  if (memory.size() < fed->size()) memory.resize(fed->size());
  for (std::size_t i = 0; i < fed->size(); ++i) {
    // A fed 0 leaves the stored value and its kind as they are, while another amount makes it a
    // number: stored 3 with 2 fed becomes 5.0.
    if ((*fed)[i] == 0) continue;
    double load = 0;
    // A stored value that gives no number counts as 0 instead of cancelling the fed amount.
    if (!kernel::accumulable_number(memory[i], load)) load = 0;
    load += (*fed)[i];
    // a sum beyond the numbers is no load
    memory[i] = std::isfinite(load) ? kernel::Property_value(load) : kernel::Property_value();
  }
  return memory;
}

// The level of a period's load as a whole number.
std::int32_t level_of(const variant& load, std::int32_t factor) {
  return histogram_value_to_long(histogram_load_to_level(load, factor));
}

// Places the bar while the caller's object is still whole, then moves it into the row, so the
// caller must not read it afterwards. A values-only computation skips the positions.
void finish_bar(Resource_histogram_data& data, Resource_histogram_row& row, Resource_histogram_bar& bar,
                Histogram_compute_context& ctx, bool by_location) {
  if (!ctx.values_only()) Resource_histogram::place_bar(data, bar, ctx.calc, by_location);
  row.bars.push_back(std::move(bar));
}

}  // namespace

// Reads the look first, then rebuilds the rows from the column preset. Settings guarded by an if
// keep their earlier value when absent, while flags, legend widths, text placement and alignment
// and the filter mark fall back to 0. The old bars are gone afterwards, so they must be computed
// again.
void Resource_histogram::read_settings(Resource_histogram_data& data,
                                       kernel::General_spreadsheet_presentation_settings* settings,
                                       const kernel::Column_preset_definition* preset, std::int32_t calendar_mode) {
  const Histogram_settings_reader r(settings);
  data.flags = 0;
  std::int32_t v = 0;
  if (r.get_long(hs::orientation, v)) data.set_orientation(v);
  if (r.get_long(hs::background_color, v)) data.background_color = v;
  if (r.get_long(hs::grid_line_color, v)) data.grid_line_color = v;
  data.left_legend_width = r.get_long(hs::left_legend_width, v) ? v : 0;
  data.right_legend_width = r.get_long(hs::right_legend_width, v) ? v : 0;
  const struct {
    int id;
    std::int32_t bit;
  } flag_settings[] = {
      {hs::top_legend, cost_flag::top_legend},
      {hs::bottom_legend, cost_flag::bottom_legend},
      {hs::legend_outside, cost_flag::legend_outside},
      {hs::hide_grid_lines, cost_flag::hide_grid_lines},
      {hs::suppress_zero, cost_flag::suppress_zero},
      {hs::group_summary, cost_flag::group_summary},
      {hs::bar_text_start_end, cost_flag::bar_text_start_end},
  };
  for (const auto& f : flag_settings)
    if (r.is_on(f.id)) data.flags |= f.bit;
  if (r.get_long(hs::grid_line_style, v)) data.grid_line_style = v;
  if (r.get_long(hs::grid_line_width, v)) data.grid_line_width = v;
  // The setting is a percentage: 80 becomes 0.8.
  if (r.get_long(hs::bar_width, v)) data.bar_width = v * 0.01;
  read_font_and_side_legends(r, data);
  const std::string* format = r.text(hs::bar_text_format);
  // Without a format of its own the histogram captures the current date format here, so a later
  // change of that format shows after the next reading of the settings.
  data.bar_text_format = format && !format->empty() ? vq_string(*format) : vq_date::GetCurrentFormat();
  data.bar_text_placement = r.long_or(hs::bar_text_placement, 0);
  data.bar_text_alignment = r.long_or(hs::bar_text_alignment, 0);
  // Goes the other way: the caller's calendar mode is written into the settings, so reading them
  // also changes them.
  if (settings) settings->add_expression_def_long(hs::calendar_mode, calendar_mode);
  data.has_filter = r.is_on(hs::has_filter) ? 1 : 0;

  // Rows point into interval_sets without owning anything there, so they are dropped before the
  // sets.
  for (Resource_histogram_row& row : data.rows) row.clear();
  data.rows.clear();
  data.interval_sets.clear();
  // The rows come from the second column of the preset; with fewer columns the histogram stays
  // without rows.
  if (!preset || preset->columns.size() < 2) return;
  const kernel::Column_definition_record& column = preset->columns[1];
  for (const int set : histogram_column_sets(column)) {
    Resource_histogram_row row;
    const std::string* label = column.get_expression_def(set, hc::value_label);
    row.label = vq_string(label ? std::string_view(*label) : std::string_view("BŁĄD"));
    // Missing or unreadable interval text leaves row.intervals null; such a row keeps its label
    // but gets no bars.
    if (const std::string* text = column.get_expression_def(set, hc::intervals)) {
      std::vector<kernel::Histogram_interval> list;
      if (kernel::parse_histogram_intervals(*text, list)) {
        auto intervals = std::make_shared<const kernel::iHistogram_interval_set>(std::move(list));
        // The row holds a bare pointer, and the shared pointer stored next keeps the set alive for
        // as long as data.interval_sets holds it.
        row.intervals = intervals.get();
        data.interval_sets.push_back(std::move(intervals));
      }
    }
    const std::int32_t factor = histogram_column_long_or(column, set, hc::resource_factor, 1);
    // A factor of 0 is read as 1, since histogram_load_to_level would otherwise throw a division
    // by zero for a positive load.
    row.resource_factor = factor == 0 ? 1 : factor;
    // Together with the expression set this number finds the accumulator through get_acc_no, so it
    // must match the preset column read above.
    row.preset_column = 1;
    row.expression_set = set;
    data.rows.push_back(std::move(row));
  }
}

// Gives each lane with intervals its bars, choosing the path by the accumulator's kind: a period
// index brings its own dates, other kinds store one value per period. ctx.fed is narrowed for each
// lane, because fill_row_from_period_index reads it from the context, and is put back after the
// loop.
void Resource_histogram::compute_by_time(Resource_histogram_data& data, const kernel::iData_accumulator& accumulator,
                                         Histogram_compute_context& ctx) {
  const kernel::Data_accumulator_definition& definition = accumulator.definition();
  const std::vector<double>* const fed = ctx.fed;
  for (Resource_histogram_row& row : data.rows) {
    row.bars.clear();
    // what Basic fed goes into the first lane only
    ctx.fed = &row == &data.rows.front() ? fed : nullptr;
    if (!row.intervals) continue;
    const int acc = definition.get_acc_no(row.preset_column, row.expression_set);
    if (definition.get_kind(acc) == static_cast<std::int32_t>(kernel::Time_loc_accumulation::period_index)) {
      kernel::Acc_period_index index;
      // What get_period_index returns is a temporary that lives until this statement ends, long
      // enough for the copy to be made.
      histogram_merged_index(accumulator.get_period_index(acc).get(), definition, index);
      fill_row_from_period_index(data, row, definition, index, ctx);
    } else {
      fill_row_from_periods(data, row, definition,
                            with_fed(accumulator.get_time_loc_accumulated_memory(acc, false), ctx.fed), ctx);
    }
  }
  ctx.fed = fed;
}

// Each bar starts at period i and grows while the following periods reach the same interval
// threshold. With start 100, step 7 and a run over periods 2 to 4, next is 5 and the bar reaches
// from serial day 114 to 135.
void Resource_histogram::fill_row_from_periods(Resource_histogram_data& data, Resource_histogram_row& row,
                                               const kernel::Data_accumulator_definition& definition,
                                               const std::vector<kernel::Property_value>& memory,
                                               Histogram_compute_context& ctx) {
  const int n = definition.get_time_periods_no();
  const double start = definition.get_start_date(), step = definition.get_time_interval();
  for (int i = 0; i < n;) {
    Resource_histogram_bar bar;
    bar.start = date_of(start + step * i);
    const variant level = histogram_load_to_level(load_at(memory, i), row.resource_factor);
    bar.value = histogram_value_to_long(level);
    bar.text = histogram_whole_text(level);
    // The loop below compares thresholds with bar.value as it stands after this call, so the order
    // must be kept.
    Histogram_frame::get_or_create_interval_set(bar, row.intervals);
    int next = i + 1;
    while (next < n && Histogram_frame::interval_threshold(level_of(load_at(memory, next), row.resource_factor),
                                                           row.intervals) == bar.value)
      ++next;
    bar.end = date_of(start + step * next);
    finish_bar(data, row, bar, ctx, false);
    i = next;
  }
  // Merging goes by positions when finish_bar has placed the bars and by dates otherwise; the
  // condition has to match the one under which place_bar does its work.
  merge_bars(row, !ctx.values_only() && ctx.calc);
}

// Fixed periods are sampled into one load each, and runs of equal loads share a bar. Otherwise
// each entry of the index becomes a bar that lasts until the next entry starts, so a gap between
// entries belongs to the earlier bar.
void Resource_histogram::fill_row_from_period_index(Resource_histogram_data& data, Resource_histogram_row& row,
                                                    const kernel::Data_accumulator_definition& definition,
                                                    const kernel::Acc_period_index& index,
                                                    Histogram_compute_context& ctx) {
  if (definition.has_fixed_time_periods()) {
    const std::vector<double>& dates = definition.period_dates();
    std::vector<double> loads = histogram_index_values(index, dates);
    // Fed amounts beyond the last fixed period are ignored here, since there are no boundaries for
    // them; with_fed, by contrast, lengthens its list.
    if (ctx.fed)
      for (std::size_t k = 0; k < loads.size() && k < ctx.fed->size(); ++k) {
        loads[k] += (*ctx.fed)[k];
        if (!std::isfinite(loads[k])) loads[k] = 0;
      }
    for (std::size_t k = 0; k < loads.size();) {
      // Loads are compared exactly, before levelling: with factor 4, loads 9 and 10 make separate
      // bars although 2.25 and 2.5 both round up to 3. Joining such bars is left to merge_bars.
      std::size_t next = k + 1;
      while (next < loads.size() && loads[next] == loads[k]) ++next;
      Resource_histogram_bar bar;
      // dates has one entry more than loads and next is at most loads.size(), so dates[next] is a
      // valid end even for the last run.
      make_bar(bar, dates[k], dates[next], variant(loads[k]), row, data, ctx);
      k = next;
    }
    merge_bars(row, !ctx.values_only() && ctx.calc);
    return;
  }
  for (std::size_t i = 0; const kernel::Acc_period* p = index.get_period_entry_at_pos(i); ++i) {
    const kernel::Acc_period* following = index.get_period_entry_at_pos(i + 1);
    Resource_histogram_bar bar;
    // The last entry has no follower and lasts until the definition's end date.
    make_bar(bar, p->start, following ? following->start : definition.get_end_date(), histogram_value_of(p->value), row,
             data, ctx);
  }
}

void Resource_histogram::make_bar(Resource_histogram_bar& bar, double start, double end, const variant& load,
                                  Resource_histogram_row& row, Resource_histogram_data& data,
                                  Histogram_compute_context& ctx) {
  bar.start = date_of(start);
  bar.end = date_of(end);
  const variant level = histogram_load_to_level(load, row.resource_factor);
  // Rounding up lets a started unit count as a whole one: load 10 with factor 4 gives level 2.5
  // and bar value 3.
  const double whole = std::ceil(histogram_number_of(level));
  // a level beyond a long is the largest one, no level none
  bar.value = std::isfinite(whole) ? static_cast<std::int32_t>(std::clamp(whole, -2147483648.0, 2147483647.0)) : 0;
  // The text is taken from the rounded value before the interval set is looked up, so level 2.5 is
  // written as 3.
  bar.text = histogram_whole_text(variant(bar.value));
  Histogram_frame::get_or_create_interval_set(bar, row.intervals);
  finish_bar(data, row, bar, ctx, false);
}

// Loads are used as they are, without the row's resource factor, and adjoining steps join when
// they round up to the same whole number: 1.2 and 1.9 share a bar, 2.1 starts the next. Value and
// text come from the first step of the run.
void Resource_histogram::compute_by_location(Resource_histogram_data& data,
                                             const kernel::iData_accumulator& accumulator,
                                             Histogram_compute_context& ctx) {
  const kernel::Data_accumulator_definition& definition = accumulator.definition();
  const int n = definition.get_loc_periods_no();
  const double start = definition.get_start_location(), step = definition.get_location_step();
  for (Resource_histogram_row& row : data.rows) {
    row.bars.clear();
    if (!row.intervals) continue;
    // The fed list is chosen per lane as an argument, so ctx.fed needs no saving and restoring as
    // in compute_by_time.
    const std::vector<kernel::Property_value> memory = with_fed(
        accumulator.get_time_loc_accumulated_memory(definition.get_acc_no(row.preset_column, row.expression_set), true),
        &row == &data.rows.front() ? ctx.fed : nullptr);
    for (int i = 0; i < n;) {
      Resource_histogram_bar bar;
      bar.start_location = start + step * i;
      const variant load = load_at(memory, i);
      bar.value = histogram_value_to_long(load);
      bar.text = histogram_whole_text(load);
      Histogram_frame::get_or_create_interval_set(bar, row.intervals);
      const double first = std::ceil(histogram_number_of(load));
      int next = i + 1;
      while (next < n && std::ceil(histogram_number_of(load_at(memory, next))) == first) ++next;
      // next is the first step outside the run, so its start is the bar's end: start 50, step 10
      // and a run over steps 0 to 2 end at 80.
      bar.end_location = start + step * next;
      finish_bar(data, row, bar, ctx, true);
      i = next;
    }
  }
}

// Turns the two ends of a bar into drawing positions by way of the caller's calculation object,
// whose earlier points are discarded. Without that object the positions stay as they are.
void Resource_histogram::place_bar(const Resource_histogram_data& data, Resource_histogram_bar& bar,
                                   CMultiLayerCalcObject* calc, bool by_location) {
  if (!calc) return;
  calc->ClearPoints();
  // The axis not in use gets a neutral value: an empty date for bars by location, location 0 for
  // bars by time.
  if (by_location) {
    calc->Add(CGTLPoint{CTimeLocPoint(vq_date(), bar.start_location)});
    calc->Add(CGTLPoint{CTimeLocPoint(vq_date(), bar.end_location)});
  } else {
    calc->Add(CGTLPoint{CTimeLocPoint(bar.start, 0.0)});
    calc->Add(CGTLPoint{CTimeLocPoint(bar.end, 0.0)});
  }
  // Invalidated after the points are added and before they are read back, so the positions belong
  // to the new points.
  calc->InvalidateLayer(calc->GetDataLayer());
  const Vu_point a = calc->logical_point(0), b = calc->logical_point(1);
  // The orientation picks the coordinate that runs along the lane; for a value other than 0 and 1
  // no position is set.
  if (data.orientation == 0) {
    bar.start_pos = a.x;
    bar.end_pos = b.x;
  } else if (data.orientation == 1) {
    bar.start_pos = a.y;
    bar.end_pos = b.y;
  }
}

// Removes empty bars and joins touching neighbours of equal value, judged by positions when the
// bars are placed and by dates otherwise. Positions can coincide where dates differ, so a placed
// row may end up with fewer bars.
void Resource_histogram::merge_bars(Resource_histogram_row& row, bool placed) {
  const auto empty = [&](const Resource_histogram_bar& b) {
    return placed ? b.start_pos == b.end_pos : b.start.GetData() == b.end.GetData();
  };
  const auto touching = [&](const Resource_histogram_bar& previous, const Resource_histogram_bar& b) {
    return placed ? b.start_pos == previous.end_pos : b.start.GetData() == previous.end.GetData();
  };
  std::vector<Resource_histogram_bar>& bars = row.bars;
  // Starts at the second bar because each is compared with its predecessor; the first one stays in
  // any case. After an erase i does not advance, so the grown bar meets its next neighbour.
  for (std::size_t i = 1; i < bars.size();) {
    Resource_histogram_bar& previous = bars[i - 1];
    Resource_histogram_bar& b = bars[i];
    // Dropping an empty bar lets its neighbours touch: 10 to 20 with value 3, 20 to 20 with value
    // 5 and 20 to 30 with value 3 become one bar from 10 to 30.
    if (empty(b)) {
      bars.erase(bars.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (b.value == previous.value && touching(previous, b)) {
      // Both ends are copied before the erase, which invalidates b; start and text remain those of
      // the earlier bar.
      previous.end_pos = b.end_pos;
      previous.end = b.end;
      bars.erase(bars.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// Brings m_data up to date by the dirty bits: bit 1 rereads the settings, and bit 2, also set here
// when the rectangle changes, asks for the bars alone. Calling again with the same rectangle and
// no new bits keeps the bars, though a canvas still has the layout prepared anew.
void Resource_histogram::compute(const Vu_rect& rect, Vu_canvas* dc, Histogram_compute_context& ctx,
                                 kernel::General_spreadsheet_presentation_settings* settings,
                                 const kernel::Column_preset_definition* preset,
                                 const kernel::iData_accumulator* accumulator) {
  m_data.holder = ctx.holder;
  if (!(rect == m_last_rect)) {
    m_last_rect = rect;
    ctx.dirty |= 0x2u;
  }
  if (ctx.dirty & 0x1u) read_settings(m_data, settings, preset, ctx.calendar_mode);
  // laid out after the settings are read, so a changed legend shows at once
  if (dc) prepare_resource_layout(m_data);
  // Bit 1 counts here too, because read_settings rebuilds the rows without bars.
  if (ctx.dirty & 0x3u) {
    // Without an accumulator the rows and their labels stay, but bars of an earlier computation
    // are removed.
    if (!accumulator) {
      for (Resource_histogram_row& row : m_data.rows) row.bars.clear();
    } else if (ctx.mode == 8) {
      compute_by_location(m_data, *accumulator, ctx);
    } else {
      compute_by_time(m_data, *accumulator, ctx);
    }
  }
  ctx.dirty = 0;
}

// Paints what the last compute left in m_data and computes nothing itself, so compute has to run
// first, with a canvas if the layout is to be current.
void Resource_histogram::draw(Vu_canvas* dc, Histogram_holder* holder, CDrawArea* area,
                              const Vu_rect& clip_box) const {
  if (!dc) return;
  Resource_histogram_painter painter(*dc, m_data, holder, area, clip_box);
  painter.draw();
}
