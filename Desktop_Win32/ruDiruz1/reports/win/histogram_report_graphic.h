#pragma once
// A histogram of a presentation as a report graphic: computed for the cell's
// size in screen pixels, recorded once per cell size into a metafile and
// played back scaled into the cell on any device, so its texts keep their
// size against the bars on paper. A histogram that cannot be computed shows
// why in the cell.
#include <windows.h>

#include <string>

#include "charts/histogram/histogram_cell_host.h"
#include "reports/report_graphics.h"

class Histogram_report_graphic final : public Report_graphic_source {
public:
  Histogram_report_graphic(Histogram_services services, const std::string& presentation, kernel::qItem* root);
  ~Histogram_report_graphic() override;
  Histogram_report_graphic(const Histogram_report_graphic&) = delete;
  Histogram_report_graphic& operator=(const Histogram_report_graphic&) = delete;

  std::int32_t page_count(const rp::Rect&) override { return 1; }
  void draw(rp::Page_canvas& canvas, const rp::Rect& cell, std::int32_t page) override;
  // Why the histogram could not be computed; empty when it was.
  [[nodiscard]] const std::string& error() const noexcept { return m_error; }

private:
  void record(const rp::Rect& cell);
  Histogram_cell_host m_host;
  std::string m_presentation;
  std::int32_t m_width = -1, m_height = -1;  // the cell the picture was recorded for
  HENHMETAFILE m_picture = nullptr;
  std::string m_error;
};

// The report graphics the sample's report shows its histograms under.
inline constexpr std::int32_t working_days_histogram_graphic = 2;
inline constexpr std::int32_t crews_histogram_graphic = 3;
