// The presentation state of one spreadsheet and the resolver that works out
// its stored parts on first use and caches them in it.
//
// `Presentation_contract`, `Presentation_resolver` (sources, settings, auto code, columns presets,
// view settings, saved state), `Data_set_spreadsheet_presenter_with_sensors` with its update
// context and operations (the rows reconciled with a changed index move the graphics of the rows
// below as each row goes or comes; keys, clicks, selection, expansion, items, typed values,
// clipboard, sorting, print pages), `Data_set_spreadsheet`, user-input completion,
// `Basic_presenter_script`, row-number jobs and saved-path lookup.
//
// The presentation model (`spreadsheet/presentation`): a host fills a `Presentation_contract` with
// a presentation name and a source (a root item and its collection, a type, or a source item: a
// tree definition item, kinds 5 and 6, or an item of a type derived from the collector type, kind
// 1000, which collects its rows itself; a malformed one leaves the kind 0 and says why in
// `source_error`); resolving the source tells the knob (`on_source_resolved`);
// `Presentation_resolver` finds the stored presentation in the kernel's presentation library
// (project first, then the base repositories), resolves its settings, auto code, collector and
// columns preset, and builds the data set: the collector is given the options item the settings
// name, the none and others groups (settings 9, 10, 12 and 13: a value missing goes to the none
// group, a value without a group text such as an item to the others group) and the accumulators the
// columns ask for themselves ("=sum EXPR", "=min", "=max", "=count" on group rows, numbered after
// the auto code's). A presentation whose settings name a collector thread has its rows collected on
// the program's data-set worker (`kernel::data_set_worker`) when its table was given the worker
// services (the explorer's table and the page layout's cells are): the result comes back through
// the main thread's queue (`kernel::main_thread_queue`, its waker posts 874 to the main window, the
// idle work pumps it), the rows are installed and the view refreshed; row numbers of a numbering
// column are counted there too. A row height the user drags (row or corner grip) is kept in the
// presentation's grid-row attributes (by item id or group path, saved with the view state as
// `rowattr`) and given to the row when it is shown again. The kernel's tree data collects rows into
// an index tree (grouped and accumulated, at once or on the data-set worker; a finished collection
// replaces the active index, the old one is emptied under its exclusive lock and kept, and cursors
// carry its generation). The presenter keeps a window of visible rows over the index (registered
// cursors in a block ring) and one sensor per visible cell; every operation works on an update
// context and commits once, posting update commands to its view.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/zoZE010/counted_ptr.h"
#include "platform/kernel/presentation/data_columns_builder.h"
#include "platform/kernel/presentation/gantt_grouping_criterions.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/zoZE010/h_target.h"
#include "spreadsheet/presentation/contract_codes.h"

struct Group_display_options {
  static constexpr std::uint16_t valid = 0x1, registered = 0x10;
  static constexpr std::uint32_t hide_empty_groups = 0x2;
  std::uint16_t state = 0;
  std::uint16_t version = 0;
  std::uint32_t options = 0;
  const kernel::Auto_collector_instructions* auto_code = nullptr;  // null without auto code
  kernel::qItem* root = nullptr;
};

struct Default_cell_style {
  std::uint32_t mask = 0;
  std::uint32_t group1_value1 = 0;
  std::int32_t group1_value3 = 0, group1_value2 = 0;
  std::uint8_t group1_option = 0;
  std::uint32_t group2_value1 = 0;
  std::int32_t group2_value3 = 0, group2_value2 = 0;
  std::uint8_t group2_option = 0;
  std::uint32_t further_value = 0;
  char font_name[32] = {};
  std::uint16_t font_size = 0;
  std::uint8_t font_style = 0;  // bit 0 bold, 1 italic, 2 underline
  std::uint32_t font_color = 0;
  std::uint32_t background_color = 0;
};

// The number a value gives: text by its leading digits, numbers truncated,
// dates by their day, everything else 0.
std::int32_t variant_to_long(const kernel::Property_value& value);

