#pragma once
// Messages between the assistance threads and their queues.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/viz_os/conditional_variable.h"

class Asr_message {
public:
  Asr_message() = default;
  // A message with a code and its class flags, stamped with the tick count.
  Asr_message(std::uint32_t code, std::uint32_t class_flags);
  virtual ~Asr_message() = default;

  Asr_message* to_head = nullptr;  // toward the queue's head
  Asr_message* to_tail = nullptr;  // toward the tail; chains a group posted together
  std::uint32_t flags = 0;         // bit 23 + slot: posted for that slot
  std::uint8_t queued = 0;
  std::uint8_t unposted = 1;  // cleared on posting
  std::atomic<std::uint8_t> references{0};
  std::uint32_t ticket = 0;
  std::uint32_t code = 0;
  std::uint32_t class_flags = 0;
  std::uint32_t tick = 0;  // milliseconds of the tick counter when built
};

// Gives back the reference a receiver took with the message; a message
// never posted, or whose last reference this was, is deleted.
void release_asr_message(Asr_message* message);

struct Asr_message_release {
  void operator()(Asr_message* message) const noexcept { release_asr_message(message); }
};
// A message with the reference that comes with it: posting hands it to the
// queue, taking it off hands it to the receiver, and dropping it releases it.
using Asr_message_ptr = std::unique_ptr<Asr_message, Asr_message_release>;

template <class T, class... Args>
[[nodiscard]] Asr_message_ptr make_asr_message(Args&&... args) {
  return Asr_message_ptr(new T(std::forward<Args>(args)...));
}

// Milliseconds of the system tick counter (wraps like it).
std::uint32_t asr_tick_count();

class Asr_message_queue {
public:
  static constexpr int slot_count = 9;  // flag bits 23 to 31
  static constexpr std::int32_t ticket_limit = 0x0FFFFFFF;

  Asr_message_queue() = default;
  Asr_message_queue(const Asr_message_queue&) = delete;
  Asr_message_queue& operator=(const Asr_message_queue&) = delete;
  ~Asr_message_queue();

  // Posts a message (and the group chained behind it) for a slot's
  // receivers: 1 posted, 0 dropped because the slot has no receivers (the
  // message is deleted when nothing else holds it).
  int post(Asr_message_ptr message, int slot);

  void add_receiver(int slot);
  void remove_receiver(int slot);

  // Takes the oldest message off the tail, null when empty. The caller gets
  // the queue's reference with it.
  Asr_message_ptr take_tail();

  Asr_message* head = nullptr;
  Asr_message* tail = nullptr;
  void* reserved[2] = {nullptr, nullptr};
  qConditional_variable cv;
  int receivers[slot_count] = {};
};
