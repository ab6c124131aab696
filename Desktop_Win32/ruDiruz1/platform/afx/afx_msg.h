// Message maps, command targets and command-UI updates.
#ifndef KAVRA_AFX_MSG_H
#define KAVRA_AFX_MSG_H

#include <windows.h>
#include <commctrl.h>

#include "platform/afx/afx_object.h"
#include "platform/afx/afx_res.h"

#ifndef GET_X_LPARAM
// The cast through short keeps the sign. A low word of 0xFFF6 gives -10, where plain LOWORD would
// give 65526, and such values are normal on a monitor left of the primary one or while the mouse
// is captured.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))
#endif

// Framework window messages.
#define WM_SIZEPARENT 0x0361
// The numbers run on from 0x0361 to 0x036E, below WM_USER (0x0400), so they stay clear of the
// messages a window class numbers from WM_USER up.
#define WM_SETMESSAGESTRING 0x0362
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
#define WM_COMMANDHELP 0x0365
#define WM_HELPHITTEST 0x0366
#define WM_EXITHELPMODE 0x0367
#define WM_RECALCPARENT 0x0368
#define WM_SIZECHILD 0x0369
#define WM_KICKIDLE 0x036A
#define WM_QUERYCENTERWND 0x036B
#define WM_DISABLEMODAL 0x036C
#define WM_FLOATSTATUS 0x036D
#define WM_ACTIVATETOPLEVEL 0x036E

// Command codes given to OnCmdMsg.
#define CN_COMMAND 0
// As a UINT this is 0xFFFFFFFF. A code taken from the high word of WM_COMMAND is at most 0xFFFF,
// so an update request can't be mistaken for a control's notification.
#define CN_UPDATE_COMMAND_UI (static_cast<UINT>(-1))

#define afx_msg

// Forward declarations are enough for the pointers here, but the ON_WM_ macros call
// CWnd::FromHandle and CMenu::FromHandle, so a source file that uses those entries needs the full
// classes.
class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;

// What a message-map handler receives; the handler stores the result it wants returned.
struct AFX_CALL {
  // The entries' lambdas unpack these raw values into typed arguments, so the one AFX_HANDLER
  // signature serves handlers of every shape.
  UINT nMessage;
  WPARAM wParam;
  LPARAM lParam;
  UINT nID;          // command or control id
  UINT nCode;        // notification code
  void* pExtra;      // CCmdUI* for updates, NMHDR* for notifications
  LRESULT* pResult;  // notification result
  // Entries whose handler returns nothing never write this, so the message then answers with
  // whatever the caller put here before the call.
  LRESULT lResult;   // window-message result
};

// Returns FALSE when the handler declines (ON_COMMAND_EX and ON_NOTIFY_EX handlers).
using AFX_HANDLER = BOOL (*)(CCmdTarget* pTarget, AFX_CALL& call);

// The entry macros fill this by position, so changing the order of the fields means changing every
// macro that writes a braced entry.
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;    // WM_COMMAND / WM_NOTIFY for command and notification entries
  UINT nCode;       // CN_COMMAND, CN_UPDATE_COMMAND_UI or a notification code
  UINT nID;         // first id (0 for plain window messages)
  // Entries for a single id store it in both nID and nLastID, so one range test can serve single
  // ids and ranges alike.
  UINT nLastID;     // last id of a range
  // Each entry holds a lambda without captures, which converts to a plain function pointer; the
  // object arrives as an argument instead.
  AFX_HANDLER pfn;  // null in the terminating entry
};

