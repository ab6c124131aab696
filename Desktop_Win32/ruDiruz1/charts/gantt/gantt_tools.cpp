/*
 * Holds the Gantt chart's pointer, mover and sizer tools, the arranger that restacks a row's bars,
 * and the registration of the chart's tools by id. The mover waits until gantt_drag_direction
 * decides, then either moves the bar along time or hands its row to the table to be dragged. When
 * a drag reaches a scroll zone, Autoscroll_tool::run takes over the mouse messages and scrolls
 * until the pointer leaves the zone, the button is released or the scroll host is gone. The
 * arranger restacks the rows of selected bars that overlap others, holding the row tree's lock
 * shared meanwhile.
 */
#include "charts/gantt/gantt_tools.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "charts/gantt/gantt_description_tool.h"
#include "charts/gantt/gantt_insert_tool.h"
#include "charts/gantt/gantt_link_tool.h"
#include "charts/gantt/gantt_tool_rules.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vudure/drag_tool.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/multi_layer.h"
#include "platform/vudure/shape_manager.h"
#include "platform/vudure/xdraw.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "spreadsheet/presentation/row_presenter.h"
#include "spreadsheet/window/table_graphics.h"

namespace {

// Whether a shape's time axis runs along x: yes unless it says otherwise.
bool shape_time_horizontal(const CShape* shape) {
  Shape_value v;
  if (shape && shape->getProperty(bar_property::time_horizontal, v)) return v.as_bool();
  return true;
}

double day_width_of(const CDrawArea* area) {
  // Without an area or a manager of this type the width is 0, and gantt_snap_to_days then leaves
  // distances unsnapped. The factor 1440 is the minutes in a day.
  const auto* calc = area ? dynamic_cast<const CMultiLayerCalcManager*>(area->GetShapeManager()) : nullptr;
  return calc ? calc->logical_per_minute() * 1440.0 : 0.0;
}

// A drag along time only, by whole days.
void snap_time_drag(const CDrawArea* area, const CShape* shape, std::int32_t& dx, std::int32_t& dy) {
  // Both distances are changed in place: the one along time is snapped, the one across is set to 0
  // so the bar can't leave its row. With a horizontal axis and a day width of 50, (130, 20)
  // becomes (150, 0).
  const double day = day_width_of(area);
  if (shape_time_horizontal(shape)) {
    dx = gantt_snap_to_days(dx, day);
    dy = 0;
  } else {
    dy = gantt_snap_to_days(dy, day);
    dx = 0;
  }
}

}  // namespace

// --- edge scrolling ---

Autoscroll_host* Autoscroll_tool::host() const {
  // Walks from the scroll area through its container to the holder, and a missing link anywhere
  // gives null. That is why set_scroll_area has to come before hit_zone or run.
  const auto* area = dynamic_cast<const Graphics_container_area*>(m_scroll_area);
  Graphics_container* container = area ? area->get_container() : nullptr;
  Graphics_container_holder* holder = container ? container->get_holder() : nullptr;
  return holder ? holder->get_scroll_host() : nullptr;
}

int Autoscroll_tool::hit_zone(std::int32_t x, std::int32_t y) const {
  Autoscroll_host* h = host();
  // Zone 0 stands for no zone, and a missing host reads the same, so callers need no separate
  // test.
  return h ? h->hit_test_scroll_zone(x, y) : 0;
}

