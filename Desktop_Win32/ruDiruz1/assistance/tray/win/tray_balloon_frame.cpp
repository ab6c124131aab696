#include <windows.h>

#include "assistance/tray/win/tray_balloon_frame.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "assistance/tray/win/animator_windows.h"
#include "assistance/tray/win/tray_paint.h"
#include "platform/vudure/win/gdi_canvas.h"

namespace {

constexpr UINT icon_resource = 128;
constexpr COLORREF outer_pen = RGB(226, 226, 226);
constexpr COLORREF text_colour = RGB(58, 58, 58);
constexpr COLORREF highlight = RGB(255, 255, 225);
constexpr UINT measure_format = 0x2410;  // DT_EDITCONTROL | DT_CALCRECT | DT_WORDBREAK
constexpr UINT draw_format = 0x2110;     // DT_EDITCONTROL | DT_NOCLIP | DT_WORDBREAK

std::mutex g_shell_lock;
Balloon_shell_call g_shell_call;

UINT g_next_icon_id = 1;

std::string cut(const std::string& s) {
  return s.substr(0, std::min<std::size_t>(s.size(), tray_balloon::measured_limit));
}

RECT win_rect(const Tray_rect& r) { return {r.left, r.top, r.right, r.bottom}; }

std::vector<POINT> win_points(const std::vector<Tray_point>& pts) {
  std::vector<POINT> out;
  out.reserve(pts.size() + 1);
  for (const Tray_point& p : pts) out.push_back({p.x, p.y});
  return out;
}

void draw_outline(HDC dc, const Tray_rect& r, COLORREF colour) {
  const std::int32_t body_bottom = r.bottom - 30;
  std::vector<POINT> pts = win_points(balloon_outline(r, 28, {r.right - 13, body_bottom + 27}, r.right - 14));
  pts.push_back(pts.front());
  HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::Polyline(dc, pts.data(), static_cast<int>(pts.size()));
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

}  // namespace

void set_balloon_shell_call(Balloon_shell_call call) {
  std::lock_guard g(g_shell_lock);
  g_shell_call = std::move(call);
}

HMENU make_balloon_menu(bool enabled) {
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, MF_STRING | (enabled ? 0 : MF_DISABLED), tray_balloon_clear_command, tray_balloon_clear_text);
  return menu;
}

// --- frame ---

Tray_message_frame::Tray_message_frame(System_tray_notifier& owner) : m_owner(owner) {
  m_hTitleFont = make_tray_font(9, 800);
  m_hTextFont = make_tray_font(8, 0);
  m_hAppIcon = ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(icon_resource));
  if (!m_hAppIcon) m_hAppIcon = ::LoadIconA(nullptr, MAKEINTRESOURCEA(32512));  // IDI_APPLICATION
  m_icon.cbSize = sizeof m_icon;
  m_icon.uID = g_next_icon_id++;
  m_icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_icon.uCallbackMessage = tray_balloon_callback;
  m_icon.hIcon = m_hAppIcon;
  std::strncpy(m_icon.szTip, tray_balloon_initial_tip, sizeof m_icon.szTip - 1);
}

Tray_message_frame::~Tray_message_frame() {
  DeleteIcon();
  if (m_hWnd) DestroyWindow();
  if (m_hTitleFont) ::DeleteObject(m_hTitleFont);
  if (m_hTextFont) ::DeleteObject(m_hTextFont);
}

bool Tray_message_frame::CreateFrame() {
  const LPCSTR cls = AfxRegisterWndClass(CS_DROPSHADOW | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                         ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)), nullptr, nullptr);
  const RECT none{0, 0, 0, 0};
  if (!CreateEx(WS_EX_TOOLWINDOW, cls, tray_balloon_title, WS_POPUP | WS_BORDER, none, nullptr, 0)) return false;
  m_icon.hWnd = m_hWnd;
  return true;
}

void Tray_message_frame::Shell(DWORD command, NOTIFYICONDATAA& data) {
  Balloon_shell_call call;
  {
    std::lock_guard g(g_shell_lock);
    call = g_shell_call;
  }
  if (call)
    (void)call(command, &data);
  else
    (void)::Shell_NotifyIconA(command, &data);
}

void Tray_message_frame::SetTip(const std::string& text) {
  const std::string tip = balloon_tip_text(text);
  std::memset(m_icon.szTip, 0, sizeof m_icon.szTip);
  std::memcpy(m_icon.szTip, tip.data(), std::min(tip.size(), sizeof m_icon.szTip - 1));
  if (m_bIconAdded) Shell(NIM_MODIFY, m_icon);
}

void Tray_message_frame::DeleteIcon() {
  if (!m_bIconAdded) return;
  m_bIconAdded = false;
  Shell(NIM_DELETE, m_icon);
}

