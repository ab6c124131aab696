// Geometry values, GDI object wrappers, device contexts and menus.
#ifndef KAVRA_AFX_GDI_H
#define KAVRA_AFX_GDI_H

#include <windows.h>

#include <utility>

#include "platform/afx/afx_object.h"
#include "platform/viz_os/file_names.h"

class CWnd;

class CSize : public SIZE {
public:
  CSize() : SIZE{0, 0} {}
  CSize(int x, int y) : SIZE{x, y} {}
  CSize(SIZE s) : SIZE(s) {}
  bool operator==(const SIZE& s) const { return cx == s.cx && cy == s.cy; }
  bool operator!=(const SIZE& s) const { return !(*this == s); }
  CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
};

class CPoint : public POINT {
public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x_, int y_) : POINT{x_, y_} {}
  CPoint(POINT p) : POINT(p) {}
  explicit CPoint(LPARAM lParam) : POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))} {}
  void Offset(int dx, int dy) {
    x += dx;
    y += dy;
  }
  bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
  bool operator!=(const POINT& p) const { return !(*this == p); }
  CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
  CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
};

class CRect : public RECT {
public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}
  CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  void OffsetRect(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void InflateRect(int dx, int dy) {
    left -= dx;
    right += dx;
    top -= dy;
    bottom += dy;
  }
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  bool IntersectRect(const RECT& a, const RECT& b) { return ::IntersectRect(this, &a, &b) != 0; }
  bool UnionRect(const RECT& a, const RECT& b) { return ::UnionRect(this, &a, &b) != 0; }
  bool operator==(const RECT& r) const { return ::EqualRect(this, &r) != 0; }
  bool operator!=(const RECT& r) const { return !(*this == r); }
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
};

class CGdiObject : public CObject {
public:
  CGdiObject() = default;
  ~CGdiObject() override { DeleteObject(); }
  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  BOOL Attach(HGDIOBJ h) {
    m_hObject = h;
    return h != nullptr;
  }
  HGDIOBJ Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
  }
  BOOL DeleteObject() {
    if (!m_hObject) return FALSE;
    BOOL ok = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return ok;
  }
  HGDIOBJ m_hObject = nullptr;
};

class CPen : public CGdiObject {
public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CBrush : public CGdiObject {
public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
  BOOL CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

class CFont : public CGdiObject {
public:
  BOOL CreateFontIndirect(const LOGFONTA* lf) { return Attach(::CreateFontIndirectA(lf)); }
  BOOL CreatePointFont(int nPointSize, LPCSTR lpszFaceName, HDC hDC = nullptr);
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class CBitmap : public CGdiObject {
public:
  BOOL LoadBitmap(UINT nIDResource);
  BOOL CreateCompatibleBitmap(HDC hDC, int w, int h) { return Attach(::CreateCompatibleBitmap(hDC, w, h)); }
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

class CDC : public CObject {
public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  ~CDC() override;

  // A temporary wrapper for a handle, released at the next idle pass.
  static CDC* FromHandle(HDC hDC);
  BOOL Attach(HDC hDC) {
    m_hDC = m_hAttribDC = hDC;
    return hDC != nullptr;
  }
  HDC Detach() {
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
  }
  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  BOOL CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }
  BOOL DeleteDC();

  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int n) { return ::RestoreDC(m_hDC, n); }
  HGDIOBJ SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
  HGDIOBJ SelectStockObject(int n) { return ::SelectObject(m_hDC, ::GetStockObject(n)); }
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  int SetBkMode(int m) { return ::SetBkMode(m_hDC, m); }
  int SetMapMode(int m) { return ::SetMapMode(m_hDC, m); }
  int GetMapMode() const { return ::GetMapMode(m_hDC); }
  CSize SetViewportExt(int cx, int cy) {
    SIZE s{};
    ::SetViewportExtEx(m_hDC, cx, cy, &s);
    return s;
  }
  CSize SetWindowExt(int cx, int cy) {
    SIZE s{};
    ::SetWindowExtEx(m_hDC, cx, cy, &s);
    return s;
  }
  CPoint SetViewportOrg(int x, int y) {
    POINT p{};
    ::SetViewportOrgEx(m_hDC, x, y, &p);
    return p;
  }
  CPoint SetWindowOrg(int x, int y) {
    POINT p{};
    ::SetWindowOrgEx(m_hDC, x, y, &p);
    return p;
  }
  int GetDeviceCaps(int n) const { return ::GetDeviceCaps(m_hAttribDC, n); }
  BOOL IsPrinting() const { return m_bPrinting; }
  // A size in device pixels to HIMETRIC (2540 per inch) at the device's resolution.
  void DPtoHIMETRIC(LPSIZE size) const {
    const int px = GetDeviceCaps(LOGPIXELSX), py = GetDeviceCaps(LOGPIXELSY);
    if (px > 0) size->cx = ::MulDiv(size->cx, 2540, px);
    if (py > 0) size->cy = ::MulDiv(size->cy, 2540, py);
  }

  void FillSolidRect(LPCRECT r, COLORREF c);
  void FillRect(LPCRECT r, CBrush* pBrush) { ::FillRect(m_hDC, r, *pBrush); }
  void FrameRect(LPCRECT r, CBrush* pBrush) { ::FrameRect(m_hDC, r, *pBrush); }
  // Texts are UTF-8, drawn and measured wide.
  int DrawText(LPCSTR text, int n, LPRECT r, UINT fmt) {
    const std::wstring wide =
        viz_os::wide_text(n < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(n)));
    return ::DrawTextW(m_hDC, wide.c_str(), static_cast<int>(wide.size()), r, fmt & ~static_cast<UINT>(DT_MODIFYSTRING));
  }
  int DrawText(const CString& s, LPRECT r, UINT fmt) { return DrawText(s, s.GetLength(), r, fmt); }
  BOOL TextOut(int x, int y, const CString& s) {
    const std::wstring wide = viz_os::wide_text(static_cast<LPCSTR>(s));
    return ::TextOutW(m_hDC, x, y, wide.c_str(), static_cast<int>(wide.size()));
  }
  CSize GetTextExtent(const CString& s) const {
    SIZE sz{};
    const std::wstring wide = viz_os::wide_text(static_cast<LPCSTR>(s));
    ::GetTextExtentPoint32W(m_hAttribDC, wide.c_str(), static_cast<int>(wide.size()), &sz);
    return sz;
  }
  BOOL BitBlt(int x, int y, int w, int h, CDC* pSrc, int xs, int ys, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, pSrc ? pSrc->m_hDC : nullptr, xs, ys, rop);
  }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  BOOL MoveTo(int x, int y) { return ::MoveToEx(m_hDC, x, y, nullptr); }
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }

  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;
  BOOL m_bPrinting = FALSE;
};

