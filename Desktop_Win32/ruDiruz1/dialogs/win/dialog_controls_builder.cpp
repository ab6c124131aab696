// The builder's walk over a stored definition, the common properties, the
// linking, and its list of controls: filing, the page notifications and the
// teardown.
#include "dialogs/win/dialog_controls_builder.h"

#include "platform/afx/afxwin.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/controls/win/fit_dlg_control_win.h"
#include "controls/edit/win/static_control.h"
#include "controls/edit/win/windowless_statics.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/definition_walk.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/qengine_resources.h"
#include "platform/vqprp/win/user_dialog.h"
#include "platform/vqprp/win/vq_sheets.h"

namespace {

Screen_dpi screen_dpi() { return {screen_pixels_per_inch(false), screen_pixels_per_inch(true)}; }

// Copies the four edges field by field under the control's id, the key by which Arrange later
// finds the window to move.
SRPCtrlInfo record_of(const Control_layout& l) {
  SRPCtrlInfo r;
  r.id = l.id;
  auto edge = [](const Placed_edge& e) { return SRPEdge{e.percent, e.offset, e.anchor}; };
  r.edges[rel_edge::top] = edge(l.top);
  r.edges[rel_edge::left] = edge(l.left);
  r.edges[rel_edge::bottom] = edge(l.bottom);
  r.edges[rel_edge::right] = edge(l.right);
  return r;
}

// The first property sheet around the window: whether its first option is on.
bool in_flagged_sheet(CWnd* window) {
  // Starts at the window itself and goes outwards. The nearest sheet decides alone, even when its
  // option is off and another sheet lies further out.
  for (CWnd* w = window; w && w->m_hWnd; w = w->GetParent())
    if (auto* sheet = dynamic_cast<CVQPropertySheet*>(w)) return (sheet->GetOptions() & 1) != 0;
  return false;
}

}  // namespace

Dialog_controls_builder::Dialog_controls_builder() {
  // the controls apply their states to their windows also where no main window set that up
  if (!control_window_ops().exists) install_control_window_ops();
}
// DestroyControls empties the holder's list of drawn statics before the statics are freed, so the
// holder itself goes last.
Dialog_controls_builder::~Dialog_controls_builder() {
  DestroyControls();
  m_pWindowless.reset();
}

// The holder is made on the first request. With drawing switched off the answer is null even if a
// holder exists already.
Windowless_statics* Dialog_controls_builder::GetWindowlessStatics() {
  if (!m_bDrawsWindowless) return nullptr;
  if (!m_pWindowless) m_pWindowless = std::make_unique<Windowless_statics>();
  return m_pWindowless.get();
}

Viz_interpreter* Dialog_controls_builder::interpreter() const {
  return m_pDocument ? m_pDocument->basic_interpreter() : nullptr;
}

Control_definition Dialog_controls_builder::placed(const kernel::CControlDef& stored) {
  return placed_definition(stored, screen_dpi());
}

