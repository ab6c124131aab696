// The structured port of a store document: the tree of its items from a root
// path (the items from the top of the tree down to the item the tree starts
// at; empty for the whole store), and the view state it keeps for the window
// that shows it. Its bytes go into the project's workspace file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/object_model/q_value.h"

namespace kernel {
class qItem;
class qStore;
}  // namespace kernel

using CSuperPath = std::vector<kernel::Item_id>;

// What a port keeps between runs: its root path and the zoom of the view it shows.
struct Super_port_state {
  static constexpr std::int32_t version = 1;
  // Deeper paths mean a damaged file.
  static constexpr std::int32_t max_path = 64;
  CSuperPath root_path;
  std::int32_t zoom = 100;
  friend bool operator==(const Super_port_state&, const Super_port_state&) = default;
};

class CSuperDocPort {
public:
  explicit CSuperDocPort(kernel::qStore* store = nullptr) noexcept;

  // The store of the moment; a root path of another store's items is dropped.
  void SetStore(kernel::qStore* store) noexcept;
  [[nodiscard]] kernel::qStore* store() const noexcept { return m_store; }

  void SetRootSuperPath(const CSuperPath& path) { m_state.root_path = path; }
  [[nodiscard]] const CSuperPath& GetRootSuperPath() const noexcept { return m_state.root_path; }
  // The live item the root path ends at; null for the whole store or a path
  // whose last item is gone.
  [[nodiscard]] kernel::qItem* GetRootItem() const;
  // `prefix`, then the names of the root path's live items, each after
  // `separator` but the first; with_root false leaves the path's last item out.
  [[nodiscard]] std::string GetPath(std::string_view prefix, bool with_root, std::string_view separator) const;

  [[nodiscard]] const Super_port_state& state() const noexcept { return m_state; }
  void set_state(const Super_port_state& state) { m_state = state; }
  void set_zoom(std::int32_t zoom) noexcept { m_state.zoom = zoom; }

  // Storing: the port's bytes appended (version, path length, each item's
  // origin and number, zoom; 32-bit little-endian words).
  void Serialize(std::vector<std::uint8_t>& out) const;

private:
  kernel::qStore* m_store;
  std::uint64_t m_stamp;  // the store's, 0 for none
  Super_port_state m_state;
};

void AppendSuperPortState(std::vector<std::uint8_t>& out, const Super_port_state& state);
// Loading: a port state at `offset`, moving past it; false (nothing changed)
// for one cut short, of another version or with an impossible value.
[[nodiscard]] bool ReadSuperPortState(const std::vector<std::uint8_t>& in, std::size_t& offset,
                                      Super_port_state& state);
