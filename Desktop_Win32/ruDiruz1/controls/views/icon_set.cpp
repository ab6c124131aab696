/*
 * Shows store items as icons with captions and lets the user select, search, rename, add, delete
 * and drag them. ReadSettings takes over the source expression and the "_pp" settings, and Refill
 * evaluates the source into view items that hold store ids. Sensor callbacks lead to a refill, a
 * new layout or a repaint. Positions are computed on demand from mode, client size, caption width
 * and item count, so captions must be measured before a layout. Selections reach other controls
 * through m_proxy, at once or after a timer.
 */
#include "controls/views/icon_set.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/basic_runtime.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/sensor_class.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/store_server.h"
#include "common/controls/picture_fit.h"
#include "common/controls/win/picture_drag_tool.h"
#include "platform/vudure/entity_clipboard.h"
#include "platform/vudure/win/gdi_canvas.h"
#include "platform/vudure/win/menu_manager.h"
#include "platform/vudure/win/operation_menu.h"

namespace {
// One hook shared by the views; while it is null, a press takes the focus without flushing.
CContainerCtrl::Edits_flusher g_edits_flusher = nullptr;

// A view's source evaluated on its own item (throws as the evaluation does).
basic_value evaluate_source(Viz_interpreter& basic, const std::string& source, kernel::qItem* own) {
  // Without an own item or a binder, self stays empty and the source is still evaluated.
  basic_value self;
  if (own)
    if (Basic_object_binder* binder = basic.object_binder()) self = basic_value::from_object(binder->bind(*own));
  return basic.Evaluate(source, self);
}
// Turns of loops a statement of a view may run before it is stopped.
constexpr std::uint64_t statement_loop_bound = 1'000'000;
}  // namespace

// --- the items ---

void CContainerItem::Invalidate() {
  if (!m_pOwner || !m_pOwner->m_hWnd) return;
  const RECT rc = GetRect();
  ::InvalidateRect(m_pOwner->m_hWnd, &rc, TRUE);
}

// Does not deselect other items, so callers run deselect_others first; the link takes the first
// selected item and would otherwise pick an earlier one. Deselecting repaints the item but leaves
// the link as it is. With force, an item that is already selected is linked again.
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

// Takes the first item in list order whose rectangle holds the point. The right and bottom edges
// do not count as inside, so a point on the border of two adjoining cells belongs to the later
// one.
CContainerItem* CContainerCtrl::ItemFromPoint(int x, int y) const {
  const POINT at{x, y};
  for (const auto& item : m_items) {
    const RECT rc = item->GetRect();
    if (::PtInRect(&rc, at)) return item.get();
  }
  return nullptr;
}

// A null argument deselects the whole view. The flag is changed without touching the proxy or its
// timer.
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
  // An item that is already selected returns here unless immediate is set, so a pending link timer
  // is not restarted by selecting the same item again.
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
  // Stopping the old timer first makes quick changes share one wait, and just the last selection
  // gets linked. An ms of -1 becomes 500 through link_delay. Without a window there can be no
  // timer, so the link is made at once.
  if (m_hWnd) ::KillTimer(m_hWnd, link_timer);
  if (delayed && m_hWnd) {
    ::SetTimer(m_hWnd, link_timer, static_cast<UINT>(container_rules::link_delay(ms)), nullptr);
    return;
  }
  link_selection_now();
}

void CContainerCtrl::link_selection_now() {
  // The selection is read when the link is made, not when the timer was set, so no item pointer
  // has to outlive a refill. With nothing selected, null is linked.
  CContainerItem* selected = GetItem(GetFirstSelectedIndex());
  m_proxy.link(selected, 0, 0);
}

bool CContainerCtrl::GetLongData(std::int32_t id, Fit_long_data& out) {
  if (id != selection_data) return CFitDlgControl::GetLongData(id, out);
  out.server = &m_proxy;
  out.number = GetDataEntryKind();
  // Kind 0 answers false even though the server has been filled in.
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
  // The texts are collected in item order, so the index found is also the item's index.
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
  // This first run is a trial: it tells whether the key ends the search, in which case the status
  // line must be cleared and the key left to the caller. The buffer changes only in m_search.key
  // below.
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
    // The link is delayed so that typing several letters does not link each match on the way. The
    // call follows deselect_others, which leaves this item as the single selected one.
    match->SetSelected(true, false, true);
    EnsureVisible(match);
    set_status(m_search.status());
  }
  // A key without a match is consumed too, so the caller does not go on to treat it as a command.
  return true;
}

void CContainerCtrl::OnLButtonDown(int x, int y) {
  EndIncrementalSearch();
  if (::GetFocus() != m_hWnd) {
    // what is typed in an editor elsewhere goes in first
    if (g_edits_flusher) (void)g_edits_flusher(1);
    ::SetFocus(m_hWnd);
  }
  // The hit is looked up after the flusher and the focus change have run, so the pointer belongs
  // to an item the view still holds if those led to a refill.
  CContainerItem* hit = ItemFromPoint(x, y);
  if (!hit) return;
  deselect_others(hit);
  hit->MarkSelected(true);
  hit->Invalidate();
  // A press links at once, unlike keys, which wait for the timer. This happens again even when the
  // item was already selected.
  SyncSelection(false, -1);
}

void CContainerCtrl::DrawDragItem(HDC dc, CContainerItem& item) {
  // Moving the origin by the item's corner makes an item at (120, 40) draw at (0, 0) of the given
  // context. The old origin is put back afterwards.
  const RECT rect = item.GetRect();
  POINT before{};
  ::OffsetViewportOrgEx(dc, -rect.left, -rect.top, &before);
  item.Draw(dc, 1);
  ::SetViewportOrgEx(dc, before.x, before.y, nullptr);
}

void CContainerCtrl::ShowContextMenu(CPoint screen) {
  EndIncrementalSearch();
  // a view bound to no document has no menu
  if (!GetDocument()) return;
  POINT client = screen;
  ::ScreenToClient(m_hWnd, &client);
  // the store's operations of the item under the point, else of the view's own object
  CContainerItem* hit = ItemFromPoint(client.x, client.y);
  // An item hit whose store item is gone gives a null target, not the view's own object, and then
  // the plain menu with a greyed entry appears.
  kernel::qItem* target = hit ? hit->GetDocItem() : GetDocItem();
  if (target && track_item_operations(*target, nullptr, m_hWnd, POINT{screen.x, screen.y})) return;
  kernel::qItem* item = item_at(CPoint(client.x, client.y));
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, item ? MF_STRING : MF_STRING | MF_GRAYED, 1, "&Open");
  const int chosen =
      ::TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, 0, m_hWnd, nullptr);
  ::DestroyMenu(menu);
  // TPM_RETURNCMD makes the menu answer the chosen id, and 0 when it is dismissed, so a dismissed
  // menu opens nothing.
  if (chosen == 1 && item && m_activate) m_activate(*item);
}

