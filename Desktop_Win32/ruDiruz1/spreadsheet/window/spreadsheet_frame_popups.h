// The frame's pop-up cell editors: the calendar of date cells, the colour
// picker and the drop-down lists of combo, pattern, line, font and
// dictionary cells. The host window runs each pop-up; they read the cell's
// value, turn the choice into a value of the cell's kind and write it
// through the presenter, one transaction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/vudure/vudure_geometry.h"
#include "platform/zoZE010/variant.h"
#include "spreadsheet/presentation/presenter_interfaces.h"
#include "spreadsheet/window/combo_list_contract.h"

class Spreadsheet_frame;
class Data_set_spreadsheet_presenter_with_sensors;
namespace kernel {
struct Tree_data_item;
}

// The text a list shows for its none entry.
inline constexpr const char* combo_none_text = "<none>";

// The entries a drop-down shows for a described list: the fixed table's
// values or the list's elements (an item by its "Name"), and, when the list
// offers it, the none entry (Nothing) after the first entry.
struct Combo_list_rows {
  std::vector<variant> values;
  std::vector<std::string> texts;
};
[[nodiscard]] Combo_list_rows combo_list_rows(const Combo_popup_definition& definition);
// The drop-down of a list whose entries no table of store items shows
// (values, items of different types): a table of the rows' texts in one
// column, "Name", each row standing for the entry at its place. False for
// a fixed table and for no rows.
[[nodiscard]] bool combo_values_command_of(const Combo_popup_definition& definition, const Combo_list_rows& rows,
                                           std::int32_t cell_width, Combo_list_command& out);
// The word (letters, digits, "_" and any non-ASCII character) the caret of a
// text is in or at the end of: its start and end byte offsets.
[[nodiscard]] std::pair<std::size_t, std::size_t> word_at(const std::string& text, std::size_t caret);

class Frame_popups {
public:
  explicit Frame_popups(Spreadsheet_frame& frame) noexcept : m_frame(frame) {}
  Frame_popups(const Frame_popups&) = delete;
  Frame_popups& operator=(const Frame_popups&) = delete;

  // Rows from the top row; see the frame's pop-up editors.
  bool open_date_editor(int column, int row);
  bool open_colour_editor(int column, int row);
  bool open_list_editor(int column, int row, unsigned character);
  bool open_item_editor(Combo_popup_definition& definition, int column, int row, unsigned character);
  int begin_edit(int column, int row, const std::string& text, int options);
  bool open_cell_popup(int column, int row, unsigned character);

private:
  // The presenter of a visible cell a pop-up editor may open over, with the
  // cell's client rectangle; null when it may not (or there is no host).
  Data_set_spreadsheet_presenter_with_sensors* popup_cell(int column, int row, Vu_rect& cell);
  // Ends the in-place edit and a pending delayed start before a pop-up opens.
  void leave_editing();
  // The visible row that shows what `row` showed before a pop-up ran (rows
  // may move or go while its loop runs), when its cell may still be edited;
  // -1 otherwise.
  int row_after_popup(const kernel::Tree_data_item& shown, int column, int row);
  // The drop-down of a described list as a table of its own: the chosen
  // row's item goes to the cell as one edit; for a fixed table its value, and
  // for a table of `values` (a list of values) the value at the row's place.
  bool open_presentation_list(Combo_popup_definition& definition, Combo_list_command& command, int column, int row,
                              unsigned character, const std::vector<variant>* values = nullptr);

  Spreadsheet_frame& m_frame;
};
