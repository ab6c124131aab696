// The queue window of a user-interface thread: a message-only window that
// delivers the thread's pending update commands when it gets message 874,
// unless the thread's queue names a window of its own (the main thread's
// main frame). Installing it makes the thread's queue post 874 to the
// queue's window whenever a batch waits for delivery.
#pragma once

#include <windows.h>

// Creates the calling thread's queue window once and sets the queue's waker.
// Answers the window, or null when it could not be made (batches then wait
// for an explicit delivery).
HWND install_update_queue_window();
// The calling thread's queue window, or null before it is installed.
[[nodiscard]] HWND update_queue_window() noexcept;
// Makes `window` the one that flushes the calling thread's queue: 874 is
// posted to it and the message pumps dispatch it there (it delivers with
// thread_update_queue().deliver_pending()). Null gives the queue back to
// the message-only queue window.
void hand_update_queue_to_window(HWND window);
// Removes the calling thread's queue window and its waker.
void remove_update_queue_window();

// The updates of the animations (the scroll animator's glides and fades)
// run in the calling thread: the animation threads wake its queue window,
// which carries them out. Installs the queue window when needed.
void install_animation_updates();
inline constexpr UINT animation_update_message = WM_APP + 312;
