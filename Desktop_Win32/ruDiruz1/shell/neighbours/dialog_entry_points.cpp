#include "shell/neighbours/dialog_entry_points.h"

#include "shell/loop/trace_log.h"

int flush_edited_data(int code) {
  TraceLine("flush edited data: " + std::to_string(code));
  return code;
}

void refresh_entity_property_sheets(const void*) { TraceLine("refresh entity property sheets"); }

void clear_toolbar_visibility_flags() {}
