#pragma once
// Pop-up pickers opened over a control: a base that runs a pop-up window's
// own message loop until it closes, the calendar of date cells and the
// colour picker. Each is created once under its owner and reused.

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/controls/date_picker_layout.h"
#include "platform/zoZE010/vq_date.h"

// A borderd pop-up window with a modal loop: run_modal shows it, takes the
// focus and pumps the thread's messages until close() is called. A press
// outside the pop-up and its child windows closes it without a choice (and
// is not passed on).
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
  bool create_popup(const char* class_name, const char* window_name, HWND owner, int width, int height,
                    UINT class_style = CS_DROPSHADOW);
  // Shows the window at the screen point and runs the loop; answers chosen().
  bool run_modal(POINT at);
  virtual LRESULT on_message(UINT message, WPARAM wParam, LPARAM lParam);
  // Every message of the loop passes here first (a press outside has
  // already closed the pop-up); true when it was used up. Keys go to the
  // pop-up wherever the focus went.
  virtual bool pre_translate(MSG& msg);
  virtual void paint(HDC dc, const RECT& client) = 0;
  void repaint() const;

private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND m_hwnd = nullptr;
  bool m_running = false;
  bool m_chosen = false;
};

class Calendar_ctrl;

// The clock face the date picker shows in place of its calendar: an hour
// target ring (the half shown, day 6:00 to 17:59 or night, by the label at
// the top) and a minute ring; a press on a target sets the hour or minute of
// the picker's date, on the time text accepts, on the date text goes back to
// the calendar. It draws into the picker.
class Clock_ctrl {
public:
  explicit Clock_ctrl(Calendar_ctrl& owner);
  void FollowHour(int hour) noexcept { m_bNight = clock_night(hour); }
  [[nodiscard]] bool IsNight() const noexcept { return m_bNight; }
  void PaintFace(HDC dc, const RECT& area) const;
  void OnClick(POINT point);

private:
  Calendar_ctrl& m_owner;
  bool m_bNight = false;
};

// The pop-up date picker: a rounded, shadowed pop-up of a fixed layout with
// a close box, the year among the six before and after it, the twelve
// months, a Monday-first grid of the month's days, "TODAY", "CANCEL" and a
// time button that turns the face into a clock. A press on a day selects it
// and the release over it accepts; Enter accepts; Escape, the close box,
// "CANCEL" and a press outside the pop-up cancel and leave the date as it
// was given. The owner creates it once and shows it again for each use.
class Calendar_ctrl : public Modal_popup {
public:
  static constexpr const char* class_name = "Calendar_ctrl";
  static constexpr const char* today_text = "TODAY";
  static constexpr const char* cancel_text = "CANCEL";
  static constexpr int date_only = 1, date_and_time = 2, time_only = 3;
  static constexpr int clock_inside = 2;

  Calendar_ctrl() : m_bCodePage936(::GetACP() == 936) {}
  ~Calendar_ctrl() override;

  // Creates the hidden pop-up owned by `parent`; `date_kind` is 1 (a date),
  // 2 (a date and time) or 3 (a time: the pop-up opens on its clock).
  bool Create(HWND parent, int date_kind = date_only, int clock_placement = clock_inside);
  void SetDateKind(int kind);
  void SetClockPlacement(int placement);
  [[nodiscard]] int GetDateKind() const noexcept { return m_nDateKind; }
  [[nodiscard]] int GetClockPlacement() const noexcept { return m_nClockPlacement; }
  // Shows the pop-up with its top-left corner at `position` (screen pixels,
  // just below an anchor `anchor_height` high), kept to the main window:
  // above the anchor when it would reach the window's bottom. A null date
  // becomes today (the caller's too). Returns when the pop-up has ended.
  void ShowAt(POINT position, vq_date& date, int anchor_height);
  // 0 a date was taken, 1 the pop-up was cancelled.
  [[nodiscard]] int GetResult() const noexcept { return m_nResult; }
  [[nodiscard]] vq_date GetDate() const noexcept { return m_date; }
  [[nodiscard]] static int GetWidth() noexcept { return Calendar_layout::scaled().width; }
  [[nodiscard]] static int GetHeight() noexcept { return Calendar_layout::scaled().height; }

  // --- for the clock face
  void SetHour(int hour);
  void SetMinute(int minute);
  void EndWithResult(int code);
  void ToggleClock();
  [[nodiscard]] bool IsClockShown() const noexcept { return m_bClockShown; }
  [[nodiscard]] const Clock_ctrl* clock() const noexcept { return m_pClock.get(); }

