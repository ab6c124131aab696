/*
 * Binds C++ window objects to Win32 windows and carries each message from Windows to the object's
 * handlers. Creation announces the object, a CBT hook puts AfxWndProc into the new window, and
 * WM_NCCREATE enters the pair in a per-thread map. From then on AfxWndProc finds the object and
 * calls WindowProc, which tries the routing and the message map before the default procedure,
 * until WM_NCDESTROY ends the binding. Because the maps belong to a thread, an object is found
 * only on the thread that bound it. The rest registers window classes, converts text between UTF-8
 * and UTF-16, lays out child bars and runs modal and timed message loops.
 */
#include "platform/afx/afx_wnd.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/viz_os/file_names.h"
#include "platform/viz_os/thread_object.h"

#include <cstdio>
#include <vector>

#include "platform/afx/afx_app.h"
#include "platform/afx/afx_guard.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const char AFX_WND_CLASS[] = "AfxWnd";
const char AFX_FRAME_CLASS[] = "AfxFrameOrView";
const char AFX_MDIFRAME_CLASS[] = "AfxMDIFrame";
const char AFX_CONTROLBAR_CLASS[] = "AfxControlBar";

AFX_THREAD_STATE* AfxGetThreadState() {
  // Not a thread_local object: mingw frees those before their destructors run.
  static Per_thread_object<AFX_THREAD_STATE> states;
  return &states.get();
}

// A thread ended outside a message loop's idle step still holds temporaries.
AFX_THREAD_STATE::~AFX_THREAD_STATE() {
  for (auto& [h, p] : m_temporaryWnd) {
    // The temporary object only borrows its window, so the handle is dropped before the delete.
    p->m_hWnd = nullptr;
    delete p;
  }
  for (auto& [h, p] : m_temporaryMenu) {
    p->Detach();
    delete p;
  }
  for (auto& [h, p] : m_temporaryDC) {
    p->Detach();
    delete p;
  }
  if (m_hHookCbt) ::UnhookWindowsHookEx(m_hHookCbt);
}

namespace {

LRESULT ResultAfterException(const MSG& msg) {
  switch (msg.message) {
    case WM_NCCREATE:
      return FALSE;  // the window is not created
    case WM_CREATE:
      // For WM_CREATE, -1 makes Windows destroy the window and CreateWindowEx return null.
      return -1;
    case WM_PAINT:
      ::ValidateRect(msg.hwnd, nullptr);
      return 0;  // else WM_PAINT comes back forever
    default:
      return 0;
  }
}

// Ends the binding of a window to its object at WM_NCDESTROY.
void FinishNcDestroy(CWnd* pWnd, HWND hWnd) {
  AFX_THREAD_STATE* st = AfxGetThreadState();
  st->m_permanentWnd.erase(hWnd);
  if (CWinThread* pThread = AfxGetThread()) {
    if (pThread->m_pActiveWnd == pWnd) pThread->m_pActiveWnd = nullptr;
    if (pThread->m_pMainWnd == pWnd) {
      // The end of the main window ends the thread's message loop through WM_QUIT.
      pThread->m_pMainWnd = nullptr;
      ::PostQuitMessage(0);
    }
  }
  // The earlier procedure goes back only while AfxWndProc is still on top. If someone subclassed
  // the window later, writing here would cut them out of the chain.
  if (pWnd->m_pfnSuper && reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC)) == AfxWndProc)
    ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pWnd->m_pfnSuper));
  // The null handle also tells ~CWnd, which may be waiting on DestroyWindow, that the map entry is
  // already gone.
  pWnd->m_hWnd = nullptr;
}

// Windows calls this inside CreateWindowEx before the window gets its first message, so AfxWndProc
// sees them all. The test on m_hWndInit lets only the first window after an announcement be taken.
LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  AFX_THREAD_STATE* st = AfxGetThreadState();
  if (code == HCBT_CREATEWND && st->m_pWndInit && !st->m_hWndInit) {
    HWND hWnd = reinterpret_cast<HWND>(wParam);
    auto old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
    if (old != AfxWndProc) {
      ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
      st->m_pfnInitSuper = old;
    } else {
      // A class registered with AfxWndProc has no earlier procedure. Storing AfxWndProc as one
      // would make the default handling call itself without end.
      st->m_pfnInitSuper = nullptr;
    }
    st->m_hWndInit = hWnd;
  }
  return ::CallNextHookEx(st->m_hHookCbt, code, wParam, lParam);
}

}  // namespace

// Announces the object whose window the next CreateWindowEx on this thread makes.
void AfxHookWindowCreate(CWnd* pWnd) {
  AFX_THREAD_STATE* st = AfxGetThreadState();
  // The hook covers this thread only, and one already in place is used again.
  if (!st->m_hHookCbt) st->m_hHookCbt = ::SetWindowsHookExW(WH_CBT, CbtFilterHook, nullptr, ::GetCurrentThreadId());
  st->m_pWndInit = pWnd;
  st->m_hWndInit = nullptr;
  st->m_pfnInitSuper = nullptr;
}

