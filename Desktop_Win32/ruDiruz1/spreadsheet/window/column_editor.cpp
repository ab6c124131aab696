/*
 * Edits working copies of a column preset, its grouping levels, the column templates and the
 * spreadsheet settings, and writes them to the presentation only on apply. The entry list holds
 * order and visibility while the preset records hold the rest; the two are joined by column name,
 * so an edit that renames, adds or removes a column has to touch both. Edits that show in the
 * lists queue commands for the column, template and property lists, and changed flags tell apply
 * what to store. Saving or deleting a named preset writes at once instead, and run_modal undoes
 * that from a snapshot unless the editor applies.
 */
#include "spreadsheet/window/column_editor.h"

#include <algorithm>
#include <cstdlib>
#include <climits>
#include <map>
#include <utility>

#include "spreadsheet/window/column_editor_properties.h"

namespace {
int g_modal_loops = 0;  // user-interface thread only

// The list commands' flags these operations send: the column list keeps its
// columns, the property list its chosen row.
constexpr int column_fill_keep = 0x1;
constexpr int property_restore_selection = 0x10;

// The type of the items a tree lists: the one it names, else the target of
// the root's collection it shows.
const kernel::qType* listed_row_type(const Presentation_contract& contract, const kernel::iTree_definition& tree) {
  const kernel::qItem* root = contract.root.get();
  if (!root) return nullptr;
  if (!tree.row_type.empty()) return root->store().GetEntityType(tree.row_type);
  // Reads collector_instructions without a test when the contract names no source collection, so
  // it may be called only once those are known to be set; the constructor returns before this call
  // when they are missing.
  const std::string& collection =
      !contract.source_collection.empty() ? contract.source_collection : contract.collector_instructions->source_collection;
  const kernel::qType& type = root->GetType();
  const int index = type.get_property_index(collection);
  return index >= 0 ? type.target_of(static_cast<std::size_t>(index)) : nullptr;
}

// The association of a type of that name: its index, -1 for none.
int association_index(const kernel::qType* type, std::string_view name) {
  if (!type || name.empty()) return -1;
  const int index = type->get_property_index(name);
  if (index < 0) return -1;
  // A property that exists but is not an item reference is refused as well, so callers may pass
  // the index straight to target_of.
  const kernel::Property_kind kind = type->property(static_cast<std::size_t>(index)).kind;
  return kind == kernel::Property_kind::item_ref ? index : -1;
}

// The member a group item expression names: "self.Location" and "Location"
// give "Location"; a longer path gives nothing.
std::string_view carried_member(std::string_view expression) {
  // For example "self.Location.Name" loses its prefix, still holds a dot and gives an empty view.
  // The result points into the argument's text and lives no longer than that text.
  constexpr std::string_view self = "self.";
  if (expression.substr(0, self.size()) == self) expression.remove_prefix(self.size());
  if (expression.empty() || expression.find_first_of(". ()") != std::string_view::npos) return {};
  return expression;
}

}  // namespace

// Above zero while an editor's window runs its modal loop. Nested loops add up, and run_modal
// takes its own count back when the window throws too.
int column_editor_modal_count() noexcept { return g_modal_loops; }

long column_editor_idle_count(unsigned message, std::intptr_t lparam) noexcept {
  constexpr unsigned kick_idle = 0x36A;
  if (message != kick_idle || lparam < 0) return 0;
  // On 64-bit Windows long has 32 bits and lparam 64, so a count of 3000000000 is held at
  // 2147483647 instead of wrapping to a negative number.
  return lparam > LONG_MAX ? LONG_MAX : static_cast<long>(lparam);
}

Column_editor::Column_editor(kernel::Presentation_header* presentation, std::string tree_key, Source_kind source_kind,
                             const Presentation_contract& contract, kernel::Presentation_header* owner)
    : m_presentation(presentation), m_tree_key(std::move(tree_key)), m_source_kind(source_kind), m_owner(owner) {
  // Without a preset everything else stays unset too. That is why the methods test m_preset,
  // m_templates, m_instructions and m_settings before they use them.
  if (!contract.preset) return;
  m_preset_key = contract.preset->key;
  m_preset = *contract.preset;
  // a presentation without settings gets them when the editor writes one
  if (contract.settings) {
    m_settings = *contract.settings;
    // Kept only to recognise the table's own settings object: apply_settings writes through this
    // pointer after it has found the same address in the presentation's current content.
    m_live_settings = contract.settings;
  } else {
    m_settings.emplace();
    m_settings->flags = kernel::component_flags::present;
  }
  for (const kernel::Column_definition_record& c : contract.preset->columns)
    m_columns.push_back({c.name, c.is_visible()});
  if (const auto* templates = presentation ? dynamic_cast<const kernel::Column_templates_definition*>(
                                                 presentation->find(kernel::component_kind::column_templates))
                                           : nullptr)
    m_templates = *templates;
  else
    m_templates.emplace();
  // Taken after both branches above, so that store_tree_if_changed compares against what the
  // editor opened with, be it the contract's settings or a fresh set.
  m_initial_settings = m_settings;
  if (!contract.collector_instructions) return;
  m_instructions = *contract.collector_instructions;
  // one level per group level, in grouping order
  const kernel::iTree_definition& d = m_instructions->definition;
  m_row_type = listed_row_type(contract, d);
  // The name outlives a failed type lookup: the definition's own row type first, then the
  // contract's source type, then its row type name. take_row_type_from uses it once a store is at
  // hand.
  m_row_type_name = !d.row_type.empty() ? d.row_type : !contract.source_type.empty() ? contract.source_type : contract.row_type_name;
  kernel::Tree_preview_builder().build_tree_preview(*m_instructions, m_levels);
  // The levels as opened, kept so that edits which cancel out can be recognised before the tree is
  // stored.
  m_opening_levels = m_levels;
}

bool Column_editor::set_list_mode(int mode) {
  if (mode != column_list_mode::columns && mode != column_list_mode::tree_levels) return false;
  if (mode == column_list_mode::tree_levels && !m_instructions) return false;
  // Asking for the mode already shown succeeds without queueing anything, so the lists keep their
  // content and selection.
  if (mode == m_list_mode) return true;
  m_list_mode = mode;
  if (mode == column_list_mode::columns) {
    queue_column_change(nullptr, 0, 0, 0);
    queue_template_change(nullptr, column_templates(), 0);
    queue_property_change(nullptr, listed_column(0), -1, 0);
  } else {
    // Tree mode empties the template and property lists, since no template row or column is chosen
    // there; the column list gets the instructions, which are null in the columns mode.
    queue_template_change(nullptr, nullptr, 0);
    queue_column_change(collector_instructions(), 0, 0, 0);
    queue_property_change(nullptr, nullptr, -1, 0);
  }
  return true;
}

namespace {

// The values follow the order of expression_set_property_names: the position find_name answers is
// cast straight to this type. A name added or moved in that table needs the same change here.
enum class Level_field { set_index, reference, order_by, group_by, filter, direction, summary, to_level, tag };

}  // namespace

