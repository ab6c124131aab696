/*
 * Shows a document's items and types: a tree on the left, and beside it an info bar, a toolbar and
 * the pages of what is selected. A selection runs from OnNotify through ShowItem or ShowType;
 * ShowServer asks the pages whether they may be left, and show then sets m_current, records the
 * visit and changes the pages. The history steps call show without recording. Tree rows carry
 * packed ids, not addresses, and are filled when first opened. Before stored ids are used,
 * CheckStore drops what belonged to a store since replaced.
 */
#include "dialogs/win/property_explorer.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "controls/views/win/context_toolbar.h"
#include "controls/views/win/info_bar.h"
#include "platform/vudure/win/operation_menu.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/fit_codes.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/tree_data/tree_items.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/selection_set.h"
#include "platform/vudure/ui_settings.h"
#include "platform/zoZE010/vq_string.h"

BEGIN_MESSAGE_MAP(CVQPropertyExplorer, CWnd)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChanged)
ON_MESSAGE(CContextToolbarWnd::parent_notice, OnToolbarRebuilt)
END_MESSAGE_MAP()

namespace {

// One factory and one observer serve all explorers. The factory may answer null, and the explorer
// then uses its own pages; the observer is not owned.
Explorer_page_factory g_factory;
iExplorer_observer* g_observer = nullptr;

// The constructor adds an explorer and the destructor removes it, so an explorer is listed even
// before its window is made.
std::vector<CVQPropertyExplorer*>& explorers() {
  static std::vector<CVQPropertyExplorer*> list;
  return list;
}

// The origin goes into the upper 32 bits and the number into the lower: origin 2 and number 7 give
// 0x0000000200000007. Getting both back through unpack needs a 64-bit LPARAM.
LPARAM pack(kernel::Item_id id) {
  return static_cast<LPARAM>((static_cast<std::uint64_t>(id.origin) << 32) | id.number);
}
kernel::Item_id unpack(LPARAM value) {
  const auto v = static_cast<std::uint64_t>(value);
  return {static_cast<std::uint32_t>(v >> 32), static_cast<std::uint32_t>(v)};
}

// Nodes of the type folders carry a kind where items carry their layer (a
// small number): the folder server, "All Types", a folder by id, a type by id.
constexpr std::uint32_t server_node = type_folder_code::server_class_id;
constexpr std::uint32_t folder_node = type_folder_code::folder_class_id;
constexpr std::uint32_t all_types_node = 0xF000D;
// The smallest of the kinds set here, and the limit by which is_browse_node and FillNode tell
// folder rows from item rows. An item's layer must stay below it.
constexpr std::uint32_t type_node = 0xF0001;
// The number of such a row is a place in member_names, and has a meaning only together with the
// type in its parent row.
constexpr std::uint32_t member_node = 0xF0002;  // a member by place: properties, then methods
constexpr const char* type_folders_text = "Type Folders";

LPARAM pack_node(std::uint32_t kind, std::uint32_t id) { return pack(kernel::Item_id{kind, id}); }
bool is_browse_node(LPARAM value) { return unpack(value).origin >= type_node; }

// children: TVIF_CHILDREN's count for a node filled when first expanded, -1
// for a node whose children are added now.
HTREEITEM tree_add(HWND tree, HTREEITEM parent, const std::string& text, LPARAM data, HTREEITEM after = TVI_LAST,
                   int children = -1) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | (children >= 0 ? TVIF_CHILDREN : 0);
  // The control copies the text when it inserts the row, so the string need not live longer and is
  // not written to.
  insert.item.pszText = const_cast<char*>(text.c_str());
  insert.item.lParam = data;
  // A count of -1 becomes 0 here, but the mask then leaves the field out, so the control works out
  // the button from the children it really has.
  insert.item.cChildren = std::max(children, 0);
  return reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Decides whether a root row gets a button to open it before any child row exists; the first
// collection with elements settles it.
bool has_elements(const kernel::qItem& item) {
  const kernel::qType& type = item.GetType();
  for (std::size_t p = 0; p < type.property_count(); ++p) {
    if (type.property(p).kind != kernel::Property_kind::collection) continue;
    const kernel::qCollection* elements = item.get_collection(p);
    if (elements && elements->GetItemsNo() > 0) return true;
  }
  return false;
}

// The places of a type's collection properties, and whether its items name
// rows of their own, found once per type.
class Collection_places {
public:
  struct Of_type {
    std::vector<std::size_t> places;
    bool names_rows = false;
  };
  // Items of one type often follow each other, so the last answer is tried before the map. The
  // kept pointer stays good as the map grows, since unordered_map does not move its elements.
  // `names_rows` is decided by the first item met of a type.
  const Of_type& of(const kernel::qItem& item) {
    const kernel::qType& type = item.GetType();
    if (&type == m_last_type) return *m_last;
    auto [it, added] = m_types.try_emplace(&type);
    if (added) {
      for (std::size_t p = 0; p < type.property_count(); ++p)
        if (type.property(p).kind == kernel::Property_kind::collection) it->second.places.push_back(p);
      it->second.names_rows = names_rows(item);
    }
    m_last_type = &type;
    m_last = &it->second;
    return *m_last;
  }

private:
  // tree definitions and collector items name rows of their own (by their type)
  static bool names_rows(const kernel::qItem& item) {
    return kernel::is_tree_definition_item(item) || kernel::is_tree_collector_item(item);
  }

  std::unordered_map<const kernel::qType*, Of_type> m_types;
  const kernel::qType* m_last_type = nullptr;
  const Of_type* m_last = nullptr;
};

// Layer-0 item numbers, each marked as an element of some collection or not:
// by place where the numbers are dense, else sorted.
class Number_marks {
public:
  explicit Number_marks(std::vector<std::uint32_t> numbers) {
    const std::uint32_t top = numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end());
    // A table with a byte for each number is used while the largest number stays within 16 times
    // the count plus 4096. For 100 numbers the limit is 5696: a largest number of 5000 gives the
    // table, 6000 the sorted list. No numbers at all give a table of one empty place.
    m_dense = top <= 16 * numbers.size() + 4096;
    if (m_dense) {
      m_by_place.assign(std::size_t{top} + 1, none);
      for (std::uint32_t n : numbers) m_by_place[n] = open;
    } else {
      std::sort(numbers.begin(), numbers.end());
      m_sorted = std::move(numbers);
      m_marked.assign(m_sorted.size(), false);
    }
  }
  // A number that was not handed to the constructor is ignored, so the caller may pass whatever
  // ids the collections hold.
  void mark(std::uint32_t number) {
    if (m_dense) {
      if (number < m_by_place.size() && m_by_place[number] == open) m_by_place[number] = marked_value;
      return;
    }
    // The sorted numbers and their marks are parallel, so the place found in one is the place in
    // the other.
    auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), number);
    if (at != m_sorted.end() && *at == number) m_marked[static_cast<std::size_t>(at - m_sorted.begin())] = true;
  }
  [[nodiscard]] bool marked(std::uint32_t number) const {
    if (m_dense) return number < m_by_place.size() && m_by_place[number] == marked_value;
    auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), number);
    return at != m_sorted.end() && *at == number && m_marked[static_cast<std::size_t>(at - m_sorted.begin())];
  }

private:
  // `none` is a number not in the list, `open` one that is listed but not marked.
  static constexpr std::uint8_t none = 0, open = 1, marked_value = 2;
  bool m_dense = true;
  std::vector<std::uint8_t> m_by_place;
  std::vector<std::uint32_t> m_sorted;
  std::vector<bool> m_marked;
};

