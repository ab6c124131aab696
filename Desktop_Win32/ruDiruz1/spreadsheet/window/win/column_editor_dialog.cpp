/*
 * Runs the modal column editor: clicks and keys in its lists, boxes and buttons become calls on
 * the Column_editor, and the list boxes are redrawn from the editor's state. OnInitDialog hands
 * the editor three list targets and fills the lists once. After that, changes to columns, levels
 * and templates come back as command batches through the thread's update queue, and the
 * on_..._commands functions refill the lists from them. Settings and presets do not take that
 * path, so their handlers refill directly. m_settings_shown and the editor's list mode together
 * decide what the property list shows and whether a row index means a column or a tree level.
 */
#include "spreadsheet/window/win/column_editor_dialog.h"

#include <algorithm>

#include <commctrl.h>

#include "platform/afx/afx_app.h"
#include "spreadsheet/window/column_editor_dialog_res.h"
#include "spreadsheet/window/column_editor_presenter.h"
#include "spreadsheet/window/column_editor_properties.h"
#include "spreadsheet/window/win/preset_name_dialog.h"
#include "spreadsheet/window/win/update_queue_window.h"

namespace {

// The order table holds indexes into the name table, so the display order is independent of how
// the names are stored. The views copy no characters, so the names must outlive the result.
std::vector<std::string_view> column_property_list() {
  std::vector<std::string_view> names;
  for (int i : column_editor_names::column_property_display_order)
    names.push_back(column_editor_names::column_property_names[static_cast<std::size_t>(i)]);
  return names;
}

std::vector<std::string_view> setting_list() {
  std::vector<std::string_view> names;
  for (int i : column_editor_names::spreadsheet_setting_display_order)
    names.push_back(column_editor_names::spreadsheet_setting_names[static_cast<std::size_t>(i)]);
  return names;
}

// A list box reports LB_ERR, which is -1, when no row is chosen; that gives an empty text here
// instead of a query for a row that does not exist.
std::string list_text(HWND list, int at) { return at < 0 ? std::string() : AfxGetListBoxText(list, static_cast<WPARAM>(at)); }

}  // namespace

// The kind of column knob is fixed for the dialog's life by the editor it is made for. The refill
// functions capture this, which ties the targets to this one object and is why the destructor has
// to withdraw them.
Column_editor_dialog::Column_editor_dialog(Column_editor& editor, CWnd* parent)
    : CDialog(IDD_COLUMN_EDITOR, parent), m_editor(editor),
      m_column_knob(editor.is_simple_editor() ? std::make_unique<Simple_column_spreadsheet_knob>(editor)
                                              : std::make_unique<Column_spreadsheet_knob>(editor)),
      m_template_knob(editor) {
  m_column_target.refill = [this](Update_content_commands& batch) { on_column_commands(batch); };
  m_property_target.refill = [this](Update_content_commands& batch) { on_property_commands(batch); };
  m_template_target.refill = [this](Update_content_commands& batch) { on_template_commands(batch); };
}

// The targets are members and die with the dialog. The editor lets go of them first so that it
// queues nothing new, then the queue forgets them; a batch delivered later would call into a
// destroyed object.
Column_editor_dialog::~Column_editor_dialog() {
  m_editor.set_list_targets(nullptr, nullptr, nullptr);
  thread_update_queue().forget_target(&m_column_target);
  thread_update_queue().forget_target(&m_property_target);
  thread_update_queue().forget_target(&m_template_target);
}

BEGIN_MESSAGE_MAP(Column_editor_dialog, CDialog)
ON_BN_CLICKED(IDC_COLUMN_SHOW, on_show)
ON_BN_CLICKED(IDC_COLUMN_HIDE, on_hide)
ON_BN_CLICKED(IDC_COLUMN_UP, on_up)
ON_BN_CLICKED(IDC_COLUMN_DOWN, on_down)
ON_CBN_SELCHANGE(IDC_PRESET_NAME, on_preset_chosen)
ON_BN_CLICKED(IDC_PRESET_SAVE, on_preset_save)
ON_BN_CLICKED(IDC_PRESET_DELETE, on_preset_delete)
ON_BN_CLICKED(IDC_PRESET_SAVE_AS, OnPresetSaveAs)
ON_LBN_SELCHANGE(IDC_COLUMN_LIST, OnColumnChosen)
ON_LBN_SELCHANGE(IDC_PROPERTY_LIST, OnPropertyChosen)
ON_LBN_DBLCLK(IDC_PROPERTY_LIST, OnPropertyToggle)
ON_LBN_DBLCLK(IDC_COLUMN_LIST, OnColumnToggle)
ON_BN_CLICKED(IDC_ONLY_VISIBLE, OnOnlyVisible)
ON_CBN_SELCHANGE(IDC_PROPERTY_NAME, OnPropertyNameChosen)
ON_CONTROL(CBN_DROPDOWN, IDC_PRESET_NAME, on_preset_dropdown)
ON_BN_CLICKED(IDC_PROPERTY_SET, OnPropertySet)
ON_BN_CLICKED(IDC_SHOW_SETTINGS, OnShowSettings)
ON_BN_CLICKED(IDC_LIST_MODE, OnListMode)
ON_BN_CLICKED(IDC_LEVEL_ADD, OnLevelAdd)
ON_BN_CLICKED(IDC_LEVEL_DELETE, OnLevelDelete)
ON_BN_CLICKED(IDC_TEMPLATE_COPY, OnTemplateCopy)
ON_BN_CLICKED(IDC_TEMPLATE_COPY_ALL, OnTemplateCopyAll)
ON_BN_CLICKED(IDC_TEMPLATE_ADD, OnTemplateAdd)
ON_BN_CLICKED(IDC_TEMPLATE_ADD_ALL, OnTemplateAddAll)
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
END_MESSAGE_MAP()

