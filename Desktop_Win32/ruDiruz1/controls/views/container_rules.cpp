/*
 * Works out type-ahead steps on plain strings, with no window involved. A key becomes the next
 * candidate text, the candidate is looked up among the item texts, and the search keeps it only
 * when an item matches. A key that matches nothing is therefore still consumed but leaves buffer
 * and status unchanged.
 */
#include "controls/views/container_rules.h"

#include "common/containers/text_case.h"

namespace container_rules {

namespace {

// Virtual-key codes of the keys that end a search.
constexpr unsigned ending_keys[] = {0x1B /* Escape */, 0x21 /* Page Up */, 0x22 /* Page Down */, 0x23 /* End */,
                                    0x24 /* Home */,   0x25 /* Left */,    0x26 /* Up */,        0x27 /* Right */,
                                    0x28 /* Down */,   0x2E /* Delete */,  0x71 /* F2 */,        0x72 /* F3 */};
constexpr unsigned backspace = 0x08;

}  // namespace

Search_key search_key(const std::string& buffer, unsigned virtual_key) {
  for (unsigned k : ending_keys)
    if (k == virtual_key) return {};
  Search_key out;
  out.consumed = true;
  // With the buffer "ab", Backspace gives "a" and key 0x43 gives "abC". On an empty buffer
  // Backspace gives an empty candidate, which matches the first item.
  if (virtual_key == backspace)
    out.candidate = buffer.empty() ? std::string() : buffer.substr(0, buffer.size() - 1);
  else
    out.candidate = buffer + static_cast<char>(static_cast<unsigned char>(virtual_key));
  return out;
}

int prefix_match(const std::vector<std::string>& texts, std::string_view prefix) {
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (starts_with_ignoring_case(texts[i], prefix)) return static_cast<int>(i);
  return -1;
}

bool Incremental_search::key(unsigned virtual_key, const std::vector<std::string>& texts, int& found) {
  found = -1;
  const Search_key step = search_key(m_buffer, virtual_key);
  if (!step.consumed) {
    end();
    return false;
  }
  found = prefix_match(texts, *step.candidate);
  if (found >= 0) {
    m_buffer = *step.candidate;
    m_status = std::string(search_prompt) + m_buffer;
  }
  return true;
}

}  // namespace container_rules
