// Sorting by a column header.
#include "spreadsheet/presentation/presenter_sorting.h"

#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/user_input_assignment.h"
#include "spreadsheet/sheet/update_commands.h"

using namespace kernel;

namespace {

// Whether a property path of a row type ends on an item reference.
bool item_valued_path(const qStore& store, const qType* type, std::string_view path) {
  // The lookup starts at the row type itself, so a leading "self." adds nothing and is dropped.
  if (path.starts_with("self.")) path.remove_prefix(5);
  // For "a.b", a must be an item reference, and the kind of b in a's target type decides the
  // answer. A target type that is empty or not found leaves type null, which ends the loop with
  // false.
  while (type && !path.empty()) {
    const std::size_t dot = path.find('.');
    const int index = type->get_property_index(path.substr(0, dot));
    if (index < 0) return false;
    const Property_def& def = type->property(static_cast<std::size_t>(index));
    if (dot == std::string_view::npos) return def.kind == Property_kind::item_ref;
    if (def.kind != Property_kind::item_ref) return false;
    type = def.target_type.empty() ? nullptr : store.resources().find_type(def.target_type);
    path.remove_prefix(dot + 1);
  }
  return false;
}

}  // namespace

// The order of every level is the column's: ascending, descending, none in
// turn; group levels by their values, item rows by the column's sort (else
// source) expression.
void Presenter_sorting::apply_column_order(int column, std::vector<Level_order>& levels) {
  Column_definition_record& def = m_p->m_preset->columns[static_cast<std::size_t>(column)];
  // This is the order before the click. Both the levels and the next flag are worked out from it,
  // so they agree: from no order the levels come out ascending and the flag becomes ascending;
  // from ascending both become descending; from descending both are cleared.
  const std::uint32_t b = def.order_direction();
  const std::size_t group_levels = m_p->m_collector->definition().group_by.size();
  // There is one entry more than there are group levels: with two group_by entries, levels 0 and 1
  // are the groups and level 2 is the item rows.
  levels.assign(group_levels + 1, {});
  for (std::size_t l = 0; l <= group_levels; ++l) {
    if (b == column_flag::descending) continue;  // the third click: no order
    const int level = static_cast<int>(l);
    const std::string* e = def.get_expression_def(level, column_expr::sort);
    if (!e || e->empty()) e = def.get_expression_def(level, column_expr::source);
    const qType* row_type =
        m_p->m_store ? m_p->m_store->resources().find_type(m_p->m_collector->definition().row_type) : nullptr;
    // Group levels get an empty expression and carry only the direction set below. An item row
    // without a sort or source expression also ends up with an empty one.
    levels[l].expression = e && l == group_levels
                               ? make_sort_expression(*e, m_p->m_store && item_valued_path(*m_p->m_store, row_type, *e))
                               : std::string();
    levels[l].descending = b == column_flag::ascending;
  }
  const std::uint32_t next = b == 0                        ? column_flag::ascending
                             : b == column_flag::ascending ? column_flag::descending
                                                           : 0;
  // Clearing every column keeps the order on one column at most. The loop also clears def, which
  // is one of these columns, so its new flag has to be set afterwards.
  for (Column_definition_record& c : m_p->m_preset->columns) c.flags &= ~column_flag::order_mask;
  def.flags |= next;
}

bool Presenter_sorting::store_sorted_tree_definition(const std::vector<Level_order>& levels) {
  if (!m_p->m_contract || !m_p->m_library || !m_p->m_store || !m_p->m_evaluator) return false;
  Presentation_resolver resolver(*m_p->m_contract.get(), *m_p->m_library, *m_p->m_store, *m_p->m_evaluator);
  Auto_collector_instructions* current = resolver.get_auto_code();
  Presentation_header* header = resolver.get_presentation_header();
  if (!current || !header) return false;
  Auto_collector_instructions sorted = *current;
  // Only order_by is replaced, and in a copy, so the other parts of the instructions reach the
  // header as the resolver gave them.
  sorted.definition.order_by = levels;
  header_put(*header, sorted);
  return true;
}

void Presenter_sorting::run_after_sort_hook(int column) {
  if (!m_p->m_settings || !m_p->m_settings->can_execute_callback_after_sort() || !m_p->m_script || !m_p->m_preset)
    return;
  const std::uint32_t flags = m_p->m_preset->columns[static_cast<std::size_t>(column)].flags;
  // The flags have already been advanced by apply_column_order, so this is the order after the
  // click: 1 ascending, 2 descending, 0 none.
  const int direction = (flags & column_flag::ascending) ? 1 : (flags & column_flag::descending) ? 2 : 0;
  std::vector<variant> arguments;
  arguments.emplace_back(vq_string(m_p->m_contract ? m_p->m_contract->presentation_name : std::string()));
  arguments.push_back(m_p->m_contract && m_p->m_contract->root ? variant::item(m_p->m_contract->root.get())
                                                               : variant());
  qItem* owner = m_p->owner_item();
  // A missing owner, like a missing root above, goes in as an empty variant, so that the column
  // stays the fourth argument and the direction the fifth.
  arguments.push_back(owner ? variant::item(owner) : variant());
  arguments.emplace_back(column);
  arguments.emplace_back(direction);
  m_p->m_script->call_tools_operation(4, arguments);
}

bool Presenter_sorting::sort_by_column(int column, std::uint8_t shift) {
  if (!m_p->m_collector || !m_p->m_preset || column < 0 || column >= m_p->column_count()) return false;
  if (m_p->source_is_collector() || (m_p->m_settings && m_p->m_settings->sorting_disabled)) return false;
  if (shift & 1) return false;
  std::vector<Level_order> levels;
  // This call comes first because it fills the levels that are stored next and sets the column
  // flag from which the hook reads its direction.
  apply_column_order(column, levels);
  store_sorted_tree_definition(levels);
  run_after_sort_hook(column);
  if (iPresenter_table* table = m_p->m_sheet->table_interface())
    if (User_assistance_interface* target = table->update_target()) post_update_command(target, update_code::layout);
  return true;
}
