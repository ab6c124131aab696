/*
 * Registers the window classes of the grid host and its combos at start-up and implements the
 * one-cell grid, the host around it and the combos built from both. A combo's constructor attaches
 * its cell's factory to the grid through InitGrid; only then can CreateGridWindow, called from
 * Create and retried from WM_PAINT, make the grid window. From then on the host passes size,
 * visibility and focus down, while the grid finds its control through its window's parent. Host,
 * grid and factory are tied by plain pointers, so the destructors detach them in a set order.
 */
#include "grids/entity/win/combo_grid_controls.h"

#include <windowsx.h>

#include <commctrl.h>

#include "common/controls/win/fit_dlg_control_win.h"
#include "common/controls/win/focus_window.h"
#include "common/controls/win/popup_pickers.h"
#include "grids/entity/win/grid_focus.h"
#include "grids/entity/cell_rules.h"
#include "grids/entity/win/fit_entity_grid.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/viz_os/file_names.h"
#include "platform/vqprp/win/user_dialog.h"
#include "platform/vqprp/win/vq_dialogs.h"

namespace {

// The class itself gets the system's default procedure; the behaviour of the windows comes from
// the WindowProc overrides below. The two redraw styles make a change of width or height repaint
// the whole client area.
bool register_class(const char* name, HBRUSH background) {
  WNDCLASSA wc{};
  wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return AfxRegisterClass(wc) != FALSE;
}

// Runs during static initialisation, before any window of these classes can be asked for. A failed
// registration raises nothing here: it stays as a false flag that grid_control_classes() hands
// out.
const Grid_control_classes g_classes = [] {
  Grid_control_classes c;
  c.grid_control = register_class(grid_control_class, nullptr);
  // Win32 takes a system colour index plus one in place of a brush handle, so that colour 0 is not
  // mistaken for "no brush". The host class above gets no brush, since its WindowProc answers
  // WM_ERASEBKGND itself.
  const auto window = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  c.date_combo = register_class(date_combo_class, window);
  c.palette_combo = register_class(palette_combo_class, window);
  return c;
}();

// one copy per thread: a tip on another thread's combo does not replace it
std::string& tip_text() {
  // The tip window is given a pointer into this string, so it has to outlive the call that sets
  // the tip; a local string would leave the pointer dangling.
  thread_local std::string text;
  return text;
}

// One handler for all combo grids of the process. While it is null, "Properties" still appears in
// the menu but choosing it does nothing.
CGrid4EntityCombo::Properties_handler g_properties = nullptr;

}  // namespace

const Grid_control_classes& grid_control_classes() { return g_classes; }

// ---------------------------------------------------------------- the grid

CGrid4EntityCombo::~CGrid4EntityCombo() {
  // The popup and the tip go while the grid window still exists. The tip handle is cleared before
  // DestroyWindow, because WM_DESTROY comes back into WindowProc, which would otherwise destroy
  // the tip a second time.
  m_colours.reset();
  if (m_hTip) ::DestroyWindow(m_hTip);
  m_hTip = nullptr;
  grid().SetFactory(nullptr);
  if (m_hWnd) DestroyWindow();
}

BOOL CGrid4EntityCombo::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The tip window is owned by the grid window and so can only follow it. Failing to make the tip
  // does not fail Create; OnToolHitTest tries again.
  if (!CVQClassicGrid::Create(style, rect, parent, id)) return FALSE;
  enable_tool_tips();
  return TRUE;
}

// Does nothing once the tip exists, so it may be called before each tip. It is const, and m_hTip
// mutable, because the const OnToolHitTest calls it.
void CGrid4EntityCombo::enable_tool_tips() const {
  if (m_hTip || !m_hWnd) return;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  m_hTip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                             AfxGetInstanceHandle(), nullptr);
}

const std::string& CGrid4EntityCombo::tooltip_text() { return tip_text(); }

