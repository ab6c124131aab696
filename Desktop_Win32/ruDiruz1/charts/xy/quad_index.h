// The quad index of a chart's shapes: the plane split at the origin into four
// sign quadrants, each a tree over mirrored, non-negative coordinates. An
// element is stored at one level (cell size) and, in every quadrant it
// touches, linked from each cell of that level holding one of its corners.
// Nodes and links come from pools that stay dense: a freed slot is filled
// with the pool's last one.
//
// `charts/xy` keeps the quad index: four sign-quadrant trees over mirrored coordinates, an element
// linked from every cell of its level that holds one of its corners, nodes and links in pools that
// stay dense. Its invariant check (`Quad_index::check`) runs after every step of the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "charts/xy/block_pool.h"
#include "platform/vudure/quad_structure.h"

namespace quad_order {
// Registration order of the quadrants, and the order of the top nodes' creation.
inline constexpr std::uint8_t register_order[4] = {8, 4, 2, 1};
inline constexpr std::uint8_t ensure_order[4] = {1, 8, 4, 2};
inline constexpr std::uint8_t range_order[4] = {1, 2, 4, 8};
}  // namespace quad_order

inline constexpr int quad_deepest_level = 28;
inline constexpr std::int32_t quad_aspect_cap = 1000;

// floor(log2(v)); log2(0) is 0.
[[nodiscard]] int quad_log2(std::uint64_t v) noexcept;
// The level of a rectangle against a cell of the power-of-two sides.
[[nodiscard]] std::int8_t quad_level_in_cell(const Vu_rect& rect, const Vu_rect& cell) noexcept;

class Quad_index final : public Quad_structure {
public:
  Quad_index();
  ~Quad_index() override;

  [[nodiscard]] static std::uint8_t quadrant_bits(const Vu_rect& r) noexcept;
  [[nodiscard]] static std::uint8_t quadrant_bits(const Quad_element_info& e) noexcept { return quadrant_bits(e.rect); }
  [[nodiscard]] static Vu_rect clip_to_quadrant(const Quad_element_info& e, std::uint32_t q) noexcept {
    return quad_clip_and_mirror(e.rect, q);
  }
  [[nodiscard]] static bool aspect_exceeds(const Vu_rect& r) noexcept;
  static void adjust_aspect(Vu_rect& r) noexcept;

  // The top node of a quadrant for a rectangle in real coordinates.
  bool ensure_quadrant_top(const Vu_rect& rect, std::uint32_t q);
  bool ensure_quadrant_top(const Quad_element_info& e, std::uint32_t q) { return ensure_quadrant_top(e.rect, q); }
  bool ensure_quadrant_tops(const Quad_element_info& e, std::uint8_t bits);

  [[nodiscard]] std::int8_t level_in_quadrant(const Vu_rect& rect, std::uint32_t q) const noexcept;
  [[nodiscard]] std::int8_t level_for(const Vu_rect& rect, std::uint8_t bits) const noexcept;
  // The exponent of the shorter side of the top cell that holds a mirrored
  // rectangle, -1 when none does; odd flags: 1 / 2 = the cell is the upper
  // half of its double on x / y.
  std::int8_t fit_cell(std::uint8_t& odd, Vu_rect& cell, const Vu_rect& mirrored, std::uint32_t q);

  bool init_range(const Vu_rect& rect);
  // Empties both pools (their blocks kept) and starts again over a range; the
  // caller re-inserts its elements.
  bool reset(const Vu_rect& range);

  // The level, or -1 when an extent needs a cell of 2^31 or a top cannot grow;
  // a failed insertion leaves the element registered nowhere.
  int insert(Quad_element_info& e);
  int insert_at_level(Quad_element_info& e, int level);
  void add_unplaced(Quad_element_info& e);
  bool insert_in_quadrant(int level, Quad_element_info& e, std::uint32_t q);
  // Unregisters one quadrant, starting at the element's link `first` of
  // that quadrant; answers the element's next link.
  Quad_entry* remove_from_quadrant(Quad_element_info& e, Quad_entry* first, std::uint32_t q);
  // Takes an element out of every quadrant (or out of the root's list).
  void remove(Quad_element_info& e);

  int place_element(Quad_element_info& e) override { return insert(e); }
  void unplace_element(Quad_element_info& e) override { remove(e); }

  [[nodiscard]] std::size_t node_count() const noexcept { return m_nodes.count(); }
  [[nodiscard]] std::size_t chunk_count() const noexcept { return m_chunks.count(); }
  [[nodiscard]] std::uint8_t get_orientation() const noexcept { return orientation; }
  [[nodiscard]] std::uint8_t get_main_quadrant() const noexcept { return main_quadrant; }
  [[nodiscard]] std::uint8_t get_max_level() const noexcept { return max_level; }
  [[nodiscard]] Quad_entry* get_removal_cursor() const noexcept { return removal_cursor; }

  // The invariants over the structure and the given elements: an empty text
  // when they hold, else what is wrong.
  [[nodiscard]] std::string check(const std::vector<const Quad_element_info*>& elements) const;
  // The same for one element's ring alone (checked builds assert it after
  // each insert and removal); adds its links to ring_links.
  [[nodiscard]] std::string check_element(const Quad_element_info& e, std::size_t* ring_links = nullptr) const;

private:
  Quad_node* new_node(Quad_node* parent, int level, int position, const Vu_rect& cell);
  Quad_node* create_top(std::uint32_t q, int level, int position, const Vu_rect& cell);
  Quad_node* grow_parent(Quad_node* top, std::uint32_t q);
  Quad_node* drop_empty_chain(Quad_node* node);
  Quad_node* free_node(Quad_node* node);
  void register_corners(Quad_element_info& e, const Vu_rect& m, Quad_node* top, int level);
  Quad_entry* unregister_corners(Quad_element_info& e, const Vu_rect& m, int child_index, Quad_entry* first);
  Quad_node* descend_to_level(Vu_point p, Quad_node* node, int level, bool create);
  Quad_node* child_toward(Vu_point p, Quad_node* node, bool create);
  bool remove_link_and_prune(Quad_node* node, Quad_entry* link);
  void add_element(Quad_node* node, Quad_element_info& e);
  void remove_link(Quad_node* node, Quad_entry* link);
  void unite_bounds(const Vu_rect& mirrored_cell, std::uint32_t q) noexcept;
  int register_in_quadrants(Quad_element_info& e, int level, std::uint8_t bits);
  void unregister_quadrants(Quad_element_info& e, std::uint8_t bits);
  void make_root();

  Quad_entry* list_push(Quad_entry_list& list);
  void list_pop(Quad_entry_list& list) noexcept;
  Quad_link_chunk* take_chunk();
  void recycle_chunks(Quad_entry_list& list);

  Block_pool<Quad_node> m_nodes{512};
  Block_pool<Quad_link_chunk> m_chunks{64};
  Block_pool<Quad_link_chunk>* m_chunk_pool = &m_chunks;
  // Chunks of freed nodes, given to the next new nodes.
  std::vector<Quad_link_chunk*> m_spare_chunks;
};
