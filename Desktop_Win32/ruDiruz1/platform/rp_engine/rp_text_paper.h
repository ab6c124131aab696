#pragma once
// The character paper: a report laid out as the graphic paper lays it out,
// but each page put onto a grid of characters (`cpi` characters per inch,
// six lines per inch). Text cells take their place on the grid, frames and
// lines become '+', '-' and '|'; graphic cells have no characters. The
// preview and a printer draw the grid in the conversion's fixed-pitch
// fonts; printing to a file writes the characters themselves.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rp_engine/rp_paper.h"

namespace rp {

class CTextConversion {
public:
  // The pitches, in characters per inch, whose widths the conversion keeps.
  static constexpr std::array<int, 6> pitches{20, 17, 12, 10, 6, 5};
  explicit CTextConversion(int dpi_x = 300);

  // A character's width at each pitch, in the paper's dots; all six or none
  // are taken (a zero or negative width leaves them as they were).
  bool SetCharWidths(const std::array<int, 6>& widths);
  [[nodiscard]] const std::array<int, 6>& char_widths() const noexcept { return m_widths; }
  // The width at a pitch of the table; 0 for another pitch.
  [[nodiscard]] int char_width(int cpi) const noexcept;

  // The font style values: non-zero turns the style on.
  void SetFontStyles(int bold, int italic, int underline, int strikeout) noexcept;
  [[nodiscard]] int bold() const noexcept { return m_bold; }
  [[nodiscard]] int italic() const noexcept { return m_italic; }
  [[nodiscard]] int underline() const noexcept { return m_underline; }
  [[nodiscard]] int strikeout() const noexcept { return m_strikeout; }
  // An empty name keeps the font.
  void SetPreviewFont(const std::string& name);
  void SetPrinterFont(const std::string& name);
  [[nodiscard]] const std::string& preview_font() const noexcept { return m_preview_font; }
  [[nodiscard]] const std::string& printer_font() const noexcept { return m_printer_font; }
  void SetGraphFontToPrint(int value) noexcept { m_graph_font = value; }
  [[nodiscard]] int graph_font_to_print() const noexcept { return m_graph_font; }

  // Makes the fonts the pages are drawn in from the settings above: the
  // preview's and the printer's (names, with the default fixed-pitch font
  // for an empty one) and their styles.
  void InitFonts();
  struct Font {
    std::string name;
    bool bold = false, italic = false, underline = false, strikeout = false;
  };
  [[nodiscard]] const Font& preview() const noexcept { return m_preview; }
  [[nodiscard]] const Font& printer() const noexcept { return m_printer; }

private:
  std::array<int, 6> m_widths{};
  int m_bold = 0, m_italic = 0, m_underline = 0, m_strikeout = 0;
  std::string m_preview_font = "Courier New", m_printer_font = "Courier New";
  int m_graph_font = 0;
  Font m_preview, m_printer;
};

class CCrtPaper final : public CCustomPaper {
public:
  // The paper's dots per inch across and down, and its characters per inch.
  CCrtPaper(int dpi_x, int dpi_y, int cpi);

  [[nodiscard]] CTextConversion& GetTextConversion() noexcept { return m_conversion; }
  [[nodiscard]] int cpi() const noexcept { return m_cpi; }
  // The page's grid: its columns and lines.
  [[nodiscard]] int columns() const noexcept;
  [[nodiscard]] int lines() const noexcept;
  // A laid-out page's characters, line by line, without trailing blanks;
  // empty when the page is not laid out.
  [[nodiscard]] std::vector<std::string> page_lines(int page) const;
  // Draws the page's lines in the preview's font (the printer's when
  // `printing`) at the grid's places.
  bool output_page(int page, Page_canvas& canvas) const override;
  void set_printing(bool printing) noexcept { m_printing = printing; }

  // Printing to a file (SetFilePrinting): the pages from first to last
  // (zero-based, inclusive), `copies` times, each line ended by the
  // end-line text and each page by the end-page one. Those texts are control
  // characters' codes run together ("1310" is CR LF, "1010" two LFs): two
  // digits where they make a code below 32, else one. False, with the reason,
  // when the file cannot be written; pages outside the preview range are left.
  bool write_pages(int first, int last, int copies, int& written, std::string& error) const;

private:
  int m_dpi_x, m_dpi_y, m_cpi;
  bool m_printing = false;
  CTextConversion m_conversion;
};

}  // namespace rp
