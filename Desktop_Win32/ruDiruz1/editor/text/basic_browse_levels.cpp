#include "editor/text/basic_browse_levels.h"

namespace {
// icons of rows that are no procedure
constexpr int section_icon = 137, read_icon = 3008, write_icon = 3006;
}  // namespace

Basic_browse_levels::Basic_browse_levels(std::shared_ptr<const Basic_browse_index> index, int mode,
                                         std::size_t subject)
    : m_index(std::move(index)) {
  if (m_index && subject < m_index->symbols().size()) open(mode, subject);
}

const std::vector<Browse_list::Row>& Basic_browse_levels::rows() const {
  static const std::vector<Row> empty;
  return m_levels.empty() ? empty : m_levels.back().rows;
}

void Basic_browse_levels::open(int mode, std::size_t subject) {
  Level level;
  level.mode = mode;
  level.subject = subject;
  fill(level);
  m_levels.push_back(std::move(level));
}

void Basic_browse_levels::fill(Level& level) const {
  level.rows.clear();
  level.symbols.clear();
  const Basic_browse_index& index = *m_index;
  const auto add = [&](std::string text, int icon, std::size_t symbol) {
    level.rows.push_back({std::move(text), icon});
    level.symbols.push_back(symbol);
  };
  const std::string subject = index.row_text(level.subject);
  const auto procedure_row = [&](std::size_t s, const std::string& prefix) {
    add(prefix + index.row_text(s), Basic_browse_index::complexity_icon(index.complexity(s)), s);
  };
  switch (level.mode) {
    case calls:
      add("CALLS of " + subject, section_icon, level.subject);
      for (const std::size_t s : index.calls(level.subject)) procedure_row(s, "");
      break;
    case callers:
      add("CALLERS of " + subject, section_icon, level.subject);
      for (const std::size_t s : index.callers(level.subject)) procedure_row(s, "");
      break;
    default:
      add("DATA of " + subject, section_icon, level.subject);
      for (const Basic_data_impact& r : index.data_impact(level.subject)) {
        if (r.kind == Basic_data_impact::call) procedure_row(r.callee, "CALLS: ");
        else if (r.kind == Basic_data_impact::write) add("WRITE: " + r.datum, write_icon, Basic_browse_index::none);
        else add("READ: " + r.datum, read_icon, Basic_browse_index::none);
      }
      break;
  }
}

bool Basic_browse_levels::act(int action, std::size_t row) {
  if (m_levels.empty()) return false;
  Level& level = m_levels.back();
  const std::size_t symbol = row < level.symbols.size() ? level.symbols[row] : Basic_browse_index::none;
  const bool on_procedure = row > 0 && symbol != Basic_browse_index::none;
  switch (action) {
    case choose:
      if (symbol == Basic_browse_index::none) return true;  // a datum: nothing to go to
      if (go_to) {
        const Basic_browse_symbol& s = m_index->symbols()[symbol];
        go_to(s.module, s.line);
      }
      m_levels.clear();
      return false;
    case deeper:
      if (on_procedure) open(level.mode, symbol);
      return true;
    case callers_of:
      if (on_procedure) open(callers, symbol);
      return true;
    case close_level:
      m_levels.pop_back();
      return !m_levels.empty();
    case close_all:
      m_levels.clear();
      return false;
    case next_view:
      level.mode = level.mode == calls ? callers : level.mode == callers ? data_impact : calls;
      fill(level);
      return true;
    default:
      return true;
  }
}
