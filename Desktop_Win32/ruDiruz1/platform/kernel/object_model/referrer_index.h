// Who refers to an item: for each referred item, the (holder, property) pairs
// whose value names it, and how often (a collection may name an item twice).
// Kept by the store on its change path, so that deleting an item finds the
// references to clear without looking at any other item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/kernel/object_model/q_value.h"

namespace kernel {

class qItem;

class Referrer_index {
public:
  struct Referrer {
    qItem* holder = nullptr;
    std::uint32_t property = 0;
    std::uint32_t count = 0;
  };

  void add(Item_id target, qItem& holder, std::uint32_t property);
  void remove(Item_id target, qItem& holder, std::uint32_t property);
  // Every referrer of the item, copied: clearing them changes the index.
  [[nodiscard]] std::vector<Referrer> referrers(Item_id target) const;
  [[nodiscard]] std::size_t target_count() const noexcept { return m_targets.size(); }
  void reserve(std::size_t targets) { m_targets.reserve(targets); }
  void clear() noexcept { m_targets.clear(); }

private:
  struct Key {
    qItem* holder;
    std::uint32_t property;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Key_hash {
    std::size_t operator()(const Key& k) const noexcept {
      return std::hash<const void*>{}(k.holder) ^ (std::size_t{k.property} * 0x9E3779B97F4A7C15ull);
    }
  };
  // A short list while few refer to the item; a table once many do.
  using Many = std::unordered_map<Key, std::uint32_t, Key_hash>;
  struct Entry {
    std::vector<Referrer> few;
    std::unique_ptr<Many> many;
    [[nodiscard]] bool empty() const noexcept { return few.empty() && (!many || many->empty()); }
  };
  static constexpr std::size_t few_value = 16;
  std::unordered_map<Item_id, Entry, Item_id_hash> m_targets;
};

}  // namespace kernel
