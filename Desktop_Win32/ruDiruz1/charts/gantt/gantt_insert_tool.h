// The insert-activity tool of the Gantt column: a click in a row creates a
// new activity after the row's item (into a group row's group) by the
// repository's Basic operation, dated on the clicked day, its row placed after
// the clicked one; a click below the last row adds after the last row. A row
// taller than its bars is split between it and the new row. The whole click
// is one undo step; a click that makes nothing changes no row.
//
// On a group row `add_activity_in_group` makes it level by level as `ensure_activity_row` below,
// but always at least once, self the group's item (without one, the group's first row's; without
// either, the draw area's item); the bundled repository gives `Location` that operation
// ("AddTaskAtLocation": the location's `Project` makes the task, at that location); a grouped
// list's row that is no activity row (a group row) gets its activity made under it level by level
// by the add-task operation (`ensure_activity_row`, its steps in `gantt_level_walk`): after the
// row's first row, with the row's item as self (without one, that first row's), or, with no row
// under it (a closed group, which opens first), as a sub-item of the row's item; in a project tree,
// and in a grouped list for an activity made under a row that was none, the tool makes the new
// activity's bar itself (`create_row_shape`: draw object 8000, template 0x0BC20002, the item's
// communicator, handed to the knob as the new row's shape); a grouped list's new bar (made here or
// by the knob) and a tree's made below its last row are sent to the lane under the click in the row
// the click lies in once the rows and heights changed (event 10500, `place_shape_at_point`,
// `gantt_place_at_point` in `gantt_shape_place`: below the last row the last row's lanes go on)
// when that row is the bar's own, else a bar made here to its own row's lane and the knob's left
// where it drew it; a tree's other bars to the lane under the click in their own row
// (`place_shape_in_row`, `gantt_place_in_lane`: a click above or past that row puts it in the row's
// first lane); the new bar is selected and, with every selected shape, told the insertion's end
// (event 10611, on which the time bar shows its item's dates); the link tools: 60501/60502 draw a
// link from one bar to another (the link template's create action "self.AddLinkFrom(choice)" on the
// project, then its end action "self.LinkTo(choice)" on the new link, then the type), a drag may
// end on a bar in another view of the project, where the tool only makes the link in the store and
// leaves no link shape of its own, each view drawing the link from the store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "charts/gantt/gantt_shape_place.h"
#include "charts/gantt/gantt_tool_rules.h"
#include "charts/gantt/gantt_tools.h"
#include "platform/vudure/tools.h"

namespace kernel {
class qItem;
class Index_cursor;
struct Subcollection_info;
struct Tree_data_item;
}  // namespace kernel
class CMultiLayerCalcManager;
class iRow_presenter;
class Data_spreadsheet_kavra_gantt_knob;

// Where a click of an insert tool lands in its Gantt column: the table's
// presenter and the column's time scale (both null when the area holds no
// table with one), the row under the click (-1: none) and the time there.
struct Gantt_click {
  iRow_presenter* presenter = nullptr;
  const CMultiLayerCalcManager* calc = nullptr;
  int row = -1;
  std::int32_t along_time = 0;
  std::int32_t along_rows = 0;  // from the first shown row's top
};
Gantt_click locate_gantt_click(CDrawArea* area, const Vu_rect& logical);

class Gantt_insert_activity_tool : public CInsertFigureTool {
public:
  // The operation that makes the activity, and the number of a presentation's
  // expression definition that replaces it.
  static constexpr const char* default_add_task = "self.Add4TaskInsertTool()";
  static constexpr int add_task_definition = 112;
  // The operations of a project tree and the numbers of the definitions that replace them.
  static constexpr const char* default_first = "self.CreateFirstAPGAndTask()";
  static constexpr const char* default_after = "self.CreateAPGAndTaskAfterMe()";
  static constexpr const char* default_child_after = "self.CreateSubAPGAndTaskAfterMe()";
  static constexpr const char* default_is_summary = "self.IsSummary()";
  static constexpr int first_definition = 109;
  static constexpr int after_definition = 110;
  static constexpr int child_after_definition = 111;
  static constexpr int is_summary_definition = 113;
  // Working hours of a day made by a click (fractions of the day).
  static constexpr double day_start = 8.0 / 24.0;
  static constexpr double day_end = 17.0 / 24.0;

  Gantt_insert_activity_tool();
  // The new activity's bar, once its row is placed; nothing when no
  // activity was made.
  std::vector<CShape*> CreateShapes(const Vu_rect& logical) override;
  // The end of the insertion: every selected shape is told (event 10611, the
  // area as argument) once the new bar is in the area.
  void OnEndTracking() override;
  // The events the new bar gets: placed at a position with a height, and the
  // end of the insertion.
  static constexpr std::int32_t place_event = 10500;
  static constexpr std::int32_t insertion_end_event = 10611;

