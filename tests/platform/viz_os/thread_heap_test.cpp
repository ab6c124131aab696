/*
 * Covers the per-thread services of the platform layer: the thread heap with its slot and parts,
 * the memory manager's block headers and live count, the process sections kept per slot, and the
 * global application states. A thread's heap gives it a slot number, and that number indexes the
 * process section tables, which is why the section tests ask for the heap first. Sections, slots
 * and block counts outlive a single test, so the tests compare against a starting value or put
 * back what they changed.
 */
#include "platform/viz_os/global_app_state.h"
#include "platform/viz_os/memory_manager.h"
#include "platform/viz_os/process_point.h"
#include "platform/viz_os/thread_heap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Writes its id to the log when destroyed, which makes the order of destruction visible. The log
// must outlive the thread that owns the probe.
struct Exit_probe : Thread_heap_part {
  explicit Exit_probe(std::vector<int>* log, int id) : log(log), id(id) {}
  ~Exit_probe() override { log->push_back(id); }
  std::vector<int>* log;
  int id;
};

}  // namespace

TEST(ThreadHeap, SameHeapWithinThreadDistinctSlotsAcrossLiveThreads) {
  Viz_thread_heap* mine = thread_heap();
  EXPECT_EQ(mine, thread_heap());
  EXPECT_EQ(&mine->memory_manager(), &thread_memory_manager());

  std::vector<int> slots(4, -1);
  std::vector<std::thread> threads;
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      slots[i] = thread_heap()->slot();
      // Each thread stays alive until all four have a slot; one that ended early would free its
      // slot for the next, and the numbers would no longer be distinct.
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  while (ready.load() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  go.store(true);
  for (auto& t : threads) t.join();
  std::set<int> distinct(slots.begin(), slots.end());
  distinct.insert(mine->slot());
  // Four threads and the calling one.
  EXPECT_EQ(distinct.size(), 5u);
}

TEST(ThreadHeap, SlotAndPartsAreGivenBackAtThreadExit) {
  // Makes sure this thread already has its slot, so that the count taken next changes only through
  // the new thread.
  thread_heap();
  const std::size_t before = Viz_thread_heap::slots_in_use();
  std::vector<int> log;
  int slot = -1;
  std::thread([&] {
    Viz_thread_heap* h = thread_heap();
    slot = h->slot();
    h->set_part(Thread_heap_part_kind::q_thread, std::make_unique<Exit_probe>(&log, 1));
    h->set_part(Thread_heap_part_kind::update_queue, std::make_unique<Exit_probe>(&log, 3));
    EXPECT_EQ(Viz_thread_heap::slots_in_use(), before + 1);
  }).join();
  EXPECT_EQ(Viz_thread_heap::slots_in_use(), before);
  // The update_queue part is destroyed before the q_thread part. Reading the log needs no lock
  // because the thread has been joined.
  EXPECT_EQ(log, (std::vector<int>{3, 1}));

  // The freed slot is the lowest free one, so the next thread gets it again.
  int again = -2;
  std::thread([&] { again = thread_heap()->slot(); }).join();
  EXPECT_EQ(again, slot);
}

TEST(MemoryManager, BlockHeadersCarryKindAndSize) {
  Memory_manager& m = thread_memory_manager();
  EXPECT_EQ(m.strategy(), Memory_manager::plain_large_blocks);
  // Other blocks may be live already, so the checks below count from here.
  const long live = Memory_manager::live_blocks();

  void* plain = m.vm_alloc_default(10);
  void* indexed = m.alloc_indexed_block(100);
  void* by_strategy = m.alloc_large_block_by_strategy_default(5000, m.strategy());
  std::size_t granted = 0;
  // Asks for 100 bytes and accepts up to 200; granted receives the size actually given.
  void* short_term = m.alloc_large_block_by_strategy_short_term(100, m.strategy(), 100, 200, &granted);

  EXPECT_EQ(Memory_manager::get_vm_block_header(plain)->flags, 0u);
  EXPECT_EQ(Memory_manager::get_vm_block_header(indexed)->flags, VM_block_header::given_back_by_array);
  EXPECT_EQ(Memory_manager::get_vm_block_header(by_strategy)->flags,
            VM_block_header::given_back_by_array | VM_block_header::large_by_strategy);
  EXPECT_EQ(Memory_manager::get_vm_block_header(by_strategy)->size, 5000u);
  EXPECT_GE(granted, 100u);
  EXPECT_LE(granted, 200u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(indexed) % alignof(std::max_align_t), 0u);
  EXPECT_EQ(Memory_manager::live_blocks(), live + 4);

  // Each block goes back through the call that matches its allocation; freeing null changes
  // nothing, so the count returns exactly to its start.
  m.vm_free_default(plain);
  m.free_indexed_block(indexed);
  m.free_large_block_by_strategy(by_strategy);
  Memory_manager::free_block(short_term);
  m.vm_free_default(nullptr);
  EXPECT_EQ(Memory_manager::live_blocks(), live);
  EXPECT_EQ(Memory_manager::get_vm_block_header(nullptr), nullptr);
}

TEST(MemoryManager, FreeBlocksBufferStoresOnlySmallBlocks) {
  EXPECT_FALSE(Free_memory_blocks_buffer::can_be_stored(0));
  EXPECT_TRUE(Free_memory_blocks_buffer::can_be_stored(1));
  EXPECT_TRUE(Free_memory_blocks_buffer::can_be_stored(Free_memory_blocks_buffer::max_stored_size));
  EXPECT_FALSE(Free_memory_blocks_buffer::can_be_stored(Free_memory_blocks_buffer::max_stored_size + 1));
}

TEST(MemoryManager, ImpossibleSizeThrowsBadAlloc) {
  // The largest size_t: anything added to it would wrap round to a small number, yet the request
  // has to fail.
  EXPECT_THROW(thread_memory_manager().vm_alloc_default(static_cast<std::size_t>(-1)), std::bad_alloc);
}

TEST(ProcessPoint, ScopesNestAndRestoreWhatTheySaved) {
  const int slot = thread_heap()->slot();
  Process_point::in_section[slot] = 5;
  // A redirection replaces the section number that is shown: entering 14 stores 114, entering 13
  // stores 113.
  Process_point::redirection[slot][13] = 113;
  Process_point::redirection[slot][14] = 114;
  {
    Process_point_scope outer;
    outer.enter(slot, 14);
    EXPECT_EQ(Process_point::in_section[slot].load(), 114);
    Process_point_scope inner;
    inner.enter(slot, 13);
    EXPECT_EQ(Process_point::in_section[slot].load(), 113);
    // Scopes are left in reverse order, since each puts back the section it found: 113 to 114,
    // then 114 to 5.
    inner.leave();
    EXPECT_EQ(Process_point::in_section[slot].load(), 114);
    outer.leave();
  }
  EXPECT_EQ(Process_point::in_section[slot].load(), 5);
  Process_point::reset_slot(slot);
  // After the reset a section maps to itself again, which the next test relies on when it expects
  // plain 13.
  EXPECT_EQ(Process_point::redirection[slot][13].load(), 13);
}

TEST(ProcessPoint, RegionLeftByExceptionRestoresSection) {
  const int slot = thread_heap()->slot();
  Process_point::in_section[slot] = 7;
  // Unwinding runs the region's destructor, which restores 7 before the exception reaches the
  // macro.
  EXPECT_THROW(
      {
        Process_point_region region(Process_point::spin);
        EXPECT_EQ(current_process_section(), 13);
        throw std::runtime_error("x");
      },
      std::runtime_error);
  EXPECT_EQ(current_process_section(), 7);
  Process_point::in_section[slot] = 0;
}

TEST(GlobalAppState, StatesSetAndClearIndependently) {
  Global_app_state s;
  EXPECT_FALSE(s.is_state(Global_app_state::closing));
  s.set_state(1, true);
  s.set_state(3, true);
  EXPECT_TRUE(s.is_state(1));
  s.set_state(3, false);
  EXPECT_TRUE(s.is_state(1));
  EXPECT_FALSE(s.is_state(3));
  s.set_state(40, true);  // out of range: ignored
  EXPECT_FALSE(s.is_state(40));
  viz_os_stop();
  // Stopping twice is allowed. The stopped state is not undone here, so tests running later in the
  // same process find it set.
  viz_os_stop();
  EXPECT_TRUE(viz_os_stopped());
}
