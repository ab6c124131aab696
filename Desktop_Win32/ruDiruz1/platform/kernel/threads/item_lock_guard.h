#pragma once
// Lock of a single kernel item: read holds, one write hold and a third,
// separately counted hold. Reads and third holds by the item's owner thread
// do not block on others' holds; its reads are not counted.

#include <atomic>
#include <cstdint>

#include "platform/kernel/threads/q_thread.h"
#include "platform/viz_os/conditional_variable.h"
#include "platform/zoZE010/h_target.h"

// The record an owned item points to; its first word is the owning thread.
struct qItem_owner_ref {
  std::atomic<qThread*> thread{nullptr};
};

struct qItem_lock {
  std::atomic<qItem_owner_ref*> owner{nullptr};
  qConditional_variable cv;
  int readers = 0;  // changed under the spin lock
  int writer = 0;   // 0 or 1
  int third = 0;

  bool owned_by(const qThread* t) const noexcept {
    const qItem_owner_ref* ref = owner.load();
    return ref && ref->thread.load() == t;
  }
};

// Base of the items that can be locked.
class qItem_lockable : public h_target {
public:
  qItem_lock item_lock;
};

class qItem_lock_guard {
public:
  static constexpr std::uint32_t hold_kind_mask = 0x0F000000;
  static constexpr std::uint32_t read_hold = 0x1000000;
  static constexpr std::uint32_t write_hold = 0x2000000;
  static constexpr std::uint32_t third_hold = 0x3000000;

  // Takes a reference to the item and, with a non-null item, the hold the
  // mode word names. A null thread stands for the calling thread.
  qItem_lock_guard(qThread* thread, qItem_lockable* item, std::uint32_t mode);
  ~qItem_lock_guard();
  qItem_lock_guard(const qItem_lock_guard&) = delete;
  qItem_lock_guard& operator=(const qItem_lock_guard&) = delete;

  void acquire_read();
  void acquire_write();
  void acquire_third();
  void release_read();
  void release_write();
  void release_third();

  // Gives back the guard's hold by kind and clears the thread's item words.
  qThread* release();

  qItem_lockable* item() const noexcept { return item_; }
  qThread* thread() const noexcept { return thread_; }
  std::uint32_t mode() const noexcept { return mode_; }
  std::uint32_t hold_kind() const noexcept { return mode_ & hold_kind_mask; }

private:
  template <class Proceeds, class Take>
  void acquire(Proceeds proceeds, Take take, bool pass_on, const char* label);
  void give_back();
  void set_hold(std::uint32_t kind) noexcept { mode_ = (mode_ & ~hold_kind_mask) | kind; }

  qItem_lockable* item_;
  qThread* thread_;
  std::uint32_t mode_;
};

// A state record that read contexts build inline.
struct qItem_lock_guard_state {
  qItem_lockable* item;
  qThread* thread;
  std::uint32_t mode;
  std::uint32_t reserved;
};

qItem_lock_guard_state* qItem_lock_guard_state_init(qItem_lock_guard_state* record, qThread* thread,
                                                    std::uint32_t mode) noexcept;
