/*
 * Gives each thread one heap, owned through a thread-specific key and cached in a plain
 * thread_local pointer for later calls. A new heap takes the lowest free slot number and its
 * destructor gives it back. The slot table is shared by all threads and used under its mutex.
 */
#include "platform/viz_os/thread_heap.h"
#include "platform/viz_os/process_point.h"

#include <pthread.h>

#include <bitset>
#include <mutex>
#include <stdexcept>

namespace {

struct Slot_table {
  std::mutex mutex;
  std::bitset<Viz_thread_heap::max_slots> used;
  std::size_t in_use = 0;
};

Slot_table& slot_table() {
  static Slot_table table;
  return table;
}

std::uint16_t take_slot() {
  Slot_table& t = slot_table();
  std::lock_guard<std::mutex> hold(t.mutex);
  for (std::size_t i = 0; i < Viz_thread_heap::max_slots; ++i) {
    if (!t.used[i]) {
      t.used[i] = true;
      ++t.in_use;
      // Runs under the lock, before the number reaches its new owner.
      Process_point::reset_slot(i);
      return static_cast<std::uint16_t>(i);
    }
  }
  throw std::runtime_error("no free thread slot");
}

void give_back_slot(std::uint16_t slot) noexcept {
  Slot_table& t = slot_table();
  std::lock_guard<std::mutex> hold(t.mutex);
  if (t.used[slot]) {
    t.used[slot] = false;
    --t.in_use;
  }
}

// The heap is destroyed at thread exit by a thread-specific key's destructor.
// A thread_local object with a destructor is avoided on purpose: the mingw
// runtime may free its storage before running that destructor.
void destroy_heap(void* p) { delete static_cast<Viz_thread_heap*>(p); }

pthread_key_t heap_key() {
  static pthread_key_t key = [] {
    pthread_key_t k;
    if (pthread_key_create(&k, destroy_heap) != 0) throw std::runtime_error("no thread heap key");
    return k;
  }();
  return key;
}

thread_local Viz_thread_heap* t_heap = nullptr;

}  // namespace

Viz_thread_heap::Viz_thread_heap() : slot_(take_slot()) {}

Viz_thread_heap::~Viz_thread_heap() {
  // Parts are destroyed here, update_queue first and q_thread last, because members would
  // otherwise go only after this body, when the slot may already belong to another thread.
  for (std::size_t i = parts_.size(); i-- > 0;) parts_[i].reset();
  give_back_slot(slot_);
}

void Viz_thread_heap::set_part(Thread_heap_part_kind kind, std::unique_ptr<Thread_heap_part> p) {
  parts_[static_cast<unsigned>(kind)] = std::move(p);
}

std::size_t Viz_thread_heap::slots_in_use() noexcept {
  Slot_table& t = slot_table();
  std::lock_guard<std::mutex> hold(t.mutex);
  return t.in_use;
}

Viz_thread_heap* thread_heap() {
  if (t_heap) return t_heap;
  const pthread_key_t key = heap_key();
  auto* heap = static_cast<Viz_thread_heap*>(pthread_getspecific(key));
  if (!heap) {
    // The unique_ptr owns the heap until the key holds it, so a failed attach deletes it and its
    // slot is returned.
    auto fresh = std::make_unique<Viz_thread_heap>();
    if (pthread_setspecific(key, fresh.get()) != 0) throw std::runtime_error("thread heap not attached");
    heap = fresh.release();
  }
  t_heap = heap;
  return heap;
}
