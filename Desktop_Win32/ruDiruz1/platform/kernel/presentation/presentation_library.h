// Stored presentations: headers with their components (general settings,
// columns presets, auto-collector instructions, expand lookups, path
// components), found by signature in the document and its repositories.
//
// A column moved by its header keeps its place: the preset's order goes into the presentation's
// saved view state (`order` in the state text, a `Column_order_component`) and is applied when the
// preset is resolved again, after the project is reopened. A width the presenter gives a column (a
// dragged border or corner grip, a fit, Basic) goes the same way (`width`, a
// `Column_width_component` holding each resized column's name and width); other tables of the
// presentation share its preset.
//
// The main column a combo's drop-down table remembers (the general settings' `combo_column_memory`
// of the list's presentation) goes into that presentation's saved view state (`combo` in the state
// text); a presentation the program makes on first use, as a drop-down's, takes the state the
// project saved for it when it is made. A state without the line leaves the memory empty.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/presentation/presentation_codes.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/kernel/tree_data/tree_graphic_rows.h"

namespace kernel {

// A presentation is named by its name (kind 2) or its id (kind 1).
struct Presentation_signature {
  enum Kind : std::int16_t { by_id = 1, by_name = 2 };
  Kind kind = by_name;
  std::int32_t id = 0;
  std::string name;
  friend bool operator==(const Presentation_signature&, const Presentation_signature&) = default;
};
inline Presentation_signature Presentation_signature_string(std::string name) {
  return {Presentation_signature::by_name, 0, std::move(name)};
}
inline Presentation_signature Presentation_signature_id(std::int32_t id) {
  return {Presentation_signature::by_id, id, {}};
}

// Keys and entry names are equal when they have the same length and the
// platform collation finds no difference between them.
[[nodiscard]] bool name_key_equals(const std::string& a, const std::string& b);

struct Presentation_component {
  std::int16_t kind = 0;
  std::uint16_t flags = 0;
  std::string entry_name;
  // What versions of one thing share besides the kind (a number, a tree key).
  std::string key;
  virtual ~Presentation_component() = default;
  [[nodiscard]] virtual std::unique_ptr<Presentation_component> clone_component() const = 0;
  [[nodiscard]] bool is_transient() const noexcept {
    return (static_cast<std::uint16_t>(kind) & component_kind::transient_bit) != 0;
  }
  [[nodiscard]] bool is_present() const noexcept { return (flags & component_flags::present) != 0; }
  // Versions of one thing share kind and key; the entry names of absent
  // versions (a preset's named variants) tell those apart.
  [[nodiscard]] bool same_key(std::int16_t k, const std::string& other_key) const {
    return kind == k && name_key_equals(key, other_key);
  }
  [[nodiscard]] bool same_key(const Presentation_component& o) const { return same_key(o.kind, o.key); }
};

template <class Self>
struct Component_base : Presentation_component {
  std::unique_ptr<Presentation_component> clone_component() const override {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
};

struct General_spreadsheet_presentation_settings : Component_base<General_spreadsheet_presentation_settings> {
  General_spreadsheet_presentation_settings() { kind = component_kind::general_settings; }
  std::map<int, std::string> expressions;
  std::int32_t custom_row_height = 0;  // HIMETRIC, 0 none
  bool save_scroll_position = false;
  std::uint32_t orientation = 0;  // degrees
  std::uint32_t hide_grid_lines = 0;
  bool hide_navigation_lines = false;
  bool exclusive_server = false;
  bool floating_right_margin = false;
  bool header_hidden = false;
  bool context_menu_locked = false;
  bool summary_lines_bold = false;
  bool hide_empty_group_entries = false;
  bool draw_not_editable_mark_disabled = false;
  bool hide_group_summary_tasks = false;  // "Don't show summary tasks for group"
  bool f3_disabled = false;               // "Disable F3"
  bool delete_disabled = false;           // "Disable delete"
  bool force_refresh = false;             // changes of the data show the presentation anew
  bool sorting_disabled = false;          // "Disable sorting"
  bool copy_cut_paste_disabled = false;   // "Disable copy/cut/paste"
  bool callback_after_sort = false;       // "Execute callback after sort"
  std::uint16_t style_flags = 0;
  std::uint32_t style1_value1 = 0, style2_value1 = 0, style_further = 0;
  std::int16_t style1_value2 = 0, style1_value3 = 0, style2_value2 = 0, style2_value3 = 0;
  std::uint32_t combo_column_memory = 0;  // bits 28..31: column + 1; 0..27: width
  // The number of an expression definition: false when there is none.
  bool get_expression_long(int n, std::int32_t& out) const;
  void add_expression_def_long(int n, std::int32_t value) { expressions[n] = std::to_string(value); }
  // The expression of number n, null when none.
  [[nodiscard]] const std::string* get_expression_def(int n) const;
  [[nodiscard]] std::int32_t get_custom_row_height() const noexcept { return custom_row_height; }
  [[nodiscard]] bool is_save_scroll_position_on() const noexcept { return save_scroll_position; }
  [[nodiscard]] bool is_f3_disabled() const noexcept { return f3_disabled; }
  [[nodiscard]] bool is_delete_disabled() const noexcept { return delete_disabled; }
  [[nodiscard]] bool is_force_refresh() const noexcept { return force_refresh; }
  [[nodiscard]] bool is_copy_cut_paste_disabled() const noexcept { return copy_cut_paste_disabled; }
  [[nodiscard]] bool can_execute_callback_after_sort() const noexcept { return callback_after_sort; }
};

struct Column_property {
  int number = 0;
  std::int32_t value = 0;
};

// Column flags: the margins a column belongs to and the order of a sort by it.
namespace column_flag {
inline constexpr std::uint32_t left_margin = 0x0100;
inline constexpr std::uint32_t right_margin = 0x0200;
inline constexpr std::uint32_t order_mask = 0x3000;
inline constexpr std::uint32_t ascending = 0x1000, descending = 0x2000;
}  // namespace column_flag

struct Column_definition_record {
  std::string name;
  Cell_type type = Cell_type::text;
  std::uint32_t flags = 0;
  [[nodiscard]] bool is_left_margin() const noexcept { return (flags & column_flag::left_margin) != 0; }
  [[nodiscard]] bool is_right_margin() const noexcept { return (flags & column_flag::right_margin) != 0; }
  [[nodiscard]] std::uint32_t order_direction() const noexcept { return flags & column_flag::order_mask; }
  std::int32_t width = 2000;
  bool visible = true;
  [[nodiscard]] bool is_visible() const noexcept { return visible; }
  // expressions by (level, id); level -1 applies to every level
  std::map<std::pair<int, int>, std::string> expressions;
  [[nodiscard]] const std::string* get_expression_def(int level, int id) const;
  std::vector<Column_property> properties;  // in order
  // Cell types of expression sets that have their own (the type byte of the
  // set's source expression), read when flags carry 0x4000; automatic: the column's.
  std::map<int, Cell_type> set_cell_types{};
  [[nodiscard]] Cell_type get_set_cell_type(int set) const {
    const auto it = set_cell_types.find(set);
    return it == set_cell_types.end() ? Cell_type::automatic : it->second;
  }
  // Switches: "Show icon", "Display group name", "Suppress zero", "Hide on summary".
  bool icon_shown = false;
  bool group_name_displayed = false;
  bool suppress_zero = false;
  bool hidden_on_summary = false;
  bool resizing_locked = false;  // "Lock manual resizing"
  [[nodiscard]] bool show_icon() const noexcept { return icon_shown; }
  [[nodiscard]] bool is_group_name_displayed() const noexcept { return group_name_displayed; }
  [[nodiscard]] bool is_suppress_zero() const noexcept { return suppress_zero; }
  [[nodiscard]] bool is_hidden_on_summary() const noexcept { return hidden_on_summary; }
  // "iSearch": typing in the column searches it (auto), a tree column
  // searches before anything else (default), typing edits all the same (fast edit).
  std::uint8_t isearch = 0;
  [[nodiscard]] bool is_auto_isearch() const noexcept { return (isearch & isearch_auto) != 0; }
  [[nodiscard]] bool is_default_isearch() const noexcept { return (isearch & isearch_default) != 0; }
  [[nodiscard]] bool is_fast_edit() const noexcept { return (isearch & isearch_fast_edit) != 0; }
  static constexpr std::uint8_t isearch_auto = 1, isearch_default = 2, isearch_fast_edit = 4;
};

// The flag of a column whose expression sets may have cell types of their own.
inline constexpr std::uint32_t column_flag_set_cell_types = 0x4000;

// The cell type of a name of the cell-type table ("TEXT" .. "CONDITIONAL
// CIRCLE", the empty name 0) or of its number 0..21; -1 for anything else.
[[nodiscard]] int cell_type_from_name(std::string_view name) noexcept;
[[nodiscard]] std::string_view cell_type_name(int type) noexcept;

// Keyed by number and preset name ("0/" for a presentation's own preset).
inline std::string column_preset_key(std::int32_t number, const std::string& preset_name) {
  return std::to_string(number) + "/" + preset_name;
}

struct Column_preset_definition : Component_base<Column_preset_definition> {
  Column_preset_definition() {
    kind = component_kind::columns_preset;
    key = column_preset_key(0, {});
  }
  std::vector<Column_definition_record> columns;
  int fixed_left = 0;
  int right_margin_first = -1, right_margin_last = -1;  // the right-margin columns, -1 none
  int level_count = 1;
  std::uint32_t build_flags = 0;  // what the combo builder was asked for
  // Whether a column orders the rows (its order flags set).
  [[nodiscard]] bool has_column_manually_ordered() const noexcept {
    for (const Column_definition_record& c : columns)
      if (c.order_direction() != 0) return true;
    return false;
  }
};

// Column templates of a presentation (kind 2, number 0).
struct Column_templates_definition : Component_base<Column_templates_definition> {
  Column_templates_definition() {
    kind = component_kind::column_templates;
    key = "0";
  }
  std::vector<Column_definition_record> columns;
};

struct Auto_collector_instructions : Component_base<Auto_collector_instructions> {
  Auto_collector_instructions() { kind = component_kind::auto_collector; }
  iTree_definition definition;
  std::string source_collection;  // collection of the root item, empty: the row type's instances
  std::uint16_t format = auto_code::current_format;
  std::uint32_t number = 0;
  std::uint8_t default_expand_level = 1;
  std::uint32_t flag_word = 0;       // bit 0: the group headlines flag
  std::string options_source;        // what the rewriter was given
  Gantt_rows_definition gantt_rows;  // the links and baselines of a Gantt column
};

// An item the expand state names: its type's id, its id and its flags.
struct CE_Lookup_key {
  static constexpr std::uint8_t open = 0x01, summary_hidden = 0x80;
  std::int32_t type_code = 0;
  Item_id id;
  std::uint8_t flags = 0;
};

struct CE_Lookup : Component_base<CE_Lookup> {
  CE_Lookup() { kind = component_kind::expand_lookup; }
  std::vector<std::string> collapsed;  // group rows by their path of group values
  std::vector<CE_Lookup_key> keys;     // items, in the order they were recorded
  [[nodiscard]] bool is_empty() const noexcept { return collapsed.empty() && keys.empty(); }
  // The element of the item, null when none.
  [[nodiscard]] CE_Lookup_key* get_element(std::int32_t type_code, const Item_id& id);
  // Records the item open (made when missing) or closed; a closed element
  // with no other flag is taken out.
  void expand(const CE_Lookup_key& key);
  void collapse(const CE_Lookup_key& key);
};

// Per-row display attributes of a source (keyed by its tree key): by the
// row's path of group values or item id.
struct Grid_rows_attributes : Component_base<Grid_rows_attributes> {
  Grid_rows_attributes() { kind = component_kind::grid_rows_attributes; }
  std::map<std::string, std::uint32_t> attributes;
};

// The ids of the items a presentation leaves out (number 0).
struct Id_presentation_filter : Component_base<Id_presentation_filter> {
  Id_presentation_filter() {
    kind = component_kind::id_filter;
    key = "0";
  }
  std::vector<Item_id> ids;
};

// A path component's key carries its version: a path saved in another
// format stays stored beside ours instead of being replaced.
inline std::string path_component_key(const std::string& path_key, std::int32_t version) {
  return path_key + "#v" + std::to_string(version);
}

struct Tree_path_component : Component_base<Tree_path_component> {
  Tree_path_component() { kind = component_kind::tree_path; }
  std::int32_t version = 1;
  std::int32_t top_row = 0;       // row number of the top row
  std::vector<std::string> path;  // group values down to it
};

// The order a user gave the columns of a preset by moving them: the names of
// its columns (keyed as the preset), kept with the project's view state.
struct Column_order_component : Component_base<Column_order_component> {
  Column_order_component() { kind = component_kind::column_order; }
  std::vector<std::string> names;
};
// Puts the preset's columns in the order of the names; columns no name
// matches keep their order after the named ones, names no column has are
// passed over (a column of a name goes by its first match). True when a
// column changed place.
bool apply_column_order(Column_preset_definition& preset, const std::vector<std::string>& names);

// The columns a user locked at the sides of a preset (keyed as the preset),
// kept with the project's view state: the first column that scrolls (the
// ones before it stay at the left) and the first of the right band (-1 none).
struct Column_lock_component : Component_base<Column_lock_component> {
  Column_lock_component() { kind = component_kind::column_lock; }
  std::int32_t first_scrolling = 0;
  std::int32_t first_right_band = -1;
};
// Sets the preset's bands: the left one ends before `first_scrolling`
// (clamped to the columns), the right one runs from `first_right_band` to
// the last column; a right band from column 0 or past the columns is none.
void apply_column_lock(Column_preset_definition& preset, std::int32_t first_scrolling, std::int32_t first_right_band);

// The columns a user showed or hid in the column editor (keyed as the
// preset), kept with the project's view state: each column's name and
// whether it shows.
struct Column_visibility_component : Component_base<Column_visibility_component> {
  Column_visibility_component() { kind = component_kind::column_visibility; }
  std::vector<std::pair<std::string, bool>> columns;
};
// Shows or hides the preset's columns as named; columns no name matches and
// names no column has are left alone. True when a column changed.
bool apply_column_visibility(Column_preset_definition& preset,
                             const std::vector<std::pair<std::string, bool>>& columns);

// The widths a user gave columns of a preset (keyed as the preset), kept
// with the project's view state: each resized column's name and width.
struct Column_width_component : Component_base<Column_width_component> {
  Column_width_component() { kind = component_kind::column_width; }
  std::vector<std::pair<std::string, std::int32_t>> columns;
  // Records the column's width, replacing an earlier one of its name.
  void set(const std::string& name, std::int32_t width);
};
// Gives the preset's columns the widths named (negative ones taken as 0);
// columns no name matches and names no column has are left alone. True when
// a width changed.
bool apply_column_widths(Column_preset_definition& preset,
                         const std::vector<std::pair<std::string, std::int32_t>>& columns);

using Component_array = std::vector<std::unique_ptr<Presentation_component>>;

// A presentation: its signature and its current and stored content.
class Presentation_header {
public:
  explicit Presentation_header(Presentation_signature signature) : m_signature(std::move(signature)) {}
  [[nodiscard]] const Presentation_signature& signature() const noexcept { return m_signature; }

