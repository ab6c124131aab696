/*
 * Prints a report's pages to a printer or to a file. print_report_with_dialog turns the user's
 * answers into a job and print_report carries it out on the printer's DC. Character papers write
 * an output file themselves; for other papers the spooler writes an intermediate file, which a
 * monitor job then moves to its destination. Print_file_outcome, called on the main thread, tells
 * the user how that move went.
 */
#include "reports/win/report_print.h"

#include <commdlg.h>

#include <filesystem>
#include <optional>

#include "dialogs/win/file_printing_dialog.h"
#include "platform/afx/afxwin.h"
#include "platform/rp_engine/rp_text_paper.h"
#include "platform/rp_engine/win/gdi_canvas.h"
#include "platform/viz_os/file_names.h"
#include "platform/vudure/win/printer_commander.h"
#include "reports/preview_rules.h"
#include "reports/print_file_wait.h"

namespace {

// The report's HIMETRIC from the paper's corner: a printer's DC starts at
// its printable area's corner.
rp::Gdi_canvas printer_canvas(HDC printer) {
  // A HIMETRIC inch is 2540 units, so 600 dpi gives 600 / 2540, about 0.236 dots a unit. The
  // negative origin moves the start from the printable area to the paper's corner: an offset of
  // 100 dots gives -100. A resolution that is not positive falls back to 96, which keeps the scale
  // above zero.
  const int dpi_x = ::GetDeviceCaps(printer, LOGPIXELSX), dpi_y = ::GetDeviceCaps(printer, LOGPIXELSY);
  const POINT origin{-::GetDeviceCaps(printer, PHYSICALOFFSETX), -::GetDeviceCaps(printer, PHYSICALOFFSETY)};
  return rp::Gdi_canvas(printer, (dpi_x > 0 ? dpi_x : 96) / 2540.0, (dpi_y > 0 ? dpi_y : 96) / 2540.0, origin);
}

}  // namespace

std::string Print_file_outcome::message(int stage, int result) const {
  // While copying, the result has no meaning yet, so the stage is tested first.
  if (stage == Printout_monitor_job::copying) return "Moving the print to " + m_destination + "...";
  switch (result) {
    case Printout_monitor_job::copied:
      return "The print was saved as " + m_destination + ".";
    case Printout_monitor_job::timed_out:
      return "The print file was not written in time; it is kept as " + m_print_file + ".";
    default:
      return "The print file could not be moved to " + m_destination + "; it is kept as " + m_print_file + ".";
  }
}

