/*
 * Parses "=sum", "=load" and "=index" texts into accumulator definitions and adds up the values of
 * a data set's item rows per time and location period. The getters of Time_loc_accumulator are
 * lazy: they call compute() while m_valid is false, then serve the stored results. compute() first
 * evaluates the spans and values of the rows, because periods without a fixed start and count are
 * derived from the least and greatest ends found. Only then does it build the definition and share
 * the values out, through add_into or into an Acc_period_index. An accumulator's number is its
 * position in the collector's list, and the definition and the result vectors all use that order.
 */
#include "platform/kernel/tree_data/time_loc_accumulator.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/kernel/store/repository_source.h"
#include "platform/kernel/tree_data/data_set.h"

namespace kernel {

// The words include their trailing space, so "=sum" alone or "=sumx" is refused. On success only
// kind and expression are written, and column and expression_set keep what the caller put there;
// on failure nothing in out changes.
bool parse_time_loc_accumulator(std::string_view text, Time_loc_accumulator_definition& out) {
  static constexpr struct {
    std::string_view word;
    Time_loc_accumulation kind;
  } forms[] = {{"=sum ", Time_loc_accumulation::spread},
               {"=load ", Time_loc_accumulation::load},
               {"=index ", Time_loc_accumulation::period_index}};
  for (const auto& f : forms) {
    if (!text.starts_with(f.word)) continue;
    // Only spaces are trimmed: "=sum  a b " gives "a b". The view still points into the caller's
    // text, so the expression is copied into a string below.
    std::string_view e = text.substr(f.word.size());
    while (!e.empty() && e.front() == ' ') e.remove_prefix(1);
    while (!e.empty() && e.back() == ' ') e.remove_suffix(1);
    if (e.empty()) return false;
    out.kind = f.kind;
    out.expression = std::string(e);
    return true;
  }
  return false;
}

// An end before the start is raised to the start, so start <= end holds for every stored period
// and such a period becomes a point.
void Acc_period_index::add_period(double start, double end, Property_value value) {
  m_periods.push_back(Acc_period{start, std::max(start, end), std::move(value)});
}

// Periods 0 to 10 worth 2 and 5 to 15 worth 3 give the cuts 0, 5, 10, 15 and the pieces 2, 5, 3.
// Neighbouring pieces of equal value are not joined. The method does not take m_lock: the mutex is
// not recursive, so locking here would deadlock a caller that already holds an
// Acc_period_index_guard.
void Acc_period_index::merge_periods() {
  if (m_periods.empty()) return;
  std::vector<double> cuts;
  cuts.reserve(m_periods.size() * 2);
  for (const Acc_period& p : m_periods) {
    cuts.push_back(p.start);
    cuts.push_back(p.end);
  }
  std::sort(cuts.begin(), cuts.end());
  // With duplicates gone each boundary has exactly one index, and since every start and end is
  // among the cuts, cut_of finds precisely that one.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  // a sweep over the cuts: each period of some length comes in at its start
  // and leaves at its end (one of no length lies over no piece)
  struct Change {
    double sum = 0;
    // count is the number of periods over a piece, valued the number of those that hold a value.
    // The two are kept apart so that a piece covered only by empty periods stays, with an empty
    // value, while an uncovered gap is dropped.
    int count = 0, valued = 0;
  };
  std::vector<Change> changes(cuts.size());
  const auto cut_of = [&](double at) {
    return static_cast<std::size_t>(std::lower_bound(cuts.begin(), cuts.end(), at) - cuts.begin());
  };
  for (const Acc_period& p : m_periods) {
    if (!(p.start < p.end)) continue;
    const double v = p.number();
    const int valued = p.value.is_empty() ? 0 : 1;
    Change& in = changes[cut_of(p.start)];
    Change& out = changes[cut_of(p.end)];
    in.sum += v, ++in.count, in.valued += valued;
    out.sum -= v, --out.count, out.valued -= valued;
  }
  std::vector<Acc_period> merged;
  double sum = 0;
  int count = 0, valued = 0;
  // The last cut only closes the piece before it, so no piece starts there and its changes need
  // not be applied.
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    sum += changes[i].sum, count += changes[i].count, valued += changes[i].valued;
    if (count == 0) {
      sum = 0;  // nothing over the piece: no rounding carried to the next
      continue;
    }
    merged.push_back(Acc_period{cuts[i], cuts[i + 1], valued > 0 ? Property_value(sum) : Property_value()});
  }
  // a period of no length keeps its place when nothing else covers its point
  if (merged.empty()) {
    // merged is empty only when every period is a point. The stable sort leaves points with the
    // same start in the order they were added, and their values are not summed.
    std::stable_sort(m_periods.begin(), m_periods.end(),
                     [](const Acc_period& a, const Acc_period& b) { return a.start < b.start; });
    return;
  }
  m_periods = std::move(merged);
}

