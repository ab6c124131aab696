/*
 * Keeps a stack of browse lists about Basic procedures and changes it as keys are pressed. open
 * pushes a level, fill turns the level's mode and subject into rows by asking the shared index,
 * and act works on the deepest level: it opens another, refills the level in a new mode, or
 * removes levels. Each level holds rows and symbols side by side, so whatever adds a row must also
 * add a symbol, with none where the row names no procedure. The icon and key functions keep no
 * state and only translate numbers.
 */
#include "editor/text/basic_browse_levels.h"

#include <algorithm>

namespace {
// icons of rows that are no procedure
constexpr int section_icon = 137, unknown_procedure_icon = 132;

// A datum's icon by its value type and access; Basic's values have no type
// the code tells, so by the access alone.
int value_type_icon(int access) {
  return access == access_variable ? 127 : access == access_elements ? 3006 : 3008;
}

// The range test relies on the four data modes being consecutive, 4 to 7, with calls (1) and
// callers (2) outside; a new mode must keep to this.
bool is_data_view(int mode) { return mode >= Basic_browse_levels::data_impact && mode <= Basic_browse_levels::linked_dependencies; }
}  // namespace

Browse_icon browse_icon(int icon) noexcept {
  // COLORREF has red in the lowest byte, so rgb(0x2E, 0x9E, 0x3A) gives 0x3A9E2E.
  constexpr auto rgb = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | (g << 8) | (b << 16); };
  const auto datum = [&](char letter, std::uint32_t colour) { return Browse_icon{Browse_icon::datum, colour, letter}; };
  switch (icon) {
    case 132: return {Browse_icon::procedure, rgb(0x2E, 0x9E, 0x3A), 'P'};
    case 131: return {Browse_icon::procedure, rgb(0x8C, 0xB8, 0x24), 'P'};
    case 133: return {Browse_icon::procedure, rgb(0xE0, 0xB8, 0x10), 'P'};
    case 134: return {Browse_icon::procedure, rgb(0xE8, 0x78, 0x18), 'P'};
    case 135: return {Browse_icon::procedure, rgb(0xD0, 0x28, 0x20), 'P'};
    case 137: return {Browse_icon::arrow, rgb(0x60, 0x70, 0x80), 0};
    case 3000: return datum('S', rgb(0x30, 0x60, 0xC0));  // string
    case 3001: return datum('I', rgb(0x30, 0x60, 0xC0));  // integer
    case 3002: return datum('N', rgb(0x30, 0x60, 0xC0));
    case 3003: return datum('B', rgb(0x30, 0x60, 0xC0));
    case 3004: return datum('D', rgb(0x30, 0x60, 0xC0));
    case 3007: return datum('T', rgb(0x30, 0x60, 0xC0));
    case 30: return datum('O', rgb(0x30, 0x60, 0xC0));
    case 127: return datum('V', rgb(0x70, 0x40, 0xA0));   // a variable
    case 3006: return datum('E', rgb(0x20, 0x80, 0x80));  // through the elements of a collection
    case 3008: return datum('M', rgb(0x20, 0x80, 0x80));  // a member
    case 3010: return datum('C', rgb(0x80, 0x60, 0x30));
    // A number not listed gives the shape none with no colour or letter.
    default: return {};
  }
}

Basic_browse_levels::Basic_browse_levels(std::shared_ptr<const Basic_browse_index> index, int mode,
                                         std::size_t subject)
    : m_index(std::move(index)) {
  // With no index or an unknown subject no level is opened. The other methods reach into m_index
  // only while a level exists, so this test also covers them.
  if (m_index && subject < m_index->symbols().size()) open(mode, subject);
}

const std::vector<Browse_list::Row>& Basic_browse_levels::rows() const {
  static const std::vector<Row> empty;
  return m_levels.empty() ? empty : m_levels.back().rows;
}

// push_back may move the levels in memory, so a Level reference taken before this call must not be
// used after it. The new level starts with collected and left false.
void Basic_browse_levels::open(int mode, std::size_t subject) {
  Level level;
  level.mode = mode;
  level.subject = subject;
  fill(level);
  m_levels.push_back(std::move(level));
}

