/*
 * Supplies the refusing defaults of Basic_object, the identity test behind Is, the case folding of
 * Basic names and the members of the plain list.
 */
#include "platform/kernel/basic/basic_object.h"

bool Basic_object::get_property(std::string_view, basic_value&) { return false; }
bool Basic_object::set_property(std::string_view, const basic_value&) { return false; }
bool Basic_object::call_method(std::string_view, std::span<basic_value>, basic_value&) { return false; }
basic_value Basic_object::element(std::size_t) const { return {}; }
bool Basic_object::element_by_key(std::string_view, basic_value&) const { return false; }

bool basic_same_object(const basic_object_ref& a, const basic_object_ref& b) noexcept {
  if (a == b) return true;
  if (!a || !b) return false;
  h_target* t = a->platform_target();
  // Without the test of t, two different objects that both have no platform object would count as
  // the same.
  return t && t == b->platform_target();
}

namespace {
// Bytes outside A to Z pass unchanged, so other letters compare exactly.
constexpr char lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool basic_names_equal(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Folds through the same lower() as basic_names_equal, so keys match exactly when the names do.
std::string basic_name_key(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = lower(c);
  return key;
}

// A position past the end gives an empty value, not an error.
basic_value Basic_list::element(std::size_t index) const {
  return index < m_values.size() ? m_values[index] : basic_value();
}

bool Basic_list::get_property(std::string_view name, basic_value& out) {
  if (basic_names_equal(name, "Count")) {
    out = basic_value::from_int(static_cast<std::int64_t>(m_values.size()));
    return true;
  }
  return false;
}

bool Basic_list::call_method(std::string_view name, std::span<basic_value> args, basic_value& result) {
  // With another number of arguments the answer is false, as for an unknown method.
  if (basic_names_equal(name, "Add") && args.size() == 1) {
    m_values.push_back(args[0]);
    result = {};
    return true;
  }
  return false;
}
