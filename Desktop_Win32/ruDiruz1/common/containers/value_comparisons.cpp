/*
 * Decides whether plain values and variants are equal or differ. The long and string operators
 * come in mirrored pairs that swap their arguments and share one helper, which settles the null
 * flag before choosing a comparison by type code. Long comparisons pass through a three-way
 * answer, because equality and difference treat an incomparable type differently.
 * variant_values_differ stands apart: it takes two variants and does not look at the null flag.
 */
#include "common/containers/value_comparisons.h"

namespace {

bool flagged(const variant& v) { return v.IsFlagOn(variant::null_flag); }

// The long value of the codes the operators convert: 3, 19, 21, 23, 25.
long comparison_long(const variant& v) { return v.to_long(); }

// A number code with no number behind it raises a type mismatch instead of dereferencing a null
// pointer.
const vq_number& number_of(const variant& v) {
  const vq_number* n = v.GetNumber();
  if (!n) variant::_Throw(variant_error::type_mismatch);
  return *n;
}

// The third result leaves it to the caller whether an incomparable type raises an error or counts
// as unequal.
enum class answer { no, yes, error };

// Whether long and v differ; flagged is handled by the callers.
answer long_difference(long value, const variant& v) {
  switch (v.GetTypeCode()) {
    case variant::vt_empty:
    case variant::vt_null:
      // A variant without a value counts as 0: a long of 0 does not differ from it, a long of 5
      // does.
      return value != 0 ? answer::yes : answer::no;
    case variant::vt_number:
    case variant::vt_number_22:
      return vq_number(value) != number_of(v) ? answer::yes : answer::no;
    case variant::vt_long:
    case variant::vt_long_19:
    case variant::vt_long_21:
    case variant::vt_long_ref:
    case variant::vt_span:
      return value != comparison_long(v) ? answer::yes : answer::no;
    case variant::vt_bool:
      // Both sides are reduced to truth values, so 5 and a payload of 1 do not differ.
      return (value != 0) != (v.GetLongPayload() != 0) ? answer::yes : answer::no;
    default:
      return answer::error;
  }
}

bool long_differs(long value, const variant& v) {
  if (flagged(v)) return false;
  const answer a = long_difference(value, v);
  if (a == answer::error) variant::_Throw(variant_error::type_mismatch);
  return a == answer::yes;
}

bool long_equals(long value, const variant& v) {
  if (flagged(v)) return false;
  const answer a = long_difference(value, v);
  if (a == answer::error) {
    // A date is just unequal to a long here, whereas long_differs raises a type mismatch for the
    // same pair.
    if (v.GetTypeCode() == variant::vt_date) return false;
    variant::_Throw(variant_error::type_mismatch);
  }
  return a == answer::no;
}

// Whether text and v are equal; flagged is handled by the callers.
bool string_same(const vq_string& value, const variant& v) {
  const unsigned c = v.GetTypeCode();
  if (c == variant::vt_empty || c == variant::vt_null) return vq_string_compare(value, g_aEmptyStr);
  if (c == variant::vt_string) {
    const vq_string* s = v.GetString();
    return vq_string_compare(value, s ? *s : g_aEmptyStr);
  }
  variant::_Throw(variant_error::type_mismatch);
}

}  // namespace

bool long_differs_from_variant(long value, const variant& v) { return long_differs(value, v); }
bool variant_differs_from_long(const variant& v, long value) { return long_differs(value, v); }
bool long_equals_variant(long value, const variant& v) { return long_equals(value, v); }
bool variant_equals_long(const variant& v, long value) { return long_equals(value, v); }

bool string_differs_from_variant(const vq_string& value, const variant& v) {
  // The flag must be tested apart from the text: a flagged variant gives false here and in
  // string_equals_variant, so neither is the plain negation of the other.
  return !flagged(v) && !string_same(value, v);
}
bool variant_differs_from_string(const variant& v, const vq_string& value) {
  return string_differs_from_variant(value, v);
}
bool string_equals_variant(const vq_string& value, const variant& v) { return !flagged(v) && string_same(value, v); }
bool variant_equals_string(const variant& v, const vq_string& value) { return string_equals_variant(value, v); }

