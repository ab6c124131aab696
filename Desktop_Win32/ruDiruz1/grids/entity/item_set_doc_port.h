// The document port over an item set: grids and lists read the set's items
// through it one after another in the set's order (first, last, next,
// previous), by position and by typed search. With a distinct order, items
// whose order value repeats are stepped over. A set has at most one port.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/kernel/object_model/q_item_set.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/vqgrd/vq_grid.h"
#include "platform/vudure/doc_item.h"

class CItemSetDocPort final : public vqgrd::CVQDocPort,
                              public kernel::iSet_port_communicator,
                              public std::enable_shared_from_this<CItemSetDocPort> {
public:
  using Doc_item_ptr = std::shared_ptr<Doc_item>;

  CItemSetDocPort(const CItemSetDocPort&) = delete;
  CItemSetDocPort& operator=(const CItemSetDocPort&) = delete;
  ~CItemSetDocPort() override;

  // The set's port, made and registered with the set when it has none; null without a set.
  friend std::shared_ptr<CItemSetDocPort> get_item_set_port(kernel::qItem_set* set);

  [[nodiscard]] kernel::qItem_set* set() const noexcept { return m_set; }
  [[nodiscard]] int GetCount() const override { return m_set ? m_set->GetItemsNo() : 0; }

  // Null without a set or at the end of it.
  [[nodiscard]] Doc_item_ptr ReadFirst() const;
  [[nodiscard]] Doc_item_ptr ReadLast() const;
  [[nodiscard]] Doc_item_ptr ReadNext(const Doc_item* current) const { return read_on(current, 1); }
  [[nodiscard]] Doc_item_ptr ReadPrev(const Doc_item* current) const { return read_on(current, -1); }

  [[nodiscard]] bool IsValidItem(const Doc_item* item) const;
  [[nodiscard]] bool ExistsAnyItem() const { return m_set && m_set->GetItemsNo() > 0; }
  // False without a set.
  bool GetItemsRange(std::int32_t& first, std::int32_t& last) const;
  // -1 without a set; 0 for a document item without a store item.
  [[nodiscard]] std::int32_t GetItemPosition(const Doc_item* item) const;
  [[nodiscard]] Doc_item_ptr GetItemAtPosition(std::int32_t position) const;

  // Typed search: the text typed so far, then the next / previous item from
  // `from` (from the first / last without one) whose order value starts with
  // it, case aside.
  void OnOpenSearch(std::string text) { m_search = std::move(text); }
  [[nodiscard]] const std::string& search_text() const noexcept { return m_search; }
  [[nodiscard]] Doc_item_ptr SearchNext(const Doc_item* from) const { return search(from, 1); }
  [[nodiscard]] Doc_item_ptr SearchPrev(const Doc_item* from) const { return search(from, -1); }
  [[nodiscard]] bool IsFitSearch(const Doc_item* item) const;

private:
  explicit CItemSetDocPort(kernel::qItem_set& set) noexcept : m_set(&set) {}
  void on_set_destroyed() noexcept override { m_set = nullptr; }
  [[nodiscard]] Doc_item_ptr read_on(const Doc_item* current, int step) const;
  [[nodiscard]] Doc_item_ptr search(const Doc_item* from, int step) const;
  [[nodiscard]] kernel::Property_value order_value(const kernel::qItem& item) const;

  kernel::qItem_set* m_set;
  std::string m_search;
  mutable kernel::Property_path_evaluator m_evaluator;
};

std::shared_ptr<CItemSetDocPort> get_item_set_port(kernel::qItem_set* set);

// Whether a new order value repeats the kept one (a distinct order steps
// over it). Values no comparison applies to set `error`.
[[nodiscard]] bool order_values_equal(const kernel::Property_value& kept, const kernel::Property_value& value,
                                      bool& error);
