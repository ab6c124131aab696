/*
 * Runs dialogs whose look and behaviour come from a stored definition, modal through
 * CreateFromDefinitionEx or modeless through CreateFromDefinition. Both record the name, caption
 * and item, create a window from an in-memory template and leave the main work to OnInitDialog,
 * which sizes the window, runs the presentation code, picks up the page hooks it sets and has the
 * controls built. An error in that code waits in m_strInitError and is thrown once the window is
 * gone. The closing paths share m_bEnding and m_bModalRun, so a modal dialog ends its loop while a
 * modeless one destroys its window and then deletes itself. Two lists of open dialogs let the free
 * functions at the end find the one to close.
 */
#include "platform/vqprp/win/user_dialog.h"

#include "platform/vqprp/dpi_scale.h"

#include <algorithm>
#include <array>

#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/store_server.h"

IMPLEMENT_DYNAMIC(CUserDialog, CVQDialog)
IMPLEMENT_DYNAMIC(CDevUserDialog, CUserDialog)

namespace {

std::vector<CUserDialog*>& modeless_list() {
  // Built on first use and handed out by reference, so callers change the one list whatever the
  // order of static initialization.
  static std::vector<CUserDialog*> list;
  return list;
}

// Innermost last.
std::vector<CUserDialog*>& modal_stack() {
  static std::vector<CUserDialog*> stack;
  return stack;
}

// The target is both what the builder's button runs and what OnCommand runs for a plain button,
// found there by its id.
struct Standard_button {
  const char* target;
  const char* caption;
  long id;
};
constexpr Standard_button close_value{"system.CloseModalDialog(IDCLOSE)", "Close", IDCLOSE};
constexpr Standard_button ok_value{"system.CloseModalDialog(IDOK)", "OK", IDOK};
constexpr Standard_button cancel_value{"system.CloseModalDialog(IDCANCEL)", "Cancel", IDCANCEL};

// The names the standard buttons' statements use.
void define_result_names(Viz_interpreter& vm) {
  vm.SetValue("IDOK", basic_value::from_int(IDOK));
  vm.SetValue("IDCANCEL", basic_value::from_int(IDCANCEL));
  vm.SetValue("IDCLOSE", basic_value::from_int(IDCLOSE));
}

User_dialog_frame_services& frame_services() {
  static User_dialog_frame_services services;
  return services;
}


}  // namespace

void set_user_dialog_frame_services(const User_dialog_frame_services& services) { frame_services() = services; }
const User_dialog_frame_services& user_dialog_frame_services() { return frame_services(); }

Main_frame_nesting_scope::Main_frame_nesting_scope() {
  // The table is read again on leaving, so the services must stay the same while a scope lives, or
  // the nesting counter ends unbalanced.
  if (frame_services().enter_nesting) frame_services().enter_nesting();
}

Main_frame_nesting_scope::~Main_frame_nesting_scope() {
  if (frame_services().leave_nesting) frame_services().leave_nesting();
}

int screen_pixels_per_inch(bool vertical) {
  // Index 0 is horizontal and 1 vertical. The 96 stands when no device context can be had, and a
  // reported 0 is raised to 1, so a resolution is never 0.
  static const std::array<int, 2> dpi = [] {
    std::array<int, 2> d{96, 96};
    if (HDC dc = ::CreateCompatibleDC(nullptr)) {
      d[0] = std::max(1, ::GetDeviceCaps(dc, LOGPIXELSX));
      d[1] = std::max(1, ::GetDeviceCaps(dc, LOGPIXELSY));
      ::DeleteDC(dc);
    }
    return d;
  }();
  return dpi[vertical ? 1 : 0];
}

int scale_from_96dpi(int value, bool vertical) { return scale_96dpi(value, screen_pixels_per_inch(vertical)); }

CUserDialog::CUserDialog(std::unique_ptr<iUser_dialog_controls> controls)
    : CVQDialog(template_id, nullptr), m_controls(std::move(controls)), m_server(1, -1, 0, 0, 0) {}

CUserDialog::~CUserDialog() {
  // A dialog that was never listed skips the search. The modal stack is searched in any case,
  // since an exception out of DoModal passes over the erase that follows it.
  if (m_bInModelessList) std::erase(modeless_list(), this);
  std::erase(modal_stack(), this);
  // The controls were built on m_server, so they go before it is unlinked from the item. Objects
  // given to KeepAlive are members and outlast both steps.
  if (m_controls) m_controls->Destroy();
  m_server.link(nullptr, 0, 0);
}

