// The entity item factory's actions: adding and deleting elements of the
// listed collection, the row and key actions, the filter and the user sort,
// and the rows on the clipboard. Every change to the store is one undo step.
#include <algorithm>
#include <string>
#include <vector>

#include "common/containers/tab_text.h"
#include "common/containers/text_case.h"
#include "grids/entity/cell_rules.h"
#include "grids/entity/entity_cells.h"
#include "grids/entity/entity_item_factory.h"
#include "grids/entity/grid_key_rules.h"
#include "platform/kernel/basic/basic_value.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/store/clipboard_data.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/kernel/tree_data/clipboard_tool.h"

namespace {

// Pasted items go into the grid's collection after the row's item.
class Grid_paste_destination final : public kernel::Clipboard_paste_destination {
public:
  Grid_paste_destination(kernel::qItem& owner, const kernel::qType* type, std::string member, kernel::qItem* after)
      : m_owner(&owner), m_after(after) {
    m_target.type = type;
    m_target.collection = std::move(member);
  }
  int get_paste_destination(std::uint32_t, kernel::Paste_destination_info& info) override {
    info.container = m_owner;
    info.target = &m_target;
    info.target_item = m_after;
    return 1;
  }

private:
  kernel::qItem* m_owner;
  kernel::qItem* m_after;
  kernel::Paste_specification m_target;
};

}  // namespace

std::string Entity_grid_rows::tab_text() const {
  std::string out;
  for (const std::string& t : titles) out += tab_text_field(t) + '\t';
  out += '\n';
  for (const std::vector<std::string>& row : cells) {
    for (const std::string& c : row) out += tab_text_field(c) + '\t';
    out += '\n';
  }
  return out;
}

template <class F>
bool CEntityItemFactory::in_one_change(F&& f) {
  qThread* thread = kernel::current_calling_thread();
  if ((!thread || !thread->store_state) && sensor_controller().server())
    thread = sensor_controller().server()->main_thread();
  if (!thread || !thread->store_state) {
    m_error = "the grid has no store to change";
    return false;
  }
  return kernel::run_as_one_change(*thread, std::forward<F>(f), m_error);
}

bool CEntityItemFactory::run_in_one_change(kernel::qItem& self, const std::string& statements, std::string& error) {
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (!basic) {
    error = "the grid has no Basic";
    return false;
  }
  m_error.clear();
  const bool ok = in_one_change([&] { return basic->run({this, statements, &self}, error); });
  if (!ok && error.empty()) error = m_error;
  return ok;
}

bool CEntityItemFactory::run_action(const std::string& action, kernel::qItem* self, kernel::qItem* element,
                                    long* result) {
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (!basic) {
    m_error = "the grid has no Basic";
    return false;
  }
  variant value;
  std::string error;
  if (!basic->evaluate_on_choice({this, action, self}, element, value, error)) {
    m_error = error;
    return false;
  }
  if (result) *result = cell_whole_number(value);
  return true;
}

namespace {

// The collection an expression names on an item (a collection property of an item).
kernel::qCollection* collection_named(CEntityItemFactory& factory, const std::string& expression,
                                      kernel::qItem* self) {
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(factory.SensorGetEvaluator());
  if (!basic || expression.empty()) return nullptr;
  std::vector<variant> elements;
  std::string error;
  kernel::qItem_ptr owner;
  std::string member;
  if (!basic->evaluate_elements({&factory, expression, self}, elements, error, &owner, &member) || !owner ||
      member.empty())
    return nullptr;
  return owner->get_collection(member);
}

// The collection takes new items of its type in its layer.
bool takes_new_elements(const kernel::qCollection* c) {
  return c && c->owner() && c->element_type() && !c->owner()->store().layer(c->owner()->GetId().origin).read_only;
}

}  // namespace

kernel::qCollection* CEntityItemFactory::source_collection() { return collection_named(*this, m_source, root()); }

kernel::qCollection* CEntityItemFactory::element_collection_at(int row) {
  if (is_tree()) {
    if (const int parent = m_port.parent_of(row); parent >= 0) {
      kernel::qItem* parent_item = m_port.item_at(parent);
      return parent_item ? collection_named(*this, m_children, parent_item) : nullptr;
    }
  }
  return source_collection();
}

bool CEntityItemFactory::CanCreateElement(int row) {
  return !IsReadOnly() && takes_new_elements(element_collection_at(row));
}

bool CEntityItemFactory::CanDeleteElement(const kernel::qItem& item) {
  return !IsReadOnly() && !item.is_deleted() && !item.store().layer(item.GetId().origin).read_only;
}

