// An ordered index of item pointers: the items in key order in a height-
// balanced tree whose inner nodes have two children and count the items under
// each, and whose leaves hold up to 512 pointers side by side. Positions are
// found by descending the counts; keys by bisection over positions.
//
// Cursors (tIndex_entry) that outlive one operation are guarded: they register
// with the leaf they point into, and every operation that moves items moves
// them too. An entry on an erased item goes to the item that followed it, or
// to the one before when the erased item was the last of the index.
//
// `Keys` gives the order:
//   static std::uint32_t compare(const T& probed, const T& key);
//   static std::uint32_t compare_values(const T& probed, const std::int32_t* keys, int count);
// each answering index_less (the probed item lies before the key),
// index_greater or index_equal. With `Locked` the index is shared/exclusive
// locked around each operation; without, each change records its thread as
// the writer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/threads/rw_lock_guard.h"
#include "platform/viz_os/process_point.h"
#include "platform/viz_os/spin_lock.h"

namespace kernel {

inline constexpr std::uint32_t index_less = 0x10;
inline constexpr std::uint32_t index_greater = 0x100;
inline constexpr std::uint32_t index_equal = 0x1000;
inline constexpr int item_index_leaf_slots = 512;

template <class T, class Keys, bool Locked>
class tIndex;
template <class T, class Keys, bool Locked>
class tIndex_entry;

template <class T, class Keys, bool Locked>
struct tIndex_node {
  using Entry = tIndex_entry<T, Keys, Locked>;
  enum Kind : int { inner = 1, leaf = 2 };

  tIndex_node* left = nullptr;
  tIndex_node* right = nullptr;
  tIndex_node* parent = nullptr;
  tIndex<T, Keys, Locked>* owner = nullptr;
  int height = 1;
  Kind kind = leaf;
  int item_count = 0;
  int left_count = 0;
  int right_count = 0;
  std::unique_ptr<T*[]> items;
  // registered entries, and the thread that holds the guard for a whole step
  Spin_lock_word lock{spin_lock_free};
  Entry* first = nullptr;
  Entry* last = nullptr;
  std::thread::id holder;

  [[nodiscard]] int total() const noexcept { return kind == leaf ? item_count : left_count + right_count; }
  static int height_of(const tIndex_node* n) noexcept { return n ? n->height : 0; }
  [[nodiscard]] int balance() const noexcept { return height_of(left) - height_of(right); }
  void fix_height() noexcept { height = kind == leaf ? 1 : 1 + std::max(height_of(left), height_of(right)); }
};

// Holds a leaf's guard for a step that moves several of its entries; a thread
// that holds it already does not lock again.
template <class Node>
class tIndex_guard_scope {
public:
  explicit tIndex_guard_scope(Node* node) {
    if (!node || node->holder == std::this_thread::get_id()) return;
    spin_lock_acquire(node->lock);
    node->holder = std::this_thread::get_id();
    m_node = node;
  }
  ~tIndex_guard_scope() {
    if (!m_node) return;
    m_node->holder = {};
    spin_lock_release(m_node->lock);
  }
  tIndex_guard_scope(const tIndex_guard_scope&) = delete;
  tIndex_guard_scope& operator=(const tIndex_guard_scope&) = delete;

private:
  Node* m_node = nullptr;
};

template <class T, class Keys, bool Locked>
class tIndex_entry {
public:
  using Node = tIndex_node<T, Keys, Locked>;
  enum State : int { registered = 0, guarded = 1, unguarded = 2 };

  explicit tIndex_entry(bool is_guarded = false) noexcept : m_state(is_guarded ? guarded : unguarded) {}
  tIndex_entry(const tIndex_entry&) = delete;
  tIndex_entry& operator=(const tIndex_entry&) = delete;
  ~tIndex_entry() { release(); }

