/*
 * Feeds a grid with the items a Basic expression lists, and with columns built from a stored
 * definition, the user's settings or the listed type's properties. LoadState settles the columns;
 * ReloadRows evaluates the source, fills the row port, sorts, reopens tree branches and refreshes
 * the grid; CreateCellItem makes a cell from one column and one row. The row port keeps a tree as
 * a flat list, where order and depth stand for the hierarchy. Sensors on the grid's item, the
 * source's count, the preset and the commands lead back to ReloadRows.
 */
#include "grids/entity/entity_item_factory.h"

#include <algorithm>
#include <charconv>
#include <tuple>

#include "common/containers/text_case.h"
#include "grids/entity/cell_rules.h"
#include "grids/entity/column_presentation.h"
#include "grids/entity/entity_cells.h"
#include "grids/entity/expression_text.h"
#include "platform/kernel/binding/user_operations.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/object_model/grid_type_def.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"

namespace {

iSensor_id g_doc_port{CEntityItemFactory::doc_port_sensor};
iSensor_id g_collection{CEntityItemFactory::collection_sensor};
iSensor_id g_commands{CEntityItemFactory::commands_sensor};
iSensor_id g_preset{CEntityItemFactory::preset_sensor};

// A kind without a case of its own shows as text, so a new property kind needs an entry here to
// get another cell type.
std::int32_t column_type_of_kind(kernel::Property_kind kind) {
  switch (kind) {
    case kernel::Property_kind::i32:
      return column_type::integer;
    case kernel::Property_kind::number:
      return column_type::number;
    case kernel::Property_kind::string:
      return column_type::string;
    case kernel::Property_kind::date:
      return column_type::date;
    case kernel::Property_kind::binary:
      return column_type::binary;
    case kernel::Property_kind::item_ref:
      return column_type::reference;
    case kernel::Property_kind::collection:
      return column_type::collection;
    default:
      return column_type::text;
  }
}

bool known_column_type(std::int32_t type) {
  // The range also lets through codes that column_type does not name, such as 4 and 9; a code
  // outside it is reported and shown as text by the callers.
  return (type >= 0 && type <= 10) || type == column_type::collection || type == column_type::reference;
}

// Whether items of one type can stand where the other is asked (either way).
bool castable(const kernel::qType& a, const kernel::qType& b) {
  for (const kernel::qType* t = &a; t; t = t->GetParent())
    if (t == &b) return true;
  for (const kernel::qType* t = &b; t; t = t->GetParent())
    if (t == &a) return true;
  return false;
}

std::string read_str(const kernel::qItem& item, const char* name) { return item.get_property_str(name); }
std::int32_t read_i32(const kernel::qItem& item, const char* name) { return item.get_property_i32(name); }

}  // namespace

kernel::qItem* Entity_row_port::item_at(int pos) const {
  const Row* r = row(pos);
  return r ? r->item.get() : nullptr;
}

// The bounds check that the other row methods lean on: they call row() first and index m_rows
// directly only after it has answered non-null. The pointer is good until rows are inserted,
// removed or assigned.
const Entity_row_port::Row* Entity_row_port::row(int pos) const {
  return pos >= 0 && pos < GetCount() ? &m_rows[static_cast<std::size_t>(pos)] : nullptr;
}

// Compares addresses, not contents, and answers the first match, so an item listed twice is found
// at its upper row.
int Entity_row_port::position_of(const kernel::qItem& item) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_rows[static_cast<std::size_t>(i)].item.get() == &item) return i;
  return -1;
}

// Every row starts at depth 0 as a leaf. For a tree the caller must set the rows to collapsed
// afterwards, since ExpandNode refuses a leaf.
void Entity_row_port::assign(std::vector<kernel::qItem_ptr> items) {
  m_rows.clear();
  m_rows.reserve(items.size());
  for (kernel::qItem_ptr& item : items) m_rows.push_back({std::move(item), 0, node_state::leaf});
}

// The children go directly below their parent and one level deeper, which is what ties them to it
// in the flat list. When it is unknown whether they have children themselves, they start collapsed
// so that they can be opened. The row must have no children in the list yet, or they would stand
// twice.
void Entity_row_port::insert_children(int pos, const std::vector<kernel::qItem_ptr>& children,
                                      bool has_grandchildren_unknown) {
  if (!row(pos)) return;
  const int depth = m_rows[static_cast<std::size_t>(pos)].depth + 1;
  std::vector<Row> added;
  for (const kernel::qItem_ptr& c : children)
    added.push_back({c, depth, has_grandchildren_unknown ? node_state::collapsed : node_state::leaf});
  m_rows.insert(m_rows.begin() + pos + 1, added.begin(), added.end());
  m_rows[static_cast<std::size_t>(pos)].state = node_state::expanded;
}

void Entity_row_port::remove_children(int pos) {
  if (!row(pos)) return;
  const int depth = m_rows[static_cast<std::size_t>(pos)].depth;
  // The branch ends at the first row that is no deeper than its parent: with depths 0 1 2 1 0,
  // removing below the first row takes the three in the middle.
  auto end = m_rows.begin() + pos + 1;
  while (end != m_rows.end() && end->depth > depth) ++end;
  m_rows.erase(m_rows.begin() + pos + 1, end);
  m_rows[static_cast<std::size_t>(pos)].state = node_state::collapsed;
}

void Entity_row_port::set_state(int pos, int state) {
  if (row(pos)) m_rows[static_cast<std::size_t>(pos)].state = state;
}

// Looks for the next row at this depth or above it. With depths 0 1 2 1 0, row 2 at level 1
// answers true, because row 3 has depth 1; row 3 at level 1 answers false, because row 4 has depth
// 0 and closes the branch.
bool Entity_row_port::continues_below(int pos, int depth) const {
  for (int i = pos + 1; i < GetCount(); ++i) {
    const int d = m_rows[static_cast<std::size_t>(i)].depth;
    if (d <= depth) return d == depth;
  }
  return false;
}

Tree_view_info Entity_row_port::view_info(int pos) const {
  Tree_view_info info;
  const Row* r = row(pos);
  if (!r) return info;
  // The view counts levels from 1 while the port counts from 0.
  info.depth = r->depth + 1;
  info.state = r->state;
  // an ancestor with a sibling still to come carries its line through the row
  for (int level = 0; level < r->depth; ++level)
    if (continues_below(pos, level)) info.level_lines |= 1U << static_cast<unsigned>(std::min(level, 31));
  // The node's own box always has its line to the right. The line up is left out for the first row
  // of the grid, and the line down is drawn only while a sibling follows.
  info.box_lines = tree_line::right;
  if (pos > 0) info.box_lines |= tree_line::up;
  if (continues_below(pos, r->depth)) info.box_lines |= tree_line::down;
  return info;
}

int Entity_row_port::parent_of(int pos) const {
  const Row* r = row(pos);
  if (!r || r->depth == 0) return -1;
  // The nearest row above with a smaller depth is the parent, since a branch's rows directly
  // follow the row they belong to.
  for (int i = pos - 1; i >= 0; --i)
    if (m_rows[static_cast<std::size_t>(i)].depth < r->depth) return i;
  return -1;
}

// The items come in row order, so a parent stands before its open descendants; reopen_branches
// depends on that. The list holds its own references and outlives a change of the rows.
std::vector<kernel::qItem_ptr> Entity_row_port::expanded_items() const {
  std::vector<kernel::qItem_ptr> open;
  for (const Row& r : m_rows)
    if (r.state == node_state::expanded) open.push_back(r.item);
  return open;
}

// The flag behind ok tells a failed evaluation from a list that is really empty; both can give no
// items. Elements that are no items are dropped, so the result can be shorter than what the
// expression gave.
std::vector<kernel::qItem_ptr> CEntityItemFactory::evaluate_items(const std::string& expression, kernel::qItem* self,
                                                                  bool* ok) {
  std::vector<kernel::qItem_ptr> items;
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  std::vector<variant> elements;
  std::string error;
  const bool done = basic && basic->evaluate_elements({this, expression, self}, elements, error);
  if (ok) *ok = done;
  for (const variant& e : elements)
    if (auto* item = dynamic_cast<kernel::qItem*>(e.GetItem())) items.emplace_back(item);
  return items;
}

std::vector<kernel::qItem_ptr> CEntityItemFactory::children_of(kernel::qItem& item) {
  // an item whose type has no such member has no children
  return evaluate_items(m_children, &item);
}

// A row without children becomes a leaf and loses its expander; otherwise the children go in and
// the row is expanded. The answer says whether anything opened. The row must be closed beforehand,
// because children already listed are not removed here.
bool CEntityItemFactory::open_branch(int row, const std::vector<kernel::qItem_ptr>& children) {
  if (children.empty()) {
    m_port.set_state(row, node_state::leaf);
    return false;
  }
  // whether a child has children of its own is read when its cell is made
  m_port.insert_children(row, children, true);
  return true;
}

bool CEntityItemFactory::ExpandNode(int row) {
  const Entity_row_port::Row* r = m_port.row(row);
  if (!is_tree() || !r || r->state != node_state::collapsed) return false;
  // The children are evaluated before open_branch inserts rows. The insertion can move the port's
  // storage, so r must not be used after this call.
  const bool opened = open_branch(row, children_of(*r->item));
  if (GetGrid()) GetGrid()->RefreshContents();
  return opened;
}

void CEntityItemFactory::reopen_branches(const std::vector<kernel::qItem_ptr>& open) {
  // parents come before their children, so each one's row is there by then
  for (const kernel::qItem_ptr& item : open) {
    // The position is looked up for each item, as every branch opened so far has pushed later rows
    // down. An item no longer listed gives -1 and a null row, and is passed over.
    const int row = m_port.position_of(*item);
    const Entity_row_port::Row* r = m_port.row(row);
    if (r && r->state == node_state::collapsed) (void)open_branch(row, children_of(*r->item));
  }
}

