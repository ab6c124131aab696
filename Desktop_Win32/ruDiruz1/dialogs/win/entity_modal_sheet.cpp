/*
 * Builds a modal sheet of one item's pages and runs it as a step that can be undone.
 * open_entity_property_sheet drives it: it creates the sheet, enters it in the list of open
 * sheets, runs DoModal and undoes the pages' changes when the result is IDCANCEL or an exception
 * passes. DoModal adds the pages before the window exists, and OnInitDialog then gives them the
 * item and sizes the sheet. The list of open sheets, compared with the current modal user dialog,
 * tells innermost_modal_window and close_modal_dialog which window is on top.
 */
#include "dialogs/win/entity_modal_sheet.h"

#include "platform/kernel/transactions/focus_activator.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "dialogs/win/dialog_entry_points.h"
#include "dialogs/pages_set_builder.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vqprp/win/user_dialog.h"

namespace {

// Remembers the user dialog that was current when the sheet opened. If another one is current
// later, it was opened on top of the sheet.
struct Open_sheet {
  CEntityModalSheet* sheet;
  CUserDialog* beneath;  // the modal repository dialog it was opened from
};

// Innermost last.
std::vector<Open_sheet>& open_sheets() {
  // The entries point at sheets living on the stack of open_entity_property_sheet, so each must be
  // taken out before that function leaves, also when an exception passes.
  static std::vector<Open_sheet> sheets;
  return sheets;
}

constexpr int margin = 6;

}  // namespace

// The handler for WM_CONTEXTMENU has an empty body, so a request that reaches the sheet ends here
// and does not go on to its parent.
BEGIN_MESSAGE_MAP(CEntityModalSheet, CModalSheet)
ON_WM_CONTEXTMENU()
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

CEntityModalSheet::CEntityModalSheet(Multi_tab_ctrl_info& info, kernel::qItem& item, iStore_document* document,
                                     const std::string& title, const std::string& close_caption,
                                     const std::string& third_caption, const std::string& closing_question)
    : CModalSheet(info, title, close_caption.empty() ? "Close" : close_caption, third_caption, std::string()),
      m_pItem(&item),
      m_pDocument(document),
      m_strQuestion(closing_question),
      m_itemServer(CEntityDocItem::CreateItemCommunicator(item.store(), item)) {
  m_tab.SetServerMode(1);
  m_tab.SetHostFlag(true);  // the sheet makes its pages itself
  m_tab.SetSingleServer(m_itemServer.get());
}

CEntityModalSheet::~CEntityModalSheet() {
  // The tab control holds plain pointers to pages that m_pages owns, so it must let go of them
  // before they are destroyed.
  m_tab.RemoveAllPages();
  m_pages.clear();
}

LRESULT CEntityModalSheet::OnKickIdle(WPARAM, LPARAM) {
  for (const auto& page : m_pages) update_control_sensors(page->GetControlsBuilder());
  // Zero tells the MFC modal loop that no more idle work is wanted until the next message.
  return 0;
}

CDynPropertyPage* CEntityModalSheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)].get() : nullptr;
}

// Turns the builder's requests into pages. With an owner the requests are sorted and none is
// filtered out; without one the builder's order stays and page_wanted may drop some. The request
// pointers lead into the local set, which must outlive the loop.
void CEntityModalSheet::add_pages() {
  CPagesSet set;
  if (m_nOwner >= 0) {
    set.restricted = true;
    set.owner_id = m_nOwner;
  }
  CPagesSet_builder::build(m_pItem, &set, nullptr, 0, std::string(), nullptr);
  const kernel::qType& type = m_pItem->GetType();
  std::vector<const SPageRequestInfo*> requests;
  for (int i = 0; i < set.GetCount(); ++i) requests.push_back(set.GetPtrAt(i));
  // The stable sort keeps the builder's order among equal values: 2, 1, 2 becomes 1, then the
  // first 2, then the second.
  if (m_nOwner >= 0)
    std::stable_sort(requests.begin(), requests.end(),
                     [](const SPageRequestInfo* a, const SPageRequestInfo* b) { return a->sort_value < b->sort_value; });
  for (const SPageRequestInfo* request : requests) {
    const std::int32_t page_id = PageIdentifier2PageId(request->identifier);
    // A request whose identifier gives no page id has no info; it still gets a page, titled
    // "Properties" and with definition id 0.
    const kernel::SUserPageInfo* info = page_id >= 0 ? type.GetPageInfo(page_id) : nullptr;
    // not restricted: the explorer's pages, and those not meant for sheets
    if (info && m_nOwner < 0 && !page_wanted(*info, page_creator::modal_sheet)) continue;
    auto page = std::make_unique<CDynPropertyPage>(info ? info->name : std::string("Properties"), "self");
    page->SetDocument(m_pDocument);
    page->SetCreatorFlags(page_creator::modal_sheet);
    page->SetDefinitionId(info && info->definition_id > 0 ? info->definition_id : 0);
    // The tab control gets the plain pointer before ownership moves into m_pages; the move leaves
    // the page at the same address.
    m_tab.AddPage(page->GetTitle(), 0, 0, page.get(), 0, 0);
    m_pages.push_back(std::move(page));
  }
  if (m_pages.empty()) {
    // an item without pages shows its properties
    auto page = std::make_unique<CDynPropertyPage>("Properties", "self");
    page->SetDocument(m_pDocument);
    page->SetCreatorFlags(page_creator::modal_sheet);
    page->SetDefinitionId(0);
    m_tab.AddPage(page->GetTitle(), 0, 0, page.get(), 0, 0);
    m_pages.push_back(std::move(page));
  }
}

