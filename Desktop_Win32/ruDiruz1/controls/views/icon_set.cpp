#include "controls/views/icon_set.h"

#include <algorithm>

#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/vudure/win/menu_manager.h"
#include "platform/vudure/win/operation_menu.h"

namespace {
CContainerCtrl::Edits_flusher g_edits_flusher = nullptr;
}  // namespace

// --- the items ---

void CContainerItem::Invalidate() {
  if (!m_pOwner || !m_pOwner->m_hWnd) return;
  const RECT rc = GetRect();
  ::InvalidateRect(m_pOwner->m_hWnd, &rc, TRUE);
}

void CContainerItem::SetSelected(bool selected, bool force, bool delayed) {
  if (m_bSelected == selected && !force) return;
  m_bSelected = selected;
  Invalidate();
  if (selected && m_pOwner) m_pOwner->SyncSelection(delayed, -1);
}

// --- the container ---

CContainerCtrl::CContainerCtrl(const iSensor_class* sensor_class) : CFitDlgControl(sensor_class) {}

CContainerCtrl::~CContainerCtrl() {
  m_proxy.link(nullptr, 0, 0);
  RemoveAllItems();
}

void CContainerCtrl::SetEditsFlusher(Edits_flusher flusher) noexcept { g_edits_flusher = flusher; }

void CContainerCtrl::AddItem(std::unique_ptr<CContainerItem> item) {
  if (item) m_items.push_back(std::move(item));
}

void CContainerCtrl::RemoveAllItems() {
  // the selection server must not keep an item that goes
  m_proxy.link(nullptr, 0, 0);
  m_items.clear();
  m_items.shrink_to_fit();
}

CContainerItem* CContainerCtrl::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
}

int CContainerCtrl::IndexOfItem(const CContainerItem* item) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_items[static_cast<std::size_t>(i)].get() == item) return i;
  return -1;
}

int CContainerCtrl::GetFirstSelectedIndex() const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_items[static_cast<std::size_t>(i)]->IsSelected()) return i;
  return -1;
}

CContainerItem* CContainerCtrl::ItemFromPoint(int x, int y) const {
  const POINT at{x, y};
  for (const auto& item : m_items) {
    const RECT rc = item->GetRect();
    if (::PtInRect(&rc, at)) return item.get();
  }
  return nullptr;
}

void CContainerCtrl::deselect_others(const CContainerItem* keep) {
  for (const auto& item : m_items)
    if (item.get() != keep && item->IsSelected()) {
      item->MarkSelected(false);
      item->Invalidate();
    }
}

void CContainerCtrl::SelectItem(CContainerItem* item, bool immediate) {
  if (!item) return;
  deselect_others(item);
  if (item->IsSelected() && !immediate) return;
  item->MarkSelected(true);
  item->Invalidate();
  SyncSelection(!immediate, -1);
}

void CContainerCtrl::ClearSelection() {
  deselect_others(nullptr);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CContainerCtrl::SyncSelection(bool delayed, int ms) {
  if (m_hWnd) ::KillTimer(m_hWnd, link_timer);
  if (delayed && m_hWnd) {
    ::SetTimer(m_hWnd, link_timer, static_cast<UINT>(container_rules::link_delay(ms)), nullptr);
    return;
  }
  link_selection_now();
}

void CContainerCtrl::link_selection_now() {
  CContainerItem* selected = GetItem(GetFirstSelectedIndex());
  m_proxy.link(selected, 0, 0);
}

bool CContainerCtrl::GetLongData(std::int32_t id, Fit_long_data& out) {
  if (id != selection_data) return CFitDlgControl::GetLongData(id, out);
  out.server = &m_proxy;
  out.number = GetDataEntryKind();
  return out.number != 0;
}

void CContainerCtrl::set_status(const std::string& text) {
  if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) frame->SetMessageText(text.c_str());
}

void CContainerCtrl::BeginIncrementalSearch() {
  m_search.begin();
  set_status(m_search.status());
}

void CContainerCtrl::EndIncrementalSearch() {
  m_search.end();
  set_status({});
}

bool CContainerCtrl::SelectByPrefix(const std::string& text) {
  std::vector<std::string> texts;
  texts.reserve(m_items.size());
  for (const auto& item : m_items) texts.push_back(item->GetText());
  const int found = container_rules::prefix_match(texts, text);
  if (found < 0) return false;
  CContainerItem* match = GetItem(found);
  deselect_others(match);
  match->SetSelected(true, false, true);
  EnsureVisible(match);
  return true;
}

