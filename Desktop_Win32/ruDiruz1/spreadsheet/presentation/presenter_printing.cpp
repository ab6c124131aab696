// The presenter's print pagination.
#include "spreadsheet/presentation/presenter_printing.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/presenter_scope.h"

using namespace kernel;
namespace cf = context_flag;
using Presenter = Data_set_spreadsheet_presenter_with_sensors;

// Paginates a print by moving the presenter's own row window down the index, and can also list the
// pages ahead without touching that window. layout_print_page fits the rows to a page rectangle,
// drop_partial_last_row takes off a cut row, and advance_print_page scrolls on to the following
// page; they answer through the Print_page_record. What they share is the presenter's window and
// layout, so the state one call leaves is where the next one starts. list_print_pages replays the
// same steps on a queue of row heights, so a change to a walking step here has to be made there
// too.
std::int32_t Presenter_printing::get_visible_rows_extent() {
  Presenter::Operation_scope context(*m_p, cf::no_update);
  const std::int32_t extent = context.layout.visible_rows_extent;
  return extent;
}

int Presenter_printing::get_print_page_state(Print_page_record& page) {
  Presenter::Index_hold hold(*m_p, m_p->index());
  Presenter::Operation_scope context(*m_p, cf::no_update);
  page.extent_after = context.layout.visible_rows_extent;
  // Room left under the rows is taken as the end of the print. Rows that end exactly at the page's
  // edge leave no room and give 0, unlike in drop_partial_last_row, which looks for a following
  // entry.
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
  // Asked before the removal below, since it depends on the row that is last now.
  const bool more = m_p->get_last_row_entry(last) && m_p->next_shown(last, next);
  if (context.layout.hidden_rows_extent <= 0) {
    page.last_page = more ? 0 : 1;
  } else if (m_p->visible_rows() > 1) {
    // The removed row becomes the next entry after the window, so the following page starts with
    // it. That is also why this page cannot be the last.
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
    // This scope closes at the end of the block, before the second one reads the layout for the
    // cut row.
    Presenter::Operation_scope context(*m_p, cf::no_update);
    Index_cursor first, last, final_entry, after_last;
    // a window that already shows the last entry has no page after it
    if (m_p->visible_rows() == 0 || !idx || idx->count() == 0 || !m_p->get_first_row_entry(first) ||
        !m_p->get_last_row_entry(last) || !m_p->last_shown(final_entry) ||
        (final_entry.leaf() == first.leaf() && final_entry.slot() == first.slot()) ||
        !m_p->next_shown(last, after_last)) {
      // The end is reported in the record while the return value stays 0. The extents and
      // last_page keep their former values.
      page.no_further_page = 1;
      return 0;
    }
    context.flags |= cf::correct_position;
    const int d = context.layout.visible_rows_extent;
    // Counts the rows the window has held during this step, and so limits how many the removal
    // below may take.
    int i = m_p->visible_rows();
    // Scrolls by exactly what was visible: three rows of 100 move up by 300, and the row after
    // them comes to the top of the page.
    context.scroll_rows_by(-d);
    Index_cursor at = last, next;
    while (m_p->has_room_below(context) && m_p->next_shown(at, next)) {
      m_p->append_row(context, next);
      at = next;
      ++i;
    }
    // The loop stops when the page is full or the index runs out, so remaining room means the end
    // of the data. Rows that fill the page exactly give false, and the next call then finds no
    // entry and sets no_further_page.
    const bool end = m_p->has_room_below(context);
    int k = 0;
    (void)m_p->remove_first_rows(context, false, [&] {
      // At least one row stays, because make_current and the next advance both need a first row.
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
  // The rectangle holds two corners, so elements 2 minus 0 give the width and 3 minus 1 the
  // height.
  const int answer =
      fit_rows_to_page(context, page.page_rect[2] - page.page_rect[0], page.page_rect[3] - page.page_rect[1]);
  page.no_further_page = 0;
  page.extent_after = context.layout.visible_rows_extent;
  // The answer 3 means room was left below the rows. The answers 0 and 1 both leave last_page at
  // 0.
  page.last_page = answer == 3 ? 1 : 0;
  return 0;
}

// Scrolls past the rows shown under the old view size and refills under the new one. The early
// returns come before the size is stored, so they leave the layout's view size as it was.
int Presenter_printing::fit_rows_to_page(Presenter_update_context& c, int width, int height) {
  Index_set* idx = m_p->index();
  if (m_p->visible_rows() == 0 || !idx || idx->count() == 0) return 0;
  c.flags |= cf::correct_position;
  Index_cursor first, last, final_entry;
  if (!m_p->get_first_row_entry(first) || !m_p->get_last_row_entry(last) || !m_p->last_shown(final_entry)) return 0;
  if (final_entry.leaf() == first.leaf() && final_entry.slot() == first.slot()) return 1;
  const int e = m_p->data_area_length(c);
  // Measured before the view size changes: the distance to scroll is what the old area showed, not
  // what the page would show.
  int f = c.layout.visible_rows_extent;
  // When the rows reach across the whole area, the empty space above them is not counted: an area
  // of 1000 with 200 free above gives 800.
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

namespace {

// Where rows of `rows` extent scrolled by `offset` stand in an area of
// extent `area`, as the update context splits it.
struct Row_split {
  int space_after = 0, hidden = 0, visible = 0;
};

// b is where the rows end, measured from the top of the area. With area 1000, rows 1200 and offset
// 100, b is 1100: 100 is hidden and 1000 visible. A negative offset is a gap above: rows 900 at
// offset -200 also end at 1100, but 800 is visible.
Row_split split_rows(int area, int offset, int rows) {
  const int b = rows - offset;
  // Rows scrolled wholly above leave the full area free, and visible turns negative by the
  // distance: rows 300 at offset 400 give -100.
  if (b < 0) return {area, 0, b};
  if (area < b) return {0, b - area, offset >= 0 ? area : (-offset < area ? area + offset : area - b)};
  return {area - b, 0, offset < 0 ? rows : b};
}

}  // namespace

// The print walk played over the rows' heights: a window of entries and
// heights stands for the presenter's rows and takes every step the walk's
// calls take on them, in the same order.
std::vector<Print_row_page> Presenter_printing::list_print_pages(long total_rows, std::size_t limit) {
  std::vector<Print_row_page> pages;
  Index_set* idx = m_p->index();
  Presenter::Index_hold hold(*m_p, idx);
  Presenter::Operation_scope context(*m_p, cf::no_update);
  const int area = context.layout.row_axis_data_extent();
  Spreadsheet_manipulator_knob* knob = m_p->knob();
  const std::uint32_t mode = m_p->m_contract ? m_p->m_contract->get_mode_flags() : 1;

  struct Row {
    Index_cursor at;
    int height = 0;
  };
  std::deque<Row> window;
  // These play the layout's row_offset and rows_extent. The other extents are worked out by
  // split_rows when asked for.
  int offset = 0, extent = 0;
  // a row's height as it is placed: the height a row placed before keeps
  // (in tens), the knob's at the row's place
  std::unordered_map<const Tree_data_item*, std::int16_t> placed;
  const auto place = [&](const Index_cursor& entry) {
    Tree_data_item& t = *entry.item();
    int h = m_p->row_height(t);
    // The remembered height has lost its last digit, just as a tree item's has: 127 is kept as 12
    // and comes back as 120. A custom row height in the settings sets this memory aside.
    if (const auto it = placed.find(&t); it != placed.end() && it->second > 0 && h > 0 &&
                                         !(m_p->m_settings && m_p->m_settings->get_custom_row_height() > 0))
      h = it->second * 10;
    // extent is still the sum of the rows above, so it is the new row's place from the first row's
    // top, as append_row has it measured.
    if (knob && h > 0) {
      Index_cursor row = entry;
      h = std::max(h, static_cast<int>(knob->peek_new_row_height(row, extent, h)));
    }
    placed[&t] = static_cast<std::int16_t>(h / 10);
    window.push_back({entry, h});
    extent += h;
  };
  const auto room_below = [&] { return split_rows(area, offset, extent).space_after > 0; };
  // Needs a row in the window, since it starts from the last one.
  const auto fill_below = [&] {
    Index_cursor at = window.back().at, next;
    while (room_below() && Presenter::next_shown(at, next)) {
      place(next);
      at = next;
    }
  };
  // scroll_to: the window filled from the row at `top`
  const auto refill = [&](long top) {
    // A failure leaves the window empty, which the callers test for through window.empty() or a
    // page of 0 rows.
    window.clear();
    offset = extent = 0;
    if (!idx || !m_p->m_preset) return;
    if (mode == contract_option::no_mode) top = 0;
    top = std::clamp<long>(top, 0, std::max<long>(idx->count() - 1, 0));
    Index_cursor at;
    if (!idx->locate(top, at)) return;
    if ((at.item()->flags & tree_flags::removed) && !Presenter::next_shown(at, at)) return;
    place(at);
    fill_below();
  };
  const auto more_after_last = [&] {
    Index_cursor next;
    return !window.empty() && Presenter::next_shown(window.back().at, next);
  };
  // drop_partial_last_row: whether the page is the last
  const auto drop_partial = [&] {
    // An empty window answers false here, so the first page tests for emptiness separately.
    if (window.empty()) return false;
    const bool more = more_after_last();
    if (split_rows(area, offset, extent).hidden <= 0) return !more;
    if (window.size() > 1) {
      extent -= window.back().height;
      window.pop_back();
      return false;
    }
    return !more;
  };
  const auto page = [&] {
    return window.empty() ? Print_row_page{0, 0}
                          : Print_row_page{window.front().at.row_number(), static_cast<int>(window.size())};
  };

  refill(0);
  bool last = drop_partial() || window.empty();
  // The first page is listed before the limit is looked at, so the list holds one page even for an
  // empty index, as {0, 0}.
  pages.push_back(page());
  while (!last && pages.size() < limit) {
    const Print_row_page before = page();
    // The row the next page must reach at least. Counting an empty page as one row keeps the walk
    // moving forward.
    const long after = before.first_row + std::max(1, before.rows);
    // advance_print_page
    Index_cursor final_entry;
    bool moved = false;
    if (!window.empty() && idx && idx->count() > 0 && m_p->last_shown(final_entry) &&
        !(final_entry.leaf() == window.front().at.leaf() && final_entry.slot() == window.front().at.slot()) &&
        more_after_last()) {
      offset += split_rows(area, offset, extent).visible;
      int i = static_cast<int>(window.size());
      const std::size_t had = window.size();
      fill_below();
      i += static_cast<int>(window.size() - had);
      const bool end = room_below();
      for (int k = 0; k < i && !window.empty() && window.front().height <= offset && window.size() > 1; ++k) {
        offset -= window.front().height;
        extent -= window.front().height;
        window.pop_front();
      }
      if (split_rows(area, offset, extent).hidden > 0 && window.size() > 1) {
        extent -= window.back().height;
        window.pop_back();
      }
      // A row of 1500 on a page of 1000 is scrolled by 1000 and still stands first, so the page
      // has not reached `after`. The window is then refilled from there instead.
      if (page().first_row >= after) {
        last = end;
        moved = true;
      }
    }
    if (!moved) {
      // a row taller than the page stood alone on it: the next page starts after it
      if (after >= total_rows) break;
      refill(after);
      const bool ends = drop_partial();
      // refill limits its start to the index and may go back to 0, so a page that begins too early
      // ends the list rather than repeating rows.
      if (page().first_row < after || page().rows == 0) break;
      last = ends;
    }
    pages.push_back(page());
  }
  return pages;
}
