#include "reports/layout_editor.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A cell's box, normalised (a line's run may go left or up).
rp::Rect box_of(const rp::Cell& c) {
  rp::Rect r = c.rect;
  if (r.width < 0) {
    r.left += r.width;
    r.width = -r.width;
  }
  if (r.height < 0) {
    r.top += r.height;
    r.height = -r.height;
  }
  return r;
}

bool inside(const rp::Rect& r, std::int32_t x, std::int32_t y, std::int32_t reach = 0) {
  return x >= r.left - reach && x <= r.left + r.width + reach && y >= r.top - reach && y <= r.top + r.height + reach;
}

bool contains(const rp::Rect& outer, const rp::Rect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

// How near (x, y) is to a line cell's segment, squared.
double distance2_to_line(const rp::Cell& c, double x, double y) {
  const double x1 = c.rect.left, y1 = c.rect.top, dx = c.rect.width, dy = c.rect.height;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double px = x1 + t * dx - x, py = y1 + t * dy - y;
  return px * px + py * py;
}

}  // namespace

Report_layout_editor::Report_layout_editor(rp::CReport& report) : m_report(report) {}

bool Report_layout_editor::set_page(int page) {
  if (page < 0 || page >= page_count() || dragging()) return false;
  m_page = page;
  m_selection.clear();
  m_hover = -1;
  return true;
}

bool Report_layout_editor::is_selected(int cell) const {
  return std::find(m_selection.begin(), m_selection.end(), cell) != m_selection.end();
}

Report_layout_editor::Hit Report_layout_editor::hit(std::int32_t x, std::int32_t y) const {
  if (page_count() == 0) return {};
  const auto& all = cells();
  for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i) {
    if (!is_selected(i) || all[static_cast<std::size_t>(i)].kind == rp::Report_cell_kind::line) continue;
    const rp::Rect r = box_of(all[static_cast<std::size_t>(i)]);
    const rp::Rect handle{r.left + r.width - handle_size / 2, r.top + r.height - handle_size / 2, handle_size,
                          handle_size};
    if (inside(handle, x, y)) return {i, Handle::size};
  }
  for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i) {
    const rp::Cell& c = all[static_cast<std::size_t>(i)];
    const bool hit_it = c.kind == rp::Report_cell_kind::line
                            ? distance2_to_line(c, x, y) <= double(line_reach) * line_reach
                            : inside(box_of(c), x, y);
    if (hit_it) return {i, Handle::body};
  }
  return {};
}

Report_layout_editor::Pointer Report_layout_editor::pointer_at(std::int32_t x, std::int32_t y) const {
  const Hit h = hit(x, y);
  if (h.handle == Handle::size) return Pointer::size;
  if (h.handle == Handle::body) return is_selected(h.cell) ? Pointer::move : Pointer::cross;
  return Pointer::arrow;
}

bool Report_layout_editor::hover(std::int32_t x, std::int32_t y) {
  const int now = dragging() ? -1 : hit(x, y).cell;
  if (now == m_hover) return false;
  m_hover = now;
  return true;
}

void Report_layout_editor::press(std::int32_t x, std::int32_t y, bool toggle) {
  if (page_count() == 0 || dragging()) return;
  m_hover = -1;
  m_start_x = m_last_x = x;
  m_start_y = m_last_y = y;
  m_before = cells();
  m_selection_before = m_selection;
  const Hit h = hit(x, y);
  if (h.handle == Handle::size && !toggle) {
    m_gesture = Gesture::size;
    m_sized = h.cell;
    return;
  }
  if (h.handle == Handle::body) {
    if (toggle) {
      if (is_selected(h.cell))
        m_selection.erase(std::find(m_selection.begin(), m_selection.end(), h.cell));
      else
        m_selection.push_back(h.cell);
      return;  // a toggle moves nothing
    }
    if (!is_selected(h.cell)) m_selection = {h.cell};
    m_gesture = Gesture::move;
    return;
  }
  if (!toggle) m_selection.clear();
  m_gesture = Gesture::band;
}

