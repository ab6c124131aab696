/*
 * Holds the presentation open in a spreadsheet view and joins its contract, data set, presenter,
 * graphic columns, knob and Basic scripts to the holder that shows them. Attaching first detaches
 * what was there, then builds the parts so that each finds what it reads already in place;
 * detaching takes the readers down before what they read. In between, stored presets, orders and
 * flags are reached through short-lived resolvers built over the contract, library and store.
 * Notices from the store server and the data set lead to the presenter, and the holder is asked to
 * repaint. Callbacks that may outlive the table or its presentation check a liveness token and the
 * contract first.
 */
#include "spreadsheet/window/spreadsheet_table.h"

#include "spreadsheet/presentation/presenter.h"

#include "platform/viz_os/utf8_text.h"

#include <algorithm>
#include <cctype>

#include "platform/kernel/binding/user_selection.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "spreadsheet/knobs/gui_script_type.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"
#include "spreadsheet/knobs/knob_factory.h"
#include "spreadsheet/sheet/sheet_print.h"

// Turns a script result into an integer whose nonzero value means set. Numbers lose their
// fraction, so 0.9 becomes 0 and counts as not set. A string gives the integer it begins with: "
// -12abc" is -12, while "abc" and "0.5" are 0. An object counts as 1 when the reference holds one.
std::int64_t script_flag_value(const basic_value& v) noexcept {
  switch (v.kind()) {
    case value_kind::integer:
    case value_kind::boolean:
      return v.raw_int();
    case value_kind::number:
    case value_kind::currency:
    case value_kind::span:
      return static_cast<std::int64_t>(v.raw_double());
    case value_kind::string: {
      const std::string& s = v.raw_string();
      std::size_t i = 0;
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      bool negative = false;
      if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
      std::int64_t n = 0;
      // The bound on n is tested before each digit is added, so n * 10 + 9 still fits 64 bits; the
      // digits of a longer number are left unread instead of overflowing.
      for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && n < (INT64_MAX - 9) / 10; ++i)
        n = n * 10 + (s[i] - '0');
      return negative ? -n : n;
    }
    case value_kind::object:
      return v.object() ? 1 : 0;
    default:
      return 0;
  }
}

// An empty batch neither reaches the holder nor counts as an update.
void Table_data_sheet::apply_update_commands(const std::vector<Update_command>& commands) {
  if (commands.empty()) return;
  ++m_updates;
  m_holder->update_cells(commands);
}

// The sheet grows to reach the cell, and rows may differ in length: writing column 3, row 2 into
// an empty sheet makes an empty first row and a second row of three cells. value() counts from 0,
// so that cell is read back as value(2, 1).
void Table_data_sheet::set_data_cell_value(int column, int row, const std::string& value) {
  // addressed from 1; anything else is no cell
  if (column < 1 || row < 1) return;
  if (static_cast<std::size_t>(row) > m_cells.size()) m_cells.resize(static_cast<std::size_t>(row));
  auto& cells = m_cells[static_cast<std::size_t>(row) - 1];
  if (static_cast<std::size_t>(column) > cells.size()) cells.resize(static_cast<std::size_t>(column));
  cells[static_cast<std::size_t>(column) - 1] = value;
}

// The row counts from 1, and the range is cut at the last stored row: with five rows, removing ten
// from row 4 erases rows 4 and 5. Rows after an erased range move up.
void Table_data_sheet::remove_data_rows_at(int row, int count) {
  if (row < 1 || count <= 0) return;
  const std::size_t from = static_cast<std::size_t>(row) - 1;
  if (from >= m_cells.size()) return;
  const std::size_t to = std::min(m_cells.size(), from + static_cast<std::size_t>(count));
  m_cells.erase(m_cells.begin() + static_cast<std::ptrdiff_t>(from), m_cells.begin() + static_cast<std::ptrdiff_t>(to));
}

// Column and row count from 0 here. The shared empty string lets an absent cell be answered by
// reference too; a reference to a stored cell holds only until the cells are resized or erased.
const std::string& Table_data_sheet::value(int column, int row) const {
  static const std::string none;
  if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= m_cells.size()) return none;
  const auto& cells = m_cells[static_cast<std::size_t>(row)];
  return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : none;
}

Spreadsheet_table::Spreadsheet_table(Spreadsheet_holder& holder) : m_holder(&holder), m_sheet(holder) {}

// The host hears that a running collection is over while the table still exists. The program's
// selection is let go here in the body, because that step compares against the table's own set,
// which the members' destruction then frees.
Spreadsheet_table::~Spreadsheet_table() {
  collection_progress(false);
  detach();
  forget_program_selection();
}

// Passes on changes only, so repeated calls with the same state reach the host once.
void Spreadsheet_table::collection_progress(bool running) {
  if (running == m_progress_shown) return;
  m_progress_shown = running;
  if (m_collection_progress) m_collection_progress(running);
}

// The cursor is released before the program's selection is switched, and neither happens when this
// table's set is already the current one.
void Spreadsheet_table::make_selection_current() noexcept {
  if (kernel::iSelection_set* set = selection_set(); set && kernel::focus_activator.selection != set) {
    kernel::focus_activator.release_cursor();
    kernel::focus_activator.selection = set;
  }
}

// Clears the program's selection only when it is one of this table's two sets; a selection made by
// another table stays. It has to run before either set is replaced or freed, since the global
// pointer would otherwise go on pointing at the old set.
void Spreadsheet_table::forget_program_selection() noexcept {
  kernel::uiFocus_activator& f = kernel::focus_activator;
  if (!f.selection || (f.selection != m_own_selection.get() && f.selection != m_selection)) return;
  f.release_cursor();
  f.selection = nullptr;
}

// The request is stored before the holder is asked, so it is there whether or not an editor
// starts. When the holder starts none, the view is repainted instead.
void Spreadsheet_table::start_text_editor(int column, int row, const std::string& text, int options,
                                          const Editor_start_extra& extra) {
  if (!m_presenter || column < 0 || column >= column_count() || row < 0) return;
  m_editor_request = Table_editor_request{column, row, text, options, extra};
  if (!m_holder->start_cell_editor(column, row, text, options, extra)) m_holder->invalidate_view();
}