struct AFX_MSGMAP {
  // This is a function rather than a pointer to the base's map because each map is a static local,
  // built when its function first runs. Maps in different source files therefore don't depend on
  // the order of static initialization.
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Filled by OnCmdMsg instead of calling the handler: tells whether a handler exists.
struct AFX_CMDHANDLERINFO {
  // Neither pointer carries ownership. pEntry points into a class's static table, but pTarget is
  // good only as long as the target object lives.
  CCmdTarget* pTarget;
  const AFX_MSGMAP_ENTRY* pEntry;
};

// For ON_NOTIFY entries routed through OnCmdMsg.
struct AFX_NOTIFY {
  // The WM_NOTIFY lambdas read AFX_CALL::pExtra as the NMHDR* itself, so this pair has to be
  // unpacked into pExtra and pResult before an entry is called.
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// Access stays public after this macro, so members declared below it need their own access label.
// The static function names one class's map, which a derived map links to; the virtual one finds
// the map of the object's actual class.
#define DECLARE_MESSAGE_MAP()                   \
public:                                         \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

// Opens a function and an array that END_MESSAGE_MAP closes, so only entry macros may stand
// between them. The lambdas sit inside a static member of theClass and can therefore call its
// private and protected handlers. ThisClass is marked maybe_unused because a map with no entries
// never names it.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass = baseClass;                                                 \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// The entry macros bring their own trailing comma, so the terminator follows directly and an empty
// map is still a valid array of one element. Any search must stop at the null pfn, because no
// length is stored.
#define END_MESSAGE_MAP()                                                                       \
  { 0, 0, 0, 0, nullptr }                                                                       \
  }                                                                                             \
  ;                                                                                             \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                           \
  }

// Works only inside the entry lambdas, whose target parameter is named t. The cast isn't checked:
// an entry may be called only with an object of the class whose map holds it, or of one derived
// from it.
#define AFX_THIS static_cast<ThisClass*>(t)

// ---- Commands ----
#define ON_COMMAND(id, memberFxn)                                                                               \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), [](CCmdTarget* t, AFX_CALL&) -> BOOL { \
     AFX_THIS->memberFxn();                                                                                     \
     return TRUE;                                                                                               \
   }},
// The handler's own BOOL becomes the entry's result, whereas ON_COMMAND reports TRUE whatever its
// handler did. The id is passed too, so one member can serve several entries.
#define ON_COMMAND_EX(id, memberFxn)                                     \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), \
   [](CCmdTarget* t, AFX_CALL& c) -> BOOL { return AFX_THIS->memberFxn(c.nID); }},
// The handler gets the id that was actually chosen, not the first of the range: with 200 to 203
// mapped, choosing 202 calls memberFxn(202), and nID - 200 gives the index 2.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                                       \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), [](CCmdTarget* t, AFX_CALL& c) -> BOOL { \
     AFX_THIS->memberFxn(c.nID);                                                                                      \
     return TRUE;                                                                                                     \
   }},
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn)                           \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), \
   [](CCmdTarget* t, AFX_CALL& c) -> BOOL { return AFX_THIS->memberFxn(c.nID); }},
// The same id may also have an ON_COMMAND entry, since the two differ in nCode. pExtra is cast
// from void* unchecked, so whoever sends this code must pass a CCmdUI*.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                        \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), static_cast<UINT>(id), \
   [](CCmdTarget* t, AFX_CALL& c) -> BOOL {                                        \
     AFX_THIS->memberFxn(static_cast<CCmdUI*>(c.pExtra));                          \
     return TRUE;                                                                  \
   }},
// Unlike the command ranges, the handler isn't given the id as an argument; it has to read m_nID
// from the CCmdUI to tell the items apart.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                              \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), static_cast<UINT>(idLast), \
   [](CCmdTarget* t, AFX_CALL& c) -> BOOL {                                            \
     AFX_THIS->memberFxn(static_cast<CCmdUI*>(c.pExtra));                              \
     return TRUE;                                                                      \
   }},
// Control notifications through WM_COMMAND (BN_CLICKED and the like).
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                               \
  {WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), \
   [](CCmdTarget* t, AFX_CALL&) -> BOOL {                                                    \
     AFX_THIS->memberFxn();                                                                  \
     return TRUE;                                                                            \
   }},
// Only the id tells the handler which control of the range sent the notification; neither its
// window handle nor the code is passed on.
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                     \
  {WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(idLast), \
   [](CCmdTarget* t, AFX_CALL& c) -> BOOL {                                                      \
     AFX_THIS->memberFxn(c.nID);                                                                 \
     return TRUE;                                                                                \
   }},
// BN_CLICKED is 0, the same as CN_COMMAND, so this makes the same key as ON_COMMAND for that id. A
// button and a menu item sharing an id therefore reach the same handler, and mapping the id both
// ways in one class gives two entries with equal keys.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// An edit control sends this for changes made by SetWindowText as well as for typing, so a handler
// that sets the text again can re-enter itself.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)

