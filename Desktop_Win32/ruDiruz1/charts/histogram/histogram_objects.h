// The two histogram objects of a frame: each owns its record and computes it
// from a presentation's settings and the kernel's accumulated values.
//
// `Cost_histogram` and `Resource_histogram` with their records (`histogram_records`:
// `Cost_histogram_data` and its `Histogram_series`, `Resource_histogram_data` with its rows and
// bars, the shared `Histogram_layout`); the cost computation (settings, series per histogram
// column, values per period from the kernel's accumulator, cumulative series, negation in grouping
// 2, group totals with scaled values, balance series of grouping 3, period widths through the
// host's calc object, value scale and lengths); the extremes and axis ends (`histogram_extremes`:
// values ordered by the running extreme's kind, variant error 50 for a kind that does not fit); the
// resource computation (load to level by the row's factor, error 52 for a factor of 0; bars
// coloured by the column's intervals, runs of one interval, period indexes merged first, bars
// placed through the calc object and merged, by dates when not placed).
#pragma once

#include <cstdint>
#include <vector>
#include <memory>

#include "charts/histogram/histogram_records.h"
#include "charts/histogram/histogram_values.h"
#include "platform/kernel/tree_data/time_loc_accumulator.h"
#include "platform/vudure/vudure_geometry.h"
#include "platform/zoZE010/h_target.h"

namespace kernel {
struct General_spreadsheet_presentation_settings;
struct Column_preset_definition;
class iHistogram_interval_set;
}  // namespace kernel
class Histogram_holder;
class Vu_canvas;
class CDrawArea;
class CMultiLayerCalcObject;

// What a computation takes from its frame.
struct Histogram_compute_context {
  std::uint32_t dirty = 0x3;              // the frame's dirty set, cleared by the computation
  CMultiLayerCalcObject* calc = nullptr;  // null: nothing is placed
  Histogram_holder* holder = nullptr;
  std::int32_t mode = 0;
  std::int32_t calendar_mode = 0;
  bool computed = false;  // set by a complete cost computation
  // What Basic fed into the histogram, one value per period, added to its
  // first series or the loads of its first lane; null: nothing.
  const std::vector<double>* fed = nullptr;
  // Values only: no layout and no positions.
  [[nodiscard]] bool values_only() const noexcept { return (dirty & 0x11u) == 0x11u; }
};

class Cost_histogram : public h_target {
public:
  Cost_histogram() { m_data.init(); }
  ~Cost_histogram() override { m_data.destroy(); }

  [[nodiscard]] const Cost_histogram_data& data() const noexcept { return m_data; }
  [[nodiscard]] Cost_histogram_data& data() noexcept { return m_data; }
  [[nodiscard]] const Vu_rect& last_rect() const noexcept { return m_last_rect; }

  // Values when the data bit is set, then the geometry (not without a
  // device context). `settings`/`preset` null: none; `accumulator` null:
  // the series keep no values.
  void compute(const Vu_rect& rect, Vu_canvas* dc, Histogram_compute_context& ctx,
               kernel::General_spreadsheet_presentation_settings* settings,
               const kernel::Column_preset_definition* preset, const kernel::iData_accumulator* accumulator);

  // The steps, each usable on its own.
  static void read_settings(Cost_histogram_data& data, kernel::General_spreadsheet_presentation_settings* settings,
                            const kernel::Column_preset_definition* preset, std::int32_t calendar_mode);
  // `fed`: added to the first series, one value a period (null: nothing).
  static void compute_by_time(Cost_histogram_data& data, const kernel::iData_accumulator& accumulator,
                              const std::vector<double>* fed = nullptr);
  static void compute_by_location(Cost_histogram_data& data, const kernel::iData_accumulator& accumulator,
                                  const std::vector<double>* fed = nullptr);
  // The two group-summary series (and the balance series of grouping 3).
  static void add_group_series(Cost_histogram_data& data, const kernel::Data_accumulator_definition& definition,
                               std::int32_t periods);
  static void fill_series_from_period_index(Histogram_series& series,
                                            const kernel::Data_accumulator_definition& definition,
                                            const Cost_histogram_data& data, const kernel::Acc_period_index* index);
  static void add_balance_series(Cost_histogram_data& data, std::int32_t periods);
  static void place_periods(Cost_histogram_data& data, const kernel::Data_accumulator_definition* definition,
                            CMultiLayerCalcObject* calc, bool data_bit, bool by_location);
  static void compute_scale(Cost_histogram_data& data);
  static void compute_lengths(Cost_histogram_data& data);

  // Paints the record through a painter that lives for the call; no canvas: nothing.
  void draw(Vu_canvas* dc, Histogram_holder* holder, CDrawArea* area, const Vu_rect& clip_box) const;

private:
  Vu_rect m_last_rect;
  Cost_histogram_data m_data;
};

class Resource_histogram : public h_target {
public:
  Resource_histogram() { m_data.init(); }
  ~Resource_histogram() override { m_data.destroy(); }

  [[nodiscard]] const Resource_histogram_data& data() const noexcept { return m_data; }
  [[nodiscard]] Resource_histogram_data& data() noexcept { return m_data; }
  [[nodiscard]] const Vu_rect& last_rect() const noexcept { return m_last_rect; }

  // Kinds 4 (by time) and 8 (by location).
  void compute(const Vu_rect& rect, Vu_canvas* dc, Histogram_compute_context& ctx,
               kernel::General_spreadsheet_presentation_settings* settings,
               const kernel::Column_preset_definition* preset, const kernel::iData_accumulator* accumulator);

  static void read_settings(Resource_histogram_data& data, kernel::General_spreadsheet_presentation_settings* settings,
                            const kernel::Column_preset_definition* preset, std::int32_t calendar_mode);
  static void compute_by_time(Resource_histogram_data& data, const kernel::iData_accumulator& accumulator,
                              Histogram_compute_context& ctx);
  static void compute_by_location(Resource_histogram_data& data, const kernel::iData_accumulator& accumulator,
                                  Histogram_compute_context& ctx);
  static void fill_row_from_periods(Resource_histogram_data& data, Resource_histogram_row& row,
                                    const kernel::Data_accumulator_definition& definition,
                                    const std::vector<kernel::Property_value>& memory, Histogram_compute_context& ctx);
  static void fill_row_from_period_index(Resource_histogram_data& data, Resource_histogram_row& row,
                                         const kernel::Data_accumulator_definition& definition,
                                         const kernel::Acc_period_index& index, Histogram_compute_context& ctx);
  static void make_bar(Resource_histogram_bar& bar, double start, double end, const variant& load,
                       Resource_histogram_row& row, Resource_histogram_data& data, Histogram_compute_context& ctx);
  // Start and end positions through the calc object; nothing without one.
  static void place_bar(const Resource_histogram_data& data, Resource_histogram_bar& bar, CMultiLayerCalcObject* calc,
                        bool by_location = false);
  // Drops empty bars and joins touching bars of equal value: by positions
  // when the bars were placed, else by their dates.
  static void merge_bars(Resource_histogram_row& row, bool placed = true);

  // Paints the record through a painter that lives for the call; no canvas: nothing.
  void draw(Vu_canvas* dc, Histogram_holder* holder, CDrawArea* area, const Vu_rect& clip_box) const;

private:
  Vu_rect m_last_rect;
  Resource_histogram_data m_data;
};
