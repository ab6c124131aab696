// The window "VQSheetView" that shows one kernel spreadsheet model: headers,
// frozen rows and columns, cells of every kind (text that spills into empty
// neighbours, checks, pictures, icons), the focus frame and selection; keys,
// wheel and scroll bars move the focus and the view, the mouse selects,
// toggles checks and drags column and row borders. A text cell is edited in
// place: the value goes to the model and is committed as "UserInput" through
// the control's target in one store transaction; a value the model or the
// store refuses keeps the editor open with the refusal's message.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/zoZE010/vq_date.h"
#include "spreadsheet/grid/grid_geometry.h"
#include "spreadsheet/grid/spreadsheet_win_interface.h"
#include "spreadsheet/grid/win/grid_face.h"

inline constexpr const char* sheet_view_class = "VQSheetView";

class Viz_interpreter;
class CSheetListBox;
class CSpreadsheetGrid;

// The calendar of a date cell's edit: a child window the grid lays over the
// cell's place below it. It ends the grid's edit (`EndCellEdit`) when it
// closes or loses the focus; the grid then takes its date unless it was
// cancelled. The program sets the drop-down calendar's at start-up.
class Sheet_date_editor {
public:
  virtual ~Sheet_date_editor() = default;
  // Makes the window anew: a child of `parent` at `rect` (its client
  // pixels), the views laid out, holding `date`; the result starts at 0.
  virtual bool create(HWND parent, const RECT& rect, const vq_date& date) = 0;
  [[nodiscard]] virtual HWND window() const = 0;
  [[nodiscard]] virtual vq_date date() const = 0;
  // 0 nothing chosen yet, 1 a day was chosen, 2 cancelled.
  [[nodiscard]] virtual int result() const = 0;
};

class CSpreadsheetGrid : public CGridFace, public CFitDlgControl, public sheet_grid::iSheet_grid_window {
public:
  // Edit states.
  enum : int { edit_none = 0, edit_text = 1, edit_list = 2, edit_date = 3 };
  static constexpr UINT_PTR focus_timer_base = 1050;
  static constexpr int editor_id = 1;
  // Option bits of a press: 1 leaves the selection, 2 is the context menu's
  // press (the focus moves, nothing else happens).
  static constexpr int keep_selection_option = 1, menu_press_option = 2;
  // Posted to the grid itself: the cells collected by RepaintCells are invalidated.
  static constexpr UINT repaint_cells_message = WM_USER + 51;

  CSpreadsheetGrid();
  // With the sensor class of a derived grid (its parent this class's).
  explicit CSpreadsheetGrid(const iSensor_class* sensor_class);
  ~CSpreadsheetGrid() override;

  // The sensor class "CSpreadsheetGrid": the sheet sensor, whose value is
  // the number of a kernel sheet in the sheet table (`sheet_handles.h`).
  static iSensor_class& sensor_class();
  static iSensor_id sheet_sensor;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // A fixed model, or the owner's pointer that the grid follows.
  void SetSpreadsheet(kernel::iSpreadsheet* model);
  void BindSpreadsheet(kernel::iSpreadsheet** model);
  // The sheet sensor's expression; the grid shows the sheet its value
  // numbers, and nothing for a number the sheet table does not know.
  void SetSheetExpression(std::string expression);
  void ApplySheetValue(const variant& value);
  void OnSheetSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void SetTargetExpression(std::string target) { m_target = std::move(target); }
  void SetDisabled(bool on) { m_disabled = on; }
  // Data entry: Enter and the arrows in the text editor go to the grid as
  // its navigation message (key in wParam) instead of to the editor.
  static constexpr UINT navigation_message = WM_USER + 2;
  void SetDataEntry(bool on) noexcept { m_data_entry = on; }
  [[nodiscard]] bool data_entry() const noexcept { return m_data_entry; }
  // Non-zero: the grid offers its data server to the store's user operations.
  void EnableUserOperations(int value) noexcept { m_user_operations = value; }
  [[nodiscard]] int user_operations() const noexcept { return m_user_operations; }

