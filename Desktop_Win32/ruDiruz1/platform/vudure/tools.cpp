/*
 * Turns mouse and key input over a drawing area into selecting, moving, sizing, arranging, linking
 * and inserting shapes. The pointer tool hit-tests a press and hands it to the tool found there,
 * which usually follows the gesture in a message loop of its own until a release, a cancel or a
 * lost capture ends it. During the gesture the tracking tools change just their own rectangles and
 * the outlines the area shows; shapes are altered or created at the end, so a cancel has nothing
 * to undo. InitContext must come before a press, because it supplies the area, the pump and the
 * pressed shape.
 */
#include "platform/vudure/tools.h"

#include <atomic>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/shape_manager.h"

namespace {

Vu_rect offset(const Vu_rect& r, std::int32_t dx, std::int32_t dy) noexcept {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

Vu_rect bounds_of(const std::vector<Vu_rect>& rects) noexcept {
  if (rects.empty()) return {};
  // Starts from the first rectangle, not from an empty one, which would pull the origin into the
  // bounds.
  Vu_rect b = rects.front();
  for (const Vu_rect& r : rects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

// Maps a coordinate from one span to another: 30 in a span from 10 of length 40 lands at 50 in a
// span from 10 of length 80. The product is taken in 64 bits so that large coordinates don't
// overflow, and a span of no length maps to the new start.
std::int32_t scale(std::int32_t v, std::int32_t from0, std::int32_t from_len, std::int32_t to0, std::int32_t to_len) {
  if (from_len == 0) return to0;
  return static_cast<std::int32_t>(to0 + (std::int64_t{v} - from0) * to_len / from_len);
}

// Applies tracked rectangles and keeps the chart's index current.
void apply(CDrawArea& area, CShape* shape, const Vu_rect& r) {
  // The shape gets its rectangle before the index is updated, so that the index is brought in line
  // with the new place.
  shape->ApplyTracking(area, r);
  if (Shape_info* info = shape->GetExtraInfo(); info && info->main_info)
    area.update_figures_quad_position(*info->main_info);
}

}  // namespace

// --- the tool ---

namespace {

// Every manipulator alive, so that a pump that goes away is forgotten by all.
// Never destroyed: tools that the shared graphics manager holds go at the
// process's exit, whatever the order of the statics' destruction.
std::mutex& manipulators_lock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::unordered_set<Mouse_manipulator*>& live_manipulators() {
  static auto* live = new std::unordered_set<Mouse_manipulator*>;
  return *live;
}

}  // namespace

Mouse_manipulator::Mouse_manipulator(int kind) : m_kind(kind) {
  std::lock_guard<std::mutex> g(manipulators_lock());
  live_manipulators().insert(this);
}

Mouse_manipulator::~Mouse_manipulator() {
  std::lock_guard<std::mutex> g(manipulators_lock());
  live_manipulators().erase(this);
}

Tool_message_pump::~Tool_message_pump() {
  std::lock_guard<std::mutex> g(manipulators_lock());
  // The lock is held for the whole walk, so no tool can leave the set meanwhile. It isn't
  // recursive: forget_pump must not create or destroy a manipulator.
  for (Mouse_manipulator* m : live_manipulators()) m->forget_pump(this);
}

CTool::CTool(std::int32_t id) : m_id(id) {}

CTool::~CTool() = default;

void CTool::Reset() {
  // A running loop is ended before the context is emptied, with the cancelled code.
  if (m_in_loop) EndMessageLoop(tool_loop::cancelled);
  m_context = SToolInitInfo{};
}

int CTool::OnLButtonDown(std::int32_t, std::int32_t, bool) { return 0; }

int CTool::OnLButtonUp(std::int32_t, std::int32_t, bool) {
  if (m_in_loop) EndMessageLoop(tool_loop::finished);
  return 0;
}

int CTool::OnRButtonUp(std::int32_t, std::int32_t, bool) { return 0; }
int CTool::OnRButtonDown(std::int32_t, std::int32_t, bool) { return 0; }
int CTool::OnLButtonDblClk(std::int32_t, std::int32_t, bool) { return 0; }
void CTool::OnMouseMove(std::int32_t, std::int32_t, bool) {}

void CTool::OnMouseCaptureLost() {
  if (m_in_loop) EndMessageLoop(tool_loop::cancelled);
}

int CTool::SetToolCursor(std::int32_t, std::int32_t) { return 0; }

bool CTool::OnKeyDown(std::uint32_t key) {
  // Escape is taken here just while a loop runs; otherwise false lets the derived tool give the
  // key its own meaning.
  if (key == vu_key::escape && m_in_loop) {
    EndMessageLoop(tool_loop::cancelled);
    return true;
  }
  return false;
}

// Runs a gesture inside the call that started it: messages are handed to the tool's own handlers
// until one of them ends the loop, and the code it ended with is returned.
int CTool::RunMessageLoop() {
  // The pump of the current context comes first, then the one kept from an earlier context. With
  // neither, the answer is cancelled and no handler runs.
  Tool_message_pump* pump = m_context.pump ? m_context.pump : m_pump;
  m_loop_code = tool_loop::cancelled;
  if (!pump) return m_loop_code;
  m_in_loop = true;
  pump->capture(true);
  Tool_message m;
  while (m_in_loop) {
    if (!pump->next(m)) {
      // A pump that has nothing more to give counts as a cancel, so a half-done gesture isn't
      // applied.
      EndMessageLoop(tool_loop::cancelled);
      break;
    }
    // Sees the message before its handler does, whatever its kind.
    OnLoopEvent(m);
    switch (m.kind) {
      case Tool_message::Kind::mouse_move:
        // a gesture resting at the area's edge asks it to scroll
        if (CDrawArea* area = GetArea()) {
          long zone = 0;
          // Scrolling comes before the move is handled, so the handler converts the point after
          // the area has scrolled.
          if (area->IsPointInScrollZone(m.x, m.y, zone)) area->OnAutoScroll(zone, 0);
        }
        // The coordinates come from the pump as they are, so the handlers are told that they are
        // physical and convert them.
        OnMouseMove(m.x, m.y, true);
        break;
      case Tool_message::Kind::lbutton_down:
        OnLButtonDown(m.x, m.y, true);
        break;
      case Tool_message::Kind::lbutton_up:
        OnLButtonUp(m.x, m.y, true);
        break;
      case Tool_message::Kind::rbutton_down:
        OnRButtonDown(m.x, m.y, true);
        break;
      case Tool_message::Kind::rbutton_up:
        OnRButtonUp(m.x, m.y, true);
        break;
      case Tool_message::Kind::lbutton_dblclk:
        OnLButtonDblClk(m.x, m.y, true);
        break;
      case Tool_message::Kind::key_down:
        OnKeyDown(m.key);
        break;
      case Tool_message::Kind::key_up:
        OnKeyUp(m.key);
        break;
      case Tool_message::Kind::capture_lost:
        OnMouseCaptureLost();
        break;
      case Tool_message::Kind::timer:
        OnTimer(m.key);
        break;
      case Tool_message::Kind::none:
        break;
    }
  }
  // Reached on both ways out of the loop, which pairs it with the capture taken before the first
  // message.
  pump->capture(false);
  return m_loop_code;
}

void CTool::InitContext(const SToolInitInfo& context) {
  m_context = context;
  // A context without a pump leaves the earlier one in place, for RunMessageLoop to fall back on.
  if (context.pump) m_pump = context.pump;
  // Conversion goes back to the base area, so a zoom area of the last gesture can't be used by
  // mistake. A caller that wants one sets it after InitContext, as RunTool does.
  m_converting_mode = 2;
  m_zoom_area = nullptr;
  // Comes last, so that a derived tool resets itself with the new context already in place.
  OnInitContext();
}

void CTool::_Convert(std::int32_t& x, std::int32_t& y) const noexcept {
  // The zoom area counts in mode 1 and when there is one; otherwise the context's area converts.
  // Without an area the numbers stay as they are.
  const CDrawArea* area = m_converting_mode == 1 && m_zoom_area ? m_zoom_area : m_context.area;
  if (!area) return;
  const Vu_point p = area->Medium2AreaLP(Vu_point{x, y});
  x = p.x;
  y = p.y;
}

Vu_point CTool::Medium2BaseArea(Vu_point device) const noexcept {
  // Uses the context's area whatever the converting mode is.
  return m_context.area ? m_context.area->Medium2AreaLP(device) : device;
}

// --- tracker ---

std::vector<Vu_point> CTracker::handle_points(const CDrawArea& area) const {
  // The handles run clockwise from the top left corner, with indexes 0 to 7. sized() and the
  // cursor table rely on this order. They are placed in device coordinates, so they keep their
  // size at any zoom.
  const Vu_rect r = area.AreaLP2Medium(m_shape->GetRect(&area, true));
  const std::int32_t cx = r.left + r.width() / 2, cy = r.top + r.height() / 2;
  return {{r.left, r.top},     {cx, r.top},    {r.right, r.top},   {r.right, cy},
          {r.right, r.bottom}, {cx, r.bottom}, {r.left, r.bottom}, {r.left, cy}};
}

int CTracker::HitTest(Vu_point logical, const CDrawArea& area) const {
  // The distance is measured in device units, like the handles. On a small shape whose handles
  // overlap, the lowest index wins.
  const Vu_point d = area.AreaLP2Medium(logical);
  const std::vector<Vu_point> handles = handle_points(area);
  for (std::size_t i = 0; i < handles.size(); ++i)
    if (std::abs(d.x - handles[i].x) <= handle_size / 2 && std::abs(d.y - handles[i].y) <= handle_size / 2)
      return handle_code(i);
  return hit_code::none;
}

void CTracker::Draw(Vu_canvas& canvas, const CDrawArea& area) const {
  for (const Vu_point& p : handle_points(area))
    canvas.fill_rect(
        {p.x - handle_size / 2, p.y - handle_size / 2, p.x + handle_size / 2 + 1, p.y + handle_size / 2 + 1}, 0x000000);
  DrawTrackerAdditionalTools(canvas, area);
}

// The corner handles 0, 2, 4 and 6 move two edges, the others one; an unknown handle moves none.
Vu_rect CTracker::sized(const Vu_rect& in, int handle, std::int32_t dx, std::int32_t dy) noexcept {
  Vu_rect r = in;
  switch (handle - hit_code::handle_first) {
    case 0:
      r.left += dx;
      r.top += dy;
      break;
    case 1:
      r.top += dy;
      break;
    case 2:
      r.right += dx;
      r.top += dy;
      break;
    case 3:
      r.right += dx;
      break;
    case 4:
      r.right += dx;
      r.bottom += dy;
      break;
    case 5:
      r.bottom += dy;
      break;
    case 6:
      r.left += dx;
      r.bottom += dy;
      break;
    case 7:
      r.left += dx;
      break;
    default:
      break;
  }
  // A drag past the opposite edge turns the rectangle over: with left 10 and right 30, handle 3
  // moved by -50 puts right at -20. The result is put back in order.
  return normalized(r);
}

// --- pointer ---

CDrawArea* CPointerTool::GetAreaAtPhysical(std::int32_t x, std::int32_t y) const {
  CDrawArea* area = GetArea();
  if (!area) return nullptr;
  const Vu_rect v = area->GetPhysicalVisibleRect();
  // The area also answers while its visible rectangle is empty, wherever the point lies.
  return contains(v, {x, y}) || v.is_empty() ? area : nullptr;
}

void CPointerTool::notify_observers__close_tooltip() {
  if (CDrawArea* area = GetArea())
    if (Tool_action_observer* o = area->get_action_observer()) o->close_tooltip();
}

int CPointerTool::OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) {
  // The test for the area comes before the conversion, because the visible rectangle is in
  // physical coordinates.
  CDrawArea* area = physical ? GetAreaAtPhysical(x, y) : GetArea();
  if (!area) return 0;
  if (physical) Convert2BaseArea(x, y);
  HitTestInfo info;
  area->HitTest(x, y, 0, hit_mode::with_trackers, info);
  const bool add = (area->last_keys() & (vu_mouse::control | vu_mouse::shift)) != 0;
  if (info.shape) {
    if (CanSelect()) {
      // With control or shift, a press on a selected shape takes it out of the selection. A press
      // on a handle doesn't, since it is meant to size the shape.
      if (add && area->IsSelected(info.shape) && !hit_code::is_handle(info.code)) {
        area->UnselectShape(info.shape);
        return 1;
      }
      // A shape already selected keeps the whole selection as it is, so that several shapes can be
      // dragged by one of them.
      if (!area->IsSelected(info.shape))
        area->SelectShape(info.shape, select_flag::activate | (add ? select_flag::extend : 0));
    }
    if (info.tool && info.tool != this) {
      // Must be set before RunTool, which copies this context for the tool; the sizing tools read
      // the handle from it.
      m_context.hit = info.code;
      return RunTool(x, y, info.tool, info.tracker, info.shape);
    }
    return 1;
  }
  if (!CanSelect()) return 0;
  // the background with nothing selected: the area's own item
  Area_shapes_selector* selector = area->get_selector();
  if (!add && !(selector && area->GetSelectionCount() == 0 && selector->select_area_item(area))) area->UnselectAll(true);
  // Without a pump no band can be followed; the press has then done its work on the selection.
  if (!(m_context.pump ? m_context.pump : m_pump)) return 1;
  // A band drag selects the shapes that lie inside it.
  m_banding = true;
  // The band is kept in the area's coordinates, as the point was converted above.
  m_band_start = {x, y};
  m_band = {x, y, x, y};
  // Returns when the gesture is over. On a release OnLButtonUp has already selected the shapes;
  // after a cancel nothing was selected, and the lines below clear the band in both cases.
  RunMessageLoop();
  m_banding = false;
  m_band = {};
  area->set_tracking_outlines({});
  return 1;
}

int CPointerTool::RunTool(std::int32_t x, std::int32_t y, CTool* tool, CTracker* tracker, CShape* shape) {
  notify_observers__close_tooltip();
  // The tool gets a copy with its own tracker and shape, so the pointer's context stays as it was.
  SToolInitInfo context = m_context;
  context.tracker = tracker;
  context.shape = shape;
  tool->InitContext(context);
  CDrawArea* zoom = ZAreaInterior({x, y});
  // Has to follow InitContext, which sets the mode back to 2.
  tool->SetConvertingMode(zoom ? 1 : 2, zoom);
  // The point is already converted, hence false. A tracking tool runs its whole gesture inside
  // this call.
  const int answer = tool->OnLButtonDown(x, y, false);
  // The tool reports that the press is dealt with to its end, so the pointer's release handling
  // follows at once.
  if (answer & tool_answer::finished) OnLButtonUp(x, y, false);
  return (answer & tool_answer::undecided) ? 2 : 1;
}

int CPointerTool::OnLButtonUp(std::int32_t x, std::int32_t y, bool physical) {
  if (m_banding) {
    if (physical) Convert2BaseArea(x, y);
    // The band may be drawn in any direction; it is put in order before edges are compared.
    m_band = normalized({m_band_start.x, m_band_start.y, x, y});
    if (CDrawArea* area = GetArea()) {
      for (CShape* s : area->shapes_in(m_band, false)) {
        const Vu_rect r = s->GetRect(area, false);
        // Touching isn't enough: a band from 0 to 100 takes a shape from 10 to 90 and leaves one
        // from 10 to 110. The extend flag below adds to what is selected already.
        if (r.left >= m_band.left && r.right <= m_band.right && r.top >= m_band.top && r.bottom <= m_band.bottom)
          area->SelectShape(s, select_flag::activate | select_flag::extend | select_flag::multi);
      }
    }
    m_banding = false;
  }
  // Ends the loop, if one runs, after the shapes have been selected.
  return CTool::OnLButtonUp(x, y, physical);
}

int CPointerTool::OnRButtonUp(std::int32_t x, std::int32_t y, bool physical) {
  // a right click that did nothing else is handed back to the window
  if (in_message_loop() && !m_banding) EndMessageLoop(tool_loop::handed_over);
  return CTool::OnRButtonUp(x, y, physical);
}

void CPointerTool::OnMouseMove(std::int32_t x, std::int32_t y, bool physical) {
  if (!m_banding) return;
  if (physical) Convert2BaseArea(x, y);
  m_band = normalized({m_band_start.x, m_band_start.y, x, y});
  if (CDrawArea* area = GetArea()) area->set_tracking_outlines({m_band});
}

int CPointerTool::OnLButtonDblClk(std::int32_t x, std::int32_t y, bool physical) {
  CDrawArea* area = physical ? GetAreaAtPhysical(x, y) : GetArea();
  if (!area) return 0;
  if (physical) Convert2BaseArea(x, y);
  HitTestInfo info;
  if (area->HitTest(x, y, 0, hit_mode::shapes_only, info) == hit_code::none || !info.shape) return 0;
  // The shape is asked first; an answer other than 0 means it dealt with the click, and the area
  // isn't notified.
  if (info.shape->OnEvent(shape_event::double_clicked, 0, 0) != 0) return 1;
  area->notify(area_event::shape_double_clicked, reinterpret_cast<std::intptr_t>(info.shape));
  return 1;
}

int CPointerTool::SetToolCursor(std::int32_t x, std::int32_t y) {
  CDrawArea* area = GetArea();
  if (!area) return 0;
  // Takes the point as physical, with no flag to say otherwise.
  Convert2BaseArea(x, y);
  HitTestInfo info;
  const int code = area->HitTest(x, y, 0, hit_mode::with_trackers, info);
  if (hit_code::is_handle(code)) {
    // Indexed like the handles, clockwise from the top left; opposite handles share a cursor, so
    // entries 0 and 4 are equal, as are 1 and 5.
    static constexpr int cursors[8] = {32642, 32645, 32643, 32644, 32642, 32645, 32643, 32644};
    return cursors[code - hit_code::handle_first];
  }
  return info.tool ? info.tool->SetToolCursor(x, y) : 0;
}

bool CPointerTool::OnKeyDown(std::uint32_t key) {
  // The base goes first, so that escape during a gesture cancels it and leaves the selection
  // alone. A second escape, outside a loop, reaches the code that clears the selection.
  if (CTool::OnKeyDown(key)) return true;
  CDrawArea* area = GetArea();
  if (!area) return false;
  if (key == vu_key::escape) {
    area->UnselectAll(true);
    return true;
  }
  // with a selector the selection is its business, shapes or not
  if (key == vu_key::del && area->get_selector()) return false;
  if (key != vu_key::del || area->GetSelectionCount() == 0) return false;
  std::vector<CShape*> doomed;
  // The selection is copied before a shape is removed, as removing may change the list being
  // indexed.
  for (std::size_t i = 0; i < area->GetSelectionCount(); ++i) doomed.push_back(area->GetSelectedAt(i));
  bool any = false;
  for (CShape* s : doomed) {
    // DeleteDocument is called just for shapes the user may delete; one for which either answers
    // no stays in the drawing.
    if (!s->CanUserDelete() || !s->DeleteDocument()) continue;
    any = true;
    if (CShapeManager* m = s->GetShapeManager()) m->RemoveShape(s, false);
  }
  // The key counts as used when at least one shape went.
  return any;
}

// --- tracking ---

void CTrackTool::OnInitContext() {
  m_tracking = false;
  m_moved = false;
  m_shapes.clear();
  m_original.clear();
  m_current.clear();
}

void CTrackTool::InitPrimitives() {
  m_shapes.clear();
  CDrawArea* area = GetArea();
  if (!area) return;
  CShape* pressed = m_context.shape;
  // A press on a shape outside the selection tracks that shape alone; otherwise the selection is
  // tracked together, or the pressed shape when nothing is selected.
  if (pressed && !area->IsSelected(pressed)) {
    m_shapes.push_back(pressed);
  } else {
    for (std::size_t i = 0; i < area->GetSelectionCount(); ++i) m_shapes.push_back(area->GetSelectedAt(i));
    if (m_shapes.empty() && pressed) m_shapes.push_back(pressed);
  }
  m_original.clear();
  for (CShape* s : m_shapes) m_original.push_back(s->GetRect(area, true));
  // The three lists run in parallel: entry i of m_original and m_current belongs to m_shapes[i],
  // and the code that moves shapes relies on it.
  m_current = m_original;
}

bool CTrackTool::OnBeginTracking(std::int32_t, std::int32_t) {
  InitPrimitives();
  return !m_shapes.empty();
}

// Holds the gesture from press to end: by the time it returns, the shapes have been changed or the
// gesture was cancelled.
int CTrackTool::OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) {
  if (physical) _Convert(x, y);
  m_start = m_last = {x, y};
  m_moved = false;
  if (!GetArea() || !OnBeginTracking(x, y)) return 0;
  NofifyObjectsOnBeginTracking();
  // Must be set before the loop starts, because the move and release handlers check it first.
  m_tracking = true;
  StartTracking();
  if (m_tracking) {
    // The loop ended without a release (cancelled): nothing changes.
    m_tracking = false;
    m_current = m_original;
  }
  // The outlines are taken away after a release and after a cancel alike.
  if (CDrawArea* area = GetArea()) area->set_tracking_outlines({});
  return tool_answer::finished;
}

int CTrackTool::StartTracking() { return RunMessageLoop(); }

void CTrackTool::OnMouseMove(std::int32_t x, std::int32_t y, bool physical) {
  if (!m_tracking) return;
  if (physical) _Convert(x, y);
  // The distance is taken from the start point and not from the last one, so rounding and
  // corrections don't add up over many moves.
  std::int32_t dx = x - m_start.x, dy = y - m_start.y;
  CorrectTrackDistance(dx, dy);
  CorrectSnaping(dx, dy);
  MoveOnDistance(dx, dy);
  // Stays true once there was a move, even when the mouse comes back to its start; DoMove then
  // compares the rectangles themselves.
  m_moved = m_moved || dx != 0 || dy != 0;
  m_last = {x, y};
  if (CDrawArea* area = GetArea()) area->set_tracking_outlines(m_current);
}

int CTrackTool::OnLButtonUp(std::int32_t x, std::int32_t y, bool physical) {
  if (!m_tracking) return CTool::OnLButtonUp(x, y, physical);
  // Handles the release point as a last move, so the result is right even when no move message
  // came for that point.
  OnMouseMove(x, y, physical);
  // Cleared before the loop ends: OnLButtonDown takes a flag still set as a sign that there was no
  // release.
  m_tracking = false;
  OnEndTracking();
  EndMessageLoop(tool_loop::finished);
  return tool_answer::finished;
}

void CTrackTool::OnMouseCaptureLost() {
  // Puts the starting rectangles back before the loop ends as cancelled.
  m_current = m_original;
  CTool::OnMouseCaptureLost();
}

bool CTrackTool::OnKeyDown(std::uint32_t key) {
  if (key == vu_key::escape && m_tracking) m_current = m_original;
  return CTool::OnKeyDown(key);
}

void CTrackTool::OnEndTracking() {
  DoMove();
  NofifyObjectsOnEndTracking();
}

void CTrackTool::DoMove() {
  CDrawArea* area = GetArea();
  if (!area || !m_moved) return;
  std::vector<CShape*> changed;
  for (std::size_t i = 0; i < m_shapes.size(); ++i) {
    // Skips shapes that ended where they began, such as those the mover holds fixed, so they
    // aren't reported as changed.
    if (m_current[i] == m_original[i]) continue;
    apply(*area, m_shapes[i], m_current[i]);
    changed.push_back(m_shapes[i]);
  }
  if (changed.empty()) return;
  // Called once with the whole list, when the last shape has its new rectangle, so the manager
  // doesn't see a half-moved group.
  if (CShapeManager* m = area->GetShapeManager()) m->on_shapes_tracked(*area, changed);
  area->SetLinks();
}

void CTrackTool::NofifyObjectsOnBeginTracking() {
  CDrawArea* area = GetArea();
  // Needs an area: the caller, OnLButtonDown, has checked that there is one. The shapes are told
  // before the observer.
  for (CShape* s : m_shapes) s->OnBeginTracking(*area);
  if (Tool_action_observer* o = area->get_action_observer()) o->on_begin_tracking(m_start.x, m_start.y, area);
}

void CTrackTool::NofifyObjectsOnEndTracking() {
  if (CDrawArea* area = GetArea())
    if (Tool_action_observer* o = area->get_action_observer()) o->on_end_tracking();
}

void CMoverTool::MoveOnDistance(std::int32_t dx, std::int32_t dy) {
  for (std::size_t i = 0; i < m_shapes.size(); ++i) {
    // Fixed shapes keep their original rectangle and their place in the list, so the indexes still
    // match.
    const bool fixed = keep_fixed_shapes && (m_shapes[i]->GetShapeFlags() & shape_flag::not_movable);
    m_current[i] = fixed ? m_original[i] : offset(m_original[i], dx, dy);
  }
  CDrawArea* area = GetArea();
  Tool_action_observer* observer = area ? area->get_action_observer() : nullptr;
  if (!observer) return;
  // an outline that lay within its row stays within it. The observer answers
  // rows in its table, below the table's header; the drawing's rows begin at
  // 0, and those shown end with the table's data window.
  CShapeManager* manager = area->GetShapeManager();
  const std::int32_t header = observer->get_header_height(manager);
  const std::int32_t window = observer->get_data_window_pos_range(manager);
  for (std::size_t i = 0; i < m_shapes.size(); ++i) {
    std::int32_t top = 0, bottom = 0;
    // A shape for which the observer has no row moves freely.
    if (!observer->get_row_top_bottom(m_shapes[i], top, bottom)) continue;
    top -= header;
    bottom -= header;
    if (window > 0) bottom = std::min(bottom, window);  // a row partly below them: its shown part
    const Vu_rect& o = m_original[i];
    Vu_rect& r = m_current[i];
    const std::int32_t low = std::min(o.top, o.bottom), high = std::max(o.top, o.bottom);
    // A shape that wasn't wholly inside its row at the start isn't held to it. This also keeps the
    // limits of the clamp below in order, as it leaves bottom - (high - low) at or above top.
    if (low < top || high > bottom) continue;
    const std::int32_t moved = std::min(r.top, r.bottom);
    // With a row from 40 to 80 and a shape from 50 to 70 moved by 30, the new top of 80 is pulled
    // back to 60. Both edges shift by the same amount, so the height is kept.
    const std::int32_t fit = std::clamp(moved, top, bottom - (high - low));
    r.top += fit - moved;
    r.bottom += fit - moved;
  }
}

bool CSizerTool::OnBeginTracking(std::int32_t, std::int32_t) {
  m_shapes.clear();
  CDrawArea* area = GetArea();
  if (!area || !m_context.shape) return false;
  // Takes the pressed shape alone, whatever else is selected.
  m_shapes.push_back(m_context.shape);
  m_original = {m_context.shape->GetRect(area, true)};
  m_current = m_original;
  return true;
}

void CSizerTool::MoveOnDistance(std::int32_t dx, std::int32_t dy) {
  // Without a handle in the context, the drag acts on the bottom right corner, index 4.
  const int handle = hit_code::is_handle(m_context.hit) ? m_context.hit : hit_code::handle_first + 4;
  if (!m_original.empty()) m_current[0] = CTracker::sized(m_original[0], handle, dx, dy);
}

bool CMultiSelSizerTool::OnBeginTracking(std::int32_t, std::int32_t) {
  InitPrimitives();
  // Needs the rectangles that InitPrimitives has just taken. The bounds then stay fixed for the
  // gesture, so each move scales from the same start.
  m_bounds = bounds_of(m_original);
  return !m_shapes.empty();
}

void CMultiSelSizerTool::MoveOnDistance(std::int32_t dx, std::int32_t dy) {
  const int handle = hit_code::is_handle(m_context.hit) ? m_context.hit : hit_code::handle_first + 4;
  const Vu_rect b = m_bounds;
  const Vu_rect n = CTracker::sized(b, handle, dx, dy);
  for (std::size_t i = 0; i < m_shapes.size(); ++i) {
    // Edges are mapped from the old bounds to the new ones: when bounds from 0 to 100 grow to 200,
    // a shape from 20 to 40 becomes 40 to 80.
    const Vu_rect& r = m_original[i];
    m_current[i] = {
        scale(r.left, b.left, b.width(), n.left, n.width()), scale(r.top, b.top, b.height(), n.top, n.height()),
        scale(r.right, b.left, b.width(), n.left, n.width()), scale(r.bottom, b.top, b.height(), n.top, n.height())};
  }
}

void CMultiSelLargerTool::MoveOnDistance(std::int32_t dx, std::int32_t dy) {
  const int handle = hit_code::is_handle(m_context.hit) ? m_context.hit : hit_code::handle_first + 4;
  const Vu_rect n = CTracker::sized(m_bounds, handle, dx, dy);
  // Half of the growth goes to each side: bounds that widen from 100 to 120 give 10. The shapes
  // are thus changed by the same amount, not in proportion to their size.
  const std::int32_t gx = (n.width() - m_bounds.width()) / 2, gy = (n.height() - m_bounds.height()) / 2;
  for (std::size_t i = 0; i < m_shapes.size(); ++i) {
    Vu_rect r = m_original[i];
    inflate(r, gx, gy);
    // Shrinking by more than a shape's own size would turn it over, so the edges are put in order
    // again.
    m_current[i] = normalized(r);
  }
}

// --- arranger ---

Vu_rect CFigureArranger::arranged(const Vu_rect& s, const Vu_rect& ref, std::uint32_t mode) noexcept {
  switch (mode) {
    case arrange_mode::left:
      return offset(s, ref.left - s.left, 0);
    case arrange_mode::right:
      return offset(s, ref.right - s.right, 0);
    case arrange_mode::center:
      // The middles are brought together: a shape from 10 to 30 against one from 50 to 90 moves by
      // 70 - 20 and ends at 60 to 80.
      return offset(s, (ref.left + ref.right) / 2 - (s.left + s.right) / 2, 0);
    case arrange_mode::top:
      return offset(s, 0, ref.top - s.top);
    case arrange_mode::bottom:
      return offset(s, 0, ref.bottom - s.bottom);
    case arrange_mode::same_width:
      // The left edge stays and the right one moves; same_height likewise keeps the top.
      return {s.left, s.top, s.left + ref.width(), s.bottom};
    case arrange_mode::same_height:
      return {s.left, s.top, s.right, s.top + ref.height()};
    default:
      return s;
  }
}

int CFigureArranger::OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) {
  CDrawArea* area = GetArea();
  if (!area) return 0;
  if (physical) _Convert(x, y);
  HitTestInfo info;
  if (area->HitTest(x, y, 0, hit_mode::shapes_only, info) == hit_code::none || !info.shape) return 0;
  // The pressed shape is the reference: it needn't be selected, and it isn't changed itself.
  const Vu_rect ref = info.shape->GetRect(area, true);
  std::vector<CShape*> selected;
  // A copy, so that applying rectangles can't disturb the walk over the selection.
  for (std::size_t i = 0; i < area->GetSelectionCount(); ++i) selected.push_back(area->GetSelectedAt(i));
  std::vector<CShape*> changed;
  for (CShape* s : selected) {
    if (s == info.shape) continue;
    const Vu_rect r = s->GetRect(area, true);
    const Vu_rect n = arranged(r, ref, m_mode);
    if (n == r) continue;
    apply(*area, s, n);
    changed.push_back(s);
  }
  if (!changed.empty()) {
    if (CShapeManager* m = area->GetShapeManager()) m->on_shapes_tracked(*area, changed);
    area->SetLinks();
  }
  // The press is finished whether or not a shape had to move.
  return tool_answer::finished;
}

