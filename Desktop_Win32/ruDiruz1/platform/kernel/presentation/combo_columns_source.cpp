/*
 * Splits a combo's columns source into tokens, one for each call of next(). A call cuts m_rest at
 * the first separator outside quotes and reads an optional role from the piece. Taking the last
 * piece sets m_done, after which calls return the end token.
 */
#include "platform/kernel/presentation/combo_columns_source.h"

#include <cctype>

namespace kernel {
namespace {
std::string_view trim(std::string_view s) noexcept {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The name has to be lower case, since only the role's characters are lowered.
bool role_is(std::string_view role, std::string_view name) noexcept {
  if (role.size() != name.size()) return false;
  for (std::size_t k = 0; k < role.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(role[k])) != name[k]) return false;
  return true;
}
}  // namespace

Combo_columns_token ppCombo_columns_source_parser::next() {
  while (!m_done) {
    // a separator inside quotes belongs to the expression
    std::size_t end = 0;
    bool quoted = false;
    for (; end < m_rest.size(); ++end) {
      const char c = m_rest[end];
      if (c == '"') quoted = !quoted;
      if (!quoted && (c == ';' || c == ',')) break;
    }
    std::string_view entry = trim(m_rest.substr(0, end));
    if (end >= m_rest.size()) {
      m_done = true;
      m_rest = {};
    } else {
      m_rest.remove_prefix(end + 1);
    }
    if (entry.empty()) continue;
    Combo_columns_token t;
    t.kind = Combo_columns_token::entry;
    t.code = Combo_columns_token::column;
    // For "[key] self.Code" the bracket closes at index 4, giving the code key and the text
    // "self.Code". An unknown role, as in "[x] A", stays a column and keeps its brackets in the
    // text.
    if (entry.front() == '[') {
      const std::size_t close = entry.find(']');
      if (close != std::string_view::npos) {
        const std::string_view role = trim(entry.substr(1, close - 1));
        if (role_is(role, "value")) t.code = Combo_columns_token::value;
        if (role_is(role, "key")) t.code = Combo_columns_token::key;
        if (t.code != Combo_columns_token::column) entry = trim(entry.substr(close + 1));
      }
    }
    t.text = std::string(entry);
    return t;
  }
  return {};
}

}  // namespace kernel
