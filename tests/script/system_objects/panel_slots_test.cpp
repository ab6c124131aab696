// The system object's panel slots over a main frame of fakes, called from Basic.
#include "script/system_objects/panel_slots.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/basic/store_vm.h"

namespace {

// The order of the members matters: the frame below sets panel 7 up with {false}, which reaches
// visible only because it comes first. By default a panel is shown, docked and without focus.
struct Fake_panel {
  bool visible = true, focused = false, pinned = false, floating = false;
};

// A main frame with panels 1 and 7; every call it gets is written down.
struct Fake_frame {
  // Clearing this changes only what main_frame answers. The panels stay in the map, so a slot that
  // went on without a frame would still find them and leave a trace in calls.
  bool exists = true;
  // Panel 1 starts shown and panel 7 hidden. The tests use 9 as the id of a panel that is not
  // there.
  std::map<int, Fake_panel> panels{{1, {}}, {7, {false}}};
  std::vector<std::string> calls;
  std::uint32_t ui = 6;

  // The callbacks hold this object's address, so the frame must stay where it is for as long as a
  // slot may call them.
  Panel_slot_host host() {
    Panel_slot_host h;
    h.main_frame = [this] { return exists; };
    // Looks with count, since panels[id] would create a missing panel. The callbacks below do
    // index, so asking one of them about panel 9 would add it and make this one answer true from
    // then on.
    h.has_panel = [this](int id) { return panels.count(id) > 0; };
    h.visible = [this](int id) { return panels[id].visible; };
    h.focus_inside = [this](int id) { return panels[id].focused; };
    h.pinned = [this](int id) { return panels[id].pinned; };
    h.floating = [this](int id) { return panels[id].floating; };
    // Changes the panel as well as the list, so a shown or hidden panel stays that way for the
    // code that runs next.
    h.show = [this](int id, bool show) {
      panels[id].visible = show;
      calls.push_back((show ? "show " : "hide ") + std::to_string(id));
    };
    h.remember_visibility = [this](int id, bool visible) {
      calls.push_back("remember " + std::to_string(id) + (visible ? " shown" : " hidden"));
    };
    h.hot_key_activate = [this](int id) { calls.push_back("hot key " + std::to_string(id)); };
    // Returns the visibility the switch would lead to but leaves the panel as it was: hidden panel
    // 7 gives true each time it is asked.
    h.switch_panel = [this](int id, int mode) {
      calls.push_back("switch " + std::to_string(id) + " mode " + std::to_string(mode));
      return !panels[id].visible;
    };
    h.ui_mode = [this] { return ui; };
    // Written down even when the mode stays the same, so a needless write can be told from none.
    h.set_ui_mode = [this](std::uint32_t mode) {
      ui = mode;
      calls.push_back("ui mode " + std::to_string(mode));
    };
    h.focus_page = [this](int id, int control) {
      calls.push_back("focus page " + std::to_string(id) + " control " + std::to_string(control));
    };
    h.focus_active_frame = [this] { calls.push_back("focus frame"); };
    h.focus_first_child = [this](int id) { calls.push_back("focus child " + std::to_string(id)); };
    h.dock = [this](int id, std::uint32_t alignment, int mode) {
      calls.push_back("dock " + std::to_string(id) + " " + std::to_string(alignment) + " " + std::to_string(mode));
    };
    h.hide = [this](int id) { calls.push_back("frame hide " + std::to_string(id)); };
    h.delete_panel = [this](int id) { calls.push_back("delete " + std::to_string(id)); };
    h.dpi = [] { return 120; };
    return h;
  }
};

class Panel_slots : public ::testing::Test {
protected:
  // The check sits in SetUp because a fatal assertion needs a function returning void, and a
  // failure here keeps the test body from running with a null system object.
  void SetUp() override {
    ASSERT_TRUE(system);
    add_panel_system_slots(*system, frame.host());
  }
  basic_value run(const std::string& code) { return vm.Evaluate(code); }
  // Empties the list first, so the result holds the calls of this code alone. The panels
  // themselves are not reset, and the value of the expression is dropped.
  std::vector<std::string> calls_of(const std::string& code) {
    frame.calls.clear();
    run(code);
    return frame.calls;
  }

