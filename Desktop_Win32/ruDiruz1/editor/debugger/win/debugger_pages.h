// The debugger window's pages and the bars that hold them. A watch page and
// the call-stack page show a kernel sheet grid over a variable of the Basic
// virtual machine: the grid shows whatever sheet the variable numbers when
// the page is refreshed (platform/kernel/presentation/debug_sheets.h), so
// the kernel may put another sheet there without the page being bound
// again; a variable that numbers no sheet shows an empty grid.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/debugger/breakpoints_server.h"
#include "platform/vqprp/pages_set.h"
#include "grids/entity/win/combo_grid_controls.h"
#include "platform/vqgrd/vq_grid.h"
#include "platform/vqgrd/win/classic_grid.h"
#include "platform/vqprp/win/vq_dialogs.h"
#include "platform/vqprp/win/vq_sheets.h"

class Viz_interpreter;
class CSpreadsheetGrid;
namespace kernel {
class iSpreadsheet;
}

class Sheet_variable_page : public CVQPage {
public:
  Sheet_variable_page(std::string variable, Viz_interpreter& interpreter, int grid_id, short cx, short cy);
  ~Sheet_variable_page() override;
  BOOL CreatePage(CWnd* parent) override;
  // The grid shows the sheet the variable numbers now.
  void Refresh();
  [[nodiscard]] const std::string& variable() const noexcept { return m_variable; }
  [[nodiscard]] CSpreadsheetGrid* grid() const noexcept { return m_grid.get(); }
  [[nodiscard]] kernel::iSpreadsheet* sheet() const noexcept { return m_shown; }

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

private:
  std::string m_variable;
  Viz_interpreter& m_interpreter;
  int m_grid_id;
  std::unique_ptr<Dialog_template> m_template;
  std::unique_ptr<CSpreadsheetGrid> m_grid;
  std::shared_ptr<kernel::iSpreadsheet> m_sheet;  // kept while shown
  kernel::iSpreadsheet* m_shown = nullptr;         // the grid follows this
};

// One watch list ("_watch01", "_watch02", "_watch03", "_watch11").
class CWatchPage final : public Sheet_variable_page {
public:
  static constexpr int grid_id = 1302;
  CWatchPage(std::string variable, Viz_interpreter& interpreter)
      : Sheet_variable_page(std::move(variable), interpreter, grid_id, 206, 99) {}
};

// The call stack ("_call_stack").
class CCallStackPage final : public Sheet_variable_page {
public:
  static constexpr int grid_id = 1202;
  explicit CCallStackPage(Viz_interpreter& interpreter);
  // Called after every stop.
  void OnRefresh() { Refresh(); }
};

// The breakpoints page's cells over its data server: "Module", "Line",
// "Active" (a check box) and "Condition" (widths 150, 70, 30, 3000), one row
// a breakpoint, each cell reading the server when it is drawn. A line or a
// condition typed into its cell is written through the server; a value the
// server refuses keeps the cell's editor open and its reason goes to
// `on_refused`. `on_changed` hears of every change the cells wrote.
class CBreakpointsFactory final : public vqgrd::CVQItemFactory {
public:
  static constexpr int columns = 4;
  explicit CBreakpointsFactory(CFitBasicModuleBreakpointsServer& server) : m_server(server) {}
  [[nodiscard]] int GetColNumber() const override { return columns; }
  [[nodiscard]] int GetRowNumber() const override { return m_server.GetPropertiesCount(); }
  // "" for a column past the four.
  [[nodiscard]] std::string GetColumnTitle(int col) override;
  [[nodiscard]] int GetColumnSize(int col) override;
  // No cell for a column past the four.
  [[nodiscard]] std::unique_ptr<vqgrd::CVQGridItem> CreateCellItem(int col, int row) override;
  // The context menu: "Properties" alone (CBreakpointsGrid::properties_command).
  bool BuildContextMenu(std::vector<vqgrd::Grid_menu_entry>& menu, const vqgrd::Grid_hit& where,
                        bool by_mouse) override;
  [[nodiscard]] static const char* GetProfileKeyName() noexcept { return "Breakpoints"; }
  [[nodiscard]] static int GetDocPortMode() noexcept { return 0; }
  [[nodiscard]] static int GetFactoryCode() noexcept { return 5023; }
  // The column's data id of the server; 0 for a column past the four.
  [[nodiscard]] static std::int32_t data_id(int col) noexcept;
  [[nodiscard]] CFitBasicModuleBreakpointsServer& server() noexcept { return m_server; }
  std::function<void(const std::string&)> on_refused;
  std::function<void()> on_changed;

private:
  CFitBasicModuleBreakpointsServer& m_server;
};

