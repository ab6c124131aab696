// The built-in functions of Basic (Len, Mid, CStr, Now, FormatNumber, ...).
#pragma once

#include <span>
#include <string_view>

#include "platform/kernel/basic/basic_value.h"

class Basic_runtime;

// Whether a built-in function has that name (any case).
[[nodiscard]] bool is_basic_builtin(std::string_view name);
// false when no built-in function has that name.
bool call_basic_builtin(std::string_view name, std::span<basic_value> args, Basic_runtime& runtime, basic_value& out);
