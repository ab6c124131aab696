// How long the preview of the sample's report takes to show its first page
// and to turn pages when its activity table holds many more activities
// (KAVRA_ACTIVITIES, 8,000 by default: a report of about 1,000 pages). The
// preview control is the program's: the report is opened (read and laid out
// over the grown "Activities Gantt" table, graphic 1) and its page painted;
// then pages are turned one after another (first with nothing between, then
// with the thread's idle work between), the preview goes to the table's
// last page and turns back from there. Each step is timed to its paint's end.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "reports/win/raport_preview_ctrl.h"
#include "support/grown_table_report.h"

namespace {

using report_timing::ms_since;

constexpr int turns = 100;

void paint_now(CWnd& control) {
  ::RedrawWindow(control.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

}  // namespace

int main() {
  using clock = std::chrono::steady_clock;
  report_timing::Grown_table_report table;
  if (!table.open(8000)) return 1;
  Table_report_graphic& graphic = *table.graphic;

  CRaportPreviewCtrl preview;
  const RECT rect{0, 0, 1000, 760};
  if (!preview.Create(WS_POPUP | WS_VISIBLE | WS_BORDER, rect, nullptr, 0)) {
    std::fprintf(stderr, "no preview window\n");
    return 1;
  }
  win_test::pump();
  std::string error;
  const auto opening = clock::now();
  if (!preview.OpenReport(KAVRA_SAMPLE_REPORT, error)) {
    std::fprintf(stderr, "the report was not opened: %s\n", error.c_str());
    return 1;
  }
  const double open_ms = ms_since(opening);
  paint_now(preview);
  const double first_ms = ms_since(opening);
  CReportHelper& helper = preview.GetReportHelper();
  std::printf("first page: %.0f ms (read and laid out in %.0f ms), %d pages\n", first_ms, open_ms,
              helper.GetPageCount());

  // turns one after another with nothing between, then turns with the
  // thread's idle work between them (a reader looking at each page)
  const auto turn_on = [&](const char* how, bool idle_between) {
    std::vector<double> times;
    for (int i = 0; i < turns && helper.GetCurrentPage() + 1 < helper.GetPageCount(); ++i) {
      if (idle_between) win_test::pump();
      const auto one = clock::now();
      preview.NextPage();
      paint_now(preview);
      times.push_back(ms_since(one));
    }
    if (times.empty()) return;
    const auto slowest = std::max_element(times.begin(), times.end());
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const auto over = std::count_if(times.begin(), times.end(), [](double ms) { return ms >= 100; });
    std::printf("%zu turns on, %s: mean %.1f ms, median %.1f ms, slowest %.1f ms (turn %d), %d of 100 ms or more\n",
                times.size(), how, std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size()),
                sorted[sorted.size() / 2], *slowest, static_cast<int>(slowest - times.begin()) + 1,
                static_cast<int>(over));
    if (std::getenv("KAVRA_EACH_TURN"))
      for (std::size_t i = 0; i < times.size(); ++i) std::printf("turn %zu: %.1f ms\n", i + 1, times[i]);
  };
  turn_on("nothing between", false);
  turn_on("idle work between", true);
  // the sample's table ends three pages before the report (the histograms and the chart follow)
  const auto last = clock::now();
  helper.GoToPage(helper.GetPageCount() - 3);
  paint_now(preview);
  std::printf("to the table's last page: %.0f ms\n", ms_since(last));
  const auto back = clock::now();
  preview.PreviousPage();
  paint_now(preview);
  std::printf("a turn back from it: %.0f ms\n", ms_since(back));
  std::printf("%s\n", graphic.error().empty() ? "recorded whole" : graphic.error().c_str());
  preview.DestroyWindow();
  return 0;
}
