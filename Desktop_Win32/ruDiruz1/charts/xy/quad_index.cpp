/*
 * Places chart elements in four trees, one per sign quadrant, and takes them out again. Insertion
 * normalizes the rectangle, finds the quadrants it touches, gives each a top cell, derives one
 * level for all of them, and links the element from the cells holding its mirrored corners.
 * Removal repeats that walk in the same order along the element's circular ring of links, so the
 * element's rect and level must stay unchanged while it is registered. Freeing a node or link
 * moves another one into the gap, so pointers held across a removal can go stale. The check
 * methods recompute the expected structure from the rectangles and compare.
 */
#include "charts/xy/quad_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <sstream>

#include "platform/viz_os/checked.h"

namespace {

constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
constexpr int largest_exponent = 30;  // a cell side of 2^31 has no 32-bit right edge

std::uint8_t quadrant_of(bool x_negative, bool y_negative) noexcept {
  if (x_negative) return y_negative ? quadrant::xneg_yneg : quadrant::xneg_ypos;
  return y_negative ? quadrant::xpos_yneg : quadrant::xpos_ypos;
}

// The cell and m are both axis-aligned, so three corners inside imply the fourth.
bool holds_three_corners(const Vu_rect& cell, const Vu_rect& m) noexcept {
  return quad_point_in_cell({m.left, m.top}, cell) && quad_point_in_cell({m.right, m.top}, cell) &&
         quad_point_in_cell({m.left, m.bottom}, cell);
}

// Widens before subtracting, because int_min to int_max spans more than 32 bits. Expects lo <= hi;
// a reversed pair would wrap to a huge value.
std::uint64_t extent(std::int32_t lo, std::int32_t hi) noexcept {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
}

// The smallest aligned 2^e range at or above e0 that holds [lo, hi]; -1 when none up to 2^30.
int fit_axis(std::int32_t lo, std::int32_t hi, int e0, std::int64_t& start) noexcept {
  for (int e = e0; e <= largest_exponent; ++e) {
    const std::int64_t s = std::int64_t{1} << e;
    // Division truncates toward zero, which rounds down for the non-negative mirrored coordinates.
    // For lo 5, hi 9 and e0 3, the range 0..8 misses 9, so e becomes 4 and 0..16 is taken.
    const std::int64_t t = (static_cast<std::int64_t>(lo) / s) * s;
    if (t <= lo && t + s >= hi) {
      start = t;
      return e;
    }
  }
  return -1;
}

}  // namespace

int quad_log2(std::uint64_t v) noexcept { return v == 0 ? 0 : 63 - std::countl_zero(v); }

std::int8_t quad_level_in_cell(const Vu_rect& rect, const Vu_rect& cell) noexcept {
  // A zero side counts as 1, so the logarithms below have a real value to work on.
  const std::uint64_t cw = std::max<std::uint64_t>(1, extent(cell.left, cell.right));
  const std::uint64_t ch = std::max<std::uint64_t>(1, extent(cell.top, cell.bottom));
  const int o = quad_log2(cw + cw / 2);
  const int u = quad_log2(ch + ch / 2);
  const int w = quad_log2(extent(rect.left, rect.right));
  const int h = quad_log2(extent(rect.top, rect.bottom));
  // Picks the level whose cell side is the first power of two above the extent, so the rectangle
  // reaches into at most two cells per axis and its corners are enough to find them. For width and
  // height 100 in a 1024 square, o is 10 and w is 6: 3 steps below the top's level 20 gives 23,
  // whose side is 2^(30-23) = 128. An extent as large as the cell gives a level above the top,
  // which makes insert_in_quadrant grow the tree.
  const int level = std::min(o - w - 1, u - h - 1) + 30 - (cw < ch ? o : u);
  return static_cast<std::int8_t>(std::clamp(level, -128, 127));
}

Quad_index::Quad_index() {
  m_nodes.reserve_first();
  m_chunks.reserve_first();
  make_root();
}

Quad_index::~Quad_index() {
  m_nodes.release();
  m_chunks.release();
}

// The root's cell starts inside out, so the first min/max in unite_bounds takes over the first
// top's cell unchanged.
void Quad_index::make_root() { root = new_node(nullptr, 0, 0, {int_max, int_max, int_min, int_min}); }

