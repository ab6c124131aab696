// The sheet painter: draws one table (its layout, rows and cells) into a
// device context for one paint, layer by layer per update rectangle.
//
// A Gantt spreadsheet's data sheet carries option 4: icons only in columns whose "Show icon" is
// set, tree cells without room for an icon they do not draw, and the widest text of the tree column
// (its indent included) kept in the data sheet as the painter measures it on screen, each visible
// row measured until it has once set the widest.
#pragma once

#include <windows.h>

#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/vudure/win/gdi_objects.h"
#include "spreadsheet/paint/group_attributes.h"
#include "spreadsheet/paint/group_rows.h"
#include "spreadsheet/paint/paint_rules.h"
#include "spreadsheet/paint/ribbon_layout.h"
#include "spreadsheet/paint/sheet_cell_source.h"
#include "spreadsheet/sheet/sheet_layout.h"
#include "spreadsheet/sheet/update_commands.h"

// Narrows the clip region of a DC to a rectangle for its lifetime.
class Sheet_clip_guard {
public:
  Sheet_clip_guard(HDC dc, const Vu_rect& r);
  ~Sheet_clip_guard();
  Sheet_clip_guard(const Sheet_clip_guard&) = delete;
  Sheet_clip_guard& operator=(const Sheet_clip_guard&) = delete;

private:
  HDC m_dc;
  int m_saved;
};

// A picture stretched into a rectangle of a DC; its transparent parts show
// what is below. False when nothing was drawn.
bool draw_cell_picture(HDC dc, const Cell_bitmap& picture, const Vu_rect& r);

// The icon of group headline rows that have none of their own.
inline constexpr std::int64_t default_group_icon = 61001;

class Sheet_painter {
public:
  // The layout is copied and set up again with the DC's own pixel ratios.
  Sheet_painter(HDC dc, const Sheet_layout& layout, iSheet_cell_source& cells, std::vector<CLogFont>& font_cache,
                const Sheet_paint_settings& settings, const Vu_rect& client, const Vu_rect& update, Painter_flag flags);
  // The same over a table's font table whose column-level indices outlive
  // the paint: fonts are rebuilt only for a new store ticket.
  Sheet_painter(HDC dc, const Sheet_layout& layout, iSheet_cell_source& cells, Cell_font_table& fonts,
                const Sheet_paint_settings& settings, const Vu_rect& client, const Vu_rect& update, Painter_flag flags);
  Sheet_painter(const Sheet_painter&) = delete;
  Sheet_painter& operator=(const Sheet_painter&) = delete;

  // Paints the window's pending batch of update commands: its scroll
  // commands move the pixels already drawn (ScrollDC), its invalidate
  // commands are the rectangles painted; both are taken out of the batch,
  // other commands stay in it in their order. Without commands of the
  // painter's (or without a batch) the update rectangle is painted with
  // `caller_layers` (none means all).
  void paint(Update_content_commands* batch, Paint_layer caller_layers);
  // The union of the rectangles of this paint; empty when there is none.
  [[nodiscard]] Vu_rect update_bounds() const noexcept { return m_updates.bounds(); }
  // A rectangle cut to what this paint painted.
  [[nodiscard]] Vu_rect intersect_painted_bounds(const Vu_rect& r) const noexcept;
  // Extent of a stored row along the row axis (layout units).
  [[nodiscard]] std::int32_t row_extent(std::int32_t row) const noexcept;
  // Stored rows among rows 0..n that carry the unnumbered mark (cached).
  [[nodiscard]] std::int32_t count_unnumbered_rows(std::int32_t row);
  // Rows to step from a row to the next numbered one (0 from the last row).
  [[nodiscard]] std::int32_t rows_to_next_numbered_row(std::int32_t row);
  // Redraws the column lines on both column edges of a cell (a graphics
  // container may have covered them): one at the cell's start corner, one
  // past its extent along the columns. A row of -1 takes the band of `zone`
  // (sheet_zone row bits; 0 the whole view length).
  void draw_cell_side_lines(std::int32_t column, std::int32_t row, std::uint32_t zone = 0);

  [[nodiscard]] const Sheet_layout& layout() const noexcept { return m_layout; }
  [[nodiscard]] Vu_rect cell_rect(std::int32_t column, std::int32_t row) const;
  [[nodiscard]] Vu_rect header_cell_rect(std::int32_t column) const;
  [[nodiscard]] Vu_rect summary_cell_rect(std::int32_t column) const;
  [[nodiscard]] std::int32_t indent_pixels() const noexcept { return m_layout.pixels_x(m_layout.tree_indent); }
  [[nodiscard]] std::int32_t margin_pixels() const noexcept { return m_layout.pixels_x(53); }
  [[nodiscard]] Vu_rect painted_bounds() const noexcept { return m_painted; }
  [[nodiscard]] std::uint32_t background_colour() const noexcept { return m_background; }
  // Expand box size in pixels (530 x 425 HIMETRIC).
  void expand_box_size(std::int32_t& w, std::int32_t& h) const noexcept;
  [[nodiscard]] std::int32_t current_row_depth() const noexcept { return m_current_row_depth; }

