#pragma once
// The data-bound multi-line text control of repository dialogs and pages. The
// editor engine holds the text, caret, undo and the UserInput mode; the
// control gives it a window, binds the text to a Basic value expression
// (a change elsewhere shows at once), asks the data server for the right to
// edit before the first change, and commits what the user typed through its
// commit statement with UserInput set to the text, in one undoable
// transaction, when the user leaves it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "editor/text/basic_editor.h"
#include "editor/window/edit_text_window.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/zoZE010/string_merge_tool.h"
#include "spreadsheet/window/win/open_combo_frame.h"

class Basic_presenter_script;

inline constexpr const char* vq_edit_text_ctrl_class = "VQEditTextCtrl";

class CVQEditTextCtrl : public Edit_text_window, public CFitDlgControl, private User_input_runner {
public:
  static iSensor_class& sensor_class();
  static iSensor_id text_sensor;
  // The font name, size and attributes, the text and the background colour.
  static iSensor_id font_name_sensor, font_size_sensor, font_attributes_sensor, text_colour_sensor, back_colour_sensor;
  // The cursor targets: the caret's offset, the line of the selection's
  // other end, the caret's line and its point in the text area.
  static iSensor_id cursor_pos_sensor, selection_end_sensor, line_no_sensor, cursor_x_sensor, cursor_y_sensor;
  static constexpr UINT refused_message = WM_USER + 66;
  // The refusal's kind (its wParam): the store refused the text, or the text written back does not compile.
  static constexpr WPARAM store_refused = 0, compile_error = 1;
  // The data server's command asking for the right to edit.
  static constexpr std::uint32_t edit_right_call = 0x6000;
  // The face's query whether the right is already held.
  static constexpr std::int32_t edit_right_held_query = 170137;
  // The command that puts a tracked module text's caret on a line (its
  // value, 1-based; data 1 highlights the line too).
  static constexpr std::uint32_t go_to_line_command = 0x100;
  // The blink timer of the caret: the first free id from here, every 400 ms.
  static constexpr UINT_PTR first_caret_timer = 1001;
  static constexpr UINT caret_blink_ms = 400;

  explicit CVQEditTextCtrl(const iSensor_class* subclass = nullptr);
  ~CVQEditTextCtrl() override;