// TRUE when the announced object got its window; clears the announcement either way.
bool AfxUnhookWindowCreate(CWnd* pWnd) {
  AFX_THREAD_STATE* st = AfxGetThreadState();
  // AfxWndProc empties the slot when it binds at WM_NCCREATE, so finding pWnd still there means
  // its window never got that far.
  bool bound = st->m_pWndInit != pWnd;
  if (st->m_pWndInit == pWnd) {
    st->m_pWndInit = nullptr;
    st->m_hWndInit = nullptr;
  }
  // The hook stays while another object's announcement is pending.
  if (st->m_hHookCbt && !st->m_pWndInit) {
    ::UnhookWindowsHookEx(st->m_hHookCbt);
    st->m_hHookCbt = nullptr;
  }
  return bound;
}

// An exception must not unwind through the Windows frames that called the window procedure, hence
// noexcept. The thread object chooses the result; when there is none, or its handler throws too, a
// fixed result per message is used. Only the second exception is deleted here.
LRESULT AfxHandleWndProcException(CException* e, const MSG& msg) noexcept {
  AFX_THREAD_STATE* st = AfxGetThreadState();
  ++st->m_nExceptionsCaught;
  CWinThread* pThread = AfxGetThread();
  if (pThread) {
    try {
      return pThread->ProcessWndProcException(e, &msg);
    } catch (CException* e2) {
      AfxTraceCaughtException("exception handler");
      e2->Delete();
    } catch (...) {
      AfxTraceCaughtException("exception handler");
    }
  }
  return ResultAfterException(msg);
}

// Looks up the object in this thread's map. A window that is neither mapped nor announced gets
// plain default handling.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  AFX_THREAD_STATE* st = AfxGetThreadState();
  CWnd* pWnd = nullptr;
  if (auto it = st->m_permanentWnd.find(hWnd); it != st->m_permanentWnd.end()) pWnd = it->second;
  if (!pWnd) {
    if (st->m_pWndInit && st->m_hWndInit == hWnd) {
      if (nMsg != WM_NCCREATE) {
        // Messages before WM_NCCREATE (WM_GETMINMAXINFO) go to the original procedure.
        return st->m_pfnInitSuper ? ::CallWindowProcW(st->m_pfnInitSuper, hWnd, nMsg, wParam, lParam)
                                  : ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
      }
      // The binding is complete before WindowProc runs, so the object's WM_NCCREATE handler can
      // already use m_hWnd. Emptying the slot lets handlers create and announce further windows
      // while this one is still being created.
      pWnd = st->m_pWndInit;
      pWnd->m_hWnd = hWnd;
      pWnd->m_pfnSuper = st->m_pfnInitSuper;
      st->m_permanentWnd[hWnd] = pWnd;
      st->m_pWndInit = nullptr;
      st->m_hWndInit = nullptr;
    } else {
      return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
    }
  }

  // Handlers send messages that come back into this procedure, so the outer message is kept on the
  // stack and restored. Otherwise Default() would pass on the parameters of an inner message.
  MSG saved = st->m_lastSentMsg;
  st->m_lastSentMsg = MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}};
  const LRESULT lResult =
      AfxGuardedCall(st->m_lastSentMsg, "window procedure", [&] { return pWnd->WindowProc(nMsg, wParam, lParam); });
  if (nMsg == WM_NCDESTROY) {
    bool inDestructor = pWnd->m_bInDestructor;
    FinishNcDestroy(pWnd, hWnd);
    // This is the last use of pWnd, so an object may delete itself in PostNcDestroy. When the
    // destructor is already running the call is skipped, as the derived part is gone.
    if (!inDestructor) {
      (void)AfxGuardedCall(st->m_lastSentMsg, "PostNcDestroy", [&] {
        pWnd->PostNcDestroy();
        return LRESULT{0};
      });
    }
  }
  st->m_lastSentMsg = saved;
  return lResult;
}

// ---- window classes ----

namespace {
BOOL RegisterOne(LPCSTR name, UINT style, HBRUSH brush, HICON icon) {
  WNDCLASSA wc{};
  wc.style = style;
  // With AfxWndProc as the class procedure the creation hook has nothing to replace, and
  // m_pfnSuper stays null.
  wc.lpfnWndProc = AfxWndProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = brush;
  wc.hIcon = icon;
  wc.lpszClassName = name;
  return AfxRegisterClass(wc);
}
}  // namespace

