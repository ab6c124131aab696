#include "charts/histogram/histogram_tool_ext.h"

#include "platform/vudure/graphics_manager.h"

Histogram_tool_ext& histogram_tool_ext() {
  // the graphics manager is made first, so it outlives the tool registered with it
  (void)Graph_resources::get_instance();
  static Histogram_tool_ext tool;
  return tool;
}

void install_histogram_tool() { histogram_tool_ext().activate(); }