// Blocks while it polls the pump. The result is 1 when the pointer left the zone or the host is
// gone, and 0 when the button was released, there is no pump, or the dwell time ended without a
// scrolling zone.
int Autoscroll_tool::run(Tool_message_pump* pump) {
  if (!pump) return 0;
  int zone = 0;
  bool seen = false;
  // -1: go on; 0 or 1: the run ends with it
  auto check = [&]() -> int {
    // Takes one message at most. A move updates zone even when the run goes on, so the pointer's
    // latest zone is used by the next scroll step.
    Tool_message m;
    if (!pump->peek_mouse(m, true)) return -1;
    if (m.kind == Tool_message::Kind::mouse_move) {
      Autoscroll_host* h = host();
      zone = h ? h->hit_test_scroll_zone(m.x, m.y) : 0;
      seen = true;
      return zone == 0 ? 1 : -1;
    }
    if (m.kind == Tool_message::Kind::lbutton_up) return 0;
    return -1;
  };
  // Elapsed time is an unsigned difference, which stays right when the tick counter wraps around.
  const std::uint32_t start = pump->tick_count();
  while (pump->tick_count() - start < dwell_ms) {
    if (const int r = check(); r >= 0) return r;
    pump->sleep(poll_ms);
  }
  // The zone is known only from moves seen during the dwell, so a pointer that sent none starts no
  // scrolling. Zones outside 5 to 8 are left alone.
  if (!seen || zone < 5 || zone > 8) return 0;
  // Zones 5 and 7 scroll in the negative direction, 6 and 8 in the positive. The sign is fixed
  // here for the whole run, while zone itself may still change.
  const std::int32_t velocity = (zone == 5 || zone == 7) ? -speed : speed;
  Autoscroll_host* h = host();
  if (!h) return 1;
  // The first step has a fixed size because no step has been timed yet; its duration sets the
  // pause and the distance of the next one.
  std::uint32_t t0 = pump->tick_count();
  h->notify_scroll(zone, velocity < 0 ? -first_step : first_step);
  std::uint32_t took = pump->tick_count() - t0;
  for (;;) {
    if (const int r = check(); r >= 0) return r;
    // Looked up again for each step, so a host that has gone since the last one ends the run
    // instead of being called.
    h = host();
    if (!h) return 1;
    const std::uint32_t now = pump->tick_count();
    if (now - t0 <= min_step_ms) {
      // until 40 ms after the end of the last step (at least a tick)
      const std::uint32_t until = t0 + took + min_step_ms;
      // After a step that took 0 ms, waking exactly 40 ms later still fails the test above, so the
      // short sleep of 1 carries the loop over it.
      pump->sleep(until > now ? until - now : 1);
      continue;
    }
    // The distance follows the time the last step took, with the minimum as its floor, so slow
    // scrolling makes larger steps. At a velocity of 500 per second a step of 60 ms gives 60 * 500
    // / 1000 = 30.
    const std::int64_t d = std::max<std::uint32_t>(took, min_step_ms);
    t0 = now;
    h->notify_scroll(zone, static_cast<std::int32_t>(d * velocity / 1000));
    took = pump->tick_count() - t0;
  }
}

// --- the pointer ---

Gantt_pointer_tool::Gantt_pointer_tool() : CPointerTool(gantt_tool::pointer) { set_options(option_gantt, true); }

int Gantt_pointer_tool::OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) {
  set_scroll_area(GetArea());
  // what the gesture writes is taken back by one undo
  kernel::Undo_section undo(kernel::current_calling_thread());
  // The undo section is a local object, so it stays open until this call, with all it runs, has
  // returned.
  return CPointerTool::OnLButtonDown(x, y, physical);
}

int Gantt_pointer_tool::run_right_button(std::int32_t x, std::int32_t y, CTool* tool, CTracker* tracker,
                                         CShape* shape) {
  notify_observers__close_tooltip();
  // A copy of the pointer's own context is changed, so the other tool gets the tracker and shape
  // that were hit while m_context keeps its values.
  SToolInitInfo context = m_context;
  context.tracker = tracker;
  context.shape = shape;
  tool->InitContext(context);
  CDrawArea* zoom = ZAreaInterior({x, y});
  tool->SetConvertingMode(zoom ? 1 : 2, zoom);
  // The coordinates are passed as already converted, since OnRButtonDown converts physical ones
  // before it gets here.
  return tool->OnRButtonDown(x, y, false);
}

// Runs the tool under the point and answers 2 when no tool took the click, 1 when the tool
// answered 1, and 0 when it was dealt with. The caller goes on to selecting when it gets 2.
int Gantt_pointer_tool::hit_and_run(std::int32_t x, std::int32_t y, CDrawArea* area, bool test_only) {
  if (!area) return 2;
  HitTestInfo info;
  if (!area->HitTest(x, y, 0, hit_mode::with_trackers, info) || !info.tool) return 2;
  CTool* tool = info.tool;
  if (((tool->GetToolFlags() & tool_flag::passive) || info.code == hit_code::passive) && test_only) return 2;
  // The manager may put another tool in place of the one hit, so the null test comes after it. The
  // test against this keeps the pointer from starting itself again.
  if (CShapeManager* m = area->GetShapeManager()) tool = m->replace_tool(tool, area);
  if (!tool || tool == this) return 2;
  const int r = run_right_button(x, y, tool, info.tracker, info.shape);
  // The tool's codes are not passed straight through: 0 means a message loop still has to run, and
  // 2 means the tool is done, which becomes 0 here. Mover_task_tool answers 2 for a right press
  // that dragged no row.
  if (r == 0) {
    RunMessageLoop();
    return 0;
  }
  if (r == 1) return 1;
  if (r == 2) return 0;
  return 2;
}

