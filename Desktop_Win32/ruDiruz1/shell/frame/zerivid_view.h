#pragma once
// The explorer view of a project document: hosts the spreadsheet control that
// shows the project's activity table, and tells the main frame which document
// is active.

#include <memory>

#include "platform/afx/afxwin.h"
#include "platform/kernel/presentation/presentation_library.h"

class Spreadsheet_control;

class CZeriVidView : public CView {
    DECLARE_DYNCREATE(CZeriVidView)
public:
    static constexpr const char* activity_presentation = "Activities by location";
    static constexpr UINT table_control_id = 0xE900;

    CZeriVidView();
    ~CZeriVidView() override;

    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    [[nodiscard]] Spreadsheet_control* GetTableControl() const noexcept { return m_table.get(); }

private:
    void OpenActivityTable();
    void CloseActivityTable();

    kernel::Presentation_library m_library;
    std::unique_ptr<Spreadsheet_control> m_table;
};
