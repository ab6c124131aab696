// The drop-down calendar of an entity grid's date cells over the sample's
// activity grid, under Wine with real mouse and key messages: the cell's
// button opens it under the cell, a day clicked is written as one undo step
// at the cell's time of day, the keys move the day, Tab the focus mark and
// the year, Enter accepts, and Escape or a press outside close it writing
// nothing; a press on the weekday names changes nothing. The open calendar
// is kept as a picture. The owner's state colours a component's frame and
// text, and a component tells its own windows from others.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "controls/pickers/win/calendar_view.h"
#include "grids/entity/entity_cells.h"
#include "grids/entity/win/fit_entity_grid.h"
#include "support/message_pump.h"
#include "support/served_services.h"
#include "support/timed_steps.h"
#include "support/window_png.h"

namespace {

using win_test::pump;
using win_test::Steps;
using win_test::with_steps;

std::string artifact(const char* name) {
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  return std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/" + name;
}

BOOL CALLBACK find_container(HWND hwnd, LPARAM out) {
  if (!::IsWindowVisible(hwnd)) return TRUE;
  HWND found = ::FindWindowExA(hwnd, nullptr, calendar_container_class, nullptr);
  if (!found) return TRUE;
  *reinterpret_cast<HWND*>(out) = found;
  return FALSE;
}

// The open calendar's container, null while none shows.
CCalendarViewContainer* open_calendar() {
  HWND found = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), find_container, reinterpret_cast<LPARAM>(&found));
  return found ? dynamic_cast<CCalendarViewContainer*>(CWnd::FromHandlePermanent(found)) : nullptr;
}

// The container point at the middle of day d of the shown month.
POINT day_point(CCalendarViewContainer& calendar, int d) {
  const Part_rect cell = calendar.days().Grid().cell_rect(d);
  POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  ::MapWindowPoints(calendar.days().m_hWnd, calendar.m_hWnd, &p, 1);
  return p;
}

void post_click(HWND window, POINT p) {
  ::PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  ::PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

void post_key(HWND window, WPARAM key) {
  ::PostMessageA(window, WM_KEYDOWN, key, 1);
  ::PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

class Date_drop_down : public dialog_test::Served_services {
protected:
  static constexpr int start_column = 1;  // "Start" of the activity grid

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "dates", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 720,
                               420, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
    ::SetForegroundWindow(h);
    CVQClassicGrid::SetDateDropDown(&run_date_drop_down);
    auto factory = std::make_unique<CEntityItemFactory>(nullptr);
    factory->SetGridTypeItem(store->GetQItem("ActivityGrid"));
    factory->SetDataSourceText("self.Activities");
    factory->SetRootItem(store->GetQItem("Road"));
    grid = std::make_unique<CFitEntityGrid>(std::move(factory));
    ASSERT_TRUE(grid->Create(WS_VISIBLE, RECT{0, 0, 680, 360}, &host, 100));
    grid->Open();
    pump();
    ASSERT_GT(grid->factory().GetRowNumber(), 2);
  }
  void TearDown() override {
    grid.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  vqgrd::CVQGridItem& start_cell(int row) { return *grid->grid().GetItem(start_column, row); }
  vq_date start_of(int row) { return start_cell(row).GetPickerDate(); }
  // Focuses the cell, then presses its drop-down button, as the mouse does.
  void press_button(int row) {
    const Vu_rect r = grid->grid().cell_rect(start_column, row);
    const LPARAM inside = MAKELPARAM(r.left + 4, (r.top + r.bottom) / 2);
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONUP, 0, inside);
    const Vu_rect b = vqgrd::CVQGridItem::button_rect(r);
    const LPARAM at = MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONUP, 0, at);
  }
  void settle() {
    viz_sensor_controller.on_idle();
    pump();
  }

  CWinApp app{"Date_drop_down"};  // the modal loop hands keys to the dialog through it
  CWnd host;
  std::unique_ptr<CFitEntityGrid> grid;
};

