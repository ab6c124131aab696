/*
 * Maps between points, box texts and colours for a picker, without touching a window. swatch_rect
 * and swatch_at must use the same spacing, or clicks would miss the drawn cells. In the same way
 * marker_points reverses the mapping of field_colour_at and strip_colour_at. The HSL conversions
 * pass through hsl_scale with hsl_max, so one unit of hue, saturation or luminance equals one
 * pixel of the field or strip.
 */
#include "common/controls/colour_picker_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace colour_picker {

// The position in the table is the swatch's grid index, so reordering moves swatches on screen.
// Hex values read blue, green, red: 0x0000FF is red. 0x2F4F2F stands under two names, so a colour
// alone does not determine its name.
const std::array<Swatch, standard_count> standard_swatches{{
    {transparent, "Transparent"},  {0xFFFFFF, "White"},           {0x000000, "Black"},
    {0xEFEFEF, "Very light grey"}, {0xE2E2E2, "Ligth grey"},      {0xD2D2D2, "Concrete grey"},
    {0xBFBFBF, "Steel grey"},      {0xA8A8A8, "Grey"},            {0x8D8D8D, "Dark grey"},
    {0x707070, "Cement grey"},     {0x4E4E4E, "Very dark grey"},  {0x282828, "Graphite"},
    {0x0000FF, "Red"},             {0x00FF00, "Green"},           {0xFF0000, "Blue"},
    {0xFFFF00, "Cyan"},            {0x00FFFF, "Yellow"},          {0xFF00FF, "Magneta"},
    {0x000080, "Burgundy"},        {0x008000, "Dark green"},      {0x800000, "Ultramarine"},
    {0x808000, "Sea foam"},        {0x800080, "Purple"},          {0x008080, "Olive"},
    {0xC0D8D8, "Moccasin"},        {0x71DBDB, "Sand"},            {0x609F9F, "Old gold"},
    {0x238D6B, "Dark olive"},      {0x238D23, "Green grass"},     {0x2D4F4F, "Asparagus"},
    {0x420B42, "Dark purple"},     {0x80FF00, "Spring green"},    {0x00FF80, "Lime green"},
    {0x32CD9B, "Yellow green"},    {0x71DB93, "Bitter lemon"},    {0x8FBC8F, "Reef"},
    {0x32CD32, "Summer green"},    {0x6B8D23, "Teal"},            {0x2F4F2F, "Grey asparagus"},
    {0x93DB71, "Mint"},            {0x9BCD32, "Light sea green"}, {0x9F9F60, "Viridian"},
    {0xBC8F8F, "Light violet"},    {0xCD9B32, "Royal blue"},      {0x8D6B23, "Blue green"},
    {0x6F4242, "Pale violet"},     {0x4F2F2F, "Dark cerulean"},   {0xD8C0C0, "Pale cornflower blue"},
    {0xDB7171, "Pale purple"},     {0xFF8000, "Deep blue sky"},   {0xCD329B, "Orchid"},
    {0xDB71DB, "Light pink"},      {0x9371DB, "Pale red"},        {0x7092D9, "Dark salmon"},
    {0x3280CD, "Sandy brown"},     {0x0080FF, "Blaze orange"},    {0x3232CD, "Cardinal"},
    {0x2A2AA4, "Crimson"},         {0x8000FF, "Bright violet"},   {0x236B8D, "Orche"},
    {0x23238D, "Fire brick"},      {0x426F6F, "Camouflage green"}, {0x4F4F2F, "Dark slate grey"},
    {0x2F4F2F, "Dark olive green"},
}};

Swatch_grid swatch_grid(bool user_mode, std::size_t count) noexcept {
  if (!user_mode || count < 2) return {};
  // Gives the smallest square that holds the count, within 8 to 12: 81 colours give 9 columns, 82
  // give 10. At 12 columns the grid has 144 places.
  const int n = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(count - 1)) + 1.0), 8, 12);
  // Keeps every size inside the 240-pixel area: 9 columns have cells of 22, and 9 x 22 plus 8 gaps
  // of 5 is 238.
  return {n, 49 - 3 * n};
}

