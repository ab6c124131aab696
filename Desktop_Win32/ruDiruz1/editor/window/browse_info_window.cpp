/*
 * Shows lists of names in topmost pop-ups, each a window around a read-only grid over a table of
 * its own. Keys and double clicks in a grid go to its navigator as an action and a row. The popup
 * applies them to a browse list and refills its chain of windows, one per level, while the names
 * window hands them to callbacks. The popup runs its own message loop until the list closes;
 * browse_active is shared by that loop and the grids, and clearing it ends the loop.
 */
#include "editor/window/browse_info_window.h"

#include <algorithm>

#include "assistance/user_informer.h"

// The loop in run goes on only while both this and the popup's m_open hold.
bool browse_active = false;

namespace {

// Registered once at start: redrawn on resize, double clicks, a shadow.
const bool g_browse_class_registered = [] {
  WNDCLASSA wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS | CS_DROPSHADOW;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  // A system colour index plus one serves as a class brush, so there is no brush to create or
  // delete.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = browse_info_class;
  // A name that is registered already counts as success, so create can still go ahead with it.
  return ::RegisterClassA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}();

constexpr UINT grid_id = 1;

// The work area of the monitor nearest to the point, which keeps pop-ups clear of the taskbar. The
// primary screen's full size stands in when the query fails.
RECT screen_of(POINT at) {
  RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (::GetMonitorInfoW(::MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info)) area = info.rcWork;
  return area;
}

// A level's top left beside the level above: to its right (or its left for
// the callers), the other side when the screen has no room there.
POINT beside(const RECT& parent, bool left, const RECT& screen) {
  // On a screen 1920 wide, a parent from 100 to 550 puts the next level at 550, as 550 + 450 fits.
  // A parent from 1200 to 1650 would reach 2100, so the level goes to 1200 - 450 = 750 instead.
  const int to_right = parent.right, to_left = parent.left - browse_info_width;
  int x = left ? to_left : to_right;
  if (left && x < screen.left) x = to_right;
  if (!left && x + browse_info_width > screen.right) x = to_left;
  // The upper bound is kept from falling below the lower one, which std::clamp requires. On a
  // screen narrower than the window the left edge wins.
  x = std::clamp<int>(x, screen.left, std::max<int>(screen.left, screen.right - browse_info_width));
  const int y = std::clamp<int>(parent.top, screen.top, std::max<int>(screen.top, screen.bottom - browse_info_height));
  return POINT{x, y};
}

}  // namespace

// ---- the grid ----

void Browse_info_grid::HandleKeyDown(UINT key, UINT repeat, UINT flags) {
  if (!m_navigator) return;
  // Cleared ahead of the action, so the popup's loop ends after this message even if the key has
  // no action in this kind of list.
  if (key == VK_ESCAPE) browse_active = false;
  const bool shift = ::GetKeyState(VK_SHIFT) < 0, ctrl = ::GetKeyState(VK_CONTROL) < 0;
  // The action comes before the base class, so it sees the current row as it was before the key
  // moves the selection.
  m_navigator->key_action(m_window, key, shift, ctrl);
  CSpreadsheetGrid::HandleKeyDown(key, repeat, flags);
}

