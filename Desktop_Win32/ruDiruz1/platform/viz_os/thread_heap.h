#pragma once
// Per-thread heap: the thread's slot number (the index of its process-point
// words) and its memory manager. Created on first use, destroyed at thread
// exit, when its slot is given back.
//
// Higher layers hang their per-thread records on the heap as parts
// (`Thread_heap_part`): the heap owns them and destroys them, in the reverse
// order of their kinds, before its slot is given back.

#include "platform/viz_os/memory_manager.h"

#include <array>
#include <cstdint>
#include <memory>

class Thread_heap_part {
public:
  virtual ~Thread_heap_part() = default;
};

enum class Thread_heap_part_kind : unsigned {
  q_thread,  // the kernel's qThread record
  store_thread,
  update_queue,
  count_
};

class Viz_thread_heap {
public:
  static constexpr std::size_t max_slots = 1024;

  Viz_thread_heap();
  ~Viz_thread_heap();
  Viz_thread_heap(const Viz_thread_heap&) = delete;
  Viz_thread_heap& operator=(const Viz_thread_heap&) = delete;

  std::uint16_t slot() const noexcept { return slot_; }
  Memory_manager& memory_manager() noexcept { return memory_manager_; }

  Thread_heap_part* part(Thread_heap_part_kind kind) const noexcept {
    return parts_[static_cast<unsigned>(kind)].get();
  }
  // Attaches a part, replacing (and destroying) one of the same kind.
  void set_part(Thread_heap_part_kind kind, std::unique_ptr<Thread_heap_part> p);

  // Slots in use now, over all threads.
  static std::size_t slots_in_use() noexcept;

private:
  std::uint16_t slot_;
  Memory_manager memory_manager_;
  std::array<std::unique_ptr<Thread_heap_part>, static_cast<unsigned>(Thread_heap_part_kind::count_)> parts_;
};

// The calling thread's heap, created on first use.
Viz_thread_heap* thread_heap();
