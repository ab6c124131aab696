// The script types through which a project's Basic code shapes the group
// rows of Gantt spreadsheets: "GroupAttributes" (how one group headline row
// looks), "GanttGroupsAttributes" (the callback "AskForGroupAttributes" that
// fills them) and "GanttGroupingCriterions" (tree and criterion depths, and
// the column each criterion's ribbon is drawn from).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/kernel/basic/store/basic_script_types.h"
#include "platform/kernel/presentation/gantt_grouping_criterions.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/kernel/tree_data/tree_graphic_rows.h"
#include "spreadsheet/paint/group_attributes.h"
#include "spreadsheet/paint/group_rows.h"

// A group row's attributes as a row memo keeps them.
struct Gantt_group_attributes final : kernel::Spreadsheet_row_attributes {
  Gantt_group_attributes() { attributes.back_color = 0xFFFFFF; }
  Group_attributes attributes;
};

// The program-wide generation of group attributes: a record is current while
// its generation equals it. Starts at 1, so a new record is stale.
[[nodiscard]] std::uint32_t group_attributes_generation() noexcept;
// "InvalidateGroupsAttributes": every record becomes stale at once.
void invalidate_groups_attributes() noexcept;
[[nodiscard]] inline bool is_current(const Group_attributes& a) noexcept {
  return a.is_current(group_attributes_generation());
}
inline void mark_current(Group_attributes& a) noexcept { a.mark_current(group_attributes_generation()); }

// "GroupAttributes": an item around a record it does not own. Its members
// read and write the record; the four 8-bit members keep the low 8 bits.
class iGroup_attributes final : public kernel::cItem {
public:
  explicit iGroup_attributes(Group_attributes& attributes);
  bool get_value(std::string_view property, kernel::Property_value& out) const override;
  bool set_value(std::string_view property, const kernel::Property_value& value) override;
  [[nodiscard]] Group_attributes& attributes() const noexcept { return *m_attributes; }

private:
  Group_attributes* m_attributes;
};

// "GanttGroupsAttributes": nothing beyond the item; its callback is the
// Basic method "GanttGroupsAttributes::AskForGroupAttributes".
class iGantt_groups_attributes final : public kernel::cItem {
public:
  static constexpr const char* callback = "AskForGroupAttributes";
  // On the given type object, or the registered one.
  explicit iGantt_groups_attributes(const kernel::cType* type = nullptr);
};

// The type objects, built once.
[[nodiscard]] const kernel::cType& group_attributes_type();
[[nodiscard]] const kernel::cType& gantt_groups_attributes_type();
[[nodiscard]] const kernel::cType& gantt_grouping_criterions_type();

// Basic's view of an item of one of the three types (with the operations of
// "GanttGroupingCriterions"); null for an item of another type.
[[nodiscard]] basic_object_ref gantt_grouping_object(kernel::cItem& item);

// Registers the three types with a runtime's script types, and the
// criterions' type object as the one their items are made on.
void register_gantt_grouping_types(kernel::Basic_script_types& types);
// Makes the criterions' items on the type object above (once per process).
void activate_gantt_grouping_types();

// Key values and count bytes of a tree data row: one key per enclosing group
// level (a group entry's own value last), counts 1, 2, ...; at most
// group_key_slots levels. False for a row in no group.
bool tree_row_grouping(const kernel::iData_set& set, const kernel::Tree_data_item& row, Row_grouping& out);
