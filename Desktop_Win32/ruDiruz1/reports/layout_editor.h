#pragma once
// Editing the cells of a report's page with the mouse and the keys, in the
// report's HIMETRIC: a press on a cell selects it (with toggle: adds or
// removes it) and a drag moves every selected cell; a press on the size
// handle of a selected cell (its bottom-right corner) sizes it; a press on
// nothing drags a band that selects the cells inside. Every gesture, nudge
// and deletion is one undo step; cells stay on the paper. Copied cells are
// the text of a one-page report of this paper (the report file's format), so
// they paste onto another page or into another report.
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

  explicit Report_layout_editor(rp::CReport& report);

  [[nodiscard]] int page() const noexcept { return m_page; }
  [[nodiscard]] int page_count() const noexcept { return static_cast<int>(m_report.pages.size()); }
  // Another page; the selection is cleared. False when there is no such page.
  bool set_page(int page);

  enum class Handle { none, body, size };
  struct Hit {
    int cell = -1;
    Handle handle = Handle::none;
  };
  // The cell under a point, the last drawn first; the size handle of a
  // selected cell before any body.
  [[nodiscard]] Hit hit(std::int32_t x, std::int32_t y) const;

  // What the pointer shows over a point: sizing on a selected cell's size
  // handle, moving on a selected cell, a cross on any other cell, else the arrow.
  enum class Pointer { arrow, cross, move, size };
  [[nodiscard]] Pointer pointer_at(std::int32_t x, std::int32_t y) const;
  // The cell under the mouse while no button is held (-1: none); true when it changed.
  bool hover(std::int32_t x, std::int32_t y);
  void leave() noexcept { m_hover = -1; }
  [[nodiscard]] int hovered() const noexcept { return m_hover; }

  void press(std::int32_t x, std::int32_t y, bool toggle);
  void drag(std::int32_t x, std::int32_t y);
  void release(std::int32_t x, std::int32_t y);
  // Ends a gesture where it last was (the mouse was taken away).
  void finish() { release(m_last_x, m_last_y); }
  [[nodiscard]] bool dragging() const noexcept { return m_gesture != Gesture::none; }
  // The band while one is dragged (normalised).
  [[nodiscard]] std::optional<rp::Rect> band() const;

  [[nodiscard]] const std::vector<int>& selection() const noexcept { return m_selection; }
  [[nodiscard]] bool is_selected(int cell) const;
  void select_all();
  void clear_selection() noexcept { m_selection.clear(); }
  // Tab: the next (or previous) cell alone selected, round the page.
  bool step(bool forward);
  // The arrows: the selected cells moved by (dx, dy).
  bool nudge(std::int32_t dx, std::int32_t dy);
  bool delete_selection();
  // The selected cells as the text the clipboard holds; empty when nothing
  // is selected.
  [[nodiscard]] std::string copy_selection() const;
  // Adds the cells of copied text to this page where they were, moved (and,
  // when larger, shrunk) onto the paper, as one undo step; they become the
  // selection. Damaged text changes nothing and `error` says why.
  bool paste(std::string_view text, std::string& error);

  // A cell's properties changed as one undo step: its kind stays, its box is
  // at least min_size (not a line's) and moved (or shrunk) onto the paper, a
  // text's height from min_text_size to max_text_size, a pen from 0 to
  // max_pen; it becomes the selection. False when there is no such cell or
  // nothing changes.
  static constexpr std::int32_t min_text_size = 50, max_text_size = 10000, max_pen = 1000;
  bool set_cell(int cell, rp::Cell changed);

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
  struct Step {
    int page;
    std::vector<rp::Cell> cells;
    std::vector<int> selection;
  };
  [[nodiscard]] std::vector<rp::Cell>& page_cells() { return m_report.pages[static_cast<std::size_t>(m_page)].cells; }
  void remember();  // the page as it is, as an undo step
  void move_selection(std::int32_t dx, std::int32_t dy);
  void size_cell(int cell, std::int32_t dx, std::int32_t dy);
  void fit_on_paper(rp::Cell& cell) const;
  bool swap(std::vector<Step>& from, std::vector<Step>& to);

  rp::CReport& m_report;
  int m_page = 0;
  std::vector<int> m_selection;
  Gesture m_gesture = Gesture::none;
  std::int32_t m_start_x = 0, m_start_y = 0, m_last_x = 0, m_last_y = 0;
  int m_sized = -1;
  int m_hover = -1;
  std::vector<rp::Cell> m_before;  // the page at the gesture's start
  std::vector<int> m_selection_before;
  std::vector<Step> m_undo, m_redo;
  int m_changes = 0;
};