// Builds in a fixed order: plan, create, link, fonts, arrange. Calls add up: windows and records
// of an earlier build stay until DestroyControls, while the problem list and the dialog name start
// anew each time.
bool Dialog_controls_builder::CreateControls(const kernel::CDialogDef& definition) {
  if (!m_pParent || !m_pParent->m_hWnd) return false;
  m_problems.clear();
  m_sDialogName = definition.name;
  CWnd& parent = *m_pParent;
  // Read before the parent is hidden, since hiding clears WS_VISIBLE. A parent that was hidden at
  // the start stays hidden at the end.
  const bool was_visible = (parent.GetStyle() & WS_VISIBLE) != 0;
  parent.SetWindowPos(nullptr, 0, 0, 0, 0,
                      SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_HIDEWINDOW | SWP_NOSENDCHANGING |
                          SWP_DEFERERASE);
  parent.ModifyStyle(0, WS_CLIPCHILDREN);

  kernel::qStore* store = m_pDocument ? m_pDocument->document_store() : nullptr;
  // Set before any control is made, because RunPresentationCode looks the item type up by it; it
  // goes back to -1 when the build is done.
  m_nEntityTypeId = definition.entity_type_id;
  Dialog_plan plan = plan_dialog(definition, store ? &store->ui_storage() : nullptr, screen_dpi());
  keep_records(definition, store ? &store->ui_storage() : nullptr);
  // Marks where this build's windows begin, so the font loop leaves those of earlier builds alone.
  const std::size_t first = m_windows.size();
  for (const Control_layout& l : plan.layout)
    if (!l.fixed) m_manager.AddRelPosCtrl(record_of(l));
  if (!plan.controls.empty()) m_bInFlaggedSheet = in_flagged_sheet(&parent);
  // All controls are made before any is linked, so a control may name a master that comes later in
  // the definition.
  for (const Control_definition& d : plan.controls) CreateControl(d);
  LinkControls(plan.controls);

  // Must come before the font loop, which skips entries without a window handle: a static that
  // takes a window here can then get the font too.
  GiveCoveredStaticsWindows();
  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  for (std::size_t i = first; i < m_windows.size(); ++i) {
    CWnd* w = m_windows[i];
    // a control that has the font already is not told again
    if (w && w->m_hWnd && reinterpret_cast<HFONT>(w->SendMessage(WM_GETFONT)) != font)
      w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  CRect client;
  parent.GetClientRect(&client);
  Arrange(client.Width(), client.Height());
  if (was_visible) parent.ShowWindow(SW_SHOWNA);
  m_nEntityTypeId = -1;
  return true;
}

void Dialog_controls_builder::keep_records(const kernel::CDialogDef& definition, const kernel::CUIStorage* storage) {
  // The earlier records are set aside because the assignment below replaces the whole definition.
  // They go back in front: after a build of 2 controls, one of 3 with 1 extra leaves 6 records in
  // the order built, under the id and name of the second definition.
  std::vector<kernel::CControlDef> records = std::move(m_built.controls);
  m_built = definition;
  m_built.controls.insert(m_built.controls.begin(), records.begin(), records.end());
  if (storage)
    for (const kernel::CControlDef* extra : storage->GetExtraControls(definition.id)) m_built.controls.push_back(*extra);
}

void Dialog_controls_builder::GiveCoveredStaticsWindows() {
  if (!m_pWindowless || m_pWindowless->statics().empty() || !m_pParent || !m_pParent->m_hWnd) return;
  // the children's places, asked once (each question is a trip to the window system)
  std::vector<RECT> windows;
  // Takes in every direct child of the parent, also those this builder did not make. The
  // rectangles are in screen coordinates until they are mapped below.
  for (HWND c = ::GetWindow(m_pParent->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    ::GetWindowRect(c, &r);
    windows.push_back(r);
  }
  // Without children nothing can cover a static. Otherwise each RECT is mapped as two points, so 3
  // children make 6 points, converted to the parent's client coordinates in one call.
  if (windows.empty()) return;
  ::MapWindowPoints(nullptr, m_pParent->m_hWnd, reinterpret_cast<POINT*>(windows.data()),
                    static_cast<UINT>(windows.size() * 2));
  // a window over a drawn static (a frame around it) would hide it: the static takes a window
  const std::vector<iParent_drawn*> drawn = m_pWindowless->statics();
  for (iParent_drawn* d : drawn) {
    auto* s = dynamic_cast<CVQStatic*>(d);
    if (!s) continue;
    RECT overlap{};
    const bool covered = std::any_of(windows.begin(), windows.end(), [&](const RECT& r) {
      // Rectangles that only touch do not count: one ending at x = 10 and one starting at x = 10
      // have an empty intersection.
      return ::IntersectRect(&overlap, &r, &s->GetWindowlessRect()) != FALSE;
    });
    if (!covered) continue;
    // Taken off the drawn list first, so that the parent does not go on drawing a static that has
    // its own window.
    m_pWindowless->remove(d);
    s->TakeWindow();
  }
}

std::string Dialog_controls_builder::presented_member(std::string_view text) {
  auto trim = [](std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
  };
  text = trim(text);
  // The length test keeps the comparison inside the view and demands text after the prefix. "
  // Self.Start " is trimmed, loses its prefix and gives "Start"; "self.A.B" leaves "A.B", whose
  // dot makes the result empty.
  if (text.size() > 5 && ::_strnicmp(text.data(), "self.", 5) == 0) text = trim(text.substr(5));
  if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return {};
  for (char c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return {};
  return std::string(text);
}

void Dialog_controls_builder::RunPresentationCode(const Control_definition& definition) {
  if (!interpreter() || !m_pOwnerServer) return;
  kernel::qStore* store = m_pDocument ? m_pDocument->document_store() : nullptr;
  const kernel::qType* type = store ? store->resources().find_type(m_nEntityTypeId) : nullptr;
  if (!type) return;
  const std::string member = presented_member(definition.value_expression);
  long kind = 0, index = 0;
  // Only attributes go on. Lookup fills in the index as well, and the operation's key is derived
  // from it below.
  if (member.empty() || !type->Lookup(member, kind, index) || kind != kernel::member_kind::attribute) return;
  const std::string* method = type->FindOperation(kernel::qType::presentation_key(static_cast<std::size_t>(index)));
  if (!method) return;
  variant ignored;
  // Only the effects of the operation matter, so its value is thrown away; a failure becomes a
  // line in m_problems under the control's id.
  if (!m_pOwnerServer->Evaluate(ignored, "self." + *method, 16))
    m_problems.push_back("control " + std::to_string(definition.id) + ": " + m_pOwnerServer->last_error());
}

// Does nothing without an interpreter. A problem text that comes back is added to m_problems and
// the caller carries on.
void Dialog_controls_builder::ResetPage(std::string_view code, bool reset) {
  if (Viz_interpreter* vm = interpreter()) {
    std::string problem = run_presentation_code(*vm, code, reset);
    if (!problem.empty()) m_problems.push_back(std::move(problem));
  }
}

std::string Dialog_controls_builder::presentation_text(std::string_view name) const {
  Viz_interpreter* vm = interpreter();
  // The leading :: picks the free function; without it the name would mean this member.
  return vm ? ::presentation_text(*vm, name) : std::string();
}

std::int32_t Dialog_controls_builder::presentation_int(std::string_view name) const {
  Viz_interpreter* vm = interpreter();
  return vm ? ::presentation_int(*vm, name) : 0;
}

CFitDlgControl* Dialog_controls_builder::CreateControl(const Control_definition& definition) {
  if (!m_pParent) return nullptr;
  // Runs before the routine, because the presentation variables read while the control is made and
  // in ApplyCommonProperties must be those of this definition.
  ResetPage(definition.presentation_code, true);
  const Builder_kind_routine routine = find_builder_kind(definition.kind);
  if (!routine) {
    m_problems.push_back("control " + std::to_string(definition.id) + ": kind " + std::to_string(definition.kind) +
                         " makes no control");
    return nullptr;
  }
  // The count before the routine shows whether it filed a window. A routine may file one with no
  // bound part and return null, and the name is still kept for it.
  const std::size_t filed = m_windows.size();
  CFitDlgControl* control = routine(definition, *m_pParent, *this);
  if (control) ApplyCommonProperties(*control, definition);
  if (!definition.name.empty() && m_windows.size() > filed) m_names.emplace_back(definition.id, definition.name);
  return control;
}

CWnd* Dialog_controls_builder::FindControlByName(std::string_view name) const {
  if (name.empty()) return nullptr;
  // The casts to unsigned char are needed because tolower is undefined for negative char values.
  const auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
  };
  // A matching name whose id has no filed window does not end the search, so a later definition of
  // the same name can still be found.
  for (const auto& [id, named] : m_names)
    if (same(named, name))
      if (CWnd* window = FindControlWindow(id)) return window;
  return nullptr;
}

std::string Dialog_controls_builder::ControlName(long id) const {
  for (const auto& [named_id, name] : m_names)
    if (named_id == id) return name;
  return {};
}

// Reads the presentation variables the control's own code has just set, so it must run before the
// next control's code replaces them.
void Dialog_controls_builder::ApplyCommonProperties(CFitDlgControl& control, const Control_definition& d) {
  control.SetDocument(m_pDocument);
  control.SetId(d.id);
  control.SetExpression(d.state_expression);
  control.SetDefinitionTexts(d.target_expression, d.value_expression);
  control.SetAutoHide(presentation_bool("_ppAutoHide"));
  if (presentation_bool("_ppLockContextMenu")) control.SetMenuLockStatus(4);
  control.SetAuxExpression(presentation_text("_ppHelpTopicIdExpr"));
  control.SetHelpExpression(presentation_text("_ppHelpPopupTextIdExpr"));
  // a spreadsheet keeps the selection link its own definition asked for
  if (m_bInFlaggedSheet) control.SetBuilderFlag(true);
}

CFitDlgControl* Dialog_controls_builder::find_fit_control(long id) const {
  // Entries without a bound part are passed over, so a plain window with the same id does not hide
  // a bound control filed after it.
  for (std::size_t i = 0; i < m_ids.size(); ++i)
    if (m_ids[i] == id && m_controls[i]) return m_controls[i];
  return nullptr;
}

CWnd* Dialog_controls_builder::FindControlWindow(long id) const {
  for (std::size_t i = 0; i < m_ids.size(); ++i)
    if (m_ids[i] == id) return m_windows[i];
  return nullptr;
}

void Dialog_controls_builder::LinkControls(const std::vector<Control_definition>& made) {
  for (const Control_definition& d : made) {
    CFitDlgControl* client = find_fit_control(d.id);
    if (!client) continue;
    client->AttachSensorGroup(m_pParent);
    // Id 0 means no master. An id that finds no bound control, or finds the client itself, falls
    // back to the owner server.
    CFitDlgControl* master = d.master_id != 0 ? find_fit_control(d.master_id) : nullptr;
    if (master && master != client) {
      client->link(master->GetFitDlgControl(), 0, 0);
      // One deeper than the master is at this moment: a master at depth 0 gives 1.
      client->SetLinkDepth(master->GetLinkDepth() + 1);
    } else if (m_pOwnerServer) {
      client->link(m_pOwnerServer, 0, 0);
    }
    // Set for linked clients too, so a control that follows a master still knows the page's
    // server.
    client->SetPageServer(m_pOwnerServer);
  }
}

void Dialog_controls_builder::Arrange(int cx, int cy) {
  m_manager.SetClientSize(cx, cy);
  m_manager.SetPlacer([this](long id, int left, int top, int right, int bottom) {
    CWnd* w = FindControlWindow(id);
    // A drawn static without a window handle is moved through its own interface. Once it has taken
    // a window it goes the ordinary way below, as other controls do.
    if (auto* drawn = dynamic_cast<iParent_drawn*>(w); drawn && w && !w->m_hWnd) {
      drawn->MoveDrawn(RECT{left, top, right, bottom});
      return;
    }
    if (!w || !w->m_hWnd) return;
    // The placer gets edges while the window call wants a size: left 10 and right 110 make a width
    // of 100.
    w->SetWindowPos(nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
  });
  m_manager.SetControlsPos(1, 0);
}

void Dialog_controls_builder::File(std::unique_ptr<CWnd> window, CFitDlgControl* control) {
  // The id is copied now, so a control must carry it before it is filed; a later SetId does not
  // change m_ids.
  File(std::move(window), control, control ? control->GetId() : 0);
}

void Dialog_controls_builder::File(std::unique_ptr<CWnd> window, CFitDlgControl* control, long id) {
  // The four lists grow together and share one index, so an entry must never be added to just one
  // of them. The raw pointer is taken before ownership moves on the last line.
  m_windows.push_back(window.get());
  m_ids.push_back(id);
  m_controls.push_back(control);
  if (control) m_uninitialised.push_back(control);
  m_owned.push_back(std::move(window));
}

void Dialog_controls_builder::NotifyControlsCreated() {
  // The pending list is taken over before any control is told. A control filed by one of these
  // calls therefore waits for the next round.
  const std::vector<CFitDlgControl*> controls = std::move(m_uninitialised);
  m_uninitialised.clear();
  for (CFitDlgControl* c : controls) {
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
  // The copy keeps the loop valid if a control changes the builder's list while it is told.
  const std::vector<CFitDlgControl*> controls = m_controls;
  for (CFitDlgControl* c : controls)
    if (c) c->OnSensorInvalid(flags);
}

void Dialog_controls_builder::DestroyControls() {
  // the list is taken first: nothing reaches a control that is going
  std::vector<CWnd*> windows = std::move(m_windows);
  std::vector<std::unique_ptr<CWnd>> owned = std::move(m_owned);
  // The lists are emptied together before the first window goes, so a lookup made from a handler
  // during the teardown finds nothing.
  m_windows.clear();
  m_owned.clear();
  m_ids.clear();
  m_controls.clear();
  m_uninitialised.clear();
  m_names.clear();
  m_built = {};
  m_manager.Reset();
  // The holder keeps plain pointers to the drawn statics, so it must let go of them before the
  // loop frees the objects.
  if (m_pWindowless) m_pWindowless->clear();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    CWnd* w = windows[i];
    if (w && w->m_hWnd) {
      // Focus is dropped while the control is still whole, so its focus-loss handling does not run
      // in the middle of its destruction.
      if (::GetFocus() == w->m_hWnd) ::SetFocus(nullptr);
      w->DestroyWindow();
    }
    // The object is freed after its window is destroyed, and before the next control in the list
    // is touched.
    owned[i].reset();
  }
}

std::size_t update_control_sensors(const Dialog_controls_builder& builder) {
  std::size_t handled = 0;
  // a copy: a handler may change the list
  const std::vector<CFitDlgControl*> controls = builder.controls();
  // Null entries stand for windows without a bound part; the answers of the others are added up.
  for (CFitDlgControl* c : controls)
    if (c) handled += c->sensor_controller().process_client(*c);
  return handled;
}
