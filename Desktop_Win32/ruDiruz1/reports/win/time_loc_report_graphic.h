#pragma once
// A time-location chart as a report graphic: the chart of a "tl_Project"
// item laid out and filled from its store rows in a draw area of its own
// (no window) fitted to the cell's size in screen pixels, recorded once per
// cell size into a metafile and played back scaled into the cell. A chart
// that cannot be filled shows why in the cell.
#include <windows.h>

#include <string>

#include "reports/report_graphics.h"

namespace kernel {
class qItem;
}

class Time_loc_report_graphic final : public Report_graphic_source {
public:
  explicit Time_loc_report_graphic(kernel::qItem* chart);
  ~Time_loc_report_graphic() override;
  Time_loc_report_graphic(const Time_loc_report_graphic&) = delete;
  Time_loc_report_graphic& operator=(const Time_loc_report_graphic&) = delete;

  std::int32_t page_count(const rp::Rect&) override { return 1; }
  void draw(rp::Page_canvas& canvas, const rp::Rect& cell, std::int32_t page) override;
  // Why the chart could not be filled; empty when it was.
  [[nodiscard]] const std::string& error() const noexcept { return m_error; }
  // The activities the last recording drew.
  [[nodiscard]] std::size_t rows_drawn() const noexcept { return m_rows; }

private:
  void record(const rp::Rect& cell);
  kernel::qItem* m_chart;
  std::int32_t m_width = -1, m_height = -1;  // the cell the picture was recorded for
  HENHMETAFILE m_picture = nullptr;
  std::string m_error;
  std::size_t m_rows = 0;
};

// The report graphic the sample's report shows its time-location chart under.
inline constexpr std::int32_t time_location_chart_graphic = 4;
