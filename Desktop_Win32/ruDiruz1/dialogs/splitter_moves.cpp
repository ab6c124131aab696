/*
 * Turns a pointer into a bar position and writes a position into layout records, whose edges
 * combine a percentage with a pixel offset. The move works on copies of the records, so each
 * changed one is handed back to the manager before the controls are placed.
 */
#include "dialogs/splitter_moves.h"

#include <algorithm>

#include "platform/vqprp/controls_manager.h"

// For a pointer at 150 in a size of 600 the result is 25 as a percentage, 150 in pixels, and -450
// from the far edge.
int splitter_position_at(int at, int size, std::uint32_t flags) noexcept {
  at = std::clamp(at, 0, std::max(size, 0));
  if (flags & splitter_flags::pixels) return (flags & splitter_flags::from_far_edge) ? at - size : at;
  return size == 0 ? 50 : at * 100 / size;
}

int splitter_position_of(const SRPCtrlInfo* record, std::uint32_t flags, bool vertical) noexcept {
  if (!record) return 50;
  const SRPEdge& edge = record->edges[vertical ? rel_edge::left : rel_edge::top];
  return (flags & splitter_flags::pixels) ? edge.offset : edge.percent;
}

bool move_splitter(CControlsManager& manager, long id, int position, std::uint32_t flags, bool vertical) {
  SRPCtrlInfo bar;
  if (!manager.GetRelCtrlInfo(id, bar)) return false;
  const std::size_t near_edge = vertical ? rel_edge::left : rel_edge::top;
  const std::size_t far_edge = vertical ? rel_edge::right : rel_edge::bottom;
  SRPEdge at{position, 0, 0};
  if (flags & splitter_flags::pixels) at = {(flags & splitter_flags::from_far_edge) ? 100 : 0, position, 0};
  for (std::size_t e : {near_edge, far_edge}) {
    bar.edges[e].percent = at.percent;
    bar.edges[e].offset = at.offset;
  }
  // Both edges were put at the same position; the far one moves on by 4 or 2 pixels to give the
  // bar its thickness.
  bar.edges[far_edge].offset += splitter_thickness(flags);
  for (int i = 0; i < manager.GetRelPosCtrlCount(); ++i) {
    SRPCtrlInfo control = manager.GetRelPosCtrlAt(i);
    if (control.id == id) continue;
    bool changed = false;
    for (std::size_t e = 0; e < 4; ++e) {
      if (control.edges[e].anchor != id) continue;
      control.edges[e].percent = bar.edges[e].percent;
      // With first offsets of 10 for the control and 4 for the bar, a bar now at 104 puts the
      // control at 110. Percentage bars leave the control's offset alone.
      if (flags & splitter_flags::pixels)
        control.edges[e].offset = bar.edges[e].offset + control.initial_offsets[e] - bar.initial_offsets[e];
      changed = true;
    }
    if (changed) manager.SetRelPosCtrlAt(i, control);
  }
  manager.SetRelPosCtrl(bar, 1);
  manager.SetControlsPos(1, 0);
  return true;
}