// --- link ---

namespace {
// Atomic, so that the locator can be set on one thread while another asks for it. Just the pointer
// is held: whoever sets it must keep the object alive, or set null first.
std::atomic<Link_view_locator*> g_view_locator{nullptr};
}

void set_link_view_locator(Link_view_locator* locator) noexcept { g_view_locator.store(locator); }
Link_view_locator* link_view_locator() noexcept { return g_view_locator.load(); }

void CLinkTool::SetTemplateStrings(std::string create, std::string start, std::string end) {
  m_create = std::move(create);
  m_start_action = std::move(start);
  m_end_action = std::move(end);
}

std::string CLinkTool::GetTemplateString() const { return m_create; }

std::vector<Vu_point> CLinkTool::link_line(Vu_point from, Vu_point to) const {
  // Mode 1 goes across first and then up or down: from (10, 10) to (50, 40) it turns at (50, 10).
  if (m_line_mode == 1) return {from, {to.x, from.y}, to};
  return {from, to};
}

bool CLinkTool::OnBeginTracking(std::int32_t x, std::int32_t y) {
  // With no shapes listed, the base class has none to notify or outline when the gesture begins.
  m_shapes.clear();
  m_target = nullptr;
  m_created = nullptr;
  m_current = {x, y};
  // The shape given by the context comes first, then the one under the point. Without either, the
  // gesture doesn't start, so later handlers can rely on a start shape.
  m_start_shape = m_context.shape;
  if (!m_start_shape && GetArea()) {
    HitTestInfo info;
    GetArea()->HitTest(x, y, 0, hit_mode::shapes_only, info);
    m_start_shape = info.shape;
  }
  return m_start_shape != nullptr;
}

