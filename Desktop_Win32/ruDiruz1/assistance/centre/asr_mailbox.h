#pragma once
// One receiver's message queue and the wake-up its thread waits on.

#include <chrono>
#include <memory>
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
  bool post(Asr_message_ptr message);
  template <class T>
  bool post(std::unique_ptr<T> message) {
    return post(Asr_message_ptr(message.release()));
  }
  // The oldest message, waiting at most `timeout`; null when none came. The
  // message goes with the pointer.
  Asr_message_ptr wait(std::chrono::milliseconds timeout);
  Asr_message_ptr poll();
  [[nodiscard]] bool has_message();

private:
  int m_slot;
  Asr_message_queue m_queue;
  std::mutex m_mutex;
  std::condition_variable m_posted;
};

}  // namespace User_assistance