std::string Column_editor_dialog::entry_text(const Column_editor_entry& column) {
  return column.visible ? column.name : column.name + " (hidden)";
}

BOOL Column_editor_dialog::OnInitDialog() {
  CDialog::OnInitDialog();
  (void)install_update_queue_window();  // the lists' refreshes come off the queue
  // The order of the arguments is columns, templates, properties, which differs from the order in
  // which the members are declared.
  m_editor.set_list_targets(&m_column_target, &m_template_target, &m_property_target);
  // Both lists share one procedure, which tells them apart by control id. The id 1 and the
  // procedure together name the subclass, so list_keys must use the same pair when it removes
  // itself.
  for (const int id : {IDC_COLUMN_LIST, IDC_PROPERTY_LIST})
    ::SetWindowSubclass(::GetDlgItem(m_hWnd, id), &list_keys, 1, reinterpret_cast<DWORD_PTR>(this));
  // the lists are filled once; later through their commands
  m_column_knob->fill_rows(m_column_knob->table(), m_editor.working_preset(), 0);
  m_template_knob.fill_template_rows(m_template_knob.table(), m_editor.column_templates(), 0);
  // fill and fill_templates copy the knobs' tables into the list boxes, so both knobs must have
  // been filled by now.
  fill(0);
  fill_templates();
  show_list_mode();
  fill_presets({});
  // Has to follow fill(0), because it lists the properties of the column selected there. The -1
  // leaves no property chosen.
  fill_properties(-1);
  if (!m_editor.has_settings()) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SHOW_SETTINGS), FALSE);
  // "Only visible" is the simple editor's
  if (!m_editor.is_simple_editor()) ::ShowWindow(::GetDlgItem(m_hWnd, IDC_ONLY_VISIBLE), SW_HIDE);
  // TRUE lets the dialog manager give the focus to the first control.
  return TRUE;
}

// The index counts from zero and the text from one: index 0 grouped by "Region" reads "Level 1:
// Region", and without a grouping "Level 1: (no grouping)".
std::string Column_editor_dialog::level_text(const Tree_preview_item& level, std::size_t index) {
  return "Level " + std::to_string(index + 1) + ": " + (level.group_by.empty() ? "(no grouping)" : level.group_by);
}

// The knob made here is a temporary one that serves to learn which names it lists and in what
// order. The values are then read from the editor by property_row, so both groups of rows are
// formatted alike.
std::vector<std::string> Column_editor_dialog::property_rows(const Column_editor& editor, bool settings, int column) {
  std::vector<std::string> rows;
  // The settings belong to no column, so they are listed even when nothing is chosen; columns and
  // levels need an index.
  if (!settings && column < 0) return rows;
  const bool levels = !settings && editor.list_mode() == column_list_mode::tree_levels;
  // what the knob lists comes first, then every other name
  Property_spreadsheet_knob knob;
  // A level index past the last level leaves the knob's table empty, and the rows then come from
  // property_choices alone.
  if (settings)
    knob.fill_settings_rows(knob.table(), editor.working_settings());
  else if (levels && static_cast<std::size_t>(column) < editor.tree_levels().size())
    knob.fill_level_rows(knob.table(), &editor.tree_levels()[static_cast<std::size_t>(column)]);
  else if (!levels)
    knob.fill_column_rows(knob.table(), editor.listed_column(static_cast<std::size_t>(column)), -1);
  std::vector<std::string_view> names;
  // The views in names point into these strings, so listed is completed before the first view is
  // taken and stays unchanged afterwards. Adding to it later could move the strings and leave the
  // views dangling.
  std::vector<std::string> listed;
  for (int r = 0; r < knob.table().row_count(); ++r) listed.push_back(knob.row_name(r));
  for (const std::string& name : listed) names.push_back(name);
  const std::vector<std::string_view> all = levels     ? editor.property_choices(false, -1, column)
                                            : settings ? setting_list()
                                                       : column_property_list();
  // Names the knob has listed already are skipped. If it lists B and the full list is A, B, C, the
  // rows come out as B, A, C.
  for (std::string_view name : all)
    if (std::find(listed.begin(), listed.end(), name) == listed.end()) names.push_back(name);
  for (std::string_view name : names) rows.push_back(property_row(editor, settings, column, name));
  return rows;
}

