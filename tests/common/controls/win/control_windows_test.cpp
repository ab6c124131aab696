// The control base's windows under Wine: the main frame's status bar, whose
// message moves to the second pane in panel mode when it paints, and the base
// view, which the document's data-binding face follows.
#include "common/controls/win/vq_status_bar.h"
#include "common/controls/win/vq_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "common/controls/colour_manager.h"
#include "platform/vqprp/win/vq_app.h"
#include "platform/vudure/ui_settings.h"

namespace {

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
    if (frame && frame->m_hWnd) frame->DestroyWindow();
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }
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

// A document's data-binding face: part of its document, no reference ends it.
// It keeps the commands it was run with.
struct Document_face : CFitServer {
  void last_reference_removed() override {}
  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t, CFitStamp*) override {
    runs.emplace_back(command, channel);
    return true;
  }
  std::vector<std::pair<std::uint32_t, std::int32_t>> runs;
};

// A view over a document face of its own.
class Test_view : public CVQView {
public:
  Document_face document_face;

protected:
  CFitClient* DocumentClient() const override { return const_cast<Document_face*>(&document_face); }
};

class ViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    AfxEnsureWndClasses();
    container = new CFrameWnd;
    ASSERT_TRUE(container->Create(nullptr, "views", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    container->ShowWindow(SW_SHOWNOACTIVATE);
    a = new Test_view;  // a view deletes itself with its window
    b = new Test_view;
    for (Test_view* v : {a, b}) {
      auto frame = std::make_unique<CWnd>();
      ASSERT_TRUE(frame->Create(nullptr, "frame", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), container, 0));
      ASSERT_TRUE(v->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), frame.get(), 1));
      frames.push_back(std::move(frame));
    }
  }
  void TearDown() override {
    set_application_data_server(nullptr);
    // The container's windows go with it, the views deleting themselves.
    if (container && container->m_hWnd) container->DestroyWindow();
  }
  CVQApp app{"ViewTest"};
  CFrameWnd* container = nullptr;
  std::vector<std::unique_ptr<CWnd>> frames;
  Test_view* a = nullptr;
  Test_view* b = nullptr;
};

// The document takes its view as its kind-2 data server at the initial update;
// the active view's document is linked to the application (kind 1) beside it.
TEST_F(ViewTest, TheDocumentFaceFollowsTheActiveView) {
  CFitServer& application = app.GetApplicationServer();
  set_application_data_server(&application);
  a->OnInitialUpdate();
  b->OnInitialUpdate();
  EXPECT_EQ(a->document_face.GetServerOfKind(2), a);
  EXPECT_EQ(a->document_face.GetServer(0), nullptr);
  a->OnActivateView(TRUE, a, nullptr);
  EXPECT_EQ(a->document_face.GetServer(0), &application);
  EXPECT_EQ(a->document_face.GetServerOfKind(2), a);
  EXPECT_EQ(a->document_face.GetServer(1), a);
  EXPECT_EQ(CVQView::LastActiveWindow(), a->m_hWnd);
  // A leaves; when B comes, A's document lets go of the application before B's is
  // linked; A's document keeps its view.
  a->OnActivateView(FALSE, b, a);
  EXPECT_EQ(CVQView::DeactivatedView(), a);
  b->OnActivateView(TRUE, b, a);
  EXPECT_EQ(a->document_face.GetServer(0), nullptr);
  EXPECT_EQ(a->document_face.GetServerOfKind(2), a);
  EXPECT_EQ(b->document_face.GetServer(0), &application);
  EXPECT_EQ(b->document_face.GetServerOfKind(2), b);
  EXPECT_EQ(CVQView::DeactivatedView(), nullptr);
  EXPECT_EQ(CVQView::LastActiveWindow(), b->m_hWnd);
  // A hidden view that becomes active is not remembered as the last active window.
  a->ShowWindow(SW_HIDE);
  a->OnActivateView(TRUE, a, b);
  EXPECT_EQ(CVQView::LastActiveWindow(), b->m_hWnd);
}

