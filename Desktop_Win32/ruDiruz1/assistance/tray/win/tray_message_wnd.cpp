#include <windows.h>

#include "assistance/tray/win/tray_message_wnd.h"

#include <ctime>

#include "assistance/tray/win/system_tray_notifier.h"
#include "assistance/tray/win/tray_paint.h"
#include "platform/vudure/ui_settings.h"
#include "platform/zoZE010/default_charset.h"

namespace {

// Registered once, before the program's own code runs.
const bool g_class_registered = [] {
  WNDCLASSA wc{};
  wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(15);
  wc.lpszClassName = tray_message_wnd_class;
  return ::RegisterClassA(&wc) != 0;
}();

RECT win_rect(const Tray_rect& r) { return {r.left, r.top, r.right, r.bottom}; }

bool fade_wanted() { return (GetUIMode() & ui_mode::flat) != 0; }

}  // namespace

bool tray_message_class_registered() noexcept { return g_class_registered; }

// --- close button ---

BOOL CCloseBtn::CreateButton(CWnd* parent) {
  const RECT none{0, 0, 0, 0};
  return CreateEx(0, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512))), "",
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP, none, parent, tray_close_button_id);
}

void CCloseBtn::Paint(HDC dc) {
  RECT r;
  GetClientRect(&r);
  ::DrawFrameControl(dc, &r, DFC_CAPTION, DFCS_CAPTIONCLOSE | (m_bPressed ? DFCS_PUSHED : 0));
}

LRESULT CCloseBtn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint_tray_window(m_hWnd, [this](HDC dc, const RECT&) { Paint(dc); });
      return 0;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_LBUTTONDOWN:
      m_bPressed = m_bTracking = true;
      ::SetCapture(m_hWnd);
      Invalidate(FALSE);
      return 0;
    case WM_LBUTTONUP: {
      const bool click = m_bTracking && m_bPressed;
      m_bPressed = m_bTracking = false;
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      Invalidate(FALSE);
      HWND parent = ::GetParent(m_hWnd);
      CWnd* owner = parent ? CWnd::FromHandlePermanent(parent) : nullptr;
      if (click && owner && dynamic_cast<CTrayMessageWnd*>(owner))
        ::PostMessageA(parent, tray_close_button_message, 0, 0);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (m_bTracking) {
        RECT r;
        GetClientRect(&r);
        const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const bool inside = ::PtInRect(&r, p) != 0;
        if (inside != m_bPressed) {
          m_bPressed = inside;
          Invalidate(FALSE);
        }
      }
      return 0;
    case WM_CAPTURECHANGED:
      m_bPressed = m_bTracking = false;
      Invalidate(FALSE);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// --- popup ---

CTrayMessageWnd::~CTrayMessageWnd() {
  StopFade();
  if (m_hWnd) DestroyWindow();
  if (m_hFont) ::DeleteObject(m_hFont);
  if (m_hUser32) ::FreeLibrary(m_hUser32);
}

void CTrayMessageWnd::EnsureFont() {
  if (m_hFont) return;
  m_hFont = ::CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, static_cast<BYTE>(vqGetDefaultCharSet()),
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
}

void CTrayMessageWnd::CreateCloseButton() {
  if (m_hWnd && !m_closeBtn.m_hWnd) m_closeBtn.CreateButton(this);
}

BOOL CTrayMessageWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                             CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
  const BOOL made = CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
  if (made) CreateCloseButton();
  return made;
}

bool CTrayMessageWnd::CreatePopup() {
  if (m_hWnd) return true;
  const RECT start{600, 500, 900, 700};
  if (!CreateEx(WS_EX_TOOLWINDOW, tray_message_wnd_class, tray_message_wnd_title, WS_POPUP, start, nullptr, 0))
    return false;
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  CreateCloseButton();
  RecalcLayout();
  if (fade_wanted()) {
    if (!m_hUser32) m_hUser32 = ::LoadLibraryA("user32.dll");
    m_setAlpha = m_hUser32 ? reinterpret_cast<Set_alpha>(
                                 reinterpret_cast<void*>(::GetProcAddress(m_hUser32, "SetLayeredWindowAttributes")))
                           : nullptr;
    if (m_setAlpha) {
      ModifyStyleEx(0, WS_EX_LAYERED);
      m_setAlpha(m_hWnd, 0, 0, LWA_ALPHA);
      m_dAlpha = 0.0;
    }
  }
  return true;
}

BOOL CTrayMessageWnd::DestroyWindow() {
  StopFade();
  return CWnd::DestroyWindow();
}

