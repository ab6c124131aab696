// The pop-up colour picker under Wine, with the program's sensorless edit
// boxes for its components, driven by real messages: each step of a case
// posts presses, drags or keys to its window (or sends them as the user's
// input) from a timer inside its modal loop, so the loop takes them in order
// as it would the user's, and the next step sees what the last one did.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "common/controls/colour_picker_rules.h"
#include "common/controls/custom_colours.h"
#include "common/controls/win/focus_window.h"
#include "common/controls/win/popup_pickers.h"
#include "controls/edit/win/edit_box_sensorless.h"
#include "platform/vqprp/win/vq_dialogs.h"
#include "support/message_pump.h"
#include "support/screen_input.h"
#include "platform/kernel/basic/store_vm.h"

namespace cp = colour_picker;

namespace {

// A thread timer's callback gets no pointer from its caller, so the picker, the steps and the
// counters live here, shared by next_step, run and wait_for. SetUp sets the picker and TearDown
// clears it; a tick that finds null does nothing.
Color_ctrl* g_picker = nullptr;
std::vector<std::function<void()>> g_steps;
std::size_t g_next = 0;
// Two counters bound a run that would otherwise hang: this one counts ticks after the last step,
// g_ticks counts every tick with the picker running. run sets both back to zero.
int g_idle_ticks = 0;
int g_ticks = 0;
bool g_timed_out = false;

// One step a tick (a timer's tick comes only once the posted input is
// handled); a picker still open a while after the last step is ended.
void CALLBACK next_step(HWND, UINT, UINT_PTR id, DWORD) {
  if (!g_picker || !g_picker->is_running()) return;
  // This cap is for a step that never gets past wait_for: such a step keeps setting g_next back,
  // so the idle count below never starts.
  if (++g_ticks > 1000) {
    g_timed_out = true;
    g_picker->close(false);
  } else if (g_next < g_steps.size()) {
    // The index moves on before the step is called, which lets wait_for take it back by one and
    // have the same step run at the next tick.
    g_steps[g_next++]();
  } else if (++g_idle_ticks > 100) {
    g_timed_out = true;
    g_picker->close(false);
  }
}

POINT middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
POINT middle(const cp::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Changes the calling thread's key table, which posted key messages leave alone, so a held Shift
// has to be set this way. The table is read first to keep the state of the other keys; 0x80 is the
// bit of a key that is down.
void set_key(int key, bool down) {
  BYTE keys[256]{};
  ::GetKeyboardState(keys);
  keys[key] = down ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

class Colour_picker : public ::testing::Test {
protected:
  // The window class stays registered for the whole process, so from the second test on the
  // registration fails and the window is made from the first one; its result is therefore not
  // checked. A failed assertion here skips the test's body, but TearDown still runs.
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "colour_picker_owner";
    ::RegisterClassA(&wc);
    owner = ::CreateWindowExA(0, wc.lpszClassName, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 700, 560,
                              nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(owner, nullptr);
    install_colour_component_boxes();
    ASSERT_TRUE(picker.create(owner));
    g_picker = &picker;
  }
  void TearDown() override {
    // The key table and the custom colours outlive the fixture. They are put back here even if a
    // run ended before the step that lets Shift go.
    set_key(VK_SHIFT, false);
    custom_color_set().remove_all();
    custom_color_set().set_user_mode(0);
    g_picker = nullptr;
    ::DestroyWindow(owner);
    // Empties the thread's queue, so that input posted by one test is not handled in the next.
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }

public:  // the cases' steps use the fixture
  HWND popup() const { return picker.hwnd(); }
  // The point is in the popup's client coordinates. The message goes straight to the popup with no
  // hit test by the system, so a press over a component box reaches the popup and not the box's
  // own window.
  void post(UINT message, WPARAM w, POINT p) const { ::PostMessageA(popup(), message, w, MAKELPARAM(p.x, p.y)); }
  void click(POINT p) const {
    post(WM_LBUTTONDOWN, MK_LBUTTON, p);
    post(WM_LBUTTONUP, 0, p);
  }
  // Only the key going down is posted, with a repeat count of 1. The message waits in the queue
  // until the picker's loop takes it, so nothing has changed yet when this returns.
  void key(UINT vk) const { ::PostMessageA(popup(), WM_KEYDOWN, vk, 1); }
  void type(const std::string& text) const {
    for (char c : text) ::PostMessageA(popup(), WM_CHAR, static_cast<WPARAM>(c), 1);
  }
  // Runs the picker on `colour` through the steps; answers whether a colour
  // was taken.
  bool run(COLORREF colour, std::vector<std::function<void()>> steps) {
    // The steps may refer to the caller's locals: show does not return before the picker has
    // closed, so they run while the caller's frame is still there.
    g_steps = std::move(steps);
    g_next = 0;
    g_idle_ticks = 0;
    g_ticks = 0;
    g_timed_out = false;
    // With no window given, the system picks the timer's id and calls next_step from the thread's
    // message loop. The returned id is what KillTimer needs once show is back.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 5, next_step);
    picker.show({120, 100}, colour);
    ::KillTimer(nullptr, timer);
    EXPECT_FALSE(g_timed_out) << "the picker stayed open after its steps";
    // g_next reaches the size only when each step has run and none is still waiting, so a picker
    // that closes early cannot pass with its later checks skipped.
    EXPECT_EQ(g_next, g_steps.size()) << "the picker closed before its last step";
    EXPECT_FALSE(picker.is_running());
    EXPECT_FALSE(::IsWindowVisible(popup()));
    return picker.chosen();
  }

  HWND owner = nullptr;
  Color_ctrl picker;
};

TEST_F(Colour_picker, TheMouseAndKeysTakeAColourOrNone) {
  const POINT red_box = middle(cp::component_boxes[0]), green_box = middle(cp::component_boxes[1]),
              blue_box = middle(cp::component_boxes[2]), confirm = middle(cp::confirm_button);
  // The components differ, so a mixed-up box would show. In the boxes they read in decimal: 0x12
  // is 18, 0x34 is 52 and 0x56 is 86.
  const COLORREF start = RGB(0x12, 0x34, 0x56);
  // Near the right end of the strip the colour is very light but still has a hue, which the
  // palette case checks after picking there.
  const int bright = cp::luminance_strip.left + 239;
  const COLORREF light_green = cp::strip_colour_at(RGB(0, 255, 0), bright);
  struct Case {
    const char* name;
    COLORREF start;
    // Called once for each run to build a fresh vector, because run moves the steps it is given
    // into g_steps.
    std::function<std::vector<std::function<void()>>()> steps;
    bool chosen;
    COLORREF colour;
    // The text of the red box after the picker has closed, in decimal; after a run without a
    // colour it is the start's again.
    std::string red_text;
  } cases[] = {
      {"a click on a swatch takes it", start,
       [&] { return std::vector<std::function<void()>>{[&] { click(middle(Color_ctrl::swatch_rect(12))); }}; }, true,
       RGB(255, 0, 0), "255"},
      {"the arrows move over the swatches and Enter takes one", start,
       [&] { return std::vector<std::function<void()>>{[&] { key(VK_RIGHT), key(VK_DOWN), key(VK_RETURN); }}; }, true,
       Color_ctrl::palette[9], "112"},
      {"Escape closes without a colour", start,
       [&] { return std::vector<std::function<void()>>{[&] { key(VK_RIGHT), key(VK_ESCAPE); }}; }, false, start, "18"},
      {"a press outside closes without a colour", start,
       [&] {
         // This press is posted to the owner, not the popup; the picker's loop has to notice that
         // it fell on another window and end without a colour.
         return std::vector<std::function<void()>>{
             [&] { ::PostMessageA(owner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }};
       },
       false, start, "18"},
      {"300 in the red box is 255; Tab commits it", start,
       [&] {
         // The whole sequence is posted in one step. The next step runs only when the click, the
         // three digits and the Tab have been handled, so it sees the committed value: 300 cut to
         // 255.
         return std::vector<std::function<void()>>{[&] { click(red_box), type("300"), key(VK_TAB); },
                                                   [&] {
                                                     EXPECT_EQ(picker.current_box(), 1);
                                                     EXPECT_EQ(picker.box_text(0), "255");
                                                     click(confirm);
                                                   }};
       },
       true, RGB(255, 0x34, 0x56), "255"},
      {"letters in the green box are 0; Enter keeps the picker open", start,
       [&] {
         // Enter means two things: over the swatches it takes the colour and closes, in a box it
         // only commits the text. With no leading digit the text counts as 0, so green goes from
         // 0x34 to 0.
         return std::vector<std::function<void()>>{[&] { click(green_box), type("ab"), key(VK_RETURN); },
                                                   [&] {
                                                     EXPECT_TRUE(picker.is_running());
                                                     EXPECT_EQ(picker.box_text(1), "0");
                                                     click(confirm);
                                                   }};
       },
       true, RGB(0x12, 0, 0x56), "18"},
      {"12abc in the blue box is 12 and keeps its text", start,
       [&] {
         // Confirm is clicked while the box is still being edited, so that click has to commit the
         // text as well. Only the leading digits count, which makes blue 12 in decimal, not the
         // start's 0x56.
         return std::vector<std::function<void()>>{[&] { click(blue_box), type("12abc"), click(confirm); },
                                                   };
       },
       true, RGB(0x12, 0x34, 12), "18"},
      {"-4 in the red box is 0", start,
       [&] { return std::vector<std::function<void()>>{[&] { click(red_box), type("-4"), click(confirm); }}; }, true,
       RGB(0, 0x34, 0x56), "0"},
      {"Escape in a box puts its text back and keeps the colour", start,
       [&] {
         // The first Escape belongs to the edit and not to the picker: 77 is dropped, 18 comes
         // back, and the picker has to be closed by the confirm button.
         return std::vector<std::function<void()>>{[&] { click(red_box), type("77"), key(VK_ESCAPE); },
                                                   [&] {
                                                     EXPECT_TRUE(picker.is_running());
                                                     EXPECT_EQ(picker.box_text(0), "18");
                                                     click(confirm);
                                                   }};
       },
       true, start, "18"},
      {"a typed component makes a transparent colour opaque", cp::transparent,
       [&] { return std::vector<std::function<void()>>{[&] { click(red_box), type("5"), click(confirm); }}; }, true,
       RGB(5, 0, 0), "5"},
      {"a right click takes a swatch and stays open", start,
       [&] {
         return std::vector<std::function<void()>>{
             [&] { post(WM_RBUTTONDOWN, MK_RBUTTON, middle(Color_ctrl::swatch_rect(13))); },
             [&] {
               // Unlike a left click, the right click changes the colour and the box texts without
               // ending the loop, so the run still needs the confirm button.
               EXPECT_TRUE(picker.is_running());
               EXPECT_EQ(picker.colour(), RGB(0, 255, 0));
               EXPECT_EQ(picker.box_text(1), "255");
               click(confirm);
             }};
       },
       true, RGB(0, 255, 0), "0"},
      {"Tab and Shift+Tab go round the boxes", start,
       [&] {
         // Each Tab gets its own step so the box can be checked in between. The boxes visited are
         // 0, 1, then with Shift 0 and 2.
         return std::vector<std::function<void()>>{[&] { key(VK_TAB); },
                                                   [&] {
                                                     EXPECT_EQ(picker.current_box(), 0);
                                                     key(VK_TAB);
                                                   },
                                                   [&] {
                                                     EXPECT_EQ(picker.current_box(), 1);
                                                     // The key table changes at once but the Tab is only
                                                     // posted, so Shift has to stay down until a later
                                                     // step; letting it go here would turn the Tab into a
                                                     // forward one.
                                                     set_key(VK_SHIFT, true);
                                                     key(VK_TAB);
                                                   },
                                                   [&] {
                                                     EXPECT_EQ(picker.current_box(), 0);
                                                     // Shift is still down, so this goes back from the
                                                     // first box and wraps round to the last.
                                                     key(VK_TAB);
                                                   },
                                                   [&] {
                                                     EXPECT_EQ(picker.current_box(), 2);
                                                     // Both shifted Tabs have been handled by now, so
                                                     // Shift can be let go before the press on the owner
                                                     // ends the run.
                                                     set_key(VK_SHIFT, false);
                                                     ::PostMessageA(owner, WM_LBUTTONDOWN, MK_LBUTTON, 0);
                                                   }};
       },
       false, start, "18"},
      {"the palette panel picks from its field and strip, a drag picks on", start,
       [&] {
         return std::vector<std::function<void()>>{
             [&] { click(middle(cp::more_button)); },
             [&] {
               EXPECT_TRUE(picker.palette_open());
               // The field's left edge is hue 0 and its top edge full saturation, hence pure red.
               // Each pixel to the right adds one to the hue, so 80 pixels on is pure green.
               click({cp::field.left, cp::field.top});
             },
             [&] {
               EXPECT_EQ(picker.colour(), RGB(255, 0, 0));
               EXPECT_EQ(picker.box_text(0), "255");
               // The click before this already let the button go; the MK_LBUTTON flag in the move
               // is what makes it count as a drag.
               post(WM_MOUSEMOVE, MK_LBUTTON, {cp::field.left + 80, cp::field.top});
             },
             [&] {
               EXPECT_EQ(picker.colour(), RGB(0, 255, 0));
               post(WM_MOUSEMOVE, 0, {cp::field.left + 160, cp::field.top});  // no button: no pick
             },
             [&] {
               EXPECT_EQ(picker.colour(), RGB(0, 255, 0));
               // The strip holds shades of the colour picked in the field, so the expected value
               // is the strip's colour for pure green at this x.
               click({bright, cp::luminance_strip.top + 2});
             },
             [&] {
               EXPECT_EQ(picker.colour(), light_green);
               EXPECT_EQ(cp::rgb_to_hsl(light_green).hue, 80);
               // The same button opened the panel in the first step; closing the panel keeps the
               // colour picked in it.
               click(middle(cp::more_button));  // "LESS"
             },
             [&] {
               EXPECT_FALSE(picker.palette_open());
               click(confirm);
             }};
       },
       true, light_green, std::to_string(GetRValue(light_green))},
  };
  // All cases share the fixture's one picker, so each run also shows that show starts afresh from
  // the given colour, with no box, panel or text left from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.start, c.steps()), c.chosen);
    // After a run without a colour this is the start again, even where the arrows had moved over
    // the swatches.
    EXPECT_EQ(picker.colour(), c.colour);
    EXPECT_EQ(picker.box_text(0), c.red_text);
  }
}

// The component boxes are sensorless edit boxes, children of the picker; a
// click of the user's mouse opens the box's in-place editor, which takes the
// user's keys; Tab commits what was typed and goes on to the next box.
TEST_F(Colour_picker, TheComponentBoxesAreEditWindowsThatTakeTheUsersMouseAndKeys) {
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    HWND box = picker.box_window(i);
    ASSERT_NE(box, nullptr);
    char name[64] = {};
    ::GetClassNameA(box, name, sizeof name);
    EXPECT_STREQ(name, sensorless_edit_class);
    EXPECT_EQ(::GetParent(box), popup());
    // The window's rectangle comes in screen coordinates. Mapping its two corners into the popup's
    // client area lets it be compared with the layout table, edge by edge.
    RECT r{};
    ::GetWindowRect(box, &r);
    ::MapWindowPoints(nullptr, popup(), reinterpret_cast<POINT*>(&r), 2);
    const cp::Rect& laid = cp::component_boxes[static_cast<std::size_t>(i)];
    EXPECT_EQ(r.left, laid.left);
    EXPECT_EQ(r.top, laid.top);
    EXPECT_EQ(r.right, laid.right);
    EXPECT_EQ(r.bottom, laid.bottom);
  }
  // Called inside the steps, when the popup is already at its shown place; a point worked out
  // before the run could belong to another position.
  const auto on_screen = [&](POINT p) {
    ::ClientToScreen(popup(), &p);
    return p;
  };
  const COLORREF start = RGB(0x12, 0x34, 0x56);
  // This click goes in as the user's input and is hit-tested by the system, so it lands on the
  // box's own window, which the posted clicks of the other cases pass by.
  const bool chosen = run(start, {[&] { kavra_test::click_screen(on_screen(middle(cp::component_boxes[1]))); },
                                  [&] {
                                    EXPECT_EQ(picker.current_box(), 1);
                                    CVQEdtTextEdit* editor = active_text_editor();
                                    // A failed assertion leaves only this step, not the test; the
                                    // later steps still run, so they check for the editor again
                                    // before using it.
                                    ASSERT_NE(editor, nullptr);
                                    EXPECT_EQ(::GetParent(editor->m_hWnd), picker.box_window(1));
                                    EXPECT_EQ(::GetFocus(), editor->m_hWnd);
                                    EXPECT_EQ(editor->text(), "52");
                                    kavra_test::type_characters(L"200");
                                  },
                                  [&] {
                                    ASSERT_NE(active_text_editor(), nullptr);
                                    EXPECT_EQ(active_text_editor()->text(), "200") << "the first key replaced the text";
                                    EXPECT_EQ(picker.box_text(1), "52") << "nothing is taken before the edit ends";
                                    kavra_test::press({VK_TAB});
                                  },
                                  [&] {
                                    // Tab commits 200 to the green box and opens an editor in the
                                    // blue one. That editor is still open when confirm is clicked,
                                    // and blue must keep its 0x56.
                                    EXPECT_EQ(picker.box_text(1), "200");
                                    EXPECT_EQ(picker.current_box(), 2);
                                    ASSERT_NE(active_text_editor(), nullptr);
                                    EXPECT_EQ(::GetParent(active_text_editor()->m_hWnd), picker.box_window(2));
                                    kavra_test::click_screen(on_screen(middle(cp::confirm_button)));
                                  }});
  EXPECT_TRUE(chosen);
  EXPECT_EQ(picker.colour(), RGB(0x12, 200, 0x56));
  EXPECT_EQ(active_text_editor(), nullptr) << "no editor stays open after the picker";
}

// A box's editor that loses the focus to another window leaves the box
// remembered as the window the focus came from, and as the window the main
// view gives the focus back to; the focus going back to the box itself
// leaves no record.
TEST_F(Colour_picker, ABoxsEditorLosingTheFocusToAnotherWindowLeavesItsBoxRemembered) {
  Edit_box_ctrl_sensorless box;
  CWnd parent;
  // The wrapper borrows the owner's handle just for Create. It is detached straight after, as the
  // window belongs to the fixture and TearDown destroys it.
  parent.Attach(owner);
  ASSERT_TRUE(box.Create(0, RECT{10, 10, 110, 32}, &parent, 300));
  parent.Detach();
  HWND other = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 50, 100, 22, owner, nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  struct Case {
    const char* name;
    bool to_other;
  };
  for (const Case c : {Case{"to another window", true}, Case{"back to the box", false}}) {
    SCOPED_TRACE(c.name);
    // Starts each case with no record, so that the second one cannot pass or fail on what the
    // first left behind.
    remember_focus_window(nullptr);
    box.OpenEditor(nullptr);
    win_test::pump();
    CVQEdtTextEdit* editor = active_text_editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(::GetFocus(), editor->m_hWnd);
    ::SetFocus(c.to_other ? other : box.m_hWnd);
    win_test::pump();
    // The record must name the box, although it was the editor inside it that had the focus.
    EXPECT_EQ(remembered_focus_window(), c.to_other ? box.m_hWnd : nullptr);
    if (c.to_other) {
      RestoreMainViewFocusState();
      win_test::pump();
      const HWND focus = ::GetFocus();
      // Either the box or a window inside it may have the focus, since a box that gets the focus
      // back may open its editor again.
      EXPECT_TRUE(focus && (focus == box.m_hWnd || ::IsChild(box.m_hWnd, focus))) << "the focus went elsewhere";
    }
    if (box.IsEditing()) box.EndEdit();
  }
  // The record is global, so it is cleared before the windows it could name are destroyed.
  remember_focus_window(nullptr);
  ::DestroyWindow(other);
  box.DestroyWindow();
}

// In user mode the grid holds the custom colours, growing to nine columns of
// smaller cells for 65 of them; a click on the last takes it.
TEST_F(Colour_picker, InUserModeTheGridGrowsWithTheCustomColours) {
  Custom_color_definition_set& custom = custom_color_set();
  custom.remove_all();
  // The colours are all different, so the one taken tells which cell was hit: the last, index 64,
  // is RGB(64, 128, 3).
  for (int i = 0; i < 65; ++i) custom.add({static_cast<std::uint32_t>(RGB(i, 2 * i, 3)), "custom"});
  custom.set_user_mode(1);
  EXPECT_TRUE(run(RGB(1, 1, 1), {[&] {
                EXPECT_EQ(picker.grid_columns(), 9);
                const RECT last = picker.grid_swatch_rect(64);
                EXPECT_EQ(last.right - last.left, 22);
                click(middle(last));
              }}));
  EXPECT_EQ(picker.swatches().size(), 65u);
  EXPECT_EQ(picker.colour(), RGB(64, 128, 3));
  // a press in the grid's place beyond the colours takes nothing
  EXPECT_FALSE(run(RGB(1, 1, 1), {[&] { click(middle(picker.grid_swatch_rect(70))); },
                                  [&] {
                                    // Index 70 lies past the last colour, 64, but still has a
                                    // rectangle. The press there must neither take a colour nor
                                    // close the picker, so Escape ends the run.
                                    EXPECT_TRUE(picker.is_running());
                                    key(VK_ESCAPE);
                                  }}));
}

// Returning TRUE goes on to the thread's next window, FALSE stops at the first visible tooltip.
// The caller's handle is written only on a match, so it stays null when no hint shows.
BOOL CALLBACK find_shown_hint(HWND hwnd, LPARAM out) {
  char name[64]{};
  ::GetClassNameA(hwnd, name, sizeof name);
  if (std::string(name) != TOOLTIPS_CLASSA || !::IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(out) = hwnd;
  return FALSE;
}

// The text of the hint window showing on the thread, empty when none shows.
std::string shown_hint() {
  HWND tip = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), find_shown_hint, reinterpret_cast<LPARAM>(&tip));
  if (!tip) return {};
  // The tooltip copies the text of its first tool into this buffer, so the buffer must be set in
  // the structure before the message is sent.
  char text[80]{};
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.lpszText = text;
  if (!::SendMessageA(tip, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&info))) return {};
  return text;
}

