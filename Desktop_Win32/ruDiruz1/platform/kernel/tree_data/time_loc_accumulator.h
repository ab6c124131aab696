// Accumulators over time and location periods: the values a histogram shows,
// one per period of the definition, taken over the item rows of a data set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/object_model/q_value.h"

namespace kernel {

class iData_set;

// How an item's value goes into the periods its span covers.
enum class Time_loc_accumulation : std::int32_t {
  spread = 1,         // "=sum EXPR": shared out by the part of the span in each period (costs)
  load = 2,           // "=load EXPR": the whole value in every period the span overlaps (resources)
  period_index = 74,  // "=index EXPR": each item's span is a period of an index, worth EXPR
};

struct Time_loc_accumulator_definition {
  Time_loc_accumulation kind = Time_loc_accumulation::spread;
  std::string expression;  // evaluated on each item row
  int column = 1;          // the columns preset's column that asks for it
  int expression_set = 0;  // and its expression set
};

// "=sum EXPR", "=load EXPR" or "=index EXPR"; false for any other text.
bool parse_time_loc_accumulator(std::string_view text, Time_loc_accumulator_definition& out);

// One period of an index: its value holds from its start until its end.
struct Acc_period {
  double start = 0;
  double end = 0;
  Property_value value;  // a number, or empty
  // The value as a number: 0 without one.
  [[nodiscard]] double number() const noexcept {
    if (const double* d = value.as_number()) return *d;
    if (const std::int32_t* i = value.as_i32()) return *i;
    return 0;
  }
};

// Periods of varying length, as the items gave them.
class Acc_period_index {
public:
  void add_period(double start, double end, Property_value value);
  // Sorts the periods by start and cuts overlapping ones at every boundary,
  // each piece worth the sum of the periods over it: afterwards none overlap.
  void merge_periods();
  [[nodiscard]] std::size_t size() const noexcept { return m_periods.size(); }
  // Null past the last period.
  [[nodiscard]] const Acc_period* get_period_entry_at_pos(std::size_t pos) const noexcept {
    return pos < m_periods.size() ? &m_periods[pos] : nullptr;
  }
  [[nodiscard]] std::mutex& lock() const noexcept { return m_lock; }

private:
  std::vector<Acc_period> m_periods;
  mutable std::mutex m_lock;
};

// Held while an index is read.
class Acc_period_index_guard {
public:
  explicit Acc_period_index_guard(const Acc_period_index& index) : m_hold(index.lock()) {}

private:
  std::lock_guard<std::mutex> m_hold;
};

// The periods and accumulators of a presentation's histogram.
class Data_accumulator_definition {
public:
  // The accumulator of a column's expression set; -1 for none.
  [[nodiscard]] int get_acc_no(int column, int expression_set) const noexcept;
  [[nodiscard]] std::size_t accumulator_count() const noexcept { return m_accumulators.size(); }
  [[nodiscard]] const std::vector<Time_loc_accumulator_definition>& accumulators() const noexcept {
    return m_accumulators;
  }
  // The kind of accumulator n (74: a period index); 0 for an unknown number.
  [[nodiscard]] std::int32_t get_kind(int acc_no) const noexcept;

  // Fixed time periods: the first begins at the start date, each lasts the
  // interval (days).
  [[nodiscard]] int get_time_periods_no() const noexcept { return m_time_count; }
  [[nodiscard]] double get_start_date() const noexcept { return m_time_start; }
  [[nodiscard]] double get_time_interval() const noexcept { return m_time_interval; }
  [[nodiscard]] double get_end_date() const noexcept { return m_time_start + m_time_interval * m_time_count; }
  [[nodiscard]] bool has_fixed_time_periods() const noexcept { return m_time_count > 0; }
  // The period table: the start of each time period and the end of the last
  // (periods + 1 entries; empty without periods).
  [[nodiscard]] const std::vector<double>& period_dates() const noexcept { return m_period_dates; }

  // Location periods: the first begins at the start location, each is a step long.
  [[nodiscard]] int get_loc_periods_no() const noexcept { return m_loc_count; }
  [[nodiscard]] double get_start_location() const noexcept { return m_loc_start; }
  [[nodiscard]] double get_location_step() const noexcept { return m_loc_step; }
  [[nodiscard]] const std::vector<double>& period_locations() const noexcept { return m_period_locations; }

