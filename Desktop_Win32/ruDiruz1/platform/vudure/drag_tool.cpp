/*
 * Runs a drag as a nested message loop. start_drag takes the mouse capture, reads the bound pump
 * and returns once a release, Escape, a lost capture or the end of the messages stops it. Each
 * move asks target_at for a target, shows feedback and feeds the edge-scroll timeline, whose timer
 * then drives the scrolling.
 */
#include "platform/vudure/drag_tool.h"

namespace {
constexpr std::uint32_t escape_key = 0x1B, control_key = 0x11;
Remote_drop_finder remote_finder = nullptr;
}  // namespace

void install_remote_drop_finder(Remote_drop_finder finder) noexcept { remote_finder = finder; }

iDrag_target* remote_drop_target_at(Vu_point screen) { return remote_finder ? remote_finder(screen) : nullptr; }

iDrag_target* Drag_and_drop_tool::target_at(Vu_point&) { return m_info ? m_info->source : nullptr; }

Drag_and_drop_tool::Outcome Drag_and_drop_tool::start_drag(const Drag_start_info& info) {
  Tool_message_pump* pump = message_pump();
  if (!pump || info.items.empty()) return Outcome::cancelled;
  // The caller's record is borrowed, not copied, so it must outlive the loop.
  m_info = &info;
  m_copy = info.copy;
  // The point comes by value because target_at may rewrite it into the target's own coordinates.
  const auto can_drop_at = [&](Vu_point point) {
    iDrag_target* target = target_at(point);
    return target && target->can_drop_items(info, point, m_copy);
  };
  Edge_scroll_timeline edge;
  bool ticking = false;
  const auto follow_edge = [&](Vu_point point) {
    edge.on_move(pump->tick_count(), get_autoscroll_status(point));
    // The timer is set or killed only when the timeline changes state, so moves inside one zone do
    // not restart it.
    if (edge.active() != ticking) {
      ticking = edge.active();
      if (ticking)
        pump->set_timer(autoscroll_timer, Edge_scroll_timeline::tick_ms);
      else
        pump->kill_timer(autoscroll_timer);
    }
  };
  pump->capture(true);
  Outcome outcome = Outcome::cancelled;
  for (Tool_message m; pump->next(m);) {
    using K = Tool_message::Kind;
    bool done = false;
    switch (m.kind) {
      case K::mouse_move:
        m_copy = info.copy || (m.buttons & vu_mouse::control) != 0;
        show_feedback(can_drop_at({m.x, m.y}), m_copy);
        follow_edge({m.x, m.y});
        break;
      case K::timer:
        if (m.key == autoscroll_timer && edge.active())
          if (const std::int32_t amount = edge.on_tick(pump->tick_count()); amount != 0)
            do_single_animated_scroll(edge.zone(), amount);
        break;
      case K::key_down:
        if (m.key == escape_key) done = true;
        if (m.key == control_key) m_copy = true;
        break;
      case K::key_up:
        if (m.key == control_key) m_copy = info.copy;
        break;
      case K::lbutton_up:
      case K::rbutton_up: {
        // Only the starting button drops: in a right-button drag a left release compares false
        // with true and is ignored.
        if ((m.kind == K::rbutton_up) != info.right_button) break;
        m_copy = info.copy || (m.buttons & vu_mouse::control) != 0;
        Vu_point point{m.x, m.y};
        iDrag_target* target = target_at(point);
        // The target is asked again at the release point, and drop_items runs only after it
        // agrees.
        outcome = target && target->can_drop_items(info, point, m_copy) && target->drop_items(info, point, m_copy)
                      ? Outcome::dropped
                      : Outcome::refused;
        done = true;
        break;
      }
      case K::capture_lost:
        done = true;
        break;
      default:
        break;
    }
    if (done) break;
  }
  if (ticking) pump->kill_timer(autoscroll_timer);
  pump->capture(false);
  m_info = nullptr;
  return outcome;
}