// The sensor controller is taken even when the server stays the same, and goes when there is no
// server. Listeners leave the old server before m_server is overwritten, as stop_listening works
// on that member. The binding matrix and the script objects are made from the server in
// attach_presentation only, so a server set later brings change notices at once but those objects
// only at the next attach.
void Spreadsheet_table::set_store_server(kernel::Store_server* server, Viz_sensor_controller* sensors) {
  m_sensor_controller = server ? sensors : nullptr;
  if (server == m_server) return;
  stop_listening();
  m_server = server;
  listen();
}

// The old set is forgotten first, while m_selection still holds it for the comparison.
void Spreadsheet_table::set_selection_set(kernel::iSelection_set* selection) noexcept {
  forget_program_selection();
  m_selection = selection;
  if (m_presenter) m_presenter->set_selection_set(selection_set());
}

void Spreadsheet_table::set_level_prompt(iLevel_prompt* prompt) noexcept {
  m_level_prompt = prompt;
  if (m_presenter) m_presenter->set_level_prompt(prompt);
}

// Does nothing until there are both a server and a presenter, so set_store_server may call it
// before any presentation is attached; attach_presentation then calls it at its end. The added
// listeners are remembered, so stop_listening removes those same ones without asking the contract
// again.
void Spreadsheet_table::listen() {
  if (!m_server || !m_presenter) return;
  m_server->add_change_listener(&m_sensors);
  if (m_contract && m_contract->data_set) {
    m_set_listener = &m_contract->data_set->change_listener();
    m_server->add_change_listener(m_set_listener);
  }
  // after the data set: a deleted row has left the window before its memo goes
  if (m_contract && m_contract->graphic_rows) {
    m_rows_listener = m_contract->graphic_rows.get();
    m_server->add_change_listener(m_rows_listener);
  }
}

void Spreadsheet_table::stop_listening() {
  if (!m_server) return;
  m_server->remove_change_listener(&m_sensors);
  if (m_set_listener) m_server->remove_change_listener(m_set_listener);
  if (m_rows_listener) m_server->remove_change_listener(m_rows_listener);
  m_set_listener = nullptr;
  m_rows_listener = nullptr;
}

// Starts from default settings, so nothing of the previous presentation stays. The settings'
// expressions are read after the resolver's answers and may override them; v is set back to 0
// before each one so that no value carries over. A negative grouping amount becomes 0.
void Spreadsheet_table::read_view_settings(Presentation_resolver& resolver) {
  m_view_settings = Table_view_settings{};
  m_view_settings.painter_flags = resolver.get_painter_flags();
  resolver.get_default_cell_style(m_view_settings.default_style);
  m_view_settings.header_hidden = resolver.is_header_hidden();
  m_view_settings.context_menu_locked = resolver.is_context_menu_locked();
  m_view_settings.summary_lines_bold = resolver.are_summary_lines_bold();
  if (const kernel::General_spreadsheet_presentation_settings* s = resolver.get_settings()) {
    std::int32_t v = 0;
    // "Bold summary lines" also as the settings' expression 108
    if (s->get_expression_long(108, v) && v != 0) m_view_settings.summary_lines_bold = true;
    v = 0;
    if (s->get_expression_long(view_option::summaries_background_mode, v))
      m_view_settings.summaries_background_mode = static_cast<std::uint8_t>(v);
    v = 0;
    if (s->get_expression_long(view_option::gantt_grouping_expressions, v))
      m_view_settings.grouping_amount = std::max(v, 0);
  }
}

// Also used on a table with nothing attached. Listeners go first, so no notice arrives while the
// parts come down, and the contract is kept until drop_knob has cleared the pointers in it. The
// table's own selection set is left alone, so a next presentation of the same store goes on with
// it.
void Spreadsheet_table::detach() {
  stop_listening();
  m_view_settings = Table_view_settings{};
  m_search = {};
  // the rows read the presenter, the presenter the contract's data set and
  // knob; the knob's shapes live in the graphic columns' containers
  m_rows.reset();
  if (m_presenter) m_presenter->release();
  m_presenter = nullptr;
  drop_knob();
  m_graphics.clear();
  // The script was built over the evaluator in m_basic, so it goes first.
  m_script.reset();
  m_basic.reset();
  m_contract = Contract_ptr();
  m_library = nullptr;
  m_store = nullptr;
}

// Works from the live presenter and contract, so it has to be called before detach. Nothing is
// saved unless the contract's mode flags equal the restore option exactly.
void Spreadsheet_table::save_top_row_path() {
  if (!m_presenter || !m_contract || !m_library || !m_store) return;
  if (m_contract->get_mode_flags() != contract_option::restore_scroll_path) return;
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, m_evaluator);
  if (m_presenter->top_row() == 0) {
    // the view starts at the top: nothing to restore
    resolver.resolve_path_component();
    resolver.reset_path_component();
    return;
  }
  m_presenter->save_top_row_path(resolver);
  resolver.store_scroll_path();
}

void Spreadsheet_table::store_column_order() {
  if (!m_contract || !m_library || !m_store) return;
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, m_evaluator);
  resolver.store_column_order();
}

std::string Spreadsheet_table::extension_class() {
  if (!m_contract || !m_library || !m_store) return {};
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, m_evaluator);
  return resolver.get_extension_class();
}

void Spreadsheet_table::store_column_lock() {
  if (!m_contract || !m_library || !m_store) return;
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, m_evaluator);
  resolver.store_column_lock();
}

