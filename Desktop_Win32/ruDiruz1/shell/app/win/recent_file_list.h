#pragma once
// The File menu's recent-file list: MFC's list whose entries go in place of the
// "Recent File" item, or into a submenu of their own when the item is one.

#include "platform/afx/afxwin.h"

class Vq_recent_file_list : public CRecentFileList {
public:
  Vq_recent_file_list(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize, int nMaxDispLen)
      : CRecentFileList(nStart, lpszSection, lpszEntryFormat, nSize, nMaxDispLen) {}

  void UpdateMenu(CCmdUI* pCmdUI) override;
};
