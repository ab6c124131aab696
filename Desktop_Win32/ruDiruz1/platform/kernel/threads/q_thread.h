#pragma once
// The kernel's record of a thread, as far as the lock code keeps it: what the
// thread is waiting on, which locks it holds, its wake-up event and its
// condition-variable adapter. One per thread, owned by the thread heap.

#include <array>
#include <atomic>
#include <vector>

#include "platform/viz_os/conditional_variable.h"
#include "platform/viz_os/thread_heap.h"
#include "platform/viz_os/wake_event.h"

struct Rw_lock;

namespace kernel {
class qThread_store_state;
class QRead_context;
}  // namespace kernel

class qThread : public Thread_heap_part {
public:
  // State flags.
  static constexpr unsigned acquiring_hold = 0x1;
  static constexpr unsigned hold_flag_2 = 0x2;
  static constexpr unsigned gave_back_hold = 0x8;

  struct Lock_hold {
    const Rw_lock* lock = nullptr;
    int count = 0;
  };

  static constexpr std::size_t shared_slot_count = 3;

  qThread();
  qThread(const qThread&) = delete;
  qThread& operator=(const qThread&) = delete;

  // The calling thread's record, created with its thread heap on first use.
  static qThread* current();

  unsigned state_flags = 0;
  std::atomic<qConditional_variable*> waiting_on{nullptr};  // sampled by other threads
  std::atomic<const void*> item_being_locked{nullptr};      // sampled by other threads
  const char* lock_label = "";
  std::array<Lock_hold, shared_slot_count> shared_holds{};
  Lock_hold exclusive_hold{};
  qThread* exclusive_request = nullptr;
  Wake_event event;
  qConditional_variable_adapter adapter;

  void mark_acquiring() noexcept { state_flags |= acquiring_hold; }
  void mark_gave_back() noexcept { state_flags = (state_flags & ~(acquiring_hold | hold_flag_2)) | gave_back_hold; }

  // Shared holds of collection locks. The three slots come first; holds of
  // further locks go to an overflow list, so the thread's own share of a
  // lock's readers is always known.
  int shared_count(const Rw_lock* lock) const noexcept;
  // Makes room to record a hold of `lock` without allocating later; call
  // before taking the lock's spin lock. May throw std::bad_alloc.
  void reserve_shared(const Rw_lock* lock);
  void record_shared(const Rw_lock* lock) noexcept;
  void drop_shared(const Rw_lock* lock) noexcept;
  std::size_t overflow_hold_count() const noexcept { return overflow_holds_.size(); }

  // --- store work: transactions, undo and redo, read contexts ---
  // Set for the store threads a store server allocates; those operations are
  // defined with the store server (platform/kernel/transactions).
  kernel::qThread_store_state* store_state = nullptr;
  // Closes the open transaction. `notify`: the server's commit listeners are
  // told; `checkpoint`: the undo and redo history ends here.
  bool commit_transaction(bool notify, bool checkpoint);
  // Takes back the changes of the open transaction after its first `keep`,
  // newest first, through the store's change path without recording them; the
  // first `keep` stay open. false when the store refused a step.
  bool rollback_transaction(std::size_t keep = 0);
  // Changes in the open transaction (a mark for rollback_transaction).
  [[nodiscard]] std::size_t open_change_count() const noexcept;
  // Undoes (redoes) the last committed transaction, committing an open one first.
  bool undo();
  bool redo();
  // Holds the store's data lock shared for as long as the context lives.
  bool register_read_context(kernel::QRead_context& context);

private:
  Lock_hold* find_shared(const Rw_lock* lock) noexcept;

  std::vector<Lock_hold> overflow_holds_;
};