// Classifies the corners and ORs their quadrants. A rectangle from x = -5 to x = 0 stays on the
// negative side, since its right edge is exclusive.
std::uint8_t Quad_index::quadrant_bits(const Vu_rect& r) noexcept {
  std::uint8_t bits = quadrant_of(r.left < 0, r.top < 0);
  // With zero width the far edge is skipped; otherwise a vertical line at x = 0 would also be
  // counted as negative through its right edge.
  const bool x_differs = r.right != r.left;
  const bool y_differs = r.bottom != r.top;
  // The far edges are exclusive: right <= 0 lies on the negative side.
  if (x_differs) bits |= quadrant_of(!(r.right > 0), r.top < 0);
  if (y_differs) bits |= quadrant_of(r.left < 0, !(r.bottom > 0));
  if (x_differs && y_differs) bits |= quadrant_of(!(r.right > 0), !(r.bottom > 0));
  return bits;
}

// The ratio is an integer division, so 10009 by 10 gives 1000 and passes, while 10010 by 10 gives
// 1001 and exceeds. Rectangles with a zero side are never reported.
bool Quad_index::aspect_exceeds(const Vu_rect& r) noexcept {
  const std::uint64_t w = extent(r.left, r.right);
  const std::uint64_t h = extent(r.top, r.bottom);
  if (w == 0 || h == 0) return false;
  return (w > h ? w / h : h / w) > quad_aspect_cap;
}

// Stretches the short side until the ratio is about the cap: 20000 by 10 has ratio 2000, so the
// height becomes 10 * 2000 / 1000 = 20. Call it only after aspect_exceeds, because for a ratio
// below the cap the same formula would shrink the short side.
void Quad_index::adjust_aspect(Vu_rect& r) noexcept {
  const std::int32_t w = r.width();
  const std::int32_t h = r.height();
  if (w <= 0 || h <= 0) return;
  if (w > h) {
    r.bottom = r.top + mul_div(h, w / h, quad_aspect_cap);
  } else {
    r.right = r.left + mul_div(w, h / w, quad_aspect_cap);
  }
}

std::int8_t Quad_index::fit_cell(std::uint8_t& odd, Vu_rect& cell, const Vu_rect& r, std::uint32_t q) {
  odd = 0;
  const std::uint64_t height = extent(r.top, r.bottom);
  const std::uint64_t width = extent(r.left, r.right);
  std::int64_t ty = 0, tx = 0;
  // The search on y starts one exponent higher than on x, so a 100 by 100 rectangle at the origin
  // gets a cell 128 wide and 256 high, and the result is 7.
  const int ey = fit_axis(r.top, r.bottom, height == 0 ? 1 : quad_log2(height) + 2, ty);
  const int ex = fit_axis(r.left, r.right, width <= 1 ? 1 : quad_log2(width) + 1, tx);
  int sx = ex, sy = ey;  // the exponents of the cell's sides
  int result;
  if (q == main_quadrant) {
    // The main quadrant decides which way top cells may be elongated: 1 is narrower on x, 2 is
    // narrower on y, 3 is square. The other quadrants follow this value, so main_quadrant has to
    // be set and fitted first.
    orientation = ex < ey ? 1 : ex > ey ? 2 : 3;
    result = ex <= ey ? ex : ey;
  } else if (ey > ex && (orientation == 2 || orientation == 3)) {
    // This cell would be elongated against the main quadrant's orientation, so its short side is
    // raised to the long one. The start must be realigned to the larger side, or later doublings
    // would not land on aligned cells.
    sx = ey;
    tx = (static_cast<std::int64_t>(r.left) >> ey) << ey;
    result = ey;
  } else if (ex > ey && (orientation == 1 || orientation == 3)) {
    sy = ex;
    ty = (static_cast<std::int64_t>(r.top) >> ex) << ex;
    result = ex;
  } else {
    result = std::min(ex, ey);
  }
  if (result < 0 || sx < 0 || sy < 0) return -1;
  // The side's own bit in the start tells which half of the doubled cell this is: 128..256 has bit
  // 128 set and is the upper half of 0..256, while 0..128 is the lower half. grow_parent relies on
  // these bits.
  if (tx & (std::int64_t{1} << sx)) odd |= 1;
  if (ty & (std::int64_t{1} << sy)) odd |= 2;
  const std::int64_t right = tx + (std::int64_t{1} << sx);
  const std::int64_t bottom = ty + (std::int64_t{1} << sy);
  // A cell that starts at 2^30 with side 2^30 would end at 2^31, one past int_max.
  if (right > int_max || bottom > int_max) return -1;
  cell = {static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty), static_cast<std::int32_t>(right),
          static_cast<std::int32_t>(bottom)};
  return static_cast<std::int8_t>(result);
}

