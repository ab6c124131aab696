// Opening a project: the archive's result dispatch, initialisation, a new project
// and the workspace read.
#include "shell/document/win/zerivid_doc.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "dialogs/page_design.h"
#include "dialogs/win/dialog_entry_points.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/kernel/binding/templates_container.h"
#include "platform/viz_os/file_names.h"
#include "platform/viz_os/process_point.h"
#include "shell/document/win/document_frame.h"
#include "shell/document/document_texts.h"
#include "shell/document/workspace_file.h"
#include "shell/loop/trace_log.h"

namespace {

// The process-point section of the document's initialisation and open.
constexpr int document_section = 24;
// Project flag 0x800: "sysEntityType" has instances; tracked with option 0x2000000.
constexpr std::uint32_t project_has_entity_types = 0x800;
constexpr std::uint32_t option_track_entity_types = 0x2000000;
constexpr std::uint32_t flag_reading = 0x200000;
constexpr std::uint32_t flag_initialised = 0x4000000;
// The template of the document's own sensors.
constexpr std::string_view app_settings_template = "DefaultKavraAppSettings";

// The main store thread's mode word at 2 for a while, put back on every exit.
class Kernel_work_mode {
public:
  explicit Kernel_work_mode(Store_service& service) {
    qThread* thread = service.main_thread();
    m_state = thread ? thread->store_state : nullptr;
    if (m_state) m_saved = m_state->mode.exchange(2);
  }
  ~Kernel_work_mode() {
    if (m_state) m_state->mode = m_saved;
  }
  Kernel_work_mode(const Kernel_work_mode&) = delete;
  Kernel_work_mode& operator=(const Kernel_work_mode&) = delete;

private:
  kernel::qThread_store_state* m_state = nullptr;
  std::uint16_t m_saved = 0;
};

void commit_main_transaction(Store_service& service, bool notify, bool checkpoint) {
  if (qThread* thread = service.main_thread(); thread && thread->store_state)
    if (thread->store_state->has_open_transaction()) thread->commit_transaction(notify, checkpoint);
}

}  // namespace

BOOL CZeriVidDoc::OnOpenDocument(LPCSTR lpszPathName) {
  Process_point_region section(document_section);
  // The variables of an earlier project do not carry over, nor its new-project statement.
  m_basic.reset();
  m_strNewProjectStatement.clear();
  SetFlag(flag_reading, true);
  const bool opened = [&] {
    const Work_progress progress(*this, opening_progress_title, lpszPathName ? lpszPathName : "");
    return m_rules.OnOpenDocument(lpszPathName ? lpszPathName : "");
  }();
  SetFlag(flag_reading, false);
  if (opened) SetModifiedFlag(FALSE);
  return opened ? TRUE : FALSE;
}

BOOL CZeriVidDoc::OnNewDocument() {
  // The new project is built on the system repository alone.
  struct Wait_cursor {
    Wait_cursor() { AfxGetApp()->BeginWaitCursor(); }
    ~Wait_cursor() { AfxGetApp()->EndWaitCursor(); }
  } wait;
  m_basic.reset();
  {
    Store_replacement replacing(m_services.store, m_services.archive);
    if (!m_services.archive.create_new("system.vsr", default_repository_path())) {
      trace_line("new project: " + m_services.archive.last_error());
      return FALSE;
    }
  }
  m_nStoreFlags &= ~flag_initialised;
  // a new project has no super-line parts
  superlines_archive().begin_read(m_services.archive.store(), 0);
  InitializeOpenedDocument(TRUE);
  m_strPathName.Empty();
  SetTitle("Untitled");
  SetModifiedFlag(FALSE);
  kernel::qStore& store = m_services.archive.store();
  if (kernel::qType* pages = store.GetEntityType("s_PageInstance")) pages->SetInstanceId(500);
  m_services.archive.words.open_state |= kernel::archive_open_state::loaded_by_archive;
  trace_line("new project");
  show_message(text_new_project_complete);
  return TRUE;
}