  // --- the window side's questions ---
  kernel::iSpreadsheet* GetSpreadsheet() override;
  [[nodiscard]] bool is_live_and_visible() const override;
  [[nodiscard]] int first_visible_column() const override { return m_view.first_visible_column; }
  [[nodiscard]] int first_visible_row() const override { return m_view.first_visible_row; }
  void SetFirstVisibleCell(int column, int row) override;
  void SetFocusCell(int column, int row) override;
  void EnsureFocusVisible() override;
  // Collects the cells into the dirty range; message 1075 repaints them.
  void RepaintCells(const kernel::Sheet_area& cells) override;
  void OnRepaintCellsMessage();
  bool IsEditingCell(int& column, int& row) override;
  void EndCellEdit(bool keep_focus) override;
  void BeginCellEdit(int column, int row, int value) override;
  void queue_op(const sheet_grid::Sheet_op& op) override { m_pending_ops.push_back(op); }
  void rebind_item(kernel::qItem* item) override;
  sheet_grid::Sheet_win_communicator& communicator() override { return m_communicator; }

  // --- state read by tests and owners ---
  [[nodiscard]] const sheet_grid::View& view() const noexcept { return m_view; }
  [[nodiscard]] int edit_state() const noexcept { return m_edit_state; }
  // The process's one text editor window while this grid holds it, else null.
  [[nodiscard]] HWND editor() const noexcept { return editor_window(); }
  // The text editor window of the process (made by the first text edit of
  // any grid, kept when that grid goes), and the grid that holds it.
  [[nodiscard]] static HWND process_editor() noexcept;
  [[nodiscard]] static CSpreadsheetGrid* process_editor_grid() noexcept;
  // The message of the last refused value, shown under the editor.
  [[nodiscard]] const std::string& refusal() const noexcept { return m_refusal; }
  [[nodiscard]] const std::vector<sheet_grid::Sheet_op>& pending_ops() const noexcept { return m_pending_ops; }
  // Cells whose value could not be read while painting, since the window was made.
  [[nodiscard]] int failed_cells() const noexcept { return m_failed_cells; }

  // The text a cell shows (its format applied); empty for none.
  [[nodiscard]] std::string GetCellText(int column, int row) const { return cell_text(column, row); }
  // The cell under a client point.
  [[nodiscard]] sheet_grid::Cell CellFromPoint(int x, int y);
  void UpdateScrollBars() { update_scroll_bars(); }

