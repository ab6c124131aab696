#pragma once
// What the owner-drawn components and buttons decide without a window: the
// parts of a component's client area (arrow strips and body) and their hit
// test, the style word a button style record gives, and the three parts of a
// check button's target statement.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The parts of a component, one bit each.
namespace component_part {
inline constexpr std::uint8_t none = 0;
inline constexpr std::uint8_t left = 1;
inline constexpr std::uint8_t right = 2;
inline constexpr std::uint8_t up = 4;
inline constexpr std::uint8_t down = 8;
inline constexpr std::uint8_t body = 16;
inline constexpr std::uint8_t whole = 32;  // the whole client rectangle (rectangles only)
}  // namespace component_part

// The strips present (bits of the arrow mask, not part numbers).
namespace arrow_strip {
inline constexpr std::uint16_t top = 1;
inline constexpr std::uint16_t bottom = 2;
inline constexpr std::uint16_t left = 4;
inline constexpr std::uint16_t right = 8;
}  // namespace arrow_strip

struct Part_rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  [[nodiscard]] bool contains(int x, int y) const noexcept {  // every edge included
    return x >= left && x <= right && y >= top && y <= bottom;
  }
  [[nodiscard]] bool empty() const noexcept { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  friend bool operator==(const Part_rect&, const Part_rect&) = default;
};

// The client area split into strips of `strip` pixels along the edges the
// mask names and the body between them.
struct Component_layout {
  Part_rect client;
  std::uint16_t arrow_mask = 0;
  int strip = 9;

  // An arrow part's strip (1, 2, 4 or 8); empty for any other value.
  [[nodiscard]] Part_rect arrow_rect(std::uint8_t part) const noexcept;
  [[nodiscard]] Part_rect body_rect() const noexcept;
  // Arrow strips for any of the bits 1..8, the body for 16, the client for 32.
  [[nodiscard]] Part_rect part_rect(std::uint8_t part) const noexcept;
  // The part under a client point: the strips tested left, right, top,
  // bottom (a later one wins a corner), then the body, which wins its edges;
  // 0 outside.
  [[nodiscard]] std::uint8_t hit_test(int x, int y) const noexcept;
};

// The button kinds of a push button.
namespace button_kind {
inline constexpr std::uint16_t push = 1;
inline constexpr std::uint16_t radio = 2;
inline constexpr std::uint16_t check = 4;
inline constexpr std::uint16_t spin = 8;
}  // namespace button_kind

// Bits of a button's style word.
namespace button_style {
inline constexpr std::uint32_t icon = 0x100;
inline constexpr std::uint32_t no_tool_tip = 0x200;
inline constexpr std::uint32_t tab_stop = 0x10000;
inline constexpr std::uint32_t toggle = 0x40000;
inline constexpr std::uint32_t alignments = 0x3F;  // 4, 2, 1, 8, 0x10, 0x20 for alignments 0..5
}  // namespace button_style

// The hover tip of the owner-drawn buttons (the assistance's tooltips):
// one at a time, shown a while after the pointer stops over a button.
namespace button_tooltip {
inline constexpr std::int32_t id = 9103;
inline constexpr std::int32_t delay_ms = 500;
inline constexpr std::size_t max_text = 999;  // longer texts are cut
inline constexpr int below_cursor = 20;       // pixels from the pointer down to the tip
}  // namespace button_tooltip

// Flags of a button style record.
namespace button_record {
inline constexpr std::uint8_t drop_down = 0x1;
inline constexpr std::uint8_t tab_stop = 0x2;
inline constexpr std::uint8_t toggle = 0x4;
inline constexpr std::uint8_t auto_repeat = 0x10;
inline constexpr std::uint8_t horizontal_spin = 0x20;
inline constexpr std::int32_t default_button = 16;  // the record kind
}  // namespace button_record

// The style word after a record's icon, toggle, tab stop, layout (0..4) and
// alignment (0..5); bits a case does not name keep their value.
[[nodiscard]] std::uint32_t button_style_bits(std::uint32_t style, bool shows_icon, std::uint8_t record_flags,
                                              std::int32_t layout, std::int32_t alignment) noexcept;

// A check button's target cut at the lexer's line ends and separators: the
// statement run unchecked (its text as written), the one run checked and a
// third, each joined from its tokens (a run of blanks between two becomes
// one space); what follows the third is dropped.
struct Target_parts {
  std::string unchecked, checked, third;
};
[[nodiscard]] Target_parts split_target_parts(std::string_view text);

// Where a button's drop-down of `width` x `height` goes (screen pixels):
// just below the button; shifted left to end 3 pixels inside the main
// window's client area `area` when it would leave it at the right (or to
// its left edge at the left); above the button when it would leave the
// area at the bottom and there is room above.
struct Drop_down_place {
  int x = 0, y = 0;
};
[[nodiscard]] Drop_down_place drop_down_place(const Part_rect& button, int width, int height,
                                              const Part_rect& area) noexcept;
