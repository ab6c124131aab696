// Comparisons of variants with plain values, as controls and presenters use
// them to decide whether a value changed.
//
// A variant flagged null (variant::null_flag) is neither equal to nor
// different from anything: every operator answers false. A value that cannot
// be compared raises variant error 50 (variant::_Throw).
#pragma once

#include "platform/zoZE010/variant.h"

bool long_differs_from_variant(long value, const variant& v);
bool variant_differs_from_long(const variant& v, long value);
bool long_equals_variant(long value, const variant& v);
bool variant_equals_long(const variant& v, long value);

bool string_differs_from_variant(const vq_string& value, const variant& v);
bool variant_differs_from_string(const variant& v, const vq_string& value);
bool string_equals_variant(const vq_string& value, const variant& v);
bool variant_equals_string(const variant& v, const vq_string& value);

bool number_differs_from_variant(const vq_number& value, const variant& v);
bool date_differs_from_variant(const vq_date& value, const variant& v);

// True when the two have the same length and collate equal.
bool vq_string_compare(const vq_string& a, const vq_string& b);

// True when two values of one evaluation differ: different type codes, or
// the same code and different values (integer kinds by their long values,
// booleans as truth values, strings by vq_string_compare, numbers, dates,
// memory blocks, time spans; two values without a type are equal). Other
// codes raise variant error 50.
bool variant_values_differ(const variant& a, const variant& b);

// The source upper-cased; a missing or empty source gives an empty string.
vq_string& vq_string_to_upper(vq_string& out, const vq_string& source);
