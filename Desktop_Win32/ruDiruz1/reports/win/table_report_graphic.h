#pragma once
// The activity table as a report graphic: the table printed (header, rows
// and its Gantt column) in pages the size of the report's cell, played back
// scaled into the cell on any device. The pages are counted by one walk that
// draws nothing, and recorded when first shown or printed, a run of them at
// a time (longer runs while they are asked for in turn), once per cell size.
#include <windows.h>

#include <string>
#include <vector>

#include "reports/report_graphics.h"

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

  // Pages recorded in one walk, from the page asked for on: a few at first,
  // twice as many each time the page after the last run is asked for (pages
  // shown or printed in turn), up to the most.
  static constexpr std::int32_t first_run = 4;
  static constexpr std::int32_t pages_per_walk = 64;

private:
  void count(const rp::Rect& cell);
  void record(std::int32_t page);
  void drop();
  Spreadsheet_control& m_table;
  std::string m_title;
  std::int32_t m_width = -1, m_height = -1;  // the cell the pages were counted for
  std::vector<HENHMETAFILE> m_pages;           // null: not recorded yet
  std::int32_t m_run = 0, m_run_end = -1;      // the last run's length and end
  std::string m_error;
};

// The report graphic the activity table of the sample's report is under.
inline constexpr std::int32_t activity_table_graphic = 1;
