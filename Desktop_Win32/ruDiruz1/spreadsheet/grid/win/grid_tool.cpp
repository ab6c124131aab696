/*
 * Shows a grid as a drop-down list in a popup window placed at an anchor rectangle, either modally
 * with its own message loop or modelessly. The grid's window is moved into the popup and
 * subclassed, so that Enter, Escape, a click on a row or a loss of focus ends in EndChoice.
 * Closing gives the grid its procedure and former parent back before the popup is destroyed. The
 * grid-cell variant also reports the outcome to its cell and holds the frame's focus-propagation
 * lock meanwhile. The open tool and the running close are file-wide state, shared by all tools.
 */
#include "spreadsheet/grid/win/grid_tool.h"

#include <algorithm>

#include "platform/afx/afx_app.h"
#include "platform/afx/afx_msg.h"
#include "platform/vqgrd/win/classic_grid.h"
#include "platform/vqprp/win/vq_app.h"
#include "spreadsheet/grid/list_placement.h"

namespace {

constexpr const char* tool_property = "VQGridTool";
// Posted by the hosted grid of a modeless tool when the focus left the tool.
constexpr UINT focus_left_message = WM_USER + 36;

// Registered during static initialization, ahead of the first open_window. The class procedure is
// just the default one, because open_window gives each window its own procedure after creation.
const bool g_tool_class = [] {
  WNDCLASSA wc{};
  wc.style = CS_DROPSHADOW;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = CVQGridTool::class_name;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  return ::RegisterClassA(&wc) != 0;
}();

// Cleared only by the tool it points to, so the late end of one tool does not wipe out another
// opened since.
CVQGridTool* g_open = nullptr;
bool g_closing = false;  // a grid-cell tool's close is running

// The corner a resize starts from: where the two edges the placement lets
// move meet.
LRESULT resize_corner(int flags) {
  using namespace sheet_grid;
  // Both edges of a corner must be free: right and bottom give HTBOTTOMRIGHT, right alone gives
  // HTNOWHERE and so no sizing.
  const bool right = flags & list_right_edge, left = flags & list_left_edge;
  const bool bottom = flags & list_bottom_edge, top = flags & list_top_edge;
  if (right && bottom) return HTBOTTOMRIGHT;
  if (right && top) return HTTOPRIGHT;
  if (left && top) return HTTOPLEFT;
  if (left && bottom) return HTBOTTOMLEFT;
  return HTNOWHERE;
}

// Relies on the sizing hit codes being consecutive, from HTLEFT (10) to HTBOTTOMRIGHT (17).
bool is_sizing_hit(LRESULT hit) { return hit >= HTLEFT && hit <= HTBOTTOMRIGHT; }

}  // namespace

CVQGridTool* CVQGridTool::open_tool() noexcept { return g_open; }

CVQGridTool::CVQGridTool(HWND parent) : m_parent(parent) {}

CVQGridTool::~CVQGridTool() {
  if (g_open == this) g_open = nullptr;
  // The user data goes first, so that window_proc finds no tool and the messages of the
  // destruction do not come back into a half-destroyed object.
  if (m_hwnd) {
    ::SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
    destroy_window();
  }
}

