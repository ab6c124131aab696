// The index of a data set: Tree_data_items in row order in a height-balanced
// tree whose inner nodes have two children and whose leaves hold up to 512
// items side by side. Cursors into it may register with their leaf; the tree
// keeps registered cursors on their items when items move.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/threads/rw_lock_guard.h"
#include "platform/viz_os/spin_lock.h"
#include "platform/kernel/tree_data/tree_data_item.h"

namespace kernel {

class Index_set;
class Index_cursor;

inline constexpr int index_leaf_slots = 512;

// The registered cursors of one leaf, side by side: a change of the leaf
// reads them in one sweep, each cursor's place in the array kept in the cursor.
struct Index_leaf_guard {
  Spin_lock_word lock{spin_lock_free};
  std::vector<Index_cursor*> cursors;
};

struct Index_node {
  enum Kind : int { inner = 1, leaf = 2 };

  Index_node* left = nullptr;
  Index_node* right = nullptr;
  Index_node* parent = nullptr;
  Index_set* owner = nullptr;
  int height = 1;
  Kind kind = leaf;
  int item_count = 0;                       // leaf: items held
  int left_count = 0;                       // inner: items under the left child
  int right_count = 0;                      // inner: items under the right child
  std::unique_ptr<Tree_data_item[]> slots;  // leaf: index_leaf_slots items
  Index_leaf_guard guard;

  Index_node() = default;
  Index_node(const Index_node&) = delete;
  Index_node& operator=(const Index_node&) = delete;
  ~Index_node();

  [[nodiscard]] int total() const noexcept { return kind == leaf ? item_count : left_count + right_count; }
};

// Neighbouring leaves in row order; null when none. With skip_empty, leaves
// without items are passed over. Inner nodes have no neighbours.
Index_node* index_tree_prev_leaf(Index_node* leaf, bool skip_empty) noexcept;
Index_node* tree_index_find_next_leaf(Index_node* leaf, bool skip_empty) noexcept;

// A position in an index: a leaf and a slot in it. Unguarded cursors never
// register; guarded ones register with the leaf they are bound to. A cursor
// remembers the generation of its index: once the index's nodes are deleted
// (clear, contents replaced), an unregistered cursor left on them points
// nowhere and its leaf is never read again. Another thread uses a cursor
// only while it holds the lock of the cursor's index (index()).
class Index_cursor {
public:
  enum Mode : std::uint8_t { registered = 0, guarded = 1, unguarded = 2 };

  explicit Index_cursor(bool is_guarded = false) noexcept : m_mode(is_guarded ? guarded : unguarded) {}
  // A copy is unguarded: same leaf and slot, not registered.
  Index_cursor(const Index_cursor& other) noexcept
      : m_leaf(other.m_leaf),
        m_index(other.m_index),
        m_generation(other.m_generation),
        m_slot(other.m_slot),
        m_mode(unguarded) {}
  // Keeps this cursor's guarding; takes the other's position (nowhere when
  // the other's nodes are gone).
  Index_cursor& operator=(const Index_cursor& other) {
    if (this != &other) {
      if (other.is_current())
        set(other.m_leaf, other.m_slot);
      else
        release();
    }
    return *this;
  }
  ~Index_cursor() { release(); }

  [[nodiscard]] Index_node* leaf() const noexcept { return m_leaf; }
  [[nodiscard]] int slot() const noexcept { return m_slot; }
  [[nodiscard]] Mode mode() const noexcept { return m_mode; }
  [[nodiscard]] bool is_guarded() const noexcept { return m_mode != unguarded; }
  // The cursor's leaf still belongs to its index (the index was not cleared since).
  [[nodiscard]] bool is_current() const noexcept;
  [[nodiscard]] bool points_somewhere() const noexcept {
    return is_current() && m_slot >= 0 && m_slot < m_leaf->item_count;
  }
  [[nodiscard]] Index_set* index() const noexcept { return m_leaf ? m_index : nullptr; }
  // The item under the cursor, null when it points nowhere.
  [[nodiscard]] Tree_data_item* item() const noexcept { return points_somewhere() ? &m_leaf->slots[m_slot] : nullptr; }

  // Binds the cursor (registering a guarded one with the new leaf).
  void set(Index_node* leaf, int slot);
  // Points nowhere and unregisters; a guarded cursor stays guarded.
  void release();
  // Unguarded copy of source.
  Index_cursor& init_from(const Index_cursor& source);
  // Unregisters from the leaf when linked and becomes unguarded; position stays.
  void unregister_from_node();

