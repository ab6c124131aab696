// Creating a database for the open project: the engine is chosen from the
// settings file's registered data sources and its library loaded and attached.
// The kernel here has no database library interface, so no library offers a
// create function and the command ends once the library is attached.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assistance/user_informer.h"
#include "platform/viz_os/file_names.h"

#include "dialogs/win/database_dialogs.h"
#include "dialogs/win/db_select_dialog.h"
#include "platform/kernel/store/archive_codes.h"
#include "shell/document/database_project.h"
#include "shell/document/document_texts.h"
#include "shell/document/store_service.h"
#include "shell/document/win/document_frame.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/loop/trace_log.h"
#include "shell/settings/activity_register.h"
#include "shell/settings/abstract_ini_settings.h"
#include "shell/settings/app_ini_settings.h"
#include "shell/settings/data_sources.h"

namespace {

// Document type bits.
constexpr std::uint32_t doc_type_typed = 0x400;
// 0x400 and 0x8000 occur twice in this group: here they are tested in words.doc_type, below they
// are changed in words.project. The two words are separate, so the constants must not be swapped
// even though the values match.
constexpr std::uint32_t doc_type_developer = 0x8000;
// Project flags the commands change.
constexpr std::uint32_t project_typed = 0x400;
constexpr std::uint32_t project_developer = 0x8000;
// Together 0x1A0; CreateDatabase clears all three bits in one step.
constexpr std::uint32_t project_data_bits = 0x80 | 0x20 | 0x100;
// Option flags that disable both commands.
constexpr std::uint32_t option_no_database = 0x2 | 0x4;

// The library of an engine: a bare name is looked for beside the program, with
// ".dll" added when it has no extension.
std::string engine_library_path(const std::string& name) {
  std::string path = name;
  const std::size_t leaf = path.find_last_of("\\/");
  // The search for a dot starts at the last separator, so a dot in a folder name does not pass for
  // an extension: "C:\v1.2\engine" becomes "C:\v1.2\engine.dll", while "engine.drv" stays as it
  // is.
  if (path.find('.', leaf == std::string::npos ? 0 : leaf) == std::string::npos) path += ".dll";
  // A drive letter or a leading double backslash counts as absolute. Anything else,
  // "sub\engine.dll" included, is joined to the program's folder. The size test protects the read
  // of path[1].
  const bool absolute = path.size() > 1 && (path[1] == ':' || (path[0] == '\\' && path[1] == '\\'));
  if (absolute) return path;
  char program[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string folder(program, length);
  // The + 1 keeps the trailing separator, so the name can be appended directly. With no separator
  // at all npos + 1 wraps to 0 and the folder is empty.
  folder = folder.substr(0, folder.find_last_of("\\/") + 1);
  return folder + path;
}

}  // namespace

// The argument is ignored; the answer depends only on whether the archive's store is open.
bool CZeriVidDoc::CanConnectToDB(bool) const {
  return (m_services.archive.words.state & kernel::archive_state::store_open) != 0;
}

void CZeriVidDoc::OnCreateDeveloperDatabase() {
  // The flag must change before the call, since CreateNewDatabase goes by the project word as it
  // finds it.
  m_services.archive.words.project &= ~project_developer;
  CreateNewDatabase(true);
}

void CZeriVidDoc::OnUpdateCreateDatabase(CCmdUI* pCmdUI) {
  pCmdUI->Enable((m_services.archive.words.option & option_no_database) == 0 ? TRUE : FALSE);
}

// Sets up the project word for the plain command: the developer flag is added for a typed document
// and left as it was for others, then the data bits are dropped.
void CZeriVidDoc::CreateDatabase() {
  kernel::Store_archive_words& words = m_services.archive.words;
  if (words.doc_type & doc_type_typed) words.project |= project_developer;
  words.project &= ~project_data_bits;
  CreateNewDatabase(false);
}

// Commits what is open, lets the user pick an engine, then goes one of two ways: a setting that
// parses as a server binding continues in CreateDatabaseProject, any other text is taken as a
// library name. The developer argument affects only the label in the last trace line.
void CZeriVidDoc::CreateNewDatabase(bool developer) {
  if (!CanConnectToDB(true)) return;
  if (qThread* thread = m_services.store.main_thread(); thread && thread->store_state)
    if (thread->store_state->has_open_transaction()) thread->commit_transaction(true, false);
  // A guard object, so that each of the early returns below ends the wait cursor too.
  struct Wait_cursor {
    Wait_cursor() { AfxGetApp()->BeginWaitCursor(); }
    ~Wait_cursor() { AfxGetApp()->EndWaitCursor(); }
  } wait;
  kernel::Store_archive_words& words = m_services.archive.words;
  if (words.doc_type & doc_type_developer) words.project &= ~project_typed;

  // the engine: a registered data source's setting names a database server, or a library
  CAbstractIniSettings* settings = GetIniSettings();
  CDbSelectDialog select(
      data_source_rows(settings),
      [settings](const std::string& chosen) { return data_source_setting(settings, chosen); }, AfxGetMainWnd());
  // Not const, because LoadDBLibrary takes the name by reference. An empty text means nothing was
  // chosen and ends the command with the former library still attached.
  std::string engine = static_cast<LPCSTR>(select.Select());
  if (engine.empty()) return;
  if (const std::optional<Db_binding> binding = parse_data_source(engine)) {
    CreateDatabaseProject(*binding);
    return;
  }
  HMODULE library = LoadDBLibrary(engine);
  if (!library) return;
  // Attach it: a library loaded before goes unless it is the same one, which
  // then holds one reference too many.
  if (m_hDbLibrary == library) {
    ::FreeLibrary(library);
  } else {
    // The former library is freed only now that the new one is loaded, so a failed load leaves the
    // old attachment untouched.
    if (m_hDbLibrary) ::FreeLibrary(m_hDbLibrary);
    m_hDbLibrary = library;
  }
  m_strDbConnection.clear();
  // The label is "(data)" only for a document without the typed bit when developer is false;
  // either one alone turns it into "(developer)".
  const bool data_only = !(words.doc_type & doc_type_typed) && !developer;
  trace_line("database engine attached: " + engine + (data_only ? " (data)" : " (developer)"));
  // No create function: the kernel knows no database library interface.
}

// The name goes in and out: an empty one is filled from the selection dialog and the caller sees
// the choice. Returns null when the dialog gives no name or the load fails, and only the failed
// load shows a message. The caller owns the reference that a successful load adds.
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
  // Read at once, because a later system call can overwrite the thread's error code.
  const DWORD error = ::GetLastError();
  LPSTR text = nullptr;
  ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  trace_line("database library not loaded: " + path);
  ::MessageBoxA(nullptr, text ? text : "", "Error", MB_ICONINFORMATION);
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, which must go back through
  // LocalFree. If no text was found the pointer is still null, hence the test here and the empty
  // string in the box.
  if (text) ::LocalFree(text);
  return nullptr;
}

