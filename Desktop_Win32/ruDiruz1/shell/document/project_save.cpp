/*
 * Runs each way of saving through one archive call, save_through_archive, and turns its result
 * into messages and document state. Save, SaveAs and SaveAsTemplate give the document its new path
 * before writing, so they hand the old path and title to SaveResultReport, which restores them
 * after a failure. DoSave renames only after success and has nothing to undo. When the archive
 * answers save_by_document, control comes back through OnSaveDocument, which writes the file by
 * way of the store.
 */
#include "shell/document/project_document_rules.h"

#include "shell/settings/project_files.h"
#include "shell/document/document_paths.h"
#include "shell/document/document_texts.h"

bool Project_document_rules::make_backups(const std::string& path) {
  const auto copies = backup_copies(path, m_host->data_file_part_count(),
                                   [this](int part) { return m_host->is_data_file_loaded(part); });
  // The first copy is the project file and decides the result. The data file copies after it are
  // attempted one by one, and a failure among them is ignored.
  if (!m_host->copy_file(copies.front().from, copies.front().to)) {
    m_host->show_message(text_cant_make_backup);
    return false;
  }
  for (std::size_t i = 1; i < copies.size(); ++i) (void)m_host->copy_file(copies[i].from, copies[i].to);
  return true;
}

int Project_document_rules::save_through_archive(const std::string& path, bool save_as, std::uint32_t extra_option) {
  const auto& words = m_store->words();
  const int mode = (words.mode & kernel::archive_mode::save_keep_flag) ? 1 : 0;
  // A Save As passes mode 0 with the save_as option; a plain save passes 1 when save_keep_flag is
  // set, else 0. extra_option carries the consent from read_only_consent.
  int result = m_store->save(path, save_as ? 0 : mode, (save_as ? kernel::archive_option::save_as : 0) | extra_option);
  // Restarted whatever the result, so a failed save also begins a new auto-save interval.
  m_store->auto_save_timer().restart(m_host->tick_count());
  if (result == kernel::save_by_document) {
    // before_write and after_write bracket the document's own write, and after_write also runs
    // when that write returned false. OnSaveDocument saves the workspace itself, which is why the
    // other branch does so only for save_done.
    m_store->before_write();
    const bool written = OnSaveDocument(path);
    m_store->after_write();
    result = written ? kernel::save_done : kernel::save_failed;
  } else if (result == kernel::save_done && m_host->has_user_interface() && m_host->keeps_workspace()) {
    m_host->save_workspace(workspace_path_for(path));
  }
  return result;
}

// A closing document refuses silently; a missing project is told to the user. The four save
// commands call this before they touch the path.
bool Project_document_rules::may_save() {
  if (m_closing) return false;
  if (!m_store->has_document()) {
    m_host->show_message(text_nothing_to_save);
    return false;
  }
  return true;
}

// Zero is returned both for a writable file and for a refusal, so callers must test `refused` and
// not the value. Without a user interface to ask, a read-only file counts as refused.
std::uint32_t Project_document_rules::read_only_consent(const std::string& path, bool& refused) {
  refused = false;
  if (!m_store->is_read_only_file(path)) return 0;
  if (m_host->headless()) {
    m_host->show_message(TitleFromPath(path) + text_read_only_refused);
    refused = true;
    return 0;
  }
  if (!m_host->ask_yes_no(TitleFromPath(path) + text_read_only_question)) {
    refused = true;
    return 0;
  }
  return kernel::archive_option::replace_read_only;
}

bool Project_document_rules::Save() {
  if (!may_save()) return false;
  const std::string old_path = m_host->path_name();
  const std::string old_title = m_host->document_title();
  std::string path = old_path;
  if (path.empty()) {
    auto name = m_host->ask_save_name("", project_file_filter_value, m_host->default_project_path() + "*.vsp");
    if (!name) return false;
    path = *name;
    // A new name is set before the write; SaveResultReport takes it back if the save fails. The
    // backup belongs to the other branch, since an untitled document has no earlier file to copy,
    // and a failed backup does not stop the save.
    m_host->set_path_name(path, true);
  } else if (m_host->make_backup()) {
    (void)make_backups(path);
  }
  // Has to come before the archive writes, or edits still open in a window would be missing from
  // the file.
  m_host->commit_pending_edits();
  const int result = save_through_archive(path, false);
  return SaveResultReport(result, path, old_path, old_title);
}

bool Project_document_rules::SaveAs() {
  if (!may_save()) return false;
  const std::string old_path = m_host->path_name();
  const std::string old_title = m_host->document_title();
  const std::string initial = old_path.empty() ? m_host->default_project_path() + "*.vsp" : old_path;
  const auto choice = choose_save_as_dialog(initial, kavra_file_filter, project_file_filter_value);
  // A name already waiting at the host is used without showing the dialog.
  std::string name = m_host->take_name_for_save_as();
  if (name.empty()) {
    auto asked = m_host->ask_save_name(choice.default_extension, choice.filter, initial);
    if (!asked) return false;
    name = *asked;
  }
  bool refused = false;
  // Asked before set_path_name, so a refusal leaves the document under its old name with nothing
  // to restore.
  const std::uint32_t consent = read_only_consent(name, refused);
  if (refused) return false;
  m_host->set_path_name(name, true);
  const int result = save_through_archive(name, true, consent);
  m_host->write_recent_file_list();
  return SaveResultReport(result, name, old_path, old_title);
}

