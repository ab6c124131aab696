#pragma once
// Shared words between threads: an atomic counter and a spin-locked list.

#include <atomic>
#include <cstdint>

#include "platform/viz_os/spin_lock.h"

class Sync_long {
public:
  constexpr Sync_long(std::int32_t v = 0) noexcept : value_(v) {}

  // Locked exchange-and-add; returns the previous value.
  std::int32_t fetch_add(std::int32_t n) noexcept { return value_.fetch_add(n); }

  // As fetch_add, but a value at `limit` or above counts as 0 first; the
  // test and the restart are one atomic step.
  std::int32_t fetch_add_wrapping(std::int32_t n, std::int32_t limit) noexcept {
    std::int32_t cur = value_.load();
    for (;;) {
      const std::int32_t base = (cur >= limit || cur < 0) ? 0 : cur;
      if (value_.compare_exchange_weak(cur, base + n)) return base;
    }
  }

  std::int32_t load() const noexcept { return value_.load(); }
  void store(std::int32_t v) noexcept { value_.store(v); }

private:
  std::atomic<std::int32_t> value_;
};

// Numbers the inter-thread messages.
extern Sync_long next_message_ticket;

// Doubly linked list of records with `next` and `previous` members, guarded
// by a spin lock. New records go to the front.
template <class T>
struct Sync_list {
  T* head = nullptr;
  T* tail = nullptr;
  Spin_lock_word lock{spin_lock_free};

  void push_front(T* item) {
    Spin_lock_guard guard(lock);
    push_front_unlocked(item);
  }

  // The caller holds the lock.
  void push_front_unlocked(T* item) noexcept {
    if (head) head->previous = item;
    item->next = head;
    item->previous = nullptr;
    head = item;
    if (!tail) tail = item;
  }

  void remove(T* item) {
    Spin_lock_guard guard(lock);
    remove_unlocked(item);
  }

  void remove_unlocked(T* item) noexcept {
    if (!item || (head != item && !item->previous && !item->next)) return;  // not listed
    if (item->previous)
      item->previous->next = item->next;
    else
      head = item->next;
    if (item->next)
      item->next->previous = item->previous;
    else
      tail = item->previous;
    item->next = nullptr;
    item->previous = nullptr;
  }
};