// ---- WM_NOTIFY ----
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                               \
  {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), \
   [](CCmdTarget* t, AFX_CALL& c) -> BOOL {                                                 \
     AFX_THIS->memberFxn(static_cast<NMHDR*>(c.pExtra), c.pResult);                         \
     return TRUE;                                                                           \
   }},
// The common controls' codes are negative: NM_CLICK (-2) is stored here as 0xFFFFFFFE. The
// MAKELONG form given to OnCmdMsg keeps only the low word, 0xFFFE, so a comparison has to allow
// for the lost upper half.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                     \
  {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(idLast), \
   [](CCmdTarget* t, AFX_CALL& c) -> BOOL {                                                     \
     AFX_THIS->memberFxn(c.nID, static_cast<NMHDR*>(c.pExtra), c.pResult);                      \
     return TRUE;                                                                               \
   }},
// The handler's BOOL says whether it took the notification, while the value for the control goes
// through pResult. The two are separate, so a handler can take a notification and still answer 0.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                            \
  {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), \
   [](CCmdTarget* t, AFX_CALL& c) -> BOOL {                                                 \
     return AFX_THIS->memberFxn(c.nID, static_cast<NMHDR*>(c.pExtra), c.pResult);           \
   }},
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                                  \
  {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(idLast), \
   [](CCmdTarget* t, AFX_CALL& c) -> BOOL {                                                     \
     return AFX_THIS->memberFxn(c.nID, static_cast<NMHDR*>(c.pExtra), c.pResult);               \
   }},

// ---- Window messages ----
#define AFX_WM_ENTRY(msg, body)                                              \
  {static_cast<UINT>(msg), 0, 0, 0, [](CCmdTarget* t, AFX_CALL& c) -> BOOL { \
     body;                                                                   \
     return TRUE;                                                            \
   }},

// The commas in this body are protected by the call's parentheses. A body with a bare comma would
// be split into extra arguments of AFX_WM_ENTRY.
#define ON_MESSAGE(message, memberFxn) AFX_WM_ENTRY(message, c.lResult = AFX_THIS->memberFxn(c.wParam, c.lParam))
// A thread message is posted, so nobody waits for an answer; whatever the member returns is
// dropped and lResult stays as it was.
#define ON_THREAD_MESSAGE(message, memberFxn) AFX_WM_ENTRY(message, AFX_THIS->memberFxn(c.wParam, c.lParam))

// The result matters: -1 from OnCreate makes Windows destroy the new window, and the creating call
// returns NULL.
#define ON_WM_CREATE() \
  AFX_WM_ENTRY(WM_CREATE, c.lResult = AFX_THIS->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c.lParam)))
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, AFX_THIS->OnDestroy())
// This is the last message a window gets, after its children are gone, so cleanup that still needs
// child windows belongs in OnDestroy.
#define ON_WM_NCDESTROY() AFX_WM_ENTRY(WM_NCDESTROY, AFX_THIS->OnNcDestroy())
#define ON_WM_CLOSE() AFX_WM_ENTRY(WM_CLOSE, AFX_THIS->OnClose())
// OnPaint has to validate the update region, normally through BeginPaint, or Windows keeps sending
// WM_PAINT.
#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, AFX_THIS->OnPaint())
#define ON_WM_NCPAINT() AFX_WM_ENTRY(WM_NCPAINT, AFX_THIS->OnNcPaint())
// The point is in screen coordinates, unlike the mouse button and move entries, whose points are
// relative to the client area.
#define ON_WM_NCHITTEST() \
  AFX_WM_ENTRY(WM_NCHITTEST, c.lResult = AFX_THIS->OnNcHitTest(CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))))
// A nonzero result tells Windows the background is done; with 0 it stays marked for erasing, and
// BeginPaint reports that in fErase.
#define ON_WM_ERASEBKGND() \
  AFX_WM_ENTRY(WM_ERASEBKGND, c.lResult = AFX_THIS->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam))))
