/*
 * Keeps a grid's columns in one vector whose order is the display order, filled from a stored
 * definition, from code or from a type's properties. After each fill or move, renumber() makes a
 * column's pos equal its index and parks the definitions giving no column at the end, so lookups
 * by position are plain indexing. The user's widths, moves and hidden columns change the same
 * vector, and a later bind() carries them over by column id. Settings for a named context start as
 * a copy of the storage's base definition.
 */
#include "platform/kernel/object_model/grid_type_def.h"

#include <algorithm>
#include <memory>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"

namespace kernel {

void CGridTypeDef::bind(const qItem& grid_type) {
  // the user's layout of the columns read before, by the stored column's id
  struct Left {
    std::int32_t id;
    std::int32_t width;
    bool visible;
  };
  // Filled in the current column order, so an entry's index is also the user's rank for that
  // column. Columns made by the kernel or having id 0 cannot be matched again and are left out.
  std::vector<Left> left;
  for (const CGridColumnDef& d : m_columns)
    if (d.stored && d.id != 0) left.push_back({d.id, d.width, d.visible});
  m_columns.clear();
  m_problems.clear();
  m_fixed = std::max(0, grid_type.get_property_i32("FixedColumns"));
  m_header_rows = std::max(0, grid_type.get_property_i32("HeaderRows"));
  m_footer_rows = std::max(0, grid_type.get_property_i32("FooterRows"));
  // without counts, every row a cell names is a header row
  const bool counted = m_header_rows > 0 || m_footer_rows > 0;
  if (const qCollection* columns = grid_type.get_collection("Columns")) {
    for (std::int32_t i = 0; i < columns->GetItemsNo(); ++i) {
      const qItem* c = columns->GetItemAtPos(i);
      if (!c) continue;
      CGridColumnDef d;
      d.name = c->get_property_str("Name");
      d.source = c->get_property_str("Expression");
      d.destination = c->get_property_str("ExpressionDest");
      d.presentation = c->get_property_str("PresentationData");
      d.flags = static_cast<std::uint32_t>(c->get_property_i32("Flags"));
      d.id = static_cast<std::int32_t>(c->GetId().number);
      // 0 only marks a column to be shown; renumber() gives the real position at the end.
      d.pos = d.source.empty() ? -1 : 0;
      if (d.name.empty()) d.name = "Column" + std::to_string(i + 1);
      if (d.pos < 0)
        m_problems.push_back("column " + std::to_string(i + 1) + " (" + d.name + ") has no expression; not shown");
      Stored_grid_column& s = d.stored.emplace();
      s.index = i;
      s.type = c->get_property_i32("Type");
      s.fld_id = c->get_property_i32("FldId");
      s.presentation_type = c->get_property_i32("PresentationType");
      s.combo_context = c->get_property_i32("ComboContext");
      s.idx_name = c->get_property_str("IdxName");
      s.collection = c->get_property_str("Collection");
      s.select_action = c->get_property_str("SelectAction");
      s.new_data_action = c->get_property_str("NewDataAction");
      s.combo_columns = c->get_property_str("ComboColumns");
      s.main_column = c->get_property_str("MainColumn");
      s.combo_items_type = c->get_property_str("ComboItemsType");
      m_columns.push_back(std::move(d));
    }
  }
  // the cells' "Col" counts the stored columns, before those giving none move last
  if (const qCollection* cells = grid_type.get_collection("Expressions")) {
    for (std::int32_t i = 0; i < cells->GetItemsNo(); ++i) {
      const qItem* h = cells->GetItemAtPos(i);
      if (!h) continue;
      const std::int32_t col = h->get_property_i32("Col"), row = h->get_property_i32("Row");
      // Columns count from 0 but rows from 1. With counts given, the header and footer rows
      // together set the highest row allowed.
      const bool shown = col >= 0 && col < column_count() && row >= 1 &&
                         (!counted || row <= m_header_rows + m_footer_rows);
      if (!shown) {
        m_problems.push_back("the header expression at column " + std::to_string(col) + ", row " +
                             std::to_string(row) + " lies outside the grid");
        continue;
      }
      CGridColumnDef& d = m_columns[static_cast<std::size_t>(col)];
      // Cells of a definition giving no column are dropped without a problem of their own, as the
      // column has been reported already.
      if (d.pos < 0) continue;
      std::string expression = h->get_property_str("Expression");
      if (!counted) {
        d.headers.emplace_back(row - 1, std::move(expression));
        m_header_rows = std::max(m_header_rows, static_cast<int>(row));
      } else if (row <= m_header_rows) {
        d.headers.emplace_back(row - 1, std::move(expression));
      } else {
        // Footer rows follow the header rows in the stored numbering: with 2 header rows, row 3
        // becomes footer row 0.
        d.footers.emplace_back(row - m_header_rows - 1, std::move(expression));
      }
    }
  }
  if (!left.empty()) {
    // The rank in the user's order, or left.size() for a column not seen before. With ids 7, 3
    // left and 3, 5, 7 now stored, the ranks are 1, 2, 0 and the columns end up as 7, 3, 5.
    const auto place = [&left](const CGridColumnDef& d) {
      for (std::size_t i = 0; i < left.size(); ++i)
        if (left[i].id == d.id) return i;
      return left.size();
    };
    for (CGridColumnDef& d : m_columns)
      if (const std::size_t i = place(d); i < left.size()) d.width = left[i].width, d.visible = left[i].visible;
    // the user's order; new columns after the others
    std::stable_sort(m_columns.begin(), m_columns.end(),
                     [&place](const CGridColumnDef& a, const CGridColumnDef& b) { return place(a) < place(b); });
  }
  // Needed even when nothing was sorted, since every shown column still has the placeholder 0.
  renumber();
  m_row_select = grid_type.get_property_str("ActionOnRowSelect");
  const qCollection* presets = grid_type.get_collection("Presets");
  // A settings item, a preset or a named active preset is each enough to make the definition not
  // working.
  m_working = !grid_type.get_property_item("Settings") && !(presets && presets->GetItemsNo() > 0) &&
              grid_type.get_property_str("ActivePreset").empty();
  m_bound = true;
}

const CGridColumnDef* CGridTypeDef::_getColumnInfoByPos(int pos) const noexcept {
  return pos >= 0 && pos < column_count() ? &m_columns[static_cast<std::size_t>(pos)] : nullptr;
}

void CGridTypeDef::renumber() {
  // the definitions giving no column go last, the others keep their order
  std::stable_partition(m_columns.begin(), m_columns.end(), [](const CGridColumnDef& d) { return d.pos >= 0; });
  // Counting after the partition keeps pos equal to the vector index: 0, -1, 0 becomes 0, 1, -1.
  std::int32_t pos = 0;
  for (CGridColumnDef& d : m_columns)
    if (d.pos >= 0) d.pos = pos++;
}

void CGridTypeDef::set_columns(std::vector<CGridColumnDef> columns) {
  m_columns = std::move(columns);
  // as when bound: one without an expression gives no column
  for (CGridColumnDef& d : m_columns)
    if (d.source.empty()) d.pos = -1;
  // A negative pos set by the caller is kept, so such a column also goes last.
  renumber();
}

void CGridTypeDef::set_rows(int fixed_columns, int header_rows, int footer_rows) noexcept {
  m_fixed = std::max(0, fixed_columns);
  m_header_rows = std::max(0, header_rows);
  m_footer_rows = std::max(0, footer_rows);
}

void CGridTypeDef::ReadDefaultPresetFromDef(const qType* listed) {
  // Columns already there, with whatever the user changed in them, are never replaced.
  if (!m_columns.empty() || !listed) return;
  for (std::size_t i = 0; i < listed->property_count(); ++i) {
    const Property_def& p = listed->property(i);
    if (p.kind == Property_kind::collection || p.kind == Property_kind::binary) continue;
    CGridColumnDef d;
    d.name = p.name;
    d.source = "self." + p.name;
    m_columns.push_back(std::move(d));
  }
  renumber();
}

void CGridTypeDef::setColumnSize(int pos, int width) {
  // A negative width becomes 0, which falls back to the width of the column's type.
  if (pos >= 0 && pos < column_count()) m_columns[static_cast<std::size_t>(pos)].width = std::max(0, width);
}

void CGridTypeDef::userColumnDragOut(int shown) {
  std::vector<CGridColumnDef*> visible;
  for (CGridColumnDef& d : m_columns)
    if (d.pos >= 0 && d.visible) visible.push_back(&d);
  // `shown` skips hidden columns: with A, hidden B and C, 1 means C. Fewer than two visible
  // columns means nothing may be hidden.
  if (shown < 0 || shown >= static_cast<int>(visible.size()) || visible.size() < 2) return;
  visible[static_cast<std::size_t>(shown)]->visible = false;
}

void CGridTypeDef::set_header_cells(int pos, std::vector<CColumnFooterDef> headers,
                                    std::vector<CColumnFooterDef> footers) {
  if (pos < 0 || pos >= column_count()) return;
  CGridColumnDef& d = m_columns[static_cast<std::size_t>(pos)];
  d.headers = std::move(headers);
  d.footers = std::move(footers);
}

void CGridTypeDef::moveColToPosition(int from, int to) {
  const CGridColumnDef* a = _getColumnInfoByPos(from);
  const CGridColumnDef* b = _getColumnInfoByPos(to);
  // Definitions giving no column can be neither moved nor used as a target, which keeps them
  // behind the others.
  if (from == to || !a || !b || a->pos < 0 || b->pos < 0) return;
  // Only the columns between the two positions shift by one. For A B C D, moving 0 to 2 gives B C
  // A D, and moving 2 to 0 gives C A B D.
  const auto begin = m_columns.begin();
  if (from < to)
    std::rotate(begin + from, begin + from + 1, begin + to + 1);
  else
    std::rotate(begin + to, begin + from, begin + from + 1);
  renumber();
}

std::string CGridTypeDef::ConvertToContextSettingsName(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  std::string name;
  name.reserve(text.size());
  // Goes byte by byte, so a character of several bytes gives several '_'. " Sales 2024 " becomes
  // "sales_2024", and different texts can share a name: "a b" and "a-b" both give "a_b".
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z')
      name += static_cast<char>(u - 'A' + 'a');
    else if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_')
      name += c;
    else
      name += '_';
  }
  return name;
}

CGridTypeDef* CGridTypeDef::GenerateContextSettings(CUIStorage& storage, std::int32_t grid_type_id,
                                                    const std::string& name) {
  // An empty name finds the base definition itself, so no copy is made for it.
  if (CGridTypeDef* found = storage.findGridTypeDef(grid_type_id, name)) return found;
  const CGridTypeDef* base = storage.findGridTypeDef(grid_type_id, "");
  if (!base) return nullptr;
  // The copy has its own columns, so later changes to either definition do not reach the other.
  auto made = std::make_unique<CGridTypeDef>(*base);
  made->m_context = name;
  // The owner belongs to the definition copied from; the new settings start without one.
  made->m_owner = nullptr;
  return &storage.add_grid_type_def(std::move(made));
}

}  // namespace kernel