  // The window a text edit runs in: a child of the grid with the style's
  // ES_ bits, answering the edit control's messages (text, selection,
  // modify flag, lines) and telling its parent EN_CHANGE. The program sets
  // the Basic editor's cell editor at start-up; without one the grid makes
  // a system edit control.
  using Cell_editor_factory = HWND (*)(CSpreadsheetGrid& grid, DWORD style, const RECT& rect, UINT id);
  static void SetCellEditorFactory(Cell_editor_factory factory) noexcept;
  [[nodiscard]] static Cell_editor_factory cell_editor_factory() noexcept;
  // Sent to the editor window with a key's WM_KEYDOWN arguments before the
  // grid looks at the key; nonzero: the editor handled it.
  [[nodiscard]] static UINT cell_key_message();
  // The Basic of the grid's document, whose "UserInput" the handlers read; null without one.
  [[nodiscard]] Viz_interpreter* basic_interpreter() const;
  // The structural operations the sheet's handlers queued during the edit
  // are carried out now.
  void ShiftCells() { run_pending_ops(); }
  // Starts a text edit of the cell with a start text (empty: the cell's own).
  void BeginTextEdit(int column, int row, const std::string& text, bool select_all);
  // Ends the text edit: the text goes to the model and is committed; false
  // (the editor stays open, the refusal kept) when it was refused.
  bool CommitTextEdit();
  void CancelTextEdit();
  // An auto-height cell's editor, and its row, as tall as the editor's lines;
  // false for other cells or without an edit.
  bool FitCellEditorToText();
  // A single-line editor as wide as its text and 20 pixels, not narrower
  // than it started unless the text fits, and within the grid.
  void FitSingleLineEditorWidth();
  void ToggleCheckCell(int x, int y);
  // Opens the date editor of a date cell under it, a child of the grid kept
  // inside it, with the focus; its date goes to the model and is
  // committed when the edit ends (a cancelled one writes nothing).
  void OpenDateEditor(int x, int y);
  // Ends a date edit: hides the editor and commits its date when a day was
  // chosen or the date moved from the one it opened on, unless it was
  // cancelled or is the cell's date.
  void EndDateEdit(bool keep_focus);
  [[nodiscard]] Sheet_date_editor* date_editor() const noexcept { return m_date_editor.get(); }
  // The grid's date editor, made for a grid on its first date edit; without
  // one a date cell opens nothing.
  using Date_editor_factory = std::unique_ptr<Sheet_date_editor> (*)(CSpreadsheetGrid& grid);
  static void SetDateEditorFactory(Date_editor_factory factory) noexcept;
  // The whole list edit of a list cell: the list opens (with `text` as its
  // search start), and a chosen item goes to the model and is committed; a
  // list closed without a choice writes nothing.
  virtual void OnDropDownResult(int column, int row, const char* text);
  void SelectCells(int left, int top, int right, int bottom);
  void CollapseSelection();
  // A column's width in pixels, as a border drag sets it: the sheet's.
  virtual void SetColumnWidth(int column, int width);

  // --- context menu and commands ---
  // The menu at a screen point; (-1, -1), the menu key, opens it at the
  // mouse. The point is pressed first, so the menu is the focused cell's.
  void OnContextMenu(HWND window, POINT screen);
  // A new pop-up with the data servers' entries; null when there is no
  // menu or nothing to show.
  virtual HMENU BuildContextMenu();
  // Draws what a cell shows before its content (an icon) and narrows the
  // content's rectangle by it; nothing by default.
  virtual void PaintCellDecoration(HDC /*dc*/, int /*x*/, int /*y*/, RECT& /*content*/) {}
  // Commands of the menu: the menu manager's actions first.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // "Properties" ends the menu in developer mode when the settings show it.
  static constexpr UINT properties_command = 11000;
  static constexpr const char* properties_text = "Properties";
  // What "Properties" shows: the program's property-sheet bar (the main
  // frame sets it); nothing without one.
  using Properties_handler = void (*)(HWND grid);
  static void SetPropertiesHandler(Properties_handler handler) noexcept;
  void OnPropertiesCommand();
  // The menu of the running text edit, at a screen point ((-1, -1): under
  // the caret): the grid's menu without a press, so the edit stays open
  // until a command commits it.
  void OnEditorContextMenu(POINT screen);
  // Tab reaches the key handler, also inside a dialog.
  BOOL PreTranslateMessage(MSG* msg) override;
  // The data entry request (180000) answers the grid's data server and
  // whether it takes user operations (never inside a modal dialog: a user
  // dialog or a page of a modal sheet).
  bool GetLongData(std::int32_t id, Fit_long_data& out) override;
  [[nodiscard]] bool in_modal_dialog() const;

