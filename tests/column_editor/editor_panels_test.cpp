/*
 * Checks the geometry of the full and the simple column editor as plain data, without making a
 * window. Each editor has a table of controls and one of list rectangles as made, and a layout
 * function that turns a window size, for the full editor also the splitter's rectangle, into new
 * places. A layout answers for a control only if it places it; no value means the control stays
 * where it is. Lists are placed as left, top, width and height, but controls as left, top, right
 * and bottom. Below its least size the full editor gives no layout, while the simple one uses the
 * least.
 */
#include "column_editor/editor_panels.h"

#include <gtest/gtest.h>

#include <map>

namespace ep = editor_panel;

namespace {

// Throws on an unknown id, so a wrong id fails the test instead of comparing against some default
// control.
const Editor_panel_control& control(int id) {
  for (const Editor_panel_control& c : editor_panel_controls())
    if (c.id == id) return c;
  throw std::out_of_range("no control " + std::to_string(id));
}

// The splitter as it stands once it has pulled its neighbours.
constexpr Vc_rect splitter{10, 282, 970, 287};

}  // namespace

TEST(EditorPanels, TheControlsComeInPaintOrderWithTheSplitterLastAndEachIdOnce) {
  std::map<int, int> seen;
  for (const Editor_panel_control& c : editor_panel_controls()) ++seen[c.id];
  for (const auto& [id, n] : seen) EXPECT_EQ(n, 1) << id;
  EXPECT_EQ(seen.count(ep::right_frame), 0u);  // laid out, never made
  EXPECT_EQ(editor_panel_controls().back().kind, vc_kind::splitter);
  EXPECT_EQ(editor_panel_controls()[2].id, ep::preset_combo);
  // the two "Delete" buttons send different commands
  EXPECT_EQ(control(ep::delete_preset).caption, "Delete");
  EXPECT_EQ(control(ep::delete_column).caption, "Delete");
  EXPECT_EQ(control(ep::cancel).caption, "Anuluj");
  // each frame is its list grown by one pixel to the left and the top
  const auto& lists = editor_list_rects();
  for (const auto& [frame, list] : {std::pair{ep::template_frame, 0}, {ep::column_frame, 1}, {ep::property_frame, 2}}) {
    // The right and bottom edges are shared: a list that starts at 10, 30 has a frame that starts
    // at 9, 29 and ends where the list ends.
    const Vc_rect f = control(frame).rect, l = lists[static_cast<std::size_t>(list)].rect;
    EXPECT_EQ(f, (Vc_rect{l.left - 1, l.top - 1, l.right, l.bottom})) << frame;
    EXPECT_EQ(control(frame).flags, 0x109u);
  }
  // three looks of button: the arrows, OK and Anuluj, the tools
  EXPECT_EQ(control(ep::copy_column).flags & vc_flag::style_mask, vc_flag::style_flat);
  EXPECT_EQ(control(ep::ok).flags & vc_flag::style_mask, vc_flag::style_outlined);
  EXPECT_EQ(control(ep::save).flags & vc_flag::style_mask, vc_flag::style_light);
}

TEST(EditorPanels, ASizeBelowTheLeastMovesNothing) {
  // One side short by a single pixel is enough to refuse, however large the other is; 650 x 450
  // itself is accepted.
  for (const auto& [w, h] : {std::pair{649, 800}, {800, 449}, {0, 0}, {649, 449}})
    EXPECT_FALSE(lay_out_editor_panels(w, h, splitter)) << w << "x" << h;
  EXPECT_TRUE(lay_out_editor_panels(650, 450, splitter));
}

