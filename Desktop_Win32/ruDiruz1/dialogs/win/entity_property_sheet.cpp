#include "dialogs/win/entity_property_sheet.h"

#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/focus_activator.h"

IMPLEMENT_DYNAMIC(CEntityPropertySheet, CVQPropertySheet)

CEntityPropertySheet::CEntityPropertySheet(Multi_tab_ctrl_info& info, iStore_document* document, UINT toolbar_id)
    : CVQPropertySheet(info, true, true), m_pDocument(document), m_nToolbarId(toolbar_id) {
  m_bAutoDelete = TRUE;
}

CEntityPropertySheet::~CEntityPropertySheet() {
  m_tab.RemoveAllPages();
  m_pages.clear();
}

void CEntityPropertySheet::LeaveActivePage(unsigned flags) {
  m_tab.LeaveActivePage(static_cast<int>(flags));
  for (auto& page : m_pages) page->ShowItem(nullptr);
  m_shown = {};
}

void CEntityPropertySheet::ActivateLeftPage() {
  if (!m_tab.IsActivePageLeft()) return;
  try {
    m_tab.ActivateTab(m_tab.GetActiveIndex());
  } catch (const std::exception& e) {
    // the page is shown; its set-active code failed
    m_strLastError = e.what();
    ::OutputDebugStringA(("page activation failed: " + m_strLastError + "\n").c_str());
  }
}

void CEntityPropertySheet::LoadToolbarInfo(Toolbar_record& record) const {
  record = m_record;
  record.key = m_nServerType;
}

void CEntityPropertySheet::ApplyDockingInfo(const Toolbar_record& record, void*, bool) {
  m_record = record;
  m_nServerType = static_cast<int>(record.key);
  SetTitle(record.title);
  SetDockingStyle(record.docking_style);
  SetDockArea(record.dock_area);
  if (record.docked_vertical.cx > 0 || record.docked_vertical.cy > 0)
    SetDockedSize(false, record.docked_vertical, CSize(), 1);
  if (record.docked_horizontal.cx > 0 || record.docked_horizontal.cy > 0)
    SetDockedSize(true, record.docked_horizontal, CSize(), 1);
  if (record.floating_size.cx > 0) SetLastFloatingSize(record.floating_size);
  m_ptLastFloating = record.floating_position;
}

void CEntityPropertySheet::PutPages(const std::vector<Toolbar_page_record>* pages, int) {
  m_tab.RemoveAllPages();
  m_pages.clear();
  m_shown = {};
  if (!pages) return;
  for (const Toolbar_page_record& p : *pages) {
    m_pages.push_back(std::make_unique<CDynPropertyPage>(p.title, p.expression));
    m_pages.back()->SetDocument(m_pDocument);
    m_pages.back()->SetCreatorFlags(page_creator::entity_sheet);
    m_tab.AddPage(p.title, 0, 0, m_pages.back().get(), 0, 0);
  }
  if (m_hWnd) m_tab.CreatePages(this);
  RefreshDynamicPages();
}

void CEntityPropertySheet::ResetState(Toolbar_record& record) const {
  record = m_record;
  record.key = m_nServerType;
  record.title = m_strTitle;
  record.docking_style = GetDockingStyle();
  record.dock_area = m_nDockArea;
  record.visible = m_hWnd && (GetStyle() & WS_VISIBLE);
  record.floating = (GetBarStyleEx() & 0x1000) != 0;
  record.docked_vertical = GetDockedSize(false);
  record.docked_horizontal = GetDockedSize(true);
  record.floating_size = GetLastFloatingSize();
}

kernel::qItem* CEntityPropertySheet::target_item() const {
  // the document's store of the moment: it is replaced when another project opens
  kernel::qStore* store = m_pDocument ? m_pDocument->document_store() : nullptr;
  const kernel::Item_id id = kernel::focus_activator.activated_item;
  return id.is_null() || !store ? nullptr : store->find_item(id);
}

void CEntityPropertySheet::RefreshDynamicPages() {
  kernel::qItem* item = target_item();
  m_shown = item ? item->GetId() : kernel::Item_id{};
  for (auto& page : m_pages) page->ShowItem(item);
  ActivateLeftPage();
}

void CEntityPropertySheet::ReloadPages() {
  const int active = m_tab.GetActiveIndex();
  RefreshDynamicPages();
  if (active >= 0) m_tab.ActivateTab(active);
}

CDynPropertyPage* CEntityPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)].get() : nullptr;
}

void CEntityPropertySheet::OnUpdateCmdUI(CFrameWnd*, BOOL) {
  // the pages follow the item the user works on
  kernel::qItem* item = target_item();
  const kernel::Item_id id = item ? item->GetId() : kernel::Item_id{};
  if (id != m_shown || (item && !m_pages.empty() && m_pages.front()->ShownItem() != item) ||
      (m_tab.IsActivePageLeft() && m_hWnd && (GetStyle() & WS_VISIBLE)))
    RefreshDynamicPages();
}

void CEntityPropertySheet::OnCloseMark() {
  auto* frame = DYNAMIC_DOWNCAST(CVQMDIFrame, GetDockingFrameWnd());
  if (frame)
    frame->PanelHide(this);
  else
    CVQPropertySheet::OnCloseMark();
}
