// CISearchEdit: the find box of the main frame's status bar, one for the
// process. It shows "Folding ISearch: " and a 200-pixel edit after it; each
// change of its text goes to its controller, F3 is offered to it, and Enter,
// Esc or the loss of the focus close the box.
#pragma once

#include <windows.h>

#include <string>

#include "common/controls/isearch_controller.h"

class CISearchEdit {
public:
  static constexpr const char* prompt = "Folding ISearch: ";  // 62667
  static constexpr int box_width = 200;

  [[nodiscard]] static CISearchEdit& instance();

  // Opens over the main frame's status bar; false without one.
  bool open_for(CISearchController* controller, const char* text, bool take_focus);
  // Closes the box (posting WM_CLOSE or destroying it at once) and gives the
  // focus back to the window that had it. The controller is told the flag:
  // 1 for Escape, 0 for Enter and a focus that went elsewhere.
  void close_box(int flag, bool post_close);
  [[nodiscard]] HWND edit() const noexcept { return m_edit; }
  [[nodiscard]] bool is_open() const noexcept { return m_edit && ::IsWindow(m_edit) && ::IsWindowVisible(m_edit); }
  [[nodiscard]] CISearchController* controller() const noexcept { return m_controller; }
  [[nodiscard]] std::string text() const;

  CISearchEdit(const CISearchEdit&) = delete;
  CISearchEdit& operator=(const CISearchEdit&) = delete;
  ~CISearchEdit() { CISearchController::forget_hook = nullptr; }

private:
  CISearchEdit();
  static LRESULT CALLBACK edit_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT on_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void text_maybe_changed();

  CISearchController* m_controller = nullptr;
  HWND m_edit = nullptr;
  HWND m_bar = nullptr;
  HWND m_focus_before = nullptr;
  WNDPROC m_default_proc = nullptr;
  std::string m_last_text;
  bool m_closing = false;
};
