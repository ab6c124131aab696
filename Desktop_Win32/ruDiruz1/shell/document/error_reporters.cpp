/*
 * Builds the message-box text and keeps the report file's settings. Without flag bit 0x1 or a show
 * callback, nothing is shown.
 */
#include "shell/document/error_reporters.h"

void CMsgBoxReporter::Report(const Reported_error& error, const std::string& context, std::uint32_t flags) {
  if (!(flags & 0x1) || !show) return;
  show(error.description + "\n" + error.comment + "\n" + context);
}

void CToFileReporter::SetReportFile(const char* name, std::int32_t append) {
  // Null and "" differ: an empty string is stored as a name.
  if (name)
    m_fileName = std::string(name);
  else
    m_fileName.reset();
  m_append = append;
}
