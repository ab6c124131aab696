#include "editor/debugger/win/debugger_wnd.h"

#include <string>

#include "platform/kernel/basic/basic_debug.h"
#include "platform/kernel/basic/store_vm.h"

namespace {

const char* const frame_class = "KavraBasicDebugger";
// The system's caret-blink timer message.
constexpr UINT system_timer_message = 0x0118;

void set_list(HWND list, const std::vector<std::string>& rows) {
  ::SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const auto& r : rows) ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.c_str()));
  ::SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
}

std::string window_text(HWND wnd) {
  const int n = ::GetWindowTextLengthA(wnd);
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  ::GetWindowTextA(wnd, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

}  // namespace

CDebuggerWnd::CDebuggerWnd(Viz_interpreter& interpreter)
    : m_session(std::make_unique<Basic_debug_session>(interpreter, *this)) {}

CDebuggerWnd::~CDebuggerWnd() {
  m_session.reset();
  if (m_frame && ::IsWindow(m_frame)) ::DestroyWindow(m_frame);
  if (m_font) ::DeleteObject(m_font);
}

LRESULT CALLBACK CDebuggerWnd::frame_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<CDebuggerWnd*>(::GetWindowLongPtrA(wnd, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      ::SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
      break;
    }
    case WM_SIZE:
      if (self) self->layout();
      return 0;
    case WM_COMMAND:
      if (self && LOWORD(wp) == stack_id && HIWORD(wp) == LBN_SELCHANGE) {
        const LRESULT at = ::SendMessageA(self->m_stack, LB_GETCURSEL, 0, 0);
        if (at != LB_ERR && self->m_session->select_frame(static_cast<std::size_t>(at)))
          self->fill_locals_and_watches();
        return 0;
      }
      break;
    case WM_CLOSE:
      // closing hides the window; a stopped run goes on waiting for a command
      ::ShowWindow(wnd, SW_HIDE);
      return 0;
    case WM_DESTROY:
      if (self) self->m_frame = nullptr;
      break;
    default:
      break;
  }
  return ::DefWindowProcA(wnd, msg, wp, lp);
}

