#include "common/controls/win/popup_pickers.h"

#include <windowsx.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "common/controls/custom_colours.h"
#include "platform/afx/afx_guard.h"

// --- the modal pop-up ---

Modal_popup::~Modal_popup() {
  if (m_hwnd && ::IsWindow(m_hwnd)) {
    ::SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
    ::DestroyWindow(m_hwnd);
  }
}

LRESULT CALLBACK Modal_popup::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    auto* created = static_cast<Modal_popup*>(cs->lpCreateParams);
    if (created) created->m_hwnd = hwnd;
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<Modal_popup*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  try {
    return self->on_message(message, wParam, lParam);
  } catch (...) {
    // nothing leaves a window procedure through user32
    self->close(false);
    return 0;
  }
}

bool Modal_popup::create_popup(const char* class_name, const char* window_name, HWND owner, int width, int height) {
  if (m_hwnd) return true;
  WNDCLASSA wc{};
  if (!::GetClassInfoA(::GetModuleHandleA(nullptr), class_name, &wc)) {
    wc.style = CS_DROPSHADOW;
    wc.lpfnWndProc = &AfxGuardedWndProc<&Modal_popup::window_proc>;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = class_name;
    if (!::RegisterClassA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  }
  m_hwnd = ::CreateWindowExA(WS_EX_TOOLWINDOW, class_name, window_name, WS_POPUP | WS_BORDER, 0, 0, width, height,
                             owner, nullptr, ::GetModuleHandleA(nullptr), this);
  return m_hwnd != nullptr;
}

void Modal_popup::close(bool chosen) {
  m_chosen = chosen;
  m_running = false;
}

void Modal_popup::repaint() const {
  if (m_hwnd) ::InvalidateRect(m_hwnd, nullptr, FALSE);
}

bool Modal_popup::run_modal(POINT at) {
  m_chosen = false;
  if (!m_hwnd || m_running) return false;
  HWND owner = ::GetWindow(m_hwnd, GW_OWNER);
  if (::GetCapture()) ::ReleaseCapture();
  ::SetWindowPos(m_hwnd, HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  ::SetFocus(m_hwnd);
  ::UpdateWindow(m_hwnd);
  m_running = true;
  MSG msg;
  while (m_running) {
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));  // the program ends: so does the pop-up
      m_running = false;
      break;
    }
    const bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                       msg.message == WM_MBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN ||
                       msg.message == WM_NCRBUTTONDOWN;
    if (press && msg.hwnd != m_hwnd) {
      m_running = false;  // a press elsewhere closes the pop-up and goes nowhere
      break;
    }
    // keys go to the pop-up wherever the focus went
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) msg.hwnd = m_hwnd;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    if (!::IsWindow(m_hwnd) || (owner && !::IsWindow(owner))) m_running = false;
  }
  if (::IsWindow(m_hwnd)) ::ShowWindow(m_hwnd, SW_HIDE);
  if (owner && ::IsWindow(owner)) ::SetFocus(owner);
  return m_chosen;
}

LRESULT Modal_popup::on_message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hwnd, &ps);
      RECT client{};
      ::GetClientRect(m_hwnd, &client);
      paint(dc, client);
      ::EndPaint(m_hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT client{};
      ::GetClientRect(m_hwnd, &client);
      paint(reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_CANCELMODE:
      close(false);
      return 0;
    default:
      return ::DefWindowProcA(m_hwnd, message, wParam, lParam);
  }
}

RECT calculate_popup_rect(SIZE size, const RECT& anchor, const RECT& screen) noexcept {
  RECT r{anchor.left, anchor.bottom, anchor.left + size.cx, anchor.bottom + size.cy};
  if (r.bottom > screen.bottom && anchor.top - screen.top > screen.bottom - anchor.bottom) {
    r.top = anchor.top - size.cy;
    r.bottom = anchor.top;
  }
  const auto shift_into = [](LONG& low, LONG& high, LONG min, LONG max) {
    if (high > max) {
      low -= high - max;
      high = max;
    }
    if (low < min) {
      high += min - low;
      low = min;
    }
  };
  shift_into(r.left, r.right, screen.left, screen.right);
  shift_into(r.top, r.bottom, screen.top, screen.bottom);
  return r;
}

namespace {

void fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

void frame_rect(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FrameRect(dc, &r, brush);
  ::DeleteObject(brush);
}

void text_in(HDC dc, const RECT& r, const std::string& text, COLORREF colour, UINT format = DT_CENTER) {
  RECT copy = r;
  ::SetTextColor(dc, colour);
  ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &copy, format | DT_VCENTER | DT_SINGLELINE);
}

// The top-level window of `owner`'s tree; the screen when there is none.
RECT keep_inside_rect(HWND owner) {
  RECT r{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (HWND root = owner ? ::GetAncestor(owner, GA_ROOT) : nullptr) ::GetWindowRect(root, &r);
  return r;
}

}  // namespace