// The items the tree lists at its root: named items with collection
// properties or naming rows, in the store's order, but for those that are an element of
// another's collection (they are found under it). Elements are read as the
// numbers the collections hold, without finding their items.
std::vector<kernel::qItem*> explorer_root_items(const kernel::qStore& store) {
  Collection_places places;
  const std::vector<kernel::qItem*> items = store.items_of_layer(0);
  std::vector<kernel::qItem*> listed;
  std::vector<std::uint32_t> numbers;
  // Null when the store has no such type; then no item counts as a module.
  const kernel::qType* module_type = store.GetEntityType(kernel::Basic_store::module_type);
  for (kernel::qItem* item : items) {
    const Collection_places::Of_type& type = places.of(*item);
    // the project's Basic modules (a type's invariants among them) are listed
    // too: their page is the module's editor
    const bool module = module_type && item->GetType().IsKindOf(*module_type);
    // Items without a name are left out here, yet the second pass still reads their collections.
    if ((!type.places.empty() || type.names_rows || module) && !item->GetName().empty()) {
      listed.push_back(item);
      numbers.push_back(item->GetId().number);
    }
  }
  if (listed.empty()) return listed;
  // The numbers are moved in, so the vector is not to be used after this.
  Number_marks elements(std::move(numbers));
  // A second pass over all items of the layer, because an element may come before its holder, and
  // the holder itself need not be listed.
  for (const kernel::qItem* item : items) {
    const kernel::Item_id self = item->GetId();
    for (std::size_t p : places.of(*item).places)
      if (const kernel::q_elements* held = item->raw_property(p).as_elements())
        for (const kernel::Item_id& id : held->ids)
          if (id.origin == 0 && id != self) elements.mark(id.number);
  }
  // Takes out the marked items and keeps the others in the store's order. An item held only by its
  // own collection stays, as the loop above skips an item's own id.
  std::erase_if(listed, [&](const kernel::qItem* item) { return elements.marked(item->GetId().number); });
  return listed;
}

// Declared ahead because OnNotify, which stands before their definitions, needs both.
LPARAM node_data(HWND tree, HTREEITEM node);
std::vector<std::string> member_names(const kernel::qType& type);
}  // namespace

// The page that the factory gives becomes the explorer's own: ReplacePage keeps it and destroys it
// when another takes its place.
void set_explorer_page_factory(Explorer_page_factory factory) { g_factory = std::move(factory); }
void set_explorer_observer(iExplorer_observer* observer) noexcept { g_observer = observer; }

const std::vector<CVQPropertyExplorer*>& live_property_explorers() { return explorers(); }

