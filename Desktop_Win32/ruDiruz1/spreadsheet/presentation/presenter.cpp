/*
 * Keeps a window of rows over the index of a data set, and holds the row entries, the matrix of
 * cell sensors and the data cells of the view in step. A sheet and a contract are bound first;
 * refresh then builds the cell expressions, takes the layout and calls refill, which fills the
 * window from a start row. Changes run inside an Operation_scope whose context collects layout,
 * flags and changed cells, and finish settles positions and the current row before it commits
 * them. While such a context is open, m_context points the data callbacks to it, so they add to
 * the running operation or wait for its end.
 */
#include "spreadsheet/presentation/presenter.h"
#include "platform/kernel/presentation/data_columns_builder.h"
#include "spreadsheet/presentation/presenter_internal.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

using namespace kernel;

// --- update commands ---

void Update_command_queue::post(const Update_command& command) {
  // A queued layout command stands alone: it replaces what waited before it and swallows what is
  // posted after it, so looking at the front is enough. Posting A, B, layout, B leaves just the
  // layout command.
  if (!m_commands.empty() && m_commands.front().code == update_code::layout) return;
  if (command.code == update_code::layout) {
    m_commands.assign(1, command);
    return;
  }
  // An equal command that already waits keeps its place, so posting A, B, A gives A, B.
  if (std::find(m_commands.begin(), m_commands.end(), command) == m_commands.end()) m_commands.push_back(command);
}

// The exchange empties the queue in the same step, so a command posted while the caller works
// through the returned list waits for the next take.
std::vector<Update_command> Update_command_queue::take() { return std::exchange(m_commands, {}); }

// --- the presenter's side of its update contexts ---

namespace cf = context_flag;
using Presenter = Data_set_spreadsheet_presenter_with_sensors;

// --- the data sheet ---

Data_set_spreadsheet::~Data_set_spreadsheet() {
  // Releasing makes the presenter clear its link to this sheet and delete itself. A presenter that
  // owns its sheet has cleared the link in detach before the sheet is destroyed, so it is not
  // deleted twice.
  if (m_presenter) m_presenter->release();
}

// --- life cycle ---

namespace {

// Saved path elements as the path component keeps them: a group level by its
// group value, an item level as "#origin:number"; a group value that begins
// with '#' has it doubled.
std::string path_text(const Saved_path_element& e, const std::string& group_value) {
  // A first value of -1 marks a group level. The element holds just a hash of the group value,
  // which is why the caller passes the text. The group value "#x" becomes "##x", and the item
  // element {3, 12} becomes "#3:12".
  if (e.first == -1) return group_value.starts_with('#') ? "#" + group_value : group_value;
  return "#" + std::to_string(e.first) + ":" + std::to_string(e.second);
}

// The inverse of path_text: "##x" loses one '#' and is hashed as "#x", while "#3:12" gives {3,
// 12}. The doubled sign has to be tested first, since it also begins with a single one.
Saved_path_element path_element(const std::string& text) {
  if (text.starts_with("##")) return {-1, static_cast<std::int32_t>(group_hash_32(text.substr(1)))};
  if (text.starts_with('#')) {
    const auto colon = text.find(':');
    if (colon != std::string::npos) {
      try {
        // stol throws when it finds no digits or a number out of range; such text then falls
        // through to the element below.
        return {static_cast<std::int32_t>(std::stol(text.substr(1, colon - 1))),
                static_cast<std::int32_t>(std::stol(text.substr(colon + 1)))};
      } catch (const std::exception&) {}
    }
    // not an item's: never matches
    return {-1, 0};
  }
  return {-1, static_cast<std::int32_t>(group_hash_32(text))};
}

}  // namespace

// The job runner is given the host, so the host must be declared before it in the class: members
// are initialised in declaration order, whatever the order of this list.
Presenter::Data_set_spreadsheet_presenter_with_sensors()
    : m_rows(std::make_unique<Row_window>()),
      m_host(std::make_unique<Host>(*this)),
      m_jobs(std::make_unique<Row_number_jobs>(*m_host)),
      m_sorting(std::make_unique<Presenter_sorting>(*this)),
      m_printing(std::make_unique<Presenter_printing>(*this)),
      m_search(std::make_unique<Presenter_search>(*this)),
      m_clipboard(std::make_unique<Presenter_clipboard>(*this)),
      m_combo(std::make_unique<Presenter_combo>(*this)) {}

// The presenter makes and owns its sheet here. The delegated constructor has finished before this
// body runs, so the helper objects exist when bind_view is called. The selection may be null, and
// detach tests for that.
Presenter::Data_set_spreadsheet_presenter_with_sensors(iSpreadsheet_view& view, iMatrix_container_kernel& sensors,
                                                       iRow_evaluator& evaluator, iSelection_set* selection)
    : Data_set_spreadsheet_presenter_with_sensors() {
  m_own_sheet = std::make_unique<Data_set_spreadsheet>(view);
  m_evaluator = &evaluator;
  m_selection = selection;
  bind_view(*m_own_sheet, sensors);
  // -1 stands for no current row; 0 would name the first row of the window.
  m_sheet->layout.current_row = -1;
}

int Presenter::visible_rows() const noexcept { return m_rows->size(); }

iUpdate_context_host& Presenter::update_host() noexcept { return *m_host; }

const Row_window_entry& Presenter::row(int n) const { return *m_rows->at(n); }

iRow_presenter* row_presenter_of(Presenter* presenter) noexcept { return presenter; }

// A sheet that already has a presenter keeps it and gets the new contract and evaluator; otherwise
// one is created. The sheet's destructor releases it, so the caller must not delete the result.
// Columns and data set are still to come from set_contract.
Presenter* Presenter::create_plain_presenter(Data_set_spreadsheet& sheet, Contract_ptr contract,
                                             iMatrix_container_kernel& sensors, iRow_evaluator& evaluator) {
  Presenter* p = sheet.presenter();
  if (!p) p = new Presenter();
  p->m_evaluator = &evaluator;
  p->m_contract = std::move(contract);
  p->bind_view(sheet, sensors);
  return p;
}

void Presenter::reset_window(iMatrix_container_kernel& sensors) {
  // The rows go first because detach_rows also takes their records out of the old matrix, which is
  // replaced below.
  detach_rows();
  m_sensor_kernel = &sensors;
  m_matrix = std::make_unique<Sensors_matrix>(sensors, static_cast<iCell_sensor_owner*>(this));
}

