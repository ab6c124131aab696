// Services of the project document for the shell's windows: the store and
// Basic for data-bound objects, the timed Basic handlers, the user bars of
// the document's toolbar table, going to items and the desktop definition.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

#include "controls/edit/win/edit_text_ctrl.h"
#include "controls/views/win/context_toolbar.h"
#include "dialogs/history.h"
#include "dialogs/win/dialog_entry_points.h"
#include "dialogs/win/property_explorer.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store/shortcut_map.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/cursor_item.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/viz_os/file_names.h"
#include "platform/vqprp/win/vq_app.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/win/menu_manager.h"
#include "shell/document/win/document_frame.h"
#include "shell/document/store_service.h"
#include "shell/document/toolbar_table.h"
#include "shell/document/user_layout_presets.h"
#include "platform/vudure/ui_settings.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/loop/trace_log.h"

namespace {

// Lowest control id of a user bar. The ids run from 60000 to 60999; the code that makes bars and
// IsDocumentUserBar both keep to that range.
constexpr UINT first_user_bar = 60000;

// A text property of a named item, "" when either is missing.
std::string text_of(kernel::qStore& store, std::string_view item, std::string_view property) {
  kernel::qItem* found = store.GetQItem(item);
  return found ? found->get_property_str(property) : std::string();
}

}  // namespace

Viz_interpreter* CZeriVidDoc::basic_interpreter() { return &m_basic.interpreter_for(m_services.archive.store()); }

kernel::qStore* CZeriVidDoc::document_store() { return &m_services.archive.store(); }

bool CZeriVidDoc::IsPlainStart() const {
  const iDocument_application* app = get_document_application();
  // Without an application object the start counts as plain.
  return !app || app->IsPlainStart();
}

std::string CZeriVidDoc::GetDesktopSource() const {
  // A document without a path answers with an empty string and does not ask the store.
  if (m_strPathName.IsEmpty()) return {};
  return text_of(m_services.archive.store(), "Desktop", "Source");
}

std::string CZeriVidDoc::GetDesktopPresentation() const {
  if (m_strPathName.IsEmpty()) return {};
  return text_of(m_services.archive.store(), "Desktop", "Presentation");
}

std::string CZeriVidDoc::GetHelpFilePath() const {
  // The document's own help file goes before the application's default; with neither the path is
  // empty.
  if (!m_strHelpFile.empty()) return m_strHelpFile;
  const iDocument_application* app = get_document_application();
  return app ? app->DefaultHelpFile() : std::string();
}

void CZeriVidDoc::SetDocumentName(const std::string& name) {
  if (name.empty()) return;
  SetTitle(name.c_str());
  // FALSE keeps the name out of MFC's list of recent files.
  SetPathName((default_project_path() + name).c_str(), FALSE);
  refresh_frame_title();
}

// Gives the caller's flag back unchanged, so that reporting and returning fit in one statement.
bool CZeriVidDoc::ReportError(std::int32_t code, bool reported) {
  m_fileReporter.Start(code);
  return reported;
}

void CZeriVidDoc::OnDocumentActivated(bool activated) {
  if (!activated) return;
  // The frame shows its toolbar as the user chose it; the store keeps no view tree.
  if (iDocument_frame* frame = get_document_frame()) frame->HideToolBar(true);
  // The menu manager is shared, so a document that becomes active puts its own menu and handler in
  // place of those set before.
  menu_manager.set_main_menu(GetDefaultMenu());
  menu_manager.set_action_handler([this](UINT id, int mode) {
    // Only mode 2 runs the action; other modes are answered with true and have no effect.
    if (mode == 2) ExecuteMenuAction(id);
    return true;
  });
}

void CZeriVidDoc::ExecuteMenuAction(UINT id) {
  // The actions of menu ids 1 to 254 belong to the document's user operations.
  trace_line("menu action " + std::to_string(id));
}

bool CZeriVidDoc::ShortcutIsDefined(unsigned virtual_key, int modifiers) const {
  // Asks the same map with the same arguments as RunShortcut, so a key reported as defined is one
  // that RunShortcut finds, as long as the store does not change in between.
  return m_shortcuts.find(m_services.archive.store(), virtual_key, modifiers) != nullptr;
}

void CZeriVidDoc::RunShortcut(unsigned virtual_key, int modifiers) {
  const std::string* found = m_shortcuts.find(m_services.archive.store(), virtual_key, modifiers);
  if (!found) return;
  const std::string statement = *found;  // the run may change the keys
  // what the open editors hold is written back first
  (void)CVQEditTextCtrl::EndActiveUserInput();
  const Basic_run_result result = RunBasicCode(statement);
  if (result.ok) {
    trace_line("shortcut ran: " + statement);
    return;
  }
  log_document_error("shortcut: " + result.error);
  // A headless run has nobody to close a message box, so there the error goes to the log alone.
  if (!headless()) AfxMessageBox(result.error.c_str(), MB_ICONERROR);
}