namespace {

// Deletes every stored named version of a kind and key, the names found in
// the header and in its base repositories' copies.
void delete_named_versions(kernel::Presentation_header& header, const kernel::Presentation_library& library,
                           std::int16_t kind, const std::string& key) {
  // The names are gathered before anything is deleted, because each deletion changes the header
  // that the enumerator is walking.
  std::vector<std::string> names;
  kernel::Saved_preset_enumerator walk(&header, library, kind, key);
  while (walk.next()) names.push_back(walk.current_name());
  for (const std::string& name : names) kernel::delete_named_auto_collector_instructions(header, kind, key, name);
}

// Takes the version of a kind and key in use out of the header (its current
// and stored content).
void remove_version_in_use(kernel::Presentation_header& header, const kernel::Presentation_library& library,
                           std::int16_t kind, const std::string& key) {
  if (kernel::Presentation_component* c = kernel::find_or_clone(header, library, kind, key))
    kernel::remove_auto_collector_instructions(header, *c);
}

}  // namespace

// Deletes the named versions of the collector instructions, general settings and column presets in
// the presentation's own header. With current_too the collector instructions in use go as well and
// the creation script runs again when there is an interpreter. True means that a header was found,
// not that anything was deleted.
bool Spreadsheet_table::remove_all_presets(bool current_too) {
  if (!m_contract || !m_library || !m_store) return false;
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, m_evaluator);
  kernel::Presentation_header* header = resolver.get_presentation_header();
  if (!header) return false;
  namespace ck = kernel::component_kind;
  if (const kernel::Auto_collector_instructions* code = resolver.get_auto_code()) {
    // The key is copied before the deletions, since code points at a component that they may take
    // away.
    const std::string key = code->key;
    delete_named_versions(*header, *m_library, ck::auto_collector, key);
    if (current_too) remove_version_in_use(*header, *m_library, ck::auto_collector, key);
  }
  // A default-made settings object serves only to supply the key under which general settings are
  // stored.
  delete_named_versions(*header, *m_library, ck::general_settings,
                        kernel::General_spreadsheet_presentation_settings{}.key);
  delete_named_versions(*header, *m_library, ck::columns_preset, kernel::column_preset_key(0, {}));
  if (current_too && m_interpreter) {
    // as for a presentation without stored settings
    const Sheet_script_tools tools(m_interpreter);
    const basic_value owner = owner_value(tools);
    const auto object = presentation_object();
    const Presentation_refresh_hold hold(object.get());
    // Root and owner are the same item here, so the owner's value fills both the first and the
    // third argument.
    const basic_value args[] = {owner, basic_value::from_object(object), owner,
                                basic_value::from_string(presentation_identifier_text(m_contract->presentation_name,
                                                                                      m_contract->presentation_id))};
    tools.run(script_tool::presentation_created, args);
  }
  return true;
}

// The counterpart of remove_all_presets for the pattern's header: here the versions in use of all
// three kinds go too, and no script runs.
bool Spreadsheet_table::reset_pattern_presentation() {
  if (!m_contract || !m_library || !m_store) return false;
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, m_evaluator);
  kernel::Presentation_header* pattern = resolver.get_pattern_header();
  if (!pattern) return false;
  namespace ck = kernel::component_kind;
  if (const kernel::Auto_collector_instructions* code = resolver.get_auto_code()) {
    const std::string key = code->key;
    delete_named_versions(*pattern, *m_library, ck::auto_collector, key);
    remove_version_in_use(*pattern, *m_library, ck::auto_collector, key);
  }
  const std::string preset_key = kernel::column_preset_key(0, {});
  delete_named_versions(*pattern, *m_library, ck::columns_preset, preset_key);
  remove_version_in_use(*pattern, *m_library, ck::columns_preset, preset_key);
  const std::string settings_key = kernel::General_spreadsheet_presentation_settings{}.key;
  delete_named_versions(*pattern, *m_library, ck::general_settings, settings_key);
  remove_version_in_use(*pattern, *m_library, ck::general_settings, settings_key);
  return true;
}

// Without a contract, library or store the default target comes back. The tree key is that of the
// collector instructions when there are some, else the resolver's source key; an unresolved source
// is not asked for instructions at all.
Spreadsheet_table::Column_setup_target Spreadsheet_table::column_setup_target() {
  Column_setup_target target;
  if (!m_contract || !m_library || !m_store) return target;
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, m_evaluator);
  target.presentation = resolver.get_presentation_header();
  target.pattern = resolver.get_pattern_header();
  target.source_kind = resolver.get_source_kind();
  target.library = m_library;
  target.store = m_store;
  const kernel::Auto_collector_instructions* code =
      target.source_kind == Source_kind::unresolved ? nullptr : resolver.get_auto_code();
  target.tree_key = code ? code->key : resolver.source_key();
  return target;
}

// Copies the pattern's instructions for one tree into the presentation's own header. Answers
// false, with nothing changed, for an empty key, for a pattern that is itself the own header, and
// when the pattern has none for the key.
bool Spreadsheet_table::copy_pattern_collection_instructions(kernel::Presentation_header& pattern,
                                                             const std::string& tree_key) {
  if (!m_contract || !m_library || !m_store || tree_key.empty()) return false;
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, m_evaluator);
  kernel::Presentation_header* own = resolver.get_presentation_header();
  if (!own || own == &pattern) return false;
  const kernel::Auto_collector_instructions* found =
      kernel::find_pattern_collection_instructions(pattern, *m_library, tree_key);
  if (!found) return false;
  // The pattern's component stays untouched: only the copy loses its entry name, and so is put
  // into the own header without the name of a stored version.
  kernel::Auto_collector_instructions copy(*found);
  copy.entry_name.clear();
  kernel::put_auto_collector_instructions(*own, copy);
  return true;
}

void Spreadsheet_table::drop_tree_path() {
  if (!m_contract || !m_library || !m_store) return;
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, m_evaluator);
  resolver.drop_tree_path();
}

// Keeps a row's height under a key made from its item, not from its position on screen. The height
// is stored in tenths and held within 16 bits: 523 is kept as 52, and anything from 655350 up as
// 65535.
void Spreadsheet_table::remember_row_height(int row) {
  if (!m_presenter || !m_contract || !m_contract->data_set || !m_library || !m_store) return;
  if (row < 0 || row >= m_presenter->visible_rows()) return;
  const std::int32_t height = m_presenter->row(row).height;
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, m_evaluator);
  resolver.set_grid_row_attribute(grid_row_key(*m_contract->data_set, m_presenter->row(row).item),
                                  static_cast<std::uint32_t>(std::clamp(height / 10, 0, 0xffff)));
}

