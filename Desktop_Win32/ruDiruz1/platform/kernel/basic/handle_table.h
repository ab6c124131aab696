// Checked table of objects handed out as numbers (to Basic, to windows) and
// taken back: a number is only ever looked up here, never cast to a pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

template <class T>
class checked_handle_table {
public:
  // A positive number for the object; the same object added twice gets two numbers.
  // Numbers of removed entries are not reused until the slot's generation wraps.
  std::int32_t add(const std::shared_ptr<T>& object) {
    std::uint32_t index;
    if (!m_free.empty()) {
      index = m_free.back();
      m_free.pop_back();
    } else {
      if (m_slots.size() >= max_slots) return 0;
      index = static_cast<std::uint32_t>(m_slots.size());
      m_slots.emplace_back();
    }
    slot& s = m_slots[index];
    s.object = object;
    s.used = true;
    return encode(index, s.generation);
  }

  // The object of a number; null for 0, a number never given, a removed entry
  // or an object that no longer exists.
  [[nodiscard]] std::shared_ptr<T> find(std::int32_t handle) const {
    std::uint32_t index, generation;
    if (!decode(handle, index, generation) || index >= m_slots.size()) return nullptr;
    const slot& s = m_slots[index];
    if (!s.used || s.generation != generation) return nullptr;
    return s.object.lock();
  }

  // false when the number is not a live entry.
  bool remove(std::int32_t handle) {
    std::uint32_t index, generation;
    if (!decode(handle, index, generation) || index >= m_slots.size()) return false;
    slot& s = m_slots[index];
    if (!s.used || s.generation != generation) return false;
    s.used = false;
    s.object.reset();
    s.generation = (s.generation + 1) & generation_mask;
    m_free.push_back(index);
    return true;
  }

  [[nodiscard]] std::size_t size() const noexcept { return m_slots.size() - m_free.size(); }

private:
  static constexpr unsigned index_bits = 20;
  static constexpr std::uint32_t max_slots = (1u << index_bits) - 1;
  static constexpr std::uint32_t generation_mask = (1u << (31 - index_bits)) - 1;

  struct slot {
    std::weak_ptr<T> object;
    std::uint32_t generation = 0;
    bool used = false;
  };

  static std::int32_t encode(std::uint32_t index, std::uint32_t generation) noexcept {
    return static_cast<std::int32_t>((generation << index_bits) | (index + 1));
  }
  static bool decode(std::int32_t handle, std::uint32_t& index, std::uint32_t& generation) noexcept {
    if (handle <= 0) return false;
    const auto h = static_cast<std::uint32_t>(handle);
    const std::uint32_t low = h & ((1u << index_bits) - 1);
    if (low == 0) return false;
    index = low - 1;
    generation = h >> index_bits;
    return true;
  }

  std::vector<slot> m_slots;
  std::vector<std::uint32_t> m_free;
};
