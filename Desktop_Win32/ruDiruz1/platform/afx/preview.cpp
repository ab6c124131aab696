/*
 * Shows recorded metafile pages in a top-level preview window with a button bar, zoom, scrolling
 * and an optional two-page view. Once open succeeds, the window owns its Print_preview_window
 * object, which window_proc deletes on WM_NCDESTROY. Buttons, keys, the wheel and scrollbars
 * change the shared page, zoom, two-page and scroll state; update_bar then brings the controls and
 * scroll limits into line, and a repaint follows. Painting and scrolling both take the paper's
 * size from fitted_paper, so the drawn page and the scroll range agree.
 */
#include "platform/afx/afx_preview.h"

#include <algorithm>
#include <iterator>

#include "platform/afx/afx_guard.h"

namespace {

constexpr int gap = 12;  // pixels around the paper
constexpr COLORREF desk = RGB(128, 128, 128);
constexpr int most_zoom = 4;
constexpr int button_width = 76, button_height = 24, bar_pad = 3, label_width = 120;

struct Bar_button {
  Print_preview_window::Button id;
  const char* text;
};
// The ids must run from 1 without gaps, since make_bar stores each button at id - 1. The place on
// the bar follows the id as well, because layout_bar walks m_buttons and not this table.
constexpr Bar_button bar_buttons[] = {
    {Print_preview_window::print_button, "&Print..."},   {Print_preview_window::next_button, "&Next Page"},
    {Print_preview_window::prev_button, "Pre&v Page"},   {Print_preview_window::two_page_button, "&Two Page"},
    {Print_preview_window::zoom_in_button, "Zoom &In"},
    {Print_preview_window::zoom_out_button, "Zoom &Out"}, {Print_preview_window::close_button, "&Close"},
};

// Matches what layout_bar places: 7 buttons of 76 + 3 pixels make 553, the margins add 9 and the
// label 120, 682 in all.
int bar_width() {
  return static_cast<int>(std::size(bar_buttons)) * (button_width + bar_pad) + 3 * bar_pad + label_width;
}

bool register_class() {
  // The static runs the registration once and keeps its result, failure included. A class that
  // already exists counts as success.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcA;  // replaced per window in open
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = Print_preview_window::window_class;
    return ::RegisterClassA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

}  // namespace

// Takes over the metafile handles; the destructor deletes them, so the caller must not.
Print_preview_window::Print_preview_window(std::vector<HENHMETAFILE> pages, SIZE paper, std::string title,
                                           std::function<void()> print)
    : m_pages(std::move(pages)), m_paper(paper), m_title(std::move(title)), m_print(std::move(print)) {}

Print_preview_window::~Print_preview_window() {
  for (HENHMETAFILE page : m_pages) ::DeleteEnhMetaFile(page);
  if (m_font) ::DeleteObject(m_font);
}

// The pages belong to the preview from here on, even when null is returned, as deleting the object
// on a failure path deletes them too. The returned pointer stays valid until the window is
// destroyed.
Print_preview_window* Print_preview_window::open(HWND owner, std::vector<HENHMETAFILE> pages, SIZE paper,
                                                 std::string title, std::function<void()> print) {
  auto* preview = new Print_preview_window(std::move(pages), paper, std::move(title), std::move(print));
  // A positive paper size is needed because both sides later serve as divisors in MulDiv, and the
  // page code expects at least one page.
  if (!register_class() || preview->m_pages.empty() || paper.cx <= 0 || paper.cy <= 0) {
    delete preview;
    return nullptr;
  }
  // These values stand if the system cannot report the work area.
  RECT work{0, 0, 1024, 768};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // With a work area 1040 high, the window is 936 high. Paper of 210 by 297 then asks for 662 + 24
  // = 686 pixels of width, just over the bar's 682, and the window becomes 702 wide if the work
  // area allows it.
  const int height = std::max<int>(200, (work.bottom - work.top) * 9 / 10);
  // wide enough for the paper and for the whole bar
  const int width = std::max<int>(
      200, std::min<int>(work.right - work.left,
                         std::max(::MulDiv(height, paper.cx, paper.cy) + 2 * gap, bar_width()) + 16));
  HWND hwnd = ::CreateWindowExA(0, window_class, preview->caption().c_str(),
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL, work.left + 20,
                                work.top + 10, width, height, owner, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  if (!hwnd) {
    delete preview;
    return nullptr;
  }
  // The object must know its window, and the window its object, before window_proc is installed.
  // Messages sent during creation go to the default procedure of the class.
  preview->m_hwnd = hwnd;
  ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(preview));
  ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxGuardedWndProc<window_proc>));
  // The buttons and label have to exist before update_bar enables them and sets their text.
  preview->make_bar();
  preview->layout_bar();
  preview->update_bar();
  ::ShowWindow(hwnd, SW_SHOW);
  ::UpdateWindow(hwnd);
  return preview;
}

