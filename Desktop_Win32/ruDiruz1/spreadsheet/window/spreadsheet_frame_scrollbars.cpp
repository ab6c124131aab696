// The frame's own scrollbars (Frame_scrollbars).
#include "spreadsheet/window/spreadsheet_frame_scrollbars.h"

#include <algorithm>

#include "spreadsheet/window/spreadsheet_frame.h"

namespace {

// A position and page of a range 0..max with `page` of it in view, in 1/10000.
std::int32_t share_of_position(const Frame_scrollbar& s) {
  // The maximum counts as a place, so the range has max + 1 places and the last possible start is
  // max + 1 - page. With max 99, page 20 and pos 40 that leaves 80 starts, and the share is 40 *
  // 10000 / 80 = 5000. The 64-bit type keeps the product from overflowing.
  const std::int64_t range = std::int64_t{s.max} + 1 - s.page;
  // A page that covers the whole range has nowhere to go; returning here also keeps the division
  // below from a zero divisor.
  if (range <= 0) return 0;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{s.pos} * 10000 / range, 0, 10000));
}

// With max 99 and page 20 the share is 2000. An empty range counts as wholly in view.
std::int32_t share_of_page(const Frame_scrollbar& s) {
  const std::int64_t whole = std::int64_t{s.max} + 1;
  if (whole <= 0) return 10000;
  return static_cast<std::int32_t>(std::min<std::int64_t>(10000, std::int64_t{s.page} * 10000 / whole));
}

// The place in the range of a share in 1/10000, rounded to nearest.
long place_of_share(const Frame_scrollbar& s, std::int32_t share) {
  // The inverse of share_of_position: with max 99, page 20 and share 5070, 80 * 5070 + 5000 is
  // 410600, which gives place 41. Adding 5000, half the divisor, does the rounding.
  const std::int64_t range = std::max<std::int64_t>(0, std::int64_t{s.max} + 1 - s.page);
  return static_cast<long>((range * std::clamp(share, 0, 10000) + 5000) / 10000);
}

}  // namespace

Frame_scrollbars::Frame_scrollbars(Spreadsheet_frame& frame)
    : m_frame(frame), m_animator(&frame, nullptr, Scroll_animator::reverse_ends_scroll) {}

Frame_scrollbars::~Frame_scrollbars() = default;

// Every key but the frame's two counts as a chart's, 0 included, so code that takes a key from a
// container's id must rule out 0 itself.
bool Frame_scrollbars::is_graphics_key(std::int32_t key) noexcept {
  return key != Spreadsheet_frame::vertical_scrollbar_key && key != Spreadsheet_frame::horizontal_scrollbar_key;
}

// The list owns the scrollbar. The returned pointer survives later additions, since only the
// owning pointers move, but it dies when the entry is erased. Keys are not checked for duplicates:
// a search by key meets the first one.
Scrollbar* Frame_scrollbars::create_scrollbar(std::int32_t key, int axis) {
  m_scrollbars.push_back(std::make_unique<Scrollbar>(&m_frame, key, axis));
  return m_scrollbars.back().get();
}

void Frame_scrollbars::remove_scrollbar(std::int32_t key) {
  const auto it =
      std::find_if(m_scrollbars.begin(), m_scrollbars.end(), [&](const auto& s) { return s->key() == key; });
  if (it != m_scrollbars.end()) m_scrollbars.erase(it);
}

Scrollbar* Frame_scrollbars::find_scrollbar(std::int32_t key) const noexcept {
  for (const auto& s : m_scrollbars)
    if (s->key() == key) return s.get();
  return nullptr;
}

