#pragma once
// The property explorer of a project window: an info bar naming the item
// shown, a tree pane of the project's items and a page area that shows the
// item (a page the program gives for it, else its properties). Every item
// shown is recorded in the explorer's navigation history.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/win/dyn_property_page.h"
#include "dialogs/history.h"
#include "dialogs/type_doc_item.h"
#include "dialogs/type_folders.h"
#include "platform/vqprp/pages_set.h"
#include "platform/afx/afxwin.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/super_doc_port.h"

class CContextToolbarWnd;
class CInfoBarCtrl;

class iStore_document;
namespace kernel {
class iSelection_container;
}
class CVQPropertyExplorer;

// The page the program shows for an item, or null for the property page.
using Explorer_page_factory = std::function<CWnd*(CVQPropertyExplorer& explorer, kernel::qItem& item, CWnd* parent)>;
void set_explorer_page_factory(Explorer_page_factory factory);

// Told after the explorer showed an item it recorded (the desktop list).
class iExplorer_observer {
public:
  virtual ~iExplorer_observer() = default;
  virtual void OnServerShown(CVQPropertyExplorer& explorer) = 0;
};
void set_explorer_observer(iExplorer_observer* observer) noexcept;

// The explorers alive now, the oldest first.
[[nodiscard]] const std::vector<CVQPropertyExplorer*>& live_property_explorers();
// The explorer of the document's active window, else the document's first
// one; null when the document has none.
[[nodiscard]] CVQPropertyExplorer* find_document_property_explorer(const iStore_document* document);
// The item the explorer of the document's active window shows (asked through
// the explorer's server); null when there is no explorer or it shows none.
[[nodiscard]] kernel::qItem* find_property_explorer_item(const iStore_document* document);

// The data-server part of an explorer: the views' servers link to it.
class CExplorerServer : public CFitServer {
public:
  // Set ids: Back and Forward through the explorer's history.
  static constexpr std::uint32_t history_back = 141071;
  static constexpr std::uint32_t history_forward = 142072;

  explicit CExplorerServer(CVQPropertyExplorer& owner) : m_owner(&owner) {}
  [[nodiscard]] CVQPropertyExplorer& owner() const noexcept { return *m_owner; }
  bool CallServer(Fit_call& call) override;
  bool Set(std::uint32_t what, const variant& value) override;
  [[nodiscard]] kernel::qItem* GetDocItem() const override;

private:
  CVQPropertyExplorer* m_owner;
};

class CVQPropertyExplorer : public CWnd, private iType_folder_client {
public:
  static constexpr int info_bar_height = 22;
  // Where the pages start at creation: the tree, then the gap with the splitter bar in it.
  static constexpr int tree_width = 190;
  static constexpr int splitter_gap = 10;
  static constexpr UINT tree_id = 0x4B01;
  static constexpr UINT tabs_id = 0x4B02;

  CVQPropertyExplorer();
  ~CVQPropertyExplorer() override;

  BOOL Create(CWnd* parent, UINT id, iStore_document* document, kernel::qStore* store);
  void OnInit(int, int);
  // The store the explorer shows (null: nothing).
  void SetStore(iStore_document* document, kernel::qStore* store);
  // The document's store of the moment (it is replaced when another project opens).
  [[nodiscard]] kernel::qStore* store() const;
  [[nodiscard]] iStore_document* document() const noexcept { return m_pDocument; }

