/*
 * Runs the project window: it hosts the property explorer, gives it the pages for activity tables
 * and page layouts, and offers the view's commands to Basic. WM_CREATE makes the explorer,
 * OnInitialUpdate gives it the document's store and shows the item with the most activities, and
 * the installed page factory then builds the page. Table, layout and service requests go to
 * whichever page is active at that moment. Before a store is unloaded, ReleaseStore must drop the
 * page and the explorer's items; ReloadStore brings them back. UpdateActiveState moves the shared
 * focus activator's target as the window comes to the top or leaves it.
 */
#include "shell/frame/win/zerivid_view.h"

#include <string>

#include "charts/xy/win/drawing_control.h"
#include "controls/views/icon_set.h"
#include "dialogs/win/dialog_entry_points.h"
#include "dialogs/win/dyn_property_page.h"
#include "dialogs/win/page_basic_commands.h"
#include "dialogs/win/property_explorer.h"
#include "grids/entity/win/split_grid_control.h"
#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/fit_codes.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/selection_set.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/kernel/tree_data/tree_items.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/win/child_frame.h"
#include "shell/frame/win/main_frame.h"
#include "shell/frame/win/page_layout_page.h"
#include "shell/loop/trace_log.h"
#include "shell/resources/resource.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "spreadsheet/window/table_tooltips.h"

// The framework creates the view from its runtime class through this macro, which needs the
// default constructor.
IMPLEMENT_DYNCREATE(CZeriVidView, CVQView)

namespace {

constexpr UINT explorer_id = 0x4C01;
std::vector<void*> g_reserved;  // commands 33164 and 33165

// An item the table opens on: one with activities, or a tree definition or
// collector item, which names the rows itself.
bool opens_a_table(kernel::qItem& item) {
  if (kernel::is_tree_definition_item(item) || kernel::is_tree_collector_item(item)) return true;
  // A type without the collection gives null here, and an empty collection does not count either:
  // the item needs at least one activity.
  kernel::qCollection* activities = item.get_collection("Activities");
  return activities && activities->GetItemsNo() > 0;
}

// The item a project window shows first: the one with the most activities.
// Only items of types with an "Activities" collection can be it.
kernel::qItem* activity_root(kernel::qStore& store) {
  // The search has two passes: first it gathers the items of fitting types, then it compares their
  // activity counts. The result is null if no candidate has the collection, but it can be an item
  // with no activities, which opens_a_table refuses later.
  kernel::qItem* best = nullptr;
  std::size_t most = 0;
  std::vector<kernel::qItem*> candidates;
  for (const kernel::qType* type : store.resources().types()) {
    // The type is tested once, by property index and kind, so types that cannot hold activities
    // are skipped without visiting their items.
    const int p = type->get_property_index("Activities");
    if (p < 0 || type->property(static_cast<std::size_t>(p)).kind != kernel::Property_kind::collection) continue;
    const kernel::qCollection& all = *type->GetQAllItemCollection();
    // Only items whose id has origin 0 become candidates.
    for (std::int32_t i = 0; i < all.GetItemsNo(); ++i)
      if (kernel::qItem* item = all.GetItemAtPos(i); item && item->GetId().origin == 0) candidates.push_back(item);
  }
  for (kernel::qItem* item : candidates) {
    kernel::qCollection* activities = item->get_collection("Activities");
    if (!activities) continue;
    const std::size_t n = static_cast<std::size_t>(activities->GetItemsNo());
    // Equal counts are settled by name, so the choice does not depend on the order of types or
    // items. With B at 30, A at 30 and C at 12, A replaces B and C is passed over.
    if (!best || n > most || (n == most && item->GetName() < best->GetName())) {
      best = item;
      most = n;
    }
  }
  return best;
}

// A page of the explorer as Basic sees it: its name, taken when it was asked for.
class Explorer_page_object final : public Basic_object {
public:
  explicit Explorer_page_object(std::string name) : m_name(std::move(name)) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return "Page"; }
  bool get_property(std::string_view name, basic_value& out) override {
    // Name is the one property; asking for another returns false, the failure answer to Basic. The
    // stored name does not follow a later change of the page.
    if (!basic_names_equal(name, "Name")) return false;
    out = basic_value::from_string(m_name);
    return true;
  }

private:
  std::string m_name;
};