CVQPropertyExplorer* find_document_property_explorer(const iStore_document* document) {
  if (!document) return nullptr;
  // the explorer of the active window, else the document's first one
  CVQPropertyExplorer* found = nullptr;
  // Stays null when the main window is no MDI frame, and the document's first explorer is then the
  // answer.
  HWND active = nullptr;
  if (auto* frame = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd()); frame && frame->m_hWndMDIClient)
    active = reinterpret_cast<HWND>(::SendMessageA(frame->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
  for (CVQPropertyExplorer* explorer : explorers()) {
    if (explorer->document() != document) continue;
    if (!found) found = explorer;
    if (active && explorer->m_hWnd && ::IsChild(active, explorer->m_hWnd)) {
      found = explorer;
      break;
    }
  }
  return found;
}

// Asks through the explorer's server with the same call that other users of the server make; null
// when there is no explorer or it shows no item.
kernel::qItem* find_property_explorer_item(const iStore_document* document) {
  CVQPropertyExplorer* found = find_document_property_explorer(document);
  if (!found) return nullptr;
  Fit_call call;
  call.code = fit_code::call_shown_item;
  if (!found->GetServer().CallServer(call)) return nullptr;
  return call.item;
}

// Answers from what the explorer shows at the moment of the call. A page is returned as its
// address in `result`, with 0 and false for none; other codes go to the base class.
bool CExplorerServer::CallServer(Fit_call& call) {
  if (call.code == fit_code::call_shown_item) {
    call.item = m_owner->current_item();
    return call.item != nullptr;
  }
  if (call.code == fit_code::call_1000000A) {
    call.result = reinterpret_cast<std::int64_t>(m_owner->GetActivePage());
    return call.result != 0;
  }
  if (call.code == fit_code::call_10000009) {
    // the page shown, when it has that name
    CWnd* page = m_owner->GetActivePage();
    call.result = page && m_owner->GetPageName(page) == call.name ? reinterpret_cast<std::int64_t>(page) : 0;
    return call.result != 0;
  }
  return CFitServer::CallServer(call);
}

// True means that the request was understood, not that the history moved: at the first entry,
// going back still answers true.
bool CExplorerServer::Set(std::uint32_t what, const variant& value) {
  if (what == history_back) {
    m_owner->GoBack();
    return true;
  }
  if (what == history_forward) {
    m_owner->GoForward();
    return true;
  }
  return CFitServer::Set(what, value);
}

kernel::qItem* CExplorerServer::GetDocItem() const { return m_owner->current_item(); }

CVQPropertyExplorer::CVQPropertyExplorer() : m_server(*this), m_infoBar(std::make_unique<CInfoBarCtrl>()) {
  explorers().push_back(this);
}

// The explorer first leaves the list and the folder server, so neither calls it while it is being
// taken down.
CVQPropertyExplorer::~CVQPropertyExplorer() {
  std::erase(explorers(), this);
  if (m_pFolders) m_pFolders->RemoveClient(this);
  // The focus activator must not keep a server that goes with the explorer.
  auto& activator = kernel::focus_activator;
  for (CFitServer** p : {&activator.current_server, &activator.last_activated_server, &activator.target_server,
                         &activator.recorded_server})
    if (*p && (*p == m_current.get() || *p == &m_server)) *p = nullptr;
  // The pages go here while the members still exist, as the property page holds a function that
  // reads this explorer.
  m_ownedPage.reset();
  m_itemPages.clear();
  m_propertyPage.reset();
}

// The page shown is told to let its item go before the base class handles the message, while its
// window still exists.
void CVQPropertyExplorer::OnDestroy() {
  if (auto* page = dynamic_cast<CDynPropertyPage*>(m_pPage)) {
    try {
      page->OnItemDetaching();
    } catch (const std::exception&) {
      // the window goes whatever the page's code says
    }
    page->OnKillActive(0);
  }
  CWnd::OnDestroy();
}

// Called by show before m_current changes, so the page's code still finds the old item as the one
// shown. A page without an item is not told.
void CVQPropertyExplorer::detach_active_page() {
  auto* page = dynamic_cast<CDynPropertyPage*>(m_pPage);
  if (!page || !page->ShownItem()) return;
  try {
    page->OnItemDetaching();
  } catch (const std::exception&) {
    // the next item is shown whatever the page's code says
  }
}

// Only a failure of the explorer's own window answers FALSE; the tree, tabs and bars are tested by
// their handles where they are used. The children start with rough or empty rectangles, and the
// layout call at the end places them.
BOOL CVQPropertyExplorer::Create(CWnd* parent, UINT id, iStore_document* document, kernel::qStore* store) {
  m_pDocument = document;
  m_pStore = store;
  m_history.SetDocument(document);
  RECT rc;
  parent->GetClientRect(&rc);
  if (!CWnd::CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "",
                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, parent, id))
    return FALSE;
  RECT tree{0, 0, m_nTreeWidth, rc.bottom};
  m_tree.CreateEx(
      WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, tree,
      this, tree_id);
  // Made without WS_VISIBLE: layout reads that style to decide whether the pages lie inside the
  // tabs or fill the whole area.
  m_tabs.CreateEx(0, WC_TABCONTROLA, "", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP, tree, this, tabs_id);
  if (m_tabs.m_hWnd)
    ::SendMessageA(m_tabs.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
  m_propertyPage = std::make_unique<CDynPropertyPage>("Properties", "Target");
  m_propertyPage->SetDocument(m_pDocument);
  // the explorer shows one server on all its pages
  m_propertyPage->SetHostServer([this] { return current_server(); });
  m_propertyPage->SetHostPageCount([] { return 1; });  // shown alone
  m_propertyPage->CreatePage(this);
  // the info bar reads the item shown through the explorer's server
  m_infoBar->SetDocument(m_pDocument);
  m_infoBar->link(&m_server, 0, 0);
  if (m_infoBar->Create(RECT{0, 0, 0, 0}, this, 0xFFFF)) m_infoBar->CreateButtons(info_bar_for_document(m_pDocument));
  RefreshTree();
  layout();
  return TRUE;
}

// With the port made, the tree is listed a second time, now from the port's root item if it has
// one.
void CVQPropertyExplorer::OnInit(int, int) {
  if (!m_port) m_port = std::make_unique<CSuperDocPort>(store());
  RefreshTree();
  UpdateTreeAvailability(m_bTreeAvailable);  // on a desktop, with its context toolbar
}

// A document's own store takes precedence over the one passed in, which counts only without a
// document. The history, the item shown and the pages refer to the old store, so they are dropped
// before the tree is listed.
void CVQPropertyExplorer::SetStore(iStore_document* document, kernel::qStore* store) {
  m_pDocument = document;
  m_pStore = document ? document->document_store() : store;
  m_history.SetDocument(document);
  if (m_propertyPage) m_propertyPage->SetDocument(document);
  m_history.Clear();
  m_current.release();
  ClearTypePages();
  ReplacePage(nullptr);
  RefreshTree();
  // The buttons depend on the document, so they are made again only when it differs.
  if (m_infoBar->GetDocument() != document) {
    m_infoBar->SetDocument(document);
    if (m_infoBar->m_hWnd) m_infoBar->CreateButtons(info_bar_for_document(document));
  }
  UpdateInfoBar();
}

// The document is asked each time, and that is how CheckStore learns that it has replaced its
// store.
kernel::qStore* CVQPropertyExplorer::store() const { return m_pDocument ? m_pDocument->document_store() : m_pStore; }

// Run this before using an id or item that came from the tree, the history or a caller. If the
// store has changed, it clears everything tied to the old one and lists the tree again.
void CVQPropertyExplorer::CheckStore() {
  kernel::qStore* now = store();
  if (now == m_pStore) return;
  m_pStore = now;
  m_history.Clear();
  m_current.release();
  ClearTypePages();
  ReplacePage(nullptr);
  RefreshTree();
}

void CVQPropertyExplorer::RefreshTree() {
  if (!m_tree.m_hWnd) return;
  m_pStore = store();
  // While this is set, OnNotify does not act on selection changes, so deleting and adding rows
  // shows no item.
  m_bFillingTree = true;
  ::SendMessageA(m_tree.m_hWnd, WM_SETREDRAW, FALSE, 0);
  ::SendMessageA(m_tree.m_hWnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  if (m_port) m_port->SetStore(m_pStore);
  if (m_pStore) {
    kernel::qItem* root = m_port ? m_port->GetRootItem() : nullptr;
    // A root item from the port stands alone at the top; without one the store's own root items
    // are listed.
    const std::vector<kernel::qItem*> listed = root ? std::vector<kernel::qItem*>{root} : root_items();
    for (kernel::qItem* item : listed)
      tree_add(m_tree.m_hWnd, TVI_ROOT, item->GetName(), pack(item->GetId()), TVI_LAST, has_elements(*item) ? 1 : 0);
    // a small project shows its collections at once, as before
    if (listed.size() <= 50)
      for (HTREEITEM node = reinterpret_cast<HTREEITEM>(::SendMessageA(m_tree.m_hWnd, TVM_GETNEXTITEM, TVGN_ROOT, 0));
           node; node = reinterpret_cast<HTREEITEM>(
                     ::SendMessageA(m_tree.m_hWnd, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(node))))
        ::SendMessageA(m_tree.m_hWnd, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node));
  }
  // Deleting all rows took the folder row with it, so its handle is dropped before
  // ListTypeFolders, which would otherwise delete children of a dead row.
  m_folderNode = nullptr;
  ListTypeFolders();
  ::SendMessageA(m_tree.m_hWnd, WM_SETREDRAW, TRUE, 0);
  m_bFillingTree = false;
}

// The scan of the whole store is repeated only when its stamp or its change count differs from the
// last one. The list is kept as ids, and if one of them is no longer found, the scan is made after
// all. m_pStore must not be null.
std::vector<kernel::qItem*> CVQPropertyExplorer::root_items() {
  if (m_roots.store == m_pStore->stamp() && m_roots.changes == m_pStore->change_count()) {
    std::vector<kernel::qItem*> items;
    for (const kernel::Item_id& id : m_roots.items)
      if (kernel::qItem* item = m_pStore->find_item(id)) items.push_back(item);
    if (items.size() == m_roots.items.size()) return items;
  }
  std::vector<kernel::qItem*> items = explorer_root_items(*m_pStore);
  m_roots.store = m_pStore->stamp();
  m_roots.changes = m_pStore->change_count();
  m_roots.items.clear();
  for (const kernel::qItem* item : items) m_roots.items.push_back(item->GetId());
  return items;
}

// Makes the port if OnInit has not, gives it the present store and then the saved state, and lists
// the tree from the root that results.
void CVQPropertyExplorer::RestoreDocPort(const Super_port_state& state) {
  if (!m_port) m_port = std::make_unique<CSuperDocPort>(store());
  m_port->SetStore(store());
  m_port->set_state(state);
  RefreshTree();
}

void CVQPropertyExplorer::SetRootSuperPath(const CSuperPath& path) {
  if (!m_port) return;
  m_port->SetStore(store());
  m_port->SetRootSuperPath(path);
  RefreshTree();
}

// Adds nothing to `out` while there is no port.
void CVQPropertyExplorer::Serialize(std::vector<std::uint8_t>& out) const {
  if (m_port) m_port->Serialize(out);
}

void CVQPropertyExplorer::UpdateTreeAvailability(bool available) {
  m_bTreeAvailable = available;
  if (m_tree.m_hWnd) m_tree.ShowWindow(available ? SW_SHOW : SW_HIDE);
  iHistory_desktop* desktop = history_desktop();
  if (m_infoBar->m_hWnd) {
    m_infoBar->CreateButtons(info_bar_for_document(m_pDocument));
    if (desktop && desktop->IsEnabled()) m_infoBar->ShowBar(true);
  }
  // The toolbar is made once, and only on an enabled desktop.
  if (desktop && desktop->IsEnabled() && !m_pToolbar && m_hWnd) {
    auto toolbar = std::make_unique<CContextToolbarWnd>();
    toolbar->m_nStyleFlags |= CContextToolbarWnd::etched_frame;
    // m_pToolbar is set only after the window exists, so after a failure a later call tries again.
    if (toolbar->Create(WS_CHILD, RECT{0, 0, 0, 0}, this, toolbar_id)) {
      toolbar->SetDocument(m_pDocument);
      m_pToolbar = std::move(toolbar);
      m_pToolbar->OnStateEvaluated();
    }
  }
  UpdateFromSensor(true);
}

// No expression means on. An expression that cannot be evaluated, for want of an interpreter or
// because the evaluation fails, means off; otherwise a value other than 0 means on. With no item
// shown the expression runs on an empty object.
bool CVQPropertyExplorer::toolbar_state_on() {
  const std::string expression = m_pDocument ? m_pDocument->context_toolbar_state_expression() : std::string();
  if (expression.empty()) return true;
  Viz_interpreter* basic = m_pDocument->basic_interpreter();
  Basic_object_binder* binder = basic ? basic->object_binder() : nullptr;
  if (!binder) return false;
  kernel::qItem* item = current_item();
  Store_vm vm(*basic);
  Store_vm_commander commander(vm);
  variant value;
  if (!commander.evaluate_ui(value, expression, item ? binder->bind(*item) : basic_object_ref{})) return false;
  return value.to_long() != 0;
}

// The info bar is brought up to date even where there is no toolbar.
void CVQPropertyExplorer::UpdateFromSensor(int relayout) {
  UpdateInfoBar();
  iHistory_desktop* desktop = history_desktop();
  if (!m_pToolbar || !desktop || !desktop->IsEnabled()) return;
  const bool on = toolbar_state_on();
  m_pToolbar->SetActive(on);
  if (on) {
    // The groups are rebuilt when the bar was hidden, as hiding it clears them; a bar already
    // visible keeps its groups.
    if (!m_pToolbar->IsWindowVisible()) m_pToolbar->RebuildGroups(false, false);
    // A bar that is switched on but has nothing visible in it is hidden too, so that it takes no
    // room from the pages.
    if (m_pToolbar->HasVisibleChild()) {
      m_pToolbar->ShowWindow(SW_SHOW);
    } else {
      m_pToolbar->ShowWindow(SW_HIDE);
      m_pToolbar->ClearGroups();
    }
  } else {
    m_pToolbar->ShowWindow(SW_HIDE);
    m_pToolbar->ClearGroups();
  }
  // Comes last because toolbar_height depends on whether the bar is visible by now.
  if (relayout) layout();
}

LRESULT CVQPropertyExplorer::OnToolbarRebuilt(WPARAM, LPARAM) {
  UpdateFromSensor(true);
  return 1;
}

// Zero while hidden, so layout needs no separate case. The bar made in UpdateTreeAvailability has
// the etched frame and so takes 28.
int CVQPropertyExplorer::toolbar_height() const {
  if (!m_pToolbar || !m_pToolbar->m_hWnd || !m_pToolbar->IsWindowVisible()) return 0;
  return (m_pToolbar->m_nStyleFlags & CContextToolbarWnd::etched_frame) ? 28 : 22;
}

std::string CVQPropertyExplorer::GetPageName(CWnd* page) const {
  if (!page) return {};
  if (auto* dynamic = dynamic_cast<CDynPropertyPage*>(page)) return dynamic->GetTitle();
  return page->m_hWnd ? AfxGetWindowText(page->m_hWnd) : std::string();
}

kernel::qItem* CVQPropertyExplorer::current_item() const { return m_current ? m_current->GetDocItem() : nullptr; }

// Gives "T (type)" for a type T, "T.M (member)" for its member M, and for an item its name with
// the name of its type in brackets. With nothing shown it is empty.
std::string CVQPropertyExplorer::GetCaption() const {
  if (const CTypeDocItem* type = ShownType())
    return type->member().empty() ? type->type_name() + " (type)"
                                  : type->type_name() + "." + type->member() + " (member)";
  kernel::qItem* item = current_item();
  if (!item) return {};
  return item->GetName() + " (" + item->GetType().GetName() + ")";
}

// A null item, or no store, empties the page area through the same path as any other change, so
// the pages can still refuse.
void CVQPropertyExplorer::ShowItem(kernel::qItem* item) {
  CheckStore();
  if (!item || !m_pStore) {
    ShowServer(0, nullptr, 0);
    return;
  }
  // the item that stands for a type shows the type's pages
  if (item->GetType().GetName() == "sysEntityType")
    if (const kernel::qType* type = m_pStore->GetEntityType(item->get_property_str("TypeName"));
        type && find_type_item(*m_pStore, *type) == item) {
      ShowType(*type);
      return;
    }
  // The local counted pointer holds the link object during the call, whether or not ShowServer
  // takes it.
  counted_ptr<CEntityDocItem> communicator = CEntityDocItem::CreateItemCommunicator(*m_pStore, *item);
  ShowServer(0, communicator.get(), 0);
}

// The checks come in a fixed order: the store, then whether the same object is shown already, then
// the pages' consent. The second saves asking the pages when nothing would change; the panels mode
// goes past it.
void CVQPropertyExplorer::ShowServer(int, CFitServer* server, int) {
  CheckStore();
  // another link object on the item shown is still the item shown
  if (!(GetUIMode() & ui_mode::panels) && server && CHistory::IsSameObject(server, m_current.get())) return;
  if (!CanUnlinkPages()) return;
  show(server, true);
}

// The one place where the object shown changes. `record` is false when the history itself moves,
// so that a step back does not become a new visit.
void CVQPropertyExplorer::show(CFitServer* server, bool record) {
  // The old page is told before m_current is replaced, and not at all when the new server stands
  // for the same object.
  if (!server || !m_current || !CHistory::IsSameObject(server, m_current.get())) detach_active_page();
  m_current = server;
  const auto* type = dynamic_cast<const CTypeDocItem*>(server);
  // the page left is kept in the entry being left
  if (record && server) m_history.AddVisit(server, m_activeTab, false);
  kernel::qItem* item = current_item();
  // Set before SetFocusedServer, so that the activation already finds the new item.
  kernel::focus_activator.activated_item = item ? item->GetId() : kernel::Item_id{};
  // the item shown is the one selected last: the activation keeps it
  kernel::focus_activator.selected_item = kernel::focus_activator.activated_item;
  kernel::focus_activator.SetFocusedServer(server, ::GetTickCount());
  // A type and an item use different pages, so each branch clears or replaces those of the other
  // kind.
  if (type) {
    PutTypePages(*type);
  } else {
    ClearTypePages();
    ReplacePage(item);
  }
  UpdateInfoBar();
  // The observer hears of new visits only, not of steps through the history or of an emptied page
  // area.
  if (record && server && g_observer) g_observer->OnServerShown(*this);
}

// Picks the page in three steps: one from the factory, else the several pages of the item's type
// as tabs, else the common property page. A null item hides the property page and leaves m_pPage
// null, and OnPaint then fills the area.
void CVQPropertyExplorer::ReplacePage(kernel::qItem* item) {
  CWnd* page = nullptr;
  if (item && g_factory) page = g_factory(*this, *item, this);
  // The factory may hand back the page it gave before, which is then kept; otherwise the old
  // window is destroyed before its object.
  if (page != m_ownedPage.get()) {
    if (m_ownedPage && m_ownedPage->m_hWnd) m_ownedPage->DestroyWindow();
    m_ownedPage.reset(page);
  }
  // an item whose type gives several pages shows them as tabs
  if (!page && item && put_item_pages(*item)) {
    if (m_propertyPage) {
      // The property page is given null as well as hidden, so it does not hold on to the item it
      // showed before.
      m_propertyPage->ShowItem(nullptr);
      if (m_propertyPage->m_hWnd) m_propertyPage->ShowWindow(SW_HIDE);
    }
    layout();
    return;
  }
  clear_item_pages();
  if (m_propertyPage) {
    m_propertyPage->ShowItem(page ? nullptr : item);
    if (m_propertyPage->m_hWnd) m_propertyPage->ShowWindow(page || !item ? SW_HIDE : SW_SHOW);
  }
  m_pPage = page ? page : (item ? m_propertyPage.get() : nullptr);
  layout();
}

// The pages are asked before the history moves, so a refusal leaves its position as it was.
void CVQPropertyExplorer::GoToHistoryItem(long id, bool record_visit) {
  CheckStore();  // a history of a store since replaced is gone
  if (!CanUnlinkPages()) return;
  // Saves the open tab in the entry being left, so that a later return can open it again.
  m_history.SetCurrentPage(m_activeTab);
  std::int64_t page = 0;
  CFitServer* server = m_history.MoveToEntry(id, record_visit, page);
  show(server, false);
  // Comes after show, since the tab to be opened belongs to the pages that show puts up.
  ActivateTypePage(page);
}

// Null when a page refuses to be left as well as when the id is unknown. The history does not
// move.
CFitServer* CVQPropertyExplorer::GetHistoryItemById(long id) {
  if (!CanUnlinkPages()) return nullptr;
  const int index = m_history.IndexOfEntryId(id);
  return index < 0 ? nullptr : m_history.GetItemAt(index);
}

void CVQPropertyExplorer::GoBack() { StepHistory(true); }

void CVQPropertyExplorer::GoForward() { StepHistory(false); }

void CVQPropertyExplorer::StepHistory(bool back) {
  CheckStore();  // a history of a store since replaced is gone
  // Read before the handler runs, as the handler may itself change the history.
  const bool can_go_back = m_history.CanGoBack();
  // A handler that answers true has dealt with the move, and nothing more is done.
  if (m_history.RunMoveHandler(back)) return;
  if (back && !can_go_back) return;  // the first entry stays as it is
  if (!CanUnlinkPages()) return;
  // On a desktop the entries are its windows: the move goes by their visits and
  // the desktop brings the entry back (its buttons and frames follow).
  if (iHistory_desktop* desktop = history_desktop(); desktop && desktop->IsEnabled()) {
    const long current = m_history.GetCurrentEntryId();
    const long target = back ? m_history.GetPreviousVisitedId(current) : m_history.GetNextVisitedId(current);
    // -1 says that there is no entry in that direction.
    if (target != -1) desktop->ActivateItem(target, false);
    return;
  }
  m_history.SetCurrentPage(m_activeTab);
  std::int64_t page = 0;
  CFitServer* server = back ? m_history.StepBack(page) : m_history.StepForward(page);
  if (!server) return;
  show(server, false);
  ActivateTypePage(page);
}

// Screen coordinates when `screen` is not 0, else those of the explorer's client area; an empty
// rectangle while the bar has no window.
RECT CVQPropertyExplorer::GetInfoBarRect(int screen) const {
  RECT rc{0, 0, 0, 0};
  if (!m_infoBar->m_hWnd) return rc;
  ::GetWindowRect(m_infoBar->m_hWnd, &rc);
  if (!screen) ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

int CVQPropertyExplorer::shown_info_bar_height() const {
  // Reads the style bit instead of asking IsWindowVisible, which also says no while a parent
  // window is hidden; the bar so keeps its room in a layout made before the frame is shown.
  if (!m_infoBar->m_hWnd || !(::GetWindowLongA(m_infoBar->m_hWnd, GWL_STYLE) & WS_VISIBLE)) return 0;
  return (GetUIMode() & 4) ? 16 : info_bar_height;
}

void CVQPropertyExplorer::UpdateInfoBar() {
  if (!m_hWnd) return;
  m_infoBar->OnShownChanged();
  if (CFrameWnd* frame = GetParentFrame()) frame->OnUpdateFrameTitle(TRUE);  // the frames' titles name the page
  m_infoBar->RefreshFromSensor(true);
}

// Goes from the outside in: the tree takes the left, the bars the top, and the tabs and pages what
// is left. With an info bar of 16 and a toolbar of 28 the pages start at 44. Widths and heights
// are held at 0 or more for windows smaller than the bars.
void CVQPropertyExplorer::layout() {
  if (!m_hWnd) return;
  RECT rc;
  GetClientRect(&rc);
  const int width = (m_bTreeAvailable && m_tree.m_hWnd) ? m_nTreeWidth : 0;
  if (m_tree.m_hWnd) ::MoveWindow(m_tree.m_hWnd, 0, 0, width, std::max<LONG>(rc.bottom, 0), TRUE);
  const int tree = pages_left();
  // the info bar and under it the context toolbar sit beside the tree
  const int info = shown_info_bar_height();
  if (info > 0) ::MoveWindow(m_infoBar->m_hWnd, tree, 0, std::max<LONG>(rc.right - tree, 0), info, TRUE);
  const int bar = toolbar_height();
  if (bar > 0) ::MoveWindow(m_pToolbar->m_hWnd, tree, info, std::max<LONG>(rc.right - tree, 0), bar, TRUE);
  RECT area{tree, info + bar, rc.right, rc.bottom};
  if (m_tabs.m_hWnd && (::GetWindowLongA(m_tabs.m_hWnd, GWL_STYLE) & WS_VISIBLE)) {
    ::MoveWindow(m_tabs.m_hWnd, area.left, area.top, std::max<LONG>(area.right - area.left, 0),
                 std::max<LONG>(area.bottom - area.top, 0), TRUE);
    // The control turns its own rectangle into the part inside its border and below its tabs,
    // where the pages belong.
    RECT display = area;
    ::SendMessageA(m_tabs.m_hWnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    area = display;
  }
  // Hidden pages are moved along with the visible one, so showing another needs no new layout.
  std::vector<CWnd*> pages{m_ownedPage.get(), m_propertyPage.get()};
  for (const auto& item_page : m_itemPages) pages.push_back(item_page.get());
  for (CWnd* page : pages)
    if (page && page->m_hWnd)
      ::MoveWindow(page->m_hWnd, area.left, area.top, std::max<LONG>(area.right - area.left, 0),
                   std::max<LONG>(area.bottom - area.top, 0), TRUE);
}

void CVQPropertyExplorer::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  // With a page up its window covers this area, so it is filled only when there is none.
  if (!m_pPage) {
    RECT rc;
    GetClientRect(&rc);
    RECT area{pages_left(), shown_info_bar_height(), rc.right, rc.bottom};
    ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_APPWORKSPACE));
  }
  // An empty rectangle means that there is no tree to size, and no strip is drawn.
  if (const RECT strip = GetSplitterRect(); strip.right > strip.left) {
    RECT rc;
    GetClientRect(&rc);
    RECT gap{m_nTreeWidth, rc.top, pages_left(), rc.bottom};
    ::FillRect(dc, &gap, ::GetSysColorBrush(COLOR_BTNFACE));
    const int x = strip.left;
    // Draws the raised strip line by line: light on the left and top, the shadow at x + 3, and
    // black at x + 4 and along the bottom.
    const auto fill = [&](int left, int top, int width, int height, HBRUSH brush) {
      RECT r{left, top, left + width, top + height};
      ::FillRect(dc, &r, brush);
    };
    HBRUSH light = ::GetSysColorBrush(COLOR_BTNHIGHLIGHT);
    HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    fill(x, rc.top, 1, rc.bottom - rc.top, light);
    fill(x, rc.top, 4, 1, light);
    fill(x + 3, rc.top, 1, rc.bottom - rc.top, ::GetSysColorBrush(COLOR_BTNSHADOW));
    fill(x + 4, rc.top, 1, rc.bottom - rc.top, black);
    fill(x, rc.bottom - 1, 4, 1, black);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CVQPropertyExplorer::OnSize(UINT, int, int) { layout(); }

// The strip to grab is 4 wide and starts 3 right of the tree: a tree of 200 gives 203 to 207. It
// is empty while the tree is hidden, so no drag can start.
RECT CVQPropertyExplorer::GetSplitterRect() const {
  if (!m_hWnd || !m_bTreeAvailable || !m_tree.m_hWnd) return RECT{0, 0, 0, 0};
  RECT rc;
  GetClientRect(&rc);
  return RECT{m_nTreeWidth + 3, rc.top, m_nTreeWidth + 7, rc.bottom};
}

int CVQPropertyExplorer::pages_left() const {
  return (m_bTreeAvailable && m_tree.m_hWnd) ? m_nTreeWidth + splitter_gap : 0;
}

// The drag feedback on the screen, drawn by inverting (drawing again erases).
void CVQPropertyExplorer::draw_drag_bar(const RECT* erase, const RECT* draw) {
  // Draws on the screen itself, so that the bar shows over the child windows too.
  HDC dc = ::GetDC(nullptr);
  // The rows alternate between two opposite bit patterns, which makes a fine checkerboard.
  static const WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
  HBITMAP bits = ::CreateBitmap(8, 8, 1, 1, pattern);
  HBRUSH halftone = ::CreatePatternBrush(bits);
  HGDIOBJ old = ::SelectObject(dc, halftone);
  // The old bar is erased before the new one is drawn; a null pointer skips its half, as at the
  // start and the end of a drag.
  for (const RECT* r : {erase, draw})
    if (r) ::PatBlt(dc, r->left, r->top, r->right - r->left, r->bottom - r->top, PATINVERT);
  ::SelectObject(dc, old);
  ::DeleteObject(halftone);
  ::DeleteObject(bits);
  ::ReleaseDC(nullptr, dc);
}

void CVQPropertyExplorer::end_drag(bool apply) {
  if (!m_bDragging) return;
  // Cleared before the capture is released: the WM_CAPTURECHANGED sent by that call would
  // otherwise end the drag a second time.
  m_bDragging = false;
  draw_drag_bar(&m_rcDrag, nullptr);
  if (apply) {
    // Only the distance counts, so screen coordinates serve here: a tree of 200 with the bar taken
    // from 500 to 540 becomes 240. A move of 250 to the left would give -50 and is held at 0.
    m_nTreeWidth = std::max<int>(m_nTreeWidth + (m_rcDrag.left - m_rcDragStart.left), 0);
    layout();
    Invalidate(TRUE);
  }
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CVQPropertyExplorer::OnMouseMove(UINT, CPoint point) {
  const RECT strip = GetSplitterRect();
  if (m_bDragging || ::PtInRect(&strip, POINT{point.x, point.y})) ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
  if (m_bDragging) {
    RECT rc;
    GetClientRect(&rc);
    // Keeps the bar 5 pixels inside the window. The inner maximum keeps the limits in order, as
    // clamp requires: in a window 8 wide the upper one would be 3 and is raised to 5.
    POINT x{std::clamp<LONG>(point.x, rc.left + 5, std::max<LONG>(rc.right - 5, rc.left + 5)), 0};
    ClientToScreen(&x);
    RECT moved = m_rcDrag;
    // The bar is moved so that its middle lies under the mouse, from wherever it was last drawn.
    const LONG centre = (m_rcDrag.left + m_rcDrag.right) / 2;
    ::OffsetRect(&moved, x.x - centre, 0);
    draw_drag_bar(&m_rcDrag, &moved);
    m_rcDrag = moved;
    return;
  }
  if (!::PtInRect(&strip, POINT{point.x, point.y})) ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

void CVQPropertyExplorer::OnLButtonUp(UINT, CPoint) { end_drag(true); }

BOOL CVQPropertyExplorer::OnSetCursor(CWnd*, UINT, UINT) { return FALSE; }  // the mouse moves set it

LRESULT CVQPropertyExplorer::OnCaptureChanged(WPARAM, LPARAM taker) {
  // a drag whose capture is taken away leaves the tree as it was
  if (m_bDragging && reinterpret_cast<HWND>(taker) != m_hWnd) end_drag(false);
  return 0;
}

void CVQPropertyExplorer::OnLButtonDown(UINT nFlags, CPoint point) {
  if (const RECT strip = GetSplitterRect(); ::PtInRect(&strip, POINT{point.x, point.y})) {
    ::SetCapture(m_hWnd);
    m_bDragging = true;
    // The strip is turned into screen coordinates, in which draw_drag_bar works, and kept as the
    // start that end_drag measures from.
    m_rcDragStart = strip;
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&m_rcDragStart), 2);
    m_rcDrag = m_rcDragStart;
    draw_drag_bar(nullptr, &m_rcDrag);
    return;
  }
  // Away from the strip, a click with Ctrl goes forward in the history, and with Ctrl and Shift
  // back.
  if (!(nFlags & MK_CONTROL)) return;
  m_server.Set(nFlags & MK_SHIFT ? CExplorerServer::history_back : CExplorerServer::history_forward, variant());
}

// Asks each page in turn and stops at the first that refuses. Callers ask before they change
// anything. A page that is no CVQDialog has no say.
bool CVQPropertyExplorer::CanUnlinkPages() {
  // the pages in tab order: an item's pages, else the one page shown
  std::vector<CVQDialog*> pages;
  for (const auto& page : m_itemPages) pages.push_back(page.get());
  if (pages.empty()) {
    if (auto* dialog = dynamic_cast<CVQDialog*>(m_pPage)) pages.push_back(dialog);
  }
  // While this is set OnSetFocus does nothing, so the focus stays where a page puts it while it is
  // being asked.
  m_bCheckingPages = true;
  bool can = true;
  for (CVQDialog* page : pages)
    if (page && !page->CanUnlink()) {
      can = false;
      break;
    }
  m_bCheckingPages = false;
  return can;
}

// Passes the focus on to the page shown, or to the tree when there is none.
void CVQPropertyExplorer::OnSetFocus(CWnd*) {
  if (m_bCheckingPages) return;
  if (m_pPage && m_pPage->m_hWnd)
    ::SetFocus(m_pPage->m_hWnd);
  else if (m_tree.m_hWnd)
    ::SetFocus(m_tree.m_hWnd);
}

// Adds a group row for each collection with elements, and the elements under it. A node that
// already has children is left as it is, so opening it again adds nothing twice.
void CVQPropertyExplorer::FillNode(HTREEITEM node, kernel::Item_id id) {
  if (id.origin >= type_node) return;
  if (::SendMessageA(m_tree.m_hWnd, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(node))) return;
  kernel::qItem* item = m_pStore && !id.is_null() ? m_pStore->find_item(id) : nullptr;
  if (!item) return;
  const kernel::qType& type = item->GetType();
  // The flag is put back to what it was, not to false, because RefreshTree may be filling the tree
  // around this call.
  const bool filling = m_bFillingTree;
  m_bFillingTree = true;
  for (std::size_t p = 0; p < type.property_count(); ++p) {
    if (type.property(p).kind != kernel::Property_kind::collection) continue;
    kernel::qCollection* elements = item->get_collection(p);
    if (!elements || elements->GetItemsNo() == 0) continue;
    // A group row carries 0, which unpacks to a null id, so selecting it shows nothing.
    HTREEITEM group = tree_add(m_tree.m_hWnd, node, type.property(p).name, 0);
    for (std::int32_t i = 0; i < elements->GetItemsNo(); ++i)
      if (kernel::qItem* e = elements->GetItemAtPos(i)) tree_add(m_tree.m_hWnd, group, e->GetName(), pack(e->GetId()));
  }
  m_bFillingTree = filling;
}

BOOL CVQPropertyExplorer::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->idFrom == tabs_id && header->code == TCN_SELCHANGE) {
    const int tab = static_cast<int>(::SendMessageA(m_tabs.m_hWnd, TCM_GETCURSEL, 0, 0));
    // The tabs serve both kinds of pages; m_itemPages is empty when they belong to a type.
    if (m_itemPages.empty())
      ShowTypeTab(tab);
    else
      show_item_tab(tab);
    if (pResult) *pResult = 0;
    return TRUE;
  }
  if (header->idFrom == tree_id && header->code == TVN_ITEMEXPANDINGA) {
    const auto* expanding = reinterpret_cast<const NMTREEVIEWA*>(lParam);
    // Tested before the question about the parent, as type rows lie deeper in the tree and are
    // filled on their own.
    if (unpack(expanding->itemNew.lParam).origin == type_node) {
      if (expanding->action & TVE_EXPAND) FillTypeMembers(expanding->itemNew.hItem);
      if (pResult) *pResult = 0;
      return TRUE;
    }
    // only an item's own node has no parent; its groups are filled with it
    if ((expanding->action & TVE_EXPAND) && !::SendMessageA(m_tree.m_hWnd, TVM_GETNEXTITEM, TVGN_PARENT,
                                                            reinterpret_cast<LPARAM>(expanding->itemNew.hItem))) {
      // a tree of a store since replaced stays closed until it is listed again
      if (store() != m_pStore) {
        // TRUE as the result of this notification keeps the row from opening.
        if (pResult) *pResult = TRUE;
        return TRUE;
      }
      FillNode(expanding->itemNew.hItem, unpack(expanding->itemNew.lParam));
    }
    if (pResult) *pResult = 0;
    return TRUE;
  }
  if (header->idFrom == tree_id && header->code == NM_RCLICK) {
    ShowTreeMenu();
    if (pResult) *pResult = 1;
    return TRUE;
  }
  if (header->idFrom == tree_id && header->code == TVN_SELCHANGEDA && !m_bFillingTree) {
    const auto* change = reinterpret_cast<const NMTREEVIEWA*>(lParam);
    if (is_browse_node(change->itemNew.lParam)) {
      // a type's row shows the type through its pages
      const kernel::Item_id node = unpack(change->itemNew.lParam);
      CheckStore();
      if (node.origin == type_node && m_pStore)
        if (kernel::qType* type = m_pStore->resources().find_type(static_cast<std::int32_t>(node.number)))
          ShowType(*type);
      // a member's row shows the member, of its parent row's type
      if (node.origin == member_node && m_pStore) {
        const kernel::Item_id parent = unpack(node_data(
            m_tree.m_hWnd, reinterpret_cast<HTREEITEM>(::SendMessageA(m_tree.m_hWnd, TVM_GETNEXTITEM, TVGN_PARENT,
                                                                    reinterpret_cast<LPARAM>(change->itemNew.hItem)))));
        const kernel::qType* type =
            parent.origin == type_node ? m_pStore->resources().find_type(static_cast<std::int32_t>(parent.number))
                                       : nullptr;
        const std::vector<std::string> names = type ? member_names(*type) : std::vector<std::string>{};
        // The place is compared with the present list, as the type may have fewer members now than
        // when the row was added.
        if (node.number < names.size()) ShowType(*type, names[node.number]);
      }
      if (pResult) *pResult = 0;
      return TRUE;
    }
    const kernel::Item_id id = unpack(change->itemNew.lParam);
    // The item is looked up only after the check, so the id is not searched for in a store that
    // has been replaced without the tree knowing.
    CheckStore();
    if (!id.is_null() && m_pStore)
      if (kernel::qItem* item = m_pStore->find_item(id)) ShowItem(item);
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, pResult);
}