// A linear search in the order of add_accumulator; if two entries share a column and expression
// set, the first wins.
int Data_accumulator_definition::get_acc_no(int column, int expression_set) const noexcept {
  for (std::size_t k = 0; k < m_accumulators.size(); ++k)
    if (m_accumulators[k].column == column && m_accumulators[k].expression_set == expression_set)
      return static_cast<int>(k);
  return -1;
}

// The 0 for an unknown number cannot be mistaken for a kind, as the enumeration has no such value.
std::int32_t Data_accumulator_definition::get_kind(int acc_no) const noexcept {
  if (acc_no < 0 || static_cast<std::size_t>(acc_no) >= m_accumulators.size()) return 0;
  return static_cast<std::int32_t>(m_accumulators[static_cast<std::size_t>(acc_no)].kind);
}

namespace {

// The boundaries of `count` periods of `step` from `start`: count + 1 of
// them, none without periods.
std::vector<double> period_table(double start, double step, int count) {
  std::vector<double> table;
  // Each boundary is multiplied out from the start rather than added to the one before, so
  // rounding does not build up along the table. Start 10, step 7 and count 2 give 10, 17, 24.
  if (count > 0)
    for (int p = 0; p <= count; ++p) table.push_back(start + step * p);
  return table;
}

}  // namespace

// Count and table are set together because compute() sizes the sums by the count while add_into
// walks the table. A negative count becomes 0 and leaves the table empty.
void Data_accumulator_definition::set_time_periods(double start, double interval_days, int count) {
  m_time_start = start;
  m_time_interval = interval_days;
  m_time_count = std::max(count, 0);
  m_period_dates = period_table(start, interval_days, m_time_count);
}

void Data_accumulator_definition::set_location_periods(double start, double step, int count) {
  m_loc_start = start;
  m_loc_step = step;
  m_loc_count = std::max(count, 0);
  m_period_locations = period_table(start, step, m_loc_count);
}

// Defined here and not inline, since the header only forward-declares iData_set.
const iData_accumulator* find_time_loc_accumulator(iData_set& set) { return set.time_loc_accumulator(); }

// The whole text must be the number: from_chars skips no leading space and takes no leading plus,
// and the test of end refuses trailing characters. The isfinite test is needed because from_chars
// accepts "inf" and "nan". out is written only on success.
bool parse_period_number(std::string_view text, double& out) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