// The view's commands in Basic, under the name "CZeriVidView". A command whose
// arguments are not usable fails (Basic raises an error) and changes nothing.
class View_basic_commands final : public Basic_object, public std::enable_shared_from_this<View_basic_commands> {
public:
  explicit View_basic_commands(CZeriVidView& view) : m_view(&view) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return "CZeriVidView"; }
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override {
    // Command names are compared by Basic's own rule for names, not byte by byte.
    auto is = [&](std::string_view command) { return basic_names_equal(name, command); };
    // The explorer is looked up anew on each call and may be null, so the commands that need it
    // test it before they act.
    CVQPropertyExplorer* explorer = m_view->GetExplorer();
    if (is("SetActive")) {
      if (!args.empty()) return false;
      if (CFrameWnd* frame = m_view->GetParentFrame()) frame->SetActiveView(m_view, TRUE);
      result = basic_value{};
      return true;
    }
    if (is("GetExplorerTree")) {
      // The result is this same object, so a script can go on to call SetRootPath or GetRootPath
      // on the "tree". shared_from_this requires that a shared_ptr owns the object, as
      // RegisterBasicCommands arranges.
      if (!args.empty() || !explorer || !explorer->GetTreeControl()) return false;
      result = basic_value::from_object(shared_from_this());
      return true;
    }
    if (is("GetActivePage")) {
      if (!args.empty()) return false;
      // The active page and a named page are both requested through the view's server link; they
      // differ in the request code and in whether a name goes along.
      return page_answer(fit_code::call_1000000A, {}, result);
    }
    if (is("GetPage")) {
      if (args.size() != 1 || !args[0].is_string()) return false;
      return page_answer(fit_code::call_10000009, args[0].raw_string(), result);
    }
    if (is("GetRootPath")) {
      if (!args.empty()) return false;
      CSuperDocPort* port = explorer ? explorer->GetDocPort() : nullptr;
      if (!port) return false;
      result = basic_value::from_string(port->GetPath("http:\\", true, "\\"));
      return true;
    }
    if (is("SetRootPath")) {
      // An item: the tree starts at it; Nothing: the whole store again.
      if (args.size() != 1 || !args[0].is_object() || !explorer || !explorer->GetDocPort()) return false;
      // Nothing leaves the path empty, which means the whole store. An item adds its id as the
      // single step.
      CSuperPath path;
      if (const auto& object = args[0].object()) {
        auto* item = dynamic_cast<kernel::qItem*>(object->platform_target());
        // An object that is no item, a deleted item or an item of another store is refused before
        // the explorer's root is changed.
        if (!item || item->is_deleted() || &item->store() != explorer->store()) return false;
        path.push_back(item->GetId());
      }
      explorer->SetRootSuperPath(path);
      result = basic_value{};
      return true;
    }
    return false;
  }

private:
  // What the view's data server answers to a page request: a page of its
  // explorer, found again among the explorer's pages, never taken from the number.
  bool page_answer(std::uint32_t code, std::string_view page_name, basic_value& result) {
    Fit_call call;
    call.code = code;
    call.name = page_name;
    CVQPropertyExplorer* explorer = m_view->GetExplorer();
    if (!explorer || !m_view->CallServer(call)) return false;
    // The returned number is only compared with the active page's address and is not turned back
    // into a pointer. A request that ends with a different page active therefore fails.
    CWnd* page = explorer->GetActivePage();
    if (!page || call.result != reinterpret_cast<std::int64_t>(page)) return false;
    // a run-time page answers its commands ("GetControl", "GetGrid") too
    if (auto* dynamic = DYNAMIC_DOWNCAST(CDynPropertyPage, page); dynamic && dynamic->m_hWnd) {
      result = basic_value::from_object(make_page_basic_object(*dynamic, explorer->GetPageName(page)));
      return true;
    }
    // A page of another class, or a run-time page without a window, is known to Basic by its name
    // alone.
    result = basic_value::from_object(std::make_shared<Explorer_page_object>(explorer->GetPageName(page)));
    return true;
  }
  CZeriVidView* m_view;
};

}  // namespace