// WindowProc calls this for each mouse move without a pressed button, so the expression is
// evaluated that often and the tip follows a changing value. The point only supplies the return
// value: the tool covers the whole client area.
INT_PTR CGrid4EntityCombo::OnToolHitTest(CPoint point, TOOLINFOA* info) const {
  if (m_sTooltipExpr.empty() || !m_hWnd) return -1;
  CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
  CFitDlgControl* control = as_fit_dlg_control(parent);
  if (!control) return -1;
  variant value;
  if (!control->Evaluate(value, m_sTooltipExpr, 16)) return -1;
  std::string text = cell_text(value);
  if (text.empty()) return -1;
  // Moved into the thread's string before tool.lpszText is taken from it below. A structure copied
  // out through info therefore points at text that the next tip on this thread replaces.
  tip_text() = std::move(text);
  TOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  // The tool is identified by the window handle in uId, and TTF_SUBCLASS lets the tip control
  // watch the window's mouse messages itself, so nothing has to be relayed to it.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = m_hWnd;
  tool.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
  tool.hinst = AfxGetResourceHandle() ? AfxGetResourceHandle() : AfxGetInstanceHandle();
  tool.lpszText = tip_text().data();
  ::GetClientRect(m_hWnd, &tool.rect);
  if (info) *info = tool;
  enable_tool_tips();
  if (m_hTip) {
    ::SendMessageA(m_hTip, TTM_SETMAXTIPWIDTH, 0, tooltip_width);
    ::SendMessageA(m_hTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(tooltip_shown_ms, 0));
    // taken out and put back, so that the new text shows at once
    ::SendMessageA(m_hTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageA(m_hTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
  return point.x;
}

void CGrid4EntityCombo::SetPropertiesHandler(Properties_handler handler) noexcept { g_properties = handler; }

void CGrid4EntityCombo::OnContextMenuPropertiesClick() {
  if (g_properties) g_properties(m_hWnd);
}

bool CGrid4EntityCombo::ShowPropertiesMenu(LPARAM at) {
  // The macros keep the sign of each half, which matters on a monitor left of or above the primary
  // one, where screen coordinates are negative.
  POINT screen{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  // The keyboard sends -1 instead of a point. The menu then opens at the lower left corner of the
  // client area, directly under the cell.
  if (at == -1) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    screen = {client.left, client.bottom};
    ::ClientToScreen(m_hWnd, &screen);
  }
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return false;
  ::AppendMenuW(menu, MF_STRING, properties_command, viz_os::wide_text("Properties").c_str());
  int chosen = 0;
  {
    // The scope covers just the menu's own message loop and ends before the chosen command runs.
    const Main_frame_nesting_scope nesting;
    chosen = static_cast<int>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, m_hWnd, nullptr));
  }
  ::DestroyMenu(menu);
  // TPM_RETURNCMD makes the menu return the command rather than post it, so it is run from here; a
  // dismissed menu returns 0 and matches nothing. The answer is true either way, which keeps
  // WindowProc from passing the message on.
  if (chosen == properties_command) OnContextMenuPropertiesClick();
  return true;
}

// Takes on colour cells alone and answers false for the rest, or when no picker could be shown. A
// picker closed without a choice still counts as run: true is returned and nothing is written.
bool CGrid4EntityCombo::RunPicker(vqgrd::CVQGridItem& item, const Vu_rect& cell) {
  if (!m_hWnd || item.GetPicker() != vqgrd::Grid_picker::colour) return false;
  // Mapping two points converts both corners of the rectangle from grid to screen coordinates in
  // one call.
  RECT screen_cell{cell.left, cell.top, cell.right, cell.bottom};
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&screen_cell), 2);
  const auto* palette_cell = dynamic_cast<CEntityPaletteGridItem*>(&item);
  const Colour_cell_pick pick =
      pick_cell_colour(m_hWnd, screen_cell, static_cast<std::uint32_t>(item.GetPickerColour()),
                       palette_cell ? palette_cell->palette_modes() : 0, m_pColours, m_colours);
  if (!pick.shown) return false;
  // The picker lets other messages run, so the window may be gone by the time it closes.
  if (::IsWindow(m_hWnd)) ::SetFocus(m_hWnd);
  std::string error;
  // the one cell stays while the picker runs
  if (pick.chosen && !item.ChooseColour(static_cast<std::int32_t>(pick.colour), error)) {
    set_error(error.empty() ? "the value was not written" : error);
    ::MessageBeep(MB_ICONWARNING);
  }
  return true;
}

