// The document side of a shape: the store item a shape stands for, reached
// through a communicator that holds a counted reference to it.
#pragma once

#include <memory>

#include "platform/kernel/object_model/q_item.h"

class Doc_item {
public:
  virtual ~Doc_item() = default;
  [[nodiscard]] virtual kernel::qItem* GetQItem() const = 0;
};

class CEntityDocItem : public Doc_item {
public:
  explicit CEntityDocItem(kernel::qItem* item) : m_item(item) {}
  [[nodiscard]] kernel::qItem* GetQItem() const override { return m_item.get(); }
  // A communicator of an item; null without item.
  [[nodiscard]] static std::shared_ptr<Doc_item> CreateItemCommunicator(kernel::qItem* item);

private:
  kernel::q_ptr<kernel::qItem> m_item;
};
