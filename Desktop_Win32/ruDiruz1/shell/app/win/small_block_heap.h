#pragma once
// The program's operator new and delete: blocks up to 1 KiB come from 64 KiB
// slabs of one reserved address range, each slab cut into blocks of one size
// class, freed blocks kept on their class's list; larger blocks and any block
// when the range cannot be reserved are the C runtime's. The process heap
// takes a lock and walks its free lists for every block, which a load of a
// large project pays a few million times.
#include <cstddef>

namespace small_block_heap {

constexpr std::size_t largest = 1024;  // larger requests go to malloc

// The block was handed out by a slab (not by malloc).
[[nodiscard]] bool owns(const void* p) noexcept;
// The usable size of a slab block (its class's size); 0 for any other pointer.
[[nodiscard]] std::size_t block_size(const void* p) noexcept;

}  // namespace small_block_heap
