// The grouping criterions of a Gantt presentation: the item Basic code sees
// as "GanttGroupingCriterions", with the depth of the tree and of each
// criterion and, per criterion, the column its ribbon is drawn from.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/kernel/object_model/c_item.h"

namespace kernel {

// Criterion numbers count from 1; origin 0 is no exception, origin n the
// column n counted from 1.
struct Grouping_exception {
  std::int32_t criterion = 0;
  std::int32_t origin = 0;
};

class iGantt_grouping_criterions : public cItem {
public:
  static constexpr const char* type_name = "GanttGroupingCriterions";
  static constexpr std::size_t depth_count = 13;

  explicit iGantt_grouping_criterions(const cType& type) : cItem(type) {}

  // A new item on the registered type object (a plain one of that name when
  // none is registered); reference count 0, the caller takes the first.
  static iGantt_grouping_criterions* create_default();
  // The type object create_default builds on; it must outlive its items.
  static void register_type_object(const cType* type) noexcept;

  // --- the exceptions, first to last ---
  [[nodiscard]] const std::vector<Grouping_exception>& exceptions() const noexcept { return m_exceptions; }
  // The first exception of the criterion, null when none.
  [[nodiscard]] Grouping_exception* find_exception(std::int32_t criterion) noexcept;
  void clear_all_exceptions() noexcept;
  // Removes the first exception of the criterion (later ones move up).
  void clear_exceptions(std::int32_t criterion);
  // Sets the criterion's origin, appending an exception when it has none.
  void set_ribbon_column_origin(std::int32_t criterion, std::int32_t origin);

  // --- the depth block: 0 the tree, n criterion n ---
  [[nodiscard]] const std::array<std::int32_t, depth_count>& depths() const noexcept { return m_depths; }
  void set_depths(const std::array<std::int32_t, depth_count>& depths) noexcept { m_depths = depths; }
  [[nodiscard]] std::int32_t tree_depth() const noexcept { return m_depths[0]; }
  // 0 for a number outside 0 to 12.
  [[nodiscard]] std::int32_t criterion_depth(std::int32_t criterion) const noexcept;

private:
  std::vector<Grouping_exception> m_exceptions;
  std::array<std::int32_t, depth_count> m_depths{};
};

}  // namespace kernel
