#pragma once
// The builder of a repository-defined dialog or page: it walks a stored
// dialog definition, runs each control's presentation code, places the
// control (scaled from 96 dpi) and makes it through the routine of its kind
// (dialogs/win/builder_kinds.h), then links the controls to their servers. It
// owns what it made and destroys it with itself.
//
// Run-time property pages and their controls builder
// (`Dialog_controls_builder::CreateSpreadsheetControl` makes a data-bound spreadsheet control from
// a `Control_definition`: its "_pp" properties, state, value and source expressions, flags;
// `InitializeControls` runs the controls' initialisation hook; `NotifyPageActivated` and
// `NotifyPageDeactivated` tell every control its data are valid again or invalid; `DestroyControls`
// takes the focus from a control that holds it and destroys the controls in list order, also when
// the page's window goes; the builder owns what it made; a page that the tab control shows
// (`OnSetActive`) leaves the list of inactive pages, initialises controls made since
// (`NotifyControlsCreated`) or binds the others again and tells them first, runs its set-active
// code in its document (the sheet's or explorer's) and then lets the controls take the updates they
// missed once, also when that code fails; a page it leaves (`OnKillActive`) suspends their updates,
// releases their sensors (the controller's `run_forget_me_for_every_sensor`), drops the focus
// inside it, tells them and goes to the front of the inactive pages (`inactive_dynamic_pages`, 25,
// beyond which pages with controls are reset); a page that refuses to be left keeps its tab; a
// property-sheet bar's `LeaveActivePage` leaves its active page through the tab control and its
// next refresh activates it again; a spreadsheet control's frame is deactivated with its page and
// activated again, its value sensor's edit state stored anew, when the page comes back); the walk
// over a stored definition (`Dialog_controls_builder::CreateControls`: the window-free plan of
// `definition_walk` — which definitions make controls, in stored order then the extra controls,
// their rectangles and edges scaled from 96 dpi, splitter bars spanning their side — then per
// control "_ppReset" and its presentation code, the routine of its kind from the table of
// `builder_kinds.h` (a kind without a routine makes nothing and is listed in `build_problems`), the
// common properties from the presentation variables, and the links to the master control or the
// owner; `Arrange` lays out the controls that follow the parent's size).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "dialogs/control_definition.h"
#include "dialogs/definition_walk.h"
#include "platform/kernel/binding/fit_client.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/vqprp/controls_manager.h"

class CWnd;
class iStore_document;
class Viz_interpreter;
class Spreadsheet_control;
class Windowless_statics;
struct Sheet_control_services;

namespace kernel {
struct CDialogDef;
struct CControlDef;
}  // namespace kernel

class Dialog_controls_builder;
// The sensors of the builder's controls whose data changed are read again
// and their handlers run (a modal loop, which the program's idle work does
// not reach); answers how many handlers ran.
std::size_t update_control_sensors(const Dialog_controls_builder& builder);

class Dialog_controls_builder {
public:
  Dialog_controls_builder();
  Dialog_controls_builder(const Dialog_controls_builder&) = delete;
  Dialog_controls_builder& operator=(const Dialog_controls_builder&) = delete;
  ~Dialog_controls_builder();

  // The window style of the controls a definition gives none:
  // WS_CHILD | WS_VISIBLE | WS_TABSTOP.
  static constexpr std::uint32_t default_style = 0x50010000;
  [[nodiscard]] static std::uint32_t style_of(const Control_definition& d) noexcept {
    return d.style ? d.style : default_style;
  }

  // --- set-up
  void SetParentWindow(CWnd* parent) noexcept { m_pParent = parent; }
  [[nodiscard]] CWnd* GetParentWindow() const noexcept { return m_pParent; }
  void SetOwnerServer(CFitServer* server) noexcept { m_pOwnerServer = server; }
  [[nodiscard]] CFitServer* GetOwnerServer() const noexcept { return m_pOwnerServer; }
  void SetDocument(iStore_document* document) noexcept { m_pDocument = document; }
  [[nodiscard]] iStore_document* GetDocument() const noexcept { return m_pDocument; }
  // The services of the spreadsheet kind (null: the document's own).
  void SetSheetServices(const Sheet_control_services* services) noexcept { m_pSheetServices = services; }
  [[nodiscard]] const Sheet_control_services* GetSheetServices() const noexcept { return m_pSheetServices; }