void CLinkTool::OnMouseMove(std::int32_t x, std::int32_t y, bool physical) {
  if (!m_tracking) return;
  if (physical) _Convert(x, y);
  m_current = {x, y};
  m_moved = true;
  m_target = GetLinkTarget(x, y);
  const Vu_point from = m_start_shape->GetLinkPoint(false);
  // Over a possible target the line jumps to that shape's link point; elsewhere it follows the
  // mouse.
  const Vu_point to = m_target ? m_target->GetLinkPoint(true) : m_current;
  if (CDrawArea* area = GetArea()) area->set_tracking_line(link_line(from, to));
}

// A link gesture moves no rectangles; this class's OnMouseMove draws the line instead.
void CLinkTool::MoveOnDistance(std::int32_t, std::int32_t) {}

CShape* CLinkTool::GetLinkTarget(std::int32_t x, std::int32_t y) {
  CDrawArea* area = GetArea();
  if (!area) return nullptr;
  for (CShape* s : area->shapes_in({x, y, x, y}, true)) {
    // A link can't end at its own start shape or at another link.
    if (s == m_start_shape || dynamic_cast<CLinkShape*>(s)) continue;
    if (s->CanBeDrawn(*area) && s->HitTest({x, y}, *area) != hit_code::none) return s;
  }
  return nullptr;
}

