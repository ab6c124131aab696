// The main frame's status bar: in panel mode the message goes to the second
// pane (the first holds the window buttons), and in the flat look the bar
// paints itself.
#pragma once

#include "platform/afx/afxwin.h"

class CVQStatusBar : public CStatusBar {
  DECLARE_DYNAMIC(CVQStatusBar)
public:
  CVQStatusBar() = default;
  ~CVQStatusBar() override = default;

  // The fill of the flat look: the face colour halfway to white.
  [[nodiscard]] static COLORREF FlatFillColor();

protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
