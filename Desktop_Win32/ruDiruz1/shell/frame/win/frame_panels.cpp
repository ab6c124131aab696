// The main frame's docking panels: property-sheet bars that dock in the two
// halves of each side, float on a monitor, pin, hide and toggle.
#include <algorithm>

#include "dialogs/win/entity_property_sheet.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/vudure/ui_settings.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/win/main_frame.h"
#include "shell/frame/panel_layout.h"
#include "shell/resources/resource.h"

namespace {

// Docks, floats, pins, hides and toggles the property-sheet bars of the main frame, and deletes or
// reloads the user's bars. A side has two halves, areas 1 and 2, and a sheet's style and area say
// where it belongs. ToggleDockBar picks the panel operation from the bar's state; docking and
// floating compute a size through the layout helpers and store it in the bar before the base class
// places it. Overloads that take an id look the sheet up by server type and forward to the pointer
// version.
constexpr DWORD floating_style = 0x1000;
// A bit of m_dwBarState, whereas floating_style belongs to the extended bar style; the two are not
// interchangeable.
constexpr DWORD keep_size = 0x200;

bool panel_mode() { return (GetUIMode() & ui_mode::panels) != 0; }

// Gives null for a null bar as well as for a bar of another class, so the guard !sheet_of(pBar) in
// the panel methods covers both.
CEntityPropertySheet* sheet_of(CControlBar* bar) { return bar ? DYNAMIC_DOWNCAST(CEntityPropertySheet, bar) : nullptr; }

bool vertical_side(DWORD style) { return (style & dock_side::vertical) != 0; }

Panel_size size_of(CSize s) { return {static_cast<int>(s.cx), static_cast<int>(s.cy)}; }
CSize csize(Panel_size s) { return CSize(s.cx, s.cy); }

// Reads the bar's own WS_VISIBLE bit, so a shown bar inside a hidden parent still counts as
// visible.
bool visible(CControlBar* bar) { return bar && bar->m_hWnd && (bar->GetStyle() & WS_VISIBLE); }

// MonitorFromPoint and GetMonitorInfoA, looked up once.
struct Monitor_functions {
  using From_point = HMONITOR(WINAPI*)(POINT, DWORD);
  using Info = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
  From_point from_point = nullptr;
  Info info = nullptr;
  Monitor_functions() {
    if (HMODULE user = ::GetModuleHandleA("user32.dll")) {
      from_point =
          reinterpret_cast<From_point>(reinterpret_cast<void (*)()>(::GetProcAddress(user, "MonitorFromPoint")));
      info = reinterpret_cast<Info>(reinterpret_cast<void (*)()>(::GetProcAddress(user, "GetMonitorInfoA")));
    }
  }
  // work_area calls both pointers unchecked, so AdjustBarPosition asks this first.
  [[nodiscard]] bool usable() const { return from_point && info; }
};

const Monitor_functions& monitor_functions() {
  static const Monitor_functions functions;
  return functions;
}

// Returns the monitor's area without the taskbar. With MONITOR_DEFAULTTONULL a point outside all
// monitors gives no value.
std::optional<Panel_rect> work_area(POINT p, DWORD flags) {
  const auto& f = monitor_functions();
  HMONITOR monitor = f.from_point(p, flags);
  if (!monitor) return std::nullopt;
  MONITORINFO mi{};
  // GetMonitorInfoA fails unless the size is filled in first.
  mi.cbSize = sizeof mi;  // 40 bytes
  if (!f.info(monitor, &mi)) return std::nullopt;
  return Panel_rect{mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
}

}  // namespace

// Returns a separate list of non-owning pointers, so a caller does not walk the frame's own list
// while bars change. Sheets without a window are left out.
std::vector<CEntityPropertySheet*> CMainFrame::PropertySheetBars() const {
  std::vector<CEntityPropertySheet*> sheets;
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    if (CEntityPropertySheet* sheet = sheet_of(bar); sheet && sheet->m_hWnd) sheets.push_back(sheet);
  }
  return sheets;
}

// The id is the sheet's server type, not its control id. The first match wins, and null means no
// such sheet.
CEntityPropertySheet* CMainFrame::FindPropertySheetBar(int serverType) const {
  for (CEntityPropertySheet* sheet : PropertySheetBars())
    if (sheet->GetServerType() == serverType) return sheet;
  return nullptr;
}

