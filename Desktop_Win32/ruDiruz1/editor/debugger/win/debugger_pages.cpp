/*
 * Makes the debugger window's pages and the docking bar that carries them in tabs. One kind of
 * page shows a sheet made from the interpreter's state, one lists the breakpoints in a grid, and
 * one divides its area between two windows given to it. Breakpoint cells keep no text: they read
 * the server when asked, send edits back to it, and report the outcome through callbacks that the
 * factory hands up to the page. Pages are constructed first and get their windows later from
 * CreatePage, so the code that touches windows checks the handle first. The destructors take the
 * inner windows down before the outer one.
 */
#include "editor/debugger/win/debugger_pages.h"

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
  // The grid gets the address of the pointer, not the sheet, so Refresh can swap the sheet without
  // binding again.
  m_grid->BindSpreadsheet(&m_shown);
}

// The grid's window and object go first, while the page window that is their parent still stands.
Sheet_variable_page::~Sheet_variable_page() {
  if (m_grid && m_grid->m_hWnd) m_grid->DestroyWindow();
  m_grid.reset();
  if (m_hWnd) DestroyWindow();
}

BOOL Sheet_variable_page::CreatePage(CWnd* parent) { return CreateIndirect(m_template->get(), parent); }

BOOL Sheet_variable_page::OnInitDialog() {
  CVQPage::OnInitDialog();
  // Gets the sheet before the grid window exists, so the grid has something to show from the
  // start. At this point Refresh stops after setting the pointers.
  Refresh();
  RECT rc;
  GetClientRect(&rc);
  m_grid->Create(WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, rc, this,
                 static_cast<UINT>(m_grid_id));
  // FALSE tells the dialog code not to set the focus, so opening a page does not take it away from
  // another window.
  return FALSE;
}

void Sheet_variable_page::OnSize(UINT, int cx, int cy) {
  if (m_grid && m_grid->m_hWnd) ::MoveWindow(m_grid->m_hWnd, 0, 0, cx, cy, TRUE);
}

// m_sheet owns the sheet and m_shown is the bare pointer the grid reads. Assigning the first lets
// go of the old sheet, so the second has to follow at once, before anything draws.
void Sheet_variable_page::Refresh() {
  m_sheet = kernel::Debug_sheets::sheet_of(m_interpreter.runtime(), m_variable);
  m_shown = m_sheet.get();
  if (!m_grid || !m_grid->m_hWnd) return;
  m_grid->UpdateScrollBars();
  ::InvalidateRect(m_grid->m_hWnd, nullptr, FALSE);
}

CCallStackPage::CCallStackPage(Viz_interpreter& interpreter)
    : Sheet_variable_page(std::string(kernel::debug_sheet_names::call_stack), interpreter, grid_id, 198, 100) {}

// ---- the breakpoints

