// The two process-wide pools behind the editor's text buffers: line records
// (100 per block) and 100-byte text blocks (200 per block). Objects go back
// to the heap only when a pool is destroyed; freed ones wait in a ring of
// free slots. Both pools are locked by a spin lock: dialogs may edit text on
// threads of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/viz_os/spin_lock.h"

struct SCacheMemoryInfo {
  char name[64] = {};
  int object_size = 0;
  int handed_out = 0;
  int taken_back = 0;
  int object_blocks = 0;
  int objects_per_block = 0;
  int peak = 0;
  long long bytes = 0;
};

inline constexpr const char* cache_message_ok = "NO ERRORS DETECTED";
inline constexpr const char* cache_message_double_free = "APP ERROR: delete(ptr) called more times than ptr = new...";

class Text_memory_cache {
public:
  // refill_at_once: a new block is taken as soon as the last free object is
  // handed out (the part pool), else only at the next request (the text pool).
  Text_memory_cache(const char* name, int registration_id, std::size_t object_size, int per_block, bool zero_fill,
                    bool refill_at_once);
  ~Text_memory_cache();
  Text_memory_cache(const Text_memory_cache&) = delete;
  Text_memory_cache& operator=(const Text_memory_cache&) = delete;

  // A free object; std::bad_alloc when the heap refuses a new block.
  [[nodiscard]] void* GetNew();
  // Takes an object back. Returning more objects than were handed out ends the
  // program (a broken invariant of the caller).
  void Free(void* object);
  [[nodiscard]] const char* GetCacheName() const noexcept { return m_name; }
  [[nodiscard]] int registration_id() const noexcept { return m_id; }
  void GetMemoryInfo(SCacheMemoryInfo& info);
  [[nodiscard]] const char* message() const noexcept { return m_message; }
  [[nodiscard]] int free_count();

private:
  void AllocNewBlock();

  const char* m_name;
  int m_id;
  std::size_t m_object_size;
  int m_per_block;
  bool m_zero_fill;
  bool m_refill_at_once;
  std::vector<void*> m_object_blocks;
  std::vector<void*> m_ring;  // free objects from m_read for m_free slots
  std::size_t m_read = 0;
  std::size_t m_free = 0;
  int m_handed_out = 0;
  int m_taken_back = 0;
  int m_peak = 0;
  const char* m_message = cache_message_ok;
  Spin_lock_word m_lock{spin_lock_free};
};

inline constexpr int text_block_size = 100;
// Room for one line record.
inline constexpr std::size_t edit_part_object_size = 48;

// The pools, created on first use. After the part pool is destroyed at exit,
// edit_part_pool() gives null: no line can be created any more. The text pool
// is made again by the next line that needs one.
[[nodiscard]] Text_memory_cache* edit_part_pool();
[[nodiscard]] Text_memory_cache* edit_text_block_pool();
// 0 not yet created, 1 alive, 2 destroyed.
[[nodiscard]] int edit_part_pool_state() noexcept;