// --- database projects ---

void CZeriVidDoc::CloseDatabaseProject() {
  // The archive holds a plain pointer to the guard that m_check_out_guard owns, so the pointer is
  // withdrawn before the guard is destroyed. Calling this with nothing attached is harmless: both
  // resets do nothing and the close is skipped.
  m_services.archive.set_write_guard(nullptr);
  m_check_out_guard.reset();
  if (m_database.connected()) {
    m_database.close();
    trace_line("database project closed");
  }
}

void CZeriVidDoc::InstallCheckOutGuard() {
  // The document owns the guard, and both callbacks capture this, so the guard must go no later
  // than the document. It is given the current store before the archive starts to consult it.
  m_check_out_guard = std::make_unique<Check_out_guard>(
      m_database, [this](const kernel::qItem& item) { return AskCheckOut(item); },
      [this](const std::string& text) { ReportRefusedCheckOut(text); });
  m_check_out_guard->reset(m_services.archive.store());
  m_services.archive.set_write_guard(m_check_out_guard.get());
}

void CZeriVidDoc::ReportRefusedCheckOut(const std::string& text) {
  trace_line("check out refused: " + text);
  // The trace line is written in every case; the box is left out without a user interface or when
  // the user has hidden messages of this kind.
  if (!headless() && !IsErrMsgHidden(access_denied_messages)) AfxMessageBox(text.c_str(), MB_ICONWARNING);
}

bool CZeriVidDoc::AskDatabaseLogin(std::string& user, std::string& password) {
  // With nobody to ask the answer is false, which ends the callers' retry loops instead of letting
  // them spin through their tries.
  if (headless()) return false;
  // The box reports 0 when the login was accepted, so 0 becomes true here.
  return informer.show_login_msg_box(user, password) == 0;
}

// The binding is taken by value because a missing project name is filled in below. Every check
// that can refuse, and the file prompt, comes before the present database is let go, so cancelling
// up to there changes nothing.
void CZeriVidDoc::CreateDatabaseProject(Db_binding binding) {
  // no database for types whose indexes name properties they do not have
  if (const std::string refusal = invalid_index_message(invalid_index_fields(m_services.archive.store()));
      !refusal.empty()) {
    trace_line("database not created: invalid index fields");
    informer.message_box(refusal, MB_OK);
    Activity_register(8, 5) << "\nDatabase creation error!\n" << refusal << "\n";
    return;
  }
  const std::string title = static_cast<LPCSTR>(GetTitle());
  // The title is cut at the first character of the set: "Plant 7" gives "Plant". When none occurs,
  // find_first_of returns npos and substr keeps the whole title.
  if (binding.project.empty()) binding.project = title.substr(0, title.find_first_of(" #%;/\\"));
  // the file is named first (the project's own file is proposed); nothing is
  // written to it before the database holds the project
  std::string path = proposed_project_file(static_cast<LPCSTR>(GetPathName()), title);
  if (!prompt_save_name(path, true)) return;
  // no login and no database for a file the project cannot be saved as
  if (!project_file_can_be_written(path)) {
    trace_line("database not created: the project file cannot be written: " + path);
    AfxMessageBox(project_file_refusal(path).c_str(), MB_OK);
    return;
  }
  // Noted before CloseDatabaseProject, after which connected() could no longer tell whether there
  // was a database to lose.
  const bool was_attached = m_database.connected();
  CloseDatabaseProject();
  std::string user, password;
  bool created = false;
  for (int tries = 0; !created && tries < 3; ++tries) {
    // Cancelling the login leaves the loop at once, without using up the remaining tries. The user
    // name typed before is passed in again at the next try.
    if (!AskDatabaseLogin(user, password)) break;
    created = m_database.create(m_services.archive, binding, user, password);
    // The characters are overwritten after each use, whether or not the database was created, so
    // the typed password does not stay in this string.
    std::fill(password.begin(), password.end(), '\0');
    if (!created) {
      trace_line("database not created: " + m_database.error());
      AfxMessageBox(("New database was not created.\n" + m_database.error()).c_str(), MB_ICONERROR);
    }
  }
  if (!created) {
    // the database the project was read from is let go: only reopening brings it back
    if (was_attached) AfxMessageBox(text_new_database_not_created_reopen, MB_OK);
    return;
  }
  // The guard is installed only once the database exists, and LoadDBSettings needs the open
  // connection to start the timers.
  InstallCheckOutGuard();
  LoadDBSettings();
  trace_line("database project created: " + binding.project + " in " + binding.database);
  // The database is already made at this point. If the save fails, the project stays connected to
  // it but is not registered with the application.
  if (!DoSave(path.c_str(), TRUE)) {
    AfxMessageBox(text_save_document_failed, MB_OK);
    return;
  }
  RegisterDatabaseWithApplication(binding.database, binding.server + ":" + std::to_string(binding.port));
}

