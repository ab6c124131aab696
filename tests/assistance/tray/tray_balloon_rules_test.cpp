#include "assistance/tray/tray_balloon_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// 7 pixels a character up to the width, 15 a line of 30 characters.
Tray_rect fake_measure(const std::string& text, bool, std::int32_t width) {
  const auto n = static_cast<std::int32_t>(text.size());
  const std::int32_t lines = (n + 29) / 30;
  return {0, 0, std::min(n * 7, width), lines * 15};
}

std::vector<std::string> titles(Balloon_notifications& list) {
  std::vector<std::string> out;
  for (const Balloon_notification* n : list.shown()) out.push_back(n->title);
  return out;
}

Asr_tray_notification_message request(std::uint32_t code, std::string first = {}, std::string second = {},
                                      std::string third = {}, long l1 = -1, long l2 = -1, long l3 = -1) {
  return Asr_tray_notification_message(code, std::move(first), std::move(second), std::move(third), l1, l2, l3);
}

}  // namespace

TEST(Balloon_notifications, AnEleventhDropsTheOldestAndATemporaryHidesTheList) {
  Balloon_notifications list;
  std::vector<long> handles;
  for (int i = 0; i < 11; ++i) handles.push_back(list.add("n" + std::to_string(i), "", "", 0, -1));
  ASSERT_EQ(list.listed().size(), 10u);
  EXPECT_EQ(list.listed().front().title, "n1");
  EXPECT_EQ(list.listed().back().title, "n10");
  EXPECT_FALSE(list.remove(handles[0]));  // dropped already

  list.set_temporary("temp", "", "", 0, -1);
  EXPECT_EQ(titles(list), std::vector<std::string>{"temp"});
  list.set_temporary("newer", "", "", 0, -1);
  EXPECT_EQ(titles(list), std::vector<std::string>{"newer"});
  ASSERT_TRUE(list.remove(list.temporary()->handle));
  EXPECT_EQ(list.shown().size(), 10u);

  EXPECT_TRUE(list.remove(handles[5]));
  EXPECT_EQ(list.listed().size(), 9u);
  EXPECT_FALSE(list.remove(12345));
  EXPECT_EQ(list.listed().size(), 9u);
  list.remove_all();
  EXPECT_TRUE(list.nothing_to_show());
}

