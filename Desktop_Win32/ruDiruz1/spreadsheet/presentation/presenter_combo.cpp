// The cells' combo lists.
#include "spreadsheet/presentation/presenter_combo.h"

#include "platform/kernel/tree_data/tree_items.h"

#include <cstdlib>
#include <mutex>

#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/presenter_scope.h"
#include "spreadsheet/presentation/user_input_assignment.h"

using namespace kernel;
using Presenter = Data_set_spreadsheet_presenter_with_sensors;

namespace {

// Describes the drop-down list of a cell and carries out the choice made in it. Pattern, line and
// font lists come from process-wide tables guarded by one mutex, while other lists are evaluated
// by the script for the item of the cell's row. describe_list fills the popup definition, and the
// later calls depend on what it left there: list_entries_again needs the collection text and
// context item, run_choice_action the select action, source text and value item. A choice is first
// put into value_item, by choose_row_item or apply_choice, and only then acted on.
struct Fixed_tables {
  std::mutex mutex;
  Fixed_table pattern, line, fonts;
  std::vector<std::string> font_names;
};

// The static is built on first use and lives until the program ends, so references to its tables
// stay bound to existing objects.
Fixed_tables& fixed_tables() {
  static Fixed_tables tables;
  return tables;
}

// Assigning an empty table first drops the earlier rows, so refilling never adds to them. The six
// rows hold the numbers 0 to 5.
void fill_fixed(Fixed_table& t, const char* name, Cell_type cell_type) {
  t = {};
  t.column_name = name;
  t.width = 3000;
  t.cell_type = cell_type;
  for (int i = 0; i < 6; ++i) t.rows.emplace_back(i);
}

}  // namespace

const Fixed_table& build_pattern_table() {
  Fixed_tables& t = fixed_tables();
  std::lock_guard hold(t.mutex);
  fill_fixed(t.pattern, "Pattern", Cell_type::pattern);
  return t.pattern;
}

const Fixed_table& build_line_table() {
  Fixed_tables& t = fixed_tables();
  std::lock_guard hold(t.mutex);
  fill_fixed(t.line, "Line", Cell_type::windows_line);
  return t.line;
}

// The rows are made from the names last given to set_installed_fonts. Before that call the list
// has a column but no rows.
const Fixed_table& build_installed_fonts_table() {
  Fixed_tables& t = fixed_tables();
  std::lock_guard hold(t.mutex);
  t.fonts = {};
  t.fonts.column_name = "Font";
  t.fonts.width = 3000;
  t.fonts.cell_type = Cell_type::text;
  for (const std::string& f : t.font_names) t.fonts.rows.emplace_back(vq_string(f));
  return t.fonts;
}

// Only the names are replaced here. The font table picks them up the next time
// build_installed_fonts_table runs.
void set_installed_fonts(std::vector<std::string> fonts) {
  Fixed_tables& t = fixed_tables();
  std::lock_guard hold(t.mutex);
  t.font_names = std::move(fonts);
}

