// The graphics services the column knobs and the column editor use: the
// numbers of the draw objects, templates, events and properties they pass,
// and the few steps of the drawing framework they take the same way every
// time (finding the Gantt selector, putting a shape back on a manager,
// reading a shape's user-data word).
#pragma once

#include <cstdint>

#include "platform/vudure/area_interfaces.h"
#include "platform/vudure/graphics_container.h"
#include "platform/vudure/shape_manager.h"

namespace knob_draw_object {
inline constexpr std::int32_t row_separator = 63;
inline constexpr std::int32_t task_bar = draw_object::time_bar;        // 8000
inline constexpr std::int32_t link = draw_object::link;                // 62
inline constexpr std::int32_t description = draw_object::description;  // 64
}  // namespace knob_draw_object

namespace knob_template {
inline constexpr std::uint32_t gantt_shape = 0x196F0000;
inline constexpr std::uint32_t sample = 0x270E0000;
inline constexpr std::uint32_t activity_sample = 0x270E0001;
inline constexpr std::uint32_t bar = 0x0BC20002;
inline constexpr std::uint32_t baseline = 0x0BC20004;
inline constexpr std::uint32_t group_bar = 0x0BC20007;
inline constexpr std::uint32_t link = 0x07D60003;
inline constexpr std::uint32_t description = 0x07DA0018;
}  // namespace knob_template

namespace knob_custom_tool {
inline constexpr std::int32_t gantt_arranger = 111;
inline constexpr std::int32_t header_manipulator = 112;
inline constexpr std::int32_t gantt_selector = 113;
}  // namespace knob_custom_tool

// The tool creators of the Gantt column's tools.
namespace knob_tool {
inline constexpr std::int32_t relink_start = 60503;  // drags a selected link's start to another bar
inline constexpr std::int32_t relink_end = 60504;    // and its end
inline constexpr std::int32_t task_mover = 60505;
inline constexpr std::int32_t description_link = 60507;  // drags a description to another bar or row
inline constexpr std::int32_t gantt_pointer = 60508;
inline constexpr std::int32_t task_sizer = 60510;
}  // namespace knob_tool

// Events the knobs send to row shapes and links.
namespace knob_event {
inline constexpr std::int32_t place = 10500;  // (y, height)
inline constexpr std::int32_t shift = 10501;  // (dy)
inline constexpr std::int32_t placed_again = 10502;
inline constexpr std::int32_t hide = 10503;
inline constexpr std::int32_t set_height = 10504;  // (height)
inline constexpr std::int32_t link_pair = 10506;
inline constexpr std::int32_t link_follow = 10507;
inline constexpr std::int32_t accumulated_dates = 10613;  // (dates record, flag)
inline constexpr std::int32_t attached = 50000;           // (parent shape or -1)
}  // namespace knob_event

namespace knob_property {
inline constexpr std::int32_t start = 20002;
inline constexpr std::int32_t end = 20003;
inline constexpr std::int32_t top = 20005;
inline constexpr std::int32_t tie_breaker = 20020;
inline constexpr std::int32_t link_can_show = 426;
}  // namespace knob_property

// The Gantt selector (custom tool 113) of the shared graphics manager, or null.
[[nodiscard]] Area_shapes_selector* knob_gantt_selector();

// Puts a detached shape back on a manager: at its own layer, or at the
// manager's bottom layer when it has none, with the manager as its shape
// manager and the manager's coordinate transforms as its own. False when the
// shape is attached already.
bool knob_attach_shape(CShapeManager& manager, CShape& shape);

// A shape's user-data word as the record the knob keeps there.
template <class Record>
[[nodiscard]] Record* knob_shape_record(const CShape* shape) noexcept {
  return shape ? static_cast<Record*>(shape->GetUserData()) : nullptr;
}
template <class Record>
void knob_set_shape_record(CShape& shape, Record* record) noexcept {
  shape.SetUserData(record);
}
