/*
 * Keeps rows in order in a height-balanced binary tree: leaves hold arrays of entries, inner nodes
 * hold the entry counts of their two subtrees, from which row numbers are worked out. A cursor
 * names a leaf and a slot. Registered cursors stand in their leaf's list, and insertion, splitting
 * and erasure move them along with their entries. Unregistered ones are not moved; they only go
 * stale when the index's generation changes. An insertion opens a slot, splits a full leaf and
 * rebalances upwards, while an erasure closes the gap and takes an emptied leaf out of the tree.
 */
#include "platform/kernel/tree_data/index_set.h"

#include <algorithm>
#include <vector>

#include "platform/viz_os/process_point.h"

namespace kernel {

namespace {

// A missing child counts as height 0, one less than a leaf's 1.
int height_of(const Index_node* n) noexcept { return n ? n->height : 0; }

Index_node* leftmost_leaf(Index_node* n) noexcept {
  while (n && n->kind == Index_node::inner) n = n->left;
  return n;
}

Index_node* rightmost_leaf(Index_node* n) noexcept {
  while (n && n->kind == Index_node::inner) n = n->right;
  return n;
}

}  // namespace

// --- nodes and leaf order ---

Index_node::~Index_node() {
  // Inner nodes list no cursors, because a split hands them to the new leaves. Cursors that
  // outlive a leaf are emptied here; left in the guarded mode, they register again at their next
  // set().
  if (kind != leaf) return;
  Spin_lock_guard hold(guard.lock);
  for (Index_cursor* c : guard.cursors) {
    c->m_place = -1;
    c->m_leaf = nullptr;
    c->m_index = nullptr;
    c->m_slot = -1;
    c->m_mode = Index_cursor::guarded;
  }
  guard.cursors.clear();
}

// Climbs while the node is a left child, then takes the rightmost leaf of the left subtree beside
// it. Answers null at the first leaf, and at once for a retired leaf, which has no parent.
Index_node* index_tree_prev_leaf(Index_node* leaf, bool skip_empty) noexcept {
  while (leaf && leaf->kind == Index_node::leaf) {
    Index_node* n = leaf;
    while (n->parent && n->parent->left == n) n = n->parent;
    if (!n->parent) return nullptr;
    Index_node* found = rightmost_leaf(n->parent->left);
    if (!skip_empty || !found || found->item_count > 0) return found;
    leaf = found;
  }
  return nullptr;
}

// The mirror of the walk above. With `skip_empty` the leaf found has at least one item, so callers
// may use its slot 0 unchecked.
Index_node* tree_index_find_next_leaf(Index_node* leaf, bool skip_empty) noexcept {
  while (leaf && leaf->kind == Index_node::leaf) {
    Index_node* n = leaf;
    while (n->parent && n->parent->right == n) n = n->parent;
    if (!n->parent) return nullptr;
    Index_node* found = leftmost_leaf(n->parent->right);
    if (!skip_empty || !found || found->item_count > 0) return found;
    leaf = found;
  }
  return nullptr;
}

// --- cursors ---

void Index_cursor::link(Index_node* leaf) {
  // The cursor must be in no list yet. Its place in the list is stored in it, so that taking it
  // off needs no search.
  Spin_lock_guard hold(leaf->guard.lock);
  m_place = static_cast<int>(leaf->guard.cursors.size());
  leaf->guard.cursors.push_back(this);
  m_mode = registered;
}

// The guarded mode left behind means "not listed now, but to be listed at the next set()"; the
// leaf and slot stay as they are.
void Index_cursor::unlink() noexcept {
  if (m_mode != registered || !m_leaf) return;
  Spin_lock_guard hold(m_leaf->guard.lock);
  take_off(m_leaf->guard, this);
  m_mode = guarded;
}

// The caller holds the leaf's lock. The last cursor fills the gap: taking A off [A, B, C] gives
// [C, B] with C's place 0. The place of `c` is cleared last, since `c` may itself be the last one.
void Index_cursor::take_off(Index_leaf_guard& g, Index_cursor* c) noexcept {
  Index_cursor* last = g.cursors.back();
  g.cursors[static_cast<std::size_t>(c->m_place)] = last;
  last->m_place = c->m_place;
  g.cursors.pop_back();
  c->m_place = -1;
}

// The generation changes when the nodes are deleted, so a cursor from before that is refused here
// without its leaf being read. The index itself must still exist.
bool Index_cursor::is_current() const noexcept { return m_leaf && m_index && m_index->generation() == m_generation; }

void Index_cursor::set(Index_node* leaf, int slot) {
  // a registered cursor's leaf is always current; an unregistered one may be
  // a stale address that a new leaf now reuses
  if (leaf && leaf == m_leaf && m_mode == registered) {
    m_slot = slot;
    return;
  }
  // This must come before m_leaf changes: unlinking takes the lock of the old leaf and edits its
  // list.
  unlink();
  m_leaf = leaf;
  m_index = leaf ? leaf->owner : nullptr;
  m_generation = m_index ? m_index->generation() : 0;
  m_slot = leaf ? slot : -1;
  // An unguarded cursor stays out of the lists, so later insertions and erasures do not shift its
  // slot.
  if (m_leaf && m_mode == guarded) link(m_leaf);
}

void Index_cursor::release() {
  unlink();
  m_leaf = nullptr;
  m_index = nullptr;
  m_slot = -1;
}

// The result is an unregistered cursor at the source's position. The generation is taken over
// rather than read anew, so a stale source gives a stale cursor.
Index_cursor& Index_cursor::init_from(const Index_cursor& source) {
  const Index_cursor copy(source);
  unlink();
  m_mode = unguarded;
  m_leaf = copy.m_leaf;
  m_index = copy.m_index;
  m_generation = copy.m_generation;
  m_slot = copy.m_slot;
  return *this;
}

void Index_cursor::unregister_from_node() {
  unlink();
  m_mode = unguarded;
}

// Changes neither the cursor lists nor the generation. A registered cursor moved to another leaf
// this way would remain in the old leaf's list.
void Index_cursor::move_unlocked(Index_node* leaf, int slot) noexcept {
  m_leaf = leaf;
  m_slot = slot;
}

// `to` may be this cursor itself. At the last entry the answer is false and `to` stands on this
// cursor's own entry; a stale cursor releases `to`.
bool Index_cursor::step_next(Index_cursor& to) const {
  if (!is_current()) {
    to.release();
    return false;
  }
  if (m_slot + 1 < m_leaf->item_count) {
    to.set(m_leaf, m_slot + 1);
    return true;
  }
  if (Index_node* next = tree_index_find_next_leaf(m_leaf, true)) {
    to.set(next, 0);
    return true;
  }
  if (&to != this) to.set(m_leaf, m_slot);
  return false;
}

bool Index_cursor::step_prev(Index_cursor& to) const {
  if (!is_current()) {
    to.release();
    return false;
  }
  // The second test matters for an unregistered cursor whose leaf has shrunk: with slot 9 and 4
  // items left, slot 8 holds nothing and must not be given.
  if (m_slot > 0 && m_slot - 1 < m_leaf->item_count) {
    to.set(m_leaf, m_slot - 1);
    return true;
  }
  if (Index_node* prev = index_tree_prev_leaf(m_leaf, true)) {
    to.set(prev, prev->item_count - 1);
    return true;
  }
  if (&to != this) to.set(m_leaf, m_slot);
  return false;
}

// While the index is flagged groups_invalid its group entries do not count as valid, so next_valid
// and prev_valid pass over them.
bool Index_cursor::is_valid() const noexcept {
  const Tree_data_item* it = item();
  if (!it) return false;
  return !((m_index->flags() & Index_set::groups_invalid) && it->is_group_entry());
}

bool Index_cursor::step_to_valid(Index_cursor& to, bool (Index_cursor::*step)(Index_cursor&) const) const {
  if (!is_current()) {
    to.release();
    return false;
  }
  // The walk uses a copy, so `to` is written only once the outcome is known and this cursor keeps
  // its position for the case that no valid entry is found.
  Index_cursor walk(*this);
  while ((walk.*step)(walk)) {
    if (walk.is_valid()) {
      to.set(walk.m_leaf, walk.m_slot);
      return true;
    }
  }
  if (&to != this) to.set(m_leaf, m_slot);
  return false;
}

bool Index_cursor::next_valid(Index_cursor& to) const { return step_to_valid(to, &Index_cursor::step_next); }

bool Index_cursor::prev_valid(Index_cursor& to) const { return step_to_valid(to, &Index_cursor::step_prev); }

// Adds the left subtree's count at each ancestor reached from its right child. Slot 3 of a leaf
// that is the right child of a root with left_count 40 is row 43.
long Index_cursor::row_number() const noexcept {
  if (!points_somewhere()) return -1;
  long row = m_slot;
  for (const Index_node* n = m_leaf; n->parent; n = n->parent)
    if (n->parent->right == n) row += n->parent->left_count;
  return row;
}

// Within one leaf the slots decide without climbing the tree. A stale or empty cursor is neither
// less nor greater than another.
bool tIndex_entry_less(const Index_cursor& a, const Index_cursor& b) noexcept {
  if (!a.is_current() || !b.is_current()) return false;
  if (a.leaf() == b.leaf()) return a.slot() < b.slot();
  return a.row_number() < b.row_number();
}

// --- the tree ---

Index_set::Index_set() = default;

Index_set::~Index_set() { clear(); }

// Tears the tree down under the index's exclusive lock. The insertions and erasures below do not
// take that lock themselves; they lock only the cursor lists of the leaves they touch.
void Index_set::clear() {
  Process_point_region region(Process_point::rw_lock_guard_construction);
  Rw_lock_guard hold(nullptr, &m_lock, Rw_lock_guard::exclusive);
  delete_nodes();
}

void Index_set::delete_nodes() {
  // Raised before the nodes go, so that unregistered cursors count as stale. Registered ones are
  // emptied by the destructors of their leaves.
  m_generation.fetch_add(1, std::memory_order_acq_rel);
  delete_subtree(m_root);
  m_retired.clear();
  m_root = nullptr;
  m_count = 0;
}

// The leaf's sibling moves up into the parent's place, so two nodes leave the tree. A root leaf
// stays even when empty, and the next insertion reuses its slots.
void Index_set::remove_empty_leaf(Index_node* l) {
  if (!l || l == m_root || l->kind != Index_node::leaf || l->item_count != 0 || !l->parent) return;
  {
    // registered cursors point at items: none is left here, but none may stay
    Spin_lock_guard hold(l->guard.lock);
    while (!l->guard.cursors.empty()) drop_cursor(l, l->guard.cursors.back());
  }
  Index_node* parent = l->parent;
  Index_node* sibling = parent->left == l ? parent->right : parent->left;
  Index_node* above = parent->parent;
  replace_child(above, parent, sibling);
  // Both nodes are kept until the next delete_nodes, not freed: unregistered cursors may still
  // hold the leaf's address, and the generation has not changed. Such a cursor then finds a leaf
  // without items, parent or neighbours.
  for (Index_node* gone : {l, parent}) {
    gone->parent = gone->left = gone->right = nullptr;
    gone->kind = Index_node::leaf;
    gone->height = 1;
    gone->item_count = gone->left_count = gone->right_count = 0;
    gone->slots.reset();
    m_retired.emplace_back(gone);
  }
  if (above) rebalance_from(above);
}

void Index_set::delete_subtree(Index_node* node) {
  if (!node) return;
  delete_subtree(node->left);
  delete_subtree(node->right);
  delete node;
}

Index_node* Index_set::new_leaf(Index_node* parent) {
  auto* n = new Index_node;
  n->parent = parent;
  n->owner = this;
  n->kind = Index_node::leaf;
  n->height = 1;
  return n;
}

// Reads just the two children, so they must be up to date first; changes are therefore carried
// from the bottom up.
void Index_set::update(Index_node* n) noexcept {
  if (n->kind != Index_node::inner) return;
  n->height = 1 + std::max(height_of(n->left), height_of(n->right));
  n->left_count = n->left->total();
  n->right_count = n->right->total();
}

// A null parent means the old child was the root. The old child's own links are left for the
// caller to set.
void Index_set::replace_child(Index_node* parent, Index_node* old_child, Index_node* new_child) {
  new_child->parent = parent;
  if (!parent)
    m_root = new_child;
  else if (parent->left == old_child)
    parent->left = new_child;
  else
    parent->right = new_child;
}

// x->left must be an inner node, since its right subtree changes hands. The row order stays the
// same and leaves keep their addresses, so cursors need no change.
void Index_set::rotate_right(Index_node* x) {
  Index_node* y = x->left;
  replace_child(x->parent, x, y);
  x->left = y->right;
  x->left->parent = x;
  y->right = x;
  x->parent = y;
  // x comes first because it is now a child of y, whose height and counts are computed from it.
  update(x);
  update(y);
}

void Index_set::rotate_left(Index_node* x) {
  Index_node* y = x->right;
  replace_child(x->parent, x, y);
  x->right = y->left;
  x->right->parent = x;
  y->left = x;
  x->parent = y;
  update(x);
  update(y);
}

// Climbs to the root, renewing counts and heights on the way and rotating where the heights differ
// by more than 1.
void Index_set::rebalance_from(Index_node* node) {
  for (Index_node* n = node; n;) {
    update(n);
    const int balance = height_of(n->left) - height_of(n->right);
    if (balance > 1) {
      Index_node* l = n->left;
      // A left child that leans right is rotated first. With left height 3 and right height 1, and
      // the left child's own subtrees 1 and 2 high, a single right rotation would leave the
      // difference at 2.
      if (height_of(l->left) - height_of(l->right) < 0) rotate_left(l);
      rotate_right(n);
      n = n->parent;  // the subtree's new top
    } else if (balance < -1) {
      Index_node* r = n->right;
      if (height_of(r->left) - height_of(r->right) > 0) rotate_right(r);
      rotate_left(n);
      n = n->parent;
    }
    n = n->parent;
  }
}

// The leaf must be full, as the upper half is copied up to the array's end. The node keeps its
// place in the tree and becomes the inner parent of two new leaves, so the caller has to rebalance
// from it.
void Index_set::split(Index_node* l) {
  Index_node* a = new_leaf(l);
  Index_node* b = new_leaf(l);
  constexpr int half = index_leaf_slots / 2;
  a->slots = std::move(l->slots);
  a->item_count = half;
  b->slots = std::make_unique<Tree_data_item[]>(index_leaf_slots);
  std::copy(a->slots.get() + half, a->slots.get() + index_leaf_slots, b->slots.get());
  b->item_count = l->item_count - half;
  {
    Spin_lock_guard hold(l->guard.lock);
    std::vector<Index_cursor*> moving = std::move(l->guard.cursors);
    l->guard.cursors.clear();
    // Registered cursors follow their entries: one at slot half + 3 comes to slot 3 of the right
    // leaf. link() locks the new leaf while the old one's lock is still held.
    for (Index_cursor* c : moving) {
      c->m_place = -1;
      c->m_mode = Index_cursor::guarded;
      if (c->m_slot < half)
        c->m_leaf = a;
      else {
        c->m_leaf = b;
        c->m_slot -= half;
      }
      c->link(c->m_leaf);
    }
  }
  l->kind = Index_node::inner;
  l->left = a;
  l->right = b;
  l->left_count = a->item_count;
  l->right_count = b->item_count;
  l->height = 2;
}

// Opens slot `a` and answers where it really is, since a split may move it to another leaf. The
// slot's content is not set here: the caller writes the item and counts it in m_count.
Index_set::Slot Index_set::make_slot(Index_node* l, int a) {
  if (!l) {
    if (!m_root) {
      m_root = new_leaf(nullptr);
      m_root->slots = std::make_unique<Tree_data_item[]>(index_leaf_slots);
    }
    l = leftmost_leaf(m_root);
    a = 0;
  }
  if (l->item_count == index_leaf_slots) {
    split(l);
    Index_node* receiving = l->left;
    // A slot equal to half stays in the left leaf, as an append after its last item, so nothing
    // has to be shifted.
    if (a > index_leaf_slots / 2) {
      receiving = l->right;
      a -= index_leaf_slots / 2;
    }
    rebalance_from(l);
    l = receiving;
  }
  {
    Spin_lock_guard hold(l->guard.lock);
    if (a < l->item_count) {
      std::copy_backward(l->slots.get() + a, l->slots.get() + l->item_count, l->slots.get() + l->item_count + 1);
      // Cursors at or after the opened slot move on with their entries; one right before it stays.
      for (Index_cursor* c : l->guard.cursors)
        if (c->m_slot >= a) ++c->m_slot;
    }
    ++l->item_count;
  }
  // Needed even after a split, because that rebalancing ran before the new item was counted.
  for (Index_node* n = l->parent; n; n = n->parent) update(n);
  return {l, a};
}

// The new entry goes right after `c`, or to the end when `c` points nowhere in this index.
// Repeated calls with the same `c` build reverse order: after A, inserting B and then C gives A,
// C, B.
void Index_set::insert_after(const Tree_data_item& item, Index_cursor& c, Index_cursor* out) {
  Index_node* leaf = nullptr;
  int a = 0;
  if (c.points_somewhere() && c.index() == this) {
    leaf = c.leaf();
    a = c.slot() + 1;
    if (a >= leaf->item_count) {
      // After the last entry of a leaf the item goes to the front of the next leaf, which is the
      // same place in row order; without a next leaf it is appended here.
      if (Index_node* next = tree_index_find_next_leaf(leaf, true)) {
        leaf = next;
        a = 0;
      }
    }
  } else if (m_count > 0) {
    leaf = rightmost_leaf(m_root);
    a = leaf->item_count;
  }
  Slot s = make_slot(leaf, a);
  ++m_count;
  s.leaf->slots[s.slot] = item;
  Index_cursor fresh;
  fresh.set(s.leaf, s.slot);
  if (out) out->set(s.leaf, s.slot);
  // `c` is set again from the new entry, because a shift or split does not carry an unregistered
  // cursor along. It ends on the entry before the new one, or released if there is none.
  if (!fresh.step_prev(c)) c.release();
}

// The counterpart of insert_after: the new entry goes before `p`, and `p` ends on the entry that
// follows it. With no position in this index the item is appended and `p` is released.
void Index_set::insert_at(const Tree_data_item& item, Index_cursor& p, Index_cursor* out) {
  Index_node* leaf = nullptr;
  int a = 0;
  if (p.points_somewhere() && p.index() == this) {
    leaf = p.leaf();
    a = p.slot();
  } else if (m_count > 0) {
    leaf = rightmost_leaf(m_root);
    a = leaf->item_count;
  }
  Slot s = make_slot(leaf, a);
  ++m_count;
  s.leaf->slots[s.slot] = item;
  Index_cursor fresh;
  fresh.set(s.leaf, s.slot);
  if (out) out->set(s.leaf, s.slot);
  if (!fresh.step_next(p)) p.release();
}

void Index_set::push_back(const Tree_data_item& item, Index_cursor* out) {
  Index_cursor end;
  insert_after(item, end, out);
}

// For callers that already hold the leaf's lock; release() would try to take it a second time.
void Index_set::drop_cursor(Index_node* l, Index_cursor* c) {
  Index_cursor::take_off(l->guard, c);
  c->m_mode = Index_cursor::guarded;
  c->m_leaf = nullptr;
  c->m_index = nullptr;
  c->m_slot = -1;
}

// Registered cursors on the erased entry are emptied and later ones move down: with slot 5 erased,
// 2 stays 2 and 7 becomes 6. `p` ends on the following entry, or released after the last one.
void Index_set::erase(Index_cursor& p) {
  if (!p.points_somewhere() || p.index() != this) return;
  // Read before the loop, which empties `p` too if it is registered.
  Index_node* l = p.leaf();
  const int s = p.slot();
  {
    Spin_lock_guard hold(l->guard.lock);
    std::vector<Index_cursor*>& cursors = l->guard.cursors;
    for (std::size_t i = 0; i < cursors.size();) {
      Index_cursor* c = cursors[i];
      if (c->m_slot == s) {
        drop_cursor(l, c);  // the last one takes its place
        continue;
      }
      if (c->m_slot > s) --c->m_slot;
      ++i;
    }
    std::copy(l->slots.get() + s + 1, l->slots.get() + l->item_count, l->slots.get() + s);
    --l->item_count;
  }
  --m_count;
  for (Index_node* n = l->parent; n; n = n->parent) update(n);
  if (s < l->item_count) {
    p.set(l, s);
    return;
  }
  // The neighbour must be found while the leaf still has its parent; once removed, it leads
  // nowhere.
  Index_node* next = tree_index_find_next_leaf(l, true);
  if (l->item_count == 0) remove_empty_leaf(l);
  if (next)
    p.set(next, 0);
  else
    p.release();
}

void Index_set::erase_all(std::vector<Position> positions) {
  // Positions outside this index or past a leaf's items are ignored. The leaf addresses themselves
  // must still be readable.
  std::erase_if(positions, [this](const Position& p) {
    return !p.leaf || p.leaf->owner != this || p.leaf->kind != Index_node::leaf || p.slot < 0 ||
           p.slot >= p.leaf->item_count;
  });
  // Sorting only brings each leaf's positions together with rising slots; the order among leaves
  // is by address and has no bearing on the result.
  std::sort(positions.begin(), positions.end(), [](const Position& a, const Position& b) {
    return a.leaf != b.leaf ? std::less<>()(a.leaf, b.leaf) : a.slot < b.slot;
  });
  // Duplicates would stall the matching below: with slots 2, 2, 5 it would wait at the second 2
  // and leave slot 5 in place.
  positions.erase(std::unique(positions.begin(), positions.end(),
                              [](const Position& a, const Position& b) { return a.leaf == b.leaf && a.slot == b.slot; }),
                  positions.end());
  std::vector<int> moved_to(index_leaf_slots);
  std::vector<Index_node*> emptied;
  for (std::size_t first = 0; first < positions.size();) {
    Index_node* l = positions[first].leaf;
    std::size_t end = first;
    while (end < positions.size() && positions[end].leaf == l) ++end;
    {
      Spin_lock_guard hold(l->guard.lock);
      // each slot's new place, -1 for those taken out
      int kept = 0;
      std::size_t next = first;
      // Closes all the gaps in one pass. Of 5 items with slots 1 and 3 taken out, 0, 2 and 4 go to
      // 0, 1 and 2, and moved_to reads 0, -1, 1, -1, 2.
      for (int s = 0; s < l->item_count; ++s) {
        if (next < end && positions[next].slot == s) {
          moved_to[static_cast<std::size_t>(s)] = -1;
          ++next;
          continue;
        }
        moved_to[static_cast<std::size_t>(s)] = kept;
        if (kept != s) l->slots[kept] = l->slots[s];
        ++kept;
      }
      std::vector<Index_cursor*>& cursors = l->guard.cursors;
      for (std::size_t i = 0; i < cursors.size();) {
        Index_cursor* c = cursors[i];
        const int to = moved_to[static_cast<std::size_t>(c->m_slot)];
        if (to < 0) {
          drop_cursor(l, c);  // the last one takes its place
          continue;
        }
        c->m_slot = to;
        ++i;
      }
      m_count -= l->item_count - kept;
      l->item_count = kept;
    }
    for (Index_node* n = l->parent; n; n = n->parent) update(n);
    if (l->item_count == 0) emptied.push_back(l);
    first = end;
  }
  // If every leaf was emptied, the last one left has become the root by its turn and stays as the
  // empty index's leaf.
  for (Index_node* l : emptied) remove_empty_leaf(l);
}

// The inverse of row_number: with left_count 40 at the root, row 43 becomes row 3 of the right
// subtree. A row out of range answers false and leaves `to` untouched.
bool Index_set::locate(long row, Index_cursor& to) const {
  if (row < 0 || row >= m_count || !m_root) return false;
  Index_node* n = m_root;
  while (n->kind == Index_node::inner) {
    if (row < n->left_count)
      n = n->left;
    else {
      row -= n->left_count;
      n = n->right;
    }
  }
  if (row >= n->item_count) return false;
  to.set(n, static_cast<int>(row));
  return true;
}

namespace {

bool fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

// Stops at the first broken rule. The children are checked before the parent's counts, height and
// balance, so these are compared with subtrees already found sound.
bool check_node(const Index_node* n, const Index_set* owner, std::string* why) {
  if (n->owner != owner) return fail(why, "node of another index");
  if (n->kind == Index_node::leaf) {
    if (n->left || n->right) return fail(why, "leaf with children");
    if (!n->slots) return fail(why, "leaf without slots");
    if (n->item_count < 0 || n->item_count > index_leaf_slots) return fail(why, "leaf count out of range");
    if (n->height != 1) return fail(why, "leaf height");
    return true;
  }
  if (!n->left || !n->right) return fail(why, "inner node without two children");
  if (n->slots) return fail(why, "inner node with slots");
  if (n->left->parent != n || n->right->parent != n) return fail(why, "parent link");
  if (!check_node(n->left, owner, why) || !check_node(n->right, owner, why)) return false;
  if (n->left_count != n->left->total() || n->right_count != n->right->total()) return fail(why, "subtree counts");
  if (n->height != 1 + std::max(n->left->height, n->right->height)) return fail(why, "height");
  if (std::abs(n->left->height - n->right->height) > 1) return fail(why, "balance");
  return true;
}

}  // namespace

// Verifies the tree first, then the cursor lists. It takes no lock, so nothing may change the
// index meanwhile.
bool Index_set::check(std::string* why) const {
  if (!m_root) return m_count == 0 ? true : fail(why, "count without root");
  if (m_root->parent) return fail(why, "root with parent");
  if (!check_node(m_root, this, why)) return false;
  if (m_root->total() != m_count) return fail(why, "index count");
  // registered cursors: each list well linked, each cursor on its leaf
  std::vector<const Index_node*> stack{m_root};
  while (!stack.empty()) {
    const Index_node* n = stack.back();
    stack.pop_back();
    if (n->kind == Index_node::inner) {
      stack.push_back(n->left);
      stack.push_back(n->right);
      continue;
    }
    for (std::size_t i = 0; i < n->guard.cursors.size(); ++i) {
      const Index_cursor* c = n->guard.cursors[i];
      if (c->m_place != static_cast<int>(i)) return fail(why, "cursor out of its place");
      if (c->m_leaf != n) return fail(why, "registered cursor on another leaf");
      // set() moves a registered cursor within its leaf without renewing the generation, which
      // relies on this rule.
      if (c->m_index != this || c->m_generation != generation()) return fail(why, "registered cursor of another index");
      if (c->m_mode != Index_cursor::registered) return fail(why, "listed cursor not registered");
      if (c->m_slot < 0 || c->m_slot >= n->item_count) return fail(why, "registered cursor past the leaf's items");
    }
  }
  return true;
}

}  // namespace kernel
