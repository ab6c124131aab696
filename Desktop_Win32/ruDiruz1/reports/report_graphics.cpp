/*
 * Connects numbered report graphics to the engine's papers. Constructing the singleton installs
 * the two free functions below as cell drawer and page counter, and destroying it clears them.
 * Both look a number up through the singleton and work on a copy of the entry, so the mutex is not
 * held while a source draws. The copy still points to the registrant's source, which therefore has
 * to stay alive while it is registered.
 */
#include "reports/report_graphics.h"

CReportGraphicInterface& CReportGraphicInterface::instance() {
  static CReportGraphicInterface the_instance;
  return the_instance;
}

CReportGraphicInterface::CReportGraphicInterface() {
  rp::CCustomPaper::SetCustomCellDrawer(draw_report_graphic_cell, report_graphic_page_count);
}

CReportGraphicInterface::~CReportGraphicInterface() { rp::CCustomPaper::SetCustomCellDrawer(nullptr, nullptr); }

void CReportGraphicInterface::RegisterGraphic(std::int32_t number, const CReportGraphicInfo& entry) {
  const std::lock_guard lock(m_mutex);
  m_graphics[number] = entry;
}

bool CReportGraphicInterface::UnregisterGraphic(std::int32_t number) {
  const std::lock_guard lock(m_mutex);
  return m_graphics.erase(number) > 0;
}

bool CReportGraphicInterface::FindGraphic(std::int32_t number, CReportGraphicInfo& entry) const {
  const std::lock_guard lock(m_mutex);
  const auto it = m_graphics.find(number);
  if (it == m_graphics.end()) return false;
  entry = it->second;
  return true;
}

void draw_report_graphic_cell(rp::Page_canvas& canvas, const rp::Rect& cell, std::int32_t number,
                              std::int32_t sub_page) {
  CReportGraphicInfo entry;
  // A number without an entry and an entry without a source both get the placeholder; a disabled
  // entry that has a source leaves the cell blank.
  if (!CReportGraphicInterface::instance().FindGraphic(number, entry) || !entry.source) {
    const std::int32_t l = cell.left, t = cell.top, w = cell.width, h = cell.height;
    canvas.line(l, t, l + w, t + h, 0);
    canvas.ellipse({l, t, w / 2, h / 2});
    // The second ellipse takes the odd unit: for w = 101 the widths are 50 and 51, which together
    // reach the cell's right edge.
    canvas.ellipse({l + w / 2, t + h / 2, w - w / 2, h - h / 2});
    canvas.text(cell, missing_graphic_text, 400, false, rp::Align::left);
    return;
  }
  if (!entry.enabled) return;
  entry.source->draw(canvas, cell, sub_page);
}

std::int32_t report_graphic_page_count(std::int32_t number, const rp::Rect& cell) {
  CReportGraphicInfo entry;
  // The placeholder and the blank cell count as one page, so a source is asked only when it would
  // also draw.
  if (!CReportGraphicInterface::instance().FindGraphic(number, entry) || !entry.source || !entry.enabled) return 1;
  return entry.source->page_count(cell);
}
