// The decisions of the sheet painter that need no device: text placement,
// alignment and hashes, search ranges, the selection colour, fonts, the
// update list, row numbering and the geometry of marks, buttons and tree
// lines. Tested natively; the GDI painter only draws what these answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vudure/log_font.h"
#include "platform/vudure/vudure_geometry.h"
#include "spreadsheet/paint/paint_codes.h"
#include "spreadsheet/paint/sheet_cell_source.h"
#include "spreadsheet/sheet/sheet_codes.h"

struct Line_setting {
  std::uint8_t on = 1;
  std::uint32_t color = 0;
  std::int32_t width = 1;
  std::int32_t style = 0;
};

// The painter's settings beside the layout's.
struct Sheet_paint_settings {
  std::uint32_t flags = paint_setting::tree_lines | paint_setting::tree_icons;
  Line_setting row_lines;
  Line_setting column_lines;
  std::uint32_t band_colour = 0;
  std::uint8_t current_cell_plain = 0;
  std::uint8_t numbering_placeholder = 0;
  std::int32_t numbering_base = 0;
  bool column_run_selected = false;
  std::int32_t run_first_column = -1;
  std::int32_t run_last_column = -1;
  bool bold_summary_lines = false;
  // Default cell font.
  std::uint32_t font_given = 0;
  std::string font_face;
  std::int32_t font_points = 8;
  std::uint8_t font_style = 0;  // 1 bold, 2 italic, 4 underline
  std::uint32_t font_text_color = 0;
  std::uint32_t font_background = transparent_color;
  // The data sheet's option 4: icons only in "Show icon" columns, tree cells
  // keep room for an item icon only when one is drawn or the column asks for
  // it, and the widths of the tracked column's texts are offered to the source.
  bool limit_icons = false;
  std::int32_t tracked_column = -1;
};

// A CLogFont's extra words as cell fonts use them.
inline constexpr int font_background_slot = 0;
inline constexpr int font_alignment_slot = 1;
[[nodiscard]] inline std::uint32_t font_background(const CLogFont& f) noexcept { return f.extra[font_background_slot]; }
[[nodiscard]] inline std::uint32_t font_alignment(const CLogFont& f) noexcept { return f.extra[font_alignment_slot]; }

[[nodiscard]] CLogFont default_cell_font(const Sheet_paint_settings& s, std::int32_t logpixels_y, std::int32_t zoom);
// Applies a level's font settings over the default; true when any was set.
bool column_font(CLogFont& out, const CLogFont& base, const Column_font_settings& settings, std::int32_t logpixels_y,
                 std::int32_t zoom);
// Escapement and orientation for the layout kind.
void set_font_rotation(CLogFont& font, std::int16_t kind) noexcept;

// Normal and group font indices per column level, refreshed when the store
// ticket changes. Entry 0 of the table is the default cell font. A rebuilt
// record that equals one already in the table takes that one's index, and a
// table grown past max_fonts is started anew, so the table stays bounded
// however often the store changes.
class Column_font_indices {
public:
  static constexpr std::size_t max_fonts = 256;

  // Starts the table anew when its entry 0 is not the default font (another
  // zoom, resolution or default font); an empty table gets the default.
  void prepare(std::vector<CLogFont>& table, const CLogFont& default_font);
  std::int32_t index(iSheet_cell_source& source, std::vector<CLogFont>& table, std::int32_t column, std::int32_t level,
                     bool group_row, std::int32_t logpixels_y, std::int32_t zoom);
  void invalidate(std::int32_t column, std::int32_t level);
  void clear() noexcept { m_entries.clear(); }
  // The normal font index cached for a column level with the ticket; -1
  // when there is none or it was built with another ticket.
  [[nodiscard]] std::int32_t cached_normal(std::int32_t column, std::int32_t level, std::int32_t ticket) const noexcept;

private:
  struct Entry {
    std::int32_t column, level, normal, group, ticket;
  };
  Entry& refresh(iSheet_cell_source& source, std::vector<CLogFont>& table, std::int32_t column, std::int32_t level,
                 std::int32_t logpixels_y, std::int32_t zoom);
  static std::int32_t intern(std::vector<CLogFont>& table, const CLogFont& font);
  std::vector<Entry> m_entries;
};

