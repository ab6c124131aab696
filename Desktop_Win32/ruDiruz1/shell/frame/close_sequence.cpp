#include "shell/frame/close_sequence.h"

bool run_frame_close(iFrame_close_host& host) {
  host.set_closing(true);
  if (host.store_open() && !host.save_all_modified()) {
    host.set_closing(false);
    return false;
  }
  host.request_services_close();
  // A service that never answers must not hang the program at exit.
  if (!host.wait_for_services(services_close_wait)) host.report_services_still_running();
  host.close_all_documents();
  if (host.process_monitor_running()) host.stop_process_monitor(process_monitor_wait);
  host.kill_frame_timers();
  if (!host.can_exit_app()) {
    host.keep_for_locked_objects();
    return false;
  }
  host.destroy_window();
  return true;
}
