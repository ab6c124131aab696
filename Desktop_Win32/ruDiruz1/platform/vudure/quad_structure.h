// The quad structure of a chart's shapes as the draw area reads it: elements
// (one per shape), their links, the nodes of four mirrored sign-quadrant trees
// and the searches the area draws and hit-tests with. The chart that owns the
// structure derives from Quad_structure and maintains it (insertion, removal);
// the area only reads it, and repositions an element through the two
// virtual operations.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/kernel/object_model/q_value.h"
#include "platform/vudure/vudure_geometry.h"

namespace kernel {
class qItem;
}
class CShape;
struct Quad_element_info;

// What a shape of a chart is: filled by the chart's collection tool.
struct Shape_info {
  kernel::qItem* item = nullptr;
  kernel::Item_id item_id;  // the item's id, kept to find the element after the item went
  std::int32_t z_order = 0;
  std::int32_t kind = 0;
  std::uint32_t template_key = 0;
  std::int32_t shape_data = 0;  // the shape's layer word
  CShape* shape = nullptr;
  Quad_element_info* main_info = nullptr;  // the element that stands for the shape
};

struct Quad_entry {
  Quad_element_info* element = nullptr;
  Quad_entry* next = nullptr;  // the next link of the same element (a ring)
};

namespace quad_flag {
inline constexpr std::uint8_t position_mask = 0x0F;  // one bit per linking node's real position
inline constexpr std::uint8_t unplaced = 0x40;       // linked from the root
// Set by the chart before it places the element: the rect is an anchor, and
// the shape may reach one cell of the element's level beyond it.
inline constexpr std::uint8_t anchor_placed = 0x10;
}  // namespace quad_flag

namespace quad_draw_flag {
inline constexpr std::uint8_t selected = 0x01;
inline constexpr std::uint8_t verify_pending = 0x02;
}  // namespace quad_draw_flag

struct Quad_element_info {
  Vu_rect rect;  // quad units, real coordinates, normalised
  Quad_entry* links = nullptr;
  Shape_info info;
  std::uint8_t flags = 0;
  std::int8_t level = 0;
  std::uint8_t draw_flags = 0;
  std::uint32_t search_stamp = 0;  // the last search that reported the element
};

inline constexpr int quad_links_per_chunk = 16;

// A chunk of links of one node: header, then 16 links.
struct Quad_link_chunk {
  Quad_entry* next_free = nullptr;
  Quad_entry* last = nullptr;  // the chunk's last slot
  Quad_link_chunk* next = nullptr;
  Quad_entry links[quad_links_per_chunk];
};

// The links of one node, in chunks taken from the structure's chunk pool.
struct Quad_entry_list {
  Quad_link_chunk* first = nullptr;
  Quad_link_chunk* current = nullptr;
  void* pool = nullptr;
  std::uint32_t count = 0;
  std::uint32_t granularity = quad_links_per_chunk;

  template <class F>
  void for_each(F&& f) const {
    for (Quad_link_chunk* c = first; c; c = c->next) {
      for (Quad_entry* e = c->links; e < c->next_free; ++e) f(e);
      if (c == current) break;
    }
  }
  // The last link in use, or null.
  [[nodiscard]] Quad_entry* last_link() const noexcept {
    return count == 0 || !current ? nullptr : current->next_free - 1;
  }
};

class Quad_structure;

namespace quad_node_bits {
inline constexpr std::uint32_t level_mask = 0x1F;
inline constexpr std::uint32_t position_x = 0x20;
inline constexpr std::uint32_t position_y = 0x40;
}  // namespace quad_node_bits

struct Quad_node {
  std::uint32_t flags = 0;  // bits 0-4 level, 5-6 position in the parent
  Vu_rect cell;             // mirrored coordinates (real ones for the root)
  Quad_node* parent = nullptr;
  Quad_node* children[4] = {nullptr, nullptr, nullptr, nullptr};
  Quad_structure* owner = nullptr;
  Quad_entry_list links;