// Finds another visible sheet in the given half of a side, never pBar itself. Called with the
// bar's own area it gives the panel to be displaced; called with the other area it gives the
// neighbour.
CControlBar* CMainFrame::GetPanelToReplace(CVQBar* pBar, DWORD dwStyle, int nArea) {
  if (!sheet_of(pBar) || !panel_mode()) return nullptr;
  const int id = GetDockBarID(dwStyle);
  auto* dock = id > 0 ? DYNAMIC_DOWNCAST(CDockBar, GetControlBar(static_cast<UINT>(id))) : nullptr;
  if (!dock) return nullptr;
  // The array may hold null entries that separate rows; both helpers accept null, so these are
  // passed over.
  for (INT_PTR i = 0; i < dock->m_arrBars.GetSize(); ++i) {
    auto* bar = static_cast<CControlBar*>(dock->m_arrBars[i]);
    CEntityPropertySheet* sheet = sheet_of(bar);
    if (bar != pBar && visible(bar) && sheet && sheet->m_nDockArea == nArea) return bar;
  }
  return nullptr;
}

// Unlike GetPanelToReplace, this excludes no bar and does not check the panel mode.
CControlBar* CMainFrame::GetPanel(DWORD dwStyle, int nArea) {
  const int id = GetDockBarID(dwStyle);
  auto* dock = id > 0 ? DYNAMIC_DOWNCAST(CDockBar, GetControlBar(static_cast<UINT>(id))) : nullptr;
  if (!dock) return nullptr;
  for (INT_PTR i = 0; i < dock->m_arrBars.GetSize(); ++i) {
    auto* bar = static_cast<CControlBar*>(dock->m_arrBars[i]);
    CEntityPropertySheet* sheet = sheet_of(bar);
    if (visible(bar) && sheet && sheet->m_nDockArea == nArea) return bar;
  }
  return nullptr;
}

CSize CMainFrame::GetDockingAreaSize(CVQDockBar* pDockBar) {
  if (!pDockBar || !pDockBar->m_hWnd) return CSize(0, 0);
  RECT rc;
  pDockBar->GetWindowRect(&rc);
  return csize(docking_area_size({rc.right - rc.left, rc.bottom - rc.top}, pDockBar->IsHorz()));
}

int CMainFrame::GetNeighbourDockingArea(int, int nArea) { return other_dock_area(nArea); }

// Looks from the bar's recorded style and area, so it also answers for a bar that is hidden at the
// moment. Outside panel mode the answer is false.
bool CMainFrame::HasNeighbourPanel(CVQBar* pBar) {
  return pBar && GetPanelToReplace(pBar, pBar->GetDockingStyle(), other_dock_area(pBar->m_nDockArea)) != nullptr;
}

// Divides a side between this bar and the panel in the other half. The inputs are gathered into a
// plain struct, share_side decides, and the results are stored as docked sizes; nothing is moved
// on screen here.
void CMainFrame::SetDockedSizeWithNeighbour(CVQBar* pBar, DWORD dwStyle, int nArea, int width, int height) {
  if (!sheet_of(pBar) || !panel_mode()) return;
  Side_share_input in;
  in.horizontal = is_horizontal_side(dwStyle);
  in.area = nArea;
  in.wanted = {width, height};
  auto* neighbour = DYNAMIC_DOWNCAST(CVQBar, GetPanelToReplace(pBar, dwStyle, other_dock_area(nArea)));
  in.has_neighbour = neighbour != nullptr;
  if (neighbour) {
    // The side is measured from the dock bar. If that is not a CVQDockBar, the neighbour's window
    // rectangle is used instead.
    auto* dock = DYNAMIC_DOWNCAST(CVQDockBar, GetControlBar(static_cast<UINT>(GetDockBarID(dwStyle))));
    if (dock) {
      in.side = size_of(GetDockingAreaSize(dock));
    } else {
      RECT rc;
      neighbour->GetWindowRect(&rc);
      in.side = {rc.right - rc.left, rc.bottom - rc.top};
    }
    in.neighbour_keeps_size = (neighbour->m_dwBarState & keep_size) != 0;
    in.bars_loading = CVQBar::GetBarsLoading();
    in.neighbour_docked = size_of(neighbour->GetDockedSize(in.horizontal));
  }
  const Side_share share = share_side(in);
  // The neighbour's size changes only if share_side returned one for it.
  if (share.neighbour && neighbour) neighbour->SetDockedSize(in.horizontal, csize(*share.neighbour), CSize(), 1);
  pBar->SetDockedSize(in.horizontal, csize(share.bar), CSize(), 1);
}

