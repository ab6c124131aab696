// The builder's walk over a stored definition, the common properties, the
// linking, and its list of controls: filing, the page notifications and the
// teardown.
#include "dialogs/dialog_controls_builder.h"

#include "platform/afx/afxwin.h"

#include "dialogs/builder_kinds.h"
#include "dialogs/definition_walk.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/vqprp/user_dialog.h"

namespace {

Screen_dpi screen_dpi() { return {screen_pixels_per_inch(false), screen_pixels_per_inch(true)}; }

}  // namespace

Dialog_controls_builder::Dialog_controls_builder() = default;
Dialog_controls_builder::~Dialog_controls_builder() { DestroyControls(); }

// Null without a document; the presentation readers then answer empty text or 0, and ResetPage
// does nothing.
Viz_interpreter* Dialog_controls_builder::interpreter() const {
  return m_pDocument ? m_pDocument->basic_interpreter() : nullptr;
}

Control_definition Dialog_controls_builder::placed(const kernel::CControlDef& stored) {
  return placed_definition(stored, screen_dpi());
}

// Creates all controls, then links them, then places them, with the parent hidden meanwhile.
// Controls from an earlier call stay, and the new ones are appended. True means the walk was
// completed, not that each definition made a control; those that did not are listed in m_problems.
bool Dialog_controls_builder::CreateControls(const kernel::CDialogDef& definition) {
  if (!m_pParent || !m_pParent->m_hWnd) return false;
  m_problems.clear();
  CWnd& parent = *m_pParent;
  // Read before the call below hides the parent, or the end of the method could not tell whether
  // to show it again.
  const bool was_visible = (parent.GetStyle() & WS_VISIBLE) != 0;
  parent.SetWindowPos(nullptr, 0, 0, 0, 0,
                      SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_HIDEWINDOW | SWP_NOSENDCHANGING |
                          SWP_DEFERERASE);
  parent.ModifyStyle(0, WS_CLIPCHILDREN);

  kernel::qStore* store = m_pDocument ? m_pDocument->document_store() : nullptr;
  Dialog_plan plan = plan_dialog(definition, store ? &store->ui_storage() : nullptr, screen_dpi());
  // Marks where this call's windows start, so that the font goes to them and not to windows filed
  // earlier.
  const std::size_t first = m_windows.size();
  for (const Control_definition& d : plan.controls) CreateControl(d);
  // Linking waits until all controls are filed, because a master may come after its client in the
  // definition.
  LinkControls(plan.controls);
  // A record is kept even when its control was not made; Arrange passes over ids that have no
  // window.
  for (Control_layout& l : plan.layout) m_layout.push_back(l);

  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  for (std::size_t i = first; i < m_windows.size(); ++i)
    if (m_windows[i] && m_windows[i]->m_hWnd) m_windows[i]->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  CRect client;
  parent.GetClientRect(&client);
  Arrange(client.Width(), client.Height());
  if (was_visible) parent.ShowWindow(SW_SHOWNA);
  return true;
}

void Dialog_controls_builder::ResetPage(std::string_view code, bool reset) {
  if (Viz_interpreter* vm = interpreter()) {
    std::string problem = run_presentation_code(*vm, code, reset);
    if (!problem.empty()) m_problems.push_back(std::move(problem));
  }
}

std::string Dialog_controls_builder::presentation_text(std::string_view name) const {
  Viz_interpreter* vm = interpreter();
  // The leading :: is needed: inside the class the plain name finds this member, which hides the
  // free function.
  return vm ? ::presentation_text(*vm, name) : std::string();
}

std::int32_t Dialog_controls_builder::presentation_int(std::string_view name) const {
  Viz_interpreter* vm = interpreter();
  return vm ? ::presentation_int(*vm, name) : 0;
}

CFitDlgControl* Dialog_controls_builder::CreateControl(const Control_definition& definition) {
  if (!m_pParent) return nullptr;
  // Has to run before the kind's routine and ApplyCommonProperties, since the presentation
  // variables are shared by all controls and would otherwise still hold what an earlier control's
  // code set.
  ResetPage(definition.presentation_code, true);
  const Builder_kind_routine routine = find_builder_kind(definition.kind);
  if (!routine) {
    m_problems.push_back("control " + std::to_string(definition.id) + ": kind " + std::to_string(definition.kind) +
                         " makes no control");
    return nullptr;
  }
  CFitDlgControl* control = routine(definition, *m_pParent, *this);
  if (control) ApplyCommonProperties(*control, definition);
  return control;
}

// Reads the presentation variables of the control just built, so no other control's code may run
// between its creation and this call.
void Dialog_controls_builder::ApplyCommonProperties(CFitDlgControl& control, const Control_definition& d) {
  control.SetId(d.id);
  control.SetExpression(d.state_expression);
  control.SetDefinitionTexts(d.target_expression, d.value_expression);
  control.SetAutoHide(presentation_bool("_ppAutoHide"));
  if (presentation_bool("_ppLockContextMenu")) control.SetMenuLockStatus(4);
  control.SetAuxExpression(presentation_text("_ppHelpTopicIdExpr"));
  control.SetHelpExpression(presentation_text("_ppHelpPopupTextIdExpr"));
}

