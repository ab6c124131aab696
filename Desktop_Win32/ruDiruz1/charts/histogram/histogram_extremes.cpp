// Extremes and axis ends of a cost histogram. Values are ordered by the kind
// of the running extreme; a candidate of a kind that does not fit raises
// variant error 50.
#include <cmath>
#include <cstdint>

#include "charts/histogram/histogram_records.h"

namespace {

// The type codes sorted into the groups that comparison and arithmetic branch on. An empty and a
// null code share one kind, which counts as zero beside a number.
enum class Kind { empty, integer, number, string, date, span, other };

// A boolean falls under integer and is compared by its long payload. Codes without a case of their
// own become other, which the comparisons and the sums reject.
Kind kind_of(const variant& v) noexcept {
  switch (v.GetTypeCode()) {
    case variant::vt_empty:
    case variant::vt_null: return Kind::empty;
    case variant::vt_long:
    case variant::vt_bool:
    case variant::vt_long_19:
    case variant::vt_long_21: return Kind::integer;
    case variant::vt_number:
    case variant::vt_number_22: return Kind::number;
    case variant::vt_string: return Kind::string;
    case variant::vt_date: return Kind::date;
    case variant::vt_span: return Kind::span;
    default: return Kind::other;
  }
}

[[noreturn]] void mismatch() { variant::Throw(variant_error::type_mismatch); }

// A NaN is neither below nor above zero, so it gives 0 and the two sides count as equal.
int sign_of(double d) noexcept { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

double number_of(const variant& v) {
  const vq_number* n = v.GetNumber();
  if (!n) mismatch();
  return n->GetDouble();
}

// A missing string, whether the pointer is null or the string itself is, sorts below a present
// one, and two missing ones are equal. Only two present strings reach the collation.
int text_compare(const variant& a, const variant& b) {
  const vq_string* x = a.GetString();
  const vq_string* y = b.GetString();
  const bool x_missing = !x || x->IsNull();
  const bool y_missing = !y || y->IsNull();
  if (x_missing || y_missing) return x_missing == y_missing ? 0 : (x_missing ? -1 : 1);
  return string_collate_fun(x->c_str(), y->c_str());
}

// R against a set, non-empty candidate V: -1, 0 or 1.
int compare_set(const variant& r, const variant& v) {
  // The kind of R picks the rule, and V is read in that kind. Swapping the arguments can therefore
  // turn an answer into a mismatch, so callers must keep the running extreme on the left.
  const Kind rk = kind_of(r);
  const Kind vk = kind_of(v);
  switch (rk) {
    case Kind::empty:
      switch (vk) {
        case Kind::integer:
        // An empty R stands for zero: against 5 the difference is -5 and R is lower, against -3 it
        // is 3 and R is higher.
        case Kind::span: return sign_of(0.0 - static_cast<double>(v.to_long()));
        case Kind::number: return sign_of(0.0 - number_of(v));
        case Kind::string: {
          // An empty or absent text equals an empty R; text with characters is above it.
          const vq_string* t = v.GetString();
          return t && !t->IsEmpty() ? -1 : 0;
        }
        case Kind::date: return -1;
        default: mismatch();
      }
    case Kind::integer: {
      // The payload is widened to double first, so the subtractions below cannot overflow an
      // integer type.
      const double a = r.GetLongPayload();
      switch (vk) {
        case Kind::integer: return sign_of(a - v.GetLongPayload());
        case Kind::number: return sign_of(a - number_of(v));
        case Kind::span: return sign_of(a - static_cast<double>(v.to_long()));
        default: mismatch();
      }
    }
    case Kind::number: {
      const double a = number_of(r);
      // A boolean is refused beside a number although an integer R accepts it: 1 against true
      // compares as equal, 1.0 against true raises the mismatch.
      if (vk == Kind::integer && v.GetTypeCode() != variant::vt_bool) return sign_of(a - v.GetLongPayload());
      if (vk == Kind::number) return sign_of(a - number_of(v));
      // The fraction of R is cut off before it meets a span, so 2.9 and a span of 2 are equal.
      if (vk == Kind::span) return sign_of(std::trunc(a) - static_cast<double>(v.to_long()));
      mismatch();
    }
    case Kind::string:
      if (vk != Kind::string) mismatch();
      return text_compare(r, v);
    case Kind::date: {
      if (vk != Kind::date) mismatch();
      // The raw dates are unsigned, so they are compared directly; a difference would wrap when
      // the first is the smaller.
      const std::uint32_t a = r.GetDate()->GetData(), b = v.GetDate()->GetData();
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    case Kind::span: {
      // The candidate is converted to a span whatever its kind, and counts as 0 when the
      // conversion leaves no span.
      const variant s = v.converted_to(variant::vt_span);
      const long a = r.GetSpan()->to_long(), b = s.GetSpan() ? s.GetSpan()->to_long() : 0;
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    default: mismatch();
  }
}

// Empty is included because it acts as zero in sums; less_than has to exclude it separately.
bool is_numeric(Kind k) noexcept { return k == Kind::empty || k == Kind::integer || k == Kind::number || k == Kind::span; }

// R < V.
bool less_than(const variant& r, const variant& v) {
  // compare_set needs a set candidate, so an empty V is handled here by testing R against zero
  // with the operands exchanged. For R = -2 the call compares 0 with -2, gets 1, and R is below V.
  // Texts and dates are not below an empty value.
  if (kind_of(v) == Kind::empty) {
    const Kind rk = kind_of(r);
    if (rk == Kind::other) mismatch();
    if (!is_numeric(rk) || rk == Kind::empty) return false;
    return compare_set(variant(0), r) > 0;  // R < 0
  }
  return compare_set(r, v) < 0;
}

// R > V.
bool greater_than(const variant& r, const variant& v) {
  // The same exchange as in less_than, with two more cases: a date is above an empty value, and a
  // text is above it once it has characters.
  if (kind_of(v) == Kind::empty) {
    const Kind rk = kind_of(r);
    if (rk == Kind::other) mismatch();
    if (rk == Kind::empty) return false;
    if (rk == Kind::date) return true;
    if (rk == Kind::string) {
      const vq_string* t = r.GetString();
      return t && !t->IsEmpty();
    }
    return compare_set(variant(0), r) < 0;  // R > 0
  }
  return compare_set(r, v) > 0;
}

// Runs the extreme over the first `periods` elements of `a`.
void take_extreme(variant& r, const std::vector<variant>& a, std::int32_t periods, bool maximum) {
  // A negative period count becomes 0 before the cast, which would otherwise make it a huge
  // unsigned number. Elements past the end of a short array are not read.
  const std::size_t n = std::min(a.size(), static_cast<std::size_t>(periods < 0 ? 0 : periods));
  for (std::size_t i = 0; i < n; ++i) {
    const variant& v = a[i];
    if (v.IsFlagOn(variant::null_flag)) continue;
    // Both tests are strict, so the first of equal values stays. A winner brings its own kind into
    // R, and the comparisons after it follow that kind's rule.
    if (maximum ? less_than(r, v) : greater_than(r, v)) r = v;
  }
}

// Extreme over the series `pick` selects; the first of them sets R.
template <class Pick>
variant series_extreme(const std::vector<Histogram_series>& series, std::int32_t periods, bool maximum, bool use_values,
                       Pick pick) {
  // R starts from a real element rather than 0, so that a maximum of negative values, or a minimum
  // of positive ones, is not drawn to zero. The 0 remains when no series is picked.
  variant r(0);
  bool first = true;
  for (const Histogram_series& s : series) {
    if (!pick(s)) continue;
    const std::vector<variant>& a = use_values ? s.values : s.scaled_values;
    if (first) {
      // Only the first picked series may seed R. If its array is empty R stays 0, and a following
      // series of -3 and -5 then has the maximum 0. The seed is copied without the null flag test
      // that take_extreme makes.
      if (!a.empty()) r = a.front();
      first = false;
    }
    take_extreme(r, a, periods, maximum);
  }
  return r;
}

bool is_group(const Histogram_series& s) noexcept { return (s.series_flags & series_flag::group) != 0; }
bool is_balance(const Histogram_series& s) noexcept { return (s.series_flags & series_flag::balance) != 0; }
bool is_summary(const Histogram_series& s) noexcept { return (s.series_flags & series_flag::summary_value) != 0; }

// a + b in the kind of the running value a; null marks carry over.
variant add_values(const variant& a, const variant& b, bool subtract) {
  // The kinds of both sides decide the kind of the result: an empty side yields to the other, a
  // span wins over integer and number, and a number wins over integer.
  const Kind ak = kind_of(a), bk = kind_of(b);
  variant out;
  if (bk == Kind::empty) {
    out = a;
  } else if (ak == Kind::empty) {
    // Subtracting from an empty value goes round once more with a zero on the left, so empty minus
    // 5 is -5 and not 5.
    out = subtract ? add_values(variant(0), b, true) : b;
  } else if (ak == Kind::span || bk == Kind::span) {
    if (!is_numeric(ak) || !is_numeric(bk)) mismatch();
    const long x = a.to_long(), y = b.to_long();
    out = variant(date_time_span(subtract ? x - y : x + y));
  } else if (ak == Kind::integer && bk == Kind::integer) {
    const long long x = a.GetLongPayload(), y = b.GetLongPayload();
    out = variant(static_cast<long>(subtract ? x - y : x + y));
  } else if (is_numeric(ak) && is_numeric(bk)) {
    const double x = ak == Kind::number ? number_of(a) : a.GetLongPayload();
    const double y = bk == Kind::number ? number_of(b) : b.GetLongPayload();
    out = variant(subtract ? x - y : x + y);
  } else {
    mismatch();
  }
  // This comes after all the branches so that a result copied from one side also takes the null
  // mark of the other.
  if (a.IsFlagOn(variant::null_flag) || b.IsFlagOn(variant::null_flag)) out.SetFlag(variant::null_flag, true);
  return out;
}

// v rounded by `round` and stored back in v's kind.
template <class Round>
variant rounded_in_kind(const variant& v, Round round) {
  // Only numbers have a fraction to round. Integers are rebuilt with their own type code, an empty
  // value becomes the number 0, and texts and dates raise the mismatch.
  switch (kind_of(v)) {
    case Kind::empty: return variant::from_number(vq_number(0.0));
    case Kind::integer:
      if (v.GetTypeCode() == variant::vt_bool) return variant(v.GetLongPayload() != 0);
      return variant::from_long(v.GetLongPayload(), v.GetTypeCode());
    case Kind::number: return variant::from_number(vq_number(round(number_of(v))), v.GetTypeCode());
    case Kind::span: return variant(date_time_span(static_cast<long>(round(static_cast<double>(v.to_long())))));
    default: mismatch();
  }
}

// Zero in the kind of `v`.
variant zero_in_kind(const variant& v) {
  switch (kind_of(v)) {
    case Kind::integer:
      if (v.GetTypeCode() == variant::vt_bool) return variant(false);
      return variant::from_long(0, v.GetTypeCode());
    case Kind::number: return variant::from_number(vq_number(0.0), v.GetTypeCode());
    case Kind::span: return variant(date_time_span(0L));
    default: return variant::from_number(vq_number(0.0));
  }
}

double as_double(const variant& v) {
  switch (kind_of(v)) {
    case Kind::empty: return 0;
    case Kind::integer: return v.GetLongPayload();
    case Kind::number: return number_of(v);
    case Kind::span: return static_cast<double>(v.to_long());
    default: mismatch();
  }
}

// The sign is ignored and zero counts as one digit: 0 gives 1, -250 gives 3.
int decimal_digits(long long v) noexcept {
  if (v < 0) v = -v;
  int n = 1;
  while (v >= 10) {
    v /= 10;
    ++n;
  }
  return n;
}

// The step of the axis ends: the grid lines, widened by the size of the value.
long long axis_step(long long t, std::int32_t grid_lines) {
  // Up to two digits the step is the number of grid lines. Above that it grows with the value: for
  // 1234 and 5 lines the power is 4 - 1 - 1 = 2 and the step is 500.
  long long s = grid_lines;
  const int n = decimal_digits(t);
  if (n > 2) s = static_cast<long long>(grid_lines * std::pow(10.0, n - decimal_digits(grid_lines) - 1));
  // Callers take a remainder by the step, so it must not be 0.
  return s == 0 ? 1 : s;
}

// The integer reading of an axis end: a null or unknown kind reads 0.
long axis_long(const variant& v) noexcept { return v.IsFlagOn(variant::null_flag) ? 0 : v.to_long(); }

}  // namespace

// Works on the unscaled values, and include_groups decides whether group series take part. Without
// periods the answer is 0 and no series is read.
variant Cost_histogram_data::max_value(bool include_groups) const {
  const std::int32_t periods = histogram_period_count();
  if (periods == 0) return variant(0);
  return series_extreme(series, periods, true, true,
                        [&](const Histogram_series& s) { return include_groups || !is_group(s); });
}

variant Cost_histogram_data::min_value() const {
  const std::int32_t periods = histogram_period_count();
  if (periods == 0) return variant(0);
  return series_extreme(series, periods, false, true, [](const Histogram_series& s) { return !is_group(s); });
}

// The cases are tried in order and the first that fits decides: custom end, no periods, the
// groupings, stacking, then ungrouped series. use_values matters only to the grouped and stacked
// cases; the ungrouped ones read the unscaled values.
variant Cost_histogram_data::axis_max_raw(bool use_values) const {
  if (flags & cost_flag::custom_axis) return custom_max;
  const std::int32_t periods = histogram_period_count();
  if (periods == 0) return variant(0);
  if (grouping_flags & (grouping_flag::grouping_1 | grouping_flag::grouping_2))
    return series_extreme(series, periods, true, use_values, is_group);
  if (grouping_flags & grouping_flag::grouping_3) return series_extreme(series, periods, true, use_values, is_balance);
  if (grouping_flags & grouping_flag::stacking) {
    variant sum(0);
    for (const Histogram_series& s : series) {
      if (!is_group(s)) continue;
      const std::vector<variant>& a = use_values ? s.values : s.scaled_values;
      variant m(0);
      if (!a.empty()) m = a.front();
      take_extreme(m, a, periods, true);
      // The stack adds up each group's own maximum, wherever it falls in time: maxima of 4 and 6
      // give 10 even when they lie in different periods.
      sum = add_values(sum, m, false);
    }
    return sum;
  }
  // Summary series stay out of the main axis while there is an ordinary series to measure; when
  // there is none, they set the end themselves.
  bool ordinary = false;
  for (const Histogram_series& s : series) ordinary = ordinary || (!is_group(s) && !is_summary(s));
  if (ordinary)
    return series_extreme(series, periods, true, true,
                          [](const Histogram_series& s) { return !is_group(s) && !is_summary(s); });
  return series_extreme(series, periods, true, true, [](const Histogram_series& s) { return !is_group(s); });
}

variant Cost_histogram_data::axis_min_raw() const {
  if (flags & cost_flag::custom_axis) return custom_min;
  const std::int32_t periods = histogram_period_count();
  if (periods == 0) return variant(0);
  if (grouping_flags & (grouping_flag::grouping_1 | grouping_flag::grouping_2))
    return series_extreme(series, periods, false, false, is_group);
  if (grouping_flags & grouping_flag::grouping_3) return series_extreme(series, periods, false, false, is_balance);
  if (grouping_flags & grouping_flag::stacking) {
    variant running(0);
    for (const Histogram_series& s : series) {
      if (!is_group(s)) continue;
      variant m(0);
      if (!s.scaled_values.empty()) m = s.scaled_values.front();
      take_extreme(m, s.scaled_values, periods, false);
      // Each group's minimum is taken off the running value, so minima of 2 and 3 end at -5.
      running = add_values(running, m, true);
    }
    return running;
  }
  // R starts at 0 here, unlike in min_value, so the axis bottom is not above zero: values 3 and 8
  // give 0, values -4 and 8 give -4.
  variant r(0);
  for (const Histogram_series& s : series)
    if (!is_group(s)) take_extreme(r, s.values, periods, false);
  return r;
}

variant Cost_histogram_data::round_axis_top(const variant& raw) const {
  variant t = rounded_in_kind(raw, [](double d) { return std::ceil(d); });
  const double top = as_double(t);
  // A custom end is only rounded up to a whole number. Zero must leave here too, since the steps
  // below would lift it to 5 on 5 lines.
  if ((flags & cost_flag::custom_axis) || top == 0) return t;
  long long v = static_cast<long long>(std::trunc(top));
  const long long s = axis_step(v, grid_lines);
  v += s - v % s;
  // This rounds the magnitude up, which takes a negative top downwards: with 5 lines -23 moves to
  // -15 and then becomes -25, below the data, so the test that follows replaces it.
  variant rounded = nice_axis_value(variant(static_cast<double>(v)));
  // a top below the data (values all below zero) is the zero line, where the scale puts it
  if (as_double(rounded) < top) return zero_in_kind(t);
  return rounded;
}

// Chooses the distance between grid lines as 1, 2, 5 or 10 times a power of ten, rounding up, and
// multiplies it by the number of lines. For 1500 on 5 lines q is 300, h is 100 and d is 3, so the
// distance is 500 and the result 2500.
variant Cost_histogram_data::nice_axis_value(const variant& v) const {
  const double value = as_double(v);
  const double sign = value < 0 ? -1.0 : 1.0;
  // At least one line, so that the division below has a divisor.
  const double lines = grid_lines < 1 ? 1 : grid_lines;
  const double q = std::fabs(value) / lines;
  const int k = decimal_digits(static_cast<long long>(std::trunc(q)));
  const double h = std::pow(10.0, k - 1);
  const int d = static_cast<int>(std::trunc(q / h));
  double step = 0;
  // The leading digit is 0 only when q is below 1; h is then 1 and the distance 5. A value of 0
  // thus gives 5 times the lines, not 0.
  if (d == 0)
    step = 5 * h;
  else if (d == 1)
    step = q == h ? h : 2 * h;
  else if (d == 2)
    step = q == 2 * h ? 2 * h : 5 * h;
  else if (d <= 4)
    step = 5 * h;
  else if (d == 5)
    step = q == 5 * h ? 5 * h : 10 * h;
  else
    step = 10 * h;
  return variant::from_number(vq_number(step * lines * sign));
}

variant Cost_histogram_data::axis_top() const { return round_axis_top(axis_max_raw(false)); }

// The mirror of round_axis_top, with floor in place of ceil and the scaled values of the groups.
variant Cost_histogram_data::axis_bottom() const {
  variant b = rounded_in_kind(axis_min_raw(), [](double d) { return std::floor(d); });
  const double bottom = as_double(b);
  if ((flags & cost_flag::custom_axis) || bottom == 0) return b;
  long long v = static_cast<long long>(std::trunc(bottom));
  const long long s = axis_step(v, grid_lines);
  // The remainder carries the sign of v, so a negative bottom moves away from zero: with 5 lines
  // -23 has the remainder -3, goes down by 2 and lands on -25.
  v -= s + v % s;
  variant rounded = nice_axis_value(variant(static_cast<double>(v)));
  // a bottom above the data is the zero line
  if (as_double(rounded) > bottom) return zero_in_kind(b);
  return rounded;
}

// The scale is the summary axis top divided by the main axis top, both read as whole numbers: 500
// over 100 gives 5. It is stored in summary_scale as well as returned.
vq_number Cost_histogram_data::compute_summary_scale() {
  if (series.empty() || series.front().values.empty()) {
    summary_scale = vq_number(1.0);
    return summary_scale;
  }
  const std::int32_t periods = histogram_period_count();
  const variant main_max = series_extreme(series, periods, true, true,
                                          [](const Histogram_series& s) { return !is_group(s) && !is_summary(s); });
  const variant sum_max = series_extreme(series, periods, true, true, [](const Histogram_series& s) { return !is_group(s); });
  // With a custom main axis round_axis_top does no more than round up, so sum_max then gets no
  // grid rounding.
  const variant summary_top = (flags & cost_flag::custom_summary_axis) ? custom_summary_max : round_axis_top(sum_max);
  const variant main_top = (flags & cost_flag::custom_axis) ? custom_max : round_axis_top(main_max);
  double scale = 1.0;
  const long main_long = axis_long(main_top);
  if (main_long != 0) scale = static_cast<double>(axis_long(summary_top)) / static_cast<double>(main_long);
  // A summary smaller than the main values is not enlarged here; the scale stays at 1 or above.
  if (scale < 1.0) scale = 1.0;
  summary_scale = vq_number(scale);
  return summary_scale;
}

// Acts only when the summary axis is custom and the main axis is not; otherwise summary_scale
// keeps its value. Unlike compute_summary_scale it sets no lower limit, so a custom top of 50 over
// a main top of 100 gives 0.5.
void Cost_histogram_data::apply_custom_summary_scale() {
  if (!(flags & cost_flag::custom_summary_axis) || (flags & cost_flag::custom_axis)) return;
  const long top = axis_long(round_axis_top(axis_max_raw(false)));
  summary_scale = top != 0 ? vq_number(static_cast<double>(axis_long(custom_summary_max)) / static_cast<double>(top))
                           : vq_number(1.0);
}