// Keeps root->cell as the bounds of the top cells in real coordinates. Negating swaps the edges,
// as 0..256 becomes 0..-256, hence the normalizing before the min/max.
void Quad_index::unite_bounds(const Vu_rect& m, std::uint32_t q) noexcept {
  Vu_rect c = m;
  if (q == quadrant::xneg_ypos || q == quadrant::xneg_yneg) {
    c.left = -c.left;
    c.right = -c.right;
  }
  if (q == quadrant::xpos_yneg || q == quadrant::xneg_yneg) {
    c.top = -c.top;
    c.bottom = -c.bottom;
  }
  c = normalized(c);
  Vu_rect& r = root->cell;
  r.left = std::min(r.left, c.left);
  r.top = std::min(r.top, c.top);
  r.right = std::max(r.right, c.right);
  r.bottom = std::max(r.bottom, c.bottom);
}

Quad_node* Quad_index::create_top(std::uint32_t q, int level, int position, const Vu_rect& cell) {
  Quad_node* top = new_node(nullptr, level, position, cell);
  unite_bounds(cell, q);
  // The root points to the top, but the top's parent stays null. Loops that climb or prune use
  // that null to recognise a top.
  root->children[quadrant::child_index(q)] = top;
  return top;
}

bool Quad_index::ensure_quadrant_top(const Vu_rect& rect, std::uint32_t q) {
  if (quadrant_top(q)) return true;
  Vu_rect m = quad_clip_and_mirror(rect, q);
  if (aspect_exceeds(m)) adjust_aspect(m);
  std::uint8_t odd = 0;
  Vu_rect cell;
  const int e = fit_cell(odd, cell, m, q);
  if (e < 0) return false;
  create_top(q, 30 - e, odd, cell);
  return true;
}

bool Quad_index::ensure_quadrant_tops(const Quad_element_info& e, std::uint8_t bits) {
  for (std::uint8_t q : quad_order::ensure_order)
    if ((bits & q) && !ensure_quadrant_top(e.rect, q)) return false;
  return true;
}

// A quadrant without a top places no limit and answers the deepest level.
std::int8_t Quad_index::level_in_quadrant(const Vu_rect& rect, std::uint32_t q) const noexcept {
  const Quad_node* top = quadrant_top(q);
  return top ? quad_level_in_cell(rect, top->cell) : static_cast<std::int8_t>(quad_deepest_level);
}

// An element has one level for all its quadrants, so the smallest number, meaning the largest
// cell, wins. The tops must exist already for their cells to count.
std::int8_t Quad_index::level_for(const Vu_rect& rect, std::uint8_t bits) const noexcept {
  int level = quad_deepest_level;
  for (std::uint8_t q : quad_order::register_order)
    if (bits & q) level = std::min<int>(level, level_in_quadrant(rect, q));
  return static_cast<std::int8_t>(level);
}

bool Quad_index::init_range(const Vu_rect& rect) {
  const Vu_rect r = normalized(rect);
  const std::uint8_t bits = quadrant_bits(r);
  std::uint8_t main = 0;
  double best = 0.0;
  for (std::uint8_t q : quad_order::range_order) {
    if (!(bits & q)) continue;
    const Vu_rect m = quad_clip_and_mirror(r, q);
    // The area is computed in double because the product of two 32-bit sides can overflow an
    // integer. On equal areas the earlier quadrant in range_order stays the main one.
    const double area = static_cast<double>(m.width()) * static_cast<double>(m.height());
    if (area > best) {
      best = area;
      main = q;
    }
  }
  // A range without area leaves no candidate, so the all-positive quadrant is used.
  if (main == 0) main = quadrant::xpos_ypos;
  Vu_rect m = quad_clip_and_mirror(r, main);
  if (aspect_exceeds(m)) adjust_aspect(m);
  // Must precede fit_cell, which compares q with main_quadrant to decide whether to set the
  // orientation or follow it.
  main_quadrant = main;
  std::uint8_t odd = 0;
  Vu_rect cell;
  const int e = fit_cell(odd, cell, m, main);
  if (e < 0) return false;
  if (!quadrant_top(main)) create_top(main, 30 - e, odd, cell);
  for (std::uint8_t q : quad_order::range_order)
    if ((bits & q) && q != main && !quadrant_top(q)) create_top(q, 30 - e, odd, cell);
  return true;
}

// Elements are not touched here: their links still point into the emptied pool. The caller has to
// clear them before inserting again, because add_element appends to any ring it finds.
bool Quad_index::reset(const Vu_rect& range) {
  m_nodes.reset();
  m_chunks.reset();
  // The spare chunks belong to the pool just emptied; keeping them would let one chunk be handed
  // out twice.
  m_spare_chunks.clear();
  removal_cursor = nullptr;
  orientation = 0;
  anchors_at_level.fill(0);
  make_root();
  return init_range(range);
}

