#include "dialogs/win/button_drop_down.h"

#include "controls/pickers/win/basic_button.h"
#include "controls/pickers/button_parts.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"

namespace {

Drop_down_stack g_open;
HHOOK g_mouse_hook = nullptr;

LRESULT CALLBACK mouse_hook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    switch (wParam) {
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
        if (CButtonCmbDlg* top = CButtonCmbDlg::Top())
          ::PostMessageA(top->m_hWnd, CButtonCmbDlg::hook_message, wParam, MAKELPARAM(info->pt.x, info->pt.y));
        break;
      default:
        break;
    }
  }
  return ::CallNextHookEx(g_mouse_hook, code, wParam, lParam);
}

void follow_top() {
  if (g_open.top() && !g_mouse_hook)
    g_mouse_hook = ::SetWindowsHookExA(WH_MOUSE, &mouse_hook, nullptr, ::GetCurrentThreadId());
  else if (!g_open.top() && g_mouse_hook) {
    ::UnhookWindowsHookEx(g_mouse_hook);
    g_mouse_hook = nullptr;
  }
}

bool register_class() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    if (::GetClassInfoA(AfxGetInstanceHandle(), CButtonCmbDlg::window_class, &wc)) return true;
    wc.style = CS_DROPSHADOW;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = CButtonCmbDlg::window_class;
    return AfxRegisterClass(wc) != FALSE;
  }();
  return registered;
}

}  // namespace

CButtonCmbDlg::CButtonCmbDlg(CBasicButton& owner) : m_hButton(owner.m_hWnd), m_pButton(&owner) {}

CButtonCmbDlg::~CButtonCmbDlg() {
  unlink();
  if (the_close_queue) the_close_queue->Remove(this);
  m_builder.DestroyControls();
  if (m_hWnd) DestroyWindow();
}

CButtonCmbDlg* CButtonCmbDlg::Top() noexcept { return const_cast<CButtonCmbDlg*>(static_cast<const CButtonCmbDlg*>(g_open.top())); }

std::size_t CButtonCmbDlg::OpenCount() noexcept { return g_open.size(); }

bool CButtonCmbDlg::Open(const kernel::CDialogDef& definition) {
  register_class();
  RECT button{};
  ::GetWindowRect(m_hButton, &button);
  const int width = std::max<int>(40, definition.width), height = std::max<int>(20, definition.height);
  if (!CWnd::CreateEx(WS_EX_TOOLWINDOW, window_class, "", WS_POPUP | WS_DLGFRAME | WS_CLIPCHILDREN,
                      RECT{0, 0, width, height}, CWnd::FromHandle(::GetAncestor(m_hButton, GA_ROOT)), 0))
    return false;
  m_builder.SetParentWindow(this);
  m_builder.SetDocument(m_pButton->GetOwnerDocument());
  m_builder.SetOwnerServer(m_pButton->GetDropDownServer());
  m_builder.CreateControls(definition);
  m_builder.InitializeControls();
  // just below the button, inside the main window
  RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) {
    ::GetClientRect(main->m_hWnd, &area);
    ::MapWindowPoints(main->m_hWnd, nullptr, reinterpret_cast<POINT*>(&area), 2);
  }
  RECT frame{};
  ::GetWindowRect(m_hWnd, &frame);
  const Drop_down_place at = drop_down_place({button.left, button.top, button.right, button.bottom},
                                             frame.right - frame.left, frame.bottom - frame.top,
                                             {area.left, area.top, area.right, area.bottom});
  g_open.push(this);
  m_bLinked = true;
  follow_top();
  ::SetWindowPos(m_hWnd, HWND_TOP, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
  ::SetFocus(m_hWnd);
  return true;
}

bool CButtonCmbDlg::OpenForButton(CBasicButton& button, const std::string& dialog_name) {
  iStore_document* document = button.GetOwnerDocument();
  kernel::qStore* store = document ? document->document_store() : nullptr;
  const kernel::CDialogDef* definition = store ? store->ui_storage().GetDialogDef(dialog_name) : nullptr;
  if (!definition) return false;
  auto dialog = std::make_unique<CButtonCmbDlg>(button);
  if (!dialog->Open(*definition)) return false;
  dialog.release();  // it deletes itself when its window goes
  return true;
}

bool CButtonCmbDlg::CloseWindow(HWND window, bool accept) {
  auto* dialog = dynamic_cast<CButtonCmbDlg*>(CWnd::FromHandlePermanent(window));
  if (!dialog) return false;
  Close(*dialog, accept);
  return true;
}

void CButtonCmbDlg::unlink() {
  if (!m_bLinked) return;
  m_bLinked = false;
  g_open.unlink(this);
  follow_top();
}

void CButtonCmbDlg::NotifyOwner() {
  if (m_hButton && ::IsWindow(m_hButton) && CWnd::FromHandlePermanent(m_hButton) == m_pButton)
    m_pButton->ClearLatchedParts();
}

bool CButtonCmbDlg::owns(HWND window) const {
  for (HWND w = window; w; w = ::GetWindow(w, GW_OWNER) ? ::GetWindow(w, GW_OWNER) : ::GetParent(w))
    if (w == m_hWnd) return true;
  return false;
}

void CButtonCmbDlg::Close(CButtonCmbDlg& dialog, bool accept) {
  if (dialog.m_bQueued) return;
  dialog.m_pFocusState->Dismiss();
  if (the_close_queue && !the_close_queue->Add(&dialog, accept)) return;
  dialog.m_bQueued = true;
  dialog.NotifyOwner();
  if (dialog.m_hWnd) dialog.ShowWindow(SW_HIDE);
  dialog.unlink();
  if (!the_close_queue) dialog.EndDropDown(accept);  // nothing waits: it ends now
}

void CButtonCmbDlg::EndDropDown(bool accept) {
  m_nResult = accept ? IDOK : IDCANCEL;
  unlink();
  NotifyOwner();
  if (m_hWnd) DestroyWindow();  // PostNcDestroy deletes it
}

void CButtonCmbDlg::PostNcDestroy() {
  if (the_close_queue) the_close_queue->Remove(this);
  unlink();
  delete this;  // the focus it kept goes back now that its window is gone
}

bool CButtonCmbDlg::window_exists() const { return m_hWnd && ::IsWindow(m_hWnd); }

bool CButtonCmbDlg::eval_stack_empty() const {
  iStore_document* document = m_pButton && ::IsWindow(m_hButton) ? m_pButton->GetOwnerDocument() : nullptr;
  Viz_interpreter* basic = document ? document->basic_interpreter() : nullptr;
  return !basic || basic->IsEvalStackEmpty();
}

bool CButtonCmbDlg::OutsidePress(UINT mouse_message, POINT screen) {
  if (Top() != this) return false;
  if (owns(::WindowFromPoint(screen))) return false;
  HWND capture = ::GetCapture();
  if (capture && owns(capture)) return false;
  if (m_hButton && ::WindowFromPoint(screen) == m_hButton && CWnd::FromHandlePermanent(m_hButton) == m_pButton)
    m_pButton->MarkPartsUnderCursor(screen);
  Close(*this, false);
  return true;
}

LRESULT CButtonCmbDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case hook_message:
    case hook_message + 1:
      return OutsidePress(static_cast<UINT>(wParam),
                           {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))})
                 ? 1
                 : 0;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        EndDropDown(wParam == VK_RETURN);
        return 0;
      }
      break;
    case WM_CLOSE:
      EndDropDown(false);
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
