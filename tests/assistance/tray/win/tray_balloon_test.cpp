// The informer's tray balloon over real windows: the animator thread makes,
// places, paints and hides it, the icon's callback toggles it, and the thread
// ends with it open.
#include <windows.h>

#include <shellapi.h>

#include "assistance/centre/user_assistance_center.h"
#include "assistance/tray/win/animator_windows.h"
#include "assistance/tray/win/tray_balloon_frame.h"
#include "assistance/tray/win/tray_icon_position.h"
#include "assistance/user_informer.h"
#include "platform/kernel/transactions/store_services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using namespace User_assistance;

namespace {

struct Icon_call {
  DWORD command;
  NOTIFYICONDATAA data;
};

struct Icon_calls {
  std::mutex lock;
  std::vector<Icon_call> calls;
  void take(DWORD command, const NOTIFYICONDATAA& data) {
    std::lock_guard g(lock);
    calls.push_back({command, data});
  }
  std::vector<Icon_call> taken() {
    std::lock_guard g(lock);
    return calls;
  }
  std::size_t count(DWORD command) {
    std::size_t n = 0;
    for (const Icon_call& c : taken()) n += c.command == command;
    return n;
  }
};

template <class Done>
bool wait_until(Done done, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

struct Frame_search {
  HWND found = nullptr;
};

// The title as the system keeps it: no message to a thread that may be waiting off its window loop.
BOOL CALLBACK find_own_frame(HWND w, LPARAM lp) {
  wchar_t title[64] = {};
  ::InternalGetWindowText(w, title, 64);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  if (pid == ::GetCurrentProcessId() && std::wstring(title) == L"TrayMessageFrame") {
    reinterpret_cast<Frame_search*>(lp)->found = w;
    return FALSE;
  }
  return TRUE;
}

// The balloon of this process, null when there is none.
HWND balloon() {
  Frame_search s;
  ::EnumWindows(find_own_frame, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

bool visible() {
  HWND w = balloon();
  return w && ::IsWindowVisible(w);
}

RECT window_rect(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return r;
}

// The balloon's client painted into a 32-bit bitmap; pixels as 0xRRGGBB.
class Printed {
public:
  explicit Printed(HWND w) {
    const RECT r = window_rect(w);
    m_w = r.right - r.left;
    m_h = r.bottom - r.top;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = m_w;
    bi.bmiHeader.biHeight = -m_h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    m_dc = ::CreateCompatibleDC(nullptr);
    m_bitmap = ::CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
    m_old = ::SelectObject(m_dc, m_bitmap);
    ::SendMessageA(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(m_dc), PRF_CLIENT);
    ::GdiFlush();
  }
  ~Printed() {
    ::SelectObject(m_dc, m_old);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_dc);
  }
  [[nodiscard]] int height() const { return m_h; }
  [[nodiscard]] std::uint32_t at(int x, int y) const { return m_bits[y * m_w + x] & 0xFFFFFF; }

private:
  int m_w = 0, m_h = 0;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  std::uint32_t* m_bits = nullptr;
};

int red(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xff); }
int green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xff); }
int blue(std::uint32_t c) { return static_cast<int>(c & 0xff); }

class Balloon : public ::testing::Test {
protected:
  void SetUp() override {
    set_balloon_shell_call([this](DWORD command, NOTIFYICONDATAA* data) {
      icons.take(command, *data);
      return TRUE;
    });
    User_assistance_center& centre = assistance_center();
    centre.set_window_poster(
        [](void* window, unsigned message) { ::PostMessageA(static_cast<HWND>(window), message, 0, 0); });
    centre.set_informer([this](const std::string& text) { failures.push_back(text); });
    centre.set_animator_work(make_animator_windows);
  }
  void TearDown() override {
    User_assistance_center& centre = assistance_center();
    EXPECT_TRUE(centre.stop_threads(5s));
    centre.set_animator_work({});
    centre.set_informer({});
    set_balloon_shell_call({});
    EXPECT_TRUE(failures.empty());
  }

  void add(std::string title, std::string text, std::string action, long seconds = 0, long hue = -1) {
    ASSERT_TRUE(informer.add_tray_notification(title, text, action, -1, seconds, hue));
  }

