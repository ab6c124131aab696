/*
 * Runs a dockable sheet whose title, placement and page list come from a toolbar record of the
 * document. ApplyDockingInfo copies a record into m_record, whose id is the key for later loads
 * and stores. Changes to the page list read a fresh record, write it back with StoreUserPages and
 * rebuild the tabs through PutPages. Separately, OnUpdateCmdUI follows the activated item and has
 * RefreshDynamicPages pass it to the pages. The caption button is drawn over the gripper, and its
 * mouse handlers end in OnCaptionButton, which docks the bar.
 */
#include "dialogs/win/entity_property_sheet.h"

#include <algorithm>

#include "dialogs/sheet_caption_button.h"
#include "dialogs/win/entity_modal_sheet.h"
#include "dialogs/win/page_auto_hide.h"

#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/vudure/ui_settings.h"

IMPLEMENT_DYNAMIC(CEntityPropertySheet, CVQPropertySheet)

BEGIN_MESSAGE_MAP(CEntityPropertySheet, CVQPropertySheet)
ON_WM_CONTEXTMENU()
ON_COMMAND(8100, OnHideCommonPage)
ON_COMMAND(CEntityPropertySheet::edit_page_type_command, OnEditPageType)
ON_MESSAGE(CEntityPropertySheet::tab_moved_message, OnTabMovedMessage)
ON_COMMAND(CVQPropertySheet::setup_command, OnSetup)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChanged)
END_MESSAGE_MAP()

namespace {
// The one drag context of every sheet's tab control.
CEntityTabDragContext entity_tab_drag_context;
}  // namespace

// A tab can be dropped on a tab control whose parent is such a sheet. The sheet dropped on does
// all the work, including the removal from the source.
bool CEntityTabDragContext::CanDrop(CExtTabCtrl& target) {
  return DYNAMIC_DOWNCAST(CEntityPropertySheet, target.GetParent()) != nullptr;
}

void CEntityTabDragContext::OnDrop(const Tab_drop& drop) {
  if (auto* sheet = drop.target ? DYNAMIC_DOWNCAST(CEntityPropertySheet, drop.target->GetParent()) : nullptr)
    sheet->OnPageDropped(drop);
}

// The base class receives the address of m_extTab before that member is constructed, so the base
// constructor may keep the pointer but must not use the object.
CEntityPropertySheet::CEntityPropertySheet(Multi_tab_ctrl_info& info, iStore_document* document, UINT toolbar_id)
    : CVQPropertySheet(info, true, true, &m_extTab), m_extTab(info), m_pDocument(document), m_nToolbarId(toolbar_id) {
  // An MFC control bar with this flag deletes itself once its window is gone, so the sheet belongs
  // on the heap.
  m_bAutoDelete = TRUE;
  m_extTab.SetDragContext(&entity_tab_drag_context);
}

// Keeps the record's order and leaves out pages whose item is missing or deleted. The number of
// the item's id becomes the page id, which PageOfTab later uses to find the way back.
std::vector<Toolbar_page_record> CEntityPropertySheet::RecordPages(const kernel::qStore& store,
                                                                   const Toolbar_record& record) {
  std::vector<Toolbar_page_record> pages;
  for (const kernel::Toolbar_page_pair& p : record.pages)
    if (const kernel::qItem* page = store.find_item(p.page); page && !page->is_deleted())
      pages.push_back({page->get_property_str("Title"), page->get_property_str("PageExpression"),
                       static_cast<std::int32_t>(p.page.number)});
  return pages;
}

// Reads the list from the document on each call instead of from m_record; the answer is empty when
// the record can't be loaded.
std::vector<kernel::Item_id> CEntityPropertySheet::GetUserPages() const {
  std::vector<kernel::Item_id> pages;
  Toolbar_record record;
  if (!LoadToolbarInfo(record)) return pages;
  for (const kernel::Toolbar_page_pair& p : record.pages) pages.push_back(p.page);
  return pages;
}

// Starts from a freshly loaded record so that its other fields survive, and numbers the pages from
// 1 in the given order: A, B, C get 1, 2, 3. m_record changes only when the document accepts the
// update.
void CEntityPropertySheet::StoreUserPages(const std::vector<kernel::Item_id>& pages) {
  Toolbar_record record;
  if (!LoadToolbarInfo(record)) return;
  record.pages.clear();
  for (std::size_t i = 0; i < pages.size(); ++i)
    record.pages.push_back({pages[i], static_cast<std::int32_t>(i + 1)});
  if (m_pDocument->update_toolbar_record(record)) m_record = std::move(record);
}

