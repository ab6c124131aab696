// The hosted editor: a Basic editor that edits a short text in place over a
// rectangle of a window that has no edit control of its own (the caption of a
// windowless combo). This is its portable side: the record the embedding
// fills, the editor, the area that grows with the text within its bounds, the
// keys that end an edit and the result. The window side (Ascii_editor_tool)
// adds painting, the caret timer and the modal message loop.
#pragma once

#include "editor/text/embedded_editor.h"
#include "editor/text/edit_viewer.h"
#include "platform/zoZE010/vq_string.h"

// An area that is empty: nothing is drawn or invalidated.
inline constexpr Edit_rect empty_edit_rect{2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1};

struct Ascii_editor_tool_host {
  void* window = nullptr;     // the host window (HWND)
  int platform_value = 1874;  // handed to the message loop with the record
  Edit_rect rectangle{};      // the first area, also its minimum and maximum
  vq_string initial_text;     // not empty: the edit starts with it and counts as changed
  vq_string source_text;      // the text edited; Esc goes back to it
  vq_string result_text;      // out: the text at the end of the edit
  // How the caret is placed when the text is loaded (Embedded_ascii_editor):
  // 1 at the end, 0 at the start, 2 at the load point, 3 at the load offset.
  int caret_placement = 1;
  int load_x = -1, load_y = -1, load_offset = -1;
  bool load_flag = false;     // the whole text selected (the source text is empty)
  bool tab_ends = false;      // Tab without Ctrl ends the edit
  Ascii_editor* editor = nullptr;  // out: the editor while the edit lasts
};

class Hosted_edit : public CEditViewer, public Ascii_editor_observer {
public:
  Hosted_edit();
  ~Hosted_edit() override;
  Hosted_edit(const Hosted_edit&) = delete;
  Hosted_edit& operator=(const Hosted_edit&) = delete;

  // Steps before the message loop: wires the editor to the record and loads the text.
  void begin(Ascii_editor_tool_host& host);
  // Ends the edit: the result text goes into the record.
  void finish_editing();
  [[nodiscard]] bool is_ended() const noexcept { return m_ended; }
  [[nodiscard]] bool is_active() const noexcept { return m_active; }
  // The editor asks before every key: Enter, Esc (back to the source text)
  // and Tab when the record asks (Ctrl up) end the edit; true then.
  bool on_editor_key(int key, int repeat, int mask) override;
  // The caret stays at the text's ends.
  bool on_char_left_at_start(int) override { return true; }
  bool on_char_right_at_end(int) override { return true; }
  [[nodiscard]] Embedded_ascii_editor& editor() noexcept { return m_editor; }
  [[nodiscard]] const Edit_rect& area() const noexcept { return m_area; }
  [[nodiscard]] const Edit_rect& previous_area() const noexcept { return m_previous; }
  void set_bounds(const Edit_rect& minimum, const Edit_rect& maximum) noexcept {
    m_minimum = minimum;
    m_maximum = maximum;
  }
  // The area fitted to the whole text: as wide as the text plus 20 pixels
  // and as high as it, within the minimum and the maximum area; a text too
  // wide for the maximum moves the left edge left.
  void fit_area_to_text();

  // Viewer: the text is drawn in the area, one row of the host's font.
  [[nodiscard]] Edit_rect GetViewRect() const override { return m_area; }
  void SetViewRect(const Edit_rect& rect) override {
    m_previous = m_area;
    m_area = rect;
  }
  [[nodiscard]] bool IsWordWrap() const override { return true; }
  void NotifyTextChanged() override { fit_area_to_text(); }
  void Invalidate(int flag) override;

protected:
  // The window side: the union of both areas is to be repainted.
  virtual void invalidate_host(const Edit_rect& /*area*/, const Edit_rect& /*previous*/) {}
  // The window side after the result is set (timer killed, area repainted).
  virtual void on_finished(const Edit_rect& /*last_area*/) {}
  // Ctrl held (Tab with Ctrl does not end the edit).
  [[nodiscard]] virtual bool is_ctrl_down() const { return false; }

private:
  Embedded_ascii_editor m_editor;
  Ascii_editor_tool_host* m_host = nullptr;
  Edit_rect m_area = empty_edit_rect;
  Edit_rect m_previous = empty_edit_rect;
  Edit_rect m_minimum = empty_edit_rect;
  Edit_rect m_maximum = empty_edit_rect;
  bool m_active = false;
  bool m_ended = false;
};