class CPaintDC : public CDC {
public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

protected:
  HWND m_hWnd;
};

class CClientDC : public CDC {
public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

protected:
  HWND m_hWnd;
};

class CWindowDC : public CDC {
public:
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;

protected:
  HWND m_hWnd;
};

class CMenu : public CObject {
public:
  CMenu() = default;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;
  ~CMenu() override { DestroyMenu(); }

  // A temporary wrapper for a handle, released at the next idle pass.
  static CMenu* FromHandle(HMENU hMenu);
  BOOL Attach(HMENU h) {
    m_hMenu = h;
    return h != nullptr;
  }
  HMENU Detach() {
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
  }
  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }
  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  BOOL LoadMenu(UINT nIDResource);
  BOOL DestroyMenu() {
    if (!m_hMenu) return FALSE;
    BOOL ok = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    return ok;
  }

  int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
  UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
  UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
  int GetMenuString(UINT nID, CString& s, UINT nFlags) const;
  CMenu* GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
  // Texts are UTF-8; menus keep wide text, so names outside the ANSI code page show whole.
  // A bitmap or owner-drawn item's "text" is its data, passed as it is.
  BOOL AppendMenu(UINT nFlags, UINT_PTR nID = 0, LPCSTR text = nullptr) {
    if (!text || (nFlags & (MF_BITMAP | MF_OWNERDRAW))) return ::AppendMenuA(m_hMenu, nFlags, nID, text);
    return ::AppendMenuW(m_hMenu, nFlags, nID, viz_os::wide_text(text).c_str());
  }
  BOOL InsertMenu(UINT nPos, UINT nFlags, UINT_PTR nID = 0, LPCSTR text = nullptr) {
    if (!text || (nFlags & (MF_BITMAP | MF_OWNERDRAW))) return ::InsertMenuA(m_hMenu, nPos, nFlags, nID, text);
    return ::InsertMenuW(m_hMenu, nPos, nFlags, nID, viz_os::wide_text(text).c_str());
  }
  BOOL ModifyMenu(UINT nPos, UINT nFlags, UINT_PTR nID = 0, LPCSTR text = nullptr) {
    if (!text || (nFlags & (MF_BITMAP | MF_OWNERDRAW))) return ::ModifyMenuA(m_hMenu, nPos, nFlags, nID, text);
    return ::ModifyMenuW(m_hMenu, nPos, nFlags, nID, viz_os::wide_text(text).c_str());
  }
  BOOL RemoveMenu(UINT nPos, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPos, nFlags); }
  BOOL DeleteMenu(UINT nPos, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPos, nFlags); }
  UINT EnableMenuItem(UINT nID, UINT nEnable) { return ::EnableMenuItem(m_hMenu, nID, nEnable); }
  UINT CheckMenuItem(UINT nID, UINT nCheck) { return ::CheckMenuItem(m_hMenu, nID, nCheck); }
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT = nullptr);

  HMENU m_hMenu = nullptr;
};

// Frees the temporary GDI and menu wrappers of the calling thread.
void AfxDeleteTempGdiMaps();

#endif
