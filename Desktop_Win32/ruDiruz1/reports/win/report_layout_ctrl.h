#pragma once
// The report layout editor's window: a split grid of the report's pages. The
// grid (Report_page_grid) has a cell per page, a row of them fitted to the
// window's width, each cell a draw area of its page; a border between two
// columns or rows dragged with the mouse sizes that column or row, and its
// pages are drawn larger or smaller to fit. The window shows the grid in one
// pane or, once the split box at its top is dragged down, in two panes one
// over the other, or once the split box at its left is dragged right, in two
// panes side by side, and with both splits in four, each scrolled on its own
// (CReportGrid); a split bar dragged to an edge takes its split away. The
// sizes given, the splits and where the panes were scrolled are kept for the
// report's file, and come back when it is opened again. The cells
// of every page are placed, moved and sized with the mouse as if they lay on
// one surface (a drag on a cell moves the selection of every page, on the
// square at a selected cell's corner sizes it, elsewhere drags a band that
// selects the cells inside it on every page it covers; Ctrl adds or takes
// away), the arrows nudge, Tab steps (on to the page below, Shift+Tab to the
// page above), Delete removes, Ctrl+A (or Ctrl and the keypad's 1) selects
// all, Ctrl+Z and Ctrl+Y undo and redo, Page Up and Page Down change the
// current page (framed; pastes go there). Ctrl+C or Ctrl+Insert copies the
// selected cells to the clipboard, Ctrl+X or Shift+Delete cuts them, Ctrl+V or
// Shift+Insert pastes. The pointer shows what a press would do; the cell under
// it is outlined. A double click on a cell or Enter edits the selected cell's
// properties in a dialog, as one undo step; "Properties" of the context menu
// shows the main frame's property sheet when the program gives one (on a page
// of the selected cells, taken out of the sheet when the window goes), else
// that dialog.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxwin.h"
#include "reports/kept_layout.h"
#include "reports/layout_editor.h"
#include "reports/layout_selection_server.h"
#include "reports/report_page_grid.h"
#include "reports/win/report_tools.h"

class CReportLayoutCtrl;
class CEntityPropertySheet;
class CReportCellsPage;

// One pane of the layout window: the grid of pages in view, scrolled on its
// own, its mouse on the pages' draw areas through its pointer tool (a
// border between columns or rows is dragged by the pane itself); its keys go
// to the layout window.
class CReportGrid : public CWnd {
public:
  static constexpr const char* window_class = "KavraReportGrid";
  explicit CReportGrid(CReportLayoutCtrl& owner) noexcept : m_owner(owner) {}
  ~CReportGrid() override;
  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  // The grid's top-left corner in the pane's client area.
  [[nodiscard]] POINT grid_origin() const;
  [[nodiscard]] POINT scroll() const noexcept { return m_scroll; }
  void scroll_to(POINT to);
  void update_scroll_bars();
  // A pane point in the grid's pixels.
  [[nodiscard]] POINT to_grid(POINT client) const;
  // Ends a drag, as when the mouse is taken away.
  void cancel_drag();

