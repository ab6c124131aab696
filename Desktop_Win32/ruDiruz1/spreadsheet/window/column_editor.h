// The column editor over a presentation's column list: which columns show
// and their order, written into the edited presentation when the editor
// closes with its apply command (as the project's view state of it).
//
// The column editor (`spreadsheet/window/column_editor`, portable, with its dialog
// `Column_editor_dialog` for Windows): the least of a column editor the table's Setup needs.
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
// `load_named_column_preset`, `save_named_column_preset`, `delete_saved_column_preset`); saves and
// deletes change the stored content at once and a `Stored_content_snapshot` taken at the start puts
// it back when the editor is cancelled or closed, so Cancel leaves no trace. Column properties and
// templates are not edited. Every property of a column and of the general settings is read and
// written by its display name (`column_property`, `set_column_property`, `setting`,
// `set_setting`) on the working copies of the preset and the settings, which apply puts into the
// presentation (with the widths written, so the table shows them at once); cancel leaves both as
// they were.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/presentation/presentation_library.h"
#include "platform/zoZE010/variant.h"
#include "spreadsheet/presentation/presentation_contract.h"

// The modal loops of column editors now running; the spreadsheet's
// column-header menu stays empty while there is one.
[[nodiscard]] int column_editor_modal_count() noexcept;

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
  [[nodiscard]] const std::vector<Column_editor_entry>& columns() const noexcept { return m_columns; }
  [[nodiscard]] bool running() const noexcept { return m_running; }
  [[nodiscard]] const std::string& tree_key() const noexcept { return m_tree_key; }
  [[nodiscard]] Source_kind source_kind() const noexcept { return m_source_kind; }
  // False for a column that is not there or that already is so.
  bool set_visible(std::size_t column, bool visible);
  // Moves a column by `by` places (clamped to the list); false when it stays.
  bool move(std::size_t column, int by);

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

  // The presentation's saved presets, by name.
  [[nodiscard]] std::vector<std::string> preset_names() const;
  // Makes the saved preset of that name the edited one; false, with nothing
  // changed, when there is none.
  bool load_preset(const std::string& name);
  // Saves the edited columns under a name at once (put back when the editor
  // is cancelled); false with the reason for an empty name.
  bool save_preset(const std::string& name, std::string& error);
  // Deletes the saved preset of that name (put back on cancel); the edited
  // columns stay as they are.
  bool delete_preset(const std::string& name);

  // Runs the window modally: 0 when the editor runs already, has no window or
  // presentation, or was not ended with apply; else the outcome, the changes
  // written into the presentation first.
  int run_modal();
  // Forgets the columns and the window; a later run_modal answers 0.
  void destroy();

protected:
  [[nodiscard]] virtual int applied_outcome() const noexcept {
    return m_owner ? column_editor_outcome::collection : column_editor_outcome::columns;
  }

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
  iColumn_editor_window* m_window = nullptr;
  bool m_running = false;
};

// The editor of a spreadsheet's own column list: its changes are the
// spreadsheet's columns only.
class Simple_column_editor : public Column_editor {
public:
  Simple_column_editor(kernel::Presentation_header* presentation, std::string tree_key, Source_kind source_kind,
                       const Presentation_contract& contract)
      : Column_editor(presentation, std::move(tree_key), source_kind, contract, nullptr) {}

protected:
  [[nodiscard]] int applied_outcome() const noexcept override { return column_editor_outcome::columns; }
};