  // The options the builder sets.
  void SetBuilderText(std::string text) { m_sWorkspaceKey = std::move(text); }
  void SetDisplayOptions(bool track, int kind) noexcept {
    m_bTracking = track;
    m_nTrackingKind = kind;
  }
  [[nodiscard]] int GetTrackingKind() const noexcept { return m_nTrackingKind; }
  // A command window: its editor runs the lines typed into it, the store
  // neither fills nor takes its text, and it may always be edited.
  void SetReadOnly(bool on) noexcept {
    m_bReadOnly = on;
    editor().set_immediate_mode(on);
  }
  [[nodiscard]] bool IsReadOnly() const noexcept { return m_bReadOnly; }
  // The margin left of the text, 19 pixels wide: the marked line's arrow,
  // bookmarks and breakpoints. With line numbers it is 39 pixels wide and
  // numbers the rows too (the text's workspace may also ask for numbers).
  void SetOptionValue(bool margin);
  void SetMarginOption(bool line_numbers);
  [[nodiscard]] bool HasMargin() const noexcept { return m_bMargin; }
  [[nodiscard]] bool HasLineNumbers() const noexcept { return m_bLineNumbers; }
  [[nodiscard]] int MarginWidth() const noexcept { return m_bLineNumbers ? 39 : m_bMargin ? 19 : 0; }
  // Paints the margin into the window's frame.
  void PaintMargin();
  // The Basic editor of the control: kind 2 (embedded) unless the builder
  // makes it a module editor (kind 1), whose committed text is compiled.
  [[nodiscard]] CBasicEditor& basic_editor() noexcept { return static_cast<CBasicEditor&>(editor()); }
  // A side of a difference panel (1 left, 2 right; 0 none). Sides pair in
  // the order they are made: a side 2 pairs with the last side 1 made and
  // not yet paired (a third side 1 waits for a fourth control); with none it
  // stays alone. A pair shares one merge tool and one comparison.
  void SetDiffSide(int side) noexcept;
  [[nodiscard]] int GetDiffSide() const noexcept { return m_nDiffSide; }
  // The other side of the pair; null when not paired (or without a window).
  [[nodiscard]] CVQEditTextCtrl* DiffPartner() const;
  // The pair's comparison: made once of both sides' values and kept until
  // either side reads its value again or CloseDiff; each side then shows
  // its text laid out so that the lines both share face each other, its
  // differing lines marked, and the partner follows this side's scroll. The
  // item shown records the panel: its "DiffPanel" becomes the side 1's
  // window. Null when not paired or without an item.
  const Show_diff_result* UpdateDiffPanel();
  [[nodiscard]] const Show_diff_result* DiffResult() const noexcept;
  // Drops the pair's comparison (both sides show their texts as they are).
  void CloseDiff();
  // The partner takes this side's scroll bars, first row and horizontal
  // scroll, and is drawn at once.
  void SyncPartnerScroll();
  // On a paired side: the kind of each of its lines against the other side
  // (0 equal) and the caret's line (from 0); empty and -1 when not paired.
  [[nodiscard]] std::vector<std::int32_t> DiffLineKinds();
  [[nodiscard]] int DiffCurrentLine();
  // The command that puts the caret of a paired side on a line (its value,
  // from 0) and gives it the focus.
  static constexpr std::uint32_t diff_go_to_line_command = 0x10000014;
  // The token list of F8: the collection of items, the statement that
  // leaves the chosen item's token in "g_sTokenString", and the filter.
  void SetTokenList(std::string collection, std::string action, std::string filter) {
    m_sTokenCollection = std::move(collection);
    m_sTokenAction = std::move(action);
    m_sTokenFilter = std::move(filter);
  }
  // The key hook of a definition: with both expressions set, a key (not
  // Shift, Ctrl or Alt alone) sets "_ppKeyCode" and "_ppKeyModifiers"
  // (4 Shift, 2 Ctrl, 1 Alt); when the want-key expression then gives
  // nonzero, the on-key-down statement runs with UserInput the whole text,
  // and a nonzero value keeps the key from the editor.
  void SetWantKeyExpression(std::string expression) { m_sWantKey = std::move(expression); }
  void SetOnKeyDownExpression(std::string expression) { m_sOnKeyDown = std::move(expression); }
  // True when the hook took the key.
  bool RunKeyHook(int key);
  // The cursor targets of a definition: after each move of the caret the
  // values that changed are assigned to their targets, in the order offset,
  // selection end (the 0-based line of the selection's other end, -1 when
  // nothing is selected), line (0-based), x and y (pixels in the text
  // area). A change of the offset, selection-end or line target's value
  // made elsewhere moves the caret there, except while the user's typing
  // waits to be committed; the x and y targets are only written.
  void SetCursorPosTarget(const std::string& expression) { set_cursor_target(0, expression); }
  void SetSelectionEndTarget(const std::string& expression) { set_cursor_target(1, expression); }
  void SetLineNoTarget(const std::string& expression) { set_cursor_target(2, expression); }
  void SetCursorXTarget(const std::string& expression) { set_cursor_target(3, expression); }
  void SetCursorYTarget(const std::string& expression) { set_cursor_target(4, expression); }
  // Writes the targets whose value is not marked unchanged (-1; -2 for the
  // selection end) and differs from the one last written or read.
  void OnCaretMoved(int position, int selection_end, int line, int x, int y);
  // The font and colour expressions, each its sensor's: a change of a value
  // gives the text its font and colours again.
  void SetFontNameExpression(const std::string& expression) { set_look_expression(0, expression); }
  void SetFontSizeExpression(const std::string& expression) { set_look_expression(1, expression); }
  void SetFontAttrExpression(const std::string& expression) { set_look_expression(2, expression); }
  void SetTextColorExpression(const std::string& expression) { set_look_expression(3, expression); }
  void SetBkgColorExpression(const std::string& expression) { set_look_expression(4, expression); }
  // The font (only when a font expression is set) and colours the values give.
  void ApplyFontAndColours();
  // What the list's table works with (the document's presentations, store and Basic).
  void SetServices(const Combo_table_services& services) { m_services = services; }
  // True from the token list's opening until its token is in (or none is).
  [[nodiscard]] bool IsEvaluating() const noexcept { return m_bEvaluating; }
  // The value (text) expression.
  void LoadInvariantsLayout(const std::string& expression);
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Shows the value's text unless the user is typing into this control for
  // the same item (a change for another item commits the typed text first).
  void LoadText();
  [[nodiscard]] std::string GetText();
  // The first statement string, else the second, with "=UserInput"
  // appended when it does not name UserInput; kept once worked out.
  [[nodiscard]] const std::string& GetCommitStatement();
  // The builder's name for the text, and the item's id: each item's text
  // has an undo queue of its own in the document's edit workspace. With
  // tracking kind 1 it is "#INV_" and the item's type name, with kind 2 the
  // item's name (either when it gives one).
  [[nodiscard]] std::string GetWorkspaceKey() const;
  // Asked before the first change; `reloaded` tells whether the text was read again.
  bool RequestEditRight(bool* reloaded = nullptr);
  // Commits what waits in this control's editor; false (the text kept,
  // last_commit_error says why) when the store refused it.
  bool CommitPendingInput();
  [[nodiscard]] const std::string& last_commit_error() const noexcept { return m_sCommitError; }
  // A module editor's text after its commit: compiled; a failure puts the
  // caret on the line it names and tells the user ("Module, line N: why").
  // True when the text compiles (or the editor is no module editor).
  bool CheckModuleText();
  // Puts the caret at the start of a line (1-based; past the end: the last
  // line), gives the control the focus and shows the line, highlighted when
  // asked. The caret so placed stays when the text's place is put back,
  // until the text is loaded again or ForgetGoToLine.
  void GoToLine(int line, bool highlight = false);
  void ForgetGoToLine() noexcept { m_bGoToPlaced = false; }
  // Tracking kinds 1 (a type's invariants module) and 2 (a Basic module):
  // where the caret was left (its line and the first line shown) is kept in
  // the document's edit workspace under the text's key when the user leaves
  // the text, and put back when the text shows again; kind 4 puts a plain
  // text's caret back without keeping it.
  void SaveWorkspace();
  void RestoreCursorFromWorkspace();
  // Makes the text control whose editor collects UserInput commit it (before
  // a command, a save or a refresh); false when the store refused it.
  static bool EndActiveUserInput();
  // True while the focus is on a window of the editor's own (its names
  // list, the token list): leaving the text for it commits nothing; the
  // commit comes when the focus goes on from there to another window.
  [[nodiscard]] bool IsCommitSuspended() const noexcept { return m_bCommitSuspended; }
  // The caret's blink timer while the control has the focus; 0 none.
  [[nodiscard]] UINT_PTR caret_timer() const noexcept { return m_nCaretTimer; }

