/*
 * Looks up names by their folded form, first in one name space and then up the chain of parents,
 * so the nearest definition hides those above it.
 */
#include "platform/kernel/object_model/q_symbol.h"

#include "platform/kernel/object_model/q_value.h"

namespace kernel {

bool Name_space::define(Symbol_info symbol) {
  auto key = fold_name(symbol.name);
  return m_symbols.emplace(std::move(key), std::move(symbol)).second;
}

bool Name_space::remove(std::string_view name) { return m_symbols.erase(fold_name(name)) > 0; }

const Symbol_info* Name_space::find_local_symbol(std::string_view name) const {
  auto it = m_symbols.find(fold_name(name));
  // The pointer survives later defines, since unordered_map does not move its elements when it
  // rehashes.
  return it == m_symbols.end() ? nullptr : &it->second;
}

const Symbol_info* Name_space::find_symbol(std::string_view name) const {
  for (const Name_space* ns = this; ns; ns = ns->m_parent)
    if (auto* s = ns->find_local_symbol(name)) return s;
  return nullptr;
}

}  // namespace kernel
