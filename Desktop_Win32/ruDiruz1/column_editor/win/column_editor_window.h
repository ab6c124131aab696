// The column editor's window "ColumnEditorDialog" (Windows only): its three
// lists are grid windows over the knobs' tables (templates at the left,
// columns or tree levels beside them, the chosen row's properties below a
// splitter), and the preset combo, the buttons, the frames and the title are
// windowless controls the window draws itself over a grey gradient. A press
// and release on a button runs its command; moving off it first runs
// nothing. A cell typed in the property list writes that property into the
// chosen column (or tree level); a name no property has keeps the old value.
// The preset combo drops a table of the saved presets; the type cells of
// the column list and the name and named-value cells of the property list
// are list cells whose drop-down table offers the cell types, the property
// names the selection takes or the property's values. In the tree levels,
// the caption row's tree definition stands for the general settings: the
// property list then shows and writes them; the template list offers the
// attributes of the items a level's rows carry for its column cells (">"
// writes one there) and the rows' associations for a tree definition (">"
// adds a level grouping by one, ">>" makes the chosen level group by it).
// In the lists Escape cancels, F3 adds a column (or an empty property row),
// Delete removes the chosen column (in the template list the chosen
// template), and Space (or a double click) on a yes/no
// cell writes the other value. The lists refill when the editor's
// refresh commands reach them through the thread's update queue.
// The simple editor (Setup) opens the same window with two lists side by
// side and no property list: "<" removes the chosen column, "Only visible"
// lists the shown columns only, and a size below 680 x 350 is laid out as
// that size.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "column_editor/editor_panels.h"
#include "column_editor/win/common_wnd.h"
#include "controls/windowless/combo_box.h"
#include "controls/windowless/win/windowless_host.h"
#include "platform/afx/afx_wnd.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"
#include "spreadsheet/window/column_editor.h"
#include "spreadsheet/window/column_editor_lists.h"
#include "spreadsheet/window/column_editor_presenter.h"

inline constexpr const char* column_editor_window_class = "ColumnEditorDialog";

class Column_editor_window;

// A grid of the column editor's window. Its mouse input reaches the window
// as well, in the window's client coordinates: presses and releases of
// either button after the grid has taken them, moves too (so a windowless
// button pressed on the window and released over a list is let go, and
// its hot look leaves with the mouse); the right button's release goes to
// the window only (a list has no menu of its own). Enter, Escape, the
// arrows, Insert, Delete, F3 and F4 are offered to the window's key hook
// first.
class Column_editor_grid : public CSpreadsheetGrid {
public:
  explicit Column_editor_grid(Column_editor_window* owner) : m_grid_owner(owner) {}
  // With both scroll bars in the style, each starts with the range 0 to 100.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

protected:
  void HandleKeyDown(UINT key, UINT repeat, UINT flags) final;
  // The grid's own handling of a key the hook left.
  virtual void grid_key_down(UINT key, UINT repeat, UINT flags) { CSpreadsheetGrid::HandleKeyDown(key, repeat, flags); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  // The message to the window, the point in its client coordinates.
  void forward(UINT message, WPARAM wParam, LPARAM lParam, bool convert);
  Column_editor_window* m_grid_owner;
};

// One of the editor's lists over its knob's table.
class Editor_list_grid : public Column_editor_grid {
public:
  // The knobs' cell type of a yes/no column.
  static constexpr int yes_no_column = 3;
  Editor_list_grid(Column_editor_window& owner, int list);
  [[nodiscard]] int list() const noexcept { return m_list; }
  // The table changed under the window: repaint it, the focus on the table's
  // selected cell.
  void show_table(kernel::iTable_spreadsheet& table);

protected:
  bool CommitUserInput(int column, int row, const variant& value) override;
  void grid_key_down(UINT key, UINT repeat, UINT flags) override;
  void HandleChar(UINT ch, UINT repeat, UINT flags) override;
  void HandleLButtonDown(UINT flags, int x, int y, int option) override;
  void HandleLButtonDblClk(UINT flags, int x, int y) override;
  // A list cell's drop-down is the editor's table.
  void OnDropDownResult(int column, int row, const char* text) override;

private:
  void follow_focus();
  // The other value into the focus cell when it is a yes/no cell; false otherwise.
  bool toggle_focused_yes_no();
  [[nodiscard]] bool focused_yes_no();
  Column_editor_window& m_owner;
  int m_list;
  int m_focus_x = 0, m_focus_y = 0;
};

class Column_editor_window : public Common_wnd, private iVc_combo_opener {
public:
  // The outer size the window opens with.
  // The outer size the window opens with (the simple editor's: 700 x 400).
  static constexpr int opening_width = 1000, opening_height = 500;

  explicit Column_editor_window(Column_editor& editor);
  ~Column_editor_window() override;
  Column_editor_window(const Column_editor_window&) = delete;
  Column_editor_window& operator=(const Column_editor_window&) = delete;