  Icon_calls icons;
  std::vector<std::string> failures;
};

}  // namespace

TEST_F(Balloon, AddShowsTheBalloonWhereTheLocatorPointsWithTheIconAdded) {
  add("Build", "finished", "act");
  ASSERT_TRUE(wait_until(visible));
  const HWND frame = balloon();
  EXPECT_EQ(::GetWindowLongPtrA(frame, GWL_STYLE) & (WS_POPUP | WS_BORDER), WS_POPUP | WS_BORDER);
  const LONG_PTR ex = ::GetWindowLongPtrA(frame, GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_TRUE(::GetClassLongPtrA(frame, GCL_STYLE) & CS_DROPSHADOW);

  ASSERT_TRUE(wait_until([&] { return icons.count(NIM_ADD) == 1 && icons.count(NIM_MODIFY) >= 1; }));
  const std::vector<Icon_call> calls = icons.taken();
  const NOTIFYICONDATAA& added = calls[0].data;
  EXPECT_EQ(calls[0].command, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(added.hWnd, frame);
  EXPECT_EQ(added.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_EQ(added.uCallbackMessage, 0x8064u);
  EXPECT_STREQ(added.szTip, "Build\nfinished");
  EXPECT_EQ(calls[1].command, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_EQ(calls[1].data.uFlags, static_cast<UINT>(NIF_ICON));

  // The tail's tip, 235 pixels in, sits on the locator's point.
  CTrayIconPosition locator;
  locator.set(frame, static_cast<long>(added.uID));
  POINT at{0, 0};
  ASSERT_GE(locator.locate(at), 0);
  const RECT r = window_rect(frame);
  EXPECT_EQ(r.left, at.x - 235);
  EXPECT_EQ(r.right - r.left, 250);
  EXPECT_EQ(r.bottom, at.y);
  EXPECT_GT(r.bottom - r.top, 40);

  // The window's region is the balloon: the tail's tip in, the corner beside the tail out.
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(frame, region), ERROR);
  const int h = r.bottom - r.top;
  EXPECT_TRUE(::PtInRegion(region, 234, h - 3));
  EXPECT_FALSE(::PtInRegion(region, 5, h - 5));
  EXPECT_TRUE(::PtInRegion(region, 125, h / 2 - 10));
  ::DeleteObject(region);
}

TEST_F(Balloon, PaintsAGradientTintedByTheNotificationsHue) {
  struct Case {
    long hue;
    int dominant;  // -1 grey, 0 red, 2 blue
  } cases[] = {{-1, -1}, {0, 0}, {170, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hue);
    ASSERT_TRUE(informer.remove_all_tray_notifications());
    ASSERT_TRUE(wait_until([] { return !visible(); }));
    add("Hue", "a tinted notification", "", 0, c.hue);
    ASSERT_TRUE(wait_until(visible));
    ASSERT_TRUE(wait_until([] { return window_rect(balloon()).right - window_rect(balloon()).left == 250; }));
    const Printed printed(balloon());
    // Right of the texts, below the close button, above the tail.
    const std::uint32_t top = printed.at(243, 22);
    const std::uint32_t low = printed.at(243, printed.height() - 34);
    EXPECT_GT(red(top) + green(top) + blue(top), red(low) + green(low) + blue(low));
    const int ch[3] = {red(low), green(low), blue(low)};
    if (c.dominant < 0) {
      EXPECT_LE(std::abs(ch[0] - ch[1]), 2);
      EXPECT_LE(std::abs(ch[1] - ch[2]), 2);
    } else {
      for (int k = 0; k < 3; ++k) {
        if (k != c.dominant) {
          EXPECT_GT(ch[c.dominant], ch[k] + 5) << k;
        }
      }
    }
    // The outline's outer pen, one pixel in on the left edge.
    EXPECT_EQ(printed.at(1, printed.height() / 3), 0xE2E2E2u);
  }
}

TEST_F(Balloon, TheNotificationUnderThePointerIsHighlightedWhenItHasAnAction) {
  struct Case {
    const char* action;
    bool highlighted;
  } cases[] = {{"act", true}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ASSERT_TRUE(informer.remove_all_tray_notifications());
    ASSERT_TRUE(wait_until([] { return !visible(); }));
    add("Pointed", "at by the mouse", c.action);
    ASSERT_TRUE(wait_until(visible));
    const HWND frame = balloon();
    // Left of the texts, right of the icon, inside the highlight's box.
    const std::uint32_t before = Printed(frame).at(21, 30);
    ::SendMessageA(frame, WM_MOUSEMOVE, 0, MAKELPARAM(30, 16));
    const std::uint32_t after = Printed(frame).at(21, 30);
    if (c.highlighted) {
      EXPECT_LT(red(before), 253);
      EXPECT_GE(red(after), 253);
      EXPECT_LT(blue(after), red(after));
    } else {
      EXPECT_EQ(after, before);
    }
    // Off the notification the highlight goes again.
    ::SendMessageA(frame, WM_MOUSEMOVE, 0, MAKELPARAM(200, 5));
    EXPECT_EQ(Printed(frame).at(21, 30), before);
  }
}

TEST_F(Balloon, CloseButtonHidesAndAClickOnANotificationWithAnActionRemovesIt) {
  add("Quiet", "no action", "");
  ASSERT_TRUE(wait_until(visible));
  const HWND frame = balloon();
  // Close button: hidden, the listed notification keeps the icon.
  ::PostMessageA(frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(238, 10));
  ASSERT_TRUE(wait_until([] { return !visible(); }));
  EXPECT_EQ(icons.count(NIM_DELETE), 0u);

  // Without an action a click on it does nothing.
  ASSERT_TRUE(informer.show_tray_notifications(0));
  ASSERT_TRUE(wait_until(visible));
  ::PostMessageA(frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 16));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(visible());

  // The newest, on top, has an action: clicked, it goes; the other stays listed.
  add("Loud", "with an action", "act");
  ASSERT_TRUE(wait_until([&] { return icons.count(NIM_MODIFY) >= 4; }));
  ::PostMessageA(frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 16));
  ASSERT_TRUE(wait_until([] { return !visible(); }));
  EXPECT_EQ(icons.count(NIM_DELETE), 0u);

  // Removing all deletes the icon; the last one, clicked, takes the new icon with it.
  ASSERT_TRUE(informer.remove_all_tray_notifications());
  ASSERT_TRUE(wait_until([&] { return icons.count(NIM_DELETE) == 1; }));
  add("Last", "clicked away", "act");
  ASSERT_TRUE(wait_until([&] { return visible() && icons.count(NIM_ADD) == 2; }));
  ::PostMessageA(frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 16));
  ASSERT_TRUE(wait_until([] { return !visible(); }));
  ASSERT_TRUE(wait_until([&] { return icons.count(NIM_DELETE) == 2; }));
}