  [[nodiscard]] bool points_somewhere() const noexcept { return m_leaf && m_slot >= 0 && m_slot < m_leaf->item_count; }
  // The item under the entry; null when it points nowhere.
  [[nodiscard]] T* item() const noexcept { return points_somewhere() ? m_leaf->items[m_slot] : nullptr; }
  // The pointer's place in the leaf, for a caller that moves the item itself (same key).
  [[nodiscard]] T** slot_ref() const noexcept { return points_somewhere() ? &m_leaf->items[m_slot] : nullptr; }
  [[nodiscard]] Node* leaf() const noexcept { return m_leaf; }
  [[nodiscard]] int slot() const noexcept { return m_slot; }
  [[nodiscard]] State state() const noexcept { return m_state; }
  [[nodiscard]] bool is_registered() const noexcept { return m_state == registered; }

  // Takes the other entry's leaf and slot, registering with the new leaf unless unguarded.
  void assign(const tIndex_entry& other) {
    if (this == &other) return;
    set(other.m_leaf, other.m_slot);
  }
  // Unregisters (a registered entry becomes guarded) and points nowhere.
  void release() noexcept {
    unregister();
    m_leaf = nullptr;
    m_slot = -1;
  }
  // Unregisters and becomes unguarded; leaf and slot stay.
  void detach() noexcept {
    unregister();
    m_state = unguarded;
  }
  // The item after (before) this one in key order; past either end `to` points nowhere.
  void step_next(tIndex_entry& to) const {
    Node* leaf = m_leaf;
    int slot = m_slot + 1;
    while (leaf && slot >= leaf->item_count) {
      leaf = tIndex<T, Keys, Locked>::next_leaf(leaf);
      slot = 0;
    }
    to.set(leaf, leaf ? slot : -1);
  }
  void step_prev(tIndex_entry& to) const {
    Node* leaf = m_leaf;
    int slot = m_slot - 1;
    while (leaf && slot < 0) {
      leaf = tIndex<T, Keys, Locked>::prev_leaf(leaf);
      slot = leaf ? leaf->item_count - 1 : -1;
    }
    to.set(leaf, slot);
  }

private:
  friend class tIndex<T, Keys, Locked>;

  void set(Node* leaf, int slot) {
    if (m_state == unguarded) {
      m_leaf = leaf;
      m_slot = leaf ? slot : -1;
      return;
    }
    if (m_leaf != leaf || (leaf && m_state != registered)) {
      unregister();
      m_leaf = leaf;
      if (leaf) link(leaf);
    }
    m_slot = leaf ? slot : -1;
  }
  void link(Node* leaf) {
    tIndex_guard_scope<Node> scope(leaf);
    m_prev = leaf->last;
    m_next = nullptr;
    (leaf->last ? leaf->last->m_next : leaf->first) = this;
    leaf->last = this;
    m_state = registered;
  }
  void unregister() noexcept {
    if (m_state != registered) return;
    if (m_leaf) {
      tIndex_guard_scope<Node> scope(m_leaf);
      (m_prev ? m_prev->m_next : m_leaf->first) = m_next;
      (m_next ? m_next->m_prev : m_leaf->last) = m_prev;
    }
    m_prev = m_next = nullptr;
    m_state = guarded;
  }
  // Moves a registered entry to another leaf while the tree holds both guards.
  void move_to(Node* leaf, int slot) {
    if (m_leaf != leaf) {
      unregister();
      m_leaf = leaf;
      link(leaf);
    }
    m_slot = slot;
  }

  Node* m_leaf = nullptr;
  int m_slot = -1;
  tIndex_entry* m_prev = nullptr;
  tIndex_entry* m_next = nullptr;
  State m_state;
};

template <class T, class Keys, bool Locked>
class tIndex {
public:
  using Node = tIndex_node<T, Keys, Locked>;
  using Entry = tIndex_entry<T, Keys, Locked>;

  explicit tIndex(int key_count = 2) noexcept : m_key_count(key_count) {}
  tIndex(const tIndex&) = delete;
  tIndex& operator=(const tIndex&) = delete;
  ~tIndex() { clear(); }

  [[nodiscard]] int size() const noexcept { return m_count; }
  [[nodiscard]] bool empty() const noexcept { return m_count == 0; }
  [[nodiscard]] int key_count() const noexcept { return m_key_count; }
  [[nodiscard]] const Node* root() const noexcept { return m_root; }
  [[nodiscard]] qThread* writer() const noexcept { return m_writer; }

