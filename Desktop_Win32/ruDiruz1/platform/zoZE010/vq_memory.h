// vq_memory: a block of bytes with a memory-type word, shared between copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class vq_memory {
public:
  vq_memory() noexcept = default;
  vq_memory(const void* data, std::size_t size, std::uint32_t mem_type = 0);

  const std::uint8_t* data() const noexcept { return m_data ? m_data->data() : nullptr; }
  std::size_t size() const noexcept { return m_data ? m_data->size() : 0; }
  bool empty() const noexcept { return size() == 0; }
  std::uint32_t GetMemType() const noexcept { return m_nMemType; }

  // Replaces the bytes.
  void SetData(const void* data, std::size_t size);

  // Equal when type, size and bytes are equal.
  friend bool operator==(const vq_memory& a, const vq_memory& b) noexcept;

private:
  std::shared_ptr<const std::vector<std::uint8_t>> m_data;
  std::uint32_t m_nMemType = 0;
};