BOOL CZeriVidDoc::InitializeOpenedDocument(BOOL bReinitialise) {
  Process_point_region section(document_section);
  kernel::qStore& store = m_services.archive.store();
  auto& words = m_services.archive.words;
  {
    Kernel_work_mode work(m_services.store);
    // The project's Basic is built in full before it is first used.
    m_bFullBuild = true;

    // The document's data-binding client takes the stored "AppType" item.
    m_pAppTypeItem = store.GetQItem("AppType");
    m_fit.SetDataItem(m_pAppTypeItem.get());

    m_strAppName = m_basic.application_name(store).c_str();
    trace_line("application name: " + std::string(m_strAppName));
    // The status bar's panes follow the project's application.
    if (iDocument_frame* frame = get_document_frame()) frame->ResetStatusIndicators();

    // The document's own sensors come from the repository's template; without it none is set.
    BindTemplateSensors();

    if (words.option & option_track_entity_types) {
      if (const kernel::qType* types = store.GetEntityType("sysEntityType")) {
        const kernel::qCollection* all = types->GetQAllItemCollection();
        if (all && all->GetItemsNo() > 0)
          words.project |= project_has_entity_types;
        else
          words.project &= ~project_has_entity_types;
      }
    }

    // The project's on-open programs, each committed; one that fails does not stop the next.
    if ((words.load_option & kernel::archive_load_option::run_open_programs) && !bReinitialise) {
      for (const std::string& program : GetOnOpenDocPrograms()) {
        RunDocumentProgram(program, "on-open");
        commit_main_transaction(m_services.store, true, true);
      }
    }

    m_pColorManager->SetSensorController(&m_services.store.controller());
    LoadTypeFolders();
    // the pages designed in the project become pages of their types again
    for (const std::int32_t page : build_designed_pages(store)) {
      const kernel::CDialogDef* built = store.ui_storage().GetDialogDef(page);
      trace_line("designed page built: " + (built ? built->name : std::string()) + ", " +
                 std::to_string(built ? built->controls.size() : 0) + " controls");
    }
    if (has_user_interface()) RefreshUserInterface(!bReinitialise);
    commit_main_transaction(m_services.store, true, true);
  }
  if (has_user_interface()) {
    iDocument_frame* frame = get_document_frame();
    if (!frame || !frame->DesktopRestoresWindows()) ApplyDeferredActivation();
    if (frame) {
      frame->RefreshFrame();
      frame->RefreshDesktopList();
    }
  }
  load_superline_parts();
  if (!bReinitialise) SetFlag(flag_initialised, true);
  trace_line("document initialised: " + std::string(m_strPathName.IsEmpty() ? GetTitle() : m_strPathName));
  return TRUE;
}

void CZeriVidDoc::load_superline_parts() {
  const kernel::qStore& store = m_services.archive.store();
  Superlines_archive& archive = superlines_archive();
  std::optional<std::vector<FigPartDef>> read = archive.take_read_parts(store);
  if (&store != m_pSuperlinesStore || read) {
    if (m_pSuperlinesStore) archive.detach(*m_pSuperlinesStore);
    m_superlines.set_parts(read ? std::move(*read) : std::vector<FigPartDef>{});
    m_pSuperlinesStore = &store;
    archive.attach(store, &m_superlines);
  }
  superlines.set_parts(m_superlines.parts());
}

int CZeriVidDoc::BindTemplateSensors() {
  CTemplatesContainer* templates = qEngine_resources::get_templates();
  if (!templates) return 0;
  const int set = templates->SetSensorsExpression(app_settings_template, m_fit);
  if (set < 0) {
    // A bad template leaves the sensors as they were; the document still opens.
    const std::string line = "the document's template sensors are not set: " + templates->last_error();
    log_document_error(line);
  }
  return set;
}

void CZeriVidDoc::RefreshUserInterface(bool firstTime) {
  if (m_bUIRefreshSuppressed) return;
  // An editor still open gives its text to the store before the bars are rebuilt.
  (void)flush_edited_data(flush_for_refresh);
  m_pColorManager->Attach(this);
  if (iDocument_frame* frame = get_document_frame()) {
    frame->ReloadUserBars();
    frame->ReloadPropertySheetPages(*this);
  }
  for (POSITION pos = GetFirstViewPosition(); pos;)
    if (auto* view = dynamic_cast<iProject_state_view*>(GetNextView(pos))) view->RefreshExplorer(firstTime);
  const long icon_id = m_basic.app_icon_id(m_services.archive.store());
  m_hAppIcon = icon_id > 0 && icon_id <= 0xFFFF
                   ? static_cast<HICON>(
                         ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(icon_id), IMAGE_ICON, 16, 16, LR_SHARED))
                   : nullptr;
}

void CZeriVidDoc::RunInMainTransaction(const std::function<void()>& work) {
  Store_service& service = m_services.store;
  qThread* thread = service.main_thread();
  if (!thread || service.bound_store() != &m_services.archive.store()) {
    work();
    return;
  }
  {
    kernel::Store_write_scope scope(*thread);
    work();
  }
  thread->commit_transaction(true, false);
}

