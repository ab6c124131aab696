// The builder's routines for the colour field, the picture and the palette.
#include <memory>

#include "common/controls/win/picture_control.h"
#include "controls/pickers/win/colour_field.h"
#include "controls/views/palette_control.h"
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

// The picture, with its options when the definition has presentation code.
CFitDlgControl* build_picture_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto picture = std::make_unique<CPictureControl>();
  const RECT rect{d.left, d.top, d.right, d.bottom};
  if (!picture->Create(d.caption.c_str(), WS_CHILD | WS_VISIBLE, rect, &parent, static_cast<UINT>(d.id)))
    return nullptr;
  picture->SetValueExpression(d.value_expression);
  if (builder.has_interpreter() && !d.presentation_code.empty()) {
    picture->SetKeepProportions(builder.presentation_int("_ppKeepProportions") != 0);
    picture->SetControlFrames(builder.presentation_int("_ppCtrlFrames"));
    picture->SetPictureFrames(builder.presentation_int("_ppPictureFrames"));
  }
  picture->SetDocument(builder.GetDocument());
  CPictureControl* made = picture.get();
  builder.File(std::move(picture), made, d.id);
  return made;
}

// The palette over the document's colour manager, with its modes when the
// definition has presentation code ("_ppUserPaletteMode" applied even when 0).
CFitDlgControl* build_palette_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  iStore_document* document = builder.GetDocument();
  auto control = std::make_unique<CPaletteControl>(document ? document->colour_manager() : nullptr);
  const RECT rect{d.left, d.top, d.right, d.bottom};
  if (!control->Create(0x50000000, rect, &parent, static_cast<UINT>(d.id))) return nullptr;
  control->SetCellSizeFromItem(nullptr);
  control->SetDocument(document);
  control->SetSource(d.value_expression, d.target_expression);
  if (builder.has_interpreter() && !d.presentation_code.empty()) {
    const bool lock = builder.presentation_int("_ppLockPaletteMode") != 0;
    const int user_mode = builder.presentation_int("_ppUserPaletteMode");
    if (builder.presentation_int("_ppEnableLocalMode") != 0) control->EnableLocalMode();
    control->SetUserPaletteMode(user_mode);
    if (lock) control->SetLockPaletteMode();
  }
  CPaletteControl* made = control.get();
  builder.File(std::move(control), made, d.id);
  return made;
}
