// Arithmetic on the values of a histogram: sums in the kind of the running
// value, whole-number readings and the load of a resource row as a level.
// A kind that does not fit raises variant error 50, a division by zero 52.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/object_model/q_value.h"
#include "platform/kernel/tree_data/time_loc_accumulator.h"
#include "platform/zoZE010/variant.h"

inline constexpr int histogram_division_by_zero = 52;

// An accumulated value as a histogram value: integers, numbers, texts and
// dates keep their kind; anything else is empty.
[[nodiscard]] variant histogram_value_of(const kernel::Property_value& value);
// a + b (or a - b) in the kind of a; an empty operand counts as 0 and null
// marks carry over.
[[nodiscard]] variant histogram_add(const variant& a, const variant& b);
[[nodiscard]] variant histogram_subtract(const variant& a, const variant& b);
[[nodiscard]] variant histogram_negate(const variant& v);
// v / d as a number (spans stay spans).
[[nodiscard]] variant histogram_divide(const variant& v, double d);
// The number a value stands for in the scale arithmetic: dates by their
// serial day, spans by their minutes; texts raise error 50.
[[nodiscard]] double histogram_number_of(const variant& v);
// Whole-number reading: integer kinds as stored, text by its decimal digits,
// numbers and spans by their long conversion, anything else 0.
[[nodiscard]] std::int32_t histogram_value_to_long(const variant& value);
// A load divided by a row's factor: 0 or no value gives 0; a load above the
// factor is divided (integers by integer division); any other non-zero load
// becomes 1.
[[nodiscard]] variant histogram_load_to_level(const variant& load, std::int32_t factor);
// A merged working copy of an accumulator's index (read under its guard)
// into `into`; without one, one period of 0 over the definition's range.
void histogram_merged_index(const kernel::Acc_period_index* index,
                            const kernel::Data_accumulator_definition& definition, kernel::Acc_period_index& into);
// The values of the fixed periods between the boundaries from a merged
// index, one a period: for [start, end) the largest of the value in force at
// its start and of those beginning inside it.
[[nodiscard]] std::vector<double> histogram_index_values(const kernel::Acc_period_index& index,
                                                         const std::vector<double>& bounds);
// The value written with the format "0".
[[nodiscard]] vq_string histogram_whole_text(const variant& value);
