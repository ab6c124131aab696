// The document side of a shape: the store item a shape stands for, reached
// through a communicator (CEntityDocItem, entity_doc_item.h) that follows it.
#pragma once

#include "platform/kernel/object_model/q_item.h"

class Doc_item {
public:
  virtual ~Doc_item() = default;
  [[nodiscard]] virtual kernel::qItem* GetQItem() const = 0;
};
