#pragma once
// The activity table as a report graphic: the table printed (header, rows
// and its Gantt column) in pages the size of the report's cell, played back
// scaled into the cell on any device. The pages are counted once per cell
// size; a page is recorded when it is first drawn, with the next ones of its
// batch, so a large table costs only the pages shown or printed.
#include <windows.h>

#include <map>
#include <string>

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
  static constexpr std::int32_t record_batch = 64;
  void count(const rp::Rect& cell);
  void record(std::int32_t page);
  void drop();
  Spreadsheet_control& m_table;
  std::string m_title;
  std::int32_t m_width = -1, m_height = -1;  // the cell the pages were counted for
  std::int32_t m_count = 0;
  std::map<std::int32_t, HENHMETAFILE> m_pages;
  std::string m_error;
};

// The report graphic the activity table of the sample's report is under.
inline constexpr std::int32_t activity_table_graphic = 1;
