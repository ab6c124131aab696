#pragma once
// The desktop's icon view in the MDI client: the items of the document's
// desktop source, shown while no explorer frame is open over them.

#include "controls/views/icon_set.h"

class CMDIDesktopList : public CIconSetCtrl {
public:
  CMDIDesktopList() { m_nFlags |= desktop_option; }
  void UpdateScrollBars() override {}

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
