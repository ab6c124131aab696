// Symbols and name spaces: how names of types, properties and methods are found.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kernel {

class Name_space;

enum class Symbol_kind : std::uint8_t { type = 1, property = 2, method = 3 };

struct Symbol_info {
  Symbol_kind kind = Symbol_kind::type;
  std::string name;                   // as declared
  std::int32_t qtype_id = 0;          // the type that declares it (or is it)
  int property_index = -1;            // property symbols: index in the type's property table
  const Name_space* local = nullptr;  // type symbols: the type's own name space

  [[nodiscard]] std::int32_t get_qtype_id() const noexcept { return qtype_id; }
  [[nodiscard]] const Name_space* local_namespace() const noexcept { return local; }
};

// Names are matched without regard to ASCII case. A name space may have a parent
// (a type's name space has its parent type's), searched when a name is not found here.
class Name_space {
public:
  explicit Name_space(const Name_space* parent = nullptr) : m_parent(parent) {}
  Name_space(const Name_space&) = delete;
  Name_space& operator=(const Name_space&) = delete;

  // False when the name is already defined here (the first definition stays).
  bool define(Symbol_info symbol);
  [[nodiscard]] const Symbol_info* find_symbol(std::string_view name) const;
  [[nodiscard]] const Symbol_info* find_local_symbol(std::string_view name) const;
  // False when the name is not defined here.
  bool remove(std::string_view name);
  [[nodiscard]] std::size_t size() const noexcept { return m_symbols.size(); }
  void set_parent(const Name_space* parent) noexcept { m_parent = parent; }
  [[nodiscard]] const Name_space* parent() const noexcept { return m_parent; }

private:
  const Name_space* m_parent;
  std::unordered_map<std::string, Symbol_info> m_symbols;  // by folded name
};

}  // namespace kernel
