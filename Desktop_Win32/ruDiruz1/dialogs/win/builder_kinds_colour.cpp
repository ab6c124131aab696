// The builder's routine for the colour field.
#include <memory>

#include "controls/pickers/win/colour_field.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"

CFitDlgControl* build_colour_field_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto field = std::make_unique<CFitColorControll>();
  const RECT rect{d.left, d.top, d.right, d.bottom};
  if (!field->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, &parent, static_cast<UINT>(d.id))) return nullptr;
  field->SetValueExpression(d.value_expression);
  field->SetTargetExpression(d.target_expression);
  field->SetDocument(builder.GetDocument());
  CFitColorControll* made = field.get();
  builder.File(std::move(field), made, d.id);
  return made;
}
