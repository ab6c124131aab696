// The program's histogram tool: the platform's pattern fills, answering kind
// 3. One instance lives for the whole process; start-up activates it with the
// other plug-ins, and from then on the painters' patterns come from it.
#pragma once

#include "platform/vudure/histogram_tool.h"

class Histogram_tool_ext : public Histogram_tool {
public:
  [[nodiscard]] std::int32_t kind() const override { return 3; }
  // Without a contract there is nothing to set up.
  std::int32_t run_setup(Presentation_contract* contract) override { return 0; }
};

[[nodiscard]] Histogram_tool_ext& histogram_tool_ext();
// The plug-in's activation: registers the tool with the graphics manager.
void install_histogram_tool();
