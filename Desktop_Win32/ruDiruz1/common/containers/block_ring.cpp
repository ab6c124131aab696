/*
 * Maps a logical index to its block and offset.
 */
#include "common/containers/block_ring.h"

bool block_ring_check(const block_ring& r) noexcept {
  return r.block_size > 0 && r.block_count > 0 && r.first_offset >= 0 && r.first_offset < r.block_size &&
         r.first_block >= 0 && r.first_block < r.block_count;
}

bool block_ring_locate(const block_ring& r, int index, int& block, int& offset) noexcept {
  if (!block_ring_check(r) || index < 0) return false;
  // Negative c means the first block. With B=10, F=7, FB=2, N=3, index 5 gives c=2: block
  // (2+1+0)%3=0, offset 2. The wide type prevents overflow.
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
