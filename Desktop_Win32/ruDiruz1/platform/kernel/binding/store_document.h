// What the data-bound objects of the desktop ask of the store document they
// belong to: its Basic interpreter (bound to its store) and the store.
#pragma once

#include <string>

class Viz_interpreter;

namespace kernel {
class qStore;
}

class iStore_document {
public:
  virtual ~iStore_document() = default;
  // Null while the document holds no store.
  [[nodiscard]] virtual Viz_interpreter* basic_interpreter() = 0;
  [[nodiscard]] virtual kernel::qStore* document_store() = 0;
  // Basic run before the explorer's history moves back or forward; empty for none.
  [[nodiscard]] virtual std::string history_move_handler() const { return {}; }
};