const std::vector<CUserDialog*>& CUserDialog::modeless_dialogs() { return modeless_list(); }

void CUserDialog::SetAlignment(int bits) noexcept {
  // Centring is switched off because CenterWindow in OnInitDialog would otherwise undo the
  // placing. The bits combine: 9 is the top right corner, and 0 centres the dialog over its
  // parent.
  m_bAlignToParent = true;
  m_nAlignment = bits;
  m_bCentre = false;
}

const kernel::CDialogDef* CUserDialog::definition() const {
  // Looked up by name on each call and owned by the store. Without a document the answer is null,
  // so SetDocument has to come before either way of creating the dialog.
  kernel::qStore* store = m_pDocument ? m_pDocument->document_store() : nullptr;
  return store ? store->ui_storage().GetDialogDef(m_strTemplateName) : nullptr;
}

long CUserDialog::GetDialogDefId() const {
  const kernel::CDialogDef* d = definition();
  return d ? d->id : 0;
}

void CUserDialog::ReportError(const std::string& text) const { AfxMessageBox(text.c_str(), MB_ICONERROR); }

bool CUserDialog::PrepareDefinition(const std::string& name, const std::string& caption, CFitServer* item) {
  if (!item && !m_bItemOptional) {
    ReportError("No item for dialog");
    return false;
  }
  if (name.empty()) {
    ReportError("No dialog template speciefied !");
    return false;
  }
  m_strTemplateName = name;
  m_strCaption = caption;
  // Only the pointer is kept, so the item must live as long as the dialog; KeepAlive can hold what
  // owns it.
  m_pItem = item;
  return true;
}

int CUserDialog::CreateFromDefinitionEx(const std::string& name, const std::string& caption, CFitServer* item,
                                        bool resizable, bool maximized, int buttons) {
  // A dialog that could not be prepared answers the result it already held, which is 0 if it has
  // never run.
  if (!PrepareDefinition(name, caption, item)) return m_nModalResult;
  const Main_frame_nesting_scope nesting;
  m_bModalRun = true;
  m_bResizable = resizable;
  m_bMaximized = maximized;
  m_nButtons = buttons;
  if (!definition()) {
    ReportError("User dialog template not found !");
    m_bModalRun = false;
    return m_nModalResult;
  }
  // The 200 by 100 is a starting size that PlaceFromDefinition replaces when the definition has
  // one. The template is a member because InitModalIndirect keeps only a pointer to it, which
  // DoModal reads later.
  m_template = std::make_unique<Dialog_template>(m_strCaption, 200, 100,
                                                 DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT);
  InitModalIndirect(m_template->get(), CWnd::FromHandle(::GetActiveWindow()));
  // On the stack before the loop starts, so that close_user_dialog already finds this dialog while
  // its own start-up code runs.
  modal_stack().push_back(this);
  m_strInitError.clear();
  // Cleared so that an object run before can be ended again.
  m_bEnding = false;
  const INT_PTR result = DoModal();
  std::erase(modal_stack(), this);
  m_bModalRun = false;
  m_nModalResult = static_cast<int>(result);
  // Thrown here and not in OnInitDialog, where it would have to pass through the window procedure.
  // By now the dialog is off the stack and its result is -1.
  if (!m_strInitError.empty()) throw basic_exeption(252, m_strInitError);
  return m_nModalResult;
}

bool CUserDialog::CreateFromDefinition(const std::string& name, const std::string& caption, CFitServer* item,
                                       CWnd* parent) {
  if (!PrepareDefinition(name, caption, item)) return false;
  m_bModalRun = false;
  if (!definition()) {
    ReportError("User dialog template not found !");
    return false;
  }
  if (!parent) parent = AfxGetMainWnd();
  m_template = std::make_unique<Dialog_template>(m_strCaption, 200, 100, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT);
  m_strInitError.clear();
  // OnInitDialog runs inside this call, so m_strInitError is settled when it returns. The window
  // handle is tested as well because code run in there may have closed the dialog.
  if (!CreateIndirect(m_template->get(), parent) || !m_hWnd) {
    if (m_hWnd) DestroyWindow();
    return false;
  }
  if (!m_strInitError.empty()) {
    const std::string error = m_strInitError;
    DestroyWindow();
    throw basic_exeption(252, error);
  }
  // From here the dialog owns itself, since PostNcDestroy deletes only a listed one. On each
  // failure above, by false or by exception, the object still belongs to the caller.
  m_bInModelessList = true;
  modeless_list().push_back(this);
  return true;
}

