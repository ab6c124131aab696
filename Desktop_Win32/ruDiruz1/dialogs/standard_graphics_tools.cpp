#include "dialogs/standard_graphics_tools.h"

#include "platform/vudure/graphics_manager.h"

namespace {

struct Control_tool {
  std::int32_t id;
  std::int32_t kind;
  int cursor;
};
// The designers' control tools: number, control kind, cursor resource.
constexpr Control_tool control_tools[] = {
    {61280, 0, 246},  {61282, 1, 247},  {61286, 2, 250},  {61284, 3, 245},  {61285, 5, 249},  {61283, 6, 248},
    {61281, 7, 251},  {61289, 10, 252}, {61292, 12, 249}, {61293, 17, 249}, {61297, 15, 298}, {61298, 4, 249},
    {61299, 43, 249}, {61300, 42, 125}, {61294, 20, 290}, {61295, 21, 289},
};
struct Arranger {
  std::int32_t id;
  std::uint32_t mode;
};
constexpr Arranger arrangers[] = {{60020, 1}, {60021, 3}, {60023, 32}, {60024, 256},
                                  {60025, 512}, {60027, 2}, {60028, 4}};

}  // namespace

int create_standard_graphics_tools(CGraphicsManager& manager) {
  if (!manager.GetTool(page_wizard_tool_id)) {
    manager.AddTool(new CPointerTool(standard_tool::pointer));
    manager.AddTool(new CMoverTool());
    manager.AddTool(new CSizerTool(standard_tool::sizer));
    for (std::int32_t id : {standard_tool::multi_sizer, 60008, 60009}) manager.AddTool(new CMultiSelSizerTool(id));
    for (const Control_tool& t : control_tools) manager.AddTool(new CDlgCtrlTool(t.id, t.kind, t.cursor));
    auto* selecting = new CPointerTool(61296);
    selecting->SetSelectingUpdateFlag(3);
    manager.AddTool(selecting);
    const struct {
      std::int32_t id;
      std::uint32_t key;
      int mode;
    } links[] = {{60237, 0x09C60001u, 0}, {60238, 0x09C60002u, 1}, {60239, 0x09C60003u, 1}};
    for (const auto& l : links) {
      auto* link = new CLinkTool(l.id, l.key);
      link->SetDrawLinkLineMode(l.mode);
      manager.AddTool(link);
    }
    manager.AddTool(new CPageWizardTool());
    for (const Arranger& a : arrangers) manager.AddTool(new CFigureArranger(a.id, a.mode));
    manager.AddTool(new CMultiSelLargerTool(standard_tool::multi_larger));
  }
  return manager.SelectTool(standard_tool::pointer);
}
