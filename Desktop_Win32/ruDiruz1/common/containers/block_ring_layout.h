// The layout of a block ring: the presenters' window of fixed-size row blocks. Logical index
// 0 lies at offset first_offset of block first_block; later indexes run on
// through the following blocks, wrapping after block_count blocks.
#pragma once

#include <cstdint>

struct Block_ring_layout {
  int block_size = 0;            // B
  int first_offset = 0;          // F
  int first_block = 0;           // FB
  std::int16_t block_count = 0;  // N
};

// True when B and N are positive, 0 <= F < B and 0 <= FB < N.
[[nodiscard]] constexpr bool block_ring_check(const Block_ring_layout& r) noexcept {
  return r.block_size > 0 && r.block_count > 0 && r.first_offset >= 0 && r.first_offset < r.block_size &&
         r.first_block >= 0 && r.first_block < r.block_count;
}

// Block and offset of logical index i. False (outputs unchanged) for a ring
// that fails block_ring_check or an index before the first.
constexpr bool block_ring_locate(const Block_ring_layout& r, int index, int& block, int& offset) noexcept {
  if (!block_ring_check(r) || index < 0) return false;
  const long long c = static_cast<long long>(r.first_offset) + index - r.block_size;
  if (c < 0) {
    block = r.first_block;
    offset = r.first_offset + index;
  } else {
    block = static_cast<int>((r.first_block + 1 + c / r.block_size) % r.block_count);
    offset = static_cast<int>(c % r.block_size);
  }
  return true;
}