bool number_differs_from_variant(const vq_number& value, const variant& v) {
  if (flagged(v)) return false;
  switch (v.GetTypeCode()) {
    case variant::vt_empty:
    case variant::vt_null:
      return value != vq_number(0);
    case variant::vt_long:
    case variant::vt_long_21:
      return vq_number(comparison_long(v)) != value;
    case variant::vt_number:
    case variant::vt_number_22:
      return number_of(v) != value;
    case variant::vt_span:
      // A span is compared as a long, with the number converted by GetLong; the long codes above
      // go the other way and become a vq_number.
      return comparison_long(v) != value.GetLong();
    default:
      variant::_Throw(variant_error::type_mismatch);
  }
}

bool date_differs_from_variant(const vq_date& value, const variant& v) {
  if (flagged(v)) return false;
  // A wrong type code and a date code without a date both end as a null pointer, so one check
  // raises the error for either.
  const vq_date* d = v.GetTypeCode() == variant::vt_date ? v.GetDate() : nullptr;
  if (!d) variant::_Throw(variant_error::type_mismatch);
  return *d != value;
}

bool vq_string_compare(const vq_string& a, const vq_string& b) {
  // Checking lengths first keeps texts of different length unequal even when they collate equal,
  // and saves the collation.
  if (a.GetLength() != b.GetLength()) return false;
  return string_collate_fun(a.c_str(), b.c_str()) == 0;
}

bool variant_values_differ(const variant& a, const variant& b) {
  const unsigned c = a.GetTypeCode();
  // Codes are compared before values, so a vt_long of 5 and a vt_number of 5 differ, as do vt_long
  // and vt_long_19 holding the same long.
  if (c != b.GetTypeCode()) return true;
  switch (c) {
    case variant::vt_empty:
    case variant::vt_null:
      return false;
    case variant::vt_long:
    case variant::vt_long_19:
    case variant::vt_long_21:
    case variant::vt_long_ref:
      return a.to_long() != b.to_long();
    case variant::vt_bool:
      return (a.GetLongPayload() != 0) != (b.GetLongPayload() != 0);
    case variant::vt_string: {
      const vq_string* sa = a.GetString();
      const vq_string* sb = b.GetString();
      return !vq_string_compare(sa ? *sa : g_aEmptyStr, sb ? *sb : g_aEmptyStr);
    }
    case variant::vt_number:
    case variant::vt_number_22:
      return number_of(a) != number_of(b);
    case variant::vt_date: {
      const vq_date* da = a.GetDate();
      const vq_date* db = b.GetDate();
      // A missing date is replaced by a default one, so two missing dates do not differ; strings
      // and memory blocks are treated alike.
      return (da ? *da : vq_date()) != (db ? *db : vq_date());
    }
    case variant::vt_memory: {
      const vq_memory* ma = a.GetMemory();
      const vq_memory* mb = b.GetMemory();
      return !((ma ? *ma : vq_memory()) == (mb ? *mb : vq_memory()));
    }
    case variant::vt_span:
      return a.to_long() != b.to_long();
    default:
      variant::_Throw(variant_error::type_mismatch);
  }
}

vq_string& vq_string_to_upper(vq_string& out, const vq_string& source) {
  // The result is built in a local string and assigned last, so out and source may be the same
  // object.
  vq_string r(std::string_view{});
  if (!source.IsEmpty()) {
    r.SetLen(source.GetLength());
    char* p = r.GetBuffer();
    const std::string_view s = source.view();
    for (std::size_t i = 0; i < s.size(); ++i) p[i] = s[i];
    r.MakeUpper();
  }
  out = r;
  return out;
}
