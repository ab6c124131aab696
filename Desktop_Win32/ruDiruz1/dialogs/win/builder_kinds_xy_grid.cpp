// The builder's routine for kind 8, the time-location entity grid: a split
// grid whose panes draw the page layout its value expression gives on the
// page's item, with the sensors of the template its target expression names.
#include <memory>
#include <string>

#include "dialogs/control_definition.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "grids/entity/win/split_grid_control.h"

CFitDlgControl* build_xy_entity_grid_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto control = std::make_unique<CVQXYEntityGridControl>();
  const long ui_mode = (d.flags & 0x200) ? 2 : 3;
  control->SetPaneUIMode(ui_mode);
  control->SetDragExpressions(builder.presentation_text("_ppCanDragItem"), builder.presentation_text("_ppOnStartDragging"),
                              builder.presentation_text("_ppOnCancelDragging"), builder.presentation_text("_ppCanDropItem"),
                              builder.presentation_text("_ppOnDropItem"));
  control->SetDocument(builder.GetDocument());
  const RECT rect{d.left, d.top, d.right, d.bottom};
  if (!control->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, rect, &parent, static_cast<UINT>(d.id))) {
    builder.note_problem("control " + std::to_string(d.id) + ": the time-location grid's window was not made");
    return nullptr;
  }
  control->SetId(d.id);
  control->SetDataPath(0, d.target_expression, d.value_expression);
  CVQXYEntityGridControl* made = control.get();
  builder.File(std::move(control), made, d.id);
  // linked to the page's item like any bound control: its panes draw what the data path gives there
  return made;
}