bool CVQGridTool::open_window() {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  // The size is provisional; the final one needs the grid's row count and height, known only after
  // the grid is inside. Messages sent during creation still go to the default procedure.
  m_hwnd = ::CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, class_name, "", WS_POPUP | WS_THICKFRAME, 0, 0, 200,
                             160, m_parent, nullptr, instance, nullptr);
  if (!m_hwnd) return false;
  ::SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrA(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CVQGridTool::window_proc));
  int rows = 1, row_height = 18;
  if (m_grid) {
    RECT client{};
    ::GetClientRect(m_hwnd, &client);
    if (m_grid->m_hWnd) {
      // Remembered for destroy_window, which puts the grid back under this window if it still
      // exists.
      m_grid_parent = ::GetParent(m_grid->m_hWnd);
      ::SetParent(m_grid->m_hWnd, m_hwnd);
      ::SetWindowLongPtrA(m_grid->m_hWnd, GWLP_ID, grid_id);
      ::MoveWindow(m_grid->m_hWnd, 0, 0, client.right, client.bottom, FALSE);
      ::ShowWindow(m_grid->m_hWnd, SW_SHOWNA);
    } else if (!m_grid->Create(WS_VISIBLE, client, CWnd::FromHandle(m_hwnd), grid_id)) {
      // A grid that cannot be created is dropped, and the tool still opens, sized for one row of
      // 18.
      m_grid = nullptr;
    }
    if (m_grid) {
      ::SetPropA(m_grid->m_hWnd, tool_property, reinterpret_cast<HANDLE>(this));
      // The property is set before the procedure is swapped, because grid_proc finds its tool
      // through it.
      m_grid_proc = reinterpret_cast<WNDPROC>(
          ::SetWindowLongPtrA(m_grid->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CVQGridTool::grid_proc)));
      vqgrd::CVQGrid& g = m_grid->grid();
      g.UpdateLayout();
      // The row count includes the title row even when that is hidden: a count of 6 without a
      // title gives 5 rows. The clamp keeps an empty grid one row high and a long one at 12.
      rows = std::clamp(g.grid_row_count() - (g.title_row_shown() ? 0 : 1), 1, 12);
      row_height = g.row_height();
    }
  }
  // under the anchor, within the work area
  RECT work{};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int frame = 2 * ::GetSystemMetrics(SM_CYFRAME);
  // Twelve rows of 18 with a frame of 8 ask for a height of 226. The returned flags tell which
  // corner on_message lets the user drag.
  const auto placed = sheet_grid::place_list({m_anchor.left, m_anchor.top, m_anchor.right, m_anchor.bottom}, 200,
                                             rows * row_height + frame + 2, m_list_width, m_list_height,
                                             {work.left, work.top, work.right, work.bottom});
  m_resize_flags = placed.flags;
  ::SetWindowPos(m_hwnd, HWND_TOPMOST, placed.rect.left, placed.rect.top, placed.rect.right - placed.rect.left,
                 placed.rect.bottom - placed.rect.top, SWP_SHOWWINDOW);
  return true;
}

void CVQGridTool::OnInitDialog() {
  if (m_grid && m_grid->m_hWnd) ::SetFocus(m_grid->m_hWnd);
}