  // What a press at a client point does (the window's left and right
  // presses come here).
  void OnClick(POINT point);

private:
  LRESULT on_message(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paint(HDC dc, const RECT& client) override;
  void paint_face(HDC dc, const RECT& area) const;
  void OnLButtonUp(POINT point);
  void OnKeyDown(UINT key);
  void OnMouseWheel(int delta);
  Clock_ctrl& ensure_clock();
  void changed();

  vq_date m_date;
  int m_nResult = 1;
  std::unique_ptr<Clock_ctrl> m_pClock;
  int m_nDateKind = date_only;
  int m_nClockPlacement = clock_inside;
  bool m_bClockShown = false;
  bool m_bCodePage936;  // the weekdays' short names end in their signs
};

// The background, border and fonts of the pickers' faces.
void paint_picker_background(HDC dc, const RECT& area);
// "Tahoma" at the design size `points` scaled with the layout, or -points
// pixels high when negative, for a DC (the caller deletes it).
HFONT create_picker_font(HDC dc, int points, bool bold);

// The colour picker: a rounded pop-up with the 64 standard swatches (in user
// mode of the desktop's custom colour set, its colours on 8 to 12 columns), a
// preview of the colour, boxes for its red, green and blue parts, "CONFIRM"
// and "MORE (RGB)", which swaps the swatches for a hue/saturation field with
// a luminance strip ("LESS" swaps back; a drag over them picks on).
// A click on a swatch takes it and closes; a right click takes it and stays
// open; "CONFIRM" takes the colour shown. A click in a box, or Tab (Shift+Tab
// backwards), types into it (the first key replaces the text shown): Enter
// and Tab commit it (held to 0..255),
// Escape puts its text back. While no box is typed into, the arrows move a
// mark over the swatches, Enter takes the marked one and Escape, like a press
// elsewhere, closes without a colour. The project's colour tools fill the
// custom colour set when the picker is made (unless it holds colours), and a
// double click on the preview offers them its colour; the grid follows.
// Resting on a swatch shows its name as a hint after 200 ms.
class Color_palette_ctrl;

// A component box of the colour picker: an edit window of its own, a child
// of the picker, which fills it, opens and ends its edits and reads its text.
class Colour_component_box {
public:
  virtual ~Colour_component_box() = default;
  [[nodiscard]] virtual HWND window() const = 0;
  virtual void set_text(const std::string& text) = 0;
  // What the box shows; an open editor's typing counts once its edit ended.
  [[nodiscard]] virtual std::string text() const = 0;
  // Opens the box's in-place editor on its text unless one is open.
  virtual void refresh() = 0;
  // An open editor's text becomes the box's text and the editor closes.
  virtual void end_edit() = 0;
  [[nodiscard]] virtual bool editing() const = 0;
};
using Component_box_maker = std::unique_ptr<Colour_component_box> (*)(HWND parent, const RECT& rect);

class Color_ctrl : public Modal_popup {
public:
  static constexpr const char* class_name = "Color_ctrl";
  static constexpr int columns = 8, rows = 8;
  // The standard swatches, row by row.
  static const std::array<COLORREF, columns * rows> palette;

  Color_ctrl();
  ~Color_ctrl() override;

  bool create(HWND owner);
  // How the pickers made from now on make their component boxes (the
  // program's sensorless edit boxes); without one a picker has none.
  static void SetComponentBoxMaker(Component_box_maker maker) noexcept;
  [[nodiscard]] static int width() noexcept;
  [[nodiscard]] static int height() noexcept;
  // Places the picker's top-left corner at a screen point starting from
  // `colour` and runs it.
  void show(POINT at, COLORREF colour);
  [[nodiscard]] COLORREF colour() const noexcept { return m_colour; }
  // The client rectangle of a swatch of the standard grid, and of this run's.
  [[nodiscard]] static RECT swatch_rect(int index) noexcept;
  [[nodiscard]] RECT grid_swatch_rect(int index) const noexcept;
  // The colours the grid offers in this run, in grid order.
  [[nodiscard]] const std::vector<COLORREF>& swatches() const noexcept { return m_swatches; }
  [[nodiscard]] int grid_columns() const noexcept { return m_columns; }
  [[nodiscard]] bool palette_open() const noexcept { return m_palette_open; }
  // The box typed into (0 red, 1 green, 2 blue), -1 for none; a box's text
  // as shown (what is typed counts once its edit ended); a box's window.
  [[nodiscard]] int current_box() const noexcept { return m_current; }
  [[nodiscard]] std::string box_text(int box) const;
  [[nodiscard]] HWND box_window(int box) const;
  // The swatch whose name the hint shows, -1 while none shows; its text.
  [[nodiscard]] int hint_index() const noexcept { return m_hint_shown ? m_hint_index : -1; }
  [[nodiscard]] std::string hint_text() const;

  // --- for the palette panel
  void TogglePalette();
  void Confirm();
  void SetColour(COLORREF colour);

private:
  void load_swatches();
  void show_components();
  void commit_current();
  void activate(int box);
  void end_current_edit();
  void on_l_button_down(POINT p);
  void on_key_down(UINT key);
  // Tab, and Enter and Escape in a box; true when the key was used.
  bool on_component_key(UINT key);
  bool pre_translate(MSG& msg) override;
  [[nodiscard]] int swatch_index_at(POINT p) const noexcept;
  void offer_colour();
  void follow_hint(POINT p);
  void show_hint();
  void close_hint();

  LRESULT on_message(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paint(HDC dc, const RECT& client) override;
  void paint_swatch_panel(HDC dc, const RECT& client) const;

  int m_index = 0;
  COLORREF m_colour = 0;
  std::vector<COLORREF> m_swatches;
  std::vector<std::string> m_names;  // of the swatches, in grid order
  int m_columns = columns, m_cell = 25;
  HWND m_tip = nullptr;
  int m_hint_index = -1;
  bool m_hint_shown = false;
  bool m_palette_open = false;
  int m_current = -1;
  std::array<std::unique_ptr<Colour_component_box>, 3> m_boxes;
  std::unique_ptr<Color_palette_ctrl> m_palette;
};

// The owner's calendar (date only, clock inside) and colour picker, made in
// `slot` on first use; null when the owner has no window or it cannot be made.
Calendar_ctrl* owned_calendar_popup(std::unique_ptr<Calendar_ctrl>& slot, HWND owner);
Color_ctrl* owned_colour_popup(std::unique_ptr<Color_ctrl>& slot, HWND owner);

// A pop-up rectangle of `size` beside the anchor (screen pixels): below it,
// else above it when there is more room there, moved inside the screen.
[[nodiscard]] RECT calculate_popup_rect(SIZE size, const RECT& anchor, const RECT& screen) noexcept;