BOOL AfxRegisterControlClass(LPCSTR lpszName, UINT nStyle, HBRUSH hbrBackground, HCURSOR hCursor) {
  WNDCLASSA wc{};
  // A global class can be found by code that creates windows under another module's instance
  // handle.
  wc.style = CS_GLOBALCLASS | nStyle;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.lpszClassName = lpszName;
  return AfxRegisterClass(wc);
}

// Takes the ANSI structure but registers a wide class, so its windows are Unicode ones. A name
// already registered counts as success and keeps its old settings; a second call with other values
// changes nothing.
BOOL AfxRegisterClass(const WNDCLASSA& wc) {
  const std::wstring name = viz_os::wide_text(wc.lpszClassName);
  WNDCLASSW wide{};
  if (::GetClassInfoW(wc.hInstance, name.c_str(), &wide)) return TRUE;
  wide.style = wc.style;
  // In a wide class DefWindowProcA would read wide text as ANSI, so its wide twin takes its place.
  wide.lpfnWndProc = wc.lpfnWndProc == ::DefWindowProcA ? ::DefWindowProcW : wc.lpfnWndProc;
  wide.cbClsExtra = wc.cbClsExtra;
  wide.cbWndExtra = wc.cbWndExtra;
  wide.hInstance = wc.hInstance;
  wide.hIcon = wc.hIcon;
  wide.hCursor = wc.hCursor;
  wide.hbrBackground = wc.hbrBackground;
  wide.lpszClassName = name.c_str();
  return ::RegisterClassW(&wide) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Can be called repeatedly, as existing classes are accepted. The &= runs every registration even
// after one has failed.
BOOL AfxEnsureWndClasses() {
  BOOL ok = RegisterOne(AFX_WND_CLASS, CS_DBLCLKS, nullptr, nullptr);
  // Windows takes a system colour plus one as a class brush; the one keeps colour 0 apart from a
  // null brush.
  ok &= RegisterOne(AFX_FRAME_CLASS, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                    ::LoadIcon(nullptr, IDI_APPLICATION));
  ok &= RegisterOne(AFX_MDIFRAME_CLASS, CS_DBLCLKS, nullptr, ::LoadIcon(nullptr, IDI_APPLICATION));
  ok &= RegisterOne(AFX_CONTROLBAR_CLASS, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
  return ok;
}

// The name is made from the parameters, so equal requests share one class. It lives in a
// per-thread buffer that the next call on this thread overwrites, so use or copy it before then.
// Failure throws.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  thread_local char name[96];
  HINSTANCE hInst = AfxGetInstanceHandle();
  std::snprintf(name, sizeof name, "Afx:%p:%x:%p:%p:%p", static_cast<void*>(hInst), nClassStyle,
                static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
  WNDCLASSA wc{};
  wc.style = nClassStyle;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = hInst;
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.hIcon = hIcon;
  wc.lpszClassName = name;
  if (!AfxRegisterClass(wc)) AfxThrowResourceException();
  return name;
}

// ---- CWnd ----

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
  // Only the object that the permanent map names as the owner destroys the window; temporary
  // wrappers just let go.
  if (m_hWnd && !m_bTemporary && FromHandlePermanent(m_hWnd) == this) {
    // The object goes first: the window must not call back into a half-destroyed object's
    // PostNcDestroy.
    m_bInDestructor = true;
    ::DestroyWindow(m_hWnd);
    // A handle still set here means WM_NCDESTROY did not clear it, and the map must not keep a
    // pointer to a dead object.
    if (m_hWnd) AfxGetThreadState()->m_permanentWnd.erase(m_hWnd);
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (!hWnd) return nullptr;
  auto& map = AfxGetThreadState()->m_permanentWnd;
  auto it = map.find(hWnd);
  return it == map.end() ? nullptr : it->second;
}

// Returns the bound object if there is one, else a temporary wrapper that later calls for the same
// handle share. Do not store the result: AfxDeleteTempMaps deletes the wrappers.
CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* p = FromHandlePermanent(hWnd)) return p;
  auto& temp = AfxGetThreadState()->m_temporaryWnd;
  auto it = temp.find(hWnd);
  if (it != temp.end()) return it->second;
  CWnd* p = new CWnd;
  p->m_hWnd = hWnd;
  p->m_bTemporary = true;
  temp.emplace(hWnd, p);
  return p;
}

void AfxDeleteTempMaps() {
  AFX_THREAD_STATE* st = AfxGetThreadState();
  // The map is moved out before the deletes, so a FromHandle call made meanwhile fills a fresh map
  // and not the one being walked.
  auto temp = std::move(st->m_temporaryWnd);
  st->m_temporaryWnd.clear();
  for (auto& [h, p] : temp) {
    p->m_hWnd = nullptr;
    delete p;
  }
  AfxDeleteTempGdiMaps();
}

