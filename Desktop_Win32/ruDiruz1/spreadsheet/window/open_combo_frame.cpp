/*
 * Shows a cell's choices as a list that either runs modally and returns the chosen row, or stands
 * beside an owner that keeps the focus and receives clicks through a callback. Both ways share the
 * rows, the selection and the first row shown, and both raise one program-wide count that refuses
 * a second list. Key presses, typed characters and mouse moves end in select(), which keeps the
 * selection in range and in view. While a table is open inside the frame, the frame drops key and
 * mouse input and paints only its background.
 */
#include "spreadsheet/window/open_combo_frame.h"

#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <cctype>

namespace {

std::atomic<int> g_open_lists{0};

// Counts the list open while it lives.
struct Open_list {
  // Tied to scope, so the count falls again however run_modal() is left, also by an exception.
  Open_list() { ++g_open_lists; }
  ~Open_list() { --g_open_lists; }
  Open_list(const Open_list&) = delete;
  Open_list& operator=(const Open_list&) = delete;
};

}  // namespace

void Open_combo_frame::count_open(int delta) noexcept { g_open_lists += delta; }

int Open_combo_frame::open_count() noexcept { return g_open_lists.load(); }

bool Open_combo_frame::create(HWND owner) {
  return create_popup(class_name, "Open_combo_frame", owner, min_width, row_height * visible_rows + 2);
}

void Open_combo_frame::select(int row) {
  if (m_rows.empty()) return;
  // Callers may pass rows out of range: Page Down near the end lands on the last row, and Up with
  // nothing selected (-2) on row 0.
  m_selected = std::clamp(row, 0, static_cast<int>(m_rows.size()) - 1);
  if (m_selected < m_first) m_first = m_selected;
  // Scrolls just far enough: selecting row 14 with 12 visible rows makes row 3 the first, so rows
  // 3 to 14 show.
  if (m_selected >= m_first + visible_rows) m_first = m_selected - visible_rows + 1;
  repaint();
}

void Open_combo_frame::search(const std::string& text) {
  if (text.empty()) return;
  // A prefix test that ignores case; the unsigned char casts keep tolower() defined for characters
  // above 127.
  const auto starts = [&](const std::string& row) {
    if (row.size() < text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(row[i])) != std::tolower(static_cast<unsigned char>(text[i])))
        return false;
    return true;
  };
  const int n = static_cast<int>(m_rows.size());
  // the next choice after the selected one, round to the first
  for (int k = 1; k <= n; ++k) {
    // With 5 rows and row 4 selected, k = 1 wraps to row 0; with none selected the count also
    // starts at row 0. The last k comes back to the selected row, so a sole match stays selected.
    const int row = (std::max(m_selected, -1) + k) % n;
    if (starts(m_rows[static_cast<std::size_t>(row)])) {
      select(row);
      return;
    }
  }
}

void Open_combo_frame::place(const RECT& anchor) {
  // At most 12 rows set the height, and the 2 extra pixels match create(): 3 rows give 56 pixels.
  // The width follows the anchor but is at least 150.
  const int shown = std::min<int>(visible_rows, static_cast<int>(m_rows.size()));
  const SIZE size{std::max<LONG>(min_width, anchor.right - anchor.left), shown * row_height + 2};
  const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  const RECT at = calculate_popup_rect(size, anchor, screen);
  ::SetWindowPos(hwnd(), HWND_TOPMOST, at.left, at.top, at.right - at.left, at.bottom - at.top, SWP_NOACTIVATE);
}

int Open_combo_frame::run_modal(const RECT& anchor, std::vector<std::string> rows, const std::string& text) {
  // The depth is tested before this list counts itself, or it would refuse to open.
  if (!hwnd() || rows.empty() || !open_combo_depth_is(0)) return -1;
  const Open_list open;
  m_rows = std::move(rows);
  m_selected = -1;
  m_first = 0;
  // Preselects the first row that starts with the text; an empty or unmatched text leaves nothing
  // selected.
  search(text);
  place(anchor);
  RECT at{};
  ::GetWindowRect(hwnd(), &at);
  // The window was sized and placed before its rectangle was read, so the modal run starts at the
  // position already worked out.
  const bool taken = Modal_popup::run_modal({at.left, at.top});
  return taken ? m_selected : -1;
}

