#include "spreadsheet/window/table_grouping.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "platform/kernel/threads/rw_lock_guard.h"
#include "spreadsheet/window/spreadsheet_table.h"

namespace {

bool read_int(std::string_view& s, std::int32_t& out) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == ',')) s.remove_prefix(1);
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc() || p == s.data()) return false;
  s.remove_prefix(static_cast<std::size_t>(p - s.data()));
  return true;
}

// The active set's entries in display order; read once, when first asked.
class Active_set_sequence final : public iGroup_row_sequence {
public:
  explicit Active_set_sequence(kernel::Index_set& index) : m_index(&index) {}
  [[nodiscard]] std::int32_t entry_count() const override {
    read();
    return static_cast<std::int32_t>(m_group_rows.size());
  }
  [[nodiscard]] bool is_group_row(std::int32_t entry) const override {
    read();
    return entry >= 0 && static_cast<std::size_t>(entry) < m_group_rows.size() &&
           m_group_rows[static_cast<std::size_t>(entry)];
  }

private:
  void read() const {
    if (m_read) return;
    m_read = true;
    Tree_data_read_lock hold(nullptr, &m_index->lock());
    kernel::Index_cursor at;
    for (bool more = m_index->first(at); more; more = at.step_next(at))
      m_group_rows.push_back(at.item() && at.item()->is_group_entry());
  }
  kernel::Index_set* m_index;
  mutable bool m_read = false;
  mutable std::vector<bool> m_group_rows;
};

}  // namespace

Grouping_exceptions parse_grouping_exceptions(const std::vector<std::string>& texts) {
  Grouping_exceptions out;
  for (const std::string& text : texts) {
    std::string_view s = text;
    Grouping_exception e;
    if (!read_int(s, e.criterion) || !read_int(s, e.depth)) continue;
    if (s.find_first_not_of(" \t") != std::string_view::npos) continue;
    out.list.push_back(e);
  }
  return out;
}

bool tree_row_grouping(const kernel::iData_set& set, const kernel::Tree_data_item& row, Row_grouping& out) {
  out = Row_grouping{};
  const std::vector<kernel::Group_record>& groups = set.groups();
  std::vector<const std::string*> path;
  // the parent chain, bounded by the number of records against a loop
  for (int g = row.group; g >= 0 && static_cast<std::size_t>(g) < groups.size() && path.size() <= groups.size();
       g = groups[static_cast<std::size_t>(g)].parent)
    path.push_back(&groups[static_cast<std::size_t>(g)].value);
  if (path.empty()) return false;
  std::reverse(path.begin(), path.end());
  // the outermost levels, as many as a row record holds
  const std::size_t n = std::min(path.size(), group_key_slots);
  for (std::size_t i = 0; i < n; ++i) {
    out.keys.emplace_back(Cell_value::of_string(*path[i]));
    out.counts.push_back(static_cast<std::uint8_t>(i + 1));
  }
  return true;
}

bool Table_grouping::grouping_settings(Sheet_grouping_settings& out) {
  out = Sheet_grouping_settings{};
  const Presentation_contract* contract = m_table->contract();
  if (!contract || !contract->data_set) return false;
  out.grouping_active = !contract->data_set->collector().definition().group_by.empty();
  if (const kernel::General_spreadsheet_presentation_settings* s = contract->settings) {
    std::int32_t v = 0;
    out.show_headlines = s->get_expression_long(view_option::show_headlines, v) && v != 0;
    v = 0;
    out.show_tree_on_headlines = s->get_expression_long(view_option::show_tree_on_headlines, v) && v != 0;
  }
  out.levels = levels();
  if (contract->grouping_criterions)
    out.exceptions = parse_grouping_exceptions(contract->grouping_criterions->exceptions());
  return out.grouping_active;
}

std::int32_t Table_grouping::levels() const {
  const Presentation_contract* contract = m_table->contract();
  std::int32_t v = 0;
  if (!contract || !contract->settings ||
      !contract->settings->get_expression_long(view_option::gantt_grouping_expressions, v))
    return 0;
  return std::max(v, 0);
}

std::uint32_t Table_grouping::generation() const {
  return m_store ? static_cast<std::uint32_t>(m_store->change_count() & 0xFFFFFFFF) : 0;
}

bool Table_grouping::row_grouping(std::int32_t row, Row_grouping& out) {
  out = Row_grouping{};
  const Presentation_contract* contract = m_table->contract();
  const auto* presenter = m_table->presenter();
  if (!contract || !contract->data_set || !presenter || row < 0 || row >= presenter->visible_rows()) return false;
  return tree_row_grouping(*contract->data_set, presenter->row(row).item, out);
}

std::int32_t Table_grouping::column_long(std::int32_t column, std::int32_t id) const {
  const Presentation_contract* contract = m_table->contract();
  if (!contract || !contract->preset || column < 0 ||
      column >= static_cast<std::int32_t>(contract->preset->columns.size()))
    return 0;
  const std::string* e = contract->preset->columns[static_cast<std::size_t>(column)].get_expression_def(0, id);
  std::int32_t v = 0;
  if (!e || std::from_chars(e->data(), e->data() + e->size(), v).ec != std::errc()) return 0;
  return v;
}

const Group_attributes* Table_grouping::group_attributes(std::int32_t row) {
  const Presentation_contract* contract = m_table->contract();
  const auto* presenter = m_table->presenter();
  if (!contract || !contract->data_set || !presenter || row < 0 || row >= presenter->visible_rows()) return nullptr;
  const kernel::Tree_data_item& item = presenter->row(row).item;
  if (!item.is_group_entry()) return nullptr;
  Row_grouping grouping;
  if (!tree_row_grouping(*contract->data_set, item, grouping)) return nullptr;
  kernel::iData_set& set = *contract->data_set;
  kernel::Index_set& active = set.get_active_set();
  const Rows_signature now{&set, &active, active.generation(), active.count(), set.groups().size()};
  // memos are kept by row number: other rows, other memos
  const std::int32_t entry = static_cast<std::int32_t>(presenter->top_row() + row);
  const auto at = m_entry_group.try_emplace(entry, item.group).first;
  if (!(now == m_signature) || at->second != item.group) {
    m_resolver.forget();
    m_entry_group.clear();
    m_entry_group.emplace(entry, item.group);
    m_signature = now;
  }
  const std::uint32_t gen = generation();
  std::string path;
  for (const auto& k : grouping.keys) path += value_text(*k) + '\x1f';
  m_random.seed(static_cast<std::uint_fast32_t>(std::hash<std::string>{}(path) ^ (std::size_t{gen} * 0x9E3779B9u)) |
                1u);
  const Active_set_sequence sequence(active);
  return m_resolver.attributes_of(entry, grouping, levels(), gen, m_handler, sequence);
}
