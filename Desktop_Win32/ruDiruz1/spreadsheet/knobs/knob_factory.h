// The knob factory of data-set presentations, by extension class:
// "KavraGantt" the Gantt knob, "SpeedProfile" the speed-profile knob, "Gantt"
// and "Sample" the knobs that draw inside rows, anything else the plain
// data-set knob.
#pragma once

#include <memory>
#include <string>

#include "spreadsheet/presentation/knob_interface.h"

[[nodiscard]] std::unique_ptr<Spreadsheet_manipulator_knob> create_data_set_knob(const std::string& extension_class,
                                                                                 Presentation_contract& contract);

// Installs the factory for the presentation model, with the draw objects and
// tools of the Gantt column and the grouping script types (once).
void install_data_set_knobs();