  // Shows a server's item and records it in the history; null shows nothing.
  // The item shown already is left as it is, but in panel mode; nothing
  // changes while a page refuses to let its item go.
  void ShowServer(int, CFitServer* server, int flags);
  // Shows the item of a store item.
  void ShowItem(kernel::qItem* item);
  // Shows a type of the store, or one member of it, through the pages the document lists for it.
  void ShowType(const kernel::qType& type, const std::string& member = {});
  // Asks the document again for the pages of the type shown.
  void RebuildPages();
  // Builds the pages of what is shown again (their definitions may have
  // changed), keeping the active one.
  void RefreshPages();
  // The pages of the item shown when its type gives several: one tab each,
  // in the page set's order; empty otherwise.
  [[nodiscard]] int GetItemPageCount() const noexcept { return static_cast<int>(m_itemPages.size()); }
  [[nodiscard]] CDynPropertyPage* GetItemPage(int index) const;
  // Activates the item page of that tab (the tab control's selection follows).
  void ActivateItemTab(int tab);
  // The type pages shown: the document's request set and the identifier of each tab, in tab order.
  [[nodiscard]] const CPagesSet& GetPagesSet() const noexcept { return m_pageSet; }
  [[nodiscard]] const std::vector<std::int64_t>& tab_pages() const noexcept { return m_tabPages; }
  [[nodiscard]] std::int64_t GetActivePageIdentifier() const noexcept { return m_activeTab; }
  [[nodiscard]] HWND tabs_window() const noexcept { return m_tabs.m_hWnd; }
  // Moves to the history entry of that id; nothing while a page refuses to let its item go.
  void GoToHistoryItem(long id, bool record_visit);
  // The object of that entry; null when no entry has the id or a page refuses to let its item go.
  [[nodiscard]] CFitServer* GetHistoryItemById(long id);
  // Asks every page, in order, whether it lets its item go; the first
  // refusal answers false. The focus stays where it is meanwhile.
  [[nodiscard]] bool CanUnlinkPages();
  [[nodiscard]] bool IsCheckingPages() const noexcept { return m_bCheckingPages; }
  // Back and Forward by position in the history; while the desktop list is
  // enabled by visit, the desktop list activating the entry.
  void GoBack();
  void GoForward();
  [[nodiscard]] CHistory& GetHistory() noexcept { return m_history; }
  // The info bar's window rectangle (screen coordinates with 1, else the explorer's client).
  [[nodiscard]] RECT GetInfoBarRect(int screen) const;
  [[nodiscard]] CInfoBarCtrl& GetInfoBar() noexcept { return *m_infoBar; }
  [[nodiscard]] std::string GetCaption() const;
  [[nodiscard]] kernel::qItem* current_item() const;
  [[nodiscard]] CFitServer* current_server() const noexcept { return m_current.get(); }
  [[nodiscard]] CWnd* GetActivePage() const noexcept { return m_pPage; }
  [[nodiscard]] CDynPropertyPage* GetPropertyPage() const noexcept { return m_propertyPage.get(); }
  // A page's name: the property page's title, or the window text of a page of the program.
  [[nodiscard]] std::string GetPageName(CWnd* page) const;
  [[nodiscard]] CWnd* GetTreeControl() noexcept { return m_tree.m_hWnd ? &m_tree : nullptr; }
  // The tree's width of the moment (the splitter moves it).
  [[nodiscard]] int GetTreeWidth() const noexcept { return m_nTreeWidth; }
  // The 4-pixel splitter bar right of a shown tree (empty without one).
  [[nodiscard]] RECT GetSplitterRect() const;
  // Where the info bar, the toolbar and the pages start: right of the tree and its splitter.
  [[nodiscard]] int pages_left() const;
  [[nodiscard]] bool IsDraggingSplitter() const noexcept { return m_bDragging; }
  [[nodiscard]] bool IsTreePaneVisible() const { return m_bTreeAvailable && m_tree.m_hWnd && m_tree.IsWindowVisible(); }
  // Shows or hides the tree pane; while the desktop list is enabled the info
  // bar gets the context toolbar of the cursor item's operations below it.
  void UpdateTreeAvailability(bool available);
  [[nodiscard]] bool IsTreeAvailable() const noexcept { return m_bTreeAvailable; }
  // The info bar follows what is shown; the context toolbar is on while the
  // document's state expression is non-zero and shows only when it has a
  // button (relayout: the children are placed again).
  void UpdateFromSensor(int relayout);
  // Null until the desktop list first made one.
  [[nodiscard]] CContextToolbarWnd* GetContextToolbar() const noexcept { return m_pToolbar.get(); }
  static constexpr UINT toolbar_id = 100;
  // Lists the item the port's root path ends at, or without one the store's
  // named items that hold collections and are no element of another's; a
  // node's elements are added when it is first expanded, so a large project
  // fills fast.
  void RefreshTree();
  // The port of the document the tree lists, made by the first OnInit (null before).
  [[nodiscard]] CSuperDocPort* GetDocPort() const noexcept { return m_port.get(); }
  // Loading: the port takes a state read back (made now when OnInit has not
  // run yet), and the tree lists from its root path.
  void RestoreDocPort(const Super_port_state& state);
  // The tree starts at the path's last item; an empty path lists the whole store.
  void SetRootSuperPath(const CSuperPath& path);
  // Storing: the port's bytes (its root path and view state).
  void Serialize(std::vector<std::uint8_t>& out) const;
  [[nodiscard]] CExplorerServer& GetServer() noexcept { return m_server; }

  // The document's type folders, listed after the items ("Type Folders"); null lists none.
  void SetTypeFolderServer(CTypeFolderServer* server);
  [[nodiscard]] CTypeFolderServer* GetTypeFolderServer() const noexcept { return m_pFolders; }
  // The node of the type folders; null when none is listed.
  [[nodiscard]] HTREEITEM GetTypeFolderNode() const noexcept { return m_folderNode; }
  // The context menu of a tree node and its commands (the folders' rows).
  [[nodiscard]] Browse_menu GetTreeMenu(HTREEITEM node);
  bool RunTreeCommand(HTREEITEM node, std::uint32_t command);

