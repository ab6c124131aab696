// The simple combos of repository dialogs, kinds 101 and 102: a box that
// paints its selected item and, on a click, drops a one-column list grid
// under itself. Portable: the box's sizes, the selection rules and the
// list's own spreadsheet with its rows (an optional "<none>" row first),
// the row whose text the box paints and the row under the pointer highlighted.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/presentation/spreadsheet.h"
#include "platform/zoZE010/variant.h"

namespace dialog_combo {

inline constexpr int box_height = 20, min_box_width = 50, button_width = 20;
inline constexpr int list_width = 200, list_height = 100, list_column_width = 200;
inline constexpr int no_selection = -1;
inline constexpr int keep_selection = -2;  // a close that leaves the selection
inline constexpr std::uint32_t hot_colour = 0xEBEBEB, plain_colour = 0xFFFFFF;
inline constexpr const char* none_text = "<none>";

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Box&, const Box&) = default;
};
// The box a definition's rectangle gives: 20 high, at least 50 wide.
[[nodiscard]] Box box_rect(const Box& defined) noexcept;
// The cell kind the list's item cells get in a mode: 2 a picture, 3 an
// icon, any other a text.
[[nodiscard]] int cell_kind_of_mode(int mode) noexcept;
// The list row (1-based) of an item index; the "<none>" row is row 1 when
// offered and stands for index -1.
[[nodiscard]] int row_of_item(int index, bool allow_none) noexcept;
[[nodiscard]] int item_of_row(int row, bool allow_none) noexcept;

// The selection of a box and whether its list is open.
class Choice {
public:
  [[nodiscard]] int selection() const noexcept { return m_selection; }
  [[nodiscard]] bool allow_none() const noexcept { return m_allow_none; }
  [[nodiscard]] bool is_open() const noexcept { return m_open; }
  void set_open(bool open) noexcept { m_open = open; }
  // False (nothing changes) for the keep-selection index.
  bool select(int index) noexcept;
  // Without the "<none>" row and nothing selected, item 0 is; true then.
  bool set_allow_none(bool on) noexcept;
  // The list closed with a row's index (or keep-selection): no longer open.
  void close(int index) noexcept;

private:
  int m_selection = no_selection;
  bool m_open = false;
  bool m_allow_none = true;
};

// The list's one-column spreadsheet: headers hidden, not in interface mode,
// column 1 200 pixels wide, its rows the values (each cell its own copy),
// read-only and of the mode's cell kind.
class List_sheet {
public:
  explicit List_sheet(const Choice& owner);
  [[nodiscard]] kernel::iSpreadsheet& sheet() noexcept { return *m_sheet; }
  [[nodiscard]] const kernel::iSpreadsheet& sheet() const noexcept { return *m_sheet; }
  void set_mode(int mode) noexcept { m_mode = mode; }
  [[nodiscard]] int mode() const noexcept { return m_mode; }

  // A copy of the value goes in at the position (appended when the
  // position is outside 0..count).
  void add(const variant& value, int position);
  // False for an index outside the values.
  bool remove(int index);
  void clear();
  // The values replaced by copies of these, refilled once.
  void assign(const std::vector<variant>& values);
  [[nodiscard]] int count() const noexcept { return static_cast<int>(m_values.size()); }
  [[nodiscard]] bool empty() const noexcept { return m_values.empty(); }
  // The value of an item; none for the "<none>" choice and outside the values.
  [[nodiscard]] std::optional<variant> value(int index) const;
  // The rows anew from the values: the active range, "<none>" when offered,
  // a row's cell emptied when it no longer holds a value.
  void refill();
  // The row whose text the box paints for an item: in mode 1, the item's
  // row when its cell is a text cell; otherwise 0 (the box paints nothing).
  [[nodiscard]] int text_row(int index) const;
  // The row for an item index the first visible cell is given (never below 1).
  [[nodiscard]] int focus_row(int index) const noexcept;
  // The pointer over a cell: a cell inside the active range other than the
  // one lit last is lit, the last one put back. True when the list repaints.
  bool hover(int x, int y);
  [[nodiscard]] std::optional<std::pair<int, int>> lit_cell() const noexcept { return m_lit; }

private:
  void fill_row(int row, const variant& value);

  const Choice& m_owner;
  std::unique_ptr<kernel::iSpreadsheet> m_sheet;
  std::vector<variant> m_values;
  int m_mode = 1;
  int m_filled_rows = 0;
  std::optional<std::pair<int, int>> m_lit;
};

}  // namespace dialog_combo
