// A small accumulator whose values the test gives, per accumulator number.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/kernel/tree_data/time_loc_accumulator.h"

namespace histogram_test {

// Stands in for a real accumulator by answering from two maps keyed by accumulator number, with no
// data set behind it. A test registers accumulators through add, which extends the definition and
// stores the values under the new number; period indexes are put straight into their map. The
// overrides then only look up, so values and definition stay in step as long as accumulators come
// in through add.
struct Fake_accumulator : kernel::iData_accumulator {
  kernel::Data_accumulator_definition def;
  std::map<int, std::vector<kernel::Property_value>> memory;
  std::map<int, std::shared_ptr<kernel::Acc_period_index>> indexes;

  // An accumulator of column 1, `set`, of the kind; answers its number.
  int add(int set, kernel::Time_loc_accumulation kind, std::vector<kernel::Property_value> values = {}) {
    kernel::Time_loc_accumulator_definition a;
    a.kind = kind;
    a.expression = "self.Cost";
    a.column = 1;
    a.expression_set = set;
    def.add_accumulator(a);
    // The number is the count after the insertion less one, so the first accumulator is 0 and the
    // second 1.
    const int n = static_cast<int>(def.accumulator_count()) - 1;
    memory[n] = std::move(values);
    return n;
  }
  const kernel::Data_accumulator_definition& definition() const override { return def; }
  std::vector<kernel::Property_value> get_time_loc_accumulated_memory(int acc_no, bool) const override {
    const auto it = memory.find(acc_no);
    // A number that was never added reads as an empty list, not an error; the bool argument has no
    // effect here.
    return it == memory.end() ? std::vector<kernel::Property_value>{} : it->second;
  }
  std::shared_ptr<const kernel::Acc_period_index> get_period_index(int acc_no) const override {
    const auto it = indexes.find(acc_no);
    return it == indexes.end() ? nullptr : it->second;
  }
};

inline std::vector<kernel::Property_value> ints(std::initializer_list<int> values) {
  std::vector<kernel::Property_value> out;
  // The cast fixes the stored type as a 32-bit integer, where numbers below stores doubles.
  for (const int v : values) out.emplace_back(static_cast<std::int32_t>(v));
  return out;
}

inline std::vector<kernel::Property_value> numbers(std::initializer_list<double> values) {
  std::vector<kernel::Property_value> out;
  for (const double v : values) out.emplace_back(v);
  return out;
}

}  // namespace histogram_test
