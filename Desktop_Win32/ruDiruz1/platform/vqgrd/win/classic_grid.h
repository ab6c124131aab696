// The grid window: paints its grid through a back buffer, scrolls it with
// its scroll bar and the wheel, moves the focus with the mouse and the
// arrow keys, edits the focused cell in place (F2, a typed character or a
// double click; Enter writes, Escape drops), opens a cell's drop-down of
// choices (F4, Alt+Down or its button; typed text moves to the first choice
// it begins), shows its factory's context menu and hands the keys it does
// not use to the focused cell. A double click edits a header or footer
// cell; a cell with a picker has its owner's pop-up in place of the list.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/afx/afxwin.h"
#include "platform/vqgrd/vq_grid.h"

inline constexpr const char* classic_grid_class = "VQClassicGrid";

// Ids of the child windows (the editor and the drop-down list).
namespace classic_grid_child {
inline constexpr int editor = 1;
inline constexpr int drop_down = 2;
}  // namespace classic_grid_child

class CVQClassicGrid : public CWnd {
public:
  // What opens a date cell's calendar, given by the program: the grid
  // window, the cell in screen pixels and the date in and out; true when a
  // day was chosen. Without one a date cell has no drop-down.
  using Date_drop_down = bool (*)(HWND grid, const RECT& screen_cell, vq_date& date);
  static void SetDateDropDown(Date_drop_down open) noexcept;
  [[nodiscard]] static Date_drop_down GetDateDropDown() noexcept;

  CVQClassicGrid();
  ~CVQClassicGrid() override;
  // What draws the cells' icons and pictures (by number): stretched into the
  // rectangle, or in the picture's own size from its top left and cut at its
  // edges; false when the number names none. Without one they draw none.
  using Icon_painter = std::function<bool(HDC dc, const RECT& r, std::int64_t icon_id, bool own_size)>;
  void SetIconPainter(Icon_painter painter) { m_icon_painter = std::move(painter); }

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  [[nodiscard]] vqgrd::CVQGrid& grid() noexcept { return m_grid; }
  // Before Create: a grid without its scroll bar and sunken edge (its host
  // draws the frame).
  void SetBareWindow(bool on) noexcept { m_bBare = on; }
  // WM_GETDLGCODE bits on top of the grid's own (arrows and characters); Tab
  // still moves on through the dialog.
  void SetAdditionalDlgCode(long code) noexcept { m_nExtraDlgCode = code; }

  // In-place editing of the focused cell; false when it cannot be edited.
  bool BeginEdit(const std::string& start_text, bool select_all);
  // Shift+F2: the focused cell's presentation edited in place; false when
  // the cell cannot be edited or has none.
  bool BeginPresentationEdit();
  [[nodiscard]] bool IsPresentationEdit() const noexcept { return m_presentation_edit; }
  // In-place editing of a header or footer cell (fixed rows 1..).
  bool BeginFixedEdit(int col, int fixed_row);
  // Writes the editor's text; false (the editor stays, the error kept) when refused.
  bool EndEdit(bool commit);
  [[nodiscard]] HWND editor() const noexcept { return m_editor; }
  // The drop-down list of the focused cell; false when it has none.
  bool OpenDropDown();
  bool CloseDropDown(bool choose);
  // True while a date cell's calendar is open.
  [[nodiscard]] bool IsDateDropDownOpen() const noexcept { return m_bDateDropped; }
  [[nodiscard]] HWND drop_down() const noexcept { return m_list; }
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }
  // A character typed into the open drop-down: the cell's typed search picks
  // the choice; false (with a beep) when the search refuses it.
  bool SearchDropDown(char c);
  // The text typed into the open drop-down and the completion shown after it.
  [[nodiscard]] std::string search_text() const { return m_search ? m_search->typed() : std::string(); }
  [[nodiscard]] std::string search_completion() const { return m_search ? m_search->completion() : std::string(); }
  // The text typed so far into the rows' search (empty while none runs).
  // Typing on a cell that takes no typing moves the focus, in its column,
  // to the first row from the focused one whose text begins with what was
  // typed; a character that leaves no row is refused with a beep; Backspace
  // shortens the text; Escape, any other key, a click or the focus leaving
  // end the search.
  [[nodiscard]] const std::string& row_search() const noexcept { return m_row_search; }
  // The tip of the cell under the mouse that is too narrow for its text
  // (empty while none shows), and the tip window (null until first needed).
  [[nodiscard]] const std::string& helper_text() const noexcept { return m_tip_text; }
  [[nodiscard]] HWND tip_window() const noexcept { return m_tip; }
  // The context menu at a screen point (-1, -1: opened by the keys, at the
  // focused cell) with the factory's entries; the chosen command goes to the
  // factory. False when the factory gives no menu.
  bool ShowContextMenu(LPARAM at);

