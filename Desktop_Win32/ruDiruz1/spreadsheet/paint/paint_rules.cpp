/*
 * Works out what a sheet cell looks like and where its parts go, as plain values and without
 * drawing. Column fonts come from settings laid over a default and are kept as indices into a
 * shared font table: prepare sets entry 0, index fills the cache on demand, and
 * resolve_editor_font only reads what is cached. The text rules choose wording, alignment and
 * highlighted range, and small parsers read colour intervals and number triples. The geometry
 * rests on kind_axes and start_corner, which let one calculation serve the four text directions.
 */
#include "spreadsheet/paint/paint_rules.h"

#include "common/controls/hsl_scale.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Codes of the text direction. Any value other than 3, 4 or 5 is treated as unrotated by the
// functions here.
constexpr std::int16_t k_normal = 2, k_half = 3, k_quarter = 4, k_three_quarter = 5;

std::int32_t font_height(std::int32_t points, std::int32_t logpixels_y, std::int32_t zoom) {
  const std::int32_t p = mul_div(points, logpixels_y, 72);
  // Zoom counts in ten-thousandths: 9 points at 96 pixels per inch are 12, and zoom 5000 makes
  // that -6. A negative height asks Windows for the character height without internal leading. The
  // product is formed in 64 bits because it can exceed 32.
  return -static_cast<std::int32_t>(static_cast<std::int64_t>(p) * zoom / 10000);
}

// An empty string means not set; "0" is a set value, so a column can turn off the bold of its base
// font.
bool given(const std::string& s) { return !s.empty(); }

}  // namespace

CLogFont default_cell_font(const Sheet_paint_settings& s, std::int32_t logpixels_y, std::int32_t zoom) {
  CLogFont f;
  f.width = f.escapement = f.orientation = 0;
  f.strike_out = f.out_precision = f.clip_precision = f.quality = 0;
  f.pitch_and_family = 1;
  f.char_set = 1;
  // A style needs both its given bit and its style bit; one that is not given falls back to
  // regular whatever font_style holds.
  f.weight = (s.font_given & font_given::bold) && (s.font_style & 1) ? 700 : 400;
  f.italic = (s.font_given & font_given::italic) && (s.font_style & 2) ? 1 : 0;
  f.underline = (s.font_given & font_given::underline) && (s.font_style & 4) ? 1 : 0;
  f.set_face((s.font_given & font_given::face) ? std::string_view(s.font_face) : std::string_view("Arial"));
  f.height = font_height((s.font_given & font_given::size) ? s.font_points : 8, logpixels_y, zoom);
  if (s.font_given & font_given::text_color) f.text_color = s.font_text_color;
  f.extra[font_background_slot] = (s.font_given & font_given::background) ? s.font_background : transparent_color;
  // The same value as cell_flag::align_automatic, which leaves the alignment to the kind of the
  // cell value.
  f.extra[font_alignment_slot] = 0xF;
  return f;
}

// Returns whether any setting was given, not whether the font differs from base. refresh relies on
// this to tell a column with its own font from one that inherits.
bool column_font(CLogFont& out, const CLogFont& base, const Column_font_settings& c, std::int32_t logpixels_y,
                 std::int32_t zoom) {
  out = base;
  bool changed = false;
  if (given(c.face)) out.set_face(c.face), changed = true;
  // atoi gives 0 for text that is no number, so such a size is ignored and the base height stays.
  if (given(c.size) && std::atoi(c.size.c_str()) != 0) {
    out.height = font_height(std::atoi(c.size.c_str()), logpixels_y, zoom);
    changed = true;
  }
  if (given(c.bold)) out.weight = std::atoi(c.bold.c_str()) ? 700 : 400, changed = true;
  if (given(c.italic)) out.italic = std::atoi(c.italic.c_str()) ? 1 : 0, changed = true;
  if (given(c.underline)) out.underline = std::atoi(c.underline.c_str()) ? 1 : 0, changed = true;
  if (given(c.alignment))
    out.extra[font_alignment_slot] = static_cast<std::uint32_t>(std::atoi(c.alignment.c_str())), changed = true;
  if (given(c.text_color)) out.text_color = static_cast<std::uint32_t>(std::atoi(c.text_color.c_str())), changed = true;
  if (given(c.background))
    out.extra[font_background_slot] = static_cast<std::uint32_t>(std::atoi(c.background.c_str())), changed = true;
  return changed;
}

