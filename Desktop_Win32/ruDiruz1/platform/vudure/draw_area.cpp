/*
 * Maps a logical drawing onto a device rectangle and finds, selects, paints and steers the shapes
 * of one shape manager through that mapping. Painting, hit tests on shapes and the default
 * select-all gather shapes through collect, which asks the quad index when there is one and builds
 * missing shapes on the way. Changes only widen an invalid rectangle, which take_invalid_rect must
 * fetch before Draw clears it. Input goes to the tool of a running press, or else to one chosen
 * anew for each event. A list guarded by a mutex holds the areas of the process.
 */
#include "platform/vudure/draw_area.h"

#include <algorithm>
#include <mutex>

#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/shape_manager.h"
#include "platform/vudure/tools.h"

namespace {

// Rounds towards minus infinity, where C++ division rounds towards zero: -7 / 2 gives -3 with a
// remainder, so the result is -4. Without this, coordinates on both sides of the origin would
// share pixel 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::int32_t clamp32(std::int64_t v) noexcept {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A shape lies in a rectangle when it starts before the rectangle's far edges
// and ends at or after its near ones (a line-thin shape counts).
bool lies_in(const Vu_rect& shape, const Vu_rect& r) noexcept {
  return shape.left < r.right && shape.right >= r.left && shape.top < r.bottom && shape.bottom >= r.top;
}

Vu_rect unite(const Vu_rect& a, const Vu_rect& b) noexcept {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

namespace {
// The mutex and the list are function statics, built on first use, so an area constructed during
// static initialisation finds them ready.
std::mutex& draw_area_mutex() noexcept {
  static std::mutex m;
  return m;
}
std::vector<CDrawArea*>& draw_area_list() noexcept {
  static std::vector<CDrawArea*> areas;
  return areas;
}
}  // namespace

// Returns a copy, so callers walk it without holding the lock. It can contain nulls, the slots of
// destroyed areas.
std::vector<CDrawArea*> all_draw_areas() {
  const std::lock_guard<std::mutex> lock(draw_area_mutex());
  return draw_area_list();
}

CDrawArea* GetFocusedArea() {
  for (CDrawArea* area : all_draw_areas())
    if (area && area->IsFocused()) return area;
  return nullptr;
}

CDrawArea::CDrawArea(CGraphicsManager* graphics)
    : m_graphics(graphics ? graphics : &Graph_resources::get_instance().GetGraphicsManager()),
      m_alive(std::make_shared<CDrawArea*>(this)) {
  const std::lock_guard<std::mutex> lock(draw_area_mutex());
  std::vector<CDrawArea*>& areas = draw_area_list();
  // A slot freed by a destroyed area is used again, so the list does not grow as areas come and go
  // and the other areas keep their positions.
  if (auto free = std::find(areas.begin(), areas.end(), nullptr); free != areas.end())
    *free = this;
  else
    areas.push_back(this);
}

CDrawArea::~CDrawArea() {
  {
    const std::lock_guard<std::mutex> lock(draw_area_mutex());
    std::vector<CDrawArea*>& areas = draw_area_list();
    // The slot is set to null rather than erased, which keeps the positions of the other areas.
    // The shared m_alive pointer is cleared last, so whoever holds it can tell that the area is
    // gone.
    std::replace(areas.begin(), areas.end(), this, static_cast<CDrawArea*>(nullptr));
  }
  m_collection.reset();
  if (m_manager) m_manager->RemoveArea(this);
  m_manager = nullptr;
  m_trackers.clear();
  m_selection.clear();
  *m_alive = nullptr;
}

// The selection and the trackers point to shapes of the old manager, so both are emptied before
// the new one is attached. No selection event is sent for this.
void CDrawArea::SetShapeManager(CShapeManager* manager) {
  if (manager == m_manager) return;
  if (m_manager) m_manager->RemoveArea(this);
  m_selection.clear();
  m_trackers.clear();
  m_manager = manager;
  if (m_manager) m_manager->AddArea(this);
}

// --- geometry ---

void CDrawArea::SetPhysicalRect(const Vu_rect& r) noexcept {
  m_phys = r;
  m_phys_visible = r;
}

void CDrawArea::SetDensity(std::int32_t pixels_per_inch, std::int32_t logical_per_inch) noexcept {
  m_dpi = pixels_per_inch > 0 ? pixels_per_inch : 96;
  m_upi = logical_per_inch > 0 ? logical_per_inch : 2540;
}

// Scales by zoom * dpi / (10000 * upi) in 64 bits, then clamps to 32. At zoom 10000 with the
// fallback densities 96 and 2540, a logical offset of 100 is 3.78 pixels and gives 3, while -100
// gives -4.
Vu_point CDrawArea::AreaLP2Medium(Vu_point p) const noexcept {
  const std::int64_t num = std::int64_t{m_zoom} * m_dpi;
  const std::int64_t den = std::int64_t{10000} * m_upi;
  return {clamp32(m_phys.left + floor_div((std::int64_t{p.x} - m_top_left.x) * num, den)),
          clamp32(m_phys.top + floor_div((std::int64_t{p.y} - m_top_left.y) * num, den))};
}

Vu_rect CDrawArea::AreaLP2Medium(const Vu_rect& r) const noexcept {
  const Vu_point a = AreaLP2Medium(Vu_point{r.left, r.top});
  const Vu_point b = AreaLP2Medium(Vu_point{r.right, r.bottom});
  return normalized({a.x, a.y, b.x, b.y});
}

// The inverse scale, also rounded down, so a round trip is not exact: at zoom 10000, 96 and 2540,
// offset 100 becomes pixel 3, which comes back as 79. The zoom is part of the divisor and must not
// be zero.
Vu_point CDrawArea::Medium2AreaLP(Vu_point p) const noexcept {
  const std::int64_t num = std::int64_t{m_zoom} * m_dpi;
  const std::int64_t den = std::int64_t{10000} * m_upi;
  return {clamp32(m_top_left.x + floor_div((std::int64_t{p.x} - m_phys.left) * den, num)),
          clamp32(m_top_left.y + floor_div((std::int64_t{p.y} - m_phys.top) * den, num))};
}

Vu_rect CDrawArea::Medium2AreaLP(const Vu_rect& r) const noexcept {
  const Vu_point a = Medium2AreaLP(Vu_point{r.left, r.top});
  const Vu_point b = Medium2AreaLP(Vu_point{r.right, r.bottom});
  return normalized({a.x, a.y, b.x, b.y});
}

// Converts a length, not a position, so no origin is involved and half the divisor is added to
// round to the nearest. At zoom 10000, 96 and 2540, 2 pixels are 52.9 units and give 53.
std::int32_t CDrawArea::pixels_to_logical(std::int32_t pixels) const noexcept {
  const std::int64_t num = std::int64_t{m_zoom} * m_dpi;
  const std::int64_t den = std::int64_t{10000} * m_upi;
  return clamp32((std::int64_t{pixels} * den + num / 2) / num);
}

std::int32_t CDrawArea::logical_to_pixels(std::int32_t logical) const noexcept {
  const std::int64_t num = std::int64_t{m_zoom} * m_dpi;
  const std::int64_t den = std::int64_t{10000} * m_upi;
  return clamp32((std::int64_t{logical} * num + den / 2) / den);
}

Vu_rect CDrawArea::GetVisibleLogRect() const noexcept { return Medium2AreaLP(m_phys_visible); }

// --- shapes near a place ---

std::vector<CShape*> CDrawArea::collect(const Vu_rect& logical) {
  std::vector<CShape*> out;
  if (!m_manager) return out;
  // The index answers in its own quad coordinates, so the rectangle is converted for the query and
  // each shape found is tested again in logical units. An element without a shape gets one here,
  // which means a mere search can add shapes to the manager.
  if (m_quad && m_converter) {
    Vu_rect q;
    m_converter->chart_rect_to_quad(q, logical);
    m_found.clear();
    m_quad->collect_reaching(q, m_found);
    for (Quad_element_info* e : m_found) {
      CShape* s = e->info.shape ? e->info.shape : add_shape(*e);
      if (s && s->GetShapeManager() == m_manager && lies_in(s->GetRect(this, false), logical)) out.push_back(s);
    }
    // Free shapes are tested one by one beside the index query.
    for (CShape* s : m_manager->free_shapes())
      if (lies_in(s->GetRect(this, false), logical)) out.push_back(s);
  } else {
    for (CShape* s = m_manager->get_first(); s; s = m_manager->get_next(s))
      if (lies_in(s->GetRect(this, false), logical)) out.push_back(s);
  }
  // The order is back to front, as draw_shapes paints in it. unique removes only neighbouring
  // repeats, so it has to follow the sort.
  std::sort(out.begin(), out.end(), Shape_order{});
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<CShape*> CDrawArea::shapes_in(const Vu_rect& logical, bool front_first) {
  std::vector<CShape*> s = collect(logical);
  if (front_first) std::reverse(s.begin(), s.end());
  return s;
}

// --- hit test and selection ---

int CDrawArea::HitTest(std::int32_t x, std::int32_t y, std::uint32_t, int mode, HitTestInfo& info) {
  info = HitTestInfo{};
  const Vu_point p{x, y};
  if (mode & hit_mode::with_trackers) {
    for (auto it = m_trackers.rbegin(); it != m_trackers.rend(); ++it) {
      const int code = (*it)->HitTest(p, *this);
      if (code == hit_code::none) continue;
      CShape* s = (*it)->shape();
      info.shape = s;
      info.tracker = it->get();
      info.code = code;
      const std::int32_t id = s->GetToolForHit(code);
      info.tool = id ? m_graphics->GetTool(id) : nullptr;
      return code;
    }
  }
  // The two pixels widen only the search for candidates; each shape's own HitTest decides whether
  // it was hit.
  const std::int32_t tolerance = pixels_to_logical(2);
  const std::vector<CShape*> near = shapes_in({x - tolerance, y - tolerance, x + tolerance, y + tolerance}, true);
  for (CShape* s : near) {
    if (!s->CanBeDrawn(*this)) continue;
    const int code = s->HitTest(p, *this);
    if (code == hit_code::none) continue;
    info.shape = s;
    info.code = code;
    info.tracker = GetTracker(s);
    const std::int32_t id = s->GetToolForHit(code);
    info.tool = id ? m_graphics->GetTool(id) : nullptr;
    info.tip = s->GetTip(*this, p);
    return code;
  }
  return hit_code::none;
}

// pos is the caller's cursor: start at 0 and call until null. Changing the selection in between
// shifts the entries under it.
CShape* CDrawArea::GetNextSelected(int& pos) const noexcept {
  if (pos < 0 || static_cast<std::size_t>(pos) >= m_selection.size()) return nullptr;
  return m_selection[static_cast<std::size_t>(pos++)];
}

bool CDrawArea::IsSelected(const CShape* shape) const noexcept {
  return std::find(m_selection.begin(), m_selection.end(), shape) != m_selection.end();
}

CTracker* CDrawArea::GetTracker(const CShape* shape) const noexcept {
  for (const auto& t : m_trackers)
    if (t->shape() == shape) return t.get();
  return nullptr;
}

void CDrawArea::add_tracker(CShape* shape) {
  if (GetTracker(shape)) return;
  m_trackers.push_back(m_graphics->create_tracker(shape->GetTrackerId(), shape));
}

void CDrawArea::remove_tracker(CShape* shape) {
  std::erase_if(m_trackers, [&](const std::unique_ptr<CTracker>& t) { return t->shape() == shape; });
}

// The rectangle grows by the handle size because tracker handles may stick out past the shape, and
// their traces would otherwise stay on the screen.
void CDrawArea::invalidate_shape(const CShape* shape) {
  Vu_rect r = shape->GetDrawRect(*this);
  inflate(r, CTracker::handle_size, CTracker::handle_size);
  UpdateArea(false, 0, &r);
}

bool CDrawArea::SelectShape(CShape* shape, std::uint32_t flags) {
  if (!shape || !m_manager || shape->GetShapeManager() != m_manager || !shape->CanBeSelected(*this)) return false;
  // The selector can veto the selection, and it is asked before anything changes.
  if (m_selector && !m_selector->select_shape(this, shape, flags)) return false;
  if (!(flags & select_flag::extend)) {
    // Walks a copy because the loop erases from m_selection. The shape itself is skipped, so if
    // already selected it keeps its place and its tracker.
    for (CShape* s : std::vector<CShape*>(m_selection)) {
      if (s == shape) continue;
      invalidate_shape(s);
      remove_tracker(s);
      std::erase(m_selection, s);
    }
  }
  if (!IsSelected(shape)) {
    m_selection.push_back(shape);
    add_tracker(shape);
  }
  invalidate_shape(shape);
  // Sent even when the shape was selected already and nothing changed.
  notify(area_event::selection_changed, 0);
  return true;
}

bool CDrawArea::UnselectShape(CShape* shape) {
  if (!IsSelected(shape)) return false;
  if (m_selector) m_selector->unselect_shape(this, shape);
  invalidate_shape(shape);
  remove_tracker(shape);
  std::erase(m_selection, shape);
  notify(area_event::selection_changed, 0);
  return true;
}

// The selector is told before the empty check, so it clears its own state even when this area has
// nothing selected. Without update, the old marks stay until something else repaints them.
void CDrawArea::UnselectAll(bool update) {
  if (m_selector) m_selector->clear_selection(this);
  if (m_selection.empty()) return;
  if (update)
    for (CShape* s : m_selection) invalidate_shape(s);
  m_selection.clear();
  m_trackers.clear();
  notify(area_event::selection_changed, 0);
}

void CDrawArea::SelectAll(bool update) {
  if (!m_manager) return;
  if (!m_selector || !m_selector->select_all(this)) {
    // The search rectangle starts as the logical rectangle and grows over every shape the manager
    // has, so shapes outside the drawing are found too. Indexed elements inside it get their
    // shapes built by collect. Each shape then passes through SelectShape, with its veto and its
    // own event.
    Vu_rect everything = m_log_rect;
    for (CShape* s = m_manager->get_first(); s; s = m_manager->get_next(s)) {
      const Vu_rect r = s->GetRect(this, false);
      everything = {std::min(everything.left, r.left), std::min(everything.top, r.top),
                    std::max(everything.right, r.right), std::max(everything.bottom, r.bottom)};
    }
    for (CShape* s : collect(everything))
      if (!IsSelected(s)) (void)SelectShape(s, select_flag::extend | select_flag::multi);
  }
  SetLinks();
  if (update) UpdateArea(false, 0, nullptr);
}

// Drops the pointers silently, with no repaint, selector call or event. The shape is only compared
// and never changed, so the const_cast does no harm.
void CDrawArea::forget_shape(const CShape* shape) {
  if (!IsSelected(shape)) return;
  remove_tracker(const_cast<CShape*>(shape));
  std::erase(m_selection, shape);
}

// Selects without asking the selector and without an event. add_shape uses it to restore a
// selection that the index element already records.
void CDrawArea::mark_shape_as_selected(CShape* shape, bool redraw) {
  if (!shape || IsSelected(shape)) return;
  m_selection.push_back(shape);
  add_tracker(shape);
  if (redraw) invalidate_shape(shape);
}

void CDrawArea::unmark_shape_as_selected(CShape* shape, bool redraw) {
  if (!IsSelected(shape)) return;
  if (redraw) invalidate_shape(shape);
  remove_tracker(shape);
  std::erase(m_selection, shape);
}

void CDrawArea::CollectSelectionRgn(CDrawArea* area, bool erase, int mode) {
  CDrawArea* target = area ? area : this;
  for (CShape* s : m_selection) {
    // The rectangle is measured in the target's device coordinates, since another area can have
    // its own zoom and origin.
    Vu_rect r = s->GetDrawRect(*target);
    inflate(r, CTracker::handle_size, CTracker::handle_size);
    target->UpdateArea(erase, mode, &r);
  }
}

// --- focus and tools ---

void CDrawArea::SetFocused(bool on) {
  if (on == m_focused) return;
  m_focused = on;
  if (m_selector) m_selector->show_marks(this, on);
  notify(area_event::focus_changed, on ? 1 : 0);
}

// The tool expression comes first, then the default tool, then the graphics manager's selected
// tool; an id that yields no tool falls through to the next. The expressions are evaluated on each
// call, so the answer can change between two events.
CTool* CDrawArea::GetSelectedTool() {
  std::int32_t id = 0;
  if (!m_tool_expr.empty() && m_evaluator) {
    variant v;
    if (m_evaluator->evaluate(m_tool_expr, v)) id = v.to_long();
  }
  CTool* tool = id ? m_graphics->GetTool(id) : nullptr;
  if (!tool && m_default_tool) tool = m_graphics->GetTool(m_default_tool);
  if (!tool) tool = m_graphics->GetSelectedTool();
  if (tool && tool->WantTemplate() && !m_template_expr.empty() && m_evaluator) {
    variant v;
    if (m_evaluator->evaluate(m_template_expr, v)) tool->SetTemplate(v.to_long());
  }
  return tool;
}

// Binds the chosen tool to this area and its pump, then runs the handler for the button: 0 left, 1
// right, anything else a double click. x and y stay in device pixels.
int CDrawArea::run_press(int button, std::int32_t x, std::int32_t y, std::uint32_t keys) {
  m_keys = keys;
  CTool* tool = GetSelectedTool();
  if (!tool) return 0;
  // The id and flags are read before the handler runs, so tool_used reports the tool as it was at
  // the press.
  const std::int32_t id = tool->GetToolId();
  const std::uint32_t flags = tool->GetToolFlags();
  SToolInitInfo context;
  context.pump = m_pump;
  context.area = this;
  tool->InitContext(context);
  tool->set_message_hwnd(m_pump);
  // The previous active tool is kept and put back, so a press handled inside another one returns
  // input to the outer tool.
  CTool* outer = m_active_tool;
  m_active_tool = tool;
  int answer = 0;
  switch (button) {
    case 0:
      answer = tool->OnLButtonDown(x, y, true);
      break;
    case 1:
      answer = tool->OnRButtonDown(x, y, true);
      break;
    default:
      answer = tool->OnLButtonDblClk(x, y, true);
      break;
  }
  m_active_tool = outer;
  if (button == 0 && m_evaluator) m_evaluator->tool_used(id, flags);
  return answer;
}

int CDrawArea::OnLButtonDown(std::int32_t x, std::int32_t y, std::uint32_t keys) { return run_press(0, x, y, keys); }

int CDrawArea::OnRButtonDown(std::int32_t x, std::int32_t y, std::uint32_t keys) { return run_press(1, x, y, keys); }

int CDrawArea::OnLButtonDblClk(std::int32_t x, std::int32_t y, std::uint32_t keys) { return run_press(2, x, y, keys); }

int CDrawArea::OnLButtonUp(std::int32_t x, std::int32_t y, std::uint32_t keys) {
  m_keys = keys;
  // During a press the release goes to the tool that took it, even if the expressions would now
  // choose another.
  CTool* tool = m_active_tool ? m_active_tool : GetSelectedTool();
  return tool ? tool->OnLButtonUp(x, y, true) : 0;
}

int CDrawArea::OnRButtonUp(std::int32_t x, std::int32_t y, std::uint32_t keys) {
  m_keys = keys;
  CTool* tool = m_active_tool ? m_active_tool : GetSelectedTool();
  return tool ? tool->OnRButtonUp(x, y, true) : 0;
}

void CDrawArea::OnMouseMove(std::int32_t x, std::int32_t y, std::uint32_t keys) {
  m_keys = keys;
  const Vu_point logical = Medium2AreaLP(Vu_point{x, y});
  // The manager hears of each move in logical units, also during a press; the tool receives device
  // pixels and gets no moves from here while a press is running.
  m_graphics->notify_mouse_move(logical.x, logical.y, this);
  if (m_active_tool) return;
  if (CTool* tool = GetSelectedTool()) {
    // The graphics manager can hand one tool to several areas, so it is bound again when it last
    // served another one.
    if (tool->GetArea() != this) {
      SToolInitInfo context;
      context.pump = m_pump;
      context.area = this;
      tool->InitContext(context);
    }
    tool->OnMouseMove(x, y, true);
  }
}

void CDrawArea::OnMouseLeave() { m_graphics->notify_mouse_out(this); }

bool CDrawArea::OnKeyDown(std::uint32_t key) {
  CTool* tool = m_active_tool ? m_active_tool : GetSelectedTool();
  if (!tool) return false;
  if (!m_active_tool && tool->GetArea() != this) {
    SToolInitInfo context;
    context.pump = m_pump;
    context.area = this;
    tool->InitContext(context);
  }
  return tool->OnKeyDown(key);
}

// The tool has the first say. Only a key it leaves alone reaches the selector, where Ctrl+A
// selects all and Delete without Shift or Ctrl deletes.
bool CDrawArea::OnKeyDown(std::uint32_t key, std::uint32_t modifiers) {
  m_keys = modifiers & (vu_mouse::shift | vu_mouse::control);
  if (OnKeyDown(key)) return true;
  if (!m_selector) return false;
  if (key == vu_key::letter_a && (modifiers & vu_mouse::control)) return m_selector->select_all(this);
  if (key == vu_key::del && !(modifiers & (vu_mouse::shift | vu_mouse::control))) return m_selector->delete_selected(this);
  return false;
}

bool CDrawArea::OnKeyUp(std::uint32_t key) {
  CTool* tool = m_active_tool ? m_active_tool : GetSelectedTool();
  return tool && tool->OnKeyUp(key);
}

// --- drawing ---

void CDrawArea::Draw() {
  if (!m_output) return;
  Vu_canvas& dc = *m_output;
  dc.push_clip(m_phys_visible);
  if (!IsTransparent(m_background)) dc.fill_rect(m_phys_visible, m_background);
  // Has to run before draw_shapes, which finds shapes through the index: an element still filed
  // under its old rectangle could be missed.
  process_verifications();
  draw_shapes(dc);
  // Trackers are painted after all the shapes, so handles stay visible above shapes that cover
  // their owner.
  for (CShape* s : m_selection)
    if (CTracker* t = GetTracker(s)) t->Draw(dc, *this);
  const Vu_pen outline{vu_pen_style::dot, 1, 0};
  for (const Vu_rect& r : m_outlines) dc.frame_rect(AreaLP2Medium(r), outline);
  if (m_tracking_line.size() >= 2) {
    std::vector<Vu_point> line;
    for (const Vu_point& p : m_tracking_line) line.push_back(AreaLP2Medium(p));
    dc.polyline(line, outline);
  }
  dc.pop_clip();
  m_invalid_any = false;
}

void CDrawArea::draw_shapes(Vu_canvas& dc) {
  // With filter value 2 only selected shapes are painted.
  for (CShape* s : collect(GetVisibleLogRect()))
    if (s->CanBeDrawn(*this) && (m_draw_filter != 2 || IsSelected(s))) s->Draw(dc, *this);
}

// Paints nothing; it only notes what needs painting. Null means the whole visible part, and a
// rectangle outside it is ignored. Two separate places merge into their bounding box: {0,0,10,10}
// and {50,50,60,60} become {0,0,60,60}.
void CDrawArea::UpdateArea(bool, int, const Vu_rect* medium) {
  Vu_rect r = medium ? *medium : m_phys_visible;
  Vu_rect clipped;
  if (!intersect(clipped, normalized(r), m_phys_visible)) return;
  m_invalid = m_invalid_any ? unite(m_invalid, clipped) : clipped;
  m_invalid_any = true;
}

// Passes the same device rectangle to every area of the manager, where each one reads it in its
// own pixels. Without a manager only this area is marked.
void CDrawArea::UpdateGlobal(bool erase, int mode, const Vu_rect* medium) {
  if (!m_manager) {
    UpdateArea(erase, mode, medium);
    return;
  }
  for (std::size_t i = 0; i < m_manager->area_count(); ++i)
    m_manager->GetArea(static_cast<int>(i))->UpdateArea(erase, mode, medium);
}

void CDrawArea::SetLinks() {
  if (m_manager) m_manager->DispatchEvent2Shapes(link_event::follow, 0, 0);
}

void CDrawArea::__UpdateStretching() { UpdateArea(true, 0, nullptr); }

// Hands over the rectangle and resets it, so a second call returns an empty one until something is
// invalidated again.
Vu_rect CDrawArea::take_invalid_rect() noexcept {
  const Vu_rect r = m_invalid_any ? m_invalid : Vu_rect{};
  m_invalid_any = false;
  m_invalid = {};
  return r;
}

void CDrawArea::set_tracking_outlines(std::vector<Vu_rect> logical) {
  // The old outlines are marked before they are replaced and the new ones after, so the former are
  // wiped and the latter appear. One extra pixel covers the line itself.
  for (const Vu_rect& r : m_outlines) {
    Vu_rect d = AreaLP2Medium(r);
    inflate(d, 1, 1);
    UpdateArea(false, 0, &d);
  }
  m_outlines = std::move(logical);
  for (const Vu_rect& r : m_outlines) {
    Vu_rect d = AreaLP2Medium(r);
    inflate(d, 1, 1);
    UpdateArea(false, 0, &d);
  }
}

void CDrawArea::set_tracking_line(std::vector<Vu_point> logical) {
  m_tracking_line = std::move(logical);
  UpdateArea(false, 0, nullptr);
}

void CDrawArea::add_observer(IDrawAreaObserver* observer) {
  if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
    m_observers.push_back(observer);
}

void CDrawArea::remove_observer(IDrawAreaObserver* observer) { std::erase(m_observers, observer); }

bool CDrawArea::IsPointInScrollZone(std::int32_t, std::int32_t, long& zone) {
  zone = 0;
  return false;
}

void CDrawArea::notify(int code, std::intptr_t data) {
  // OnAreaEvent can swallow the event by returning true. The observers are walked on a copy, so
  // one may add or remove observers while being called; one removed during the round is still
  // called.
  if (OnAreaEvent(code, data, 0)) return;
  for (IDrawAreaObserver* o : std::vector<IDrawAreaObserver*>(m_observers)) o->OnEvent(this, code, data);
}

void CDrawArea::Notify(int code, std::intptr_t first, std::intptr_t) {
  // The flag is set before the event goes out, so observers already see it.
  if (code == area_event::restore_selection_after_refresh) set_pending_selection(true);
  notify(code, first);
}

// --- the chart's index ---

void CDrawArea::set_quad_index(Quad_structure* index) {
  m_quad = index;
  // Writes to the elements still waiting for verification, so they must be alive when the index is
  // replaced.
  for (Quad_element_info* e : m_verify) e->draw_flags &= static_cast<std::uint8_t>(~quad_draw_flag::verify_pending);
  m_verify.clear();
  notify(area_event::quad_index_changed, 0);
}

void CDrawArea::set_selector(std::int32_t id) {
  m_selector = id ? dynamic_cast<Area_shapes_selector*>(m_graphics->get_custom_tool(id)) : nullptr;
}

bool CDrawArea::SetCollectionTool(std::int32_t id) {
  std::unique_ptr<Shapes_collection_tool> tool = m_graphics->create_collection_tool(id);
  if (!tool) return false;
  // An id that creates no tool leaves the present one in place. Otherwise the old tool is
  // destroyed before the new one is bound, and manager and area are set before reload.
  m_collection.reset();
  m_collection = std::move(tool);
  if (auto* entity = dynamic_cast<CEntityShapeManager*>(m_manager)) m_collection->set_shape_manager(entity);
  m_collection->set_draw_area(this);
  m_collection->reload();
  return true;
}

// Returns the element's shape, building it on first need. That takes an entity shape manager; with
// any other kind the result is null.
CShape* CDrawArea::add_shape(Quad_element_info& element) {
  if (element.info.shape) return element.info.shape;
  auto* entity = dynamic_cast<CEntityShapeManager*>(m_manager);
  if (!entity) return nullptr;
  CShape* s = entity->create_shape_for_element(element.info);
  if (!s) return nullptr;
  // A shape with no geometry of its own takes the element's.
  if (m_converter && s->GetRect(this, false) == Vu_rect{}) {
    Vu_point a, b;
    m_converter->quad_to_device_point(a, {element.rect.left, element.rect.top});
    m_converter->quad_to_device_point(b, {element.rect.right, element.rect.bottom});
    // The index rectangle passes through device pixels on its way to logical units, so it carries
    // the rounding of the current zoom.
    s->SetRect(Medium2AreaLP(Vu_rect{a.x, a.y, b.x, b.y}));
  }
  // Element and shape are linked in both directions before AddShape, so the manager receives a
  // shape that already knows its element. A positive shape_data names the layer; otherwise the
  // bottom layer is used.
  element.info.shape = s;
  s->SetExtraInfo(&element.info);
  entity->AddShape(s, element.info.shape_data > 0 ? element.info.shape_data : entity->BottomLayerId());
  if (element.draw_flags & quad_draw_flag::selected) mark_shape_as_selected(s, false);
  return s;
}

bool CDrawArea::add_shape_to_quad(CShape* shape) {
  if (!shape || !m_quad || !m_converter) return false;
  Shape_info* info = shape->GetExtraInfo();
  // A shape without an index record is first offered to the collection tool, which may give it
  // one, so the record is read again. The result tells whether the element really got a place in
  // the index.
  if (!info && m_collection) {
    m_collection->add_shape(shape);
    info = shape->GetExtraInfo();
  }
  if (!info || !info->main_info) return false;
  update_figures_quad_position(*info->main_info);
  return info->main_info->links != nullptr;
}

void CDrawArea::update_figures_quad_position(Quad_element_info& element) {
  if (!m_quad) return;
  // The element leaves the index before its rect changes, so the index never holds it under a
  // rectangle it no longer has. Without a shape or a converter it is placed again by its present
  // rect.
  m_quad->unplace_element(element);
  if (element.info.shape && m_converter) {
    Vu_rect q;
    m_converter->chart_rect_to_quad(q, element.info.shape->GetRect(this, false));
    element.rect = q;
  }
  m_quad->place_element(element);
}

// The flag and the m_verify list are kept in step, and an element is listed once however often it
// is asked for. The list holds bare pointers, so an element that goes away must be cancelled
// first.
void CDrawArea::verify_shape_element_on_next_draw(Quad_element_info& element) {
  element.draw_flags |= quad_draw_flag::verify_pending;
  if (std::find(m_verify.begin(), m_verify.end(), &element) == m_verify.end()) m_verify.push_back(&element);
}

void CDrawArea::cancel_shape_element_verifing_on_next_draw(Quad_element_info& element) {
  element.draw_flags &= static_cast<std::uint8_t>(~quad_draw_flag::verify_pending);
  std::erase(m_verify, &element);
}

void CDrawArea::process_verifications() {
  std::vector<Quad_element_info*> pending;
  // The list is emptied into a local one first, so a request made while this runs waits for the
  // next draw instead of disturbing the loop.
  pending.swap(m_verify);
  for (Quad_element_info* e : pending) {
    e->draw_flags &= static_cast<std::uint8_t>(~quad_draw_flag::verify_pending);
    update_figures_quad_position(*e);
  }
}

void CDrawArea::invalidate_visible_area(bool erase) { UpdateArea(erase, 0, nullptr); }