CShape* CLinkTool::EndLinkAction(CShape* start, CShape* target) {
  CShapeManager* manager = start->GetShapeManager();
  if (!manager) return nullptr;
  CShape* link = CreateRegisteredDrawObject(draw_object::link, manager);
  if (!link) return nullptr;
  link->SetTemplateKey(m_link_key);
  Link_shape_ends ends{start, target, 0};
  // `ends` is gone when this method returns, so the new shape must take its values during the
  // event.
  link->OnEvent(link_event::ends, reinterpret_cast<std::intptr_t>(&ends), 0);
  // Added after its ends are known, on the higher of the two layer numbers: 2 and 5 give 5.
  manager->AddOwnedShape(link, std::max(start->GetLayer(), target->GetLayer()));
  return link;
}

void CLinkTool::OnEndTracking() {
  CDrawArea* area = GetArea();
  if (area) area->set_tracking_line({});
  // A release over no target makes no link, but the observer is still told below that tracking
  // ended.
  if (m_target && m_target != m_start_shape) {
    m_created = EndLinkAction(m_start_shape, m_target);
    // Both shapes hear of the action even when no link shape could be made; m_created is then
    // null.
    m_start_shape->on_end_link_action(*this, m_target, false);
    m_target->on_end_link_action(*this, m_start_shape, true);
    if (m_created && area) area->add_shape_to_quad(m_created);
  }
  NofifyObjectsOnEndTracking();
}