int Gantt_pointer_tool::OnRButtonDown(std::int32_t x, std::int32_t y, bool physical) {
  CDrawArea* area = GetArea();
  if (physical) {
    area = GetAreaAtPhysical(x, y);
    SetArea(area);
    Convert2BaseArea(x, y);
  }
  if (!area) return 0;
  area->SetFocused(true);
  kernel::Undo_section undo(kernel::current_calling_thread());
  // Tries the point in three stages: a tool already there, then a tool found after selecting the
  // object there, and last an empty click that clears the selection.
  const int r = hit_and_run(x, y, area, false);
  if (r == 0 || r == 1) return r;
  // The selection can change what a hit test with trackers finds, so the same point is tested
  // again. The click counts as handled from here on: an answer of 2 becomes 0 and does not clear
  // the new selection.
  if (CanSelect() && xdraw::SelectObject(x, y, area, true, nullptr, true, 1))
    return hit_and_run(x, y, area, false) == 1 ? 1 : 0;
  // the handles of what was selected are painted away with it
  area->CollectSelectionRgn(area, true, 3);
  area->UnselectAll(false);
  area->UpdateGlobal(true, 1, nullptr);
  area->SetLinks();
  return RunMessageLoop() != tool_loop::handed_over ? 1 : 0;
}

void Gantt_pointer_tool::OnMouseMove(std::int32_t x, std::int32_t y, bool physical) {
  CPointerTool::OnMouseMove(x, y, physical);
  // The context's pump comes before the tool's own. Without a pump the button state is unknown and
  // no scrolling starts.
  Tool_message_pump* pump = m_context.pump ? m_context.pump : m_pump;
  if (!pump || !pump->left_button_down()) return;
  set_scroll_area(GetArea());
  // Scrolls as part of a drag with the left button; a plain move over a zone has already returned
  // above. The call does not return until the scroll run ends.
  if (hit_zone(x, y) != 0) run(pump);
}

// --- the mover ---

Mover_task_tool::Mover_task_tool() : CMoverTool(gantt_tool::mover) { keep_fixed_shapes = false; }

// The button bits are cleared here and not in the button handlers, so a tool must be initialized
// before it serves a press of the other button.
void Mover_task_tool::OnInitContext() {
  m_direction = gantt_drag::undecided;
  m_buttons = 0;
  CMoverTool::OnInitContext();
}

bool Mover_task_tool::time_is_horizontal() const { return shape_time_horizontal(m_context.shape); }

// Decides once per press: later moves can't turn a time move into a row drag. m_last_direction
// keeps the choice after the press handlers reset m_direction.
void Mover_task_tool::decide(std::int32_t x, std::int32_t y) {
  if (m_direction != gantt_drag::undecided) return;
  const std::int32_t dx = x - m_start_x, dy = y - m_start_y;
  const bool h = time_is_horizontal();
  // The axes swap with the chart: a move of dx 2 and dy 6 is a row drag when time runs along x,
  // but a time move when it runs along y.
  m_direction = gantt_drag_direction(h ? dx : dy, h ? dy : dx);
  m_last_direction = m_direction;
}

int Mover_task_tool::OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) {
  // Set before tracking starts, because OnMouseMove picks the left or right button's behavior from
  // these bits.
  m_buttons |= 1;
  if (physical) _Convert(x, y);
  m_start_x = x;
  m_start_y = y;
  m_last_direction = gantt_drag::undecided;
  set_scroll_area(GetArea());
  int answer = CTrackTool::OnLButtonDown(x, y, false);
  // The direction is still the one of this press. A press released before a threshold was reached
  // gets the extra flag, so the caller can tell a click from a finished drag; the reset has to
  // come after this test.
  if (answer == tool_answer::finished && m_direction == gantt_drag::undecided) answer |= tool_answer::undecided;
  m_direction = gantt_drag::undecided;
  return answer;
}

