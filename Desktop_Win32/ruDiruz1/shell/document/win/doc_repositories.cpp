// The File menu's repository commands and what they ask of the window side.
#include "shell/document/win/zerivid_doc.h"

#include "dialogs/win/select_repository_dialog.h"
#include "shell/document/win/document_frame.h"
#include "shell/loop/trace_log.h"

void CZeriVidDoc::OnAddRepository() {
  const bool added = m_repositories.AddRepository();
  trace_line(std::string("add repository: ") + (added ? "added" : "nothing added"));
}

void CZeriVidDoc::OnRemoveRepository() {
  const bool removed = m_repositories.RemoveRepository();
  trace_line(std::string("remove repository: ") + (removed ? "removed" : "nothing removed"));
}

// Runs the dialog modally over the main window. Any way of closing it other than OK gives -1, so a
// caller has to test for that before using the result as a choice.
int CZeriVidDoc::choose_repository(const std::vector<std::string>& names) {
  CSelectRepositoryDialog dialog(names, AfxGetMainWnd());
  if (dialog.DoModal() != IDOK) return -1;
  return dialog.m_nSelected;
}

void CZeriVidDoc::commit_open_main_transaction() {
  // The commit needs a main thread, a store state on it and an open transaction. If one of them is
  // missing the call does nothing, so callers need not check first.
  if (qThread* thread = m_services.store.main_thread(); thread && thread->store_state)
    if (thread->store_state->has_open_transaction()) thread->commit_transaction(false, false);
}

void CZeriVidDoc::OnUpdateAllRepositories() {
  const bool updated = m_repositories.UpdateAllRepositories();
  trace_line(std::string("update all repositories: ") + (updated ? "ok" : "failed"));
}

std::optional<std::string> CZeriVidDoc::ask_open_name(const std::string& default_extension, const std::string& filter,
                                                      const std::string& initial_name) {
  // An empty extension goes in as null, which keeps CFileDialog from appending one to a name typed
  // without it.
  CFileDialog dialog(TRUE, default_extension.empty() ? nullptr : default_extension.c_str(), initial_name.c_str(),
                     0x1004, filter.c_str(), AfxGetMainWnd());
  // Cancelling gives nullopt, which a caller can tell from a path.
  if (dialog.DoModal() != IDOK) return std::nullopt;
  return std::string(dialog.GetPathName());
}

// The three progress calls look the frame up each time and are dropped when there is none, so the
// same work also runs for a document without a frame.
void CZeriVidDoc::progress_start(const std::string& text, int low, int high, int step) {
  if (iDocument_frame* frame = get_document_frame()) frame->StartDocumentProgress(text, low, high, step);
}

void CZeriVidDoc::progress_step() {
  if (iDocument_frame* frame = get_document_frame()) frame->StepDocumentProgress();
}

void CZeriVidDoc::progress_end() {
  if (iDocument_frame* frame = get_document_frame()) frame->EndDocumentProgress();
}

// Only the flag is set here, so the document is still open when this returns.
void CZeriVidDoc::close_at_late_idle() { SetFlag(close_at_next_late_idle, true); }
