// The document's edit workspace: one entry per named text (a module, a text
// control's value) with its undo queue and the line notices of its editors.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/zoZE010/vq_string.h"

// One undo step. A and B are the step numbers: steps with the same A form one
// undo group, A == B means the step is still open for merging.
struct SUndoQueueElem {
  int type = 0;
  int step_a = 0;
  int step_b = 0;
  int position = 0;
  char* text = nullptr;  // malloc'd, NUL-terminated
  int text_capacity = 0;
  int text_length = 0;
  char character = 0;
  int caret_position = 0;
  SUndoQueueElem* next = nullptr;
  SUndoQueueElem* previous = nullptr;

  SUndoQueueElem() = default;
  SUndoQueueElem(const SUndoQueueElem&) = delete;
  SUndoQueueElem& operator=(const SUndoQueueElem&) = delete;
  ~SUndoQueueElem();

  void SetStepNo(int a, int b) noexcept {
    step_a = a;
    step_b = b;
  }
};

// The entry of one text: its undo queue. `current` is the step the next undo
// undoes, null when everything is undone.
class SDocWorkspace {
public:
  SDocWorkspace() = default;
  SDocWorkspace(const SDocWorkspace&) = delete;
  SDocWorkspace& operator=(const SDocWorkspace&) = delete;
  ~SDocWorkspace() { FreeUndoQueue(); }

  // Drops the steps after the current one (the redo side), appends a step
  // numbered (number, number) holding its own copy of the text (length bytes)
  // and makes it the current and last step.
  void AddUndoStep(int type, int position, int caret_position, int length, const char* text, char character, int number);
  // Drops the redo side: the last step becomes the current one.
  void PrepareJoinUndoStep();
  void FreeUndoQueue() noexcept;
  [[nodiscard]] bool IsUndoQueueEmpty() const noexcept { return current == nullptr; }
  [[nodiscard]] bool IsRedoQueueEmpty() const noexcept { return current ? current->next == nullptr : first == nullptr; }
  [[nodiscard]] int step_count() const noexcept { return m_steps; }

  // A bookmark on a row: flag true turns it over (the editor's key), false
  // sets it (the find dialog marking every row it finds).
  void SetBookmark(int line, bool flag);
  // The rows with a bookmark, in the order they were set.
  std::vector<long> bookmarks;
  // View settings of the text, kept for every editor that shows it.
  void ShowLineNumbers(bool on) noexcept { show_line_numbers = on; }
  void ShowSymbolLines(bool on) noexcept { show_symbol_lines = on; }
  bool show_line_numbers = false;
  bool show_symbol_lines = false;
  // Where the text was left: the caret's line and the first line shown
  // (0-based; -1 while none is kept).
  int cursor_line = -1;
  int first_line = -1;

  SUndoQueueElem* first = nullptr;
  SUndoQueueElem* last = nullptr;
  SUndoQueueElem* current = nullptr;

private:
  void drop_after(SUndoQueueElem* step) noexcept;
  int m_steps = 0;
};

// A line notice: lines inserted (delta > 0) or removed before the marked line.
struct Text_lines_change {
  std::string name;
  int line = 0;
  int delta = 0;
  int marked_line = -1;
  int position_class = 0;
};

// Symbol lines shown in every Basic text ("&Global show symbol lines").
extern bool g_bShowSymbolLinesGlobal;

class CEditWorkspace {
public:
  CEditWorkspace() = default;
  CEditWorkspace(const CEditWorkspace&) = delete;
  CEditWorkspace& operator=(const CEditWorkspace&) = delete;

  // The entry for a name (case-insensitive), null when there is none.
  [[nodiscard]] SDocWorkspace* GetDocWorkspace(const vq_string& name) const;
  SDocWorkspace* AddDocWorkspace(const vq_string& name);
  SDocWorkspace* CreateDocWorkspace(const vq_string& name) { return AddDocWorkspace(name); }
  void TextLinesChanged(const vq_string& name, int line, int delta, int marked_line, int position_class);
  // The caret's line and the first line shown of a named text, kept for its
  // next showing; -1 when none is kept.
  void SetCursorLineNo(const vq_string& name, int line) { AddDocWorkspace(name)->cursor_line = line; }
  [[nodiscard]] int GetCursorLineNo(const vq_string& name) const;
  void SetDocumentLineNo(const vq_string& name, int line) { AddDocWorkspace(name)->first_line = line; }
  [[nodiscard]] int GetDocumentLineNo(const vq_string& name) const;
  // The notices received, oldest first (the bookmarks and line data follow them).
  [[nodiscard]] const std::vector<Text_lines_change>& line_changes() const noexcept { return m_changes; }

private:
  static std::string key_of(const vq_string& name);
  std::map<std::string, std::unique_ptr<SDocWorkspace>> m_entries;
  std::vector<Text_lines_change> m_changes;
};