LRESULT CGrid4EntityCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      // With a button down the mouse is pressing or dragging in the cell, and no tip is set up.
      if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
        (void)OnToolHitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), nullptr);
      break;
    case WM_CONTEXTMENU:
      if (ShowPropertiesMenu(lParam)) return 0;
      break;
    case WM_SIZE: {
      // the one cell is as wide and high as the window
      const LRESULT result = CVQClassicGrid::WindowProc(message, wParam, lParam);
      // The base handles the new size first; the layout is then computed from it.
      grid().UpdateLayout();
      return result;
    }
    case WM_SETFOCUS: {
      const LRESULT result = CVQClassicGrid::WindowProc(message, wParam, lParam);
      HWND control = ::GetParent(m_hWnd);
      // The parent is the combo control and its parent the page. wParam of WM_SETFOCUS names the
      // window that lost the focus.
      track_page_control_focus(control, control ? ::GetParent(control) : nullptr, reinterpret_cast<HWND>(wParam));
      return result;
    }
    case WM_KILLFOCUS: {
      const LRESULT result = CVQClassicGrid::WindowProc(message, wParam, lParam);
      // the main view's focus is kept for the control
      if (CFitDlgControl* control = as_fit_dlg_control(CWnd::FromHandlePermanent(::GetParent(m_hWnd))))
        control->StoreFocusState(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
      return result;
    }
    case WM_DESTROY:
      // The handle is cleared as well, so that the destructor skips it and a grid window created
      // later gets a tip of its own.
      if (m_hTip) ::DestroyWindow(m_hTip);
      m_hTip = nullptr;
      break;
    default:
      break;
  }
  return CVQClassicGrid::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- the host

CVQGridControl::CVQGridControl() = default;

CVQGridControl::~CVQGridControl() {
  // The grid is a member of the derived combo and already destroyed at this point. Without the
  // reset, messages sent during DestroyWindow would reach it through m_pGrid.
  m_pGrid = nullptr;
  if (m_hWnd) DestroyWindow();
}

BOOL CVQGridControl::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The result is that of the host window alone. If the grid window cannot be made now, the host
  // still stands and WM_PAINT tries again.
  if (!CreateEx(0, grid_control_class, caption ? caption : "", style | WS_CHILD, rect, parent, id)) return FALSE;
  (void)CreateGridWindow();
  return TRUE;
}

