/*
 * Caches one presentation library for one store, told apart by address; asking for a different
 * store destroys the old library and ends pointers to it.
 */
#include "shell/document/project_presentations.h"

kernel::Presentation_library* Project_presentations::library_for(const kernel::qStore& store) {
  if (!m_library || m_store != &store) {
    m_library = std::make_unique<kernel::Presentation_library>();
    m_store = &store;
    m_read = m_library->load_from_store(store, nullptr);
  }
  // A store with nothing read stays cached too, so repeated calls return null without reading
  // again.
  return m_read ? m_library.get() : nullptr;
}

bool Project_presentations::save_state(kernel::qStore& store, std::string& error) const {
  if (!m_library || m_store != &store) return true;  // no window showed a presentation of it
  return m_library->save_state_to_store(store, error);
}

void Project_presentations::release() noexcept {
  m_library.reset();
  m_store = nullptr;
  m_read = 0;
}