LRESULT CContainerCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      // A window timer repeats until it is killed, so it is stopped on its first tick and the link
      // is made once.
      if (wParam == link_timer) {
        ::KillTimer(m_hWnd, link_timer);
        link_selection_now();
      }
      return 0;
    case WM_LBUTTONDOWN:
      // The coordinates are signed: 0xFFFB must be read as -5, not 65531.
      OnLButtonDown(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return 0;
    case WM_KILLFOCUS:
      EndIncrementalSearch();
      break;
    case WM_GETDLGCODE:
      // Keeps the base class's answer and adds arrows and all keys, so that a dialog leaves Enter,
      // Escape and the arrows to the view.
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
      // WM_MENUCHAR expects the item position in the low word and the action in the high word.
      return MAKELRESULT(position, answer);
    }
    case WM_INITMENUPOPUP: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      // A non-zero high word marks the window's system menu, which is left alone.
      if (!HIWORD(lParam)) menu_manager.onInitSubMenu(reinterpret_cast<HMENU>(wParam), 1);
      return r;
    }
    case WM_MENUSELECT: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      HMENU menu = reinterpret_cast<HMENU>(lParam);
      // A null menu handle comes when the menu has closed, so there is no entry to describe.
      if (!menu) return r;
      const UINT item = LOWORD(wParam);
      const UINT flags = HIWORD(wParam);
      if (item >= CVQMenuManager::first_action && item <= CVQMenuManager::last_action)
        set_status(flags == 0x8090 ? std::string() : menu_manager.GetHintString(item));
      menu_manager.onInitMenuAssocjatedWith(item, menu, (flags & MF_POPUP) != 0);
      return r;
    }
    case WM_COMMAND:
      // A zero high word is what a menu choice carries; an accelerator sends 1 there and goes on
      // to the base class.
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
  // The index is the item's place in the view's list. It stays right because items are only
  // appended and are removed together, so an item never shifts.
  CIconItem(CIconSetCtrl* owner, int index, kernel::Item_id id)
      : CContainerItem(owner), m_pView(owner), m_nIndex(index), m_id(id) {}
  [[nodiscard]] RECT GetRect() const override { return m_pView->ItemRect(m_nIndex); }
  [[nodiscard]] std::string GetText() const override { return m_pView->item_text(m_nIndex); }
  [[nodiscard]] kernel::qItem* GetDocItem() const override { return m_pView->store_item(m_nIndex); }
  [[nodiscard]] kernel::Item_id id() const noexcept { return m_id; }
  void Draw(HDC dc, int) override {
    const RECT cell = GetRect();
    const int mode = m_pView->GetListMode();
    const int size = icon_set::icon_size(mode);
    const int saved = ::SaveDC(dc);
    // Mode 0 puts the icon at the left of the cell, the other modes centre it: a cell of width 100
    // at x 0 with an icon of 32 gives left 34.
    RECT icon{mode == 0 ? cell.left : cell.left + (cell.right - cell.left - size) / 2, cell.top, 0, 0};
    icon.right = icon.left + size;
    icon.bottom = icon.top + size;
    HBRUSH face = ::CreateSolidBrush(RGB(70, 130, 180));
    ::FillRect(dc, &icon, face);
    ::DeleteObject(face);
    ::FrameRect(dc, &icon, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    if (HFONT font = m_pView->GetFont()) ::SelectObject(dc, font);
    if (IsSelected()) {
      // The selected caption is highlighted only while the view has the focus; otherwise it gets
      // the button face colour with black text.
      const bool focused = ::GetFocus() == m_pView->m_hWnd;
      ::SetBkMode(dc, OPAQUE);
      ::SetBkColor(dc, ::GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
      ::SetTextColor(dc, focused ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
    } else {
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, m_pView->GetTextColor() & 0xFFFFFF);
    }
    RECT text = m_pView->TextRect(m_nIndex);
    const std::string caption = m_pView->GetDisplayText(m_nIndex);
    ::DrawTextA(dc, caption.c_str(), -1, &text,
                DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX | (mode == 0 ? 0u : static_cast<UINT>(DT_CENTER)));
    ::RestoreDC(dc, saved);
  }

private:
  CIconSetCtrl* m_pView;
  int m_nIndex;
  kernel::Item_id m_id;
};

}  // namespace