namespace {

const char* const breakpoint_titles[CBreakpointsFactory::columns] = {"Module", "Line", "Active", "Condition"};
constexpr int breakpoint_widths[CBreakpointsFactory::columns] = {150, 70, 30, 3000};

// A row or column the server does not know gives empty text, so a cell whose row has just gone
// draws blank. "Active" comes as 1 or 0 and is shown as "Yes" or "No"; the line is a number and
// takes the last return.
std::string server_text(const CFitBasicModuleBreakpointsServer& server, int row, int column) {
  variant v;
  if (!server.GetVData(row, CBreakpointsFactory::data_id(column), v)) return {};
  if (column == 2) return v.to_long() != 0 ? "Yes" : "No";
  if (const vq_string* s = v.GetString()) return std::string(s->view());
  return std::string(v.to_string().c_str());
}

// A cell reads the server each time it is drawn; a write may remake the
// grid's cells, the writing one among them, so nothing of the cell is used
// after it.
class Breakpoint_cell : public vqgrd::CVQGridItem {
public:
  Breakpoint_cell(CBreakpointsFactory& factory, int col, int row) : m_factory(factory), m_col(col), m_row(row) {}
  [[nodiscard]] std::string GetText() override { return server_text(m_factory.server(), m_row, m_col); }

protected:
  bool write(const variant& value, std::string& error) {
    // Held in a local because the callback may lead to a Reload that deletes this cell; the
    // factory is not one of the remade cells.
    CBreakpointsFactory& factory = m_factory;
    if (!factory.server().SetVData(m_row, CBreakpointsFactory::data_id(m_col), value, error)) {
      if (factory.on_refused) factory.on_refused(error);
      return false;
    }
    if (factory.on_changed) factory.on_changed();
    return true;
  }
  CBreakpointsFactory& m_factory;
  int m_col, m_row;
};

// "Module" (read only), "Line" and "Condition".
class Breakpoint_text_cell final : public Breakpoint_cell {
public:
  using Breakpoint_cell::Breakpoint_cell;
  // Columns 1 and 3 are "Line" and "Condition". "Module" stays closed, in step with the server's
  // read-only answer for it.
  [[nodiscard]] bool IsEditable() const override { return m_col == 1 || m_col == 3; }
  // The text goes on unparsed, also for a line number: the server turns "12" into 12 and refuses
  // what is no number.
  bool CommitText(std::string_view text, std::string& error) override {
    return write(variant(std::string(text).c_str()), error);
  }
};

// "Active": a check box that a click on it or Space switches.
class Breakpoint_check_cell final : public Breakpoint_cell {
public:
  using Breakpoint_cell::Breakpoint_cell;
  void Draw(vqgrd::iGrid_canvas& canvas, const Vu_rect& r, bool focused) override {
    canvas.fill(r, focused ? vqgrd::grid_colour::focus : vqgrd::grid_colour::window);
    const Vu_rect m = mark_rect(r);
    canvas.fill(m, vqgrd::grid_colour::window);
    canvas.frame(m, vqgrd::grid_colour::text);
    if (!on()) return;
    // The tick is two strokes drawn three times, each one pixel lower, which makes it thick. In a
    // 13 pixel box at 0,0 the first pass runs from 3,5 to 5,7 and on to 10,3.
    for (int i = 0; i < 3; ++i) {
      canvas.line({m.left + 3, m.top + 5 + i}, {m.left + 5, m.top + 7 + i}, vqgrd::grid_colour::text);
      canvas.line({m.left + 5, m.top + 7 + i}, {m.right - 3, m.top + 3 + i}, vqgrd::grid_colour::text);
    }
  }
  // The point is measured from the cell's corner, so the box is worked out for a cell at 0,0. A
  // click beside the box is left to the grid.
  bool OnClick(Vu_point p, const Vu_rect& cell) override {
    if (!contains(mark_rect({0, 0, cell.width(), cell.height()}), p)) return false;
    return toggle();
  }
  bool OnKey(int key) override { return key == ' ' && toggle(); }

private:
  // The box is centred, at most 13 pixels wide and 4 less than the cell's height. A cell of 30 by
  // 18 at 0,0 gives size 13 and a box from 8,2 to 21,15; one 10 high gives size 6, and one below 4
  // gives size 0.
  static Vu_rect mark_rect(const Vu_rect& cell) noexcept {
    const int size = std::min(13, std::max(0, cell.height() - 4));
    const int x = (cell.left + cell.right - size) / 2, y = (cell.top + cell.bottom - size) / 2;
    return {x, y, x + size, y + size};
  }
  [[nodiscard]] bool on() {
    variant v;
    return m_factory.server().GetVData(m_row, CFitBasicModuleBreakpointsServer::active_id, v) && v.to_long() != 0;
  }
  // True even when the server refuses, because the click or key has been used up; write has
  // already passed the reason to on_refused. The cell may be gone after write, so only a constant
  // is returned.
  bool toggle() {
    std::string error;
    (void)write(variant(static_cast<std::int32_t>(on() ? 0 : 1)), error);
    return true;
  }
};

}  // namespace

std::int32_t CBreakpointsFactory::data_id(int col) noexcept {
  switch (col) {
    case 0: return CFitBasicModuleBreakpointsServer::module_id;
    case 1: return CFitBasicModuleBreakpointsServer::line_id;
    case 2: return CFitBasicModuleBreakpointsServer::active_id;
    case 3: return CFitBasicModuleBreakpointsServer::condition_id;
    // 0 is no column's id, so the server refuses it on reading and writing.
    default: return 0;
  }
}

std::string CBreakpointsFactory::GetColumnTitle(int col) {
  return col >= 0 && col < columns ? breakpoint_titles[col] : "";
}

int CBreakpointsFactory::GetColumnSize(int col) { return col >= 0 && col < columns ? breakpoint_widths[col] : 0; }

// The cell keeps a reference to this factory, which must therefore outlive the cells it makes.
std::unique_ptr<vqgrd::CVQGridItem> CBreakpointsFactory::CreateCellItem(int col, int row) {
  if (col < 0 || col >= columns) return nullptr;
  if (col == 2) return std::make_unique<Breakpoint_check_cell>(*this, col, row);
  return std::make_unique<Breakpoint_text_cell>(*this, col, row);
}