int CEntityItemFactory::row_of(const kernel::qItem* item) { return item ? m_port.position_of(*item) : -1; }

int CEntityItemFactory::AddElement(int mode, int focused_row) {
  m_error.clear();
  if (IsReadOnly()) return -1;
  const std::string& action = mode == 1 ? m_action_f4 : m_action_new;
  if (mode == 1 && action.empty()) return -1;
  const kernel::qItem_ptr row_item(m_port.item_at(focused_row));
  // a tree row closes before an element goes in after it, so that the new
  // row shows right below it; F4 opens it, so that the children its action
  // adds show. Nothing added: the row opens or closes again.
  int turned = node_state::leaf;
  if (is_tree() && row_item) {
    if (mode == 0 && CollapseNode(focused_row))
      turned = node_state::collapsed;
    else if (mode == 1 && ExpandNode(focused_row))
      turned = node_state::expanded;
  }
  const int rows_before = GetRowNumber();
  auto turn_back = [&] {
    if (turned == node_state::leaf || GetRowNumber() > rows_before) return;
    if (const int row = m_port.position_of(*row_item); row >= 0) {
      if (turned == node_state::collapsed)
        (void)ExpandNode(row);
      else
        (void)CollapseNode(row);
    }
  };
  kernel::qItem_ptr made;
  const bool ok = in_one_change([&] {
    if (!action.empty()) {
      long answer = 0;
      if (!run_action(action, root(), row_item.get(), &answer)) return false;
      // only a new-element action asks for the default creation
      if (mode == 1 || answer != default_element_creation) return true;
    }
    kernel::qCollection* c = CanCreateElement(focused_row) ? element_collection_at(focused_row) : nullptr;
    if (!c) {
      m_error = "no element can be added to what the grid lists";
      return false;
    }
    kernel::qItem* item = c->CreateNewElement();
    if (!item) {
      m_error = "the collection takes no new element";
      return false;
    }
    made = kernel::qItem_ptr(item);
    // after the focused row's item
    const std::int32_t at = row_item ? c->GetItemPos(*row_item) : -1;
    if (at >= 0 && at + 1 < c->GetItemsNo() - 1) c->move(c->GetItemsNo() - 1, at + 1);
    return true;
  });
  if (!ok) {
    turn_back();
    return -1;
  }
  ReloadRows();
  turn_back();
  return row_of(made.get());
}

bool CEntityItemFactory::CanCreateChild(int row) {
  kernel::qItem* item = is_tree() && !IsReadOnly() ? m_port.item_at(row) : nullptr;
  return item && takes_new_elements(collection_named(*this, m_children, item));
}

int CEntityItemFactory::AddChildElement(int row) {
  m_error.clear();
  const kernel::qItem_ptr parent(CanCreateChild(row) ? m_port.item_at(row) : nullptr);
  if (!parent) {
    m_error = "the row's item takes no new element";
    return -1;
  }
  kernel::qItem_ptr made;
  const bool ok = in_one_change([&] {
    kernel::qCollection* c = collection_named(*this, m_children, parent.get());
    kernel::qItem* item = c ? c->CreateNewElement() : nullptr;
    if (!item) {
      m_error = "the collection takes no new element";
      return false;
    }
    made = kernel::qItem_ptr(item);
    return true;
  });
  if (!ok) return -1;
  ReloadRows();
  // the branch opens (a leaf until now, or closed) so that the new row shows
  if (const int at = row_of(parent.get()); at >= 0) (void)ExpandNode(at);
  return row_of(made.get());
}

bool CEntityItemFactory::DeleteElement(int row) {
  m_error.clear();
  const kernel::qItem_ptr item(m_port.item_at(row));
  if (!item) return false;
  // a read-only grid deletes nothing, not even through its delete action
  if (IsReadOnly()) {
    m_error = "the grid is read-only";
    return false;
  }
  bool ok = false;
  if (!m_action_delete.empty()) {
    ok = in_one_change([&] { return run_action(m_action_delete, item.get(), item.get(), nullptr); });
  } else if (!CanDeleteElement(*item)) {
    m_error = "the item cannot be deleted";
    return false;
  } else {
    ok = in_one_change([&] {
      if (item->store().delete_item(*item)) return true;
      m_error = "the item cannot be deleted";
      return false;
    });
  }
  ReloadRows();
  return ok;
}

bool CEntityItemFactory::DoChoiceRowAction(int row) {
  kernel::qItem* item = m_port.item_at(row);
  if (!item || m_action_choice.empty()) return false;
  m_error.clear();
  in_one_change([&] { return run_action(m_action_choice, item, item, nullptr); });
  return true;
}