// Picks the docked size in one of three ways: from the panel it displaces, by sharing with a
// neighbour, or on its own. It then records style and area, docks and shows the bar.
void CMainFrame::PanelDock(CVQBar* pBar, DWORD dwStyle, int nArea) {
  if (!sheet_of(pBar) || !panel_mode()) return;
  const bool horizontal = is_horizontal_side(dwStyle);
  // Both lookups depend on which bars are visible, so they must run before the displaced panel is
  // hidden.
  auto* neighbour = DYNAMIC_DOWNCAST(CVQBar, GetPanelToReplace(pBar, dwStyle, other_dock_area(nArea)));
  auto* replaced = DYNAMIC_DOWNCAST(CVQBar, GetPanelToReplace(pBar, dwStyle, nArea));
  if (replaced) replaced->DisableFloatingBarFocusTrace();
  RECT frame;
  GetWindowRect(&frame);
  const int frame_width = frame.right - frame.left, frame_height = frame.bottom - frame.top;
  const double width_fraction = 0.01 * 25, height_fraction = 0.01 * 50;  // the bars' percentage defaults
  if (replaced) {
    ShowControlBar(replaced, FALSE, FALSE);
    const bool replaced_horizontal = is_horizontal_side(replaced->GetDockingStyle());
    // The bar inherits the displaced panel's docked size, so the layout of the side does not jump.
    pBar->SetDockedSize(replaced_horizontal, replaced->GetDockedSize(replaced_horizontal), CSize(), 1);
  } else if (neighbour) {
    auto* dock = DYNAMIC_DOWNCAST(CVQDockBar, GetControlBar(static_cast<UINT>(GetDockBarID(dwStyle))));
    Panel_size side;
    if (dock) {
      side = size_of(GetDockingAreaSize(dock));
    } else {
      RECT rc;
      neighbour->GetWindowRect(&rc);
      side = {rc.right - rc.left, rc.bottom - rc.top};
    }
    // Index 0 is horizontal and 1 vertical. SetDocked and SetDockedWithNeighbour below use the
    // same numbering.
    const int orientation = horizontal ? 0 : 1;
    const CSize last = pBar->GetDockedSize(horizontal);
    Dock_beside_input in;
    in.docked_with_neighbour_before = pBar->WasDockedWithNeighbour(orientation);
    // Beside a neighbour the free dimension runs along the side; alone, further down, it runs
    // across it. For a bar last docked at the bottom with 300 by 120, this takes 300, while the
    // lone case takes 120.
    in.last_with_neighbour = horizontal ? last.cx : last.cy;
    in.side_extent = horizontal ? side.cx : side.cy;
    in.default_fraction = horizontal ? width_fraction : height_fraction;
    const int extent = dock_extent_beside(in);
    if (horizontal)
      SetDockedSizeWithNeighbour(pBar, dwStyle, nArea, extent, side.cy);
    else
      SetDockedSizeWithNeighbour(pBar, dwStyle, nArea, side.cx, extent);
  } else {
    const int orientation = horizontal ? 0 : 1;
    const CSize last = pBar->GetDockedSize(horizontal);
    Dock_alone_input in;
    in.docked_before = pBar->WasDocked(orientation);
    in.last_extent = horizontal ? last.cy : last.cx;
    in.frame_extent = horizontal ? frame_height : frame_width;
    in.default_extent = horizontal ? pBar->m_nDefDockedHeight : pBar->m_nDefDockedWidth;
    const int extent = dock_extent_alone(in);
    pBar->SetDockedSize(horizontal, horizontal ? CSize(0, extent) : CSize(extent, 0), CSize(), 1);
  }
  pBar->DisableFloatingBarFocusTrace();
  // A zero style leaves the floating bit as it was.
  if (dwStyle) pBar->SetBarStyleEx(pBar->GetBarStyleEx() & ~floating_style);
  pBar->SetDockingStyle(dwStyle);
  pBar->SetDockArea(nArea);
  // Area 0 skips the docking step: the bar is only marked and shown. Style and area are recorded
  // beforehand.
  if (nArea != 0) CVQMDIFrame::DockControlBar(dwStyle, pBar, 0, second_half_of(nArea));
  // Set only now, because WasDocked and WasDockedWithNeighbour were read above to tell a first
  // docking, which uses defaults, from a later one.
  pBar->SetDocked(horizontal ? 0 : 1, true);
  if (neighbour) pBar->SetDockedWithNeighbour(horizontal ? 0 : 1, true);
  if (auto* sheet = DYNAMIC_DOWNCAST(CVQPropertySheet, pBar)) sheet->activate_server_links(0);
  ShowControlBar(pBar, TRUE, FALSE);
}

