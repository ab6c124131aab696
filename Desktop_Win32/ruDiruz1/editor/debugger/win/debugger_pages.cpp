#include "editor/debugger/win/debugger_pages.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/presentation/debug_sheets.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"

// ---- Sheet_variable_page

BEGIN_MESSAGE_MAP(Sheet_variable_page, CVQPage)
ON_WM_SIZE()
END_MESSAGE_MAP()

Sheet_variable_page::Sheet_variable_page(std::string variable, Viz_interpreter& interpreter, int grid_id, short cx,
                                         short cy)
    : CVQPage(0),
      m_variable(std::move(variable)),
      m_interpreter(interpreter),
      m_grid_id(grid_id),
      m_template(std::make_unique<Dialog_template>("", cx, cy, WS_CHILD | DS_CONTROL, "MS Sans Serif", 8)),
      m_grid(std::make_unique<CSpreadsheetGrid>()) {
  m_grid->BindSpreadsheet(&m_shown);
}

Sheet_variable_page::~Sheet_variable_page() {
  if (m_grid && m_grid->m_hWnd) m_grid->DestroyWindow();
  m_grid.reset();
  if (m_hWnd) DestroyWindow();
}

BOOL Sheet_variable_page::CreatePage(CWnd* parent) { return CreateIndirect(m_template->get(), parent); }

BOOL Sheet_variable_page::OnInitDialog() {
  CVQPage::OnInitDialog();
  Refresh();
  RECT rc;
  GetClientRect(&rc);
  m_grid->Create(WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, rc, this,
                 static_cast<UINT>(m_grid_id));
  return FALSE;
}

void Sheet_variable_page::OnSize(UINT, int cx, int cy) {
  if (m_grid && m_grid->m_hWnd) ::MoveWindow(m_grid->m_hWnd, 0, 0, cx, cy, TRUE);
}

void Sheet_variable_page::Refresh() {
  m_sheet = kernel::Debug_sheets::sheet_of(m_interpreter.runtime(), m_variable);
  m_shown = m_sheet.get();
  if (!m_grid || !m_grid->m_hWnd) return;
  m_grid->UpdateScrollBars();
  ::InvalidateRect(m_grid->m_hWnd, nullptr, FALSE);
}

CCallStackPage::CCallStackPage(Viz_interpreter& interpreter)
    : Sheet_variable_page(std::string(kernel::debug_sheet_names::call_stack), interpreter, grid_id, 198, 100) {}

// ---- CBreakpointsPage

namespace {

constexpr int breakpoint_columns = 4;
const char* const breakpoint_titles[breakpoint_columns] = {"Module", "Line", "Active", "Condition"};
constexpr int breakpoint_widths[breakpoint_columns] = {150, 70, 30, 3000};
constexpr std::int32_t breakpoint_ids[breakpoint_columns] = {
    CFitBasicModuleBreakpointsServer::module_id, CFitBasicModuleBreakpointsServer::line_id,
    CFitBasicModuleBreakpointsServer::active_id, CFitBasicModuleBreakpointsServer::condition_id};

std::string cell_text(const CFitBasicModuleBreakpointsServer& server, int row, int column) {
  variant v;
  if (!server.GetVData(row, breakpoint_ids[column], v)) return {};
  if (column == 2) return v.to_long() != 0 ? "Yes" : "No";
  if (const vq_string* s = v.GetString()) return std::string(s->view());
  return std::string(v.to_string().c_str());
}

}  // namespace

BEGIN_MESSAGE_MAP(CBreakpointsPage, CVQPage)
ON_WM_SIZE()
END_MESSAGE_MAP()

CBreakpointsPage::CBreakpointsPage(Viz_interpreter& interpreter, int list_id)
    : CVQPage(0),
      m_list_id(list_id),
      m_template(std::make_unique<Dialog_template>("", 186, 94, WS_CHILD | DS_CONTROL, "MS Sans Serif", 8)) {
  m_server.SetInterpreter(&interpreter);
}

CBreakpointsPage::~CBreakpointsPage() {
  if (m_edit) {
    ::RemoveWindowSubclass(m_edit, edit_proc, 1);
    ::DestroyWindow(m_edit);
    m_edit = nullptr;
  }
  if (m_hWnd) DestroyWindow();
}

