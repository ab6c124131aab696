// What the procedure catalogue and code assistance read of compiled Basic:
// the procedures of a module with their kind, name, parameters and line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/basic/basic_code.h"

struct Basic_procedure_info {
  procedure_kind kind = procedure_kind::sub;
  std::string name;
  std::string type_name;  // the item type of a method
  std::vector<std::string> parameters;
  int line = 0;  // of the header
  bool is_private = false;
};

// Sub, Function and Method procedures in source order (not the module's statements).
[[nodiscard]] std::vector<Basic_procedure_info> basic_module_procedures(const Basic_module& module);
// The Basic methods a runtime's modules define for a type (not its parents').
class Basic_runtime;
[[nodiscard]] std::vector<Basic_procedure_info> basic_type_methods(const Basic_runtime& runtime,
                                                                   std::string_view type_name);