// Gives the report preview the same root for its histograms as the window shows first.
kernel::qItem* project_activity_root(kernel::qStore& store) { return activity_root(store); }

// ---- the activity table page ----

Activity_table_page::~Activity_table_page() { close(); }

Activity_table_page* Activity_table_page::create_for(CZeriVidDoc* doc, kernel::qItem& item, CWnd* parent) {
  // Null tells the explorer that no table page was made for this item. A document that has no path
  // yet gets none, even if the item has activities.
  if (!doc || !opens_a_table(item) || doc->GetPathName().IsEmpty()) return nullptr;
  auto page = std::make_unique<Activity_table_page>();
  RECT rc;
  parent->GetClientRect(&rc);
  if (!page->CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), activity_presentation,
                      WS_CHILD | WS_VISIBLE, rc, parent, 0x4C02))
    return nullptr;
  // If open fails, the window is destroyed first and the unique_ptr then deletes the object. On
  // success the plain pointer passes to the caller.
  if (!page->open(doc, item)) {
    page->DestroyWindow();
    // A tree definition or collector item that cannot be read says why; the
    // explorer then shows its properties, where it can be mended.
    kernel::Tree_item_source source;
    std::string error;
    // The item is read once more just to get the reason as text. A table that failed for another
    // reason, or an ordinary item, leaves no message here.
    if ((kernel::is_tree_definition_item(item) || kernel::is_tree_collector_item(item)) &&
        !kernel::read_tree_item(item, source, error)) {
      trace_line("table not opened: " + error);
      if (CMainFrame* frame = get_main_frame()) frame->SetStatusText(error.c_str());
    }
    return nullptr;
  }
  return page.release();
}

// The table is set up in a local pointer and reaches m_table only when its presentation has
// opened. Until then the window's size, focus and erase messages pass it by, and each failing step
// leaves the page without a table.
bool Activity_table_page::open(CZeriVidDoc* doc, kernel::qItem& root) {
  m_services = &doc->Services();
  kernel::qStore& store = m_services->archive.store();
  kernel::Presentation_library* library = doc->PresentationLibrary();
  if (!library) return false;
  auto table = std::make_unique<Spreadsheet_control>();
  // the configuration the project's Basic gives the table ("_pp..." text variables)
  Viz_interpreter& basic = doc->ProjectBasic().interpreter_for(store);
  // The expression set is read from the project's Basic before the control's window is created.
  table->SetExpressionSet(read_sheet_expression_set(basic));
  RECT rc;
  GetClientRect(&rc);
  if (!table->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, rc, this, table_control_id)) return false;
  // The service is attached only if it is bound to this document's store; otherwise the table
  // opens without a server and may get one later through SetStoreService.
  if (m_services->store.bound_store() == &store) attach_store_service(table->frame().table(), &m_services->store);
  // rows of presentations that ask for a collector thread, and row numbers, on the data-set worker
  table->frame().table().set_worker_services(&kernel::data_set_worker(), &kernel::main_thread_queue());
  table->frame().table().set_collection_progress(show_collection_progress);
  table->frame().table().set_interpreter(&basic);
  table->frame().activate();
  // Opening comes last because the server, worker, progress and interpreter settings above must be
  // in place when the rows are collected. On failure the child window is destroyed before the
  // local pointer frees the control.
  if (!table->frame().open_presentation(*library, store, activity_presentation, &root)) {
    table->DestroyWindow();
    return false;
  }
  // The first paint of an opened table is a mark of the open's time in the trace.
  table->after_paint = [control = table.get()] {
    // The callback is stored in the control it points to, and moving the unique_ptr into m_table
    // does not change the control's address. The test for paint 1 keeps later paints out of the
    // trace.
    if (control->paints() == 1)
      trace_line("table painted: " + std::to_string(control->frame().table().total_rows()) + " rows");
  };
  m_table = std::move(table);
  return true;
}