TEST_F(Date_drop_down, TheButtonOpensTheCalendarUnderTheCellAndADayClickedIsWritten) {
  const vq_date before = start_of(0);
  ASSERT_FALSE(before.IsNull());
  const int day = before.GetDay() == 10 ? 11 : 10;
  const std::size_t undos = thread->store_state->undo_count();
  RECT cell{}, shown{};
  int marked = 0, days_text_pixels = 0;
  bool header_kept_it_open = false;
  Steps steps;
  steps.steps = {[&] {
                   CCalendarViewContainer* calendar = open_calendar();
                   if (!calendar) return false;
                   ::GetWindowRect(::GetParent(calendar->m_hWnd), &shown);
                   marked = calendar->FocusMark();
                   // a press on the weekday names, then on the frame: nothing changes
                   POINT names{20, 3};
                   ::MapWindowPoints(calendar->days().m_hWnd, calendar->m_hWnd, &names, 1);
                   post_click(calendar->m_hWnd, names);
                   post_click(calendar->m_hWnd, POINT{1, 1});
                   return true;
                 },
                 [&] {
                   CCalendarViewContainer* calendar = open_calendar();
                   if (!calendar) return true;
                   header_kept_it_open = calendar->GetDate() == before;
                   // the open calendar as it shows
                   HWND dialog = ::GetParent(calendar->m_hWnd);
                   ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                   RECT r{};
                   ::GetWindowRect(dialog, &r);
                   HDC screen = ::GetWindowDC(dialog);
                   HDC memory = ::CreateCompatibleDC(screen);
                   HBITMAP bitmap = ::CreateCompatibleBitmap(screen, r.right - r.left, r.bottom - r.top);
                   HGDIOBJ old = ::SelectObject(memory, bitmap);
                   ::BitBlt(memory, 0, 0, r.right - r.left, r.bottom - r.top, screen, 0, 0, SRCCOPY);
                   EXPECT_TRUE(png_test::save_png(memory, r.right - r.left, r.bottom - r.top,
                                                  artifact("date-drop-down.png")));
                   // the days view's numbers are drawn: pixels of the window text colour
                   RECT days{};
                   ::GetWindowRect(calendar->days().m_hWnd, &days);
                   for (int y = days.top - r.top; y < days.bottom - r.top; ++y)
                     for (int x = days.left - r.left; x < days.right - r.left; ++x)
                       if (::GetPixel(memory, x, y) == ::GetSysColor(COLOR_WINDOWTEXT)) ++days_text_pixels;
                   ::SelectObject(memory, old);
                   ::DeleteObject(bitmap);
                   ::DeleteDC(memory);
                   ::ReleaseDC(dialog, screen);
                   post_click(calendar->m_hWnd, day_point(*calendar, day));
                   return true;
                 }};
  with_steps(steps, [&] {
    press_button(0);
    return true;
  });
  ASSERT_TRUE(steps.done()) << "the calendar did not open";
  EXPECT_EQ(open_calendar(), nullptr);
  EXPECT_TRUE(header_kept_it_open);
  EXPECT_EQ(marked, calendar_view::days_bit) << "the days hold the focus mark";
  EXPECT_GT(days_text_pixels, 20);
  // under the cell, right edges lined up
  const Vu_rect r = grid->grid().cell_rect(start_column, 0);
  cell = {r.left, r.top, r.right, r.bottom};
  ::MapWindowPoints(grid->m_hWnd, nullptr, reinterpret_cast<POINT*>(&cell), 2);
  EXPECT_EQ(shown.right, cell.right);
  EXPECT_EQ(shown.top, cell.bottom);
  settle();
  const vq_date after = start_of(0);
  EXPECT_EQ(after, vq_date(before.GetYear(), before.GetMonth(), day, before.GetHour(), before.GetMinute()));
  EXPECT_EQ(thread->store_state->undo_count(), undos + 1);
  thread->undo();
  settle();
  EXPECT_EQ(start_of(0), before);
}

