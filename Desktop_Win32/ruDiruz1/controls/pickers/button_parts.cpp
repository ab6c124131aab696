/*
 * Works out button geometry, style bits and target texts from plain values, with no window
 * involved. Component_layout cuts a client rectangle into edge strips and a body, and its hit test
 * uses the same rectangles that part_rect returns, so drawing and clicking can agree. The free
 * functions stand alone: they fold a style record into a style word, split a target statement and
 * place a drop-down.
 */
#include "controls/pickers/button_parts.h"

#include "platform/kernel/basic/lex_auto.h"

// The arrow mask is not consulted, so a strip is returned even if absent. For client {0, 0, 100,
// 20} and strip 9, right gives {91, 0, 100, 20}.
Part_rect Component_layout::arrow_rect(std::uint8_t part) const noexcept {
  Part_rect r = client;
  switch (part) {
    case component_part::left:
      r.right = client.left + strip;
      return r;
    case component_part::right:
      r.left = client.right - strip;
      return r;
    case component_part::up:
      r.bottom = client.top + strip;
      return r;
    case component_part::down:
      r.top = client.bottom - strip;
      return r;
    default:
      return {};
  }
}

// With the same client and the left and right strips present (mask 12), the body is {9, 0, 91,
// 20}.
Part_rect Component_layout::body_rect() const noexcept {
  Part_rect r = client;
  if (arrow_mask & arrow_strip::left) r.left += strip;
  if (arrow_mask & arrow_strip::right) r.right -= strip;
  if (arrow_mask & arrow_strip::top) r.top += strip;
  if (arrow_mask & arrow_strip::bottom) r.bottom -= strip;
  return r;
}

Part_rect Component_layout::part_rect(std::uint8_t part) const noexcept {
  if (part & 0x0F) {
    // If several arrow bits are set, the first in this order decides: 6 (right and up) gives the
    // right strip.
    for (std::uint8_t bit : {component_part::left, component_part::right, component_part::up, component_part::down})
      if (part & bit) return arrow_rect(bit);
  }
  if (part == component_part::body) return body_rect();
  if (part == component_part::whole) return client;
  return {};
}

std::uint8_t Component_layout::hit_test(int x, int y) const noexcept {
  std::uint8_t part = component_part::none;
  // Mask bits and part numbers differ (left is 4 in the mask but part 1), so the table pairs them.
  const struct {
    std::uint16_t strip;
    std::uint8_t part;
  } order[] = {{arrow_strip::left, component_part::left},
               {arrow_strip::right, component_part::right},
               {arrow_strip::top, component_part::up},
               {arrow_strip::bottom, component_part::down}};
  for (const auto& o : order)
    if ((arrow_mask & o.strip) && arrow_rect(o.part).contains(x, y)) part = o.part;
  if (body_rect().contains(x, y)) part = component_part::body;
  return part;
}

std::uint32_t button_style_bits(std::uint32_t style, bool shows_icon, std::uint8_t record_flags, std::int32_t layout,
                                std::int32_t alignment) noexcept {
  const auto set = [&style](std::uint32_t bits, bool on) { style = on ? (style | bits) : (style & ~bits); };
  set(button_style::icon, shows_icon);
  set(button_style::toggle, (record_flags & button_record::toggle) != 0);
  set(button_style::tab_stop, (record_flags & button_record::tab_stop) != 0);
  // Bits a layout does not name survive: going from layout 2 to 4 leaves 0x2000 and 0x8000 set. A
  // caller wanting a fresh layout must clear them first.
  switch (layout) {
    case 0:
      if (shows_icon)
        set(0x200, false);
      else
        set(0x200 | 0x4000, true);
      break;
    case 1:
      set(0x200 | 0x4000, true);
      set(0x2000, false);
      break;
    case 2:
      set(0x200 | 0x2000 | 0x8000, true);
      set(0x4000, false);
      break;
    case 3:
      set(0x200 | 0x8000, true);
      set(0x4000, false);
      break;
    case 4:
      set(0x200 | 0x80000, true);
      set(0x4000, false);
      break;
    default:
      break;
  }
  static constexpr std::uint32_t alignment_bit[] = {4, 2, 1, 8, 0x10, 0x20};
  // The alignment bits exclude one another, so all six are cleared before one is set; an alignment
  // outside 0..5 changes nothing.
  if (alignment >= 0 && alignment < 6) style = (style & ~button_style::alignments) | alignment_bit[alignment];
  return style;
}

Target_parts split_target_parts(std::string_view text) {
  Target_parts parts;
  // The view need not end in a zero, which the lexer's C string needs. The copy must also outlive
  // the loop, as token positions point into it.
  const std::string source(text);
  Lex_auto lexer;
  lexer.set_source(source.c_str());
  int part = 0;
  const char* first_end = nullptr;
  const char* previous_end = nullptr;
  for (int code = lexer.lexem(); code != lex::end_of_text && part < 3; code = lexer.lexem()) {
    if (code == lex::end_of_line || code == lex::separator) {
      if (part == 0) first_end = lexer.token_start();
      ++part;
      // Forgetting the last token's end keeps the next part from starting with a space.
      previous_end = nullptr;
      continue;
    }
    // The first part is cut from the source afterwards, so its inner blanks survive: "a  b", a
    // separator, "Not   x" gives "a  b" and "Not x".
    if (part == 0) continue;
    std::string& into = part == 1 ? parts.checked : parts.third;
    // blanks between two tokens become one space ("Not x" stays two words)
    if (previous_end && lexer.token_start() > previous_end) into += ' ';
    into += lexer.token();
    previous_end = lexer.position();
  }
  const std::size_t end = first_end ? static_cast<std::size_t>(first_end - source.c_str()) : source.size();
  parts.unchecked = source.substr(0, end);
  while (!parts.unchecked.empty() && (parts.unchecked.back() == ' ' || parts.unchecked.back() == '\t'))
    parts.unchecked.pop_back();
  return parts;
}

Drop_down_place drop_down_place(const Part_rect& button, int width, int height, const Part_rect& area) noexcept {
  Drop_down_place at{button.left, button.bottom + 1};
  if (at.x + width > area.right)
    at.x = area.right - width - 3;
  else if (at.x < area.left)
    at.x = area.left;
  // Button top 100 and bottom 120, height 80, area 0..200: below would end at 201, so y becomes
  // 17. Without room above, it stays below.
  const int above = button.top - height - 3;
  if (at.y + height > area.bottom && above > area.top) at.y = above;
  return at;
}