  std::shared_ptr<kernel::iSystem_ext> system = kernel::create_system_object();
  Fake_frame frame;
  Viz_interpreter vm;
};

TEST_F(Panel_slots, StateOfAPanel) {
  EXPECT_EQ(run("system.GetPanelState(1)").to_int(), 1);
  EXPECT_EQ(run("system.GetPanelState(7)").to_int(), 0);  // hidden
  EXPECT_EQ(run("system.GetPanelState(9)").to_int(), 0);  // missing
  frame.panels[1].focused = true;
  EXPECT_EQ(run("system.GetPanelState(1)").to_int(), 2);
  // Panel 1 is still visible and focused in the fake, so the 0 can only come from the missing
  // frame.
  frame.exists = false;
  EXPECT_EQ(run("system.GetPanelState(1)").to_int(), 0);
  EXPECT_EQ(run("system.GetPanelState(0)").to_int(), 1);  // without asking for a frame
}

TEST_F(Panel_slots, DockingSidesAndModes) {
  // The side picks 4096 shifted left by its number, so side 3 gives 4096 << 3 = 32768. Mode 0
  // reaches the frame as 1 and mode 3 as 2, while 1, 2 and 5 pass unchanged.
  const struct {
    const char* code;
    const char* call;
  } cases[] = {
      {"system.DockPanel(1, 0, 0)", "dock 1 4096 1"},  {"system.DockPanel(1, 1, 2)", "dock 1 8192 2"},
      {"system.DockPanel(1, 2, 3)", "dock 1 16384 2"}, {"system.DockPanel(1, 3, 1)", "dock 1 32768 1"},
      {"system.DockPanel(1, 3, 5)", "dock 1 32768 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(calls_of(c.code), std::vector<std::string>{c.call}) << c.code;
  // The side is valid here, so a missing panel alone means no call and no error.
  EXPECT_TRUE(calls_of("system.DockPanel(9, 0, 0)").empty());
}

TEST_F(Panel_slots, AnUnknownSideIsRefusedOnceThereIsAFrame) {
  // The second call names a missing panel as well as a bad side and must still raise the error, so
  // the side is checked before the panel.
  for (const char* code : {"system.DockPanel(1, 4, 0)", "system.DockPanel(9, -1, 0)"}) {
    try {
      run(code);
      // Without this a slot that took the side would pass the test, since the checks sit in the
      // catch block.
      ADD_FAILURE() << code << " was taken";
    } catch (const basic_exeption& e) {
      EXPECT_EQ(e.GetErrorCode(), 19);
      EXPECT_EQ(e.GetErrComment(), "Unknown docking style - must be (0|1|2|3)!");
    }
  }
  // The same bad side now passes quietly: the frame is asked for before the side is judged.
  frame.exists = false;
  EXPECT_NO_THROW(run("system.DockPanel(1, 4, 0)"));
  // Nothing clears the list in this test, so this covers the two refused calls as well.
  EXPECT_TRUE(frame.calls.empty());
}

TEST_F(Panel_slots, ShowingFocusingAndHiding) {
  // The lists are compared whole, so both the order of the calls and the absence of further ones
  // count: mode 3 must show panel 7 before it moves the focus into its page.
  const struct {
    const char* code;
    std::vector<std::string> calls;
  } cases[] = {
      {"system.ShowPanel(1, 0)", {"hide 1"}},
      {"system.ShowPanel(7, 1)", {"show 7"}},
      {"system.ShowPanel(7, 3)", {"show 7", "focus page 7 control 0"}},
      {"system.ShowPanel(7, 4)", {}},
      {"system.ShowPanel(7, 2)", {"hot key 7"}},
      // a panel not made yet keeps the wanted visibility for when it is made
      {"system.ShowPanel(9, 1)", {"remember 9 shown"}},
      {"system.ShowPanel(9, 3)", {"remember 9 shown"}},
      {"system.ShowPanel(9, 0)", {"remember 9 hidden"}},
      {"system.FocusPanelControl(0, 5)", {"focus frame"}},
      {"system.FocusPanelControl(1, -1)", {"focus page 1 control -1"}},
      {"system.FocusPanelControl(9, 5)", {}},
      {"system.ActivatePanel(7)", {"switch 7 mode 1", "focus child 7"}},
      {"system.ActivatePanel(1)", {"focus child 1"}},  // visible already
      {"system.HidePanel(1)", {"frame hide 1"}},
      {"system.DeleteUserPanel(7)", {"delete 7"}},
      {"system.DeleteUserPanel(9)", {}},
  };
  for (const auto& c : cases) {
    // The fake's show changes the panels, so each case needs them put back. Without this, the
    // first case would leave panel 1 hidden and ActivatePanel(1) would then ask for a switch.
    frame.panels[1].visible = true;
    frame.panels[7].visible = false;
    EXPECT_EQ(calls_of(c.code), c.calls) << c.code;
  }
  // FocusPanelControl(0, 5) and ShowPanel(9, 1) get an answer from the frame even though no such
  // panel exists, so their silence here shows that the frame itself is checked.
  frame.exists = false;
  EXPECT_TRUE(calls_of("system.FocusPanelControl(0, 5)").empty());
  EXPECT_TRUE(calls_of("system.ActivatePanel(7)").empty());
  EXPECT_TRUE(calls_of("system.ShowPanel(9, 1)").empty());
}

TEST_F(Panel_slots, SwitchAndToggleGoThroughTheFramesSwitch) {
  EXPECT_EQ(run("system.SwitchPanel(7)").to_int(), 1);  // hidden: shown
  EXPECT_EQ(frame.calls, std::vector<std::string>{"switch 7 mode 1"});
  // Both slots use the same callback and differ in the mode: 1 from SwitchPanel, 0 from
  // TogglePanel.
  EXPECT_EQ(calls_of("system.TogglePanel(1)"), std::vector<std::string>{"switch 1 mode 0"});
  // Panel 1 is still visible after the toggle above because the fake only records it, so the
  // switch answers false, which Basic sees as 0.
  EXPECT_EQ(run("system.SwitchPanel(1)").to_int(), 0);  // visible: hidden
  // Drops the entry of the switch just made. From here to the end of the test nothing may be
  // added.
  frame.calls.clear();
  EXPECT_EQ(run("system.SwitchPanel(0)").to_int(), 0);
  EXPECT_EQ(run("system.SwitchPanel(9)").to_int(), 0);
  // The usual mode 6 has bit 1 set and 4 does not. The 4 that comes back is the mode itself, not
  // the 0 or 1 of a switch.
  frame.ui = 4;  // no panels: the mode comes back and nothing changes
  EXPECT_EQ(run("system.SwitchPanel(7)").to_int(), 4);
  EXPECT_EQ(run("system.TogglePanel(7)").to_int(), 4);
  EXPECT_TRUE(frame.calls.empty());
}

TEST_F(Panel_slots, DetachedMeansPinnedOrFloating) {
  EXPECT_EQ(run("system.IsPanelDetached(1)").to_int(), 0);
  frame.panels[1].pinned = true;
  EXPECT_EQ(run("system.IsPanelDetached(1)").to_int(), 1);
  // Pinned is cleared so that floating alone has to give the 1.
  frame.panels[1].pinned = false;
  frame.panels[1].floating = true;
  EXPECT_EQ(run("system.IsPanelUndocked(1)").to_int(), 1);
  EXPECT_EQ(run("system.IsPanelUndocked(9)").to_int(), 0);
  EXPECT_EQ(run("system.GetUIMode()").to_int(), 6);
  EXPECT_EQ(run("system.GetSystemCurrentDpi()").to_int(), 120);
}

// The mode takes the flags only while it has bit 0 and the flags bit 1.
TEST_F(Panel_slots, SetUIModeNeedsBothBits) {
  struct Case {
    std::uint32_t mode;
    const char* flags;
    std::uint32_t after;
  };
  // Mode 6 (110) lacks bit 0 and flags 1 lack bit 1, so both modes stay. Mode 5 with flags 6
  // becomes 6, which shows that the flags replace the mode: and-ing them would give 4, or-ing them
  // 7.
  for (const Case c : {Case{6, "3", 6}, Case{7, "1", 7}, Case{7, "3", 3}, Case{1, "2", 2}, Case{5, "6", 6}}) {
    frame.ui = c.mode;
    frame.calls.clear();
    run(std::string("system.SetUIMode(") + c.flags + ")");
    EXPECT_EQ(frame.ui, c.after) << c.mode << " " << c.flags;
    // An unchanged mode must also mean that set_ui_mode was not called. This works because no case
    // expects a write of the value already there.
    EXPECT_EQ(frame.calls.empty(), c.after == c.mode);
  }
}

}  // namespace
