// The tools of the Gantt column: the pointer that hands presses on bars to the
// tool the hit chose, the task mover and sizer with their direction lock and
// day snapping, the mover's drag of a bar's row across the rows, edge scrolling while a button is held, and the task arranger
// that re-stacks a row's bars in lanes after a drop. Every gesture the
// pointer starts is one undo step of the store.
//
// The Gantt column's tools (registered by `register_gantt_tools` at start-up): the Gantt pointer
// (60508), the task mover (60505) with its direction lock and day snapping, and its row drag (a bar
// dragged across the rows, or with the right button, drags its activity's row through the
// container's holder, `Graphics_container_holder::drag_item_row`, as the table's own row drag does:
// moved, or copied with Ctrl or the right button), the task sizer (60510), edge scrolling
// (`Autoscroll_tool` over the holder's `Autoscroll_host`, the table's frame with its scroll zones),
// the task arranger (custom tool 111) that stacks a row's bars in lanes after a drop and grows the
// row; the header manipulator (custom tool 112), the ruler observer of the column: dragging the
// lower edge of the column's header (its time scale, the container's `CRuler`) gives the new height
// to the table's presenter as its header band (`set_vertical_position`: the rows shift by the
// difference, rows are dropped or filled in to fit) and the frame paints the header at the ruler's
// height; the insert-activity tool (60500): a click in a row runs the presentation's add-task
// operation (expression definition 112, else "self.Add4TaskInsertTool()" of the repository, self
// the presentation's root item) through the presenter's `insert_item_after_row`.
//
// The Gantt column's draw areas get their tools from the Gantt knob when it is given the table's
// containers: the Gantt pointer as the area's default tool, the task mover and sizer for bars
// (baselines and group bars only select), the relink tools for a selected link's start and end
// handles, selector 113 and the task arranger as the tracking's observer. The pointer runs each
// left or right gesture in a `kernel::Undo_section`, so what the mover or sizer writes (one Basic
// statement per bar) undoes in one step. A time move keeps the row and moves by whole days; the
// sizer moves one end by whole days. The arranger reaches the table's rows through the holder
// (`Graphics_container_holder::row_height_of` / `set_row_height_of`, by the row's graphics serial)
// under a shared hold of the rows' tree, and answers the tracking's questions about a bar's row
// (`row_top_bottom_of`), which keeps the mover's outline within its row.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vudure/area_interfaces.h"
#include "platform/vudure/graphics_container.h"
#include "platform/vudure/tools.h"
#include "spreadsheet/knobs/knob_graphics.h"

namespace gantt_tool {
inline constexpr std::int32_t mover = knob_tool::task_mover;
inline constexpr std::int32_t pointer = knob_tool::gantt_pointer;
inline constexpr std::int32_t sizer = knob_tool::task_sizer;
inline constexpr std::int32_t arranger = knob_custom_tool::gantt_arranger;
inline constexpr std::int32_t header_manipulator = knob_custom_tool::header_manipulator;
inline constexpr std::int32_t insert_activity = 60500;
inline constexpr std::int32_t link_from_start = 60501;
inline constexpr std::int32_t link_from_end = 60502;
inline constexpr std::int32_t relink_start = 60503;
inline constexpr std::int32_t relink_end = 60504;
inline constexpr std::int32_t insert_description = 60506;
inline constexpr std::int32_t relink_description = knob_tool::description_link;
inline constexpr std::int32_t insert_description_range = 60509;
}  // namespace gantt_tool

// Edge scrolling: a part of the tools that drag. After a tool's own move, a
// point in one of the host's scroll zones starts a run: a dwell of 500 ms
// while the mouse keeps moving in the zone, then steps of the host's scroll
// at 4000 units a second until the button is released or the mouse leaves.
class Autoscroll_tool {
public:
  static constexpr std::uint32_t dwell_ms = 500;
  static constexpr std::uint32_t poll_ms = 50;
  static constexpr std::int32_t speed = 4000;  // units per second
  static constexpr std::int32_t first_step = 50;
  static constexpr std::uint32_t min_step_ms = 40;