  // --- carrying a text edit of an auto-stop cell to its neighbours ---
  // Each answers false and changes nothing unless a text edit runs on such a
  // cell and a target cell exists; else the focus moves, the edit ends (by
  // message 1025) and, when the target is an enabled auto-start cell, a
  // follow-up edit starts there.
  bool EditCellAbove(int rows, int caret_x, int offset_px, bool by_page);
  bool EditCellBelow(int rows, int caret_x, int offset_px, bool by_page);
  bool EditPreviousCell();
  bool EditNextCell();
  // Scrolls the rows by pixels (positive: forward) and moves the running
  // text edit's editor with them, keeping its size; the pixels the rows
  // moved (0 at the range's ends).
  int ScrollRowsWithEditor(int pixels);
  // The follow-up edit the running one is carried to (0, 0 for none).
  [[nodiscard]] sheet_grid::Cell next_edit() const noexcept { return {m_next_edit_column, m_next_edit_row}; }
  // The cell and caret of the last ended text edit.
  [[nodiscard]] sheet_grid::Cell last_edit() const noexcept { return {m_last_edit_column, m_last_edit_row}; }
  [[nodiscard]] int last_edit_caret() const noexcept { return m_last_edit_caret; }
  // The cell whose edit starts again when the grid gets the focus back (0, 0 for none).
  [[nodiscard]] sheet_grid::Cell pending_edit() const noexcept { return {m_pending_edit_column, m_pending_edit_row}; }

  // Commits the running edit of whichever grid edits before a command runs
  // and resumes it at its caret; the grid it ran in, or null.
  static CSpreadsheetGrid* FlushCellEdit();
  bool CommitAndResumeEdit();

protected:
  // Commits a value as the user's input; false when it was refused (the
  // message in `refusal`).
  virtual bool CommitUserInput(int column, int row, const variant& value);
  // The list of a list cell over the items the cell or the sheet offers;
  // null when they offer none.
  virtual std::unique_ptr<CSheetListBox> OpenDropDown(int column, int row, const char* text);

  void PaintBackground(HDC dc, const RECT& paint) override;
  void PaintHeaders(HDC dc, const RECT& paint) override;
  void PaintCells(HDC dc, const RECT& paint) override;
  void HandleVScroll(int code, int position, HWND bar) override;
  void HandleHScroll(int code, int position, HWND bar) override;
  void HandleMouseWheel(UINT flags, short delta, int x, int y) override;
  void HandleKeyDown(UINT key, UINT repeat, UINT flags) override;
  void HandleChar(UINT ch, UINT repeat, UINT flags) override;
  void HandleSysKeyDown(UINT key, UINT repeat, UINT flags) override;
  void HandleTimer(UINT_PTR id) override;
  void HandleSize(UINT type, int cx, int cy) override;
  void HandleLButtonDown(UINT flags, int x, int y, int option) override;
  void HandleLButtonDblClk(UINT flags, int x, int y) override;
  void HandleLButtonUp(UINT flags, int x, int y) override;
  void HandleMouseMove(UINT flags, int x, int y) override;
  void UpdateCursor(UINT flags, int x, int y) override;
  void HandleSetFocus(HWND previous) override;
  void HandleKillFocus(HWND next) override;
  [[nodiscard]] LRESULT DialogCode() const override { return 0x1000087; }
  // Offers a key to the model at the focus; true when it took it.
  bool offer_key(int key);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  // Caret modes of an edit start: at the start, at the end, at an offset.
  enum : int { caret_start = 0, caret_end = 1, caret_at = 3 };
  void begin_edit_with_caret(int column, int row, int caret_mode, int caret);
  // The follow-up edit or the moved focus after a carried edit; the common
  // tail of the four moves.
  void carry_focus(int column, int row, bool full_repaint);
  bool follow_up_to(int column, int row, int caret_mode, int caret_x);
  // Keys of the editor that carry the edit of an auto-stop cell on; true when one did.
  bool carry_edit(UINT key);
  void RememberEditOnFocusLoss();
  void StartPendingEdit();
  [[nodiscard]] kernel::iSpreadsheet_attr_data merged(int x, int y) const;
  [[nodiscard]] bool editable(const kernel::iSpreadsheet_attr_data& a) const;
  [[nodiscard]] std::string cell_text(int x, int y) const;
  // The cell's value; empty (and counted) when the model cannot give it.
  [[nodiscard]] variant value_of(int x, int y) const;
  void copy_focused_value(int x, int y) const;
  void paint_text_cell(HDC dc, int x, int y, const kernel::iSpreadsheet_attr_data& a, RECT& r);
  void paint_check_cell(HDC dc, int x, int y, const kernel::iSpreadsheet_attr_data& a, const RECT& r);
  void paint_picture_cell(HDC dc, int x, int y, const RECT& r);
  void paint_icon_cell(HDC dc, int x, int y, const RECT& r);
  // Width the empty neighbours give a text spilling to the right or left.
  [[nodiscard]] int right_overflow(int x, int y, int wanted);
  [[nodiscard]] int left_overflow(int x, int y, int wanted);
  [[nodiscard]] bool spill_target(int x, int y);
  // The height a row's auto-height cells (flag 1) ask for, kept as its
  // text's height until the row is changed.
  void measure_row_height(HDC dc, int y);
  void update_scroll_bars();
  void refresh_view();
  // Moves the focus by whole cells over collapsed ones; false at the edge.
  bool move_focus(int dx, int dy);
  void extend_selection(int dx, int dy);
  void after_focus_move(int old_x, int old_y, bool keyboard);
  void start_focus_timer(UINT elapse);
  void show_refusal();
  void hide_refusal();
  void run_pending_ops();
  // Back to the first cell at the model's cursor, with the pre-select
  // action offered and the focus timer started.
  void ResetView();
  // Shows the sheet the sheet sensor's value numbers; true when that is another one.
  bool take_sheet_number(const variant& value);
  static LRESULT CALLBACK editor_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  [[nodiscard]] HWND editor_window() const noexcept;
  // The process's editor, made or taken from the grid that held it, a
  // child of this grid at `at` with `style`; null when none can be made.
  HWND take_editor(DWORD style, const RECT& at);
  // The editor leaves this grid (hidden, parked outside every window).
  void release_editor();

