#include "assistance/asr_message.h"

#include <chrono>
#include <stdexcept>

#include "platform/zoZE010/interlocked.h"
#include "platform/zoZE010/sync.h"

namespace {

void check_slot(int slot) {
  if (slot < 0 || slot >= Asr_message_queue::slot_count) throw std::out_of_range("message queue slot");
}

}  // namespace

std::uint32_t asr_tick_count() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

Asr_message::Asr_message(std::uint32_t code, std::uint32_t class_flags)
    : code(code), class_flags(class_flags), tick(asr_tick_count()) {}

void release_asr_message(Asr_message* message) {
  if (!message) return;
  if (message->references.load() == 0 || interlocked_decrement_byte_is_zero(message->references)) delete message;
}

int Asr_message_queue::post(Asr_message_ptr owned, int slot) {
  if (!owned) return 0;
  check_slot(slot);
  // from here the queue's reference (or the drop below) accounts for it
  Asr_message* message = owned.release();
  message->flags |= 1u << (23 + slot);
  message->unposted = 0;
  cv.acquire();
  message->references.store(1);
  if (receivers[slot] < 1) {
    cv.release();
    if (interlocked_decrement_byte_is_zero(message->references)) delete message;
    return 0;
  }
  message->queued = 1;
  Asr_message* last = message;
  while (last->to_tail) last = last->to_tail;
  // Tickets grow from the group's tail end toward its head and restart at 0
  // after 0x0FFFFFFE; the test and the restart are one atomic step.
  for (Asr_message* m = last;; m = m->to_head) {
    m->ticket = static_cast<std::uint32_t>(next_message_ticket.fetch_add_wrapping(1, ticket_limit));
    if (m == message) break;
  }
  if (head) head->to_head = last;
  last->to_tail = head;
  message->to_head = nullptr;
  head = message;
  if (!tail) tail = last;
  qConditional_variable_adapter* w = cv.begin_broadcast();
  cv.release();
  qConditional_variable::wake(w);
  return 1;
}

void Asr_message_queue::add_receiver(int slot) {
  check_slot(slot);
  cv.acquire();
  ++receivers[slot];
  cv.release();
}

void Asr_message_queue::remove_receiver(int slot) {
  check_slot(slot);
  cv.acquire();
  if (receivers[slot] > 0) --receivers[slot];
  cv.release();
}

Asr_message_ptr Asr_message_queue::take_tail() {
  cv.acquire();
  Asr_message* m = tail;
  if (m) {
    tail = m->to_head;
    if (tail)
      tail->to_tail = nullptr;
    else
      head = nullptr;
    m->to_head = nullptr;
    m->to_tail = nullptr;
    m->queued = 0;
  }
  cv.release();
  return Asr_message_ptr(m);
}

Asr_message_queue::~Asr_message_queue() {
  // Messages of a group behind the first carry no reference of their own;
  // each goes with its pointer.
  while (take_tail()) {}
}
