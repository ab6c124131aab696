/*
 * Turns the text of stored presentations into headers full of components, and writes a header's
 * view state back as text. parse_presentation takes a text line by line, finds the handler for the
 * first word in a statement table and gathers values in a Presentation_parse; the header receives
 * components once the last line has been read without error. The library keeps headers in use,
 * base versions, and view state that waits for its presentation; add_stored chooses among them
 * from the text's first statement and the names already loaded, so load order matters. Base
 * versions are walked with an iterator over lists kept in runs of equal signature. Loading and
 * saving go through store items, and the writer and the handlers must agree on each statement's
 * form.
 */
#include "platform/kernel/presentation/presentation_library.h"

#include "platform/zoZE010/vq_string.h"

#include "platform/kernel/presentation/toolbars_preset.h"
#include "platform/kernel/presentation/settings_root_item.h"
#include "platform/kernel/presentation/state_words.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "platform/viz_os/sorted_name_table.h"

namespace kernel {

// The result points into the map, so it must not be kept past a change of that entry. Null means
// that the expression was not given, which a caller can tell from one given as empty text.
const std::string* General_spreadsheet_presentation_settings::get_expression_def(int n) const {
  auto it = expressions.find(n);
  return it == expressions.end() ? nullptr : &it->second;
}

// The result says whether the expression exists, not whether it is a number. A missing one returns
// false and leaves `out` alone; "12" gives 12, while text that does not begin with a number, or
// one too large for 32 bits, gives 0 and still returns true.
bool General_spreadsheet_presentation_settings::get_expression_long(int n, std::int32_t& out) const {
  const std::string* e = get_expression_def(n);
  if (!e) return false;
  std::int32_t v = 0;
  auto [p, ec] = std::from_chars(e->data(), e->data() + e->size(), v);
  out = ec == std::errc() ? v : 0;
  return true;
}

// An expression given for the level wins over the general one, which is kept under level -1. With
// `expr 1 "a"` and `expr 2 1 "b"` loaded, level 2 and id 1 give "b", and level 3 and id 1 fall
// back to "a".
const std::string* Column_definition_record::get_expression_def(int level, int id) const {
  auto it = expressions.find({level, id});
  if (it == expressions.end()) it = expressions.find({-1, id});
  return it == expressions.end() ? nullptr : &it->second;
}

// The current content is searched before the stored one, so a working copy hides the version it
// was made from. An empty entry name matches a component of the kind under any name, and the key
// is not compared. The header keeps ownership of what is returned.
Presentation_component* Presentation_header::find(std::int16_t kind, const std::string& entry) const {
  for (const auto* list : {&m_current, &m_stored})
    for (const auto& c : *list)
      if (c->kind == kind && (entry.empty() || c->entry_name == entry)) return c.get();
  return nullptr;
}

Presentation_component* Presentation_header::put(const Presentation_component& component) {
  return header_put(*this, component);
}

// Takes matching components out of both lists, so that the stored version does not show through
// once the current one is gone. An empty entry name removes the named versions of the kind too.
// Returns whether something was found.
bool Presentation_header::remove(std::int16_t kind, const std::string& entry) {
  bool any = false;
  for (auto* list : {&m_current, &m_stored})
    for (auto it = list->begin(); it != list->end();) {
      if ((*it)->kind == kind && (entry.empty() || (*it)->entry_name == entry)) {
        // The component is handed to retire before its slot is erased; erasing first would destroy
        // it while callers may still hold the pointer that find gave them.
        retire(std::move(*it));
        // erase gives the iterator of the next element, so the loop advances by itself only in the
        // other branch; advancing here as well would skip a component.
        it = list->erase(it);
        any = true;
      } else {
        ++it;
      }
    }
  return any;
}

void Presentation_header::fill_current_content_array_if_needed() {
  // Runs once per header as long as the flag stays set: components stored after the first call are
  // not brought over by a later one. The flag is set before the copying starts.
  if (m_filled) return;
  m_filled = true;
  for (const auto& c : m_stored) {
    if (!c->is_present()) continue;  // named variants stay where they are
    bool there = false;
    // A component already in the current content under the same key is left as it is, so changes
    // made there before the fill are not overwritten by the stored version.
    for (const auto& d : m_current) there |= d->same_key(*c);
    if (!there) {
      // A clone goes into the current content, so that work on it leaves the stored component
      // unchanged.
      m_current.push_back(c->clone_component());
      m_current.back()->flags |= component_flags::held;
    }
  }
}

// --- the stored text ---
//
//   columns                         a columns preset; then column lines
//   sets 3                          its number of expression sets (1 when not given)
//   column TEXT "Name" 3000         cell type (a name of the cell-type table or its number), name, width
//   celltype 2 CHECKBOX             the cell type of one expression set of the last column
//   show_icon, group_name,          the column's switches "Show icon", "Display group name",
//   suppress_zero, hide_on_summary  "Suppress zero" and "Hide on summary"
//   lock_resizing                   the column's "Lock manual resizing"
//   sorted ascending                the order of a sort by the column: ascending, descending
//   role start                      the column's coordinate role: start, end, none
//   prop 7 1                        a column property: number, value
//   expr 1 "self.Name"              an expression of the last column: id, text
//   expr 0 1 "=sum Duration"        on group rows the column's own accumulator:
//                                   "=sum EXPR", "=min EXPR", "=max EXPR" or "=count"
//   expr 2 1 "self.Name"            the same for one tree level: level, id, text
//   settings                        the general settings; then setting lines
//   setting 0 "Gantt"               expression number, text
//   row_height 500
//   orientation 90                  the spreadsheet's orientation in degrees
//   grid_lines 1                    which grid lines are hidden
//   option disable_f3               a switch of the settings (see read_option)
//   combo 268435606                 the main column a combo's drop-down remembers:
//                                   its index + 1 in bits 28..31, its width in pixels below
//   collect Activity Activities     row type and the root's collection ("-": instances)
//   subcollection typed ActivityShape
//                                   what the first level is: "typed <type> [<kind>]" (a
//                                   collection of a named type), "grouped <kind>" (a grouped
//                                   collection) or "plain <kind>"; the kind its rows take
//   group "self.Location.Name"      one group level
//   group "self.Location.Name" item "self.Location"
//                                   one whose rows carry the item the second expression
//                                   gives for the group's first item
//   sum "Duration"                  an accumulator: sum, count, min, max
//   expand 1                        auto expand level
//   sort 1 "self.Start" descending  how the entries of a tree level are ordered (its group
//                                   levels from 0, then the item rows): expression, and
//                                   descending or nothing; levels not given keep their order
//   rowstyle 1 0 back 15790320      a row style of a group level (headline rows) or tree level
//            pen 8421504 1 0        (summary rows) and an expression set: background colour,
//            font "Arial" 9 1 0     line pen (colour, width, style), font (face, points, style
//                                   bits 1 bold 2 italic 4 underline, text colour); parts optional
//   none "<none>"
//   format 1010 10019               the auto code's format and number
//   dates Start Finish              the bar dates of a Gantt column's rows
//   links Link Predecessor Successor LinkType
//                                   the link items of a Gantt column and their properties
//   baseline BaselineStart BaselineFinish
//                                   the baseline dates of a Gantt column's rows
//   saved "0/" "Wide" [base]        a preset saved under a name (with base: an "Initial"
//     columns ...                   one, the base version new working ones start from): the
//   end                             statements of one columns preset, settings or collection
//                                   instructions, stored under the key and name

namespace {

// The position in this table is the number of the Cell_type, so the order must follow the enum:
// "CHECKBOX" stands at 3, which is Cell_type::check_box. Entry 0 is empty because the automatic
// type has no name and is written as its number.
constexpr std::string_view cell_type_names[] = {
    "",      "TEXT",     "COMBOBOX",         "CHECKBOX",          "TREE",           "ICON",
    "LTREE", "GRAPHICS", "SAMPLE",           "NUMBERING",         "DATE",           "COLOR",
    "SLINE", "BITMAP",   "WINDOWS LINE",     "PATTERN",           "DICTIONARY BOX", "CIRCLE",
    "FONT",  "RIBBON",   "CONDITIONAL TEXT", "CONDITIONAL CIRCLE"};
// Taken from the table, so a new name widens the accepted range by itself. With the 22 entries
// here, the numbers 0 to 21 are valid.
constexpr int cell_type_count = static_cast<int>(std::size(cell_type_names));

}  // namespace

// Names are tried first, with their exact case, then a plain decimal number. "CHECKBOX" and "3"
// both give 3 and "0" gives the automatic type; "checkbox", "3x", "22" and empty text give -1. The
// search starts at 1 so that empty text does not match the nameless entry 0.
int cell_type_from_name(std::string_view name) noexcept {
  for (int t = 1; t < cell_type_count; ++t)
    if (name == cell_type_names[t]) return t;
  int n = 0;
  auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  return ec == std::errc() && p == name.data() + name.size() && !name.empty() && n >= 0 && n < cell_type_count ? n : -1;
}

// A number outside the table gives the same empty view as type 0, so a caller that needs a name
// has to test for empty and write the number instead.
std::string_view cell_type_name(int type) noexcept {
  return type >= 0 && type < cell_type_count ? cell_type_names[type] : std::string_view();
}

namespace {

// A cursor over one line. It holds only a view, so the line must outlive it, and a copy is a cheap
// way to look ahead: reading from the copy leaves the original where it was.
struct Line_reader {
  std::string_view rest;
  // Takes the next word, quoted or bare, and moves past it. False has two causes, the end of the
  // line and a quoted word that cannot be read; callers that must tell them apart keep `rest` from
  // before the call and look for something other than blanks in it.
  bool word(std::string& out) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    // At the end of the line `out` keeps its old value, because it is cleared only after this
    // test. Handlers with optional words depend on knowing this: they start from an empty string
    // or clear it themselves.
    if (rest.empty()) return false;
    out.clear();
    if (rest.front() == '"') return read_quoted_state_word(rest, out);
    while (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') {
      out += rest.front();
      rest.remove_prefix(1);
    }
    return true;
  }
  // The word has to be a number to its last character. It is consumed even when it is not one, so
  // a handler that wants to try another reading must keep a copy of the reader first. "12x"
  // returns false but has already put 12 into `out`.
  bool number(int& out) {
    std::string w;
    if (!word(w)) return false;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && p == w.data() + w.size();
  }
  // A number from lowest to highest, in the type of `out`.
  template <class T>
  bool number_in(T& out, long long lowest, long long highest) {
    // Parsed as a 64-bit value first, so that bounds such as 4294967295 can be tested before
    // narrowing. `out` is written only after the range test, and so keeps its value on a failure.
    std::string w;
    long long n = 0;
    if (!word(w)) return false;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), n);
    if (ec != std::errc() || p != w.data() + w.size() || n < lowest || n > highest) return false;
    out = static_cast<T>(n);
    return true;
  }
  bool word32(std::uint32_t& out) { return number_in(out, 0, 0xFFFFFFFFLL); }
  // This reads a word if there is one, so it suits the end of a handler. To ask whether an
  // optional word follows without losing it, call it on a copy, as read_subcollection does.
  bool done() {
    std::string w;
    return !word(w);
  }
};

