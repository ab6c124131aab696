/*
 * Edits a text inside a rectangle of another window, drawing it there itself while a nested
 * message loop takes that window's mouse and key input. attach() starts the edit and passes
 * messages to handle(), which either feeds the hosted editor or leaves the message for normal
 * dispatch. The overrides supply text widths, scrolling and invalidation, and update_viewer_area()
 * draws rows, selection and caret from the editor's state. The loop runs until is_ended() turns
 * true.
 */
#include "editor/window/ascii_editor_tool.h"

#include <algorithm>

#include "editor/text/line_iterator.h"

namespace {
RECT to_rect(const Edit_rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
bool is_empty(const Edit_rect& r) { return r.right <= r.left || r.bottom <= r.top; }
int key_mask(LPARAM flags) {
  int mask = 0;
  if (::GetKeyState(VK_CONTROL) < 0) mask |= caret_mask::ctrl;
  if (::GetKeyState(VK_SHIFT) < 0) mask |= caret_mask::extend;
  // Bit 29 of a key message's flags is set while Alt is down; the other two keys have to be asked
  // for.
  if (flags & (1 << 29)) mask |= caret_mask::alt;
  return mask;
}
}  // namespace

Ascii_editor_tool::Ascii_editor_tool() {
  LOGFONTA font{};
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
  // A copy of the stock font, owned by the tool, so the destructor may delete it.
  m_font = ::CreateFontIndirectA(&font);
  m_measure_dc = ::CreateCompatibleDC(nullptr);
  ::SelectObject(m_measure_dc, m_font);
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(m_measure_dc, &metrics);
  m_char_height = std::max(1, static_cast<int>(metrics.tmHeight));
}

Ascii_editor_tool::~Ascii_editor_tool() {
  if (m_timer && m_window && ::IsWindow(m_window)) ::KillTimer(m_window, m_timer);
  // The context goes first: a font still selected into one must not be deleted.
  if (m_measure_dc) ::DeleteDC(m_measure_dc);
  if (m_font) ::DeleteObject(m_font);
}

int Ascii_editor_tool::GetTextExtent(const char* text, int n) const {
  if (n <= 0) return 0;
  SIZE size{};
  ::GetTextExtentPoint32A(m_measure_dc, text, n, &size);
  // Measured in the tool's own memory context, so widths are available outside painting; a failed
  // call leaves 0.
  return size.cx;
}

bool Ascii_editor_tool::hit_test(POINT screen) const {
  if (!m_window || is_empty(area())) return false;
  POINT origin{0, 0};
  ::ClientToScreen(m_window, &origin);
  // The area is in client coordinates, so the client origin is added; the right and bottom edges
  // lie outside.
  const RECT r = to_rect(area());
  return screen.x >= r.left + origin.x && screen.x < r.right + origin.x && screen.y >= r.top + origin.y &&
         screen.y < r.bottom + origin.y;
}

void Ascii_editor_tool::invalidate_host(const Edit_rect& now, const Edit_rect& previous) {
  if (!m_window || !::IsWindow(m_window)) return;
  RECT both = to_rect(now);
  // The previous rectangle is included so that the window repaints what a moved or shrunken area
  // no longer covers.
  if (!is_empty(previous)) {
    const RECT before = to_rect(previous);
    ::UnionRect(&both, &both, &before);
  }
  ::InvalidateRect(m_window, &both, TRUE);
}

void Ascii_editor_tool::DrawCaret(int) {
  // Nothing is drawn here: the caret is switched on, whatever its blink phase, and appears with
  // the next paint.
  m_caret_on = true;
  Invalidate(0);
}

void Ascii_editor_tool::EnsureCaretVisible() {
  const int width = std::max(1, area().right - area().left - 4);
  int x = 0;
  int y = 0;
  const int keep = m_scroll_x;
  // With the scroll at 0 the caret point comes back unscrolled and can be compared with the old
  // visible range.
  m_scroll_x = 0;
  editor().get_caret_point(x, y, nullptr, editor().get_caret().at_row_end());
  // A caret out of view lands a quarter of the width inside the edge it crossed. With width 100
  // and scroll 0, x = 130 gives 130 - 100 + 25 = 55, so the caret shows at 75; going back to x =
  // 40 gives 15 and shows it at 25. In between the scroll stays.
  if (x < keep) m_scroll_x = std::max(0, x - width / 4);
  else if (x >= keep + width) m_scroll_x = x - width + width / 4;
  else m_scroll_x = keep;
}

void Ascii_editor_tool::update_viewer_area(HDC dc) {
  if (!is_active() || is_empty(area())) return;
  const RECT r = to_rect(area());
  // The saved state brings back the caller's clipping, font and colours at the end.
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::SelectObject(dc, m_font);
  ::SetBkMode(dc, TRANSPARENT);
  CBasicEditor& ed = editor();
  const Edit_caret& caret = ed.get_caret();
  const int from = caret.has_selection() ? std::min(caret.offset(), caret.anchor()) : -1;
  const int to = caret.has_selection() ? std::max(caret.offset(), caret.anchor()) : -1;
  const int x0 = r.left + 2 - m_scroll_x;
  Ascii_editor_line_iterator it(&ed, true);
  int position = 0;
  int row_index = 0;
  for (const char* row = it.first(); row; row = it.next(), ++row_index) {
    const int y = r.top + row_index * m_char_height;
    if (y >= r.bottom) break;
    const int length = it.row_length(false);
    // The row is cut into text before, inside and after the selection. A row of 10 at position 0
    // with 3 to 6 selected gives 0, 3, 6, 10; for a later row both inner cuts clamp to 0, which
    // leaves one plain part. Without a selection the first part takes the whole row.
    const int cuts[4] = {0, std::clamp(from - position, 0, length), std::clamp(to - position, 0, length), length};
    for (int part = 0; part < 3; ++part) {
      const int a = from < 0 ? (part == 0 ? 0 : length) : cuts[part];
      const int b = from < 0 ? (part == 0 ? length : length) : cuts[part + 1];
      if (b <= a) continue;
      const bool selected = part == 1 && from >= 0;
      ::SetBkMode(dc, selected ? OPAQUE : TRANSPARENT);
      ::SetBkColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
      ::SetTextColor(dc, selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
      ::TextOutA(dc, x0 + GetTextExtent(row, a), y, row + a, b - a);
    }
    // position is the row's offset in the whole text, the same scale as the caret's offset and
    // anchor.
    position += it.row_length(true);
  }
  if (m_caret_on) {
    int x = 0;
    int y = 0;
    ed.get_caret_point(x, y, nullptr, caret.at_row_end());
    // Unlike the text, the caret's x already has the scroll taken off, so m_scroll_x is not
    // subtracted again.
    const int cx = r.left + 2 + x;
    HGDIOBJ pen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::MoveToEx(dc, cx, r.top + y, nullptr);
    ::LineTo(dc, cx, std::min(static_cast<int>(r.bottom), static_cast<int>(r.top) + y + m_char_height));
    ::SelectObject(dc, pen);
  }
  ::RestoreDC(dc, saved);
}

void Ascii_editor_tool::paint_now() {
  if (!m_window || !::IsWindow(m_window)) return;
  // GetDC leaves the window's update region alone, so this can draw over the window's own
  // painting.
  HDC dc = ::GetDC(m_window);
  update_viewer_area(dc);
  ::ReleaseDC(m_window, dc);
}

void Ascii_editor_tool::on_finished(const Edit_rect& last_area) {
  if (!m_window || !::IsWindow(m_window)) return;
  if (m_timer) ::KillTimer(m_window, m_timer);
  m_timer = 0;
  // The window draws its own content again where the editor stood.
  if (!is_empty(last_area)) {
    const RECT r = to_rect(last_area);
    ::InvalidateRect(m_window, &r, TRUE);
  }
}

bool Ascii_editor_tool::handle(MSG& msg) {
  const bool host = msg.hwnd == m_window;
  switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN: {
      // The casts to short keep the sign, as coordinates are negative on a monitor left of or
      // above the primary one. Non-client messages already carry screen coordinates.
      POINT screen{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
      if (msg.message != WM_NCLBUTTONDOWN && msg.message != WM_NCRBUTTONDOWN) ::ClientToScreen(msg.hwnd, &screen);
      if (host && msg.message == WM_LBUTTONDOWN && hit_test(screen)) {
        POINT client = screen;
        ::ScreenToClient(m_window, &client);
        // Client x becomes text x by taking off the area's left and the 2 pixel margin and adding
        // the scroll: 42 with left 10 and scroll 55 gives 85.
        editor().on_lbutton_down(static_cast<int>(msg.wParam), client.x - area().left - 2 + m_scroll_x,
                                 client.y - area().top);
        return true;
      }
      // a click outside the area ends the edit and then acts
      finish_editing();
      return false;
    }
    case WM_LBUTTONUP:
      if (!host) return false;
      editor().on_lbutton_up(static_cast<int>(msg.wParam), 0, 0);
      return true;
    case WM_MOUSEMOVE: {
      if (!host) return false;
      POINT screen{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
      ::ClientToScreen(m_window, &screen);
      if (!hit_test(screen)) return false;
      ::SetCursor(::LoadCursor(nullptr, IDC_IBEAM));
      editor().on_mouse_move(static_cast<int>(msg.wParam & MK_LBUTTON),
                             static_cast<short>(LOWORD(msg.lParam)) - area().left - 2 + m_scroll_x,
                             static_cast<short>(HIWORD(msg.lParam)) - area().top);
      return true;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!host) return false;
      // The low word is the repeat count of a held key, at least 1 here.
      editor().on_key_down(static_cast<int>(msg.wParam), std::max(1, static_cast<int>(LOWORD(msg.lParam))),
                           key_mask(msg.lParam));
      // a key that ended the edit leaves no character behind for the window
      if (!is_ended()) ::TranslateMessage(&msg);
      return true;
    case WM_KEYUP:
    case WM_SYSKEYUP: return host;
    case WM_CHAR:
      if (!host) return false;
      editor().on_char(static_cast<unsigned char>(msg.wParam), key_mask(msg.lParam));
      return true;
    case WM_TIMER:
      // Other timers of the window are dispatched as usual.
      if (!host || msg.wParam != m_timer) return false;
      m_caret_on = !m_caret_on;
      Invalidate(0);
      return true;
    default: return false;
  }
}

int Ascii_editor_tool::attach(Ascii_editor_tool_host& host) {
  m_window = static_cast<HWND>(host.window);
  begin(host);
  // Checked after begin(), so that a missing window still ends the edit through finish_editing().
  if (!m_window || !::IsWindow(m_window)) {
    finish_editing();
    return 0;
  }
  // When no id yields a timer the edit still runs, with a caret that does not blink.
  for (UINT_PTR id = first_timer_id; id < first_timer_id + 64 && !m_timer; ++id)
    if (::SetTimer(m_window, id, caret_period_ms, nullptr)) m_timer = id;
  // The loop ends the edit once the window is without the focus, so it must have it before the
  // first message.
  if (::GetFocus() != m_window) ::SetFocus(m_window);
  Invalidate(0);
  MSG msg;
  while (!is_ended()) {
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    // WM_QUIT ends the edit too and is posted again for the outer message loop.
    if (got <= 0) {
      finish_editing();
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!::IsWindow(m_window)) {
      finish_editing();
      break;
    }
    if (!handle(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    // the focus went elsewhere: the edit ends with what was typed
    if (!is_ended() && ::IsWindow(m_window) && ::GetFocus() != m_window) finish_editing();
    // The window has just painted itself over the area, so the editor is drawn on top again.
    if (!is_ended() && msg.message == WM_PAINT && msg.hwnd == m_window) paint_now();
  }
  host.editor = nullptr;
  m_window = nullptr;
  return 0;
}
