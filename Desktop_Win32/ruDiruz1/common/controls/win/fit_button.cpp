/*
 * Creates a standard button window and, for the icon button, loads a group icon and hands it to
 * the window. An icon chosen before the window exists is remembered and applied by Create.
 */
#include "common/controls/win/fit_button.h"

BEGIN_MESSAGE_MAP(CFitButton, CWnd)
END_MESSAGE_MAP()

BOOL CFitButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("BUTTON", caption, style | WS_CHILD, rect, parent, id);
}

BOOL CFitIconButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CFitButton::Create(caption, style | BS_ICON, rect, parent, id)) return FALSE;
  SetIconId(0);
  SetPressedIconId(0);
  if (m_nPendingIcon) SetIcon(m_nPendingIcon);
  return TRUE;
}

void CFitIconButton::SetIcon(UINT icon_id) {
  m_nPendingIcon = icon_id;
  if (!m_hWnd) return;
  HINSTANCE instance = AfxGetResourceHandle();
  // The resource module is asked first; without the icon there, the program's own module supplies
  // it.
  if (!::FindResourceA(instance, MAKEINTRESOURCEA(icon_id), MAKEINTRESOURCEA(14)))  // RT_GROUP_ICON
    instance = AfxGetInstanceHandle();
  HICON icon = ::LoadIconA(instance, MAKEINTRESOURCEA(icon_id));
  SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
}

HICON CFitIconButton::GetShownIcon() const { return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON, 0)); }
