/*
 * Shows a report's pages in up to four scrolled panes over one shared grid and editor, and lets
 * the user edit them. A pane sizes grid borders itself and hands other presses and moves to the
 * pointer or track tool; its keys go to the layout window, which turns them into editor calls.
 * Edits end in changed(), which repaints the panes and runs the linked fields, while new grid
 * sizes end in grid_changed(). Points pass from window to pane to grid to page. Sizes, split and
 * scroll positions are read by open_report() and written by store_layout().
 */
#include "reports/win/report_layout_ctrl.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "common/controls/win/fit_wrappers.h"
#include "dialogs/win/entity_property_sheet.h"
#include "platform/rp_engine/win/gdi_canvas.h"
#include "reports/report_graphics.h"
#include "reports/win/report_cell_dialog.h"
#include "reports/win/report_cells_page.h"
#include "reports/win/layout_sizes_store.h"

namespace {

// Shared by all layout windows of the process. While it is null, Properties opens the cell dialog.
CReportLayoutCtrl::Properties_handler g_properties = nullptr;

// The static runs the registration once and keeps its result, a failure included, so after a
// failure later Create calls return FALSE without trying again.
bool register_layout_classes() {
  static const bool registered =
      AfxRegisterControlClass(CReportLayoutCtrl::window_class, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)),
                              ::LoadCursor(nullptr, IDC_ARROW)) != FALSE &&
      AfxRegisterControlClass(CReportGrid::window_class, CS_DBLCLKS,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNSHADOW + 1)),
                              ::LoadCursor(nullptr, IDC_ARROW)) != FALSE;
  return registered;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, so points left of or above the origin
// round as their mirror images do.
LONG round_to_long(double v) { return static_cast<LONG>(std::lround(v)); }

// The high bit tells that the key is down; the low bit is only the toggle state and must not
// count. The state is that of the message being handled, not of the present moment.
bool key_down(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

LPCTSTR cursor_of(Report_layout_editor::Pointer pointer) {
  switch (pointer) {
    case Report_layout_editor::Pointer::size:
      return IDC_SIZENWSE;
    case Report_layout_editor::Pointer::move:
      return IDC_SIZEALL;
    case Report_layout_editor::Pointer::cross:
      return IDC_CROSS;
    case Report_layout_editor::Pointer::arrow:
      break;
  }
  return IDC_ARROW;
}

// Windows gives the same number for the same name in every process of the session, so cells can go
// from one running program to another. Zero means the registration failed; both clipboard routines
// test for it.
UINT cells_format() {
  static const UINT format = ::RegisterClipboardFormatA(CReportLayoutCtrl::clipboard_format);
  return format;
}

// Returns true only when the clipboard has taken the text. An empty text is refused before the
// clipboard is opened, so copying nothing leaves the present contents alone.
bool put_on_clipboard(HWND owner, const std::string& text) {
  if (text.empty() || !cells_format() || !::OpenClipboard(owner)) return false;
  bool put = false;
  if (::EmptyClipboard()) {
    if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
      if (void* bytes = ::GlobalLock(block)) {
        // The terminator goes along, since the reader stops at it: a text of 3 characters fills 4
        // bytes.
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        ::GlobalUnlock(block);
        put = ::SetClipboardData(cells_format(), block) != nullptr;
      }
      // Once SetClipboardData succeeds the system owns the block, and freeing it would spoil the
      // clipboard. After a failure it is still ours and must be freed.
      if (!put) ::GlobalFree(block);
    }
  }
  ::CloseClipboard();
  return put;
}

// The clipboard's cells; nullopt when it holds none.
std::optional<std::string> read_clipboard(HWND owner) {
  if (!cells_format() || !::IsClipboardFormatAvailable(cells_format()) || !::OpenClipboard(owner)) return std::nullopt;
  std::optional<std::string> text;
  // The handle belongs to the clipboard: it is unlocked but never freed, and its text is copied
  // out before the clipboard is closed.
  if (HANDLE block = ::GetClipboardData(cells_format())) {
    // GlobalSize may report more than was asked for when the block was made, so the size is only
    // the upper limit of the search for the terminator.
    const SIZE_T size = ::GlobalSize(block);
    if (const auto* bytes = static_cast<const char*>(::GlobalLock(block))) {
      // up to the terminator, never past the block
      text = std::string(bytes, ::strnlen(bytes, size));
      ::GlobalUnlock(block);
    }
  }
  ::CloseClipboard();
  return text;
}

}  // namespace


// --- a pane ---

CReportGrid::~CReportGrid() {
  // Done here rather than left to the base destructor, so that the last messages still find this
  // class's WindowProc and its members.
  if (m_hWnd) DestroyWindow();
}

BOOL CReportGrid::Create(const RECT& rect, CWnd* parent, UINT id) {
  if (!CWnd::CreateEx(0, window_class, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_CLIPSIBLINGS, rect,
                      parent, id))
    return FALSE;
  update_scroll_bars();
  return TRUE;
}

// Where the grid's corner lies in the pane. A grid 600 wide in a pane of 800 starts at 100; one
// 1000 wide scrolled by 150 starts at -150. Each direction is decided by itself, so a grid can be
// centred across and scrolled down.
POINT CReportGrid::grid_origin() const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  const Report_page_grid& grid = m_owner.grid();
  // a grid narrower or lower than the pane is centred in it
  const LONG x = grid.width() < client.right ? (client.right - grid.width()) / 2 : -m_scroll.x;
  const LONG y = grid.height() < client.bottom ? (client.bottom - grid.height()) / 2 : -m_scroll.y;
  return {x, y};
}

// The inverse of adding grid_origin(): with the origin at -150, pane x 50 is grid x 200.
POINT CReportGrid::to_grid(POINT client) const {
  const POINT o = grid_origin();
  return {client.x - o.x, client.y - o.y};
}

