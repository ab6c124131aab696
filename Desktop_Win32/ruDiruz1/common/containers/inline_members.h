// Small members compiled into the program: releasing a record's string and
// giving a block back to the calling thread's heap.
#pragma once

#include "platform/zoZE010/vq_string.h"

// Releases the record's string and leaves it without text.
void vq_string_member_release(vq_string& member) noexcept;

// Deleting destructor of thread-heap records: runs no destructor; with flag
// bit 0 gives the block back with the calling thread's vm_free_default.
void* thread_heap_delete(void* object, unsigned flags) noexcept;