void CVQPropertyExplorer::ClearSelection(kernel::iSelection_container* container) {
  kernel::focus_activator.clear_selection(container, ::GetTickCount());
}

// --- the type folders ---

namespace {
// Answers 0, the value of a group row, when the node cannot be read, as with a null node.
LPARAM node_data(HWND tree, HTREEITEM node) {
  TVITEMA tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = node;
  return ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv)) ? tv.lParam : 0;
}
HTREEITEM tree_next(HWND tree, HTREEITEM node, UINT how) {
  return reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(node)));
}
// Searches depth first. One type can stand under several folders with the same data, so the
// parent's data must match too.
HTREEITEM find_node(HWND tree, HTREEITEM under, LPARAM data, LPARAM parent_data) {
  for (HTREEITEM n = tree_next(tree, under, TVGN_CHILD); n; n = tree_next(tree, n, TVGN_NEXT)) {
    if (node_data(tree, n) == data && node_data(tree, under) == parent_data) return n;
    if (HTREEITEM found = find_node(tree, n, data, parent_data)) return found;
  }
  return nullptr;
}
// The names of a type's members in tree order: properties, then the methods
// (the type's own first, then its base types').
std::vector<std::string> member_names(const kernel::qType& type) {
  // The place in this list is what a member row stores, so FillTypeMembers and OnNotify depend on
  // the same order. With the property Name, own methods Run and Stop, and a base type's Run and
  // Load, it is Name, Run, Stop, Load.
  std::vector<std::string> names;
  for (std::size_t p = 0; p < type.property_count(); ++p) names.push_back(type.property(p).name);
  // A base method whose name is already among the methods is left out. The search starts after the
  // properties, so a method named like a property is still listed.
  for (const kernel::qType* t = &type; t; t = t->GetParent())
    for (const kernel::Method_def& m : t->methods())
      if (std::find(names.begin() + static_cast<std::ptrdiff_t>(type.property_count()), names.end(), m.name) ==
          names.end())
        names.push_back(m.name);
  return names;
}
// A type's row, openable when the type has members.
HTREEITEM add_type_row(HWND tree, HTREEITEM parent, const std::string& text, const kernel::qType& type) {
  // Only the presence of members is passed on, as a count of 1; the rows themselves are added when
  // the type is first opened.
  return tree_add(tree, parent, text, pack_node(type_node, static_cast<std::uint32_t>(type.GetId())), TVI_LAST,
                  member_names(type).empty() ? 0 : 1);
}
}  // namespace

