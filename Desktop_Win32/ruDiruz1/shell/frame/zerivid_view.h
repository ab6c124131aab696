#pragma once
// The explorer view of a project document: hosts the spreadsheet control that
// shows the project's activity table, and tells the main frame which document
// is active.

#include <memory>

#include "platform/afx/afxwin.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/transactions/store_server.h"
#include "shell/document/zerivid_doc.h"

class Spreadsheet_control;

class CZeriVidView : public CView, public iProject_state_view {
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
  // The store server whose commits update the table's cells as they are
  // made; without one the table shows edits when it is refreshed.
  void SetStoreServer(kernel::Store_server* server);
  // The table's scroll path goes into the project's presentation state.
  void StoreViewState() override;
  void ReleaseStore() override;
  void ReloadStore() override;
  // The zoom of the table and the place of the view's frame, for the workspace file.
  [[nodiscard]] View_state GetViewState() const override;
  void SetViewState(const View_state& state) override;

private:
  void OpenActivityTable();
  void CloseActivityTable();

  kernel::Presentation_library m_library;
  std::unique_ptr<Spreadsheet_control> m_table;
  kernel::Store_server* m_server = nullptr;
};