// Angles are tenths of a degree, counted counter-clockwise: kind 4 reads downwards and kind 5
// upwards, matching kind_axes. Escapement and orientation are set alike because the default GDI
// graphics mode expects them to be equal.
void set_font_rotation(CLogFont& f, std::int16_t kind) noexcept {
  std::int32_t a = 0;
  if (kind == k_quarter)
    a = -900;
  else if (kind == k_three_quarter)
    a = 900;
  else if (kind == k_half)
    a = 1800;
  f.escapement = f.orientation = a;
}

void Column_font_indices::prepare(std::vector<CLogFont>& table, const CLogFont& default_font) {
  // Each cached font was built on the default font, so a changed default discards the table and
  // the entries together. Indices handed out before that no longer apply.
  if (!table.empty() && table.front() == default_font) return;
  table.assign(1, default_font);
  m_entries.clear();
}

// Entry 0 is never shared: a level whose own font equals the default still
// has an index above 0, which a group row needs to tell it from "none".
std::int32_t Column_font_indices::intern(std::vector<CLogFont>& table, const CLogFont& font) {
  for (std::size_t i = 1; i < table.size(); ++i)
    if (table[i] == font) return static_cast<std::int32_t>(i);
  table.push_back(font);
  return static_cast<std::int32_t>(table.size()) - 1;
}

// Returns the cached font indices of a column and level, rebuilding them when the store ticket has
// moved on. A level above 0 without fonts of its own takes those of level 0; the recursion ends
// there because level 0 asks no further. The table must hold the default font at entry 0.
Column_font_indices::Entry& Column_font_indices::refresh(iSheet_cell_source& source, std::vector<CLogFont>& table,
                                                         std::int32_t column, std::int32_t level,
                                                         std::int32_t logpixels_y, std::int32_t zoom) {
  const std::int32_t ticket = source.store_ticket();
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [&](const Entry& e) { return e.column == column && e.level == level; });
  if (it != m_entries.end() && it->ticket == ticket) return *it;
  // Both indices start at 0: for normal this is the default font, for group it means none.
  Entry e{column, level, 0, 0, ticket};
  // A copy, since intern may grow the table and move its fonts.
  const CLogFont base = table.front();
  Column_font_settings settings;
  CLogFont f;
  if (source.column_font(column, level, false, settings) && column_font(f, base, settings, logpixels_y, zoom)) {
    e.normal = intern(table, f);
  } else if (level > 0) {
    e.normal = refresh(source, table, column, 0, logpixels_y, zoom).normal;
  }
  // Cleared so that values read for the normal font cannot pass into the group font.
  settings = {};
  if (source.column_font(column, level, true, settings) && column_font(f, base, settings, logpixels_y, zoom)) {
    e.group = intern(table, f);
  } else if (level > 0) {
    const Entry& zero = refresh(source, table, column, 0, logpixels_y, zoom);
    // Level 0's group font comes first, then its normal font. If both are 0, group stays 0 and
    // index uses this level's normal font.
    e.group = zero.group > 0 ? zero.group : zero.normal;
  }
  // refresh of level 0 may have grown m_entries: look the slot up again
  it = std::find_if(m_entries.begin(), m_entries.end(),
                    [&](const Entry& x) { return x.column == column && x.level == level; });
  if (it == m_entries.end()) return m_entries.emplace_back(e);
  *it = e;
  return *it;
}

std::int32_t Column_font_indices::index(iSheet_cell_source& source, std::vector<CLogFont>& table, std::int32_t column,
                                        std::int32_t level, bool group_row, std::int32_t logpixels_y,
                                        std::int32_t zoom) {
  if (table.empty()) return 0;
  // Each new ticket can add fonts and intern removes none, so the table is cut back here. The
  // entries must go with it, as their indices would point at dropped fonts, and so would any index
  // a caller still holds.
  if (table.size() > max_fonts) {
    // fonts of levels and tickets long gone: keep the default, rebuild the rest
    table.resize(1);
    m_entries.clear();
  }
  const Entry& e = refresh(source, table, column, level, logpixels_y, zoom);
  return group_row && e.group > 0 ? e.group : e.normal;
}

