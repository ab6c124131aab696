#pragma once
// The report layout editor's window: the report's pages in a grid, a row of
// them fitted to the window's width and the rows scrolled, their cells
// placed, moved and sized with the mouse as if they lay on one surface (a
// drag on a cell moves the selection of every page, on the square at a
// selected cell's corner sizes it, elsewhere drags a band over the pages it
// covers; Ctrl adds or takes away), the arrows nudge, Tab steps (on to the
// page below, Shift+Tab to the page above), Delete removes, Ctrl+A (or Ctrl
// and the keypad's 1) selects all, Ctrl+Z and Ctrl+Y undo and redo, Page Up
// and Page Down change the current page (framed; pastes go there). Ctrl+C or Ctrl+Insert copies the selected cells to the clipboard,
// Ctrl+X or Shift+Delete cuts them, Ctrl+V or Shift+Insert pastes.
// The pointer shows what a press would do; the cell under it is outlined.
// A double click on a cell, Enter, or "Properties" of the context menu edits
// the selected cell's properties in a dialog, as one undo step.
#include <functional>
#include <string>

#include "platform/afx/afxwin.h"
#include "reports/layout_editor.h"
#include "reports/layout_selection_server.h"

class CReportLayoutCtrl : public CWnd {
public:
  static constexpr const char* window_class = "KavraReportLayoutCtrl";
  static constexpr std::int32_t nudge_step = 100;  // 1 mm

  static constexpr int wheel_step = 60;  // pixels a notch of the wheel scrolls

  explicit CReportLayoutCtrl(rp::CReport& report);
  ~CReportLayoutCtrl() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  [[nodiscard]] Report_layout_editor& editor() noexcept { return m_editor; }
  // Reads a report file into the report the control edits, its pages two to
  // a row once there are two; false, with the reason and the report as it
  // was, when the file cannot be read or has no pages.
  bool open_report(const std::string& utf8_name, std::string& error);
  // The selection's data server, which the property panel's fields link to.
  [[nodiscard]] Layout_selection_server& selection_server() noexcept { return m_server; }
  // The current page's corner in the window and the pixels per HIMETRIC unit.
  [[nodiscard]] POINT page_origin() const;
  [[nodiscard]] double scale() const;
  // A point of the current page in the window's pixels, and back.
  [[nodiscard]] POINT to_window(std::int32_t x, std::int32_t y) const;
  void to_report(POINT p, std::int32_t& x, std::int32_t& y) const;
  // A point of a page, and a grid point, in the window's pixels; and back.
  [[nodiscard]] POINT to_window_on(int page, std::int32_t x, std::int32_t y) const;
  void to_grid(POINT p, std::int32_t& x, std::int32_t& y) const;
  // The rows' scroll in pixels; scrolled so that a page is in view.
  [[nodiscard]] int scroll_position() const noexcept { return m_scroll_y; }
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
  // Told after every change of cells, selection or page.
  std::function<void()> on_change;
  // After a change made through editor(): repaints, the panel's fields
  // follow the selection and on_change is told.
  void changed();

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void paint();
  void update_scroll_bar();
  [[nodiscard]] POINT grid_origin() const;
  void key(WPARAM key);
  void context_menu(POINT screen);
  Report_layout_editor m_editor;
  rp::CReport& m_report;
  Layout_selection_server m_server{m_editor};
  int m_scroll_y = 0;
};