bool CUserDialog::RunHook(const std::string& code, std::string* error) {
  // A missing hook or a missing item counts as success, so callers need not test for either.
  if (code.empty() || !m_pItem) return true;
  if (m_server.RunStatement(code)) return true;
  if (error) *error = m_server.last_error();
  return false;
}

void CUserDialog::PlaceFromDefinition(const kernel::CDialogDef& d) {
  // Without a usable size the template's own size stays and no least size is set.
  if (d.width <= 0 || d.height <= 0) return;
  int w = d.width, h = d.height;
  // Room for the buttons is added before scaling. With a 300 by 200 definition, buttons in a
  // column give 390 by 200 (70 + 20 more) and buttons in a row give 300 by 241 (21 + 20 more).
  if (m_nButtons & (standard_buttons::close | standard_buttons::ok | standard_buttons::cancel)) {
    if (m_nButtons & standard_buttons::in_column)
      w += m_nButtonWidth + 20;
    else
      h += m_nButtonHeight + 20;
  }
  // The definition's size is that of the client area; the frame and caption are added around it
  // from the window's present style. At 144 dpi a width of 300 becomes 450 before the frame.
  RECT outer{0, 0, scale_from_96dpi(w, false), scale_from_96dpi(h, true)};
  ::AdjustWindowRectEx(&outer, static_cast<DWORD>(GetStyle()), FALSE, static_cast<DWORD>(GetExStyle()));
  const int W = outer.right - outer.left, H = outer.bottom - outer.top;
  CWnd* parent = GetParent();
  if (m_bAlignToParent && parent && parent->m_hWnd) {
    RECT p{};
    parent->GetWindowRect(&p);
    int x = (p.left + p.right) / 2 - W / 2, y = (p.top + p.bottom) / 2 - H / 2;
    // Top wins over bottom and left over right when both bits are set. With a parent from 100 to
    // 900 and W of 300, x is 350 when centred and 600 at the right edge.
    if (m_nAlignment & 1)
      y = p.top;
    else if (m_nAlignment & 2)
      y = p.bottom - H;
    if (m_nAlignment & 4)
      x = p.left;
    else if (m_nAlignment & 8)
      x = p.right - W;
    SetWindowPos(nullptr, x, y, W, H, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(nullptr, 0, 0, W, H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // the least size is scaled as the size is
  m_nMinWidth = d.min_width > 0 ? scale_from_96dpi(d.min_width, false) : 0;
  m_nMinHeight = d.min_height > 0 ? scale_from_96dpi(d.min_height, true) : 0;
}

BOOL CUserDialog::OnInitDialog() {
  CVQDialog::OnInitDialog();
  // Done before PlaceFromDefinition, which works out the outer size from these styles.
  if (m_bResizable)
    ModifyStyle(0, WS_THICKFRAME | WS_MAXIMIZEBOX);
  else
    ModifyStyle(WS_THICKFRAME | WS_MAXIMIZEBOX, 0);
  const kernel::CDialogDef* d = definition();
  if (d) {
    PlaceFromDefinition(*d);
    // The hooks below run through m_server, so it has to be linked to the item first.
    m_server.link(m_pItem, 0, 0);
    Viz_interpreter* vm = m_pDocument ? m_pDocument->basic_interpreter() : nullptr;
    std::string init, set_active, disabled;
    if (vm) {
      define_result_names(*vm);
      try {
        // The interpreter belongs to the document and serves its other dialogs too. The context
        // value is therefore emptied before the presentation code, so a definition that sets none
        // gives 0 and not the number of an earlier dialog.
        if (vm->runtime().find_or_load_procedure("_ppReset")) vm->EvaluateCode("_ppReset");
        vm->SetValue(context_value_variable, basic_value());
        if (!d->presentation_code.empty()) vm->EvaluateCode(d->presentation_code);
      } catch (const basic_exeption& e) {
        m_strInitError = e.what();
      }
      m_nContextValue = context_value_of(*vm);
      // A variable that holds no string becomes an empty hook, which RunHook passes over.
      auto text = [vm](const char* name) {
        const basic_value v = vm->GetValue(name);
        return v.is_string() ? v.to_string() : std::string();
      };
      init = text("_ppPageInitCode");
      set_active = text("_ppPageSetActive");
      m_strKillActive = text("_ppPageKillActive");
      m_strHelpTopicExpr = text("_ppHelpTopicIdExpr");
      SetPageSignature(text("_ppPageSignature"));
      SetPopupTopicTextFile(text("_ppPopupHelpTextFile"));
      disabled = text("_ppIsPageDisabledExpr");
      m_strOnShown = text("_ppOnPageShown");
    }
    if (m_strInitError.empty() && m_pItem) {
      std::string error;
      // The page's start-up code runs before its activation code, and a failure of the first
      // leaves the second out.
      if (!RunHook(init, &error) || !RunHook(set_active, &error)) m_strInitError = error;
      if (m_strInitError.empty() && !disabled.empty()) {
        variant value;
        // When the expression cannot be evaluated the dialog keeps its earlier state, enabled by
        // default.
        if (m_server.Evaluate(value, disabled, 16)) m_nDisabled = static_cast<int>(value.to_long());
      }
    }
    // Leaves before any control is built or the window shown. A modal loop is ended with -1, while
    // a modeless window is destroyed by CreateFromDefinition; the deactivation hook runs in
    // neither case.
    if (!m_strInitError.empty()) {
      // the dialog is not shown; the caller hears of the error
      if (m_bModalRun)
        EndDialog(-1);
      return TRUE;
    }
    SetWindowText(m_strCaption.c_str());
    if (m_controls) m_controls->Build(*this, m_server, m_pDocument, *d);
    AddStandardButtons();
    if (m_controls) m_controls->NotifyControlsCreated();
    if (HICON icon = m_controls && d->icon_id ? m_controls->Icon(d->icon_id) : nullptr) {
      SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
      SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    }
  }
  if (m_bCentre) CenterWindow();
  // The templates have no WS_VISIBLE, so the dialog first appears here, complete with its controls
  // and in its place.
  ShowWindow(m_bMaximized ? SW_SHOWMAXIMIZED : SW_SHOW);
  if (d && m_pItem && !m_strOnShown.empty()) {
    // Paints the window now, so the user sees it filled while the hook runs.
    UpdateWindow();
    RunHook(m_strOnShown);  // an error here is dropped
  }
  // TRUE lets Windows focus the first tab stop; FALSE leaves the focus where the code above put
  // it.
  return m_bInitialFocus ? TRUE : FALSE;
}

void CUserDialog::AddStandardButtons() {
  const int bits = m_nButtons & (standard_buttons::close | standard_buttons::ok | standard_buttons::cancel);
  if (!bits) return;
  RECT client{};
  GetClientRect(&client);
  const int bw = scale_from_96dpi(m_nButtonWidth, false), bh = scale_from_96dpi(m_nButtonHeight, true);
  // Bottom right corner with a margin of 10. In a 390 by 200 client area at 96 dpi this is 310,
  // 169 to 380, 190.
  RECT r{client.right - bw - 10, client.bottom - bh - 10, client.right - 10, client.bottom - 10};
  // With both OK and Cancel the first button keeps the corner and OK moves beside it by a button
  // and a gap of 10: 80 to the left in a row, or 31 up in a column, at 96 dpi.
  const bool both = (bits & standard_buttons::ok) && (bits & standard_buttons::cancel);
  const Standard_button& first = (bits & standard_buttons::close) ? close_value
                                 : both || (bits & standard_buttons::cancel) ? cancel_value
                                                                             : ok_value;
  auto add = [this](const Standard_button& b, const RECT& rect) {
    m_buttonTargets.emplace_back(b.id, b.target);
    if (m_controls && m_controls->AddButton(b.id, b.caption, b.target, rect)) return;
    // The fallback when the builder makes no button. The CWnd is kept in m_plainButtons because
    // its destructor would destroy the window.
    auto plain = std::make_unique<CWnd>();
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (b.id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    if (plain->CreateEx(0, "BUTTON", b.caption, style, rect, this, static_cast<UINT>(b.id))) {
      plain->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
      m_plainButtons.push_back(std::move(plain));
    }
  };
  add(first, r);
  if (both) {
    RECT ok = r;
    if (m_nButtons & standard_buttons::in_column)
      ::OffsetRect(&ok, 0, -(bh + 10));
    else
      ::OffsetRect(&ok, -(bw + 10), 0);
    add(ok_value, ok);
  }
}

BOOL CUserDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const long id = LOWORD(wParam);
  // A null lParam means a menu or accelerator and not a control, so such commands go on to the
  // base class.
  if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
    for (const auto& [button, target] : m_buttonTargets)
      if (button == id) {
        const HWND from = reinterpret_cast<HWND>(lParam);
        const bool plain = std::any_of(m_plainButtons.begin(), m_plainButtons.end(),
                                       [from](const auto& b) { return b->m_hWnd == from; });
        if (!plain) break;  // the builder's button runs its own target
        // the button's statement, as the builder's button would run it; the
        // dialog still ends when the statement cannot run
        if (!m_server.RunStatement(target) || !m_bEnding) EndUserDialog(static_cast<int>(id));
        return TRUE;
      }
  }
  return CVQDialog::OnCommand(wParam, lParam);
}

void CUserDialog::RunKillActiveCode() { RunHook(m_strKillActive); }

void CUserDialog::EndUserDialog(int result) {
  // The first result stands. A deactivation hook that closes the dialog again ends here too, so it
  // is not run twice.
  if (m_bEnding) return;
  m_bEnding = true;
  m_nModalResult = result;
  if (!m_bModalRun) {
    // Posted rather than sent, since the call may come from a button's statement inside OnCommand
    // and the dialog deletes itself when it closes. OnClose then runs the deactivation hook.
    if (m_hWnd) PostMessage(WM_CLOSE);
    return;
  }
  RunKillActiveCode();
  EndDialog(result);
}

void CUserDialog::OnOK() {
  // Enter ends the dialog only when it shows an OK button; a button whose
  // statement ended it already is not answered again
  if (!(m_nButtons & standard_buttons::ok) || m_bEnding) return;
  if (m_bModalRun) {
    // Set before the hook, so that a closing statement in it cannot change the result from IDOK.
    m_bEnding = true;
    m_nModalResult = IDOK;
    RunKillActiveCode();
    EndDialog(IDOK);
  } else {
    EndUserDialog(IDOK);
  }
}

void CUserDialog::OnCancel() {
  // The base class would call EndDialog, which only hides a modeless dialog and leaves its window
  // and object behind.
  if (!m_bModalRun) {
    DestroyWindow();  // PostNcDestroy deletes a listed dialog
    return;
  }
  CVQDialog::OnCancel();
}

void CUserDialog::OnClose() {
  if (m_bEnding && m_bModalRun) return;
  // Becomes false for a modeless dialog, whose WM_CLOSE may be the very one EndUserDialog posted
  // and must go through.
  m_bEnding = m_bModalRun;
  RunKillActiveCode();
  if (!m_bModalRun)
    OnCancel();
  else
    EndDialog(m_nModalResult ? m_nModalResult : IDCANCEL);
}

void CUserDialog::PostNcDestroy() {
  CVQDialog::PostNcDestroy();
  // Has to be the last step, as no member may be touched after it; the destructor takes the dialog
  // off the list.
  if (m_bInModelessList) delete this;
}

long CUserDialog::getHelpTopicId() const {
  if (m_strHelpTopicExpr.empty() || !m_pItem) return 0;
  variant topic;
  // the evaluation leaves the dialog as it is
  if (!const_cast<CFitServer&>(m_server).Evaluate(topic, m_strHelpTopicExpr, 16)) return 0;
  return topic.to_long();
}

LRESULT CUserDialog::OnHelp(WPARAM, LPARAM lParam) {
  if (frame_services().help_of_focus) frame_services().help_of_focus(reinterpret_cast<const HELPINFO*>(lParam));
  return TRUE;
}

bool CUserDialog::TranslateUndoKey(const MSG& msg) {
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0,
             alt = ::GetKeyState(VK_MENU) < 0;
  // Ctrl+Z undoes; Ctrl+Y and Ctrl+Shift+Z redo. Anything with Alt is refused, which also spares
  // AltGr, since Windows reports it as Ctrl+Alt.
  if (!ctrl || alt || (msg.wParam != 'Z' && msg.wParam != 'Y')) return false;
  if (msg.wParam == 'Y' && shift) return false;
  // The edit gets the key directly, and an answer of 0 means it dealt with it. Any other answer
  // passes the key on to the store.
  if (m_controls && m_controls->IsTextEdit(msg.hwnd) &&
      ::SendMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam) == 0)
    return true;
  if (qThread* thread = kernel::current_calling_thread()) {
    if (msg.wParam == 'Z' && !shift)
      thread->undo();
    else
      thread->redo();
  }
  return true;
}

BOOL CUserDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    if (TranslateUndoKey(*msg)) return TRUE;
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
    if (msg->wParam == VK_TAB && m_bOwnTab && !ctrl) {
      // The focus may be in a window nested inside a control, so this climbs to the dialog's
      // direct child, from which the next tab stop is sought. With the focus on the dialog itself
      // there is none, and the base class handles Tab.
      HWND child = msg->hwnd;
      while (child && ::GetParent(child) != m_hWnd) child = ::GetParent(child);
      if (child) {
        if (HWND next = ::GetNextDlgTabItem(m_hWnd, child, shift ? TRUE : FALSE)) {
          ::SetFocus(next);
          return TRUE;
        }
      }
    }
    if (msg->wParam == VK_ESCAPE) {
      // Esc is swallowed while the dialog is ending, so the hook does not run again.
      if (m_bEnding) return TRUE;
      m_bEnding = m_bModalRun;
      RunKillActiveCode();
      if (m_bModalRun)
        CVQDialog::OnCancel();
      else
        OnCancel();
      return TRUE;
    }
    if (!m_bModalRun && frame_services().translate_shortcut && frame_services().translate_shortcut(msg))
      return TRUE;
  }
  return CVQDialog::PreTranslateMessage(msg);
}

