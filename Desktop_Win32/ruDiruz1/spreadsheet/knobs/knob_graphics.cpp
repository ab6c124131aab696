/*
 * Finds the Gantt selector among the custom tools and attaches detached shapes to a manager.
 */
#include "spreadsheet/knobs/knob_graphics.h"

#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/multi_layer.h"

Area_shapes_selector* knob_gantt_selector() {
  Custom_tool* tool =
      Graph_resources::get_instance().GetGraphicsManager().get_custom_tool(knob_custom_tool::gantt_selector);
  // The cast gives null both for a missing tool and for one of another type.
  return dynamic_cast<Area_shapes_selector*>(tool);
}

bool knob_attach_shape(CShapeManager& manager, CShape& shape) {
  if (shape.GetShapeManager()) return false;
  const std::int32_t layer = shape.GetLayer() != 0 ? shape.GetLayer() : manager.BottomLayerId();
  // A refused add also returns false, before the shape's manager and calc manager are set here.
  if (!manager.AddShape(&shape, layer)) return false;
  shape.SetShapeManager(&manager);
  if (auto* calc_object = dynamic_cast<CMultiLayerCalcObject*>(&shape))
    if (auto* calc = dynamic_cast<CMultiLayerCalcManager*>(&manager)) calc_object->SetCalcManager(calc);
  return true;
}