// The cell fonts of a table with their column-level indices, kept across paints.
struct Cell_font_table {
  std::vector<CLogFont> fonts;
  Column_font_indices indices;
};

// The in-place editor's font for a cell of a column level: the normal font
// the painter cached for the level with the store's current ticket, else
// "Arial" of weight 400; text black (or the font's colour) on white.
struct Editor_font {
  CLogFont font;
  std::uint32_t text_color = 0;
  std::uint32_t background = 0xFFFFFF;
};
[[nodiscard]] Editor_font resolve_editor_font(const Cell_font_table& fonts, std::int32_t column, std::int32_t level,
                                              std::int32_t ticket);

// Origin of a text of extent (cx, cy) in r for the alignment bits and kind.
[[nodiscard]] Vu_point place_text(std::int16_t kind, std::int32_t cx, std::int32_t cy, const Vu_rect& r,
                                  std::uint32_t align) noexcept;
// True when a text of length cx along its direction does not fit r.
[[nodiscard]] bool text_too_long(std::int16_t kind, std::int32_t cx, const Vu_rect& r) noexcept;

struct Text_cell_decision {
  std::string text;
  std::uint32_t align = 0;
  bool numeric = false;
};
// Text, alignment and numeric state of a text cell.
[[nodiscard]] Text_cell_decision text_cell_decision(const Cell_value& value, const std::optional<std::string>& display,
                                                    std::uint32_t flags);

// Longest prefix of the search text found in the cell text, case-blind.
void search_match_range(const std::string& search, const std::string& text, std::int32_t& start, std::int32_t& end);

// Code for cell type 0 from the value.
[[nodiscard]] Cell_type automatic_cell_type(const Cell_value& value) noexcept;

// Half side of a check box in a w x t cell.
[[nodiscard]] std::int32_t check_box_half(std::int32_t w, std::int32_t t) noexcept;

// Row number text of a NUMBERING cell.
[[nodiscard]] std::string numbering_text(std::uint8_t placeholder, std::int32_t base, std::int32_t row,
                                         std::int32_t unnumbered_up_to_row);

// Colour of selected rows from a row's background: saturation x 50/100,
// lightness x 94/100 in HSL.
[[nodiscard]] std::uint32_t selection_colour(std::uint32_t rgb) noexcept;

// Up to five update rectangles; a sixth collapses them into one, all layers.
struct Update_entry {
  Vu_rect rect;
  Paint_layer layers = Paint_layer::none;
};
class Update_list {
public:
  void add(const Vu_rect& r, Paint_layer layers, const Vu_rect& current);
  [[nodiscard]] bool overflowed() const noexcept { return m_overflowed; }
  [[nodiscard]] const std::vector<Update_entry>& entries() const noexcept { return m_entries; }
  [[nodiscard]] Vu_rect bounds() const noexcept;

private:
  std::vector<Update_entry> m_entries;
  bool m_overflowed = false;
};

// Unnumbered rows among rows 0..n, cached across calls.
class Unnumbered_counter {
public:
  template <class Is_unnumbered>
  std::int32_t count(std::int32_t n, Is_unnumbered&& unnumbered) {
    if (n < m_last) m_last = -1, m_count = 0;
    for (std::int32_t r = m_last + 1; r <= n; ++r) m_count += unnumbered(r) ? 1 : 0;
    if (n > m_last) m_last = n;
    return m_count;
  }
  [[nodiscard]] std::int32_t last_row() const noexcept { return m_last; }

private:
  std::int32_t m_last = -1;
  std::int32_t m_count = 0;
};

// Three corners of a triangle.
using Triangle = std::array<Vu_point, 3>;

