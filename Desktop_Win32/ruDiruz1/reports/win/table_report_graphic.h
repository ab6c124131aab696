#pragma once
// The activity table as a report graphic: the table printed (header, rows
// and its Gantt column) in pages the size of the report's cell, recorded
// once per cell size and played back scaled into the cell on any device.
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

private:
  void record(const rp::Rect& cell);
  void drop();
  Spreadsheet_control& m_table;
  std::string m_title;
  std::int32_t m_width = -1, m_height = -1;  // the cell the pages were recorded for
  std::vector<HENHMETAFILE> m_pages;
  std::string m_error;
};

// The report graphic the activity table of the sample's report is under.
inline constexpr std::int32_t activity_table_graphic = 1;
