/*
 * Routes commands, notifications and UI-update requests to handlers found in message maps, and
 * keeps the wait cursor and the state of menu items and controls. OnCmdMsg is the hub: it unpacks
 * the code, has FindMessageEntry search from the object's own map towards its bases, then reports
 * the entry or calls it. DoUpdate builds on it twice, first to run an update handler and then to
 * ask whether a command handler exists. The wait cursor is a nesting count in the thread state.
 */
#include "platform/afx/afx_msg.h"

#include "platform/afx/afx_wnd.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The entry with a null pfn ends the search through a map, and a null base getter ends the chain
  // of maps.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode, UINT nID) {
  for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->pfn; ++e) {
      // a notification travels as its low 16 bits (OnCmdMsg), while the
      // entry keeps the code as written: a negative one is widened
      const UINT code = e->nMessage == WM_NOTIFY ? LOWORD(e->nCode) : e->nCode;
      // The first match wins, so a derived class's entry hides one in its base. Both ends of the
      // ID range count: an entry for 100 to 110 takes 110.
      if (e->nMessage == nMsg && code == nCode && nID >= e->nID && nID <= e->nLastID) return e;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  UINT nMsg = WM_COMMAND;
  UINT code = static_cast<UINT>(nCode);
  // CN_UPDATE_COMMAND_UI has all bits set, so its high word must not be read as a message.
  // Otherwise 0x004EFFFE splits into WM_NOTIFY (0x4E) and code 0xFFFE.
  if (code != CN_UPDATE_COMMAND_UI && HIWORD(code) != 0) {
    nMsg = HIWORD(code);
    code = LOWORD(code);
  }
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), nMsg, code, nID);
  if (!e) return FALSE;
  // With handler info the call is only a probe: TRUE means that an entry exists, and nothing is
  // run.
  if (pHandlerInfo) {
    pHandlerInfo->pTarget = this;
    pHandlerInfo->pEntry = e;
    return TRUE;
  }
  AFX_CALL call{nMsg, 0, 0, nID, code, pExtra, nullptr, 0};
  if (code == CN_UPDATE_COMMAND_UI && nMsg == WM_COMMAND) {
    CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
    // A handler sets this flag to decline; it is cleared again afterwards so the next target
    // starts fresh.
    pCmdUI->m_bContinueRouting = FALSE;
    e->pfn(this, call);
    BOOL handled = !pCmdUI->m_bContinueRouting;
    pCmdUI->m_bContinueRouting = FALSE;
    return handled;
  }
  if (nMsg == WM_NOTIFY) {
    AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
    call.pExtra = pNotify ? pNotify->pNMHDR : nullptr;
    call.pResult = pNotify ? pNotify->pResult : nullptr;
  }
  return e->pfn(this, call);
}

void CCmdTarget::BeginWaitCursor() {
  AFX_THREAD_STATE* st = AfxGetThreadState();
  HCURSOR prev = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  // Only the outermost call keeps the previous cursor; a nested one would save the hourglass
  // itself.
  if (st->m_nWaitCursorCount++ == 0) st->m_hcurWaitCursorRestore = prev;
}

void CCmdTarget::EndWaitCursor() {
  AFX_THREAD_STATE* st = AfxGetThreadState();
  if (st->m_nWaitCursorCount > 0 && --st->m_nWaitCursorCount == 0) ::SetCursor(st->m_hcurWaitCursorRestore);
}

void CCmdTarget::RestoreWaitCursor() {
  if (AfxGetThreadState()->m_nWaitCursorCount > 0) ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
}

// ---- CCmdUI ----

void CCmdUI::Enable(BOOL bOn) {
  if (m_pMenu) {
    if (!m_pSubMenu) m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther) {
    // A disabled control that has the focus would trap the keyboard: move it on first.
    if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
      HWND hParent = ::GetParent(m_pOther->m_hWnd);
      if (hParent) ::SendMessageA(hParent, WM_NEXTDLGCTL, 0, FALSE);
    }
    m_pOther->EnableWindow(bOn);
  }
  // Set even if nothing was altered: DoUpdate reads it as "a handler has decided".
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_pMenu) {
    if (!m_pSubMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther) {
    if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON) m_pOther->SendMessage(BM_SETCHECK, nCheck);
  }
}

void CCmdUI::SetRadio(BOOL bOn) {
  if (m_pMenu && !m_pSubMenu) {
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE;
    ::GetMenuItemInfoA(m_pMenu->m_hMenu, m_nIndex, TRUE, &mii);
    // Added to the type just read, so the item's other type bits survive.
    mii.fType |= MFT_RADIOCHECK;
    ::SetMenuItemInfoA(m_pMenu->m_hMenu, m_nIndex, TRUE, &mii);
  }
  SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCSTR lpszText) {
  if (m_pMenu) {
    if (m_pSubMenu) return;
    // ModifyMenu replaces the item's state, so the old state is read and passed back.
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
  } else if (m_pOther) {
    m_pOther->SetWindowText(lpszText);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;  // separators and popups
  m_bEnableChanged = FALSE;
  BOOL bResult = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    if (!pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info)) Enable(FALSE);
  }
  return bResult;
}