// "name number" pairs to the end of the line.
enum class Pairs_read { all, unterminated, no_number };
// Pairs read before a failure stay in `out`, which lets read_visible check them before it reports
// the missing number. The three results let the caller word its message for each case.
Pairs_read read_named_numbers(Line_reader& r, std::vector<std::pair<std::string, int>>& out) {
  for (std::string name;;) {
    // Kept because word strips the leading blanks: when it fails, only the old text shows whether
    // the line was at its end or held a quoted word that could not be read.
    const std::string_view before = r.rest;
    if (!r.word(name))
      return before.find_first_not_of(" \t") == std::string_view::npos ? Pairs_read::all : Pairs_read::unterminated;
    int n = 0;
    if (!r.number(n)) return Pairs_read::no_number;
    out.emplace_back(name, n);
  }
}

// Words to the end of the line; false when the last is unterminated.
bool read_words(Line_reader& r, std::vector<std::string>& out) {
  for (std::string w;;) {
    const std::string_view before = r.rest;
    if (!r.word(w)) return before.find_first_not_of(" \t") == std::string_view::npos;
    out.push_back(w);
  }
}

// Decides by the first word of the first line that is neither blank nor a comment, so comments may
// stand above "state". Text without such a line is not state text.
bool is_state_text(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    Line_reader r{line};
    std::string key;
    if (!r.word(key) || key.starts_with("#")) continue;
    return key == "state";
  }
  return false;
}

}  // namespace

// Named columns come first in the order given, and the others follow in the order they had.
// Columns A, B, C, D with the names C, A become C, A, B, D. Returns whether the order changed.
bool apply_column_order(Column_preset_definition& preset, const std::vector<std::string>& names) {
  // Works on a copy, since the preset's own order is needed for the comparison at the end and has
  // to stay when nothing moved.
  std::vector<Column_definition_record> rest = preset.columns;
  std::vector<Column_definition_record> ordered;
  ordered.reserve(rest.size());
  for (const std::string& name : names) {
    const auto it =
        std::find_if(rest.begin(), rest.end(), [&](const Column_definition_record& c) { return c.name == name; });
    // A name without a column is passed over: a saved order may name columns that the preset does
    // not have.
    if (it == rest.end()) continue;
    ordered.push_back(std::move(*it));
    // Each column can be taken once only, so a name given twice does not put the same column in
    // twice; the second one matches a further column of that name or nothing.
    rest.erase(it);
  }
  for (Column_definition_record& c : rest) ordered.push_back(std::move(c));
  bool moved = false;
  // Both lists hold the same number of columns, because the remainder was added above, so one
  // index serves for both. Comparison is by name and stops at the first difference.
  for (std::size_t i = 0; i < ordered.size() && !moved; ++i) moved = ordered[i].name != preset.columns[i].name;
  if (moved) preset.columns = std::move(ordered);
  return moved;
}

// Each name acts on the first column that bears it, and names without a column have no effect.
// Columns that are not named keep their visibility. The result tells whether some column really
// changed.
bool apply_column_visibility(Column_preset_definition& preset,
                             const std::vector<std::pair<std::string, bool>>& columns) {
  bool changed = false;
  for (const auto& [name, visible] : columns)
    for (Column_definition_record& c : preset.columns)
      if (c.name == name) {
        // Compared before the assignment below it; afterwards the two values would be equal and no
        // change would be seen.
        changed = changed || c.visible != visible;
        c.visible = visible;
        break;
      }
  return changed;
}

// Keeps one entry per name: a second width for a name replaces the first and keeps its place, and
// a new name goes to the end. read_width fills the component through this, so a name repeated on a
// line ends up with its last width.
void Column_width_component::set(const std::string& name, std::int32_t width) {
  for (auto& [n, w] : columns)
    if (n == name) {
      w = width;
      return;
    }
  columns.emplace_back(name, width);
}

// The same matching as in apply_column_visibility: the first column of each name, with unknown
// names ignored.
bool apply_column_widths(Column_preset_definition& preset,
                         const std::vector<std::pair<std::string, std::int32_t>>& columns) {
  bool changed = false;
  for (const auto& [name, width] : columns)
    for (Column_definition_record& c : preset.columns)
      if (c.name == name) {
        // The width is limited before the comparison, so a column of width 0 that is given -5
        // counts as unchanged.
        const std::int32_t w = std::max(width, 0);
        changed = changed || c.width != w;
        c.width = w;
        break;
      }
  return changed;
}

// Turns the two saved positions into the preset's fixed bands. With 10 columns, 2 and 8 fix
// columns 0 and 1 at the left and 8 and 9 at the right. The preset may have fewer columns than
// when the state was saved, so both are tested against the present count.
void apply_column_lock(Column_preset_definition& preset, std::int32_t first_scrolling, std::int32_t first_right_band) {
  const auto count = static_cast<std::int32_t>(preset.columns.size());
  preset.fixed_left = std::clamp(first_scrolling, 0, count);
  // Zero, a negative number or a position at or past the end means no right band, which is stored
  // as -1 for both ends. Zero counts as none because it would put every column into the band.
  if (first_right_band > 0 && first_right_band < count) {
    preset.right_margin_first = first_right_band;
    preset.right_margin_last = count - 1;
  } else {
    preset.right_margin_first = preset.right_margin_last = -1;
  }
}

namespace {

// A part of a preset saved under a name: its columns, settings or collection
// instructions, kept with the project's view state.
bool is_saved_preset_part(const Presentation_component& c) {
  // A saved part has a name and is not marked present, which is the form close_saved_block gives
  // it. Transient components are left out because they must not reach the stored text.
  if (c.is_present() || c.is_transient() || c.entry_name.empty()) return false;
  return c.kind == component_kind::columns_preset || c.kind == component_kind::general_settings ||
         c.kind == component_kind::auto_collector;
}

// The general settings in use: the current content's, else the stored
// content's present version; never one saved under a name.
const General_spreadsheet_presentation_settings* settings_in_use(const Presentation_header& header) {
  // The order of the two lists matters: settings being worked on hide the stored ones. The key is
  // not looked at, so the first present settings are taken.
  for (const auto* list : {&header.current(), &header.stored()})
    for (const auto& c : *list)
      if (c->kind == component_kind::general_settings && c->is_present())
        return dynamic_cast<const General_spreadsheet_presentation_settings*>(c.get());
  return nullptr;
}

}  // namespace

// Writes one group of lines after another, so the text does not depend on how components of
// different kinds are mixed in the stored list. A header without view state gives exactly
// "state\n", which write_state_item compares against. The first line is also what is_state_text
// looks for when the text is read again.
std::string write_presentation_state(const Presentation_header& header) {
  std::string out = "state\n";
  for (const auto& c : header.stored()) {
    const auto* toolbars = dynamic_cast<const Toolbars_preset*>(c.get());
    // Only the unnamed base version of a toolbar layout is written. parse_presentation puts it
    // back through store_preset_as_base with an empty name, so it returns as the same sort of
    // version.
    if (!toolbars || !(toolbars->flags & component_flags::base) || !toolbars->entry_name.empty()) continue;
    // The sizes are converted on a copy, so the text holds them at 96 dpi whatever the layout's
    // own dpi is, and the header's layout keeps its sizes.
    Toolbars_preset at_96(*toolbars);
    scale_toolbar_sizes(at_96.records, at_96.dpi, 96);
    out += write_toolbars_preset(at_96);
  }
  for (const auto& c : header.stored()) {
    const auto* lock = dynamic_cast<const Column_lock_component*>(c.get());
    if (!lock || !lock->is_present()) continue;
    out += "lock ";
    // Keys and names are written as quoted words because they may hold blanks or be empty; a bare
    // empty key would make the reader take the next word for it.
    out += quoted_state_word(lock->key);
    out += ' ' + std::to_string(lock->first_scrolling) + ' ' + std::to_string(lock->first_right_band) + '\n';
  }
  for (const auto& c : header.stored()) {
    const auto* order = dynamic_cast<const Column_order_component*>(c.get());
    if (!order || !order->is_present()) continue;
    out += "order ";
    out += quoted_state_word(order->key);
    // The names follow in column order, which is the order apply_column_order applies again. An
    // empty list is still written, as read_order accepts a key alone.
    for (const std::string& name : order->names) {
      out += ' ';
      out += quoted_state_word(name);
    }
    out += '\n';
  }
  for (const auto& c : header.stored()) {
    const auto* rows = dynamic_cast<const Grid_rows_attributes*>(c.get());
    if (!rows || !rows->is_present()) continue;
    // One line for each row, with the source key repeated; read_rowattr gathers lines of the same
    // key into one component again.
    for (const auto& [row, value] : rows->attributes) {
      out += "rowattr ";
      out += quoted_state_word(rows->key);
      out += ' ';
      out += quoted_state_word(row);
      out += ' ' + std::to_string(value) + '\n';
    }
  }
  for (const auto& c : header.stored()) {
    const auto* settings = dynamic_cast<const General_spreadsheet_presentation_settings*>(c.get());
    // Of the general settings only the root item is written here, under the settings' key.
    // Settings without one give no line.
    if (!settings || !settings->is_present() || !has_root_item(*settings)) continue;
    out += "root ";
    out += quoted_state_word(settings->key);
    out += ' ' + std::to_string(get_root_item_id(*settings)) + ' ' + std::to_string(get_root_item_type_id(*settings)) +
           '\n';
  }
  for (const auto& c : header.stored()) {
    const auto* shown = dynamic_cast<const Column_visibility_component*>(c.get());
    if (!shown || !shown->is_present()) continue;
    out += "visible ";
    out += quoted_state_word(shown->key);
    for (const auto& [name, visible] : shown->columns) {
      out += ' ';
      out += quoted_state_word(name);
      out += visible ? " 1" : " 0";
    }
    out += '\n';
  }
  for (const auto& c : header.stored()) {
    const auto* widths = dynamic_cast<const Column_width_component*>(c.get());
    // A component without widths is passed over, since read_width refuses a line that has a key
    // and no pairs; writing it would make the whole state text unreadable.
    if (!widths || !widths->is_present() || widths->columns.empty()) continue;
    out += "width ";
    out += quoted_state_word(widths->key);
    for (const auto& [name, width] : widths->columns) {
      out += ' ';
      out += quoted_state_word(name);
      out += ' ' + std::to_string(width);
    }
    out += '\n';
  }
  // The combo memory is the one value taken from the settings in use, the current content first,
  // rather than from the stored list alone. Zero stands for nothing remembered and gives no line.
  if (const auto* settings = settings_in_use(header); settings && settings->combo_column_memory != 0)
    out += "combo " + std::to_string(settings->combo_column_memory) + '\n';
  for (const auto& c : header.stored()) {
    const auto* path = dynamic_cast<const Tree_path_component*>(c.get());
    if (!path || !path->is_present()) continue;
    out += "path ";
    out += quoted_state_word(path->key);
    out += ' ';
    out += std::to_string(path->version);
    out += ' ';
    out += std::to_string(path->top_row);
    // The path entries run to the end of the line without a count, so a further field would have
    // to go before them.
    for (const std::string& e : path->path) {
      out += ' ';
      out += quoted_state_word(e);
    }
    out += '\n';
  }
  for (const auto& c : header.stored()) {
    // Parts saved under a name are written last, each as a block of full statements. The key and
    // the name stand on the opening line because the statements within do not carry them.
    if (!is_saved_preset_part(*c)) continue;
    out += "saved ";
    out += quoted_state_word(c->key);
    out += ' ';
    out += quoted_state_word(c->entry_name);
    out += c->flags & component_flags::base ? " base\n" : "\n";
    out += write_component_text(*c);
    out += "end\n";
  }
  return out;
}

