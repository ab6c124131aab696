// The standard graphics tools a document gives the shared graphics manager:
// the set in its numbers and values, the pointer made current, and a second
// document that adds nothing again.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "dialogs/standard_graphics_tools.h"
#include "platform/vudure/graphics_manager.h"

namespace {

TEST(StandardGraphicsTools, TheSetAndItsValues) {
  CGraphicsManager manager;
  manager.AddTool(new CMoverTool(70000));
  manager.SelectTool(70000);
  create_standard_graphics_tools(manager);
  EXPECT_EQ(manager.selected_tool_id(), standard_tool::pointer) << "the pointer, whatever was current";
  EXPECT_EQ(manager.tool_count(), 35u + 1u);

  struct Case {
    std::int32_t id;
    const std::type_info& type;
    std::int64_t value;  // control kind, link key, arranging mode; -1 none
    int extra;           // cursor, link line mode, selecting-update flag; -1 none
  } const cases[] = {
      {60000, typeid(CPointerTool), -1, 0},
      {standard_tool::mover, typeid(CMoverTool), -1, -1},
      {60002, typeid(CSizerTool), -1, -1},
      {60003, typeid(CMultiSelSizerTool), -1, -1},
      {60008, typeid(CMultiSelSizerTool), -1, -1},
      {60009, typeid(CMultiSelSizerTool), -1, -1},
      {61280, typeid(CDlgCtrlTool), 0, 246},
      {61282, typeid(CDlgCtrlTool), 1, 247},
      {61286, typeid(CDlgCtrlTool), 2, 250},
      {61284, typeid(CDlgCtrlTool), 3, 245},
      {61285, typeid(CDlgCtrlTool), 5, 249},
      {61283, typeid(CDlgCtrlTool), 6, 248},
      {61281, typeid(CDlgCtrlTool), 7, 251},
      {61289, typeid(CDlgCtrlTool), 10, 252},
      {61292, typeid(CDlgCtrlTool), 12, 249},
      {61293, typeid(CDlgCtrlTool), 17, 249},
      {61297, typeid(CDlgCtrlTool), 15, 298},
      {61298, typeid(CDlgCtrlTool), 4, 249},
      {61299, typeid(CDlgCtrlTool), 43, 249},
      {61300, typeid(CDlgCtrlTool), 42, 125},
      {61294, typeid(CDlgCtrlTool), 20, 290},
      {61295, typeid(CDlgCtrlTool), 21, 289},
      {61296, typeid(CPointerTool), -1, 3},
      {60237, typeid(CLinkTool), 0x09C60001, 0},
      {60238, typeid(CLinkTool), 0x09C60002, 1},
      {60239, typeid(CLinkTool), 0x09C60003, 1},
      {61290, typeid(CPageWizardTool), -1, -1},
      {60020, typeid(CFigureArranger), 1, -1},
      {60021, typeid(CFigureArranger), 3, -1},
      {60023, typeid(CFigureArranger), 32, -1},
      {60024, typeid(CFigureArranger), 256, -1},
      {60025, typeid(CFigureArranger), 512, -1},
      {60027, typeid(CFigureArranger), 2, -1},
      {60028, typeid(CFigureArranger), 4, -1},
      {60007, typeid(CMultiSelLargerTool), -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id));
    CTool* tool = manager.GetTool(c.id);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(typeid(*tool), c.type);
    EXPECT_EQ(tool->GetToolId(), c.id);
    if (auto* control = dynamic_cast<CDlgCtrlTool*>(tool)) {
      EXPECT_EQ(control->control_kind(), c.value);
      EXPECT_EQ(control->SetToolCursor(0, 0), c.extra);
    } else if (auto* link = dynamic_cast<CLinkTool*>(tool)) {
      EXPECT_EQ(link->GetLinkTemplateKey(), static_cast<std::uint32_t>(c.value));
      EXPECT_EQ(link->GetDrawLinkLineMode(), c.extra);
    } else if (auto* arranger = dynamic_cast<CFigureArranger*>(tool)) {
      EXPECT_EQ(arranger->mode(), static_cast<std::uint32_t>(c.value));
    } else if (c.extra >= 0) {
      EXPECT_EQ(tool->GetSelectingUpdateFlag(), c.extra);
    }
  }
}

// A second document asks again: the tools stay the ones given first (a tool
// in use is not replaced under its view) and the pointer is made current.
TEST(StandardGraphicsTools, GivenOncePerManager) {
  CGraphicsManager manager;
  create_standard_graphics_tools(manager);
  CTool* sizer = manager.GetTool(60002);
  CTool* wizard = manager.GetTool(page_wizard_tool_id);
  manager.SelectTool(60237);
  EXPECT_EQ(create_standard_graphics_tools(manager), 60237);
  EXPECT_EQ(manager.GetTool(60002), sizer);
  EXPECT_EQ(manager.GetTool(page_wizard_tool_id), wizard);
  EXPECT_EQ(manager.tool_count(), 35u);
  EXPECT_EQ(manager.selected_tool_id(), standard_tool::pointer);
}

}  // namespace
