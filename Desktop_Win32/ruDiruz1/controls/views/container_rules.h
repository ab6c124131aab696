#pragma once
// What every item view shares, apart from its window: the type-ahead search
// over the items' texts (the keys typed so far; the keys that end it), the
// prefix match that picks the item, and the wait before a selection made by
// keys links the view's selection to its item.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace container_rules {

// The status line's prompt while a search runs.
inline constexpr std::string_view search_prompt = "Incremental Search: ";
// The wait (ms) before a delayed selection links, when none is asked for.
inline constexpr int default_link_delay = 500;
[[nodiscard]] constexpr int link_delay(int asked) noexcept { return asked > 0 ? asked : default_link_delay; }

// What a key does to the search: the keys of navigation end it (not consumed,
// so the view's own handling runs); Backspace drops the last character; any
// other key adds its key code as one character. `candidate` is what to look for.
struct Search_key {
  bool consumed = false;
  std::optional<std::string> candidate;
};
[[nodiscard]] Search_key search_key(const std::string& buffer, unsigned virtual_key);

// The first text (in order) that starts with `prefix`, compared without case;
// an empty prefix matches the first text. -1 when none does.
[[nodiscard]] int prefix_match(const std::vector<std::string>& texts, std::string_view prefix);

// The search of one view: the buffer and the status text it shows.
class Incremental_search {
public:
  // Ends the search (keys of navigation, a click, a menu, the focus lost).
  void end() {
    m_buffer.clear();
    m_status.clear();
  }
  void begin() {
    m_buffer.clear();
    m_status = std::string(search_prompt);
  }
  // Runs a key over the texts: answers whether it was consumed and, in
  // `found`, the item it selects (-1: none, the search stays as it was).
  bool key(unsigned virtual_key, const std::vector<std::string>& texts, int& found);
  [[nodiscard]] const std::string& buffer() const noexcept { return m_buffer; }
  [[nodiscard]] const std::string& status() const noexcept { return m_status; }

private:
  std::string m_buffer;
  std::string m_status;
};

}  // namespace container_rules