std::string Column_editor_dialog::property_row(const Column_editor& editor, bool settings, int column,
                                               std::string_view name) {
  if (!settings && editor.list_mode() == column_list_mode::tree_levels)
    return std::string(name) + '\t' +
           property_value_text(editor.expression_set_to_value(name, column), property_value_kind::plain);
  // The getter reports the value's kind through this variable, so the value is read in a statement
  // of its own. Inside a single call the order of setting and reading kind would not be fixed.
  int kind = 0;
  const variant value = settings ? editor.setting(name, kind)
                                 : editor.column_property(static_cast<std::size_t>(column), name, -1, kind);
  return std::string(name) + '\t' + property_value_text(value, kind);
}

void Column_editor_dialog::fill_property_names(const std::string& chosen) {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_PROPERTY_NAME);
  if (!combo) return;
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  const int column = selected_column();
  if (m_settings_shown || column >= 0) {
    // a tree level's names, or a column's on the first set
    for (const std::string& name : offered(0, {})) AfxSendTextMessage(combo, CB_ADDSTRING, 0, name);
  }
  // The search starts at the top (-1) and wants the whole name. An empty or unknown name gives
  // CB_ERR, and passing that to CB_SETCURSEL clears the selection.
  const auto at = chosen.empty() ? CB_ERR
                                 : static_cast<int>(::SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                                   reinterpret_cast<LPARAM>(chosen.c_str())));
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// Builds a one-row table shaped like the editor's property list, with the name in cell 0 and an
// empty value in cell 1, and asks the presenter which list it would drop for the given cell. This
// way the dialog's boxes follow the same rules as that list.
std::vector<std::string> Column_editor_dialog::offered(int cell, const std::string& name) {
  kernel::iTable_spreadsheet row;
  row.add_column("col_property", "Property", 3000, 1, 0);
  row.add_column("col_value", "Value", 3000, 1, 0);
  row.insert_rows(0, 1);
  (void)row.set_cell(0, 0, variant(name.c_str()));
  (void)row.set_cell(0, 1, variant(""));
  Column_editor_presenter presenter(m_editor, row, Column_editor_presenter::List::properties);
  // Settings have no column index, so a special target value takes its place.
  const int target = m_settings_shown ? Column_editor_presenter::settings_target : selected_column();
  kernel::iTable_spreadsheet types;
  const kernel::iTable_spreadsheet* list = presenter.prepare_dropdown(cell, 0, target, 0, types, m_choice_list);
  // The texts are copied out here because the list may live in the local types table, which ends
  // with this function. A null list means that nothing is offered.
  return list ? list_texts(*list) : std::vector<std::string>{};
}

// The new row is a lone tab, so it splits into an empty name and an empty value like the other
// rows. With row 2 chosen it goes to place 3; with none chosen among 5 rows it goes to place 5,
// the end. It exists in the list box alone, so the next refill drops it.
void Column_editor_dialog::insert_property_row() {
  HWND list = ::GetDlgItem(m_hWnd, IDC_PROPERTY_LIST);
  if (!list) return;
  const int at = static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0));
  const int count = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
  const int place = at < 0 ? count : at + 1;
  ::SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(place), reinterpret_cast<LPARAM>("\t"));
  ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(place), 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the handler is called by hand to bring the name and
  // value boxes in line with the new row.
  OnPropertyChosen();
}

// Changes just the text of the chosen row; nothing is written to the editor until OnPropertySet.
void Column_editor_dialog::OnPropertyNameChosen() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_PROPERTY_NAME);
  HWND list = ::GetDlgItem(m_hWnd, IDC_PROPERTY_LIST);
  const auto at = static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
  const auto row = static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0));
  if (at < 0 || row < 0) return;
  const std::string name = AfxGetComboBoxText(combo, static_cast<WPARAM>(at));
  const int column = selected_column();
  if (!m_settings_shown && column < 0) return;
  // the row takes the name and the value it has now
  ::SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  // A list box has no message that changes an item's text, so the row is deleted and put back at
  // the same index. The delete also drops the selection, which is why it is set again below.
  AfxSendTextMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(row), property_row(m_editor, m_settings_shown, column, name));
  ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  OnPropertyChosen();
}