// A level index out of range or an unknown property name gives an empty value, not an error. The
// summary flag is answered as 1 or 0, the other numbers as plain ints.
variant Column_editor::expression_set_to_value(std::string_view name, int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_levels.size()) return {};
  const int field = column_editor_names::find_name(column_editor_names::expression_set_property_names, name);
  if (field < 0) return {};
  const Tree_preview_item& level = m_levels[static_cast<std::size_t>(index)];
  switch (static_cast<Level_field>(field)) {
    case Level_field::set_index:
      return variant(static_cast<int>(level.expression_set_index));
    case Level_field::reference:
      return variant(static_cast<int>(level.reference));
    case Level_field::order_by:
      return variant(level.order_by.c_str());
    case Level_field::group_by:
      return variant(level.group_by.c_str());
    case Level_field::filter:
      return variant(level.filter.c_str());
    case Level_field::direction:
      return variant(static_cast<int>(level.order_direction));
    case Level_field::summary:
      return variant((level.flags & Tree_preview_item::show_summary_lines) != 0 ? 1 : 0);
    case Level_field::to_level:
      return variant(static_cast<int>(level.display_to_level));
    case Level_field::tag:
      return variant(static_cast<int>(level.user_tag));
  }
  return {};
}

void Column_editor::value_to_expression_set(std::string_view name, variant value, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_levels.size()) return;
  const int field = column_editor_names::find_name(column_editor_names::expression_set_property_names, name);
  if (field < 0) return;
  Tree_preview_item& level = m_levels[static_cast<std::size_t>(index)];
  // to_long is lenient: a null value, a date or a memory block give 0, a text its leading integer
  const long n = value.to_long();
  const auto text = [&value] { return value.IsEmpty() ? std::string() : std::string(value.to_string().c_str()); };
  switch (static_cast<Level_field>(field)) {
    case Level_field::set_index:
      // The casts in this switch keep only the low bits that fit the field: 16 for the set index,
      // the reference and the target level, 8 for the tag. A tag of 300 is stored as 44.
      level.expression_set_index = static_cast<std::uint16_t>(n);
      break;
    case Level_field::reference:
      level.reference = static_cast<std::uint16_t>(n);
      break;
    case Level_field::order_by:
      level.order_by = text();
      break;
    case Level_field::group_by:
      level.group_by = text();
      break;
    case Level_field::filter:
      level.filter = text();
      break;
    case Level_field::direction:
      level.order_direction = static_cast<std::int32_t>(n);
      break;
    case Level_field::summary:
      level.set_flag(Tree_preview_item::show_summary_lines, n != 0);
      break;
    case Level_field::to_level:
      level.display_to_level = static_cast<std::uint16_t>(n);
      break;
    case Level_field::tag:
      level.user_tag = static_cast<std::uint8_t>(n);
      break;
  }
  // Set even when the new value equals the old one. store_tree_if_changed compares the levels with
  // the opening ones later and clears the flag if nothing differs.
  m_levels_changed = true;
  queue_column_change(collector_instructions(), 1, 0, 0);
  queue_property_change(&level, nullptr, -1, 16);
}

namespace {

// A level's reference (1 + the index of the level it names, 0 none) after
// the adjacent runs of levels [a, b] and [b + 1, d] changed places.
std::uint16_t exchanged_reference(std::uint16_t reference, std::size_t a, std::size_t b, std::size_t d) {
  // With level 1 moved to place 3, a = 1, b = 1 and d = 3: reference 2, which names the moved
  // level, becomes 2 + 2 = 4, and reference 3, which names a level it passed, becomes 3 - 1 = 2.
  // References outside the two runs stay.
  if (reference == 0) return 0;
  const std::size_t named = reference - 1u;
  if (named >= a && named <= b) return static_cast<std::uint16_t>(reference + (d - b));
  if (named > b && named <= d) return static_cast<std::uint16_t>(reference - (b - a + 1));
  return reference;
}

// References past a level inserted at `at` follow the levels they name.
void shift_references_for_insert(std::vector<Tree_preview_item>& levels, std::size_t at) {
  // Inserting at 1 leaves reference 1 alone, as it names level 0, and turns reference 2 into 3.
  // The new level itself is not in the vector yet, so its own reference is the caller's business.
  for (Tree_preview_item& l : levels)
    if (l.reference != 0 && l.reference - 1u >= at) ++l.reference;
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

}  // namespace

// Reads the edited tree table back. Row 0 holds the captions, so level i stands in row i + 1; cell
// 1 holds the grouping and reference, cell 2 the expression set, and column k's source expression
// is in cell 3 + k. Rows beyond the known levels are ignored, and missing rows leave their levels
// as they are.
bool Column_editor::store_tree_rows(const kernel::iTable_spreadsheet& table) {
  if (m_list_mode != column_list_mode::tree_levels) return false;
  const auto text_at = [&table](int row, int column) {
    const variant* v = table.cell(row, column);
    return v && !v->IsEmpty() ? std::string(v->to_string().c_str()) : std::string();
  };
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(0, table.row_count() - 1)), m_levels.size());
  bool levels_changed = false;
  for (std::size_t i = 0; i < n; ++i) {
    const int row = static_cast<int>(i) + 1;
    Tree_preview_item& level = m_levels[i];
    Tree_preview_item read = level;
    const std::string definition = text_at(row, 1);
    // "self.City --> 2" gives the grouping "self.City" and reference 2. atoi skips the blank after
    // the arrow and gives 0, meaning no reference, when no number follows.
    if (const auto arrow = definition.find("-->"); !definition.empty() && arrow != std::string::npos) {
      read.group_by = trimmed(std::string_view(definition).substr(0, arrow));
      read.reference = static_cast<std::uint16_t>(std::atoi(definition.c_str() + arrow + 3));
    } else {
      read.group_by = trimmed(definition);
      read.reference = 0;
    }
    if (const variant* v = table.cell(row, 2)) read.expression_set_index = static_cast<std::uint16_t>(v->to_long());
    // Comparing a changed copy with the level keeps m_levels_changed clear when the user leaves a
    // row as it was, so the tree is not stored for nothing.
    if (!(read == level)) {
      level = std::move(read);
      levels_changed = true;
    }
    for (std::size_t k = 0; k < m_columns.size(); ++k) {
      const int cell = 3 + static_cast<int>(k);
      kernel::Column_definition_record* c = preset_column(k);
      if (!c || !table.cell(row, cell)) continue;
      const std::string source = text_at(row, cell);
      const std::string* now = c->get_expression_def(static_cast<int>(i), kernel::column_expr::source);
      // An expression the column lacks compares as empty text, so an empty cell creates no entry,
      // while emptying the cell of an existing expression stores an empty one.
      if ((now ? *now : std::string()) == source) continue;
      if (!now && source.empty()) continue;
      c->expressions[{static_cast<int>(i), kernel::column_expr::source}] = source;
      m_properties_changed = true;
    }
  }
  if (levels_changed) m_levels_changed = true;
  queue_column_change(collector_instructions(), 1, 0, 0);
  return true;
}

// The new level goes behind the chosen one, or to the end when `at` lies past the last level. It
// keeps the chosen level's expression set and flags but none of its grouping, order or filter
// texts.
bool Column_editor::add_tree_level(std::size_t at) {
  if (!m_instructions) return false;
  // a copy of the level there: its rows show as that level's do
  Tree_preview_item level;
  if (at < m_levels.size()) {
    level = m_levels[at];
    level.group_by.clear();
    level.group_item.clear();
    level.order_by.clear();
    level.filter.clear();
  } else if (!m_levels.empty()) {
    level.expression_set_index = m_levels.back().expression_set_index;
  }
  // Marks the level as one the opening tree did not have; add_expressions_for_type passes over
  // such levels when it looks for a set to share.
  level.origin = -1;
  // References count from 1, so the old size names the level that was last before the insert; in
  // an empty tree it comes out as 0, which names none.
  level.reference = static_cast<std::uint16_t>(m_levels.size());
  const std::size_t to = at < m_levels.size() ? at + 1 : m_levels.size();
  shift_references_for_insert(m_levels, to);
  // The new level is not in m_levels yet, so the shift above missed it. With three levels and at =
  // 0, to is 1 and the reference 3 becomes 4, the old last level's new place; with at = 2, to is 3
  // and it stays 3.
  if (level.reference != 0 && level.reference - 1u >= to) ++level.reference;
  m_levels.insert(m_levels.begin() + static_cast<std::ptrdiff_t>(to), std::move(level));
  m_levels_changed = true;
  queue_column_change(collector_instructions(), 1, 0, static_cast<int>(to) - static_cast<int>(at));
  return true;
}