void CMainFrame::PanelDock(int id, DWORD dwStyle, int nArea) {
  if (!id || !panel_mode()) return;
  if (CEntityPropertySheet* sheet = FindPropertySheetBar(id)) PanelDock(sheet, dwStyle, nArea);
}

// The options are bits: 1 turns focus tracing on, 4 turns it off unless 1 is also given, and 2
// looks for a panel in the bar's own half. If 2 finds one, the bar does not float but docks in its
// place.
void CMainFrame::PanelFloat(CVQBar* pBar, int options) {
  if (!sheet_of(pBar) || !panel_mode()) return;
  auto* replaced = (options & 2)
                       ? DYNAMIC_DOWNCAST(CVQBar, GetPanelToReplace(pBar, pBar->GetDockingStyle(), pBar->m_nDockArea))
                       : nullptr;
  if (auto* sheet = DYNAMIC_DOWNCAST(CVQPropertySheet, pBar)) sheet->activate_server_links(0);
  if (replaced) {
    const bool horizontal = is_horizontal_side(pBar->GetDockingStyle());
    // The size is read from the other panel before that is hidden.
    pBar->SetDockedSize(horizontal, replaced->GetDockedSize(horizontal), CSize(), 1);
    CVQMDIFrame::DockControlBar(pBar->GetDockingStyle(), pBar, 0, second_half_of(pBar->m_nDockArea));
    ShowControlBar(replaced, FALSE, FALSE);
    ShowControlBar(pBar, TRUE, FALSE);
  } else {
    // Must precede FloatControlBar, which reads this bit when it chooses a first size.
    pBar->SetBarStyleEx(pBar->GetBarStyleEx() | floating_style);
    CPoint at = pBar->GetLastFloatingPt();
    // The point (0, 0) stands for no remembered position. The bar then starts 40 pixels in from
    // the MDI area's corner: an area at (100, 150) gives (140, 190).
    if (at.x == 0 && at.y == 0) {
      RECT client;
      ::GetWindowRect(m_hWndMDIClient ? m_hWndMDIClient : m_hWnd, &client);
      at = CPoint(client.left + 40, client.top + 40);
      pBar->SetAbsoluteFloatingPos(at);
    }
    // Works from the position stored in the bar, not from a parameter, which is why the default
    // above is written back first.
    const CPoint corrected = AdjustBarPosition(pBar);
    FloatControlBar(pBar, corrected, CBRS_ALIGN_TOP, true);
    pBar->m_bFloatSizeSet = true;
    ShowControlBar(pBar, TRUE, FALSE);
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_NOCOPYBITS | SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    if (CFrameWnd* mini = pBar->GetParentFrame()) mini->RecalcLayout(FALSE);
  }
  if (options & 1)
    pBar->SetFloatingBarFocusTrace(true);
  else if (options & 4)
    pBar->DisableFloatingBarFocusTrace();
}

void CMainFrame::PanelFloat(int id, int options) {
  if (!id || !panel_mode()) return;
  if (CEntityPropertySheet* sheet = FindPropertySheetBar(id)) PanelFloat(sheet, options);
}

