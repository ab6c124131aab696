/*
 * Shows a grid split into panes by draggable splitters, and fills the panes with page layouts that
 * scroll, zoom and print. `m_layout` knows the geometry (which pane id stands at which column and
 * row, the splitters, the scroll-bar codes), while `m_panes` owns the grid, view, factory and bars
 * behind an id. A structural change goes to the layout first, then sync_scroll_bars matches the
 * bar windows to it, and RecalcLayout places everything last. In the XY control a sensor change
 * leads to reread, which has the factories evaluate the data path and hand the resulting item to
 * the installed template filler. Without a filler, or without an item, a pane stays empty and its
 * factory keeps an error text.
 */
#include "grids/entity/win/split_grid_control.h"

#include <windowsx.h>

#include <commdlg.h>

#include <algorithm>
#include <utility>

#include "platform/afx/afx_preview.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/binding/templates_container.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/vudure/win/printer_commander.h"
#include "spreadsheet/window/win/table_print.h"

using namespace split_grid;

namespace {

// A function-local static is built on first use, so the filler can be installed from another
// file's static initialiser whatever the order. It is empty until then, which
// CVQXYEntityFactory::fill tests for.
Xy_template_filler& template_filler() {
  static Xy_template_filler filler;
  return filler;
}

RECT to_rect(const Split_rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

bool register_split_grid_class() {
  // Registration runs once and its result is kept: after a failure, later calls of Create fail
  // too.
  static const bool registered =
      AfxRegisterControlClass(split_grid_control_class, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)),
                              ::LoadCursor(nullptr, IDC_ARROW)) != FALSE;
  return registered;
}

// The system cursors that stand for the splitter cursors of the resources.
LPCSTR splitter_cursor(int id) {
  switch (id) {
    case cursor_horizontal:
      return IDC_SIZENS;
    case cursor_vertical:
      return IDC_SIZEWE;
    case cursor_crossing:
      return IDC_SIZEALL;
    default:
      return IDC_ARROW;
  }
}

}  // namespace

void set_xy_template_filler(Xy_template_filler filler) { template_filler() = std::move(filler); }

// ---- the split grid ----

CSplitGridControl::CSplitGridControl(const iSensor_class* sensor_class) : CFitDlgControl(sensor_class) {}

CSplitGridControl::~CSplitGridControl() {
  // the panes' windows go before the control's
  m_panes.clear();
  if (m_hWnd) DestroyWindow();
}

BOOL CSplitGridControl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!register_split_grid_class()) return FALSE;
  // WS_CLIPCHILDREN keeps the control's own painting off the views and bars; paint fills the
  // entire client area with the face colour and would otherwise draw over them.
  if (!CWnd::CreateEx(0, split_grid_control_class, split_grid_control_class, style | WS_CLIPCHILDREN, rect, parent,
                      id))
    return FALSE;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Gives the layout its size at once, so that a pane added next is measured against the real
  // client area.
  m_layout.set_client({client.left, client.top, client.right, client.bottom});
  return TRUE;
}

std::unique_ptr<CVQGrid> CSplitGridControl::CreatePaneGrid() { return std::make_unique<CVQGrid>(); }

void CSplitGridControl::AttachPaneFactory(CSplitPaneFactory& factory, CVQGrid& grid) { factory.Init(grid); }

void CSplitGridControl::OnStateEvaluated() { m_bReady = true; }

// Looks up twice: the layout turns the place into a pane id, then `m_panes` turns the id into the
// object. Null when either step finds nothing.
CSplitGridControl::Pane* CSplitGridControl::pane_at(int column, int row) const {
  const Split_grid_layout::Pane* placed = m_layout.find(column, row);
  if (!placed) return nullptr;
  const auto it = m_panes.find(placed->id);
  return it == m_panes.end() ? nullptr : it->second.get();
}

// Follows the order of the layout's keys, and leaves out a pane that has no place in the layout.
std::vector<CSplitGridControl::Pane*> CSplitGridControl::all_panes() const {
  std::vector<Pane*> panes;
  for (const auto& [key, placed] : m_layout.panes())
    if (const auto it = m_panes.find(placed.id); it != m_panes.end()) panes.push_back(it->second.get());
  return panes;
}

CSplitGridControl::Pane* CSplitGridControl::pane_of_window(HWND window) const {
  for (const auto& [id, pane] : m_panes)
    if (pane->view && pane->view->hwnd() == window) return pane.get();
  return nullptr;
}

CVQGrid* CSplitGridControl::FindPane(int column, int row) const {
  Pane* pane = pane_at(column, row);
  return pane ? pane->grid.get() : nullptr;
}

CSplitPaneFactory* CSplitGridControl::FindPaneFactory(int column, int row) const {
  Pane* pane = pane_at(column, row);
  return pane ? pane->factory.get() : nullptr;
}

CVQXYGridView* CSplitGridControl::FindPaneView(int column, int row) const {
  Pane* pane = pane_at(column, row);
  return pane ? pane->view.get() : nullptr;
}

// On false, `column` and `row` are left untouched.
bool CSplitGridControl::GetPanePosition(HWND window, int& column, int& row) const {
  for (const auto& [key, placed] : m_layout.panes()) {
    const auto it = m_panes.find(placed.id);
    if (it != m_panes.end() && it->second->view && it->second->view->hwnd() == window) {
      column = key_column(key);
      row = key_row(key);
      return true;
    }
  }
  return false;
}

void CSplitGridControl::make_pane_window(Pane& pane) {
  // Harmless to call again, as an existing window is kept. Without a control window the pane gets
  // no view, so the other methods test `view` before they use it.
  if (!m_hWnd || (pane.view && pane.view->hwnd())) return;
  // The view starts at the full client size; RecalcLayout gives it its real rectangle.
  pane.view = std::make_unique<CVQXYGridView>(*pane.grid);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // a pane that cannot get a window stays without one
  if (!pane.view->create(m_hWnd, client, 0)) pane.view.reset();
}

