#include "platform/vudure/win/xy_grid.h"

#include "platform/afx/afx_guard.h"
#include "platform/viz_os/file_names.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

void CVQXYFactory::SetupClipingRgn(HDC dc, const Vu_rect& item) const {
  HRGN region = ::CreateRectRgn(item.left, item.top, item.right, item.bottom);
  if (!region) return;
  // the region is in device units; the DC may have a viewport origin
  POINT origin{};
  ::GetViewportOrgEx(dc, &origin);
  ::OffsetRgn(region, origin.x, origin.y);
  ::SelectClipRgn(dc, region);
  ::DeleteObject(region);
}

// ---- items ----

CVQXYFactory* CVQGridItem::GetFactory() const noexcept { return m_grid ? &m_grid->factory() : nullptr; }

Vu_rect CVQGridItem::GetItemRect() const { return m_grid ? m_grid->cell_rect(m_column, m_row) : Vu_rect{}; }

void CVQGridItem::place(CVQGrid* grid, int column, int row, int column_span, int row_span) noexcept {
  m_grid = grid;
  m_column = column;
  m_row = row;
  m_column_span = column_span;
  m_row_span = row_span;
}

void CVQGridItem::InvalidateItem() {
  if (!m_grid || !m_grid->view()) return;
  m_grid->view()->invalidate(m_grid->span_rect(m_column, m_row, m_column_span, m_row_span));
}

HWND CVQGridItem::view_window() const { return m_grid && m_grid->view() ? m_grid->view()->hwnd() : nullptr; }

HDC CVQGridItem::view_back_buffer() const { return m_grid && m_grid->view() ? m_grid->view()->back_buffer() : nullptr; }

bool CVQGridItem::PrnInPrinting() const { return m_grid && m_grid->printing(); }

void CVQColorGridItem::Draw(HDC dc) {
  const Vu_rect r = GetItemRect();
  const RECT rc{r.left, r.top, r.right, r.bottom};
  ::SetBkColor(dc, m_color);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
}

Vu_rect CVQGrabedGridItem::GetGrabedRect(int) const {
  return m_grid ? m_grid->span_rect(m_column, m_row, m_column_span, m_row_span) : Vu_rect{};
}

// ---- the grid ----

CVQGrid::CVQGrid() = default;

CVQGrid::~CVQGrid() = default;

bool CVQGrid::add_item(std::unique_ptr<CGridItemFace> item, int column, int row, int column_span, int row_span) {
  if (!item || column < 0 || row < 0 || column_span < 1 || row_span < 1 || column + column_span > GetColNumber() ||
      row + row_span > GetRowNumber())
    return false;
  for (int c = column; c < column + column_span; ++c)
    for (int r = row; r < row + row_span; ++r)
      if (GetGridItem(c, r)) return false;
  if (auto* placed = dynamic_cast<CVQGridItem*>(item.get())) placed->place(this, column, row, column_span, row_span);
  m_items.push_back(std::move(item));
  return true;
}

CGridItemFace* CVQGrid::GetGridItem(int column, int row) const {
  for (const auto& item : m_items)
    if (const auto* placed = dynamic_cast<const CVQGridItem*>(item.get()))
      if (column >= placed->column() && column < placed->column() + placed->column_span() && row >= placed->row() &&
          row < placed->row() + placed->row_span())
        return item.get();
  return nullptr;
}

Vu_rect CVQGrid::span_rect(int column, int row, int column_span, int row_span) const {
  Vu_rect r;
  for (int c = 0; c < column && c < GetColNumber(); ++c) r.left += m_widths[static_cast<std::size_t>(c)];
  for (int w = 0; w < row && w < GetRowNumber(); ++w) r.top += m_heights[static_cast<std::size_t>(w)];
  r.right = r.left;
  r.bottom = r.top;
  for (int c = column; c < column + column_span && c < GetColNumber(); ++c)
    r.right += m_widths[static_cast<std::size_t>(c)];
  for (int w = row; w < row + row_span && w < GetRowNumber(); ++w) r.bottom += m_heights[static_cast<std::size_t>(w)];
  return r;
}

Vu_rect CVQGrid::cell_rect(int column, int row) const { return span_rect(column, row, 1, 1); }

Vu_rect CVQGrid::extent() const { return span_rect(0, 0, GetColNumber(), GetRowNumber()); }

CGridItemFace* CVQGrid::item_at(Vu_point p) const {
  for (const auto& item : m_items)
    if (const auto* placed = dynamic_cast<const CVQGrabedGridItem*>(item.get()))
      if (contains(placed->GetGrabedRect(1), p)) return item.get();
  return nullptr;
}

void CVQGrid::init_items() {
  for (const auto& item : m_items) item->Init(*this);
  broadcast(grid_message::layout_changed);
}