int Mover_task_tool::OnRButtonDown(std::int32_t x, std::int32_t y, bool physical) {
  m_buttons |= 2;
  if (physical) _Convert(x, y);
  m_start_x = x;
  m_start_y = y;
  m_last_direction = gantt_drag::undecided;
  set_scroll_area(GetArea());
  const int code = RunMessageLoop();
  // The answer is 1 just when a row drag ended the loop with handed_over. A plain right click ends
  // it with finished from OnRButtonUp and gives 2.
  const int answer = code == tool_loop::handed_over && m_direction == gantt_drag::row_drag ? 1 : 2;
  m_direction = gantt_drag::undecided;
  return answer;
}

int Mover_task_tool::OnRButtonUp(std::int32_t x, std::int32_t y, bool physical) {
  // Ends the loop that OnRButtonDown is waiting in; outside a loop there is nothing to end.
  if (in_message_loop()) EndMessageLoop(tool_loop::finished);
  return CTool::OnRButtonUp(x, y, physical);
}

void Mover_task_tool::OnMouseMove(std::int32_t x, std::int32_t y, bool physical) {
  if (m_buttons & 1) {
    track_move(x, y, physical);
    return;
  }
  // With the right button a time move has no effect: the loop simply goes on until a row drag is
  // decided or the button is released.
  if (!(m_buttons & 2)) return;
  if (physical) _Convert(x, y);
  decide(x, y);
  if (m_direction == gantt_drag::row_drag) {
    drag_row(x, y);
    EndMessageLoop(tool_loop::handed_over);
  }
}

void Mover_task_tool::track_move(std::int32_t x, std::int32_t y, bool physical) {
  // _Convert changes x and y in place, while the scroll zone is tested with the coordinates as
  // they came in, so those are kept.
  const std::int32_t device_x = x, device_y = y;
  if (physical) _Convert(x, y);
  decide(x, y);
  switch (m_direction) {
    case gantt_drag::time_move: {
      // The move is passed on only once time_move is decided, so the bar stays still until the
      // thresholds are reached. The coordinates are converted already, hence false.
      CTrackTool::OnMouseMove(x, y, false);
      Tool_message_pump* pump = m_context.pump ? m_context.pump : m_pump;
      // the release's last move drops the bar; it scrolls nothing
      if (physical && pump && pump->left_button_down() && hit_zone(device_x, device_y) != 0) run(pump);
      break;
    }
    case gantt_drag::row_drag:
      // The row drag replaces the tracking: after it returns, the loop is told to end and tracking
      // is closed here. m_direction stays row_drag, so OnLButtonDown doesn't report the press as
      // undecided.
      drag_row(x, y);
      EndMessageLoop(tool_loop::finished);
      OnEndTracking();
      m_tracking = false;
      break;
    default:
      break;
  }
}

void Mover_task_tool::CorrectSnaping(std::int32_t& dx, std::int32_t& dy) {
  snap_time_drag(GetArea(), m_context.shape, dx, dy);
}

void Mover_task_tool::drag_row(std::int32_t, std::int32_t) {
  // The bars stay where they are: a row is moved in the table, not in the chart.
  m_current = m_original;
  // With the position put back and this flag cleared, the gesture leaves no move of the bar
  // behind.
  m_moved = false;
  CDrawArea* area = GetArea();
  const auto* drawing = dynamic_cast<const Graphics_container_area*>(area);
  Graphics_container* container = drawing ? drawing->get_container() : nullptr;
  Graphics_container_holder* holder = container ? container->get_holder() : nullptr;
  CShape* shape = m_context.shape;
  kernel::qItem* item = shape ? shape->GetQItem() : nullptr;
  // A shape without an item behind it, or an area outside a table holder, has no row to drag, and
  // the gesture ends without effect.
  if (!holder || !item) return;
  // the bar's row is picked up where it was pressed
  Drag_start_info info;
  info.point = area->AreaLP2Medium(Vu_point{m_start_x, m_start_y});
  info.cell = area->AreaLP2Medium(shape->GetRect(area, false));
  // The cell is widened by one unit at the right and bottom after the conversion to the medium's
  // units, not before.
  ++info.cell.right;
  ++info.cell.bottom;
  // A row dragged with the right button is marked as a copy, one dragged with the left as a move.
  info.right_button = info.copy = (m_buttons & 2) != 0;
  holder->drag_item_row(*item, info);
}

