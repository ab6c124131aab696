#pragma once
// One receiver's message queue and the wake-up its thread waits on.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "assistance/asr_message.h"

namespace User_assistance {

class Asr_mailbox {
public:
  // `slot`: the queue slot the receiver is registered for.
  explicit Asr_mailbox(int slot = 0);
  Asr_mailbox(const Asr_mailbox&) = delete;
  Asr_mailbox& operator=(const Asr_mailbox&) = delete;
  ~Asr_mailbox();

  // Queues the message and wakes the receiver; false when it was dropped.
  bool post(Asr_message* message);
  // The oldest message, waiting at most `timeout`; null when none came. The
  // caller releases it with release_asr_message.
  Asr_message* wait(std::chrono::milliseconds timeout);
  Asr_message* poll();
  [[nodiscard]] bool has_message();

private:
  int m_slot;
  Asr_message_queue m_queue;
  std::mutex m_mutex;
  std::condition_variable m_posted;
};

}  // namespace User_assistance
