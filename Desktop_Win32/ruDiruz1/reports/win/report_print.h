#pragma once
// Printing a report: the pages of a range, each copy in turn, onto a
// printer's DC through the spooler, or into a print file that the printer
// commander then moves to its destination. A printer that fails mid-job
// ends the job (the spooler drops it) and says at which page.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/vudure/main_thread_call.h"

#include "reports/report_helper.h"

struct Report_print_job {
  int from = 0, to = 0;  // 1-based; both 0: every page
  int copies = 1;
  std::string output_file;  // empty: the printer
  // Printing to a file: the character codes ending each line and each page.
  std::string end_line_chars = "10", end_page_chars = "10,10";
};

struct Report_print_result {
  bool ok = false;
  int pages_printed = 0;
  std::string error;
};

// The document name the spooler shows.
inline constexpr const char* report_document_name = "Velor Dialog Report";

Report_print_result print_report(CReportHelper& helper, HDC printer, const Report_print_job& job);

// How long the monitor job waits for the spooler's print file.
inline constexpr std::uint32_t print_file_timeout_ms = 60000;

// What the main thread is told of a print file on its way to its
// destination: the copy started (stage 1) or the job ended (stage 2, with
// the monitor job's result). Each shows in the main frame's status bar; a
// failure also in a message box, unless `on_told` takes the news.
class Print_file_outcome final : public Main_thread_call {
public:
  Print_file_outcome(HWND owner, std::string destination, std::string print_file)
      : m_owner(owner), m_destination(std::move(destination)), m_print_file(std::move(print_file)) {}
  void call(std::int32_t stage, std::int32_t result) override;
  [[nodiscard]] std::string message(int stage, int result) const;
  static void show_status(HWND owner, const std::string& text);
  std::function<void(int stage, int result, const std::string& text)> on_told;
  [[nodiscard]] int last_stage() const noexcept { return m_last_stage; }
  [[nodiscard]] int last_result() const noexcept { return m_last_result; }

private:
  HWND m_owner;
  std::string m_destination, m_print_file;
  int m_last_stage = -1, m_last_result = -1;
};

// The print dialog of the printer commander (page range, copies, printer,
// print to file), then the print. Answers false with `error` empty when the
// user cancelled. A print to a file answers once the spooler has it; the
// monitor job moves the file and the main thread hears how it went.
bool print_report_with_dialog(CReportHelper& helper, HWND owner, std::string& error);
