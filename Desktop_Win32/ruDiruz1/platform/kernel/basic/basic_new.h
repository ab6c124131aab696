// The kernel's script types that Basic code makes with `New TypeName`: each
// registers a factory under its type name (case-insensitive) once, at static
// initialisation. A script type may also be a base type: a store type derived
// from it (its parent, or a parent's parent) is made with `New` by the base's
// factory of derived objects, handed that store type.
#pragma once

#include <string_view>

#include "platform/kernel/basic/basic_value.h"

namespace kernel {
class qType;
}
class Basic_runtime;

using Basic_object_factory = basic_object_ref (*)();

// false when the name is empty or another factory has it.
bool register_basic_creatable_type(std::string_view name, Basic_object_factory make);
// A new object of the type; raises an unknown-name error when no type of
// that name can be made.
[[nodiscard]] basic_object_ref new_basic_object(std::string_view name);

// An object of a store type derived from a base type, for the runtime that
// runs `New`.
using Basic_derived_object_factory = basic_object_ref (*)(const kernel::qType& type, Basic_runtime& runtime);
// false when the name is empty or another base type has it.
bool register_basic_base_type(std::string_view name, Basic_derived_object_factory make);
// The factory of the nearest base type of the store type (the type itself
// first, then its parents); null when none of them is a base type.
[[nodiscard]] Basic_derived_object_factory basic_base_type_factory(const kernel::qType& type);