// What a source is: the instances of a type (3), a collection of an item (4),
// a tree definition item (5, and 6 for one of the second kind), an item of a
// collector type (1000).
enum class Source_kind : std::int32_t {
  unresolved = 0,
  store_collection = 3,
  member_collection = 4,
  tree_definition = 5,
  tree_definition_second = 6,
  collector_item = 1000
};
[[nodiscard]] constexpr bool is_valid_source_kind(Source_kind kind) noexcept {
  return (kind >= Source_kind::store_collection && kind <= Source_kind::tree_definition_second) ||
         kind == Source_kind::collector_item;
}

class Spreadsheet_table;
class Spreadsheet_holder;
class Holder_animation_job;
class Spreadsheet_manipulator_knob;
struct Graphics_container_entry;
using Graphics_container_list = std::vector<Graphics_container_entry>;
class Data_set_spreadsheet;
class Data_set_spreadsheet_presenter_with_sensors;
class iPresenter_table;

// The kernel's description of a tree's source: a new contract holds it
// zeroed; init() gives it its start values (size 16, version 1).
struct Tree_definition {
  std::uint16_t size = 0;
  std::uint8_t version = 0;
  std::uint8_t flags = 0;  // bit 0: a tree definition of the second kind; bit 2: a store collection
  std::int32_t type_id = 0;
  std::uint16_t member = 0;
  std::uint8_t set_mark = 0;  // 1 when built from a collection
  void init() noexcept {
    *this = Tree_definition{};
    size = 16;
    version = 1;
  }
  friend bool operator==(const Tree_definition&, const Tree_definition&) = default;
};

class Presentation_contract : public h_target {
public:
  // The contract this one was derived from (it keeps the parts this one
  // still points at alive); null for a contract that is no copy.
  counted_ptr<Presentation_contract> origin;
  std::string presentation_name;
  std::int32_t presentation_id = 0;  // the signature when the name is empty
  // The item whose collection is shown, null for a type's instances. For a
  // source item, what the item names (set when the source is resolved).
  kernel::qItem_ptr root;
  std::string source_type;  // when no root: the type whose instances are shown
  // A tree definition item or a collector item that names the rows (see
  // set_source); null: root, source_collection and source_type do.
  kernel::qItem_ptr source_item;
  // A tree definition built in memory over this root item (kind 5) when the
  // presentation had no instructions for its source, collecting rows of
  // memory_tree_row_type; kept by the contracts derived from this one.
  kernel::qItem_ptr memory_tree_root;
  std::string memory_tree_row_type;
  // Why the source item could not be resolved; empty when it was.
  std::string source_error;
  // The collection of the root that is shown; empty: the one the stored auto
  // code names.
  std::string source_collection;
  // The rows of a combo's list of items, in its order (shown as instances
  // of source_type); empty: the source names the rows.
  std::vector<kernel::qItem_ptr> listed_items;
  // The rows of a table of values (a combo's list of patterns, lines or
  // fonts), in their order; with them the contract's preset is the table's
  // and no item is a row.
  std::vector<std::shared_ptr<kernel::iData_row>> table_rows;
  Contract_flag_words option_flags{};
  Contract_flag_words cache_flags{};

  // Cached parts (owned by the library or shared with the data set).
  kernel::Presentation_header* header = nullptr;
  kernel::General_spreadsheet_presentation_settings* settings = nullptr;
  kernel::Column_preset_definition* preset = nullptr;
  kernel::Auto_collector_instructions* collector_instructions = nullptr;
  std::shared_ptr<kernel::Auto_data_collector> collector;
  std::shared_ptr<kernel::iData_set> data_set;
  kernel::Collection_job_ptr collection_job;  // the background collection started for the data set
  Source_kind source_kind = Source_kind::unresolved;