// Brings one row's branch in line with its item's children and answers whether anything changed.
// The caller refreshes the grid and drops the row sensors, so that several branches can be reread
// for one redraw.
bool CEntityItemFactory::reread_branch(int row) {
  const Entity_row_port::Row* r = m_port.row(row);
  if (!is_tree() || !r) return false;
  const std::vector<kernel::qItem_ptr> children = children_of(*r->item);
  if (r->state != node_state::expanded) {
    // a closed row only shows whether it has children
    const int state = children.empty() ? node_state::leaf : node_state::collapsed;
    if (state == r->state) return false;
    m_port.set_state(row, state);
    return true;
  }
  // The depth is copied, because r points into rows that are replaced further down.
  const int depth = r->depth;
  std::vector<const kernel::qItem*> shown;
  // Only direct children are compared; deeper rows are checked when their own parent is reread.
  for (int i = row + 1; m_port.row(i) && m_port.row(i)->depth > depth; ++i)
    if (m_port.row(i)->depth == depth + 1) shown.push_back(m_port.item_at(i));
  bool same = shown.size() == children.size();
  for (std::size_t i = 0; same && i < shown.size(); ++i) same = shown[i] == children[i].get();
  if (same) return false;
  // the branch is read again; the open rows in it stay open
  std::vector<kernel::qItem_ptr> open;
  for (int i = row + 1; m_port.row(i) && m_port.row(i)->depth > depth; ++i)
    if (m_port.row(i)->state == node_state::expanded) open.push_back(m_port.row(i)->item);
  // The open items were collected above, since removing the branch forgets their state. Afterwards
  // they are opened again from the top down, as far as they are still listed.
  m_port.remove_children(row);
  (void)open_branch(row, children);
  reopen_branches(open);
  return true;
}

bool CEntityItemFactory::RefreshBranch(int row) {
  kernel::qItem* changed = m_port.item_at(row);
  if (!is_tree() || !changed) return false;
  // Holds the item while rows are taken out, as the port's reference to it may go in the course of
  // that.
  const kernel::qItem_ptr keep(changed);
  bool any = reread_branch(row);
  // every open branch is checked too: the cells of those whose children
  // changed in the same run may have gone before they were told
  for (const kernel::qItem_ptr& item : m_port.expanded_items())
    if (item.get() != changed) any = reread_branch(m_port.position_of(*item)) || any;
  // The loop above calls reread_branch before it looks at any, so one changed branch does not stop
  // the others from being checked. A branch that vanished with its parent is at position -1 and
  // counts as unchanged.
  if (!any) return false;
  // Row sensors are found by row number, and the rows below a changed branch have new numbers, so
  // the kept sensors would belong to other rows.
  for (CEntityFactoryColumn& c : const_cast<std::vector<CEntityFactoryColumn>&>(m_columns.columns()))
    if (c.RowSensors) c.RowSensors->clear();
  if (GetGrid()) GetGrid()->RefreshContents();
  return true;
}

// Moves the focus to another row within the focused column, then redraws the whole grid. An
// unknown row or a missing grid leaves the focus where it is.
bool CEntityItemFactory::FocusTreeRow(int row) {
  vqgrd::CVQGrid* grid = GetGrid();
  if (!grid || !m_port.row(row)) return false;
  grid->SetFocusCell(grid->focus_col(), row);
  grid->InvalidateAll();
  return true;
}

bool CEntityItemFactory::CollapseNode(int row) {
  const Entity_row_port::Row* r = m_port.row(row);
  if (!r || r->state != node_state::expanded) return false;
  m_port.remove_children(row);
  if (GetGrid()) GetGrid()->RefreshContents();
  return true;
}

bool CEntityItemFactory::ToggleNode(int row) {
  const Entity_row_port::Row* r = m_port.row(row);
  if (!r) return false;
  return r->state == node_state::expanded ? CollapseNode(row) : ExpandNode(row);
}

iSensor_class& CEntityItemFactory::sensor_class() {
  static iSensor_class c("CEntityItemFactory", nullptr, 1, 4);
  // The initialiser of a static runs once, so the four sensors are registered a single time
  // however many factories are made. The document and collection sensors share OnSensor; the
  // preset and commands sensors have handlers of their own.
  static const bool registered = [] {
    auto h = &sensor_member_handler<CEntityItemFactory, &CEntityItemFactory::OnSensor>;
    c.register_sensor(g_doc_port, 1, h);
    c.register_sensor(g_collection, 0x488, h);
    c.register_sensor(g_commands, 8, &sensor_member_handler<CEntityItemFactory, &CEntityItemFactory::OnCommandsSensor>);
    c.register_sensor(g_preset, 8, &sensor_member_handler<CEntityItemFactory, &CEntityItemFactory::OnPresetSensor>);
    return true;
  }();
  (void)registered;
  return c;
}

CEntityItemFactory::CEntityItemFactory(const kernel::qType* entity_type, std::int32_t property_mask)
    : m_type(entity_type), m_property_mask(property_mask) {
  sensor_set_sensor_class(&sensor_class());
}

CEntityItemFactory::~CEntityItemFactory() = default;

void CEntityItemFactory::SetGridTypeItem(kernel::qItem* item) { m_grid_type = kernel::qItem_ptr(item); }

// Null when the evaluator is not the Basic one. The presentation methods test for this and leave
// the column alone.
Viz_interpreter* CEntityItemFactory::interpreter() {
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  return basic ? &basic->interpreter() : nullptr;
}

// Runs the reset procedure if there is one, so that a column does not inherit presentation
// variables from the one before it. An error is kept in m_error and goes no further.
void CEntityItemFactory::run_presentation_reset(Viz_interpreter& vm) {
  if (!vm.runtime().find_or_load_procedure("_ppReset")) return;
  try {
    vm.EvaluateCode("_ppReset");
  } catch (const basic_exeption& e) {
    m_error = e.what();
  }
}

// The operation stored for a property can name a method of the type; then the method's procedure
// is what runs. If no such method exists, or it has no procedure, the operation's own text is
// taken as the code. No operation gives an empty string.
std::string CEntityItemFactory::property_presentation_code(const kernel::qType& type, std::size_t property) {
  const std::string* operation = type.FindOperation(kernel::qType::presentation_key(property));
  if (!operation || operation->empty()) return {};
  const kernel::Method_def* method = type.find_method(*operation);
  return method && !method->procedure.empty() ? method->procedure : *operation;
}

// Null code and empty code differ: with null the column is left untouched after the optional
// reset, while empty code runs nothing but still reads the variables into the column. Pass
// reset_first as false when earlier code has set variables this one should build on.
void CEntityItemFactory::ApplyPresentationCode(CEntityFactoryColumn& column, const std::string* code,
                                               bool reset_first) {
  Viz_interpreter* vm = interpreter();
  if (!vm) return;
  if (reset_first) run_presentation_reset(*vm);
  if (!code) return;
  try {
    if (!code->empty()) vm->EvaluateCode(*code);
  } catch (const basic_exeption& e) {
    // the variables are read as the code left them
    m_error = e.what();
  }
  read_column_presentation(*vm, column);
}

std::int32_t CEntityItemFactory::GetPresentationType(std::string_view name) { return presentation_type_of(name); }

// Fits a column to its expression: cell type, reference flags and the property's own presentation.
// It acts only on a plain member of the listed type; for anything else the column keeps the type
// it came with. The presentation variables are reset even then, which lets a caller apply further
// code with reset_first false.
void CEntityItemFactory::derive_type(CEntityFactoryColumn& column) {
  // the presentation variables start unset
  if (Viz_interpreter* vm = interpreter()) run_presentation_reset(*vm);
  // "self.Member" of the listed type: the member's kind gives the cell type
  if (!m_type) return;
  const std::string value = value_expression_of(column.Expression);
  std::string_view e = value;
  if (e.starts_with("self.")) e.remove_prefix(5);
  // "self.Price" leaves "Price" and goes on; "self.Customer.Name" or a call still has a dot or
  // bracket here, and its type cannot be told from one member.
  if (e.empty() || e.find_first_of(".( ") != std::string_view::npos) return;
  long kind = 0, index = 0;
  if (!m_type->Lookup(e, kind, index) || kind != kernel::member_kind::attribute) return;
  const kernel::Property_def& p = m_type->property(static_cast<std::size_t>(index));
  column.Type = column_type_of_kind(p.kind);
  // Both flags are taken off first, because the column may have been a reference under its former
  // expression.
  column.Flags &= ~(entity_column_flag::reference | entity_column_flag::allow_none);
  if (p.kind == kernel::Property_kind::item_ref) {
    column.Flags |= entity_column_flag::reference;
    if (p.flags & kernel::property_flag::none_allowed) column.Flags |= entity_column_flag::allow_none;
  }
  // the property's own presentation, without a second reset
  const std::string code = property_presentation_code(*m_type, static_cast<std::size_t>(index));
  ApplyPresentationCode(column, code.empty() ? nullptr : &code, false);
}

// Finds the type once and keeps it; a type given to the constructor stands. The owner's collection
// is asked before the rows because it knows its element type even when it is empty. With a mixed
// list and no such collection, the first item decides.
void CEntityItemFactory::resolve_entity_type() {
  // the listed type: the element type of the source's collection, else the first row's
  if (m_type || m_source.empty()) return;
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (!basic) return;
  std::vector<variant> elements;
  std::string error, member;
  kernel::qItem_ptr owner;
  if (!basic->evaluate_elements({this, m_source, root()}, elements, error, &owner, &member)) return;
  if (owner)
    if (kernel::qCollection* collection = owner->get_collection(member)) m_type = collection->element_type();
  if (!m_type && !elements.empty())
    if (auto* first = dynamic_cast<kernel::qItem*>(elements.front().GetItem())) m_type = &first->GetType();
}

