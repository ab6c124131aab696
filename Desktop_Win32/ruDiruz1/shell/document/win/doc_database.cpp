// Creating a database for the open project: the engine is chosen from the
// settings file's registered data sources and its library loaded and attached.
// The kernel here has no database library interface, so no library offers a
// create function and the command ends once the library is attached.
#include <windows.h>

#include <string>

#include "dialogs/win/db_select_dialog.h"
#include "platform/kernel/store/archive_codes.h"
#include "shell/document/store_service.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/loop/trace_log.h"
#include "shell/settings/abstract_ini_settings.h"
#include "shell/settings/data_sources.h"

namespace {

// Document type bits.
constexpr std::uint32_t doc_type_typed = 0x400;
constexpr std::uint32_t doc_type_developer = 0x8000;
// Project flags the commands change.
constexpr std::uint32_t project_typed = 0x400;
constexpr std::uint32_t project_developer = 0x8000;
constexpr std::uint32_t project_data_bits = 0x80 | 0x20 | 0x100;
// Option flags that disable both commands.
constexpr std::uint32_t option_no_database = 0x2 | 0x4;

// The library of an engine: a bare name is looked for beside the program, with
// ".dll" added when it has no extension.
std::string engine_library_path(const std::string& name) {
  std::string path = name;
  const std::size_t leaf = path.find_last_of("\\/");
  if (path.find('.', leaf == std::string::npos ? 0 : leaf) == std::string::npos) path += ".dll";
  const bool absolute = path.size() > 1 && (path[1] == ':' || (path[0] == '\\' && path[1] == '\\'));
  if (absolute) return path;
  char program[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string folder(program, length);
  folder = folder.substr(0, folder.find_last_of("\\/") + 1);
  return folder + path;
}

}  // namespace

bool CZeriVidDoc::CanConnectToDB(bool) const {
  return (m_services.archive.words.state & kernel::archive_state::store_open) != 0;
}

void CZeriVidDoc::OnCreateDeveloperDatabase() {
  m_services.archive.words.project &= ~project_developer;
  CreateNewDatabase(true);
}

void CZeriVidDoc::OnUpdateCreateDatabase(CCmdUI* pCmdUI) {
  pCmdUI->Enable((m_services.archive.words.option & option_no_database) == 0 ? TRUE : FALSE);
}

void CZeriVidDoc::CreateDatabase() {
  kernel::Store_archive_words& words = m_services.archive.words;
  if (words.doc_type & doc_type_typed) words.project |= project_developer;
  words.project &= ~project_data_bits;
  CreateNewDatabase(false);
}

void CZeriVidDoc::CreateNewDatabase(bool developer) {
  if (!CanConnectToDB(true)) return;
  if (qThread* thread = m_services.store.main_thread(); thread && thread->store_state)
    if (thread->store_state->has_open_transaction()) thread->commit_transaction(true, false);
  struct Wait_cursor {
    Wait_cursor() { AfxGetApp()->BeginWaitCursor(); }
    ~Wait_cursor() { AfxGetApp()->EndWaitCursor(); }
  } wait;
  kernel::Store_archive_words& words = m_services.archive.words;
  if (words.doc_type & doc_type_developer) words.project &= ~project_typed;

  std::string engine;
  HMODULE library = LoadDBLibrary(engine);
  if (!library) return;
  // Attach it: a library loaded before goes unless it is the same one, which
  // then holds one reference too many.
  if (m_hDbLibrary == library) {
    ::FreeLibrary(library);
  } else {
    if (m_hDbLibrary) ::FreeLibrary(m_hDbLibrary);
    m_hDbLibrary = library;
  }
  m_strDbConnection.clear();
  const bool data_only = !(words.doc_type & doc_type_typed) && !developer;
  trace_line("database engine attached: " + engine + (data_only ? " (data)" : " (developer)"));
  // No create function: the kernel knows no database library interface.
}

HMODULE CZeriVidDoc::LoadDBLibrary(std::string& name) {
  if (name.empty()) {
    CAbstractIniSettings* settings = GetIniSettings();
    CDbSelectDialog dialog(
        data_source_rows(settings),
        [settings](const std::string& chosen) { return data_source_setting(settings, chosen); }, AfxGetMainWnd());
    name = static_cast<LPCSTR>(dialog.Select());
    if (name.empty()) return nullptr;
  }
  const std::string path = engine_library_path(name);
  HMODULE library = ::LoadLibraryA(path.c_str());
  if (library) return library;
  const DWORD error = ::GetLastError();
  LPSTR text = nullptr;
  ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  trace_line("database library not loaded: " + path);
  ::MessageBoxA(nullptr, text ? text : "", "Error", MB_ICONINFORMATION);
  if (text) ::LocalFree(text);
  return nullptr;
}