bool Open_combo_frame::show_at(const RECT& anchor, std::vector<std::string> rows, std::function<void(int)> picked) {
  if (!hwnd() || rows.empty() || is_running() || m_alone || !open_combo_depth_is(0)) return false;
  // Stays counted after this call returns; hide() takes it back, and the destructor calls hide()
  // too.
  ++g_open_lists;
  m_alone = true;
  m_picked = std::move(picked);
  m_rows = std::move(rows);
  m_selected = -1;
  m_first = 0;
  place(anchor);
  ::ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(hwnd());
  return true;
}

void Open_combo_frame::hide() {
  if (m_table_open && m_table_alone && !m_table_running) {
    close_table();
    return;
  }
  // Makes repeated calls harmless: the count drops once for each successful show_at().
  if (!m_alone) return;
  m_alone = false;
  m_picked = nullptr;
  --g_open_lists;
  if (hwnd()) ::ShowWindow(hwnd(), SW_HIDE);
}

void Open_combo_frame::set_current(int row) {
  // An index outside the rows clears the selection instead of being clamped as select() would do,
  // and the scroll position stays.
  if (row < 0 || row >= static_cast<int>(m_rows.size())) {
    m_selected = -1;
    repaint();
    return;
  }
  select(row);
}

LRESULT Open_combo_frame::on_message(UINT message, WPARAM wParam, LPARAM lParam) {
  // while the list's table is open, its loop or its owner takes the input
  if (m_table_open && ((message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                          (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)))
    return 0;
  switch (message) {
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_UP:
          select(m_selected - 1);
          return 0;
        case VK_DOWN:
          select(m_selected + 1);
          return 0;
        case VK_PRIOR:
          select(m_selected - visible_rows);
          return 0;
        case VK_NEXT:
          select(m_selected + visible_rows);
          return 0;
        case VK_HOME:
          select(0);
          return 0;
        case VK_END:
          select(static_cast<int>(m_rows.size()) - 1);
          return 0;
        case VK_RETURN:
          // Enter with nothing selected closes the list as if cancelled, so run_modal() returns
          // -1.
          close(m_selected >= 0);
          return 0;
        case VK_ESCAPE:
          close(false);
          return 0;
        default:
          return 0;
      }
    case WM_CHAR:
      // Each character searches alone, nothing is accumulated: typing the same letter again steps
      // to the next row starting with it.
      if (wParam >= 32 && wParam < 127) search(std::string(1, static_cast<char>(wParam)));
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: {
      // With row 3 shown first, y = 40 gives 40 / 18 = 2 and so row 5.
      const int row = m_first + GET_Y_LPARAM(lParam) / row_height;
      if (row < 0 || row >= static_cast<int>(m_rows.size())) return 0;
      if (row != m_selected) select(row);
      // Moving the mouse only shifts the selection; a press goes on to take the row.
      if (message != WM_LBUTTONDOWN) return 0;
      if (!m_alone) {
        close(true);
      } else if (m_picked) {
        // the owner takes the row; the call may hide the list
        const std::function<void(int)> picked = m_picked;
        // hide() empties m_picked, so the function being run is kept alive by the local copy.
        picked(row);
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      // The list stops with its last row at the bottom: 20 rows allow a first row of at most 8.
      // The wheel moves the view by three rows a notch and leaves the selection alone.
      const int last = std::max(0, static_cast<int>(m_rows.size()) - visible_rows);
      m_first = std::clamp(m_first - 3 * notches, 0, last);
      repaint();
      return 0;
    }
    default:
      return Modal_popup::on_message(message, wParam, lParam);
  }
}

void Open_combo_frame::paint(HDC dc, const RECT& client) {
  HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  ::FillRect(dc, &client, white);
  if (m_table_open) return;  // the list's table paints itself inside the margins
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < visible_rows && m_first + i < static_cast<int>(m_rows.size()); ++i) {
    const int row = m_first + i;
    RECT r{client.left, client.top + i * row_height, client.right, client.top + (i + 1) * row_height};
    const bool selected = row == m_selected;
    if (selected) ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    ::SetTextColor(dc, selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
    r.left += 4;
    const std::string& text = m_rows[static_cast<std::size_t>(row)];
    ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  ::SelectObject(dc, old);
}
