// CDebuggerWnd: the Basic debugger's window and its break loop. When Basic
// stops, the window shows where (location box, and the module's source with
// the execution line marked), the call stack, the chosen frame's locals, the
// watches, the breakpoints and the output, and runs a message loop nested
// in the interpreter's call until the user gives a command (the immediate
// pane is a command window whose "?" lines run in the chosen frame): F5 go, F10 step
// over, F11 step into, Shift+F11 step out, Pause stop. Meanwhile every window
// still paints, but only the debugger window takes input; other windows'
// posted messages and a quit are held until the stop ends. The program's
// module editors mark the execution line too: they are repainted at each
// stop and when it ends.
//
// The "CallStack" bar's page shows the call stack (moving the focus to a
// row chooses that frame); the "Watch" bar's pages "Auto Watch", "Global
// Watch" and "Context Watch" the first watch list, the chosen frame's module
// variables and its self, parameters and locals; the "Watch 2" bar (hidden
// at first) the second watch list. Each is a kernel sheet grid over a
// variable of the virtual machine (debugger_pages.h). In a watch list an
// expression typed into its blank last row adds a watch, typed over one
// changes it, and emptying it or Delete removes it.
//
// The frame is a docking frame without an MDI client: the bars are panels
// with a caption and a close mark, docked on its sides (the View menu docks
// them left of the source or below it), and the source pane takes the part
// of the client that no bar covers. The "Diagnostic output" bar holds the
// output lines above the immediate pane.
//
// The "Breakpoints" bar's page is a grid of the interpreter's breakpoints
// (module, line, active, condition) over its data server
// (breakpoints_server.h): a double click shows the breakpoint's line, Space
// or a click on "Active" switches it on or off, Delete removes it, a line or
// condition typed into its cell moves it or sets what it stops on.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afx_gdi.h"
#include "platform/kernel/basic/basic_debug_session.h"

class Viz_interpreter;
class Edit_text_window;
class CSpreadsheetGrid;
class Debugger_bar;
class Debugger_frame;
class CVQToolBar;
class Output_page;
class CWatchPage;
class CCallStackPage;
class CBreakpointsPage;
class CPagesSet;
namespace kernel {
class Watch_sheet;
class Debug_sheets;
}

class CDebuggerWnd final : public Basic_break_loop {
public:
  // Control ids of the panes.
  // The bars: stack_id "CallStack", watches_id "Watch", watch2_id "Watch 2",
  // breakpoints_bar_id "Breakpoints", output_bar_id "Diagnostic output".
  static constexpr int location_id = 33172, stack_id = 33301, watches_id = 33303, output_id = 33304,
                       watch_edit_id = 33305, immediate_id = 33306, breakpoints_id = 1294, source_id = 33308,
                       watch2_id = 33310, breakpoints_bar_id = 33311, output_bar_id = 7600;
  // The watch pages: 0-2 the "Watch" bar's, 3 the "Watch 2" bar's.
  static constexpr int watch_pages = 4;
  // The watch bars' size docked beside the source, by the frame's client
  // width: 800 pixels less than it on a client wider than 1024, else 300
  // wide; always 300 high.
  [[nodiscard]] static CSize watch_bar_docked_size(int client_width) {
    return CSize(client_width > 1024 ? client_width - 800 : 300, 300);
  }
  // Commands of the window's menu.
  struct Command {
    static constexpr int watches = 33098, watches2 = 33169, call_stack = 33099, output = 33094, breakpoints = 33186,
                         disassembly = 33095, dock_left = 33177, dock_bottom = 33178, keep_visible = 33100,
                         hide = 33101, toolbar = 59392, set_breakpoint = 33111,
                         toggle_disassembly = 33200;
  };
  // Class names of the program's module editors, repainted at stops.
  static constexpr const char* module_editor_class = "VQEditTextCtrl";

