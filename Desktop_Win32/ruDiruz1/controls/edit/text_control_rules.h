#pragma once
// The rules of the data-bound edit box and static text that need no window:
// the statement that writes what the user typed back, the keys the in-place
// editor lets through, the box and static styles a definition gives, and
// the static's font and text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/zoZE010/variant.h"

namespace edit_box_rules {

// The state a box may be in: the control states and the box's own read-only one.
inline constexpr int read_only = 3;

// The statement that takes "UserInput" into the store: the target as it
// stands when it names UserInput, else the target with " = UserInput"; with
// no target the default action as it stands; with neither the value
// expression with " = UserInput". Empty when there is nothing to write to.
[[nodiscard]] std::string commit_statement(std::string_view target, std::string_view default_action,
                                           std::string_view value_expression);

// Keys the editor passes without asking for the right to edit: page, end,
// home and arrows, Tab to Caps Lock, Ctrl+C and Shift+Insert.
[[nodiscard]] bool key_needs_no_edit_right(unsigned key, bool control, bool shift) noexcept;
// In the read-only state the editor ignores codes up to 32 and from 48 on.
[[nodiscard]] bool ignored_when_read_only(unsigned code) noexcept;
// A text rectangle at least two lines tall is edited on several lines.
[[nodiscard]] bool is_multi_line(int text_height, int line_height) noexcept;
// The width the editor grows to for a text of the given width.
[[nodiscard]] int editor_width(int minimum_width, int text_width) noexcept;

// The window style a definition of a box gives: one line (ES_AUTOHSCROLL)
// when the box is less than two dialog-font lines tall, else several lines
// with a vertical scroll bar.
[[nodiscard]] std::uint32_t box_window_style(std::uint32_t builder_style, int box_height,
                                             int dialog_font_height) noexcept;
// The element alignment of a definition's flags: 0x10 right, else 0x8 centred.
[[nodiscard]] std::uint32_t box_alignment_bits(std::uint32_t definition_flags) noexcept;

// Basic's message for the user: the statement's own place dropped.
[[nodiscard]] std::string user_message(std::string_view basic_error);

}  // namespace edit_box_rules

namespace edit_text_rules {

// The statement a multi-line text control commits with: the first of its
// two statements that is not empty, with "=UserInput" appended unless it
// names UserInput (in any letter case, outside string literals).
[[nodiscard]] std::string commit_statement(std::string_view first, std::string_view second);

// The font of a text control whose definition sets a font expression: a
// fixed-pitch face, 15 pixels high, unless the name, the size (points, at
// the screen's pixels per inch) or the attributes (1 bold, 2 italic,
// 4 underline, 8 strike-out) say otherwise. A value of the wrong kind keeps
// that part as it was.
struct Text_font {
  std::string face = "Courier New CE";
  int height = 15;  // negative: the character height, as a font's height takes it
  bool bold = false, italic = false, underline = false, strike_out = false;
};
// nullopt when none of the three expressions is set: the editor keeps its font.
[[nodiscard]] std::optional<Text_font> text_font(const std::optional<variant>& name, const std::optional<variant>& size,
                                                 const std::optional<variant>& attributes, int pixels_per_inch);
// A colour expression's value (0x00BBGGRR); nullopt for a value that is no colour.
[[nodiscard]] std::optional<std::uint32_t> colour_value(const variant& value);

}  // namespace edit_text_rules

namespace static_rules {

inline constexpr int left = 0;
inline constexpr int right = 2;
inline constexpr int centred = 6;

// The style code of a definition's flags: 0x10 right wins over 0x8 centred.
[[nodiscard]] int style_code(std::uint32_t definition_flags) noexcept;

// A definition's font record.
struct Font_record {
  std::uint32_t style = 0;  // 1 bold, 2 italic, 4 underline, 8 strike-out
  std::uint32_t colour = 0;
  std::uint8_t size = 0;  // points
  std::string face;
};

// Where each font attribute comes from: the sensor's value when its
// expression is set, else the record when there is one, else the default.
struct Font_sources {
  std::optional<variant> bold, size, italic, underline, strike_out, face;
  const Font_record* record = nullptr;
};

struct Font_choice {
  bool bold = false, italic = false, underline = false, strike_out = false;
  int size = 8;
  std::string face = "Arial";
  [[nodiscard]] int weight() const noexcept { return bold ? 800 : 400; }
};
[[nodiscard]] Font_choice choose_font(const Font_sources& sources);

// The description a font preview draws in its font.
[[nodiscard]] std::string font_preview_text(std::string_view face, int size, bool bold, bool italic);

// The colour of enabled text: the colour sensor's number when its expression
// is set, else the record's colour, else black.
[[nodiscard]] std::uint32_t text_colour(const std::optional<variant>& colour, const Font_record* record);

// The expressions a font preview binds, in the order bold, size, italic,
// underline, strike-out, face, colour.
inline constexpr const char* preview_expressions[7] = {
    "self.Bold", "self.FontSizes.Key", "self.Italic", "self.Underline", "self.StrikeOut", "self.FontNames.Value",
    "self.FontColour"};

}  // namespace static_rules
