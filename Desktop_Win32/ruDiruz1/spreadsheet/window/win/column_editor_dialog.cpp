#include "spreadsheet/window/win/column_editor_dialog.h"

#include <algorithm>

#include <commctrl.h>

#include "spreadsheet/window/column_editor_dialog_res.h"
#include "spreadsheet/window/column_editor_properties.h"
#include "spreadsheet/window/win/preset_name_dialog.h"
#include "spreadsheet/window/win/update_queue_window.h"

namespace {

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

std::string list_text(HWND list, int at) { return at < 0 ? std::string() : AfxGetListBoxText(list, static_cast<WPARAM>(at)); }

}  // namespace

Column_editor_dialog::Column_editor_dialog(Column_editor& editor, CWnd* parent)
    : CDialog(IDD_COLUMN_EDITOR, parent), m_editor(editor) {
  m_column_target.refill = [this](const Update_content_commands& batch) { on_column_commands(batch); };
  m_property_target.refill = [this](const Update_content_commands& batch) { on_property_commands(batch); };
}

Column_editor_dialog::~Column_editor_dialog() {
  m_editor.set_list_targets(nullptr, nullptr, nullptr);
  thread_update_queue().forget_target(&m_column_target);
  thread_update_queue().forget_target(&m_property_target);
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
ON_BN_CLICKED(IDC_PROPERTY_SET, OnPropertySet)
ON_BN_CLICKED(IDC_SHOW_SETTINGS, OnShowSettings)
ON_BN_CLICKED(IDC_LIST_MODE, OnListMode)
ON_BN_CLICKED(IDC_LEVEL_ADD, OnLevelAdd)
ON_BN_CLICKED(IDC_LEVEL_DELETE, OnLevelDelete)
END_MESSAGE_MAP()

std::string Column_editor_dialog::entry_text(const Column_editor_entry& column) {
  return column.visible ? column.name : column.name + " (hidden)";
}

BOOL Column_editor_dialog::OnInitDialog() {
  CDialog::OnInitDialog();
  (void)install_update_queue_window();  // the lists' refreshes come off the queue
  m_editor.set_list_targets(&m_column_target, nullptr, &m_property_target);
  for (const int id : {IDC_COLUMN_LIST, IDC_PROPERTY_LIST})
    ::SetWindowSubclass(::GetDlgItem(m_hWnd, id), &list_keys, 1, reinterpret_cast<DWORD_PTR>(this));
  fill(0);
  show_list_mode();
  fill_presets({});
  fill_properties(-1);
  if (!m_editor.has_settings()) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SHOW_SETTINGS), FALSE);
  return TRUE;
}

std::string Column_editor_dialog::level_text(const Tree_preview_item& level, std::size_t index) {
  return "Level " + std::to_string(index + 1) + ": " + (level.group_by.empty() ? "(no grouping)" : level.group_by);
}

std::vector<std::string> Column_editor_dialog::property_rows(const Column_editor& editor, bool settings, int column) {
  std::vector<std::string> rows;
  if (!settings && column < 0) return rows;
  if (!settings && editor.list_mode() == column_list_mode::tree_levels) {
    for (std::string_view name : editor.property_choices(false, -1, column))
      rows.push_back(std::string(name) + '\t' +
                     property_value_text(editor.expression_set_to_value(name, column), property_value_kind::plain));
    return rows;
  }
  for (std::string_view name : settings ? setting_list() : column_property_list()) {
    int kind = 0;
    const variant value = settings ? editor.setting(name, kind)
                                   : editor.column_property(static_cast<std::size_t>(column), name, -1, kind);
    rows.push_back(std::string(name) + '\t' + property_value_text(value, kind));
  }
  return rows;
}

void Column_editor_dialog::fill_properties(int row) {
  HWND list = ::GetDlgItem(m_hWnd, IDC_PROPERTY_LIST);
  if (!list) return;
  const int top = static_cast<int>(::SendMessageA(list, LB_GETTOPINDEX, 0, 0));
  ::SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  const int tab = 110;  // dialog units
  ::SendMessageA(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
  for (const std::string& text : property_rows(m_editor, m_settings_shown, selected()))
    AfxSendTextMessage(list, LB_ADDSTRING, 0, text);
  if (row >= 0) {
    ::SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(top < 0 ? 0 : top), 0);
    ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
  ::SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
  AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_PROPERTY_TITLE), m_settings_shown ? "Spreadsheet settings:" : "Properties:");
}

