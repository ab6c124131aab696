/*
 * Supplies the window half of the data-bound controls. Window operations are reached through a
 * table of function pointers, which install_control_window_ops fills with the helpers here; they
 * find the control's CWnd by run-time cast. Activation, deactivation and timer groups of a page
 * ask the installed lookup for its controls and hand the list to the overloads that work on
 * controls. The remaining code creates a control's own window and, when destroying it, saves its
 * place and style.
 */
#include "common/controls/win/fit_dlg_control_win.h"

#include <string>

#include "platform/vqprp/win/vq_app.h"
#include "platform/vqprp/win/vq_dialogs.h"

namespace {

Page_controls_lookup g_page_lookup = nullptr;

bool window_exists(const CFitDlgControl& c) {
  const CWnd* w = AsWnd(c);
  return w && w->m_hWnd && ::IsWindow(w->m_hWnd);
}

void apply_state(CFitDlgControl& c, int state) {
  CWnd* w = AsWnd(c);
  if (!w || !w->m_hWnd) return;
  constexpr UINT show_value = 0x245F;  // no size, move, z-order, redraw, activation; show; no changing; defer erase
  switch (state) {
    case control_state::enabled:
      ::SetWindowPos(w->m_hWnd, nullptr, 0, 0, 0, 0, show_value);
      ::EnableWindow(w->m_hWnd, TRUE);
      break;
    case control_state::disabled:
      ::SetWindowPos(w->m_hWnd, nullptr, 0, 0, 0, 0, show_value);
      ::EnableWindow(w->m_hWnd, FALSE);
      break;
    // Every other state value, not just hidden, ends up hiding the window.
    default:
      ::SetWindowPos(w->m_hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
      break;
  }
}

void release_mouse(CFitDlgControl& c) {
  CWnd* w = AsWnd(c);
  // Only a capture held by this control's own window is released; another window's capture stays.
  if (w && w->m_hWnd && ::GetCapture() == w->m_hWnd) ::ReleaseCapture();
}

bool focus_inside(const CFitDlgControl& c) {
  const CWnd* w = AsWnd(c);
  HWND focus = ::GetFocus();
  return w && w->m_hWnd && focus && (focus == w->m_hWnd || ::IsChild(w->m_hWnd, focus));
}

CVQDialog* dialog_of(const CFitDlgControl& c) {
  const CWnd* w = AsWnd(c);
  // a control drawn by its parent starts the walk at that parent
  if (w && !w->m_hWnd && c.m_pParent) return find_parent_vq_dialog(c.m_pParent);
  return find_parent_vq_dialog(const_cast<CWnd*>(w));
}

// The key is posted, so the page handles Tab after the current message is done; a control whose
// dialog is not a CVQPage gets no Tab.
void post_tab(CFitDlgControl& c) {
  CVQDialog* dialog = dialog_of(c);
  if (auto* page = dialog ? DYNAMIC_DOWNCAST(CVQPage, dialog) : nullptr)
    ::PostMessageA(page->m_hWnd, WM_KEYDOWN, VK_TAB, 0);
}

}  // namespace

HWND control_parent_window(const CFitDlgControl& c) {
  const CWnd* w = AsWnd(c);
  if (w && w->m_hWnd) return ::GetParent(w->m_hWnd);
  return c.m_pParent && c.m_pParent->m_hWnd ? c.m_pParent->m_hWnd : nullptr;
}

namespace {

bool dialog_disabled(const CFitDlgControl& c) {
  CVQDialog* dialog = dialog_of(c);
  return dialog && dialog->IsDisabled();
}

bool parent_arranges(const CFitDlgControl& c) {
  HWND parent_window = control_parent_window(c);
  // FromHandlePermanent yields null for a window that has no lasting CWnd, so such a parent counts
  // as not arranging.
  CWnd* parent = parent_window ? CWnd::FromHandlePermanent(parent_window) : nullptr;
  auto* dialog = parent ? DYNAMIC_DOWNCAST(CVQDialog, parent) : nullptr;
  return dialog && (dialog->GetArrangeMode() & 1);
}

void arrange_parent(CFitDlgControl& c) {
  CWnd* w = AsWnd(c);
  if (!w || !w->m_hWnd) return;
  arrange_page_controls(process_control_order_list(), CWnd::FromHandlePermanent(::GetParent(w->m_hWnd)));
}

void invalidate(CFitDlgControl& c) {
  CWnd* w = AsWnd(c);
  if (w && w->m_hWnd) ::InvalidateRect(w->m_hWnd, nullptr, TRUE);
}

std::string popup_topic_file(const CFitDlgControl& c) {
  CVQDialog* dialog = dialog_of(c);
  return dialog ? dialog->GetPopupTopicTextFile() : std::string();
}

}  // namespace

CWnd* AsWnd(CFitDlgControl& control) { return dynamic_cast<CWnd*>(&control); }
const CWnd* AsWnd(const CFitDlgControl& control) { return dynamic_cast<const CWnd*>(&control); }
CFitDlgControl* as_fit_dlg_control(CWnd* window) { return window ? dynamic_cast<CFitDlgControl*>(window) : nullptr; }

void install_control_window_ops() {
  Control_window_ops ops;
  ops.exists = &window_exists;
  ops.apply_state = &apply_state;
  ops.release_mouse = &release_mouse;
  ops.focus_inside = &focus_inside;
  ops.post_tab_to_page = &post_tab;
  ops.dialog_disabled = &dialog_disabled;
  ops.page_has_sensor_expression = nullptr;  // set by the dialogs library with its pages
  ops.parent_arranges = &parent_arranges;
  ops.arrange_parent = &arrange_parent;
  ops.invalidate = &invalidate;
  ops.popup_topic_file = &popup_topic_file;
  // The table is replaced as a whole, so a sensor expression hook that is already set is carried
  // over; otherwise this installation would wipe it out.
  if (const auto& current = control_window_ops(); current.page_has_sensor_expression)
    ops.page_has_sensor_expression = current.page_has_sensor_expression;
  set_control_window_ops(ops);
}

void set_page_controls_lookup(Page_controls_lookup lookup) noexcept { g_page_lookup = lookup; }

bool get_page_controls(CWnd* page, std::vector<CFitDlgControl*>& controls) {
  // Cleared before the lookup, so the caller gets no leftovers from an earlier page when no lookup
  // is installed or the page is null.
  controls.clear();
  return g_page_lookup && page && g_page_lookup(page, controls);
}

void activate_page_controls(CWnd* page) {
  std::vector<CFitDlgControl*> controls;
  if (get_page_controls(page, controls)) activate_page_controls(controls);
}

void deactivate_page_controls(CWnd* page) {
  std::vector<CFitDlgControl*> controls;
  if (get_page_controls(page, controls)) deactivate_page_controls(controls);
}

void process_page_timer_groups(CWnd* page) {
  std::vector<CFitDlgControl*> controls;
  if (get_page_controls(page, controls)) process_page_timer_groups(controls);
}

bool is_arranged_dialog(CWnd* window) {
  auto* dialog = window ? DYNAMIC_DOWNCAST(CVQDialog, window) : nullptr;
  return dialog && (dialog->GetArrangeMode() & 1);
}

void relayout_arranged_dialog(CWnd* window) {
  if (!is_arranged_dialog(window)) return;
  auto* dialog = static_cast<CVQDialog*>(window);
  dialog->InitControlsManager();
  dialog->SetCtrlsPos(1);
}

void arrange_page_controls(Control_order_list& list, CWnd* page) {
  // The list stays marked busy through the refreshes and the relayout. There is no early return in
  // between, so ClearBusy is reached even when the lookup finds no controls.
  list.SetBusy();
  std::vector<CFitDlgControl*> controls;
  if (get_page_controls(page, controls)) {
    for (CFitDlgControl* c : controls)
      if (c) c->RefreshIfActive();
    relayout_arranged_dialog(page);
  }
  list.ClearBusy();
}

// WM_SETREDRAW acts on one window at a time, so it is sent to the window and then to the
// descendants that EnumChildWindows reports, not just to direct children.
void set_redraw_deep(CWnd* window, BOOL redraw) {
  if (!window || !window->m_hWnd) return;
  ::SendMessageA(window->m_hWnd, WM_SETREDRAW, redraw, 0);
  ::EnumChildWindows(
      window->m_hWnd,
      [](HWND child, LPARAM on) -> BOOL {
        ::SendMessageA(child, WM_SETREDRAW, static_cast<WPARAM>(on), 0);
        return TRUE;
      },
      redraw);
}

bool FillFromDialog(Control_order_list& list, CFitDlgControl& control) {
  // Both lists are emptied first, so a false result leaves no entries of an earlier dialog.
  list.m_windows.clear();
  list.m_controls.clear();
  CWnd* self = AsWnd(control);
  CVQDialog* dialog = find_parent_vq_dialog(self);
  if (!dialog || !dialog->m_hWnd) return false;
  HWND child = ::GetWindow(dialog->m_hWnd, GW_CHILD);
  if (!child) return false;
  for (; child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    CWnd* w = CWnd::FromHandlePermanent(child);
    CFitDlgControl* c = as_fit_dlg_control(w);
    if (!c) {
      AfxMessageBox((AfxGetWindowText(child) + " is not CFitDlgControl *!!").c_str(), MB_OK);
      continue;
    }
    // The two lists grow together, so here entry k of one belongs to entry k of the other; a
    // skipped child enters neither.
    list.m_windows.push_back(w);
    list.m_controls.push_back(c);
  }
  list.SortByLinkDepth();
  return true;
}

void* CFitDlgControl::CreateControlWindow(const tagRECT& given, std::uint32_t style, const std::string& given_text,
                                          int id, CWnd* parent) {
  // Working copies: PreCreateWindow may change the rectangle, style and text, and the window is
  // made from the changed values.
  RECT rect = given;
  std::string text = given_text;
  PreCreateWindow(&rect, &style, &text, id);
  CWnd* w = AsWnd(*this);
  if (!w || !GetWindowClassName()) return nullptr;
  HWND h = ::CreateWindowExA(0, GetWindowClassName(), text.c_str(), style | WS_CHILD, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, AfxGetSafeHwnd(parent),
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), AfxGetInstanceHandle(), nullptr);
  if (!h) return nullptr;
  // The window is attached before PostCreateWindow runs, so that hook can already use the CWnd.
  w->SubclassWindow(h);
  PostCreateWindow(rect, style, text, id);
  if (parent && parent->m_hWnd) {
    const LRESULT font = ::SendMessageA(parent->m_hWnd, WM_GETFONT, 0, 0);
    ::SendMessageA(h, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
  }
  m_pParent = parent;
  return h;
}

void* CFitDlgControl::DestroyControlWindow() {
  CWnd* w = AsWnd(*this);
  if (!w || !w->m_hWnd) return nullptr;
  RECT rc;
  ::GetWindowRect(w->m_hWnd, &rc);
  POINT origin{0, 0};
  if (HWND parent = ::GetParent(w->m_hWnd)) ::ClientToScreen(parent, &origin);
  // GetWindowRect answers in screen coordinates; less the parent's client origin they become
  // parent coordinates. With the origin at (100, 50), a left edge of 130 and a top of 70 are kept
  // as 30 and 20.
  m_rcWindow[0] = rc.left - origin.x;
  m_rcWindow[1] = rc.top - origin.y;
  m_rcWindow[2] = rc.right - origin.x;
  m_rcWindow[3] = rc.bottom - origin.y;
  m_nWindowStyle = static_cast<std::uint32_t>(::GetWindowLongPtrA(w->m_hWnd, GWL_STYLE));
  PreDestroyWindow();
  // Unsubclassing first detaches the CWnd, so the destruction messages go to the window's earlier
  // procedure and not to this object.
  HWND h = w->UnsubclassWindow();
  ::DestroyWindow(h);
  PostDestroyWindow();
  // The window behind this handle is already gone; the value only serves for comparison, such as
  // with null.
  return h;
}

void CFitDlgControl::StoreFocusState(CWnd*) {
  if (CWnd* w = AsWnd(*this)) StoreMainViewFocusState(w->m_hWnd);
}

void CFitDlgControl::LogoutDataEntry() {
  Fit_long_data entry;
  if (!GetLongData(180000, entry) || !entry.server) return;
  if (CVQApp* app = CVQApp::GetVQApp()) app->GetUIServer()->LogoutDataEntry(entry.server, false);
}
