/*
 * Paints the filter icon at the corners the frame reports, and leaves early when there is no DC,
 * no corner or no icon.
 */
#include "spreadsheet/window/win/filter_marks_win.h"

#include "platform/vudure/win/gdi_objects.h"
#include "spreadsheet/window/spreadsheet_frame.h"

void paint_filter_marks(Spreadsheet_frame& frame, HDC dc, HDC back_buffer) {
  if (!dc || ::GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER) return;
  const std::vector<Vu_point> corners = frame.filter_mark_corners();
  if (corners.empty()) return;
  HICON icon = vudure_icon(Spreadsheet_frame::filter_mark_icon, 32);
  if (!icon) return;
  constexpr int size = Spreadsheet_frame::filter_mark_size;
  for (const Vu_point& p : corners) {
    // Without this, partly transparent icon pixels would blend with those of an earlier paint.
    if (back_buffer) ::BitBlt(dc, p.x, p.y, size, size, back_buffer, p.x, p.y, SRCCOPY);
    ::DrawIconEx(dc, p.x, p.y, icon, size, size, 0, nullptr, DI_NORMAL);
  }
}