long CSplitGridControl::AddPane(int column, int row, std::unique_ptr<CSplitPaneFactory> factory,
                                std::unique_ptr<CVQGrid> grid) {
  auto pane = std::make_unique<Pane>();
  pane->grid = grid ? std::move(grid) : CreatePaneGrid();
  // Ids come from a counter that only goes up, so an id held by the layout cannot come to mean a
  // later pane.
  const Pane_id id = m_nextPane++;
  std::optional<Pane_id> displaced;
  const long key = m_layout.add_pane(column, row, id, m_bScrollBarsOff, &displaced);
  // the pane it displaces goes with its window and factory
  if (displaced) m_panes.erase(*displaced);
  // The reference stays good after the move below, since moving the unique_ptr does not move the
  // Pane it points to.
  Pane& made = *pane;
  m_panes[id] = std::move(pane);
  made.factory = std::move(factory);
  // The factory is attached once the grid is in its pane, but before the view is made; a factory
  // that fills its grid here therefore finds no view to repaint yet.
  if (made.factory) AttachPaneFactory(*made.factory, *made.grid);
  make_pane_window(made);
  sync_scroll_bars();
  RecalcLayout();
  return key;
}

// Makes the pane a splitter drag needs, modelled on `source`; an unknown id gives an empty pane.
// The layout calls this in the middle of its own change, so bars and positions are left to
// CSplitGridControl::end_drag, which updates both afterwards.
CSplitGridControl::Pane_id CSplitGridControl::clone_pane(Pane_id source) {
  const auto it = m_panes.find(source);
  auto pane = std::make_unique<Pane>();
  pane->grid = CreatePaneGrid();
  if (it != m_panes.end()) {
    CVQGrid& from = *it->second->grid;
    pane->grid->factory().SetZoom(from.factory().GetZoom());
    pane->grid->factory().SetScaleDivider(from.factory().GetScaleDivider());
    if (it->second->factory) {
      pane->factory = it->second->factory->CloneFactory();
      if (pane->factory) {
        // Preparing comes first because attaching an XY factory fills the grid straight away, and
        // that needs the evaluator and the data path.
        PreparePaneFactory(*pane->factory, *pane->grid);
        AttachPaneFactory(*pane->factory, *pane->grid);
      }
    } else {
      // With no factory to refill the copy, it takes over the row and column sizes but not the
      // cells.
      pane->grid->set_columns(from.column_widths());
      pane->grid->set_rows(from.row_heights());
    }
  }
  const Pane_id id = m_nextPane++;
  make_pane_window(*pane);
  m_panes[id] = std::move(pane);
  return id;
}

void CSplitGridControl::delete_panes(const Split_grid_layout::Removed& ids) {
  for (const Pane_id id : ids) {
    const auto it = m_panes.find(id);
    if (it == m_panes.end()) continue;
    // The bars are children of the control, not of the view, and are held as plain handles, so
    // they are destroyed here before the entry that lists them goes.
    for (const auto& [code, bar] : it->second->bars)
      if (bar && ::IsWindow(bar)) ::DestroyWindow(bar);
    m_panes.erase(it);
  }
}

void CSplitGridControl::DeleteAllPanes() {
  // Clearing the layout answers the ids it held; the clear below then takes whatever pane had no
  // place in it.
  delete_panes(m_layout.clear());
  m_panes.clear();
}

