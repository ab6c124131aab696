// "UserSelection" in Basic: the items the user has selected (the focus
// activator's pending item and its selection set), and forAll, which runs a
// statement once for each of them with `element` the item.
#pragma once

#include <memory>
#include <string_view>

#include "platform/kernel/basic/basic_object.h"

class Viz_interpreter;

namespace kernel {

class User_selection_object : public Basic_object {
public:
  static constexpr std::string_view name = "UserSelection";
  explicit User_selection_object(Viz_interpreter& interpreter) noexcept : m_interpreter(&interpreter) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return name; }
  // Count: the number of items selected.
  bool get_property(std::string_view property, basic_value& out) override;
  // forAll(statement): the statement runs on every item selected when it is
  // called (an item deleted meanwhile is passed over); the first failure
  // ends the walk and is raised.
  bool call_method(std::string_view method, std::span<basic_value> args, basic_value& result) override;

private:
  Viz_interpreter* m_interpreter;
};

// Makes "UserSelection" known to the interpreter's Basic.
void register_user_selection(Viz_interpreter& interpreter);

}  // namespace kernel
