/*
 * Draws through the canvas's native device context, mapping the cell to device pixels first.
 */
#include "reports/win/recorded_cell.h"

void play_recorded_cell(rp::Page_canvas& canvas, const rp::Rect& cell, HENHMETAFILE picture, const std::string& error,
                        const char* fallback) {
  HDC dc = static_cast<HDC>(canvas.native_context());
  if (!dc) return;
  const rp::Rect d = canvas.to_device(cell);
  // From place and size to edges: left 10 and width 50 give a right edge of 60.
  RECT where{d.left, d.top, d.left + d.width, d.top + d.height};
  if (!picture) {
    const std::string text = error.empty() ? std::string(fallback) : error;
    ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &where, DT_LEFT | DT_WORDBREAK);
    return;
  }
  ::PlayEnhMetaFile(dc, picture, &where);
}
