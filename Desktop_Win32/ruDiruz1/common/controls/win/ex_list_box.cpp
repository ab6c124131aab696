#include "common/controls/win/ex_list_box.h"

#include "platform/viz_os/file_names.h"

#include <cstring>

CExListBox::~CExListBox() {
  if (m_hTip && ::IsWindow(m_hTip)) ::DestroyWindow(m_hTip);
}

BOOL CExListBox::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!CWnd::SubclassDlgItem(id, parent)) return FALSE;
  EnableItemTips();
  return TRUE;
}

void CExListBox::EnableItemTips() {
  if (m_hTip || !m_hWnd) return;
  m_hTip =
      ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
  if (!m_hTip) return;
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = m_hWnd;
  info.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
  info.lpszText = LPSTR_TEXTCALLBACKA;
  ::SendMessageA(m_hTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

INT_PTR CExListBox::HitTestItem(CPoint point, TOOLINFOA* info) const {
  const int top = static_cast<int>(SendMessage(LB_GETTOPINDEX));
  const int count = GetCount();
  for (int i = top; i < top + count && i < count; ++i) {
    RECT rc{};
    if (SendMessage(LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rc)) == LB_ERR) continue;
    if (!::PtInRect(&rc, point)) continue;
    if (info) {
      info->rect = rc;
      info->hwnd = m_hWnd;
      info->uId = static_cast<UINT_PTR>(i);
      info->lpszText = LPSTR_TEXTCALLBACKA;
    }
    return i;
  }
  return -1;
}

int CExListBox::ItemFromPoint(CPoint point, BOOL& outside) const {
  const INT_PTR i = HitTestItem(point, nullptr);
  outside = i < 0;
  return static_cast<int>(i);
}

CString CExListBox::GetItemTipText(int index) {
  CString text;
  if (index >= 0 && index < GetCount()) GetText(index, text);
  return text;
}

BOOL CExListBox::OnTipText(NMHDR* header, LRESULT* result) {
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(m_hWnd, &cursor);
  const int item = static_cast<int>(HitTestItem(CPoint(cursor.x, cursor.y), nullptr));
  const CString tip = item >= 0 ? GetItemTipText(item) : CString();
  if (header->code == TTN_NEEDTEXTA) {
    auto* text = reinterpret_cast<NMTTDISPINFOA*>(header);
    ::lstrcpynA(text->szText, tip, static_cast<int>(tip_buffer));
    text->lpszText = text->szText;
  } else {
    auto* text = reinterpret_cast<NMTTDISPINFOW*>(header);
    ::lstrcpynW(text->szText, viz_os::wide_text(static_cast<LPCSTR>(tip)).c_str(), static_cast<int>(tip_buffer));
    text->lpszText = text->szText;
  }
  if (result) *result = 0;
  return TRUE;
}

LRESULT CExListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->hwndFrom == m_hTip && (header->code == TTN_NEEDTEXTA || header->code == TTN_NEEDTEXTW)) {
      LRESULT result = 0;
      OnTipText(header, &result);
      return result;
    }
  }
  if (message == WM_MOUSEMOVE && m_hTip) {
    BOOL outside = TRUE;
    const int item =
        ItemFromPoint(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))), outside);
    if (item != m_nTipItem) {
      m_nTipItem = item;
      ::SendMessageA(m_hTip, TTM_POP, 0, 0);
      ::SendMessageA(m_hTip, TTM_ACTIVATE, item >= 0, 0);
    }
  }
  return CListBox::WindowProc(message, wParam, lParam);
}

CExtMenu::CExtMenu(CVQMenuManager* manager, CWnd* owner) : m_pManager(manager), m_pOwner(owner) {
  CreatePopupMenu();
  if (m_pManager) m_pManager->ResetPopupContextMenus();
}
