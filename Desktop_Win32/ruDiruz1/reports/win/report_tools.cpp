/*
 * Turns mouse input over the report's page grid into selection and editing of cells. The pointer
 * tool decides what a press means: dragging a selected cell, selecting another one, or stretching
 * a rubber band. Drags go to the one shared track tool, which converts points to page units and
 * passes them to the layout editor. Selection is kept in each page's draw area, so after changing
 * it the tool calls RelinkSelection.
 */
#include "reports/win/report_tools.h"

#include <algorithm>

#include "reports/layout_editor.h"
#include "reports/report_page_grid.h"
#include "reports/win/report_layout_ctrl.h"

namespace {

// The high bit tells that the key is down; the low bit is only its toggle state.
bool ctrl_held() { return (::GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// Puts the corners in order whichever way the mouse went: (50,40) to (10,90) gives left 10, top
// 40, right 50, bottom 90.
RECT normalised(POINT a, POINT b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The bottom-right handle, the size square of the editor's cells.
constexpr int size_handle = hit_code::handle_first + 4;

}  // namespace

// --- a cell as a shape ---

Vu_rect Report_cell_shape::GetRect(const CDrawArea*, bool) const { return m_box; }

void Report_cell_shape::set_box(const rp::Cell& cell) noexcept {
  // a line's box, and the size square at a corner, reach beyond the cell
  const std::int32_t reach = std::max(Report_layout_editor::line_reach, Report_layout_editor::handle_size);
  // Width and height may be negative, as for a line drawn leftwards: left 500 with width -200 ends
  // at 300, and min and max still give 300 to 500 before the reach is added.
  const std::int32_t x2 = cell.rect.left + cell.rect.width, y2 = cell.rect.top + cell.rect.height;
  m_box = {std::min(cell.rect.left, x2) - reach, std::min(cell.rect.top, y2) - reach, std::max(cell.rect.left, x2) + reach,
           std::max(cell.rect.top, y2) + reach};
}

int Report_cell_shape::HitTest(Vu_point logical, const CDrawArea&) const {
  // The editor picks the cell at the point for the whole page, so where cells overlap, only the
  // shape of the picked cell answers.
  const Report_layout_editor::Hit hit = m_editor.hit_on(m_page, logical.x, logical.y);
  if (hit.cell != m_cell) return hit_code::none;
  return hit.handle == Report_layout_editor::Handle::size ? size_handle : hit_code::body;
}

// --- the pointer ---

CReportPointerTool::~CReportPointerTool() {
  // The track tool outlives every grid. A grid going away must end its drag first, which still
  // needs the grid, and then be forgotten, or the tool would keep a dangling pointer.
  CReportTrackTool& track = CReportTrackTool::instance();
  if (track.grid() == &m_grid) {
    track.OnMouseCaptureLost();
    track.SetGrid(nullptr);
  }
}

RECT CReportPointerTool::band() const noexcept { return normalised(m_band_start, m_band_end); }

int CReportPointerTool::OnLButtonDown(std::int32_t x, std::int32_t y, bool) {
  ::SetCapture(m_grid.m_hWnd);
  const bool toggle = ctrl_held();
  ::UpdateWindow(m_grid.m_hWnd);
  // A press on a cell already selected starts the drag with the selection as it is, so several
  // selected cells move together. With Ctrl this is skipped, as the press only adds or removes a
  // cell.
  if (!toggle && TryTracker(x, y, false)) return 1;
  // Copied before TrySelectShape changes the selection.
  const std::vector<std::vector<int>> before = m_grid.editor().selections();
  if (TrySelectShape(x, y, toggle, !toggle)) {
    // undoing the gesture gives back the selection before the press
    if (!toggle && TryTracker(x, y, true)) m_grid.editor().set_selection_before(before);
    return 1;
  }
  // With Ctrl the current selection stays and the band adds to it.
  StartRubberBand(x, y, !toggle);
  return 1;
}

bool CReportPointerTool::TrySelectShape(std::int32_t x, std::int32_t y, bool toggle, bool exclusive) {
  CDrawArea* area = m_grid.GetAreaAt(x, y);
  if (!area) return false;
  const int page = m_grid.page_of(area);
  const Vu_point p = m_grid.page_point(page, {x, y});
  HitTestInfo hit;
  if (area->HitTest(p.x, p.y, 0, hit_mode::shapes_only, hit) == hit_code::none || !hit.shape) return false;
  if (toggle && area->IsSelected(hit.shape)) {
    (void)area->UnselectShape(hit.shape);
  } else {
    // The selection can span pages, so an exclusive one clears every page's area first; the
    // pressed shape is then added in the same way as with Ctrl.
    if (exclusive)
      for (const auto& other : m_grid.areas()) other->area.UnselectAll(false);
    (void)area->SelectShape(hit.shape, select_flag::extend);
  }
  (void)m_grid.editor().set_page(page);
  m_grid.RelinkSelection();
  ::UpdateWindow(m_grid.m_hWnd);
  return true;
}

bool CReportPointerTool::TryTracker(std::int32_t x, std::int32_t y, bool) {
  CDrawArea* area = m_grid.GetAreaAt(x, y);
  if (!area) return false;
  const int page = m_grid.page_of(area);
  const Vu_point p = m_grid.page_point(page, {x, y});
  HitTestInfo hit;
  if (area->HitTest(p.x, p.y, 0, hit_mode::shapes_only, hit) == hit_code::none || !hit.shape ||
      !area->IsSelected(hit.shape))
    return false;
  // a selected cell's body moves the selection, its size square sizes it
  CReportTrackTool& track = CReportTrackTool::instance();
  // The grid and the context have to be set before the press is passed on, because the track tool
  // reads its page from them.
  track.SetGrid(&m_grid);
  SToolInitInfo context = m_context;
  context.area = area;
  context.shape = hit.shape;
  context.tracker = area->GetTracker(hit.shape);
  context.hit = hit.code;
  track.InitContext(context);
  // A drag that ends at once gets its button-up here, which also gives back the mouse capture.
  if (track.OnLButtonDown(x, y, true) & tool_answer::finished) (void)OnLButtonUp(x, y, true);
  return true;
}

void CReportPointerTool::StartRubberBand(std::int32_t x, std::int32_t y, bool exclusive) {
  // a press on a page makes it current, where pastes go
  const POINT g = m_grid.to_grid({x, y});
  // Between the pages page_at gives a negative number, and the current page stays.
  if (const int page = m_grid.grid().page_at(g.x, g.y); page >= 0) (void)m_grid.editor().set_page(page);
  if (exclusive)
    for (const auto& area : m_grid.areas()) area->area.UnselectAll(false);
  m_grid.RelinkSelection();
  ::UpdateWindow(m_grid.m_hWnd);  // painted before the band goes over it
  m_band_active = true;
  // The band is kept in client coordinates and starts empty, so nothing is drawn until the mouse
  // moves.
  m_band_start = m_band_end = {x, y};
}

void draw_band_outline(HDC dc, const RECT& band) {
  // With this mode, drawing the same outline a second time restores the pixels, so one routine
  // both shows and erases the band.
  const int old_rop = ::SetROP2(dc, R2_NOTXORPEN);
  HPEN pen = ::CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ old_pen = ::SelectObject(dc, pen);
  ::MoveToEx(dc, band.left, band.top, nullptr);
  ::LineTo(dc, band.right, band.top);
  ::LineTo(dc, band.right, band.bottom);
  ::LineTo(dc, band.left, band.bottom);
  ::LineTo(dc, band.left, band.top);
  ::SelectObject(dc, old_pen);
  ::SetROP2(dc, old_rop);
  ::DeleteObject(pen);
}

void CReportPointerTool::DrawRubberBand(const RECT& band) {
  ::UpdateWindow(m_grid.m_hWnd);
  // Pending painting was finished just above; done later, it could wipe part of the outline, and
  // the next erasing pass would then leave marks.
  HDC dc = ::GetDC(m_grid.m_hWnd);
  if (!dc) return;
  draw_band_outline(dc, band);
  ::ReleaseDC(m_grid.m_hWnd, dc);
}

void CReportPointerTool::OnMouseMove(std::int32_t x, std::int32_t y, bool) {
  if (m_band_active) {
    const RECT old = band();
    // A band without width or height was never drawn, so it must not be erased either; the test
    // here has to match the one for drawing.
    if (old.right > old.left && old.bottom > old.top) DrawRubberBand(old);
    m_band_end = {x, y};
    const RECT now = band();
    if (now.right > now.left && now.bottom > now.top) DrawRubberBand(now);
    return;
  }
  CDrawArea* area = m_grid.GetAreaAt(x, y);
  UpdateCursor(x, y, area);
  // the cell under the mouse is outlined
  const int page = area ? m_grid.page_of(area) : -1;
  // Off the pages the point is converted as on page 0, merely to have a valid page, while hover_on
  // is still given -1.
  const Vu_point p = m_grid.page_point(std::max(0, page), {x, y});
  if (m_grid.editor().hover_on(page, p.x, p.y)) {
    ::InvalidateRect(m_grid.m_hWnd, nullptr, FALSE);
    // TME_LEAVE reports a single departure, so it is asked for again whenever the outlined cell
    // changes.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_grid.m_hWnd, 0};
    ::TrackMouseEvent(&track);
  }
}

void CReportPointerTool::UpdateCursor(std::int32_t x, std::int32_t y, CDrawArea*) {
  ::SetCursor(::LoadCursor(nullptr, m_grid.cursor_at({x, y})));
}

int CReportPointerTool::OnLButtonUp(std::int32_t x, std::int32_t y, bool) {
  CReportTrackTool& track = CReportTrackTool::instance();
  if (track.tracking_on(&m_grid)) {
    (void)track.OnLButtonUp(x, y, true);
  } else if (m_band_active) {
    // The old outline is erased before m_band_end moves, since erasing needs exactly the corners
    // it was drawn with.
    const RECT old = band();
    if (old.right > old.left && old.bottom > old.top) DrawRubberBand(old);  // erased
    m_band_end = {x, y};
    m_band_active = false;
    // every page whose cell the band meets selects its cells inside the band
    const RECT client = band();
    const POINT a = m_grid.to_grid({client.left, client.top}), b = m_grid.to_grid({client.right, client.bottom});
    const Report_page_grid& grid = m_grid.grid();
    for (const auto& page_area : m_grid.areas()) {
      const Report_page_grid::Box c = grid.cell(page_area->page);
      // A page that only touches the band's edge is passed over.
      if (c.right <= a.x || c.left >= b.x || c.bottom <= a.y || c.top >= b.y) continue;
      const Report_page_grid::Area at = grid.area(page_area->page);
      // The band is converted for each page separately, because page units start at each page's
      // own corner. The right and bottom become sizes: left 1000 and right 3500 give width 2500.
      const std::int32_t left = at.page_x(a.x), top = at.page_y(a.y);
      const rp::Rect rect{left, top, at.page_x(b.x) - left, at.page_y(b.y) - top};
      for (const int cell : m_grid.editor().cells_inside(page_area->page, rect))
        if (cell < static_cast<int>(page_area->shapes.size()))
          (void)page_area->area.SelectShape(page_area->shapes[static_cast<std::size_t>(cell)].get(),
                                            select_flag::extend);
    }
    m_grid.RelinkSelection();
  }
  m_band_active = false;
  // ReleaseCapture sends WM_CAPTURECHANGED before it returns. The band flag is already cleared, so
  // handling that message as a lost capture cannot cancel the finished gesture.
  if (::GetCapture() == m_grid.m_hWnd) ::ReleaseCapture();
  return 1;
}

void CReportPointerTool::OnMouseCaptureLost() {
  CReportTrackTool& track = CReportTrackTool::instance();
  if (track.tracking_on(&m_grid)) track.OnMouseCaptureLost();
  // A band whose capture is lost selects nothing; the repaint removes its outline.
  if (m_band_active) {
    m_band_active = false;
    ::InvalidateRect(m_grid.m_hWnd, nullptr, FALSE);
  }
}

// --- the track tool ---

CReportTrackTool& CReportTrackTool::instance() {
  static CReportTrackTool tool;
  return tool;
}

int CReportTrackTool::OnLButtonDown(std::int32_t x, std::int32_t y, bool) {
  if (!m_grid) return tool_answer::finished;
  m_at = m_grid->to_grid({x, y});
  // The page is fixed for the whole gesture: the pressed area's page or, without an area, the one
  // under the point.
  m_page = GetArea() ? m_grid->page_of(GetArea()) : m_grid->grid().page_at(m_at.x, m_at.y);
  if (m_page < 0) return tool_answer::finished;
  m_tracking = true;
  m_moved = false;
  NofifyObjectsOnBeginTracking();
  // The editor may not take the press as a drag. Tracking is then withdrawn and `finished` tells
  // the pointer tool to end the gesture.
  if (!m_grid->editor().dragging()) {
    m_tracking = false;
    return tool_answer::finished;
  }
  return 1;
}

void CReportTrackTool::NofifyObjectsOnBeginTracking() {
  Report_layout_editor& editor = m_grid->editor();
  const Report_page_grid::Area area = m_grid->grid().area(m_page);
  (void)editor.set_page(m_page);
  editor.press(area.page_x(m_at.x), area.page_y(m_at.y), false);
  m_grid->owner().changed();
}

void CReportTrackTool::OnMouseMove(std::int32_t x, std::int32_t y, bool) {
  if (!m_tracking || !m_grid) return;
  m_at = m_grid->to_grid({x, y});
  m_moved = true;
  DoMove();
}

void CReportTrackTool::DoMove() {
  // the editor moves the selected cells of every page, or sizes the pressed one
  const Report_page_grid::Area area = m_grid->grid().area(m_page);
  // Points are measured from the page pressed, even when the mouse is over another one, so the
  // distance moved does not jump at a page's edge.
  m_grid->editor().drag(area.page_x(m_at.x), area.page_y(m_at.y));
  m_grid->owner().changed();
}

int CReportTrackTool::OnLButtonUp(std::int32_t x, std::int32_t y, bool) {
  if (!m_tracking || !m_grid) return tool_answer::finished;
  m_at = m_grid->to_grid({x, y});
  NofifyObjectsOnEndTracking();
  return tool_answer::finished;
}

void CReportTrackTool::NofifyObjectsOnEndTracking() {
  // the whole gesture is one undo step
  const Report_page_grid::Area area = m_grid->grid().area(m_page);
  // Cleared before the editor and the owner are called, so a capture lost meanwhile finds no
  // gesture to end a second time.
  m_tracking = false;
  m_grid->editor().release(area.page_x(m_at.x), area.page_y(m_at.y));
  m_grid->owner().changed();
}

void CReportTrackTool::OnMouseCaptureLost() {
  if (!m_tracking || !m_grid) return;
  m_tracking = false;
  // There is no final mouse point here, so the editor is told to finish instead of being given a
  // release.
  m_grid->editor().finish();
  m_grid->owner().changed();
}
