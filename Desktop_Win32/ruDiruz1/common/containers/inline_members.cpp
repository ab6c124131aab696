/*
 * Releasing a string works by assigning a default-constructed one, while thread_heap_delete
 * returns the address even after freeing it.
 */
#include "common/containers/inline_members.h"

#include "platform/viz_os/memory_manager.h"

void vq_string_member_release(vq_string& member) noexcept { member = vq_string(); }

void* thread_heap_delete(void* object, unsigned flags) noexcept {
  if (flags & 1u) thread_memory_manager().vm_free_default(object);
  return object;
}
