/*
 * Shows the operations that apply to the document's cursor item as a row of flat icon buttons in a
 * child window, and runs one when its button is clicked. State evaluation and the rebuild sensor
 * lead to RebuildGroups, which collects the operations from the kernel, makes the buttons and lays
 * them out. A click goes from the button to RunOperation, which may change the very data the
 * buttons came from. For that reason rebuilds are held back by a lock, a running count and a
 * pending flag, and are caught up later through a posted message.
 */
#include "controls/views/win/context_toolbar.h"

#include <algorithm>

#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vudure/ui_settings.h"

namespace {

// Both hooks are shared by the toolbars of the process. With no shower the document shows the item
// itself; with no collapsed hook no operation is left out.
CContextToolbarWnd::Item_shower g_item_shower = nullptr;
CContextToolbarWnd::Compact_set g_compact;

}  // namespace

bool register_context_toolbar_class() {
  // The static runs the registration once, and later calls return that first result, a failure
  // included.
  static const bool registered =
      AfxRegisterControlClass(context_toolbar_class, CS_VREDRAW | CS_HREDRAW,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)),
                              ::LoadCursor(nullptr, IDC_ARROW)) != FALSE;
  return registered;
}

// --- the button ---

CToolbarButton::CToolbarButton(CContextToolbarWnd& toolbar, kernel::Multicontext_evaluator items,
                               std::int32_t operation, counted_ptr<CEntityDocItem> communicator)
    : m_pToolbar(&toolbar),
      m_items(std::move(items)),
      m_nOperation(operation),
      m_communicator(std::move(communicator)) {}

// Runs with this button's code still on the stack, so nothing below it may delete the button
// before it returns.
void CToolbarButton::OnClick() { m_pToolbar->RunOperation(m_nOperation); }

// Evaluating an expression can run code that asks for a rebuild, which would delete this button in
// the middle of the call; the lock turns such a request into a pending one.
bool CToolbarButton::Evaluate(variant& result, std::string_view expression, std::uint32_t flags) {
  m_pToolbar->LockRebuilds();
  const bool ok = CBasicButton::Evaluate(result, expression, flags);
  m_pToolbar->UnlockRebuilds();
  return ok;
}

LRESULT CToolbarButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Answering here also keeps the message from DefWindowProc, which would pass it on to the parent
  // window.
  if (message == WM_CONTEXTMENU) return 0;  // the buttons have no menu
  return CBasicButton::WindowProc(message, wParam, lParam);
}

// --- the toolbar ---

iSensor_id CContextToolbarWnd::rebuild_sensor{1};

iSensor_class& CContextToolbarWnd::sensor_class() {
  static iSensor_class c("CContextToolbarWnd", &CFitDlgControl::sensor_class(), 1, 1, 0);
  // A second static, so that the handler is registered once, on the first call, and after c has
  // been built.
  static const bool registered = [] {
    c.register_sensor(rebuild_sensor, 0x8,
                      &sensor_member_handler<CContextToolbarWnd, &CContextToolbarWnd::on_rebuild_sensor>);
    return true;
  }();
  (void)registered;
  return c;
}

// A derived class passes its own sensor class; null selects the one of this class.
CContextToolbarWnd::CContextToolbarWnd(const iSensor_class* sensor_class)
    : CFitDlgControl(sensor_class ? sensor_class : &CContextToolbarWnd::sensor_class()),
      m_crFace(::GetSysColor(COLOR_BTNFACE)) {}

// The order matters: the activator lets go of the toolbar first, so no activation reaches it half
// destroyed, and the buttons go before their parent window. The window is destroyed here while the
// members its messages use still exist.
CContextToolbarWnd::~CContextToolbarWnd() {
  if (m_bRegistered) kernel::focus_activator.remove_entry(this);
  ClearGroups();
  m_map.clear();
  m_operations.clear();
  if (m_hWnd) DestroyWindow();
}

void CContextToolbarWnd::SetItemShower(Item_shower shower) noexcept { g_item_shower = shower; }
// Toolbars already on screen take up new hooks at their next rebuild, since nothing is rebuilt
// here.
void CContextToolbarWnd::SetCompactSet(const Compact_set& hooks) noexcept { g_compact = hooks; }

void CContextToolbarWnd::read_face_colour() {
  m_crFace = ::GetSysColor((m_nStyleFlags & sunken_frame) ? COLOR_BTNSHADOW : COLOR_BTNFACE);
}