void CUserDialog::OnSize(UINT type, int cx, int cy) {
  // A minimized window reports a client area of 0 by 0, which would squeeze the controls to
  // nothing.
  if (m_controls && type != SIZE_MINIMIZED) m_controls->Arrange(cx, cy);
}

void CUserDialog::OnGetMinMaxInfo(MINMAXINFO* info) {
  // Only raises the system's own minimum; 0 means that the definition sets none.
  if (m_nMinWidth > 0) info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, m_nMinWidth);
  if (m_nMinHeight > 0) info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, m_nMinHeight);
}

LRESULT CUserDialog::OnKickIdle(WPARAM, LPARAM) {
  if (m_controls) m_controls->UpdateSensors();
  // MFC's modal loop takes 0 as no more idle work and waits for the next message.
  return 0;
}

BEGIN_MESSAGE_MAP(CUserDialog, CVQDialog)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

BOOL CDevUserDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == 9899) return TRUE;
  return CUserDialog::OnCommand(wParam, lParam);
}

BEGIN_MESSAGE_MAP(CDevUserDialog, CUserDialog)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

long context_value_of(Viz_interpreter& vm) {
  try {
    const basic_value v = vm.GetValue(context_value_variable);
    return v.is_numeric() ? static_cast<long>(v.to_long()) : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

CUserDialog* current_modal_user_dialog() { return modal_stack().empty() ? nullptr : modal_stack().back(); }

bool close_user_dialog(int code) {
  if (CUserDialog* modal = current_modal_user_dialog()) {
    // A modal dialog without a window answers false; the modeless ones behind it are not tried.
    if (!modal->m_hWnd) return false;
    modal->EndUserDialog(code);
    return true;
  }
  const HWND active = ::GetActiveWindow();
  // Ending a modeless dialog only posts a message, so the list does not change under this loop.
  for (CUserDialog* d : modeless_list())
    if (d->m_hWnd && (d->m_hWnd == active || ::IsChild(d->m_hWnd, ::GetFocus()))) {
      d->EndUserDialog(code);
      return true;
    }
  return false;
}

void close_user_dialogs_of_document(iStore_document* document) {
  // A copy, because DestroyWindow makes the dialog delete itself and so leave the list being
  // walked. The deactivation hooks do not run on this path.
  const std::vector<CUserDialog*> list = modeless_list();
  for (CUserDialog* d : list)
    if (d->GetDocument() == document && d->m_hWnd) d->DestroyWindow();
}