// May run again and again: the frame's pair is made only while the list is empty. The order of
// creation matters, because the hit tests walk the list and stop at the first match: vertical,
// horizontal, then the charts' scrollbars.
void Frame_scrollbars::prepare_scrollbars() {
  if (!m_host_made_scrollbars && m_scrollbars.empty()) {
    create_scrollbar(Spreadsheet_frame::vertical_scrollbar_key, Scrollbar::vertical)
        ->set_shade(Spreadsheet_frame::scrollbar_start_shade);
    create_scrollbar(Spreadsheet_frame::horizontal_scrollbar_key, Scrollbar::horizontal)
        ->set_shade(Spreadsheet_frame::scrollbar_start_shade);
    m_animator.set_owner_codes(Spreadsheet_frame::horizontal_scrollbar_key, Spreadsheet_frame::vertical_scrollbar_key);
  }
  // Must follow the creation above, as it does nothing while the list is empty.
  prepare_graphics_scrollbars();
  // the contract's margins around the table, HIMETRIC to pixels along x
  const Presentation_contract* contract = m_frame.m_table.contract();
  if (!contract) return;
  // At least 1, because it divides below. The ratio is HIMETRIC per 10000 pixels: with 250000, a
  // margin of 500 becomes 500 * 10000 / 250000 = 20 pixels.
  const std::int32_t ratio = std::max<std::int32_t>(1, screen_ratios().x);
  const std::int32_t mx = static_cast<std::int32_t>(std::int64_t{contract->margins[0]} * 10000 / ratio);
  const std::int32_t my = static_cast<std::int32_t>(std::int64_t{contract->margins[1]} * 10000 / ratio);
  for (const std::int32_t key :
       {Spreadsheet_frame::vertical_scrollbar_key, Spreadsheet_frame::horizontal_scrollbar_key})
    if (Scrollbar* s = find_scrollbar(key)) s->set_slider_margins({mx, my, mx, my});
}

bool Frame_scrollbars::scrollbar_button_down(Vu_point point, unsigned flags) {
  for (const auto& s : m_scrollbars) {
    if (!s->is_shown() || !contains(s->get_rect(), point)) continue;
    // While the scroll mover runs the press is swallowed: the scrollbar does not see it, yet it is
    // reported as taken.
    if (!scroll_mover_running()) s->OnLButtonDown(flags, point);
    return true;
  }
  return false;
}

bool Frame_scrollbars::scrollbar_double_click(Vu_point point, unsigned flags) {
  for (const auto& s : m_scrollbars) {
    if (!s->is_shown() || !contains(s->get_rect(), point)) continue;
    // The second click of a pair counts as a full press of its own. The release is sent right
    // behind it, so a double click leaves no press open.
    s->OnLButtonDown(flags, point);
    s->OnLButtonUp(flags, point);
    return true;
  }
  return false;
}

bool Frame_scrollbars::scrollbar_button_up(Vu_point point, unsigned flags) {
  // a press released off its scrollbar still ends there
  for (const auto& s : m_scrollbars) {
    if (!s->is_pressed()) continue;
    s->OnLButtonUp(flags, point);
    return true;
  }
  return false;
}

bool Frame_scrollbars::scrollbar_mouse_move(Vu_point point, unsigned flags) {
  // A dragged scrollbar comes first and gets the move wherever the pointer is, so a drag goes on
  // when the pointer leaves the bar or crosses another one. Only without a drag does the enabled
  // scrollbar under the pointer get it.
  for (const auto& s : m_scrollbars)
    if (s->dragging()) {
      s->OnMouseMove(flags, point);
      return true;
    }
  for (const auto& s : m_scrollbars)
    if (s->is_shown() && s->IsEnabled() && contains(s->get_rect(), point)) {
      s->OnMouseMove(flags, point);
      return true;
    }
  return false;
}

// take_scrollbar_redraws compares this with the look last painted and skips the redraw when they
// are equal. Whatever changes the drawing of a scrollbar must therefore be part of the look, or
// the change would not show.
Frame_scrollbars::Scrollbar_look Frame_scrollbars::look_of(const Scrollbar& s) {
  // a hidden scrollbar looks the same whatever its shade
  if (!s.is_shown()) return {s.key(), s.get_rect(), {}, 0, false, false, false};
  return {s.key(), s.get_rect(), s.thumb_rect(), s.shade(), true, s.dragging(), s.drawing_with_outline()};
}

void Frame_scrollbars::paint_scrollbars(Vu_canvas& canvas, const std::function<bool(const Vu_rect&)>& whole) {
  for (const auto& s : m_scrollbars) {
    if (s->is_shown()) s->Draw(canvas);
    // The look is recorded only when the paint covered the scrollbar's whole rectangle. After a
    // partial paint old pixels may remain, and a recorded look would suppress the redraw they
    // need. Without the callback nothing is recorded.
    if (!whole || !whole(s->get_rect())) continue;
    const Scrollbar_look look = look_of(*s);
    const auto it = std::find_if(m_painted_looks.begin(), m_painted_looks.end(),
                                 [&](const Scrollbar_look& l) { return l.key == look.key; });
    if (it == m_painted_looks.end())
      m_painted_looks.push_back(look);
    else
      *it = look;
  }
}

