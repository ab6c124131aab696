/*
 * Runs the start sheet, a tabbed dialog for starting a project or opening a project, repository or
 * recent file, and carries out the choice. Pages fill a list box from a vector of file entries and
 * store each entry's position as item data, with negative values for fixed lines. On OK a page
 * copies the selected value to m_nChosen; after the modal loop ShowStartSheet asks which page was
 * active, turns the value into a path and opens it. The functions at the end create or open the
 * document, asking for a file when given no path.
 */
#include "shell/app/win/start_sheet.h"

#include "common/controls/win/file_dialogs.h"
#include "shell/app/app_rules.h"
#include "shell/app/win/zerivid_app.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/win/main_frame.h"
#include "shell/frame/menu_rules.h"
#include "shell/loop/trace_log.h"
#include "shell/resources/resource.h"
#include "platform/viz_os/file_names.h"

namespace {

CString text_of(UINT id, const char* fallback) {
  CString s;
  // A string missing from the resources gives the fallback instead of an empty label.
  if (!s.LoadString(id)) s = fallback;
  return s;
}

std::vector<CVQFileEntryInfo> recent_entries() {
  std::vector<CVQFileEntryInfo> entries;
  CWinApp* app = AfxGetApp();
  if (!app || !app->m_pRecentFileList) return entries;
  for (int i = 0; i < app->m_pRecentFileList->GetSize(); ++i) {
    const std::string full((*app->m_pRecentFileList)[i]);
    // Name and folder are kept apart because the list shows the name alone; chosen_path joins them
    // again.
    if (!full.empty()) entries.push_back({name_from_full_name(full), folder_from_full_name(full)});
  }
  return entries;
}

// Returns the item's stored value and not its row, so the answer holds however the list box orders
// its lines; none comes back when nothing is selected.
int chosen_value(HWND list, int none) {
  const int selected = static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0));
  return selected == LB_ERR ? none : static_cast<int>(::SendMessageA(list, LB_GETITEMDATA, selected, 0));
}

void end_sheet(CWnd* page) {
  HWND sheet = ::GetParent(page->m_hWnd);
  // Posted and not sent, so the double-click handler can return before the sheet acts on OK.
  if (sheet) ::PostMessageA(sheet, WM_COMMAND, IDOK, 0);
}

// The full name of the entry chosen on a page, empty when none is.
template <class Page>
std::string chosen_path(const Page& page) {
  const int value = page.m_nChosen;
  // Negative values are the fixed lines and have no path. With three entries, 0 to 2 pass and 3
  // gives an empty string.
  if (value < 0 || value >= static_cast<int>(page.m_entries.size())) return {};
  const auto& entry = page.m_entries[static_cast<std::size_t>(value)];
  return VQFullNameFromPatchAndName(entry.folder, entry.name);
}

}  // namespace

// Puts in the fixed lines, then the files, and selects the first row at the end. A row carries its
// value as item data: the given number for a fixed line, the index in entries for a file.
void fill_start_list(HWND list, const std::vector<std::pair<std::string, int>>& fixed,
                     const std::vector<CVQFileEntryInfo>& entries) {
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  // the list keeps wide text: names outside the ANSI code page show whole
  const auto add = [list](const std::string& text) {
    const std::wstring wide = viz_os::wide_text(text);
    return static_cast<int>(::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
  };
  for (const auto& [text, value] : fixed) ::SendMessageA(list, LB_SETITEMDATA, add(text), value);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].name;
    const std::wstring wide = viz_os::wide_text(name);
    // A second entry with the same name is skipped. The stored values still match the vector,
    // because i counts skipped entries too.
    if (::SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wide.c_str())) != LB_ERR)
      continue;
    const int at = add(name);
    ::SendMessageA(list, LB_SETITEMDATA, at, static_cast<LPARAM>(i));
  }
  ::SendMessageA(list, LB_SETCURSEL, 0, 0);
}

CString CRecentProjectListBox::GetItemTipText(int index) {
  CWinApp* app = AfxGetApp();
  // An index outside the recent list, such as -1, gives an empty tip.
  if (!app || !app->m_pRecentFileList || index < 0 || index >= app->m_pRecentFileList->GetSize()) return CString();
  return recent_file_tip(std::string((*app->m_pRecentFileList)[index])).c_str();
}