// Chooses where the columns come from, in this order: the kernel's grid definition, the bare type
// when settings are turned off, the type again when there is no stored definition, and last the
// stored definition, in which the user's settings go before its own columns. The first three
// return early, so header expressions, presets and the row-select action below are read only for a
// stored definition.
void CEntityItemFactory::LoadState() {
  m_report = {};
  m_shown_columns = -1;
  resolve_entity_type();
  m_def_positions.clear();
  m_fixed_columns = 0;
  if (writes_grid_type_def()) {
    ApplyGridTypeDef(*m_grid_type_def);
    return;
  }
  if (m_settings_flags & grid_settings_flag::no_settings) {
    // nothing stored is read: every property of the listed type, as it stands
    if (m_type) {
      // Just this type's columns are replaced; columns of another entity type stay in the table.
      m_columns.remove_of_type(m_type->GetId(), 0xFFFF);
      AddGeneratedColumns(*m_type, -1, "");
    } else {
      m_columns.clear();
    }
    if (GetGrid()) GetGrid()->UpdateLayout();
    return;
  }
  if (!m_grid_type) {
    // Columns already there are kept, so ones added by code survive a further call.
    if (m_columns.empty() && m_type) AddGeneratedColumns(*m_type, m_property_mask, "");
    if (GetGrid()) GetGrid()->UpdateLayout();
    return;
  }
  const kernel::qItem& grid = *m_grid_type;
  if (grid.GetType().GetName() != "GridType")
    m_report.problems.push_back("\"" + grid.GetDisplayText() + "\" is no grid definition");
  if (load_settings_columns(grid)) {
    // the user's columns, as the settings keep them
  } else if (kernel::qCollection* columns = grid.get_collection("Columns"); columns && columns->GetItemsNo() > 0) {
    m_columns.clear();
    for (std::int32_t i = 0; i < columns->GetItemsNo(); ++i) {
      const kernel::qItem* c = columns->GetItemAtPos(i);
      if (!c) continue;
      // The stored column's own id becomes its PresetId, through which a preset can name the
      // column by number.
      CEntityFactoryColumn column(read_str(*c, "Name"), read_i32(*c, "Type"), read_i32(*c, "FldId"),
                                  static_cast<std::uint32_t>(read_i32(*c, "Flags")), read_str(*c, "Expression"),
                                  read_str(*c, "ExpressionDest"), read_str(*c, "IdxName"),
                                  static_cast<std::int32_t>(c->GetId().number));
      column.PresentationData = read_str(*c, "PresentationData");
      column.PresentationType = read_i32(*c, "PresentationType");
      column.Collection = read_str(*c, "Collection");
      column.SelectAction = read_str(*c, "SelectAction");
      column.NewDataAction = read_str(*c, "NewDataAction");
      column.ComboColumns = read_str(*c, "ComboColumns");
      column.MainColumn = read_str(*c, "MainColumn");
      column.ComboItemsType = read_str(*c, "ComboItemsType");
      column.ComboContext = read_i32(*c, "ComboContext");
      const std::string label = "column " + std::to_string(i + 1);
      if (column.Name.empty()) column.Name = "Column" + std::to_string(i + 1);
      if (column.Expression.empty()) {
        // shown blank and read-only rather than evaluating nothing
        m_report.problems.push_back(label + " (" + column.Name + ") has no expression");
        column.ExpressionDest.clear();
        column.Expression = "\"\"";
        column.StateExpression = "1";
      }
      if (!known_column_type(column.Type)) {
        m_report.problems.push_back(label + " (" + column.Name + ") has the unknown type " +
                                    std::to_string(column.Type) + "; shown as text");
        column.Type = column_type::text;
      }
      // A context of 0 marks a column whose presentation was never worked out. It is set to 4
      // before derive_type, so presentation code may still replace it; a column stored with
      // another context keeps its stored type and choices.
      if (column.ComboContext == 0) {
        column.ComboContext = 4;
        derive_type(column);
      }
      m_columns.put(std::move(column));
    }
  }
  // the definition's counts of extra header and footer rows, where it gives them
  if (const int h = read_i32(grid, "HeaderRows"), f = read_i32(grid, "FooterRows"); h > 0 || f > 0) {
    m_footer_rows = std::max(0, f);
    m_header_rows = std::max(0, h) + m_footer_rows;
  }
  m_columns.clear_header_expressions();
  if (kernel::qCollection* headers = grid.get_collection("Expressions")) {
    for (std::int32_t i = 0; i < headers->GetItemsNo(); ++i) {
      const kernel::qItem* h = headers->GetItemAtPos(i);
      if (!h) continue;
      const std::int32_t col = read_i32(*h, "Col"), row = read_i32(*h, "Row");
      // Column positions are checked against the table, so the columns have to be loaded before
      // the expressions.
      if (col < 0 || col >= m_columns.size() || row < 0) {
        m_report.problems.push_back("the header expression at column " + std::to_string(col) + ", row " +
                                    std::to_string(row) + " lies outside the grid");
        continue;
      }
      if (m_columns.header_expression(col, row))
        m_report.problems.push_back("two header expressions at column " + std::to_string(col) + ", row " +
                                    std::to_string(row) + "; the last counts");
      m_columns.set_header_expression(col, row, read_str(*h, "Expression"));
    }
  }
  RemoveAllPresets();
  if (kernel::qCollection* presets = grid.get_collection("Presets")) {
    for (std::int32_t i = 0; i < presets->GetItemsNo(); ++i) {
      const kernel::qItem* p = presets->GetItemAtPos(i);
      if (!p) continue;
      const std::string text = read_str(*p, "Preset");
      std::string error;
      if (!text.empty() && !SetPresetString(text, read_i32(*p, "Type"), error))
        m_report.problems.push_back(error + "; not offered");
    }
  }
  if (const std::string active = read_str(grid, "ActivePreset"); !active.empty()) {
    if (const int i = FindPreset(active); i >= 0)
      ReadPreset(i);
    else
      m_report.problems.push_back("the grid opens with the preset \"" + active +
                                  "\", which it has not; every column shows");
  }
  m_action_on_row_select = read_str(grid, "ActionOnRowSelect");
  // A definition without usable columns falls back to the type's properties, so the grid is not
  // left empty when the type is known.
  if (m_columns.empty() && m_type) AddGeneratedColumns(*m_type, m_property_mask, "");
  if (GetGrid()) {
    GetGrid()->SetFixedRows(m_header_rows + 1, m_footer_rows);
    GetGrid()->UpdateLayout();
  }
}

// Takes the columns from the user's settings and answers whether there were any. Two failures must
// be told apart by callers: with no Settings item m_remote stays null, while settings without
// columns leave m_remote set, so that the settings dialog can still be shown. In both cases the
// table is untouched.
bool CEntityItemFactory::load_settings_columns(const kernel::qItem& grid) {
  m_remote.reset();
  kernel::qItem* settings = grid.get_property_item("Settings");
  if (!settings) return false;
  m_remote = std::make_unique<CEIFRemoteControl>(
      *settings, [this](kernel::qItem& self, const std::string& statement, std::string& error) {
        return run_in_one_change(self, statement, error);
      });
  // the settings dialog makes its own changes, each an undo step
  m_remote->set_dialog_runner([this](kernel::qItem& self, const std::string& statement, std::string& error) {
    auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
    if (!basic) {
      error = "the grid has no Basic";
      return false;
    }
    return basic->run({this, statement, &self}, error);
  });
  m_remote->Attach();
  if (!m_remote->HasMirrors()) return false;
  const std::int32_t type_id = m_type && m_type->GetName() != "EMPTY_TYPE" ? m_type->GetId() : 0;
  m_columns.clear();
  int shown = 0;
  bool hidden = false;
  for (const CEIFColumnRC* m : m_remote->columns_in_order()) {
    // Settings store no cell type, so the column starts as 0 and derive_type works it out from the
    // expression.
    CEntityFactoryColumn column(m->GetName(), 0, type_id, static_cast<std::uint32_t>(m->GetFlags()),
                                m->GetExpression(), m->GetExpressionDest(), "", m->GetId());
    column.Caption = m->GetCaption();
    column.FormatStr = m->GetFormat();
    column.PresentationData = m->GetPresentation();
    column.ComboContext = 4;
    if (column.Name.empty()) column.Name = "Column" + std::to_string(m_columns.size() + 1);
    if (column.Expression.empty()) {
      m_report.problems.push_back("the stored column " + column.Name + " has no expression");
      column.ExpressionDest.clear();
      column.Expression = "\"\"";
      column.StateExpression = "1";
    }
    derive_type(column);
    // The user's presentation runs after the property's and without a reset, so it changes what it
    // names and keeps the rest.
    if (!column.PresentationData.empty()) ApplyPresentationCode(column, &column.PresentationData, false);
    column.preset_width = std::max(0, m->GetWidth());
    if (m->IsVisible())
      ++shown;
    else
      hidden = true;
    m_columns.put(std::move(column));
  }
  // hidden columns come last (the settings give them so) and are not shown
  m_shown_columns = hidden ? shown : -1;
  return true;
}

bool CEntityItemFactory::grid_type_def_usable() const noexcept {
  return m_grid_type_def && m_grid_type_def->is_bound() && m_grid_type_def->isWorking();
}