// Returns 5 near the top edge, 6 near the bottom, 7 near the left, 8 near the right and 0
// elsewhere, and leaves the scrollbar's key in m_zone_scrollbar_key for notify_scroll.
int Frame_scrollbars::hit_test_scroll_zone(std::int32_t x, std::int32_t y) {
  constexpr std::int32_t depth = Spreadsheet_frame::scroll_zone_pixels;
  // Cleared first, so that a miss leaves no key of an earlier hit for notify_scroll to scroll by.
  m_zone_scrollbar_key = 0;
  if (!m_frame.m_table.presenter()) return 0;
  // the rows never start below the header; what lies empty after them
  const Sheet_zoom z = m_frame.sheet_zoom();
  const std::int32_t header = z.pixels_y(m_frame.header_height());
  const std::int32_t data_height = std::max(0, m_frame.m_view.height() - header);
  std::int32_t rows_end = header;
  iSheet_rows& r = m_frame.m_table.rows();
  // Adds up the rows' pixel heights and stops once they pass the view's bottom. A missing row, or
  // one without an extent, counts with the header's extent, and each row adds at least one pixel.
  for (std::int32_t n = 0; n < r.row_count() && rows_end <= m_frame.m_view.height(); ++n) {
    const Sheet_row* row = r.row_at(n);
    rows_end += std::max(1, z.pixels_y(row && row->extent > 0 ? row->extent : Spreadsheet_frame::header_extent));
  }
  // Space below the rows counts as empty only when the loaded rows reach the last row of the
  // table. In a view 600 high with a 20 pixel header and rows ending at 300, 300 pixels are empty;
  // that is more than half of 580, so the bottom edge gives no zone.
  const bool reaches_end = m_frame.m_table.top_row() + r.row_count() >= m_frame.m_table.total_rows();
  const std::int32_t empty_after = reaches_end ? std::max(0, m_frame.m_view.height() - rows_end) : 0;
  const std::int32_t empty_before = 0;
  // the columns' ends give way to a chart's scrollbar when they cannot move on
  const Frame_scrollbar columns = m_frame.horizontal_scrollbar();
  const bool charts = std::any_of(m_scrollbars.begin(), m_scrollbars.end(),
                                  [](const auto& s) { return is_graphics_key(s->key()); });
  const bool columns_back = !charts || m_frame.m_scroll_x > 0;
  // The last scroll place is max - page + 1: with max 999 and page 400 the columns can move on
  // while m_scroll_x is below 600. Once they cannot, the loop below goes on to the charts'
  // scrollbars.
  const bool columns_on = !charts || m_frame.m_scroll_x < std::max(0, columns.max - columns.page + 1);
  for (const auto& s : m_scrollbars) {
    Vu_rect rect;
    get_scrollbar_rect(rect, s->key());
    if (s->axis() == Scrollbar::vertical) {
      // Both ends of the zone count, and the first scrollbar that matches wins, so where two zones
      // meet in a corner the earlier one in the list decides.
      if (y - rect.top >= 0 && y - rect.top <= depth) {
        m_zone_scrollbar_key = s->key();
        return empty_before <= data_height / 2 ? 5 : 0;
      }
      if (rect.bottom - y >= 0 && rect.bottom - y <= depth) {
        if (empty_after > data_height / 2) return 0;
        m_zone_scrollbar_key = s->key();
        return 6;
      }
    } else {
      const bool own_columns = s->key() == Spreadsheet_frame::horizontal_scrollbar_key;
      if (x - rect.left >= 0 && x - rect.left <= depth && (!own_columns || columns_back)) {
        m_zone_scrollbar_key = s->key();
        return 7;
      }
      if (rect.right - x >= 0 && rect.right - x <= depth && (!own_columns || columns_on)) {
        m_zone_scrollbar_key = s->key();
        return 8;
      }
    }
  }
  return 0;
}

