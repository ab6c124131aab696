// The column editor over a presentation's column list: which columns show
// and their order, written into the edited presentation when the editor
// closes with its apply command (as the project's view state of it).
//
// The column editor (`spreadsheet/window/column_editor`, portable): the program shows both
// editors in the window of `column_editor/win` ("ColumnEditorDialog"); `Column_editor_dialog`
// (Windows) stands in where no such window is installed.
// `Simple_column_editor` (command 1025, offered last in the header menu outside Gantt
// presentations) lists the columns of the table's preset; shown, hidden and moved, they are written
// on OK into the presentation as view state (`Column_visibility_component` beside the column
// order), which `get_column_preset` applies and the project keeps. `Column_editor` (command 1026)
// edits the pattern presentation and, on OK, the table takes the pattern's collection instructions
// (`find_pattern_collection_instructions`). `column_editor_modal_count` counts running editors; the
// header menu is empty while one runs. The editor works on a copy of the preset: its dialog lists
// the presentation's saved presets, loads the one chosen (a name no preset has loads nothing),
// saves the columns as edited under the typed name (an empty or blank name is refused with its
// reason) and deletes a saved one without touching the working preset (`saved_column_preset_names`,
// `load_named_column_preset`, `save_named_preset`, `delete_named_preset`; a preset is saved with
// the tree levels as compiled and the general settings, which loading brings back); saves and
// deletes change the stored content at once and a `Stored_content_snapshot` taken at the start puts
// it back when the editor is cancelled or closed, so Cancel leaves no trace. Columns are copied
// into a working copy of the column templates and templates into the columns (`copy_column_to_templates`,
// `add_selected_template`, ...), which apply puts into the presentation. The tree levels of the presentation's collector instructions are listed in the second
// list mode, read and written by property name, added, moved and deleted, and compiled into new
// instructions on apply, which regroups the table; there an attribute of the items a level's rows
// carry goes into a column's cell of the level, and an association of the row type into a new
// level or the chosen one's grouping. The editor never refills its lists itself: it
// posts a refresh command for each list on the thread's update queue, where a pending one for the
// same list merges with the newer. Every property of a column and of the general settings is read and
// written by its display name (`column_property`, `set_column_property`, `setting`,
// `set_setting`) on the working copies of the preset and the settings, which apply puts into the
// presentation (with the widths written, so the table shows them at once); cancel leaves both as
// they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/presentation/table_spreadsheet.h"
#include "platform/kernel/presentation/tree_preview.h"
#include "platform/zoZE010/variant.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/sheet/update_commands.h"

// The modal loops of column editors now running; the spreadsheet's
// column-header menu stays empty while there is one.
[[nodiscard]] int column_editor_modal_count() noexcept;

// The idle count the application's idle work runs with for an idle message
// of the editor's window: a kick (0x36A) gives its count; an enter-idle
// (0x121, whose parameter is the window of a modal child, not a count) starts
// a new idle period, 0.
[[nodiscard]] long column_editor_idle_count(unsigned message, std::intptr_t lparam) noexcept;

// What an editor that closed with its apply command changed: the columns of
// the presentation (1), or also what the owner header takes from the edited
// presentation, so that the owner's rows are collected anew (2); 0 when it
// was not applied.
namespace column_editor_outcome {
inline constexpr int none = 0;
inline constexpr int columns = 1;
inline constexpr int collection = 2;
}  // namespace column_editor_outcome

class Column_editor;

// One tree level of the edited presentation, as the editor holds it while it
// runs: built from the collector instructions, compiled back on apply.
using Tree_preview_item = kernel::Tree_preview_item;

// The refresh commands of the editor's three lists, posted on the thread's
// update queue to the list's window.
namespace column_editor_command {
inline constexpr std::uint32_t property_list = 0x20001031;
inline constexpr std::uint32_t template_list = 0x20001032;
inline constexpr std::uint32_t column_list = 0x20001033;
}  // namespace column_editor_command

struct Column_knob_command final : Update_content_command {
  Column_knob_command() noexcept : Update_content_command(column_editor_command::column_list) {}
  const kernel::Column_preset_definition* preset = nullptr;
  // the instructions whose levels to show (tree levels), null for the columns
  const kernel::Auto_collector_instructions* instructions = nullptr;
  std::int32_t flags = 0;
  std::int32_t column_shift = 0;  // added to the selected column after the refill
  std::int32_t row_shift = 0;     // added to the selected row after the refill
};

struct Template_list_command final : Update_content_command {
  Template_list_command() noexcept : Update_content_command(column_editor_command::template_list) {}
  const kernel::Column_templates_definition* templates = nullptr;
  const void* source = nullptr;  // the type whose attributes to list, or null
  std::int32_t flags = 0;
};