namespace {

// Accepts digits only, with no sign or space. out may hold a partial number after a failure, so it
// counts only when the result is true.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

bool parse_period_date(std::string_view text, double& days) {
  int y = 0, m = 0, d = 0, h = 0, min = 0;
  if (text.size() >= 10 && text[4] == '-' && text[7] == '-' && digits(text, 0, 4, y) && digits(text, 5, 2, m) &&
      digits(text, 8, 2, d)) {
    // A text that starts as a date must be exactly 10 or 16 characters long; any other tail fails
    // here instead of being tried as a number. Without a time part h and min stay 0, which is
    // midnight.
    if (text.size() != 10 && (text.size() != 16 || text[10] != 'T' || text[13] != ':' || !digits(text, 11, 2, h) ||
                              !digits(text, 14, 2, min)))
      return false;
    return store::civil_to_days(y, m, d, h, min, days);
  }
  return parse_period_number(text, days);
}

// --- the accumulator of a data set ---

namespace {

// An expression of the items' numbers: a constant one is read once, not per item.
class Item_number {
public:
  // The evaluator and expression are kept as references, so both must outlive this object.
  Item_number(iRow_evaluator& evaluator, const std::string& expression)
      : m_evaluator(evaluator), m_expression(expression), m_constant(parse_period_number(expression, m_value)) {}
  bool operator()(const qItem& item, double& out) const {
    if (m_constant) {
      out = m_value;
      return true;
    }
    // Cleared before each evaluation so that nothing read for the previous item can remain. The
    // result is false both when the evaluation fails and when its value is not an accumulable
    // number.
    m_read = Property_value();
    return m_evaluator.evaluate(item, m_expression, m_read) && accumulable_number(m_read, out);
  }

private:
  iRow_evaluator& m_evaluator;
  const std::string& m_expression;
  // Must stay declared before m_constant: members are initialised in declaration order, and the
  // initialiser of m_constant writes the parsed number here. In the other order the default 0
  // would overwrite it.
  double m_value = 0;
  bool m_constant;
  mutable Property_value m_read;
};

// The ends of a span count only when its flag is set; time_from may already be filled when time_to
// could not be read.
struct Item_data {
  bool has_time = false, has_location = false;
  double time_from = 0, time_to = 0, location_from = 0, location_to = 0;
};

// Periods derived from the spans: from the start as many steps as reach `greatest`.
int derived_count(double start, double greatest, double step) {
  // The small deduction keeps rounding just above a whole number from adding a period: from 0 to
  // 14 by 7 gives 2, to 14.5 gives 3. A span of no length still gets one period. The clamp comes
  // before the cast, since converting a double too large for int is undefined.
  const double steps = std::ceil((greatest - start) / step - 1e-9);
  return static_cast<int>(std::clamp(steps, 1.0, static_cast<double>(Time_loc_period_lines::max_periods)));
}

// Adds an item's value into the periods between the boundaries.
void add_into(const std::vector<double>& bounds, double from, double to, double value, Time_loc_accumulation kind,
              std::vector<double>& sums, std::vector<bool>& reached) {
  // Fewer than two boundaries enclose no period; leaving here also keeps the subtraction below
  // from wrapping around on an empty table.
  if (bounds.size() < 2) return;
  const std::size_t n = bounds.size() - 1;
  if (to <= from) {
    // a point: the period that holds it (the end of the last one is its own)
    if (from < bounds.front() || from > bounds.back()) return;
    // With boundaries 0, 7, 14 a point at 7 falls in the second period, because upper_bound steps
    // past an equal boundary. A point at 14 would land one past the last period, and the min
    // brings it back. The whole value is added whatever the kind.
    std::size_t p = static_cast<std::size_t>(std::upper_bound(bounds.begin(), bounds.end(), from) - bounds.begin());
    p = std::min(p == 0 ? 0 : p - 1, n - 1);
    sums[p] += value;
    reached[p] = true;
    return;
  }
  std::size_t p = static_cast<std::size_t>(std::upper_bound(bounds.begin(), bounds.end(), from) - bounds.begin());
  // A span that begins before the first boundary starts at period 0; one that begins at or after
  // the last gives p == n, and the loop does not run.
  p = p == 0 ? 0 : p - 1;
  for (; p < n && bounds[p] < to; ++p) {
    const double lo = std::max(from, bounds[p]), hi = std::min(to, bounds[p + 1]);
    if (hi <= lo) continue;
    // A span from 5 to 12 worth 70 over the boundaries 0, 7, 14 spreads as 20 and 50, while load
    // adds 70 to both. The divisor is the full span, so the share lying outside the periods is
    // left out and not pushed into the others.
    sums[p] += kind == Time_loc_accumulation::spread ? value * (hi - lo) / (to - from) : value;
    reached[p] = true;
  }
}

// reached tells a sum of 0, such as 5 and -5, from a period no item touched; only the latter stays
// empty.
std::vector<Property_value> as_values(const std::vector<double>& sums, const std::vector<bool>& reached) {
  std::vector<Property_value> out(sums.size());
  for (std::size_t p = 0; p < sums.size(); ++p)
    if (reached[p]) out[p] = Property_value(sums[p]);
  return out;
}

}  // namespace

void Time_loc_accumulator::compute() const {
  const Auto_data_collector& collector = m_set->collector();
  const Time_loc_period_lines& lines = collector.definition().periods;
  const std::vector<Time_loc_accumulator_definition>& accumulators = collector.time_loc_accumulators();
  iRow_evaluator& evaluator = collector.evaluator();
  std::vector<const qItem*> rows;
  m_set->item_rows(rows);

  // Without this the location expressions are not evaluated and no location periods are set, so
  // the values by location come out as empty vectors.
  const bool by_location = lines.has_location || collector.histogram_kind() == 2 || collector.histogram_kind() == 8;
  std::vector<Item_data> items(rows.size());
  // the items' values, accumulator after accumulator for each item
  const std::size_t count = accumulators.size();
  // Item i and accumulator k share slot i * count + k: with 3 accumulators, item 2 and accumulator
  // 1 use slot 7. present is separate because 0 is a valid value.
  std::vector<double> values(rows.size() * count, 0.0);
  std::vector<unsigned char> present(rows.size() * count, 0);
  const Item_number time_from(evaluator, lines.time_from), time_to(evaluator, lines.time_to);
  const Item_number location_from(evaluator, lines.location_from), location_to(evaluator, lines.location_to);
  std::vector<Item_number> value_of;
  value_of.reserve(count);
  // The loop variable has to be a reference: Item_number refers to a.expression, and a copy would
  // be gone after each turn.
  for (const Time_loc_accumulator_definition& a : accumulators) value_of.emplace_back(evaluator, a.expression);
  double time_least = 0, time_greatest = 0, loc_least = 0, loc_greatest = 0;
  // The first span found sets both limits directly; comparing it with the initial zeros would pull
  // the range to 0.
  bool any_time = false, any_location = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const qItem& item = *rows[i];
    Item_data& d = items[i];
    if (time_from(item, d.time_from) && time_to(item, d.time_to)) {
      d.has_time = true;
      d.time_to = std::max(d.time_to, d.time_from);  // a finish before the start: a point at the start
      time_least = any_time ? std::min(time_least, d.time_from) : d.time_from;
      time_greatest = any_time ? std::max(time_greatest, d.time_to) : d.time_to;
      any_time = true;
    }
    if (by_location && location_from(item, d.location_from) && location_to(item, d.location_to)) {
      d.has_location = true;
      if (d.location_to < d.location_from) std::swap(d.location_from, d.location_to);  // built the other way
      loc_least = any_location ? std::min(loc_least, d.location_from) : d.location_from;
      loc_greatest = any_location ? std::max(loc_greatest, d.location_to) : d.location_to;
      any_location = true;
    }
    for (std::size_t k = 0; k < count; ++k) present[i * count + k] = value_of[k](item, values[i * count + k]) ? 1 : 0;
  }