  // Bisection for a key item; the entry is left on the last probed item and
  // `position` is its place. 0 on an empty index.
  std::uint32_t find(const T& key, Entry& out, int* position = nullptr) {
    Hold hold(*this, Rw_lock_guard::shared);
    return search([&](const T& probed) { return Keys::compare(probed, key); }, out, position);
  }
  std::uint32_t find(const T& key) {
    Entry probe;
    return find(key, probe);
  }

  // Bisection with a low and a high probe over key values (ascending order).
  std::uint32_t find_values(const std::int32_t* keys, int count, Entry& out, int* position = nullptr) {
    Hold hold(*this, Rw_lock_guard::shared);
    Process_point_region region(Process_point::index_search);
    int out_position = -1;
    const int n = m_count;
    if (n <= 0) {
      if (position) *position = out_position;
      return 0;
    }
    auto probe = [&](int p, std::uint32_t& flags) -> T* {
      Node* leaf = nullptr;
      int slot = -1;
      descend(p, leaf, slot);
      T* item = leaf->items[slot];
      Process_point_region compare(Process_point::index_compare);
      flags = Keys::compare_values(*item, keys, std::min(count, m_key_count));
      return item;
    };
    int lo = 0, hi = n - 1;
    bool have_low = false, have_high = false;
    std::uint32_t low_flags = 0, high_flags = 0;
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      std::uint32_t flags = 0;
      probe(mid, flags);
      out_position = mid;
      if (flags == index_less) {
        lo = mid;
        have_low = true;
        low_flags = flags;
      } else {
        hi = mid;
        have_high = true;
        high_flags = flags;
      }
    }
    if (!have_low) probe(lo, low_flags);
    if (!have_high) probe(hi, high_flags);
    int at = hi;
    std::uint32_t result = high_flags;
    if (low_flags == index_equal) {
      at = lo;
      result = index_equal;
      out_position = lo;
    } else if (high_flags == index_equal) {
      at = hi;
      result = index_equal;
      out_position = hi;
    } else if (low_flags == index_greater) {
      at = lo;
      result = low_flags;
    }
    Node* leaf = nullptr;
    int slot = -1;
    descend(at, leaf, slot);
    out.set(leaf, slot);
    if (position) *position = out_position;
    return result;
  }

  // Puts the item at its sorted place; an equal key changes nothing.
  void insert(T* item, Entry* out = nullptr) {
    Hold hold(*this, Rw_lock_guard::exclusive);
    touch();
    Entry probe;
    int position = -1;
    const std::uint32_t flags =
        search([&](const T& probed) { return Keys::compare(probed, *item); }, probe, &position);
    if (flags == index_equal) return;
    Node* leaf = probe.m_leaf;
    int slot = probe.m_slot;
    if (flags == index_less) {
      ++slot;
      if (slot >= leaf->item_count) {
        if (Node* next = next_leaf(leaf)) {
          leaf = next;
          slot = 0;
        }
      }
    }
    probe.release();
    open_slot(item, leaf, slot, out);
  }

  // Finds the key and, when equal, erases its item; `position` is where it was (-1: not found).
  bool erase_key(const T& key, int* position = nullptr) {
    Hold hold(*this, Rw_lock_guard::exclusive);
    Entry probe;
    int p = -1;
    const std::uint32_t flags = search([&](const T& probed) { return Keys::compare(probed, key); }, probe, &p);
    probe.release();
    if (position) *position = flags == index_equal ? p : -1;
    if (flags != index_equal) return false;
    erase_at_locked(p);
    return true;
  }