struct Property_list_command final : Update_content_command {
  Property_list_command() noexcept : Update_content_command(column_editor_command::property_list) {}
  const kernel::Column_definition_record* column = nullptr;
  std::int32_t expression_set = -1;
  const Tree_preview_item* level = nullptr;
  const kernel::General_spreadsheet_presentation_settings* settings = nullptr;
  std::int32_t flags = 0;
};

// Refreshes the simple editor posts to its list: the list anew (64), or its
// rows only with the selection kept (65).
namespace column_list_refresh {
inline constexpr int wide = 0x40;
inline constexpr int keep_and_wide = 0x41;
}  // namespace column_list_refresh

// What the editor's list shows.
namespace column_list_mode {
inline constexpr int columns = 1;
inline constexpr int tree_levels = 2;
}  // namespace column_list_mode

// The window of an editor: shows it modally and answers true when it ended
// with its apply-and-close command.
class iColumn_editor_window {
public:
  virtual ~iColumn_editor_window() = default;
  virtual bool run(Column_editor& editor) = 0;
};

struct Column_editor_entry {
  std::string name;
  bool visible = true;
  friend bool operator==(const Column_editor_entry&, const Column_editor_entry&) = default;
};

class Column_editor {
public:
  // Edits the presentation's columns as the contract shows them; owner: the
  // header that takes its collection from the edited presentation, or null.
  Column_editor(kernel::Presentation_header* presentation, std::string tree_key, Source_kind source_kind,
                const Presentation_contract& contract, kernel::Presentation_header* owner);
  virtual ~Column_editor() = default;
  Column_editor(const Column_editor&) = delete;
  Column_editor& operator=(const Column_editor&) = delete;

  void set_window(iColumn_editor_window* window) noexcept { m_window = window; }
  // The simple editor of a spreadsheet's own column list.
  [[nodiscard]] virtual bool is_simple_editor() const noexcept { return false; }
  // The list shows the visible columns only (the simple editor's switch).
  [[nodiscard]] virtual bool lists_visible_columns_only() const noexcept { return false; }
  // The rows of the column list: every column, or the visible ones.
  [[nodiscard]] std::size_t listed_row_count() const noexcept;
  // The column a row of the list stands for, -1 past the rows.
  [[nodiscard]] int listed_row_column(int row) const noexcept;
  // The n-th visible column and its place, null and -1 past the visible ones.
  [[nodiscard]] const kernel::Column_definition_record* visible_column_at(int n) const;
  [[nodiscard]] int visible_column_index(int n) const noexcept;
  // "Up" and "Down" on a row of the list; false when it stays.
  virtual bool move_listed(int row, int by) { return row >= 0 && move(static_cast<std::size_t>(row), by); }
  // ">" and ">>" after a row of the list (-1: none chosen).
  virtual bool add_template_after_row(int template_row, int row) { return add_selected_template(template_row, row); }
  virtual bool add_all_templates_after_row(int row) { return add_all_templates(row); }
  // A row of the column list was edited: the simple editor writes it into
  // its column; the column editor writes its columns through the properties.
  virtual bool on_list_row_edited(const kernel::iTable_spreadsheet&, int) { return false; }
  // Reads a row of the full column list (caption, first expression, width,
  // type, visible, show icon) back into its column; false for a row that
  // lists none or a type no cell type has.
  bool store_listed_row(const kernel::iTable_spreadsheet& table, int row);
  // The library whose base repositories' saved presets are offered too (null: the presentation's only).
  void set_library(const kernel::Presentation_library* library) noexcept { m_library = library; }
  [[nodiscard]] const std::vector<Column_editor_entry>& columns() const noexcept { return m_columns; }
  [[nodiscard]] bool running() const noexcept { return m_running; }
  [[nodiscard]] const std::string& tree_key() const noexcept { return m_tree_key; }
  [[nodiscard]] Source_kind source_kind() const noexcept { return m_source_kind; }
  // False for a column that is not there or that already is so.
  bool set_visible(std::size_t column, bool visible);
  // Moves a column by `by` places (clamped to the list); false when it stays.
  bool move(std::size_t column, int by);
  // A new text column "C<n>" after the selected one (appended when none is,
  // -1), n the place it takes; false without a preset.
  bool new_column(int selected);
  // Removes the listed column; false for one that is not there.
  bool delete_column(std::size_t column);

