// The timing programs' report over a grown activity table: the table's window
// with KAVRA_ACTIVITIES activities (else the program's count) registered as
// the report's activity table graphic for as long as the object lives.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "reports/report_graphics.h"
#include "reports/win/table_report_graphic.h"
#include "support/grown_gantt.h"
#include "support/message_pump.h"

namespace report_timing {

inline double ms_since(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

struct Grown_table_report {
  gantt_timing::Screen screen;
  std::unique_ptr<Table_report_graphic> graphic;

  // False when the table's window did not open.
  bool open(int activities) {
    const char* n = std::getenv("KAVRA_ACTIVITIES");
    if (n && std::atoi(n) > 0) activities = std::atoi(n);
    if (!screen.open(activities, 1280, 800)) return false;
    win_test::pump();
    std::printf("table: %ld rows\n", screen.rows);
    graphic = std::make_unique<Table_report_graphic>(*screen.control, "Ring road");
    CReportGraphicInfo entry;
    entry.source = graphic.get();
    CReportGraphicInterface::instance().RegisterGraphic(activity_table_graphic, entry);
    return true;
  }
  ~Grown_table_report() {
    if (graphic) CReportGraphicInterface::instance().UnregisterGraphic(activity_table_graphic);
  }
};

}  // namespace report_timing
