#pragma once
// The explorer view of a project document: hosts the spreadsheet control that
// shows the project's activity table, and tells the main frame which document
// is active.

#include <memory>

#include "platform/afx/afxwin.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "shell/document/zerivid_doc.h"

class Spreadsheet_control;
class Spreadsheet_table;

class CZeriVidView : public CView, public iProject_state_view {
  DECLARE_DYNCREATE(CZeriVidView)
public:
  static constexpr const char* activity_presentation = "Activities Gantt";
  static constexpr UINT table_control_id = 0xE900;

  CZeriVidView();
  ~CZeriVidView() override;

  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  [[nodiscard]] Spreadsheet_control* GetTableControl() const noexcept { return m_table.get(); }
  // The store service whose server's commits update the table's cells as they
  // are made; without one the table shows edits when it is refreshed.
  void SetStoreService(Store_service* service);
  // The table's scroll path goes into the project's presentation state.
  void StoreViewState() override;
  void ReleaseStore() override;
  void ReloadStore() override;

private:
  void OpenActivityTable();
  void CloseActivityTable();
  void attach_store_service(Spreadsheet_table& table) const;
  // The document's services; null while the view has no project document.
  [[nodiscard]] Shell_services* Services() const;

  kernel::Presentation_library m_library;
  std::unique_ptr<Spreadsheet_control> m_table;
  Store_service* m_service = nullptr;
};