Contract_ptr Spreadsheet_table::derive_contract(std::uint32_t mask) {
  if (!m_contract || !m_library || !m_store) return Contract_ptr();
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, m_evaluator);
  return resolver.derive_contract(mask);
}

// Answers the count of visible rows. That is 0 when the attach fails, but can also be 0 after a
// successful one whose rows are still being collected. Library and store are kept by pointer, so
// both must outlive the attachment.
int Spreadsheet_table::attach_presentation(Contract_ptr contract, kernel::Presentation_library& library,
                                           kernel::qStore& store, long top_row) {
  detach();
  if (!contract) return 0;
  m_contract = contract;
  // the rows live in this table's container: the data set then restores the saved scroll path
  m_contract->data_container = this;
  m_contract->library = &library;
  Presentation_resolver resolver(*m_contract.get(), library, store, m_evaluator);
  // the knob first: a presentation without columns may have them from it
  make_knob(resolver);
  // Without a data set or a column preset the attach is undone. Only the knob and the contract
  // need clearing here, as library, store and presenter are not set until later.
  kernel::iData_set* set = resolver.get_data_set();
  if (!set || !resolver.get_columns_preset()) {
    drop_knob();
    m_contract = Contract_ptr();
    return 0;
  }
  // the graphic columns' group rows ask the contract whether they carry summary bars
  (void)resolver.shows_group_summary_tasks();
  // what the graphic columns hang on the rows, and the columns' containers
  if (m_graphics.build(*m_contract.get(), m_evaluator) > 0) {
    const kernel::Auto_collector_instructions* code = resolver.get_auto_code();
    // Made only when there are graphic columns. The table is its observer, so changed graphic rows
    // come back through on_graphic_rows_changed.
    m_contract->graphic_rows = std::make_shared<kernel::Tree_graphic_rows>(
        store, *set, code ? code->gantt_rows : kernel::Gantt_rows_definition{});
    m_contract->graphic_rows->set_observer(this);
    m_contract->set_graphics_containers(&m_graphics.list());
  }
  // The knob was made before it was known whether the attach would succeed; the item and the host
  // record reach it only now that it has.
  if (m_knob) {
    m_knob->set_presentation_contract(m_contract.get());
    m_knob->set_item(m_contract->root.get());
    m_knob->set_host_record(this);
  }
  m_library = &library;
  m_store = &store;
  // The rows are asked for before the presenter exists. Rows collected at once are there for the
  // refresh below; for later ones the callback in collect_rows refreshes the view.
  collect_rows(resolver, *set);
  // The previous matrix goes only here, after detach has released the presenter that read its
  // cells through it. A new one needs both the server and the sensor controller; otherwise the
  // table's own sensors serve as the cells.
  m_binding.reset();
  if (m_server && m_sensor_controller) m_binding = std::make_unique<Binding_matrix_kernel>(*m_sensor_controller);
  iMatrix_container_kernel& cells = m_binding ? static_cast<iMatrix_container_kernel&>(*m_binding) : m_sensors;
  m_data_sheet.set_table_interface(this);
  m_presenter =
      Data_set_spreadsheet_presenter_with_sensors::create_plain_presenter(m_data_sheet, m_contract, cells, m_evaluator);
  // the data set's notices come through this table
  m_presenter->set_data_container(this);
  m_presenter->set_level_prompt(m_level_prompt);
  // The listener is kept in the table, so one set before this presentation was attached reaches
  // the new presenter too.
  if (m_selection_listener) {
    m_presenter->set_selection_container(m_presenter);
    m_presenter->set_selection_listener(m_selection_listener);
  }
  if (m_worker && m_main) m_presenter->set_row_number_services(*m_worker, *m_main);
  // clicks and keys select rows into the host's set, else into the table's own
  if (!m_selection && (!m_own_selection || m_own_store != &store)) {
    // The program may still point at the own set that is about to be replaced, so it lets go
    // first. With the same store the old set is kept, and what it holds with it.
    forget_program_selection();
    m_own_selection = std::make_unique<kernel::iSelection_set>(store);
    m_own_store = &store;
  }
  m_presenter->set_selection_set(selection_set());
  make_selection_current();  // what the table selects is the program's selection
  if (m_server) {
    // edits through Basic, one transaction each on the server's store thread
    m_basic = std::make_unique<Basic_sensor_evaluator>(store);
    m_script = std::make_unique<Basic_presenter_script>(*m_basic, m_server);
    m_presenter->set_script(m_script.get());
  }
  // The contract points to the table and its sheet before any script runs. The scripts in turn run
  // before the presenter takes the contract and before the view settings are read, so both come
  // after whatever the scripts changed.
  m_contract->table = this;
  m_contract->spreadsheet_item = &m_data_sheet;
  run_attach_tools(resolver);
  evaluate_multi_select();
  if (m_multi_select) {
    // ranges, Ctrl+click and select-all take several rows
    m_data_sheet.options |= sheet_option::multiselection;
    m_data_sheet.selection_flags |= selection_flag::additive_allowed;
  }
  m_presenter->set_contract(resolver);
  apply_gantt_sheet_options(resolver);
  read_view_settings(resolver);
  // a hidden header leaves the rows the whole view
  if (m_view_settings.header_hidden) m_contract->set_view_parameters(0, -1, -1, -1);
  m_rows = std::make_unique<Presenter_sheet_rows>(*m_presenter, m_contract.get());
  // The refresh lays the rows out from the contract's view rectangle, so the rectangle has to be
  // set first.
  take_view_rect();
  m_presenter->refresh(top_row);
  // Comes last: listen needs the presenter, and a notice should find data set, graphic rows and
  // presenter all in place.
  listen();
  return m_presenter->visible_rows();
}

