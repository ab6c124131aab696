#pragma once
// The drop-down list of a cell: a pop-up of choices under (or over) the
// cell, one at a time in the whole program. Up and Down move the choice,
// Enter or a click takes it, Escape or a press elsewhere closes the list;
// a typed letter selects the next choice it starts.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/pickers/popup_pickers.h"

class Open_combo_frame : public Modal_popup {
public:
  static constexpr const char* class_name = "OpenComboClass";
  static constexpr int row_height = 18, visible_rows = 12, min_width = 150;

  Open_combo_frame() = default;
  ~Open_combo_frame() override { hide(); }
  Open_combo_frame(const Open_combo_frame&) = delete;
  Open_combo_frame& operator=(const Open_combo_frame&) = delete;

  bool create(HWND owner);
  // The number of drop-down lists open in the program.
  [[nodiscard]] static int open_count() noexcept;
  [[nodiscard]] static bool open_combo_depth_is(int depth) noexcept { return open_count() == depth; }
  // Shows the choices under the anchor (screen pixels) and runs the list;
  // the row taken, or -1. Refused (-1) while another list is open.
  int run_modal(const RECT& anchor, std::vector<std::string> rows, const std::string& search);
  // The list shown under the anchor without taking the focus, while the
  // owner goes on taking the keys (the list of a dictionary cell's edit);
  // counted as open until hide(). A click on a row calls `picked` with it.
  // False while another list is open.
  bool show_at(const RECT& anchor, std::vector<std::string> rows, std::function<void(int)> picked);
  void hide();
  [[nodiscard]] bool is_shown_alone() const noexcept { return m_alone; }
  // The row shown as the current one (-1 none).
  void set_current(int row);
  [[nodiscard]] int selected() const noexcept { return m_selected; }
  [[nodiscard]] int first_shown() const noexcept { return m_first; }
  [[nodiscard]] const std::vector<std::string>& rows() const noexcept { return m_rows; }

private:
  LRESULT on_message(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paint(HDC dc, const RECT& client) override;
  void select(int row);
  void place(const RECT& anchor);
  void search(const std::string& text);

  std::vector<std::string> m_rows;
  int m_selected = -1;
  int m_first = 0;
  bool m_alone = false;
  std::function<void(int)> m_picked;
};