void Print_file_outcome::show_status(HWND owner, const std::string& text) {
  CWnd* main = AfxGetMainWnd();
  HWND frame = main ? main->m_hWnd : owner;
  // The window may have closed while the file was on its way, hence IsWindow. SendMessage returns
  // after the text is handled, so the pointer into `text` stays good for the call.
  if (frame && ::IsWindow(frame)) ::SendMessageA(frame, WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Print_file_outcome::call(std::int32_t stage, std::int32_t result) {
  m_last_stage = stage;
  m_last_result = result;
  const std::string text = message(stage, result);
  show_status(m_owner, text);
  if (on_told) on_told(stage, result, text);
  // Only a finished job that did not copy the file opens a box, and only when no on_told handler
  // took the news.
  if (stage == Printout_monitor_job::done && result != Printout_monitor_job::copied && !on_told)
    ::MessageBoxA(m_owner && ::IsWindow(m_owner) ? m_owner : nullptr, text.c_str(), "Print", MB_OK | MB_ICONEXCLAMATION);
}

Report_print_result print_report(CReportHelper& helper, HDC printer, const Report_print_job& job) {
  // `ok` stays false until the print has wholly succeeded. Once BeginPrinting has found pages,
  // every return below must first call EndPrinting.
  Report_print_result result;
  rp::CCustomPaper* paper = helper.GetPaper();
  if (!printer) {
    result.error = "No printer is available.";
    return result;
  }
  // nothing laid out: stop before the printer is touched
  if (!paper || paper->BeginPrinting(1.0, 1.0, "") == 0) {
    result.error = "The report has no pages to print.";
    return result;
  }
  // The job counts pages from 1, the span from 0 with both ends included. A span whose first page
  // is after its last holds nothing to print.
  const preview_rules::Page_span span = preview_rules::print_span(job.from, job.to, helper.GetPageCount());
  if (span.first > span.last) {
    paper->EndPrinting();
    result.error = "The pages asked for are not in the report.";
    return result;
  }
  if (!job.output_file.empty()) {
    // Both lists of codes are converted before the paper is told of the file, so a bad list leaves
    // the paper's file settings untouched.
    const auto end_line = preview_rules::char_codes_to_text(job.end_line_chars);
    const auto end_page = preview_rules::char_codes_to_text(job.end_page_chars);
    if (!end_line || !end_page) {
      paper->EndPrinting();
      result.error = "The characters that end lines and pages are not valid.";
      return result;
    }
    paper->SetFilePrinting(job.output_file, *end_line, *end_page);
  }
  // Null for any paper that is not a character paper; the result also decides below whether the
  // printer font is switched on.
  auto* characters = dynamic_cast<rp::CCrtPaper*>(paper);
  if (characters && !job.output_file.empty()) {
    // a character paper writes its characters into the file itself
    std::string error;
    // This path starts no spooler document: the paper produces the pages and copies, and counts
    // them in pages_printed.
    const bool written = characters->write_pages(span.first, span.last, job.copies, result.pages_printed, error);
    paper->ResetFilePrinting();
    paper->EndPrinting();
    if (!written) result.error = error;
    result.ok = written;
    return result;
  }
  // the paper forgets the file however the print ends
  struct File_printing_reset {
    rp::CCustomPaper* paper;
    ~File_printing_reset() { paper->ResetFilePrinting(); }
  } reset{paper};
  // DOCINFOW holds only pointers, so both wide strings must live in locals until StartDocW has
  // returned. A null lpszOutput sends the print to the printer itself.
  const std::wstring name = viz_os::wide_text(report_document_name);
  std::wstring output;
  if (!job.output_file.empty()) output = viz_os::wide_text(job.output_file);
  DOCINFOW info{};
  info.cbSize = sizeof info;
  info.lpszDocName = name.c_str();
  info.lpszOutput = output.empty() ? nullptr : output.c_str();
  if (::StartDocW(printer, &info) <= 0) {
    paper->EndPrinting();
    result.error = "The printer did not start the print.";
    return result;
  }
  ::SetViewportOrgEx(printer, 0, 0, nullptr);
  rp::Gdi_canvas canvas = printer_canvas(printer);
  // a character paper draws in its printer font while printing
  struct Printing_font {
    rp::CCrtPaper* paper;
    explicit Printing_font(rp::CCrtPaper* p) : paper(p) {
      if (paper) paper->set_printing(true);
    }
    ~Printing_font() {
      if (paper) paper->set_printing(false);
    }
  } printing_font{characters};
  // Copies are collated: 2 copies of pages 1 to 3 print as 1, 2, 3, 1, 2, 3 and count 6 pages. A
  // count below 1 still prints one copy.
  for (int copy = 0; copy < std::max(job.copies, 1); ++copy) {
    for (int page = span.first; page <= span.last; ++page) {
      if (helper.GetPageState(page) != 1) continue;  // outside the preview range
      // The order matters: nothing is drawn unless StartPage succeeded, and EndPage runs only
      // after a page that was drawn. Any failure aborts the whole document, including the pages
      // already sent.
      if (::StartPage(printer) <= 0 || !helper.PrintPage(canvas, page) || ::EndPage(printer) <= 0) {
        ::AbortDoc(printer);
        paper->EndPrinting();
        result.error = "The printer stopped at page " + std::to_string(page + 1) + "; the print was cancelled.";
        return result;
      }
      ++result.pages_printed;
    }
  }
  paper->EndPrinting();
  // Even with every page sent the job can fail here; pages_printed then keeps its count while `ok`
  // stays false.
  if (::EndDoc(printer) <= 0) {
    result.error = "The printer did not finish the print.";
    return result;
  }
  result.ok = true;
  return result;
}

bool print_report_with_dialog(CReportHelper& helper, HWND owner, std::string& error) {
  error.clear();
  Printer_commander* commander = printer_commander();
  if (!commander) {
    error = "Printing is not available.";
    return false;
  }
  const bool text_paper = dynamic_cast<rp::CCrtPaper*>(helper.GetPaper()) != nullptr;
  const int count = helper.GetPageCount();
  if (count <= 0) {
    error = "The report has no pages to print.";
    return false;
  }
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  // PD_RETURNDC makes the dialog create the printer's DC. It belongs to this function, so each way
  // out after an accepted dialog has to delete it.
  pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_ALLPAGES;
  pd.nMinPage = 1;
  // The dialog's page numbers are 16-bit: a report of 70000 pages offers 1 to 65535. Printing all
  // pages is not cut, since job.from and job.to then stay 0.
  pd.nMaxPage = static_cast<WORD>(std::min(count, 0xFFFF));
  pd.nFromPage = 1;
  pd.nToPage = pd.nMaxPage;
  pd.nCopies = 1;
  if (commander->do_print_dialog(&pd) != IDOK) {
    // CommDlgExtendedError gives 0 when the user just closed the dialog, which leaves `error`
    // empty to mean cancelled.
    if (const DWORD e = ::CommDlgExtendedError(); e != 0) error = "No printer is available.";
    return false;
  }
  Report_print_job job;
  if (pd.Flags & PD_PAGENUMS) {
    job.from = pd.nFromPage;
    job.to = pd.nToPage;
  }
  job.copies = pd.nCopies > 0 ? pd.nCopies : 1;
  std::string destination;
  if ((pd.Flags & PD_PRINTTOFILE) && text_paper) {
    // a text print-out asks for its file and the codes ending its lines and pages
    CFilePrintingDlg dialog(CWnd::FromHandle(owner));
    // Endings stored earlier are offered first; without them the job's defaults are.
    const std::optional<Ending_strings> stored = stored_ending_strings();
    dialog.m_strEndLine = stored ? stored->end_line : job.end_line_chars;
    dialog.m_strEndPage = stored ? stored->end_page : job.end_page_chars;
    if (dialog.DoModal() != IDOK) {
      ::DeleteDC(pd.hDC);
      return false;
    }
    if (dialog.m_strFileName.empty()) {
      ::DeleteDC(pd.hDC);
      error = "No file was named for the print.";
      return false;
    }
    destination = dialog.m_strFileName;
    job.end_line_chars = dialog.m_strEndLine;
    job.end_page_chars = dialog.m_strEndPage;
    job.output_file = destination;
  } else if (pd.Flags & PD_PRINTTOFILE) {
    char file[MAX_PATH] = "report.prn";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // Names and patterns are separated by null characters, and the literal's own terminator
    // supplies the second null that ends the list.
    ofn.lpstrFilter = "Print files (*.prn;*.pdf)\0*.prn;*.pdf\0All files (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    if (!::GetSaveFileNameA(&ofn)) {
      ::DeleteDC(pd.hDC);
      return false;
    }
    // The spooler's file takes a name beside the chosen one: "report.prn" is first written as
    // "report.prn.spool".
    destination = file;
    // the spooler writes a file of its own; the commander moves it. A
    // character paper writes the destination itself.
    job.output_file = text_paper ? destination : destination + ".spool";
  }
  const Report_print_result printed = print_report(helper, pd.hDC, job);
  ::DeleteDC(pd.hDC);
  if (!printed.ok) {
    error = printed.error;
    return false;
  }
  // A character paper has already written the destination, so there is no file to wait for.
  if (!destination.empty() && text_paper) {
    Print_file_outcome::show_status(owner, "The print was saved as " + destination + ".");
  } else if (!destination.empty()) {
    // the job moves the file on the animator thread and tells the main thread how it went
    auto outcome = std::make_shared<Print_file_outcome>(owner, destination, job.output_file);
    (void)watch_print_file(destination, job.output_file, print_file_timeout_ms,
                           [commander, outcome](Printout_monitor_job::Stage stage, int result) {
                             // The callback shares ownership of `outcome`, which keeps it alive
                             // after this function has returned and until the monitor job has
                             // dropped the callback.
                             commander->call_in_main_thread(outcome, stage, result);
                           });
    Print_file_outcome::show_status(owner, "Moving the print to " + destination + "...");
  }
  return true;
}