// --- the sizer ---

Sizer_task_tool::Sizer_task_tool() : CSizerTool(gantt_tool::sizer) {}

void Sizer_task_tool::OnMouseMove(std::int32_t x, std::int32_t y, bool physical) {
  CSizerTool::OnMouseMove(x, y, physical);
  set_scroll_area(GetArea());
  // Scroll zones are tested with physical coordinates, so a move that arrives already converted
  // starts no scrolling.
  if (!physical || !is_tracking()) return;
  // The pump may be null here; run then returns at once.
  if (hit_zone(x, y) != 0) run(m_context.pump ? m_context.pump : m_pump);
}

void Sizer_task_tool::CorrectSnaping(std::int32_t& dx, std::int32_t& dy) {
  snap_time_drag(GetArea(), m_context.shape, dx, dy);
}

// --- the arranger ---

namespace {

// The band number is also the index into the arranger's lanes and shapes arrays, so it has to stay
// 0 or 1.
struct Row_bar {
  CShape* shape = nullptr;
  int band = 0;  // 0 bars, 1 baselines
};

// The bars that the row with that serial lays out.
std::vector<Row_bar> row_bars(CShapeManager& manager, std::int32_t serial) {
  // Goes through every shape of the manager and keeps visible bars and baselines whose record
  // names this serial in placed_by. Shapes without a record are passed over.
  std::vector<Row_bar> out;
  for (CShape* s = manager.get_first(); s; s = manager.get_next(s)) {
    const std::uint32_t key = s->GetTemplateKey();
    if (key != knob_template::bar && key != knob_template::baseline) continue;
    if (s->GetShapeFlags() & shape_flag::hidden) continue;
    const auto* record = knob_shape_record<Tree_activity_graphics_info>(s);
    if (!record || record->placed_by != serial) continue;
    out.push_back({s, key == knob_template::baseline ? 1 : 0});
  }
  return out;
}

std::int32_t property_or_zero(const CShape& s, std::int32_t id) {
  Shape_value v;
  return s.getProperty(id, v) ? static_cast<std::int32_t>(v.as_long()) : 0;
}

Table_graphics* table_of(const CDrawArea* area) {
  const auto* drawing = dynamic_cast<const Graphics_container_area*>(area);
  Graphics_container* container = drawing ? drawing->get_container() : nullptr;
  return container ? dynamic_cast<Table_graphics*>(container->get_holder()) : nullptr;
}

iRow_presenter* rows_of(CShapeManager* manager) {
  Table_graphics* table = manager ? table_of(manager->GetArea(-1)) : nullptr;
  return table ? row_presenter_of(table->presenter()) : nullptr;
}

bool overlaps_another(const CShape& shape, const std::vector<Row_bar>& bars, const CDrawArea* area) {
  // Rectangles are normalized first, since a shape's corners may come in either order. The shape
  // is skipped by address, so another bar with the same rectangle still counts as overlapping.
  const Vu_rect r = normalized(shape.GetRect(area, false));
  for (const Row_bar& b : bars) {
    if (b.shape == &shape) continue;
    Vu_rect common;
    if (intersect(common, r, normalized(b.shape->GetRect(area, false)))) return true;
  }
  return false;
}

}  // namespace