// A negative row starts afresh, with nothing chosen and the list at its top. A row of zero or more
// asks for a refill in place, which keeps the scroll position and the chosen property.
void Column_editor_dialog::fill_properties(int row) {
  HWND list = ::GetDlgItem(m_hWnd, IDC_PROPERTY_LIST);
  if (!list) return;
  // Must be read before LB_RESETCONTENT, which loses the scroll position.
  const int top = static_cast<int>(::SendMessageA(list, LB_GETTOPINDEX, 0, 0));
  // a refill keeps the chosen property chosen, also when its row moved
  const std::string chosen = row >= 0 ? chosen_property() : std::string();
  ::SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  const int tab = 110;  // dialog units
  ::SendMessageA(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
  for (const std::string& text : property_rows(m_editor, m_settings_shown, selected_column()))
    AfxSendTextMessage(list, LB_ADDSTRING, 0, text);
  if (row >= 0) {
    if (!chosen.empty()) {
      // LB_FINDSTRING matches the beginning of a row, so the tab is part of the search text.
      // Without it "Width" would also find a row such as "Width limit".
      const std::string prefix = chosen + '\t';
      const auto at = static_cast<int>(::SendMessageA(list, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                      reinterpret_cast<LPARAM>(prefix.c_str())));
      // If the property is no longer listed, the row number passed in stays in use.
      if (at >= 0) row = at;
    }
    ::SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(top < 0 ? 0 : top), 0);
    ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
  ::SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
  AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_PROPERTY_TITLE), m_settings_shown ? "Spreadsheet settings:" : "Properties:");
  // The selection is settled by now, so the name box can show the name of the chosen row.
  fill_property_names(chosen_property());
}

// Gives an empty name both when no row is chosen and when the chosen row is one added by F3 that
// has no name yet, so callers handle the two cases with one test.
std::string Column_editor_dialog::chosen_property() const {
  HWND list = ::GetDlgItem(m_hWnd, IDC_PROPERTY_LIST);
  const int at = list ? static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0)) : LB_ERR;
  if (at < 0) return {};
  const std::string text = list_text(list, at);
  return text.substr(0, text.find('\t'));
}

void Column_editor_dialog::OnColumnChosen() {
  m_settings_shown = false;
  // the column knob tells the property list what it shows now
  const int at = selected_column();
  if (at >= 0) {
    const bool levels = m_editor.list_mode() == column_list_mode::tree_levels;
    // With tree levels, row 0 of the knob's table is a caption that the list box leaves out, so
    // the first level (0) is table row 1. With columns the table has the same rows as the list
    // box, so the list row is passed and not the column's index in the editor.
    m_column_knob->follow_cell(levels ? 1 : 0, levels ? at + 1 : selected());
  }
  fill_properties(-1);
}

void Column_editor_dialog::OnShowSettings() {
  // The flag stays set until a column is chosen, a preset is loaded or the list mode is switched.
  m_settings_shown = true;
  fill_properties(-1);
}

// Splits the row at its tab, so "Width\t120" gives the name "Width" and the value "120", and loads
// both boxes from the parts.
void Column_editor_dialog::OnPropertyChosen() {
  HWND list = ::GetDlgItem(m_hWnd, IDC_PROPERTY_LIST);
  const int at = static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0));
  if (at < 0) return;
  const std::string text = list_text(list, at);
  const std::size_t tab = text.find('\t');
  HWND value = ::GetDlgItem(m_hWnd, IDC_PROPERTY_VALUE);
  ::SendMessageA(value, CB_RESETCONTENT, 0, 0);
  const std::string name = text.substr(0, tab);
  // Tree levels get no choices here; their values are typed freely.
  if (m_editor.list_mode() == column_list_mode::columns || m_settings_shown)
    for (const std::string& choice : offered(1, name)) AfxSendTextMessage(value, CB_ADDSTRING, 0, choice);
  // Comes after the reset above, because CB_RESETCONTENT also empties the combo box's edit field.
  // A row without a tab has no value to show.
  AfxSetWindowText(value, tab == std::string::npos ? "" : text.c_str() + tab + 1);
  // This rebuilds the name box even when the choice came from it. That cannot loop, since
  // CB_SETCURSEL sends no CBN_SELCHANGE.
  fill_property_names(text.substr(0, tab));
}

void Column_editor_dialog::OnPropertySet() {
  const std::string name = chosen_property();
  if (name.empty()) {
    say("Choose a property first.");
    return;
  }
  const std::string typed = AfxGetWindowText(::GetDlgItem(m_hWnd, IDC_PROPERTY_VALUE));
  const int column = selected_column();
  // A level's properties are parts of its expressions, so the typed text goes to the editor as it
  // is, with no kind to convert by.
  if (!m_settings_shown && m_editor.list_mode() == column_list_mode::tree_levels) {
    if (column < 0) {
      say("Choose a level first.");
      return;
    }
    say({});
    m_editor.value_to_expression_set(name, variant(typed.c_str()), column);  // the lists refresh
    return;
  }
  // The property is read here for its kind alone; the value is dropped. With no column chosen,
  // column 0 is asked, while the write below still demands a real one. For a yes/no property "Yes"
  // becomes 1 and "No" becomes 0; other spellings go on as typed text for the editor to accept or
  // refuse.
  int kind = 0;
  (void)(m_settings_shown ? m_editor.setting(name, kind)
                          : m_editor.column_property(static_cast<std::size_t>(column < 0 ? 0 : column), name, -1,
                                                     kind));
  // a yes/no value is typed as shown
  const variant value = kind != property_value_kind::yes_no ? variant(typed.c_str())
                        : typed == "Yes"                    ? variant(1)
                        : typed == "No"                     ? variant(0)
                                                            : variant(typed.c_str());
  const bool written = m_settings_shown ? m_editor.set_setting(name, value)
                                        : column >= 0 && m_editor.set_column_property(static_cast<std::size_t>(column),
                                                                                      name, value);
  if (!written) {
    say("\"" + name + "\" cannot be set here.");
    return;
  }
  say({});
  // a column's lists refresh through the editor's commands
  if (m_settings_shown) fill_properties(static_cast<int>(::SendDlgItemMessageA(m_hWnd, IDC_PROPERTY_LIST, LB_GETCURSEL, 0, 0)));
}

