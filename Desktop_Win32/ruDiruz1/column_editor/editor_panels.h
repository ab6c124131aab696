// The column editor window's panels: the three lists, the windowless
// controls around them with their ids (a button's id is the command it
// sends), where each stands when the window is made and where a new window
// size puts it. Portable: rectangles are client pixels, sizes the window's
// outer size.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "controls/windowless/virtual_control.h"

namespace editor_panel {
// The lists' child ids.
inline constexpr int template_list = 100, column_list = 101, property_list = 103;
// The controls' ids.
inline constexpr int template_frame = 1, column_frame = 2, right_frame = 3, property_frame = 4;
inline constexpr int preset_combo = 9, save = 10, save_as = 11, delete_preset = 12, ok = 13, cancel = 14;
inline constexpr int new_column = 20, delete_column = 21, up = 22, down = 23;
inline constexpr int copy_column = 30, copy_all_columns = 31, add_template = 32, add_all_templates = 33;
inline constexpr int switch_mode = 34, splitter = 35, templates_title = 102;
// The simple editor's "Only visible" switch.
inline constexpr int only_visible = 36;
// The smallest outer size that is laid out.
inline constexpr int least_width = 650, least_height = 450;
// The splitter's drag limits: from the top, and from the window's bottom.
inline constexpr int splitter_top_limit = 250, splitter_bottom_limit = 150;
inline constexpr Vc_colour frame_colour = 0xA0A0A0;
inline constexpr Vc_colour background = 0xE2E2E2;
}  // namespace editor_panel

// A windowless control of the editor, in creation (paint, hit and layout) order.
struct Editor_panel_control {
  int kind;  // vc_kind
  int id;
  std::string_view caption;
  Vc_rect rect;
  unsigned flags;  // vc_flag, with a button's look in the top byte
};

struct Editor_list_rect {
  int id;
  Vc_rect rect;
};

// The lists in creation order: templates, columns, properties.
[[nodiscard]] const std::array<Editor_list_rect, 3>& editor_list_rects();
// The twenty controls; the splitter is the last.
[[nodiscard]] const std::array<Editor_panel_control, 20>& editor_panel_controls();

struct Editor_list_place {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Editor_list_place&, const Editor_list_place&) = default;
};

// Where a new outer size (w, h) puts the lists and the controls.
struct Editor_panel_layout {
  std::array<Editor_list_place, 3> lists;  // templates, columns, properties
  int f = 0;                     // the template list's width
  // The control's new rectangle, none when it keeps its own.
  [[nodiscard]] std::optional<Vc_rect> control(int id, const Vc_rect& now) const;
  int w = 0, h = 0, splitter_top = 0, splitter_bottom = 0;
};
// None when the size is below 650 x 450: nothing moves.
[[nodiscard]] std::optional<Editor_panel_layout> lay_out_editor_panels(int w, int h, const Vc_rect& splitter);

// The simple column editor's panels: the template list and the column list
// side by side, the preset combo and its buttons above them, "Up", "Down"
// and "Only visible" at the right, "Ok" and "Cancel" below. Every size is
// laid out, a size below 680 x 350 as that size.
namespace simple_editor_panel {
inline constexpr int opening_width = 700, opening_height = 400;
inline constexpr int least_width = 680, least_height = 350;
}  // namespace simple_editor_panel

// The two lists in creation order: templates, columns.
[[nodiscard]] const std::array<Editor_list_rect, 2>& simple_editor_list_rects();
// The fifteen controls.
[[nodiscard]] const std::array<Editor_panel_control, 15>& simple_editor_panel_controls();

struct Simple_editor_layout {
  std::array<Editor_list_place, 2> lists;  // templates, columns
  int f = 0;                               // the template list's width
  int w = 0, h = 0;                        // the size laid out (at least the least)
  [[nodiscard]] std::optional<Vc_rect> control(int id, const Vc_rect& now) const;
};
[[nodiscard]] Simple_editor_layout lay_out_simple_editor_panels(int w, int h);
