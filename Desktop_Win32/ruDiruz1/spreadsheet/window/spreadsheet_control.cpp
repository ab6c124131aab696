#include "spreadsheet/window/spreadsheet_control.h"

#include <algorithm>
#include <string>

#include <windowsx.h>

namespace {

constexpr COLORREF grid_colour = RGB(216, 216, 216);
constexpr COLORREF caption_colour = RGB(236, 236, 236);
constexpr COLORREF current_colour = RGB(204, 224, 255);
constexpr COLORREF group_colour = RGB(246, 246, 240);
constexpr int tree_indent = 400;  // HIMETRIC per tree level
constexpr int text_margin = 3;    // pixels

RECT to_rect(const Vu_rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

void fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

HFONT make_font(const Sheet_zoom& zoom, bool bold) {
  const int height = std::max(6, zoom.pixels_y(300));
  return ::CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
}

void draw_text(HDC dc, const std::string& text, RECT r, UINT align) {
  r.left += text_margin;
  r.right -= text_margin;
  if (r.right <= r.left || text.empty()) return;
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
              align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

}  // namespace

Spreadsheet_control::Spreadsheet_control() : m_frame(*this) {}

Spreadsheet_control::~Spreadsheet_control() {
  // a batch still queued for this window must never reach it
  thread_update_queue().forget_target(this);
  release_back_buffer();
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

bool Spreadsheet_control::register_window_class() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(15));
    wc.lpszClassName = window_class;
    return ::RegisterClassA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

BOOL Spreadsheet_control::Create(LPCSTR, LPCSTR, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                                 CCreateContext*) {
  if (!register_window_class()) return FALSE;
  if (!CreateEx(WS_EX_COMPOSITED, window_class, nullptr, style, rect, parent, id, nullptr)) return FALSE;
  on_size();
  return TRUE;
}

void Spreadsheet_control::on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t) {
  batch.reset();
  invalidate();
}

void Spreadsheet_control::invalidate() {
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void Spreadsheet_control::scrollbars_changed() {
  if (!m_hWnd) return;
  const auto apply = [&](int bar, const Frame_scrollbar& s) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = s.max;
    si.nPage = static_cast<UINT>(std::max(0, s.page));
    si.nPos = s.pos;
    ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
  };
  apply(SB_VERT, m_frame.vertical_scrollbar());
  apply(SB_HORZ, m_frame.horizontal_scrollbar());
}

int Spreadsheet_control::thumb_position(int bar) const {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_TRACKPOS;
  ::GetScrollInfo(m_hWnd, bar, &si);
  return si.nTrackPos;
}

void Spreadsheet_control::release_back_buffer() {
  if (m_buffer_dc) {
    if (m_buffer_old) ::SelectObject(m_buffer_dc, m_buffer_old);
    ::DeleteDC(m_buffer_dc);
  }
  if (m_buffer_bitmap) ::DeleteObject(m_buffer_bitmap);
  m_buffer_dc = nullptr;
  m_buffer_bitmap = nullptr;
  m_buffer_old = nullptr;
  m_buffer_size = {0, 0};
  m_buffer_valid = false;
}

void Spreadsheet_control::on_size() {
  m_buffer_valid = false;  // rebuilt by the next paint, never here
  RECT rc{};
  ::GetClientRect(m_hWnd, &rc);
  m_frame.set_view_rect({rc.left, rc.top, rc.right, rc.bottom});
}

void Spreadsheet_control::on_paint() {
  RECT update{};
  ::GetUpdateRect(m_hWnd, &update, FALSE);
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int width = std::max<LONG>(1, client.right - client.left);
  const int height = std::max<LONG>(1, client.bottom - client.top);
  if (!m_buffer_valid) {
    release_back_buffer();
    m_buffer_dc = ::CreateCompatibleDC(dc);
    m_buffer_bitmap = m_buffer_dc ? ::CreateCompatibleBitmap(dc, width, height) : nullptr;
    if (m_buffer_bitmap) {
      m_buffer_old = ::SelectObject(m_buffer_dc, m_buffer_bitmap);
      m_buffer_size = {width, height};
      m_buffer_valid = true;
    }
  }
  if (m_buffer_valid) {
    paint_table(m_buffer_dc, client);
    ::BitBlt(dc, update.left, update.top, update.right - update.left, update.bottom - update.top, m_buffer_dc,
             update.left, update.top, SRCCOPY);
  } else {
    paint_table(dc, client);  // no memory for a buffer: straight on screen
  }
  ++m_paints;
  ::EndPaint(m_hWnd, &ps);
}

void Spreadsheet_control::paint_table(HDC dc, const RECT& client) {
  fill(dc, client, RGB(255, 255, 255));
  Sheet_paint_list list;
  m_frame.build_paint_list(list);
  const Spreadsheet_table& table = m_frame.table();
  const Sheet_zoom zoom = m_frame.paint_geometry().zoom;
  HFONT normal = make_font(zoom, false);
  HFONT bold = make_font(zoom, true);
  HGDIOBJ old_font = ::SelectObject(dc, normal);
  HPEN pen = ::CreatePen(PS_SOLID, 1, grid_colour);
  HGDIOBJ old_pen = ::SelectObject(dc, pen);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));

  const auto frame_rect = [&](const RECT& r) {
    ::MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    ::LineTo(dc, r.right - 1, r.bottom - 1);
    ::LineTo(dc, r.right - 1, r.top - 1);
  };

  for (const Sheet_paint_row& row : list.rows) {
    const RECT r = to_rect(row.rect);
    if (row.marks & sheet_row_mark::current) fill(dc, r, current_colour);
    else if (row.node_flags & sheet_node_flag::group_row) fill(dc, r, group_colour);
  }
  std::size_t row_at = 0;
  for (const Sheet_paint_cell& cell : list.cells) {
    while (row_at < list.rows.size() && list.rows[row_at].row != cell.row) ++row_at;
    const bool group = row_at < list.rows.size() && (list.rows[row_at].node_flags & sheet_node_flag::group_row);
    const int level = row_at < list.rows.size() ? list.rows[row_at].level : 1;
    RECT r = to_rect(cell.rect);
    frame_rect(r);
    RECT text = r;
    if (cell.column == 0) text.left += zoom.pixels_x(tree_indent * std::max(0, level - 1));
    ::SelectObject(dc, group ? bold : normal);
    const bool numeric_column = cell.column > 0;
    draw_text(dc, table.cell_text(cell.column, cell.row), text, numeric_column ? DT_RIGHT : DT_LEFT);
  }
  ::SelectObject(dc, bold);
  for (const Sheet_paint_cell& cap : list.captions) {
    RECT r = to_rect(cap.rect);
    fill(dc, r, caption_colour);
    frame_rect(r);
    draw_text(dc, table.column_title(cap.column), r, DT_LEFT);
  }

  ::SelectObject(dc, old_pen);
  ::SelectObject(dc, old_font);
  ::DeleteObject(pen);
  ::DeleteObject(normal);
  ::DeleteObject(bold);
}

