// The presenter's print pagination.
#include "spreadsheet/presentation/presenter_printing.h"

#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/presenter_scope.h"

using namespace kernel;
namespace cf = context_flag;
using Presenter = Data_set_spreadsheet_presenter_with_sensors;

std::int32_t Presenter_printing::get_visible_rows_extent() {
  Presenter::Operation_scope context(*m_p, cf::no_update);
  const std::int32_t extent = context.layout.visible_rows_extent;
  return extent;
}

int Presenter_printing::get_print_page_state(Print_page_record& page) {
  Presenter::Index_hold hold(*m_p, m_p->index());
  Presenter::Operation_scope context(*m_p, cf::no_update);
  page.extent_after = context.layout.visible_rows_extent;
  page.last_page = context.layout.space_after_rows > 0 ? 1 : 0;
  page.no_further_page = 0;
  return 0;
}

int Presenter_printing::drop_partial_last_row(Print_page_record& page) {
  Presenter::Index_hold hold(*m_p, m_p->index());
  Presenter::Operation_scope context(*m_p, cf::no_update);
  if (m_p->visible_rows() == 0) {
    return 0;
  }
  // The page ends the print only when no row follows its last one (rows that
  // fill the page exactly hide nothing, yet more may come); a lone row taller
  // than the page stays on it, or no page would ever hold it.
  Index_cursor last, next;
  const bool more = m_p->get_last_row_entry(last) && m_p->next_shown(last, next);
  if (context.layout.hidden_rows_extent <= 0) {
    page.last_page = more ? 0 : 1;
  } else if (m_p->visible_rows() > 1) {
    m_p->remove_last_row(context);
    page.last_page = 0;
  } else {
    page.last_page = more ? 0 : 1;
  }
  page.no_further_page = 0;
  page.extent_after = context.layout.visible_rows_extent;
  return 0;
}

int Presenter_printing::advance_print_page(Print_page_record& page) {
  Index_set* idx = m_p->index();
  Presenter::Index_hold hold(*m_p, idx);
  {
    Presenter::Operation_scope context(*m_p, cf::no_update);
    Index_cursor first, last, final_entry, after_last;
    // a window that already shows the last entry has no page after it
    if (m_p->visible_rows() == 0 || !idx || idx->count() == 0 || !m_p->get_first_row_entry(first) ||
        !m_p->get_last_row_entry(last) || !m_p->last_shown(final_entry) ||
        (final_entry.leaf() == first.leaf() && final_entry.slot() == first.slot()) ||
        !m_p->next_shown(last, after_last)) {
      page.no_further_page = 1;
      return 0;
    }
    context.flags |= cf::correct_position;
    const int d = context.layout.visible_rows_extent;
    int i = m_p->visible_rows();
    context.scroll_rows_by(-d);
    Index_cursor at = last, next;
    while (m_p->has_room_below(context) && m_p->next_shown(at, next)) {
      m_p->append_row(context, next);
      at = next;
      ++i;
    }
    const bool end = m_p->has_room_below(context);
    int k = 0;
    (void)m_p->remove_first_rows(context, false, [&] {
      return k++ < i && m_p->first_row_scrolled_out(context) && m_p->visible_rows() > 1;
    });
    m_p->make_current(context, 0);
    page.last_page = end ? 1 : 0;
  }
  Presenter::Operation_scope second(*m_p, cf::no_update);
  if (second.layout.hidden_rows_extent > 0 && m_p->visible_rows() > 1) m_p->remove_last_row(second);
  page.extent_after = second.layout.visible_rows_extent;
  return 0;
}

int Presenter_printing::layout_print_page(Print_page_record& page) {
  Presenter::Index_hold hold(*m_p, m_p->index());
  Presenter::Operation_scope context(*m_p, cf::no_update);
  page.extent_before = context.layout.visible_rows_extent;
  const int answer =
      fit_rows_to_page(context, page.page_rect[2] - page.page_rect[0], page.page_rect[3] - page.page_rect[1]);
  page.no_further_page = 0;
  page.extent_after = context.layout.visible_rows_extent;
  page.last_page = answer == 3 ? 1 : 0;
  return 0;
}

int Presenter_printing::fit_rows_to_page(Presenter_update_context& c, int width, int height) {
  Index_set* idx = m_p->index();
  if (m_p->visible_rows() == 0 || !idx || idx->count() == 0) return 0;
  c.flags |= cf::correct_position;
  Index_cursor first, last, final_entry;
  if (!m_p->get_first_row_entry(first) || !m_p->get_last_row_entry(last) || !m_p->last_shown(final_entry)) return 0;
  if (final_entry.leaf() == first.leaf() && final_entry.slot() == first.slot()) return 1;
  const int e = m_p->data_area_length(c);
  int f = c.layout.visible_rows_extent;
  if (f >= e) f = e - c.layout.space_before_rows;
  c.layout.view_width = width;
  c.layout.view_height = height;
  c.compute_visible_extent();
  c.scroll_rows_by(-f);
  const int rows = m_p->visible_rows();
  int k = 0;
  (void)m_p->remove_first_rows(c, false,
                               [&] { return k++ < rows && m_p->first_row_scrolled_out(c) && m_p->visible_rows() > 1; });
  Index_cursor at = last, next;
  while (m_p->has_room_below(c) && m_p->next_shown(at, next)) {
    m_p->append_row(c, next);
    at = next;
  }
  const bool end = m_p->has_room_below(c);
  m_p->make_current(c, 0);
  return end ? 3 : 1;
}