// --- pools and lists ---

Quad_link_chunk* Quad_index::take_chunk() {
  Quad_link_chunk* c;
  if (!m_spare_chunks.empty()) {
    c = m_spare_chunks.back();
    m_spare_chunks.pop_back();
  } else {
    c = m_chunk_pool->push();
  }
  c->next_free = c->links;
  // last is the final usable slot, not one past it, so a chunk is full when next_free > last.
  c->last = c->links + (quad_links_per_chunk - 1);
  c->next = nullptr;
  return c;
}

// Follows the whole chain, including chunks beyond current that list_pop left attached.
void Quad_index::recycle_chunks(Quad_entry_list& list) {
  for (Quad_link_chunk* c = list.first; c;) {
    Quad_link_chunk* n = c->next;
    m_spare_chunks.push_back(c);
    c = n;
  }
  list.first = list.current = nullptr;
  list.count = 0;
}

// Answers an entry whose fields the caller must fill in. A chunk emptied earlier by list_pop is
// still attached as next and is reused before a new one is taken.
Quad_entry* Quad_index::list_push(Quad_entry_list& list) {
  if (!list.first) list.first = list.current = take_chunk();
  if (list.current->next_free > list.current->last) {
    if (!list.current->next) list.current->next = take_chunk();
    list.current = list.current->next;
    list.current->next_free = list.current->links;
  }
  ++list.count;
  return list.current->next_free++;
}

void Quad_index::list_pop(Quad_entry_list& list) noexcept {
  if (list.count == 0) return;
  --list.current->next_free;
  --list.count;
  // Steps back to the previous chunk, so the newest entry is again just before current->next_free.
  // The chain is singly linked, hence the walk from the first chunk. The first chunk stays current
  // even when the list is empty.
  if (list.current->next_free == list.current->links && list.current != list.first) {
    Quad_link_chunk* c = list.first;
    while (c->next != list.current) c = c->next;
    list.current = c;
  }
}

Quad_node* Quad_index::new_node(Quad_node* parent, int level, int position, const Vu_rect& cell) {
  Quad_node* n = m_nodes.push();
  n->flags = static_cast<std::uint32_t>(level) & quad_node_bits::level_mask;
  n->flags |= static_cast<std::uint32_t>(position & 3) << 5;
  n->cell = cell;
  n->parent = parent;
  n->owner = this;
  n->links.pool = m_chunk_pool;
  n->links.granularity = quad_links_per_chunk;
  n->links.first = n->links.current = take_chunk();
  return n;
}

// Unhooks the node, then moves the pool's last node into its slot and repairs the pointers to the
// moved one: the root, its parent's or the root's child slot, and its children's parent pointers.
// Link chunks stay where they are. Answers the parent at its present address, or null for a top;
// other node pointers held by the caller may now be stale.
Quad_node* Quad_index::free_node(Quad_node* node) {
  Quad_node* parent = node->parent;
  if (parent) {
    // Has to come before the move below: if the parent is itself the last node, the copy must
    // carry the cleared slot.
    parent->children[node->position()] = nullptr;
  } else {
    for (Quad_node*& c : root->children)
      if (c == node) c = nullptr;
  }
  recycle_chunks(node->links);
  Quad_node* last = m_nodes.last();
  if (last != node) {
    if (last == root) {
      root = node;
    } else if (last->parent) {
      last->parent->children[last->position()] = node;
      for (Quad_node* c : last->children)
        if (c) c->parent = node;
    } else {
      for (Quad_node*& c : root->children)
        if (c == last) c = node;
      for (Quad_node* c : last->children)
        if (c) c->parent = node;
    }
    *node = *last;
    // The parent was the node just moved, so its new address is answered.
    if (parent == last) parent = node;
  }
  m_nodes.pop_last();
  return parent;
}

// Frees an empty node and the empty ancestors above it, but keeps the topmost one. Answers that
// top at its present address, or null when nothing was dropped or the node was itself a top.
Quad_node* Quad_index::drop_empty_chain(Quad_node* node) {
  if (node->links.count != 0 || node->has_children()) return nullptr;
  for (;;) {
    Quad_node* p = free_node(node);
    if (!p) return nullptr;
    if (!p->parent) return p;
    if (p->links.count != 0 || p->has_children()) {
      while (p->parent) p = p->parent;
      return p;
    }
    node = p;
  }
}

