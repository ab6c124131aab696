// The pop-up date picker under Wine, driven by real messages posted to its
// window before it is shown: its modal loop takes them in order, as it would
// take the user's presses, keys and wheel turns.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/controls/win/popup_pickers.h"
#include "platform/afx/afxwin.h"

namespace {

// Checks which date the pop-up picker ends with, whether it was accepted or cancelled, and where
// it is placed. Showing the picker blocks until some input ends it, so a case queues its whole
// input first, down to the step that accepts or cancels, and reads the result afterwards. The
// globals serve the two callbacks, which have no access to the fixture: one counts the presses
// that reach the owner window, the other ends a picker that is still running after five seconds.
int g_owner_presses = 0;

LRESULT CALLBACK owner_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) ++g_owner_presses;
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

// Set only around a ShowAt call and null otherwise, so a timer that fires late has nothing to end.
Calendar_ctrl* g_running = nullptr;
bool g_timed_out = false;

// Ends a pop-up that the posted input failed to end, so a fault fails the
// case instead of hanging the program.
void CALLBACK give_up(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (g_running && g_running->is_running()) {
    // The flag is needed beside the result: 1 is also what a cancelled picker answers, so a hang
    // in a cancelling case would otherwise look like a pass.
    g_timed_out = true;
    g_running->EndWithResult(1);
  }
}