TEST(EditorPanels, ANewSizePlacesTheListsAndControlsByTheirEdges) {
  // The first three are widths and heights, the rest edges. At width 1000 the template list takes
  // a fifth, 200; the column list starts 30 further, at 230, and is 1000 - 200 - 150 = 650 wide.
  // The property list starts 10 below the splitter, at 297, and ends 70 above the window's bottom:
  // 500 - 70 - 297 = 133 high.
  struct Case {
    int w, h;
    Editor_list_place templates, columns, properties;
    Vc_rect ok, up, arrow, splitter_to;
  };
  const Case cases[] = {
      // the opening size: the lists as made, once the splitter pulled them
      {1000, 500, {10, 30, 200, 242}, {230, 30, 650, 242}, {10, 297, 960, 133}, {630, 440, 700, 457},
       {890, 40, 960, 57}, {215, 45, 225, 85}, {10, 282, 970, 287}},
      {1200, 700, {10, 30, 240, 242}, {270, 30, 810, 242}, {10, 297, 1160, 333}, {830, 640, 900, 657},
       {1090, 40, 1160, 57}, {255, 45, 265, 85}, {10, 282, 1170, 287}},
      {650, 450, {10, 30, 130, 242}, {160, 30, 370, 242}, {10, 297, 610, 83}, {280, 390, 350, 407},
       {540, 40, 610, 57}, {145, 45, 155, 85}, {10, 282, 620, 287}},
  };
  for (const Case& c : cases) {
    const std::optional<Editor_panel_layout> l = lay_out_editor_panels(c.w, c.h, splitter);
    ASSERT_TRUE(l) << c.w;
    EXPECT_EQ(l->lists[0], c.templates) << c.w;
    EXPECT_EQ(l->lists[1], c.columns) << c.w;
    EXPECT_EQ(l->lists[2], c.properties) << c.w;
    // The second argument is the control's present rectangle. OK and Up are placed wholly from the
    // window's size, so an empty one will do; the arrow keeps its top and bottom, 45 and 85, and
    // needs its real one.
    EXPECT_EQ(l->control(ep::ok, {}), c.ok) << c.w;
    EXPECT_EQ(l->control(ep::up, {}), c.up) << c.w;
    EXPECT_EQ(l->control(ep::copy_column, control(ep::copy_column).rect), c.arrow) << c.w;
    // The splitter passed in is 970 wide at its right edge in every case; the layout moves that
    // edge to 30 short of the window's width and leaves its height on the window alone.
    EXPECT_EQ(l->control(ep::splitter, splitter), c.splitter_to) << c.w;
    // the combo, the preset buttons and the title stay
    for (int id : {ep::preset_combo, ep::save, ep::save_as, ep::delete_preset, ep::templates_title})
      EXPECT_FALSE(l->control(id, control(id).rect)) << id;
  }
}

TEST(EditorPanels, TheFramesFollowTheSplitterWhereverItStands) {
  const Vc_rect low{10, 340, 970, 345};
  // With the bar at 340 to 345 the upper frames end 10 above it, at 330, and the property list
  // starts 10 below it, at 355. Its height is 600 - 70 - 355 = 175.
  const std::optional<Editor_panel_layout> l = lay_out_editor_panels(1000, 600, low);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->control(ep::template_frame, {}), (Vc_rect{9, 29, 210, 330}));
  EXPECT_EQ(l->control(ep::column_frame, {}), (Vc_rect{229, 29, 880, 330}));
  // No control is made for this frame, yet the layout places it: its left edge, 879, is one pixel
  // inside the column frame's right edge, 880.
  EXPECT_EQ(l->control(ep::right_frame, {}), (Vc_rect{879, 29, 970, 330}));
  EXPECT_EQ(l->control(ep::property_frame, {}), (Vc_rect{9, 354, 970, 530}));
  EXPECT_EQ(l->lists[2], (Editor_list_place{10, 355, 960, 175}));
}

// --- the simple editor ---

