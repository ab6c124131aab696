/*
 * Cuts fixed-size objects out of larger heap blocks and keeps the free ones in a ring, so most
 * requests need no heap call. GetNew takes the front of the free stretch and Free adds behind its
 * end, both under the cache's spin lock; when the ring runs dry, AllocNewBlock adds a block. Two
 * function-local holders own the part and text pools and create them under one mutex. Atomic
 * pointers let later callers skip that mutex, and a holder clears its pointer before it deletes
 * the pool.
 */
#include "editor/text/edit_text_pools.h"

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <mutex>
#include <cstring>
#include <new>
#include <string>

Text_memory_cache::Text_memory_cache(const char* name, int registration_id, std::size_t object_size, int per_block,
                                     bool zero_fill, bool refill_at_once)
    : m_name(name), m_id(registration_id), m_object_size(object_size), m_per_block(per_block),
      m_zero_fill(zero_fill), m_refill_at_once(refill_at_once) {
  AllocNewBlock();
}

Text_memory_cache::~Text_memory_cache() {
  for (void* block : m_object_blocks) std::free(block);
}

void Text_memory_cache::AllocNewBlock() {
  std::size_t bytes = m_object_size * static_cast<std::size_t>(m_per_block);
  // Zero filling covers a fresh block only; an object that was taken back is handed out again with
  // its old bytes.
  void* block = m_zero_fill ? std::calloc(1, bytes) : std::malloc(bytes);
  if (!block) throw std::bad_alloc();
  m_object_blocks.push_back(block);
  // Called only with no free object left: the ring starts again over the new
  // block, with room for every object (it grows as a vector does, so a
  // large text's blocks cost in proportion to their number).
  m_ring.resize(m_ring.size() + static_cast<std::size_t>(m_per_block));
  auto* base = static_cast<unsigned char*>(block);
  // For the second text block the ring grows from 200 to 400 slots: slots 0 to 199 get the new
  // objects, while 200 to 399 wait for the objects still in use.
  for (int i = 0; i < m_per_block; ++i) m_ring[static_cast<std::size_t>(i)] = base + m_object_size * static_cast<std::size_t>(i);
  m_read = 0;
  m_free = static_cast<std::size_t>(m_per_block);
}

void* Text_memory_cache::GetNew() {
  Spin_lock_guard guard(m_lock);
  if (m_free == 0) AllocNewBlock();
  void* object = m_ring[m_read];
  m_read = (m_read + 1) % m_ring.size();
  --m_free;
  ++m_handed_out;
  // The peak is the largest number in use at one time, not the total handed out: 150 out and 30
  // back count as 120.
  if (m_handed_out - m_taken_back > m_peak) m_peak = m_handed_out - m_taken_back;
  // The object must be read from the ring before this, because a refill overwrites the front slots
  // and sets m_read back to 0.
  if (m_free == 0 && m_refill_at_once) AllocNewBlock();
  return object;
}

void Text_memory_cache::Free(void* object) {
  Spin_lock_guard guard(m_lock);
  // The ring has exactly one slot for each object made, so when it is full nothing is out and
  // nothing can come back.
  if (m_free == m_ring.size()) {
    m_message = cache_message_double_free;
    guard.release();
    std::fprintf(stderr, "%s: %s\n", m_name, m_message);
    std::abort();
  }
  // The first slot behind the free stretch, wrapping round: with 200 slots, m_read 150 and 60
  // free, it is 210 % 200 = 10.
  m_ring[(m_read + m_free) % m_ring.size()] = object;
  ++m_free;
  ++m_taken_back;
}

int Text_memory_cache::free_count() {
  Spin_lock_guard guard(m_lock);
  return static_cast<int>(m_free);
}

void Text_memory_cache::GetMemoryInfo(SCacheMemoryInfo& info) {
  Spin_lock_guard guard(m_lock);
  // The last byte of the name is never written, so the zero it starts with ends a name that was
  // cut short.
  std::strncpy(info.name, m_name, sizeof info.name - 1);
  info.object_size = static_cast<int>(m_object_size);
  info.handed_out = m_handed_out;
  info.taken_back = m_taken_back;
  info.object_blocks = static_cast<int>(m_object_blocks.size());
  info.objects_per_block = m_per_block;
  info.peak = m_peak;
  info.bytes = static_cast<long long>(m_object_blocks.size()) * m_per_block * static_cast<long long>(m_object_size);
}

namespace {
class Pool_holder {
public:
  explicit Pool_holder(bool part) : m_part(part) {}
  ~Pool_holder();
  Text_memory_cache* get() {
    // Once destroyed, the part pool is not made again, while the text pool falls through and gets
    // a new cache.
    if (m_state == 2 && m_part) return nullptr;
    if (!m_pool) {
      m_pool = m_part ? new Text_memory_cache("SEditTextPart", 10, edit_part_object_size, 100, false, true)
                      : new Text_memory_cache("asciiedit_line_memblock", 9, text_block_size, 200, true, false);
      m_state = 1;
    }
    return m_pool;
  }
  int state() const noexcept { return m_state; }
  bool is_part() const noexcept { return m_part; }
  void destroy() noexcept {
    delete m_pool;
    m_pool = nullptr;
    m_state = 2;
  }

private:
  bool m_part;
  Text_memory_cache* m_pool = nullptr;
  int m_state = 0;
};

void forget_pool(bool part) noexcept;
Pool_holder::~Pool_holder() {
  // The shared pointer is cleared first, so the quick path of the getters does not pick up a pool
  // that is being deleted.
  forget_pool(m_part);
  destroy();
}

std::mutex& creation_lock() {
  static std::mutex lock;
  return lock;
}
// The lock is made first, so it outlives both pools.
Pool_holder& part_holder() {
  static std::mutex& lock = creation_lock();
  static Pool_holder holder(true);
  (void)lock;
  return holder;
}
Pool_holder& text_holder() {
  static std::mutex& lock = creation_lock();
  static Pool_holder holder(false);
  (void)lock;
  return holder;
}
// The part pool exists from program start.
[[maybe_unused]] const bool part_pool_created = (part_holder().get(), true);
}  // namespace

namespace {
// The pools once made, read without the creation lock; cleared when destroyed.
std::atomic<Text_memory_cache*> g_part_pool{nullptr};
std::atomic<Text_memory_cache*> g_text_pool{nullptr};

void forget_pool(bool part) noexcept { (part ? g_part_pool : g_text_pool).store(nullptr, std::memory_order_release); }
}  // namespace

Text_memory_cache* edit_part_pool() {
  if (Text_memory_cache* pool = g_part_pool.load(std::memory_order_acquire)) return pool;
  std::lock_guard guard(creation_lock());
  // A thread that waited for the lock while another made the pool gets that same pool here, not a
  // second one.
  Text_memory_cache* pool = part_holder().get();
  // The release store pairs with the acquire load above, so a thread that sees the pointer also
  // sees the finished cache.
  if (part_holder().state() == 1) g_part_pool.store(pool, std::memory_order_release);
  return pool;
}
Text_memory_cache* edit_text_block_pool() {
  if (Text_memory_cache* pool = g_text_pool.load(std::memory_order_acquire)) return pool;
  std::lock_guard guard(creation_lock());
  Text_memory_cache* pool = text_holder().get();
  if (text_holder().state() == 1) g_text_pool.store(pool, std::memory_order_release);
  return pool;
}
int edit_part_pool_state() noexcept { return part_holder().state(); }