  // --- the data-bound control
  void on_data_server_changed() override;
  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override;
  bool UpdateState(bool force) override;
  void OnStateEvaluated() override;
  void OnPageActivated() override;
  bool IsUpdateBlockedByFocus(std::uint32_t flags) override;
  const char* GetWindowClassName() const override { return vq_edit_text_ctrl_class; }
  void OnTextValueChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void OnLookChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) { ApplyFontAndColours(); }
  void OnCursorTargetChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);

  // --- the token list
  bool host_evaluation_context(Host_evaluation_context& context) override;
  void end_host_evaluation() override;
  bool run_token_list(Token_combo_box_presenter& presenter, Combo_popup_definition& definition,
                      const RECT& anchor) override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  [[nodiscard]] bool tracks_caret() const override { return m_bTracking; }
  [[nodiscard]] bool draws_own_margin() const override { return MarginWidth() > 0; }
  void names_list_closed() override;
  // The data server's entries (the item's operations) before the editor's own.
  void add_host_menu_entries(HMENU menu) override;
  bool run_host_menu_command(int id) override;

private:
  class Bound_editor;
  void run(const vq_string& command, const vq_string& text) override;
  [[nodiscard]] bool window_exists() const { return m_hWnd && ::IsWindow(m_hWnd); }
  [[nodiscard]] bool editable_state() const;
  void on_kill_focus(HWND next);
  // The user left the text for `next`: what was typed is committed.
  void leave(HWND next);
  void start_caret_timer();
  void kill_caret_timer();
  void move_to_line(int line);
  [[nodiscard]] bool tracks_workspace() const noexcept {
    return m_bTracking && (m_nTrackingKind == 1 || m_nTrackingKind == 2);
  }
  void set_look_expression(int which, const std::string& expression);
  void set_cursor_target(int which, const std::string& expression);
  void caret_reported(int offset, int anchor, int x, int y);
  // The caret's offset, selection-end line, line, x and y.
  void caret_values(long values[5]);
  // A target's value as a whole number; nullopt when it gives none.
  [[nodiscard]] std::optional<long> cursor_target_value(int which);

  std::string m_sWorkspaceKey = "Document.txt";
  std::string m_sCommitStatement;
  std::string m_sCommitError;
  const void* m_pCurrentItem = nullptr;  // compared only: the item the text was loaded for
  bool m_bTracking = false;
  int m_nTrackingKind = 0;
  bool m_bReadOnly = false;
  bool m_bMargin = false;
  bool m_bLineNumbers = false;
  bool m_bDestroying = false;
  int m_nDiffSide = 0;
  CVQEditTextCtrl* m_pDiffPartner = nullptr;
  struct Diff_pair;
  std::shared_ptr<Diff_pair> m_pDiffPair;  // shared by both sides
  kernel::qItem_ptr m_pDiffItem;           // the item the comparison was made for
  void leave_diff_pair() noexcept;
  std::string m_sTokenCollection, m_sTokenAction, m_sTokenFilter;
  std::string m_sWantKey, m_sOnKeyDown;
  std::string m_sLookExpressions[5];  // font name, size, attributes, text colour, background
  std::string m_sCursorTargets[5];    // offset, selection end, line, x, y
  long m_nCursorTargetValues[5] = {-1, -2, -1, -1, -1};  // last written or read
  bool m_bWritingCursorTargets = false;
  long m_nCaretValues[5] = {};  // the caret's, when last reported
  bool m_bLoadingText = false;
  bool m_bGoToPlaced = false;
  std::string m_sShownKey;  // the workspace key of the text shown
  Combo_table_services m_services;
  std::unique_ptr<Basic_presenter_script> m_pTokenScript;
  bool m_bEvaluating = false;
  bool m_bReloadAfterEvaluation = false;
  bool m_bCommitSuspended = false;
  UINT_PTR m_nCaretTimer = 0;
};
