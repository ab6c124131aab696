// Windows through the thunk: message maps, command routing, update UI and lifetimes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "afx_test_res.h"
#include "platform/afx/afx_guard.h"
#include "platform/afx/afxwin.h"

#include <commctrl.h>

namespace {

// Command handlers append their name here, so the order of entries is the order in which they ran.
std::vector<std::string> g_log;
// Raised by the constructors and lowered by the destructors of the probe and routing classes.
// SetUp sets it back to 0, so each test compares it with absolute numbers.
int g_liveObjects = 0;

// What the process writes to the debugger's output while it lives: without a
// debugger, OutputDebugStringA raises an exception that a vectored handler sees.
class Debug_output {
public:
  Debug_output() {
    // The pointer is static, so only one instance may live at a time: a second would take over the
    // text, and its destructor would clear the pointer for both. It is set before the handler goes
    // in and cleared after the handler is out.
    s_text = &m_text;
    m_handler = ::AddVectoredExceptionHandler(1, &on_exception);
  }
  ~Debug_output() {
    ::RemoveVectoredExceptionHandler(m_handler);
    s_text = nullptr;
  }
  Debug_output(const Debug_output&) = delete;
  Debug_output& operator=(const Debug_output&) = delete;
  [[nodiscard]] const std::string& text() const { return m_text; }

private:
  static constexpr DWORD print_exception = 0x40010006;  // DBG_PRINTEXCEPTION_C
  // Windows takes a plain function with no context argument, so the text is reached through
  // s_text. For this exception code, element 0 of the information is the length and element 1 the
  // address of the null-terminated ANSI text.
  static LONG CALLBACK on_exception(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    if (r->ExceptionCode == print_exception && r->NumberParameters >= 2 && s_text && r->ExceptionInformation[1])
      s_text->append(reinterpret_cast<const char*>(r->ExceptionInformation[1]));
    // The exception is only observed. OutputDebugStringA handles it itself, so the search has to
    // go on.
    return EXCEPTION_CONTINUE_SEARCH;
  }
  static inline std::string* s_text = nullptr;
  std::string m_text;
  PVOID m_handler = nullptr;
};

// Drains whatever a test left behind, WM_QUIT included.
void DrainMessages() {
  // PeekMessageA, unlike GetMessageA, reports WM_QUIT as a message like the others, so the loop
  // ends only on an empty queue. A WM_QUIT left here would end the modal loop of a later dialog
  // test.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// Stands in for a real application: message boxes are recorded and answered at once, so no test
// waits for a user, and exceptions passed to the application are counted before the base class
// decides the result.
class CTestApp : public CWinApp {
public:
  CTestApp() : CWinApp("AfxTest") {}
  afx_msg void OnAppCmd() { g_log.push_back("app"); }
  int DoMessageBox(LPCSTR lpszPrompt, UINT, UINT) override {
    m_prompts.push_back(lpszPrompt);
    return m_answer;
  }
  LRESULT ProcessWndProcException(CException* e, const MSG* pMsg) override {
    ++m_nExceptions;
    return CWinApp::ProcessWndProcException(e, pMsg);
  }
  std::vector<std::string> m_prompts;
  // IDNO lets a modified document close without saving. A test that wants the close refused sets
  // IDCANCEL first.
  int m_answer = IDNO;
  int m_nExceptions = 0;
  DECLARE_MESSAGE_MAP()
};
// Both ids also have handlers in the routing classes below, so "app" in the log shows that no
// earlier target took the command.
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(1001, OnAppCmd)
ON_COMMAND(1004, OnAppCmd)
END_MESSAGE_MAP()

class CProbeWnd : public CWnd {
public:
  CProbeWnd() { ++g_liveObjects; }
  ~CProbeWnd() override { --g_liveObjects; }
  // The object goes with its window, so probes must come from new, and the pointer must not be
  // used after DestroyWindow or a failed creation.
  void PostNcDestroy() override { delete this; }
  afx_msg void OnTimer(UINT_PTR id) { m_timer = static_cast<int>(id); }
  afx_msg LRESULT OnPing(WPARAM w, LPARAM) { return static_cast<LRESULT>(w * 2); }
  // Thrown by pointer, as the framework's exceptions are, while OnThrowStd throws by value. The
  // two cover both kinds of catch.
  afx_msg LRESULT OnThrow(WPARAM, LPARAM) { throw new CUserException; }
  afx_msg LRESULT OnThrowStd(WPARAM, LPARAM) { throw std::runtime_error("boom"); }
  // Returning -1 from WM_CREATE makes Windows destroy the half-made window and CreateWindowEx
  // return null.
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) { return m_failCreate ? -1 : CWnd::OnCreate(lpcs); }
  int m_timer = 0;
  bool m_failCreate = false;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
ON_WM_CREATE()
ON_WM_TIMER()
ON_MESSAGE(WM_APP + 1, OnPing)
ON_MESSAGE(WM_APP + 2, OnThrow)
ON_MESSAGE(WM_APP + 3, OnThrowStd)
END_MESSAGE_MAP()

class CDerivedProbe : public CProbeWnd {
public:
  afx_msg LRESULT OnPing2(WPARAM w, LPARAM) { return static_cast<LRESULT>(w * 10); }
  DECLARE_MESSAGE_MAP()
};
// The derived map is searched before the base map, so this entry hides OnPing for the same
// message, while WM_TIMER and the throwing messages are still found in CProbeWnd.
BEGIN_MESSAGE_MAP(CDerivedProbe, CProbeWnd)
ON_MESSAGE(WM_APP + 1, OnPing2)
END_MESSAGE_MAP()

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_log.clear();
    g_liveObjects = 0;
    AfxEnsureWndClasses();
  }
  // The queue is emptied first, because handlers run by the dispatched messages may make new
  // temporary wrappers.
  void TearDown() override {
    DrainMessages();
    AfxDeleteTempMaps();
  }
  // GoogleTest builds a new fixture for each test, so the prompts, the answer and the exception
  // count start afresh.
  CTestApp app;
};

