// A set of items held in its own order, as grids and lists show it: the
// order expression its items were sorted by, whether items whose order value
// repeats count once (a distinct order), and the one document port that
// walks it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/object_model/q_item.h"

namespace kernel {

// What the set tells its port when it goes away.
class iSet_port_communicator {
public:
  virtual void on_set_destroyed() noexcept = 0;

protected:
  ~iSet_port_communicator() = default;
};

class qItem_set : public qSet {
public:
  qItem_set() = default;
  qItem_set(std::vector<qItem_ptr> items, std::string order_expression, bool distinct)
      : m_items(std::move(items)), m_order(std::move(order_expression)), m_distinct(distinct) {}
  qItem_set(const qItem_set&) = delete;
  qItem_set& operator=(const qItem_set&) = delete;
  ~qItem_set() override {
    if (m_port) m_port->on_set_destroyed();
  }

  std::int32_t GetItemsNo() const override { return static_cast<std::int32_t>(m_items.size()); }
  qItem* GetItemAtPos(std::int32_t pos) const override {
    return pos >= 0 && pos < GetItemsNo() ? m_items[static_cast<std::size_t>(pos)].get() : nullptr;
  }
  std::int32_t GetItemPos(const qItem& item) const override {
    for (std::size_t i = 0; i < m_items.size(); ++i)
      if (m_items[i].get() == &item) return static_cast<std::int32_t>(i);
    return -1;
  }
  void assign(std::vector<qItem_ptr> items) { m_items = std::move(items); }

  [[nodiscard]] const std::string& GetOrderExpression() const noexcept { return m_order; }
  void SetOrderExpression(std::string expression, bool distinct) {
    m_order = std::move(expression);
    m_distinct = distinct;
  }
  [[nodiscard]] bool IsDistinctOrderSet() const noexcept { return m_distinct; }

  // The set's port, not owned; it clears itself here when it goes first.
  [[nodiscard]] iSet_port_communicator* GetDocPortCommunicator() const noexcept { return m_port; }
  void SetDocPortCommunicator(iSet_port_communicator* port) noexcept { m_port = port; }

private:
  std::vector<qItem_ptr> m_items;
  std::string m_order;
  bool m_distinct = false;
  iSet_port_communicator* m_port = nullptr;
};

}  // namespace kernel