  // Settings the host gives and the values the resolver caches.
  std::string pattern_name;
  kernel::Presentation_header* pattern_header = nullptr;
  kernel::qItem_ptr context_item;
  std::string caption;  // a host's title of what it shows (the project histogram's "Histogram_presentation")
  kernel::qItem_ptr collector_item;
  std::string given_options_source;
  std::string options_source;
  std::string combo_columns_source;
  std::string condition_expression;
  bool condition_value = false;
  bool exclusive_server = false;
  bool save_scroll_position = false;
  bool floating_right_margin = false;
  bool has_numbering_column = false;
  bool hide_group_summary_tasks = false;
  // Resolved on first use (a new contract holds 0); set by a host through the setters below.
  std::int16_t layout_kind = 0;
  Painter_display painter_flags = Painter_display::none;
  int auto_expand_level = 0;
  kernel::Auto_collector_instructions* auto_code = nullptr;
  // Builds a columns preset when the presentation has none (the knob's part).
  std::function<std::unique_ptr<kernel::Column_preset_definition>()> knob_column_preset;
  // Gives auto code when the presentation has none of the current format.
  std::function<std::unique_ptr<kernel::Auto_collector_instructions>()> knob_auto_code;

  // The preset the combo builder made for a combo host (belongs to the contract).
  std::unique_ptr<kernel::Column_preset_definition> combo_preset;
  std::int32_t column_build_mode = 0;  // handed to the presentation's column builder
  std::string row_type_name;           // the row type when the source gives none
  std::string extension_class;
  std::string collector_text, collector_text2;  // the combo host's collector parameters
  bool synchronous = false;                     // never collect in the background
  // The table whose tree-data container holds the rows (set by the table);
  // such a spreadsheet restores its saved scroll path.
  Spreadsheet_table* data_container = nullptr;
  // Start entries: the row item of mode 0x401; the text row of mode 0x201,
  // matched in column `row_text_column`, and whether the last refresh found
  // it; the row item to select again after an index change.
  kernel::qItem_ptr start_item;
  std::string row_text;
  std::int32_t row_text_column = 0;
  bool row_text_found = false;
  kernel::qItem_ptr reselect_item;
  std::int32_t start_coordinate_column = 0, end_coordinate_column = 0;  // -1 none, once resolved
  Group_display_options group_display_options;
  kernel::qItem_ptr painter_item;  // handles the group attributes
  counted_ptr<kernel::iGantt_grouping_criterions> grouping_criterions;
  // The saved expand state and scroll path in use (owned by the presentation).
  kernel::CE_Lookup* expand_lookup = nullptr;
  kernel::Tree_path_component* path_component = nullptr;
  std::string expand_key, path_key;
  kernel::Grid_rows_attributes* grid_rows_attributes = nullptr;
  kernel::Id_presentation_filter* id_filter = nullptr;

  // The host and what it shows the presentation in.
  Spreadsheet_holder* holder = nullptr;
  void* host_window = nullptr;
  std::array<std::int32_t, 4> view_rect{};     // HIMETRIC: left, top, right, bottom
  std::array<std::int32_t, 2> content_size{};  // for a host that sizes itself to the content (host bits 0x1001)
  std::array<std::int32_t, 2> margins{};       // around the table; a combo drop-down's 7 and 7
  std::array<std::int32_t, 4> pixel_rect{};    // room the host keeps around the bands, set by the refresh
  // Words 0 to 3: the view parameters; the refresh fills 6 (layout kind), 7,
  // 9 and 10 (custom row height).
  std::array<std::int32_t, 11> layout_parameters{};
  iPresenter_table* table = nullptr;
  Spreadsheet_manipulator_knob* knob = nullptr;                      // not owned
  Data_set_spreadsheet_presenter_with_sensors* presenter = nullptr;  // not owned
  Data_set_spreadsheet* spreadsheet_item = nullptr;
  kernel::qItem_ptr root_item;  // set by the host, passed on to the knob
  // The source's tree definition and the keys of the saved path and expand
  // state (each with the root item's id).
  Tree_definition source_definition, path_key_definition, expand_key_definition;
  std::int32_t path_key_root = 0, expand_key_root = 0;
  // A cell state the host control imposes on every cell: -1 and 0 none.
  std::int32_t cell_state_override = 0;
  // A resize of the view goes into the right-margin column.
  bool stretch_right_margin = false;
  // The animation the holder starts once the content shows (update command
  // 4101); a contract derived from this one stops it.
  std::shared_ptr<Holder_animation_job> pending_animation;
  // The host's "_ppComboFilter" text and whether it gave a value other than
  // 0 (evaluated once, on first use).
  std::string filter_text;
  std::optional<bool> filter_flag;
  void set_filter_text(std::string text) {
    if (text == filter_text) return;
    filter_text = std::move(text);
    filter_flag.reset();
  }

