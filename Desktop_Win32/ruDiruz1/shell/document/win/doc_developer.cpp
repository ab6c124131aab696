// The developer commands of the project document: the build of the project's
// Basic, the rebuild of its user interface and the build output window.
#include <memory>
#include <string>
#include <vector>

#include "controls/edit/win/edit_text_ctrl.h"
#include "dialogs/win/dialog_entry_points.h"
#include "dialogs/win/find_in_files_dialog.h"
#include "editor/text/ascii_editor.h"
#include "dialogs/win/dyn_property_page.h"
#include "dialogs/win/entity_property_sheet.h"
#include "dialogs/win/user_dialog_controls.h"
#include "script/system_objects/win/dialog_slots.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_switches.h"
#include "platform/kernel/basic/store/source_search.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/vqprp/win/user_dialog.h"
#include "platform/vudure/entity_doc_item.h"
#include "assistance/user_informer.h"
#include "shell/document/developer_build.h"
#include "shell/document/document_texts.h"
#include "shell/document/win/document_frame.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/loop/trace_log.h"
#include "shell/resources/resource.h"

namespace {

void frame_status(const char* text) {
  if (iDocument_frame* frame = get_document_frame()) frame->SetStatusText(text);
}

}  // namespace

void CZeriVidDoc::BuildProject() {
  if ((m_nDeveloperState & developer_build::real_types_state) != 0) {
    AfxMessageBox(std::string(developer_build::real_types_refusal).c_str(), MB_OK);
    return;
  }
  m_nBuildState = 0;
  CVQEditTextCtrl::EndActiveUserInput();
  BeginWaitCursor();
  struct End_wait {
    CZeriVidDoc& doc;
    ~End_wait() { doc.EndWaitCursor(); }
  } end_wait{*this};
  const std::size_t failed = build_project_into(m_services.archive.store(), m_invariantOutput);
  m_missingSymbols = kernel::missing_symbols_report(m_basic.missing_symbols(m_services.archive.store()));
  m_bDebugInfoBuilt = viz_build_settings[build_setting::debug_info] != 0;
  trace_line("build: " + std::to_string(failed) + " module(s) do not compile");
}

Linking_state CZeriVidDoc::GetLinkingState() const {
  // nothing built in this session: the code is as it was loaded
  return {m_missingSymbols,
          !m_bDebugInfoBuilt || (viz_build_settings[build_setting::debug_info] != 0) == *m_bDebugInfoBuilt};
}

void CZeriVidDoc::OnShowLinkingErrors() {
  m_invariantOutput.clear();
  m_invariantOutput.add(linking_errors_text(GetLinkingState()));
  std::string title = "Linking errors";
  (void)ShowInvariantOutput(title);
}

void CZeriVidDoc::OnUpdateShowLinkingErrors(CCmdUI* pCmdUI) {
  const bool reported = linking_errors_reported(GetLinkingState());
  pCmdUI->Enable(reported ? TRUE : FALSE);
  pCmdUI->SetCheck(reported ? 1 : 0);
}

std::size_t CZeriVidDoc::RebuildAllBasic() {
  const std::vector<kernel::Module_build_failure> failures = m_basic.rebuild_all(m_services.archive.store());
  m_invariantOutput.clear();
  m_invariantOutput.add(build_output_lines(failures));
  m_missingSymbols = kernel::missing_symbols_report(m_basic.missing_symbols(m_services.archive.store()));
  m_bDebugInfoBuilt = viz_build_settings[build_setting::debug_info] != 0;
  trace_line("rebuild: " + std::to_string(failures.size()) + " module(s) do not compile");
  return failures.size();
}

void CZeriVidDoc::RebuildUserInterface() {
  if (IsClosing()) return;
  Ui_rebuild_scope rebuilding(ui_rebuild::user_interface);
  frame_status(std::string(developer_build::rebuilding_status).c_str());
  RefreshUserInterface(false);
  if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd()))
    for (POSITION pos = frame->m_listControlBars.GetHeadPosition(); pos;)
      if (auto* sheet = DYNAMIC_DOWNCAST(CEntityPropertySheet, static_cast<CControlBar*>(
                                                                   frame->m_listControlBars.GetNext(pos))))
        sheet->RefreshDynamicPages();
  frame_status(text_ready);
}

