// The kind table: each code's routine, as listed in builder_kinds.h.
#include "dialogs/win/builder_kinds.h"

#include <map>

namespace {

// The table is built on the first call, so a registration made during static start-up already
// finds the listed kinds in it.
std::map<int, Builder_kind_routine>& kind_table() {
  static std::map<int, Builder_kind_routine> table = [] {
    std::map<int, Builder_kind_routine> t;
// Assigns by code, so a code listed twice would keep its later routine.
#define KAVRA_BUILDER_KIND_ENTRY(kind, routine) t[kind] = &routine;
    KAVRA_BUILDER_KINDS(KAVRA_BUILDER_KIND_ENTRY)
#undef KAVRA_BUILDER_KIND_ENTRY
    return t;
  }();
  return table;
}

}  // namespace

Builder_kind_routine find_builder_kind(int kind) noexcept {
  const auto& table = kind_table();
  const auto found = table.find(kind);
  return found == table.end() ? nullptr : found->second;
}

Builder_kind_routine register_builder_kind(int kind, Builder_kind_routine routine) noexcept {
  auto& table = kind_table();
  // Read before the table changes. Passing the answer back later restores the earlier state, since
  // null removes the entry.
  Builder_kind_routine old = find_builder_kind(kind);
  if (routine)
    table[kind] = routine;
  else
    table.erase(kind);
  return old;
}
