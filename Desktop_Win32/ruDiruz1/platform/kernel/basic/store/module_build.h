// The store's build: every module item of every layer compiled again from its
// text, in item order. What does not compile is answered, with the compiler's
// words; nothing is loaded or replaced.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"

namespace kernel {

struct Module_build_failure {
  std::string module;
  std::string error;
};
[[nodiscard]] std::vector<Module_build_failure> build_store_modules(const qStore& store);

}  // namespace kernel