void Frame_scrollbars::notify_scroll(int, std::int32_t amount) {
  // Relies on the last hit_test_scroll_zone for the key; with no zone hit the call does nothing.
  if (m_zone_scrollbar_key != 0) scroll(m_zone_scrollbar_key, scroll_mode::by_amount, amount);
}

void Frame_scrollbars::start_scroll_animation(std::shared_ptr<Holder_animation_job> job, std::uint32_t duration_ms) {
  // A job that already runs is not started over.
  if (!job || job == m_animator.holder_job()) return;
  m_animator.run_holder_job(std::move(job), duration_ms);
}

void Frame_scrollbars::scroll_by_wheel(std::int32_t key, std::int32_t delta) {
  const Scrollbar* s = find_scrollbar(key);
  if (!s) return;
  // The key only selects the axis here; the animator is given the axis and the amount.
  animated_scroll(s->axis(), delta);
}

std::int32_t Frame_scrollbars::get_scroll_position(std::int32_t key) {
  const Scrollbar* s = find_scrollbar(key);
  if (!s) return 0;
  // A chart's position comes from its drawing, the frame's own from the rows or columns. An
  // unknown key has already given 0, the start.
  if (is_graphics_key(key)) return graphics_scroll_position(key);
  return share_of_position(s->axis() == Scrollbar::vertical ? m_frame.vertical_scrollbar()
                                                            : m_frame.horizontal_scrollbar());
}

std::int32_t Frame_scrollbars::get_scroll_page(std::int32_t key) {
  const Scrollbar* s = find_scrollbar(key);
  if (!s) return 10000;
  if (is_graphics_key(key)) return graphics_scroll_page(key);
  const Frame_scrollbar f =
      s->axis() == Scrollbar::vertical ? m_frame.vertical_scrollbar() : m_frame.horizontal_scrollbar();
  // For max 0 and page 0 share_of_page would give 0, a page of no length, so this case is answered
  // as all in view.
  if (f.max <= 0 && f.page <= 0) return 10000;  // nothing to scroll
  return share_of_page(f);
}

// Returns the part of the value that was not scrolled, in the value's own unit: 0 when all of it
// was taken, the whole value for an unknown key.
std::int32_t Frame_scrollbars::scroll(std::int32_t key, int mode, std::int32_t value) {
  const Scrollbar* s = find_scrollbar(key);
  if (!s) return value;
  if (is_graphics_key(key)) {
    post_scrollbar_redraws();
    return scroll_graphics(key, mode, value);
  }
  if (mode == scroll_mode::animated) {
    // The amount counts as taken in full once the animator has it; how far the glide gets is not
    // reported here.
    animated_scroll(s->axis(), value);
    return 0;
  }
  // the scrollbars show where the scroll went
  post_scrollbar_redraws();
  post_bar_repaint();
  return scroll_axis(s->axis(), mode, value);
}

std::int32_t Frame_scrollbars::scroll_row_units() const noexcept {
  // The height of a default row at the current zoom: a height of 500 would give 1000 at 200 %. At
  // least 1, since scroll_axis divides by it.
  return std::max(1, Data_set_spreadsheet_presenter_with_sensors::default_row_height * m_frame.m_zoom / 100);
}

