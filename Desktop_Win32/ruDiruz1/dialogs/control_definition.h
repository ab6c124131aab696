#pragma once
// One control of a repository-defined dialog as its builder reads it: the
// kind, place and id, the definition flags, its caption, the Basic
// expressions of its value, target, state and source, its presentation code
// and its named text properties ("_pp...").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/edit/text_control_rules.h"

// The kind codes of stored control definitions.
namespace control_kind {
inline constexpr int none = -1;
inline constexpr int static_text = 0;
inline constexpr int edit_box = 1;
inline constexpr int grid = 2;  // an entity grid or a spreadsheet by its data type
inline constexpr int check_box = 3;
inline constexpr int radio_button = 4;
inline constexpr int push_button = 5;
inline constexpr int combo_box = 6;
inline constexpr int group_frame = 7;
inline constexpr int date = 15;
inline constexpr int colour_field = 43;
inline constexpr int colour_combo = 44;
inline constexpr int vertical_splitter = 20;
inline constexpr int horizontal_splitter = 21;
inline constexpr int text_editor = 40;
inline constexpr int drop_down_button = 52;
inline constexpr int picture = 53;
inline constexpr int font_static = 54;
inline constexpr int nothing = 61;
inline constexpr int value_combo = 101;   // a combo over values handed to it, its list a grid
inline constexpr int choice_combo = 102;  // a combo over a store expression's choices
inline constexpr int spreadsheet = 104;
}  // namespace control_kind

// Flag bits of a stored definition.
namespace definition_flags {
inline constexpr std::uint32_t button_option = 0x4;
inline constexpr std::uint32_t centred = 0x8;
inline constexpr std::uint32_t right_aligned = 0x10;  // wins over centred
inline constexpr std::uint32_t splitter_exists = 0x20;
inline constexpr std::uint32_t thin_splitter = 0x40;
inline constexpr std::uint32_t line_frame = 0x200;
inline constexpr std::uint32_t button_flag = 0x10000;
}  // namespace definition_flags

struct Control_definition {
  int kind = 0;
  long id = 0;
  std::uint32_t data_type_id = 0;
  std::int32_t grid_type_item = 0;  // a grid: the number of its stored grid definition item; 0 none
  long master_id = 0;                            // the control whose server this one uses; 0 none
  int left = 0, top = 0, right = 0, bottom = 0;  // pixels of the dialog's client area
  std::uint32_t style = 0;                       // window styles beside WS_CHILD
  // 0x40 locks the row menu's item commands (a test of all of mask & 0x70);
  // 0x200 makes a spreadsheet's selection link follow the multiple selection.
  std::uint32_t flags = 0;
  std::uint32_t presentation_flags = 0;
  std::string name;  // what Basic finds the control by; empty for none
  std::string caption;
  std::string value_expression;   // what the control shows (a spreadsheet: its edit state)
  std::string target_expression;  // where what the user types goes
  std::string state_expression;   // 0 enabled, 1 disabled, 2 hidden
  std::string source_expression;  // a spreadsheet's presentation
  std::string presentation_code;  // Basic that sets the control's "_pp" variables
  std::vector<std::pair<std::string, std::string>> properties;
  std::optional<static_rules::Font_record> font;  // a static that paints itself (kind 54)
  // A text editor's (kind 40) option words; a definition without them wants Tab and nothing else.
  std::uint16_t text_options_a = 1;
  std::uint32_t text_options_b = 0;

  // The text of a property; empty when the definition has none.
  [[nodiscard]] std::string property(std::string_view name) const {
    for (const auto& [key, value] : properties)
      if (key == name) return value;
    return {};
  }
};
