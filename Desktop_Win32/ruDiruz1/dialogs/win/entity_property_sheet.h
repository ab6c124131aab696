#pragma once
// A property-sheet bar of a project: a docking panel whose pages show the
// item the user works on (Target), made from a toolbar record of the
// document. Panels dock in the frame's halves, float, pin and hide.

#include <memory>
#include <string>
#include <vector>

#include "dialogs/win/dyn_property_page.h"
#include "platform/kernel/object_model/q_value.h"
#include "platform/vqprp/win/vq_sheets.h"

namespace kernel {
class qStore;
}

struct Toolbar_page_record {
  std::string title;
  std::string expression;  // the page item's expression ("Target")
};

// What a document keeps of one user bar.
struct Toolbar_record {
  long key = 0;  // the bar's server type
  std::string title;
  DWORD docking_style = CBRS_ALIGN_LEFT;
  int dock_area = 1;
  bool visible = true;
  bool floating = false;
  CSize docked_vertical{0, 0};
  CSize docked_horizontal{0, 0};
  CSize floating_size{0, 0};
  CPoint floating_position{0, 0};
  std::vector<Toolbar_page_record> pages;
};

class CEntityPropertySheet : public CVQPropertySheet {
  DECLARE_DYNAMIC(CEntityPropertySheet)
public:
  CEntityPropertySheet(Multi_tab_ctrl_info& info, iStore_document* document, UINT toolbar_id);
  ~CEntityPropertySheet() override;

  [[nodiscard]] int GetServerType() const noexcept { return m_nServerType; }
  void SetServerType(int type) noexcept { m_nServerType = type; }
  [[nodiscard]] UINT GetToolbarId() const noexcept { return m_nToolbarId; }

  // Kill-active to the active page, then every page forgets what it showed;
  // the next refresh activates the page again.
  void LeaveActivePage(unsigned flags);
  // What the last activation of a left page failed with (empty when none).
  [[nodiscard]] const std::string& last_error() const noexcept { return m_strLastError; }
  // The saved record of the bar's key, copied into `record`.
  void LoadToolbarInfo(Toolbar_record& record) const;
  // Server type, title, docking style and area, sizes and visibility of a record.
  void ApplyDockingInfo(const Toolbar_record& record, void* docking_info, bool flag);
  // Replaces the pages (none when the record has none).
  void PutPages(const std::vector<Toolbar_page_record>* pages, int);
  // The bar's current state into a record.
  void ResetState(Toolbar_record& record) const;
  // Every page shows the current Target again; a page left is activated again.
  void RefreshDynamicPages();
  void ReloadPages();
  [[nodiscard]] CDynPropertyPage* GetPage(int index) const;
  [[nodiscard]] int GetPageCount() const noexcept { return static_cast<int>(m_pages.size()); }

  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  void OnCloseMark() override;

  Toolbar_record m_record;

private:
  [[nodiscard]] kernel::qItem* target_item() const;
  void ActivateLeftPage();

  iStore_document* m_pDocument;
  UINT m_nToolbarId;
  int m_nServerType = 0;
  std::vector<std::unique_ptr<CDynPropertyPage>> m_pages;
  kernel::Item_id m_shown;
  std::string m_strLastError;
};