void Report_layout_editor::drag(std::int32_t x, std::int32_t y) {
  if (m_gesture == Gesture::move) {
    move_selection(x - m_last_x, y - m_last_y);
  } else if (m_gesture == Gesture::size) {
    size_cell(m_sized, x - m_last_x, y - m_last_y);
  }
  m_last_x = x;
  m_last_y = y;
}

std::optional<rp::Rect> Report_layout_editor::band() const {
  if (m_gesture != Gesture::band) return std::nullopt;
  return rp::Rect{std::min(m_start_x, m_last_x), std::min(m_start_y, m_last_y), std::abs(m_last_x - m_start_x),
                  std::abs(m_last_y - m_start_y)};
}

void Report_layout_editor::release(std::int32_t x, std::int32_t y) {
  if (!dragging()) return;
  drag(x, y);
  if (m_gesture == Gesture::band) {
    const rp::Rect b = *band();
    const auto& all = cells();
    for (int i = 0; i < static_cast<int>(all.size()); ++i)
      if (contains(b, box_of(all[static_cast<std::size_t>(i)])) && !is_selected(i)) m_selection.push_back(i);
  } else if (cells() != m_before) {
    // one undo step for the whole gesture
    m_undo.push_back({m_page, std::move(m_before), m_selection_before});
    m_redo.clear();
    ++m_changes;
  }
  m_before.clear();
  m_gesture = Gesture::none;
  m_sized = -1;
}

void Report_layout_editor::move_selection(std::int32_t dx, std::int32_t dy) {
  auto& all = page_cells();
  // the whole selection moves as far as its first blocked cell lets it
  for (const int i : m_selection) {
    const rp::Rect b = box_of(all[static_cast<std::size_t>(i)]);
    dx = std::clamp(dx, -b.left, m_report.paper_width - (b.left + b.width));
    dy = std::clamp(dy, -b.top, m_report.paper_height - (b.top + b.height));
  }
  for (const int i : m_selection) {
    all[static_cast<std::size_t>(i)].rect.left += dx;
    all[static_cast<std::size_t>(i)].rect.top += dy;
  }
}

void Report_layout_editor::size_cell(int cell, std::int32_t dx, std::int32_t dy) {
  if (cell < 0) return;
  rp::Rect& r = page_cells()[static_cast<std::size_t>(cell)].rect;
  r.width = std::clamp(r.width + dx, min_size, m_report.paper_width - r.left);
  r.height = std::clamp(r.height + dy, min_size, m_report.paper_height - r.top);
}

void Report_layout_editor::remember() {
  m_hover = -1;  // the cells may change in number
  m_undo.push_back({m_page, cells(), m_selection});
  m_redo.clear();
  ++m_changes;
}

void Report_layout_editor::select_all() {
  m_selection.clear();
  for (int i = 0; i < static_cast<int>(cells().size()); ++i) m_selection.push_back(i);
}

bool Report_layout_editor::step(bool forward) {
  const int n = page_count() ? static_cast<int>(cells().size()) : 0;
  if (n == 0) return false;
  const int from = m_selection.empty() ? (forward ? -1 : n) : m_selection.front();
  m_selection = {((forward ? from + 1 : from - 1) % n + n) % n};
  return true;
}

bool Report_layout_editor::nudge(std::int32_t dx, std::int32_t dy) {
  if (m_selection.empty() || dragging()) return false;
  const std::vector<rp::Cell> before = cells();
  move_selection(dx, dy);
  if (cells() == before) return false;
  m_undo.push_back({m_page, before, m_selection});
  m_redo.clear();
  ++m_changes;
  return true;
}

