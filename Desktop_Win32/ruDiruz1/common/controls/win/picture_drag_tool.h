#pragma once
// A drag out of a window whose picture follows the pointer, while the cursor
// says whether the window under it takes what is dragged. A subclass makes
// the picture (`m_picture`, its corner `m_offset` from the pointer) and finds
// the drop target under a point.

#include "common/controls/win/drag_object.h"
#include "platform/vudure/drag_tool.h"
#include "platform/vudure/win/gdi_canvas.h"

class Picture_drag_tool : public Drag_and_drop_tool {
public:
  Picture_drag_tool(const Picture_drag_tool&) = delete;
  Picture_drag_tool& operator=(const Picture_drag_tool&) = delete;
  ~Picture_drag_tool() override {
    if (m_picture.created()) m_picture.Hide();
  }

protected:
  explicit Picture_drag_tool(HWND source) : m_source(source), m_pump(source) { set_message_hwnd(&m_pump); }

  // The drop target under a client point of the source; the point becomes
  // the target's own (a screen point for another instance).
  virtual iDrag_target* find_target(HWND source, Vu_point& point) = 0;

  iDrag_target* target_at(Vu_point& point) final {
    m_last = point;
    return find_target(m_source, point);
  }
  void show_feedback(bool can_drop, bool) final {
    ::SetCursor(drag_cursor(can_drop, several_items()));
    if (!m_picture.created()) return;
    POINT corner{m_last.x + m_offset.x, m_last.y + m_offset.y};
    ::ClientToScreen(m_source, &corner);
    m_picture.MoveTo(&corner);
  }

  Drag_object m_picture;
  POINT m_offset{};

private:
  HWND m_source;
  Win_tool_pump m_pump;
  Vu_point m_last;
};
