// The frame's in-place editor of one cell: its text and caret, the caret's
// blink, the drop-down of a dictionary cell, the commit through the
// presenter, and the start of an edit after the click-to-edit pause.
#pragma once

#include <optional>
#include <string>

#include "spreadsheet/sheet/sheet_codes.h"
#include "platform/vudure/vudure_geometry.h"
#include "spreadsheet/window/cell_text_edit.h"
#include "spreadsheet/window/spreadsheet_frame_popups.h"

class Spreadsheet_frame;
struct Sheet_cell_ref;

// The drop-down of a dictionary cell's edit: the entries its list offers,
// shown under the cell while the word typed picks the first that begins with
// it.
struct Frame_dictionary_list {
  Combo_popup_definition record;
  Combo_list_rows rows;
  // The list as a table of its own: of the store items, or of the entries'
  // texts (its `table` set) whose rows stand for `rows.values`.
  std::optional<Combo_list_command> table;
  bool keep_open = false;  // shown from the start, before anything is typed
  bool open = false;       // its search follows the typed word
  bool shown = false;
  std::string word;    // the text typed when the list was asked for
  std::string search;  // what the list search has taken
};
// The value the row taken from a dictionary list's table stands for: the
// item its presenter named (Nothing for the "<none>" row), or for a table of
// texts the entry at the chosen row's place; none when no row stands for one.
[[nodiscard]] std::optional<variant> dictionary_choice_of(const Frame_dictionary_list& list);

// One in-place edit of a cell (row: from the top row).
struct Frame_cell_edit {
  int column = -1;
  int row = -1;  // the window row when the edit began
  long top = 0;  // the table's top row then: a scroll keeps the edit on its cell
  Cell_type cell_type = Cell_type::automatic;
  Cell_text_edit text;
  std::optional<Frame_dictionary_list> list;  // a dictionary cell's
  bool selecting = false;                     // a press inside it is held
  unsigned caret_timer = 0;                   // the blink's timer id, 0 none
  bool caret_shown = true;
  int pushed_before = 0;  // Left presses at the start of the text in a row
};

class Frame_cell_editor {
public:
  explicit Frame_cell_editor(Spreadsheet_frame& frame) noexcept : m_frame(frame) {}
  Frame_cell_editor(const Frame_cell_editor&) = delete;
  Frame_cell_editor& operator=(const Frame_cell_editor&) = delete;

  // See the frame's in-place editor.
  bool start(int column, int row, const std::string& text, int options, Combo_popup_definition* record,
             std::optional<Vu_point> caret_point);
  void take_dictionary_choice();
  bool end(bool commit, bool keep_bad_date = false);
  [[nodiscard]] const Frame_cell_edit* edit() const noexcept { return m_edit ? &*m_edit : nullptr; }
  [[nodiscard]] int window_row() const noexcept;
  int row_in_view();
  [[nodiscard]] Vu_rect rect();

  // Input while an edit runs. A press inside the editor puts the caret
  // there (`extend`: the selection runs to it) and starts a selecting drag;
  // a press elsewhere ends the edit first. True when the press was used up.
  bool press(Vu_point point, bool extend);
  // A press inside the editor is held: moves select up to the pointer.
  [[nodiscard]] bool selecting() const noexcept { return m_edit && m_edit->selecting; }
  bool select_to(Vu_point point, bool left_held);
  void release() noexcept {
    if (m_edit) m_edit->selecting = false;
  }
  bool key_down(unsigned key, bool control, bool shift);
  bool typed(unsigned character);
  // The caret's blink timer: its rectangle alone is painted again.
  bool blink(unsigned timer_id);

  // The click-to-edit pause: the editor opens on the cell after it unless
  // other input drops the pending start first.
  void start_after_pause(const Sheet_cell_ref& cell, Vu_point point);
  static void drop_pending_start() noexcept;

private:
  [[nodiscard]] bool contains(Vu_point point);
  // The running edit's caret to the character boundary nearest the point;
  // `extend` keeps the anchor, so the selection runs to there. False when
  // the host measures no boundaries (nothing moves).
  bool caret_to_point(Vu_point point, bool extend);
  // The running edit's text or caret changed: the editor's rectangle is painted again.
  void changed();
  void show_dictionary_list();
  void hide_dictionary_list();
  // Down while the drop-down shows: the list takes the keys until it closes.
  void enter_dictionary_list();
  void dictionary_char(unsigned character);
  // Tells the user why the edit's text is no date, or why the column's
  // statement did not take it.
  void refuse_date();
  void refuse_value(const std::string& why);

  Spreadsheet_frame& m_frame;
  std::optional<Frame_cell_edit> m_edit;
  bool m_refusing = false;  // a refused value is being reported: the edit stays
};
