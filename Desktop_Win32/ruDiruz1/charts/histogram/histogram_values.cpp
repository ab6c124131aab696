/*
 * Does the arithmetic behind the histograms on variants whose kind is known only at run time.
 * Small tests sort type codes into no value, integer and number; plain_number turns those and
 * spans into a double, and the other arithmetic builds on it. Whole-number reading is more lenient
 * and answers 0 for kinds where the arithmetic would throw. The index functions work on periods
 * instead: histogram_merged_index fills a merged copy, which histogram_index_values can then
 * sample between given boundaries. Nothing is kept between calls.
 */
#include "charts/histogram/histogram_values.h"

#include <charconv>
#include <cmath>

namespace {

[[noreturn]] void mismatch() { variant::Throw(variant_error::type_mismatch); }

bool no_value(const variant& v) noexcept {
  const unsigned c = v.GetTypeCode();
  return c == variant::vt_empty || c == variant::vt_null;
}
bool is_integer(unsigned c) noexcept {
  return c == variant::vt_long || c == variant::vt_bool || c == variant::vt_long_19 || c == variant::vt_long_21;
}
bool is_number(unsigned c) noexcept { return c == variant::vt_number || c == variant::vt_number_22; }

// Texts and dates end in the type mismatch; a date has to go through histogram_number_of, which
// handles it before calling here.
double plain_number(const variant& v) {
  const unsigned c = v.GetTypeCode();
  if (no_value(v)) return 0;
  if (is_integer(c)) return v.GetLongPayload();
  if (is_number(c)) {
    const vq_number* n = v.GetNumber();
    if (!n) mismatch();
    return n->GetDouble();
  }
  if (c == variant::vt_span) return static_cast<double>(v.GetSpan()->to_long());
  mismatch();
}

// Chooses the result kind in a fixed order: a missing operand, then a span on either side, then
// two integers, then plain numbers. Integer 2 plus number 1.5 gives the number 3.5, while integer
// 2 plus a span gives a span.
variant combine(const variant& a, const variant& b, bool subtract) {
  const unsigned ac = a.GetTypeCode(), bc = b.GetTypeCode();
  variant out;
  if (no_value(b)) {
    out = no_value(a) ? variant(0) : a;
    // Called for its throw alone: without it a text plus nothing would pass through unchanged.
    if (!no_value(a)) plain_number(a);  // a must be a value that adds
  } else if (no_value(a)) {
    // With a missing, a - b is -b, so empty minus 5 gives -5.
    out = subtract ? histogram_negate(b) : b;
  } else if (ac == variant::vt_span || bc == variant::vt_span) {
    const double x = plain_number(a), y = plain_number(b);
    out = variant(date_time_span(static_cast<long>(subtract ? x - y : x + y)));
  } else if (is_integer(ac) && is_integer(bc)) {
    const long long x = a.GetLongPayload(), y = b.GetLongPayload();
    out =
        variant::from_long(static_cast<long>(subtract ? x - y : x + y), ac == variant::vt_bool ? variant::vt_long : ac);
  } else {
    const double x = plain_number(a), y = plain_number(b);
    out = variant::from_number(vq_number(subtract ? x - y : x + y), is_number(ac) ? ac : variant::vt_number);
  }
  // The mark is set after the branches, as each of them assigns out anew.
  if (a.IsFlagOn(variant::null_flag) || b.IsFlagOn(variant::null_flag)) out.SetFlag(variant::null_flag, true);
  return out;
}

}  // namespace

variant histogram_value_of(const kernel::Property_value& value) {
  if (const std::int32_t* i = value.as_i32()) return variant(static_cast<int>(*i));
  if (const double* d = value.as_number()) return variant(*d);
  if (const auto s = value.as_string()) return variant(vq_string(*s));
  if (const kernel::q_date* d = value.as_date()) {
    vq_date date;
    // A serial day that cannot be converted becomes the empty date, so the value keeps its date
    // kind.
    if (vq_date_from_serial(d->days, date)) return variant(date);
    return variant::empty_date();
  }
  return variant();
}

variant histogram_add(const variant& a, const variant& b) { return combine(a, b, false); }
variant histogram_subtract(const variant& a, const variant& b) { return combine(a, b, true); }

variant histogram_negate(const variant& v) {
  const unsigned c = v.GetTypeCode();
  variant out;
  if (no_value(v))
    out = variant(0);
  else if (is_integer(c))
    out = variant::from_long(-static_cast<long>(v.GetLongPayload()), c == variant::vt_bool ? variant::vt_long : c);
  else if (is_number(c))
    out = variant::from_number(vq_number(-plain_number(v)), c);
  else if (c == variant::vt_span)
    out = variant(-*v.GetSpan());
  else
    mismatch();
  if (v.IsFlagOn(variant::null_flag)) out.SetFlag(variant::null_flag, true);
  return out;
}