// Builds the table anew from the kernel's definition, which numbers the hidden columns among the
// others, while the table puts them last. m_def_positions maps a table index back to the
// definition's position; changes made in the grid are written through it, so it must be reordered
// together with the columns.
void CEntityItemFactory::ApplyGridTypeDef(kernel::CGridTypeDef& definition) {
  // The sort column is held by index, which means nothing once the table is rebuilt; its name is
  // kept and looked up again at the end.
  const std::string sorted = sort_column_name();
  m_columns.clear();
  m_columns.clear_header_expressions();
  m_def_positions.clear();
  m_shown_columns = -1;
  if (definition.column_count() == 0) definition.ReadDefaultPresetFromDef(m_type);
  m_report.problems = definition.problems();
  const std::int32_t type_id = m_type && m_type->GetName() != "EMPTY_TYPE" ? m_type->GetId() : 0;
  for (int i = 0; i < definition.column_count(); ++i) {
    const kernel::CGridColumnDef* d = definition._getColumnInfoByPos(i);
    if (!d || d->getPos() < 0) continue;
    const kernel::Stored_grid_column* s = d->stored ? &*d->stored : nullptr;
    // a stored column keeps its type, its entity type and its choices
    CEntityFactoryColumn column(d->getName(), s ? s->type : 0, s ? s->fld_id : type_id, d->flags, d->getSourceExpr(),
                                d->getDestExpr(), s ? s->idx_name : "", d->id);
    column.PresentationData = d->getPresentation();
    column.Caption = d->getCaption();
    column.FormatStr = d->getFormat();
    if (s) {
      column.PresentationType = s->presentation_type;
      column.Collection = s->collection;
      column.SelectAction = s->select_action;
      column.NewDataAction = s->new_data_action;
      column.ComboColumns = s->combo_columns;
      column.MainColumn = s->main_column;
      column.ComboItemsType = s->combo_items_type;
      column.ComboContext = s->combo_context;
    }
    if (!known_column_type(column.Type)) {
      m_report.problems.push_back("column " + std::to_string((s ? s->index : i) + 1) + " (" + column.Name +
                                  ") has the unknown type " + std::to_string(column.Type) + "; shown as text");
      column.Type = column_type::text;
    }
    // The flag is read before the context is overwritten. It is used twice more: to derive the
    // type, and to decide whether the variables still need a reset before the definition's
    // presentation runs.
    const bool derive = column.ComboContext == 0;
    if (derive) column.ComboContext = 4;
    // put() moves the record into the table, so from here on the table's copy has to be edited.
    const int at = m_columns.put(std::move(column), d->getPos());
    CEntityFactoryColumn& c = *m_columns.at(at);
    if (derive) derive_type(c);
    // the definition's presentation on top of the property's (from unset
    // variables where no derivation reset them)
    if (!c.PresentationData.empty()) {
      const std::string code = c.PresentationData;
      ApplyPresentationCode(c, &code, !derive);
    }
    c.preset_width = std::max(0, d->width);
    m_def_positions.push_back(i);
  }
  // hidden columns follow the shown ones
  int shown = 0;
  // Each shown column is moved up behind those already placed, which keeps the order within both
  // groups. For shown, hidden, shown, the third column moves from 2 to 1 and the hidden one ends
  // last; the position map is rotated over the same span.
  for (int i = 0; i < m_columns.size(); ++i) {
    const kernel::CGridColumnDef* d = definition._getColumnInfoByPos(m_def_positions[static_cast<std::size_t>(i)]);
    if (!d->visible) continue;
    if (i != shown) {
      m_columns.move(i, shown);
      std::rotate(m_def_positions.begin() + shown, m_def_positions.begin() + i, m_def_positions.begin() + i + 1);
    }
    ++shown;
  }
  m_shown_columns = shown < m_columns.size() ? shown : -1;
  // a hidden one among the fixed columns leaves one fixed column less
  int fixed = definition._getFixedColumns();
  // With 3 fixed columns of which one is hidden, 2 remain fixed. The clamp below also keeps the
  // number within the columns shown.
  for (int i = 0; i < definition._getFixedColumns(); ++i)
    if (const kernel::CGridColumnDef* d = definition._getColumnInfoByPos(i); d && !d->visible) --fixed;
  m_fixed_columns = std::max(0, std::min(fixed, GetColNumber()));
  // With 2 header rows and 1 footer row, header positions 0 and 1 become rows 1 and 2 and footer
  // position 0 becomes row 3. Positions outside these counts are skipped, as they would land in
  // the other group.
  const int b = definition.header_rows(), c = definition.footer_rows();
  m_footer_rows = c;
  m_header_rows = b + c;
  // row 0 is the title row, the header rows follow, then the footer rows
  for (int t = 0; t < m_columns.size(); ++t) {
    const kernel::CGridColumnDef* d = definition._getColumnInfoByPos(m_def_positions[static_cast<std::size_t>(t)]);
    for (const kernel::CColumnFooterDef& k : d->headers)
      if (k.getPos() >= 0 && k.getPos() < b) m_columns.set_header_expression(t, k.getPos() + 1, k.getExpression());
    for (const kernel::CColumnFooterDef& k : d->footers)
      if (k.getPos() >= 0 && k.getPos() < c) m_columns.set_header_expression(t, k.getPos() + b + 1, k.getExpression());
  }
  // An empty action in the definition leaves the one set before in force.
  if (!definition.action_on_row_select().empty()) m_action_on_row_select = definition.action_on_row_select();
  find_sort_column(sorted);
  if (vqgrd::CVQGrid* grid = GetGrid()) {
    grid->SetFixedRows(m_header_rows + 1, m_footer_rows);
    grid->UpdateLayout();
    grid->RefreshContents();
  }
}

// The reverse of the row numbering in ApplyGridTypeDef: with 2 header rows and 1 footer row, row 1
// goes to header position 0, row 2 to header position 1 and row 3 to footer position 0. Call it
// after the counts and expressions have changed. Without a definition to write to it does nothing.
void CEntityItemFactory::record_header_rows() {
  if (!writes_grid_type_def()) return;
  const int c = m_footer_rows, b = m_header_rows - m_footer_rows;
  m_grid_type_def->set_rows(m_grid_type_def->_getFixedColumns(), b, c);
  for (int t = 0; t < m_columns.size(); ++t) {
    std::vector<kernel::CColumnFooterDef> headers, footers;
    for (int r = 1; r <= m_header_rows; ++r) {
      const std::string* e = m_columns.header_expression(t, r);
      if (!e) continue;
      if (r <= b)
        headers.emplace_back(r - 1, *e);
      else
        footers.emplace_back(r - b - 1, *e);
    }
    // Written for every column, also with empty lists, so that cells which were removed disappear
    // from the definition too.
    m_grid_type_def->set_header_cells(def_position(t), std::move(headers), std::move(footers));
  }
}

// Called during a drag and once more at its end. The column follows at once, with a least width of
// 4, but the width is stored only when final is set, so a drag makes one change rather than many.
void CEntityItemFactory::OnColSizeChanging(int col, int width, bool final) {
  CEntityFactoryColumn* c = m_columns.at(col);
  if (!c) return;
  c->preset_width = std::max(4, width);
  if (writes_grid_type_def()) {
    // the width among all the definition's columns
    if (final) m_grid_type_def->setColumnSize(def_position(col), c->preset_width);
    if (GetGrid()) GetGrid()->InvalidateAll();
    return;
  }
  if (!final || !m_remote || (m_settings_flags & grid_settings_flag::no_settings)) return;
  std::string error;
  if (!m_remote->SetColumnWidthAt(col, c->preset_width, error)) m_error = error;
}

// The move goes to whichever store owns the layout, and the table is then read back from it; only
// a grid with no store moves its own records. A failed write to the settings leaves the table as
// it was.
void CEntityItemFactory::MoveColToPosition(int from, int to) {
  if (from == to || !m_columns.at(from) || !m_columns.at(to)) return;
  if (writes_grid_type_def()) {
    // the table made anew in the definition's new order is the move itself
    m_grid_type_def->moveColToPosition(def_position(from), def_position(to));
    ApplyGridTypeDef(*m_grid_type_def);
    return;
  }
  if (writes_settings()) {
    std::string error;
    if (!m_remote->MoveColumnAt(from, to, error)) {
      m_error = error;
      return;
    }
    reload_settings_columns();
    return;
  }
  // The index of the sorted column may shift with the move, so the column is found again by name
  // afterwards.
  const std::string sorted = sort_column_name();
  m_columns.move(from, to);
  find_sort_column(sorted);
  relayout_grid();
}

// Hides a column without deleting it. The last shown column cannot be dragged out, so the grid
// keeps at least one.
void CEntityItemFactory::ColumnDragOut(int col) {
  const int shown = GetColNumber();
  if (col < 0 || col >= shown || shown <= 1) return;
  if (writes_grid_type_def()) {
    // the definition counts the shown columns as the grid does
    m_grid_type_def->userColumnDragOut(col);
    ApplyGridTypeDef(*m_grid_type_def);
    return;
  }
  if (writes_settings()) {
    std::string error;
    if (!m_remote->HideColumnAt(col, error)) {
      m_error = error;
      return;
    }
  }
  const std::string sorted = sort_column_name();
  // the hidden columns follow the shown ones
  m_columns.move(col, shown - 1);
  m_shown_columns = shown - 1;
  find_sort_column(sorted);
  relayout_grid();
}

std::string CEntityItemFactory::sort_column_name() const {
  return m_sort_column >= 0 && m_columns.at(m_sort_column) ? m_columns.at(m_sort_column)->Name : "";
}

// A sort column that is gone or now hidden ends the sorting mark, with m_sort_column at -1. Call
// it after m_shown_columns is set, because the test uses the number of columns shown.
void CEntityItemFactory::find_sort_column(const std::string& name) {
  m_sort_column = name.empty() ? -1 : m_columns.find(name);
  if (m_sort_column >= GetColNumber()) m_sort_column = -1;
}

void CEntityItemFactory::relayout_grid() {
  if (vqgrd::CVQGrid* grid = GetGrid()) {
    grid->UpdateLayout();
    grid->RefreshContents();
  }
}

// Reads the columns again from the settings while keeping the header expressions and the sort
// column. Both are remembered by column name, since positions may differ after the reload;
// expressions of a column that no longer exists are dropped.
void CEntityItemFactory::reload_settings_columns() {
  if (!m_grid_type) return;
  const std::string sorted = sort_column_name();
  std::vector<std::tuple<std::string, int, std::string>> headers;
  for (int c = 0; c < m_columns.size(); ++c)
    for (int r = 1; r <= m_header_rows; ++r)
      if (const std::string* e = m_columns.header_expression(c, r)) headers.emplace_back(m_columns.at(c)->Name, r, *e);
  m_columns.clear_header_expressions();
  m_shown_columns = -1;
  if (!load_settings_columns(*m_grid_type) && m_remote) {
    // the settings lost their columns meanwhile: the definition's, as on opening
    LoadState();
    return;
  }
  for (auto& [name, row, expression] : headers)
    if (const int c = m_columns.find(name); c >= 0) m_columns.set_header_expression(c, row, std::move(expression));
  find_sort_column(sorted);
  relayout_grid();
}

