// The method table of a Basic type: its methods in the order the loaded
// modules declare them. A type's operation is called by its place there.
#pragma once

#include <string_view>
#include <vector>

#include "platform/kernel/basic/basic_runtime.h"

struct Basic_method_table_entry {
  const Basic_module* module = nullptr;
  const Basic_procedure* procedure = nullptr;  // null: a private method holds the place
};

[[nodiscard]] std::vector<Basic_method_table_entry> basic_method_table(const Basic_runtime& runtime,
                                                                std::string_view type_name);