// --- timed Basic event handlers ---

std::int64_t CZeriVidDoc::now_seconds() const { return static_cast<std::int64_t>(std::time(nullptr)); }

void CZeriVidDoc::run_document_code(const std::string& code) {
  const Basic_run_result result = RunBasicCode(code);
  if (!result.ok) trace_line("timed handler failed: " + result.error);
}

// False means that the item is gone or deleted. A statement that fails is traced and still gives
// true, so the caller can tell a dead item from bad code.
bool CZeriVidDoc::run_item_code(kernel::Item_id id, const std::string& code) {
  kernel::qStore& store = m_services.archive.store();
  kernel::qItem* item = store.find_item(id);
  if (!item || item->is_deleted()) return false;
  counted_ptr<CEntityDocItem> communicator = CEntityDocItem::CreateItemCommunicator(store, *item);
  if (!communicator->RunStatement(code)) trace_line("timed handler failed: " + communicator->last_error());
  return true;
}

bool CZeriVidDoc::main_window_exists() const {
  CWnd* main = AfxGetMainWnd();
  // The MFC object can exist without a window, so the handle is tested as well.
  return main && main->m_hWnd;
}

void CZeriVidDoc::start_wake_timer(int period_ms) {
  if (iDocument_frame* frame = get_document_frame()) frame->SetIdleWakeTimer(true, period_ms);
}

// --- user bars ---

