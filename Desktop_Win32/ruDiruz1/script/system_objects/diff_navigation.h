#pragma once
// Stepping through the blocks of a difference panel's lines: each line has a
// kind, 0 where both texts agree; kinds 3 and 4 count as one kind, every
// other non-zero kind is its own. A block is a run of lines of one non-zero
// kind. Both steps answer the line the caret goes to, the current line when
// there is nowhere to go.

#include <cstdint>
#include <span>

// The first differing line after the current line's block.
[[nodiscard]] int next_difference_line(std::span<const std::int32_t> kinds, int current) noexcept;
// The first line of the differing lines before the current line's block.
[[nodiscard]] int previous_difference_line(std::span<const std::int32_t> kinds, int current) noexcept;
