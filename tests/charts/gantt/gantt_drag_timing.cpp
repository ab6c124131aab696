// A bar dragged along time in the sample's Gantt table grown to 100,000
// activities, at the top, in the middle and at the end of the rows: one
// mouse-move step (the mover's tracking and the repaint of the screen) and
// the drop (the dates written in one transaction, the store change reaching
// the table on idle, its rows laid out again and the screen painted).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "charts/gantt/gantt_tools.h"
#include "platform/vudure/win/gdi_objects.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "support/frame_timing.h"
#include "support/grown_gantt.h"

using namespace kernel;

namespace {

constexpr int activity_total = 100000;
constexpr int width = 1920, height = 1080;
constexpr int steps = 40;
constexpr int drag_pixels = 31;  // three days along time

// Whether a drag along x from a point by up to `reach` pixels either way
// stays clear of the view's scroll zones: in one, each move step would hold
// the edge scroll's dwell, not the move.
bool clear_of_scroll_zones(Spreadsheet_frame& frame, Vu_point p, int reach) {
  for (int dx = -reach; dx <= reach; ++dx)
    if (frame.hit_test_scroll_zone(p.x + dx, p.y) != 0) return false;
  return true;
}

// Plays a drag to the mover's loop and times each step: the time from handing
// a move to the loop until the loop asks again, with the repaint of the
// screen before the next move; the drop from the release to the end.
class Timed_pump : public Tool_message_pump {
public:
  Timed_pump(Spreadsheet_control& control, HDC dc, Vu_point from, int dx) : m_control(control), m_dc(dc) {
    for (int i = 1; i <= steps; ++i) m_script.push_back({from.x + dx * i / steps, from.y});
  }
  bool next(Tool_message& out) override {
    const double now = frame_timing::now_ms();
    if (m_sent > 0 && m_sent <= steps) {
      const RECT client{0, 0, width, height};
      m_control.paint_table(m_dc, client);
      m_move_total += frame_timing::now_ms() - now + (now - m_handed);
    }
    if (m_sent > steps) return false;
    out = Tool_message{};
    const Vu_point p = m_script[static_cast<std::size_t>(std::min(m_sent, steps - 1))];
    out.kind = m_sent < steps ? Tool_message::Kind::mouse_move : Tool_message::Kind::lbutton_up;
    out.x = p.x;
    out.y = p.y;
    ++m_sent;
    m_handed = frame_timing::now_ms();
    if (out.kind == Tool_message::Kind::lbutton_up) m_release = m_handed;
    return true;
  }
  bool peek_mouse(Tool_message&, bool) override { return false; }
  void capture(bool) override {}
  [[nodiscard]] bool left_button_down() const override { return m_sent <= steps; }
  [[nodiscard]] std::uint32_t tick_count() const override { return ::GetTickCount(); }
  void sleep(std::uint32_t ms) override { ::Sleep(ms); }

  [[nodiscard]] double mean_move_ms() const { return m_move_total / (steps - 1); }
  [[nodiscard]] double release_at() const { return m_release; }

private:
  Spreadsheet_control& m_control;
  HDC m_dc;
  std::vector<Vu_point> m_script;
  int m_sent = 0;
  double m_handed = 0, m_release = 0, m_move_total = 0;
};

}  // namespace

int main() {
  register_gantt_tools();
  gantt_timing::Screen screen;
  if (!screen.open(activity_total, width, height)) return 1;
  Spreadsheet_frame& frame = screen.frame();
  Spreadsheet_control* control = screen.control.get();
  const long rows = screen.rows;
  std::printf("rows %ld, %dx%d, Gantt column, %d move steps a drag\n", rows, width, height, steps);

  Memory_dc dc(width, height);
  const RECT client{0, 0, width, height};
  control->paint_table(dc.dc(), client);
  struct Place {
    const char* name;
    long top;  // -1: the last page
  } places[] = {{"top", 0}, {"middle", rows / 2}, {"end", -1}};
  double worst = 0;
  for (const Place& place : places) {
    if (place.top < 0)
      frame.on_vscroll(7 /* bottom */, 0);
    else
      frame.table().scroll_to(place.top);
    control->paint_table(dc.dc(), client);
    auto* knob = dynamic_cast<Data_spreadsheet_kavra_gantt_knob*>(frame.table().knob());
    Graphics_container* container = knob ? knob->current_graphics_container() : nullptr;
    if (!container) return 1;
    CDrawArea& area = container->get_draw_area();
    // the first bar of an activity row on the screen whose drag, either way,
    // stays clear of the scroll zones (the rows' at the column's top and
    // bottom, the columns' and the chart's at the view's sides)
    CTimeLocBarShape* bar = nullptr;
    Vu_point grab;
    const Vu_rect shown = area.GetPhysicalVisibleRect();
    for (int i = 3; i < frame.table().presenter()->visible_rows() - 3 && !bar; ++i) {
      const Tree_data_item& row = frame.table().presenter()->row(i).item;
      if (row.is_group_entry()) continue;
      CShapeManager* m = container->get_shape_manager();
      for (CShape* s = m->get_first(); s && !bar; s = m->get_next(s)) {
        if (s->GetTemplateKey() != knob_template::bar || s->GetQItem() != row.item) continue;
        const Vu_rect r = area.AreaLP2Medium(s->GetRect(nullptr, false));
        const Vu_point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        if (p.x - drag_pixels < shown.left || p.x + drag_pixels >= shown.right ||
            !clear_of_scroll_zones(frame, p, drag_pixels))
          continue;
        bar = dynamic_cast<CTimeLocBarShape*>(s);
        grab = p;
      }
    }
    if (!bar) {
      std::fprintf(stderr, "%s: no bar on the screen clear of the scroll zones\n", place.name);
      return 1;
    }
    double moves = 0, drops = 0, shifted = 0;
    qItem* item = bar->GetQItem();
    const double before = item ? item->get_property_date("Start").days : 0;
    int runs = 0;
    for (; runs < 6; ++runs) {
      // right by three days, then back on the next run
      Timed_pump pump(*control, dc.dc(), grab, runs % 2 == 0 ? drag_pixels : -drag_pixels);
      area.SetMessagePump(&pump);
      area.OnLButtonDown(grab.x, grab.y, vu_mouse::left);
      viz_sensor_controller.on_idle();
      control->paint_table(dc.dc(), client);
      const double end = frame_timing::now_ms();
      if (runs == 0 && item) shifted = item->get_property_date("Start").days - before;
      moves += pump.mean_move_ms();
      drops += end - pump.release_at();
    }
    area.SetMessagePump(nullptr);
    std::printf(
        "gantt_drag/%s: move step %.3f ms, drop with its transaction %.3f ms (top row %ld, the bar moved %.2f days)\n",
        place.name, moves / runs, drops / runs, frame.table().top_row(), shifted);
    worst = std::max({worst, moves / runs, drops / runs});
  }
  screen.close();
  std::printf("worst %.3f ms (%s 16 ms)\n", worst, worst < 16 ? "under" : "over");
  return 0;
}