// Does nothing for a row already filled or a type no longer in the store.
void CVQPropertyExplorer::FillTypeMembers(HTREEITEM node) {
  HWND tree = m_tree.m_hWnd;
  if (!tree || tree_next(tree, node, TVGN_CHILD)) return;
  const kernel::Item_id id = unpack(node_data(tree, node));
  kernel::qStore* now = store();
  const kernel::qType* type = now ? now->resources().find_type(static_cast<std::int32_t>(id.number)) : nullptr;
  if (!type) return;
  const std::vector<std::string> names = member_names(*type);
  for (std::size_t m = 0; m < names.size(); ++m)
    tree_add(tree, node, names[m], pack_node(member_node, static_cast<std::uint32_t>(m)), TVI_LAST, 0);
}

// The explorer leaves the old server before it joins the new one, so it is a client of one at a
// time. Null takes the folders out of the tree.
void CVQPropertyExplorer::SetTypeFolderServer(CTypeFolderServer* server) {
  if (m_pFolders == server) return;
  if (m_pFolders) m_pFolders->RemoveClient(this);
  m_pFolders = server;
  if (m_pFolders) m_pFolders->AddClient(this);
  ListTypeFolders();
}

void CVQPropertyExplorer::ListTypeFolders() {
  if (!m_tree.m_hWnd) return;
  HWND tree = m_tree.m_hWnd;
  // Without folders or a store the whole branch goes, and its handle with it.
  if (!m_pFolders || !store()) {
    if (m_folderNode) ::SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(m_folderNode));
    m_folderNode = nullptr;
    return;
  }
  const bool filling = m_bFillingTree;
  m_bFillingTree = true;
  // The selection is kept by what its node stands for.
  LPARAM selected = 0, selected_parent = 0;
  // Handles die with their rows, so the data of the selected row and of its parent is noted
  // instead. A selected item row lies outside this branch and needs no such care.
  if (HTREEITEM sel = tree_next(tree, nullptr, TVGN_CARET); sel && is_browse_node(node_data(tree, sel))) {
    selected = node_data(tree, sel);
    selected_parent = node_data(tree, tree_next(tree, sel, TVGN_PARENT));
  }
  if (m_folderNode) {
    // The first child is asked for again after each deletion, since the row just deleted cannot
    // lead to the next.
    for (HTREEITEM n = tree_next(tree, m_folderNode, TVGN_CHILD); n; n = tree_next(tree, m_folderNode, TVGN_CHILD))
      ::SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(n));
  } else {
    m_folderNode =
        tree_add(tree, TVI_ROOT, type_folders_text, pack_node(server_node, type_folder_code::server_object_id));
  }
  const std::int32_t rows = m_pFolders->GetPropertiesCount();
  for (std::int32_t row = 0; row < rows; ++row) {
    const Browse_row r = m_pFolders->GetProperty(row);
    const std::string text = Var2String(m_pFolders->GetVData(type_folder_code::display_text, row)).str();
    if (r.all_types) {
      HTREEITEM all = tree_add(tree, m_folderNode, text, pack_node(all_types_node, 0));
      // A sorted copy, so the order of the store's own types is not touched.
      std::vector<kernel::qType*> types = store()->resources().types();
      std::stable_sort(types.begin(), types.end(), [](const kernel::qType* a, const kernel::qType* b) {
        return string_collate_fun(a->GetName().c_str(), b->GetName().c_str()) < 0;
      });
      for (const kernel::qType* t : types) add_type_row(tree, all, t->GetName(), *t);
      continue;
    }
    auto* folder = dynamic_cast<CTypeFolder*>(r.server);
    if (!folder) continue;
    // The folder gets the reload code before its rows are read below.
    folder->OnShuttingDown(type_folder_code::reload_code);
    HTREEITEM node =
        tree_add(tree, m_folderNode, Var2String(m_pFolders->GetVData(type_folder_code::display_text, row)).str(),
                 pack_node(folder_node, folder->GetObjectId()));
    for (std::int32_t t = 0; t < folder->GetPropertiesCount(); ++t)
      if (kernel::qType* type = folder->GetProperty(t).type)
        add_type_row(tree, node, Var2String(folder->GetVData(type_folder_code::display_text, t)).str(), *type);
    ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node));
  }
  ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(m_folderNode));
  // The selection is put back while m_bFillingTree is still set, so the page on show is not opened
  // again.
  if (selected) {
    HTREEITEM again = selected == node_data(tree, m_folderNode)
                          ? m_folderNode
                          : find_node(tree, m_folderNode, selected, selected_parent);
    if (again) ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(again));
  }
  m_bFillingTree = filling;
}

