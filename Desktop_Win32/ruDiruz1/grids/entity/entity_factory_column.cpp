/*
 * Keeps a grid's column records in display order beside a map from name to index, and the header
 * and footer expressions keyed by column and row. An index is a position, so removing or moving a
 * record changes the index of its neighbours; the name map is built again then, and a move also
 * rekeys the expressions. Look-ups answer -1 or null when nothing matches. A pointer from at()
 * refers to its record only until the table next changes size or order.
 */
#include "grids/entity/entity_factory_column.h"

#include <algorithm>
#include <iterator>

#include <cctype>

std::string column_identifier(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return out;
}

const CEntityFactoryColumn* Entity_column_table::at(int index) const noexcept {
  return index >= 0 && index < size() ? &m_columns[static_cast<std::size_t>(index)] : nullptr;
}

CEntityFactoryColumn* Entity_column_table::at(int index) noexcept {
  return index >= 0 && index < size() ? &m_columns[static_cast<std::size_t>(index)] : nullptr;
}

// The record being replaced gives up its name first, so a column put back under its own name gets
// no suffix. With "Price" and "Price_1" taken, another "Price" becomes "Price_2". An index past
// the end grows the table and leaves default records in between.
int Entity_column_table::put(CEntityFactoryColumn column, int index) {
  if (index < 0) index = size();
  if (index < size()) m_names.erase(m_columns[static_cast<std::size_t>(index)].Name);
  std::string name = column_identifier(column.Name);
  if (m_names.contains(name)) {
    for (int n = 1;; ++n) {
      std::string candidate = name + "_" + std::to_string(n);
      if (!m_names.contains(candidate)) {
        name = std::move(candidate);
        break;
      }
    }
  }
  column.Name = name;
  if (index >= size()) m_columns.resize(static_cast<std::size_t>(index) + 1);
  m_columns[static_cast<std::size_t>(index)] = std::move(column);
  // A record at the end needs just its own map entry.
  if (index == size() - 1)
    m_names[name] = index;
  else
    rebuild_names();
  return index;
}

void Entity_column_table::remove(int index) {
  if (index < 0 || index >= size()) return;
  const bool last = index == size() - 1;
  m_names.erase(m_columns[static_cast<std::size_t>(index)].Name);
  m_columns.erase(m_columns.begin() + index);
  if (!last) rebuild_names();
}

int Entity_column_table::move(int from, int to) {
  if (from < 0 || from >= size()) return -1;
  to = std::clamp(to, 0, size() - 1);
  if (from == to) return to;
  const auto first = m_columns.begin();
  // Rotating the span between the two places shifts the records in it by one and keeps their
  // order: moving 1 to 3 in A B C D gives A C D B.
  if (from < to)
    std::rotate(first + from, first + from + 1, first + to + 1);
  else
    std::rotate(first + to, first + from, first + from + 1);
  // the column's index as it was, to as it is now
  const auto moved = [&](int col) {
    // This must match the rotation above: for a move from 1 to 3, column 1 becomes 3, 2 becomes 1,
    // 3 becomes 2 and the rest stay.
    if (col == from) return to;
    if (from < to && col > from && col <= to) return col - 1;
    if (to < from && col >= to && col < from) return col + 1;
    return col;
  };
  // A second map takes the new keys, as rekeying in place could overwrite entries not yet moved.
  std::map<std::pair<int, int>, std::string> headers;
  for (auto& [at, expression] : m_headers) headers[{moved(at.first), at.second}] = std::move(expression);
  m_headers = std::move(headers);
  rebuild_names();
  return to;
}

void Entity_column_table::clear() {
  m_columns.clear();
  m_names.clear();
}

int Entity_column_table::find(std::string_view name) const {
  const auto it = m_names.find(std::string(name));
  return it == m_names.end() ? -1 : it->second;
}

int Entity_column_table::find_generated(std::int32_t type_id, std::string_view expression) const {
  for (int i = size() - 1; i >= 0; --i) {
    const CEntityFactoryColumn& c = m_columns[static_cast<std::size_t>(i)];
    if ((type_id == 0 || c.FldId == type_id) && c.Expression == expression && (c.Flags & entity_column_flag::generated))
      return i;
  }
  return -1;
}

void Entity_column_table::remove_of_type(std::int32_t type_id, std::uint32_t mask) {
  // the mask 0xFFFF takes every column of the type, whatever its flags
  std::erase_if(m_columns, [&](const CEntityFactoryColumn& c) {
    // The comparison with 0xFFFF is needed for a column without flags, which no mask can meet.
    return (mask == 0xFFFF || (c.Flags & mask)) && c.FldId == type_id;
  });
  rebuild_names();
}

std::int32_t Entity_column_table::position_to_preset(int pos) const {
  const CEntityFactoryColumn* c = at(pos);
  return c ? c->PresetId : 0;
}

int Entity_column_table::preset_to_position(std::int32_t id) const {
  for (int i = 0; i < size(); ++i)
    if (m_columns[static_cast<std::size_t>(i)].PresetId == id) return i;
  return -1;
}

void Entity_column_table::set_header_expression(int col, int row, std::string expression) {
  if (expression.empty()) {
    m_headers.erase({col, row});
    return;
  }
  m_headers[{col, row}] = std::move(expression);
}

const std::string* Entity_column_table::header_expression(int col, int row) const {
  const auto it = m_headers.find({col, row});
  return it == m_headers.end() ? nullptr : &it->second;
}

void Entity_column_table::rebuild_names() {
  m_names.clear();
  for (int i = 0; i < size(); ++i) m_names[m_columns[static_cast<std::size_t>(i)].Name] = i;
}

// The rows that stay are placed first, so the moved ones can overwrite them. Shifting rows 2 to 3
// by 1 puts them at 3 and 4 and leaves row 2 without entries.
void Entity_column_table::shift_header_rows(int first, int last, int by) {
  std::map<std::pair<int, int>, std::string> shifted;
  for (auto& [at, expression] : m_headers)
    if (at.second < first || at.second > last) shifted[at] = std::move(expression);
  // the moved rows land over whatever stood there
  for (auto& [at, expression] : m_headers)
    if (at.second >= first && at.second <= last && !expression.empty())
      shifted[{at.first, at.second + by}] = std::move(expression);
  m_headers = std::move(shifted);
}

void Entity_column_table::drop_header_row(int row) {
  for (auto it = m_headers.begin(); it != m_headers.end();)
    it = it->first.second == row ? m_headers.erase(it) : std::next(it);
}
