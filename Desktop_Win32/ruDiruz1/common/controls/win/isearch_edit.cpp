/*
 * Runs one subclassed EDIT control placed over the main frame's status bar and reports its text to
 * a controller. open_for creates or reuses the control and may remember the window that had the
 * focus; on_message then sees the control's messages first. Closing clears m_edit before the
 * window goes, so late messages to the old window no longer match it.
 */
#include "common/controls/win/isearch_edit.h"

#include <commctrl.h>

#include "platform/afx/afxwin.h"
#include "platform/vudure/ui_settings.h"

namespace {
constexpr const char* ready_text = "Ready";  // 32833

vq_string to_vq(const std::string& text) { return vq_string(text.data(), static_cast<int>(text.size())); }
}  // namespace

CISearchEdit& CISearchEdit::instance() {
  static CISearchEdit box;
  return box;
}

CISearchEdit::CISearchEdit() {
  CISearchController::forget_hook = [](CISearchController* gone) {
    CISearchEdit& box = instance();
    // The end of another controller leaves the box alone. For its own, the pointer is cleared
    // before close_box, which would otherwise report the closing to an object that is going away.
    if (box.m_controller != gone) return;
    box.m_controller = nullptr;
    if (box.is_open()) box.close_box(0, false);
  };
}

std::string CISearchEdit::text() const {
  if (!m_edit || !::IsWindow(m_edit)) return {};
  const int n = ::GetWindowTextLengthA(m_edit);
  // GetWindowTextA writes a terminating null, so the buffer is one longer than the text and is cut
  // back afterwards.
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  ::GetWindowTextA(m_edit, out.data(), n + 1);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

bool CISearchEdit::open_for(CISearchController* controller, const char* text, bool take_focus) {
  auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  auto* bar = frame ? dynamic_cast<CStatusBar*>(frame->GetMessageBar()) : nullptr;
  if (!bar || !bar->m_hWnd) return false;
  m_controller = controller;
  frame->SetMessageText(prompt);
  // the message stands in the second pane when the bar shows panels
  const int pane = (GetUIMode() & ui_mode::panels) && bar->GetCount() > 1 ? 1 : 0;
  RECT pane_rect{};
  bar->GetItemRect(pane, &pane_rect);
  RECT client{};
  ::GetClientRect(bar->m_hWnd, &client);
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(bar->m_hWnd, WM_GETFONT, 0, 0));
  HDC dc = ::GetDC(bar->m_hWnd);
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  SIZE size{};
  ::GetTextExtentPoint32A(dc, prompt, static_cast<int>(std::char_traits<char>::length(prompt)), &size);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(bar->m_hWnd, dc);
  // With the pane starting at 0 and a prompt 80 pixels wide, the edit starts at 0 + 2 + 80 + 1 =
  // 83.
  const int left = pane_rect.left + 2 + size.cx + 1;
  // A handle whose window is gone, or which belongs to another status bar, is dropped so that a
  // new edit is made below.
  if (m_edit && (!::IsWindow(m_edit) || m_bar != bar->m_hWnd)) m_edit = nullptr;
  if (!m_edit) {
    m_bar = bar->m_hWnd;
    m_edit = ::CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | ES_AUTOHSCROLL, left, client.top, box_width,
                               client.bottom - client.top, m_bar, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    if (!m_edit) return false;
    m_default_proc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(m_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CISearchEdit::edit_proc)));
  } else {
    ::MoveWindow(m_edit, left, client.top, box_width, client.bottom - client.top, TRUE);
  }
  if (font) ::SendMessageA(m_edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The opening text counts as reported already, so a key that changes nothing sends no
  // notification.
  m_last_text = text ? text : "";
  ::SetWindowTextA(m_edit, m_last_text.c_str());
  ::ShowWindow(m_edit, SW_SHOW);
  if (take_focus) {
    HWND focus = ::GetFocus();
    // Reopening while the edit has the focus keeps the window remembered earlier.
    if (focus != m_edit) m_focus_before = focus;
    ::SetFocus(m_edit);
  }
  const auto end = static_cast<WPARAM>(m_last_text.size());
  ::SendMessageA(m_edit, EM_SETSEL, end, static_cast<LPARAM>(end));
  return true;
}

void CISearchEdit::close_box(int flag, bool post_close) {
  // Moving the focus or destroying the window can send messages that lead back here; m_closing
  // stops the second entry.
  if (m_closing || !m_edit) return;
  m_closing = true;
  if (m_controller) m_controller->on_search_closed(to_vq(text()), flag);
  HWND edit = m_edit;
  m_edit = nullptr;
  // Keys and the loss of focus close the box from within the edit's own procedure; posting lets
  // that call finish before the window is destroyed.
  if (post_close) ::PostMessageA(edit, WM_CLOSE, 0, 0);
  else ::DestroyWindow(edit);
  HWND back = m_focus_before;
  m_focus_before = nullptr;
  if (back && ::IsWindow(back)) ::SetFocus(back);
  if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) frame->SetMessageText(ready_text);
  m_closing = false;
}

void CISearchEdit::text_maybe_changed() {
  std::string now = text();
  if (now == m_last_text) return;
  m_last_text = now;
  if (m_controller) m_controller->on_search_text_changed(to_vq(now));
}

LRESULT CALLBACK CISearchEdit::edit_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return instance().on_message(window, message, wParam, lParam);
}

LRESULT CISearchEdit::on_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = m_default_proc;
  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (window == m_edit && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        close_box(wParam == VK_ESCAPE ? 1 : 0, true);
        return 0;
      }
      if (wParam == VK_F3 && m_controller && m_controller->wants_search_key(VK_F3))
        m_controller->on_search_key(VK_F3);
      break;
    case WM_CHAR:
      if (wParam == '\r' || wParam == 27) return 0;  // no beep
      break;
    case WM_KILLFOCUS:
      // Without a remembered window the loss of the focus does not close the box.
      if (window == m_edit && m_focus_before) {
        m_focus_before = nullptr;  // the focus went elsewhere: it stays there
        const LRESULT r = ::CallWindowProcA(proc, window, message, wParam, lParam);
        close_box(0, true);
        return r;
      }
      break;
    default: break;
  }
  const LRESULT r = ::CallWindowProcA(proc, window, message, wParam, lParam);
  // The text is compared after the default procedure has applied the message; before it, the old
  // text would still be there.
  if (window == m_edit &&
      (message == WM_CHAR || message == WM_KEYDOWN || message == WM_PASTE || message == WM_CUT ||
       message == WM_CLEAR || message == WM_UNDO))
    text_maybe_changed();
  return r;
}