// Creates a hidden popup whose text has 5 characters, which the text length check relies on. The
// handle is read only on success, since after a failure the probe has already deleted itself.
HWND CreateProbe(CProbeWnd* p) {
  return p->CreateEx(0, nullptr, "probe", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr) ? p->m_hWnd : nullptr;
}

TEST_F(WindowTest, MessageMapDispatchAndDerivedOverride) {
  auto* base = new CProbeWnd;
  auto* derived = new CDerivedProbe;
  HWND hb = CreateProbe(base);
  HWND hd = CreateProbe(derived);
  ASSERT_TRUE(hb && hd);
  EXPECT_EQ(CWnd::FromHandlePermanent(hb), base);
  // The same message with w = 3 gives 3 * 2 = 6 from the base entry and 3 * 10 = 30 from the
  // derived one.
  EXPECT_EQ(SendMessageA(hb, WM_APP + 1, 3, 0), 6);
  EXPECT_EQ(SendMessageA(hd, WM_APP + 1, 3, 0), 30);
  SendMessageA(hb, WM_TIMER, 7, 0);
  EXPECT_EQ(base->m_timer, 7);
  // A message without an entry goes to the default procedure.
  EXPECT_EQ(SendMessageA(hb, WM_GETTEXTLENGTH, 0, 0), 5);
  // From here on base and derived point to deleted objects; only the handle values may still be
  // used, for the lookup.
  DestroyWindow(hb);
  DestroyWindow(hd);
  EXPECT_EQ(g_liveObjects, 0);  // PostNcDestroy deleted both
  EXPECT_EQ(CWnd::FromHandlePermanent(hb), nullptr);
}

// Notifications reach their entries by code and control id, negative codes
// (every common control's) as well as positive ones.
class CNotifyProbe : public CProbeWnd {
public:
  afx_msg void OnClick(NMHDR* hdr, LRESULT* result) {
    heard.push_back("click " + std::to_string(hdr->idFrom));
    *result = 1;
  }
  // An extended entry reports through its return value whether the notification was handled; TRUE
  // ends the search for further entries. The message's own result travels separately through the
  // pointer.
  afx_msg BOOL OnTip(UINT id, NMHDR*, LRESULT* result) {
    heard.push_back("tip " + std::to_string(id));
    *result = 2;
    return TRUE;
  }
  afx_msg void OnOwn(NMHDR* hdr, LRESULT* result) {
    heard.push_back("own " + std::to_string(hdr->idFrom));
    *result = 3;
  }
  std::vector<std::string> heard;
  DECLARE_MESSAGE_MAP()
};
// The range takes in every 16-bit id. The test uses 33105, which is above 32767 and would turn
// negative if an id were held as a signed 16-bit number.
BEGIN_MESSAGE_MAP(CNotifyProbe, CProbeWnd)
ON_NOTIFY(NM_CLICK, 5, OnClick)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnTip)
ON_NOTIFY(7, 6, OnOwn)
END_MESSAGE_MAP()

