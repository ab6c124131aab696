/*
 * Finds the font record of a group headline or summary row, building it on first use. A row gives
 * a level and an expression set, these form the key of a style, and the style remembers the index
 * of its record in the shared row font table. The store ticket, the table's generation, the
 * resolution and the zoom decide whether that record still holds.
 */
#include "spreadsheet/sheet/cell_fonts.h"

#include "platform/vudure/vudure_geometry.h"

std::int32_t Row_font_table::insert(const Row_font_record& record, std::int32_t position) {
  const std::int32_t n = count();
  if (position < 0 || position == n) {
    m_records.push_back(record);
  } else if (position < n) {
    m_records.insert(m_records.begin() + position, record);
  } else {
    // With two records, position 5 makes six: 2 to 4 are default records and 5 is the new one.
    m_records.resize(static_cast<std::size_t>(position) + 1);
    m_records[position] = record;
  }
  return count() - 1;
}

void Row_font_table::resize(std::int32_t n) {
  m_records.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  ++m_generation;
}

std::int32_t Row_style_table::find(std::uint16_t key) const noexcept {
  // A binary search, so it relies on the ascending keys; an empty table gives -1.
  std::int32_t lo = 0, hi = static_cast<std::int32_t>(styles.size()) - 1;
  while (lo <= hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (styles[mid].key == key) return mid;
    if (styles[mid].key < key)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

Row_font_record build_row_font(const Row_style& s, std::int32_t logpixels_y, std::int32_t zoom) {
  Row_font_record r;
  r.background = s.background;
  if (s.flags & row_style_flag::pen) {
    r.pen = {s.pen_style, s.pen_width, 0, s.pen_color};
    r.flags |= row_font_flag::pen;
  }
  if (s.flags & row_style_flag::font) {
    // 10 points at 96 pixels per inch give 13, and a zoom of 15000 makes that 19 after truncation.
    // The height is negative because Windows then reads it as character height. The product is
    // taken in 64 bits so that it can't overflow.
    const std::int32_t p = mul_div(s.points, logpixels_y, 72);
    r.font.height = -static_cast<std::int32_t>(static_cast<std::int64_t>(p) * zoom / 10000);
    r.font.weight = (s.style & 1) ? 700 : 400;
    r.font.italic = (s.style & 2) ? 1 : 0;
    r.font.underline = (s.style & 4) ? 1 : 0;
    r.font.text_color = s.text_color;
    r.font.set_face(s.face);
    r.flags |= row_font_flag::font;
  }
  return r;
}

const Row_font_record* Cell_font_context::cell_font_resolve(const Cell_font_row* row, std::uint32_t mode) {
  if (!row || !cache || !cache->styles) return nullptr;
  return lookup(*row, mode);
}

const Row_font_record* Cell_font_context::lookup(const Cell_font_row& row, std::uint32_t mode) {
  std::int32_t level = 0;
  if (row.flags & 0x800) {
    // The level is the number of leading marked group values, at most the grouping amount: true,
    // true, false gives 2.
    const auto limit = static_cast<std::size_t>(cache->grouping_amount > 0 ? cache->grouping_amount : 0);
    while (static_cast<std::size_t>(level) < row.group_values.size() && static_cast<std::size_t>(level) < limit &&
           row.group_values[level])
      ++level;
  } else if ((row.flags & 0x20) && (mode & cache->summaries_background_mode & 3)) {
    level = row.level;
  } else {
    return nullptr;
  }
  if (cache->records_logpixels_y != logpixels_y || cache->records_zoom != zoom) {
    // Emptying the table also starts a new generation, which voids the index held by each style.
    cache->row_fonts.resize(0);
    cache->records_logpixels_y = logpixels_y;
    cache->records_zoom = zoom;
  }
  // Level 2 with expression set 5 gives 0x205.
  const auto key = static_cast<std::uint16_t>((level << 8) | row.expression_set);
  const std::int32_t i = cache->styles->find(key);
  if (i < 0) return nullptr;
  Row_style& style = cache->styles->styles[i];
  const std::int32_t ticket = cache->store_ticket ? *cache->store_ticket : 0;
  auto& table = cache->row_fonts;
  // An index from before the table was resized may name another style's
  // record: it is dropped and the record built anew.
  if (style.table_generation != table.generation() || style.cached_index >= table.count()) style.cached_index = -1;
  if (style.ticket != ticket || style.cached_index < 0) {
    // One record per style: a rebuild replaces the style's own record.
    const Row_font_record record = build_row_font(style, logpixels_y, zoom);
    if (style.cached_index >= 0)
      table[style.cached_index] = record;
    else
      style.cached_index = table.insert(record, -1);
    style.ticket = ticket;
    style.table_generation = table.generation();
  }
  // Points into the table's vector: a later lookup that appends or empties may leave it dangling,
  // so it should not be kept.
  return &table[style.cached_index];
}
