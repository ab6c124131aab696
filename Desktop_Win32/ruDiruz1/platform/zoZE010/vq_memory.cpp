/*
 * Stores and compares shared byte blocks; SetData builds a new buffer instead of editing the old
 * one, so copies keep their bytes.
 */
#include "platform/zoZE010/vq_memory.h"

#include <cstring>

vq_memory::vq_memory(const void* data, std::size_t size, std::uint32_t mem_type) : m_nMemType(mem_type) {
  SetData(data, size);
}

void vq_memory::SetData(const void* data, std::size_t size) {
  if (!data || size == 0) {
    // Only this object's share is dropped; the memory type stays.
    m_data.reset();
    return;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  m_data = std::make_shared<const std::vector<std::uint8_t>>(bytes, bytes + size);
}

bool operator==(const vq_memory& a, const vq_memory& b) noexcept {
  if (a.m_nMemType != b.m_nMemType || a.size() != b.size()) return false;
  return a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0;
}