variant histogram_divide(const variant& v, double d) {
  if (d == 0) variant::Throw(histogram_division_by_zero);
  if (v.GetTypeCode() == variant::vt_span)
    return variant(date_time_span(static_cast<long>(static_cast<double>(v.GetSpan()->to_long()) / d)));
  // An integer loses its kind here: 7 divided by 2 gives the number 3.5.
  variant out = variant::from_number(vq_number(plain_number(v) / d));
  if (v.IsFlagOn(variant::null_flag)) out.SetFlag(variant::null_flag, true);
  return out;
}

double histogram_number_of(const variant& v) {
  // Dates are handled first because plain_number rejects them; a null date counts as 0.
  if (v.GetTypeCode() == variant::vt_date) return v.GetDate()->IsNull() ? 0 : vq_date_to_serial(*v.GetDate());
  return plain_number(v);
}

std::int32_t histogram_value_to_long(const variant& value) {
  if (!value.HasMemory() || value.IsFlagOn(variant::null_flag)) return 0;
  switch (value.GetTypeCode()) {
    case variant::vt_long:
    case variant::vt_bool:
    case variant::vt_long_19:
    case variant::vt_long_21:
      return value.GetLongPayload();
    case variant::vt_string: {
      const std::string_view text = value.GetString() ? value.GetString()->view() : std::string_view();
      // from_chars does not skip leading blanks itself, so spaces and tabs are passed over first.
      std::size_t i = 0;
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
      std::int32_t out = 0;
      // Reading stops at the first character that is no digit: 12abc gives 12 and -3 gives -3,
      // while +3 and a number beyond 32 bits give 0.
      const auto [p, ec] = std::from_chars(text.data() + i, text.data() + text.size(), out);
      return ec == std::errc() ? out : 0;
    }
    case variant::vt_number:
    case variant::vt_number_22:
      return value.GetNumber() ? static_cast<std::int32_t>(value.GetNumber()->GetLong()) : 0;
    case variant::vt_long_ref:
      return value.GetLongRef() ? *value.GetLongRef() : 0;
    case variant::vt_span:
      return static_cast<std::int32_t>(value.GetSpan()->to_long());
    default:
      return 0;
  }
}

variant histogram_load_to_level(const variant& load, std::int32_t factor) {
  if (!load.HasMemory() || no_value(load) || load.IsFlagOn(variant::null_flag)) return variant(0);
  const unsigned c = load.GetTypeCode();
  if (!is_integer(c) && !is_number(c) && c != variant::vt_span) mismatch();
  const double amount = plain_number(load);
  if (amount == 0) return variant(0);
  // Catches loads up to the factor, and negative loads under a positive factor, before any
  // division. With factor 4, loads 3 and 4 give 1, the integer 10 gives 2 and the number 10 gives
  // 2.5.
  if (amount <= factor) return variant(1);
  // With factor 0 this is reached for a positive amount; a negative one already became 1 above.
  if (factor == 0) variant::Throw(histogram_division_by_zero);
  if (is_integer(c))
    return variant::from_long(load.GetLongPayload() / factor, c == variant::vt_bool ? variant::vt_long : c);
  if (c == variant::vt_span) return variant(date_time_span(load.GetSpan()->to_long() / factor));
  return variant::from_number(vq_number(amount / factor), c);
}

vq_string histogram_whole_text(const variant& value) {
  if (no_value(value)) return vq_string("0");
  return value.get_formatted_variant(vq_string("0"));
}

void histogram_merged_index(const kernel::Acc_period_index* index,
                            const kernel::Data_accumulator_definition& definition, kernel::Acc_period_index& into) {
  if (!index) {
    into.add_period(definition.get_start_date(), definition.get_end_date(), kernel::Property_value(0.0));
    return;
  }
  {
    // The guard covers just the reading loop; merging then works on the caller's copy after the
    // guard is released.
    const kernel::Acc_period_index_guard guard(*index);
    for (std::size_t i = 0; const kernel::Acc_period* p = index->get_period_entry_at_pos(i); ++i)
      into.add_period(p->start, p->end, p->value);
  }
  into.merge_periods();
}

namespace {

// For the range from 10 to 20, a period from 5 to 10 does not count, one from 5 to 11 is in force
// and one starting at 10 is inside.
double index_value(const kernel::Acc_period_index& index, double start, double end) {
  double best = 0;
  bool any = false;
  for (std::size_t i = 0; const kernel::Acc_period* p = index.get_period_entry_at_pos(i); ++i) {
    const bool in_force = p->start < start && p->end > start;
    const bool inside = p->start >= start && p->start < end;
    if (!in_force && !inside) continue;
    const double v = p->number();
    // The flag, not the initial 0, decides the first candidate, so a lone value of -3 gives -3; 0
    // remains when no period touches the range.
    if (!any || v > best) best = v;
    any = true;
  }
  return best;
}

}  // namespace

std::vector<double> histogram_index_values(const kernel::Acc_period_index& index, const std::vector<double>& bounds) {
  std::vector<double> values;
  // Testing k + 1 avoids the wrap-around of size() - 1 on an empty list. Three boundaries give two
  // values, fewer than two give none.
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k) values.push_back(index_value(index, bounds[k], bounds[k + 1]));
  return values;
}
