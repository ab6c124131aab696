// Opening a project: the archive's result dispatch, initialisation and the workspace.
#include "shell/document/zerivid_doc.h"

#include <cstdio>
#include <vector>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/viz_os/file_names.h"
#include "shell/loop/trace_log.h"
#include "shell/document/document_frame.h"
#include "shell/document/workspace_file.h"

BOOL CZeriVidDoc::OnOpenDocument(LPCSTR lpszPathName) {
  // The variables of an earlier project do not carry over.
  m_basic.reset();
  // A null path is passed on as an empty string, since the rules object takes over the decision
  // and its answer becomes the result.
  const bool opened = m_rules.OnOpenDocument(lpszPathName ? lpszPathName : "");
  if (opened) SetModifiedFlag(FALSE);
  return opened ? TRUE : FALSE;
}

BOOL CZeriVidDoc::OnNewDocument() {
  // A new project is made from the start sheet, which this program does not carry yet.
  return FALSE;
}

// Expects the archive's store to hold the opened project already, as the application name and the
// icon are read from it.
void CZeriVidDoc::InitializeOpenedDocument(BOOL) {
  auto& store = m_services.archive.store();
  m_strAppName = m_basic.application_name(store).c_str();
  TraceLine("application name: " + std::string(m_strAppName));
  m_pColorManager->SetSensorController(&m_services.store.controller());
  m_pColorManager->Attach(this);
  RefreshUserInterface();
  if (iDocument_frame* frame = GetDocumentFrame()) frame->ReloadUserBars();
  TraceLine("document initialised: " + std::string(m_strPathName.IsEmpty() ? GetTitle() : m_strPathName));
}

void CZeriVidDoc::RefreshUserInterface() {
  const long icon_id = m_basic.app_icon_id(m_services.archive.store());
  // MAKEINTRESOURCE carries a 16-bit id, so ids outside 1 to 65535 give no icon. LR_SHARED leaves
  // the handle's lifetime to the system, so it must not be destroyed here.
  m_hAppIcon = icon_id > 0 && icon_id <= 0xFFFF
                   ? static_cast<HICON>(
                         ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(icon_id), IMAGE_ICON, 16, 16, LR_SHARED))
                   : nullptr;
}

Basic_run_result CZeriVidDoc::RunBasicCode(const std::string& statements) {
  kernel::qStore& store = m_services.archive.store();
  Store_service& service = m_services.store;
  qThread* thread = service.main_thread();
  // Without a main thread, or with the service bound to a different store, the statements run
  // directly and no transaction is committed here.
  if (!thread || service.bound_store() != &store) return m_basic.run_code(store, statements);
  // The changes go into the main thread's transaction, committed for the listeners.
  Basic_run_result result;
  {
    // The scope ends before the commit below. Should run_code throw, the scope is still left
    // properly and the commit is skipped.
    kernel::Store_write_scope scope(*thread);
    result = m_basic.run_code(store, statements);
  }
  thread->commit_transaction(true, false);
  return result;
}

void CZeriVidDoc::LoadWorkspace(const std::string& path) {
  // A workspace file that cannot be opened is passed over silently.
  std::FILE* in = viz_os::open_file(path, "rb");
  if (!in) return;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[4096];
  // Reads in blocks of up to 4096 bytes and appends just the count received, so a 5000-byte file
  // arrives as 4096 and then 904.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(in);
  if (auto header = ReadWorkspaceHeader(bytes))
    TraceLine("workspace: " + std::to_string(header->view_count) + " view(s)");
}
