/*
 * Puts the cells of a laid-out page onto a grid of characters and hands the result to a canvas or
 * a print file. The centre is page_lines: it builds a Character_grid for one page, enters the
 * cells in their order and returns the trimmed lines, which output_page draws in a font of
 * CTextConversion and write_pages writes with the decoded ending texts. Positions in 0.01 mm
 * become columns by the paper's characters per inch and rows by the fixed six lines per inch.
 */
#include "platform/rp_engine/rp_text_paper.h"

#include <algorithm>
#include <fstream>

#include "platform/viz_os/file_names.h"
#include "platform/viz_os/utf8_text.h"

namespace rp {
namespace {

constexpr std::int32_t himetric_per_inch = 2540;
constexpr int lines_per_inch = 6;

// The UTF-8 characters of a text, one string each (a byte that starts no
// valid sequence is one of its own).
std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t next = i;
    char32_t cp = 0;
    // An invalid byte is stepped over by one, so the loop moves on at each turn and ends.
    if (!viz_os::next_code_point(text, next, cp)) next = i + 1;
    out.emplace_back(text.substr(i, next - i));
    i = next;
  }
  return out;
}

// A page's characters, the places of the report's cells on the grid.
class Character_grid {
public:
  Character_grid(int columns, int lines, int cpi)
      : m_columns(std::max(0, columns)), m_cpi(cpi), m_cells(static_cast<std::size_t>(std::max(0, lines)),
                                                         std::vector<std::string>(static_cast<std::size_t>(m_columns), " ")) {}

  // the nearest column and line
  [[nodiscard]] int column(std::int32_t x) const {
    // Adding half the divisor rounds to the nearest column: x 1000 at 10 cpi gives (10000 + 1270)
    // / 2540 = 4. The 64-bit product keeps large coordinates from overflowing.
    return static_cast<int>((std::int64_t{x} * m_cpi + himetric_per_inch / 2) / himetric_per_inch);
  }
  [[nodiscard]] static int line(std::int32_t y) {
    return static_cast<int>((std::int64_t{y} * lines_per_inch + himetric_per_inch / 2) / himetric_per_inch);
  }

  void put(int line, int column, const std::string& c) {
    // Places off the grid are dropped, so cells reaching past the paper are clipped here and the
    // callers need no bounds checks.
    if (line < 0 || column < 0 || line >= static_cast<int>(m_cells.size()) || column >= m_columns) return;
    m_cells[static_cast<std::size_t>(line)][static_cast<std::size_t>(column)] = c;
  }
  // A corner or a crossing stays '+'.
  void draw(int line, int column, const char* c) {
    if (line < 0 || column < 0 || line >= static_cast<int>(m_cells.size()) || column >= m_columns) return;
    std::string& at = m_cells[static_cast<std::size_t>(line)][static_cast<std::size_t>(column)];
    // A blank place or the same stroke takes c; anything else already there, a letter too, turns
    // into '+'.
    at = at == " " || at == c ? std::string(c) : std::string("+");
  }

  void text(const Rect& r, std::string_view text, Align align) {
    const std::vector<std::string> chars = characters(text);
    // The text fills one row and at least one column, and what does not fit is cut off at its end.
    // Five characters in 20 columns from column 10 start at 10 on the left, at 17 centred (15 / 2
    // = 7) and at 25 on the right.
    const int left = column(r.left), width = std::max(1, column(r.left + r.width) - left);
    const int shown = std::min<int>(width, static_cast<int>(chars.size()));
    const int start = align == Align::right ? left + width - shown : align == Align::center ? left + (width - shown) / 2 : left;
    const int row = line(r.top);
    for (int i = 0; i < shown; ++i) put(row, start + i, chars[static_cast<std::size_t>(i)]);
  }
  void horizontal(int row, int from, int to) {
    for (int c = std::min(from, to); c <= std::max(from, to); ++c) draw(row, c, "-");
  }
  void vertical(int col, int from, int to) {
    for (int l = std::min(from, to); l <= std::max(from, to); ++l) draw(l, col, "|");
  }
  void frame(const Rect& r) {
    // The right and bottom edges lie one place back, so frames side by side do not share a column:
    // at 10 cpi a frame from 0 to 2540 covers columns 0 to 9 and its neighbour starts at 10. The
    // max keeps a tiny frame at one place.
    const int l = column(r.left), t = line(r.top), rr = std::max(l, column(r.left + r.width) - 1),
              b = std::max(t, line(r.top + r.height) - 1);
    horizontal(t, l, rr);
    horizontal(b, l, rr);
    vertical(l, t, b);
    vertical(rr, t, b);
    for (const auto& [y, x] : {std::pair{t, l}, std::pair{t, rr}, std::pair{b, l}, std::pair{b, rr}}) put(y, x, "+");
  }