// Doubles a top cell toward the side its position bits name and puts the new node above it. A top
// at 128..256 on x is an upper half, so the parent is 0..256. Answers null, with nothing changed,
// at level 0 or when the doubled cell leaves 0..int_max.
Quad_node* Quad_index::grow_parent(Quad_node* top, std::uint32_t q) {
  if (top->level() == 0) return nullptr;
  const Vu_rect& c = top->cell;
  std::int64_t l = c.left, t = c.top, r = c.right, b = c.bottom;
  if (top->flags & quad_node_bits::position_x) {
    l = 2 * l - r;
  } else {
    r = 2 * r - l;
  }
  if (top->flags & quad_node_bits::position_y) {
    t = 2 * t - b;
  } else {
    b = 2 * b - t;
  }
  if (l < 0 || t < 0 || r > int_max || b > int_max) return nullptr;
  const std::int64_t w = r - l, h = b - t;
  // The doubled cell is aligned too, so the same bit test gives its own half for the next growth.
  const int position = ((l & w) ? 1 : 0) | ((t & h) ? 2 : 0);
  const Vu_rect cell{static_cast<std::int32_t>(l), static_cast<std::int32_t>(t), static_cast<std::int32_t>(r),
                     static_cast<std::int32_t>(b)};
  Quad_node* parent = new_node(nullptr, top->level() - 1, position, cell);
  parent->children[top->position()] = top;
  top->parent = parent;
  root->children[quadrant::child_index(q)] = parent;
  unite_bounds(cell, q);
  return parent;
}

// Answers null when no quarter holds the point, or when the child is absent and create is false.
Quad_node* Quad_index::child_toward(Vu_point p, Quad_node* node, bool create) {
  for (int i = 0; i < 4; ++i) {
    Vu_rect cell;
    node->child_cell(cell, i);
    if (!quad_point_in_cell(p, cell)) continue;
    if (!node->children[i] && create) node->children[i] = new_node(node, node->level() + 1, i, cell);
    return node->children[i];
  }
  return nullptr;
}

Quad_node* Quad_index::descend_to_level(Vu_point p, Quad_node* node, int level, bool create) {
  while (node && node->level() < level) node = child_toward(p, node, create);
  return node;
}

// --- links ---

void Quad_index::add_element(Quad_node* node, Quad_element_info& e) {
  Quad_entry* link = list_push(node->links);
  link->element = &e;
  link->next = nullptr;
  // Turns the mirrored position back into the real one by flipping the mirrored axes, so
  // current_quadrant must be set beforehand. Child index 3 changes nothing; child index 0 flips
  // both axes, turning position 1 into 2.
  const int real = node->position() ^ (3 - quadrant::child_index(current_quadrant));
  e.flags = static_cast<std::uint8_t>(e.flags | (1u << real));
  if (!e.links) {
    e.links = link;
    link->next = link;
  } else {
    // Appends at the tail, so the ring keeps the order of registration. Removal and check_element
    // depend on that order.
    Quad_entry* last = e.links;
    while (last->next != e.links) last = last->next;
    last->next = link;
    link->next = e.links;
  }
}

// Fills the gap with the list's last entry and redirects what pointed to it: its ring predecessor,
// its element's first link and removal_cursor. The ring of the removed link is not mended, so
// callers must have read link->next before.
void Quad_index::remove_link(Quad_node* node, Quad_entry* link) {
  Quad_entry* z = node->links.last_link();
  if (!z) return;
  if (z != link) {
    Quad_entry* before = z;
    while (before->next != z) before = before->next;
    // For a ring of one link, before is z itself. Setting its next here, ahead of the copy, makes
    // the moved entry point to itself again.
    before->next = link;
    if (z->element->links == z) z->element->links = link;
    if (removal_cursor == z) removal_cursor = link;
    *link = *z;
  }
  list_pop(node->links);
}

// Frees the nodes left empty up to, but not including, the quadrant's top. The answer true tells
// the caller that node pointers it holds may have moved.
bool Quad_index::remove_link_and_prune(Quad_node* node, Quad_entry* link) {
  remove_link(node, link);
  bool freed = false;
  while (node && node->parent && node->links.count == 0 && !node->has_children()) {
    node = free_node(node);
    freed = true;
  }
  return freed;
}

// --- registration ---