// Lists the live page instances this sheet does not already have, sorted by title, with equal
// titles in store order. Pages on other sheets are included, which is what lets a tab be dragged
// from one sheet to another.
std::vector<kernel::Item_id> CEntityPropertySheet::GetAvailablePages() const {
  std::vector<kernel::Item_id> available;
  kernel::qStore* store = m_pDocument ? m_pDocument->document_store() : nullptr;
  const kernel::qType* type = store ? store->GetEntityType("s_PageInstance") : nullptr;
  const kernel::qCollection* all = type ? type->GetQAllItemCollection() : nullptr;
  if (!all) return available;
  const std::vector<kernel::Item_id> own = GetUserPages();
  std::vector<std::pair<std::string, kernel::Item_id>> named;
  for (std::int32_t i = 0; i < all->GetItemsNo(); ++i) {
    const kernel::qItem* page = all->GetItemAtPos(i);
    if (!page || page->is_deleted() || std::find(own.begin(), own.end(), page->GetId()) != own.end()) continue;
    named.emplace_back(page->get_property_str("Title"), page->GetId());
  }
  std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [title, id] : named) available.push_back(id);
  return available;
}

// The record's id alone is not enough: the item must still exist, not be deleted and be of type
// "s_Toolbar".
kernel::qItem* CEntityPropertySheet::GetToolbarItem() const {
  kernel::qStore* store = m_pDocument ? m_pDocument->document_store() : nullptr;
  kernel::qItem* item = store && !m_record.id.is_null() ? store->find_item(m_record.id) : nullptr;
  return item && !item->is_deleted() && item->GetType().GetName() == "s_Toolbar" ? item : nullptr;
}

bool CEntityPropertySheet::ApplyItemDockingInfo(void* docking_info) {
  using R = Toolbar_record;
  const kernel::qItem* item = GetToolbarItem();
  if (!item) return false;
  // Working on a copy of m_record keeps the fields that the item doesn't supply.
  Toolbar_record record = m_record;
  record.title = item->get_property_str("Title");
  record.key = item->get_property_i32("Key");
  record.pages.clear();
  if (const kernel::qCollection* pages = item->get_collection("s_PageInstance")) {
    for (std::int32_t i = 0; i < pages->GetItemsNo(); ++i)
      if (const kernel::qItem* page = pages->GetItemAtPos(i); page && !page->is_deleted())
        record.pages.push_back({page->GetId(), static_cast<std::int32_t>(record.pages.size() + 1)});
  }
  const kernel::qItem* settings = item->get_property_item("Settings");
  if (!settings || settings->is_deleted()) {
    // nothing stored: hidden, at the default sizes
    record.visible = 0;
    for (std::size_t w : {R::vertical_width, R::horizontal_width, R::floating_width}) record.second[w] = 300;
    for (std::size_t h : {R::vertical_height, R::horizontal_height, R::floating_height}) record.second[h] = 200;
  } else {
    // Hidden only when the type has the property and it is 0; a settings type without it counts as
    // visible.
    record.visible = settings->GetType().get_property_index("visible") >= 0 && settings->get_property_i32("visible") == 0
                         ? 0
                         : 1;
    record.second[R::dock_style] = settings->get_property_i32("DockSide");
    record.second[R::floating] = settings->get_property_i32("Floating") != 0 ? 1 : 0;
    record.second[R::floating_x] = settings->get_property_i32("Left");
    record.second[R::floating_y] = settings->get_property_i32("Top");
    // A single width and height are stored. The width serves a bar docked at the left or right and
    // the height one docked at the top or bottom; the other sizes stay as m_record has them.
    record.second[R::vertical_width] = settings->get_property_i32("Width");
    record.second[R::horizontal_height] = settings->get_property_i32("Height");
  }
  ApplyDockingInfo(record, docking_info, false);
  return true;
}

void CEntityPropertySheet::DeleteBar(bool remove) {
  if (remove) {
    // The store item is deleted before the base call, while the record of this sheet can still
    // name it.
    if (kernel::qItem* item = GetToolbarItem()) item->store().delete_item(*item);
  }
  CVQPropertySheet::DeleteBar(remove);
}

void CEntityPropertySheet::RebuildPages() {
  // The active page is remembered by id, because PutPages destroys the pages and an index could
  // mean another page afterwards.
  const std::int32_t active = GetActivePageId();
  Toolbar_record record;
  kernel::qStore* store = m_pDocument ? m_pDocument->document_store() : nullptr;
  if (!store || !LoadToolbarInfo(record)) {
    // Without a store or record the sheet's own pages go; an outside page is still put back.
    PutPages(nullptr, 0);
    return;
  }
  const std::vector<Toolbar_page_record> pages = RecordPages(*store, record);
  PutPages(&pages, 0);
  if (const int index = m_extTab.PageIndexOfId(active); index >= 0 && m_tab.IsPageShown(index))
    m_tab.ActivateTab(index);
}