  // The component of a kind (and entry name, when given), current content first.
  [[nodiscard]] Presentation_component* find(std::int16_t kind, const std::string& entry = {}) const;
  // Puts a copy into the current content, and the stored content unless transient.
  Presentation_component* put(const Presentation_component& component);
  bool remove(std::int16_t kind, const std::string& entry = {});
  void fill_current_content_array_if_needed();
  [[nodiscard]] const Component_array& stored() const noexcept { return m_stored; }
  // The current content as it is, not filled from the stored content.
  [[nodiscard]] const Component_array& current() const noexcept { return m_current; }
  [[nodiscard]] Component_array& stored_content() noexcept { return m_stored; }
  [[nodiscard]] Component_array& current_content() {
    fill_current_content_array_if_needed();
    return m_current;
  }
  // Components taken out of an array stay alive with the header: callers may
  // still hold them.
  void retire(std::unique_ptr<Presentation_component> component) {
    if (component) m_retired.push_back(std::move(component));
  }

  template <class T>
  [[nodiscard]] T* find_as(std::int16_t kind) const {
    return dynamic_cast<T*>(find(kind));
  }

private:
  friend class Presentation_library;
  Presentation_signature m_signature;
  Component_array m_current;
  Component_array m_stored;
  Component_array m_retired;
  bool m_filled = false;
};

// Reads a presentation from its stored text. On failure, false with "line n: what".
// A text that begins with the statement "state" carries only the saved view
// state of a presentation (its scroll paths); `state` (when given) tells so.
bool parse_presentation(const std::string& text, Presentation_header& out, std::string& error, bool* state = nullptr);
// The saved view state of a presentation as stored text: every scroll path of
// its stored content, whatever its version, the main column its general
// settings in use remember for a combo's drop-down ("combo", when any), and
// the presets saved under a name (columns, settings and collection
// instructions, "Initial" ones as base versions), each as a block
//   saved "<key>" "<name>" [base]
//   <the component's statements, as write_component_text gives them>
//   end
// that the reader stores back as the saved version of that key and name.
[[nodiscard]] std::string write_presentation_state(const Presentation_header& header);
// The statements of a columns preset ("columns" and its column lines), of
// general settings ("settings" and its lines) or of collection instructions
// ("collect" and its lines), as parse_presentation reads them; empty for any
// other component. The key, entry name and flags are not part of it.
[[nodiscard]] std::string write_component_text(const Presentation_component& component);

// Walks the base-repository presentations of one signature. The library
// binds it to one of its collections (by id for an id signature, by name for
// a name one) on the first of them; each step goes one place toward the front
// of the collection and the walk stops at the first presentation of another
// signature. It never owns what it yields. A bound iterator is read by one
// thread at a time, right after binding.
class Repository_presentations_iterator {
public:
  Repository_presentations_iterator() = default;
  ~Repository_presentations_iterator() { release(); }
  Repository_presentations_iterator(const Repository_presentations_iterator&) = delete;
  Repository_presentations_iterator& operator=(const Repository_presentations_iterator&) = delete;