Print_preview_window* Print_preview_window::from(HWND window) {
  char name[64] = {};
  if (!window || !::GetClassNameA(window, name, sizeof name) || std::string(name) != window_class) return nullptr;
  // The class name alone does not prove that an object is attached. The procedure is set after the
  // user data in open and taken off again in WM_NCDESTROY, so a match means the pointer below was
  // stored by this class.
  if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(window, GWLP_WNDPROC)) != &AfxGuardedWndProc<window_proc>) return nullptr;
  return reinterpret_cast<Print_preview_window*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
}

std::string Print_preview_window::caption() const {
  std::string text = m_title.empty() ? std::string() : m_title + " - ";
  text += "Print Preview - Page " + std::to_string(m_page + 1) + " of " + std::to_string(m_pages.size());
  return text;
}

std::string Print_preview_window::page_text() const {
  const std::string of = " of " + std::to_string(m_pages.size());
  if (shows_two()) return "Pages " + std::to_string(m_page + 1) + "-" + std::to_string(m_page + 2) + of;
  return "Page " + std::to_string(m_page + 1) + of;
}

// The two-page wish in m_two is kept while it cannot be met: zooming in or standing on the last
// page shows one page, and the pair returns once both conditions hold again.
bool Print_preview_window::shows_two() const noexcept { return m_two && m_zoom == 1 && m_page + 1 < page_count(); }

void Print_preview_window::set_two_pages(bool on) {
  if (on == m_two) return;
  m_two = on;
  if (!m_hwnd) return;
  ::SetWindowTextA(button(two_page_button), m_two ? "&One Page" : "&Two Page");
  update_bar();
  ::InvalidateRect(m_hwnd, nullptr, FALSE);
}

void Print_preview_window::show_page(int page) {
  // The inner max keeps the upper limit at 0 for an empty page list, since clamp needs its limits
  // in order. Callers may therefore pass the current page plus or minus one without a check.
  const int to = std::clamp(page, 0, std::max(0, page_count() - 1));
  if (to == m_page) return;
  m_page = to;
  if (!m_hwnd) return;
  ::SetWindowTextA(m_hwnd, caption().c_str());
  update_bar();
  ::InvalidateRect(m_hwnd, nullptr, FALSE);
}

void Print_preview_window::set_zoom(int zoom) {
  const int to = std::clamp(zoom, 1, most_zoom);
  if (to == m_zoom) return;
  // the middle of what is shown stays in the middle
  RECT client{};
  if (m_hwnd) ::GetClientRect(m_hwnd, &client);
  const double factor = static_cast<double>(to) / m_zoom;
  // The point in the middle is scaled and the half view taken off again. From zoom 1 to 2 in a
  // view 800 wide with scroll 0, (0 + 400) * 2 - 400 gives a scroll of 400.
  const int half_w = static_cast<int>(client.right) / 2, half_h = std::max<int>(0, client.bottom - bar_height()) / 2;
  m_scroll.x = static_cast<int>((m_scroll.x + half_w) * factor) - half_w;
  m_scroll.y = static_cast<int>((m_scroll.y + half_h) * factor) - half_h;
  // Set after the scroll is worked out from the old zoom and before update_bar, which limits the
  // new scroll by the new paper size.
  m_zoom = to;
  update_bar();
  if (m_hwnd) ::InvalidateRect(m_hwnd, nullptr, FALSE);
}

HWND Print_preview_window::button(Button which) const noexcept {
  // Ids start at 1 and the array at 0; an id outside the array yields null.
  const int i = static_cast<int>(which) - 1;
  return i >= 0 && i < static_cast<int>(std::size(m_buttons)) ? m_buttons[i] : nullptr;
}

int Print_preview_window::bar_height() const noexcept { return button_height + 2 * bar_pad; }

void Print_preview_window::make_bar() {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    m_font = ::CreateFontIndirectA(&metrics.lfMessageFont);
  // The stock font is used without being stored in m_font, because the destructor deletes what
  // m_font holds.
  const auto font = reinterpret_cast<WPARAM>(m_font ? m_font : ::GetStockObject(DEFAULT_GUI_FONT));
  for (const Bar_button& b : bar_buttons) {
    HWND w = ::CreateWindowExA(0, "BUTTON", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, button_width,
                               button_height, m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)),
                               ::GetModuleHandleA(nullptr), nullptr);
    ::SendMessageA(w, WM_SETFONT, font, FALSE);
    m_buttons[static_cast<int>(b.id) - 1] = w;
  }
  m_label = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, 0, 0, label_width,
                              button_height, m_hwnd, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ::SendMessageA(m_label, WM_SETFONT, font, FALSE);
}