TEST(Balloon_requests, EachCodeChangesTheStateAndSaysWhatTheBalloonDoes) {
  using Kind = Balloon_step::Kind;
  Balloon_state state;
  struct Case {
    const char* name;
    Asr_tray_notification_message message;
    Balloon_step step;
    std::size_t listed;
    bool temporary;
  };
  Case cases[] = {
      {"show", request(0xff100, {}, {}, {}, -1, 3), {Kind::show, 3000, {}}, 0, false},
      {"show without time", request(0xff100, {}, {}, {}, -1, 0), {Kind::show, 0, {}}, 0, false},
      {"add", request(0xff300, "Title", "Text", "act", -1, 2, 40), {Kind::show, 2000, "Title\nText"}, 1, false},
      {"add kept up", request(0xff300, "B", "b", "", 0, -1, -1), {Kind::show, -1000, "B\nb"}, 2, false},
      {"temporary", request(0xff400, "Tmp", "t", "", 0, 1, -1), {Kind::show, 1000, "Tmp\nt"}, 2, true},
      {"close action", request(0xff500, "Close()"), {}, 2, true},
      {"menu action", request(0xff600, "Menu()"), {}, 2, true},
      {"hide", request(0xff200), {Kind::hide, 0, {}}, 2, true},
      {"remove unknown", request(0xff800, {}, {}, {}, 999), {Kind::show, 0, {}}, 2, true},
      {"remove first", request(0xff800, {}, {}, {}, 1), {Kind::show, 0, {}}, 1, true},
      {"remove all", request(0xff700), {Kind::hide, 0, {}}, 0, true},
      {"no tray code", request(0xff900), {}, 0, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(apply_tray_request(state, c.message), c.step);
    EXPECT_EQ(state.notifications.listed().size(), c.listed);
    EXPECT_EQ(state.notifications.has_temporary(), c.temporary);
  }
  EXPECT_EQ(state.close_action, "Close()");
  EXPECT_EQ(state.menu_action, "Menu()");
  EXPECT_FALSE(is_tray_request(0xff900));
  EXPECT_FALSE(is_tray_request(0xff101));
  EXPECT_TRUE(is_tray_request(0xff800));
}

TEST(Balloon_requests, AddKeepsTheFieldsInTheirPlaces) {
  Balloon_state state;
  (void)apply_tray_request(state, request(0xff300, "Title", "Text", "act", 7, 2, 40));
  ASSERT_EQ(state.notifications.listed().size(), 1u);
  const Balloon_notification& n = state.notifications.listed()[0];
  EXPECT_EQ(n.title, "Title");
  EXPECT_EQ(n.text, "Text");
  EXPECT_EQ(n.action, "act");
  EXPECT_EQ(n.icon, 7);
  EXPECT_EQ(n.hue, 40);
  EXPECT_EQ(state.last_added, n.handle);
}

TEST(Balloon_text, TipsAndTitlesTakenFromTheText) {
  struct Tip {
    std::size_t length;
    std::string expected;
  } tips[] = {
      {0, ""}, {63, std::string(63, 'a')}, {64, std::string(60, 'a') + "..."}, {200, std::string(60, 'a') + "..."}};
  for (const Tip& t : tips) EXPECT_EQ(balloon_tip_text(std::string(t.length, 'a')), t.expected) << t.length;

  struct Split {
    std::string title, text, want_title, want_text;
  } splits[] = {
      {"", "Short\nrest", "Short", "rest"},
      {"", "\nrest", "", "rest"},
      {"", std::string(20, 'x') + "\nrest", std::string(20, 'x'), "rest"},
      {"", std::string(21, 'x') + "\nrest", "", std::string(21, 'x') + "\nrest"},
      {"Own", "Short\nrest", "Own", "Short\nrest"},
      {"", "one line", "", "one line"},
      {"", "a\nb\nc", "a", "b\nc"},
  };
  for (const Split& s : splits) {
    Balloon_notification n;
    n.title = s.title;
    n.text = s.text;
    take_title_from_text(n);
    EXPECT_EQ(n.title, s.want_title) << s.text;
    EXPECT_EQ(n.text, s.want_text) << s.text;
  }
}

TEST(Balloon_layout, NewestOnTopEachBelowTheNewerOnes) {
  Balloon_notification older{"T1", "0123456789", "act", 0, -1, 1};
  Balloon_notification newer{"T2", "0123456789", "", -1, -1, 2};
  const std::vector<Balloon_notification*> shown{&older, &newer};
  const Balloon_layout layout = layout_balloon(shown, fake_measure);
  ASSERT_EQ(layout.titles.size(), 2u);
  EXPECT_EQ(layout.first_shown, 0u);
  // The newer one: icon height at least 16, the 12-pixel gap under its text.
  EXPECT_EQ(layout.titles[1], (Tray_rect{24, 10, 238, 26}));
  EXPECT_EQ(layout.texts[1], (Tray_rect{24, 26, 94, 53}));
  // The older one: below 10 plus the newer one's 43 pixels.
  EXPECT_EQ(layout.titles[0], (Tray_rect{24, 53, 238, 68}));
  EXPECT_EQ(layout.texts[0], (Tray_rect{24, 68, 94, 83}));
  EXPECT_EQ(layout.full(0), (Tray_rect{22, 51, 96, 85}));
  EXPECT_EQ(layout.content_height(), 85);
  EXPECT_EQ(balloon_window_rect({1000, 700}, 85), (Tray_rect{765, 575, 1015, 700}));
}

TEST(Balloon_layout, TitleTakenFromTheFirstLineAndAnEmptyTitleHasNoWidth) {
  Balloon_notification n{"", "Line\n0123456789", "", 0, -1, 1};
  Balloon_notification untitled{"", std::string(21, 'y') + "\nrest", "", 0, -1, 2};
  const std::vector<Balloon_notification*> shown{&n, &untitled};
  const Balloon_layout layout = layout_balloon(shown, fake_measure);
  EXPECT_EQ(n.title, "Line");
  EXPECT_EQ(n.text, "0123456789");
  EXPECT_EQ(untitled.title, "");
  EXPECT_EQ(layout.titles[1].width(), 0);
  EXPECT_EQ(layout.titles[1].height(), 0);
  EXPECT_EQ(layout.texts[1].left, 24);
}

TEST(Balloon_layout, StopsAtTheFirstNotificationThatCrosses400Pixels) {
  std::vector<Balloon_notification> list(10, Balloon_notification{"", std::string(300, 'z'), "a", 0, -1, 0});
  std::vector<Balloon_notification*> shown;
  for (Balloon_notification& n : list) shown.push_back(&n);
  const Balloon_layout layout = layout_balloon(shown, fake_measure);
  // 162 pixels each (150 and the gap): the third from the newest crosses 400.
  EXPECT_EQ(layout.first_shown, 7u);
  ASSERT_EQ(layout.titles.size(), 3u);
  EXPECT_EQ(layout.content_height(), 10 + 162 + 162 + 162 + 2);
}

TEST(Balloon_hit_test, CloseButtonThenTheNotificationsWithAnAction) {
  Balloon_notification older{"T1", "0123456789", "act", 0, -1, 1};
  Balloon_notification newer{"T2", "0123456789", "", 0, -1, 2};
  const std::vector<Balloon_notification*> shown{&older, &newer};
  const Balloon_layout layout = layout_balloon(shown, fake_measure);
  struct Case {
    Tray_point p;
    Balloon_hit hit;
  } cases[] = {
      {{231, 3}, {true, {}}}, {{246, 18}, {true, {}}}, {{247, 19}, {}}, {{230, 10}, {}}, {{30, 60}, {false, 0}},
      {{95, 83}, {false, 0}}, {{95, 84}, {}},          {{96, 60}, {}},  {{30, 30}, {}},  // no action
      {{5, 5}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(balloon_hit_test(layout, shown, c.p), c.hit) << c.p.x << "," << c.p.y;
}

TEST(Balloon_colour, BaseGreyUnlessAShownNotificationHasAHue) {
  EXPECT_EQ(hsl_to_rgb(0, 0, 0), 0u);
  EXPECT_EQ(hsl_to_rgb(160, 0, 226), 0xE2E2E2u);
  Balloon_notification plain{"a", "", "", 0, -1, 1};
  Balloon_notification red{"b", "", "", 0, 0, 2};
  Balloon_notification blue{"c", "", "", 0, 170, 3};
  EXPECT_EQ(balloon_background({&plain}), 0xE2E2E2u);
  EXPECT_EQ(balloon_background({&red, &plain}), hsl_to_rgb(0, 90, 226));
  EXPECT_EQ(balloon_background({&red, &blue, &plain}), hsl_to_rgb(170, 90, 226));
  struct Dominant {
    std::uint8_t hue;
    int channel;  // 0 red, 1 green, 2 blue
  } cases[] = {{0, 0}, {85, 1}, {170, 2}};
  for (const Dominant& d : cases) {
    const std::uint32_t c = hsl_to_rgb(d.hue, 255, 128);
    const int ch[3] = {static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff),
                       static_cast<int>((c >> 16) & 0xff)};
    for (int k = 0; k < 3; ++k)
      if (k != d.channel) {
        EXPECT_GT(ch[d.channel], ch[k] + 100) << int(d.hue);
      }
  }
}

TEST(Balloon_outline, TheRegionsTailEndsAtTheIconsPoint) {
  const Tray_rect r{0, 0, 250, 140};
  const std::vector<Tray_point> pts = balloon_region_outline(r);
  EXPECT_NE(std::find(pts.begin(), pts.end(), Tray_point{235, 140}), pts.end());
  EXPECT_NE(std::find(pts.begin(), pts.end(), Tray_point{220, 110}), pts.end());
  EXPECT_NE(std::find(pts.begin(), pts.end(), Tray_point{235, 110}), pts.end());
  for (const Tray_point& p : pts) {
    EXPECT_GE(p.x, r.left);
    EXPECT_LE(p.x, r.right);
    EXPECT_GE(p.y, r.top);
    EXPECT_LE(p.y, r.bottom);
    // Only the tail goes below the body.
    if (p.y > 110) {
      EXPECT_EQ(p, (Tray_point{235, 140}));
    }
  }
}
