// The tool the user chose for the left button in the Gantt columns. Every
// Gantt area reads the Graphics setting "SelectedToolId" through its tool
// expression at each press; nothing chosen, or a tool that is not there,
// leaves the area's own pointer in place.
//
// The tool of the left button in the Gantt columns is the user's choice (`Gantt_tool_choice`, one
// per process): every Gantt area evaluates the tool expression "settings.Graphics.SelectedToolId"
// through it at each press; the pointer (nothing chosen) leaves the area's own tool. The Gantt
// column's context menu offers the pointer, the insert-activity tool, the link tool and the two
// description tools, each only when the graphics manager can make it, the chosen one checked; its
// commands are the tool numbers. The menu opens from the right press itself: the control hands the
// press to the column's area and shows the menu at the press point when the tool answers 0 (the
// pointer's gesture ended at the right release, handed back with loop code 32, or the mover saw no
// row drag); a right-button row drag answers 1 and opens none. WM_CONTEXTMENU from the mouse does
// nothing; from the keyboard it opens the menu at the current cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vudure/draw_area.h"

namespace gantt_tool_id {
inline constexpr std::int32_t pointer = 60508;
inline constexpr std::int32_t insert_activity = 60500;
inline constexpr std::int32_t link_from_start = 60501;
inline constexpr std::int32_t insert_description = 60506;
inline constexpr std::int32_t insert_description_range = 60509;
}  // namespace gantt_tool_id

// One tool the user can choose, as a menu shows it.
struct Gantt_tool_entry {
  std::int32_t id = 0;
  std::string text;
  bool chosen = false;
  friend bool operator==(const Gantt_tool_entry&, const Gantt_tool_entry&) = default;
};

class Gantt_tool_choice : public Draw_area_evaluator {
public:
  // The tool expression the Gantt areas evaluate.
  static constexpr std::string_view expression = "settings.Graphics.SelectedToolId";

  // The one choice of the process.
  [[nodiscard]] static Gantt_tool_choice& instance() noexcept;

  // The chosen tool, the pointer when none was chosen.
  [[nodiscard]] std::int32_t chosen() const noexcept { return m_chosen ? m_chosen : gantt_tool_id::pointer; }
  // Chooses one of the tools `entries` offers; false (the choice unchanged)
  // for any other number.
  bool choose(std::int32_t id);
  // The pointer again.
  void reset() noexcept { m_chosen = 0; }

  // The tools to choose from: the pointer, the insert-activity tool, the
  // link tool and the two description insert tools, each only when the
  // graphics manager can make it.
  [[nodiscard]] std::vector<Gantt_tool_entry> entries() const;

  // Draw_area_evaluator: answers the tool expression with the chosen tool;
  // with the pointer it answers nothing and the area keeps its own tool.
  bool evaluate(std::string_view text, variant& out) override;
  // A chosen tool that selects nothing (an insertion or link tool) does one
  // gesture: once it has handled a press, the pointer is chosen again.
  void tool_used(std::int32_t tool_id, std::uint32_t tool_flags) override;

private:
  std::int32_t m_chosen = 0;  // 0: the pointer
};