protected:
  // Runs the cell's pop-up picker under its rectangle; true when it was
  // shown (the grid itself has none: its owner adds them).
  virtual bool RunPicker(vqgrd::CVQGridItem& /*item*/, const Vu_rect& /*cell*/) { return false; }
  // Shows a list cell's choices in the owner's own window instead of the
  // drop-down list; `typed` is the character that opened it (0: a key or
  // the button). True when the owner showed them.
  virtual bool RunChoiceTool(vqgrd::CVQGridItem& /*item*/, const Vu_rect& /*cell*/, char /*typed*/) { return false; }
  // A key before the grid's own: true when the owner handled it.
  virtual bool PreKeyDown(UINT /*key*/) { return false; }
  // A double click on a data row before the grid edits its cell: true when the owner handled it.
  virtual bool PreDoubleClick(int /*row*/) { return false; }
  // Whether typing on the focused cell, which takes no typing, starts the
  // rows' search; and the search's end.
  virtual bool OnOpenSearch(int /*col*/) { return true; }
  virtual void OnCloseSearch() {}
  void close_row_search();
  void set_error(std::string error) { m_error = std::move(error); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paint(HDC dc);
  void update_scroll_bar();
  bool on_key(UINT key);
  // The keys of a header or footer cell holding the focus: Left and Right
  // along the row, Up and Down through the fixed rows and back to the data
  // rows, F2 and Enter edit its expression.
  bool on_fixed_key(UINT key);
  void on_char(UINT ch);
  void on_button_down(Vu_point p, bool twice);
  void show_search();
  bool open_date_drop_down(vqgrd::CVQGridItem& item);
  bool open_drop_down(char typed);

private:
  // The cell the editor edits: a fixed row's, else the focused one.
  [[nodiscard]] vqgrd::CVQGridItem* edited_item();
  static LRESULT CALLBACK child_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The tip of the cell under the mouse at a client point.
  void update_tip(Vu_point at);

  vqgrd::CVQGrid m_grid;
  Icon_painter m_icon_painter;
  HWND m_editor = nullptr;
  int m_edit_col = 0, m_edit_fixed_row = 0;
  bool m_presentation_edit = false;  // the editor edits the cell's presentation
  HWND m_list = nullptr;
  WNDPROC m_editor_proc = nullptr;
  WNDPROC m_list_proc = nullptr;
  HFONT m_font = nullptr;
  std::string m_error;
  std::unique_ptr<vqgrd::iChoice_search> m_search;
  bool m_bDateDropped = false;
  std::string m_row_search;
  bool m_bBare = false;
  long m_nExtraDlgCode = 0;
  HWND m_tip = nullptr;
  std::string m_tip_text;
  int m_tip_col = -1, m_tip_row = -1;
  // A column edge the user drags in the title row (-1: none).
  int m_resize_col = -1;
  int m_resize_from_x = 0, m_resize_start_width = 0;
  // A title pressed (-1: none): let go where it was pressed it is a click,
  // dragged further it moves its column or, out of the window, hides it.
  int m_drag_col = -1;
  Vu_point m_drag_from{};
  bool m_dragging = false;
};