  // Each argument that is 0 or more replaces its word among the first four
  // layout parameters; a negative one leaves its word. Answers 0.
  int set_view_parameters(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) noexcept {
    const std::int32_t values[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
      if (values[i] >= 0) layout_parameters[static_cast<std::size_t>(i)] = values[i];
    return 0;
  }
  void set_holder(Spreadsheet_holder* h, void* window, const std::array<std::int32_t, 4>& rect) noexcept {
    holder = h;
    host_window = window;
    view_rect = rect;
  }
  void set_view_rect(const std::array<std::int32_t, 4>& rect) noexcept { view_rect = rect; }
  // Stores the item; the knob hears of it when there is one.
  void set_root_item(kernel::qItem* item) { root_item = kernel::qItem_ptr(item); }
  // The item a host shows: a tree definition or collector item names the
  // rows itself; any other item is the root whose collection is shown.
  void set_source(kernel::qItem* item);
  // A host that knows the source's kind and definition: nothing is resolved
  // and the knob is not told.
  void set_source_kind(Source_kind kind) noexcept { source_kind = kind; }
  void set_tree_definition(const Tree_definition& definition) noexcept { source_definition = definition; }
  // The host's settings: a different value is the host's and leaves its mark.
  void set_layout_kind(std::int16_t kind) noexcept {
    if (kind == layout_kind) return;
    layout_kind = kind;
    contract_flag_set(cache_flags, cache_mark::host_layout_kind);
  }
  void set_painter_flags(Painter_display flags) noexcept {
    if (flags == painter_flags) return;
    painter_flags = flags;
    contract_flag_set(cache_flags, cache_mark::host_grid_lines);
    contract_flag_set(cache_flags, cache_mark::host_navigation_lines);
  }
  void set_exclusive_server(bool on) noexcept {
    if (on == exclusive_server) return;
    exclusive_server = on;
    contract_flag_set(cache_flags, cache_mark::host_exclusive_server);
  }
  void set_save_scroll_position(bool on) noexcept {
    save_scroll_position = on;
    contract_flag_set(cache_flags, cache_mark::save_scroll);
  }
  void set_pattern_name(std::string name) {
    pattern_name = std::move(name);
    contract_flag_set(cache_flags, cache_mark::pattern_name);
  }
  // The host's preset name ("_ppPresetExpression" evaluated), set on every
  // opening and refresh.
  std::string preset_name;
  void set_preset_name(std::string name) { preset_name = std::move(name); }
  // The table's graphics containers (null: the table has no graphic column)
  // and what the graphic columns hang on the data set's rows.
  Graphics_container_list* graphics_containers = nullptr;
  kernel::Presentation_library* library = nullptr;  // where the presentation was resolved
  std::shared_ptr<kernel::Tree_graphic_rows> graphic_rows;
  // The knob is the table's, which owns it.
  void set_knob(Spreadsheet_manipulator_knob* k) noexcept { knob = k; }
  // Stores the list and tells the knob, when there is one.
  void set_graphics_containers(Graphics_container_list* containers);

  // Mode (0xf00) and host (0xf000) bits of word 1 are replaced as groups; the
  // getters answer the group ORed with 1, comparable with the constants.
  void set_mode_flags(std::uint32_t constant) noexcept { set_group(contract_option::mode_bits, constant); }
  [[nodiscard]] std::uint32_t get_mode_flags() const noexcept {
    return (option_flags[1] & contract_option::mode_bits) | 1;
  }
  void set_host_flags(std::uint32_t constant) noexcept { set_group(contract_option::host_bits, constant); }
  [[nodiscard]] std::uint32_t get_host_flags() const noexcept {
    return (option_flags[1] & contract_option::host_bits) | 1;
  }
  void set_option(std::uint32_t constant, bool on) noexcept {
    if (on)
      contract_flag_set(option_flags, constant);
    else
      contract_flag_clear(option_flags, constant);
  }
  void set_combo_options(bool on) noexcept { set_option(contract_option::combo_host, on); }
  [[nodiscard]] bool has_combo_options() const noexcept {
    return contract_flag_test(option_flags, contract_option::combo_host);
  }
  void set_combo_column_flag(bool on) noexcept { set_option(contract_option::combo_flag8, on); }
  void set_build_none_row(bool on) noexcept { set_option(contract_option::build_none_row, on); }
  // A different text is the host's: the resolver writes it into the settings.
  void set_extension_class(const std::string& text) {
    if (text == extension_class) return;
    extension_class = text;
    contract_flag_set(cache_flags, cache_mark::host_extension_class);
  }
  void release_collector() { collector.reset(); }

private:
  void set_group(std::uint32_t bits, std::uint32_t constant) noexcept {
    option_flags[1] &= ~(bits | 1u);
    option_flags[1] |= constant & (bits | 1u);
  }
};

using Contract_ptr = counted_ptr<Presentation_contract>;

// The key of a row among the grid-row attributes: an item row by its item's
// id, a group row by its path of group values; empty for other rows.
[[nodiscard]] std::string grid_row_key(const kernel::iData_set& set, const kernel::Tree_data_item& row);

// The knob's four words about a definition: size, version and flags; type id;
// member and set mark; 0.
[[nodiscard]] std::array<std::int32_t, 4> tree_definition_summary(const Tree_definition& d) noexcept;

// Every read of a presentation goes through a resolver built around its
// contract; it holds a counted reference and never destroys a contract that
// others still hold.
class Presentation_resolver {
public:
  Presentation_resolver(Presentation_contract& contract, kernel::Presentation_library& library, kernel::qStore& store,
                        kernel::iRow_evaluator& evaluator)
      : m_contract(&contract), m_library(&library), m_store(&store), m_evaluator(&evaluator) {}