bool CBreakpointsFactory::BuildContextMenu(std::vector<vqgrd::Grid_menu_entry>& menu, const vqgrd::Grid_hit&, bool) {
  // The entry's id comes back to the grid as a WM_COMMAND, which its WindowProc catches.
  menu.push_back({CBreakpointsGrid::properties_command, "Properties", true});
  return true;
}

namespace {
// One handler for all breakpoint grids of the process, not one for each grid.
CBreakpointsGrid::Properties_handler g_properties_handler = nullptr;
}  // namespace

void CBreakpointsGrid::SetPropertiesHandler(Properties_handler handler) noexcept { g_properties_handler = handler; }

// The set is emptied first, or each click would add the breakpoints page once more. The pages are
// shown only if the server answered the request, while the properties handler is called in either
// case.
void CBreakpointsGrid::OnContextMenuPropertiesClick() {
  m_pages.RemoveAll();
  if (m_server && m_server->HandleCommand(page_request_command, 0, &m_pages, nullptr, nullptr) != 0 && show_pages)
    show_pages(m_pages);
  if (g_properties_handler) g_properties_handler(m_hWnd);
}

LRESULT CBreakpointsGrid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A menu command has lParam 0; a control's notification carries its window handle there and must
  // go on to the base class.
  if (message == WM_COMMAND && lParam == 0 && LOWORD(wParam) == properties_command) {
    OnContextMenuPropertiesClick();
    return 0;
  }
  return CVQClassicGrid::WindowProc(message, wParam, lParam);
}

