// How long printing 100 pages of the sample's report takes when its table
// holds 100,000 more activities: the report is laid out over the grown
// "Activities Gantt" table (graphic 1) and pages 1 to 100 are printed to a
// printer (KAVRA_CUPS_PRINTER, else the default one) through the spooler.
// Prints the times of the layout (the table recorded into the report's
// cells) and of the print; report_print_timing.sh runs it against a PDF
// printer of a CUPS server of its own and adds the time until the PDF is out.
#include <windows.h>

#include <winspool.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/rp_engine/rp_paper.h"
#include "platform/rp_engine/win/gdi_canvas.h"
#include "reports/report_helper.h"
#include "reports/win/report_print.h"
#include "support/grown_table_report.h"

namespace {

using report_timing::ms_since;

constexpr int pages_printed = 100;

HDC printer_dc() {
  const char* named = std::getenv("KAVRA_CUPS_PRINTER");
  std::string name = named && *named ? named : "";
  if (name.empty()) {
    char buffer[256]{};
    DWORD size = sizeof buffer;
    if (!::GetDefaultPrinterA(buffer, &size)) return nullptr;
    name = buffer;
  }
  return ::CreateDCA("WINSPOOL", name.c_str(), nullptr, nullptr);
}

}  // namespace

int main() {
  using clock = std::chrono::steady_clock;
  report_timing::Grown_table_report table;
  if (!table.open(100000)) return 1;
  Table_report_graphic& graphic = *table.graphic;

  CReportHelper helper;
  rp::CWmfPaper paper;
  std::string error;
  if (helper.LoadReport(KAVRA_SAMPLE_REPORT, error) != 1) {
    std::fprintf(stderr, "the report was not loaded: %s\n", error.c_str());
    return 1;
  }
  helper.AttachPaper(&paper);
  const auto laying = clock::now();
  if (!helper.RunReport(error)) {
    std::fprintf(stderr, "the report was not laid out: %s\n", error.c_str());
    return 1;
  }
  const double layout_ms = ms_since(laying);
  std::printf("layout: %d pages in %.0f ms\n", helper.GetPageCount(), layout_ms);
  std::fflush(stdout);
  if (helper.GetPageCount() < pages_printed) {
    std::fprintf(stderr, "the report has only %d pages\n", helper.GetPageCount());
    return 1;
  }

  // the pages drawn once off-screen (each table page recorded on its first draw)
  {
    HDC screen_dc = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen_dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen_dc, 1123, 794);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    rp::Gdi_canvas canvas(memory, 96.0 / 2540.0, 96.0 / 2540.0, POINT{0, 0});
    const auto drawing = clock::now();
    int drawn = 0;
    double slowest = 0;
    int slowest_page = 0;
    for (int page = 0; page < pages_printed; ++page) {
      const auto one = clock::now();
      drawn += helper.PrintPage(canvas, page);
      if (const double ms = ms_since(one); ms > slowest) {
        slowest = ms;
        slowest_page = page + 1;
      }
    }
    std::printf("slowest page: %d, %.0f ms\n", slowest_page, slowest);
    std::printf("drawn: %d pages off-screen in %.0f ms%s%s\n", drawn, ms_since(drawing),
                graphic.error().empty() ? "" : "; ", graphic.error().c_str());
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen_dc);
    std::fflush(stdout);
  }
  HDC printer = printer_dc();
  if (!printer) {
    std::fprintf(stderr, "no printer\n");
    return 2;
  }
  Report_print_job job;
  job.from = 1;
  job.to = pages_printed;
  const auto printing = clock::now();
  const Report_print_result printed = print_report(helper, printer, job);
  const double print_ms = ms_since(printing);
  ::DeleteDC(printer);
  if (!printed.ok) {
    std::fprintf(stderr, "the print failed: %s\n", printed.error.c_str());
    return 1;
  }
  std::printf("print: %d pages spooled in %.0f ms\n", printed.pages_printed, print_ms);
  return 0;
}
