#pragma once
// Pop-up pickers opened over a control: a base that runs a pop-up window's
// own message loop until it closes, the calendar of date cells and the
// colour picker. Each is created once under its owner and reused.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/zoZE010/vq_date.h"

// A borderd pop-up window with a modal loop: run_modal shows it, takes the
// focus and pumps the thread's messages until close() is called. A press
// outside the pop-up closes it without a choice (and is not passed on).
class Modal_popup {
public:
  Modal_popup() = default;
  virtual ~Modal_popup();
  Modal_popup(const Modal_popup&) = delete;
  Modal_popup& operator=(const Modal_popup&) = delete;

  [[nodiscard]] HWND hwnd() const noexcept { return m_hwnd; }
  [[nodiscard]] bool is_running() const noexcept { return m_running; }
  // Ends the loop; `chosen` tells whether the user took a value.
  void close(bool chosen);
  [[nodiscard]] bool chosen() const noexcept { return m_chosen; }

protected:
  // Registers the class once and creates the hidden window (WS_POPUP |
  // WS_BORDER) owned by `owner`.
  bool create_popup(const char* class_name, const char* window_name, HWND owner, int width, int height);
  // Shows the window at the screen point and runs the loop; answers chosen().
  bool run_modal(POINT at);
  virtual LRESULT on_message(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void paint(HDC dc, const RECT& client) = 0;
  void repaint() const;

private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND m_hwnd = nullptr;
  bool m_running = false;
  bool m_chosen = false;
};

// The date picker: one month of days, Monday first; arrows move the day,
// Page Up and Page Down the month, Enter or a click on a day takes it,
// Escape or a press elsewhere closes without a date.
class Calendar_ctrl : public Modal_popup {
public:
  static constexpr const char* class_name = "Calendar_ctrl";
  static constexpr int cell_width = 26, cell_height = 20, title_height = 24, names_height = 18, margin = 4;

  // Options 1 (date only) and 2 (no clock); this calendar shows no clock.
  void set_option(int option) noexcept { m_options |= option; }
  [[nodiscard]] int options() const noexcept { return m_options; }
  bool create(HWND owner);
  [[nodiscard]] static int width() noexcept { return 7 * cell_width + 2 * margin + 2; }
  [[nodiscard]] static int height() noexcept { return title_height + names_height + 6 * cell_height + margin + 2; }
  // Shows the calendar at a screen point, kept inside the owner's top-level
  // window, with the date selected (today for the null date), and runs it.
  void ShowAt(POINT at, const vq_date& date);
  // 0 when a date is to be taken; 1 when the calendar closed without one.
  [[nodiscard]] int get() const noexcept { return chosen() ? 0 : 1; }
  [[nodiscard]] const vq_date& date() const noexcept { return m_date; }
  // The day under a client point, the null date when none.
  [[nodiscard]] vq_date day_at(POINT p) const;
  // The client rectangle of a day of the shown month.
  [[nodiscard]] RECT day_rect(int day) const;

private:
  LRESULT on_message(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paint(HDC dc, const RECT& client) override;
  void move(long days, long months);
  [[nodiscard]] vq_date first_shown() const;  // the Monday the grid starts with

  int m_options = 0;
  vq_date m_date;
};

// The colour picker: a grid of 40 colours; arrows move, Enter or a click
// takes a colour, Escape or a press elsewhere closes without one. While the
// desktop's custom colour set is in user mode the grid offers its first 40
// colours in place of the standard ones (none when the set is empty).
class Color_ctrl : public Modal_popup {
public:
  static constexpr const char* class_name = "Color_ctrl";
  static constexpr int columns = 8, rows = 5, swatch = 20, margin = 4;
  static const COLORREF palette[columns * rows];

  bool create(HWND owner);
  [[nodiscard]] static int width() noexcept { return columns * swatch + 2 * margin + 2; }
  [[nodiscard]] static int height() noexcept { return rows * swatch + 2 * margin + 2; }
  // Places the picker's top-left corner at a screen point with `colour`
  // marked (when it is in the grid) and runs it.
  void show(POINT at, COLORREF colour);
  [[nodiscard]] COLORREF colour() const noexcept { return m_colour; }
  // The client rectangle of the colour at a grid index.
  [[nodiscard]] static RECT swatch_rect(int index) noexcept;
  // The colours the grid offers in this run, in grid order.
  [[nodiscard]] const std::vector<COLORREF>& swatches() const noexcept { return m_swatches; }

private:
  void load_swatches();

  LRESULT on_message(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paint(HDC dc, const RECT& client) override;

  int m_index = 0;
  COLORREF m_colour = 0;
  std::vector<COLORREF> m_swatches;
};

// A pop-up rectangle of `size` beside the anchor (screen pixels): below it,
// else above it when there is more room there, moved inside the screen.
[[nodiscard]] RECT calculate_popup_rect(SIZE size, const RECT& anchor, const RECT& screen) noexcept;