namespace {

constexpr const char* statistics_option = "ToolbarStatistics";

// Falls back to 96 when there is no screen context or it reports nothing usable, so the layout
// code gets a positive number.
int screen_dpi() {
  HDC dc = ::GetDC(nullptr);
  const int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSX) : 96;
  if (dc) ::ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

// Writes two lowercase digits for a byte, high half first: 63 is 3 * 16 + 15 and becomes "3f".
// bytes_of reads this form back.
std::string hex_of(const std::vector<std::uint8_t>& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::vector<std::uint8_t> bytes_of(const std::string& hex) {
  std::vector<std::uint8_t> out;
  // Only lowercase letters count as digits, as hex_of writes them; an uppercase one gives -1 and
  // ends the reading.
  const auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // The test on i + 1 drops a single digit left at the end: "3fa" gives one byte, 63.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) break;  // a damaged block is read as far as it goes
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

// The bar of the frame whose server type is the record's key.
CEntityPropertySheet* sheet_with_key(CVQMDIFrame& frame, std::int32_t key) {
  for (POSITION pos = frame.m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(frame.m_listControlBars.GetNext(pos));
    // A bar without a window or of another class is passed over, so a sheet returned from here has
    // a live window.
    auto* sheet = bar && bar->m_hWnd ? DYNAMIC_DOWNCAST(CEntityPropertySheet, bar) : nullptr;
    if (sheet && sheet->GetServerType() == key) return sheet;
  }
  return nullptr;
}

}  // namespace

// The table is in the user's preset when there is a presentation library and in m_toolbars when
// there is none. The code here reaches it through this method, so readers and writers meet in the
// same table. It is returned by reference, and changes made through it take effect in place.
std::vector<Toolbar_record>& CZeriVidDoc::GetToolbarTable() {
  kernel::Presentation_library* library = PresentationLibrary();
  if (!library) return m_toolbars;
  return User_layout_presets::get_user_toolbars_preset(*library).records;
}

void CZeriVidDoc::LoadToolbars() { load_toolbars(GetToolbarTable(), m_services.archive.store()); }

void CZeriVidDoc::UpdateToolbarInfo(const Toolbar_record& record) { update_toolbar_info(GetToolbarTable(), record); }

// The record is both question and answer: its id is looked up, and on success the whole record is
// overwritten. When nothing is found it stays as it was.
bool CZeriVidDoc::find_toolbar_record(Toolbar_record& record) const {
  // The cast is needed because GetToolbarTable hands out a changeable table and so is not const;
  // nothing is changed here.
  const std::vector<Toolbar_record>& table = const_cast<CZeriVidDoc*>(this)->GetToolbarTable();
  const auto found =
      std::find_if(table.begin(), table.end(), [&](const Toolbar_record& r) { return r.id == record.id; });
  if (found == table.end()) return false;
  record = *found;
  return true;
}

bool CZeriVidDoc::update_toolbar_record(const Toolbar_record& record) {
  return update_toolbar_info(GetToolbarTable(), record);
}

// Makes the bar hidden and makes it known to the frame. Pages, statistics, place and visibility
// are left to the caller, which is why both callers go on to set them.
CEntityPropertySheet* CZeriVidDoc::CreateToolbarBar(CVQMDIFrame& frame, const Toolbar_record& record, UINT barId) {
  Multi_tab_ctrl_info info;
  // The unique_ptr owns the sheet until its window exists, so a failed Create frees it.
  auto made = std::make_unique<CEntityPropertySheet>(info, this, barId);
  if (!made->Create(&frame, barId, record.title)) return nullptr;
  // a bar with its window deletes itself when the window goes
  CEntityPropertySheet* sheet = made.release();
  sheet->ShowWindow(SW_HIDE);
  sheet->SetBarStyle(sheet->GetBarStyle() | 0x4);
  // In panels mode the bar may dock at the bottom only, otherwise on any side.
  sheet->EnableDocking((GetUIMode() & ui_mode::panels) ? CBRS_ALIGN_BOTTOM : CBRS_ALIGN_ANY);
  frame.RegisterUserBar(static_cast<int>(barId), sheet);
  return sheet;
}

namespace {

// A bar taken by id or made is placed as its record says; one found by key keeps its place.
// A bar the user's layout did not know yet is laid out as its store item says.
// At start-up (the project's first layout) a record that does not keep its
// visibility starts hidden; a bar laid out by its store item knows no start-up.
void apply_record(CVQMDIFrame& frame, CEntityPropertySheet& sheet, const Toolbar_record& given,
                  const kernel::qStore& store, bool place, kernel::SToolbarStatistics* stats, bool from_item,
                  bool at_start) {
  sheet.m_record = given;
  // The store item's docking is tried only for a bar new to the user's layout. If that gives
  // nothing, the record's docking is used and at_start keeps its value.
  if (from_item && sheet.ApplyItemDockingInfo(nullptr))
    at_start = false;
  else
    sheet.ApplyDockingInfo(given, nullptr, true);
  // Taken back from the sheet after the docking step, so the sizes, pages and place below follow
  // what that step left there and not the record passed in.
  const Toolbar_record record = sheet.m_record;
  sheet.SetStatistics(stats);
  const std::int32_t vertical = record.second[Toolbar_record::vertical_width];
  const std::int32_t horizontal = record.second[Toolbar_record::horizontal_height];
  // A stored size of zero or less counts as not set: a width of 300 stays 300, a width of 0
  // becomes 220.
  sheet.m_nDefDockedWidth = vertical > 0 ? static_cast<int>(vertical) : 220;
  sheet.m_nDefDockedHeight = horizontal > 0 ? static_cast<int>(horizontal) : 160;
  const std::vector<Toolbar_page_record> pages = CEntityPropertySheet::RecordPages(store, record);
  sheet.PutPages(&pages, 0);
  // A bar found by key is done here: its sizes, statistics and pages are fresh, while its place
  // and visibility stay as the user has them.
  if (!place) return;
  // Used only for docking; an area of zero or less becomes 1.
  const std::int32_t area = record.second[Toolbar_record::dock_area];
  if (record.second[Toolbar_record::floating] != 0)
    frame.PanelFloat(&sheet, 4);
  else
    frame.PanelDock(&sheet, sheet.GetDockingStyle(), area > 0 ? static_cast<int>(area) : 1);
  // a script may have asked for the bar before it was made
  const bool visible = record.shown_when_applied(toolbar_visibility_flag(static_cast<long>(record.key)), at_start);
  // The last FALSE asks for no delay, so the bar is shown or hidden now and not at the next idle.
  frame.ShowControlBar(&sheet, visible ? TRUE : FALSE, FALSE);
}

// The control-bar class loses its background brush and class style (bars paint
// their own ground), through a window of the class made for it and let go again.
void clear_control_bar_class_ground() {
  // Class values can be changed only through a window of the class. The style given lacks
  // WS_VISIBLE, so the sample does not appear, and the change stays with the class after the
  // sample is destroyed.
  HWND sample = ::CreateWindowExA(0, AFX_CONTROLBAR_CLASS, "Sample", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, AfxGetInstanceHandle(), nullptr);
  if (!sample) return;
  ::SetClassLongPtrA(sample, GCLP_HBRBACKGROUND, 0);
  ::SetClassLongPtrA(sample, GCL_STYLE, 0);
  ::DestroyWindow(sample);
}

// The frame a bar docks in, when it is of the control-bar class (a floating
// bar's frame): its class loses its background brush.
void clear_docking_frame_ground(CEntityPropertySheet& sheet) {
  CFrameWnd* docking = sheet.GetParentFrame();
  if (!docking || !docking->m_hWnd) return;
  // Filled with zeros, so a failed GetClassNameA leaves an empty name, which does not match below.
  char name[201] = {};
  ::GetClassNameA(docking->m_hWnd, name, 200);
  // A part of the name is enough, because MFC's class names carry more than this text.
  if (std::strstr(name, "AfxControlBar")) ::SetClassLongPtrA(docking->m_hWnd, GCLP_HBRBACKGROUND, 0);
}

}  // namespace

// The first run loads the user's layout, adds the store's bars and reads the statistics. This and
// later runs then go through the table and find a bar for a record in three steps: the bar that
// already has its key, the bar at the next id, or a new one.
void CZeriVidDoc::RestoreToolbarBars(CVQMDIFrame& frame) {
  kernel::qStore& store = m_services.archive.store();
  std::vector<kernel::Item_id> known;  // the records the user's layout had
  bool loaded_now = false;
  // Passed over once the flag is set, so later runs lay out the table as it stands and loaded_now
  // stays false.
  if (!m_bToolbarsLoaded) {
    // the user's layout first, then the bars the store has now
    m_bToolbarsLoaded = true;
    if (kernel::Presentation_library* library = PresentationLibrary())
      User_layout_presets::load(*library, screen_dpi());
    // The ids have to be noted before LoadToolbars brings in the store's bars; afterwards the two
    // kinds could not be told apart.
    for (const Toolbar_record& r : GetToolbarTable()) known.push_back(r.id);
    LoadToolbars();
    loaded_now = true;
    for (POSITION pos = frame.m_listControlBars.GetHeadPosition(); pos;) {
      auto* bar = static_cast<CControlBar*>(frame.m_listControlBars.GetNext(pos));
      // The bars hold pointers into the statistics, so they are detached before the clear below;
      // apply_record hands out new ones.
      if (IsDocumentUserBar(bar)) static_cast<CEntityPropertySheet*>(bar)->SetStatistics(nullptr);
    }
    m_toolbarStatistics.clear();
    // The statistics are kept as hex text in an option of layer 0, where store_toolbar_statistics
    // writes them.
    m_toolbarStatistics.load(bytes_of(store.layer_option(0, statistics_option)));
  }
  bool any_bar = false;
  for (POSITION pos = frame.m_listControlBars.GetHeadPosition(); pos && !any_bar;)
    any_bar = IsDocumentUserBar(static_cast<CControlBar*>(frame.m_listControlBars.GetNext(pos)));
  // Numbering starts again at 60000 only when the frame has no user bar left; otherwise it goes
  // on, so that ids in use are not given out twice.
  if (!any_bar) m_nNextBarId = first_user_bar;
  clear_control_bar_class_ground();
  // A copy, so the loop is not disturbed if the table changes while bars are made and filled.
  const std::vector<Toolbar_record> table = GetToolbarTable();
  int found_by_key = 0, taken = 0;
  bool first_taken = true;
  for (const Toolbar_record& record : table) {
    // If the layout knew records 1 and 2 and the store adds 3, only 3 is laid out by its store
    // item, and only in the run that loaded the table.
    const bool from_item = loaded_now && std::find(known.begin(), known.end(), record.id) == known.end();
    // The key is tried first. Such a bar stays where it is and uses up no id.
    if (CEntityPropertySheet* found = sheet_with_key(frame, record.key)) {
      apply_record(frame, *found, record, store, false,
                   GetToolbarStatistics(static_cast<std::int32_t>(record.id.number), true), from_item, loaded_now);
      found->m_byRestoredById = 0;
      ++found_by_key;
      continue;
    }
    // 60999 is the last id. Past it the loop ends, and the records after this one are not looked
    // at.
    if (m_nNextBarId > first_user_bar + 999) break;
    // The frame may still have a bar with this id, which is taken over for the record before a new
    // one is made.
    auto* sheet = DYNAMIC_DOWNCAST(CEntityPropertySheet, frame.GetControlBar(m_nNextBarId));
    if (!sheet) sheet = CreateToolbarBar(frame, record, m_nNextBarId);
    if (!sheet) continue;
    // Only the first bar placed does this: the change is made to the window class and so holds for
    // its other windows too.
    if (std::exchange(first_taken, false)) clear_docking_frame_ground(*sheet);
    apply_record(frame, *sheet, record, store, true,
                 GetToolbarStatistics(static_cast<std::int32_t>(record.id.number), true), from_item, loaded_now);
    // Counted up only after a bar was placed, so when none could be made the next record tries the
    // same id.
    ++m_nNextBarId;
    sheet->m_byRestoredById = 1;
    ++taken;
  }
  // what scripts asked of bars before they were made is spent
  clear_toolbar_visibility_flags();
  frame.RecalcLayout(TRUE);
  trace_line("user bars restored: " + std::to_string(table.size()) + " records, " + std::to_string(taken) +
             " placed, " + std::to_string(found_by_key) + " found by key");
}

bool CZeriVidDoc::IsDocumentUserBar(const CControlBar* bar) const {
  // A missing bar or one without a window gets id 0, which is outside the range.
  const int id = bar && bar->m_hWnd ? bar->GetDlgCtrlID() : 0;
  // 60999 still belongs and 61000 does not. The class is tested as well, and RestoreToolbarBars
  // relies on that for its static_cast.
  return id >= static_cast<int>(first_user_bar) && id <= static_cast<int>(first_user_bar) + 999 &&
         DYNAMIC_DOWNCAST(CEntityPropertySheet, const_cast<CControlBar*>(bar)) != nullptr;
}

// Takes the bar's present state into the toolbar table and notes its active page in the
// statistics.
void CZeriVidDoc::ResetUserBar(CEntityPropertySheet* sheet) {
  if (!sheet) return;
  // the store thread's interaction mode is 2 meanwhile, put back also when the kernel throws
  struct Interaction_mode {
    kernel::qThread_store_state* state;
    std::uint16_t mode;
    // Without a thread or store state the pointer is null, and neither the constructor nor the
    // destructor changes anything.
    explicit Interaction_mode(qThread* thread)
        : state(thread ? thread->store_state : nullptr), mode(state ? state->mode.load() : 0) {
      if (state) state->mode = 2;
    }
    ~Interaction_mode() {
      if (state) state->mode = mode;
    }
    Interaction_mode(const Interaction_mode&) = delete;
    Interaction_mode& operator=(const Interaction_mode&) = delete;
  } interaction(m_services.store.main_thread());
  Toolbar_record record;
  // Fills the record from the bar; its id then selects both the table entry and the statistics
  // below.
  sheet->ResetState(record);
  UpdateToolbarInfo(record);
  // the page the bar shows for the item's type
  if (const kernel::qItem* shown = GetFocusedItem(); shown && sheet->GetActivePageIndex() >= 0)
    GetToolbarStatistics(static_cast<std::int32_t>(record.id.number), true)
        ->note_active_page(shown->GetType().GetId(), sheet->GetActivePageId());
}

void CZeriVidDoc::RemoveToolbarRecord(CVQBar* bar, int remove) {
  auto* sheet = DYNAMIC_DOWNCAST(CEntityPropertySheet, bar);
  // With remove at 0 nothing happens. Otherwise only the table entry goes; the bar itself is not
  // touched here.
  if (!sheet || !remove) return;
  remove_toolbar_record(GetToolbarTable(), sheet->GetRecordId());
}

// ResetUserBar uses the result with create set and does not test it for null, so an entry has to
// come back in that case.
kernel::SToolbarStatistics* CZeriVidDoc::GetToolbarStatistics(std::int32_t toolbarId, bool create) {
  return m_toolbarStatistics.get(toolbarId, create);
}

void CZeriVidDoc::SaveToolbarStatistics(vq_memory& block) const {
  const std::vector<std::uint8_t> bytes = m_toolbarStatistics.save();
  block.SetData(bytes.data(), bytes.size());
}

void CZeriVidDoc::LoadToolbarStatistics(const vq_memory& block) {
  m_toolbarStatistics.load(std::vector<std::uint8_t>(block.data(), block.data() + block.size()));
}

void CZeriVidDoc::store_toolbar_statistics() {
  // Before the toolbars are loaded the statistics have not been read yet, and storing them would
  // overwrite what the store holds.
  if (!m_bToolbarsLoaded) return;
  vq_memory block;
  SaveToolbarStatistics(block);
  const std::string text = hex_of(std::vector<std::uint8_t>(block.data(), block.data() + block.size()));
  kernel::qStore& store = m_services.archive.store();
  // Compared first, so that unchanged statistics cause no write to the store.
  if (store.layer_option(0, statistics_option) != text) (void)store.set_layer_option(0, statistics_option, text);
}

kernel::Presentation_header* CZeriVidDoc::GetUserSettingsPresentation() {
  kernel::Presentation_library* library = PresentationLibrary();
  // Null when there is no presentation library, which callers have to expect.
  return library ? &User_layout_presets::get_settings_header(*library) : nullptr;
}

void CZeriVidDoc::LoadToolbarPreset(bool refresh) {
  kernel::Presentation_library* library = PresentationLibrary();
  if (!library) return;
  // The scope lasts to the end of the method, so it covers both the load and the rebuilding of the
  // bars.
  Ui_rebuild_scope loading(ui_rebuild::preset);
  User_layout_presets::load(*library, screen_dpi());
  // Without refresh only the table is read again; the bars on screen stay as they are.
  if (!refresh) return;
  if (auto* frame = DYNAMIC_DOWNCAST(CVQMDIFrame, AfxGetMainWnd())) {
    RestoreToolbarBars(*frame);
    frame->RecalcLayout(TRUE);
  }
}

void CZeriVidDoc::SaveToolbarPreset() {
  kernel::Presentation_library* library = PresentationLibrary();
  if (!library) return;
  // The callback brings the open bars' state into the table through ResetUserBar, so the saved
  // layout can match the screen. Without a main frame of this class it does nothing.
  User_layout_presets::save_current_layout(*library, [this] {
    auto* frame = DYNAMIC_DOWNCAST(CVQMDIFrame, AfxGetMainWnd());
    if (!frame) return;
    // The bars are collected first and reset afterwards, so a reset that changes the frame's list
    // cannot upset the walk through it.
    std::vector<CEntityPropertySheet*> bars;
    for (POSITION pos = frame->m_listControlBars.GetHeadPosition(); pos;) {
      auto* bar = static_cast<CControlBar*>(frame->m_listControlBars.GetNext(pos));
      if (IsDocumentUserBar(bar)) bars.push_back(DYNAMIC_DOWNCAST(CEntityPropertySheet, bar));
    }
    for (CEntityPropertySheet* sheet : bars) ResetUserBar(sheet);
  });
  trace_line("toolbar preset saved: " + std::to_string(GetToolbarTable().size()) + " records");
}

void CZeriVidDoc::OnExportToolbarPreset() {
  if (AfxMessageBox("Are you sure to overwrite toolbars in database ?", MB_YESNO) != IDYES) return;
  SaveToolbarPreset();
  // Marks the document as changed, so that closing it can lead to the question about saving.
  SetModifiedFlag(TRUE);
}

void CZeriVidDoc::OnAddToolbar() {
  std::string error;
  std::vector<Toolbar_record>& table = GetToolbarTable();
  Toolbar_record* added = add_toolbar(table, m_services.archive.store(), error);
  // A null result with an empty error ends the command without a message; only a real error text
  // is shown.
  if (!added) {
    if (!error.empty()) AfxMessageBox(error.c_str(), MB_ICONERROR);
    return;
  }
  auto* frame = DYNAMIC_DOWNCAST(CVQMDIFrame, AfxGetMainWnd());
  if (!frame || m_nNextBarId > first_user_bar + 999) return;
  // A copy, so the steps below do not depend on the pointer staying valid if the table grows.
  const Toolbar_record record = *added;
  CEntityPropertySheet* sheet = CreateToolbarBar(*frame, record, m_nNextBarId++);
  if (!sheet) return;
  sheet->ApplyDockingInfo(record, nullptr, true);
  sheet->SetStatistics(GetToolbarStatistics(static_cast<std::int32_t>(record.id.number), true));
  // Null stands for no stored pages, as the bar is new; apply_record passes the record's pages
  // here.
  sheet->PutPages(nullptr, 0);
  // In panels mode the bar floats as a pinned panel; otherwise the frame floats it at 100, 100.
  if (GetUIMode() & ui_mode::panels) {
    sheet->SetFocus();
    sheet->SetBarStyleEx(sheet->GetBarStyleEx() | 0x1000);
    sheet->SetDockingStyle(0);
    sheet->SetPinned(true);
    frame->PanelFloat(sheet, 4);
  } else {
    frame->FloatControlBar(sheet, CPoint(100, 100), sheet->GetBarStyle(), true);
  }
  frame->ShowControlBar(sheet, TRUE, FALSE);
  SetModifiedFlag(TRUE);
  trace_line("toolbar added: " + std::to_string(table.size()) + " records");
}

// --- going to items ---

bool CZeriVidDoc::GotoItem(CFitServer* item, bool activate_first_tab, bool keep_queued, bool skip_hook) {
  // A server that is not an entity item has no store item, so it skips the hook and goes straight
  // to the queue.
  auto* doc_item = dynamic_cast<CEntityDocItem*>(item);
  kernel::qItem* q = doc_item ? doc_item->GetQItem() : nullptr;
  if (q && !skip_hook) {
    bool has_method = false;
    // Goes up through the parent types, so an inherited method counts too.
    for (const kernel::qType* t = &q->GetType(); t && !has_method; t = t->GetParent())
      for (const kernel::Method_def& m : t->methods())
        if (m.procedure == "sys_OnGotoItem" || m.name == "sys_OnGotoItem") has_method = true;
    if (has_method) {
      // The type's own go-to code may end the request: only an item lets it go on.
      try {
        Viz_interpreter& basic = *basic_interpreter();
        Store_vm vm(basic);
        Store_vm_commander commander(vm);
        Basic_object_binder* binder = basic.object_binder();
        // The item is bound as the object the code runs on, which lets "self" refer to it; without
        // a binder null is passed.
        const basic_value answer =
            commander.evaluate_ui("self.sys_OnGotoItem()", binder ? binder->bind(*q) : nullptr, 16);
        // The answer is only tested for being an item and not used as a new target: what gets
        // queued below is still the item passed in. Any other answer, like an exception, ends the
        // request with nothing queued.
        if (!answer.is_object() || !answer.object() ||
            !dynamic_cast<kernel::qItem*>(answer.object()->platform_target()))
          return true;
      } catch (const std::exception& e) {
        trace_line(std::string("sys_OnGotoItem failed: ") + e.what());
        return true;
      }
    }
  }
  QueueGotoItem(item, keep_queued);
  // Kept until ProcessGotoQueue takes it, since the item is not shown yet.
  if (activate_first_tab) m_bPendingFirstTab = true;
  return true;
}

namespace {

CVQEditTextCtrl* first_text_control(CWnd* page) {
  if (!page || !page->m_hWnd) return nullptr;
  struct Search {
    CVQEditTextCtrl* found = nullptr;
  } search;
  ::EnumChildWindows(
      page->m_hWnd,
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        // IsWindowVisible also looks at the parents, so controls on a hidden page are passed over.
        if (!::IsWindowVisible(window)) return TRUE;
        // FromHandlePermanent gives null for a window without an MFC object, and the cast of null
        // is null again, so the search goes on.
        s->found = dynamic_cast<CVQEditTextCtrl*>(CWnd::FromHandlePermanent(window));
        return s->found ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

void CZeriVidDoc::GotoStoreItem(kernel::qItem& item) {
  // The queue takes a reference of its own, so the communicator outlives this local pointer. The
  // item is shown when the queue is next processed.
  counted_ptr<CEntityDocItem> communicator = CEntityDocItem::CreateItemCommunicator(*document_store(), item);
  GotoItem(communicator.get(), false, false);
}

namespace {

// A context toolbar's navigation button shows its item once the click has
// returned (the page it sits on may be replaced): through the goto queue.
void queue_toolbar_item(iStore_document* document, kernel::qItem& item) {
  auto* doc = dynamic_cast<CZeriVidDoc*>(document);
  // Items of another store are passed over, because the communicator has to belong to this
  // document's store.
  if (!doc || doc->document_store() != &item.store()) return;
  counted_ptr<CEntityDocItem> communicator = CEntityDocItem::CreateItemCommunicator(item.store(), item);
  doc->QueueGotoItem(communicator.get(), false);
}

// Exists for its side effect: the comma expression registers the hook during static initialisation
// and then yields true.
[[maybe_unused]] const bool toolbar_items_queued = (CContextToolbarWnd::SetItemShower(&queue_toolbar_item), true);

// The compact set of a context toolbar: the document's operation statistics
// tell what is collapsed; its cursor item keeps whether the extra section shows.
const bool toolbar_compact_set = [] {
  // A document of another class casts to null; the first two hooks then answer false and the third
  // does nothing.
  CContextToolbarWnd::Compact_set hooks;
  hooks.collapsed = [](iStore_document* document, std::int32_t operation) {
    auto* doc = dynamic_cast<CZeriVidDoc*>(document);
    return doc && doc->GetOperationStatistics().IsCollapsed(operation);
  };
  hooks.extra_shown = [](iStore_document* document) {
    const auto* doc = dynamic_cast<CZeriVidDoc*>(document);
    return doc && kernel::cursor_item::IsMoreSectionVisible(doc);
  };
  hooks.show_extra = [](iStore_document* document, bool shown) {
    if (const auto* doc = dynamic_cast<CZeriVidDoc*>(document)) kernel::cursor_item::SetMoreSectionVisible(doc, shown);
  };
  CContextToolbarWnd::SetCompactSet(hooks);
  return true;
}();

}  // namespace

void CZeriVidDoc::QueueGotoItem(CFitServer* item, bool keep_queued) {
  // The reference is taken before the queue is cleared. The queue may hold the last one to this
  // very item, and clearing first would then destroy it.
  counted_ptr<CFitServer> cell(item);
  if (!keep_queued) m_gotoQueue.clear();
  m_gotoQueue.push_back(std::move(cell));
}

// Goes to the item at once, without the type's own go-to code, and drops what was queued. The
// result is 0 in every case.
int CZeriVidDoc::FocusItem(kernel::qItem* item) {
  if (!item) return 0;
  counted_ptr<CEntityDocItem> communicator = CEntityDocItem::CreateItemCommunicator(*document_store(), *item);
  QueueGotoItem(communicator.get(), false);
  ProcessGotoQueue();
  return 0;
}

kernel::qItem* CZeriVidDoc::GetFocusedItem() const {
  // The focus is kept as an id and not as a pointer, so the item is looked up afresh in this
  // document's store.
  const kernel::Item_id id = kernel::focus_activator.activated_item;
  return id.is_null() ? nullptr : m_services.archive.store().find_item(id);
}

void CZeriVidDoc::ProcessGotoQueue() {
  if (m_gotoQueue.empty()) return;
  qThread* thread = m_services.store.main_thread();
  // While a modal state is open the queue stays as it is, and a later call works it off.
  if (thread && thread->store_state && thread->store_state->modal_count.load() > 0) return;
  iDocument_frame* frame = get_document_frame();
  CVQPropertyExplorer* explorer = frame ? frame->ShowActiveExplorer() : nullptr;
  // Moved out before anything is shown, so requests made by the code below go into an empty queue
  // for the next call. The clear makes sure of that, as a moved-from vector has no promised
  // content.
  const std::vector<counted_ptr<CFitServer>> queue = std::move(m_gotoQueue);
  m_gotoQueue.clear();
  const bool first_tab = std::exchange(m_bPendingFirstTab, false);
  // The queue and the first-tab flag are spent by now, so without an explorer the request is
  // dropped and not tried again.
  if (!explorer) return;
  // Only the last item is shown; the ones before it go into the history. With A, B and C queued, A
  // and B become visits and C is shown.
  if (iHistory_desktop* desktop = history_desktop(); desktop && desktop->IsEnabled())
    for (std::size_t i = 0; i + 1 < queue.size(); ++i) explorer->GetHistory().AddVisit(queue[i].get(), 0, false);
  CFitServer* last = queue.back().get();
  // Commits only when no Basic code is being evaluated, as a commit in the middle would cut that
  // code's transaction in two.
  if (thread && thread->store_state && m_basic.eval_stack_empty()) thread->commit_transaction(true, false);
  auto& activator = kernel::focus_activator;
  // For a new target the focus becomes due after the delay; going to the same target again does
  // not restart the wait.
  if (last != activator.target_server) {
    activator.current_server = last;
    activator.target_server = last;
    activator.due_tick = ::GetTickCount() + kernel::uiFocus_activator::focus_delay_ms;
    activator.multi_selection = false;
  }
  explorer->ShowServer(0, last, 0);
  if (first_tab) explorer->ActivateItemTab(0);
  // a pending source line: the first text control of the page shown takes the caret there
  const int line = m_nPendingGotoLine;
  m_nPendingGotoLine = -1;
  m_nPendingGotoPage = 0;
  if (line > 0) {
    CVQEditTextCtrl* text = first_text_control(explorer);
    trace_line("source line " + std::to_string(line) + (text ? ": shown" : ": no text control"));
    if (text) text->GoToLine(line);
  }
}

std::string CZeriVidDoc::document_folder() const {
  const std::string file(static_cast<LPCSTR>(GetPathName()));
  const auto path = viz_os::path_from_utf8(file);
  if (file.empty() || !path) return {};
  return viz_os::utf8_from_path(path->parent_path());
}

bool CZeriVidDoc::OpenModuleSource(std::string_view module, int line) {
  kernel::qStore* store = document_store();
  kernel::qItem* item = store ? store->GetQItem(module) : nullptr;
  // The name alone is not enough: an item of another type may bear it, so the type is compared
  // too.
  if (!item || item->GetType().GetName() != kernel::Basic_store::module_type) {
    trace_line("source line: no module " + std::string(module));
    return false;
  }
  // Set before FocusItem, because ProcessGotoQueue reads the line inside that call. If a modal
  // state holds the queue back, the line waits with it.
  m_nPendingGotoLine = line;
  m_nPendingGotoPage = 1;
  FocusItem(item);
  // True says that the module was found, not that the line has been shown.
  return true;
}
