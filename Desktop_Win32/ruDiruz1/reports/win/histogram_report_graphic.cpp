/*
 * Shows a presentation's histogram in report cells by recording it as an enhanced metafile and
 * replaying that. The constructor opens the presentation in the host; each draw goes through
 * record, which computes and records anew only for a changed cell size, and then hands the picture
 * or the error text to play_recorded_cell. The object owns the metafile and deletes it before a
 * new recording and on destruction.
 */
#include "reports/win/histogram_report_graphic.h"

#include <algorithm>

#include "charts/histogram/win/histogram_xy_cell.h"
#include "reports/win/recorded_cell.h"

Histogram_report_graphic::Histogram_report_graphic(Histogram_services services, const std::string& presentation,
                                                   kernel::qItem* root)
    : m_host(std::move(services)), m_presentation(presentation) {
  m_host.open(presentation, root);
}

Histogram_report_graphic::~Histogram_report_graphic() {
  if (m_picture) ::DeleteEnhMetaFile(m_picture);
}

void Histogram_report_graphic::record(const rp::Rect& cell) {
  if (cell.width == m_width && cell.height == m_height) return;
  if (m_picture) ::DeleteEnhMetaFile(m_picture);
  m_picture = nullptr;
  m_error.clear();
  // The size is noted before the steps that can fail, so a failure is not tried again until a cell
  // of another size comes.
  m_width = cell.width;
  m_height = cell.height;
  const std::string cannot = "The histogram \"" + m_presentation + "\" cannot be shown.";
  if (!m_host.is_open()) {
    m_error = cannot;
    return;
  }
  HDC screen = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (!screen) return;
  const int dx = std::max(1, ::GetDeviceCaps(screen, LOGPIXELSX)), dy = std::max(1, ::GetDeviceCaps(screen, LOGPIXELSY));
  // Cell sizes are hundredths of a millimetre, 2540 to the inch: a width of 5080 at 96 dots per
  // inch gives 192 pixels.
  const int width = std::max(1, ::MulDiv(cell.width, dx, 2540)), height = std::max(1, ::MulDiv(cell.height, dy, 2540));
  m_host.set_size(width, height);
  {
    // The inner block ends the measuring canvas before its device context is deleted.
    Histogram_gdi_canvas measure(screen);
    if (!m_host.compute(&measure)) m_error = m_host.error().empty() ? cannot : m_host.error();
  }
  // a presentation that is no histogram draws nothing: say so instead
  if (m_error.empty() && !histogram_mode::is_histogram(m_host.frame().mode())) m_error = cannot;
  if (!m_error.empty()) {
    ::DeleteDC(screen);
    return;
  }
  // CreateEnhMetaFile takes its frame in hundredths of a millimetre, so the cell's size goes in
  // unconverted.
  const RECT frame{0, 0, cell.width, cell.height};
  if (HDC recording = ::CreateEnhMetaFileA(screen, nullptr, &frame, nullptr)) {
    {
      // This canvas likewise has to be gone before CloseEnhMetaFile ends its device context.
      Histogram_gdi_canvas canvas(recording);
      m_host.draw(canvas);
    }
    m_picture = ::CloseEnhMetaFile(recording);
  }
  ::DeleteDC(screen);
}

void Histogram_report_graphic::draw(rp::Page_canvas& canvas, const rp::Rect& cell, std::int32_t) {
  record(cell);
  play_recorded_cell(canvas, cell, m_picture, m_error, "The histogram cannot be shown.");
}
