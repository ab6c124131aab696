// Saving: Save, Save As, the framework's write, the close question and the workspace file.
#include "shell/document/win/zerivid_doc.h"

#include <cstdio>

#include "assistance/progress_popup_rules.h"
#include "controls/edit/win/edit_text_ctrl.h"
#include "assistance/user_informer.h"
#include "platform/viz_os/file_names.h"
#include "shell/loop/trace_log.h"
#include "shell/document/win/document_frame.h"
#include "shell/document/document_paths.h"
#include "shell/document/workspace_file.h"

BOOL CZeriVidDoc::Save() {
  const bool saved = m_rules.Save();
  trace_line(std::string("save: ") + std::string(m_strPathName) + (saved ? " ok" : " failed"));
  return saved ? TRUE : FALSE;
}

BOOL CZeriVidDoc::SaveAs() {
  const bool saved = m_rules.SaveAs();
  // The path is read after the rules have run, so the trace names the file the document has then,
  // not the one it had before.
  trace_line(std::string("save as: ") + std::string(m_strPathName) + (saved ? " ok" : " failed"));
  return saved ? TRUE : FALSE;
}

BOOL CZeriVidDoc::DoSave(LPCSTR lpszPathName, BOOL bReplace) {
  // MFC passes null when no name is given. A std::string cannot be built from null, so the rules
  // get an empty string instead.
  const bool saved = m_rules.DoSave(lpszPathName ? lpszPathName : "", bReplace != FALSE);
  trace_line(std::string("save as: ") + std::string(m_strPathName) + (saved ? " ok" : " failed"));
  return saved ? TRUE : FALSE;
}

// Brings what the windows still hold into the store, in this order: open editor, view states,
// toolbar statistics, table state. It has to run before the store is written, or those changes are
// not in the file.
void CZeriVidDoc::commit_pending_edits() {
  // what a text control collects is written back first
  (void)CVQEditTextCtrl::EndActiveUserInput();
  // GetNextView moves pos on by itself; views that keep no project state fail the cast and are
  // passed over.
  POSITION pos = GetFirstViewPosition();
  while (pos)
    if (auto* view = dynamic_cast<iProject_state_view*>(GetNextView(pos))) view->StoreViewState();
  // the views' tables share one library: its state goes into the store once
  store_toolbar_statistics();
  std::string error;
  // A failure here is traced and does not stop the caller.
  if (!m_presentations.save_state(m_services.archive.store(), error)) trace_line("table state not stored: " + error);
}

// Replaces MFC's own version, so framework calls that save the file follow the same rules as the
// Save command.
BOOL CZeriVidDoc::DoFileSave() { return Save(); }

BOOL CZeriVidDoc::OnSaveDocument(LPCSTR lpszPathName) {
  // The popup lasts as long as this local object, so it is also taken down when the rules throw.
  const Work_progress progress(*this, saving_progress_title, lpszPathName ? lpszPathName : "");
  return m_rules.OnSaveDocument(lpszPathName ? lpszPathName : "") ? TRUE : FALSE;
}

CZeriVidDoc::Work_progress::Work_progress(const CZeriVidDoc& doc, const char* title, const std::string& path) {
  // A headless document leaves before m_shown is set, so the destructor stops only a popup that
  // was started here.
  if (doc.headless()) return;
  m_shown = true;
  // Just the file name is shown: in C:\work\plan.txt the last separator is at 7, so the text
  // starts at 8 with plan.txt. A path without a separator is shown whole.
  informer.StartProgress(title, path.substr(path.find_last_of("\\/") == std::string::npos ? 0 : path.find_last_of("\\/") + 1), -1, -1, work_progress_delay,
                         static_cast<long>(work_progress_colour), progress_popup::keep_coordinate,
                         progress_popup::keep_coordinate);
}

CZeriVidDoc::Work_progress::~Work_progress() {
  if (m_shown) informer.StopProgress();
}

BOOL CZeriVidDoc::SaveModified() {
  if (m_rules.SaveModifiedWithoutAsking()) return TRUE;
  // Reached only when the rules cannot settle it alone; MFC then asks the user, and a Yes comes
  // back through DoFileSave.
  return COleDocument::SaveModified();
}

BOOL CZeriVidDoc::CanCloseFrame(CFrameWnd* pFrame) {
  // The flag has to be set before the base call, because MFC may call SaveModified from inside it.
  if (m_rules.CloseFrameWithoutQuestion()) SetFlag(0x8000000, true);
  return COleDocument::CanCloseFrame(pFrame);
}

std::string CZeriVidDoc::GetWorkspacePath(const std::string& path) const { return workspace_path_for(path); }

void CZeriVidDoc::SaveWorkspace(const std::string& path) {
  // The state of the active view, when it shows this document.
  std::vector<std::uint8_t> state;
  bool has_state = false;
  if (CFrameWnd* main = get_document_main_frame_wnd()) {
    CFrameWnd* active = main->GetActiveFrame();
    CView* view = active ? active->GetActiveView() : nullptr;
    if (view && view->GetDocument() == this)
      if (auto* stateful = dynamic_cast<iProject_state_view*>(view)) {
        state = encode_view_state(stateful->GetViewState());
        has_state = true;
      }
  }
  // A missing view state goes in as null, not as an empty vector, so that the two stay distinct.
  // The bytes are complete before the file is opened, since "wb" empties an existing one.
  const auto bytes = encode_workspace(has_state ? &state : nullptr, empty_edit_workspace());
  FILE* f = viz_os::open_file(path, "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void CZeriVidDoc::OnFileSaveCommand() { Save(); }

void CZeriVidDoc::OnFileSaveAsCommand() { SaveAs(); }

void CZeriVidDoc::OnSaveAsTemplate() {
  const bool saved = m_rules.SaveAsTemplate();
  trace_line(std::string("save as template: ") + std::string(m_strPathName) + (saved ? " ok" : " failed"));
}

// A database project is not made into a template.
void CZeriVidDoc::OnUpdateSaveAsTemplate(CCmdUI* pCmdUI) { pCmdUI->Enable(IsBoundToDatabase() ? FALSE : TRUE); }