// Without both a worker and a main thread the rows are collected right here. Otherwise the
// resolver decides how, and done refreshes the view afterwards.
void Spreadsheet_table::collect_rows(Presentation_resolver& resolver, kernel::iData_set& set) {
  if (!m_worker || !m_main) {
    collection_progress(false);
    set.collect_data();
    return;
  }
  // The rows come in on the main thread: the view shows them from its top
  // row again (a saved scroll path is found now that there are rows).
  const Presentation_contract* contract = m_contract.get();
  // The token is tested before any member is touched, because the table may be gone by then. The
  // contract is captured as a plain pointer for comparison only: when another presentation has
  // been attached meanwhile, its view is not refreshed by this one's rows.
  auto done = [this, contract, alive = std::weak_ptr<int>(m_alive)] {
    if (alive.expired()) return;
    collection_progress(false);
    if (m_contract.get() != contract || !m_presenter) return;
    take_view_rect();
    m_presenter->refresh(m_presenter->top_row());
    m_holder->invalidate_view();
  };
  const bool background = resolver.collects_in_background();
  // The rows are read under the server's data lock when there is a server; without one no lock is
  // handed over.
  resolver.collect_rows(*m_worker, *m_main, std::move(done), m_server ? &m_server->data_lock() : nullptr);
  // a collection at once has its rows already
  collection_progress(background && set.is_collecting());
}

// A Gantt spreadsheet shows icons only in columns that show them and keeps
// the widest text of its tree column, measured anew for each presentation.
void Spreadsheet_table::apply_gantt_sheet_options(Presentation_resolver& resolver) {
  // The sheet object is kept from one presentation to the next, so the option and the measures are
  // reset before the test for a Gantt spreadsheet.
  m_data_sheet.options &= ~sheet_option::limit_icons;
  m_data_sheet.tracked_column = -1;
  m_data_sheet.tree_text_width = 0;
  if (resolver.get_extension_class() != "KavraGantt") return;
  m_data_sheet.options |= sheet_option::limit_icons;
  if (!m_contract->preset) return;
  const auto& columns = m_contract->preset->columns;
  // The first tree column wins: among text, tree and ltree columns in that order, index 1 is
  // tracked. Without any tree column it stays -1.
  for (std::size_t c = 0; c < columns.size(); ++c)
    if (columns[c].type == Cell_type::tree || columns[c].type == Cell_type::ltree) {
      m_data_sheet.tracked_column = static_cast<std::int32_t>(c);
      break;
    }
}

// Has to run before the column preset is asked for, since the closure set here can supply one.
// When the factory makes no knob, the contract is told so with a null pointer.
void Spreadsheet_table::make_knob(Presentation_resolver& resolver) {
  install_data_set_knobs();
  const Knob_factory factory = installed_knob_factory();
  if (!factory) return;
  m_knob = factory(resolver.get_extension_class(), *m_contract.get());
  m_contract->set_knob(m_knob.get());
  if (!m_knob) return;
  // a presentation without columns asks the knob for them
  Presentation_contract* contract = m_contract.get();
  Spreadsheet_manipulator_knob* knob = m_knob.get();
  // The contract stores this closure, so it holds plain pointers and does not keep its own owner
  // alive; drop_knob clears it before the knob goes. The knob's preset is copied, so the caller
  // gets an object of its own.
  contract->knob_column_preset = [contract, knob]() -> std::unique_ptr<kernel::Column_preset_definition> {
    const kernel::Column_preset_definition* preset =
        knob->create_column_preset(contract->root.get(), vq_string(contract->presentation_name), {}, contract);
    return preset ? std::make_unique<kernel::Column_preset_definition>(*preset) : nullptr;
  };
}

// The contract may be held elsewhere, as by the resolver closure of presentation_info, so its
// pointers to the knob and the containers are cleared before those go. Without a contract only the
// knob is reset.
void Spreadsheet_table::drop_knob() {
  if (m_contract) {
    m_contract->knob_column_preset = nullptr;
    m_contract->set_knob(nullptr);
    m_contract->graphics_containers = nullptr;
    if (m_contract->graphic_rows) m_contract->graphic_rows->set_observer(nullptr);
    // the memos' shapes go before the containers they are drawn in
    m_contract->graphic_rows.reset();
  }
  m_knob.reset();
}

void Spreadsheet_table::invalidate_graphics(const Vu_rect* device) { m_holder->invalidate_drawing(device); }

// Walks the presenter's visible rows until one carries the record with this serial. Answers -1
// when none does, for serial 0, and when the knob is not a Gantt knob; the other methods taking a
// serial rely on that.
int Spreadsheet_table::visible_row_of_graphics(std::int32_t serial) {
  auto* gantt = dynamic_cast<Data_spreadsheet_kavra_gantt_knob*>(m_knob.get());
  if (!gantt || !m_presenter || serial == 0) return -1;
  for (int r = 0; r < m_presenter->visible_rows(); ++r) {
    kernel::Index_cursor cursor = m_presenter->row(r).cursor;
    const Tree_activity_graphics_info* record = gantt->get_row_graphics(cursor);
    if (record && record->serial == serial) return r;
  }
  return -1;
}

std::int32_t Spreadsheet_table::graphics_row_height(std::int32_t serial) {
  const int r = visible_row_of_graphics(serial);
  return r < 0 ? 0 : m_presenter->row(r).height;
}

// Measured from the first visible row: with heights 500, 600 and 700, the third row runs from 1100
// to 1800. When no visible row has the serial, top and bottom are left as they were.
bool Spreadsheet_table::graphics_row_top_bottom(std::int32_t serial, std::int32_t& top, std::int32_t& bottom) {
  const int r = visible_row_of_graphics(serial);
  if (r < 0) return false;
  top = 0;
  for (int i = 0; i < r; ++i) top += m_presenter->row(i).height;
  bottom = top + m_presenter->row(r).height;
  return true;
}

bool Spreadsheet_table::set_graphics_row_height(std::int32_t serial, std::int32_t height) {
  const int r = visible_row_of_graphics(serial);
  if (r < 0) return false;
  m_presenter->set_row_height_at(r, height);
  m_holder->invalidate_view();
  return true;
}