// --- insertion ---

CEntityShapeManager* CInsertFigureTool::GetEntityShapeManager() const {
  // Null for a manager of another kind, which makes OnBeginTracking refuse the gesture.
  return GetArea() ? dynamic_cast<CEntityShapeManager*>(GetArea()->GetShapeManager()) : nullptr;
}

bool CInsertFigureTool::OnBeginTracking(std::int32_t x, std::int32_t y) {
  m_created.clear();
  m_shapes.clear();
  m_band = {x, y, x, y};
  // No shape exists yet, so the band itself is the one rectangle tracked and outlined.
  m_original = {m_band};
  m_current = m_original;
  return GetEntityShapeManager() != nullptr;
}

void CInsertFigureTool::MoveOnDistance(std::int32_t dx, std::int32_t dy) {
  m_band = normalized({m_start.x, m_start.y, m_start.x + dx, m_start.y + dy});
  m_current = {m_band};
}

void CInsertFigureTool::OnEndTracking() {
  CDrawArea* area = GetArea();
  if (!area) return;
  area->set_tracking_outlines({});
  Vu_rect r = m_band;
  const std::int32_t small = area->pixels_to_logical(3);
  // Both sides must be under 3 pixels for a click, which gives the default size from the press
  // point. A long flat drag keeps its rectangle.
  if (r.width() < small && r.height() < small)
    r = {m_start.x, m_start.y, m_start.x + default_size.x, m_start.y + default_size.y};
  m_created = CreateShapes(r);
  // the new shapes' items are the manager's own until their shapes are in
  // the chart: a scan of the chart's rows meanwhile makes them no second shape
  CEntityShapeManager* manager = GetEntityShapeManager();
  bool noted = false;
  if (manager)
    for (CShape* s : m_created)
      if (kernel::qItem* item = s->GetQItem()) {
        manager->note_directly_managed_object(*item, s);
        noted = true;
      }
  // The mode is on while the insert expression is evaluated and until the new shapes are indexed
  // and selected; the notes and the mode are taken back together afterwards.
  if (noted) manager->SetMode(shape_manager_mode::directly_managed, true);
  if (!m_insert.empty())
    if (Draw_area_evaluator* e = area->GetEvaluator()) {
      // The expression is evaluated for its effect, and its result is dropped.
      variant ignored;
      e->evaluate(m_insert, ignored);
    }
  for (CShape* s : m_created) {
    area->add_shape_to_quad(s);
    area->SelectShape(s, select_flag::activate | select_flag::extend);
  }
  if (noted) {
    manager->clear_all_directly_managed_objects_notes();
    manager->SetMode(shape_manager_mode::directly_managed, false);
  }
  if (manager) manager->post_insert_figures_action();
  NofifyObjectsOnEndTracking();
}