void Gantt_task_arranger::on_end_tracking() {
  // Cleared before the early returns, so a pass that can't run leaves no rows of an earlier pass
  // in the list.
  m_arranged.clear();
  if (!m_area) return;
  auto* manager = dynamic_cast<CTimeLocShapeManager*>(m_area->GetShapeManager());
  if (!manager) return;
  const auto& words = manager->bar_layout();
  // The six layout values come as margin, height and gap for the bars, then the same three for the
  // baselines.
  const Gantt_band_layout band0{words[0], words[1], words[2]}, band1{words[3], words[4], words[5]};
  const auto* container_area = dynamic_cast<const Graphics_container_area*>(m_area);
  Graphics_container* container = container_area ? container_area->get_container() : nullptr;
  Graphics_container_holder* holder = container ? container->get_holder() : nullptr;
  // the rows' tree stays as it is for the whole pass
  Table_graphics* table = table_of(m_area);
  iRow_presenter* rows = table ? row_presenter_of(table->presenter()) : nullptr;
  Rw_lock* tree = rows ? rows->tree_lock() : nullptr;
  Rw_lock_guard pass(nullptr, tree, Rw_lock_guard::shared);
  // Holds the rows already restacked, so several selected bars of one row don't stack it again.
  std::unordered_set<std::int32_t> done;
  int pos = 0;
  for (CShape* s = m_area->GetNextSelected(pos); s; s = m_area->GetNextSelected(pos)) {
    const auto* record = knob_shape_record<Tree_activity_graphics_info>(s);
    if (!record || record->placed_by == 0 || done.count(record->placed_by)) continue;
    std::vector<Row_bar> bars;
    {
      // The shapes are walked in a scope of their own, so this lock is released before the events
      // below are sent; the shared lock of the pass stays held.
      Tree_data_read_lock walk(nullptr, tree);
      bars = row_bars(*manager, record->placed_by);
    }
    // The row is marked done after this test. A selected bar that overlaps nothing therefore
    // doesn't stop another selected bar of the same row from having it restacked.
    if (!overlaps_another(*s, bars, m_area)) continue;
    done.insert(record->placed_by);
    // the row's origin: above its highest bar of each band
    std::int64_t o0 = std::numeric_limits<std::int32_t>::max(), o1 = o0;
    // Both lists are filled in the same order, so index i means the same bar in lanes, in shapes
    // and in the tops that come back.
    std::vector<Gantt_lane_bar> lanes[2];
    std::vector<CShape*> shapes[2];
    for (const Row_bar& b : bars) {
      const std::int32_t reference = property_or_zero(*b.shape, bar_property::reference);
      std::int64_t& origin = b.band == 0 ? o0 : o1;
      origin = std::min<std::int64_t>(origin, reference);
      // The shape's address serves as its identity, which gives bars with equal start and end a
      // definite order.
      lanes[b.band].push_back({property_or_zero(*b.shape, bar_property::start),
                               property_or_zero(*b.shape, bar_property::end),
                               reinterpret_cast<std::uintptr_t>(b.shape)});
      shapes[b.band].push_back(b.shape);
      // Sent after the bar's reference, start and end have been read, so the stacking works with
      // the values from before the event.
      b.shape->OnEvent(bar_event::set_height, b.band == 0 ? band0.height : band1.height, 0);
    }
    // A band without bars keeps the 32-bit maximum as its origin, so the other band decides; the
    // overlap test guarantees at least one bar. With reference 500, height 50 and margin 10 the
    // top is 440, and the first lane's bars lie at 450.
    const std::int64_t top = std::min(o0 - band0.height - band0.margin, o1 - band1.height - band1.margin);
    const auto origin = static_cast<std::int32_t>(top);
    const bool overlapping = manager->allow_overlapping();
    const Gantt_lane_result r0 = gantt_stack_lanes(lanes[0], origin, band0, overlapping);
    // Baselines are stacked from where the bars end. In a row without bars r0.end is the origin
    // itself, so they begin at the top.
    const Gantt_lane_result r1 = gantt_stack_lanes(lanes[1], r0.end, band1, overlapping);
    for (std::size_t i = 0; i < shapes[0].size(); ++i)
      shapes[0][i]->OnEvent(bar_event::place, r0.tops[i], band0.height);
    for (std::size_t i = 0; i < shapes[1].size(); ++i)
      shapes[1][i]->OnEvent(bar_event::place, r1.tops[i], band1.height);
    m_arranged.push_back(record->placed_by);
    if (holder) {
      // The row is only ever raised: when the stacked bands need less than its present height,
      // that height stays.
      const std::int32_t needed = gantt_needed_row_height(origin, r1.end, band0);
      if (needed > holder->row_height_of(record->placed_by)) holder->set_row_height_of(record->placed_by, needed);
    }
  }
  // One update after the loop covers all the rows that were restacked.
  m_area->UpdateArea(false, 0, nullptr);
}