TEST(SimpleEditorPanels, TheControlsMatchTheirListsAndTheOpeningSizeLaysOutAsMade) {
  std::map<int, int> seen;
  for (const Editor_panel_control& c : simple_editor_panel_controls()) ++seen[c.id];
  for (const auto& [id, n] : seen) EXPECT_EQ(n, 1) << id;
  // no property list, splitter, "<<", New, Delete column or mode switch
  for (int id : {ep::property_frame, ep::splitter, ep::copy_all_columns, ep::new_column, ep::delete_column,
                 ep::switch_mode})
    EXPECT_EQ(seen.count(id), 0u) << id;
  const auto find = [](int id) {
    for (const Editor_panel_control& c : simple_editor_panel_controls())
      if (c.id == id) return c;
    throw std::out_of_range("no control " + std::to_string(id));
  };
  EXPECT_EQ(find(ep::only_visible).kind, vc_kind::push_button);
  EXPECT_EQ(find(ep::ok).caption, "Ok");
  EXPECT_EQ(find(ep::cancel).caption, "Cancel");
  const auto& lists = simple_editor_list_rects();
  for (const auto& [frame, list] : {std::pair{ep::template_frame, 0}, {ep::column_frame, 1}}) {
    const Vc_rect f = find(frame).rect, l = lists[static_cast<std::size_t>(list)].rect;
    EXPECT_EQ(f, (Vc_rect{l.left - 1, l.top - 1, l.right, l.bottom})) << frame;
  }
  // laid out at the opening size, everything stays where it was made
  const Simple_editor_layout l =
      lay_out_simple_editor_panels(simple_editor_panel::opening_width, simple_editor_panel::opening_height);
  for (std::size_t i = 0; i < lists.size(); ++i) {
    const Vc_rect& r = lists[i].rect;
    // The rectangle as made holds edges and the place holds a size, so right and bottom are turned
    // into width and height first.
    EXPECT_EQ(l.lists[i], (Editor_list_place{r.left, r.top, r.right - r.left, r.bottom - r.top})) << i;
  }
  for (const Editor_panel_control& c : simple_editor_panel_controls())
    if (const std::optional<Vc_rect> to = l.control(c.id, c.rect)) {
      // Controls for which the layout has no answer are passed over, since they stay where they
      // were made.
      EXPECT_EQ(*to, c.rect) << c.id;
    }
}

TEST(SimpleEditorPanels, ANewSizePlacesByTheEdgesAndASmallOneAsTheLeast) {
  // At width 1000 the template list is a fifth, 200, and the column list 1000 - 200 - 130 = 670;
  // both are 600 - 110 = 490 high, as no splitter or property list lies below them.
  struct Case {
    int w, h;
    Editor_list_place templates, columns;
    Vc_rect ok, only_visible, column_frame, arrow;
  };
  const Case cases[] = {
      {1000, 600, {10, 30, 200, 490}, {230, 30, 670, 490}, {630, 540, 700, 557}, {910, 90, 980, 107},
       {229, 29, 900, 520}, {215, 165, 225, 205}},
      // below 680 x 350 in either way: as 680 x 350
      {500, 300, {10, 30, 136, 240}, {166, 30, 414, 240}, {310, 290, 380, 307}, {590, 90, 660, 107},
       {165, 29, 580, 270}, {151, 165, 161, 205}},
      {679, 800, {10, 30, 136, 690}, {166, 30, 414, 690}, {310, 740, 380, 757}, {590, 90, 660, 107},
       {165, 29, 580, 720}, {151, 165, 161, 205}},
  };
  for (const Case& c : cases) {
    // There is always a layout here, so nothing is tested for presence. Each side is raised to its
    // least on its own: 679 x 800 is laid out as 680 x 800, with lists 690 high.
    const Simple_editor_layout l = lay_out_simple_editor_panels(c.w, c.h);
    EXPECT_EQ(l.lists[0], c.templates) << c.w;
    EXPECT_EQ(l.lists[1], c.columns) << c.w;
    EXPECT_EQ(l.control(ep::ok, {}), c.ok) << c.w;
    EXPECT_EQ(l.control(ep::only_visible, {}), c.only_visible) << c.w;
    EXPECT_EQ(l.control(ep::column_frame, {}), c.column_frame) << c.w;
    // The rectangle given is where the arrow stands now. Its left edge becomes 15 past the
    // template list's width, 200 + 15 = 215, while 165 and 205 pass through at every height.
    EXPECT_EQ(l.control(ep::add_template, Vc_rect{155, 165, 165, 205}), c.arrow) << c.w;
    // the combo, the preset buttons and the title stay
    for (int id : {ep::preset_combo, ep::save, ep::save_as, ep::delete_preset, ep::templates_title})
      EXPECT_FALSE(l.control(id, {})) << id;
  }
}