// Hands the present columns to the settings dialog, with the shown ones marked, and reads the
// settings back if it changed something or if they hold columns. False means either that nothing
// changed or that the grid keeps no settings.
bool CEntityItemFactory::ShowGridSettings() {
  if (!m_remote || (m_settings_flags & grid_settings_flag::no_settings)) return false;
  std::vector<CEIFRemoteControl::Column_record> records;
  for (int c = 0; c < m_columns.size(); ++c) {
    const CEntityFactoryColumn& col = *m_columns.at(c);
    records.push_back({col.Name, col.Caption, col.Expression, col.ExpressionDest, col.PresentationData, col.FormatStr,
                       col.Flags, GetColumnSize(c), c < GetColNumber()});
  }
  std::string error;
  const bool changed = m_remote->ShowGridSettings(m_type ? m_type->GetName() : "", records, error);
  if (!error.empty()) m_error = error;
  if (changed || m_remote->HasMirrors()) reload_settings_columns();
  return changed;
}

// Adds a column for the item itself and then one for each property the mask lets through. Columns
// already generated for the same type and expression are left alone, so the method can be called
// again. Collections and binary values get no column.
void CEntityItemFactory::AddGeneratedColumns(const kernel::qType& type, std::int32_t mask, const std::string& prefix) {
  const std::string self = prefix.empty() ? "self" : prefix;
  const std::int32_t type_id = type.GetName() == "EMPTY_TYPE" ? 0 : type.GetId();
  // item_column contains the generated bit (0xC4 includes 0x04), so an item column made earlier is
  // found here.
  if (m_columns.find_generated(type.GetId(), self) < 0) {
    CEntityFactoryColumn item("Item", 0, type_id, entity_column_flag::item_column, self, "", "", 0);
    item.Caption = " ";
    m_columns.put(std::move(item));
  }
  for (std::size_t i = 0; i < type.property_count(); ++i) {
    const kernel::Property_def& p = type.property(i);
    // -1 takes every property. Otherwise bit i stands for property i, repeating every 32: a mask
    // of 5 takes properties 0 and 2, and also 32 and 34.
    if (mask != -1 && !(static_cast<std::uint32_t>(mask) & (1u << (i % 32)))) continue;
    const std::string expression = self + "." + p.name;
    if (m_columns.find_generated(type.GetId(), expression) >= 0) continue;
    if (p.kind == kernel::Property_kind::collection || p.kind == kernel::Property_kind::binary) continue;
    CEntityFactoryColumn c(p.name, column_type_of_kind(p.kind), type.GetId(), entity_column_flag::generated, expression, "",
                           "", 0);
    if (p.kind == kernel::Property_kind::item_ref) {
      c.Flags |= entity_column_flag::reference;
      if (p.flags & kernel::property_flag::none_allowed) c.Flags |= entity_column_flag::allow_none;
    }
    // the property's presentation, from unset variables
    const std::string code = property_presentation_code(type, i);
    ApplyPresentationCode(c, code.empty() ? nullptr : &code, true);
    m_columns.put(std::move(c));
  }
}

// Runs a menu or script command. 1 means handled, even when the command had nothing to do; ids not
// listed go to the base class.
int CEntityItemFactory::OnCommand(int id, std::intptr_t param) {
  switch (id) {
    case entity_grid_command::new_text_column:
      AddColumn("NewColumn", "\"<Enter expression>\"", "", 0);
      return 1;
    case entity_grid_command::new_expression_column:
      AddColumn("NewColumn", "", "", entity_column_flag::generated);
      return 1;
    case entity_grid_command::insert_header_row:
      // The function changes the two counts in place and answers false if the row does not allow
      // it. Only then are the definition and the grid left alone; otherwise the definition is
      // written before the grid is laid out.
      if (insert_header_row(m_menu_row, m_header_rows, m_footer_rows, m_columns)) {
        record_header_rows();
        apply_fixed_rows();
      }
      return 1;
    case entity_grid_command::remove_header_row:
      if (remove_header_row(m_menu_row, m_header_rows, m_footer_rows, m_columns)) {
        record_header_rows();
        apply_fixed_rows();
      }
      return 1;
    case tree_cell_menu::expand:
    case tree_cell_menu::collapse:
      // the focused row's branch
      if (GetGrid()) {
        const int row = GetGrid()->focus_row();
        (void)(id == tree_cell_menu::expand ? ExpandNode(row) : CollapseNode(row));
      }
      return 1;
    case entity_grid_menu::columns:
      // the kernel's definition read anew, then every row
      if (grid_type_def_usable()) {
        ApplyGridTypeDef(*m_grid_type_def);
        ReloadRows();
        return 1;
      }
      // the stored settings' dialog where the grid keeps settings
      if (m_remote && !(m_settings_flags & grid_settings_flag::no_settings)) {
        (void)ShowGridSettings();
        if (GetGrid()) GetGrid()->RefreshContents();
        return 1;
      }
      [[fallthrough]];
    case entity_grid_command::reload_from_definition:
      // what the stored definition and its settings say now, which their
      // changes alone never put into the grid; "&Columns..." needs a grid
      // definition, a script's refresh takes any
      if (m_grid_type &&
          (id == entity_grid_command::reload_from_definition || m_grid_type->GetType().GetName() == "GridType")) {
        // the kernel's definition takes the stored one's changes, keeping the user's layout
        if (m_grid_type_def && m_grid_type->GetType().GetName() == "GridType") m_grid_type_def->bind(*m_grid_type);
        // The columns have to stand before the rows are read, because sorting looks columns up;
        // the layout comes last, when both are known.
        LoadState();
        ReloadRows();
        relayout_grid();
      }
      return 1;
    default:
      return vqgrd::CVQItemFactory::OnCommand(id, param);
  }
}

// Turns a row of the whole grid into the numbering used by insert_header_row and
// remove_header_row. With 3 extra rows, 1 of them a footer, and 10 data rows there are 14 grid
// rows: rows 0 to 2 stay as they are, data rows 3 to 12 all give 3, and the footer at 13 gives 13
// + 3 - 14 + 2 = 4.
int context_menu_row(int grid_row, int header_rows, int footer_rows, int grid_row_count) noexcept {
  if (grid_row <= header_rows - footer_rows) return grid_row;
  if (footer_rows < grid_row_count - grid_row) return header_rows - footer_rows + 1;
  return grid_row + header_rows - grid_row_count + 2;
}

bool CEntityItemFactory::BuildContextMenu(std::vector<vqgrd::Grid_menu_entry>& menu, const vqgrd::Grid_hit& where,
                                          bool by_mouse) {
  if (!vqgrd::CVQItemFactory::BuildContextMenu(menu, where, by_mouse)) return false;
  if (by_mouse) {
    // A click beside the columns counts as the place after the last one, so a column added from
    // the menu goes to the end of those shown.
    m_menu_column = where.col >= 0 ? where.col : GetColNumber();
    const int grid_row = where.grid_row >= 0 ? where.grid_row : 0;
    m_menu_row = context_menu_row(grid_row, m_header_rows, m_footer_rows, m_header_rows + 1 + GetRowNumber());
  } else {
    // From the keyboard there is no clicked cell: new header rows go after the last footer row,
    // and new columns to the front.
    m_menu_row = m_header_rows + 1;
    m_menu_column = 0;
  }
  if (GetGrid()) {
    menu.push_back({entity_grid_menu::columns, "&Columns..."});
    menu.push_back({0, {}});
    menu.push_back({entity_grid_menu::sort_by, "&Sort by..."});
    menu.push_back({entity_grid_menu::filter_find, "&Filter/Find..."});
    menu.push_back({entity_grid_menu::find_item, "Find Item..."});
  }
  // the element and clipboard entries; the clipboard's only over a collection
  const int row = GetGrid() ? GetGrid()->focus_row() : -1;
  const bool collection = source_collection() != nullptr;
  const bool can_create = !IsReadOnly() && (!m_action_new.empty() || CanCreateElement(row));
  const Row_entries row_entries = RowEntries(row);
  menu.push_back({0, {}});
  menu.push_back({entity_grid_menu::add_element, "Add &Element\tF3", can_create});
  menu.push_back({entity_grid_menu::delete_element, "Delete element\tDel", row_entries.remove});
  if (collection) {
    menu.push_back({0, {}});
    menu.push_back({entity_grid_menu::copy, "&Copy", row_entries.copy});
    menu.push_back({entity_grid_menu::cut, "C&ut", row_entries.cut});
    menu.push_back({entity_grid_menu::paste, "&Paste", row_entries.paste});
  }
  // the operations the store defines for the row's item
  kernel::Operation_menu_session& session = kernel::context_menu_operations();
  // The previous menu's operations are cleared even if this row has none, so their indexes cannot
  // be mistaken for entries of this menu.
  session.clear();
  // only a data row has an item (the title and fixed rows have none)
  const int op_row = !by_mouse ? (GetGrid() ? GetGrid()->focus_row() : -1)
                  : where.part == vqgrd::Grid_part::cell ? where.row
                                                          : -1;
  kernel::qItem* op_item = op_row >= 0 && op_row < m_port.GetCount() ? m_port.item_at(op_row) : nullptr;
  kernel::UOKernel* operations = op_item ? kernel::user_operations_of(op_item->store()) : nullptr;
  if (!operations) return true;
  const std::vector<kernel::Operation_menu_entry> entries = session.make(*operations, {op_item, root(), {}, false});
  if (!entries.empty() && !menu.empty()) menu.push_back({0, {}});
  for (const kernel::Operation_menu_entry& e : entries) {
    using E = kernel::Operation_menu_entry;
    // A command carries its index in the session, a submenu opens with -1 and closes with -2, and
    // everything else is a separator with 0.
    const int id = e.kind == E::command ? e.index : e.kind == E::popup_begin ? -1 : e.kind == E::popup_end ? -2 : 0;
    menu.push_back({id, e.text});
  }
  return true;
}

// Adds the column at the place the menu was opened on and answers its final index. The type is
// derived before the record goes in, and put() makes the name unique, so adding "NewColumn" twice
// gives "NewColumn" and "NewColumn_1".
int CEntityItemFactory::AddColumn(const std::string& name, const std::string& expression,
                                  const std::string& destination, std::uint32_t flags) {
  const std::int32_t type_id = m_type && m_type->GetName() != "EMPTY_TYPE" ? m_type->GetId() : 0;
  CEntityFactoryColumn column(name, column_type::string, type_id, flags, expression, destination, "", 0);
  derive_type(column);
  // The column is appended and then moved, so existing columns are shifted rather than replaced;
  // move() clamps a menu column beyond the end.
  int at = m_columns.move(m_columns.put(std::move(column)), m_menu_column);
  if (m_sort_column >= at) ++m_sort_column;  // the columns from there moved right
  if (m_shown_columns >= 0) {
    // a preset hides the columns after the shown ones: the new one shows
    if (at > m_shown_columns) at = m_columns.move(at, m_shown_columns);
    ++m_shown_columns;
  }
  relayout_grid();
  return at;
}

