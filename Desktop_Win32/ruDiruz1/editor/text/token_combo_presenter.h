// The token list of a text control (F8): the control's definition gives a
// Basic expression for a collection of store items, a statement that turns
// the chosen item into a token text and a filter; the editor lists the
// collection at the caret and inserts the chosen token as "{token}".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "spreadsheet/presentation/presenter_interfaces.h"

class Viz_interpreter;

// The interpreter variable the selection action leaves the token text in.
inline constexpr const char* token_string_variable = "g_sTokenString";

// What the host of an editor gives for its token list while the user may
// edit its text: the three texts of its definition and the Basic they run in.
struct Host_evaluation_context {
  std::string collection;  // "_ppTokenCollection"
  std::string action;      // "_ppTokenSelectAction"
  std::string filter;      // "_ppTokenComboFilter" (not used by the list)
  iPresenter_script* script = nullptr;
  Viz_interpreter* interpreter = nullptr;  // where the token text is left
  kernel::qItem* item = nullptr;           // the item both run for; not owned
};

// The list's presenter for one F8: it fills the drop-down's definition with
// the collection and runs the action for the row chosen.
class Token_combo_box_presenter final : public Combo_presenter {
public:
  static constexpr std::int32_t requested_width = 150, opened_width = 300, width = 150, height = 370;

  explicit Token_combo_box_presenter(iPresenter_script& script) noexcept : m_script(&script) {}

  void set_expressions(std::string collection, std::string action) {
    m_collection = std::move(collection);
    m_action = std::move(action);
  }
  void set_context_item(kernel::qItem* item) noexcept { m_item = item; }
  [[nodiscard]] const std::string& collection_expression() const noexcept { return m_collection; }
  [[nodiscard]] const std::string& selection_action() const noexcept { return m_action; }

  // Evaluates the collection for the context item: its store items become
  // the list's entries (kind 528, flags 0x20C, presentation "0__" and the
  // expression). False when the value is no collection of store items.
  bool fill_definition(Combo_popup_definition& definition);
  // Sets "choice" to the chosen item and runs the action (when there is
  // one). False, with the reason in last_error(), when Basic raised.
  bool on_choice(Combo_popup_definition& definition);
  [[nodiscard]] static bool row_kind(int /*index*/) noexcept { return false; }
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }
  // The list's size in pixels for the size its frame reports (HIMETRIC),
  // both sides at the screen's horizontal ratio (pixels to HIMETRIC per
  // 10000); zero for a ratio of none.
  [[nodiscard]] static std::array<std::int32_t, 2> popup_size(const std::array<std::int32_t, 2>& reported,
                                                              std::int32_t ratio_x) noexcept;

  bool describe_combo_list(Combo_popup_definition& definition, const Combo_cell& /*cell*/) override {
    return fill_definition(definition);
  }
  bool run_choice_action(Combo_popup_definition& definition) override { return on_choice(definition); }
  bool choose_row_item(Combo_popup_definition& /*definition*/, const Combo_cell& cell) override {
    return row_kind(cell.row);
  }
  // The collection evaluated again (the list follows the store while open).
  bool list_entries_again(Combo_popup_definition& definition) override;

private:
  bool evaluate_entries(Combo_popup_definition& definition);

  iPresenter_script* m_script;
  std::string m_collection;
  std::string m_action;
  kernel::qItem* m_item = nullptr;
  std::string m_error;
};
