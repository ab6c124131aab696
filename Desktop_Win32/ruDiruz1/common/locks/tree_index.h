#pragma once
// Positions in a kernel row index. An index keeps its rows in a balanced
// tree of blocks; code outside the kernel holds positions through entries.
// A guarded entry is listed in its index's guard list while it has an index,
// so the kernel can reach and fix every entry pointing into the index.

#include <cstdint>

#include "platform/zoZE010/counted_ptr.h"
#include "platform/kernel/threads/rw_lock_guard.h"
#include "platform/viz_os/spin_lock.h"

// A row of tree data; the kernel's tree data defines it.
struct Tree_data_item;

template <class Row>
class tIndex;

template <class Row>
struct tIndex_entry {
  enum Marker : std::uint8_t { listed = 0, guarded = 1, unguarded = 2 };

  Row* current = nullptr;
  tIndex<Row>* index = nullptr;
  tIndex_entry* previous = nullptr;
  tIndex_entry* next = nullptr;
  Marker marker;
  counted_ptr<h_target> data_holder;

  explicit tIndex_entry(bool is_guarded = true) noexcept : marker(is_guarded ? guarded : unguarded) {}
  ~tIndex_entry() { release(); }
  tIndex_entry(const tIndex_entry&) = delete;
  tIndex_entry& operator=(const tIndex_entry& other) { return assign(other); }

  bool is_guarded() const noexcept { return marker != unguarded; }

  // Unlists the entry and clears index, current row and data holder.
  void release();
  // Unlists the entry and clears index and current row; the holder stays.
  void detach();
  // Takes over the other entry's index, current row and data holder.
  tIndex_entry& assign(const tIndex_entry& other);
  // Moves the entry to another index; row and holder unchanged.
  void set_index(tIndex<Row>* new_index);

private:
  void unlist_under_guard();
};

template <class Row>
struct tIndex_guard {
  Spin_lock_word lock{spin_lock_free};
  tIndex_entry<Row>* first = nullptr;
  tIndex_entry<Row>* last = nullptr;

  // Lists the entry at the front.
  void register_entry(tIndex_entry<Row>* entry) {
    Spin_lock_guard hold(lock);
    entry->next = first;
    entry->previous = nullptr;
    entry->marker = tIndex_entry<Row>::listed;
    if (first) first->previous = entry;
    first = entry;
    if (!last) last = entry;
  }

  // The caller holds the spin lock.
  void unlink_entry(tIndex_entry<Row>* entry) noexcept {
    if (!first || !entry) return;
    if (entry == first) first = entry->next;
    if (entry->previous) entry->previous->next = entry->next;
    if (entry->next) entry->next->previous = entry->previous;
    if (entry == last) last = entry->previous;
    entry->next = nullptr;
    entry->previous = nullptr;
  }

  bool is_registered(const tIndex_entry<Row>* entry) const noexcept {
    return entry && (entry == first || entry->previous || entry->next);
  }

  // Walks the listed entries; the caller holds the spin lock.
  template <class F>
  void for_each_unlocked(F f) {
    for (tIndex_entry<Row>* e = first; e; e = e->next) f(*e);
  }
};

// Node of an index's block tree.
template <class Row>
struct tIndex_node {
  enum Kind : int { inner = 1, leaf = 2 };

  tIndex_node* first_child = nullptr;
  tIndex_node* second_child = nullptr;
  tIndex_node* parent = nullptr;
  Kind kind = leaf;
  int row_count = 0;         // leaf: rows held
  int first_child_rows = 0;  // inner: rows under the first child
  Row* rows = nullptr;       // leaf: its rows
};

template <class Row>
class tIndex : public Rw_lock {
public:
  Rw_lock* data_lock = nullptr;  // protects the data collection
  tIndex_node<Row>* root = nullptr;
  long row_count = 0;
  tIndex_guard<Row> guard;

  void register_entry(tIndex_entry<Row>* entry) { guard.register_entry(entry); }

  void unregister_entry(tIndex_entry<Row>* entry) {
    Spin_lock_guard hold(guard.lock);
    if (guard.is_registered(entry)) {
      guard.unlink_entry(entry);
      entry->marker = tIndex_entry<Row>::guarded;
    }
  }
};

template <class Row>
void tIndex_entry<Row>::unlist_under_guard() {
  Spin_lock_guard hold(index->guard.lock);
  if (index->guard.is_registered(this)) {
    index->guard.unlink_entry(this);
    marker = guarded;
  }
}

template <class Row>
void tIndex_entry<Row>::release() {
  if (index && is_guarded()) unlist_under_guard();
  index = nullptr;
  current = nullptr;
  data_holder.release();
}

template <class Row>
void tIndex_entry<Row>::detach() {
  if (index && is_guarded()) index->unregister_entry(this);
  index = nullptr;
  current = nullptr;
}

template <class Row>
tIndex_entry<Row>& tIndex_entry<Row>::assign(const tIndex_entry& other) {
  if (&other == this) return *this;
  if (other.index != index) set_index(other.index);
  current = other.current;
  data_holder.assign(other.data_holder.get());
  return *this;
}

template <class Row>
void tIndex_entry<Row>::set_index(tIndex<Row>* new_index) {
  if (new_index == index) return;
  if (!is_guarded()) {
    index = new_index;
    return;
  }
  if (index) index->unregister_entry(this);
  index = new_index;
  if (index) index->register_entry(this);
}

// The neighbouring leaf on the first-child side, null when none. With
// skip_empty, leaves without rows are passed over.
template <class Row>
tIndex_node<Row>* tIndex_tree_prev_leaf(tIndex_node<Row>* leaf, bool skip_empty) {
  using Node = tIndex_node<Row>;
  for (;;) {
    if (!leaf || leaf->kind != Node::leaf || !leaf->parent || !leaf->parent->first_child) return nullptr;
    Node* from;
    if (leaf->parent->first_child == leaf) {
      Node* n = leaf;
      while (n->parent && n->parent->first_child == n) n = n->parent;
      if (!n->parent) return nullptr;  // the climb reached the root
      from = n->parent;
    } else {
      from = leaf->parent;
    }
    Node* n = from->first_child;
    while (n && n->kind == Node::inner) n = n->second_child ? n->second_child : n->first_child;
    if (!n || n->kind != Node::leaf) return nullptr;
    if (!skip_empty || n->row_count > 0) return n;
    leaf = n;
  }
}

// Follows first-child links as far as they go.
template <class Node>
Node* binary_tree_leftmost(Node* node) noexcept {
  if (!node) return nullptr;
  while (node->first_child) node = node->first_child;
  return node;
}
