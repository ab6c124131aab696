// Services of the project document for the shell's windows: the store and
// Basic for data-bound objects, the timed Basic handlers, the user bars of
// the document's toolbar table, going to items and the desktop definition.
#include <ctime>
#include <memory>

#include "controls/edit/win/edit_text_ctrl.h"
#include "dialogs/history.h"
#include "dialogs/win/property_explorer.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/vqprp/win/vq_app.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/win/menu_manager.h"
#include "shell/document/win/document_frame.h"
#include "shell/document/store_service.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/loop/trace_log.h"

namespace {

constexpr UINT first_user_bar = 60000;

// A text property of a named item, "" when either is missing.
std::string text_of(kernel::qStore& store, std::string_view item, std::string_view property) {
  kernel::qItem* found = store.GetQItem(item);
  return found ? found->get_property_str(property) : std::string();
}

DWORD dock_side(std::int32_t side) {
  switch (side) {
    case 1:
      return CBRS_ALIGN_TOP;
    case 2:
      return CBRS_ALIGN_RIGHT;
    case 3:
      return CBRS_ALIGN_BOTTOM;
    default:
      return CBRS_ALIGN_LEFT;
  }
}

}  // namespace

Viz_interpreter* CZeriVidDoc::basic_interpreter() { return &m_basic.interpreter_for(m_services.archive.store()); }

kernel::qStore* CZeriVidDoc::document_store() { return &m_services.archive.store(); }

bool CZeriVidDoc::IsPlainStart() const {
  const iDocument_application* app = get_document_application();
  return !app || app->IsPlainStart();
}

std::string CZeriVidDoc::GetDesktopSource() const {
  if (m_strPathName.IsEmpty()) return {};
  return text_of(m_services.archive.store(), "Desktop", "Source");
}

std::string CZeriVidDoc::GetDesktopPresentation() const {
  if (m_strPathName.IsEmpty()) return {};
  return text_of(m_services.archive.store(), "Desktop", "Presentation");
}

std::string CZeriVidDoc::GetHelpFilePath() const {
  if (!m_strHelpFile.empty()) return m_strHelpFile;
  const iDocument_application* app = get_document_application();
  return app ? app->DefaultHelpFile() : std::string();
}

bool CZeriVidDoc::ReportError(std::int32_t code, bool reported) {
  m_fileReporter.Start(code);
  return reported;
}

void CZeriVidDoc::OnDocumentActivated(bool activated) {
  if (!activated) return;
  // The frame shows its toolbar as the user chose it; the store keeps no view tree.
  if (iDocument_frame* frame = get_document_frame()) frame->HideToolBar(true);
  menu_manager.set_main_menu(GetDefaultMenu());
  menu_manager.set_action_handler([this](UINT id, int mode) {
    if (mode == 2) ExecuteMenuAction(id);
    return true;
  });
}

void CZeriVidDoc::ExecuteMenuAction(UINT id) {
  // The actions of menu ids 1 to 254 belong to the document's user operations.
  trace_line("menu action " + std::to_string(id));
}

bool CZeriVidDoc::ShortcutIsDefined(unsigned, int) const { return false; }
void CZeriVidDoc::RunShortcut(unsigned, int) {}

// --- timed Basic event handlers ---

std::int64_t CZeriVidDoc::now_seconds() const { return static_cast<std::int64_t>(std::time(nullptr)); }

void CZeriVidDoc::run_document_code(const std::string& code) {
  const Basic_run_result result = RunBasicCode(code);
  if (!result.ok) trace_line("timed handler failed: " + result.error);
}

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
  return main && main->m_hWnd;
}

void CZeriVidDoc::start_wake_timer(int period_ms) {
  if (iDocument_frame* frame = get_document_frame()) frame->SetIdleWakeTimer(true, period_ms);
}

// --- user bars ---

const std::vector<Toolbar_record>& CZeriVidDoc::GetToolbarTable() {
  m_toolbars.clear();
  kernel::qStore& store = m_services.archive.store();
  kernel::qType* type = store.GetEntityType("s_Toolbar");
  kernel::qCollection* bars = type ? type->GetQAllItemCollection() : nullptr;
  for (std::int32_t i = 0; bars && i < bars->GetItemsNo(); ++i) {
    kernel::qItem* bar = bars->GetItemAtPos(i);
    if (!bar) continue;
    Toolbar_record record;
    record.key = bar->get_property_i32("Key");
    record.title = bar->get_property_str("Title");
    if (kernel::qCollection* pages = bar->get_collection("s_PageInstance"))
      for (std::int32_t p = 0; p < pages->GetItemsNo(); ++p)
        if (kernel::qItem* page = pages->GetItemAtPos(p))
          record.pages.push_back({page->get_property_str("Title"), page->get_property_str("PageExpression")});
    const kernel::Property_value& settings_ref =
        bar->get_property(static_cast<std::size_t>(bar->GetType().get_property_index("Settings")));
    if (const auto* id = settings_ref.as_item_ref())
      if (kernel::qItem* settings = store.find_item(*id)) {
        record.docking_style = dock_side(settings->get_property_i32("DockSide"));
        record.docked_vertical = CSize(settings->get_property_i32("Width"), 0);
        record.docked_horizontal = CSize(0, settings->get_property_i32("Height"));
      }
    m_toolbars.push_back(std::move(record));
  }
  return m_toolbars;
}

