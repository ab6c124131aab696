// The browse info of the Basic editor: each level of a browse list in a
// pop-up window of its own ("BrowseInfoWndClass", 450 x 360, a drop
// shadow) that holds a grid over a plain table of three columns, "Name",
// "Owner type" and "Called in"; the kind of list decides which of the last
// two show. A deeper level opens beside the level above it (to its right,
// the callers of a row to its left). Keys and double clicks in any level's
// grid go to the navigator, which turns them into the list's actions; the
// grid then moves its selection as usual. Going back to an upper level
// (a click on it) closes the levels below it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "editor/text/basic_browse_levels.h"
#include "platform/afx/afxwin.h"
#include "platform/kernel/presentation/table_spreadsheet.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"

inline constexpr const char* browse_info_class = "BrowseInfoWndClass";
inline constexpr const char* browse_info_title = "browse_info_frame";
inline constexpr int browse_info_width = 450, browse_info_height = 360;

// Set while a browse popup runs; Escape in a browse grid clears it.
extern bool browse_active;

class Browse_info_window;
class Browse_info_popup;

// Turns the keys and double clicks of the levels' grids into actions on
// their rows (Browse_list::Action).
class Browse_info_navigator {
public:
  virtual ~Browse_info_navigator() = default;
  // The key's action on the window's current row, carried out; 0 when the
  // key has none.
  int key_action(Browse_info_window& window, unsigned key, bool shift, bool ctrl);
  // An action on the window's current row (a double click chooses).
  void open_level(Browse_info_window& window, int action);
  virtual void act(Browse_info_window& window, int action, std::size_t row) = 0;
  // The window's grid took the focus, or lost it to `next`.
  virtual void focused(Browse_info_window& /*window*/) {}
  virtual void focus_lost(Browse_info_window& /*window*/, HWND /*next*/) {}
};

class Browse_info_grid : public CSpreadsheetGrid {
public:
  Browse_info_grid(Browse_info_navigator* navigator, Browse_info_window& window)
      : m_navigator(navigator), m_window(window) {}

protected:
  // Without a navigator a key does nothing at all.
  void HandleKeyDown(UINT key, UINT repeat, UINT flags) override;
  void HandleLButtonDblClk(UINT flags, int x, int y) override;
  // The rows are not typed into.
  void HandleChar(UINT, UINT, UINT) override {}
  // A row's icon before its name.
  void PaintCellDecoration(HDC dc, int x, int y, RECT& content) override;
  void HandleSetFocus(HWND previous) override;
  void HandleKillFocus(HWND next) override;

private:
  Browse_info_navigator* m_navigator;
  Browse_info_window& m_window;
};

class Browse_info_window : public CWnd {
public:
  Browse_info_window(Browse_info_navigator* navigator, Browse_info_window* parent = nullptr);
  ~Browse_info_window() override;
  Browse_info_window(const Browse_info_window&) = delete;
  Browse_info_window& operator=(const Browse_info_window&) = delete;

  // The hidden pop-up with its grid, owned by `owner`; false when a window
  // could not be made.
  bool create(HWND owner);
  // The kind of list: 6 shows "Owner type", 7 also "Called in", any other
  // neither (the table keeps their values).
  void set_mode(int mode);
  [[nodiscard]] int mode() const noexcept { return m_mode; }
  void clear_rows();
  void add_row(const Browse_list::Row& row);
  // The grid shows the table's rows again.
  void refresh_rows();
  // The row (from 0) becomes current, clamped to the rows.
  void set_current_row(int row);
  [[nodiscard]] int current_row() const;
  [[nodiscard]] int row_count() const noexcept { return m_table.row_count(); }
  // The next level's window, made on first use and kept with this one.
  Browse_info_window& child_level();
  [[nodiscard]] Browse_info_window* child() const noexcept { return m_child.get(); }
  [[nodiscard]] Browse_info_window* parent() const noexcept { return m_parent; }
  // The level's depth, 0 for the top.
  [[nodiscard]] std::size_t level() const noexcept { return m_parent ? m_parent->level() + 1 : 0; }
  [[nodiscard]] kernel::iTable_spreadsheet& table() noexcept { return m_table; }
  [[nodiscard]] Browse_info_grid& grid() noexcept { return m_grid; }
  // The cell's text as the grid shows it (column and row from 0).
  [[nodiscard]] std::string cell_text(int column, int row) const;
  [[nodiscard]] bool column_shown(int column) const;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  Browse_info_navigator* m_navigator;
  Browse_info_window* m_parent;
  kernel::iTable_spreadsheet m_table;
  Browse_info_grid m_grid;
  std::unique_ptr<Browse_info_window> m_child;
  int m_mode = 0;
};

// The browse levels of one list shown until they close: Enter on a
// procedure, Escape, Left past the first level, a click outside them or
// the focus going elsewhere.
class Browse_info_popup : private Browse_info_navigator {
public:
  Browse_info_popup();
  ~Browse_info_popup();
  Browse_info_popup(const Browse_info_popup&) = delete;
  Browse_info_popup& operator=(const Browse_info_popup&) = delete;

  // Shows the list's first level with its top left at the anchor (screen
  // pixels; above it when there is no room below) and runs the thread's
  // messages until the levels close. The windows are owned by `owner`;
  // `shown` is called once the first levels show with the keys.
  void run(Browse_list& list, POINT anchor, HWND owner, const std::function<void()>& shown = {});
  [[nodiscard]] Browse_info_window& top() noexcept { return m_top; }
  // The window of a level shown now; null when that level is not shown.
  [[nodiscard]] Browse_info_window* shown_level(std::size_t level);

private:
  // The action on the level's row; the levels shown again, or closed.
  void act(Browse_info_window& window, int action, std::size_t row) override;
  // The user went back to a level: those below it close.
  void focused(Browse_info_window& window) override;
  // The windows follow the list's levels: filled, placed and shown, the
  // deepest with the focus; the windows past them hidden.
  void show_levels();
  [[nodiscard]] bool owns(HWND window);
  void hide_all();

  Browse_info_window m_top{this};
  Browse_list* m_list = nullptr;
  POINT m_anchor{};
  bool m_open = false;
  bool m_showing = false;  // show_levels runs: the focus moves are its own
};

// The names that may be typed at the caret, as the first kind of browse
// list: shown under the caret without taking the keys and refilled in place
// while the user types. Once it has them (focus), Enter or a double click
// chooses the current row; Escape, Tab, Left and Shift+Right close it;
// Right only tells that nothing opens from a name. The keys going to
// another window than the text close it too.
class Browse_names_window : private Browse_info_navigator {
public:
  // Called with the chosen row; called to close the list.
  Browse_names_window(std::function<void(std::size_t)> choose, std::function<void()> close);
  ~Browse_names_window() override;
  Browse_names_window(const Browse_names_window&) = delete;
  Browse_names_window& operator=(const Browse_names_window&) = delete;

  // The names at a screen point, the list owned by `owner`, the focus free
  // to go back to `text`; false when the window could not be made.
  bool show(const std::vector<std::string>& names, POINT at, HWND owner, HWND text);
  void hide();
  // The list takes the keys on its second row (else its first).
  void focus();
  [[nodiscard]] bool shown() const;
  [[nodiscard]] Browse_info_window& window() noexcept { return m_window; }

private:
  void act(Browse_info_window& window, int action, std::size_t row) override;
  void focus_lost(Browse_info_window& window, HWND next) override;
  std::function<void(std::size_t)> m_choose;
  std::function<void()> m_close;
  Browse_info_window m_window{this};
  HWND m_text = nullptr;
};
