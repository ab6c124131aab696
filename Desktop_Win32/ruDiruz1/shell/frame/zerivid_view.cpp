/*
 * Shows a project's activity table as a spreadsheet control filling the view, or the document's
 * path while there is no table. Opening picks the item with the most activities as root, loads the
 * presentations from the store into m_library and opens one on that root. Whether m_table exists
 * then steers painting, focus, sizing, activation and the saved state. ReleaseStore and
 * ReloadStore bracket a change of store: the first drops what was taken from the store, the second
 * opens the table afresh. The store server may be set before or after opening, since m_server
 * keeps it for the next table.
 */
#include "shell/frame/zerivid_view.h"

#include "platform/viz_os/file_names.h"

#include <string>
#include <vector>

#include "shell/loop/trace_log.h"
#include "shell/document/store_archive_instance.h"
#include "shell/document/store_service.h"
#include "shell/document/zerivid_doc.h"
#include "shell/frame/main_frame.h"
#include "spreadsheet/window/spreadsheet_control.h"

IMPLEMENT_DYNCREATE(CZeriVidView, CView)

namespace {

// The project item whose activities the table lists: the one with the most.
// Only items of types with an "Activities" collection can be it.
kernel::qItem* activity_root(kernel::qStore& store) {
  kernel::qItem* best = nullptr;
  std::size_t most = 0;
  std::vector<kernel::qItem*> candidates;
  for (const kernel::qType* type : store.resources().types()) {
    const int p = type->get_property_index("Activities");
    // A negative index means the type has no such property; the kind test rejects a property of
    // that name that holds something other than a collection.
    if (p < 0 || type->property(static_cast<std::size_t>(p)).kind != kernel::Property_kind::collection) continue;
    const kernel::qCollection& all = *type->GetQAllItemCollection();
    for (std::int32_t i = 0; i < all.GetItemsNo(); ++i)
      if (kernel::qItem* item = all.GetItemAtPos(i); item && item->GetId().origin == 0) candidates.push_back(item);
  }
  for (kernel::qItem* item : candidates) {
    kernel::qCollection* activities = item->get_collection("Activities");
    if (!activities) continue;
    const std::size_t n = static_cast<std::size_t>(activities->GetItemsNo());
    // A tie goes to the name that sorts first, so the order of the types does not decide it: with
    // "B" and "A" at 5 activities each, "A" wins whichever comes first. The test on best lets an
    // item with 0 activities win when no other has more.
    if (!best || n > most || (n == most && item->GetName() < best->GetName())) {
      best = item;
      most = n;
    }
  }
  return best;
}

}  // namespace

CZeriVidView::CZeriVidView() = default;

CZeriVidView::~CZeriVidView() { CloseActivityTable(); }

void CZeriVidView::OnDraw(CDC* pDC) {
  if (m_table) return;  // the table covers the client
  CRect rc;
  ::GetClientRect(m_hWnd, &rc);
  ::FillRect(pDC->m_hDC, &rc, ::GetSysColorBrush(COLOR_WINDOW));
  if (CDocument* pDoc = GetDocument()) {
    ::SetBkMode(pDC->m_hDC, TRANSPARENT);
    ::SetTextColor(pDC->m_hDC, ::GetSysColor(COLOR_WINDOWTEXT));
    // The name as it is, whatever the code page.
    const std::wstring text = viz_os::wide_text(static_cast<LPCSTR>(pDoc->GetPathName()));
    ::DrawTextW(pDC->m_hDC, text.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_PATH_ELLIPSIS);
  }
}

void CZeriVidView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  // The server is taken only when the service is bound to the very store this view reads;
  // otherwise m_server stays as it is.
  if (GetStoreService().bound_store() == &GetStoreArchive().store()) SetStoreServer(&GetStoreService().server());
  if (CMainFrame* main = get_main_frame()) main->SetActiveDocument(DYNAMIC_DOWNCAST(CZeriVidDoc, GetDocument()));
  OpenActivityTable();
}

void CZeriVidView::OpenActivityTable() {
  CloseActivityTable();
  CDocument* doc = GetDocument();
  // A document without a path gets no table, and OnDraw paints the client instead.
  if (!doc || doc->GetPathName().IsEmpty()) return;
  kernel::qStore& store = GetStoreArchive().store();
  kernel::qItem* root = activity_root(store);
  if (!root) return;
  // Starts from an empty library, so nothing of an earlier load remains. StoreViewState later
  // saves the table's state through this same member.
  m_library = kernel::Presentation_library();
  if (m_library.load_from_store(store, nullptr) == 0) return;

  auto table = std::make_unique<Spreadsheet_control>();
  CRect rc;
  ::GetClientRect(m_hWnd, &rc);
  if (!table->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, rc, this,
                     table_control_id))
    return;
  table->frame().table().set_store_server(m_server);
  if (auto* project = DYNAMIC_DOWNCAST(CZeriVidDoc, doc))
    table->frame().table().set_interpreter(&project->ProjectBasic().interpreter_for(store));
  table->frame().activate();
  // On failure the window is destroyed here and the local pointer then frees the object; m_table
  // stays null.
  if (!table->frame().open_presentation(m_library, store, activity_presentation, root)) {
    table->DestroyWindow();
    return;
  }
  // The first paint of an opened table is a mark of the open's time in the trace.
  table->after_paint = [control = table.get()] {
    if (control->paints() == 1)
      TraceLine("table painted: " + std::to_string(control->frame().table().total_rows()) + " rows");
  };
  // Assigned last, so a non-null m_table means that the presentation was opened. The raw pointer
  // held by after_paint stays valid, because the move hands over ownership and leaves the control
  // at its address.
  m_table = std::move(table);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CZeriVidView::SetStoreServer(kernel::Store_server* server) {
  m_server = server;
  if (m_table) m_table->frame().table().set_store_server(server);
}

