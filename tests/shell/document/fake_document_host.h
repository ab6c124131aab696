/*
 * Stands in for the window side of a document in tests. Questions are answered from public fields
 * the test presets, and requests leave a record to compare afterwards. Many actions append a line
 * to one shared list, which keeps their order, while dialogs, prompts, messages, workspaces and
 * progress have records of their own, so order across those records is lost. Copying a file is the
 * one operation that reaches the disk; existence and removal work on a list of names.
 */
#pragma once
// A document host that records what the rules asked of the window side.

#include <filesystem>
#include <fstream>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/document/document_host.h"

class Recording_document_host : public iDocument_host {
public:
  std::string path;
  std::string title;
  bool modified = true;
  // Unset means the dialog was cancelled: ask_save_name passes the empty optional on and
  // prompt_save_name returns false.
  std::optional<std::string> save_name;  // the dialog's answer
  bool yes = true;
  bool backup = false;
  int part_count = 0;
  // Independent of part_count: a part counts as loaded only when its number is listed here.
  std::vector<int> loaded_parts;
  bool ui = true;
  bool workspace = true;
  bool close_on_conversion = false;
  std::string name_for_save_as;
  bool copies_fail = false;

  // Shared by show_message and ask_yes_no, so a question looks the same as a plain message here.
  std::vector<std::string> messages;
  std::vector<std::string> calls;
  std::vector<std::string> workspaces;
  std::vector<std::string> dialog_filters;
  std::vector<std::string> prompts;
  // Filled by the test; copy_file adds nothing to it, so a copied file still does not exist for
  // file_exists.
  std::vector<std::string> files;  // the files that exist
  // Back at 0 when every wait_cursor(true) was matched by a wait_cursor(false).
  int wait_depth = 0;

  std::string path_name() const override { return path; }
  // As the framework does: a path given names the document after its file.
  void set_path_name(const std::string& p, bool) override {
    path = p;
    // "C:\Projects\a.x" gives "a.x". Without a separator find_last_of returns npos, and npos + 1
    // wraps to 0, so the whole string is taken. An empty path keeps the old title.
    if (!p.empty()) title = p.substr(p.find_last_of("\\/") + 1);
    calls.push_back("set_path:" + p);
  }
  void set_title(const std::string& t) override { title = t; }
  std::string document_title() const override { return title; }
  bool modified_flag() const override { return modified; }
  void set_modified_flag(bool m) override { modified = m; }
  std::optional<std::string> ask_save_name(const std::string& ext, const std::string& filter,
                                           const std::string& initial) override {
    dialog_filters.push_back(ext + "|" + filter + "|" + initial);
    return save_name;
  }
  std::optional<std::string> open_name;  // the open dialog's answer
  std::optional<std::string> ask_open_name(const std::string& ext, const std::string& filter,
                                           const std::string& initial) override {
    // The "open:" prefix tells these entries from those of ask_save_name in the same list.
    dialog_filters.push_back("open:" + ext + "|" + filter + "|" + initial);
    return open_name;
  }
  // The repository selection: records the names offered, answers `repository_row`.
  std::vector<std::string> offered_repositories;
  int repository_row = -1;
  int choose_repository(const std::vector<std::string>& names) override {
    offered_repositories = names;
    return repository_row;
  }
  // The progress bar: "progress:LOW-HIGH/STEP" at its start, "+" a step, "progress:end".
  std::string progress;
  void progress_start(const std::string& text, int low, int high, int step) override {
    // Start("Load", 0, 10, 1), two steps and the end read "progress:[Load]0-10/1 ++ progress:end".
    // Later runs are appended to the same string.
    progress += "progress:[" + text + "]" + std::to_string(low) + "-" + std::to_string(high) + "/" +
                std::to_string(step) + " ";
  }
  void progress_step() override { progress += "+"; }
  void progress_end() override { progress += " progress:end"; }
  bool close_requested = false;
  void close_at_late_idle() override { close_requested = true; }
  // The framework's prompt: records "save:<name>" or "copy:<name>", answers save_name.
  bool prompt_save_name(std::string& name, bool replace) override {
    // Recorded before the answer is looked at, so a cancelled prompt shows up too, with the name
    // it proposed; name is then left unchanged.
    prompts.push_back((replace ? "save:" : "copy:") + name);
    if (!save_name) return false;
    name = *save_name;
    return true;
  }
  void show_message(const std::string& text) override { messages.push_back(text); }
  bool ask_yes_no(const std::string& text) override {
    messages.push_back(text);
    return yes;
  }
  void status_text(const std::string& text) override { calls.push_back("status:" + text); }
  bool copy_file(const std::string& from, const std::string& to) override {
    calls.push_back("copy:" + from + ">" + to);
    // A forced failure comes after the record, so the attempt can still be checked.
    if (copies_fail) return false;
    std::error_code ec;
    // With the error code overload a missing source gives false instead of an exception; an
    // existing target is overwritten.
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  }
  bool file_exists(const std::string& p) const override {
    for (const auto& f : files)
      if (f == p) return true;
    return false;
  }
  void remove_file(const std::string& p) override {
    calls.push_back("remove:" + p);
    // Drops every equal entry and leaves the disk alone; the call is recorded even for a name not
    // listed.
    std::erase(files, p);
  }
  void wait_cursor(bool on) override { wait_depth += on ? 1 : -1; }
  void save_workspace(const std::string& p) override { workspaces.push_back(p); }
  void set_application_closing() override { calls.push_back("closing"); }
  void post_close_main_window() override { calls.push_back("post_close"); }
  void refresh_frame_title() override { calls.push_back("title"); }
  void write_recent_file_list() override { calls.push_back("mru"); }
  void initialize_opened_document(bool reinit) override { calls.push_back(reinit ? "init:re" : "init"); }
  void commit_pending_edits() override { calls.push_back("commit"); }
  void commit_open_main_transaction() override { calls.push_back("commit transaction"); }
  bool make_backup() const override { return backup; }
  int data_file_part_count() const override { return part_count; }
  bool is_data_file_loaded(int part) const override {
    for (int p : loaded_parts)
      if (p == part) return true;
    return false;
  }
  bool has_user_interface() const override { return ui; }
  bool keeps_workspace() const override { return workspace; }
  std::string default_project_path() const override { return "C:\\Projects\\"; }
  std::string default_repository_path() const override { return repository_folder; }
  std::string default_template_path() const override { return "C:\\Templates\\"; }
  // Hands the name out once: the exchange leaves an empty string for the next call.
  std::string take_name_for_save_as() override { return std::exchange(name_for_save_as, {}); }
  bool close_instead_of_conversion() const override { return close_on_conversion; }
  // Time stands still, so any interval measured with it is 0.
  std::uint32_t tick_count() const override { return 1000; }
  bool headless() const override { return batch; }
  bool batch = false;

  std::string repository_folder;

  // Compares whole entries: "init" does not match "init:re", and a copy is found only with both of
  // its names.
  bool called(const std::string& name) const {
    for (auto& c : calls)
      if (c == name) return true;
    return false;
  }
};