// The application's data server is the document of the view made active; the
// document hears 0xB000 with 0 when it became the server and with 1 when it
// already was; the frame of the view active before gives up its user interface.
TEST_F(ViewTest, TheApplicationServesTheActiveViewsDocument) {
  CFitServer& application = app.GetApplicationServer();
  set_application_data_server(&application);
  using Runs = std::vector<std::pair<std::uint32_t, std::int32_t>>;
  CUIServer& ui = *app.GetUIServer();
  a->OnInitialUpdate();
  b->OnInitialUpdate();

  a->OnActivateView(TRUE, a, nullptr);
  EXPECT_EQ(application.GetServerOfKind(1), &a->document_face);
  EXPECT_EQ(application.GetServer(1), &a->document_face);  // its only data server
  EXPECT_EQ(application.GetServer(2), nullptr);
  EXPECT_EQ(application.GetServer(0), nullptr);  // the document is no main link
  EXPECT_EQ(a->document_face.GetServer(0), &application);
  EXPECT_EQ(a->document_face.runs, (Runs{{0xB000, 0}}));
  EXPECT_EQ(app.GetActiveVQView(), a);

  ui.m_pLastRejected = nullptr;
  a->OnActivateView(TRUE, a, a);
  EXPECT_EQ(a->document_face.runs, (Runs{{0xB000, 0}, {0xB000, 1}}));
  // The view whose window is the last active one releases no frame.
  EXPECT_EQ(ui.m_pLastRejected, nullptr);

  a->OnActivateView(FALSE, b, a);
  b->OnActivateView(TRUE, b, a);
  EXPECT_EQ(application.GetServerOfKind(1), &b->document_face);
  EXPECT_EQ(application.GetServer(2), nullptr);  // the one before was replaced
  EXPECT_EQ(a->document_face.GetServer(0), nullptr);
  EXPECT_EQ(b->document_face.runs, (Runs{{0xB000, 0}}));
  EXPECT_EQ(app.GetActiveVQView(), b);
  EXPECT_EQ(ui.m_pLastRejected, a->GetParentFrame());

  // Without an application server the views still link their documents.
  set_application_data_server(nullptr);
  a->OnActivateView(TRUE, a, b);
  EXPECT_EQ(a->document_face.GetServerOfKind(2), a);
  EXPECT_EQ(a->document_face.runs.size(), 2u);
}

TEST_F(ViewTest, ADestroyedViewIsForgotten) {
  auto* gone = new Test_view;
  ASSERT_TRUE(gone->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), frames[0].get(), 2));
  gone->OnActivateView(FALSE, a, gone);
  EXPECT_EQ(CVQView::DeactivatedView(), gone);
  gone->DestroyWindow();  // a view deletes itself with its window
  EXPECT_EQ(CVQView::DeactivatedView(), nullptr);
}

TEST_F(ViewTest, GetAnswersTheDocumentAndNameAndFrameOrder) {
  for (std::uint32_t code : {CVQView::get_document, CVQView::get_document_also}) {
    variant out;
    EXPECT_TRUE(a->Get(code, out)) << code;
    EXPECT_EQ(out.GetItem(), &a->document_face) << code;
  }
  a->SetViewName("Activities");
  EXPECT_EQ(a->GetViewName(), "Activities");
  // The frame made last lies on top of its siblings.
  EXPECT_TRUE(b->IsFrameOnTop() != a->IsFrameOnTop());
  ::SetWindowPos(frames[0]->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(a->IsFrameOnTop());
  EXPECT_FALSE(b->IsFrameOnTop());
}

TEST_F(ViewTest, DrawsInHundredthsOfAnInch) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  a->OnPrepareDC(&dc, nullptr);
  EXPECT_EQ(::GetMapMode(dc), MM_ANISOTROPIC);
  SIZE window{}, viewport{};
  ::GetWindowExtEx(dc, &window);
  ::GetViewportExtEx(dc, &viewport);
  EXPECT_EQ(window.cx, 100);
  EXPECT_EQ(window.cy, 100);
  EXPECT_EQ(viewport.cx, ::GetDeviceCaps(dc, LOGPIXELSX));
  EXPECT_EQ(viewport.cy, ::GetDeviceCaps(dc, LOGPIXELSY));
}

}  // namespace