void Presenter::bind_view(Data_set_spreadsheet& sheet, iMatrix_container_kernel& sensors) {
  // A presenter that moves to another sheet cuts the old link, or the old sheet's destructor would
  // release it while the new sheet still uses it.
  if (m_sheet && m_sheet != &sheet && m_sheet->presenter() == this) m_sheet->set_presenter(nullptr);
  m_sheet = &sheet;
  reset_window(sensors);
  sheet.set_presenter(this);
  // Without a preset of its own the presenter leaves the sheet's columns as they are.
  if (m_preset) sheet.set_column_preset(m_preset);
}

// There is no reference count: one call ends the object.
void Presenter::release() { destroy(); }

void Presenter::destroy() {
  // a presenter of its own sheet is owned by whoever made it; the sheet's
  // presenter goes with the link
  if (m_sheet && m_sheet->presenter() == this) m_sheet->set_presenter(nullptr);
  // The object must have been created with new, and the caller may not touch it after this call.
  delete this;
}

Presenter::~Data_set_spreadsheet_presenter_with_sensors() {
  // jobs still out come back to nobody
  m_jobs->abandon_all();
  // Runs while the contract, the data set and the matrix still exist: detach_rows reaches the knob
  // through the contract, so the contract is dropped only afterwards.
  detach();
  m_contract = Contract_ptr();
  m_pending_items.clear();
  m_expressions.clear();
  m_collector.reset();
  m_set.reset();
}

// The first half of destruction: the rows, the sheet's links, the data set's rows.
void Presenter::detach() {
  // The rows are removed through a normal operation, which needs both a matrix and a sheet. A knob
  // is reason enough to run it even with an empty window.
  if (m_matrix && m_sheet && (m_rows->size() > 0 || knob())) {
    // Declared before the operation scope and therefore destroyed after it, so the hold object
    // outlives the whole operation.
    Index_hold hold(*this, index());
    Operation_scope context(*this, cf::no_update);
    (void)remove_first_rows(context, false, [] { return true; });
    context.reset_row_extents();
    refresh_all_row_subtrees(context);
  }
  if (m_sheet) {
    // The sheet's cursors point into the index, so they are cleared before the data set drops its
    // rows below.
    m_sheet->clear_selected_index_entry();
    m_sheet->clear_multiselection_origin();
    m_sheet->clear_last_found_entry_by_isearch();
    if (m_sheet->presenter() == this) m_sheet->set_presenter(nullptr);
    // A table spreadsheet keeps its column preset after the presenter has gone.
    if (!m_sheet->is_table_spreadsheet()) m_sheet->set_column_preset(nullptr);
  }
  if (m_set) {
    // The observer leaves before remove_all, so the presenter is not called back about the rows it
    // removes itself.
    m_set->remove_observer(index_observer());
    // Pairs with hold_removed_rows in data_changed; the flag makes sure that one hold is released
    // once.
    if (m_holds_removed_rows) m_set->release_removed_rows();
    m_holds_removed_rows = false;
    m_set->remove_all();  // the rows go with the presenter; the next one collects them again
  }
  if (m_selection) m_selection->forget_container(this);
  detach_rows();
  m_matrix.reset();
  m_preset = nullptr;
}

void Presenter::set_row_number_services(Data_set_worker& worker, Main_thread_queue& main) {
  // Outstanding jobs are abandoned before their runner is replaced. The new runner reports to the
  // same host.
  m_jobs->abandon_all();
  m_jobs = std::make_unique<Row_number_jobs>(*m_host, worker, main);
}

void Presenter::set_contract(Presentation_resolver& resolver) {
  // Needs a bound sheet and matrix. Jobs, rows and the observer of the old data set are let go
  // while the old contract is still in place, since the knob that hears of the removed rows
  // belongs to that contract.
  m_jobs->abandon_all();
  detach_rows();
  if (m_set) {
    m_set->remove_observer(index_observer());
    if (m_holds_removed_rows) m_set->release_removed_rows();
    m_holds_removed_rows = false;
  }
  m_contract = resolver.contract_ptr();
  // The library and the store are kept as pointers after the resolver has gone, so they must live
  // as long as the presenter uses them.
  m_library = &resolver.library();
  m_store = &resolver.store();
  m_preset = resolver.get_columns_preset();
  m_sheet->set_column_preset(m_preset);
  m_settings = resolver.get_settings();
  // Called for its effect on the contract: the data set is read from there a few lines below.
  resolver.get_data_set();
  resolver.resolve_path_component();         // mode 0x101 only
  resolver.get_grid_rows_attributes(false);  // the rows' saved heights, when there are any
  m_auto_code_flag = resolver.auto_code_flag();
  m_set = resolver.contract().data_set;
  // Observing starts once m_set holds the new data set, because data_changed and rows_purged
  // ignore calls from other sets.
  if (m_set) m_set->add_observer(index_observer());
  m_sheet->clear_selected_index_entry();
  m_sheet->clear_multiselection_origin();
  // The new content starts from a default layout, so no scroll position or band of the former one
  // is carried over.
  m_sheet->layout = Presenter_layout{};
  m_sheet->layout.current_row = -1;
  m_contract->presenter = this;
  // the depth stays as it was when the source has no group display options
  m_iteration = resolver.get_group_display_options();
  if (m_iteration) m_iteration_depth = m_iteration->options;
  m_collector = resolver.get_collector();
  // rows may come before the first refresh (a background collection)
  build_sensor_expressions();
}

// The presentation's default columns preset is taken again (put into its
// current content when it came from a base version) and the table rebuilds
// its graphics columns.
void Presenter::set_data_collector(std::shared_ptr<Auto_data_collector> collector) {
  // the previous collector lives until the operation ends
  const std::shared_ptr<Auto_data_collector> previous = std::move(m_collector);
  m_collector = std::move(collector);
  // Without a contract, library, store or evaluator the collector is just stored and the columns
  // stay as they are.
  if (!m_contract || !m_library || !m_store || !m_evaluator) return;
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, *m_evaluator);
  Presentation_header* header = resolver.get_presentation_header();
  m_preset = header ? static_cast<Column_preset_definition*>(
                          find_or_clone(*header, *m_library, component_kind::columns_preset, column_preset_key(0, {})))
                    : nullptr;
  // The presenter, the contract and the sheet get the same pointer, null included when there is no
  // header, so the three agree on the columns. The cell expressions are not built here; refresh
  // does that.
  m_contract->preset = m_preset;
  m_sheet->set_column_preset(m_preset);
  if (iPresenter_table* table = m_sheet->table_interface()) table->refresh_columns();
}

bool Presenter::take_collector_from_current_code() {
  if (!m_contract || !m_library || !m_store || !m_evaluator) return false;
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, *m_evaluator);
  // the code the header holds now, not the one found before
  m_contract->auto_code = nullptr;
  std::shared_ptr<Auto_data_collector> collector = resolver.create_auto_collector();
  // Without a new collector the presenter keeps the present collector and preset.
  if (!collector) return false;
  set_data_collector(std::move(collector));
  return true;
}