// Orders the columns as the preset names them and hides the rest behind them. next counts the
// columns placed so far: for A B C D and a preset naming C and A, C moves to 0, A stays at 1, and
// the result is C A B D with two shown. Widths from an earlier preset are cleared first.
void CEntityItemFactory::ApplyPreset(const vqgrd::Grid_preset& preset) {
  const std::string sorted = sort_column_name();
  for (int i = 0; i < m_columns.size(); ++i) m_columns.at(i)->preset_width = 0;
  int next = 0;
  for (const vqgrd::Grid_preset_column& wanted : preset.columns) {
    // a number is the stored column's id, anything else its name
    std::int32_t id = 0;
    // The whole key has to be a number to count as an id; "12" is looked up by id, "12a" by name.
    const auto [end, ec] = std::from_chars(wanted.key.data(), wanted.key.data() + wanted.key.size(), id);
    int pos = ec == std::errc{} && end == wanted.key.data() + wanted.key.size() ? m_columns.preset_to_position(id)
                                                                               : m_columns.find(wanted.key);
    if (pos < 0) {
      m_report.problems.push_back("the preset \"" + preset.name + "\" names the column \"" + wanted.key +
                                  "\", which the grid has not");
      continue;
    }
    // Positions below next are already filled by this preset, so a column found there was named
    // before.
    if (pos < next) {
      m_report.problems.push_back("the preset \"" + preset.name + "\" names the column \"" + wanted.key +
                                  "\" twice; the first counts");
      continue;
    }
    pos = m_columns.move(pos, next++);
    if (wanted.width > 0) m_columns.at(pos)->preset_width = wanted.width;
  }
  if (next == 0) {
    m_report.problems.push_back("the preset \"" + preset.name + "\" names none of the grid's columns; every column shows");
    m_shown_columns = -1;
  } else {
    m_shown_columns = next;
  }
  find_sort_column(sorted);
}

// An empty name or the preset already active counts as success without reading anything. An
// unknown name sets m_error and keeps the present layout.
bool CEntityItemFactory::SelectPreset(const std::string& name) {
  if (name.empty() || name == GetPresetName()) return true;
  const int i = FindPreset(name);
  if (i < 0) {
    m_error = "the grid has no preset \"" + name + "\"";
    return false;
  }
  return ReadPreset(i);
}

void CEntityItemFactory::SetPresetExpression(const std::string& expression) {
  SensorSetExpression(preset_sensor, expression, false);
}

void CEntityItemFactory::SetCommandsExpression(const std::string& expression) {
  SensorSetExpression(commands_sensor, expression, false);
}

// Follows the preset expression in one of two ways: without a usable kernel definition its value
// selects a preset by name, and with one the value names context settings, each with a definition
// of its own. Without an expression nothing happens.
void CEntityItemFactory::UpdatePresetFromExpression() {
  if (SensorGetExpression(preset_sensor).empty()) return;
  if (!grid_type_def_usable()) {
    (void)SelectPreset(cell_text(SensorGetValue(preset_sensor)));
    return;
  }
  // the definition's context settings of the value: those of the storage, else new ones
  SensorInvalidate_Idx(SensorIdToIdx(preset_sensor));
  const std::string text = cell_text(SensorGetValue(preset_sensor));
  // The same name in another letter case is no change. This check keeps the columns from being
  // rebuilt on every reload, as ReloadRows calls this method each time.
  if (text.size() == m_context_settings_name.size() && equals_ignoring_case(text, m_context_settings_name)) return;
  if (text.empty()) return;
  m_context_settings_name = text;
  kernel::qItem* item = m_grid_type ? m_grid_type.get() : root();
  if (!item) return;
  kernel::CUIStorage& storage = item->store().ui_storage();
  const std::string name = kernel::CGridTypeDef::ConvertToContextSettingsName(text);
  kernel::CGridTypeDef* found = storage.findGridTypeDef(m_grid_type_id, name);
  // If the storage has none under this name, or gives back the definition already in use, new
  // context settings are generated. The present definition stays if that fails.
  if (!found || found == m_grid_type_def) {
    found = kernel::CGridTypeDef::GenerateContextSettings(storage, m_grid_type_id, name);
    if (!found) return;
    found->set_owner(this);
  }
  m_grid_type_def = found;
  ApplyGridTypeDef(*found);
}

void CEntityItemFactory::OnPresetSensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  UpdatePresetFromExpression();
  ReloadRows();
}

// Only the value 1 asks for a refresh; other values are ignored.
void CEntityItemFactory::OnCommandsSensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (SensorGetExpression(commands_sensor).empty()) return;
  if (cell_whole_number(SensorGetValue(commands_sensor)) == 1) {
    UpdatePresetFromExpression();
    ReloadRows();
  }
}

// Runs the row-select action when the focus reaches another item. Rows outside the list count as
// having no item, so -1 can be passed for no row, and a move between two rows without items is no
// change. The m_on_focus_gone callback comes before the tests for an active grid and an action, so
// it runs even without them.
void CEntityItemFactory::OnNewItemFocused(int row, int previous_row) {
  kernel::qItem* item = row >= 0 && row < m_port.GetCount() ? m_port.item_at(row) : nullptr;
  if (!item && m_on_focus_gone) m_on_focus_gone();
  if (!IsActive() || m_action_on_row_select.empty()) return;
  kernel::qItem* previous =
      previous_row >= 0 && previous_row < m_port.GetCount() ? m_port.item_at(previous_row) : nullptr;
  if (item == previous) return;
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (!basic) return;
  // by_user lives on the stack and is passed by address, so it must outlast the call below.
  const variant by_user(GetInUserInputProcessing());
  std::string error;
  // the action's errors are Basic's: it reports them, the focus stays moved
  if (!basic->run_on_choice({this, m_action_on_row_select, root(), &by_user}, item, error)) m_error = error;
}

void CEntityItemFactory::SetDataSourceText(std::string expression) {
  m_source = std::move(expression);
  // the grid's item (a page shows another) and the number of listed items
  SensorSetExpression(doc_port_sensor, "self", false);
  if (!m_source.empty()) {
    // What is watched is the number of listed items, so an exchange of one item for another with
    // the same count does not show in this value.
    SensorSetExpression(collection_sensor, m_source + ".Count", false);
    // the rows read again at once (an element added here) leave the count
    // reported at the last idle: a change back to it must reach the rows too
    SensorSetOnIdleInform(SensorIdToIdx(collection_sensor), true);
  }
}

// An item set with SetRootItem goes before the document's item, and expressions on the grid as a
// whole run on it.
kernel::qItem* CEntityItemFactory::root() const { return m_root ? m_root.get() : GetDocItem(); }

void CEntityItemFactory::on_data_server_changed() {
  // another item's rows: every row is told anew
  if (m_root || !GetGrid()) return;
  if (row_sync_active()) SetFullResync(true);
  ReloadRows();
}

void CEntityItemFactory::SetRootItem(kernel::qItem* item) {
  m_root = kernel::qItem_ptr(item);
  SetDataItem(item);
}

// Reads the rows anew and answers whether the source could be evaluated; on failure the error is
// in m_error and the grid shows whatever was obtained, often nothing. The order matters: the
// snapshot precedes any change, sorting precedes the reopening of branches because it flattens a
// tree, and the comparison follows once the rows stand.
bool CEntityItemFactory::ReloadRows() {
  m_error.clear();
  TakeRowSnapshot();
  // the focused row's item, to tell when the rows read anew leave it none
  const int focused = GetGrid() ? GetGrid()->focus_row() : -1;
  const bool had_focus_item = focused >= 0 && focused < m_port.GetCount() && m_port.item_at(focused);
  if (!m_type && root()) {
    // the listed type is known once the grid has its item: the columns are read for it
    resolve_entity_type();
    if (m_type) LoadState();
  }
  std::vector<kernel::qItem_ptr> rows;
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  bool ok = false;
  if (basic && !m_source.empty()) {
    std::vector<variant> elements;
    // Only items that pass the filter become rows; elements that are no items are dropped.
    ok = basic->evaluate_elements({this, m_source, root()}, elements, m_error);
    for (const variant& e : elements)
      if (auto* item = dynamic_cast<kernel::qItem*>(e.GetItem()); item && passes_filter(*item))
        rows.emplace_back(item);
  } else if (!basic) {
    m_error = "the grid has no Basic";
  } else {
    m_error = "the grid has no data source";
  }
  for (CEntityFactoryColumn& c : const_cast<std::vector<CEntityFactoryColumn>&>(m_columns.columns()))
    if (c.RowSensors) c.RowSensors->trim(true);
  // a tree's open branches stay open for the items still listed
  const std::vector<kernel::qItem_ptr> open = is_tree() ? m_port.expanded_items() : std::vector<kernel::qItem_ptr>{};
  m_port.assign(std::move(rows));
  if (m_sort_column >= 0 || !m_user_order.empty()) sort_rows();
  if (is_tree()) {
    // whether a row has children is read when its cell is made, so only the
    // rows in view are asked
    for (int r = 0; r < m_port.GetCount(); ++r) m_port.set_state(r, node_state::collapsed);
    reopen_branches(open);
  }
  // the preset the grid's item names, and its commands, followed from now on
  UpdatePresetFromExpression();
  if (!SensorGetExpression(commands_sensor).empty()) (void)SensorGetValue(commands_sensor);
  // follows the grid's item and the collection from now on
  (void)SensorGetValue(doc_port_sensor);
  if (!m_source.empty()) (void)SensorGetValue(collection_sensor);
  (void)CompareRowSnapshot();
  if (GetGrid()) GetGrid()->RefreshContents();
  // The focus index may now lie past the end or on no item. The grid itself sees no move in that
  // case, so the change is told from here.
  if (had_focus_item && !(focused < m_port.GetCount() && m_port.item_at(focused))) OnNewItemFocused(-1, focused);
  return ok;
}