INT_PTR CEntityModalSheet::DoModal() {
  // The pages must be in m_pages before the base runs the dialog, because OnInitDialog walks that
  // list.
  add_pages();
  return CModalSheet::DoModal();
}

void CEntityModalSheet::FitToPages() {
  // as large as the largest page wants, and no smaller than a page's least size
  const CSize wanted = m_tab.GetPagesWantedSize();
  const int cx = wanted.cx, cy = wanted.cy;
  HWND ok = ::GetDlgItem(m_hWnd, IDOK), cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
  // If a button or the tab control is missing, the sheet keeps the size it has.
  if (!ok || !cancel || !m_tab.m_hWnd) return;
  RECT tab{}, area{};
  m_tab.GetWindowRect(&tab);
  area = tab;
  m_tab.SendMessage(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  // The chrome is what the tabs and borders take around the page area. With a tab control of 300
  // by 200 and an area of 292 by 170 it is 8 by 30, so pages wanting 400 by 250 need a tab control
  // of 408 by 280.
  const int chrome_w = (tab.right - tab.left) - (area.right - area.left);
  const int chrome_h = (tab.bottom - tab.top) - (area.bottom - area.top);
  RECT button{};
  ::GetWindowRect(ok, &button);
  const int bw = button.right - button.left, bh = button.bottom - button.top;
  const int tab_w = cx + chrome_w, tab_h = cy + chrome_h;
  // The width also has to hold both buttons with their margins. For a tab control of 408 by 280
  // and buttons of 75 by 23, the client area is 420 by 321, with OK at x 258, Cancel at x 339 and
  // both at y 292.
  const int client_w = std::max(margin + tab_w + margin, 2 * bw + 3 * margin);
  const int client_h = margin + tab_h + margin + bh + margin;
  RECT outer{0, 0, client_w, client_h};
  ::AdjustWindowRectEx(&outer, static_cast<DWORD>(GetStyle()), FALSE, static_cast<DWORD>(GetExStyle()));
  // The adjusted rectangle starts at negative coordinates, so its extents are passed rather than
  // its right and bottom.
  SetWindowPos(nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_tab.SetWindowPos(nullptr, margin, margin, tab_w, tab_h, SWP_NOZORDER | SWP_NOACTIVATE);
  const int y = client_h - margin - bh;
  ::SetWindowPos(cancel, nullptr, client_w - margin - bw, y, bw, bh, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(ok, nullptr, client_w - 2 * (margin + bw), y, bw, bh, SWP_NOZORDER | SWP_NOACTIVATE);
  // The pages are laid out after the tab control has its final size, and centring comes last
  // because it depends on the sheet's.
  m_tab.LayoutPages();
  CenterWindow();
}

BOOL CEntityModalSheet::OnInitDialog() {
  // The base call comes first, as the pages need their windows before they are given the item.
  CModalSheet::OnInitDialog();
  // the pages show the item once their windows exist; the first one is active
  for (const auto& page : m_pages) page->ShowItem(m_pItem);
  FitToPages();
  if (CVQPage* page = m_tab.GetLastActivatedPage())
    if (HWND first = ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE)) {
      ::SetFocus(first);
      // FALSE tells the dialog manager that the focus is already set; TRUE would let it choose a
      // control itself.
      return FALSE;
    }
  return TRUE;
}

// Typed data is committed before the question, so that it belongs to the undo step. Yes, or no
// question at all, ends with IDOK; No ends with IDCANCEL, which makes the caller undo the changes;
// Cancel leaves the sheet open, with the typed data already committed.
void CEntityModalSheet::OnOK() {
  // what is typed and not yet committed goes first
  flush_edited_data(flush_for_refresh);
  int result = IDOK;
  if (!m_strQuestion.empty()) {
    const int answer = ::MessageBoxA(m_hWnd, m_strQuestion.c_str(), "Kavra 10.1", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    if (answer == IDNO) result = IDCANCEL;
  }
  EndDialog(result);
}

CDynPropertyPage* CEntityModalSheet::ActivePage() const {
  return dynamic_cast<CDynPropertyPage*>(const_cast<CVQDlgTabCtrl&>(m_tab).GetLastActivatedPage());
}

kernel::qItem* CEntityModalSheet::ActivePageTypeItem() const {
  CDynPropertyPage* page = ActivePage();
  if (!page || !m_pDocument || !m_pDocument->document_store()) return nullptr;
  return find_page_type_item(*m_pDocument->document_store(), page->GetDefinitionId());
}

BOOL CEntityModalSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == edit_page_type && lParam == 0) {
    // the item that stands for the active page's definition, shown by the document
    if (kernel::qItem* item = ActivePageTypeItem()) m_pDocument->ShowItem(*item);
    return TRUE;
  }
  return CModalSheet::OnCommand(wParam, lParam);
}

// Walks all items of the type and returns the first live match. An id of 0 or less never matches,
// which covers pages without a definition, and a property that holds no 32-bit integer is passed
// over.
kernel::qItem* find_page_type_item(const kernel::qStore& store, std::int32_t definition_id) {
  const kernel::qType* type = store.GetEntityType("PageType");
  const kernel::qCollection* all = type ? type->GetQAllItemCollection() : nullptr;
  if (!all || definition_id <= 0) return nullptr;
  const int property = type->get_property_index("DefinitionId");
  if (property < 0) return nullptr;
  for (std::int32_t i = 0; i < all->GetItemsNo(); ++i) {
    kernel::qItem* item = all->GetItemAtPos(i);
    if (!item || item->is_deleted()) continue;
    const std::int32_t* id = item->raw_property(static_cast<std::size_t>(property)).as_i32();
    if (id && *id == definition_id) return item;
  }
  return nullptr;
}

CEntityModalSheet* current_modal_entity_sheet() {
  return open_sheets().empty() ? nullptr : open_sheets().back().sheet;
}

CWnd* innermost_modal_window() {
  CUserDialog* dialog = current_modal_user_dialog();
  // A sheet opened from dialog A has A beneath it and is innermost while A is the current dialog.
  // Once a page opens dialog B, the two differ and B is returned. With no dialog at all, both are
  // null and the sheet is returned.
  if (!open_sheets().empty() && open_sheets().back().beneath == dialog) return open_sheets().back().sheet;
  return dialog;
}

bool close_modal_dialog(int code) {
  if (!open_sheets().empty()) {
    const Open_sheet& top = open_sheets().back();
    // a repository dialog opened from the sheet's pages is the innermost
    if (current_modal_user_dialog() == top.beneath) {
      // A sheet is listed before its window is created, so there may be nothing to end yet.
      if (!top.sheet->m_hWnd) return false;
      top.sheet->EndModal(code);
      return true;
    }
  }
  return close_user_dialog(code);
}

int open_entity_property_sheet(CFitServer* item_server, iStore_document* document, const std::string& title,
                               const std::string& close_caption, const std::string& third_caption, bool option_a,
                               int option_b, int owner_id, bool option_c, int flags) {
  kernel::qItem* item = item_server ? item_server->GetDocItem() : nullptr;
  // Without a live item the function returns before touching the focus, the list or the undo
  // state.
  if (!item || item->is_deleted()) return IDCANCEL;
  CFocusState focus(true);
  const std::string question = (flags & 1) ? "Do you want to save changes?" : std::string();
  Multi_tab_ctrl_info info;
  info.values[0] = 2;
  CEntityModalSheet sheet(info, *item, document, title, close_caption, third_caption, question);
  sheet.RestrictToOwner(owner_id);
  sheet.SetOptions(option_a, option_b, option_c);
  // one undo step: Cancel takes it back whole
  qThread* thread = kernel::current_calling_thread();
  kernel::qThread_store_state* state = thread ? thread->store_state : nullptr;
  const std::size_t before = state ? state->undo_count() : 0;
  // Undoes only when the count has grown since the start; otherwise undo would take back an
  // earlier step that has nothing to do with the sheet.
  const auto take_back = [&] {
    if (state && state->undo_count() > before) thread->undo();
  };
  int result = IDCANCEL;
  open_sheets().push_back({&sheet, current_modal_user_dialog()});
  try {
    {
      // The section lives in this inner block so that it is closed before take_back compares the
      // counts, on the normal path and on the exception path alike.
      std::optional<kernel::Undo_section> section;
      if (state) section.emplace(thread);
      // the main window's nesting counter is raised for the modal run
      const User_dialog_frame_services& frame = user_dialog_frame_services();
      if (frame.enter_nesting) frame.enter_nesting();
      // the main window's cursor item stays as it is while the sheet runs
      kernel::CursorItem::OnEnterModalDialog();
      try {
        result = static_cast<int>(sheet.DoModal());
      } catch (...) {
        // The cursor state and the nesting counter are restored here, in the reverse order of
        // their raising, before the exception reaches the outer handler that undoes the changes.
        kernel::CursorItem::OnExitModalDialog();
        if (frame.leave_nesting) frame.leave_nesting();
        throw;
      }
      kernel::CursorItem::OnExitModalDialog();
      if (frame.leave_nesting) frame.leave_nesting();
    }
    // The entry is found by the sheet's address rather than assumed to be the last one.
    std::erase_if(open_sheets(), [&](const Open_sheet& s) { return s.sheet == &sheet; });
  } catch (...) {
    std::erase_if(open_sheets(), [&](const Open_sheet& s) { return s.sheet == &sheet; });
    take_back();
    RestoreMainViewFocusState();
    throw;
  }
  if (result == IDCANCEL) take_back();
  RestoreMainViewFocusState();
  return result;
}