// Answers the page's former zero-based place in the list, or -1 when it was not there. Taking B
// from A, B, C answers 1.
int CEntityPropertySheet::RemoveUserPage(kernel::Item_id page) {
  std::vector<kernel::Item_id> pages = GetUserPages();
  const auto found = std::find(pages.begin(), pages.end(), page);
  if (found == pages.end()) return -1;
  const int index = static_cast<int>(found - pages.begin());
  pages.erase(found);
  StoreUserPages(pages);
  RebuildPages();
  return index;
}

kernel::Item_id CEntityPropertySheet::PageOfTab(int tab) const {
  // the page of a tab, as the store item its record names
  const std::int32_t number = m_extTab.PageIdOf(m_tab.Tab2Page(tab));
  if (number <= 0) return {};
  for (const kernel::Item_id& id : GetUserPages())
    if (static_cast<std::int32_t>(id.number) == number) return id;
  return {};
}

// Runs when the tab is already in its new place and derives the stored order from its left
// neighbour. If C moved so that the tabs read A, C, B, the neighbour is A; C is taken out of A, B,
// C and put back after A. Without a known neighbour it goes to the front.
void CEntityPropertySheet::OnTabMoved(int tab) {
  const kernel::Item_id moved = PageOfTab(tab);
  if (moved.is_null()) return;
  std::vector<kernel::Item_id> pages = GetUserPages();
  std::erase(pages, moved);
  // The neighbour is looked up before the store and the rebuild, which may change what the tab
  // indexes mean.
  const kernel::Item_id before = tab > 0 ? PageOfTab(tab - 1) : kernel::Item_id{};
  auto at = before.is_null() ? pages.end() : std::find(pages.begin(), pages.end(), before);
  pages.insert(at == pages.end() ? pages.begin() : at + 1, moved);
  StoreUserPages(pages);
  RebuildPages();
}

LRESULT CEntityPropertySheet::OnTabMovedMessage(WPARAM wParam, LPARAM) {
  OnTabMoved(static_cast<int>(wParam));
  return 0;
}

void CEntityPropertySheet::OnEditPageType() {
  auto* page = dynamic_cast<CDynPropertyPage*>(m_tab.GetPage(m_tab.GetActiveIndex()));
  kernel::qStore* store = m_pDocument ? m_pDocument->document_store() : nullptr;
  // The cast gives null for an outside page of another class, and then nothing is shown.
  if (!page || !store) return;
  if (kernel::qItem* item = find_page_type_item(*store, page->GetDefinitionId())) m_pDocument->ShowItem(*item);
}

// Handles a drop on this sheet, where the dragged page goes in front of the target tab's page, or
// to the end if that tab names none. Both pages are resolved to ids first, because storing and
// rebuilding change the tab indexes.
void CEntityPropertySheet::OnPageDropped(const Tab_drop& drop) {
  auto* source = drop.source ? DYNAMIC_DOWNCAST(CEntityPropertySheet, drop.source->GetParent()) : nullptr;
  if (!source || drop.target != &m_extTab) return;
  const auto page_of_tab = [](CEntityPropertySheet& sheet, int tab) { return sheet.PageOfTab(tab); };
  const kernel::Item_id dragged = page_of_tab(*source, drop.source_tab);
  if (dragged.is_null()) return;
  const kernel::Item_id before = page_of_tab(*this, drop.target_tab);
  const auto insert = [&](std::vector<kernel::Item_id>& pages) {
    const auto at = before.is_null() ? pages.end() : std::find(pages.begin(), pages.end(), before);
    pages.insert(at, dragged);
  };
  if (source == this) {
    // Dropping a tab in front of itself or of its right neighbour would leave the order as it is.
    // With A, B, C and B dragged, targets 1 and 2 do nothing, target 0 gives B, A, C and target 3
    // gives A, C, B.
    if (drop.target_tab == drop.source_tab || drop.target_tab == drop.source_tab + 1) return;
    std::vector<kernel::Item_id> pages = GetUserPages();
    std::erase(pages, dragged);
    insert(pages);
    StoreUserPages(pages);
    RebuildPages();
    return;
  }
  // to another sheet: added there when it is one this sheet could show
  std::vector<kernel::Item_id> pages = GetUserPages();
  const std::vector<kernel::Item_id> available = GetAvailablePages();
  // The list of available pages leaves out the ones this sheet already has, so a page can't be
  // entered twice.
  if (std::find(available.begin(), available.end(), dragged) != available.end()) {
    insert(pages);
    StoreUserPages(pages);
    RebuildPages();
  }
  (void)source->RemoveUserPage(dragged);
}