// Looks up without refreshing: -1 means the pair was not cached or belongs to another ticket.
std::int32_t Column_font_indices::cached_normal(std::int32_t column, std::int32_t level,
                                                std::int32_t ticket) const noexcept {
  for (const Entry& e : m_entries)
    if (e.column == column && e.level == level) return e.ticket == ticket ? e.normal : -1;
  return -1;
}

Editor_font resolve_editor_font(const Cell_font_table& fonts, std::int32_t column, std::int32_t level,
                                std::int32_t ticket) {
  Editor_font out;
  CLogFont& f = out.font;
  f.width = f.escapement = f.orientation = 0;
  f.weight = 400;
  f.italic = f.underline = f.strike_out = 0;
  f.char_set = 1;
  f.out_precision = f.clip_precision = f.quality = 0;
  f.pitch_and_family = 1;
  f.set_face("Arial");
  const std::int32_t i = fonts.indices.cached_normal(column, level, ticket);
  // An unknown font falls back to entry 0, the default cell font. The Arial values set above
  // remain only when the table does not reach the index.
  const std::int32_t index = i < 0 ? 0 : i;
  if (!fonts.fonts.empty() && index < static_cast<std::int32_t>(fonts.fonts.size())) {
    const CLogFont& cell = fonts.fonts[static_cast<std::size_t>(index)];
    // the LOGFONT part and the text colour; the background stays white
    f = cell;
    f.extra = {};
    out.text_color = cell.text_color;
  }
  return out;
}

void Column_font_indices::invalidate(std::int32_t column, std::int32_t level) {
  // Only the entry goes. Its fonts stay in the table, so indices already handed out still resolve.
  std::erase_if(m_entries, [&](const Entry& e) { return e.column == column && e.level == level; });
}

// Reads entries of three decimal numbers, from, to and colour, separated by semicolons: "0 10
// 255;11 20 65280" gives two intervals. One bad entry fails the whole text and leaves out empty.
// Blank entries are skipped, so empty text or a trailing semicolon succeeds.
bool parse_colour_intervals(const std::string& text, std::vector<Colour_interval>& out) {
  out.clear();
  std::vector<Colour_interval> parsed;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t semi = std::min(text.find(';', at), text.size());
    const std::string entry = text.substr(at, semi - at);
    at = semi + 1;
    if (entry.find_first_not_of(" \t") == std::string::npos) continue;
    long long v[3];
    const char* p = entry.c_str();
    for (long long& x : v) {
      char* end = nullptr;
      errno = 0;
      x = std::strtoll(p, &end, 10);
      // end == p means no digits were found; ERANGE catches numbers that do not fit 64 bits.
      if (end == p || errno == ERANGE) return false;
      p = end;
    }
    while (*p == ' ' || *p == '\t') ++p;
    // Rejects leftover characters, a reversed range and a colour outside 24 bits.
    if (*p || v[0] > v[1] || v[2] < 0 || v[2] > 0xFFFFFF) return false;
    parsed.push_back({v[0], v[1], static_cast<std::uint32_t>(v[2])});
  }
  out = std::move(parsed);
  return true;
}

// Both ends belong to the interval, and the first match wins where intervals overlap. The pointer
// refers into the caller's vector.
const Colour_interval* find_colour_interval(const std::vector<Colour_interval>& intervals,
                                            std::int64_t value) noexcept {
  for (const Colour_interval& i : intervals)
    if (i.from <= value && value <= i.to) return &i;
  return nullptr;
}

std::string sample_text(const std::vector<std::string>& values) {
  std::string out;
  for (const auto& v : values) {
    out += v;
    // The separator follows the last value too: a and b give "a, b, ".
    out += ", ";
  }
  return out;
}