void Basic_browse_levels::fill(Level& level) const {
  // Cleared first because next_view refills a level that already has rows.
  level.rows.clear();
  level.symbols.clear();
  const Basic_browse_index& index = *m_index;
  const auto add = [&](std::string text, int icon, std::size_t symbol) {
    Row r;
    r.text = std::move(text);
    r.icon = icon;
    level.rows.push_back(std::move(r));
    level.symbols.push_back(symbol);
  };
  const std::string subject = index.row_text(level.subject);
  const auto procedure_row = [&](std::size_t s, const std::string& prefix) {
    add(prefix + index.row_text(s), Basic_browse_index::complexity_icon(index.complexity(s)), s);
  };
  switch (level.mode) {
    case calls:
      // The title row carries the subject's own symbol, so Enter on it goes to the subject's
      // definition.
      add("CALLS of " + subject, section_icon, level.subject);
      for (const std::size_t s : index.calls(level.subject)) procedure_row(s, "");
      break;
    case callers:
      add("CALLERS of " + subject, section_icon, level.subject);
      for (const std::size_t s : index.callers(level.subject)) procedure_row(s, "");
      break;
    case converted_impact:
      fill_impact(level, index.impact_from_dependencies(level.subject));
      break;
    case dependencies:
      fill_dependencies(level, index.dependencies(level.subject));
      break;
    case linked_dependencies:
      fill_dependencies(level, index.linked_dependencies(level.subject));
      break;
    default:
      // Reached for data_impact. collected is false when the level is opened, which takes the
      // impact from the procedure's own dependencies; it becomes true when Tab comes round from
      // linked_dependencies, and then index.data_impact is asked.
      fill_impact(level, level.collected ? index.data_impact(level.subject) : index.impact_from_dependencies(level.subject));
      break;
  }
}

void Basic_browse_levels::add_header(Level& level) const {
  const Basic_browse_index& index = *m_index;
  Row row;
  row.text = "Data Impact for: " + index.owner_of(level.subject) + "::" + index.name_of(level.subject);
  row.icon = Basic_browse_index::complexity_icon(index.complexity(level.subject));
  row.kind = header_row;
  level.rows.push_back(std::move(row));
  // Gives the header row a symbol too, which keeps the two vectors in step and lets Enter and
  // Right work on it.
  level.symbols.push_back(level.subject);
}

namespace {
// Adds a datum row with its icon (a called procedure's by its complexity, a
// datum's by its access) and symbol; returns the complexity of a call, else 0.
int add_datum_row(std::vector<Browse_list::Row>& rows, std::vector<std::size_t>& symbols,
                  const Basic_browse_index& index, Browse_list::Row row,
                  Basic_data_impact::kind_t kind, std::size_t callee, int access) {
  int complexity = 0;
  if (kind == Basic_data_impact::call) {
    complexity = index.complexity(callee);
    // A callee outside the index's symbols has no known complexity, so it gets the fixed icon
    // instead of one worked out from the number.
    row.icon = callee < index.symbols().size() ? Basic_browse_index::complexity_icon(complexity)
                                                : unknown_procedure_icon;
  } else {
    row.icon = value_type_icon(access);
  }
  row.kind = Browse_list::datum_row;
  rows.push_back(std::move(row));
  symbols.push_back(kind == Basic_data_impact::call ? callee : Basic_browse_index::none);
  return complexity;
}

// Adds a section's row and, below it, the rows `each` gives for the entries
// of its kind; returns the largest complexity of a procedure called.
template <class T, class Add>
int add_section(std::vector<Browse_list::Row>& rows, std::vector<std::size_t>& symbols, const char* title,
                Basic_data_impact::kind_t kind, const std::vector<T>& entries, Add each) {
  // The section's place is kept as an index, since rows added below may move the vector's storage
  // and a reference would dangle. Its mark and icon can be set only after its entries are known.
  const std::size_t at = rows.size();
  Browse_list::Row section;
  section.text = title;
  section.icon = section_icon;
  section.kind = Browse_list::section_row;
  rows.push_back(std::move(section));
  symbols.push_back(Basic_browse_index::none);
  // Holds pointers into entries, which must stay unchanged during the loop. Each entry is compared
  // with every one already shown, so the first of several equal ones is kept, in the original
  // order.
  std::vector<const T*> shown;  // what this section lists, to leave out repeats
  int most = 0;
  for (const T& e : entries) {
    if (e.kind != kind) continue;
    if (std::any_of(shown.begin(), shown.end(), [&](const T* s) { return s->same_as(e); })) continue;
    shown.push_back(&e);
    most = std::max(most, each(e));
  }
  // With the section at 1 and two entries the size is 4, more than 2, so it is marked; with no
  // entries the size is 2 and it is not.
  rows[at].marked = rows.size() > at + 1;
  // The section of calls takes the icon of the most complex procedure in it; an empty one keeps
  // the arrow.
  if (kind == Basic_data_impact::call && rows[at].marked) rows[at].icon = Basic_browse_index::complexity_icon(most);
  return most;
}
}  // namespace