kernel::qItem* CZeriVidDoc::build_output_item(const std::string& text, std::shared_ptr<void>& made) {
  kernel::qStore& store = m_services.archive.store();
  kernel::qItem* settings = store.GetQItem(developer_build::settings_item);
  if (settings && !settings->is_deleted() &&
      store.set_property(*settings, developer_build::output_property, kernel::Property_value(text)))
    return settings;
  // The settings a repository holds do not change: the window gets an item of its own.
  const kernel::qType* type = settings ? &settings->GetType() : store.GetEntityType("sysSettings");
  if (!type || type->get_property_index(developer_build::output_property) < 0) return nullptr;
  kernel::qItem* item = store.create_item(*type);
  if (!item) return nullptr;
  const kernel::Item_id id = item->GetId();
  made = std::shared_ptr<void>(nullptr, [&store, id](void*) {
    if (kernel::qItem* own = store.find_item(id)) store.delete_item(*own);
  });
  store.set_property(*item, developer_build::output_property, kernel::Property_value(text));
  return item;
}

bool CZeriVidDoc::ShowOutputText(const std::string& text, bool empty_may_stay_hidden) {
  kernel::qStore& store = m_services.archive.store();
  std::shared_ptr<void> made;
  kernel::qItem* item = build_output_item(text, made);
  if (!item) return false;
  if (empty_may_stay_hidden) {
    const int dont_activate_empty = static_cast<int>(AfxGetApp()->GetProfileInt(
        developer_build::profile_section, developer_build::dont_activate_empty_output, 0));
    if (!output_is_shown(text, dont_activate_empty)) return true;
  }
  const kernel::CDialogDef* definition = store.ui_storage().GetDialogDef(developer_build::output_dialog);
  if (!definition) return true;
  if (ShowOutputOnUserBar(definition->id)) return true;
  counted_ptr<CEntityDocItem> server = CEntityDocItem::CreateItemCommunicator(store, *item);
  std::unique_ptr<CUserDialog> dialog = make_user_dialog(true);
  dialog->SetDocument(this);
  dialog->SetResizable(true);
  dialog->SetMaximized(false);
  dialog->SetDefaultFocus(true);
  if (made) dialog->KeepAlive(made);
  dialog->KeepAlive(std::make_shared<counted_ptr<CEntityDocItem>>(server));
  try {
    if (dialog->CreateFromDefinition(std::string(developer_build::output_dialog),
                                     std::string(developer_build::output_caption), server.get(), nullptr))
      dialog.release();  // listed: it deletes itself when it closes
  } catch (const basic_exeption& e) {
    trace_line(std::string("build output: ") + e.what());
  }
  return true;
}

bool CZeriVidDoc::ShowOutputOnUserBar(std::int32_t definition_id) {
  auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
  if (!frame) return false;
  for (POSITION pos = frame->m_listControlBars.GetHeadPosition(); pos;) {
    auto* sheet =
        DYNAMIC_DOWNCAST(CEntityPropertySheet, static_cast<CControlBar*>(frame->m_listControlBars.GetNext(pos)));
    if (!sheet || !sheet->m_hWnd || !sheet->IsWindowVisible()) continue;
    CVQDlgTabCtrl& tabs = sheet->GetTabCtrl();
    for (int i = 0; i < tabs.GetPageCount(); ++i) {
      auto* page = dynamic_cast<CDynPropertyPage*>(tabs.GetPage(i));
      if (!page || page->GetDefinitionId() != definition_id) continue;
      // the page comes forward; its text controls show the new text at the next idle pass
      tabs.ActivateTab(i);
      if (sheet->GetToggleBarState() == 0) sheet->Restore();
      if (page->m_hWnd) page->SetFocus();
      return true;
    }
  }
  return false;
}

bool CZeriVidDoc::ShowInvariantOutput(std::string&) { return ShowOutputText(m_invariantOutput.text(), true); }

void CZeriVidDoc::OnShowInvariantNotifications() { (void)ShowOutputText(m_invariantOutput.text(), false); }

void CZeriVidDoc::OnShowAllNotifications() {
  // The build's lines, then every notification waiting for the user.
  std::string text = m_invariantOutput.text();
  for (const std::string& line : informer.notifications()) text += line + "\n";
  (void)ShowOutputText(text, false);
}