bool Column_editor::delete_tree_level(std::size_t at) {
  if (at >= m_levels.size()) return false;
  m_levels.erase(m_levels.begin() + static_cast<std::ptrdiff_t>(at));
  // a reference to the removed level names none; later ones follow their levels
  for (Tree_preview_item& l : m_levels) {
    if (l.reference == 0) continue;
    if (l.reference - 1u == at)
      l.reference = 0;
    else if (l.reference - 1u > at)
      --l.reference;
  }
  m_levels_changed = true;
  // The chosen row moves up only when the last of several levels went: of three levels, removing
  // level 2 leaves two and sends -1, while removing level 0 or 1 lets the next level take over the
  // row.
  queue_column_change(collector_instructions(), 1, 0, at > 0 && at == m_levels.size() ? -1 : 0);
  // The property list may still be showing the removed level, so it is told to show nothing.
  queue_property_change(nullptr, nullptr, -1, 0);
  return true;
}

bool Column_editor::move_tree_level(std::size_t at, int by) {
  if (at >= m_levels.size()) return false;
  const auto last = static_cast<long long>(m_levels.size()) - 1;
  // The sum is made in a signed wide type so that a step above the top clamps to 0 and does not
  // wrap: level 1 moved by -5 lands on 0. A move that the clamp turns into no move answers false
  // and queues nothing.
  const auto to = static_cast<std::size_t>(std::clamp(static_cast<long long>(at) + by, 0LL, last));
  if (to == at) return false;
  Tree_preview_item moved = std::move(m_levels[at]);
  m_levels.erase(m_levels.begin() + static_cast<std::ptrdiff_t>(at));
  m_levels.insert(m_levels.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  // the level and the ones it passed changed places: references follow them
  const std::size_t a = std::min(at, to), d = std::max(at, to), b = to < at ? at - 1 : at;
  // a to b is the run that stood first before the move and b + 1 to d the one behind it. Moving
  // level 3 to place 1 gives a = 1, b = 2, d = 3: reference 2 becomes 3, and reference 4, the
  // moved level, becomes 2.
  for (Tree_preview_item& l : m_levels) l.reference = exchanged_reference(l.reference, a, b, d);
  m_levels_changed = true;
  queue_column_change(collector_instructions(), 1, 0, static_cast<int>(to) - static_cast<int>(at));
  return true;
}

void Column_editor::take_row_type_from(const kernel::qStore& store) {
  // A type found earlier is kept. This only fills the gap left when the constructor had no root
  // item to look the type up through.
  if (!m_row_type && !m_row_type_name.empty()) m_row_type = store.GetEntityType(m_row_type_name);
}

const kernel::qType* Column_editor::level_type(int level) const {
  if (level < 0 || static_cast<std::size_t>(level) >= m_levels.size()) return nullptr;
  // association_index answers -1 for a null row type, so the next line reads m_row_type only when
  // it is set.
  const int index = association_index(m_row_type, carried_member(m_levels[static_cast<std::size_t>(level)].group_item));
  return index >= 0 ? m_row_type->target_of(static_cast<std::size_t>(index)) : nullptr;
}

// Puts "self." and the attribute into one cell of the tree table. Row 0 is the caption row and
// cells 0 to 2 belong to the level, so row 2, cell 4 means level 1 and the second column. Anything
// outside that grid changes nothing and answers false.
bool Column_editor::write_attribute_expression(int cell_column, int row, std::string_view attribute) {
  if (m_list_mode != column_list_mode::tree_levels || attribute.empty()) return false;
  const int level = row - 1;
  if (level < 0 || static_cast<std::size_t>(level) >= m_levels.size() || cell_column < 3) return false;
  const std::size_t column = static_cast<std::size_t>(cell_column - 3);
  kernel::Column_definition_record* c = preset_column(column);
  if (!c) return false;
  c->expressions[{level, kernel::column_expr::source}] = "self." + std::string(attribute);
  m_properties_changed = true;
  queue_column_change(collector_instructions(), column_fill_keep, 0, 0);
  queue_property_change(nullptr, c, level, property_restore_selection);
  return true;
}

namespace {

// A level grouping by an association: by the associated item's name when its
// type has one, else by the item itself; its group rows carry the item.
void group_by_association(Tree_preview_item& level, std::string_view association, const kernel::qType* target) {
  // "Location" gives the item "self.Location", and the grouping "self.Location.Name" when the
  // target type has a Name. The item has to stay a single member, because carried_member rejects
  // longer paths and level_type would then find no type. The level's other fields are left alone.
  const std::string member = "self." + std::string(association);
  level.group_by = target && target->get_property_index("Name") >= 0 ? member + ".Name" : member;
  level.group_item = member;
}

}  // namespace

bool Column_editor::add_association_level(int row, std::string_view association) {
  if (m_list_mode != column_list_mode::tree_levels || !m_instructions) return false;
  const int index = association_index(m_row_type, association);
  if (index < 0) return false;
  // after the chosen level; the caption row (or none) adds the last one
  const int level = row - 1;
  const std::size_t at =
      level >= 0 && static_cast<std::size_t>(level) < m_levels.size() ? static_cast<std::size_t>(level) + 1 : m_levels.size();
  Tree_preview_item added;
  const kernel::qType* target = m_row_type->target_of(static_cast<std::size_t>(index));
  group_by_association(added, association, target);
  added.expression_set_index = static_cast<std::uint16_t>(add_expressions_for_type(target));
  // Has to run before the insert, while the indices still are those the references were written
  // for.
  shift_references_for_insert(m_levels, at);
  m_levels.insert(m_levels.begin() + static_cast<std::ptrdiff_t>(at), std::move(added));
  m_levels_changed = true;
  // The new level's list row is at + 1, and the shift leads there from the chosen row: row 2 of a
  // five-level tree gives at = 2 and a shift of 1, the caption row 0 gives at = 5 and a shift of
  // 6.
  queue_column_change(collector_instructions(), column_fill_keep, 0, static_cast<int>(at) + 1 - row);
  return true;
}

int Column_editor::add_expressions_for_type(const kernel::qType* type) const {
  // Sets are numbered by the instructions the levels were built from, not by the edited levels:
  // with two grouping levels there, sets 0 and 1 belong to the levels, 2 to the item rows, and 3
  // is the answer for a type nothing matches.
  const int item_rows = m_instructions ? static_cast<int>(m_instructions->definition.group_by.size()) : 0;
  if (type) {
    // the set of the first level of the opening tree whose rows carry such items
    for (std::size_t i = 0; i < m_levels.size(); ++i)
      if (m_levels[i].origin >= 0 && level_type(static_cast<int>(i)) == type) return m_levels[i].expression_set_index;
    // the columns' item-row expressions are written for the row type
    if (type == m_row_type) return item_rows;
  }
  return item_rows + 1;  // a set no column has: nothing shows yet
}

// Regroups an existing level. Its expression set stays, unlike in add_association_level, which
// picks one for the new level.
bool Column_editor::set_level_association(int row, std::string_view association) {
  if (m_list_mode != column_list_mode::tree_levels) return false;
  const int level = row - 1;
  const int index = association_index(m_row_type, association);
  if (index < 0 || level < 0 || static_cast<std::size_t>(level) >= m_levels.size()) return false;
  group_by_association(m_levels[static_cast<std::size_t>(level)], association,
                       m_row_type->target_of(static_cast<std::size_t>(index)));
  m_levels_changed = true;
  queue_column_change(collector_instructions(), column_fill_keep, 0, 0);
  queue_property_change(&m_levels[static_cast<std::size_t>(level)], nullptr, level, property_restore_selection);
  return true;
}

std::optional<kernel::Auto_collector_instructions> Column_editor::compiled_instructions() const {
  if (!m_instructions) return std::nullopt;
  kernel::Tree_preview_compiler compiler;
  // The compiler gets the address of m_levels, and m_instructions serves as the base and is not
  // changed. Its group count therefore keeps describing the old sets, which
  // compile_expression_sets depends on.
  compiler.set_preview_items(&m_levels);
  return compiler.compile_tree_preview(*m_instructions);
}

// Stores the compiled tree when the levels differ from the opening ones, or when either of two
// settings expressions does, even if no level was touched. The answer tells whether it was stored,
// and m_levels_changed is left to match, since apply reads it next.
bool Column_editor::store_tree_if_changed() {
  if (!m_instructions || !m_presentation) return false;
  const auto expression = [](const std::optional<kernel::General_spreadsheet_presentation_settings>& s, int n) {
    const std::string* e = s ? s->get_expression_def(n) : nullptr;
    return e ? *e : std::string();
  };
  constexpr int auto_expand_level = 1, options_item_source = 11;
  const bool settings_same = expression(m_settings, auto_expand_level) == expression(m_initial_settings, auto_expand_level) &&
                             expression(m_settings, options_item_source) == expression(m_initial_settings, options_item_source);
  if (settings_same) {
    if (!m_levels_changed) return false;
    if (!kernel::Tree_preview_compiler::compare_tree_definitions(m_opening_levels, m_levels)) {
      // With the flag cleared apply skips compile_expression_sets, so the columns keep their
      // expressions under the old set numbers.
      m_levels_changed = false;  // edited back to what it was
      return false;
    }
  }
  const std::optional<kernel::Auto_collector_instructions> compiled = compiled_instructions();
  if (!compiled) return false;
  kernel::put_auto_collector_instructions(*m_presentation, *compiled);
  // Also set when only the settings led here, so that apply writes the preset together with the
  // tree.
  m_levels_changed = true;
  return true;
}

// Gives the fixed choices for a property's value; a property without such a list gives an empty
// vector. The views point into the name tables and copy no text.
std::vector<std::string_view> Column_editor::value_choices(std::string_view property) {
  namespace n = column_editor_names;
  std::vector<std::string_view> out;
  if (n::names_equal(property, "Gantt summary column")) {
    out.assign(n::coordinate_role_names.begin(), n::coordinate_role_names.end());
  } else if (n::names_equal(property, "Combo force none")) {
    out.assign(n::none_forcing_names.begin(), n::none_forcing_names.end());
  } else if (n::names_equal(property, "Type") || n::names_equal(property, "Cell type")) {
    // The first cell type name is left out of the choices.
    out.assign(n::cell_type_names.begin() + 1, n::cell_type_names.end());
  }
  return out;
}

// The settings flag wins over both numbers. Otherwise a negative column means the level numbered
// `set`, with no choices if there is no such level; a column with a set gets the full list and one
// without a set the reduced list.
std::vector<std::string_view> Column_editor::property_choices(bool settings, int column, int set) const {
  namespace n = column_editor_names;
  std::vector<std::string_view> out;
  if (settings) {
    for (const int i : n::spreadsheet_setting_display_order) out.push_back(n::spreadsheet_setting_names[static_cast<std::size_t>(i)]);
  } else if (column < 0) {
    if (set >= 0 && static_cast<std::size_t>(set) < m_levels.size())
      out.assign(n::expression_set_property_names.begin(), n::expression_set_property_names.end());
  } else if (set >= 0) {
    for (const int i : n::column_property_display_order) out.push_back(n::column_property_names[static_cast<std::size_t>(i)]);
  } else {
    for (const int i : n::reduced_column_properties) out.push_back(n::column_property_names[static_cast<std::size_t>(i)]);
  }
  return out;
}

// Renumbers each column's expression sets to fit the edited levels. The levels name their sources
// by old numbers, so this must run once on a fresh copy such as edited_preset gives; a second run
// would renumber what is already renumbered.
void Column_editor::compile_expression_sets(kernel::Column_preset_definition& preset) const {
  if (!m_instructions) return;
  const int old_items = static_cast<int>(m_instructions->definition.group_by.size());
  const int new_items = static_cast<int>(m_levels.size());
  // where each new set takes its expressions from
  std::vector<int> from;
  for (const Tree_preview_item& level : m_levels) from.push_back(level.expression_set_index);
  // Opened with two levels and edited to three whose sets are 1, 0 and 1, the sources become 1, 0,
  // 1, 2: new sets 0 and 2 both copy old set 1, and new set 3 gets the item rows' old set 2.
  from.push_back(old_items);  // the item rows
  for (kernel::Column_definition_record& c : preset.columns) {
    // Collected in new maps because sets can trade places: written in place, new set 0 would
    // overwrite the old set 0 that new set 1 still has to copy.
    std::map<std::pair<int, int>, std::string> expressions;
    std::map<int, kernel::Cell_type> types;
    for (const auto& [key, text] : c.expressions)
      if (key.first < 0) expressions.emplace(key, text);  // every level's
    for (int set = 0; set <= new_items; ++set) {
      const int source = from[static_cast<std::size_t>(set)];
      // The keys sort by set and then by kind, so INT_MIN finds the first entry of the source set.
      // A source no column has copies nothing, and the new set stays empty.
      for (auto it = c.expressions.lower_bound({source, INT_MIN}); it != c.expressions.end() && it->first.first == source;
           ++it)
        expressions[{set, it->first.second}] = it->second;
      if (const auto t = c.set_cell_types.find(source); t != c.set_cell_types.end()) types[set] = t->second;
    }
    c.expressions = std::move(expressions);
    c.set_cell_types = std::move(types);
  }
  // One set for each level and one for the item rows.
  preset.level_count = new_items + 1;
}

namespace {

void post_to_list(User_assistance_interface* target, std::unique_ptr<Update_content_command> command) {
  if (!target) return;  // no list shows it: nothing would take the batch
  Thread_update_queue& queue = thread_update_queue();
  queue.post(std::make_unique<Update_content_commands>(std::move(command), target));
  // Woken only after the post, so that the batch is already in the queue when the queue is looked
  // at.
  queue.wake();
}

}  // namespace

// The shifts say how far the chosen cell moves along with the change. Columns are rows in the
// columns mode and stand side by side in the tree mode, so moving a column sends its step as a row
// shift in one and as a column shift in the other.
void Column_editor::queue_column_change(const kernel::Auto_collector_instructions* instructions, int flags,
                                        int column_shift, int row_shift) {
  auto command = std::make_unique<Column_knob_command>();
  command->preset = working_preset();
  command->instructions = instructions;
  command->flags = flags;
  command->column_shift = column_shift;
  command->row_shift = row_shift;
  post_to_list(m_column_target, std::move(command));
}

void Column_editor::queue_template_change(const void* source, const kernel::Column_templates_definition* templates,
                                          int flags) {
  auto command = std::make_unique<Template_list_command>();
  command->templates = templates;
  command->source = source;
  command->flags = flags;
  post_to_list(m_template_target, std::move(command));
}

// Callers in this code pass a level or a column, never both, and neither when the property list is
// to be emptied.
void Column_editor::queue_property_change(const Tree_preview_item* level,
                                          const kernel::Column_definition_record* column, int expression_set,
                                          int flags) {
  auto command = std::make_unique<Property_list_command>();
  command->column = column;
  command->expression_set = expression_set;
  command->level = level;
  command->flags = flags;
  post_to_list(m_property_target, std::move(command));
}

void Column_editor::queue_settings_change(int flags) {
  auto command = std::make_unique<Property_list_command>();
  command->settings = working_settings();
  command->flags = flags;
  post_to_list(m_property_target, std::move(command));
}

namespace {

// A caption identifies a column in the preset and in the templates, so whoever adds to either asks
// here first and refuses a second column of the same name.
bool has_caption(const std::vector<kernel::Column_definition_record>& columns, const std::string& caption) {
  return std::any_of(columns.begin(), columns.end(), [&](const kernel::Column_definition_record& c) {
    return column_editor_names::names_equal(c.name, caption);
  });
}

}  // namespace

bool Column_editor::copy_column_to_templates(std::size_t column) {
  const kernel::Column_definition_record* c = listed_column(column);
  if (!c || !m_templates || has_caption(m_templates->columns, c->name)) return false;
  // the sorted view points into the templates: it is refilled with them
  m_templated_columns.clear();
  m_templates->columns.push_back(*c);
  m_templates_changed = true;
  queue_template_change(nullptr, column_templates(), 1);
  return true;
}

bool Column_editor::delete_template(int template_row) {
  constexpr int templates_listed = 3;  // the template list's content with the column templates
  if (m_list_mode != column_list_mode::columns || m_template_content != templates_listed || !m_templates ||
      template_row < 0 || static_cast<std::size_t>(template_row) >= m_templated_columns.size())
    return false;
  const kernel::Column_definition_record* shown = m_templated_columns[static_cast<std::size_t>(template_row)];
  auto& columns = m_templates->columns;
  // The row counts in the sorted view, not in the templates, so it cannot serve as an index there.
  // The record is found by its address instead, which is why the view must still be filled at this
  // point.
  const auto it = std::find_if(columns.begin(), columns.end(),
                               [shown](const kernel::Column_definition_record& c) { return &c == shown; });
  if (it == columns.end()) return false;
  // the sorted view points into the templates: it is refilled with them
  m_templated_columns.clear();
  columns.erase(it);
  m_templates_changed = true;
  queue_template_change(nullptr, column_templates(), 1);
  return true;
}

bool Column_editor::copy_all_columns_to_templates() {
  if (!m_templates) return false;
  bool added = false;
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    const kernel::Column_definition_record* c = listed_column(i);
    // Tested against the growing templates, so of two columns sharing a caption only the first is
    // copied.
    if (!c || has_caption(m_templates->columns, c->name)) continue;
    // The push below may move the records the sorted view points to, so the view is emptied first,
    // and only once something really is added.
    m_templated_columns.clear();
    m_templates->columns.push_back(*c);
    added = true;
  }
  if (!added) return false;
  m_templates_changed = true;
  queue_template_change(nullptr, column_templates(), 1);
  return true;
}