  sheet_grid::View m_view;
  sheet_grid::Sheet_win_communicator m_communicator;
  kernel::iSpreadsheet* m_fixed_sheet = nullptr;
  kernel::iSpreadsheet** m_bound_sheet = nullptr;
  // The sheet the sheet sensor numbers, held while it is shown.
  std::shared_ptr<kernel::iSpreadsheet> m_sensor_sheet;
  std::int32_t m_sensor_number = 0;
  bool m_has_sheet_expression = false;
  bool m_taking_sheet = false;  // while the sensor's value is read (its Basic may ask the grid)
  std::string m_target;
  int m_edit_state = edit_none, m_edit_column = 0, m_edit_row = 0;
  int m_resize_column = 0, m_resize_row = 0, m_drag_x = 0, m_drag_y = 0;
  bool m_capturing = false;
  bool m_disabled = false;
  bool m_data_entry = false;
  int m_user_operations = 0;
  int m_next_edit_column = 0, m_next_edit_row = 0, m_next_edit_caret_mode = 0;
  int m_next_edit_caret_x = -1, m_next_edit_caret_y = -1;
  int m_last_edit_column = 1, m_last_edit_row = 1, m_last_edit_caret = 0;
  int m_pending_edit_column = 0, m_pending_edit_row = 0, m_pending_edit_caret = 0;
  bool m_scroll_bars_updated = true;
  bool m_repaint_posted = false;
  bool m_show_focus_frame = true;
  UINT_PTR m_focus_timer_id = 0;
  HWND m_refusal_window = nullptr;
  int m_editor_initial_width = 0;
  std::unique_ptr<Sheet_date_editor> m_date_editor;
  vq_date m_date_shown;  // by the date editor as it opened
  counted_ptr<CEntityDocItem> m_item_server;
  mutable int m_failed_cells = 0;
  HFONT m_font = nullptr;
  std::string m_start_text;
  std::string m_refusal;
  std::vector<sheet_grid::Sheet_op> m_pending_ops;
};
