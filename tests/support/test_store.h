// A small store for tests: tasks with a duration, a title, a successor and
// sub-tasks, and a snapshot of everything undo must restore.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"

namespace kernel_test {

struct Test_store {
  kernel::qStore store;
  kernel::qType* task = nullptr;
  std::size_t duration = 0, title = 0, next = 0, children = 0;

  Test_store() {
    task = store.resources().add_type(100, "Task", "", 0);
    task->add_property({"Duration", kernel::Property_kind::i32, kernel::Property_value(std::int32_t{0}), ""});
    task->add_property({"Title", kernel::Property_kind::string, kernel::Property_value(std::string()), ""});
    task->add_property({"Next", kernel::Property_kind::item_ref, kernel::Property_value(kernel::Item_id{}), "Task"});
    task->add_property(
        {"Children", kernel::Property_kind::collection, kernel::Property_value(kernel::q_elements{}), "Task"});
    duration = static_cast<std::size_t>(task->get_property_index("Duration"));
    title = static_cast<std::size_t>(task->get_property_index("Title"));
    next = static_cast<std::size_t>(task->get_property_index("Next"));
    children = static_cast<std::size_t>(task->get_property_index("Children"));
  }

  kernel::qItem* make(const std::string& name, std::int32_t d = 0) {
    kernel::qItem* item = store.create_item(*task, name);
    if (item && d) store.set_property(*item, duration, kernel::Property_value(d));
    return item;
  }
  kernel::qItem& get(const std::string& name) { return *store.GetQItem(name); }
};

// Everything of layer 0 as text: items in id order with name and values, then
// the order of the type's instances.
inline std::string snapshot(const kernel::qStore& store) {
  std::string out;
  for (kernel::qItem* item : store.items_of_layer(0)) {
    out += kernel::to_display_text(kernel::Property_value(item->GetId())) + " '" + item->GetName() + "'";
    for (std::size_t p = 0; p < item->property_count(); ++p)
      out += " " + kernel::to_display_text(item->raw_property(p));
    out += "\n";
  }
  for (kernel::qType* type : store.resources().types()) {
    out += type->GetName() + ":";
    auto* all = type->GetQAllItemCollection();
    for (std::int32_t i = 0; i < all->GetItemsNo(); ++i)
      out += " " + kernel::to_display_text(kernel::Property_value(all->GetItemAtPos(i)->GetId()));
    out += "\n";
  }
  return out;
}

}  // namespace kernel_test
