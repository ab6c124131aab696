// The builder's routines for the views of items: the context toolbar (kind
// 300), whose buttons are the operations of the cursor item, so the builder
// gives it no common properties and links it to nothing; and the icon set
// (kind 45).
#include <memory>

#include "controls/views/icon_set.h"
#include "controls/views/win/context_toolbar.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"

CFitDlgControl* build_context_toolbar_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto toolbar = std::make_unique<CContextToolbarWnd>();
  toolbar->m_nStyleFlags = d.flags;
  toolbar->SetDocument(builder.GetDocument());
  if (!toolbar->Create(0x50010000, RECT{d.left, d.top, d.right, d.bottom}, &parent, static_cast<UINT>(d.id))) {
    builder.note_problem("control " + std::to_string(d.id) + ": the context toolbar's window was not made");
    return nullptr;
  }
  CContextToolbarWnd* made = toolbar.get();
  // filed with its bound part: the builder's initialisation builds its buttons
  builder.File(std::move(toolbar), made, d.id);
  return nullptr;
}

// The icon set reads its settings (the presentation code has run) before its window exists.
CFitDlgControl* build_icon_set_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto view = std::make_unique<CIconSetCtrl>();
  view->ReadSettings(builder.GetDocument(), d.value_expression, d.flags);
  const DWORD border = (d.flags & icon_set::no_border) ? 0 : WS_EX_STATICEDGE;
  if (!view->CreateEx(border, CIconSetCtrl::window_class(),
                      "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{d.left, d.top, d.right, d.bottom}, &parent,
                      static_cast<UINT>(d.id))) {
    builder.note_problem("control " + std::to_string(d.id) + ": the icon set's window was not made");
    return nullptr;
  }
  CIconSetCtrl* made = view.get();
  builder.File(std::move(view), made, d.id);
  return made;
}
