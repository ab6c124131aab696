// A small editor bound to an edit workspace, with a fixed-width viewer.
#pragma once

#include <string>

#include "editor/text/ascii_editor.h"
#include "editor/text/edit_viewer.h"
#include "platform/kernel/basic/edit_workspace.h"

class Test_viewer : public CEditViewer {
public:
  bool wrap = false;
  int page_rows = 0;
  int width = 100;
  int draws = 0;
  std::string message;
  // The find box: its controller and text while open.
  CISearchController* find_box = nullptr;
  std::string find_text;
  bool shift = false;
  bool OpenFindBox(CISearchController* controller, const char* text) override {
    find_box = controller;
    find_text = text;
    return true;
  }
  bool IsShiftDown() const override { return shift; }
  void SetMessageText(const char* text) override { message = text; }
  bool IsWordWrap() const override { return wrap; }
  void SetWordWrap(bool on) override { wrap = on; }
  void DrawCaret(int) override { ++draws; }
  Edit_rect GetViewRect() const override { return {0, 0, width, page_rows * 16}; }
};

struct Bound_editor {
  CEditWorkspace workspace;
  Test_viewer viewer;
  Ascii_editor editor;

  Bound_editor() {
    editor.set_viewer(&viewer);
    editor.set_edit_workspace(&workspace);
    editor.set_workspace_name("Module1");
  }
  Edit_text_buffer& buffer() { return editor.get_text_buffer(); }
  Edit_caret& caret() { return editor.get_caret(); }
  SDocWorkspace& entry() { return *editor.get_doc_workspace(); }

  // Loads a text the way an editor does: not undoable.
  void load(const std::string& text) {
    bool was = buffer().is_undo_recording();
    buffer().set_undo_recording(false);
    buffer().reset();
    editor.insert_text(text.data(), 0, static_cast<int>(text.size()));
    buffer().set_undo_recording(was);
    editor.ensure_line_layout();
    caret().reset();
  }
  // Types one character at the caret and moves the caret after it.
  void type(char ch) {
    int at = caret().offset();
    buffer().insert_chars(ch, 1, at);
    caret().set_position(at + 1, editor.row_of_offset(at + 1, false), 0);
  }
  void type(const std::string& text) {
    for (char ch : text) type(ch);
  }
};

// Each line's text followed by "\n" when it has a line end.
inline std::string dump(const Edit_text_buffer& buffer) {
  std::string text;
  for (const SEditTextPart* line = buffer.first_line(); line; line = line->next) {
    text.append(line->text, static_cast<std::size_t>(line->length));
    if (line->has_line_end()) text += '\n';
  }
  return text;
}