void Browse_info_grid::PaintCellDecoration(HDC dc, int x, int y, RECT& content) {
  // Only the first grid column has an icon. Grid rows count from 1 and table rows from 0, hence y
  // - 1; a missing row gives no icon.
  const kernel::Table_row* row = x == 1 ? m_window.table().row(y - 1) : nullptr;
  const Browse_icon icon = row ? browse_icon(row->icon) : Browse_icon{};
  if (icon.shape == Browse_icon::none) return;
  // At most 16 pixels, with a free pixel above and below: a cell 20 high gives 16, one 12 high
  // gives 10. Under 6, or in a cell too narrow for the icon and 4 more pixels, nothing is drawn
  // and the text keeps its full width.
  const int size = std::min<int>(16, content.bottom - content.top - 2);
  if (size < 6 || content.right - content.left < size + 4) return;
  const RECT box{content.left + 2, (content.top + content.bottom - size) / 2, content.left + 2 + size,
                 (content.top + content.bottom - size) / 2 + size};
  const COLORREF colour = icon.colour;
  HBRUSH brush = ::CreateSolidBrush(colour);
  HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
  // A datum is an outline on white, the other shapes are filled. The stock brush is not ours to
  // delete; the created one is deleted below whether it was used or not.
  const HGDIOBJ old_brush = ::SelectObject(dc, icon.shape == Browse_icon::datum ? ::GetStockObject(WHITE_BRUSH) : brush);
  const HGDIOBJ old_pen = ::SelectObject(dc, pen);
  if (icon.shape == Browse_icon::arrow) {
    // A triangle pointing right: in a box of 16 it runs from 4 to 12 across and from 2 to 14 down.
    const POINT tip[] = {{box.left + size / 4, box.top + 2}, {box.right - size / 4, (box.top + box.bottom) / 2},
                         {box.left + size / 4, box.bottom - 2}};
    ::Polygon(dc, tip, 3);
  } else if (icon.shape == Browse_icon::procedure) {
    ::RoundRect(dc, box.left, box.top, box.right, box.bottom, 5, 5);
  } else {
    ::Rectangle(dc, box.left, box.top, box.right, box.bottom);
  }
  if (icon.letter) {
    const char letter[] = {icon.letter, 0};
    RECT text = box;
    const int old_mode = ::SetBkMode(dc, TRANSPARENT);
    // The icon's colour would vanish on a procedure's filled box, so the letter is white there.
    const COLORREF old_colour = ::SetTextColor(dc, icon.shape == Browse_icon::procedure ? RGB(0xFF, 0xFF, 0xFF) : colour);
    ::DrawTextA(dc, letter, 1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SetTextColor(dc, old_colour);
    ::SetBkMode(dc, old_mode);
  }
  ::SelectObject(dc, old_pen);
  ::SelectObject(dc, old_brush);
  ::DeleteObject(pen);
  ::DeleteObject(brush);
  // The rectangle is the caller's own, so moving its left edge keeps the cell's remaining content
  // clear of the icon.
  content.left = box.right + 3;
}

void Browse_info_grid::HandleLButtonDblClk(UINT flags, int x, int y) {
  // The base class gets the click first, so any selection it makes is in place when open_level
  // reads the current row.
  CSpreadsheetGrid::HandleLButtonDblClk(flags, x, y);
  if (m_navigator) m_navigator->open_level(m_window, Browse_list::choose);
}

void Browse_info_grid::HandleSetFocus(HWND previous) {
  CSpreadsheetGrid::HandleSetFocus(previous);
  if (m_navigator) m_navigator->focused(m_window);
}

void Browse_info_grid::HandleKillFocus(HWND next) {
  CSpreadsheetGrid::HandleKillFocus(next);
  if (m_navigator) m_navigator->focus_lost(m_window, next);
}

// ---- the navigator ----

int Browse_info_navigator::key_action(Browse_info_window& window, unsigned key, bool shift, bool ctrl) {
  // No current row is -1, which has to become 0 before the cast to an unsigned index.
  const int row = std::max(window.current_row(), 0);
  // A negative answer means that the key has no action for this kind of list; the grid still
  // handles the key afterwards.
  const int action = browse_action_for_key(window.mode(), key, shift, ctrl, static_cast<std::size_t>(row));
  if (action < 0) return 0;
  act(window, action, static_cast<std::size_t>(row));
  return 1;
}

void Browse_info_navigator::open_level(Browse_info_window& window, int action) {
  act(window, action, static_cast<std::size_t>(std::max(window.current_row(), 0)));
}

// ---- one level ----

Browse_info_window::Browse_info_window(Browse_info_navigator* navigator, Browse_info_window* parent)
    : m_navigator(navigator), m_parent(parent), m_grid(navigator, *this) {
  m_table.add_column("col_0", "Name", 8000, 4, 0, -1);
  m_table.add_column("col_1", "Owner type", 4000, 1, 32, -1);
  m_table.add_column("col_2", "Called in", 4000, 1, 32, -1);
  // Column attributes count from 1, while the cells set in add_row count from 0.
  for (int x = 1; x <= m_table.column_count(); ++x) m_table.GetColumnAttribs(x, true)->SetReadOnly(true);
  // m_table is declared before m_grid, so it is still alive when the grid is destroyed.
  m_grid.SetSpreadsheet(&m_table);
  set_mode(0);
}

Browse_info_window::~Browse_info_window() {
  // The child's window is owned by this one, and Windows destroys owned windows with their owner.
  // The child therefore goes first, while its handles are still valid.
  m_child.reset();
  if (m_grid.m_hWnd) m_grid.DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

bool Browse_info_window::create(HWND owner) {
  // An existing window is kept, so this can be called before each showing.
  if (m_hWnd) return true;
  if (!g_browse_class_registered) return false;
  if (!CreateEx(WS_EX_TOOLWINDOW, browse_info_class, browse_info_title, WS_POPUP | WS_BORDER,
                RECT{0, 0, browse_info_width, browse_info_height}, CWnd::FromHandle(owner), 0))
    return false;
  // The frame is made hidden at 0,0 and placed later. The grid is sized to the client area here
  // and follows it on WM_SIZE.
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (!m_grid.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, client, this, grid_id)) {
    // A true return stands for a window with its grid, so a frame without one is taken down again.
    DestroyWindow();
    return false;
  }
  return true;
}

void Browse_info_window::set_mode(int mode) {
  m_mode = mode;
  const bool owner = mode == Basic_browse_levels::dependencies || mode == Basic_browse_levels::linked_dependencies;
  const bool called_in = mode == Basic_browse_levels::linked_dependencies;
  // Column 1, the name, is not touched here and so shows in every mode.
  m_table.GetColumnAttribs(2, true)->SetCollapsed(!owner);
  m_table.GetColumnAttribs(3, true)->SetCollapsed(!called_in);
}

bool Browse_info_window::column_shown(int column) const {
  const auto* a = m_table.AccessColAttribs(column);
  // A column without attributes cannot have been collapsed, so it counts as shown.
  return !a || !a->IsCollapsed();
}

void Browse_info_window::clear_rows() {
  m_table.clear_rows();
  // With no rows left, current_row gives -1 whatever the focus point is, so a caller that wants to
  // keep the row must read it before clearing.
  m_table.SetSelectionFocusedPoint(1, 1, 0);
}

void Browse_info_window::add_row(const Browse_list::Row& row) {
  // The row count is the index just past the last row, so the new row goes to the end.
  const int at = m_table.row_count();
  m_table.insert_rows(at, 1);
  m_table.set_cell(at, 0, variant(row.text.c_str()));
  m_table.set_cell(at, 1, variant(row.owner.c_str()));
  m_table.set_cell(at, 2, variant(row.called_in.c_str()));
  // The kind and the icon belong to the row and not to a cell; PaintCellDecoration reads the icon
  // back from here.
  if (kernel::Table_row* r = m_table.row(at)) {
    r->kind = row.kind;
    r->icon = row.icon;
  }
}

void Browse_info_window::refresh_rows() {
  // the focus goes over the rows there are, no further
  m_table.SetActiveRange(1, 1, m_table.column_count(), std::max(m_table.row_count(), 1));
  // Rows may be filled in before the window exists; the table alone is enough until then.
  if (!m_grid.m_hWnd) return;
  m_grid.SetSpreadsheet(&m_table);
  m_grid.UpdateScrollBars();
  m_grid.EnsureFocusVisible();
  ::InvalidateRect(m_grid.m_hWnd, nullptr, FALSE);
}

void Browse_info_window::set_current_row(int row) {
  // An empty table has no row to clamp to: the upper bound would be -1, below the lower one.
  if (m_table.row_count() == 0) return;
  // In a table of 5 rows, a request for 7 gives index 4 and grid row 5, and a request for -1 gives
  // grid row 1.
  const int y = std::clamp(row, 0, m_table.row_count() - 1) + 1;
  m_table.SetSelectionFocusedPoint(1, y, 0);
  m_table.SetCursorPos(0, y - 1);
  // The grid is moved as well as the table, so that the painted focus and the row that current_row
  // reports stay the same.
  if (m_grid.m_hWnd) {
    m_grid.SetFocusCell(1, y);
    m_grid.CollapseSelection();
    m_grid.EnsureFocusVisible();
    ::InvalidateRect(m_grid.m_hWnd, nullptr, FALSE);
  }
}

int Browse_info_window::current_row() const {
  const int y = m_table.GetSelectionFocusedY(0);
  // Turns the grid's row into an index from 0, and a focus beyond the rows into -1.
  return y >= 1 && y <= m_table.row_count() ? y - 1 : -1;
}

std::string Browse_info_window::cell_text(int column, int row) const {
  return m_grid.GetCellText(column + 1, row + 1);
}

Browse_info_window& Browse_info_window::child_level() {
  if (!m_child) m_child = std::make_unique<Browse_info_window>(m_navigator, this);
  // A window that could not be made is tried again on the next call. The reference comes back
  // either way, so callers must check m_hWnd.
  if (!m_child->m_hWnd) m_child->create(m_hWnd);
  return *m_child;
}

LRESULT Browse_info_window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (m_grid.m_hWnd) ::MoveWindow(m_grid.m_hWnd, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      // The keys are handled by the grid, so the frame passes the focus on.
      if (m_grid.m_hWnd) ::SetFocus(m_grid.m_hWnd);
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// ---- the popup ----

Browse_info_popup::Browse_info_popup() = default;

Browse_info_popup::~Browse_info_popup() = default;

Browse_info_window* Browse_info_popup::shown_level(std::size_t level) {
  Browse_info_window* w = &m_top;
  // Stops at the end of the chain, so a level deeper than the windows made so far gives null.
  for (std::size_t d = 0; d < level && w; ++d) w = w->child();
  return w && w->m_hWnd && ::IsWindowVisible(w->m_hWnd) ? w : nullptr;
}

bool Browse_info_popup::owns(HWND window) {
  // Takes in the whole chain with each level's grid. A null window belongs to none, so a focus
  // that has left this thread counts as outside.
  for (Browse_info_window* w = &m_top; w; w = w->child())
    if (w->m_hWnd && window && (window == w->m_hWnd || ::IsChild(w->m_hWnd, window))) return true;
  return false;
}

void Browse_info_popup::hide_all() {
  // The windows are hidden and not destroyed, so the next run can use them again.
  for (Browse_info_window* w = &m_top; w; w = w->child())
    if (w->m_hWnd && ::IsWindowVisible(w->m_hWnd)) ::ShowWindow(w->m_hWnd, SW_HIDE);
}

void Browse_info_popup::show_levels() {
  if (!m_list || m_list->depth() == 0) {
    m_open = false;
    return;
  }
  // The focus changes below are sent straight to focused, which would start this method again; the
  // flag makes it ignore them.
  m_showing = true;
  const std::size_t depth = m_list->depth();
  Browse_info_window* w = &m_top;
  for (std::size_t d = 0; d < depth; ++d) {
    if (d > 0) w = &w->child_level();
    // A level without a window ends the walk. The levels above it stay up, and with no grid in
    // this one the focus is left where it is.
    if (!w->m_hWnd) break;
    // Both values are read before the refill, because clearing the rows loses the current one.
    const bool fresh = !::IsWindowVisible(w->m_hWnd);
    const int keep = w->current_row();
    w->clear_rows();
    w->set_mode(m_list->level_kind(d));
    for (const Browse_list::Row& row : m_list->level_rows(d)) w->add_row(row);
    w->refresh_rows();
    // a new level starts on its first row, the top one on the row below its own
    w->set_current_row(fresh ? (d == 0 && w->row_count() > 1 ? 1 : 0) : keep);
    POINT at{};
    if (d == 0) {
      const RECT screen = screen_of(m_anchor);
      at = m_anchor;
      // An anchor at 900 on a screen ending at 1040 would reach 1260, so the window goes to 900 -
      // 360 - 25 = 515.
      if (at.y + browse_info_height > screen.bottom) at.y = std::max<LONG>(screen.top, at.y - browse_info_height - 25);
      at.x = std::clamp<LONG>(at.x, screen.left, std::max<LONG>(screen.left, screen.right - browse_info_width));
    } else {
      // The level above was placed earlier in this loop, so its rectangle is up to date.
      RECT parent{};
      ::GetWindowRect(w->parent()->m_hWnd, &parent);
      at = beside(parent, m_list->opens_left(d), screen_of(POINT{parent.left, parent.top}));
    }
    UINT flags = SWP_SHOWWINDOW | SWP_NOACTIVATE;
    // A level already on screen keeps its place while its rows change; the position worked out
    // above is then ignored.
    if (!fresh) flags |= SWP_NOMOVE;
    ::SetWindowPos(w->m_hWnd, HWND_TOPMOST, at.x, at.y, browse_info_width, browse_info_height, flags);
  }
  // the levels past the list's are hidden
  for (Browse_info_window* past = w ? w->child() : nullptr; past; past = past->child())
    if (past->m_hWnd && ::IsWindowVisible(past->m_hWnd)) ::ShowWindow(past->m_hWnd, SW_HIDE);
  // The focus is given last, once, to the deepest level; hiding windows after it could move it
  // away again.
  if (w && w->grid().m_hWnd) ::SetFocus(w->grid().m_hWnd);
  m_showing = false;
}

void Browse_info_popup::act(Browse_info_window& window, int action, std::size_t row) {
  // Late messages from a grid may arrive when the popup has closed or has no list.
  if (!m_list || !m_open) return;
  // The levels below go first, so that the row is applied to the level it belongs to.
  m_list->close_below(window.level());
  // Left on a data view's header row and Shift+Right close the level whatever the row
  const bool open = m_list->act(action, action == Browse_list::close_level ? 0 : row);
  if (open) show_levels();
  else m_open = false;
}

void Browse_info_popup::focused(Browse_info_window& window) {
  // With three levels, a focus on level 2 gives 2 + 1 >= 3 and changes nothing, while one on level
  // 0 closes levels 1 and 2.
  if (!m_list || !m_open || m_showing || window.level() + 1 >= m_list->depth()) return;
  m_list->close_below(window.level());
  show_levels();
}

void Browse_info_popup::run(Browse_list& list, POINT anchor, HWND owner, const std::function<void()>& shown) {
  if (list.depth() == 0 || !m_top.create(owner)) return;
  // The list is borrowed: it must live until this call returns, when the pointer is dropped again.
  m_list = &list;
  m_anchor = anchor;
  m_open = true;
  browse_active = true;
  show_levels();
  if (shown) shown();
  MSG msg{};
  bool quit = false;
  while (m_open && browse_active) {
    // GetMessage gives 0 for WM_QUIT and -1 for an error; both end the loop.
    if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      quit = true;
      break;
    }
    // a click outside the levels closes them
    if ((msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
         msg.message == WM_NCRBUTTONDOWN) &&
        !owns(msg.hwnd)) {
      // Leaving here skips the dispatch, so the click closes the levels and has no effect on what
      // lies under it.
      m_list->act(Browse_list::close_all, 0);
      m_open = false;
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    // the focus gone elsewhere closes them too
    if (m_open && browse_active && !owns(::GetFocus())) {
      m_list->act(Browse_list::close_all, 0);
      m_open = false;
    }
  }
  // Escape can end the loop through browse_active while the list still has levels, so they are
  // closed here.
  if (m_list->depth() > 0) m_list->act(Browse_list::close_all, 0);
  browse_active = false;
  m_open = false;
  hide_all();
  m_list = nullptr;
  // This inner loop has taken WM_QUIT off the queue; without posting it again the thread's outer
  // loop would not end.
  if (quit) ::PostQuitMessage(static_cast<int>(msg.wParam));
}

// ---- the names ----

Browse_names_window::Browse_names_window(std::function<void(std::size_t)> choose, std::function<void()> close)
    : m_choose(std::move(choose)), m_close(std::move(close)) {}

Browse_names_window::~Browse_names_window() = default;

bool Browse_names_window::shown() const { return m_window.m_hWnd && ::IsWindowVisible(m_window.m_hWnd); }

bool Browse_names_window::show(const std::vector<std::string>& names, POINT at, HWND owner, HWND text) {
  if (!m_window.create(owner)) return false;
  m_text = text;
  // Decides whether the window may be placed: a list already showing is refilled without moving.
  const bool fresh = !shown();
  m_window.clear_rows();
  m_window.set_mode(0);
  for (const std::string& name : names) {
    Browse_list::Row row;
    row.text = name;
    m_window.add_row(row);
  }
  m_window.refresh_rows();
  m_window.set_current_row(0);
  const RECT screen = screen_of(at);
  if (at.y + browse_info_height > screen.bottom) at.y = std::max<LONG>(screen.top, at.y - browse_info_height - 25);
  at.x = std::clamp<LONG>(at.x, screen.left, std::max<LONG>(screen.left, screen.right - browse_info_width));
  // refilled where it stands
  ::SetWindowPos(m_window.m_hWnd, HWND_TOPMOST, at.x, at.y, browse_info_width, browse_info_height,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | (fresh ? 0 : SWP_NOMOVE));
  return true;
}

void Browse_names_window::hide() {
  if (!shown()) return;
  // Asked before hiding, which may itself move the focus. Only a list that had the keys gives them
  // back to the text.
  const bool had_focus = ::GetFocus() == m_window.grid().m_hWnd;
  ::ShowWindow(m_window.m_hWnd, SW_HIDE);
  if (had_focus && m_text && ::IsWindow(m_text)) ::SetFocus(m_text);
}

void Browse_names_window::focus() {
  if (!shown()) return;
  m_window.set_current_row(m_window.row_count() > 1 ? 1 : 0);
  ::SetFocus(m_window.grid().m_hWnd);
}

void Browse_names_window::act(Browse_info_window& /*window*/, int action, std::size_t row) {
  switch (action) {
    case Browse_list::choose:
      // The callback may hide this list, so nothing is done after it.
      if (m_choose) m_choose(row);
      return;
    case Browse_list::deeper: {
      // nothing opens from a name
      std::string title = "BAAD IMPLEMENTATION FOUND", text = "While checking browse info C++ code\n Switched off",
                  action_text;
      informer.add_tray_notification(title, text, action_text, -1, -1, -1);
      return;
    }
    default:
      // A list of names has no level above it to return to, so each remaining action closes it.
      if (m_close) m_close();
      return;
  }
}

// Once a text window is set, a null next, as when the focus leaves this thread, closes the list
// too.
void Browse_names_window::focus_lost(Browse_info_window& /*window*/, HWND next) {
  // the keys back to the text keep the list; anywhere else closes it
  if (!shown() || next == m_text || (next && ::IsChild(m_window.m_hWnd, next))) return;
  if (m_close) m_close();
}
