/*
 * Shows the editor's columns and saved presets in a modal Win32 dialog and turns button clicks
 * into calls on the shared `Column_editor`. The dialog keeps no column state of its own: a handler
 * reads the selection or the typed name, asks the editor to change, and refills the controls it
 * affects once the editor answers true. List positions are passed to the editor as column indexes,
 * so the list must keep the editor's order.
 */
#include "spreadsheet/window/column_editor_dialog.h"

#include "spreadsheet/window/column_editor_dialog_res.h"

Column_editor_dialog::Column_editor_dialog(Column_editor& editor, CWnd* parent)
    : CDialog(IDD_COLUMN_EDITOR, parent), m_editor(editor) {}

BEGIN_MESSAGE_MAP(Column_editor_dialog, CDialog)
ON_BN_CLICKED(IDC_COLUMN_SHOW, OnShow)
ON_BN_CLICKED(IDC_COLUMN_HIDE, OnHide)
ON_BN_CLICKED(IDC_COLUMN_UP, OnUp)
ON_BN_CLICKED(IDC_COLUMN_DOWN, OnDown)
ON_CBN_SELCHANGE(IDC_PRESET_NAME, OnPresetChosen)
ON_BN_CLICKED(IDC_PRESET_SAVE, OnPresetSave)
ON_BN_CLICKED(IDC_PRESET_DELETE, OnPresetDelete)
END_MESSAGE_MAP()

std::string Column_editor_dialog::entry_text(const Column_editor_entry& column) {
  return column.visible ? column.name : column.name + " (hidden)";
}

BOOL Column_editor_dialog::OnInitDialog() {
  CDialog::OnInitDialog();
  fill(0);
  fill_presets({});
  return TRUE;
}

// The text goes in last because resetting a combo box also clears its edit field.
void Column_editor_dialog::fill_presets(const std::string& text) {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_PRESET_NAME);
  if (!combo) return;
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& name : m_editor.preset_names())
    ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  ::SetWindowTextA(combo, text.c_str());
}

std::string Column_editor_dialog::preset_text() const {
  // Takes at most 255 bytes of the name, the last place being kept for the terminator.
  char text[256]{};
  ::GetDlgItemTextA(m_hWnd, IDC_PRESET_NAME, text, sizeof text);
  return text;
}

void Column_editor_dialog::say(const std::string& text) { ::SetDlgItemTextA(m_hWnd, IDC_PRESET_ERROR, text.c_str()); }

// Reads the chosen list item, not the edit field, which still holds the old text while
// CBN_SELCHANGE is handled.
void Column_editor_dialog::OnPresetChosen() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_PRESET_NAME);
  const auto at = static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
  if (at < 0) return;
  const auto length = static_cast<int>(::SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0));
  if (length < 0) return;
  // The reported length leaves out the terminator that CB_GETLBTEXT writes, hence one extra byte
  // here, trimmed off again below.
  std::string name(static_cast<std::size_t>(length) + 1, '\0');
  ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name.data()));
  name.resize(static_cast<std::size_t>(length));
  if (!m_editor.load_preset(name)) {
    say("There is no preset \"" + name + "\".");
    return;
  }
  say({});
  fill(0);
}

void Column_editor_dialog::OnPresetSave() {
  const std::string name = preset_text();
  std::string error;
  if (!m_editor.save_preset(name, error)) {
    say(error);
    return;
  }
  say({});
  fill_presets(name);
}

void Column_editor_dialog::OnPresetDelete() {
  const std::string name = preset_text();
  if (!m_editor.delete_preset(name)) {
    say("There is no preset \"" + name + "\".");
    return;
  }
  say({});
  // Only the names are refilled, since deleting a saved preset leaves the edited columns alone.
  fill_presets({});
}

void Column_editor_dialog::fill(int selected) {
  HWND list = ::GetDlgItem(m_hWnd, IDC_COLUMN_LIST);
  if (!list) return;
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const Column_editor_entry& c : m_editor.columns()) {
    const std::string text = entry_text(c);
    ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  if (!m_editor.columns().empty()) ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int Column_editor_dialog::selected() const {
  HWND list = ::GetDlgItem(m_hWnd, IDC_COLUMN_LIST);
  return list ? static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0)) : LB_ERR;
}

void Column_editor_dialog::show_selected(bool visible) {
  const int at = selected();
  if (at < 0 || !m_editor.set_visible(static_cast<std::size_t>(at), visible)) return;
  fill(at);
}

void Column_editor_dialog::move_selected(int by) {
  const int at = selected();
  if (at < 0 || !m_editor.move(static_cast<std::size_t>(at), by)) return;
  // In range without a check: `by` is 1 or -1 and `move` answers false at either end. Moving row 2
  // up selects row 1.
  fill(at + by);
}

void Column_editor_dialog::OnShow() { show_selected(true); }
void Column_editor_dialog::OnHide() { show_selected(false); }
void Column_editor_dialog::OnUp() { move_selected(-1); }
void Column_editor_dialog::OnDown() { move_selected(1); }

bool Column_editor_dialog_window::run(Column_editor& editor) {
  Column_editor_dialog dialog(editor, m_parent);
  // Cancel, closing or a dialog that could not be created all give false, so nothing is applied.
  return dialog.DoModal() == IDOK;
}
