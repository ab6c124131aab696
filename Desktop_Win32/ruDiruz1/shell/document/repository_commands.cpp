/*
 * Changes which repositories a project uses and rewrites their files, with the questions and
 * messages around it. Adding and removing alter the archive first and then share save_for_reopen,
 * which saves through Project_document_rules and has the host close the program. Updating works on
 * the repository files alone and does not save the project. Repository layers are counted from 1
 * here; layer 0 is left out of the loops.
 */
#include "shell/document/repository_commands.h"

#include <cctype>

#include "platform/viz_os/file_names.h"
#include "shell/document/document_paths.h"
#include "shell/document/document_texts.h"

namespace {

// Both sides of a comparison must pass through this, so that "c:/rep" and "C:\REP" compare equal.
char folded(char c) {
  if (c == '/') return '\\';
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

}  // namespace

std::string repository_name_in_folder(const std::string& path, const std::string& folder) {
  if (folder.empty()) return {};
  const std::string prefix = viz_os::folder_with_backslash(folder);
  // A path no longer than the prefix has no file name left, and the check also keeps the loop
  // below inside the path.
  if (path.size() <= prefix.size()) return {};
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (folded(path[i]) != folded(prefix[i])) return {};
  // With folder "C:\Rep", the path "c:/rep/A.vsr" gives "A.vsr", in its original case;
  // "C:\Rep\Sub\A.vsr" leaves "Sub\A.vsr", whose separator makes the result empty.
  std::string rest = path.substr(prefix.size());
  if (rest.find_first_of("\\/") != std::string::npos) return {};
  return rest;
}

std::string remove_repository_question(const std::string& name) {
  return "Do you want to remove repository " + name + " from this project?";
}

std::string repository_update_refusal(const kernel::Repository_rewrite_check& check) {
  std::string text = "Unanable to update all repositories to the same version.\nThere are Read-Only files :\n";
  for (const auto& path : check.read_only) text += path + "\n";
  text += "\nNot Found files :\n";
  for (const auto& name : check.not_found) text += name + "\n";
  return text;
}

bool Repository_commands::AddRepository() {
  const bool permanent = m_host->ask_yes_no(text_add_permanent_question);
  const std::string folder = m_host->default_repository_path();
  const std::string initial = viz_os::folder_with_backslash(folder);
  const auto chosen = m_host->ask_open_name("vsr", repository_file_filter, initial + "*.vsr");
  if (!chosen) return false;
  const std::string& path = *chosen;
  // Only a repository of the repository folder itself is added.
  if (repository_name_in_folder(path, folder).empty()) return false;
  std::string conflicts;
  m_host->wait_cursor(true);
  // The archive fills `conflicts`, which is shown only for type_conflicts. Every result but added
  // returns before the project is saved.
  const kernel::Repository_added added = m_archive->add_repository(path, permanent, conflicts);
  m_host->wait_cursor(false);
  switch (added) {
    case kernel::Repository_added::already_loaded:
      m_host->show_message("Repository " + path + " already loaded!");
      return false;
    case kernel::Repository_added::contains_document:
      m_host->show_message("Repository " + path + " already contain current repository!");
      return false;
    case kernel::Repository_added::type_conflicts:
      // a project built on both could not be opened again: it stays as it was
      m_host->show_message("Type name conflicts. " + conflicts);
      return false;
    case kernel::Repository_added::failed:
      return false;
    case kernel::Repository_added::added:
      break;
  }
  return save_for_reopen();
}

bool Repository_commands::save_for_reopen() {
  // Closing is requested only after a successful save; if the save fails or its name prompt is
  // cancelled, the program stays open.
  if (!m_rules->Save()) return false;
  m_host->show_message(text_repository_project_saved);
  m_host->close_at_late_idle();
  return true;
}

bool Repository_commands::RemoveRepository() {
  const kernel::qStore& store = m_archive->store();
  std::vector<std::string> names;
  // The list starts at layer 1, so names[i] belongs to layer i + 1. Index 0 is the first
  // repository and is refused below together with negative answers; choosing 2 removes layer 3.
  for (std::size_t layer = 1; layer < store.layer_count(); ++layer) names.push_back(store.layer(layer).name);
  const int chosen = m_host->choose_repository(names);
  // the first repository stays
  if (chosen <= 0 || static_cast<std::size_t>(chosen) >= names.size()) return false;
  if (!m_host->ask_yes_no(remove_repository_question(names[static_cast<std::size_t>(chosen)]))) return false;
  // Comes after the Yes and before the archive is changed, so the removal does not run inside a
  // transaction still open.
  m_host->commit_open_main_transaction();
  if (!m_archive->remove_repository(static_cast<std::size_t>(chosen) + 1)) {
    m_host->show_message("Repository " + names[static_cast<std::size_t>(chosen)] +
                         " is not removed: " + m_archive->last_error());
    return false;
  }
  return save_for_reopen();
}

bool Repository_commands::UpdateAllRepositories() {
  // All files are checked before the first is rewritten, so a read-only or absent one stops the
  // update while every file is still as it was.
  const kernel::Repository_rewrite_check check = m_archive->check_repository_files();
  if (!check.ok()) {
    m_host->show_message(repository_update_refusal(check));
    return false;
  }
  const std::size_t entries = m_archive->store().layer_count();
  // Three steps for each repository: with 4 layers there are 3 repositories and the range ends at
  // 4 * 3 - 3 = 9.
  m_host->progress_start(" ", 1, static_cast<int>(entries * 3) - 3, 1);
  bool failed = false;
  for (std::size_t layer = 1; layer < entries; ++layer) {
    // Copied before the rewrite, so the message can name the file whatever happens to the layer.
    const std::string path = m_archive->store().layer(layer).path;
    const kernel::Repository_rewrite rewritten = m_archive->rewrite_repository(layer);
    if (rewritten != kernel::Repository_rewrite::done) {
      if (rewritten == kernel::Repository_rewrite::unreadable)
        m_host->show_message("Unanable to open " + path);
      else
        m_host->show_message(text_cannot_save_file + path + ": " + m_archive->last_error());
      // One failure does not end the loop: the remaining repositories are still rewritten, but the
      // result becomes false and this one adds no progress steps.
      failed = true;
      continue;
    }
    for (int step = 0; step < 3; ++step) m_host->progress_step();
  }
  m_host->progress_end();
  // A project without repositories returns true without a message.
  if (!failed && entries > 1) m_host->show_message(text_repositories_updated);
  return !failed;
}