// Width and height are unsigned, so plain LOWORD and HIWORD are right here: lParam 0x02580320
// gives 800 by 600. The position in ON_WM_MOVE can be negative and needs the signed macros.
#define ON_WM_SIZE() \
  AFX_WM_ENTRY(WM_SIZE, AFX_THIS->OnSize(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_MOVE() AFX_WM_ENTRY(WM_MOVE, AFX_THIS->OnMove(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)))
#define ON_WM_TIMER() AFX_WM_ENTRY(WM_TIMER, AFX_THIS->OnTimer(static_cast<UINT_PTR>(c.wParam)))
// The window passed is the one losing the focus; for ON_WM_KILLFOCUS it is the one gaining it.
// Windows sends a null handle when there is no such window.
#define ON_WM_SETFOCUS() \
  AFX_WM_ENTRY(WM_SETFOCUS, AFX_THIS->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))))
#define ON_WM_KILLFOCUS() \
  AFX_WM_ENTRY(WM_KILLFOCUS, AFX_THIS->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))))
#define ON_WM_SHOWWINDOW() \
  AFX_WM_ENTRY(WM_SHOWWINDOW, AFX_THIS->OnShowWindow(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam)))
#define ON_WM_ACTIVATE()                                                                                               \
  AFX_WM_ENTRY(WM_ACTIVATE, AFX_THIS->OnActivate(LOWORD(c.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), \
                                                 HIWORD(c.wParam)))
// Both the child being left and the child being entered get this message with the same parameters,
// so the first argument is worked out by comparing lParam, the activated child, with the
// receiver's own handle. The window arguments then run activated, deactivated, the reverse of
// lParam and wParam order.
#define ON_WM_MDIACTIVATE()                                                                                  \
  AFX_WM_ENTRY(WM_MDIACTIVATE, AFX_THIS->OnMDIActivate(reinterpret_cast<HWND>(c.lParam) == AFX_THIS->m_hWnd, \
                                                       CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)),   \
                                                       CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))))
// The handler changes the structure in place, and Windows reads it back after the message returns;
// nothing goes through lResult.
#define ON_WM_GETMINMAXINFO() \
  AFX_WM_ENTRY(WM_GETMINMAXINFO, AFX_THIS->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c.lParam)))
#define ON_WM_SYSCOLORCHANGE() AFX_WM_ENTRY(WM_SYSCOLORCHANGE, AFX_THIS->OnSysColorChange())
#define ON_WM_INITMENU() \
  AFX_WM_ENTRY(WM_INITMENU, AFX_THIS->OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam))))
#define ON_WM_INITMENUPOPUP()                                                                                    \
  AFX_WM_ENTRY(WM_INITMENUPOPUP, AFX_THIS->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)), \
                                                           LOWORD(c.lParam), HIWORD(c.lParam)))
// The menu arrives as a raw HMENU, not a CMenu* as in the neighbouring entries. Flags of 0xFFFF
// with a null menu mean the menu has closed.
#define ON_WM_MENUSELECT()    \
  AFX_WM_ENTRY(WM_MENUSELECT, \
               AFX_THIS->OnMenuSelect(LOWORD(c.wParam), HIWORD(c.wParam), reinterpret_cast<HMENU>(c.lParam)))
#define ON_WM_MENUCHAR()                                                                         \
  AFX_WM_ENTRY(WM_MENUCHAR, c.lResult = AFX_THIS->OnMenuChar(LOWORD(c.wParam), HIWORD(c.wParam), \
                                                             CMenu::FromHandle(reinterpret_cast<HMENU>(c.lParam))))
// The first argument is the control's id, and 0 when the item belongs to a menu; the same holds
// for ON_WM_DRAWITEM.
#define ON_WM_MEASUREITEM()    \
  AFX_WM_ENTRY(WM_MEASUREITEM, \
               AFX_THIS->OnMeasureItem(static_cast<int>(c.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)))
#define ON_WM_DRAWITEM()    \
  AFX_WM_ENTRY(WM_DRAWITEM, \
               AFX_THIS->OnDrawItem(static_cast<int>(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)))
#define ON_WM_ENTERIDLE()    \
  AFX_WM_ENTRY(WM_ENTERIDLE, \
               AFX_THIS->OnEnterIdle(static_cast<UINT>(c.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam))))
