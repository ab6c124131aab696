/*
 * Records which section each thread slot is in. Entering a region saves the old section,
 * translates the row entry through the slot's redirection row and tells the profiler; leaving puts
 * the old section back, so nested regions must end in reverse order.
 */
#include "platform/viz_os/process_point.h"

#include "platform/viz_os/profiler.h"

std::atomic<int> Process_point::in_section[Viz_thread_heap::max_slots];
std::atomic<int> Process_point::redirection[Viz_thread_heap::max_slots][Process_point::row_length];

void Process_point::reset_slot(std::size_t slot) noexcept {
  if (slot >= Viz_thread_heap::max_slots) return;
  in_section[slot].store(0, std::memory_order_relaxed);
  for (int i = 0; i < row_length; ++i) redirection[slot][i].store(i, std::memory_order_relaxed);
}

void Process_point_scope::enter(int thread_slot, int row_entry) noexcept {
  slot = thread_slot;
  previous = Process_point::in_section[thread_slot].load(std::memory_order_relaxed);
  // An entry outside the row is taken as the section itself: 45 stays 45, while 12 is looked up.
  int section = row_entry;
  if (row_entry >= 0 && row_entry < Process_point::row_length)
    section = Process_point::redirection[thread_slot][row_entry].load(std::memory_order_relaxed);
  Process_point::in_section[thread_slot].store(section, std::memory_order_relaxed);
  viz_profile_section_entry(section);
}

void Process_point_scope::leave() noexcept {
  // The slot is -1 until enter has run, so leaving an unentered scope does nothing.
  if (slot < 0) return;
  Process_point::in_section[slot].store(previous, std::memory_order_relaxed);
}

Process_point_region::Process_point_region(int row_entry) { scope_.enter(thread_heap()->slot(), row_entry); }

int current_process_section() {
  return Process_point::in_section[thread_heap()->slot()].load(std::memory_order_relaxed);
}