  // Before (after) the entry's item, without comparing keys; the entry stays on its own item.
  void insert_before(T* item, Entry& at, Entry* out = nullptr) {
    Hold hold(*this, Rw_lock_guard::exclusive);
    touch();
    if (!at.points_somewhere()) return open_slot(item, nullptr, 0, out);
    open_slot(item, at.m_leaf, at.m_slot, out);
  }
  void insert_after(T* item, Entry& at, Entry* out = nullptr) {
    Hold hold(*this, Rw_lock_guard::exclusive);
    touch();
    if (!at.points_somewhere()) return open_slot(item, nullptr, 0, out);
    open_slot(item, at.m_leaf, at.m_slot + 1, out);
  }
  void insert_at(T* item, Node* leaf, int slot, Entry* out = nullptr) {
    Hold hold(*this, Rw_lock_guard::exclusive);
    touch();
    open_slot(item, leaf, slot, out);
  }

  // Removes the entry's item. Registered entries of the leaf (this one too
  // when registered) go to the following item, or to the one before it when
  // the item was the last of the index.
  void erase(Entry& at) {
    if (!at.points_somewhere()) return;
    Hold hold(*this, Rw_lock_guard::exclusive);
    erase_at_locked(position_of(at.m_leaf, at.m_slot));
  }
  // Removes the item at a position; out of range changes nothing.
  void erase_at(int position) {
    Hold hold(*this, Rw_lock_guard::exclusive);
    erase_at_locked(position);
  }

  // The entry on the item at a position; its slot in the leaf, -1 out of range.
  int position_at(int position, Entry& out) {
    Node* leaf = nullptr;
    int slot = -1;
    if (!descend(position, leaf, slot)) {
      out.release();
      return -1;
    }
    out.set(leaf, slot);
    return slot;
  }
  // The position of an entry's item; -1 when it points nowhere.
  [[nodiscard]] int position_of(const Entry& e) const noexcept {
    return e.points_somewhere() ? position_of(e.m_leaf, e.m_slot) : -1;
  }

  void clear() {
    Hold hold(*this, Rw_lock_guard::exclusive);
    touch();
    free_tree(m_root);
    m_root = nullptr;
    m_count = 0;
  }

  // Every item in key order.
  template <class F>
  void for_each(F&& f) const {
    for (const Node* leaf = first_leaf(m_root); leaf; leaf = next_leaf(const_cast<Node*>(leaf)))
      for (int i = 0; i < leaf->item_count; ++i) f(*leaf->items[i]);
  }

  // Empty when counts, heights, balance, key order and registered entries hold.
  [[nodiscard]] std::string check() const {
    std::string why;
    int items = 0;
    const T* previous = nullptr;
    check_node(m_root, nullptr, items, previous, why);
    if (why.empty() && items != m_count) why = "count differs from the leaves";
    return why;
  }

  static Node* first_leaf(Node* n) noexcept {
    while (n && n->kind == Node::inner) n = n->left;
    return n;
  }
  static const Node* first_leaf(const Node* n) noexcept { return first_leaf(const_cast<Node*>(n)); }
  static Node* last_leaf(Node* n) noexcept {
    while (n && n->kind == Node::inner) n = n->right;
    return n;
  }
  // The next (previous) leaf that holds items; null when none.
  static Node* next_leaf(Node* leaf) noexcept {
    for (Node* n = leaf;;) {
      Node* p = n->parent;
      while (p && p->right == n) {
        n = p;
        p = p->parent;
      }
      if (!p) return nullptr;
      Node* l = first_leaf(p->right);
      if (l->item_count > 0) return l;
      n = l;
    }
  }
  static Node* prev_leaf(Node* leaf) noexcept {
    for (Node* n = leaf;;) {
      Node* p = n->parent;
      while (p && p->left == n) {
        n = p;
        p = p->parent;
      }
      if (!p) return nullptr;
      Node* l = last_leaf(p->left);
      if (l->item_count > 0) return l;
      n = l;
    }
  }

private:
  friend class tIndex_entry<T, Keys, Locked>;

  // The index's lock for one operation; nothing for an unlocked index.
  struct No_hold {
    No_hold(tIndex&, int) noexcept {}
  };
  struct Lock_hold {
    Lock_hold(tIndex& index, int mode) : guard(nullptr, &index.m_lock, mode) {}
    Rw_lock_guard guard;
  };
  using Hold = std::conditional_t<Locked, Lock_hold, No_hold>;