void Presenter::detach_rows() {
  // The knob hears of each row before the window is cleared, while the cursors still point at
  // their entries.
  if (Spreadsheet_manipulator_knob* k = knob())
    for (int i = 0; i < m_rows->size(); ++i)
      if (m_rows->at(i)->cursor.points_somewhere()) {
        // A copy, so whatever the knob does with the cursor leaves the window's own entry alone.
        Index_cursor row = m_rows->at(i)->cursor;
        k->on_row_removed(row);
      }
  m_rows->clear();
  // Popping as many records as the matrix counts keeps it as long as the window, a rule that check
  // tests. The cells already in the view stay; m_data_rows still counts them and finish removes
  // the surplus.
  if (m_matrix) m_matrix->pop_back(m_matrix->count());
}

// Gives write access to the sheet's own cursor, so a change made through it reaches the sheet
// without a call to set_selected_index_entry.
Index_cursor& Presenter::selected() const { return const_cast<Index_cursor&>(m_sheet->get_selected_index_entry()); }

long Presenter::current_row() const {
  const Index_cursor& s = m_sheet->get_selected_index_entry();
  // -1 tells refill that there is no current row, and it then clears the selection.
  if (!s.points_somewhere()) return -1;
  // The shared lock keeps writers out of the index while the row's position is worked out.
  Rw_lock_guard hold(nullptr, &s.index()->lock(), Rw_lock_guard::shared);
  return s.row_number();
}

long Presenter::top_row() const {
  // With an empty window the last stored position answers, so the scroll position is not lost
  // between two fills.
  if (m_rows->size() == 0) return m_sheet->layout.first_row_position;
  Index_cursor first;
  if (!get_first_row_entry(first)) return 0;
  Rw_lock_guard hold(nullptr, &first.index()->lock(), Rw_lock_guard::shared);
  return first.row_number();
}

bool Presenter::wants_tree_text_width(int row) const {
  // A row asks for its width until one of its offers has been accepted; a row outside the window
  // never asks.
  return row >= 0 && row < m_rows->size() && !m_rows->at(row)->width_tracked;
}

void Presenter::offer_tree_text_width(int row, int width) {
  // The stored width only grows. With 120 stored, an offer of 100 is turned down and the row may
  // offer again; 150 is stored and marks the row as done.
  if (!wants_tree_text_width(row) || width <= m_sheet->tree_text_width) return;
  m_sheet->tree_text_width = width;
  m_rows->at(row)->width_tracked = true;
}

// --- cells ---

int Presenter::row_height(const Tree_data_item& item) const {
  // The first rule that applies wins: a hidden row has height 0, then comes the height set for all
  // rows, then the row's own, then the saved one, then the default. A height for all rows
  // therefore overrides the heights of single rows.
  if (item.flags2 & tree_flags2::no_height) return 0;
  if (m_settings && m_settings->get_custom_row_height() > 0) return m_settings->get_custom_row_height();
  // Rows store a tenth of their height, so a height10 of 45 gives 450.
  if (item.height10 > 0) return item.height10 * 10;
  // a height the user gave the row when the presentation was shown before
  if (const Grid_rows_attributes* saved = m_contract && m_set ? m_contract->grid_rows_attributes : nullptr;
      saved && !saved->attributes.empty()) {
    const auto it = saved->attributes.find(grid_row_key(*m_set, item));
    // The low 16 bits hold the height in the same tens: 0x0001002D has 45 there and gives 450. A
    // low half of zero means that no height was saved, and the default applies.
    if (it != saved->attributes.end() && (it->second & 0xffff) > 0) return static_cast<int>(it->second & 0xffff) * 10;
  }
  return default_row_height;
}

std::string Presenter::group_cell(const Tree_data_item& item, int column) const {
  // A row that the data set supplies itself takes precedence over the expressions of the column; a
  // missing value there shows as empty text.
  if (const iData_row* row = m_set ? m_set->data_row(item) : nullptr) {
    const Property_value* v = row->get_cell(static_cast<std::size_t>(column));
    return v ? group_text(*v) : std::string();
  }
  const std::string* e = m_preset->columns[column].get_expression_def(item.definition_level, column_expr::source);
  if (!e || !m_set) return {};
  // This expression shows the value of the group itself, while the others are looked up as
  // accumulators.
  if (*e == "=group") {
    const Group_record* g = m_set->group(item);
    return g ? g->value : std::string();
  }
  // A negative number means that the expression names no accumulator of this column, and the cell
  // stays empty.
  if (const int n = column_accumulator_number(m_preset, static_cast<std::size_t>(column), e,
                                              m_set->collector().column_accumulator_base());
      n >= 0) {
    double v = 0;
    const auto k = static_cast<std::size_t>(n);
    if (!m_set->get_accumulated_value(item, k, v)) return {};
    // the earliest start or the latest finish of a group is a date
    if (m_set->accumulator_is_date(k)) return date_text(v);
    std::ostringstream s;
    // Default stream formatting keeps six significant digits: 1234.5678 shows as 1234.57 and 2.50
    // as 2.5.
    s << v;
    return s.str();
  }
  return {};
}

std::string Presenter::cell_text(const Tree_data_item& item, int column) {
  // An entry without an item, such as a summary row, has nothing to evaluate an expression on and
  // is treated like a group.
  if (item.is_group_entry() || !item.item) return group_cell(item, column);
  const std::string* e = m_preset->columns[column].get_expression_def(item.definition_level, column_expr::source);
  if (!e || !m_evaluator) return {};
  return property_cell_text(*m_evaluator, *item.item, *e);
}

// A level outside the table gets a shared empty list instead of an error. A reference to a real
// level lasts until build_sensor_expressions replaces the table.
const Cell_source_expressions& Presenter::expressions_of_level(int level) const noexcept {
  static const Cell_source_expressions none;
  return level >= 0 && level < static_cast<int>(m_expressions.size()) ? m_expressions[static_cast<std::size_t>(level)]
                                                                      : none;
}