  // Whether plain statics are drawn by the parent instead of windows of
  // their own (on by default).
  void SetDrawsWindowless(bool on) noexcept { m_bDrawsWindowless = on; }
  // Where the parent draws them; null when it does not.
  [[nodiscard]] Windowless_statics* GetWindowlessStatics();

  // --- building
  // Every control of a stored definition (and the extra controls the
  // document's storage adds to it): false (nothing built) without a parent.
  bool CreateControls(const kernel::CDialogDef& definition);
  // The name of the definition being (or last) built; empty before.
  [[nodiscard]] const std::string& dialog_name() const noexcept { return m_sDialogName; }
  // The records of the definitions built since the controls were last
  // destroyed, the extra controls among them, as they stood when built.
  [[nodiscard]] const kernel::CDialogDef& built_definition() const noexcept { return m_built; }
  // One control at its (already placed) rectangle: its presentation code
  // runs, then the routine of its kind; the bound part or null.
  CFitDlgControl* CreateControl(const Control_definition& definition);
  // "_ppReset" (when reset) and then the code, in the document's
  // interpreter; Basic errors are dropped.
  void ResetPage(std::string_view code, bool reset);
  // The presentation operation the dialog's item type registers for the
  // member the value expression names ("self.Name", "Name"), run on the
  // item, so that a member sets its own presentation variables wherever it
  // is shown; nothing without an interpreter, a type or an operation. A
  // Basic error is listed in build_problems and the build goes on.
  void RunPresentationCode(const Control_definition& definition);
  // The member of a value expression that is one member of the item
  // ("self.Start", "start"); empty for anything else.
  [[nodiscard]] static std::string presented_member(std::string_view value_expression);
  // The stored definition as the kinds read it: its rectangle placed in
  // pixels of this screen (scaled from 96 dpi).
  [[nodiscard]] static Control_definition placed(const kernel::CControlDef& stored);
  // Presentation variables the last control's code set ("" / 0 when unset).
  [[nodiscard]] std::string presentation_text(std::string_view name) const;
  [[nodiscard]] std::int32_t presentation_int(std::string_view name) const;
  [[nodiscard]] bool presentation_bool(std::string_view name) const { return presentation_int(name) != 0; }
  [[nodiscard]] bool has_interpreter() const { return interpreter() != nullptr; }
  // What the last build gave up on (kinds without a routine, bad code), one
  // line each; empty when all went well.
  [[nodiscard]] const std::vector<std::string>& build_problems() const noexcept { return m_problems; }
  // A kind's routine lists what it found wrong in its control's definition.
  void note_problem(std::string problem) { m_problems.push_back(std::move(problem)); }

  // A spreadsheet control of the definition in `parent`, over the data of
  // `data_server` (null: none): configured from its "_pp" properties,
  // created, given its source expression and id. Null when the window could
  // not be made (nothing is kept then).
  Spreadsheet_control* CreateSpreadsheetControl(const Control_definition& definition, CWnd& parent,
                                                const Sheet_control_services& services,
                                                CFitServer* data_server = nullptr);

  // The one-cell combos of pages made without a definition: an entity
  // chooser, a date field and a colour field at the definition's rectangle
  // in the parent window, over its value and target expressions. Each runs
  // the definition's presentation code, takes the presentation variables
  // that apply to it (a colour field's "_ppTooltipExpr" only while the
  // interface setting asks for palette tips), is filed, given the common
  // properties and linked to the owner server. Null (nothing kept) when
  // there is no parent or the window could not be made.
  CFitDlgControl* CreateEntityComboGrid(const Control_definition& definition);
  CFitDlgControl* CreateDateCombo(const Control_definition& definition);
  CFitDlgControl* CreatePaletteCombo(const Control_definition& definition);

