// The platform frame and application over the framework stand-in.
#include <gtest/gtest.h>

#include "platform/vqprp/win/vq_app.h"

namespace {

// Counts the calls that reach RecalcLayout, whether or not the base class then lays anything out.
class CCountingFrame : public CVQMDIFrame {
public:
  void RecalcLayout(BOOL bNotify = TRUE) override {
    ++m_nLayouts;
    CVQMDIFrame::RecalcLayout(bNotify);
  }
  int m_nLayouts = 0;
};

TEST(VQFrameTest, ModalCounterDockIdsAndLayoutLock) {
  CVQApp app("VQTest");
  EXPECT_EQ(CVQApp::GetVQApp(), &app);
  // The test never deletes the frame: MFC frame windows delete themselves once destroyed, so it
  // must not be touched after DestroyWindow.
  auto* frame = new CCountingFrame;
  ASSERT_TRUE(frame->Create(nullptr, "vq", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  EXPECT_EQ(frame->IncModalCounter(), 1);
  EXPECT_EQ(frame->DecModalCounter(), 0);
  EXPECT_EQ(frame->DecModalCounter(), 0);  // never below zero
  const struct {
    DWORD style;
    int id;
  } ids[] = {{CBRS_ALIGN_LEFT, 59420},
             {CBRS_ALIGN_TOP, 59419},
             {CBRS_ALIGN_RIGHT, 59421},
             {CBRS_ALIGN_BOTTOM, 59422},
             {0, -1}};
  for (auto& c : ids) EXPECT_EQ(frame->GetDockBarID(c.style), c.id);
  frame->EnableDocking(CBRS_ALIGN_ANY);
  EXPECT_NE(frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT), nullptr);
  // Creating the frame and enabling docking may already have asked for layouts, so the count
  // restarts here.
  frame->m_nLayouts = 0;
  frame->LockRecalcBarsLayout(true);
  frame->RecalcLayout();
  frame->RecalcLayout();
  frame->LockRecalcBarsLayout(false);  // one layout for everything asked while locked
  // The two calls made under the lock still enter the override and count; the unlock adds the
  // third.
  EXPECT_EQ(frame->m_nLayouts, 3);
  EXPECT_EQ(frame->GetPanel(CBRS_ALIGN_LEFT, 1), nullptr);
  frame->DestroyWindow();
  // Empties the thread's message queue, so nothing posted here reaches a later test.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
}

}  // namespace