void Tray_message_frame::Layout() {
  HDC screen = ::GetDC(nullptr);
  const auto measure = [&](const std::string& text, bool title_font, std::int32_t width) {
    HGDIOBJ old = ::SelectObject(screen, title_font ? m_hTitleFont : m_hTextFont);
    RECT r{tray_balloon::text_left, 0, tray_balloon::text_left + width, 5};
    ::DrawTextA(screen, text.c_str(), static_cast<int>(text.size()), &r, measure_format);
    ::SelectObject(screen, old);
    return Tray_rect{0, 0, r.right - r.left, r.bottom - r.top};
  };
  m_layout = layout_balloon(m_owner.state().notifications.shown(), measure);
  ::ReleaseDC(nullptr, screen);
}

void Tray_message_frame::Show(std::int32_t milliseconds) {
  if (m_owner.state().notifications.nothing_to_show() || !m_hWnd) return;
  m_nHot = -1;
  m_bCloseHot = false;
  Layout();
  const std::int32_t h = m_layout.content_height();
  if (!m_bIconAdded) {
    m_bIconAdded = true;
    Shell(NIM_ADD, m_icon);
    m_locator = std::make_unique<CTrayIconPosition>();
    m_locator->set(m_hWnd, static_cast<long>(m_icon.uID));
  }
  POINT at{0, 0};
  (void)m_locator->locate(at);
  NOTIFYICONDATAA refresh = m_icon;
  refresh.uFlags = NIF_ICON;
  Shell(NIM_MODIFY, refresh);
  const Tray_rect place = balloon_window_rect({at.x, at.y}, h);
  m_x = place.left;
  m_y = place.top;
  m_nHeight = place.height();
  const std::vector<POINT> outline = win_points(balloon_region_outline({0, 0, tray_balloon::width, m_nHeight}));
  HRGN region = ::CreatePolygonRgn(outline.data(), static_cast<int>(outline.size()), WINDING);
  if (region && !::SetWindowRgn(m_hWnd, region, FALSE)) ::DeleteObject(region);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, m_x, m_y, tray_balloon::width, m_nHeight,
                 SWP_ASYNCWINDOWPOS | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  if (milliseconds > 0) ::SetTimer(m_hWnd, tray_balloon_timer, static_cast<UINT>(milliseconds), nullptr);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void Tray_message_frame::HideFrame() {
  if (!m_hWnd) return;
  ::KillTimer(m_hWnd, tray_balloon_timer);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_ASYNCWINDOWPOS | SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void Tray_message_frame::PaintInto(HDC dc, const RECT& update) {
  RECT client;
  GetClientRect(&client);
  const int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return;
  HDC mem = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, w + 2, h + 2);
  HGDIOBJ old_bitmap = ::SelectObject(mem, bitmap);
  ::SetViewportOrgEx(mem, 1, 1, nullptr);
  ::IntersectClipRect(mem, update.left, update.top, update.right, update.bottom);

  std::vector<Balloon_notification*> shown = m_owner.state().notifications.shown();
  Gradient_mgr::draw_color_gradient_shaded(mem, balloon_background(shown), 60, client, 258, 0, true);
  draw_outline(mem, {1, 1, w - 1, h - 1}, outer_pen);
  draw_outline(mem, {2, 2, w - 2, h - 2}, RGB(255, 255, 255));

  ::SetBkMode(mem, TRANSPARENT);
  ::SetTextColor(mem, text_colour);
  const std::size_t count = m_layout.titles.size();
  for (std::size_t j = count; j-- > 0;) {
    const std::size_t index = m_layout.first_shown + j;
    if (index >= shown.size()) continue;
    const Balloon_notification& n = *shown[index];
    const Tray_rect& title = m_layout.titles[j];
    const Tray_rect& text = m_layout.texts[j];
    if (static_cast<int>(j) == m_nHot) {
      const RECT box{text.left - 7, title.top - 7, text.right + 2, j == 0 ? text.bottom + 7 : text.bottom - 3};
      const int saved = ::SaveDC(mem);
      HRGN round = ::CreateRoundRectRgn(box.left + 1, box.top + 1, box.right + 1, box.bottom + 1, 8, 8);
      ::ExtSelectClipRgn(mem, round, RGN_AND);
      Gradient_mgr::draw_color_gradient_shaded(mem, highlight, 30, box, 34, 0, true);
      ::RestoreDC(mem, saved);
      ::DeleteObject(round);
      HPEN pen = ::CreatePen(PS_SOLID, 1, outer_pen);
      HGDIOBJ old_pen = ::SelectObject(mem, pen);
      HGDIOBJ old_brush = ::SelectObject(mem, ::GetStockObject(NULL_BRUSH));
      ::RoundRect(mem, box.left, box.top, box.right, box.bottom, 8, 8);
      ::SelectObject(mem, old_brush);
      ::SelectObject(mem, old_pen);
      ::DeleteObject(pen);
    }
    // No icon manager in this program: every icon is the application's.
    if (n.icon != 0) ::DrawIconEx(mem, 4, title.top, m_hAppIcon, 16, 16, 0, nullptr, DI_NORMAL);
    const std::string t = cut(n.title), x = cut(n.text);
    RECT tr = win_rect(title), xr = win_rect(text);
    HGDIOBJ old_font = ::SelectObject(mem, m_hTitleFont);
    ::DrawTextA(mem, t.c_str(), static_cast<int>(t.size()), &tr, draw_format);
    ::SelectObject(mem, m_hTextFont);
    ::DrawTextA(mem, x.c_str(), static_cast<int>(x.size()), &xr, draw_format);
    ::SelectObject(mem, old_font);
  }
  RECT close{tray_balloon::close_left, tray_balloon::close_top, tray_balloon::close_left + tray_balloon::close_size,
             tray_balloon::close_top + tray_balloon::close_size};
  ::DrawFrameControl(mem, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT | (m_bCloseHot ? DFCS_HOT : 0));

  ::BitBlt(dc, update.left, update.top, update.right - update.left, update.bottom - update.top, mem, update.left,
           update.top, SRCCOPY);
  ::SelectObject(mem, old_bitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
}

void Tray_message_frame::OnIconCallback(LPARAM mouse) {
  if (mouse == WM_LBUTTONDOWN) {
    const bool visible = ::IsWindowVisible(m_hWnd) != FALSE;
    m_owner.animator().post_own_request(
        visible ? make_asr_message<Asr_tray_notification_message>(tray_request_code::hide)
                : make_asr_message<Asr_tray_notification_message>(tray_request_code::show, std::string(), std::string(),
                                                                  std::string(), -1, 0));
  } else if (mouse == WM_RBUTTONDOWN) {
    HMENU menu = make_balloon_menu(!m_owner.state().notifications.nothing_to_show());
    POINT at;
    ::GetCursorPos(&at);
    ::SetForegroundWindow(m_hWnd);
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
    ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    ::DestroyMenu(menu);
  }
}

void Tray_message_frame::OnClick(POINT p) {
  const Balloon_hit hit = balloon_hit_test(m_layout, m_owner.state().notifications.shown(), {p.x, p.y});
  if (hit.close_button)
    m_owner.hide();
  else if (hit.notification)
    m_owner.clicked(m_layout.first_shown + *hit.notification);
}

void Tray_message_frame::OnMouseMove(POINT p) {
  const Balloon_hit hit = balloon_hit_test(m_layout, m_owner.state().notifications.shown(), {p.x, p.y});
  const int hot = hit.notification ? static_cast<int>(*hit.notification) : -1;
  if (hot == m_nHot && hit.close_button == m_bCloseHot) return;
  m_nHot = hot;
  m_bCloseHot = hit.close_button;
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

LRESULT Tray_message_frame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (paint_tray_message(m_hWnd, message, wParam, [this](HDC dc, const RECT& r) { PaintInto(dc, r); })) return 0;
  switch (message) {
    case WM_NCCALCSIZE:
      return 0;
    case WM_NCPAINT: {
      HDC dc = ::GetWindowDC(m_hWnd);
      ::ReleaseDC(m_hWnd, dc);
      return 0;
    }
    case WM_ERASEBKGND:
      return TRUE;
    case tray_balloon_callback:
      // lParam 0 is the animator's wake-up.
      if (lParam != 0) OnIconCallback(lParam);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == tray_balloon_clear_command) {
        m_owner.clear_messages();
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      OnClick({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_TIMER:
      if (wParam == tray_balloon_timer) {
        ::KillTimer(m_hWnd, tray_balloon_timer);
        m_owner.hide();
        return 0;
      }
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// --- notifier ---

System_tray_notifier::System_tray_notifier(Animator_windows& animator) : m_animator(animator), m_frame(*this) {
  m_frame.CreateFrame();
}

System_tray_notifier::~System_tray_notifier() { m_animator.close_window(m_frame); }

void System_tray_notifier::handle(const Asr_tray_notification_message& request) {
  const Balloon_step step = apply_tray_request(m_state, request);
  if (step.tip) m_frame.SetTip(*step.tip);
  if (step.kind == Balloon_step::Kind::show)
    show(step.milliseconds);
  else if (step.kind == Balloon_step::Kind::hide)
    hide();
}

void System_tray_notifier::show(std::int32_t milliseconds) {
  if (!m_animator.has_window(m_frame)) m_animator.open_window(m_frame);
  m_frame.Show(milliseconds);
}

void System_tray_notifier::hide() {
  m_frame.HideFrame();
  m_state.notifications.drop_temporary();
  leave_when_empty();
}

void System_tray_notifier::clear_messages() {
  m_state.notifications.remove_all();
  m_frame.HideFrame();
  m_state.notifications.drop_temporary();
  m_frame.DeleteIcon();
  m_animator.close_window(m_frame);
}

void System_tray_notifier::clicked(std::size_t shown_index) {
  const std::vector<Balloon_notification*> shown = m_state.notifications.shown();
  if (shown_index >= shown.size()) return;
  const long handle = shown[shown_index]->handle;
  hide();
  (void)m_state.notifications.remove(handle);
  leave_when_empty();
}

void System_tray_notifier::leave_when_empty() {
  if (!m_state.notifications.listed().empty()) return;
  m_frame.DeleteIcon();
  m_animator.close_window(m_frame);
}