void CZeriVidView::StoreViewState() {
  if (!m_table || !m_table->frame().is_open()) return;
  // The top row's path has to be recorded before the library is written, or the stored state would
  // miss the current scroll position.
  m_table->frame().table().save_top_row_path();
  std::string error;
  if (!m_library.save_state_to_store(GetStoreArchive().store(), error)) TraceLine("table state not stored: " + error);
}

void CZeriVidView::ReleaseStore() {
  // The table goes first because it still uses the server and the library cleared below.
  CloseActivityTable();
  m_server = nullptr;
  m_library = kernel::Presentation_library();
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CZeriVidView::ReloadStore() {
  if (GetStoreService().bound_store() == &GetStoreArchive().store()) SetStoreServer(&GetStoreService().server());
  OpenActivityTable();
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

View_state CZeriVidView::GetViewState() const {
  View_state state;
  // Without a table or a frame window the matching fields keep the defaults of View_state.
  if (m_table) state.zoom = m_table->frame().zoom();
  CFrameWnd* frame = GetParentFrame();
  WINDOWPLACEMENT placement{};
  // Windows requires the length to be set before the call. rcNormalPosition is the restored
  // rectangle, even while the frame is maximised.
  placement.length = sizeof placement;
  if (frame && frame->m_hWnd && ::GetWindowPlacement(frame->m_hWnd, &placement)) {
    state.show = static_cast<std::int32_t>(placement.showCmd);
    state.left = placement.rcNormalPosition.left;
    state.top = placement.rcNormalPosition.top;
    state.right = placement.rcNormalPosition.right;
    state.bottom = placement.rcNormalPosition.bottom;
  }
  return state;
}

void CZeriVidView::SetViewState(const View_state& state) {
  if (m_table) {
    m_table->frame().set_zoom(state.zoom);
    ::InvalidateRect(m_table->m_hWnd, nullptr, FALSE);
  }
  CFrameWnd* frame = GetParentFrame();
  if (!frame || !frame->m_hWnd) return;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!::GetWindowPlacement(frame->m_hWnd, &placement)) return;
  // An empty or inverted rectangle is ignored and the frame keeps its place: left 100 with right
  // 100 changes only the show state.
  if (state.right > state.left && state.bottom > state.top)
    placement.rcNormalPosition = RECT{state.left, state.top, state.right, state.bottom};
  // A window the workspace left minimised opens restored.
  placement.showCmd = state.show == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  ::SetWindowPlacement(frame->m_hWnd, &placement);
}

void CZeriVidView::CloseActivityTable() {
  // Makes a second call harmless: the destructor comes here again after WM_DESTROY has already
  // closed the table.
  if (!m_table) return;
  // the presenter and its data set go before the store can be unloaded
  m_table->frame().close_presentation();
  m_table.reset();
}

LRESULT CZeriVidView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (m_table && m_table->m_hWnd) ::MoveWindow(m_table->m_hWnd, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      break;
    case WM_SETFOCUS:
      // Passes the focus on to the table so that it gets the keyboard input; returning 0 skips the
      // base class's handling.
      if (m_table && m_table->m_hWnd) {
        ::SetFocus(m_table->m_hWnd);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      // Reports the background as erased, since the table covers it; erasing would only cause
      // flicker.
      if (m_table) return 1;
      break;
    case WM_DESTROY:
      // WM_DESTROY reaches the parent before its child windows are destroyed, so the presentation
      // is closed while the table's window still exists.
      CloseActivityTable();
      break;
    default:
      break;
  }
  return CView::WindowProc(message, wParam, lParam);
}

void CZeriVidView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
  // a deactivated table only remembers what changed; activation brings it up to date
  if (m_table) {
    if (bActivate)
      m_table->frame().activate();
    else
      m_table->frame().deactivate();
  }
  // Deactivation leaves the main frame's active document alone; the next view to be activated
  // replaces it.
  if (bActivate)
    if (CMainFrame* main = get_main_frame()) main->SetActiveDocument(DYNAMIC_DOWNCAST(CZeriVidDoc, GetDocument()));
}