void Spreadsheet_table::on_graphic_rows_changed(std::span<const kernel::Item_id> items) {
  // A notice may come before the presenter is made or after it is released; there are no rows to
  // lay out then.
  if (!m_presenter) return;
  // during a pass of the presenter the rows are laid out when it ends
  const bool busy = m_presenter->busy();
  // Whether a pass was running was noted before this call, and only outside one are the leftovers
  // purged below, so that a running pass does not lose records it is still using.
  m_presenter->relayout_rows(items);
  // what deleted items and dropped links left goes now, outside every pass
  if (!busy && m_contract && m_contract->graphic_rows) m_contract->graphic_rows->purge();
}

kernel::qItem* Spreadsheet_table::get_owner_item() const { return m_holder->owner_item(); }

const Item_actions* Spreadsheet_table::get_item_actions() const { return m_holder->item_actions(); }

// One collection level: the rows' items in the source collection of the root.
const kernel::Containers_stack* Spreadsheet_table::containers_stack() const {
  // The stack is rebuilt in a member at each call, so the answered pointer stays valid but its
  // content changes with the next call. Without a data set the stack is empty, not null.
  m_containers = {};
  if (!m_contract || !m_contract->data_set) return &m_containers;
  kernel::iData_set& set = *m_contract->data_set;
  m_containers.root = set.source_owner();
  const std::string& row_type = set.collector().definition().row_type;
  const kernel::qType* type = m_store && !row_type.empty() ? m_store->resources().find_type(row_type) : nullptr;
  kernel::Container_level level;
  // The rows' level comes after the grouping levels, which count from 0: with two of them, the
  // rows are container 2. A row type that is not found is given as id 0.
  level.container = static_cast<std::uint16_t>(set.group_levels());
  level.specifications.push_back({type ? type->GetId() : 0, type, set.source_collection()});
  m_containers.levels.push_back(std::move(level));
  return &m_containers;
}

// A paste at the selection asks the presenter for it; one at a point goes to
// the row under the point, or past the rows after the current one; a column
// preset ordered by a column takes none.
int Spreadsheet_table::get_paste_destination(std::uint32_t request, kernel::Paste_destination_info& info) {
  // Answers 1 when there is no presenter and 2 when the paste is refused; any other answer is the
  // presenter's.
  if (!m_presenter) return 1;
  if (m_presenter->is_drag_disabled()) return 2;
  if (m_contract && m_contract->preset && m_contract->preset->has_column_manually_ordered()) return 2;
  if (info.request_flags & kernel::paste_request::at_selection)
    return m_presenter->get_selected_paste_destination(request, info);
  if (!(info.request_flags & (kernel::paste_request::at_point | kernel::paste_request::at_point_too))) return 2;
  Sheet_cell_ref cell;
  std::uint32_t flags = 0;
  const std::uint32_t area = m_holder->hit_cell({info.point[0], info.point[1]}, cell, flags);
  if (!is_sheet_cell_area(area) || (flags & sheet_hit_flag::summary)) return 2;
  // Below the last row there is no row to aim at, so the request goes to the current row's
  // destination and is marked as lying in the group.
  if (!(flags & sheet_hit_flag::beyond_last_row))
    return m_presenter->get_row_paste_destination_at(request, cell.row, cell.column, info);
  info.result_flags |= kernel::paste_result::in_group;
  return m_presenter->get_current_paste_destination(request, info);
}

// The presenter is looked up through the contract, and a notice that finds none there is dropped.
void Spreadsheet_table::data_changed(kernel::iData_set& set, bool structure) {
  Data_set_spreadsheet_presenter_with_sensors* presenter = m_contract ? m_contract->presenter : nullptr;
  if (presenter) presenter->data_changed(set, structure);
}

void Spreadsheet_table::on_rows_purged(kernel::iData_set& set) {
  Data_set_spreadsheet_presenter_with_sensors* presenter = m_contract ? m_contract->presenter : nullptr;
  if (presenter) presenter->rows_purged(set);
}

// The extent is stored with the screen ratio taken out, and extent() puts it back. With a ratio of
// 12500, 10000 is stored as 8000 and read as 10000 again. Both divisions drop the remainder, so
// with 15000 it is stored as 6666 and read as 9999. The products are formed in 64 bits because
// they can exceed 32.
void Spreadsheet_table::set_extent(std::int32_t himetric) noexcept {
  const std::int64_t ratio = screen_ratios().x;
  m_extent = static_cast<std::int32_t>(static_cast<std::int64_t>(himetric) * 10000 / ratio);
}

std::int32_t Spreadsheet_table::extent() const noexcept {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(m_extent) * screen_ratios().x / 10000);
}

long Spreadsheet_table::top_row() const noexcept { return m_presenter ? m_presenter->top_row() : 0; }

long Spreadsheet_table::current_row() const noexcept { return m_presenter ? m_presenter->current_row() : -1; }

// Counts the rows of the data set's active set, not just those the view shows.
long Spreadsheet_table::total_rows() const {
  if (!m_contract || !m_contract->data_set) return 0;
  return m_contract->data_set->get_active_set().count();
}

void Spreadsheet_table::scroll_to(long top) {
  if (!m_presenter) return;
  // Kept at 0 or more, since std::clamp needs its upper bound not to lie below the lower one, as
  // it would without rows.
  const long last = std::max<long>(0, total_rows() - 1);
  m_presenter->scroll_to(std::clamp<long>(top, 0, last));
}

void Spreadsheet_table::set_current_row(long row) {
  // Without rows the range would be 0 to -1, which std::clamp does not allow, so an empty table
  // leaves here.
  if (!m_presenter || total_rows() == 0) return;
  m_presenter->set_current_row(std::clamp<long>(row, 0, total_rows() - 1));
}

