#include "editor/debugger/win/debugger_pages.h"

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

// ---- Debugger_bar

BEGIN_MESSAGE_MAP(Debugger_bar, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

Debugger_bar::~Debugger_bar() {
  m_tabs.RemoveAllPages();
  m_pages.clear();
  if (m_tabs.m_hWnd) m_tabs.DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

BOOL Debugger_bar::Create(HWND frame, UINT id) {
  AfxEnsureWndClasses();
  if (!CWnd::CreateEx(0, AFX_WND_CLASS, m_title.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10,
                      frame, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
    return FALSE;
  if (m_pages.size() > 1) {
    m_tabs.Create(this, RECT{0, 0, 10, 10}, id + 1);
    m_tabs.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    m_tabs.CreatePages(this);
  } else if (!m_pages.empty() && m_pages.front()->CreatePage(this)) {
    m_pages.front()->ShowWindow(SW_SHOW);
  }
  layout();
  return TRUE;
}

void Debugger_bar::AddPage(std::unique_ptr<CVQPage> page, const std::string& title) {
  m_tabs.AddPage(title, static_cast<int>(m_pages.size()), 0, page.get(), 0, 0);
  m_pages.push_back(std::move(page));
}

void Debugger_bar::OnSize(UINT, int, int) { layout(); }

void Debugger_bar::layout() {
  if (!m_hWnd) return;
  RECT rc;
  GetClientRect(&rc);
  if (m_tabs.m_hWnd) {
    ::MoveWindow(m_tabs.m_hWnd, 0, 0, rc.right, rc.bottom, TRUE);
    m_tabs.LayoutPages();
  } else if (!m_pages.empty() && m_pages.front()->m_hWnd) {
    ::MoveWindow(m_pages.front()->m_hWnd, 0, 0, rc.right, rc.bottom, TRUE);
  }
}