void Activity_table_page::SetStoreService(Store_service* service) {
  // The page may have no table, after close for instance, and then the service is ignored. A null
  // service detaches the table from its server.
  if (m_table) attach_store_service(m_table->frame().table(), service);
}

void Activity_table_page::attach_store_service(Spreadsheet_table& table, Store_service* service) {
  // The service's sensor controller follows its server: the table's cells are
  // Basic sensors over the binding.
  if (service)
    table.set_store_server(&service->server(), &service->controller());
  else
    table.set_store_server(nullptr, nullptr);
}

void Activity_table_page::StoreViewState() {
  // Without an open presentation there is no top row to record, so the state saved earlier is left
  // alone.
  if (!m_table || !m_table->frame().is_open()) return;
  m_table->frame().table().save_top_row_path();  // the document saves the library's state
}

void Activity_table_page::close() {
  // WM_DESTROY and the destructor both get here, and this test makes the second call do nothing.
  // The presentation is closed while the control still exists.
  if (!m_table) return;
  m_table->frame().close_presentation();
  m_table.reset();
}

LRESULT Activity_table_page::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // Sizes can arrive while the page is being created, before there is a table; open then takes
      // the size from the client area itself.
      if (m_table && m_table->m_hWnd) ::MoveWindow(m_table->m_hWnd, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      break;
    case WM_SETFOCUS:
      if (m_table && m_table->m_hWnd) {
        ::SetFocus(m_table->m_hWnd);
        // The focus has gone to the table, so the base class does not handle the message.
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      // The table covers the page, so the background counts as erased and does not flicker.
      if (m_table) return 1;
      break;
    case WM_DESTROY:
      close();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// Must run before an explorer builds pages, since the factory, the edit flusher and the chart
// trace are program-wide hooks.
void install_explorer_pages() {
  set_chart_trace([](const std::string& line) { trace_line(line); });
  CContainerCtrl::SetEditsFlusher(&flush_edited_data);
  set_explorer_page_factory([](CVQPropertyExplorer&, kernel::qItem& item, CWnd* parent) -> CWnd* {
    CMainFrame* frame = get_main_frame();
    CZeriVidDoc* doc = frame ? frame->GetActiveDoc() : nullptr;
    // With no active document, for example while a window is still being opened, the first
    // document of the first template is used. If there is none either, doc stays null and both
    // create_for methods return null.
    if (!doc) {
      CWinApp* app = AfxGetApp();
      POSITION pos = app ? app->GetFirstDocTemplatePosition() : nullptr;
      CDocTemplate* t = pos ? app->GetNextDocTemplate(pos) : nullptr;
      POSITION d = t ? t->GetFirstDocPosition() : nullptr;
      doc = d ? DYNAMIC_DOWNCAST(CZeriVidDoc, t->GetNextDoc(d)) : nullptr;
    }
    // A page layout item is decided here for good: if its page cannot be made, null is returned
    // and no activity table is tried.
    if (Page_layout_page::is_page_layout(item)) return Page_layout_page::create_for(doc, item, parent);
    return Activity_table_page::create_for(doc, item, parent);
  });
}

// ---- the view ----

CZeriVidView::CZeriVidView() = default;

CZeriVidView::~CZeriVidView() = default;

CZeriVidChildFrame* CZeriVidView::GetChildFrame() const {
  // Without a window the view has no parent frame to ask. Callers must expect null early in the
  // view's life and in a frame of another class.
  CFrameWnd* frame = m_hWnd ? GetParentFrame() : nullptr;
  return frame ? DYNAMIC_DOWNCAST(CZeriVidChildFrame, frame) : nullptr;
}

CVQPropertyExplorer* CZeriVidView::GetExplorer() const {
  CZeriVidChildFrame* frame = GetChildFrame();
  // The explorer is part of the child frame, not of the view. It counts as present only once the
  // frame has its server, and the rest of the view relies on this one test.
  return frame && frame->GetExplorerServer() ? &frame->explorer() : nullptr;
}

namespace {

// The active page of the explorer of the current view; null when none.
CWnd* active_explorer_page() {
  // Each step of the chain can be null: no main window, no active frame, a view of another class,
  // or no explorer. The last test also rejects a page whose window is gone.
  auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  CFrameWnd* active = main ? main->GetActiveFrame() : nullptr;
  auto* view = active ? dynamic_cast<CZeriVidView*>(active->GetActiveView()) : nullptr;
  CVQPropertyExplorer* explorer = view ? view->GetExplorer() : nullptr;
  CWnd* page = explorer ? explorer->GetActivePage() : nullptr;
  return page && page->GetSafeHwnd() ? page : nullptr;
}

}  // namespace

void reset_active_page_split_grid() {
  if (CWnd* page = active_explorer_page()) (void)reset_page_split_grid(page->m_hWnd);
}

bool measure_active_explorer_page(std::int32_t& width, std::int32_t& height) {
  CWnd* page = active_explorer_page();
  // On false the two output values are left as the caller set them.
  if (!page) return false;
  RECT client{}, window{};
  page->GetClientRect(&client);
  page->GetWindowRect(&window);
  // The width is that of the client area, but the height is that of the whole window. A page 800
  // by 600 with borders of 2 pixels and no scroll bars gives 796 and 600.
  width = client.right - client.left;
  height = window.bottom - window.top;
  return true;
}

Spreadsheet_control* CZeriVidView::GetTableControl() const {
  CVQPropertyExplorer* explorer = GetExplorer();
  // Null when the active page is of another kind, so callers use this as the test for "a table is
  // showing".
  auto* page = explorer ? dynamic_cast<Activity_table_page*>(explorer->GetActivePage()) : nullptr;
  return page ? page->GetTableControl() : nullptr;
}

Page_layout_page* CZeriVidView::GetPageLayoutPage() const {
  CVQPropertyExplorer* explorer = GetExplorer();
  return explorer ? dynamic_cast<Page_layout_page*>(explorer->GetActivePage()) : nullptr;
}

void CZeriVidView::SetStoreService(Store_service* service) {
  // The service is remembered even when no table page is active; only an active one is told at
  // once.
  m_service = service;
  CVQPropertyExplorer* explorer = GetExplorer();
  if (auto* page = explorer ? dynamic_cast<Activity_table_page*>(explorer->GetActivePage()) : nullptr)
    page->SetStoreService(service);
}

Shell_services* CZeriVidView::Services() const {
  auto* doc = DYNAMIC_DOWNCAST(CZeriVidDoc, GetDocument());
  return doc ? &doc->Services() : nullptr;
}

// Only the active page is asked, and only if it is a table.
void CZeriVidView::StoreViewState() {
  CVQPropertyExplorer* explorer = GetExplorer();
  if (auto* page = explorer ? dynamic_cast<Activity_table_page*>(explorer->GetActivePage()) : nullptr)
    page->StoreViewState();
}

void CZeriVidView::ReleaseStore() {
  // The page with its table, presenter and sensors goes, and the explorer forgets
  // the items of the store before it is unloaded.
  if (CVQPropertyExplorer* explorer = GetExplorer()) explorer->SetStore(nullptr, nullptr);
  m_service = nullptr;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CZeriVidView::ReloadStore() {
  // The root page is built first, so that a new table exists to receive the service. The service
  // is passed on only if it is bound to the store now loaded.
  ShowProjectRoot();
  if (Shell_services* services = Services(); services && services->store.bound_store() == &services->archive.store())
    SetStoreService(&services->store);
}

View_state CZeriVidView::GetViewState() const {
  // the frame's placement, then the explorer's port
  View_state state;
  CFrameWnd* frame = GetParentFrame();
  WINDOWPLACEMENT placement{};
  // Windows requires the length to be set before the call. If the call fails, the state keeps its
  // initial placement.
  placement.length = sizeof placement;
  if (frame && frame->m_hWnd && ::GetWindowPlacement(frame->m_hWnd, &placement)) {
    state.flags = static_cast<std::int32_t>(placement.flags);
    state.show = static_cast<std::int32_t>(placement.showCmd);
    state.min_x = placement.ptMinPosition.x, state.min_y = placement.ptMinPosition.y;
    state.max_x = placement.ptMaxPosition.x, state.max_y = placement.ptMaxPosition.y;
    state.left = placement.rcNormalPosition.left;
    state.top = placement.rcNormalPosition.top;
    state.right = placement.rcNormalPosition.right;
    state.bottom = placement.rcNormalPosition.bottom;
  }
  if (CVQPropertyExplorer* explorer = GetExplorer(); explorer && explorer->GetDocPort())
    state.root_path = explorer->GetDocPort()->GetRootSuperPath();
  // The zoom comes from an open table; with another page active it stays at the state's initial
  // value.
  if (Spreadsheet_control* table = GetTableControl()) state.zoom = table->frame().zoom();
  return state;
}

void CZeriVidView::SetViewState(const View_state& state) {
  // The explorer's port is restored before the table is looked up, because a restored root can
  // change which page is active.
  if (CVQPropertyExplorer* explorer = GetExplorer()) {
    Super_port_state port;
    port.root_path = state.root_path;
    port.zoom = state.zoom;
    explorer->RestoreDocPort(port);
  }
  if (Spreadsheet_control* table = GetTableControl()) {
    // The zoom went to the port above and is set here on the table as well, which is then
    // repainted.
    table->frame().set_zoom(state.zoom);
    ::InvalidateRect(table->m_hWnd, nullptr, FALSE);
  }
  CFrameWnd* frame = GetParentFrame();
  if (!frame || !frame->m_hWnd) return;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  // Starting from the current placement keeps the fields that are not restored: the flags and the
  // minimised and maximised positions.
  if (!::GetWindowPlacement(frame->m_hWnd, &placement)) return;
  // An empty or inverted rectangle, such as the all-zero one of a state without a placement, is
  // passed over and the window keeps its present bounds.
  if (state.right > state.left && state.bottom > state.top)
    placement.rcNormalPosition = RECT{state.left, state.top, state.right, state.bottom};
  // A window the workspace left minimised opens restored.
  placement.showCmd = state.show == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  ::SetWindowPlacement(frame->m_hWnd, &placement);
}

void CZeriVidView::RegisterBasicCommands() {
  auto* doc = DYNAMIC_DOWNCAST(CZeriVidDoc, GetDocument());
  Viz_interpreter* basic = doc ? doc->basic_interpreter() : nullptr;
  // The commands hold this view, so each initial update registers an object for the view being
  // shown.
  if (basic) basic->register_script_type("CZeriVidView", std::make_shared<View_basic_commands>(*this));
}

void CZeriVidView::OnInitialUpdate() {
  auto* doc = DYNAMIC_DOWNCAST(CZeriVidDoc, GetDocument());
  CVQPropertyExplorer* explorer = GetExplorer();
  if (explorer) {
    // The explorer needs its store before OnInit and the base class's update. The commands are
    // registered before the root is shown, so Basic run by a page can already find them.
    explorer->SetStore(doc, doc ? doc->document_store() : nullptr);
    explorer->OnInit(0, 0);
  }
  CVQView::OnInitialUpdate();
  if (CMainFrame* main = get_main_frame()) main->SetActiveDocument(doc);
  RegisterBasicCommands();
  ShowProjectRoot();
  // Set last: until then RefreshExplorer drops first-time refreshes, which the steps above make
  // needless.
  m_bInitialUpdateDone = true;
}

void CZeriVidView::RefreshExplorer(bool first_time) {
  // A project just opened is listed by the view's initial update, which follows.
  if (first_time && !m_bInitialUpdateDone) return;
  if (CVQPropertyExplorer* explorer = GetExplorer()) {
    // The tree is refreshed before the pages are rebuilt.
    explorer->RefreshTree();
    explorer->RebuildPages();
  }
}

void CZeriVidView::ShowProjectRoot() {
  auto* doc = DYNAMIC_DOWNCAST(CZeriVidDoc, GetDocument());
  CVQPropertyExplorer* explorer = GetExplorer();
  if (!explorer || !doc) return;
  // The store is set even for a document without a path, so its tree appears; the root item is
  // shown only for one that has a path.
  explorer->SetStore(doc, doc->document_store());
  if (!doc->GetPathName().IsEmpty())
    if (kernel::qItem* root = activity_root(doc->Services().archive.store())) explorer->ShowItem(root);
}

bool CZeriVidView::GetLongData(std::int32_t id, Fit_long_data& out) {
  CZeriVidChildFrame* frame = GetChildFrame();
  CExplorerServer* server = frame ? frame->GetExplorerServer() : nullptr;
  // False when the frame has no explorer server yet, and out is then not filled here.
  return server && server->GetLongData(id, out);
}

void CZeriVidView::OnUpdateViewTree(CCmdUI* pCmdUI) {
  CVQPropertyExplorer* explorer = GetExplorer();
  // With no explorer the menu item is simply unchecked.
  pCmdUI->SetCheck(explorer && explorer->IsTreePaneVisible() ? 1 : 0);
}

void CZeriVidView::UpdateTreeAvailability(bool available) {
  if (CVQPropertyExplorer* explorer = GetExplorer()) explorer->UpdateTreeAvailability(available);
}

CFitClient* CZeriVidView::DocumentClient() const {
  // Null until a document is attached, or when it is of another class.
  auto* doc = m_pDocument ? DYNAMIC_DOWNCAST(CZeriVidDoc, m_pDocument) : nullptr;
  return doc ? &doc->FitServer() : nullptr;
}

void CZeriVidView::OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) {
  CVQView::OnActivateFrame(nState, pFrameWnd);
  // Deactivation is ignored here, so the main frame keeps the last document while the program is
  // in the background.
  if (nState == WA_ACTIVE || nState == WA_CLICKACTIVE)
    if (CMainFrame* main = get_main_frame()) main->SetActiveDocument(DYNAMIC_DOWNCAST(CZeriVidDoc, GetDocument()));
}

void CZeriVidView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  CVQView::OnActivateView(bActivate, pActivateView, pDeactiveView);
  // The table frame follows the view's activation before UpdateActiveState runs its scripts and
  // moves the focus.
  if (Spreadsheet_control* table = GetTableControl()) {
    if (bActivate)
      table->frame().activate();
    else
      table->frame().deactivate();
  }
  UpdateActiveState();
}

void CZeriVidView::UpdateActiveState() {
  const bool on_top = IsFrameOnTop();
  // Several activation messages can arrive for one change, so the work is done only when the state
  // really flips. The new state is stored before any page code runs, so a nested call returns
  // here.
  if (on_top == m_bActive) return;
  m_bActive = on_top;
  CVQPropertyExplorer* explorer = GetExplorer();
  auto* page = explorer ? dynamic_cast<CDynPropertyPage*>(explorer->GetActivePage()) : nullptr;
  auto* doc = DYNAMIC_DOWNCAST(CZeriVidDoc, GetDocument());
  auto& activator = kernel::focus_activator;
  // The tick count is a 32-bit number of milliseconds that wraps after about 49.7 days; the due
  // times below are unsigned sums and wrap with it.
  const std::uint32_t now = ::GetTickCount();
  if (on_top) {
    if (CMainFrame* main = get_main_frame()) main->SetActiveDocument(doc);
    // Without a run-time page the method ends here, so the activator and its selection stay as
    // they were.
    if (!page) return;
    // A failing script is written to the trace and goes no further, so the change of focus below
    // still takes place.
    try {
      page->RunSetActiveCode(doc);
    } catch (const std::exception& e) {
      trace_line(std::string("set-active code failed: ") + e.what());
    }
    CFitServer* server = page->GetSingleServer();
    // The value -1 is a marker and not an address: the focus target is then left alone. Null is a
    // different answer and is passed on like a server.
    if (server != reinterpret_cast<CFitServer*>(-1)) {
      // A server that is already the target does not start the delay again. A new one gets its due
      // time focus_delay_ms after now.
      if (server != activator.target_server) {
        activator.current_server = server;
        activator.target_server = server;
        activator.due_tick = now + kernel::uiFocus_activator::focus_delay_ms;
        activator.multi_selection = false;
      }
      activator.SetFocusedServer(server, now);
    }
  } else {
    // Unlike activation, this branch goes on without a run-time page, because the old target must
    // be let go in any case.
    if (page) {
      try {
        page->RunKillActiveCode(doc);
      } catch (const std::exception& e) {
        trace_line(std::string("kill-active code failed: ") + e.what());
      }
    }
    // The fields are reset only if there was a target, but the focused server is set to null
    // either way.
    if (activator.target_server) {
      activator.current_server = nullptr;
      activator.target_server = nullptr;
      activator.due_tick = now + kernel::uiFocus_activator::focus_delay_ms;
      activator.multi_selection = false;
    }
    activator.SetFocusedServer(nullptr, now);
  }
  activator.clear_selection(nullptr, now);  // the container that showed it unmarks its rows
  activator.select_none(now);
  // Whichever way the window changed, it ends with no current server and a fresh due time. This
  // must follow the clearing of the selection, and target_server is not touched here.
  activator.current_server = nullptr;
  activator.due_tick = now + kernel::uiFocus_activator::focus_delay_ms;
}

std::size_t CZeriVidView::reserved_blocks() { return g_reserved.size(); }

LRESULT CZeriVidView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The base class creates the view first, and its -1 stops the creation before an explorer is
      // made.
      const LRESULT r = CView::WindowProc(message, wParam, lParam);
      if (r == -1) return -1;
      if (CZeriVidChildFrame* frame = GetChildFrame()) {
        auto* doc = DYNAMIC_DOWNCAST(CZeriVidDoc, GetDocument());
        // The explorer becomes a child of this view although the frame owns it. A view without a
        // document gets an explorer with a null store, which OnInitialUpdate sets again.
        frame->explorer().Create(this, explorer_id, doc, doc ? doc->document_store() : nullptr);
        if (doc) frame->explorer().SetTypeFolderServer(doc->GetTypeFolderServer());
        // the view's requests go to the explorer of its frame
        if (CExplorerServer* server = frame->GetExplorerServer()) link(server, 0, 0);
      }
      return 0;
    }
    case WM_SIZE:
      // The explorer fills the whole client area. Sizes that come before its window exists are
      // skipped.
      if (CVQPropertyExplorer* explorer = GetExplorer(); explorer && explorer->m_hWnd)
        ::MoveWindow(explorer->m_hWnd, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      break;
    case WM_SETFOCUS: {
      // The base class handles the focus first; the explorer then takes it, so the keyboard does
      // not stay with the empty view.
      const LRESULT r = CView::WindowProc(message, wParam, lParam);
      if (CVQPropertyExplorer* explorer = GetExplorer(); explorer && explorer->m_hWnd) ::SetFocus(explorer->m_hWnd);
      return r;
    }
    case WM_PAINT: {
      // The view draws nothing itself, but the BeginPaint and EndPaint pair is needed to validate
      // the area; without it Windows would keep sending WM_PAINT.
      PAINTSTRUCT ps;
      ::BeginPaint(m_hWnd, &ps);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // The explorer covers the view, so the background is reported as erased without drawing it.
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == ID_RESERVE_MEMORY) {
        // Each command takes one block of 0xA00000 bytes, which is 10 MiB. If malloc fails,
        // nothing is added, so reserved_blocks counts only blocks really held.
        if (void* block = std::malloc(0xA00000)) g_reserved.push_back(block);
        return 0;
      }
      if (LOWORD(wParam) == ID_RELEASE_MEMORY) {
        // The list is shared by all views, so releasing from one window frees the blocks reserved
        // in others too. Clearing it afterwards prevents a second release from freeing them twice.
        for (void* block : g_reserved) std::free(block);
        g_reserved.clear();
        return 0;
      }
      break;
    default:
      break;
  }
  return CView::WindowProc(message, wParam, lParam);
}