// In the default grid the spacing is 30, so index 9 falls in column 1, row 1, at 45, 40 to 70, 65.
Rect swatch_rect(const Swatch_grid& grid, int index) noexcept {
  const int step = grid.cell + swatch_gap;
  const int x = swatch_area.left + (index % grid.columns) * step, y = swatch_area.top + (index / grid.columns) * step;
  return {x, y, x + grid.cell, y + grid.cell};
}

int swatch_at(const Swatch_grid& grid, int x, int y) noexcept {
  // Must come before the divisions: they truncate towards zero, so a point just left of or above
  // the area would otherwise count as column or row 0.
  if (!swatch_area.contains(x, y)) return -1;
  const int step = grid.cell + swatch_gap;
  const int dx = x - swatch_area.left, dy = y - swatch_area.top;
  const int column = dx / step, row = dy / step;
  // A remainder at or past the cell size lies in a gap: in the default grid x = 42 is 27 pixels
  // in, beyond the 25 of the cell. Rows are checked against columns because the grid is square.
  if (dx % step >= grid.cell || dy % step >= grid.cell || column >= grid.columns || row >= grid.columns) return -1;
  return row * grid.columns + column;
}

// "300" gives 255 with reset, "12a" gives 12 without it, and "-5" gives 0 with reset. A typed "0"
// also sets reset.
Component_value component_value(std::string_view text) noexcept {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Capping after each digit keeps a long run of digits from overflowing, while the result stays
    // above 255.
    value = std::min(value * 10 + (text[i] - '0'), 1000L);  // anything past 255 is 255
  }
  if (negative) value = -value;
  if (value > 255) return {255, true};
  if (value <= 0) return {0, true};
  return {static_cast<int>(value), false};
}

// The final mask also turns the transparent colour into an ordinary one: setting its green to 128
// gives 0x008000.
std::uint32_t with_component(std::uint32_t colour, int component, int value) noexcept {
  const int shift = 8 * std::clamp(component, 0, 2);
  colour &= ~(0xFFu << shift);
  colour |= static_cast<std::uint32_t>(std::clamp(value, 0, 255)) << shift;
  return colour & 0x00FFFFFFu;
}

int component_of(std::uint32_t colour, int component) noexcept {
  return static_cast<int>((colour >> (8 * std::clamp(component, 0, 2))) & 0xFF);
}

Hsl rgb_to_hsl(std::uint32_t colour) noexcept { return hsl_scale::from_rgb(colour, hsl_max); }

std::uint32_t hsl_to_rgb(Hsl hsl) noexcept { return hsl_scale::to_rgb(hsl, hsl_max); }

// Client y grows downwards while saturation grows upwards, hence the subtraction. The point 135,
// 10 is hue 120 at full saturation.
std::uint32_t field_colour_at(int x, int y) noexcept {
  return hsl_to_rgb({x - field.left, hsl_max - (y - field.top), hsl_max / 2});
}

// Only hue and saturation come from the given colour; its own luminance is replaced. An x beyond
// either end of the strip is held to that end by hsl_to_rgb.
std::uint32_t strip_colour_at(std::uint32_t colour, int x) noexcept {
  Hsl hsl = rgb_to_hsl(colour);
  hsl.luminance = x - luminance_strip.left;
  return hsl_to_rgb(hsl);
}

Marker_points marker_points(std::uint32_t colour) noexcept {
  const Hsl hsl = rgb_to_hsl(colour);
  const int s = std::min(hsl.saturation, hsl_max);
  // Full saturation lands on the field's top edge, and the apex sits three pixels below the
  // strip's bottom at 270.
  return {field.left + hsl.hue, field.top + hsl_max - s, luminance_strip.left + hsl.luminance, 273};
}

}  // namespace colour_picker
