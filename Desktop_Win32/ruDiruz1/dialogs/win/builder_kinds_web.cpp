// The builder's routines for the web view, the OLE field and kind 61, which
// makes nothing.
#include <memory>
#include <string>

#include "controls/views/win/ole_control.h"
#include "controls/views/win/web_view.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"

// The web view over the definition's address expression; its document is
// the builder's.
CFitDlgControl* build_web_view_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto view = std::make_unique<CVQWebViewCtrl>();
  view->SetOwnerData(builder.GetDocument());
  const RECT rect{d.left, d.top, d.right, d.bottom};
  if (!view->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, &parent, static_cast<UINT>(d.id))) return nullptr;
  view->SetDocument(builder.GetDocument());
  view->SetUrlExpression(d.value_expression);
  CVQWebViewCtrl* made = view.get();
  builder.File(std::move(view), made, d.id);
  return made;
}

// The OLE field over the definition's value expression, filed with the
// others but answering no control: it takes no common properties.
CFitDlgControl* build_ole_control_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto field = std::make_unique<COleControl>();
  field->SetDocument(builder.GetDocument());
  field->SetExpressions(d.value_expression, d.target_expression, builder.GetDocument(), 0);
  if (!field->Create(WS_CHILD | WS_VISIBLE, RECT{d.left, d.top, d.right, d.bottom}, &parent,
                     static_cast<UINT>(d.id))) {
    builder.note_problem("control " + std::to_string(d.id) + ": the OLE field's window was not made");
    return nullptr;
  }
  COleControl* made = field.get();
  builder.File(std::move(field), made, d.id);
  return nullptr;
}

// Kind 61 stands in a definition for no window: nothing is made and nothing
// is amiss.
CFitDlgControl* build_nothing_kind(const Control_definition&, CWnd&, Dialog_controls_builder&) { return nullptr; }