void CVQGrid::paint(HDC dc) {
  for (const auto& item : m_items) {
    const int saved = ::SaveDC(dc);
    item->Draw(dc);
    ::RestoreDC(dc, saved);
  }
  for (const auto& item : m_items) {
    const int saved = ::SaveDC(dc);
    item->OnGridMessage(grid_message::draw_overlay, reinterpret_cast<std::intptr_t>(dc), nullptr, 0);
    ::RestoreDC(dc, saved);
  }
}

int CVQGrid::broadcast(int type, std::intptr_t a, void* p, std::intptr_t b) {
  int sum = 0;
  for (const auto& item : m_items) sum += item->OnGridMessage(type, a, p, b);
  return sum;
}

int CVQGrid::preset_changed(CGridItemFace& item) {
  for (const auto& placed : m_items)
    if (placed.get() == &item) return item.OnGridMessage(grid_message::preset_broadcast, 0, nullptr, 0);
  return 0;
}

// ---- the view ----

CVQXYGridView::CVQXYGridView(CVQGrid& grid) : m_grid(&grid) { grid.set_view(this); }

CVQXYGridView::~CVQXYGridView() {
  if (m_grid->view() == this) m_grid->set_view(nullptr);
  if (m_hwnd && ::IsWindow(m_hwnd)) {
    ::SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
    ::DestroyWindow(m_hwnd);
  }
}

bool CVQXYGridView::create(HWND parent, const RECT& rect, UINT id) {
  static const bool registered = [] {
    static const std::wstring name = viz_os::wide_text(window_class);
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &AfxGuardedWndProc<&CVQXYGridView::window_proc>;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = name.c_str();
    return ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!registered) return false;
  m_hwnd = ::CreateWindowExW(0, viz_os::wide_text(window_class).c_str(), L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleA(nullptr), this);
  return m_hwnd != nullptr;
}

void CVQXYGridView::invalidate(const Vu_rect& r) {
  if (!m_hwnd) return;
  const RECT rc{r.left - m_origin.x, r.top - m_origin.y, r.right - m_origin.x, r.bottom - m_origin.y};
  ::InvalidateRect(m_hwnd, &rc, FALSE);
}

void CVQXYGridView::set_origin(Vu_point origin) {
  if (origin.x == m_origin.x && origin.y == m_origin.y) return;
  m_origin = origin;
  if (m_hwnd) ::InvalidateRect(m_hwnd, nullptr, FALSE);
}

CVQXYGridView* CVQXYGridView::from_window(HWND window) noexcept {
  char name[32]{};
  if (!window || !::GetClassNameA(window, name, sizeof name) || lstrcmpiA(name, window_class) != 0) return nullptr;
  return reinterpret_cast<CVQXYGridView*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
}

LRESULT CALLBACK CVQXYGridView::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* view = static_cast<CVQXYGridView*>(create->lpCreateParams);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
    view->m_hwnd = hwnd;
  }
  auto* view = reinterpret_cast<CVQXYGridView*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!view) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  return view->on_message(message, wParam, lParam);
}

void CVQXYGridView::on_paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hwnd, &ps);
  RECT client{};
  ::GetClientRect(m_hwnd, &client);
  const int width = std::max<LONG>(1, client.right), height = std::max<LONG>(1, client.bottom);
  if (!m_buffer || m_buffer->width() != width || m_buffer->height() != height) {
    m_buffer.reset();
    auto buffer = std::make_unique<Memory_dc>(width, height);
    if (buffer->valid()) m_buffer = std::move(buffer);
  }
  HDC target = m_buffer ? m_buffer->dc() : dc;
  ::SetBkColor(target, ::GetSysColor(COLOR_APPWORKSPACE));
  ::ExtTextOutA(target, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
  m_grid->factory().SetVisibleClientRect(
      {client.left + m_origin.x, client.top + m_origin.y, client.right + m_origin.x, client.bottom + m_origin.y});
  POINT before{};
  ::SetViewportOrgEx(target, -m_origin.x, -m_origin.y, &before);
  m_grid->paint(target);
  ::SetViewportOrgEx(target, before.x, before.y, nullptr);
  if (m_buffer) ::BitBlt(dc, 0, 0, width, height, target, 0, 0, SRCCOPY);
  ++m_paints;
  ::EndPaint(m_hwnd, &ps);
}

