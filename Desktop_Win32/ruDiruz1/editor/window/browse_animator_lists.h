// The Basic editor's names list and browse levels in the animator thread: the editor posts the
// names with its browse job (code 37), asks for the list to close (38) or to
// take the keys (39); the list's choice or its closing comes back to the
// main thread as an update of the job, so nothing of the editor is touched
// once the job has closed. While the list shows, the animator thread shares
// the editor thread's input, so the keys and the focus pass between them as
// within one thread. Typing never waits for the list's painting.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assistance/asr_assistance_messages.h"

// The names to show, where and for which text: code 37 with the job whose
// updates carry the answer back.
class Asr_browse_names_message : public Asr_animation_job_message {
public:
  explicit Asr_browse_names_message(Animation_job_ref job)
      : Asr_animation_job_message(asr_code::browse_info, std::move(job)) {}
  std::vector<std::string> names;
  POINT at{};              // the list's top left, screen pixels
  HWND text = nullptr;     // the editor's window, where the keys go back
  std::uint32_t serial = 0;  // of this list, handed back with the choice
  // Main thread, unless the job closed: the row chosen (-1: closed unchosen).
  std::function<void(std::uint32_t serial, int row)> on_result;
};

class Browse_list;

// The moment the levels have the keys, told by the animator thread to the
// editor's. Until then the editor's thread takes none of its input, so the
// keys typed after the one that asked for the levels wait in the queue and
// reach the levels, however late the animator comes to them.
class Browse_keys_handoff {
public:
  Browse_keys_handoff();
  ~Browse_keys_handoff();
  Browse_keys_handoff(const Browse_keys_handoff&) = delete;
  Browse_keys_handoff& operator=(const Browse_keys_handoff&) = delete;
  // Any thread; again is harmless.
  void give();
  // The editor's thread: until given or the limit passed, answering only the
  // messages other threads send to its windows; true when given.
  bool wait(std::chrono::milliseconds limit);

private:
  HANDLE m_event;
};

// The levels of a browse list to show (code 37 too), run in the animator
// thread until they close; then `on_closed` runs in the main thread unless
// the job was closed first. `keys` is given once the levels have the focus
// (or at once when they do not show).
class Asr_browse_levels_message : public Asr_animation_job_message {
public:
  explicit Asr_browse_levels_message(Animation_job_ref job)
      : Asr_animation_job_message(asr_code::browse_info, std::move(job)) {}
  std::shared_ptr<Browse_list> list;
  POINT at{};
  HWND text = nullptr;
  std::function<void()> on_closed;
  std::shared_ptr<Browse_keys_handoff> keys;
};

// Installs the list in the program's animator thread; from then on the
// editors show their names there while they hold an open browse job.
void install_browse_lists_on_animator();
[[nodiscard]] bool browse_lists_on_animator();
// Main thread: the requests; false when the animator does not run (the
// caller then shows the list itself).
bool post_browse_names(std::unique_ptr<Asr_browse_names_message> message);
bool post_browse_levels(std::unique_ptr<Asr_browse_levels_message> message);
void post_browse_close();
void post_browse_show();
// The list's window while it shows, else null (any thread).
[[nodiscard]] HWND animator_names_list();
