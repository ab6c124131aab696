/*
 * Builds three small modal dialogs from templates in memory and runs them over the grid's top
 * window. Each run function passes the address of its state, or of the caller's string, as the
 * dialog parameter; the dialog procedure stores it in DWLP_USER at WM_INITDIALOG and reads it back
 * for later messages. The caller's values are written when a button other than Cancel closes the
 * dialog, so a cancelled dialog leaves them as they were. Afterwards the focus goes back to the
 * grid if its window still exists.
 */
#include "grids/entity/win/grid_sort_find_dialogs.h"

#include <algorithm>

#include "platform/afx/afx_wnd.h"
#include "platform/viz_os/file_names.h"
#include "platform/vqprp/win/vq_dialogs.h"

namespace {

constexpr int sort_lists[] = {grid_dialog_id::sort_first, grid_dialog_id::sort_second, grid_dialog_id::sort_third};

// Both pointers are borrowed from the caller of run_grid_sort_dialog; they stay good because the
// modal call returns after the dialog has closed.
struct Sort_state {
  const std::vector<Entity_sort_column>* columns;
  Grid_sort_choice* choice;
};

// A modal dialog disables its owner, so the owner has to be the top window for the whole frame to
// be blocked, not just the grid. Without a grid the dialog has no owner.
HWND owner_of(HWND grid) { return grid ? ::GetAncestor(grid, GA_ROOT) : nullptr; }

INT_PTR CALLBACK sort_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer, which is why that case sets `state` again
  // from lParam.
  auto* state = reinterpret_cast<Sort_state*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<Sort_state*>(lParam);
      const std::vector<Entity_sort_column>& columns = *state->columns;
      for (std::size_t k = 0; k < std::size(sort_lists); ++k) {
        HWND list = ::GetDlgItem(dialog, sort_lists[k]);
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"(none)"));
        // The combo boxes are made without CBS_SORT, so entry 0 stays "(none)" and entry n stays
        // column n - 1. The OK branch depends on this order.
        for (const Entity_sort_column& c : columns)
          ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(viz_os::wide_text(c.title).c_str()));
        // the key in force at this place, else none
        int pick = 0;
        // With columns A, B, C and the keys {B}, the first list selects entry 2 and the other two
        // entry 0. A key whose column is no longer listed also falls back to "(none)".
        if (k < state->choice->keys.size()) {
          const auto it = std::find_if(columns.begin(), columns.end(),
                                       [&](const Entity_sort_column& c) { return c.name == state->choice->keys[k]; });
          if (it != columns.end()) pick = static_cast<int>(it - columns.begin()) + 1;
        }
        ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(pick), 0);
      }
      ::CheckRadioButton(dialog, grid_dialog_id::sort_ascending, grid_dialog_id::sort_descending,
                         state->choice->ascending ? grid_dialog_id::sort_ascending : grid_dialog_id::sort_descending);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // Collected in a local and moved into the caller's choice at the end, so the old choice
        // stays whole until then.
        Grid_sort_choice chosen;
        for (const int id : sort_lists) {
          const LRESULT pick = ::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
          // Skips "(none)" (0) and no selection (CB_ERR, -1). The keys after a skipped list move
          // up: "(none)", B, "(none)" gives {B}.
          if (pick <= 0 || static_cast<std::size_t>(pick) > state->columns->size()) continue;
          const std::string& name = (*state->columns)[static_cast<std::size_t>(pick - 1)].name;
          // Keeps the first place of a repeated column: A, B, A gives {A, B}.
          if (std::find(chosen.keys.begin(), chosen.keys.end(), name) == chosen.keys.end()) chosen.keys.push_back(name);
        }
        // Tests the descending button, so ascending also holds if neither button is checked.
        chosen.ascending = ::IsDlgButtonChecked(dialog, grid_dialog_id::sort_descending) != BST_CHECKED;
        *state->choice = std::move(chosen);
        ::EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

// A dialog's text field shows the text, all of it selected, and takes the focus.
void show_text_selected(HWND dialog, int id, const std::string& text) {
  HWND field = ::GetDlgItem(dialog, id);
  ::SetWindowTextW(field, viz_os::wide_text(text).c_str());
  ::SendMessageW(field, EM_SETSEL, 0, -1);
  ::SetFocus(field);
}

struct Filter_state {
  std::string* condition;
  // Stays `cancel` unless a button sets it, which also covers a dialog that could not be created.
  Grid_filter_action action = Grid_filter_action::cancel;
};

INT_PTR CALLBACK filter_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<Filter_state*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<Filter_state*>(lParam);
      show_text_selected(dialog, grid_dialog_id::condition, *state->condition);
      // FALSE keeps the focus show_text_selected has set; on TRUE the dialog manager would move it
      // to the first control.
      return FALSE;
    }
    case WM_COMMAND: {
      Grid_filter_action action = Grid_filter_action::cancel;
      switch (LOWORD(wParam)) {
        case IDOK: action = Grid_filter_action::filter; break;
        case grid_dialog_id::find_next: action = Grid_filter_action::find_next; break;
        case grid_dialog_id::find_previous: action = Grid_filter_action::find_previous; break;
        case grid_dialog_id::show_all: action = Grid_filter_action::show_all; break;
        case IDCANCEL: break;
        default: return FALSE;
      }
      // Enter and Escape pass this test too: the dialog manager sends them as IDOK and IDCANCEL
      // with a high word of 0, the value of BN_CLICKED.
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      // "Show all" stores the edited text as well, so the next dialog can start from it.
      if (action != Grid_filter_action::cancel) *state->condition = AfxGetWindowText(::GetDlgItem(dialog, grid_dialog_id::condition));
      // The caller gets this action, not the result of EndDialog, which tells acceptance from
      // cancelling but not the four accepting buttons apart.
      state->action = action;
      ::EndDialog(dialog, action == Grid_filter_action::cancel ? IDCANCEL : IDOK);
      return TRUE;
    }
    default:
      break;
  }
  return FALSE;
}