bool CEntityItemFactory::DoRowDblClickAction(int row) {
  kernel::qItem* item = m_port.item_at(row);
  if (!item || m_action_dbl_click.empty()) return false;
  m_error.clear();
  in_one_change([&] { return run_action(m_action_dbl_click, item, item, nullptr); });
  return true;
}

bool CEntityItemFactory::RunKeyMacros(unsigned key, int modifiers, int row) {
  if (is_modifier_key(key)) return false;
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (!basic) return false;
  kernel::qItem* item = m_port.item_at(row);
  Viz_interpreter& vm = basic->interpreter();
  auto set_key = [&](long code, long mods) {
    vm.SetValue(key_code_variable, basic_value::from_int(code));
    vm.SetValue(key_modifiers_variable, basic_value::from_int(mods));
  };
  auto run_macro = [&](const std::string& action, kernel::qItem* target) {
    long answer = 0;
    set_key(static_cast<long>(key), modifiers);
    // a failed macro leaves the key unhandled
    if (!in_one_change([&] { return run_action(action, target, item, &answer); })) answer = 0;
    set_key(0, 0);
    return answer != 0;
  };
  if (item && !m_action_key_row.empty() && run_macro(m_action_key_row, item)) return true;
  if (!m_action_key_grid.empty()) {
    // on the row's item; without a row, on the grid's own item
    kernel::qItem* target = row >= 0 ? item : root();
    if (target && run_macro(m_action_key_grid, target)) return true;
  }
  return false;
}

bool CEntityItemFactory::passes_filter(kernel::qItem& item) {
  if (m_filter.empty()) return true;
  const std::optional<long> answer = row_long(m_filter, item);
  if (!answer && m_error.empty()) m_error = "the filter \"" + m_filter + "\" cannot be evaluated";
  return answer && *answer != 0;
}

bool CEntityItemFactory::SetFilter(std::string condition) {
  m_filter = std::move(condition);
  return ReloadRows() && m_error.empty();
}

bool CEntityItemFactory::SetUserOrder(bool ascending, const std::vector<std::string>& columns) {
  for (const std::string& name : columns)
    if (m_columns.find(name) < 0) {
      m_error = "the grid has no column \"" + name + "\"";
      return false;
    }
  // kept by name: a column moved later still sorts
  m_user_order = columns;
  m_user_ascending = ascending;
  // the script's order takes the header's place
  m_sort_column = -1;
  return ReloadRows();
}

std::vector<std::string> CEntityItemFactory::GetUserOrder(bool& ascending) const {
  if (!m_user_order.empty()) {
    ascending = m_user_ascending;
    return m_user_order;
  }
  ascending = !m_sort_descending;
  const CEntityFactoryColumn* c = m_columns.at(m_sort_column);
  return c ? std::vector<std::string>{c->Name} : std::vector<std::string>{};
}

std::vector<Entity_sort_column> CEntityItemFactory::SortColumns() const {
  std::vector<Entity_sort_column> out;
  for (int col = 0; col < GetColNumber(); ++col)
    if (const CEntityFactoryColumn* c = m_columns.at(col))
      out.push_back({c->Name, c->Caption.empty() ? c->Name : c->Caption});
  return out;
}

int CEntityItemFactory::FindItemRow(std::string_view text, int from) {
  const int rows = m_port.GetCount();
  if (rows == 0 || text.empty()) return -1;
  const auto holds = [text](const std::string& shown) {
    return std::search(shown.begin(), shown.end(), text.begin(), text.end(), same_letter_ignoring_case) != shown.end();
  };
  for (int i = 1; i <= rows; ++i) {
    const int r = ((from + i) % rows + rows) % rows;
    const kernel::qItem* item = m_port.item_at(r);
    if (!item) continue;
    std::unique_ptr<vqgrd::CVQGridItem> cell = GetColNumber() > 0 ? CreateCellItem(0, r) : nullptr;
    if ((cell && holds(cell->GetText())) || holds(item->GetDisplayText())) return r;
  }
  return -1;
}

int CEntityItemFactory::FindRow(const std::string& condition, int from, bool backwards) {
  m_error.clear();
  const int rows = m_port.GetCount();
  if (rows == 0 || condition.empty()) return -1;
  from = ((from % rows) + rows) % rows;
  for (int i = 0; i < rows; ++i) {
    const int r = ((from + (backwards ? -i : i)) % rows + rows) % rows;
    kernel::qItem* item = m_port.item_at(r);
    if (!item) continue;
    const std::optional<long> answer = row_long(condition, *item);
    if (!answer) {
      m_error = "the condition \"" + condition + "\" cannot be evaluated";
      return -1;
    }
    if (*answer != 0) return r;
  }
  return -1;
}