namespace {

// The statements of a presentation's text, one handler each over what a
// parse gathers; each reads the rest of its line.
struct Presentation_parse {
  // All statements of a text add to these three, so a text describes at most one columns preset,
  // one settings and one set of collection instructions outside its saved blocks.
  Column_preset_definition columns;
  General_spreadsheet_presentation_settings settings;
  Auto_collector_instructions collector;
  // They tell a part that the text really names from one left at its defaults; only flagged parts
  // are put into the header. Statements such as group, sort or dates do not set has_collector, so
  // they take effect only together with a collect statement.
  bool has_columns = false, has_settings = false, has_collector = false;
  // View state can occur for several keys in one text, so these are lists and keep the order of
  // the lines.
  std::vector<Tree_path_component> paths;
  std::vector<Column_order_component> orders;
  std::vector<Column_lock_component> locks;
  std::vector<Grid_rows_attributes> row_attributes;
  std::vector<Column_visibility_component> visibilities;
  std::vector<Column_width_component> column_widths;
  // Settings objects that carry just a key and the two root item numbers. parse_presentation
  // merges one into the text's settings when the keys agree and otherwise puts it into the header
  // by itself.
  std::vector<General_spreadsheet_presentation_settings> root_items;
  Toolbars_preset toolbars;
  bool has_toolbars = false;
  // The caller's string. It must be set before a handler runs, because fail writes through it
  // without a test; a saved block's parse shares the one of the outer parse.
  std::string* error = nullptr;
  // The number of the line being read, counted from 1 over the whole text, for the messages.
  int number = 0;

  // Returns false so that a handler can end with `return fail(...)`. A failing handler may have
  // filled some fields already; this does no harm because parse_presentation stops there and drops
  // the gathered values.
  bool fail(const char* what) {
    *error = "line " + std::to_string(number) + ": " + what;
    return false;
  }

