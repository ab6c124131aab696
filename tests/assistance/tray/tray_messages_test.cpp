#include "assistance/tray/tray_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CMessageInfo message(const void* doc, std::string text) {
  CMessageInfo m;
  m.document = doc;
  m.text = std::move(text);
  return m;
}

std::vector<std::string> texts(const Tray_message_list& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.count(); ++i) out.push_back(list.at(i)->text);
  return out;
}

}  // namespace

TEST(Tray_message_list, IdsFollowTheAdditionsAndAreNeverGivenTwice) {
  Tray_message_list list;
  const int doc = 0;
  EXPECT_EQ(list.add(message(&doc, "a")), 1);
  EXPECT_EQ(list.add(message(&doc, "b")), 2);
  EXPECT_TRUE(list.remove(2));
  EXPECT_EQ(list.add(message(&doc, "c")), 3);
  EXPECT_TRUE(list.remove(1));
  EXPECT_TRUE(list.remove(3));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.add(message(&doc, "d")), 4);
  ASSERT_NE(list.find(4), nullptr);
  EXPECT_EQ(list.find(4)->id, 4);
  EXPECT_EQ(list.find(1), nullptr);
}

TEST(Tray_message_list, UnknownIdsChangeNothing) {
  Tray_message_list list;
  const int doc = 0;
  list.add(message(&doc, "a"));
  list.add(message(&doc, "b"));
  EXPECT_FALSE(list.remove(7));
  EXPECT_FALSE(list.remove(0));
  EXPECT_FALSE(list.set_text(7, "x"));
  EXPECT_EQ(texts(list), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(list.set_text(2, "B"));
  EXPECT_EQ(texts(list), (std::vector<std::string>{"a", "B"}));
  EXPECT_EQ(list.at(2), nullptr);
}

TEST(Tray_message_list, DocumentMessagesAreFoundLastFirst) {
  Tray_message_list list;
  const int first = 0, second = 0;
  list.add(message(&first, "a"));
  list.add(message(&second, "b"));
  list.add(message(&first, "c"));
  EXPECT_EQ(list.ids_of_document(&first), (std::vector<std::int32_t>{3, 1}));
  for (const std::int32_t id : list.ids_of_document(&first)) list.remove(id);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(list.ids_of_document(&first).empty());
}

TEST(Tray_layout, LinesAreStackedAsWideAsTheWidestWithinAThirdOfTheDesktop) {
  struct Case {
    const char* what;
    std::vector<Tray_text_extent> texts;
    std::int32_t desktop_w, desktop_h;
    std::vector<Tray_rect> rects;
    bool icons;
    std::int32_t width, height;
  };
  const std::vector<Case> cases = {
      {"no message", {}, 900, 900, {}, false, 11 + 20, 11 + 20},
      // At least 100 wide, 11 right of it; 11 above the first line, 5 below each.
      {"one narrow", {{50, 13, false}}, 900, 900, {{7, 18, 118, 36}}, false, 131, 49},
      {"the widest sets all",
       {{150, 13, false}, {60, 16, false}},
       900,
       900,
       {{7, 18, 168, 36}, {7, 36, 168, 57}},
       false,
       181,
       70},
      {"a third of the desktop at most", {{500, 13, false}}, 900, 900, {{7, 18, 318, 36}}, false, 331, 49},
      {"an icon adds 24",
       {{50, 13, false}, {50, 13, true}},
       900,
       900,
       {{7, 18, 142, 36}, {7, 36, 142, 54}},
       true,
       155,
       67},
      {"a third of the desktop high at most",
       {{50, 13, false}, {50, 13, false}, {50, 13, false}},
       900,
       120,
       {{7, 18, 118, 36}, {7, 36, 118, 54}, {7, 54, 118, 72}},
       false,
       131,
       60},
  };
  for (const Case& c : cases) {
    const Tray_layout l = layout_tray_messages(c.texts, c.desktop_w, c.desktop_h);
    EXPECT_EQ(l.rects, c.rects) << c.what;
    EXPECT_EQ(l.has_icons, c.icons) << c.what;
    EXPECT_EQ(l.width, c.width) << c.what;
    EXPECT_EQ(l.height, c.height) << c.what;
  }
}

TEST(Tray_layout, WorkAreaLeavesOutATaskbarOnlyWhenItCoversASide) {
  const Tray_rect desktop{0, 0, 1024, 768};
  struct Case {
    const char* what;
    std::optional<Tray_rect> taskbar;
    Tray_rect work;
  };
  const std::vector<Case> cases = {
      {"no taskbar", std::nullopt, {10, 10, 1014, 758}},
      {"at the bottom", Tray_rect{0, 738, 1024, 768}, {10, 10, 1014, 728}},
      {"at the top", Tray_rect{0, 0, 1024, 30}, {10, 40, 1014, 758}},
      {"at the left", Tray_rect{0, 0, 60, 768}, {70, 10, 1014, 758}},
      {"at the right", Tray_rect{964, 0, 1024, 768}, {10, 10, 954, 758}},
      {"hanging over the edges", Tray_rect{-2, 740, 1026, 770}, {10, 10, 1014, 730}},
      {"floating in part of a side", Tray_rect{100, 738, 600, 768}, {10, 10, 1014, 758}},
  };
  for (const Case& c : cases) EXPECT_EQ(tray_work_area(desktop, c.taskbar), c.work) << c.what;
  EXPECT_EQ(tray_popup_origin({10, 10, 1014, 728}, 131, 49), (Tray_point{883, 679}));
  EXPECT_EQ(tray_close_button_rect(131), (Tray_rect{111, 5, 121, 15}));
}

TEST(Tray_layout, HitTestTakesTheLineLessItsEdges) {
  const std::vector<Tray_rect> rects = {{7, 18, 118, 36}, {7, 36, 118, 54}};
  struct Case {
    Tray_point at;
    std::optional<std::size_t> hit;
  };
  const std::vector<Case> cases = {
      {{7, 18}, std::nullopt},   {{7, 19}, 0u},           {{117, 33}, 0u},
      {{7, 34}, std::nullopt},   {{7, 36}, std::nullopt}, {{7, 37}, 1u},
      {{118, 40}, std::nullopt}, {{6, 40}, std::nullopt}, {{50, 51}, 1u},
      {{50, 52}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(tray_hit_test(rects, c.at), c.hit) << c.at.x << "," << c.at.y;
  // Overlapping lines: the first in order.
  EXPECT_EQ(tray_hit_test({{0, 0, 50, 50}, {0, 0, 50, 50}}, {10, 10}), 0u);
  EXPECT_EQ(tray_text_rect({7, 18, 142, 36}, true), (Tray_rect{31, 18, 142, 36}));
  EXPECT_EQ(tray_text_rect({7, 18, 142, 36}, false), (Tray_rect{7, 18, 142, 36}));
}

TEST(Tray_layout, TipAndIconPoint) {
  EXPECT_EQ(tray_tip_text("short"), "short");
  EXPECT_EQ(tray_tip_text(std::string(127, 'x')).size(), 127u);
  EXPECT_EQ(tray_tip_text(std::string(200, 'x')), std::string(127, 'x'));
  EXPECT_EQ(tray_icon_point({900, 740, 1000, 768}), (Tray_point{904, 746}));
  // No taskbar: the point of a small box in the screen's bottom-right corner.
  EXPECT_EQ(tray_icon_point(tray_no_taskbar_rect(1024, 768)), (Tray_point{988, 754}));
}
