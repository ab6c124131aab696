// The presenter's combo drop-downs: what a cell's list shows (a fixed table
// of patterns, lines or fonts, a Basic collection, or the association list
// of the reference the cell's source names), listing the entries again, the
// row item a list of rows hands back, and the list's choice action.
#pragma once

struct Combo_cell;
struct Combo_popup_definition;
class Data_set_spreadsheet_presenter_with_sensors;
class variant;

class Presenter_combo {
public:
  explicit Presenter_combo(Data_set_spreadsheet_presenter_with_sensors& presenter) noexcept : m_p(&presenter) {}
  Presenter_combo(const Presenter_combo&) = delete;
  Presenter_combo& operator=(const Presenter_combo&) = delete;

  bool describe_list(Combo_popup_definition& definition, const Combo_cell& cell);
  bool list_entries_again(Combo_popup_definition& definition);
  bool run_choice_action(Combo_popup_definition& definition);
  bool choose_row_item(Combo_popup_definition& definition, const Combo_cell& cell);
  // An entry taken: the choice action with the entry as the chosen item,
  // else the cell takes the entry.
  void apply_choice(int column, int row, Combo_popup_definition& definition, const variant& entry);

private:
  Data_set_spreadsheet_presenter_with_sensors* m_p;
};
