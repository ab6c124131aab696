#pragma once
// The window-free part of building a stored dialog: which definitions make
// controls, where each goes (scaled from 96 dpi, placed against the parent's
// size), and the presentation variables a control's code set.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/control_definition.h"
#include "platform/vqprp/dpi_scale.h"

class Viz_interpreter;

namespace kernel {
struct CControlDef;
struct CDialogDef;
struct Edge_placement;
class CUIStorage;
}  // namespace kernel


// The screen's pixels per inch the walk scales to (96 until set).
struct Screen_dpi {
  int x = 96, y = 96;
};

// One edge of a placed control: percent of the parent's size plus an offset
// in screen pixels.
struct Placed_edge {
  int percent = 0;
  int offset = 0;
  long anchor = 0;  // the control (a bar) whose moves the edge follows; 0 none
};

// How a control follows its parent's size; fixed when it does not.
struct Control_layout {
  long id = 0;
  bool fixed = true;
  Placed_edge left, top, right, bottom;
  // The rectangle in a client area of cx by cy pixels.
  void place(int cx, int cy, int& l, int& t, int& r, int& b) const noexcept;
};

// A definition makes a control: not kind -1, a splitter only with its flag.
[[nodiscard]] bool yields_control(const kernel::CControlDef& definition) noexcept;
// The definition as the kinds read it, its rectangle scaled.
[[nodiscard]] Control_definition placed_definition(const kernel::CControlDef& definition, Screen_dpi dpi);
// Its layout record: the stored edges scaled; splitter bars span their side.
[[nodiscard]] Control_layout layout_of(const kernel::CControlDef& definition, Screen_dpi dpi);

// The controls of a dialog definition and its extra controls, in the order
// built, with the layout of those that make a control.
struct Dialog_plan {
  std::vector<Control_definition> controls;  // those that yield a control
  std::vector<Control_layout> layout;
  std::size_t skipped = 0;  // kind -1 and splitters without their flag
};
[[nodiscard]] Dialog_plan plan_dialog(const kernel::CDialogDef& definition, const kernel::CUIStorage* storage,
                                      Screen_dpi dpi);

// Presentation variables: "" or 0 when unset or null; text gives its
// leading number, numbers their integral part.
[[nodiscard]] std::string presentation_text(Viz_interpreter& interpreter, std::string_view name);
[[nodiscard]] std::int32_t presentation_int(Viz_interpreter& interpreter, std::string_view name);
// "_ppReset" (when asked) and then the code; a Basic error is answered, not
// thrown ("" when none).
std::string run_presentation_code(Viz_interpreter& interpreter, std::string_view code, bool reset);
