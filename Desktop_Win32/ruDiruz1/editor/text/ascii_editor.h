// Ascii_editor: the text editor engine. It owns the text (with its undo steps
// in the document's edit workspace), the caret and the wrapped-row layout, and
// draws nothing itself: pixels go through the attached viewer. This file holds
// the engine's text side; the window side forwards messages to it.
#pragma once

#include <string>
#include <unordered_map>

#include "editor/text/edit_caret.h"
#include "editor/text/edit_text_buffer.h"
#include "platform/zoZE010/maps.h"
#include "platform/zoZE010/vq_string.h"

class CEditViewer;
class CEditWorkspace;
class SDocWorkspace;
class Ascii_editor_line_iterator;

class Ascii_editor {
public:
  Ascii_editor();
  virtual ~Ascii_editor();
  Ascii_editor(const Ascii_editor&) = delete;
  Ascii_editor& operator=(const Ascii_editor&) = delete;

  [[nodiscard]] Edit_text_buffer& get_text_buffer() noexcept { return m_text; }
  [[nodiscard]] const Edit_text_buffer& get_text_buffer() const noexcept { return m_text; }
  [[nodiscard]] Edit_caret& get_caret() noexcept { return m_caret; }
  [[nodiscard]] const Edit_caret& get_caret() const noexcept { return m_caret; }
  void set_viewer(CEditViewer* viewer) noexcept { m_viewer = viewer; }
  [[nodiscard]] CEditViewer* get_viewer() const noexcept { return m_viewer; }
  void set_single_line(bool on) noexcept { m_single_line = on; }
  [[nodiscard]] bool is_single_line() const noexcept { return m_single_line; }

  // Workspace binding: the entry for the workspace name, made when missing;
  // null when the editor is bound to no edit workspace.
  void set_edit_workspace(CEditWorkspace* workspace) noexcept { m_workspace = workspace; }
  [[nodiscard]] CEditWorkspace* get_edit_workspace() const noexcept { return m_workspace; }
  [[nodiscard]] SDocWorkspace* get_doc_workspace() const;
  void set_workspace_name(const vq_string& name) { m_workspace_name = name; }
  [[nodiscard]] const vq_string& get_workspace_name() const noexcept { return m_workspace_name; }
  [[nodiscard]] bool is_undo_empty() const;
  [[nodiscard]] bool is_redo_empty() const;

  // Rows: lines are cut into display rows only with the viewer's word wrap on
  // and not in single-line mode. A line without a table is one row.
  [[nodiscard]] bool wraps_rows() const;
  [[nodiscard]] const long_array* row_table(int line_index) const;
  [[nodiscard]] std::unordered_map<long, long_array>& row_breaks() noexcept { return m_row_breaks; }
  [[nodiscard]] int get_row_total() const noexcept;
  [[nodiscard]] int row_count() const;
  // Kind 1: rows removed, 2: rows inserted, between two line indexes.
  virtual void update_row_breaks(int kind, int first_line, int last_line);
  virtual void ensure_line_layout();
  [[nodiscard]] int line_of_position(int position) const;

  [[nodiscard]] int get_row_height() const;
  [[nodiscard]] int caret_row(Ascii_editor_line_iterator* it, bool at_row_end) const;
  [[nodiscard]] int row_of_offset(int offset, bool at_row_end) const;
  void get_caret_point(int& x, int& y, Ascii_editor_line_iterator* it, bool at_row_end) const;
  virtual void report_caret(int offset, int anchor, int row, int x, int y);

  // The whole text, lines joined by one LF, no LF after the last line.
  [[nodiscard]] vq_string get_text() const;
  [[nodiscard]] std::string get_text_bytes() const;
  // A heap copy (free with free): an LF after every line that has a line end,
  // the last one replaced by the terminating NUL; length gets the buffer length.
  [[nodiscard]] char* get_text_copy(int* length) const;
  [[nodiscard]] vq_string get_selected_text() const;
  [[nodiscard]] int external_to_internal_offset(int offset) const;
  // Inserts count bytes (-1: up to the NUL) at an offset; CR dropped, LF a
  // line end, single-line mode stops at the first LF. The number inserted, or
  // the new length when the buffer held no line.
  int insert_text(const char* text, int offset, int count);

private:
  Edit_text_buffer m_text;
  Edit_caret m_caret;
  vq_string m_workspace_name;
  CEditViewer* m_viewer = nullptr;
  CEditWorkspace* m_workspace = nullptr;
  std::unordered_map<long, long_array> m_row_breaks;
  int m_text_width = 2000;
  int m_row_total = 0;
  bool m_single_line = false;
  int m_marked_line = -1;
};