bool CBreakpointsPage::BeginEdit(int row, int column) {
  if (!m_list || m_edit || (column != 1 && column != 3) || row < 0 || row >= m_server.GetPropertiesCount())
    return false;
  RECT cell{};
  cell.top = column;
  cell.left = LVIR_LABEL;
  if (!::SendMessageA(m_list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)))
    return false;
  RECT client;
  ::GetClientRect(m_list, &client);
  cell.right = std::min(cell.right, client.right);
  const std::string text = cell_text(m_server, row, column);
  m_edit = ::CreateWindowExA(0, "EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, cell.left,
                             cell.top, cell.right - cell.left, cell.bottom - cell.top, m_list, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
  if (!m_edit) return false;
  m_edit_row = row;
  m_edit_column = column;
  ::SendMessageA(m_edit, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  ::SetWindowSubclass(m_edit, edit_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  ::SendMessageA(m_edit, EM_SETSEL, 0, -1);
  ::SetFocus(m_edit);
  return true;
}

bool CBreakpointsPage::EndEdit(bool write) { return end_edit(write, false); }

bool CBreakpointsPage::end_edit(bool write, bool keep_refused) {
  if (!m_edit || m_ending) return true;
  if (write) {
    const int n = ::GetWindowTextLengthA(m_edit);
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    ::GetWindowTextA(m_edit, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    std::string error;
    if (!m_server.SetVData(m_edit_row, breakpoint_ids[m_edit_column], variant(text.c_str()), error)) {
      if (on_refused) on_refused(error);
      if (keep_refused) {
        ::SendMessageA(m_edit, EM_SETSEL, 0, -1);
        return false;
      }
    }
  }
  m_ending = true;
  HWND edit = m_edit;
  m_edit = nullptr;
  ::RemoveWindowSubclass(edit, edit_proc, 1);
  ::DestroyWindow(edit);
  m_ending = false;
  Fill();
  if (m_list && ::GetFocus() != m_list) ::SetFocus(m_list);
  return true;
}

LRESULT CALLBACK CBreakpointsPage::edit_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  auto* page = reinterpret_cast<CBreakpointsPage*>(data);
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS | ::DefSubclassProc(wnd, msg, wp, lp);
    case WM_KEYDOWN:
      if (wp == VK_ESCAPE) {
        page->end_edit(false, false);
        return 0;
      }
      if (wp == VK_RETURN) {
        page->end_edit(true, true);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wp == '\r' || wp == 27) return 0;
      break;
    case WM_KILLFOCUS:
      if (page->m_ending) break;
      ::DefSubclassProc(wnd, msg, wp, lp);
      page->end_edit(true, false);
      return 0;
    default:
      break;
  }
  return ::DefSubclassProc(wnd, msg, wp, lp);
}

BOOL CBreakpointsPage::CreatePage(CWnd* parent) { return CreateIndirect(m_template->get(), parent); }

BOOL CBreakpointsPage::OnInitDialog() {
  CVQPage::OnInitDialog();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&controls);
  RECT rc;
  GetClientRect(&rc);
  m_list = ::CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                             WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, 0, 0,
                             rc.right, rc.bottom, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_list_id)),
                             ::GetModuleHandleA(nullptr), nullptr);
  ::SendMessageA(m_list, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  ::SendMessageA(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
                 LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (int c = 0; c < breakpoint_columns; ++c) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<char*>(breakpoint_titles[c]);
    column.cx = breakpoint_widths[c];
    column.iSubItem = c;
    ::SendMessageA(m_list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  Fill();
  return FALSE;
}

void CBreakpointsPage::OnSize(UINT, int cx, int cy) {
  if (m_list) ::MoveWindow(m_list, 0, 0, cx, cy, TRUE);
}

BOOL CBreakpointsPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->hwndFrom == m_list && on_notify) {
    on_notify(*header);
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CVQPage::OnNotify(wParam, lParam, pResult);
}

int CBreakpointsPage::focused_row() const {
  if (!m_list) return -1;
  return static_cast<int>(::SendMessageA(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void CBreakpointsPage::Fill() {
  if (!m_list) return;
  const int focused = focused_row();
  const int rows = m_server.GetPropertiesCount();
  ::SendMessageA(m_list, WM_SETREDRAW, FALSE, 0);
  ::SendMessageA(m_list, LVM_DELETEALLITEMS, 0, 0);
  for (int row = 0; row < rows; ++row) {
    std::string cells[breakpoint_columns];
    for (int c = 0; c < breakpoint_columns; ++c) cells[c] = cell_text(m_server, m_server.GetProperty(row), c);
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = cells[0].data();
    ::SendMessageA(m_list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    for (int c = 1; c < breakpoint_columns; ++c) {
      item.iSubItem = c;
      item.pszText = cells[c].data();
      ::SendMessageA(m_list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
  }
  if (focused >= 0 && rows > 0) {
    LVITEMA state{};
    state.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    state.state = LVIS_FOCUSED | LVIS_SELECTED;
    ::SendMessageA(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(std::min(focused, rows - 1)),
                   reinterpret_cast<LPARAM>(&state));
  }
  ::SendMessageA(m_list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(m_list, nullptr, TRUE);
}

// ---- Output_page

BEGIN_MESSAGE_MAP(Output_page, CVQPage)
ON_WM_SIZE()
END_MESSAGE_MAP()

Output_page::Output_page()
    : CVQPage(0), m_template(std::make_unique<Dialog_template>("", 325, 130, WS_CHILD | DS_CONTROL, "MS Sans Serif", 8)) {}

Output_page::~Output_page() {
  if (m_hWnd) DestroyWindow();
}

BOOL Output_page::CreatePage(CWnd* parent) { return CreateIndirect(m_template->get(), parent); }

void Output_page::SetPanes(HWND output, HWND immediate) {
  m_output = output;
  m_immediate = immediate;
  layout();
}

void Output_page::OnSize(UINT, int, int) { layout(); }

void Output_page::layout() {
  if (!m_hWnd) return;
  RECT rc;
  GetClientRect(&rc);
  const int half = rc.bottom / 2;
  if (m_output) ::MoveWindow(m_output, 0, 0, rc.right, std::max<int>(half - 2, 0), TRUE);
  if (m_immediate) ::MoveWindow(m_immediate, 0, half + 2, rc.right, std::max<int>(rc.bottom - half - 2, 0), TRUE);
}

// ---- Debugger_bar

BEGIN_MESSAGE_MAP(Debugger_bar, CVQMultiDlgBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

Debugger_bar::~Debugger_bar() {
  GetTabCtrl().RemoveAllPages();
  m_pages.clear();
  if (GetTabCtrl().m_hWnd) GetTabCtrl().DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

BOOL Debugger_bar::Create(CFrameWnd* frame, UINT id) {
  if (!CVQMultiDlgBar::Create(frame, id, m_title)) return FALSE;
  SetBarStyle(GetBarStyle() | CBRS_SIZE_DYNAMIC);
  EnableDocking(CBRS_ALIGN_ANY);
  GetTabCtrl().CreatePages(this);
  layout();
  return TRUE;
}

void Debugger_bar::AddPage(std::unique_ptr<CVQPage> page, const std::string& title) {
  GetTabCtrl().AddPage(title, static_cast<int>(m_pages.size()), 0, page.get(), 0, 0);
  m_pages.push_back(std::move(page));
}

void Debugger_bar::SetEntry(HWND entry, int height) {
  m_entry = entry;
  m_entry_height = entry ? height : 0;
  layout();
}

void Debugger_bar::OnCloseMark() {
  if (on_close_mark) on_close_mark();
  else CVQMultiDlgBar::OnCloseMark();
}

void Debugger_bar::OnSize(UINT, int, int) { layout(); }

void Debugger_bar::layout() {
  if (!m_hWnd) return;
  RECT rc;
  GetClientRect(&rc);
  const int top = caption_height + 2, width = std::max<int>(rc.right - 4, 0);
  const int below = m_entry ? m_entry_height + 2 : 0;
  if (GetTabCtrl().m_hWnd)
    ::MoveWindow(GetTabCtrl().m_hWnd, 2, top, width, std::max<int>(rc.bottom - top - 2 - below, 0), TRUE);
  if (m_entry) ::MoveWindow(m_entry, 2, std::max<int>(rc.bottom - 2 - m_entry_height, top), width, m_entry_height, TRUE);
  GetTabCtrl().LayoutPages();
  Invalidate(FALSE);
}
