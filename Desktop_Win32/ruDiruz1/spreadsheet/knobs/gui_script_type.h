// The Basic type "GUI": the one object (Basic's "gui") through which
// repository code reaches the desktop's windows. What is built of it keeps
// and restores the selection of a Gantt drawing area around a refresh.
#pragma once

#include <span>
#include <string_view>

#include "platform/kernel/basic/basic_object.h"

namespace kernel {
class qItem;
}
class CDrawArea;
class Viz_interpreter;

class Gui_script_object final : public Basic_object {
public:
  static constexpr std::string_view type_name = "GUI";
  static constexpr std::string_view variable = "gui";
  [[nodiscard]] std::string_view basic_type_name() const override { return type_name; }
  // StoreSelection (dac), RestoreSelection (dac) and
  // RequestRestoreSelectionAfterRefresh (dac): nothing when no drawing area
  // shows the item or no Gantt selector is registered.
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;
};

// The drawing area that shows the item: the areas in the order they were
// made, empty entries and areas without owner passed over; an owner that is
// no item communicator ends the search. Null when none.
[[nodiscard]] CDrawArea* draw_area_showing(const kernel::qItem* item);

// Makes "GUI" known to the interpreter and puts its object into the variable
// "gui" when the repository declared it and left it empty.
void register_gui_script_type(Viz_interpreter& basic);