void CVQPropertyExplorer::on_folder_run(CFitServer&, std::uint32_t, std::int64_t) { ListTypeFolders(); }

void CVQPropertyExplorer::on_folder_server_gone(CTypeFolderServer& server) {
  if (m_pFolders != &server) return;
  // Cleared first, which makes ListTypeFolders take its way of removing the branch instead of
  // asking the server that is going. If the tree's window is gone already, only the handle is
  // dropped.
  m_pFolders = nullptr;
  if (m_tree.m_hWnd && ::IsWindow(m_tree.m_hWnd))
    ListTypeFolders();
  else
    m_folderNode = nullptr;
}

// Turns a tree row into the server object and the row number that its calls expect. Rows of
// members, and types that stand under "All Types", have no target and give false.
bool CVQPropertyExplorer::BrowseTarget(HTREEITEM node, CFitServer*& object, std::int32_t& row) {
  if (!m_pFolders || !node || !m_tree.m_hWnd) return false;
  HWND tree = m_tree.m_hWnd;
  const kernel::Item_id id = unpack(node_data(tree, node));
  switch (id.origin) {
    case server_node:
      // The row -1 stands for the folder server itself, not for one of its rows.
      object = m_pFolders;
      row = -1;
      return true;
    case all_types_node:
      object = m_pFolders;
      row = 0;
      return true;
    case folder_node:
      for (std::int32_t i = 0; i < m_pFolders->folder_count(); ++i)
        if (m_pFolders->folder(i)->GetObjectId() == id.number) {
          object = m_pFolders;
          // Row 0 is "All Types", so the folders are shifted by one: the second folder, with index
          // 1, is row 2.
          row = i + 1;
          return true;
        }
      return false;
    case type_node: {
      const kernel::Item_id parent = unpack(node_data(tree, tree_next(tree, node, TVGN_PARENT)));
      // Only a type inside a folder belongs to a folder's row, so the parent row decides.
      CTypeFolder* folder = parent.origin == folder_node ? m_pFolders->FindFolderById(parent.number) : nullptr;
      if (!folder) return false;
      for (std::int32_t t = 0; t < folder->GetPropertiesCount(); ++t)
        if (folder->GetProperty(t).type->GetId() == static_cast<std::int32_t>(id.number)) {
          object = folder;
          row = t;
          return true;
        }
      return false;
    }
    default:
      return false;
  }
}

