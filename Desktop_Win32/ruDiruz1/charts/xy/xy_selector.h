// The selector of a draw area that shows a time-location chart. The
// selection lives in the kernel's selection set, driven through the focus
// activator with the chart's own container; every selected row is also
// marked on its element (bit 0 of its draw flags). The selector keeps no
// state: it reaches the chart's elements through the area's collection tool.
//
// Deleting the selection takes only this chart's own rows, and only while
// the chart's container holds the selection: entries another container
// selected are never read as the chart's elements.
#pragma once

#include <cstdint>

#include "platform/kernel/transactions/selection_set.h"
#include "platform/vudure/area_interfaces.h"

class CDrawArea;
class Time_loc_collection_tool;
struct Quad_element_info;

inline constexpr std::int32_t time_loc_selector_id = 114;

// The selection container of one chart (its collection tool holds it).
class Xy_chart_container : public kernel::iSelection_container {
public:
  void on_clear_selection() override { ++m_cleared; }
  [[nodiscard]] int cleared() const noexcept { return m_cleared; }

private:
  int m_cleared = 0;
};

class Xy_selector : public Area_shapes_selector {
public:
  bool select_shape(CDrawArea* area, CShape* shape, std::uint32_t flags) override;
  bool select_single(CDrawArea* area, kernel::qItem* item, std::uint32_t flags) override;
  bool unselect_shape(CDrawArea* area, CShape* shape) override;
  bool select_all(CDrawArea* area) override;
  bool clear_selection(CDrawArea* area) override;
  bool select_area_item(CDrawArea* area) override;
  void clear_marks(CDrawArea* area) override;
  bool delete_selected(CDrawArea* area) override;
  void show_marks(CDrawArea* area, bool on) override;

  // Whether a chart element is marked selected.
  [[nodiscard]] static bool is_marked(const Quad_element_info& element) noexcept;

private:
  // Marks of every selected entry that is an element of the area's chart;
  // nothing unless the chart's container holds the selection.
  void set_marks(CDrawArea* area, bool on);
  void clear_all(CDrawArea* area);
};
