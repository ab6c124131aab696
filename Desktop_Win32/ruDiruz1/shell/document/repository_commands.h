#pragma once
// The File menu's repository commands: add a repository to the project, take one
// out, and write every repository the project is built on again in this
// program's format.
// The store archive does the loading and writing; these are the questions and
// messages around it.

#include <string>

#include "platform/kernel/store/store_archive.h"
#include "shell/document/document_host.h"
#include "shell/document/project_document_rules.h"

inline constexpr const char* text_add_permanent_question = "Do you want to add PERMANENT repository?";
inline constexpr const char* text_repository_project_saved =
    "Project saved. Please reopen!\nApplication will close now.";
inline constexpr const char* text_repositories_updated =
    "All repositories were updated to the same version.\nReopen this project and save it. FastLoad will be possible!";

// Asked before a repository is taken out of the project: nothing is removed
// without a Yes.
[[nodiscard]] std::string remove_repository_question(const std::string& name);

// The name of the repository file `path` when it lies in `folder` itself (not in
// a folder below it); names and separators ignore case and slant. Empty otherwise.
[[nodiscard]] std::string repository_name_in_folder(const std::string& path, const std::string& folder);

// The message that stops an update of all repositories (empty lists included).
[[nodiscard]] std::string repository_update_refusal(const kernel::Repository_rewrite_check& check);

class Repository_commands {
public:
  Repository_commands(iDocument_host& host, kernel::Store_archive& archive, Project_document_rules& rules) noexcept
      : m_host(&host), m_archive(&archive), m_rules(&rules) {}

  // File > Repository > Add (33082). True when the repository was added and the
  // project saved; the host is then asked to close the program.
  bool AddRepository();
  // File > Repository > Remove (33083): after a Yes to the question, the project
  // no longer names the chosen repository (never the first); saved, and the
  // program closes, as after an add.
  bool RemoveRepository();
  // File > Repository > Update All Repositories (33145). True when every
  // repository file was written again.
  bool UpdateAllRepositories();

private:
  // The project saved with its new repositories; the user is told to reopen it.
  bool save_for_reopen();

  iDocument_host* m_host;
  kernel::Store_archive* m_archive;
  Project_document_rules* m_rules;
};