  explicit CDebuggerWnd(Viz_interpreter& interpreter);
  ~CDebuggerWnd() override;
  CDebuggerWnd(const CDebuggerWnd&) = delete;
  CDebuggerWnd& operator=(const CDebuggerWnd&) = delete;

  [[nodiscard]] Basic_debug_session& session() noexcept { return *m_session; }
  // The store changes of the interrupted run are taken back through this
  // when the user stops the session.
  void set_rollback(std::function<void()> rollback) { m_session->set_rollback(std::move(rollback)); }
  // A module's source text for the source pane (empty: not known).
  std::function<std::string(const std::string& module)> module_source;
  // Opens a module's source in the program at a line (1-based); asked when
  // a breakpoint is gone to while no run is stopped.
  std::function<bool(const std::string& module, int line)> open_source;
  // Runs a command line of the immediate pane while no run is stopped (the
  // document: over its focused item, an open transaction committed); without
  // one the interpreter evaluates it in its global context.
  std::function<Immediate_result(const Immediate_line& line)> run_command;

  debug_command wait_for_command(Basic_debug_session& session) override;

  [[nodiscard]] HWND frame() const noexcept { return m_frame; }
  [[nodiscard]] bool stopped() const noexcept { return m_stopped; }
  // Fills the panes from the session (a frame chosen, a watch changed).
  void RefreshAfterStop();
  // Ends any UserInput being typed; hides the window (unless kept visible)
  // and raises the program's main window.
  void HideDebugger();
  // Shows the window without a stop (the breakpoints can be seen and changed).
  // Another window's mouse capture is released, here and at a stop.
  void ShowDebugger();
  // The location box shows " " and the text, and "  [disassembly]" while
  // disassembly is shown instead of source.
  void SetLocationText(const std::string& text);
  [[nodiscard]] const std::string& GetLocationText() const noexcept { return m_location_text; }
  void set_disassembly(bool on);
  // The toolbar's switch: disassembly on or off. While it is on, at every
  // stop the source pane shows the chosen frame's procedure as the kernel
  // compiled it, a statement a row ("> " before the current one, then its
  // source line and its instructions), the current statement marked;
  // switched off at a stop, the source shows the execution line marked, two
  // lines under the top.
  void toggle_disassembly();
  // The rows the source pane shows for the statements while disassembly is on.
  [[nodiscard]] static std::string disassembly_text(const std::vector<Debug_statement>& statements);
  [[nodiscard]] bool disassembly() const noexcept { return m_disassembly; }
  // The menu's commands: a bar shown or hidden, the bars docked left or
  // below the source, keep visible (hiding leaves the window on screen),
  // hide. False for another command.
  bool on_command(int id);
  [[nodiscard]] bool keeps_visible() const noexcept { return m_keep_visible; }