// The sorted column gets " ^" for ascending or " v" for descending. An empty table still answers a
// title, which explains the empty grid.
std::string CEntityItemFactory::GetColumnTitle(int col) {
  if (m_columns.empty()) return "No properties";
  const CEntityFactoryColumn* c = m_columns.at(col);
  if (!c) return {};
  std::string title = c->Caption.empty() ? c->Name : c->Caption;
  if (col == m_sort_column) title += m_sort_descending ? " v" : " ^";
  return title;
}

int CEntityItemFactory::GetColumnSize(int col) {
  const CEntityFactoryColumn* c = m_columns.at(col);
  if (!c) return 100;
  if (c->preset_width > 0) return c->preset_width;
  // The flags must equal item_column exactly; a column with further flags gets the width of its
  // type.
  if (c->Flags == entity_column_flag::item_column) return 24;
  switch (c->Type) {
    case column_type::check:
      return 50;
    case column_type::integer:
    case column_type::number:
      return 70;
    default:
      return 110;
  }
}

// No value and the value 0 differ here: no expression, no Basic and a failed evaluation give
// nothing, and the caller then leaves the grid's own setting.
std::optional<long> CEntityItemFactory::row_long(const std::string& expression, kernel::qItem& item) {
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (expression.empty() || !basic) return std::nullopt;
  variant value;
  std::string error;
  if (!basic->evaluate({this, expression, &item}, value, error)) return std::nullopt;
  return cell_whole_number(value);
}

// Null means that no font expression is set and the cell keeps the grid's font. Otherwise the font
// is built in one object per thread, so the pointer's contents last only until the next call on
// that thread and must be copied before then.
const CLogFont* CEntityItemFactory::GetCellFont(kernel::qItem& item) {
  if (m_font_name.empty() && m_font_size.empty() && m_font_attr.empty()) return nullptr;
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  const auto evaluate = [&](const std::string& expression) -> std::optional<variant> {
    variant value;
    std::string error;
    if (expression.empty() || !basic || !basic->evaluate({this, expression, &item}, value, error)) return std::nullopt;
    return value;
  };
  thread_local CLogFont font;
  font = CLogFont{};
  font.width = font.escapement = font.orientation = 0;
  font.out_precision = font.clip_precision = font.quality = font.pitch_and_family = 0;
  const std::optional<variant> name = evaluate(m_font_name);
  const std::string face = name ? cell_text(*name) : std::string();
  font.set_face(face.empty() ? std::string_view("MS Sans Serif") : std::string_view(face));
  if (m_font_size.empty()) {
    font.height = 8;
  } else {
    const std::optional<variant> size = evaluate(m_font_size);
    long points = size ? cell_whole_number(*size) : 0;
    if (points == 0) points = 8;
    // a size no screen shows is taken within what a font can have
    points = std::clamp(points, -1000L, 1000L);
    // Converts points to pixels, rounding to the nearest: 10 points at 96 pixels per inch give
    // (960 + 36) / 72 = 13, stored as -13. For negative sizes 36 is subtracted, so they round the
    // same way.
    font.height = -static_cast<std::int32_t>((points * m_screen_ppi + (points < 0 ? -36 : 36)) / 72);
  }
  const std::optional<variant> attr = evaluate(m_font_attr);
  // The attributes are bits: 5 is 1 + 4, bold and struck out. A failed evaluation gives a regular
  // font.
  const long bits = attr ? cell_whole_number(*attr) : 0;
  font.weight = (bits & 1) ? 700 : 400;
  font.italic = (bits & 2) ? 1 : 0;
  font.strike_out = (bits & 4) ? 1 : 0;
  font.underline = (bits & 8) ? 1 : 0;
  return &font;
}

// Makes the cell in one of three ways: a tree cell in the first column of a tree, a blank one when
// the row's item does not belong to the column's type, and otherwise the cell of the column's
// type. Margin, icon size, colours and font are then evaluated for the row's item. A missing
// column or item gives a blank cell at once, without them.
std::unique_ptr<vqgrd::CVQGridItem> CEntityItemFactory::CreateCellItem(int col, int row) {
  const CEntityFactoryColumn* c = m_columns.at(col);
  kernel::qItem* item = m_port.item_at(row);
  if (!c || !item) return std::make_unique<CEntityBlankGridItem>();
  std::unique_ptr<vqgrd::CVQGridItem> cell;
  bool blank = false;
  if (col == 0 && is_tree()) {
    const Entity_row_port::Row* r = m_port.row(row);
    auto tree = std::make_unique<CEntityTreeGridItem>(*c, item, IsReadOnly(), sensor_controller(), *this,
                                                      m_port.view_info(row), tree_arrow_options());
    // a closed row whose children came or went while it had no cell
    if (const int n = tree->children_count(); n >= 0 && r->state != node_state::expanded) {
      const int state = n > 0 ? node_state::collapsed : node_state::leaf;
      m_port.set_state(row, state);
      tree->SetNodeState(state);
    }
    // the row's margin, in pixels a window can show
    if (const std::optional<long> x = row_long(m_left_margin, *item))
      tree->SetIndent(static_cast<int>(std::clamp(*x, -10000L, 10000L)));
    if (const std::optional<long> size = row_long(m_icon_size, *item))
      tree->SetIconSizeClass(static_cast<int>(std::clamp(*size, 0L, 255L)));
    cell = std::move(tree);
  } else if (c->FldId != 0 && c->FldId != item->GetType().GetId()) {
    const kernel::qType* wanted = nullptr;
    // Walks up the item's parents, so a column of a base type also shows items of derived types;
    // no match leaves the cell blank.
    for (const kernel::qType* t = &item->GetType(); t; t = t->GetParent())
      if (t->GetId() == c->FldId) wanted = t;
    if (!wanted || !castable(item->GetType(), *wanted)) {
      cell = std::make_unique<CEntityBlankGridItem>();
      blank = true;
    }
  }
  if (!cell) {
    cell = make_entity_cell(*c, item, IsReadOnly(), sensor_controller());
    if (auto* list = dynamic_cast<CEntityListGridItem*>(cell.get())) {
      list->SetVerticalCenter(m_vertical_center);
      if (const std::optional<long> size = row_long(m_icon_size, *item))
        list->SetIconSize(static_cast<int>(std::clamp(*size, 0L, 255L)));
    }
  }
  // the row's colours; a failed evaluation leaves the grid's
  if (!blank)
    if (const std::optional<long> ink = row_long(m_text_colour, *item))
      cell->SetFontColor(canvas_colour(*ink));
  // Blank cells take the background too, so the row's colour runs through without gaps; text
  // colour and font are left out, having no text to act on.
  if (const std::optional<long> paper = row_long(m_bkg_colour, *item))
    cell->SetUniformColor(canvas_colour(*paper));
  if (!blank)
    if (const CLogFont* font = GetCellFont(*item)) cell->SetFont(*font);
  return cell;
}

// Reads a cell's value without making a cell, through a sensor kept per column and row. The item
// is compared as well as the row number, because another item may have come to stand at that row;
// the sensor is then made anew.
variant CEntityItemFactory::RowValue(int col, int row) {
  CEntityFactoryColumn* c = m_columns.at(col);
  kernel::qItem* item = m_port.item_at(row);
  if (!c || !item) return {};
  if (!c->RowSensors) c->RowSensors = std::make_shared<Row_sensor_cache>();
  CEIFCacheObject* sensor = c->RowSensors->find(row);
  if (!sensor || sensor->item() != item) {
    sensor = c->RowSensors->create(row, item, value_expression_of(c->Expression), sensor_controller());
  }
  return sensor ? sensor->value() : variant{};
}

namespace {

// A sort key: numbers by value, before texts.
struct Sort_key {
  bool number = false;
  double value = 0;
  std::string text;
  friend bool operator<(const Sort_key& a, const Sort_key& b) {
    // When the kinds differ, the number is the smaller; so 10 comes before "2" as text, while 2
    // comes before 10 as numbers.
    if (a.number != b.number) return a.number;
    return a.number ? a.value < b.value : a.text < b.text;
  }
};

}  // namespace

// Sorts by the user's column order if any of its names still exist, else by the clicked column;
// with neither, the rows keep their order. Keys are worked out once per row and column before
// sorting, so no Basic runs during comparisons. The result is assigned anew: every row is at depth
// 0 and a leaf, and a caller with a tree must set the states afterwards.
void CEntityItemFactory::sort_rows() {
  std::vector<int> keys;
  for (const std::string& name : m_user_order)
    if (const int col = m_columns.find(name); col >= 0) keys.push_back(col);
  bool descending = !m_user_ascending;
  if (keys.empty()) {
    if (m_sort_column < 0) return;
    keys.push_back(m_sort_column);
    descending = m_sort_descending;
  }
  if (is_tree()) {
    // a tree sorts its first level; open branches close
    std::vector<kernel::qItem_ptr> top;
    for (const Entity_row_port::Row& r : m_port.rows())
      if (r.depth == 0) top.push_back(r.item);
    m_port.assign(std::move(top));
  }
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  const int n = m_port.GetCount();
  struct Keyed {
    std::vector<Sort_key> keys;
    kernel::qItem_ptr item;
  };
  std::vector<Keyed> keyed(static_cast<std::size_t>(n));
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const CEntityFactoryColumn* c = m_columns.at(keys[k]);
    // each column's value expression compiled once for every row
    std::uint64_t compiled = 0;
    const std::string expression = c ? value_expression_of(c->Expression) : std::string();
    for (int r = 0; r < n; ++r) {
      Keyed& row = keyed[static_cast<std::size_t>(r)];
      // The item is taken in the first round only, and later keys are added to the same entry.
      // This needs the port to stay unchanged while the keys are evaluated.
      if (k == 0) row.item = kernel::qItem_ptr(m_port.item_at(r));
      variant v;
      std::string error;
      if (c && basic && !expression.empty()) {
        Sensor_evaluation what{this, expression, row.item.get()};
        what.compiled = &compiled;
        // A row whose expression fails sorts by an empty value and stays in the list.
        if (!basic->evaluate(what, v, error)) v = variant();
      }
      Sort_key& key = row.keys.emplace_back();
      if (v.GetTypeCode() == variant::vt_long || v.GetTypeCode() == variant::vt_number) {
        key.number = true;
        key.value = v.to_double();
      } else {
        key.text = cell_text(v);
      }
    }
  }
  std::stable_sort(keyed.begin(), keyed.end(), [descending](const Keyed& a, const Keyed& b) {
    // Key lists compare from the first column on, a later one deciding only between equals.
    // Descending swaps the operands instead of negating the result, which keeps the comparison
    // strict, so equal rows stay in their order both ways.
    return descending ? b.keys < a.keys : a.keys < b.keys;
  });
  std::vector<kernel::qItem_ptr> rows;
  rows.reserve(keyed.size());
  for (Keyed& k : keyed) rows.push_back(std::move(k.item));
  m_port.assign(std::move(rows));
  // the rows moved: their sensors are made again when asked
  for (CEntityFactoryColumn& c : const_cast<std::vector<CEntityFactoryColumn>&>(m_columns.columns()))
    if (c.RowSensors) c.RowSensors->clear();
}