// The step runs again at the next tick until `ready` holds.
bool wait_for(bool ready) {
  // Undoes the step forward next_step made before the call. The caller must return at once on
  // false, or the rest of the step would run early and then again.
  if (!ready) --g_next;
  return ready;
}

// Resting on a swatch shows its name at the swatch's corner after a moment;
// another swatch shows its own, a point off the swatches closes it, and so
// does the end of the picker. In user mode the custom colours' names show.
TEST_F(Colour_picker, ASwatchRestedOnShowsItsName) {
  const RECT ligth = Color_ctrl::swatch_rect(4), crimson = Color_ctrl::swatch_rect(57);
  EXPECT_FALSE(run(RGB(1, 2, 3),
                   {[&] { post(WM_MOUSEMOVE, 0, middle(ligth)); },
                    [&] {
                      if (!wait_for(picker.hint_index() >= 0)) return;
                      EXPECT_EQ(picker.hint_index(), 4);
                      EXPECT_EQ(picker.hint_text(), "Ligth grey");
                      EXPECT_EQ(shown_hint(), "Ligth grey");
                      post(WM_MOUSEMOVE, 0, middle(crimson));
                    },
                    [&] {
                      // Waits for 57 itself and not just for some hint, because the hint of swatch
                      // 4 may still be showing at this tick.
                      if (!wait_for(picker.hint_index() == 57)) return;
                      EXPECT_EQ(picker.hint_text(), "Crimson");
                      post(WM_MOUSEMOVE, 0, middle(cp::preview));
                    },
                    [&] {
                      // There is no wait here: a hint closes as soon as the move off the swatches
                      // is handled, and only opening one takes time.
                      EXPECT_EQ(picker.hint_index(), -1);
                      EXPECT_EQ(shown_hint(), "");
                      // Brings a hint up once more so that Escape ends the picker while it shows;
                      // the check after the run then proves that closing took it away.
                      post(WM_MOUSEMOVE, 0, middle(crimson));
                    },
                    [&] {
                      if (!wait_for(picker.hint_index() == 57)) return;
                      key(VK_ESCAPE);
                    }}));
  EXPECT_EQ(picker.hint_index(), -1);
  Custom_color_definition_set& custom = custom_color_set();
  // Both entries have the same colour, so the hint can be right only if the name is looked up by
  // the swatch's index.
  for (const char* name : {"Ochre", "Slate"}) custom.add({RGB(9, 9, 9), name});
  custom.set_user_mode(1);
  EXPECT_FALSE(run(RGB(1, 2, 3), {[&] { post(WM_MOUSEMOVE, 0, middle(Color_ctrl::swatch_rect(1))); },
                                  [&] {
                                    if (!wait_for(picker.hint_index() >= 0)) return;
                                    EXPECT_EQ(picker.hint_text(), "Slate");
                                    key(VK_ESCAPE);
                                  }}));
}