Entity_grid_rows CEntityItemFactory::RowsOf(const std::vector<int>& rows) {
  Entity_grid_rows out;
  const int cols = GetColNumber();
  for (int c = 0; c < cols; ++c) {
    const CEntityFactoryColumn* column = m_columns.at(c);
    out.titles.push_back(column ? (column->Caption.empty() ? column->Name : column->Caption) : std::string());
  }
  for (const int r : rows) {
    kernel::qItem* item = m_port.item_at(r);
    if (!item) continue;
    out.items.emplace_back(item);
    std::vector<std::string>& line = out.cells.emplace_back();
    for (int c = 0; c < cols; ++c) {
      std::unique_ptr<vqgrd::CVQGridItem> cell = CreateCellItem(c, r);
      line.push_back(cell ? cell->GetText() : std::string());
    }
  }
  return out;
}

bool CEntityItemFactory::CopyRows(const std::vector<int>& rows) {
  m_error.clear();
  if (m_grid_flags & entity_grid_flag::no_clipboard) {
    m_error = "the grid's items cannot be copied";
    return false;
  }
  std::vector<kernel::qItem*> items;
  for (const int r : rows)
    if (kernel::qItem* item = m_port.item_at(r)) items.push_back(item);
  if (items.empty()) {
    m_error = "no row to copy";
    return false;
  }
  kernel::Clipboard_dnd_contract contract;
  kernel::Clipboard_selection_tool tool;
  std::string error;
  if (!tool.put(contract, items, &error)) {
    m_error = error.empty() ? "the items cannot be copied" : error;
    return false;
  }
  if (!kernel::clipboard_medium().set_data(contract.formats)) {
    m_error = "the clipboard cannot be written";
    return false;
  }
  return true;
}

int CEntityItemFactory::PasteRows(int after_row) { return paste_after(after_row, nullptr); }

CEntityItemFactory::Row_entries CEntityItemFactory::RowEntries(int row) {
  const kernel::qItem* item = m_port.item_at(row);
  const bool own_delete = !m_action_delete.empty();
  const bool deletable = item && CanDeleteElement(*item);
  const bool clipboard = item && !(m_grid_flags & entity_grid_flag::no_clipboard);
  Row_entries e;
  e.remove = item && !IsReadOnly() && (own_delete || deletable);
  e.cut = clipboard && deletable && !own_delete;
  e.copy = clipboard;
  e.paste = CanPasteRows(row);
  return e;
}

bool CEntityItemFactory::CanPasteRows(int after_row) {
  if ((m_grid_flags & entity_grid_flag::no_clipboard) || !CanCreateElement(after_row)) return false;
  std::vector<std::uint8_t> bytes;
  return kernel::clipboard_medium().get_data(kernel::clipboard_format_store_data, bytes) && !bytes.empty();
}

int CEntityItemFactory::DropRows(const std::vector<kernel::qItem*>& items, int after_row) {
  m_error.clear();
  kernel::Clipboard_dnd_contract contract;
  kernel::Clipboard_selection_tool tool;
  std::string error;
  if (items.empty() || !tool.put(contract, items, &error)) {
    m_error = error.empty() ? "nothing is dragged" : error;
    return -1;
  }
  return paste_after(after_row, &contract);
}

int CEntityItemFactory::paste_after(int after_row, const kernel::Clipboard_dnd_contract* dragged) {
  m_error.clear();
  if (m_grid_flags & entity_grid_flag::no_clipboard) {
    m_error = "nothing can be pasted into the grid";
    return -1;
  }
  if (!CanCreateElement(after_row)) {
    m_error = "nothing can be pasted into what the grid lists";
    return -1;
  }
  kernel::qCollection* c = element_collection_at(after_row);
  kernel::qItem* owner = c ? c->owner() : nullptr;
  if (!owner) return -1;
  const std::string member = owner->GetType().property(c->property_index()).name;
  kernel::qItem* after = m_port.item_at(after_row);
  Grid_paste_destination destination(*owner, c->element_type(), member, after);
  std::vector<kernel::qItem*> pasted;
  kernel::iClipboard clipboard;
  clipboard.set_items_to_select(&pasted);
  const bool ok = in_one_change([&] {
    std::string error;
    const bool done = dragged ? clipboard.paste(owner->store(), destination, *dragged, &error)
                              : clipboard.paste(owner->store(), destination, &error);
    if (!done) {
      m_error = error.empty() ? "nothing was pasted" : error;
      return false;
    }
    // what the collection's type does not take is not pasted
    if (pasted.empty()) {
      m_error = (dragged ? "the drag carries no " : "the clipboard holds no ") + c->element_type()->GetName();
      return false;
    }
    return true;
  });
  if (!ok) return -1;
  const kernel::qItem_ptr first(pasted.empty() ? nullptr : pasted.front());
  ReloadRows();
  return row_of(first.get());
}

