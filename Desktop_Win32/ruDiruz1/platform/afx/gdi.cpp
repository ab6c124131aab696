/*
 * Wraps Win32 fonts, bitmaps, device contexts and menus in objects that carry the handle. The
 * FromHandle lookups give a raw DC or menu handle a wrapper cached in the thread state, so
 * repeated calls on one thread return the same pointer until AfxDeleteTempGdiMaps empties both
 * maps. That cleanup detaches before deleting because the cached wrappers do not own their
 * handles. The paint, client and window DC classes acquire in the constructor, throw on failure,
 * and release in the destructor.
 */
#include "platform/afx/afx_gdi.h"

#include <iterator>

#include "platform/afx/afx_wnd.h"

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, HDC hDC) {
  LOGFONTA lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, lpszFaceName, LF_FACESIZE);
  HDC dc = hDC ? hDC : ::GetDC(nullptr);
  // nPointSize is in tenths of a point, hence 720 = 72 * 10: 120 at 96 DPI gives -16. A negative
  // height selects by character height, not cell height.
  lf.lfHeight = -MulDiv(nPointSize, ::GetDeviceCaps(dc, LOGPIXELSY), 720);
  if (!hDC) ::ReleaseDC(nullptr, dc);
  return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
  return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource)));
}

CDC::~CDC() {
  if (m_hDC) DeleteDC();
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  BOOL ok = ::DeleteDC(Detach());
  return ok;
}

CDC* CDC::FromHandle(HDC hDC) {
  if (!hDC) return nullptr;
  auto& map = AfxGetThreadState()->m_temporaryDC;
  auto it = map.find(hDC);
  if (it != map.end()) return it->second;
  CDC* p = new CDC;
  p->Attach(hDC);
  map.emplace(hDC, p);
  return p;
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c) {
  // An opaque ExtTextOut without text paints the rectangle in the background colour, so no brush
  // is needed.
  COLORREF old = ::SetBkColor(m_hDC, c);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) {
  if (!Attach(::BeginPaint(m_hWnd, &m_ps))) AfxThrowResourceException();
}

CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // EndPaint has already released the DC; detaching keeps ~CDC from passing it to DeleteDC.
  Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(AfxGetSafeHwnd(pWnd)) {
  if (!Attach(::GetDC(m_hWnd))) AfxThrowResourceException();
}

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(AfxGetSafeHwnd(pWnd)) {
  if (!Attach(::GetWindowDC(m_hWnd))) AfxThrowResourceException();
}

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (!hMenu) return nullptr;
  auto& map = AfxGetThreadState()->m_temporaryMenu;
  auto it = map.find(hMenu);
  if (it != map.end()) return it->second;
  CMenu* p = new CMenu;
  p->Attach(hMenu);
  map.emplace(hMenu, p);
  return p;
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
  return Attach(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource)));
}

int CMenu::GetMenuString(UINT nID, CString& s, UINT nFlags) const {
  wchar_t buf[512];
  const int n = ::GetMenuStringW(m_hMenu, nID, buf, static_cast<int>(std::size(buf)), nFlags);
  s = viz_os::utf8_text(std::wstring_view(buf, n > 0 ? static_cast<std::size_t>(n) : 0)).c_str();
  return s.GetLength();
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT) {
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, AfxGetSafeHwnd(pWnd), nullptr);
}

void AfxDeleteTempGdiMaps() {
  AFX_THREAD_STATE* st = AfxGetThreadState();
  for (auto& [h, p] : st->m_temporaryMenu) {
    p->Detach();
    delete p;
  }
  st->m_temporaryMenu.clear();
  for (auto& [h, p] : st->m_temporaryDC) {
    p->Detach();
    delete p;
  }
  st->m_temporaryDC.clear();
}
