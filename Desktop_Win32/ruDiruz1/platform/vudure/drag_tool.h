// Dragging store items between windows: the record a drag starts with and
// the tool that runs the drag's own message loop until the drop or the
// cancel. A window that takes dropped items answers as its drop target.
//
// The menu manager (its tray menus from a script's text, `tray_menu_text`: "caption=command"
// entries and "-" separators); the drag tool that carries store items between windows
// (`Drag_and_drop_tool`, dropping on the release of the button that started it; while the pointer
// rests in a scroll zone its loop's timer scrolls the view by `Edge_scroll_timeline`).
//
// Rows dragged to a new place: a drag from a cell (without Alt) hands the pressed row's items (the
// selection when that row is selected) to the host's `Drag_and_drop_tool`, whose loop takes the
// window's messages until the release, Escape or the loss of the capture. Held still in a scroll
// zone of a table's view (the frame's zones, 20 pixels at each end of its scrollbars), after 500 ms
// the loop's timer scrolls that view at 4000 units a second through the frame's `notify_scroll`
// (layout units: a default row at the zoom is a row). An Alt drag that selects scrolls a line for
// each move in a zone. The tools of a graphic column scroll through the same zones: the table's
// scroll host is its frame. The frame is the drop target: dropped on a row the items move before it
// in the data set's source collection, below the rows to its end, as one undoable edit
// (`Data_set_manipulator::move_items_before`), and stay selected. With Ctrl held the items are
// copied where a paste on the row under the drop puts them, also one undoable edit; a table sorted
// by a column takes no move.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/vudure/edge_scroll.h"
#include "platform/vudure/tools.h"
#include "platform/vudure/vudure_geometry.h"

struct Drag_start_info;

// A window's side of dragged items: whether it takes them at a point, and
// the drop itself. Points are client pixels of the target's window.
class iDrag_target {
public:
  virtual ~iDrag_target() = default;
  [[nodiscard]] virtual bool can_drop_items(const Drag_start_info& drag, Vu_point point, bool copy) = 0;
  // True when the items were taken.
  virtual bool drop_items(const Drag_start_info& drag, Vu_point point, bool copy) = 0;
};

struct Drag_start_info {
  Vu_point point;                     // the press, client pixels
  std::vector<kernel::qItem*> items;  // what is dragged, in order
  Vu_rect cell;                       // the pressed cell, device pixels
  iDrag_target* source = nullptr;     // the window the drag starts in
  bool passive = false;               // the source stays out of focus activation and selection copying
  bool copy = false;                  // Ctrl or the right button held at the press
  bool right_button = false;          // started by the right button: its release drops
};

// A window of another running instance under a screen point, as the target
// of items dragged there (its points are screen points); null where the
// point lies on no such window. The main frame installs the finder; the
// drag tools of windows ask it where no window of their own takes items.
using Remote_drop_finder = iDrag_target* (*)(Vu_point screen);
void install_remote_drop_finder(Remote_drop_finder finder) noexcept;
[[nodiscard]] iDrag_target* remote_drop_target_at(Vu_point screen);

class Drag_and_drop_tool : public Mouse_manipulator {
public:
  enum class Outcome : std::uint8_t { cancelled, refused, dropped };

  // The loop's timer while the pointer rests in a scroll zone.
  static constexpr std::uint32_t autoscroll_timer = 0x7D0A;

  // Runs the drag on the pump bound with set_message_hwnd: the mouse moves
  // the drag, Ctrl held switches it to copying, the release of the button
  // that started it drops the items on the target under the pointer (when
  // it takes them), Escape or the loss
  // of the capture cancels. While the pointer rests in a scroll zone of the
  // window under it, that window scrolls by the edge-scroll timeline.
  Outcome start_drag(const Drag_start_info& info);
  // Copying at the last step of the drag.
  [[nodiscard]] bool copying() const noexcept { return m_copy; }

protected:
  // The drop target under a point of the source window; the point becomes
  // the target's client point. By default the source window alone.
  virtual iDrag_target* target_at(Vu_point& point);
  // Tells the user whether a drop would be taken here.
  virtual void show_feedback(bool can_drop, bool copy) {}
  // More than one item is dragged (the cursor shows several).
  [[nodiscard]] bool several_items() const noexcept { return m_info && m_info->items.size() > 1; }
  // The scroll zone of the window under a point of the source window (5 to
  // 8, 0 none); that window takes the following scroll steps.
  virtual int get_autoscroll_status(Vu_point point) { return 0; }
  // A step of the edge scroll: a signed amount in the zone's direction.
  virtual void do_single_animated_scroll(int status, std::int32_t amount) {}

private:
  const Drag_start_info* m_info = nullptr;
  bool m_copy = false;
};