int CVQGridControl::CreateGridWindow() {
  // Needs InitGrid, or a derived class that set m_pGrid, and the host window first. An existing
  // grid window counts as success, so repeated calls are harmless.
  if (!m_pGrid || !m_hWnd) return 0;
  if (m_pGrid->m_hWnd) return 1;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // A grid without a vertical scroll bar is made as a bare window; the setting has to precede
  // Create.
  m_pGrid->SetBareWindow((m_nGridStyle & WS_VSCROLL) == 0);
  if (!m_pGrid->Create(m_nGridStyle | WS_CHILD | WS_VISIBLE, client, this, 1)) return 0;
  // the host draws the frame: a grid with a scroll bar drops its own edge
  if (const LONG_PTR ex = ::GetWindowLongPtrA(m_pGrid->m_hWnd, GWL_EXSTYLE); ex & WS_EX_CLIENTEDGE) {
    ::SetWindowLongPtrA(m_pGrid->m_hWnd, GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE));
    ::SetWindowPos(m_pGrid->m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (m_bFocusOnCreate) m_pGrid->SetFocus();
  m_pGrid->SetAdditionalDlgCode(m_nDialogCode);
  return 1;
}

// Keeps pointers only: grid and factory must both outlive their use here. No window is made, so
// this may run in a constructor, as the combos do.
void CVQGridControl::InitGrid(vqgrd::CVQItemFactory& factory, CVQClassicGrid& grid) {
  m_pGrid = &grid;
  grid.grid().SetFactory(&factory);
  grid.grid().UpdateLayout();
}

void CVQGridControl::SetDialogCode(long code) {
  m_nDialogCode = code;
  if (m_pGrid) m_pGrid->SetAdditionalDlgCode(code);
}

LRESULT CVQGridControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      ::ValidateRect(m_hWnd, nullptr);
      // Painting doubles as the retry for a grid window that could not be made earlier. The host
      // has no content of its own, and validating its area keeps Windows from sending WM_PAINT
      // again and again.
      if (m_pGrid && !m_pGrid->m_hWnd) (void)CreateGridWindow();
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_NCCALCSIZE: {
      // lParam starts with the proposed window rectangle in both forms of this message. Taking one
      // pixel off each side leaves room for the frame: a window of 100 by 20 gets a client area of
      // 98 by 18.
      auto* r = reinterpret_cast<RECT*>(lParam);
      ::InflateRect(r, -1, -1);
      return 0;
    }
    case WM_NCPAINT: {
      HDC dc = ::GetWindowDC(m_hWnd);
      RECT r{};
      ::GetWindowRect(m_hWnd, &r);
      ::OffsetRect(&r, -r.left, -r.top);
      const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
      const COLORREF light = m_bComboLook ? ::GetSysColor(COLOR_BTNHIGHLIGHT) : shadow;
      // LineTo leaves out its end point, so each line stops where the next begins and the last
      // runs one pixel past the left edge. For 100 by 20 the bottom line goes from x 99 to -1 and
      // so still paints x 0.
      auto line = [dc](int x1, int y1, int x2, int y2, COLORREF colour) {
        HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
        HGDIOBJ old = ::SelectObject(dc, pen);
        ::MoveToEx(dc, x1, y1, nullptr);
        ::LineTo(dc, x2, y2);
        ::SelectObject(dc, old);
        ::DeleteObject(pen);
      };
      line(r.left, r.bottom - 1, r.left, r.top, shadow);
      line(r.left, r.top, r.right - 1, r.top, shadow);
      line(r.right - 1, r.top, r.right - 1, r.bottom - 1, light);
      line(r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1, light);
      ::ReleaseDC(m_hWnd, dc);
      return 0;
    }
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (m_pGrid && m_pGrid->m_hWnd) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        ::SetWindowPos(m_pGrid->m_hWnd, nullptr, 0, 0, client.right, client.bottom,
                       SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
      }
      return result;
    }
    case WM_SHOWWINDOW: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // SW_SHOWNA shows the grid without activating it, so the focus stays where it is.
      if (m_pGrid && m_pGrid->m_hWnd) ::ShowWindow(m_pGrid->m_hWnd, wParam ? SW_SHOWNA : SW_HIDE);
      return result;
    }
    case WM_ENABLE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      if (m_pGrid && m_pGrid->m_hWnd) ::InvalidateRect(m_pGrid->m_hWnd, nullptr, FALSE);
      return result;
    }
    case WM_SETFOCUS: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // the grid sees the window the focus came from, not the host
      if (m_pGrid && m_pGrid->m_hWnd) {
        // SetFocus below would name the host as the previous window. CFitEntityGrid reads the
        // remembered one instead, and since WM_SETFOCUS arrives before SetFocus returns, the note
        // can be cleared right after.
        remember_focus_window(reinterpret_cast<HWND>(wParam));
        ::SetFocus(m_pGrid->m_hWnd);
        remember_focus_window(nullptr);
      }
      return result;
    }
    case WM_KILLFOCUS: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      StoreFocusState(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
      return result;
    }
    case WM_GETDLGCODE:
      return CWnd::WindowProc(message, wParam, lParam) | m_nDialogCode;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- the combos

namespace {

// A one-row grid without its title row, the cell as wide and high as the window.
void set_up_one_cell_grid(CVQGridControl& control, CGrid4EntityCombo& grid, Combo_grid_cell& cell) {
  // No WS_VSCROLL here, so CreateGridWindow makes the grid a bare window. The title row is
  // switched off before InitGrid because InitGrid ends by computing the layout.
  control.SetGridStyle(0);
  grid.grid().SetTitleRow(false);
  grid.grid().SetButtonsAlwaysShown(true);
  control.InitGrid(cell.factory(), grid);
  control.SetComboLook(true);
}

}  // namespace