// Must run after any change of the grid's size, the pane's size or m_scroll. It first brings the
// position back into range: a grid 1000 high in a pane of 400 can scroll to 600, so 700 becomes
// 600, and a grid that fits goes back to 0.
void CReportGrid::update_scroll_bars() {
  m_areas_dirty = true;  // the pages moved in the pane
  if (!m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const Report_page_grid& grid = m_owner.grid();
  m_scroll.x = std::clamp<LONG>(m_scroll.x, 0, std::max<LONG>(0, grid.width() - client.right));
  m_scroll.y = std::clamp<LONG>(m_scroll.y, 0, std::max<LONG>(0, grid.height() - client.bottom));
  SCROLLINFO v{sizeof v, SIF_RANGE | SIF_PAGE | SIF_POS, 0, grid.height(),
               static_cast<UINT>(std::max<LONG>(0, client.bottom)), static_cast<int>(m_scroll.y), 0};
  ::SetScrollInfo(m_hWnd, SB_VERT, &v, TRUE);
  SCROLLINFO h{sizeof h, SIF_RANGE | SIF_PAGE | SIF_POS, 0, grid.width(),
               static_cast<UINT>(std::max<LONG>(0, client.right)), static_cast<int>(m_scroll.x), 0};
  ::SetScrollInfo(m_hWnd, SB_HORZ, &h, TRUE);
}

// Takes any position, since update_scroll_bars() limits it. It does not tell the owner: callers
// that act for the user also call pane_scrolled(), while putting back a kept position must not
// count as the user's scrolling.
void CReportGrid::scroll_to(POINT to) {
  m_scroll = to;
  update_scroll_bars();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CReportGrid::scroll_by_bar(int bar, WORD code) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ::GetScrollInfo(m_hWnd, bar, &info);
  const LONG page = bar == SB_VERT ? client.bottom : client.right;
  LONG to = bar == SB_VERT ? m_scroll.y : m_scroll.x;
  switch (code) {
    // The codes for left and right have the same values as those for up and down, so this one
    // switch serves both bars.
    case SB_LINEUP: to -= 20; break;
    case SB_LINEDOWN: to += 20; break;
    case SB_PAGEUP: to -= page; break;
    case SB_PAGEDOWN: to += page; break;
    case SB_THUMBPOSITION:
    // The position is taken from the scroll info because the message itself carries only 16 bits
    // of it.
    case SB_THUMBTRACK: to = info.nTrackPos; break;
    case SB_TOP: to = 0; break;
    // This lies past the last position that can be shown; scroll_to() brings it back to that one.
    case SB_BOTTOM: to = info.nMax; break;
    default: break;
  }
  scroll_to(bar == SB_VERT ? POINT{m_scroll.x, to} : POINT{to, m_scroll.y});
  m_owner.pane_scrolled();
}

// The whole picture is built in a memory bitmap and copied over in one go. Together with
// WM_ERASEBKGND, which erases nothing, this keeps the pane from flickering, and it means the
// background must be filled here.
void CReportGrid::paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  HDC memory = ::CreateCompatibleDC(dc);
  // At least one pixel each way, so that a pane without any client area still gets a bitmap to
  // select.
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
  HGDIOBJ old_bitmap = ::SelectObject(memory, bitmap);
  ::FillRect(memory, &client, ::GetSysColorBrush(COLOR_BTNSHADOW));
  // The first brush and pen are kept and selected again at the end, because a pen must not be
  // deleted while a device context still holds it.
  HGDIOBJ old_brush = ::SelectObject(memory, ::GetStockObject(WHITE_BRUSH));
  HGDIOBJ old_pen = ::SelectObject(memory, ::GetStockObject(BLACK_PEN));
  (void)CReportGraphicInterface::instance();
  Report_layout_editor& editor = m_owner.editor();
  const Report_page_grid& grid = m_owner.grid();
  const rp::CReport& report = m_owner.report();
  HPEN dotted = ::CreatePen(PS_DOT, 1, RGB(0, 0, 255));
  HPEN light = ::CreatePen(PS_SOLID, 1, RGB(128, 160, 255));
  HPEN current = ::CreatePen(PS_SOLID, 2, RGB(0, 90, 200));
  HPEN border = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW));
  const POINT o = grid_origin();
  const int pages = editor.page_count();
  for (int p = 0; p < pages; ++p) {
    const Report_page_grid::Box c = grid.cell(p);
    if (c.bottom + o.y < 0 || c.top + o.y > client.bottom || c.right + o.x < 0 || c.left + o.x > client.right)
      continue;  // out of view
    // the cell's borders, which a drag sizes
    ::SelectObject(memory, border);
    ::MoveToEx(memory, c.right + o.x - 1, c.top + o.y, nullptr);
    ::LineTo(memory, c.right + o.x - 1, c.bottom + o.y - 1);
    ::LineTo(memory, c.left + o.x - 1, c.bottom + o.y - 1);
    const Report_page_grid::Area area = grid.area(p);
    // Report units to pane pixels: the area maps them into the grid, and the origin then shifts
    // the grid into the pane.
    const auto at = [&](std::int32_t x, std::int32_t y) {
      return POINT{round_to_long(area.x_of(x)) + o.x, round_to_long(area.y_of(y)) + o.y};
    };
    const POINT a = at(0, 0), b = at(report.paper_width, report.paper_height);
    ::SelectObject(memory, ::GetStockObject(BLACK_PEN));
    ::SelectObject(memory, ::GetStockObject(WHITE_BRUSH));
    ::Rectangle(memory, a.x, a.y, b.x, b.y);
    rp::Gdi_canvas canvas(memory, area.scale, area.scale, a);
    const rp::Page& page = report.pages[static_cast<std::size_t>(p)];
    rp::draw_page_cells(page, canvas, p + 1, pages, 0);
    ::SelectObject(memory, ::GetStockObject(NULL_BRUSH));
    if (pages > 1 && p == editor.page()) {
      // the current page, where a paste goes
      ::SelectObject(memory, current);
      ::Rectangle(memory, a.x - 3, a.y - 3, b.x + 3, b.y + 3);
    }
    // Corners are sorted, so a cell with a negative width or height still gets its box around it.
    // The extra 1 is there because Rectangle leaves out the right and bottom edges. The corner
    // returned is the unsorted far one, where the size square belongs.
    auto box = [&](const rp::Cell& cell, int grow) {
      const POINT q1 = at(cell.rect.left, cell.rect.top), q2 = at(cell.rect.left + cell.rect.width, cell.rect.top + cell.rect.height);
      ::Rectangle(memory, std::min(q1.x, q2.x) - grow, std::min(q1.y, q2.y) - grow, std::max(q1.x, q2.x) + grow + 1,
                  std::max(q1.y, q2.y) + grow + 1);
      return q2;
    };
    // the cell under the mouse: a light box
    const int hovered = editor.hovered();
    // The index is checked against this page's cells before it is used. A selected cell gets no
    // light box, as the dotted one marks it already.
    if (p == editor.hovered_page() && hovered >= 0 && hovered < static_cast<int>(page.cells.size()) &&
        !editor.is_selected_on(p, hovered)) {
      ::SelectObject(memory, light);
      (void)box(page.cells[static_cast<std::size_t>(hovered)], 2);
    }
    // the selection: a dotted box, and the size square of boxes
    ::SelectObject(memory, dotted);
    for (const int i : editor.selection_on(p)) {
      const rp::Cell& cell = page.cells[static_cast<std::size_t>(i)];
      const POINT q = box(cell, 1);
      if (cell.kind != rp::Report_cell_kind::line) {
        // Half the square's side in pixels. It follows the page's scale but stays at 3 or more, so
        // the square can still be seen when the pages are shown small.
        const int h = std::max(3, static_cast<int>(Report_layout_editor::handle_size * area.scale / 2));
        RECT square{q.x - h, q.y - h, q.x + h, q.y + h};
        ::FillRect(memory, &square, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
      }
    }
  }
  ::SelectObject(memory, old_pen);
  ::SelectObject(memory, old_brush);
  ::DeleteObject(dotted);
  ::DeleteObject(light);
  ::DeleteObject(current);
  ::DeleteObject(border);
  ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  if (m_pointer && m_pointer->band_active()) {
    // the rubber band is drawn over the picture as the pointer tool draws it
    const RECT b = m_pointer->band();
    // A band that has no width or no height yet is not drawn.
    if (b.right > b.left && b.bottom > b.top) {
      draw_band_outline(dc, b);
    }
  }
  ::SelectObject(memory, old_bitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::EndPaint(m_hWnd, &ps);
}

// A press during a border drag or a track is ignored, so that the start values of the running drag
// are not overwritten.
void CReportGrid::press(POINT client, bool toggle) {
  if (m_drag != Drag::none || CReportTrackTool::instance().tracking_on(this)) return;
  Report_page_grid& grid = m_owner.grid();
  const POINT g = to_grid(client);
  // a border between columns or rows sizes them
  if (!toggle && IsInResizeZone(client)) {
    // The zone, the point and the sizes at the press are kept, and move() works out each new size
    // from them. Adding up the small steps between two moves instead would let limits and rounding
    // pile up.
    m_zone = grid.resize_zone(g.x, g.y);
    m_drag = Drag::border;
    m_border_from = g;
    m_width_from = grid.column_width(m_zone.column);
    m_height_from = grid.row_height(m_zone.row);
    ::SetCapture(m_hWnd);
    return;
  }
  (void)pointer_tool().OnLButtonDown(client.x, client.y, true);
}

// New size = size at the press + distance from the press, in grid pixels: a column 200 wide
// pressed at x 300 becomes 240 at x 340. A zone may hold a column, a row or both, and a negative
// index stands for none.
void CReportGrid::move(POINT client) {
  if (m_drag == Drag::border) {
    Report_page_grid& grid = m_owner.grid();
    const POINT g = to_grid(client);
    if (m_zone.column >= 0) grid.set_column_width(m_zone.column, m_width_from + (g.x - m_border_from.x));
    if (m_zone.row >= 0) grid.set_row_height(m_zone.row, m_height_from + (g.y - m_border_from.y));
    m_owner.grid_changed();
    return;
  }
  CReportTrackTool& track = CReportTrackTool::instance();
  if (track.tracking_on(this))
    track.OnMouseMove(client.x, client.y, true);
  else
    pointer_tool().OnMouseMove(client.x, client.y, true);
}

void CReportGrid::release(POINT client) {
  // The drag is cleared before the capture is released, because ReleaseCapture sends
  // WM_CAPTURECHANGED at once. cancel_drag() then finds no border drag and does not store the
  // layout a second time.
  if (std::exchange(m_drag, Drag::none) == Drag::border) {
    m_owner.store_layout();
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    return;
  }
  (void)pointer_tool().OnLButtonUp(client.x, client.y, true);
}

// Ends whatever the mouse was doing when the capture goes elsewhere or the pane is about to be
// removed. The grid already has the new size from move(), so there is only the storing left to do.
void CReportGrid::cancel_drag() {
  if (m_drag == Drag::border) m_owner.store_layout();  // the size dragged to stays
  m_drag = Drag::none;
  if (m_pointer) m_pointer->OnMouseCaptureLost();
}

// Made on first use, so callers need not care whether the window has been created; paint() and
// cancel_drag() look at m_pointer directly and do without it.
CReportPointerTool& CReportGrid::pointer_tool() {
  if (!m_pointer) m_pointer = std::make_unique<CReportPointerTool>(*this);
  return *m_pointer;
}

Report_layout_editor& CReportGrid::editor() const noexcept { return m_owner.editor(); }

Report_page_grid& CReportGrid::grid() const noexcept { return m_owner.grid(); }

// Brings the drawing areas the tools work on into line with the report and the editor, and does
// nothing while they are current. The cells and the selection are taken from the editor's side
// each time; RelinkSelection() carries a selection the other way. The reference is to the pane's
// own list, whose entries change with the next refresh.
const std::vector<std::unique_ptr<Report_page_area>>& CReportGrid::areas() {
  Report_layout_editor& editor = m_owner.editor();
  const rp::CReport& report = m_owner.report();
  const Report_page_grid& grid = m_owner.grid();
  const auto pages = static_cast<std::size_t>(std::max(0, editor.page_count()));
  if (!m_areas_dirty && m_areas.size() == pages) return m_areas;
  m_areas_dirty = false;
  m_areas.resize(pages);
  const POINT o = grid_origin();
  for (std::size_t p = 0; p < pages; ++p) {
    auto& a = m_areas[p];
    const int page = static_cast<int>(p);
    if (!a) {
      // Each entry is allocated by itself because its area keeps the address of its manager;
      // entries stored directly in the vector would move when it grows.
      a = std::make_unique<Report_page_area>();
      a->page = page;
      a->area.SetShapeManager(&a->manager);
    }
    const std::vector<rp::Cell>& cells = report.pages[p].cells;
    // Shapes refer to their cell by page and index, so they can stay as long as the number of
    // cells is the same, and only their boxes are set again below.
    if (a->shapes.size() != cells.size()) {
      // The area and the manager hold plain pointers to the shapes, so both must let go of them
      // before the shapes are destroyed.
      a->area.UnselectAll(false);
      a->manager.RemoveAllShapes(false, false);
      a->shapes.clear();
      for (std::size_t i = 0; i < cells.size(); ++i) {
        a->shapes.push_back(std::make_unique<Report_cell_shape>(editor, page, static_cast<int>(i)));
        (void)a->manager.AddShape(a->shapes.back().get(), 0);
      }
    }
    for (std::size_t i = 0; i < cells.size(); ++i) a->shapes[i]->set_box(cells[i]);
    // the page's paper in the pane's pixels, in the cell's scale
    const Report_page_grid::Area at = grid.area(page);
    a->area.SetPhysicalRect({round_to_long(at.x_of(0)) + o.x, round_to_long(at.y_of(0)) + o.y,
                             round_to_long(at.x_of(report.paper_width)) + o.x,
                             round_to_long(at.y_of(report.paper_height)) + o.y});
    // Zoom 10000 stands for full size at 96 pixels an inch, an inch being 2540 report units: a
    // scale of 96/2540 gives 10000, half that scale 5000. It never falls below 1.
    a->area.SetZoom(std::max<std::int32_t>(1, round_to_long(at.scale * 2540.0 / 96.0 * 10000.0)));
    // the selection is the editor's
    a->area.UnselectAll(false);
    for (const int i : editor.selection_on(page))
      if (i >= 0 && static_cast<std::size_t>(i) < a->shapes.size())
        (void)a->area.SelectShape(a->shapes[static_cast<std::size_t>(i)].get(), select_flag::extend);
  }
  return m_areas;
}

// Null when the point is on no page. The area belongs to the pane.
CDrawArea* CReportGrid::GetAreaAt(int x, int y) {
  const POINT g = to_grid({x, y});
  const int page = m_owner.grid().page_at(g.x, g.y);
  const auto& all = areas();
  return page >= 0 && static_cast<std::size_t>(page) < all.size() ? &all[static_cast<std::size_t>(page)]->area : nullptr;
}

// Compares addresses only, so the pointer is never followed; an area of another pane gives -1.
int CReportGrid::page_of(const CDrawArea* area) const noexcept {
  for (const auto& a : m_areas)
    if (a && &a->area == area) return a->page;
  return -1;
}

// The page is the caller's choice and not looked up from the point, so a point beside that page
// still gets coordinates relative to it.
Vu_point CReportGrid::page_point(int page, POINT client) const {
  const POINT g = to_grid(client);
  const Report_page_grid::Area at = m_owner.grid().area(page);
  return {at.page_x(g.x), at.page_y(g.y)};
}

bool CReportGrid::IsInResizeZone(POINT client) const {
  const POINT g = to_grid(client);
  return m_owner.grid().resize_zone(g.x, g.y).any();
}

// Takes the selection the tools made in the areas over into the editor, page by page. A page with
// nothing selected passes an empty list, which clears what the editor had there. changed() comes
// last, when all pages agree.
void CReportGrid::RelinkSelection() {
  Report_layout_editor& editor = m_owner.editor();
  for (const auto& a : m_areas) {
    if (!a) continue;
    a->area.SetLinks();
    std::vector<int> cells;
    for (std::size_t i = 0; i < a->area.GetSelectionCount(); ++i)
      if (const auto* shape = dynamic_cast<const Report_cell_shape*>(a->area.GetSelectedAt(i))) cells.push_back(shape->cell());
    editor.set_selection(a->page, cells);
  }
  m_owner.changed();
}

// The order sets what wins: a border, then a running track, then what lies under the mouse on the
// page. During a border drag the zone of the press is used, so the cursor keeps its shape when the
// mouse strays from the border.
LPCTSTR CReportGrid::cursor_at(POINT client) const {
  const Report_page_grid& grid = m_owner.grid();
  const POINT g = to_grid(client);
  const Report_page_grid::Zone zone = m_drag == Drag::border ? m_zone : grid.resize_zone(g.x, g.y);
  if (zone.column >= 0 && zone.row >= 0) return IDC_SIZENWSE;
  if (zone.column >= 0) return IDC_SIZEWE;
  if (zone.row >= 0) return IDC_SIZENS;
  if (CReportTrackTool::instance().tracking_on(this)) return IDC_SIZEALL;
  const int page = grid.page_at(g.x, g.y);
  if (page < 0) return IDC_ARROW;
  const Report_page_grid::Area area = grid.area(page);
  return cursor_of(m_owner.editor().pointer_on(page, area.page_x(g.x), area.page_y(g.y)));
}

LRESULT CReportGrid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Read as signed values, because with the capture held the mouse can be left of or above the
  // pane, where coordinates are negative. The point has a meaning only for the messages that carry
  // one.
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      (void)pointer_tool();
      return result;
    }
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrows, Tab and Enter itself, and they would never
      // reach key().
      return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
    case WM_SETFOCUS:
      m_owner.set_active_pane(this);
      break;
    case WM_LBUTTONDOWN:
      ::SetFocus(m_hWnd);
      m_owner.set_active_pane(this);
      press(at, (wParam & MK_CONTROL) != 0);
      return 0;
    case WM_LBUTTONDBLCLK: {
      // the press before it selected the cell and made its page current
      const POINT g = to_grid(at);
      const int page = m_owner.grid().page_at(g.x, g.y);
      // A point beside the pages gives -1, so page 0 is asked for instead; the result is used only
      // after the page has been tested.
      const Report_page_grid::Area area = m_owner.grid().area(std::max(0, page));
      if (page >= 0 && m_owner.editor().hit_on(page, area.page_x(g.x), area.page_y(g.y)).cell >= 0)
        (void)m_owner.edit_cell_properties();
      return 0;
    }
    case WM_MOUSEMOVE:
      move(at);
      return 0;
    case WM_LBUTTONUP:
      release(at);
      return 0;
    case WM_CAPTURECHANGED:
      // The message names the window that gets the capture. When that is this pane itself the drag
      // goes on.
      if (reinterpret_cast<HWND>(lParam) != m_hWnd) cancel_drag();
      break;
    case WM_MOUSELEAVE:
      m_owner.editor().leave();
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return 0;
    case WM_SETCURSOR:
      // Over the scroll bars the base class chooses the cursor.
      if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == m_hWnd) {
        POINT p{};
        ::GetCursorPos(&p);
        ::ScreenToClient(m_hWnd, &p);
        ::SetCursor(::LoadCursor(nullptr, cursor_at(p)));
        return TRUE;
      }
      break;
    case WM_SIZE:
      update_scroll_bars();
      break;
    case WM_VSCROLL:
      scroll_by_bar(SB_VERT, LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      scroll_by_bar(SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      // Turning the wheel away from the user gives a positive delta and scrolls up: 120 is one
      // step up, -240 two steps down.
      scroll_to({m_scroll.x, m_scroll.y - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * CReportLayoutCtrl::wheel_step});
      m_owner.pane_scrolled();
      return 0;
    case WM_CONTEXTMENU:
      m_owner.context_menu(*this, at);
      return 0;
    case WM_KEYDOWN:
      // the layout window takes the keys (and the windows made over it see them first)
      return m_owner.SendMessage(WM_KEYDOWN, wParam, lParam);
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// --- the layout window ---

CReportLayoutCtrl::CReportLayoutCtrl(rp::CReport& report) : m_editor(report), m_report(report) {
  m_server.on_change = [this] { changed(); };
  // Slot 0 is filled from here on and split_both() never empties it. active_pane() relies on this,
  // and so do its callers, which use the result untested.
  m_panes[0] = std::make_unique<CReportGrid>(*this);
  reshape();
}

CReportLayoutCtrl::~CReportLayoutCtrl() {
  if (m_hWnd) DestroyWindow();
  // WM_DESTROY has done this already when there was a window; a layout without one still has to
  // take its page out of the sheet.
  release_cells_page();
}

void CReportLayoutCtrl::show_cells_page_on(CEntityPropertySheet& sheet) {
  if (!m_cells_page) m_cells_page = std::make_unique<CReportCellsPage>(m_server);
  // The former sheet must give up the page before m_cells_sheet is overwritten, since
  // release_cells_page() works on the sheet held there.
  if (m_cells_sheet && m_cells_sheet != &sheet) release_cells_page();
  m_cells_sheet = &sheet;
  // Kept beside the pointer so that release_cells_page() can tell whether the sheet still exists
  // before it follows the pointer.
  m_cells_sheet_window = sheet.m_hWnd;
  sheet.ShowOutsidePage(m_cells_page.get(), "Report cells");
}

// Does nothing until a report has been opened by name. Scroll positions are listed in the order of
// pane(i), which is the order apply_kept_split() reads them in.
void CReportLayoutCtrl::store_layout() {
  if (m_file.empty()) return;
  Layout_split kept{m_over, m_side, {}};
  for (int i = 0; i < pane_count(); ++i) {
    const POINT at = pane(i)->scroll();
    kept.scrolls.push_back({static_cast<int>(at.x), static_cast<int>(at.y)});
  }
  (void)store_layout_sizes(m_file, kept_layout_text(m_grid.sizes_text(), kept));
  m_scrolled = false;
}

// Once the user has scrolled, a resize must no longer put the kept positions back, and the new
// ones are worth storing when the window goes.
void CReportLayoutCtrl::pane_scrolled() noexcept {
  m_scrolled = true;
  m_kept_pending = false;
}

// False when the window is not a layout window. FromHandlePermanent gives null for a handle
// without a lasting object, and the cast passes that null on.
bool CReportLayoutCtrl::show_cells_page(HWND window, CEntityPropertySheet& sheet) {
  auto* layout = dynamic_cast<CReportLayoutCtrl*>(CWnd::FromHandlePermanent(window));
  if (!layout) return false;
  layout->show_cells_page_on(sheet);
  return true;
}

void CReportLayoutCtrl::release_cells_page() {
  // the sheet, when it is still there and shows the page, puts its own pages back
  CEntityPropertySheet* sheet = m_cells_sheet;
  // The window must exist and still belong to this very sheet, as a handle can be given out again
  // after its window is destroyed. The pointer is only compared here, not followed.
  const bool alive = sheet && (!m_cells_sheet_window || (::IsWindow(m_cells_sheet_window) &&
                                                         CWnd::FromHandlePermanent(m_cells_sheet_window) == sheet));
  // A sheet that has meanwhile gone over to another page is left alone.
  if (alive && m_cells_page && sheet->OutsidePage() == m_cells_page.get()) sheet->ShowOutsidePage(nullptr, {});
  m_cells_sheet = nullptr;
  m_cells_sheet_window = nullptr;
}

void CReportLayoutCtrl::SetPropertiesHandler(Properties_handler handler) noexcept { g_properties = handler; }

void CReportLayoutCtrl::reshape() {
  // The shape is set even without a window, so the grid knows its pages before Create; only the
  // fit needs a client area.
  m_grid.set_shape(m_editor.page_count(), m_editor.columns(), m_report.paper_width, m_report.paper_height);
  if (!m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // fitted to the whole window, so that a split does not shrink the pages
  m_grid.fit(client.right - split_box - ::GetSystemMetrics(SM_CXVSCROLL),
             client.bottom - split_box - ::GetSystemMetrics(SM_CYHSCROLL));
}

bool CReportLayoutCtrl::open_report(const std::string& utf8_name, std::string& error) {
  // Loaded into a local report first, so a file that cannot be read or has no pages leaves the
  // present report as it is.
  rp::CReport report;
  if (!report.LoadReport(utf8_name, error)) return false;
  if (report.pages.empty()) {
    error = "The report has no pages to lay out.";
    return false;
  }
  // Assigned into the same object, because the editor was made with a reference to it.
  m_report = std::move(report);
  m_editor.set_columns(m_report.pages.size() > 1 ? 2 : 1);
  m_grid.reset_sizes();
  reshape();
  // the sizes given and the split left when the report was last laid out;
  // a kept text that is damaged is left as it is, and the fitted sizes
  // shown in one pane
  m_file = utf8_name;
  const std::string kept = stored_layout_sizes(m_file);
  std::string_view sizes;
  Layout_split kept_split;
  if (!read_kept_layout(kept, sizes, kept_split) || !m_grid.read_sizes(sizes)) kept_split = {};
  m_kept_split = std::move(kept_split);
  // A report may be opened before the window exists or while it is still small. The flag makes
  // WM_SIZE try the kept split again until the user scrolls or moves a split.
  m_kept_pending = true;
  m_scrolled = false;
  apply_kept_split();
  grid_changed();
  return true;
}

BOOL CReportLayoutCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!register_layout_classes()) return FALSE;
  // The panes carry the scroll bars, so a style that asks for one on this window loses it.
  if (!CWnd::CreateEx(0, window_class, "", (style | WS_TABSTOP | WS_CLIPCHILDREN) & ~WS_VSCROLL,
                      rect, parent, id))
    return FALSE;
  reshape();
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (!m_panes[0]->Create({split_box, split_box, client.right, client.bottom}, this, 1)) return FALSE;
  place_panes();
  // Makes up for a report opened before Create, when apply_kept_split() found no windows and
  // returned.
  apply_kept_split();
  return TRUE;
}

int CReportLayoutCtrl::pane_count() const noexcept {
  return static_cast<int>(std::count_if(m_panes.begin(), m_panes.end(), [](const auto& pane) { return pane != nullptr; }));
}

// Counts the panes that are there, not the slots: with only slots 0 and 2 filled, pane(1) is the
// one in slot 2. Past the last pane the result is null.
CReportGrid* CReportLayoutCtrl::pane(int index) const noexcept {
  for (const auto& pane : m_panes)
    if (pane && index-- == 0) return pane.get();
  return nullptr;
}

CReportGrid* CReportLayoutCtrl::active_pane() const noexcept {
  CReportGrid* pane = m_panes[static_cast<std::size_t>(m_active)].get();
  return pane ? pane : m_panes[0].get();
}

// A pane that is in no slot leaves the choice as it was. That happens while split_both() makes
// one, since the slot is filled only afterwards.
void CReportLayoutCtrl::set_active_pane(CReportGrid* pane) noexcept {
  for (std::size_t i = 0; i < m_panes.size(); ++i)
    if (m_panes[i].get() == pane) m_active = static_cast<int>(i);
}

// Without windows it answers with the place the first pane has when nothing is split.
POINT CReportLayoutCtrl::pane_offset(const CReportGrid& pane) const {
  if (!m_hWnd || !pane.m_hWnd) return {split_box, split_box};
  POINT p{0, 0};
  ::MapWindowPoints(pane.m_hWnd, m_hWnd, &p, 1);
  return p;
}

void CReportLayoutCtrl::apply_kept_split() {
  // the window is first made small: the splits wait for room, and the
  // scroll positions for the grid fitted to the window
  if (!m_hWnd || !m_panes[0]->m_hWnd) return;
  // The split comes first, as it decides how many panes there are to scroll. A pane without a kept
  // position goes to the top left.
  split_both(m_kept_split.over, m_kept_split.side);
  for (int i = 0; i < pane_count(); ++i) {
    const auto kept = static_cast<std::size_t>(i);
    const Pane_scroll at = kept < m_kept_split.scrolls.size() ? m_kept_split.scrolls[kept] : Pane_scroll{};
    pane(i)->scroll_to({at.x, at.y});
  }
}

void CReportLayoutCtrl::split_at(int y) { split(false, y); }

void CReportLayoutCtrl::split_side_at(int x) { split(true, x); }

// Changes one split and hands the other on as it is.
void CReportLayoutCtrl::split(bool side, int at) { split_both(side ? m_over : at, side ? at : m_side); }

// Removes and makes panes until they match the two split positions, 0 meaning no split. In a slot
// number bit 0 is the right column and bit 1 the lower row, so 3 is the lower right pane. Panes
// that stay keep their windows and scroll positions.
void CReportLayoutCtrl::split_both(int over, int side) {
  if (!m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // A position counts only when a pane of least_pane fits before the bar and another after it;
  // otherwise it becomes 0. Dragging a bar close to an edge therefore takes the split away.
  const auto room = [](int at, LONG extent) { return at >= least_pane && at + split_box + least_pane <= extent ? at : 0; };
  over = room(over, client.bottom);
  side = room(side, client.right);
  // slot 1 is there with a split side by side, 2 with one across, 3 with both
  const std::array<bool, 4> wanted{true, side > 0, over > 0, over > 0 && side > 0};
  const HWND focus = ::GetFocus();
  bool focus_lost = false;
  for (std::size_t slot = 1; slot < m_panes.size(); ++slot) {
    if (wanted[slot] || !m_panes[slot]) continue;
    // Destroying the pane that has the focus would leave the keys without a window, so this is
    // noted and the first pane gets the focus at the end.
    focus_lost = focus_lost || focus == m_panes[slot]->m_hWnd;
    // Ended first, so that a size being dragged in this pane is still stored and its tool lets go
    // of the mouse.
    m_panes[slot]->cancel_drag();
    m_panes[slot].reset();
  }
  m_over = over;
  m_side = side;
  for (std::size_t slot = 1; slot < m_panes.size(); ++slot) {
    if (!wanted[slot] || m_panes[slot]) continue;
    auto made = std::make_unique<CReportGrid>(*this);
    // When a window cannot be made its slot stays empty, and the other routines pass over empty
    // slots.
    if (!made->Create({0, 0, client.right, client.bottom}, this, static_cast<UINT>(slot + 1))) continue;
    // scrolled as the pane beside it in its row, else the one above it
    const CReportGrid* from = m_panes[slot ^ 1U] ? m_panes[slot ^ 1U].get() : m_panes[slot ^ 2U].get();
    // Slot 1 follows slot 0, and slot 3 follows slot 2, made just before it; slot 2 finds slot 3
    // empty and follows slot 0.
    if (from) made->scroll_to(from->scroll());
    m_panes[slot] = std::move(made);
  }
  // The active pane may be one of those just removed.
  if (!m_panes[static_cast<std::size_t>(m_active)]) m_active = 0;
  place_panes();
  if (focus_lost) ::SetFocus(m_panes[0]->m_hWnd);
}

// True for the split that moves left and right, false for the one that moves up and down. The
// corner both boxes could claim goes to the top box while nothing is split; with a split across
// there is no top box, and the left one reaches up to the corner.
bool CReportLayoutCtrl::side_split_at(POINT p) const noexcept {
  // the bars, then the boxes: the one along the left below the one along the top
  if (m_side > 0 && p.x >= m_side && p.x < m_side + split_box) return true;
  if (m_over > 0 && p.y >= m_over && p.y < m_over + split_box) return false;
  return m_side == 0 && p.x < split_box && (m_over > 0 || p.y >= split_box);
}

void CReportLayoutCtrl::place_panes() {
  if (!m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // a split's bar between its panes; without it, its box along the edge
  const LONG left = m_side > 0 ? 0 : split_box, top = m_over > 0 ? 0 : split_box;
  // Start and end of each column, and of each row below. With m_side at 300 the left column runs
  // from 0 to 300 and the right one from 300 + split_box to the edge. Without a side split no pane
  // uses the second entry.
  const std::array<std::array<LONG, 2>, 2> columns{{{left, m_side > 0 ? m_side : client.right},
                                                    {m_side + split_box, client.right}}};
  const std::array<std::array<LONG, 2>, 2> rows{{{top, m_over > 0 ? m_over : client.bottom},
                                                 {m_over + split_box, client.bottom}}};
  for (std::size_t slot = 0; slot < m_panes.size(); ++slot) {
    if (!m_panes[slot] || !m_panes[slot]->m_hWnd) continue;
    const auto& x = columns[slot & 1U];
    const auto& y = rows[slot >> 1U];
    ::MoveWindow(m_panes[slot]->m_hWnd, x[0], y[0], std::max<LONG>(0, x[1] - x[0]), std::max<LONG>(0, y[1] - y[0]),
                 TRUE);
  }
  // A pane that kept its size got no WM_SIZE from the move, so the scroll ranges are set here for
  // all of them.
  for (auto& pane : m_panes)
    if (pane && pane->m_hWnd) pane->update_scroll_bars();
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// For a grid whose sizes changed while cells and selection did not: the panes are scrolled into
// range and repainted, and the linked fields are left alone.
void CReportLayoutCtrl::grid_changed() {
  for (auto& pane : m_panes)
    if (pane && pane->m_hWnd) {
      pane->update_scroll_bars();
      ::InvalidateRect(pane->m_hWnd, nullptr, FALSE);
    }
}

void CReportLayoutCtrl::paint_bars() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // the split boxes (one pane) or the split bar between the two
  const auto draw = [&](RECT r, UINT edge) {
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DrawEdge(dc, &r, edge, BF_RECT);
  };
  if (m_over == 0) draw({0, 0, client.right, split_box}, BDR_RAISEDINNER);
  if (m_side == 0) draw({0, m_over > 0 ? 0 : split_box, split_box, client.bottom}, BDR_RAISEDINNER);
  // The bars are drawn after the boxes and over them, just as side_split_at() tests the bars
  // first.
  if (m_side > 0) draw({m_side, 0, m_side + split_box, client.bottom}, EDGE_RAISED);
  if (m_over > 0) draw({0, m_over, client.right, m_over + split_box}, EDGE_RAISED);
  ::EndPaint(m_hWnd, &ps);
}

double CReportLayoutCtrl::scale() const { return m_grid.area(m_editor.page()).scale; }

// Goes the whole way from page to grid to pane to window, by way of the active pane. The same
// point has other window coordinates in another pane.
POINT CReportLayoutCtrl::to_window_on(int page, std::int32_t x, std::int32_t y) const {
  const CReportGrid* pane = active_pane();
  const Report_page_grid::Area area = m_grid.area(std::max(0, page));
  const POINT o = pane->m_hWnd ? pane->grid_origin() : POINT{0, 0};
  const POINT offset = pane_offset(*pane);
  return {round_to_long(area.x_of(x)) + o.x + offset.x, round_to_long(area.y_of(y)) + o.y + offset.y};
}

POINT CReportLayoutCtrl::page_origin() const { return to_window_on(m_editor.page(), 0, 0); }

POINT CReportLayoutCtrl::to_window(std::int32_t x, std::int32_t y) const { return to_window_on(m_editor.page(), x, y); }

// The coordinates are those of the current page even when the point lies over another one.
// to_grid() below looks for the page under the point instead.
void CReportLayoutCtrl::to_report(POINT p, std::int32_t& x, std::int32_t& y) const {
  const CReportGrid* pane = active_pane();
  const POINT offset = pane_offset(*pane);
  const POINT g = pane->to_grid({p.x - offset.x, p.y - offset.y});
  const Report_page_grid::Area area = m_grid.area(m_editor.page());
  x = area.page_x(g.x);
  y = area.page_y(g.y);
}

void CReportLayoutCtrl::to_grid(POINT p, std::int32_t& x, std::int32_t& y) const {
  const CReportGrid* pane = active_pane();
  const POINT offset = pane_offset(*pane);
  const POINT g = pane->to_grid({p.x - offset.x, p.y - offset.y});
  const int under = m_grid.page_at(g.x, g.y);
  // Between pages the current page's coordinates are used, so a point anywhere still has a result.
  // The page's origin is then added, which puts all pages into one coordinate system.
  const int page = under >= 0 ? under : m_editor.page();
  const Report_page_grid::Area area = m_grid.area(page);
  const Report_layout_editor::Point o = m_editor.page_origin(page);
  x = o.x + area.page_x(g.x);
  y = o.y + area.page_y(g.y);
}

int CReportLayoutCtrl::scroll_position() const noexcept { return static_cast<int>(active_pane()->scroll().y); }

void CReportLayoutCtrl::scroll_to(int y) {
  CReportGrid* pane = active_pane();
  pane->scroll_to({pane->scroll().x, y});
  pane_scrolled();
}

// Scrolls up or down just as far as needed. In a pane 500 high, a page shown from 450 to 800 moves
// up by 300. The top is looked at first, so of a page cut off at both ends the top is shown. A
// page in full view causes no scrolling and does not count as any.
void CReportLayoutCtrl::scroll_into_view(int page) {
  CReportGrid* pane = active_pane();
  if (!pane->m_hWnd || page < 0) return;
  RECT client{};
  ::GetClientRect(pane->m_hWnd, &client);
  const Report_page_grid::Box c = m_grid.cell(page);
  const POINT o = pane->grid_origin();
  if (c.top + o.y < 0)
    pane->scroll_to({pane->scroll().x, pane->scroll().y + c.top + o.y});
  else if (c.bottom + o.y > client.bottom)
    pane->scroll_to({pane->scroll().x, pane->scroll().y + c.bottom + o.y - client.bottom});
  else
    return;
  pane_scrolled();
}

void CReportLayoutCtrl::changed() {
  // Fitting the grid again is needed only when pages or columns came or went; a mere change of
  // cells keeps the grid as it is.
  if (m_grid.pages() != m_editor.page_count() || m_grid.columns() != m_editor.columns()) {
    reshape();
    grid_changed();
  }
  for (auto& pane : m_panes)
    if (pane && pane->m_hWnd) {
      pane->areas_changed();
      ::InvalidateRect(pane->m_hWnd, nullptr, FALSE);
    }
  // the panel's fields follow the selection
  m_server.RunLinkedClients(fit_command::state);
  m_server.RunLinkedClients(fit_command::value);
  // Called last, when panes and fields already show the new state.
  if (on_change) on_change();
}

bool CReportLayoutCtrl::copy_to_clipboard() { return put_on_clipboard(m_hWnd, m_editor.copy_selection()); }

bool CReportLayoutCtrl::cut_to_clipboard() {
  // the cells go only once the clipboard holds them
  if (!put_on_clipboard(m_hWnd, m_editor.copy_selection())) return false;
  (void)m_editor.delete_selection();
  changed();
  return true;
}

// False with an empty error means the clipboard held no cells; false with a text means the editor
// refused them. key() shows a message only in the second case.
bool CReportLayoutCtrl::paste_from_clipboard(std::string& error) {
  error.clear();
  const std::optional<std::string> text = read_clipboard(m_hWnd);
  if (!text) return false;
  if (!m_editor.paste(*text, error)) return false;
  changed();
  return true;
}

bool CReportLayoutCtrl::edit_cell_properties() {
  // Both the count and the list must say one, because the list's entry is used as an index into
  // cells(). A running drag holds the cell, so it is not edited meanwhile.
  if (m_editor.selected_count() != 1 || m_editor.selection().size() != 1 || m_editor.dragging()) return false;
  const int cell = m_editor.selection().front();
  CReportCellDialog dialog(m_editor.cells()[static_cast<std::size_t>(cell)], CWnd::FromHandle(::GetAncestor(m_hWnd, GA_ROOT)));
  if (dialog.DoModal() != IDOK) return false;
  // The dialog worked on its own cell, so the report is untouched until here, and it stays so when
  // the editor refuses the new values.
  if (!m_editor.set_cell(cell, dialog.cell())) return false;
  changed();
  return true;
}


void CReportLayoutCtrl::OnContextMenuPropertiesClick() {
  // A handler that returns true has dealt with the request; without one, or when it returns false,
  // the cell dialog opens.
  if (g_properties && g_properties(m_hWnd)) return;
  (void)edit_cell_properties();
}

// The pane becomes active first, so that whatever the menu leads to works in the pane that was
// clicked.
void CReportLayoutCtrl::context_menu(CReportGrid& pane, POINT screen) {
  set_active_pane(&pane);
  POINT at = screen;
  if (screen.x == -1 && screen.y == -1) {  // the menu key: at the pane's corner
    at = {4, 4};
    ::ClientToScreen(pane.m_hWnd, &at);
  } else {
    // a cell under the mouse not selected yet becomes the selection
    POINT client = screen;
    ::ScreenToClient(pane.m_hWnd, &client);
    const POINT g = pane.to_grid(client);
    const int page = m_grid.page_at(g.x, g.y);
    const Report_page_grid::Area area = m_grid.area(std::max(0, page));
    const std::int32_t x = area.page_x(g.x), y = area.page_y(g.y);
    const int hit = page >= 0 ? m_editor.hit_on(page, x, y).cell : -1;
    if (hit >= 0 && !m_editor.is_selected_on(page, hit)) {
      (void)m_editor.set_page(page);
      // x and y are relative to the page under the mouse, so that page is made current before the
      // press. A press and a release at the same point select the cell without moving it.
      m_editor.press(x, y, false);
      m_editor.release(x, y);
      changed();
    }
  }
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, MF_STRING | (m_editor.selected_count() == 1 ? 0u : MF_GRAYED), properties_command,
                "Properties");
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, m_hWnd, nullptr));
  ::DestroyMenu(menu);
  // A menu closed without a choice returns 0, and then nothing happens.
  if (chosen == properties_command) OnContextMenuPropertiesClick();
}