// The common way for menus and commands: finds the target and sends it the call with its row. A
// node without a target gives 0, which callers read as nothing done.
std::int64_t CVQPropertyExplorer::BrowseCall(HTREEITEM node, std::uint32_t code, std::int64_t argument,
                                              Browse_menu* menu) {
  CFitServer* object = nullptr;
  std::int32_t row = -1;
  if (!BrowseTarget(node, object, row)) return 0;
  Browse_call call{code, argument, menu, &row, nullptr};
  // The object is either a folder or the folder server, and each has its own CallServer.
  if (auto* folder = dynamic_cast<CTypeFolder*>(object)) return folder->CallServer(call);
  return m_pFolders->CallServer(call);
}

// Stays empty for a row without a target, and ShowTreeMenu then shows no menu.
Browse_menu CVQPropertyExplorer::GetTreeMenu(HTREEITEM node) {
  Browse_menu menu;
  BrowseCall(node, type_folder_code::call_menu, 1, &menu);
  return menu;
}

bool CVQPropertyExplorer::RunTreeCommand(HTREEITEM node, std::uint32_t command) {
  return BrowseCall(node, type_folder_code::call_command, command, nullptr) != 0;
}

void CVQPropertyExplorer::ShowTreeMenu() {
  HWND tree = m_tree.m_hWnd;
  // The notification carries no position, so the message's own screen point is used. It is read as
  // signed, since a screen left of or above the main one has negative coordinates.
  DWORD at = ::GetMessagePos();
  TVHITTESTINFO hit{};
  hit.pt = {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
  ::ScreenToClient(tree, &hit.pt);
  auto node = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // A click below or beside the rows opens no menu.
  if (!node) return;
  if (const LPARAM data = node_data(tree, node); !is_browse_node(data)) {
    // an item's row: the operations its store defines for it
    const kernel::Item_id id = unpack(data);
    // Checked before the lookup, so the operations offered are those of an item in the present
    // store.
    CheckStore();
    kernel::qItem* item = m_pStore && !id.is_null() ? m_pStore->find_item(id) : nullptr;
    if (!item) return;
    ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
    (void)track_item_operations(*item, nullptr, m_hWnd,
                                POINT{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))});
    return;
  }
  ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
  const Browse_menu entries = GetTreeMenu(node);
  if (entries.empty()) return;
  HMENU menu = ::CreatePopupMenu();
  for (const Browse_menu_entry& e : entries)
    ::AppendMenuA(menu, e.separator() ? MF_SEPARATOR : MF_STRING, e.command, e.separator() ? nullptr : e.text.c_str());
  POINT screen{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
  // The choice comes back as the return value instead of a message, with 0 when the menu is closed
  // without one. The menu is destroyed before the command runs.
  const auto command = static_cast<std::uint32_t>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, m_hWnd, nullptr));
  ::DestroyMenu(menu);
  if (command) RunTreeCommand(node, command);
}