void Basic_browse_levels::fill_impact(Level& level, const std::vector<Basic_data_impact>& impact) const {
  const Basic_browse_index& index = *m_index;
  add_header(level);
  // Returns the row's complexity, from which add_section works out the largest.
  const auto datum = [&](const Basic_data_impact& e) {
    Row row;
    row.text = e.text();
    return add_datum_row(level.rows, level.symbols, index, std::move(row), e.kind, e.callee, e.access);
  };
  // The three sections are added even when empty, so their titles are in every data impact list.
  add_section(level.rows, level.symbols, "READ:", Basic_data_impact::read, impact, datum);
  add_section(level.rows, level.symbols, "WRITE:", Basic_data_impact::write, impact, datum);
  add_section(level.rows, level.symbols, "CALLS:", Basic_data_impact::call, impact, datum);
}

void Basic_browse_levels::fill_dependencies(Level& level, const std::vector<Basic_dependency>& found) const {
  const Basic_browse_index& index = *m_index;
  add_header(level);
  const auto datum = [&](const Basic_dependency& d) {
    // Converted only to learn the access, which picks the icon; the text comes from the path
    // itself.
    const Basic_data_impact e = index.impact_of(d);
    Row row;
    row.text = d.path();
    row.kind = datum_row;
    // The owner shown is that of the last link in the access path, or blank when the path has no
    // links.
    row.owner = d.chain.empty() ? std::string() : d.chain.back().owner;
    // The column stays blank when the index does not know the procedure in which the access
    // happens.
    if (d.in < index.symbols().size()) row.called_in = index.owner_of(d.in) + "::" + index.name_of(d.in);
    return add_datum_row(level.rows, level.symbols, index, std::move(row), d.kind, d.callee, e.access);
  };
  add_section(level.rows, level.symbols, "READ:", Basic_data_impact::read, found, datum);
  add_section(level.rows, level.symbols, "WRITE:", Basic_data_impact::write, found, datum);
  add_section(level.rows, level.symbols, "CALLS:", Basic_data_impact::call, found, datum);
}

int Basic_browse_levels::extra_columns() const { return m_levels.empty() ? 0 : level_extra_columns(m_levels.size() - 1); }

const std::vector<Browse_list::Row>& Basic_browse_levels::level_rows(std::size_t level) const {
  static const std::vector<Row> empty;
  return level < m_levels.size() ? m_levels[level].rows : empty;
}

int Basic_browse_levels::level_kind(std::size_t level) const {
  return level < m_levels.size() ? m_levels[level].mode : 0;
}

int Basic_browse_levels::level_extra_columns(std::size_t level) const {
  const int mode = level_kind(level);
  return mode == linked_dependencies ? 2 : mode == dependencies ? 1 : 0;
}

bool Basic_browse_levels::opens_left(std::size_t level) const {
  return level < m_levels.size() && m_levels[level].left;
}

void Basic_browse_levels::close_below(std::size_t level) {
  // Keeps levels 0 to `level`: with three levels open, closing below 0 leaves one. For the deepest
  // level nothing changes.
  if (level + 1 < m_levels.size()) m_levels.resize(level + 1);
}

