#pragma once
// The view of a project window: it shows nothing itself; the child frame's
// property explorer fills it. The view hands the focus to the explorer, keeps
// the main frame's active document and the focus activator in step with the
// frame on top, and gives project Basic its commands ("CZeriVidView").

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/controls/win/vq_view.h"
#include "platform/afx/afxwin.h"
#include "shell/document/win/zerivid_doc.h"

class Spreadsheet_control;
namespace kernel {
class qItem;
class qStore;
}  // namespace kernel

// The item a project window shows first: the one with the most activities; null without one.
[[nodiscard]] kernel::qItem* project_activity_root(kernel::qStore& store);
class Spreadsheet_table;
class CVQPropertyExplorer;
class CZeriVidChildFrame;

// The explorer's page for a project: its activity table.
class Activity_table_page : public CWnd {
public:
  static constexpr const char* activity_presentation = "Activities Gantt";
  static constexpr UINT table_control_id = 0xE900;

  Activity_table_page() = default;
  ~Activity_table_page() override;
  // The page for the item, null when it lists no activities.
  static Activity_table_page* create_for(CZeriVidDoc* doc, kernel::qItem& item, CWnd* parent);
  [[nodiscard]] Spreadsheet_control* GetTableControl() const noexcept { return m_table.get(); }
  // The store service whose server's commits update the table's cells as they
  // are made; without one the table shows edits when it is refreshed.
  void SetStoreService(Store_service* service);
  void StoreViewState();

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  bool open(CZeriVidDoc* doc, kernel::qItem& root);
  void close();
  static void attach_store_service(Spreadsheet_table& table, Store_service* service);
  Shell_services* m_services = nullptr;
  std::unique_ptr<Spreadsheet_control> m_table;
};

class Page_layout_page;

class CZeriVidView : public CVQView, public iProject_state_view {
  DECLARE_DYNCREATE(CZeriVidView)
public:
  CZeriVidView();
  ~CZeriVidView() override;

  void OnDraw(CDC* pDC) override {}
  void OnInitialUpdate() override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Answered by the data server of the frame's explorer.
  bool GetLongData(std::int32_t id, Fit_long_data& out) override;

  [[nodiscard]] CVQPropertyExplorer* GetExplorer() const;
  [[nodiscard]] CZeriVidChildFrame* GetChildFrame() const;
  void UpdateActiveState();
  // The explorer over the document's store of the moment, showing the project.
  void ShowProjectRoot();
  void UpdateTreeAvailability(bool available);
  // The activity table of the page the explorer shows (null when it shows none).
  [[nodiscard]] Spreadsheet_control* GetTableControl() const;
  // The page layout the explorer shows (null when it shows none).
  [[nodiscard]] Page_layout_page* GetPageLayoutPage() const;
  // The store service whose server's commits update the table's cells as they
  // are made; without one the table shows edits when it is refreshed.
  void SetStoreService(Store_service* service);
  void StoreViewState() override;
  [[nodiscard]] bool is_active() const noexcept { return m_bActive; }

  // Commands 33164 and 33165 (reserve and release 10 MB blocks).
  static std::size_t reserved_blocks();
  void ReleaseStore() override;
  void ReloadStore() override;
  // The zoom of the table and the place of the view's frame, for the workspace file.
  [[nodiscard]] View_state GetViewState() const override;
  void SetViewState(const View_state& state) override;
  void RefreshExplorer(bool first_time) override;

  // File > Print: the print dialog, then the table's (or the page layout's)
  // pages on its printer.
  afx_msg void OnFilePrint();
  // File > Print Preview: the table's pages laid out for the chosen printer
  // (A4 on the screen without one) in the preview window.
  afx_msg void OnFilePrintPreview();
  // File > Report Preview: the project's report (the .kvr file of the
  // project's name beside it, else one chosen) with the activity table as
  // its graphic 1.
  afx_msg void OnFileReportPreview();
  // View > Shows/Hides view tree: checked while the explorer shows its tree.
  afx_msg void OnUpdateViewTree(CCmdUI* pCmdUI);

protected:
  // The document's data-binding face, which follows the active view.
  [[nodiscard]] CFitClient* DocumentClient() const override;

private:
  void RegisterBasicCommands();
  // The document's title for the print job.
  [[nodiscard]] std::string PrintTitle() const;
  // The document's services; null while the view has no project document.
  [[nodiscard]] Shell_services* Services() const;
  bool m_bActive = false;
  Store_service* m_service = nullptr;
  bool m_bInitialUpdateDone = false;  // the explorer lists the store from then on
  DECLARE_MESSAGE_MAP()
};

// Installs the explorer's page for projects (the activity table).
void install_explorer_pages();

// The active explorer page of the main frame's active view: its client
// width and window height in pixels; false without a view or page.
bool measure_active_explorer_page(std::int32_t& width, std::int32_t& height);
// The panes of the first time-location grid on that page back to their top-left.
void reset_active_page_split_grid();