// Bars of other classes, and all bars outside panel mode, pass through unchanged. For the rest,
// the first floating chooses a size, fits it to the monitor and frame and remembers it; later ones
// reuse that size and take the point as given.
void CMainFrame::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle, bool b) {
  auto* vq = DYNAMIC_DOWNCAST(CVQBar, pBar);
  if (!panel_mode() || !vq) {
    CVQMDIFrame::FloatControlBar(pBar, point, dwStyle, b);
    return;
  }
  vq->SetAbsoluteFloatingPos(point);
  if (vq->m_bFloatSizeSet) {
    vq->SetFloatSize(vq->GetLastFloatingSize());
  } else {
    const CSize last = vq->GetLastFloatingSize();
    // The docking side gives the first guess. For a floating-style bar the last size overrides it:
    // 300 by 200 is horizontal, 200 by 300 vertical. At 200 by 200 the side's guess stays and
    // square is set; 0 by 0 does not count as square.
    bool vertical = vertical_side(vq->GetDockingStyle());
    bool square = false;
    if (vq->GetBarStyleEx() & floating_style) {
      if (last.cx > last.cy) vertical = false;
      if (last.cy > last.cx) vertical = true;
      // a bar that never floated has no size of its own: it takes its docked extent
      square = last.cx == last.cy && last.cx > 0;
    }
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // Converts both corners, so client.bottom can be compared with the screen coordinates of the
    // frame below.
    ClientToScreen(&client);
    // Stays all zero without a status bar, so only the 3-pixel margin remains; a bar 20 pixels
    // high gives 23.
    RECT status{};
    if (m_wndStatusBar.m_hWnd) m_wndStatusBar.GetClientRect(&status);
    Float_size_input in;
    in.last_floating = size_of(last);
    in.vertical = vertical;
    in.square = square;
    in.virtual_screen = {::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    in.default_width = GetDefaultFloatExtent(vq, point.x, point.y, vertical, 0);
    in.default_height = GetDefaultFloatExtent(vq, point.x, point.y, vertical, 1);
    const Panel_size chosen = choose_float_size(in);
    // Stored before the next line because AdjustBarPosition reads the last floating size from the
    // bar.
    vq->SetLastFloatingSize(csize(chosen));
    const CPoint adjusted = AdjustBarPosition(vq);
    RECT frame;
    GetWindowRect(&frame);
    const Float_fit fit = fit_float_to_frame({adjusted.x, adjusted.y}, chosen, client.bottom, frame.top,
                                             (status.bottom - status.top) + 3);
    vq->SetFloatSize(csize(fit.size));
    vq->SetLastFloatingSize(csize(fit.size));
    vq->m_bFloatSizeSet = true;
    point = CPoint(fit.position.x, fit.position.y);
    // Replaces the position stored at the top, as fitting may have moved the bar.
    vq->SetAbsoluteFloatingPos(point);
  }
  CVQMDIFrame::FloatControlBar(pBar, point, dwStyle, true);
}

int CMainFrame::GetDefaultFloatExtent(CVQBar* pBar, int x, int y, bool vertical, int which) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ClientToScreen(&client);
  return default_float_extent(vertical, which, x, y, client.right, client.bottom, pBar->m_nDefDockedWidth,
                              pBar->m_nDefDockedHeight);
}

// Returns a position that keeps the bar on a monitor but does not store it; the caller has to. A
// bar that is no entity sheet, or any bar outside panel mode, gets (0, 0).
CPoint CMainFrame::AdjustBarPosition(CControlBar* pBar) {
  CEntityPropertySheet* sheet = sheet_of(pBar);
  if (sheet && sheet->m_pDockBar)
    if (auto* mini = DYNAMIC_DOWNCAST(CMiniDockFrameWnd, sheet->m_pDockBar->GetParent())) {
      // A bar that already sits in a floating frame has that frame laid out first.
      mini->RecalcLayout(TRUE);
      mini->UpdateWindow();
    }
  if (!panel_mode() || !sheet) return CPoint(0, 0);
  const CPoint p = sheet->GetAbsoluteFloatingPos();
  const CSize s = sheet->GetLastFloatingSize();
  Monitor_lookup lookup;
  if (monitor_functions().usable()) {
    // The first lookup reports no value for a point off every monitor; the second always yields a
    // rectangle, falling back to 1024 by 768 if the query fails.
    lookup.on_monitor = [](Panel_point q) { return work_area(POINT{q.x, q.y}, MONITOR_DEFAULTTONULL); };
    lookup.nearest = [](Panel_point q) {
      return work_area(POINT{q.x, q.y}, MONITOR_DEFAULTTONEAREST).value_or(Panel_rect{0, 0, 1024, 768});
    };
  }
  HDC screen = ::GetDC(nullptr);
  const Panel_size screen_size{::GetDeviceCaps(screen, HORZRES), ::GetDeviceCaps(screen, VERTRES)};
  ::ReleaseDC(nullptr, screen);
  // Without the monitor functions a null lookup is passed and the plain screen size has to serve.
  // The lookup is a local, so the pointer is good only during this call.
  const Panel_point q = keep_on_monitor({static_cast<int>(p.x), static_cast<int>(p.y)}, size_of(s),
                                        monitor_functions().usable() ? &lookup : nullptr, screen_size);
  return CPoint(q.x, q.y);
}