// ---- pages ----

BEGIN_MESSAGE_MAP(CNewDocPage, CVQPage)
ON_LBN_DBLCLK(IDC_START_LIST, OnListDoubleClick)
END_MESSAGE_MAP()

CNewDocPage::CNewDocPage(bool offer_empty_template)
    : CVQPage(IDD_NEW_DOC_PAGE), m_bEmptyTemplate(offer_empty_template) {
  if (auto* app = CVQApp::GetVQApp()) m_folder = std::string(app->GetDefaultTemplatePath());
}

BOOL CNewDocPage::OnInitDialog() {
  CVQDialog::OnInitDialog();
  std::vector<std::pair<std::string, int>> fixed;
  // ShowStartSheet tests for -2 and -1; being negative, they cannot collide with an entry's index.
  if (m_bEmptyTemplate) fixed.push_back({std::string(text_of(IDS_EMPTY_TEMPLATE, "(Empty template)")), -2});
  fixed.push_back({std::string(text_of(IDS_FIND_MORE_TEMPLATES, "(Find more templates...)")), -1});
  m_entries.clear();
  VQFilesList(m_pattern, m_folder, m_entries, 0);
  fill_start_list(::GetDlgItem(m_hWnd, IDC_START_LIST), fixed, m_entries);
  return TRUE;
}

void CNewDocPage::OnOK() {
  // The value is copied out of the list box because ShowStartSheet looks at m_nChosen after the
  // modal loop has ended. No selection counts as the empty template.
  m_nChosen = chosen_value(::GetDlgItem(m_hWnd, IDC_START_LIST), -2);
  CVQPage::OnOK();
}

void CNewDocPage::OnListDoubleClick() { end_sheet(this); }

BEGIN_MESSAGE_MAP(COpenDocPage, CVQPage)
ON_LBN_DBLCLK(IDC_START_LIST, OnListDoubleClick)
END_MESSAGE_MAP()

COpenDocPage::COpenDocPage(std::string pattern, std::string folder, bool recent_files)
    : CVQPage(IDD_OPEN_DOC_PAGE),
      m_pattern(std::move(pattern)),
      m_folder(std::move(folder)),
      m_bRecentFiles(recent_files) {}

BOOL COpenDocPage::OnInitDialog() {
  CVQDialog::OnInitDialog();
  m_entries.clear();
  if (m_bRecentFiles) m_entries = recent_entries();
  VQFilesList(m_pattern, m_folder, m_entries, 0);
  // The one fixed line has the value -1, for which chosen_path gives an empty path and
  // ShowStartSheet goes on to a file dialog.
  fill_start_list(::GetDlgItem(m_hWnd, IDC_START_LIST), {{std::string(text_of(IDS_MORE_FILES, "(More Files...)")), -1}},
                  m_entries);
  return TRUE;
}

void COpenDocPage::OnOK() {
  // No selection is treated like the fixed line.
  m_nChosen = chosen_value(::GetDlgItem(m_hWnd, IDC_START_LIST), -1);
  CVQPage::OnOK();
}

void COpenDocPage::OnListDoubleClick() { end_sheet(this); }

BEGIN_MESSAGE_MAP(OpenRecentProjectPage, CVQPage)
ON_LBN_DBLCLK(IDC_RECENT_LIST, OnListDoubleClick)
END_MESSAGE_MAP()

OpenRecentProjectPage::OpenRecentProjectPage() : CVQPage(IDD_RECENT_PAGE) {}

BOOL OpenRecentProjectPage::OnInitDialog() {
  CVQDialog::OnInitDialog();
  // Subclassing has to come before the fill, which uses m_list.m_hWnd.
  m_list.SubclassDlgItem(IDC_RECENT_LIST, this);
  m_entries = recent_entries();
  fill_start_list(m_list.m_hWnd, {}, m_entries);
  return TRUE;
}

void OpenRecentProjectPage::OnOK() {
  // Without a list window there is nothing to ask, and -1 leads to the file dialog just as an
  // empty selection does.
  m_nChosen = m_list.m_hWnd ? chosen_value(m_list.m_hWnd, -1) : -1;
  CVQPage::OnOK();
}

