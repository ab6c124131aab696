#include "editor/window/sheet_cell_edit.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>

#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/presentation/spreadsheet.h"
#include "spreadsheet/grid/grid_geometry.h"
#include "spreadsheet/grid/spreadsheet_win_interface.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"

namespace {

std::string narrow(const wchar_t* text) {
  if (!text || !*text) return {};
  const int n = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(n, 1)), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

}  // namespace

CSpreadsheetEditor::~CSpreadsheetEditor() {
  m_sheet = nullptr;
  m_grid = nullptr;
}

bool CSpreadsheetEditor::attached() const {
  return m_grid && m_sheet && m_grid->m_hWnd && ::IsWindow(m_grid->m_hWnd) && m_grid->GetSpreadsheet() == m_sheet;
}

bool CSpreadsheetEditor::HandleCellKey(int key) {
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return false;
  if (!attached()) return true;
  kernel::iSpreadsheet& sheet = *m_sheet;
  int x = 0, y = 0;
  if (!m_grid->IsEditingCell(x, y)) return false;
  int mods = 0;
  if (::GetKeyState(VK_SHIFT) < 0) mods += kernel::sheet_mod_shift;
  if (::GetKeyState(VK_CONTROL) < 0) mods += kernel::sheet_mod_ctrl;
  if (::GetKeyState(VK_MENU) < 0) mods += kernel::sheet_mod_alt;
  const std::string text = get_text_bytes();
  const int offset = std::clamp(get_caret().offset(), 0, static_cast<int>(text.size()));
  // the handlers read the text typed so far as "UserInput", as it was before afterwards
  std::optional<Store_vm> vm;
  basic_value before;
  basic_value* user_input = nullptr;
  if (Viz_interpreter* basic = m_grid->basic_interpreter()) {
    vm.emplace(*basic);
    if (basic_value* old = Store_vm_commander(*vm).get_variable_ptr(vm_names::user_input)) before = *old;
    Store_vm_commander(*vm).set_value(vm_names::user_input, variant(text.c_str()));
    user_input = Store_vm_commander(*vm).get_variable_ptr(vm_names::user_input);
  }
  bool handled = false;
  try {
    kernel::iSpreadsheet_cell* cell = sheet.get_cell(x, y);
    handled = cell && cell->OnEditKeyDown(sheet, x, y, offset, key, mods) != 0;
    if (!handled) handled = sheet.OnEditKeyDown(x, y, offset, key, mods) != 0;
  } catch (const std::exception&) {
    handled = false;  // a failing handler leaves the key to the editor
  }
  if (user_input) *user_input = before;
  const std::vector<sheet_grid::Sheet_op>& ops = m_grid->pending_ops();
  if (!ops.empty()) {
    int ex = 0, ey = 0;
    if (!m_grid->IsEditingCell(ex, ey)) {
      m_grid->ShiftCells();
    } else if (handled && (ops.front().kind == 6 || ops.front().kind == 7)) {
      // the handler's own operation replaces what was typed
      if (sheet_grid::active_cell_editor) sheet_grid::active_cell_editor->set_store_flag(false);
      m_grid->EndCellEdit(true);
    }
  }
  return handled;
}

