// The builder's routine for the web view.
#include <memory>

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