// Works outside panel mode too, unlike the overload that takes an id.
void CMainFrame::PanelHide(CVQBar* pBar) {
  if (!sheet_of(pBar)) return;
  ShowControlBar(pBar, FALSE, FALSE);
}

void CMainFrame::PanelHide(int id) {
  if (!id || !panel_mode()) return;
  if (CEntityPropertySheet* sheet = FindPropertySheetBar(id)) PanelHide(sheet);
}

void CMainFrame::PanelPin(CVQBar* pBar, bool pinned) {
  if (!sheet_of(pBar) || !panel_mode()) return;
  // Focus tracing ends whether the bar is being pinned or unpinned.
  pBar->DisableFloatingBarFocusTrace();
  pBar->SetPinned(pinned);
}

void CMainFrame::PanelPin(int id, bool pinned) {
  if (!id || !panel_mode()) return;
  if (CEntityPropertySheet* sheet = FindPropertySheetBar(id)) PanelPin(sheet, pinned);
}

// Docks the bar again at its recorded place, which lets a changed docked size take effect. Areas
// other than 1 and 2 are left alone.
void CMainFrame::PanelRedock(CVQBar* pBar) {
  if (!sheet_of(pBar) || !panel_mode()) return;
  const int area = pBar->m_nDockArea;
  if (area == 1 || area == 2) CVQMDIFrame::DockControlBar(pBar->GetDockingStyle(), pBar, 0, second_half_of(area));
}

// A hidden bar is brought up through the toggle, which floats it or puts it in place of the panel
// in its half. A visible one only gets the focus, on its first child window.
void CMainFrame::PanelShow(CVQBar* pBar) {
  if (!sheet_of(pBar) || !panel_mode()) return;
  if (!visible(pBar)) ToggleDockBar(pBar, 1);
  if (HWND child = ::GetWindow(pBar->m_hWnd, GW_CHILD)) ::SetFocus(child);
}

void CMainFrame::PanelShow(int id) {
  if (!id || !panel_mode()) return;
  if (CEntityPropertySheet* sheet = FindPropertySheetBar(id)) PanelShow(sheet);
}

void CMainFrame::ToggleDockBar(int id, int style) {
  if (!id || !panel_mode()) return;
  if (CEntityPropertySheet* sheet = FindPropertySheetBar(id)) ToggleDockBar(sheet, style);
}

// Style 1 is a plain switch between hidden and shown; style 0 acts on the bar's reported state.
// Any other style only refreshes the layout and returns false.
bool CMainFrame::ToggleDockBar(CVQBar* pBar, int style) {
  if (!sheet_of(pBar) || !panel_mode()) return false;
  bool result = false;
  if (style == 1) {
    if (visible(pBar)) {
      PanelHide(pBar);
      // The hidden bar may have held the keyboard focus, so it is handed back to the main view.
      RestoreMainViewFocusState();
      result = false;
    } else {
      PanelFloat(pBar, 3);
      result = true;
    }
  } else if (style == 0) {
    switch (pBar->GetToggleBarState()) {
      case 0:
        // A bar with the floating style gets option 1 and floats on its own. Others get 3, which
        // also lets them take over an occupied half.
        PanelFloat(pBar, (pBar->GetBarStyleEx() & floating_style) ? 1 : 3);
        result = true;
        break;
      case 3:
        pBar->SetFocus();
        result = true;
        break;
      case 4:
        PanelHide(pBar);
        RestoreMainViewFocusState();
        break;
      case 1:
      case 2:
        // In these two states a pinned bar is hidden, an unpinned floating one is pinned, and an
        // unpinned docked one is docked again at its recorded place. The result is true even when
        // the bar was hidden.
        if (pBar->IsPinned()) {
          PanelHide(pBar);
        } else if (pBar->GetBarStyleEx() & floating_style) {
          PanelPin(pBar, true);
          pBar->ActualizeBar();
        } else {
          PanelDock(pBar, pBar->GetDockingStyle(), pBar->m_nDockArea);
        }
        result = true;
        break;
      default:
        break;
    }
  }
  if (visible(pBar))
    if (auto* sheet = DYNAMIC_DOWNCAST(CVQPropertySheet, pBar)) sheet->SetChildPosition(1);
  RecalcLayout(TRUE);
  return result;
}