// The clipboard is already open when this arrives, so OnRenderFormat must call SetClipboardData
// without opening it. OnRenderAllFormats, by contrast, has to open and close it itself.
#define ON_WM_RENDERFORMAT() AFX_WM_ENTRY(WM_RENDERFORMAT, AFX_THIS->OnRenderFormat(static_cast<UINT>(c.wParam)))
#define ON_WM_RENDERALLFORMATS() AFX_WM_ENTRY(WM_RENDERALLFORMATS, AFX_THIS->OnRenderAllFormats())
#define ON_WM_DESTROYCLIPBOARD() AFX_WM_ENTRY(WM_DESTROYCLIPBOARD, AFX_THIS->OnDestroyClipboard())
// The data belongs to the sender and is valid only during the call, so a handler that needs it
// later must copy it.
#define ON_WM_COPYDATA()                                                                                         \
  AFX_WM_ENTRY(WM_COPYDATA, c.lResult = AFX_THIS->OnCopyData(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), \
                                                             reinterpret_cast<PCOPYDATASTRUCT>(c.lParam)))
#define ON_WM_MOUSEMOVE()                                                       \
  AFX_WM_ENTRY(WM_MOUSEMOVE, AFX_THIS->OnMouseMove(static_cast<UINT>(c.wParam), \
                                                   CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))))
#define ON_WM_LBUTTONDOWN()                                                         \
  AFX_WM_ENTRY(WM_LBUTTONDOWN, AFX_THIS->OnLButtonDown(static_cast<UINT>(c.wParam), \
                                                       CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))))
#define ON_WM_LBUTTONUP()                                                       \
  AFX_WM_ENTRY(WM_LBUTTONUP, AFX_THIS->OnLButtonUp(static_cast<UINT>(c.wParam), \
                                                   CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))))
// Comes in place of the second WM_LBUTTONDOWN, and only to windows whose class has CS_DBLCLKS.
#define ON_WM_LBUTTONDBLCLK()                                                           \
  AFX_WM_ENTRY(WM_LBUTTONDBLCLK, AFX_THIS->OnLButtonDblClk(static_cast<UINT>(c.wParam), \
                                                           CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))))
#define ON_WM_RBUTTONDOWN()                                                         \
  AFX_WM_ENTRY(WM_RBUTTONDOWN, AFX_THIS->OnRButtonDown(static_cast<UINT>(c.wParam), \
                                                       CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))))
#define ON_WM_RBUTTONUP()                                                       \
  AFX_WM_ENTRY(WM_RBUTTONUP, AFX_THIS->OnRButtonUp(static_cast<UINT>(c.wParam), \
                                                   CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))))
// The low word is the repeat count and the high word the flags, so bit 30 of lParam, set when the
// key was already down, is tested as 0x4000 in the third argument.
#define ON_WM_KEYDOWN() \
  AFX_WM_ENTRY(WM_KEYDOWN, AFX_THIS->OnKeyDown(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_KEYUP() \
  AFX_WM_ENTRY(WM_KEYUP, AFX_THIS->OnKeyUp(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_CHAR() \
  AFX_WM_ENTRY(WM_CHAR, AFX_THIS->OnChar(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)))
// The point is in screen coordinates. When the menu is asked for from the keyboard lParam is
// 0xFFFFFFFF, which the signed macros turn into (-1, -1), the value to test for.
#define ON_WM_CONTEXTMENU()                                                                                \
  AFX_WM_ENTRY(WM_CONTEXTMENU, AFX_THIS->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), \
                                                       CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))))
#define ON_WM_SETCURSOR()                                                                                          \
  AFX_WM_ENTRY(WM_SETCURSOR, c.lResult = AFX_THIS->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), \
                                                               LOWORD(c.lParam), HIWORD(c.lParam)))
// The position travels in 16 bits and is read as signed, so 40000 would arrive as -25536; for
// longer ranges a handler should ask GetScrollInfo. lParam is null when the scrollbar is the
// window's own rather than a control.
#define ON_WM_HSCROLL()                                                                    \
  AFX_WM_ENTRY(WM_HSCROLL,                                                                 \
               AFX_THIS->OnHScroll(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)), \
                                   reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)))))
#define ON_WM_VSCROLL()                                                                    \
  AFX_WM_ENTRY(WM_VSCROLL,                                                                 \
               AFX_THIS->OnVScroll(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)), \
                                   reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)))))
