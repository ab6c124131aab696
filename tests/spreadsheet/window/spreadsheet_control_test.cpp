#include <gtest/gtest.h>

#include <windows.h>

#include "spreadsheet/window/spreadsheet_control.h"

namespace {

struct Parent {
  HWND hwnd = ::CreateWindowExA(0, "STATIC", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ~Parent() {
    if (hwnd) ::DestroyWindow(hwnd);
  }
};

std::unique_ptr<Spreadsheet_control> make_control(Parent& parent, int width, int height) {
  auto control = std::make_unique<Spreadsheet_control>();
  const RECT rc{0, 0, width, height};
  if (!control->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, rc,
                       CWnd::FromHandle(parent.hwnd), 100))
    return nullptr;
  return control;
}

void paint_now(HWND hwnd) {
  ::InvalidateRect(hwnd, nullptr, FALSE);
  ::UpdateWindow(hwnd);
}

TEST(SpreadsheetControl, ClassNeverErasesAndAsksForAllKeys) {
  ASSERT_TRUE(Spreadsheet_control::register_window_class());
  WNDCLASSA wc{};
  ASSERT_TRUE(::GetClassInfoA(nullptr, Spreadsheet_control::window_class, &wc));
  EXPECT_EQ(wc.style & (CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW), static_cast<UINT>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
  Parent parent;
  ASSERT_NE(parent.hwnd, nullptr);
  auto control = make_control(parent, 300, 200);
  ASSERT_NE(control, nullptr);
  EXPECT_NE(::GetWindowLongA(control->m_hWnd, GWL_EXSTYLE) & WS_EX_COMPOSITED, 0);
  EXPECT_EQ(::SendMessageA(control->m_hWnd, WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ(::SendMessageA(control->m_hWnd, WM_GETDLGCODE, 0, 0), Spreadsheet_control::dialog_code);
}

TEST(SpreadsheetControl, BackBufferIsMadeByThePaintAfterAResize) {
  Parent parent;
  auto control = make_control(parent, 300, 200);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->back_buffer(), nullptr);
  paint_now(control->m_hWnd);
  ASSERT_GE(control->paints(), 1);
  ASSERT_TRUE(control->back_buffer_valid());
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  EXPECT_EQ(control->back_buffer_size().cx, client.right);
  EXPECT_EQ(control->back_buffer_size().cy, client.bottom);

  ::MoveWindow(control->m_hWnd, 0, 0, 500, 300, FALSE);
  EXPECT_FALSE(control->back_buffer_valid());  // WM_SIZE only marks it
  EXPECT_EQ(control->frame().view_rect().width(), [&] { RECT r{}; ::GetClientRect(control->m_hWnd, &r); return r.right; }());
  paint_now(control->m_hWnd);
  ASSERT_TRUE(control->back_buffer_valid());
  ::GetClientRect(control->m_hWnd, &client);
  EXPECT_EQ(control->back_buffer_size().cx, client.right);
  EXPECT_EQ(control->back_buffer_size().cy, client.bottom);
  // an empty table paints white
  EXPECT_EQ(::GetPixel(control->back_buffer(), 5, 5), RGB(255, 255, 255));
}

TEST(SpreadsheetControl, QueuedCommandsForAControlThatWentAwayAreDropped) {
  Parent parent;
  auto control = make_control(parent, 300, 200);
  ASSERT_NE(control, nullptr);
  post_update_command(control.get(), update_command_kind::repaint_now);
  ASSERT_EQ(thread_update_queue().pending().size(), 1u);
  control.reset();
  EXPECT_TRUE(thread_update_queue().pending().empty());
  EXPECT_EQ(thread_update_queue().deliver_pending(), 0u);
}

TEST(SpreadsheetControl, KeysAndWheelOnAnEmptyTableChangeNothing) {
  Parent parent;
  auto control = make_control(parent, 300, 200);
  ASSERT_NE(control, nullptr);
  ::SendMessageA(control->m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
  ::SendMessageA(control->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  ::SendMessageA(control->m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(control->frame().table().top_row(), 0);
  ::SendMessageA(control->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
  EXPECT_EQ(control->frame().zoom(), 110);
}

}  // namespace
