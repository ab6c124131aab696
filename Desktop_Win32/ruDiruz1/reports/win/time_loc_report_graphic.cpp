/*
 * Draws a chart into a metafile through a windowless draw area and plays it into the report cell.
 * Each draw calls record, which returns at once while the cell's size is unchanged and otherwise
 * rebuilds picture, error and row count together. The chart item is only pointed to, so it must
 * outlive this object; the metafile is owned here.
 */
#include "reports/win/time_loc_report_graphic.h"

#include <algorithm>
#include <vector>

#include "charts/xy/time_loc_chart.h"
#include "charts/xy/time_loc_follower.h"
#include "charts/xy/win/drawing_control.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/vudure/vudure_geometry.h"
#include "reports/win/recorded_cell.h"

Time_loc_report_graphic::Time_loc_report_graphic(kernel::qItem* chart) : m_chart(chart) {}

Time_loc_report_graphic::~Time_loc_report_graphic() {
  if (m_picture) ::DeleteEnhMetaFile(m_picture);
}

void Time_loc_report_graphic::record(const rp::Rect& cell) {
  if (cell.width == m_width && cell.height == m_height) return;
  if (m_picture) ::DeleteEnhMetaFile(m_picture);
  m_picture = nullptr;
  m_error.clear();
  m_rows = 0;
  // Noted before anything can fail, so a chart that cannot be shown is not tried again until the
  // cell's size changes.
  m_width = cell.width;
  m_height = cell.height;
  if (!m_chart || m_chart->GetType().get_property_index("LocationFrom") < 0) {
    m_error = "The time-location chart cannot be shown.";
    return;
  }
  HDC screen = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (!screen) return;
  const int dx = std::max(1, ::GetDeviceCaps(screen, LOGPIXELSX)), dy = std::max(1, ::GetDeviceCaps(screen, LOGPIXELSY));
  // A cell of 10160 by 5080 at 96 dots per inch becomes 384 by 192 pixels; a tiny cell still gets
  // one pixel each way.
  const int width = std::max(1, ::MulDiv(cell.width, dx, 2540)), height = std::max(1, ::MulDiv(cell.height, dy, 2540));

  // the chart as its control fills it, in an area of no window
  CTimeLocChartManager manager;
  CWinArea area(nullptr, &chart_graphics());
  area.SetShapeManager(&manager);
  kernel::qStore* store = &m_chart->store();
  Time_loc_change_follower rows_of(m_chart->GetId());
  manager.set_chart_item(m_chart);
  // The function holds rows_of by reference, so the manager may call it only while this method
  // runs.
  manager.set_rows([store, &rows_of] {
    std::vector<kernel::qItem*> rows;
    for (kernel::qItem* row : store->items_of_layer(0))
      if (rows_of.is_chart_row(*row)) rows.push_back(row);
    return rows;
  });
  area.SetPhysicalRect({0, 0, width, height});
  fit_time_loc_chart(area, manager, *m_chart, width, height, CKavraDrawingCtrl::margin_pixels);
  Vu_rect visible;
  // Limits drawing to the part of the chart's area that lies within the picture; where the two do
  // not meet, the visible rectangle is empty.
  if (!intersect(visible, area.AreaLP2Medium(area.GetLogDrawingRect()), area.GetPhysicalRect())) visible = {};
  area.SetPhysicalVisibleRect(visible);
  // Needs the rows, rectangles and scale set above. The tool's error and element count are read
  // straight afterwards, and an error keeps the picture from being recorded.
  if (!area.SetCollectionTool(xy_collection_tool_id(xy_chart_kind_of(*m_chart)))) {
    m_error = "The time-location chart cannot be shown.";
  } else if (auto* tool = dynamic_cast<Time_loc_collection_tool*>(area.get_collection_tool())) {
    m_error = tool->last_error();
    m_rows = tool->elements().element_count();
  }
  if (m_error.empty()) {
    const RECT frame{0, 0, cell.width, cell.height};
    if (HDC recording = ::CreateEnhMetaFileA(screen, nullptr, &frame, nullptr)) {
      area.DrawOnPreparedDC(recording);
      m_picture = ::CloseEnhMetaFile(recording);
    }
  }
  // Detaches the area from the manager, a local of this method, before both are destroyed.
  area.SetShapeManager(nullptr);
  ::DeleteDC(screen);
}

void Time_loc_report_graphic::draw(rp::Page_canvas& canvas, const rp::Rect& cell, std::int32_t) {
  record(cell);
  play_recorded_cell(canvas, cell, m_picture, m_error, "The time-location chart cannot be shown.");
}
