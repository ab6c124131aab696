/*
 * Reads named settings through a callback and picks the paper a report prints on; for the
 * character paper it also loads the conversion and then rebuilds its fonts.
 */
#include "reports/default_report_settings.h"

#include <array>
#include <cstdlib>

namespace {

constexpr std::string_view prefix = "settings.DefaultReportSettings.";

}  // namespace

void apply_default_report_settings(const Report_setting_reader& read, rp::CCrtPaper& text_paper,
                                   rp::CCustomPaper& graphic_paper, rp::CCustomPaper*& active) {
  const auto text = [&](std::string_view name) { return read(std::string(prefix) + std::string(name)); };
  // atoi turns empty or non-numeric text into 0, so an unreadable TextMode chooses the graphic
  // paper.
  const auto number = [&](std::string_view name) { return std::atoi(text(name).c_str()); };
  const bool text_mode = number("TextMode") != 0;
  active = text_mode ? static_cast<rp::CCustomPaper*>(&text_paper) : &graphic_paper;
  if (!text_mode) return;
  rp::CTextConversion& conversion = text_paper.GetTextConversion();
  std::array<int, 6> widths{};
  constexpr std::array<std::string_view, 6> pitch_names{"CPI20", "CPI17", "CPI12", "CPI10", "CPI6", "CPI5"};
  // Widths are passed by position, so the order of pitch_names decides which pitch gets which
  // width.
  for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = number(pitch_names[i]);
  (void)conversion.SetCharWidths(widths);  // all six or none
  conversion.SetFontStyles(number("Bold"), number("Italic"), number("Underline"), number("Strikeout"));
  conversion.SetPreviewFont(text("PreviewFont"));
  conversion.SetPrinterFont(text("PrinterFont"));
  conversion.SetGraphFontToPrint(number("GraphFontToPrint"));
  // Comes last so that the fonts are made from the values just set.
  conversion.InitFonts();
}