CEntityPropertySheet::~CEntityPropertySheet() {
  // The tab control refers to the pages by plain pointer, so they are removed from it before
  // m_pages destroys them.
  m_tab.RemoveAllPages();
  m_pages.clear();
}

void CEntityPropertySheet::LeaveActivePage(unsigned flags) {
  m_tab.LeaveActivePage(static_cast<int>(flags));
  for (auto& page : m_pages) page->ShowItem(nullptr);
  // Forgetting the shown id makes the next OnUpdateCmdUI see a difference and show the activated
  // item again.
  m_shown = {};
}

// Does nothing unless the active page was left. An error from the activation is kept in
// m_strLastError and written to the debugger instead of being passed on, so a refresh is not
// broken off by it.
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

bool CEntityPropertySheet::LoadToolbarInfo(Toolbar_record& record) const {
  if (!m_pDocument) return false;
  // The search fills a separate record, so the caller's is untouched on failure; OnAcceptNewSetup
  // relies on that.
  Toolbar_record found;
  found.id = m_record.id;
  if (!m_pDocument->find_toolbar_record(found)) return false;
  record = std::move(found);
  return true;
}

void CEntityPropertySheet::StoreDockingInfo() {
  if (!m_pDocument) return;
  Toolbar_record record;
  ResetState(record);
  // m_record takes the new state only after the document has accepted it, so the two don't drift
  // apart when the update fails.
  if (m_pDocument->update_toolbar_record(record)) m_record = std::move(record);
}

namespace {

// Maps the stored side to a docking style, and side_of_dock_style maps it back: 2 becomes the
// right side and returns as 2. Any value other than 1, 2 or 3 means left, which is stored as 0.
DWORD dock_style_of_side(std::int32_t side) {
  switch (side) {
    case 1:
      return CBRS_ALIGN_TOP;
    case 2:
      return CBRS_ALIGN_RIGHT;
    case 3:
      return CBRS_ALIGN_BOTTOM;
    default:
      return CBRS_ALIGN_LEFT;
  }
}

std::int32_t side_of_dock_style(DWORD style) {
  if (style & CBRS_ALIGN_TOP) return 1;
  if (style & CBRS_ALIGN_RIGHT) return 2;
  if (style & CBRS_ALIGN_BOTTOM) return 3;
  return 0;
}

}  // namespace

void CEntityPropertySheet::ApplyDockingInfo(const Toolbar_record& record, void*, bool) {
  using R = Toolbar_record;
  // Set first, because the id in it is what later loads and stores go by.
  m_record = record;
  m_nServerType = static_cast<int>(record.key);
  SetTitle(record.title);
  m_tab.SetTabOptions(0, record.applied_tab_options());
  SetDockingStyle(dock_style_of_side(record.second[R::dock_style]));
  // Dock areas count from 1 here, so a stored 0 or negative area becomes 1.
  SetDockArea(record.second[R::dock_area] > 0 ? record.second[R::dock_area] : 1);
  const CSize vertical(record.second[R::vertical_width], record.second[R::vertical_height]);
  const CSize horizontal(record.second[R::horizontal_width], record.second[R::horizontal_height]);
  // A docked size is passed on if either extent is positive, and the floating size if its width
  // is. A record without sizes therefore leaves the bar's present ones alone.
  if (vertical.cx > 0 || vertical.cy > 0) SetDockedSize(false, vertical, CSize(), 1);
  if (horizontal.cx > 0 || horizontal.cy > 0) SetDockedSize(true, horizontal, CSize(), 1);
  const CSize floating(record.second[R::floating_width], record.second[R::floating_height]);
  if (floating.cx > 0) SetLastFloatingSize(floating);
  m_ptLastFloating = CPoint(record.second[R::floating_x], record.second[R::floating_y]);
}

// Replaces the tabs as a whole. The tab control releases the old pages before they are destroyed,
// and the shown id is cleared so that the activated item counts as new for the fresh pages.
void CEntityPropertySheet::PutPages(const std::vector<Toolbar_page_record>* pages, int) {
  m_tab.RemoveAllPages();
  m_pages.clear();
  m_shown = {};
  // A null list means no pages of the sheet's own; an outside page is still added.
  if (!pages && !m_outside) return;
  if (pages)
    for (const Toolbar_page_record& p : *pages) {
      m_pages.push_back(std::make_unique<CDynPropertyPage>(p.title, p.expression));
      m_pages.back()->SetDocument(m_pDocument);
      m_pages.back()->SetCreatorFlags(page_creator::entity_sheet);
      m_pages.back()->SetPageIdentifier(p.page_id);
      m_tab.AddPage(p.title, 0, 0, m_pages.back().get(), 0, 0);
    }
  // The outside page comes last and is not put into m_pages, so this sheet does not own it.
  if (m_outside) m_tab.AddPage(m_outside_title, 0, 0, m_outside, 0, 0);
  // The page windows are made before the refresh below gives the pages their item. Before the
  // sheet has a window this step is left out.
  if (m_hWnd) m_tab.CreatePages(this);
  RefreshDynamicPages();
  m_extTab.PutPages(0, false);
}