void CTrayMessageWnd::SetFade(int duration_ms, int target_alpha) {
  m_nFadeDuration = duration_ms;
  if (target_alpha >= 0 && target_alpha <= 255) m_nFadeAlpha = target_alpha;
}

void CTrayMessageWnd::StartAutoHide(std::int32_t seconds) {
  KillTimer(tray_auto_hide_timer);
  if (seconds > 0) SetTimer(tray_auto_hide_timer, static_cast<UINT>(seconds) * 1000u);
}

void CTrayMessageWnd::StopAutoHide() {
  if (m_hWnd) KillTimer(tray_auto_hide_timer);
}

void CTrayMessageWnd::RecalcLayout() {
  if (!m_hWnd) return;
  RECT desktop;
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  EnsureFont();
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, m_hFont);
  Tray_message_list& list = m_owner->messages();
  std::vector<Tray_text_extent> texts;
  for (std::size_t i = 0; i < list.count(); ++i) {
    const CMessageInfo* m = list.at(i);
    RECT r{0, 0, 40, 0};
    ::DrawTextExA(dc, const_cast<char*>(m->text.c_str()), static_cast<int>(m->text.size()), &r,
                  DT_CALCRECT | DT_SINGLELINE, nullptr);
    texts.push_back({r.right - r.left, r.bottom - r.top, m->icon != 0});
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  m_layout = layout_tray_messages(texts, desktop.right - desktop.left, desktop.bottom - desktop.top);
  for (std::size_t i = 0; i < list.count(); ++i) list.at(i)->rect = m_layout.rects[i];
  m_nWidth = m_layout.width;
  m_nHeight = m_layout.height;
  Position();
}

void CTrayMessageWnd::Position() {
  RECT d;
  ::GetWindowRect(::GetDesktopWindow(), &d);
  std::optional<Tray_rect> taskbar;
  if (HWND bar = ::FindWindowA("Shell_TrayWnd", nullptr)) {
    RECT t;
    if (::GetWindowRect(bar, &t)) taskbar = Tray_rect{t.left, t.top, t.right, t.bottom};
  }
  const Tray_rect work = tray_work_area({d.left, d.top, d.right, d.bottom}, taskbar);
  const Tray_point at = tray_popup_origin(work, m_nWidth, m_nHeight);
  ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, m_nWidth, m_nHeight, SWP_NOACTIVATE | SWP_NOZORDER);
  using namespace tray_popup;
  HRGN body = ::CreateRoundRectRgn(0, 0, m_nWidth - shadow, m_nHeight - shadow, corner, corner);
  HRGN shade = ::CreateRoundRectRgn(shadow, shadow, m_nWidth, m_nHeight, corner, corner);
  ::CombineRgn(body, body, shade, RGN_OR);
  ::DeleteObject(shade);
  if (!::SetWindowRgn(m_hWnd, body, TRUE)) ::DeleteObject(body);  // the window owns it once set
  RECT client;
  GetClientRect(&client);
  const Tray_rect close = tray_close_button_rect(client.right);
  if (m_closeBtn.m_hWnd)
    ::SetWindowPos(m_closeBtn.m_hWnd, nullptr, close.left, close.top, close.width(), close.height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_owner->messages().empty()) ShowWindow(SW_HIDE);
}

void CTrayMessageWnd::RefreshInPlace() {
  if (!m_hWnd) return;
  Invalidate(TRUE);
  RecalcLayout();
}

void CTrayMessageWnd::EraseBackground(HDC dc) {
  using namespace tray_popup;
  RECT c;
  GetClientRect(&c);
  HGDIOBJ old_pen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  HGDIOBJ old_brush = ::SelectObject(dc, ::GetStockObject(DKGRAY_BRUSH));
  ::SetBkColor(dc, RGB(200, 200, 200));
  ::RoundRect(dc, c.left + shadow, c.top + shadow, c.right, c.bottom, corner, corner);
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(200, 200, 200));
  HBRUSH brush = ::CreateSolidBrush(RGB(255, 255, 220));
  ::SelectObject(dc, pen);
  ::SelectObject(dc, brush);
  ::RoundRect(dc, c.left, c.top, c.right - shadow, c.bottom - shadow, corner, corner);
  ::SelectObject(dc, old_pen);
  ::SelectObject(dc, old_brush);
  ::DeleteObject(pen);
  ::DeleteObject(brush);
}