void Presenter::build_sensor_expressions() {
  const int n = column_count();
  m_matrix->rebuild_class(n);
  if (n == 0) return;
  // one row per tree level the preset knows, per level of the collector's
  // tree (its group levels, then the item rows) and per level an expression
  // names: rows of every level find the expressions kept for all levels
  int levels = std::max(1, m_preset->level_count);
  if (m_collector) levels = std::max(levels, static_cast<int>(m_collector->definition().group_by.size()) + 1);
  for (const Column_definition_record& c : m_preset->columns)
    for (const auto& [key, text] : c.expressions)
      if (key.second == column_expr::source && key.first >= 0) levels = std::max(levels, key.first + 1);
  // Built aside and moved into place when complete. Each level has one slot per column, and an
  // empty text means that the column has no source expression there.
  std::vector<Cell_source_expressions> fresh(static_cast<std::size_t>(levels), Cell_source_expressions(n));
  for (int c = 0; c < n; ++c) {
    const Column_definition_record& column = m_preset->columns[static_cast<std::size_t>(c)];
    if (column.type == Cell_type::numbering) continue;  // the row's number, at projection
    for (int l = 0; l < levels; ++l)
      if (const std::string* e = column.get_expression_def(l, column_expr::source))
        fresh[static_cast<std::size_t>(l)][static_cast<std::size_t>(c)] = *e;
  }
  m_expressions = std::move(fresh);
}

// Fills one record of the matrix in one of two ways, from the data set or by binding sensors to
// the item. Both leave the values in the matrix, so the entry's texts are read from it in the same
// way afterwards. The view is not written here; project_row does that.
void Presenter::bind_row_sensors(int row, Row_window_entry& entry) {
  const int columns = column_count();
  const Tree_data_item& item = entry.item;
  if (item.is_group_entry() || !item.item) {
    // group and summary rows: their values come from the data set
    m_matrix->reset_row(row);
    for (int c = 0; c < columns; ++c) {
      if (m_preset->columns[static_cast<std::size_t>(c)].type == Cell_type::numbering) continue;
      const std::string v = group_cell(item, c);
      // An empty text is not stored: the row was reset above, so the cell has no value already.
      if (!v.empty()) m_matrix->store_cell(c, row, variant(vq_string(v)));
    }
  } else if (iMatrix_sensors_container* container = m_matrix->get_row_container(row)) {
    Sensors_matrix::bind_row_container(*container, item.item, &expressions_of_level(item.definition_level), false);
  }
  // Gives the list exactly one text per column; project_cell and refresh_group_rows test their
  // column against this size.
  entry.values.assign(static_cast<std::size_t>(columns), {});
  for (int c = 0; c < columns; ++c)
    entry.values[static_cast<std::size_t>(c)] = cell_value_text(m_matrix->get_cell_value(c, row));
}

void Presenter::project_cell(int row, int column, std::int32_t first_row_position) {
  Row_window_entry& entry = *m_rows->at(row);
  // An entry whose sensors have not been bound yet has no texts, so nothing is written for it.
  if (column < 0 || column >= static_cast<int>(entry.values.size())) return;
  // Numbers are counted from one: with the first window row at position 40, window row 2 shows 40
  // + 2 + 1 = 43. The number comes from the position and not from the matrix.
  if (m_preset->columns[column].type == Cell_type::numbering)
    entry.values[column] = std::to_string(static_cast<long>(first_row_position) + row + 1);
  else
    entry.values[column] = cell_value_text(m_matrix->get_cell_value(column, row));
  // The view counts its data cells from one, so column 2 of row 0 goes to cell 3 of row 1.
  m_sheet->view().set_data_cell_value(column + 1, row + 1, entry.values[column]);
}

void Presenter::project_row(int row) {
  // During an operation its own layout holds the newer first position; the sheet's layout still
  // has the one from before.
  const std::int32_t first = m_context ? m_context->layout.first_row_position : m_sheet->layout.first_row_position;
  for (int c = 0; c < column_count(); ++c) project_cell(row, c, first);
  m_rows->at(row)->projected = true;
  // The highest number of rows written to the view so far. finish compares it with the window to
  // remove the rows left over below.
  m_data_rows = std::max(m_data_rows, row + 1);
}

// The group rows of the window read their values again; the cells that
// changed are redrawn.
void Presenter::refresh_group_rows(Presenter_update_context& context) {
  // The range holds a flag in bit 0, then first column, first row, last column and last row.
  // Changes at column 2 of row 1 and at column 0 of row 4 give {1, 0, 1, 2, 4}.
  std::array<std::int32_t, 5> range{};
  for (int r = 0; r < m_rows->size(); ++r) {
    Row_window_entry& e = *m_rows->at(r);
    if (!e.item.is_group_entry()) continue;
    // The window entry holds a copy of the index item, so the copy is renewed before the new
    // values are read with it.
    if (const Tree_data_item* now = e.cursor.item()) e.item = *now;
    // the group bar follows the group's dates
    if (Spreadsheet_manipulator_knob* k = knob(); k && e.cursor.points_somewhere()) {
      Index_cursor row = e.cursor;
      k->on_row_expanded(row, 0);
    }
    for (int c = 0; c < column_count(); ++c) {
      if (m_preset->columns[c].type == Cell_type::numbering) continue;
      const std::string v = group_cell(e.item, c);
      // Text that has not changed is skipped, which keeps the cell out of the range to redraw.
      if (c < static_cast<int>(e.values.size()) && v == e.values[c]) continue;
      // An empty result is stored as an empty value, or the former text would stay in the matrix.
      m_matrix->store_cell(c, r, v.empty() ? variant() : variant(vq_string(v)));
      // A row not yet projected is written as a whole by finish, so only its matrix cell is
      // changed here.
      if (e.projected) project_cell(r, c, context.layout.first_row_position);
      if (!(range[0] & 1)) range = {1, c, r, c, r};
      range = {1, std::min(range[1], c), std::min(range[2], r), std::max(range[3], c), std::max(range[4], r)};
      m_changed_cells.emplace_back(r, c);
    }
  }
  // Without a change the range already in the context is kept.
  if (range[0] & 1) context.layout.changed_cells = range;
}