// The breakpoints grid: Delete removes the focused row's breakpoint, a
// double click goes to its line (the cell's editor does not open); the other
// keys and clicks are the grid's (F2 or typing edits a line or condition,
// a click on "Active" or Space there switches the breakpoint).
class CBreakpointsGrid final : public CVQClassicGrid {
public:
  static constexpr int properties_command = 16;
  void SetBreakpointsServer(CFitBasicModuleBreakpointsServer* server) noexcept { m_server = server; }
  // What the context menu's "Properties" does (the program's: its property
  // explorer shown); without one it does nothing.
  using Properties_handler = void (*)(HWND grid);
  static void SetPropertiesHandler(Properties_handler handler) noexcept;
  // "Properties": the server is asked for its pages (the page request),
  // `show_pages` shows those the set names, then the program's handler runs.
  void OnContextMenuPropertiesClick();
  std::function<void(const CPagesSet&)> show_pages;
  // The pages the last "Properties" was answered with.
  [[nodiscard]] const CPagesSet& pages() const noexcept { return m_pages; }
  // The rows again from the server: the focus stays on its row, or the last one.
  void Reload();
  std::function<void()> on_changed;

protected:
  bool PreKeyDown(UINT key) override;
  bool PreDoubleClick(int row) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  CFitBasicModuleBreakpointsServer* m_server = nullptr;
  CPagesSet m_pages;
};

// The breakpoints: the grid control over the interpreter's breakpoints.
class CBreakpointsPage final : public CVQPage {
public:
  // The page's template holds a place holder with the id `control_id`
  // (a sunken black frame); the grid control takes its place and id.
  CBreakpointsPage(Viz_interpreter& interpreter, int control_id);
  ~CBreakpointsPage() override;
  BOOL CreatePage(CWnd* parent) override;
  [[nodiscard]] CFitBasicModuleBreakpointsServer& server() noexcept { return m_server; }
  [[nodiscard]] CBreakpointsFactory& factory() noexcept { return m_factory; }
  [[nodiscard]] CBreakpointsGrid& grid() noexcept { return m_grid; }
  [[nodiscard]] HWND control() const noexcept { return m_control.m_hWnd; }
  // The rows again from the server; the focused row stays where it was.
  void Fill();
  // -1 without rows.
  [[nodiscard]] int focused_row() const;
  // The cell's text as the grid shows it ("Yes" or "No" for "Active").
  [[nodiscard]] std::string cell_text(int row, int column) const;
  // The cell editor while one is open.
  [[nodiscard]] HWND edit_box() const noexcept { return m_grid.editor(); }
  std::function<void(const std::string&)> on_refused;
  // The cells or the grid's keys changed a breakpoint.
  std::function<void()> on_changed;

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

private:
  CFitBasicModuleBreakpointsServer m_server;
  CBreakpointsFactory m_factory{m_server};
  mutable CBreakpointsGrid m_grid;
  CVQGridControl m_control;
  int m_control_id;
  std::unique_ptr<Dialog_template> m_template;
};

// The "Diagnostic output" page: the output lines above the immediate pane,
// windows its owner makes as children of the page and hands over.
class Output_page final : public CVQPage {
public:
  Output_page();
  ~Output_page() override;
  BOOL CreatePage(CWnd* parent) override;
  void SetPanes(HWND output, HWND immediate);

protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

private:
  void layout();
  std::unique_ptr<Dialog_template> m_template;
  HWND m_output = nullptr, m_immediate = nullptr;
};

// A docking bar of the debugger window: a panel of its frame with a caption
// strip and its pages under tabs, one shown at a time; a bar may hold an
// entry box under its pages (the watches' entry). The caption's close mark
// tells `on_close_mark`, which hides the bar through the window's menu state.
class Debugger_bar final : public CVQMultiDlgBar {
public:
  // The tab control's id (a child of the bar).
  static constexpr UINT tabs_id = 0x3021;
  explicit Debugger_bar(std::string title) : m_title(std::move(title)) {}
  ~Debugger_bar() override;
  BOOL Create(CFrameWnd* frame, UINT id);
  // The bar owns the page; the first page shows first.
  void AddPage(std::unique_ptr<CVQPage> page, const std::string& title);
  // A child window of the bar kept under the pages, `height` pixels high.
  void SetEntry(HWND entry, int height);
  [[nodiscard]] const std::string& title() const noexcept { return m_title; }
  [[nodiscard]] CVQDlgTabCtrl& tabs() noexcept { return GetTabCtrl(); }
  [[nodiscard]] CVQPage* page(std::size_t i) const noexcept {
    return i < m_pages.size() ? m_pages[i].get() : nullptr;
  }
  [[nodiscard]] std::size_t page_count() const noexcept { return m_pages.size(); }
  std::function<void()> on_close_mark;
  void OnCloseMark() override;

protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

private:
  void layout();
  std::string m_title;
  std::vector<std::unique_ptr<CVQPage>> m_pages;
  HWND m_entry = nullptr;
  int m_entry_height = 0;
};