TEST_F(Date_drop_down, KeysMoveTheDayAndTheYearAndEnterAcceptsIt) {
  const vq_date before = start_of(1);
  ASSERT_FALSE(before.IsNull());
  std::uint16_t mark_after_tab = 0;
  Steps steps;
  steps.steps = {[&] {
                   CCalendarViewContainer* calendar = open_calendar();
                   if (!calendar) return false;
                   post_key(calendar->m_hWnd, VK_RIGHT);  // + 1 day
                   post_key(calendar->m_hWnd, VK_DOWN);   // + 7 days
                   post_key(calendar->m_hWnd, VK_TAB);    // the mark to the year
                   return true;
                 },
                 [&] {
                   CCalendarViewContainer* calendar = open_calendar();
                   if (!calendar) return true;
                   mark_after_tab = calendar->FocusMark();
                   post_key(calendar->m_hWnd, VK_UP);     // nothing on the year
                   post_key(calendar->m_hWnd, VK_RIGHT);  // + 1 year
                   post_key(calendar->m_hWnd, VK_RETURN);
                   return true;
                 }};
  // F4 on the focused cell opens it
  const Vu_rect r = grid->grid().cell_rect(start_column, 1);
  const LPARAM inside = MAKELPARAM(r.left + 4, (r.top + r.bottom) / 2);
  ::SendMessageA(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, inside);
  ::SendMessageA(grid->m_hWnd, WM_LBUTTONUP, 0, inside);
  with_steps(steps, [&] { return ::SendMessageA(grid->m_hWnd, WM_KEYDOWN, VK_F4, 1); });
  ASSERT_TRUE(steps.done()) << "the calendar did not open";
  EXPECT_EQ(mark_after_tab, calendar_view::year_bit);
  settle();
  vq_date want = before;
  want.AddDay(8);
  want.AddYear(1);
  EXPECT_EQ(start_of(1), want);
}

TEST_F(Date_drop_down, EscapeAndAPressOutsideCloseItWritingNothing) {
  const vq_date before = start_of(2);
  const struct {
    const char* name;
    bool escape;  // else a press outside the calendar
  } cases[] = {{"Escape", true}, {"a press outside", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t undos = thread->store_state->undo_count();
    Steps steps;
    steps.steps = {[&] {
      CCalendarViewContainer* calendar = open_calendar();
      if (!calendar) return false;
      post_key(calendar->m_hWnd, VK_RIGHT);
      if (c.escape)
        post_key(calendar->m_hWnd, VK_ESCAPE);
      else
        post_click(calendar->m_hWnd, POINT{-30, -30});
      return true;
    }};
    with_steps(steps, [&] {
      press_button(2);
      return true;
    });
    ASSERT_TRUE(steps.done()) << "the calendar did not open";
    EXPECT_EQ(open_calendar(), nullptr);
    settle();
    EXPECT_EQ(start_of(2), before);
    EXPECT_EQ(thread->store_state->undo_count(), undos);
  }
}

// A component inside another, with the bit that stands for it.
class Owned_component : public CCalendarComponent {
public:
  Owned_component(CCalendarComponent* owner, std::uint16_t bit) {
    m_pOwner = owner;
    m_nOwnEnableBit = bit;
  }
};

// An owner whose state record the test sets.
class State_owner : public CCalendarComponent {
public:
  Calendar_owner_state state;
  const Calendar_owner_state* GetOwnerState() const override { return &state; }
};

// The frame and text colours follow the owner's record: without an owner or
// with an inactive one light grey and black text; with an active one the
// highlight colours while the component is enabled, else the active border
// and window text. The calendar's views read the container's record.
TEST(Component_owner, TheOwnersStateColoursTheFrameAndTheText) {
  State_owner owner;
  Owned_component alone(nullptr, 1), inside(&owner, 1);
  HDC dc = ::CreateCompatibleDC(nullptr);
  ASSERT_TRUE(dc);
  struct Case {
    const char* what;
    CCalendarComponent* component;
    bool active;
    bool enabled;
    COLORREF frame;
    COLORREF text;
    COLORREF background;  // CLR_INVALID: left as it was
  };
  const COLORREF grey = RGB(200, 200, 200), black = RGB(0, 0, 0);
  const Case cases[] = {
      {"no owner", &alone, true, true, grey, black, CLR_INVALID},
      {"an inactive owner", &inside, false, true, grey, black, CLR_INVALID},
      {"an active owner, enabled", &inside, true, true, ::GetSysColor(COLOR_HIGHLIGHT),
       ::GetSysColor(COLOR_HIGHLIGHTTEXT), ::GetSysColor(COLOR_HIGHLIGHT)},
      {"an active owner, not enabled", &inside, true, false, ::GetSysColor(COLOR_ACTIVEBORDER),
       ::GetSysColor(COLOR_WINDOWTEXT), CLR_INVALID},
  };
  const COLORREF untouched = RGB(1, 2, 3);
  for (const Case& c : cases) {
    owner.state.active = c.active;
    c.component->SetPartEnabled(1, c.enabled);
    EXPECT_EQ(c.component->GetOwnerState(), c.component == &alone ? nullptr : &owner.state) << c.what;
    EXPECT_EQ(c.component->GetFrameColor(), c.frame) << c.what;
    ::SetTextColor(dc, untouched);
    ::SetBkColor(dc, untouched);
    c.component->SetTextColors(dc);
    EXPECT_EQ(::GetTextColor(dc), c.text) << c.what;
    EXPECT_EQ(::GetBkColor(dc), c.background == CLR_INVALID ? untouched : c.background) << c.what;
  }
  ::DeleteDC(dc);

  CCalendarViewContainer calendar;
  const Calendar_owner_state* record = calendar.GetOwnerState();
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->active);
  EXPECT_EQ(calendar.month().GetOwnerState(), record) << "a view reads its container's record";
  EXPECT_EQ(calendar.days().GetOwnerState(), record);
  EXPECT_EQ(calendar.days().GetFrameColor(), ::GetSysColor(COLOR_ACTIVEBORDER)) << "the days view's own";
  calendar.year().SetPartEnabled(calendar.year().OwnBit(), true);
  EXPECT_EQ(calendar.year().GetFrameColor(), ::GetSysColor(COLOR_HIGHLIGHT)) << "the year holding the focus mark";
}