bool CSpreadsheetEditor::may_modify() {
  if (!m_grid) return true;
  kernel::iSpreadsheet* sheet = m_grid->GetSpreadsheet();
  if (!sheet) return true;
  int x = 0, y = 0;
  m_grid->IsEditingCell(x, y);
  try {
    if (kernel::iSpreadsheet_cell* cell = sheet->get_cell(x, y); cell && cell->has_callback__OnStartEdit())
      return cell->OnStartEdit(*sheet, x, y) != 0;
    if (!sheet->has_callback__OnStartEdit()) return true;
    return sheet->OnStartEdit(x, y) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

void CSpreadsheetEditor::KeepCaretLineInGrid() {
  if (!attached()) return;
  HWND window = m_grid->editor();
  CEditViewer* viewer = get_viewer();
  if (!window || !viewer || !::IsWindowVisible(window)) return;
  const int pitch = std::max(viewer->GetCharHeight() + viewer->GetLineSpacing(), 1);
  POINT top{0, 0};
  ::ClientToScreen(window, &top);
  // the top of the caret's line on the screen
  const int e = top.y + viewer->GetTopMargin() + (get_caret().row() - viewer->GetFirstVisibleLine()) * pitch;
  // the grid's cells: its client area below the header row
  RECT g{};
  ::GetClientRect(m_grid->m_hWnd, &g);
  ::MapWindowPoints(m_grid->m_hWnd, nullptr, reinterpret_cast<POINT*>(&g), 2);
  g.top += sheet_grid::column_header_height(m_sheet);
  if (e < g.top)
    m_grid->ScrollRowsWithEditor(-(g.top - e));
  else if (e + pitch > g.bottom && e > g.top)
    m_grid->ScrollRowsWithEditor(e + pitch - g.bottom);
}

CSheetCellEdit::CSheetCellEdit() : Edit_text_window(std::make_unique<CSpreadsheetEditor>()) {
  on_status = [](const std::string&) {};  // a cell's caret is not the status bar's
}

BOOL CSheetCellEdit::CreateCell(CSpreadsheetGrid& grid, DWORD style, const RECT& rect, UINT id) {
  m_grid = &grid;
  CSpreadsheetEditor& e = cell_editor();
  e.SetGrid(&grid);
  e.SetSpreadsheet(grid.GetSpreadsheet());
  e.set_single_line((style & ES_MULTILINE) == 0);
  e.set_want_tab(true);
  e.set_editor_kind(2);
  e.set_immediate_mode(false);
  viewer().set_colouring(false);
  // a cell that wraps its text wraps it in the editor too
  viewer().SetWordWrap((style & ES_MULTILINE) != 0 && (style & ES_AUTOHSCROLL) == 0);
  return CWnd::CreateEx(0, edit_text_window_class, "", style & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL), rect,
                        &grid, id);
}

void CSheetCellEdit::start_edit(const char* text) {
  CSpreadsheetEditor& e = cell_editor();
  // the process's one editor: the grid that holds it now (none while it is
  // parked), and its cell's styles
  if (m_hWnd && CSpreadsheetGrid::process_editor() == m_hWnd) m_grid = CSpreadsheetGrid::process_editor_grid();
  if (m_hWnd && m_grid) {
    const auto style = static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE));
    e.set_single_line((style & ES_MULTILINE) == 0);
    viewer().SetWordWrap((style & ES_MULTILINE) != 0 && (style & ES_AUTOHSCROLL) == 0);
  }
  e.SetGrid(m_grid);
  e.SetSpreadsheet(m_grid ? m_grid->GetSpreadsheet() : nullptr);
  e.set_interpreter(m_grid ? m_grid->basic_interpreter() : nullptr);
  e.set_editor_kind(2);
  e.set_immediate_mode(false);
  // the last edit's typing is over: the next change asks again
  if (get_current_input_editor() == &e) set_current_input_editor(nullptr);
  e.set_in_user_input(false);
  e.end_assist();
  load_text(text ? text : "");
  m_shown = e.get_text_bytes();
  m_modified = false;
}

