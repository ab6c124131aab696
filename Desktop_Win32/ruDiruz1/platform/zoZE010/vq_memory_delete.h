// Deleting destructor of vq_memory.
#pragma once

#include <new>

#include "platform/zoZE010/vq_memory.h"

// Runs the destructor; with flag bit 0 gives the memory back to the heap of
// operator new. Returns the object's address.
inline vq_memory* delete_object(vq_memory* object, unsigned flags) noexcept {
  object->~vq_memory();
  if (flags & 1u) ::operator delete(static_cast<void*>(object));
  return object;
}
