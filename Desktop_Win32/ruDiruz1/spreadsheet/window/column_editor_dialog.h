// The column editor's modal dialog (Windows only): a list of the columns
// with buttons that show, hide and move the selected one, and the saved
// presets: choosing one loads it, Save keeps the columns under the typed
// name, Delete drops the named one; OK applies and closes, Cancel closes and
// puts the presets back.
#pragma once

#include <string>

#include "platform/afx/afx_dlg.h"
#include "spreadsheet/window/column_editor.h"

class Column_editor_dialog : public CDialog {
public:
  Column_editor_dialog(Column_editor& editor, CWnd* parent);

  // The list's text of a column: its name, " (hidden)" after a hidden one.
  [[nodiscard]] static std::string entry_text(const Column_editor_entry& column);

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnShow();
  afx_msg void OnHide();
  afx_msg void OnUp();
  afx_msg void OnDown();
  afx_msg void OnPresetChosen();
  afx_msg void OnPresetSave();
  afx_msg void OnPresetDelete();
  DECLARE_MESSAGE_MAP()

private:
  // Lists the editor's columns with the given one selected.
  void fill(int selected);
  [[nodiscard]] int selected() const;
  void show_selected(bool visible);
  void move_selected(int by);
  void fill_presets(const std::string& text);
  [[nodiscard]] std::string preset_text() const;
  void say(const std::string& text);
  Column_editor& m_editor;
};

// Shows an editor's dialog over the window it was made for.
class Column_editor_dialog_window : public iColumn_editor_window {
public:
  explicit Column_editor_dialog_window(CWnd* parent) : m_parent(parent) {}
  bool run(Column_editor& editor) override;

private:
  CWnd* m_parent;
};