  [[nodiscard]] bool has_report_date() const noexcept { return m_has_report_date; }
  [[nodiscard]] double get_report_date() const noexcept { return m_report_date; }

  // Building.
  void add_accumulator(Time_loc_accumulator_definition accumulator) {
    m_accumulators.push_back(std::move(accumulator));
  }
  void set_time_periods(double start, double interval_days, int count);
  void set_location_periods(double start, double step, int count);
  void set_report_date(double date) noexcept {
    m_has_report_date = true;
    m_report_date = date;
  }

private:
  std::vector<Time_loc_accumulator_definition> m_accumulators;
  double m_time_start = 0, m_time_interval = 0;
  int m_time_count = 0;
  std::vector<double> m_period_dates;
  double m_loc_start = 0, m_loc_step = 0;
  int m_loc_count = 0;
  std::vector<double> m_period_locations;
  bool m_has_report_date = false;
  double m_report_date = 0;
};

// The accumulated values of a data set's item rows, per period.
class iData_accumulator {
public:
  virtual ~iData_accumulator() = default;
  [[nodiscard]] virtual const Data_accumulator_definition& definition() const = 0;
  // One value per time period (or per location period), an empty value where
  // no item gave one; empty for an unknown number or a period index.
  [[nodiscard]] virtual std::vector<Property_value> get_time_loc_accumulated_memory(int acc_no,
                                                                                    bool by_location) const = 0;
  // The index of a period-index accumulator (kind 74); null when it has none.
  [[nodiscard]] virtual std::shared_ptr<const Acc_period_index> get_period_index(int acc_no) const = 0;
};

// The histogram accumulator of a data set; null when its presentation asks
// for none or the set has no rows.
[[nodiscard]] const iData_accumulator* find_time_loc_accumulator(iData_set& set);

// What a presentation's text says of a histogram's periods and of the spans
// its items cover:
//   periods time <days> [<start date> <count>]
//   periods location <step> [<start> <count>]
//   report_date <date>
//   locations <from property> <to property>
// (the "dates" line names the time span's properties). Without a start and
// count the periods are derived from the items.
struct Time_loc_period_lines {
  static constexpr double default_time_interval = 7;    // days
  static constexpr double default_location_step = 100;  // metres
  static constexpr int max_periods = 100000;            // more are cut off
  bool has_time = false;                                // a "periods time" line
  double time_interval = default_time_interval;
  bool time_fixed = false;
  double time_start = 0;
  int time_count = 0;
  bool has_location = false;  // a "periods location" line
  double location_step = default_location_step;
  bool location_fixed = false;
  double location_start = 0;
  int location_count = 0;
  bool has_report_date = false;
  double report_date = 0;
  std::string time_from = "Start", time_to = "Finish";
  std::string location_from = "LocationFrom", location_to = "LocationTo";
};

// A date of a period line: "2024-03-04", "2024-03-04T08:00", or days since
// 1899-12-30 as a number; false for anything else.
bool parse_period_date(std::string_view text, double& days);
// A finite number; false for anything else.
bool parse_period_number(std::string_view text, double& out);

// The accumulator a data set carries over its item rows (those a filter or a
// collapsed group hides too): computed on request, again after any change of
// the set.
class Time_loc_accumulator final : public iData_accumulator {
public:
  explicit Time_loc_accumulator(iData_set& set) : m_set(&set) {}
  // The set changed: the next request computes anew.
  void invalidate() noexcept { m_valid = false; }

  [[nodiscard]] const Data_accumulator_definition& definition() const override;
  [[nodiscard]] std::vector<Property_value> get_time_loc_accumulated_memory(int acc_no,
                                                                            bool by_location) const override;
  [[nodiscard]] std::shared_ptr<const Acc_period_index> get_period_index(int acc_no) const override;

private:
  void compute() const;

  iData_set* m_set;
  mutable bool m_valid = false;
  mutable Data_accumulator_definition m_definition;
  // per accumulator: values by time period and by location period, and the index
  mutable std::vector<std::vector<Property_value>> m_by_time, m_by_location;
  mutable std::vector<std::shared_ptr<const Acc_period_index>> m_indexes;
};

}  // namespace kernel
