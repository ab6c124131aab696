#pragma once
// The activity table as a report graphic: the table printed (header, rows
// and its Gantt column) in pages the size of the report's cell, played back
// scaled into the cell on any device. The pages are counted by one walk that
// draws nothing, and recorded when first shown or printed, from the rows the
// count found for them, once per cell size. On the screen a walk records the
// page asked for and those after it while a short time lasts, so that a page
// turn waits little; on a printer, pages asked for in turn are recorded in
// longer runs, which print faster.
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "reports/report_graphics.h"
#include "spreadsheet/window/table_print_pages.h"

class Spreadsheet_control;

class Table_report_graphic final : public Report_graphic_source {
public:
  explicit Table_report_graphic(Spreadsheet_control& table, std::string title);
  ~Table_report_graphic() override;
  Table_report_graphic(const Table_report_graphic&) = delete;
  Table_report_graphic& operator=(const Table_report_graphic&) = delete;

  std::int32_t page_count(const rp::Rect& cell) override;
  void draw(rp::Page_canvas& canvas, const rp::Rect& cell, std::int32_t page) override;
  // Why the table could not be recorded; empty when it was.
  [[nodiscard]] const std::string& error() const noexcept { return m_error; }

  // Pages recorded in one walk, from the page asked for on. On the screen,
  // those after it only while the walk has taken less than run_time. On a
  // printer first_run, then twice as many each time the page after the last
  // run is asked for. Never more than pages_per_walk.
  static constexpr std::chrono::milliseconds run_time{40};
  static constexpr std::int32_t first_run = 4;
  static constexpr std::int32_t pages_per_walk = 64;

private:
  void count(const rp::Rect& cell);
  void record(std::int32_t page, bool on_printer);
  void drop();
  Spreadsheet_control& m_table;
  std::string m_title;
  std::int32_t m_width = -1, m_height = -1;  // the cell the pages were counted for
  std::vector<HENHMETAFILE> m_pages;           // null: not recorded yet
  std::vector<Table_print_page> m_listed;      // each page's rows, as counted
  std::int32_t m_run = 0, m_run_end = -1;      // the last printer run's length and end
  std::string m_error;
};

// The report graphic the activity table of the sample's report is under.
inline constexpr std::int32_t activity_table_graphic = 1;