// The style flags must be set before this call, because the frame width and face colour are chosen
// from them here. If both frame flags are set, the sunken one wins.
BOOL CContextToolbarWnd::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  register_context_toolbar_class();
  m_crFace = ::GetSysColor(COLOR_BTNFACE);
  if (m_nStyleFlags & sunken_frame) {
    m_nFrameX = m_nFrameY = 4;
    m_crFace = ::GetSysColor(COLOR_BTNSHADOW);
  } else if (m_nStyleFlags & etched_frame) {
    m_nFrameX = m_nFrameY = 3;
  }
  // WS_CLIPCHILDREN keeps paint, which fills the whole client area, from drawing over the buttons.
  // The SWP_FRAMECHANGED call after it brings a new WM_NCCALCSIZE, where the frame width is taken
  // off.
  if (!CWnd::CreateEx(0, context_toolbar_class, "", style | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
  // the frame is taken from the client area once the window answers for itself
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

// Looked up anew on each call and not kept. Null, for want of a document or a store, means an
// empty toolbar to RebuildGroups and no action to RunOperation.
kernel::UOKernel* CContextToolbarWnd::operations() const {
  iStore_document* document = GetDocument();
  kernel::qStore* store = document ? document->document_store() : nullptr;
  return store ? kernel::user_operations_of(*store) : nullptr;
}

void CContextToolbarWnd::OnStateEvaluated() {
  // the cursor item's changes reach the toolbar through the focus activation
  if (!m_bRegistered) m_bRegistered = kernel::focus_activator.add_entry(this, kernel::uiFocus_activator::entry_activates);
  RebuildGroups(false, true);
}

void CContextToolbarWnd::activate(int, int) { OnCursorItemChanged(); }

void CContextToolbarWnd::on_rebuild_sensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  RebuildGroups(false, true);
}

void CContextToolbarWnd::OnCursorItemIdle() {
  // The pending flag is cleared at the end of a rebuild, so repeated calls with nothing new to
  // show cost nothing.
  if (m_bRebuildPending && m_bActive) RebuildGroups(false, true);
}

// Hides the buttons in either case, but destroys them just when no operation is running. Otherwise
// the lists stay whole and the pending flag asks for the rebuild later.
void CContextToolbarWnd::ClearGroups() {
  for (const auto& b : m_buttons)
    if (b->m_hWnd) b->ShowWindow(SW_HIDE);
  // the button a click runs in stays until the click has returned
  if (m_nRunning > 0) {
    m_bRebuildPending = true;
    return;
  }
  // The slots hold plain pointers into m_buttons, so they are emptied before the buttons are
  // deleted.
  m_slots.clear();
  m_buttons.clear();
  m_separators.clear();
}

bool CContextToolbarWnd::HasVisibleChild() const {
  if (!m_hWnd) return false;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) return true;
  return false;
}

// force overrides an inactive toolbar but not the lock. A call that is put off changes nothing
// except the pending flag, so the old buttons stay in use until the catch-up.
void CContextToolbarWnd::RebuildGroups(bool force, bool notify_parent) {
  // A click still running holds the lock: the button it runs in stays.
  if (m_nRebuildLock > 0 || (!m_bActive && !force)) {
    // a locked toolbar catches up once the lock is let go
    if (m_nRebuildLock > 0 && !m_bRebuildPending && m_hWnd) ::PostMessageA(m_hWnd, deferred_rebuild, 0, 0);
    m_bRebuildPending = true;
    return;
  }
  ClearGroups();
  m_operations.clear();
  m_map.clear();
  if (kernel::UOKernel* kernel = operations()) {
    kernel::Operation_list list;
    // Fills the list and, for the same operations, m_map, where add_button and RunOperation look
    // up the items by operation id.
    kernel->collect_context_operations(kernel->cursor_context(), list, m_map);
    // copies: the kernel's tables are built again when the store changes
    for (const kernel::User_operation_info* e : list) m_operations.push_back(*e);
  }
  // The kernel gathers only the entries shown for the item, so every
  // operation left is available and no section is hidden, but for the
  // collapsed ones while the extra section is hidden.
  iStore_document* document = GetDocument();
  const bool extra = g_compact.extra_shown && document && g_compact.extra_shown(document);
  // Counts the collapsed operations whether or not they are shown, so the ">>" button stays and
  // can hide them again. With 2 of 5 collapsed it is 2 in both states, while left_out marks 2
  // entries or none.
  m_nLeftOut = 0;
  std::vector<bool> left_out(m_operations.size(), false);
  if (g_compact.collapsed && document)
    for (std::size_t i = 0; i < m_operations.size(); ++i) {
      const kernel::User_operation_info& e = m_operations[i];
      // Headers aren't operations, so they are neither collapsed nor counted; fill_group still
      // gets them.
      if (e.kind == kernel::uo_kind::group_header || e.kind == kernel::uo_kind::submenu_header) continue;
      if (!g_compact.collapsed(document, e.id)) continue;
      if (!extra) left_out[i] = true;
      ++m_nLeftOut;
    }
  const std::vector<int> slots = context_toolbar::fill_group(
      m_operations, [&left_out](std::size_t i) { return !left_out[i]; },
      [](std::size_t) { return kernel::uo_state::shown; });
  for (int slot : slots) {
    if (slot == context_toolbar::separator) {
      // A null slot stands for a separator, which LayoutButtons passes on as such.
      m_slots.push_back(nullptr);
      continue;
    }
    add_button(static_cast<std::size_t>(slot));
  }
  LayoutButtons();
  // Posted and not sent, so the parent reacts after this rebuild has finished.
  if (notify_parent && m_hWnd)
    if (HWND parent = ::GetParent(m_hWnd)) ::PostMessageA(parent, parent_notice, 0, 0);
  m_bRebuildPending = false;
}