  // Returns 1 when the cell's value is not blank.
  int draw_cell(const Sheet_column& column, const Vu_rect& rect, std::int32_t column_index, std::int32_t row,
                std::uint32_t flags);

private:
  Sheet_painter(HDC dc, const Sheet_layout& layout, iSheet_cell_source& cells, std::vector<CLogFont>& fonts,
                Column_font_indices* indices, const Sheet_paint_settings& settings, const Vu_rect& client,
                const Vu_rect& update, Painter_flag flags);
  // Takes the painter's commands out of the batch; true when it held an
  // invalidate or scroll command.
  bool collect_updates(Update_content_commands* batch);
  void add_update_rect(const Vu_rect& r, Paint_layer layers);
  void find_visible_range(const Vu_rect& device);
  [[nodiscard]] const Row_font_record* row_font(std::int32_t row, std::uint32_t mode);
  [[nodiscard]] bool is_headline_row(std::int32_t row) const;
  // The one painted row's enclosing headline rows are painted again with it.
  void extend_to_parent_headlines();
  void paint_rect(Paint_layer layers);
  void paint_background();
  void paint_selection();
  void paint_cell_area(int area);
  void paint_cells(std::int32_t first_column, std::int32_t last_column);
  void paint_grid_lines();
  void paint_bands();
  void paint_margin_bands();
  void paint_band(std::uint32_t kind, std::int32_t first_column, std::int32_t last_column);
  bool row_line_pen(Line_setting& out) const;
  bool select_column_line_pen();
  [[nodiscard]] std::uint32_t header_colour() const;
  [[nodiscard]] std::uint32_t cell_background_color(std::int32_t row);
  void draw_row_selection(std::int32_t row, const Vu_rect& current, const Vu_rect& run, bool is_current);
  void line(Vu_point a, Vu_point b);
  void row_lines(std::int32_t first_column, std::int32_t last_column, bool headline_pens);
  void column_lines(std::int32_t first_column, std::int32_t last_column);
  [[nodiscard]] Vu_rect row_run_rect(std::int32_t first_column, std::int32_t last_column, std::int32_t row) const;
  [[nodiscard]] std::uint32_t cell_font_index(std::int32_t column, std::int32_t row);
  void select_font(const CLogFont& font, bool bold);

  // Group headlines and ribbons (group_painting.cpp).
  void read_grouping();
  // Collects a cell of a group headline row or a "RIBBON" column; true when
  // the cell loop draws nothing more for it.
  bool collect_group_cell(const Sheet_column& column, std::int32_t column_index, std::int32_t row,
                          const Row_grouping* grouping, bool headline);
  void paint_group_headlines(std::uint32_t band_flags);
  void draw_group_headline(const Group_row_entry& entry, const Row_grouping& grouping, const Group_attributes& a,
                           std::uint32_t band_flags);
  void draw_group_headline_name(std::int32_t row, const Group_attributes& a, std::int32_t name_column,
                                std::uint32_t band_flags);
  void draw_group_headline_value(std::int32_t row, const Group_attributes& a, std::int32_t name_column,
                                 std::uint32_t band_flags);
  bool headline_label_rects(std::int32_t row, std::int32_t name, std::uint32_t band_flags, Vu_rect& r, Vu_rect& t);
  void draw_headline_expand_icon(const Vu_rect& cell, std::int32_t row);
  std::int32_t paint_group_headline_cells(std::int32_t row, std::int32_t name_column, std::uint32_t band_flags);
  void paint_ribbons(std::uint32_t area);
  void paint_ribbon_columns(std::int32_t first_column, std::int32_t last_column);
  void draw_ribbon_group(const Ribbon_group& group, std::int32_t column, std::uint32_t ribbon_flags,
                         std::span<const Ribbon_row> rows);
  [[nodiscard]] const Group_attributes* ribbon_group_attributes(const Ribbon_group& group);
  void select_group_font(const Group_attributes& a, bool rotate);
  [[nodiscard]] Ribbon_row ribbon_row(std::int32_t row);
  void ribbon_label(const Group_attributes& a, const Ribbon_label_format& format, const Vu_rect& band,
                    const Vu_rect& extent, std::int32_t column, Ribbon_label_rects& label);

