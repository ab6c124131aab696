// Closing a project and the document's idle step.
#include "shell/document/win/zerivid_doc.h"

#include "assistance/centre/user_assistance_center.h"
#include "platform/kernel/transactions/cursor_item.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/selection_set.h"
#include "platform/kernel/transactions/store_services.h"
#include "platform/viz_os/global_app_state.h"
#include "shell/loop/trace_log.h"
#include "platform/vudure/graphics_manager.h"
#include "shell/document/document_close.h"
#include "shell/document/win/document_frame.h"
#include "dialogs/win/dialog_entry_points.h"
#include "platform/vqprp/win/user_dialog.h"
#include "spreadsheet/grid/spreadsheet_win_interface.h"

namespace {

// Gives run_document_close its hands: each override does one step on the document, its archive,
// the frame or a kernel global, while the caller decides which steps run and in what order. The
// host keeps only a reference to the document, so it must not outlive the OnCloseDocument call
// that makes it on the stack. Steps that need the frame or the main thread do nothing when there
// is none.
class Document_close_host final : public iDocument_close_host {
public:
  explicit Document_close_host(CZeriVidDoc& doc) : m_doc(doc) {}

  bool application_closing() const override { return global_app_state.is_state(Global_app_state::closing); }
  bool stay_open_mode() const override { return (words().mode & kernel::archive_mode::stay_open) != 0; }
  bool project_loaded() const override {
    return (words().open_state & kernel::archive_open_state::loaded_by_archive) != 0;
  }
  void reset_main_frame(std::uint32_t flags) override {
    if (iDocument_frame* frame = get_document_frame()) frame->ResetForDocumentClose(flags);
  }
  // The activator is a kernel global and outlives the document, so its server pointers and
  // selected item are emptied here instead of being carried into the next project. The cursor is
  // released last, once nothing is pending.
  void clear_focus_activator() override {
    auto& activator = kernel::focus_activator;
    activator.current_server = nullptr;
    activator.target_server = nullptr;
    activator.due_tick = 0;
    activator.pending = false;
    activator.multi_selection = false;
    activator.selected_item = {};
    activator.release_cursor();
  }
  // The leading :: is needed: without it the name would find this member first and the call would
  // recurse without end.
  void flush_edited_data(int reason) override { (void)::flush_edited_data(reason); }
  void commit_open_transaction() override {
    // The commit is asked for only if the main thread has store state with a transaction open;
    // otherwise the step does nothing.
    qThread* thread = m_doc.Services().store.main_thread();
    if (thread && thread->store_state && thread->store_state->has_open_transaction())
      thread->commit_transaction(true, false);
  }
  std::string on_close_program() const override { return m_doc.GetOnCloseDocProgram(); }
  void run_on_close_program(const std::string& program) override {
    // Kernel work the user interface must not interrupt: mode 2 for the time it runs.
    qThread* thread = m_doc.Services().store.main_thread();
    kernel::qThread_store_state* state = thread ? thread->store_state : nullptr;
    // exchange sets mode 2 and hands back the mode in force before, so a close that starts in
    // another mode returns to that mode and not to a fixed one. The 0 is a filler that is never
    // written back, as there is no state then.
    const std::uint16_t mode = state ? state->mode.exchange(2) : 0;
    const Basic_run_result result = m_doc.RunBasicCode(program);
    if (state) state->mode = mode;
    // A failing program is only logged; nothing is thrown or returned, so the close goes on.
    if (!result.ok) report_basic_failure(result.error);
  }
  void report_basic_failure(const std::string& message) override {
    const std::string line = "the on-close program stopped: " + message;
    log_document_error(line);
  }
  void clear_basic_global(const std::string& name) override { m_doc.ProjectBasic().clear_global(name); }
  void selection_sets_on_close() override { kernel::iSelection_set::on_document_close(archive().store()); }
  void begin_wait_cursor() override { AfxGetApp()->BeginWaitCursor(); }
  void end_wait_cursor() override { AfxGetApp()->EndWaitCursor(); }
  void request_services_close() override {
    kernel::store_services.request_stop_all();
    User_assistance::assistance_center().request_services_close();
  }
  bool wait_services_stopped(std::chrono::milliseconds timeout) override {
    return kernel::store_services.wait_until_stopped(timeout);
  }
  // The stop request goes out before the reset request. The answer to this step is awaited with
  // wait_services_responded, whereas request_services_close pairs with wait_services_stopped.
  void request_services_reset() override {
    kernel::store_services.request_stop_all();
    kernel::store_services.request_services_reset();
    User_assistance::assistance_center().request_services_reset();
  }
  bool wait_services_responded(std::chrono::milliseconds timeout) override {
    return kernel::store_services.wait_until_responded(timeout);
  }
  void report_services_waited_out(bool closing) override {
    std::string names;
    // Each name brings its own leading blank, so services "a" and "b" give "services still running
    // at document close: a b".
    for (const auto& name : kernel::store_services.names()) names += " " + name;
    trace_line(
        std::string(closing ? "services still running at document close:" : "services did not answer the reset:") +
        names);
  }
  // The UserInput editor, the data service's own close and the item cache belong
  // to subsystems not part of this program yet (controls, dialogs).
  void clear_input_editor() override {}
  void data_service_closing() override {}
  // The sensors that read the store let go of it with the views (unload_project);
  // the system functions keep no sensors of their own here.
  void reset_basic_sensors() override {}
  void free_item_cache() override {}
  void unload_project() override {
    // Nothing may read the store once it is gone: the views' tables, presenters and
    // sensors go first, and the document no longer names the project's file.
    m_doc.ReleaseViews();
    // The frame's property sheet pages are released while the store is still loaded, as the views
    // are just above.
    if (iDocument_frame* frame = get_document_frame()) frame->ReleasePropertySheetPages();
    m_doc.ForgetPathName();
    {
      // The inner block ends the replacement as soon as the unload is done, so ForgetBasic runs
      // after its destructor.
      Store_replacement replacing(m_doc.Services().store, archive());
      archive().unload();
    }
    m_doc.ForgetBasic();
  }
  void mark_closed_keep_running() override { words().open_state |= kernel::archive_open_state::closed_keep_running; }
  // Only the bits named here are cleared; the rest of both words stays, including
  // closed_keep_running if it was set before.
  void clear_open_state() override {
    words().open_state &= ~(kernel::archive_open_state::loaded_by_archive | kernel::archive_open_state::close_pending);
    words().mode &= ~kernel::archive_mode::open_bits;
  }
  void reset_archive() override {
    Store_replacement replacing(m_doc.Services().store, archive());
    archive().reset();
  }
  void set_empty_title() override { m_doc.SetTitle(""); }
  // The trace comes first because the base call can delete the document, after which m_doc must
  // not be touched. The qualified name skips the virtual override, which would start the whole
  // close again.
  void destroy_document() override {
    trace_line("document closed: shut-down");
    m_doc.COleDocument::OnCloseDocument();
  }

private:
  kernel::Store_archive& archive() const { return m_doc.Services().archive; }
  // Returned by reference, so the flag changes above act on the archive itself and not on a copy.
  kernel::Store_archive_words& words() const { return archive().words; }
  CZeriVidDoc& m_doc;
};

// Serves run_document_idle in the same way: the core picks the steps and this class carries them
// out on the document and its frame. One is made on the stack for each idle pass, so it keeps no
// state between passes.
class Document_idle_host final : public iDocument_idle_host {
public:
  explicit Document_idle_host(CZeriVidDoc& doc) : m_doc(doc) {}

