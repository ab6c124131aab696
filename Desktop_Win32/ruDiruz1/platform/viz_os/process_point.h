#pragma once
// Process points: the section each thread is in now, sampled by the process
// monitor. Each thread slot has one section word and a row of 40 redirection
// entries naming the sections of its instrumented regions.

#include <atomic>
#include <cstddef>

#include "platform/viz_os/thread_heap.h"

struct Process_point {
  static constexpr int row_length = 40;

  // Regions of the lock code.
  static constexpr int rw_lock_guard_construction = 11;
  static constexpr int condition_wait = 12;
  static constexpr int spin = 13;
  static constexpr int lock_hold_change = 14;
  // The row height of a Gantt column.
  static constexpr int gantt_row_height = 15;
  // A key comparison and a search of an ordered item index.
  static constexpr int index_compare = 20;
  static constexpr int index_search = 21;
  // A presenter operation, from its update context to the commit.
  static constexpr int presenter_update = 32;

  // Written only by the slot's own thread; the monitor samples them.
  static std::atomic<int> in_section[Viz_thread_heap::max_slots];
  static std::atomic<int> redirection[Viz_thread_heap::max_slots][row_length];

  // A new slot starts in section 0 with every entry redirected to itself.
  static void reset_slot(std::size_t slot) noexcept;
};

struct Process_point_scope {
  int previous = 0;
  int slot = -1;

  void enter(int thread_slot, int row_entry) noexcept;
  void leave() noexcept;
};

// Enters a region of the calling thread and leaves it on every exit.
class Process_point_region {
public:
  explicit Process_point_region(int row_entry);
  ~Process_point_region() { scope_.leave(); }
  Process_point_region(const Process_point_region&) = delete;
  Process_point_region& operator=(const Process_point_region&) = delete;

private:
  Process_point_scope scope_;
};

// The calling thread's current section.
int current_process_section();
