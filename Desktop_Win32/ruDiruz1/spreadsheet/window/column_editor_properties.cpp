/*
 * Translates the properties of a column and the general settings between their stored form and the
 * values the property list shows and takes. A name is looked up in a name table, its index picks a
 * row that says how the property is kept, and a switch on that kind reads or writes it. The index
 * ties everything together: name tables, column_rows, the cases of setting_row and the display
 * orders must agree. Reading also reports a value kind, which property_value_text needs to show
 * Yes or No. Writing answers whether the name is handled, not whether the value made sense.
 */
#include "spreadsheet/window/column_editor_properties.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

#include "platform/zoZE010/vq_string.h"

namespace column_editor_names {

// The position of a name is its identity: "Width" at 6 is described by column_rows[6] and placed
// by the 6 in column_property_display_order. A name inserted in the middle shifts every later one
// away from its row, so all the tables have to change together.
const std::array<std::string_view, 78> column_property_names = {
    "Caption", "Source expression", "Destination expression", "Format expression", "Shape manager name",
    "Shape manager template name", "Width", "Type", "Visible", "Show icon",
    "Font name", "Font size", "Font bold", "Font italic", "Font underline",
    "Font align", "Font text color", "Font background color", "Cell type", "Placement",
    "Numbering", "Accumulator expression", "iSearch", "Visible expression", "State expression",
    "Icon expression", "Combo collection", "Combo select action", "Combo columns source", "Combo main column",
    "Combo context", "Combo focus item", "Combo allow none", "Combo new data action", "Combo filter",
    "Histogram value kind", "Histogram is visible in chart", "Histogram is visible in summary",
    "Histogram fill space under line", "Histogram value color",
    "Histogram summary color", "Histogram summary background color", "Histogram bar pattern", "Histogram line style",
    "Histogram line width", "Histogram group no", "Histogram value label", "Histogram is summary value",
    "Histogram bar pattern color", "Histogram resource factor",
    "Lock manual resizing", "Histogram don't draw after report date", "Combo order by", "Group font name",
    "Group font size", "Group bold", "Group italic", "Group underline", "Group align", "Group text color",
    "Group background color", "Gantt summary column", "Gantt column context", "Display group name",
    "Gantt group context", "Column id", "Ribbon group level", "Ribbon picture", "Don't draw not editable mark",
    "Ribbon labels rotated",
    "Draw hash when text too long", "Sort expression", "Combo force none", "Ribbon picture space",
    "Ribbon label space", "Acc format expression", "Suppress zero", "Hide on summary"};

const std::array<std::string_view, 9> expression_set_property_names = {
    "Expression set index", "Reference", "Order by", "Group by", "Filter",
    "Order direction", "Show summary lines", "Display to level", "User tag"};

// The index is the number cast to and from kernel::Cell_type. Entry 0 is empty, which makes it
// what name_at shows for a number outside the table.
const std::array<std::string_view, 22> cell_type_names = {
    "", "TEXT", "COMBOBOX", "CHECKBOX", "TREE", "ICON", "LTREE", "GRAPHICS", "SAMPLE", "NUMBERING", "DATE",
    "COLOR", "SLINE", "BITMAP", "WINDOWS LINE", "PATTERN", "DICTIONARY BOX", "CIRCLE", "FONT", "RIBBON",
    "CONDITIONAL TEXT", "CONDITIONAL CIRCLE"};

const std::array<std::string_view, 3> coordinate_role_names = {"None", "Start coordinate", "End coordinate"};
const std::array<std::string_view, 3> none_forcing_names = {"Default", "Always show <none>", "Never show <none>"};

// Here the index has a third use: besides choosing the case in setting_row it is the number under
// which the setting's expression is stored. Reordering the names would therefore make settings
// already stored answer to other names.
const std::array<std::string_view, 118> spreadsheet_setting_names = {
    "Extension class", "Auto expand level", "Collector thread", "Spreadsheet orientation", "Hide grid lines",
    "Disable sorting", "Time accumulator start date", "Time accumulator end date", "Time accumulator interval",
    "None group name",
    "Do not use none group", "Options item source", "Others group name", "Use others group", "Root item id",
    "Root item type id", "Histogram orientation", "Histogram stacking", "Histogram grouping",
    "Histogram show group summary",
    "Histogram format string", "Histogram show currency", "Histogram suppress zero values", "Histogram divisor",
    "Histogram bar width", "Histogram grid lines number", "Histogram background color",
    "Histogram group summary color", "Histogram grid line color", "Histogram custom Y axis on",
    "Histogram custom Y axis min value", "Histogram custom Y axis max value", "Hide navigation lines",
    "Histogram legend text color", "Histogram balance value color", "Histogram balance value kind",
    "Histogram add group label", "Histogram substract group label", "Histogram name", "Histogram text rotate",
    "Location accumulator start location", "Location accumulator end location", "Location accumulator interval",
    "Histogram kind", "Histogram show top legend", "Histogram show bottom legend", "Histogram legend outside",
    "Histogram top legend width", "Histogram bottom legend width", "Histogram grid line style",
    "Histogram grid line width", "Histogram currency symbol", "Histogram custom summary Y axis on",
    "Histogram custom summary Y axis max value", "Histogram custom summary Y axis min value",
    "Histogram hide grid lines", "Time accumulator multiplier", "Disable copy/cut/paste", "Floating right margin",
    "Default font name",
    "Default font size", "Default font bold", "Default font italic", "Default font underline", "Default font align",
    "Default font color", "Default font bkcolor", "Do not save scroll position", "Histogram left legend width",
    "Histogram right legend width",
    "Accumulator interval", "Histogram report date expression", "Histogram show maximum in every",
    "Exclusive server", "Footer graphics content", "Footer graphics name", "Footer graphics template",
    "Footer graphics height", "Footer graphics height unit", "Histogram relative S curve value",
    "Don't show summary tasks for group", "Don't translate", "Histogram show bars on top", "Hide header",
    "Histogram balance legend color", "Execute callback after sort", "Disable F3", "Disable delete",
    "Custom row height", "Force refresh",
    "Histogram calendar mode", "Histogram bar text print start end", "Histogram bar text format",
    "Histogram bar text placement", "Histogram bar text alignment", "Histogram balance second color",
    "Hide empty group entries", "Don't draw not editable mark", "Has group attributes handler", "Show headlines",
    "Show tree on headlines", "Gantt grouping expressions amount", "Histogram format string for legend",
    "Histogram balance bar not summary label", "Histogram balance bar summary label",
    "Histogram balance line not summary label", "Histogram balance line summary label", "Lock context menu",
    "Bold summary lines", "Insert tool: Create first row expr",
    "Insert tool: Create next row expr", "Insert tool: Create subrow expr", "Insert tool: Create figure in row expr",
    "Insert tool: Is summary row expr", "Histogram has filter", "Summaries background mode", "Hide tree icons",
    "Force refresh for modal"};

// The index is the code that is stored, while reading answers a flag value; period_flag and
// period_code convert between the two.
const std::array<std::string_view, 5> period_names = {"None", "Daily", "Weekly", "Monthly", "Yearly"};

// Holds indexes of column_property_names, each of them once, so a new property needs a place here
// as well. The first, 21, is "Accumulator expression".
const std::array<int, 78> column_property_display_order = {
    21, 75, 0,  18, 19, 65, 32, 72, 26, 28, 30, 34, 31, 29, 33, 52, 27, 2,  63, 68,
    70, 15, 17, 12, 16, 13, 10, 11, 14, 3,  62, 64, 61, 58, 60, 55, 59, 56, 53, 54,
    57, 77, 42, 48, 51, 38, 45, 43, 44, 49, 41, 47, 39, 40, 35, 46, 37, 36, 25, 22,
    50, 20, 66, 67, 73, 74, 69, 4,  5,  9,  71, 1,  24, 76, 7,  8,  23, 6};

// Holds indexes of spreadsheet_setting_names. Settings that setting_row marks as not handled are
// listed too, beginning with the first one, 70 ("Accumulator interval").
const std::array<int, 118> spreadsheet_setting_display_order = {
    70,  1,   108, 2,   88,  64,  66,  61, 65, 62, 59, 60,  63,  57,  87,  86,  5,   97,  67,  80,
    81,  10,  73,  85,  0,   58,  74,  77, 78, 75, 76, 89,  117, 101, 98,  83,  96,  4,   32,  116,
    36,  34,  95,  84,  35,  103, 104, 105, 106, 24, 26, 48, 91,  92,  93,  94,  90,  51,  53,  54,
    52,  31,  30,  29,  23,  20,  102, 28, 49, 50, 25, 27,  18,  55,  114, 43,  68,  46,  33,  38,
    16,  79,  71,  69,  45,  82,  21,  19, 72, 44, 17, 37,  22,  39,  47,  109, 110, 111, 112, 113,
    41,  42,  40,  107, 9,   11,  99,  100, 115, 3, 12, 14, 15, 7,   8,   56,  6,   13};

// Caption, Width, Type, Visible, Show icon and Display group name. Each is kept in a field of the
// column itself, so they make sense without an expression set.
const std::array<int, 6> reduced_column_properties = {0, 6, 7, 8, 9, 63};

// The lengths are compared first, so names of different length never match, whatever the collation
// would say. The copies give the collation function the terminated strings that a string_view does
// not promise.
bool names_equal(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  const std::string x(a), y(b);
  return string_collate_fun(x.c_str(), y.c_str()) == 0;
}

// The first match wins, or -1 when there is none. An empty name is an ordinary key: it finds entry
// 0 of cell_type_names.
int find_name(std::span<const std::string_view> table, std::string_view name) noexcept {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (names_equal(table[i], name)) return static_cast<int>(i);
  return -1;
}

// An index outside the table falls back to entry 0, so a stored coordinate role of 7 shows as
// "None" and a cell type of 40 as an empty text.
std::string_view name_at(std::span<const std::string_view> table, long index) noexcept {
  if (table.empty()) return {};
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return table[0];
  return table[static_cast<std::size_t>(index)];
}

// An unknown name becomes 1, "TEXT", whereas an empty one is found at entry 0 and gives 0.
// "CHECKBOX" gives 3.
int cell_type_code(std::string_view name) noexcept {
  const int i = find_name(cell_type_names, name);
  return i < 0 ? 1 : i;
}

// A text the table lacks counts as 0, "None"; the caller cannot tell it from a chosen "None".
int coordinate_role_from_name(std::string_view name) noexcept {
  const int i = find_name(coordinate_role_names, name);
  return i < 0 ? 0 : i;
}

int none_forcing_from_name(std::string_view name) noexcept {
  const int i = find_name(none_forcing_names, name);
  return i < 0 ? 0 : i;
}

}  // namespace column_editor_names