void CSheetCellEdit::note_change() {
  std::string now = editor().get_text_bytes();
  if (now == m_shown) return;
  m_shown = std::move(now);
  m_modified = true;
  if (m_hWnd)
    ::SendMessageA(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), EN_CHANGE),
                   reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CSheetCellEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  Ascii_editor& e = editor();
  if (message == CSpreadsheetGrid::cell_key_message()) return cell_editor().HandleCellKey(static_cast<int>(wParam)) ? 1 : 0;
  switch (message) {
    // The window is a wide one (whoever subclasses it): the texts come and
    // go as UTF-16, turned from and to the code page the grid's bytes are in.
    case WM_SETTEXT:
      start_edit(narrow(reinterpret_cast<const wchar_t*>(lParam)).c_str());
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return TRUE;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(wide(e.get_text_bytes()).size());
    case WM_GETTEXT: {
      if (wParam == 0 || !lParam) return 0;
      const std::wstring text = wide(e.get_text_bytes());
      const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
      auto* out = reinterpret_cast<wchar_t*>(lParam);
      std::copy_n(text.data(), n, out);
      out[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case WM_SETFONT: {
      LOGFONTA font{};
      if (wParam && ::GetObjectA(reinterpret_cast<HFONT>(wParam), sizeof font, &font) == sizeof font)
        viewer().set_font(font);
      return 0;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(viewer().font());
    case EM_GETMODIFY: return m_modified ? TRUE : FALSE;
    case EM_SETMODIFY: m_modified = wParam != 0; return 0;
    case EM_SETSEL: {
      const int length = static_cast<int>(e.get_text_bytes().size());
      auto clamp = [length](WPARAM v) {
        const auto i = static_cast<int>(static_cast<INT_PTR>(v));
        return i < 0 || i > length ? length : i;
      };
      const int from = clamp(wParam), to = clamp(static_cast<WPARAM>(lParam));
      e.set_caret_offset(to);
      e.get_caret().set_anchor(from == to ? -1 : from);
      e.refresh_caret_position();
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return 0;
    }
    case EM_GETSEL: {
      const Edit_caret& c = e.get_caret();
      const int a = c.has_selection() ? std::min(c.offset(), c.anchor()) : c.offset();
      const int b = c.has_selection() ? std::max(c.offset(), c.anchor()) : c.offset();
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(a);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(b);
      return MAKELRESULT(std::min(a, 0xFFFF), std::min(b, 0xFFFF));
    }
    case EM_GETLINECOUNT: return std::max(1, e.row_count());
    case EM_LINEFROMCHAR: return e.get_caret().row();
    case EM_POSFROMCHAR: {
      int x = 0, y = 0;
      e.get_caret_point(x, y, nullptr, e.get_caret().at_row_end());
      const int pitch = viewer().GetCharHeight() + viewer().GetLineSpacing();
      x += viewer().GetLeftMargin() - viewer().GetScrollOffsetX();
      y = viewer().GetTopMargin() + (e.get_caret().row() - viewer().GetFirstVisibleLine()) * pitch;
      return MAKELRESULT(std::max(x, 0), std::max(y, 0));
    }
    default: break;
  }
  const bool moves_caret = message == WM_KEYDOWN || message == WM_CHAR || message == WM_PASTE || message == WM_UNDO;
  if (moves_caret) cell_editor().KeepCaretLineInGrid();
  const LRESULT result = Edit_text_window::WindowProc(message, wParam, lParam);
  if (moves_caret && m_hWnd) cell_editor().KeepCaretLineInGrid();
  if (message == WM_SIZE && m_hWnd) {
    // a grown editor shows the rows above the first one it had room for
    const int room = viewer().page_rows(), first = viewer().GetFirstVisibleLine();
    if (first > 0 && room > 0 && viewer().row_total() - first < room) {
      viewer().scroll_to_row(std::max(viewer().row_total() - room, 0));
      e.refresh_caret_position();
    }
  }
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_COMMAND:
    case WM_LBUTTONUP:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
      if (m_hWnd) note_change();
      break;
    default: break;
  }
  return result;
}

HWND make_sheet_cell_edit(CSpreadsheetGrid& grid, DWORD style, const RECT& rect, UINT id) {
  auto* edit = new CSheetCellEdit;
  if (!edit->CreateCell(grid, style, rect, id)) {
    delete edit;
    return nullptr;
  }
  return edit->m_hWnd;
}

void install_sheet_cell_editor() { CSpreadsheetGrid::SetCellEditorFactory(&make_sheet_cell_edit); }
