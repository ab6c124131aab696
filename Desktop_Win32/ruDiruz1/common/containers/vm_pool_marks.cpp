/*
 * Gives the shared rewind template one named function for each of five record types, and
 * implements a deleting destructor with optional release.
 */
#include "common/containers/vm_pool_marks.h"

#include <new>

Ocl_read_context_info* Ocl_read_context_info::delete_object(unsigned flags) noexcept {
  this->~Ocl_read_context_info();
  // With bit 0 clear the object is destroyed but its storage is left to the caller.
  if (flags & 1u) ::operator delete(static_cast<void*>(this));
  return this;
}

void rewind_symbol_info_pool(const Pool_mark<kernel::Symbol_info>& mark) noexcept { rewind_pool(mark); }
void rewind_context_info_pool(const Pool_mark<Context_info>& mark) noexcept { rewind_pool(mark); }
void rewind_context_node_pool(const Pool_mark<Context_node>& mark) noexcept { rewind_pool(mark); }
void rewind_expression_node_pool(const Pool_mark<Expression_node>& mark) noexcept { rewind_pool(mark); }
void rewind_ocl_read_context_info_pool(const Pool_mark<Ocl_read_context_info>& mark) noexcept { rewind_pool(mark); }
