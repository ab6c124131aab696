/*
 * Holds the opening places of both editors' lists and windowless controls as constant tables, and
 * works out where a new outer size puts them. A lay_out function stores the size, the list places
 * and f, a fifth of the width; the layout's control() then derives each control's rectangle from
 * those numbers. The full editor refuses a size that is too small, while the simple one raises it
 * to its least. Control rectangles are left, top, right, bottom, but list places are x, y, width,
 * height.
 */
#include "column_editor/editor_panels.h"

#include <algorithm>

namespace {

using namespace editor_panel;
namespace k = vc_kind;
namespace f = vc_flag;
constexpr unsigned framed = f::visible | f::follows_splitters | f::border;
constexpr unsigned arrow = f::visible | f::style_flat;
constexpr unsigned dialog_button = f::visible | f::style_outlined;
constexpr unsigned tool = f::visible | f::style_light;

}  // namespace

const std::array<Editor_list_rect, 3>& editor_list_rects() {
  // The layout's lists come in this same order and the window pairs the two by index, so a change
  // of order here has to be made there too.
  static const std::array<Editor_list_rect, 3> rects{{
      {template_list, {10, 30, 210, 280}},
      {column_list, {230, 30, 880, 280}},
      {property_list, {10, 290, 970, 430}},
  }};
  return rects;
}

const std::array<Editor_panel_control, 20>& editor_panel_controls() {
  // A frame starts one pixel left of and above its list: the template list at 10, 30 has its frame
  // at 9, 29.
  static const std::array<Editor_panel_control, 20> controls{{
      {k::frame, template_frame, {}, {9, 29, 210, 280}, framed},
      {k::frame, column_frame, {}, {229, 29, 880, 280}, framed},
      {k::combo, preset_combo, {}, {230, 7, 380, 24}, f::visible},
      {k::frame, property_frame, {}, {9, 289, 970, 430}, framed},
      {k::label, templates_title, "Column Templates", {10, 10, 210, 25}, f::visible | f::background},
      {k::button, copy_column, "<", {215, 45, 225, 85}, arrow},
      {k::button, copy_all_columns, "<<", {215, 95, 225, 135}, arrow},
      {k::button, add_template, ">", {215, 165, 225, 205}, arrow},
      {k::button, add_all_templates, ">>", {215, 215, 225, 255}, arrow},
      {k::button, save, "Save", {390, 7, 460, 24}, tool},
      {k::button, save_as, "Save as...", {470, 7, 540, 24}, tool},
      {k::button, delete_preset, "Delete", {550, 7, 620, 24}, tool},
      {k::button, ok, "OK", {630, 440, 700, 457}, dialog_button},
      {k::button, cancel, "Anuluj", {720, 440, 790, 457}, dialog_button},
      {k::button, up, "Up", {890, 40, 960, 57}, tool},
      {k::button, down, "Down", {890, 65, 960, 82}, tool},
      {k::button, new_column, "New", {890, 120, 960, 137}, tool},
      {k::button, delete_column, "Delete", {890, 145, 960, 162}, tool},
      {k::button, switch_mode, "Switch", {890, 200, 960, 217}, tool},
      {k::splitter, splitter, {}, {10, 282, 970, 287}, f::visible},
  }};
  return controls;
}

std::optional<Vc_rect> Editor_panel_layout::control(int id, const Vc_rect& now) const {
  const int t = splitter_top, b = splitter_bottom;
  switch (id) {
    // The frames above the splitter end 10 pixels over it and the property frame starts 9 below
    // it. With w 1000, h 500 and a splitter from 282 to 287, f is 200: templates get {9, 29, 210,
    // 272}, columns {229, 29, 880, 272}, properties {9, 296, 970, 430}.
    case template_frame:
      return Vc_rect{9, 29, f + 10, t - 10};
    case column_frame:
      return Vc_rect{f + 29, 29, w - 120, t - 10};
    case right_frame:
      return Vc_rect{w - 121, 29, w - 30, t - 10};
    case property_frame:
      return Vc_rect{9, b + 9, w - 30, h - 70};
    // Both dialog buttons keep their distance from the bottom right corner; at 1000 by 500 this
    // gives {630, 440, 700, 457}, as in the opening table.
    case ok:
      return Vc_rect{w - 370, h - 60, w - 300, h - 43};
    case cancel:
      return Vc_rect{w - 280, h - 60, w - 210, h - 43};
    case up:
      return Vc_rect{w - 110, 40, w - 40, 57};
    case down:
      return Vc_rect{w - 110, 65, w - 40, 82};
    case new_column:
      return Vc_rect{w - 110, 120, w - 40, 137};
    case delete_column:
      return Vc_rect{w - 110, 145, w - 40, 162};
    case switch_mode:
      return Vc_rect{w - 110, 200, w - 40, 217};
    // The arrows move sideways only, into the gap between the lists: with f 200 the lists leave
    // 210 to 230 free and the arrows take 215 to 225.
    case copy_column:
    case copy_all_columns:
    case add_template:
    case add_all_templates:
      return Vc_rect{f + 15, now.top, f + 25, now.bottom};
    // Top and bottom are kept, since they are where the splitter was last dragged to.
    case splitter:
      return Vc_rect{10, now.top, w - 30, now.bottom};
    default:
      return std::nullopt;
  }
}