POINT middle(const Picker_rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Posted key messages do not change the thread's key state, so Shift and Ctrl are put into it
// here. The whole table is read and written back to leave the other keys as they were; the state
// stays until it is cleared.
void set_key(int key, bool down) {
  BYTE keys[256]{};
  ::GetKeyboardState(keys);
  // The high bit of a key's byte means that it is down.
  keys[key] = down ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

class Date_picker : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test registers the class again. Once the name is taken the call fails, which does no
    // harm: the class registered first still serves.
    WNDCLASSA wc{};
    wc.lpfnWndProc = owner_proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "date_picker_owner";
    ::RegisterClassA(&wc);
    // The owner spans (50, 40) to (750, 600), inside the main frame's (30, 20) to (780, 620), so a
    // picker opened near the owner's top left has room below.
    owner = ::CreateWindowExA(0, wc.lpszClassName, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 700, 560,
                              nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(owner, nullptr);
    // the program's main window, which the picker keeps to
    AfxEnsureWndClasses();
    main_frame = new CFrameWnd;
    ASSERT_TRUE(main_frame->Create(nullptr, "main", WS_OVERLAPPEDWINDOW, CRect(30, 20, 780, 620)));
    main_frame->ShowWindow(SW_SHOWNOACTIVATE);
    app.m_pMainWnd = main_frame;
    // The window must exist, still hidden, before a case posts input to it.
    ASSERT_TRUE(calendar.Create(owner));
    g_owner_presses = 0;
  }
  void TearDown() override {
    set_key(VK_SHIFT, false);
    set_key(VK_CONTROL, false);
    ::DestroyWindow(owner);
    // Cleared first, because the frame deletes itself with its window and the application would
    // keep a dangling pointer.
    app.m_pMainWnd = nullptr;
    // TearDown also runs after a failed assertion in SetUp, when the frame may not have been made.
    if (main_frame && main_frame->m_hWnd) main_frame->DestroyWindow();
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }

public:  // the cases' input steps use the fixture
  HWND popup() const { return calendar.hwnd(); }
  void press(POINT p, UINT message = WM_LBUTTONDOWN) {
    ::PostMessageA(popup(), message, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  }
  void click(POINT p) {
    press(p);
    ::PostMessageA(popup(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  void key(UINT vk) { ::PostMessageA(popup(), WM_KEYDOWN, vk, 1); }
  // The delta travels in the high word as a signed 16-bit value: -120 is sent as 0xFF88. The low
  // word, 0, says that no key or button is held.
  void wheel(int delta) { ::PostMessageA(popup(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0); }
  // Shows the picker on `date` below a 20-pixel anchor at (x, y) of the
  // owner's client area and answers when the posted input has ended it.
  void show(vq_date& date, POINT at = {20, 40}) {
    ::ClientToScreen(owner, &at);
    g_running = &calendar;
    g_timed_out = false;
    // With no window the system picks the timer's id, and the callback runs from the picker's own
    // message loop. Timer messages come after posted ones, so the queued input goes first.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 5000, give_up);
    calendar.ShowAt(at, date, 20);
    ::KillTimer(nullptr, timer);
    g_running = nullptr;
    EXPECT_FALSE(g_timed_out) << "the input did not end the picker";
    EXPECT_FALSE(calendar.is_running());
    EXPECT_FALSE(::IsWindowVisible(popup()));
    // what the ending left unread goes nowhere
    MSG msg;
    // Removed without being dispatched; a leftover would otherwise be the first input of the next
    // row, which uses the same window.
    while (::PeekMessageA(&msg, popup(), 0, 0, PM_REMOVE)) {
    }
  }

  CWinApp app{"Date_picker"};
  CFrameWnd* main_frame = nullptr;
  HWND owner = nullptr;
  Calendar_ctrl calendar;
  const Calendar_layout& layout = Calendar_layout::scaled();
  const Clock_layout& clock = Clock_layout::scaled();
};

TEST_F(Date_picker, ADayIsPickedByItsPressAndReleaseOrByKeysAndEnter) {
  const struct {
    const char* name;
    std::function<void(Date_picker&)> input;
    vq_date picked;
  } cases[] = {
      {"a click on the 20th",
       [](Date_picker& t) { t.click(middle(t.layout.day_rect(2024, 3, 20))); },
       vq_date(2024, 3, 20, 8, 30)},
      {"pressed on the 20th, released on the 21st, then Enter",
       [](Date_picker& t) {
         // A release on another day does not accept, but the press has already moved the
         // selection, so Enter gives the 20th.
         t.press(middle(t.layout.day_rect(2024, 3, 20)));
         ::PostMessageA(t.popup(), WM_LBUTTONUP, 0, MAKELPARAM(middle(t.layout.day_rect(2024, 3, 21)).x,
                                                              middle(t.layout.day_rect(2024, 3, 21)).y));
         t.key(VK_RETURN);
       },
       vq_date(2024, 3, 20, 8, 30)},
      {"Down, Right, Enter", [](Date_picker& t) { for (UINT k : {VK_DOWN, VK_RIGHT, VK_RETURN}) t.key(k); },
       vq_date(2024, 3, 12, 8, 30)},
      {"Page Down, Left, Enter", [](Date_picker& t) { for (UINT k : {VK_NEXT, VK_LEFT, VK_RETURN}) t.key(k); },
       vq_date(2024, 4, 3, 8, 30)},
      {"the year cell six before, December, the 31st",
       [](Date_picker& t) {
         // years[0] is six years before the shown one, 2024 - 6 = 2018, and months counts from 0,
         // so 11 is December.
         t.click(middle(t.layout.years[0]));
         t.click(middle(t.layout.months[11]));
         t.click(middle(t.layout.day_rect(2018, 12, 31)));
       },
       vq_date(2018, 12, 31, 8, 30)},
      {"the wheel towards the user: a month on", [](Date_picker& t) {
         t.wheel(-WHEEL_DELTA);
         t.key(VK_RETURN);
       },
       vq_date(2024, 4, 4, 8, 30)},
      {"a right press on the 9th, then Enter", [](Date_picker& t) {
         t.press(middle(t.layout.day_rect(2024, 3, 9)), WM_RBUTTONDOWN);
         t.key(VK_RETURN);
       },
       vq_date(2024, 3, 9, 8, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row starts again from 4 March 8:30. Down and Right give 4 + 7 + 1 = 12; the time is
    // carried through unchanged.
    vq_date date(2024, 3, 4, 8, 30);
    c.input(*this);
    show(date);
    EXPECT_EQ(calendar.GetResult(), 0);
    EXPECT_EQ(calendar.GetDate(), c.picked);
  }
}

TEST_F(Date_picker, ShiftMovesByYearsAndMonthsAndCtrlTakesNoKey) {
  {
    SCOPED_TRACE("Shift+Left, Shift+Down");
    vq_date date(2024, 3, 4, 8, 30);
    // Shift must stay down during the show, since the keys are handled there and not when they are
    // posted. Left goes back to March 2023, then Down goes on to April.
    set_key(VK_SHIFT, true);
    for (UINT k : {VK_LEFT, VK_DOWN, VK_RETURN}) key(k);
    show(date);
    set_key(VK_SHIFT, false);
    EXPECT_EQ(calendar.GetResult(), 0);
    EXPECT_EQ(calendar.GetDate(), vq_date(2023, 4, 4, 8, 30));
  }
  {
    SCOPED_TRACE("Ctrl+Right, Ctrl+Enter, then the close box");
    vq_date date(2024, 3, 4, 8, 30);
    set_key(VK_CONTROL, true);
    key(VK_RIGHT);
    key(VK_RETURN);
    // With Ctrl held, Enter does not end the picker, so a click has to.
    click(middle(layout.close_box));
    show(date);
    set_key(VK_CONTROL, false);
    EXPECT_EQ(calendar.GetResult(), 1);
    EXPECT_EQ(calendar.GetDate(), vq_date(2024, 3, 4, 8, 30));
  }
}

// Escape, the close box, "CANCEL" and a press outside all cancel; "CANCEL"
// gives no empty date that would erase the owner's value.
TEST_F(Date_picker, EveryWayOfCancellingLeavesTheDateAndTheWindowBelowHearsNoPress) {
  const struct {
    const char* name;
    std::function<void(Date_picker&)> input;
  } cases[] = {
      {"Escape", [](Date_picker& t) { t.key(VK_ESCAPE); }},
      {"the close box", [](Date_picker& t) { t.click(middle(t.layout.close_box)); }},
      {"CANCEL", [](Date_picker& t) { t.click(middle(t.layout.cancel)); }},
      {"a press on the owner", [](Date_picker& t) {
         ::PostMessageA(t.owner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vq_date date(2024, 3, 4, 8, 30);
    // Moves the selection to the 5th first, so that an unchanged date shows the cancelled move was
    // not written back.
    key(VK_RIGHT);
    c.input(*this);
    show(date);
    EXPECT_EQ(calendar.GetResult(), 1);
    EXPECT_EQ(date, vq_date(2024, 3, 4, 8, 30));
    EXPECT_FALSE(calendar.GetDate().IsNull());
    // The press was posted to the owner itself, whose messages share the thread's queue with the
    // picker's; it ends the picker without reaching owner_proc.
    EXPECT_EQ(g_owner_presses, 0);
  }
}

TEST_F(Date_picker, TodayKeepsTheTimeAndANullDateOpensOnToday) {
  vq_date date(2020, 1, 15, 17, 45);
  click(middle(layout.today));
  // The today button only selects, so Enter is still needed to accept.
  key(VK_RETURN);
  show(date);
  const vq_date now = vq_date::Now();
  EXPECT_EQ(calendar.GetResult(), 0);
  EXPECT_EQ(calendar.GetDate(), vq_date(now.GetYear(), now.GetMonth(), now.GetDay(), 17, 45));

  vq_date none;
  key(VK_RETURN);
  show(none);
  EXPECT_FALSE(none.IsNull());  // the caller's date became today
  EXPECT_EQ(none.GetYear(), now.GetYear());
  EXPECT_EQ(calendar.GetDate(), none);
}

TEST_F(Date_picker, TheClockFaceSetsTheHourAndMinuteAndItsTimeTextAccepts) {
  const struct {
    const char* name;
    vq_date start;
    std::function<void(Date_picker&)> input;
    vq_date picked;
  } cases[] = {
      {"by day, the 3 o'clock target and minute 45", vq_date(2024, 3, 4, 8, 30),
       [](Date_picker& t) {
         t.click(middle(t.layout.time_button));
         // One target serves two hours, and the half the clock is in decides between them: from
         // 8:30 target 3 gives 15, while from 21:10 target 0 gives 0, not 12.
         t.click({t.clock.hour_targets[3].x, t.clock.hour_targets[3].y});
         // The index is the minute itself.
         t.click({t.clock.minute_points[45].x, t.clock.minute_points[45].y});
         t.click(middle(t.clock.time_text));
       },
       vq_date(2024, 3, 4, 15, 45)},
      {"by night, the top target", vq_date(2024, 3, 4, 21, 10),
       [](Date_picker& t) {
         t.click(middle(t.layout.time_button));
         t.click({t.clock.hour_targets[0].x, t.clock.hour_targets[0].y});
         t.key(VK_RETURN);
       },
       vq_date(2024, 3, 4, 0, 10)},
      {"the half label at 9:30", vq_date(2024, 3, 4, 9, 30),
       [](Date_picker& t) {
         t.click(middle(t.layout.time_button));
         // Switches to the other half of the day and keeps the minute: 9:30 becomes 21:30.
         t.click(middle(t.clock.half_label));
         t.key(VK_RETURN);
       },
       vq_date(2024, 3, 4, 21, 30)},
      {"the wheel at 17:59, one step towards the user", vq_date(2024, 3, 4, 17, 59),
       [](Date_picker& t) {
         t.click(middle(t.layout.time_button));
         // The wheel moves the hour alone, so 17:59 becomes 18:59.
         t.wheel(-WHEEL_DELTA);
         t.key(VK_RETURN);
       },
       vq_date(2024, 3, 4, 18, 59)},
      {"keys other than Enter do nothing on the clock", vq_date(2024, 3, 4, 8, 30),
       [](Date_picker& t) {
         t.click(middle(t.layout.time_button));
         t.key(VK_RIGHT);
         t.key(VK_RETURN);
       },
       vq_date(2024, 3, 4, 8, 30)},
      {"the date text goes back to the calendar", vq_date(2024, 3, 4, 8, 30),
       [](Date_picker& t) {
         t.click(middle(t.layout.time_button));
         t.click(middle(t.clock.date_text));
         // Moves the day again, from the 4th to the 5th, which shows that the calendar has the
         // keys back.
         t.key(VK_RIGHT);
         t.key(VK_RETURN);
       },
       vq_date(2024, 3, 5, 8, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because ShowAt may change the caller's date, as it does with a null one.
    vq_date date = c.start;
    c.input(*this);
    show(date);
    EXPECT_EQ(calendar.GetResult(), 0);
    EXPECT_EQ(calendar.GetDate(), c.picked);
    // a date picker starts its next show on the calendar
    EXPECT_FALSE(calendar.IsClockShown());
  }
  ASSERT_NE(calendar.clock(), nullptr);
  EXPECT_FALSE(calendar.clock()->IsNight());  // 8:30, followed on the last show
}

TEST_F(Date_picker, ATimeOnlyPickerOpensOnItsClockEveryTime) {
  // A second picker, so the fixture's helpers, which post to the first one's window, cannot be
  // used here.
  Calendar_ctrl times;
  ASSERT_TRUE(times.Create(owner, Calendar_ctrl::time_only));
  EXPECT_TRUE(times.IsClockShown());
  // The second round shows that ending a show does not take this picker back to a calendar.
  for (int round = 0; round < 2; ++round) {
    vq_date date(2024, 3, 4, 8, 30);
    ::PostMessageA(times.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON,
                   MAKELPARAM(clock.minute_points[10].x, clock.minute_points[10].y));
    ::PostMessageA(times.hwnd(), WM_KEYDOWN, VK_RETURN, 1);
    g_running = &times;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 5000, give_up);
    times.ShowAt({100, 100}, date, 20);
    ::KillTimer(nullptr, timer);
    g_running = nullptr;
    EXPECT_EQ(times.GetDate(), vq_date(2024, 3, 4, 8, 10));
    EXPECT_TRUE(times.IsClockShown());
  }
}

TEST_F(Date_picker, ItGoesBelowItsAnchorOrAboveItNearTheMainWindowsBottom) {
  RECT main{};
  ::GetWindowRect(main_frame->m_hWnd, &main);
  // With the main window's bottom at 620 the anchor is at 520; a picker 230 high would reach 750,
  // so it goes above the 20-pixel anchor, at 520 - 20 - 230 = 270. A point left of the window is
  // moved to 2 pixels inside its edge.
  const struct {
    const char* name;
    POINT at;  // screen
    POINT placed;
  } cases[] = {
      {"room below", {main.left + 30, main.top + 60}, {main.left + 30, main.top + 60}},
      {"near the bottom", {main.left + 30, main.bottom - 100}, {main.left + 30, main.bottom - 100 - 20 - 230}},
      {"left of the window", {main.left - 40, main.top + 60}, {main.left + 2, main.top + 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vq_date date(2024, 3, 4);
    key(VK_ESCAPE);
    g_running = &calendar;
    // Called directly because these points are already in screen coordinates, while the fixture's
    // show converts from the owner's client area.
    calendar.ShowAt(c.at, date, 20);
    g_running = nullptr;
    // A hidden window keeps its position, so it can be measured after the picker has ended.
    RECT r{};
    ::GetWindowRect(popup(), &r);
    EXPECT_EQ(r.left, c.placed.x);
    EXPECT_EQ(r.top, c.placed.y);
    EXPECT_EQ(r.right - r.left, Calendar_ctrl::GetWidth());
    EXPECT_EQ(r.bottom - r.top, Calendar_ctrl::GetHeight());
  }
}

}  // namespace
