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

// A procedure a module calls by name that nothing answers: no procedure of a
// module item, built-in function, variable, script object or store item.
struct Missing_symbol {
  std::string module;
  int line = 0;
  std::string name;
  friend bool operator==(const Missing_symbol&, const Missing_symbol&) = default;
};
// One line a name: "Module <module>, line <n>: unknown procedure '<name>'".
[[nodiscard]] std::string missing_symbols_report(const std::vector<Missing_symbol>& missing);

}  // namespace kernel