// Only enters the pair in the map. The window procedure is unchanged, so messages do not reach the
// object through this call alone; SubclassWindow adds that step. A handle already bound on this
// thread is refused.
BOOL CWnd::Attach(HWND hWndNew) {
  if (!hWndNew || FromHandlePermanent(hWndNew)) return FALSE;
  m_hWnd = hWndNew;
  AfxGetThreadState()->m_permanentWnd[hWndNew] = this;
  return TRUE;
}

// The window lives on, and its procedure is not touched.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) AfxGetThreadState()->m_permanentWnd.erase(h);
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // The map entry must exist before the procedure is swapped, because AfxWndProc gives messages of
  // unmapped windows to DefWindowProcW.
  if (!Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
  // Keeping AfxWndProc as the earlier procedure would make default handling recurse without end.
  if (old != AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND h = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
  return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  // The procedure is put back before the map entry goes, for the same reason that SubclassWindow
  // adds them the other way round.
  if (m_pfnSuper) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

// Runs before the window is made, and CreateEx reads everything back from cs, so an override can
// change the class, style or position, or return FALSE to cancel.
BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  if (!cs.lpszClass) {
    AfxEnsureWndClasses();
    cs.lpszClass = AFX_WND_CLASS;
  }
  return TRUE;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
  // Turns edges into a size: (10, 10, 110, 60) becomes 100 by 50. For a child window, the menu
  // parameter carries the control ID.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, AfxGetSafeHwnd(pParentWnd),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, AfxGetSafeHwnd(pParentWnd),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  CREATESTRUCTA cs{};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = static_cast<LONG>(dwStyle);
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  if (!PreCreateWindow(cs)) {
    // A refusal ends like any failed creation, with PostNcDestroy. An object that deletes itself
    // there is gone when this returns FALSE.
    PostNcDestroy();
    return FALSE;
  }
  // The announcement waits until PreCreateWindow is done, so a window created in there cannot take
  // this object's place.
  AfxHookWindowCreate(this);
  // The class may be an atom packed into the pointer, which must be passed on as it is and never
  // read as text.
  const std::wstring wideClass = IS_INTRESOURCE(cs.lpszClass) ? std::wstring() : viz_os::wide_text(cs.lpszClass);
  const std::wstring wideName = viz_os::wide_text(cs.lpszName ? cs.lpszName : "");
  HWND hWnd = ::CreateWindowExW(
      cs.dwExStyle, IS_INTRESOURCE(cs.lpszClass) ? reinterpret_cast<LPCWSTR>(cs.lpszClass) : wideClass.c_str(),
      cs.lpszName ? wideName.c_str() : nullptr, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy, cs.hwndParent,
      cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // Only the pointer value is compared, so this works even if a failed creation has already led
  // the object to delete itself.
  bool bound = AfxUnhookWindowCreate(this);
  // Not bound: the window never reached WM_NCCREATE, so PostNcDestroy did not run either.
  if (!hWnd && !bound) PostNcDestroy();
  return hWnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // If the object deletes itself in PostNcDestroy, it no longer exists when this call returns.
  return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The window is wide, its notification handlers read the ANSI structures: the
  // controls below it are asked to send those.
  if (message == WM_NOTIFYFORMAT && lParam == NF_QUERY) return NFR_ANSI;
  LRESULT lResult = 0;
  if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

// Commands and notifications are routed by control ID; other messages are looked up in the message
// map. FALSE means that nothing took the message and the default procedure should have it.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    LRESULT r = 0;
    if (!OnNotify(wParam, lParam, &r)) return FALSE;
    *pResult = r;
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), message, 0, 0);
  if (!e) return FALSE;
  AFX_CALL call{message, wParam, lParam, 0, 0, nullptr, nullptr, 0};
  e->pfn(this, call);
  *pResult = call.lResult;
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A procedure obtained from a window may be a special handle for ANSI and Unicode translation,
  // so it has to be called through CallWindowProcW.
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Passes on the parameters as they arrived, not as a handler may have changed them. It is
// meaningful only while a handler is running.
LRESULT CWnd::Default() {
  const MSG& m = AfxGetThreadState()->m_lastSentMsg;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

// A control's own object is offered its notification first, then the command goes along the
// OnCmdMsg route. Without a control handle the source is a menu or an accelerator.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
  int nCode = HIWORD(wParam);
  AFX_THREAD_STATE* st = AfxGetThreadState();
  if (!hWndCtrl) {
    if (nID == 0) return FALSE;
    nCode = CN_COMMAND;  // menu (0) or accelerator (1)
  } else {
    // Notifications to a locked-out window are swallowed by reporting them as handled.
    if (st->m_hLockoutNotifyWindow == m_hWnd) return TRUE;
    if (CWnd* pChild = FromHandlePermanent(hWndCtrl); pChild && pChild != this) {
      LRESULT r = 0;
      if (pChild->OnChildNotify(WM_COMMAND, wParam, lParam, &r)) return TRUE;
    }
    if (nID == 0) return FALSE;
  }
  if (nCode == CN_COMMAND) {
    // A command whose user interface says disabled is not run.
    CTestCmdUI state;
    state.m_nID = nID;
    // The update handlers run just before the command, so an accelerator for a disabled item does
    // nothing even if its menu was never opened.
    OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
    if (!state.m_bEnabled) return TRUE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
  HWND hWndCtrl = pNMHDR->hwndFrom;
  UINT nID = static_cast<UINT>(pNMHDR->idFrom);
  int nCode = static_cast<int>(pNMHDR->code);
  AFX_THREAD_STATE* st = AfxGetThreadState();
  if (st->m_hLockoutNotifyWindow == m_hWnd) return TRUE;
  if (CWnd* pChild = FromHandlePermanent(hWndCtrl); pChild && pChild != this) {
    if (pChild->OnChildNotify(WM_NOTIFY, 0, lParam, pResult)) return TRUE;
  }
  AFX_NOTIFY notify{pResult, pNMHDR};
  // WM_NOTIFY in the high word keeps these codes apart from WM_COMMAND codes of the same number.
  // NM_CLICK, which is -2, becomes 0x004EFFFE.
  return OnCmdMsg(nID, static_cast<int>(MAKELONG(static_cast<WORD>(nCode), WM_NOTIFY)), &notify, nullptr);
}

void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT) {
  ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, GetExStyle());
}