namespace {

using namespace column_editor_names;
using kernel::Column_definition_record;
using kernel::General_spreadsheet_presentation_settings;

// Never raises: no value or a null one gives 0, a text its leading integer.
long lenient_integer(const variant& v) noexcept { return v.to_long(); }

// No value, a null one and one that cannot be turned into text all give "". Writing such a value
// therefore stores an empty text instead of failing.
std::string text_of(const variant& v) {
  if (!v.HasMemory() || v.IsFlagOn(variant::null_flag)) return {};
  try {
    return v.to_string().str();
  } catch (const variant_error&) {
    return {};
  }
}

// The result is a text value even for "", unlike the value-less variant() that the readers answer
// for an unknown or unhandled name.
variant text_value(std::string_view text) { return variant(vq_string(text)); }

// The leading integer of a stored text (0 when none).
long stored_integer(const std::string& text) {
  // from_chars does not skip leading blanks, so they are stepped over by hand.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  long v = 0;
  // Parsing stops at the first character that is no digit: " 12px" gives 12. "abc", "+5" and a
  // number too large for a long give 0.
  const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
  return r.ec == std::errc() ? v : 0;
}

// --- columns ---

// The definition (set, N) the column uses on the set: its own, else the one
// of every set; on set -1 the one of every set, else that of the first set
// that has one. Null when none.
const std::string* column_expression(const Column_definition_record& c, int set, int n) {
  // With "A" stored for (0, 6) and "B" for (-1, 6), set 0 uses "A" while sets 2 and -1 use "B".
  // Without the "B" entry set 2 gets null, because only a query on set -1 may borrow from another
  // set; for that query "A" is the answer.
  auto it = c.expressions.find({set, n});
  if (it == c.expressions.end()) it = c.expressions.find({-1, n});
  if (it == c.expressions.end() && set == -1)
    it = std::find_if(c.expressions.begin(), c.expressions.end(), [n](const auto& e) { return e.first.second == n; });
  return it == c.expressions.end() ? nullptr : &it->second;
}
// A set's own definition; on set -1 every definition of the number (one of
// every set made when there is none).
void set_column_expression_text(Column_definition_record& c, int set, int n, const std::string& text) {
  // A set's own text hides the shared one for that set alone. With "A" on (-1, 6), writing "B" on
  // set 1 makes set 1 read "B" while the other sets without an entry still read "A".
  if (set >= 0) {
    c.expressions[{set, n}] = text;
    return;
  }
  // Own entries of the sets are overwritten too; otherwise they would go on hiding the new text. A
  // shared entry is added only when the number has no entry whatever.
  bool written = false;
  for (auto& [at, e] : c.expressions)
    if (at.second == n) {
      e = text;
      written = true;
    }
  if (!written) c.expressions[{-1, n}] = text;
}

// How a property is kept; both column functions switch on it. The plain yes/no fields have no case
// of their own there: they reach the default, which dereferences what column_switch returns. A new
// kind therefore needs its own case in both functions or a field in column_switch.
enum class Col : std::uint8_t {
  none,        // not handled
  caption,
  text,        // expression N, read and written as text
  number,      // expression N, read and written as an integer
  // Differs from number when nothing is stored: this kind then reads as an empty text, number as
  // 0.
  text_number, // expression N, read as its text, written as an integer
  width,
  type,
  cell_type,
  placement,
  isearch,
  coordinate_role,
  none_forcing,
  visible,
  show_icon,
  resizing_locked,
  group_name,
  suppress_zero,
  hidden_on_summary,
  number_yes_no,  // expression N, an integer shown as yes/no
};

// The expression number is not the property's index: "Font name" is property 10 but expression 6.
// It is used by the text, number, text_number, number_yes_no and none_forcing kinds; the other
// kinds ignore it.
struct Col_row {
  Col kind;
  int expression;
};

// By index of column_property_names.
constexpr std::array<Col_row, 78> column_rows = {{
    {Col::caption, 0},      {Col::text, 1},          {Col::text, 2},           {Col::text, 3},
    {Col::text, 4},         {Col::text, 5},          {Col::width, 0},          {Col::type, 0},
    {Col::visible, 0},      {Col::show_icon, 0},     {Col::text, 6},           {Col::text, 7},
    {Col::text, 8},         {Col::text, 9},          {Col::text, 10},          {Col::text, 11},
    {Col::text, 12},        {Col::text, 13},         {Col::cell_type, 1},      {Col::placement, 0},
    {Col::none, 0},         {Col::text, 14},         {Col::isearch, 0},        {Col::text, 18},
    {Col::text, 19},        {Col::text, 20},         {Col::text, 21},          {Col::text, 22},
    {Col::text, 23},        {Col::text, 24},         {Col::text, 25},          {Col::text, 26},
    {Col::text, 27},        {Col::text, 28},         {Col::text, 44},          {Col::number, 32},
    {Col::number, 33},      {Col::number, 34},       {Col::number, 35},        {Col::number, 36},
    {Col::number, 37},      {Col::number, 38},       {Col::number, 39},        {Col::number, 40},
    {Col::number, 41},      {Col::number, 42},       {Col::text, 43},          {Col::text_number, 46},
    {Col::text_number, 47}, {Col::text_number, 48},  {Col::resizing_locked, 0}, {Col::text_number, 50},
    {Col::text, 51},        {Col::text, 52},         {Col::text, 53},          {Col::text, 54},
    {Col::text, 55},        {Col::text, 56},         {Col::text, 57},          {Col::text, 58},
    {Col::text, 59},        {Col::coordinate_role, 1}, {Col::text, 60},        {Col::group_name, 0},
    {Col::text, 62},        {Col::none, 0},          {Col::number, 63},        {Col::number, 64},
    {Col::number_yes_no, 65}, {Col::number_yes_no, 66}, {Col::number_yes_no, 67}, {Col::text, 68},
    {Col::none_forcing, 69}, {Col::number, 70},      {Col::number, 71},        {Col::text, 72},
    {Col::suppress_zero, 0}, {Col::hidden_on_summary, 0},
}};

// Answers a pointer so that reading and writing share one mapping from kind to field. It is null
// for a kind that is not a plain switch.
bool* column_switch(Column_definition_record& c, Col kind) {
  switch (kind) {
    case Col::visible: return &c.visible;
    case Col::show_icon: return &c.icon_shown;
    case Col::resizing_locked: return &c.resizing_locked;
    case Col::group_name: return &c.group_name_displayed;
    case Col::suppress_zero: return &c.suppress_zero;
    case Col::hidden_on_summary: return &c.hidden_on_summary;
    default: return nullptr;
  }
}

// The column's cell type on a set: its own when it has one, else the
// column's when the set has a source expression, else none ("").
std::string_view set_cell_type_name(const Column_definition_record& c, int set) {
  if (const auto it = c.set_cell_types.find(set); it != c.set_cell_types.end())
    return name_at(cell_type_names, static_cast<long>(it->second));
  // column_expression also finds the source shared by every set, so a set without a source of its
  // own still shows the column's type when a shared one exists.
  if (column_expression(c, set, kernel::column_expr::source))
    return name_at(cell_type_names, static_cast<long>(c.type));
  return {};
}

// The flag of sets with types of their own: set exactly when a set's type is
// neither automatic nor the column's.
void check_cell_types(Column_definition_record& c) {
  // Recomputed from scratch because one change can remove the last differing type as well as add
  // the first. For a column of type TEXT, sets typed TEXT and CHECKBOX turn the flag on; TEXT
  // alone turns it off. The flag is what puts the "*" behind the column's "Type".
  bool own = false;
  for (const auto& [set, type] : c.set_cell_types)
    if (type != kernel::Cell_type::automatic && type != c.type) own = true;
  if (own)
    c.flags |= kernel::column_flag_set_cell_types;
  else
    c.flags &= ~kernel::column_flag_set_cell_types;
}

// The first property with that number counts. The pointer leads into c.properties, so it must not
// be kept across an addition to that list.
kernel::Column_property* coordinate_role(Column_definition_record& c) {
  for (kernel::Column_property& p : c.properties)
    if (p.number == kernel::column_property::coordinate_role) return &p;
  return nullptr;
}

// --- settings ---

enum class Set : std::uint8_t {
  none,           // not handled
  // The four text kinds are written alike and differ in what a missing definition reads as: "" for
  // this one and text_or_empty, no value for text_or_none, the integer 0 for text_or_zero.
  text,           // expression N as text ("" when none)
  text_or_empty,  // its text, else the text ""
  text_or_none,   // its text, else no value
  text_or_zero,   // its text, else the integer 0
  text_number,    // read as its text, written as an integer
  number,         // an integer, else def
  number_yes_no,  // an integer shown as yes/no, else 0
  byte_yes_no,    // expression N as a signed byte, shown as yes/no
  auto_expand,    // expression N, 16 bits; else the text ""
  period,         // expression N, a period code read as its flag value
  collector_thread,
  orientation,
  grid_lines,
  custom_row_height,
  flag,           // a switch field
  flag_inverted,  // a switch field shown inverted
};

// What setting_row answers about one setting; a kind that needs no more than its name leaves the
// other members at their defaults.
struct Set_row {
  Set kind;
  int def = 0;  // the integer read when there is no definition
  // Required for flag and flag_inverted, whose cases apply it without a null test; other kinds
  // leave it null.
  bool General_spreadsheet_presentation_settings::*field = nullptr;
  // Read for any kind, but number_yes_no and byte_yes_no report yes/no by themselves and leave it
  // false. A flag without it, such as "Exclusive server", shows 1 or 0.
  bool yes_no = false;
};

using S = General_spreadsheet_presentation_settings;

// The case numbers are indexes of spreadsheet_setting_names. What is not listed is an integer that
// reads as 0 when undefined, and a newly appended setting gets that treatment until it has a case.
Set_row setting_row(int i) {
  switch (i) {
    case 0: case 6: case 7: case 9: case 11: case 12: case 59: case 74: case 75: case 76:
      return {Set::text};
    case 1: return {Set::auto_expand};
    case 2: return {Set::collector_thread};
    case 3: return {Set::orientation};
    case 4: return {Set::grid_lines};
    case 5: return {Set::flag, 0, &S::sorting_disabled, true};
    case 8: return {Set::period};
    case 10: case 13: case 80: return {Set::byte_yes_no};
    case 30: case 31: case 53: case 54: case 92: return {Set::text_or_empty};
    case 36: case 37: case 38: case 40: case 41: case 42: return {Set::text_or_none};
    case 51: case 71: case 109: case 110: case 111: case 112: case 113: return {Set::text_or_zero};
    case 32: return {Set::flag, 0, &S::hide_navigation_lines, true};
    // "Time accumulator multiplier" is the one setting whose missing definition reads as 1 instead
    // of 0.
    case 56: return {Set::number, 1};
    case 57: return {Set::flag, 0, &S::copy_cut_paste_disabled, true};
    case 58: return {Set::flag, 0, &S::floating_right_margin, false};
    case 60: case 61: case 62: case 63: case 64: case 65: case 66: case 77: case 78: case 79:
      return {Set::text_number};
    // The name is "Do not save scroll position" but the field says that it is saved, so the value
    // is turned round on reading and on writing.
    case 67: return {Set::flag_inverted, 0, &S::save_scroll_position, true};
    // These read as no value, and a write to them is refused.
    case 70: case 95: case 98: case 103: case 104: case 105: case 106: return {Set::none};
    case 73: return {Set::flag, 0, &S::exclusive_server, false};
    case 81: case 99: case 100: case 116: case 117: return {Set::number_yes_no};
    case 83: return {Set::flag, 0, &S::header_hidden, true};
    case 85: return {Set::flag, 0, &S::callback_after_sort, true};
    case 86: return {Set::flag, 0, &S::f3_disabled, true};
    case 87: return {Set::flag, 0, &S::delete_disabled, true};
    case 88: return {Set::custom_row_height};
    case 89: return {Set::flag, 0, &S::force_refresh, true};
    case 96: return {Set::flag, 0, &S::hide_empty_group_entries, true};
    case 97: return {Set::flag, 0, &S::draw_not_editable_mark_disabled, true};
    case 107: return {Set::flag, 0, &S::context_menu_locked, true};
    case 108: return {Set::flag, 0, &S::summary_lines_bold, true};
    default: return {Set::number};
  }
}

// Period codes read as flag values: None 0, Daily 1, Weekly 2, Monthly 4, Yearly 8.
long period_flag(long code) { return code >= 1 && code <= 7 ? 1L << (code - 1) : 0; }

// A written period: its name, else its flag value, else None.
long period_code(const variant& v) {
  // The name is tried first, then the flag value that reading answers, so a value read can be
  // written back: code 3 (Monthly) reads as 4, and 4 is stored as 3 again. A number that is no
  // single period's flag, such as 3, becomes None.
  const std::string text = text_of(v);
  if (const int i = find_name(period_names, text); i >= 0) return i;
  const long flag = lenient_integer(v);
  for (long code = 1; code < static_cast<long>(period_names.size()); ++code)
    if (period_flag(code) == flag) return code;
  return 0;
}

}  // namespace

