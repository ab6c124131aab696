/*
 * Holds the decisions behind edit boxes, multi-line texts and statics as functions of their
 * arguments, with no window and no stored state. The commit_statement functions build the
 * statement that stores user input, and others derive styles, sizes and key handling from plain
 * numbers. Fonts and colours are put together from optional sensor values, and a part that is
 * missing falls back to a record or a default.
 */
#include "controls/edit/text_control_rules.h"

#include "common/controls/fit_dlg_control.h"
#include "platform/kernel/basic/basic_compiler.h"

namespace edit_box_rules {

std::string commit_statement(std::string_view target, std::string_view default_action,
                             std::string_view value_expression) {
  // A target that already reads UserInput runs unchanged; a plain one such as "a.b" becomes "a.b =
  // UserInput".
  if (!target.empty())
    return expression_reads_user_input(target) ? std::string(target) : std::string(target) + " = UserInput";
  // The default action gets no assignment added, even when it does not mention UserInput.
  if (!default_action.empty()) return std::string(default_action);
  if (!value_expression.empty()) return std::string(value_expression) + " = UserInput";
  return {};
}

}  // namespace edit_box_rules

namespace edit_text_rules {

std::string commit_statement(std::string_view first, std::string_view second) {
  const std::string_view chosen = first.empty() ? second : first;
  if (chosen.empty()) return {};
  return expression_reads_user_input(chosen) ? std::string(chosen) : std::string(chosen) + "=UserInput";
}

namespace {
// A value the sensor gave as a number; nullopt for text that is no number, a null or an error.
std::optional<long> number_of(const variant& value) {
  // The null flag is tested before the type code, so a flagged value counts as no number even when
  // its code is numeric.
  if (value.IsFlagOn(variant::null_flag)) return std::nullopt;
  switch (value.GetTypeCode()) {
    case variant::vt_bool:
    case variant::vt_long:
    case variant::vt_long_19:
    case variant::vt_long_21:
    case variant::vt_number:
    case variant::vt_number_22: return value.to_long();
    default: return std::nullopt;
  }
}
}  // namespace

std::optional<Text_font> text_font(const std::optional<variant>& name, const std::optional<variant>& size,
                                   const std::optional<variant>& attributes, int pixels_per_inch) {
  // One expression that is set is enough to give a font, even if its value turns out unusable; the
  // defaults of Text_font then stand.
  if (!name && !size && !attributes) return std::nullopt;
  Text_font font;
  if (name && name->GetTypeCode() == variant::vt_string) {
    std::string face = name->to_string().str();
    if (!face.empty() && face.size() < 32) font.face = std::move(face);  // a face name has at most 31 characters
  }
  if (const std::optional<long> points = size ? number_of(*size) : std::nullopt; points && *points > 0 && *points <= 500) {
    const long long scaled = static_cast<long long>(*points) * (pixels_per_inch > 0 ? pixels_per_inch : 96);
    // Adding 36, half of 72, rounds to the nearest pixel: 10 points at 96 pixels per inch give
    // (960 + 36) / 72 = 13, stored as -13.
    font.height = -static_cast<int>((scaled + 36) / 72);
  }
  // A usable number sets all four attributes at once: 5 means bold and underline, with italic and
  // strike-out off.
  if (const std::optional<long> bits = attributes ? number_of(*attributes) : std::nullopt) {
    font.bold = (*bits & 1) != 0;
    font.italic = (*bits & 2) != 0;
    font.underline = (*bits & 4) != 0;
    font.strike_out = (*bits & 8) != 0;
  }
  return font;
}

std::optional<std::uint32_t> colour_value(const variant& value) {
  const std::optional<long> number = number_of(value);
  // A colour fits in 24 bits, so negative numbers and those with a higher bit set are refused
  // rather than cut down.
  if (!number || *number < 0 || *number > 0xFFFFFF) return std::nullopt;
  return static_cast<std::uint32_t>(*number);
}

}  // namespace edit_text_rules

