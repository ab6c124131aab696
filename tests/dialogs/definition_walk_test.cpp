// The window-free part of building a stored dialog: scaling, which
// definitions make controls and in what order, the splitters' layout, and
// the presentation variables a control's code sets.
#include <gtest/gtest.h>

#include "dialogs/definition_walk.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/ui_storage.h"

using kernel::CControlDef;
using kernel::CDialogDef;

namespace {

// A definition at 10, 20 with a size of 100 by 30; the tests below rely on these numbers for their
// scaled edges.
CControlDef control(std::int32_t id, std::int16_t kind, std::uint32_t flags = 0) {
  CControlDef c;
  c.id = id;
  c.kind = kind;
  c.flags = flags;
  c.x = 10;
  c.y = 20;
  c.width = 100;
  c.height = 30;
  return c;
}

}  // namespace

TEST(DefinitionWalk, ScalingFrom96DpiRoundsBothSignsAlike) {
  struct Case {
    int value, dpi, expected;
  };
  // Halves go away from zero: 10 * 120 / 96 = 12.5 becomes 13 and -12.5 becomes -13. Likewise 7 at
  // 144 dpi is 10.5 and becomes 11.
  const Case cases[] = {{10, 120, 13}, {-10, 120, -13}, {0, 120, 0},    {96, 96, 96},
                        {7, 144, 11},  {-7, 144, -11},  {100, 192, 200}, {-3, 96, -3}};
  for (const Case& c : cases) EXPECT_EQ(scale_96dpi(c.value, c.dpi), c.expected) << c.value << " at " << c.dpi;
}

TEST(DefinitionWalk, ThePlanKeepsStoredOrderThenExtrasAndSkipsWhatMakesNoControl) {
  kernel::CUIStorage storage;
  CDialogDef d;
  d.id = 7;
  d.name = "Page";
  // Two of these make no control: kind -1, and kind 20 without the 0x20 flag. Kind 21 has that
  // flag and stays.
  d.controls = {control(1, 0), control(2, -1), control(3, 20), control(4, 21, 0x20), control(5, 999)};
  d.controls[0].caption = "Name:";
  d.controls[0].properties = {{"_ppSourceExpression", "self.Rows"}};
  ASSERT_TRUE(storage.put(d));
  storage.add_extra_control(7, control(6, 1), 0);
  // Registered for dialog 8, so it must not appear in the plan of dialog 7.
  storage.add_extra_control(8, control(9, 1), 0);

  const Dialog_plan plan = plan_dialog(*storage.GetDialogDef(7), &storage, Screen_dpi{120, 144});
  std::vector<long> ids;
  for (const Control_definition& c : plan.controls) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<long>{1, 4, 5, 6}));  // unknown kind 999 stays: its routine decides
  EXPECT_EQ(plan.skipped, 2u);
  const Control_definition& first = plan.controls[0];
  // Each axis uses its own dpi: 10 * 120 / 96 = 12.5 rounds to 13, while the top is 20 * 144 / 96
  // = 30.
  EXPECT_EQ(first.left, 13);
  EXPECT_EQ(first.top, 30);
  EXPECT_EQ(first.right, 138);   // 110 at 120 dpi
  EXPECT_EQ(first.bottom, 75);   // 50 at 144 dpi
  EXPECT_EQ(first.caption, "Name:");
  EXPECT_EQ(first.source_expression, "self.Rows");

  CDialogDef empty;
  empty.id = 7;
  empty.name = "Empty";
  EXPECT_TRUE(plan_dialog(empty, &storage, {}).controls.empty());  // no own controls: no extras either
}

