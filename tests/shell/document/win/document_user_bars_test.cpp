// The document's user bars as it makes them in a main frame.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dialogs/win/dialog_entry_points.h"
#include "dialogs/win/entity_property_sheet.h"
#include "shell/document/win/zerivid_doc.h"

namespace {

// The visibility a script asked for before a user bar was made wins over the
// bar's record when the document makes the bar; a bar nobody asked about
// follows its record.
TEST(Document_user_bars, AVisibilityAskedForBeforeTheBarIsMadeWins) {
  CWinApp app{"DocumentUserBarsTest"};
  Shell_services services;
  CZeriVidDoc doc{services};
  doc.m_bAutoDelete = FALSE;
  CVQMDIFrame frame;
  ASSERT_TRUE(frame.Create(nullptr, "bars", WS_OVERLAPPEDWINDOW));
  frame.EnableDocking(CBRS_ALIGN_ANY);
  app.m_pMainWnd = &frame;
  doc.RestoreToolbarBars(frame);  // the store's own bars (none) first
  const auto record = [](std::int32_t key) {
    Toolbar_record r;
    r.title = "Bar " + std::to_string(key);
    r.key = key;
    r.visible = 1;
    return r;
  };
  doc.GetToolbarTable() = {record(71), record(72)};
  set_toolbar_visibility_flag(71, false);
  doc.RestoreToolbarBars(frame);
  std::map<std::int32_t, bool> shown;
  for (POSITION pos = frame.m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(frame.m_listControlBars.GetNext(pos));
    if (auto* sheet = bar && bar->m_hWnd ? DYNAMIC_DOWNCAST(CEntityPropertySheet, bar) : nullptr)
      shown[sheet->GetServerType()] = (sheet->GetStyle() & WS_VISIBLE) != 0;
  }
  clear_toolbar_visibility_flags();
  EXPECT_EQ(shown, (std::map<std::int32_t, bool>{{71, false}, {72, true}}));
  app.m_pMainWnd = nullptr;
  frame.DestroyWindow();
}

}  // namespace
