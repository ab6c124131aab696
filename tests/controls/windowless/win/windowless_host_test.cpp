/*
 * Drives the windowless controls through a real top-level window, so Win32 messages, painting and
 * mouse capture are exercised along with the controls. Messages sent with SendMessageA reach
 * host_proc, which finds the fixture through the window's user data and offers each message to the
 * host before handling it itself. Clicks come back as WM_COMMAND and are collected in the
 * fixture's command list, which the test compares. The user data must be set before a message can
 * reach the host.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "controls/windowless/win/windowless_host.h"

namespace {

struct Fixture {
  Windowless_host host;
  std::vector<int> commands;
};

LRESULT CALLBACK host_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Null for messages sent while CreateWindowExA is still running, since SetUp stores the pointer
  // afterwards; those go to DefWindowProcA.
  auto* f = reinterpret_cast<Fixture*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (f) {
    LRESULT result = 0;
    if (f->host.on_message(msg, wp, lp, result)) return result;
    // A zero lp means no control window sent the command, as a real button would pass its handle
    // there.
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED && lp == 0) {
      f->commands.push_back(LOWORD(wp));
      return 0;
    }
    if (msg == WM_PAINT) {
      PAINTSTRUCT ps;
      // BeginPaint validates the update region; without it Windows would keep sending WM_PAINT.
      HDC dc = ::BeginPaint(hwnd, &ps);
      f->host.paint(dc);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}

class WindowlessHost : public ::testing::Test {
protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = host_proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "WindowlessHostTest";
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    ::RegisterClassA(&wc);
    window = ::CreateWindowExA(0, "WindowlessHostTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                               wc.hInstance, nullptr);
    // A fatal failure here makes gtest skip the test body, so no test runs on a null window.
    ASSERT_NE(window, nullptr);
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&f));
    f.host.attach(window);
  }
  void TearDown() override { ::DestroyWindow(window); }

  LRESULT mouse(UINT msg, int x, int y) {
    return ::SendMessageA(window, msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
  }
  COLORREF pixel_after_paint(int x, int y) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC screen = ::GetDC(window);
    HDC mem = ::CreateCompatibleDC(screen);
    // Made from the window's DC because a new memory DC holds a monochrome bitmap, which would
    // lose the colours GetPixel reads.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 400, 300);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    RECT all{0, 0, 400, 300};
    ::FillRect(mem, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    f.host.paint(mem);
    const COLORREF c = ::GetPixel(mem, x, y);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(window, screen);
    return c;
  }

  Fixture f;
  HWND window = nullptr;
};

}  // namespace

TEST_F(WindowlessHost, MouseMessagesClickButtonsAndDragTheSplitter) {
  auto& ok = f.host.set().add(
      std::make_unique<vcButton>(1001, "OK", Vc_rect{10, 10, 90, 34}, vc_flag::style_flat | vc_flag::visible));
  auto& toggle = f.host.set().add(
      std::make_unique<vcPushButton>(1002, "T", Vc_rect{100, 10, 180, 34}, vc_flag::style_light | vc_flag::visible));
  auto& bar = f.host.set().add(
      std::make_unique<vcSplitter>(f.host, 35, Vc_rect{0, 150, 400, 155}, vc_flag::visible));
  bar.SetLimits(60, 60);
  HWND child = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 165, 400, 100, window, nullptr,
                                 nullptr, nullptr);

  // The hot look paints the face solid in the highlighted colour.
  EXPECT_NE(pixel_after_paint(13, 31), static_cast<COLORREF>(0xB9DAD6));
  mouse(WM_MOUSEMOVE, 20, 20);
  EXPECT_TRUE(ok.IsHighlighted());
  EXPECT_EQ(pixel_after_paint(13, 31), static_cast<COLORREF>(0xB9DAD6));

  mouse(WM_LBUTTONDOWN, 20, 20);
  EXPECT_TRUE(ok.IsActive());
  EXPECT_TRUE(f.commands.empty());
  mouse(WM_LBUTTONUP, 20, 20);
  EXPECT_EQ(f.commands, std::vector<int>{1001});
  EXPECT_FALSE(ok.IsActive());

  // Pressed, then left: the release runs nothing.
  mouse(WM_LBUTTONDOWN, 20, 20);
  // Moving off the button drops the press, so the command count stays at 1.
  mouse(WM_MOUSEMOVE, 250, 100);
  mouse(WM_LBUTTONUP, 250, 100);
  EXPECT_EQ(f.commands.size(), 1u);

  mouse(WM_MOUSEMOVE, 120, 20);
  mouse(WM_LBUTTONDOWN, 120, 20);
  mouse(WM_LBUTTONUP, 120, 20);
  EXPECT_TRUE(toggle.IsActive());
  EXPECT_EQ(f.commands.back(), 1002);

  // The drag captures the mouse, stops at the limit and takes the child window along.
  mouse(WM_MOUSEMOVE, 200, 152);
  // The press lands 2 pixels below the bar's top of 150, and the drag keeps that offset: pointer
  // 200 gives top 198.
  mouse(WM_LBUTTONDOWN, 200, 152);
  EXPECT_EQ(::GetCapture(), window);
  for (int y = 150; y <= 200; y += 10) mouse(WM_MOUSEMOVE, 200, y);
  EXPECT_EQ(bar.GetRect().top, 198);
  RECT cr{};
  ::GetWindowRect(child, &cr);
  ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&cr), 2);
  EXPECT_EQ(cr.top, bar.GetRect().bottom + vcSplitter::gap);
  // Only the child's top edge moves; its bottom stays at 165 + 100.
  EXPECT_EQ(cr.bottom, 265);
  mouse(WM_MOUSEMOVE, 200, 290);
  // The pointer is held at 300 - 60 = 240, so the top stops at 238.
  EXPECT_EQ(bar.GetRect().top, 300 - 60 - 2);
  mouse(WM_LBUTTONUP, 200, 290);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(f.commands.size(), 2u);
}