  // Files a control a kind routine made; the builder owns it from here on.
  // `control` may be null (a window with no bound part: give its id).
  void File(std::unique_ptr<CWnd> window, CFitDlgControl* control);
  void File(std::unique_ptr<CWnd> window, CFitDlgControl* control, long id);

  // --- the list
  // The initialisation hook of every control made since the last call, in
  // the order made (a control that does not take it is told its state was
  // evaluated), each then taking its state.
  void NotifyControlsCreated();
  void InitializeControls() { NotifyControlsCreated(); }
  // Controls made and not yet told so.
  [[nodiscard]] bool HasNewControls() const noexcept { return !m_uninitialised.empty(); }
  [[nodiscard]] int GetControlCount() const { return static_cast<int>(m_windows.size()); }
  [[nodiscard]] CWnd* GetControl(int index) const { return m_windows[static_cast<std::size_t>(index)]; }
  [[nodiscard]] CFitDlgControl* GetFitControl(int index) const { return m_controls[static_cast<std::size_t>(index)]; }
  [[nodiscard]] const std::vector<CFitDlgControl*>& controls() const noexcept { return m_controls; }
  // The first filed control of the id; null when none.
  [[nodiscard]] CWnd* FindControlWindow(long id) const;
  [[nodiscard]] CFitDlgControl* find_fit_control(long id) const;
  // The first filed control whose definition has that name (ASCII case
  // ignored); null when none, and for an empty name.
  [[nodiscard]] CWnd* FindControlByName(std::string_view name) const;
  // The name of the definition a control was made from; empty when none.
  [[nodiscard]] std::string ControlName(long id) const;
  // Places the controls that follow the parent's size in a client area of
  // cx by cy pixels.
  void Arrange(int cx, int cy);
  // Where the controls that follow the parent's size go, each edge anchored
  // to the bar whose moves it follows (the parent's bars move them through it).
  [[nodiscard]] CControlsManager& get_controls_manager() noexcept { return m_manager; }
  // Whether the last build was inside a property sheet whose controls make
  // their linked selection the store's focus item.
  [[nodiscard]] bool InFlaggedSheet() const noexcept { return m_bInFlaggedSheet; }

  // The page came back: every bound control is told its data are valid
  // again (mode 0).
  void NotifyPageActivated();
  // The page was left: every bound control is told its data are invalid,
  // with the flags of the leaving.
  void NotifyPageDeactivated(int flags);
  // In list order: a control's window loses the focus it holds and is
  // destroyed, then the control it owns goes. The list is empty afterwards.
  void DestroyControls();

private:
  [[nodiscard]] Viz_interpreter* interpreter() const;
  void ApplyCommonProperties(CFitDlgControl& control, const Control_definition& definition);
  // A generated control made: filed, its common properties, linked to the owner.
  CFitDlgControl* file_generated(std::unique_ptr<CWnd> window, CFitDlgControl& control,
                                 const Control_definition& definition);
  void LinkControls(const std::vector<Control_definition>& made);
  void GiveCoveredStaticsWindows();
  void keep_records(const kernel::CDialogDef& definition, const kernel::CUIStorage* storage);

  CWnd* m_pParent = nullptr;
  std::string m_sDialogName;
  kernel::CDialogDef m_built;
  CFitServer* m_pOwnerServer = nullptr;
  iStore_document* m_pDocument = nullptr;
  const Sheet_control_services* m_pSheetServices = nullptr;
  std::vector<CWnd*> m_windows;
  std::vector<long> m_ids;                   // parallel to m_windows
  std::vector<CFitDlgControl*> m_controls;   // parallel to m_windows (null: not bound)
  std::vector<std::unique_ptr<CWnd>> m_owned;  // parallel to m_windows
  std::vector<CFitDlgControl*> m_uninitialised;
  std::vector<std::string> m_problems;
  std::vector<std::pair<long, std::string>> m_names;  // id and name of each named definition made
  CControlsManager m_manager;
  bool m_bInFlaggedSheet = false;
  bool m_bDrawsWindowless = true;
  std::unique_ptr<Windowless_statics> m_pWindowless;
  std::int32_t m_nEntityTypeId = -1;  // of the definition being built
};
