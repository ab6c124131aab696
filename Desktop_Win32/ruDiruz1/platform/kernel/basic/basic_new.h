// The kernel's script types that Basic code makes with `New TypeName`: each
// registers a factory under its type name (case-insensitive) once, at static
// initialisation.
#pragma once

#include <string_view>

#include "platform/kernel/basic/basic_value.h"

using Basic_object_factory = basic_object_ref (*)();

// false when the name is empty or another factory has it.
bool register_basic_creatable_type(std::string_view name, Basic_object_factory make);
// A new object of the type; raises an unknown-name error when no type of
// that name can be made.
[[nodiscard]] basic_object_ref new_basic_object(std::string_view name);
