// Opening documents: File Open, the recent files, the repository upgrade on
// Shift, new projects from templates, and the other running instances.
#include "shell/app/win/zerivid_app.h"

#include <objbase.h>
#include <shellapi.h>
#include <set>
#include <vector>

#include "assistance/process_monitor.h"
#include "common/controls/win/file_dialogs.h"
#include "dialogs/win/property_explorer.h"
#include "dialogs/win/type_folder_dialogs.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/viz_os/file_names.h"
#include "shell/app/app_rules.h"
#include "shell/app/win/zerivid_app.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/instance_messages.h"
#include "shell/frame/win/instance_peers.h"
#include "shell/frame/win/main_frame.h"
#include "shell/frame/win/zerivid_view.h"
#include "shell/loop/trace_log.h"
#include "shell/resources/resource.h"
#include "shell/settings/project_files.h"

namespace {

// Not SMTO_BLOCK: two instances that ask each other at once must each answer
// the other while they wait, or both would wait out the whole time.
constexpr UINT send_timeout = 20000;
constexpr UINT send_flags = SMTO_NORMAL | SMTO_ABORTIFHUNG;

std::string project_file_filter() {
  CString filter;
  if (!filter.LoadString(IDS_KAVRA_FILTER)) filter.LoadString(IDS_PROJECT_FILTER);
  return std::string(filter);
}

// Every other main window of this program, each once. The windows are listed
// before any is asked: a walk along the window order would end early when
// another program's window closes under it.
template <class Visit>
bool for_each_other_instance(HWND own, Visit visit) {
  struct Listing {
    HWND own;
    std::vector<HWND> found;
  } listing{own, {}};
  ::EnumWindows(
      [](HWND window, LPARAM lp) -> BOOL {
        auto* l = reinterpret_cast<Listing*>(lp);
        char name[101] = {};
        ::GetClassNameA(window, name, 100);
        if (window != l->own && std::string(name) == main_window_class) l->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&listing));
  std::set<HWND> tried;
  for (HWND window : listing.found)
    if (tried.insert(window).second && ::IsWindow(window) && visit(window)) return true;
  return false;
}

bool send_record(HWND window, const std::vector<std::uint8_t>& record, HWND own) {
  COPYDATASTRUCT data{};
  data.dwData = 0;
  data.cbData = static_cast<DWORD>(record.size());
  data.lpData = const_cast<std::uint8_t*>(record.data());
  DWORD_PTR answer = 0;
  const LRESULT sent = ::SendMessageTimeoutA(window, WM_COPYDATA, reinterpret_cast<WPARAM>(own),
                                             reinterpret_cast<LPARAM>(&data), send_flags, send_timeout, &answer);
  return sent && answer != 0 && ::IsWindow(window);
}

}  // namespace

void CZeriVidApp::OpenInNewInstance(const std::string& path, bool asTemplate) {
  std::string parameters;
  if (!new_instance_parameters(path, asTemplate, parameters)) {
    trace_line("open: a path with a quote is not handed to another instance");
    return;
  }
  ::ShellExecuteW(nullptr, L"open", viz_os::wide_text(m_strProgramPath).c_str(), viz_os::wide_text(parameters).c_str(),
                  nullptr, SW_SHOWNORMAL);
}

void CZeriVidApp::MakeUntitledProject(CDocument* pDoc) {
  auto* doc = DYNAMIC_DOWNCAST(CZeriVidDoc, pDoc);
  if (!doc) return;
  doc->SetPathName("", FALSE);
  doc->SetTitle("Untitled");
  // what the project asked to be run on it as a new project
  if (const std::string statement = doc->GetNewProjectStatement(); !statement.empty()) {
    const Basic_run_result run = doc->RunBasicCode(statement);
    trace_line(run.ok ? std::string("new-project statement ran") : "new-project statement failed: " + run.error);
  }
  GUID guid{};
  ::CoCreateGuid(&guid);
  trace_line("new project from a template");
}

CDocument* CZeriVidApp::OpenWithRepositoryUpgrade(LPCSTR lpszFileName) {
  CZeriVidDoc* doc = GetProjectDocument();
  const bool opened = doc && doc->OnOpenDocument(lpszFileName);
  if (!opened) {
    m_bUpgrade = FALSE;
    return CVQApp::OpenDocumentFile(lpszFileName);
  }
  if (AfxMessageBox("Do you want to upgrade all repositories?", MB_YESNO) == IDYES) {
    // Every repository of the project is written again in this program's format.
    const auto repositories = Services().archive.store().layer_count();
    status_progress_start(" ", 0, static_cast<int>(repositories) * 3, 1);
    // a step of the upgrade window for each repository
    auto progress = std::make_unique<CUpgradeRepProgress>(m_pMainWnd);
    progress->m_nSteps = static_cast<std::uint16_t>(repositories > 1 ? repositories - 1 : 0);
    if (!progress->CreateModeless()) progress.reset();
    for (std::uint32_t layer = 1; layer < repositories; ++layer) {
      status_progress_step(-1, "");
      status_progress_step(-1, "");
      status_progress_step(-1, "");
      if (progress) progress->Step();
    }
    progress.reset();
    status_progress_end();
  }
  m_bUpgrade = FALSE;
  return OpenDocumentFile(lpszFileName);
}