void Quad_index::register_corners(Quad_element_info& e, const Vu_rect& m, Quad_node* top, int level) {
  if (level > max_level) max_level = static_cast<std::uint8_t>(level);
  const Vu_point tl{m.left, m.top}, tr{m.right, m.top}, bl{m.left, m.bottom}, br{m.right, m.bottom};
  Quad_node* a = nullptr;
  Quad_node* b = nullptr;
  Quad_node* node = top;
  for (;;) {
    if (quad_point_in_cell(tr, node->cell)) a = node;
    if (quad_point_in_cell(bl, node->cell)) b = node;
    if (node->level() >= level) break;
    node = child_toward(tl, node, true);
  }
  add_element(node, e);
  if (a == node) {
    if (b != node) add_element(descend_to_level(bl, b, level, true), e);
    return;
  }
  add_element(descend_to_level(tr, a, level, true), e);
  if (b == node) return;
  add_element(descend_to_level(bl, b, level, true), e);
  // a and b lie on one path, so the shallower contains the other and with it both far edges, hence
  // the bottom-right corner.
  add_element(descend_to_level(br, a->level() <= b->level() ? a : b, level, true), e);
}

bool Quad_index::insert_in_quadrant(int level, Quad_element_info& e, std::uint32_t q) {
  current_quadrant = q;
  const Vu_rect m = quad_clip_and_mirror(e.rect, q);
  const int ci = quadrant::child_index(q);
  Quad_node* const first_top = root->children[ci];
  if (!first_top) return false;
  const Vu_rect saved_root_cell = root->cell;
  const std::size_t nodes_before = m_nodes.count();
  Quad_node* top = first_top;
  for (;;) {
    // The level test matters as well as the corners: a 600 wide element fits a 1024 cell, but an
    // element asked for a coarser level still needs a taller tree.
    if (holds_three_corners(top->cell, m) && level >= top->level()) {
      if (top != first_top) {
        // Once the tree has grown, an empty old top would be an empty node below a top. Dropping
        // it can move the new top to another slot, so the returned pointer replaces it.
        if (Quad_node* n = drop_empty_chain(first_top)) {
          root->children[ci] = n;
          top = n;
        }
      }
      register_corners(e, m, top, level);
      return true;
    }
    Quad_node* parent = grow_parent(top, q);
    if (!parent) {
      // The nodes grown by this call are the pool's last ones: take them back.
      first_top->parent = nullptr;
      root->children[ci] = first_top;
      root->cell = saved_root_cell;
      while (m_nodes.count() > nodes_before) {
        Quad_node* n = m_nodes.last();
        recycle_chunks(n->links);
        m_nodes.pop_last();
      }
      return false;
    }
    top = parent;
  }
}

// Repeats the walk of register_corners without creating nodes, and pairs each distinct corner cell
// with the next ring link. Answers the link where the following quadrant begins.
Quad_entry* Quad_index::unregister_corners(Quad_element_info& e, const Vu_rect& m, int ci, Quad_entry* first) {
  const int level = e.level;
  const Vu_point tl{m.left, m.top}, tr{m.right, m.top}, bl{m.left, m.bottom}, br{m.right, m.bottom};
  Quad_node* a = nullptr;
  Quad_node* b = nullptr;
  Quad_node* node = root->children[ci];
  while (node) {
    if (quad_point_in_cell(tr, node->cell)) a = node;
    if (quad_point_in_cell(bl, node->cell)) b = node;
    if (node->level() >= level) break;
    node = child_toward(tl, node, false);
  }
  if (!node || node->level() != level || !first) return first;
  // These comparisons are stored before the first removal, because pruning can free or move the
  // nodes a, b and node.
  const bool a_is_first = a == node;
  const bool b_is_first = b == node;
  const bool br_from_a = a && b && a->level() <= b->level();
  // Read before the removal, which may overwrite the slot of first with another element's link.
  removal_cursor = first->next;
  bool moved = remove_link_and_prune(node, first);
  auto corner = [&](Vu_point p, Quad_node* from) {
    // After any node was freed, a and b may be stale, so the descent restarts from the quadrant's
    // top, read again from the root.
    Quad_node* start = moved ? root->children[ci] : from;
    Quad_node* n = start ? descend_to_level(p, start, level, false) : nullptr;
    if (!n || !removal_cursor) return;
    Quad_entry* link = removal_cursor;
    removal_cursor = link->next;
    moved = remove_link_and_prune(n, link) || moved;
  };
  if (a_is_first) {
    if (!b_is_first) corner(bl, b);
  } else {
    corner(tr, a);
    if (!b_is_first) {
      corner(bl, b);
      corner(br, br_from_a ? a : b);
    }
  }
  Quad_entry* next = removal_cursor;
  removal_cursor = nullptr;
  return next;
}

Quad_entry* Quad_index::remove_from_quadrant(Quad_element_info& e, Quad_entry* first, std::uint32_t q) {
  return unregister_corners(e, quad_clip_and_mirror(e.rect, q), quadrant::child_index(q), first);
}