variant column_definition_to_value(const Column_definition_record& column, std::string_view name, int set,
                                   int& value_kind) {
  // Set before the lookup, so the caller gets a defined kind for an unknown name as well.
  value_kind = property_value_kind::plain;
  const int i = find_name(column_property_names, name);
  if (i < 0) return {};
  const Col_row row = column_rows[static_cast<std::size_t>(i)];
  // column_switch and coordinate_role take a column they may change because the writer uses them
  // too; nothing is changed through this reference here.
  auto& c = const_cast<Column_definition_record&>(column);
  switch (row.kind) {
    case Col::none:
      return {};
    case Col::caption:
      return text_value(column.name);
    case Col::text:
    case Col::text_number: {
      const std::string* e = column_expression(column, set, row.expression);
      return text_value(e ? *e : std::string());
    }
    case Col::number:
    case Col::number_yes_no: {
      if (row.kind == Col::number_yes_no) value_kind = property_value_kind::yes_no;
      const std::string* e = column_expression(column, set, row.expression);
      return variant(static_cast<int>(e ? stored_integer(*e) : 0));
    }
    case Col::width:
      return variant(static_cast<int>(column.width));
    case Col::type: {
      std::string text(name_at(cell_type_names, static_cast<long>(column.type)));
      // Tells that some set departs from the column's type, as in "COMBOBOX*".
      // value_to_column_definition takes the mark off again.
      if (column.flags & kernel::column_flag_set_cell_types) text += '*';
      return text_value(text);
    }
    case Col::cell_type:
      value_kind = property_value_kind::named;
      return text_value(set_cell_type_name(column, set));
    case Col::placement:
      return text_value(column.is_left_margin()    ? "Left margin"
                        : column.is_right_margin() ? "Right margin"
                                                   : "Center");
    // The three states show as "0", "1" and an empty text, the same texts the writer understands;
    // a column in none of them has no value.
    case Col::isearch:
      if (column.is_fast_edit()) return text_value("0");
      if (column.is_auto_isearch()) return text_value("1");
      if (column.is_default_isearch()) return text_value("");
      return {};
    case Col::coordinate_role: {
      value_kind = property_value_kind::named;
      const kernel::Column_property* p = coordinate_role(c);
      // A column without the property counts as role 0 and shows "None".
      return text_value(name_at(coordinate_role_names, p ? p->value : 0));
    }
    case Col::none_forcing: {
      value_kind = property_value_kind::named;
      const std::string* e = column_expression(column, set, row.expression);
      return text_value(name_at(none_forcing_names, e ? stored_integer(*e) : 0));
    }
    // Just the kinds that column_switch knows get here, so its result is not null.
    default:
      value_kind = property_value_kind::yes_no;
      return variant(*column_switch(c, row.kind));
  }
}

