#pragma once
// The project document's open and save rules, apart from any window: they act on
// the store archive's result codes and ask the host for the document's MFC state,
// dialogs and messages.
//
// Split by concern:
//   project_open.cpp   OnOpenDocument and the open result dispatch
//   project_save.cpp   Save, Save As, OnSaveDocument, the save report and backups

#include <cstdint>
#include <string>

#include "shell/document/document_host.h"
#include "shell/document/document_store.h"

// The document's wording of a failed document check: a file of newer system
// files names them; every other check keeps the store's own text.
[[nodiscard]] std::string check_document_failed_message(int code, const std::string& detail);

// Outcome of OnOpenDocument's result dispatch, for the window side.
enum class Open_road {
  loaded,         // the archive loaded the file (100, converted 2)
  already_done,   // 200
  ordinary_file,  // read as an ordinary document file
  close_request,  // 101
  failed,
};

class Project_document_rules {
public:
  Project_document_rules(iDocument_host& host, iDocument_store& store) noexcept : m_host(&host), m_store(&store) {}

  // --- opening
  // TRUE when the document now holds the file.
  bool OnOpenDocument(const std::string& path);
  [[nodiscard]] Open_road last_open_road() const noexcept { return m_last_road; }

  // --- saving
  // File Save (57603). True when the file was written.
  bool Save();
  // File Save As (57604, 33086).
  bool SaveAs();
  // File Save As Template (33085): the project under a ".vst" name asked for in
  // the template folder; the document takes that name.
  bool SaveAsTemplate();
  // MFC's write (archive result 11 and repositories).
  bool OnSaveDocument(const std::string& path);
  // Saves under a path, or asks for one when it is empty (DoSave): the project's
  // own name is proposed, else (replacing) the title's. The document takes the
  // name only after a save that replaced it; a copy leaves its path as it was.
  // After a failure only a file the save itself left under an asked-for name is
  // removed; a file that was there before, or a given path, stays.
  bool DoSave(const std::string& path, bool replace = true);
  // Reaction to the archive's save result; true for success. A failure puts the
  // old path back, and an untitled document's title.
  bool SaveResultReport(int result, const std::string& new_path, const std::string& old_path,
                        const std::string& old_title);
  // What a failed save says about its cause.
  [[nodiscard]] std::string save_failure_text(int result, const std::string& new_path) const;
  // MFC's question before closing; true to go on without asking.
  [[nodiscard]] bool SaveModifiedWithoutAsking();
  // Before a frame closes: a project the archive holds open only until it closes
  // (option 0x2, open state 0x40) is no longer modified; true when that was so.
  [[nodiscard]] bool CloseFrameWithoutQuestion();

  // The "_bak" copies of Save; false when the project file itself could not be copied.
  bool make_backups(const std::string& path);

  // While the document closes, no save writes it.
  void set_closing(bool closing) noexcept { m_closing = closing; }
  [[nodiscard]] bool closing() const noexcept { return m_closing; }

private:
  int save_through_archive(const std::string& path, bool keep_mode_bit, std::uint32_t extra_option = 0);
  bool report_open_failure(const std::string& path);
  // False when nothing may be saved now (closing, or no project open), said once.
  bool may_save();
  // For a Save As onto `path`: 0 to go on, the archive option that lets a read-only
  // file be replaced after the user agreed, or false (through `refused`) to stop.
  std::uint32_t read_only_consent(const std::string& path, bool& refused);

  iDocument_host* m_host;
  iDocument_store* m_store;
  Open_road m_last_road = Open_road::failed;
  bool m_closing = false;
};