// Returns IDCANCEL too when the tool is already open or its window cannot be made. The loop serves
// the whole thread's messages until end_dialog clears m_running or the window is gone.
int CVQGridTool::DoModal() {
  if (m_hwnd || !open_window()) return IDCANCEL;
  g_open = this;
  m_running = true;
  m_result = IDCANCEL;
  OnInitDialog();
  // A copy of the handle, since window_proc nulls m_hwnd when the window is destroyed during a
  // dispatch.
  HWND self = m_hwnd;
  // Counts the idle calls in a row. While the answer is nonzero the loop asks again; on zero the
  // count restarts and the thread sleeps until the next message.
  LONG idle = 0;
  bool quit = false;
  WPARAM quit_code = 0;
  while (m_running && ::IsWindow(self)) {
    MSG msg;
    if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // the application's idle work goes on while the tool runs
      if (::SendMessageA(self, WM_KICKIDLE, MSGF_DIALOGBOX, idle++) == 0) {
        idle = 0;
        ::WaitMessage();
      }
      continue;
    }
    if (msg.message == WM_QUIT) {
      quit = true;
      quit_code = msg.wParam;
      break;
    }
    const bool inside = msg.hwnd == self || ::IsChild(self, msg.hwnd);
    // a press outside the tool ends it and is not passed on
    if ((msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_MBUTTONDOWN ||
         msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN) &&
        !inside) {
      // The tool may refuse to close, in which case the loop goes on, but the press is swallowed
      // either way.
      EndChoice(false, true);
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  // PeekMessageA took WM_QUIT off the queue, so it is posted again for the outer message loop to
  // end as well.
  if (quit) ::PostQuitMessage(static_cast<int>(quit_code));
  m_running = false;
  if (g_open == this) g_open = nullptr;
  destroy_window();
  return m_result;
}

bool CVQGridTool::Create() {
  if (m_hwnd || !open_window()) return false;
  g_open = this;
  m_running = true;
  m_result = IDCANCEL;
  OnInitDialog();
  return true;
}

// Only records the result and stops the run; the window stays until DoModal leaves its loop or
// destroy_window is called.
void CVQGridTool::end_dialog(int result) {
  m_result = result;
  m_running = false;
}

bool CVQGridTool::EndChoice(bool take, bool /*by_mouse*/) {
  end_dialog(take ? IDOK : IDCANCEL);
  return true;
}

void CVQGridTool::destroy_window() {
  if (!m_hwnd) return;
  // the grid goes back where it was, or goes with the tool
  if (m_grid && m_grid->m_hWnd) {
    HWND grid = m_grid->m_hWnd;
    // The old procedure returns before the property is removed, as grid_proc could not find it
    // without the property.
    if (m_grid_proc) ::SetWindowLongPtrA(grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_grid_proc));
    ::RemovePropA(grid, tool_property);
    m_grid_proc = nullptr;
    // The grid must leave the popup before the popup is destroyed, because destroying a window
    // destroys its children too.
    if (m_grid_parent && ::IsWindow(m_grid_parent)) {
      ::ShowWindow(grid, SW_HIDE);
      ::SetParent(grid, m_grid_parent);
    } else {
      m_grid->DestroyWindow();
    }
  }
  // The members are settled before DestroyWindow, after which this object may no longer exist.
  m_running = false;
  if (g_open == this) g_open = nullptr;
  ::DestroyWindow(m_hwnd);  // a modeless tool may be deleted by this
}

LRESULT CVQGridTool::on_message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (m_grid && m_grid->m_hWnd) ::MoveWindow(m_grid->m_hWnd, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_NCHITTEST: {
      // the frame sizes only at the corner opposite the anchor
      const LRESULT hit = ::DefWindowProcA(m_hwnd, message, wParam, lParam);
      if (!is_sizing_hit(hit)) return hit;
      // The other sizing hits become HTBORDER, which does not size: HTTOPLEFT is turned down when
      // the free corner is the bottom right.
      return hit == resize_corner(m_resize_flags) ? hit : HTBORDER;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, 21);
      info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, 21);
      return 0;
    }
    case WM_KICKIDLE: {
      CWinApp* app = AfxGetApp();
      return app ? app->OnIdle(static_cast<LONG>(lParam)) : 0;
    }
    case focus_left_message:
      // The message was posted, so the tool may have ended its run by the time it arrives.
      if (m_running) EndChoice(false, true);
      return 0;
    default:
      return ::DefWindowProcA(m_hwnd, message, wParam, lParam);
  }
}

// True means the message is used up and the grid does not see it. Once the run has ended
// everything passes through.
bool CVQGridTool::on_grid_message(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_running) return false;
  switch (message) {
    case WM_KEYDOWN:
      // While a cell editor is open, Enter and Escape are left to the grid.
      if (m_grid->editor()) return false;
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        EndChoice(wParam == VK_RETURN, false);
        return true;
      }
      return false;
    case WM_CHAR:
      // Swallows the characters belonging to Enter and Escape, which would otherwise reach the
      // grid when the close was refused.
      return wParam == '\r' || wParam == 27;
    case WM_LBUTTONDOWN: {
      const vqgrd::Grid_hit hit = m_grid->grid().HitTest({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      // Only noted here; the grid still gets the press, and the choice is taken on release.
      m_row_pressed = hit.part == vqgrd::Grid_part::cell;
      return false;
    }
    default:
      return false;
  }
}

