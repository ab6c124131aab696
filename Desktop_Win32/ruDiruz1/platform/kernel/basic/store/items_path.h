// "ItemsPath": a path of store items from a top row down to the row of its
// last item, as a script builds it (New ItemsPath, then Add for each item).
// Basic sees Add(item), Count and the elements p(1) .. p(Count).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/object_model/q_item.h"

namespace kernel {

class iItems_path final : public Basic_object {
public:
  [[nodiscard]] std::size_t get_path_length() const noexcept { return m_items.size(); }
  // The item at a depth counted from 0; null beyond the path.
  [[nodiscard]] qItem* get_element(std::size_t depth) const noexcept {
    return depth < m_items.size() ? m_items[depth].get() : nullptr;
  }
  // Appends a live store item; anything else raises a Basic error.
  void add(const basic_value& item);

  [[nodiscard]] std::string_view basic_type_name() const override;
  bool get_property(std::string_view name, basic_value& out) override;
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;
  [[nodiscard]] bool is_collection() const override { return true; }
  [[nodiscard]] std::size_t count() const override { return m_items.size(); }
  [[nodiscard]] basic_value element(std::size_t index) const override;

private:
  std::vector<qItem_ptr> m_items;
  std::vector<basic_value> m_values;  // the Basic objects the items came as
};

// Lets Basic make paths (New ItemsPath); once is enough, again does nothing.
void register_items_path_type();

}  // namespace kernel