bool Column_editor::add_selected_template(int template_row, int selected) {
  if (!m_preset || template_row < 0 || static_cast<std::size_t>(template_row) >= m_templated_columns.size())
    return false;
  // Takes its own copy, which is then added to the preset; the template stays as it is.
  const kernel::Column_definition_record column = *m_templated_columns[static_cast<std::size_t>(template_row)];
  // the list finds a column by its caption
  if (has_caption(m_preset->columns, column.name)) return false;
  // Behind the selected column, or at the end when none is selected: with four columns, selection
  // 1 gives place 2 and -1 gives place 4. A selection past the end is held at the end.
  const std::size_t at =
      selected < 0 ? m_columns.size() : std::min(static_cast<std::size_t>(selected) + 1, m_columns.size());
  // The record goes to the end of the preset whatever place was chosen. Only the entry list
  // carries the order, and edited_preset puts the records into it later.
  m_preset->columns.push_back(column);
  m_columns.insert(m_columns.begin() + static_cast<std::ptrdiff_t>(at), {column.name, column.is_visible()});
  m_properties_changed = true;
  // the tree levels' list gets a new column of cells: its columns are made anew
  if (m_list_mode == column_list_mode::tree_levels)
    queue_column_change(collector_instructions(), 0, selected < 0 ? 0 : 1, 0);
  else
    queue_column_change(nullptr, 1, 0, selected < 0 ? static_cast<int>(at) : 1);
  return true;
}

