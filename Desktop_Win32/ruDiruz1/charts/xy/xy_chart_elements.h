// The elements of an XY chart: one per row item of the chart, in a dense pool,
// found by the item's id, placed in the chart's quad index by the placement
// code of the item's extent. A store change adds, drops or re-places one
// element without refilling the chart; a reload refills it from its rows.
//
// A dropped element's slot takes the pool's last element, whose links, shape
// and index entry move with it, so the pool never has holes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "charts/xy/block_pool.h"
#include "charts/xy/quad_index.h"
#include "charts/xy/shape_extent.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_value.h"
#include "platform/kernel/tree_data/item_index.h"

class CDrawArea;

// The tool's own flag bits of an element.
namespace element_flag {
inline constexpr std::uint8_t anchor_placed = quad_flag::anchor_placed;  // codes 2 and 3
inline constexpr std::uint8_t index_leveled = 0x20;   // codes 0 and 4
inline constexpr std::uint8_t platform_shape = 0x80;  // made for a shape the framework created
}  // namespace element_flag

// What a row of the chart's set is: a "Shape_gr" item (1), an activity row
// drawn as an activity (2), or the framework's own rows (20 to 23).
namespace row_entry {
inline constexpr std::uint8_t none = 0;
inline constexpr std::uint8_t shape = 1;
inline constexpr std::uint8_t activity = 2;
}  // namespace row_entry

// Elements and items are ordered by the item's id, its layer and its number
// (this store numbers items per layer), compared as signed 32-bit values.
struct Item_id_compare {
  static std::uint32_t compare_values(const kernel::Item_id& probed, const std::int32_t* keys, int count) noexcept {
    const std::int32_t own[2] = {static_cast<std::int32_t>(probed.origin), static_cast<std::int32_t>(probed.number)};
    for (int i = 0; i < count && i < 2; ++i) {
      if (own[i] < keys[i]) return kernel::index_less;
      if (own[i] > keys[i]) return kernel::index_greater;
    }
    return kernel::index_equal;
  }
  static void keys_of(const kernel::Item_id& id, std::int32_t (&keys)[2]) noexcept {
    keys[0] = static_cast<std::int32_t>(id.origin);
    keys[1] = static_cast<std::int32_t>(id.number);
  }
};
struct Element_item_order {
  static std::uint32_t compare(const Quad_element_info& probed, const Quad_element_info& key) noexcept {
    std::int32_t keys[2];
    Item_id_compare::keys_of(key.info.item_id, keys);
    return Item_id_compare::compare_values(probed.info.item_id, keys, 2);
  }
  static std::uint32_t compare_values(const Quad_element_info& probed, const std::int32_t* keys, int count) noexcept {
    return Item_id_compare::compare_values(probed.info.item_id, keys, count);
  }
};
struct Item_order {
  static std::uint32_t compare(const kernel::qItem& probed, const kernel::qItem& key) noexcept {
    std::int32_t keys[2];
    Item_id_compare::keys_of(key.GetId(), keys);
    return Item_id_compare::compare_values(probed.GetId(), keys, 2);
  }
  static std::uint32_t compare_values(const kernel::qItem& probed, const std::int32_t* keys, int count) noexcept {
    return Item_id_compare::compare_values(probed.GetId(), keys, count);
  }
};
// The chart's elements by item, used on the chart's thread without a lock.
using Shape_element_index = kernel::tIndex<Quad_element_info, Element_item_order, false>;
// Items of one change scan, shared-locked for searches, exclusive for changes.
using Shape_item_set = kernel::tIndex<kernel::qItem, Item_order, true>;

class Xy_chart_elements {
public:
  // The converter gives the chart kind and factors; the chart keeps its own quad index.
  explicit Xy_chart_elements(Xy_quad_converter& converter);
  ~Xy_chart_elements();
  Xy_chart_elements(const Xy_chart_elements&) = delete;
  Xy_chart_elements& operator=(const Xy_chart_elements&) = delete;

  // The area whose pending draw verifications follow elements that move; may be none.
  void set_draw_area(CDrawArea* area) noexcept { m_area = area; }
  void set_axis_mode_reader(Axis_mode_reader reader) { m_axis_mode = std::move(reader); }

  // Empties the chart and fills it from rows over a range of quad units.
  // False, with `error` for the user, when the repository lacks the chart's
  // types or the chart's scales are unusable; the chart is then empty.
  bool reload(const std::vector<kernel::qItem*>& rows, const Vu_rect& range, std::string& error);

  // One row: made and placed; null when its extent gives nothing to place
  // or it has an element already.
  Quad_element_info* add_row(kernel::qItem& item, std::uint8_t entry = row_entry::shape);
  // The row's element is taken out and dropped; false when it has none.
  bool drop_row(const kernel::qItem& item);
  // The same by the row's id, for a row the store has let go already.
  bool drop_row(kernel::Item_id row);
  // The row's extent is computed again and the element placed anew (made
  // when it had none, dropped when it has nothing to place).
  void replace_row(kernel::qItem& item);

  [[nodiscard]] Quad_element_info* find_element(const kernel::qItem& item) const { return find_element(item.GetId()); }
  [[nodiscard]] Quad_element_info* find_element(kernel::Item_id id) const;
  // The elements in item order.
  [[nodiscard]] Shape_element_index& element_index() noexcept { return m_element_index; }
  [[nodiscard]] Quad_index& index() noexcept { return *m_index; }
  [[nodiscard]] const Quad_index& index() const noexcept { return *m_index; }
  [[nodiscard]] std::size_t element_count() const noexcept { return m_pool.count(); }
  // Every element, in item order.
  [[nodiscard]] std::vector<const Quad_element_info*> elements() const;
  // The symbols of the last reload; null before one succeeded.
  [[nodiscard]] const Shape_gr_symbols* symbols() const noexcept { return m_symbols.get(); }
  // Empty when the pool, the item index and the quad index agree.
  [[nodiscard]] std::string check() const;

  // Placement of an element by its extent's code (the code 5 leaves it nowhere).
  void place_element(Quad_element_info& e, int code, std::int8_t level);
  // The pool's last element moves into the dropped one's slot.
  void drop_element(Quad_element_info& e);

private:
  int create_element(Quad_element_info*& out, std::int8_t& level, kernel::qItem& item, std::uint8_t entry);
  void unplace(Quad_element_info& e);
  void clear();

  Xy_quad_converter& m_converter;
  std::unique_ptr<Quad_index> m_index;
  Block_pool<Quad_element_info> m_pool{512};
  mutable Shape_element_index m_element_index;
  std::unique_ptr<Shape_gr_symbols> m_symbols;
  Axis_mode_reader m_axis_mode;
  CDrawArea* m_area = nullptr;
};