// --- the calendar ---

bool Calendar_ctrl::create(HWND owner) { return create_popup(class_name, "calendar_ctrl", owner, width(), height()); }

vq_date Calendar_ctrl::first_shown() const {
  vq_date first(m_date.GetYear(), m_date.GetMonth(), 1);
  // back to the Monday of the first week (0 Sunday .. 6 Saturday)
  first.AddDay(-((first.GetDayOfWeek() + 6) % 7));
  return first;
}

RECT Calendar_ctrl::day_rect(int day) const {
  const vq_date first(m_date.GetYear(), m_date.GetMonth(), 1);
  const int slot = (first.GetDayOfWeek() + 6) % 7 + day - 1;
  const int x = margin + (slot % 7) * cell_width, y = title_height + names_height + (slot / 7) * cell_height;
  return {x, y, x + cell_width, y + cell_height};
}

vq_date Calendar_ctrl::day_at(POINT p) const {
  const int x = p.x - margin, y = p.y - title_height - names_height;
  if (x < 0 || y < 0 || x >= 7 * cell_width || y >= 6 * cell_height) return {};
  vq_date day = first_shown();
  day.AddDay((y / cell_height) * 7 + x / cell_width);
  return day;
}

void Calendar_ctrl::move(long days, long months) {
  if (days) m_date.AddDay(days);
  if (months) m_date.AddMonth(months);
  if (m_date.IsNull()) m_date = vq_date::Now();
  repaint();
}

void Calendar_ctrl::ShowAt(POINT at, const vq_date& date) {
  if (!hwnd()) return;
  const vq_date day = date.IsNull() ? vq_date::Now() : date;
  m_date = vq_date(day.GetYear(), day.GetMonth(), day.GetDay());
  const RECT inside = keep_inside_rect(::GetWindow(hwnd(), GW_OWNER));
  at.x = std::max<LONG>(inside.left, std::min<LONG>(at.x, inside.right - width()));
  at.y = std::max<LONG>(inside.top, std::min<LONG>(at.y, inside.bottom - height()));
  run_modal(at);
}

LRESULT Calendar_ctrl::on_message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_LEFT:
          move(-1, 0);
          return 0;
        case VK_RIGHT:
          move(1, 0);
          return 0;
        case VK_UP:
          move(-7, 0);
          return 0;
        case VK_DOWN:
          move(7, 0);
          return 0;
        case VK_PRIOR:
          move(0, -1);
          return 0;
        case VK_NEXT:
          move(0, 1);
          return 0;
        case VK_RETURN:
          close(true);
          return 0;
        case VK_ESCAPE:
          close(false);
          return 0;
        default:
          return 0;
      }
    case WM_CHAR:
      return 0;
    case WM_LBUTTONDOWN: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (p.y < title_height) {
        // the arrows of the title step the month
        if (p.x < cell_width + margin) move(0, -1);
        if (p.x >= width() - cell_width - margin) move(0, 1);
        return 0;
      }
      const vq_date day = day_at(p);
      if (!day.IsNull()) {
        m_date = day;
        repaint();
        close(true);
      }
      return 0;
    }
    default:
      return Modal_popup::on_message(message, wParam, lParam);
  }
}

void Calendar_ctrl::paint(HDC dc, const RECT& client) {
  fill(dc, client, RGB(255, 255, 255));
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  const RECT title{client.left, client.top, client.right, client.top + title_height};
  fill(dc, title, RGB(225, 232, 245));
  const std::string month = vq_date::GetMonthName(m_date.GetMonth() - 1).str() + " " + std::to_string(m_date.GetYear());
  text_in(dc, title, month, RGB(0, 0, 0));
  text_in(dc, {margin, 0, margin + cell_width, title_height}, "<", RGB(0, 0, 0));
  text_in(dc, {client.right - margin - cell_width, 0, client.right - margin, title_height}, ">", RGB(0, 0, 0));
  for (int d = 0; d < 7; ++d) {
    const std::string name = vq_date::GetAbbrevDayName((d + 1) % 7).str().substr(0, 2);
    const RECT r{margin + d * cell_width, title_height, margin + (d + 1) * cell_width, title_height + names_height};
    text_in(dc, r, name, RGB(90, 90, 90));
  }
  vq_date day = first_shown();
  const vq_date today = vq_date::Now();
  for (int slot = 0; slot < 42; ++slot, day.AddDay(1)) {
    const int x = margin + (slot % 7) * cell_width, y = title_height + names_height + (slot / 7) * cell_height;
    const RECT r{x, y, x + cell_width, y + cell_height};
    const bool selected =
        day.GetYear() == m_date.GetYear() && day.GetMonth() == m_date.GetMonth() && day.GetDay() == m_date.GetDay();
    if (selected) fill(dc, r, ::GetSysColor(COLOR_HIGHLIGHT));
    if (day.GetYear() == today.GetYear() && day.GetMonth() == today.GetMonth() && day.GetDay() == today.GetDay())
      frame_rect(dc, r, RGB(200, 40, 40));
    const COLORREF ink = selected                              ? ::GetSysColor(COLOR_HIGHLIGHTTEXT)
                         : day.GetMonth() != m_date.GetMonth() ? RGB(170, 170, 170)
                                                               : RGB(0, 0, 0);
    text_in(dc, r, std::to_string(day.GetDay()), ink);
  }
  ::SelectObject(dc, old);
}

