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

class iStore_document;

// The page designer's wizard: a click asks for a type and places a label and
// an editor for each of its properties marked for pages (page_wizard.h).
class CPageWizardTool : public CTool {
public:
  static constexpr std::uint32_t wizard_options = 253;
  CPageWizardTool() : CTool(page_wizard_tool_id) { SetToolFlags(wizard_options); }
  void OnSelect() override {}
  // Always 1; the point is not used.
  int OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) override;
  // The document of the last click; null before the first.
  [[nodiscard]] iStore_document* document() const noexcept { return m_document; }

private:
  iStore_document* m_document = nullptr;
};

// Adds the set unless the manager holds it, then selects the pointer 60000;
// answers the tool that was current before.
int create_standard_graphics_tools(CGraphicsManager& manager);
