/*
 * Builds and lays out the labelled edit fields of a layout selection and decides when a typed
 * value is written. Leaving a field and pressing Enter both end in CommitText, which passes
 * changed text to the base class and then looks at the error that left behind. A label, its field
 * and its server entry share one index, so the three must stay in the same order.
 */
#include "reports/win/selection_panel.h"

namespace {
const char* const field_labels[] = {"Left", "Top", "Width", "Height", "Text", "Graphic number"};
}

void CLayoutPanelField::CommitText() {
  if (!m_hWnd || WindowText() == LastText()) return;  // nothing typed
  CFitTextEdit::CommitText();
  if (last_error().empty()) return;
  // Copied before the error is cleared; clearing it keeps a refusal from being reported again at
  // the next commit.
  const std::string error = last_error();
  set_last_error({});
  refresh_value();  // the field shows the selection's value again
  // said while the window is shown, not as it closes
  HWND root = ::GetAncestor(m_hWnd, GA_ROOT);
  if (::IsWindowVisible(root)) ::MessageBoxA(root, error.c_str(), "Report Layout", MB_OK | MB_ICONEXCLAMATION);
}

LRESULT CLayoutPanelField::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A dialog's keyboard handling would otherwise take Enter for the default button. lParam is null
  // when the query concerns no particular message, so it is tested before use.
  if (message == WM_GETDLGCODE && lParam) {
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN)
      return CFitTextEdit::WindowProc(message, wParam, lParam) | DLGC_WANTMESSAGE;
  }
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    CommitText();
    return 0;
  }
  if (message == WM_CHAR && wParam == '\r') return 0;  // no beep
  return CFitTextEdit::WindowProc(message, wParam, lParam);
}

void Layout_selection_panel::create(CWnd& host, Layout_selection_server& server, UINT first_id) {
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(host.m_hWnd, WM_GETFONT, 0, 0));
  for (int i = 0; i < field_count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    m_labels[at] = ::CreateWindowExA(0, "STATIC", field_labels[i], WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 10, 10,
                                     host.m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
    CFitTextEdit& edit = m_fields[at];
    const RECT r{0, 0, 10, 10};
    if (!edit.Create(WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, r, &host, first_id + static_cast<UINT>(i))) continue;
    if (font) {
      ::SendMessageA(m_labels[at], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      ::SendMessageA(edit.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    m_infos[at] = CCtrlInfo{Layout_selection_server::left + i, fit_option::commit_on_leave, 0};
    edit.link(&server, 0, 0);
    edit.Attach(&m_infos[at]);
  }
}

// Each pair takes 16 + 22 + 6 = 44 pixels, so from y = 0 the third label sits at 88 and its field
// at 104. y advances even where a window was not created, which keeps the others in place.
void Layout_selection_panel::place(int x, int y, int width) const {
  for (int i = 0; i < field_count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (HWND label = m_labels[at]) ::MoveWindow(label, x, y, width, label_height, TRUE);
    y += label_height;
    if (HWND edit = m_fields[at].m_hWnd) ::MoveWindow(edit, x, y, width, field_height, TRUE);
    y += field_height + gap;
  }
}