CEntityComboGrid::CEntityComboGrid(const std::string& presentation_data, const std::string& destination,
                                   std::int32_t presentation_type)
    : CEntityComboGrid(presentation_data,
                       Combo_grid_cell::entity_column(presentation_data, destination, presentation_type)) {}

CEntityComboGrid::CEntityComboGrid(const std::string& presentation_data, const CEntityFactoryColumn& column)
    : m_sPresentationData(presentation_data), m_cell(*this, sensor_controller(), column) {
  SetForwardRun(true);
  set_up_one_cell_grid(*this, m_grid, m_cell);
}

CEntityComboGrid::~CEntityComboGrid() {
  // Members are destroyed in reverse order, the cell with its factory before the grid. The grid
  // therefore has to drop the factory first, and its window goes while the host window still
  // exists.
  m_grid.grid().SetFactory(nullptr);
  if (m_grid.m_hWnd) m_grid.DestroyWindow();
}

bool CEntityComboGrid::ProcessTimerGroup() {
  const bool base = CFitDlgControl::ProcessTimerGroup();
  CEntityGridCell* c = m_cell.cell();
  // Computed separately from the base result so that one never skips the other. A detached cell
  // has let go of its sensors and is passed over.
  const bool kicked = c && !c->IsDetached() && sensor_controller().process_client(*c) > 0;
  return base || kicked;
}

void CEntityComboGrid::SetHidden(bool hidden) {
  CFitDlgControl::SetHidden(hidden);
  m_cell.OnHidden();
}

void CEntityComboGrid::OnPageActivated() {
  CFitDlgControl::OnPageActivated();
  m_cell.OnPageActivated();
  if (m_grid.m_hWnd) ::InvalidateRect(m_grid.m_hWnd, nullptr, FALSE);
}

CValueComboGrid::CValueComboGrid(Combo_grid_kind kind) : m_cell(kind, *this, sensor_controller()) {
  set_up_one_cell_grid(*this, m_grid, m_cell);
}

CValueComboGrid::~CValueComboGrid() {
  m_grid.grid().SetFactory(nullptr);
  if (m_grid.m_hWnd) m_grid.DestroyWindow();
}

void CValueComboGrid::SetExpressions(const std::string& value_expression, const std::string& destination) {
  m_cell.SetExpressions(value_expression, destination);
  if (m_grid.m_hWnd) ::InvalidateRect(m_grid.m_hWnd, nullptr, FALSE);
}

bool CValueComboGrid::Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) {
  const bool done = CFitDlgControl::Run(command, channel, data, stamp);
  // The cell hears of each command after the base has run it, but the answer stays the base's; the
  // repaint is tied to the refresh command.
  m_cell.OnRun(command);
  if (command == combo_refresh_command && m_grid.m_hWnd) ::InvalidateRect(m_grid.m_hWnd, nullptr, FALSE);
  return done;
}

void CValueComboGrid::OnPageActivated() {
  // the value is read before the base takes up what the page missed
  const bool first = !m_cell.refreshed_once();
  m_cell.OnPageActivated();
  if (first && m_grid.m_hWnd) ::InvalidateRect(m_grid.m_hWnd, nullptr, FALSE);
  CFitDlgControl::OnPageActivated();
}

CDateCombo::CDateCombo() : CValueComboGrid(Combo_grid_kind::date) {}

CPaletteCombo::CPaletteCombo() : CValueComboGrid(Combo_grid_kind::palette) {}

bool CPaletteCombo::ProcessTimerGroup() {
  const bool base = CFitDlgControl::ProcessTimerGroup();
  CEntityGridCell* c = m_cell.cell();
  const bool kicked = c && sensor_controller().process_client(*c) > 0;
  return base || kicked;
}

void CPaletteCombo::SetDocument(iStore_document* document) {
  CFitClient::SetDocument(document);
  // Without a document the manager is null, and pick_cell_colour then opens the colour popup
  // instead of the document's palette.
  m_grid.SetColourManager(document ? document->colour_manager() : nullptr);
}