std::optional<Editor_panel_layout> lay_out_editor_panels(int w, int h, const Vc_rect& splitter) {
  if (w < least_width || h < least_height) return std::nullopt;
  Editor_panel_layout l;
  l.w = w;
  l.h = h;
  l.f = w / 5;
  l.splitter_top = splitter.top;
  l.splitter_bottom = splitter.bottom;
  const int t = splitter.top, b = splitter.bottom;
  // For 1000 by 500 and a splitter from 282 to 287 the places are {10, 30, 200, 242}, {230, 30,
  // 650, 242} and {10, 297, 960, 133}.
  l.lists = {Editor_list_place{10, 30, l.f, t - 40}, Editor_list_place{l.f + 30, 30, w - l.f - 150, t - 40},
             Editor_list_place{10, b + 10, w - 40, h - (b + 10) - 70}};
  return l;
}

const std::array<Editor_list_rect, 2>& simple_editor_list_rects() {
  static const std::array<Editor_list_rect, 2> rects{{
      {template_list, {10, 30, 150, 320}},
      {column_list, {170, 30, 600, 320}},
  }};
  return rects;
}

// The ids are those of the full editor, so one command handler serves both windows.
const std::array<Editor_panel_control, 15>& simple_editor_panel_controls() {
  static const std::array<Editor_panel_control, 15> controls{{
      {k::frame, template_frame, {}, {9, 29, 150, 320}, framed},
      {k::frame, column_frame, {}, {169, 29, 600, 320}, framed},
      {k::combo, preset_combo, {}, {230, 7, 380, 24}, f::visible},
      {k::label, templates_title, "Column Templates", {10, 10, 150, 25}, f::visible},
      {k::button, copy_column, "<", {155, 115, 165, 155}, arrow},
      {k::button, add_template, ">", {155, 165, 165, 205}, arrow},
      {k::button, add_all_templates, ">>", {155, 215, 165, 255}, arrow},
      {k::button, save, "Save", {390, 7, 460, 24}, tool},
      {k::button, save_as, "Save as...", {470, 7, 540, 24}, tool},
      {k::button, delete_preset, "Delete", {550, 7, 620, 24}, tool},
      {k::button, ok, "Ok", {330, 340, 400, 357}, dialog_button},
      {k::button, cancel, "Cancel", {420, 340, 490, 357}, dialog_button},
      {k::button, up, "Up", {610, 40, 680, 57}, tool},
      {k::button, down, "Down", {610, 65, 680, 82}, tool},
      {k::push_button, only_visible, "Only visible", {610, 90, 680, 107}, tool},
  }};
  return controls;
}

std::optional<Vc_rect> Simple_editor_layout::control(int id, const Vc_rect& now) const {
  switch (id) {
    // The frames' bottom h - 80 is the lists' own: they start at 30 and are h - 110 high.
    case template_frame:
      return Vc_rect{9, 29, f + 10, h - 80};
    case column_frame:
      return Vc_rect{f + 29, 29, w - 100, h - 80};
    case right_frame:
      return Vc_rect{w - 121, 29, w - 30, h - 100};
    case ok:
      return Vc_rect{w - 370, h - 60, w - 300, h - 43};
    case cancel:
      return Vc_rect{w - 280, h - 60, w - 210, h - 43};
    case up:
      return Vc_rect{w - 90, 40, w - 20, 57};
    case down:
      return Vc_rect{w - 90, 65, w - 20, 82};
    case only_visible:
      return Vc_rect{w - 90, 90, w - 20, 107};
    case switch_mode:
      return Vc_rect{w - 110, 200, w - 40, 217};
    case copy_column:
    case copy_all_columns:
    case add_template:
    case add_all_templates:
      return Vc_rect{f + 15, now.top, f + 25, now.bottom};
    default:
      return std::nullopt;
  }
}

Simple_editor_layout lay_out_simple_editor_panels(int w, int h) {
  Simple_editor_layout l;
  // A size of 600 by 300 is computed as 680 by 350: f is 136, the lists are 240 high, and the
  // columns start at 166 with a width of 414.
  l.w = std::max(w, simple_editor_panel::least_width);
  l.h = std::max(h, simple_editor_panel::least_height);
  l.f = l.w / 5;
  l.lists = {Editor_list_place{10, 30, l.f, l.h - 110}, Editor_list_place{l.f + 30, 30, l.w - l.f - 130, l.h - 110}};
  return l;
}