// Shows a page owned elsewhere after the sheet's own, or takes it away when given null. Calling it
// again with the same page and title only activates it.
void CEntityPropertySheet::ShowOutsidePage(CVQPage* page, const std::string& title) {
  if (page != m_outside || title != m_outside_title) {
    // the pages shown stay, put again with the new outside page after them
    std::vector<Toolbar_page_record> pages;
    // The titles, expressions and ids are copied out first, because PutPages destroys the pages
    // they come from.
    pages.reserve(m_pages.size());
    for (const auto& p : m_pages)
      pages.push_back({p->GetTitle(), p->page_expression(), static_cast<std::int32_t>(p->GetPageIdentifier() & 0xFFFFFFFF)});
    // taken away while shown: the page shown before it comes back
    std::int32_t active = GetActivePageId();
    // Noted only when no outside page is present, so exchanging one outside page for another keeps
    // the earlier choice.
    if (!m_outside) m_before_outside = active;
    // If page 12 was active before the outside page came, and the active id is 0 when that page is
    // taken away, 12 is activated again.
    if (!page && !active) active = m_before_outside;
    m_outside = page;
    m_outside_title = title;
    PutPages(&pages, 0);
    if (const int index = m_extTab.PageIndexOfId(active); !m_outside && index >= 0 && m_tab.IsPageShown(index))
      m_tab.ActivateTab(index);
  }
  if (!m_outside) return;
  // Searched from the end, since the outside page is added last.
  for (int i = m_tab.GetPageCount() - 1; i >= 0; --i)
    if (m_tab.GetPage(i) == m_outside) {
      m_tab.ActivateTab(i);
      return;
    }
}

void CEntityPropertySheet::SetStatistics(kernel::SToolbarStatistics* stats) {
  if (stats == m_extTab.GetStatistics()) return;
  m_extTab.SetStatistics(stats);
  m_extTab.PutPages(0, false);
}

BOOL CEntityPropertySheet::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // A non-null pHandlerInfo means the framework is only asking who would handle the command, so
  // the page is not toggled then.
  if (nCode == CN_COMMAND && !pHandlerInfo && m_extTab.IsPageCommand(nID)) {
    m_extTab.TogglePageByCommand(nID);
    return TRUE;
  }
  return CVQPropertySheet::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CEntityPropertySheet::DoContextMenu(HMENU menu) {
  // The base fills the menu first: the entry added below is placed by looking for the setup
  // command, which has to be there already.
  CVQPropertySheet::DoContextMenu(menu);
  // the definition of the page shown, when the store has an item for it
  auto* page = dynamic_cast<CDynPropertyPage*>(m_tab.GetPage(m_tab.GetActiveIndex()));
  kernel::qStore* store = m_pDocument ? m_pDocument->document_store() : nullptr;
  // before the setup, which stays last
  if (page && store && find_page_type_item(*store, page->GetDefinitionId()))
    ::InsertMenuA(menu, CVQPropertySheet::setup_command, MF_BYCOMMAND | MF_STRING, edit_page_type_command,
                  "Edit Page Type");
}

// The setup sheet receives plain pointers, and m_setupPages owns the pages until EditProperties
// clears it. The auto-hide page is offered only for the toolbar with that key.
void CEntityPropertySheet::AddSetupPages(CModalSheet* sheet) {
  m_setupPages.clear();
  if (GetToolbarKey() == auto_hide_toolbar_key) {
    auto page = std::make_unique<CPageAutoHidePp>();
    page->SetExtTabCtrl(&m_extTab);
    page->SetDocument(m_pDocument);
    sheet->AddPage(page.get(), 1, 0, "Auto hide");
    m_setupPages.push_back(std::move(page));
  }
  auto bar = std::make_unique<CBarPropPg>();
  bar->SetSetupBar(this);
  sheet->AddPage(bar.get(), 1, 0, " Bar ");
  m_setupPages.push_back(std::move(bar));
}

void CEntityPropertySheet::OnAcceptNewSetup() {
  StoreDockingInfo();
  // Serves as the fallback: if the load fails, the present record with the present title is
  // applied.
  Toolbar_record record = m_record;
  record.title = m_strTitle;
  (void)LoadToolbarInfo(record);
  ApplyDockingInfo(record, nullptr, false);
  m_extTab.PutPages(0, true);
}