  // to = the position after (before) this one; false at the end (start), to = this.
  bool step_next(Index_cursor& to) const;
  bool step_prev(Index_cursor& to) const;
  // to = the first valid item after (before) this one; false when none, to = this.
  bool next_valid(Index_cursor& to) const;
  bool prev_valid(Index_cursor& to) const;
  // False when the cursor points nowhere or the index takes group entries as
  // invalid positions and the item is one.
  [[nodiscard]] bool is_valid() const noexcept;
  // Row number in the whole index; -1 when the cursor points nowhere.
  [[nodiscard]] long row_number() const noexcept;

private:
  friend class Index_set;
  friend struct Index_node;
  void link(Index_node* leaf);
  void unlink() noexcept;
  // The tree moves the cursor within its leaf guard lock.
  void move_unlocked(Index_node* leaf, int slot) noexcept;
  // Takes a registered cursor out of its leaf's cursors (under the leaf's guard lock).
  static void take_off(Index_leaf_guard& guard, Index_cursor* c) noexcept;
  // next_valid and prev_valid, stepping by `step`.
  bool step_to_valid(Index_cursor& to, bool (Index_cursor::*step)(Index_cursor&) const) const;

  Index_node* m_leaf = nullptr;
  Index_set* m_index = nullptr;    // m_leaf's owner, kept apart: read without touching the leaf
  std::uint32_t m_generation = 0;  // the index's generation when bound
  int m_slot = -1;
  Mode m_mode;
  int m_place = -1;  // in its leaf's cursors while registered
};

// a before b in row order. A cursor that points nowhere is never less.
bool tIndex_entry_less(const Index_cursor& a, const Index_cursor& b) noexcept;

class Index_set {
public:
  // The index's flag: group entries are not valid positions.
  static constexpr std::uint32_t groups_invalid = 2;

  Index_set();
  Index_set(const Index_set&) = delete;
  Index_set& operator=(const Index_set&) = delete;
  // Deletes every node under the exclusive lock; registered cursors are left
  // pointing nowhere.
  ~Index_set();

  [[nodiscard]] long count() const noexcept { return m_count; }
  [[nodiscard]] std::uint32_t flags() const noexcept { return m_flags; }
  void set_flags(std::uint32_t flags) noexcept { m_flags = flags; }
  [[nodiscard]] Rw_lock& lock() noexcept { return m_lock; }
  [[nodiscard]] Index_node* root() const noexcept { return m_root; }
  // Raised each time the index's nodes are deleted (under the exclusive lock);
  // cursors bound before then point nowhere.
  [[nodiscard]] std::uint32_t generation() const noexcept { return m_generation.load(std::memory_order_acquire); }

  // Inserts a copy of item right after c (c pointing nowhere: into an empty
  // index). out, when given, is set on the new item; c stays on its item
  // (out and c are distinct cursors).
  void insert_after(const Tree_data_item& item, Index_cursor& c, Index_cursor* out = nullptr);
  // Inserts a copy at p (p's item and the later ones move up). out is set on
  // the new item; p is set on the item after it (nowhere at the end).
  void insert_at(const Tree_data_item& item, Index_cursor& p, Index_cursor* out = nullptr);
  // Appends at the end of the index.
  void push_back(const Tree_data_item& item, Index_cursor* out = nullptr);
  // Removes the item at p. Cursors on it are left pointing nowhere (guarded
  // ones stay guarded); cursors after it in its leaf move down with their items.
  // p itself is set on the following item, nowhere at the end. A leaf left
  // without items leaves the tree.
  void erase(Index_cursor& p);
  // A leaf and a slot in it.
  struct Position {
    Index_node* leaf = nullptr;
    int slot = 0;
  };
  // Removes the items at the positions (in this index and holding an item;
  // others are passed over), as erase does for each, in one pass over each
  // leaf they are in: its items and its cursors. Leaves left without items
  // leave the tree.
  void erase_all(std::vector<Position> positions);
  // Removes every item under the exclusive lock; nodes are deleted, cursors
  // left pointing nowhere.
  void clear();

  // The cursor on row `row` (0-based); false (to unchanged) out of range.
  bool locate(long row, Index_cursor& to) const;
  bool first(Index_cursor& to) const { return locate(0, to); }
  bool last(Index_cursor& to) const { return locate(m_count - 1, to); }

  // Checks heights, balance, counts, parent links, cursor lists; on failure
  // returns false with what is wrong.
  bool check(std::string* why = nullptr) const;

private:
  struct Slot {
    Index_node* leaf;
    int slot;
  };
  Slot make_slot(Index_node* leaf, int a);
  // Takes a cursor whose row was erased off its leaf's list; it points nowhere after.
  static void drop_cursor(Index_node* leaf, Index_cursor* c);
  Index_node* new_leaf(Index_node* parent);
  void split(Index_node* leaf);
  void rebalance_from(Index_node* node);
  void rotate_left(Index_node* x);
  void rotate_right(Index_node* x);
  void replace_child(Index_node* parent, Index_node* old_child, Index_node* new_child);
  void delete_subtree(Index_node* node);
  void delete_nodes();
  // Takes a leaf without items (not the root) out of the tree with its parent.
  void remove_empty_leaf(Index_node* leaf);
  static void update(Index_node* node) noexcept;

  std::atomic<std::uint32_t> m_generation{0};
  std::uint32_t m_flags = 0;
  Index_node* m_root = nullptr;
  // Nodes taken out of the tree live on, empty, until the nodes are deleted:
  // an unregistered cursor may still name one.
  std::vector<std::unique_ptr<Index_node>> m_retired;
  long m_count = 0;
  Rw_lock m_lock;
};

}  // namespace kernel