// Picks up to three integers out of free text and leaves absent ones at 0: "12/-5 x7" gives 12, -5
// and 7. A hyphen directly before a digit counts as a sign, so "3-4" gives 3 and -4.
Super_line_parts parse_super_line(const std::string& text) noexcept {
  std::int32_t parts[3] = {0, 0, 0};
  int n = 0;
  std::size_t i = 0;
  while (i < text.size() && n < 3) {
    const char c = text[i];
    const bool sign =
        (c == '-' || c == '+') && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
    if (!sign && !std::isdigit(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    const bool negative = c == '-';
    if (sign) ++i;
    std::int64_t v = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      // Growth stops once the limit is reached, which keeps v within 64 bits, while the remaining
      // digits are still consumed so that they do not start another number. The clamp below then
      // gives 2147483647 at most.
      if (v < INT32_MAX) v = v * 10 + (text[i] - '0');
      ++i;
    }
    v = std::min<std::int64_t>(v, INT32_MAX);
    parts[n++] = static_cast<std::int32_t>(negative ? -v : v);
  }
  return {parts[0], parts[1], parts[2]};
}

// Returns the point where the text starts, for text cx long and cy high. Bits 1 and 2 centre it or
// push it to the end along the reading direction, bits 4 and 8 do so across it, and the larger bit
// of a pair wins. With a = 5, cx = 40 and cy = 10, unrotated text in a 100 by 20 cell at the
// origin starts at (30, 5); kind 4 in a 20 by 100 cell starts at (15, 30).
Vu_point place_text(std::int16_t kind, std::int32_t cx, std::int32_t cy, const Vu_rect& r, std::uint32_t a) noexcept {
  const std::int32_t w = r.right - r.left, h = r.bottom - r.top;
  Vu_point p;
  switch (kind) {
    case k_half:
      p.x = a & 0x02 ? r.left + cx : a & 0x01 ? r.left + cx / 2 + w / 2 : r.right;
      p.y = a & 0x08 ? r.top + cy : a & 0x04 ? r.top + cy / 2 + h / 2 : r.bottom;
      break;
    case k_quarter:
      p.x = a & 0x08 ? r.left + cy : a & 0x04 ? r.left + w / 2 + cy / 2 : r.right;
      p.y = a & 0x02 ? r.bottom - cx : a & 0x01 ? r.top + h / 2 - cx / 2 : r.top;
      break;
    case k_three_quarter:
      p.x = a & 0x08 ? r.right - cy : a & 0x04 ? r.left + w / 2 - cy / 2 : r.left;
      p.y = a & 0x02 ? r.top + cx : a & 0x01 ? r.top + h / 2 + cx / 2 : r.bottom;
      break;
    default:
      p.x = a & 0x02 ? r.right - cx : a & 0x01 ? r.left + w / 2 - cx / 2 : r.left;
      p.y = a & 0x08 ? r.bottom - cy : a & 0x04 ? r.top + h / 2 - cy / 2 : r.top;
      break;
  }
  return p;
}

// Measures against the side the text runs along, which is the height for kinds 4 and 5. A text
// exactly as long as the side still fits.
bool text_too_long(std::int16_t kind, std::int32_t cx, const Vu_rect& r) noexcept {
  const bool transposed = kind == k_quarter || kind == k_three_quarter;
  return cx > (transposed ? r.bottom - r.top : r.right - r.left);
}

Text_cell_decision text_cell_decision(const Cell_value& value, const std::optional<std::string>& display,
                                      std::uint32_t flags) {
  Text_cell_decision d;
  // The display text replaces only the wording; alignment and the zero test below still follow the
  // value itself.
  d.text = display ? *display : value_text(value);
  d.align = flags & cell_flag::align_mask;
  if (is_numeric_kind(value)) {
    if (d.align == cell_flag::align_automatic) d.align = cell_flag::align_end;
    d.numeric = true;
    if ((flags & cell_flag::suppress_zero) && whole_number(value) == 0) d.text.clear();
  } else if (d.align == cell_flag::align_automatic) {
    d.align = 0;
  }
  if (flags & cell_flag::hide_on_summary) d.text.clear();
  // Set for text values as well, so numeric in the result does not prove that the value is a
  // number.
  if (flags & cell_flag::hash_when_long) d.numeric = true;
  return d;
}

// Finds the longest beginning of the search that occurs anywhere in the text, ignoring case.
// Search "abx" in "CABLE" fails with three characters and matches "ab", giving start 1 and end 3,
// with end exclusive. No match leaves both at 0.
void search_match_range(const std::string& search, const std::string& text, std::int32_t& start, std::int32_t& end) {
  start = end = 0;
  if (search.empty() || text.empty()) return;
  auto lower = [](std::string s) {
    // Lower-casing byte by byte keeps the length, so positions found in the copy are valid in the
    // original text.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string s = lower(search), t = lower(text);
  for (std::size_t n = s.size(); n > 0; --n) {
    const auto at = t.find(s.substr(0, n));
    if (at != std::string::npos) {
      start = static_cast<std::int32_t>(at);
      end = start + static_cast<std::int32_t>(n);
      return;
    }
  }
}

Cell_type automatic_cell_type(const Cell_value& v) noexcept {
  switch (v.kind) {
    case Cell_value::Kind::boolean:
      return Cell_type::check_box;
    case Cell_value::Kind::date:
      return Cell_type::date;
    case Cell_value::Kind::item_reference:
      return Cell_type::combobox;
    default:
      return Cell_type::text;
  }
}

std::int32_t check_box_half(std::int32_t w, std::int32_t t) noexcept {
  std::int32_t h = 5;
  if (t <= 10) h = (t - 2) / 2;
  // Tested last, so w decides when both are small: w = 7 and t = 10 give 4 first and then 2.
  if (w <= 10) h = (w - 3) / 2;
  return h;
}

// Rows count from 0 and numbers from 1, less the unnumbered rows: row 4, base 0 and 2 unnumbered
// rows give "3". A placeholder row takes precedence over a negative base.
std::string numbering_text(std::uint8_t placeholder, std::int32_t base, std::int32_t row,
                           std::int32_t unnumbered_up_to_row) {
  if (placeholder) return "...";
  if (base < 0) return "1";
  return std::to_string(row + base + 1 - unnumbered_up_to_row);
}

// Halves the saturation and lowers the luminance to 94 percent, leaving the hue, so the selected
// cell keeps a hint of its own colour.
std::uint32_t selection_colour(std::uint32_t rgb) noexcept {
  hsl_scale::Hsl hsl = hsl_scale::from_rgb(rgb, 255);
  hsl.saturation = hsl.saturation * 50 / 100;
  hsl.luminance = hsl.luminance * 94 / 100;
  return hsl_scale::to_rgb(hsl, 255);
}

void Update_list::add(const Vu_rect& r, Paint_layer layers, const Vu_rect& current) {
  if (m_overflowed) return;
  if (m_entries.size() < 5) {
    m_entries.push_back({r, layers});
    return;
  }
  // The sixth rectangle is not stored: one entry with current and all layers replaces the five, so
  // current has to cover everything pending. Later calls then return at once.
  m_entries.assign(1, {current, Paint_layer::all});
  m_overflowed = true;
}

Vu_rect Update_list::bounds() const noexcept {
  if (m_entries.empty()) return {};
  // Starting from reversed extremes lets the first entry set all four sides. Without the empty
  // check above, these extremes would be the result.
  Vu_rect b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (const auto& e : m_entries) {
    b.left = std::min(b.left, e.rect.left);
    b.top = std::min(b.top, e.rect.top);
    b.right = std::max(b.right, e.rect.right);
    b.bottom = std::max(b.bottom, e.rect.bottom);
  }
  return b;
}

// Gives a small corner triangle beside p, to its right for bit 1 and mirrored to its left for bit
// 2. Bit 1 wins if both are set; with neither, out is left untouched.
bool not_editable_mark(Vu_point p, std::uint32_t direction, Triangle& out) noexcept {
  if (direction & 1) {
    out = {Vu_point{p.x + 5, p.y + 1}, Vu_point{p.x + 1, p.y + 1}, Vu_point{p.x + 1, p.y + 5}};
    return true;
  }
  if (direction & 2) {
    out = {Vu_point{p.x - 5, p.y + 1}, Vu_point{p.x - 1, p.y + 1}, Vu_point{p.x - 1, p.y + 5}};
    return true;
  }
  return false;
}

// Gives two unit vectors, one along the reading direction and one from a line to the next. For
// kind 4 reading goes down and lines advance to the left. Unknown kinds come back as kind 2.
Kind_axes kind_axes(std::int16_t kind) noexcept {
  switch (kind) {
    case k_half:
      return {kind, {-1, 0}, {0, -1}};
    case k_quarter:
      return {kind, {0, 1}, {-1, 0}};
    case k_three_quarter:
      return {kind, {0, -1}, {1, 0}};
    default:
      return {k_normal, {1, 0}, {0, 1}};
  }
}

// Picks the corner from which both vectors of kind_axes lead into the rectangle, so offsets built
// with step stay positive for each kind.
Vu_point start_corner(std::int16_t kind, const Vu_rect& r) noexcept {
  switch (kind) {
    case k_half:
      return {r.right, r.bottom};
    case k_quarter:
      return {r.right, r.top};
    case k_three_quarter:
      return {r.left, r.bottom};
    default:
      return {r.left, r.top};
  }
}

namespace {
Vu_point step(Vu_point p, Vu_point dir, std::int32_t n) noexcept { return {p.x + dir.x * n, p.y + dir.y * n}; }
}  // namespace

// Places the button at the end of the cell in reading direction and puts a triangle in it. An
// unrotated 100 by 20 cell at the origin gives the raw box 83, 0, 99, 17, then 85, 2, 98, 15 after
// the insets, and an arrow at (89, 6), (93, 6), (91, 10).
Drop_button drop_button(std::int16_t kind, const Vu_rect& cell, bool grip_column) noexcept {
  const Kind_axes ax = kind_axes(kind);
  const bool transposed = kind == k_quarter || kind == k_three_quarter;
  const Vu_point q = start_corner(kind, cell);
  const std::int32_t len = std::abs(transposed ? cell.bottom - cell.top : cell.right - cell.left);
  Vu_point p0 = step(q, ax.along, len - 17);
  // Moves the button back by 12 pixels to leave the end of a grip column free.
  if (grip_column) p0 = step(p0, ax.along, -12);
  const Vu_point p1 = step(step(p0, ax.along, 16), ax.across, 17);
  // For rotated kinds p1 can lie left of or above p0, so the corners are put in order before the
  // insets, which apply to screen sides and not to the text direction.
  Vu_rect b = normalized({p0.x, p0.y, p1.x, p1.y});
  b.left += 2;
  b.top += 2;
  b.right -= 1;
  b.bottom -= 2;
  Drop_button out{b, {}};
  const Vu_point q2 = start_corner(kind, b);
  const std::int32_t a = transposed ? b.bottom - b.top : b.right - b.left;
  const std::int32_t c = transposed ? b.right - b.left : b.bottom - b.top;
  out.arrow = {step(step(q2, ax.along, a / 3), ax.across, c / 3),
               step(step(q2, ax.along, 2 * (a / 3)), ax.across, c / 3),
               step(step(q2, ax.along, a / 2), ax.across, (2 * c) / 3)};
  return out;
}

bool sort_mark(std::int16_t kind, const Vu_rect& cell, Vu_point origin, std::int32_t cx, std::int32_t cy,
               bool descending, Triangle& out) noexcept {
  std::int32_t s = cy - 3;
  // An even size lets the tip at s / 2 fall exactly in the middle: cy = 16 gives 13, then 12. Text
  // 4 pixels high or less leaves nothing to draw.
  if (s % 2) s -= 1;
  if (s <= 0) return false;
  const Kind_axes ax = kind_axes(kind);
  // 10 pixels after the text's end along the text, centred across it
  const Vu_point start = step(origin, ax.along, cx + 10);
  // Only the reading direction is tested, each side against the edge the mark moves towards. A
  // mark that would cross it is dropped and out stays untouched.
  if ((ax.along.x > 0 && start.x + s > cell.right) || (ax.along.x < 0 && start.x - s < cell.left) ||
      (ax.along.y > 0 && start.y + s > cell.bottom) || (ax.along.y < 0 && start.y - s < cell.top))
    return false;
  const Vu_point middle{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  Vu_point p0 = start;
  // The centred coordinate is the one the across vector changes. Multiplying by its sign steps
  // back against that vector, so the mark straddles the middle for each kind.
  if (ax.across.x != 0)
    p0.x = middle.x - (s / 4 + 1) * ax.across.x;
  else
    p0.y = middle.y - (s / 4 + 1) * ax.across.y;
  const auto at = [&](std::int32_t u, std::int32_t v) { return step(step(p0, ax.along, u), ax.across, v); };
  if (descending)
    out = {at(0, 0), at(s, 0), at(s / 2, s / 2)};
  else
    out = {at(s / 2, 0), at(s, s / 2), at(0, s / 2)};
  return true;
}

// One bit per level, from high to low over two words: level 2 is bit 30 and level 31 bit 1 of the
// first, level 32 is bit 31 and level 63 bit 0 of the second. Other levels report no line, which
// also keeps the shifts in range.
bool continues_at_level(const Tree_row& row, std::int32_t level) noexcept {
  if (level >= 2 && level <= 31) return (row.continuation[0] >> (32 - level)) & 1;
  if (level >= 32 && level <= 63) return (row.continuation[1] >> (63 - level)) & 1;
  return false;
}

// Builds the tree's connecting lines as rectangles one pixel thick, starting at corner q with s as
// the width of a level. Ancestor levels get a line over the full height where they continue, and
// the row's own level gets one plus a branch towards its content. With s = 16 and depth 2,
// unrotated, the upright is at 24 and the branch runs from 24 to 40.
std::vector<Vu_rect> tree_lines(const Kind_axes& ax, Vu_point q, std::int32_t s, std::int32_t height,
                                const Tree_row& row) {
  std::vector<Vu_rect> out;
  auto line = [&](Vu_point a, Vu_point b) { out.push_back(normalized({a.x, a.y, b.x, b.y})); };
  const std::int32_t d = row.depth;
  if (d >= 2) {
    for (std::int32_t k = 2; k <= d; ++k) {
      const Vu_point at = step(q, ax.along, s * k - s / 2);
      if (continues_at_level(row, k)) {
        line(at, step(step(at, ax.across, height), ax.along, 1));
      } else if (k == d) {
        // A following row of the same depth carries the line on to the bottom; otherwise it stops
        // at the branch, s / 2 across.
        if (row.has_next && d != 0 && row.next_depth == d)
          line(at, step(step(at, ax.across, height), ax.along, 1));
        else
          line(at, step(step(at, ax.across, s / 2), ax.along, 1));
      }
    }
    const Vu_point c = step(step(q, ax.along, s * d - s / 2), ax.across, s / 2);
    line(c, step(step(c, ax.along, s), ax.across, 1));
  } else if (row.summary) {
    const Vu_point c = step(step(q, ax.along, s / 2), ax.across, s / 2);
    line(c, step(step(c, ax.along, s), ax.across, 1));
  }
  if (row.summary && !row.collapsed) {
    // The stub of an open summary row meets its children's line: s = 16 and depth 2 give 40, which
    // is also 16 * 3 - 8 for level 3. Depth 0 is treated as depth 1.
    const std::int32_t e = s * std::max(d, 1) + s / 2;
    line(step(step(q, ax.along, e), ax.across, s / 2),
         step(step(step(q, ax.along, e), ax.across, height), ax.along, 1));
  }
  return out;
}

Vu_point expand_box_origin(const Kind_axes& ax, Vu_point q, std::int32_t s, std::int32_t depth, std::int32_t w,
                           std::int32_t h) noexcept {
  const std::int32_t x = s * depth + s / 2;
  // The fraction is cut off: s = 16 and depth 2 give x = 40 and 40 - 22.4, so 17.
  const auto off = static_cast<std::int32_t>(x - 1.4 * s);
  const Vu_point a = step(step(q, ax.along, off), ax.across, 1);
  const bool transposed = ax.kind == k_quarter || ax.kind == k_three_quarter;
  const std::int32_t along_extent = transposed ? h : w, across_extent = transposed ? w : h;
  // Going through the centre yields the top left screen corner for each kind. At depth 2 with s =
  // 16 and a 9 by 9 box, kind 4 from q = (100, 0) has its centre at (95, 21) and its origin at
  // (91, 17).
  const Vu_point centre = step(step(a, ax.along, along_extent / 2), ax.across, across_extent / 2);
  const std::int32_t bw = transposed ? h : w, bh = transposed ? w : h;
  return {centre.x - bw / 2, centre.y - bh / 2};
}

// Gives the distance from the row's start to its text. With s = 16 and depth 2 the base is 40:
// room for an icon makes it 56, no icon makes it 43, and with tree lines off as well it is 35.
std::int32_t tree_text_offset(std::int32_t s, std::int32_t depth, bool tree_icons, bool tree_lines,
                              bool icon_room) noexcept {
  std::int32_t x = s * depth + s / 2;
  if (!tree_icons || !icon_room) {
    x += 3;
    if (!tree_lines) x -= s / 2;
  } else {
    x += s;
  }
  return x;
}
