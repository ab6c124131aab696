// The Basic type "GUI": the one object (Basic's "gui") through which
// repository code reaches the desktop's windows: the presentations the
// thread's windows show, handed out as "Presentation" objects, and the
// selection of a Gantt drawing area kept and restored around a refresh.
//
// The Basic object "GUI" (`Gui_script_object`, known to every interpreter a table is given and put
// into a declared empty "gui"): "GetActivePresentation", "FindActivePresentation" and
// "DescribeActivePresentations" ask the thread's focused and active windows
// (`thread_assistance_targets`) for the presentation they show (`get_presentation_contract`) and
// hand it out as a "Presentation"; "GetTreeDefinition" and "SetTreeDefinition" read and set a named
// presentation's tree definition for a source (over the library and store of the thread's first
// window that shows a presentation; the focused window is told); "CopyCollectorCodeFromPattern"
// puts a pattern's collection instructions for the active source into the active presentation
// (locked: the window's presenter takes a collector made from them at once,
// `take_collector_from_current_code`; else its windows refresh); "GetMainPageWidth" and
// "GetMainPageHeight" measure the active explorer page through the measure the shell installs
// (`set_main_page_measure`, `measure_active_explorer_page`), and "ResetSplitGridScrollbars" lays
// out the panes of its time-location grid again (`set_split_grid_reset`); "StoreSelection", "RestoreSelection"
// and "RequestRestoreSelectionAfterRefresh" (dac) find the drawing area showing the item
// (`draw_area_showing` over the platform's list of draw areas and their owners) and have the Gantt
// selector keep or restore its selection, or mark it to be restored after the next refresh
// (notification 3006).
#pragma once

#include <cstdint>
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
  explicit Gui_script_object(Viz_interpreter* basic = nullptr) noexcept : m_basic(basic) {}
  static constexpr std::string_view variable = "gui";
  [[nodiscard]] std::string_view basic_type_name() const override { return type_name; }
  // tt: the time in ms the focused window takes for a complete index walk,
  // or why there is none. GetActivePresentation: the presentation of the
  // focused window. FindActivePresentation (signature): the presentation
  // with that id (a long) or name (a text) over every active window that
  // shows it; Nothing for other values or no match.
  // DescribeActivePresentations: a line "n. signature" per active window
  // that shows a presentation, numbered over all active windows.
  // CopyCollectorCodeFromPattern (active signature, pattern name, level,
  // lock refreshing = False). GetMainPageWidth and GetMainPageHeight: the
  // explorer's active page, 0 without one.
  // SwitchOffSupertrees and SwitchOnSupertrees raise and lower the kernel's
  // tree-data collector switch (`set_tree_data_collector_flag`).
  // SetupColorPalette: empties the desktop's custom colours and has the
  // "kavraTools" object's third method fill them (it is handed the set).
  // A wrong number of arguments raises a Basic error.
  // StoreSelection (dac), RestoreSelection (dac) and
  // RequestRestoreSelectionAfterRefresh (dac): nothing when no drawing area
  // shows the item or no Gantt selector is registered.
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;

private:
  Viz_interpreter* m_basic;  // the interpreter that registered the type
};

// Measures the active page of the property explorer of the current view:
// its client-area width and its window height (borders included); false
// when there is no view or no active page. The shell installs it.
using Main_page_measure = bool (*)(std::int32_t& width, std::int32_t& height);
void set_main_page_measure(Main_page_measure measure) noexcept;
// "ResetSplitGridScrollbars": the first time-location grid on that active
// page brings every pane back to its grid's top-left. The shell installs it.
using Active_page_action = void (*)();
void set_split_grid_reset(Active_page_action reset) noexcept;

// The drawing area that shows the item: the areas in the order they were
// made, empty entries and areas without owner passed over; an owner that is
// no item communicator ends the search. Null when none.
[[nodiscard]] CDrawArea* draw_area_showing(const kernel::qItem* item);

// Makes "GUI" known to the interpreter and puts its object into the variable
// "gui" when the repository declared it and left it empty.
void register_gui_script_type(Viz_interpreter& basic);
