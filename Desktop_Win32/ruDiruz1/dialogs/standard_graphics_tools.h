// The program's standard graphics tools: the pointer, mover and sizers, a tool
// per kind of dialog control for the designers, three link tools, the page
// wizard, seven arrangers and the multi-selection enlarger. A manager is given
// the set once; asking again only makes the pointer current, so tools in use
// are never replaced.
#pragma once

#include <cstdint>

#include "platform/vudure/tools.h"

class CGraphicsManager;

inline constexpr std::int32_t page_wizard_tool_id = 61290;

// The page designer's wizard: it places a page of controls in one step.
class CPageWizardTool : public CTool {
public:
  CPageWizardTool() : CTool(page_wizard_tool_id) {}
};

// Adds the set unless the manager holds it, then selects the pointer 60000;
// answers the tool that was current before.
int create_standard_graphics_tools(CGraphicsManager& manager);