  // The pages' draw areas, a shape for each cell, made again from the
  // editor after a change; their selections are the editor's.
  [[nodiscard]] const std::vector<std::unique_ptr<Report_page_area>>& areas();
  // The draw area of the page under a pane point; null off every page.
  [[nodiscard]] CDrawArea* GetAreaAt(int x, int y);
  [[nodiscard]] int page_of(const CDrawArea* area) const noexcept;
  // A pane point in a page's HIMETRIC.
  [[nodiscard]] Vu_point page_point(int page, POINT client) const;
  // Whether a press at a pane point drags a column's or row's border.
  [[nodiscard]] bool IsInResizeZone(POINT client) const;
  // After the areas' selection changed: the editor's selection, the panel's
  // fields and every pane follow it.
  void RelinkSelection();
  void areas_changed() noexcept { m_areas_dirty = true; }
  [[nodiscard]] Report_layout_editor& editor() const noexcept;
  [[nodiscard]] Report_page_grid& grid() const noexcept;
  [[nodiscard]] CReportLayoutCtrl& owner() const noexcept { return m_owner; }
  [[nodiscard]] CReportPointerTool& pointer_tool();
  // The pointer a pane point shows.
  [[nodiscard]] LPCTSTR cursor_at(POINT client) const;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  enum class Drag { none, border };
  void paint();
  void press(POINT client, bool toggle);
  void move(POINT client);
  void release(POINT client);
  void scroll_by_bar(int bar, WORD code);
  CReportLayoutCtrl& m_owner;
  POINT m_scroll{0, 0};
  Drag m_drag = Drag::none;
  Report_page_grid::Zone m_zone;
  POINT m_border_from{};             // grid pixels
  int m_width_from = 0, m_height_from = 0;
  std::vector<std::unique_ptr<Report_page_area>> m_areas;
  bool m_areas_dirty = true;
  std::unique_ptr<CReportPointerTool> m_pointer;  // from WM_CREATE
};

class CReportLayoutCtrl : public CWnd {
public:
  static constexpr const char* window_class = "KavraReportLayoutCtrl";
  static constexpr std::int32_t nudge_step = 100;  // 1 mm

  static constexpr int wheel_step = 60;  // pixels a notch of the wheel scrolls

  explicit CReportLayoutCtrl(rp::CReport& report);
  ~CReportLayoutCtrl() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  [[nodiscard]] Report_layout_editor& editor() noexcept { return m_editor; }
  [[nodiscard]] const rp::CReport& report() const noexcept { return m_report; }
  // Reads a report file into the report the control edits, its pages two to
  // a row once there are two; false, with the reason and the report as it
  // was, when the file cannot be read or has no pages.
  bool open_report(const std::string& utf8_name, std::string& error);
  // The selection's data server, which the property panel's fields link to.
  [[nodiscard]] Layout_selection_server& selection_server() noexcept { return m_server; }
  // The grid of pages, and the panes that show it (the second made by a split).
  [[nodiscard]] Report_page_grid& grid() noexcept { return m_grid; }
  [[nodiscard]] const Report_page_grid& grid() const noexcept { return m_grid; }
  // The panes row by row: one, two over each other or side by side, or four.
  [[nodiscard]] int pane_count() const noexcept;
  [[nodiscard]] CReportGrid* pane(int index) const noexcept;
  // The pane last pressed or focused; the points below are its.
  [[nodiscard]] CReportGrid* active_pane() const noexcept;
  void set_active_pane(CReportGrid* pane) noexcept;
  // Splits the window across at a height of its client area (the upper panes
  // that high), or takes that split away (0, or too near an edge); the split
  // side by side stays.
  void split_at(int y);
  // The same side by side, at a width (the left panes that wide).
  void split_side_at(int x);
  // The upper panes' height and the left panes' width; 0: no such split.
  [[nodiscard]] int split_over() const noexcept { return m_over; }
  [[nodiscard]] int split_side() const noexcept { return m_side; }
  // The one split's place (the upper pane's height, or the left one's width
  // side by side; with four panes the upper ones' height); 0: one pane.
  [[nodiscard]] int split_position() const noexcept { return m_over > 0 ? m_over : m_side; }
  [[nodiscard]] bool split_side_by_side() const noexcept { return m_side > 0 && m_over == 0; }
  static constexpr int split_box = 6;   // the split boxes' and the split bar's breadth
  static constexpr int least_pane = 24;  // a split leaving less makes one pane
  // After the grid's sizes changed: the panes' scroll bars and pictures follow.
  void grid_changed();
  // The sizes given to the columns and rows, the splits and the panes'
  // scroll positions kept for the report's file (at the end of a border's or
  // a split's drag, and when the window goes after a pane was scrolled);
  // open_report gives them back.
  void store_layout();
  // A pane was scrolled by the user: kept when the window goes.
  void pane_scrolled() noexcept;

