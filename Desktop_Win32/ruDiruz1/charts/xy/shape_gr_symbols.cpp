/*
 * Resolves the property names and types a chart needs into a table of numbers, and reads item
 * values by those numbers. build starts at the row type and follows the targets of its reference
 * properties, so each type found supplies the next numbers. The accessors go through value_of,
 * where a negative number, an index out of range or a null item means no value, and they answer
 * with null, zero or a default date. A missing type therefore fails the build, while a missing
 * symbol shows only as an empty value.
 */
#include "charts/xy/shape_gr_symbols.h"

#include <cmath>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/zoZE010/vq_date.h"

using kernel::qItem;
using kernel::qType;

// Gives -1 for an unknown name and -2 for a name that is a symbol but not a property. Both are
// negative, so the accessors treat them alike.
std::int32_t shape_symbol_number(const qType& type, const char* name) {
  const kernel::Symbol_info* symbol = type.get_symbol_info(name);
  if (!symbol) return -1;
  if (symbol->kind != kernel::Symbol_kind::property) return -2;
  return symbol->property_index;
}

namespace {

std::int32_t property_number(const qType& type, const char* name) { return type.get_property_index(name); }

// The type of the items a reference property of `type` refers to.
const qType* target_type(const kernel::qStore& store, const qType& type, std::int32_t number) {
  // The number of a property that was not found ends here as a null type, which build then
  // reports.
  if (number < 0 || static_cast<std::size_t>(number) >= type.property_count()) return nullptr;
  const auto index = static_cast<std::size_t>(number);
  // The target already linked to the property is preferred; only without one is the store searched
  // by the type's name.
  if (const qType* t = type.target_of(index)) return t;
  const std::string& name = type.property(index).target_type;
  return name.empty() ? nullptr : store.GetEntityType(name);
}

// The common check of the accessors below. It lets callers pass null items and unresolved numbers
// without testing them first.
const kernel::Property_value* value_of(const qItem* item, std::int32_t number) {
  if (!item || number < 0 || static_cast<std::size_t>(number) >= item->property_count()) return nullptr;
  return &item->get_property(static_cast<std::size_t>(number));
}

}  // namespace

// The reference is looked up in the store of the item that holds it. A value that is no reference
// gives null.
qItem* shape_item(const qItem* item, std::int32_t number) {
  const kernel::Property_value* v = value_of(item, number);
  if (!v || !v->as_item_ref()) return nullptr;
  return item->store().find_item(*v->as_item_ref());
}

// An integer is returned as it is and a number loses its fraction, so 12.9 gives 12 and -3.7 gives
// -3.
std::int32_t shape_i32(const qItem* item, std::int32_t number) {
  const kernel::Property_value* v = value_of(item, number);
  if (!v) return 0;
  if (const std::int32_t* i = v->as_i32()) return *i;
  // Casting a double outside the integer range is undefined in C++, so a value such as 3e9, an
  // infinity or a NaN is not cast.
  if (const double* d = v->as_number(); d && std::isfinite(*d) && std::fabs(*d) < 2147483648.0)
    return static_cast<std::int32_t>(*d);
  // A date comes back in its packed form as a signed integer. Callers cast it to unsigned again,
  // which restores the same bits; pins that hold dates are read this way.
  if (v->as_date()) return static_cast<std::int32_t>(shape_date(item, number));
  return 0;
}

// Unlike shape_i32, this keeps the fraction and passes a number on unchecked, even when it is not
// finite.
double shape_num(const qItem* item, std::int32_t number) {
  const kernel::Property_value* v = value_of(item, number);
  if (!v) return 0.0;
  if (const double* d = v->as_number()) return *d;
  if (const std::int32_t* i = v->as_i32()) return *i;
  return 0.0;
}

// A date value is converted from its serial day number, while an integer is taken as already
// packed. Without a usable value the result is the packed form of a default vq_date.
std::uint32_t shape_date(const qItem* item, std::int32_t number) {
  const kernel::Property_value* v = value_of(item, number);
  vq_date date;
  if (!v) return date.GetData();
  if (const kernel::q_date* d = v->as_date()) {
    // Assigned anew on failure, so the result does not depend on what the conversion may have left
    // in the variable.
    if (!vq_date_from_serial(d->days, date)) date = vq_date();
  } else if (const std::int32_t* i = v->as_i32()) {
    date.SetData(static_cast<std::uint32_t>(*i));
  }
  return date.GetData();
}