void CWnd::WinHelp(DWORD_PTR dwData, UINT nCmd) {
  if (CWinApp* pApp = AfxGetApp()) pApp->WinHelp(dwData, nCmd);
}

// Offers the message to each bound object from the target window up to and including hWndStop, and
// ends at the first that takes it. GetParent also returns the owner of a popup, so without
// hWndStop on the way the walk can pass from a dialog to its owner.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (pWnd && pWnd->PreTranslateMessage(pMsg)) return TRUE;
    if (hWnd == hWndStop) break;
  }
  return FALSE;
}

CWnd* CWnd::GetTopLevelParent() const {
  HWND h = m_hWnd;
  // The style test stops at the first window that is not a child, so the climb does not go on to a
  // popup's owner.
  for (HWND p; (p = ::GetParent(h)) != nullptr && (::GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD);) h = p;
  return FromHandle(h);
}

// Searches all direct children before going a level deeper. With bOnlyPerm, a match that has no
// bound object does not end the search.
CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const {
  for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetNextWindow(h, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(h) == nID) {
      CWnd* p = bOnlyPerm ? FromHandlePermanent(h) : FromHandle(h);
      if (p) return p;
    }
  }
  for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetNextWindow(h, GW_HWNDNEXT)) {
    CWnd tmp;
    tmp.m_hWnd = h;
    // The stack object borrows the handle: the flag and the later reset keep its destructor from
    // destroying the window.
    tmp.m_bTemporary = true;
    CWnd* p = tmp.GetDescendantWindow(nID, bOnlyPerm);
    tmp.m_hWnd = nullptr;
    if (p) return p;
  }
  return nullptr;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  // The handles are collected first, because a handler may destroy or reorder siblings and upset a
  // walk from one window to the next.
  std::vector<HWND> children;
  for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetNextWindow(h, GW_HWNDNEXT)) children.push_back(h);
  for (HWND h : children) {
    if (!::IsWindow(h)) continue;  // an earlier handler destroyed it
    // With bOnlyPerm a child without an object is skipped, yet a deep call still visits its
    // children.
    if (!bOnlyPerm || FromHandlePermanent(h)) ::SendMessageA(h, message, wParam, lParam);
    if (bDeep && ::IsWindow(h) && ::GetTopWindow(h)) {
      CWnd tmp;
      tmp.m_hWnd = h;
      tmp.m_bTemporary = true;
      tmp.SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
      tmp.m_hWnd = nullptr;
    }
  }
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD style = GetStyle();
  // Removal comes first, so a bit named in both masks ends up set.
  DWORD next = (style & ~dwRemove) | dwAdd;
  if (style == next) return FALSE;
  ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(next));
  // Windows caches frame data, so a change to border or caption styles needs SWP_FRAMECHANGED in
  // nFlags to show.
  if (nFlags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD style = GetExStyle();
  DWORD next = (style & ~dwRemove) | dwAdd;
  if (style == next) return FALSE;
  ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(next));
  if (nFlags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

// A RECT is laid out as two points, top left and bottom right, and each is converted in place.
void CWnd::ScreenToClient(LPRECT r) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}