  void touch() noexcept {
    if constexpr (!Locked) m_writer = qThread::current();
  }

  bool descend(int p, Node*& leaf, int& slot) const noexcept {
    if (p < 0 || p >= m_count || !m_root) return false;
    Node* n = m_root;
    while (n->kind == Node::inner) {
      if (p < n->left_count) {
        n = n->left;
      } else {
        p -= n->left_count;
        n = n->right;
      }
    }
    leaf = n;
    slot = p;
    return p < n->item_count;
  }

public:
  // The position of a slot of a leaf.
  static int position_of(const Node* leaf, int slot) noexcept {
    int p = slot;
    for (const Node* n = leaf; n->parent; n = n->parent)
      if (n->parent->right == n) p += n->parent->left_count;
    return p;
  }

private:
  template <class Compare>
  std::uint32_t search(Compare&& compare, Entry& out, int* position) {
    Process_point_region region(Process_point::index_search);
    int lo = 0, hi = m_count, last = -1;
    std::uint32_t flags = 0;
    while (lo != hi) {
      const int mid = lo + (hi - lo) / 2;
      Node* leaf = nullptr;
      int slot = -1;
      descend(mid, leaf, slot);
      {
        Process_point_region in_compare(Process_point::index_compare);
        flags = compare(*leaf->items[slot]);
      }
      last = mid;
      if (flags == index_less)
        lo = mid + 1;
      else if (flags == index_greater)
        hi = mid;
      else
        break;
    }
    if (last >= 0) {
      Node* leaf = nullptr;
      int slot = -1;
      descend(last, leaf, slot);
      out.set(leaf, slot);
    }
    if (position) *position = last;
    return flags;
  }

  static Node* new_leaf(tIndex* owner) {
    auto* n = new Node;
    n->owner = owner;
    n->items = std::make_unique<T*[]>(item_index_leaf_slots);  // zero-filled
    return n;
  }

  void open_slot(T* item, Node* leaf, int slot, Entry* out) {
    if (!leaf) {
      if (!m_root) m_root = new_leaf(this);
      leaf = first_leaf(m_root);
      slot = 0;
    }
    slot = std::clamp(slot, 0, leaf->item_count);
    for (Node* n = leaf; n->parent; n = n->parent) ++(n->parent->left == n ? n->parent->left_count : n->parent->right_count);
    bool rotated = false;
    if (leaf->item_count == item_index_leaf_slots) {
      Node* node = leaf;
      split(node, slot, leaf, slot);
      rotated = rebalance_up(node);
      if (!rotated) ++(leaf == node->left ? node->left_count : node->right_count);
    }
    {
      tIndex_guard_scope<Node> scope(leaf);
      if (slot < leaf->item_count) {
        std::memmove(&leaf->items[slot + 1], &leaf->items[slot], sizeof(T*) * static_cast<std::size_t>(leaf->item_count - slot));
        for (Entry* e = leaf->first; e; e = e->m_next)
          if (e->m_slot >= slot) ++e->m_slot;
      }
      leaf->items[slot] = item;
      ++leaf->item_count;
    }
    ++m_count;
    if (rotated) recount(m_root);
    if (out) out->set(leaf, slot);
  }

  // The full leaf becomes an inner node over two half leaves; where the
  // pending insertion goes comes back in (leaf, slot).
  void split(Node* node, int pending, Node*& leaf, int& slot) {
    tIndex_guard_scope<Node> scope(node);
    constexpr int half = item_index_leaf_slots / 2;
    Node* l = new Node;
    l->owner = this;
    l->items = std::move(node->items);
    l->item_count = half;
    Node* r = new_leaf(this);
    std::memcpy(&r->items[0], &l->items[half], sizeof(T*) * half);
    std::fill(&l->items[half], &l->items[item_index_leaf_slots], nullptr);
    r->item_count = half;
    l->parent = r->parent = node;
    node->left = l;
    node->right = r;
    node->kind = Node::inner;
    node->item_count = 0;
    node->left_count = node->right_count = half;
    node->height = 2;
    // the old leaf's entries, to the half they point into (new leaves need no lock)
    for (Entry* e = node->first; e;) {
      Entry* next = e->m_next;
      Node* to = e->m_slot < half ? l : r;
      const int s = e->m_slot < half ? e->m_slot : e->m_slot - half;
      e->m_prev = to->last;
      e->m_next = nullptr;
      (to->last ? to->last->m_next : to->first) = e;
      to->last = e;
      e->m_leaf = to;
      e->m_slot = s;
      e = next;
    }
    node->first = node->last = nullptr;
    if (pending <= half) {
      leaf = l;
      slot = pending;
    } else {
      leaf = r;
      slot = pending - half;
    }
  }