  // Renderers (cell_renderers.cpp).
  void draw_text_cell(const Cell_value& value, const std::optional<std::string>& display, const Vu_rect& rect,
                      const std::optional<std::int64_t>& icon, std::uint32_t flags);
  void draw_value_cell(const Cell_value& value, const std::optional<std::string>& display, const Vu_rect& rect,
                       const std::optional<std::int64_t>& icon, std::uint32_t flags);
  void draw_drop_button(const Vu_rect& rect, std::uint32_t flags);
  void draw_check_box_cell(const Cell_value& value, const Vu_rect& rect);
  void draw_color_cell(const Cell_value& value, const Vu_rect& rect, std::uint32_t flags);
  void draw_pattern_cell(const Cell_value& value, const Vu_rect& rect, std::uint32_t flags);
  void draw_windows_line_cell(const Cell_value& value, const Vu_rect& rect, std::uint32_t flags);
  void draw_super_line_cell(const Cell_value& value, const Vu_rect& rect, std::uint32_t flags);
  void draw_bitmap_cell(const Cell_value& value, const Vu_rect& rect, std::uint32_t flags);
  void draw_sample_cell(std::int32_t column, const Vu_rect& rect, std::int32_t row, std::uint32_t flags);
  void draw_circle_cell(const Cell_value& value, const Vu_rect& rect, std::uint32_t flags,
                        const std::optional<std::uint32_t>& colour, bool conditional);
  void draw_icon_cell(const Cell_value& value, const std::optional<std::string>& display, const Vu_rect& rect,
                      const std::optional<std::int64_t>& icon, std::uint32_t flags);
  // What a group headline's tree cell changes of a row's tree cell.
  struct Tree_cell_options {
    std::int32_t depth = -1;       // the row's level when negative
    std::int32_t node_flags = -1;  // the row's when negative
    bool group_name_column = false;
    bool screen_only_icons = false;  // no expand or item icons on paper
    std::uint32_t column_flags = 0;  // the painted column's
  };
  void draw_tree_cell(const Sheet_cell_content& content, const Vu_rect& rect, std::int32_t row, std::uint32_t flags,
                      const Tree_cell_options& options);
  void draw_dotted_line(const Vu_rect& r);
  void draw_expand_icon(Vu_point top_left, bool collapsed);
  void draw_not_editable_mark(const Vu_rect& rect);
  // The project's picture of an icon number stretched into a square; false
  // when there is none (nothing is drawn).
  bool draw_icon(Vu_point top_left, std::int32_t size, const std::optional<std::int64_t>& icon, bool turned);
  [[nodiscard]] bool has_picture(const std::optional<std::int64_t>& icon);
  bool draw_picture(const Cell_bitmap& picture, const Vu_rect& r);
  void draw_text(std::int32_t x, std::int32_t y, const std::string& text);
  void draw_clipped_text(std::int32_t x, std::int32_t y, const Vu_rect& clip, const std::string& text);
  // Offers the width of a text of the tracked column (its tree indent
  // beyond the first level included) to the source while its row wants it.
  void track_tree_text_width(const std::string& text);
  // Type-to-search: the current cell's text with the matched part highlighted.
  [[nodiscard]] bool is_search_row();
  void draw_search_text(const std::string& text, const Vu_rect& rect, std::uint32_t align);
  void swatch_button(const Vu_rect& rect, std::uint32_t flags);
  void polygon(const Triangle& t, std::uint32_t colour);

  HDC m_dc;
  Sheet_layout m_layout;
  iSheet_cell_source& m_cells;
  std::vector<CLogFont>& m_fonts;
  Sheet_paint_settings m_settings;
  Painter_flag m_flags;
  Vu_rect m_client;
  Vu_rect m_current;
  Paint_layer m_current_layers = Paint_layer::all;
  Update_list m_updates;
  Vu_rect m_painted{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  std::int32_t m_first_column = 0, m_last_column = -1, m_first_row = 0, m_last_row = -1;
  std::uint32_t m_background = 0xFFFFFF;
  std::int32_t m_last_painted_column = -1, m_last_painted_row = -1, m_current_row_depth = -1;
  Column_font_indices m_own_font_indices;
  Column_font_indices* m_font_indices = &m_own_font_indices;
  std::int8_t m_search_known = 0;  // the source's search state read in this paint
  std::string m_search_text;
  std::int32_t m_search_row = -1;
  Unnumbered_counter m_unnumbered;
  std::int32_t m_logpixels_y = 96;
  std::int32_t m_logpixels_x = 96;
  bool m_printer = false;
  Sheet_grouping_settings m_grouping;
  bool m_grouped = false;
  Group_collection m_groups;
};
