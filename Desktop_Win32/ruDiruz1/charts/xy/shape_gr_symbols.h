// The property numbers an XY chart reads its row items by: those of the store
// type "Shape_gr" and of the types reached from it (figure, figure position,
// activity, link, multi-chart, ruler, multi-chart line), of "tl_Project" and
// "KavraEnumDev", and the two Basic expressions the charts evaluate on rows.
// Built once per operation of a chart (attach, reload, changes).
//
// A symbol of a type's own names that is missing is -1, one that is no
// property -2; a property looked up by name is -1 when the type lacks it. A
// repository that lacks one of the types is refused with a clear error: the
// chart is then left empty instead of reading through a missing type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/locks/registered_expression.h"

namespace kernel {
class qItem;
class qStore;
class qType;
class Property_value;
}  // namespace kernel

inline constexpr const char* shape_kind_template_expression = "g_aShapeKind2TemplateId(self.ShapeKind)";
inline constexpr const char* horizontal_axis_mode_expression = "self.GetHorzAxisMode()";

struct Shape_gr_symbols {
  // "Shape_gr"
  std::int32_t shape_kind = -1;
  std::int32_t system_layer_new_id = -1;
  std::int32_t figure = -1;
  std::int32_t group_master = -1;
  std::int32_t activity = -1;
  std::int32_t multi_chart = -1;
  std::int32_t ruler = -1;
  std::int32_t multi_chart_line = -1;
  std::int32_t time_location_project = -1;
  std::int32_t annotation_owner = -1;
  // the figure type
  std::int32_t figure_pos = -1;
  std::int32_t figure_shape = -1;
  std::int32_t activity_link = -1;
  // the activity type
  std::int32_t activity_start_date = -1, activity_end_date = -1, activity_start_loc = -1, activity_end_loc = -1;
  std::int32_t activity_shape = -1, history_master_shape = -1, is_milestone = -1, milestone_symbol = -1;
  // the figure position type
  std::int32_t start_pin_x = -1, start_pin_y = -1, width = -1, height = -1;
  std::int32_t stretch_width = -1, stretch_height = -1, delta_start_pin_x = -1, delta_start_pin_y = -1;
  std::int32_t pos_figure = -1, stretching_mode_key = -1, pin_spec_delta_x = -1, pin_spec_delta_y = -1;
  // the multi-chart type
  std::int32_t chart_start_date = -1, chart_end_date = -1, chart_start_loc = -1, chart_end_loc = -1;
  std::int32_t project_size = -1, view_width = -1, chart_align_type = -1, chart_shape = -1;
  // the link type
  std::int32_t prev_task = -1, next_task = -1, pos_start_date = -1, pos_start_loc = -1;
  std::int32_t pos_end_date = -1, pos_end_loc = -1, time_offset = -1, link_figure = -1;
  // the ruler type
  std::int32_t ruler_start_date = -1, ruler_end_date = -1, ruler_start_loc = -1, ruler_end_loc = -1;
  std::int32_t area_size = -1, ruler_align_type = -1, ruler_shape = -1;
  // the multi-chart line type
  std::int32_t line_multi_chart = -1;
  // "tl_Project" and "KavraEnumDev"
  std::int32_t project_direction_key = -1;
  std::int32_t enum_key = -1;

  Registered_expression_text template_id_text;
  Registered_expression_text axis_mode_text;

  const kernel::qType* shape_gr_type = nullptr;
  const kernel::qType* figure_type = nullptr;
  const kernel::qType* figure_pos_type = nullptr;
  const kernel::qType* activity_type = nullptr;
  const kernel::qType* multi_chart_type = nullptr;
  const kernel::qType* link_type = nullptr;
  const kernel::qType* ruler_type = nullptr;
  const kernel::qType* multi_chart_line_type = nullptr;
  const kernel::qType* project_type = nullptr;
  const kernel::qType* enum_type = nullptr;

  // The table of a store's repository; nothing and `error` set when a type is missing.
  [[nodiscard]] static std::optional<Shape_gr_symbols> build(const kernel::qStore& store, std::string& error);
};

// A property of a symbol type's own names: its number, -1 when the name is
// not there, -2 when it names no property.
[[nodiscard]] std::int32_t shape_symbol_number(const kernel::qType& type, const char* name);

// Reads by property number that answer the default when the number is
// negative, the item is none or its type has no such property.
[[nodiscard]] kernel::qItem* shape_item(const kernel::qItem* item, std::int32_t number);
[[nodiscard]] std::int32_t shape_i32(const kernel::qItem* item, std::int32_t number);
[[nodiscard]] double shape_num(const kernel::qItem* item, std::int32_t number);
// A date as its packed value: a stored date, or an integer holding one. The
// null date's packed value when there is none.
[[nodiscard]] std::uint32_t shape_date(const kernel::qItem* item, std::int32_t number);