  bool read_toolbars(Line_reader& r, std::string_view) {
    // a layout stored before the format has no number here
    toolbars.format = 0;
    // The format number is optional: with nothing after the word the format stays 0, and
    // upgrade_toolbars_preset gets such a layout later. A number that is given must be the current
    // format. The test for more text runs on a copy, so the number is still there to be read.
    if (Line_reader ahead = r; !ahead.done() &&
                               (!r.number(toolbars.format) || toolbars.format != toolbars_format || !r.done()))
      return fail("toolbars: its format 1 or nothing after it");
    has_toolbars = true;
    return true;
  }
  bool read_toolbar(Line_reader& r, std::string_view) {
    Toolbar_record record;
    // A toolbar line adds to the layout that a toolbars line opened; without that line the records
    // would be gathered and then dropped, since only has_toolbars lets them into the header.
    if (!has_toolbars) return fail("toolbar: after toolbars");
    if (!read_toolbar_record(r.rest, record))
      return fail("toolbar: title, key, id, flags, 6 and 19 docking words, pages and their count");
    r.rest = {};
    toolbars.records.push_back(std::move(record));
    return true;
  }
  bool read_state(Line_reader& r, std::string_view) {
    if (!r.done()) return fail("state: nothing after it");
    return true;
  }
  bool read_path(Line_reader& r, std::string_view) {
    Tree_path_component path;
    // The key may be empty if it is quoted, and the version may be negative, but the top row may
    // not. The rest of the line is the path, which may have no entries.
    if (!r.word(path.key) || !r.number(path.version) || !r.number(path.top_row) || path.top_row < 0)
      return fail("path: key, version and top row");
    if (!read_words(r, path.path)) return fail("path: unterminated text");
    paths.push_back(std::move(path));
    return true;
  }
  bool read_root(Line_reader& r, std::string_view) {
    // The numbers are kept in an otherwise default settings object, so that the root item helpers
    // and the header can handle them like other settings.
    General_spreadsheet_presentation_settings ids;
    int id = 0, type_id = 0;
    if (!r.word(ids.key) || !r.number(id) || !r.number(type_id) || !r.done())
      return fail("root: settings key, root item id and root item type id");
    set_root_item_id(ids, id);
    set_root_item_type_id(ids, type_id);
    root_items.push_back(std::move(ids));
    return true;
  }
  bool read_rowattr(Line_reader& r, std::string_view) {
    std::string source, row;
    int value = 0;
    // The row key must not be empty and the value must not be negative, so the values that can be
    // read run from 0 to 2147483647. A larger number does not fit the int and fails the line.
    if (!r.word(source) || !r.word(row) || !r.number(value) || !r.done() || row.empty() || value < 0)
      return fail("rowattr: source key, row key and value");
    auto same = [&](const Grid_rows_attributes& a) { return a.key == source; };
    auto at = std::find_if(row_attributes.begin(), row_attributes.end(), same);
    if (at == row_attributes.end()) {
      row_attributes.emplace_back();
      row_attributes.back().key = source;
      // The iterator is taken again because adding an element may move the vector's contents.
      at = row_attributes.end() - 1;
    }
    // A second line for the same source and row replaces the earlier value.
    at->attributes[row] = static_cast<std::uint32_t>(value);
    return true;
  }
  bool read_order(Line_reader& r, std::string_view) {
    Column_order_component order;
    if (!r.word(order.key)) return fail("order: preset key and column names");
    // The key alone is a valid line: it gives an order without names, which changes nothing when
    // it is applied.
    if (!read_words(r, order.names)) return fail("order: unterminated text");
    orders.push_back(std::move(order));
    return true;
  }
  bool read_visible(Line_reader& r, std::string_view) {
    Column_visibility_component shown;
    if (!r.word(shown.key)) return fail("visible: preset key, column names and 1 or 0");
    std::vector<std::pair<std::string, int>> flags;
    // Read as plain numbers first and narrowed to a switch afterwards, so that a 2 is refused
    // instead of counting as true. For example, `visible "k" "Name" 1 "Code" 0` shows the first
    // column and hides the second.
    const Pairs_read read = read_named_numbers(r, flags);
    if (read == Pairs_read::unterminated) return fail("visible: unterminated text");
    for (const auto& [name, flag] : flags) {
      if (flag != 0 && flag != 1) return fail("visible: 1 or 0 after each column name");
      shown.columns.emplace_back(name, flag == 1);
    }
    if (read == Pairs_read::no_number) return fail("visible: 1 or 0 after each column name");
    visibilities.push_back(std::move(shown));
    return true;
  }
  bool read_width(Line_reader& r, std::string_view) {
    Column_width_component widths;
    std::vector<std::pair<std::string, int>> read;
    if (!r.word(widths.key)) return fail("width: preset key, column names and widths");
    const Pairs_read how = read_named_numbers(r, read);
    if (how == Pairs_read::unterminated) return fail("width: unterminated text");
    // Unlike visible, this statement needs at least one pair. The writer keeps to that by leaving
    // out components without widths.
    if (how == Pairs_read::no_number || read.empty()) return fail("width: preset key, column names and widths");
    for (const auto& [name, width] : read) {
      if (width < 0) return fail("width: a width of 0 or more after each column name");
      // Goes through set rather than adding to the list directly, which keeps the names unique.
      widths.set(name, width);
    }
    column_widths.push_back(std::move(widths));
    return true;
  }
  bool read_lock(Line_reader& r, std::string_view) {
    Column_lock_component lock;
    // -1 is allowed for the right column and means that there is no right band; apply_column_lock
    // treats it and 0 alike. Upper limits are not tested here because the number of columns is not
    // known until the lock is applied.
    if (!r.word(lock.key) || !r.number(lock.first_scrolling) || !r.number(lock.first_right_band) || !r.done() ||
        lock.first_scrolling < 0 || lock.first_right_band < -1)
      return fail("lock: preset key, first scrolling column and first right column");
    locks.push_back(std::move(lock));
    return true;
  }
  bool read_combo(Line_reader& r, std::string_view) {
    // the main column a combo's drop-down remembers: index + 1 (bits 28..31) and width
    std::string w;
    // Unsigned, because a column index of 7 or more sets bit 31 and would not fit an int. The
    // example 268435606 is 268435456 + 150: a 1 in the upper four bits, so column index 0, and a
    // width of 150 pixels.
    std::uint32_t memory = 0;
    if (!r.word(w) || !r.done()) return fail("combo: the remembered column word");
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), memory);
    if (ec != std::errc() || p != w.data() + w.size()) return fail("combo: the remembered column word");
    settings.combo_column_memory = memory;
    // Marks the settings as given even when the text holds no other setting, since a state text
    // has combo as its only settings statement and the memory would otherwise be dropped.
    has_settings = true;
    return true;
  }
  bool read_columns(Line_reader& r, std::string_view) {
    has_columns = true;
    return true;
  }
  // Opens a new column. The statements for a column act on the last one in the list, so their
  // place in the text decides which column they change.
  bool read_column(Line_reader& r, std::string_view) {
    std::string type, name;
    int width = 0;
    if (!r.word(type) || !r.word(name) || !r.number(width) || !r.done()) return fail("column: type, name and width");
    // The type may be a name or a number, so `column TEXT "Name" 3000` and `column 1 "Name" 3000`
    // make the same column.
    const int t = cell_type_from_name(type);
    if (t < 0) return fail("unknown cell type");
    Column_definition_record column;
    column.name = name;
    column.type = static_cast<Cell_type>(t);
    column.width = width;
    columns.columns.push_back(std::move(column));
    has_columns = true;
    return true;
  }
  bool read_celltype(Line_reader& r, std::string_view) {
    int set = 0;
    std::string type;
    if (columns.columns.empty() || !r.number(set) || set < 0 || !r.word(type) || !r.done())
      return fail("celltype: after a column, expression set and cell type");
    const int t = cell_type_from_name(type);
    if (t < 0) return fail("unknown cell type");
    // The set is the key, so a second line for the same set replaces its type. The type from the
    // column line stays beside it.
    columns.columns.back().set_cell_types[set] = static_cast<Cell_type>(t);
    columns.columns.back().flags |= column_flag_set_cell_types;
    return true;
  }
  bool read_set_cell_types(Line_reader& r, std::string_view) {
    // the flag alone: the column's sets may take types of their own, none has one yet
    if (columns.columns.empty() || !r.done()) return fail("set_cell_types: after a column, nothing after it");
    columns.columns.back().flags |= column_flag_set_cell_types;
    return true;
  }
  bool read_build_flags(Line_reader& r, std::string_view) {
    if (!r.word32(columns.build_flags) || !r.done()) return fail("build_flags: a word from 0 to 4294967295");
    has_columns = true;
    return true;
  }
  bool read_column_switch(Line_reader& r, std::string_view key) {
    if (columns.columns.empty() || !r.done()) return fail("a column switch: after a column, nothing after it");
    Column_definition_record& c = columns.columns.back();
    // The last branch stands for hide_on_summary without testing the word. That holds because the
    // statement table sends just these four words here; another switch needs a test of its own, or
    // it would turn on the wrong one.
    bool& on = key == "show_icon"       ? c.icon_shown
               : key == "group_name"    ? c.group_name_displayed
               : key == "suppress_zero" ? c.suppress_zero
                                        : c.hidden_on_summary;
    on = true;
    return true;
  }
  bool read_isearch(Line_reader& r, std::string_view) {
    // isearch WORD...: auto, default, fast_edit
    if (columns.columns.empty()) return fail("isearch: after a column");
    std::string word;
    std::uint8_t bits = 0;
    // The words may come in any order and are joined as bits. The line has to name at least one,
    // and its result replaces what an earlier isearch line gave the column.
    while (r.word(word)) {
      if (word == "auto")
        bits |= Column_definition_record::isearch_auto;
      else if (word == "default")
        bits |= Column_definition_record::isearch_default;
      else if (word == "fast_edit")
        bits |= Column_definition_record::isearch_fast_edit;
      else
        return fail("isearch: auto, default or fast_edit");
    }
    if (!bits || !r.done()) return fail("isearch: auto, default or fast_edit");
    columns.columns.back().isearch = bits;
    return true;
  }
  bool read_sets(Line_reader& r, std::string_view) {
    int n = 0;
    if (!r.number(n) || n < 1 || n > 255 || !r.done()) return fail("sets: a number of expression sets from 1 to 255");
    columns.level_count = n;
    has_columns = true;
    return true;
  }
  bool read_lock_resizing(Line_reader& r, std::string_view) {
    if (columns.columns.empty() || !r.done()) return fail("lock_resizing: after a column");
    columns.columns.back().resizing_locked = true;
    return true;
  }
  bool read_sorted(Line_reader& r, std::string_view) {
    std::string order;
    if (columns.columns.empty() || !r.word(order) || !r.done() || (order != "ascending" && order != "descending"))
      return fail("sorted: after a column, ascending or descending");
    std::uint32_t& flags = columns.columns.back().flags;
    // The old order bits are cleared first, so that a second sorted line replaces the first
    // instead of leaving both directions set.
    flags = (flags & ~column_flag::order_mask) | (order == "ascending" ? column_flag::ascending : column_flag::descending);
    return true;
  }
  bool read_hidden(Line_reader& r, std::string_view) {
    if (columns.columns.empty() || !r.done()) return fail("hidden: after a column");
    columns.columns.back().visible = false;
    return true;
  }
  bool read_role(Line_reader& r, std::string_view) {
    std::string role;
    if (columns.columns.empty() || !r.word(role) || !r.done())
      return fail("role: after a column, start, end or none");
    // -1 marks an unknown word, because 0 is taken by the valid role "none".
    const std::int32_t v = role == "start"  ? column_property::role_start
                           : role == "end"  ? column_property::role_end
                           : role == "none" ? column_property::role_none
                                            : -1;
    if (v < 0) return fail("role: start, end or none");
    // The role is kept as an ordinary column property, so `role end` and `prop 1 2` add the same
    // entry. Each line appends one; earlier entries are not looked for.
    columns.columns.back().properties.push_back({column_property::coordinate_role, v});
    return true;
  }
  bool read_prop(Line_reader& r, std::string_view) {
    int n = 0, v = 0;
    if (columns.columns.empty() || !r.number(n) || !r.number(v) || !r.done()) return fail("prop: number and value");
    columns.columns.back().properties.push_back({n, v});
    return true;
  }
  bool read_expr(Line_reader& r, std::string_view) {
    if (columns.columns.empty()) return fail("expr before any column");
    int a = 0, b = 0;
    std::string textv;
    // The first number is the level or the id, and only the next word settles which. `expr 1
    // "self.Name"` is stored under level -1 and id 1, `expr 2 1 "self.Name"` under level 2 and id
    // 1. Column_definition_record::get_expression_def looks the entries up by the same pair.
    if (!r.number(a)) return fail("expr: id");
    Line_reader save = r;
    if (r.number(b)) {  // "expr level id text"
      if (!r.word(textv) || !r.done()) return fail("expr: text");
      columns.columns.back().expressions[{a, b}] = textv;
    } else {
      // number has used up the word it could not read, so the reader goes back to just before it
      // and the word is read again as the expression's text.
      r = save;
      if (!r.word(textv) || !r.done()) return fail("expr: text");
      columns.columns.back().expressions[{-1, a}] = textv;
    }
    return true;
  }
  bool read_settings(Line_reader& r, std::string_view) {
    has_settings = true;
    return true;
  }
  bool read_setting(Line_reader& r, std::string_view) {
    int n = 0;
    std::string v;
    if (!r.number(n) || !r.word(v) || !r.done()) return fail("setting: number and text");
    // Stored as text under its number, with a later line for the same number replacing the earlier
    // one. get_expression_long turns the text into a number when it is asked for.
    settings.expressions[n] = v;
    has_settings = true;
    return true;
  }
  bool read_row_height(Line_reader& r, std::string_view) {
    if (!r.number(settings.custom_row_height) || settings.custom_row_height < 0) return fail("row_height");
    has_settings = true;
    return true;
  }
  // Shared by orientation and grid_lines; the key picks both the field and the message. The value
  // is read as an int so that a negative one can be refused before it goes into the unsigned
  // field.
  bool read_settings_number(Line_reader& r, std::string_view key) {
    int n = 0;
    if (!r.number(n) || n < 0 || !r.done()) return fail(key == "orientation" ? "orientation: degrees" : "grid_lines: a number");
    (key == "orientation" ? settings.orientation : settings.hide_grid_lines) = static_cast<std::uint32_t>(n);
    has_settings = true;
    return true;
  }
  bool read_style_flags(Line_reader& r, std::string_view) {
    if (!r.number_in(settings.style_flags, 0, 0xFFFF) || !r.done()) return fail("style_flags: a word from 0 to 65535");
    has_settings = true;
    return true;
  }
  bool read_style_group(Line_reader& r, std::string_view key) {
    // "style1|style2 <value> <second value> <third value>"
    using S = General_spreadsheet_presentation_settings;
    S& s = settings;
    // Both words use the same three fields of their own group, and whatever is not "style1" goes
    // to the second group. The limits of the two numbers are those of a signed 16-bit value.
    const bool first = key == "style1";
    if (!r.word32(first ? s.style1_value1 : s.style2_value1) ||
        !r.number_in(first ? s.style1_value2 : s.style2_value2, -32768, 32767) ||
        !r.number_in(first ? s.style1_value3 : s.style2_value3, -32768, 32767) || !r.done())
      return fail(first ? "style1: a word, then two numbers from -32768 to 32767"
                        : "style2: a word, then two numbers from -32768 to 32767");
    has_settings = true;
    return true;
  }
  bool read_style_further(Line_reader& r, std::string_view) {
    if (!r.word32(settings.style_further) || !r.done()) return fail("style_further: a word from 0 to 4294967295");
    has_settings = true;
    return true;
  }
  bool read_save_scroll(Line_reader& r, std::string_view) {
    settings.save_scroll_position = true;
    has_settings = true;
    return true;
  }
  bool read_option(Line_reader& r, std::string_view) {
    std::string name;
    if (!r.word(name) || !r.done()) return fail("option: name");
    // The name is turned into a pointer to the bool member it switches, so that one assignment
    // below serves every option. A new option needs one more line in this chain; an unknown name
    // falls through to null and is refused.
    bool General_spreadsheet_presentation_settings::*flag =
        name == "disable_f3"               ? &General_spreadsheet_presentation_settings::f3_disabled
        : name == "disable_delete"         ? &General_spreadsheet_presentation_settings::delete_disabled
        : name == "force_refresh"          ? &General_spreadsheet_presentation_settings::force_refresh
        : name == "disable_sorting"        ? &General_spreadsheet_presentation_settings::sorting_disabled
        : name == "disable_clipboard"      ? &General_spreadsheet_presentation_settings::copy_cut_paste_disabled
        : name == "callback_after_sort"    ? &General_spreadsheet_presentation_settings::callback_after_sort
        : name == "hide_header"            ? &General_spreadsheet_presentation_settings::header_hidden
        : name == "lock_context_menu"      ? &General_spreadsheet_presentation_settings::context_menu_locked
        : name == "bold_summary_lines"     ? &General_spreadsheet_presentation_settings::summary_lines_bold
        : name == "no_group_summary_tasks" ? &General_spreadsheet_presentation_settings::hide_group_summary_tasks
        : name == "hide_navigation_lines"  ? &General_spreadsheet_presentation_settings::hide_navigation_lines
        : name == "floating_right_margin"  ? &General_spreadsheet_presentation_settings::floating_right_margin
        : name == "exclusive_server"       ? &General_spreadsheet_presentation_settings::exclusive_server
        : name == "hide_empty_groups"      ? &General_spreadsheet_presentation_settings::hide_empty_group_entries
        : name == "no_not_editable_mark"   ? &General_spreadsheet_presentation_settings::draw_not_editable_mark_disabled
                                           : nullptr;
    if (!flag) return fail("option: unknown name");
    // An option can only be switched on. To leave it off, the text does not name it.
    settings.*flag = true;
    has_settings = true;
    return true;
  }
  bool read_margin(Line_reader& r, std::string_view) {
    std::string side;
    if (columns.columns.empty() || !r.word(side) || !r.done() || (side != "left" && side != "right"))
      return fail("margin: after a column, left or right");
    // Margins are kept as column positions, so this index is right only while columns are added at
    // the end, in the order of the text.
    const int at = static_cast<int>(columns.columns.size()) - 1;
    if (side == "left") {
      columns.columns.back().flags |= column_flag::left_margin;
      // The left margin is a count from the first column. When the first and the third column are
      // marked, the count becomes 3, and the second is fixed with them.
      columns.fixed_left = std::max(columns.fixed_left, at + 1);
    } else {
      columns.columns.back().flags |= column_flag::right_margin;
      // The first marked column opens the band and each later one extends it, so with the fifth
      // and the sixth marked the band is 4 to 5. A column between two marked ones falls within it.
      if (columns.right_margin_first < 0) columns.right_margin_first = at;
      columns.right_margin_last = at;
    }
    return true;
  }
  bool read_collect(Line_reader& r, std::string_view) {
    std::string type, coll;
    if (!r.word(type) || !r.word(coll) || !r.done()) return fail("collect: row type and collection");
    collector.definition.row_type = type;
    // "-" stands for no collection, meaning the instances of the row type. The component's key is
    // made from both words after the whole text has been read.
    collector.source_collection = coll == "-" ? std::string() : coll;
    has_collector = true;
    return true;
  }
  bool read_subcollection(Line_reader& r, std::string_view) {
    // what the first level is: "grouped <kind>", "plain <kind>" or "typed <type> [<kind>]"
    std::string form;
    Subcollection_info& info = collector.definition.subcollection;
    // Reset first, so that a second subcollection line replaces the first and leaves none of its
    // type name or flags behind.
    info = Subcollection_info{};
    int kind = 0, second = 0;
    if (!r.word(form)) return fail("subcollection: grouped, plain or typed");
    if (form == "typed") {
      if (!r.word(info.type_name) || info.type_name.empty()) return fail("subcollection: typed and a type name");
      info.flags = Subcollection_info::typed;
      // For a typed collection the kind is optional, so a copy is asked whether something follows.
      // `typed ActivityShape` leaves the kind at 0, while `typed ActivityShape 3 1` gives the kind
      // 3 and the second byte 1.
      Line_reader rest = r;
      if (!rest.done() && !r.number(kind)) return fail("subcollection: a kind from 0 to 255");
    } else if (form == "grouped" || form == "plain") {
      if (!r.number(kind)) return fail("subcollection: a kind from 0 to 255");
      info.flags = form == "grouped" ? Subcollection_info::grouped : 0;
    } else {
      return fail("subcollection: grouped, plain or typed");
    }
    // One range test for all three forms; it also makes the narrowing to a byte further down
    // lossless.
    if (kind < 0 || kind > 255) return fail("subcollection: a kind from 0 to 255");
    // then the byte of the sub-items, 0 when absent
    Line_reader rest = r;
    if (!rest.done() && (!r.number(second) || second < 0 || second > 255 || !r.done()))
      return fail("subcollection: a kind, then a second byte, from 0 to 255");
    info.kind = static_cast<std::uint8_t>(kind);
    info.second = static_cast<std::uint8_t>(second);
    collector.definition.has_subcollection = true;
    return true;
  }
  bool read_group(Line_reader& r, std::string_view) {
    std::string e, word, carried;
    if (!r.word(e)) return fail("group: expression");
    // After the expression comes either nothing or the word "item" with a second expression that
    // is not empty. An empty `carried` can therefore stand for "no item given" below.
    if (r.word(word) && (word != "item" || !r.word(carried) || carried.empty() || !r.done()))
      return fail("group: expression, then item and an expression");
    auto& definition = collector.definition;
    definition.group_by.push_back(e);
    if (!carried.empty()) {
      // The items are matched to the groups by position, so the list is filled up to the present
      // number of groups. A group "A" without an item, followed by a group "B" with the item "X",
      // gives the items "" and "X". Groups after the last one with an item add nothing, so the
      // list may be shorter than group_by.
      definition.group_items.resize(definition.group_by.size());
      definition.group_items.back() = carried;
    }
    return true;
  }
  // Serves sum, count, min and max, and needs an expression word for each of them, count included.
  // The final branch takes whatever is not one of the first three as the maximum.
  bool read_accumulator(Line_reader& r, std::string_view key) {
    std::string e;
    if (!r.word(e) || !r.done()) return fail("accumulator: expression");
    const Accumulation k = key == "sum"     ? Accumulation::sum
                           : key == "count" ? Accumulation::count
                           : key == "min"   ? Accumulation::minimum
                                            : Accumulation::maximum;
    // Appended in the order of the text; the same kind may occur more than once with different
    // expressions.
    collector.definition.accumulators.push_back({k, e});
    return true;
  }
  bool read_rowstyle(Line_reader& r, std::string_view) {
    Row_style_definition style;
    int level = 0, set = 0;
    if (!r.number(level) || !r.number(set) || level < 0 || level > 255 || set < 0 || set > 255)
      return fail("rowstyle: level and expression set, 0 to 255");
    style.level = level;
    style.expression_set = set;
    // Reads a colour as a decimal number from 0 to 16777215, which is 0xFFFFFF, for the back, pen
    // and font parts alike. The target is written only when the number is in range.
    auto colour = [&](std::uint32_t& out) {
      int v = 0;
      if (!r.number(v) || v < 0 || v > 0xFFFFFF) return false;
      out = static_cast<std::uint32_t>(v);
      return true;
    };
    // The parts may come in any order and each may be missing, with the has_ switches recording
    // which were given. A part that appears twice on the line takes its later values.
    for (std::string part; r.word(part);) {
      if (part == "back") {
        if (!colour(style.background)) return fail("rowstyle: back and a colour");
        style.has_background = true;
      } else if (part == "pen") {
        int width = 0, pen = 0;
        if (!colour(style.pen_color) || !r.number(width) || !r.number(pen) || width < 0 || width > 100 || pen < 0 ||
            pen > 6)
          return fail("rowstyle: pen colour, width and style");
        style.has_pen = true;
        style.pen_width = static_cast<std::int16_t>(width);
        style.pen_style = static_cast<std::int16_t>(pen);
      } else if (part == "font") {
        int points = 0, bits = 0;
        // The three style bits add up to at most 7, so 3 means bold and italic. The limit on the
        // points also keeps the value within the 16-bit field.
        if (!r.word(style.face) || !r.number(points) || !r.number(bits) || !colour(style.text_color) || points <= 0 ||
            points > 1000 || bits < 0 || bits > 7)
          return fail("rowstyle: font face, points, style bits and colour");
        style.has_font = true;
        style.points = static_cast<std::int16_t>(points);
        style.style = static_cast<std::uint8_t>(bits);
      } else {
        return fail("rowstyle: back, pen or font");
      }
    }
    collector.definition.row_styles.push_back(std::move(style));
    return true;
  }
  bool read_sort(Line_reader& r, std::string_view) {
    int level = 0;
    std::string e, direction;
    // `direction` stays empty when the line ends after the expression, and that means ascending.
    // Anything other than "descending", or a word after it, fails the line.
    if (!r.number(level) || level < 0 || level > 255 || !r.word(e) ||
        (r.word(direction) && (direction != "descending" || !r.done())))
      return fail("sort: a level from 0 to 255, an expression, then descending or nothing");
    auto& order = collector.definition.order_by;
    // The list is indexed by level and grows only as far as needed. `sort 2 ...` as the first line
    // makes three entries, and levels 0 and 1 stay at their default, without an order of their
    // own.
    if (order.size() <= static_cast<std::size_t>(level)) order.resize(static_cast<std::size_t>(level) + 1);
    order[static_cast<std::size_t>(level)] = {e, direction == "descending"};
    return true;
  }
  bool read_expand(Line_reader& r, std::string_view) {
    if (!r.number(collector.definition.auto_expand_level)) return fail("expand: level");
    return true;
  }
  bool read_default_expand(Line_reader& r, std::string_view) {
    if (!r.number_in(collector.default_expand_level, 0, 255) || !r.done())
      return fail("default_expand: a level from 0 to 255");
    return true;
  }
  bool read_collect_flags(Line_reader& r, std::string_view) {
    if (!r.word32(collector.flag_word) || !r.done()) return fail("flags: a word from 0 to 4294967295");
    return true;
  }
  bool read_options_source(Line_reader& r, std::string_view) {
    if (!r.word(collector.options_source) || !r.done()) return fail("options_source: a text");
    return true;
  }
  bool read_format(Line_reader& r, std::string_view) {
    int f = 0, n = 0;
    // The format must fit 16 bits, since it is narrowed below.
    if (!r.number(f) || !r.number(n) || f < 0 || f > 0xffff || !r.done()) return fail("format: format and number");
    collector.format = static_cast<std::uint16_t>(f);
    collector.number = static_cast<std::uint32_t>(n);
    return true;
  }
  bool read_none(Line_reader& r, std::string_view) {
    if (!r.word(collector.definition.none_group)) return fail("none: name");
    return true;
  }
  // One line feeds two users: the bars of a Gantt column and the time span of the periods. A
  // change to one of them has to keep the other in mind.
  bool read_dates(Line_reader& r, std::string_view) {
    Gantt_rows_definition& g = collector.gantt_rows;
    if (!r.word(g.start) || !r.word(g.finish) || !r.done()) return fail("dates: start and finish properties");
    collector.definition.periods.time_from = g.start;  // the span a histogram's item covers
    collector.definition.periods.time_to = g.finish;
    return true;
  }
  bool read_links(Line_reader& r, std::string_view) {
    Gantt_rows_definition& g = collector.gantt_rows;
    if (!r.word(g.link_type) || !r.word(g.predecessor) || !r.word(g.successor) || !r.word(g.link_kind) || !r.done())
      return fail("links: link type, predecessor, successor and kind properties");
    return true;
  }
  // The first three words are required; a fourth and a fifth may follow. word leaves its target
  // alone at the end of a line, so the two optional names are emptied first, or those of an
  // earlier descriptions line would remain.
  bool read_descriptions(Line_reader& r, std::string_view) {
    Gantt_rows_definition& g = collector.gantt_rows;
    if (!r.word(g.description_type) || !r.word(g.description_owner) || !r.word(g.description_date))
      return fail("descriptions: description type, owner and date properties");
    // the pin and end properties are optional: without a pin every
    // description hangs on its row, without an end each has the standard length
    g.description_pin.clear();
    g.description_end.clear();
    if (r.word(g.description_pin) && r.word(g.description_end) && !r.done())
      return fail("descriptions: description type, owner, date, pin and end properties");
    return true;
  }
  bool read_periods(Line_reader& r, std::string_view) {
    // "periods time <days> [<start date> <count>]", "periods location <step> [<start> <count>]"
    Time_loc_period_lines& p = collector.definition.periods;
    std::string axis, step_text, start_text;
    if (!r.word(axis) || (axis != "time" && axis != "location")) return fail("periods: time or location");
    const bool time = axis == "time";
    double step = 0, start = 0;
    int count = 0;
    if (!r.word(step_text) || !parse_period_number(step_text, step) || step <= 0)
      return fail(time ? "periods time: a number of days above 0" : "periods location: a step above 0");
    // A start makes the periods fixed, and then a count has to follow. Without one, start and
    // count stay 0, and the fixed switch tells the reader of the definition not to use them.
    const bool fixed = r.word(start_text);
    // The same position holds a date on the time axis and a plain number on the location axis,
    // hence the two parsers. The count is limited by max_periods, which bounds how many periods a
    // text can ask for.
    if (fixed && (!(time ? parse_period_date(start_text, start) : parse_period_number(start_text, start)) ||
                  !r.number(count) || count < 1 || count > Time_loc_period_lines::max_periods || !r.done()))
      return fail(time ? "periods time: days, then a start date and a count from 1 to 100000"
                       : "periods location: a step, then a start and a count from 1 to 100000");
    // Each axis has its own fields, so a text may hold one line for time and one for location. A
    // second line for the same axis replaces all the values of the first.
    if (time) {
      p.has_time = true;
      p.time_interval = step;
      p.time_fixed = fixed;
      p.time_start = start;
      p.time_count = count;
    } else {
      p.has_location = true;
      p.location_step = step;
      p.location_fixed = fixed;
      p.location_start = start;
      p.location_count = count;
    }
    return true;
  }
  bool read_report_date(Line_reader& r, std::string_view) {
    std::string text;
    double date = 0;
    if (!r.word(text) || !parse_period_date(text, date) || !r.done()) return fail("report_date: a date");
    // A separate switch, so that a date whose number is 0 is still told from no date at all.
    collector.definition.periods.has_report_date = true;
    collector.definition.periods.report_date = date;
    return true;
  }
  bool read_locations(Line_reader& r, std::string_view) {
    Time_loc_period_lines& p = collector.definition.periods;
    if (!r.word(p.location_from) || !r.word(p.location_to) || !r.done())
      return fail("locations: from and to properties");
    return true;
  }
  bool read_baseline(Line_reader& r, std::string_view) {
    Gantt_rows_definition& g = collector.gantt_rows;
    if (!r.word(g.baseline_start) || !r.word(g.baseline_finish) || !r.done())
      return fail("baseline: start and finish properties");
    return true;
  }
};

