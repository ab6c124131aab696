#include "common/controls/win/vq_status_bar.h"

#include <commctrl.h>

#include "platform/vudure/win/gdi_objects.h"
#include "platform/vudure/ui_settings.h"
#include "platform/viz_os/file_names.h"

IMPLEMENT_DYNAMIC(CVQStatusBar, CStatusBar)

BEGIN_MESSAGE_MAP(CVQStatusBar, CStatusBar)
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

constexpr int flat_font_points = 7;

}  // namespace

COLORREF CVQStatusBar::FlatFillColor() {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  return RGB((GetRValue(face) + 255) / 2, (GetGValue(face) + 255) / 2, (GetBValue(face) + 255) / 2);
}

void CVQStatusBar::OnPaint() {
  const unsigned mode = GetUIMode();
  if (!(mode & ui_mode::panels)) {
    Default();
    return;
  }
  // The message of the first pane moves to the second.
  CString text;
  GetWindowText(text);
  if (!text.IsEmpty()) {
    SetPaneText(1, text, FALSE);
    SetPaneText(0, "", FALSE);
  }
  UpdateAllPanes(FALSE, TRUE);
  if (!(mode & ui_mode::flat)) {
    Default();
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  const int saved = ::SaveDC(dc);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  HBRUSH fill = ::CreateSolidBrush(FlatFillColor());
  ::FillRect(dc, &client, fill);
  ::DeleteObject(fill);
  ::SetBkMode(dc, TRANSPARENT);
  CLogFont font;
  font.set_face("Arial");
  font.height = -::MulDiv(flat_font_points, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
  font.char_set = DEFAULT_CHARSET;
  gdi().SetFont(dc, font);
  HBRUSH frame = ::GetSysColorBrush(COLOR_BTNSHADOW);
  const int parts = static_cast<int>(::SendMessageA(m_hWnd, SB_GETPARTS, 0, 0));
  // The first part stays filled and empty: the window buttons lie over it.
  for (int i = 1; i < parts; ++i) {
    RECT r{};
    ::SendMessageA(m_hWnd, SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    ::FrameRect(dc, &r, frame);
    ::InflateRect(&r, -2, -1);
    if (i < GetCount() && (GetPaneStyle(i) & SBPS_DISABLED)) continue;
    const CString pane = i < GetCount() ? GetPaneText(i) : CString();
    const std::wstring wide = viz_os::wide_text(static_cast<LPCSTR>(pane));
    ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, 0);
  }
  ::RestoreDC(dc, saved);
  ::EndPaint(m_hWnd, &ps);
}
