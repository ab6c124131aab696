/*
 * Checks the windowless controls without any window: canvas, splitter host and combo opener are
 * replaced by small recording types, and the tests compare what those recorded with the controls'
 * own state. Single controls come first (hit testing, button parts, look and drawing), then the
 * splitter with its neighbours, the set that routes mouse input to its controls, and the combo
 * box. Mouse calls on the set return an outcome holding the rectangles to repaint, a possible
 * command and the capture and cursor requests, so a test can follow a press and its release step
 * by step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/windowless/combo_box.h"
#include "controls/windowless/splitter.h"
#include "controls/windowless/virtual_control.h"
#include "controls/windowless/windowless_set.h"

namespace {

// Keeps the order of drawing calls and drops their geometry. Text, hatch and icon calls record no
// colour, so colours and calls line up by index only while none of those three occurs.
struct Recorder : iVc_canvas {
  std::vector<std::string> calls;
  std::vector<Vc_colour> colours;
  void fill_solid(const Vc_rect&, Vc_colour c) override { calls.push_back("solid"), colours.push_back(c); }
  void fill_gradient(const Vc_rect&, Vc_colour c, int) override { calls.push_back("gradient"), colours.push_back(c); }
  void line(Vc_point, Vc_point, Vc_colour c, int, int) override { calls.push_back("line"), colours.push_back(c); }
  void polygon(const std::vector<Vc_point>&, Vc_colour c) override { calls.push_back("polygon"), colours.push_back(c); }
  void text(const Vc_rect&, const std::string& t, const Vc_font&, unsigned, Vc_colour, bool) override {
    calls.push_back("text:" + t);
  }
  void hatch(const Vc_rect&, int) override { calls.push_back("hatch"); }
  void icon(const Vc_rect&, int) override { calls.push_back("icon"); }
};

// The least a concrete control needs; with an empty Draw, the tests on it exercise the base
// class's geometry alone.
struct Plain : Virtual_control {
  Plain(Vc_rect r) : Virtual_control(vc_kind::button, 0, r, vc_flag::visible) {}
  void Draw(iVc_canvas&) override {}
};

constexpr unsigned shown = vc_flag::visible;

}  // namespace

TEST(Windowless, HitTestIsStrictAndFramesAndLabelsNeverHit) {
  Plain c({10, 10, 30, 20});
  EXPECT_TRUE(c.HitTest(11, 11));
  EXPECT_TRUE(c.HitTest(29, 19));
  // Each point lies exactly on one edge: left, right, top, then bottom. The points one pixel
  // inside, tested above, do hit.
  for (auto [x, y] : {std::pair{10, 15}, {30, 15}, {20, 10}, {20, 20}}) EXPECT_FALSE(c.HitTest(x, y)) << x << "," << y;
  // Moving keeps the size of 20 by 10, so the right and bottom edges become 120 and 60.
  c.MoveTo({100, 50});
  EXPECT_EQ(c.GetRect(), (Vc_rect{100, 50, 120, 60}));
  // The setters return the new far edge, not the size: 100 + 5 here and 50 + 7 below.
  EXPECT_EQ(c.SetWidth(5), 105);
  EXPECT_EQ(c.SetHeight(7), 57);

  vcFrame frame(1, {0, 0, 100, 100}, shown);
  vcLabel label(1, "x", {0, 0, 100, 100}, shown);
  EXPECT_FALSE(frame.HitTestPoint({50, 50}));
  EXPECT_FALSE(label.HitTestPoint({50, 50}));
}

TEST(Windowless, ButtonStylesBuildTheirParts) {
  vcButton drop(1, {0, 0, 20, 20}, vc_flag::style_drop | shown);
  EXPECT_NE(drop.GetPart(2), nullptr);
  // A button built without text has no caption part, and its text reads as empty. SetText then
  // creates the part.
  EXPECT_EQ(drop.GetPart(1), nullptr);
  EXPECT_EQ(drop.GetText(), "");
  drop.SetText("v");
  auto* caption = dynamic_cast<vcLabel*>(drop.GetPart(1));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->GetFormat(), vc_format::no_prefix);

  vcButton outlined(7, "OK", {10, 10, 50, 30}, vc_flag::style_outlined | shown);
  // The outlined style insets the face by one pixel on each side, while part 3 takes the button's
  // full rectangle.
  EXPECT_EQ(outlined.GetPart(2)->GetRect(), (Vc_rect{11, 11, 49, 29}));
  EXPECT_EQ(outlined.GetPart(3)->GetRect(), (Vc_rect{10, 10, 50, 30}));
  EXPECT_EQ(dynamic_cast<vcLabel*>(outlined.GetPart(1))->GetFormat(), vc_format::centred_line);
  EXPECT_EQ(outlined.GetText(), "OK");
  // Moving the button keeps the face's inset.
  outlined.SetRect({20, 40, 80, 70});
  EXPECT_EQ(outlined.GetPart(2)->GetRect(), (Vc_rect{21, 41, 79, 69}));
  EXPECT_EQ(outlined.GetPart(1)->GetRect(), (Vc_rect{20, 40, 80, 70}));

  // This style bit builds no face, so part 2 is missing.
  vcButton none(1, "text", {0, 0, 10, 10}, 0x10000000 | shown);
  EXPECT_EQ(none.GetPart(2), nullptr);
  EXPECT_EQ(none.GetText(), "text");  // the text still gets a caption
  vcPushButton push_other(1, {0, 0, 10, 10}, vc_flag::style_flat | shown);
  EXPECT_EQ(push_other.GetPart(2), nullptr);  // push buttons build only the light style
}

TEST(Windowless, ButtonStateLook) {
  vcButton b(1, "x", {0, 0, 40, 20}, vc_flag::style_flat | shown);
  auto& face = *dynamic_cast<vcFrame*>(b.GetPart(2));
  b.SetHighlighted(true);
  b.SetActive(true);
  // The look is checked after ApplyState, which carries the highlighted and active states over to
  // the face's colours and flags.
  b.ApplyState();
  // Active swaps the edge colours so that the left is dark and the right light. Highlighted drops
  // the gradient bit and leaves a solid background.
  EXPECT_EQ(face.GetLeftColor(), 0xA0A0A0u);
  EXPECT_EQ(face.GetRightColor(), 0xFEFEFEu);
  EXPECT_EQ(face.GetFlags() & (vc_flag::background | vc_flag::gradient), vc_flag::background);
  EXPECT_EQ(face.GetFillColor(), 0xB9DAD6u);
  b.SetHighlighted(false);
  b.SetActive(false);
  b.ApplyState();
  EXPECT_EQ(face.GetLeftColor(), 0xFEFEFEu);
  EXPECT_EQ(face.GetFlags() & (vc_flag::background | vc_flag::gradient), vc_flag::background | vc_flag::gradient);
  EXPECT_EQ(face.GetFillColor(), 0xFEFEFEu);

  vcPushButton p(1, "p", {0, 0, 40, 20}, vc_flag::style_light | shown);
  auto& pface = *dynamic_cast<vcFrame*>(p.GetPart(2));
  p.SetActive(true);
  p.SetHighlighted(true);
  // Taken before ApplyState, to show that a push button changes its fill and edge colours but
  // leaves the background bits as they were.
  const unsigned before = pface.GetFlags() & (vc_flag::background | vc_flag::gradient);
  p.ApplyState();
  EXPECT_EQ(pface.GetFlags() & (vc_flag::background | vc_flag::gradient), before);
  EXPECT_EQ(pface.GetFillColor(), 0xCCE2E0u);
  EXPECT_EQ(pface.GetTopColor(), 0xA0A0A0u);
}

TEST(Windowless, DrawingFollowsFlagsAndModes) {
  Recorder r;
  // Built without the visible flag, so Draw must not touch the canvas.
  vcButton hidden(1, "x", {0, 0, 10, 10}, vc_flag::style_flat);
  hidden.Draw(r);
  EXPECT_TRUE(r.calls.empty());

  vcButton drop(1, {0, 0, 20, 20}, vc_flag::style_drop | shown);
  drop.Draw(r);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"gradient", "line", "line", "line", "line", "polygon"}));
  // The polygon is the last of the six calls and each of them records a colour, so the last colour
  // is the polygon's.
  EXPECT_EQ(r.colours.back(), 0x6E6E6Eu);

  // An edge with its own colour keeps it when the border colour changes.
  r = {};
  vcFrame f(1, {0, 0, 10, 10}, shown | vc_flag::border);
  f.SetLeftColor(0x111111);
  f.SetBorderColor(0x222222);
  // Setting the left colour also raises the left edge's own flag, which is what keeps 0x111111
  // from being replaced by the border colour.
  EXPECT_TRUE(f.GetFlags() & vc_flag::left_edge);
  f.Draw(r);
  EXPECT_EQ(r.colours, (std::vector<Vc_colour>{0x111111, 0x222222, 0x222222, 0x222222}));

  r = {};
  vcLabel l(1, "caption", {0, 0, 50, 10}, shown);
  l.Draw(r);
  l.SetMode(vc_label_mode::hatch);
  l.SetParam(3);
  l.Draw(r);
  l.SetMode(9);
  l.Draw(r);
  // Three draws give two calls: mode 9 draws nothing.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"text:caption", "hatch"}));
  l.SetColor(5);
  l.SetLogFont({"Courier", 700, 30});
  // Resets more than the font: the mode goes from 9 back to text and the colour from 5 to 0.
  l.ResetFont();
  EXPECT_EQ(l.GetLogFont(), Vc_font{});
  EXPECT_EQ(l.GetMode(), vc_label_mode::text);
  EXPECT_EQ(l.GetColor(), 0u);
}

namespace {

// Stands in for the window that holds a splitter. Child windows are plain rectangles, and repaints
// counts the layout_changed calls, so a test can tell how often a drag step took effect.
struct Host : iSplitter_host {
  Windowless_set set;
  std::vector<Vc_rect> children;
  int height = 600;
  int repaints = 0;
  const Windowless_set& windowless() const override { return set; }
  int host_height() const override { return height; }
  // Each child is replaced by whatever the splitter's callback returns for it.
  void adjust_children(const std::function<Vc_rect(const Vc_rect&)>& adjust) override {
    for (Vc_rect& c : children) c = adjust(c);
  }
  void layout_changed() override { ++repaints; }
};

}  // namespace

TEST(WindowlessSplitter, AdjustsNeighboursByTheirSide) {
  // The longer side decides the direction: this one is 400 wide and 5 high, so it pushes what lies
  // above and below, while upright pushes left and right.
  const Vc_rect across{0, 300, 400, 305};
  const Vc_rect upright{200, 0, 205, 400};
  struct Case {
    Vc_rect s, x;
    unsigned flags;
    Vc_rect want;
  };
  // Neighbours end up 10 pixels from the bar: 300 - 10 = 290 above it and 305 + 10 = 315 below it.
  // Without the flag only the facing edge moves and the control stretches. With
  // moves_with_splitter the size is kept, so 50..100 becomes 240..290 and 400..500 becomes
  // 315..415.
  const Case cases[] = {
      {across, {0, 0, 400, 100}, 0, {0, 0, 400, 290}},
      {across, {0, 50, 400, 100}, vc_flag::moves_with_splitter, {0, 240, 400, 290}},
      {across, {0, 400, 400, 500}, 0, {0, 315, 400, 500}},
      {across, {0, 400, 400, 500}, vc_flag::moves_with_splitter, {0, 315, 400, 415}},
      {across, {0, 300, 400, 500}, 0, {0, 315, 400, 500}},  // level with the top: below
      {upright, {0, 0, 100, 50}, 0, {0, 0, 190, 50}},
      {upright, {300, 0, 350, 50}, vc_flag::moves_with_splitter, {215, 0, 265, 50}},
      {{10, 10, 20, 20}, {0, 0, 5, 5}, 0, {0, 0, 0, 5}},  // square: left and right
  };
  for (const Case& c : cases) EXPECT_EQ(vcSplitter::adjusted(c.s, c.x, c.flags), c.want) << c.x.left << "," << c.x.top;
}

TEST(WindowlessSplitter, DragStopsAtTheLimitsAndMovesFollowers) {
  Host host;
  auto& bar = host.set.add(std::make_unique<vcSplitter>(host, 35, Vc_rect{0, 300, 400, 305}, shown));
  // The limits bound the pointer, not the bar: at least 250 from the top, and at least 150 from
  // the bottom of the host.
  bar.SetLimits(250, 150);
  auto& above = host.set.add(std::make_unique<vcFrame>(1, Vc_rect{0, 0, 400, 290}, shown | vc_flag::follows_splitters));
  // Has the follow flag but is not visible, so the drag leaves it alone. The next frame is visible
  // but lacks the flag, with the same result.
  auto& hidden = host.set.add(std::make_unique<vcFrame>(2, Vc_rect{0, 315, 400, 500}, vc_flag::follows_splitters));
  auto& still = host.set.add(std::make_unique<vcFrame>(3, Vc_rect{0, 320, 400, 500}, shown));
  host.children = {{0, 315, 400, 590}};

  EXPECT_EQ(bar.cursor(), 1);
  EXPECT_TRUE(host.set.mouse_move({100, 302}).cursor_taken);
  // Grabs the bar at 302, 2 pixels below its top. Every later position subtracts that offset.
  EXPECT_TRUE(host.set.button_down(0, {100, 302}).capture);
  EXPECT_TRUE(host.set.dragging());
  host.set.mouse_move({100, 100});  // above the minimum
  // Pointer 100 is raised to 250, so the top becomes 248. The frame above then ends at 238 and the
  // child starts at 253 + 10 = 263.
  EXPECT_EQ(bar.GetRect().top, 300 + 250 - 302);
  EXPECT_EQ(above.GetRect().bottom, bar.GetRect().top - 10);
  EXPECT_EQ(host.children[0].top, bar.GetRect().bottom + 10);
  host.set.mouse_move({100, 599});  // into the space kept below
  // Pointer 599 is lowered to 600 - 150 = 450, which puts the top at 448.
  EXPECT_EQ(bar.GetRect().top, 300 + (600 - 150) - 302);
  EXPECT_EQ(above.GetRect().bottom, bar.GetRect().top - 10);
  EXPECT_EQ(hidden.GetRect(), (Vc_rect{0, 315, 400, 500}));
  EXPECT_EQ(still.GetRect(), (Vc_rect{0, 320, 400, 500}));
  // One layout change for each of the two moves; the press caused none.
  EXPECT_EQ(host.repaints, 2);
  EXPECT_FALSE(host.set.button_up({100, 599}).command);
  EXPECT_FALSE(host.set.dragging());

  Host side;
  auto& upright = side.set.add(std::make_unique<vcSplitter>(side, 35, Vc_rect{200, 0, 205, 400}, shown));
  upright.SetLimits(250, 150);
  EXPECT_EQ(upright.cursor(), 0);
  ASSERT_TRUE(upright.OnLButtonDown(0, {202, 10}));
  upright.OnDragStep({22, 10});
  // The top and bottom limits are not applied to an upright bar: 200 + 22 - 202 = 20, although 22
  // is below the 250 set above.
  EXPECT_EQ(upright.GetRect().left, 20);  // no limits across
  // A press that misses the bar is refused, so no drag starts.
  EXPECT_FALSE(upright.OnLButtonDown(0, {0, 0}));
}

TEST(WindowlessSet, HotLookPressAndRelease) {
  Windowless_set set;
  auto& ok = set.add(std::make_unique<vcButton>(1001, "OK", Vc_rect{10, 10, 60, 30}, vc_flag::style_flat | shown));
  auto& toggle = set.add(std::make_unique<vcPushButton>(1002, "T", Vc_rect{70, 10, 120, 30}, vc_flag::style_light | shown));
  // Lacks the visible flag; used at the end to show that a press passes it by.
  auto& off = set.add(std::make_unique<vcButton>(1003, "Off", Vc_rect{130, 10, 180, 30}, vc_flag::style_flat));

  auto out = set.mouse_move({20, 20});
  EXPECT_TRUE(ok.IsHighlighted());
  // The outcome lists what has to be repainted, here just the button that turned hot. A second
  // move within the same button yields nothing.
  EXPECT_EQ(out.invalid, (std::vector<Vc_rect>{ok.GetRect()}));
  EXPECT_FALSE(out.cursor_taken);
  EXPECT_TRUE(set.mouse_move({21, 20}).invalid.empty());  // nothing changed

  set.button_down(0, {20, 20});
  EXPECT_TRUE(ok.IsActive());
  out = set.button_up({20, 20});
  // The command comes with the release, not the press, and a plain button drops its active state
  // at the same time.
  EXPECT_EQ(out.command, 1001);
  EXPECT_FALSE(ok.IsActive());

  // Leaving the pressed button forgets it: its release runs nothing.
  set.button_down(0, {20, 20});
  // 65 falls in the space between the two buttons, which end at 60 and start at 70.
  out = set.mouse_move({65, 20});
  EXPECT_FALSE(ok.IsActive());
  EXPECT_FALSE(ok.IsHighlighted());
  EXPECT_FALSE(set.button_up({65, 20}).command);

  set.button_down(0, {80, 20});
  // A push button flips its active state with each full click: on after the first, off after the
  // second.
  EXPECT_EQ(set.button_up({80, 20}).command, 1002);
  EXPECT_TRUE(toggle.IsActive());  // keeps its state
  set.button_down(0, {80, 20});
  set.button_up({80, 20});
  EXPECT_FALSE(toggle.IsActive());

  // A hidden control takes no press.
  EXPECT_TRUE(set.button_down(0, {150, 20}).invalid.empty());
  EXPECT_FALSE(off.IsActive());
  EXPECT_EQ(set.find(1002), &toggle);
  // An id that no control has gives null.
  EXPECT_EQ(set.find(5), nullptr);
}

namespace {

// Writes each request as one string, so a case can state both what was opened and with which
// arguments.
struct Opener : iVc_combo_opener {
  std::vector<std::string> calls;
  void open_list(vcCombo_box&, char typed, unsigned how) override {
    // A typed character of 0 is left out rather than stored as a null byte: 'k' with how 0 gives
    // "list k/0", and 0 with how 1 gives "list /1".
    calls.push_back("list " + std::string(typed ? 1 : 0, typed) + "/" + std::to_string(how));
  }
  void start_edit(vcCombo_box&, const std::string& initial) override { calls.push_back("edit " + initial); }
};

}  // namespace

TEST(WindowlessCombo, LaysOutItsPartsByKindAndIcon) {
  vcCombo_box combo(9, {0, 0, 200, 20}, shown);
  Recorder r;
  // Drawing lays out the parts, so it has to come before the rectangles are read.
  combo.Draw(r);
  EXPECT_EQ(combo.GetPart(vc_combo_part::frame)->GetRect(), (Vc_rect{0, 0, 200, 20}));
  // The caption ends at 180, where the drop button begins. The button itself stays one pixel
  // inside the frame.
  EXPECT_EQ(combo.GetPart(vc_combo_part::caption)->GetRect(), (Vc_rect{2, 2, 180, 20}));
  EXPECT_EQ(combo.GetPart(vc_combo_part::drop)->GetRect(), (Vc_rect{180, 1, 199, 19}));
  EXPECT_FALSE(combo.GetPart(vc_combo_part::icon)->IsVisible());
  EXPECT_EQ(combo.GetPart(7), nullptr);

  combo.SetIcon(12);
  combo.Draw(r);
  EXPECT_TRUE(combo.GetPart(vc_combo_part::icon)->IsVisible());
  // An icon moves the caption's left edge from 2 to 26, clear of the 16 by 16 icon that ends at
  // 19.
  EXPECT_EQ(combo.GetPart(vc_combo_part::caption)->GetRect(), (Vc_rect{26, 2, 180, 20}));
  EXPECT_EQ(combo.GetPart(vc_combo_part::icon)->GetRect(), (Vc_rect{3, 1, 19, 17}));
  combo.SetIcon(0);  // back to 2 pixels from the edge at the next paint
  EXPECT_EQ(combo.GetPart(vc_combo_part::caption)->GetRect().left, 26);
  combo.Draw(r);
  EXPECT_EQ(combo.GetPart(vc_combo_part::caption)->GetRect().left, 2);

  combo.SetKind(20);
  // SetRect also lays out the parts, even with an unchanged rectangle, so no Draw is needed here.
  combo.SetRect({0, 0, 200, 20});
  EXPECT_EQ(combo.GetPart(vc_combo_part::caption)->GetRect(), (Vc_rect{4, 2, 179, 20}));
  EXPECT_EQ(dynamic_cast<vcLabel*>(combo.GetPart(vc_combo_part::caption))->GetMode(), vc_label_mode::super_line);
  combo.SetKind(8);
  EXPECT_EQ(dynamic_cast<vcLabel*>(combo.GetPart(vc_combo_part::caption))->GetMode(), vc_label_mode::hatch);
  combo.SetKind(3);  // editable, the caption mode unchanged
  EXPECT_TRUE(combo.IsEditable());
  EXPECT_EQ(dynamic_cast<vcLabel*>(combo.GetPart(vc_combo_part::caption))->GetMode(), vc_label_mode::hatch);
}

TEST(WindowlessCombo, MouseAndKeysOpenTheListOrEditInPlace) {
  struct Case {
    int kind;
    std::function<bool(vcCombo_box&)> input;
    bool handled;
    std::vector<std::string> calls;
  };
  // Kinds 3 and 7 are editable and kind 0 is not. Typing 'k' therefore opens the list for kind 0
  // but starts an edit with "k" for kind 7. For an editable combo a press opens the list only on
  // the drop button, which spans 180 to 199, so 190 does and 50 does not. Handled and opened are
  // separate: several cases return true with no call.
  const Case cases[] = {
      {0, [](vcCombo_box& c) { return c.OnChar('.', 1, 0); }, false, {}},
      {0, [](vcCombo_box& c) { return c.OnChar(13, 1, 0); }, false, {}},
      {0, [](vcCombo_box& c) { return c.OnChar('k', 1, 0); }, true, {"list k/0"}},
      {7, [](vcCombo_box& c) { return c.OnChar('k', 1, 0); }, true, {"edit k"}},
      {0, [](vcCombo_box& c) { return c.OnLButtonDblClk(0, {50, 10}); }, true, {}},
      {7, [](vcCombo_box& c) { return c.OnLButtonDblClk(0, {50, 10}); }, true, {"edit "}},
      {0, [](vcCombo_box& c) { return c.OnLButtonDown(0, {50, 10}); }, true, {"list /0"}},
      {7, [](vcCombo_box& c) { return c.OnLButtonDown(0, {50, 10}); }, true, {}},  // editable: the drop button only
      {7, [](vcCombo_box& c) { return c.OnLButtonDown(0, {190, 10}); }, true, {"list /0"}},
      {0, [](vcCombo_box& c) { return c.OnLButtonDown(0, {0, 10}); }, true, {}},  // the border does not hit
      {0, [](vcCombo_box& c) { return c.OnKeyDown(0x28, 1, 0); }, true, {"list /1"}},
      {0, [](vcCombo_box& c) { return c.OnKeyDown(0x71, 1, 0); }, false, {}},
      {3, [](vcCombo_box& c) { return c.OnKeyDown(0x71, 1, 0); }, true, {"edit "}},
      {0, [](vcCombo_box& c) { return c.OnKeyDown('A', 1, 0); }, false, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new combo and opener for each case, so neither the kind nor the recorded calls carry over.
    vcCombo_box combo(9, {0, 0, 200, 20}, shown);
    Opener opener;
    combo.SetListener(&opener);
    combo.SetKind(c.kind);
    EXPECT_EQ(c.input(combo), c.handled) << "case " << n;
    EXPECT_EQ(opener.calls, c.calls) << "case " << n;
    ++n;
  }
  vcCombo_box alone(9, {0, 0, 200, 20}, shown);  // no opener: handled, nothing opens
  EXPECT_TRUE(alone.OnChar('k', 1, 0));
  alone.SetListOpen(true);
  // The drop button looks pressed while the list is marked open.
  EXPECT_TRUE(alone.GetPart(vc_combo_part::drop)->IsActive());
  alone.SetText("Monthly");
  EXPECT_EQ(alone.GetText(), "Monthly");
}