  // Lets go of the selection of every view (the kernel's focus activator).
  static void ClearSelection(kernel::iSelection_container* container);

protected:
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd*);
  // The active page lets go of its item (its hooks run) and is left.
  afx_msg void OnDestroy();
  // Ctrl+click on the bar goes Forward, Ctrl+Shift+click Back.
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  // The splitter follows the mouse while it is dragged; the pages move when it is let go.
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hit, UINT message);
  afx_msg LRESULT OnCaptureChanged(WPARAM, LPARAM taker);
  // The context toolbar rebuilt its buttons.
  afx_msg LRESULT OnToolbarRebuilt(WPARAM, LPARAM);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  DECLARE_MESSAGE_MAP()

private:
  void show(CFitServer* server, bool record);
  void layout();
  // The height the context toolbar takes below the info bar (0: none shown).
  [[nodiscard]] int toolbar_height() const;
  // The height the info bar takes (0: hidden).
  [[nodiscard]] int shown_info_bar_height() const;
  [[nodiscard]] bool toolbar_state_on();
  void UpdateInfoBar();
  void ReplacePage(kernel::qItem* item);
  // The type pages of a type server: tabs from the document's request set, the selected one shown.
  void PutTypePages(const CTypeDocItem& shown);
  void ShowTypeTab(int tab);
  // The item's pages as tabs when its type gives more than one; false (and
  // none) otherwise.
  bool put_item_pages(kernel::qItem& item);
  void clear_item_pages();
  void show_item_tab(int tab);
  // The page showing an item lets go of it before another is shown.
  void detach_active_page();
  // Selects the tab of that page identifier, when the type shown has it and another tab is active.
  void ActivateTypePage(std::int64_t identifier);
  // Back or Forward through the history, the page left kept in its entry and the entry's page shown again.
  void StepHistory(bool back);
  [[nodiscard]] const CTypeDocItem* ShownType() const noexcept;
  void ClearTypePages();
  // Forgets what the explorer showed when the document's store was replaced.
  void CheckStore();
  // Adds the collections and their first elements under an item's node.
  void FillNode(HTREEITEM node, kernel::Item_id id);
  // The items listed at the root, found again only when the store changed
  // (the open of a project lists the tree several times).
  std::vector<kernel::qItem*> root_items();
  // Lists the folder server's rows again under its node, keeping the selected one.
  void ListTypeFolders();
  // The members of a type's row: its properties, then its methods.
  void FillTypeMembers(HTREEITEM node);
  void on_folder_run(CFitServer& object, std::uint32_t command, std::int64_t index) override;
  void on_folder_server_gone(CTypeFolderServer& server) override;
  // The object and row a node of the folders stands for; false for other nodes.
  bool BrowseTarget(HTREEITEM node, CFitServer*& object, std::int32_t& row);
  std::int64_t BrowseCall(HTREEITEM node, std::uint32_t code, std::int64_t argument, Browse_menu* menu);
  void ShowTreeMenu();

  CExplorerServer m_server;
  CHistory m_history;
  std::unique_ptr<CInfoBarCtrl> m_infoBar;
  std::unique_ptr<CContextToolbarWnd> m_pToolbar;
  std::unique_ptr<CSuperDocPort> m_port;
  iStore_document* m_pDocument = nullptr;
  kernel::qStore* m_pStore = nullptr;
  counted_ptr<CFitServer> m_current;
  CWnd m_tree;
  bool m_bTreeAvailable = true;
  int m_nTreeWidth = tree_width - splitter_gap;
  bool m_bDragging = false;
  bool m_bCheckingPages = false;
  RECT m_rcDragStart{};  // screen coordinates
  RECT m_rcDrag{};
  void draw_drag_bar(const RECT* erase, const RECT* draw);
  void end_drag(bool apply);
  CWnd* m_pPage = nullptr;
  std::unique_ptr<CWnd> m_ownedPage;
  std::unique_ptr<CDynPropertyPage> m_propertyPage;
  bool m_bFillingTree = false;
  CTypeFolderServer* m_pFolders = nullptr;
  HTREEITEM m_folderNode = nullptr;
  CWnd m_tabs;
  std::vector<std::unique_ptr<CDynPropertyPage>> m_itemPages;
  std::vector<std::int64_t> m_itemPageIds;
  CPagesSet m_itemSet;  // the requests the item pages were made from
  int m_nItemTab = -1;
  CPagesSet m_pageSet;
  std::vector<std::int64_t> m_tabPages;
  std::int64_t m_activeTab = 0;
  struct Listed_roots {
    std::uint64_t store = 0;  // the store's stamp, 0 for none
    std::uint64_t changes = 0;
    std::vector<kernel::Item_id> items;
  } m_roots;
};
