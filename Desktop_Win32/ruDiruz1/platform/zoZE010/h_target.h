#pragma once
// Base of every reference-counted platform object.

#include <atomic>
#include <cstdint>

class h_target {
public:
  h_target() = default;
  h_target(const h_target&) = delete;
  h_target& operator=(const h_target&) = delete;
  virtual ~h_target() = default;

  // Called once, by the thread whose release took the count to zero.
  virtual void last_reference_removed() { delete this; }

  // Changed only through the interlocked operations.
  std::atomic<std::int32_t> reference_count{0};
};