  // The current page's corner in the window and the pixels per HIMETRIC unit
  // of its draw area.
  [[nodiscard]] POINT page_origin() const;
  [[nodiscard]] double scale() const;
  // A point of the current page in the window's pixels, and back.
  [[nodiscard]] POINT to_window(std::int32_t x, std::int32_t y) const;
  void to_report(POINT p, std::int32_t& x, std::int32_t& y) const;
  // A point of a page, and a grid point, in the window's pixels (the active
  // pane's); and back (a point on no page: the current page's points).
  [[nodiscard]] POINT to_window_on(int page, std::int32_t x, std::int32_t y) const;
  void to_grid(POINT p, std::int32_t& x, std::int32_t& y) const;
  // The active pane's rows scrolled in pixels; scrolled so that a page is in view.
  [[nodiscard]] int scroll_position() const noexcept;
  void scroll_to(int y);
  void scroll_into_view(int page);
  // The clipboard format of copied cells: the UTF-8 text of a one-page report.
  static constexpr const char* clipboard_format = "Kavra Report Cells";
  bool copy_to_clipboard();
  bool cut_to_clipboard();
  // False with `error` empty when the clipboard holds no cells.
  bool paste_from_clipboard(std::string& error);
  // The properties dialog over the one selected cell; false when not exactly
  // one is selected, the dialog was cancelled or nothing changed.
  bool edit_cell_properties();
  enum : UINT { properties_command = 16 };
  // "Properties" of the context menu: the program's handler (the main frame
  // shows its property sheet; true when it did), else the cell's dialog.
  using Properties_handler = bool (*)(HWND window);
  static void SetPropertiesHandler(Properties_handler handler) noexcept;
  void OnContextMenuPropertiesClick();
  // The page of the selected cells in the program's property sheet (made
  // when first asked for): put in the sheet and shown; the sheet is told to
  // take it away when the window goes.
  void show_cells_page_on(CEntityPropertySheet& sheet);
  // The same for the layout window `window` (a Properties handler's); false
  // when it is none.
  static bool show_cells_page(HWND window, CEntityPropertySheet& sheet);
  [[nodiscard]] CReportCellsPage* cells_page() const noexcept { return m_cells_page.get(); }
  // Told after every change of cells, selection or page.
  std::function<void()> on_change;
  // After a change made through editor(): repaints, the panel's fields
  // follow the selection and on_change is told.
  void changed();
  // The pane's context menu at a screen point (-1, -1: the menu key).
  void context_menu(CReportGrid& pane, POINT screen);
  void key(WPARAM key);

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void place_panes();
  void paint_bars();
  [[nodiscard]] POINT pane_offset(const CReportGrid& pane) const;
  void reshape();
  Report_layout_editor m_editor;
  rp::CReport& m_report;
  Layout_selection_server m_server{m_editor};
  Report_page_grid m_grid;
  // top-left, top-right, bottom-left, bottom-right; the first is always there
  std::array<std::unique_ptr<CReportGrid>, 4> m_panes;
  int m_active = 0;  // of m_panes
  void split(bool side, int at);
  void split_both(int over, int side);
  // Whether a press at a point of the client area drags the split side by side.
  [[nodiscard]] bool side_split_at(POINT p) const noexcept;
  std::string m_file;         // the report's file (empty: none opened)
  int m_over = 0;             // the upper panes' height; 0: not split across
  int m_side = 0;             // the left panes' width; 0: not split side by side
  bool m_splitting = false;   // a split box or a bar is dragged
  bool m_splitting_side = false;
  Layout_split m_kept_split;  // kept for the report
  bool m_kept_pending = false;  // given again as the window is sized, until the user splits or scrolls
  bool m_scrolled = false;      // a pane scrolled since the layout was kept
  void apply_kept_split();
  void release_cells_page();
  std::unique_ptr<CReportCellsPage> m_cells_page;  // after the server its fields link to
  CEntityPropertySheet* m_cells_sheet = nullptr;
  HWND m_cells_sheet_window = nullptr;
};