void CTrayMessageWnd::Paint(HDC dc) {
  EnsureFont();
  HGDIOBJ old = ::SelectObject(dc, m_hFont);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 255));
  const Tray_message_list& list = m_owner->messages();
  for (std::size_t i = 0; i < list.count(); ++i) {
    const CMessageInfo* m = list.at(i);
    // Icons by number come from the platform's icon manager, which this program does not carry.
    RECT r = win_rect(tray_text_rect(m->rect, m_layout.has_icons));
    ::DrawTextA(dc, m->text.c_str(), static_cast<int>(m->text.size()), &r, 0);
  }
  ::SelectObject(dc, old);
}

std::optional<std::size_t> CTrayMessageWnd::MessageAt(POINT client) const {
  std::vector<Tray_rect> rects;
  const Tray_message_list& list = m_owner->messages();
  for (std::size_t i = 0; i < list.count(); ++i) rects.push_back(list.at(i)->rect);
  return tray_hit_test(rects, {client.x, client.y});
}

void CTrayMessageWnd::OnClick(POINT client) {
  const std::optional<std::size_t> hit = MessageAt(client);
  if (!hit) return;
  if (CWnd* main = AfxGetMainWnd())
    if (auto* frame = dynamic_cast<CFrameWnd*>(main); frame && frame->m_hWnd) frame->ActivateFrame(-1);
  const CMessageInfo* m = m_owner->messages().at(*hit);
  if (!m) return;
  m_owner->RunMessageAction(m->id);
  if (!m_hWnd) return;
  Invalidate(TRUE);
  RecalcLayout();
}

void CTrayMessageWnd::StopFade() {
  m_bStopFade = true;
  if (m_fade.joinable()) m_fade.join();
  m_bStopFade = false;
}

void CTrayMessageWnd::StartFade() {
  StopFade();
  if (!m_setAlpha || !m_hWnd) return;
  m_setAlpha(m_hWnd, 0, static_cast<BYTE>(m_dAlpha.load()), LWA_ALPHA);
  const HWND window = m_hWnd;
  const double target = m_nFadeAlpha;
  const double duration = m_nFadeDuration > 0 ? m_nFadeDuration : 1;
  const Set_alpha set_alpha = m_setAlpha;
  m_fade = std::thread([this, window, target, duration, set_alpha] {
    std::clock_t last = std::clock();
    while (m_dAlpha.load() < target && !m_bStopFade.load()) {
      std::clock_t now;
      while ((now = std::clock()) == last && !m_bStopFade.load()) std::this_thread::yield();
      const double elapsed_ms = static_cast<double>(now - last) * 1000.0 / CLOCKS_PER_SEC;
      last = now;
      // Only when it went: a style change waits for the window's own thread.
      const LONG_PTR style = ::GetWindowLongPtrA(window, GWL_EXSTYLE);
      if (!(style & WS_EX_LAYERED)) ::SetWindowLongPtrA(window, GWL_EXSTYLE, style | WS_EX_LAYERED);
      const double alpha = std::min(m_dAlpha.load(), target);
      set_alpha(window, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
      m_dAlpha = m_dAlpha.load() + elapsed_ms * target / duration;
    }
    if (!m_bStopFade.load()) set_alpha(window, 0, static_cast<BYTE>(target), LWA_ALPHA);
    m_dAlpha = 0.0;  // the next show starts from transparent
  });
}

LRESULT CTrayMessageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      EraseBackground(reinterpret_cast<HDC>(wParam));
      return TRUE;
    case WM_PAINT:
      paint_tray_window(m_hWnd, [this](HDC dc, const RECT&) { Paint(dc); });
      return 0;
    case WM_LBUTTONDOWN: {
      const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const HWND window = m_hWnd;
      OnClick(p);
      if (!::IsWindow(window) || m_hWnd != window) return 0;
      break;
    }
    case WM_SETCURSOR: {
      POINT p;
      ::GetCursorPos(&p);
      ScreenToClient(&p);
      if (MessageAt(p)) {
        HCURSOR link = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(tray_link_cursor_resource));
        ::SetCursor(link ? link : ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)));  // IDC_HAND
        return TRUE;
      }
      break;
    }
    case WM_TIMER:
      if (wParam == tray_auto_hide_timer) {
        KillTimer(tray_auto_hide_timer);
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        ShowWindow(SW_HIDE);
        return r;
      }
      break;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        ShowWindow(SW_HIDE);
        return 0;
      }
      break;
    case WM_SHOWWINDOW:
      if (wParam && fade_wanted() && m_setAlpha) StartFade();
      break;
    case tray_close_button_message:
      ShowWindow(SW_HIDE);
      m_owner->RunCloseAction();
      return 1;
    case tray_refresh_message:
      RefreshInPlace();
      return 0;
    case WM_NCDESTROY:
      StopFade();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
