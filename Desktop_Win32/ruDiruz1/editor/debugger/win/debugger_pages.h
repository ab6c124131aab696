// The debugger window's pages and the bars that hold them. A watch page and
// the call-stack page show a kernel sheet grid over a variable of the Basic
// virtual machine: the grid shows whatever sheet the variable numbers when
// the page is refreshed (platform/kernel/presentation/debug_sheets.h), so
// the kernel may put another sheet there without the page being bound
// again; a variable that numbers no sheet shows an empty grid.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/debugger/breakpoints_server.h"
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

// The breakpoints: a list of "Module", "Line", "Active" and "Condition"
// (widths 150, 70, 30, 3000) over its data server, one row a breakpoint of
// the interpreter. The list tells its notices to `on_notify`. A "Line" or
// "Condition" cell is edited in place (F2 edits the focused row's condition,
// a click on such a cell of the focused row edits it): Enter or leaving the
// box writes the text through the server, Escape drops it; a value the
// server refuses keeps the box open after Enter, and its reason goes to
// `on_refused`.
class CBreakpointsPage final : public CVQPage {
public:
  CBreakpointsPage(Viz_interpreter& interpreter, int list_id);
  ~CBreakpointsPage() override;
  BOOL CreatePage(CWnd* parent) override;
  [[nodiscard]] CFitBasicModuleBreakpointsServer& server() noexcept { return m_server; }
  [[nodiscard]] HWND list() const noexcept { return m_list; }
  // The rows again from the server; the focused row stays where it was.
  void Fill();
  [[nodiscard]] int focused_row() const;
  std::function<void(const NMHDR&)> on_notify;
  std::function<void(const std::string&)> on_refused;
  // The columns that take a value typed in place: 1 "Line", 3 "Condition".
  bool BeginEdit(int row, int column);
  // Writes (or drops) the box's text; true when nothing was refused.
  bool EndEdit(bool write);
  [[nodiscard]] HWND edit_box() const noexcept { return m_edit; }

protected:
  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

private:
  CFitBasicModuleBreakpointsServer m_server;
  int m_list_id;
  std::unique_ptr<Dialog_template> m_template;
  HWND m_list = nullptr;
  HWND m_edit = nullptr;
  int m_edit_row = -1, m_edit_column = -1;
  bool m_ending = false;
  bool end_edit(bool write, bool keep_refused);
  static LRESULT CALLBACK edit_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data);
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
