/*
 * Routes queued update batches to their targets: update_pending pulls them from the thread's
 * queue, update_content delivers them, and the window is then painted.
 */
#include "column_editor/win/common_wnd.h"

void Common_wnd::InvalidateRect(const RECT* r, bool erase) {
  // Recorded even while there is no window handle.
  if (!r) m_full_repaint_pending = true;
  if (m_hWnd) ::InvalidateRect(m_hWnd, r, erase ? TRUE : FALSE);
}

void Common_wnd::update_content(int code, std::unique_ptr<Update_content_commands> batch) {
  if (!batch || !batch->target || !assistance_interface_alive(batch->target)) return;
  // Read out first, because the call below gives the batch away.
  User_assistance_interface* target = batch->target;
  target->on_update_commands(std::move(batch), code);
}

int Common_wnd::update_pending(std::initializer_list<User_assistance_interface*> parts) {
  Thread_update_queue& queue = thread_update_queue();
  int applied = 0;
  const auto take = [&](User_assistance_interface* target) {
    if (!target) return;
    if (std::unique_ptr<Update_content_commands> batch = queue.take_for_target(target)) {
      update_content(0, std::move(batch));
      ++applied;
    }
  };
  take(this);
  for (User_assistance_interface* part : parts) take(part);
  // Comes after the batches, so the immediate paint shows their effect.
  if (m_hWnd) ::UpdateWindow(m_hWnd);
  return applied;
}