// A component's own window and the windows inside it are its own; a null
// handle, its parent and a sibling are not; a screen point is over it only
// where one of its own windows is under the point.
TEST(Component_owner, AComponentTellsItsOwnWindowsFromOthers) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "host",
                            WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{40, 40, 340, 240}, nullptr, 0));
  Owned_component component(nullptr, 1);
  ASSERT_TRUE(component.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "", WS_CHILD | WS_VISIBLE,
                                 RECT{10, 10, 110, 60}, &host, 1));
  HWND inner = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, component.m_hWnd, nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
  HWND sibling = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 150, 10, 40, 40, host.m_hWnd, nullptr,
                                   ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(inner && sibling);
  struct Case {
    const char* what;
    HWND window;
    bool own;
  };
  const Case windows[] = {{"null", nullptr, false},
                          {"its window", component.m_hWnd, true},
                          {"a window inside it", inner, true},
                          {"its parent", host.m_hWnd, false},
                          {"a sibling", sibling, false}};
  for (const Case& c : windows) EXPECT_EQ(component.IsOwnOrChildWindow(c.window), c.own) << c.what;
  struct Point_case {
    const char* what;
    POINT screen;
    bool over;
  };
  const Point_case points[] = {{"over its body", {40 + 10 + 60, 40 + 10 + 30}, true},
                               {"over the window inside it", {40 + 10 + 8, 40 + 10 + 8}, true},
                               {"over the sibling", {40 + 160, 40 + 20}, false},
                               {"over the parent only", {40 + 250, 40 + 150}, false}};
  for (const Point_case& c : points) EXPECT_EQ(component.IsPointOverWindow(c.screen), c.over) << c.what;
  ::DestroyWindow(sibling);
  component.DestroyWindow();
  host.DestroyWindow();
}

}  // namespace
