#pragma once
// What the project document's open and save rules need from the window side:
// the MFC document's path, title and modified flag, dialogs, messages, files and
// the main window. The window document implements it; tests record the calls.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class iDocument_host {
public:
  virtual ~iDocument_host() = default;

  // MFC's document state
  [[nodiscard]] virtual std::string path_name() const = 0;
  virtual void set_path_name(const std::string& path, bool add_to_recent_files) = 0;
  virtual void set_title(const std::string& title) = 0;
  [[nodiscard]] virtual std::string document_title() const = 0;
  [[nodiscard]] virtual bool modified_flag() const = 0;
  virtual void set_modified_flag(bool modified) = 0;

  // The program's save dialog; empty when cancelled.
  virtual std::optional<std::string> ask_save_name(const std::string& default_extension, const std::string& filter,
                                                   const std::string& initial_name) = 0;
  // The open-file dialog for one existing file; empty when cancelled.
  virtual std::optional<std::string> ask_open_name(const std::string& default_extension, const std::string& filter,
                                                   const std::string& initial_name) {
    return std::nullopt;
  }
  // The repository selection dialog over `names`: the chosen row, -1 for none.
  virtual int choose_repository(const std::vector<std::string>& names) { return -1; }
  // The framework's question for a name to save under (the application's file
  // prompt, titled for a save or for a copy); false when cancelled.
  virtual bool prompt_save_name(std::string& name, bool replace) = 0;
  // A message with an OK button through the informer.
  virtual void show_message(const std::string& text) = 0;
  virtual bool ask_yes_no(const std::string& text) = 0;
  virtual void status_text(const std::string& text) = 0;

  // Copies a file over an existing one; false when it could not.
  virtual bool copy_file(const std::string& from, const std::string& to) = 0;
  [[nodiscard]] virtual bool file_exists(const std::string& path) const = 0;
  // Removes a file; a failure is ignored.
  virtual void remove_file(const std::string& path) = 0;
  virtual void wait_cursor(bool on) = 0;
  // Writes the workspace file; nothing when it cannot be created.
  virtual void save_workspace(const std::string& workspace_path) = 0;

  // The main frame's status-line progress bar.
  virtual void progress_start(const std::string& text, int low, int high, int step) {}
  virtual void progress_step() {}
  virtual void progress_end() {}
  // The program closes at the document's next late idle step.
  virtual void close_at_late_idle() {}

  virtual void set_application_closing() = 0;
  virtual void post_close_main_window() = 0;
  virtual void refresh_frame_title() = 0;
  virtual void write_recent_file_list() = 0;
  virtual void initialize_opened_document(bool reinitialise) = 0;
  // A project file bound to a database was read: the host logs in and replaces it
  // with the database's project. Whatever fails, the file's copy stays open.
  virtual void attach_database(const std::string& path) {}
  virtual void commit_pending_edits() = 0;  // flush_edited_data and the open transaction
  // The main store thread's open transaction, committed as it is.
  virtual void commit_open_main_transaction() {}

  [[nodiscard]] virtual bool make_backup() const = 0;
  [[nodiscard]] virtual int data_file_part_count() const = 0;
  [[nodiscard]] virtual bool is_data_file_loaded(int part) const = 0;
  [[nodiscard]] virtual bool has_user_interface() const = 0;  // open-mode bit 0x2 clear
  [[nodiscard]] virtual bool keeps_workspace() const = 0;     // store flag 0x1000
  [[nodiscard]] virtual std::string default_project_path() const = 0;
  [[nodiscard]] virtual std::string default_repository_path() const = 0;
  // The application's template folder, ending in a backslash.
  [[nodiscard]] virtual std::string default_template_path() const = 0;
  // document_name_for_save_as: taken once, then empty.
  virtual std::string take_name_for_save_as() = 0;
  [[nodiscard]] virtual bool close_instead_of_conversion() const = 0;
  [[nodiscard]] virtual std::uint32_t tick_count() const = 0;
  // Nobody can answer a question (a batch run): what would need consent is refused.
  [[nodiscard]] virtual bool headless() const = 0;
};