  // 0 unbound, 1 by id, 2 by name.
  [[nodiscard]] int mode() const noexcept { return m_mode; }
  // 0 positioned (or unbound), 2 exhausted.
  [[nodiscard]] int state() const noexcept { return m_state; }
  // Whether any presentation matched when bound; the state is not looked at.
  [[nodiscard]] bool has_items() const noexcept;
  // The presentation at the position, null when exhausted or unbound.
  [[nodiscard]] Presentation_header* current() const noexcept;
  // One step toward the front: the presentation reached, or null (then
  // exhausted) at the front or at one of another signature.
  Presentation_header* next() noexcept;
  // Back to the first presentation of the walk.
  void rewind() noexcept;
  // Unbinds; the iterator can be bound again.
  void release() noexcept;

private:
  friend class Presentation_library;
  struct Cursor {
    const std::vector<Presentation_header*>* collection = nullptr;
    const Presentation_signature* signature = nullptr;
    int start = -1;     // the first matching place, -1 none matched
    int position = -1;  // the place current reads
  };
  [[nodiscard]] const Cursor& active() const noexcept { return m_mode == 1 ? m_by_number : m_by_text; }
  [[nodiscard]] Cursor& active() noexcept { return m_mode == 1 ? m_by_number : m_by_text; }
  // The cursor's step on its own: the presentation reached or null; the
  // state is left alone.
  Presentation_header* step(Cursor& cursor) const noexcept;
  int m_mode = 0;
  int m_state = 0;
  Cursor m_by_number;
  Cursor m_by_text;
};

// Whether the presentation belongs to the walk of the signature: ids equal
// (id signatures), names of one length that the platform's collation takes
// as equal (name signatures).
[[nodiscard]] bool signature_value_matches(const Presentation_signature& a, const Presentation_signature& b);

// The Kind of the store items that carry a presentation's saved view state.
inline constexpr std::int32_t view_state_item_kind = 3;

class Presentation_library {
public:
  // The stored header, null when none.
  [[nodiscard]] Presentation_header* get_presentation(const Presentation_signature& signature) const;
  Presentation_header* create_presentation(const Presentation_signature& signature);
  // Reads every item of type "sysPresentation" or a type derived from it
  // (Name or the item's name; Text, or the bytes of Content) of the store,
  // document first, then the base repositories; the first of a name is the
  // presentation, later ones its base versions. Items without text are left
  // out. Returns the number read; errors are collected.
  std::size_t load_from_store(const qStore& store, std::vector<std::string>* errors = nullptr);
  // A text of saved view state goes onto the presentation of that name (now,
  // or when the presentation is added later).
  bool add_stored(const std::string& name, const std::string& text, std::string& error);
  // Writes the saved view state of every presentation into items of layer 0
  // (one per presentation, made when missing), so that it is saved with the
  // project; state read for presentations not loaded is written back as read.
  // False, with the reason, when the store has no presentation type with a
  // Name and a Text or an item cannot be written.
  bool save_state_to_store(qStore& store, std::string& error) const;
  // Binds the iterator on the first base-repository presentation of the
  // signature (null or unmatched: bound with nothing to walk).
  void init_iterator_for_base_repositories_iteration(Repository_presentations_iterator& iterator,
                                                     const Presentation_signature* signature) const;
  // The base-repository presentations of a signature, in load order (the walk
  // of a bound iterator).
  [[nodiscard]] std::vector<Presentation_header*> init_iterator_for_base_repositories_iteration(
      const Presentation_signature& signature) const;

private:
  void add_base(std::unique_ptr<Presentation_header> header);
  void apply_saved_state(Presentation_header& target, const Presentation_header& state) const;