void Presenter::finish(Presenter_update_context& context) {
  const std::int32_t first_position = get_first_row_position();
  // The sheet's layout still has the position of the last commit. When rows before the window came
  // or went, the visible numbers are all wrong by the same amount, so each row is marked to be
  // written again.
  if (first_position != m_sheet->layout.first_row_position && shows_numbering_column())
    for (int r = 0; r < m_rows->size(); ++r) m_rows->at(r)->projected = false;  // the numbers move
  context.layout.first_row_position = first_position;
  // An empty window gives -1.
  context.last_row = m_rows->size() - 1;
  // the current row: the row of the entry made current, else of the selected entry
  if (m_new_current.points_somewhere()) {
    const int row = window_row_of_entry(m_new_current);
    if (row >= 0) {
      context.set_current_row(row, true);
    } else {
      // the entry stays selected outside the window: the commit only tells the container
      m_sheet->set_selected_index_entry(m_new_current);
      context.new_current_row = -2;
      context.flags &= ~(cf::select_10 | cf::read_cell_state);
      context.flags |= cf::select_4;
      context.selection_marks &= static_cast<std::uint8_t>(~1u);
    }
  } else if (context.new_current_row == -1) {
    const Index_cursor& s = m_sheet->get_selected_index_entry();
    const int row = window_row_of_entry(s);
    context.layout.current_row = row >= 0 ? row : (s.points_somewhere() ? row_outside : -1);
    context.current_row_delta = 0;
  }
  // The request counts for one operation; the next one starts without it.
  m_new_current.release();
  // what the commit evaluates runs without the operation's holds on the index
  for (Rw_lock_guard* hold : m_holds) hold->unlock();
  // rows whose window position changed are written again
  for (int r = 0; r < m_rows->size(); ++r)
    if (!m_rows->at(r)->projected) project_row(r);
  context.commit();
  if (Spreadsheet_manipulator_knob* k = knob()) k->follow_row_marks();
  m_changed_cells.clear();
  // the selected entry as it can be found again in rows collected anew
  m_remembered_current = {};
  // A group is remembered by its path and another row by its item, since cursors do not survive a
  // new collection of the rows.
  if (const Tree_data_item* s = m_sheet->get_selected_index_entry().item()) {
    if (s->is_group_entry()) {
      if (m_set) m_remembered_current.path = m_set->row_path(*s);
    } else {
      m_remembered_current.item = s->item;
    }
  }
  // With 20 rows written and 17 left in the window, 3 rows are removed from view row 18 on,
  // counted from one.
  if (m_rows->size() < m_data_rows) {
    m_sheet->view().remove_data_rows_at(m_rows->size() + 1, m_data_rows - m_rows->size());
    m_data_rows = m_rows->size();
  }
}

bool Presenter::shows_numbering_column() const {
  if (!m_preset) return false;
  // A hidden numbering column does not count, which spares the work of finding row numbers that
  // nobody sees.
  return std::any_of(m_preset->columns.begin(), m_preset->columns.end(), [](const Column_definition_record& c) {
    return c.type == Cell_type::numbering && c.is_visible();
  });
}

// Numbering columns show the first row's number as the count on the worker
// found it (at once when the contract is synchronous).
void Presenter::start_row_numbers(Presenter_update_context& context, int start_result, long known) {
  if (m_rows->size() == 0 || !m_contract) return;
  const int mode =
      row_number_mode(start_result, m_contract->get_mode_flags(), shows_numbering_column(), m_auto_code_flag);
  if (mode == 0) return;
  Index_cursor first;
  if (!get_first_row_entry(first)) return;
  // Mode 1 passes on the position the caller already knows; in the other modes -1 says that none
  // is known.
  m_jobs->start_row_number_verification(m_contract->synchronous, context, m_set, first, mode == 1 ? known : -1);
}

void Presenter::start_first_row_verification() {
  if (m_rows->size() == 0 || !shows_numbering_column() || !m_set) return;
  Index_cursor first;
  if (!get_first_row_entry(first)) return;
  // The worker is used only when the runner takes jobs and the contract is not synchronous.
  // Otherwise the number is verified at once, in an operation of its own.
  if (m_jobs->runs_jobs() && !(m_contract && m_contract->synchronous)) {
    m_jobs->post_row_number_job(m_set, first, -1);
    return;
  }
  Operation_scope context(*this, 0);
  m_jobs->verify_row_number_now(context, m_set, first, -1);
}

// --- refresh ---

void Presenter::refresh(long top_row) {
  m_activity_level = 0;
  // Expressions and layout come before refill, so that the new rows are bound with the current
  // expressions and laid out in the current view.
  build_sensor_expressions();
  if (m_contract && m_preset) {
    take_layout_parameters();
    const Presentation_contract& c = *m_contract.get();
    apply_view_layout(c.view_rect, c.layout_parameters, c.margins, 0);
  }
  refill(top_row, true);
}

// Writes the settings into the words of the contract, where apply_view_layout reads them. Nothing
// changes when the library, store or evaluator is missing.
void Presenter::take_layout_parameters() {
  if (!m_library || !m_store || !m_evaluator) return;
  Presentation_contract& c = *m_contract.get();
  Presentation_resolver resolver(c, *m_library, *m_store, *m_evaluator);
  auto& words = c.layout_parameters;
  words[6] = resolver.get_layout_kind();
  // word 9: the floating right margin in its first byte, the footer as a percentage in its second
  std::int32_t bytes = resolver.get_floating_right_margin() ? 1 : 0;
  const kernel::General_spreadsheet_presentation_settings* s = resolver.get_settings();
  words[10] = s ? s->get_custom_row_height() : 0;
  // A footer height of zero clears the footer word; any other height leaves that word as the
  // contract has it and only says whether it is a percentage. A floating margin together with a
  // percentage footer gives 0x101 in word 9.
  if (resolver.get_footer_graphics_height() == 0)
    words[1] = 0;
  else if (resolver.get_footer_graphics_height_unit() != 0)
    bytes |= 0x100;
  words[9] = bytes;
  c.painter_flags = resolver.get_painter_flags();
}

void Presenter::apply_view_layout(const std::array<std::int32_t, 4>& rect, const std::array<std::int32_t, 11>& words,
                                  const std::array<std::int32_t, 2>& origin, std::uint32_t flags) {
  Operation_scope context(*this, cf::no_load | cf::no_update);
  Presenter_layout& l = context.layout;
  // The rectangle is given by its edges: {10, 20, 810, 620} gives a width of 800 and a height of
  // 600.
  l.view_width = rect[2] - rect[0];
  l.view_height = rect[3] - rect[1];
  l.row_header_band = words[0];
  l.row_footer_band = words[1];
  l.column_header_band = words[2];
  l.column_footer_band = words[3];
  l.layout_word = words[8];
  l.custom_row_height = words[10];
  // A layout kind of 0 means that none was chosen, and 2 is used instead.
  l.layout_kind = static_cast<std::int16_t>(words[6] != 0 ? words[6] : 2);
  l.layout_word_flag = (words[7] & 1) != 0;
  l.floating_right_margin = (words[9] & 0xff) != 0;
  l.footer_is_percentage = (words[9] & 0xff00) != 0;
  // Word 1 serves as the footer band and, when word 9 says so, as the percentage too.
  l.footer_percentage = l.footer_is_percentage ? words[1] : 0;
  l.row_offset = 0;
  l.origin = origin;
  context.reset_row_extents();
  // With this flag the sheet's horizontal position is moved out of the column offset into the
  // scroll position. A position of 120 and an offset of 0 give an offset of -120, while the scroll
  // position and its delta grow by 120.
  if (flags & 0x1000) {
    const std::int32_t b = m_sheet->horizontal_position;
    l.column_offset -= b;
    l.column_scroll_position += b;
    l.column_scroll_delta += b;
    context.compute_visible_extent();
  }
  fit_columns(context);
}

