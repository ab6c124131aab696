// The code of the variant error a call throws; 0 when it throws none.
#pragma once

#include <functional>

#include "platform/zoZE010/variant.h"

namespace kavra_test {

inline int variant_error_code(const std::function<void()>& f) {
  try {
    f();
  } catch (const variant_error& e) {
    return e.code();
  }
  return 0;
}

}  // namespace kavra_test