// Another column, or no search running, starts a new search with empty text and no found row. The
// text is taken over only when it is found: after "ab", a failing "abx" answers false and leaves
// "ab" as the text, while the search goes on running.
bool Spreadsheet_table::type_to_search(const std::string& text, int column) {
  if (!m_presenter) return false;
  if (!m_search.running || m_search.column != column) m_search = {true, {}, column, -1};
  if (!m_presenter->search_text(text, column)) return false;
  m_search.text = text;
  m_search.found = m_presenter->last_found_row();
  m_holder->invalidate_view();
  return true;
}

// True means that the character was used up by the search, even when it changed nothing. Without a
// running search, or with Ctrl held, the character is left to the caller.
bool Spreadsheet_table::search_char(unsigned character, bool control) {
  if (!m_search.running || control) return false;
  // Backspace shortens the text but does not search again, so the found row stays. From "né",
  // whose last letter takes two bytes in UTF-8, the loop removes the continuation byte and the pop
  // after it the first byte, leaving "n".
  if (character == 8) {
    if (!m_search.text.empty()) {
      // a whole character goes: its continuation bytes and its first byte
      while (m_search.text.size() > 1 && (static_cast<unsigned char>(m_search.text.back()) & 0xC0) == 0x80)
        m_search.text.pop_back();
      m_search.text.pop_back();
      m_holder->invalidate_view();
    }
    return true;
  }
  // Control characters, surrogates and values past the end of Unicode are swallowed and not added
  // to the text.
  if (character < 32 || character == 127 || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
    return true;
  // the text searched is UTF-8, as the cells' texts are
  std::string typed = m_search.text;
  viz_os::append_utf8(static_cast<char32_t>(character), typed);
  // The result is not needed: a character that leads to no match is still used up, and the text
  // stays as it was.
  type_to_search(typed, m_search.column);
  return true;
}

// Looks for the next or previous match of the text already typed. When there is none, the found
// row and the text stay and the view is not repainted.
bool Spreadsheet_table::search_again(bool forward) {
  if (!m_search.running || !m_presenter) return false;
  const bool found = forward ? m_presenter->search_next(m_search.text, m_search.column)
                             : m_presenter->search_previous(m_search.text, m_search.column);
  if (!found) return false;
  m_search.found = m_presenter->last_found_row();
  m_holder->invalidate_view();
  return true;
}

void Spreadsheet_table::end_type_to_search() {
  if (!m_search.running) return;
  m_search = {};
  m_holder->invalidate_view();
}

// The presenter lays its view out from the contract's rectangle: the
// holder's view width and the height of its header and data (HIMETRIC), the
// header as the first view parameter.
void Spreadsheet_table::take_view_rect() {
  if (!m_contract) return;
  // A negative header band counts as none. The height covers both parts: a header of 600 over data
  // of 9000 gives a rectangle 9600 high.
  const int header = std::max(0, m_holder->header_band());
  m_contract->set_view_parameters(header, -1, -1, -1);
  m_contract->set_view_rect({0, 0, m_holder->view_width(), m_holder->data_height() + header});
}

void Spreadsheet_table::refresh() {
  if (!m_presenter) return;
  take_view_rect();
  m_presenter->refresh(m_presenter->top_row());
}

std::string Spreadsheet_table::export_text(const Sheet_text_exporter::Row_filter& rows) {
  if (!m_contract || !m_library || !m_store) return {};
  Sheet_text_exporter exporter(*m_contract.get(), *m_library, *m_store, m_evaluator, m_script.get());
  return exporter.export_text(rows);
}

int Spreadsheet_table::column_count() const {
  return m_contract && m_contract->preset ? static_cast<int>(m_contract->preset->columns.size()) : 0;
}

std::string Spreadsheet_table::column_title(int column) const {
  if (column < 0 || column >= column_count()) return {};
  return m_contract->preset->columns[static_cast<std::size_t>(column)].name;
}

std::int32_t Spreadsheet_table::column_width(int column) const {
  if (column < 0 || column >= column_count()) return 0;
  return m_contract->preset->columns[static_cast<std::size_t>(column)].width;
}

std::string Spreadsheet_table::cell_text(int column, int row) const {
  return m_rows ? m_rows->cell_text(row, column) : std::string();
}

// Without a contract an empty info comes back. The resolver closure shares the contract and so
// keeps it alive, while the export closure has only its address to compare. Both test the token
// before they reach through the table pointer.
Presentation_info Spreadsheet_table::presentation_info() {
  Presentation_info info;
  if (!m_contract) return info;
  info.contract = m_contract.get();
  info.header = m_contract->header;
  // the object may outlive the table in Basic: it resolves and exports only
  // while the table lives and shows this contract
  const std::weak_ptr<int> alive(m_alive);
  info.resolver = [table = this, alive, contract = m_contract]() -> std::optional<Presentation_resolver> {
    if (alive.expired() || table->m_contract.get() != contract.get() || !table->m_library || !table->m_store)
      return std::nullopt;
    return Presentation_resolver(*contract.get(), *table->m_library, *table->m_store, table->m_evaluator);
  };
  info.export_text = [table = this, alive, contract = m_contract.get()]() {
    return alive.expired() || table->m_contract.get() != contract ? std::string() : table->export_text();
  };
  return info;
}

std::shared_ptr<Presentation_script_object> Spreadsheet_table::presentation_object() {
  auto object = std::make_shared<Presentation_script_object>(presentation_info(), m_holder->view_width());
  object->add_host(m_holder->update_target());
  return object;
}

// An empty listener also takes the selection container away from the presenter. The listener is
// stored even without a presenter, for attach_presentation to hand on.
void Spreadsheet_table::set_selection_listener(std::function<void()> listener) {
  m_selection_listener = std::move(listener);
  if (!m_presenter) return;
  m_presenter->set_selection_container(m_selection_listener ? m_presenter : nullptr);
  m_presenter->set_selection_listener(m_selection_listener);
}

// The interpreter becomes the thread's and gets the table's script types registered. A null
// pointer only clears the member and undoes none of that.
void Spreadsheet_table::set_interpreter(Viz_interpreter* interpreter) {
  m_interpreter = interpreter;
  if (!interpreter) return;
  set_thread_interpreter(interpreter);
  register_gui_script_type(*interpreter);
  kernel::register_user_selection(*interpreter);
}

basic_value Spreadsheet_table::owner_value(const Sheet_script_tools& tools) const {
  return tools.item_value(m_contract ? m_contract->root.get() : nullptr);
}

// Runs the scripts of a fresh attach in order: the creation script when the header stores no
// general settings, then the attach script, then the grouping script when the settings name a
// handler for it and the operation exists.
void Spreadsheet_table::run_attach_tools(Presentation_resolver& resolver) {
  if (!m_interpreter || !m_contract) return;
  const Sheet_script_tools tools(m_interpreter);
  // root and owner are the same item here: the frame's source is its owner
  const basic_value owner = owner_value(tools);
  const basic_value& root = owner;
  kernel::Presentation_header* header = resolver.get_header();
  // Noted before any script runs, so settings that a script stores do not change whether this
  // presentation counts as new.
  const bool stored_settings = header && header->find(kernel::component_kind::general_settings);
  const auto object = presentation_object();
  // Declared after the object, so the hold ends first and the object is still alive when it does.
  const Presentation_refresh_hold hold(object.get());
  const basic_value presentation = basic_value::from_object(object);
  if (!stored_settings) {
    const basic_value args[] = {root, presentation, owner,
                                basic_value::from_string(presentation_identifier_text(m_contract->presentation_name,
                                                                                      m_contract->presentation_id))};
    tools.run(script_tool::presentation_created, args);
  }
  {
    const basic_value args[] = {root, presentation, owner};
    tools.run(script_tool::presentation_attached, args);
  }
  // Asked for after the two scripts above, so that the grouping decision follows them.
  const kernel::General_spreadsheet_presentation_settings* settings = resolver.get_settings();
  bool grouping = false;
  if (settings && !resolver.get_painter_item()) {
    const auto it = settings->expressions.find(view_option::group_attributes_handler);
    grouping = it != settings->expressions.end() && !it->second.empty();
  }
  if (grouping && tools.has_operation(script_tool::grouping)) {
    // the rows' data set is built first; the criteria take the tree's grouping depths
    resolver.get_data_set();
    const kernel::iTree_definition* tree = nullptr;
    // Declared outside the branches because tree may point into the collector's definition, which
    // has to live until the depths are read.
    std::shared_ptr<kernel::Auto_data_collector> collector;
    if (const kernel::Auto_collector_instructions* ins = resolver.get_collector_instructions())
      tree = &ins->definition;
    else if ((collector = resolver.get_collector()))
      tree = &collector->definition();
    kernel::iGantt_grouping_criterions* criteria = resolver.get_grouping_criterions();
    if (tree && criteria) {
      // The criteria get their depths before the script receives them as its last argument.
      criteria->set_depths(kernel::tree_grouping_depths(*tree));
      const basic_value args[] = {root, presentation, owner, tools.item_value(criteria)};
      tools.run(script_tool::grouping, args);
    }
  }
  // the holder's owner becomes Basic's "Target"
  if (owner.is_object() && owner.object()) m_interpreter->runtime().set_variable(vm_names::target, owner);
}

// Evaluates the holder's expression with the owner as its object. An empty expression, no
// interpreter or a failed evaluation leaves the flag as it is.
void Spreadsheet_table::evaluate_multi_select() {
  const std::string text = m_holder->multi_select_expression();
  if (!m_interpreter || text.empty()) return;
  Store_vm vm(*m_interpreter);
  Store_vm_commander commander(vm);
  basic_value result;
  const basic_value owner = owner_value(Sheet_script_tools(m_interpreter));
  if (!commander.evaluate_ui(result, text, owner.is_object() ? owner.object() : basic_object_ref())) return;
  if (script_flag_value(result) != 0) m_multi_select = true;  // never cleared here
}

// The resolver supplies the expression text and the item, and the closure evaluates the text with
// that item as its object, in a virtual machine made for the call. A failed evaluation gives 0,
// the same as a flag that is not set.
bool Spreadsheet_table::filter_flag() {
  if (!m_contract || !m_library || !m_store || !m_interpreter) return false;
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, m_evaluator);
  return resolver.evaluate_filter_flag([this](const std::string& text, kernel::qItem* item) -> std::int64_t {
    Store_vm vm(*m_interpreter);
    Store_vm_commander commander(vm);
    basic_value result;
    const basic_value self = Sheet_script_tools(m_interpreter).item_value(item);
    if (!commander.evaluate_ui(result, text, self.is_object() ? self.object() : basic_object_ref())) return 0;
    return script_flag_value(result);
  });
}