bool Presenter_combo::describe_list(Combo_popup_definition& d, const Combo_cell& cell) {
  if (!m_p->m_preset || cell.column < 0 || cell.column >= m_p->column_count()) return false;
  const Column_definition_record& def = m_p->m_preset->columns[static_cast<std::size_t>(cell.column)];
  const Fixed_table* fixed = def.type == Cell_type::pattern        ? &build_pattern_table()
                             : def.type == Cell_type::windows_line ? &build_line_table()
                             : def.type == Cell_type::font         ? &build_installed_fonts_table()
                                                                   : nullptr;
  // Fixed lists depend on the column type alone, so they are answered before the row is checked
  // and need no item.
  if (fixed) {
    d.table = fixed;
    d.list_kind = Combo_popup_definition::kind_presenter_list;
    d.list_flags |= Combo_popup_definition::fixed_table;
    return true;
  }
  if (cell.row < 0 || cell.row >= m_p->visible_rows()) return false;
  // A copy is taken because scripts run further down, and the level is needed whatever they do to
  // the rows.
  const Tree_data_item item = m_p->row(cell.row).item;
  qItem* own = nullptr;
  if (!m_p->row_item_of(item, own)) return false;
  d.context_item = own;
  const int level = item.definition_level;
  const auto text = [&](int id) {
    const std::string* e = def.get_expression_def(level, id);
    return e ? *e : std::string();
  };
  const std::string source = text(column_expr::source);
  if (source.empty() || !m_p->m_script) return false;
  variant value;
  std::string error;
  // The current value is marked in the list only when the source evaluates to an item. Plain
  // values leave value_item untouched.
  if (m_p->m_script->evaluate(source, own, value, error) && value.GetItem())
    d.value_item = m_p->m_script->evaluate_item(source, own);
  d.source_text = source;
  if (const std::string s = text(column_expr::combo_select_action); !s.empty()) d.select_action = s;
  if (const std::string s = text(column_expr::combo_new_data_action); !s.empty()) d.new_data_action = s;
  if (const std::string s = text(column_expr::combo_columns_source); !s.empty()) d.columns_source = s;
  d.filter_text = text(column_expr::combo_filter);
  d.order_by_text = text(column_expr::combo_order_by);
  if (m_p->m_contract && m_p->m_library && m_p->m_store && m_p->m_evaluator) {
    Presentation_resolver resolver(*m_p->m_contract.get(), *m_p->m_library, *m_p->m_store, *m_p->m_evaluator);
    d.options_item_source = resolver.get_options_source();
  }
  const std::string collection = text(column_expr::combo_collection);
  variant listed;
  SPropertyInfo info;
  if (!collection.empty()) {
    // a Basic collection lists its elements; an item is listed by the kernel.
    // The collection is evaluated with the collector's supertrees off.
    const kernel::Tree_data_collector_raised flat;
    if (std::vector<variant> entries;
        m_p->m_script->evaluate_collection(collection, own, entries, d.collection_owner, d.collection_member, error)) {
      d.entries = std::move(entries);
      // The text is kept only when the collection has no owner. Without it list_entries_again
      // answers false and the list is not evaluated a second time.
      if (!d.collection_owner) d.collection_text = collection;
    } else if (!m_p->m_script->evaluate(collection, own, listed, error) || !listed.GetItem()) {
      d.collection = listed;
      return false;
    }
    // The key tells lists apart by item type and source. For a type named Order, the collection
    // Me.Lines adds "Order__Me.Lines", while an association named Customer adds "Order::Customer".
    d.presentation_key += own->GetType().GetName() + "__" + collection;
    // The list came from the collection, but the source's property is still looked up because its
    // kind and flags decide about the none entry below.
    m_p->m_script->property_info(source, own, info);
  } else {
    // the association list of the reference the source names
    std::vector<variant> entries;
    const kernel::Tree_data_collector_raised flat;
    if (!m_p->m_script->association_elements(source, own, entries, info, error)) return false;
    d.entries = std::move(entries);
    d.entries_type = info.target;
    d.presentation_key += own->GetType().GetName() + "::" + info.name;
  }
  // the none entry
  int none = 0;
  if (const std::string allow = text(column_expr::combo_allow_none); !allow.empty()) {
    variant v;
    none = m_p->m_script->evaluate(allow, own, v, error) && v.GetTypeCode() == variant::vt_bool ? (v.to_long() != 0) : 0;
  } else if (const std::string force = text(column_expr::combo_force_none); !force.empty()) {
    none = std::atoi(force.c_str());
  }
  d.collection = listed;
  d.list_kind = Combo_popup_definition::kind_presenter_list;
  d.list_flags |= Combo_popup_definition::item_list;
  if (none == 1 ||
      (none == 0 && info.kind == SPropertyInfo::reference_kind && (info.flags & property_flag::none_allowed)))
    d.list_flags |= Combo_popup_definition::none_entry;
  return true;
}

// The new entries replace the old ones only after the evaluation succeeded, so a failure leaves
// the shown list unchanged.
bool Presenter_combo::list_entries_again(Combo_popup_definition& d) {
  if (d.collection_text.empty() || !m_p->m_script || !d.context_item || d.context_item->is_deleted()) return false;
  std::vector<variant> entries;
  qItem_ptr owner;
  std::string member, error;
  const kernel::Tree_data_collector_raised flat;
  if (!m_p->m_script->evaluate_collection(d.collection_text, d.context_item, entries, owner, member, error)) return false;
  d.entries = std::move(entries);
  return true;
}

bool Presenter_combo::run_choice_action(Combo_popup_definition& d) {
  if (!m_p->m_script) return true;
  // The variable is set before either statement runs, so a select action can read the chosen item.
  m_p->m_script->set_item_variable(presenter_variable::chosen, d.value_item);
  Presenter_edit edit(m_p->m_script);
  std::string error;
  if (!d.select_action.empty()) {
    m_p->m_script->execute(d.select_action, d.context_item, nullptr, error);
  } else if (!d.source_text.empty() && d.context_item) {
    // the chosen item goes into the cell's source
    const variant chosen = variant::item(d.value_item);  // none: Nothing
    m_p->m_script->execute(complete_user_input_assignment(d.source_text), d.context_item, &chosen, error);
  }
  return true;
}

bool Presenter_combo::choose_row_item(Combo_popup_definition& d, const Combo_cell& cell) {
  if (cell.row < 0 || cell.row >= m_p->visible_rows()) return false;
  const Tree_data_item& item = m_p->row(cell.row).item;
  qItem* own = nullptr;
  // a row whose item was deleted, its removal not shown yet, is no choice
  if (!m_p->row_item_of(item, own) || own->is_deleted()) return false;
  d.value_item = own;
  return true;
}

void Presenter_combo::apply_choice(int column, int row, Combo_popup_definition& d, const variant& entry) {
  if (d.select_action.empty()) {
    m_p->apply_cell_value(column, row, entry);
    return;
  }
  if (row < 0 || row >= m_p->visible_rows() || column < 0 || column >= m_p->column_count()) return;
  Presenter::Operation_scope context(*m_p, 0);
  // An entry that holds no item gives null here, which stands for the none choice.
  d.value_item = dynamic_cast<qItem*>(entry.GetItem());
  m_p->run_choice_action(d);
  // The action may have removed rows, so the row is checked again before its cell is projected.
  if (row < m_p->visible_rows()) {
    m_p->project_cell(row, column, context.layout.first_row_position);
    context.layout.changed_cells = {1, column, row, column, row};
    m_p->m_changed_cells.emplace_back(row, column);
  }
}