TEST(DefinitionWalk, SplitterBarsSpanTheirSideAndOtherControlsFollowTheirEdges) {
  CControlDef bar = control(1, 20, 0x20);
  // An edge is an offset plus a percentage of the parent: 100 + 50% of 400 = 300. The bar is
  // centred there, 4 pixels wide, or 2 when thin.
  bar.left = {100, 50, 0};
  Control_layout v = layout_of(bar, {});
  EXPECT_FALSE(v.fixed);
  int l, t, r, b;
  v.place(400, 300, l, t, r, b);
  EXPECT_EQ(l, 298);
  EXPECT_EQ(r, 302);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(b, 300);
  bar.flags |= 0x40;  // thin
  layout_of(bar, {}).place(400, 300, l, t, r, b);
  EXPECT_EQ(r - l, 2);

  CControlDef across = control(2, 21, 0x20);
  // -40 + 100% of 300 = 260, so the bar runs from 258 to 262 across the full width.
  across.top = {-40, 100, 0};
  layout_of(across, {}).place(400, 300, l, t, r, b);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(r, 400);
  EXPECT_EQ(t, 258);
  EXPECT_EQ(b, 262);

  CControlDef edit = control(3, 1);
  // Without any edge set the control keeps its stored position; setting edges below makes it
  // follow the parent.
  EXPECT_TRUE(layout_of(edit, {}).fixed);
  edit.left = {96, 0, 0};
  edit.right = {-8, 100, 0};
  edit.top = {8, 0, 0};
  edit.bottom = {28, 0, 0};
  // Offsets are scaled by 120 / 96 but percentages are not: left 96 becomes 120, right is 500 - 10
  // = 490, and the height is 35 - 10 = 25.
  layout_of(edit, {120, 120}).place(500, 300, l, t, r, b);
  EXPECT_EQ(l, 120);
  EXPECT_EQ(r, 490);
  EXPECT_EQ(b - t, 25);
  // In a parent 50 wide the right edge would be 50 - 10 = 40, left of 120, so it is set to the
  // left edge.
  layout_of(edit, {120, 120}).place(50, 300, l, t, r, b);
  EXPECT_EQ(r, l);  // never a negative width
}

TEST(DefinitionWalk, PresentationVariablesReadAsTheirKindsAndBadCodeIsReportedNotThrown) {
  Viz_interpreter vm;
  // An empty result means success, otherwise it holds the error text. The variables stay in the
  // interpreter for the reads that follow.
  EXPECT_EQ(run_presentation_code(vm, "_ppA = \"12 apples\"\n_ppB = 3.7\n_ppC = \"\"\n_ppD = -2", true), "");
  // Reading text as a number takes its leading digits; 3.7 is cut to 3, and empty text or an unset
  // variable gives 0.
  EXPECT_EQ(presentation_int(vm, "_ppA"), 12);
  EXPECT_EQ(presentation_text(vm, "_ppA"), "12 apples");
  EXPECT_EQ(presentation_int(vm, "_ppB"), 3);
  EXPECT_EQ(presentation_int(vm, "_ppC"), 0);
  EXPECT_EQ(presentation_text(vm, "_ppC"), "");
  EXPECT_EQ(presentation_int(vm, "_ppD"), -2);
  EXPECT_EQ(presentation_int(vm, "_ppNeverSet"), 0);
  EXPECT_EQ(presentation_text(vm, "_ppNeverSet"), "");
  EXPECT_EQ(run_presentation_code(vm, "", true), "");
  // Covers both kinds of failure: code that does not parse, then a division by zero while running.
  EXPECT_NE(run_presentation_code(vm, "_ppE = (", false), "");
  EXPECT_NE(run_presentation_code(vm, "_ppE = 1 / 0", false), "");
}

TEST(DefinitionWalk, TenThousandControlsPlanInOrder) {
  CDialogDef d;
  d.id = 1;
  d.name = "Big";
  for (int i = 0; i < 10000; ++i) d.controls.push_back(control(i + 1, static_cast<std::int16_t>(i % 3 ? 1 : 0)));
  const Dialog_plan plan = plan_dialog(d, nullptr, {});
  ASSERT_EQ(plan.controls.size(), 10000u);
  EXPECT_EQ(plan.controls.back().id, 10000);
  // The layout list has one entry for each planned control.
  EXPECT_EQ(plan.layout.size(), 10000u);
}
