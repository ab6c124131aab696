/*
 * Picks a knob for a data-set presentation by comparing its extension class with fixed names, and
 * registers that choice with the framework. The match is exact and case-sensitive, so "gantt" gets
 * the plain knob.
 */
#include "spreadsheet/knobs/knob_factory.h"

#include <mutex>

#include "spreadsheet/knobs/data_set_knobs.h"
#include "spreadsheet/knobs/gantt_grouping_types.h"
#include "spreadsheet/knobs/gantt_presentation_content.h"
#include "spreadsheet/knobs/gantt_selector.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"

std::unique_ptr<Spreadsheet_manipulator_knob> create_data_set_knob(const std::string& extension_class,
                                                                   Presentation_contract& contract) {
  if (extension_class == "KavraGantt")
    return std::make_unique<Data_spreadsheet_kavra_gantt_knob>(&contract, vq_string(contract.presentation_name),
                                                               vq_string());
  if (extension_class == "SpeedProfile") return std::make_unique<Data_spreadsheet_kavra_speed_profile_knob>();
  if (extension_class == "Gantt")
    return std::make_unique<Data_spreadsheet_gantt_knob>(contract.graphics_containers, &contract);
  if (extension_class == "Sample")
    return std::make_unique<Data_spreadsheet_graphic_knob>(contract.graphics_containers, &contract);
  return std::make_unique<Data_spreadsheet_manipulator_knob>();
}

void install_data_set_knobs() {
  static std::once_flag once;
  // Later calls return without registering again. If a step throws, the flag stays unset and the
  // next call runs all four steps from the top.
  std::call_once(once, [] {
    register_framework_draw_objects();
    register_gantt_column_graphics();
    activate_gantt_grouping_types();
    // Installed last, so the registrations above have returned before the factory is handed over.
    install_knob_factory(&create_data_set_knob);
  });
}
