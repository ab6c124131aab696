#pragma once
// A report's default settings, read from the item that holds them: whether
// it prints as text, and for the character paper its pitches' widths, font
// styles, preview and printer fonts and the graph font.
#include <functional>
#include <string>
#include <string_view>

#include "platform/rp_engine/rp_text_paper.h"

// Answers an expression's value as text (what an expression that fails
// answers reads as 0 or empty).
using Report_setting_reader = std::function<std::string(std::string_view expression)>;

// "settings.DefaultReportSettings.TextMode" non-zero chooses the character
// paper, else the graphic one (into `active`); only for the character paper
// the rest is read into its conversion (the six widths only when all are
// non-zero, a font only when named) and its fonts are made again.
void apply_default_report_settings(const Report_setting_reader& read, rp::CCrtPaper& text_paper,
                                   rp::CCustomPaper& graphic_paper, rp::CCustomPaper*& active);