  [[nodiscard]] std::vector<std::string> lines() const {
    std::vector<std::string> out;
    out.reserve(m_cells.size());
    for (const auto& row : m_cells) {
      std::string text;
      for (const std::string& c : row) text += c;
      // In a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
      // is erased.
      text.erase(text.find_last_not_of(' ') + 1);
      out.push_back(std::move(text));
    }
    return out;
  }

private:
  // m_columns has to stay declared before m_cells, whose rows the constructor builds from it.
  int m_columns, m_cpi;
  std::vector<std::vector<std::string>> m_cells;
};

// The paper's ending texts are control characters' codes run together
// ("1310" is CR LF): two digits where they make a code below 32, else one.
std::string control_characters(std::string_view codes) {
  std::string out;
  for (std::size_t i = 0; i < codes.size();) {
    if (codes[i] < '0' || codes[i] > '9') {
      ++i;
      continue;
    }
    int code = codes[i] - '0';
    // A leading 0 stands alone and a pair must stay below 32: "327" gives 3 and 27, "013" gives 0
    // and 13.
    if (code != 0 && i + 1 < codes.size() && codes[i + 1] >= '0' && codes[i + 1] <= '9' &&
        code * 10 + (codes[i + 1] - '0') < 32) {
      code = code * 10 + (codes[i + 1] - '0');
      ++i;
    }
    out += static_cast<char>(code);
    ++i;
  }
  return out;
}

}  // namespace

CTextConversion::CTextConversion(int dpi_x) {
  // Whole dots, at least one: at 300 dpi the six pitches get 15, 17, 25, 30, 50 and 60.
  for (std::size_t i = 0; i < pitches.size(); ++i) m_widths[i] = std::max(1, dpi_x / pitches[i]);
  InitFonts();
}

bool CTextConversion::SetCharWidths(const std::array<int, 6>& widths) {
  if (std::any_of(widths.begin(), widths.end(), [](int w) { return w <= 0; })) return false;
  m_widths = widths;
  return true;
}

int CTextConversion::char_width(int cpi) const noexcept {
  for (std::size_t i = 0; i < pitches.size(); ++i)
    if (pitches[i] == cpi) return m_widths[i];
  return 0;
}

// Just stores the values; preview() and printer() show them after the next InitFonts. The two font
// name setters work the same way.
void CTextConversion::SetFontStyles(int bold, int italic, int underline, int strikeout) noexcept {
  m_bold = bold;
  m_italic = italic;
  m_underline = underline;
  m_strikeout = strikeout;
}

void CTextConversion::SetPreviewFont(const std::string& name) {
  if (!name.empty()) m_preview_font = name;
}

void CTextConversion::SetPrinterFont(const std::string& name) {
  if (!name.empty()) m_printer_font = name;
}

void CTextConversion::InitFonts() {
  const auto made = [this](const std::string& name) {
    return Font{name.empty() ? std::string("Courier New") : name, m_bold != 0, m_italic != 0, m_underline != 0,
                m_strikeout != 0};
  };
  m_preview = made(m_preview_font);
  m_printer = made(m_printer_font);
}

// The clamps to 1 keep the later divisions by m_cpi and m_dpi_x away from zero. m_conversion is
// built from m_dpi_x and so must be declared after it.
CCrtPaper::CCrtPaper(int dpi_x, int dpi_y, int cpi)
    : m_dpi_x(std::max(1, dpi_x)), m_dpi_y(std::max(1, dpi_y)), m_cpi(std::max(1, cpi)), m_conversion(m_dpi_x) {}