std::string Column_editor_dialog::chosen_property() const {
  HWND list = ::GetDlgItem(m_hWnd, IDC_PROPERTY_LIST);
  const int at = list ? static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0)) : LB_ERR;
  if (at < 0) return {};
  const std::string text = list_text(list, at);
  return text.substr(0, text.find('\t'));
}

void Column_editor_dialog::OnColumnChosen() {
  m_settings_shown = false;
  fill_properties(-1);
}

void Column_editor_dialog::OnShowSettings() {
  m_settings_shown = true;
  fill_properties(-1);
}

void Column_editor_dialog::OnPropertyChosen() {
  HWND list = ::GetDlgItem(m_hWnd, IDC_PROPERTY_LIST);
  const int at = static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0));
  if (at < 0) return;
  const std::string text = list_text(list, at);
  const std::size_t tab = text.find('\t');
  HWND value = ::GetDlgItem(m_hWnd, IDC_PROPERTY_VALUE);
  ::SendMessageA(value, CB_RESETCONTENT, 0, 0);
  if (m_editor.list_mode() == column_list_mode::columns || m_settings_shown)
    for (std::string_view choice : Column_editor::value_choices(text.substr(0, tab)))
      AfxSendTextMessage(value, CB_ADDSTRING, 0, std::string(choice));
  AfxSetWindowText(value, tab == std::string::npos ? "" : text.c_str() + tab + 1);
}

void Column_editor_dialog::OnPropertySet() {
  const std::string name = chosen_property();
  if (name.empty()) {
    say("Choose a property first.");
    return;
  }
  const std::string typed = AfxGetWindowText(::GetDlgItem(m_hWnd, IDC_PROPERTY_VALUE));
  const int column = selected();
  if (!m_settings_shown && m_editor.list_mode() == column_list_mode::tree_levels) {
    if (column < 0) {
      say("Choose a level first.");
      return;
    }
    say({});
    m_editor.value_to_expression_set(name, variant(typed.c_str()), column);  // the lists refresh
    return;
  }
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

void Column_editor_dialog::fill_presets(const std::string& text) {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_PRESET_NAME);
  if (!combo) return;
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& name : m_editor.preset_names())
    AfxSendTextMessage(combo, CB_ADDSTRING, 0, name);
  AfxSetWindowText(combo, text.c_str());
}

std::string Column_editor_dialog::preset_text() const {
  return AfxGetWindowText(::GetDlgItem(m_hWnd, IDC_PRESET_NAME));
}

void Column_editor_dialog::say(const std::string& text) { AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_PRESET_ERROR), text.c_str()); }

void Column_editor_dialog::on_preset_chosen() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_PRESET_NAME);
  const auto at = static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
  if (at < 0) return;
  const std::string name = AfxGetComboBoxText(combo, static_cast<WPARAM>(at));
  if (!m_editor.load_preset(name)) {
    say("There is no preset \"" + name + "\".");
    return;
  }
  say({});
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

void Column_editor_dialog::fill(int selected) {
  HWND list = ::GetDlgItem(m_hWnd, IDC_COLUMN_LIST);
  if (!list) return;
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  int count = 0;
  if (m_editor.list_mode() == column_list_mode::tree_levels) {
    for (const Tree_preview_item& level : m_editor.tree_levels())
      AfxSendTextMessage(list, LB_ADDSTRING, 0, level_text(level, static_cast<std::size_t>(count++)));
  } else {
    for (const Column_editor_entry& c : m_editor.columns()) {
      AfxSendTextMessage(list, LB_ADDSTRING, 0, entry_text(c));
      ++count;
    }
  }
  if (count > 0) ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(std::clamp(selected, 0, count - 1)), 0);
}

void Column_editor_dialog::on_column_commands(const Update_content_commands& batch) {
  const int before = selected();
  int at = before < 0 ? 0 : before;
  bool refill = false;
  for (const Update_content_command* c = batch.chain.first(); c; c = c->next) {
    if (c->kind != column_editor_command::column_list) continue;
    const auto& change = static_cast<const Column_knob_command&>(*c);
    // a list shown anew starts at its first entry
    at = (change.flags & 1) != 0 ? at + change.row_shift : change.row_shift;
    refill = true;
  }
  if (!refill) return;
  fill(at);
  if (selected() != before) fill_properties(-1);
}