TEST_F(Balloon, DisplayTimeHidesTheBalloon) {
  add("Timed", "one second", "", 1);
  ASSERT_TRUE(wait_until(visible));
  const auto shown = std::chrono::steady_clock::now();
  ASSERT_TRUE(wait_until([] { return !visible(); }, 4000ms));
  EXPECT_GE(std::chrono::steady_clock::now() - shown, 700ms);
  // Still listed: the icon stays and a show brings it back.
  EXPECT_EQ(icons.count(NIM_DELETE), 0u);
  ASSERT_TRUE(informer.show_tray_notifications(0));
  EXPECT_TRUE(wait_until(visible));
}

TEST_F(Balloon, IconClicksToggleTheBalloonAndTheWakeUpDoesNot) {
  add("Toggle", "by the icon", "");
  ASSERT_TRUE(wait_until(visible));
  const HWND frame = balloon();
  const UINT id = icons.taken().front().data.uID;
  // The animator's wake-up, the same message without a mouse message, changes nothing.
  ::PostMessageA(frame, tray_balloon_callback, id, 0);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(visible());
  ::PostMessageA(frame, tray_balloon_callback, id, WM_LBUTTONDOWN);
  ASSERT_TRUE(wait_until([] { return !visible(); }));
  ::PostMessageA(frame, tray_balloon_callback, id, WM_LBUTTONDOWN);
  EXPECT_TRUE(wait_until(visible));
}