void CDebuggerWnd::create_frame() {
  if (m_frame) return;
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  if (!::GetClassInfoA(instance, frame_class, &wc)) {
    wc.lpfnWndProc = frame_proc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = frame_class;
    ::RegisterClassA(&wc);
  }
  m_frame = ::CreateWindowExA(WS_EX_TOOLWINDOW, frame_class, "Basic debugger", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              CW_USEDEFAULT, CW_USEDEFAULT, 760, 520, nullptr, nullptr, instance, this);
  if (!m_frame) return;
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    m_font = ::CreateFontIndirectA(&metrics.lfMessageFont);
  const auto child = [&](const char* cls, DWORD style, int id) {
    HWND w = ::CreateWindowExA(WS_EX_CLIENTEDGE, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, m_frame,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (m_font) ::SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    return w;
  };
  const DWORD list = WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
  m_location = child("EDIT", ES_READONLY | ES_AUTOHSCROLL, location_id);
  m_stack = child("LISTBOX", list, stack_id);
  m_locals = child("LISTBOX", list, locals_id);
  m_watches = child("LISTBOX", list, watches_id);
  m_watch_edit = child("EDIT", ES_AUTOHSCROLL | WS_TABSTOP, watch_edit_id);
  m_output = child("LISTBOX", list, output_id);
  m_immediate = child("EDIT", ES_AUTOHSCROLL | WS_TABSTOP, immediate_id);
  layout();
}

void CDebuggerWnd::layout() {
  if (!m_frame || !m_stack) return;
  RECT rc;
  ::GetClientRect(m_frame, &rc);
  const int w = rc.right, h = rc.bottom, line = 24, half = w / 2, top = line + 4;
  const int upper = (h - top) / 2, lower_top = top + upper + 4, lower = h - lower_top;
  ::MoveWindow(m_location, 2, 2, w - 4, line, TRUE);
  ::MoveWindow(m_stack, 2, top, half - 4, upper, TRUE);
  ::MoveWindow(m_locals, half, top, w - half - 2, upper, TRUE);
  ::MoveWindow(m_watches, 2, lower_top, half - 4, lower - line - 4, TRUE);
  ::MoveWindow(m_watch_edit, 2, h - line - 2, half - 4, line, TRUE);
  ::MoveWindow(m_output, half, lower_top, w - half - 2, lower - line - 4, TRUE);
  ::MoveWindow(m_immediate, half, h - line - 2, w - half - 2, line, TRUE);
}

void CDebuggerWnd::fill_stack() {
  std::vector<std::string> rows;
  for (const auto& e : m_session->call_stack())
    rows.push_back(e.procedure + " (" + e.module + ", line " + std::to_string(e.line) + ")");
  set_list(m_stack, rows);
  ::SendMessageA(m_stack, LB_SETCURSEL, static_cast<WPARAM>(m_session->selected_frame()), 0);
}

void CDebuggerWnd::fill_locals_and_watches() {
  std::vector<std::string> rows;
  for (const auto& [name, value] : m_session->locals()) rows.push_back(name + " = " + value);
  set_list(m_locals, rows);
  rows.clear();
  for (const auto& w : m_session->watches()) rows.push_back(w.expression + (w.failed ? " : " : " = ") + w.value);
  set_list(m_watches, rows);
}

void CDebuggerWnd::append_output(const std::string& line) {
  ::SendMessageA(m_output, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  const LRESULT n = ::SendMessageA(m_output, LB_GETCOUNT, 0, 0);
  if (n > 0) ::SendMessageA(m_output, LB_SETTOPINDEX, static_cast<WPARAM>(n - 1), 0);
}

void CDebuggerWnd::RefreshAfterStop() {
  if (!m_frame) return;
  const std::string where = m_session->stopped()
                                ? m_session->stopped_module() + ", line " + std::to_string(m_session->stopped_line())
                                : std::string();
  ::SetWindowTextA(m_location, where.c_str());
  fill_stack();
  fill_locals_and_watches();
  const auto& out = m_session->output();
  for (; m_output_shown < out.size(); ++m_output_shown) append_output(out[m_output_shown]);
}

void CDebuggerWnd::HideDebugger() {
  m_stopped = false;
  if (m_frame) ::ShowWindow(m_frame, SW_HIDE);
}

void CDebuggerWnd::enter_in(HWND box) {
  const std::string text = window_text(box);
  if (box == m_watch_edit) {
    if (text.empty()) return;
    m_session->add_watch(text);
    ::SetWindowTextA(box, "");
    fill_locals_and_watches();
    return;
  }
  // an immediate line; a plain expression is taken as "?" and the expression
  const std::string line = text.empty() || (text[0] != '?' && text[0] != '!' && text[0] != '@') ? "?" + text : text;
  append_output(text);
  m_session->run_immediate(line);
  RefreshAfterStop();
  ::SetWindowTextA(box, "");
}

void CDebuggerWnd::delete_watch() {
  const LRESULT at = ::SendMessageA(m_watches, LB_GETCURSEL, 0, 0);
  if (at == LB_ERR || !m_session->remove_watch(static_cast<std::size_t>(at))) return;
  fill_locals_and_watches();
}

debug_command CDebuggerWnd::wait_for_command(Basic_debug_session&) {
  create_frame();
  if (!m_frame) return debug_command::none;
  m_stopped = true;
  ::ShowWindow(m_frame, SW_SHOWNORMAL);
  ::SetForegroundWindow(m_frame);
  RefreshAfterStop();
  ::SetFocus(m_immediate);
  ::InvalidateRect(m_frame, nullptr, TRUE);

  const auto ours = [this](HWND w) { return w && (w == m_frame || ::IsChild(m_frame, w)); };
  // What other windows were sent meanwhile, other than input, waits for the
  // end of the stop; so does a quit.
  struct Held {
    std::vector<MSG> posted;
    bool quit = false;
    WPARAM quit_code = 0;
    ~Held() {
      for (const MSG& m : posted) ::PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
      if (quit) ::PostQuitMessage(static_cast<int>(quit_code));
    }
  } held;
  const auto is_input = [](UINT m) {
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK) || m == WM_TIMER || m == system_timer_message;
  };
  MSG msg;
  for (;;) {
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      held.quit = true;
      held.quit_code = msg.wParam;
      continue;
    }
    if (!m_frame) break;  // the window was destroyed under the loop
    switch (msg.message) {
      case WM_PAINT:
      case WM_ERASEBKGND:
      case WM_NCPAINT:
        ::DispatchMessageA(&msg);
        continue;
      case WM_KEYDOWN: {
        const int key = static_cast<int>(msg.wParam);
        if (key == VK_RETURN && (msg.hwnd == m_immediate || msg.hwnd == m_watch_edit)) {
          enter_in(msg.hwnd);
          continue;
        }
        if (key == VK_DELETE && msg.hwnd == m_watches) {
          delete_watch();
          continue;
        }
        const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        const bool control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const debug_command c = debug_command_for_key(key, shift, control);
        if (c != debug_command::none) {
          if (c == debug_command::stop) HideDebugger();
          m_stopped = false;
          return c;
        }
        break;
      }
      case WM_SYSKEYDOWN:
        if (debug_command_for_key(static_cast<int>(msg.wParam), false, false, true) == debug_command::step_over) {
          m_stopped = false;
          return debug_command::step_over;
        }
        continue;
      case WM_COMMAND: {
        const debug_command c = debug_command_for_id(LOWORD(msg.wParam));
        if (c != debug_command::none) {
          if (c == debug_command::stop) HideDebugger();
          m_stopped = false;
          return c;
        }
        break;
      }
      default:
        break;
    }
    // the rest reaches only the debugger's own windows
    if (!ours(msg.hwnd)) {
      if (msg.hwnd && !is_input(msg.message) && held.posted.size() < 10000) held.posted.push_back(msg);
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  m_stopped = false;
  return debug_command::none;
}
