// The rules of entity grid cells that need no window: which cell a column
// gets, how values read as whole numbers and as text, how a typed date is
// read, the check mark, and the typed search over a drop-down's choices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vqgrd/vq_grid.h"
#include "platform/zoZE010/variant.h"

enum class Cell_kind { value_list, right_value_list, palette, date, check, entity_list, tree };

// The cell of a column by its type and presentation type; the tree column
// of a tree grid is a tree cell whatever its type.
[[nodiscard]] Cell_kind cell_kind_of(std::int32_t type, std::int32_t presentation_type, bool tree_column = false);

// The cell-type code of a Basic value (0 for none).
[[nodiscard]] std::int32_t column_type_of_value(const variant& value);

// A value read as a whole number: no value 0, integers as stored, texts by
// their leading digits, numbers and spans by their long conversion.
[[nodiscard]] long cell_whole_number(const variant& value);
// The number a drawn value (a colour, a pattern, a line style) shows: only
// integer kinds count, a null one reads 0; any other value shows nothing.
[[nodiscard]] std::optional<long> drawn_value_number(const variant& value);
// A colour value of Basic (0x00BBGGRR) as the grid's canvas takes it (0x00RRGGBB).
[[nodiscard]] std::uint32_t canvas_colour(long colour) noexcept;
// The shown text of a value: items by their display text, no value empty.
[[nodiscard]] std::string cell_text(const variant& value);

// A typed date read by the current date format; nothing when the text is no
// date (the cell then keeps its value and tells the user).
[[nodiscard]] std::optional<variant> parse_cell_date(std::string_view text);

// A check cell's value after a toggle.
[[nodiscard]] bool toggled_check(const variant& value);

// The typed search over the choices of a list cell, in their order: the
// range of choices whose text begins with the typed text (case ignored).
// The order of choices for that search: by their texts, case ignored.
[[nodiscard]] bool choice_text_less(std::string_view a, std::string_view b) noexcept;
struct Prefix_range {
  int first = -1, end = -1;  // [first, end); first -1 when empty
  [[nodiscard]] bool empty() const noexcept { return first < 0; }
};
[[nodiscard]] Prefix_range prefix_range(const std::vector<std::string>& sorted_choices, std::string_view typed);

class Typed_search final : public vqgrd::iChoice_search {
public:
  Typed_search(std::vector<std::string> choices, bool new_data_action)
      : m_choices(std::move(choices)), m_new_data(new_data_action) {}
  // A typed character: the text so far narrows the choices. Without a new-data
  // action a character that leaves no choice is refused (the text stays).
  // True when the character was taken.
  bool type(char c) override;
  void backspace() override;
  [[nodiscard]] const std::string& typed() const noexcept override { return m_typed; }
  // The current choice (-1 none) and the completion shown after the caret.
  [[nodiscard]] int current() const noexcept override { return m_current; }
  [[nodiscard]] std::string completion() const override;
  // Up and Down through the choices from the current one.
  void step(int by) override;

private:
  std::vector<std::string> m_choices;
  bool m_new_data;
  std::string m_typed;
  int m_current = -1;
  bool m_typing = false;
};