void CZeriVidApp::OnFileOpenCommand() {
  auto& archive = Services().archive;
  if (!(archive.words.mode & kernel::archive_mode::stay_open) && archive.has_document()) return;
  const std::string filter = project_file_filter();
  const std::string folder(GetDefaultProjectPath());
  Open_file_dialog dialog("vsp", filter.c_str(), nullptr, folder.c_str(), m_pMainWnd,
                          OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  if (dialog.Choose() != File_dialog::confirmed) return;
  const std::string name = dialog.GetFileName();
  if (!name.empty()) OpenDocumentFile(name.c_str());
}

BOOL CZeriVidApp::OnOpenRecentFileCommand(UINT nID) {
  auto& archive = Services().archive;
  if (!(archive.words.mode & kernel::archive_mode::stay_open) && archive.has_document()) return TRUE;
  if (!m_pRecentFileList) return TRUE;
  std::vector<std::string> entries;
  for (int i = 0; i < m_pRecentFileList->GetSize(); ++i) entries.push_back(std::string((*m_pRecentFileList)[i]));
  const int index = first_equal_recent_entry(entries, static_cast<int>(nID - ID_FILE_MRU_FIRST));
  if (index < 0 || index >= static_cast<int>(entries.size()) || entries[static_cast<std::size_t>(index)].empty())
    return TRUE;
  OpenDocumentFile(entries[static_cast<std::size_t>(index)].c_str());
  return TRUE;
}

bool CZeriVidApp::SendToRunningInstance(const std::string& first, const std::string& second, const std::string& third) {
  if (first.empty() || second.empty() || third.empty()) return false;
  // the record's texts are ANSI; a login the code page cannot hold is not asked about
  const auto a = ansi_record_text(first), b = ansi_record_text(second), c = ansi_record_text(third);
  if (!a || !b || !c) return false;
  const auto record = build_login_query(*a, *b, *c);
  if (!record) return false;
  HWND own = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  return for_each_other_instance(own, [&](HWND window) {
    // a login is only told to this same program run by the same user
    if (!same_program_process(window_process(window))) return false;
    return send_record(window, *record, own);
  });
}

bool CZeriVidApp::ActivateInstanceWithProject(const std::string& path) {
  if (path.empty() || !m_cmdInfo.values().IsPlainStart()) return false;
  // the record's paths are ANSI (a short name where the code page lacks a letter)
  const auto repositories = ansi_record_path(std::string(GetDefaultRepositoryPath()));
  const auto project = ansi_record_path(path);
  if (!repositories || !project) return false;
  const auto record = build_project_query(*repositories, *project);
  if (!record) return false;
  HWND own = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  return for_each_other_instance(own, [&](HWND window) {
    // the file is only left to an instance of the same user
    if (!same_user_process(window_process(window)) || !send_record(window, *record, own)) return false;
    bring_window_to_front(window);
    ::SetForegroundWindow(window);
    return true;
  });
}

bool CZeriVidApp::HandOverToRunningInstance(const CVQCommandLineInfo& cmdInfo) {
  if (cmdInfo.m_nShellCommand != CCommandLineInfo::FileOpen || cmdInfo.values().new_instance) return false;
  const std::string full(AfxFullPathName(cmdInfo.m_strFileName));
  if (full.empty() || !ActivateInstanceWithProject(full)) return false;
  trace_line("handed over: " + full);
  return true;
}

void CZeriVidApp::OnHistoryBack() {
  CMainFrame* frame = GetMainFrame();
  CZeriVidView* view = frame ? frame->GetActiveExplorerView() : nullptr;
  if (CVQPropertyExplorer* explorer = view ? view->GetExplorer() : nullptr) explorer->GoBack();
}

void CZeriVidApp::OnUpdateHistoryBack(CCmdUI* pCmdUI) {
  CMainFrame* frame = GetMainFrame();
  CZeriVidView* view = frame ? frame->GetActiveExplorerView() : nullptr;
  CVQPropertyExplorer* explorer = view ? view->GetExplorer() : nullptr;
  pCmdUI->Enable(explorer && explorer->GetHistory().CanGoBack());
}

void CZeriVidApp::OnHistoryForward() {
  CMainFrame* frame = GetMainFrame();
  CZeriVidView* view = frame ? frame->GetActiveExplorerView() : nullptr;
  if (CVQPropertyExplorer* explorer = view ? view->GetExplorer() : nullptr) explorer->GoForward();
}

void CZeriVidApp::OnUpdateHistoryForward(CCmdUI* pCmdUI) {
  CMainFrame* frame = GetMainFrame();
  CZeriVidView* view = frame ? frame->GetActiveExplorerView() : nullptr;
  CVQPropertyExplorer* explorer = view ? view->GetExplorer() : nullptr;
  pCmdUI->Enable(explorer && explorer->GetHistory().CanGoForward());
}

void CZeriVidApp::OnProcessMonitor() {
  CMainFrame* frame = GetMainFrame();
  if (process_monitor().is_running()) {
    process_monitor().stop();
    process_monitor().wait_for_thread(std::chrono::milliseconds(100));
    if (frame) frame->ResetStatusIndicators();
  } else if (frame) {
    frame->StartProcessMonitor();
  }
}

void CZeriVidApp::OnUpdateProcessMonitor(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(process_monitor().is_running());
}