void OpenRecentProjectPage::OnListDoubleClick() { end_sheet(this); }

// ---- the sheet ----

CStartSheet::CStartSheet(Multi_tab_ctrl_info& info, int flags, bool offer_empty_template)
    : CModalSheet(info, "Kavra 10.1", std::string(text_of(IDS_SHEET_OK, "OK")),
                  std::string(text_of(IDS_SHEET_CANCEL, "Cancel")), ""),
      m_newPage(offer_empty_template),
      m_projectPage("*.vsp", CVQApp::GetVQApp() ? std::string(CVQApp::GetVQApp()->GetDefaultProjectPath()) : "", false),
      m_repositoryPage("*.vsr", CVQApp::GetVQApp() ? std::string(CVQApp::GetVQApp()->GetDefaultRepositoryPath()) : "",
                       false) {
  // The flags are a bit set; a page whose bit is missing gets no tab, though its member still
  // exists.
  if (flags & start_sheet_recent) m_tab.AddPage(std::string(text_of(38, "")), 357, 0, &m_recentPage, 0, 0);
  if (flags & start_sheet_new)
    m_tab.AddPage(std::string(text_of(IDS_NEW_PROJECT_TAB, "New project")), 356, 0, &m_newPage, 0, 0);
  if (flags & start_sheet_open)
    m_tab.AddPage(std::string(text_of(IDS_OPEN_PROJECT_TAB, "Open project")), 357, 0, &m_projectPage, 0, 0);
  if (flags & start_sheet_repository)
    m_tab.AddPage(std::string(text_of(IDS_OPEN_REPOSITORY_TAB, "Open repository")), 358, 0, &m_repositoryPage, 0, 0);
}

// The tab control was given pointers to member pages, so they are taken out before those members
// are destroyed.
CStartSheet::~CStartSheet() { m_tab.RemoveAllPages(); }

int CStartSheet::GetChosenPage() {
  // Pages are told apart by address. The result is 0 when none matches, and ShowStartSheet then
  // does nothing.
  CVQPage* page = m_tab.GetLastActivatedPage();
  if (page == &m_newPage) return start_sheet_new;
  if (page == &m_projectPage) return start_sheet_open;
  if (page == &m_repositoryPage) return start_sheet_repository;
  if (page == &m_recentPage) return start_sheet_recent;
  return 0;
}

void CStartSheet::Hide() {
  // After DoModal the window may already be gone, hence the check on the handle.
  if (m_hWnd && ::IsWindow(m_hWnd)) ShowWindow(SW_HIDE);
}

// ---- the application's side ----

void CZeriVidApp::ShowStartSheet(int mode) {
  auto& archive = Services().archive;
  // "a store is open" means a project here: the default repository alone does not count
  const std::uint32_t state = archive.has_document() ? archive.words.state : (archive.words.state & ~4u);
  // With no document the bit of value 4 is masked off, so a state of 5 is judged as 1; with one,
  // the state goes in unchanged.
  if (!start_sheet_shown(mode, state, archive.words.mode)) {
    trace_line("start sheet: not shown");
    return;
  }
  Multi_tab_ctrl_info info;
  CStartSheet sheet(info, start_sheet_pages, false);
  trace_line("start sheet: shown");
  const INT_PTR result = sheet.DoModal();
  // A result of -1 means the dialog could not be shown; like Cancel, it leaves the current
  // document alone.
  if (result == IDCANCEL || result == -1) return;
  sheet.Hide();
  switch (sheet.GetChosenPage()) {
    case start_sheet_new: {
      // -2 starts an empty project, -1 passes an empty path so that a file dialog asks for the
      // template, and an index gives the template's path. An index outside the entries does
      // nothing.
      const int value = sheet.m_newPage.m_nChosen;
      if (value == -2)
        NewEmptyProject();
      else if (value == -1)
        NewProjectFromTemplate("");
      else if (const std::string path = chosen_path(sheet.m_newPage); !path.empty())
        NewProjectFromTemplate(path);
      break;
    }
    case start_sheet_open: {
      const std::string path = chosen_path(sheet.m_projectPage);
      // An empty path stands for the fixed line or for no selection.
      if (path.empty())
        BrowseAndOpenProject("");
      else
        OpenDocumentFile(path.c_str());
      break;
    }
    case start_sheet_repository: {
      const std::string path = chosen_path(sheet.m_repositoryPage);
      if (path.empty())
        BrowseAndOpenRepository("");
      else
        OpenDocumentFile(path.c_str());
      break;
    }
    case start_sheet_recent: {
      const std::string path = chosen_path(sheet.m_recentPage);
      // This page has no fixed line, so an empty path comes from having nothing selected, as with
      // an empty list, and browsing takes its place.
      if (path.empty())
        BrowseAndOpenProject("");
      else
        OpenDocumentFile(path.c_str());
      break;
    }
    default:
      break;
  }
}

