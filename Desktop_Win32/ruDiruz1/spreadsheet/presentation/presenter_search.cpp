// Type-to-search over the window's rows and the index.
#include "spreadsheet/presentation/presenter_search.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "common/containers/value_comparisons.h"
#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/presenter_scope.h"

using namespace kernel;
namespace cf = context_flag;

namespace {

bool text_matches_prefix(const std::string& value, const std::string& upper) {
  if (value.size() < upper.size()) return false;
  for (std::size_t i = 0; i < upper.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(value[i])) != static_cast<unsigned char>(upper[i])) return false;
  return true;
}

bool groups_invalid(const Index_set& index) { return (index.flags() & Index_set::groups_invalid) != 0; }

}  // namespace

std::string Presenter_search::upper_text(const std::string& s) {
  vq_string upper;
  return std::string(vq_string_to_upper(upper, vq_string(std::string_view(s))).view());
}

int Presenter_search::search_window(const std::string& upper, int column, int from, bool forward) const {
  const int rows = m_p->visible_rows();
  for (int i = from; i >= 0 && i < rows; i += forward ? 1 : -1) {
    const Row_window_entry& e = m_p->row(i);
    if (column < static_cast<int>(e.values.size()) && text_matches_prefix(e.values[column], upper)) return i;
  }
  return -1;
}

long Presenter_search::search_index(const std::string& upper, int column, long from, long stop, bool forward) {
  Index_set& index = m_p->m_set->get_active_set();
  constexpr int batch_size = 64;
  struct Candidate {
    long row;
    Tree_data_item item;
  };
  long row = from;
  while (row >= 0 && row != stop) {
    std::vector<Candidate> batch;
    std::uint32_t generation = 0;
    bool more = true;
    {
      // the entries are read under the lock, their cells evaluated without it:
      // a Basic expression that changes the data set must not find it held
      Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
      generation = index.generation();
      Index_cursor at;
      if (!index.locate(row, at)) return -1;
      const bool skip_groups = groups_invalid(index);
      for (int n = 0; n < batch_size && row != stop; ++n) {
        const Tree_data_item& e = *at.item();
        // a data row is no group: its values are its own
        const bool group = e.is_group_entry() && e.data_row < 0;
        if (!(skip_groups && group) && !(e.flags & tree_flags::removed)) batch.push_back({row, e});
        if (!(forward ? at.step_next(at) : at.step_prev(at))) {
          more = false;
          break;
        }
        row += forward ? 1 : -1;
      }
    }
    for (const Candidate& c : batch) {
      if (!text_matches_prefix(m_p->cell_text(c.item, column), upper)) continue;
      Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
      Index_cursor at;
      // the index changed meanwhile: the row found may be another one now
      if (index.generation() != generation || !index.locate(c.row, at) || at.item()->item != c.item.item ||
          at.item()->group != c.item.group)
        return -1;
      return c.row;
    }
    if (!more) return -1;
  }
  return -1;
}

void Presenter_search::show_found_row(long row) {
  Index_set& index = m_p->m_set->get_active_set();
  Data_set_spreadsheet_presenter_with_sensors::Operation_scope context(*m_p, cf::select_10);
  Index_cursor at;
  {
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
    if (!index.locate(row, at)) {
      context.finish();
      return;
    }
    if (m_p->window_row_of_entry(at) < 0) {
      // the window is rebuilt around the match: one row above it when it lay
      // before the window, one row below it when after
      m_p->m_sheet->set_selected_index_entry(at);
      m_p->scroll_to_current_entry(context);
      if (m_p->window_row_of_entry(at) < 0) m_p->fill_rows_from(context, at);
    }
  }
  m_p->m_sheet->last_found_row = row;
  m_p->make_current(context, at);
}

bool Presenter_search::run(const std::string& text, int column, std::uint32_t flags, Kind kind) {
  if (!m_p->m_set || !m_p->m_preset) return false;
  m_p->m_sheet->last_found_row = -1;
  const int rows = m_p->visible_rows();
  if (rows == 0 || column < 0 || column >= m_p->column_count()) return false;
  if ((flags & search_flag::empty_finds_nothing) && text.empty()) return false;
  if (kind != Kind::from_current) flags |= search_flag::after_current;
  const std::string upper = upper_text(text);
  const bool forward = kind != Kind::previous;
  const int current = m_p->window_row_of_entry(m_p->m_sheet->get_selected_index_entry());
  const long top = m_p->top_row();
  if (current >= 0) {
    const int step = (flags & search_flag::after_current) ? 1 : 0;
    const int w = search_window(upper, column, forward ? current + step : current - step, forward);
    if (w >= 0) {
      show_found_row(top + w);
      return true;
    }
  }
  const long count = m_p->m_set->get_active_set().count();
  // the index from the selected entry, or from the window's end the search came to
  long start = current < 0 ? m_p->current_row() : (forward ? top + rows - 1 : top);
  if (start >= 0 && kind == Kind::next) start = std::min(start + 1, count - 1);
  if (start >= 0 && kind == Kind::previous) start = std::max<long>(start - 1, 0);
  long found = start >= 0 && start < count ? search_index(upper, column, start, -1, forward) : -1;
  // once round from the other end, up to where the search started
  if (found < 0) found = search_index(upper, column, forward ? 0 : count - 1, start, forward);
  if (found >= 0) {
    show_found_row(found);
    return true;
  }
  if (flags & search_flag::clear_when_not_found) {
    Data_set_spreadsheet_presenter_with_sensors::Operation_scope context(*m_p, cf::select_4);
    m_p->context_clear_selection(true);
    m_p->clear_current(context, false);
  }
  return false;
}
