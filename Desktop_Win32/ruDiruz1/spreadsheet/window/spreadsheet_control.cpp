/*
 * Shows a spreadsheet frame in a child window through a memory bitmap and turns window messages
 * into calls on that frame. Changes arrive either as invalidate(), which has the whole bitmap
 * drawn again, or as paint_commands(), which leaves a batch of rectangles and scrolls in
 * m_pending. Both end in on_paint(), which brings the bitmap up to date and copies the update
 * rectangle to the screen. A resize only marks the bitmap invalid, and the next paint makes a new
 * one. Printing goes past the bitmap with a layout and fonts of its own.
 */
#include "spreadsheet/window/spreadsheet_control.h"

#include <algorithm>
#include <climits>
#include <string>

#include <windowsx.h>

#include "spreadsheet/paint/sheet_painter.h"
#include "spreadsheet/window/delayed_editor_start.h"
#include "spreadsheet/sheet/sheet_print.h"
#include "spreadsheet/window/table_cell_source.h"
#include "spreadsheet/window/ui_delay_timer_win.h"
#include "spreadsheet/window/update_queue_window.h"

Spreadsheet_control::Spreadsheet_control() : m_frame(*this) { m_frame.table().set_level_prompt(&m_level_prompt); }

Spreadsheet_control::~Spreadsheet_control() {
  // a batch still queued for this window must never reach it
  thread_update_queue().forget_target(this);
  release_back_buffer();
  // Destroyed here, while the object is still a Spreadsheet_control, so the last messages still
  // reach this WindowProc. IsWindow covers a handle whose window has already gone.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

bool Spreadsheet_control::register_window_class() {
  // The lambda runs once per process and its result is kept, so a failure is not tried again by
  // later calls.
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
  // the thread's queued repaints and refreshes reach their targets through it
  install_update_queue_window();
  // delayed starts (the click-to-edit pause) come back through the thread's timer
  install_ui_delay_timer(thread_delay_queue());
  // The procedure has to be set before Create, since nothing here registers for dropped files
  // later.
  if (!m_drop_files_procedure.empty()) {
    ::DragAcceptFiles(m_hWnd, TRUE);
    using Filter = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    if (HMODULE user32 = ::LoadLibraryA("user32.dll")) {
      // Looked up at run time because older Windows does not export it. Without it no message is
      // admitted and the window is still created.
      if (auto filter = reinterpret_cast<Filter>(
              reinterpret_cast<void*>(::GetProcAddress(user32, "ChangeWindowMessageFilterEx"))))
        for (UINT message : admitted_drop_messages)
          if (filter(m_hWnd, message, 1 /* allow */, nullptr)) ++m_admitted_messages;
      ::FreeLibrary(user32);
    }
  }
  // Gives the frame its view rectangle before Create returns. If a WM_SIZE during creation already
  // did, set_view_rect finds the same rectangle and does nothing.
  on_size();
  return TRUE;
}

void Spreadsheet_control::on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t) {
  batch.reset();
  invalidate();
}

