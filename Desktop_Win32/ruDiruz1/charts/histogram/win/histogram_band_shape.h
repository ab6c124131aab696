// The histogram band of a time-location chart: a draw object (29 and 22) the
// chart control makes for each band item of its chart ("HistogramBand"),
// lying in the chart's drawing under the locations. The item names the
// presentation; its rows are the chart's project's. Its periods lie where the
// chart draws their dates (read again at every drawing, so zoom and scroll
// keep it in step); a store change makes the next drawing compute it again.
// Selected, its tracker shows the band's corners and a "Refresh" button,
// whose tool (60241) computes the band anew; the tip is the value under the
// mouse.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "charts/histogram/histogram_band.h"
#include "charts/histogram/histogram_cell_host.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/vudure/shape.h"
#include "platform/vudure/tools.h"

class CTimeLocChartManager;

class Histogram_shape : public CShape {
public:
  explicit Histogram_shape(CShapeManager* manager);
  ~Histogram_shape() override;

  // Reads the item's presentation and opens the histogram over the chart's project.
  void SetDocumentItem(std::shared_ptr<Doc_item> item) override;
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
  [[nodiscard]] CTimeLocChartManager* chart() const;
  void repaint_window() const;

  std::string m_presentation;
  kernel::Property_path_evaluator m_evaluator;
  std::unique_ptr<Histogram_cell_host> m_host;
  std::atomic<HWND> m_window{nullptr};
  // What the last computation was laid out for: the band's device rectangle and the axis's ends.
  Vu_rect m_laid_out;
  Vu_point m_axis_ends;
  bool m_refresh = false;
  int m_computations = 0;
};

// The band's tracker: its corners and the "Refresh" button at its top-left.
class Histogram_rect_tracker : public CTracker {
public:
  explicit Histogram_rect_tracker(CShape* shape) noexcept : CTracker(shape, histogram_band::tracker) {}
  void Draw(Vu_canvas& canvas, const CDrawArea& area) const override;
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