LRESULT Spreadsheet_control::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      on_paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PRINTCLIENT: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      paint_table(reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    case WM_SIZE:
      on_size();
      break;
    case WM_GETDLGCODE:
      return dialog_code;
    case WM_KEYDOWN:
      m_frame.on_key_down(static_cast<unsigned>(wParam), ::GetKeyState(VK_CONTROL) < 0);
      break;
    case WM_MOUSEWHEEL: {
      const auto keys = GET_KEYSTATE_WPARAM(wParam);
      m_frame.on_wheel(GET_WHEEL_DELTA_WPARAM(wParam), (keys & MK_CONTROL) != 0, (keys & MK_SHIFT) != 0);
      return 0;
    }
    case WM_VSCROLL: {
      const unsigned code = LOWORD(wParam);
      const bool thumb = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
      m_frame.on_vscroll(code, thumb ? thumb_position(SB_VERT) : 0);
      return 0;
    }
    case WM_HSCROLL: {
      const unsigned code = LOWORD(wParam);
      const bool thumb = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
      m_frame.on_hscroll(code, thumb ? thumb_position(SB_HORZ) : 0);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
      Sheet_paint_list list;
      m_frame.build_paint_list(list);
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      for (const Sheet_paint_row& row : list.rows)
        if (y >= row.rect.top && y < row.rect.bottom && x >= row.rect.left && x < row.rect.right) {
          m_frame.table().set_current_row(m_frame.table().top_row() + row.row);
          invalidate();
          break;
        }
      break;
    }
    case WM_NCDESTROY:
      release_back_buffer();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