// What a statement belongs to: view state, or the part of a presentation a
// saved preset's block holds.
enum Statement_part { view_state = 0, columns_part = 1, settings_part = 2, collection_part = 3 };

struct Presentation_statement {
  // The first word of a line, matched as a whole through the Sorted_name_table in
  // parse_presentation.
  std::string_view name;
  // Governs the lines outside saved blocks only: in a state text, a statement with false here ends
  // the parse with an error.
  bool in_state;  // also in a saved view state's text
  // A saved block accepts statements of a single part and none with view_state. combo is the one
  // entry that counts as view state and still has a part, so it may stand in a state text and
  // within a settings block.
  int part;       // what a saved block of it holds (view_state: none)
  // The handler gets the reader placed behind the first word, and that word as `key`, so that one
  // handler can serve several statements.
  bool (Presentation_parse::*read)(Line_reader& r, std::string_view key);
};

// To add a statement, write its handler and give it a row here. "saved" and "end" have no row
// because parse_presentation deals with them itself; outside a block, "end" is thus refused like
// an unknown word.
constexpr Presentation_statement presentation_statements[] = {
    {"state", true, view_state, &Presentation_parse::read_state},
    {"toolbars", true, view_state, &Presentation_parse::read_toolbars},
    {"toolbar", true, view_state, &Presentation_parse::read_toolbar},
    {"path", true, view_state, &Presentation_parse::read_path},
    {"root", true, view_state, &Presentation_parse::read_root},
    {"rowattr", true, view_state, &Presentation_parse::read_rowattr},
    {"order", true, view_state, &Presentation_parse::read_order},
    {"visible", true, view_state, &Presentation_parse::read_visible},
    {"width", true, view_state, &Presentation_parse::read_width},
    {"lock", true, view_state, &Presentation_parse::read_lock},
    {"combo", true, settings_part, &Presentation_parse::read_combo},
    {"columns", false, columns_part, &Presentation_parse::read_columns},
    {"sets", false, columns_part, &Presentation_parse::read_sets},
    {"column", false, columns_part, &Presentation_parse::read_column},
    {"celltype", false, columns_part, &Presentation_parse::read_celltype},
    {"set_cell_types", false, columns_part, &Presentation_parse::read_set_cell_types},
    {"build_flags", false, columns_part, &Presentation_parse::read_build_flags},
    {"show_icon", false, columns_part, &Presentation_parse::read_column_switch},
    {"group_name", false, columns_part, &Presentation_parse::read_column_switch},
    {"suppress_zero", false, columns_part, &Presentation_parse::read_column_switch},
    {"hide_on_summary", false, columns_part, &Presentation_parse::read_column_switch},
    {"isearch", false, columns_part, &Presentation_parse::read_isearch},
    {"lock_resizing", false, columns_part, &Presentation_parse::read_lock_resizing},
    {"sorted", false, columns_part, &Presentation_parse::read_sorted},
    {"hidden", false, columns_part, &Presentation_parse::read_hidden},
    {"role", false, columns_part, &Presentation_parse::read_role},
    {"prop", false, columns_part, &Presentation_parse::read_prop},
    {"expr", false, columns_part, &Presentation_parse::read_expr},
    {"settings", false, settings_part, &Presentation_parse::read_settings},
    {"setting", false, settings_part, &Presentation_parse::read_setting},
    {"row_height", false, settings_part, &Presentation_parse::read_row_height},
    {"orientation", false, settings_part, &Presentation_parse::read_settings_number},
    {"grid_lines", false, settings_part, &Presentation_parse::read_settings_number},
    {"save_scroll", false, settings_part, &Presentation_parse::read_save_scroll},
    {"option", false, settings_part, &Presentation_parse::read_option},
    {"style_flags", false, settings_part, &Presentation_parse::read_style_flags},
    {"style1", false, settings_part, &Presentation_parse::read_style_group},
    {"style2", false, settings_part, &Presentation_parse::read_style_group},
    {"style_further", false, settings_part, &Presentation_parse::read_style_further},
    {"margin", false, columns_part, &Presentation_parse::read_margin},
    {"collect", false, collection_part, &Presentation_parse::read_collect},
    {"subcollection", false, collection_part, &Presentation_parse::read_subcollection},
    {"group", false, collection_part, &Presentation_parse::read_group},
    {"sum", false, collection_part, &Presentation_parse::read_accumulator},
    {"count", false, collection_part, &Presentation_parse::read_accumulator},
    {"min", false, collection_part, &Presentation_parse::read_accumulator},
    {"max", false, collection_part, &Presentation_parse::read_accumulator},
    {"rowstyle", false, collection_part, &Presentation_parse::read_rowstyle},
    {"expand", false, collection_part, &Presentation_parse::read_expand},
    {"sort", false, collection_part, &Presentation_parse::read_sort},
    {"format", false, collection_part, &Presentation_parse::read_format},
    {"default_expand", false, collection_part, &Presentation_parse::read_default_expand},
    {"flags", false, collection_part, &Presentation_parse::read_collect_flags},
    {"options_source", false, collection_part, &Presentation_parse::read_options_source},
    {"none", false, collection_part, &Presentation_parse::read_none},
    {"dates", false, collection_part, &Presentation_parse::read_dates},
    {"links", false, collection_part, &Presentation_parse::read_links},
    {"descriptions", false, collection_part, &Presentation_parse::read_descriptions},
    {"periods", false, collection_part, &Presentation_parse::read_periods},
    {"report_date", false, collection_part, &Presentation_parse::read_report_date},
    {"locations", false, collection_part, &Presentation_parse::read_locations},
    {"baseline", false, collection_part, &Presentation_parse::read_baseline},
};

