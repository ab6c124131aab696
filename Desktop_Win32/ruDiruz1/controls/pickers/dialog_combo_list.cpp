/*
 * Keeps a combo's selection and shows its list as a one-column sheet. m_values holds the items,
 * and add, remove, clear and assign change it and then rewrite the sheet through refill. When the
 * empty choice is allowed it takes row 1 and pushes the items down by one. text_row and focus_row
 * ask for that flag again, so they agree with the sheet only while it is as it was at the last
 * refill.
 */
#include "controls/pickers/dialog_combo_list.h"

#include <algorithm>

namespace dialog_combo {

Box box_rect(const Box& defined) noexcept {
  Box b = defined;
  // The defined bottom is ignored; left and top stay fixed, and a narrow box grows to the right.
  b.bottom = b.top + box_height;
  if (b.right - b.left < min_box_width) b.right = b.left + min_box_width;
  return b;
}

int cell_kind_of_mode(int mode) noexcept {
  switch (mode) {
    case 2:
      return kernel::sheet_kind_picture;
    case 3:
      return kernel::sheet_kind_icon;
    default:
      return kernel::sheet_kind_text;
  }
}

int row_of_item(int index, bool allow_none) noexcept { return index + (allow_none ? 2 : 1); }

// Rows count from 1 and items from 0. With the empty choice, row 2 is item 0 and row 1 gives -1.
int item_of_row(int row, bool allow_none) noexcept { return row - (allow_none ? 2 : 1); }

bool Choice::select(int index) noexcept {
  if (index == keep_selection) return false;
  m_selection = index;
  return true;
}

bool Choice::set_allow_none(bool on) noexcept {
  m_allow_none = on;
  // Turning the empty choice off while nothing is selected leaves no row for that state, so the
  // first item is taken and true reports the change.
  if (on || m_selection != no_selection) return false;
  m_selection = 0;
  return true;
}

void Choice::close(int index) noexcept {
  m_open = false;
  if (index != keep_selection) m_selection = index;
}

List_sheet::List_sheet(const Choice& owner) : m_owner(owner), m_sheet(std::make_unique<kernel::iSpreadsheet>()) {
  m_sheet->SetActiveRange(1, 1, 10, 10);
  m_sheet->sheet_attribs.SetHeadersVisible(false);
  m_sheet->sheet_attribs.SetInterfaceMode(false);
  // nothing listed yet: a single empty cell
  m_sheet->SetActiveRange(1, 1, 1, 1);
  m_sheet->SetColumnWidth(1, list_column_width);
}

void List_sheet::add(const variant& value, int position) {
  // A position outside the list appends: with three items, both -1 and 9 become 3.
  if (position < 0 || position > count()) position = count();
  m_values.insert(m_values.begin() + position, value);
  refill();
}

bool List_sheet::remove(int index) {
  if (index < 0 || index >= count()) return false;
  m_values.erase(m_values.begin() + index);
  refill();
  return true;
}

void List_sheet::clear() {
  m_values.clear();
  refill();
}

void List_sheet::assign(const std::vector<variant>& values) {
  m_values = values;
  refill();
}

std::optional<variant> List_sheet::value(int index) const {
  if (index < 0 || index >= count()) return std::nullopt;
  return m_values[static_cast<std::size_t>(index)];
}

void List_sheet::fill_row(int row, const variant& value) {
  m_sheet->SetCellValue(1, row, value);
  kernel::iSpreadsheet_attr_data* a = m_sheet->GetCellAttribs(1, row, true);
  a->SetReadOnly(true);
  a->SetCellKind(cell_kind_of_mode(m_mode));
}

void List_sheet::refill() {
  const bool none = m_owner.allow_none();
  const int rows = count() + (none ? 1 : 0);
  // The range keeps at least one row even for an empty list. Three items with the empty choice
  // make four rows, the items on 2 to 4.
  m_sheet->SetActiveRange(1, 1, 1, rows > 0 ? rows : 1);
  if (none) fill_row(1, variant(none_text));
  for (int i = 0; i < count(); ++i) fill_row(row_of_item(i, none), m_values[static_cast<std::size_t>(i)]);
  // rows left over from a longer list show nothing
  for (int row = rows + 1; row <= m_filled_rows; ++row) m_sheet->SetCellValue(1, row, variant());
  if (rows == 0) m_sheet->SetCellValue(1, 1, variant());
  // Updated last, because the clearing loop needs the previous count: going from five rows to
  // three blanks 4 and 5.
  m_filled_rows = rows;
}

int List_sheet::text_row(int index) const {
  if (m_mode != 1) return 0;
  const int row = row_of_item(index, m_owner.allow_none());
  // Checked against the filled rows, so the blank row of an empty list does not count; 0 means no
  // text row.
  if (row < 1 || row > m_filled_rows) return 0;
  const kernel::iSpreadsheet_attr_data* a = m_sheet->GetCellAttribs(1, row, false);
  return a && a->GetCellKind() == kernel::sheet_kind_text ? row : 0;
}

// Without the empty choice an index of -1 maps to row 0, which is raised to 1.
int List_sheet::focus_row(int index) const noexcept { return std::max(1, row_of_item(index, m_owner.allow_none())); }

bool List_sheet::hover(int x, int y) {
  int l = 0, t = 0, r = 0, b = 0;
  m_sheet->GetActiveRange(l, t, r, b);
  if (x < l || x > r || y < t || y > b) return false;
  // Staying on the lit cell changes nothing; true means the highlight moved. The old cell is made
  // plain before m_lit is replaced, as its position is kept nowhere else.
  if (m_lit && m_lit->first == x && m_lit->second == y) return false;
  if (m_lit) m_sheet->GetCellAttribs(m_lit->first, m_lit->second, true)->SetBackColor(plain_colour);
  m_sheet->GetCellAttribs(x, y, true)->SetBackColor(hot_colour);
  m_lit = std::make_pair(x, y);
  return true;
}

}  // namespace dialog_combo