bool value_to_column_definition(Column_definition_record& column, std::string_view name, const variant& value,
                                int set) {
  const int i = find_name(column_property_names, name);
  if (i < 0) return false;
  const Col_row row = column_rows[static_cast<std::size_t>(i)];
  switch (row.kind) {
    case Col::none:
      return false;
    case Col::caption:
      column.name = text_of(value);
      return true;
    case Col::text:
      set_column_expression_text(column, set, row.expression, text_of(value));
      return true;
    case Col::number:
    case Col::number_yes_no:
    case Col::text_number:
      // The text is normalized to its number before it is stored: "12px" is kept as "12", and a
      // text without a leading number as "0".
      set_column_expression_text(column, set, row.expression, std::to_string(lenient_integer(value)));
      return true;
    case Col::width:
      column.width = static_cast<std::int32_t>(lenient_integer(value));
      return true;
    case Col::type: {
      std::string text = text_of(value);
      // With the mark left on, "COMBOBOX*" would not be found among the names and the column would
      // turn into TEXT.
      if (!text.empty() && text.back() == '*') text.pop_back();  // as read back
      column.type = static_cast<kernel::Cell_type>(cell_type_code(text));
      column.set_cell_types.clear();  // every set's source takes the column's type
      // No set has a type of its own after the clear, so the flag can go without a call of
      // check_cell_types.
      column.flags &= ~kernel::column_flag_set_cell_types;
      return true;
    }
    case Col::cell_type: {
      const int code = cell_type_code(text_of(value));
      column.set_cell_types[set] = static_cast<kernel::Cell_type>(code);
      // Gives the set an empty source when it has neither its own nor a shared one, so a typed set
      // always has a source entry. An existing source is left alone.
      if (!column_expression(column, set, kernel::column_expr::source)) column.expressions[{set, 1}] = {};
      // Has to follow the assignment, since the flag is derived from the types now stored.
      check_cell_types(column);
      return true;
    }
    case Col::placement: {
      // Both bits are cleared first, so a column never ends up on both margins. "Center", like any
      // text that names no margin, leaves it with neither.
      column.flags &= ~(kernel::column_flag::left_margin | kernel::column_flag::right_margin);
      const std::string text = text_of(value);
      if (names_equal(text, "Left margin"))
        column.flags |= kernel::column_flag::left_margin;
      else if (names_equal(text, "Right margin"))
        column.flags |= kernel::column_flag::right_margin;
      return true;
    }
    case Col::isearch: {
      const std::string text = text_of(value);
      // Any text other than "1" or "0", the empty one included, means the default state.
      column.isearch = names_equal(text, "1")   ? Column_definition_record::isearch_auto
                       : names_equal(text, "0") ? Column_definition_record::isearch_fast_edit
                                                : Column_definition_record::isearch_default;
      return true;
    }
    case Col::coordinate_role: {
      const int role = coordinate_role_from_name(text_of(value));
      // An existing entry is changed in place: the lookup stops at the first one, so a second
      // entry appended behind it would go unnoticed.
      if (kernel::Column_property* p = coordinate_role(column))
        p->value = role;
      else
        column.properties.push_back({kernel::column_property::coordinate_role, role});
      return true;
    }
    case Col::none_forcing:
      set_column_expression_text(column, set, row.expression,
                                 std::to_string(none_forcing_from_name(text_of(value))));
      return true;
    // A yes/no field takes a number here; the word "Yes" has no leading integer and would count as
    // 0. Column_editor_presenter turns the words into 1 and 0 before it passes a value on.
    default:
      *column_switch(column, row.kind) = lenient_integer(value) != 0;
      return true;
  }
}

