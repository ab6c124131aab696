// The builder's routine for the context toolbar (kind 300): its buttons are
// the operations of the cursor item, so the builder gives it no common
// properties and links it to nothing.
#include <memory>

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
