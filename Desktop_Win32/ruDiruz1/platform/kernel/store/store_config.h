// Process-wide settings of the store that the desktop hands to the kernel at
// start-up: the repositories folder and the consistency-check flags.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace kernel {

class Store_config {
public:
  // Where base repositories are looked for when an open names no folder; empty: beside the file only.
  void set_repositories_path(std::string path);
  [[nodiscard]] std::string repositories_path() const;

private:
  mutable std::mutex m_lock;
  std::string m_repositories_path;
};

[[nodiscard]] Store_config& store_config();

// Flags of the store's consistency checks; bits 8 to 15 come from the settings' "InfoMask".
struct Store_data_consistency_info {
  std::atomic<std::uint32_t> flags{0};
};

extern Store_data_consistency_info store_data_consistency_info;

}  // namespace kernel