void CReportLayoutCtrl::key(WPARAM k) {
  const bool ctrl = key_down(VK_CONTROL), shift = key_down(VK_SHIFT);
  // The clipboard keys come before the switch, otherwise Shift+Delete would reach the plain Delete
  // case and the cells would be lost instead of cut. These routines call changed() themselves,
  // hence the returns.
  if ((ctrl && (k == 'C' || k == VK_INSERT))) {
    (void)copy_to_clipboard();
    return;
  }
  if ((ctrl && k == 'X') || (shift && k == VK_DELETE)) {
    (void)cut_to_clipboard();
    return;
  }
  if ((ctrl && k == 'V') || (shift && k == VK_INSERT)) {
    std::string error;
    if (!paste_from_clipboard(error) && !error.empty())
      ::MessageBoxA(::GetAncestor(m_hWnd, GA_ROOT), error.c_str(), "Paste", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  bool done = false;
  switch (k) {
    case 'Z':
      // Without Ctrl nothing is undone and done stays false, so a plain letter has no effect.
      done = ctrl && m_editor.undo();
      break;
    case 'Y':
      done = ctrl && m_editor.redo();
      break;
    case 'A':
    case VK_NUMPAD1:
      if (ctrl) {
        m_editor.select_all();
        done = true;
      }
      break;
    case VK_DELETE:
      done = m_editor.delete_selection();
      break;
    case VK_TAB:
      done = m_editor.step(!shift);
      // The step can end on a page out of view; the scrolling follows the editor's current page.
      if (done) scroll_into_view(m_editor.page());
      break;
    case VK_LEFT:
      done = m_editor.nudge(-nudge_step, 0);
      break;
    case VK_RIGHT:
      done = m_editor.nudge(nudge_step, 0);
      break;
    case VK_UP:
      done = m_editor.nudge(0, -nudge_step);
      break;
    case VK_DOWN:
      done = m_editor.nudge(0, nudge_step);
      break;
    case VK_NEXT:
      // Asks for the next page without checking for the last one: the editor's answer decides
      // whether anything is scrolled or repainted.
      done = m_editor.set_page(m_editor.page() + 1);
      if (done) scroll_into_view(m_editor.page());
      break;
    case VK_PRIOR:
      done = m_editor.set_page(m_editor.page() - 1);
      if (done) scroll_into_view(m_editor.page());
      break;
    case VK_ESCAPE:
      m_editor.clear_selection();
      done = true;
      break;
    case VK_RETURN:
      (void)edit_cell_properties();
      return;
    default:
      break;
  }
  if (done) changed();
}


LRESULT CReportLayoutCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT:
      paint_bars();
      return 0;
    case WM_SETFOCUS:
      // The layout window passes the focus on to the active pane, whose keys come back here
      // through WM_KEYDOWN.
      if (CReportGrid* pane = active_pane(); pane && pane->m_hWnd) ::SetFocus(pane->m_hWnd);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
    case WM_DESTROY:
      // the panes are still there: where they were scrolled is kept
      if (m_scrolled) store_layout();
      // The sheet must stop showing the page now, before the layout behind its fields is gone.
      release_cells_page();
      break;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // The grid is fitted before the splits are applied, since the scroll positions are limited
      // by its size.
      reshape();
      // a split that no longer leaves room for its panes goes
      if (m_kept_pending)
        apply_kept_split();
      else
        split_both(m_over, m_side);
      place_panes();
      return result;
    }
    case WM_LBUTTONDOWN:
      // a split box or the split bar (the only parts the panes leave uncovered)
      m_splitting = true;
      // Decided once at the press and kept until the release, so crossing the other bar during the
      // drag does not change which split moves.
      m_splitting_side = side_split_at(at);
      ::SetCapture(m_hWnd);
      return 0;
    case WM_LBUTTONUP:
      if (m_splitting) {
        // Cleared before the capture is released, as the release brings WM_CAPTURECHANGED at once.
        // The direction in m_splitting_side is left alone and used just below.
        m_splitting = false;
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        // The user's split now counts; left set, the flag would make the next resize put the kept
        // one back.
        m_kept_pending = false;
        split(m_splitting_side, m_splitting_side ? at.x : at.y);
        store_layout();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // When the capture is taken away the drag is simply dropped. The panes are split on release
      // only, so there is nothing to undo.
      m_splitting = false;
      break;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == m_hWnd) {
        POINT p{};
        ::GetCursorPos(&p);
        ::ScreenToClient(m_hWnd, &p);
        const bool side = m_splitting ? m_splitting_side : side_split_at(p);
        ::SetCursor(::LoadCursor(nullptr, side ? IDC_SIZEWE : IDC_SIZENS));
        return TRUE;
      }
      break;
    case WM_KEYDOWN:
      key(wParam);
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