// A preset saved under a name: the block of its statements, read by a parse
// of its own, until "end".
struct Saved_block {
  // A parse of its own keeps the block's columns or settings apart from those of the surrounding
  // text, while the same handlers serve both.
  Presentation_parse parse;
  std::string key, name;
  bool base = false;
  // view_state here means that no statement has been read yet. The first one sets the part, and
  // the following ones must belong to it.
  int part = view_state;  // the part its first statement named
  // Where the block was opened, for errors that are noticed only at its end or at the end of the
  // text.
  int first_line = 0;
};

// `block` is set only when the whole line is right, so parse_presentation can take a non-null
// block as "inside a block".
bool open_saved_block(Presentation_parse& p, Line_reader& r, std::unique_ptr<Saved_block>& block) {
  auto made = std::make_unique<Saved_block>();
  std::string word;
  // The key may be empty, but the name may not be empty or blank: an unnamed component would not
  // be recognised as a saved part by is_saved_preset_part and would be lost at the next save.
  if (!r.word(made->key) || !r.word(made->name) || made->name.find_first_not_of(" \t") == std::string::npos)
    return p.fail("saved: a key and a name that is not blank, then base or nothing");
  if (r.word(word) && (word != "base" || !r.done()))
    return p.fail("saved: a key and a name that is not blank, then base or nothing");
  made->base = word == "base";
  // Shares the caller's string, so that a message from a handler within the block comes out like
  // any other.
  made->parse.error = p.error;
  made->first_line = p.number;
  block = std::move(made);
  return true;
}

// The saved version the block's statements made, keyed and named as the block says.
std::unique_ptr<Presentation_component> close_saved_block(Presentation_parse& p, Saved_block& block) {
  // Copies out the one part that the block holds. The part alone is not enough: its has_ switch
  // must be set too, so a collection block that has a group line but no collect line gives
  // nothing.
  std::unique_ptr<Presentation_component> made;
  if (block.part == columns_part && block.parse.has_columns)
    made = std::make_unique<Column_preset_definition>(block.parse.columns);
  else if (block.part == settings_part && block.parse.has_settings)
    made = std::make_unique<General_spreadsheet_presentation_settings>(block.parse.settings);
  else if (block.part == collection_part && block.parse.has_collector)
    made = std::make_unique<Auto_collector_instructions>(block.parse.collector);
  if (!made) {
    // The message should name the line that opened the block, not the "end" line at which the lack
    // is noticed.
    p.number = block.first_line;
    p.fail("saved: the columns, settings or collect statement its block starts with");
    return nullptr;
  }
  // For collection instructions too, the key comes from the saved line and is not built from the
  // row type and collection as for those outside a block.
  made->key = block.key;
  made->entry_name = block.name;
  // The present bit is left out on purpose of the format: a component with a name, held and not
  // present, is what is_saved_preset_part accepts, so the version is written out again at the next
  // save.
  made->flags = static_cast<std::uint16_t>(component_flags::held | (block.base ? component_flags::base : 0));
  return made;
}

}  // namespace

