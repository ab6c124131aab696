// The command-line actions: values stored before any document exists, and the
// batch steps run on the opened project after the shell command.
#include "shell/app/win/zerivid_app.h"

#include "platform/kernel/basic/basic_switches.h"
#include "platform/viz_os/global_app_state.h"
#include "shell/loop/trace_log.h"
#include "shell/document/win/zerivid_doc.h"

BOOL CZeriVidApp::ApplyCommandLine(const CVQCommandLineInfo& cmdInfo) {
  const Command_line_values& values = cmdInfo.values();
  Command_line_settings settings = ::ApplyCommandLine(values);
  m_strDefaultPathsSection = default_paths_section_of(settings).c_str();
  m_bChangeDatabase = settings.change_database;
  auto& archive = Services().archive;
  archive.words.mode = apply_archive_mode(archive.words.mode, values);
  m_bReplaceRepository = settings.replace_repository;
  if (settings.replace_repository) {
    m_strRepositoryToReplace = settings.repository_to_replace;
    m_strReplacementRepository = settings.replacement_repository;
  }
  m_bUpgrade = settings.upgrade;
  m_strLoginUser = settings.login_user;
  m_strLoginPassword = settings.login_password;
  if (settings.settings_default_section) m_iniSettings.SetDefaultSection(*settings.settings_default_section);
  m_bNoLog = settings.no_log;
  m_bRevive = settings.revive;
  return TRUE;
}

BOOL CZeriVidApp::AfterShellCommand(const CVQCommandLineInfo& cmdInfo) {
  CZeriVidDoc* pDoc = GetProjectDocument();
  const After_shell_plan plan = ::AfterShellCommand(cmdInfo.values(), pDoc != nullptr);
  g_bBatchMode = plan.batch_mode;
  m_strLoginUser.clear();
  m_strLoginPassword.clear();
  const Command_line_values& values = cmdInfo.values();
  // A project that did not open leaves nothing to work on; the batch has failed.
  const bool project_open = pDoc && Services().archive.has_document();
  if (!project_open && !cmdInfo.m_strFileName.IsEmpty() && plan.batch_mode)
    RecordFailure(batch_exit::open_failed,
                  "the file " + std::string(cmdInfo.m_strFileName) + " could not be opened, so no batch step ran");
  if (!pDoc) {
    // "q" ends the run also when nothing was opened.
    if (values.q) {
      trace_line("batch: quit");
      global_app_state.set_state(Global_app_state::closing, true);
      return FALSE;
    }
    SetHeadless(false);
    return TRUE;
  }
  for (const Shell_step& step : plan.steps) {
    trace_line(std::string("batch: ") + shell_step_name(step.kind));
    switch (step.kind) {
      case Shell_step_kind::save_as:
        if (!pDoc->DoSave(step.text.c_str(), TRUE))
          RecordFailure(batch_exit::step_failed, "the project could not be saved as " + step.text);
        break;
      case Shell_step_kind::save_as_prompt:
        if (!pDoc->DoSave(nullptr, TRUE))
          RecordFailure(batch_exit::step_failed, "the project could not be saved under a new name");
        break;
      case Shell_step_kind::save:
        if (!pDoc->DoFileSave()) RecordFailure(batch_exit::step_failed, "the project could not be saved");
        break;
      case Shell_step_kind::release_project:
        if (!pDoc->ReleaseProject(FALSE, step.text))
          RecordFailure(batch_exit::step_failed, "the project was not released: it has no database connection");
        break;
      case Shell_step_kind::request_full_build:
        pDoc->RequestFullBuild(step.text);
        break;
      case Shell_step_kind::rebuild_all_basic:
        if (const std::size_t failed = pDoc->RebuildAllBasic(); failed > 0)
          RecordFailure(batch_exit::step_failed, std::to_string(failed) + " module(s) do not compile: " +
                                                     message_as_one_line(pDoc->InvariantOutput().text()));
        break;
      case Shell_step_kind::rebuild_user_interface:
        pDoc->RebuildUserInterface();
        break;
      case Shell_step_kind::load_layout_presets:
        pDoc->LoadToolbarPreset(true);
        break;
      case Shell_step_kind::evaluate_code:
      case Shell_step_kind::evaluate_empty_code: {
        const Basic_run_result result = pDoc->RunBasicCode(step.text);
        if (!result.ok) {
          trace_line("batch: the code stopped: " + result.error);
          RecordFailure(batch_exit::step_failed, "the Basic code stopped: " + result.error);
        }
        break;
      }
      case Shell_step_kind::set_debug_mode:
        viz_set_debug_mode(true, 0);
        break;
      case Shell_step_kind::quit:
        global_app_state.set_state(Global_app_state::closing, true);
        return FALSE;
      default:
        // Scans and release dates belong to parts this program does not carry yet.
        break;
    }
  }
  // Without "q" the program goes on for a person: its messages show again.
  if (plan.continue_start_up) SetHeadless(false);
  return plan.continue_start_up ? TRUE : FALSE;
}