  // A resolver on a contract of its own (the script object's): the contract
  // is counted like any other and lives on while someone else holds it.
  Presentation_resolver(const std::string& presentation_name, kernel::Presentation_library& library,
                        kernel::qStore& store, kernel::iRow_evaluator& evaluator);

  [[nodiscard]] Presentation_contract& contract() const noexcept { return *m_contract.get(); }
  [[nodiscard]] Contract_ptr contract_ptr() const { return m_contract; }
  [[nodiscard]] kernel::Presentation_library& library() const noexcept { return *m_library; }
  [[nodiscard]] kernel::qStore& store() const noexcept { return *m_store; }
  [[nodiscard]] kernel::iRow_evaluator& evaluator() const noexcept { return *m_evaluator; }
  // By name, else by id; null for neither.
  [[nodiscard]] std::optional<kernel::Presentation_signature> make_signature() const;
  // The presentation as stored; a missing one is not asked for again.
  kernel::Presentation_header* get_header();
  // The same, created in the library when missing; null without signature.
  kernel::Presentation_header* get_presentation_header();
  [[nodiscard]] bool has_presentation() const;
  kernel::General_spreadsheet_presentation_settings* get_settings();
  kernel::Column_preset_definition* get_columns_preset();
  kernel::Auto_collector_instructions* get_collector_instructions();
  // The kind, resolving the source while it is not valid (0 when it cannot be).
  Source_kind get_source_kind();
  // Classifies the source: kind, definition (kinds 3 to 6) and the knob told.
  // False, kind unchanged, when it cannot be.
  bool resolve_source();
  // The source's definition for kinds 3 to 6; null for kind 1000 and a source
  // that cannot be resolved.
  const Tree_definition* get_tree_definition_info();
  // The item whose collection is shown (kinds 4 to 6 and 1000), else null.
  kernel::qItem* get_root_item();
  [[nodiscard]] bool is_not_collector_source();
  // The rows are a collection of the root item (kind 4, and kinds 5, 6 and
  // 1000 that name a root); otherwise the instances of the row type.
  bool shows_collection();
  // The type named for the rows of a type's instances: the host's or the
  // source item's, else the auto code's, else that of the definition.
  std::string source_row_type_name();
  // The data set with its collector, built on first use; rows not collected.
  kernel::iData_set* get_data_set();
  // The "<none>" row of a list (contracts that build one): its first column
  // says "<none>"; it stays in the rows of every collection.
  void build_data_row();
  // The shown collection of a member-collection source.
  [[nodiscard]] std::string source_collection_name();
  // The type of the rows: the source's, else `row_type_name`, else "EMPTY_TYPE".
  const kernel::qType* get_row_type();
  const std::string& get_extension_class();

