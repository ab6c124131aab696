/*
 * Keeps two registries of factories under one lock, one for types made by name and one for base
 * types of store types. Names are folded by basic_name_key on both registration and lookup, so the
 * two match without regard to case.
 */
#include "platform/kernel/basic/basic_new.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/object_model/q_type.h"

namespace {

struct Creatable_types {
  std::mutex mutex;
  std::unordered_map<std::string, Basic_object_factory> by_name;         // by folded name
  std::unordered_map<std::string, Basic_derived_object_factory> bases;  // by folded name
};

Creatable_types& creatable_types() {
  // Built on the first call, so factories can register during static initialisation whatever the
  // order of the source files.
  static Creatable_types types;
  return types;
}

}  // namespace

bool register_basic_creatable_type(std::string_view name, Basic_object_factory make) {
  if (name.empty() || !make) return false;
  Creatable_types& types = creatable_types();
  std::lock_guard lock(types.mutex);
  // emplace does not replace: the first factory of a name stays, and a second registration returns
  // false.
  return types.by_name.emplace(basic_name_key(name), make).second;
}

basic_object_ref new_basic_object(std::string_view name) {
  Basic_object_factory make = nullptr;
  {
    Creatable_types& types = creatable_types();
    std::lock_guard lock(types.mutex);
    if (auto it = types.by_name.find(basic_name_key(name)); it != types.by_name.end()) make = it->second;
  }
  if (!make) throw basic_exeption(basic_error::unknown_name, "New: no script type named " + std::string(name));
  // Called after the lock is released, so a factory may itself make or register script types; the
  // mutex is not recursive and would otherwise deadlock.
  return make();
}

bool register_basic_base_type(std::string_view name, Basic_derived_object_factory make) {
  if (name.empty() || !make) return false;
  Creatable_types& types = creatable_types();
  std::lock_guard lock(types.mutex);
  return types.bases.emplace(basic_name_key(name), make).second;
}

Basic_derived_object_factory basic_base_type_factory(const kernel::qType& type) {
  Creatable_types& types = creatable_types();
  std::lock_guard lock(types.mutex);
  if (types.bases.empty()) return nullptr;
  // Walks from the type itself up through its parents, so when both a parent and a grandparent are
  // registered, the parent's factory is returned.
  for (const kernel::qType* t = &type; t; t = t->GetParent())
    if (auto it = types.bases.find(basic_name_key(t->GetName())); it != types.bases.end()) return it->second;
  return nullptr;
}
