// The column editor's modal dialog (Windows only): a list of the columns
// with buttons that show, hide and move the selected one, and the saved
// presets: choosing one loads it, Save keeps the columns under the typed
// name ("Save as..." asks it, proposing "Initial", the base definitions'
// name; so does Save without a name), Delete drops the named one
// once the user confirms it; OK applies and closes, Cancel closes and
// puts the presets back. Beside them the properties of the chosen column (or,
// after "Spreadsheet settings", of the general settings), one row each, its
// name, a tab and its value: Set writes the typed or chosen value into the
// chosen row, the value box offering the names of an enumerated property;
// the name box offers the names the chosen row can take and puts the one
// chosen into it with its value (F3 in the property list adds an empty row).
// "Tree levels" switches the list to the presentation's tree levels (added,
// moved and deleted) and back; in the list Delete removes the chosen column
// or level, F3 adds one after it and Escape cancels. The lists
// refill when the editor's refresh commands reach them through the thread's
// update queue, their content made by the lists' knobs. The column templates
// list beside them: "<" and "<<" copy the chosen or every column into the
// templates, ">" and ">>" put the chosen or every template after the chosen
// column. The simple editor's "Only visible" lists the shown columns only,
// and a double click on one of its rows hides or shows that column. While the
// editor runs, the application's idle work goes on.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/afx/afx_dlg.h"
#include "spreadsheet/window/column_editor.h"
#include "spreadsheet/window/column_editor_lists.h"

class Column_editor_dialog : public CDialog {
public:
  Column_editor_dialog(Column_editor& editor, CWnd* parent);
  ~Column_editor_dialog() override;
  Column_editor_dialog(const Column_editor_dialog&) = delete;
  Column_editor_dialog& operator=(const Column_editor_dialog&) = delete;

  // The list's text of a column: its name, " (hidden)" after a hidden one.
  [[nodiscard]] static std::string entry_text(const Column_editor_entry& column);
  // The list's text of a tree level.
  [[nodiscard]] static std::string level_text(const Tree_preview_item& level, std::size_t index);
  // The property rows: of the settings, else of the column (or, listing tree
  // levels, the level) at that place; first those the property list's knob
  // lists (what differs from the defaults), then every other name.
  [[nodiscard]] static std::vector<std::string> property_rows(const Column_editor& editor, bool settings,
                                                              int column);
  // A property row's text: the name, a tab and the value it has now.
  [[nodiscard]] static std::string property_row(const Column_editor& editor, bool settings, int column,
                                                std::string_view name);

protected:
  BOOL OnInitDialog() override;
  afx_msg void on_show();
  afx_msg void on_hide();
  afx_msg void on_up();
  afx_msg void on_down();
  afx_msg void on_preset_chosen();
  afx_msg void on_preset_dropdown();
  afx_msg void on_preset_save();
  afx_msg void on_preset_delete();
  afx_msg void OnPresetSaveAs();
  afx_msg void OnColumnChosen();
  afx_msg void OnPropertyChosen();
  afx_msg void OnPropertySet();
  // A name chosen in the name box goes into the chosen row with its value.
  afx_msg void OnPropertyNameChosen();
  // A double click on a yes/no row writes the other value; other rows stay.
  afx_msg void OnPropertyToggle();
  afx_msg void OnShowSettings();
  afx_msg void OnListMode();
  // The simple editor's "Only visible" switch.
  afx_msg void OnOnlyVisible();
  // A double click on the simple list's row ticks or clears its visible cell.
  afx_msg void OnColumnToggle();
  afx_msg void OnLevelAdd();
  afx_msg void OnLevelDelete();
  afx_msg void OnTemplateCopy();
  afx_msg void OnTemplateCopyAll();
  afx_msg void OnTemplateAdd();
  afx_msg void OnTemplateAddAll();
  afx_msg LRESULT OnKickIdle(WPARAM wparam, LPARAM lparam);
  afx_msg LRESULT OnEnterIdle(WPARAM wparam, LPARAM lparam);
  DECLARE_MESSAGE_MAP()

private:
  // A list's window as the update queue addresses it.
  struct List_target final : User_assistance_interface {
    std::function<void(Update_content_commands&)> refill;
    void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t) override {
      if (batch && refill) refill(*batch);
    }
  };
  static LRESULT CALLBACK list_keys(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                    DWORD_PTR data);
  void on_column_commands(Update_content_commands& batch);
  void on_property_commands(Update_content_commands& batch);
  void on_template_commands(Update_content_commands& batch);
  // Lists the template list knob's rows.
  void fill_templates();
  // Lists the editor's columns or levels with the given one selected.
  void fill(int selected);
  [[nodiscard]] int selected() const;
  // The column (or tree level) the chosen row stands for, -1 for none.
  [[nodiscard]] int selected_column() const;
  void show_selected(bool visible);
  void move_selected(int by);
  void fill_presets(const std::string& text);
  // The mode button's text and the buttons that act in the mode shown.
  void show_list_mode();
  [[nodiscard]] std::string preset_text() const;
  void say(const std::string& text);
  // Lists the properties shown now, the given row chosen.
  void fill_properties(int row);
  [[nodiscard]] std::string chosen_property() const;
  void fill_property_names(const std::string& chosen);
  // What the name box (cell 0) or the value box (cell 1) offers for a
  // property row, picked as the editor's property list drops its lists;
  // empty where that list drops none.
  [[nodiscard]] std::vector<std::string> offered(int cell, const std::string& name);
  // An empty row below the chosen property row (at the end without one).
  void insert_property_row();
  Column_editor& m_editor;
  bool m_settings_shown = false;
  List_target m_column_target;
  List_target m_property_target;
  List_target m_template_target;
  // The content of the column list (columns or tree levels) and of the
  // template list; the property list's rows come from its knob as it is
  // filled.
  std::unique_ptr<Column_spreadsheet_knob> m_column_knob;
  Template_spreadsheet_knob m_template_knob;
  // The preset box's list, refilled each time the box opens.
  kernel::iTable_spreadsheet m_preset_list;
  // What the name box and the value box offer for the property chosen.
  kernel::iTable_spreadsheet m_choice_list;
};

// The window editors open in when the program has one (the lists over the
// grid window); true when it ended with OK. The dialog otherwise.
using Column_editor_runner = bool (*)(Column_editor& editor, HWND parent);
void set_column_editor_runner(Column_editor_runner runner) noexcept;

// Shows an editor's dialog over the window it was made for.
class Column_editor_dialog_window : public iColumn_editor_window {
public:
  explicit Column_editor_dialog_window(CWnd* parent) : m_parent(parent) {}
  bool run(Column_editor& editor) override;

private:
  CWnd* m_parent;
};