// A column with its own click action runs that and is not sorted. Otherwise the first click sorts
// ascending, a second on the same column descending and a third ascending again; another column
// starts ascending.
void CEntityItemFactory::OnHeaderClick(int col) {
  const CEntityFactoryColumn* c = m_columns.at(col);
  if (!c) return;
  if (!c->OnHdrClick.empty()) {
    RunStatement(c->OnHdrClick);
    return;
  }
  m_sort_descending = m_sort_column == col && !m_sort_descending;
  m_sort_column = col;
  // The user's order would win in sort_rows, so it has to go for the click to count.
  m_user_order.clear();
  // The snapshot must precede the sort, so that the comparison below sees where the rows stood.
  TakeRowSnapshot();
  sort_rows();
  if (is_tree())
    for (int r = 0; r < m_port.GetCount(); ++r) m_port.set_state(r, node_state::collapsed);
  (void)CompareRowSnapshot();
  if (GetGrid()) GetGrid()->RefreshContents();
}

// The comparison reports the move only if a snapshot was taken before, as OnBeginScroll does.
void CEntityItemFactory::ScrollVTo(int /*top_row*/) {
  for (CEntityFactoryColumn& c : const_cast<std::vector<CEntityFactoryColumn>&>(m_columns.columns()))
    if (c.RowSensors) c.RowSensors->trim(false);
  (void)CompareRowSnapshot();
}

void CEntityItemFactory::OnSensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  // another item, or items came or went: the rows are read again; the same
  // items keep their rows (and open branches)
  if (m_sort_column < 0 && m_user_order.empty() && m_filter.empty() && !m_source.empty()) {
    bool ok = false;
    const std::vector<kernel::qItem_ptr> listed = evaluate_items(m_source, root(), &ok);
    std::vector<const kernel::qItem*> shown;
    for (const Entity_row_port::Row& r : m_port.rows())
      if (r.depth == 0) shown.push_back(r.item.get());
    // A failed evaluation is never taken as unchanged; it goes on to ReloadRows, which records the
    // error.
    bool same = ok && listed.size() == shown.size();
    for (std::size_t i = 0; same && i < listed.size(); ++i) same = listed[i].get() == shown[i];
    if (same) return;
    // one item more in a flat grid, the others in their order: its row goes in
    if (ok && !is_tree() && listed.size() == shown.size() + 1) {
      // at is the first place where the lists differ. For shown A C and listed A B C it is 1, and
      // C has to follow at listed[2]; then B alone is inserted at row 1. If the rest does not
      // match, everything is read again.
      std::size_t at = 0;
      while (at < shown.size() && listed[at].get() == shown[at]) ++at;
      bool rest = true;
      for (std::size_t i = at; rest && i < shown.size(); ++i) rest = listed[i + 1].get() == shown[i];
      if (rest) {
        InsertRow(static_cast<int>(at), listed[at].get());
        return;
      }
    }
  }
  ReloadRows();
}

// Puts one item into a flat grid as a leaf at depth 0. The row sensors from that row on are
// shifted by one, so that they stay with their items instead of being made again.
void CEntityItemFactory::InsertRow(int row, kernel::qItem* item) {
  for (CEntityFactoryColumn& c : const_cast<std::vector<CEntityFactoryColumn>&>(m_columns.columns()))
    if (c.RowSensors) c.RowSensors->shift(row, 1);
  std::vector<Entity_row_port::Row> rows = m_port.rows();
  row = std::clamp(row, 0, static_cast<int>(rows.size()));
  rows.insert(rows.begin() + row, Entity_row_port::Row{kernel::qItem_ptr(item), 0, node_state::leaf});
  m_port.assign_rows(std::move(rows));
  if (GetGrid()) GetGrid()->RefreshContents();
}

// Adds an empty row below row a in the fixed rows' numbering. With 3 extra rows, 1 of them a
// footer: a = 1 moves rows 2 and 3 down and leaves row 2 free; a = 3, a data row, moves the footer
// from 3 to 4 and makes row 3 the first footer row; a = 4, on the footer, adds row 4 after it.
bool insert_header_row(int a, int& header_rows, int& footer_rows, Entity_column_table& table) {
  const int h = header_rows, f = footer_rows;
  if (a < 0 || a > h + 1) return false;
  if (a > h - f) {
    // on a data or footer row: a footer row
    footer_rows = f + 1;
    --a;
  }
  header_rows = h + 1;
  // h is still the old count, so exactly the rows that existed before are shifted.
  table.shift_header_rows(a + 1, h, 1);
  return true;
}

// Removes the row at a and closes the gap. With 3 extra rows, 1 of them a footer, a = 1 drops row
// 1 and moves rows 2 and 3 up, while a = 3, a data row, takes the footer at row 3. Neither count
// changes when it answers false.
bool remove_header_row(int a, int& header_rows, int& footer_rows, Entity_column_table& table) {
  const int h = header_rows, f = footer_rows;
  // the title row stays
  if (h == 0 || a <= 0 || a > h + 1) return false;
  if (a == h - f + 1) a = h + 1;  // on a data row: the last footer row
  if (a > h - f) {
    // Without footer rows there is nothing to remove from a data row.
    if (f == 0) return false;
    footer_rows = f - 1;
    --a;
  }
  header_rows = h - 1;
  // The row's own entries are dropped before the shift, because a column without an expression in
  // the next row would otherwise keep the old one.
  table.drop_header_row(a);
  table.shift_header_rows(a + 1, header_rows + 1, -1);
  return true;
}

// h counts the header rows alone, while m_header_rows includes the footers: 2 and 1 are stored as
// 3 and 1. Negative counts are taken as 0.
void CEntityItemFactory::SetHeaderAndFooterRows(int h, int f) {
  m_footer_rows = std::max(0, f);
  m_header_rows = std::max(0, h) + m_footer_rows;
  apply_fixed_rows();
}

void CEntityItemFactory::apply_fixed_rows() {
  if (vqgrd::CVQGrid* grid = GetGrid()) {
    // The extra 1 is the title row, which m_header_rows leaves out.
    grid->SetFixedRows(m_header_rows + 1, m_footer_rows);
    grid->RefreshContents();
  }
}

std::unique_ptr<vqgrd::CVQGridItem> CEntityItemFactory::CreateFixedCellItem(int col, int fixed_row) {
  if (!m_columns.at(col)) return nullptr;
  // evaluated on the grid's own item
  return std::make_unique<CEntityHeaderRowGridItem>(*this, col, fixed_row, m_columns.header_expression(col, fixed_row),
                                                    root(), sensor_controller());
}

// Takes an edited expression for a column and fits the column to it. A blank text or an unknown
// column sets m_error and changes nothing. Only the value part of the stored expression is
// replaced, and the type is derived after that, since it depends on the new text.
bool CEntityItemFactory::SetColumnExpression(int col, std::string_view edited) {
  m_error.clear();
  CEntityFactoryColumn* c = m_columns.at(col);
  const std::string value = value_expression_of(edited);
  if (!c || value.find_first_not_of(" \t\r\n") == std::string::npos) {
    m_error = c ? "the column needs an expression" : "no such column";
    return false;
  }
  c->Expression = with_value_expression(c->Expression, value);
  derive_type(*c);
  // the rows' values of the old expression go
  if (c->RowSensors) c->RowSensors->clear();
  if (GetGrid()) GetGrid()->RefreshContents();
  return true;
}

// An empty expression clears the cell. The change is written to the kernel's definition at once if
// there is one to write to.
void CEntityItemFactory::SetCellExpression(int col, int row, const std::string& expression) {
  if (!m_columns.at(col)) return;
  m_columns.set_header_expression(col, row, expression);
  record_header_rows();
}

// Finds a row whose cell in this column shows the same text as the given row, ignoring letter
// case. A row outside the list turns any mode into first, which answers row 0. -1 means no rows,
// no such column or no other row with that text.
int CEntityItemFactory::FindRelative(Find_mode mode, int row, int col) {
  const int rows = GetRowNumber();
  if (rows == 0 || !m_columns.at(col)) return -1;
  if (row < 0 || row >= rows) mode = Find_mode::first;
  if (mode == Find_mode::first) return 0;
  const auto text_of = [&](int r) {
    // A cell is made just for its text, so what is compared is the displayed text and not the raw
    // value.
    std::unique_ptr<vqgrd::CVQGridItem> cell = CreateCellItem(col, r);
    return cell ? cell->GetText() : std::string();
  };
  const std::string wanted = text_of(row);
  const int step = mode == Find_mode::next ? 1 : -1;
  for (int i = 1; i < rows; ++i) {
    // The search wraps around and ends before it comes back to its start. The second remainder
    // keeps the index from being negative: one step back from row 0 of 5 gives -1, then 4.
    const int r = ((row + step * i) % rows + rows) % rows;
    if (equals_ignoring_case(text_of(r), wanted)) return r;
  }
  return -1;
}
