#pragma once
// The explorer view of a project document: for now an empty client that tells the
// main frame which document is active.

#include "platform/afx/afxwin.h"

class CZeriVidView : public CView {
    DECLARE_DYNCREATE(CZeriVidView)
public:
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
};