namespace {

// The lines of a text (CR LF, LF or CR ends one; no empty last line) and
// the tab-separated fields of one (the tab after the last field ends it).
std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string_view> line_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  if (start < line.size()) fields.push_back(line.substr(start));
  return fields;
}

}  // namespace

int CEntityItemFactory::PasteText(std::string_view text, int after_row) {
  m_error.clear();
  if (m_grid_flags & entity_grid_flag::no_clipboard) {
    m_error = "nothing can be pasted into the grid";
    return -1;
  }
  if (IsReadOnly() || !CanCreateElement()) {
    m_error = "nothing can be pasted into what the grid lists";
    return -1;
  }
  kernel::qCollection* collection = source_collection();
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (!collection || !basic) {
    m_error = "nothing can be pasted into what the grid lists";
    return -1;
  }
  std::vector<std::string_view> lines = text_lines(text);
  // the columns the fields go to: by position, or by the titles of a first line
  const int shown = GetColNumber();
  std::vector<int> targets;
  for (int c = 0; c < shown; ++c) targets.push_back(c);
  if (!lines.empty()) {
    const std::vector<std::string_view> first = line_fields(lines.front());
    std::vector<int> by_title;
    for (const std::string_view title : first) {
      int found = -1;
      for (int c = 0; c < shown && found < 0; ++c)
        if (GetColumnTitle(c) == title || (m_columns.at(c) && m_columns.at(c)->Caption == title)) found = c;
      by_title.push_back(found);
    }
    if (!first.empty() && std::all_of(by_title.begin(), by_title.end(), [](int c) { return c >= 0; })) {
      targets = std::move(by_title);
      lines.erase(lines.begin());
    }
  }
  std::erase_if(lines, [](std::string_view l) { return l.find_first_not_of(" \t") == std::string_view::npos; });
  if (lines.empty()) {
    m_error = "the clipboard's text holds no row";
    return -1;
  }
  if (lines.size() > max_pasted_lines) {
    m_error = "the clipboard's text holds " + std::to_string(lines.size()) + " rows; at most " +
              std::to_string(max_pasted_lines) + " are pasted at once";
    return -1;
  }
  // each field goes in as the user's typing would (lists and references by
  // their text), all in one store change, taken back whole when one is refused
  const kernel::qItem_ptr after(m_port.item_at(after_row));
  kernel::qItem_ptr first_made;
  const bool ok = in_one_change([&] {
    std::int32_t at = after ? collection->GetItemPos(*after) : -1;
    for (std::size_t l = 0; l < lines.size(); ++l) {
      kernel::qItem* item = collection->CreateNewElement();
      if (!item) {
        m_error = "the collection takes no new element";
        return false;
      }
      if (!first_made) first_made = kernel::qItem_ptr(item);
      if (at >= 0 && at + 1 < collection->GetItemsNo() - 1) collection->move(collection->GetItemsNo() - 1, ++at);
      const std::vector<std::string_view> fields = line_fields(lines[l]);
      for (std::size_t f = 0; f < fields.size() && f < targets.size(); ++f) {
        const CEntityFactoryColumn* column = m_columns.at(targets[f]);
        if (fields[f].empty() || !column) continue;
        std::unique_ptr<vqgrd::CVQGridItem> made = make_entity_cell(*column, item, false, sensor_controller());
        auto* cell = dynamic_cast<CEntityGridCell*>(made.get());
        // columns that take no input are passed over
        if (!cell || !cell->IsEditable()) continue;
        const auto refused = [&](const std::string& why) {
          m_error = "row " + std::to_string(l + 1) + ", column " + GetColumnTitle(targets[f]) + ": " +
                    (why.empty() ? "the value was not taken" : why);
          return false;
        };
        variant value;
        std::string error;
        if (!cell->TextInput(fields[f], value, error)) return refused(error);
        const std::string& destination = cell->destination();
        const std::string statement =
            mentions_user_input(destination) ? destination : user_input_statement(destination);
        Sensor_evaluation what{this, statement, item};
        what.user_input = &value;
        if (!basic->run(what, error)) return refused(error);
      }
    }
    return true;
  });
  if (!ok) {
    const std::string why = m_error;
    ReloadRows();
    m_error = why;
    return -1;
  }
  ReloadRows();
  return row_of(first_made.get());
}