Basic_run_result CZeriVidDoc::RunBasicCode(const std::string& statements) {
  kernel::qStore& store = m_services.archive.store();
  Basic_run_result result;
  RunInMainTransaction([&] { result = m_basic.run_code(store, statements); });
  return result;
}

Basic_run_result CZeriVidDoc::RunBasicCode(const std::string& statements, const basic_value& self) {
  kernel::qStore& store = m_services.archive.store();
  Basic_run_result result;
  RunInMainTransaction([&] {
    try {
      m_basic.interpreter_for(store).EvaluateCode(statements, self);
    } catch (const basic_exeption& e) {
      result = {false, e.what()};
    }
  });
  return result;
}

bool CZeriVidDoc::LoadWorkspace(const std::string& path) {
  std::string refusal;
  const std::vector<std::uint8_t> bytes = read_workspace_file(path, refusal);
  if (!refusal.empty()) {
    log_document_error(refusal);
    show_message(refusal);
    return false;
  }
  const auto header = read_workspace_header(bytes);
  if (!header) return false;
  // One frame per view beyond the first, made hidden; the states go to the views
  // from the last to the first.
  POSITION tpos = AfxGetApp()->GetFirstDocTemplatePosition();
  CDocTemplate* doc_template = nullptr;
  for (CDocTemplate* t = tpos ? AfxGetApp()->GetNextDocTemplate(tpos) : nullptr; t;
       t = tpos ? AfxGetApp()->GetNextDocTemplate(tpos) : nullptr) {
    for (POSITION dpos = t->GetFirstDocPosition(); dpos;)
      if (t->GetNextDoc(dpos) == this) doc_template = t;
  }
  std::vector<CView*> views;
  for (POSITION pos = GetFirstViewPosition(); pos;) views.push_back(GetNextView(pos));
  std::vector<CFrameWnd*> made;
  for (int n = static_cast<int>(views.size()); n < header->view_count && doc_template; ++n) {
    CFrameWnd* frame = doc_template->CreateNewFrame(this, nullptr);
    if (!frame) break;
    made.push_back(frame);
  }
  views.clear();
  for (POSITION pos = GetFirstViewPosition(); pos;) views.push_back(GetNextView(pos));
  // A frame made here gets its initial update with its activation held back, so
  // that it shows only once its view has its state.
  for (std::size_t i = views.size(); i-- > 0;) {
    CFrameWnd* frame = views[i]->GetParentFrame();
    if (!frame || std::find(made.begin(), made.end(), frame) == made.end()) continue;
    if (auto* child = dynamic_cast<iDocument_child_frame*>(frame)) child->SetDeferActivation(true);
    doc_template->InitialUpdateFrame(frame, this, TRUE);
  }
  std::size_t offset = header->body_offset;
  std::vector<View_state> states;
  for (int n = 0; n < header->view_count; ++n) {
    View_state state;
    if (!read_view_state(bytes, offset, state)) break;
    states.push_back(state);
  }
  // What is missing or damaged leaves the views as they are.
  for (std::size_t i = states.size(); i-- > 0;) {
    if (i >= views.size()) continue;
    if (auto* view = dynamic_cast<iProject_state_view*>(views[i])) view->SetViewState(states[i]);
  }
  if (iDocument_frame* frame = get_document_frame(); !made.empty() && !(frame && frame->DesktopRestoresWindows()))
    ApplyDeferredActivation();
  trace_line("workspace: " + std::to_string(header->view_count) + " view(s), " + std::to_string(states.size()) +
            " restored");
  return true;
}

void CZeriVidDoc::ApplyDeferredActivation() {
  std::vector<CView*> views;
  for (POSITION pos = GetFirstViewPosition(); pos;) views.push_back(GetNextView(pos));
  bool applied = false;
  for (std::size_t i = views.size(); i-- > 0;) {
    auto* child = dynamic_cast<iDocument_child_frame*>(views[i]->GetParentFrame());
    if (!child || !child->IsActivationDeferred()) continue;
    child->SetDeferActivation(false);
    child->ApplyDeferredActivation();
    applied = true;
  }
  // The first view's frame ends up active, as it would had it been held back too.
  if (applied && !views.empty())
    if (CFrameWnd* first = views.front()->GetParentFrame()) first->ActivateFrame(-1);
}