void CZeriVidDoc::RestoreToolbarBars(CVQMDIFrame& frame) {
  const std::vector<Toolbar_record> table = GetToolbarTable();
  UINT id = first_user_bar;
  for (const Toolbar_record& record : table) {
    if (id > first_user_bar + 999) break;
    Multi_tab_ctrl_info info;
    auto made = std::make_unique<CEntityPropertySheet>(info, this, id);
    if (!made->Create(&frame, id, record.title)) continue;
    // a bar with its window deletes itself when the window goes
    CEntityPropertySheet* sheet = made.release();
    sheet->ApplyDockingInfo(record, nullptr, true);
    sheet->m_nDefDockedWidth = record.docked_vertical.cx > 0 ? static_cast<int>(record.docked_vertical.cx) : 220;
    sheet->m_nDefDockedHeight = record.docked_horizontal.cy > 0 ? static_cast<int>(record.docked_horizontal.cy) : 160;
    sheet->PutPages(&record.pages, 0);
    frame.RegisterUserBar(static_cast<int>(id), sheet);
    sheet->EnableDocking(CBRS_ALIGN_ANY);
    frame.PanelDock(sheet, record.docking_style, record.dock_area > 0 ? record.dock_area : 1);
    ++id;
  }
  frame.RecalcLayout(TRUE);
}

bool CZeriVidDoc::IsDocumentUserBar(const CControlBar* bar) const {
  const int id = bar && bar->m_hWnd ? bar->GetDlgCtrlID() : 0;
  return id >= static_cast<int>(first_user_bar) && id <= static_cast<int>(first_user_bar) + 999 &&
         DYNAMIC_DOWNCAST(CEntityPropertySheet, const_cast<CControlBar*>(bar)) != nullptr;
}

void CZeriVidDoc::ResetUserBar(CEntityPropertySheet* sheet) {
  if (!sheet) return;
  Toolbar_record record;
  sheet->ResetState(record);
  for (Toolbar_record& r : m_toolbars)
    if (r.key == record.key) r = record;
}

void CZeriVidDoc::RemoveToolbarRecord(CVQBar* bar, int) {
  auto* sheet = DYNAMIC_DOWNCAST(CEntityPropertySheet, bar);
  if (!sheet) return;
  std::erase_if(m_toolbars, [&](const Toolbar_record& r) { return r.key == sheet->GetServerType(); });
}

// --- going to items ---

bool CZeriVidDoc::GotoItem(CFitServer* item, bool, bool keep_queued) {
  auto* doc_item = dynamic_cast<CEntityDocItem*>(item);
  kernel::qItem* q = doc_item ? doc_item->GetQItem() : nullptr;
  if (q) {
    bool has_method = false;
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
        const basic_value answer =
            commander.evaluate_ui("self.sys_OnGotoItem()", binder ? binder->bind(*q) : nullptr, 16);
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
        if (!::IsWindowVisible(window)) return TRUE;
        s->found = dynamic_cast<CVQEditTextCtrl*>(CWnd::FromHandlePermanent(window));
        return s->found ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

void CZeriVidDoc::GotoStoreItem(kernel::qItem& item) {
  counted_ptr<CEntityDocItem> communicator = CEntityDocItem::CreateItemCommunicator(*document_store(), item);
  GotoItem(communicator.get(), false, false);
}

void CZeriVidDoc::QueueGotoItem(CFitServer* item, bool keep_queued) {
  counted_ptr<CFitServer> cell(item);
  if (!keep_queued) m_gotoQueue.clear();
  m_gotoQueue.push_back(std::move(cell));
}

int CZeriVidDoc::FocusItem(kernel::qItem* item) {
  if (!item) return 0;
  counted_ptr<CEntityDocItem> communicator = CEntityDocItem::CreateItemCommunicator(*document_store(), *item);
  QueueGotoItem(communicator.get(), false);
  ProcessGotoQueue();
  return 0;
}

kernel::qItem* CZeriVidDoc::GetFocusedItem() const {
  const kernel::Item_id id = kernel::focus_activator.activated_item;
  return id.is_null() ? nullptr : m_services.archive.store().find_item(id);
}

void CZeriVidDoc::ProcessGotoQueue() {
  if (m_gotoQueue.empty()) return;
  qThread* thread = m_services.store.main_thread();
  if (thread && thread->store_state && thread->store_state->modal_count.load() > 0) return;
  iDocument_frame* frame = get_document_frame();
  CVQPropertyExplorer* explorer = frame ? frame->ShowActiveExplorer() : nullptr;
  const std::vector<counted_ptr<CFitServer>> queue = std::move(m_gotoQueue);
  m_gotoQueue.clear();
  if (!explorer) return;
  if (iHistory_desktop* desktop = history_desktop(); desktop && desktop->IsEnabled())
    for (std::size_t i = 0; i + 1 < queue.size(); ++i) explorer->GetHistory().AddVisit(queue[i].get(), 0, false);
  CFitServer* last = queue.back().get();
  if (thread && thread->store_state && m_basic.eval_stack_empty()) thread->commit_transaction(true, false);
  auto& activator = kernel::focus_activator;
  if (last != activator.target_server) {
    activator.current_server = last;
    activator.target_server = last;
    activator.due_tick = ::GetTickCount() + kernel::uiFocus_activator::focus_delay_ms;
    activator.multi_selection = false;
  }
  explorer->ShowServer(0, last, 0);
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

bool CZeriVidDoc::OpenModuleSource(std::string_view module, int line) {
  kernel::qStore* store = document_store();
  kernel::qItem* item = store ? store->GetQItem(module) : nullptr;
  if (!item || item->GetType().GetName() != kernel::Basic_store::module_type) {
    trace_line("source line: no module " + std::string(module));
    return false;
  }
  m_nPendingGotoLine = line;
  m_nPendingGotoPage = 1;
  FocusItem(item);
  return true;
}
