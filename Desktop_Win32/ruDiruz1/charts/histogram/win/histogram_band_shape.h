// The histogram band of a time-location chart: a draw object (29 and 22) the
// chart control makes for each band item of its chart ("HistogramBand"),
// lying in the chart's drawing under the locations. The item names the
// multi-chart ("MultiChart": its "Shape" row is the chart's id) and the
// chart line ("Line") the band fills, and the presentation; its rows are
// what the histogram tool's project presentation gives (the chart's
// "GetActivitiesList4Grid"), else the chart's project's. Attached to its
// line, it takes the line's rectangle: its label (the histogram's lane or
// series names) in the line's label strip, its periods under the line's data
// area, where the chart draws their dates (read again at every drawing, so
// zoom and scroll keep it in step; its texts take the chart's zoom). A band
// without its multi-chart or line is detached and not drawn. A store change makes the next drawing compute
// it again. Selected, its tracker shows the band's corners and a "Refresh"
// button, whose tool (60241) computes the band anew; a double click opens the
// column editor of its presentation; the tip is the value under the mouse.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "charts/histogram/histogram_band.h"
#include "charts/histogram/histogram_cell_host.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/vudure/multi_chart.h"
#include "platform/vudure/shape.h"
#include "platform/vudure/tools.h"

class CTimeLocChartManager;

class Histogram_shape : public CMultiChartPartDo {
public:
  explicit Histogram_shape(CShapeManager* manager);
  ~Histogram_shape() override;

  // Reads the item's presentation, opens the histogram over the project
  // presentation's rows and attaches the band to its chart line.
  void SetDocumentItem(std::shared_ptr<Doc_item> item) override;
  // The setup of a double click: the band's presentation, computed anew after an OK.
  [[nodiscard]] Presentation_contract* part_contract() override;
  void setup_done(std::int32_t outcome) override;
  // The band's label: its histogram's lane or series names, ", " between them.
  [[nodiscard]] std::string label() const;
  // 1 when the chart's project works by a calendar ("Calendar"), else 0.
  [[nodiscard]] std::int32_t project_calendar_mode() const;
  void Draw(Vu_canvas& dc, CDrawArea& area) override;
  [[nodiscard]] bool CanBeDrawn(const CDrawArea& area) const override;
  [[nodiscard]] int HitTest(Vu_point logical, const CDrawArea& area) const override;
  [[nodiscard]] std::string GetTip(const CDrawArea& area, Vu_point logical) const override;
  [[nodiscard]] std::int32_t GetToolForHit(int code) const override;
  [[nodiscard]] std::int32_t GetTrackerId() const override { return histogram_band::tracker; }
  // The band does not move nor size.
  void ApplyTracking(CDrawArea&, const Vu_rect&) override {}
  [[nodiscard]] bool CanUserDelete() const override { return false; }
  // Focus (3005) makes the band's histogram the thread's current assistance
  // target, event 1 lets it go; 6, 8 and 20 are taken.
  std::intptr_t OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) override;

  // The next drawing computes the band from the store again; the window is asked to repaint.
  void ask_refresh();
  [[nodiscard]] const std::string& presentation() const noexcept { return m_presentation; }
  // Null before the band has its item.
  [[nodiscard]] Histogram_cell_host* host() noexcept { return m_host.get(); }
  [[nodiscard]] int computations() const noexcept { return m_computations; }

private:
  [[nodiscard]] CTimeLocChartManager* chart_manager() const;
  // Finds (or adds) the band's line in its multi-chart and attaches the band; detaches it without either.
  void attach_line();
  void repaint_window() const;

  std::string m_presentation;
  kernel::Property_path_evaluator m_evaluator;
  std::unique_ptr<Histogram_cell_host> m_host;
  std::atomic<HWND> m_window{nullptr};
  // What the last computation was laid out for: the band's device rectangle and the axis's ends.
  Vu_rect m_laid_out;
  Vu_point m_axis_ends;
  double m_laid_zoom = 0;
  bool m_refresh = false;
  int m_computations = 0;
};

// The band's tracker: its corners and the "Refresh" button at its top-left.
class Histogram_rect_tracker : public CMultiChartPartTracker {
public:
  explicit Histogram_rect_tracker(CShape* shape) noexcept
      : CMultiChartPartTracker(shape, histogram_band::tracker, histogram_band::corner_colour) {}
  void DrawTrackerAdditionalTools(Vu_canvas& canvas, const CDrawArea& area) const override;
  [[nodiscard]] int HitTest(Vu_point logical, const CDrawArea& area) const override;
  // The button, device pixels.
  [[nodiscard]] Vu_rect button_rect(const CDrawArea& area) const;
};

// The tool of the tracker's button: the band computes anew.
class Histogram_tracker_tool : public CTool {
public:
  Histogram_tracker_tool() : CTool(histogram_band::refresh_tool) {}
  int OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) override;
};

// Registers the band's draw objects (29, 22), its tracker (1: the band's
// only) and its tool with the charts' graphics manager.
void install_histogram_band();