void CWnd::ClientToScreen(LPRECT r) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  // Centres over the given window, else the owner, else the parent, and with none of these in the
  // work area of the screen.
  HWND hOwner = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
  if (!hOwner) hOwner = ::GetParent(m_hWnd);
  RECT rcOwner, rc;
  if (hOwner)
    ::GetWindowRect(hOwner, &rcOwner);
  else
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcOwner, 0);
  ::GetWindowRect(m_hWnd, &rc);
  // Half of the summed edges less the window's width: an owner from 100 to 500 and a width of 200
  // give 200, so the window spans 200 to 400.
  int x = (rcOwner.left + rcOwner.right - (rc.right - rc.left)) / 2;
  int y = (rcOwner.top + rcOwner.bottom - (rc.bottom - rc.top)) / 2;
  // The rectangles are in screen coordinates, while a child is placed in its parent's client
  // coordinates.
  if (GetStyle() & WS_CHILD) {
    POINT p{x, y};
    ::ScreenToClient(::GetParent(m_hWnd), &p);
    x = p.x;
    y = p.y;
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void AfxSetCaptionText(HWND hWnd, LPCSTR lpszText) {
  const std::string text = lpszText ? lpszText : "";
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // ASCII bytes mean the same in UTF-8 and in the ANSI code page, so such text can take the
  // ordinary route.
  if (ascii) {
    ::SetWindowTextA(hWnd, text.c_str());
  } else if (::IsWindowUnicode(hWnd)) {
    ::SetWindowTextW(hWnd, viz_os::wide_text(text).c_str());
  } else {
    // The window keeps its caption as wide text; an ANSI window procedure would
    // narrow it to the code page on the way, so the wide text goes in directly.
    ::DefWindowProcW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(viz_os::wide_text(text).c_str()));
  }
}

CString AfxGetCaptionText(HWND hWnd) {
  wchar_t text[1024] = {};
  // Reads the stored caption without sending WM_GETTEXT, so the window's own procedure has no say
  // in it. Text beyond 1023 UTF-16 units is cut off.
  const int n = ::InternalGetWindowText(hWnd, text, static_cast<int>(std::size(text)));
  return CString(viz_os::utf8_text(std::wstring_view(text, n > 0 ? static_cast<std::size_t>(n) : 0)).c_str());
}

void CWnd::SetCaptionText(LPCSTR lpsz) { AfxSetCaptionText(m_hWnd, lpsz); }

CString CWnd::GetCaptionText() const { return AfxGetCaptionText(m_hWnd); }

void CWnd::GetWindowText(CString& s) const { s = AfxGetWindowText(m_hWnd).c_str(); }

// nMax includes the terminator. For a text of one two-byte character and nMax 2, one byte would
// fit, but it would split the character, so the result is empty and 0 is returned.
int CWnd::GetWindowText(LPSTR lpsz, int nMax) const {
  if (!lpsz || nMax <= 0) return 0;
  const std::string text = AfxGetWindowText(m_hWnd);
  // cut at a character's start, so that the copy stays UTF-8
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(nMax - 1));
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.copy(lpsz, n);
  lpsz[n] = '\0';
  return static_cast<int>(n);
}

// Counts UTF-8 bytes without the terminator, so a buffer for the text needs one more.
int CWnd::GetWindowTextLength() const { return static_cast<int>(AfxGetWindowText(m_hWnd).size()); }

void AfxSetWindowText(HWND hWnd, LPCSTR lpszText) {
  ::SetWindowTextW(hWnd, viz_os::wide_text(lpszText ? lpszText : "").c_str());
}

void CWnd::SetWindowText(LPCSTR lpsz) { AfxSetWindowText(m_hWnd, lpsz); }

void CWnd::SetDlgItemText(int nID, LPCSTR lpsz) {
  ::SetDlgItemTextW(m_hWnd, nID, viz_os::wide_text(lpsz ? lpsz : "").c_str());
}

LRESULT AfxSendTextMessage(HWND hWnd, UINT message, WPARAM wParam, const std::string& text) {
  // The wide text is a temporary that lives until the call returns. That suits a synchronous send;
  // a posted message would find it gone.
  return ::SendMessageW(hWnd, message, wParam, reinterpret_cast<LPARAM>(viz_os::wide_text(text).c_str()));
}

namespace {
std::string list_entry(HWND hWnd, UINT length_message, UINT text_message, WPARAM index) {
  const LRESULT length = ::SendMessageW(hWnd, length_message, index, 0);
  // An error for a bad index is negative and an empty entry is zero; both give an empty string.
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT n = ::SendMessageW(hWnd, text_message, index, reinterpret_cast<LPARAM>(text.data()));
  // The count is held to the length asked for earlier, so the view stays inside the buffer if the
  // entry has changed in between.
  return viz_os::utf8_text(std::wstring_view(text.data(), n > 0 ? static_cast<std::size_t>(std::min(n, length)) : 0));
}
}  // namespace