  // The activity the last click made, null when it made none.
  [[nodiscard]] kernel::qItem* last_created() const noexcept { return m_created_item; }
  // Why the last click made nothing (empty after a success).
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }
  // Where the last click went and which heights it changed.
  [[nodiscard]] const Gantt_insert_plan& last_plan() const noexcept { return m_plan; }
  // How the last click treated the data set (gantt_data_class), the
  // operation it ran and its self (null: the presentation's root item).
  [[nodiscard]] int last_class() const noexcept { return m_class; }
  [[nodiscard]] const std::string& last_expression() const noexcept { return m_expression; }
  [[nodiscard]] kernel::qItem* last_self() const noexcept { return m_self; }
  // The items the last click made level by level under a row that was no
  // activity row, in order (the activity last); empty otherwise.
  [[nodiscard]] const std::vector<kernel::qItem*>& last_levels() const noexcept { return m_created_levels; }
  // The new activity's bar (null: none): made by the last click, or the one
  // the knob drew for its row; and the place the click sent the one it made.
  [[nodiscard]] CShape* last_shape() const noexcept { return m_shape; }
  // How the last click walked the presentation's groups: the mode and value
  // of its group display (1 and 0 when it gives none).
  [[nodiscard]] std::uint8_t group_mode() const noexcept { return m_group_mode; }
  [[nodiscard]] std::uint32_t group_value() const noexcept { return m_group_value; }
  [[nodiscard]] const Gantt_shape_place& last_place() const noexcept { return m_place; }

  std::string add_task_expression = default_add_task;
  std::string first_expression = default_first;
  std::string after_expression = default_after;
  std::string child_after_expression = default_child_after;
  std::string is_summary_expression = default_is_summary;

  // Deepest chain of items one click makes under a row.
  static constexpr int most_levels = 16;

private:
  // The activity at or under the entry's row: its own item when it is an
  // activity row, else items made level by level by the add-task operation
  // (the last one made returned); null when a level fails. The row's kind
  // comes from `info` (its first level).
  kernel::qItem* ensure_activity_row(iRow_presenter& presenter, const kernel::Index_cursor& entry,
                                     const std::string& add_task, const kernel::Subcollection_info* info);
  // A new activity in the group of the entry's row, made as ensure_activity_row
  // makes one but always at least one level: after the group's first row with
  // the group's item as self (without one, that row's item), else as a
  // sub-item of the group's item. Where neither has an item, `server` (the
  // draw area's item) is self. Null when a level fails.
  kernel::qItem* add_activity_in_group(iRow_presenter& presenter, const kernel::Index_cursor& entry,
                                       const std::string& add_task, const kernel::Subcollection_info* info,
                                       kernel::qItem* server);
  kernel::qItem* make_levels(iRow_presenter& presenter, const kernel::Index_cursor& entry, const std::string& add_task,
                             const kernel::Subcollection_info* info, bool adding, kernel::qItem* server);
  // Whether the click's row was an activity row (ensure_activity_row made nothing).
  [[nodiscard]] static bool is_activity_row(const kernel::Tree_data_item& row, const kernel::Subcollection_info* info);

  // A new bar (draw object 8000) for the activity of the entry's row, kept by
  // the knob as that row's shape and placed by the row `reached` was found
  // through; null when the registry has no such draw object.
  CShape* create_row_shape(Data_spreadsheet_kavra_gantt_knob& knob, kernel::Index_cursor& row,
                           kernel::Index_cursor& reached);
  // Sends the bar to the lane under the click in the given window row as the
  // rows lie now (its first lane when the click lies outside it; -1, no row:
  // the data area).
  void place_shape_in_row(CShape& shape, iRow_presenter& presenter, int window_row, std::int32_t along_rows,
                          const Gantt_band_layout& band);
  // Sends the bar to the lane under the click in the row the click lies in
  // once the insertion has changed the rows, when that is the bar's own
  // window row; answers whether it did.
  bool place_shape_at_point(CShape& shape, const iRow_presenter& presenter, int own_row, std::int32_t along_rows,
                            const Gantt_band_layout& band);

  // Whether the row's item is a summary, by the summary expression.
  bool is_summary(const kernel::Tree_data_item& row, const std::string& expression) const;

  // Whether the walk over the shown rows passes over the entry's row: an
  // empty group's row where the group display hides empty groups.
  [[nodiscard]] bool hidden_by_group_display(const kernel::Index_cursor& entry) const;

  Gantt_insert_plan m_plan;
  std::uint8_t m_group_mode = 1;
  std::uint32_t m_group_value = 0;
  int m_class = 0;
  std::string m_expression;
  kernel::qItem* m_self = nullptr;
  kernel::qItem* m_created_item = nullptr;
  std::vector<kernel::qItem*> m_created_levels;
  std::string m_error;
  CShape* m_shape = nullptr;
  Gantt_shape_place m_place;
};