void CZeriVidDoc::FindInBasicFiles() {
  if (headless()) return;
  using Tool = kernel::Source_search_tool;
  Tool tool(m_services.archive.store());
  Tool::Options& options = Tool::options();
  CFindInFilesDlg dialog(AfxGetMainWnd());
  // the tool's option bytes in their order, each to its switch
  int CFindInFilesDlg::*const switches[Tool::option_count] = {
      &CFindInFilesDlg::m_bMatchCase,     &CFindInFilesDlg::m_bModules,   &CFindInFilesDlg::m_bInvariants,
      &CFindInFilesDlg::m_bUserInterface, &CFindInFilesDlg::m_bTemplates, &CFindInFilesDlg::m_bLocalOnly,
      &CFindInFilesDlg::m_bWholeWord};
  for (std::size_t i = 0; i < Tool::option_count; ++i) dialog.*switches[i] = options[i] ? 1 : 0;
  const std::string selected = Ascii_editor::search_text().c_str();
  dialog.m_strText = CString((selected.empty() ? Tool::GetLastSearchStr() : selected).c_str());
  if (dialog.DoModal() != IDOK) return;
  for (std::size_t i = 0; i < Tool::option_count; ++i) options[i] = dialog.*switches[i] != 0;
  const std::size_t found = tool.FindInFiles(static_cast<LPCSTR>(dialog.m_strText));
  trace_line("find in files: " + std::to_string(found) + " line(s)");
  (void)ShowOutputText(tool.results_text(), false);
}

void CZeriVidDoc::ToggleFullBuild() {
  if (!m_bBuildLocked) m_bFullBuild = !m_bFullBuild;
  if (IsDeveloperStateSet(developer_build::real_types_state)) SetDeveloperState(developer_build::real_types_state, false);
  SetDeveloperState(1, true);
}

void CZeriVidDoc::OnSwitchDebugMode() { viz_set_debug_mode(!viz_get_debug_mode(), 0); }

void CZeriVidDoc::OnUpdateSwitchDebugMode(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(viz_get_debug_mode() ? 1 : 0);
}

void CZeriVidDoc::OnContextWatch() { ex_debug(!is_exception_debugging_switched_on()); }

void CZeriVidDoc::OnUpdateContextWatch(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(is_exception_debugging_switched_on() ? 1 : 0);
}

void CZeriVidDoc::OnUpdateShowHiddenProps(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bShowHiddenProps ? 1 : 0); }

void CZeriVidDoc::OnUpdateEnableOldInterface(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bOldInterface ? 1 : 0); }

void CZeriVidDoc::OnUpdateToggleFullBuild(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bFullBuild ? 1 : 0); }

namespace {

std::size_t build_setting_of(UINT id) {
  switch (id) {
    case ID_CREATE_DEBUG_INFO:
      return build_setting::debug_info;
    case ID_CREATE_SYNTAX_TREE:
      return build_setting::syntax_tree;
    default:
      return build_setting::trace_unknown_calls;
  }
}

}  // namespace

BOOL CZeriVidDoc::OnBuildSettingCommand(UINT id) {
  (void)toggle_build_setting(build_setting_of(id));
  return TRUE;
}

void CZeriVidDoc::OnUpdateBuildSetting(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(viz_build_settings[build_setting_of(pCmdUI->m_nID)] != 0 ? 1 : 0);
}

// Checked while refused check-outs are shown in a message box.
void CZeriVidDoc::OnUpdateAccessDeniedMessages(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(IsErrMsgHidden(access_denied_messages) ? 0 : 1);
}

void CZeriVidDoc::OnUpdateDeveloperFlagMark(CCmdUI* pCmdUI) {
  pCmdUI->Enable(FALSE);
  pCmdUI->SetCheck(IsDeveloperStateSet(developer_flag_mark) ? 1 : 0);
}

void CZeriVidDoc::OnUpdateNothingBehind(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

int CZeriVidDoc::RunDeveloperDialog(const std::string& name, const std::string& caption, CFitServer* item,
                                    bool resizable, bool maximized, int options) {
  return run_developer_dialog(*this, name, caption, item, resizable, maximized, options);
}