// Places do not depend on the client size, so one call after make_bar is enough and WM_SIZE does
// not repeat it.
void Print_preview_window::layout_bar() {
  int x = bar_pad;
  for (HWND w : m_buttons) {
    ::MoveWindow(w, x, bar_pad, button_width, button_height, TRUE);
    x += button_width + bar_pad;
  }
  ::MoveWindow(m_label, x + 2 * bar_pad, bar_pad, label_width, button_height, TRUE);
}

// Buttons that would do nothing are off; the scrollbars span the zoomed paper.
void Print_preview_window::update_bar() {
  if (!m_hwnd) return;
  ::EnableWindow(button(prev_button), m_page > 0);
  ::EnableWindow(button(next_button), m_page + 1 < page_count());
  ::EnableWindow(button(two_page_button), page_count() > 1);
  ::EnableWindow(button(zoom_in_button), m_zoom < most_zoom);
  ::EnableWindow(button(zoom_out_button), m_zoom > 1);
  ::EnableWindow(button(print_button), static_cast<bool>(m_print));
  ::SetWindowTextA(m_label, page_text().c_str());
  RECT client{};
  ::GetClientRect(m_hwnd, &client);
  const SIZE paper = fitted_paper();
  const int view_w = std::max<int>(1, client.right), view_h = std::max<int>(1, client.bottom - bar_height());
  const int whole_w = paper.cx + 2 * gap, whole_h = paper.cy + 2 * gap;
  // The scroll is limited here for all callers, which may leave any value in m_scroll. With 1024
  // pixels of paper and gaps in a view of 800, the largest scroll is 224.
  m_scroll.x = std::clamp<int>(m_scroll.x, 0, std::max(0, whole_w - view_w));
  m_scroll.y = std::clamp<int>(m_scroll.y, 0, std::max(0, whole_h - view_h));
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // Windows counts nMax as part of the range, so whole_w - 1 lets the thumb reach whole_w -
  // view_w, the same limit as the clamp above. At zoom 1 the range is empty and the scrollbar
  // disappears.
  info.nMax = m_zoom > 1 ? whole_w - 1 : 0;
  info.nPage = static_cast<UINT>(view_w);
  info.nPos = m_scroll.x;
  ::SetScrollInfo(m_hwnd, SB_HORZ, &info, TRUE);
  info.nMax = m_zoom > 1 ? whole_h - 1 : 0;
  info.nPage = static_cast<UINT>(view_h);
  info.nPos = m_scroll.y;
  ::SetScrollInfo(m_hwnd, SB_VERT, &info, TRUE);
}

void Print_preview_window::on_command(int id) {
  switch (id) {
    case next_button:
      show_page(m_page + 1);
      break;
    case prev_button:
      show_page(m_page - 1);
      break;
    case two_page_button:
      set_two_pages(!m_two);
      break;
    case zoom_in_button:
      set_zoom(m_zoom * 2);
      // Doubling and halving walk through 1, 2 and 4; set_zoom clamps the 8 or 0 that a step
      // beyond either end would give.
      break;
    case zoom_out_button:
      set_zoom(m_zoom / 2);
      break;
    case close_button:
      ::DestroyWindow(m_hwnd);
      break;
    case print_button: {
      // the print runs once the preview is gone, as its own command
      std::function<void()> print = m_print;
      ::DestroyWindow(m_hwnd);
      if (print) print();
      break;
    }
    default:
      break;
  }
}

void Print_preview_window::scroll(int bar, int code) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // SIF_ALL also brings nTrackPos, the full 32-bit thumb position; the one packed into the scroll
  // message has 16 bits.
  info.fMask = SIF_ALL;
  ::GetScrollInfo(m_hwnd, bar, &info);
  int pos = info.nPos;
  const int page = std::max<int>(1, static_cast<int>(info.nPage));
  switch (code) {
    case SB_LINEUP: pos -= 20; break;
    case SB_LINEDOWN: pos += 20; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = info.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    // This lies beyond the last reachable position, and update_bar pulls it back before the
    // repaint.
    case SB_BOTTOM: pos = info.nMax; break;
    // Other codes, such as SB_ENDSCROLL, change nothing and need no repaint.
    default: return;
  }
  (bar == SB_HORZ ? m_scroll.x : m_scroll.y) = pos;
  update_bar();
  ::InvalidateRect(m_hwnd, nullptr, FALSE);
}

// The paper fitted into the room under the bar, at the zoom.
SIZE Print_preview_window::fitted_paper() const {
  RECT client{};
  if (m_hwnd) ::GetClientRect(m_hwnd, &client);
  const int room_w = std::max<int>(1, shows_two() ? (client.right - 3 * gap) / 2 : client.right - 2 * gap);
  const int room_h = std::max<int>(1, client.bottom - bar_height() - 2 * gap);
  // The width is tried first, and the height decides if that comes out too tall. In a client of
  // 800 by 600 the room is 776 by 546; paper of 210 by 297 would be 1097 high, so it becomes 386
  // by 546, or 772 by 1092 at zoom 2.
  int w = room_w, h = ::MulDiv(room_w, m_paper.cy, m_paper.cx);
  if (h > room_h) {
    h = room_h;
    w = ::MulDiv(room_h, m_paper.cx, m_paper.cy);
  }
  return {w * m_zoom, h * m_zoom};
}