void CEntityPropertySheet::EditProperties() {
  // The bar's current state is stored before the setup opens, so the setup starts from what is on
  // the screen.
  StoreDockingInfo();
  CVQPropertySheet::EditProperties();
  // The pages are released only after the base call that uses them has returned.
  m_setupPages.clear();
}

void CEntityPropertySheet::OnSetup() { EditProperties(); }

void CEntityPropertySheet::OnContextMenu(CWnd*, CPoint point) {
  HMENU menu = ::CreatePopupMenu();
  DoContextMenu(menu);
  if (point.x == -1 && point.y == -1) {
    // from the keyboard: the top-left corner of the sheet
    RECT rc;
    GetWindowRect(&rc);
    point = CPoint(rc.left, rc.top);
  }
  // An empty menu is not shown and counts as dismissed, with id 0.
  const UINT id = ::GetMenuItemCount(menu) > 0
                      ? static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, point.x,
                                                           point.y, 0, m_hWnd, nullptr))
                      : 0;
  ::DestroyMenu(menu);
  // Page commands are carried out at once. The others are posted, so they run through the message
  // map after this handler has returned.
  if (m_extTab.IsPageCommand(id))
    m_extTab.TogglePageByCommand(id);
  else if (id)
    PostMessage(WM_COMMAND, id, 0);
}

// The common page is the one of every item.
void CEntityPropertySheet::OnHideCommonPage() { m_extTab.SetPageShown(-1, false); }

void CEntityPropertySheet::ResetState(Toolbar_record& record) const {
  using R = Toolbar_record;
  // Begins with a copy of m_record, so fields that the live bar doesn't supply, such as the page
  // list, pass through unchanged. The rest is read from the bar, undoing what ApplyDockingInfo
  // set.
  record = m_record;
  record.key = m_nServerType;
  record.title = m_strTitle;
  // A sheet without a window is recorded as hidden.
  record.visible = m_hWnd && (GetStyle() & WS_VISIBLE) ? 1 : 0;
  record.first[R::tab_options] = m_tab.GetTabOptions(0);
  record.second[R::dock_style] = side_of_dock_style(GetDockingStyle());
  record.second[R::dock_area] = m_nDockArea;
  record.second[R::floating] = (GetBarStyleEx() & 0x1000) != 0 ? 1 : 0;
  const CSize vertical = GetDockedSize(false);
  const CSize horizontal = GetDockedSize(true);
  const CSize floating = GetLastFloatingSize();
  record.second[R::vertical_width] = static_cast<std::int32_t>(vertical.cx);
  record.second[R::vertical_height] = static_cast<std::int32_t>(vertical.cy);
  record.second[R::horizontal_width] = static_cast<std::int32_t>(horizontal.cx);
  record.second[R::horizontal_height] = static_cast<std::int32_t>(horizontal.cy);
  record.second[R::floating_width] = static_cast<std::int32_t>(floating.cx);
  record.second[R::floating_height] = static_cast<std::int32_t>(floating.cy);
  record.second[R::floating_x] = static_cast<std::int32_t>(m_ptLastFloating.x);
  record.second[R::floating_y] = static_cast<std::int32_t>(m_ptLastFloating.y);
}

kernel::qItem* CEntityPropertySheet::target_item() const {
  // the document's store of the moment: it is replaced when another project opens
  kernel::qStore* store = m_pDocument ? m_pDocument->document_store() : nullptr;
  // The item is looked up by id each time instead of being kept as a pointer; a null id or a
  // missing store gives null.
  const kernel::Item_id id = kernel::focus_activator.activated_item;
  return id.is_null() || !store ? nullptr : store->find_item(id);
}

void CEntityPropertySheet::RefreshDynamicPages() {
  kernel::qItem* item = target_item();
  // The former id is kept to tell a change of item from a mere refresh. A change makes the tab
  // control choose its pages anew, while a refresh leaves the choice alone.
  const kernel::Item_id before = m_shown;
  m_shown = item ? item->GetId() : kernel::Item_id{};
  for (auto& page : m_pages) page->ShowItem(item);
  // another item: the pages its type shows, the page chosen for its type
  if (m_shown != before) m_extTab.PutPages(0, true);
  // each tab the icon its page's definition names now
  for (auto& page : m_pages) page->RefreshPageIcon();
  // Comes last, when the pages have their item and the tabs are settled.
  ActivateLeftPage();
}

