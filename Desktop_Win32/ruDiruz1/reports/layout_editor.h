#pragma once
// Editing the cells of a report's pages with the mouse and the keys, in the
// report's HIMETRIC. The pages lie in a grid, `columns` of them side by side
// with a gap between, and their cells are edited as if they lay on one
// surface: a press on a cell selects it (with toggle: adds or removes it)
// and a drag moves every selected cell of every page; a press on the size
// handle of a selected cell (its bottom-right corner) sizes it; a press on
// nothing drags a band that selects the cells inside, on every page it
// covers. The page last pressed on is the current one (pastes go there).
// Every gesture, nudge and deletion is one undo step; cells stay on their
// paper. Copied cells are the text of a one-page report of this paper (the
// report file's format), so they paste onto another page or into another
// report.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rp_engine/rp_report.h"

class Report_layout_editor {
public:
  static constexpr std::int32_t handle_size = 300;  // the size handle's square
  static constexpr std::int32_t min_size = 100;     // the smallest width and height
  static constexpr std::int32_t line_reach = 150;   // how near a line a press hits it
  static constexpr std::int32_t page_gap = 1000;    // between the pages of the grid
  static constexpr int max_columns = 8;

  explicit Report_layout_editor(rp::CReport& report);

  // The current page: the one last pressed on or chosen.
  [[nodiscard]] int page() const noexcept { return m_page; }
  [[nodiscard]] int page_count() const noexcept { return static_cast<int>(m_report.pages.size()); }
  // Another current page; the selection stays. False when there is no such page.
  bool set_page(int page);

  // The grid: pages row by row, `columns` to a row (1 to max_columns).
  [[nodiscard]] int columns() const noexcept { return m_columns; }
  void set_columns(int columns) noexcept;
  [[nodiscard]] int rows() const noexcept { return (page_count() + m_columns - 1) / m_columns; }
  struct Point {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
  };
  // A page's top-left corner in the grid, and the grid's whole size.
  [[nodiscard]] Point page_origin(int page) const noexcept;
  [[nodiscard]] Point grid_size() const noexcept;
  // The page under a grid point; -1 in a gap or outside.
  [[nodiscard]] int page_at(std::int32_t x, std::int32_t y) const noexcept;
  // The page in the same column a row below (or above); -1 outside the grid.
  [[nodiscard]] int page_in_adjacent_row(int page, bool down) const noexcept;

  // Gestures in grid points: a press makes the page under it current (in a
  // gap the current page stays) and the gesture runs in that page's points.
  void press_in_grid(std::int32_t x, std::int32_t y, bool toggle);
  void drag_in_grid(std::int32_t x, std::int32_t y);
  void release_in_grid(std::int32_t x, std::int32_t y);

  enum class Handle { none, body, size };
  struct Hit {
    int cell = -1;
    Handle handle = Handle::none;
  };
  // Below, points are the current page's. The cell under a point, the last
  // drawn first; the size handle of a selected cell before any body.
  [[nodiscard]] Hit hit(std::int32_t x, std::int32_t y) const { return hit_on(m_page, x, y); }
  [[nodiscard]] Hit hit_on(int page, std::int32_t x, std::int32_t y) const;

  // What the pointer shows over a point: sizing on a selected cell's size
  // handle, moving on a selected cell, a cross on any other cell, else the arrow.
  enum class Pointer { arrow, cross, move, size };
  [[nodiscard]] Pointer pointer_at(std::int32_t x, std::int32_t y) const { return pointer_on(m_page, x, y); }
  [[nodiscard]] Pointer pointer_on(int page, std::int32_t x, std::int32_t y) const;
  [[nodiscard]] Pointer pointer_in_grid(std::int32_t x, std::int32_t y) const;
  // The cell under the mouse while no button is held (-1: none), on the
  // current page or on the page under a grid point; true when it changed.
  bool hover(std::int32_t x, std::int32_t y);
  bool hover_in_grid(std::int32_t x, std::int32_t y);
  // The same over a page's own points (-1: no page under the mouse).
  bool hover_on(int page, std::int32_t x, std::int32_t y);
  void leave() noexcept { m_hover = -1; }
  [[nodiscard]] int hovered() const noexcept { return m_hover; }
  [[nodiscard]] int hovered_page() const noexcept { return m_hover_page; }

  void press(std::int32_t x, std::int32_t y, bool toggle);
  void drag(std::int32_t x, std::int32_t y);
  void release(std::int32_t x, std::int32_t y);
  // Ends a gesture where it last was (the mouse was taken away).
  void finish() { release(m_last_x, m_last_y); }
  [[nodiscard]] bool dragging() const noexcept { return m_gesture != Gesture::none; }
  // The band while one is dragged (normalised, in the current page's points).
  [[nodiscard]] std::optional<rp::Rect> band() const;