bool Report_layout_editor::delete_selection() {
  if (m_selection.empty() || dragging()) return false;
  remember();
  std::vector<int> order = m_selection;
  std::sort(order.rbegin(), order.rend());
  for (const int i : order) page_cells().erase(page_cells().begin() + i);
  m_selection.clear();
  return true;
}

std::string Report_layout_editor::copy_selection() const {
  if (m_selection.empty() || page_count() == 0) return {};
  rp::CReport copied;
  copied.paper_width = m_report.paper_width;
  copied.paper_height = m_report.paper_height;
  copied.pages.emplace_back();
  std::vector<int> order = m_selection;
  std::sort(order.begin(), order.end());  // the page's drawing order
  for (const int i : order) copied.pages.back().cells.push_back(cells()[static_cast<std::size_t>(i)]);
  return rp::format_report(copied);
}

bool Report_layout_editor::paste(std::string_view text, std::string& error) {
  error.clear();
  if (page_count() == 0 || dragging()) {
    error = "There is no page to paste onto.";
    return false;
  }
  rp::CReport copied;
  std::string why;
  if (!rp::parse_report(text, copied, why) || copied.pages.size() != 1 || copied.pages[0].cells.empty()) {
    error = "The clipboard holds no report cells that can be pasted.";
    return false;
  }
  remember();
  std::vector<rp::Cell>& all = page_cells();
  m_selection.clear();
  for (rp::Cell c : copied.pages[0].cells) {
    fit_on_paper(c);
    m_selection.push_back(static_cast<int>(all.size()));
    all.push_back(std::move(c));
  }
  return true;
}

void Report_layout_editor::fit_on_paper(rp::Cell& c) const {
  // shrunk to the paper, then moved inside
  const rp::Rect b = box_of(c);
  const std::int32_t w = std::min(b.width, m_report.paper_width), h = std::min(b.height, m_report.paper_height);
  if (c.kind != rp::Report_cell_kind::line) {
    c.rect.width = w;
    c.rect.height = h;
  } else {
    if (w != b.width) c.rect.width = c.rect.width < 0 ? -w : w;
    if (h != b.height) c.rect.height = c.rect.height < 0 ? -h : h;
  }
  const rp::Rect fitted = box_of(c);
  c.rect.left += std::clamp(fitted.left, 0, m_report.paper_width - fitted.width) - fitted.left;
  c.rect.top += std::clamp(fitted.top, 0, m_report.paper_height - fitted.height) - fitted.top;
}

bool Report_layout_editor::set_cell(int cell, rp::Cell changed) {
  if (page_count() == 0 || dragging() || cell < 0 || cell >= static_cast<int>(cells().size())) return false;
  const rp::Cell& now = cells()[static_cast<std::size_t>(cell)];
  changed.kind = now.kind;
  if (changed.kind != rp::Report_cell_kind::line) {
    changed.rect.width = std::max(changed.rect.width, min_size);
    changed.rect.height = std::max(changed.rect.height, min_size);
  }
  changed.size = std::clamp(changed.size, min_text_size, max_text_size);
  changed.pen = std::clamp(changed.pen, 0, max_pen);
  fit_on_paper(changed);
  if (changed == now) return false;
  remember();
  page_cells()[static_cast<std::size_t>(cell)] = std::move(changed);
  m_selection = {cell};
  return true;
}

bool Report_layout_editor::swap(std::vector<Step>& from, std::vector<Step>& to) {
  if (from.empty() || dragging()) return false;
  Step step = std::move(from.back());
  from.pop_back();
  m_hover = -1;
  m_page = step.page;
  to.push_back({m_page, cells(), m_selection});
  page_cells() = std::move(step.cells);
  m_selection = std::move(step.selection);
  return true;
}

bool Report_layout_editor::undo() {
  if (!swap(m_undo, m_redo)) return false;
  --m_changes;
  return true;
}

bool Report_layout_editor::redo() {
  if (!swap(m_redo, m_undo)) return false;
  ++m_changes;
  return true;
}