void Column_editor_dialog::on_property_commands(const Update_content_commands& batch) {
  bool refill = false;
  for (const Update_content_command* c = batch.chain.first(); c; c = c->next)
    refill = refill || c->kind == column_editor_command::property_list;
  if (!refill || m_settings_shown) return;
  fill_properties(static_cast<int>(::SendDlgItemMessageA(m_hWnd, IDC_PROPERTY_LIST, LB_GETCURSEL, 0, 0)));
}

void Column_editor_dialog::show_list_mode() {
  const bool levels = m_editor.list_mode() == column_list_mode::tree_levels;
  AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_LIST_MODE), levels ? "Columns" : "Tree levels");
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LIST_MODE), m_editor.has_tree_levels() ? TRUE : FALSE);
  for (const int id : {IDC_LEVEL_ADD, IDC_LEVEL_DELETE}) ::EnableWindow(::GetDlgItem(m_hWnd, id), levels ? TRUE : FALSE);
  for (const int id : {IDC_COLUMN_SHOW, IDC_COLUMN_HIDE}) ::EnableWindow(::GetDlgItem(m_hWnd, id), levels ? FALSE : TRUE);
}

void Column_editor_dialog::OnListMode() {
  const int mode = m_editor.list_mode() == column_list_mode::tree_levels ? column_list_mode::columns
                                                                         : column_list_mode::tree_levels;
  if (!m_editor.set_list_mode(mode)) return;
  m_settings_shown = false;
  show_list_mode();
}

void Column_editor_dialog::OnLevelAdd() {
  const int at = selected();
  (void)m_editor.add_tree_level(at < 0 ? m_editor.tree_levels().size() : static_cast<std::size_t>(at));
}

void Column_editor_dialog::OnLevelDelete() {
  const int at = selected();
  if (at >= 0) (void)m_editor.delete_tree_level(static_cast<std::size_t>(at));
}

LRESULT CALLBACK Column_editor_dialog::list_keys(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                DWORD_PTR data) {
  // Delete removes the chosen column or level, F3 adds one after it
  auto* self = reinterpret_cast<Column_editor_dialog*>(data);
  // Escape cancels the editor also where no dialog manager sees the key first
  if (message == WM_KEYDOWN && wparam == VK_ESCAPE) {
    self->OnCancel();
    return 0;
  }
  if (message == WM_KEYDOWN && (wparam == VK_DELETE || wparam == VK_F3) && ::GetDlgCtrlID(list) == IDC_COLUMN_LIST) {
    Column_editor& editor = self->m_editor;
    const int at = self->selected();
    if (editor.list_mode() == column_list_mode::tree_levels)
      (wparam == VK_DELETE ? self->OnLevelDelete() : self->OnLevelAdd());
    else if (wparam == VK_F3)
      (void)editor.new_column(at);
    else if (at >= 0)
      (void)editor.delete_column(static_cast<std::size_t>(at));
    return 0;
  }
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(list, &list_keys, 1);
  return ::DefSubclassProc(list, message, wparam, lparam);
}
int Column_editor_dialog::selected() const {
  HWND list = ::GetDlgItem(m_hWnd, IDC_COLUMN_LIST);
  return list ? static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0)) : LB_ERR;
}

void Column_editor_dialog::show_selected(bool visible) {
  const int at = selected();
  if (at >= 0) (void)m_editor.set_visible(static_cast<std::size_t>(at), visible);  // the lists refresh
}

void Column_editor_dialog::move_selected(int by) {
  const int at = selected();
  if (at < 0) return;
  if (m_editor.list_mode() == column_list_mode::tree_levels)
    (void)m_editor.move_tree_level(static_cast<std::size_t>(at), by);
  else
    (void)m_editor.move(static_cast<std::size_t>(at), by);
}

void Column_editor_dialog::on_show() { show_selected(true); }
void Column_editor_dialog::on_hide() { show_selected(false); }
void Column_editor_dialog::on_up() { move_selected(-1); }
void Column_editor_dialog::on_down() { move_selected(1); }

bool Column_editor_dialog_window::run(Column_editor& editor) {
  Column_editor_dialog dialog(editor, m_parent);
  return dialog.DoModal() == IDOK;
}