  // The selected cells of the current page, and of any page.
  [[nodiscard]] const std::vector<int>& selection() const noexcept { return selection_on(m_page); }
  [[nodiscard]] const std::vector<int>& selection_on(int page) const noexcept;
  [[nodiscard]] bool is_selected(int cell) const { return is_selected_on(m_page, cell); }
  [[nodiscard]] bool is_selected_on(int page, int cell) const;
  // Selected cells of all pages, and the pages that have any.
  [[nodiscard]] int selected_count() const noexcept;
  [[nodiscard]] int pages_with_selection() const noexcept;
  // The one page that has selected cells; -1 when none or several have.
  [[nodiscard]] int single_selection_page() const noexcept;
  void select_all();
  // Adds the cells of a page wholly inside a rectangle of its points to the
  // selection (a band of the window over that page); true when any was added.
  bool select_inside(int page, const rp::Rect& rect);
  // The cells of a page wholly inside a rectangle of its points.
  [[nodiscard]] std::vector<int> cells_inside(int page, const rp::Rect& rect) const;
  // The selected cells of a page, as the window's draw areas have them
  // (cells the page has not are left out); the current page stays.
  void set_selection(int page, const std::vector<int>& cells);
  // Every page's selection; and, while a gesture runs, the selection its undo
  // step gives back (when the press that began it selected first, the one
  // before that press).
  [[nodiscard]] const std::vector<std::vector<int>>& selections() const noexcept { return m_selection; }
  void set_selection_before(std::vector<std::vector<int>> before);
  void clear_selection() noexcept;
  // Tab: the cell after (or before) the first selected one alone selected;
  // past a page's last (or first) cell, the first (or last) of the nearest
  // page with cells in the same column below (or above). With nothing
  // selected, the current page's first (or last) cell. False when nothing
  // changes (no further cell: the selection stays).
  bool step(bool forward);
  // The arrows: the selected cells of every page moved by (dx, dy).
  bool nudge(std::int32_t dx, std::int32_t dy);
  bool delete_selection();
  // The selected cells as the text the clipboard holds; empty when nothing
  // is selected or cells of several pages are.
  [[nodiscard]] std::string copy_selection() const;
  // Adds the cells of copied text to the current page where they were, moved
  // (and, when larger, shrunk) onto the paper, as one undo step; they become
  // the selection. Damaged text changes nothing and `error` says why.
  bool paste(std::string_view text, std::string& error);

  // A cell's properties changed as one undo step: its kind stays, its box is
  // at least min_size (not a line's) and moved (or shrunk) onto the paper, a
  // text's height from min_text_size to max_text_size, a pen from 0 to
  // max_pen; it becomes the selection. False when there is no such cell or
  // nothing changes. The cell is the current page's.
  static constexpr std::int32_t min_text_size = 50, max_text_size = 10000, max_pen = 1000;
  bool set_cell(int cell, rp::Cell changed);

  // One property of every selected cell, as the selection's property panel
  // shows and sets it: the value all of them share, empty when they differ
  // or nothing is selected. Setting parses the text (a number for the box's
  // properties) and changes every selected cell that has the property as one
  // undo step, kept as set_cell keeps a cell; false (with `error`) when the
  // text is not such a value or no selected cell has the property.
  enum class Property { left, top, width, height, text, number };
  [[nodiscard]] std::string property_text(Property property) const;
  // Whether a selected cell has the property (texts: text cells; numbers:
  // graphic cells).
  [[nodiscard]] bool has_property(Property property) const;
  bool set_property(Property property, std::string_view text, std::string& error);

  bool undo();
  bool redo();
  [[nodiscard]] bool can_undo() const noexcept { return !m_undo.empty(); }
  [[nodiscard]] bool can_redo() const noexcept { return !m_redo.empty(); }
  // Changed since it was made or marked saved.
  [[nodiscard]] bool changed() const noexcept { return m_changes != 0; }
  void mark_saved() noexcept { m_changes = 0; }

  [[nodiscard]] const std::vector<rp::Cell>& cells() const { return m_report.pages[static_cast<std::size_t>(m_page)].cells; }

private:
  enum class Gesture { none, move, size, band };
  using Selections = std::vector<std::vector<int>>;  // per page
  struct Step {
    int page;
    std::vector<std::vector<rp::Cell>> cells;  // per page
    Selections selection;
  };
  [[nodiscard]] std::vector<rp::Cell>& page_cells(int page) { return m_report.pages[static_cast<std::size_t>(page)].cells; }
  [[nodiscard]] std::vector<rp::Cell>& page_cells() { return page_cells(m_page); }
  [[nodiscard]] std::vector<std::vector<rp::Cell>> all_cells() const;
  std::vector<int>& selection_of(int page);
  void select_only(int page, std::vector<int> cells);
  void remember();  // the pages as they are, as an undo step
  void move_selection(std::int32_t dx, std::int32_t dy);
  void size_cell(int cell, std::int32_t dx, std::int32_t dy);
  void fit_on_paper(rp::Cell& cell) const;
  void keep_in_bounds(rp::Cell& cell) const;
  bool swap(std::vector<Step>& from, std::vector<Step>& to);

  rp::CReport& m_report;
  int m_page = 0;
  int m_columns = 1;
  Selections m_selection;
  Gesture m_gesture = Gesture::none;
  std::int32_t m_start_x = 0, m_start_y = 0, m_last_x = 0, m_last_y = 0;
  int m_sized = -1;
  int m_hover = -1;
  int m_hover_page = 0;
  std::vector<std::vector<rp::Cell>> m_before;  // the pages at the gesture's start
  Selections m_selection_before;
  std::vector<Step> m_undo, m_redo;
  int m_changes = 0;
};