// Remakes the cells and pulls the focus back into the list: with the focus on row 4 and 4 rows
// left, it moves to row 3. In an empty grid the focus is left as it is, so callers must look at
// the row count before they trust the focus row.
void CBreakpointsGrid::Reload() {
  vqgrd::CVQGrid& g = grid();
  g.RefreshContents();
  const int rows = g.GetRowNumber();
  if (rows > 0) g.SetFocusCell(g.focus_col(), std::min(g.focus_row(), rows - 1));
  if (!m_hWnd) return;
  update_scroll_bar();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

bool CBreakpointsGrid::PreKeyDown(UINT key) {
  // While a cell is being edited, Delete belongs to the editor's text and must not remove the
  // breakpoint.
  if (key != VK_DELETE || editor()) return false;
  // The row count is checked first because an empty grid can still name a focus row. on_changed is
  // called only after a real removal, but the key counts as handled either way.
  if (m_server && grid().GetRowNumber() > 0 && m_server->RemoveBreakpoint(grid().focus_row()) && on_changed)
    on_changed();
  return true;
}

bool CBreakpointsGrid::PreDoubleClick(int row) {
  if (m_server) (void)m_server->GoToBreakpoint(row);
  return true;
}

BEGIN_MESSAGE_MAP(CBreakpointsPage, CVQPage)
ON_WM_SIZE()
END_MESSAGE_MAP()

CBreakpointsPage::CBreakpointsPage(Viz_interpreter& interpreter, int control_id)
    : CVQPage(0),
      m_control_id(control_id),
      m_template(std::make_unique<Dialog_template>("", 186, 94, WS_CHILD | DS_CONTROL, "MS Sans Serif", 8)) {
  // the place the grid control takes over
  m_template->add("STATIC", "", static_cast<WORD>(control_id), 7, 7, 34, 38,
                  WS_CHILD | WS_VISIBLE | SS_SUNKEN | SS_BLACKFRAME);
  m_server.SetInterpreter(&interpreter);
  m_grid.SetBreakpointsServer(&m_server);
  // These callbacks look up the page's own handler at each call, so it can be set after
  // construction. They hold `this`, so the page must stay at its address.
  m_factory.on_refused = [this](const std::string& why) {
    if (on_refused) on_refused(why);
  };
  m_factory.on_changed = [this] {
    if (on_changed) on_changed();
  };
  // Removal by the Delete key thus reaches the same handler as an edited cell.
  m_grid.on_changed = m_factory.on_changed;
  m_control.SetGridStyle(WS_VSCROLL | WS_TABSTOP);
  m_control.InitGrid(m_factory, m_grid);
}

// The windows go while the member objects behind them are still alive, inner ones before the page.
CBreakpointsPage::~CBreakpointsPage() {
  if (m_grid.m_hWnd) m_grid.DestroyWindow();
  if (m_control.m_hWnd) m_control.DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

BOOL CBreakpointsPage::CreatePage(CWnd* parent) { return CreateIndirect(m_template->get(), parent); }

BOOL CBreakpointsPage::OnInitDialog() {
  CVQPage::OnInitDialog();
  // the grid control stands in the place holder's window, with its id and
  // place, and from then on is sized with the page
  RECT rc;
  GetClientRect(&rc);
  // The place holder's rectangle must be read before its window is destroyed, and is mapped from
  // screen to page coordinates. Destroying it also frees the id for the grid control. If it is
  // missing, `rc` still holds the whole client area.
  if (const HWND place = ::GetDlgItem(m_hWnd, m_control_id)) {
    ::GetWindowRect(place, &rc);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    ::DestroyWindow(place);
  }
  m_control.Create("", WS_VISIBLE | WS_TABSTOP, rc, this, static_cast<UINT>(m_control_id));
  if (m_control.m_hWnd) {
    RECT page;
    GetClientRect(&page);
    ::MoveWindow(m_control.m_hWnd, 0, 0, page.right, page.bottom, TRUE);
  }
  Fill();
  return FALSE;
}

void CBreakpointsPage::OnSize(UINT, int cx, int cy) {
  if (m_control.m_hWnd) ::MoveWindow(m_control.m_hWnd, 0, 0, cx, cy, TRUE);
}

// -1 for an empty grid, which the server's methods refuse as no row.
int CBreakpointsPage::focused_row() const {
  vqgrd::CVQGrid& g = m_grid.grid();
  return g.GetRowNumber() > 0 ? g.focus_row() : -1;
}

std::string CBreakpointsPage::cell_text(int row, int column) const { return server_text(m_server, row, column); }

void CBreakpointsPage::Fill() { m_grid.Reload(); }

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

// The page only places these windows and does not destroy them. Either may be null, which leaves
// its half empty. If the page has no window yet, layout does nothing and the first WM_SIZE places
// them.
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
  // Each pane gives up 2 pixels at the middle. With a height of 200 the upper runs from 0 to 98
  // and the lower from 102 to 200; very small heights are held at 0.
  const int half = rc.bottom / 2;
  if (m_output) ::MoveWindow(m_output, 0, 0, rc.right, std::max<int>(half - 2, 0), TRUE);
  if (m_immediate) ::MoveWindow(m_immediate, 0, half + 2, rc.right, std::max<int>(rc.bottom - half - 2, 0), TRUE);
}

// ---- Debugger_bar

BEGIN_MESSAGE_MAP(Debugger_bar, CVQMultiDlgBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

Debugger_bar::~Debugger_bar() {
  // The tab control was given bare pointers to the pages, so it has to drop them before m_pages
  // deletes the pages.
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
  // The index is the count before the page is added, so the first page gets 0. The bare pointer is
  // passed on before the move, which would leave `page` null.
  GetTabCtrl().AddPage(title, static_cast<int>(m_pages.size()), 0, page.get(), 0, 0);
  m_pages.push_back(std::move(page));
}

void Debugger_bar::SetEntry(HWND entry, int height) {
  m_entry = entry;
  // Without an entry window the height is 0, whatever was passed, and the tabs get the room back.
  m_entry_height = entry ? height : 0;
  layout();
}

// A handler that is set replaces the base class's closing altogether.
void Debugger_bar::OnCloseMark() {
  if (on_close_mark) on_close_mark();
  else CVQMultiDlgBar::OnCloseMark();
}

void Debugger_bar::OnSize(UINT, int, int) { layout(); }

// Stacks caption, tabs and entry with gaps of 2 pixels. If `top` is 20, the bar 300 high and the
// entry 20 high, `below` is 22, the tabs run from 20 to 276 and the entry from 278 to 298. In a
// bar that is too low the entry stops at `top`, so it does not cover the caption.
void Debugger_bar::layout() {
  if (!m_hWnd) return;
  RECT rc;
  GetClientRect(&rc);
  const int top = caption_height + 2, width = std::max<int>(rc.right - 4, 0);
  const int below = m_entry ? m_entry_height + 2 : 0;
  if (GetTabCtrl().m_hWnd)
    ::MoveWindow(GetTabCtrl().m_hWnd, 2, top, width, std::max<int>(rc.bottom - top - 2 - below, 0), TRUE);
  if (m_entry) ::MoveWindow(m_entry, 2, std::max<int>(rc.bottom - 2 - m_entry_height, top), width, m_entry_height, TRUE);
  // Comes after the tab control has been moved, so the pages are laid out in its new size.
  GetTabCtrl().LayoutPages();
  Invalidate(FALSE);
}
