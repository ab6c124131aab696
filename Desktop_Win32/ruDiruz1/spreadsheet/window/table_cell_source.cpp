#include "spreadsheet/window/table_cell_source.h"

#include <algorithm>
#include <sstream>

#include "platform/kernel/threads/rw_lock_guard.h"
#include "spreadsheet/paint/paint_rules.h"

namespace {

const std::string* expression(const kernel::Column_definition_record& c, int level, int id) {
  return c.get_expression_def(level, id);
}

std::string number_text(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace

Cell_value typed_cell_value(Cell_type cell_type, const std::string& text) {
  if (cell_type == Cell_type::check_box) {
    if (text == "True" || text == "true" || text == "-1") return Cell_value::of_bool(true);
    if (text.empty()) return {};
    return Cell_value::of_bool(std::atoi(text.c_str()) != 0);
  }
  return Cell_value::of_string(text);
}

bool total_of_groups(const std::vector<kernel::Group_record>& groups, kernel::Accumulation kind, std::size_t k,
                     double& out) {
  bool any = false;
  double total = 0;
  for (const kernel::Group_record& g : groups) {
    if (g.parent != -1 || k >= g.values.size() || (k < g.has_value.size() && !g.has_value[k])) continue;
    const double v = g.values[k];
    if (!any)
      total = v;
    else if (kind == kernel::Accumulation::minimum)
      total = std::min(total, v);
    else if (kind == kernel::Accumulation::maximum)
      total = std::max(total, v);
    else
      total += v;
    any = true;
  }
  if (any) out = total;
  return any;
}

const kernel::Column_definition_record* Table_cell_source::column_record(std::int32_t column) const {
  const Presentation_contract* contract = m_table->contract();
  if (!contract || !contract->preset || column < 0 ||
      column >= static_cast<std::int32_t>(contract->preset->columns.size()))
    return nullptr;
  return &contract->preset->columns[static_cast<std::size_t>(column)];
}

void Table_cell_source::cell(std::int32_t column, std::int32_t row, Sheet_cell_content& out) {
  const std::string text = m_table->cell_text(column, row);
  const kernel::Column_definition_record* c = column_record(column);
  out.value = typed_cell_value(c ? c->type : Cell_type::text, text);
  out.display = text;
  if (!c) return;
  const auto* presenter = m_table->presenter();
  const int level =
      presenter && row >= 0 && row < presenter->visible_rows() ? presenter->row(row).item.definition_level : 0;
  // a row set's own cell type, for columns whose sets may have one
  if (const Cell_type set_type = c->get_set_cell_type(level);
      set_type != Cell_type::automatic && (c->flags & column_flag_per_row_types)) {
    out.cell_type = set_type;
    out.value = typed_cell_value(set_type, text);
  }
  if (const std::string* hash = expression(*c, level, paint_column_expr::hash_when_long);
      hash && std::atoi(hash->c_str()) != 0)
    out.marks |= cell_content_mark::hash_when_long;
  if (presenter && row >= 0 && row < presenter->visible_rows() && not_editable(*c, presenter->row(row).item))
    out.marks |= cell_content_mark::not_editable;
  if (c->type == Cell_type::conditional_text || c->type == Cell_type::conditional_circle) {
    // the interval colour of the value; none keeps the text colour
    std::vector<Colour_interval> intervals;
    const std::string* e = expression(*c, level, paint_column_expr::colour_intervals);
    if (e && parse_colour_intervals(*e, intervals))
      if (const Colour_interval* i = find_colour_interval(intervals, whole_number(out.value)))
        out.text_color = i->colour;
  }
}

// Only rows of store items are tested; "Don't draw not editable mark" wins,
// else the state expression must give a whole number other than 0.
bool Table_cell_source::not_editable(const kernel::Column_definition_record& c, const kernel::Tree_data_item& row) {
  if (row.is_group_entry() || !row.item) return false;
  const int level = row.definition_level;
  if (const std::string* off = expression(c, level, paint_column_expr::no_not_editable_mark);
      off && std::atoi(off->c_str()) != 0)
    return false;
  const std::string* state = expression(c, level, kernel::column_expr::state);
  kernel::Property_value v;
  if (!state || state->empty() || !m_evaluator.evaluate(*row.item, *state, v)) return false;
  const std::int32_t* n = v.kind() == kernel::Property_kind::i32 ? v.as_i32() : nullptr;
  return n && *n != 0;
}

Sheet_row_paint Table_cell_source::row_paint(std::int32_t row) {
  Sheet_row_paint p;
  const long current = m_table->current_row();
  p.selected = current >= 0 && m_table->top_row() + row == current;
  const auto* presenter = m_table->presenter();
  if (presenter && row >= 0 && row < presenter->visible_rows()) {
    const kernel::Tree_data_item& item = presenter->row(row).item;
    p.selected = p.selected || (item.flags & kernel::tree_flags::selected);
    // rows without a height of their own carry no number
    p.unnumbered = (item.flags2 & kernel::tree_flags2::no_height) != 0;
  }
  return p;
}

std::string Table_cell_source::column_title(std::int32_t column) { return m_table->column_title(column); }

std::uint32_t Table_cell_source::column_sort_flags(std::int32_t column) {
  const kernel::Column_definition_record* c = column_record(column);
  return c ? c->flags & (column_sort_flag::sorted | column_sort_flag::descending) : 0;
}

std::optional<std::string> Table_cell_source::summary_value(std::int32_t column) {
  const kernel::Column_definition_record* c = column_record(column);
  const Presentation_contract* contract = m_table->contract();
  if (!c || !contract || !contract->data_set) return std::nullopt;
  // the source expression of the lowest level that names an accumulator
  const std::string* binding = nullptr;
  for (const auto& [key, text] : c->expressions)
    if (key.second == kernel::column_expr::source && text.starts_with("=acc ")) {
      binding = &text;
      break;
    }
  if (!binding) return std::nullopt;
  const int k = std::atoi(binding->c_str() + 5);
  kernel::iData_set& set = *contract->data_set;
  const auto& accumulators = set.collector().definition().accumulators;
  if (k < 0 || static_cast<std::size_t>(k) >= accumulators.size()) return std::nullopt;
  double total = 0;
  if (!total_of_groups(set.groups(), accumulators[static_cast<std::size_t>(k)].kind, static_cast<std::size_t>(k),
                       total))
    return std::string();
  return number_text(total);
}

bool Table_cell_source::column_font(std::int32_t column, std::int32_t level, bool group, Column_font_settings& out) {
  const kernel::Column_definition_record* c = column_record(column);
  if (!c) return false;
  const int first = group ? paint_column_expr::group_font_face : paint_column_expr::font_face;
  std::string* fields[] = {&out.face,      &out.size,      &out.bold,       &out.italic,
                           &out.underline, &out.alignment, &out.text_color, &out.background};
  bool any = false;
  for (int i = 0; i < 8; ++i)
    if (const std::string* e = expression(*c, level, first + i)) {
      *fields[i] = *e;
      any = true;
    }
  return any;
}

std::int32_t Table_cell_source::store_ticket() {
  return m_store ? static_cast<std::int32_t>(m_store->change_count() & 0x7FFFFFFF) : 0;
}

bool Table_cell_source::search_state(std::string& text, std::int32_t& row) {
  const long found = m_table->search_found_row();
  if (!m_table->searching() || found < 0) return false;
  const long visible = found - m_table->top_row();
  if (visible < 0 || visible >= m_table->rows().row_count()) return false;
  text = m_table->current_search_text();
  row = static_cast<std::int32_t>(visible);
  return true;
}

bool Table_cell_source::bitmap_bytes(std::int64_t id, std::vector<std::uint8_t>& out) {
  out.clear();
  return m_bitmaps && m_bitmaps(id, out);
}

std::vector<std::string> Table_cell_source::sample_values(std::int32_t column, std::int32_t row) {
  std::vector<std::string> values;
  const kernel::Column_definition_record* c = column_record(column);
  const Presentation_contract* contract = m_table->contract();
  if (!c || !contract || !contract->data_set || row < 0) return values;
  kernel::Index_set& index = contract->data_set->get_active_set();
  Tree_data_read_lock hold(nullptr, &index.lock());
  kernel::Index_cursor at;
  if (!index.locate(m_table->top_row() + row, at) || !at.item()) return values;
  const int level = at.item()->level;
  // the row's children: the following rows one level deeper, up to the next row of its level
  while (at.step_next(at)) {
    const kernel::Tree_data_item* child = at.item();
    if (!child || child->level <= level) break;
    if (child->level != level + 1 || !child->item) continue;
    const std::string* e = expression(*c, child->definition_level, kernel::column_expr::source);
    kernel::Property_value v;
    if (!e || !m_evaluator.evaluate(*child->item, *e, v)) {
      values.emplace_back();
      continue;
    }
    if (v.kind() == kernel::Property_kind::item_ref) {
      kernel::qItem* target = child->item->store().find_item(*v.as_item_ref());
      values.push_back(target ? target->GetDisplayText() : std::string());
    } else {
      values.push_back(kernel::group_text(v));
    }
  }
  return values;
}

void frame_layout(Spreadsheet_frame& frame, Sheet_column_set& columns, Sheet_layout_settings& s) {
  Spreadsheet_table& table = frame.table();
  const Sheet_paint_geometry g = frame.paint_geometry();
  columns = Sheet_column_set{};
  const Presentation_contract* contract = table.contract();
  const kernel::Column_preset_definition* preset = contract ? contract->preset : nullptr;
  std::int32_t width = 0;
  for (int c = 0; c < table.column_count(); ++c) {
    Sheet_column column;
    column.width = table.column_width(c);
    column.cell_type = c == 0 ? Cell_type::tree : Cell_type::text;
    if (preset && c < static_cast<int>(preset->columns.size())) {
      const kernel::Column_definition_record& record = preset->columns[static_cast<std::size_t>(c)];
      column.cell_type = record.type;
      column.flags = record.flags;
      column.visible = record.is_visible();
    }
    columns.columns.push_back(column);
    if (column.visible) width += column.width;
  }
  columns.first_scrolling = 0;
  columns.first_right_band = 0;
  columns.tree = -1;
  for (int c = 0; c < table.column_count(); ++c)
    if (columns.columns[static_cast<std::size_t>(c)].cell_type == Cell_type::tree ||
        columns.columns[static_cast<std::size_t>(c)].cell_type == Cell_type::ltree) {
      columns.tree = c;
      break;
    }
  columns.last_scrolling = table.column_count() - 1;

  // pixels to layout units at the frame's zoom
  const auto units_x = [&](std::int32_t px) {
    return static_cast<std::int32_t>(std::int64_t{px} * g.zoom.ratio.x / std::max(1, g.zoom.zoom));
  };
  const auto units_y = [&](std::int32_t px) {
    return static_cast<std::int32_t>(std::int64_t{px} * g.zoom.ratio.y / std::max(1, g.zoom.zoom));
  };
  s = Sheet_layout_settings{};
  s.zoom = g.zoom.zoom;
  s.header_extent = g.header_extent;
  s.view_width = units_x(std::max(0, g.view.width()));
  s.view_height = units_y(std::max(0, g.view.height()));
  s.data_width = std::max(width, s.view_width);
  s.data_height = std::max(0, s.view_height - s.header_extent);
  s.column_offset = units_x(g.scroll_x);
  const long current = table.current_row() - table.top_row();
  s.current_row =
      table.current_row() >= 0 && current < table.rows().row_count() ? static_cast<std::int32_t>(current) : -1;
  s.current_column = table.searching() && table.search_column() < table.column_count() ? table.search_column() : -1;
}
