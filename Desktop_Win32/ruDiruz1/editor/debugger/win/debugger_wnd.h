// CDebuggerWnd: the Basic debugger's window and its break loop. When Basic
// stops, the window shows where (location box), the call stack, the chosen
// frame's locals, the watches and the output, and runs a message loop nested
// in the interpreter's call until the user gives a command: F5 go, F10 step
// over, F11 step into, Shift+F11 step out, Pause stop. Meanwhile every window
// still paints, but only the debugger window takes input; other windows'
// posted messages and a quit are held until the stop ends.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_debug_session.h"

class Viz_interpreter;

class CDebuggerWnd final : public Basic_break_loop {
public:
  // Control ids of the panes.
  static constexpr int location_id = 33172, stack_id = 33301, locals_id = 33302, watches_id = 33303,
                       output_id = 33304, watch_edit_id = 33305, immediate_id = 33306;

  explicit CDebuggerWnd(Viz_interpreter& interpreter);
  ~CDebuggerWnd() override;
  CDebuggerWnd(const CDebuggerWnd&) = delete;
  CDebuggerWnd& operator=(const CDebuggerWnd&) = delete;

  [[nodiscard]] Basic_debug_session& session() noexcept { return *m_session; }
  // The store changes of the interrupted run are taken back through this
  // when the user stops the session.
  void set_rollback(std::function<void()> rollback) { m_session->set_rollback(std::move(rollback)); }

  debug_command wait_for_command(Basic_debug_session& session) override;

  [[nodiscard]] HWND frame() const noexcept { return m_frame; }
  [[nodiscard]] bool stopped() const noexcept { return m_stopped; }
  // Fills the panes from the session (a frame chosen, a watch changed).
  void RefreshAfterStop();
  void HideDebugger();

private:
  static LRESULT CALLBACK frame_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
  void create_frame();
  void layout();
  void fill_stack();
  void fill_locals_and_watches();
  void append_output(const std::string& line);
  // Enter in the watch or immediate box.
  void enter_in(HWND box);
  // Delete in the watch list removes the chosen watch.
  void delete_watch();

  std::unique_ptr<Basic_debug_session> m_session;
  HWND m_frame = nullptr;
  HWND m_location = nullptr, m_stack = nullptr, m_locals = nullptr, m_watches = nullptr, m_output = nullptr,
       m_watch_edit = nullptr, m_immediate = nullptr;
  HFONT m_font = nullptr;
  bool m_stopped = false;
  std::size_t m_output_shown = 0;
};
