#pragma once
// What the document's idle asks of the kernel grid windows: the cell edit a
// window requested, and the repaint of every window's dirty cell range.

#include <mutex>
#include <string>
#include <vector>

struct Cell_range {
  int first_row = 0, first_column = 0, last_row = -1, last_column = -1;
  [[nodiscard]] bool empty() const { return last_row < first_row || last_column < first_column; }
  friend bool operator==(const Cell_range&, const Cell_range&) = default;
};

class iSpreadsheet_grid_window {
public:
  virtual ~iSpreadsheet_grid_window() = default;
  virtual void repaint_cells(const Cell_range& range) = 0;
  virtual void begin_cell_edit() = 0;
};

class Spreadsheet_win_interface {
public:
  void register_window(iSpreadsheet_grid_window* window);
  void unregister_window(const iSpreadsheet_grid_window* window);

  // A window asks for a cell edit to start at the next idle.
  void request_cell_edit(iSpreadsheet_grid_window* window);
  // Starts the requested cell edit, if any.
  void start_cell_edit();

  // Widens the window's dirty range by `range`; a repaint is pending.
  void mark_dirty(const iSpreadsheet_grid_window* window, const Cell_range& range);
  [[nodiscard]] bool repaint_pending() const;
  // Clears the pending flag, then repaints and resets every dirty range.
  void repaint_dirty_ranges_and_reset();

private:
  struct Entry {
    iSpreadsheet_grid_window* window;
    Cell_range dirty;
  };
  mutable std::mutex m_mutex;
  std::vector<Entry> m_windows;
  iSpreadsheet_grid_window* m_edit_request = nullptr;
  bool m_pending = false;
};

extern Spreadsheet_win_interface spreadsheet_interface;

// The kernel grids' menus (their edit submenu is titled by string 17); the grid
// windows are not part of this program yet, so the text waits for them here.
class CVQGrid {
public:
  static void SetMenuEditStr(const std::string& text);
  [[nodiscard]] static std::string GetMenuEditStr();
};
