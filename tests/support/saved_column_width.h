// The width a saved project keeps for a column of the Gantt table, read from
// the file as the next run of the program reads it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/store/store_archive.h"
#include "support/kavra_process.h"

namespace kavra_test {

// -1 when the project keeps none, -2 when it does not open.
inline std::int32_t saved_gantt_column_width(const std::string& project, const std::string& column = "Name") {
  kernel::Store_archive archive;
  if (archive.open(project, windows_path(build_folder() + "/bin"), 0) != kernel::open_loaded) return -2;
  kernel::Presentation_library library;
  library.load_from_store(archive.store());
  const kernel::Presentation_header* gantt =
      library.get_presentation(kernel::Presentation_signature_string("Activities Gantt"));
  const auto* widths =
      gantt ? gantt->find_as<kernel::Column_width_component>(kernel::component_kind::column_width) : nullptr;
  if (widths)
    for (const auto& [name, width] : widths->columns)
      if (name == column) return width;
  return -1;
}

}  // namespace kavra_test