namespace edit_box_rules {

bool key_needs_no_edit_right(unsigned key, bool control, bool shift) noexcept {
  if (key >= 0x21 && key <= 0x28) return true;  // page keys, end, home, arrows
  if (key >= 0x09 && key <= 0x14) return true;  // Tab, Clear, Enter, Shift, Ctrl, Alt, Pause, Caps Lock
  if (control && (key == 0x43 || key == 0x63)) return true;
  return shift && key == 0x2D;  // Shift+Insert
}

bool ignored_when_read_only(unsigned code) noexcept { return code <= 32 || code >= 48; }

bool is_multi_line(int text_height, int line_height) noexcept {
  // The text has to be one pixel taller than two lines: with 16-pixel lines, 33 gives several
  // lines and 32 does not. A line height of zero or less gives a single line.
  return line_height > 0 && text_height - 1 >= 2 * line_height;
}

int editor_width(int minimum_width, int text_width) noexcept {
  return text_width + 20 > minimum_width ? text_width + 20 : minimum_width;
}

std::uint32_t box_window_style(std::uint32_t builder_style, int box_height, int dialog_font_height) noexcept {
  // A font height may be negative, so its size is what counts, and zero is taken as 1. For -13 the
  // limit is 26: a box 25 high gets one line, one 26 high several.
  const int line = dialog_font_height < 0 ? -dialog_font_height : (dialog_font_height == 0 ? 1 : dialog_font_height);
  return builder_style | (box_height < 2 * line ? 0x80u : 0x2010C4u);
}

std::uint32_t box_alignment_bits(std::uint32_t definition_flags) noexcept {
  // The right-hand flag is tested first and wins when both are set. The results are alignment
  // bits, unlike the codes style_code returns for the same flags.
  if (definition_flags & 0x10) return 0x10;
  return (definition_flags & 0x8) ? 0x20 : 0;
}

std::string user_message(std::string_view why) { return statement_error_for_user(why); }

}  // namespace edit_box_rules

namespace static_rules {

int style_code(std::uint32_t flags) noexcept {
  if (flags & 0x10) return right;
  return (flags & 0x8) ? centred : left;
}

Font_choice choose_font(const Font_sources& s) {
  Font_choice f;
  auto flag = [&](const std::optional<variant>& sensor, std::uint32_t bit) {
    // A sensor that is set decides alone: its 0 turns the attribute off even when the record's
    // style has the bit.
    if (sensor) return control_whole_number(*sensor) != 0;
    return s.record && (s.record->style & bit) != 0;
  };
  f.bold = flag(s.bold, 1);
  f.italic = flag(s.italic, 2);
  f.underline = flag(s.underline, 4);
  f.strike_out = flag(s.strike_out, 8);
  // Size and face are chosen separately, so one can come from a sensor and the other from the
  // record. With neither source the Font_choice default stays.
  if (s.size)
    f.size = static_cast<int>(control_whole_number(*s.size));
  else if (s.record)
    f.size = s.record->size;
  if (s.face)
    f.face = s.face->to_string().str();
  else if (s.record)
    f.face = s.record->face;
  return f;
}

std::string font_preview_text(std::string_view face, int size, bool bold, bool italic) {
  // Both attributes are tested together first; otherwise a bold italic font would be described as
  // italic only. Arial at size 8 in bold gives "Height: 8, Bold" on the second line.
  const char* style = bold && italic ? "Bold & Italic" : italic ? "Italic" : bold ? "Bold" : "Normal";
  return "FontFace: " + std::string(face) + "\nHeight: " + std::to_string(size) + ", " + style;
}

std::uint32_t text_colour(const std::optional<variant>& colour, const Font_record* record) {
  if (colour) return static_cast<std::uint32_t>(control_whole_number(*colour));
  return record ? record->colour : 0;
}

}  // namespace static_rules