  // A property of a listed column by its display name, on an expression set
  // (-1: the definitions of every set); value_kind as the property transfer
  // gives it. No value for a column that is not there.
  [[nodiscard]] variant column_property(std::size_t column, std::string_view name, int set, int& value_kind) const;
  // Writes it into the working copy (applied with the rest); false, with
  // nothing changed, for a column that is not there or a property the
  // editor does not write.
  bool set_column_property(std::size_t column, std::string_view name, const variant& value, int set = -1);
  // The working copy of the general settings (default ones for a presentation
  // without): false only for an editor without a preset.
  [[nodiscard]] bool has_settings() const noexcept { return m_settings.has_value(); }
  [[nodiscard]] variant setting(std::string_view name, int& value_kind) const;
  bool set_setting(std::string_view name, const variant& value);

  // The names a property's value is chosen from: the coordinate roles, the
  // none forcings or the cell types ("TEXT" on, the empty type left out);
  // none for a property without a value list.
  [[nodiscard]] static std::vector<std::string_view> value_choices(std::string_view property);
  // The property names offered for the selection: every setting; a tree
  // level's; a column's on an expression set; its six own ones without one.
  [[nodiscard]] std::vector<std::string_view> property_choices(bool settings, int column, int set) const;

  // The saved presets, by name: the presentation's, then those of its base repositories.
  [[nodiscard]] std::vector<std::string> preset_names() const;
  // Makes the saved preset of that name the edited one, with the tree levels
  // and general settings saved with it (each when saved); a tree saved in
  // another form than the current one is not taken: the levels go back to the
  // working tree, which the name then keeps. False, with nothing changed,
  // when no preset has the name.
  bool load_preset(const std::string& name);
  // Saves the edited columns, the tree levels as compiled now and the general
  // settings under a name at once (put back when the editor is cancelled);
  // false with the reason for an empty name.
  bool save_preset(const std::string& name, std::string& error);
  // Deletes the saved preset of that name with what was saved with it (put
  // back on cancel); the edited columns stay as they are.
  bool delete_preset(const std::string& name);

  // The list shown: columns or tree levels; false for a mode it has not or
  // tree levels without collector instructions.
  [[nodiscard]] int list_mode() const noexcept { return m_list_mode; }
  bool set_list_mode(int mode);
  [[nodiscard]] const std::vector<Tree_preview_item>& tree_levels() const noexcept { return m_levels; }
  [[nodiscard]] bool has_tree_levels() const noexcept { return m_instructions.has_value(); }
  // A tree level's property by its display name; no value for a name of none.
  [[nodiscard]] variant expression_set_to_value(std::string_view name, int index) const;
  // Writes it; nothing changes for a name of none or a level not there.
  void value_to_expression_set(std::string_view name, variant value, int index);
  // A new level after `at` (at the end for a place past the list), a copy of
  // the level there without its grouping; false without instructions.
  bool add_tree_level(std::size_t at);
  // The type of the items the listed rows stand for (an activity table's
  // activities); null when the source does not say.
  [[nodiscard]] const kernel::qType* row_type() const noexcept { return m_row_type; }
  void set_row_type(const kernel::qType* type) noexcept { m_row_type = type; }
  // When the contract's root did not tell it: the type of the store that
  // the instructions (or the contract) name the rows by.
  void take_row_type_from(const kernel::qStore& store);
  // The type of the item a level's group rows carry: the target of the row
  // type's association its group item names ("self.Location"); null for
  // none, or a level not there.
  [[nodiscard]] const kernel::qType* level_type(int level) const;
  // The template list's attribute in a cell of the tree-level list (row r
  // is level r - 1, column 3 + k the column k): "self." and the attribute
  // become that column's source expression on that level; false, with
  // nothing changed, for any other cell or an empty name.
  bool write_attribute_expression(int cell_column, int row, std::string_view attribute);
  // A level grouping the rows by an association of the row type: after the
  // level of that row of the tree-level list (at the end for the caption
  // row); its group rows carry the associated item and show its name. False
  // for a name that is no association of the row type.
  bool add_association_level(int row, std::string_view association);
  // The expression set whose expressions a new level whose group rows carry
  // items of that type shows: that of the first level of the opening tree
  // carrying such items, the item rows' for the row type, else a set no
  // column has (it shows nothing until expressions are written).
  [[nodiscard]] int add_expressions_for_type(const kernel::qType* type) const;
  // The level of that row groups by the association instead; false for the
  // caption row, a row of no level or a name that is no association.
  bool set_level_association(int row, std::string_view association);
  // Levels deleted, moved and added keep every reference naming the level it
  // named (a reference to a deleted level names none).
  bool delete_tree_level(std::size_t at);
  bool move_tree_level(std::size_t at, int by);
  // Reads the tree-level list's rows back (row r is level r - 1, after the
  // caption row): the tree definition text (a group expression, " --> " and
  // a reference number), the expression set index, and each column's source
  // expression on that level; false outside the tree-level mode.
  bool store_tree_rows(const kernel::iTable_spreadsheet& table);
  // The collector instructions as the levels now are.
  [[nodiscard]] std::optional<kernel::Auto_collector_instructions> compiled_instructions() const;
  // On apply: whether the tree levels compile otherwise than the
  // instructions the editor started from (or the settings' "Auto expand
  // level" or "Options item source" changed); when they do, the compiled
  // instructions go into the presentation. A tree edited back to what it was
  // stores nothing and leaves the rows as they are.
  bool store_tree_if_changed();
  // The columns' expression sets in the order of the levels: level k takes
  // the set its "Expression set index" names, the item rows the item rows'.
  void compile_expression_sets(kernel::Column_preset_definition& preset) const;