// Amounts are layout units (HIMETRIC at 100 %). Rows scroll by whole rows:
// amounts gather until they make one.
std::int32_t Frame_scrollbars::scroll_axis(int axis, int mode, std::int32_t value) {
  if (axis == Scrollbar::vertical) {
    const long before = m_frame.m_table.top_row();
    switch (mode) {
      case scroll_mode::by_amount: {
        const std::int32_t row = scroll_row_units();
        // With rows of 500, a rest of 300 and a value of 400, want is 700: one row scrolls and 200
        // stays for the next call. Division truncates towards zero, so -700 scrolls one row back
        // and keeps -200.
        const std::int32_t want = m_row_pixels_rest + value;
        const long rows = want / row;
        m_row_pixels_rest = want - static_cast<std::int32_t>(rows * row);
        if (rows == 0) return 0;
        m_frame.scroll_rows(rows);
        const long moved = m_frame.m_table.top_row() - before;
        if (moved == rows) return 0;
        // The table's end stopped the scroll, so the gathered rest is dropped and given back with
        // the rows that did not move: if none of the 700 moved, 700 is returned, earlier rest
        // included.
        m_row_pixels_rest = 0;
        return want - static_cast<std::int32_t>(moved * row);
      }
      case scroll_mode::to_position:
        // The share gives an absolute row while scroll_rows takes a distance, hence the
        // subtraction of the top row.
        m_frame.scroll_rows(place_of_share(m_frame.vertical_scrollbar(), value) - before);
        return 0;
      case scroll_mode::by_lines:
        return m_frame.scroll_rows(value) ? 0 : value;
      case scroll_mode::by_pages:
        return m_frame.scroll_rows(static_cast<long>(value) * m_frame.rows_in_view()) ? 0 : value;
      default:
        return value;
    }
  }
  const std::int32_t before = m_frame.m_scroll_x;
  switch (mode) {
    case scroll_mode::by_amount: {
      // layout units to pixels, and what was not scrolled back again
      const Sheet_zoom z = m_frame.sheet_zoom();
      const std::int32_t pixels = z.pixels_x(value);
      m_frame.scroll_x_to(m_frame.m_scroll_x + pixels);
      // If 1000 units make 40 pixels and only 10 of them could be scrolled, 30 are left and 1000 *
      // 30 / 40 = 750 units go back.
      const std::int32_t unscrolled = pixels - (m_frame.m_scroll_x - before);
      if (unscrolled == 0) return 0;
      return pixels != 0 ? static_cast<std::int32_t>(std::int64_t{value} * unscrolled / pixels) : value;
    }
    case scroll_mode::to_position:
      m_frame.scroll_x_to(static_cast<std::int32_t>(place_of_share(m_frame.horizontal_scrollbar(), value)));
      return 0;
    case scroll_mode::by_lines:
      // At least one pixel per line, so a line still moves the columns when a small zoom rounds
      // its width to 0.
      return m_frame.scroll_x_to(m_frame.m_scroll_x +
                                 value * std::max(1, m_frame.sheet_zoom().pixels_x(scroll_column_units)))
                 ? 0
                 : value;
    case scroll_mode::by_pages:
      return m_frame.scroll_x_to(m_frame.m_scroll_x + value * std::max(1, m_frame.m_view.width())) ? 0 : value;
    default:
      return value;
  }
}

void Frame_scrollbars::post_scrollbar_redraws() {
  for (const auto& bar : m_scrollbars)
    thread_update_queue().post(
        std::make_unique<Update_content_commands>(std::make_unique<Scrollbar_redraw_command>(bar->key(), 0), &m_frame));
}

void Frame_scrollbars::post_bar_repaint() {
  thread_update_queue().add_command(frame_update::repaint, &m_frame);
  // Counts the repaints posted on behalf of the scrollbars, so that take_scrollbar_redraws can
  // drop as many and leave those posted by others. The count must go up with each such post.
  ++m_bar_repaints;
}

void Frame_scrollbars::redraw_scrollbar(std::int32_t key, bool now) {
  if (!find_scrollbar(key)) return;
  Thread_update_queue& queue = thread_update_queue();
  queue.post(std::make_unique<Update_content_commands>(std::make_unique<Scrollbar_redraw_command>(key, 0), &m_frame));
  queue.wake();
  post_bar_repaint();
  queue.wake();
  if (!now) return;
  // Takes the frame's waiting batch out of the queue and handles it in this call; it may hold
  // commands that others posted for the frame as well.
  if (std::unique_ptr<Update_content_commands> batch = queue.take_for_target(&m_frame))
    m_frame.on_update_commands(std::move(batch), 0);
}

void Frame_scrollbars::get_scrollbar_rect(Vu_rect& out, std::int32_t key) {
  if (!is_graphics_key(key)) {
    out = m_frame.m_view;
    if (key == Spreadsheet_frame::horizontal_scrollbar_key) narrow_by_side_charts(out);
    return;
  }
  // a chart's own scrollbar lies along the bottom of its column's strip,
  // above the columns' scrollbar when that shows there
  const int column = graphics_column_of_key(key);
  // A key without a chart column leaves the caller's rectangle as it was, unlike a chart that is
  // out of view, which empties it.
  if (column < 0) return;
  Vu_rect strip = graphics_strip(column);
  if (strip.is_empty()) {
    out = {};
    return;
  }
  if (const Scrollbar* columns = find_scrollbar(Spreadsheet_frame::horizontal_scrollbar_key);
      columns && columns->is_shown()) {
    const Vu_rect below = columns->get_rect();
    // Strips that merely touch do not overlap. Where they do, the chart's strip ends at the top of
    // the columns' scrollbar: 585 instead of 600, say.
    if (below.left < strip.right && strip.left < below.right) strip.bottom = std::min(strip.bottom, below.top);
  }
  out = strip;
}