RECT Print_preview_window::paper_rect() const {
  RECT client{};
  if (m_hwnd) ::GetClientRect(m_hwnd, &client);
  const SIZE paper = fitted_paper();
  const int top_room = bar_height();
  const int view_h = std::max<int>(0, client.bottom - top_room);
  // centred while it fits, else from the scrolled corner; two pages a gap apart
  const int wide = shows_two() ? 2 * paper.cx + gap : paper.cx;
  // Each axis decides for itself: paper 772 by 1092 in a client of 800 by 600 is centred across at
  // 14, but vertically starts at 42 minus the scroll.
  const int left = wide + 2 * gap <= client.right ? (client.right - wide) / 2 : gap - m_scroll.x;
  const int top = top_room + (paper.cy + 2 * gap <= view_h ? (view_h - paper.cy) / 2 : gap - m_scroll.y);
  return {left, top, left + paper.cx, top + paper.cy};
}

void Print_preview_window::paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hwnd, &ps);
  RECT client{};
  ::GetClientRect(m_hwnd, &client);
  const RECT first = paper_rect();
  const int shown = shows_two() ? 2 : 1;
  // the bar's face, the desk under it, then each paper with its page
  const RECT bar{0, 0, client.right, bar_height()};
  ::FillRect(dc, &bar, ::GetSysColorBrush(COLOR_BTNFACE));
  ::ExcludeClipRect(dc, 0, 0, client.right, bar_height());
  // The papers are cut out of the clip region before the desk is filled, so they are not painted
  // grey and then white, which would flicker.
  for (int i = 0; i < shown; ++i) {
    const int dx = i * (first.right - first.left + gap);
    ::ExcludeClipRect(dc, first.left + dx, first.top, first.right + dx, first.bottom);
  }
  HBRUSH brush = ::CreateSolidBrush(desk);
  ::FillRect(dc, &client, brush);
  ::DeleteObject(brush);
  ::SelectClipRgn(dc, nullptr);
  ::ExcludeClipRect(dc, 0, 0, client.right, bar_height());
  // The clip was reset to let the papers draw, with the bar cut out once more so that zoomed paper
  // scrolled upwards cannot cover it.
  for (int i = 0; i < shown; ++i) {
    const int page = m_page + i, dx = i * (first.right - first.left + gap);
    const RECT paper{first.left + dx, first.top, first.right + dx, first.bottom};
    ::FillRect(dc, &paper, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // The metafile is stretched to the paper's rectangle, so zooming needs no new recording of the
    // page.
    if (page >= 0 && page < page_count()) ::PlayEnhMetaFile(dc, m_pages[static_cast<std::size_t>(page)], &paper);
  }
  ::EndPaint(m_hwnd, &ps);
}

LRESULT CALLBACK Print_preview_window::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Print_preview_window*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // No object is attached once WM_NCDESTROY has cleared the pointer.
  if (!self) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      self->paint();
      return 0;
    // Claiming the erase as done leaves all drawing to paint, which covers the whole client area.
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      self->update_bar();
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        // The command may have destroyed the window and with it self, so nothing after this call
        // may touch self.
        self->on_command(LOWORD(wParam));
        return 0;
      }
      break;
    case WM_HSCROLL:
      self->scroll(SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_VSCROLL:
      self->scroll(SB_VERT, LOWORD(wParam));
      return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_NEXT:
        case VK_RIGHT:
        case VK_DOWN:
          self->show_page(self->m_page + 1);
          return 0;
        case VK_PRIOR:
        case VK_LEFT:
        case VK_UP:
          self->show_page(self->m_page - 1);
          return 0;
        case VK_HOME:
          self->show_page(0);
          return 0;
        case VK_END:
          self->show_page(self->page_count() - 1);
          return 0;
        case VK_ESCAPE:
          ::DestroyWindow(hwnd);
          return 0;
        default:
          break;
      }
      break;
    case WM_MOUSEWHEEL:
      // A negative delta means the wheel turned towards the user, which goes forward. Each message
      // moves one page, whatever the size of the delta.
      self->show_page(self->m_page + (GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? 1 : -1));
      return 0;
    // The last message a window gets, after its children are gone, so the buttons no longer use
    // m_font. The pointer and procedure are detached before the delete, which keeps from and
    // window_proc away from a dead object.
    case WM_NCDESTROY:
      ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&::DefWindowProcA));
      delete self;
      return 0;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}
