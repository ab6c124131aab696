// The hosted editor: a Basic editor that edits a short text in place over a
// rectangle of a window that has no edit control of its own (the caption of a
// windowless combo). This is its portable side: the record the embedding
// fills, the editor, the area that grows with the text within its bounds, the
// keys that end an edit and the result. The window side (Ascii_editor_tool)
// adds painting, the caret timer and the modal message loop.
#pragma once

#include "editor/text/basic_editor.h"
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
  int caret_placement = 1;    // 1 caret at the end, 0 at the start, 2 all selected
  bool load_flag = false;     // the source text is empty
  bool tab_ends = false;      // Tab without Ctrl ends the edit
  Ascii_editor* editor = nullptr;  // out: the editor while the edit lasts
};

class Hosted_edit : public CEditViewer {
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
  // Asked before every key; true when the key ended the edit.
  bool on_editor_key(int key, int mask);
  [[nodiscard]] CBasicEditor& editor() noexcept { return m_editor; }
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
  class Editor : public CBasicEditor {
  public:
    explicit Editor(Hosted_edit& owner) : m_owner(owner) {}
    bool pre_key_down(int key, int, int mask) override { return m_owner.on_editor_key(key, mask); }
    // keys and characters go to the engine, the host's messages do the rest
    Hosted_edit& m_owner;
  };
  void load(const vq_string& text);
  Editor m_editor{*this};
  Ascii_editor_tool_host* m_host = nullptr;
  Edit_rect m_area = empty_edit_rect;
  Edit_rect m_previous = empty_edit_rect;
  Edit_rect m_minimum = empty_edit_rect;
  Edit_rect m_maximum = empty_edit_rect;
  bool m_active = false;
  bool m_ended = false;
};
