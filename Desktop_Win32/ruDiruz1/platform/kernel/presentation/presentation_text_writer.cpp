// The writers of a presentation's stored text: the statements of columns
// presets, general settings and collection instructions, in the forms
// parse_presentation reads (the list of statements is beside the reader).
#include <charconv>
#include <string>

#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/presentation/state_words.h"

namespace kernel {

namespace {

// Words gather on one line until end() closes it. A space goes in before a word unless the text is
// empty or a line has just ended, so word("sets").number(3).end() gives "sets 3" and a line break
// with no stray space. The setters return the object for chaining; end() returns nothing and so
// has to come last.
struct Text_out {
  std::string text;
  Text_out& word(std::string_view w) {
    if (!text.empty() && text.back() != '\n') text += ' ';
    text += w;
    return *this;
  }
  Text_out& quoted(const std::string& w) { return word(quoted_state_word(w)); }
  Text_out& number(long long n) { return word(std::to_string(n)); }
  // The shortest text that reads back as the same double.
  Text_out& real(double v) {
    // The shortest form of a double takes at most 24 characters, so 32 leave room. to_chars
    // ignores the locale, so the decimal sign is a point on every machine: 0.1 is written as 0.1
    // and 2.0 as 2.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return word(std::string_view(buffer, ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0));
  }
  void end() { text += '\n'; }
};

// A cell type by its name; the types without one (0) by number.
std::string cell_type_word(Cell_type type) {
  const std::string_view name = cell_type_name(static_cast<int>(type));
  if (name.empty()) return std::to_string(static_cast<int>(type));
  // A name with a space is quoted so that it still counts as one word of the line.
  return name.find(' ') == std::string_view::npos ? std::string(name) : quoted_state_word(std::string(name));
}

// The lines after "column" carry no column number: they belong to the column line above them, so
// that line must come first. Attributes at their usual value get no line, which keeps a plain
// column to a single line.
void write_column(Text_out& out, const Column_definition_record& c, bool left, bool right) {
  out.word("column").word(cell_type_word(c.type)).quoted(c.name).number(c.width).end();
  for (const auto& [set, type] : c.set_cell_types) out.word("celltype").number(set).word(cell_type_word(type)).end();
  // a celltype line sets the flag; without one it needs its own
  if ((c.flags & column_flag_set_cell_types) != 0 && c.set_cell_types.empty()) out.word("set_cell_types").end();
  if (c.icon_shown) out.word("show_icon").end();
  if (c.group_name_displayed) out.word("group_name").end();
  if (c.suppress_zero) out.word("suppress_zero").end();
  if (c.hidden_on_summary) out.word("hide_on_summary").end();
  if (c.resizing_locked) out.word("lock_resizing").end();
  // The word "isearch" is written for every nonzero value, even when none of the three tests
  // holds; the line then consists of that word alone.
  if (c.isearch != 0) {
    out.word("isearch");
    if (c.is_auto_isearch()) out.word("auto");
    if (c.is_default_isearch()) out.word("default");
    if (c.is_fast_edit()) out.word("fast_edit");
    out.end();
  }
  if (!c.visible) out.word("hidden").end();
  // The direction is compared with the two sorted values, so a column that is neither gets no
  // line.
  if (c.order_direction() == column_flag::ascending) out.word("sorted ascending").end();
  if (c.order_direction() == column_flag::descending) out.word("sorted descending").end();
  if (left) out.word("margin left").end();
  if (right) out.word("margin right").end();
  // Properties go out in their stored order, one line each, so several with the same number all
  // stay in the text.
  for (const Column_property& p : c.properties) out.word("prop").number(p.number).number(p.value).end();
  // always with the level: a text that reads as a number cannot be taken for the id
  for (const auto& [key, text] : c.expressions)
    out.word("expr").number(key.first).number(key.second).quoted(text).end();
}

void write_columns(Text_out& out, const Column_preset_definition& preset) {
  out.word("columns").end();
  // One level is the silent default; any other count is written, 0 included.
  if (preset.level_count != 1) out.word("sets").number(preset.level_count).end();
  if (preset.build_flags != 0) out.word("build_flags").number(preset.build_flags).end();
  const int count = static_cast<int>(preset.columns.size());
  for (int i = 0; i < count; ++i) {
    const Column_definition_record& c = preset.columns[static_cast<std::size_t>(i)];
    // A margin can come from the column's own flag or from its place in the preset, and both end
    // up as the same per-column line. With fixed_left 2, columns 0 and 1 get "margin left".
    const bool left = c.is_left_margin() || i < preset.fixed_left;
    // The right range includes both ends, and a negative first index means there is no range:
    // first 5 and last 6 mark columns 5 and 6. The preset's range itself is not written, only its
    // effect on each column.
    const bool right = c.is_right_margin() ||
                       (preset.right_margin_first >= 0 && i >= preset.right_margin_first && i <= preset.right_margin_last);
    write_column(out, c, left, right);
  }
}

// Only what differs from zero, false or empty is written, so untouched settings come out as the
// single line "settings".
void write_settings(Text_out& out, const General_spreadsheet_presentation_settings& s) {
  out.word("settings").end();
  for (const auto& [n, text] : s.expressions) out.word("setting").number(n).quoted(text).end();
  if (s.custom_row_height != 0) out.word("row_height").number(s.custom_row_height).end();
  if (s.save_scroll_position) out.word("save_scroll").end();
  if (s.orientation != 0) out.word("orientation").number(s.orientation).end();
  // The value behind the word "grid_lines" is the hide field, so a nonzero number here speaks of
  // hiding, not of showing.
  if (s.hide_grid_lines != 0) out.word("grid_lines").number(s.hide_grid_lines).end();
  using S = General_spreadsheet_presentation_settings;
  // Each row ties a stored word to the flag it stands for, and the loop below writes the word when
  // the flag is true. The words are part of the stored format, so a flag can be renamed freely but
  // its word cannot.
  static constexpr std::pair<std::string_view, bool S::*> options[] = {
      {"disable_f3", &S::f3_disabled},
      {"disable_delete", &S::delete_disabled},
      {"force_refresh", &S::force_refresh},
      {"disable_sorting", &S::sorting_disabled},
      {"disable_clipboard", &S::copy_cut_paste_disabled},
      {"callback_after_sort", &S::callback_after_sort},
      {"hide_header", &S::header_hidden},
      {"lock_context_menu", &S::context_menu_locked},
      {"bold_summary_lines", &S::summary_lines_bold},
      {"no_group_summary_tasks", &S::hide_group_summary_tasks},
      {"hide_navigation_lines", &S::hide_navigation_lines},
      {"floating_right_margin", &S::floating_right_margin},
      {"exclusive_server", &S::exclusive_server},
      {"hide_empty_groups", &S::hide_empty_group_entries},
      {"no_not_editable_mark", &S::draw_not_editable_mark_disabled},
  };
  for (const auto& [name, flag] : options)
    if (s.*flag) out.word("option").word(name).end();
  if (s.style_flags != 0) out.word("style_flags").number(s.style_flags).end();
  // One nonzero value is enough to write all three, since they are told apart by position alone:
  // 0, 5, 0 becomes "style1 0 5 0".
  if (s.style1_value1 != 0 || s.style1_value2 != 0 || s.style1_value3 != 0)
    out.word("style1").number(s.style1_value1).number(s.style1_value2).number(s.style1_value3).end();
  if (s.style2_value1 != 0 || s.style2_value2 != 0 || s.style2_value3 != 0)
    out.word("style2").number(s.style2_value1).number(s.style2_value2).number(s.style2_value3).end();
  if (s.style_further != 0) out.word("style_further").number(s.style_further).end();
  if (s.combo_column_memory != 0) out.word("combo").number(s.combo_column_memory).end();
}

// The whole style stays on one line. Each optional group starts with its own word, so a missing
// group does not shift the meaning of the numbers that follow: a style with only a pen reads
// "rowstyle", level, set, "pen" and its three numbers.
void write_row_style(Text_out& out, const Row_style_definition& style) {
  out.word("rowstyle").number(style.level).number(style.expression_set);
  if (style.has_background) out.word("back").number(style.background);
  if (style.has_pen) out.word("pen").number(style.pen_color).number(style.pen_width).number(style.pen_style);
  if (style.has_font)
    out.word("font").quoted(style.face).number(style.points).number(style.style).number(style.text_color);
  out.end();
}

// Time and location share one pattern: the step always, the start and count only when fixed. The
// number of values on the line therefore tells the two cases apart: step 0.5, start 2 and count 10
// give "periods time 0.5 2 10", an open one just "periods time 0.5".
void write_periods(Text_out& out, const Time_loc_period_lines& p) {
  if (p.has_time) {
    out.word("periods time").real(p.time_interval);
    if (p.time_fixed) out.real(p.time_start).number(p.time_count);
    out.end();
  }
  if (p.has_location) {
    out.word("periods location").real(p.location_step);
    if (p.location_fixed) out.real(p.location_start).number(p.location_count);
    out.end();
  }
  if (p.has_report_date) out.word("report_date").real(p.report_date).end();
  // A default object supplies the values to compare with, so the defaults are not repeated here.
  // The pair is written whole when either end differs.
  const Time_loc_period_lines plain;
  if (p.location_from != plain.location_from || p.location_to != plain.location_to)
    out.word("locations").quoted(p.location_from).quoted(p.location_to).end();
}

void write_collector(Text_out& out, const Auto_collector_instructions& a) {
  const iTree_definition& d = a.definition;
  out.word("collect").quoted(d.row_type);
  // A bare "-" holds the place of an empty source, so the line keeps the same number of words.
  if (a.source_collection.empty())
    out.word("-");
  else
    out.quoted(a.source_collection);
  out.end();
  if (d.has_subcollection) {
    const Subcollection_info& info = d.subcollection;
    out.word("subcollection");
    // The typed flag is tested first and wins when the grouped flag is set as well.
    if (info.flags & Subcollection_info::typed)
      out.word("typed").quoted(info.type_name);
    else
      out.word(info.flags & Subcollection_info::grouped ? "grouped" : "plain");
    out.number(info.kind);
    if (info.second != 0) out.number(info.second);
    out.end();
  }
  for (std::size_t i = 0; i < d.group_by.size(); ++i) {
    out.word("group").quoted(d.group_by[i]);
    // group_items runs parallel to group_by but may be shorter, hence the bounds check before the
    // item is read.
    if (i < d.group_items.size() && !d.group_items[i].empty()) out.word("item").quoted(d.group_items[i]);
    out.end();
  }
  for (const Accumulator_definition& acc : d.accumulators) {
    // The last branch takes every kind not named before it, so a new kind of accumulation would be
    // written as "max" until it gets its own test.
    const char* word = acc.kind == Accumulation::sum     ? "sum"
                       : acc.kind == Accumulation::count ? "count"
                       : acc.kind == Accumulation::minimum ? "min"
                                                           : "max";
    out.word(word).quoted(acc.expression).end();
  }
  for (const Row_style_definition& style : d.row_styles) write_row_style(out, style);
  // The default is read from a fresh definition. Changing it in the type also changes what an
  // absent line stands for in texts already stored.
  if (d.auto_expand_level != iTree_definition{}.auto_expand_level) out.word("expand").number(d.auto_expand_level).end();
  // Skipped levels leave no trace, so the level number is written with each line: if level 0 is
  // natural and level 1 has an expression, the only line begins "sort 1". A level that is merely
  // descending is still written, with an empty expression.
  for (std::size_t level = 0; level < d.order_by.size(); ++level) {
    const Level_order& order = d.order_by[level];
    if (order.expression.empty() && !order.descending) continue;  // its natural order
    out.word("sort").number(static_cast<long long>(level)).quoted(order.expression);
    if (order.descending) out.word("descending");
    out.end();
  }
  if (d.none_group != iTree_definition{}.none_group) out.word("none").quoted(d.none_group).end();
  if (a.format != auto_code::current_format || a.number != 0) out.word("format").number(a.format).number(a.number).end();
  if (a.default_expand_level != Auto_collector_instructions{}.default_expand_level)
    out.word("default_expand").number(a.default_expand_level).end();
  if (a.flag_word != 0) out.word("flags").number(a.flag_word).end();
  if (!a.options_source.empty()) out.word("options_source").quoted(a.options_source).end();
  const Gantt_rows_definition& g = a.gantt_rows;
  const Gantt_rows_definition plain;
  if (g.start != plain.start || g.finish != plain.finish) out.word("dates").quoted(g.start).quoted(g.finish).end();
  if (g.has_links())
    out.word("links").quoted(g.link_type).quoted(g.predecessor).quoted(g.successor).quoted(g.link_kind).end();
  if (g.has_descriptions()) {
    out.word("descriptions").quoted(g.description_type).quoted(g.description_owner).quoted(g.description_date);
    // The two optional texts go out together, so an end without a pin still lands in the second
    // place.
    if (!g.description_pin.empty() || !g.description_end.empty())
      out.quoted(g.description_pin).quoted(g.description_end);
    out.end();
  }
  if (g.has_baselines()) out.word("baseline").quoted(g.baseline_start).quoted(g.baseline_finish).end();
  write_periods(out, d.periods);
}

}  // namespace

// The runtime type picks the writer, and the first word of the text ("columns", "settings" or
// "collect") tells which one ran. A component of any other type yields an empty string, with no
// other sign that nothing was written.
std::string write_component_text(const Presentation_component& component) {
  Text_out out;
  if (const auto* preset = dynamic_cast<const Column_preset_definition*>(&component))
    write_columns(out, *preset);
  else if (const auto* settings = dynamic_cast<const General_spreadsheet_presentation_settings*>(&component))
    write_settings(out, *settings);
  else if (const auto* instructions = dynamic_cast<const Auto_collector_instructions*>(&component))
    write_collector(out, *instructions);
  return out.text;
}

}  // namespace kernel
