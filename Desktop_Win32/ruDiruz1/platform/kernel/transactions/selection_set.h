// Selected items of a view or grid, in the order they were selected, and the
// container that holds the active selection.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/kernel/object_model/q_store.h"

namespace kernel {

// A window or grid that shows selectable items.
class iSelection_container {
public:
  virtual ~iSelection_container() = default;
  // The selection was cleared by someone else while this was its container.
  virtual void on_clear_selection() {}
};

class iSelection_set {
public:
  explicit iSelection_set(qStore& store);
  iSelection_set(const iSelection_set&) = delete;
  iSelection_set& operator=(const iSelection_set&) = delete;
  ~iSelection_set();

  // false when the item is already selected or belongs to another store.
  bool add(const qItem& item);
  bool remove(const qItem& item);
  void clear();
  [[nodiscard]] bool is_selected(const qItem& item) const;
  // Items still alive, in selection order.
  [[nodiscard]] std::size_t count() const;
  [[nodiscard]] qItem* first_selected() const;
  // The live item selected after `item`, null at the end or when `item` is not selected.
  [[nodiscard]] qItem* next_selected(const qItem& item) const;
  [[nodiscard]] qItem* last_selected() const;
  // The live item of the set's store with that identity, selected or not.
  [[nodiscard]] qItem* find_item(Item_id id) const { return live(id); }

  void set_active_container(iSelection_container* container, bool main = false);
  [[nodiscard]] iSelection_container* get_active_container() const;
  [[nodiscard]] bool is_main_container(const iSelection_container* container) const;
  // Forgets the container when it is the active one (it is going away).
  void forget_container(const iSelection_container* container);

  // A document of the store closes: every selection set over it is cleared and
  // forgets its containers.
  static void on_document_close(const qStore& store);

private:
  [[nodiscard]] qItem* live(Item_id id) const;
  [[nodiscard]] std::size_t next_live_from(std::size_t index) const;
  void close_holes();
  void clear_locked();

  qStore* m_store;
  mutable std::mutex m_mutex;
  // Selection order; a removed item leaves a null id until the holes are closed.
  std::vector<Item_id> m_order;
  std::unordered_map<Item_id, std::size_t, Item_id_hash> m_members;  // place in m_order
  std::size_t m_holes = 0;
  iSelection_container* m_active = nullptr;
  iSelection_container* m_main = nullptr;
};

}  // namespace kernel
