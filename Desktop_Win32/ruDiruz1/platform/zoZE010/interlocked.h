#pragma once
// Locked counter operations: add-ref and release of shared objects.

#include <atomic>
#include <cstdint>

#include "platform/zoZE010/h_target.h"

inline std::atomic<std::int32_t>* interlocked_increment(std::atomic<std::int32_t>& word) noexcept {
  word.fetch_add(1);
  return &word;
}

// True when the decrement took the word to 0.
inline bool interlocked_decrement_is_zero(std::atomic<std::int32_t>& word) noexcept {
  return word.fetch_sub(1) - 1 == 0;
}

inline bool interlocked_decrement_is_zero_this(h_target& object) noexcept {
  return interlocked_decrement_is_zero(object.reference_count);
}

// Wraps within 8 bits: 0 becomes 255 and reports false.
inline bool interlocked_decrement_byte_is_zero(std::atomic<std::uint8_t>& byte) noexcept {
  return static_cast<std::uint8_t>(byte.fetch_sub(1) - 1) == 0;
}
