#pragma once
// The graphics that report cells show, by number: the program registers
// each graphic's source (the activity table, a chart) and the report
// engine's papers draw a graphic cell through draw_report_graphic_cell. A
// number that is not registered draws a placeholder: a diagonal, two
// ellipses and "Specified graphic doesn't exist".
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/rp_engine/rp_paper.h"

// What draws one graphic: over as many pages as a cell of a size needs.
class Report_graphic_source {
public:
  virtual ~Report_graphic_source() = default;
  [[nodiscard]] virtual std::int32_t page_count(const rp::Rect& cell) = 0;
  virtual void draw(rp::Page_canvas& canvas, const rp::Rect& cell, std::int32_t page) = 0;
};

struct Report_point {
  long x = 0, y = 0;
};

struct CReportGraphicInfo {
  Report_graphic_source* source = nullptr;  // not owned
  Report_point anchor;                      // kept with the entry only
  bool enabled = true;                      // a disabled entry draws nothing
  bool fit_sheet = false;
  double zoom = 1.0;
  Report_point origin;
};

class CReportGraphicInterface {
public:
  // The program's one instance; made on first use, it installs the drawer
  // for every paper of the engine.
  static CReportGraphicInterface& instance();
  ~CReportGraphicInterface();
  CReportGraphicInterface(const CReportGraphicInterface&) = delete;
  CReportGraphicInterface& operator=(const CReportGraphicInterface&) = delete;

  // Inserts or replaces the entry of a number.
  void RegisterGraphic(std::int32_t number, const CReportGraphicInfo& entry);
  // Removes it (a source that goes away); answers whether there was one.
  bool UnregisterGraphic(std::int32_t number);
  [[nodiscard]] bool FindGraphic(std::int32_t number, CReportGraphicInfo& entry) const;

private:
  CReportGraphicInterface();
  mutable std::mutex m_mutex;
  std::map<std::int32_t, CReportGraphicInfo> m_graphics;
};

inline constexpr const char* missing_graphic_text = "Specified graphic doesn't exist";

// The engine's custom cell drawer and page counter.
void draw_report_graphic_cell(rp::Page_canvas& canvas, const rp::Rect& cell, std::int32_t number,
                              std::int32_t sub_page);
[[nodiscard]] std::int32_t report_graphic_page_count(std::int32_t number, const rp::Rect& cell);
