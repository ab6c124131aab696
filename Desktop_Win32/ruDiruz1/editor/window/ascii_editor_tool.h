// Ascii_editor_tool: edits a short text in place over a rectangle of a
// window that has no edit control (the caption of a windowless combo). It
// draws the hosted editor into that window, blinks the caret with a timer on
// it and runs a modal message loop over the window's mouse and key messages
// until Enter, Esc, Tab (when the record asks), a click outside the area or
// the loss of the focus ends the edit; the result is then in the record.
#pragma once

#include <windows.h>

#include "editor/text/hosted_edit.h"

class Ascii_editor_tool : public Hosted_edit {
public:
  static constexpr UINT_PTR first_timer_id = 1001;
  static constexpr UINT caret_period_ms = 400;

  Ascii_editor_tool();
  ~Ascii_editor_tool() override;

  // Runs the whole edit; 0.
  int attach(Ascii_editor_tool_host& host);
  // The area, in screen coordinates, holds the point.
  [[nodiscard]] bool hit_test(POINT screen) const;
  // Paints the editor into a device context of the host window.
  void update_viewer_area(HDC dc);
  [[nodiscard]] UINT_PTR timer_id() const noexcept { return m_timer; }

  [[nodiscard]] int GetCharHeight() const override { return m_char_height; }
  [[nodiscard]] int GetLineSpacing() const override { return 0; }
  [[nodiscard]] int GetTextExtent(const char* text, int n) const override;
  [[nodiscard]] int GetScrollOffsetX() const override { return m_scroll_x; }
  void DrawCaret(int mode) override;
  void EnsureCaretVisible() override;

protected:
  void invalidate_host(const Edit_rect& area, const Edit_rect& previous) override;
  void on_finished(const Edit_rect& last_area) override;
  [[nodiscard]] bool is_ctrl_down() const override { return ::GetKeyState(VK_CONTROL) < 0; }

private:
  // True when the message was the tool's.
  bool handle(MSG& msg);
  void paint_now();
  HWND m_window = nullptr;
  HFONT m_font = nullptr;
  HDC m_measure_dc = nullptr;
  int m_char_height = 13;
  int m_scroll_x = 0;
  UINT_PTR m_timer = 0;
  bool m_caret_on = true;
};