void CEntityPropertySheet::ReloadPages() {
  // Noted first because the refresh may activate another page; -1 means there was none to return
  // to.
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
  // Three cases call for a refresh: another item is activated; the id is the same but the object
  // behind it is a different one; or the visible sheet's active page has been left. Looking at the
  // first page is enough for the second case, since ShowItem gives all pages the same item.
  if (id != m_shown || (item && !m_pages.empty() && m_pages.front()->ShownItem() != item) ||
      (m_tab.IsActivePageLeft() && m_hWnd && (GetStyle() & WS_VISIBLE)))
    RefreshDynamicPages();
}

void CEntityPropertySheet::OnCloseMark() {
  // Inside the MDI frame the panel is hidden by the frame; elsewhere the base class closes the
  // bar.
  auto* frame = DYNAMIC_DOWNCAST(CVQMDIFrame, GetDockingFrameWnd());
  if (frame)
    frame->PanelHide(this);
  else
    CVQPropertySheet::OnCloseMark();
}

// --- the gripper ---

bool CEntityPropertySheet::IsGripperVisible() const {
  // The order of the tests decides: without panel mode the base answers, a floating bar has a
  // gripper even if it is thin, and a thin docked one has none. Full active page mode then shows
  // it, and otherwise bit 0 of the second tab options hides it.
  if (!(GetUIMode() & ui_mode::panels)) return CVQPropertySheet::IsGripperVisible();
  if (IsFloating()) return true;
  if (IsThinGripper()) return false;
  if (m_tab.IsFullActivePageMode()) return true;
  return (m_tab.GetTabOptions(1) & 1) == 0;
}

bool CEntityPropertySheet::IsGripperHorz() const {
  return (GetUIMode() & ui_mode::panels) != 0 || CVQPropertySheet::IsGripperHorz();
}

COLORREF CEntityPropertySheet::GetBackgroudColor() const {
  if (IsThinGripper() && m_tab.IsFullActivePageMode()) return ::GetSysColor(COLOR_BTNFACE);
  return CVQPropertySheet::GetBackgroudColor();
}

RECT CEntityPropertySheet::GetBarClientRect() const {
  RECT r = CVQPropertySheet::GetBarClientRect();
  // Moves the top up by 2 but not above the client area: 5 becomes 3 and 1 becomes 0.
  if (m_tab.GetTabStyle() & 1) r.top = std::max(r.top - 2, 0L);
  return r;
}

// --- the caption button ---

RECT CEntityPropertySheet::GetCaptionButtonRect() const {
  // the button stands in the gripper: none without it
  if (!IsGripperVisible()) return RECT{};
  RECT client{};
  // Without a window the client rectangle stays empty and the button is computed from that.
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  const Vu_rect r = caption_button_rect({client.left, client.top, client.right, client.bottom}, caption_height);
  return RECT{r.left, r.top, r.right, r.bottom};
}

void CEntityPropertySheet::get_button_icon_ids(int& first, int& second) const {
  // The bar counts as floating if either its style bit or its actual state says so.
  const bool floating = (GetBarStyleEx() & sheet_caption_button::floating_style) != 0 || IsFloating();
  const Caption_button_icons icons = caption_button_icons(floating, IsPinned(), GetBarStyleEx(), GetDockingStyle());
  first = icons.normal;
  second = icons.pressed;
}

