/*
 * Shares one printer choice across the print code: the two global handles held by the application
 * object are read, passed through the print dialog and replaced here. Without an application
 * object the getters answer null or false. Calls for the main thread are queued through the
 * assistance centre.
 */
#include "reports/win/mfc_printer_commander.h"

#include "assistance/centre/user_assistance_center.h"
#include "platform/afx/afxwin.h"
#include "platform/vudure/graphics_manager.h"
#include "reports/print_file_wait.h"

bool Mfc_printer_commnader::get_printer_device_defaults(PRINTDLGA* dialog) {
  CWinApp* app = AfxGetApp();
  return app && app->GetPrinterDeviceDefaults(dialog) != FALSE;
}

int Mfc_printer_commnader::do_print_dialog(PRINTDLGA* dialog) {
  CWinApp* app = AfxGetApp();
  if (app) {
    dialog->hDevMode = app->m_hDevMode;
    dialog->hDevNames = app->m_hDevNames;
  }
  if (!::PrintDlgA(dialog)) return IDCANCEL;
  // the printer chosen stays the application's
  if (app) {
    app->m_hDevMode = dialog->hDevMode;
    app->m_hDevNames = dialog->hDevNames;
  }
  return IDOK;
}

HGLOBAL Mfc_printer_commnader::get_dev_mode() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_hDevMode : nullptr;
}

HGLOBAL Mfc_printer_commnader::get_dev_names() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_hDevNames : nullptr;
}

void Mfc_printer_commnader::select_printer(HGLOBAL dev_names, HGLOBAL dev_mode) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // The application takes over the handles passed in and frees those they replace. A handle passed
  // back unchanged must not be freed, as it is stored again below.
  if (app->m_hDevNames && app->m_hDevNames != dev_names) ::GlobalFree(app->m_hDevNames);
  if (app->m_hDevMode && app->m_hDevMode != dev_mode) ::GlobalFree(app->m_hDevMode);
  app->m_hDevNames = dev_names;
  app->m_hDevMode = dev_mode;
}

int Mfc_printer_commnader::wait_for_print_file(const std::string& destination, const std::string& print_file,
                                              std::uint32_t timeout_ms) {
  // The leading :: picks the free function; without it the member would call itself without end.
  return ::wait_for_print_file(destination, print_file, timeout_ms);
}

int Mfc_printer_commnader::call_in_main_thread(std::shared_ptr<Main_thread_call> target, std::int32_t first,
                                              std::int32_t second) {
  (void)post_main_thread_call(User_assistance::assistance_center(), std::move(target), first, second);
  // Zero even when the call could not be queued: the posting's answer is dropped above.
  return 0;
}

void install_printer_commander() {
  Graph_resources::get_instance().GetGraphicsManager().add_custom_tool(
      printer_commander_tool, [] { return new Mfc_printer_commnader; });
}