void Presenter::fit_columns(Presenter_update_context& context) {
  if (!m_preset) return;
  Presenter_layout& l = context.layout;
  // Adds up the visible columns from first to last, both included, and cuts the range to the
  // columns that exist. A last column before the first gives 0.
  const auto width_of = [&](int first, int last) {
    int w = 0;
    for (int i = std::max(first, 0); i <= last && i < column_count(); ++i)
      if (m_preset->columns[static_cast<std::size_t>(i)].is_visible()) w += m_preset->columns[i].width;
    return w;
  };
  // With two fixed columns the band covers columns 0 and 1; with none the range ends at -1 and the
  // band is 0.
  l.column_header_band = width_of(0, m_preset->fixed_left - 1);
  context.compute_visible_extent();
  const std::int32_t extent = l.transposed() ? l.view_height : l.view_width;
  if (m_preset->right_margin_first < 0) {
    l.right_margin_width = 0;
    if (l.floating_right_margin)
      l.min_data_width = std::max(extent, 500);
    else
      l.column_footer_band = 0;
  } else {
    const int t = width_of(m_preset->right_margin_first, m_preset->right_margin_last);
    l.right_margin_width = t;
    // A floating margin takes its width from the data, which keeps at least 500: an extent of 1200
    // with a margin of 300 leaves 900, and an extent of 600 gives 500 instead of 300. A fixed
    // margin becomes the column footer band instead.
    if (l.floating_right_margin)
      l.min_data_width = std::max(extent - t, 500);
    else
      l.column_footer_band = t;
  }
  // Computed again because the margin and the footer band have changed since the first call.
  context.compute_visible_extent();
}

// Unlike refresh, a scroll does not look for a start entry and keeps the expressions and the view
// layout.
void Presenter::scroll_to(long top_row) { refill(top_row, false); }

void Presenter::refill(long top_row, bool find_start) {
  Operation_scope context(*this, cf::full_redraw);
  context.rebuilding_rows = true;
  Index_set* idx = index();
  if (!idx || !m_preset) {
    reset_rows(context);
    return;
  }
  Index_set& index = *idx;
  // 1 stands for a start without a current row, 2 for the given or first row, 3 for a start that
  // was looked up. start_row_numbers uses the code to decide how the first row gets its number.
  int start_result = 2;
  long known = -1;
  // A top row past the end moves to the last one: 50 in an index of 30 rows becomes 29. An empty
  // index gives 0.
  long top = std::clamp<long>(top_row, 0, std::max<long>(index.count() - 1, 0));
  long current = current_row();
  const Tree_path_component* saved = m_contract ? m_contract->path_component : nullptr;
  const std::uint32_t mode = m_contract ? m_contract->get_mode_flags() : 1;
  if (mode == contract_option::no_mode) {
    // from the first entry, without a current row
    top = 0;
    start_result = 1;
    current = -1;
    context.flags |= cf::no_current_row;
  } else if (find_start && (mode == contract_option::show_row_text || mode == contract_option::start_from_item)) {
    Index_cursor first;
    bool any = false;
    {
      // The lock covers only this lookup; find_start_entry takes its own locks for the row numbers
      // it reads.
      Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
      any = index.first(first);
    }
    if (any) {
      const Start_entry start = find_start_entry(mode, first);
      start_result = start.code;
      top = start.top;
      current = start.current;
    }
  } else if (find_start && saved && !saved->path.empty() && mode == contract_option::restore_scroll_path) {
    Saved_tree_path path;
    for (const std::string& text : saved->path) path.push_back(path_element(text));
    Index_cursor at;
    bool any = false;
    {
      Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
      any = index.first(at);
    }
    // The cursor is both the place where the search starts and, on success, the entry found.
    if (any && find_entry_by_saved_path(path, at)) {
      Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
      top = at.row_number();
      // The position has just been read from the index, so it is passed on to start_row_numbers as
      // known.
      known = top;
      start_result = 3;
    } else {
      top = 0;  // the path leads nowhere any more: the first entry
    }
  }
  {
    // One shared lock spans the fill and the choice of the current row, so both see the same state
    // of the index.
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
    Index_cursor at;
    if (index.locate(top, at)) {
      fill_rows_from(context, at);
    } else {
      reset_rows(context);
    }
    // A current row past the end moves to the last row: 40 in an index of 30 rows becomes 29. In
    // an empty index it becomes -1, which clears the selection below.
    if (current >= index.count()) current = index.count() - 1;
    Index_cursor entry;
    if (current >= 0 && index.locate(current, entry)) {
      m_sheet->set_selected_index_entry(entry);
      const int row = window_row_of_entry(entry);
      // The entry stays selected when it lies outside the window, and the layout then gets
      // row_outside instead of a row.
      context.set_current_row(row >= 0 ? row : row_outside, false);
    } else if (current < 0) {
      m_sheet->clear_selected_index_entry();
    }
  }
  start_row_numbers(context, start_result, known);
  if (find_start && m_contract) {
    Presentation_contract& c = *m_contract.get();
    // a drop-down host takes the size of the bands and the rows
    if (c.get_host_flags() == contract_option::sizes_to_content) {
      // The view must be fitted first, as the content size is read from the layout it changes.
      context.fit_view_to_rows();
      c.content_size = {context.layout.view_width, context.layout.view_height};
    }
    // The bands get 50 of extra room but at least 400: a header band of 380 gives 430, one of 300
    // gives 400.
    c.pixel_rect = {400, std::max(context.layout.row_header_band + 50, 400), 400,
                    std::max(context.layout.row_footer_band + 50, 400)};
  }
}