INT_PTR CALLBACK find_item_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // One string is both the input and the result, so it serves as the dialog's state without a
  // struct around it.
  auto* text = reinterpret_cast<std::string*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      text = reinterpret_cast<std::string*>(lParam);
      show_text_selected(dialog, grid_dialog_id::item_text, *text);
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        *text = AfxGetWindowText(::GetDlgItem(dialog, grid_dialog_id::item_text));
        ::EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

constexpr DWORD dialog_style = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;

}  // namespace

bool run_grid_sort_dialog(HWND grid, const std::vector<Entity_sort_column>& columns, Grid_sort_choice& choice) {
  Dialog_template t("Sort by", 196, 100, dialog_style);
  const char* labels[] = {"&Sort by", "&Then by", "T&hen by"};
  for (int k = 0; k < 3; ++k) {
    // The rows lie 18 dialog units apart: 9, 27 and 45, with the label 2 units lower to line up
    // with the text of its list.
    const short y = static_cast<short>(9 + 18 * k);
    // A label goes in directly before its list, because the mnemonic of a static moves the focus
    // to the next control in template order. The same holds for the labels of the two edit fields
    // below.
    t.add("STATIC", labels[k], 0xFFFF, 7, static_cast<short>(y + 2), 40, 8, SS_LEFT);
    // For a drop-down list the height of 120 includes the opened part.
    t.add("COMBOBOX", "", static_cast<WORD>(sort_lists[k]), 50, y, 86, 120,
          CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
  }
  // WS_GROUP here starts the radio group and WS_GROUP on OK ends it; between them the automatic
  // buttons clear one another.
  t.add("BUTTON", "&Ascending", grid_dialog_id::sort_ascending, 50, 64, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
  t.add("BUTTON", "&Descending", grid_dialog_id::sort_descending, 50, 78, 60, 10, BS_AUTORADIOBUTTON);
  t.add("BUTTON", "OK", IDOK, 140, 7, 50, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP);
  t.add("BUTTON", "Cancel", IDCANCEL, 140, 25, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
  Sort_state state{&columns, &choice};
  const INT_PTR answer = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(t.get()),
                                                   owner_of(grid), sort_proc, reinterpret_cast<LPARAM>(&state));
  // The grid can be destroyed while the dialog runs its message loop, so the handle is tested
  // again.
  if (grid && ::IsWindow(grid)) ::SetFocus(grid);
  // A dialog that fails to open answers 0 or -1 and so counts as cancelled.
  return answer == IDOK;
}

Grid_filter_action run_grid_filter_dialog(HWND grid, std::string& condition) {
  Dialog_template t("Filter/Find", 260, 62, dialog_style);
  t.add("STATIC", "&Condition on each row's item (self):", 0xFFFF, 7, 7, 190, 8, SS_LEFT);
  t.add("EDIT", "", grid_dialog_id::condition, 7, 18, 190, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  t.add("BUTTON", "&Filter", IDOK, 7, 40, 44, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.add("BUTTON", "Find &next", grid_dialog_id::find_next, 55, 40, 44, 14, BS_PUSHBUTTON | WS_TABSTOP);
  t.add("BUTTON", "Find &previous", grid_dialog_id::find_previous, 103, 40, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
  t.add("BUTTON", "Show &all", grid_dialog_id::show_all, 157, 40, 40, 14, BS_PUSHBUTTON | WS_TABSTOP);
  t.add("BUTTON", "Cancel", IDCANCEL, 206, 7, 47, 14, BS_PUSHBUTTON | WS_TABSTOP);
  Filter_state state{&condition};
  ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(t.get()), owner_of(grid),
                            filter_proc, reinterpret_cast<LPARAM>(&state));
  if (grid && ::IsWindow(grid)) ::SetFocus(grid);
  return state.action;
}

bool run_grid_find_item_dialog(HWND grid, std::string& text) {
  Dialog_template t("Find Item", 196, 46, dialog_style);
  t.add("STATIC", "&Item:", 0xFFFF, 7, 9, 24, 8, SS_LEFT);
  t.add("EDIT", "", grid_dialog_id::item_text, 34, 7, 100, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  t.add("BUTTON", "OK", IDOK, 140, 6, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.add("BUTTON", "Cancel", IDCANCEL, 140, 24, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
  const INT_PTR answer = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(t.get()),
                                                   owner_of(grid), find_item_proc, reinterpret_cast<LPARAM>(&text));
  if (grid && ::IsWindow(grid)) ::SetFocus(grid);
  return answer == IDOK;
}
