#pragma once
// Printing a report: the pages of a range, each copy in turn, onto a
// printer's DC through the spooler, or into a print file that the printer
// commander then moves to its destination. A printer that fails mid-job
// ends the job (the spooler drops it) and says at which page.
#include <windows.h>

#include <string>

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

// The print dialog of the printer commander (page range, copies, printer,
// print to file), then the print. Answers false with `error` empty when the
// user cancelled.
bool print_report_with_dialog(CReportHelper& helper, HWND owner, std::string& error);