// Not-editable mark at a corner: flag 1 opens to the right, 2 to the left.
[[nodiscard]] bool not_editable_mark(Vu_point corner, std::uint32_t direction, Triangle& out) noexcept;

// Start corner of a rectangle for the kind and the signed directions.
struct Kind_axes {
  std::int16_t kind = 2;
  Vu_point along{1, 0};   // signed column direction
  Vu_point across{0, 1};  // signed row direction
};
[[nodiscard]] Kind_axes kind_axes(std::int16_t kind) noexcept;
[[nodiscard]] Vu_point start_corner(std::int16_t kind, const Vu_rect& r) noexcept;

// Drop-down button box and arrow of a cell.
struct Drop_button {
  Vu_rect box;
  Triangle arrow;
};
[[nodiscard]] Drop_button drop_button(std::int16_t kind, const Vu_rect& cell, bool grip_column) noexcept;

// Sort mark after a title of extent (cx, cy) written from `origin` in a title
// cell of the kind: 10 pixels after the text along it, centred across it,
// turned with it; false when it would pass the cell's far edge.
bool sort_mark(std::int16_t kind, const Vu_rect& cell, Vu_point origin, std::int32_t cx, std::int32_t cy,
               bool descending, Triangle& out) noexcept;

// Colour intervals of CONDITIONAL TEXT and CONDITIONAL CIRCLE cells, stored
// as "from to colour" entries separated by ';' (colours as RGB numbers).
struct Colour_interval {
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::uint32_t colour = 0;
};
// False, with nothing kept, when an entry is not three whole numbers or its
// bounds are reversed.
bool parse_colour_intervals(const std::string& text, std::vector<Colour_interval>& out);
// The first interval with from <= value <= to; null when none holds it.
[[nodiscard]] const Colour_interval* find_colour_interval(const std::vector<Colour_interval>& intervals,
                                                          std::int64_t value) noexcept;

// Text of a SAMPLE cell: every value followed by ", ".
[[nodiscard]] std::string sample_text(const std::vector<std::string>& values);

// A super-line value: three numbers, the ids of the start, line and end
// parts of the document's super-line manager; a missing number is 0 (no
// part).
struct Super_line_parts {
  std::int32_t start = 0;
  std::int32_t line = 0;
  std::int32_t end = 0;
};
[[nodiscard]] Super_line_parts parse_super_line(const std::string& text) noexcept;

// Tree cell geometry, in device pixels.
struct Tree_row {
  std::int32_t depth = 1;
  bool summary = false;  // has children
  bool collapsed = false;
  std::uint32_t continuation[2] = {0, 0};
  bool has_next = false;
  std::int32_t next_depth = 0;
};
[[nodiscard]] bool continues_at_level(const Tree_row& row, std::int32_t level) noexcept;
// Dotted line rectangles (normalised, each from one point to another).
[[nodiscard]] std::vector<Vu_rect> tree_lines(const Kind_axes& axes, Vu_point q, std::int32_t s, std::int32_t height,
                                              const Tree_row& row);
// Top-left corner of the expand box of a summary row; the box is w x h.
[[nodiscard]] Vu_point expand_box_origin(const Kind_axes& axes, Vu_point q, std::int32_t s, std::int32_t depth,
                                         std::int32_t w, std::int32_t h) noexcept;
// Text offset along the column axis from the cell's start corner; without
// room for an item icon the text starts as with tree icons off.
[[nodiscard]] std::int32_t tree_text_offset(std::int32_t s, std::int32_t depth, bool tree_icons, bool tree_lines,
                                            bool icon_room = true) noexcept;
// Whether a tree cell keeps room for an item icon: always, but with icons
// limited to flagged columns only when the column keeps it (its flag 0x2) or
// an icon was drawn.
[[nodiscard]] inline bool tree_icon_room(bool limit_icons, std::uint32_t column_flags, bool icon_drawn) noexcept {
  return !limit_icons || (column_flags & column_flag_icon_room) || icon_drawn;
}
