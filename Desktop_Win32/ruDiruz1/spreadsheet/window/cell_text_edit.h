// The text of one in-place cell edit: a single line of UTF-8 with a caret and
// a selection, the text the edit started from (what Escape returns to) and
// whether the user changed anything yet. Keys and characters arrive as the
// Windows codes; nothing here draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace edit_key {
inline constexpr unsigned back = 0x08, tab = 0x09, enter = 0x0D, escape = 0x1B;
inline constexpr unsigned end = 0x23, home = 0x24, left = 0x25, up = 0x26, right = 0x27, down = 0x28;
inline constexpr unsigned del = 0x2E;
}  // namespace edit_key

class Cell_text_edit {
public:
  // `source`: the cell's text as it was; `text`: what the edit shows first.
  // A start text typed by the user counts as a change at once.
  void load(std::string source, std::string text, bool select_all, bool user_input);
  // Caret keys and deletion; false for a key the edit does not take.
  bool on_key(unsigned key, bool shift, bool control);
  // A typed character (a code point); control characters other than
  // Backspace are not taken.
  bool on_char(std::uint32_t character);
  // Back to the source text; no change any more.
  void reload();
  // The caret, with no selection, at the character boundary at or before a
  // byte offset (the end for an offset past it).
  void place_caret(std::size_t at) noexcept;
  // The caret to the same boundary with the anchor kept: the selection runs
  // from the anchor to there.
  void select_to(std::size_t at) noexcept;

  [[nodiscard]] const std::string& text() const noexcept { return m_text; }
  [[nodiscard]] const std::string& source() const noexcept { return m_source; }
  // Byte offsets into text(); the selection runs between anchor and caret.
  [[nodiscard]] std::size_t caret() const noexcept { return m_caret; }
  [[nodiscard]] std::size_t anchor() const noexcept { return m_anchor; }
  [[nodiscard]] bool has_selection() const noexcept { return m_anchor != m_caret; }
  [[nodiscard]] bool in_user_input() const noexcept { return m_changed; }

private:
  void replace_selection(const std::string& with);
  [[nodiscard]] std::size_t boundary_at(std::size_t at) const noexcept;
  [[nodiscard]] std::size_t previous(std::size_t at) const noexcept;
  [[nodiscard]] std::size_t next(std::size_t at) const noexcept;

  std::string m_source;
  std::string m_text;
  std::size_t m_caret = 0;
  std::size_t m_anchor = 0;
  bool m_changed = false;
};

// The byte offset of the character boundary of `text` nearest to `x`, where
// `edges` holds the x of each boundary in order (edges[0] before the first
// character, one more than the text has characters): 0 for a point left of
// the text, its end for one right of it; a tie goes to the later boundary.
[[nodiscard]] std::size_t caret_offset_at(const std::string& text, const std::vector<std::int32_t>& edges,
                                          std::int32_t x);

// A code point as UTF-8; nothing for a surrogate or a value beyond Unicode.
[[nodiscard]] std::string utf8_of(std::uint32_t code_point);