LRESULT CALLBACK CVQGridTool::grid_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* tool = reinterpret_cast<CVQGridTool*>(::GetPropA(hwnd, tool_property));
  if (!tool || !tool->m_grid_proc) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  // Kept in a local because the WM_NCDESTROY branch clears the member before making the last call.
  const WNDPROC base = tool->m_grid_proc;
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (message == WM_NCDESTROY) {
    // the grid's window goes before the tool: it is the tool's no more
    ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
    ::RemovePropA(hwnd, tool_property);
    tool->m_grid_proc = nullptr;
    return ::CallWindowProcA(base, hwnd, message, wParam, lParam);
  }
  if (tool->on_grid_message(message, wParam, lParam)) return 0;
  const LRESULT result = ::CallWindowProcA(base, hwnd, message, wParam, lParam);
  if (message == WM_LBUTTONUP && tool->m_row_pressed) {
    // a click on a data row takes its item
    tool->m_row_pressed = false;
    const vqgrd::Grid_hit hit =
        tool->m_grid->grid().HitTest({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    // Press and release must both hit a cell, though not the same one. A modeless tool may be
    // deleted by EndChoice, hence the return without touching it again.
    if (hit.part == vqgrd::Grid_part::cell && tool->m_running) tool->EndChoice(true, true);
    return result;
  }
  if (message == WM_KILLFOCUS && tool->is_modeless() && tool->m_running) {
    // the focus went out of the tool: it closes without a choice once the change is over
    const HWND to = reinterpret_cast<HWND>(wParam);
    // Focus moving to the tool itself or to a child window, such as the grid, does not count as
    // leaving; a null window does.
    if (!to || (to != tool->m_hwnd && !::IsChild(tool->m_hwnd, to))) ::PostMessageA(tool->m_hwnd, focus_left_message, 0, 0);
  }
  return result;
}

LRESULT CALLBACK CVQGridTool::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CVQGridTool*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    self->m_hwnd = nullptr;
    self->m_running = false;
    if (g_open == self) g_open = nullptr;
    const LRESULT result = ::DefWindowProcA(hwnd, message, wParam, lParam);
    // Comes last, with the result already saved, because a modeless grid-cell tool deletes itself
    // here.
    self->PostNcDestroy();
    return result;
  }
  return self->on_message(message, wParam, lParam);
}

// --- the drop-down of a grid cell ---

bool CGridToolForGridItem::closing() noexcept { return g_closing; }

CGridToolForGridItem::CGridToolForGridItem(iGrid_tool_cell* cell, HWND parent) : CVQGridTool(parent), m_cell(cell) {
  // Lifts the guard that EndChoice leaves set when the cell's answer destroyed the window.
  g_closing = false;
}

CGridToolForGridItem::~CGridToolForGridItem() { LockFocusPropagation(false); }

void CGridToolForGridItem::LockFocusPropagation(bool on) {
  if (on) {
    // Only the first lock saves the old value, so locking twice and unlocking once still restores
    // it: false, on, on, off ends at false.
    if (!m_lock_taken) m_saved_lock = CVQMDIFrame::s_bLockFocusPropagating;
    CVQMDIFrame::s_bLockFocusPropagating = true;
    m_lock_taken = true;
  } else if (m_lock_taken) {
    m_lock_taken = false;
    CVQMDIFrame::s_bLockFocusPropagating = m_saved_lock;
  }
}

void CGridToolForGridItem::OnInitDialog() {
  CVQGridTool::OnInitDialog();
  // the text typed before the tool opened starts the grid's typed search
  if ((options().flags & grid_tool_option::search) && !options().search.empty() && grid() && grid()->m_hWnd)
    for (const char c : options().search)
      ::SendMessageA(grid()->m_hWnd, WM_CHAR, static_cast<unsigned char>(c), 1);
}

