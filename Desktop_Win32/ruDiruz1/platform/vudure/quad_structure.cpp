#include "platform/vudure/quad_structure.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// |v| without overflow: the one value whose magnitude has no int32 is kept at the largest.
std::int32_t magnitude(std::int32_t v) noexcept {
  if (v >= 0) return v;
  if (v == std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::max();
  return -v;
}

bool overlaps_closed_half_open(const Vu_rect& cell, const Vu_rect& q) noexcept {
  return cell.left <= q.right && q.left < cell.right && cell.top <= q.bottom && q.top < cell.bottom;
}

bool overlaps_closed(const Vu_rect& a, const Vu_rect& b) noexcept {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Whether a (closed) search rect reaches a quadrant, the axes counted on both sides.
bool reaches_quadrant(const Vu_rect& r, std::uint32_t q) noexcept {
  const bool x_ok = (q == quadrant::xpos_ypos || q == quadrant::xpos_yneg) ? r.right >= 0 : r.left <= 0;
  const bool y_ok = (q == quadrant::xpos_ypos || q == quadrant::xneg_ypos) ? r.bottom >= 0 : r.top <= 0;
  return x_ok && y_ok;
}

// Widens by d on each side, staying inside 32 bits.
void grow(Vu_rect& r, std::int32_t dx, std::int32_t dy) noexcept {
  auto sat = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
  };
  r = {sat(std::int64_t{r.left} - dx), sat(std::int64_t{r.top} - dy), sat(std::int64_t{r.right} + dx),
       sat(std::int64_t{r.bottom} + dy)};
}

void clear_stamps(Quad_node* node) {
  if (!node) return;
  node->links.for_each([](Quad_entry* e) { e->element->search_stamp = 0; });
  for (Quad_node* c : node->children) clear_stamps(c);
}

}  // namespace

void Quad_node::child_cell(Vu_rect& out, int index) const noexcept {
  const std::int32_t w = cell.width() / 2;
  const std::int32_t h = cell.height() / 2;
  out.left = cell.left + ((index & 1) ? w : 0);
  out.top = cell.top + ((index & 2) ? h : 0);
  out.right = out.left + w;
  out.bottom = out.top + h;
}

Vu_rect quad_clip_and_mirror(const Vu_rect& in, std::uint32_t q) noexcept {
  Vu_rect r = in;
  const bool x_negative = q == quadrant::xneg_ypos || q == quadrant::xneg_yneg;
  const bool y_negative = q == quadrant::xpos_yneg || q == quadrant::xneg_yneg;
  auto clip = [](std::int32_t v, bool negative) { return negative ? std::min(v, 0) : std::max(v, 0); };
  r.left = magnitude(clip(r.left, x_negative));
  r.right = magnitude(clip(r.right, x_negative));
  r.top = magnitude(clip(r.top, y_negative));
  r.bottom = magnitude(clip(r.bottom, y_negative));
  return normalized(r);
}

void Quad_structure::search(const Vu_rect& in, bool reach, std::vector<Quad_element_info*>& out) {
  m_search_nodes = 0;
  if (!root) return;
  if (++m_search_stamp == 0) {
    clear_stamps(root);
    m_search_stamp = 1;
  }
  const std::uint32_t stamp = m_search_stamp;
  const Vu_rect r = normalized(in);
  // For each level, the levels down to the first one holding anchors: a node
  // of level k reaches as far as a cell of that level, none when there is none.
  constexpr int no_anchor = 64;
  std::array<int, 33> anchor_depth{};
  anchor_depth[32] = no_anchor;
  for (int k = 31; k >= 0; --k)
    anchor_depth[k] = !reach ? no_anchor : anchors_at_level[k] ? 0 : std::min(no_anchor, anchor_depth[k + 1] + 1);
  for (std::uint32_t q : {quadrant::xpos_ypos, quadrant::xneg_ypos, quadrant::xpos_yneg, quadrant::xneg_yneg}) {
    Quad_node* top = quadrant_top(q);
    if (!top || !reaches_quadrant(r, q)) continue;
    const Vu_rect m = quad_clip_and_mirror(r, q);
    // An element is linked from every cell of its level that holds one of its
    // corners, and those cells cover it: a cell that meets the search holds it.
    Quad_node* stack[4 * 32 + 4];
    int depth = 0;
    stack[depth++] = top;
    while (depth > 0) {
      Quad_node* node = stack[--depth];
      ++m_search_nodes;
      const int below = anchor_depth[node->level()];
      Vu_rect mm = m;
      if (below < 32) grow(mm, node->cell.width() >> below, node->cell.height() >> below);
      if (!overlaps_closed_half_open(node->cell, mm)) continue;
      const bool anchors_here = below == 0;
      Vu_rect er;
      node->links.for_each([&](Quad_entry* e) {
        Quad_element_info& el = *e->element;
        if (el.search_stamp == stamp) return;
        er = el.rect;
        if (anchors_here && (el.flags & quad_flag::anchor_placed)) grow(er, node->cell.width(), node->cell.height());
        if (!overlaps_closed(er, r)) return;
        el.search_stamp = stamp;
        out.push_back(&el);
      });
      for (Quad_node* c : node->children)
        if (c) stack[depth++] = c;
    }
  }
  root->links.for_each([&](Quad_entry* e) {
    Quad_element_info& el = *e->element;
    if (el.search_stamp == stamp) return;
    el.search_stamp = stamp;
    out.push_back(&el);
  });
}

void Quad_structure::find_in_rect(const Vu_rect& r, const std::function<void(Quad_element_info&)>& visit) {
  m_found.clear();
  search(r, false, m_found);
  for (Quad_element_info* e : m_found) visit(*e);
}

void Quad_structure::find_reaching(const Vu_rect& r, const std::function<void(Quad_element_info&)>& visit) {
  m_found.clear();
  search(r, true, m_found);
  for (Quad_element_info* e : m_found) visit(*e);
}