bool Gantt_task_arranger::get_row_top_bottom(CShape* shape, std::int32_t& top, std::int32_t& bottom) {
  CShapeManager* manager = shape ? shape->GetShapeManager() : nullptr;
  Table_graphics* table = manager ? table_of(manager->GetArea(-1)) : nullptr;
  const auto* record = table ? knob_shape_record<Tree_activity_graphics_info>(shape) : nullptr;
  iRow_presenter* rows = table ? row_presenter_of(table->presenter()) : nullptr;
  // On any false answer before the rows are read, top and bottom are left as the caller passed
  // them.
  if (!record || record->placed_by == 0 || !rows || !rows->tree_lock()) return false;
  // Keeps the row tree from being changed while the edges are read and the header's height is
  // added.
  Rw_lock_guard hold(nullptr, rows->tree_lock(), Rw_lock_guard::shared);
  if (!table->row_top_bottom_of(record->placed_by, top, bottom)) return false;
  // in the table, whose rows begin below its header
  top += rows->header_height();
  bottom += rows->header_height();
  return true;
}

std::int32_t Gantt_task_arranger::get_data_window_pos_range(CShapeManager* manager) {
  iRow_presenter* rows = rows_of(manager);
  // Answers 0 when the manager leads to no table, the same as for an extent of 0.
  return rows ? rows->data_window_extent() : 0;
}

std::int32_t Gantt_task_arranger::get_header_height(CShapeManager* manager) {
  iRow_presenter* rows = rows_of(manager);
  return rows ? rows->header_height() : 0;
}

void Spreadsheet_header_manipulator::on_ruler_changed(CShape* shape, std::int32_t height) {
  // A null shape leads to no presenter, and the change is then ignored.
  if (iRow_presenter* presenter = rows_of(shape ? shape->GetShapeManager() : nullptr))
    presenter->set_vertical_position(height);
}

void register_gantt_tools() {
  static std::once_flag once;
  // Further calls return without registering again, and a call made from another thread meanwhile
  // waits until the first has finished.
  std::call_once(once, [] {
    CGraphicsManager& graphics = Graph_resources::get_instance().GetGraphicsManager();
    graphics.add_tool_creator(gantt_tool::pointer, []() -> CTool* { return new Gantt_pointer_tool(); });
    graphics.add_tool_creator(gantt_tool::mover, []() -> CTool* { return new Mover_task_tool(); });
    graphics.add_tool_creator(gantt_tool::sizer, []() -> CTool* { return new Sizer_task_tool(); });
    graphics.add_tool_creator(gantt_tool::insert_activity, []() -> CTool* { return new Gantt_insert_activity_tool(); });
    graphics.add_tool_creator(gantt_tool::insert_description,
                              []() -> CTool* { return new Gantt_description_insert_tool(); });
    graphics.add_tool_creator(gantt_tool::relink_description,
                              []() -> CTool* { return new Gantt_description_link_tool(); });
    graphics.add_tool_creator(gantt_tool::insert_description_range,
                              []() -> CTool* { return new Gantt_description_delayed_insert_tool(); });
    // The four link tools share one class and differ in id, template key and mode, so a table
    // describes them.
    const struct {
      std::int32_t id;
      std::uint32_t key;
      int mode;
    } links[] = {{gantt_tool::link_from_start, Gantt_link_tool::start_link_template, Gantt_link_tool::insert},
                 {gantt_tool::link_from_end, Gantt_link_tool::end_link_template, Gantt_link_tool::insert},
                 {gantt_tool::relink_start, Gantt_link_tool::relink_start_template, Gantt_link_tool::move_start},
                 {gantt_tool::relink_end, Gantt_link_tool::relink_end_template, Gantt_link_tool::move_end}};
    // Each creator must capture its entry by value: the table is a local that is gone when this
    // function ends, while the creators are called later.
    for (const auto& l : links)
      graphics.add_tool_creator(l.id, [l]() -> CTool* { return new Gantt_link_tool(l.id, l.key, l.mode); });
    graphics.add_custom_tool(gantt_tool::arranger, []() -> Custom_tool* { return new Gantt_task_arranger(); });
    graphics.add_custom_tool(gantt_tool::header_manipulator,
                             []() -> Custom_tool* { return new Spreadsheet_header_manipulator(); });
  });
}