void Frame_scrollbars::narrow_by_side_charts(Vu_rect& out) {
  const Column_bands bands = m_frame.column_bands();
  const Table_graphics& graphics = m_frame.m_table.graphics();
  for (const int column : graphics.columns()) {
    const Graphics_container* c = graphics.container_of_column(column);
    // Only charts with a scrollbar of their own take room from the columns' scrollbar.
    if (!c || !is_graphics_key(c->get_id()) || !find_scrollbar(c->get_id())) continue;
    const bool left = column < bands.first_scrolling;
    const bool right = bands.first_right_band >= 0 && column >= bands.first_right_band;
    // Charts in the scrolling columns do not narrow it, only those in the fixed bands at either
    // side. In a view from 0 to 1000, a left strip ending at 300 and a right one starting at 800
    // leave 300 to 800.
    if (!left && !right) continue;
    const Vu_rect strip = graphics_strip(column);
    if (strip.is_empty()) continue;
    if (left)
      out.left = std::max(out.left, strip.right);
    else
      out.right = std::min(out.right, strip.left);
  }
  // Strips that meet or cross leave an empty width, not a negative one.
  if (out.right < out.left) out.right = out.left;
}

void Frame_scrollbars::prepare_graphics_scrollbars() {
  // Scrollbars made by the host are left as they are.
  if (m_host_made_scrollbars || m_scrollbars.empty()) return;
  std::vector<std::int32_t> keys;
  const Table_graphics& graphics = m_frame.m_table.graphics();
  for (const int column : graphics.columns()) {
    const Graphics_container* c = graphics.container_of_column(column);
    // an id that is no chart's (none, or a frame scrollbar's) gets no scrollbar
    const std::int32_t key = c ? c->get_id() : 0;
    if (key != 0 && is_graphics_key(key) && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  // Drops the scrollbars of charts that are gone and keeps the rest, with their state. Pointers to
  // the dropped ones, from create_scrollbar or find_scrollbar, are invalid afterwards.
  std::erase_if(m_scrollbars, [&](const std::unique_ptr<Scrollbar>& s) {
    return is_graphics_key(s->key()) && std::find(keys.begin(), keys.end(), s->key()) == keys.end();
  });
  for (const std::int32_t key : keys)
    if (!find_scrollbar(key))
      create_scrollbar(key, Scrollbar::horizontal)->set_shade(Spreadsheet_frame::scrollbar_start_shade);
}

int Frame_scrollbars::graphics_column_of_key(std::int32_t key) const {
  const Table_graphics& graphics = m_frame.m_table.graphics();
  for (const int column : graphics.columns())
    if (const Graphics_container* c = graphics.container_of_column(column); c && c->get_id() == key) return column;
  return -1;
}

// The visible part of a column over the full height of the view. The column's header cell (row -1)
// gives left and right, and the shown area of its band clips them: a column from 200 to 500 in an
// area from 300 to 900 gives 300 to 500. An empty rectangle means nothing of it is in view.
Vu_rect Frame_scrollbars::graphics_strip(int column) {
  Sheet_column_set columns;
  Sheet_layout layout;
  m_frame.update_layout(columns, layout);
  if (column < 0 || column >= layout.column_count) return {};
  Vu_rect r;
  const std::uint32_t bands = layout.get_cells_rect({column, -1, column, -1}, r, sheet_zone::header);
  layout.to_device_rect(r, bands | sheet_zone::header);
  r = normalized(r);
  const Vu_rect shown = normalized(m_frame.shown_area_of(layout, bands));
  const Vu_rect strip{std::max(r.left, shown.left), m_frame.m_view.top, std::min(r.right, shown.right),
                      m_frame.m_view.bottom};
  return strip.right > strip.left ? strip : Vu_rect{};
}

namespace {

// Along time: the drawing's extent, the part in view and what lies beyond it.
struct Chart_extent {
  std::int32_t start = 0, whole = 0, shown = 0;
  // How far the origin can move: a drawing 1000 wide with 250 shown leaves 750, one that fits
  // leaves 0.
  [[nodiscard]] std::int32_t free() const noexcept { return std::max(0, whole - shown); }
};

// All in the drawing's logical units; the visible width comes in pixels and is converted, so that
// the three can be compared.
Chart_extent chart_extent(const CDrawArea& area) {
  const Vu_rect d = area.GetLogDrawingRect();
  return {d.left, std::max(0, d.width()), area.pixels_to_logical(std::max(0, area.GetPhysicalVisibleRect().width()))};
}

}  // namespace

std::int32_t Frame_scrollbars::graphics_scroll_position(std::int32_t key) {
  const int column = graphics_column_of_key(key);
  const Graphics_container* c = column >= 0 ? m_frame.m_table.graphics().container_of_column(column) : nullptr;
  if (!c) return 0;
  const Chart_extent e = chart_extent(const_cast<Graphics_container*>(c)->get_draw_area());
  if (e.free() <= 0) return 0;
  // The origin counts from the drawing's left edge, which need not be 0: with start 100, free 750
  // and origin 475 the share is 375 * 10000 / 750 = 5000.
  const std::int64_t at = std::int64_t{c->get_draw_origin().x} - e.start;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(at * 10000 / e.free(), 0, 10000));
}

std::int32_t Frame_scrollbars::graphics_scroll_page(std::int32_t key) {
  const int column = graphics_column_of_key(key);
  Graphics_container* c = column >= 0 ? m_frame.m_table.graphics().container_of_column(column) : nullptr;
  if (!c) return 10000;
  const Chart_extent e = chart_extent(c->get_draw_area());
  if (e.whole <= 0 || e.shown <= 0) return 10000;  // not laid out yet
  return static_cast<std::int32_t>(std::min<std::int64_t>(10000, std::int64_t{e.shown} * 10000 / e.whole));
}

// Scrolls all charts of the table together, each within its own extent. Only the chart with the
// given key decides what is returned as not scrolled.
std::int32_t Frame_scrollbars::scroll_graphics(std::int32_t key, int mode, std::int32_t value) {
  if (mode == scroll_mode::animated) return value;  // no glide along a chart
  const Sheet_zoom z = m_frame.sheet_zoom();
  std::int64_t asked = 0, moved = 0;
  bool any = false, changed = false;
  Table_graphics& graphics = m_frame.m_table.graphics();
  for (const int column : graphics.columns()) {
    Graphics_container* c = graphics.container_of_column(column);
    if (!c) continue;
    CDrawArea& area = c->get_draw_area();
    const Chart_extent e = chart_extent(area);
    const Vu_point origin = c->get_draw_origin();
    std::int64_t x = origin.x;
    switch (mode) {
      case scroll_mode::to_position:
        x = e.start + std::int64_t{e.free()} * std::clamp(value, 0, 10000) / 10000;
        break;
      case scroll_mode::by_amount:  // layout units
        // Layout units become pixels at the sheet's zoom and then the drawing's units, so a chart
        // moves by the same pixels whatever its own scale.
        x += area.pixels_to_logical(z.pixels_x(value));
        break;
      case scroll_mode::by_lines:
        x += std::int64_t{value} * area.pixels_to_logical(std::max(1, z.pixels_x(500)));
        break;
      case scroll_mode::by_pages:
        x += std::int64_t{value} * std::max(1, e.shown);
        break;
      default:
        return value;
    }
    // free() is never negative, so the upper bound cannot lie below the lower one, which clamp
    // requires.
    const std::int64_t to = std::clamp<std::int64_t>(x, e.start, std::int64_t{e.start} + e.free());
    // Must come before the skip of unmoved charts: a chart already at its end has asked for a
    // distance and moved by none, and that has to be reported.
    if (c->get_id() == key && !any) {
      asked = x - origin.x;
      moved = to - origin.x;
      any = true;
    }
    if (to == origin.x) continue;
    changed = true;
    c->set_draw_origin({static_cast<std::int32_t>(to), origin.y});
    // hit tests meet the drawing where the next paint shows it
    area.SetLogTopLeft(c->get_draw_origin());
  }
  // at once: an edge scroll holds the thread until the button is released
  if (changed && m_frame.m_host) {
    m_frame.m_host->invalidate();
    m_frame.m_host->paint_now();
  }
  if (mode == scroll_mode::to_position || asked == moved) return 0;
  // Lines and pages are all or nothing: any movement counts as done. The test for 0 also protects
  // the division below.
  if (mode != scroll_mode::by_amount || asked == 0) return moved == 0 ? value : 0;
  // With value 400, asked 80 and moved 20, three quarters are left over and 300 is returned.
  return static_cast<std::int32_t>(std::int64_t{value} * (asked - moved) / asked);
}

void Frame_scrollbars::scrollbar_changed(std::int32_t key) {
  if (Data_set_spreadsheet_presenter_with_sensors* p = m_frame.m_table.presenter()) p->store_index_count();
  redraw_scrollbar(key, false);
}

void Frame_scrollbars::end_scroll(std::int32_t key) {
  m_ended_scroll_key = key;
  redraw_scrollbar(key, false);
}

Scrollbar* Frame_scrollbars::scrollbar_at_screen_point(Vu_point screen) {
  // Without a host the point is taken as a client point already.
  const Vu_point p = m_frame.m_host ? m_frame.m_host->screen_to_client(screen) : screen;
  for (const auto& s : m_scrollbars)
    if (s->is_shown() && contains(s->get_rect(), p)) return s.get();
  return nullptr;
}

void Frame_scrollbars::set_scrollbar_shade(std::uint8_t value, bool redraw) {
  for (const auto& s : m_scrollbars) s->set_shade(value);
  // Without the redraw flag the new shade shows only at the next paint.
  if (redraw) redraw_all_scrollbars();
}

void Frame_scrollbars::redraw_all_scrollbars() {
  for (const auto& s : m_scrollbars) redraw_scrollbar(s->key(), false);
}

// Takes the scrollbars' own commands out of the batch and leaves the others in it. True when it
// held a scrollbar redraw, even if no area had to be drawn.
bool Frame_scrollbars::take_scrollbar_redraws(Update_content_commands& batch) {
  bool any = false;
  for (Update_content_command* n = batch.chain.first(); n;) {
    // Read before the command is taken: taking it out destroys it, and its link goes with it.
    Update_content_command* next = n->next;
    if (n->kind == update_command_kind::scrollbar_redraw) {
      const std::int32_t key = static_cast<const Scrollbar_redraw_command&>(*batch.chain.take(n)).key;
      any = true;
      // a hidden one's strip shows the table again; one that shows as it
      // is now needs nothing
      if (m_frame.m_host)
        for (const auto& s : m_scrollbars) {
          if (s->key() != key) continue;
          const Scrollbar_look look = look_of(*s);
          if (std::find(m_painted_looks.begin(), m_painted_looks.end(), look) != m_painted_looks.end()) continue;
          m_frame.m_host->redraw_scrollbar_area(look.rect);
        }
    }
    n = next;
  }
  // With a count of two and three repaints in the batch, the first two go and one stays, so a
  // repaint asked for by other code still happens.
  for (Update_content_command* n = batch.chain.first(); n && m_bar_repaints > 0;) {
    Update_content_command* next = n->next;
    if (n->kind == frame_update::repaint) {
      batch.chain.take(n).reset();
      --m_bar_repaints;
    }
    n = next;
  }
  // A count left over would swallow a later repaint that is not the scrollbars'.
  m_bar_repaints = 0;  // the queue holds none of them now
  return any;
}

bool Frame_scrollbars::scroll_mover_running() const { return m_animator.mover_running(); }

void Frame_scrollbars::animated_scroll(int axis, std::int32_t amount) {
  m_animator.scroll_by_wheel(false, axis, amount, 0);
}

bool Frame_scrollbars::filter_scroll_message(const Scroll_input_message& msg) {
  // Without scrollbars the animator is not asked and the message is reported as not handled.
  if (m_scrollbars.empty()) return false;
  return m_animator.on_input_message(msg);
}