  // The data service is the store service: its messages are the sensors' queue,
  // delivered by the idle core.
  void data_service_was_message_send() override {}
  int pending_hide_panel() const override {
    const iDocument_frame* frame = get_document_frame();
    // Zero stands for no panel waiting, and is also the answer without a frame.
    return frame ? frame->GetPendingHidePanel() : 0;
  }
  void hide_panel(int server_type) override {
    if (iDocument_frame* frame = get_document_frame()) {
      frame->HidePanel(server_type);
      // Back to zero, or the same request would be found again at the next idle pass.
      frame->SetPendingHidePanel(0);
    }
  }
  void graphics_on_idle() override { Graph_resources::get_instance().GetGraphicsManager().OnIdle(); }
  // The kernel queues no callbacks for the document here.
  void run_pending_callbacks() override {}
  void fire_due_event_handlers() override { m_doc.FireEventHandlers(); }
  void start_cell_edit() override { sheet_grid::Spreadsheet_win_interface::instance().start_cell_edit(); }
  void platform_document_idle() override { m_doc.COleDocument::OnIdle(); }
  // Passing false only looks at the request; it stays in place until clear_script_request takes it
  // with true.
  int script_request_mode() const override { return m_doc.TakeScriptRequestMode(false); }
  bool eval_stack_empty() const override { return m_doc.IsEvalStackEmpty(); }
  void refresh_entity_property_sheets() override { ::refresh_entity_property_sheets(&m_doc); }
  void refresh_user_interface() override {
    m_doc.RebuildUserInterface();
    if (CFrameWnd* main = get_document_main_frame_wnd()) main->RecalcLayout(TRUE);
  }
  void clear_script_request() override { (void)m_doc.TakeScriptRequestMode(true); }

private:
  CZeriVidDoc& m_doc;
};

}  // namespace