// Modes 0x201 and 0x401 from the index's first entry. The row the window
// starts at and the current row; code 3 a found entry, 2 the first entry.
Presenter::Start_entry Presenter::find_start_entry(std::uint32_t mode, const Index_cursor& first) {
  auto row_of = [&](const Index_cursor& at) {
    Rw_lock_guard hold(nullptr, &at.index()->lock(), Rw_lock_guard::shared);
    return at.row_number();
  };
  Presentation_contract& c = *m_contract.get();
  // The code is 3 even when no row matches; the window then starts at row 0, and row_text_found
  // tells the contract which case it was.
  if (mode == contract_option::show_row_text) {
    // the first entry stands for the text row when no row matches
    Index_cursor at = first;
    c.row_text_found = find_entry_matching_text(c.row_text, c.row_text_column, at);
    const long row = c.row_text_found ? row_of(at) : 0;
    return {3, row, row};
  }
  const bool from_selection = contract_flag_test(c.option_flags, contract_option::refresh_from_selection);
  const bool reselect = contract_flag_test(c.option_flags, contract_option::refresh_reselect);
  // the entry of the current row, when there is one
  qItem* selected_item = nullptr;
  if (const Tree_data_item* s = m_sheet->get_selected_index_entry().item()) selected_item = s->item;
  auto entry_of = [&](const qItem* item, Index_cursor& at) {
    // Each search starts from a fresh copy of the first entry, so one that failed does not affect
    // the next.
    at = first;
    return item && find_entry_of_item(*item, at);
  };
  Index_cursor again;
  bool found_again = false;
  if (reselect)
    found_again = entry_of(c.reselect_item.get(), again);
  else if (from_selection && selected_item)
    found_again = entry_of(selected_item, again);
  Index_cursor at;
  long row = -1;
  // The start item decides the top row, and the selected item stands in for it when the contract
  // refreshes from the selection.
  if (entry_of(c.start_item.get(), at))
    row = row_of(at);
  else if (from_selection && selected_item && entry_of(selected_item, at))
    row = row_of(at);
  if (row < 0) return {2, 0, 0};  // the first entry
  // Reselecting changes the current row and not the top: a start item on row 12 and a reselect
  // item on row 20 give top 12 and current 20. If the reselect item is not found, both are 12.
  return {3, row, reselect && found_again ? row_of(again) : row};
}

// The matrix found the row of a changed sensor: its value goes into the data
// cell and the cell is redrawn.
void Presenter::on_cell_sensor_changed(int column, int row) {
  // A change reported for a place outside the window or the columns has no cell to redraw and is
  // dropped.
  if (row < 0 || row >= m_rows->size() || column < 0 || column >= column_count()) return;
  if (m_context) {
    // an operation runs: its commit redraws what it changed
    project_cell(row, column, m_context->layout.first_row_position);
    m_changed_cells.emplace_back(row, column);
    return;
  }
  Operation_scope context(*this, 0);
  project_cell(row, column, context.layout.first_row_position);
  // The range covers the one cell: the flag, then its column and row as both the first and the
  // last corner.
  context.layout.changed_cells = {1, column, row, column, row};
  m_changed_cells.emplace_back(row, column);
}

// The data behind the rows changed: a structure change is applied to the
// window when no operation runs, else when it has committed; accumulated
// values only refresh the group rows.
void Presenter::set_data_container(iIndex_observer* container) {
  if (container == m_data_container) return;
  // The observer is removed before the container is replaced, because index_observer depends on it
  // and would otherwise name an observer that was never added. A null container makes the
  // presenter itself the observer again.
  if (m_set) m_set->remove_observer(index_observer());
  m_data_container = container;
  if (m_set) m_set->add_observer(index_observer());
}

iIndex_observer* Presenter::index_observer() noexcept {
  return m_data_container ? m_data_container : static_cast<iIndex_observer*>(this);
}

void Presenter::on_index_changed(iData_set& set, bool structure) { data_changed(set, structure); }

void Presenter::on_rows_purged(iData_set& set) { rows_purged(set); }

void Presenter::data_changed(iData_set& set, bool structure) {
  // Calls from a data set that is no longer shown are ignored.
  if (&set != m_set.get()) return;
  if (structure) {
    if (m_context) {
      m_index_changed = true;
      // The removed rows are held because the running operation may still have cursors and entries
      // that refer to them. One hold is enough for several changes, so the flag is tested first.
      if (!m_holds_removed_rows) {
        m_set->hold_removed_rows();
        m_holds_removed_rows = true;
      }
      return;
    }
    // This is the overload without parameters, which applies the change to the window, and not the
    // observer's callback that led here.
    on_index_changed();
    return;
  }
  if (m_context) {
    refresh_group_rows(*m_context);
    return;
  }
  Operation_scope context(*this, 0);
  refresh_group_rows(context);
}

// Entries before the rows left: the rows' positions are taken again.
void Presenter::rows_purged(iData_set& set) {
  // A running operation takes the positions again at its own end, so nothing is done here.
  if (&set != m_set.get() || m_context) return;
  {
    // an operation of its own: its commit takes the rows' positions again
    Operation_scope context(*this, 0);
  }
  // Called after the scope above has closed, outside the operation.
  give_back_heights();
}

// Compares the window with the matrix, the layout and the index, and stops at the first rule that
// is broken. It expects to run between operations, since rows may still be unwritten during one.
// The caller may pass null when the reason does not matter.
bool Presenter::check(std::string* why) const {
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  std::string ring_why;
  if (!m_rows->check(&ring_why)) return fail(ring_why);
  if (!m_matrix->check(&ring_why)) return fail("sensors: " + ring_why);
  if (m_matrix->count() != m_rows->size()) return fail("sensor records and rows differ in number");
  const Presenter_layout& l = m_sheet->layout;
  int extent = 0;
  // The entry that should follow the row just checked; leaf and slot together identify an entry.
  Index_cursor expected;
  for (int r = 0; r < m_rows->size(); ++r) {
    const Row_window_entry& e = *m_rows->at(r);
    const std::string at = "row " + std::to_string(r);
    if (!e.cursor.points_somewhere()) return fail(at + " points nowhere");
    if (e.cursor.item()->flags & tree_flags::removed) return fail(at + " shows a removed entry");
    if (e.cursor.item()->item != e.item.item || e.cursor.item()->group != e.item.group)
      return fail(at + " shows another item");
    if (r > 0) {
      // the next shown entry after the row above, nothing left out
      if (!expected.points_somewhere() || expected.leaf() != e.cursor.leaf() || expected.slot() != e.cursor.slot())
        return fail(at + " is not the entry after the row above");
    }
    // Released at the end of the data, so a further row in the window fails the test above.
    if (!next_shown(e.cursor, expected)) expected.release();
    if (!e.projected) return fail(at + " not in the data cells");
    const Sensor_row_record& record = m_matrix->record(r);
    if (column_count() > 0 && (!(record.flags & 1) || !record.container)) return fail(at + " has no sensors");
    extent += e.height;
  }
  if (m_rows->size() > 0) {
    // The stored extent must equal the sum of the row heights: rows of 450, 450 and 600 need 1500.
    if (extent != l.rows_extent)
      return fail("rows extent " + std::to_string(l.rows_extent) + ", rows " + std::to_string(extent));
    Index_cursor first;
    get_first_row_entry(first);
    if (l.first_row_position != first.row_number())
      return fail("first row position " + std::to_string(l.first_row_position) + ", entry at " +
                  std::to_string(first.row_number()));
    // the rows cover the data area unless the data ends first
    Index_cursor after;
    const bool more = next_shown(m_rows->at(m_rows->size() - 1)->cursor, after);
    // Free space below the rows is allowed only at the end of the data, and free space above them
    // only at its start.
    if (more && l.space_after_rows > 0) return fail("free space below the rows, entries after them");
    Index_cursor before;
    if (l.space_before_rows > 0 && prev_shown(m_rows->at(0)->cursor, before))
      return fail("free space above the rows, entries before them");
  }
  const Index_cursor& s = m_sheet->get_selected_index_entry();
  const int current = window_row_of_entry(s);
  // A selected entry outside the window gives a negative row and is not compared.
  if (current >= 0 && l.current_row != current)
    return fail("current row " + std::to_string(l.current_row) + ", selected entry on row " + std::to_string(current));
  return true;
}