// Rounds down, so a column that does not fit whole is not counted: a width of 21000 at 10 cpi
// gives 82.
int CCrtPaper::columns() const noexcept {
  return static_cast<int>(std::int64_t{page_width()} * m_cpi / himetric_per_inch);
}

int CCrtPaper::lines() const noexcept {
  return static_cast<int>(std::int64_t{page_height()} * lines_per_inch / himetric_per_inch);
}

std::vector<std::string> CCrtPaper::page_lines(int page) const {
  const CReport* report = laid_report();
  if (!report || page < 0 || page >= GetPageCount()) return {};
  const Laid_page& laid = laid_pages()[static_cast<std::size_t>(page)];
  // laid.page is the index of the report page this sheet was made from, which need not equal the
  // sheet's own number. The number given to page_text is the sheet's, counted from 1.
  const Page& source = report->pages[static_cast<std::size_t>(laid.page)];
  Character_grid grid(columns(), lines(), m_cpi);
  for (const Cell& c : source.cells) {
    switch (c.kind) {
      case Report_cell_kind::text:
        grid.text(c.rect, page_text(c.text, page + 1, GetPageCount()), c.align);
        break;
      case Report_cell_kind::frame:
        grid.frame(c.rect);
        break;
      case Report_cell_kind::line:
        // A slanted line matches neither test and leaves the grid as it is. One without any length
        // counts as level and marks a single place.
        if (c.rect.height == 0)
          grid.horizontal(Character_grid::line(c.rect.top), grid.column(c.rect.left),
                          grid.column(c.rect.left + c.rect.width));
        else if (c.rect.width == 0)
          grid.vertical(grid.column(c.rect.left), Character_grid::line(c.rect.top),
                        Character_grid::line(c.rect.top + c.rect.height));
        break;
      case Report_cell_kind::graphic:
        break;  // pictures have no characters
    }
  }
  return grid.lines();
}

bool CCrtPaper::output_page(int page, Page_canvas& canvas) const {
  const std::vector<std::string> text = page_lines(page);
  if (text.empty()) return false;
  const int width = m_conversion.char_width(m_cpi);
  // The width in dots goes back to 0.01 mm: 30 dots at 300 dpi give 254. A cpi outside the table
  // has width 0 and takes its pitch from the division instead, 2540 / 15 = 169.
  const std::int32_t pitch =
      width > 0 ? static_cast<std::int32_t>(std::int64_t{width} * himetric_per_inch / m_dpi_x) : himetric_per_inch / m_cpi;
  const std::int32_t height = himetric_per_inch / lines_per_inch;
  const CTextConversion::Font& font = m_printing ? m_conversion.printer() : m_conversion.preview();
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!text[i].empty())
      canvas.fixed_text(0, static_cast<std::int32_t>(i) * height, text[i], pitch, height, font.name, font.bold);
  return true;
}

bool CCrtPaper::write_pages(int first, int last, int copies, int& written, std::string& error) const {
  written = 0;
  const auto path = viz_os::path_from_utf8(print_file());
  if (!file_printing() || !path) {
    error = "No file to print into was given.";
    return false;
  }
  std::ofstream out(*path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "The file " + print_file() + " could not be written.";
    return false;
  }
  const std::string end_line = control_characters(end_line_text()), end_page = control_characters(end_page_text());
  // The copies loop is the outer one, so the range repeats as a whole: pages 0 to 2 in two copies
  // come out as 0 1 2 0 1 2, with written at 6. A copies value below 1 gives one copy.
  for (int copy = 0; copy < std::max(copies, 1); ++copy)
    for (int page = std::max(first, 0); page <= last && page < GetPageCount(); ++page) {
      if (GetPageState(page) != 1) continue;
      for (const std::string& line : page_lines(page)) out << line << end_line;
      out << end_page;
      ++written;
    }
  // Pushes the buffered bytes out before the stream is tested, so a write that fails late is still
  // reported.
  out.flush();
  if (!out) {
    error = "The file " + print_file() + " could not be written.";
    return false;
  }
  return true;
}

}  // namespace rp