variant column_settings_to_value(const General_spreadsheet_presentation_settings& settings, std::string_view name,
                                 int& value_kind) {
  value_kind = property_value_kind::plain;
  const int i = find_name(spreadsheet_setting_names, name);
  if (i < 0) return {};
  const Set_row row = setting_row(i);
  if (row.yes_no) value_kind = property_value_kind::yes_no;
  // The name's index serves directly as the expression number; null means that the setting has no
  // definition.
  const std::string* e = settings.get_expression_def(i);
  switch (row.kind) {
    case Set::none:
      return {};
    case Set::text:
    case Set::text_number:
      return text_value(e ? *e : std::string());
    case Set::text_or_empty:
      return text_value(e ? *e : std::string());
    case Set::text_or_none:
      return e ? text_value(*e) : variant();
    case Set::text_or_zero:
      return e ? text_value(*e) : variant(0);
    case Set::number:
      return variant(static_cast<int>(e ? stored_integer(*e) : row.def));
    case Set::number_yes_no:
      value_kind = property_value_kind::yes_no;
      return variant(static_cast<int>(e ? stored_integer(*e) : 0));
    case Set::byte_yes_no:
      value_kind = property_value_kind::yes_no;
      // Only the low byte counts, as a signed number: a stored 255 becomes -1 and shows as Yes, a
      // stored 256 becomes 0 and shows as No.
      return variant(static_cast<int>(static_cast<std::int8_t>(e ? stored_integer(*e) : 0)));
    case Set::auto_expand:
      // The number is cut to 16 bits without a sign, so a stored -1 reads as 65535. An undefined
      // level stays an empty text, which keeps it apart from level 0.
      return e ? variant(static_cast<int>(static_cast<std::uint16_t>(stored_integer(*e)))) : text_value("");
    case Set::period:
      // Answers the flag, not the stored code: "4" (Yearly) reads as 8.
      return variant(static_cast<int>(e ? period_flag(stored_integer(*e)) : 0));
    case Set::collector_thread: {
      // "no thread chosen" (-1) shows as 0, and stays stored as it is
      const long v = e ? stored_integer(*e) : 0;
      return variant(static_cast<int>(v < 0 ? 0 : v));
    }
    // Orientation, grid lines and row height live in fields of the settings, so they have a value
    // even when no expression is stored.
    case Set::orientation:
      return variant(static_cast<int>(settings.orientation));
    case Set::grid_lines:
      return variant(static_cast<int>(settings.hide_grid_lines));
    case Set::custom_row_height:
      return variant(static_cast<int>(settings.custom_row_height));
    case Set::flag:
      return variant(settings.*row.field ? 1 : 0);
    case Set::flag_inverted:
      return variant(settings.*row.field ? 0 : 1);
  }
  return {};
}