bool Column_editor::add_all_templates(int selected) {
  if (!m_preset || !m_templates || m_templates->columns.empty()) return false;
  std::size_t at =
      selected < 0 ? m_columns.size() : std::min(static_cast<std::size_t>(selected) + 1, m_columns.size());
  bool added = false;
  for (const kernel::Column_definition_record& t : m_templates->columns) {
    if (has_caption(m_preset->columns, t.name)) continue;
    // a template's expression sets beyond the preset's count raise it
    for (const auto& [key, text] : t.expressions)
      if (key.first >= m_preset->level_count) m_preset->level_count = key.first + 1;
    m_preset->columns.push_back(t);
    // at moves on with each insert, so the templates keep their own order behind the selection:
    // with column 1 selected, two new ones take places 2 and 3.
    m_columns.insert(m_columns.begin() + static_cast<std::ptrdiff_t>(at++), {t.name, t.is_visible()});
    added = true;
  }
  if (!added) return false;
  m_properties_changed = true;
  queue_column_change(nullptr, 1, 0, 0);
  return true;
}

std::vector<std::string> Column_editor::preset_names() const {
  if (!m_presentation || !m_preset) return {};
  return kernel::saved_column_preset_names(*m_presentation, m_library, m_preset_key);
}

// Replaces the working preset with a named one, and the tree and settings too if some were saved
// under that name; otherwise the current ones stay. Only the working copies change until apply,
// except that a tree saved in another form is refreshed under its name at once.
bool Column_editor::load_preset(const std::string& name) {
  if (!m_presentation || !m_preset) return false;
  std::unique_ptr<kernel::Column_preset_definition> saved =
      kernel::load_named_column_preset(*m_presentation, m_library, m_preset_key, name);
  if (!saved) return false;
  // The loaded copy becomes the working preset, and apply must not hand it to put_column_preset
  // under the saved one's name.
  saved->entry_name.clear();
  m_preset = std::move(*saved);
  // Makes apply store the preset even if the user edits nothing after loading it.
  m_loaded = true;
  m_columns.clear();
  for (const kernel::Column_definition_record& c : m_preset->columns) m_columns.push_back({c.name, c.is_visible()});
  // the tree and the settings saved with it, when they were
  if (m_instructions)
    if (auto named = kernel::load_named_auto_collector_instructions(*m_presentation, m_library,
                                                                     {m_instructions->key}, name)) {
      if (named->format == kernel::auto_code::current_format) {
        // The flags describe the working component, not its saved content, so they are carried
        // over to the loaded one; the settings below are treated the same way.
        named->flags = m_instructions->flags;
        m_instructions = std::move(*named);
      } else {
        // saved in another form: the working tree stays, and is what the name keeps
        kernel::refresh_named_auto_collector_instructions(*m_presentation, *m_instructions, name);
        // The refresh above wrote to the presentation, so run_modal has to put the stored content
        // back if the user cancels.
        m_presets_changed = true;
      }
      // Runs for both forms, since m_levels must match m_instructions again: the set numbers in
      // the levels count by that definition's groups.
      kernel::Tree_preview_builder().build_tree_preview(*m_instructions, m_levels);
      // its levels, the opening ones' numbering gone, are what apply stores
      m_levels_changed = true;
    }
  if (m_settings)
    if (auto named = kernel::load_named_general_settings(*m_presentation, m_library, m_settings->key, name)) {
      named->flags = m_settings->flags;
      m_settings = std::move(*named);
      m_settings_changed = true;
    }
  if (m_list_mode == column_list_mode::tree_levels) {
    queue_template_change(nullptr, nullptr, 0);
    queue_column_change(collector_instructions(), 0, 0, 0);
    queue_property_change(nullptr, nullptr, -1, 0);
  } else {
    queue_column_change(nullptr, 0, 0, 0);
    queue_property_change(nullptr, listed_column(0), -1, 0);
  }
  return true;
}