int browse_action_for_key(int kind, unsigned key, bool shift, bool ctrl, std::size_t row) {
  constexpr unsigned tab = 9, enter = 13, escape = 27, left = 37, right = 39;
  switch (key) {
    case tab: return Browse_list::next_view;
    case enter: return Browse_list::choose;
    case escape: return Browse_list::close_all;
    case left:
      // In mode 4, Left on row 0 closes the level, while on row 3 it gives -1 and the key is left
      // to the list.
      if (is_data_view(kind)) return shift || ctrl || row != 0 ? -1 : Browse_list::close_level;
      return shift ? Browse_list::callers_of : Browse_list::close_level;
    // Shift+Right is the way back from a list of callers, which opens to the left. In a data view
    // act_on_data still ignores it below the header row.
    case right: return shift ? Browse_list::close_level : Browse_list::deeper;
    default: return -1;
  }
}

bool Basic_browse_levels::acts_on(int action, std::size_t row) const {
  if (m_levels.empty() || !is_data_view(m_levels.back().mode)) return true;
  // in a data view Left closes the level from its header row only, Shift+Left nothing
  if (action == close_level) return row == 0;
  return action != callers_of;
}

bool Basic_browse_levels::choose_symbol(std::size_t symbol) {
  // A row without a procedure leaves the list open, hence true.
  if (symbol == Basic_browse_index::none) return true;
  if (go_to) {
    const Basic_browse_symbol& s = m_index->symbols()[symbol];
    go_to(s.module, s.line);
  }
  // Destroys every level, so callers holding a Level reference must return straight away, as both
  // act methods do.
  m_levels.clear();
  return false;
}

bool Basic_browse_levels::act_on_data(Level& level, int action, std::size_t row) {
  // A row past the end counts as one without a procedure, so Enter and Right do nothing on it.
  const std::size_t symbol = row < level.symbols.size() ? level.symbols[row] : Basic_browse_index::none;
  switch (action) {
    case choose:
      return choose_symbol(symbol);  // a datum or a section has nothing to go to
    case deeper:
      // Both dependency views open the called procedure's own dependencies, and both impact views
      // its data impact. The header row has a symbol too, so Right on it opens a further level for
      // the same procedure.
      if (symbol != Basic_browse_index::none)
        open(level.mode == dependencies || level.mode == linked_dependencies ? dependencies : data_impact, symbol);
      return true;
    case close_level:
      // Tested here as well as in browse_action_for_key, since close_level can also come from
      // Shift+Right on a lower row.
      if (!acts_on(action, row)) return true;
      m_levels.pop_back();
      return !m_levels.empty();
    case close_all:
      m_levels.clear();
      return false;
    case next_view: {
      const int next = level.mode == data_impact ? dependencies
                       : level.mode == dependencies ? converted_impact
                       : level.mode == converted_impact ? linked_dependencies
                                                        : data_impact;
      // Must be set before fill, which reads it to choose the source. The next mode is data_impact
      // only when coming from linked_dependencies.
      level.collected = next == data_impact;
      level.mode = next;
      fill(level);
      return true;
    }
    default:
      return true;
  }
}

bool Basic_browse_levels::act(int action, std::size_t row) {
  if (m_levels.empty()) return false;
  // This reference is valid only until open or a removal changes m_levels; the cases below do not
  // use it after that.
  Level& level = m_levels.back();
  if (is_data_view(level.mode)) return act_on_data(level, action, row);
  const std::size_t symbol = row < level.symbols.size() ? level.symbols[row] : Basic_browse_index::none;
  // Row 0 names the level's own subject, so it is left out; otherwise Right there would open the
  // same list again.
  const bool on_procedure = row > 0 && symbol != Basic_browse_index::none;
  switch (action) {
    case choose:
      return choose_symbol(symbol);  // a datum has nothing to go to
    case deeper:
      if (on_procedure) open(level.mode, symbol);
      return true;
    case callers_of:
      if (on_procedure) {
        open(callers, symbol);
        // Set through back() because open has just pushed the new level. opens_left reports it to
        // whoever places the lists.
        m_levels.back().left = true;
      }
      return true;
    case close_level:
      m_levels.pop_back();
      return !m_levels.empty();
    case close_all:
      m_levels.clear();
      return false;
    case next_view:
      // Tab goes from calls to callers to data_impact (1, 2, 4). From then on act_on_data takes
      // the level's keys, and its cycle stays within modes 4 to 7.
      level.mode = level.mode == calls ? callers : level.mode == callers ? data_impact : calls;
      fill(level);
      return true;
    default:
      return true;
  }
}