void Column_editor_dialog::OnPropertyToggle() {
  const std::string name = chosen_property();
  if (name.empty()) return;
  const int column = selected_column();
  const int row = static_cast<int>(::SendDlgItemMessageA(m_hWnd, IDC_PROPERTY_LIST, LB_GETCURSEL, 0, 0));
  // Any nonzero value counts as yes, so 1 and -1 both turn into 0, and 0 turns into 1.
  const auto other = [](const variant& v) { return variant(v.to_long() != 0 ? 0 : 1); };
  int kind = property_value_kind::plain;
  if (m_settings_shown) {
    const variant value = m_editor.setting(name, kind);
    // The write happens inside the condition, so a value of another kind or a refused write leaves
    // the list as it is.
    if (kind != property_value_kind::yes_no || !m_editor.set_setting(name, other(value))) return;
    fill_properties(row);
  } else if (m_editor.list_mode() == column_list_mode::tree_levels) {
    // Reading a level's value reports no kind, so the one property that toggles there is
    // recognised by its name.
    if (column < 0 || !column_editor_names::names_equal(name, "Show summary lines")) return;
    m_editor.value_to_expression_set(name, other(m_editor.expression_set_to_value(name, column)), column);
  } else if (column >= 0) {
    // No refill follows, because a column's change comes back through on_property_commands.
    const variant value = m_editor.column_property(static_cast<std::size_t>(column), name, -1, kind);
    if (kind == property_value_kind::yes_no)
      (void)m_editor.set_column_property(static_cast<std::size_t>(column), name, other(value));
  }
}

void Column_editor_dialog::fill_presets(const std::string& text) {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_PRESET_NAME);
  if (!combo) return;
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  fill_preset_list(m_editor, m_preset_list);
  const int column = m_preset_list.find_column("col_preset");
  for (int r = 0; r < m_preset_list.row_count(); ++r) {
    const variant* name = m_preset_list.cell(r, column);
    AfxSendTextMessage(combo, CB_ADDSTRING, 0, name && !name->IsEmpty() ? std::string(name->to_string().c_str()) : std::string());
  }
  // Set last, because CB_RESETCONTENT clears the edit field along with the list. Callers pass the
  // text that is to remain.
  AfxSetWindowText(combo, text.c_str());
}

std::string Column_editor_dialog::preset_text() const {
  return AfxGetWindowText(::GetDlgItem(m_hWnd, IDC_PRESET_NAME));
}

// The dialog has one message line. Handlers pass an empty text once an action succeeds, so an
// earlier error does not stay on screen.
void Column_editor_dialog::say(const std::string& text) { AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_PRESET_ERROR), text.c_str()); }

void Column_editor_dialog::on_preset_dropdown() {
  // the list is rebuilt each time it opens, the typed text kept
  fill_presets(preset_text());
}

void Column_editor_dialog::on_preset_chosen() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_PRESET_NAME);
  // While CBN_SELCHANGE is handled the edit field still holds the previous text, so the name is
  // taken from the list item and not from preset_text.
  const auto at = static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
  if (at < 0) return;
  const std::string name = AfxGetComboBoxText(combo, static_cast<WPARAM>(at));
  if (!m_editor.load_preset(name)) {
    say("There is no preset \"" + name + "\".");
    return;
  }
  say({});
  // While the flag is set, on_property_commands ignores its batches; clearing it lets the property
  // list follow the columns again.
  m_settings_shown = false;
}

void Column_editor_dialog::OnPresetSaveAs() {
  Preset_editor__name ask(this);
  ask.set_name(std::string(column_editor_names::initial_preset_name));
  if (ask.DoModal() != IDOK) return;
  std::string error;
  if (!m_editor.save_preset(ask.get_name(), error)) {
    say(error);
    return;
  }
  say({});
  // Leaves the new name in the box, so the next Save writes to the same preset without asking.
  fill_presets(ask.get_name());
}

void Column_editor_dialog::on_preset_save() {
  const std::string name = preset_text();
  if (name.empty()) {
    OnPresetSaveAs();
    return;
  }
  std::string error;
  if (!m_editor.save_preset(name, error)) {
    say(error);
    return;
  }
  say({});
  fill_presets(name);
}