  void set_scroll_area(CDrawArea* area) noexcept { m_scroll_area = area; }
  [[nodiscard]] CDrawArea* scroll_area() const noexcept { return m_scroll_area; }
  // The host's zone under a device point; 0 without host.
  [[nodiscard]] int hit_zone(std::int32_t x, std::int32_t y) const;
  // The scroll run over the gesture's messages: 1 when the mouse left the
  // zones (or the host went), 0 when the button was released or no zone was
  // seen during the dwell.
  int run(Tool_message_pump* pump);

private:
  [[nodiscard]] Autoscroll_host* host() const;
  CDrawArea* m_scroll_area = nullptr;
};

class Gantt_pointer_tool : public CPointerTool, public Autoscroll_tool {
public:
  // Option bit of the pointer this one sets.
  static constexpr std::uint32_t option_gantt = 2;

  Gantt_pointer_tool();
  int OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) override;
  int OnRButtonDown(std::int32_t x, std::int32_t y, bool physical) override;
  void OnMouseMove(std::int32_t x, std::int32_t y, bool physical) override;
  // The right button on what the hit proposes: 0 the pointer ran its own
  // loop, 1 handled, 2 nothing there.
  virtual int hit_and_run(std::int32_t x, std::int32_t y, CDrawArea* area, bool test_only);
  virtual int run_right_button(std::int32_t x, std::int32_t y, CTool* tool, CTracker* tracker, CShape* shape);
};

class Mover_task_tool : public CMoverTool, public Autoscroll_tool {
public:
  Mover_task_tool();
  void OnInitContext() override;
  int OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) override;
  int OnRButtonDown(std::int32_t x, std::int32_t y, bool physical) override;
  int OnRButtonUp(std::int32_t x, std::int32_t y, bool physical) override;
  void OnMouseMove(std::int32_t x, std::int32_t y, bool physical) override;
  void CorrectSnaping(std::int32_t& dx, std::int32_t& dy) override;

  [[nodiscard]] int direction() const noexcept { return m_direction; }
  // The direction the last press decided before it returned (tests, traces).
  [[nodiscard]] int last_direction() const noexcept { return m_last_direction; }

private:
  void track_move(std::int32_t x, std::int32_t y, bool physical);
  void decide(std::int32_t x, std::int32_t y);
  void drag_row(std::int32_t x, std::int32_t y);
  [[nodiscard]] bool time_is_horizontal() const;

  std::int32_t m_start_x = 0;
  std::int32_t m_start_y = 0;
  int m_direction = 0;
  int m_last_direction = 0;
  std::uint32_t m_buttons = 0;  // 1 left press seen, 2 right press seen
};

class Sizer_task_tool : public CSizerTool, public Autoscroll_tool {
public:
  Sizer_task_tool();
  void OnMouseMove(std::int32_t x, std::int32_t y, bool physical) override;
  void CorrectSnaping(std::int32_t& dx, std::int32_t& dy) override;
};

// Custom tool 111: after a drop, the rows whose dropped bar overlaps another
// bar of the row get their bars stacked in lanes, and grow when the lanes
// need more height.
class Gantt_task_arranger : public Tool_action_observer {
public:
  void on_begin_tracking(std::int32_t x, std::int32_t y, CDrawArea* area) override { m_area = area; }
  void on_end_tracking() override;
  // The rectangle of the shape's row along the rows, in the table: below
  // its header, the first shown row starting there; false when the row is
  // not shown.
  bool get_row_top_bottom(CShape* shape, std::int32_t& top, std::int32_t& bottom) override;
  // The extent of the data window and the header's height of the table
  // that holds the manager's area; 0 without one.
  std::int32_t get_data_window_pos_range(CShapeManager* manager) override;
  std::int32_t get_header_height(CShapeManager* manager) override;
  // The rows arranged by the last pass (their graphics serials).
  [[nodiscard]] const std::vector<std::int32_t>& arranged_rows() const noexcept { return m_arranged; }

private:
  CDrawArea* m_area = nullptr;
  std::vector<std::int32_t> m_arranged;
};

// Custom tool 112: the ruler observer of the Gantt column. A new height of
// the column's header becomes the header height of the table's rows: the
// rows shift by the difference, and rows are filled in or dropped to fit.
class Spreadsheet_header_manipulator : public Ruler_observer {
public:
  void on_ruler_changed(CShape* shape, std::int32_t height) override;
};

// Registers the Gantt tools with the shared graphics manager (once).
void register_gantt_tools();