// Handles the left and right sides in turn and skips a side unless both halves hold a visible
// panel. The second panel is sized first, then the first panel is checked for room.
void CMainFrame::AdjustVerticalBarsSizes(int activity, bool redock) {
  auto* bottom = DYNAMIC_DOWNCAST(CVQDockBar, GetControlBar(AFX_IDW_DOCKBAR_BOTTOM));
  if (!bottom || !panel_mode()) return;
  const int reserve = GetDockingAreaSize(bottom).cy;
  for (DWORD side : {static_cast<DWORD>(CBRS_ALIGN_LEFT), static_cast<DWORD>(CBRS_ALIGN_RIGHT)}) {
    auto* first = DYNAMIC_DOWNCAST(CVQBar, GetPanel(side, 1));
    auto* second = DYNAMIC_DOWNCAST(CVQBar, GetPanel(side, 2));
    auto* dock = DYNAMIC_DOWNCAST(CVQDockBar, GetControlBar(static_cast<UINT>(GetDockBarID(side))));
    if (!first || !second || !dock) continue;
    const int side_height = GetDockingAreaSize(dock).cy;
    RECT first_rc;
    first->GetWindowRect(&first_rc);
    const int first_width = first_rc.right - first_rc.left;
    CSize start = second->GetDockedSize(false);
    // A remembered height under 40 is not usable, so the window's present size is taken instead.
    if (start.cy < 40) {
      RECT rc;
      second->GetWindowRect(&rc);
      start = CSize(rc.right - rc.left, rc.bottom - rc.top);
    }
    // Makes room for the bottom dock: with 150 pixels there, a second panel of 400 becomes 400 -
    // 154 = 246.
    if (activity == 1) start.cy -= reserve + 4;
    SetDockedSizeWithNeighbour(second, side, 2, start.cx, start.cy);
    // Keeps at least 40 pixels for the first panel. On a side 600 high with a second panel of 570,
    // only 30 would remain, so the first is set to 40 and the side is shared out again.
    if (side_height - second->GetDockedSize(false).cy < 40) SetDockedSizeWithNeighbour(first, side, 1, first_width, 40);
    if (redock) PanelRedock(second);
  }
}

BOOL CMainFrame::OnUserBarCommand(UINT nID) {
  auto* bar = DYNAMIC_DOWNCAST(CVQBar, GetControlBar(nID));
  if (!bar) return TRUE;
  if (panel_mode()) {
    // In panel mode the command marks the bar as floating before the toggle, so a hidden sheet is
    // handled as a floating one.
    bar->SetBarStyleEx(bar->GetBarStyleEx() | floating_style);
    ToggleDockBar(bar, 1);
    return TRUE;
  }
  const bool show = !visible(bar);
  if (show && !bar->IsFloating())
    if (auto* dock = DYNAMIC_DOWNCAST(CVQDockBar, bar->m_pDockBar)) {
      const int row = dock->GetBarPos(bar);
      if (dock->GetVisibleBar(row, bar)) {
        RECT client;
        dock->GetClientRect(&client);
        // A docked bar about to appear in a row where GetVisibleBar finds another takes the dock's
        // full depth. In a horizontal dock of 900 by 120, a bar of 300 by 80 becomes 300 by 120.
        const CSize current = bar->GetDockedSize(dock->IsHorz());
        bar->SetDockedSize(dock->IsHorz(),
                           dock->IsHorz() ? CSize(current.cx, client.bottom) : CSize(client.right, current.cy), CSize(),
                           1);
      }
    }
  ShowControlBar(bar, show ? TRUE : FALSE, FALSE);
  return TRUE;
}

// The result is null when memory runs out, so the caller must check it; the frame keeps no pointer
// here.
CVQMultiDlgBar* CMainFrame::CreateUserSheet(Multi_tab_ctrl_info& info) {
  return new (std::nothrow) CVQPropertySheet(info, true, true);
}

void CMainFrame::DeleteUserBar(CVQBar* pBar, int n) {
  // The document drops its record first, while the bar pointer is still valid; the base class
  // deletes afterwards.
  if (m_pActiveDoc && pBar) m_pActiveDoc->RemoveToolbarRecord(pBar, n);
  CVQMDIFrame::DeleteUserBar(pBar, n);
}