void Column_editor_dialog::on_preset_delete() {
  const std::string name = preset_text();
  if (name.empty()) return;
  if (::MessageBoxA(m_hWnd, "Are you sure to delete preset?", "Delete preset", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (!m_editor.delete_preset(name)) {
    say("There is no preset \"" + name + "\".");
    return;
  }
  say({});
  fill_presets({});
}

// Reads the column knob's table and not the editor's columns, so the knob has to be brought up to
// date before this is called.
void Column_editor_dialog::fill(int selected) {
  HWND list = ::GetDlgItem(m_hWnd, IDC_COLUMN_LIST);
  if (!list) return;
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  int count = 0;
  const kernel::iTable_spreadsheet& table = m_column_knob->table();
  if (m_editor.list_mode() == column_list_mode::tree_levels) {
    // below the caption row, one row per level
    const std::vector<Tree_preview_item>& levels = m_editor.tree_levels();
    // Table row r shows level r - 1. The loop is bounded by both sizes, so a table and a level
    // list of different lengths cannot lead past the end of either.
    for (int r = 1; r < table.row_count() && static_cast<std::size_t>(r - 1) < levels.size(); ++r)
      AfxSendTextMessage(list, LB_ADDSTRING, 0, level_text(levels[static_cast<std::size_t>(r - 1)],
                                                           static_cast<std::size_t>(count++)));
  } else {
    const int caption = table.find_column("col_caption");
    const int visible = table.find_column("col_visible");
    for (int r = 0; r < table.row_count(); ++r) {
      const variant* name = table.cell(r, caption);
      const variant* shown = table.cell(r, visible);
      Column_editor_entry c;
      c.name = name && !name->IsEmpty() ? std::string(name->to_string().c_str()) : std::string();
      // A column without a visible cell counts as shown.
      c.visible = !shown || shown->to_long() != 0;
      AfxSendTextMessage(list, LB_ADDSTRING, 0, entry_text(c));
      ++count;
    }
  }
  // With 5 rows a request for row 7 selects row 4. The test for a positive count is needed because
  // std::clamp has no defined result when its upper bound lies below its lower one.
  if (count > 0) ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(std::clamp(selected, 0, count - 1)), 0);
}

void Column_editor_dialog::on_column_commands(Update_content_commands& batch) {
  const int before = selected();
  bool refill = false;
  // A batch can hold several commands; however many ask for the column list, it is refilled once.
  for (const Update_content_command* c = batch.chain.first(); c; c = c->next)
    refill = refill || c->kind == column_editor_command::column_list;
  if (!refill) return;
  // the knob refills its table and moves the selection; the caption row of
  // the tree levels is not listed
  const int offset = m_editor.list_mode() == column_list_mode::tree_levels ? 1 : 0;
  // The list box's selection is carried into the knob's table, where the batch then moves it, and
  // is converted back afterwards. With tree levels, list row 2 is table row 3; with nothing
  // chosen, list row 0 is used.
  m_column_knob->table().select_cell(0, (before < 0 ? 0 : before) + offset);
  (void)m_column_knob->process_change_list(column_editor_command::column_list, &batch, nullptr, 0);
  fill(std::max(0, m_column_knob->table().selected_row() - offset));
  // When the same row is still chosen, its properties are left to the commands meant for the
  // property list.
  if (selected() != before) fill_properties(-1);
}

void Column_editor_dialog::on_template_commands(Update_content_commands& batch) {
  (void)m_template_knob.process_change_list(column_editor_command::template_list, &batch, nullptr, 0);
  fill_templates();
}

void Column_editor_dialog::fill_templates() {
  HWND list = ::GetDlgItem(m_hWnd, IDC_TEMPLATE_LIST);
  if (!list) return;
  const int at = static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0));
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  const kernel::iTable_spreadsheet& table = m_template_knob.table();
  for (int r = 0; r < table.row_count(); ++r) {
    const variant* v = table.cell(r, 0);
    AfxSendTextMessage(list, LB_ADDSTRING, 0, v && !v->IsEmpty() ? std::string(v->to_string().c_str()) : std::string());
  }
  // The choice is kept by position: if row 3 was chosen and three templates remain, row 2 is
  // chosen.
  if (at >= 0 && table.row_count() > 0)
    ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(std::min(at, table.row_count() - 1)), 0);
  // Copying in either direction works on columns, so the four buttons are off while levels are
  // listed. Their handlers test the mode again.
  const bool columns = m_editor.list_mode() == column_list_mode::columns;
  for (const int id : {IDC_TEMPLATE_COPY, IDC_TEMPLATE_COPY_ALL, IDC_TEMPLATE_ADD, IDC_TEMPLATE_ADD_ALL})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), columns ? TRUE : FALSE);
}

void Column_editor_dialog::OnTemplateCopy() {
  // Copying takes the column's index in the editor, while OnTemplateAdd passes the list box row,
  // because the new column goes after a listed row.
  const int at = selected_column();
  if (m_editor.list_mode() == column_list_mode::columns && at >= 0)
    (void)m_editor.copy_column_to_templates(static_cast<std::size_t>(at));
}

void Column_editor_dialog::OnTemplateCopyAll() {
  if (m_editor.list_mode() == column_list_mode::columns) (void)m_editor.copy_all_columns_to_templates();
}