// --- the colour picker ---

const COLORREF Color_ctrl::palette[columns * rows] = {
    RGB(0, 0, 0),       RGB(153, 51, 0),    RGB(51, 51, 0),     RGB(0, 51, 0),      RGB(0, 51, 102),
    RGB(0, 0, 128),     RGB(51, 51, 153),   RGB(51, 51, 51),    RGB(128, 0, 0),     RGB(255, 102, 0),
    RGB(128, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(102, 102, 153),
    RGB(128, 128, 128), RGB(255, 0, 0),     RGB(255, 153, 0),   RGB(153, 204, 0),   RGB(51, 153, 102),
    RGB(51, 204, 204),  RGB(51, 102, 255),  RGB(128, 0, 128),   RGB(153, 153, 153), RGB(255, 0, 255),
    RGB(255, 204, 0),   RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 255, 255),   RGB(0, 204, 255),
    RGB(153, 51, 102),  RGB(192, 192, 192), RGB(255, 153, 204), RGB(255, 204, 153), RGB(255, 255, 153),
    RGB(204, 255, 204), RGB(204, 255, 255), RGB(153, 204, 255), RGB(204, 153, 255), RGB(255, 255, 255),
};

bool Color_ctrl::create(HWND owner) { return create_popup(class_name, "color_ctrl", owner, width(), height()); }

RECT Color_ctrl::swatch_rect(int index) noexcept {
  const int x = margin + (index % columns) * swatch, y = margin + (index / columns) * swatch;
  return {x, y, x + swatch, y + swatch};
}

void Color_ctrl::load_swatches() {
  m_swatches.clear();
  const Custom_color_definition_set& custom = custom_color_set();
  if (custom.get_user_mode() == 0) {
    m_swatches.assign(std::begin(palette), std::end(palette));
    return;
  }
  for (const Custom_color_definition& d : custom.definitions()) {
    if (m_swatches.size() == static_cast<std::size_t>(columns * rows)) break;
    m_swatches.push_back(static_cast<COLORREF>(d.color));
  }
}

void Color_ctrl::show(POINT at, COLORREF colour) {
  if (!hwnd()) return;
  load_swatches();
  m_colour = colour;
  m_index = 0;
  for (std::size_t i = 0; i < m_swatches.size(); ++i)
    if (m_swatches[i] == colour) m_index = static_cast<int>(i);
  run_modal(at);
}

LRESULT Color_ctrl::on_message(UINT message, WPARAM wParam, LPARAM lParam) {
  const int count = static_cast<int>(m_swatches.size());
  switch (message) {
    case WM_KEYDOWN: {
      int to = m_index;
      switch (wParam) {
        case VK_LEFT:
          to = m_index - 1;
          break;
        case VK_RIGHT:
          to = m_index + 1;
          break;
        case VK_UP:
          to = m_index - columns;
          break;
        case VK_DOWN:
          to = m_index + columns;
          break;
        case VK_RETURN:
          if (m_index >= count) return 0;
          m_colour = m_swatches[static_cast<std::size_t>(m_index)];
          close(true);
          return 0;
        case VK_ESCAPE:
          close(false);
          return 0;
        default:
          return 0;
      }
      if (to >= 0 && to < count) {
        m_index = to;
        repaint();
      }
      return 0;
    }
    case WM_CHAR:
      return 0;
    case WM_LBUTTONDOWN: {
      const int x = GET_X_LPARAM(lParam) - margin, y = GET_Y_LPARAM(lParam) - margin;
      if (x < 0 || y < 0 || x >= columns * swatch || y >= rows * swatch) return 0;
      const int index = (y / swatch) * columns + x / swatch;
      if (index >= count) return 0;
      m_index = index;
      m_colour = m_swatches[static_cast<std::size_t>(index)];
      close(true);
      return 0;
    }
    default:
      return Modal_popup::on_message(message, wParam, lParam);
  }
}

void Color_ctrl::paint(HDC dc, const RECT& client) {
  fill(dc, client, RGB(240, 240, 240));
  for (int i = 0; i < static_cast<int>(m_swatches.size()); ++i) {
    const RECT r = swatch_rect(i);
    fill(dc, {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, m_swatches[static_cast<std::size_t>(i)]);
    frame_rect(dc, {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, RGB(128, 128, 128));
    if (i == m_index) frame_rect(dc, r, RGB(0, 0, 0));
  }
}