void CDelayedInsertTool::OnEndTracking() {
  CDrawArea* area = GetArea();
  if (!area) return;
  area->set_tracking_outlines({});
  m_first = m_start;
  m_second = m_last;
  const std::int32_t small = area->pixels_to_logical(3);
  // A range counts when it reaches 3 pixels in one direction at least; a plain click inserts
  // nothing, yet the observer is still told of the end.
  if (std::abs(m_second.x - m_first.x) >= small || std::abs(m_second.y - m_first.y) >= small) insert_range();
  NofifyObjectsOnEndTracking();
}

std::vector<CShape*> CInsertFigureTool::CreateShapes(const Vu_rect& logical) {
  CEntityShapeManager* manager = GetEntityShapeManager();
  if (!manager) return {};
  CShape* s = CreateRegisteredDrawObject(m_number, manager);
  if (!s) return {};
  // A template other than 0 takes the place of the key.
  s->SetTemplateKey(m_template ? static_cast<std::uint32_t>(m_template) : m_key);
  s->SetRect(logical);
  // Added last, when the shape already has its key and rectangle. If there is no manager or no
  // shape could be made, an empty list is returned, which OnEndTracking passes through without
  // effect.
  manager->AddOwnedShape(s, manager->BottomLayerId());
  return {s};
}