  // --- rows: at once or on the data-set worker ---
  [[nodiscard]] bool collects_in_background();
  // Collects the data set's rows: on the worker when the settings ask for a
  // collector thread (rows installed when `main` is pumped, then `done`),
  // else at once. False without a data set.
  // `store_lock`: held shared by the worker while it reads the store.
  bool collect_rows(kernel::Data_set_worker& worker, kernel::Main_thread_queue& main, std::function<void()> done = {},
                    Rw_lock* store_lock = nullptr);
  void get_none_group_name(std::string& out);
  void get_others_group_name(std::string& out);

  // --- saved expand state and scroll path, per source ---
  const std::string& get_expand_key();
  const std::string& get_path_key();
  kernel::CE_Lookup* get_expand_lookup();
  void reset_expand_lookup();
  // Only in mode 0x101 (restore the scroll path); created when missing.
  kernel::Tree_path_component* get_path_component();
  // The saved one, never created; looked up once.
  kernel::Tree_path_component* resolve_path_component();
  void reset_path_component();
  // Forgets the path component the contract remembers (it stays stored);
  // the next use looks it up again.
  void drop_tree_path();
  // The per-row attributes of the source; made only when `create`.
  kernel::Grid_rows_attributes* get_grid_rows_attributes(bool create);
  // One row's attribute (a height in tens of HIMETRIC the user gave it),
  // kept in use and stored alike; false without a source to key it by.
  bool set_grid_row_attribute(const std::string& row_key, std::uint32_t value);
  // The presentation's id filter: its own, else a copy of the pattern's, else
  // a new empty one; null without presentation.
  kernel::Id_presentation_filter* get_id_filter();

  // Saves and restores the expand state and the scroll path in the header.
  void save_expand_state();
  void restore_expand_state();
  // A fresh saved path of the top row (its tree path from the outermost group
  // down), in use and stored alike.
  void save_scroll_path(std::int32_t top_row, std::vector<std::string> path);
  void save_scroll_path(std::int32_t top_row);
  // The stored version takes the path in use as it is now.
  void store_scroll_path();
  [[nodiscard]] std::int32_t saved_top_row();

  // --- auto code (the collector's instructions) ---
  // The key of the source's auto code: kind and tree key.
  [[nodiscard]] std::string source_key();
  kernel::Auto_collector_instructions* get_auto_code();
  kernel::Auto_collector_instructions* find_auto_code();
  kernel::Auto_collector_instructions* auto_code_from_pattern();
  [[nodiscard]] std::unique_ptr<kernel::Auto_collector_instructions> build_auto_code();
  // The column editor's: knob, then the stored code, then built; nothing is
  // cached or put.
  [[nodiscard]] std::unique_ptr<kernel::Auto_collector_instructions> make_auto_code();
  // Instructions the host's hook or the knob gives for the source; null: none.
  [[nodiscard]] std::unique_ptr<kernel::Auto_collector_instructions> knob_auto_code();
  // The collector on the auto code, made once (shared with the data set).
  std::shared_ptr<kernel::Auto_data_collector> get_collector();
  int get_auto_expand_level();
  [[nodiscard]] std::shared_ptr<kernel::Auto_data_collector> create_auto_collector();
  bool auto_code_flag();

  // --- columns preset ---
  kernel::Column_preset_definition* get_column_preset();
  // Keeps the columns preset's present order with the presentation (its
  // saved view state), so that a moved column stays moved when the project
  // is opened again.
  void store_column_order();
  // Keeps the preset's locked bands with the presentation, as the order.
  void store_column_lock();
  // Keeps the width of the preset's column with the presentation, as the order.
  void store_column_width(const kernel::Column_preset_definition& preset, int column);
  bool shows_numbering_column();
  void forget_numbering_column() { contract_flag_clear(m_contract->cache_flags, cache_mark::numbering_column); }
  static bool preset_shows_numbering_column(const kernel::Column_preset_definition* preset);
  std::uint8_t get_settings_column_index();
  std::uint32_t get_settings_extent();
  void set_settings_extent(std::uint32_t width);
  void reset_settings_column_memory();
  std::int32_t get_footer_graphics_height();
  std::int32_t get_footer_graphics_height_unit();
  bool shows_group_summary_tasks();

