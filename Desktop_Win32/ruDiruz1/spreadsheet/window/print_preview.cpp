/*
 * Shows recorded metafile pages in a window that frees itself. open takes the pages over, creates
 * the window and only then ties the object and window_proc to it. From there messages drive the
 * work: keys and the wheel go through show_page, which sets the page and invalidates the window,
 * and the next WM_PAINT plays that page into the rectangle from paper_rect. WM_NCDESTROY deletes
 * the object and with it the metafiles, so a pointer got from open or from is good only while the
 * window lives.
 */
#include "spreadsheet/window/print_preview.h"

#include <algorithm>

namespace {

constexpr int gap = 12;  // pixels around the paper
constexpr COLORREF desk = RGB(128, 128, 128);

// The static runs the registration once, on the first call, and later calls repeat that answer, a
// failure included. A class that already exists counts as registered.
bool register_class() {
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

Print_preview_window::Print_preview_window(std::vector<HENHMETAFILE> pages, SIZE paper, std::string title)
    : m_pages(std::move(pages)), m_paper(paper), m_title(std::move(title)) {}

Print_preview_window::~Print_preview_window() {
  for (HENHMETAFILE page : m_pages) ::DeleteEnhMetaFile(page);
}

// Both failure paths delete the preview, whose destructor frees the pages, so the caller gives up
// the handles whatever the answer is.
Print_preview_window* Print_preview_window::open(HWND owner, std::vector<HENHMETAFILE> pages, SIZE paper,
                                                 std::string title) {
  auto* preview = new Print_preview_window(std::move(pages), paper, std::move(title));
  if (!register_class() || preview->m_pages.empty() || paper.cx <= 0 || paper.cy <= 0) {
    delete preview;
    return nullptr;
  }
  RECT work{0, 0, 1024, 768};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // The height is nine tenths of the work area and the width follows the paper. With a work area
  // of 1024 by 768 and paper of 210 by 297, the height is 691 and the width 489 + 24 + 16 = 529.
  const int height = std::max<int>(200, (work.bottom - work.top) * 9 / 10);
  const int width =
      std::max<int>(200, std::min<int>(work.right - work.left, ::MulDiv(height, paper.cx, paper.cy) + 2 * gap + 16));
  HWND hwnd = ::CreateWindowExA(0, window_class, preview->caption().c_str(), WS_OVERLAPPEDWINDOW, work.left + 20,
                                work.top + 10, width, height, owner, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  if (!hwnd) {
    delete preview;
    return nullptr;
  }
  // The handle and the user data are set before window_proc is installed, since it finds its
  // object there and paint needs m_hwnd. Messages sent during creation have already gone to
  // DefWindowProcA.
  preview->m_hwnd = hwnd;
  ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(preview));
  ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&window_proc));
  ::ShowWindow(hwnd, SW_SHOW);
  ::UpdateWindow(hwnd);
  return preview;
}

Print_preview_window* Print_preview_window::from(HWND window) {
  char name[64] = {};
  if (!window || !::GetClassNameA(window, name, sizeof name) || std::string(name) != window_class) return nullptr;
  // The user data is a preview only while window_proc is installed. WM_NCDESTROY puts
  // DefWindowProcA back, so a window past that point gives null.
  if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(window, GWLP_WNDPROC)) != &window_proc) return nullptr;
  return reinterpret_cast<Print_preview_window*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
}

std::string Print_preview_window::caption() const {
  std::string text = m_title.empty() ? std::string() : m_title + " - ";
  text += "Print Preview - Page " + std::to_string(m_page + 1) + " of " + std::to_string(m_pages.size());
  return text;
}

void Print_preview_window::show_page(int page) {
  // The inner max keeps the upper bound from falling below 0 without pages, as std::clamp
  // requires.
  const int to = std::clamp(page, 0, std::max(0, page_count() - 1));
  if (to == m_page) return;
  m_page = to;
  if (!m_hwnd) return;
  ::SetWindowTextA(m_hwnd, caption().c_str());
  ::InvalidateRect(m_hwnd, nullptr, FALSE);
}

RECT Print_preview_window::paper_rect() const {
  RECT client{};
  if (m_hwnd) ::GetClientRect(m_hwnd, &client);
  // Fits by width first, then by height if that is too tall. A client of 424 by 624 leaves 400 by
  // 600, and paper of 210 by 297 becomes 400 by 566 at left 12, top 29.
  const int room_w = std::max<int>(1, client.right - 2 * gap), room_h = std::max<int>(1, client.bottom - 2 * gap);
  int w = room_w, h = ::MulDiv(room_w, m_paper.cy, m_paper.cx);
  if (h > room_h) {
    h = room_h;
    w = ::MulDiv(room_h, m_paper.cx, m_paper.cy);
  }
  const int left = (client.right - w) / 2, top = (client.bottom - h) / 2;
  return {left, top, left + w, top + h};
}

void Print_preview_window::paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hwnd, &ps);
  RECT client{};
  ::GetClientRect(m_hwnd, &client);
  const RECT paper = paper_rect();
  // the desk around the paper, then the paper and its page
  HBRUSH brush = ::CreateSolidBrush(desk);
  // Four strips around the paper rather than one fill of the client area, so the paper is not
  // painted grey before it turns white.
  const RECT parts[] = {{0, 0, client.right, paper.top},
                        {0, paper.bottom, client.right, client.bottom},
                        {0, paper.top, paper.left, paper.bottom},
                        {paper.right, paper.top, client.right, paper.bottom}};
  for (const RECT& r : parts) ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
  ::FillRect(dc, &paper, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  if (m_page >= 0 && m_page < page_count()) ::PlayEnhMetaFile(dc, m_pages[static_cast<std::size_t>(m_page)], &paper);
  ::EndPaint(m_hwnd, &ps);
}

LRESULT CALLBACK Print_preview_window::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Print_preview_window*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      self->paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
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
        // DestroyWindow sends WM_NCDESTROY before it returns, which deletes self, so self must not
        // be used after it.
        case VK_ESCAPE:
          ::DestroyWindow(hwnd);
          return 0;
        default:
          break;
      }
      break;
    case WM_MOUSEWHEEL:
      // One page per message, however large the wheel delta is.
      self->show_page(self->m_page + (GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? 1 : -1));
      return 0;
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