int Quad_index::register_in_quadrants(Quad_element_info& e, int level, std::uint8_t bits) {
  e.level = static_cast<std::int8_t>(level);
  // Counted before the quadrants are tried, so the rollback through unregister_quadrants can take
  // it back even when none succeeded.
  if (e.flags & quad_flag::anchor_placed) ++anchors_at_level[static_cast<std::size_t>(level) & 31u];
  std::uint8_t done = 0;
  for (std::uint8_t q : quad_order::register_order) {
    if (!(bits & q)) continue;
    if (!insert_in_quadrant(level, e, q)) {
      unregister_quadrants(e, done);
      return -1;
    }
    done |= q;
  }
  KAVRA_ASSERT(check_element(e).empty());
  return level;
}

void Quad_index::unregister_quadrants(Quad_element_info& e, std::uint8_t bits) {
  if (e.flags & quad_flag::anchor_placed) {
    std::uint32_t& n = anchors_at_level[static_cast<std::size_t>(e.level) & 31u];
    KAVRA_ASSERT(n > 0);
    if (n > 0) --n;
  }
  // The ring lists the quadrants in register_order, so each call's returned link is the starting
  // point of the next quadrant.
  Quad_entry* link = e.links;
  for (std::uint8_t q : quad_order::register_order)
    if (bits & q) link = remove_from_quadrant(e, link, q);
  e.links = nullptr;
  e.flags &= static_cast<std::uint8_t>(~quad_flag::position_mask);
}

int Quad_index::insert(Quad_element_info& e) {
  e.rect = normalized(e.rect);
  const std::uint8_t bits = quadrant_bits(e.rect);
  // The tops come first because level_for measures the rectangle against their cells.
  if (!ensure_quadrant_tops(e, bits)) return -1;
  return register_in_quadrants(e, level_for(e.rect, bits), bits);
}

// The level is taken as given apart from the cap of 28. A negative level suits no top, so growth
// ends at level 0 and the call answers -1.
int Quad_index::insert_at_level(Quad_element_info& e, int level) {
  e.rect = normalized(e.rect);
  if (level > quad_deepest_level - 1) level = quad_deepest_level;
  const std::uint8_t bits = quadrant_bits(e.rect);
  if (!ensure_quadrant_tops(e, bits)) return -1;
  // A failure in a later quadrant takes back the earlier ones, as insert does.
  return register_in_quadrants(e, level, bits);
}

// Parks the element in the root's own list, outside the four trees, with a ring of one link.
void Quad_index::add_unplaced(Quad_element_info& e) {
  e.level = -1;
  e.flags |= quad_flag::unplaced;
  add_element(root, e);
  KAVRA_ASSERT(check_element(e).empty());
}

void Quad_index::remove(Quad_element_info& e) {
  if (e.flags & quad_flag::unplaced) {
    if (e.links) remove_link(root, e.links);
    e.links = nullptr;
    e.flags &= static_cast<std::uint8_t>(~(quad_flag::unplaced | quad_flag::position_mask));
    return;
  }
  if (!e.links) return;
  // The quadrants are derived again from e.rect, so a caller that moves an element must remove it
  // before changing the rectangle.
  unregister_quadrants(e, quadrant_bits(e.rect));
  KAVRA_ASSERT(check_element(e).empty());
}

// --- invariants ---

