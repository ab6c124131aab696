/*
 * Keeps the repositories folder behind a mutex and hands out copies, so no reader holds a
 * reference that a later set could change.
 */
#include "platform/kernel/store/store_config.h"

namespace kernel {

Store_data_consistency_info store_data_consistency_info;

void Store_config::set_repositories_path(std::string path) {
  std::lock_guard lock(m_lock);
  m_repositories_path = std::move(path);
}

std::string Store_config::repositories_path() const {
  std::lock_guard lock(m_lock);
  return m_repositories_path;
}

Store_config& store_config() {
  static Store_config config;
  return config;
}

}  // namespace kernel
