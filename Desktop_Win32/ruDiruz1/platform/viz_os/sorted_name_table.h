#pragma once
// Sorted_name_table<Entry, Less>: entries that each carry a `name`, declared once in
// one or more arrays, sorted once and found by binary search. Less orders
// two names (exact by default; a case-blind order for Basic names). A name
// declared twice is an invariant broken (checked builds).

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "platform/viz_os/checked.h"

struct Case_blind_less {
  static constexpr char lower(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  constexpr bool operator()(std::string_view a, std::string_view b) const noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
  }
};

template <class Entry, class Less = std::less<std::string_view>>
class Sorted_name_table {
public:
  Sorted_name_table(std::initializer_list<std::span<const Entry>> parts) {
    for (std::span<const Entry> part : parts) m_entries.insert(m_entries.end(), part.begin(), part.end());
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return Less{}(a.name, b.name); });
    KAVRA_ASSERT(std::adjacent_find(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
                   return !Less{}(a.name, b.name);
                 }) == m_entries.end());
  }

  // The entry of the name; nullptr for a name not declared.
  [[nodiscard]] const Entry* find(std::string_view name) const noexcept {
    auto at = std::lower_bound(m_entries.begin(), m_entries.end(), name,
                               [](const Entry& e, std::string_view n) { return Less{}(e.name, n); });
    return at != m_entries.end() && !Less{}(name, at->name) ? &*at : nullptr;
  }
  [[nodiscard]] std::span<const Entry> entries() const noexcept { return m_entries; }

private:
  std::vector<Entry> m_entries;
};