bool value_to_column_settings(General_spreadsheet_presentation_settings& settings, std::string_view name,
                              const variant& value) {
  const int i = find_name(spreadsheet_setting_names, name);
  if (i < 0) return false;
  const Set_row row = setting_row(i);
  // Taken once for all the numeric kinds; it cannot raise, so computing it for a text setting does
  // no harm.
  const long n = lenient_integer(value);
  switch (row.kind) {
    case Set::none:
      return false;
    case Set::text:
    case Set::text_or_empty:
    case Set::text_or_none:
    case Set::text_or_zero:
      // An empty text is stored as an entry too; clearing a setting does not remove its
      // definition.
      settings.expressions[i] = text_of(value);
      return true;
    case Set::text_number:
    case Set::number:
    case Set::number_yes_no:
    case Set::collector_thread:
      settings.expressions[i] = std::to_string(n);
      return true;
    case Set::byte_yes_no:
      // Narrowed the way it is read back, so the stored text already shows the value that counts:
      // 255 is stored as "-1".
      settings.expressions[i] = std::to_string(static_cast<int>(static_cast<std::int8_t>(n)));
      return true;
    case Set::auto_expand:
      settings.expressions[i] = std::to_string(static_cast<std::uint16_t>(n));
      return true;
    case Set::period:
      // Gets the value itself, not n, because a name such as "Weekly" has to be looked up before
      // any number is tried.
      settings.expressions[i] = std::to_string(period_code(value));
      return true;
    case Set::orientation:
      settings.orientation = static_cast<std::uint32_t>(n);
      return true;
    case Set::grid_lines:
      settings.hide_grid_lines = static_cast<std::uint32_t>(n);
      return true;
    case Set::custom_row_height:
      settings.custom_row_height = static_cast<std::int32_t>(n);
      return true;
    case Set::flag:
      settings.*row.field = n != 0;
      return true;
    case Set::flag_inverted:
      // Writing 1 to "Do not save scroll position" turns save_scroll_position off, the mirror
      // image of the read.
      settings.*row.field = n == 0;
      return true;
  }
  return false;
}

std::string property_value_text(const variant& value, int value_kind) {
  // Tested before the kind, so a yes/no property without a value shows blank and not "No".
  if (!value.HasMemory()) return {};
  // Any number but 0 is Yes, including the -1 a signed byte setting can give. Named values are
  // texts already and take the plain path below.
  if (value_kind == property_value_kind::yes_no) return lenient_integer(value) != 0 ? "Yes" : "No";
  return text_of(value);
}