std::string Quad_index::check_element(const Quad_element_info& element, std::size_t* ring_links) const {
  const Quad_element_info* e = &element;
  if (!e->links) {
    if ((e->flags & quad_flag::position_mask) != 0) return "an unregistered element with position bits";
    if (e->flags & quad_flag::unplaced) return "an unplaced element without its link";
    return {};
  }
  std::vector<std::pair<const Quad_node*, std::uint8_t>> expected;  // node and real-position bit
  if (e->flags & quad_flag::unplaced) {
    if (e->level != -1) return "an unplaced element whose level is not -1";
    expected.push_back({root, 0});
  } else {
    const std::uint8_t bits = quadrant_bits(e->rect);
    for (std::uint8_t q : quad_order::register_order) {
      if (!(bits & q)) continue;
      const Vu_rect m = quad_clip_and_mirror(e->rect, q);
      const Quad_node* top = quadrant_top(q);
      if (!top) return "an element in a quadrant without a top node";
      const Vu_point corners[4] = {{m.left, m.top}, {m.right, m.top}, {m.left, m.bottom}, {m.right, m.bottom}};
      std::vector<const Quad_node*> used;
      for (const Vu_point& p : corners) {
        const Quad_node* n = top;
        while (n && n->level() < e->level) {
          const Quad_node* next = nullptr;
          for (int i = 0; i < 4 && !next; ++i) {
            Vu_rect cell;
            n->child_cell(cell, i);
            if (quad_point_in_cell(p, cell)) next = n->children[i] ? n->children[i] : nullptr;
          }
          n = next;
        }
        if (!n || n->level() != e->level || !quad_point_in_cell(p, n->cell))
          return "an element corner without a node of its level";
        // Corners sharing a cell have one link, so repeats within a quadrant are skipped, as in
        // register_corners.
        if (std::find(used.begin(), used.end(), n) != used.end()) continue;
        used.push_back(n);
        expected.push_back({n, static_cast<std::uint8_t>(1u << (n->position() ^ (3 - quadrant::child_index(q))))});
      }
    }
  }
  std::uint8_t position_bits = 0;
  const Quad_entry* link = e->links;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    // Coming back to the first link early means the ring closed before the expected cells were
    // used up.
    if (k > 0 && link == e->links) return "an element ring shorter than its corners call for";
    if (link->element != e) return "a ring link of another element";
    bool found = false;
    expected[k].first->links.for_each([&](Quad_entry* l) { found = found || l == link; });
    if (!found) return "a ring link that is not in the node its corner calls for";
    position_bits |= expected[k].second;
    link = link->next;
  }
  if (link != e->links) return "an element ring longer than its corners call for";
  if (!(e->flags & quad_flag::unplaced) && (e->flags & quad_flag::position_mask) != position_bits)
    return "position bits that differ from the linking nodes";
  if (ring_links) *ring_links += expected.size();
  return {};
}

// The list must contain every registered element, unplaced ones included, since their links are
// counted against those found in the nodes.
std::string Quad_index::check(const std::vector<const Quad_element_info*>& elements) const {
  std::ostringstream out;
  std::size_t reached = 0;
  std::size_t links_in_nodes = 0;
  // Walk every node from the root; children must match their parent's cells.
  struct Item {
    const Quad_node* node;
    bool is_top;
  };
  std::vector<Item> stack;
  if (!root) return "no root";
  ++reached;
  links_in_nodes += root->links.count;
  for (int i = 0; i < 4; ++i)
    if (root->children[i]) stack.push_back({root->children[i], true});
  while (!stack.empty()) {
    const Item it = stack.back();
    stack.pop_back();
    const Quad_node* n = it.node;
    ++reached;
    if (!m_nodes.holds(n)) return "a node outside the node pool's slots in use";
    if (it.is_top && n->parent) return "a quadrant top with a parent";
    // Tops are exempt because pruning stops at them and may leave them empty.
    if (!it.is_top && n->links.count == 0 && !n->has_children()) return "an empty node below a quadrant top";
    std::uint32_t counted = 0;
    n->links.for_each([&](Quad_entry*) { ++counted; });
    if (counted != n->links.count) return "a link list whose count differs from its chunks";
    links_in_nodes += counted;
    for (int i = 0; i < 4; ++i) {
      const Quad_node* c = n->children[i];
      if (!c) continue;
      Vu_rect expected;
      n->child_cell(expected, i);
      if (c->parent != n) return "a child whose parent pointer is not its parent";
      if (c->position() != i) return "a child whose position is not its slot";
      if (c->level() != n->level() + 1) return "a child whose level is not its parent's + 1";
      if (!(c->cell == expected)) return "a child cell that is not its parent's quarter";
      stack.push_back({c, false});
    }
  }
  // A difference here means the pool holds a node that the tree has lost.
  if (reached != m_nodes.count()) {
    out << "nodes in use " << m_nodes.count() << " but reachable " << reached;
    return out.str();
  }
  // Every element's ring lists exactly the nodes its corners call for, in order.
  std::size_t ring_links = 0;
  std::array<std::uint32_t, 32> anchors{};
  for (const Quad_element_info* e : elements) {
    if (std::string wrong = check_element(*e, &ring_links); !wrong.empty()) return wrong;
    if (e->links && !(e->flags & quad_flag::unplaced) && (e->flags & quad_flag::anchor_placed))
      ++anchors[static_cast<std::size_t>(e->level) & 31u];
  }
  if (ring_links != links_in_nodes) {
    out << "links in nodes " << links_in_nodes << " but in element rings " << ring_links;
    return out.str();
  }
  // The recount covers placed anchors only, matching what register_in_quadrants adds and
  // unregister_quadrants takes away.
  if (anchors != anchors_at_level) return "anchor counts per level that differ from the anchors registered";
  return {};
}
