// The project document's initialisation and user-interface refresh, in process,
// over a frame that records what the document asks of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/document/document_frame.h"
#include "shell/document/zerivid_doc.h"

namespace {

class Recording_frame : public CFrameWnd, public iDocument_frame {
public:
  explicit Recording_frame(const CZeriVidDoc& doc) : m_doc(doc) {}

  std::vector<std::string> calls;
  // The application name the document held when the status bar was reset.
  std::string name_at_reset = "(not reset)";

  void OnDocumentDestroyed(const CZeriVidDoc*) override {}
  void SetStatusText(LPCSTR) override {}
  void ResetForDocumentClose(unsigned int) override {}
  [[nodiscard]] int GetPendingHidePanel() const override { return 0; }
  void SetPendingHidePanel(int) override {}
  void HidePanel(int) override {}
  void ReloadUserBars() override { calls.emplace_back("user bars"); }
  void SetIdleWakeTimer(bool, int) override {}
  CVQPropertyExplorer* ShowActiveExplorer() override { return nullptr; }
  bool ResetStatusIndicators() override {
    calls.emplace_back("status indicators");
    name_at_reset = std::string(m_doc.GetAppName());
    return true;
  }
  void RefreshFrame() override { calls.emplace_back("frame"); }
  void RefreshDesktopList() override { calls.emplace_back("desktop list"); }
  void ReloadPropertySheetPages(const CZeriVidDoc& doc) override {
    calls.emplace_back(&doc == &m_doc ? "sheet pages" : "sheet pages of another document");
  }

private:
  const CZeriVidDoc& m_doc;
};

// A view that records the explorer refreshes it is asked for.
class Recording_view : public CView, public iProject_state_view {
public:
  std::vector<bool> explorer_refreshes;  // the first-time flag of each

  void OnDraw(CDC*) override {}
  void StoreViewState() override {}
  void ReleaseStore() override {}
  void ReloadStore() override {}
  [[nodiscard]] View_state GetViewState() const override { return {}; }
  void SetViewState(const View_state&) override {}
  void RefreshExplorer(bool first_time) override { explorer_refreshes.push_back(first_time); }
};

class Document_interface : public ::testing::Test {
protected:
  Document_interface() {
    app.m_pMainWnd = &frame;
    doc.m_bAutoDelete = FALSE;  // the fixture owns it
  }
  ~Document_interface() override {
    for (Recording_view& view : views) doc.RemoveView(&view);
    app.m_pMainWnd = nullptr;
  }

  CWinApp app{"DocumentInterfaceTest"};
  Shell_services services;
  CZeriVidDoc doc{services};
  Recording_frame frame{doc};
  Recording_view views[2];
};

// The status bar is reset after the project's name is read; the refresh rebuilds
// the user bars and reloads the sheets' pages; the frame and the desktop list
// are refreshed last, once the work is committed.
TEST_F(Document_interface, InitialisationRefreshesTheFrameInOrder) {
  for (const BOOL reinitialise : {FALSE, TRUE}) {
    frame.calls.clear();
    doc.m_strAppName = "Stale name";
    EXPECT_TRUE(doc.InitializeOpenedDocument(reinitialise));
    EXPECT_EQ(frame.name_at_reset, "") << "the name of the opened project, not the one before";
    const std::vector<std::string> expected{"status indicators", "user bars", "sheet pages", "frame", "desktop list"};
    EXPECT_EQ(frame.calls, expected) << "reinitialise " << reinitialise;
    EXPECT_EQ(doc.IsFlagSet(0x4000000), true);
  }
}

// While the refresh is suppressed nothing changes, not even the icon; after it,
// the icon follows the project (none here) and the bars are rebuilt.
TEST_F(Document_interface, SuppressedRefreshChangesNothing) {
  HICON stale = ::LoadIconA(nullptr, MAKEINTRESOURCEA(32512));
  ASSERT_NE(stale, nullptr);
  doc.m_hAppIcon = stale;
  doc.SetUIRefreshSuppressed(true);
  doc.RefreshUserInterface(true);
  EXPECT_TRUE(frame.calls.empty());
  EXPECT_EQ(doc.GetAppIcon(), stale);

  doc.SetUIRefreshSuppressed(false);
  doc.RefreshUserInterface(true);
  EXPECT_EQ(frame.calls, (std::vector<std::string>{"user bars", "sheet pages"}));
  EXPECT_EQ(doc.GetAppIcon(), nullptr);
}

// Every view's explorer is refreshed with the first-time flag: true after an
// open, false when a new project is made into the document; a suppressed
// refresh asks no view.
TEST_F(Document_interface, RefreshReachesEveryViewsExplorer) {
  for (Recording_view& view : views) doc.AddView(&view);
  doc.SetUIRefreshSuppressed(true);
  doc.RefreshUserInterface(false);
  for (const Recording_view& view : views) EXPECT_TRUE(view.explorer_refreshes.empty());
  doc.SetUIRefreshSuppressed(false);
  for (const BOOL reinitialise : {FALSE, TRUE}) {
    for (Recording_view& view : views) view.explorer_refreshes.clear();
    EXPECT_TRUE(doc.InitializeOpenedDocument(reinitialise));
    for (const Recording_view& view : views)
      EXPECT_EQ(view.explorer_refreshes, std::vector<bool>{!reinitialise}) << "reinitialise " << reinitialise;
  }
}

// The refresh commits what an edit box still holds: the box hears that it lost
// the focus (which is when it writes its text); a suppressed refresh leaves it be.
WNDPROC g_edit_proc = nullptr;
int g_kill_focus_count = 0;
LRESULT CALLBACK counting_edit_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KILLFOCUS) ++g_kill_focus_count;
  return ::CallWindowProcA(g_edit_proc, window, message, wParam, lParam);
}

TEST_F(Document_interface, RefreshCommitsTheFocusedEditor) {
  HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 20, nullptr, nullptr,
                                ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  g_edit_proc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&counting_edit_proc)));
  ::SetForegroundWindow(edit);
  ::SetFocus(edit);
  if (::GetFocus() != edit) {
    ::DestroyWindow(edit);
    GTEST_SKIP() << "the edit box could not take the focus";
  }
  g_kill_focus_count = 0;
  doc.SetUIRefreshSuppressed(true);
  doc.RefreshUserInterface(false);
  EXPECT_EQ(g_kill_focus_count, 0);
  doc.SetUIRefreshSuppressed(false);
  doc.RefreshUserInterface(false);
  EXPECT_EQ(g_kill_focus_count, 1);
  ::DestroyWindow(edit);
}

}  // namespace

namespace {

// The application stays for as long as a document lives: each holds one OLE lock.
TEST_F(Document_interface, EachLivingDocumentHoldsTheApplication) {
  const LONG with_fixture = AfxOleLockCount();
  EXPECT_GE(with_fixture, 1);
  {
    CZeriVidDoc second{services};
    second.m_bAutoDelete = FALSE;
    EXPECT_EQ(AfxOleLockCount(), with_fixture + 1);
    EXPECT_FALSE(AfxOleCanExitApp());
  }
  EXPECT_EQ(AfxOleLockCount(), with_fixture);
}

}  // namespace
