#pragma once
// The report engine's report: pages of cells on one paper size, in 0.01 mm
// (HIMETRIC) from the page's top-left corner, y downwards. A page may be
// repeated: a fixed number of times, or once for every page a graphic needs
// (the graphic of an activity table runs over as many pages as its rows
// take). Texts may hold "{page}" and "{pages}".
//
// The report file is UTF-8 text, one statement a line:
//   KVREPORT <format>
//   title "<text>"
//   paper <width> <height>
//   page [repeat <n> | graphic <number>]
//     text <left> <top> <width> <height> [size <h>] [bold] [left|center|right] "<text>"
//     frame <left> <top> <width> <height> [width <pen>]
//     line <x1> <y1> <x2> <y2> [width <pen>]
//     graphic <left> <top> <width> <height> number <n>
//   end page
//   end report
// Blank lines and lines starting with "#" are skipped; in quoted texts the
// escapes \" and \\ stand for the quote and the backslash, \n for a line
// break. A file of a newer format, or one that does not parse, is refused
// whole.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rp {

inline constexpr int report_format = 1;
// Every coordinate lies in 0 .. max_coordinate (10 m).
inline constexpr std::int32_t max_coordinate = 1'000'000;
// A report file larger than this is refused unread.
inline constexpr std::size_t max_report_file = std::size_t{8} << 20;

struct Rect {
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Report_cell_kind : std::uint8_t { text, frame, line, graphic };
enum class Align : std::uint8_t { left, center, right };

struct Cell {
  Report_cell_kind kind = Report_cell_kind::text;
  Rect rect;               // a line: from (left, top) to (left + width, top + height)
  std::string text;        // text cells
  std::int32_t size = 400; // text height
  bool bold = false;
  Align align = Align::left;
  std::int32_t pen = 0;    // frame and line width; 0 the thinnest
  std::int32_t number = 0; // graphic cells
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class Repeat : std::uint8_t { once, count, graphic };

struct Page {
  Repeat repeat = Repeat::once;
  std::int32_t repeat_value = 1;  // the count, or the graphic's number
  std::vector<Cell> cells;
  friend bool operator==(const Page&, const Page&) = default;
};

class CReport {
public:
  std::string title;
  std::int32_t paper_width = 21000, paper_height = 29700;  // A4
  std::vector<Page> pages;

  // Reads a report file into this report; on failure the report is as it was
  // and `error` says why. Answers 1 when loaded, 0 otherwise.
  int LoadReport(const std::string& utf8_name, std::string& error);
  // Writes the report to a temporary file beside `utf8_name` and renames it
  // over; on failure the old file is as it was.
  bool SaveReport(const std::string& utf8_name, std::string& error) const;

  friend bool operator==(const CReport&, const CReport&) = default;
};

// The text of a report file, and back. parse_report leaves `report` alone on failure.
[[nodiscard]] std::string format_report(const CReport& report);
[[nodiscard]] bool parse_report(std::string_view text, CReport& report, std::string& error);

}  // namespace rp