  std::vector<std::unique_ptr<Presentation_header>> m_headers;
  std::vector<std::unique_ptr<Presentation_header>> m_base;
  // The base presentations by signature: the ones of a signature stand
  // together, the first loaded last, so a walk toward the front meets them in
  // load order.
  std::vector<Presentation_header*> m_base_by_id;
  std::vector<Presentation_header*> m_base_by_name;
  // Saved view state read for a presentation not (yet) in the library.
  std::vector<std::unique_ptr<Presentation_header>> m_pending_state;
};

// --- the component store: versions of a key in the content arrays ---

// Index of the last present (or base) version of the key, -1 when none.
int find_present_index(const Component_array& array, std::int16_t kind, const std::string& key);
int find_base_index(const Component_array& array, std::int16_t kind, const std::string& key);
// A clone of the last base version, present, neither base nor held; null when none.
std::unique_ptr<Presentation_component> clone_base(const Component_array& array, std::int16_t kind,
                                                   const std::string& key);
// Puts the component as the present version of its key; true when another
// version was replaced (it is retired into the header, not deleted).
bool put_in_array(Presentation_header& header, Component_array& array,
                  std::unique_ptr<Presentation_component> component);
// Takes the component out when it is the present version of its key.
bool remove_from_array(Presentation_header& header, Component_array& array, const Presentation_component& component);
// Current content, and stored content unless transient; returns the current
// content's copy and, in replaced, whether a version was replaced there.
Presentation_component* header_put(Presentation_header& header, const Presentation_component& component,
                                   bool* replaced = nullptr);
// The version in use: current content; else a clone of a base version of the
// header's stored content or of the base repositories; else a clone of a
// present version of the base repositories. What it clones is put.
Presentation_component* find_or_clone(Presentation_header& header, const Presentation_library& library,
                                      std::int16_t kind, const std::string& key);
// The same search on a presentation that is only read (a pattern): nothing is
// put into it; the result is the caller's copy (present, neither base nor
// held), null when none.
std::unique_ptr<Presentation_component> find_copy_of(Presentation_header& header, const Presentation_library& library,
                                                     std::int16_t kind, const std::string& key);
// Base versions first, then the version in use, then present versions of the
// base repositories.
Presentation_component* refresh_from_base(Presentation_header& header, const Presentation_library& library,
                                          std::int16_t kind, const std::string& key);

// --- auto-collector instructions by tree key ---

// The version in use of the header (see find_or_clone), null when none.
Auto_collector_instructions* find_or_clone_auto_collector_instructions(Presentation_header& header,
                                                                       const Presentation_library& library,
                                                                       const std::string& tree_key);
// Puts a copy into the current content and, unless transient, the stored content.
Auto_collector_instructions* put_auto_collector_instructions(Presentation_header& header,
                                                             const Auto_collector_instructions& instructions);
// Puts the instructions into one content array as the present version of their key.
bool put_auto_collector_instructions_in_array(Presentation_header& header, Component_array& array,
                                              std::unique_ptr<Auto_collector_instructions> instructions);
// A copy (present, neither base nor held) of the last present record of the
// kind and key, null when none.
std::unique_ptr<Presentation_component> find_presentation_record_copy(const Component_array& records, std::int16_t kind,
                                                                      const std::string& key);
// The collection instructions a pattern hands on for a tree key: its current
// content's; else its own stored record, else the first stored record of its
// base-repository copies, else a clone of the first base version there, each
// put into the pattern's current content. Null when none.
Auto_collector_instructions* find_pattern_collection_instructions(Presentation_header& pattern,
                                                                  const Presentation_library& library,
                                                                  const std::string& tree_key);

// --- columns presets: named variants and templates ---

// The key of a columns preset: a number and a key name; {0, ""} is a
// presentation's own preset. Components carry it as text (column_preset_key).
struct Preset_key {
  std::int32_t id = 0;
  std::string name;
  [[nodiscard]] std::string text() const { return column_preset_key(id, name); }
  // The key of a text column_preset_key made; a text without the number
  // reads as the name of key 0.
  [[nodiscard]] static Preset_key from_text(const std::string& text);
};
// The key of collection instructions: the tree key they collect for.
struct Collector_key {
  std::string tree_key;
};

// Puts a copy into the current content and, unless transient, the stored
// content; the result is the current content's.
Column_preset_definition* put_column_preset(Presentation_header& header, const Column_preset_definition& preset);
General_spreadsheet_presentation_settings* put_general_settings(Presentation_header& header,
                                                                const General_spreadsheet_presentation_settings& settings);
Column_templates_definition* put_column_templates(Presentation_header& header,
                                                  const Column_templates_definition& templates);

// Stores a copy of any component under a name in the stored content as a
// saved version (the base one too with `as_base`, the mark taken from the
// old base), deleting an older saved copy of that kind, key and name; true
// when one was deleted. A transient kind is refused (false, nothing stored).
bool store_named_copy(Presentation_header& header, const Presentation_component& component, const std::string& name,
                      bool as_base);
// A working copy (present, neither base nor held) of the saved version of a
// kind and key under a name: the header's stored content first, then the base
// repositories'. Null when none; the header does not change.
[[nodiscard]] std::unique_ptr<Presentation_component> load_named_copy(Presentation_header& header,
                                                                      const Presentation_library* library,
                                                                      std::int16_t kind, const std::string& key,
                                                                      const std::string& name);
// The saved general settings and collection instructions of a name, as
// load_named_copy finds them.
[[nodiscard]] std::unique_ptr<General_spreadsheet_presentation_settings> load_named_general_settings(
    Presentation_header& header, const Presentation_library* library, const std::string& number,
    const std::string& name);
[[nodiscard]] std::unique_ptr<Auto_collector_instructions> load_named_auto_collector_instructions(
    Presentation_header& header, const Presentation_library* library, const Collector_key& key,
    const std::string& name);
// Replaces the instructions saved under the name with a copy of `current`
// (the base version too for "Initial"), as a preset switch does when the saved
// ones are of another form than the current one.
void refresh_named_auto_collector_instructions(Presentation_header& header, const Auto_collector_instructions& current,
                                               const std::string& name);

// A named preset: the columns, and with them the tree's collection
// instructions and the general settings (each when given), saved under one
// name. "Initial" makes each the base version new working versions start
// from. An empty or blank name is refused (false, with the reason) and
// nothing changes.
bool save_named_preset(Presentation_header& header, const Column_preset_definition& preset,
                       const Auto_collector_instructions* instructions,
                       const General_spreadsheet_presentation_settings* settings, const std::string& name,
                       std::string& error);
// Removes the preset saved under the name, with the instructions and settings
// saved with it; the working versions stay as they are. False when no preset
// has the name.
bool delete_named_preset(Presentation_header& header, const Preset_key& key, const Collector_key& tree,
                         const std::string& settings_number, const std::string& name);

// Index of the last absent version of the key with that entry name, -1 when none.
int find_column_preset_by_name(const Component_array& array, const std::string& key, const std::string& entry);
// Stores a copy of the preset under the entry name in the stored content as an
// absent version (base too with `as_base`), deleting an older copy of that
// name; true when one was deleted. A transient kind is refused (false).
bool store_column_preset_copy(Presentation_header& header, const Column_preset_definition& preset,
                              const std::string& entry, bool as_base = false);
// Carries the pattern's named variants of the presentation's preset into the
// header's stored content (each made the version in use of the header) and
// the pattern's column templates into the header; the pattern is only read.
// Returns a copy of the first variant carried over, null when none.
std::unique_ptr<Column_preset_definition> copy_pattern_column_presets(Presentation_header& header,
                                                                      Presentation_header& pattern,
                                                                      const Presentation_library& library);
// Appends the pattern's column templates to the header's (created when missing).
void copy_pattern_column_templates(Presentation_header& header, Presentation_header& pattern,
                                   const Presentation_library& library);

// The names of the saved presets of a key, each once, in the order the
// enumeration below meets them (the header's, then the base repositories').
[[nodiscard]] std::vector<std::string> saved_column_preset_names(Presentation_header& header,
                                                                 const Presentation_library* library,
                                                                 const std::string& key);
// A working copy (present, neither base nor held) of the saved preset of that
// name: the header's stored content first, then the base repositories'. Null
// when no preset has the name; nothing in the header changes either way.
[[nodiscard]] std::unique_ptr<Column_preset_definition> load_named_column_preset(Presentation_header& header,
                                                                                 const Presentation_library* library,
                                                                                 const std::string& key,
                                                                                 const std::string& name);
// Saves a copy of the preset under a name, as store_column_preset_copy does;
// an empty or blank name is refused (false, with the reason) and nothing changes.
bool save_named_column_preset(Presentation_header& header, const Column_preset_definition& preset,
                              const std::string& name, std::string& error);
// Removes the saved preset of that name from the stored content; the working
// preset of the key stays as it is. False when there is none.
bool delete_saved_column_preset(Presentation_header& header, const std::string& key, const std::string& name);

// The stored content of a header as it was when taken, put back on restore
// (what an editor that saves and deletes presets at once does on cancel).
class Stored_content_snapshot {
public:
  explicit Stored_content_snapshot(const Presentation_header& header);
  void restore(Presentation_header& header) const;

private:
  std::vector<std::unique_ptr<Presentation_component>> m_copies;
};

// Enumerates the saved versions (present flag clear) of a kind and key: the
// header's stored content, then the stored content of each base-repository
// presentation of its signature, walked with its own iterator. States: 0
// before, 1 in the header, 2 in a base presentation, 3 finished (final).
class Saved_preset_enumerator {
public:
  Saved_preset_enumerator(Presentation_header* header, const Presentation_library& library, std::int16_t kind,
                          std::string key);
  bool next();
  // "?" before the first, the entry's name (states 1 and 2), "?!" when
  // finished, "?*?" for any other state.
  [[nodiscard]] std::string current_name() const;
  [[nodiscard]] int state() const noexcept { return m_state; }
  [[nodiscard]] Presentation_component* current() const;

private:
  bool scan();
  int m_state = 0;
  const Component_array* m_array = nullptr;
  Presentation_header* m_header;
  const Presentation_library* m_library;
  Repository_presentations_iterator m_walk;
  int m_index = -1;
  std::int16_t m_kind;
  std::string m_key;
};

// The next absent version after `start`, -1 when none. Every element is
// visited, the last one included.
int find_next_absent_index(const Component_array& array, int start, std::int16_t kind, const std::string& key);
// The entry name at an index, "BAAD INDEX" past the end.
std::string string_list_item(const Component_array& array, int index);
// Removes the present version that is this component from the current content
// (and from the stored content unless transient); the result is the current
// content's.
bool remove_auto_collector_instructions(Presentation_header& header, const Presentation_component& component);
// The version in use of each (kind, key), found as find_or_clone finds it (a
// base version is first taken into the header), is taken out of the current
// content and, unless transient, the stored content. Every version is found
// before any is taken out. Returns how many were taken out.
int remove_current_versions(Presentation_header& header, const Presentation_library& library,
                            const std::vector<std::pair<std::int16_t, std::string>>& keys);
// Deletes the named version of a key from the stored content.
bool delete_named_auto_collector_instructions(Presentation_header& header, std::int16_t kind, const std::string& key,
                                              const std::string& name);

}  // namespace kernel
