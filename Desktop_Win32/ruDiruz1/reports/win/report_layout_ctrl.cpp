#include "reports/win/report_layout_ctrl.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "common/controls/win/fit_wrappers.h"
#include "platform/rp_engine/win/gdi_canvas.h"
#include "reports/report_graphics.h"
#include "reports/win/report_cell_dialog.h"

namespace {

constexpr int margin = 12;  // pixels round the paper

bool register_layout_class() {
  static const bool registered =
      AfxRegisterControlClass(CReportLayoutCtrl::window_class, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNSHADOW + 1)),
                              ::LoadCursor(nullptr, IDC_ARROW)) != FALSE;
  return registered;
}

bool key_down(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

LPCTSTR cursor_of(Report_layout_editor::Pointer pointer) {
  switch (pointer) {
    case Report_layout_editor::Pointer::size:
      return IDC_SIZENWSE;
    case Report_layout_editor::Pointer::move:
      return IDC_SIZEALL;
    case Report_layout_editor::Pointer::cross:
      return IDC_CROSS;
    case Report_layout_editor::Pointer::arrow:
      break;
  }
  return IDC_ARROW;
}

UINT cells_format() {
  static const UINT format = ::RegisterClipboardFormatA(CReportLayoutCtrl::clipboard_format);
  return format;
}

bool put_on_clipboard(HWND owner, const std::string& text) {
  if (text.empty() || !cells_format() || !::OpenClipboard(owner)) return false;
  bool put = false;
  if (::EmptyClipboard()) {
    if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
      if (void* bytes = ::GlobalLock(block)) {
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        ::GlobalUnlock(block);
        put = ::SetClipboardData(cells_format(), block) != nullptr;
      }
      if (!put) ::GlobalFree(block);
    }
  }
  ::CloseClipboard();
  return put;
}

// The clipboard's cells; nullopt when it holds none.
std::optional<std::string> read_clipboard(HWND owner) {
  if (!cells_format() || !::IsClipboardFormatAvailable(cells_format()) || !::OpenClipboard(owner)) return std::nullopt;
  std::optional<std::string> text;
  if (HANDLE block = ::GetClipboardData(cells_format())) {
    const SIZE_T size = ::GlobalSize(block);
    if (const auto* bytes = static_cast<const char*>(::GlobalLock(block))) {
      // up to the terminator, never past the block
      text = std::string(bytes, ::strnlen(bytes, size));
      ::GlobalUnlock(block);
    }
  }
  ::CloseClipboard();
  return text;
}

}  // namespace

CReportLayoutCtrl::CReportLayoutCtrl(rp::CReport& report) : m_editor(report), m_report(report) {
  m_server.on_change = [this] { changed(); };
}

bool CReportLayoutCtrl::open_report(const std::string& utf8_name, std::string& error) {
  rp::CReport report;
  if (!report.LoadReport(utf8_name, error)) return false;
  if (report.pages.empty()) {
    error = "The report has no pages to lay out.";
    return false;
  }
  m_report = std::move(report);
  m_editor.set_columns(m_report.pages.size() > 1 ? 2 : 1);
  return true;
}

CReportLayoutCtrl::~CReportLayoutCtrl() {
  if (m_hWnd) DestroyWindow();
}

BOOL CReportLayoutCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!register_layout_class()) return FALSE;
  if (!CWnd::CreateEx(0, window_class, "", style | WS_TABSTOP | WS_VSCROLL, rect, parent, id)) return FALSE;
  update_scroll_bar();
  return TRUE;
}

double CReportLayoutCtrl::scale() const {
  // a row of pages across the window, its height within the window
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  const double sx = (client.right - 2.0 * margin) / std::max(1, m_editor.grid_size().x);
  const double sy = (client.bottom - 2.0 * margin) / std::max(1, m_report.paper_height);
  return std::max(0.001, std::min(sx, sy));
}

POINT CReportLayoutCtrl::grid_origin() const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  const double s = scale();
  const Report_layout_editor::Point size = m_editor.grid_size();
  const LONG height = static_cast<LONG>(size.y * s);
  const LONG top = height + 2 * margin <= client.bottom ? (client.bottom - height) / 2 : margin - m_scroll_y;
  return {static_cast<LONG>((client.right - size.x * s) / 2), top};
}

