/*
 * Edits a line of UTF-8 through two byte offsets, caret and anchor, that are kept on character
 * boundaries. Keys and typed characters either move the caret or end in replace_selection(), which
 * also marks the text as changed. Deleting without a selection first stretches one over the
 * neighbouring character. caret_offset_at() turns a horizontal position into an offset of the kind
 * place_caret() and select_to() take.
 */
#include "spreadsheet/window/cell_text_edit.h"

#include <algorithm>
#include <utility>

// The leading byte tells the length and each further byte carries six bits: 0x20AC becomes E2 82
// AC.
std::string utf8_of(std::uint32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    if (c >= 0xD800 && c < 0xE000) return {};
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

void Cell_text_edit::load(std::string source, std::string text, bool select_all, bool user_input) {
  m_source = std::move(source);
  m_text = std::move(text);
  m_caret = m_text.size();
  m_anchor = select_all ? 0 : m_caret;
  m_changed = user_input;
}

void Cell_text_edit::reload() {
  m_text = m_source;
  m_caret = m_anchor = m_text.size();
  m_changed = false;
}

// Bytes of the form 10xxxxxx continue a character, so the search walks back over them: in C3 A9,
// offset 1 becomes 0. The end of the text is a boundary and is not read.
std::size_t Cell_text_edit::boundary_at(std::size_t at) const noexcept {
  at = std::min(at, m_text.size());
  while (at > 0 && at < m_text.size() && (static_cast<unsigned char>(m_text[at]) & 0xC0) == 0x80) --at;
  return at;
}

void Cell_text_edit::place_caret(std::size_t at) noexcept { m_caret = m_anchor = boundary_at(at); }

void Cell_text_edit::select_to(std::size_t at) noexcept { m_caret = boundary_at(at); }

std::size_t caret_offset_at(const std::string& text, const std::vector<std::int32_t>& edges, std::int32_t x) {
  // byte offsets of the boundaries, as many as there are edges
  std::vector<std::size_t> offsets{0};
  for (std::size_t i = 1; i <= text.size() && offsets.size() < edges.size(); ++i)
    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) offsets.push_back(i);
  if (edges.empty()) return text.size();
  if (x <= edges.front()) return 0;
  // Text and edges may disagree in length; the shorter one sets the last boundary that can be
  // answered.
  const std::size_t last = std::min(offsets.size(), edges.size()) - 1;
  // With edges 0, 10, 20 and one-byte characters, x = 4 gives offset 0 and x = 5 gives 1. Doubling
  // x in 64 bits avoids both overflow and a rounded midpoint.
  for (std::size_t i = 0; i < last; ++i) {
    // between the two boundaries: the nearer one
    if (x < edges[i + 1]) return 2 * static_cast<std::int64_t>(x) < static_cast<std::int64_t>(edges[i]) + edges[i + 1]
                                     ? offsets[i]
                                     : offsets[i + 1];
  }
  return offsets[last];
}

std::size_t Cell_text_edit::previous(std::size_t at) const noexcept {
  if (at == 0) return 0;
  --at;
  while (at > 0 && (static_cast<unsigned char>(m_text[at]) & 0xC0) == 0x80) --at;
  return at;
}

std::size_t Cell_text_edit::next(std::size_t at) const noexcept {
  if (at >= m_text.size()) return m_text.size();
  ++at;
  while (at < m_text.size() && (static_cast<unsigned char>(m_text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

void Cell_text_edit::replace_selection(const std::string& with) {
  // The caret may stand before the anchor, so the two are sorted first.
  const std::size_t from = std::min(m_anchor, m_caret), to = std::max(m_anchor, m_caret);
  m_text.replace(from, to - from, with);
  m_caret = m_anchor = from + with.size();
  m_changed = true;
}

bool Cell_text_edit::on_key(unsigned key, bool shift, bool) {
  std::size_t to = m_caret;
  switch (key) {
    case edit_key::left:
      // Without Shift, an arrow key drops a selection by going to its edge instead of moving a
      // character further.
      to = has_selection() && !shift ? std::min(m_anchor, m_caret) : previous(m_caret);
      break;
    case edit_key::right:
      to = has_selection() && !shift ? std::max(m_anchor, m_caret) : next(m_caret);
      break;
    case edit_key::home:
      to = 0;
      break;
    case edit_key::end:
      to = m_text.size();
      break;
    case edit_key::del:
      // At the end of the text next() answers the caret itself: nothing is selected or marked as
      // changed, yet the key counts as taken.
      if (!has_selection()) m_anchor = next(m_caret);
      if (has_selection()) replace_selection({});
      return true;
    default:
      return false;
  }
  m_caret = to;
  if (!shift) m_anchor = to;
  return true;
}

bool Cell_text_edit::on_char(std::uint32_t character) {
  if (character == edit_key::back) {
    // The same way backwards; at offset 0 the text stays unchanged.
    if (!has_selection()) m_anchor = previous(m_caret);
    if (has_selection()) replace_selection({});
    return true;
  }
  if (character < 0x20 || character == 0x7F) return false;
  const std::string bytes = utf8_of(character);
  if (bytes.empty()) return false;
  replace_selection(bytes);
  return true;
}