bool CContainerCtrl::ProcessSearchKey(unsigned virtual_key) {
  const container_rules::Search_key step = container_rules::search_key(m_search.buffer(), virtual_key);
  if (!step.consumed) {
    EndIncrementalSearch();
    return false;
  }
  // the search's own step, over the texts as they are now
  std::vector<std::string> texts;
  texts.reserve(m_items.size());
  for (const auto& item : m_items) texts.push_back(item->GetText());
  int found = -1;
  m_search.key(virtual_key, texts, found);
  if (found >= 0) {
    CContainerItem* match = GetItem(found);
    deselect_others(match);
    match->SetSelected(true, false, true);
    EnsureVisible(match);
    set_status(m_search.status());
  }
  return true;
}

void CContainerCtrl::OnLButtonDown(int x, int y) {
  EndIncrementalSearch();
  if (::GetFocus() != m_hWnd) {
    // what is typed in an editor elsewhere goes in first
    if (g_edits_flusher) (void)g_edits_flusher(1);
    ::SetFocus(m_hWnd);
  }
  CContainerItem* hit = ItemFromPoint(x, y);
  if (!hit) return;
  deselect_others(hit);
  hit->MarkSelected(true);
  hit->Invalidate();
  SyncSelection(false, -1);
}

void CContainerCtrl::ShowContextMenu(CPoint screen) {
  EndIncrementalSearch();
  // a view bound to no document has no menu
  if (!GetDocument()) return;
  POINT client = screen;
  ::ScreenToClient(m_hWnd, &client);
  // the store's operations of the item under the point, else of the view's own object
  CContainerItem* hit = ItemFromPoint(client.x, client.y);
  kernel::qItem* target = hit ? hit->GetDocItem() : GetDocItem();
  if (target && track_item_operations(*target, nullptr, m_hWnd, POINT{screen.x, screen.y})) return;
  kernel::qItem* item = item_at(CPoint(client.x, client.y));
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, item ? MF_STRING : MF_STRING | MF_GRAYED, 1, "&Open");
  const int chosen =
      ::TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, 0, m_hWnd, nullptr);
  ::DestroyMenu(menu);
  if (chosen == 1 && item && m_activate) m_activate(*item);
}