// Brings order and visibility from the entry list into a copy of the preset, so the working
// records keep their own order and the call can be repeated. m_preset must be set.
kernel::Column_preset_definition Column_editor::edited_preset() const {
  kernel::Column_preset_definition preset = *m_preset;
  std::vector<std::string> order;
  std::vector<std::pair<std::string, bool>> shown;
  for (const Column_editor_entry& c : m_columns) {
    order.push_back(c.name);
    shown.emplace_back(c.name, c.visible);
  }
  kernel::apply_column_order(preset, order);
  kernel::apply_column_visibility(preset, shown);
  return preset;
}

bool Column_editor::save_preset(const std::string& name, std::string& error) {
  if (!m_presentation || !m_preset) {
    error = "There is no preset to save.";
    return false;
  }
  kernel::Column_preset_definition preset = edited_preset();
  const std::optional<kernel::Auto_collector_instructions> tree = compiled_instructions();
  // The saved preset has to carry its expression sets in the numbering of the tree saved with it.
  // Only the copy is renumbered; the working preset still matches the levels' old set numbers.
  if (tree) compile_expression_sets(preset);
  if (!kernel::save_named_preset(*m_presentation, preset, tree ? &*tree : nullptr, m_settings ? &*m_settings : nullptr,
                                 name, error))
    return false;
  // The presentation has been written already, before any apply. This flag makes run_modal restore
  // the snapshot if the user cancels.
  m_presets_changed = true;
  return true;
}

bool Column_editor::delete_preset(const std::string& name) {
  if (!m_presentation || !m_preset) return false;
  // An editor without a tree of its own still removes the tree saved under the name, by the key it
  // was opened with.
  const std::string tree = m_instructions ? m_instructions->key : m_tree_key;
  const std::string settings = m_settings ? m_settings->key : std::string();
  if (!kernel::delete_named_preset(*m_presentation, kernel::Preset_key::from_text(m_preset_key), {tree}, settings, name)) return false;
  m_presets_changed = true;
  return true;
}

// Finds the record behind a list entry by name, the only link between the two, and gives null if
// no record has that name. The pointer goes into the preset's vector and holds until a column is
// added or removed.
kernel::Column_definition_record* Column_editor::preset_column(std::size_t column) {
  if (!m_preset || column >= m_columns.size()) return nullptr;
  for (kernel::Column_definition_record& c : m_preset->columns)
    if (c.name == m_columns[column].name) return &c;
  return nullptr;
}

variant Column_editor::column_property(std::size_t column, std::string_view name, int set, int& value_kind) const {
  value_kind = property_value_kind::plain;
  // The cast only reaches the lookup shared with the writers; the record is read, not changed.
  const kernel::Column_definition_record* c = const_cast<Column_editor*>(this)->preset_column(column);
  if (!c) return {};
  // what the list shows wins over the preset's copy until apply
  if (column_editor_names::names_equal(name, "Visible")) {
    value_kind = property_value_kind::yes_no;
    return variant(m_columns[column].visible);
  }
  return column_definition_to_value(*c, name, set, value_kind);
}

bool Column_editor::set_column_property(std::size_t column, std::string_view name, const variant& value, int set) {
  kernel::Column_definition_record* c = preset_column(column);
  if (!c || !value_to_column_definition(*c, name, value, set)) return false;
  // The record was found by its old name, so the entry must take over a new caption at once;
  // otherwise preset_column would no longer find the record for this entry.
  m_columns[column].name = c->name;  // a new caption
  m_columns[column].visible = c->is_visible();
  m_properties_changed = true;
  queue_column_change(m_list_mode == column_list_mode::tree_levels ? collector_instructions() : nullptr, 1, 0, 0);
  queue_property_change(nullptr, c, set, 16);
  return true;
}

variant Column_editor::setting(std::string_view name, int& value_kind) const {
  value_kind = property_value_kind::plain;
  return m_settings ? column_settings_to_value(*m_settings, name, value_kind) : variant();
}

bool Column_editor::set_setting(std::string_view name, const variant& value) {
  if (!m_settings || !value_to_column_settings(*m_settings, name, value)) return false;
  // The change stays in the working copy; apply writes the settings only when this flag is set.
  m_settings_changed = true;
  return true;
}

bool Column_editor::set_visible(std::size_t column, bool visible) {
  if (column >= m_columns.size() || m_columns[column].visible == visible) return false;
  m_columns[column].visible = visible;
  kernel::Column_definition_record* c = preset_column(column);
  // Both copies are changed so that the property list shows the new state. No changed flag is
  // needed, because apply stores the visibility each time.
  if (c) c->visible = visible;
  queue_column_change(nullptr, 1, 0, 0);
  queue_property_change(nullptr, c, -1, 0);
  return true;
}