TEST_F(Balloon, ClearMessagesEmptiesHidesAndDeletesTheIcon) {
  for (const bool enabled : {false, true}) {
    HMENU menu = make_balloon_menu(enabled);
    char text[64] = {};
    ::GetMenuStringA(menu, tray_balloon_clear_command, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Clear messages");
    EXPECT_EQ((::GetMenuState(menu, tray_balloon_clear_command, MF_BYCOMMAND) & MF_DISABLED) != 0, !enabled);
    ::DestroyMenu(menu);
  }
  add("One", "1", "");
  add("Two", "2", "");
  ASSERT_TRUE(wait_until(visible));
  ::PostMessageA(balloon(), WM_COMMAND, tray_balloon_clear_command, 0);
  ASSERT_TRUE(wait_until([] { return !visible(); }));
  ASSERT_TRUE(wait_until([&] { return icons.count(NIM_DELETE) == 1; }));
  // Nothing left to show: a show adds no icon.
  ASSERT_TRUE(informer.show_tray_notifications(0));
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(visible());
  EXPECT_EQ(icons.count(NIM_ADD), 1u);
}

TEST_F(Balloon, TheThreadEndsWithTheBalloonOpenAndTakesItAndTheIcon) {
  add("Open", "while closing", "");
  ASSERT_TRUE(wait_until(visible));
  const HWND frame = balloon();
  // The close wakes receiver 3 at the balloon, which is in its window loop.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(assistance_center().stop_threads(5s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);
  EXPECT_FALSE(::IsWindow(frame));
  const std::vector<Icon_call> calls = icons.taken();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().command, static_cast<DWORD>(NIM_DELETE));
}

TEST_F(Balloon, AResetReachesTheAnimatorInItsWindowLoop) {
  add("Open", "while a project closes", "");
  ASSERT_TRUE(wait_until(visible));
  // A project closes while the program runs: the animator answers the reset and keeps its balloon.
  kernel::store_services.request_stop_all();
  kernel::store_services.request_services_reset();
  assistance_center().request_services_reset();
  EXPECT_TRUE(kernel::store_services.wait_until_responded(2s));
  EXPECT_TRUE(visible());
  EXPECT_TRUE(assistance_center().has_animator_thread());
}

TEST(Animator_window_stack, SixteenAtMostTheNewestIsWhereTheWakeUpGoes) {
  Asr_mailbox queue;
  std::vector<void*> wake_windows;
  Animator_windows animator(queue, [&](void* w) { wake_windows.push_back(w); });
  std::vector<std::unique_ptr<CWnd>> windows;
  for (int i = 0; i < 17; ++i) {
    windows.push_back(std::make_unique<CWnd>());
    windows.back()->m_hWnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1000 + i));
  }
  for (int i = 0; i < 16; ++i) EXPECT_EQ(animator.open_window(*windows[i]), i + 1);
  // A 17th is refused and the main window stays.
  EXPECT_EQ(animator.open_window(*windows[16]), -1);
  EXPECT_EQ(animator.main_window(), windows[15].get());
  EXPECT_EQ(wake_windows.back(), windows[15]->m_hWnd);
  // Opened again, a stacked window is not pushed twice.
  EXPECT_EQ(animator.open_window(*windows[3]), 16);
  // Closing one in the middle moves the ones above it down.
  EXPECT_EQ(animator.close_window(*windows[3]), 15);
  EXPECT_EQ(animator.window_index(*windows[4]), 3);
  EXPECT_FALSE(animator.has_window(*windows[3]));
  EXPECT_EQ(animator.close_window(*windows[15]), 14);
  EXPECT_EQ(animator.main_window(), windows[14].get());
  EXPECT_EQ(wake_windows.back(), windows[14]->m_hWnd);
  for (int i = 0; i < 15; ++i) animator.close_window(*windows[i]);
  EXPECT_EQ(animator.main_window(), nullptr);
  EXPECT_EQ(wake_windows.back(), nullptr);
  for (auto& w : windows) w->m_hWnd = nullptr;
}