void CEntityPropertySheet::DrawCaptionButton(HDC dc) const {
  RECT r = GetCaptionButtonRect();
  // An empty rectangle means there is no gripper, so nothing is drawn.
  if (::IsRectEmpty(&r)) return;
  int first = 0, second = 0;
  get_button_icon_ids(first, second);
  const Caption_picture picture = caption_picture(m_bButtonPressed ? second : first);
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  ::DrawEdge(dc, &r, m_bButtonPressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  // the picture: a window with the side it docks on filled, or a pin
  const int shift = m_bButtonPressed ? 1 : 0;
  // Pressing moves both corners by one pixel, so the picture shifts without changing size. For a
  // button from 100,2 to 120,18 it spans 104,6 to 116,14, and 105,7 to 117,15 when pressed.
  RECT inner{r.left + 4 + shift, r.top + 4 + shift, r.right - 4 + shift, r.bottom - 4 + shift};
  HBRUSH ink = ::GetSysColorBrush(COLOR_BTNTEXT);
  // Starts as the whole picture and is cut to a strip 3 pixels deep on the docking side. A picture
  // without a case below would be filled completely.
  RECT band = inner;
  switch (picture) {
    case Caption_picture::left:
      band.right = band.left + 3;
      break;
    case Caption_picture::right:
      band.left = band.right - 3;
      break;
    case Caption_picture::top:
      band.bottom = band.top + 3;
      break;
    case Caption_picture::bottom:
      band.top = band.bottom - 3;
      break;
    case Caption_picture::own_panel:
      band = {inner.left + 2, inner.top + 2, inner.right - 2, inner.bottom - 2};
      break;
    case Caption_picture::pin: {
      // a head across the top and its point down the middle
      const int middle = (inner.left + inner.right) / 2;
      RECT head{inner.left + 1, inner.top, inner.right - 1, inner.top + 3};
      RECT point{middle - 1, inner.top + 3, middle + 1, inner.bottom};
      ::FillRect(dc, &head, ink);
      ::FillRect(dc, &point, ink);
      // The pin is complete at this point; going on would draw the window frame over it.
      return;
    }
  }
  ::FrameRect(dc, &inner, ink);
  ::FillRect(dc, &band, ink);
}

void CEntityPropertySheet::OnPaint() {
  // The base paints first, so that its painting can't cover the button. The button then needs a
  // device context of its own, because the base's paint cycle is over.
  CVQMultiDlgBar::OnPaint();
  if (HDC dc = ::GetDC(m_hWnd)) {
    DrawCaptionButton(dc);
    ::ReleaseDC(m_hWnd, dc);
  }
}

void CEntityPropertySheet::OnLButtonDown(UINT nFlags, CPoint point) {
  const RECT button = GetCaptionButtonRect();
  // Presses outside the button go to the base class. A press on it does not, and captures the
  // mouse so that the release arrives here wherever it happens.
  if (!::PtInRect(&button, point)) {
    CVQMultiDlgBar::OnLButtonDown(nFlags, point);
    return;
  }
  m_bButtonPressed = true;
  ::SetCapture(m_hWnd);
  InvalidateRect(&button, FALSE);
}

void CEntityPropertySheet::OnLButtonUp(UINT, CPoint point) {
  if (!m_bButtonPressed) return;
  // Cleared before the capture is released, because the release sends WM_CAPTURECHANGED at once
  // and OnCaptureChanged would otherwise treat it as a lost press.
  m_bButtonPressed = false;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  const RECT button = GetCaptionButtonRect();
  InvalidateRect(&button, FALSE);
  // released over the button: the bar docks
  if (::PtInRect(&button, point)) OnCaptionButton();
}

LRESULT CEntityPropertySheet::OnCaptureChanged(WPARAM, LPARAM lParam) {
  // When another window takes the capture, the button comes up again without docking.
  if (m_bButtonPressed && reinterpret_cast<HWND>(lParam) != m_hWnd) {
    m_bButtonPressed = false;
    const RECT button = GetCaptionButtonRect();
    InvalidateRect(&button, FALSE);
  }
  return 0;
}

void CEntityPropertySheet::OnMouseMove(UINT nFlags, CPoint point) {
  m_tips.enable(m_hWnd);
  m_tips.filter(*this, WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y));
}

INT_PTR CEntityPropertySheet::OnToolHitTest(CPoint point, TOOLINFOA* info) const {
  const RECT button = GetCaptionButtonRect();
  // Answers -1 outside the button and 1 on it; info may be null when only the hit is asked for.
  if (!::PtInRect(&button, point)) return -1;
  if (info) {
    static const std::string text = "Dock properties toolbar";
    info->hwnd = m_hWnd;
    info->uId = reinterpret_cast<UINT_PTR>(m_hWnd);
    // With this flag the tool's uId is read as a window handle, which is why it holds m_hWnd.
    info->uFlags |= TTF_IDISHWND;
    info->hinst = AfxGetInstanceHandle();
    info->rect = button;
    info->lpszText = keep_tip_text(text);
  }
  return 1;
}

void CEntityPropertySheet::OnCaptionButton() {
  int first = 0, second = 0;
  get_button_icon_ids(first, second);
  // The normal icon decides, not the pressed one, as the button is already up when this runs.
  const Caption_picture picture = caption_picture(first);
  if (picture == Caption_picture::pin) return;  // docked already
  auto* frame = DYNAMIC_DOWNCAST(CVQMDIFrame, GetDockingFrameWnd());
  if (!frame) return;
  DWORD side = GetDockingStyle();
  // A bar without a docking side goes to the left.
  if (!(side & CBRS_ALIGN_ANY)) side = CBRS_ALIGN_LEFT;
  // The floating bit is cleared and the bar pinned before the frame docks it; the layout is
  // recalculated once it is docked and shown.
  SetBarStyleEx(GetBarStyleEx() & ~sheet_caption_button::floating_style);
  SetPinned(true);
  // As in ApplyDockingInfo, the area is at least 1.
  frame->PanelDock(this, side, m_nDockArea > 0 ? m_nDockArea : 1);
  frame->ShowControlBar(this, TRUE, FALSE);
  frame->RecalcLayout(TRUE);
  Invalidate();
}