bool Column_editor::move(std::size_t column, int by) {
  if (column >= m_columns.size()) return false;
  const auto last = static_cast<long long>(m_columns.size()) - 1;
  // The target is clamped to the list, as for the levels: column 1 moved by -3 goes to 0. Only the
  // entry moves, and apply writes the order each time, so no changed flag is set.
  const auto to = static_cast<std::size_t>(std::clamp(static_cast<long long>(column) + by, 0LL, last));
  if (to == column) return false;
  Column_editor_entry moved = std::move(m_columns[column]);
  m_columns.erase(m_columns.begin() + static_cast<std::ptrdiff_t>(column));
  m_columns.insert(m_columns.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  // the tree levels list the columns side by side: the chosen cell follows its column
  if (m_list_mode == column_list_mode::tree_levels)
    queue_column_change(collector_instructions(), column_fill_keep, static_cast<int>(to) - static_cast<int>(column), 0);
  else
    queue_column_change(nullptr, 1, 0, static_cast<int>(to) - static_cast<int>(column));
  return true;
}

bool Column_editor::new_column(int selected) {
  if (!m_preset) return false;
  const std::size_t at = selected < 0 ? m_columns.size() : std::min(static_cast<std::size_t>(selected) + 1, m_columns.size());
  kernel::Column_definition_record column;
  column.visible = true;
  column.width = 2000;
  column.type = kernel::Cell_type::text;
  column.name = "C" + std::to_string(at);
  m_preset->columns.push_back(column);
  // The entry gets the chosen place and the same name as the record just appended to the preset,
  // which links the two.
  m_columns.insert(m_columns.begin() + static_cast<std::ptrdiff_t>(at), {column.name, true});
  m_properties_changed = true;
  // the tree levels' list gets a new column of cells: its columns are made anew
  if (m_list_mode == column_list_mode::tree_levels)
    queue_column_change(collector_instructions(), 0, selected < 0 ? 0 : 1, 0);
  else
    queue_column_change(nullptr, 1, 0, selected < 0 ? static_cast<int>(at) : 1);
  return true;
}

bool Column_editor::delete_column(std::size_t column) {
  if (!m_preset || column >= m_columns.size()) return false;
  // The record goes before the entry, since it is found through the entry's name. Its distance
  // from the start of the vector gives the index to erase.
  if (const kernel::Column_definition_record* c = preset_column(column))
    m_preset->columns.erase(m_preset->columns.begin() + (c - m_preset->columns.data()));
  m_columns.erase(m_columns.begin() + static_cast<std::ptrdiff_t>(column));
  m_properties_changed = true;
  if (m_list_mode == column_list_mode::tree_levels) {
    // If the last column went, the chosen cell moves one to the left; otherwise the next column
    // has slid into its place and the cell stays.
    queue_column_change(collector_instructions(), 0, column < m_columns.size() ? 0 : -1, 0);
    queue_property_change(nullptr, nullptr, -1, 0);
    return true;
  }
  queue_column_change(nullptr, 1, 0, 0);
  // Shows the column that took the deleted one's place or, if the last one went, the new last:
  // deleting column 2 of three shows column 1.
  queue_property_change(nullptr, listed_column(std::min(column, m_columns.empty() ? 0 : m_columns.size() - 1)), -1, 0);
  return true;
}

// Runs the window and applies the edits if the user accepts. A second call while the window is
// open, or a call without a window, presentation or preset key, answers none and changes nothing.
int Column_editor::run_modal() {
  if (m_running || !m_window || !m_presentation || m_preset_key.empty()) return column_editor_outcome::none;
  m_running = true;
  m_levels_changed = false;
  ++g_modal_loops;
  // presets saved or deleted while it runs are put back unless it applies
  const kernel::Stored_content_snapshot stored(*m_presentation);
  m_presets_changed = false;
  const auto put_back = [&] {
    // Writing the snapshot back is skipped when no preset was saved, deleted or refreshed during
    // the run.
    if (m_presets_changed) stored.restore(*m_presentation);
  };
  bool applied = false;
  try {
    applied = m_window->run(*this);
  } catch (...) {
    --g_modal_loops;
    m_running = false;
    put_back();
    throw;
  }
  --g_modal_loops;
  m_running = false;
  // destroy may run inside the window's loop and clears m_window and the columns. Applying after
  // that would store an empty column list, so it counts as cancelled.
  if (!applied || !m_window) {  // cancelled, or destroyed while it ran
    put_back();
    return column_editor_outcome::none;
  }
  apply();
  return applied_outcome();
}

void Column_editor::destroy() {
  // Without targets post_to_list drops whatever is queued from here on, so no command reaches a
  // list that is going away.
  set_list_targets(nullptr, nullptr, nullptr);
  m_window = nullptr;
  m_columns.clear();
}

void Column_editor::apply_settings() {
  // the version in use takes them in place when it is the table's; the stored content a copy
  kernel::Component_array& current = m_presentation->current_content();
  const int i = kernel::find_present_index(current, m_settings->kind, m_settings->key);
  // The address is compared, not only the key: the current content may hold another object under
  // the same key, and then m_live_settings is not touched and the settings are put as a component.
  if (i < 0 || current[static_cast<std::size_t>(i)].get() != m_live_settings) {
    kernel::put_general_settings(*m_presentation, *m_settings);
    return;
  }
  // The assignment below replaces the whole object, including the flags and the entry name that
  // belong to the version in use, so both are saved first and put back after it.
  const std::uint16_t flags = m_live_settings->flags;
  const std::string entry = m_live_settings->entry_name;
  *m_live_settings = *m_settings;
  m_live_settings->flags = flags;
  m_live_settings->entry_name = entry;
  if (!m_settings->is_transient())
    kernel::put_in_array(*m_presentation, m_presentation->stored_content(), m_settings->clone_component());
}

// Writes the working copies to the presentation. The order counts: storing the tree settles
// m_levels_changed, which decides whether the preset is written and its expression sets are
// renumbered.
void Column_editor::apply() {
  // the tree first: a tree edited back to what it was leaves the sets alone
  store_tree_if_changed();
  // A loaded preset, an edited property or a changed tree each call for a new preset; a change of
  // order or visibility alone does not, as the two components at the end carry it.
  if (m_loaded || m_properties_changed || m_levels_changed) {
    kernel::Column_preset_definition preset = edited_preset();
    if (m_levels_changed) compile_expression_sets(preset);
    kernel::put_column_preset(*m_presentation, preset);
    // the widths as edited, over any the user dragged before
    kernel::Column_width_component widths;
    widths.key = m_preset_key;
    for (const kernel::Column_definition_record& c : preset.columns) widths.set(c.name, c.width);
    kernel::header_put(*m_presentation, widths);
  }
  if (m_settings && m_settings_changed) apply_settings();
  if (m_templates && m_templates_changed) {
    m_templates->flags = kernel::component_flags::present;
    kernel::put_column_templates(*m_presentation, *m_templates);
  }
  // Order and visibility are written on each apply without a flag, which is why moving, showing
  // and hiding columns need not mark anything as changed.
  kernel::Column_order_component order;
  order.key = m_preset_key;
  kernel::Column_visibility_component shown;
  shown.key = m_preset_key;
  for (const Column_editor_entry& c : m_columns) {
    order.names.push_back(c.name);
    shown.columns.emplace_back(c.name, c.visible);
  }
  kernel::header_put(*m_presentation, order);
  kernel::header_put(*m_presentation, shown);
}

std::size_t Column_editor::listed_row_count() const noexcept {
  if (!lists_visible_columns_only()) return m_columns.size();
  return static_cast<std::size_t>(
      std::count_if(m_columns.begin(), m_columns.end(), [](const Column_editor_entry& c) { return c.visible; }));
}

// Turns the number of a visible column into its index among all columns: with the middle one of
// three hidden, 0 gives 0, 1 gives 2 and 2 gives -1. The count goes down only at visible columns,
// because && stops at hidden ones.
int Column_editor::visible_column_index(int n) const noexcept {
  if (n < 0) return -1;
  for (std::size_t i = 0; i < m_columns.size(); ++i)
    if (m_columns[i].visible && n-- == 0) return static_cast<int>(i);
  return -1;
}

const kernel::Column_definition_record* Column_editor::visible_column_at(int n) const {
  const int i = visible_column_index(n);
  return i < 0 ? nullptr : listed_column(static_cast<std::size_t>(i));
}

// Row numbers depend on whether hidden columns are listed, so anything that comes from a list row
// passes through here before it indexes m_columns. A row without a column gives -1.
int Column_editor::listed_row_column(int row) const noexcept {
  if (lists_visible_columns_only()) return visible_column_index(row);
  return row >= 0 && static_cast<std::size_t>(row) < m_columns.size() ? row : -1;
}

// Both indices must be valid, as they are not tested here. `by` is the shift of the chosen row,
// which can be smaller than the distance between a and b when hidden columns lie between them.
void Column_editor::swap_columns(std::size_t a, std::size_t b, int by) {
  std::swap(m_columns[a], m_columns[b]);
  queue_column_change(nullptr, column_list_refresh::keep_and_wide, 0, by);
}

void Simple_column_editor::set_only_visible(bool on) {
  if (m_only_visible == on) return;
  m_only_visible = on;
  queue_column_change(nullptr, column_list_refresh::wide, 0, 0);
}

// While hidden columns are left out, a row changes places with the nearest visible neighbour. With
// A, a hidden B and C, moving row 1 by -1 swaps columns 2 and 0 and gives C, B, A, so the hidden
// column stays put. Only single steps are taken, and none past either end.
bool Simple_column_editor::move_listed(int row, int by) {
  if (!m_only_visible) return Column_editor::move_listed(row, by);
  if (by != -1 && by != 1) return false;
  const int from = visible_column_index(row);
  const int to = visible_column_index(row + by);
  if (from < 0 || to < 0) return false;
  swap_columns(static_cast<std::size_t>(from), static_cast<std::size_t>(to), by);
  return true;
}

// The adding methods count all columns, so a row among the visible ones is translated first. A row
// that is not listed stands for the last visible column; with none visible the answer is -1, which
// those methods take as the end of the list.
int Simple_column_editor::insertion_column(int row) const noexcept {
  const int at = visible_column_index(row);
  if (at >= 0) return at;
  const std::size_t shown = listed_row_count();
  return shown == 0 ? -1 : visible_column_index(static_cast<int>(shown) - 1);
}

bool Simple_column_editor::add_template_after_row(int template_row, int row) {
  return add_selected_template(template_row, m_only_visible ? insertion_column(row) : row);
}

bool Simple_column_editor::add_all_templates_after_row(int row) {
  return add_all_templates(m_only_visible ? insertion_column(row) : row);
}

variant toggled_check_value(const variant& value) {
  // An empty or null cell counts as unchecked, so its first toggle checks it.
  if (value.IsEmpty() || value.IsFlagOn(variant::null_flag)) return variant(1);
  const unsigned code = value.GetTypeCode();
  bool non_zero = false;
  switch (code) {
    case variant::vt_long:
    case variant::vt_bool:
    case variant::vt_long_19:
    case variant::vt_long_21:
      non_zero = value.GetLongPayload() != 0;
      break;
    case variant::vt_number:
    case variant::vt_number_22:
    case variant::vt_span:
    case variant::vt_string:
    case variant::vt_long_ref:
      non_zero = value.to_long() != 0;
      break;
    case variant::vt_item:
      non_zero = value.GetItem() != nullptr;
      break;
    default:
      break;
  }
  // Zero, a null item and types not handled above all become checked, as a plain 1 whatever type
  // the cell had.
  if (!non_zero) return variant(1);
  switch (code) {
    case variant::vt_bool:
      return variant(false);
    case variant::vt_long:
    case variant::vt_long_19:
    case variant::vt_long_21:
      // Unchecking keeps the type code, so a long 5 of any of these codes becomes a 0 of the same
      // code.
      return variant::from_long(0, code);
    case variant::vt_number:
    case variant::vt_number_22:
      return variant(0.0);
    case variant::vt_item:
    case variant::vt_long_ref:
      return variant::item(nullptr);
    case variant::vt_span:
      return variant(date_time_span());
    default:
      // Reached by text with a non-zero number in it, such as "3", which has no unchecked form
      // here; the text "0" was answered with 1 further up.
      variant::_Throw(variant_error::type_mismatch);
  }
}

bool Column_editor::write_listed_column(std::size_t column, const std::string& caption, std::int32_t width,
                                        bool visible, bool show_icon, const std::string* source) {
  // Looked up under the old caption. The record and the entry then take the new caption and
  // visibility together, so the link between them holds.
  kernel::Column_definition_record* c = preset_column(column);
  if (!c) return false;
  c->name = caption;
  c->width = width;
  c->visible = visible;
  c->icon_shown = show_icon;
  // Only expression set 0 is written, and a null source leaves the column's expression as it was.
  if (source) c->expressions[{0, kernel::column_expr::source}] = *source;
  m_columns[column] = {caption, visible};
  m_properties_changed = true;
  queue_column_change(nullptr, column_list_refresh::keep_and_wide, 0, 0);
  return true;
}

// Writes one edited row of a table whose columns are found by name. The type goes first because it
// can be refused, and then nothing else of the row has been changed.
bool Column_editor::store_listed_row(const kernel::iTable_spreadsheet& table, int row) {
  const int column = listed_row_column(row);
  const kernel::Column_definition_record* c = column < 0 ? nullptr : listed_column(static_cast<std::size_t>(column));
  if (!c) return false;
  const auto cell = [&](const char* name) { return table.cell(row, table.find_column(name)); };
  const auto text = [&](const char* name) {
    const variant* v = cell(name);
    return v && !v->IsEmpty() ? std::string(v->to_string().c_str()) : std::string();
  };
  // A missing or empty cell falls back to the column's present value, so a table without a width
  // or an icon column does not reset them to 0.
  const auto number = [&](const char* name, long otherwise) {
    const variant* v = cell(name);
    return v && !v->IsEmpty() ? v->to_long() : otherwise;
  };
  const std::string type = text("col_type");
  int kind = 0;
  const variant now = column_property(static_cast<std::size_t>(column), "Type", -1, kind);
  const std::string type_now = now.IsEmpty() ? std::string() : std::string(now.to_string().c_str());
  if (!type.empty() && type != type_now &&
      !set_column_property(static_cast<std::size_t>(column), "Type", variant(type.c_str())))
    return false;
  const std::string source = text("col_expression");
  // Tells a missing cell from an empty one: the first leaves the expression alone, the second
  // stores an empty text.
  const bool has_source = cell("col_expression") != nullptr;
  return write_listed_column(static_cast<std::size_t>(column), text("col_caption"),
                             static_cast<std::int32_t>(number("col_width", c->width)),
                             number("col_visible", c->is_visible() ? 1 : 0) != 0,
                             number("col_show_icon", c->icon_shown ? 1 : 0) != 0, has_source ? &source : nullptr);
}

bool Simple_column_editor::on_list_row_edited(const kernel::iTable_spreadsheet& table, int row) {
  const int column = listed_row_column(row);
  const kernel::Column_preset_definition* preset = working_preset();
  if (column < 0 || !preset) return false;
  // The cells behind the expressions shift with the preset's set count: with a level_count of 2
  // the width is in cell 3, the type in 4, the visible flag in 5 and the icon flag in 6.
  const int offset = std::max(0, preset->level_count);
  const auto text = [&](int at) {
    const variant* v = table.cell(row, at);
    return v && !v->IsEmpty() ? std::string(v->to_string().c_str()) : std::string();
  };
  const auto number = [&](int at) {
    const variant* v = table.cell(row, at);
    return v ? v->to_long() : 0L;
  };
  // the type cell drops the cell types: a picked one goes into the column, a
  // text naming none puts the row back
  std::string type = text(offset + 2);
  // The list may show a type name with a trailing star, which has to go before the name is looked
  // up.
  if (!type.empty() && type.back() == '*') type.pop_back();
  if (!type.empty()) {
    const int code = kernel::cell_type_from_name(type);
    if (code <= 0) return false;
    const kernel::Column_definition_record* c = listed_column(static_cast<std::size_t>(column));
    // A type is set only if it differs, so editing the caption or width does not also queue a
    // property change. The name was checked above, before anything of the row is written.
    if (c && static_cast<int>(c->type) != code &&
        !set_column_property(static_cast<std::size_t>(column), "Type", variant(type.c_str())))
      return false;
  }
  const std::string source = text(1);
  // The source cell is read in any case but passed on only with m_caption_flag set; otherwise the
  // column keeps its expression.
  return write_listed_column(static_cast<std::size_t>(column), text(0), static_cast<std::int32_t>(number(offset + 1)),
                             number(offset + 3) != 0, number(offset + 4) != 0, m_caption_flag ? &source : nullptr);
}