  // The windows of the three lists, which take the refresh commands; null
  // for a list that is not there.
  void set_list_targets(User_assistance_interface* columns, User_assistance_interface* templates,
                        User_assistance_interface* properties) noexcept {
    m_column_target = columns;
    m_template_target = templates;
    m_property_target = properties;
  }
  [[nodiscard]] const kernel::Column_preset_definition* working_preset() const noexcept {
    return m_preset ? &*m_preset : nullptr;
  }
  [[nodiscard]] const kernel::General_spreadsheet_presentation_settings* working_settings() const noexcept {
    return m_settings ? &*m_settings : nullptr;
  }
  // The column of the working preset that the list shows at a place.
  [[nodiscard]] const kernel::Column_definition_record* listed_column(std::size_t column) const {
    return const_cast<Column_editor*>(this)->preset_column(column);
  }
  // Refreshes of the lists, merged while they wait.
  void queue_column_change(const kernel::Auto_collector_instructions* instructions, int flags, int column_shift,
                           int row_shift);
  void queue_template_change(const void* source, const kernel::Column_templates_definition* templates, int flags);
  virtual void queue_property_change(const Tree_preview_item* level, const kernel::Column_definition_record* column,
                                     int expression_set, int flags);
  // Shows the working general settings in the property list.
  void queue_settings_change(int flags);
  // What the template list shows (template_list_content) and the template
  // columns it lists, sorted by caption.
  [[nodiscard]] int template_list_content() const noexcept { return m_template_content; }
  void set_template_list_content(int content) noexcept { m_template_content = content; }
  [[nodiscard]] std::vector<const kernel::Column_definition_record*>& templated_columns() noexcept {
    return m_templated_columns;
  }
  // The working copy of the presentation's column templates (put into it on
  // apply), null for an editor without a preset.
  [[nodiscard]] const kernel::Column_templates_definition* column_templates() const noexcept {
    return m_templates ? &*m_templates : nullptr;
  }
  // Copies a listed column into the templates; false when a template has its
  // caption already.
  bool copy_column_to_templates(std::size_t column);
  // Copies every column no template has the caption of; false when none.
  bool copy_all_columns_to_templates();
  // Puts a copy of the template that the template list shows at that row
  // after the selected column (at the end for -1); false for a row not there
  // or a caption a listed column has already.
  bool add_selected_template(int template_row, int selected);
  // Puts every template, in their stored order, after the selected column;
  // templates whose caption a listed column has are passed over.
  bool add_all_templates(int selected);
  // Removes the template the template list shows at that row from the
  // working templates; false, with nothing changed, outside the column list
  // mode, while the list shows no templates, or for a row not there.
  bool delete_template(int template_row);
  // The instructions the list shows in tree-level mode (the working copy).
  [[nodiscard]] const kernel::Auto_collector_instructions* collector_instructions() const noexcept {
    return m_instructions ? &*m_instructions : nullptr;
  }

  // Runs the window modally: 0 when the editor runs already, has no window or
  // presentation, or was not ended with apply; else the outcome, the changes
  // written into the presentation first.
  int run_modal();
  // Forgets the columns and the window; a later run_modal answers 0.
  void destroy();

protected:
  [[nodiscard]] virtual int applied_outcome() const noexcept {
    return m_owner || m_levels_changed ? column_editor_outcome::collection : column_editor_outcome::columns;
  }
  [[nodiscard]] bool levels_changed() const noexcept { return m_levels_changed; }
  // Swaps two columns of the list and refreshes it, the selection moved by `by`.
  void swap_columns(std::size_t a, std::size_t b, int by);
  // Writes a listed column's caption, width, visibility, icon display and
  // (given) source expression on the first set; false for a column not there.
  bool write_listed_column(std::size_t column, const std::string& caption, std::int32_t width, bool visible,
                           bool show_icon, const std::string* source);

private:
  void apply();
  void apply_settings();
  [[nodiscard]] kernel::Column_preset_definition edited_preset() const;
  // The working preset's column that the list shows at a place, null when none.
  [[nodiscard]] kernel::Column_definition_record* preset_column(std::size_t column);