// The order of the blocks matters: a type must be found and checked before its properties are
// numbered, since the code dereferences it. Failure returns no table and leaves a text naming the
// missing type in error.
std::optional<Shape_gr_symbols> Shape_gr_symbols::build(const kernel::qStore& store, std::string& error) {
  Shape_gr_symbols t;
  t.template_id_text = shape_kind_template_expression;
  // Writes the message only when the type is missing, and returns whether it is there so that
  // callers can stop.
  auto need = [&](const qType* type, const char* what) {
    if (!type) error = std::string("The repository has no type ") + what + " that the chart needs.";
    return type != nullptr;
  };
  const qType* shape = store.GetEntityType("Shape_gr");
  if (!need(shape, "\"Shape_gr\"")) return std::nullopt;
  t.shape_gr_type = shape;
  // These numbers are stored without a check; a negative one is kept in the table and read as
  // empty later.
  t.shape_kind = shape_symbol_number(*shape, "ShapeKind");
  t.system_layer_new_id = shape_symbol_number(*shape, "SystemLayerNewId");
  t.figure = shape_symbol_number(*shape, "Figure");
  t.activity = shape_symbol_number(*shape, "Activity");
  t.multi_chart = shape_symbol_number(*shape, "MultiChart");
  t.ruler = shape_symbol_number(*shape, "Ruller");
  t.multi_chart_line = shape_symbol_number(*shape, "MultiChartLine");
  t.time_location_project = shape_symbol_number(*shape, "TimeLocationProject");
  t.annotation_owner = shape_symbol_number(*shape, "AnnotationOwner");
  t.group_master = shape_symbol_number(*shape, "GroupMaster");

  t.figure_type = target_type(store, *shape, t.figure);
  if (!need(t.figure_type, "of \"Shape_gr\".\"Figure\"")) return std::nullopt;
  t.figure_pos = shape_symbol_number(*t.figure_type, "FigurePos");
  t.activity_link = shape_symbol_number(*t.figure_type, "ActivityLink");
  t.figure_shape = shape_symbol_number(*t.figure_type, "Shape");

  // Reached through the figure type, so it depends on the FigurePos number found just above.
  t.figure_pos_type = target_type(store, *t.figure_type, t.figure_pos);
  if (!need(t.figure_pos_type, "of the figure's \"FigurePos\"")) return std::nullopt;
  const qType& pos = *t.figure_pos_type;
  t.start_pin_x = shape_symbol_number(pos, "StartPinX");
  t.start_pin_y = shape_symbol_number(pos, "StartPinY");
  t.width = shape_symbol_number(pos, "Width");
  t.height = shape_symbol_number(pos, "Height");
  t.stretch_width = property_number(pos, "StretchWidth");
  t.stretch_height = property_number(pos, "StretchHeight");
  t.delta_start_pin_x = property_number(pos, "DeltaStartPinX");
  t.delta_start_pin_y = property_number(pos, "DeltaStartPinY");
  t.pos_figure = property_number(pos, "Figure");
  t.stretching_mode_key = property_number(pos, "StretchingModeKey");
  t.pin_spec_delta_x = property_number(pos, "PinSpecDeltaX");
  t.pin_spec_delta_y = property_number(pos, "PinSpecDeltaY");
  t.axis_mode_text = horizontal_axis_mode_expression;

  t.activity_type = target_type(store, *shape, t.activity);
  t.multi_chart_type = target_type(store, *shape, t.multi_chart);
  t.link_type = target_type(store, *t.figure_type, t.activity_link);
  t.ruler_type = target_type(store, *shape, t.ruler);
  t.multi_chart_line_type = target_type(store, *shape, t.multi_chart_line);
  // The chain stops at the first missing type, so error names that one and is not overwritten by a
  // later one.
  if (!need(t.activity_type, "of \"Shape_gr\".\"Activity\"") ||
      !need(t.multi_chart_type, "of \"Shape_gr\".\"MultiChart\"") ||
      !need(t.link_type, "of the figure's \"ActivityLink\"") || !need(t.ruler_type, "of \"Shape_gr\".\"Ruller\"") ||
      !need(t.multi_chart_line_type, "of \"Shape_gr\".\"MultiChartLine\""))
    return std::nullopt;

  const qType& a = *t.activity_type;
  t.activity_start_date = property_number(a, "StartDate");
  t.activity_end_date = property_number(a, "EndDate");
  t.activity_start_loc = property_number(a, "StartLoc");
  t.activity_end_loc = property_number(a, "EndLoc");
  t.activity_shape = property_number(a, "Shape");
  t.history_master_shape = property_number(a, "HistoryMasterShape");
  t.is_milestone = property_number(a, "_isMilestone");
  t.milestone_symbol = property_number(a, "MilestoneSymbol");

  const qType& m = *t.multi_chart_type;
  t.chart_start_date = property_number(m, "StartDate");
  t.chart_end_date = property_number(m, "EndDate");
  t.chart_start_loc = property_number(m, "StartLoc");
  t.chart_end_loc = property_number(m, "EndLoc");
  t.project_size = property_number(m, "ProjectSize");
  t.view_width = property_number(m, "ViewWidth");
  t.chart_align_type = property_number(m, "AlignType");
  t.chart_shape = property_number(m, "Shape");

  const qType& l = *t.link_type;
  t.prev_task = property_number(l, "PrevTask");
  t.next_task = property_number(l, "NextTask");
  t.pos_start_date = property_number(l, "PosStartDate");
  t.pos_start_loc = property_number(l, "PosStartLoc");
  t.pos_end_date = property_number(l, "PosEndDate");
  t.pos_end_loc = property_number(l, "PosEndLoc");
  t.time_offset = property_number(l, "TimeOffset");
  t.link_figure = property_number(l, "Figure");

  const qType& r = *t.ruler_type;
  t.ruler_start_date = property_number(r, "StartDate");
  t.ruler_end_date = property_number(r, "EndDate");
  t.ruler_start_loc = property_number(r, "StartLoc");
  t.ruler_end_loc = property_number(r, "EndLoc");
  t.area_size = property_number(r, "AreaSize");
  // This number belongs to the line type, not to the ruler type; it is the second step from a row
  // to its chart.
  t.line_multi_chart = property_number(*t.multi_chart_line_type, "MultiChart");
  t.ruler_align_type = property_number(r, "AlignType");
  t.ruler_shape = property_number(r, "Shape");

  // These two are looked up by name in the store, not through the target of a property.
  t.enum_type = store.GetEntityType("KavraEnumDev");
  t.project_type = store.GetEntityType("tl_Project");
  if (!need(t.enum_type, "\"KavraEnumDev\"") || !need(t.project_type, "\"tl_Project\"")) return std::nullopt;
  t.enum_key = property_number(*t.enum_type, "Key");
  t.project_direction_key = property_number(*t.project_type, "ProjectDirectionKey");
  // Removes any text the caller's string held before, so an empty error goes with a finished
  // table.
  error.clear();
  return t;
}
