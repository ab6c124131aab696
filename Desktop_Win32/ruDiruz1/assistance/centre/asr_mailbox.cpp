#include "assistance/centre/asr_mailbox.h"

namespace User_assistance {

Asr_mailbox::Asr_mailbox(int slot) : m_slot(slot) { m_queue.add_receiver(slot); }

Asr_mailbox::~Asr_mailbox() { m_queue.remove_receiver(m_slot); }

bool Asr_mailbox::post(Asr_message_ptr message) {
  if (!message) return false;
  int posted;
  {
    // Posting under the mutex: a receiver between its look and its wait
    // cannot miss the wake-up.
    std::lock_guard lock(m_mutex);
    posted = m_queue.post(std::move(message), m_slot);
  }
  if (posted) m_posted.notify_all();
  return posted != 0;
}

Asr_message_ptr Asr_mailbox::wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(m_mutex);
  for (;;) {
    if (Asr_message_ptr m = m_queue.take_tail()) return m;
    if (m_posted.wait_until(lock, deadline) == std::cv_status::timeout) return m_queue.take_tail();
  }
}

Asr_message_ptr Asr_mailbox::poll() {
  std::lock_guard lock(m_mutex);
  return m_queue.take_tail();
}

bool Asr_mailbox::has_message() {
  std::lock_guard lock(m_mutex);
  return m_queue.tail != nullptr;
}

}  // namespace User_assistance