std::string AfxGetListBoxText(HWND hWnd, WPARAM index) { return list_entry(hWnd, LB_GETTEXTLEN, LB_GETTEXT, index); }

std::string AfxGetComboBoxText(HWND hWnd, WPARAM index) {
  return list_entry(hWnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
}

std::string AfxGetWindowText(HWND hWnd) {
  std::wstring text(static_cast<std::size_t>(std::max(::GetWindowTextLengthW(hWnd), 0)) + 1, L'\0');
  // Windows may report a length greater than the real one, so the number of characters actually
  // copied decides the result.
  const int n = ::GetWindowTextW(hWnd, text.data(), static_cast<int>(text.size()));
  return viz_os::utf8_text(std::wstring_view(text.data(), n > 0 ? static_cast<std::size_t>(n) : 0));
}

int CWnd::GetDlgItemText(int nID, CString& s) const {
  HWND h = ::GetDlgItem(m_hWnd, nID);
  s.Empty();
  // A missing control and an empty one both return 0 with s empty.
  if (!h) return 0;
  CWnd tmp;
  tmp.m_hWnd = h;
  tmp.m_bTemporary = true;
  tmp.GetWindowText(s);
  tmp.m_hWnd = nullptr;
  return s.GetLength();
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
  CWinApp* pApp = AfxGetApp();
  // Without a caption the application's name is used, or an empty string if there is none.
  if (!lpszCaption) lpszCaption = pApp && pApp->m_pszAppName ? pApp->m_pszAppName : "";
  return ::MessageBoxW(m_hWnd, viz_os::wide_text(lpszText ? lpszText : "").c_str(),
                       viz_os::wide_text(lpszCaption).c_str(), nType);
}

// Only records the result and clears the flag. The window is not destroyed here, and RunModalLoop
// leaves at its next check.
void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  m_nFlags &= ~WF_CONTINUEMODAL;
  ::PostMessageA(m_hWnd, WM_NULL, 0, 0);  // wake the loop
}

// Alternates between idle work while the queue is empty and handling messages, until the window is
// gone, ContinueModal says no, or WM_QUIT arrives.
int CWnd::RunModalLoop(DWORD dwFlags) {
  m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
  HWND hWndSelf = m_hWnd;
  HWND hWndParent = ::GetParent(m_hWnd);
  // A hidden window is shown only at the first idle moment, after the messages already waiting
  // have been handled.
  bool bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  bool bIdle = true;
  LONG lIdleCount = 0;
  MSG msg;
  for (;;) {
    while (bIdle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (bShowIdle) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        bShowIdle = false;
      }
      // The parent hears of idleness only in the first round of an idle period. WM_KICKIDLE then
      // repeats with a rising count until it returns 0 or a message arrives.
      if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent && lIdleCount == 0)
        ::SendMessageA(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(hWndSelf));
      if ((dwFlags & MLF_NOKICKIDLE) || !::SendMessageA(hWndSelf, WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++))
        bIdle = false;
      if (!::IsWindow(hWndSelf) || !ContinueModal()) goto done;
    }
    do {
      if (!::GetMessageW(&msg, nullptr, 0, 0)) {
        // WM_QUIT ends the modal loop and is passed on to the outer loop.
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        m_nModalResult = -1;
        goto done;
      }
      // Exceptions are caught for each message, so one failing handler does not end the modal
      // loop.
      try {
        CWinThread* pThread = AfxGetThread();
        if (!AfxIsDroppedKickIdle(&msg) && !(pThread && pThread->PreTranslateMessage(&msg))) {
          ::TranslateMessage(&msg);
          ::DispatchMessageW(&msg);
        }
      } catch (CException* e) {
        AfxTraceCaughtException("modal loop");
        e->Delete();
        ++AfxGetThreadState()->m_nExceptionsCaught;
      } catch (...) {
        AfxTraceCaughtException("modal loop");
        ++AfxGetThreadState()->m_nExceptionsCaught;
      }
      // The handler just run may have destroyed the window or ended the loop. IsWindow works on
      // the saved handle, since m_hWnd is null after destruction.
      if (!::IsWindow(hWndSelf) || !ContinueModal()) goto done;
      if (bShowIdle && (msg.message == 0x118 || msg.message == WM_SYSKEYDOWN)) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        bShowIdle = false;
      }
      // Mouse moves and painting do not restart idle work; otherwise it would run again at every
      // small movement of the pointer.
      if (msg.message != WM_MOUSEMOVE && msg.message != WM_NCMOUSEMOVE && msg.message != WM_PAINT &&
          msg.message != 0x118) {
        bIdle = true;
        lIdleCount = 0;
      }
    } while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