LRESULT CContainerCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == link_timer) {
        ::KillTimer(m_hWnd, link_timer);
        link_selection_now();
      }
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return 0;
    case WM_KILLFOCUS:
      EndIncrementalSearch();
      break;
    case WM_GETDLGCODE:
      return CWnd::WindowProc(message, wParam, lParam) | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    // the owner-drawn pop-ups of the store's menus, their hints and actions
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_EXITMENULOOP:
      if (LRESULT answer = 0; menu_manager.OnPopupMenuMessage(message, wParam, lParam, answer)) return answer;
      break;
    case WM_MENUCHAR: {
      int position = 0;
      const LRESULT answer =
          menu_manager.OnMenuChar(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam), 1, position);
      return MAKELRESULT(position, answer);
    }
    case WM_INITMENUPOPUP: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      if (!HIWORD(lParam)) menu_manager.onInitSubMenu(reinterpret_cast<HMENU>(wParam), 1);
      return r;
    }
    case WM_MENUSELECT: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      HMENU menu = reinterpret_cast<HMENU>(lParam);
      if (!menu) return r;
      const UINT item = LOWORD(wParam);
      const UINT flags = HIWORD(wParam);
      if (item >= CVQMenuManager::first_action && item <= CVQMenuManager::last_action)
        set_status(flags == 0x8090 ? std::string() : menu_manager.GetHintString(item));
      menu_manager.onInitMenuAssocjatedWith(item, menu, (flags & MF_POPUP) != 0);
      return r;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == 0 && menu_manager.ExecuteAction(LOWORD(wParam), 1)) return 0;
      break;
    case WM_CONTEXTMENU: {
      POINT at{};
      ::GetCursorPos(&at);
      ShowContextMenu(CPoint(at.x, at.y));
      return 0;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// --- the icon view ---

namespace {

// An icon of the view: a store item by its id, at its place in the view.
class CIconItem : public CContainerItem {
public:
  CIconItem(CIconSetCtrl* owner, int index, kernel::Item_id id)
      : CContainerItem(owner), m_pView(owner), m_nIndex(index), m_id(id) {}
  [[nodiscard]] RECT GetRect() const override { return m_pView->ItemRect(m_nIndex); }
  [[nodiscard]] std::string GetText() const override { return m_pView->item_text(m_nIndex); }
  [[nodiscard]] kernel::qItem* GetDocItem() const override { return m_pView->store_item(m_nIndex); }
  [[nodiscard]] kernel::Item_id id() const noexcept { return m_id; }
  void Draw(HDC dc, int) override {
    const RECT cell = GetRect();
    RECT icon{cell.left + (cell.right - cell.left - 32) / 2, cell.top + 4, 0, 0};
    icon.right = icon.left + 32;
    icon.bottom = icon.top + 32;
    HBRUSH face = ::CreateSolidBrush(RGB(70, 130, 180));
    ::FillRect(dc, &icon, face);
    ::DeleteObject(face);
    ::FrameRect(dc, &icon, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    RECT text{cell.left - 4, icon.bottom + 4, cell.right + 4, cell.bottom + 8};
    if (IsSelected()) ::FillRect(dc, &text, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    ::SetTextColor(dc, IsSelected() ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(255, 255, 255));
    const std::string caption = GetText();
    ::DrawTextA(dc, caption.c_str(), -1, &text, DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
  }

private:
  CIconSetCtrl* m_pView;
  int m_nIndex;
  kernel::Item_id m_id;
};

}  // namespace

void CIconSetCtrl::ReadSettings(iStore_document* document, const std::string& source) {
  m_nFlags |= desktop_option;
  RemoveAllItems();
  SetDocument(document);
  m_pStore = document ? document->document_store() : nullptr;
  Viz_interpreter* basic = document ? document->basic_interpreter() : nullptr;
  if (basic && m_pStore && !source.empty()) {
    try {
      const basic_value value = basic->Evaluate(source);
      if (value.is_object() && value.object())
        if (auto* collection = dynamic_cast<kernel::Basic_store_collection*>(value.object().get())) {
          kernel::qCollection& elements = collection->collection();
          for (std::int32_t i = 0; i < elements.GetItemsNo(); ++i)
            if (kernel::qItem* e = elements.GetItemAtPos(i))
              AddItem(std::make_unique<CIconItem>(this, GetItemCount(), e->GetId()));
        }
    } catch (const std::exception&) {
      // a source that does not evaluate shows nothing
    }
  }
  if (m_hWnd) {
    RECT rc;
    GetClientRect(&rc);
    OnSize(0, rc.right, rc.bottom);
    Invalidate(TRUE);
  }
}

void CIconSetCtrl::OnSize(UINT, int cx, int) {
  m_nColumns = std::max(cx / cell_value, 1);
  UpdateScrollBars();
}

kernel::qItem* CIconSetCtrl::store_item(int index) const {
  auto* icon = dynamic_cast<CIconItem*>(GetItem(index));
  return icon && m_pStore ? m_pStore->find_item(icon->id()) : nullptr;
}

std::string CIconSetCtrl::item_text(int index) const {
  kernel::qItem* item = store_item(index);
  if (!item) return {};
  const std::string name = item->get_property_str("Name");
  return name.empty() ? item->GetName() : name;
}

RECT CIconSetCtrl::ItemRect(int index) const {
  const int column = index % m_nColumns, row = index / m_nColumns;
  return RECT{8 + column * cell_value, 8 + row * cell_value, 8 + (column + 1) * cell_value - 8, 8 + (row + 1) * cell_value - 8};
}

kernel::qItem* CIconSetCtrl::item_at(CPoint client) {
  CContainerItem* hit = ItemFromPoint(client.x, client.y);
  return hit ? store_item(IndexOfItem(hit)) : nullptr;
}

void CIconSetCtrl::paint(HDC dc) {
  RECT client;
  GetClientRect(&client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_APPWORKSPACE));
  ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  for (const auto& item : m_items) item->Draw(dc, 0);
  ::SelectObject(dc, old);
}

bool CIconSetCtrl::on_key(unsigned virtual_key) {
  const int count = GetItemCount();
  if (count == 0) return false;
  const int at = GetFirstSelectedIndex();
  int next = -1;
  switch (virtual_key) {
    case VK_RETURN:
      if (kernel::qItem* item = store_item(at); item && m_activate) m_activate(*item);
      return at >= 0;
    case VK_LEFT:
      next = at < 0 ? 0 : std::max(at - 1, 0);
      break;
    case VK_RIGHT:
      next = at < 0 ? 0 : std::min(at + 1, count - 1);
      break;
    case VK_UP:
      next = at < 0 ? 0 : (at - m_nColumns >= 0 ? at - m_nColumns : at);
      break;
    case VK_DOWN:
      next = at < 0 ? 0 : (at + m_nColumns < count ? at + m_nColumns : at);
      break;
    case VK_HOME:
      next = 0;
      break;
    case VK_END:
      next = count - 1;
      break;
    default:
      return false;
  }
  SelectItem(GetItem(next), false);
  EnsureVisible(GetItem(next));
  return true;
}

LRESULT CIconSetCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      // the items are the background of the window (child windows lie above)
      paint(reinterpret_cast<HDC>(wParam));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      kernel::qItem* item = item_at(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
      if (item && m_activate) m_activate(*item);
      return 0;
    }
    case WM_KEYDOWN: {
      const auto key = static_cast<unsigned>(wParam);
      // Enter activates; the search takes the other keys first
      if (key != VK_RETURN && ProcessSearchKey(key)) return 0;
      if (on_key(key)) return 0;
      break;
    }
    default:
      break;
  }
  return CContainerCtrl::WindowProc(message, wParam, lParam);
}