bool Project_document_rules::SaveAsTemplate() {
  if (!may_save()) return false;
  const std::string old_path = m_host->path_name();
  const std::string old_title = m_host->document_title();
  auto name = m_host->ask_save_name("vst", template_file_filter, m_host->default_template_path() + "*.vst");
  if (!name) return false;
  m_host->set_path_name(*name, true);
  const int result = save_through_archive(*name, true);
  m_host->write_recent_file_list();
  return SaveResultReport(result, *name, old_path, old_title);
}

bool Project_document_rules::DoSave(const std::string& path, bool replace) {
  // The question for a name needs someone to answer it.
  if (path.empty() && m_host->headless()) {
    m_host->show_message(text_no_save_as_name);
    return false;
  }
  if (!may_save()) return false;
  std::string name = path;
  if (name.empty()) {
    name = m_host->path_name();
    // Only a replacing save falls back to the title; a copy of an untitled document starts the
    // prompt with an empty name.
    if (name.empty() && replace) name = save_name_from_title(m_host->document_title());
    if (!m_host->prompt_save_name(name, replace) || name.empty()) return false;
  }
  bool refused = false;
  const std::uint32_t consent = read_only_consent(name, refused);
  if (refused) return false;
  // Must be read before the save, which may create the file. If "a.vsp" was absent, was asked for
  // here and the save fails, what is left of it is removed; if it was there before, it stays.
  const bool existed = m_host->file_exists(name);
  m_host->wait_cursor(true);
  m_host->commit_pending_edits();
  const int result = save_through_archive(name, true, consent);
  if (result != kernel::save_failed && result != kernel::save_cannot_write) {
    // A copy skips this block, so the document keeps its path and its modified flag although a
    // file was written.
    if (replace) {
      m_host->set_path_name(name, true);
      m_host->set_modified_flag(false);
      m_host->refresh_frame_title();
      m_host->write_recent_file_list();
    }
    m_host->wait_cursor(false);
    return true;
  }
  m_host->show_message(std::string(text_save_document_failed) + "\n" + save_failure_text(result, name));
  // An existing file the user chose to replace is not the save's to remove.
  if (path.empty() && !existed && m_host->file_exists(name)) m_host->remove_file(name);
  m_host->wait_cursor(false);
  return false;
}

bool Project_document_rules::OnSaveDocument(const std::string& path) {
  // Needed here too, because this method is public and can be reached without passing through Save
  // or DoSave.
  m_host->commit_pending_edits();
  m_host->status_text(text_saving_project_file);
  const bool written = m_store->write_document(path);
  if (written && m_host->has_user_interface() && m_host->keeps_workspace())
    m_host->save_workspace(workspace_path_for(path));
  m_host->status_text(text_ready);
  // Only a file that was written is no longer modified.
  if (written) m_host->set_modified_flag(false);
  return written;
}

std::string Project_document_rules::save_failure_text(int result, const std::string& new_path) const {
  if (result == kernel::save_cannot_write) {
    // The cause is the system's: a full disk, a missing folder, a folder in the way, ...
    const kernel::store::File_error cause = m_store->last_cause();
    // With cause none the write-protected text is used, otherwise the cause is named. Cause other
    // says little, so the store's last error follows on a second line when there is one.
    std::string text = std::string(text_cannot_save_file) + TitleFromPath(new_path);
    if (cause == kernel::store::File_error::none)
      text += text_write_protected;
    else
      text += text_because + std::string(kernel::store::file_error_text(cause)) + ".";
    if (cause == kernel::store::File_error::other && !m_store->last_error().empty()) {
      text += '\n';
      text += m_store->last_error();
    }
    return text;
  }
  std::string reason = m_store->last_error();
  if (reason.empty()) reason = "the store could not be written";
  return TitleFromPath(new_path) + text_not_saved + reason;
}

bool Project_document_rules::SaveResultReport(int result, const std::string& new_path, const std::string& old_path,
                                              const std::string& old_title) {
  // Only save_done counts as success here; every other result shows a message and returns false.
  if (result == kernel::save_done) {
    m_host->set_modified_flag(false);
    m_host->refresh_frame_title();
    return true;
  }
  m_host->show_message(save_failure_text(result, new_path));
  // The document stays where it was; the file it came from is untouched.
  if (new_path != old_path) {
    // Reached only when the path had changed. For an untitled document that failed to save as
    // "a.vsp", old_path is empty: the path is emptied again and the old title is put back.
    m_host->set_path_name(old_path, !old_path.empty());
    // an untitled document is not left named after the file it failed to write
    if (old_path.empty()) m_host->set_title(old_title);
  }
  return false;
}

bool Project_document_rules::SaveModifiedWithoutAsking() {
  const auto& words = m_store->words();
  // Either a clear ask_to_save bit or a pending save is enough to skip the question. Clearing the
  // modified flag goes with the true result; false leaves the flag alone so that the question can
  // be asked.
  if (!(words.mode & kernel::archive_mode::ask_to_save) || words.pending_save != 0) {
    m_host->set_modified_flag(false);
    return true;
  }
  return false;
}

bool Project_document_rules::CloseFrameWithoutQuestion() {
  constexpr std::uint32_t held_until_close = 0x2;  // archive option
  const auto& words = m_store->words();
  if (!(words.option & held_until_close) || !(words.open_state & kernel::archive_open_state::close_pending))
    return false;
  m_host->set_modified_flag(false);
  return true;
}
