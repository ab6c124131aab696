// The explorer's pages of a type or type member: one tab for each page the
// document lists, the built-in definition pages read from the type, the others
// showing the item of their request.
#include <windows.h>

#include <commctrl.h>

#include "dialogs/win/property_explorer.h"
#include "dialogs/type_page_content.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/viz_os/text_trim.h"

namespace {

// A built-in page by its number, else a page of the request's item, else the item itself.
std::string tab_caption(const SPageRequestInfo& request) {
  const std::int32_t page_id = PageIdentifier2PageId(request.identifier);
  if (std::string builtin = builtin_type_page_caption(page_id); !builtin.empty()) return builtin;
  kernel::qItem* item = request.server ? request.server->GetDocItem() : nullptr;
  if (item && page_id != -1)
    if (const kernel::SUserPageInfo* page = item->GetType().GetPageInfo(page_id)) {
      // Trimmed twice because the joining space would lead the caption when the prefix is empty:
      // "" and "Fields" join to " Fields" and end as "Fields", while " Doc " and "Fields" give
      // "Doc Fields".
      const std::string caption = std::string(viz_os::trimmed(request.prefix, " ")) + " " + page->name;
      return std::string(viz_os::trimmed(caption, " "));
    }
  if (!request.name.empty()) return request.name;
  // An item without a name is captioned with the name of its type, so the bare page number is left
  // for requests that give neither a name nor an item.
  if (item) return item->GetName().empty() ? item->GetType().GetName() : item->GetName();
  return "Page " + std::to_string(page_id);
}

}  // namespace

// Wraps the type and member in a server and sends it through ShowServer like any item, so from
// then on ShownType tells the two kinds of content apart.
void CVQPropertyExplorer::ShowType(const kernel::qType& type, const std::string& member) {
  CheckStore();
  if (!m_pStore) {
    ShowServer(0, nullptr, 0);
    return;
  }
  // The local reference holds the server for the length of the ShowServer call and is dropped on
  // return.
  counted_ptr<CTypeDocItem> server(new CTypeDocItem(*m_pStore, type, member));
  ShowServer(0, server.get(), 0);
}

// Null both when nothing is shown and when an ordinary item is, so callers use it as the test for
// type mode.
const CTypeDocItem* CVQPropertyExplorer::ShownType() const noexcept {
  return dynamic_cast<const CTypeDocItem*>(m_current.get());
}

void CVQPropertyExplorer::RebuildPages() {
  if (const CTypeDocItem* type = ShownType()) {
    // Copied first, since PutTypePages resets m_activeTab through ClearTypePages and ends on the
    // document's selected page. A page that is no longer listed is not found again, and that
    // selected page stays.
    const std::int64_t active = m_activeTab;
    PutTypePages(*type);
    ActivateTypePage(active);
  }
}

void CVQPropertyExplorer::ActivateTypePage(std::int64_t identifier) {
  if (!ShownType() || identifier == m_activeTab || !m_tabs.m_hWnd) return;
  for (std::size_t tab = 0; tab < m_tabPages.size(); ++tab)
    if (m_tabPages[tab] == identifier) {
      ::SendMessageA(m_tabs.m_hWnd, TCM_SETCURSEL, tab, 0);
      // TCM_SETCURSEL sends no selection notification, so the content has to be changed by a
      // direct call.
      ShowTypeTab(static_cast<int>(tab));
      return;
    }
}

void CVQPropertyExplorer::ClearTypePages() {
  m_pageSet.RemoveAll();
  m_tabPages.clear();
  m_activeTab = 0;
  if (m_tabs.m_hWnd) {
    ::SendMessageA(m_tabs.m_hWnd, TCM_DELETEALLITEMS, 0, 0);
    m_tabs.ShowWindow(SW_HIDE);
  }
}

void CVQPropertyExplorer::PutTypePages(const CTypeDocItem& shown) {
  // a page the program gave for the item before goes
  if (m_ownedPage) {
    if (m_ownedPage->m_hWnd) m_ownedPage->DestroyWindow();
    m_ownedPage.reset();
  }
  // Item pages and type pages use the same tab control, so both kinds are removed before new tabs
  // go in. This call leaves the control visible while a type is shown; ClearTypePages then hides
  // it.
  clear_item_pages();
  ClearTypePages();
  const kernel::qType* type = shown.GetEntityType();
  if (type && m_pDocument) m_pDocument->GetTypePages(*type, m_pageSet, shown.member());
  int selected = 0;
  for (int i = 0; i < m_pageSet.GetCount(); ++i) {
    const SPageRequestInfo& request = *m_pageSet.GetPtrAt(i);
    std::string caption = tab_caption(request);
    TCITEMA tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = caption.data();
    if (m_tabs.m_hWnd)
      ::SendMessageA(m_tabs.m_hWnd, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab));
    // Added even when there is no tab window, so that one number serves as tab, place in
    // m_tabPages and place in m_pageSet; ShowTypeTab depends on that.
    m_tabPages.push_back(request.identifier);
    if (request.identifier == m_pageSet.GetSelectedPage()) selected = i;
  }
  const bool pages = !m_tabPages.empty();
  if (m_tabs.m_hWnd) {
    if (pages) ::SendMessageA(m_tabs.m_hWnd, TCM_SETCURSEL, static_cast<WPARAM>(selected), 0);
    m_tabs.ShowWindow(pages ? SW_SHOW : SW_HIDE);
  }
  // All pages of a type share the one property page window; a change of tab changes its content,
  // not the window.
  m_pPage = pages ? m_propertyPage.get() : nullptr;
  if (m_propertyPage && m_propertyPage->m_hWnd) {
    m_propertyPage->ShowWindow(pages ? SW_SHOW : SW_HIDE);
    // the page lies over the tabs' display area
    if (pages) ::SetWindowPos(m_propertyPage->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  layout();
  if (pages) ShowTypeTab(selected);
}

void CVQPropertyExplorer::ShowTypeTab(int tab) {
  const CTypeDocItem* shown = ShownType();
  if (!shown || tab < 0 || static_cast<std::size_t>(tab) >= m_tabPages.size() || !m_propertyPage) return;
  m_activeTab = m_tabPages[static_cast<std::size_t>(tab)];
  const std::int32_t page_id = PageIdentifier2PageId(m_activeTab);
  const kernel::qType* type = shown->GetEntityType();
  // A caption is the mark of a built-in page, the same test tab_caption makes, so a tab's text and
  // its content agree.
  if (type && !builtin_type_page_caption(page_id).empty()) {
    m_propertyPage->ShowRows(builtin_type_page_rows(page_id, shown->store(), *type, shown->member()));
  } else {
    // by place: pages of items reached through extra entries may share an identifier
    const SPageRequestInfo* request = m_pageSet.GetPtrAt(tab);
    m_propertyPage->ShowItem(request && request->server ? request->server->GetDocItem() : nullptr);
  }
}