#define ON_WM_MOUSEACTIVATE()                                                                            \
  AFX_WM_ENTRY(WM_MOUSEACTIVATE,                                                                         \
               c.lResult = AFX_THIS->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), \
                                                     LOWORD(c.lParam), HIWORD(c.lParam)))
// Answering 0 asks Windows not to end the session. WM_ENDSESSION follows either way, and its
// argument tells whether the session is really ending.
#define ON_WM_QUERYENDSESSION() AFX_WM_ENTRY(WM_QUERYENDSESSION, c.lResult = AFX_THIS->OnQueryEndSession())
#define ON_WM_ENDSESSION() AFX_WM_ENTRY(WM_ENDSESSION, AFX_THIS->OnEndSession(static_cast<BOOL>(c.wParam)))
// The handler takes over the drop handle and has to release it with DragFinish.
#define ON_WM_DROPFILES() AFX_WM_ENTRY(WM_DROPFILES, AFX_THIS->OnDropFiles(reinterpret_cast<HDROP>(c.wParam)))
#define ON_WM_ENTERMENULOOP() AFX_WM_ENTRY(WM_ENTERMENULOOP, AFX_THIS->OnEnterMenuLoop(static_cast<BOOL>(c.wParam)))
#define ON_WM_EXITMENULOOP() AFX_WM_ENTRY(WM_EXITMENULOOP, AFX_THIS->OnExitMenuLoop(static_cast<BOOL>(c.wParam)))
#define ON_WM_HELPINFO() \
  AFX_WM_ENTRY(WM_HELPINFO, c.lResult = AFX_THIS->OnHelpInfo(reinterpret_cast<HELPINFO*>(c.lParam)))

// Every class with a message map derives from this one, because DECLARE_MESSAGE_MAP overrides its
// GetMessageMap. The chain of maps ends at its own static map.
class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
public:
  CCmdTarget() = default;
  // CObject lets derived classes copy themselves; that is switched off here, and so for every
  // command target, since targets are referred to by address.
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;

  // Looks the command up in this object's message map chain and calls the handler.
  // nCode: CN_COMMAND, CN_UPDATE_COMMAND_UI, a WM_COMMAND notification code, or
  // MAKELONG(notification code, WM_NOTIFY) with pExtra an AFX_NOTIFY*.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;

  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  // Finds the entry of a window message (nCode 0, id 0) in the chain.
  static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode, UINT nID);
};

// The state a command's user interface is updated through (menu item, button, pane).
class CCmdUI {
public:
  CCmdUI() = default;
  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCSTR lpszText);
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  // Asks pTarget to update; disables the item when nothing handles the command.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

  // Handlers mapped to a range read this to learn which command they are updating.
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  // The menu pointers and m_pOther start out null, and a CTestCmdUI does not set them itself, so
  // an update handler must check them before use.
  CMenu* m_pMenu = nullptr;
  CMenu* m_pSubMenu = nullptr;
  CMenu* m_pParentMenu = nullptr;
  CWnd* m_pOther = nullptr;
  UINT m_nIndexMax = 0;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
};

// Records what update handlers set, without touching any user interface.
class CTestCmdUI : public CCmdUI {
public:
  // m_bEnableChanged records that a handler called Enable at all, even with the value already set.
  // Use a new object for each command, since nothing here resets the recorded values.
  void Enable(BOOL bOn = TRUE) override {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int nCheck = 1) override { m_nCheck = nCheck; }
  // Shares m_nCheck with SetCheck, so SetRadio(TRUE) and SetCheck(1) can't be told apart
  // afterwards.
  void SetRadio(BOOL bOn = TRUE) override { m_nCheck = bOn ? 1 : 0; }
  void SetText(LPCSTR lpszText) override {
    m_strText = lpszText;
    m_bTextSet = TRUE;
  }
  // Starts as TRUE, so a command whose handler never calls Enable reads as enabled.
  BOOL m_bEnabled = TRUE;
  // -1 means no handler set a check state, which keeps that case apart from an explicit 0.
  int m_nCheck = -1;
  // Tells a text deliberately set to empty from one that was never set, as m_strText is empty in
  // both cases.
  BOOL m_bTextSet = FALSE;
  CString m_strText;
};

#endif
