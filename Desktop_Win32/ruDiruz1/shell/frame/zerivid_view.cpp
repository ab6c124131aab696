#include "shell/frame/zerivid_view.h"

#include "shell/document/zerivid_doc.h"
#include "shell/frame/main_frame.h"

IMPLEMENT_DYNCREATE(CZeriVidView, CView)

void CZeriVidView::OnDraw(CDC* pDC)
{
    CRect rc;
    ::GetClientRect(m_hWnd, &rc);
    ::FillRect(pDC->m_hDC, &rc, ::GetSysColorBrush(COLOR_WINDOW));
    if (CDocument* pDoc = GetDocument()) {
        ::SetBkMode(pDC->m_hDC, TRANSPARENT);
        ::SetTextColor(pDC->m_hDC, ::GetSysColor(COLOR_WINDOWTEXT));
        CString text = pDoc->GetPathName();
        ::DrawTextA(pDC->m_hDC, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_PATH_ELLIPSIS);
    }
}

void CZeriVidView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    if (CMainFrame* main = get_main_frame())
        main->SetActiveDocument(DYNAMIC_DOWNCAST(CZeriVidDoc, GetDocument()));
}

void CZeriVidView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
    if (bActivate)
        if (CMainFrame* main = get_main_frame())
            main->SetActiveDocument(DYNAMIC_DOWNCAST(CZeriVidDoc, GetDocument()));
}