  // --- view settings ---
  bool get_floating_right_margin();
  bool get_save_scroll_position();
  bool get_condition_value();
  bool get_exclusive_server();
  void set_host_exclusive_server(bool on);
  std::int16_t get_layout_kind();
  void set_host_layout_kind(std::int16_t kind);
  Painter_display get_painter_flags();
  void set_host_painter_flags(Painter_display flags);
  bool get_default_cell_style(Default_cell_style& out);
  const std::string& get_pattern_name();
  kernel::Presentation_header* get_pattern_header();
  std::int32_t get_start_coordinate_column();
  std::int32_t get_end_coordinate_column();
  Group_display_options* get_group_display_options();
  kernel::qItem* get_display_root_item();
  [[nodiscard]] bool is_header_hidden();
  [[nodiscard]] bool is_context_menu_locked();
  [[nodiscard]] bool are_summary_lines_bold();
  [[nodiscard]] kernel::qItem* get_painter_item() const noexcept { return m_contract->painter_item.get(); }
  void set_painter_item(kernel::qItem* item);
  bool has_group_attributes_handler();
  bool needs_group_attributes_handler();
  void store_group_attributes_flag();
  bool is_option_99_set() { return option_set(view_option::show_headlines); }
  bool is_option_100_set() { return option_set(view_option::show_tree_on_headlines); }
  bool is_option_116_set() { return option_set(view_option::hide_tree_icons); }
  std::uint8_t get_option_115();
  std::int32_t get_option_101();
  kernel::iGantt_grouping_criterions* get_grouping_criterions();

  // --- options item source ---
  const std::string& get_options_source();
  // What collection instructions are rewritten for: the options source, with
  // a combo host's texts.
  [[nodiscard]] std::string auto_code_options_source();
  std::string get_source_text();
  kernel::qItem* get_options_item();
  static bool parse_options_source(const std::string& text, std::string& value_expression, std::string& type_name);
  static bool parse_options_source_head(const std::string& text, std::string& head);

  // A new contract with the same host settings and nothing resolved.
  [[nodiscard]] static Contract_ptr derive_contract(const Presentation_contract& from);
  // A copy of the contract with the parts the mask names dropped (derive_mask);
  // the other two words are not used. A background collection the contract
  // started is cancelled, and its data set not carried over.
  // The contract stops and releases its pending animation.
  [[nodiscard]] Contract_ptr derive_contract(std::uint32_t mask, std::uint32_t = 0, std::uint32_t = 0);
  // Whether the contract's filter text gives a value other than 0 on its
  // context item (else its root): evaluated by `evaluate` on the first call
  // and cached; false for an empty text.
  bool evaluate_filter_flag(const std::function<std::int64_t(const std::string&, kernel::qItem*)>& evaluate);

private:
  bool tried(std::uint32_t mark) { return contract_flag_test(m_contract->cache_flags, contract_mark::attempted(mark)); }
  void attempt(std::uint32_t mark) { contract_flag_set(m_contract->cache_flags, contract_mark::attempted(mark)); }
  bool marked(std::uint32_t mark) const { return contract_flag_test(m_contract->cache_flags, mark); }
  void mark(std::uint32_t mark) { contract_flag_set(m_contract->cache_flags, mark); }
  bool option(std::uint32_t o) const { return contract_flag_test(m_contract->option_flags, o); }
  kernel::Auto_collector_instructions* rewrite_and_put(const kernel::Auto_collector_instructions& code);
  bool option_set(int number);
  void resolve_coordinate_columns();
  bool scroll_path_restored();
  kernel::Tree_path_component* path_component(bool create);
  kernel::Column_preset_definition* find_column_preset();

  Contract_ptr m_contract;
  kernel::Presentation_library* m_library;
  kernel::qStore* m_store;
  kernel::iRow_evaluator* m_evaluator;
};