// A Basic object of a type whose methods are in the loaded modules.
class Typed_object final : public Basic_object {
public:
  explicit Typed_object(std::string type) : m_type(std::move(type)) {}
  // The interpreter finds the methods by this name: an object made with "Tools" gets those written
  // as Tools:: in the module. The view points into m_type and is good while the object lives.
  [[nodiscard]] std::string_view basic_type_name() const override { return m_type; }

private:
  std::string m_type;
};

// The project's colour tools fill the custom colours when a picker is made
// (not again while the set holds colours); a double click on the preview
// offers them the colour shown, and the grid takes what they added. A
// failing tool leaves the picker working.
TEST_F(Colour_picker, TheColourToolsFillTheSetAndTakeTheColourOfferedByADoubleClick) {
  Viz_interpreter basic;
  // Tools and Failing have the same methods, so changing one variable swaps them. Op2 fills the
  // set it is handed, Op3 reaches it through the CustomColours variable. A colour has red in its
  // low byte: 255 is red, 65280 (0xFF00) is green.
  basic.runtime().load_module("ColourTools", R"(
Method Tools::Op0()
End Method
Method Tools::Op1()
End Method
Method Tools::Op2(colours)
  colours.Add(255, "Red")
  colours.Add(65280, "Green")
  colours.UserMode = 1
End Method
Method Tools::Op3(colour)
  CustomColours.Add(colour, "Offered")
End Method
Method Failing::Op0()
End Method
Method Failing::Op1()
End Method
Method Failing::Op2(colours)
  colours.Add(-1, "Bad")
End Method
Method Failing::Op3(colour)
  CustomColours.Add(-1, "Bad")
End Method
)");
  Custom_color_definition_set& set = custom_color_set();
  basic.runtime().set_variable("CustomColours",
                               basic_value::from_object(std::make_shared<Custom_color_set_object>(set)));
  basic.runtime().set_variable("kavraTools", basic_value::from_object(std::make_shared<Typed_object>("Tools")));
  // The thread keeps a pointer to the local interpreter, so it has to be cleared before the test
  // returns.
  set_thread_interpreter(&basic);
  set.remove_all();
  {
    // Making the object is enough to run the tools; it needs no window. The colours belong to the
    // shared set and stay there after the object is gone.
    Color_ctrl made;
    EXPECT_EQ(set.definitions(), (std::vector<Custom_color_definition>{{255, "Red"}, {65280, "Green"}}));
    Color_ctrl again;  // the set holds colours: the tools are not run again
    EXPECT_EQ(set.get_elements_no(), 2u);
  }
  const POINT preview = middle(cp::preview);
  EXPECT_TRUE(run(RGB(1, 2, 3), {[&] {
                EXPECT_EQ(picker.swatches().size(), 2u);
                post(WM_LBUTTONDBLCLK, MK_LBUTTON, preview);
              },
                                 [&] {
                                   EXPECT_TRUE(picker.is_running());
                                   // The offered colour is the one the run started with, and it
                                   // joins the grid as index 2 while the picker is still open.
                                   EXPECT_EQ(picker.swatches(),
                                             (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 255, 0), RGB(1, 2, 3)}));
                                   click(middle(picker.grid_swatch_rect(2)));
                                 }}));
  EXPECT_EQ(picker.colour(), RGB(1, 2, 3));
  // a failing tool adds nothing and the picker goes on
  basic.runtime().set_variable("kavraTools", basic_value::from_object(std::make_shared<Typed_object>("Failing")));
  // The set must be empty here, or the tools would not be run and their failure not tried.
  set.remove_all();
  {
    Color_ctrl made;
    EXPECT_EQ(set.get_elements_no(), 0u);
  }
  // Gives the grid one known colour, so the double click with the failing tool can be seen to add
  // nothing and lose nothing.
  set.add({0x123456, "kept"});
  set.set_user_mode(1);
  EXPECT_FALSE(run(RGB(1, 2, 3), {[&] { post(WM_LBUTTONDBLCLK, MK_LBUTTON, preview); },
                                  [&] {
                                    EXPECT_TRUE(picker.is_running());
                                    EXPECT_EQ(picker.swatches(), (std::vector<COLORREF>{0x123456}));
                                    key(VK_ESCAPE);
                                  }}));
  set_thread_interpreter(nullptr);
}

}  // namespace