// Reads the whole text before it touches `out`, so a failure at any line leaves the header as it
// was and fills only `error`. `state`, when given, is set before the lines are read and tells
// whether the text is saved view state rather than a presentation.
bool parse_presentation(const std::string& text, Presentation_header& out, std::string& error, bool* state) {
  // Built at the first call and shared by later ones, since the table it is made from is constant.
  static const Sorted_name_table<Presentation_statement> statements{std::span(presentation_statements)};
  Presentation_parse p;
  p.error = &error;
  std::istringstream in(text);
  std::string line;
  const bool state_text = is_state_text(text);
  if (state) *state = state_text;
  std::unique_ptr<Saved_block> block;
  std::vector<std::unique_ptr<Presentation_component>> saved;
  while (std::getline(in, line)) {
    // Blank lines and comments are counted too, so that messages give the line number an editor
    // shows.
    ++p.number;
    // getline cuts at the line feed only, so the carriage return of Windows line ends has to go,
    // or it would become part of the last word on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Line_reader r{line};
    std::string key;
    if (!r.word(key) || key.starts_with("#")) continue;
    // Handled before the table lookup and the state test, so blocks are allowed in both kinds of
    // text. Blocks do not nest.
    if (key == "saved") {
      if (block) return p.fail("saved: the block before it has no end");
      if (!open_saved_block(p, r, block)) return false;
      continue;
    }
    const Presentation_statement* statement = statements.find(key);
    if (block) {
      // "end" closes the block and is tested before `statement`, which is null for it.
      if (key == "end") {
        if (!r.done()) return p.fail("end: nothing after it");
        auto made = close_saved_block(p, *block);
        if (!made) return false;
        saved.push_back(std::move(made));
        block.reset();
        continue;
      }
      // one part of a presentation per block: columns, settings or collection
      if (!statement || statement->part == view_state || (block->part != view_state && statement->part != block->part))
        return p.fail("saved: the statements of one columns preset, settings or collection instructions");
      // Set again with each statement, though it changes only with the first: the test above lets
      // through nothing but the same part afterwards.
      block->part = statement->part;
      // The block's parse does not count lines, so it is given the outer number before each
      // handler, which keeps its messages right.
      block->parse.number = p.number;
      if (!(block->parse.*statement->read)(r, key)) return false;
      continue;
    }
    // Only lines outside blocks get here. In a state text a columns or collect statement is
    // therefore an error, while the same statement within a saved block is not.
    if (state_text && (!statement || !statement->in_state)) return p.fail("only saved view state follows state");
    if (!statement) return p.fail("unknown statement");
    if (!(p.*statement->read)(r, key)) return false;
  }
  // A block still open at the end of the text fails the whole parse; otherwise the lines swallowed
  // by it would vanish without notice.
  if (block) {
    p.number = block->first_line;
    return p.fail("saved: its block has no end");
  }
  if (p.has_columns) out.put(p.columns);
  // Root items with the key of the text's own settings go into those before they are put into the
  // header. The others are put separately further down, with the opposite condition, so each one
  // is used in exactly one of the two places.
  for (const General_spreadsheet_presentation_settings& ids : p.root_items)
    if (p.has_settings && ids.key == p.settings.key) merge_root_item(p.settings, ids);
  if (p.has_settings) out.put(p.settings);
  // The key has to wait until here, since the collect line may come anywhere in the text. `collect
  // Activity Activities` gives "Activity/Activities", and with "-" as the collection it is
  // "Activity/".
  if (p.has_collector) {
    // the text names its source: row type and collection
    p.collector.key = p.collector.definition.row_type + "/" + p.collector.source_collection;
    out.put(p.collector);
  }
  for (const Tree_path_component& path : p.paths) out.put(path);
  // a stored toolbar layout is a base version: what loading the layout starts from
  if (p.has_toolbars) {
    // Brought up to the current format before it is stored, so that a layout read without a format
    // number is not kept in its old form.
    upgrade_toolbars_preset(p.toolbars);
    store_preset_as_base(out, p.toolbars, {});
  }
  for (const Grid_rows_attributes& rows : p.row_attributes) out.put(rows);
  for (const Column_order_component& order : p.orders) out.put(order);
  for (const Column_lock_component& lock : p.locks) out.put(lock);
  for (const Column_visibility_component& shown : p.visibilities) out.put(shown);
  for (const Column_width_component& widths : p.column_widths) out.put(widths);
  // a saved root item goes onto the settings of its key when the state is applied
  for (const General_spreadsheet_presentation_settings& ids : p.root_items)
    if (!p.has_settings || ids.key != p.settings.key) out.put(ids);
  // presets saved under a name, in the order they were saved
  for (const auto& c : saved) store_named_copy(out, *c, c->entry_name, (c->flags & component_flags::base) != 0);
  return true;
}

// Looks among the headers in use only; base versions and waiting states are not found here. Null
// tells add_stored that the name is still free.
Presentation_header* Presentation_library::get_presentation(const Presentation_signature& signature) const {
  for (const auto& h : m_headers)
    if (h->signature() == signature) return h.get();
  return nullptr;
}

// Gives the existing header when there is one, so it may be called again for the same signature.
// Only a newly made header looks for waiting state.
Presentation_header* Presentation_library::create_presentation(const Presentation_signature& signature) {
  if (Presentation_header* h = get_presentation(signature)) return h;
  // The headers are held by pointer, so this reference and the returned address stay valid when
  // the list grows.
  Presentation_header& made = *m_headers.emplace_back(std::make_unique<Presentation_header>(signature));
  // a presentation the program makes (a combo's list) takes the state the project saved for it
  for (auto it = m_pending_state.begin(); it != m_pending_state.end();) {
    if ((*it)->signature() == made.signature()) {
      // Applied before the erase, which destroys the waiting header that the state is read from.
      // The loop goes on after a match, so several waiting states of one signature are applied in
      // the order they were loaded.
      apply_saved_state(made, **it);
      it = m_pending_state.erase(it);
    } else {
      ++it;
    }
  }
  return &made;
}

// Brings saved view state into a header, with a different rule for each sort of component: toolbar
// layouts and named parts become versions beside the present ones, most other components are put
// in as they are, and general settings are merged. `state` itself is only read.
void Presentation_library::apply_saved_state(Presentation_header& target, const Presentation_header& state) const {
  for (const auto& c : state.stored()) {
    if (c->kind == component_kind::toolbars_preset) {
      store_preset_as_base(target, *c, c->entry_name);
      continue;
    }
    // Tested before the settings are looked at, because a named version of the general settings
    // must be stored whole and not merged into the settings in use.
    if (is_saved_preset_part(*c)) {
      store_named_copy(target, *c, c->entry_name, (c->flags & component_flags::base) != 0);
      continue;
    }
    const auto* saved = dynamic_cast<const General_spreadsheet_presentation_settings*>(c.get());
    if (!saved) {
      // Anything else, such as column orders, widths or tree paths, holds nothing but view state,
      // so the whole component can be put in.
      header_put(target, *c);
      continue;
    }
    // of the general settings the state keeps only the combo's memory and the root item
    const auto take_saved = [saved](General_spreadsheet_presentation_settings& into) {
      into.combo_column_memory = saved->combo_column_memory;
      if (has_root_item(*saved)) merge_root_item(into, *saved);
    };
    bool kept = false;
    // Both lists are visited, so that a current copy made earlier and the stored settings behind
    // it receive the same values.
    for (Component_array* array : {&target.current_content(), &target.stored_content()})
      for (const auto& own : *array)
        if (auto* s = dynamic_cast<General_spreadsheet_presentation_settings*>(own.get()); s && s->is_present()) {
          take_saved(*s);
          kept = true;
        }
    if (kept) continue;
    // none of its own: a base version's settings with the saved parts
    General_spreadsheet_presentation_settings merged(*saved);
    // Base versions come in the order they were loaded, and the first that has present settings of
    // this kind and key is used; later ones are not looked at.
    for (Presentation_header* base : init_iterator_for_base_repositories_iteration(target.signature()))
      if (const int i = find_present_index(base->stored_content(), saved->kind, saved->key); i >= 0) {
        if (const auto* found = dynamic_cast<const General_spreadsheet_presentation_settings*>(
                base->stored_content()[static_cast<std::size_t>(i)].get())) {
          // The base version's settings are copied first and the saved values laid over them. The
          // other way round, the copy would wipe out the saved values.
          merged = *found;
          take_saved(merged);
        }
        break;
      }
    header_put(target, merged);
  }
}

// A text can end up in three places: saved view state goes onto its presentation or waits for it,
// the first presentation of a name is the one in use, and a further one of that name becomes a
// base version. A text that cannot be parsed changes nothing in the library.
bool Presentation_library::add_stored(const std::string& name, const std::string& text, std::string& error) {
  auto header = std::make_unique<Presentation_header>(Presentation_signature_string(name));
  bool state = false;
  if (!parse_presentation(text, *header, error, &state)) return false;
  // Tested before the name is looked up as a presentation; state text would otherwise become a
  // base version of the presentation it belongs to.
  if (state) {
    // the project's saved state of a presentation: onto it, or kept until it comes
    if (Presentation_header* target = get_presentation(header->signature()))
      apply_saved_state(*target, *header);
    else
      m_pending_state.push_back(std::move(header));
    return true;
  }
  // the first of a name is the one in use; later ones are its base versions
  if (get_presentation(header->signature())) {
    add_base(std::move(header));
    return true;
  }
  // State may have been loaded before its presentation, so a new header collects what is waiting
  // for it, in the same way as in create_presentation.
  Presentation_header& added = *m_headers.emplace_back(std::move(header));
  for (auto it = m_pending_state.begin(); it != m_pending_state.end();) {
    if ((*it)->signature() == added.signature()) {
      apply_saved_state(added, **it);
      it = m_pending_state.erase(it);
    } else {
      ++it;
    }
  }
  return true;
}

// Numbers are compared by value and names by string_collate_fun, with equal lengths required
// first. Signatures of different kinds do not match, so a presentation known by number is not
// found by a name.
bool signature_value_matches(const Presentation_signature& a, const Presentation_signature& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == Presentation_signature::by_id) return a.id == b.id;
  return a.name.size() == b.name.size() && string_collate_fun(a.name.c_str(), b.name.c_str()) == 0;
}

// m_base owns the header, and the two lists by number and by name only point to it. An entry
// therefore has to leave its list before its header leaves m_base.
void Presentation_library::add_base(std::unique_ptr<Presentation_header> header) {
  // The plain pointer is taken before the move, after which `header` is empty.
  Presentation_header* added = header.get();
  m_base.push_back(std::move(header));
  // before the others of its signature, so that it is met after them
  std::vector<Presentation_header*>& collection =
      added->signature().kind == Presentation_signature::by_id ? m_base_by_id : m_base_by_name;
  // Inserting at the front of its run keeps equal signatures side by side, which the iterator's
  // step relies on. If X1 is loaded and then X2, the list holds X2, X1, and the walk from the end
  // of the run meets X1 first. Without a match the new entry goes to the end of the list.
  const auto first = std::find_if(collection.begin(), collection.end(), [added](const Presentation_header* h) {
    return signature_value_matches(h->signature(), added->signature());
  });
  collection.insert(first, added);
}