LRESULT CVQXYGridView::on_message(UINT message, WPARAM wParam, LPARAM lParam) {
  const Vu_point at{GET_X_LPARAM(lParam) + m_origin.x, GET_Y_LPARAM(lParam) + m_origin.y};
  const auto keys = static_cast<UINT>(wParam);
  switch (message) {
    case WM_PAINT:
      on_paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
      m_grid->broadcast(grid_message::resized);
      ::InvalidateRect(m_hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (::GetFocus() != m_hwnd) ::SetFocus(m_hwnd);
      CGridItemFace* item = m_grid->item_at(at);
      if (item != m_focused) {
        if (m_focused) m_focused->Unfocus();
        m_focused = item;
        if (item) item->Focus();
      }
      if (!item) return 0;
      if (message == WM_LBUTTONDOWN) {
        m_pressed = item;
        ::SetCapture(m_hwnd);
        item->OnLButtonDown(keys, at);
      } else if (message == WM_RBUTTONDOWN) {
        item->OnRButtonDown(keys, at);
      } else {
        item->OnLButtonDblClk(keys, at);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (CGridItemFace* item = m_pressed ? m_pressed : m_grid->item_at(at)) item->OnMouseMove(keys, at);
      return 0;
    case WM_LBUTTONUP: {
      CGridItemFace* item = m_pressed ? m_pressed : m_grid->item_at(at);
      m_pressed = nullptr;
      if (::GetCapture() == m_hwnd) ::ReleaseCapture();
      if (item) item->OnLButtonUp(keys, at);
      return 0;
    }
    case WM_CAPTURECHANGED:
      m_pressed = nullptr;
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        POINT pt{};
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_hwnd, &pt);
        CGridItemFace* item = m_grid->item_at({pt.x + m_origin.x, pt.y + m_origin.y});
        if (item && item->OnUpdateCursor()) return TRUE;
      }
      break;
    case WM_CHAR:
      if (m_focused) {
        const UINT repeat = LOWORD(lParam), flags = HIWORD(lParam);
        for (const char32_t c : m_typed_units.take(static_cast<char16_t>(wParam)))
          m_focused->OnChar(static_cast<UINT>(c), repeat, flags);
        return 0;
      }
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
      if (m_focused) {
        const UINT repeat = LOWORD(lParam), flags = HIWORD(lParam);
        const UINT code = static_cast<UINT>(wParam);
        const bool taken = message == WM_KEYDOWN ? m_focused->OnKeyDown(code, repeat, flags)
                           : message == WM_KEYUP ? m_focused->OnKeyUp(code, repeat, flags)
                                                 : m_focused->OnSysKeyDown(code, repeat, flags);
        if (taken || message != WM_SYSKEYDOWN) return 0;
      }
      break;
    case WM_MOUSEWHEEL:
      if (m_focused && m_focused->OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam))) return 0;
      break;
    case WM_COMMAND:
      if (lParam == 0) {
        CGridItemFace* item = m_context ? m_context : m_focused;
        if (item && item->OnCommand(wParam, 0)) return 0;
      }
      break;
    case WM_NCDESTROY:
      m_buffer.reset();
      m_hwnd = nullptr;
      break;
    default:
      break;
  }
  return ::DefWindowProcW(m_hwnd, message, wParam, lParam);
}

// ---- drawing ----

namespace xdraw {

void draw_curve_arrow(HDC dc, Vu_point from, Vu_point to, COLORREF color, int width) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length < 1) return;
  // the bow's control point: a fifth of the length to the left of the middle
  const double bow = length / 5;
  const POINT control{static_cast<LONG>((from.x + to.x) / 2.0 + dy / length * bow),
                      static_cast<LONG>((from.y + to.y) / 2.0 - dx / length * bow)};
  // a quadratic curve as the cubic Bezier GDI draws
  const POINT curve[4] = {{from.x, from.y},
                          {from.x + 2 * (control.x - from.x) / 3, from.y + 2 * (control.y - from.y) / 3},
                          {to.x + 2 * (control.x - to.x) / 3, to.y + 2 * (control.y - to.y) / 3},
                          {to.x, to.y}};
  HPEN pen = ::CreatePen(PS_SOLID, std::max(1, width), color);
  HBRUSH brush = ::CreateSolidBrush(color);
  HGDIOBJ old_pen = ::SelectObject(dc, pen);
  HGDIOBJ old_brush = ::SelectObject(dc, brush);
  ::PolyBezier(dc, curve, 4);
  // the head along the curve's last tangent
  const double tx = to.x - control.x, ty = to.y - control.y;
  const double tl = std::max(1.0, std::sqrt(tx * tx + ty * ty));
  const double ux = tx / tl, uy = ty / tl;
  constexpr double head = 10, half = 4;
  const POINT tip[3] = {
      {to.x, to.y},
      {static_cast<LONG>(to.x - ux * head - uy * half), static_cast<LONG>(to.y - uy * head + ux * half)},
      {static_cast<LONG>(to.x - ux * head + uy * half), static_cast<LONG>(to.y - uy * head - ux * half)}};
  ::Polygon(dc, tip, 3);
  ::SelectObject(dc, old_brush);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(brush);
  ::DeleteObject(pen);
}

}  // namespace xdraw
