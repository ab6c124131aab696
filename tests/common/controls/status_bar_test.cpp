// The main frame's status bar under Wine: in panel mode its message moves to the
// second pane when it paints; otherwise the panes keep their texts.
#include "common/controls/vq_status_bar.h"

#include <gtest/gtest.h>

#include "platform/vudure/ui_settings.h"

namespace {

// Runs a real status bar inside a visible frame and checks what painting does to its panes. Each
// table row sets the UI mode, the message and the second pane's text, forces a paint, then reads
// the panes back from the bar object and the control. The UI mode outlives a test, so it is saved
// at the start and put back at the end.
class StatusBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    AfxEnsureWndClasses();
    m_mode = GetUIMode();
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "status", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    ASSERT_TRUE(bar.Create(frame));
    const UINT ids[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(bar.SetIndicators(ids, 3));
    bar.SetPaneInfo(1, ID_SEPARATOR, 0, 120);
    frame->ShowWindow(SW_SHOWNOACTIVATE);
    frame->RecalcLayout();
  }
  void TearDown() override {
    SetUIMode(m_mode);
    // CFrameWnd deletes itself when its window is destroyed, so a delete here would free it twice.
    if (frame && frame->m_hWnd) frame->DestroyWindow();
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }
  // RDW_UPDATENOW paints before the call returns, so the panes can be read straight after.
  void paint() { ::RedrawWindow(bar.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

  CWinApp app{"StatusBarTest"};
  CFrameWnd* frame = nullptr;
  CVQStatusBar bar;
  unsigned m_mode = 0;
};

TEST_F(StatusBarTest, PanelModeShowsTheMessageInTheSecondPane) {
  struct Case {
    const char* what;
    unsigned mode;
    const char* message;
    const char* pane0;
    const char* pane1;
  };
  const Case cases[] = {
      {"classic", 0, "busy", "busy", "kept"},
      {"panels", ui_mode::panels, "busy", "", "busy"},
      {"panels, flat", ui_mode::panels | ui_mode::flat, "busy", "", "busy"},
      {"panels, no message", ui_mode::panels | ui_mode::flat, "", "", "kept"},
  };
  for (const Case& c : cases) {
    SetUIMode(c.mode);
    // Set again for each row because a paint in panel mode can leave "busy" here, and the last row
    // expects "kept".
    bar.SetPaneText(1, "kept");
    frame->SetMessageText(c.message);
    paint();
    EXPECT_STREQ(bar.GetPaneText(0), c.pane0) << c.what;
    EXPECT_STREQ(bar.GetPaneText(1), c.pane1) << c.what;
    // What the control shows follows the panes.
    char shown[64] = {};
    ::SendMessageA(bar.m_hWnd, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ(shown, c.pane1) << c.what;
  }
}

}  // namespace
