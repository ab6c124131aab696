// Reading a histogram's presentation settings and column properties by number.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/presentation/presentation_library.h"
#include "platform/zoZE010/variant.h"
#include "platform/zoZE010/vq_string.h"

namespace histogram_setting {
// General settings.
inline constexpr int orientation = 16, stacking = 17, grouping = 18, group_summary = 19, format = 20,
                     show_currency = 21, suppress_zero = 22, divisor = 23, bar_width = 24, grid_lines = 25,
                     background_color = 26, grid_line_color = 28, custom_axis = 29, custom_min = 30, custom_max = 31,
                     legend_text_color = 33, balance_color = 34, balance_kind = 35, add_group_label = 36,
                     subtract_group_label = 37, name = 38, text_rotate = 39, kind = 43, top_legend = 44,
                     bottom_legend = 45, legend_outside = 46, top_legend_width = 47, bottom_legend_width = 48,
                     grid_line_style = 49, grid_line_width = 50, currency_symbol = 51, custom_summary_axis = 52,
                     custom_summary_max = 53, custom_summary_min = 54, hide_grid_lines = 55, font_name = 59,
                     font_size = 60, font_bold = 61, font_italic = 62, font_underline = 63, left_legend_width = 68,
                     right_legend_width = 69, relative_s_curve = 79, bars_on_top = 82, balance_legend_color = 84,
                     calendar_mode = 90, bar_text_start_end = 91, bar_text_format = 92, bar_text_placement = 93,
                     bar_text_alignment = 94, balance_second_color = 95, legend_format = 102, balance_bar_label = 103,
                     balance_bar_summary_label = 104, balance_line_label = 105, balance_line_summary_label = 106,
                     has_filter = 114;
}  // namespace histogram_setting

namespace histogram_column {
// Properties of a histogram column (an expression set of the preset's second column).
inline constexpr int accumulator = 14, value_kind = 32, visible_in_chart = 33, visible_in_summary = 34,
                     fill_under_line = 35, value_color = 36, summary_color = 37, summary_background_color = 38,
                     bar_pattern = 39, line_style = 40, line_width = 41, group_no = 42, value_label = 43,
                     intervals = 45, summary_value = 46, bar_pattern_color = 47, resource_factor = 48,
                     not_after_report_date = 50, extra_flag = 73;
}  // namespace histogram_column

class Histogram_settings_reader {
public:
  explicit Histogram_settings_reader(const kernel::General_spreadsheet_presentation_settings* settings) noexcept
      : m_settings(settings) {}
  [[nodiscard]] bool get_long(int id, std::int32_t& out) const {
    return m_settings && m_settings->get_expression_long(id, out);
  }
  // The number, or `otherwise` when the definition is absent.
  [[nodiscard]] std::int32_t long_or(int id, std::int32_t otherwise) const {
    std::int32_t v = 0;
    return get_long(id, v) ? v : otherwise;
  }
  // True when the definition exists and is not 0.
  [[nodiscard]] bool is_on(int id) const { return long_or(id, 0) != 0; }
  [[nodiscard]] const std::string* text(int id) const {
    return m_settings ? m_settings->get_expression_def(id) : nullptr;
  }
  bool get_text(int id, vq_string& out) const {
    const std::string* t = text(id);
    if (t) out = vq_string(*t);
    return t != nullptr;
  }
  // The text read as a number with 2 decimals (an unreadable text reads 0).
  bool get_number(int id, variant& out) const;

private:
  const kernel::General_spreadsheet_presentation_settings* m_settings;
};

// The font and the side legends' widths, read alike by both histograms:
// "Arial", 8 points and no style or widths where the settings have none.
template <class Data>
void read_font_and_side_legends(const Histogram_settings_reader& r, Data& data) {
  vq_string font("Arial");
  r.get_text(histogram_setting::font_name, font);
  data.font_name = font;
  data.font_size = r.long_or(histogram_setting::font_size, 8);
  data.font_bold = r.long_or(histogram_setting::font_bold, 0);
  data.font_italic = r.long_or(histogram_setting::font_italic, 0);
  data.font_underline = r.long_or(histogram_setting::font_underline, 0);
  data.left_legend_width = r.long_or(histogram_setting::left_legend_width, 0);
  data.right_legend_width = r.long_or(histogram_setting::right_legend_width, 0);
}

// The expression sets of a column that are histogram columns, in order: those
// whose accumulator expression is a non-empty text.
[[nodiscard]] std::vector<int> histogram_column_sets(const kernel::Column_definition_record& column);
// A column property of an expression set read as a number; false when absent.
bool histogram_column_long(const kernel::Column_definition_record& column, int set, int id, std::int32_t& out);
[[nodiscard]] std::int32_t histogram_column_long_or(const kernel::Column_definition_record& column, int set, int id,
                                                    std::int32_t otherwise);