void Spreadsheet_control::invalidate() {
  // the whole back buffer is painted again: what waits is covered by it
  m_full_repaint = true;
  m_pending.reset();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

namespace {

bool has_scroll(const Update_content_commands& batch) noexcept {
  for (const Update_content_command* n = batch.chain.first; n; n = n->next)
    if (n->kind == update_command_kind::scroll) return true;
  return false;
}

}  // namespace

// The screen shows the commands' rectangles again from the back buffer after
// the painter has carried them out there. Pixels move only over what is
// painted already: a waiting batch is painted before a scroll is added, and
// a scroll is painted at once.
void Spreadsheet_control::paint_commands(std::unique_ptr<Update_content_commands> batch) {
  if (!batch) return;
  // A batch describes changes to the picture already in the buffer. With no valid picture, a
  // hidden window or a full repaint already due, it is dropped and everything is painted anew.
  if (!m_hWnd || !::IsWindowVisible(m_hWnd) || !m_buffer_valid || m_full_repaint) {
    invalidate();
    return;
  }
  const bool scrolls = has_scroll(*batch);
  // UpdateWindow sends WM_PAINT directly, so on_paint() has consumed the waiting batch before the
  // loop below moves any pixels.
  if (scrolls && m_pending) ::UpdateWindow(m_hWnd);
  for (const Update_content_command* n = batch->chain.first; n; n = n->next) {
    if (n->kind == update_command_kind::invalidate) {
      const Vu_rect r = normalized(static_cast<const Invalidate_command&>(*n).rect);
      const RECT rc{r.left, r.top, r.right, r.bottom};
      ::InvalidateRect(m_hWnd, &rc, FALSE);
    } else if (n->kind == update_command_kind::scroll) {
      // the screen's pixels move as the buffer's will; what the window
      // cannot move (covered parts) it invalidates itself
      const auto& c = static_cast<const Scroll_command&>(*n);
      // The first rectangle is the source of the move, the second bounds what may change. With dy
      // = -20, source rows 20 to 399 land on 0 to 379.
      const Vu_rect sr = normalized(c.scroll), cr = normalized(c.clip);
      const RECT scroll{sr.left, sr.top, sr.right, sr.bottom}, clip{cr.left, cr.top, cr.right, cr.bottom};
      ::ScrollWindowEx(m_hWnd, c.dx, c.dy, &scroll, &clip, nullptr, nullptr, SW_INVALIDATE);
    }
  }
  // Joined rather than overwritten by the move below. The window's update region already covers
  // the rectangles of both batches.
  if (m_pending) batch->join_commands(*m_pending);
  m_pending = std::move(batch);
  // The screen has moved but the buffer has not. Until on_paint() carries out the scroll there, a
  // copy from the buffer would bring back old positions.
  if (scrolls) ::UpdateWindow(m_hWnd);
}

void Spreadsheet_control::scrollbars_changed() {
  if (!m_hWnd) return;
  // The maximum is inclusive: 100 rows with 20 in view give max 99 and page 20, so the furthest
  // position is 99 - 20 + 1 = 80. Showing or hiding a bar changes the client size and can re-enter
  // through WM_SIZE; that ends once set_view_rect gets an unchanged rectangle.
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

// The scroll message carries only 16 bits of position, so row 70000 would arrive as 4464.
// SIF_TRACKPOS gives the full 32-bit value.
int Spreadsheet_control::thumb_position(int bar) const {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_TRACKPOS;
  ::GetScrollInfo(m_hWnd, bar, &si);
  return si.nTrackPos;
}

void Spreadsheet_control::release_back_buffer() {
  if (m_buffer_dc) {
    // A bitmap cannot be deleted while it is selected into a DC, so the DC's first bitmap goes
    // back in before both are deleted. The fields are cleared afterwards, which lets the
    // destructor, WM_NCDESTROY and on_paint() all call this in any order.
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
  // The waiting commands hold coordinates of the old size, and the new buffer is painted whole
  // anyway.
  m_pending.reset();
  RECT rc{};
  ::GetClientRect(m_hWnd, &rc);
  m_frame.set_view_rect({rc.left, rc.top, rc.right, rc.bottom});
}

void Spreadsheet_control::on_paint() {
  // Read before BeginPaint, which validates the window and would leave this rectangle empty.
  RECT update{};
  ::GetUpdateRect(m_hWnd, &update, FALSE);
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // An empty client area still asks for one pixel, because a zero size makes
  // CreateCompatibleBitmap return a monochrome bitmap.
  const int width = std::max<LONG>(1, client.right - client.left);
  const int height = std::max<LONG>(1, client.bottom - client.top);
  if (!m_buffer_valid) {
    release_back_buffer();
    m_full_repaint = true;
    m_buffer_dc = ::CreateCompatibleDC(dc);
    // Made compatible with the window's DC: a new memory DC holds a monochrome bitmap, and one
    // compatible with it would be monochrome too. If this fails, the next paint releases what was
    // made and tries again.
    m_buffer_bitmap = m_buffer_dc ? ::CreateCompatibleBitmap(dc, width, height) : nullptr;
    if (m_buffer_bitmap) {
      m_buffer_old = ::SelectObject(m_buffer_dc, m_buffer_bitmap);
      m_buffer_size = {width, height};
      m_buffer_valid = true;
    }
  }
  if (m_buffer_valid) {
    if (m_full_repaint) {
      m_pending.reset();
      // Cleared before painting, so an invalidate() that comes during the paint is kept for the
      // next one.
      m_full_repaint = false;
      paint_table(m_buffer_dc, client);
    } else if (m_pending) {
      // scrolls and changed cells: the buffer is painted where they say
      const std::unique_ptr<Update_content_commands> batch = std::move(m_pending);
      paint_table(m_buffer_dc, client, batch.get(), &update);
      ++m_command_paints;
    } else {
      paint_table(m_buffer_dc, client, nullptr, &update);
    }
    ::BitBlt(dc, update.left, update.top, update.right - update.left, update.bottom - update.top, m_buffer_dc,
             update.left, update.top, SRCCOPY);
  } else {
    m_pending.reset();
    paint_table(dc, client);  // no memory for a buffer: straight on screen
  }
  ++m_paints;
  ::EndPaint(m_hWnd, &ps);
  // Runs after EndPaint, when the paint DC has been given back.
  if (after_paint) after_paint();
}

// Builds the layout afresh from the frame on each call, so no geometry is kept between paints. A
// null batch means there are no commands to carry out, and a null update asks for the whole client
// area.
void Spreadsheet_control::paint_table(HDC dc, const RECT& client, Update_content_commands* batch, const RECT* update) {
  Sheet_column_set columns;
  Sheet_layout_settings settings;
  frame_layout(m_frame, columns, settings);
  Sheet_layout layout;
  layout.setup(settings, &columns, &m_frame.table().rows(), true);
  Sheet_paint_settings paint_settings;
  frame_paint_settings(m_frame, paint_settings);
  // fonts follow the store's change ticket; the painter starts the table anew
  // for another zoom, resolution or default font
  Table_cell_source cells(m_frame.table(), m_frame.store());
  const Presentation_contract* contract = m_frame.table().contract();
  const void* preset = contract ? contract->preset : nullptr;
  // Both are compared by address only. Font indices made under one preset or contract would pick
  // wrong fonts under another, so a change of either empties both caches.
  if (preset != m_fonts_preset || contract != m_fonts_contract) {
    m_fonts.indices.clear();          // column levels of another preset
    m_row_fonts = Cell_font_cache{};  // row styles of another presentation
    m_fonts_preset = preset;
    m_fonts_contract = contract;
  }
  cells.set_row_fonts(&m_row_fonts);
  cells.set_pictures(&m_pictures);
  const Vu_rect area{client.left, client.top, client.right, client.bottom};
  const Vu_rect asked = update ? Vu_rect{update->left, update->top, update->right, update->bottom} : area;
  Sheet_painter painter(dc, layout, cells, m_fonts, paint_settings, area, asked, m_frame.table().painter_flags());
  painter.paint(batch, paint_layer::all);
}

bool Spreadsheet_control::print(HDC dc, const RECT& page) {
  if (!dc || page.right <= page.left || page.bottom <= page.top) return false;
  Sheet_column_set columns;
  Sheet_layout_settings screen;
  frame_layout(m_frame, columns, screen);
  // the page's own ratios; the screen's stay as every other layout uses them
  const int dpi_x = ::GetDeviceCaps(dc, LOGPIXELSX), dpi_y = ::GetDeviceCaps(dc, LOGPIXELSY);
  const Screen_ratios device{himetric_ratio_for_dpi(dpi_x), himetric_ratio_for_dpi(dpi_y)};
  const Vu_rect area{page.left, page.top, page.right, page.bottom};
  const Sheet_layout_settings settings = page_layout_settings(screen, area, device);
  Sheet_layout layout;
  layout.ratio = device;
  layout.setup(settings, &columns, &m_frame.table().rows(), true);
  Table_cell_source cells(m_frame.table(), m_frame.store());
  // Pictures are shared with the screen, but the row font cache is not handed over.
  cells.set_pictures(&m_pictures);
  Sheet_paint_settings paint_settings;
  frame_paint_settings(m_frame, paint_settings);
  std::vector<CLogFont> fonts;  // made for the device, not shared with the screen's
  // Undoes what the painter selects or sets in the caller's DC, and does so while the fonts above
  // still exist.
  const int saved = ::SaveDC(dc);
  Sheet_painter painter(dc, layout, cells, fonts, paint_settings, area, area, m_frame.table().painter_flags());
  painter.paint(nullptr, paint_layer::all);
  ::RestoreDC(dc, saved);
  return true;
}

// Swallows mouse moves that report an unchanged position. The first move to a point passes, and so
// does its first repeat (repeats is 0); from the second repeat on TRUE is returned and the message
// goes no further. The state is static, so all controls share it.
BOOL Spreadsheet_control::PreTranslateMessage(MSG* msg) {
  if (!msg || msg->message != WM_MOUSEMOVE) return FALSE;
  static POINT last{LONG_MIN, LONG_MIN};
  static int repeats = 0;
  if (msg->pt.x == last.x && msg->pt.y == last.y) return repeats++ > 0 ? TRUE : FALSE;
  last = msg->pt;
  repeats = 0;
  return FALSE;
}

// Cases that return have dealt with the message fully; those that break also pass it to
// CWnd::WindowProc.
LRESULT Spreadsheet_control::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // any input to the table disarms a pending click-to-edit start
  if ((message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
      (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEMOVE) || message == WM_VSCROLL ||
      message == WM_HSCROLL)
    Ascii_editor_delayed_runner::instance().cancel();
  switch (message) {
    case WM_PAINT:
      on_paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PRINTCLIENT: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      // Draws the whole client area into the caller's DC. The back buffer and any waiting batch
      // stay as they are.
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
    case WM_CHAR:
      m_frame.on_char(static_cast<unsigned>(wParam), ::GetKeyState(VK_CONTROL) < 0);
      break;
    case WM_MOUSEWHEEL: {
      const auto keys = GET_KEYSTATE_WPARAM(wParam);
      m_frame.on_wheel(GET_WHEEL_DELTA_WPARAM(wParam), (keys & MK_CONTROL) != 0, (keys & MK_SHIFT) != 0);
      return 0;
    }
    case WM_VSCROLL: {
      const unsigned code = LOWORD(wParam);
      // Only the two thumb codes carry a position; for the others the frame works out the target
      // itself and gets 0.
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
      // SetFocus delivers WM_SETFOCUS before it returns, so the frame has handled the focus before
      // the row is looked up.
      if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
      Sheet_paint_list list;
      m_frame.build_paint_list(list);
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      for (const Sheet_paint_row& row : list.rows)
        if (y >= row.rect.top && y < row.rect.bottom && x >= row.rect.left && x < row.rect.right) {
          // Listed rows count from the top of the view: with top row 40, a click on listed row 2
          // selects row 42. A click outside the rows changes nothing.
          m_frame.table().set_current_row(m_frame.table().top_row() + row.row);
          invalidate();
          break;
        }
      break;
    }
    case WM_SETFOCUS: {
      // The base class goes first here, so the frame repaints its current cell after the default
      // focus handling.
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      m_frame.on_set_focus();
      return r;
    }
    case WM_KILLFOCUS:
      m_frame.table().end_type_to_search();  // losing the focus ends a search
      m_frame.on_kill_focus();
      break;
    case WM_NCDESTROY:
      // The window can go before the object does, for instance with its parent, so the buffer is
      // freed here as well as in the destructor.
      release_back_buffer();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