done:
  // The result is read from the object even when the window is gone, so the object must outlive
  // this call.
  if (::IsWindow(hWndSelf)) m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  return m_nModalResult;
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  CCmdUI state;
  CWnd wndTemp;
  for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetNextWindow(h, GW_HWNDNEXT)) {
    state.m_nID = static_cast<UINT>(::GetDlgCtrlID(h));
    CWnd* pCtrl = FromHandlePermanent(h);
    if (!pCtrl) {
      // One wrapper on the stack serves every control without an object. Its handle is cleared at
      // the end because it owns none of these windows.
      wndTemp.m_hWnd = h;
      wndTemp.m_bTemporary = true;
      pCtrl = &wndTemp;
    }
    state.m_pOther = pCtrl;
    // Only push buttons take part, as the other controls have no command.
    bool isButton =
        (::SendMessageA(h, WM_GETDLGCODE, 0, 0) & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
    if (isButton) state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
  wndTemp.m_hWnd = nullptr;
}

// Bars with IDs from nIDFirst to nIDLast receive the shared layout in turn through WM_SIZEPARENT,
// in the order of the child windows, and the nIDLeftOver window gets the rectangle that remains.
void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch) {
  AFX_SIZEPARENTPARAMS layout{};
  layout.bStretch = bStretch;
  layout.sizeTotal = SIZE{0, 0};
  if (lpRectClient)
    layout.rect = *lpRectClient;
  else
    ::GetClientRect(m_hWnd, &layout.rect);
  // A query passes no deferral handle, so this function moves nothing. The 8 is only a first size,
  // as Windows enlarges the batch when needed.
  layout.hDWP = nFlag == reposQuery ? nullptr : ::BeginDeferWindowPos(8);
  HWND hLeftOver = nullptr;
  std::vector<HWND> children;
  for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetNextWindow(h, GW_HWNDNEXT)) children.push_back(h);
  for (HWND h : children) {
    UINT nID = static_cast<UINT>(::GetDlgCtrlID(h));
    if (nID == nIDLeftOver)
      hLeftOver = h;
    else if (nID >= nIDFirst && nID <= nIDLast && FromHandlePermanent(h))
      ::SendMessageA(h, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
  }
  if (nFlag == reposQuery) {
    // With bStretch a query returns the remaining rectangle, otherwise the total size placed at
    // the origin.
    if (bStretch && lpRectParam)
      *lpRectParam = layout.rect;
    else if (lpRectParam) {
      lpRectParam->left = lpRectParam->top = 0;
      lpRectParam->right = layout.sizeTotal.cx;
      lpRectParam->bottom = layout.sizeTotal.cy;
    }
    return;
  }
  if (nFlag == reposExtra && lpRectParam) {
    // For reposExtra the four values are margins to take off each side, not a rectangle.
    layout.rect.left += lpRectParam->left;
    layout.rect.top += lpRectParam->top;
    layout.rect.right -= lpRectParam->right;
    layout.rect.bottom -= lpRectParam->bottom;
  }
  if (hLeftOver) {
    RECT r = layout.rect;
    // If the bars need more room than there is, the remaining window shrinks to zero size instead
    // of a negative one.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    // A failed DeferWindowPos returns null and the batch is lost, so the handle is checked before
    // each further use.
    if (layout.hDWP)
      layout.hDWP = ::DeferWindowPos(layout.hDWP, hLeftOver, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                     SWP_NOACTIVATE | SWP_NOZORDER);
  }
  if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
}

namespace {
thread_local HWND t_kick_idle_receiver = nullptr;
}  // namespace

void AfxSetKickIdleReceiver(HWND hWnd) { t_kick_idle_receiver = hWnd; }

BOOL AfxIsDroppedKickIdle(const MSG* pMsg) {
  // Only a WM_KICKIDLE addressed to the registered window gets through. While none is registered,
  // every one is dropped.
  return pMsg->message == WM_KICKIDLE && (!pMsg->hwnd || pMsg->hwnd != t_kick_idle_receiver);
}

// Without pfnDone this pumps for the whole timeout and returns TRUE. A timeout of 0 handles no
// messages and only asks pfnDone once.
BOOL AfxPumpMessagesUntil(DWORD dwTimeout, BOOL (*pfnDone)(void*), void* pData) {
  DWORD start = ::GetTickCount();
  MSG msg;
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  while (::GetTickCount() - start < dwTimeout) {
    if (pfnDone && pfnDone(pData)) return TRUE;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // WM_QUIT ends the wait early and is posted again, so that the outer loop sees it too.
      if (msg.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        return pfnDone ? pfnDone(pData) : TRUE;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // Asked again after the queue is drained, as those messages may have met the condition. The
    // wait that follows lasts at most 10 ms, so changes that come without a message are noticed as
    // well.
    if (pfnDone && pfnDone(pData)) return TRUE;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return pfnDone ? pfnDone(pData) : TRUE;
}