  // Makes the window over the parent (none: the desktop); false when it
  // cannot be made.
  bool create(HWND parent);
  // Runs until OK (true) or Anuluj, Escape or closing the window (false).
  bool run_modal();
  // -1 while the window runs, else 1 after OK and 0 after a cancel.
  [[nodiscard]] int result() const noexcept { return m_result; }

  // --- read by the lists and by tests ---
  [[nodiscard]] Column_editor& editor() noexcept { return m_editor; }
  [[nodiscard]] kernel::iTable_spreadsheet& table_of(int list);
  [[nodiscard]] Editor_list_grid& grid(int list);
  [[nodiscard]] Windowless_set& controls() noexcept { return m_host.set(); }
  [[nodiscard]] vcCombo_box* preset_combo() const noexcept { return m_preset_combo; }
  // The column (or tree level) of the column list's selected row, -1 for none.
  [[nodiscard]] int selected_column() const;
  // The tree levels' caption row's tree definition is chosen: the property
  // list shows the general settings.
  [[nodiscard]] bool settings_shown() const;
  // What the property list writes: the chosen column or level, the
  // settings (Column_editor_presenter::settings_target) or none (-1).
  [[nodiscard]] int property_target() const;
  // The tables the drop-downs show.
  [[nodiscard]] kernel::iTable_spreadsheet& preset_table() noexcept { return m_preset_table; }
  [[nodiscard]] kernel::iTable_spreadsheet& type_table() noexcept { return m_type_table; }
  [[nodiscard]] kernel::iTable_spreadsheet& choice_table() noexcept { return m_choice_table; }
  [[nodiscard]] int selected_template() const;
  [[nodiscard]] SIZE stored_size() const noexcept { return m_size; }
  // A message for the user after a refused command (the window's caption).
  [[nodiscard]] const std::string& said() const noexcept { return m_said; }

  // A windowless button's command.
  void on_command(int id);
  // A focus move in a list: the property list follows the column list.
  void on_focus_moved(int list, int column, int row);
  // A value typed or toggled in a list's cell (1-based); false when refused.
  bool on_cell_input(int list, int column, int row, const variant& value);
  // A double click on a yes/no cell (1-based).
  void on_toggle(int list, int column, int row);
  // The drop-down of a list cell (1-based); true when a row was taken.
  bool open_cell_list(int list, int column, int row, const std::string& search);
  // F3 in a list.
  void on_insert_key(int list);
  // Delete in a list.
  void on_delete_key(int list);
  // Asked first for a list's Enter, Escape, arrows, Insert, Delete, F3 and
  // F4; nonzero takes the key. The lists handle those keys themselves: 0.
  LRESULT grid_key_hook(UINT key, UINT repeat, UINT flags);

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  class Host final : public Windowless_host {
  public:
    explicit Host(Column_editor_window& window) : m_window(window) {}
    void layout_changed() override;

  private:
    Column_editor_window& m_window;
  };
  // The update queue's address of one list.
  struct List_target final : User_assistance_interface {
    std::function<void(Update_content_commands&)> refill;
    void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t) override {
      if (batch && refill) refill(*batch);
    }
  };

  void open_list(vcCombo_box& combo, char typed, unsigned how) override;
  void start_edit(vcCombo_box& combo, const std::string& initial) override;
  int on_create();
  void build_panels();
  void fill_lists();
  void on_window_pos_changed(const WINDOWPOS& pos);
  void layout_panels(int w, int h);
  void layout_simple_panels(int w, int h);
  [[nodiscard]] const char* caption() const noexcept;
  [[nodiscard]] std::span<const Editor_list_rect> list_rects() const noexcept;
  void paint();
  void say(std::string text);
  void end(int result);
  void refill_columns(Update_content_commands& batch);
  void refill_properties(Update_content_commands& batch);
  void refill_templates(Update_content_commands& batch);
  void show_properties_of_selection();
  // ">" (all: ">>") in the tree levels: what the template list shows goes
  // into the chosen cell or level.
  void add_from_template_list(bool all);
  void save_preset(bool ask);
  [[nodiscard]] Column_editor_presenter presenter(int list);

  Column_editor& m_editor;
  Host m_host{*this};
  std::unique_ptr<Column_spreadsheet_knob> m_column_knob;
  Property_spreadsheet_knob m_property_knob;
  Template_spreadsheet_knob m_template_knob;
  std::array<std::unique_ptr<Editor_list_grid>, 3> m_grids;
  kernel::iTable_spreadsheet m_preset_table, m_type_table, m_choice_table;
  List_target m_column_target, m_property_target, m_template_target;
  vcCombo_box* m_preset_combo = nullptr;
  vcSplitter* m_splitter = nullptr;
  SIZE m_size{opening_width, opening_height};
  int m_result = -1;
  std::string m_said;
};

// Shows full editors in the window above; set once by the program.
void install_column_editor_window();