// A modal tool only asks the cell for permission and stops its loop; run_grid_cell_tool makes the
// reports afterwards. A modeless tool does the whole close here. The guard rejects calls that come
// back in while the cell is answering.
bool CGridToolForGridItem::EndChoice(bool take, bool by_mouse) {
  if (::GetCapture() == hwnd() && hwnd()) ::ReleaseCapture();
  if (g_closing || !hwnd() || !::IsWindow(hwnd())) return false;
  g_closing = true;
  if (!is_modeless()) {
    if (m_cell && !m_cell->QueryCloseDropDown(take)) {
      g_closing = false;
      return false;  // the cell keeps the tool open
    }
    g_closing = false;
    return CVQGridTool::EndChoice(take, by_mouse);
  }
  // The cell's answer may destroy the window and with it this object, so the check afterwards uses
  // this copy and no member.
  HWND window = hwnd();
  if (m_cell) {
    if (take)
      m_cell->OnChoiceSelected(by_mouse);
    else if (by_mouse)
      m_cell->OnDropDownDismissed();
    else
      m_cell->OnDropDownCancelled();
  }
  if (!::IsWindow(window)) return false;  // the cell's answer took the window: the guard stays
  if (m_cell) {
    m_cell->OnDropDownClosed();
    if (HWND view = m_cell->cell_view(); view && ::IsWindow(view)) {
      const RECT r = m_cell->cell_rect();
      ::InvalidateRect(view, &r, FALSE);
      ::SetFocus(view);
    }
  }
  LockFocusPropagation(false);
  destroy_window();  // deletes this tool
  // File-wide state, so it can still be written after the tool has deleted itself.
  g_closing = false;
  return true;
}

LRESULT CGridToolForGridItem::on_message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATEAPP:
      // another application came to the front: the tool closes without a choice
      if (!wParam && running()) EndChoice(false, false);
      return 0;
    case WM_CAPTURECHANGED:
      return 0;
    default:
      return CVQGridTool::on_message(message, wParam, lParam);
  }
}

void CGridToolForGridItem::PostNcDestroy() {
  // A modal tool is left alone, since run_grid_cell_tool still reads its result and deletes it.
  if (is_modeless()) delete this;
}

// For a modeless tool true means that it opened; for a modal one, that an item was taken.
bool run_grid_cell_tool(iGrid_tool_cell& cell, CVQClassicGrid& grid, const Grid_tool_options& options, int width,
                        int height) {
  HWND view = cell.cell_view();
  RECT r = cell.cell_rect();
  ::MapWindowPoints(view, nullptr, reinterpret_cast<POINT*>(&r), 2);
  auto* tool = new CGridToolForGridItem(&cell, view);
  tool->SetOptions(options);
  tool->SetAnchorRect(r.left, r.top, r.right, r.bottom);
  tool->SetListSize(width, height);
  tool->AttachGrid(&grid);
  if (options.flags & grid_tool_option::modeless) {
    tool->LockFocusPropagation(true);
    if (tool->Create()) return true;  // it deletes itself when it closes
    // A failed Create means no window was made, so PostNcDestroy did not run and the tool has to
    // be deleted here.
    tool->LockFocusPropagation(false);
    delete tool;
    return false;
  }
  const bool saved = CVQMDIFrame::s_bLockFocusPropagating;
  CVQMDIFrame::s_bLockFocusPropagating = true;
  const int result = tool->DoModal();
  // Restored before the cell is told the result, by which time DoModal has also given the grid
  // back.
  CVQMDIFrame::s_bLockFocusPropagating = saved;
  if (result == IDOK)
    cell.OnChoiceSelected(false);
  else
    cell.OnDropDownCancelled();
  cell.OnDropDownClosed();
  // The cell's handlers may have destroyed the view, and the rectangle is asked for again in case
  // they moved the cell.
  if (view && ::IsWindow(view)) {
    const RECT in_view = cell.cell_rect();
    ::InvalidateRect(view, &in_view, FALSE);
    ::SetFocus(view);
  }
  delete tool;
  return result == IDOK;
}