  // Starts from an empty definition so that no periods or report date of an earlier computation
  // survive. If the periods are not fixed and no item has a span, the count stays 0.
  m_definition = Data_accumulator_definition{};
  for (const Time_loc_accumulator_definition& a : accumulators) m_definition.add_accumulator(a);
  if (lines.time_fixed) {
    m_definition.set_time_periods(lines.time_start, lines.time_interval, lines.time_count);
  } else if (any_time) {
    // from the earliest start's day
    const double start = std::floor(time_least);
    // For times from 100.4 to 110.2 and an interval of 7 the start is 100, and two periods reach
    // to 114.
    m_definition.set_time_periods(start, lines.time_interval, derived_count(start, time_greatest, lines.time_interval));
  }
  if (by_location) {
    if (lines.location_fixed) {
      m_definition.set_location_periods(lines.location_start, lines.location_step, lines.location_count);
    } else if (any_location) {
      // from the multiple of the step at or below the least location
      const double start = std::floor(loc_least / lines.location_step) * lines.location_step;
      m_definition.set_location_periods(start, lines.location_step,
                                        derived_count(start, loc_greatest, lines.location_step));
    }
  }
  if (lines.has_report_date) m_definition.set_report_date(lines.report_date);

  const std::size_t times = static_cast<std::size_t>(m_definition.get_time_periods_no());
  const std::size_t locations = static_cast<std::size_t>(m_definition.get_loc_periods_no());
  m_by_time.assign(accumulators.size(), {});
  m_by_location.assign(accumulators.size(), {});
  // Stays null for the kinds that sum; in turn an index accumulator leaves its vectors by time and
  // location empty.
  m_indexes.assign(accumulators.size(), nullptr);
  for (std::size_t k = 0; k < accumulators.size(); ++k) {
    const Time_loc_accumulation kind = accumulators[k].kind;
    if (kind == Time_loc_accumulation::period_index) {
      // each item's span in item order; the histogram merges them
      auto index = std::make_shared<Acc_period_index>();
      for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].has_time && present[i * count + k])
          index->add_period(items[i].time_from, items[i].time_to, Property_value(values[i * count + k]));
      // Each computation makes a new index, so a caller still holding the earlier shared pointer
      // keeps that object alive.
      m_indexes[k] = std::move(index);
      continue;
    }
    std::vector<double> sums(times, 0.0), loc_sums(locations, 0.0);
    std::vector<bool> reached(times, false), loc_reached(locations, false);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!present[i * count + k]) continue;
      const Item_data& d = items[i];
      const double value = values[i * count + k];
      // An item with both spans adds its value to both tables independently.
      if (d.has_time) add_into(m_definition.period_dates(), d.time_from, d.time_to, value, kind, sums, reached);
      if (d.has_location)
        add_into(m_definition.period_locations(), d.location_from, d.location_to, value, kind, loc_sums, loc_reached);
    }
    m_by_time[k] = as_values(sums, reached);
    m_by_location[k] = as_values(loc_sums, loc_reached);
  }
  // Set last, so that an exception on the way leaves the results marked as not valid and the next
  // request computes again.
  m_valid = true;
}

// The reference is to the stored definition, whose contents change when a request after
// invalidate() computes anew.
const Data_accumulator_definition& Time_loc_accumulator::definition() const {
  if (!m_valid) compute();
  return m_definition;
}

std::vector<Property_value> Time_loc_accumulator::get_time_loc_accumulated_memory(int acc_no, bool by_location) const {
  if (!m_valid) compute();
  // The test against m_by_time covers m_by_location as well, because compute() gives both one
  // entry per accumulator.
  if (acc_no < 0 || static_cast<std::size_t>(acc_no) >= m_by_time.size()) return {};
  const std::size_t k = static_cast<std::size_t>(acc_no);
  return by_location ? m_by_location[k] : m_by_time[k];
}

std::shared_ptr<const Acc_period_index> Time_loc_accumulator::get_period_index(int acc_no) const {
  if (!m_valid) compute();
  if (acc_no < 0 || static_cast<std::size_t>(acc_no) >= m_indexes.size()) return nullptr;
  return m_indexes[static_cast<std::size_t>(acc_no)];
}

}  // namespace kernel