  // Heights from `from` up; the lowest unbalanced ancestor is rotated once.
  bool rebalance_up(Node* from) {
    for (Node* n = from; n; n = n->parent) {
      n->fix_height();
      const int b = n->balance();
      if (b < -1 || b > 1) {
        rotate_balanced(n);
        return true;
      }
    }
    return false;
  }

  Node* rotate_balanced(Node* n) {
    if (n->balance() <= -2) {
      if (n->right->kind == Node::inner && n->right->balance() > 0) rotate_right(n->right);
      return rotate_left(n);
    }
    if (n->left->kind == Node::inner && n->left->balance() < 0) rotate_left(n->left);
    return rotate_right(n);
  }

  void replace_child(Node* old_child, Node* new_child) noexcept {
    Node* p = old_child->parent;
    new_child->parent = p;
    if (!p)
      m_root = new_child;
    else if (p->left == old_child)
      p->left = new_child;
    else
      p->right = new_child;
  }

  Node* rotate_left(Node* x) {
    Node* y = x->right;
    replace_child(x, y);
    x->right = y->left;
    x->right->parent = x;
    y->left = x;
    x->parent = y;
    x->right_count = x->right->total();
    y->left_count = x->total();
    x->fix_height();
    y->fix_height();
    return y;
  }
  Node* rotate_right(Node* x) {
    Node* y = x->left;
    replace_child(x, y);
    x->left = y->right;
    x->left->parent = x;
    y->right = x;
    x->parent = y;
    x->left_count = x->left->total();
    y->right_count = x->total();
    x->fix_height();
    y->fix_height();
    return y;
  }

  static int recount(Node* n) noexcept {
    if (!n) return 0;
    if (n->kind == Node::leaf) return n->item_count;
    n->left_count = recount(n->left);
    n->right_count = recount(n->right);
    return n->left_count + n->right_count;
  }

  void erase_at_locked(int position) {
    Node* leaf = nullptr;
    int slot = -1;
    if (!descend(position, leaf, slot)) return;
    touch();
    for (Node* n = leaf; n->parent; n = n->parent) --(n->parent->left == n ? n->parent->left_count : n->parent->right_count);
    if (leaf->item_count >= 2) {
      remove_in_leaf(leaf, slot);
      --m_count;
      return;
    }
    // the leaf's only item: its entries wait off the tree, then go to the item now at `position`
    std::vector<Entry*> waiting;
    {
      tIndex_guard_scope<Node> scope(leaf);
      for (Entry* e = leaf->first; e; e = e->m_next) waiting.push_back(e);
      for (Entry* e : waiting) {
        e->m_prev = e->m_next = nullptr;
        e->m_state = Entry::guarded;
        e->m_leaf = nullptr;
        e->m_slot = -1;
      }
      leaf->first = leaf->last = nullptr;
      leaf->items[0] = nullptr;
      leaf->item_count = 0;
    }
    --m_count;
    merge_empty(leaf);
    if (m_count == 0 && m_root && m_root->kind == Node::inner && m_root->left_count == 0 && m_root->right_count == 0) {
      free_tree(m_root);
      m_root = nullptr;
    }
    for (Entry* e : waiting) {
      if (m_count == 0) continue;
      Node* to = nullptr;
      int s = -1;
      descend(std::min(position, m_count - 1), to, s);
      e->link(to);
      e->m_leaf = to;
      e->m_slot = s;
    }
  }

