// A data container's association containers: for the items its rows reach
// through one reference field of a type (an activity through a shape's
// "Activity", a figure position through a figure's "FigurePos"), the fields
// whose changes concern the container. A change of another field of such an
// item, or of a field of an item no container reaches, is none of its
// business. Each container has an id of its own and the root item of the
// rows it was registered for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_value.h"

namespace kernel {

class qItem;
class qType;

// The watched field names of one container, gathered before its registration.
class Extra_fields_info {
public:
  void add_field(std::string name) { m_fields.push_back(std::move(name)); }
  void clear() noexcept { m_fields.clear(); }
  [[nodiscard]] const std::vector<std::string>& fields() const noexcept { return m_fields; }

private:
  std::vector<std::string> m_fields;
};

struct Association_container {
  std::uint16_t id = 0;
  const qType* type = nullptr;  // the type whose field reaches the watched items
  std::int32_t through = -1;    // that field's property number in `type`
  const qType* target = nullptr;  // the reached items' type; null for any
  Item_id root;
  std::vector<std::string> fields;
  int mode = 0;
};

// A watched field's change, as a container is told of it.
struct Item_move_message {
  std::uint16_t container = 0;
  Item_id item;
  std::size_t property = 0;
  std::uint8_t flags[2]{};  // neither set: the message carries a change to apply
};

class Association_containers {
public:
  // Ids from this one up are association containers.
  static constexpr std::uint16_t first_id = 65531;

  // False (nothing registered) without a type, when `through` is no reference
  // field of it, for an id below `first_id` or one already registered, or
  // without fields.
  bool register_association_container(const qType* type, std::int32_t through, Item_id root, std::uint16_t id,
                                      const Extra_fields_info& fields, int mode);
  void clear() noexcept { m_containers.clear(); }
  [[nodiscard]] const std::vector<Association_container>& containers() const noexcept { return m_containers; }
  [[nodiscard]] const Association_container* find(std::uint16_t id) const noexcept;
  // The messages a change of `item`'s property makes: one for each container
  // that reaches items of the item's type and watches the property's name.
  [[nodiscard]] std::vector<Item_move_message> messages_of_change(const qItem& item, std::size_t property) const;
  // Whether the property of the item is a field some container reaches
  // watched items through (a figure pointed at another position).
  [[nodiscard]] bool is_through_field(const qItem& item, std::size_t property) const;

private:
  std::vector<Association_container> m_containers;
};

}  // namespace kernel
