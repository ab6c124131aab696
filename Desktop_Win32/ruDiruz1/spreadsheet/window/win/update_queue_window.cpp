#include "spreadsheet/window/win/update_queue_window.h"

#include "assistance/animation_jobs.h"
#include "platform/afx/afx_guard.h"
#include "platform/afx/afx_wnd.h"
#include "spreadsheet/sheet/update_commands.h"

namespace {

constexpr const char* queue_window_class = "KavraUpdateQueueWnd";

struct Queue_window_state {
  HWND hwnd = nullptr;
};

Queue_window_state& state() {
  thread_local Queue_window_state s;
  return s;
}

LRESULT CALLBACK queue_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == update_queue_message) {
    thread_update_queue().deliver_pending();
    return 0;
  }
  if (message == animation_update_message) {
    main_thread_updates().run_pending();
    return 0;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

bool register_queue_window_class() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = AfxGuardedWndProc<queue_window_proc>;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = queue_window_class;
    return ::RegisterClassA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

// The window that flushes the queue: the one the queue names while it lives,
// else the message-only window.
HWND delivering_window() {
  if (const auto named = static_cast<HWND>(thread_update_queue().window()); named && ::IsWindow(named)) return named;
  return state().hwnd;
}

// 874 is the framework's idle kick, which the message loops drop unless it is
// addressed to the delivering window; each post wakes it, so none is lost.
// One kick waiting in the queue delivers every batch posted before it runs:
// a burst of posts adds no more (they would crowd out the thread's input).
void wake_delivering_window() {
  AfxSetKickIdleReceiver(delivering_window());
  thread_update_queue().set_waker([] {
    const HWND hwnd = delivering_window();
    if (!hwnd) return;
    MSG waiting;
    if (::PeekMessageA(&waiting, hwnd, update_queue_message, update_queue_message, PM_NOREMOVE | PM_QS_POSTMESSAGE))
      return;
    ::PostMessageA(hwnd, update_queue_message, 0, 0);
  });
  // batches that waited for a window go out with the first message
  if (!thread_update_queue().pending().empty()) thread_update_queue().wake();
}

}  // namespace

HWND install_update_queue_window() {
  Queue_window_state& s = state();
  if (s.hwnd && ::IsWindow(s.hwnd)) return s.hwnd;
  s.hwnd = nullptr;
  if (!register_queue_window_class()) return nullptr;
  s.hwnd = ::CreateWindowExA(0, queue_window_class, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
  if (!s.hwnd) return nullptr;
  wake_delivering_window();
  return s.hwnd;
}

void hand_update_queue_to_window(HWND window) {
  thread_update_queue().set_window(window);
  wake_delivering_window();
}

HWND update_queue_window() noexcept { return state().hwnd; }

void install_animation_updates() {
  const HWND window = install_update_queue_window();
  if (!window) return;
  main_thread_updates().set_waker([window] { ::PostMessageA(window, animation_update_message, 0, 0); });
}

void remove_update_queue_window() {
  Queue_window_state& s = state();
  if (s.hwnd) main_thread_updates().set_waker(nullptr);
  if (s.hwnd && ::IsWindow(s.hwnd)) ::DestroyWindow(s.hwnd);
  s = Queue_window_state{};
  if (thread_update_queue().window()) {
    wake_delivering_window();  // the named window goes on flushing the queue
    return;
  }
  thread_update_queue().set_waker(nullptr);
  AfxSetKickIdleReceiver(nullptr);
}