// Three outcomes are told apart: no interface ends silently, a failure is reported while the
// database stays in place, and success is traced with the number received. The callback lets the
// registration commit whatever transaction is open on the main thread.
void CZeriVidDoc::RegisterDatabaseWithApplication(const std::string& name, const std::string& location) {
  kernel::qStore& store = m_services.archive.store();
  const App_registration done = m_basic.register_with_application(store, name, location, [this] {
    if (qThread* thread = m_services.store.main_thread(); thread && thread->store_state)
      if (thread->store_state->has_open_transaction()) thread->commit_transaction(false, false);
  });
  if (done.outcome == App_registration::Outcome::no_interface) return;
  if (done.outcome == App_registration::Outcome::failed) {
    trace_line("the application did not register the database " + name + ": " + done.error);
    if (!headless())
      AfxMessageBox(("The database was created, but the application could not register it:\n" + done.error).c_str(),
                    MB_ICONWARNING);
    return;
  }
  trace_line("database registered with the application: " + name + " at " + location + " (" +
             std::to_string(done.number) + ")");
  // Rights are written only after a successful registration, and only when a v_system object
  // exists.
  if (v_system) v_system->save_rights_to_db();
}

bool CZeriVidDoc::SaveRightsToDatabase() {
  // False here means there is no database, and nothing is shown; false further down means the
  // write failed, and that is reported.
  if (!m_database.connected()) return false;
  if (!m_database.save_rights(m_access_rights)) {
    trace_line("access rights not saved: " + m_database.error());
    if (!headless()) AfxMessageBox(m_database.error().c_str(), MB_ICONERROR);
    return false;
  }
  trace_line("access rights saved: " + std::to_string(m_access_rights.get_user_groups_count()) + " user groups");
  return true;
}

Check_out_guard::Answer CZeriVidDoc::AskCheckOut(const kernel::qItem& item) {
  Check_out_guard::Answer answer;
  // Without a user interface the default answer is returned as it was constructed, and no dialog
  // opens.
  if (headless()) return answer;
  bool apply_to_all = true;
  CSSAskDialog dialog(AfxGetMainWnd());
  const int result = dialog.Ask(check_out_question(item), apply_to_all);
  answer.apply_to_all = apply_to_all;
  // Only Yes and No count as decisions; any other result, such as closing the dialog, becomes
  // cancelled.
  answer.end = result == IDYES ? Ask_end::yes : result == IDNO ? Ask_end::no : Ask_end::cancelled;
  return answer;
}

// Connects a project just read from its file to the database named in its store. It returns early
// for a project without a binding and for one saved offline; if the login or the read fails, the
// copy from the file remains in use. The guard, the settings and the rights follow only after the
// project was read from the database.
void CZeriVidDoc::attach_database(const std::string& path) {
  CloseDatabaseProject();
  const std::optional<Db_binding> binding = binding_of(m_services.archive.store());
  if (!binding) return;
  if (works_offline(m_services.archive.store())) {
    // saved while offline: it stays so until the user goes online
    InstallCheckOutGuard();
    trace_line("database project opened offline: " + binding->project);
    return;
  }
  std::string user, password;
  const iDocument_application* app = get_document_application();
  // A login from the command line serves the first try only, since have_login is cleared below. If
  // that login is refused and there is no user interface, the second try ends in AskDatabaseLogin,
  // so the server is contacted once.
  bool have_login = app && app->CommandLineLogin(user, password);
  bool connected = false;
  for (int tries = 0; !connected && tries < 3; ++tries) {
    if (!have_login && !AskDatabaseLogin(user, password)) break;
    have_login = false;
    connected = m_database.connect(*binding, user, password);
    // Overwritten before the outcome is looked at, so a refused password is gone too and the next
    // try starts from a fresh entry.
    std::fill(password.begin(), password.end(), '\0');
    if (!connected) {
      trace_line("database login refused: " + m_database.error());
      if (!headless()) AfxMessageBox(m_database.error().c_str(), MB_ICONERROR);
    }
  }
  if (!connected) {
    trace_line("database project not opened: the project file's copy is shown");
    // Neither a guard nor timers are set up on this path, because no database stands behind the
    // project.
    return;
  }
  bool opened;
  {
    // The replacement covers only the read itself; it has ended before a failure box opens or the
    // guard is given the store.
    Store_replacement replacing(m_services.store, m_services.archive);
    opened = m_database.open(m_services.archive, path, default_repository_path());
  }
  if (!opened) {
    trace_line("database project not opened: " + m_database.error());
    if (!headless())
      AfxMessageBox(("The project could not be read from its database: " + m_database.error() +
                     "\nThe copy in the project file is shown.")
                        .c_str(),
                    MB_ICONERROR);
    // The login worked but the read did not, so the connection is closed again: connected() must
    // not be true for a project shown from its file.
    m_database.close();
    return;
  }
  // The guard is installed after the read, so it starts from the items the database delivered and
  // is not consulted while they are loaded.
  InstallCheckOutGuard();
  LoadDBSettings();
  if (!m_database.load_rights(m_access_rights)) {
    // none are taken from a damaged set: the project opens with no rights read
    trace_line("access rights not read: " + m_database.error());
    if (!headless()) AfxMessageBox(m_database.error().c_str(), MB_ICONWARNING);
  }
  trace_line("database project opened: " + binding->project + " as " + m_database.store().login() + ", " +
             std::to_string(m_services.archive.store().item_count(0)) + " items");
}

void CZeriVidDoc::OnUpdateDataControl(CCmdUI* pCmdUI) { pCmdUI->Enable(m_database.connected() ? TRUE : FALSE); }