POINT CReportLayoutCtrl::to_window_on(int page, std::int32_t x, std::int32_t y) const {
  const Report_layout_editor::Point o = m_editor.page_origin(std::max(0, page));
  const POINT g = grid_origin();
  const double s = scale();
  return {g.x + static_cast<LONG>(std::lround((o.x + x) * s)), g.y + static_cast<LONG>(std::lround((o.y + y) * s))};
}

POINT CReportLayoutCtrl::page_origin() const { return to_window_on(m_editor.page(), 0, 0); }

POINT CReportLayoutCtrl::to_window(std::int32_t x, std::int32_t y) const { return to_window_on(m_editor.page(), x, y); }

void CReportLayoutCtrl::to_grid(POINT p, std::int32_t& x, std::int32_t& y) const {
  const POINT g = grid_origin();
  const double s = scale();
  x = static_cast<std::int32_t>(std::lround((p.x - g.x) / s));
  y = static_cast<std::int32_t>(std::lround((p.y - g.y) / s));
}

void CReportLayoutCtrl::to_report(POINT p, std::int32_t& x, std::int32_t& y) const {
  to_grid(p, x, y);
  const Report_layout_editor::Point o = m_editor.page_origin(m_editor.page());
  x -= o.x;
  y -= o.y;
}

void CReportLayoutCtrl::update_scroll_bar() {
  if (!m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int content = static_cast<int>(m_editor.grid_size().y * scale()) + 2 * margin;
  m_scroll_y = std::clamp(m_scroll_y, 0, std::max(0, content - static_cast<int>(client.bottom)));
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, content, static_cast<UINT>(std::max<LONG>(0, client.bottom)),
                  m_scroll_y, 0};
  ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
}