// Handles three cases: no project document yet, where MFC's own File New runs; one holding an open
// project, which is closed first; and one without, which is filled directly.
void CZeriVidApp::NewEmptyProject() {
  CZeriVidDoc* kept = GetProjectDocument();
  if (!kept) {
    CWinApp::OnFileNew();
    return;
  }
  // The one project document serves the whole run: the new project goes into it.
  if (Services().archive.has_document()) {
    // Cancelling the save prompt ends the command here, before the open project is closed.
    if (!kept->SaveModified()) return;
    kept->OnCloseDocument();
  }
  // The views and the main frame are told only once the new document has been set up.
  if (kept->OnNewDocument()) {
    kept->ReloadViews();
    if (CMainFrame* main = GetMainFrame()) main->OnDocumentOpened();
  }
}

namespace {

// Returns the chosen file name, or an empty string when the dialog is not confirmed, which the
// callers take as giving up.
std::string ask_for_file(const char* extension, UINT filter_id, const char* fallback_filter,
                         const std::string& folder) {
  CString filter;
  if (!filter.LoadString(filter_id)) filter = fallback_filter;
  // OFN_NOCHANGEDIR keeps browsing from moving the process's current directory, against which the
  // recent-file menu shortens its names.
  Open_file_dialog dialog(extension, filter, nullptr, folder.c_str(), AfxGetMainWnd(), OFN_NOCHANGEDIR);
  if (dialog.Choose() != File_dialog::confirmed) return {};
  return dialog.GetFileName();
}

}  // namespace

CDocument* CZeriVidApp::NewProjectFromTemplate(const std::string& given) {
  std::string path = given;
  if (path.empty())
    path = ask_for_file("vst", IDS_TEMPLATE_FILTER, "Templete Files (*.vst) |*.vst||",
                        std::string(GetDefaultTemplatePath()));
  if (path.empty()) return nullptr;
  // The flag is up for this one open and is lowered before the result is looked at, so a null
  // document does not leave it set for the next ordinary open.
  m_bOpenAsTemplate = TRUE;
  CDocument* pDoc = OpenDocumentFile(path.c_str());
  m_bOpenAsTemplate = FALSE;
  if (pDoc) MakeUntitledProject(pDoc);
  return pDoc;
}

CDocument* CZeriVidApp::BrowseAndOpenProject(const std::string& given) {
  std::string path = given;
  if (path.empty()) {
    CString filter;
    // A second filter string is tried when the first is missing from the resources.
    if (!filter.LoadString(IDS_KAVRA_FILTER)) filter.LoadString(IDS_PROJECT_FILTER);
    Open_file_dialog dialog("vsp", filter, nullptr, std::string(GetDefaultProjectPath()).c_str(), AfxGetMainWnd(),
                            OFN_NOCHANGEDIR);
    if (dialog.Choose() != File_dialog::confirmed) return nullptr;
    path = dialog.GetFileName();
  }
  return path.empty() ? nullptr : OpenDocumentFile(path.c_str());
}

CDocument* CZeriVidApp::BrowseAndOpenRepository(const std::string& given) {
  std::string path = given;
  if (path.empty())
    path = ask_for_file("vsr", IDS_REPOSITORY_FILTER, "Repository Files (*.vsr) |*.vsr||",
                        std::string(GetDefaultRepositoryPath()));
  // Null covers a cancelled dialog as well as an open that gave no document.
  return path.empty() ? nullptr : OpenDocumentFile(path.c_str());
}
