#pragma once
// Texts of the project document's open and save messages (string resources and
// literals), declared once.

inline constexpr const char* kTextCannotOpenFile = "Cannot open the file ";  // 62869
inline constexpr const char* kTextCannotSaveFile = "Cannot save the file ";  // 62870
inline constexpr const char* kTextWriteProtected =
    " because it is write protected or it is already opened by another process.";  // 62871
inline constexpr const char* kTextSavingProjectFile = "Saving project file";       // 62853
inline constexpr const char* kTextReady = "Ready";                                 // 32833
inline constexpr const char* kTextCantMakeBackup = "Can't make backup";
inline constexpr const char* kTextOpenRepositoryQuestion =
    "You are opening the repository (.vsr) file with the end user version of application.\n"
    "It is not recommended to save this file.\nAre you sure to continue ?";
inline constexpr const char* kTextNotOpened = " could not be opened: ";
inline constexpr const char* kTextSystemFilesOlder =
    "Your system files are older than those used to open and edit the file last time. Please update your "
    "system.";  // 6286
inline constexpr const char* kTextNotSaved = " could not be saved: ";
inline constexpr const char* kTextBecause = " because ";
inline constexpr const char* kTextReadOnlyQuestion = " is read-only.\nDo you want to replace it?";
inline constexpr const char* kTextReadOnlyRefused = " is read-only; it was not replaced.";
inline constexpr const char* kTextSaveDocumentFailed = "Save document failed!";
inline constexpr const char* kTextNoSaveAsName = "Cannot save under a new name: no file name was given.";
inline constexpr const char* kTextNothingToSave = "No project is open: there is nothing to save.";
inline constexpr const char* kTextNothingReleased =
    "The project was not released: releasing needs a connection to the project's database, and this project has "
    "none.";
inline constexpr const char* kTextNoClientLocks =
    "The project has no database connection: there are no client locks to clear.";
inline constexpr const char* kTextNoTableInfoRows =
    "The project has no database connection: there are no table information rows to clear.";
inline constexpr const char* kTextNotServerBuild =
    "This is not server version.\nCompile project using 'Win32 Release WEB SERVER' configuration.";
inline constexpr const char* kTextDocumentTypeNotDatabase =
    "Document type cannot be a database type.\n'Database Type' flag is set off.";
inline constexpr const char* kTextApplySettingsChanges = "To apply changes save project, close and open it again";
inline constexpr const char* kTextNoProjectForSettings =
    "No project is open: the document's data type is kept by a project.";
inline constexpr const char* kTextNewProjectComplete = "To complete operation save project, close it and open again!";