  // Two or more items: the leaf closes the gap, entries follow.
  void remove_in_leaf(Node* leaf, int slot) {
    tIndex_guard_scope<Node> scope(leaf);
    const int k = leaf->item_count;
    std::memmove(&leaf->items[slot], &leaf->items[slot + 1], sizeof(T*) * static_cast<std::size_t>(k - slot - 1));
    leaf->items[k - 1] = nullptr;
    leaf->item_count = k - 1;
    Node* next = slot == k - 1 ? next_leaf(leaf) : nullptr;
    for (Entry* e = leaf->first; e;) {
      Entry* following = e->m_next;
      if (e->m_slot > slot) {
        --e->m_slot;
      } else if (e->m_slot == slot && slot == k - 1) {
        if (next)
          e->move_to(next, 0);
        else
          e->m_slot = slot - 1;
      }
      e = following;
    }
  }

  // An empty leaf whose sibling is an empty leaf: the parent becomes one empty
  // leaf, repeated upwards; then the tree above is balanced again.
  void merge_empty(Node* leaf) {
    Node* n = leaf;
    while (n->parent) {
      Node* p = n->parent;
      Node* sibling = p->left == n ? p->right : p->left;
      if (sibling->kind != Node::leaf || sibling->item_count != 0 || n->kind != Node::leaf || n->item_count != 0) break;
      Node* l = p->left;
      Node* r = p->right;
      detach_all(l);
      detach_all(r);
      p->items = std::move(l->items);
      p->kind = Node::leaf;
      p->left = p->right = nullptr;
      p->left_count = p->right_count = 0;
      p->item_count = 0;
      p->height = 1;
      delete l;
      delete r;
      n = p;
    }
    for (Node* a = n->parent; a; a = a->parent) {
      a->fix_height();
      const int b = a->balance();
      if (b < -1 || b > 1) {
        a = rotate_balanced(a);
        recount(m_root);
      }
    }
  }

  static void detach_all(Node* n) noexcept {
    tIndex_guard_scope<Node> scope(n);
    for (Entry* e = n->first; e;) {
      Entry* next = e->m_next;
      e->m_prev = e->m_next = nullptr;
      e->m_leaf = nullptr;
      e->m_slot = -1;
      e->m_state = Entry::guarded;
      e = next;
    }
    n->first = n->last = nullptr;
  }

  static void free_tree(Node* n) noexcept {
    if (!n) return;
    free_tree(n->left);
    free_tree(n->right);
    detach_all(n);
    delete n;
  }

  void check_node(const Node* n, const Node* parent, int& items, const T*& previous, std::string& why) const {
    if (!n || !why.empty()) return;
    if (n->parent != parent) why = "a node's parent link is wrong";
    if (n->kind == Node::leaf) {
      if (n->left || n->right || n->height != 1) why = "a leaf has children or height";
      for (int i = 0; i < n->item_count && why.empty(); ++i) {
        if (previous && Keys::compare(*previous, *n->items[i]) != index_less) why = "items out of key order";
        previous = n->items[i];
      }
      for (const Entry* e = n->first; e && why.empty(); e = e->m_next)
        if (e->m_leaf != n || e->m_slot < 0 || e->m_slot >= n->item_count || e->m_state != Entry::registered)
          why = "a registered entry points outside its leaf";
      items += n->item_count;
      return;
    }
    if (!n->left || !n->right) {
      why = "an inner node lacks a child";
      return;
    }
    if (n->first) why = "an inner node has entries";
    if (n->left_count != n->left->total() || n->right_count != n->right->total()) why = "subtree counts are wrong";
    if (n->height != 1 + std::max(n->left->height, n->right->height)) why = "a height is wrong";
    if (n->balance() < -1 || n->balance() > 1) why = "a node is out of balance";
    check_node(n->left, n, items, previous, why);
    check_node(n->right, n, items, previous, why);
  }

  qThread* m_writer = nullptr;
  int m_key_count;
  Node* m_root = nullptr;
  int m_count = 0;
  Rw_lock m_lock;
};

}  // namespace kernel
