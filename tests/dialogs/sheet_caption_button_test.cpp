// The caption button of a property-sheet bar: the pictures for each state of
// the bar, checked in the order that decides them, what each picture shows,
// and the button's square beside the close mark.
#include <gtest/gtest.h>

#include "dialogs/sheet_caption_button.h"

namespace {

namespace scb = sheet_caption_button;

// The rows run in the order of the tests: docked, pinned, floating style, then the docking side.
// The pinned row also carries the style and a right side and still gives {385, 386}, so pinned
// must be decided before both. Rows with two sides set fix right before left and left before top.
TEST(Caption_button, TheBarsStateChoosesThePicture) {
  struct Case {
    const char* what;
    bool floating, pinned;
    std::uint32_t style_ex, docking;
    Caption_button_icons icons;
  } const cases[] = {
      {"docked", false, false, 0, scb::right, {385, 386}},
      {"floating, pinned", true, true, scb::floating_style, scb::right, {385, 386}},
      {"a panel of its own", true, false, scb::floating_style, scb::right, {404, 403}},
      {"floating, right", true, false, 0, scb::right, {393, 392}},
      {"right before left", true, false, 0, scb::right | scb::left, {393, 392}},
      {"floating, left", true, false, 0, scb::left, {391, 402}},
      {"left before top", true, false, 0, scb::left | scb::top, {391, 402}},
      {"floating, top", true, false, 0, scb::top, {387, 394}},
      {"floating, bottom", true, false, 0, scb::bottom, {389, 388}},
      {"floating, no side", true, false, 0, 0, {385, 386}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(caption_button_icons(c.floating, c.pinned, c.style_ex, c.docking), c.icons);
  }
}

TEST(Caption_button, EachPictureShowsItsSideAndTheButtonSitsBeforeTheCloseMark) {
  struct Case {
    int icon;
    Caption_picture picture;
  } const cases[] = {
      {385, Caption_picture::pin},   {386, Caption_picture::pin},       {404, Caption_picture::own_panel},
      {403, Caption_picture::own_panel}, {393, Caption_picture::right}, {392, Caption_picture::right},
      {391, Caption_picture::left},  {402, Caption_picture::left},      {387, Caption_picture::top},
      {394, Caption_picture::top},   {389, Caption_picture::bottom},    {388, Caption_picture::bottom},
      {0, Caption_picture::pin},
  };
  // Icon 0 is not in the first table's pairs and still reads as the pin, so an unset icon has a
  // picture.
  for (const Case& c : cases) EXPECT_EQ(caption_picture(c.icon), c.picture) << c.icon;
  // For width 200 and 18 the square ends at 200 - 18 = 182 and starts 16 earlier, at 166. Width 34
  // is the narrowest that fits, with left at 34 - 18 - 16 = 0. Width 30 would put left at -4, and
  // the result is empty instead.
  EXPECT_EQ(caption_button_rect({0, 0, 200, 300}, 18), (Vu_rect{166, 1, 182, 17}));
  EXPECT_EQ(caption_button_rect({0, 0, 34, 300}, 18), (Vu_rect{0, 1, 16, 17}));
  EXPECT_TRUE(caption_button_rect({0, 0, 30, 300}, 18).is_empty()) << "no room beside the close mark";
}

}  // namespace