  kernel::Presentation_header* m_presentation;
  std::string m_tree_key;
  Source_kind m_source_kind;
  kernel::Presentation_header* m_owner;
  std::string m_preset_key;
  std::vector<Column_editor_entry> m_columns;
  // The working copy of the preset; loaded: a saved one replaced it.
  std::optional<kernel::Column_preset_definition> m_preset;
  bool m_loaded = false;
  bool m_properties_changed = false;  // a column property was written
  // The working copy of the general settings, put into the presentation on apply.
  std::optional<kernel::General_spreadsheet_presentation_settings> m_settings;
  bool m_settings_changed = false;
  // The settings the table uses now: they take the edited ones in place on
  // apply, so that the table shows them at once.
  kernel::General_spreadsheet_presentation_settings* m_live_settings = nullptr;
  bool m_presets_changed = false;  // saved or deleted during this run
  // The working copy of the collector instructions and its tree levels.
  std::optional<kernel::Auto_collector_instructions> m_instructions;
  // The general settings as the editor found them, for the tree's compare.
  std::optional<kernel::General_spreadsheet_presentation_settings> m_initial_settings;
  std::vector<Tree_preview_item> m_levels;
  std::vector<Tree_preview_item> m_opening_levels;  // the tree the editor started from
  bool m_levels_changed = false;
  int m_list_mode = column_list_mode::columns;
  User_assistance_interface* m_column_target = nullptr;
  User_assistance_interface* m_template_target = nullptr;
  User_assistance_interface* m_property_target = nullptr;
  iColumn_editor_window* m_window = nullptr;
  const kernel::Presentation_library* m_library = nullptr;
  const kernel::qType* m_row_type = nullptr;
  std::string m_row_type_name;  // the contract's source type, when it names one
  int m_template_content = 0;
  std::optional<kernel::Column_templates_definition> m_templates;
  bool m_templates_changed = false;
  std::vector<const kernel::Column_definition_record*> m_templated_columns;
  bool m_running = false;
};

// The editor of a spreadsheet's own column list: its changes are the
// spreadsheet's columns only.
// With "Only visible" on, its list shows the visible columns only: "Up" and
// "Down" swap a column with the next visible one, leaving the hidden ones in
// place, and templates go in after the chosen visible column (after the last
// visible one when none is chosen).
class Simple_column_editor : public Column_editor {
public:
  Simple_column_editor(kernel::Presentation_header* presentation, std::string tree_key, Source_kind source_kind,
                       const Presentation_contract& contract)
      : Column_editor(presentation, std::move(tree_key), source_kind, contract, nullptr) {}
  [[nodiscard]] bool is_simple_editor() const noexcept override { return true; }
  [[nodiscard]] bool lists_visible_columns_only() const noexcept override { return m_only_visible; }
  // Switches "Only visible" and refreshes the list.
  void set_only_visible(bool on);
  bool move_listed(int row, int by) override;
  bool add_template_after_row(int template_row, int row) override;
  bool add_all_templates_after_row(int row) override;
  // The row's caption (cell 0), width, cell type, visible and show-icon
  // cells after the expression cells go into the column the row stands for;
  // with the caption flag also the text of cell 1 as the first set's source
  // expression. False, with nothing written, for a type no cell type has.
  bool on_list_row_edited(const kernel::iTable_spreadsheet& table, int row) override;
  [[nodiscard]] bool caption_flag() const noexcept { return m_caption_flag; }
  void set_caption_flag(bool on) noexcept { m_caption_flag = on; }

protected:
  [[nodiscard]] int applied_outcome() const noexcept override {
    return levels_changed() ? column_editor_outcome::collection : column_editor_outcome::columns;
  }

private:
  // The column after which an insertion goes for a row: the last visible
  // one for none; -1 when none is visible (appended).
  [[nodiscard]] int insertion_column(int row) const noexcept;
  bool m_only_visible = false;
  bool m_caption_flag = false;
};

// A click on a check cell of the simple list: an empty or null value and one
// that tests zero become the integer 1; one that tests non-zero becomes the
// zero of its kind (an integer keeps its code, a number the floating zero, a
// reference null, a span zero). A text that tests non-zero raises variant
// error 50, leaving the cell as it was.
[[nodiscard]] variant toggled_check_value(const variant& value);
