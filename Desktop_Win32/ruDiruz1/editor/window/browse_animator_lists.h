// The Basic editor's names list in the animator thread: the editor posts the
// names with its browse job (code 37), asks for the list to close (38) or to
// take the keys (39); the list's choice or its closing comes back to the
// main thread as an update of the job, so nothing of the editor is touched
// once the job has closed. While the list shows, the animator thread shares
// the editor thread's input, so the keys and the focus pass between them as
// within one thread. Typing never waits for the list's painting.
#pragma once

#include <windows.h>

#include <atomic>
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

// Installs the list in the program's animator thread; from then on the
// editors show their names there while they hold an open browse job.
void install_browse_lists_on_animator();
[[nodiscard]] bool browse_lists_on_animator();
// Main thread: the requests; false when the animator does not run (the
// caller then shows the list itself).
bool post_browse_names(std::unique_ptr<Asr_browse_names_message> message);
void post_browse_close();
void post_browse_show();
// The list's window while it shows, else null (any thread).
[[nodiscard]] HWND animator_names_list();