// Requests add up until the button interaction ends: a later call with false does not take back an
// earlier true.
void Spreadsheet_table::request_tool_after_click(bool column_resized, bool columns_moved) noexcept {
  m_run_tool_5_after_click = m_run_tool_5_after_click || column_resized;
  m_run_tool_7_after_click = m_run_tool_7_after_click || columns_moved;
}

void Spreadsheet_table::finish_left_button_interaction() {
  const bool resized = m_run_tool_5_after_click, moved = m_run_tool_7_after_click;
  // Both requests are cleared before a script runs, so one made during a script waits for the next
  // interaction. They are dropped as well when there is no interpreter or contract to serve them.
  m_run_tool_5_after_click = m_run_tool_7_after_click = false;
  if (!m_interpreter || !m_contract || (!resized && !moved)) return;
  const Sheet_script_tools tools(m_interpreter);
  const basic_value owner = owner_value(tools);
  // both calls see the view's width
  const auto object = presentation_object();
  const Presentation_refresh_hold hold(object.get());
  const basic_value presentation = basic_value::from_object(object);
  const basic_value args[] = {owner, presentation};
  if (resized) tools.run(script_tool::column_resized, args);
  if (moved) tools.run(script_tool::columns_moved, args);
}

Vu_rect Spreadsheet_table::set_print_clip(unsigned parts, const Vu_rect& rect) noexcept {
  // The leading :: picks the free function; without it the name would find this member, which
  // takes no clip argument.
  return ::set_print_clip(m_print_clip, parts, rect);
}
