// The explorer's pages of an item whose type gives several: one run-time page
// each, made by the page creator, as tabs; the page of the selected tab shows
// the item of its request and is active, the others are left.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "dialogs/pages_set_builder.h"
#include "dialogs/win/property_explorer.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"

namespace {

// The item a request's page shows.
kernel::qItem* request_item(const SPageRequestInfo* request) {
  kernel::qItem* item = request && request->server ? request->server->GetDocItem() : nullptr;
  return item && !item->is_deleted() ? item : nullptr;
}

}  // namespace

CDynPropertyPage* CVQPropertyExplorer::GetItemPage(int index) const {
  return index >= 0 && index < GetItemPageCount() ? m_itemPages[static_cast<std::size_t>(index)].get() : nullptr;
}

bool CVQPropertyExplorer::put_item_pages(kernel::qItem& item) {
  CPagesSet set;
  CPagesSet_builder::build(&item, &set, nullptr, 0, std::string(), nullptr);
  // the requests whose page a stored definition builds
  std::vector<int> requests;
  const kernel::CUIStorage& storage = item.store().ui_storage();
  for (int i = 0; i < set.GetCount(); ++i) {
    kernel::qItem* shown = request_item(set.GetPtrAt(i));
    const kernel::SUserPageInfo* info =
        shown ? shown->GetType().GetPageInfo(PageIdentifier2PageId(set.GetPtrAt(i)->identifier)) : nullptr;
    if (info && info->definition_id > 0 && storage.GetDialogDef(info->definition_id)) requests.push_back(i);
  }
  if (requests.size() < 2) return false;

  std::vector<std::int64_t> identifiers;
  for (int i : requests) identifiers.push_back(set.GetPtrAt(i)->identifier);
  const std::int64_t active =
      m_nItemTab >= 0 && m_nItemTab < static_cast<int>(m_itemPageIds.size()) ? m_itemPageIds[m_nItemTab] : 0;
  if (identifiers != m_itemPageIds) {
    // other pages: the old ones go, the new ones are made by the creator
    clear_item_pages();
    for (int i : requests) {
      const SPageRequestInfo* request = set.GetPtrAt(i);
      std::string caption;
      std::unique_ptr<CDynPropertyPage> page =
          create_dynamic_page(request->identifier, caption, request->server.get(), m_pDocument, page_creator::explorer);
      if (!page) continue;
      // every page of the explorer shows the one server it shows
      page->SetHostServer([this] { return current_server(); });
      page->SetHostPageCount([this] { return GetItemPageCount(); });
      page->CreatePage(this);
      if (page->m_hWnd) page->ShowWindow(SW_HIDE);
      m_itemPages.push_back(std::move(page));
      m_itemPageIds.push_back(request->identifier);
    }
    if (m_itemPages.size() < 2) {
      clear_item_pages();
      return false;
    }
  }
  m_itemSet = std::move(set);
  // the tabs, the page active before selected again
  int selected = 0;
  if (m_tabs.m_hWnd) {
    ::SendMessageA(m_tabs.m_hWnd, TCM_DELETEALLITEMS, 0, 0);
    for (std::size_t t = 0; t < m_itemPages.size(); ++t) {
      std::string caption = m_itemPages[t]->GetTitle();
      TCITEMA tab{};
      tab.mask = TCIF_TEXT;
      tab.pszText = caption.data();
      ::SendMessageA(m_tabs.m_hWnd, TCM_INSERTITEMA, t, reinterpret_cast<LPARAM>(&tab));
      if (m_itemPageIds[t] == active) selected = static_cast<int>(t);
    }
    ::SendMessageA(m_tabs.m_hWnd, TCM_SETCURSEL, static_cast<WPARAM>(selected), 0);
    m_tabs.ShowWindow(SW_SHOW);
  }
  // the page shown before shows the new item (it was left for it)
  if (CDynPropertyPage* before = GetItemPage(m_nItemTab)) before->OnKillActive(0);
  m_nItemTab = -1;
  layout();
  show_item_tab(selected);
  return true;
}

void CVQPropertyExplorer::clear_item_pages() {
  if (m_itemPages.empty()) return;
  if (CDynPropertyPage* active = GetItemPage(m_nItemTab)) {
    if (m_pPage == active) m_pPage = nullptr;
    active->OnKillActive(0);
  }
  for (auto& page : m_itemPages)
    if (page->m_hWnd) page->DestroyWindow();
  m_itemPages.clear();
  m_itemPageIds.clear();
  m_itemSet.RemoveAll();
  m_nItemTab = -1;
  if (m_tabs.m_hWnd) {
    ::SendMessageA(m_tabs.m_hWnd, TCM_DELETEALLITEMS, 0, 0);
    if (!ShownType()) m_tabs.ShowWindow(SW_HIDE);
  }
}

void CVQPropertyExplorer::ActivateItemTab(int tab) {
  if (tab < 0 || tab >= GetItemPageCount() || tab == m_nItemTab) return;
  if (m_tabs.m_hWnd) ::SendMessageA(m_tabs.m_hWnd, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
  show_item_tab(tab);
}

void CVQPropertyExplorer::show_item_tab(int tab) {
  CDynPropertyPage* page = GetItemPage(tab);
  if (!page) return;
  CDynPropertyPage* before = GetItemPage(m_nItemTab);
  if (before && before != page) {
    before->OnKillActive(0);
    if (before->m_hWnd) before->ShowWindow(SW_HIDE);
  }
  m_nItemTab = tab;
  m_pPage = page;
  // the request of the tab's page names the item it shows
  kernel::qItem* item = nullptr;
  for (int i = 0; i < m_itemSet.GetCount(); ++i)
    if (m_itemSet.GetPtrAt(i)->identifier == m_itemPageIds[static_cast<std::size_t>(tab)]) {
      item = request_item(m_itemSet.GetPtrAt(i));
      break;
    }
  if (page->m_hWnd) {
    page->ShowWindow(SW_SHOW);
    ::SetWindowPos(page->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  layout();
  page->ShowItem(item, false);
  try {
    page->OnSetActive();
  } catch (const std::exception& e) {
    page->NoteError(e.what());
  }
}

void CVQPropertyExplorer::RefreshPages() {
  if (ShownType()) {
    RebuildPages();
    return;
  }
  // every page builds its controls again when it next shows the item
  for (const auto& page : m_itemPages) page->Deactualize();
  if (m_propertyPage) m_propertyPage->Deactualize();
  ReplacePage(current_item());
}