void CMainFrame::DeleteUserBar(int nID, int nFlags) { CVQMDIFrame::DeleteUserBar(nID, nFlags); }

void CMainFrame::DeleteAllUserBars() {
  ForgetAllUserBars();
  // Ids are collected before anything is deleted, because deletion changes the list being walked.
  std::vector<int> ids;
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    if (!bar->m_hWnd) continue;
    const int id = bar->GetDlgCtrlID();
    if (id >= ID_USER_BAR_FIRST && id <= ID_USER_BAR_LAST) ids.push_back(id);
  }
  for (int id : ids) DeleteUserBar(id, 0);
}

void CMainFrame::ResetUserBars() {
  if (!m_pActiveDoc) return;
  DeleteAllUserBars();
  if (!m_pActiveDoc->IsUIRefreshSuppressed()) {
    CVQBar::SetBarsLoading(true);
    CVQBar::SetBarsLoading(false);
  }
}

// Keeps a user sheet only if it is not floating and the document's table has a record with its
// server type as key. With a record for 7, a docked sheet of type 7 stays and a floating one goes;
// an empty table removes all user sheets.
void CMainFrame::RemoveUserBarsOutsidePreset() {
  if (!m_pActiveDoc) return;
  const std::vector<Toolbar_record>& table = m_pActiveDoc->GetToolbarTable();
  std::vector<int> doomed;
  for (CEntityPropertySheet* sheet : PropertySheetBars()) {
    const int id = sheet->GetDlgCtrlID();
    if (id < ID_USER_BAR_FIRST || id > ID_USER_BAR_LAST) continue;
    const bool kept = !table.empty() && !(sheet->GetBarStyleEx() & floating_style) &&
                      std::any_of(table.begin(), table.end(),
                                  [&](const Toolbar_record& r) { return r.key == sheet->GetServerType(); });
    if (kept) continue;
    // The activation key is cleared while the sheet still exists; the bars go only after the loop.
    sheet->SetActivationKey(0, 0);
    doomed.push_back(id);
  }
  for (int id : doomed) DeleteUserBar(id, 0);
  kernel::focus_activator.clear_entries();
}

// Clears out bars that do not belong, then has the document restore its own. With refresh
// suppressed, only the clearing happens.
void CMainFrame::ReloadUserBars() {
  if (!m_pActiveDoc) return;
  RemoveUserBarsOutsidePreset();
  if (m_pActiveDoc->IsUIRefreshSuppressed()) return;
  // The loading flag and the layout lock are plain switches and must both be turned off again. A
  // return added between them would leave the layout locked. SetDockedSizeWithNeighbour also
  // passes the loading flag on when sharing a side.
  CVQBar::SetBarsLoading(true);
  LockRecalcBarsLayout(true);
  m_pActiveDoc->RestoreToolbarBars(*this);
  LockRecalcBarsLayout(false);
  CVQBar::SetBarsLoading(false);
}

void CMainFrame::ReloadPropertySheetPages(const CZeriVidDoc& doc) {
  // Skips the document's own sheets, which are exactly the ones SaveUserBars acts on.
  for (CEntityPropertySheet* sheet : PropertySheetBars())
    if (!doc.IsDocumentUserBar(sheet)) sheet->ReloadPages();
}

void CMainFrame::ReleasePropertySheetPages() {
  for (CEntityPropertySheet* sheet : PropertySheetBars()) sheet->LeaveActivePage(0x10000);
}

void CMainFrame::SaveUserBars(CZeriVidDoc* pDoc) {
  if (!pDoc) return;
  for (CEntityPropertySheet* sheet : PropertySheetBars())
    if (pDoc->IsDocumentUserBar(sheet)) pDoc->ResetUserBar(sheet);
}

BOOL CMainFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (m_wndToolBar.m_hWnd && header->hwndFrom == m_wndToolBar.m_hWnd) {
    // Zeroed, so if the class name cannot be read the search below finds nothing.
    char name[201] = {};
    ::GetClassNameA(::GetParent(m_wndToolBar.m_hWnd), name, 200);
    // This changes the window class, not one window: every window of the class loses its
    // background brush and is no longer erased by default.
    if (std::strstr(name, "AfxControlBar")) ::SetClassLongPtrA(::GetParent(m_wndToolBar.m_hWnd), GCLP_HBRBACKGROUND, 0);
  }
  return CVQMDIFrame::OnNotify(wParam, lParam, pResult);
}
