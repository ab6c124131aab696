// A window the thread's update queue addresses. After it is made and after
// each resize it takes the first pending batch of itself and of each part it
// names (its lists) off the queue and applies it at once, so that it paints
// what the parts now hold instead of waiting for the queue's next delivery.
// A whole invalidation asks for the full repaint (the window's background).
#pragma once

#include <windows.h>

#include <initializer_list>
#include <memory>

#include "platform/afx/afx_wnd.h"
#include "spreadsheet/sheet/update_commands.h"

class Common_wnd : public CWnd, public User_assistance_interface {
public:
  // Invalidates a part of the client area (all: null), erasing when asked.
  void InvalidateRect(const RECT* r, bool erase);
  // A batch for the window or one of its parts goes to that target.
  void update_content(int code, std::unique_ptr<Update_content_commands> batch);
  // Applies the first pending batch of the window and of each part, then
  // repaints what is invalid. Answers how many batches were applied.
  int update_pending(std::initializer_list<User_assistance_interface*> parts);
  // Batches addressed to the window itself: none of its own by default.
  void on_update_commands(std::unique_ptr<Update_content_commands>, std::int32_t) override {}

  [[nodiscard]] bool full_repaint_pending() const noexcept { return m_full_repaint_pending; }
  [[nodiscard]] bool is_simple_editor() const noexcept { return m_is_simple_editor; }

protected:
  bool m_full_repaint_pending = true;
  bool m_is_simple_editor = false;
};