void Column_editor_dialog::OnTemplateAdd() {
  const int t = static_cast<int>(::SendDlgItemMessageA(m_hWnd, IDC_TEMPLATE_LIST, LB_GETCURSEL, 0, 0));
  if (m_editor.list_mode() != column_list_mode::columns || t < 0) return;
  if (!m_editor.add_template_after_row(t, selected())) say("A column has that caption already.");
}

void Column_editor_dialog::OnTemplateAddAll() {
  if (m_editor.list_mode() == column_list_mode::columns) (void)m_editor.add_all_templates_after_row(selected());
}

// The modal loop sends WM_KICKIDLE again as long as the answer is nonzero, so returning OnIdle's
// result gives the application further turns while it has work left.
LRESULT Column_editor_dialog::OnKickIdle(WPARAM, LPARAM lparam) {
  // the application's idle work goes on while the editor runs
  CWinApp* app = AfxGetApp();
  return app ? app->OnIdle(column_editor_idle_count(WM_KICKIDLE, lparam)) : 0;
}

// Windows sends this to the owner of a modal box or menu that is waiting for input, such as the
// delete confirmation, so idle work continues then too. Zero marks the message as handled.
LRESULT Column_editor_dialog::OnEnterIdle(WPARAM, LPARAM lparam) {
  CWinApp* app = AfxGetApp();
  if (app) (void)app->OnIdle(column_editor_idle_count(WM_ENTERIDLE, lparam));
  return 0;
}

void Column_editor_dialog::on_property_commands(Update_content_commands& batch) {
  bool refill = false;
  for (const Update_content_command* c = batch.chain.first(); c; c = c->next)
    refill = refill || c->kind == column_editor_command::property_list;
  // With the settings on display the rows are not a column's, so a column's refresh must not
  // replace them. OnPropertySet and OnPropertyToggle refill the settings themselves.
  if (!refill || m_settings_shown) return;
  fill_properties(static_cast<int>(::SendDlgItemMessageA(m_hWnd, IDC_PROPERTY_LIST, LB_GETCURSEL, 0, 0)));
}

void Column_editor_dialog::show_list_mode() {
  const bool levels = m_editor.list_mode() == column_list_mode::tree_levels;
  // The button names the mode a click switches to, not the one shown now.
  AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_LIST_MODE), levels ? "Columns" : "Tree levels");
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LIST_MODE), m_editor.has_tree_levels() ? TRUE : FALSE);
  for (const int id : {IDC_LEVEL_ADD, IDC_LEVEL_DELETE}) ::EnableWindow(::GetDlgItem(m_hWnd, id), levels ? TRUE : FALSE);
  for (const int id : {IDC_COLUMN_SHOW, IDC_COLUMN_HIDE}) ::EnableWindow(::GetDlgItem(m_hWnd, id), levels ? FALSE : TRUE);
}

void Column_editor_dialog::OnListMode() {
  const int mode = m_editor.list_mode() == column_list_mode::tree_levels ? column_list_mode::columns
                                                                         : column_list_mode::tree_levels;
  // If the editor refuses the mode, the flag, the button texts and the enabled states all stay as
  // they were.
  if (!m_editor.set_list_mode(mode)) return;
  m_settings_shown = false;
  show_list_mode();
}

void Column_editor_dialog::OnLevelAdd() {
  // The caption row is not in the list box, so the selected row is directly the level's index.
  // With none chosen, the number of levels is passed instead.
  const int at = selected();
  (void)m_editor.add_tree_level(at < 0 ? m_editor.tree_levels().size() : static_cast<std::size_t>(at));
}

void Column_editor_dialog::OnLevelDelete() {
  const int at = selected();
  if (at >= 0) (void)m_editor.delete_tree_level(static_cast<std::size_t>(at));
}

LRESULT CALLBACK Column_editor_dialog::list_keys(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                DWORD_PTR data) {
  // Delete removes the chosen column or level, F3 adds one after it; in the
  // property list F3 adds an empty row below the chosen one
  auto* self = reinterpret_cast<Column_editor_dialog*>(data);
  // Escape cancels the editor also where no dialog manager sees the key first
  if (message == WM_KEYDOWN && wparam == VK_ESCAPE) {
    self->OnCancel();
    return 0;
  }
  // The two keys act on what the list shows now, a level or a column. F3 passes the column index
  // on even when it is -1, whereas Delete needs a chosen column.
  if (message == WM_KEYDOWN && (wparam == VK_DELETE || wparam == VK_F3) && ::GetDlgCtrlID(list) == IDC_COLUMN_LIST) {
    Column_editor& editor = self->m_editor;
    const int at = self->selected_column();
    if (editor.list_mode() == column_list_mode::tree_levels)
      (wparam == VK_DELETE ? self->OnLevelDelete() : self->OnLevelAdd());
    else if (wparam == VK_F3)
      (void)editor.new_column(at);
    else if (at >= 0)
      (void)editor.delete_column(static_cast<std::size_t>(at));
    // Returning without DefSubclassProc keeps the list box from handling the key as well.
    return 0;
  }
  if (message == WM_KEYDOWN && wparam == VK_F3 && ::GetDlgCtrlID(list) == IDC_PROPERTY_LIST) {
    self->insert_property_row();
    return 0;
  }
  // WM_NCDESTROY is the last message a window gets, so the subclass is removed here and the
  // message is still passed on below.
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(list, &list_keys, 1);
  return ::DefSubclassProc(list, message, wparam, lparam);
}
int Column_editor_dialog::selected() const {
  HWND list = ::GetDlgItem(m_hWnd, IDC_COLUMN_LIST);
  return list ? static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0)) : LB_ERR;
}