// Sets the iterator up on one of the two lists and places it at the first loaded version of the
// signature. Mode 1 is the list by number and mode 2 the list by name; a null signature picks the
// list by name and looks for no run.
void Presentation_library::init_iterator_for_base_repositories_iteration(Repository_presentations_iterator& iterator,
                                                                         const Presentation_signature* signature) const {
  // Cleared first, so that no position or ended mark from an earlier walk carries over.
  iterator.release();
  const bool by_id = signature && signature->kind == Presentation_signature::by_id;
  iterator.m_mode = by_id ? 1 : 2;
  Repository_presentations_iterator::Cursor& cursor = iterator.active();
  cursor.collection = by_id ? &m_base_by_id : &m_base_by_name;
  // Only the address is kept, so the signature must outlive the iterator's use: step compares
  // against it on each move.
  cursor.signature = signature;
  if (!signature) return;
  // the last of the run of its signature is the first loaded
  for (int i = static_cast<int>(cursor.collection->size()) - 1; i >= 0; --i)
    if (signature_value_matches((*cursor.collection)[static_cast<std::size_t>(i)]->signature(), *signature)) {
      // `start` keeps the beginning of the walk for rewind and has_items, while `position` moves.
      cursor.start = cursor.position = i;
      return;
    }
}

// The whole walk as a list, first loaded version first and empty when there is none. The pointers
// still belong to the library.
std::vector<Presentation_header*> Presentation_library::init_iterator_for_base_repositories_iteration(
    const Presentation_signature& signature) const {
  std::vector<Presentation_header*> out;
  Repository_presentations_iterator walk;
  init_iterator_for_base_repositories_iteration(walk, &signature);
  for (Presentation_header* h = walk.current(); h; h = walk.next()) out.push_back(h);
  return out;
}

// Looks at the start rather than the position, so it answers whether the signature had a match
// even after the walk has come to its end.
bool Repository_presentations_iterator::has_items() const noexcept {
  return m_mode != 0 && active().start >= 0;
}

Presentation_header* Repository_presentations_iterator::current() const noexcept {
  // State 2 marks a walk that has ended and mode 0 an iterator that has not been set up. Both have
  // to be tested before active() is used.
  if (m_state == 2 || m_mode == 0) return nullptr;
  const Cursor& c = active();
  if (!c.collection || c.position < 0 || static_cast<std::size_t>(c.position) >= c.collection->size()) return nullptr;
  return (*c.collection)[static_cast<std::size_t>(c.position)];
}

// Moves one place towards the front of the list, because later versions stand before earlier ones.
// The walk ends at the first entry of another signature, which is right only while add_base keeps
// each run unbroken.
Presentation_header* Repository_presentations_iterator::step(Cursor& cursor) const noexcept {
  if (!cursor.collection || cursor.position < 0 || !cursor.signature) {
    cursor.position = -1;
    return nullptr;
  }
  if (cursor.position == 0) return nullptr;  // no place before the first
  --cursor.position;
  Presentation_header* h = (*cursor.collection)[static_cast<std::size_t>(cursor.position)];
  // The position has already moved onto the foreign entry here. next() marks the walk as ended in
  // that case, which keeps current() from handing that entry out.
  return signature_value_matches(h->signature(), *cursor.signature) ? h : nullptr;
}

Presentation_header* Repository_presentations_iterator::next() noexcept {
  if (m_state == 2 || m_mode == 0) return nullptr;
  Presentation_header* reached = step(active());
  // The end is remembered, so further calls give null without moving the position again, until
  // rewind.
  if (!reached) m_state = 2;
  return reached;
}

// Back to the first version of the same signature, also after the walk has ended. An iterator that
// was not set up stays so, as there is no cursor to move.
void Repository_presentations_iterator::rewind() noexcept {
  m_state = 0;
  if (m_mode == 0) return;
  Cursor& c = active();
  c.position = c.start;
}

// Returns the iterator to its unset form, with both cursors emptied. It owns no headers, so
// nothing else has to be freed.
void Repository_presentations_iterator::release() noexcept {
  m_by_number = {};
  m_by_text = {};
  m_state = 0;
  m_mode = 0;
}

namespace {

// Follows the chain of parents from the type itself, so sysPresentation and whatever derives from
// it at any depth count. A null type gives false.
bool is_presentation_type(const qType* type) {
  for (; type; type = type->GetParent())
    if (type->GetName() == "sysPresentation") return true;
  return false;
}

// The text of a stored presentation: its "Text" when the type has one, else
// the bytes of its "Content".
std::string stored_text(const qItem& item) {
  // The property index is tested first because not every presentation type has a Text. When the
  // Text is there but empty, the Content is still tried.
  if (item.GetType().get_property_index("Text") >= 0) {
    std::string text = item.get_property_str("Text");
    if (!text.empty()) return text;
  }
  if (item.GetType().get_property_index("Content") < 0) return {};
  const q_binary bytes = item.get_property_bin("Content");
  // The bytes are taken over one by one without conversion. Empty text is the answer when neither
  // property gives anything, and load_from_store skips such items.
  return std::string(bytes.bytes.begin(), bytes.bytes.end());
}

}  // namespace

namespace {

// The type of the items that carry saved view state: one of the presentation
// types with a Name and a Text.
const qType* state_item_type(const qStore& store) {
  // Of several suitable types the one with the smallest name is taken, so the choice does not
  // depend on the order in which the store lists its types. Null means that new state items cannot
  // be made.
  const qType* found = nullptr;
  for (const qType* type : store.resources().types())
    if (is_presentation_type(type) && type->get_property_index("Name") >= 0 && type->get_property_index("Text") >= 0 &&
        (!found || type->GetName() < found->GetName()))
      found = type;
  return found;
}

// The layer-0 items of saved view state by presentation name, the first in the
// layer's order for each name. Only the items of the presentation types are read.
using State_items = std::unordered_map<std::string, qItem*>;
State_items state_items_of(const qStore& store) {
  std::vector<qItem*> items;
  for (const qType* type : store.resources().types()) {
    if (!is_presentation_type(type) || type->get_property_index("Name") < 0) continue;
    const qCollection& all = *type->GetQAllItemCollection();
    for (std::int32_t i = 0; i < all.GetItemsNo(); ++i)
      if (qItem* item = all.GetItemAtPos(i); item->GetId().origin == 0) items.push_back(item);
  }
  // Sorted by number so that, of several state items with one name, the lowest number wins
  // whatever order the types came in. All of them are from origin 0, so the number is enough to
  // order them.
  std::sort(items.begin(), items.end(),
            [](const qItem* a, const qItem* b) { return a->GetId().number < b->GetId().number; });
  // The same item could be met through more than one type; equal pointers stand side by side after
  // the sort, as unique needs.
  items.erase(std::unique(items.begin(), items.end()), items.end());
  State_items found;
  for (qItem* item : items) {
    if (item->is_deleted() || !is_state_text(stored_text(*item))) continue;
    // emplace leaves an existing entry alone, which is what makes the first item of a name the one
    // that counts.
    found.emplace(item->get_property_str("Name"), item);
  }
  return found;
}

// Makes an item only when there is state to keep, and writes only when the text differs. `type`
// may be null as long as no new item is needed.
bool write_state_item(qStore& store, const qType* type, State_items& items, const std::string& name,
                      const std::string& text, std::string& error) {
  const auto at = items.find(name);
  qItem* item = at == items.end() ? nullptr : at->second;
  if (!item) {
    // This must be the same text that write_presentation_state gives for a header without view
    // state. If an item exists already, the same text is written to it below, which clears the old
    // state.
    if (text == "state\n") return true;  // nothing saved, nothing to clear
    if (!type) {
      error = "no presentation type with a Name and a Text to save \"" + name + "\" in";
      return false;
    }
    item = store.create_item(*type, {}, 0);
    // Kind is set only on types that have such a property.
    if (!item || !store.set_property(*item, "Name", Property_value(name)) ||
        (type->get_property_index("Kind") >= 0 &&
         !store.set_property(*item, "Kind", Property_value(view_state_item_kind)))) {
      error = "the saved state of \"" + name + "\" cannot be written";
      return false;
    }
    // Entered into the map so that a later header of the same name writes to this item instead of
    // making a second one.
    items.emplace(name, item);
  }
  if (item->get_property_str("Text") == text) return true;  // unchanged: the project stays as it is
  if (!store.set_property(*item, "Text", Property_value(text))) {
    error = "the saved state of \"" + name + "\" cannot be written";
    return false;
  }
  return true;
}

}  // namespace

bool Presentation_library::save_state_to_store(qStore& store, std::string& error) const {
  const qType* type = state_item_type(store);
  // The items are looked up once for the whole save, and write_state_item adds those it makes, so
  // the map stays complete during the loop.
  State_items items = state_items_of(store);
  // Waiting states are written as well; otherwise the state of a presentation that was not made in
  // this session would not take part in the save. The first failure ends the save, and the items
  // written before it keep their new text.
  for (const auto* list : {&m_headers, &m_pending_state})
    for (const auto& h : *list) {
      // presentations known by number only have no name to find their state by
      if (h->signature().kind != Presentation_signature::by_name) continue;
      if (!write_state_item(store, type, items, h->signature().name, write_presentation_state(*h), error)) return false;
    }
  return true;
}

// Returns how many texts add_stored accepted, with view state and base versions among them. A text
// that fails does not stop the others; its name and message go to `errors` when a list is given.
std::size_t Presentation_library::load_from_store(const qStore& store, std::vector<std::string>* errors) {
  // The items of the presentation types, by layer and id: the types are few,
  // their items fewer than the store's.
  std::vector<qItem*> items;
  for (const qType* type : store.resources().types()) {
    if (!is_presentation_type(type)) continue;
    const qCollection& all = *type->GetQAllItemCollection();
    for (std::int32_t i = 0; i < all.GetItemsNo(); ++i) items.push_back(all.GetItemAtPos(i));
  }
  // The order decides what add_stored makes of a text: the first presentation of a name becomes
  // the one in use and later ones its base versions.
  std::sort(items.begin(), items.end(), [](const qItem* a, const qItem* b) { return a->GetId() < b->GetId(); });
  std::size_t read = 0;
  for (qItem* item : items) {
    if (item->is_deleted()) continue;
    const std::string text = stored_text(*item);
    if (text.empty()) continue;  // a presentation of another kind (layout presets)
    std::string name = item->GetType().get_property_index("Name") >= 0 ? item->get_property_str("Name") : std::string();
    // An item without a Name property, or with an empty one, is known by its item name.
    if (name.empty()) name = item->GetName();
    std::string error;
    if (add_stored(name, text, error))
      ++read;
    else if (errors)
      errors->push_back(name + ": " + error);
  }
  return read;
}

}  // namespace kernel