// Adds nothing when the operation has no items, when its item is deleted or not in the store, or
// when the window can't be created; in the last case the unique_ptr deletes the half-made button.
void CContextToolbarWnd::add_button(std::size_t index) {
  const kernel::User_operation_info& entry = m_operations[index];
  const kernel::Multicontext_evaluator* items = m_map.look_up(entry.id);
  iStore_document* document = GetDocument();
  kernel::qStore* store = document ? document->document_store() : nullptr;
  kernel::qItem* item = items && store ? store->find_item(items->first) : nullptr;
  if (!item || item->is_deleted()) return;
  // The button takes its own copy of the items, so it doesn't depend on m_map, which the next
  // rebuild clears.
  auto button = std::make_unique<CToolbarButton>(*this, *items, entry.id,
                                                 CEntityDocItem::CreateItemCommunicator(*store, *item));
  button->SetDocument(document);
  button->SetOwnerDocument(document);
  if (!button->Create(entry.caption.c_str(), WS_CHILD | WS_TABSTOP,
                      RECT{0, 0, context_toolbar::button_size, context_toolbar::button_size}, this, 1))
    return;
  // the window's text names the operation (the tip shows it; the face shows the icon only)
  ::SetWindowTextA(button->m_hWnd, entry.caption.c_str());
  button->SetFlat(true);
  button->SetExpression(entry.state_expression);
  // With no icon expression the key is passed as text, so key 17 becomes the expression "17" and
  // both cases take one path.
  button->SetIconExpression(!entry.icon_expression.empty() ? entry.icon_expression : std::to_string(entry.icon_key));
  Button_style style;
  style.alignment = 3;
  style.flags = 4;
  button->ApplyButtonStyle(style, "", "");
  button->link(button->communicator(), 0, 0);
  button->UpdateState(false);
  // The plain pointer is taken before the move, which would leave button null; the object itself
  // keeps its address.
  m_slots.push_back(button.get());
  m_buttons.push_back(std::move(button));
}