  [[nodiscard]] int level() const noexcept { return static_cast<int>(flags & quad_node_bits::level_mask); }
  // Bit 0: upper half in x, bit 1: upper half in y.
  [[nodiscard]] int position() const noexcept { return static_cast<int>((flags >> 5) & 3u); }
  [[nodiscard]] Quad_node* child(int index) const noexcept { return children[index]; }
  void set_child(Quad_node* node, int index) noexcept { children[index] = node; }
  [[nodiscard]] bool has_children() const noexcept { return children[0] || children[1] || children[2] || children[3]; }
  // The quarter of the cell at a child index.
  void child_cell(Vu_rect& out, int index) const noexcept;
};

// The four quadrants by bit: 1 x >= 0, y >= 0; 2 x < 0, y >= 0; 4 x >= 0, y < 0; 8 x < 0, y < 0.
namespace quadrant {
inline constexpr std::uint8_t xpos_ypos = 1;
inline constexpr std::uint8_t xneg_ypos = 2;
inline constexpr std::uint8_t xpos_yneg = 4;
inline constexpr std::uint8_t xneg_yneg = 8;
// The root's child index of a quadrant: 1 -> 3, 2 -> 2, 4 -> 1, 8 -> 0, other -> 0.
[[nodiscard]] constexpr int child_index(std::uint32_t bit) noexcept {
  return bit == 1 ? 3 : bit == 2 ? 2 : bit == 4 ? 1 : 0;
}
}  // namespace quadrant

// a's part in one quadrant, every coordinate made non-negative, normalised.
[[nodiscard]] Vu_rect quad_clip_and_mirror(const Vu_rect& r, std::uint32_t quadrant_bit) noexcept;
// Half-open containment: left <= x < right, top <= y < bottom.
[[nodiscard]] inline bool quad_point_in_cell(Vu_point p, const Vu_rect& cell) noexcept {
  return p.x >= cell.left && p.x < cell.right && p.y >= cell.top && p.y < cell.bottom;
}

class Quad_structure {
public:
  Quad_structure() = default;
  virtual ~Quad_structure() = default;
  Quad_structure(const Quad_structure&) = delete;
  Quad_structure& operator=(const Quad_structure&) = delete;

  // Registers an element with its current rect; answers its level, -1 when it could not be placed.
  virtual int place_element(Quad_element_info& element) = 0;
  // Takes an element out of wherever it is registered.
  virtual void unplace_element(Quad_element_info& element) = 0;

  [[nodiscard]] Quad_node* root_node() const noexcept { return root; }
  [[nodiscard]] Quad_node* quadrant_top(std::uint32_t quadrant_bit) const noexcept {
    return root ? root->children[quadrant::child_index(quadrant_bit)] : nullptr;
  }

  // Appends every element whose rect meets `r` (edges included) once, and
  // every unplaced element. The cost follows the nodes met and their links.
  void collect_in_rect(const Vu_rect& r, std::vector<Quad_element_info*>& out) { search(r, false, out); }
  // As collect_in_rect, and also the anchor-placed elements whose shape may
  // reach `r` from one cell of their level away (an anchor point at the level
  // of the shape's nominal extent): what a drawing or a hit test must look at.
  // Other elements are found by their rect alone, so the search returns about
  // what lies in `r`.
  void collect_reaching(const Vu_rect& r, std::vector<Quad_element_info*>& out) { search(r, true, out); }

  void find_in_rect(const Vu_rect& r, const std::function<void(Quad_element_info&)>& visit);
  void find_reaching(const Vu_rect& r, const std::function<void(Quad_element_info&)>& visit);
  void find_at_point(Vu_point p, const std::function<void(Quad_element_info&)>& visit) {
    find_reaching({p.x, p.y, p.x, p.y}, visit);
  }
  // The nodes the last search looked at.
  [[nodiscard]] std::size_t last_search_nodes() const noexcept { return m_search_nodes; }

protected:
  Quad_node* root = nullptr;
  std::uint32_t current_quadrant = 0;
  Quad_entry* removal_cursor = nullptr;
  std::uint8_t orientation = 0;
  std::uint8_t main_quadrant = 0;
  std::uint8_t max_level = 0;
  // Registered anchor-placed elements per level: a search widens a node by the
  // reach of the anchors below it only where there are any.
  std::array<std::uint32_t, 32> anchors_at_level{};

private:
  void search(const Vu_rect& r, bool reach, std::vector<Quad_element_info*>& out);
  std::uint32_t m_search_stamp = 0;
  std::size_t m_search_nodes = 0;
  std::vector<Quad_element_info*> m_found;
};