TEST_F(WindowTest, NotificationsReachTheirEntriesWhateverTheSignOfTheirCode) {
  auto* probe = new CNotifyProbe;
  HWND h = CreateProbe(probe);
  ASSERT_NE(h, nullptr);
  // NM_CLICK is -2, which is 0xFFFFFFFE in the unsigned code field, and the entry must still match
  // it. The cases also pair a known code with a wrong id and a known id with a code that has no
  // entry.
  struct Case {
    UINT code;
    UINT_PTR id;
    const char* heard;  // empty: no entry
    LRESULT result;
  } cases[] = {{static_cast<UINT>(NM_CLICK), 5, "click 5", 1},  {static_cast<UINT>(NM_CLICK), 4, "", 0},
               {static_cast<UINT>(TTN_NEEDTEXTA), 33105, "tip 33105", 2}, {7, 6, "own 6", 3},
               {static_cast<UINT>(NM_DBLCLK), 5, "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.code) << " from " << c.id);
    probe->heard.clear();
    // The fields are window, id and code. No control sends this, so the window is null and only id
    // and code can select the entry.
    NMHDR hdr{nullptr, c.id, c.code};
    const LRESULT r = SendMessageA(h, WM_NOTIFY, c.id, reinterpret_cast<LPARAM>(&hdr));
    // The whole list is compared, so a handler that ran twice would fail as surely as one that did
    // not run.
    EXPECT_EQ(probe->heard, *c.heard ? std::vector<std::string>{c.heard} : std::vector<std::string>{});
    // Without an entry the result comes from default handling, so it is not checked.
    if (*c.heard) {
      EXPECT_EQ(r, c.result);
    }
  }
  DestroyWindow(h);
}

TEST_F(WindowTest, ExceptionsStopAtTheThunk) {
  auto* p = new CProbeWnd;
  HWND h = CreateProbe(p);
  ASSERT_TRUE(h);
  // The thread's count carries over from earlier tests, so only its growth is compared; the
  // application's count is new with the fixture and is compared directly.
  int before = AfxGetThreadState()->m_nExceptionsCaught;
  EXPECT_EQ(SendMessageA(h, WM_APP + 2, 0, 0), 0);
  EXPECT_EQ(SendMessageA(h, WM_APP + 3, 0, 0), 0);
  EXPECT_EQ(AfxGetThreadState()->m_nExceptionsCaught, before + 2);
  // Both throws arrive at the application's override, the std::runtime_error as well as the
  // framework's own exception.
  EXPECT_EQ(app.m_nExceptions, 2);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(SendMessageA(h, WM_APP + 1, 1, 0), 2);  // still answers
  DestroyWindow(h);
}

// A procedure of its own, registered through the guard, answers as the
// framework's windows do: a throw at WM_CREATE fails the creation, a later
// one is counted and the window still answers.
LRESULT CALLBACK throwing_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The message is tested first, because lParam points to a CREATESTRUCTA only at creation. Any
  // non-null creation parameter asks for the throw, so the same class can both refuse and allow a
  // window.
  if (message == WM_CREATE && reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams) throw new CUserException;
  if (message == WM_APP + 2) throw new CUserException;
  if (message == WM_APP + 3) throw std::runtime_error("boom");
  if (message == WM_APP + 1) return 7;
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, AGuardedProcedureOfItsOwnStopsItsExceptions) {
  WNDCLASSA wc{};
  // The procedure is a template argument, so the guard is itself a plain function that fits
  // lpfnWndProc.
  wc.lpfnWndProc = AfxGuardedWndProc<throwing_proc>;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "KavraGuardProbe";
  // The class stays registered for the life of the process, so a repeated run of the test finds it
  // already there.
  ASSERT_TRUE(::RegisterClassA(&wc) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
  const int caught = AfxGetThreadState()->m_nExceptionsCaught;
  // Only the address matters, as a non-null creation parameter; the value is not read.
  static int refuse = 1;
  EXPECT_EQ(::CreateWindowExA(0, "KavraGuardProbe", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              wc.hInstance, &refuse),
            nullptr);
  EXPECT_EQ(AfxGetThreadState()->m_nExceptionsCaught, caught + 1);
  HWND h = ::CreateWindowExA(0, "KavraGuardProbe", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(h);
  EXPECT_EQ(::SendMessageA(h, WM_APP + 2, 0, 0), 0);
  EXPECT_EQ(::SendMessageA(h, WM_APP + 3, 0, 0), 0);
  // One exception from the refused creation and two from the messages make three.
  EXPECT_EQ(AfxGetThreadState()->m_nExceptionsCaught, caught + 3);
  EXPECT_EQ(app.m_nExceptions, 3);
  EXPECT_EQ(::SendMessageA(h, WM_APP + 1, 0, 0), 7);
  ::DestroyWindow(h);
}

// An exception that is not the framework's is traced with its text, not dropped.
TEST_F(WindowTest, ACaughtStandardExceptionIsTracedWithItsText) {
  auto* p = new CProbeWnd;
  HWND h = CreateProbe(p);
  ASSERT_TRUE(h);
  // Listening starts after the window exists, so the text holds what is written from the throw
  // onwards.
  Debug_output output;
  EXPECT_EQ(SendMessageA(h, WM_APP + 3, 0, 0), 0);
  // Searched for as a part of the text, since other code in the process may write to the debugger
  // as well.
  EXPECT_NE(output.text().find("window procedure: boom"), std::string::npos) << output.text();
  DestroyWindow(h);
}

TEST_F(WindowTest, FailedCreationLeavesNoObjectAndNoWindow) {
  auto* p = new CProbeWnd;
  p->m_failCreate = true;
  // The failed creation has already deleted p through PostNcDestroy. Deleting it here would free
  // it twice.
  EXPECT_EQ(CreateProbe(p), nullptr);
  EXPECT_EQ(g_liveObjects, 0);
  // A class that does not exist: no message ever arrives, still cleaned up.
  auto* q = new CProbeWnd;
  EXPECT_FALSE(q->CreateEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
  EXPECT_EQ(g_liveObjects, 0);
}

TEST_F(WindowTest, EmbeddedObjectDestroysItsWindowAndTempWrappersAreFreed) {
  HWND h;
  {
    // A plain CWnd and not a probe, because a probe deletes itself and must not live on the stack.
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    h = w.m_hWnd;
  }
  EXPECT_FALSE(IsWindow(h));
  HWND raw = CreateWindowExA(0, "STATIC", "raw", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // The framework did not create this window, so the lookup makes a temporary wrapper, which the
  // permanent lookup below does not report. The wrapper is gone after AfxDeleteTempMaps.
  CWnd* temp = CWnd::FromHandle(raw);
  EXPECT_EQ(temp->m_hWnd, raw);
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
  AfxDeleteTempMaps();
  EXPECT_TRUE(IsWindow(raw));  // a wrapper never destroys the window
  DestroyWindow(raw);
}

// When its thread ends, fills freshly taken blocks of about a framework state's size
// with a pattern, so that a destructor running on storage already given back reads
// that pattern. A thread_local object with a destructor on purpose: on mingw those
// run after the thread's thread_local storage is freed.
struct Freed_storage_scribbler {
  Freed_storage_scribbler() = default;
  Freed_storage_scribbler(const Freed_storage_scribbler&) = delete;
  Freed_storage_scribbler& operator=(const Freed_storage_scribbler&) = delete;
  ~Freed_storage_scribbler() {
    std::vector<void*> blocks;
    // Sizes go up in steps of 8 to a little above the state's size, four blocks each, so that one
    // of them is likely to land on the storage just freed, whatever size the allocator rounds to.
    for (std::size_t size = 16; size <= sizeof(AFX_THREAD_STATE) + 256; size += 8) {
      for (int i = 0; i < 4; ++i) {
        void* block = std::malloc(size);
        if (!block) continue;
        std::memset(block, 0xA5, size);
        // Blocks are kept until all are filled; freeing each at once would let malloc hand out the
        // same storage again and again.
        blocks.push_back(block);
      }
    }
    for (void* block : blocks) std::free(block);
  }
};

TEST_F(WindowTest, AThreadEndingWithTemporariesFreesItsOwnStateAndLeavesOthersAlone) {
  HWND raw = CreateWindowExA(0, "STATIC", "raw", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(raw, nullptr);
  HMENU menu = ::CreatePopupMenu();
  CWnd* mine = CWnd::FromHandle(raw);
  AFX_THREAD_STATE* main_state = AfxGetThreadState();
  // Repeated so that harm done to shared storage by one thread's end can show up in the next
  // round.
  for (int round = 0; round < 3; ++round) {
    AFX_THREAD_STATE* thread_state = nullptr;
    CWnd* theirs = nullptr;
    HWND seen = nullptr;
    std::thread worker([&] {
      // Temporaries made and never cleaned up: no idle step runs on this thread.
      theirs = CWnd::FromHandle(raw);
      // The handle is copied out while the thread runs, because its wrapper must not be read after
      // the join. Afterwards theirs and thread_state are only compared as addresses.
      seen = theirs->m_hWnd;
      (void)CWnd::FromHandle(::GetDesktopWindow());
      (void)CMenu::FromHandle(menu);
      thread_state = AfxGetThreadState();
      // Constructed after the thread's state is in use. Thread-local objects are destroyed in
      // reverse order, so the pattern is written before the destructors of those constructed
      // earlier run.
      thread_local Freed_storage_scribbler scribbler;
      (void)&scribbler;
    });
    worker.join();
    EXPECT_EQ(seen, raw);
    EXPECT_NE(theirs, mine);
    EXPECT_NE(thread_state, main_state);
  }
  EXPECT_EQ(AfxGetThreadState(), main_state);
  // The same pointer as before the threads shows that their ends did not touch this thread's
  // temporary map.
  EXPECT_EQ(CWnd::FromHandle(raw), mine);
  EXPECT_EQ(mine->m_hWnd, raw);
  AfxDeleteTempMaps();
  EXPECT_TRUE(IsWindow(raw));
  EXPECT_TRUE(IsMenu(menu));  // the thread's wrapper let go of it
  DestroyWindow(raw);
  DestroyMenu(menu);
}

// ---- command routing: view -> document -> template, then frame, then application ----

class CRouteDoc : public CDocument {
  DECLARE_DYNCREATE(CRouteDoc)
public:
  CRouteDoc() { ++g_liveObjects; }
  ~CRouteDoc() override { --g_liveObjects; }
  afx_msg void OnDocCmd() { g_log.push_back("doc"); }
  // Command 1003 also has a handler in this class. Disabling it here is what keeps that handler
  // from running when the command is sent to the frame.
  afx_msg void OnUpdateDisabled(CCmdUI* p) { p->Enable(FALSE); }
  // Continuing makes the update count as not handled, so the next target is asked; for 1005 that
  // is the child frame, which sets the check.
  afx_msg void OnUpdatePass(CCmdUI* p) { p->ContinueRouting(); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteDoc, CDocument)
BEGIN_MESSAGE_MAP(CRouteDoc, CDocument)
ON_COMMAND(1001, OnDocCmd)
ON_COMMAND(1002, OnDocCmd)
ON_COMMAND(1003, OnDocCmd)
ON_UPDATE_COMMAND_UI(1003, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(1005, OnUpdatePass)
END_MESSAGE_MAP()

class CRouteView : public CView {
  DECLARE_DYNCREATE(CRouteView)
public:
  CRouteView() { ++g_liveObjects; }
  ~CRouteView() override { --g_liveObjects; }
  void OnDraw(CDC*) override {}
  // The base is not called; the count shows that opening a document initializes the view exactly
  // once.
  void OnInitialUpdate() override { ++m_nInitialUpdates; }
  afx_msg void OnViewCmd() { g_log.push_back("view"); }
  int m_nInitialUpdates = 0;
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteView, CView)
BEGIN_MESSAGE_MAP(CRouteView, CView)
ON_COMMAND(1001, OnViewCmd)
END_MESSAGE_MAP()

class CRouteChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CRouteChild)
public:
  CRouteChild() { ++g_liveObjects; }
  ~CRouteChild() override { --g_liveObjects; }
  afx_msg void OnChildCmd() { g_log.push_back("child"); }
  afx_msg void OnUpdateChild(CCmdUI* p) { p->SetCheck(1); }
  DECLARE_MESSAGE_MAP()
};
// 1002 is also in the document's map and 1004 in the maps of the main frame and the application,
// so the test can tell who is asked first.
IMPLEMENT_DYNCREATE(CRouteChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CRouteChild, CMDIChildWnd)
ON_COMMAND(1002, OnChildCmd)
ON_COMMAND(1004, OnChildCmd)
ON_UPDATE_COMMAND_UI(1005, OnUpdateChild)
END_MESSAGE_MAP()

class CRouteMain : public CMDIFrameWnd {
public:
  CRouteMain() { ++g_liveObjects; }
  ~CRouteMain() override { --g_liveObjects; }
  afx_msg void OnMainCmd() { g_log.push_back("main"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteMain, CMDIFrameWnd)
ON_COMMAND(1006, OnMainCmd)
ON_COMMAND(1004, OnMainCmd)
END_MESSAGE_MAP()

class MdiTest : public WindowTest {
protected:
  // The base runs first, because it sets the object count to 0 and the main frame's constructor
  // then raises it to 1.
  void SetUp() override {
    WindowTest::SetUp();
    main = new CRouteMain;
    ASSERT_TRUE(main->LoadFrame(IDR_TEST));
    // Set only once the frame has loaded. If loading fails, the test body is skipped but TearDown
    // still runs and finds null here.
    app.m_pMainWnd = main;
    tmpl = new CMultiDocTemplate(IDR_TEST, RUNTIME_CLASS(CRouteDoc), RUNTIME_CLASS(CRouteChild),
                                 RUNTIME_CLASS(CRouteView));
    app.AddDocTemplate(tmpl);
  }
  // Documents close before the main window that holds their frames. A test that closed the main
  // window itself leaves m_pMainWnd null, so it is not destroyed twice. The count is checked last,
  // after pending messages have been dispatched.
  void TearDown() override {
    app.CloseAllDocuments(FALSE);
    if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
    WindowTest::TearDown();
    EXPECT_EQ(g_liveObjects, 0);
  }
  // Sends the id as a menu command, with notification code and control handle 0, and returns the
  // names of the handlers that ran, joined by commas. An empty string means none ran; "view,doc"
  // would mean that routing did not stop at the first.
  std::string Route(UINT id) {
    g_log.clear();
    SendMessageA(main->m_hWnd, WM_COMMAND, id, 0);
    std::string r;
    for (auto& s : g_log) r += (r.empty() ? "" : ",") + s;
    return r;
  }
  // The frame deletes itself with its window, so tests that close it keep a copy of the handle and
  // leave this pointer alone.
  CRouteMain* main = nullptr;
  CMultiDocTemplate* tmpl = nullptr;
};

TEST_F(MdiTest, OpeningANewDocumentMakesFrameViewAndTitle) {
  CDocument* doc = tmpl->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  EXPECT_STREQ(doc->GetTitle(), "Doc1");
  CMDIChildWnd* child = main->MDIGetActive();
  ASSERT_NE(child, nullptr);
  // The cast holds because the template was given CRouteView as its view class.
  auto* view = static_cast<CRouteView*>(child->GetActiveView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetDocument(), doc);
  EXPECT_EQ(view->m_nInitialUpdates, 1);
  EXPECT_EQ(g_liveObjects, 4);  // main, child, view, document
  CString title;
  child->GetWindowText(title);
  EXPECT_STREQ(title, "Doc1");
}

TEST_F(MdiTest, CommandsRouteViewFirstThenDocumentThenFramesThenApp) {
  ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
  struct Case {
    UINT id;
    const char* handledBy;
  } cases[] = {
      {1001, "view"},               // view, document and application all handle it
      {1002, "doc"},                // document before the child frame
      {1004, "child"},              // child frame before main frame and application
      {1006, "main"},  {1003, ""},  // the update handler disables it: not run
      {1099, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Route(c.id), c.handledBy) << c.id;
  // Without a child the main frame and then the application are asked.
  app.CloseAllDocuments(FALSE);
  EXPECT_EQ(main->MDIGetActive(), nullptr);
  EXPECT_EQ(Route(1001), "app");
  EXPECT_EQ(Route(1004), "main");
  // Closing the documents also removed their child frames and views; only the main frame is left.
  EXPECT_EQ(g_liveObjects, 1);
}

TEST_F(MdiTest, UpdateUiContinuesRoutingAndReportsMissingHandlers) {
  ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
  CTestCmdUI ui;
  ui.m_nID = 1005;
  // The document passes on, the child frame sets the check.
  EXPECT_TRUE(main->OnCmdMsg(1005, static_cast<int>(CN_UPDATE_COMMAND_UI), &ui, nullptr));
  EXPECT_EQ(ui.m_nCheck, 1);
  CTestCmdUI none;
  none.m_nID = 1099;
  // TRUE asks for the item to be disabled when no target has a handler for the command.
  none.DoUpdate(main, TRUE);
  EXPECT_FALSE(none.m_bEnabled);  // no handler: disabled
  CTestCmdUI some;
  // 1006 has a command handler but no update handler, and the mere presence of the former is
  // enough to leave the item enabled.
  some.m_nID = 1006;
  some.DoUpdate(main, TRUE);
  EXPECT_TRUE(some.m_bEnabled);
  // With an info structure passed in, routing fills in the target instead of calling the handler.
  // For 1002 that is the document, although the child frame has an entry too.
  AFX_CMDHANDLERINFO info{};
  EXPECT_TRUE(main->OnCmdMsg(1002, CN_COMMAND, nullptr, &info));
  EXPECT_TRUE(info.pTarget->IsKindOf(RUNTIME_CLASS(CRouteDoc)));
  EXPECT_TRUE(g_log.empty());  // asking for the handler does not run it
}

TEST_F(MdiTest, MatchDocTypeAndAlreadyOpenDocuments) {
  CDocument* doc = tmpl->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  // The path is stored with its mixed case, which the title keeps, while the first case below
  // finds the document by the same path in lower case.
  doc->SetPathName("C:\\work\\Plan.KDT", FALSE);
  EXPECT_STREQ(doc->GetTitle(), "Plan.KDT");
  struct Case {
    const char* path;
    CDocTemplate::Confidence want;
  } cases[] = {
      {"c:\\work\\plan.kdt", CDocTemplate::yesAlreadyOpen},
      {"c:\\other\\x.kdt", CDocTemplate::yesAttemptNative},
      {"c:\\other\\x.KDX", CDocTemplate::yesAttemptNative},
      {"c:\\other\\x.txt", CDocTemplate::yesAttemptForeign},
  };
  for (const Case& c : cases) {
    CDocument* match = nullptr;
    EXPECT_EQ(tmpl->MatchDocType(c.path, match), c.want) << c.path;
    EXPECT_EQ(match, c.want == CDocTemplate::yesAlreadyOpen ? doc : nullptr);
  }
  // Opening the open path again gives the same document, no new frame.
  EXPECT_EQ(app.OpenDocumentFile("c:\\work\\plan.kdt"), doc);
  // Still main frame, child frame, view and document: the second opening added nothing.
  EXPECT_EQ(g_liveObjects, 4);
  CString s;
  EXPECT_TRUE(tmpl->GetDocString(s, CDocTemplate::filterName));
  EXPECT_STREQ(s, "Doc Files (*.kdt)");
}

TEST_F(MdiTest, ClosingPromptsOnlyForModifiedDocumentsAndCancelKeepsThem) {
  CDocument* doc = tmpl->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(app.SaveAllModified());
  EXPECT_TRUE(app.m_prompts.empty());
  doc->SetModifiedFlag();
  // Cancelling has to stop the whole close: the frame, the view and the document all survive, and
  // the document stays modified, so the next WM_CLOSE asks again.
  app.m_answer = IDCANCEL;
  SendMessageA(main->m_hWnd, WM_CLOSE, 0, 0);
  ASSERT_EQ(app.m_prompts.size(), 1u);
  EXPECT_EQ(app.m_prompts[0], "Save changes to Doc1?");
  EXPECT_TRUE(IsWindow(main->m_hWnd));
  EXPECT_EQ(g_liveObjects, 4);
  app.m_answer = IDNO;
  HWND hMain = main->m_hWnd;
  SendMessageA(hMain, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hMain));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(g_liveObjects, 0);
  MSG msg;
  // Removed as well as checked, so no WM_QUIT is left in the queue.
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // the main window ends the loop
}

// An object the application serves (a document opened for a client) holds an OLE
// lock: closing the main window only hides the application until the lock goes.
TEST_F(MdiTest, AnOleLockKeepsTheClosedApplicationHiddenUntilItGoes) {
  ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
  // Shown first, so that being invisible after WM_CLOSE can only come from the close.
  main->ShowWindow(SW_SHOW);
  // The lock count lives outside the fixture and SetUp does not reset it, so the test first makes
  // sure of its starting point.
  ASSERT_EQ(AfxOleLockCount(), 0);
  AfxOleLockApp();
  EXPECT_FALSE(AfxOleCanExitApp());
  HWND hMain = main->m_hWnd;
  SendMessageA(hMain, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(hMain));
  EXPECT_FALSE(IsWindowVisible(hMain));
  EXPECT_EQ(g_liveObjects, 1);  // the documents went, the main window stays
  EXPECT_FALSE(AfxOleGetUserCtrl());
  MSG msg;
  // The hidden application must keep its message loop running, so no WM_QUIT may be waiting yet.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  AfxOleUnlockApp();
  EXPECT_EQ(AfxOleLockCount(), 0);
  // The last lock closes the application the user no longer controls.
  while (IsWindow(hMain) && PeekMessageA(&msg, hMain, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_FALSE(IsWindow(hMain));
  EXPECT_EQ(g_liveObjects, 0);
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  // The close took control away from the user. The flag is not part of the fixture, so it is put
  // back for later tests.
  AfxOleSetUserCtrl(TRUE);
  // An unlock without a lock leaves the count as it is.
  AfxOleUnlockApp();
  EXPECT_EQ(AfxOleLockCount(), 0);
}

TEST_F(MdiTest, MenuPopupUpdatesThroughTheActiveChild) {
  ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
  HMENU hFile = GetSubMenu(GetMenu(main->m_hWnd), 0);
  ASSERT_NE(hFile, nullptr);
  // Sent directly, because really opening the menu would start a modal loop and wait for input. An
  // lParam of 0 means the first popup and not the system menu.
  SendMessageA(main->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hFile), 0);
  // ID_FILE_NEW has no handler here: disabled. The empty recent list is disabled too.
  EXPECT_TRUE(GetMenuState(hFile, ID_FILE_NEW, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(hFile, ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED);
  // GetMenuState returns all bits set for an item it cannot find, so this check also proves that
  // the item is in the menu.
  EXPECT_FALSE(GetMenuState(hFile, ID_APP_EXIT, MF_BYCOMMAND) & MF_GRAYED);
}

// A press inside the active view takes the focus to the view only when the focus is outside it: a window
// inside the view that holds the focus keeps it.
TEST_F(MdiTest, APressInsideTheActiveViewTakesTheFocusOnlyFromOutsideIt) {
  ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
  CView* view = main->MDIGetActive()->GetActiveView();
  ASSERT_NE(view, nullptr);
  WNDCLASSA wc{};
  // The default procedure passes WM_MOUSEACTIVATE of a child on to its parent, so a press on inner
  // travels through page to the view.
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "AfxTestPlainChild";
  RegisterClassA(&wc);
  // The windows nest as view, page, inner, while outside hangs directly on the main frame.
  HWND page = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 80, view->m_hWnd, nullptr,
                              wc.hInstance, nullptr);
  HWND inner = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 40, page, nullptr,
                               wc.hInstance, nullptr);
  HWND outside = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main->m_hWnd, nullptr,
                                 wc.hInstance, nullptr);
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(outside, nullptr);
  struct Case {
    const char* what;
    HWND focus;
    HWND pressed;
    HWND expected;
  };
  // In the second case page keeps the focus although inner is pressed: what counts is that the
  // focus is somewhere inside the view, not that it is on the pressed window.
  const Case cases[] = {
      {"press on the window that holds the focus", inner, inner, inner},
      {"press on another window inside the view", page, inner, page},
      {"press inside the view while a window outside it holds the focus", outside, inner, view->m_hWnd},
      {"press on the view that holds the focus", view->m_hWnd, view->m_hWnd, view->m_hWnd},
  };
  for (const Case& c : cases) {
    // Each case sets its own starting focus and confirms it, since the previous one may have moved
    // it.
    SetFocus(c.focus);
    ASSERT_EQ(GetFocus(), c.focus) << c.what;
    // wParam is the top-level window; lParam carries the hit test code in its low word and the
    // mouse message in its high word.
    SendMessageA(c.pressed, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(main->m_hWnd),
                 MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(GetFocus(), c.expected) << c.what;
  }
  DestroyWindow(page);
  DestroyWindow(outside);
}

// ---- bars ----

TEST_F(WindowTest, StatusBarPanesAndMessageText) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "f", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
  // The bar lives on the stack while its window belongs to the frame. Destroying the frame
  // destroys that window, and the bar must then have dropped its handle, as the last check shows.
  CStatusBar bar;
  ASSERT_TRUE(bar.Create(frame));
  const UINT ids[] = {ID_SEPARATOR, IDS_PANE, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
  EXPECT_TRUE(bar.SetIndicators(ids, 4));
  EXPECT_EQ(bar.GetCount(), 4);
  EXPECT_STREQ(bar.GetPaneText(1), "*");
  // Asked for 0 parts, the control only returns how many it has.
  EXPECT_EQ(SendMessageA(bar.m_hWnd, SB_GETPARTS, 0, 0), 4);
  frame->SetMessageText("busy");
  CString text;
  bar.GetWindowText(text);
  EXPECT_STREQ(text, "busy");
  EXPECT_STREQ(bar.GetPaneText(0), "busy");
  const UINT missing[] = {ID_SEPARATOR, 4242};
  EXPECT_FALSE(bar.SetIndicators(missing, 2));  // a missing indicator string fails
  EXPECT_EQ(frame->GetControlBar(AFX_IDW_STATUS_BAR), &bar);
  // The bar takes the bottom of the frame.
  frame->RecalcLayout();
  CRect rcBar, rcFrame;
  bar.GetWindowRect(&rcBar);
  frame->GetClientRect(&rcFrame);
  // The client rectangle starts out relative to the frame, so it is converted to screen
  // coordinates before the comparison with the bar's window rectangle.
  frame->ClientToScreen(&rcFrame);
  EXPECT_EQ(rcBar.bottom, rcFrame.bottom);
  frame->DestroyWindow();
  EXPECT_EQ(bar.m_hWnd, nullptr);
}

// ---- dialogs and modal loops ----

class CTestDialog : public CDialog {
public:
  CTestDialog() : CDialog(IDD_TEST) {}
  // The base call comes first and puts the members' starting values into the controls. The timer
  // then acts from inside the modal loop, in place of a user.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetTimer(1, 10, nullptr);
    return TRUE;
  }
  // One function serves both directions: it fills the controls at the start and reads them back on
  // OK. The edit comes before the number, so a bad number fails after the text has been exchanged.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_TEST_EDIT, m_text);
    DDX_Text(pDX, IDC_TEST_NUMBER, m_number);
  }
  afx_msg void OnTimer(UINT_PTR) {
    // Stopped at once, so the script runs a single time even if the dialog stays open.
    KillTimer(1);
    if (m_quit) {
      PostQuitMessage(7);
      return;
    }
    SetDlgItemText(IDC_TEST_EDIT, "typed");
    SetDlgItemText(IDC_TEST_NUMBER, m_numberText);
    // Posted, not sent, so this handler returns before the dialog begins to close. The cancel is
    // queued behind it and is what ends DoModal when the OK is refused.
    PostMessage(WM_COMMAND, IDOK);
    if (m_badNumber) PostMessage(WM_COMMAND, IDCANCEL);  // after the failed OK
  }
  CString m_text = "start";
  int m_number = 5;
  const char* m_numberText = "12";
  bool m_quit = false;
  bool m_badNumber = false;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(WindowTest, ModalDialogExchangesDataAndEnds) {
  CTestDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_STREQ(dlg.m_text, "typed");
  EXPECT_EQ(dlg.m_number, 12);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(WindowTest, ModalDialogValidationFailureKeepsItOpen) {
  CTestDialog dlg;
  dlg.m_numberText = "twelve";
  dlg.m_badNumber = true;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // "twelve" does not parse, so the member keeps its starting value, and the single prompt
  // recorded by the application is the complaint about it.
  EXPECT_EQ(dlg.m_number, 5);
  ASSERT_EQ(app.m_prompts.size(), 1u);
}

TEST_F(WindowTest, QuitEndsTheModalLoopAndIsPassedOn) {
  CTestDialog dlg;
  dlg.m_quit = true;
  EXPECT_EQ(dlg.DoModal(), -1);
  MSG msg;
  // The modal loop took the WM_QUIT, so it has to put it back for the outer loop, with the exit
  // code 7 unchanged.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

}  // namespace