  // ---- the breakpoints pane; rows in the interpreter's order
  void fill_breakpoints();
  // Shows the row's line in the source pane (and in the program when no run
  // is stopped). False for a row out of range.
  bool go_to_breakpoint(std::size_t row);
  bool switch_breakpoint(std::size_t row);
  bool remove_breakpoint(std::size_t row);
  // The pages a data server answered a page request with, shown: the
  // breakpoints page (over this window's server) brings its bar up with the
  // page active. Answers how many of the set's pages were shown.
  int show_pages(const CPagesSet& pages);
  // The module the source pane shows, and its marked line (1-based; 0 none).
  [[nodiscard]] const std::string& source_module() const noexcept { return m_source_module; }
  [[nodiscard]] int marked_line() const;
  [[nodiscard]] Edit_text_window* source_pane() const noexcept { return m_source.get(); }
  // The immediate pane, a command window.
  [[nodiscard]] Edit_text_window* immediate_pane() const noexcept { return m_immediate_pane.get(); }
  // The first watch list ("Auto Watch" of the "Watch" bar), and its grid.
  [[nodiscard]] const kernel::Watch_sheet& watch_sheet() const;
  [[nodiscard]] CSpreadsheetGrid* watch_grid() const;
  // The lists the pages show, in their variables.
  [[nodiscard]] kernel::Debug_sheets& debug_sheets() const noexcept { return *m_sheets; }
  [[nodiscard]] CWatchPage* watch_page(int i) const noexcept {
    return i >= 0 && i < watch_pages ? m_watch_pages[i] : nullptr;
  }
  [[nodiscard]] CCallStackPage* call_stack_page() const noexcept { return m_stack_page; }
  [[nodiscard]] CBreakpointsPage* breakpoints_page() const noexcept { return m_breakpoints_page; }
  [[nodiscard]] Debugger_bar* watch_bar(int which) const noexcept {
    return which == 2 ? m_watch2_bar.get() : m_watch_bar.get();
  }

private:
  friend class Debugger_frame;
  void create_frame();
  // The bars shown, hidden and docked as the menu's state says.
  void layout();
  // The source pane in the part of the frame that no bar covers.
  void place_source();
  // The toolbar, a picture on each button: the bars, docking, Go, Step over,
  // Step into, Step out and Break (enabled while a run is stopped), keep
  // visible, the read-only location box and the disassembly switch.
  void create_toolbar();
  void enable_commands(bool stopped);
  // A toolbar button clicked while stopped: the break loop returns its command.
  void on_toolbar_command(int id);
  static HMENU make_menu();
  void update_menu() const;
  // The pages show their variables' sheets again.
  void refresh_pages();
  void fill_locals_and_watches();
  void append_output(const std::string& line);
  // Enter in the watch box.
  void enter_in(HWND box);
  // A command line of the immediate pane: at a stop in the chosen frame.
  Immediate_result run_command_line(const Immediate_line& line);
  // The watches pane shows the list as it now is.
  void show_watches();
  // Loads the module into the source pane (when another one shows) and
  // marks the line, or puts the caret there without a mark.
  void show_source(const std::string& module, int line, bool mark);
  // The chosen frame's place: its source line, or its statement in the disassembly.
  void show_frame_position();
  void show_disassembly();
  [[nodiscard]] int focused_breakpoint() const;
  // The frame shown and in front; another window's mouse capture released.
  void bring_up();
  // The program's module editors paint the execution line anew.
  void repaint_module_editors() const;

  Viz_interpreter& m_interpreter;
  std::unique_ptr<Basic_debug_session> m_session;
  HWND m_frame = nullptr;
  HWND m_location = nullptr, m_output = nullptr, m_watch_edit = nullptr, m_immediate = nullptr;
  std::unique_ptr<Edit_text_window> m_source;
  std::unique_ptr<Edit_text_window> m_immediate_pane;
  std::unique_ptr<kernel::Debug_sheets> m_sheets;  // over the session; outlives the pages
  std::unique_ptr<Debugger_frame> m_frame_wnd;
  std::unique_ptr<CVQToolBar> m_toolbar;
  debug_command m_chosen = debug_command::none;
  std::unique_ptr<Debugger_bar> m_stack_bar, m_watch_bar, m_watch2_bar, m_breakpoints_bar, m_output_bar;
  Output_page* m_output_page = nullptr;
  CBreakpointsPage* m_breakpoints_page = nullptr;
  CCallStackPage* m_stack_page = nullptr;
  CWatchPage* m_watch_pages[watch_pages] = {};
  std::string m_source_module;
  std::string m_location_text;
  bool m_disassembly = false;
  HFONT m_font = nullptr;
  bool m_stopped = false;
  bool m_keep_visible = false;
  struct Bars {
    bool stack = true, watches = true, watches2 = false, breakpoints = true, output = true;
    bool left = false;  // docked left of the source, else below it
  } m_bars;
  bool m_docked_left = true;  // where the bars were last docked
  std::size_t m_output_shown = 0;
};