void CReportLayoutCtrl::scroll_to(int y) {
  m_scroll_y = y;
  update_scroll_bar();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CReportLayoutCtrl::scroll_into_view(int page) {
  if (!m_hWnd || page < 0) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const POINT top = to_window_on(page, 0, 0), bottom = to_window_on(page, 0, m_report.paper_height);
  if (top.y < 0)
    scroll_to(m_scroll_y + top.y - margin);
  else if (bottom.y > client.bottom)
    scroll_to(m_scroll_y + bottom.y - client.bottom + margin);
}

void CReportLayoutCtrl::changed() {
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  // the panel's fields follow the selection
  m_server.RunLinkedClients(fit_command::state);
  m_server.RunLinkedClients(fit_command::value);
  if (on_change) on_change();
}

void CReportLayoutCtrl::paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
  HGDIOBJ old_bitmap = ::SelectObject(memory, bitmap);
  ::FillRect(memory, &client, ::GetSysColorBrush(COLOR_BTNSHADOW));
  HGDIOBJ old_brush = ::SelectObject(memory, ::GetStockObject(WHITE_BRUSH));
  HGDIOBJ old_pen = ::SelectObject(memory, ::GetStockObject(BLACK_PEN));
  (void)CReportGraphicInterface::instance();
  const double s = scale();
  HPEN dotted = ::CreatePen(PS_DOT, 1, RGB(0, 0, 255));
  HPEN light = ::CreatePen(PS_SOLID, 1, RGB(128, 160, 255));
  HPEN current = ::CreatePen(PS_SOLID, 2, RGB(0, 90, 200));
  const int pages = m_editor.page_count();
  for (int p = 0; p < pages; ++p) {
    const POINT a = to_window_on(p, 0, 0), b = to_window_on(p, m_report.paper_width, m_report.paper_height);
    if (b.y < 0 || a.y > client.bottom) continue;  // out of view
    ::SelectObject(memory, ::GetStockObject(BLACK_PEN));
    ::SelectObject(memory, ::GetStockObject(WHITE_BRUSH));
    ::Rectangle(memory, a.x, a.y, b.x, b.y);
    rp::Gdi_canvas canvas(memory, s, s, a);
    const rp::Page& page = m_report.pages[static_cast<std::size_t>(p)];
    rp::draw_page_cells(page, canvas, p + 1, pages, 0);
    ::SelectObject(memory, ::GetStockObject(NULL_BRUSH));
    if (pages > 1 && p == m_editor.page()) {
      // the current page, where a paste goes
      ::SelectObject(memory, current);
      ::Rectangle(memory, a.x - 3, a.y - 3, b.x + 3, b.y + 3);
    }
    auto box = [&](const rp::Cell& c, int grow) {
      const POINT q1 = to_window_on(p, c.rect.left, c.rect.top),
                  q2 = to_window_on(p, c.rect.left + c.rect.width, c.rect.top + c.rect.height);
      ::Rectangle(memory, std::min(q1.x, q2.x) - grow, std::min(q1.y, q2.y) - grow, std::max(q1.x, q2.x) + grow + 1,
                  std::max(q1.y, q2.y) + grow + 1);
      return q2;
    };
    // the cell under the mouse: a light box
    const int hovered = m_editor.hovered();
    if (p == m_editor.hovered_page() && hovered >= 0 && hovered < static_cast<int>(page.cells.size()) &&
        !m_editor.is_selected_on(p, hovered)) {
      ::SelectObject(memory, light);
      (void)box(page.cells[static_cast<std::size_t>(hovered)], 2);
    }
    // the selection: a dotted box, and the size square of boxes
    ::SelectObject(memory, dotted);
    for (const int i : m_editor.selection_on(p)) {
      const rp::Cell& c = page.cells[static_cast<std::size_t>(i)];
      const POINT q = box(c, 1);
      if (c.kind != rp::Report_cell_kind::line) {
        const int h = std::max(3, static_cast<int>(Report_layout_editor::handle_size * s / 2));
        RECT square{q.x - h, q.y - h, q.x + h, q.y + h};
        ::FillRect(memory, &square, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
      }
    }
  }
  if (const auto band = m_editor.band()) {
    ::SelectObject(memory, dotted);
    ::SelectObject(memory, ::GetStockObject(NULL_BRUSH));
    const POINT p = to_window(band->left, band->top), q = to_window(band->left + band->width, band->top + band->height);
    ::Rectangle(memory, p.x, p.y, q.x, q.y);
  }
  ::SelectObject(memory, old_pen);
  ::SelectObject(memory, old_brush);
  ::DeleteObject(dotted);
  ::DeleteObject(light);
  ::DeleteObject(current);
  ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old_bitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::EndPaint(m_hWnd, &ps);
}

bool CReportLayoutCtrl::copy_to_clipboard() { return put_on_clipboard(m_hWnd, m_editor.copy_selection()); }

bool CReportLayoutCtrl::cut_to_clipboard() {
  // the cells go only once the clipboard holds them
  if (!put_on_clipboard(m_hWnd, m_editor.copy_selection())) return false;
  (void)m_editor.delete_selection();
  changed();
  return true;
}

bool CReportLayoutCtrl::paste_from_clipboard(std::string& error) {
  error.clear();
  const std::optional<std::string> text = read_clipboard(m_hWnd);
  if (!text) return false;
  if (!m_editor.paste(*text, error)) return false;
  changed();
  return true;
}

bool CReportLayoutCtrl::edit_cell_properties() {
  if (m_editor.selected_count() != 1 || m_editor.selection().size() != 1 || m_editor.dragging()) return false;
  const int cell = m_editor.selection().front();
  CReportCellDialog dialog(m_editor.cells()[static_cast<std::size_t>(cell)], CWnd::FromHandle(::GetAncestor(m_hWnd, GA_ROOT)));
  if (dialog.DoModal() != IDOK) return false;
  if (!m_editor.set_cell(cell, dialog.cell())) return false;
  changed();
  return true;
}

void CReportLayoutCtrl::context_menu(POINT screen) {
  POINT at = screen;
  if (screen.x == -1 && screen.y == -1) {  // the menu key: at the window's corner
    at = {4, 4};
    ::ClientToScreen(m_hWnd, &at);
  } else {
    // a cell under the mouse not selected yet becomes the selection
    POINT client = screen;
    ::ScreenToClient(m_hWnd, &client);
    std::int32_t x = 0, y = 0;
    to_grid(client, x, y);
    const int page = m_editor.page_at(x, y);
    const Report_layout_editor::Point o = m_editor.page_origin(std::max(0, page));
    const int hit = m_editor.hit_on(page, x - o.x, y - o.y).cell;
    if (hit >= 0 && !m_editor.is_selected_on(page, hit)) {
      m_editor.press_in_grid(x, y, false);
      m_editor.release_in_grid(x, y);
      changed();
    }
  }
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, MF_STRING | (m_editor.selected_count() == 1 ? 0u : MF_GRAYED), properties_command,
                "Properties");
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, m_hWnd, nullptr));
  ::DestroyMenu(menu);
  if (chosen == properties_command) (void)edit_cell_properties();
}

