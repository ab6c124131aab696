// Block ring: the presenters' window of fixed-size row blocks. Logical index
// 0 lies at offset first_offset of block first_block; later indexes run on
// through the following blocks, wrapping after block_count blocks.
#pragma once

#include <cstdint>

struct block_ring {
  int block_size = 0;            // B
  int first_offset = 0;          // F
  int first_block = 0;           // FB
  std::int16_t block_count = 0;  // N
};

// True when B and N are positive, 0 <= F < B and 0 <= FB < N.
bool block_ring_check(const block_ring& ring) noexcept;

// Block and offset of logical index i. False (outputs unchanged) for a ring
// that fails block_ring_check or an index before the first.
bool block_ring_locate(const block_ring& ring, int index, int& block, int& offset) noexcept;
