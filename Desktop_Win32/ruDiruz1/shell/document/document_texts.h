/*
 * Message texts held as inline constexpr pointers, so all source files that include them share one
 * object for each and nothing is built at start-up. Some are whole messages, others are fragments
 * that carry their own leading or trailing space and are meant to be joined with a name or a
 * cause. Two of these pointers cannot be added with +, so a joined message needs a std::string on
 * one side.
 */
#pragma once
// Texts of the project document's open and save messages (string resources and
// literals), declared once.

inline constexpr const char* text_cannot_open_file = "Cannot open the file ";  // 62869
inline constexpr const char* text_cannot_save_file = "Cannot save the file ";  // 62870
// Starts with a space and ends the sentence, so it can follow a file name directly: "Cannot save
// the file plan.vsp because it is write protected ...".
inline constexpr const char* text_write_protected =
    " because it is write protected or it is already opened by another process.";  // 62871
inline constexpr const char* text_saving_project_file = "Saving project file";       // 62853
inline constexpr const char* text_ready = "Ready";                                 // 32833
inline constexpr const char* text_cant_make_backup = "Can't make backup";
inline constexpr const char* text_open_repository_question =
    "You are opening the repository (.vsr) file with the end user version of application.\n"
    "It is not recommended to save this file.\nAre you sure to continue ?";
// Fits between a name and a cause, with the spaces for both included; trimming either end would
// run the words together.
inline constexpr const char* text_not_opened = " could not be opened: ";
inline constexpr const char* text_system_files_older =
    "Your system files are older than those used to open and edit the file last time. Please update your "
    "system.";  // 6286
inline constexpr const char* text_not_saved = " could not be saved: ";
inline constexpr const char* text_because = " because ";
// Worded as a question, so it needs a yes or no; the text after it states the refusal and asks
// nothing.
inline constexpr const char* text_read_only_question = " is read-only.\nDo you want to replace it?";
inline constexpr const char* text_read_only_refused = " is read-only; it was not replaced.";
inline constexpr const char* text_save_document_failed = "Save document failed!";
inline constexpr const char* text_new_database_not_created_reopen =
    "New database was not created.\nTo reconnect to previous database reopen project.";
inline constexpr const char* text_no_save_as_name = "Cannot save under a new name: no file name was given.";
inline constexpr const char* text_nothing_to_save = "No project is open: there is nothing to save.";
inline constexpr const char* text_nothing_released =
    "The project was not released: releasing needs a connection to the project's database, and this project has "
    "none.";
inline constexpr const char* text_no_client_locks =
    "The project has no database connection: there are no client locks to clear.";
inline constexpr const char* text_no_table_info_rows =
    "The project has no database connection: there are no table information rows to clear.";
inline constexpr const char* text_not_server_build =
    "This is not server version.\nCompile project using 'Win32 Release WEB SERVER' configuration.";
inline constexpr const char* text_document_type_not_database =
    "Document type cannot be a database type.\n'Database Type' flag is set off.";
inline constexpr const char* text_apply_settings_changes = "To apply changes save project, close and open it again";
inline constexpr const char* text_no_project_for_settings =
    "No project is open: the document's data type is kept by a project.";
inline constexpr const char* text_new_project_complete = "To complete operation save project, close it and open again!";