void CReportLayoutCtrl::key(WPARAM k) {
  const bool ctrl = key_down(VK_CONTROL), shift = key_down(VK_SHIFT);
  if ((ctrl && (k == 'C' || k == VK_INSERT))) {
    (void)copy_to_clipboard();
    return;
  }
  if ((ctrl && k == 'X') || (shift && k == VK_DELETE)) {
    (void)cut_to_clipboard();
    return;
  }
  if ((ctrl && k == 'V') || (shift && k == VK_INSERT)) {
    std::string error;
    if (!paste_from_clipboard(error) && !error.empty())
      ::MessageBoxA(::GetAncestor(m_hWnd, GA_ROOT), error.c_str(), "Paste", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  bool done = false;
  switch (k) {
    case 'Z':
      done = ctrl && m_editor.undo();
      break;
    case 'Y':
      done = ctrl && m_editor.redo();
      break;
    case 'A':
    case VK_NUMPAD1:
      if (ctrl) {
        m_editor.select_all();
        done = true;
      }
      break;
    case VK_DELETE:
      done = m_editor.delete_selection();
      break;
    case VK_TAB:
      done = m_editor.step(!shift);
      if (done) scroll_into_view(m_editor.page());
      break;
    case VK_LEFT:
      done = m_editor.nudge(-nudge_step, 0);
      break;
    case VK_RIGHT:
      done = m_editor.nudge(nudge_step, 0);
      break;
    case VK_UP:
      done = m_editor.nudge(0, -nudge_step);
      break;
    case VK_DOWN:
      done = m_editor.nudge(0, nudge_step);
      break;
    case VK_NEXT:
      done = m_editor.set_page(m_editor.page() + 1);
      if (done) scroll_into_view(m_editor.page());
      break;
    case VK_PRIOR:
      done = m_editor.set_page(m_editor.page() - 1);
      if (done) scroll_into_view(m_editor.page());
      break;
    case VK_ESCAPE:
      m_editor.clear_selection();
      done = true;
      break;
    case VK_RETURN:
      (void)edit_cell_properties();
      return;
    default:
      break;
  }
  if (done) changed();
}

LRESULT CReportLayoutCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  std::int32_t x = 0, y = 0;
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
    case WM_LBUTTONDOWN:
      ::SetFocus(m_hWnd);
      ::SetCapture(m_hWnd);
      to_grid(at, x, y);
      m_editor.press_in_grid(x, y, (wParam & MK_CONTROL) != 0);
      changed();
      return 0;
    case WM_LBUTTONDBLCLK:
      // the press before it selected the cell and made its page current
      to_report(at, x, y);
      if (m_editor.hit(x, y).cell >= 0) (void)edit_cell_properties();
      return 0;
    case WM_SIZE:
      update_scroll_bar();
      break;
    case WM_VSCROLL: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
      ::GetScrollInfo(m_hWnd, SB_VERT, &info);
      int to = m_scroll_y;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: to -= 20; break;
        case SB_LINEDOWN: to += 20; break;
        case SB_PAGEUP: to -= client.bottom; break;
        case SB_PAGEDOWN: to += client.bottom; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: to = info.nTrackPos; break;
        case SB_TOP: to = 0; break;
        case SB_BOTTOM: to = info.nMax; break;
        default: break;
      }
      scroll_to(to);
      return 0;
    }
    case WM_MOUSEWHEEL:
      scroll_to(m_scroll_y - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * wheel_step);
      return 0;
    case WM_CONTEXTMENU:
      context_menu(at);
      return 0;
    case WM_MOUSEMOVE:
      to_grid(at, x, y);
      if (m_editor.dragging()) {
        m_editor.drag_in_grid(x, y);
        changed();
      } else if (m_editor.hover_in_grid(x, y)) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
      }
      return 0;
    case WM_MOUSELEAVE:
      m_editor.leave();
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == m_hWnd) {
        POINT p{};
        ::GetCursorPos(&p);
        ::ScreenToClient(m_hWnd, &p);
        to_grid(p, x, y);
        ::SetCursor(::LoadCursor(nullptr, cursor_of(m_editor.dragging() ? Report_layout_editor::Pointer::move
                                                                         : m_editor.pointer_in_grid(x, y))));
        return TRUE;
      }
      break;
    case WM_LBUTTONUP:
      if (m_editor.dragging()) {
        to_grid(at, x, y);
        m_editor.release_in_grid(x, y);
        changed();
      }
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      if (m_editor.dragging()) {
        m_editor.finish();
        changed();
      }
      break;
    case WM_KEYDOWN:
      key(wParam);
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