// Entries filed without a control are passed over, so a later entry with the same id can still be
// found. With duplicate ids the first one that has a control wins.
CFitDlgControl* Dialog_controls_builder::FindFitControl(long id) const {
  for (std::size_t i = 0; i < m_ids.size(); ++i)
    if (m_ids[i] == id && m_controls[i]) return m_controls[i];
  return nullptr;
}

// Unlike FindFitControl, this stops at the first entry with the id, whether or not a control was
// filed with it.
CWnd* Dialog_controls_builder::FindControlWindow(long id) const {
  for (std::size_t i = 0; i < m_ids.size(); ++i)
    if (m_ids[i] == id) return m_windows[i];
  return nullptr;
}

void Dialog_controls_builder::LinkControls(const std::vector<Control_definition>& made) {
  for (const Control_definition& d : made) {
    CFitDlgControl* client = FindFitControl(d.id);
    if (!client) continue;
    client->AttachSensorGroup(m_pParent);
    CFitDlgControl* master = d.master_id != 0 ? FindFitControl(d.master_id) : nullptr;
    // A master that is missing, or is the control itself, counts as none, and the control is
    // linked to the owner's server if there is one.
    if (master && master != client) {
      client->link(master->GetFitDlgControl(), 0, 0);
      client->SetLinkDepth(master->GetLinkDepth() + 1);
    } else if (m_pOwnerServer) {
      client->link(m_pOwnerServer, 0, 0);
    }
    client->SetPageServer(m_pOwnerServer);
  }
}

void Dialog_controls_builder::Arrange(int cx, int cy) {
  for (const Control_layout& l : m_layout) {
    // Fixed controls are left where they are, since their layout record holds no edges.
    if (l.fixed) continue;
    CWnd* w = FindControlWindow(l.id);
    if (!w || !w->m_hWnd) continue;
    int left, top, right, bottom;
    l.place(cx, cy, left, top, right, bottom);
    w->SetWindowPos(nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Dialog_controls_builder::File(std::unique_ptr<CWnd> window, CFitDlgControl* control) {
  // The id is copied now: a later SetId on the control does not change the one it is found by.
  File(std::move(window), control, control ? control->GetId() : 0);
}

void Dialog_controls_builder::File(std::unique_ptr<CWnd> window, CFitDlgControl* control, long id) {
  // The four lists share one index per entry, so each filing must add to all of them, with null
  // for a missing control. The plain pointer is taken before ownership moves in the last step.
  m_windows.push_back(window.get());
  m_ids.push_back(id);
  m_controls.push_back(control);
  if (control) m_uninitialised.push_back(control);
  m_owned.push_back(std::move(window));
}

void Dialog_controls_builder::NotifyControlsCreated() {
  // Taking the list first means each control is told once; one filed during these calls waits for
  // the next notification.
  const std::vector<CFitDlgControl*> controls = std::move(m_uninitialised);
  m_uninitialised.clear();
  for (CFitDlgControl* c : controls) {
    // The state is evaluated here only if the control did not report the sensor change as handled.
    if (!c->OnSensorChanged()) c->OnStateEvaluated();
    c->UpdateState(true);
  }
}

void Dialog_controls_builder::NotifyPageActivated() {
  // a copy: a control may rebuild the page while it is told
  const std::vector<CFitDlgControl*> controls = m_controls;
  for (CFitDlgControl* c : controls)
    if (c) c->OnSensorValid(0);
}

void Dialog_controls_builder::NotifyPageDeactivated(int flags) {
  const std::vector<CFitDlgControl*> controls = m_controls;
  for (CFitDlgControl* c : controls)
    if (c) c->OnSensorInvalid(flags);
}

// Empties the lists before destroying anything, so lookups made by handlers during the teardown
// find nothing. A second call, such as the destructor's after an explicit one, has nothing left to
// do. The recorded problems are kept.
void Dialog_controls_builder::DestroyControls() {
  // the list is taken first: nothing reaches a control that is going
  std::vector<CWnd*> windows = std::move(m_windows);
  std::vector<std::unique_ptr<CWnd>> owned = std::move(m_owned);
  m_windows.clear();
  m_owned.clear();
  m_ids.clear();
  m_controls.clear();
  m_uninitialised.clear();
  m_layout.clear();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    CWnd* w = windows[i];
    if (w && w->m_hWnd) {
      // The focus is taken away while the window still exists, so its focus-loss handling runs
      // before the destruction begins.
      if (::GetFocus() == w->m_hWnd) ::SetFocus(nullptr);
      w->DestroyWindow();
    }
    // The object goes only after its window is destroyed, because messages sent during
    // DestroyWindow still reach it.
    owned[i].reset();
  }
}

// Lets each control's own sensor controller process it and answers the sum of what those calls
// return; entries without a control add nothing.
std::size_t update_control_sensors(const Dialog_controls_builder& builder) {
  std::size_t handled = 0;
  // a copy: a handler may change the list
  const std::vector<CFitDlgControl*> controls = builder.controls();
  for (CFitDlgControl* c : controls)
    if (c) handled += c->sensor_controller().process_client(*c);
  return handled;
}
