#pragma once
// Closing a project and the document's idle work, apart from the window. The
// document object outlives a close while the application runs: the project is
// unloaded and the document waits, empty, for the next open. At shut-down the
// services are told to stop and the framework destroys the document.

#include <chrono>
#include <cstdint>
#include <string>

class iDocument_close_host {
public:
  virtual ~iDocument_close_host() = default;

  [[nodiscard]] virtual bool application_closing() const = 0;  // global_app_state 1
  [[nodiscard]] virtual bool stay_open_mode() const = 0;       // archive mode 0x10
  [[nodiscard]] virtual bool project_loaded() const = 0;       // archive open state 0x4

  virtual void reset_main_frame(std::uint32_t close_flags) = 0;  // CMainFrame::ResetForDocumentClose
  virtual void clear_focus_activator() = 0;
  virtual void flush_edited_data(int reason) = 0;
  virtual void commit_open_transaction() = 0;
  [[nodiscard]] virtual std::string on_close_program() const = 0;
  // Runs the on-close Basic program; Basic and kernel failures come out as exceptions.
  virtual void run_on_close_program(const std::string& program) = 0;
  virtual void report_basic_failure(const std::string& message) = 0;
  virtual void clear_basic_global(const std::string& name) = 0;
  virtual void selection_sets_on_close() = 0;
  virtual void begin_wait_cursor() = 0;
  virtual void end_wait_cursor() = 0;

  // Shut-down: the two stop messages and the tray wake-up, then the wait until
  // no service is registered.
  virtual void request_services_close() = 0;
  virtual bool wait_services_stopped(std::chrono::milliseconds timeout) = 0;
  // Keep running: every service's stop bit, a reset request and the wake-up,
  // then the wait until every service answered.
  virtual void request_services_reset() = 0;
  virtual bool wait_services_responded(std::chrono::milliseconds timeout) = 0;
  virtual void report_services_waited_out(bool closing) = 0;

  virtual void clear_input_editor() = 0;
  virtual void data_service_closing() = 0;
  virtual void reset_basic_sensors() = 0;
  virtual void free_item_cache() = 0;
  virtual void unload_project() = 0;            // the archive's unload
  virtual void mark_closed_keep_running() = 0;  // open state 0x20
  virtual void clear_open_state() = 0;          // open state 0x4 and 0x40, top byte of the mode
  virtual void reset_archive() = 0;
  virtual void set_empty_title() = 0;
  virtual void destroy_document() = 0;  // the framework's close: frames and the object go
};

// The main thread waits at most this long for the store services at a close.
inline constexpr std::chrono::milliseconds document_services_wait{5000};
inline constexpr std::uint32_t reset_for_document_close = 0x10000;
inline constexpr int flush_for_close = 4;
inline constexpr const char* dac_global = "gDAC";

enum class Document_close_form {
  nothing,       // the application runs on and no project is loaded
  keep_running,  // the project is unloaded, the document stays for the next open
  shut_down,     // the document is destroyed
};

[[nodiscard]] Document_close_form document_close_form(bool application_closing, bool stay_open_mode,
                                                    bool project_loaded) noexcept;

// CZeriVidDoc::OnCloseDocument; the form it took.
Document_close_form run_document_close(iDocument_close_host& host);

class iDocument_idle_host {
public:
  virtual ~iDocument_idle_host() = default;
  virtual void data_service_was_message_send() = 0;
  [[nodiscard]] virtual int pending_hide_panel() const = 0;  // CMainFrame::m_nPendingHidePanel
  virtual void hide_panel(int server_type) = 0;              // and clears the pending value
  virtual void graphics_on_idle() = 0;
  virtual void run_pending_callbacks() = 0;
  virtual void fire_due_event_handlers() = 0;
  virtual void start_cell_edit() = 0;
  virtual void platform_document_idle() = 0;  // CVQDoc::OnIdle
  // The script request for this document: 0 none, 1 property sheets, 2 user interface.
  [[nodiscard]] virtual int script_request_mode() const = 0;
  [[nodiscard]] virtual bool eval_stack_empty() const = 0;
  virtual void refresh_entity_property_sheets() = 0;
  virtual void refresh_user_interface() = 0;  // and the frame's layout
  virtual void clear_script_request() = 0;
};

// CZeriVidDoc::OnIdle.
void run_document_idle(iDocument_idle_host& host);
