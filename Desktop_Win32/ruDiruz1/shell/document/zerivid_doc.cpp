#include "shell/document/zerivid_doc.h"

#include "platform/viz_os/file_names.h"
#include "platform/viz_os/global_app_state.h"
#include "platform/vqprp/vq_app.h"
#include "shell/settings/command_line.h"
#include "shell/loop/trace_log.h"
#include "shell/resources/resource.h"
#include "shell/document/document_frame.h"
#include "shell/document/document_paths.h"

IMPLEMENT_DYNAMIC(CZeriVidDoc, COleDocument)

BEGIN_MESSAGE_MAP(CZeriVidDoc, COleDocument)
ON_COMMAND(ID_FILE_CLOSE, OnFileCloseCommand)
ON_COMMAND(ID_FILE_SAVE, OnFileSaveCommand)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAsCommand)
ON_COMMAND(ID_SAVE_AS_ALT, OnFileSaveAsCommand)
ON_COMMAND(ID_RELEASE_PROJECT, OnReleaseProject)
END_MESSAGE_MAP()

std::string document_name_for_save_as;

CZeriVidDoc::CZeriVidDoc(Shell_services& services)
    : m_services(services), m_store(services.archive, services.store), m_rules(*this, m_store) {
  m_msgBoxReporter.show = [](const std::string& text) { AfxMessageBox(text.c_str(), MB_ICONERROR); };
  m_debugReporter.SetReportFile(kErrorReportFile, 1);
  m_debugReporter.SetDocument(this);
  m_fileReporter.SetReportFile(kErrorReportFile, 1);
}

iDocument_frame* GetDocumentFrame() { return dynamic_cast<iDocument_frame*>(AfxGetMainWnd()); }

CFrameWnd* GetDocumentMainFrameWnd() {
  CWnd* main = AfxGetMainWnd();
  return main ? DYNAMIC_DOWNCAST(CFrameWnd, main) : nullptr;
}

const iDocument_application* GetDocumentApplication() {
  return dynamic_cast<const iDocument_application*>(AfxGetApp());
}

CZeriVidDoc::~CZeriVidDoc() {
  iDocument_frame* frame = GetDocumentFrame();
  if (!frame) return;
  frame->OnDocumentDestroyed(this);
  CWnd* main = AfxGetMainWnd();
  if (!(m_services.archive.words.mode & kernel::archive_mode::stay_open) && main->m_hWnd) main->PostMessage(WM_CLOSE);
}

std::string CZeriVidDoc::TitleFromPath(const std::string& path) { return ::TitleFromPath(path); }

BOOL CZeriVidDoc::IsModified() {
  // A change the kernel made counts as well as one the framework was told about.
  return m_bModified || m_services.archive.is_modified();
}

// --- host face of the open and save rules

std::string CZeriVidDoc::path_name() const { return std::string(m_strPathName); }

void CZeriVidDoc::set_path_name(const std::string& path, bool add_to_recent_files) {
  if (path.empty()) {
    m_strPathName.Empty();
    return;
  }
  SetPathName(path.c_str(), add_to_recent_files ? TRUE : FALSE);
}

void CZeriVidDoc::set_title(const std::string& title) { SetTitle(title.c_str()); }

std::optional<std::string> CZeriVidDoc::ask_save_name(const std::string& default_extension, const std::string& filter,
                                                      const std::string& initial_name) {
  CFileDialog dialog(FALSE, default_extension.empty() ? nullptr : default_extension.c_str(), initial_name.c_str(),
                     0x1006, filter.c_str(), AfxGetMainWnd());
  if (dialog.DoModal() != IDOK) return std::nullopt;
  return std::string(dialog.GetPathName());
}

void CZeriVidDoc::show_message(const std::string& text) { AfxMessageBox(text.c_str(), MB_OK); }

bool CZeriVidDoc::ask_yes_no(const std::string& text) { return AfxMessageBox(text.c_str(), MB_YESNO) == IDYES; }

void CZeriVidDoc::status_text(const std::string& text) {
  if (iDocument_frame* frame = GetDocumentFrame()) frame->SetStatusText(text.c_str());
}

bool CZeriVidDoc::copy_file(const std::string& from, const std::string& to) {
  return ::CopyFileW(viz_os::wide_text(from).c_str(), viz_os::wide_text(to).c_str(), FALSE) != FALSE;
}

bool CZeriVidDoc::headless() const {
  const iDocument_application* app = GetDocumentApplication();
  return app && app->IsHeadless();
}

void CZeriVidDoc::CloseFrame(CFrameWnd* pFrame) {
  if (!CanCloseFrame(pFrame)) return;  // asks to save when this is its last frame
  bool other = false;
  for (POSITION pos = GetFirstViewPosition(); pos && !other;) {
    CView* view = GetNextView(pos);
    other = view && view->GetParentFrame() != pFrame;
  }
  if (other) {
    pFrame->DestroyWindow();
    return;
  }
  TraceLine("document window closed: the project closes");
  // The project goes first (views release the store, it is unloaded), then the window;
  // with its last view gone the document itself goes, and this object with it.
  OnCloseDocument();
  if (::IsWindow(pFrame->m_hWnd)) pFrame->DestroyWindow();
}

void CZeriVidDoc::ReleaseViews() {
  for (POSITION pos = GetFirstViewPosition(); pos;)
    if (auto* view = dynamic_cast<iProject_state_view*>(GetNextView(pos))) view->ReleaseStore();
}

void CZeriVidDoc::ReloadViews() {
  for (POSITION pos = GetFirstViewPosition(); pos;)
    if (auto* view = dynamic_cast<iProject_state_view*>(GetNextView(pos))) view->ReloadStore();
}

void CZeriVidDoc::set_application_closing() { global_app_state.set_state(Global_app_state::closing, true); }

void CZeriVidDoc::post_close_main_window() {
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
}

void CZeriVidDoc::refresh_frame_title() {
  if (CFrameWnd* main = GetDocumentMainFrameWnd()) main->OnUpdateFrameTitle(TRUE);
}

void CZeriVidDoc::write_recent_file_list() {
  if (CWinApp* app = AfxGetApp(); app && app->m_pRecentFileList) app->m_pRecentFileList->WriteList();
}

bool CZeriVidDoc::make_backup() const {
  const iDocument_application* app = GetDocumentApplication();
  return app && app->GetMakeBackup();
}

namespace {

const CVQApp* vq_app() { return dynamic_cast<const CVQApp*>(AfxGetApp()); }

}  // namespace

std::string CZeriVidDoc::default_project_path() const {
  const CVQApp* app = vq_app();
  std::string path = app ? std::string(app->GetDefaultProjectPath()) : std::string();
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

std::string CZeriVidDoc::default_repository_path() const {
  const CVQApp* app = vq_app();
  return app ? std::string(app->GetDefaultRepositoryPath()) : std::string();
}

std::string CZeriVidDoc::take_name_for_save_as() { return std::exchange(document_name_for_save_as, {}); }

bool CZeriVidDoc::close_instead_of_conversion() const { return g_bCloseInsteadOfConversion; }

void CZeriVidDoc::ReleaseProject(BOOL bConfirm, const std::string&) {
  if (bConfirm) (void)AfxMessageBox("Do you want release this project?", MB_ICONWARNING | MB_YESNO);
}

void CZeriVidDoc::OnReleaseProject() { ReleaseProject(TRUE, {}); }
