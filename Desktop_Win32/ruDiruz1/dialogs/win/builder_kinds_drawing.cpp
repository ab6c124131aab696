// The builder's routines for the drawing controls: kind 50 an entity drawing,
// 51 a time-location chart, 60 a time axis, 42 the magnifier of the draw areas. The value expression names the shape manager's
// type, the target expression a second name; "_ggcFlags" of the document's
// Basic sets the control's options.
#include <memory>
#include <string>

#include "charts/xy/win/drawing_control.h"
#include "charts/xy/win/mouse_zoomer.h"
#include "dialogs/control_definition.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "dialogs/win/property_explorer.h"

namespace {

// The drawing options, then the window.
bool apply_drawing_control_flags(CEntityDrawingCtrl& control, Dialog_controls_builder& builder, const RECT& rect,
                                 const Control_definition& d, CWnd& parent) {
  const std::int32_t flags = builder.presentation_int("_ggcFlags");
  if (flags & 0x1) control.SetOptionFlag(1, true);
  if (flags & 0x2) control.SetOptionFlag(0, true);
  if (flags & 0x4) control.SetModeBits(true, true, true);
  if (flags & 0x8) control.SetExtraOption(true);
  control.SetDocument(builder.GetDocument());
  control.SetShapeManagerTypeName(d.value_expression);
  control.SetSecondaryName(d.target_expression);
  return control.Create(0x50010000, rect, &parent, static_cast<UINT>(d.id)) != FALSE;
}

}  // namespace

CFitDlgControl* build_drawing_control_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  // a hidden chart hands the focus on its owner to what the explorer shows
  CEntityDrawingCtrl::SetExplorerItemFinder(&find_property_explorer_item);
  std::unique_ptr<CEntityDrawingCtrl> control;
  if (d.kind == 51)
    control = std::make_unique<CKavraDrawingCtrl>();
  else if (d.kind == 60)
    control = std::make_unique<CTimeAxisDrawingCtrl>();
  else
    control = std::make_unique<CEntityDrawingCtrl>();
  const RECT rect{d.left, d.top, d.right, d.bottom};
  if (!apply_drawing_control_flags(*control, builder, rect, d, parent)) {
    builder.note_problem("control " + std::to_string(d.id) + ": the drawing control's window was not made");
    return nullptr;
  }
  CEntityDrawingCtrl* made = control.get();
  builder.File(std::move(control), made, d.id);
  // an entity drawing names its master control
  if (d.kind == 50) made->SetMasterFlag(d.master_id != 0);
  return made;
}

CFitDlgControl* build_mouse_zoomer_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto zoomer = std::make_unique<CMouseZoomer>();
  const RECT rect{d.left, d.top, d.right, d.bottom};
  if (!zoomer->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, &parent, static_cast<UINT>(d.id))) {
    builder.note_problem("control " + std::to_string(d.id) + ": the magnifier's window was not made");
    return nullptr;
  }
  // it follows the mouse over every area of the shared graphics manager
  zoomer->SetGraphMan(&Graph_resources::get_instance().GetGraphicsManager());
  builder.File(std::move(zoomer), nullptr, d.id);
  return nullptr;
}