// These two form one request slot shared by all documents. set_current_exp_doc writes both
// together, so a newer request replaces an older one, and nullptr with 0 empties the slot.
int pending_script_request_mode = 0;
CZeriVidDoc* script_request_document = nullptr;

void set_current_exp_doc(CZeriVidDoc* doc, int mode) {
  script_request_document = doc;
  pending_script_request_mode = mode;
}

// Can be const although it may clear the request, since the slot lives outside the object. After
// set_current_exp_doc(a, 3), another document gets 0 and leaves the slot alone; a gets 3 each time
// with clear false, and once more with clear true, then 0.
int CZeriVidDoc::TakeScriptRequestMode(bool clear) const {
  if (script_request_document != this) return 0;
  const int mode = pending_script_request_mode;
  if (clear) set_current_exp_doc(nullptr, 0);
  return mode;
}

void CZeriVidDoc::OnCloseDocument() {
  // its modeless repository dialogs go first
  close_user_dialogs_of_document(this);
  kernel::cursor_item::ResetCursorChangeExpr(this);
  // No save writes the document while it closes (a script's deferred save, a command).
  const bool was_closing = IsClosing();
  // The earlier value is kept and put back later, so a close begun while the flag was already set
  // does not clear it.
  SetClosing(true);
  struct Restore {
    CZeriVidDoc* doc;
    bool was;
    bool alive = true;
    // Runs on every way out of OnCloseDocument. The two paths that let the object be destroyed
    // must set alive to false first, or this would write to freed memory.
    ~Restore() {
      if (alive) doc->SetClosing(was);
    }
  } restore{this, was_closing};
  Document_close_host host(*this);
  const bool closing = global_app_state.is_state(Global_app_state::closing);
  trace_line(closing ? "document close: shut-down" : "document close: keep running");
  // After the shut-down form the object is gone.
  if (run_document_close(host) == Document_close_form::shut_down) {
    restore.alive = false;
    return;
  }
  if (GetFirstViewPosition() == nullptr) {
    // Its last frame went (a first open that failed): nothing could show it again.
    trace_line("document closed: no frame left");
    restore.alive = false;
    COleDocument::OnCloseDocument();
    return;
  }
  // Reached only when the object stays for another open: the write guard and the database
  // connection belong to the closed project and go now. On return, restore puts the closing flag
  // back so that saving works again.
  CloseDatabaseProject();
  trace_line("document closed: kept for the next open");
}

void CZeriVidDoc::OnFileCloseCommand() {
  // Posted, not sent, so this command handler has returned before the main window starts to close.
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
}

void CZeriVidDoc::OnIdle() {
  Document_idle_host host(*this);
  run_document_idle(host);
  // Comes after the shared idle steps, and only while the document is marked as hanging as a
  // server.
  if (m_bHangingAsServer) server_on_idle();
}
