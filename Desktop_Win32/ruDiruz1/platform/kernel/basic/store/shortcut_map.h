// The keys of a store: its "sysShortcut" items, each a virtual key with its
// modifiers (1 Alt, 2 Ctrl, 4 Shift) and the Basic statement the key runs in
// the main window. A key of the project hides the same key of a repository.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/kernel/object_model/q_store.h"

namespace kernel {

class Shortcut_map {
public:
  static constexpr std::string_view type_name = "sysShortcut";

  // The key and its modifiers as one number: the map's key.
  [[nodiscard]] static constexpr std::uint32_t signature(unsigned virtual_key, int modifiers) noexcept {
    return (virtual_key & 0xFFFFu) | (static_cast<std::uint32_t>(modifiers & 0x7) << 16);
  }
  // The statement of the key, null when the store gives it none; the items are
  // read again once the store changed.
  [[nodiscard]] const std::string* find(const qStore& store, unsigned virtual_key, int modifiers);
  [[nodiscard]] std::size_t size() const noexcept { return m_keys.size(); }

private:
  void read(const qStore& store);
  std::uint64_t m_stamp = 0, m_changes = 0;
  std::size_t m_layers = 0;
  bool m_read = false;
  std::unordered_map<std::uint32_t, std::string> m_keys;
};

}  // namespace kernel