void CSplitGridControl::ResetSplitters() {
  m_layout.reset_splitters();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CSplitGridControl::SetDragExpressions(std::string can_drag, std::string on_start, std::string on_cancel,
                                           std::string can_drop, std::string on_drop) {
  m_sCanDrag = std::move(can_drag);
  m_sOnStartDrag = std::move(on_start);
  m_sOnCancelDrag = std::move(on_cancel);
  m_sCanDrop = std::move(can_drop);
  m_sOnDrop = std::move(on_drop);
}

// Each pane keeps a scroll-bar window for every code the layout gives it.
void CSplitGridControl::sync_scroll_bars() {
  if (!m_hWnd) return;
  for (const auto& [key, placed] : m_layout.panes()) {
    const auto it = m_panes.find(placed.id);
    if (it == m_panes.end()) continue;
    Pane& pane = *it->second;
    // Collects the bars still wanted. What is left in `pane.bars` after the loop belongs to no
    // code any more and is destroyed.
    std::map<long, HWND> kept;
    for (const long code : placed.scroll_bars) {
      HWND bar = nullptr;
      // a renumbered bar keeps its window: match it by direction
      for (auto b = pane.bars.begin(); b != pane.bars.end(); ++b)
        if (code_is_horizontal(b->first) == code_is_horizontal(code)) {
          bar = b->second;
          // The erase invalidates `b`, so the loop has to end here. Taking the bar out also stops
          // a second code of the same direction from claiming the same window.
          pane.bars.erase(b);
          break;
        }
      // A new bar is made at 1000, 1000 with a nominal size; RecalcLayout moves it to its pane, so
      // that has to follow.
      if (!bar)
        bar = ::CreateWindowExA(0, "SCROLLBAR", "",
                                WS_CHILD | WS_VISIBLE | (code_is_horizontal(code) ? SBS_HORZ : SBS_VERT), 1000, 1000,
                                20, 20, m_hWnd, nullptr, ::GetModuleHandleA(nullptr), nullptr);
      if (bar) kept[code] = bar;
    }
    for (const auto& [code, bar] : pane.bars)
      if (bar && ::IsWindow(bar)) ::DestroyWindow(bar);
    pane.bars = std::move(kept);
  }
}

// Places the windows of all panes from the layout. Run it after sync_scroll_bars, because the room
// left for a view depends on which bars its pane has.
void CSplitGridControl::RecalcLayout() {
  if (!m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_layout.set_client({client.left, client.top, client.right, client.bottom});
  for (const auto& [key, placed] : m_layout.panes()) {
    const auto it = m_panes.find(placed.id);
    if (it == m_panes.end()) continue;
    Pane& pane = *it->second;
    const Split_rect p = m_layout.pane_rect(key_column(key), key_row(key));
    bool vertical = false, horizontal = false;
    // One bar per direction is enough to take its strip off the view: a vertical bar narrows it, a
    // horizontal one lowers its height.
    for (const auto& [code, bar] : pane.bars) (code_is_horizontal(code) ? horizontal : vertical) = true;
    RECT view{p.left, p.top, p.right - (vertical ? scroll_bar_width : 0),
              p.bottom - (horizontal ? scroll_bar_height : 0)};
    // A pane thinner than its bar would give a negative size; the view shrinks to nothing instead.
    view.right = std::max(view.right, view.left);
    view.bottom = std::max(view.bottom, view.top);
    if (pane.view && pane.view->hwnd())
      ::SetWindowPos(pane.view->hwnd(), nullptr, view.left, view.top, view.right - view.left,
                     view.bottom - view.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (const auto& [code, bar] : pane.bars) {
      // The layout gives the start of the bar as an offset from the pane's edge. The far end is
      // the view's edge, so two bars of one pane leave the corner between them free. A code
      // without a rectangle leaves its bar where it is.
      const std::optional<Split_rect> along = m_layout.scroll_bar_rect(code);
      if (!along) continue;
      RECT r{};
      if (code_is_horizontal(code))
        r = {p.left + along->left, p.bottom - scroll_bar_height, view.right, p.bottom};
      else
        r = {p.right - scroll_bar_width, p.top + along->top, p.right, view.bottom};
      ::SetWindowPos(bar, nullptr, r.left, r.top, std::max<LONG>(0, r.right - r.left),
                     std::max<LONG>(0, r.bottom - r.top), SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // Comes after the views are placed, as the page size of a bar is the client size of its view.
  update_bar_ranges();
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CSplitGridControl::refresh_panes() {
  for (Pane* pane : all_panes())
    if (pane->view && pane->view->hwnd()) ::InvalidateRect(pane->view->hwnd(), nullptr, FALSE);
  update_bar_ranges();
}

// The bars follow the pane they serve: range the grid's extent, page its view.
void CSplitGridControl::update_bar_ranges() {
  for (const auto& [key, placed] : m_layout.panes()) {
    const auto it = m_panes.find(placed.id);
    if (it == m_panes.end() || !it->second->view || !it->second->view->hwnd()) continue;
    const Pane& pane = *it->second;
    RECT view{};
    ::GetClientRect(pane.view->hwnd(), &view);
    const Vu_rect extent = pane.grid->extent();
    for (const auto& [code, bar] : pane.bars) {
      const bool horizontal = code_is_horizontal(code);
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      // SIF_DISABLENOSCROLL greys a bar whose view shows the whole extent instead of hiding it, so
      // the strip RecalcLayout set aside does not become a hole.
      si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
      si.nMin = 0;
      si.nMax = static_cast<int>((horizontal ? extent.width() : extent.height()) + extent_margin);
      si.nPage = static_cast<UINT>(horizontal ? view.right : view.bottom);
      si.nPos = horizontal ? pane.view->origin().x : pane.view->origin().y;
      ::SetScrollInfo(bar, SB_CTL, &si, TRUE);
    }
  }
}

// Moves a view along the axes that are given; an empty optional leaves that axis alone.
void CSplitGridControl::set_pane_origin(Pane& pane, std::optional<long> x, std::optional<long> y) {
  if (!pane.view) return;
  RECT view{};
  if (pane.view->hwnd()) ::GetClientRect(pane.view->hwnd(), &view);
  const Vu_rect extent = pane.grid->extent();
  // Keeps an origin between 0 and the last useful position. With an extent of 500 and 300 shown
  // the limit is 200 + extent_margin, so 900 is cut to that and -20 becomes 0. When everything
  // fits, the limit is 0.
  const auto limit = [](long value, long whole, long shown) {
    return std::clamp(value, 0L, std::max(0L, whole + extent_margin - shown));
  };
  Vu_point origin = pane.view->origin();
  if (x) origin.x = static_cast<std::int32_t>(limit(*x, extent.width(), view.right));
  if (y) origin.y = static_cast<std::int32_t>(limit(*y, extent.height(), view.bottom));
  pane.view->set_origin(origin);
  // Paints the moved view now instead of when the message queue runs empty, so linked panes keep
  // up with one another and with a dragged thumb.
  if (pane.view->hwnd()) ::UpdateWindow(pane.view->hwnd());
}

// Scrolls the panes the layout ties to one bar code. Mode 0 moves by a relative amount; mode 1
// goes to an absolute one, for which on_scroll passes 0 for the top and 10000 for the bottom.
// Another mode moves nothing. The computed position may lie out of range here, since
// set_pane_origin limits it.
long CSplitGridControl::ScrollPanes(long code, int mode, long amount) {
  const bool horizontal = code_is_horizontal(code);
  for (const Pane_id id : m_layout.scroll_targets(code)) {
    const auto it = m_panes.find(id);
    if (it == m_panes.end() || !it->second->view) continue;
    Pane& pane = *it->second;
    RECT view{};
    if (pane.view->hwnd()) ::GetClientRect(pane.view->hwnd(), &view);
    const Vu_rect grid = pane.grid->extent();
    const long extent = (horizontal ? grid.width() : grid.height()) + extent_margin;
    const Vu_point now = pane.view->origin();
    long position = 0;
    if (mode == 0)
      position = (horizontal ? now.x : now.y) + relative_scroll_pixels(amount);
    else if (mode == 1)
      position = absolute_scroll_position(extent, amount, horizontal ? now.x : now.y,
                                          (horizontal ? now.x + view.right : now.y + view.bottom));
    else
      continue;
    if (horizontal)
      set_pane_origin(pane, position, std::nullopt);
    else
      set_pane_origin(pane, std::nullopt, position);
  }
  update_bar_ranges();
  return 0;
}

void CSplitGridControl::ScrollLinkedPanesByLine(HWND window, std::uint32_t flags) {
  Pane* pane = pane_of_window(window);
  if (!pane) return;
  // The layout works with ids and the caller has a window, so the map is walked to find the id of
  // the pane. When the layout answers no step, nothing scrolls.
  for (const auto& [id, p] : m_panes)
    if (p.get() == pane)
      if (const auto step = m_layout.linked_scroll(id, flags, false)) ScrollPanes(step->code, 0, step->amount);
}

long CSplitGridControl::ScrollLinkedPanesByPage(HWND window, std::uint32_t flags) {
  Pane* pane = pane_of_window(window);
  if (!pane) return 1;
  for (const auto& [id, p] : m_panes)
    if (p.get() == pane)
      if (const auto step = m_layout.linked_scroll(id, flags, true)) ScrollPanes(step->code, 0, step->amount);
  return 1;
}

void CSplitGridControl::UpdateAllPanes() {
  // Sends every code the layout names the same request as SB_TOP, so the panes go back to their
  // start.
  for (const long code : m_layout.update_all_codes()) ScrollPanes(code, 1, 0);
}

Vu_point CSplitGridControl::PaneOrigin(int column, int row) const {
  Pane* pane = pane_at(column, row);
  return pane && pane->view ? pane->view->origin() : Vu_point{0, 0};
}

HWND CSplitGridControl::PaneScrollBar(int column, int row, bool horizontal) const {
  Pane* pane = pane_at(column, row);
  if (!pane) return nullptr;
  for (const auto& [code, bar] : pane->bars)
    if (code_is_horizontal(code) == horizontal) return bar;
  return nullptr;
}

// Switching off destroys the bars before RecalcLayout, which then finds none and gives the views
// the full pane. Switching on makes them again from the layout's codes first.
void CSplitGridControl::SetScrollBarsOff(bool off, long value) {
  if (off) {
    for (Pane* pane : all_panes()) {
      for (const auto& [code, bar] : pane->bars)
        if (bar && ::IsWindow(bar)) ::DestroyWindow(bar);
      pane->bars.clear();
    }
  }
  m_bScrollBarsOff = off;
  m_nScrollBarsOffValue = value;
  if (!off) sync_scroll_bars();
  RecalcLayout();
}

void CSplitGridControl::on_scroll(bool horizontal, UINT code, HWND bar) {
  for (const auto& [key, placed] : m_layout.panes()) {
    const auto it = m_panes.find(placed.id);
    if (it == m_panes.end()) continue;
    for (const auto& [bar_code_value, window] : it->second->bars) {
      // The message identifies the bar by its window; the code found with it decides which panes
      // move, possibly more than the one that owns the bar.
      if (window != bar) continue;
      switch (code) {
        case SB_LINEUP:
        case SB_LINEDOWN:
          ScrollPanes(bar_code_value, 0, code == SB_LINEDOWN ? line_amount : -line_amount);
          return;
        case SB_PAGEUP:
        case SB_PAGEDOWN:
          ScrollPanes(bar_code_value, 0, code == SB_PAGEDOWN ? page_amount : -page_amount);
          return;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          SCROLLINFO si{};
          si.cbSize = sizeof si;
          // The position packed into the scroll message has 16 bits; SIF_TRACKPOS reads the full
          // 32, so extents above 65535 can be dragged to.
          si.fMask = SIF_TRACKPOS;
          ::GetScrollInfo(bar, SB_CTL, &si);
          for (const Pane_id id : m_layout.scroll_targets(bar_code_value))
            if (const auto p = m_panes.find(id); p != m_panes.end()) {
              // The thumb position is already in pixels of the view's origin, because
              // update_bar_ranges sets the range in pixels.
              if (horizontal)
                set_pane_origin(*p->second, si.nTrackPos, std::nullopt);
              else
                set_pane_origin(*p->second, std::nullopt, si.nTrackPos);
            }
          update_bar_ranges();
          return;
        }
        case SB_TOP:
          ScrollPanes(bar_code_value, 1, 0);
          return;
        case SB_BOTTOM:
          ScrollPanes(bar_code_value, 1, 10000);
          return;
        default:
          return;
      }
    }
  }
}

void CSplitGridControl::on_wheel(WPARAM wParam, LPARAM lParam) {
  // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages here, so they are
  // converted before use.
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  POINT client = at;
  ::ScreenToClient(m_hWnd, &client);
  // Looks at direct children. Over a splitter or a scroll bar no pane is found and the wheel does
  // nothing.
  HWND under = ::ChildWindowFromPointEx(m_hWnd, client, CWP_SKIPINVISIBLE);
  Pane* pane = pane_of_window(under);
  if (!pane) return;
  const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
  const UINT keys = GET_KEYSTATE_WPARAM(wParam);
  if (keys & MK_CONTROL) {
    // Zooming needs the point in the view's own client coordinates, because it becomes the anchor
    // added to the view's origin.
    POINT cursor = at;
    ::ScreenToClient(pane->view->hwnd(), &cursor);
    ZoomByWheel(*pane->grid, delta < 0 ? 1u : 0u, cursor);
    return;
  }
  // forwards (bit 0) when the wheel turns towards the user; Shift: sideways (bit 1)
  const std::uint32_t flags = (delta < 0 ? 1u : 0u) | ((keys & MK_SHIFT) ? 2u : 0u);
  // A delta of 360 makes 3 steps of WHEEL_DELTA (120). A finer wheel that reports 40 still makes
  // one step.
  const int steps = std::max(1, std::abs(delta) / WHEEL_DELTA);
  for (int i = 0; i < steps; ++i) ScrollLinkedPanesByLine(pane->view->hwnd(), flags);
}

// ---- paint and splitter drag ----

void CSplitGridControl::paint(HDC dc) {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
  // ETO_OPAQUE with an empty text fills the rectangle in the background colour, with no brush to
  // create or free.
  const auto fill = [&](const RECT& r, COLORREF c) {
    ::SetBkColor(dc, c);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  };
  // Draws a raised box: light along the top and left, shadow along the bottom and right.
  const auto frame = [&](RECT r) {
    fill(r, face);
    fill({r.left, r.top, r.right - 1, r.top + 1}, light);
    fill({r.left, r.top, r.left + 1, r.bottom - 1}, light);
    fill({r.left, r.bottom - 1, r.right, r.bottom}, shadow);
    fill({r.right - 1, r.top, r.right, r.bottom}, shadow);
  };
  // whatever no pane covers: the gaps of the bars, the boxes, the corner
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  fill(client, face);
  for (int i = 0; i < static_cast<int>(m_layout.splitters(false).size()); ++i)
    frame(to_rect(m_layout.entry_rect(false, i)));
  for (int i = 0; i < static_cast<int>(m_layout.splitters(true).size()); ++i)
    frame(to_rect(m_layout.entry_rect(true, i)));
  // Where two active splitters cross, the edge lines of one would run through the other. Two small
  // patches, 4 by 2 and 2 by 4 pixels around the crossing, wipe them out. They have to come after
  // the frames.
  for (const Splitter_info& v : m_layout.splitters(false))
    for (const Splitter_info& h : m_layout.splitters(true))
      if (v.active() && h.active()) {
        fill({v.position - 2, h.position - 1, v.position + 2, h.position + 1}, face);
        fill({v.position - 1, h.position - 2, v.position + 1, h.position + 2}, face);
      }
  fill({client.right - scroll_bar_width, client.bottom - scroll_bar_height, client.right, client.bottom}, face);
}

// Inverts the frames on the screen itself, so they show over the pane windows. A second call with
// the same rectangles restores the pixels; so each change of `m_dragH` or `m_dragV` during a drag
// needs a call before it to erase and one after it to draw.
void CSplitGridControl::draw_drag_rects() {
  HDC screen = ::GetDC(nullptr);
  for (const std::optional<RECT>* r : {&m_dragH, &m_dragV})
    if (*r) ::PatBlt(screen, (*r)->left, (*r)->top, (*r)->right - (*r)->left, (*r)->bottom - (*r)->top, DSTINVERT);
  ::ReleaseDC(nullptr, screen);
}

void CSplitGridControl::begin_drag(POINT at) {
  // The hit is kept for the whole drag. At a crossing both indexes are set and both frames move
  // together.
  m_dragHit = m_layout.hit_test({at.x, at.y});
  m_bDragging = true;
  m_dragH.reset();
  m_dragV.reset();
  // The frames are kept in screen coordinates, which is what draw_drag_rects expects.
  const auto screen_rect = [&](bool horizontal, int index) {
    RECT r = to_rect(m_layout.entry_rect(horizontal, index, true));
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  if (m_dragHit.horizontal >= 0) m_dragH = screen_rect(true, m_dragHit.horizontal);
  if (m_dragHit.vertical >= 0) m_dragV = screen_rect(false, m_dragHit.vertical);
  draw_drag_rects();
  ::SetCapture(m_hWnd);
}

void CSplitGridControl::end_drag(POINT at) {
  draw_drag_rects();  // erased
  // The drag has to be marked as over before ReleaseCapture, which sends WM_CAPTURECHANGED at
  // once; its handler would otherwise take this for a broken-off drag and draw the frames again.
  m_bDragging = false;
  m_dragH.reset();
  m_dragV.reset();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // The layout may split or join panes here. It asks for new ones through the callback and answers
  // the ids that lost their place, whose objects are then deleted.
  const Split_grid_layout::Removed removed =
      m_layout.end_drag(m_dragHit, {at.x, at.y}, [this](Pane_id source) { return clone_pane(source); });
  delete_panes(removed);
  m_dragHit = {};
  // Bars first, then positions: the drop may have changed the codes, and RecalcLayout places the
  // bars it finds.
  sync_scroll_bars();
  RecalcLayout();
  for (Pane* pane : all_panes())
    if (pane->view && pane->view->hwnd()) ::InvalidateRect(pane->view->hwnd(), nullptr, FALSE);
}

LRESULT CSplitGridControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Nothing is erased beforehand because paint covers the entire client area; erasing would
      // add flicker.
      return 1;
    case WM_LBUTTONDOWN: {
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (m_layout.hit_test({at.x, at.y}).any()) begin_drag(at);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (m_bDragging) {
        const Split_point p = m_layout.clamp_drag_point({at.x, at.y});
        POINT screen{p.x, p.y};
        ::ClientToScreen(m_hWnd, &screen);
        // Erases the frames at their old place before the rectangles change; the call below draws
        // them at the new one.
        draw_drag_rects();
        if (m_dragH) {
          // Centres the frame on the mouse: a frame 6 pixels high with the mouse at y = 200 runs
          // from 197 to 203.
          const LONG half = (m_dragH->bottom - m_dragH->top) / 2;
          m_dragH->top = screen.y - half;
          m_dragH->bottom = screen.y + half;
        }
        if (m_dragV) {
          const LONG half = (m_dragV->right - m_dragV->left) / 2;
          m_dragV->left = screen.x - half;
          m_dragV->right = screen.x + half;
        }
        draw_drag_rects();
      }
      ::SetCursor(::LoadCursor(nullptr, splitter_cursor(m_bDragging ? (m_dragHit.horizontal >= 0 && m_dragHit.vertical >= 0
                                                                           ? cursor_crossing
                                                                       : m_dragHit.horizontal >= 0 ? cursor_horizontal
                                                                                                   : cursor_vertical)
                                                                    : m_layout.cursor_at({at.x, at.y}))));
      return 0;
    }
    case WM_LBUTTONUP:
      if (m_bDragging) end_drag({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture, or it was dropped, without a button release. The frames
      // are erased and the layout keeps its splitters as they were.
      if (m_bDragging && reinterpret_cast<HWND>(lParam) != m_hWnd) {
        draw_drag_rects();
        m_bDragging = false;
        m_dragH.reset();
        m_dragV.reset();
      }
      return 0;
    case WM_SETCURSOR:
      // Stops the default handling from putting the class arrow back over the control's own area,
      // where WM_MOUSEMOVE picks the cursor. Child windows still get the default.
      if (reinterpret_cast<HWND>(wParam) == m_hWnd) return 0;
      break;
    case WM_SIZE: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      // Sizes that arrive before the control is ready are passed over; reread ends in a
      // RecalcLayout that reads the current size.
      if (m_bReady) RecalcLayout();
      return r;
    }
    case WM_SETFOCUS: {
      // the first pane, else nothing
      if (CVQXYGridView* view = FindPaneView(0, 0); view && view->hwnd()) ::SetFocus(view->hwnd());
      return 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      on_scroll(message == WM_HSCROLL, LOWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_MOUSEWHEEL:
      on_wheel(wParam, lParam);
      return 0;
    case WM_DESTROY:
      // A parent gets WM_DESTROY before its children are destroyed, so the views are taken down
      // while their windows still exist.
      m_panes.clear();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the XY entity factory ----

std::unique_ptr<CSplitPaneFactory> CVQXYEntityFactory::CloneFactory() const {
  // Copies the settings, not the grid, the unscaled sizes or the kept data: the copy gets those
  // when Init fills its own grid.
  auto copy = std::make_unique<CVQXYEntityFactory>();
  copy->m_pControl = m_pControl;
  copy->m_nMode = m_nMode;
  copy->m_sTemplate = m_sTemplate;
  copy->m_sDataPath = m_sDataPath;
  copy->m_nZoom = m_nZoom;
  return copy;
}

void CVQXYEntityFactory::SetTemplateEnvironment(long mode, std::string template_name, std::string data_path) {
  m_nMode = mode;
  m_sTemplate = std::move(template_name);
  m_sDataPath = std::move(data_path);
}

// Null has several causes: no evaluator, no data path, an expression that fails, or a value that
// is not a qItem. The callers treat them alike.
kernel::qItem* CVQXYEntityFactory::layout_item() {
  if (!m_pControl || m_sDataPath.empty()) return nullptr;
  variant value;
  if (!m_pControl->Evaluate(value, m_sDataPath)) return nullptr;
  return dynamic_cast<kernel::qItem*>(value.GetItem());
}

// Fills any grid it is given, which lets PrintTo use it for a grid of its own. `keep` receives
// what the cells rely on and has to live as long as they do. On false, `m_sError` is the place to
// look for the reason.
bool CVQXYEntityFactory::fill(CVQGrid& grid, std::shared_ptr<void>& keep) {
  m_sError.clear();
  grid.clear_items();
  kernel::qItem* layout = layout_item();
  if (!layout) {
    m_sError = "The data path \"" + m_sDataPath + "\" gives no page layout.";
    return false;
  }
  const Xy_template_filler& filler = template_filler();
  if (!filler) {
    m_sError = "No page layouts can be drawn here.";
    return false;
  }
  return filler(m_pControl ? m_pControl->GetDocument() : nullptr, *layout, grid, keep, m_sError);
}

// Scales from the stored unscaled sizes, not from the grid's present ones, so repeated zooming
// adds up no rounding. A width of 80 at zoom 150 becomes 120; a size that would come out as 0 is
// raised to 1.
void CVQXYEntityFactory::apply_zoom(CVQGrid& grid) const {
  const auto scaled = [this](const std::vector<int>& sizes) {
    std::vector<int> out;
    out.reserve(sizes.size());
    for (const int s : sizes) out.push_back(std::max(1, static_cast<int>(split_grid::mul_div(s, m_nZoom, 100))));
    return out;
  };
  grid.set_columns(scaled(m_widths));
  grid.set_rows(scaled(m_heights));
  grid.factory().SetZoom(static_cast<int>(m_nZoom));
}

void CVQXYEntityFactory::Init(CVQGrid& grid) {
  // The grid is not owned. Later zooming, refilling and printing reach it through this pointer.
  m_pGrid = &grid;
  InitServers();
}

void CVQXYEntityFactory::InitServers() {
  if (!m_pGrid) return;
  // the cells go before what they need
  m_pGrid->clear_items();
  m_keep.reset();
  // Held in a local until the fill has succeeded, then moved into `m_keep`.
  std::shared_ptr<void> keep;
  if (!fill(*m_pGrid, keep)) {
    // With the unscaled sizes cleared too, a later zoom change cannot bring rows and columns back
    // into the empty grid.
    m_widths.clear();
    m_heights.clear();
    m_pGrid->set_columns({});
    m_pGrid->set_rows({});
    return;
  }
  m_keep = std::move(keep);
  // Read between filling and zooming: at this point the grid has the sizes the filler set, and
  // apply_zoom overwrites them with scaled ones.
  m_widths = m_pGrid->column_widths();
  m_heights = m_pGrid->row_heights();
  apply_zoom(*m_pGrid);
  m_pGrid->init_items();
  if (CVQXYGridView* view = m_pGrid->view(); view && view->hwnd()) ::InvalidateRect(view->hwnd(), nullptr, FALSE);
}

// Applies a zoom and moves the origin so that the anchor keeps its grid point: mode 8 does so on
// both axes, 5 for x, 3 for y, and other modes leave the origin alone. Answers the anchor as it
// was given, or 0, 0 without one.
POINT CVQXYEntityFactory::change_zoom(long zoom, int mode, const POINT* anchor) {
  m_nLastZoomMode = mode;
  POINT moved = anchor ? *anchor : POINT{0, 0};
  if (zoom <= 0) return moved;
  const long before = m_nZoom;
  m_nZoom = zoom;
  // Without a grid the zoom is just remembered, and Init applies it later. create_pane_factories
  // relies on this.
  if (!m_pGrid) return moved;
  CVQXYGridView* view = m_pGrid->view();
  const Vu_point origin = view ? view->origin() : Vu_point{0, 0};
  apply_zoom(*m_pGrid);
  m_pGrid->broadcast(grid_message::zoom_changed);
  m_pGrid->broadcast(grid_message::layout_changed);
  if (view) {
    // the anchor's grid point stays under it along the axes the mode keeps
    Vu_point next = origin;
    // From zoom 100 to 200 with the origin at 100 and the anchor at 50, grid point 150 moves to
    // 300, so the origin becomes 300 - 50 = 250. Zooming out near the start could give a negative
    // origin, which is raised to 0.
    if (anchor && (mode == 8 || mode == 5))
      next.x = static_cast<std::int32_t>(std::max(0L, split_grid::mul_div(origin.x + anchor->x, zoom, before) - anchor->x));
    if (anchor && (mode == 8 || mode == 3))
      next.y = static_cast<std::int32_t>(std::max(0L, split_grid::mul_div(origin.y + anchor->y, zoom, before) - anchor->y));
    view->set_origin(next);
    if (view->hwnd()) ::InvalidateRect(view->hwnd(), nullptr, FALSE);
  }
  return moved;
}

// Zooms without an anchor, so the origin stays; the second argument makes no difference here.
void CVQXYEntityFactory::OnZoomChanged(long zoom, bool) { change_zoom(zoom, 1, nullptr); }

// Fills a separate grid for the paper at zoom 100, whatever the zoom on the screen, so the visible
// grid is not disturbed. The data path is evaluated again, so the print shows the layout as it is
// now.
Grid_print_result CVQXYEntityFactory::PrintTo(Print_page_target& target, const std::string& title) {
  Grid_print_result result;
  // the screen's tables keep their rows; the copy's open for the paper
  CVQGrid paper;
  paper.factory().set_print_layout(true);
  paper.factory().SetZoom(100);
  std::shared_ptr<void> keep;
  if (!fill(paper, keep)) {
    result.error = m_sError;
    return result;
  }
  paper.init_items();
  result = print_xy_grid(paper, target, title);
  // `keep` is declared after `paper` and so is destroyed before it; the cells have to be gone by
  // then because they rely on it.
  paper.clear_items();
  return result;
}


// An argument of 1 opens a preview; another value shows the print dialog and prints. Without a
// layout item a fixed title is used, and PrintTo then reports the error.
bool CVQXYEntityFactory::Print(long argument) {
  kernel::qItem* layout = layout_item();
  const std::string title = layout ? layout->GetDisplayText() : std::string("Kavra");
  HWND owner = m_pGrid && m_pGrid->view() ? ::GetAncestor(m_pGrid->view()->hwnd(), GA_ROOT) : nullptr;
  if (argument == 1) {
    HDC printer = application_printer_ic();
    std::vector<HENHMETAFILE> pages;
    SIZE paper{};
    Grid_print_result result;
    {
      // The inner block ends the target before the printer context it was built on is deleted
      // below.
      Metafile_pages_target target(printer);
      result = PrintTo(target, title);
      paper = target.paper_size();
      if (result.ok) pages = target.take_pages();
    }
    if (printer) ::DeleteDC(printer);
    if (!result.ok) {
      m_sError = result.error;
      return false;
    }
    return Print_preview_window::open(owner, std::move(pages), paper, title) != nullptr;
  }
  Printer_commander* commander = printer_commander();
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  // PD_RETURNDC makes the dialog hand over a device context, which this method has to delete after
  // printing.
  pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE;
  // A missing commander, a cancelled dialog and a missing device context all end with the same
  // error text.
  if (!commander || commander->do_print_dialog(&pd) != IDOK || !pd.hDC) {
    m_sError = "No printer was chosen.";
    return false;
  }
  Printer_target target(pd.hDC);
  const Grid_print_result result = PrintTo(target, title);
  ::DeleteDC(pd.hDC);
  if (!result.ok) m_sError = result.error;
  return result.ok;
}

// ---- the XY entity grid control ----

iSensor_id CVQXYEntityGridControl::zoom_sensor{66};
iSensor_id CVQXYEntityGridControl::option_sensor{67};
iSensor_id CVQXYEntityGridControl::action_sensor{68};

iSensor_class& CVQXYEntityGridControl::sensor_class() {
  static iSensor_class c("CVQXYEntityGridControl", &CFitDlgControl::sensor_class(), 0, 3, 0);
  // The static makes the registration run once, on the first call, after the class object above
  // has been built.
  static const bool registered = [] {
    // The zoom sensor has a handler and acts on a change at once; the other two have none and are
    // read when needed.
    c.register_sensor(zoom_sensor, 0x408,
                      &sensor_member_handler<CVQXYEntityGridControl, &CVQXYEntityGridControl::OnZoomSensorChanged>);
    c.register_sensor(option_sensor, 1, nullptr);
    c.register_sensor(action_sensor, 1, nullptr);
    return true;
  }();
  (void)registered;
  return c;
}

namespace {
// Calls sensor_class during static initialisation, so the sensors are registered before the first
// control is made.
const iSensor_class& g_xy_entity_grid_sensors = CVQXYEntityGridControl::sensor_class();
}  // namespace

CVQXYEntityGridControl::CVQXYEntityGridControl(const iSensor_class* sensor_class)
    : CSplitGridControl(sensor_class ? sensor_class : &CVQXYEntityGridControl::sensor_class()) {
  (void)g_xy_entity_grid_sensors;
}

CVQXYEntityGridControl::~CVQXYEntityGridControl() = default;

// Stores the path and sets the sensors' expressions, but fills nothing: the panes get the new
// values at the next reread. The template is applied before the zoom expression is read, because
// it may set that expression.
void CVQXYEntityGridControl::SetDataPath(long mode, const std::string& template_name, const std::string& data_path) {
  m_nMode = mode;
  m_sTemplate = template_name;
  m_sDataPath = data_path;
  // the template of the control's own store, else of the store the main store thread works in
  if (!template_name.empty()) {
    if (kernel::qStore* store = GetDocument() ? GetDocument()->document_store() : nullptr) {
      CTemplatesContainer templates(*store);
      (void)templates.SetSensorsExpression(template_name, *this);
    } else if (CTemplatesContainer* shared = qEngine_resources::get_templates()) {
      (void)shared->SetSensorsExpression(template_name, *this);
    }
  }
  // a zoom expression that starts with a dot reads from the data path's item
  const std::string zoom = SensorGetExpression(zoom_sensor.id);
  // With the data path `self.Page` the zoom expression `.Zoom` becomes `(self.Page).Zoom`. It then
  // starts with a bracket, so a further call does not add the path twice.
  if (!zoom.empty() && zoom.front() == '.' && !data_path.empty())
    SensorSetExpression(zoom_sensor.id, "(" + data_path + ")" + zoom);
}

bool CVQXYEntityGridControl::GetOption() {
  return control_whole_number(SensorGetValue(option_sensor.id)) != 0;
}

// An empty answer means there is no usable zoom, and the callers then keep the one they have.
std::optional<long> CVQXYEntityGridControl::read_zoom_sensor() {
  if (SensorGetExpression(zoom_sensor.id).empty()) return std::nullopt;
  const long zoom = control_whole_number(SensorGetValue(zoom_sensor.id));
  // no zoom (0 or less) would leave every cell without room
  if (zoom <= 0) return std::nullopt;
  return zoom;
}

void CVQXYEntityGridControl::OnZoomSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  const std::optional<long> zoom = read_zoom_sensor();
  // Also ends the round trip of a wheel zoom: ZoomByWheel sets `m_nZoom` before it runs the
  // action, so if the action stores that zoom where the sensor reads it, nothing is left to do.
  if (!zoom || *zoom == m_nZoom) return;
  auto* source = dynamic_cast<CVQXYEntityFactory*>(FindPaneFactory(0, 0));
  SetZoom(*zoom, true, source);
}

// Sets the shared zoom in the panes without an anchor. A pane with another kind of factory is
// passed over.
void CVQXYEntityGridControl::SetZoom(long zoom, bool source, CVQXYEntityFactory* source_factory) {
  m_nZoom = zoom;
  if (source && !source_factory) source_factory = dynamic_cast<CVQXYEntityFactory*>(FindPaneFactory(0, 0));
  for (Pane* pane : all_panes())
    if (auto* factory = dynamic_cast<CVQXYEntityFactory*>(pane->factory.get()))
      factory->OnZoomChanged(zoom, source && factory == source_factory);
  refresh_panes();
}

void CVQXYEntityGridControl::run_zoom_action(long zoom) {
  const std::string action = SensorGetExpression(action_sensor.id);
  // The action is a statement run for an item, so without one it is skipped and not counted.
  if (action.empty() || !context_item()) return;
  ++m_nZoomActions;
  (void)RunStatement(action, variant::from_long(zoom));
}

// Zooms all panes around the cursor. The pane under the wheel goes first with mode 8; the others
// then follow with the mode that follow_mode derives from the two places, so they stay aligned
// along the axis they share.
long CVQXYEntityGridControl::ZoomByWheel(CVQGrid& grid, std::uint32_t flags, POINT cursor) {
  const std::optional<long> next = wheel_zoom(m_nZoom, flags);
  if (!next) return 0;
  // Set before the action runs, because the action may change the value behind the zoom sensor and
  // so call OnZoomSensorChanged.
  m_nZoom = *next;
  run_zoom_action(m_nZoom);
  std::optional<long> wheel_key;
  CVQXYEntityFactory* wheel_factory = nullptr;
  // The event names a grid, while follow_mode needs the place, so the layout is searched for the
  // pane that holds this grid.
  for (const auto& [key, placed] : layout().panes()) {
    Pane* pane = pane_at(key_column(key), key_row(key));
    if (pane && pane->grid.get() == &grid) {
      wheel_key = key;
      wheel_factory = dynamic_cast<CVQXYEntityFactory*>(pane->factory.get());
    }
  }
  POINT anchor = cursor;
  if (wheel_factory) anchor = wheel_factory->change_zoom(m_nZoom, 8, &cursor);
  for (const auto& [key, placed] : layout().panes()) {
    Pane* pane = pane_at(key_column(key), key_row(key));
    auto* factory = pane ? dynamic_cast<CVQXYEntityFactory*>(pane->factory.get()) : nullptr;
    if (!factory || factory == wheel_factory) continue;
    const int mode = follow_mode(wheel_key, key);
    // Mode 1 shares no axis with the wheel's pane, so it gets no anchor and keeps its origin.
    factory->change_zoom(m_nZoom, mode, mode == 1 ? nullptr : &anchor);
  }
  refresh_panes();
  return 0;
}

void CVQXYEntityGridControl::RecalcLayout() { CSplitGridControl::RecalcLayout(); }

void CVQXYEntityGridControl::AttachPaneFactory(CSplitPaneFactory& factory, CVQGrid& grid) {
  CSplitGridControl::AttachPaneFactory(factory, grid);
}

void CVQXYEntityGridControl::PreparePaneFactory(CSplitPaneFactory& factory, CVQGrid&) {
  // The control itself evaluates the data path for its factories. A factory of another type is
  // left as it is.
  if (auto* xy = dynamic_cast<CVQXYEntityFactory*>(&factory)) {
    xy->SetEvaluator(this);
    xy->SetTemplateEnvironment(m_nMode, m_sTemplate, m_sDataPath);
  }
}

void CVQXYEntityGridControl::create_pane_factories() {
  for (int i = 0; i < GetColumnCount(); ++i)
    for (int j = 0; j < GetRowCount(); ++j) {
      Pane* pane = pane_at(i, j);
      if (!pane) continue;
      auto factory = std::make_unique<CVQXYEntityFactory>();
      // The order matters: environment, then zoom, then attach. Attaching fills the grid, and by
      // then the factory has to know what to show and at which zoom, so the grid is filled once.
      PreparePaneFactory(*factory, *pane->grid);
      pane->factory = std::move(factory);
      // the factory fills at the shared zoom
      static_cast<CVQXYEntityFactory&>(*pane->factory).OnZoomChanged(m_nZoom, false);
      AttachPaneFactory(*pane->factory, *pane->grid);
    }
  RecalcLayout();
}

// Brings the panes up to date with the sensors. The first time it makes pane (0, 0) and its
// factory; later it refills the panes that exist, so the user's splits survive.
void CVQXYEntityGridControl::reread() {
  m_bReady = true;
  if (const std::optional<long> zoom = read_zoom_sensor()) m_nZoom = *zoom;
  if (!FindPane(0, 0)) {
    auto grid = CreatePaneGrid();
    // Added without a factory, since create_pane_factories gives one to every pane it finds.
    AddPane(0, 0, nullptr, std::move(grid));
    create_pane_factories();
    return;
  }
  // the panes there are filled anew: a new pane (0, 0) each time would leave the old one behind
  for (Pane* pane : all_panes())
    if (auto* factory = dynamic_cast<CVQXYEntityFactory*>(pane->factory.get())) {
      // The new path has to be in place before InitServers, which evaluates it.
      factory->SetTemplateEnvironment(m_nMode, m_sTemplate, m_sDataPath);
      factory->InitServers();
      factory->OnZoomChanged(m_nZoom, false);
    }
  RecalcLayout();
}

bool CVQXYEntityGridControl::OnSensorChanged() {
  CSplitGridControl::OnSensorChanged();
  reread();
  return true;
}

void CVQXYEntityGridControl::OnSensorValid(int mode) {
  CSplitGridControl::OnSensorValid(mode);
  reread();
}

void CVQXYEntityGridControl::on_data_server_changed() {
  // Without a window there is nothing to show yet.
  if (m_hWnd) reread();
}

void CVQXYEntityGridControl::OnSensorInvalid(int flags) {
  CSplitGridControl::OnSensorInvalid(flags);
  // The panes are dropped because the item they show may be going. With `m_bReady` off, size
  // changes are passed over until the next reread makes a new pane.
  DeleteAllPanes();
  ResetSplitters();
  m_bReady = false;
}

bool print_page_xy_grid(HWND active_page, long argument) {
  if (!active_page || !::IsWindow(active_page)) return false;
  for (HWND child = ::GetWindow(active_page, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // A window without a permanent CWnd object gives null, which the cast passes on, so foreign
    // child windows are skipped.
    auto* control = dynamic_cast<CVQXYEntityGridControl*>(CWnd::FromHandlePermanent(child));
    if (!control) continue;
    auto* factory = dynamic_cast<CVQXYEntityFactory*>(control->FindPaneFactory(0, 0));
    // The first XY control among the direct children decides: if its first pane has no XY factory
    // the answer is false, and no further control is tried.
    return factory && factory->Print(argument);
  }
  return false;
}

bool reset_page_split_grid(HWND page) {
  if (!page || !::IsWindow(page)) return false;
  for (HWND child = ::GetWindow(page, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (auto* control = dynamic_cast<CVQXYEntityGridControl*>(CWnd::FromHandlePermanent(child))) {
      control->UpdateAllPanes();
      // True tells that a control was found, not that one of its panes moved.
      return true;
    }
  return false;
}
