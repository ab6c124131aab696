// Windows that take items dropped on them, and the kernel's paste of items
// dragged in from another running instance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"

struct Clipboard_dnd_contract {
  std::vector<kernel::qItem*> created;
  std::string error;
};

class qThread;

class IVQDragNdrop {
public:
  virtual ~IVQDragNdrop() = default;
  // The store dropped items go into; null: the window takes none now.
  [[nodiscard]] virtual kernel::qStore* drop_store() = 0;
  // Whether `count` items dragged from another instance are taken at a point
  // (client pixels); by default whenever the window has a store.
  [[nodiscard]] virtual bool can_take_remote(std::size_t count, int x, int y);
  // The serialised items (the "Velor Store Data" bytes) pasted at a point;
  // by default as new items of the drop store, one committed change of the
  // thread. True when they were taken.
  virtual bool paste_remote(qThread* thread, const std::vector<std::uint8_t>& items, int x, int y,
                            Clipboard_dnd_contract& contract);
  virtual void on_before_drop(Clipboard_dnd_contract&) {}
  virtual void on_after_drop(Clipboard_dnd_contract&) {}
};

namespace Clipboard_access_on_drag {
// Whether the target can take items (point in the target's client coordinates).
[[nodiscard]] bool can_paste_remote(qThread* thread, IVQDragNdrop& target, std::size_t item_count, int x, int y);
// Pastes the serialised items (the "Velor Store Data" bytes) as one committed
// change of the thread; nothing is created when the bytes do not read.
bool paste_on_drop_from_other_app(qThread* thread, IVQDragNdrop& target, const std::vector<std::uint8_t>& items, int x,
                                  int y, Clipboard_dnd_contract& contract);
}  // namespace Clipboard_access_on_drag