void CZeriVidDoc::OnCheckInAllData() {
  if (!m_database.connected()) return;
  // Edits still pending in the user interface must reach the store first, or they would be missing
  // from the check-in.
  commit_pending_edits();
  kernel::qStore& store = m_services.archive.store();
  // The guard knows which items were made since its last reset. Without a guard the list is empty
  // and the check-in goes ahead with no items named as new.
  const std::vector<std::uint32_t> made = m_check_out_guard ? m_check_out_guard->new_items(store)
                                                            : std::vector<std::uint32_t>{};
  if (!m_database.check_in_all(store, made)) {
    trace_line("check in refused: " + m_database.error());
    AfxMessageBox(m_database.error().c_str(), MB_ICONERROR);
    return;
  }
  // what was made here is the database's now
  if (m_check_out_guard) m_check_out_guard->reset(store);
  trace_line("checked in");
}

void CZeriVidDoc::OnGetLatestVersion() {
  if (!m_database.connected()) return;
  commit_pending_edits();
  bool ok = false;
  std::vector<std::uint32_t> changed;
  // The read runs inside the main transaction, and its result comes out through the captured ok,
  // as the lambda returns nothing.
  RunInMainTransaction([&] { ok = m_database.get_latest(m_services.archive.store(), &changed); });
  if (!ok) {
    trace_line("latest version not read: " + m_database.error());
    AfxMessageBox(m_database.error().c_str(), MB_ICONERROR);
    return;
  }
  // The store now holds what the database delivered; the guard starts over from it, so items
  // received from others are not later taken for items made here.
  if (m_check_out_guard) m_check_out_guard->reset(m_services.archive.store());
  // the items changed, by name (the first twenty), for the trace
  std::string names;
  const kernel::qStore& store = m_services.archive.store();
  // The limit applies to the entries looked at, not to the names found. With 25 changes, two of
  // the first twenty no longer in the store, the line says "25 changed" and lists 18 names.
  for (std::size_t i = 0; i < changed.size() && i < 20; ++i)
    if (const kernel::qItem* item = store.find_item(kernel::Item_id{0, changed[i]}))
      names += (names.empty() ? "" : ", ") + item->GetDisplayText();
  trace_line("latest version read: " + std::to_string(changed.size()) + " changed" +
             (names.empty() ? std::string() : " (" + names + ")"));
}

void CZeriVidDoc::OnUndoCheckOut() {
  if (!m_database.connected()) return;
  if (!m_database.undo_check_out()) {
    AfxMessageBox(m_database.error().c_str(), MB_ICONERROR);
    return;
  }
  // The guard is told that its check-outs are gone only after the database gave them up; on
  // failure it keeps its record.
  if (m_check_out_guard) m_check_out_guard->released();
  trace_line("check out undone");
}

bool CZeriVidDoc::CheckNewPassword(const std::string& password, const std::string& repeated) {
  // The optional carries the reason for a refusal, so an empty one means the password is accepted.
  const std::optional<std::string> refusal = new_password_refusal(password, repeated);
  if (!refusal) return true;
  AfxMessageBox(refusal->c_str(), MB_ICONERROR);
  return false;
}

bool CZeriVidDoc::ChangePassword() {
  if (!m_database.connected()) return false;
  // Only a refused new password opens the dialog again. Cancelling or any answer from the database
  // leaves the loop, a wrong old password included.
  for (;;) {
    CModifyPassDlg dialog(AfxGetMainWnd());
    if (dialog.DoModal() != IDOK) return false;
    const std::string old_password = static_cast<LPCSTR>(dialog.m_strOld);
    const std::string new_password = static_cast<LPCSTR>(dialog.m_strNew);
    const std::string repeated = static_cast<LPCSTR>(dialog.m_strRepeated);
    if (!CheckNewPassword(new_password, repeated)) continue;
    const kernel::database::Password_change result = m_database.store().change_password(old_password, new_password);
    // The text can be empty, in which case no box is shown, yet the trace line is still written.
    const std::string_view text = password_change_text(result);
    if (!text.empty())
      AfxMessageBox(std::string(text).c_str(),
                    result == kernel::database::Password_change::changed ? MB_OK : MB_ICONERROR);
    trace_line("password change: " + std::string(text));
    return result == kernel::database::Password_change::changed;
  }
}

// --- online and offline, disconnection, settings, login again ---

