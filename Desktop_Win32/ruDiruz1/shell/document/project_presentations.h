#pragma once
// The presentations of the open project: one library over the project's
// store, read when a window first asks for it and shared by every window that
// shows a presentation of the store, so that they see one another's column
// widths, order and locked sides; its view state is written into the store
// once per save.
//
// The project's one presentation library (`Project_presentations`: read from the store when a
// window first asks, shared by every table and page layout over it, its view state written once per
// save after the views stored theirs, dropped with the store) (saving under a name asks through the
// framework's prompt and, after a failure, removes only a file the save itself left under an
// asked-for name).

#include <cstddef>
#include <memory>
#include <string>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/presentation/presentation_library.h"

class Project_presentations {
public:
  // The library of the store, read from it the first time; null when the
  // store holds no presentation.
  [[nodiscard]] kernel::Presentation_library* library_for(const kernel::qStore& store);
  // The view state of the library (when read for this store) into the store.
  bool save_state(kernel::qStore& store, std::string& error) const;
  // Forgets the library: the store it was read from goes. The windows over it
  // must be gone.
  void release() noexcept;
  [[nodiscard]] bool loaded() const noexcept { return m_library != nullptr; }

private:
  std::unique_ptr<kernel::Presentation_library> m_library;
  const kernel::qStore* m_store = nullptr;
  std::size_t m_read = 0;
};