// slots runs parallel to m_slots, index by index, separators included, so the result for i belongs
// to button i. The states are evaluated on each call, which means on each resize as well.
void CContextToolbarWnd::LayoutButtons() {
  std::vector<context_toolbar::Layout_slot> slots;
  slots.reserve(m_slots.size());
  for (CToolbarButton* b : m_slots)
    slots.push_back(b ? context_toolbar::Layout_slot{false, b->EvaluateState()} : context_toolbar::Layout_slot{true, 0});
  RECT client{0, 0, 0, 0};
  if (m_hWnd) GetClientRect(&client);
  const context_toolbar::Layout layout = context_toolbar::layout_group(slots, client.right);
  for (std::size_t i = 0; i < m_slots.size(); ++i) {
    CToolbarButton* b = m_slots[i];
    if (!b || !b->m_hWnd) continue;
    if (layout.placed[i])
      ::SetWindowPos(b->m_hWnd, nullptr, layout.at[i].x, layout.at[i].y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    else
      b->ShowWindow(SW_HIDE);
  }
  m_separators = layout.separators;
  // The rightmost edge of the placed buttons, 0 when there are none; the ">>" button goes after
  // it.
  int right = 0;
  for (std::size_t i = 0; i < m_slots.size(); ++i)
    if (m_slots[i] && layout.placed[i]) right = std::max(right, layout.at[i].x + context_toolbar::button_size);
  place_more_button(right);
  // No erase is asked for, as paint covers the whole client area.
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The ">>" button: after the last button while collapsed operations were met
// (left out, or shown in the extra section), hidden otherwise.
void CContextToolbarWnd::place_more_button(int after_right) {
  if (!m_hWnd) return;
  if (m_nLeftOut == 0) {
    if (m_hMore) ::ShowWindow(m_hMore, SW_HIDE);
    return;
  }
  // Made when first needed, then hidden and shown again rather than created anew.
  if (!m_hMore)
    m_hMore = ::CreateWindowExA(0, "BUTTON", ">>", WS_CHILD | BS_PUSHBUTTON | BS_FLAT, 0, 0,
                                context_toolbar::button_size, context_toolbar::button_size, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(more_button_id)),
                                AfxGetInstanceHandle(), nullptr);
  if (!m_hMore) return;
  ::SendMessageA(m_hMore, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  // With no button placed it stands at the left edge, without a gap before it.
  const int x = after_right > 0 ? after_right + context_toolbar::button_gap : 0;
  ::SetWindowPos(m_hMore, nullptr, x, 0, context_toolbar::button_size, context_toolbar::button_size,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CContextToolbarWnd::ToggleExtraSection() {
  iStore_document* document = GetDocument();
  if (!document || !g_compact.show_extra) return;
  // Without the extra_shown hook the section counts as hidden, so a click asks for it to be shown.
  const bool shown = g_compact.extra_shown && g_compact.extra_shown(document);
  g_compact.show_extra(document, !shown);
  // Forced, so the change shows even while the toolbar is inactive.
  RebuildGroups(true, true);
}

void CContextToolbarWnd::RunOperation(std::int32_t operation) {
  // Cleared first, so the text left afterwards belongs to this run; when several entries fail, the
  // last error stays.
  m_strRunError.clear();
  kernel::UOKernel* kernel = operations();
  if (!kernel || operation == 0) return;
  // A rebuild asked for while the operation runs would delete the button
  // being clicked: it is put off until the click has returned.
  LockRebuilds();
  // Works beside the lock: the lock puts RebuildGroups off, while this count keeps ClearGroups
  // from deleting the buttons when it is called some other way.
  ++m_nRunning;
  const std::vector<kernel::User_operation_info> entries = m_operations;  // the list may be rebuilt after
  kernel::qItem* navigated = nullptr;
  for (const kernel::User_operation_info& entry : entries) {
    // The search goes on after a match, so entries that share the id are run one after the other.
    if (entry.id != operation) continue;
    const kernel::Multicontext_evaluator* found = m_map.look_up(entry.id);
    if (!found) continue;
    // A copy, because the operation may change m_map while the items are in use.
    const kernel::Multicontext_evaluator items = *found;
    if (entry.kind == kernel::uo_kind::navigation) {
      std::string error;
      if (kernel::qItem* item = kernel->NavigationResult(entry, items, error))
        navigated = item;
      else
        m_strRunError = error;
      continue;
    }
    const kernel::Operation_run run = kernel->ExecuteOperation(entry, items, kernel::current_calling_thread());
    if (!run.ok) m_strRunError = run.error;
  }
  --m_nRunning;
  UnlockRebuilds();
  // Posted, because a direct rebuild would delete the button whose OnClick is still on the stack.
  if (m_bRebuildPending && m_hWnd) ::PostMessageA(m_hWnd, deferred_rebuild, 0, 0);
  if (!m_strRunError.empty() && m_hWnd)
    ::MessageBoxA(m_hWnd, m_strRunError.c_str(), "Kavra 10.1", MB_OK | MB_ICONWARNING);
  // showing another item may take this toolbar's page away: it is the last step
  if (navigated) show_navigated(*navigated);
}

void CContextToolbarWnd::show_navigated(kernel::qItem& item) {
  const kernel::Item_id id = item.GetId();
  iStore_document* document = GetDocument();
  kernel::qStore* store = document ? document->document_store() : nullptr;
  // Looked up again by id in the document's own store; an item not found there is not shown. A
  // target also proves that the document isn't null.
  kernel::qItem* target = store ? store->find_item(id) : nullptr;
  if (!target) return;
  if (g_item_shower)
    g_item_shower(document, *target);
  else
    document->ShowItem(*target);
}

void CContextToolbarWnd::paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  GetClientRect(&client);
  // The background is filled here and not in WM_ERASEBKGND, so there is one fill per paint and
  // less flicker.
  HBRUSH face = ::CreateSolidBrush(m_crFace);
  ::FillRect(dc, &client, face);
  ::DeleteObject(face);
  for (const context_toolbar::Rect& r : m_separators) {
    // Shadow on the left and top and highlight on the right and bottom make the separator look
    // sunken. The old pen is selected back first, since a pen must not be deleted while it is in
    // the device context.
    HPEN shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    HPEN light = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ old = ::SelectObject(dc, shadow);
    ::MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    ::LineTo(dc, r.left, r.top);
    ::LineTo(dc, r.right - 1, r.top);
    ::SelectObject(dc, light);
    ::LineTo(dc, r.right - 1, r.bottom - 1);
    ::LineTo(dc, r.left, r.bottom - 1);
    ::SelectObject(dc, old);
    ::DeleteObject(shadow);
    ::DeleteObject(light);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CContextToolbarWnd::paint_frame() {
  if (m_nFrameX == 0 && m_nFrameY == 0) return;
  HDC dc = ::GetWindowDC(m_hWnd);
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  // A window DC counts from the window's own corner, so the rectangle starts at 0. With 200 by 30
  // and a frame of 4, the clip leaves out 4, 4 to 196, 26, and the fills below touch just the
  // border.
  RECT all{0, 0, window.right - window.left, window.bottom - window.top};
  ::ExcludeClipRect(dc, m_nFrameX, m_nFrameY, all.right - m_nFrameX, all.bottom - m_nFrameY);
  const auto fill = [&](COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
  };
  const auto outline = [&](COLORREF top_left, COLORREF bottom_right) {
    HPEN a = ::CreatePen(PS_SOLID, 1, top_left);
    HPEN b = ::CreatePen(PS_SOLID, 1, bottom_right);
    HGDIOBJ old = ::SelectObject(dc, a);
    ::MoveToEx(dc, 0, all.bottom - 1, nullptr);
    ::LineTo(dc, 0, 0);
    ::LineTo(dc, all.right - 1, 0);
    ::SelectObject(dc, b);
    ::LineTo(dc, all.right - 1, all.bottom - 1);
    ::LineTo(dc, 0, all.bottom - 1);
    ::SelectObject(dc, old);
    ::DeleteObject(a);
    ::DeleteObject(b);
  };
  // Tested first, so flat mode replaces the sunken or etched look while the frame keeps its width.
  if (GetUIMode() & ui_mode::flat) {
    fill(m_crFace);
    outline(::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
  } else if (m_nStyleFlags & sunken_frame) {
    fill(m_crFace);
    outline(RGB(0, 0, 0), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  } else if (m_nStyleFlags & etched_frame) {
    fill(::GetSysColor(COLOR_BTNFACE));
    ::DrawEdge(dc, &all, EDGE_ETCHED, BF_RECT);
  }
  ::ReleaseDC(m_hWnd, dc);
}

LRESULT CContextToolbarWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      // Claims the erasing is done, because paint fills the area.
      return TRUE;
    case WM_SIZE: {
      // The base class handles the new size first, then the buttons are placed in it.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      LayoutButtons();
      return result;
    }
    case WM_NCCALCSIZE:
      // On entry rgrc[0] is the proposed window rectangle; shrinking it leaves the border band
      // that paint_frame draws.
      if (wParam) {
        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        ::InflateRect(&params->rgrc[0], -m_nFrameX, -m_nFrameY);
      }
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_NCPAINT:
      paint_frame();
      return 0;
    case WM_SYSCOLORCHANGE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (GetUIMode() & ui_mode::flat) read_face_colour();
      return result;
    }
    case WM_COMMAND:
      // The id alone could belong to another child, so the handle is compared too. A menu command
      // carries lParam 0, which would equal a null m_hMore, hence the last test.
      if (LOWORD(wParam) == more_button_id && HIWORD(wParam) == BN_CLICKED &&
          reinterpret_cast<HWND>(lParam) == m_hMore && m_hMore) {
        ToggleExtraSection();
        return 0;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_NCDESTROY:
      // Clearing the handle lets place_more_button make a new button if the window is created
      // again.
      m_hMore = nullptr;  // went with the toolbar
      return CWnd::WindowProc(message, wParam, lParam);
    case deferred_rebuild:
      // a click still running posts it again when it ends
      if (m_nRunning == 0 && m_nRebuildLock == 0) OnCursorItemIdle();
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
