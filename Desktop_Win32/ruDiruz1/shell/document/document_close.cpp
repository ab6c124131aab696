/*
 * Carries out the document's close and idle work as fixed sequences of calls on a host interface,
 * which does the real work. A close first picks its form from three host states, then saves
 * pending edits, quiets the services and finally releases the project or destroys the document.
 * Both sequences depend on their order, and the state they act on stays with the host.
 */
#include "shell/document/document_close.h"

#include <exception>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/transactions/qserver_exception.h"

// A closing application outranks the rest: with stay-open mode on and no project loaded it still
// shuts down, where a running one would do nothing.
Document_close_form document_close_form(bool application_closing, bool stay_open_mode, bool project_loaded) noexcept {
  if (application_closing) return Document_close_form::shut_down;
  if (stay_open_mode && !project_loaded) return Document_close_form::nothing;
  return Document_close_form::keep_running;
}

namespace {

void run_on_close_program(iDocument_close_host& host) {
  const std::string program = host.on_close_program();
  if (program.empty()) return;
  try {
    host.run_on_close_program(program);
  } catch (const basic_exeption& e) {
    host.report_basic_failure(e.what());
  } catch (const kernel::qserver_exception&) {
  } catch (const std::exception&) {
  } catch (...) {}
}

}  // namespace

Document_close_form run_document_close(iDocument_close_host& host) {
  const Document_close_form form =
      document_close_form(host.application_closing(), host.stay_open_mode(), host.project_loaded());
  if (form == Document_close_form::nothing) return form;
  const bool closing = form == Document_close_form::shut_down;

  if (!closing) host.reset_main_frame(reset_for_document_close);
  host.clear_focus_activator();
  // Edits are flushed before the commit so that they belong to it, and both precede the on-close
  // program, which then sees committed data.
  host.flush_edited_data(flush_for_close);
  host.commit_open_transaction();
  run_on_close_program(host);
  if (!closing) host.clear_basic_global(dac_global);
  host.selection_sets_on_close();
  host.begin_wait_cursor();
  // A second commit takes in what the program and the selection sets may have left open, before
  // the services are told to stop or reset.
  host.commit_open_transaction();

  if (closing) {
    host.request_services_close();
    // A timeout is reported but does not end the close.
    if (!host.wait_services_stopped(document_services_wait)) host.report_services_waited_out(true);
  } else {
    host.request_services_reset();
    if (!host.wait_services_responded(document_services_wait)) host.report_services_waited_out(false);
  }

  host.clear_input_editor();
  // Unloading follows the services' wait; at shut-down these steps are left out.
  if (!closing) {
    host.data_service_closing();
    host.reset_basic_sensors();
    host.free_item_cache();
    host.unload_project();
    host.mark_closed_keep_running();
  }
  host.clear_open_state();
  host.reset_archive();
  host.set_empty_title();
  if (closing) host.destroy_document();
  // The host is still used after destroy_document, so it must outlive the document.
  host.end_wait_cursor();
  return form;
}

void run_document_idle(iDocument_idle_host& host) {
  host.data_service_was_message_send();
  // The value is read once, and 0 means no panel is waiting.
  if (const int panel = host.pending_hide_panel(); panel != 0) host.hide_panel(panel);
  host.graphics_on_idle();
  host.run_pending_callbacks();
  host.fire_due_event_handlers();
  host.start_cell_edit();
  host.platform_document_idle();
  const int mode = host.script_request_mode();
  // A request stays pending while Basic evaluation is under way and is tried again at a later
  // idle. An unknown mode is cleared without a refresh.
  if (mode != 0 && host.eval_stack_empty()) {
    if (mode == 1)
      host.refresh_entity_property_sheets();
    else if (mode == 2)
      host.refresh_user_interface();
    host.clear_script_request();
  }
}