// A list row and a column index can differ, for instance when the simple editor lists just the
// visible columns: with column 1 of 0 to 3 left out, row 1 stands for column 2. Calls that take a
// column need this function, and calls that work on listed rows need selected().
int Column_editor_dialog::selected_column() const {
  const int at = selected();
  return m_editor.list_mode() == column_list_mode::tree_levels ? at : m_editor.listed_row_column(at);
}

// With tree levels the index would be a level's and not a column's; show_list_mode keeps both
// buttons disabled in that mode.
void Column_editor_dialog::show_selected(bool visible) {
  const int at = selected_column();
  if (at >= 0) (void)m_editor.set_visible(static_cast<std::size_t>(at), visible);  // the lists refresh
}

// Passes the list row and not the column index, since the move is made among the rows on display:
// -1 for up, 1 for down.
void Column_editor_dialog::move_selected(int by) {
  const int at = selected();
  if (at < 0) return;
  if (m_editor.list_mode() == column_list_mode::tree_levels)
    (void)m_editor.move_tree_level(static_cast<std::size_t>(at), by);
  else
    (void)m_editor.move_listed(at, by);
}

void Column_editor_dialog::OnOnlyVisible() {
  // The cast gives null for any other editor, and the click then does nothing.
  auto* simple = dynamic_cast<Simple_column_editor*>(&m_editor);
  if (simple) simple->set_only_visible(::IsDlgButtonChecked(m_hWnd, IDC_ONLY_VISIBLE) == BST_CHECKED);
}

void Column_editor_dialog::OnColumnToggle() {
  // the simple list: a double click ticks or clears the chosen column's
  // visible cell and writes it into the column
  if (!m_editor.is_simple_editor() || m_editor.list_mode() != column_list_mode::columns) return;
  const int row = selected();
  const int column = selected_column();
  kernel::iTable_spreadsheet& table = m_column_knob->table();
  const int visible = table.find_column("col_visible");
  const variant* cell = table.cell(row, visible);
  if (column < 0 || !cell) return;
  variant toggled;
  try {
    toggled = toggled_check_value(*cell);
  } catch (const variant_error&) {
    return;  // a text that has no zero: the cell stays
  }
  (void)table.set_cell(row, visible, toggled);
  // The editor is handed the table and the row, not the value, so the cell has to be changed
  // before this call.
  if (m_editor.on_list_row_edited(table, row)) fill_properties(-1);
}

void Column_editor_dialog::on_show() { show_selected(true); }
void Column_editor_dialog::on_hide() { show_selected(false); }
void Column_editor_dialog::on_up() { move_selected(-1); }
void Column_editor_dialog::on_down() { move_selected(1); }

namespace {

// Shared by the whole process; while it is null, editors open in the dialog of this file.
Column_editor_runner g_runner = nullptr;

// The editor's window class: a dialog's, under its own name.
bool register_editor_class() {
  WNDCLASSW wc{};
  // Finding the class already registered counts as success, so opening the editor repeatedly does
  // no harm.
  if (::GetClassInfoW(nullptr, L"ColumnEditorDialog", &wc)) return true;
  if (!::GetClassInfoW(nullptr, MAKEINTRESOURCEW(0x8002), &wc)) return false;
  // The structure was filled from the dialog class, which keeps the window procedure and the extra
  // bytes a dialog needs; just the style, instance and name are changed. CS_GLOBALCLASS makes the
  // class available to all modules of the process.
  wc.style |= CS_GLOBALCLASS;
  wc.hInstance = AfxGetInstanceHandle();
  wc.lpszClassName = L"ColumnEditorDialog";
  return ::RegisterClassW(&wc) != 0;
}

}  // namespace

// Passing null brings the dialog back.
void set_column_editor_runner(Column_editor_runner runner) noexcept { g_runner = runner; }

bool Column_editor_dialog_window::run(Column_editor& editor) {
  // An installed runner takes over completely, including the result, before any window class is
  // registered.
  if (g_runner) return g_runner(editor, AfxGetSafeHwnd(m_parent));
  // without its class the window cannot be made: the editor changes nothing
  if (!register_editor_class()) return false;
  // The dialog lives for this call alone; its destructor detaches it from the editor, which
  // outlives it.
  Column_editor_dialog dialog(editor, m_parent);
  return dialog.DoModal() == IDOK;
}