namespace {

// Fills a rectangle with a colour blended over what is there (alpha 1..255).
void blend_fill(HDC dc, const RECT& rect, COLORREF colour, int alpha) {
  // One pixel of the colour is stretched over the whole area with a constant alpha, so no bitmap
  // of the area's size is needed. An alpha of 128 out of 255 mixes about half and half. Empty or
  // reversed rectangles are skipped.
  const int width = static_cast<int>(rect.right - rect.left), height = static_cast<int>(rect.bottom - rect.top);
  if (width <= 0 || height <= 0) return;
  HDC source = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, 1, 1);
  HGDIOBJ old = ::SelectObject(source, bitmap);
  ::SetPixel(source, 0, 0, colour);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
  ::AlphaBlend(dc, rect.left, rect.top, width, height, source, 0, 0, 1, 1, blend);
  ::SelectObject(source, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(source);
}

// A "_pp" setting of the view's presentation code, as text (empty when unset).
std::string setting_text(Viz_interpreter& basic, std::string_view name) {
  // A setting that throws counts as unset, so one bad setting does not stop the others from being
  // read.
  try {
    return basic.HasValue(name) ? basic.GetValue(name).to_string() : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

iSensor_id CIconSetCtrl::value_sensor{1};
iSensor_id CIconSetCtrl::list_mode_sensor{2};
iSensor_id CIconSetCtrl::background_sensor{10};
iSensor_id CIconSetCtrl::text_colour_sensor{11};
iSensor_id CIconSetCtrl::picture_sensor{20};
iSensor_id CIconSetCtrl::picture_x_sensor{21};
iSensor_id CIconSetCtrl::picture_y_sensor{22};
iSensor_id CIconSetCtrl::picture_mode_sensor{23};

iSensor_class& CIconSetCtrl::sensor_class() {
  // The class object and its sensors are set up once, on the first call. The colour and picture
  // sensors share one handler, as a change in them needs a repaint but no new layout.
  static iSensor_class c("CIconSetCtrl", &CFitDlgControl::sensor_class(), 4, 8, 0);
  static const bool registered = [] {
    c.register_sensor(value_sensor, 0x408, &sensor_member_handler<CIconSetCtrl, &CIconSetCtrl::OnValueChanged>);
    c.register_sensor(list_mode_sensor, 0x8, &sensor_member_handler<CIconSetCtrl, &CIconSetCtrl::OnListModeChanged>);
    c.register_sensor(background_sensor, 0x8, &sensor_member_handler<CIconSetCtrl, &CIconSetCtrl::OnLookChanged>);
    c.register_sensor(text_colour_sensor, 0x8, &sensor_member_handler<CIconSetCtrl, &CIconSetCtrl::OnLookChanged>);
    for (iSensor_id* picture : {&picture_sensor, &picture_x_sensor, &picture_y_sensor, &picture_mode_sensor})
      c.register_sensor(*picture, 0x8, &sensor_member_handler<CIconSetCtrl, &CIconSetCtrl::OnLookChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

CIconSetCtrl::CIconSetCtrl(const iSensor_class* sensor_class)
    : CContainerCtrl(sensor_class ? sensor_class : &CIconSetCtrl::sensor_class()) {
  LOGFONTA face{};
  face.lfHeight = -11;
  ::lstrcpyA(face.lfFaceName, "Arial CE");
  m_hFont = ::CreateFontIndirectA(&face);
  // A memory context lets the line height be measured before the view has a window. "Wy" spans the
  // ascent and descent of the font, and MeasureTextWidth uses the same font for the caption
  // widths.
  if (HDC dc = ::CreateCompatibleDC(nullptr)) {
    HGDIOBJ old = ::SelectObject(dc, m_hFont);
    SIZE size{};
    if (::GetTextExtentPoint32A(dc, "Wy", 2, &size)) m_nLineHeight = static_cast<int>(size.cy);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
  }
}

const char* CIconSetCtrl::window_class() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive, and with it the double-click statement.
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "CIconSetCtrl";
    return AfxRegisterClass(wc) != FALSE;
  }();
  (void)registered;
  return "CIconSetCtrl";
}

CIconSetCtrl::~CIconSetCtrl() {
  // An open rename edit holds a reference to this view and calls its EditEnded while it goes, so
  // it must be ended while the view's members still exist.
  if (m_pEdit) m_pEdit->Abandon();
  if (m_hFont) ::DeleteObject(m_hFont);
}

void CIconSetCtrl::ReadSettings(iStore_document* document, const std::string& source, std::uint32_t flags) {
  ReadSettings(document, source, flags, true);
}

void CIconSetCtrl::ReadSettings(iStore_document* document, const std::string& source, std::uint32_t flags,
                                bool with_flags) {
  m_pDocument = document;
  m_strSource = source;
  SetDocument(document);
  m_pStore = document ? document->document_store() : nullptr;
  // Cleared first, so that a document without an interpreter does not keep the statements of the
  // previous one.
  for (std::string* statement : {&m_strLabelChange, &m_strNewElement, &m_strDeleteElement, &m_strOnKeyDown,
                                 &m_strItemChoice, &m_strItemDblClick, &m_strItemTextExpr, &m_strItemIconExpr})
    statement->clear();
  // the items' expression tells the view of insertions and removals at idle time
  SensorSetExpression(value_sensor.id, source, false, true);
  std::string mode, background, text_colour, picture[4];
  if (Viz_interpreter* basic = document ? document->basic_interpreter() : nullptr) {
    mode = setting_text(*basic, "_ppListMode");
    background = setting_text(*basic, "_ppBkgColorExpression");
    picture[0] = setting_text(*basic, "_ppBkgBitmap");
    picture[1] = setting_text(*basic, "_ppBkgBitmapX");
    picture[2] = setting_text(*basic, "_ppBkgBitmapY");
    picture[3] = setting_text(*basic, "_ppBkgBitmapStretchMode");
    text_colour = setting_text(*basic, "_ppTextColorExpression");
    m_strOnKeyDown = setting_text(*basic, "_ppOnKeyDown");
    m_strNewElement = setting_text(*basic, "_ppActionOnNewElement");
    m_strDeleteElement = setting_text(*basic, "_ppActionOnDeleteElement");
    m_strItemChoice = setting_text(*basic, "_ppActionOnItemChoice");
    m_strItemDblClick = setting_text(*basic, "_ppActionOnItemDblClick");
    m_strLabelChange = setting_text(*basic, "_ppLabelChangeExpr");
    m_strItemTextExpr = setting_text(*basic, "_ppItemTextExpr");
    m_strItemIconExpr = setting_text(*basic, "_ppItemIconExpr");
  }
  // The sensors must have their expressions before the mode is read and the view is filled below.
  // A setting that is missing passes an empty expression, which the readers take as the default.
  SensorSetExpression(list_mode_sensor.id, mode);
  SensorSetExpression(background_sensor.id, background);
  SensorSetExpression(picture_sensor.id, picture[0]);
  SensorSetExpression(picture_x_sensor.id, picture[1]);
  SensorSetExpression(picture_y_sensor.id, picture[2]);
  SensorSetExpression(picture_mode_sensor.id, picture[3]);
  SensorSetExpression(text_colour_sensor.id, text_colour);
  if (with_flags) {
    // The higher bit wins: flags 0x1800 give kind 2, 0x800 alone gives 1, and neither gives 0.
    // Without with_flags the earlier kind and flags stay.
    m_nDataEntryKind = (flags & 0x1000) ? 2 : (flags & 0x800) ? 1 : 0;
    m_nFlags = flags;
  }
  // The mode and the scroll position come before Refill, which measures the captions and lays out
  // with both of them.
  m_nListMode = read_list_mode();
  m_nScroll = 0;
  Refill();
}

int CIconSetCtrl::read_list_mode() {
  if (SensorGetExpression(list_mode_sensor.id).empty()) return 0;
  const variant value = SensorGetValue(list_mode_sensor.id);
  // a mode that does not evaluate: the list
  return icon_set::clamp_list_mode(value.IsEmpty() ? 0 : value.to_long());
}

COLORREF CIconSetCtrl::sensor_colour(const iSensor_id& sensor, COLORREF fallback) const {
  if (SensorGetExpression(sensor.id).empty()) return fallback;
  // SensorGetValue is not const, hence the cast. An expression without a value falls back just as
  // a missing one does.
  const variant value = const_cast<CIconSetCtrl*>(this)->SensorGetValue(sensor.id);
  return value.IsEmpty() ? fallback : static_cast<COLORREF>(value.to_long());
}

long CIconSetCtrl::sensor_whole(const iSensor_id& sensor) {
  if (SensorGetExpression(sensor.id).empty()) return 0;
  const variant value = SensorGetValue(sensor.id);
  return value.IsEmpty() ? 0 : value.to_long();
}

const Picture_pixels* CIconSetCtrl::background_picture() {
  if (SensorGetExpression(picture_sensor.id).empty() || !m_pStore) return nullptr;
  vq_memory bytes;
  if (!project_bitmap_by_id(*m_pStore, sensor_whole(picture_sensor), bytes) || bytes.empty()) return nullptr;
  // The bytes are fetched at each call and compared with the last ones, so repaints do not decode
  // again. The sizes are compared first because memcmp must not read past the shorter buffer.
  // Bytes that failed to decode are kept too and are not tried a second time.
  if (bytes.size() != m_pictureBytes.size() || std::memcmp(bytes.data(), m_pictureBytes.data(), bytes.size()) != 0) {
    // another picture: decoded once (one that does not decode shows nothing)
    m_pictureBytes = bytes;
    m_picture = {};
    std::string error;
    if (!decode_picture(bytes, m_picture, error)) m_picture = {};
  }
  return m_picture.empty() ? nullptr : &m_picture;
}

RECT CIconSetCtrl::BackgroundPictureRect() {
  const Picture_pixels* picture = background_picture();
  if (!picture || !m_hWnd) return {};
  RECT client{};
  GetClientRect(&client);
  const long x = sensor_whole(picture_x_sensor), y = sensor_whole(picture_y_sensor);
  // The whole client area is shifted by the offsets before the fit: offsets 10 and 20 in a client
  // of 200 by 100 give {10, 20, 210, 120}. The mode number then decides how the picture is fitted
  // into that.
  Picture_rect at{client.left + x, client.top + y, client.right + x, client.bottom + y};
  fit_rect_to_aspect(at, picture->width, picture->height, static_cast<unsigned>(sensor_whole(picture_mode_sensor)));
  return RECT{at.left, at.top, at.right, at.bottom};
}

void CIconSetCtrl::paint_background_picture(HDC dc) {
  const RECT at = BackgroundPictureRect();
  const Picture_pixels* picture = background_picture();
  // Without a picture or a window the rectangle is all zero, which this test catches.
  if (!picture || at.right <= at.left || at.bottom <= at.top) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture->width;
  info.bmiHeader.biHeight = -picture->height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const int old = ::SetStretchBltMode(dc, COLORONCOLOR);
  ::StretchDIBits(dc, at.left, at.top, at.right - at.left, at.bottom - at.top, 0, 0, picture->width, picture->height,
                  picture->pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  ::SetStretchBltMode(dc, old);
}

COLORREF CIconSetCtrl::GetBackgroundColor() const { return sensor_colour(background_sensor, RGB(255, 255, 255)); }

COLORREF CIconSetCtrl::GetTextColor() const { return sensor_colour(text_colour_sensor, 0); }

void CIconSetCtrl::OnValueChanged(std::int32_t, std::int32_t, std::uint32_t mask, std::int32_t) {
  // insertions, removals and a new value: the items again
  if (m_bSingleItem || (mask & (sensor_change::value | sensor_change::touched | sensor_change::valid |
                                sensor_change::invalid)))
    Refill();
}

void CIconSetCtrl::OnListModeChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  m_nListMode = read_list_mode();
  m_nScroll = 0;
  // The captions are measured again because GetDisplayText adds spaces in mode 0, and the width
  // has to be known before the new layout. The scroll position starts over, as a line holds
  // different items in another mode.
  MeasureTextWidth();
  relayout();
}

void CIconSetCtrl::relayout() {
  if (!m_hWnd) return;
  RECT rc;
  GetClientRect(&rc);
  // OnSize ignores its arguments and takes the client size through Geometry, so this call just
  // repeats the work of a real resize.
  OnSize(0, rc.right, rc.bottom);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CIconSetCtrl::OnLookChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}


// Evaluates the source afresh at each call. The answer is null when the source gives a single
// item, something other than a store collection, or an error; the drop code then refuses.
kernel::qCollection* CIconSetCtrl::SourceCollection() {
  Viz_interpreter* basic = m_pDocument ? m_pDocument->basic_interpreter() : nullptr;
  if (!basic || !m_pStore || m_strSource.empty()) return nullptr;
  try {
    const basic_value value = evaluate_source(*basic, m_strSource, GetDocItem());
    auto* collection =
        value.is_object() ? dynamic_cast<kernel::Basic_store_collection*>(value.object().get()) : nullptr;
    return collection ? &collection->collection() : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

void CIconSetCtrl::Refill() {
  // The old items go first, so a source that is empty or fails leaves an empty view.
  RemoveAllItems();
  m_bSingleItem = false;
  Viz_interpreter* basic = m_pDocument ? m_pDocument->basic_interpreter() : nullptr;
  if (basic && m_pStore && !m_strSource.empty()) {
    // the sensor reads what the items depend on, so that their changes reach the view
    (void)SensorGetValue(value_sensor.id);
    try {
      const basic_value value = evaluate_source(*basic, m_strSource, GetDocItem());
      const auto add = [this](const basic_value& element) {
        auto* item = element.is_object() ? dynamic_cast<kernel::Basic_store_item*>(element.object().get()) : nullptr;
        // Elements that are not store items, or are deleted, are skipped. The index comes from the
        // count so far, not from the position in the collection, so the view's indices have no
        // gaps: a deleted second element leaves the third one at index 1.
        if (item && !item->item().is_deleted())
          AddItem(std::make_unique<CIconItem>(this, GetItemCount(), item->item().GetId()));
      };
      if (value.is_object() && value.object()) {
        if (value.object()->is_collection()) {
          for (std::size_t i = 0; i < value.object()->count(); ++i) add(value.object()->element(i));
        } else {
          add(value);
          // one item: shown in the middle, selected
          if (GetItemCount() == 1) {
            m_bSingleItem = true;
            // Only marked, without SyncSelection, so filling a view with a single item neither
            // links it nor runs the choice statement. The block after the layout leaves this case
            // out as well.
            GetItem(0)->MarkSelected(true);
          }
        }
      }
    } catch (const std::exception&) {
      // a source that does not evaluate shows nothing
    }
  }
  // The widest caption feeds the geometry, so measuring comes before the layout, and the layout
  // before the first item is selected.
  MeasureTextWidth();
  relayout();
  if (GetItemCount() > 0 && !m_bSingleItem) {
    SelectItem(GetItem(0), false);
    SyncSelection(true, -1);
  }
}

bool CIconSetCtrl::RunStatement(const std::string& statement, kernel::qItem* item) {
  // The last error is reset here, so afterwards an empty text means that no exception was caught.
  // A false answer with an empty text means there was no interpreter, statement or binder.
  m_strLastError.clear();
  Viz_interpreter* basic = m_pDocument ? m_pDocument->basic_interpreter() : nullptr;
  if (!basic || statement.empty()) return false;
  try {
    basic_value self;
    if (item) {
      Basic_object_binder* binder = basic->object_binder();
      // A statement meant for an item does not run without it; a null item, as NewElement passes,
      // runs with an empty self.
      if (!binder) return false;
      self = basic_value::from_object(binder->bind(*item));
    }
    Basic_loop_bound bound(basic->runtime(), statement_loop_bound);
    basic->EvaluateCode(statement, self);
    return true;
  } catch (const std::exception& e) {
    m_strLastError = e.what();
    set_status(m_strLastError);
    return false;
  }
}

void CIconSetCtrl::SyncSelection(bool delayed, int ms) {
  // The choice statement below runs right away, even when the link just requested is still waiting
  // for its timer.
  CContainerCtrl::SyncSelection(delayed, ms);
  if (!m_strItemChoice.empty())
    if (kernel::qItem* item = store_item(GetFirstSelectedIndex())) (void)RunStatement(m_strItemChoice, item);
}

bool CIconSetCtrl::RunOnKeyDown(unsigned virtual_key, unsigned repeat) {
  Viz_interpreter* basic = m_pDocument ? m_pDocument->basic_interpreter() : nullptr;
  if (m_strOnKeyDown.empty() || !basic) return false;
  m_strLastError.clear();
  // Ctrl counts 2 and Shift 4, so both together give 6.
  const long modifier = (::GetKeyState(VK_CONTROL) < 0 ? 2 : 0) + (::GetKeyState(VK_SHIFT) < 0 ? 4 : 0);
  // the element the statement reads is the selected item's; the previous one comes back after it
  const basic_value previous = basic->HasValue(vm_names::element) ? basic->GetValue(vm_names::element) : basic_value{};
  try {
    basic->SetValue("_nKey", basic_value::from_int(static_cast<long>(virtual_key)));
    basic->SetValue("_nKeyModifier", basic_value::from_int(modifier));
    basic->SetValue("_nKeyRepeat", basic_value::from_int(static_cast<long>(repeat)));
    kernel::qItem* selected = store_item(GetFirstSelectedIndex());
    Basic_object_binder* binder = basic->object_binder();
    basic->SetValue(vm_names::element, selected && binder ? basic_value::from_object(binder->bind(*selected))
                                                          : basic_value{});
    Basic_loop_bound bound(basic->runtime(), statement_loop_bound);
    const basic_value answer = basic->Evaluate(m_strOnKeyDown);
    // The element is put back on both ways out, here and in the handler below, so that the key
    // statement does not leave the interpreter pointing at this view's item.
    basic->SetValue(vm_names::element, previous);
    // A non-zero answer means the statement took the key, and the view's own handling is then
    // skipped.
    return answer.to_long() != 0;
  } catch (const std::exception& e) {
    // Putting the element back may throw as well; that second error is dropped so that the first
    // one is reported.
    try {
      basic->SetValue(vm_names::element, previous);
    } catch (const std::exception&) {}
    m_strLastError = e.what();
    set_status(m_strLastError);
    return false;
  }
}

void CIconSetCtrl::select_index(int index) {
  CContainerItem* item = GetItem(index);
  // An index outside the list, such as -1, clears the selection instead of being ignored.
  if (!item) {
    ClearSelection();
    return;
  }
  SelectItem(item, false);
  EnsureVisible(item);
}

RECT CIconSetCtrl::TextRect(int index) const {
  RECT rc = ItemRect(index);
  const int size = icon_set::icon_size(m_nListMode);
  if (m_nListMode != 0) {
    // In the icon modes the caption starts 4 pixels under the icon; in mode 0 it starts 4 pixels
    // to the right of it.
    rc.top += size + 4;
    return rc;
  }
  rc.left += size + 4;
  // one line centred in the row, 4 down when the caption is taller
  RECT measured{0, 0, rc.right - rc.left, 0};
  const std::string caption = GetDisplayText(index);
  if (HDC dc = ::GetDC(m_hWnd)) {
    HGDIOBJ old = ::SelectObject(dc, m_hFont);
    ::DrawTextA(dc, caption.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_WORD_ELLIPSIS | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
  }
  const int spare = static_cast<int>((rc.bottom - rc.top) - (measured.bottom - measured.top));
  // A row of 20 with a text of 14 has 6 to spare and moves the text down by 3; a text of 26 has
  // none and starts 4 below the row's top.
  rc.top += spare >= 0 ? spare / 2 : 4;
  return rc;
}

std::string CIconSetCtrl::GetDisplayText(int index) const {
  // The spaces in mode 0 leave a margin inside the selection's background. They count in the
  // measured width because MeasureTextWidth also goes through here.
  return m_nListMode == 0 ? " " + item_text(index) + " " : item_text(index);
}

void CIconSetCtrl::MeasureTextWidth() {
  // Starting from zero lets the width shrink when a long caption has gone. If no context can be
  // had, it stays zero.
  m_nWidest = 0;
  HDC dc = ::CreateCompatibleDC(nullptr);
  if (!dc) return;
  HGDIOBJ old = ::SelectObject(dc, m_hFont);
  for (int i = 0; i < GetItemCount(); ++i) {
    const std::string caption = GetDisplayText(i);
    SIZE size{};
    if (::GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &size))
      m_nWidest = std::max(m_nWidest, static_cast<int>(size.cx));
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
}

icon_set::Geometry CIconSetCtrl::Geometry() const {
  // Without a window the client size counts as zero, and the geometry is still computed. Nothing
  // is cached, so a caller sees the current mode, width and item count.
  RECT rc{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
  return icon_set::Geometry::of(m_nListMode, m_nFlags, m_nWidest, m_nLineHeight, static_cast<int>(rc.right),
                                static_cast<int>(rc.bottom), GetItemCount());
}

void CIconSetCtrl::ScrollTo(int line) {
  // The position is clamped here, so callers may pass values out of range, such as m_nScroll - 1
  // at the top. When nothing changes, neither the repaint nor the bar update runs.
  const int clamped = Geometry().clamp_scroll(line);
  if (clamped == m_nScroll) return;
  m_nScroll = clamped;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  UpdateScrollBars();
}

void CIconSetCtrl::EnsureVisible(CContainerItem* item) {
  const int index = IndexOfItem(item);
  if (index < 0) return;
  const icon_set::Geometry g = Geometry();
  // The target depends on the present position, which is passed along with the item's cell.
  ScrollTo(g.scroll_to_show(g.cell_of(index), m_nScroll));
}

void CIconSetCtrl::UpdateScrollBars() {
  if (!m_hWnd) return;
  const icon_set::Geometry g = Geometry();
  const int bar = g.rows ? SB_VERT : SB_HORZ;
  ::ShowScrollBar(m_hWnd, g.rows ? SB_HORZ : SB_VERT, FALSE);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The range is inclusive: 10 lines give 0 to 9, and with a page of 4 the thumb stops at 6. An
  // empty view gives 0 rather than -1.
  info.nMax = std::max(g.lines() - 1, 0);
  info.nPage = static_cast<UINT>(g.page());
  info.nPos = m_nScroll;
  ::SetScrollInfo(m_hWnd, bar, &info, TRUE);
  ::UpdateWindow(m_hWnd);
}

bool CIconSetCtrl::BeginRename(int index) {
  // One edit at a time, and none without a statement that can carry the change out.
  if (m_strLabelChange.empty() || !GetItem(index) || !m_hWnd || m_pEdit) return false;
  auto* edit = new CIconSetEdit(*this);
  m_pEdit = edit;
  if (!edit->Start(TextRect(index), item_text(index))) {
    // An edit that started deletes itself when its window goes; one that did not start is deleted
    // here.
    m_pEdit = nullptr;
    delete edit;
    return false;
  }
  return true;
}

void CIconSetCtrl::CommitRename(const std::string& text) {
  // The new text goes to the item selected at this moment; the index given to BeginRename is not
  // kept.
  kernel::qItem* item = store_item(GetFirstSelectedIndex());
  Viz_interpreter* basic = m_pDocument ? m_pDocument->basic_interpreter() : nullptr;
  if (!item || !basic || m_strLabelChange.empty()) return;
  // The statement reads the typed text as the user's input, so this has to be set before it runs.
  basic->SetUserInputVal(basic_value::from_string(text));
  if (RunStatement(m_strLabelChange, item)) Invalidate(TRUE);
}

void CIconSetCtrl::NewElement() {
  if (m_strNewElement.empty()) return;
  // The ids from before the statement tell afterwards which items are new. With ids 5 and 7 before
  // and 5, 9, 7, 12 after, both 9 and 12 are new and index 3 is selected.
  std::vector<kernel::Item_id> before;
  for (int i = 0; i < GetItemCount(); ++i)
    if (const kernel::qItem* item = store_item(i)) before.push_back(item->GetId());
  if (!RunStatement(m_strNewElement, nullptr)) return;
  // The refill selects the first item, so the new item must be selected after it.
  Refill();
  // the last item the statement added
  int added = -1;
  for (int i = 0; i < GetItemCount(); ++i)
    if (const kernel::qItem* item = store_item(i);
        item && std::find(before.begin(), before.end(), item->GetId()) == before.end())
      added = i;
  if (added >= 0) select_index(added);
}

void CIconSetCtrl::DeleteElement(int index) {
  kernel::qItem* item = store_item(index);
  if (m_strDeleteElement.empty() || !item) return;
  if (!RunStatement(m_strDeleteElement, item)) return;
  Refill();
  // The selection stays at the same place, or moves to the last item when that place is gone:
  // deleting index 4 of 5 items selects index 3.
  if (GetItemCount() > 0) select_index(std::min(index, GetItemCount() - 1));
}

// --- the rename edit ---

BOOL CIconSetEdit::Start(RECT rect, const std::string& text) {
  m_bEnding = false;
  rect.bottom += 2;
  if (!CreateEx(WS_EX_STATICEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect, &m_owner, 0))
    return FALSE;
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_owner.GetFont()), FALSE);
  SetWindowText(text.c_str());
  // The whole text is selected, so typing replaces it.
  SendMessage(EM_SETSEL, 0, -1);
  SendMessage(EM_SCROLLCARET);
  ::SetFocus(m_hWnd);
  ::SetCapture(m_hWnd);
  return TRUE;
}

void CIconSetEdit::End(bool commit) {
  if (m_bEnding) return;
  // Set before anything else because giving up the focus below sends WM_KILLFOCUS, which would
  // otherwise commit the text a second time.
  m_bEnding = true;
  // The text is read while the window still exists.
  const std::string text = AfxGetWindowText(m_hWnd);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (commit) m_owner.CommitRename(text);
  if (m_owner.m_hWnd) ::SetFocus(m_owner.m_hWnd);
  // PostNcDestroy deletes this object during the call, so no member may be used after it, here or
  // in the callers.
  DestroyWindow();
}

LRESULT CIconSetEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return CWnd::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_DOWN) {
        End(true);
        return 0;
      }
      if (wParam == VK_ESCAPE) {
        End(false);
        return 0;
      }
      break;
    case WM_CHAR:
      // Enter and Escape end the edit; no beep for them
      if (wParam == '\r' || wParam == 27) return 0;
      break;
    case WM_LBUTTONDOWN: {
      RECT client;
      ::GetClientRect(m_hWnd, &client);
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // The edit holds the mouse capture, so presses outside it arrive here too, with a point
      // outside its client area. Such a press accepts the text.
      if (!::PtInRect(&client, at)) {
        End(true);
        return 0;
      }
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      // The capture is taken again after the control has handled the press, so that the next press
      // outside is still seen; not when the edit has ended meanwhile.
      if (m_hWnd && !m_bEnding) ::SetCapture(m_hWnd);
      return r;
    }
    case WM_KILLFOCUS: {
      // The control handles the loss of focus first, because End destroys its window.
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      if (!m_bEnding) End(true);
      return r;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CIconSetEdit::Abandon() {
  // With the flag set, the loss of focus during the destruction does not commit a text to a view
  // that is going away.
  m_bEnding = true;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (m_hWnd)
    DestroyWindow();  // released with its window
  else
    delete this;
}

void CIconSetEdit::PostNcDestroy() {
  // The owner is told before the object is deleted. The edit must therefore be created with new,
  // as BeginRename does.
  m_owner.EditEnded(this);
  delete this;
}

void CIconSetCtrl::OnSize(UINT, int, int) {
  const icon_set::Geometry g = Geometry();
  m_nColumns = g.column_count;
  // A larger client area or fewer items can leave the old position past the end, so it is clamped
  // before the bars are set.
  m_nScroll = g.clamp_scroll(m_nScroll);
  UpdateScrollBars();
}

kernel::qItem* CIconSetCtrl::store_item(int index) const {
  auto* icon = dynamic_cast<CIconItem*>(GetItem(index));
  // The item is looked up by id at each call, so the view holds no store pointers between calls.
  // Callers test the answer for null.
  return icon && m_pStore ? m_pStore->find_item(icon->id()) : nullptr;
}

std::string CIconSetCtrl::item_text(int index) const {
  kernel::qItem* item = store_item(index);
  if (!item) return {};
  // The "Name" property comes first, and an empty one falls back to the item's own name.
  const std::string name = item->get_property_str("Name");
  return name.empty() ? item->GetName() : name;
}

RECT CIconSetCtrl::ItemRect(int index) const {
  const icon_set::Geometry g = Geometry();
  if (m_bSingleItem) {
    // the client's width, one cell high, in the middle
    RECT rc{};
    if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
    const int middle = static_cast<int>(rc.bottom) / 2;
    // A client height of 100 and a cell height of 20 give a band from 40 to 60.
    return RECT{0, middle - g.cell_height / 2, rc.right, middle + g.cell_height / 2};
  }
  const icon_set::Rect r = g.rect_of(g.cell_of(index), m_nScroll);
  return RECT{r.left, r.top, r.right, r.bottom};
}

kernel::qItem* CIconSetCtrl::item_at(CPoint client) {
  CContainerItem* hit = ItemFromPoint(client.x, client.y);
  return hit ? store_item(IndexOfItem(hit)) : nullptr;
}

void CIconSetCtrl::paint(HDC dc) {
  RECT client;
  GetClientRect(&client);
  const COLORREF ground = GetBackgroundColor();
  // The high byte of the colour is its alpha: 0 fills solidly, 127 fills nothing and leaves what
  // is there, and other values are blended. 0x800000FF puts red at about half strength over the
  // old pixels.
  const int alpha = static_cast<int>((ground >> 24) & 0xFF);
  if (alpha == 0) {
    HBRUSH brush = ::CreateSolidBrush(ground & 0xFFFFFF);
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
  } else if (alpha != 127) {
    blend_fill(dc, client, ground & 0xFFFFFF, alpha);
  }
  paint_background_picture(dc);
  ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  for (const auto& item : m_items) item->Draw(dc, 0);
  ::SelectObject(dc, old);
}

bool CIconSetCtrl::on_key(unsigned virtual_key) {
  // Comes before the test for an empty view, so that a first element can be added.
  if (virtual_key == VK_F3) {
    NewElement();
    return true;
  }
  const int count = GetItemCount();
  if (count == 0) return false;
  int at = GetFirstSelectedIndex();
  if (virtual_key == VK_RETURN) {
    if (kernel::qItem* item = store_item(at); item && m_activate) m_activate(*item);
    return at >= 0;
  }
  // With nothing selected, the move is worked out from the first item.
  const icon_set::Move move = icon_set::key_move(Geometry(), std::max(at, 0), virtual_key, m_nScroll);
  // Keys without a meaning here leave before the selection is touched, so they do not select the
  // first item by accident.
  if (!move.handled && virtual_key != VK_F2 && virtual_key != VK_DELETE) return false;
  if (at < 0) {
    // none selected: the first item is the current one
    select_index(0);
    at = 0;
  }
  if (virtual_key == VK_F2) {
    BeginRename(at);
    return true;
  }
  if (virtual_key == VK_DELETE) {
    DeleteElement(at);
    return true;
  }
  ScrollTo(move.scroll);
  // Selecting the same item again is skipped; when a move ends where it began, just the scroll
  // position may change.
  if (move.target >= 0 && move.target != at) select_index(move.target);
  UpdateScrollBars();
  return true;
}

void CIconSetCtrl::on_scroll(bool vertical, unsigned code, int thumb) {
  // ScrollTo clamps the position, so the steps below need no range checks of their own.
  const icon_set::Geometry g = Geometry();
  // the bar of the other direction moves by lines of its own
  switch (code) {
    case SB_LINEUP:
      ScrollTo(m_nScroll - 1);
      break;
    case SB_LINEDOWN:
      ScrollTo(m_nScroll + 1);
      break;
    case SB_PAGEUP:
      ScrollTo(m_nScroll - g.page());
      break;
    case SB_PAGEDOWN:
      ScrollTo(m_nScroll + g.page());
      break;
    case SB_THUMBTRACK:
      ScrollTo(thumb);
      break;
    default:
      return;
  }
  (void)vertical;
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
    case WM_VSCROLL:
    case WM_HSCROLL:
      on_scroll(message == WM_VSCROLL, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      return 0;
    case WM_LBUTTONDOWN: {
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // The base class takes the focus and selects first, which can run the choice statement and
      // refill the view, so the pressed index is looked up afterwards.
      const LRESULT r = CContainerCtrl::WindowProc(message, wParam, lParam);
      // a press on an item may become its drag
      m_nPressed = IndexOfItem(ItemFromPoint(at.x, at.y));
      m_ptPress = at;
      return r;
    }
    case WM_LBUTTONUP:
      m_nPressed = -1;
      break;
    case WM_MOUSEMOVE: {
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // A move without the left button down means the release went elsewhere; the press is
      // forgotten, and no drag starts later.
      if (m_nPressed < 0 || !(wParam & MK_LBUTTON)) {
        m_nPressed = -1;
        break;
      }
      // The drag starts once either direction reaches the system's distance: with 4 pixels, a move
      // of (3, 3) is still a click and (4, 0) is a drag.
      if (std::abs(at.x - m_ptPress.x) < ::GetSystemMetrics(SM_CXDRAG) &&
          std::abs(at.y - m_ptPress.y) < ::GetSystemMetrics(SM_CYDRAG))
        break;
      const int index = m_nPressed;
      // Cleared before the drag, so that a move arriving while it runs does not start another one.
      m_nPressed = -1;
      (void)DragItem(index, m_ptPress);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      ::SetFocus(m_hWnd);
      kernel::qItem* item = item_at(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
      // the view's double-click statement, else the item opens
      if (item && !m_strItemDblClick.empty())
        (void)RunStatement(m_strItemDblClick, item);
      else if (item && m_activate)
        m_activate(*item);
      return 0;
    }
    case WM_KEYDOWN: {
      const auto key = static_cast<unsigned>(wParam);
      // Enter activates; the search takes the other keys first, then the view's key statement
      if (key != VK_RETURN && ProcessSearchKey(key)) return 0;
      // The search consumes whatever does not end it, so the key statement sees only Enter and the
      // keys in the list of ending keys.
      if (RunOnKeyDown(key, LOWORD(lParam))) return 0;
      if (on_key(key)) return 0;
      break;
    }
    default:
      break;
  }
  return CContainerCtrl::WindowProc(message, wParam, lParam);
}

// --- dragging the view's items ---

namespace {

// The drop target under a client point of the source: a window of the thread
// that takes items, else a window of another running instance; the point
// becomes the target's client point (a screen point for another instance).
iDrag_target* icon_drag_target_at(HWND source, Vu_point& point) {
  POINT at{point.x, point.y};
  ::ClientToScreen(source, &at);
  const POINT screen = at;
  HWND window = ::WindowFromPoint(at);
  CWnd* wnd = window ? CWnd::FromHandlePermanent(window) : nullptr;
  // The permanent lookup finds windows known to this thread's window map; another window is tried
  // as a target of a different instance. When there is no target, the caller's point stays as it
  // was.
  if (!wnd) {
    iDrag_target* remote = remote_drop_target_at({screen.x, screen.y});
    if (remote) point = {screen.x, screen.y};
    return remote;
  }
  auto* target = dynamic_cast<iDrag_target*>(wnd);
  if (!target) return nullptr;
  ::ScreenToClient(window, &at);
  point = {at.x, at.y};
  return target;
}

// An icon dragged out of its view: its picture follows the pointer and the
// cursor says whether the window under it takes the item.
class Icon_drag_tool final : public Picture_drag_tool {
public:
  Icon_drag_tool(CIconSetCtrl& view, CContainerItem& item, POINT press) : Picture_drag_tool(view.m_hWnd) {
    const RECT cell = item.GetRect();
    const int width = static_cast<int>(cell.right - cell.left), height = static_cast<int>(cell.bottom - cell.top);
    // The offset keeps the picture under the pointer where it was pressed: a cell at (100, 40)
    // pressed at (110, 50) gives (-10, -10).
    m_offset = {cell.left - press.x, cell.top - press.y};
    if (width <= 0 || height <= 0) return;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const RECT whole{0, 0, width, height};
    // The bitmap starts with undefined pixels, so it is filled with the view's background colour,
    // without its alpha byte, before the item is drawn.
    HBRUSH ground = ::CreateSolidBrush(view.GetBackgroundColor() & 0xFFFFFF);
    ::FillRect(dc, &whole, ground);
    ::DeleteObject(ground);
    view.DrawDragItem(dc, item);
    m_picture.SetImage(CDC::FromHandle(dc), &whole);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }

protected:
  iDrag_target* find_target(HWND source, Vu_point& point) override { return icon_drag_target_at(source, point); }
};

}  // namespace

Drag_and_drop_tool::Outcome CIconSetCtrl::DragItem(int index, POINT press) {
  CContainerItem* item = GetItem(index);
  kernel::qItem* dragged = item ? item->GetDocItem() : nullptr;
  // An item that has gone from the store or is marked deleted is not dragged, and the caller gets
  // the same answer as for a cancelled drag.
  if (!m_hWnd || !dragged || dragged->is_deleted()) return Drag_and_drop_tool::Outcome::cancelled;
  Drag_start_info info;
  info.point = {press.x, press.y};
  info.items.assign(1, dragged);
  info.source = this;
  info.copy = true;
  Icon_drag_tool tool(*this, *item, press);
  return tool.start_drag(info);
}

bool CIconSetCtrl::can_drop_items(const Drag_start_info& drag, Vu_point, bool) {
  // A view does not take its own items back.
  if (drag.source == this || drag.items.empty()) return false;
  const kernel::qCollection* into = SourceCollection();
  const kernel::qType* wanted = into ? into->element_type() : nullptr;
  if (!wanted) return false;
  // One suitable item is enough to accept the drag. It must be alive, belong to this view's store
  // and be of the collection's element type or a kind of it.
  return std::any_of(drag.items.begin(), drag.items.end(), [&](const kernel::qItem* item) {
    return item && !item->is_deleted() && &item->store() == m_pStore && item->GetType().IsKindOf(*wanted);
  });
}

bool CIconSetCtrl::drop_items(const Drag_start_info& drag, Vu_point point, bool copy) {
  m_strLastError.clear();
  // Checked again at the drop itself; this also makes sure that the source gives a collection
  // before it is fetched and used below.
  if (!can_drop_items(drag, point, copy)) return false;
  kernel::qCollection* into = SourceCollection();
  std::vector<kernel::qItem*> pasted;
  if (!CEntityClipboard::DropItems(*into, drag.items, pasted, kernel::current_calling_thread(), &m_strLastError))
    return false;
  // The refill makes new view items, so the dropped one is then found by comparing store items,
  // from the end of the list.
  Refill();
  // the last item dropped becomes the chosen one
  for (int i = GetItemCount() - 1; i >= 0 && !pasted.empty(); --i)
    if (store_item(i) == pasted.back()) {
      select_index(i);
      break;
    }
  return true;
}
