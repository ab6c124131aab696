/*
 * Answers the painter's questions about grouped rows from the table's current presentation
 * contract, which is fetched anew on each call. Row numbers count from the presenter's top row,
 * and calls that lack a contract or data set answer false, zero or null. Headline attributes take
 * the longest path: the row's group keys are read, memos of other rows are dropped, a random
 * stream is seeded from the keys, and the resolver then gets a handler and a lazily read view of
 * the active set. The handler may be the painter item's Basic method, run through the table's
 * interpreter.
 */
#include "spreadsheet/window/table_grouping.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "platform/kernel/threads/rw_lock_guard.h"
#include "spreadsheet/window/spreadsheet_table.h"

namespace {

// The active set's entries in display order; read once, when first asked.
class Active_set_sequence final : public iGroup_row_sequence {
public:
  // Construction reads nothing, so making one for each group_attributes call stays cheap when the
  // resolver asks it nothing.
  explicit Active_set_sequence(kernel::Index_set& index) : m_index(&index) {}
  [[nodiscard]] std::int32_t entry_count() const override {
    read();
    return static_cast<std::int32_t>(m_group_rows.size());
  }
  [[nodiscard]] bool is_group_row(std::int32_t entry) const override {
    read();
    // An entry outside the set counts as no group row, so a caller may step past either end.
    return entry >= 0 && static_cast<std::size_t>(entry) < m_group_rows.size() &&
           m_group_rows[static_cast<std::size_t>(entry)];
  }

private:
  void read() const {
    if (m_read) return;
    m_read = true;
    // The index's lock is held for the whole walk, so the flags describe one state of the set.
    // Later questions use the copied flags and need no lock.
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

// Headline options, levels and exceptions are filled in even when the data set has no grouping;
// the return value repeats grouping_active alone. Without a contract or data set, out holds its
// defaults.
bool Table_grouping::grouping_settings(Sheet_grouping_settings& out) {
  out = Sheet_grouping_settings{};
  const Presentation_contract* contract = m_table->contract();
  if (!contract || !contract->data_set) return false;
  out.grouping_active = !contract->data_set->collector().definition().group_by.empty();
  if (const kernel::General_spreadsheet_presentation_settings* s = contract->settings) {
    std::int32_t v = 0;
    // An option that is not set leaves its flag false, as a stored 0 does. v is cleared again
    // before the second read so that the first option's value can't carry over.
    out.show_headlines = s->get_expression_long(view_option::show_headlines, v) && v != 0;
    v = 0;
    out.show_tree_on_headlines = s->get_expression_long(view_option::show_tree_on_headlines, v) && v != 0;
  }
  out.levels = levels();
  if (contract->grouping_criterions)
    for (const kernel::Grouping_exception& e : contract->grouping_criterions->exceptions())
      out.exceptions.list.push_back({e.criterion, e.origin});
  return out.grouping_active;
}

std::int32_t Table_grouping::levels() const {
  const Presentation_contract* contract = m_table->contract();
  std::int32_t v = 0;
  if (!contract || !contract->settings ||
      !contract->settings->get_expression_long(view_option::gantt_grouping_expressions, v))
    return 0;
  // A negative setting counts as no levels: -2 gives 0.
  return std::max(v, 0);
}

std::uint32_t Table_grouping::generation() const {
  // a script's invalidation makes every row's attributes stale as well
  const std::uint32_t changes = m_store ? static_cast<std::uint32_t>(m_store->change_count() & 0xFFFFFFFF) : 0;
  // Without a store only the invalidations move this number. The unsigned sum may wrap: 5 store
  // changes and 2 invalidations give 7.
  return changes + group_attributes_invalidations();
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
  // Parsing stops at the first character that is no digit, so "250x" gives 250. Empty text, a
  // leading blank or a number beyond 32 bits gives 0.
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
  // Group numbers depend on the rows before them, so a change of the set, its generation, its row
  // count or its number of groups makes the memos stale.
  const Rows_signature now{&set, &active, active.generation(), active.count(), set.groups().size()};
  // memos are kept by row number: other rows, other memos
  const std::int32_t entry = static_cast<std::int32_t>(presenter->top_row() + row);
  const auto at = m_entry_group.try_emplace(entry, item.group).first;
  // A fresh entry has just been given this item's group, so the second test only catches a known
  // row that now holds another group. After the clear, at is no longer valid and the entry is
  // added again.
  if (!(now == m_signature) || at->second != item.group) {
    m_resolver.forget();
    m_entry_group.clear();
    m_entry_group.emplace(entry, item.group);
    m_signature = now;
  }
  const std::uint32_t gen = generation();
  std::string path;
  // The separator after each key keeps paths apart: keys "ab", "c" and "a", "bc" would otherwise
  // both read "abc".
  for (const auto& k : grouping.keys) path += value_text(*k) + '\x1f';
  // Seeding before each request makes a fallback colour depend on the path and generation, not on
  // which rows were asked for earlier.
  m_random.seed(static_cast<std::uint_fast32_t>(std::hash<std::string>{}(path) ^ (std::size_t{gen} * 0x9E3779B9u)) |
                1u);
  const Active_set_sequence sequence(active);
  iGroup_attributes_handler* handler = m_handler;
  // A handler set from outside wins. If the painter item can't answer either, the resolver gets
  // null.
  if (!handler && m_painter_handler.available()) handler = &m_painter_handler;
  return m_resolver.attributes_of(entry, grouping, levels(), gen, handler, sequence);
}

bool Table_grouping::Painter_item_handler::available() const {
  const Presentation_contract* contract = m_table->contract();
  const kernel::qItem* item = contract ? contract->painter_item.get() : nullptr;
  return m_table->interpreter() && item && !item->is_deleted() &&
         item->GetType().find_method(iGantt_groups_attributes::callback);
}

std::int64_t Table_grouping::Painter_item_handler::run(const std::string& key, std::int32_t key_count,
                                                       std::int32_t level_difference, std::int32_t number,
                                                       Group_attributes& attributes) {
  // Checked here as well, since the lines below dereference the interpreter and the painter item.
  if (!available()) return 0;
  Viz_interpreter& basic = *m_table->interpreter();
  Basic_object_binder* binder = basic.object_binder();
  basic_object_ref handler = binder ? binder->bind(*m_table->contract()->painter_item) : nullptr;
  if (!handler) return 0;
  // The wrapper hands the attributes to Basic as an object, and this reference holds it until the
  // call has returned.
  kernel::q_ptr<iGroup_attributes> wrapper(new iGroup_attributes(attributes));
  basic_value args[] = {basic_value::from_string(key), basic_value::from_int(key_count),
                        basic_value::from_int(level_difference), basic_value::from_int(number),
                        basic_value::from_object(gantt_grouping_object(*wrapper))};
  try {
    return basic.runtime().call_method(handler, iGantt_groups_attributes::callback, args).to_long();
  } catch (const std::exception&) {
    return 0;  // a failing handler counts as no answer
  }
}
