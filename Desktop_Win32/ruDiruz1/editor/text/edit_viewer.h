// CEditViewer: everything of an editor that concerns pixels. This is the
// portable side of the interface, with the defaults of a viewer that draws
// nothing and measures every byte 8 pixels wide (tabs to the next multiple of
// four characters); the syntax viewer of the window code overrides it.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CISearchController;

struct Edit_rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class Browse_list;
class Animation_job;
struct Host_evaluation_context;
struct Combo_popup_definition;
class Token_combo_box_presenter;

class CEditViewer {
public:
  virtual ~CEditViewer() = default;

  // Mode 1 draws the caret, 2 erases it.
  virtual void DrawCaret(int /*mode*/) {}
  // A tick of the host's blink timer.
  virtual void OnCaretTimer() {}
  [[nodiscard]] virtual Edit_rect GetViewRect() const { return {}; }
  // A viewer drawn into a rectangle of its host moves there, its previous
  // area kept for repainting.
  virtual void SetViewRect(const Edit_rect& /*rect*/) {}
  // Whole rows that fit the rectangle.
  [[nodiscard]] virtual int GetPageLines(const Edit_rect& rect) const {
    int pitch = GetCharHeight() + GetLineSpacing();
    // an empty rectangle (left and top past right and bottom) holds none
    if (pitch <= 0 || rect.bottom <= rect.top) return 0;
    return static_cast<int>((static_cast<long long>(rect.bottom) - rect.top) / pitch);
  }
  [[nodiscard]] virtual bool IsWordWrap() const { return false; }
  virtual void SetWordWrap(bool /*on*/) {}
  [[nodiscard]] virtual int GetCharHeight() const { return 16; }
  [[nodiscard]] virtual int GetLineSpacing() const { return 0; }
  // Width in pixels of the first n bytes of a row.
  [[nodiscard]] virtual int GetTextExtent(const char* text, int n) const {
    int columns = 0;
    for (int i = 0; i < n; ++i) columns = text[i] == '\t' ? (columns / 4 + 1) * 4 : columns + 1;
    return columns * 8;
  }
  [[nodiscard]] virtual int GetScrollOffsetX() const { return 0; }
  [[nodiscard]] virtual int GetFirstVisibleLine() const { return 0; }
  // The last row the view rectangle shows (whole or in part it may be empty).
  [[nodiscard]] virtual int GetLastVisibleLine() const {
    return GetFirstVisibleLine() + std::max(GetPageLines(GetViewRect()), 1) - 1;
  }
  // Shows a row first, the caret left where it is.
  virtual void SetFirstVisibleLine(int /*row*/) {}
  // The caret state after every move, for the host (status bar, scrolling).
  virtual void PublishEditState(int /*offset*/, int /*anchor*/, int /*row*/, int /*x*/, int /*y*/) {}
  // Left and top margins in pixels.
  [[nodiscard]] virtual int GetLeftMargin() const { return 0; }
  [[nodiscard]] virtual int GetTopMargin() const { return 0; }
  [[nodiscard]] virtual int GetRightMargin() const { return 0; }
  virtual void EnsureCaretVisible() {}
  // Has the host redraw its frame (margins); false without a host.
  [[nodiscard]] virtual bool RefreshHostFrame() { return false; }
  // Has the host invalidate the text area; 1 after a layout change.
  virtual void Invalidate(int /*flag*/) {}
  // The main frame's status line (the incremental search shows itself there).
  virtual void SetMessageText(const char* /*text*/) {}
  // Tells the host that the text changed (the document marks itself modified).
  virtual void NotifyTextChanged() {}
  // Whether the text is drawn in the lexer's token colours (the Basic editor
  // indents and comments blocks only then).
  [[nodiscard]] virtual bool IsSyntaxColouring() const { return false; }
  // The go-to-line dialog of the host, opened with a number; the number
  // entered, or -1 when it was cancelled.
  [[nodiscard]] virtual int AskLineNumber(int /*initial*/) { return -1; }
  // Opens the status bar's find box for a controller with a text; false
  // when there is no status bar.
  virtual bool OpenFindBox(CISearchController* /*controller*/, const char* /*text*/) { return false; }
  // Whether Shift is held (F3 in the find box searches backward).
  [[nodiscard]] virtual bool IsShiftDown() const { return false; }
  // The names list at a point of the text area, shown without taking the
  // keys, which stay the editor's; shown again it is refilled where it is.
  // A name chosen in it comes back through CBasicEditor::choose_name.
  virtual void ShowNameList(const std::vector<std::string>& /*names*/, int /*x*/, int /*y*/) {}
  virtual void CloseNameList() {}
  // The list takes the keys, its second row (else its first) chosen.
  virtual void FocusNameList() {}
  // The browse list at a point of the text area, until it closes.
  virtual void ShowBrowseList(Browse_list& /*list*/, int /*x*/, int /*y*/) {}
  // The same shown by the job's thread while the editor goes on; `closed`
  // runs in this thread when the list has closed, unless the job was closed
  // first. False when the viewer cannot (the caller shows it itself).
  virtual bool PostBrowseList(std::shared_ptr<Browse_list> /*list*/, const std::shared_ptr<Animation_job>& /*job*/,
                              int /*x*/, int /*y*/, std::function<void()> /*closed*/) {
    return false;
  }
  // The host's token list (F8): its texts and Basic while the user may edit
  // the text, and then the host counts an evaluation as running until
  // EndHostEvaluation; false when the host has none.
  virtual bool GetHostEvaluationContext(Host_evaluation_context& /*context*/) { return false; }
  virtual void EndHostEvaluation() {}
  // The filled token list shown modally under a point of the text area;
  // true when a row was taken (its item in the definition's value item).
  virtual bool RunTokenList(Token_combo_box_presenter& /*presenter*/, Combo_popup_definition& /*definition*/,
                            int /*x*/, int /*y*/) {
    return false;
  }
};
