#pragma once
// The layout window's mouse on the draw areas of its pages. Each pane keeps a
// draw area for every page, a shape for every cell of the page, in the
// page's HIMETRIC; the areas' selections are the editor's. The pane's pointer
// tool (CReportPointerTool, tool 10000) takes a press: on a selected cell (its
// body or its size square) it hands the gesture to the program's track tool
// (CReportTrackTool, tool 60001), which moves every selected cell of every
// page, or sizes the one pressed, as one undo step; on another cell it
// selects it (Ctrl adds or takes away) and then tracks it; on nothing it
// drags a rubber band, drawn over the pane in dotted lines, that selects the
// cells inside it on every page it covers. After every change of selection
// the pane relinks it: the editor's selection, the panel's fields and every
// pane follow the areas'.
#include <cstdint>
#include <memory>
#include <vector>

#include <windows.h>

#include "platform/rp_engine/rp_report.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/shape.h"
#include "platform/vudure/shape_manager.h"
#include "platform/vudure/tools.h"

class CReportGrid;
class Report_layout_editor;

// A report cell as a shape of its page's area: its box (a line's inflated
// by the reach a press has), hit where the editor hits the cell.
class Report_cell_shape : public CShape {
public:
  Report_cell_shape(const Report_layout_editor& editor, int page, int cell) noexcept
      : m_editor(editor), m_page(page), m_cell(cell) {}
  [[nodiscard]] int page() const noexcept { return m_page; }
  [[nodiscard]] int cell() const noexcept { return m_cell; }
  [[nodiscard]] Vu_rect GetRect(const CDrawArea* area, bool for_tracking) const override;
  [[nodiscard]] int HitTest(Vu_point logical, const CDrawArea& area) const override;
  void set_box(const rp::Cell& cell) noexcept;

private:
  const Report_layout_editor& m_editor;
  int m_page, m_cell;
  Vu_rect m_box;
};

// One page of a pane: its draw area over its shapes.
struct Report_page_area {
  std::vector<std::unique_ptr<Report_cell_shape>> shapes;  // go after the manager has let them go
  CShapeManager manager;
  CDrawArea area;
  int page = 0;
};

class CReportPointerTool : public CTool {
public:
  static constexpr std::int32_t tool_id = 10000;
  explicit CReportPointerTool(CReportGrid& grid) : CTool(tool_id), m_grid(grid) {}
  ~CReportPointerTool() override;
  // Points are the pane's client pixels.
  int OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) override;
  int OnLButtonUp(std::int32_t x, std::int32_t y, bool physical) override;
  void OnMouseMove(std::int32_t x, std::int32_t y, bool physical) override;
  void OnMouseCaptureLost() override;
  virtual void UpdateCursor(std::int32_t x, std::int32_t y, CDrawArea* area);
  [[nodiscard]] bool band_active() const noexcept { return m_band_active; }
  // The band in the pane's pixels (normalised) while one is dragged.
  [[nodiscard]] RECT band() const noexcept;

private:
  bool TryTracker(std::int32_t x, std::int32_t y, bool after_selection);
  bool TrySelectShape(std::int32_t x, std::int32_t y, bool toggle, bool exclusive);
  void StartRubberBand(std::int32_t x, std::int32_t y, bool exclusive);
  void DrawRubberBand(const RECT& band);
  CReportGrid& m_grid;
  bool m_band_active = false;
  POINT m_band_start{}, m_band_end{};
};

// Draws a rubber band's outline in dotted black lines, inverting what lies
// under it, so that drawing it twice leaves no trace.
void draw_band_outline(HDC dc, const RECT& band);

class CReportTrackTool : public CTrackTool {
public:
  static constexpr std::int32_t tool_id = 60001;
  // The program's one track tool.
  static CReportTrackTool& instance();
  void SetGrid(CReportGrid* grid) noexcept { m_grid = grid; }
  [[nodiscard]] CReportGrid* grid() const noexcept { return m_grid; }
  // Points are the grid's client pixels; the gesture runs from a press to
  // its release (or the mouse taken away) without a loop of its own.
  int OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) override;
  int OnLButtonUp(std::int32_t x, std::int32_t y, bool physical) override;
  void OnMouseMove(std::int32_t x, std::int32_t y, bool physical) override;
  void OnMouseCaptureLost() override;
  void DoMove() override;
  void NofifyObjectsOnBeginTracking() override;
  void NofifyObjectsOnEndTracking() override;
  void MoveOnDistance(std::int32_t, std::int32_t) override {}
  [[nodiscard]] bool tracking_on(const CReportGrid* grid) const noexcept { return m_tracking && m_grid == grid; }

private:
  CReportTrackTool() : CTrackTool(tool_id) {}
  CReportGrid* m_grid = nullptr;
  int m_page = -1;   // the page pressed on, whose points the gesture runs in
  POINT m_at{};      // the mouse, in the grid's pixels
};