// Mode 0x101 only: the path of the first visible row, from the outermost
// group down; a window that starts at the first entry keeps no path.
void Presenter::save_top_row_path(Presentation_resolver& resolver) {
  if (!m_set || !m_contract || m_contract->get_mode_flags() != contract_option::restore_scroll_path) return;
  Index_cursor top, first;
  if (!get_first_row_entry(top)) return;
  if (first_shown(first) && first.leaf() == top.leaf() && first.slot() == top.slot()) {
    resolver.reset_path_component();
    return;
  }
  // Taken before the block below locks the index. The path has hashes for its group levels, so the
  // readable values are collected separately.
  const Saved_tree_path path = top_row_path();
  std::vector<std::string> texts;
  {
    // the group values, read from the same rows as the path
    Index_set& index = m_set->get_active_set();
    Index_cursor at = top;
    std::vector<std::string> values(path.size());
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
    int level = at.item()->level;
    std::size_t n = path.size();
    auto value_of = [&](const Tree_data_item& e) {
      const Group_record* g = m_set->group(e);
      return g ? g->value : std::string();
    };
    // The values are filled from the innermost level outwards while the cursor walks back. From an
    // item on level 2, the nearest earlier entry on level 1 and then the one on level 0 are its
    // groups.
    if (n) values[--n] = value_of(*at.item());
    while (n > 0 && at.step_prev(at)) {
      // Entries on the same or a deeper level are siblings or belong to other branches, so they
      // are passed over, as are removed ones.
      if (at.item()->level >= level || (at.item()->flags & tree_flags::removed)) continue;
      level = at.item()->level;
      values[--n] = value_of(*at.item());
    }
    for (std::size_t i = 0; i < path.size(); ++i) texts.push_back(path_text(path[i], values[i]));
  }
  // top_row locks the index itself, which is why the block with the lock has ended by now.
  resolver.save_scroll_path(static_cast<std::int32_t>(top_row()));
  if (Tree_path_component* component = resolver.contract().path_component) component->path = std::move(texts);
}

// --- the knob ---

Spreadsheet_manipulator_knob* Presenter::knob() const noexcept { return m_contract ? m_contract->knob : nullptr; }

void Presenter::store_row_height(Row_window_entry& entry) {
  // rows store their height in tens of HIMETRIC
  const auto tens = static_cast<std::int16_t>(std::clamp(entry.height / 10, 0, 0x7FFF));
  entry.item.height10 = tens;
  // The height goes into the window's copy and into the index item, so that it is still there when
  // the row leaves the window and returns. The write takes the exclusive lock, as readers hold the
  // shared one.
  if (Tree_data_item* item = entry.cursor.item()) {
    Rw_lock_guard write(nullptr, &entry.cursor.index()->lock(), Rw_lock_guard::exclusive);
    item->height10 = tens;
  }
}

// The ids must be sorted in ascending order, because both the union and the binary search below
// rely on it.
void Presenter::relayout_rows(std::span<const Item_id> items) {
  Spreadsheet_manipulator_knob* k = knob();
  if (!k || items.empty()) return;
  if (m_context) {
    // the operation's end lays them out, with the rows it leaves
    std::vector<Item_id> merged;
    std::set_union(m_relayout_due.begin(), m_relayout_due.end(), items.begin(), items.end(),
                   std::back_inserter(merged));
    // Merging keeps the list sorted and without duplicates: {3, 7} and {5, 7} give {3, 5, 7}.
    m_relayout_due = std::move(merged);
    return;
  }
  if (m_rows->size() == 0) return;
  const auto concerned = [&](const qItem* item) {
    return item && std::binary_search(items.begin(), items.end(), item->GetId());
  };
  Operation_scope context(*this, cf::knob_state);
  // The top of the current row, measured from the top of the window.
  std::int32_t y = 0;
  bool moved = false;
  for (int r = 0; r < m_rows->size(); ++r) {
    Row_window_entry& e = *m_rows->at(r);
    const bool own = !e.item.is_group_entry() && concerned(e.item.item);
    bool folded = false;
    // A collapsed group may draw rows folded into it, so it is laid out again when one of those
    // belongs to a concerned item.
    if (!own && e.item.is_group_entry() && (e.item.flags & tree_flags::collapsed) && m_contract->graphic_rows)
      for (Tree_sub_data_iterator it(*m_contract->graphic_rows, e.item); const Tree_folded_row* f = it.next();)
        if ((folded = concerned(f->row.item))) break;
    if ((own || folded) && e.cursor.points_somewhere() && e.height > 0) {
      // only this row is laid out again: the knob's cache starts anew for it
      k->reset_row_cache();
      Index_cursor row = e.cursor;
      // A row can grow here but not shrink: measured at 700 it goes from 500 to 700, and measured
      // at 400 it stays at 500.
      const int h = std::max(e.height, static_cast<int>(k->measure_rows_height(row, r, y)));
      if (h != e.height) {
        const int delta = h - e.height;
        e.height = h;
        store_row_height(e);
        context.layout.rows_extent += delta;
        // The graphics of the rows below move down by the same amount, so these rows need no new
        // measuring.
        for (int below = r + 1; below < m_rows->size(); ++below)
          if (m_rows->at(below)->cursor.points_somewhere()) {
            Index_cursor b = m_rows->at(below)->cursor;
            k->move_row_graphics(b, below, delta);
          }
        moved = true;
      }
    }
    // Adds the new height, so the rows that follow are measured at their moved position.
    y += e.height;
  }
  if (moved) {
    // The split depends on the extent of the rows, so it is computed once after the last row has
    // been measured.
    context.layout.compute_row_split();
    context.flags |= cf::full_redraw | cf::rows_changed;
  }
}