namespace {

// The calling store thread's interaction mode is 2 while a database command runs.
class Interaction_mode {
public:
  // Remembers the present mode and sets 2; the destructor puts the old mode back on every way out.
  // Without a thread or store state both ends do nothing.
  explicit Interaction_mode(qThread* thread) : m_state(thread ? thread->store_state : nullptr) {
    if (m_state) {
      m_mode = m_state->mode.load();
      m_state->mode = 2;
    }
  }
  ~Interaction_mode() {
    if (m_state) m_state->mode = m_mode;
  }
  // A copy would restore the mode a second time, possibly after it had been changed again, so
  // copying is ruled out.
  Interaction_mode(const Interaction_mode&) = delete;
  Interaction_mode& operator=(const Interaction_mode&) = delete;

private:
  kernel::qThread_store_state* m_state;
  std::uint16_t m_mode = 0;
};

// The wait cursor calls must balance, so begin and end are tied to one object's lifetime and
// copies, which would end it twice, are forbidden.
struct Wait_cursor {
  Wait_cursor() { AfxGetApp()->BeginWaitCursor(); }
  ~Wait_cursor() { AfxGetApp()->EndWaitCursor(); }
  Wait_cursor(const Wait_cursor&) = delete;
  Wait_cursor& operator=(const Wait_cursor&) = delete;
};

// Document type bits the database commands clear and test.
constexpr std::uint32_t doc_type_database = 0x10;
constexpr std::uint32_t doc_type_switchable = 0x20;
// OnDisconnectFromDB clears this bit together with the database, switchable and offline bits,
// 0x1B0 in all. The two bits after them hold choices from the options dialog and survive a
// disconnection.
constexpr std::uint32_t doc_type_item_states = 0x80;
constexpr std::uint32_t doc_type_offline = 0x100;
constexpr std::uint32_t doc_type_names_explicit = 0x1000;
constexpr std::uint32_t doc_type_check_in_disabled = 0x2000;
constexpr std::uint32_t connection_disconnected = 0x280001;

std::optional<std::uint32_t> registry_dword(HKEY key, const char* name) {
  DWORD value = 0, size = sizeof(value), type = 0;
  // size goes in as the room available, so a longer value makes the query fail instead of
  // overrunning the variable. The type is checked as well, since a short value of another type
  // would also fit.
  if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> ini_number(CAbstractIniSettings* settings, const char* key) {
  int value = 0;
  // A missing or unread settings file, a missing key and a negative number all count as not set.
  // Zero is kept as a real value. Without the sign test -1 would turn into 4294967295 in the cast.
  if (!settings || !settings->IsParsed() || !settings->GetInt("", key, value) || value < 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// A size chosen in "Database options" goes into the settings file, which is
// written again at once; a file that was not read is neither made nor replaced.
void remember_db_options(std::optional<std::uint32_t> cache_size, std::optional<std::uint32_t> read_buffer) {
  CAbstractIniSettings* settings = GetIniSettings();
  // False ends it before the file is touched. An empty optional stands for a size the user did not
  // change.
  if (!store_db_options(settings, cache_size, read_buffer)) return;
  // Only this settings class can be written back, so with another kind the sizes are stored in
  // memory and no file is saved.
  auto* file = dynamic_cast<CAppIniSettings*>(settings);
  if (!file) return;
  if (file->SaveXml())
    trace_line("database options written to " + file->FilePath());
  else
    trace_line("database options not written: the settings file " + file->FilePath() + " could not be replaced");
}

std::string windows_name(BOOL (*read)(LPWSTR, LPDWORD)) {
  wchar_t buffer[256] = {};
  // The size is counted in characters, not bytes, and matches the buffer above. If the call fails
  // an empty name is returned.
  DWORD size = 256;
  if (!read(buffer, &size)) return {};
  return viz_os::utf8_text(std::wstring(buffer));
}

BOOL WINAPI read_user_name(LPWSTR buffer, LPDWORD size) { return ::GetUserNameW(buffer, size); }
BOOL WINAPI read_computer_name(LPWSTR buffer, LPDWORD size) { return ::GetComputerNameW(buffer, size); }

}  // namespace

bool CZeriVidDoc::IsBoundToDatabase() const {
  // The binding is read from the store, not from the live connection, so a project that is offline
  // or whose login failed still counts as bound. The const_cast only serves to reach the store
  // from a const method.
  return binding_of(const_cast<CZeriVidDoc*>(this)->m_services.archive.store()).has_value();
}

bool CZeriVidDoc::IsWorkingOffline() const {
  return IsBoundToDatabase() && works_offline(const_cast<CZeriVidDoc*>(this)->m_services.archive.store());
}

// The entry shows a check mark while the project is offline, since the same command switches both
// ways.
void CZeriVidDoc::OnUpdateWorkOffline(CCmdUI* pCmdUI) {
  pCmdUI->Enable(IsBoundToDatabase() ? TRUE : FALSE);
  pCmdUI->SetCheck(IsWorkingOffline() ? 1 : 0);
}

// A toggle: the store's own state decides the direction. An outstanding build blocks both
// directions, and a failure in either one returns before the document type, the guard or the save
// request is touched.
void CZeriVidDoc::OnWorkOffline() {
  if (!IsBoundToDatabase()) return;
  if (IsFlagSet(build_outstanding)) {
    AfxMessageBox("Switching online/offline without Build is impossible", MB_OK);
    return;
  }
  // Set for the whole switch, the login boxes included, and undone by the destructor on each
  // return.
  Interaction_mode mode(m_services.store.main_thread());
  commit_pending_edits();
  kernel::qStore& store = m_services.archive.store();
  if (works_offline(store)) {
    SetFlag(back_online_clears, false);
    // The last login name is offered again; the password always has to be typed.
    std::string user = m_database.store().login(), password;
    bool online = false;
    for (int tries = 0; !online && tries < 3; ++tries) {
      if (!AskDatabaseLogin(user, password)) break;
      online = m_database.go_online(store, user, password);
      std::fill(password.begin(), password.end(), '\0');
      if (!online) {
        trace_line("not back online: " + m_database.error());
        AfxMessageBox(m_database.error().c_str(), MB_ICONERROR);
      }
    }
    if (!online) return;
    LoadDBSettings();
    // The type bit follows the state in the store and is changed only after the switch has
    // succeeded, here and in the other branch.
    m_services.archive.words.doc_type &= ~doc_type_offline;
    trace_line("back online as " + user);
  } else {
    // The guard's pending items are collected first, because go_offline needs the list and the
    // guard is reset at the end.
    const std::vector<std::uint32_t> pending = m_check_out_guard ? m_check_out_guard->pending_items(store)
                                                                 : std::vector<std::uint32_t>{};
    if (!m_database.go_offline(store, pending)) {
      trace_line("not offline: " + m_database.error());
      AfxMessageBox(m_database.error().c_str(), MB_ICONERROR);
      return;
    }
    m_services.archive.words.doc_type |= doc_type_offline;
    trace_line("working offline");
    // Going offline can succeed and still leave a message. It is shown as a warning and the switch
    // stands.
    if (!m_database.error().empty()) {
      trace_line(m_database.error());
      if (!headless()) AfxMessageBox(m_database.error().c_str(), MB_ICONWARNING);
    }
  }
  if (m_check_out_guard) m_check_out_guard->reset(store);
  // the late idle step saves the project file
  SetFlag(save_requested, true);
}

void CZeriVidDoc::OnUpdateDisconnectFromDB(CCmdUI* pCmdUI) { pCmdUI->Enable(IsBoundToDatabase() ? TRUE : FALSE); }

// Turns the bound project into one that stands on its own in a file. Everything up to the choice
// of the file only checks and asks, so the user can back out; from SetPathName on, the binding is
// taken apart and the result saved.
void CZeriVidDoc::OnDisconnectFromDB() {
  if (!IsBoundToDatabase() || headless()) return;
  Wait_cursor wait;
  commit_pending_edits();
  kernel::qStore& store = m_services.archive.store();
  // The check for items not yet in the database needs both a connection and the guard; an offline
  // project goes straight to the file choice.
  if (m_database.connected() && m_check_out_guard) {
    informer.StartProgress("Preparing to disconnect...", "Verifying items state...", 0,
                           static_cast<int>(store.resources().types().size()), 800, 0xFFDCAE,
                           static_cast<long>(0x80000000), static_cast<long>(0x80000000));
    const std::vector<std::uint32_t> made = m_check_out_guard->new_items(store);
    // The progress display is taken down before a warning can open, and on the path that goes on
    // as well.
    informer.StopProgress();
    if (!made.empty()) {
      AfxMessageBox(unchecked_new_items_text(made.size()).c_str(), MB_ICONWARNING);
      return;
    }
  }
  const std::string current = static_cast<LPCSTR>(GetPathName());
  const Disconnect_file_choice choice = disconnect_file_choice(current);
  const std::size_t dot = current.rfind('.');
  // "D:\plant.abc" gives "abc". Without a dot the extension is empty and the dialog receives null,
  // which means no default extension.
  const std::string extension = dot == std::string::npos ? std::string() : current.substr(dot + 1);
  CFileDialog dialog(FALSE, extension.empty() ? nullptr : extension.c_str(),
                     choice.file_name.empty() ? nullptr : choice.file_name.c_str(),
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST,
                     choice.filter.empty() ? nullptr : choice.filter.c_str(), AfxGetMainWnd());
  if (dialog.DoModal() != IDOK) return;
  const std::string chosen = static_cast<LPCSTR>(dialog.GetPathName());
  const DWORD attributes = ::GetFileAttributesW(viz_os::wide_text(chosen).c_str());
  // A target that does not exist yet reports INVALID_FILE_ATTRIBUTES, which has all bits set.
  // Without the first test it would pass for read-only and a new file name would be refused.
  const bool read_only = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
  if (const std::optional<std::string> refusal = disconnect_target_refusal(chosen, current, read_only)) {
    AfxMessageBox(refusal->c_str(), MB_ICONWARNING);
    return;
  }
  SetPathName(chosen.c_str(), TRUE);
  // The guard is withdrawn before detach gets the store, in the same order as in
  // CloseDatabaseProject: first the archive's pointer, then the object.
  m_services.archive.set_write_guard(nullptr);
  m_check_out_guard.reset();
  m_database.detach(store);
  kernel::Store_archive_words& words = m_services.archive.words;
  words.doc_type &= ~(doc_type_item_states | doc_type_offline | doc_type_database | doc_type_switchable);
  words.connection_state = connection_disconnected;
  trace_line("disconnected from the database into " + chosen);
  // By now the project is no longer bound, so a failed save is reported but the disconnection is
  // not taken back.
  if (!DoSave(chosen.c_str(), TRUE)) AfxMessageBox(text_save_document_failed, MB_OK);
}

// Collects what both options dialogs show, from the store's binding, the document type bits, the
// names set earlier and the stored sizes. Without a binding the engine, path and synchronized
// fields keep their defaults.
Db_options_source CZeriVidDoc::GetDbOptionsSource() const {
  Db_options_source source;
  CZeriVidDoc& self = *const_cast<CZeriVidDoc*>(this);
  if (const std::optional<Db_binding> binding = binding_of(self.m_services.archive.store())) {
    source.engine = binding->driver;
    // A project "line" in database "plant" on server "db1", port 7000, reads
    // "Server=db1;Port=7000;Database=plant;Project=line".
    source.database_path = "Server=" + binding->server + ";Port=" + std::to_string(binding->port) +
                           ";Database=" + binding->database + ";Project=" + binding->project;
    source.synchronized = works_offline(self.m_services.archive.store());
  }
  const std::uint32_t type = self.m_services.archive.words.doc_type;
  source.names_explicit = (type & doc_type_names_explicit) != 0;
  source.check_in_disabled = (type & doc_type_check_in_disabled) != 0;
  // Names set by the user come first; the Windows user and computer names fill in only where those
  // are empty.
  source.user_name = m_strCurrentUserName.empty() ? windows_name(read_user_name) : m_strCurrentUserName;
  source.computer_name = m_strCurrentComputerName.empty() ? windows_name(read_computer_name) : m_strCurrentComputerName;
  source.refresh_rate_ms = m_nItemRefreshRate;
  const Stored_db_options stored = stored_db_options(GetIniSettings());
  // The stored size is unsigned and the dialog's field an int, so it is capped before the cast:
  // 3000000000 becomes 2147483647 instead of a negative number.
  if (stored.cache_size) source.stored_cache_size = static_cast<int>(std::min<std::uint32_t>(*stored.cache_size, INT32_MAX));
  if (stored.read_buffer) source.stored_read_buffer = static_cast<int>(std::min<std::uint32_t>(*stored.read_buffer, INT32_MAX));
  return source;
}

void CZeriVidDoc::OnUpdateDatabaseSettings(CCmdUI* pCmdUI) { pCmdUI->Enable(IsBoundToDatabase() ? TRUE : FALSE); }

// Shows the project's options and applies them one by one: refresh timers, type bits, names, cache
// size and last the access mode, which may start a switch between online and offline. Cancelling
// leaves them all alone, though an open transaction has been committed by then.
void CZeriVidDoc::OnDatabaseSettings() {
  if (qThread* thread = m_services.store.main_thread(); thread && thread->store_state)
    if (thread->store_state->has_open_transaction()) thread->commit_transaction(false, false);
  const Db_options_source source = GetDbOptionsSource();
  CDbSettingDialog dialog(source, AfxGetMainWnd());
  if (dialog.DoModal() != IDOK) return;
  const Db_options& chosen = dialog.Result();
  // The seconds become two intervals in milliseconds, the second twice the first: 5 gives 5000 and
  // 10000, the pair LoadDBSettings passes as well. Zero leaves the timers as they are.
  if (chosen.refresh_rate_s > 0)
    if (iDocument_frame* frame = get_document_frame())
      frame->KillDatabaseTimers(0, static_cast<int>(chosen.refresh_rate_s * 1000),
                                static_cast<int>(chosen.refresh_rate_s * 2000));
  // A reference into the archive's words, so both assignments below take effect in the document at
  // once.
  std::uint32_t& type = m_services.archive.words.doc_type;
  // The senses are opposite: using the current names clears the bit, setting names by hand turns
  // it on.
  type = chosen.use_current_names ? (type & ~doc_type_names_explicit) : (type | doc_type_names_explicit);
  type = chosen.check_in_disabled ? (type | doc_type_check_in_disabled) : (type & ~doc_type_check_in_disabled);
  // The typed names are taken over only when they are to be used; otherwise those set earlier
  // remain stored.
  if (!chosen.use_current_names) {
    m_strCurrentComputerName = chosen.computer_name;
    m_strCurrentUserName = chosen.user_name;
  }
  // A cache size the user changed is applied now and at each login, and kept in
  // the settings file for later sessions. The dialog shows the stored size (a
  // fixed one without it), so an untouched field changes nothing.
  if (chosen.cache_size != db_options_of(source).cache_size) {
    // A negative entry becomes 0 before the cast to unsigned, which would otherwise make it a huge
    // size.
    m_nChosenCacheSize = static_cast<std::uint32_t>(std::max(chosen.cache_size, 0));
    remember_db_options(m_nChosenCacheSize, std::nullopt);
    LoadDBSettings();
  }
  trace_line("database options: mode " + std::to_string(chosen.access_mode) + ", cache " +
             std::to_string(chosen.cache_size) + (chosen.use_current_names ? "" : ", names set"));
  // The local mode works offline, synchronised on demand; an always-connected
  // one goes back online (both lock on edit).
  const bool local = chosen.access_mode == 2;
  // OnWorkOffline is a toggle, so it may be called only when the wanted state differs from the
  // present one. Mode 2 on an offline project does nothing, mode 2 on an online one goes offline,
  // and mode 0 on an offline one goes back online. A negative mode means no change.
  if (chosen.access_mode >= 0 && local != works_offline(m_services.archive.store())) OnWorkOffline();
}

void CZeriVidDoc::ShowUserDBSettings() {
  if (qThread* thread = m_services.store.main_thread(); thread && thread->store_state)
    if (thread->store_state->has_open_transaction()) thread->commit_transaction(false, false);
  const Db_options_source source = GetDbOptionsSource();
  CUserDbSettingDialog dialog(source, AfxGetMainWnd());
  if (dialog.DoModal() != IDOK) return;
  const User_db_options& chosen = dialog.Result();
  // The dialog works in seconds while the member is kept in milliseconds.
  m_nItemRefreshRate = user_refresh_rate_ms(chosen.refresh_rate_s);
  // as in the project's options: only a size the user changed
  const User_db_options shown = user_db_options_of(source);
  if (chosen.cache_size != shown.cache_size || chosen.read_buffer != shown.read_buffer) {
    // Each size is looked at on its own, so changing the read buffer alone does not turn the shown
    // cache size into a chosen one.
    if (chosen.cache_size != shown.cache_size)
      m_nChosenCacheSize = static_cast<std::uint32_t>(std::max(chosen.cache_size, 0));
    if (chosen.read_buffer != shown.read_buffer)
      m_nChosenReadBuffer = static_cast<std::uint32_t>(std::max(chosen.read_buffer, 0));
    // An unchanged size is passed as nullopt, so that its entry in the settings file is not
    // rewritten.
    remember_db_options(chosen.cache_size != shown.cache_size ? m_nChosenCacheSize : std::nullopt,
                        chosen.read_buffer != shown.read_buffer ? m_nChosenReadBuffer : std::nullopt);
    LoadDBSettings();
  }
  if (iDocument_frame* frame = get_document_frame()) frame->SetStatusText("Saving project file");
  // Must follow LoadDBSettings, which may just have resolved a new m_nDbBufferSize; that is the
  // value written to the registry here.
  SaveDBSettings();
  DoFileSave();
}

// Gathers the registry values, the settings file and the user's own choices, has them resolved
// into one set, and hands it to the database store. It then restarts the timers. Called after each
// login and after a size is changed, so it must stand being run repeatedly.
bool CZeriVidDoc::LoadDBSettings() {
  Db_setting_sources sources;
  if (HKEY key = AfxGetApp() ? AfxGetApp()->GetAppRegistryKey() : nullptr) {
    sources.registry_cache = registry_dword(key, "DB cache size");
    sources.registry_buffer = registry_dword(key, "DB buffer size");
    ::RegCloseKey(key);
  }
  CAbstractIniSettings* settings = GetIniSettings();
  sources.ini_cache = ini_number(settings, db_settings_file::cache_size);
  sources.ini_lock_timeout_ms = ini_number(settings, "DBEraseOldLocksTimeout");
  sources.ini_buffer = ini_number(settings, db_settings_file::read_buffer);
  sources.ini_ping_interval_ms = ini_number(settings, "DBPingInterval");
  sources.ini_erase_locks_interval_ms = ini_number(settings, "DBEraseOldLocksInterval");
  sources.chosen_cache = m_nChosenCacheSize;
  sources.chosen_buffer = m_nChosenReadBuffer;
  // The buffer size in use is passed in and replaced by the result below, so each call builds on
  // the one before.
  const kernel::database::Db_settings resolved = resolve_db_settings(sources, m_nDbBufferSize);
  trace_line("database cache: " + std::to_string(resolved.cache_size) + " items, buffer " +
             std::to_string(resolved.buffer_size));
  m_database.store().apply_settings(resolved);
  m_nDbBufferSize = resolved.buffer_size;
  const Db_timer_intervals intervals = resolve_db_timer_intervals(sources);
  if (iDocument_frame* frame = get_document_frame()) {
    // The old timers are stopped in every case and new ones started only with a live connection,
    // so repeated calls do not pile up timers.
    frame->KillDatabaseTimers(60000, 5000, 10000);
    // The timer calls take an int, so intervals beyond INT32_MAX are capped instead of turning
    // negative.
    if (m_database.connected())
      frame->StartDatabaseTimers(static_cast<int>(std::min<std::uint32_t>(intervals.ping_ms, INT32_MAX)),
                                 static_cast<int>(std::min<std::uint32_t>(intervals.erase_old_locks_ms, INT32_MAX)));
  }
  // New settings or a new login allow the lost-connection message to be shown once more.
  m_bDbConnectionLostShown = false;
  trace_line("database timers: ping " + std::to_string(intervals.ping_ms) + " ms, lock sweep " +
             std::to_string(intervals.erase_old_locks_ms) + " ms");
  // Rates up to and including 5000 ms are replaced by 20000; 5001 is kept.
  if (m_nItemRefreshRate <= 5000) m_nItemRefreshRate = 20000;
  return true;
}

void CZeriVidDoc::OnDatabasePing() {
  // A project working offline is not pinged: having no server is its normal state and must not
  // raise the message.
  if (!IsBoundToDatabase() || IsWorkingOffline() || !m_database.connected()) return;
  if (m_database.ping()) {
    // A ping that succeeds rearms the message, so a later loss is reported again, while repeated
    // failures in between are only traced.
    m_bDbConnectionLostShown = false;
    return;
  }
  trace_line("database ping failed: " + m_database.error());
  if (m_bDbConnectionLostShown) return;
  // said once: the timer goes on while the box is up. The edits stay in the
  // project; Work offline keeps them until the server answers again.
  m_bDbConnectionLostShown = true;
  if (!headless()) AfxMessageBox(m_database.error().c_str(), MB_ICONERROR);
}

void CZeriVidDoc::OnEraseOldLocks() {
  // Runs under the same conditions as the ping. Failure goes to the trace only, with no box, since
  // nobody asked for this step.
  if (!IsBoundToDatabase() || IsWorkingOffline() || !m_database.connected()) return;
  const bool ok = m_database.erase_old_locks();
  trace_line(ok ? std::string("old check-outs cleared") : "old check-outs not cleared: " + m_database.error());
}

bool CZeriVidDoc::SaveDBSettings() {
  HKEY key = AfxGetApp() ? AfxGetApp()->GetAppRegistryKey() : nullptr;
  // With no application or no registry key there is nowhere to write, and that is the one case
  // that returns false.
  if (!key) return false;
  const DWORD buffer = m_nDbBufferSize;
  // the cache size stored is a fixed one, not the one in use
  const DWORD cache = 50000;
  ::RegSetValueExA(key, "DB buffer size", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&buffer), sizeof(buffer));
  ::RegSetValueExA(key, "DB cache size", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&cache), sizeof(cache));
  ::RegCloseKey(key);
  return true;
}

void CZeriVidDoc::OnUpdateRelogin(CCmdUI* pCmdUI) {
  const iDocument_application* app = get_document_application();
  // The entry is available only when an application object exists and it is not in Windows mode.
  pCmdUI->Enable(app && !app->IsWindowsMode() ? TRUE : FALSE);
}

void CZeriVidDoc::OnRelogin() {
  const iDocument_application* app = get_document_application();
  // The conditions are tested again here, along with the connection, which the menu update does
  // not look at.
  if (!app || app->IsWindowsMode() || !m_database.connected()) return;
  std::string user = m_database.store().login(), password;
  // Cancelling returns before the database is contacted, so the present login stays in force.
  if (!AskDatabaseLogin(user, password)) return;
  const bool ok = m_database.relogin(user, password);
  // Overwritten before the result is checked, so that the refusal path clears it as well.
  std::fill(password.begin(), password.end(), '\0');
  if (!ok) {
    trace_line("login again refused: " + m_database.error());
    AfxMessageBox(m_database.error().c_str(), MB_ICONERROR);
    return;
  }
  // The new login gets the settings and fresh timers first, then the guard starts over from the
  // current store, and the user interface is rebuilt last, when the rest is in place.
  LoadDBSettings();
  if (m_check_out_guard) m_check_out_guard->reset(m_services.archive.store());
  RefreshUserInterface(false);
  if (iDocument_frame* frame = get_document_frame()) frame->RefreshDesktopList();
  if (CFrameWnd* main = get_document_main_frame_wnd()) main->RecalcLayout(TRUE);
  trace_line("logged in again as " + user);
}
